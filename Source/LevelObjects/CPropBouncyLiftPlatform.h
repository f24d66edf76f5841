// The bouncy lift: a lift that falls under gravity on its way down and bounces at each knot, keeping
// rebounceStrength of its falling speed, before it settles and goes on.
#pragma once
#include "CPropLiftPlatform.h"
#include "qexp_BouncyLiftPlatform.h"

class CPropBouncyLiftPlatform : public CPropLiftPlatform {
 public:
  CPropBouncyLiftPlatform();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void MovingUpdate() override;
  void FinishSegmentUpdate() override;

  TBVector m_vReturnVelocity;  // the last falling step, reflected for the bounce
  float m_fReBounceStrength;
  int m_boDoBounce;
  int m_boCompletedBounce;

 private:
  /// Whether the target lies above the point the step leads to.
  bool TargetAbove(const float* i_vStep) const;
  /// Stopped and placed on the target.
  void Land();
};
