// The trip hazard: an anim hazard that trips its target once and then counts as destroyed; after the
// contact the main character goes back to its giant-robot state.
#pragma once
#include "CPropAnimHazard.h"
#include "qexp_TripAnimHazard.h"

class CPropTripAnimHazard : public CPropAnimHazard {
 public:
  CPropTripAnimHazard();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void ResetHazard(int i_boFollowSpline, int i_boResetSpline) override;
  /// The anim hazard's contact, the trip hit, then the hazard counts as destroyed.
  void HazardContactInit() override;
  void CompleteContact() override;
  /// A sprung trip hazard stays as it is.
  void FinaliseDestroy() override;

  CECTripAnimHazard* m_pxEntityClass;
};
