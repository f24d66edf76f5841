// STAND-IN until the main character's conductor nodes land: the transforms the main character carries
// as conductors (the ends of the arcs it has picked up), kept in a short list that the code which
// hands the character an arc, or a test, fills. Replaced by the character's own answer.
#pragma once

class CFTransform;
class CPropMainCharacter;

#define CONDUCTOR_STAND_IN_MAX_CARRIED 4

/// The transforms every main character carries as conductors; null slots are empty.
extern CFTransform* g_apxCarriedConductorTransforms[CONDUCTOR_STAND_IN_MAX_CARRIED];

/// Whether the character carries the transform as one of its conductors (0 for null either side).
int MainCharacterOwnsConductorTransform(CPropMainCharacter* i_pxCharacter, CFTransform* i_pxTransform);
