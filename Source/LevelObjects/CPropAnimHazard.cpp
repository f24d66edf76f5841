// The anim hazard (see the header).
#include "CPropAnimHazard.h"

#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"

// Adds animations to the base hazard: an idle one on reset, and one each for contact and
// destruction. The animation names come from the entity class fetched in the first fixup pass, and
// without that class the hazard runs with no animations. The contact and destroy phases report
// their end only once their animation has stopped playing. The save pair adds one integer after
// the base's data, so both functions must keep the same order.
static const float kAnimBlend = 0.5f;
static const unsigned int kHarmlessIdleFlags = 0x80000000u;

CPropAnimHazard::CPropAnimHazard() : m_pxEntityClass(nullptr), m_boDeActivateOnContact(0) {}

void CPropAnimHazard::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  // The class is needed by the reset that the base's last pass makes.
  if (i_nFixupPass == fFirstFixupPassNumber)
    m_pxEntityClass = entityClass ? dynamic_cast<CECAnimHazard*>(entityClass) : nullptr;
  CPropHazard::PostLoadFixup(i_pxWorld, i_nFixupPass);
}

void CPropAnimHazard::PlayOnce(unsigned int i_unAnimCRC) {
  if (i_unAnimCRC) PlayAnimOfType(i_unAnimCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
}

void CPropAnimHazard::ResetHazard(int i_boFollowSpline, int i_boResetSpline) {
  CPropHazard::ResetHazard(i_boFollowSpline, i_boResetSpline);
  m_boDeActivateOnContact = 1;
  if (!m_pxEntityClass) return;
  // A hazardous object without a hazardous idle animation plays nothing here; it does not fall
  // back to idleAnim.
  if (m_boHazardous) {
    if (const unsigned int anim = m_pxEntityClass->hazardousIdleAnim.attributeCRC)
      PlayAnimOfType(anim, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_TYPE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  } else if (const unsigned int anim = m_pxEntityClass->idleAnim.attributeCRC) {
    PlayAnimOfType(anim, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_TYPE, kHarmlessIdleFlags, -1, kAnimBlend, 1.0f, 0.0f);
  }
}

int CPropAnimHazard::IsHazardInContact() {
  CPropMainCharacter* target = TargetCharacter();
  // A target that cannot play an overlay animation blocks the contact, unless the check is
  // switched off. With no target the base decides.
  if (target && !target->CanPlayOverlayAnim() && !m_boIgnoreTargetAnimCheck) return 0;
  return CPropHazard::IsHazardInContact();
}

void CPropAnimHazard::HazardContactInit() {
  CPropHazard::HazardContactInit();
  if (m_pxEntityClass) PlayOnce(m_pxEntityClass->contactAnim.attributeCRC);
}

void CPropAnimHazard::HazardDestroyInit() {
  if (m_pxEntityClass) PlayOnce(m_pxEntityClass->destroyAnim.attributeCRC);
}

int CPropAnimHazard::AnimOver(unsigned int i_unAnimCRC) {
  // An animation CRC of 0 counts as finished, so a phase without an animation does not wait.
  const int over = !i_unAnimCRC || !IsAnimPlaying(i_unAnimCRC);
  // More than a query: a finished animation also sets the visibility, and removeOnDeactivation of
  // 1 passes 0 and 0 passes 1. Once the node is invisible this is skipped.
  if (over && nodeFlags.visible && m_pxEntityClass)
    ObjectVisibility(m_pxEntityClass->removeOnDeactivation == 0, m_pxEntityClass->removeCollisions);
  return over;
}

int CPropAnimHazard::UpdateContact() {
  const int done = CPropHazard::UpdateContact();
  // Evaluated before the two results are combined, so that its visibility change happens even
  // while the base is not done.
  const int over = AnimOver(m_pxEntityClass ? m_pxEntityClass->contactAnim.attributeCRC : 0);
  return done && over;
}

int CPropAnimHazard::UpdateDestroy() { return AnimOver(m_pxEntityClass ? m_pxEntityClass->destroyAnim.attributeCRC : 0); }

int CPropAnimHazard::IsHazardDestroyed() { return m_xFlags.boDestroyed; }

int CPropAnimHazard::UserFunction1(void* i_pParms) {
  CPropHazard::UserFunction1(i_pParms);
  UtilWriteInt(g_ppSaveDataPos, m_boDeActivateOnContact);
  return 0;
}

int CPropAnimHazard::UserFunction2(void* i_pParms) {
  if (!CPropHazard::UserFunction2(i_pParms)) return 0;
  // Checked before the read, so a record that is too short leaves the field unchanged.
  if (!RecordFits(4, "CPropAnimHazard")) return 0;
  int deactivate = 0;
  UtilReadInt(g_ppSaveDataPos, &deactivate);
  m_boDeActivateOnContact = deactivate ? 1 : 0;
  return 1;
}
