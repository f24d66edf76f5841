// Projectors: a texture, a render target or a rendered shadow cast onto whatever is drawn while the
// projector is enabled on a texture stage. Enabling builds the world-to-projector-texture matrix, loads it as the stage's
// texture matrix and registers the projector in bActiveProjector, so that every new object matrix the
// display sets is followed by the projection (SetRecievingGeometryMatrix). Creating and filling a
// projector is its owner's business: the classes have no constructors of their own.
#pragma once
#include "bActor/actorShader.h"
#include "bDisplay/displayActor.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bKernel/bTypes.h"
#include "bMaths/mathsTypes.h"

struct _TBActorInstance;
struct _TBCameraInstance;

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

/// How a shadow projector darkens what it falls on: in a second pass over the receiving geometry
/// (alone, or several shadows combined on consecutive stages), or in the geometry's own pass.
enum EBShadowProjectorStyle {
  EBSHADOWPROJECTORSTYLE_SECONDPASS = 0,
  EBSHADOWPROJECTORSTYLE_MULTISECONDPASS = 1,
  EBSHADOWPROJECTORSTYLE_SINGLEPASS = 2,
};

/// createFlags: darken by multiplying by the shadow's colour instead of blending by its alpha.
#define BSHADOWPROJECTORFLAG_MULTIPLY 0x80000

/// The camera settings a shadow's owner keeps while it renders the casters into the target.
struct _TBOldCameraSettings {
  TBMatrix orientation;
  float xFov, yFov, nearClip, farClip;
  float x, y, z;
};

/// Casts a shadow rendered into a render target. Rendering the casters into the target is the
/// owner's business; UnSetTarget returns drawing to the frame buffer afterwards.
class CBShadowProjector : public CBProjector {
 public:
  /// Deletes the owned target, if any.
  ~CBShadowProjector() override;
  /// A second-pass shadow of the projector's own target.
  void Enable(int stage) override;
  void SetRecievingGeometryMatrix(const float objectMatrix[4][4]) override;
  void Disable(int stage) override;
  /// Draws into the frame buffer again (no clear).
  virtual void UnSetTarget();

  /// Casts shadowTarget (the projector's own target when NULL) on stage in the given style. A stage
  /// outside 0 to 7 is refused with a logged error.
  void Enable(int stage, EBShadowProjectorStyle style, _TBRenderTarget* shadowTarget);

  int createFlags;                  // BSHADOWPROJECTORFLAG_*
  _TBRenderTarget* target;          // the rendered shadow, owned
  _TBActRenderMode_Shadow shadowParms;
  EBShadowProjectorStyle stageStyles[BMAX_ACTIVE_PROJECTORS];  // the style each stage was enabled with
  _TBCameraInstance* oldCamera;
  _TBOldCameraSettings oldSettings;
};

/// A shadow projector whose shadow fades by the alpha of fadeTexture: UnSetTarget composes the shadow's
/// coverage with the fade into fadeTarget, which Enable then casts.
class CBFadeShadowProjector : public CBShadowProjector {
 public:
  /// Deletes the owned fade target, if any, then the shadow's.
  ~CBFadeShadowProjector() override;
  using CBShadowProjector::Enable;
  /// A second-pass shadow of fadeTarget.
  void Enable(int stage) override;
  void Disable(int stage) override;
  /// Fills fadeTarget with fadeTexture's alpha where the shadow target holds a shadow and none
  /// elsewhere, then draws into the frame buffer again.
  void UnSetTarget() override;

  _TBPrimVertex primVerts[4];  // a quad over the whole target in 2D coordinates, in strip order
  _TBRenderTarget* fadeTarget;  // owned
  _TBTexture* fadeTexture;
};
