// Stand-in of the actor-instance matrix and bounds (see collisionActorStandIns.h): a small table
// keyed by instance.
#include "bCollision/collisionActorStandIns.h"

#include <string.h>

#include "bMaths/maths.h"

namespace {

// A null instance marks a free slot. Static storage starts zeroed, so the table is empty without
// any setup.
struct Entry {
  const _TBActorInstance* instance;
  TBMatrix objectToWorld;
  float boundsMin[3], boundsMax[3];
};
constexpr int kMaxEntries = 64;
Entry gEntries[kMaxEntries];

Entry* Find(const _TBActorInstance* instance) {
  for (Entry& e : gEntries)
    if (e.instance == instance) return &e;
  return nullptr;
}

}  // namespace

const float (*bcActorObjectToWorld(const _TBActorInstance* actorInstance))[4] {
  // Null is tested first because Find(nullptr) matches a free slot, which would be returned in
  // place of the identity matrix.
  const Entry* e = actorInstance ? Find(actorInstance) : nullptr;
  return e ? e->objectToWorld : bIdentityMatrix;
}

void bcActorBounds(const _TBActorInstance* actorInstance, float* boundsMin, float* boundsMax) {
  const Entry* e = actorInstance ? Find(actorInstance) : nullptr;
  for (int k = 0; k < 3; k++) {
    boundsMin[k] = e ? e->boundsMin[k] : 0.0f;
    boundsMax[k] = e ? e->boundsMax[k] : 0.0f;
  }
}

void bcActorStandInSet(const _TBActorInstance* actorInstance, const TBMatrix objectToWorld, const float* boundsMin,
                       const float* boundsMax) {
  Entry* e = Find(actorInstance);
  // A listed instance is overwritten in place; a new one takes the first free slot. With all 64
  // taken nothing is stored, and lookups for that instance give the identity and zero bounds.
  if (!e) e = Find(nullptr);
  if (!e) return;
  e->instance = actorInstance;
  memcpy(e->objectToWorld, objectToWorld, sizeof(TBMatrix));
  memcpy(e->boundsMin, boundsMin, sizeof(e->boundsMin));
  memcpy(e->boundsMax, boundsMax, sizeof(e->boundsMax));
}

void bcActorStandInReset() { memset(gEntries, 0, sizeof(gEntries)); }
