// A selectable character (see the header).
#include "CPropSelectableCharacter.h"

// Links a game object to its entity class on the first fix-up pass; the position lookup later
// reads that class, while the active state only sets a flag and the mesh alpha.
static const float SELECTABLE_CHARACTER_ACTIVE_ALPHA = 1.0f;
static const float SELECTABLE_CHARACTER_INACTIVE_ALPHA = 0.2f;

CPropSelectableCharacter::CPropSelectableCharacter() : m_pxEntityInfo(nullptr), m_boActive(0) {}

CPropSelectableCharacter::~CPropSelectableCharacter() {}

void CPropSelectableCharacter::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber)
    m_pxEntityInfo = entityClass ? dynamic_cast<CECSelectableCharacter*>(entityClass) : nullptr;
}

void CPropSelectableCharacter::SetActiveState(int i_boActive) {
  m_boActive = i_boActive;
  FadeMeshAlpha(i_boActive ? SELECTABLE_CHARACTER_ACTIVE_ALPHA : SELECTABLE_CHARACTER_INACTIVE_ALPHA, 0.0f);
}

CFWorldNode* CPropSelectableCharacter::GetPositionNode() {
  // The entity info stays null until the first fix-up pass, or if the class is of another type.
  if (m_pxEntityInfo && m_pxEntityInfo->alternatePositionProp.nodePtr) return m_pxEntityInfo->alternatePositionProp.nodePtr;
  return this;
}
