// STAND-INS for the advanced node's portal and visibility operations, until rooms, portals and the
// visibility pass are built: no portal is ever crossed and every node counts as in view. Replaced by
// the portal and visibility code.
#include "frRuntime/CFWorldNodeAdvanced.h"

void CFWorldNodeAdvanced::MoveThroughPortal(CFWorldNodePortal*, CFWorldNodeRoom*) {}
bool CFWorldNodeAdvanced::TestVisibility(const CFFrustum*, const TFRoomViewInfo*) { return true; }
void CFWorldNodeAdvanced::CheckPortals(int) {}
