// The anim hazard: a hazard whose own actor plays an idle animation (one while harmless, one while
// harmful), a contact animation and a destruction animation; contact and destruction last as long as
// those animations.
#pragma once
#include "CPropHazard.h"
#include "qexp_AnimHazard.h"

class CPropAnimHazard : public CPropHazard {
 public:
  CPropAnimHazard();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The hazard's reset, then the idle animation of its harm.
  void ResetHazard(int i_boFollowSpline, int i_boResetSpline) override;
  /// Never while the target may not start a reaction animation (unless that check is ignored).
  int IsHazardInContact() override;
  void HazardContactInit() override;
  void HazardDestroyInit() override;
  /// The base's answer and the end of the contact animation.
  int UpdateContact() override;
  /// The end of the destruction animation.
  int UpdateDestroy() override;
  int IsHazardDestroyed() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;

  CECAnimHazard* m_pxEntityClass;
  int m_boDeActivateOnContact;

 protected:
  /// Plays one of the hazard's own animations once (nothing for 0).
  void PlayOnce(unsigned int i_unAnimCRC);
  /// Whether the animation is over: none set, or no longer playing; then the visible hazard is
  /// hidden or left shown by removeOnDeactivation, leaving the simulation by removeCollisions.
  int AnimOver(unsigned int i_unAnimCRC);
};
