// World sectors: linking nodes, the per-frame and fix-up passes, the sector's package and its ray
// test.
#include "frRuntime/CFWorldSector.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldNodeSimulation.h"

/// The bytes of the locked-cache scratch region the condition sort may use.
#define FLOCKEDCACHE_SCRATCH_BYTES (16 * 1024)

// Keeps a sector's nodes linked two ways, as a tree of sibling rings and as one ring per node
// type, and runs the type rings through the frame's passes. The passes share one walk, whose
// cursor nextNode is sector state so that nodes can leave while it runs. UpdateNodes and
// PostUpdateNodes skip whole types by the summaries ValidatePollFlags builds, so those must be
// current first. The package methods build the name, request or release the package and pass load
// events to the nodes. The ray test carries its nearest hit from one simulation to the next.
CFWorldSector::CFWorldSector(const char* name, CFEntityClass* vEntityClass, CFMode_World* vWorld)
    : CFResourceClient(),
      nextNode(nullptr),
      reservedGroup(0),
      package(nullptr),
      fogNearDist(0.0f),
      fogFarDist(0.0f),
      fogFadeTimeSeconds(0.0f),
      entityClass(vEntityClass),
      noofNodes(0),
      nodes(nullptr),
      spriteBatches(nullptr),
      dirtyNodePolls(0xFFFFFFFFu),
      lightMatrix(nullptr),
      world(vWorld),
      lastPoll(EFWORLDPOLL_NOOF),
      userType(0),
      userPtr(nullptr) {
  clientType = EFRESCLIENT_SECTOR;
  clientFlags.loadLast = 1;
  frFormatName(ident, sizeof ident, "%s", name ? name : "");
  crc = bkStringLwrCRC(ident, 0);
  packageName[0] = 0;
  sectorFlags.allFlags = 0;
  sectorFlags.foundVisible = 1;
  sectorFlags.useReservedBlock = 1;
  memset(ambientLightColour, 0, sizeof ambientLightColour);
  memset(fogColour, 0, sizeof fogColour);
  memset(clearColour, 0, sizeof clearColour);
  memset(&bounds, 0, sizeof bounds);
  pollFlags.allFlags = 0;
  for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
    firstNodeOfType[t] = nullptr;
    nodeTypeCounts[t] = 0;
    nodePollFlags[t].allFlags = 0;
  }
}

CFWorldSector::~CFWorldSector() {
  // Only a sector with a package of its own gives it up here. During a quick reload the priority
  // is left as it is, so the package is not marked as unneeded.
  if (world && world->worldFlags.individualPackages && !world->worldFlags.quickReload) {
    sectorFlags.packageNeeded = 0;
    if (package && fePackageHandler) {
      package->flags.temporary = 1;
      fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, world, 1);
    }
  }
  package = nullptr;
  if (entityClass) entityClass->Release();
  entityClass = nullptr;
  if (nodes) nodes->fDeleteNodeList();
  nodes = nullptr;
}

// --- Nodes ---------------------------------------------------------------------------------------

CFWorldNode* CFWorldSector::FindNodeByCrc(unsigned int nodeCrc) {
  // The search covers the whole world and the result is then narrowed to this sector. A node found
  // in another sector counts as not found, and without a world the answer is null.
  CFWorldNode* node = world ? world->FindNodeByCrc(nodeCrc, nullptr, 1) : nullptr;
  return node && node->sector == this ? node : nullptr;
}

CFWorldNode* CFWorldSector::FindNode(const char* name) { return FindNodeByCrc(bkStringLwrCRC(name, 0)); }

// Links the node right after the sibling, at the sibling's level of the tree. Without a sibling it
// goes to the end of the root ring: with roots A and B, nodes->prev is B, so a new C lands between
// B and A and the head stays A. In an empty sector it becomes the head, a ring of one.
void CFWorldSector::AttachSiblingNode(CFWorldNode* node, CFWorldNode* sibling) {
  if (!sibling && nodes) sibling = nodes->prev;
  if (!sibling) {
    nodes = node;
    node->next = node->prev = node;
    node->parent = nullptr;
  } else {
    node->prev = sibling;
    node->next = sibling->next;
    // The old successor has to be relinked before sibling->next is overwritten, since that pointer
    // is the only way to reach it here.
    sibling->next->prev = node;
    sibling->next = node;
    node->parent = sibling->parent;
  }
  // Comes last, so that the node already has its ring links and parent when the sector attachment
  // runs.
  node->fAttachToSector(this);
}

// Appends to the parent's ring of children: the place just before the first child is the end of
// the ring, so children keep the order in which they were attached. The parent must not be null.
void CFWorldSector::AttachChildNode(CFWorldNode* node, CFWorldNode* parent) {
  CFWorldNode* first = parent->children;
  if (!first) {
    parent->children = node;
    node->next = node->prev = node;
  } else {
    node->next = first;
    node->prev = first->prev;
    first->prev->next = node;
    first->prev = node;
  }
  node->parent = parent;
  node->fAttachToSector(this);
}

template <class F>
void CFWorldSector::fWalkType(int nodeType, F handle) {
  // The cursor is the next node due: a node that leaves the sector while it is the cursor moves it on.
  nextNode = firstNodeOfType[nodeType];
  // Ends when the ring comes back to its head or the type runs empty. With a single node, nextNode
  // is that node again and equals the head, so it is handled once. The cursor is left non-null on
  // some exits, which is why the passes clear it afterwards.
  while (nextNode) {
    CFWorldNode* node = nextNode;
    // Has to be noted before the callback, which may remove the head and so change
    // firstNodeOfType.
    const bool wasHead = node == firstNodeOfType[nodeType];
    // Moved on before the callback, so the walk no longer depends on the links of the present
    // node, which may leave or be deleted during its turn.
    nextNode = node->nextOfType;
    handle(node);
    CFWorldNode* head = firstNodeOfType[nodeType];
    if (!head || !nextNode) break;
    // The head left during its own turn: the new head is the next node due, not the walk's end.
    if (wasHead && head != node && head == nextNode) continue;
    // A node moved into another sector left the cursor on a node of that sector: start again here.
    if (nextNode->sector != this) nextNode = head;
    if (nextNode == head) break;
  }
}

// Decides whether a node takes part in a pass. Each pause flag is a separate veto, so one failing
// condition is enough, and a node with no pause flags needs only to be enabled. The caller passes
// in loaded so that IsLoaded is asked once per pass and not for each node.
bool CFWorldSector::fPassesPauseTest(const CFWorldNode* node, int loaded) const {
  const TFWorldNodeFlags f = node->nodeFlags;
  if (!f.enabled) return false;
  if (f.pauseWhenSectorNotCurrent && world && world->currentSector != this) return false;
  // A node without a room passes only while the world has no current room either, as both pointers
  // are then null.
  if (f.pauseWhenRoomNotCurrent && world && node->room != world->currentRoom) return false;
  if (f.pauseWhenSectorNotVisible && (!sectorFlags.visible || !sectorFlags.foundVisible)) return false;
  // Here a node without a room is not held back, unlike in the current-room test above.
  if (f.pauseWhenRoomNotVisible && node->room && !node->room->roomFlags.foundVisible) return false;
  if (f.pauseWhenNotVisible && (!node->pollFlags.visibleThisFrame || !f.visible)) return false;
  if (f.pauseWhenNotLoaded && !loaded) return false;
  return true;
}

// --- Passes --------------------------------------------------------------------------------------

void CFWorldSector::ValidatePollFlags() {
  // One bit per type, counted from the top: type 0 is 0x80000000 and type 3 is 0x10000000. The
  // constructor sets all bits, so the first call gathers every type.
  if (!dirtyNodePolls) return;
  pollFlags.allFlags = 0;
  for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
    if (dirtyNodePolls & (0x80000000u >> t)) {
      unsigned int u = 0;
      if (CFWorldNode* head = firstNodeOfType[t]) {
        CFWorldNode* node = head;
        do {
          // The summary is the OR of the nodes' flags, so a set bit means that at least one node
          // of the type wants that pass. Each node's own flag still has to be tested.
          u |= node->pollFlags.allFlags;
          node = node->nextOfType;
        } while (node && node != head);
      }
      nodePollFlags[t].allFlags = u;
    }
    // Done for unmarked types as well, because the sector's total was reset to zero above and
    // their stored summaries still belong in it.
    pollFlags.allFlags |= nodePollFlags[t].allFlags;
  }
  dirtyNodePolls = 0;
}

// Calls Update on the nodes that ask for it, type by type in index order. The summary flag spares
// the walk for types with no taker, so a stale summary would leave out nodes that want the update.
void CFWorldSector::UpdateNodes() {
  const int loaded = IsLoaded();
  for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
    if (!nodePollFlags[t].update) continue;
    fWalkType(t, [&](CFWorldNode* node) {
      if (node->pollFlags.update && fPassesPauseTest(node, loaded)) node->Update();
    });
  }
  nextNode = nullptr;
  lastPoll = EFWORLDPOLL_UPDATE;
}

void CFWorldSector::PostUpdateNodes() {
  const int loaded = IsLoaded();
  for (int t = EFWORLDNODETYPE_ADVANCED_FIRST; t < EFWORLDNODETYPE_ADVANCED_LAST; ++t) {
    if (!nodePollFlags[t].postUpdate) continue;
    fWalkType(t, [&](CFWorldNode* node) {
      if (node->pollFlags.postUpdate && fPassesPauseTest(node, loaded))
        if (CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(node)) advanced->PostUpdate();
    });
  }
  nextNode = nullptr;
  lastPoll = EFWORLDPOLL_POSTUPDATE;
}

// Works in three stages whose order matters: simulations step first, then simulation objects do
// their PostSimulation, and only then do the advanced nodes finish their update, so they come
// after the simulation's results.
void CFWorldSector::EndUpdate() {
  const int loaded = IsLoaded();
  fWalkType(EFWORLDNODETYPE_SIMULATION, [&](CFWorldNode* node) {
    if (fPassesPauseTest(node, loaded))
      if (CFWorldNodeSimulation* simulation = dynamic_cast<CFWorldNodeSimulation*>(node)) simulation->SimulationStep();
  });
  fWalkType(EFWORLDNODETYPE_SIMULATIONOBJECT, [&](CFWorldNode* node) {
    CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(node);
    if (!object) return;
    if (fPassesPauseTest(node, loaded)) {
      // An object that passes the test again is resumed before PostSimulation. Its pauseType is
      // handed back unchanged, so the same kind of pause applies the next time.
      if (object->simObjectFlags.paused) object->Pause(0, object->pauseType);
      object->PostSimulation();
    } else if (!object->simObjectFlags.paused && object->pauseType != EFSIMOBJECTPAUSE_NONE) {
      object->Pause(1, object->pauseType);
    }
  });
  // Attached nodes are finished by their attachment; no pause test here.
  for (int t = EFWORLDNODETYPE_ADVANCED_FIRST; t < EFWORLDNODETYPE_ADVANCED_LAST; ++t) {
    fWalkType(t, [](CFWorldNode* node) {
      if (node->transform && !node->attachmentInfo && node->nodeFlags.enabled && !node->nodeFlags.isStatic)
        if (CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(node)) advanced->fDoEndUpdate();
    });
  }
  nextNode = nullptr;
  lastPoll = EFWORLDPOLL_ENDUPDATE;
}

// Evaluates only the conditions whose global value equals the argument, so global and other
// conditions take separate calls. The order is that of the type ring, which
// PrioritiseConditionNodes arranges.
void CFWorldSector::EvalConditions(int global) {
  fWalkType(EFWORLDNODETYPE_CONDITION, [&](CFWorldNode* node) {
    if (!node->pollFlags.evalConditions) return;
    CFWorldNodeCondition* condition = dynamic_cast<CFWorldNodeCondition*>(node);
    if (condition && condition->global == global) condition->Eval();
  });
  nextNode = nullptr;
  lastPoll = EFWORLDPOLL_EVALCONDITIONS;
}

void CFWorldSector::PostLoadFixup(int passNumber) {
  if (entityClass) entityClass->PostLoadFixup(world, passNumber);
  // Sweep until a sweep makes no call: nodes made by a fix-up call catch up in the same pass.
  int calls;
  do {
    calls = 0;
    for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
      fWalkType(t, [&](CFWorldNode* node) {
        // Brings the node up to the pass one stage at a time: a node at stage 0 in pass 2 gets
        // calls for stages 0, 1 and 2. One that is already past passNumber gets none, so repeating
        // a pass does no harm to it.
        while (node->postLoadFixupStage <= passNumber) {
          const int stage = node->postLoadFixupStage;
          node->PostLoadFixup(world, stage);
          // Counted up only after the call returns, so the node must still exist then.
          ++node->postLoadFixupStage;
          ++calls;
        }
      });
    }
  } while (calls);
  nextNode = nullptr;
}

void CFWorldSector::fSetupNodeListWorldMatrices(CFWorldNode* nodeList, float* scale) {
  // World matrices come from the nodes' transforms; the walk only visits the tree.
  if (!nodeList) return;
  CFWorldNode* node = nodeList;
  do {
    // A node without a transform hands on the scale it was given, so its children get that of the
    // nearest ancestor that has one.
    if (node->children) fSetupNodeListWorldMatrices(node->children, node->transform ? node->transform->scale : scale);
    node = node->next;
  } while (node && node != nodeList);
}

namespace {

int SortConditions(const void* a, const void* b) {
  const CFWorldNodeCondition* x = *(CFWorldNodeCondition* const*)a;
  const CFWorldNodeCondition* y = *(CFWorldNodeCondition* const*)b;
  // Higher priority sorts first: for x = 5 and y = 2 the result is 0 - 1 = -1, which puts x ahead.
  // Comparing instead of subtracting avoids overflow. Equal priorities give 0, and qsort promises
  // no order among those.
  return (y->priority > x->priority) - (y->priority < x->priority);
}

}  // namespace

// Reorders the ring of condition nodes by priority, highest first, by sorting an array of pointers
// and relinking the ring from it. The tree links are not touched. If there is no memory for the
// array, the ring keeps its order and a message is printed.
void CFWorldSector::PrioritiseConditionNodes() {
  const int count = nodeTypeCounts[EFWORLDNODETYPE_CONDITION];
  if (count <= 1) return;
  // The scratch region when the nodes fit in it, a heap array otherwise: the order is the same.
  const unsigned int bytes = (unsigned int)count * sizeof(CFWorldNode*);
  CFWorldNode** scratch = nullptr;
  bool onHeap = false;
  if (bLockedCache && bytes <= FLOCKEDCACHE_SCRATCH_BYTES) {
    scratch = (CFWorldNode**)bLockedCache;
  } else {
    scratch = (CFWorldNode**)bkHeapAlloc(bytes, "File", 0, 0x2001);
    onHeap = true;
  }
  if (!scratch) {
    bkPrintf("CFWorldSector::PrioritiseConditionNodes: no memory to sort %d condition nodes of '%s'\n", count, ident);
    return;
  }
  int n = 0;
  CFWorldNode* head = firstNodeOfType[EFWORLDNODETYPE_CONDITION];
  CFWorldNode* node = head;
  do {
    scratch[n++] = node;
    node = node->nextOfType;
  } while (node != head && n < count);
  // Only condition nodes can be sorted by priority.
  for (int i = 0; i < n; ++i)
    if (!dynamic_cast<CFWorldNodeCondition*>(scratch[i])) n = 0;
  if (n > 1) {
    qsort(scratch, (size_t)n, sizeof *scratch, SortConditions);
    for (int i = 0; i < n; ++i) {
      // The modulo closes the ring: with n = 3, node 2 gets node 0 as its next, and node 0 gets (0
      // + 3 - 1) % 3 = 2 as its previous.
      scratch[i]->nextOfType = scratch[(i + 1) % n];
      scratch[i]->prevOfType = scratch[(i + n - 1) % n];
    }
    firstNodeOfType[EFWORLDNODETYPE_CONDITION] = scratch[0];
  }
  // The scratch region is borrowed and must not be passed to the heap.
  if (onHeap) bkHeapFree(scratch);
}

// --- The package ---------------------------------------------------------------------------------

void CFWorldSector::fGeneratePackageName() {
  // With individual packages each sector has its own name, so path "p/", world "Town" and sector
  // "Sq" give "p/town_sq". Otherwise the sectors of a world share "p/town". A name that does not
  // fit is reported but still used in its cut form.
  const char* path = world ? world->packagePath : "";
  const char* worldName = world ? world->worldName : "";
  const int fitted = world && world->worldFlags.individualPackages
                         ? frFormatName(packageName, sizeof packageName, "%s%s_%s", path, worldName, ident)
                         : frFormatName(packageName, sizeof packageName, "%s%s", path, worldName);
  if (!fitted)
    bkPrintf("CFWorldSector::fGeneratePackageName: *** WARNING package name of sector '%s' cut to '%s'\n", ident, packageName);
  // Lower-cased in place before the CRC is taken, so the stored name and its CRC agree. The cast
  // matters because tolower is undefined for negative char values.
  for (char* p = packageName; *p; ++p) *p = (char)tolower((unsigned char)*p);
  SetPackageCRC(bkStringLwrCRC(packageName, 0));
}

int CFWorldSector::IsLoaded() const {
  // Without packages per sector there is nothing to wait for here, so the sector counts as loaded.
  if (!world || !world->worldFlags.individualPackages) return 1;
  // An empty package counts as loaded whatever its state, since nodes that pause until loading is
  // done would otherwise stay paused.
  return package && (package->state == EFPACKAGESTATE_LOADED || package->flags.empty);
}

static bool IsGroupAllocation(EFWorldPackageAllocation a) {
  return a == EFWORLDALLOCATION_CREATEGROUP || a == EFWORLDALLOCATION_USEGROUP || a == EFWORLDALLOCATION_CREATEGROUPSINGLE;
}

// Records the wish and, with individual packages, turns it into a priority at the package handler.
// In a shared-package world only the flag and the pointer held here can change.
void CFWorldSector::SetPackageNeeded(int needed) {
  sectorFlags.packageNeeded = needed & 1;
  // Remembered because the reserved block group is chosen only when the package is first taken,
  // not on repeated requests.
  const bool hadPackage = package != nullptr;
  if (world && world->worldFlags.individualPackages && fePackageHandler) {
    // Nothing is held and nothing is wanted, so the handler is not asked for a package just to
    // release it.
    if (!package && !needed) return;
    if (CFPackage* handle = fePackageHandler->GetPackageHandle(packageName)) {
      handle->flags.perLanguage = world->worldFlags.languagesAsPackages;
      handle->flags.temporary = 1;
    }
    package = fePackageHandler->SetPackagePriority(packageName, needed ? EFPACKAGEPRIORITY_NEEDED : EFPACKAGEPRIORITY_NOTNEEDED,
                                                   world, 1);
    if (!package) return;
    if (sectorFlags.heapPoolPackageData) package->flags.poolMemory = 1;
    // The sector's own reserved group wins over the world's settings. After that, the world sector
    // and ordinary sectors each use their own allocation mode and group name. If none applies, the
    // group stays 0.
    if (!hadPackage && needed && sectorFlags.useReservedBlock) {
      unsigned int group = 0;
      if (sectorFlags.customReservedBlock)
        group = reservedGroup;
      else if (sectorFlags.worldSector && IsGroupAllocation(world->worldPackageAllocation))
        group = bkStringCRC(world->worldPackageGroupName, 0);
      else if (!sectorFlags.worldSector && IsGroupAllocation(world->sectorPackageAllocation))
        group = bkStringCRC(world->sectorPackageGroupName, 0);
      package->SetReservedBlockGroup(group);
    }
  }
  // After the pointer is dropped, IsLoaded answers 0 in a world with individual packages, and the
  // next request counts as a first one and sets the block group again.
  if (!needed && package && package->flags.temporary) package = nullptr;
}

// Acts only when the setting changes, so repeated calls with the same value make no new package
// request. Switching it off releases the package only if the camera's present place does not need
// it.
void CFWorldSector::SetAlwaysLoaded(int always) {
  if (always) {
    if (sectorFlags.alwaysLoaded) return;
    sectorFlags.alwaysLoaded = 1;
    SetPackageNeeded(1);
    return;
  }
  if (!sectorFlags.alwaysLoaded) return;
  sectorFlags.alwaysLoaded = 0;
  // Still needed where the camera is: the current room lists it (or lists none), or it is current.
  bool stillNeeded = false;
  if (world && world->currentRoom) {
    const CFWorldNodeRoom* room = world->currentRoom;
    stillNeeded = room->noofSectorsNeeded == 0;
    for (int i = 0; i < room->noofSectorsNeeded && i < FROOM_MAX_SECTORS_NEEDED; ++i)
      if (room->sectorsNeeded[i] == this) stillNeeded = true;
  } else if (world) {
    stillNeeded = world->currentSector == this;
  }
  if (!stillNeeded) SetPackageNeeded(0);
}

// Copies the settings, not the contents: nodes, bounds and the package pointer of dest stay its
// own. The flags are copied whole, including state such as packageNeeded and visible.
void CFWorldSector::fReplicateSectorData(CFWorldSector* dest) {
  memcpy(dest->packageName, packageName, sizeof packageName);
  dest->SetPackageCRC(packageCRC);
  dest->sectorFlags = sectorFlags;
  memcpy(dest->ambientLightColour, ambientLightColour, sizeof ambientLightColour);
  memcpy(dest->fogColour, fogColour, sizeof fogColour);
  memcpy(dest->clearColour, clearColour, sizeof clearColour);
  dest->fogNearDist = fogNearDist;
  dest->fogFarDist = fogFarDist;
  dest->fogFadeTimeSeconds = fogFadeTimeSeconds;
  // The old class is released before its pointer is replaced, as dest would otherwise lose track
  // of its reference.
  if (dest->entityClass) dest->entityClass->Release();
  dest->entityClass = frReplicateEntityClass(entityClass);
}

void CFWorldSector::RegisterResourceClients() {
  SetClientName(ident);
  // In a shared-package world the resources are registered under the world sector's package. The
  // source's name must have been generated by now, as packageName starts out empty.
  const CFWorldSector* source = world && !world->worldFlags.individualPackages && world->worldSector ? world->worldSector : this;
  SetPackageName(source->packageName);
  if (feResourceHandler) feResourceHandler->RegisterClient(this, world, 0);
  if (entityClass)
    entityClass->RegisterResourceClients(world, world && world->worldSector ? world->worldSector->packageCRC : packageCRC,
                                         packageCRC);
}

void CFWorldSector::UnregisterResourceClients() {
  if (feResourceHandler && clientFlags.registered) feResourceHandler->UnregisterClient(this);
  if (entityClass) entityClass->UnregisterResourceClients();
}

int CFWorldSector::Load(_TBPackageIndex* index) {
  CFResourceClient::Load(index);
  ValidatePollFlags();
  // Loading can happen inside another walk, which still needs its cursor. The walks below
  // overwrite nextNode, so it is saved here and put back at the end.
  CFWorldNode* cursor = nextNode;
  for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
    if (!nodePollFlags[t].sectorLoad) continue;
    fWalkType(t, [](CFWorldNode* node) {
      if (node->pollFlags.sectorLoad) node->SectorLoaded();
    });
  }
  nextNode = cursor;
  return 1;
}

// Mirrors Load in reverse: the nodes are told first and the base class unloads afterwards, so
// SectorUnloaded runs before the sector's own unloading.
void CFWorldSector::Unload() {
  ValidatePollFlags();
  CFWorldNode* cursor = nextNode;
  for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
    if (!nodePollFlags[t].sectorLoad) continue;
    fWalkType(t, [](CFWorldNode* node) {
      if (node->pollFlags.sectorLoad) node->SectorUnloaded();
    });
  }
  nextNode = cursor;
  CFResourceClient::Unload();
}

// --- The ray test --------------------------------------------------------------------------------

int CFWorldSector::CheckRayCollisions(float* start, float* dirIn, TBSimRayTestParams* params, TBSimRayCallback callback,
                                      void* userContext, CFWorldNode* excludeNode) {
  if (!firstNodeOfType[EFWORLDNODETYPE_SIMULATION]) return 0;
  // A working copy, because the ray is shortened after hits while the caller's direction must stay
  // as given.
  float dir[4] = {dirIn[0], dirIn[1], dirIn[2], dirIn[3]};
  CFWorldNodeSimulationObject* excluded =
      excludeNode && excludeNode->type == EFWORLDNODETYPE_SIMULATIONOBJECT ? dynamic_cast<CFWorldNodeSimulationObject*>(excludeNode)
                                                                          : nullptr;
  // Stays on for all simulations and is taken off after the loop, so a return from inside the loop
  // would leave the node excluded from later ray tests.
  if (excluded) excluded->SetRayTestExclusion(1);
  int result = 0;
  _TBBody* hitBody = nullptr;  // a later simulation without a hit must not clear the body of an earlier one
  float rayUsed = 1.0f;  // the part of the first ray the present direction covers
  CFWorldNode* head = firstNodeOfType[EFWORLDNODETYPE_SIMULATION];
  CFWorldNode* node = head;
  do {
    CFWorldNodeSimulation* simulation = dynamic_cast<CFWorldNodeSimulation*>(node);
    if (simulation && simulation->HasSimulation()) {
      const unsigned int excludeGroups = params ? params->excludeGroups : 0;
      // The extra group is excluded for this call only. The caller's mask is put back straight
      // after, so it does not build up in params.
      if (params) params->excludeGroups |= 0x8000;
      const int hits = bcSimulationCheckRayCollisions(simulation->Simulation(), start, dir, params, callback, userContext);
      if (params) params->excludeGroups = excludeGroups;
      if (hits) {
        result = 1;
        hitBody = params->body;
        // Without the nearest flag or collision data the ray keeps its full length, and the body
        // of the last simulation that reports a hit is the one returned.
        if (params && (params->flags & BSIMRAYTEST_NEAREST) && params->collisionInfo) {
          // Later simulations are searched only up to the nearest hit, and times stay relative to
          // the ray first given.
          _TBCollision* hit = params->collisionInfo;
          // A first hit at 0.5 halves the direction and sets rayUsed to 0.5. A later hit at 0.4 of
          // that shorter ray becomes 0.4 * 0.5 = 0.2 of the ray first given.
          hit->time *= rayUsed;
          rayUsed = hit->time;
          for (int i = 0; i < 3; ++i) dir[i] = hit->impact[i] - start[i];
        }
      }
    }
    node = node->nextOfType;
  } while (node && node != head);
  if (params && result) params->body = hitBody;
  if (excluded) excluded->SetRayTestExclusion(0);
  return result;
}
