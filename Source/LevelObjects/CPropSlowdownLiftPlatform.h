// The slowdown lift: a lift that eases off as it nears each knot, from full speed where easing starts
// to (1 - slowdownAmount) of it at the knot, linearly in the squared distance.
#pragma once
#include "CPropLiftPlatform.h"
#include "qexp_SlowdownLiftPlatform.h"

class CPropSlowdownLiftPlatform : public CPropLiftPlatform {
 public:
  CPropSlowdownLiftPlatform();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void StartUpdate() override;
  void MovingUpdate() override;
  void FinishSegmentUpdate() override;

  float m_fSlowdownTime;  // the distance from a knot at which easing starts
  float m_fSlowdownAmount;
  float m_fSlowdownValue;  // the current speed factor; 0 for none
  float m_fSlowdownMark;
  float m_fSlowdownDistanceSQR;
  float m_fMaxDistance;  // the squared distance when easing began
  int m_boSlowDown;
};
