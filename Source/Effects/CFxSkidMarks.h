// The skid marks: tyre marks drawn as a subtractive triangle strip along a ring of up to 200 points,
// fed per wheel by the driving state while the vehicle skids. The marks never fade; the ring keeps the
// last 200 points.
#pragma once
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECSkidmarkEffect;

#define SKIDMARKS_MAX_POINTS 200

class CFxSkidMarks : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxSkidMarks();
  ~CFxSkidMarks() override;
  /// First pass: the half width from the tuning.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Appends a point (i_boNewPoint) or moves the newest one, of darkness i_nAlpha (0..127);
  /// i_boNewSegment starts an unconnected piece. i_vPos's w is overwritten.
  void AddPoint(float* i_vPos, float i_fYOffset, unsigned char i_nAlpha, float const* i_vNormal, int i_boNewSegment,
                int i_boNewPoint);

  CECSkidmarkEffect* Tuning() const;

  int m_nNumPoints;
  int m_nMaxNumPoints;
  int m_nNewestIndex;
  int m_nOldestIndex;
  int m_nSecondNewestIndex;
  float m_fHalfWidth;
  TBVector m_avPoints[SKIDMARKS_MAX_POINTS];
  TBVector m_avSideVectors[SKIDMARKS_MAX_POINTS];
  unsigned char m_anAlphas[SKIDMARKS_MAX_POINTS];
};
