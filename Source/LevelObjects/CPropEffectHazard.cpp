// The effect hazard (see the header).
#include "CPropEffectHazard.h"

// Looks up its own typed entity class in the first pass, then leaves the remaining fix-up to the
// base hazard.
CPropEffectHazard::CPropEffectHazard() : m_pxEntityClass(nullptr) {}

void CPropEffectHazard::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  if (i_nFixupPass == fFirstFixupPassNumber)
    m_pxEntityClass = entityClass ? dynamic_cast<CECEffectHazard*>(entityClass) : nullptr;
  CPropHazard::PostLoadFixup(i_pxWorld, i_nFixupPass);
}
