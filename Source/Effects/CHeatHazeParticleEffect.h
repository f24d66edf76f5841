// The heat haze: the air shimmers inside a trigger box. A fixed number of invisible particles drift
// through the box (wrapping across its sides); each is drawn as a camera-facing square, divided into
// a small grid, whose vertices show the already drawn screen (the wibble's capture) at their own
// projected place moved by small random offsets: a refraction-like warp of what lies behind.
#pragma once
#include "bDisplay/primitive.h"
#include "bMaths/mathsTypes.h"
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFWorldNodeTriggerBox;
class CECHeatHazeParticleEffect;

class CHeatHazeParticleEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  struct TPARTICLE {
    TBMatrix mPosition;  // translation to the particle's world position
    TBVector vDrift;     // units per second
    float (*av2UV)[2];   // warp offsets, rows of (grid x + 1)
    TPARTICLE* pxPrev;
    TPARTICLE* pxNext;
  };

  CHeatHazeParticleEffect();
  ~CHeatHazeParticleEffect() override;
  /// On the first pass: the tuning, the vertex buffer and the particles, all set going.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// On the last shutdown pass every particle and the vertex buffer are freed.
  void PreShutdown(int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// The head of the spare list moved to the head of the live list; null when none is spare.
  TPARTICLE* GetNextFreeParticle();
  /// A spare particle set going at a random place in the box with a random drift; 0 without a spare
  /// particle or a box.
  int SetupNewParticle();
  /// New random offsets for the inner grid points; the border keeps its own.
  void WarpInnerUVs(TPARTICLE* particle);
  void SetupLocalSpriteCoordinateArray();
  /// The warp's scale at a height t (0 at the box's bottom, 1 at its top): strongest a third up.
  static float HeightFade(float t);

  TBVector m_avLocalSpriteCoordinates[4];  // top-left, bottom-left, top-right, bottom-right
  CFWorldNodeTriggerBox* m_pxBoundingBox;
  TPARTICLE* m_pxActiveList;
  TPARTICLE* m_pxInactiveList;
  unsigned int m_un32NoofParticles;
  unsigned int m_un32NoofActiveParticles;
  _TBVertexBuffer* m_pxVertexBuffer;
  unsigned int m_un32NoofVertices;
  float m_fMinDriftSpeedX, m_fMaxDriftSpeedX, m_fMinDriftSpeedY, m_fMaxDriftSpeedY, m_fMinDriftSpeedZ,
      m_fMaxDriftSpeedZ;
  float m_fParticleSize;
  float m_fWarpAmount;
  unsigned int m_un32WarpGridXSize, m_un32WarpGridYSize;
  unsigned char m_boFadeWarpWithHeight;
  unsigned char m_boWarpEachFrame;

 private:
  void FreeParticles();
};
