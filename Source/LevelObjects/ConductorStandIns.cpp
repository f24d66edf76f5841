// STAND-IN (see the header).
#include "ConductorStandIns.h"

// Ownership is answered by a linear search of one shared pointer array; the character itself is
// only checked for null.
CFTransform* g_apxCarriedConductorTransforms[CONDUCTOR_STAND_IN_MAX_CARRIED] = {};

int MainCharacterOwnsConductorTransform(CPropMainCharacter* i_pxCharacter, CFTransform* i_pxTransform) {
  if (!i_pxCharacter || !i_pxTransform) return 0;
  for (CFTransform* carried : g_apxCarriedConductorTransforms)
    if (carried == i_pxTransform) return 1;
  return 0;
}
