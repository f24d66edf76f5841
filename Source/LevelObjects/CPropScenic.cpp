// Scenery (see the header).
#include "CPropScenic.h"

#include "bCollision/body.h"
#include "bCollision/colSpace.h"

namespace {
const int kScenicGroups = 0x00020000;
}

CPropScenic::CPropScenic() {}

CPropScenic::~CPropScenic() {}

void CPropScenic::ParseNode(CFMode_World* i_pxWorld) {
  CPropBase::ParseNode(i_pxWorld);
  // The body pointer is read only when the simulation object is a body; other kinds keep their
  // collision groups.
  _TBBody* b = simObjectType == EFSIMOBJECT_BODY ? body : nullptr;
  if (!b) return;
  collisionGroups = kScenicGroups;
  if (b->cNode) bcCollisionNodeSetCollisionGroups(b->cNode, (int)0xFFFF0000, kScenicGroups, (int)0xFFFF0000, 0, 1, 1);
}

int CPropScenic::Hit(EPSEHitType, CPropBase*, float* force, float*, float) {
  _TBBody* b = simObjectType == EFSIMOBJECT_BODY ? body : nullptr;
  // A body that is not movable ignores the hit, as does a call without a force.
  if (!b || !force || !(b->flags & BBODYFLAG_MOVABLE)) return 0;
  float v[4];
  bcBodyGetVelocity(b, v, EBBODYSPACEREF_WORLD);
  // The force is added straight to the velocity, with no mass or time step: (1, 0, 0) struck with
  // (0, 3, 0) moves at (1, 3, 0). The result is 0 even then.
  for (int i = 0; i < 3; ++i) v[i] += force[i];
  bcBodySetVelocity(b, v, EBBODYSPACEREF_WORLD);
  return 0;
}

int CPropScenic::UserFunction1(void* i_pParms) { return SaveGraphicStatus(i_pParms); }

int CPropScenic::UserFunction2(void* i_pParms) { return LoadGraphicStatus(i_pParms); }

EPropBaseType CPropScenic::GetType() { return EPROPBASE_SCENIC; }
