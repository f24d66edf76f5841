// The net-copter hazard: an anim hazard that, on contact, drops a separate net prop over its target,
// plays the net's animation there and sends the target a net hit; after the contact the main
// character goes back to its giant-robot state.
#pragma once
#include "CPropAnimHazard.h"
#include "qexp_NetCoptersAnimHazard.h"

class CPropNetCopterAnimHazard : public CPropAnimHazard {
 public:
  CPropNetCopterAnimHazard();
  /// The prop's, then the body's collision groups set as a hazard's.
  void ParseNode(CFMode_World* i_pxWorld) override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The anim hazard's reset, with the net hidden and disabled.
  void ResetHazard(int i_boFollowSpline, int i_boResetSpline) override;
  void HazardContactInit() override;
  void HazardDestroyInit() override;
  /// The anim hazard's answer and the end of the net's animation (the net follows the target).
  int UpdateContact() override;
  void CompleteContact() override;
  /// A destroyed net copter stays as it is.
  void FinaliseDestroy() override;

  CECNetCoptersAnimHazard* m_pxEntityClass;
  CPropBase* m_pxNet;

 private:
  /// The net's next transform onto the target's orientation and position.
  void PlaceNetOnTarget();
  void HideNet();
};
