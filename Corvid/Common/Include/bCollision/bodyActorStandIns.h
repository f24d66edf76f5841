// Stand-in for the actor fields the body coupling reads and writes that the actor library's present
// stand-in does not hold yet: the actor resource's flags, the instance's position, orientation and
// orientation matrix, and each node instance's flags and animation-state position and orientation.
// The body code reaches them only through these accessors; when the actor library lands with those
// fields, the accessors read the fields and this file goes.
#pragma once
#include "bActor/actorInstance.h"
#include "bActor/actorStandIns.h"

struct TBActorInstanceBodyFields {
  unsigned int actorFlags;  ///< the actor resource's flags (bit 0x1 selects node2)
  float position[4];
  float orientation[4];
  float orientationMatrix[4][4];
};
struct TBActorNodeBodyFields {
  unsigned int flags;
  float animPosition[4];
  float animOrientation[4];
};

/// The instance's fields (created, with the identity orientation, on first use; NULL when full).
TBActorInstanceBodyFields* bcActorInstanceFields(const _TBActorInstance* actorInstance);
/// The node's fields (created zeroed on first use; NULL when full).
TBActorNodeBodyFields* bcActorNodeFields(const _TBActorNodeInstance* node);
/// Forgets every instance and node.
void bcBodyActorStandInReset();
