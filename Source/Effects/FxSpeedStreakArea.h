// The speed-streak area: a sphere full of straight streaks rushing towards the camera and drifting
// with a common velocity, for a sense of speed. A head that leaves the sphere is placed anew anywhere
// inside it. The streaks are camera-facing ribbons (or plain lines at width 0) from the head to the
// tail colour, untextured, drawn from a vertex buffer of the area's own whose colours are written once.
// The sphere stays at the node or rides ahead of the camera. The intensity (through UserFunction4)
// fades, thins out or shortens the streaks; at 0 the area reports itself finished.
#pragma once
#include "Game/CHomerLinear.h"
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECSpeedStreakAreaEffect;

/// One streak: a segment from its head back to its tail, in world space.
class CFxSpeedStreak {
 public:
  float m_vHeadPos[4];
  float m_vTailPos[4];
  float m_fTowardsCameraSpeed;  // units per second
  float m_fRandomSpeed;         // 0.5 to 1.5, its factor on the common drift
};

class CFxSpeedStreakArea : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxSpeedStreakArea();
  /// Frees the streaks and destroys the vertex buffer.
  ~CFxSpeedStreakArea() override;
  /// First pass: the streaks (all at the origin), the vertex buffer and its colours, the sphere.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  /// The intensity hook: parms points to the aim (NULL is 0); a non-zero aim switches the area on.
  int UserFunction4(void* parms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Places one streak at a uniform point of the ball, its tail on its head, with new speeds.
  void InitStreak(CFxSpeedStreak* streak);
  /// Writes every streak's head and tail colours into the vertex buffer.
  void InitVerts();
  const CECSpeedStreakAreaEffect* Tuning() const;
  /// The streaks the next drawing draws (the first of the array).
  int NumDrawn() const;
  /// The sphere's centre: the next transform's position.
  const float* Centre() const;

  int m_nNumStreaks;
  _TBVertexBuffer* m_pxVertexBuffer;
  float m_fRadius;
  float m_fRadiusSquared;
  CFxSpeedStreak* m_axStreaks;
  int m_boInitStreaks;
  float m_vPrevPos[4];
  float m_vVelocity[4];
  CHomerLinear m_fIntensityT;
  float m_fWidth;

  static TBRenderStateBlock ms_xRenderStateBlock_SpeedStreakArea;

 private:
  void DrawRibbons(_TBPrimVertex* verts, int count);
};
