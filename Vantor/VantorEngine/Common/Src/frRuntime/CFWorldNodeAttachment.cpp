// Attachments of world nodes (making, resolving, applying once a frame, breaking) and node
// replication.
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFActorNodeTransform.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/TFAttachmentInfo.h"

// Keeps attached nodes placed relative to a parent, and copies nodes with their subtrees. An
// attachment record, allocated from the world, links a child to its parent and to the transform it
// follows; the records of one parent form a circular ring whose head the parent holds.
// MakeAttachment or replication creates a record, FixupAttachment resolves its parent and followed
// transform, UpdateAttachment writes the child's placement once per display frame, and
// BreakAttachment releases the references and gives the record back. ReplicateNode builds on the
// same records, moving attachments between copied nodes from the source to its copy.
#define WORLDNODE_TAG "File", 0, 0x1001

namespace {

/// Puts the record at the tail of the parent's ring of child attachments (the head stays).
void JoinParentRing(CFWorldNode* parent, TFAttachmentInfo* info) {
  TFAttachmentInfo* head = parent->childAttachmentInfo;
  if (!head) {
    parent->childAttachmentInfo = info;
    info->prev = info->next = info;
    return;
  }
  // In a ring A, B with head A, a new record C gets next A and prev B. The old tail has to be
  // linked to C before head->prev is overwritten, or the way to B is lost.
  info->next = head;
  info->prev = head->prev;
  head->prev->next = info;
  head->prev = info;
}

/// Takes the record out of its parent's ring (the head moves on when it was the head).
void LeaveParentRing(CFWorldNode* parent, TFAttachmentInfo* info) {
  // The head is moved on while info->next is still intact; a record alone in its ring leaves the
  // parent with no head. The record ends up linked to itself, ready to join another ring.
  if (parent && parent->childAttachmentInfo == info) parent->childAttachmentInfo = info->next != info ? info->next : nullptr;
  info->prev->next = info->next;
  info->next->prev = info->prev;
  info->prev = info->next = info;
}

/// The actor of a prop or a simulation object; null for any other node.
CFActorResource* ActorOf(CFWorldNode* node) {
  if (node->type == EFWORLDNODETYPE_PROP)
    if (CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(node)) return prop->actorResource;
  if (node->type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    if (CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(node)) return object->actorResource;
  return nullptr;
}

/// What an attachment follows: one node of the parent's actor, or the parent's own transform; one
/// hard reference, held by the caller.
CFTransform* FollowedTransform(CFWorldNode* parent, const TFAttachmentInfo* info) {
  // A mesh node CRC of zero, or a parent that is neither a prop nor a simulation object, means
  // following the parent's own transform.
  if (info->attachMeshNodeCRC && (parent->type == EFWORLDNODETYPE_SIMULATIONOBJECT || parent->type == EFWORLDNODETYPE_PROP)) {
    unsigned int flags = 0;
    if (info->attachFlags.scale) flags |= FTRANSFORMFLAG_SCALE;
    if (info->attachFlags.orientation) flags |= FTRANSFORMFLAG_ORIENTATION;
    return new (WORLDNODE_TAG) CFActorNodeTransform(ActorOf(parent), info->attachMeshNodeCRC, flags);
  }
  // The parent's transform as it stands: a static parent's is not a moving transform.
  CFTransform* t = parent->transform;
  if (t) t->AddRef(EFREFTYPE_HARD);
  return t;
}

// Compares all four floats bit by bit, so the smallest change counts, and 0 and -0 are taken as
// different.
bool SamePlacementPart(const float* a, const float* b) { return !memcmp(a, b, 4 * sizeof(float)); }

CFMode_World* WorldOf(const CFWorldNode* node) { return node->sector ? node->sector->world : nullptr; }

}  // namespace

// --- Attachments ---------------------------------------------------------------------------------

void CFWorldNode::SetAttachmentOffset(CFTransform* offset) {
  if (!attachmentInfo || attachmentInfo->attachOffset == offset) return;
  // The new offset is referenced before the old one is released. Passing null just removes the
  // present offset.
  if (offset) offset->AddRef(EFREFTYPE_HARD);
  if (attachmentInfo->attachOffset) attachmentInfo->attachOffset->Release(EFREFTYPE_HARD);
  attachmentInfo->attachOffset = offset;
}

void CFWorldNode::MakeAttachment(CFWorldNode* attachTo, unsigned int actorNodeCRC, unsigned int newFlags, CFTransform* offset) {
  // A node holds one attachment at a time, so the old one goes first. If there is no world, no
  // parent or no free record, the node is left unattached.
  if (attachmentInfo) BreakAttachment();
  CFMode_World* world = WorldOf(this);
  TFAttachmentInfo* info = world && attachTo ? world->fAllocateAttachmentInfo() : nullptr;
  if (!info) return;
  attachmentInfo = info;
  info->attachChild = this;
  info->attachParent = attachTo;
  info->attachCRC = attachTo->crc;
  info->attachFlags.allFlags = newFlags;
  info->attachMeshNodeCRC = actorNodeCRC;
  info->prev = info->next = info;
  // SetAttachmentOffset works through attachmentInfo, so the record must already be set on the
  // node.
  SetAttachmentOffset(offset);
  // The ring is joined here because FixupAttachment joins it only for records whose parent is
  // still unresolved.
  JoinParentRing(attachTo, info);
  FixupAttachment();
}

void CFWorldNode::FixupAttachment() {
  TFAttachmentInfo* info = attachmentInfo;
  if (!info) return;
  if (!info->attachParent) {
    // Sectors share the name space; only a node can be followed.
    CFMode_World* world = WorldOf(this);
    CFWorldNode* found = world ? world->FindNodeByCrc(info->attachCRC, nullptr, 1) : nullptr;
    // The record stays unresolved when the parent is not found, so a later call can look it up
    // again.
    if (!found) return;
    info->attachParent = found;
    JoinParentRing(found, info);
  }
  // This runs even for a record resolved earlier, so a repeated fix-up picks up the parent's
  // present transform; the old reference is released to keep the count at one.
  if (info->attachTransform) info->attachTransform->Release(EFREFTYPE_HARD);
  info->attachTransform = FollowedTransform(info->attachParent, info);

  // With keepOffset the offset is worked out again on each fix-up, overwriting one that was passed
  // in. Without rotation or scale, a child at x = 5 and a parent at x = 3 give an offset of 2.
  if (info->attachFlags.keepOffset && transform && info->attachParent->transform) {
    if (!info->attachOffset) {
      CFTransform* offset = new (WORLDNODE_TAG) CFTransform(FTRANSFORMFLAG_ORIENTATION);
      if (!offset) return;
      SetAttachmentOffset(offset);
      // SetAttachmentOffset took its own reference, so the one from creation is dropped.
      offset->Release(EFREFTYPE_HARD);
    }
    // offset = child x parent^-1 (row vectors), so that applying it restores the present placement.
    TBMatrix child, parentInverse, offsetMatrix;
    transform->GetMatrix(child);
    info->attachParent->transform->GetInverseMatrix(parentInverse);
    bmGCMatMultiply44(offsetMatrix, parentInverse, child);
    info->attachOffset->SetMatrix(offsetMatrix);
  }
}

void CFWorldNode::BreakAttachment() {
  TFAttachmentInfo* info = attachmentInfo;
  if (!info) return;
  if (info->attachTransform) info->attachTransform->Release(EFREFTYPE_HARD);
  if (info->attachOffset) info->attachOffset->Release(EFREFTYPE_HARD);
  info->attachTransform = info->attachOffset = nullptr;
  // The record must leave the ring before it is given back, while its links and parent are still
  // readable; otherwise its neighbours would point at a freed record.
  LeaveParentRing(info->attachParent, info);
  CFMode_World* world = WorldOf(this);
  // Without a world there is no pool to call, so the record is cleared, which makes it look free.
  if (world)
    world->fFreeAttachmentInfo(info);
  else
    memset(info, 0, sizeof *info);
  attachmentInfo = nullptr;
}

void CFWorldNode::BreakChildAttachments() {
  while (childAttachmentInfo) {
    TFAttachmentInfo* head = childAttachmentInfo;
    // Breaking the head through its child takes it out of this ring, which moves the loop on. A
    // record its child no longer points to is only unlinked, since a break through that child
    // would release a different record.
    if (head->attachChild && head->attachChild->attachmentInfo == head)
      head->attachChild->BreakAttachment();
    else
      LeaveParentRing(this, head);
    if (childAttachmentInfo == head) break;  // a child kind that keeps its attachment
  }
}

void CFWorldNode::UpdateAttachment() {
  TFAttachmentInfo* info = attachmentInfo;
  // A node can be reached both by its own update and through a child attached to it; the frame
  // mark makes the second call do nothing.
  if (!info || !info->attachParent || !info->attachTransform || info->lastUpdatedFrame == bFlipCount) return;
  if (!transform || !nextTransform) return;
  // Marked before the parent is brought up to date, so two nodes attached to each other end after
  // one round instead of recursing for ever; chains still apply from the root outwards.
  info->lastUpdatedFrame = bFlipCount;
  // For C attached to B and B attached to A, updating C first updates B, so C follows B's
  // placement of this frame and not the last one.
  if (info->attachParent->attachmentInfo) info->attachParent->UpdateAttachment();
  CFTransform* attach = info->attachTransform;
  // An actor node's transform has to be evaluated before its placement is read below.
  if (info->attachMeshNodeCRC)
    if (CFActorNodeTransform* bone = dynamic_cast<CFActorNodeTransform*>(attach)) bone->Evaluate();

  CFMovingTransform* moving = transform->flags.moving ? movingTransform : nullptr;
  // The velocity a moved child shows: the distance over the frame time (none for a frame of no time).
  auto takePosition = [&](const float* position) {
    memcpy(nextTransform->position, position, sizeof(TBVector));
    // A child that moves 6 units in a frame of dt 2 shows a velocity of 3 per 60th. At dt 0 the
    // old velocity stays, which avoids a division by zero.
    if (moving && CFSystem::deltaT60ths != 0.0f) {
      const float perFrame = 1.0f / CFSystem::deltaT60ths;
      for (int i = 0; i < 3; ++i) moving->velocityPer60th[i] = (nextTransform->position[i] - transform->position[i]) * perFrame;
    }
  };
  const TFAttachmentFlags flags = info->attachFlags;
  CFTransform* offset = info->attachOffset;
  if (!offset) {
    if (flags.position) takePosition(attach->position);
    if (flags.orientation) memcpy(nextTransform->orientation, attach->orientation, sizeof(TBQuaternion));
    if (flags.scale) {
      memcpy(nextTransform->scale, attach->scale, sizeof(TBVector));
      transform->flags.scale = attach->flags.scale;
    }
  } else {
    TBMatrix attachMatrix, offsetMatrix, m;
    attach->GetMatrix(attachMatrix);
    offset->GetMatrix(offsetMatrix);
    bmGCMatMultiply44(m, attachMatrix, offsetMatrix);  // offset first, then what is followed
    if (flags.scale && (attach->flags.scale || offset->flags.scale)) transform->flags.scale = 1;
    // True only when position, orientation and scale are followed and no other flag bit is set;
    // the combined matrix can then go into the next transform whole. Its position is still passed
    // through takePosition, so that a moving child gets its velocity.
    if ((flags.allFlags & 0xF8000000u) == (FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION | FATTACHFLAG_SCALE) &&
        !(flags.allFlags & 0x07FFFFFFu)) {
      TBVector before;
      memcpy(before, nextTransform->position, sizeof before);
      nextTransform->SetMatrix(m);
      TBVector after;
      memcpy(after, nextTransform->position, sizeof after);
      memcpy(nextTransform->position, before, sizeof before);
      takePosition(after);
    } else {
      // The scratch transform is shared by all calls and keeps the last one's state, so both flags
      // are set again before the matrix is taken apart. Only the parts being followed are copied
      // out; the others keep their values in the next transform.
      static CFTransform scratch(FTRANSFORMFLAG_ORIENTATION);
      scratch.flags.orientation = flags.orientation;
      scratch.flags.scale = flags.scale && (attach->flags.scale || offset->flags.scale);
      scratch.SetMatrix(m);
      if (flags.position) takePosition(scratch.position);
      if (flags.orientation) memcpy(nextTransform->orientation, scratch.orientation, sizeof(TBQuaternion));
      if (flags.scale) memcpy(nextTransform->scale, scratch.scale, sizeof(TBVector));
    }
  }

  // The simulation is told before fDoEndUpdate, which copies next over current; after that the
  // comparison would find no change.
  if (type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    if (CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(this)) {
      const bool positionChanged = !SamePlacementPart(nextTransform->position, transform->position);
      const bool orientationChanged = !SamePlacementPart(nextTransform->orientation, transform->orientation);
      if (positionChanged || orientationChanged)
        object->UpdatePositionInSimulation(positionChanged, orientationChanged,
                                           bmVanillaVectorSquaredDistance(nextTransform->position, transform->position));
    }
  // This makes the new placement current in the same frame, so nodes attached to this one can read
  // it.
  if (nodeFlags.advanced && nodeFlags.enabled && !nodeFlags.isStatic)
    if (CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(this)) advanced->fDoEndUpdate();
  transform->flags.dirtyTransform = 1;
  nextTransform->flags.dirtyTransform = 1;
}

// --- Replication ---------------------------------------------------------------------------------

void CFWorldNode::fReplicateNodeData(CFWorldNode* dest) {
  // The copy has not been registered yet, so it must not inherit the registered mark.
  dest->nodeFlags.allFlags = nodeFlags.allFlags & ~FWORLDNODEFLAG_REGISTERED;
  dest->pollFlags = pollFlags;
  if (transform) {
    CFTransform* plain = new (WORLDNODE_TAG) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    if (plain) {
      plain->flags.moving = 0;
      if (dest->transform) dest->transform->Release(EFREFTYPE_HARD);
      if (dest->nextTransform) dest->nextTransform->Release(EFREFTYPE_HARD);
      // One plain transform fills both slots, so it needs two references: the one from creation
      // and the one added next. A static node keeps this shared transform, while a moving one
      // replaces it with a replica of the source's.
      dest->transform = dest->nextTransform = plain;
      plain->AddRef(EFREFTYPE_HARD);
      if (!nodeFlags.isStatic) {
        CFTransform* copy = transform->ReplicateTransform(nullptr);
        if (copy) {
          dest->SetTransform(copy);
          copy->Release(EFREFTYPE_HARD);
        }
        if (nextTransform) {
          // A spline transform's copy is a plain transform at the same placement: it holds no spline.
          dest->nextTransform->CopyPlacement(nextTransform);
          dest->nextTransform->flags.allFlags = nextTransform->flags.allFlags & ~FTRANSFORMFLAG_SPLINETRANSFORM;
        }
      } else {
        plain->flags = transform->flags;
        plain->CopyPlacement(transform);
      }
    }
  }
  dest->nodeTimer = nodeTimer;
  dest->nodeCounter = nodeCounter;
  dest->bounds = bounds;
  dest->boundingRadius = boundingRadius;
  if (dest->entityClass) dest->entityClass->Release();
  if (dest->renderStates) dest->renderStates->Release();
  dest->entityClass = frReplicateEntityClass(entityClass);
  dest->renderStates = static_cast<CECBaseRenderStateBlock*>(frReplicateEntityClass(renderStates));

  CFMode_World* destWorld = WorldOf(dest);
  if (attachmentInfo && destWorld && !dest->attachmentInfo) {
    const TFAttachmentInfo* source = attachmentInfo;
    // Only the parent's name goes into the new record. Its attachParent is left unset, so
    // FixupAttachment later looks the parent up and joins the ring.
    const unsigned int parentCRC = source->attachParent ? source->attachParent->crc : source->attachCRC;
    // A record with no parent name would look free in the pool.
    TFAttachmentInfo* info = parentCRC ? destWorld->fAllocateAttachmentInfo() : nullptr;
    if (info) {
      info->prev = info->next = info;
      info->attachCRC = parentCRC;
      info->attachMeshNodeCRC = source->attachMeshNodeCRC;
      // The cloned mark is what ReplicateNode looks for when it moves attachments from a source
      // node to its copy.
      info->attachFlags.allFlags = source->attachFlags.allFlags | FATTACHFLAG_ISCLONED;
      info->attachChild = dest;
      dest->attachmentInfo = info;
      if (source->attachOffset) {
        CFTransform* offset = source->attachOffset->ReplicateTransform(nullptr);
        if (offset) {
          dest->SetAttachmentOffset(offset);
          offset->Release(EFREFTYPE_HARD);
        }
      }
    }
  }
  dest->userType = userType;
}

CFWorldNode* CFWorldNode::ReplicateNode(CFWorldNode* attachTo, CFWorldSector* sectorPtr, EFWorldNodeAttach attach,
                                        const char* nameFix, int recurseChildren, int recurseSiblings) {
  if (!sectorPtr) return nullptr;
  CFMode_World* world = sectorPtr->world;
  CFWorldNode* copy = nullptr;
  // The factory registered for the node's class name is tried first; the world's creation by type
  // and subtype is the fallback.
  if (nodeClassNameCrc)
    if (TFNodeFactory factory = frFindNodeFactory(nodeClassNameCrc)) copy = factory();
  if (!copy && world) copy = world->ReturnParseNode((char)type, (char)subType, crc, entityClass);
  if (!copy) return nullptr;
  copy->nodeClassNameCrc = nodeClassNameCrc;

  // The copy is attached before its data is filled in, because fReplicateNodeData finds the
  // destination world through the copy's sector and makes no attachment record without one.
  if (attach == EFWORLDNODEATTACH_SIBLING || !attachTo)
    sectorPtr->AttachSiblingNode(copy, attachTo);
  else
    sectorPtr->AttachChildNode(copy, attachTo);
  // The source's CRC is the seed for the suffix, so one suffix used over a whole subtree gives
  // each copy a name derived from its own source.
  copy->crc = bkStringLwrCRC(nameFix ? nameFix : "", crc);
  fReplicateNodeData(copy);
  if (world) {
    if (!world->bsTreeRoot)
      world->bsTreeRoot = copy;
    else
      world->bsTreeRoot->fAddBSTreeNode(copy);
  }
  copy->nodeFlags.justReplicated = 1;

  // The call on the first child also covers that child's siblings; each sibling is then copied
  // with recurseSiblings 0, so the ring is walked once and not again from each member.
  if (recurseChildren && children) children->ReplicateNode(copy, sectorPtr, EFWORLDNODEATTACH_CHILD, nameFix, recurseChildren, 1);
  if (recurseSiblings) {
    // Copies that land in this ring carry justReplicated and are not copied again.
    for (CFWorldNode* sibling = prev; sibling && sibling != this;) {
      // The next step is saved before the call, because attaching a copy can change the links of
      // the ring being walked.
      CFWorldNode* before = sibling->prev;
      if (!sibling->nodeFlags.justReplicated)
        sibling->ReplicateNode(copy, sectorPtr, EFWORLDNODEATTACH_SIBLING, nameFix, recurseChildren, 0);
      sibling = before;
    }
    for (CFWorldNode* sibling = prev; sibling && sibling != this; sibling = sibling->prev) sibling->nodeFlags.justReplicated = 0;
  }

  // A copy made after the load catches up with every fix-up pass at once.
  if (world) {
    // With the world at pass 3 and a new copy at stage 0, passes 0, 1 and 2 run here in order.
    // Copied children have already run theirs inside the recursion above.
    while (copy->postLoadFixupStage < world->currentFixupPassNumber) {
      copy->PostLoadFixup(world, copy->postLoadFixupStage);
      ++copy->postLoadFixupStage;
    }
    copy->postLoadFixupStage = (signed char)world->currentFixupPassNumber;
  }

  // The attachments of copied children that resolved to this node move to the copy.
  TFAttachmentInfo* cloned[FWORLD_NOOF_ATTACHMENTS];
  // The records are gathered first and moved afterwards: moving one rewrites its links, so a walk
  // that moved them on the way would carry on in the copy's ring.
  int noofCloned = 0;
  if (TFAttachmentInfo* head = childAttachmentInfo) {
    TFAttachmentInfo* info = head;
    do {
      if (info->attachFlags.isCloned && noofCloned < FWORLD_NOOF_ATTACHMENTS) cloned[noofCloned++] = info;
      info = info->next;
    } while (info != head);
  }
  for (int i = 0; i < noofCloned; ++i) {
    TFAttachmentInfo* info = cloned[i];
    LeaveParentRing(this, info);
    JoinParentRing(copy, info);
    copy->childAttachmentInfo = info;
    info->attachParent = copy;
    info->attachCRC = copy->crc;
    if (info->attachTransform) info->attachTransform->Release(EFREFTYPE_HARD);
    // The followed transform has to be fetched again from the copy, or the child would go on
    // following the source node.
    info->attachTransform = FollowedTransform(copy, info);
    // Clearing the mark keeps this record with the copy if the copy is itself replicated later.
    info->attachFlags.isCloned = 0;
  }

  // Registration comes last, once the copy has its data and fix-ups, and uses the world and
  // package CRCs of the source node, not those of the destination sector.
  CFMode_World* sourceWorld = WorldOf(this);
  if (sourceWorld)
    copy->RegisterResourceClients(sourceWorld, sourceWorld->worldSector ? sourceWorld->worldSector->packageCRC : 0,
                                  sector ? sector->packageCRC : 0);
  return copy;
}
