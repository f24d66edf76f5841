// Where a thrown roof-top car comes down: one of the items of the roof-top manager's left-hand or
// right-hand drop group.
#pragma once

class CFWorldNodeGroup;

/// Picks a drop point among the group's enabled items (a 15-bit random number modulo their count), or
/// among all its items when none is enabled, and writes its position (4 floats). Empty slots are not
/// items. Returns 0, with a logged error and o_vPoint untouched, for a null or empty group or one whose
/// slots are all empty.
int RoofTopFindDropPoint(CFWorldNodeGroup* i_pxGroup, float* o_vPoint);
