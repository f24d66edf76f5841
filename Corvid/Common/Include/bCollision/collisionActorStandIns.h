// Stand-in for the actor-instance fields the collision hierarchies read that the actor library's
// present stand-in does not hold yet: the instance's object-to-world matrix and its object-space
// bounds. The collision code reads them through these accessors only; when the actor library lands
// with `objectToWorld`, `boundsMin` and `boundsMax` on `_TBActorInstance`, the accessors read those
// fields and this file goes.
#pragma once
#include "bActor/actorStandIns.h"

/// The instance's object-to-world matrix (the identity until one is set).
const float (*bcActorObjectToWorld(const _TBActorInstance* actorInstance))[4];
/// The instance's bounds in object space (zero until set).
void bcActorBounds(const _TBActorInstance* actorInstance, float* boundsMin, float* boundsMax);
/// Sets what the accessors answer for an instance (tests and the actor stand-in's users).
void bcActorStandInSet(const _TBActorInstance* actorInstance, const TBMatrix objectToWorld, const float* boundsMin,
                       const float* boundsMax);
/// Forgets every instance set.
void bcActorStandInReset();
