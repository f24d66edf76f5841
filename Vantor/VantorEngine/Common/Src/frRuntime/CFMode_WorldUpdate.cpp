// The running world's frame: the contexts and the sound listener, then the sectors' update, condition,
// post-update and end-of-update passes over the enabled sectors and every attachment once; the current
// sector and room with their fog and the sector packages a room needs; and nodes made while the world
// runs.
#include "frRuntime/CFMode_World.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bSound/wave.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/Runtime.h"

namespace {

/// Calls visit on each sector whose bit is set, in index order; a word of 32 disabled sectors costs
/// one test.
template <class F>
void ForEachEnabledSector(CFMode_World* world, F visit) {
  const int count = world->noofSectors < FWORLD_MAX_SECTORS ? world->noofSectors : FWORLD_MAX_SECTORS;
  for (int word = 0; word * 32 < count; ++word) {
    for (unsigned int bits = world->sectorEnabledFlags[word]; bits; bits &= bits - 1) {
      const int i = word * 32 + __builtin_ctz(bits);
      if (i < count && world->sectors[i]) visit(world->sectors[i]);
    }
  }
}

/// A sector that waits for its package while it is not loaded takes no part in the node passes.
bool PausedUntilLoaded(const CFWorldSector* sector) { return sector->sectorFlags.pauseWhenNotLoaded && !sector->IsLoaded(); }

/// Fades the display context to a fog and clear colour over fadeSeconds.
void FadeToFog(CFDisplayContext* display, unsigned int fogEnabled, const unsigned char* fogColour, const unsigned char* clearColour,
               float fogNearDist, float fogFarDist, float fadeSeconds) {
  const float time60ths = fadeSeconds * 60.0f;
  display->flags.fog = fogEnabled & 1;
  display->SetFogColour(fogColour[0], fogColour[1], fogColour[2], EFCHANGETYPE_LINEAR, time60ths);
  display->SetFogDistance(fogNearDist, fogFarDist, EFCHANGETYPE_LINEAR, time60ths);
  display->SetFlipColour(clearColour[0], clearColour[1], clearColour[2], clearColour[3], EFCHANGETYPE_LINEAR, time60ths);
}

/// Runs a room's list at once, for the room.
void RunRoomList(CFWorldNodeRoom* room, CFActionListEntry* list) {
  if (!list) return;
  fCurrentActionNode = room;
  frExecCompleteActionList(list);
}

}  // namespace

// --- The frame -----------------------------------------------------------------------------------

void CFMode_World::Update() {
  const float dt = CFSystem::deltaT60ths;
  timeRunning60ths += dt;
  if (cameraContext) {
    cameraContext->fUpdate(dt);
    if (!worldFlags.dontSetListenerPos && cameraContext->activeCamera) fSetListenerAtCamera(cameraContext->activeCamera);
    cameraContext->SetupView();
  }
  if (soundContext) soundContext->fUpdate(dt);
  if (displayContext) displayContext->fUpdate(dt);
  prepListCount = 0;
  switch (parseStatus) {
    case EFPARSESTATUS_NOTPARSED: Update_WaitingForScript(); break;
    case EFPARSESTATUS_PARSING: Update_ParsingScript(); break;
    case EFPARSESTATUS_FAILED: Update_ScriptParseFailed(); break;
    case EFPARSESTATUS_LOADINGPACKAGE: Update_WaitingForGlobalPackage(); break;
    case EFPARSESTATUS_SUCCESS:
    case EFPARSESTATUS_DUBIOUS:
      if (!worldFlags.dontUpdateNodes) fRunMainUpdate();
      break;
  }
  if (lightingContext) lightingContext->fUpdate(dt);
}

void CFMode_World::fSetListenerAtCamera(CFCamera* camera) {
  // The current camera's blended view while it blends; otherwise the camera's own transform.
  CFTransform* view = camera == fCurrentCamera && camera->blendType != EFCHANGETYPE_NONE ? &CFCamera::tempTransform
                      : camera->transform                                               ? camera->transform
                                                                                        : &camera->cameraTransform;
  TBMatrix inverse;
  view->GetInverseMatrix(inverse);
  bsSetListener(inverse);
}

void CFMode_World::fRunMainUpdate() {
  memset(sectorEnabledFlags, 0, sizeof sectorEnabledFlags);
  for (int i = 0; i < noofSectors && i < FWORLD_MAX_SECTORS; ++i)
    if (sectors[i] && sectors[i]->sectorFlags.enabled) sectorEnabledFlags[i >> 5] |= 1u << (i & 31);

  currentPoll = EFWORLDPOLL_UPDATE;
  Update_Main();
  // Nodes put their actor resources on the list during their update.
  for (int i = 0; prepList && i < prepListCount && i < maxVisibleNodes; ++i)
    if (prepList[i]) prepList[i]->PrepareNodes();
  currentPoll = EFWORLDPOLL_EVALCONDITIONS;
  EvalConditions();
  currentPoll = EFWORLDPOLL_POSTUPDATE;
  PostUpdate_Main();
  currentPoll = EFWORLDPOLL_ENDUPDATE;
  EndUpdate_Main();
  currentPoll = EFWORLDPOLL_NOOF;
}

void CFMode_World::Update_Main() {
  ValidatePollFlags();
  if (sectorPollFlags.update)
    ForEachEnabledSector(this, [](CFWorldSector* sector) {
      if (sector->pollFlags.update && !PausedUntilLoaded(sector)) sector->UpdateNodes();
    });
  for (int n = 0; n < FWORLD_NOOF_VIEWPORTS; ++n)
    if ((activeViewports & (1u << n)) && viewportInfo[n].dispContext) viewportInfo[n].dispContext->fUpdate(CFSystem::deltaT60ths);
}

/// A sector's package counts as loaded for its conditions when it is missing or empty too.
static const int kConditionPackageStates = (int)(FPACKAGEFLAG_NOTFOUND | FPACKAGEFLAG_EMPTY);

void CFMode_World::EvalConditions() {
  ValidatePollFlags();
  if (!sectorPollFlags.evalConditions) return;
  ForEachEnabledSector(this, [](CFWorldSector* sector) {
    if (!sector->pollFlags.evalConditions) return;
    // Global conditions run even while the sector's package is away.
    sector->EvalConditions(1);
    const bool packageLoaded = !fePackageHandler || fePackageHandler->IsPackageLoaded(sector->packageCRC, kConditionPackageStates);
    if (packageLoaded && !PausedUntilLoaded(sector)) sector->EvalConditions(0);
  });
}

void CFMode_World::PostUpdate_Main() {
  ValidatePollFlags();
  if (!sectorPollFlags.postUpdate) return;
  ForEachEnabledSector(this, [](CFWorldSector* sector) {
    if (sector->pollFlags.postUpdate && !PausedUntilLoaded(sector)) sector->PostUpdateNodes();
  });
}

void CFMode_World::EndUpdate_Main() {
  ForEachEnabledSector(this, [](CFWorldSector* sector) {
    if (!PausedUntilLoaded(sector)) sector->EndUpdate();
  });
  // Parents first: a record is taken before the records of nodes attached to its child.
  for (int i = 0; fAttachmentInfo && i <= lastAttachment && i < noofAttachments; ++i)
    if (fAttachmentInfo[i].attachParent && fAttachmentInfo[i].attachChild) fAttachmentInfo[i].attachChild->UpdateAttachment();
  TestCameraAgainstPortals();
}

// --- The current sector and room -----------------------------------------------------------------

int CFMode_World::SetCurrentSector(CFWorldSector* sectorPtr) {
  if (sectorPtr == currentSector) return 0;
  if (displayContext) {
    const CFWorldSector* from = sectorPtr && sectorPtr->sectorFlags.localFog ? sectorPtr : worldSector;
    if (from)
      FadeToFog(displayContext, from->sectorFlags.fogEnabled, from->fogColour, from->clearColour, from->fogNearDist,
                from->fogFarDist, from->fogFadeTimeSeconds);
  }
  currentSector = sectorPtr;
  return 1;
}

int CFMode_World::SetCurrentRoom(CFWorldNodeRoom* roomPtr) {
  if (roomPtr == currentRoom) return 0;
  if (roomPtr) {
    if (currentRoom) RunRoomList(currentRoom, currentRoom->exitActions);
    RunRoomList(roomPtr, roomPtr->enterActions);
    SetCurrentSector(roomPtr->sector);
    LoadRequiredSectors(roomPtr);
  }
  currentRoom = roomPtr;
  // The room's own fog overrides its sector's.
  if (displayContext && roomPtr && roomPtr->roomFlags.localFog)
    FadeToFog(displayContext, roomPtr->roomFlags.fogEnabled, roomPtr->fogColour, roomPtr->clearColour, roomPtr->fogNearDist,
              roomPtr->fogFarDist, roomPtr->fogFadeTimeSeconds);
  return 1;
}

void CFMode_World::LoadRequiredSectors(CFWorldNodeRoom* roomPtr) {
  if (!roomPtr || roomPtr->noofSectorsNeeded <= 0) return;
  const int listed = (int)(sizeof roomPtr->sectorsNeeded / sizeof roomPtr->sectorsNeeded[0]);
  const int count = roomPtr->noofSectorsNeeded < listed ? roomPtr->noofSectorsNeeded : listed;
  for (int i = 0; i < noofSectors; ++i) {
    CFWorldSector* sector = sectors[i];
    if (!sector) continue;
    bool needed = sector->sectorFlags.alwaysLoaded;
    for (int k = 0; k < count && !needed; ++k) needed = roomPtr->sectorsNeeded[k] == sector;
    sector->SetPackageNeeded(needed ? 1 : 0);
  }
}

// --- Nodes made while the world runs -------------------------------------------------------------

CFWorldNode* CFMode_World::CreateNode(CFWorldSector* sector, CFWorldNode* parent, unsigned int entityClassCRC, unsigned int nodeCRC,
                                      unsigned int createNodeFlags, char* name, void* params) {
  if (!sector) {
    bkPrintf("CFMode_World::CreateNode: no sector to put node class 0x%08x in; no node made\n", nodeCRC);
    return nullptr;
  }
  CFEntityClass* entityClass =
      entityClassCRC ? frGetEntityClass(entityClassCRC, (createNodeFlags & FCREATENODE_PRIVATEENTITYCLASS) ? 1 : 0) : nullptr;
  if (!nodeCRC && entityClass) nodeCRC = entityClass->runtimeCRC;
  const TFNodeFactory factory = nodeCRC ? frFindNodeFactory(nodeCRC) : nullptr;
  CFWorldNode* node = factory ? factory() : nullptr;
  if (!node) {
    if (entityClass) entityClass->Release();
    return nullptr;
  }
  node->nodeClassNameCrc = nodeCRC;
  node->InitialiseFromStructure(params);
  node->entityClass = entityClass;
  if (parent)
    sector->AttachChildNode(node, parent);
  else
    sector->AttachSiblingNode(node, nullptr);
  if (!(createNodeFlags & FCREATENODE_NOINIT)) {
    node->InitNode();
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) {
      node->PostLoadFixup(this, pass);
      node->postLoadFixupStage = (signed char)(pass + 1);
    }
  }
  if (name) node->crc = bkStringCRC(name, 0);
  return node;
}
