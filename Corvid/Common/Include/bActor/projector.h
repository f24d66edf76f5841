// Projectors: a texture or a render target cast onto whatever is drawn while the projector is enabled
// on a texture stage. Enabling builds the world-to-projector-texture matrix, loads it as the stage's
// texture matrix and registers the projector in bActiveProjector, so that every new object matrix the
// display sets is followed by the projection (SetRecievingGeometryMatrix). Creating and filling a
// projector is its owner's business: the classes have no constructors of their own.
#pragma once
#include "bDisplay/displayActor.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bKernel/bTypes.h"
#include "bMaths/mathsTypes.h"

struct _TBActorInstance;

enum EBProjectorControl {
  EBPROJECTORCONTROL_POSITIONAL = 0,
  EBPROJECTORCONTROL_ORIENTATION = 1,
};

/// projectorFlags: draw the frustum as a white mask when enabled; clamp the projected texture.
#define BPROJECTORFLAG_DRAWFRUSTUM 0x1u
#define BPROJECTORFLAG_CLAMP 0x10000u

/// The base of the projectors; registered with the display as the interface it calls.
class CBProjector : public TBTextureProjector {
 public:
  virtual ~CBProjector() {}
  virtual void Enable(int stage) = 0;
  void SetRecievingGeometryMatrix(const float objectMatrix[4][4]) override = 0;
  virtual void Disable(int stage) = 0;

  /// A white fan over the frustum of worldToProjector, drawn with culling off.
  void DrawMaskFrustum(float worldToProjector[4][4]);

  EBProjectorControl controlMode;
  float focus[4];
  float position[4];       // the projector's world position
  TBMatrix orientation;    // world-to-projector rotation
  TBMatrix invOrientation;
  float distance;
  u32 projectorFlags;      // BPROJECTORFLAG_*
  _TBActorInstance* focusActor;
  float focusOffset[4];
  float* stickyFocus;
  float* stickyPosition;
  union {
    float* stickyQuat;
    float* stickyMatrix;
    float* stickyEuler;
  };
  float xFov, yFov, xFovProj, yFovProj, nearClip, farClip;
  TBMatrix projProjection;   // projector space to texture space
  float uScale, vScale, roll;
  int stageSet;              // the stage it is enabled on
  TBMatrix viewToProjector;  // world to projector texture space, built by Enable
  u32 context;

 protected:
  /// Builds viewToProjector, draws the frustum mask when asked and loads the stage's texture matrix.
  void SetUpMatrices(int stage);
  /// Sets the stage's texture matrix to objectMatrix followed by viewToProjector.
  void LoadReceivingMatrix(const float objectMatrix[4][4]);
};

/// Casts a texture.
class CBTextureProjector : public CBProjector {
 public:
  ~CBTextureProjector() override {}
  void Enable(int stage) override;
  void SetRecievingGeometryMatrix(const float objectMatrix[4][4]) override;
  void Disable(int stage) override;

  _TBTexture* texture;
};

/// Casts the image of a render target, always repeated.
class CBTargetProjector : public CBProjector {
 public:
  ~CBTargetProjector() override {}
  void Enable(int stage) override;
  void SetRecievingGeometryMatrix(const float objectMatrix[4][4]) override;
  void Disable(int stage) override;

  _TBRenderTarget* target;
};
