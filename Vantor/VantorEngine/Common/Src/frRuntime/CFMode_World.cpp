// The world mode: construction and settings, its life on the mode stack, the release of a loaded
// world, node and sector lookup by name, the sectors' poll flags and the attachment pool.
#include "frRuntime/CFMode_World.h"
#include "frRuntime/Runtime.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFCamera.h"
#include "feCore/CFDataResource.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFLightsource.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"

// Holds a world from its place on the mode stack to the release of all it loaded. SetWorld gives
// the names, Pushed builds the contexts and the script's resource from them, and the visibility
// calls take up or let go the script's package. Lookups go through a binary tree of nodes and the
// sector array, while vertex buffers fall back on those of feSystem when the world has none.
// PostPop and the destructor both end in Free, which clears its pointers and counts so that it can
// run again on an empty world.
#define WORLD_ARRAY_TAG "File", 0, 0x2001

CFMode_World::CFMode_World(unsigned int flags, const char* name)
    : CFMode(name),
      nextSectorIndex(0),
      bsTreeRoot(nullptr),
      unitsPerMetre(1.0f),
      fixupStage(EFFIXUPSTAGE_PARSEHEADER),
      currentFixupPassNumber(0),
      currentFixupSector(0),
      doneRegister(0),
      noofSectors(0),
      sectors(nullptr),
      worldSector(nullptr),
      currentSector(nullptr),
      spriteVertices(nullptr),
      noofSpriteVertices(0),
      nextFreeSpriteEntry(nullptr),
      nextFreeSpriteBatch(nullptr),
      endSpriteEntries(nullptr),
      endSpriteBatches(nullptr),
      sharedTextVerts(&sharedVerts3D),
      noofSharedVerts2D(0),
      noofSharedVerts3D(0),
      worldPackageAllocation(EFWORLDALLOCATION_UNLIMITED),
      sectorPackageAllocation(EFWORLDALLOCATION_UNLIMITED),
      noofSectorSlots(0),
      worldPackageSizeLimit(0),
      sectorPackageSizeLimit(0),
      audioPackageAllocation(EFWORLDALLOCATION_UNLIMITED),
      audioHeapSizeLimit(0),
      noofAudioHeaps(0),
      worldAudioPackage(nullptr),
      vwtResource(nullptr),
      vwtHeapPool(nullptr),
      fVwtMemoryEstimate(0),
      dirtySectorPolls(1),
      ecNodeList(nullptr),
      currentRoom(nullptr),
      maxRenderCallbacks(0),
      noofRenderCallbackActionLists(0),
      renderCallbackActionLists(nullptr),
      visibleNodeList(nullptr),
      visibleSectorList(nullptr),
      prepList(nullptr),
      prepListCount(0),
      maxVisibleNodes(1024),
      fAttachmentInfo(nullptr),
      maxActiveLights(8),
      noofAttachments(FWORLD_NOOF_ATTACHMENTS),
      firstFreeAttachment(0),
      lastAttachment(-1),
      currentPoll(11),
      currViewport(0),
      activeViewports(0),
      fNodeListDepth(0) {
  modeFlags.isWorld = 1;
  // The world is its own parser, which is why Free can pass itself to
  // frRestoreRedefinedEntityClasses.
  parserWorldPtr = this;
  parseStatus = EFPARSESTATUS_NOTPARSED;
  parseWarnings = 0;
  // Must be set before storageOnly is read below; that flag decides whether the world takes part
  // in rendering at all.
  worldFlags.allFlags = flags;
  sectorPollFlags.allFlags = 0;
  worldName[0] = packagePath[0] = worldAudioPackagePath[0] = audioHeapGroupName[0] = 0;
  worldPackageGroupName[0] = sectorPackageGroupName[0] = 0;
  // SetAudioPackages and Free act on each pointer that is not NULL, so the slots have to start out
  // empty.
  for (CFPackage*& p : audioPackages) p = nullptr;
  for (CFLightsource*& l : lightPool) l = nullptr;
  memset(sectorEnabledFlags, 0, sizeof sectorEnabledFlags);
  memset(viewportInfo, 0, sizeof viewportInfo);
  memset(&bounds, 0, sizeof bounds);
  lastCameraPos[0] = lastCameraPos[1] = lastCameraPos[2] = 0.0f;
  lastCameraPos[3] = 1.0f;

  // The budget is a percentage of one frame's time: 50 at 50 frames per second is 10 milliseconds.
  const float fps = feSystem && feSystem->targetFPS[0] > 0.0f ? feSystem->targetFPS[0] : (float)feGetVarInt("fps", "f", 50);
  // At 25 percent and 50 frames per second this gives 5 milliseconds. A frame rate of zero or less
  // from the variable counts as 50, which keeps the division valid.
  fixupTimeMS = (float)feGetVarInt("fixuptime", "ft", 50) * 10.0f / (fps > 0.0f ? fps : 50.0f);

  const bool drawn = !worldFlags.storageOnly;
  pollFlags.allFlags |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                        FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_GUI);
  opaqueFlags.allFlags |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
  if (drawn) {
    // fMainLoop picks the mode for its flip by the render focus, and a storageOnly world does not
    // claim that focus.
    pollFlags.allFlags |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
    opaqueFlags.allFlags |= FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
  }
  pauseFlags.allFlags = FMODEPAUSE_GUI | FMODEPAUSE_DEBUG;
  behaviours[EFMODESTACKFOCUSTYPE_INPUT] = behaviours[EFMODESTACKFOCUSTYPE_UPDATE] = EFMODEBEHAVIOUR_NORMAL;
  behaviours[EFMODESTACKFOCUSTYPE_GUI] = EFMODEBEHAVIOUR_NORMAL;
  if (drawn) behaviours[EFMODESTACKFOCUSTYPE_RENDER] = EFMODEBEHAVIOUR_NORMAL;

  if (drawn) {
    maxRenderCallbacks = feGetVarInt("rendercallbacks", "rc", 24);
    // A negative setting would become a huge size in the unsigned multiplication below.
    if (maxRenderCallbacks < 0) maxRenderCallbacks = 0;
    if (maxRenderCallbacks) {
      renderCallbacks = (_TFWorldRenderCallbackEntry*)bkHeapCalloc(
          (unsigned int)maxRenderCallbacks * sizeof(_TFWorldRenderCallbackEntry), 0, WORLD_ARRAY_TAG);
      renderCallbackActionLists =
          (CFActionListEntry**)bkHeapCalloc((unsigned int)maxRenderCallbacks * sizeof(CFActionListEntry*), 0, WORLD_ARRAY_TAG);
    }
  }
  const int lights = feGetVarInt("managelights", "ml", 2);
  // Settings outside the known range are held at its two ends, and whatever lies between them
  // means basic management.
  manageLights = lights <= EFLIGHTMANAGEMENT_NONE ? EFLIGHTMANAGEMENT_NONE
                 : lights >= EFLIGHTMANAGEMENT_FULL ? EFLIGHTMANAGEMENT_FULL
                                                    : EFLIGHTMANAGEMENT_BASIC;
  // Every id up to the largest count has its ring, whatever the table was sized to.
  ecNodeList = (CFWorldNode**)bkHeapCalloc(EFENTITYCLASSID_NOOF * sizeof(CFWorldNode*), 0, WORLD_ARRAY_TAG);
}

CFMode_World::~CFMode_World() {
  bkHeapFree(prepList);
  bkHeapFree(visibleNodeList);
  bkHeapFree(visibleSectorList);
  bkHeapFree(renderCallbacks);
  // The sectors and their nodes go here, before the per-class node table that refers to nodes is
  // freed below. After a PostPop there is little left for this call to do.
  Free();
  for (int i = 0; i < noofRenderCallbackActionLists; ++i) frFreeActionList(&renderCallbackActionLists[i]);
  bkHeapFree(renderCallbackActionLists);
  bkHeapFree(ecNodeList);
  if (vwtResource) {
    // The client is taken off the handler's list before it is deleted, or the handler would keep a
    // pointer to freed memory. fMain deletes the mode stack before the resource handler for the
    // same reason.
    if (feResourceHandler && vwtResource->clientFlags.registered) feResourceHandler->UnregisterClient(vwtResource);
    delete vwtResource;
    vwtResource = nullptr;
  }
  // A pool supplied by the user, marked by userHeapPoolNodes, belongs to that user and is only
  // forgotten here.
  if (vwtHeapPool && !worldFlags.userHeapPoolNodes) bkHeapFreePool(vwtHeapPool);
  vwtHeapPool = nullptr;
}

// --- Settings ------------------------------------------------------------------------------------

void CFMode_World::SetWorld(const char* vWorldName, const char* vPackagePath, CFMode_World*) {
  frFormatName(worldName, 32, "%s", vWorldName ? vWorldName : "");
  SetRootPath(vPackagePath);
  frFormatName(sectorPackageGroupName, sizeof sectorPackageGroupName, "%s", worldName);
  frFormatName(worldPackageGroupName, sizeof worldPackageGroupName, "%sworld", worldName);
  bkPrintf("CFMode_World::SetWorld: world '%s' path '%s'\n", worldName, packagePath);
}

void CFMode_World::SetRootPath(const char* path) {
  packagePath[0] = 0;
  if (path) {
    if (strlen(path) > sizeof packagePath - 1)
      bkPrintf("CFMode_World::SetRootPath: root path '%.40s...' cut to %d characters\n", path, (int)sizeof packagePath - 1);
    frFormatName(packagePath, sizeof packagePath, "%s", path);
    const size_t n = strlen(packagePath);
    // The names built from packagePath simply append to it, so it has to end in a backslash. A
    // path that fills the buffer to the last character has no room for one and stays as it is.
    if (n && packagePath[n - 1] != '\\' && n + 1 < sizeof packagePath) {
      packagePath[n] = '\\';
      packagePath[n + 1] = 0;
    }
  }
  // Sectors that already exist hold package names made from the old path and have to make them
  // again.
  for (int i = 0; i < noofSectors; ++i)
    if (sectors[i]) sectors[i]->fGeneratePackageName();
}

// Replaces the group name that SetWorld derived from the world name, so it has to be called after
// SetWorld to last.
void CFMode_World::SetReservedPackageGroup(const char* name) {
  frFormatName(sectorPackageGroupName, sizeof sectorPackageGroupName, "%s", name ? name : "");
}

// Call it before SetAudioPackages, which reads the group name and applies it only to the packages
// it newly takes up.
void CFMode_World::SetAudioHeapGroup(const char* name) {
  frFormatName(audioHeapGroupName, sizeof audioHeapGroupName, "%s", name ? name : "");
}

// Brings the slots in line with the wanted list: holding a and b and asked for b and c, with two
// heaps, it releases a, leaves b where it is and puts c in the free slot 0. A count of 0 releases
// all slots and does not read names, as Free relies on.
void CFMode_World::SetAudioPackages(const char* const* names, int noofPackages) {
  if (noofPackages < 0) noofPackages = 0;
  if (noofPackages > FWORLD_NOOF_AUDIO_PACKAGES) noofPackages = FWORLD_NOOF_AUDIO_PACKAGES;
  const unsigned int groupCRC = bkStringLwrCRC(audioHeapGroupName, 0);
  unsigned int crcs[FWORLD_NOOF_AUDIO_PACKAGES];
  bool present[FWORLD_NOOF_AUDIO_PACKAGES] = {};
  for (int i = 0; i < noofPackages; ++i) crcs[i] = bkStringLwrCRC(names[i] ? names[i] : "", 0);
  // Only packages in the first noofAudioHeaps slots can be kept; one in a later slot is released
  // even if it is wanted, and asked for again below.
  const int slots = noofAudioHeaps < FWORLD_NOOF_AUDIO_PACKAGES ? noofAudioHeaps : FWORLD_NOOF_AUDIO_PACKAGES;
  for (int s = 0; s < FWORLD_NOOF_AUDIO_PACKAGES; ++s) {
    CFPackage* package = audioPackages[s];
    if (!package) continue;
    bool kept = false;
    // The search goes on after a match, so a name listed twice is marked present both times and
    // not requested again.
    if (s < slots)
      for (int i = 0; i < noofPackages; ++i)
        if (bkStringLwrCRC(package->name, 0) == crcs[i]) kept = present[i] = true;
    if (kept) continue;
    package->flags.temporary = 1;
    if (fePackageHandler) fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, this, 0);
    audioPackages[s] = nullptr;
  }
  for (int i = 0; i < noofPackages; ++i) {
    if (present[i] || !fePackageHandler) continue;
    int slot = 0;
    while (slot < FWORLD_NOOF_AUDIO_PACKAGES && audioPackages[slot]) ++slot;
    if (slot == FWORLD_NOOF_AUDIO_PACKAGES) break;
    CFPackage* package = fePackageHandler->SetPackagePriority(names[i], EFPACKAGEPRIORITY_NEEDED, this, 0);
    // A request that returns NULL leaves the slot empty, and the next name may take it.
    audioPackages[slot] = package;
    // A group CRC of 0 means that the package gets no reserved block group.
    if (package && groupCRC) package->SetReservedBlockGroup(groupCRC);
  }
}

// --- On the mode stack ---------------------------------------------------------------------------

void CFMode_World::fCreateAttachmentPool() {
  // A second call keeps the existing pool, so a world pushed again does not lose its entries. The
  // memory comes zeroed because an entry with no parent and no CRC counts as free.
  if (fAttachmentInfo || noofAttachments <= 0) return;
  fAttachmentInfo = (TFAttachmentInfo*)bkHeapCalloc((unsigned int)noofAttachments * sizeof(TFAttachmentInfo), 0, WORLD_ARRAY_TAG);
  firstFreeAttachment = 0;
  lastAttachment = -1;
}

void CFMode_World::Pushed(void* context) {
  CFMode::Pushed(context);
  fCreateAttachmentPool();
  if (!worldFlags.storageOnly) {
    // Contexts that are already set are kept; only missing ones are filled in from the matching
    // getters.
    if (!cameraContext) SetCameraContext(GetCameraContext());
    if (!lightingContext) {
      SetLightingContext(GetLightingContext());
      // Under full management the world keeps lights of its own in the context.
      if (lightingContext && manageLights == EFLIGHTMANAGEMENT_FULL)
        for (int i = 0; i < maxActiveLights && i < 8; ++i) lightPool[i] = lightingContext->AddLight(nullptr, 0, 1);
    }
    if (!displayContext) SetDisplayContext(GetDisplayContext());
    if (!soundContext) SetSoundContext(GetSoundContext());
  }
  // Made once: Free leaves the resource alone and the destructor deletes it, so a world pushed a
  // second time uses the one it has. World "w1" under "levels\" asks for the package
  // "levels\w1_vwtm".
  if (!vwtResource) {
    char resourceName[64], packageName[64];
    frFormatName(resourceName, sizeof resourceName, "%s.vwtm", worldName);
    frFormatName(packageName, sizeof packageName, "%s%s_vwtm", packagePath, worldName);
    vwtResource = new ("File", 0, 0x1001) CFDataResource(bkStringLwrCRC(packageName, 0), resourceName);
    if (vwtResource && feResourceHandler) {
      CFResourceClient* kept = feResourceHandler->RegisterClient(vwtResource, this, 0);
      // The handler may answer with a client it already has. Ours is then surplus and is deleted,
      // and the one returned takes its place.
      if (kept && kept != vwtResource) {
        delete vwtResource;
        vwtResource = static_cast<CFDataResource*>(kept);
      }
    }
    fTakeCameraPosition();
  }
}

// Without a camera or a view transform the last known position stays as it was.
void CFMode_World::fTakeCameraPosition() {
  if (!fCurrentCamera) return;
  if (CFTransform* view = fCurrentCamera->GetViewTransform()) memcpy(lastCameraPos, view->position, sizeof lastCameraPos);
}

// --- Shared vertex buffers -----------------------------------------------------------------------

void* CFMode_World::Lock2DVertexBuffer(int* vertsAvailable, int noofVertsRequired) {
  if (noofSharedVerts2D) return sharedVerts2D.Lock(vertsAvailable, noofVertsRequired);
  if (feSystem) return feSystem->sharedVerts2D.Lock(vertsAvailable, noofVertsRequired);
  if (vertsAvailable) *vertsAvailable = 0;
  return nullptr;
}

void* CFMode_World::Lock3DVertexBuffer(int* vertsAvailable, int noofVertsRequired) {
  if (noofSharedVerts3D) return sharedVerts3D.Lock(vertsAvailable, noofVertsRequired);
  if (feSystem) return feSystem->sharedVerts3D.Lock(vertsAvailable, noofVertsRequired);
  if (vertsAvailable) *vertsAvailable = 0;
  return nullptr;
}

void* CFMode_World::LockTextVertexBuffer(int* vertsAvailable, int noofVertsRequired) {
  if (!sharedTextVerts) return nullptr;
  // The world's own two buffers go through the methods above and not straight to Lock, because
  // they may be unused and need the fall-back to the system's buffers.
  if (sharedTextVerts == &sharedVerts2D) return Lock2DVertexBuffer(vertsAvailable, noofVertsRequired);
  if (sharedTextVerts == &sharedVerts3D) return Lock3DVertexBuffer(vertsAvailable, noofVertsRequired);
  return sharedTextVerts->Lock(vertsAvailable, noofVertsRequired);
}

void CFMode_World::UnlockAndDraw2DVertexBuffer(int noofVertsAdded, int primType, char* description) {
  if (noofSharedVerts2D)
    sharedVerts2D.UnlockAndDraw(noofVertsAdded, primType, description);
  else if (feSystem)
    feSystem->sharedVerts2D.UnlockAndDraw(noofVertsAdded, primType, description);
}

// Repeats the choice made by Lock3DVertexBuffer, so noofSharedVerts3D has to be the same as when
// the buffer was locked.
void CFMode_World::UnlockAndDraw3DVertexBuffer(int noofVertsAdded, int primType, char* description) {
  if (noofSharedVerts3D)
    sharedVerts3D.UnlockAndDraw(noofVertsAdded, primType, description);
  else if (feSystem)
    feSystem->sharedVerts3D.UnlockAndDraw(noofVertsAdded, primType, description);
}

void CFMode_World::UnlockAndDrawTextVertexBuffer(int noofVertsAdded, int primType, char* description) {
  if (sharedTextVerts && sharedTextVerts->noof)
    sharedTextVerts->UnlockAndDraw(noofVertsAdded, primType, description);
  else if (feSystem)
    feSystem->sharedVerts3D.UnlockAndDraw(noofVertsAdded, primType, description);
}

// True before parsing begins and up to the end of the data stage, which is as long as the script's
// package is still wanted.
bool CFMode_World::fScriptStillRead() const {
  return parseStatus == EFPARSESTATUS_NOTPARSED ||
         (parseStatus == EFPARSESTATUS_PARSING && fixupStage <= EFFIXUPSTAGE_PARSEDATA);
}

void CFMode_World::GainedVisibility(TFModeStackFocusFlags flags) {
  CFMode::GainedVisibility(flags);
  // A world uncovered before it has read its script takes its package up again.
  if ((flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE)) && fScriptStillRead() && fePackageHandler) {
    char packageName[64];
    frFormatName(packageName, sizeof packageName, "%s%s_vwtm", packagePath, worldName);
    fePackageHandler->SetPackagePriority(packageName, EFPACKAGEPRIORITY_NEEDED, this, 0);
  }
}

void CFMode_World::LostVisibility(TFModeStackFocusFlags flags) {
  // The reader holds the script's data from its header on: the package stays until it is read.
  const bool reading = parseStatus == EFPARSESTATUS_PARSING && fixupStage <= EFFIXUPSTAGE_PARSEDATA;
  // A world that has not begun to parse may let its package go, because GainedVisibility asks for
  // it again. Only losing the update focus matters here.
  if ((flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE)) && !reading && fePackageHandler) {
    char packageName[64];
    frFormatName(packageName, sizeof packageName, "%s%s_vwtm", packagePath, worldName);
    // Looking the handle up first means that a package which is not there is left alone and not
    // requested just to be dropped.
    if (CFPackage* package = fePackageHandler->GetPackageHandle(packageName)) {
      package->flags.temporary = 1;
      fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, this, 0);
    }
  }
  CFMode::LostVisibility(flags);
}

void CFMode_World::PostPop(void* context) {
  bkHeapFree(prepList);
  bkHeapFree(visibleNodeList);
  bkHeapFree(visibleSectorList);
  prepList = nullptr;
  // The pointers are cleared because the destructor frees the same three arrays later.
  visibleNodeList = visibleSectorList = nullptr;
  prepListCount = 0;
  Free();
  // With the status back at not parsed, a world pushed again counts as still having its script to
  // read.
  parseStatus = EFPARSESTATUS_NOTPARSED;
  CFMode::PostPop(context);
}

// The order matters: resource clients are unregistered first, then come the shutdown passes while
// all nodes still exist, then the packages, and only then are the sectors deleted. Afterwards the
// pointers into them are cleared.
void CFMode_World::Free() {
  for (int i = 0; i < noofSectors; ++i) {
    if (!sectors[i]) continue;
    if (sectors[i]->nodes) sectors[i]->nodes->fUnregisterResourceClientsList();
    sectors[i]->UnregisterResourceClients();
  }
  UnregisterResourceClients();
  // Each pass runs over all sectors and the world before the next begins, so a node can count on
  // the earlier passes being complete everywhere.
  for (int pass = fFirstShutdownPassNumber; pass <= fLastShutdownPassNumber; ++pass) {
    for (int i = 0; i < noofSectors; ++i) {
      if (!sectors[i]) continue;
      if (sectors[i]->nodes) sectors[i]->nodes->fPreShutdownList(pass);
      sectors[i]->PreShutdown(pass);
    }
    PreShutdown(pass);
  }
  // A quick reload keeps packages and reserved blocks for the load that follows. The world
  // sector's package is read through the sector, so this has to come before the sectors are
  // deleted.
  if (!worldFlags.quickReload && fePackageHandler) {
    if (worldSector && !worldFlags.individualPackages && worldSector->package) {
      worldSector->package->flags.temporary = 1;
      fePackageHandler->SetPackagePriority(worldSector->package, EFPACKAGEPRIORITY_NOTNEEDED, this, 1);
    }
    if (worldAudioPackage) {
      worldAudioPackage->flags.temporary = 1;
      fePackageHandler->SetPackagePriority(worldAudioPackage, EFPACKAGEPRIORITY_NOTNEEDED, this, 1);
      worldAudioPackage = nullptr;
    }
    SetAudioPackages(nullptr, 0);
  }
  // The first sector goes last.
  for (int i = noofSectors - 1; i >= 1; --i) delete sectors[i];
  if (noofSectors > 0) delete sectors[0];
  bkHeapFree(sectors);
  sectors = nullptr;
  // A count of 0 keeps later loops, including those of a second Free, away from the freed array.
  noofSectors = nextSectorIndex = 0;
  // Shared classes this world's script redefined go back to their defaults with the world's nodes.
  frRestoreRedefinedEntityClasses(this);
  // These pointers led into the sectors and nodes just deleted, and FindNodeByCrc takes a NULL
  // root to mean that nothing is loaded.
  worldSector = currentSector = nullptr;
  currentRoom = nullptr;
  bsTreeRoot = nullptr;
  bkHeapFree(spriteVertices);
  spriteVertices = nullptr;
  noofSpriteVertices = 0;
  nextFreeSpriteEntry = endSpriteEntries = nullptr;
  nextFreeSpriteBatch = endSpriteBatches = nullptr;
  if (!worldFlags.quickReload && fePackageHandler) {
    // Only block groups under a create setting are cleared; with any other setting the group is
    // left as it is.
    const auto created = [](EFWorldPackageAllocation a) {
      return a == EFWORLDALLOCATION_CREATEGROUP || a == EFWORLDALLOCATION_CREATEGROUPSINGLE;
    };
    if (created(worldPackageAllocation)) fePackageHandler->ClearReservedBlocks(bkStringCRC(worldPackageGroupName, 0));
    if (created(sectorPackageAllocation)) fePackageHandler->ClearReservedBlocks(bkStringCRC(sectorPackageGroupName, 0));
    if (audioPackageAllocation == EFWORLDALLOCATION_CREATEGROUP)
      fePackageHandler->ClearReservedBlocks(bkStringCRC(audioHeapGroupName, 0));
  }
  sharedVerts2D.Destroy();
  sharedVerts3D.Destroy();
  for (int n = 0; n < FWORLD_NOOF_VIEWPORTS; ++n) {
    if (!(activeViewports & (1u << n))) continue;
    if (viewportInfo[n].dispContext) viewportInfo[n].dispContext->Release();
    viewportInfo[n].dispContext = nullptr;
    viewportInfo[n].camera = nullptr;
  }
  activeViewports = 0;
  // The pool goes after the sectors, so an entry handed back while they are deleted still lands in
  // existing memory. Later calls of fFreeAttachmentInfo see the NULL and return.
  bkHeapFree(fAttachmentInfo);
  fAttachmentInfo = nullptr;
  firstFreeAttachment = 0;
  lastAttachment = -1;
  // Gives back the lights that Pushed took under full management; under other settings the slots
  // are NULL.
  for (CFLightsource*& light : lightPool) {
    if (light) light->Release();
    light = nullptr;
  }
  bkHeapFree(globalLightingRig);
  globalLightingRig = nullptr;
  // Entries handled by the loop above are NULL by now, so this releases only contexts whose active
  // bit was not set.
  for (TFViewportInfo& v : viewportInfo) {
    if (v.dispContext) v.dispContext->Release();
    v.dispContext = nullptr;
    v.camera = nullptr;
  }
  activeViewports = 0;
}

// --- Nodes, sectors, polls, attachments ----------------------------------------------------------

TFNodeLookup CFMode_World::FindNodeByCrc(unsigned int crc, CFWorldSector** sectorPtr, int noSectors) {
  TFNodeLookup found;
  // Without a node tree the lookup ends here, and the sectors are not searched either.
  if (!bsTreeRoot) return found;
  for (CFWorldNode* node = bsTreeRoot; node;) {
    if (node->crc == crc) {
      if (sectorPtr) *sectorPtr = node->sector;
      found.node = node;
      return found;
    }
    // Larger CRCs lie under bsChild2 and smaller ones under bsChild1: from a node with 50, a
    // search for 70 goes to bsChild2. Code that builds the tree has to keep that order or nodes
    // cannot be found.
    node = crc > node->crc ? node->bsChild2 : node->bsChild1;
  }
  // Sectors share the nodes' name space; a sector found stands in the lookup's sector, never as a node.
  if (!noSectors) found.sector = FindSectorByCrc(crc);
  return found;
}

// The name is hashed in lower case, so upper and lower case find the same node.
TFNodeLookup CFMode_World::FindNode(const char* name, CFWorldSector** sectorPtr, int noSectors) {
  return FindNodeByCrc(bkStringLwrCRC(name ? name : "", 0), sectorPtr, noSectors);
}

// Walks the sector array from the front, so with two equal CRCs the lower index wins; gaps in the
// array are passed over.
CFWorldSector* CFMode_World::FindSectorByCrc(unsigned int crc) {
  for (int i = 0; i < noofSectors; ++i)
    if (sectors[i] && sectors[i]->crc == crc) return sectors[i];
  return nullptr;
}

void CFMode_World::ValidatePollFlags() {
  // The flag starts at 1, so the first call builds the union. Code that changes a sector's polls
  // has to set it again, or the old union stays in use.
  if (!dirtySectorPolls) return;
  sectorPollFlags.allFlags = 0;
  for (int i = 0; i < noofSectors; ++i) {
    if (!sectors[i]) continue;
    sectors[i]->ValidatePollFlags();
    // The world polls for whatever at least one sector polls for; each sector brings its own flags
    // up to date first.
    sectorPollFlags.allFlags |= sectors[i]->pollFlags.allFlags;
  }
  dirtySectorPolls = 0;
}

// firstFreeAttachment is the lowest free index, or noofAttachments when the pool is full, which
// gives NULL. The caller must set a parent or a CRC in the entry, because a later scan takes an
// entry with neither as free.
TFAttachmentInfo* CFMode_World::fAllocateAttachmentInfo() {
  if (!fAttachmentInfo || firstFreeAttachment >= noofAttachments) return nullptr;
  const int i = firstFreeAttachment;
  int next = i + 1;
  while (next < noofAttachments && (fAttachmentInfo[next].attachParent || fAttachmentInfo[next].attachCRC)) ++next;
  // With 0, 2 and 3 in use and 1 handed out now, the scan passes 2 and 3 and stops at 4.
  firstFreeAttachment = (short)next;
  if (i > lastAttachment) lastAttachment = (short)i;
  return &fAttachmentInfo[i];
}

void CFMode_World::fFreeAttachmentInfo(TFAttachmentInfo* info) {
  if (!fAttachmentInfo) return;
  const long i = info - fAttachmentInfo;
  // A pointer that does not lie in the pool is ignored.
  if (i < 0 || i >= noofAttachments) return;
  if (i < firstFreeAttachment) firstFreeAttachment = (short)i;
  // Steps down by one only: with 0 to 3 in use, freeing 2 and then 3 leaves it at 2, which is
  // free. It is an upper bound for the entries in use, not always the highest one.
  if (i == lastAttachment) --lastAttachment;
  // Zeroing clears the parent and the CRC, which is what marks the entry as free for
  // fAllocateAttachmentInfo.
  memset(info, 0, sizeof *info);
}
