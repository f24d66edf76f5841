// The least of an actor resource that actor-node transforms need until actor resources are built:
// its transform, its validation handle (fresh at every load and unload) and its actor instance.
#pragma once
#include "feCore/TFValidationHandle.h"

class CFTransform;
struct _TBActorInstance;

class CFActorResource {
 public:
  CFActorResource() : transform(nullptr), actorInstance(nullptr) { valid.Refresh(); }

  TFValidationHandle valid;
  CFTransform* transform;           // the actor's placement; not reference-counted by this stand-in
  _TBActorInstance* actorInstance;  // NULL while unloaded
};
