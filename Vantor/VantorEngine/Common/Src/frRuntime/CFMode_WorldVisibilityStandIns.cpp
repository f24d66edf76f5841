// STAND-IN for the world mode's portal test, until rooms, portals and the visibility pass are built:
// the camera never passes through a portal, so the current room changes only when the game sets it.
// Replaced by the world mode's visibility code.
#include "frRuntime/CFMode_World.h"

void CFMode_World::TestCameraAgainstPortals() {}
