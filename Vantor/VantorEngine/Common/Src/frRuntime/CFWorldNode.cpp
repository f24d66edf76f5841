// The world node base: construction and destruction, the common node record, fix-up, update, teleports,
// membership of the sector's rings and the world's lookup tree, and the list walkers.
#include "frRuntime/CFWorldNode.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"

// Carries a world node through its life: its record is parsed, its references are resolved, it is
// updated, moved and destroyed. ParseNode keeps CRCs where other nodes are meant, and pass 0 of
// PostLoadFixup turns them into pointers. A node can stand in several structures at once: the ring
// of its siblings, the sector's ring by type, the world's ring by entity class and the world's
// lookup tree by crc. Attaching and detaching must keep these in step, and the world is reached
// only through the sector. The list walkers go round a sibling ring and recurse into children.
#define WORLDNODE_TAG "File", 0, 0x1001

int fFirstFixupPassNumber = 0;
// Bounds are calculated in this pass, after pass 0 has resolved the references.
int fLastFixupPassNumber = 1;
int fRegisterFixupPassNumber = 999;
int fFirstShutdownPassNumber = 0;
// Inclusive: with first and last both 0, Delete still runs one pass.
int fLastShutdownPassNumber = 0;

int CFWorldNode::secondChildFirst = 0;

namespace {

/// The flags a script's further-flags word may not set: advanced belongs to the node's class,
/// registered and justReplicated to the runtime's own bookkeeping.
constexpr unsigned int kRuntimeOwnedNodeFlags = FWORLDNODEFLAG_ADVANCED | FWORLDNODEFLAG_REGISTERED | FWORLDNODEFLAG_JUSTREPLICATED;

/// secondRoom holds a name CRC between parsing and fix-up pass 0 and is a room only once resolved;
/// the spare byte marks the first state, so a held CRC is never followed as a pointer.
bool HoldsRoomCrc(const CFWorldNode* node) { return node->secondRoom && node->_spare_ == 1; }

}  // namespace

// --- Construction and destruction ----------------------------------------------------------------

CFWorldNode::CFWorldNode(EFWorldNodeType nodeType, EFWorldNodeSubType nodeSubType)
    : bsParent(nullptr),
      bsChild1(nullptr),
      bsChild2(nullptr),
      crc(0),
      nodeClassNameCrc(0),
      nodeTimer(0.0f),
      nodeCounter(0),
      next(this),
      prev(this),
      parent(nullptr),
      children(nullptr),
      viewportFlags(0xFFFFFFFFu),
      nextOfType(this),
      prevOfType(this),
      nextOfEC(nullptr),
      prevOfEC(nullptr),
      sector(nullptr),
      room(nullptr),
      secondRoom(nullptr),
      transform(nullptr),
      nextTransform(nullptr),
      boundingRadius(0.0f),
      type((signed char)nodeType),
      subType((signed char)nodeSubType),
      postLoadFixupStage((signed char)fFirstFixupPassNumber),
      _spare_(0),
      entityClass(nullptr),
      nodeActions(nullptr),
      renderStates(nullptr),
      ptrToMe(nullptr),
      attachmentInfo(nullptr),
      childAttachmentInfo(nullptr),
      userType(0),
      userPtr(nullptr) {
  // isStatic starts clear, so InitNode makes a moving transform unless the flag is set before it.
  nodeFlags.allFlags = 0;
  pollFlags.allFlags = FWORLDPOLLFLAG_TESTVISIBILITY | FWORLDPOLLFLAG_VISIBLETHISFRAME;
  memset(&bounds, 0, sizeof bounds);
}

CFWorldNode::~CFWorldNode() {
  if (attachmentInfo) CFWorldNode::BreakAttachment();
  // A node destroyed without its shutdown pass (a whole node list at once) must leave no attachment
  // pointing at it.
  BreakChildAttachments();
  // Clears the outside pointer given to SetPtrToMe, so its holder finds null instead of a dead
  // node.
  if (ptrToMe) *ptrToMe = nullptr;
  // Each child's own destruction unlinks it from this node's ring of children.
  while (children && children->next != children) children->next->Delete();
  // The loop leaves a ring of one; detaching that child sets children to null.
  if (children) children->Delete();
  frFreeActionList(&nodeActions);
  if (transform) transform->Release(EFREFTYPE_HARD);
  if (nextTransform) nextTransform->Release(EFREFTYPE_HARD);
  transform = nullptr;
  nextTransform = nullptr;
  // Must come before Detach: the tree's root is found through the sector, which Detach clears.
  fDetachFromBSTree();
  Detach();
  // Released only after Detach, which needs the class number to repair the head of the world's
  // class ring.
  if (entityClass) entityClass->Release();
  if (renderStates) renderStates->Release();
  entityClass = nullptr;
  renderStates = nullptr;
}

// A node outside a sector has no world, even while its tree links still exist.
CFMode_World* CFWorldNode::fWorld() const { return sector ? sector->world : nullptr; }

// --- Transforms ----------------------------------------------------------------------------------

void CFWorldNode::SetTransform(CFTransform* vTransform) {
  // Null is ignored; it does not clear the current transform.
  if (!vTransform) return;
  // Taken before the release, so passing the current transform again cannot destroy it.
  vTransform->AddRef(EFREFTYPE_HARD);
  if (transform) transform->Release(EFREFTYPE_HARD);
  transform = vTransform;
  transform->flags.dirtyTransform = 1;
}

void CFWorldNode::SetNextTransform(CFTransform* vTransform) {
  if (!vTransform) return;
  vTransform->AddRef(EFREFTYPE_HARD);
  if (nextTransform) nextTransform->Release(EFREFTYPE_HARD);
  nextTransform = vTransform;
  nextTransform->flags.dirtyTransform = 1;
}

/// A node that moves by itself gets a moving transform with the next transform's placement and flags;
/// the next transform keeps the placement it was given.
static void MakeMoving(CFWorldNode* node) {
  // Where both pointers share one object, the reference of nextTransform keeps it alive for the
  // copy below. Both must be set on entry.
  node->transform->Release(EFREFTYPE_HARD);
  CFMovingTransform* moving = new (WORLDNODE_TAG) CFMovingTransform(node->nextTransform->flags.allFlags);
  if (!moving) {
    // The old reference is already given back, so the pointer must not stay.
    node->transform = nullptr;
    bkPrintf("CFWorldNode: out of memory for a moving transform\n");
    return;
  }
  moving->CopyPlacement(node->nextTransform);
  // No AddRef: the creation reference becomes the node's. From here on, transform and
  // nextTransform are two objects.
  node->transform = moving;
  // A new sector starts with every type dirty and run-time linking marks the type dirty, so the next
  // validation sees the flag without a mark here.
  node->pollFlags.postUpdate = 1;
}

// Gives the node a fresh placement in place of a parsed one. If the allocation fails, the old
// transforms stay.
void CFWorldNode::InitNode() {
  CFTransform* t = new (WORLDNODE_TAG) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  if (!t) return;
  t->flags.moving = 0;
  if (transform) transform->Release(EFREFTYPE_HARD);
  if (nextTransform) nextTransform->Release(EFREFTYPE_HARD);
  transform = nextTransform = t;
  // Two pointers share the object: the creation reference serves one, this reference the other.
  // The destructor releases both.
  t->AddRef(EFREFTYPE_HARD);
  if (!nodeFlags.isStatic) MakeMoving(this);
}

// The destructor writes through ptr, so ptr must outlive the node or be replaced first. A pointer
// set earlier is not cleared.
void CFWorldNode::SetPtrToMe(CFWorldNode** ptr) {
  ptrToMe = ptr;
  if (ptr) *ptr = this;
}

// Clears the bits of flagMask, then sets newFlags: (X, X) turns X on and (0, X) turns it off.
void CFWorldNode::SetPollingFlags(unsigned int newFlags, unsigned int flagMask) {
  pollFlags.allFlags = (pollFlags.allFlags & ~flagMask) | newFlags;
  // Without a sector there is no poll list to mark; fAttachToSector marks the type when the node
  // joins one.
  if (!sector) return;
  // One bit for each type, from the top down: type 3 marks 0x10000000. The world's flag tells it
  // that some sector has changed.
  if (type >= 0 && type < EFWORLDNODETYPE_NOOF) sector->dirtyNodePolls |= 0x80000000u >> type;
  if (sector->world) sector->world->dirtySectorPolls = 1;
}

// True for the exact class or a class derived from it; a node without an entity class matches
// nothing.
int CFWorldNode::IsNodeOfEntityClass(EFEntityClassId classID, bool) const {
  if (!entityClass) return 0;
  return entityClass->classEnum == classID || entityClass->HasParentClass(classID);
}

// Takes the middle of the local box through the transform's matrix; without a transform the answer
// is the origin.
void CFWorldNode::GetBoundingBoxCentre(float* centre) const {
  if (!transform) {
    centre[0] = centre[1] = centre[2] = 0.0f;
    centre[3] = 1.0f;
    return;
  }
  float mid[4];
  // Halved before adding, so very large bounds do not overflow in the sum.
  for (int i = 0; i < 3; ++i) mid[i] = 0.5f * bounds.min[i] + 0.5f * bounds.max[i];
  mid[3] = 1.0f;
  TBMatrix m;
  transform->GetMatrix(m);
  bmGCMatMultiplyVector2(centre, m, mid);
}

int CFWorldNode::AreRequiredSectorsLoaded() const {
  const CFMode_World* world = fWorld();
  // A node outside a world has no sectors to wait for. Past this line sector is not null.
  if (!world) return 1;
  const CFWorldNodeRoom* myRoom = type == EFWORLDNODETYPE_ROOM ? dynamic_cast<const CFWorldNodeRoom*>(this) : nullptr;
  // A room node answers for itself, any other node for the room it stands in.
  if (!myRoom) myRoom = room;
  if (!myRoom || !world->worldFlags.usingPortalVisibility) return sector->IsLoaded();
  // The count is held to the size of the array, so a larger one cannot read past its end.
  const int count = myRoom->noofSectorsNeeded < FROOM_MAX_SECTORS_NEEDED ? myRoom->noofSectorsNeeded : FROOM_MAX_SECTORS_NEEDED;
  for (int i = 0; i < count; ++i)
    if (myRoom->sectorsNeeded[i] && !myRoom->sectorsNeeded[i]->IsLoaded()) return 0;
  return 1;
}

// --- The common node record ----------------------------------------------------------------------

void CFWorldNode::fParsePlacement(CFWorldFileParser* parser, CFTransform* t) {
  // Three numbers of position, three of scale and four of orientation. They are read even when t
  // is null, so the parser stays in step with the record.
  float v[10];
  for (float& f : v) f = parser->fGetNextFloat();
  if (!t) return;
  t->position[0] = v[0], t->position[1] = v[1], t->position[2] = v[2], t->position[3] = 1.0f;
  t->scale[0] = v[3], t->scale[1] = v[4], t->scale[2] = v[5], t->scale[3] = 1.0f;
  // Raised only when an axis differs from 1, so an unscaled placement carries no scale flag.
  t->flags.scale = v[3] != 1.0f || v[4] != 1.0f || v[5] != 1.0f;
  for (int i = 0; i < 4; ++i) t->orientation[i] = v[6 + i];
  t->flags.dirtyTransform = 1;
}

// Reads the fields in the order of the record. Nothing marks where a field begins, so each must be
// read even when its value is not used, or all later ones shift.
void CFWorldNode::ParseNode(CFMode_World* world) {
  CFWorldFileParser* parser = world;

  // 1: the transform.
  const int transformKind = parser->fGetNextInt();
  // Only these two kinds replace the node's transform; with another number the node keeps what it
  // has. The pointers are cleared so that a failed allocation leaves none behind.
  if (transformKind == 1 || transformKind == 2) {
    if (transform) transform->Release(EFREFTYPE_HARD);
    if (nextTransform) nextTransform->Release(EFREFTYPE_HARD);
    transform = nextTransform = nullptr;
  }
  if (transformKind == 1) {
    CFTransform* t = new (WORLDNODE_TAG) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    if (t) {
      t->flags.moving = 0;
      transform = nextTransform = t;
      t->AddRef(EFREFTYPE_HARD);
    }
    fParsePlacement(parser, t);
  } else if (transformKind == 2) {
    CFSplineTransform* t = new (WORLDNODE_TAG) CFSplineTransform(nullptr);
    const unsigned int splineCRC = parser->fGetNextHex8(0);
    const float initialT = parser->fGetNextFloat();
    // Tested only after both values are read, so a failed allocation does not disturb the parser.
    if (t) {
      // No spline is set yet, so Evaluate only stores t; the position follows when SetSpline runs.
      t->SetEvaluation(EPSEEVALSPLINELOOPMODE_LOOP, EPSEEVALSPLINEPOSITION_BYDISTANCE, 1.0f, initialT);
      // Kept until fix-up pass 0 finds the spline node by this CRC.
      t->splineCRC = splineCRC;
      nextTransform = transform = t;
      t->AddRef(EFREFTYPE_HARD);
    }
  }

  // 2, 3: the bounds and the radius of the sphere that holds them scaled.
  nodeFlags.customBoundingBox = parser->fGetNextInt() & 1;
  bounds.xMin = parser->fGetNextFloat();
  bounds.yMin = parser->fGetNextFloat();
  bounds.zMin = parser->fGetNextFloat();
  bounds.xMax = parser->fGetNextFloat();
  bounds.yMax = parser->fGetNextFloat();
  bounds.zMax = parser->fGetNextFloat();
  bounds.pad1 = bounds.pad2 = 1.0f;
  if (!transform) {
    boundingRadius = 1.0f;
  } else {
    float e2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
      // The farther side counts on each axis, because the sphere is centred on the node's origin
      // and not on the box. Bounds of (-3, -1, 0) to (1, 4, 0) give 3, 4 and 0, so radius 5, or 10
      // with a largest scale of 2.
      const float e = fmaxf(fabsf(bounds.min[i]), fabsf(bounds.max[i]));
      e2 += e * e;
    }
    const float maxScale = fmaxf(transform->scale[0], fmaxf(transform->scale[1], transform->scale[2]));
    boundingRadius = sqrtf(e2) * maxScale;
  }

  // 4 to 11: flags, timer and counter.
  nodeFlags.enabled = parser->fGetNextInt() & 1;
  nodeFlags.visible = parser->fGetNextInt() & 1;
  nodeFlags.isStatic = parser->fGetNextInt() & 1;
  nodeFlags.actionListEnabled = parser->fGetNextInt() & 1;
  // The word can add flags but not clear those read above. Its bits arrive reversed, so they are
  // swapped before the mask is applied.
  nodeFlags.allFlags |= parser->fGetNextHex8(1) & ~kRuntimeOwnedNodeFlags;
  nodeFlags.timerActive = parser->fGetNextInt() & 1;
  // The timer advances in Update, so the node asks to be polled for it.
  if (nodeFlags.timerActive) SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  nodeTimer = parser->fGetNextFloat();
  nodeCounter = parser->fGetNextInt();
  // A node that is not an advanced node never gets a moving transform.
  if (!nodeFlags.isStatic && !nodeFlags.advanced) nodeFlags.isStatic = 1;

  // 12 to 20: portal tests, second room and pause flags.
  nodeFlags.portalTests = parser->fGetNextInt() & 1;
  const unsigned int secondRoomCRC = parser->fGetNextHex8(0);
  secondRoom = (CFWorldNodeRoom*)(uintptr_t)secondRoomCRC;
  // A CRC of 0 means no second room: the pointer is null and needs no mark.
  _spare_ = secondRoomCRC ? 1 : 0;
  nodeFlags.pauseWhenNotVisible = parser->fGetNextInt() & 1;
  nodeFlags.pauseWhenRoomNotVisible = parser->fGetNextInt() & 1;
  nodeFlags.pauseWhenSectorNotVisible = parser->fGetNextInt() & 1;
  nodeFlags.pauseWhenRoomNotCurrent = parser->fGetNextInt() & 1;
  nodeFlags.pauseWhenSectorNotCurrent = parser->fGetNextInt() & 1;
  nodeFlags.pauseWhenNotLoaded = parser->fGetNextInt() & 1;
  if (parser->fGetNextInt()) SetPollingFlags(FWORLDPOLLFLAG_IGNOREPORTALVISIBILITY, FWORLDPOLLFLAG_IGNOREPORTALVISIBILITY);

  // 21: the action list.
  const int noofActions = parser->fGetNextInt();
  if (noofActions > 0) {
    nodeActions = parser->fParseActionList(noofActions);
    // Update also runs the action list, so a node with actions needs the poll even when its timer
    // is off.
    SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  }

  if (transform) {
    // Done this late because isStatic is settled only now. A static node keeps one shared
    // transform.
    if (!nodeFlags.isStatic) {
      MakeMoving(this);
    } else if (transform->orientation[0] == 0.0f && transform->orientation[1] == 0.0f &&
               transform->orientation[2] == 0.0f) {
      transform->flags.orientation = 0;  // no rotation to apply
    }
  }

  // 22: the attachment, made at fix-up pass 0.
  if (!parser->fGetNextInt()) return;
  // Can be null; the rest of the attachment is still read, so the parser ends at the right place.
  TFAttachmentInfo* info = world->fAllocateAttachmentInfo();
  char name[64];
  parser->fGetNextToken(name, sizeof name);
  const unsigned int attachCRC = bkStringLwrCRC(name, 0);
  parser->fGetNextToken(name, sizeof name);
  const unsigned int meshNodeCRC = bkStringLwrCRC(name, 0);
  TFAttachmentFlags attachFlags;
  attachFlags.allFlags = 0;
  attachFlags.position = parser->fGetNextInt() & 1;
  attachFlags.orientation = parser->fGetNextInt() & 1;
  attachFlags.scale = parser->fGetNextInt() & 1;
  CFTransform* offset = nullptr;
  if (parser->fGetNextInt()) {
    // Without a record no offset is made, but fParsePlacement still reads its ten numbers.
    offset = info ? new (WORLDNODE_TAG) CFTransform(FTRANSFORMFLAG_ORIENTATION) : nullptr;
    fParsePlacement(parser, offset);
  }
  if (info && !attachCRC) {
    // A record with no parent name would look free in the pool and be handed out twice.
    bkPrintf("CFWorldNode::ParseNode: *** WARNING node 0x%08x is attached to no named node; left unattached\n", crc);
    world->fFreeAttachmentInfo(info);
    info = nullptr;
  }
  if (!info) {
    // No record takes the offset over, so its creation reference is given back here.
    if (offset) offset->Release(EFREFTYPE_HARD);
    return;
  }
  info->attachChild = this;
  info->attachParent = nullptr;
  // A ring of one until the attachment is made.
  info->prev = info->next = info;
  info->attachCRC = attachCRC;
  info->attachMeshNodeCRC = meshNodeCRC;
  info->attachFlags = attachFlags;
  info->attachOffset = offset;  // its creation reference is the record's
  attachmentInfo = info;
}

// --- Fix-up, registration, update ----------------------------------------------------------------

void CFWorldNode::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  // The entity class goes first in every pass, before the node's own references are resolved.
  if (entityClass) entityClass->PostLoadFixup(worldPtr, passNumber);
  if (passNumber == 0) {
    if (attachmentInfo) FixupAttachment();
    if (nextTransform && nextTransform->flags.splineTransform) {
      CFSplineTransform* spline = static_cast<CFSplineTransform*>(nextTransform);
      const unsigned int splineCRC = spline->splineCRC;
      // Cleared before the lookup, so another pass 0 does not search again.
      spline->splineCRC = 0;
      // Sectors share the name space; only a node of the spline type can drive a node.
      CFWorldNode* node = worldPtr && splineCRC ? worldPtr->FindNodeByCrc(splineCRC, nullptr, 1) : nullptr;
      if (node && node->type == EFWORLDNODETYPE_SPLINE)
        if (CFWorldNodeSpline* path = dynamic_cast<CFWorldNodeSpline*>(node)) spline->SetSpline(path);
    }
    fPostLoadFixupActionList(nodeActions, worldPtr);
    if (HoldsRoomCrc(this)) {
      const unsigned int roomCRC = (unsigned int)(uintptr_t)secondRoom;
      CFWorldNode* node = worldPtr ? worldPtr->FindNodeByCrc(roomCRC, nullptr, 1) : nullptr;
      secondRoom = node && node->type == EFWORLDNODETYPE_ROOM ? dynamic_cast<CFWorldNodeRoom*>(node) : nullptr;
      // Cleared whether or not the room was found: from here secondRoom is null or a real room,
      // and may be followed.
      _spare_ = 0;
      if (secondRoom && secondRoom->sector != sector)
        SetPollingFlags(FWORLDPOLLFLAG_SECONDROOMINOTHERSECTOR, FWORLDPOLLFLAG_SECONDROOMINOTHERSECTOR);
    }
  }
  // A custom box from the script is kept as read; other nodes replace theirs in the last pass.
  if (passNumber == fLastFixupPassNumber && !nodeFlags.customBoundingBox) CalculateBounds();
}

// Breaks the attachment in both directions, to the node's parent and from those attached to it.
void CFWorldNode::PreShutdown(int passNumber) {
  if (passNumber != 0) return;
  if (attachmentInfo) BreakAttachment();
  BreakChildAttachments();
}

void CFWorldNode::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) {
  if (entityClass) entityClass->RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  if (nodeActions) frRegisterActionList(nodeActions, worldPtr, globalPackageCRC, localPackageCRC);
  // Lets fRegisterResourceClientsList pass over the node later and tells Delete that there is
  // something to undo.
  nodeFlags.registered = 1;
}

void CFWorldNode::UnregisterResourceClients() {
  if (entityClass) entityClass->UnregisterResourceClients();
  if (nodeActions) frUnregisterActionList(nodeActions);
  nodeFlags.registered = 0;
}

void CFWorldNode::Update() {
  if (nodeFlags.actionListEnabled && nodeActions) {
    fCurrentActionNode = this;
    // The address is passed, so the call can change the head of the list.
    frExecActionList(&nodeActions);
  }
  // Added after the actions have run, so they see the timer without this frame's step.
  if (nodeFlags.timerActive) nodeTimer += CFSystem::deltaTSeconds;
}

// Unregistering and the shutdown passes run while the object is whole, derived parts included. The
// node is gone on return, so the caller must not touch it again.
void CFWorldNode::Delete() {
  if (nodeFlags.registered) UnregisterResourceClients();
  for (int pass = fFirstShutdownPassNumber; pass <= fLastShutdownPassNumber; ++pass) PreShutdown(pass);
  delete this;
}

void CFWorldNode::EnableNode(int isEnabled) {
  nodeFlags.enabled = isEnabled & 1;
  if (nodeFlags.enabled && attachmentInfo) {
    // Snap to the parent at once, even when the attachment was applied this frame.
    --attachmentInfo->lastUpdatedFrame;
    UpdateAttachment();
  }
}

// --- Teleports -----------------------------------------------------------------------------------

void CFWorldNode::Teleport() {
  if (!transform || !nextTransform) return;
  transform->flags.teleported = 1;
  CFWorldNodeSimulationObject* simObject =
      type == EFWORLDNODETYPE_SIMULATIONOBJECT ? dynamic_cast<CFWorldNodeSimulationObject*>(this) : nullptr;
  // A negative value means the distance was not measured.
  float distanceSquared = -1.0f;
  // A static node shares one object between transform and nextTransform, so it has nothing to
  // copy.
  if (transform->flags.moving) {
    // Measured before the copy, which would make both positions equal and the distance 0.
    if (simObject) distanceSquared = bmVanillaVectorSquaredDistance(transform->position, nextTransform->position);
    transform->CopyPlacement(nextTransform);
  }
  if (simObject) simObject->UpdatePositionInSimulation(1, 1, distanceSquared);
}

// Writes the target's placement into nextTransform and lets Teleport carry it over to transform.
// What the two switches leave out keeps the node's own values.
void CFWorldNode::TeleportToNode(CFWorldNode* targetNode, bool setOrientation, bool setScale) {
  if (!targetNode || !transform || !nextTransform || !targetNode->transform) return;
  const CFTransform* target = targetNode->transform;
  memcpy(nextTransform->position, target->position, sizeof(TBVector));
  if (setOrientation) memcpy(nextTransform->orientation, target->orientation, sizeof(TBQuaternion));
  if (setScale) {
    memcpy(nextTransform->scale, target->scale, sizeof(TBVector));
    // Worked out again from the new scale, or an old flag could hide or invent a scaling.
    nextTransform->flags.scale = target->scale[0] != 1.0f || target->scale[1] != 1.0f || target->scale[2] != 1.0f;
  }
  nextTransform->flags.dirtyTransform = 1;
  Teleport();
  // Moves the node beside the target, so that it belongs to the target's sector from now on.
  if (targetNode->room != room || targetNode->sector != sector) ReattachNode(nullptr, targetNode);
}

// Moves a node under newParent or into the ring of newSibling; with neither it stays in its own
// sector. If newParent is already the parent, the sibling ring is left alone and only the sector
// can change.
void CFWorldNode::ReattachNode(CFWorldNode* newParent, CFWorldNode* newSibling) {
  // Read before detaching, which sets sector to null and with it the way to the old world.
  CFWorldSector* oldSector = sector;
  CFWorldSector* target = newSibling ? newSibling->sector : newParent ? newParent->sector : sector;
  CFMode_World* oldWorld = fWorld();
  CFMode_World* targetWorld = target ? target->world : nullptr;
  const bool changeWorld = targetWorld != oldWorld;
  const bool relink = !(newParent && newParent == parent);

  // The node must leave the old tree while its sector still leads to the old world.
  if (changeWorld) fDetachFromBSTree();
  if (sector) {
    if (relink)
      Detach();
    else if (target != sector)
      fDetachFromSector();
  }
  if (type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    if (CFWorldNodeSimulationObject* simObject = dynamic_cast<CFWorldNodeSimulationObject*>(this))
      simObject->fSwitchSimulation(newParent ? newParent : newSibling ? newSibling->parent : nullptr, target);
  if (target) {
    if (relink) {
      if (newParent)
        target->AttachChildNode(this, newParent);
      else
        target->AttachSiblingNode(this, newSibling);
    } else if (target != oldSector) {
      fAttachToSector(target);
    }
  }
  if (changeWorld && targetWorld) {
    // In an empty tree the node becomes the root; otherwise it is sorted in by crc.
    if (!targetWorld->bsTreeRoot)
      targetWorld->bsTreeRoot = this;
    else
      targetWorld->bsTreeRoot->fAddBSTreeNode(this);
  }
  // The children follow into the node's new sector; coming from a sector that has not run its end of
  // update into one that has, a moving child takes its end of update at once so it misses none.
  const bool catchUp = oldSector && sector && oldSector != sector && oldSector->lastPoll != EFWORLDPOLL_ENDUPDATE &&
                       sector->lastPoll == EFWORLDPOLL_ENDUPDATE;
  if (CFWorldNode* first = children) {
    CFWorldNode* child = first;
    do {
      // This node is already the child's parent, so the call does not relink the ring. That keeps
      // child->next usable for the walk. The child's own children follow by the same call.
      child->ReattachNode(this, nullptr);
      if (catchUp && child->transform && child->nodeFlags.enabled && !child->nodeFlags.isStatic)
        if (CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(child)) advanced->fDoEndUpdate();
      child = child->next;
    } while (child && child != first);
  }
}

// --- List walkers --------------------------------------------------------------------------------

void CFWorldNode::fGlobalPackageLoadedList() {
  // The walk may start at any node of the ring. It ends on coming back to that node, or at a null
  // link.
  CFWorldNode* node = this;
  do {
    node->GlobalPackageLoaded();
    if (node->children) node->children->fGlobalPackageLoadedList();
    node = node->next;
  } while (node && node != this);
}

void CFWorldNode::fPreShutdownList(int passNumber) {
  CFWorldNode* node = this;
  do {
    // Children shut down before their parent. The node's next is read after its own call, so that
    // call must not unlink the node.
    if (node->children) node->children->fPreShutdownList(passNumber);
    node->PreShutdown(passNumber);
    node = node->next;
  } while (node && node != this);
}

void CFWorldNode::fRegisterResourceClientsList(CFMode_World* worldPtr) {
  // Stands in for the global package; without a world sector it is 0.
  const unsigned int globalCRC = worldPtr && worldPtr->worldSector ? worldPtr->worldSector->packageCRC : 0;
  CFWorldNode* node = this;
  do {
    // Registered nodes are passed over, so the walk can be repeated after nodes are added. Their
    // children are still visited.
    if (!node->nodeFlags.registered)
      node->RegisterResourceClients(worldPtr, globalCRC, node->sector ? node->sector->packageCRC : 0);
    if (node->children) node->children->fRegisterResourceClientsList(worldPtr);
    node = node->next;
  } while (node && node != this);
}

void CFWorldNode::fUnregisterResourceClientsList() {
  CFWorldNode* node = this;
  do {
    // The reverse of registering: children let go before their parent.
    if (node->children) node->children->fUnregisterResourceClientsList();
    if (node->nodeFlags.registered) node->UnregisterResourceClients();
    node = node->next;
  } while (node && node != this);
}

// Empties the child lists of the whole ring first, then deletes the siblings. Each destructor
// takes its node out of the ring, so next moves on by itself until only this node is left.
void CFWorldNode::fDeleteNodeList() {
  CFWorldNode* node = this;
  do {
    if (node->children) node->children->fDeleteNodeList();
    node = node->next;
  } while (node && node != this);
  while (next && next != this) delete next;
  // The whole ring is gone now, so the caller's pointer to the list is dead.
  delete this;
}

// --- Membership of the sector --------------------------------------------------------------------

void CFWorldNode::fAttachToSector(CFWorldSector* newSector) {
  // The parent must be set before this call, because the room is taken from it below.
  sector = newSector;
  ++sector->noofNodes;
  const bool typed = type >= 0 && type < EFWORLDNODETYPE_NOOF;
  if (typed) sector->dirtyNodePolls |= 0x80000000u >> type;
  CFMode_World* world = sector->world;
  if (world) world->dirtySectorPolls = 1;

  // A null nextOfEC means the node is in no class ring, which keeps it from being linked in twice.
  if (world && entityClass && !nextOfEC && entityClass->classEnum >= 0 && entityClass->classEnum < EFENTITYCLASSID_NOOF) {
    CFWorldNode*& head = world->ecNodeList[entityClass->classEnum];
    if (!head) {
      head = nextOfEC = prevOfEC = this;
    } else {
      // Going in before the head means going in last: a ring A, B becomes A, B, this, and the head
      // stays A.
      prevOfEC = head->prevOfEC;
      nextOfEC = head;
      head->prevOfEC->nextOfEC = this;
      head->prevOfEC = this;
    }
  }

  if (typed) {
    ++sector->nodeTypeCounts[type];
    CFWorldNode*& head = sector->firstNodeOfType[type];
    if (!head) {
      head = nextOfType = prevOfType = this;
    } else {
      prevOfType = head->prevOfType;
      nextOfType = head;
      head->prevOfType->nextOfType = this;
      head->prevOfType = this;
    }
  }

  // A child of a room gets that room; a node deeper down inherits its parent's, so parents must be
  // attached before their children.
  if (!parent)
    room = nullptr;
  else if (parent->type == EFWORLDNODETYPE_ROOM && dynamic_cast<CFWorldNodeRoom*>(parent))
    room = static_cast<CFWorldNodeRoom*>(parent);
  else
    room = parent->room;

  // A CRC still waiting for fix-up is not followed; pass 0 sets the flag for it later.
  const bool otherSector = secondRoom && !HoldsRoomCrc(this) && secondRoom->sector != sector;
  // Called in both cases, so a node that moves into its second room's sector loses the flag.
  SetPollingFlags(otherSector ? FWORLDPOLLFLAG_SECONDROOMINOTHERSECTOR : 0, FWORLDPOLLFLAG_SECONDROOMINOTHERSECTOR);
}

void CFWorldNode::fDetachFromSector() {
  if (!sector) return;
  CFMode_World* world = sector->world;
  if (nextOfEC) {
    if (world && entityClass && entityClass->classEnum >= 0 && entityClass->classEnum < EFENTITYCLASSID_NOOF) {
      CFWorldNode*& head = world->ecNodeList[entityClass->classEnum];
      // The head moves on when it is the node that leaves, or becomes null when the node was
      // alone.
      if (head == this) head = nextOfEC == this ? nullptr : nextOfEC;
    }
    prevOfEC->nextOfEC = nextOfEC;
    nextOfEC->prevOfEC = prevOfEC;
    // Null marks the node as out of the ring, which is what fAttachToSector tests.
    nextOfEC = prevOfEC = nullptr;
  }

  room = nullptr;
  --sector->noofNodes;
  const bool typed = type >= 0 && type < EFWORLDNODETYPE_NOOF;
  if (typed) sector->dirtyNodePolls |= 0x80000000u >> type;
  if (world) world->dirtySectorPolls = 1;

  if (typed) {
    CFWorldNode*& head = sector->firstNodeOfType[type];
    // The last node of a type leaves an empty list, so there are no neighbours to join up.
    if (--sector->nodeTypeCounts[type] <= 0) {
      sector->nodeTypeCounts[type] = 0;
      head = nullptr;
    } else {
      prevOfType->nextOfType = nextOfType;
      nextOfType->prevOfType = prevOfType;
      if (head == this) head = nextOfType;
    }
  }
  // A node may leave while the sector walks its ring: the walk goes on with the next node.
  if (sector->nextNode == this) sector->nextNode = typed && sector->firstNodeOfType[type] ? nextOfType : nullptr;

  // Cleared only now, because the sector's walk above may still need nextOfType.
  nextOfType = prevOfType = nullptr;
  // The sector's first node passes to the next sibling, or to none if this was the only one.
  if (sector->nodes == this) sector->nodes = next && next != this ? next : nullptr;
  sector = nullptr;
}

void CFWorldNode::Detach() {
  if (next && next != this) {
    prev->next = next;
    next->prev = prev;
    // A parent that points at this node goes on with the next sibling, so its other children stay
    // reachable.
    if (parent && parent->children == this) parent->children = next;
  } else if (parent && parent->children == this) {
    parent->children = nullptr;
  }
  // Runs while next still holds the old neighbour, which the sector may need as its new first
  // node.
  if (sector) fDetachFromSector();
  // Cleared last for that reason. The node is now in no ring, not even a ring of one.
  next = prev = nullptr;
}

// --- The lookup tree -----------------------------------------------------------------------------

void CFWorldNode::fAddBSTreeNode(CFWorldNode* node) {
  if (!node) return;
  CFWorldNode* at = this;
  // Ends without a change if the node is already met on the way down, so it cannot become its own
  // child.
  while (at != node) {
    // A reference to the link itself, so an empty one can be filled in place. Greater CRCs go to
    // bsChild2, equal ones to bsChild1: below 5, 7 goes to the second side, 3 and another 5 to the
    // first.
    CFWorldNode*& child = at->crc < node->crc ? at->bsChild2 : at->bsChild1;
    if (!child) {
      child = node;
      node->bsParent = at;
      return;
    }
    at = child;
  }
}

void CFWorldNode::fDetachFromBSTree() {
  // Found through the sector, so a node that is the root must be taken out before it loses its
  // sector.
  CFMode_World* world = fWorld();
  CFWorldNode* child1 = bsChild1;
  CFWorldNode* child2 = bsChild2;
  if (!bsParent) {
    // No parent and not the root: the node is in no tree and there is nothing to undo.
    if (!world || world->bsTreeRoot != this) return;
    if (child1) {
      world->bsTreeRoot = child1;
      child1->bsParent = nullptr;
      if (child2) {
        child2->bsParent = nullptr;
        // The second subtree goes in whole. All its CRCs are greater than those of the first, so
        // the order holds.
        child1->fAddBSTreeNode(child2);
      }
    } else if (child2) {
      world->bsTreeRoot = child2;
      child2->bsParent = nullptr;
    } else {
      world->bsTreeRoot = nullptr;
    }
  } else {
    // Cut off before the subtrees go back in, or the search from the root would lead to this node
    // again.
    if (bsParent->bsChild1 == this)
      bsParent->bsChild1 = nullptr;
    else if (bsParent->bsChild2 == this)
      bsParent->bsChild2 = nullptr;
    // The subtrees go back in from the root, alternately the greater one first, so that repeated
    // removals do not lean the tree to one side.
    CFWorldNode* root = bsParent;
    while (root->bsParent) root = root->bsParent;
    secondChildFirst ^= 1;
    CFWorldNode* first = secondChildFirst ? child2 : child1;
    CFWorldNode* second = secondChildFirst ? child1 : child2;
    CFWorldNode* subtrees[2] = {first, second};
    // Only the top of each subtree is compared on the way down. That is enough, because the rest
    // of it lies on the same side of every node above.
    for (CFWorldNode* subtree : subtrees) {
      if (!subtree) continue;
      subtree->bsParent = nullptr;
      root->fAddBSTreeNode(subtree);
    }
  }
  // Leaves the node without tree links, ready to be added to another world's tree.
  bsParent = bsChild1 = bsChild2 = nullptr;
}
