// STAND-IN for the prop node kind, until the node kinds are built: the type, the actor that
// attachments to one of its nodes follow, and the flag and collision resource the simulation object
// reads. Replaced by CFWorldNodeProp.h.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFActorResource;
class CFResource;

union TFPropFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int mergedCollision : 1;  // the collision is merged into a parent's body
    unsigned int : 4;
  };
};

class CFWorldNodeProp : public CFWorldNodeAdvanced {
 public:
  explicit CFWorldNodeProp(EFWorldNodeType t = EFWORLDNODETYPE_PROP)
      : CFWorldNodeAdvanced(t, EFWORLDNODESUBTYPE_FIRST), actorResource(nullptr) {
    propFlags.allFlags = 0;
  }
  TFPropFlags propFlags;
  CFActorResource* actorResource;
  CFResource* collisionResource = nullptr;
  unsigned char collisionDeployLocation = 0;
};
