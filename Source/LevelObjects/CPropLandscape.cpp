// Level geometry (see the header).
#include "CPropLandscape.h"

#include "bCollision/body.h"
#include "bCollision/colSpace.h"

namespace {
// Both group values lie in the upper 16 bits that this mask selects.
const int kHighMask = (int)0xFFFF0000;
const int kLandscapeGroups = 0x00010000, kPlayerOnlyGroups = 0x00800000;
// All the upper bits except 0x00080000.
const int kPlayerOnlyExcluded = (int)0xFFF70000;
const signed char kDefaultForegroundPriority = 16;
const signed char kEarlyPriority = -19, kEarlySecondPassPriority = -18;
}  // namespace

CPropLandscape::CPropLandscape() {}

CPropLandscape::~CPropLandscape() {}

void CPropLandscape::ParseNode(CFMode_World* i_pxWorld) { CPropBase::ParseNode(i_pxWorld); }

// The collision groups are set in the first pass and only for nodes with a body; landscape without
// entity info counts as ordinary landscape.
void CPropLandscape::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  const CECLandscape* info = entityClass ? dynamic_cast<const CECLandscape*>(entityClass) : nullptr;
  if (i_nFixupPass == fFirstFixupPassNumber) {
    _TBBody* b = simObjectType == EFSIMOBJECT_BODY ? body : nullptr;
    if (b) {
      const bool playerOnly = info && info->landscapeType == EPSELANDSCAPE_TYPE_PLAYER_ONLY_LANDSCAPE_COLLISION;
      collisionGroups = playerOnly ? kPlayerOnlyGroups : kLandscapeGroups;
      if (b->cNode)
        bcCollisionNodeSetCollisionGroups(b->cNode, kHighMask, collisionGroups, kHighMask,
                                          playerOnly ? kPlayerOnlyExcluded : 0, 1, 1);
    }
  }
  // Only the default of 16 is replaced, so any other priority is kept. Landscape then gets -19, or
  // -18 when renderPass2 is set.
  if (i_nFixupPass == fLastFixupPassNumber && foregroundPriority == kDefaultForegroundPriority)
    foregroundPriority = info && info->renderPass2 ? kEarlySecondPassPriority : kEarlyPriority;
}
