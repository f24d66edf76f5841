// STAND-IN for the prop node kind, until the node kinds are built: the type and the actor that
// attachments to one of its nodes follow. Replaced by CFWorldNodeProp.h.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFActorResource;

class CFWorldNodeProp : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeProp() : CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), actorResource(nullptr) {}
  CFActorResource* actorResource;
};
