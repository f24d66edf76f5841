// Actor-node transforms: a transform that follows one node of an animated actor.
#include "feCore/CFActorNodeTransform.h"

#include "bActor/actor.h"
#include "bMaths/matrix.h"
#include "feCore/CFActorResource.h"

// Follows one node of an animated actor by recomputing its own matrix from the actor's transform
// and the node's matrix. SetActorInfo chooses what is followed and holds a hard reference on the
// actor's transform. Evaluate catches up with a changed transform or instance, looks the node up
// by CRC when needed, and falls back to the actor's own placement without it.
CFActorNodeTransform::CFActorNodeTransform(CFActorResource* actor, unsigned int actorNodeCRC, unsigned int vFlags)
    : CFTransform(vFlags), actorResource(nullptr), actorTransform(nullptr), nodeInstance(nullptr), nodeCRC(0) {
  actorValid.Refresh();
  SetActorInfo(actor, actorNodeCRC);
}

CFActorNodeTransform::~CFActorNodeTransform() { SetActorInfo(nullptr, 0); }

void CFActorNodeTransform::SetActorInfo(CFActorResource* actor, unsigned int actorNodeCRC) {
  nodeCRC = actorNodeCRC;
  nodeInstance = nullptr;
  if (actor == actorResource) return;
  if (actorTransform) actorTransform->Release(EFREFTYPE_HARD);
  actorTransform = nullptr;
  actorResource = actor;
  if (actor && actor->transform) {
    actorTransform = actor->transform;
    actorTransform->AddRef(EFREFTYPE_HARD);
  }
}

void CFActorNodeTransform::Evaluate() {
  if (!actorResource) return;
  if (actorResource->transform != actorTransform) {
    // The new transform is referenced before the old one is released, so the held pointer keeps
    // exactly one hard reference.
    if (actorResource->transform) actorResource->transform->AddRef(EFREFTYPE_HARD);
    if (actorTransform) actorTransform->Release(EFREFTYPE_HARD);
    actorTransform = actorResource->transform;
  }
  // An actor without a placement has nothing to follow.
  if (!actorTransform) return;
  TBMatrix actorMatrix;
  actorTransform->GetMatrix(actorMatrix);
  // A changed handle means the cached node pointer may belong to a freed instance, so the node is
  // searched for again.
  if (actorResource->valid.handle != actorValid.handle) {
    actorValid = actorResource->valid;
    nodeInstance = nullptr;
  }
  _TBActorInstance* instance = actorResource->actorInstance;
  if (instance && !nodeInstance) nodeInstance = baFindNodeByCRC(instance->rootNodeInstance, nodeCRC);
  if (nodeInstance) {
    // The node's matrix acts first, then the actor's.
    TBMatrix world;
    bmGCMatMultiply44(world, actorMatrix, nodeInstance->nodeToLocalWorld);
    SetMatrix(world);
  } else {
    CopyPlacement(actorTransform);
  }
}
