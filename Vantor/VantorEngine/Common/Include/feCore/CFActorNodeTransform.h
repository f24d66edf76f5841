// A transform that follows one node of an animated actor: each Evaluate places it at the node's
// matrix in the world (the node's matrix in actor space, then the actor's own transform). The node is
// looked up by name CRC and cached until the actor resource loads or unloads again.
#pragma once
#include "feCore/CFTransform.h"
#include "feCore/TFValidationHandle.h"

class CFActorResource;
struct _TBActorNodeInstance;

class CFActorNodeTransform : public CFTransform {
 public:
  CFActorNodeTransform(CFActorResource* actor, unsigned int actorNodeCRC, unsigned int vFlags);
  /// Gives up the actor's transform.
  ~CFActorNodeTransform() override;

  /// Follows another node (and actor); the cached node is forgotten. The actor's transform is held by
  /// a hard reference while the actor is set.
  void SetActorInfo(CFActorResource* actor, unsigned int actorNodeCRC);
  /// Recomputes the placement from the actor; without an actor nothing happens. Without a node (no
  /// instance, or no node of that CRC) the actor's own placement is copied.
  void Evaluate();

  CFActorResource* actorResource;  // not reference-counted here
  CFTransform* actorTransform;     // the actor's transform, held by a hard reference
  TFValidationHandle actorValid;   // the actor's handle when the node was last looked up
  _TBActorNodeInstance* nodeInstance;
  unsigned int nodeCRC;
};
