// The trip hazard (see the header).
#include "CPropTripAnimHazard.h"

#include "Player/CPropMainCharacter.h"

// Adjusts the anim hazard's contact so that it delivers one trip hit, marks the hazard destroyed
// and, on completion, reinitialises the main character.
CPropTripAnimHazard::CPropTripAnimHazard() : m_pxEntityClass(nullptr) {}

void CPropTripAnimHazard::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  if (i_nFixupPass == fFirstFixupPassNumber)
    m_pxEntityClass = entityClass ? dynamic_cast<CECTripAnimHazard*>(entityClass) : nullptr;
  CPropAnimHazard::PostLoadFixup(i_pxWorld, i_nFixupPass);
}

void CPropTripAnimHazard::ResetHazard(int i_boFollowSpline, int i_boResetSpline) {
  CPropAnimHazard::ResetHazard(i_boFollowSpline, i_boResetSpline);
  // Set after the base reset, so that this value stands whatever the base chose.
  m_boDeActivateOnContact = 0;
}

void CPropTripAnimHazard::HazardContactInit() {
  CPropAnimHazard::HazardContactInit();
  if (m_pxTarget) m_pxTarget->Hit(EPSEHIT_TYPE_HAZARD_TRIP, this, nullptr, nullptr, 1.0f);
  ObjectVisibility(1, 1);
  m_xFlags.boDestroyed = 1;
}

void CPropTripAnimHazard::CompleteContact() {
  // Calls CPropHazard directly, so CPropAnimHazard's own completion step, if it has one, is
  // bypassed.
  CPropHazard::CompleteContact();
  if (CPropMainCharacter* target = TargetCharacter()) target->GiantNimbrelGeneralInit();
}

void CPropTripAnimHazard::FinaliseDestroy() {}
