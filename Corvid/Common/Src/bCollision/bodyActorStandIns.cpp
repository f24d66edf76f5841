// Stand-in of the actor fields the body coupling uses (see bodyActorStandIns.h): small tables keyed by
// instance and by node.
#include "bCollision/bodyActorStandIns.h"

#include <string.h>

#include "bMaths/maths.h"

namespace {

// Each table holds 64 keys; a further new key gets null from the lookup.
constexpr int kMax = 64;
struct InstanceEntry {
  const _TBActorInstance* key;
  TBActorInstanceBodyFields fields;
};
struct NodeEntry {
  const _TBActorNodeInstance* key;
  TBActorNodeBodyFields fields;
};
InstanceEntry gInstances[kMax];
NodeEntry gNodes[kMax];

}  // namespace

// Searches the whole table for the key before taking a free slot, so a key never gets two entries.
// New entries start with identity orientation, since zeros would be no valid rotation. The
// returned pointer refers to static storage.
TBActorInstanceBodyFields* bcActorInstanceFields(const _TBActorInstance* actorInstance) {
  if (!actorInstance) return nullptr;
  for (InstanceEntry& e : gInstances)
    if (e.key == actorInstance) return &e.fields;
  for (InstanceEntry& e : gInstances)
    if (!e.key) {
      memset(&e, 0, sizeof(e));
      e.key = actorInstance;
      memcpy(e.fields.orientation, bIdentityQuaternion, sizeof(TBQuaternion));
      memcpy(e.fields.orientationMatrix, bIdentityMatrix, sizeof(TBMatrix));
      e.fields.position[3] = 1.0f;
      return &e.fields;
    }
  return nullptr;
}

TBActorNodeBodyFields* bcActorNodeFields(const _TBActorNodeInstance* node) {
  if (!node) return nullptr;
  for (NodeEntry& e : gNodes)
    if (e.key == node) return &e.fields;
  for (NodeEntry& e : gNodes)
    if (!e.key) {
      memset(&e, 0, sizeof(e));
      e.key = node;
      return &e.fields;
    }
  return nullptr;
}

// Null keys mark free slots, so this empties both tables. Pointers handed out earlier then see
// zeroed fields, and their slots may go to other keys.
void bcBodyActorStandInReset() {
  memset(gInstances, 0, sizeof(gInstances));
  memset(gNodes, 0, sizeof(gNodes));
}
