// The game's global data and the start of the boot chain (see the header).
#include "CConversationManager.h"
#include "CGlobalData.h"

#include <string.h>

#include <initializer_list>

#include "Effects/CFxTwister.h"
#include "Effects/CTextEffect.h"
#include "Effects/FxExplosion.h"
#include "Effects/FxSphereTintVolume.h"
#include "FrontEnd/CGameMode_HealthScreen.h"
#include "FrontEnd/COverlayManager.h"
#include "PowLookUpTables.h"
#include "bActor/actor.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/stringTable.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldSector.h"

// Holds the one g_globalData object, which owns the game's resident services and tracks the modes
// being played. InitAtGameBoot makes the pools and reserved blocks, InitAtGameStart builds the
// services, and ShutdownAtGameEnd takes both down. A launch constructs a mode, gives it a world
// and pushes it on feModeStack; leaving extracts it again. m_pxCurrentLevel and m_pxPreviousLevel
// link the two, so that a level can be played on top of another. The remaining methods forward to
// the overlay manager, the options and the text tables, or fill in the description of a save for
// the card layer.
#define GAME_NEW new ("File", 0, 0x1001)

CGlobalData g_globalData;
// Holds the prefix until InitAtGameBoot picks the one for the language, and later serves as the
// save's file name. The 8 bytes leave room for at most seven characters and the terminator.
char g_savePrefix[8] = "QLFNE";
const int g_productCode = 0x6B3D0E59;
// SetupSaveStructure passes this array with a count of 1, so a further entry needs a larger count
// there and a result slot to go with it.
unsigned int g_detectIDs[1] = {(unsigned int)g_productCode};

// --- Tuning ---
static const int kPauseMenuWorldBlock = 157696;
static const int kTransWorldBlock = 0x80000;
static const int kTransWorldTextBlock = 10240;
static const unsigned int kTransWorldPoolSize = 100000;
static const unsigned int kFrontendWorldPoolSize = 20000;
static const unsigned int kTransStringPoolSize = 1000;
static const int kSafetyCushion = 32768;
static const int kMaxTransferRate = 30000;
static const float kSafeFrame = 0.9f;

// The index into this list is also the index into m_xButtonTextures and s_axButtonCallbacks, so
// the order of the names decides which button gets which picture.
static const char* const kButtonTextureNames[GAME_NOOF_BUTTON_TEXTURES] = {
    "btn_start",   "btn_select",   "btn_jump",        "btn_attack1",   "btn_attack2",     "btn_attack3",
    "btn_humour",  "btn_special",  "menu_btn_select", "menu_btn_back", "menu_btn_rotate"};

// The button textures' callback records live here, so that no heap block is taken for them.
static _TFResourceClientCallback s_axButtonCallbacks[GAME_NOOF_BUTTON_TEXTURES];

// Clearing the whole object with memset holds only while the class has no virtual functions and no
// member whose constructor sets up state that must survive.
CGlobalData::CGlobalData() {
  // Everything starts null or clear; the static object is built before main, so nothing here may
  // reach the engine.
  memset(static_cast<void*>(this), 0, sizeof *this);
  // The non-zero defaults have to follow the memset, which would wipe them.
  m_fGravity = -0.685f;
  for (unsigned char& c : m_xCurrentSubtitleColour) c = 127;
  m_boControllerInserted = 1;
  m_boControllerValidated = 1;
  m_nSavedControllerFadeType = -1;
  m_eCurrentMajorLevelName = EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES;
}

// Returns 1 only when the stack took the mode. A null mode gives 0, so a failed allocation looks
// like a refusal to the caller. A refused mode is not released here; PushOrRelease does that for
// the launches.
int CGlobalData::PushMode(CFMode* mode) {
  if (!mode) return 0;
  bkPrintf("CGlobalData: pushing %s\n", mode->className);
  if (feModeStack->Push(mode, nullptr)) return 1;
  bkPrintf("CGlobalData: %s was not pushed\n", mode->className);
  return 0;
}

// A launch's mode made for the push and refused by it goes at once, and the record of it with it.
template <typename Mode>
static void PushOrRelease(CGlobalData& g, Mode*& mode) {
  // The pointer comes in by reference, so the reset to null reaches the caller's own variable.
  if (mode && !g.PushMode(mode)) {
    mode->Release();
    mode = nullptr;
  }
}

// --- Lifecycle ---

void CGlobalData::InitAtGameBoot() {
  // Groups the boot allocations under one name until the matching pop at the end of the method.
  bkHeapGroupPush("GlobalData_GB");
  bkEnableFilenameTables(0);
  m_pxScreenFade = GAME_NEW CGameMode_ScreenFade();
  PushMode(m_pxScreenFade);
  m_pxOverlayManager = nullptr;
  fePackageHandler->AddReservedBlockGroup(1, kPauseMenuWorldBlock, "Pause Menu World", false, false);
  m_pxTransWorldPool = bHeapCreatePool(kTransWorldPoolSize, nullptr);
  m_pxFrontendWorldPool = bHeapCreatePool(kFrontendWorldPoolSize, nullptr);
  fePackageHandler->AddReservedBlockGroup(1, kTransWorldBlock, "TransWorld", false, false);
  m_pxTransStringPool = bHeapCreatePool(kTransStringPoolSize, nullptr);
  // ShutdownAtGameEnd clears this mark again before it frees the pool.
  if (m_pxTransStringPool) m_pxTransStringPool->userAllocated = 1;
  fePackageHandler->AddReservedBlockGroup(1, kTransWorldTextBlock, "TransWorldText", false, false);
  m_pxInfoBarTexture = static_cast<CFTextureResource*>(fRegisterResourceClientEx(
      GAME_NEW CFTextureResource(0, "info_bar_t"), nullptr, 0, 0, EFDEPLOYLOCATION_DONT, 1));
  m_pxGenericAudioPackage = fePackageHandler->SetPackagePriority("s_generic", EFPACKAGEPRIORITY_NEEDED, nullptr, 0);
  // The package stays unflushable for the whole game; ShutdownAtGameEnd lifts the flag before it
  // gives the package up.
  if (m_pxGenericAudioPackage) m_pxGenericAudioPackage->flags.unflushable = 1;
  PushMode(GAME_NEW CGameMode_HealthScreen());
  // The language is German at every boot, whatever the console says.
  bkSetLanguage(BLANGUAGEID_D);
  const char* prefix = "QLFNE";
  // Reads bLanguage, so it has to stay below the call that sets the language. A language without a
  // case keeps the default prefix.
  switch (bLanguage) {
    case BLANGUAGEID_UK: prefix = "QLFNU"; break;
    case BLANGUAGEID_F: prefix = "QLFNF"; break;
    case BLANGUAGEID_D: prefix = "QLFND"; break;
    case BLANGUAGEID_NL: prefix = "QLFNN"; break;
    default: break;
  }
  strcpy(g_savePrefix, prefix);
  bkHeapGroupPop();
}

// Hands the registered client back in the caller's own type, so it can go straight into a typed
// member.
template <typename T>
static T* Register(T* client, unsigned int packageCRC, EFDeployLocation location) {
  return static_cast<T*>(fRegisterResourceClientEx(client, nullptr, packageCRC, 0, location, 1));
}

// Builds the resident services in order of need: the string table manager before the text tables,
// and the options before the speech group. It expects InitAtGameBoot to have run.
void CGlobalData::InitAtGameStart() {
  bkPrintf("CGlobalData: starting the game's resident services\n");
  bkHeapGroupPush("GlobalData_GS");
  m_xStringCRCs.Init();
  m_pxStringTableManager = GAME_NEW CStringTableManager();
  fePackageHandler->allocThresholds[2] = 0;
  fePackageHandler->fPrevAllocThreshold[0] = 0;
  bkHeapSetLargeBlockThreshold(0);
  fePackageHandler->safetyCushionSize = kSafetyCushion;
  m_axMainCharacters[0] = m_axMainCharacters[1] = nullptr;
  InitPowLookUpTables();
  fePackageHandler->maxTransferRate = kMaxTransferRate;
  m_pxResidentPak = fePackageHandler->SetPackagePriority("residentpackage", EFPACKAGEPRIORITY_NEEDED, nullptr, 0);
  if (m_pxResidentPak) m_pxResidentPak->flags.unflushable = 1;
  // The clients below are tied to the package by this CRC, so the name must be spelled as in the
  // priority request above and in SetupButtonTextures.
  const unsigned int resident = bkStringLwrCRC("residentpackage", 0);
  m_pxMainFont = Register(GAME_NEW CFResourceClient(resident, "quillfont", EFRESCLIENT_FONT), resident,
                          EFDEPLOYLOCATION_WORLD);
  // The resident texts live in per-language packages: the manager names the package of each and asks
  // for it.
  CFStringTableResource* gameText = GAME_NEW CLocalStringTableResource(resident, "ResidentStringtable");
  // The package CRC is read from the table object itself, hence the null test before the
  // registration.
  m_pxGameText = gameText ? Register(gameText, gameText->packageCRC, EFDEPLOYLOCATION_WORLD) : nullptr;
  CFStringTableResource* saveText = GAME_NEW CLocalStringTableResource(resident, "QuillfinSaveText");
  m_pxSaveGameText = saveText ? Register(saveText, saveText->packageCRC, EFDEPLOYLOCATION_WORLD) : nullptr;
  // Runs once both text tables have been registered.
  if (m_pxStringTableManager) m_pxStringTableManager->ProcessStringTableList();
  m_pxGCSave_Icon = Register(GAME_NEW CFTextureResource(resident, "GC_icon"), resident, EFDEPLOYLOCATION_WORLD);
  m_pxGCSave_Banner = Register(GAME_NEW CFTextureResource(0, "GC_banner"), 0, EFDEPLOYLOCATION_DONT);
  SetupButtonTextures();
  m_pxGameOptions = GAME_NEW CGameOptions();
  m_pxGameDisplay = GAME_NEW CGameDisplay();
  m_pxGameProgress = GAME_NEW CGameProgress();
  m_pxEmptyLightingContext = GAME_NEW CFLightingContext("CFLightingContext");
  m_pxSoundContext = GAME_NEW CFSoundContext("CFSoundContext");
  m_pxMusicHandler = GAME_NEW CMusicHandler();
  m_pxPlatformManager = GAME_NEW CPlatformManager();
  m_pxProjectileManager = nullptr;
  m_pxBlockManager = nullptr;
  m_pxPickupManager = nullptr;
  m_pxSpriteManager = nullptr;
  m_pxGrappleTargetManager = nullptr;
  m_pxHotOrColdManager = nullptr;
  m_pxElectricConductorManager = nullptr;
  m_pxWindManager = GAME_NEW CWindManager();
  m_pxLeafManager = GAME_NEW CLeafManager();
  m_pxEffectManager = GAME_NEW CEffectManager();
  CTextEffect::GlobalInit();
  CFxExplosion::GlobalInit();
  CFxTwister::GlobalInitAtGameStart();
  m_pxLoadSaveManager = GAME_NEW CLoadSaveManager();
  m_pxExternalOutlineRenderParms = GAME_NEW CFRenderParms();
  // Init is kept apart from construction, so it runs when the sound, music and platform objects
  // above already exist.
  if (m_pxGameOptions) m_pxGameOptions->Init();
  if (m_pxGameDisplay) m_pxGameDisplay->Init();
  // After the options: the group takes the speech volume they hold (the resident speech manager that
  // would hear of it does not exist yet).
  CSpeechManager::PushSpeechGroup();
  // The group closes before the modes are made, so the resident data and the pause menu are
  // allocated outside it.
  bkHeapGroupPop();
  m_pxResidentData = GAME_NEW CGameMode_ResidentData();
  PushMode(m_pxResidentData);
  m_pxPauseMenu = GAME_NEW CGameMode_PauseMenu();
  PushMode(m_pxPauseMenu);
}

// Needs m_pxCurrentLevel to be set with its world sector in place; without them the shared node
// pointers become null, and users must test for that.
void CGlobalData::InitAtLevelStart() {
  // The level's shared nodes, looked up in its world sector.
  CFWorldSector* worldSector = m_pxCurrentLevel ? m_pxCurrentLevel->worldSector : nullptr;
  m_pxGenericAppearEffect = worldSector ? worldSector->FindNode("General Warp In Effect") : nullptr;
  m_pxPickupAppearEffect = worldSector ? worldSector->FindNode("Warp In Effect") : nullptr;
  m_pxFuelSliderTexture = worldSector ? worldSector->FindNode("Fuel Pipe Slider") : nullptr;
  // Clears bit 1 alone: viewportFlags of 3 becomes 1.
  if (m_pxFuelSliderTexture) m_pxFuelSliderTexture->viewportFlags &= ~(1u << 1);  // not in the second viewport
  if (m_pxResidentData && m_pxOverlayManager) m_pxOverlayManager->RefreshAllOverlays();
  m_nCurrentSubtitle = 0;
  m_nSubtitleTotalTime = 0.0f;
  CTextEffect::GlobalInitAtLevelStart();
  CFxExplosion::GlobalInitAtLevelStart();
}

// Steps back one level. With a mini game B started from level A, LoadLevel left A as previous and
// B as current. Ending B makes A current and previous null; ending A then leaves both null. Only
// one level is remembered, so a third would push the first out.
void CGlobalData::ShutdownAtLevelEnd() {
  m_pxCurrentLevel = m_pxPreviousLevel;
  m_pxPreviousLevel = nullptr;
  m_pxSleepySeedLocator = nullptr;
  // These nodes were found in the ending level's sector, so the pointers must not outlive it. They
  // stay null until InitAtLevelStart looks them up again.
  m_pxPickupAppearEffect = m_pxGenericAppearEffect = m_pxFuelSliderTexture = nullptr;
  if (m_pxLeafManager) m_pxLeafManager->GlobalShutdownAtLevelEnd();
  if (m_pxEffectManager) m_pxEffectManager->ShutdownAtLevelEnd();
  CFxSphereTintVolume::GlobalShutdownAtLevelEnd();
}

// Accepts null and clears the caller's pointer, so a second call on the same member does nothing.
template <typename T>
static void ReleaseClient(T*& client) {
  if (client) client->Release();
  client = nullptr;
}

// Deleting null is harmless, and the reset makes a repeated shutdown harmless too. T must be a
// complete type here, or its destructor would not run.
template <typename T>
static void DeleteObject(T*& object) {
  delete object;
  object = nullptr;
}

// Expects the mode stack to have been flushed already, since the mode pointers are merely dropped
// at the end. Members that may never have been made are tested or go through helpers that accept
// null.
void CGlobalData::ShutdownAtGameEnd() {
  if (m_pxTransStringPool) m_pxTransStringPool->userAllocated = 0;
  ReleaseClient(m_pxMainFont);
  ReleaseClient(m_pxGameText);
  ReleaseClient(m_pxSaveGameText);
  ReleaseClient(m_pxGCSave_Banner);
  ReleaseClient(m_pxGCSave_Icon);
  ReleaseClient(m_pxInfoBarTexture);
  for (int i = 0; i < GAME_NOOF_BUTTON_TEXTURES; ++i) {
    // The client is linked to a record in the static array, so the record is taken off before the
    // client is released. The index must match the one used in SetupButtonTextures.
    if (m_xButtonTextures[i].texture) m_xButtonTextures[i].texture->RemoveCallback(&s_axButtonCallbacks[i], false);
    ReleaseClient(m_xButtonTextures[i].texture);
  }
  DeleteObject(m_pxExternalOutlineRenderParms);
  DeleteObject(m_pxGameOptions);
  DeleteObject(m_pxGameDisplay);
  DeleteObject(m_pxGameProgress);
  if (m_pxEmptyLightingContext) m_pxEmptyLightingContext->Release();
  m_pxEmptyLightingContext = nullptr;
  if (m_pxSoundContext) m_pxSoundContext->Release();
  m_pxSoundContext = nullptr;
  DeleteObject(m_pxMusicHandler);
  // Balances the PushSpeechGroup of InitAtGameStart.
  CSpeechManager::PopSpeechGroup();
  DeleteObject(m_pxPlatformManager);
  DeleteObject(m_pxWindManager);
  DeleteObject(m_pxLeafManager);
  DeleteObject(m_pxEffectManager);
  CTextEffect::GlobalShutdown();
  CFxExplosion::GlobalShutdown();
  CFxTwister::GlobalShutdownAtGameEnd();
  DeleteObject(m_pxLoadSaveManager);
  // The manager is shut down only after the text tables it looked after have been released above,
  // and before it is deleted.
  if (m_pxStringTableManager) m_pxStringTableManager->ShutDown();
  DeleteObject(m_pxStringTableManager);
  // This block came from bkHeapAlloc, so it goes back through bkHeapFree and not through delete.
  if (m_pxBootCheckData) bkHeapFree(m_pxBootCheckData);
  m_pxBootCheckData = nullptr;
  // The pools go with the game, so the heap is whole again at shutdown.
  for (_TBHeapPool** pool : {&m_pxTransWorldPool, &m_pxFrontendWorldPool, &m_pxTransStringPool}) {
    if (*pool) bkHeapFreePool(*pool);
    *pool = nullptr;
  }
  // The flag is lifted first, then the package is marked as not needed.
  if (m_pxGenericAudioPackage) {
    m_pxGenericAudioPackage->flags.unflushable = 0;
    fePackageHandler->SetPackagePriority(m_pxGenericAudioPackage, EFPACKAGEPRIORITY_NOTNEEDED, nullptr, 0);
  }
  // The modes are gone with the flushed stack.
  m_pxScreenFade = nullptr;
  m_pxResidentData = nullptr;
  m_pxPauseMenu = nullptr;
}

// Meant to be polled: it gives 0 until the resident package is loaded, the pause menu's world is
// parsed and the string tables are in. A missing object also counts as not ready, so a call before
// InitAtGameStart is answered with 0.
int CGlobalData::IsGameReadyToStart() {
  if (!m_pxResidentData || !m_pxResidentPak || m_pxResidentPak->state != EFPACKAGESTATE_LOADED) return 0;
  if (!m_pxPauseMenu || !m_pxPauseMenu->IsWorldParsed()) return 0;
  return m_pxStringTableManager && m_pxStringTableManager->AreStringTablesLoaded();
}

// --- Mode launches ---

void CGlobalData::LoadFullFrontend() {
  if (m_pxFrontendWorldPool) bkHeapActivatePool(m_pxFrontendWorldPool);
  m_pxFullFrontEnd = GAME_NEW CGameMode_FullFrontEnd(0, "FullFrontEnd");
  // The pool is active around the construction alone. It is switched off before the null test, so
  // a failed allocation cannot leave it active for later code.
  if (m_pxFrontendWorldPool) bkHeapDeactivatePool(m_pxFrontendWorldPool, 0);
  if (!m_pxFullFrontEnd) return;
  m_pxFullFrontEnd->SetWorld("Full Frontend Levels World", "", nullptr);
  PushOrRelease(*this, m_pxFullFrontEnd);
}

void CGlobalData::LoadShop() {
  m_pxShop = GAME_NEW CGameMode_Shop(0, "Shop");
  if (!m_pxShop) return;
  m_pxShop->SetWorld("Full FrontEnd Shop World", "", nullptr);
  // A refused shop is released and m_pxShop is null again, so a non-null pointer after this call
  // means the push was accepted.
  PushOrRelease(*this, m_pxShop);
}

// Works in two stages. The first call only records the request; later calls start the credits once
// the loader is quiet, so the caller must keep calling while boPendingCredits is set.
void CGlobalData::LoadGameCredits() {
  if (!m_uFlags.boPendingCredits) {
    m_uFlags.boPendingCredits = 1;
    return;
  }
  // Packages still loading or unloading, or mode actions still queued, put the launch off to a
  // later call with the request left standing.
  if (fePackageHandler->IsLoading() || fePackageHandler->noofUnloading > 0 || feModeStack->actionQueueSize > 0) return;
  // Cleared before the mode is made, so a failed launch does not repeat by itself.
  m_uFlags.boPendingCredits = 0;
  m_pxGameCredits = GAME_NEW CGameMode_Credits(0, "Credits", !m_uFlags.boCreditsFromInGame);
  if (m_pxGameCredits) {
    m_pxGameCredits->SetWorld("Credits World", "", nullptr);
    PushOrRelease(*this, m_pxGameCredits);
  }
  // The origin counts for one launch; CreditsTransition sets it again when the credits follow a
  // level.
  m_uFlags.boCreditsFromInGame = 0;
}

// Makes the named level current and remembers the one before it for ShutdownAtLevelEnd. Returns
// null when the mode could not be made or the stack refused it. levelName must not be null, as its
// length is taken at once.
CGameMode_World* CGlobalData::LoadLevel(const char* levelName, int pushHidden, int fromFrontEnd) {
  m_pxPreviousLevel = m_pxCurrentLevel;
  CGameMode_World* level;
  // More than the bare prefix is needed: "mini" alone opens an ordinary world, while "mini1" opens
  // a mini game. The comparison is case-sensitive.
  if (strlen(levelName) > 4 && strncmp(levelName, "mini", 4) == 0)
    level = GAME_NEW CGameMode_MiniGame(pushHidden, fromFrontEnd);
  else
    level = GAME_NEW CGameMode_World(0, "Level", pushHidden);
  // Set before SetWorld and the push, so code that runs during either already finds the new level
  // as the current one.
  m_pxCurrentLevel = level;
  if (level) {
    level->SetWorld(levelName, "", nullptr);
    PushOrRelease(*this, level);
    // PushOrRelease nulls only the local variable, so the member is written again to avoid keeping
    // a released level.
    m_pxCurrentLevel = level;
  }
  if (m_pxOverlayManager) m_pxOverlayManager->UnregisterHUDObjectives();
  if (m_pxGameProgress) m_pxGameProgress->ClearAllObjectives();
  // Saving is held off until the new level is reported ready.
  if (m_pxLoadSaveManager) m_pxLoadSaveManager->m_boLevelReadyToSave = 0;
  return level;
}

void CGlobalData::LoadTransition(const char* transitionName, const char* nextLevelName, int transitionType,
                                 int fromFrontEnd) {
  if (m_pxResidentData) m_pxResidentData->LoadTransition(transitionName, nextLevelName, transitionType, fromFrontEnd);
  // An ordinary transition cancels a pending move to the credits, so CreditsTransition has to be
  // called after this method to take effect.
  m_uFlags.boTransitionToCredits = 0;
}

// The first flag steers ActivateTransitionWorld to the end-of-game save, the second tells
// LoadGameCredits that the credits follow a level.
void CGlobalData::CreditsTransition() {
  m_uFlags.boTransitionToCredits = 1;
  m_uFlags.boCreditsFromInGame = 1;
}

void CGlobalData::SetTransitionWorldsNextWorld(const char* name) {
  if (m_pxTransitionWorld) m_pxTransitionWorld->SetNextWorld(name);
}

// Passes the request to the transition world if there is one. Otherwise this is where play ends:
// by the end-of-game save, the free-mode save or the front end.
void CGlobalData::ActivateTransitionWorld(int performSave, int fromMinigame) {
  // A reset that is requested or under way decides what comes next, so nothing is started here.
  if (m_xResetFlags.m_boRequestReset || m_xResetFlags.m_boResetInProgress) return;
  if (m_pxTransitionWorld) {
    m_pxTransitionWorld->ActivateAndLoadNextWorld(performSave, fromMinigame);
    return;
  }
  // The credits are tested first because they apply in story mode and free mode alike;
  // PrepareEndOfGameSave tells the two apart.
  if (m_uFlags.boTransitionToCredits)
    PrepareEndOfGameSave();
  else if (!m_uFlags.boStoryMode && m_uFlags.boSaveGameResident && m_pxLoadSaveManager)
    m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_FREEMODEENDLEVEL);
  else
    ExitToFrontend();
}

// With no transition world there is no package to wait for, so saving may go ahead.
int CGlobalData::TransitionWorldOkForSaving() {
  if (!m_pxTransitionWorld) return 1;
  return m_pxTransitionWorld->IsWorldPackageLoaded();
}

void CGlobalData::PrepareEndOfGameSave() {
  if (m_uFlags.boStoryMode && m_pxGameProgress && m_pxLoadSaveManager) {
    // Set before the save starts, so the completed state is there for the save to pick up.
    m_pxGameProgress->m_boGameCompleted = 1;
    m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_ENDGAME);
  } else if (m_uFlags.boSaveGameResident && m_pxLoadSaveManager) {
    m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_FREEMODEENDGAME);
  } else {
    ExitToFrontend();
  }
}

// Takes the current level off the mode stack but leaves m_pxCurrentLevel as it is;
// ShutdownAtLevelEnd moves that pointer.
void CGlobalData::ExitLevel() {
  if (m_pxGameProgress) m_pxGameProgress->ClearCurrentObjectiveText();
  if (m_pxPauseMenu) {
    // Anything the pause menu meant to restore or show later belongs to the level being left.
    m_pxPauseMenu->m_boQuittingGame = m_pxPauseMenu->m_boRestoreInfoScreen = 0;
    m_pxPauseMenu->m_boDeferredInfoTextDuringQuit = m_pxPauseMenu->m_boRestoreObjectiveScreen = 0;
    m_pxPauseMenu->m_boDeferredObjectiveTextDuringQuit = 0;
  }
  // The conversation ends while its level is still on the stack.
  if (CConversationManager* conversations = CConversationManager::Resident()) conversations->EndConversation(1);
  if (m_pxCurrentLevel) feModeStack->ExtractMode(m_pxCurrentLevel, nullptr);
}

void CGlobalData::UnloadCurrentLevel() {
  if (m_pxCurrentLevel) {
    // The main world is read from the mini game before ExitLevel, as the level may not be usable
    // afterwards.
    CGameMode_World* mainWorld = m_pxCurrentLevel->m_boMiniGameWorld ? m_pxCurrentLevel->m_pxMainWorld : nullptr;
    ExitLevel();
    if (mainWorld) feModeStack->ExtractMode(mainWorld, nullptr);
  }
  // The transition world goes as well, unlike in ExitLevelFromTransition, which leaves it on the
  // stack.
  if (m_pxTransitionWorld) feModeStack->ExtractMode(m_pxTransitionWorld, nullptr);
  m_pxTransitionWorld = nullptr;
}

// Reports which modes are leaving and then extracts them. For a mini game the first output is its
// main world and the second the mini game; for an ordinary level they are the level and null.
// Either output pointer may be null.
void CGlobalData::ExitLevelFromTransition(CGameMode_World** o_pxGameMode, CGameMode_World** o_pxMiniGameMode) {
  CGameMode_World* level = m_pxCurrentLevel;
  const bool mini = level && level->m_boMiniGameWorld;
  if (o_pxGameMode) *o_pxGameMode = mini ? level->m_pxMainWorld : level;
  if (o_pxMiniGameMode) *o_pxMiniGameMode = mini ? level : nullptr;
  CGameMode_World* mainWorld = mini ? level->m_pxMainWorld : nullptr;
  ExitLevel();
  if (mainWorld) feModeStack->ExtractMode(mainWorld, nullptr);
}

void CGlobalData::ExitToFrontend() {
  UnloadCurrentLevel();
  // During a reset the level is unloaded but the front end is not started from here.
  if (!m_xResetFlags.m_boResetInProgress) LoadFrontend();
  RefreshHud();
}

// --- HUD, hold state and strings ---

// The item EPSEGAME_VARIABLE_NOOF_ENTRIES stands for every non-exclusive overlay.
void CGlobalData::ShowHUD(int item) {
  // Both objects must exist, so HUD requests made before the overlays are set up are dropped, not
  // queued.
  if (!m_pxResidentData || !m_pxOverlayManager) return;
  if (item == EPSEGAME_VARIABLE_NOOF_ENTRIES)
    m_pxOverlayManager->ShowAllNonExclusiveOverlays();
  else
    m_pxOverlayManager->ShowOverlayByType((EPSEGameVariable)item);
}
void CGlobalData::HideHUD(int item, int instant) {
  if (!m_pxResidentData || !m_pxOverlayManager) return;
  if (item == EPSEGAME_VARIABLE_NOOF_ENTRIES)
    m_pxOverlayManager->HideAllNonExclusiveOverlay(instant);
  else
    m_pxOverlayManager->HideOverlayByType((EPSEGameVariable)item, instant);
}
void CGlobalData::HideHudComplete(int instant) {
  if (m_pxResidentData && m_pxOverlayManager) m_pxOverlayManager->HideHudComplete(instant);
}
void CGlobalData::RestoreHud(int instant) {
  if (m_pxResidentData && m_pxOverlayManager) m_pxOverlayManager->RestoreHud(instant);
}
void CGlobalData::RefreshHud() {
  if (m_pxResidentData && m_pxOverlayManager) m_pxOverlayManager->RefreshHud();
}

// Without a current level the request is lost; it is not kept for the next level.
void CGlobalData::SetHoldState(unsigned int flags) {
  if (m_pxCurrentLevel) m_pxCurrentLevel->SetHoldState(flags);
}
void CGlobalData::ClearHoldState() {
  if (m_pxCurrentLevel) m_pxCurrentLevel->ClearHoldState();
}
void CGlobalData::LockHoldState(int lock) {
  if (m_pxCurrentLevel) m_pxCurrentLevel->m_boLockHoldState = lock;
}
unsigned int CGlobalData::GetHoldStateFlags() { return m_pxCurrentLevel ? m_pxCurrentLevel->m_uUpdateFlags.allFlags : 0; }

// Gives null until the text table's data has arrived, so callers must be ready for missing text
// early on.
unsigned short* CGlobalData::GetString(int index) {
  return m_pxGameText && m_pxGameText->stringTablePtr ? m_pxGameText->FindStringByIndex(index) : nullptr;
}

// The result points at the entry's own text and not at a copy, so it must not be changed or used
// after the table is released. The last parameter is ignored.
unsigned short* CGlobalData::GetStringByCRC(unsigned int crc, int offset, int) {
  _TBStringTableString* entry = m_pxGameText ? m_pxGameText->FindStringTableEntryByCRC(crc, offset) : nullptr;
  return entry ? (unsigned short*)entry->string : nullptr;
}

// Searches the game text alone; strings of the save table are not found here.
CFStringTableResource* CGlobalData::FindStringTableForString(unsigned int crc) {
  if (m_pxGameText && m_pxGameText->FindStringTableEntryByCRC(crc, 0)) return m_pxGameText;
  return nullptr;
}

unsigned short* CGlobalData::GetSaveString(const char* ident, int offset) {
  if (!m_pxSaveGameText || !m_pxSaveGameText->stringTablePtr) return nullptr;
  _TBStringTableString* entry = bkFindString(m_pxSaveGameText->stringTablePtr, ident, offset);
  return entry ? (unsigned short*)entry->string : nullptr;
}

// Takes nine tenths of the screen. Without feSystem it assumes 640 by 512, which gives 576 by
// 460.8.
void CGlobalData::GetSafeframeDimensions(float* width, float* height) {
  const int xRes = feSystem ? feSystem->xRes : 640, yRes = feSystem ? feSystem->yRes : 512;
  *width = (float)xRes * kSafeFrame;
  *height = (float)yRes * kSafeFrame;
}

void CGlobalData::GetHalfSafeframeDimensions(float* width, float* height) {
  GetSafeframeDimensions(width, height);
  *width *= 0.5f;
  *height *= 0.5f;
}

// A button texture of two or more frames shows the frame of the time the game has run.
static int SwapButtonTextureCallback(_TBTexture* texture, int, void*) {
  static int s_boSwappingButtons = 0;
  // Setting the frame can bring the texture back through this callback, so the static flag stops
  // the nested call. Textures with fewer than two frames have nothing to swap.
  if (s_boSwappingButtons || !texture || texture->noofFrames < 2) return 1;
  s_boSwappingButtons = 1;
  // The running time is turned into milliseconds: 1.25 seconds becomes 1250.
  bdSetTextureFrameByTime(texture, (int)(CFSystem::timeRunningSeconds * 1000.0f));
  s_boSwappingButtons = 0;
  return 1;
}

static void ButtonTextureResCallback(EFResourceClientReason reason, CFResourceClient* client, CFResourceClient*, void*) {
  // The hook sits in the loaded texture, so it is installed each time a load is reported.
  if (reason != EFRESOURCECLIENTREASON_LOADED) return;
  CFTextureResource* texture = static_cast<CFTextureResource*>(client);
  if (texture->texturePtr) texture->texturePtr->setCallback = SwapButtonTextureCallback;
}

void CGlobalData::SetupButtonTextures() {
  const unsigned int resident = bkStringLwrCRC("residentpackage", 0);
  for (int i = 0; i < GAME_NOOF_BUTTON_TEXTURES; ++i) {
    CFTextureResource* texture = Register(GAME_NEW CFTextureResource(resident, kButtonTextureNames[i]), resident,
                                          EFDEPLOYLOCATION_WORLD);
    m_xButtonTextures[i].texture = texture;
    m_xButtonTextures[i].altTexture = nullptr;
    // ShutdownAtGameEnd removes the same record by the same index.
    if (texture) texture->AddCallback(&s_axButtonCallbacks[i], ButtonTextureResCallback, nullptr);
  }
}

// Both outputs are always written. Each is null when its client is missing or is not a texture
// client, and otherwise takes whatever texture the client holds at the moment.
void CGlobalData::GetSaveGameImage(_TBTexture** icon, _TBTexture** banner) {
  *icon = m_pxGCSave_Icon && m_pxGCSave_Icon->clientType == EFRESCLIENT_TEXTURE ? m_pxGCSave_Icon->texturePtr : nullptr;
  *banner = m_pxGCSave_Banner && m_pxGCSave_Banner->clientType == EFRESCLIENT_TEXTURE ? m_pxGCSave_Banner->texturePtr
                                                                                      : nullptr;
}

// Returns the former volume so that a caller can put it back later, or -1 without options. Values
// are held to 0 to 255: 300 becomes 255, and a returned -1 passed back in would become 0.
int CGlobalData::SetSFXVolume(int volume) {
  if (!m_pxGameOptions) return -1;
  if (volume < 0) volume = 0;
  if (volume > 255) volume = 255;
  const int previous = m_pxGameOptions->m_xCurrentOptions.m_nSFXVolume;
  m_pxGameOptions->m_xCurrentOptions.m_nSFXVolume = volume;
  // Storing the number is not enough; this call has the options act on it.
  m_pxGameOptions->SetSpecificOption(EOPTION_SET_SFXVOLUME);
  return previous;
}

static int TerritoryOf(EBLanguageID language) {
  // The range test relies on the order of the enum, so a language inserted between UK and DK falls
  // into territory 0. Anything not named here ends up as 1.
  if ((language >= BLANGUAGEID_UK && language <= BLANGUAGEID_DK) || language == BLANGUAGEID_PG) return 0;
  if (language == BLANGUAGEID_JP) return 2;
  if (language == BLANGUAGEID_KR) return 3;
  return 1;
}

// Fills info from scratch for one card operation. Several fields point at globals or at members of
// this object, so the description text lasts only until the next call that builds one.
void CGlobalData::SetupSaveStructure(ESaveStructureType type, _TBSaveMenuInfo* info) {
  memset(info, 0, sizeof *info);
  info->territory = TerritoryOf(bLanguage);
  info->fileName = g_savePrefix;
  // Offsets 0, 1 and 2 from one identifier give the three slot names; all are null while the save
  // text is not loaded.
  for (int i = 0; i < 3; ++i) info->displayName[i] = GetSaveString("SAVE_SLOT_1", i);
  info->saveDescription = nullptr;
  // Only a save in UK or US English gets a description of the level; otherwise the pointer stays
  // null.
  if (type == ESAVESTRUCTURE_TYPE_SAVE && (bLanguage == BLANGUAGEID_UK || bLanguage == BLANGUAGEID_US) &&
      m_pxGameProgress) {
    unsigned short* description = nullptr;
    const ELoadSaveMode mode = m_pxLoadSaveManager ? m_pxLoadSaveManager->m_eCurrentMode : ELOADSAVEMODE_BOOTCHECK;
    const unsigned int levelCRC = bkStringCRC(m_pxGameProgress->GetLevelToLoad(), 0);
    // An in-game save describes the level being played. Other modes with a level present describe
    // the level to be loaded, and without a level only the options and shop saves get a
    // description.
    if (m_pxCurrentLevel)
      description = mode == ELOADSAVEMODE_INGAME ? m_pxGameProgress->GetLevelSaveDescription(m_pxCurrentLevel)
                                                 : m_pxGameProgress->GetLevelSaveDescription(levelCRC);
    else if (mode == ELOADSAVEMODE_OPTIONS || mode == ELOADSAVEMODE_INSHOP)
      description = m_pxGameProgress->GetLevelSaveDescription(levelCRC);
    if (description) {
      const int n = (int)(sizeof m_wszSaveDescription / sizeof m_wszSaveDescription[0]);
      int i = 0;
      // Copies at most n - 1 characters, which keeps the last place for the terminator; a longer
      // description is cut short.
      for (; i < n - 1 && description[i]; ++i) m_wszSaveDescription[i] = description[i];
      m_wszSaveDescription[i] = 0;
      info->saveDescription = m_wszSaveDescription;
    }
  }
  GetSaveGameImage(&info->gamecubeIcon, &info->gamecubeBanner);
  info->companyCode[0] = 'Q';
  info->companyCode[1] = 'Z';
  // The cast only satisfies the field's type. The text is a literal and must not be written to.
  info->gameName = const_cast<char*>("Quillfin: HRBLN");
  info->productCode = g_productCode;
  if (type == ESAVESTRUCTURE_TYPE_BOOTCHECK) {
    // The card layer may use the whole data size, so the boot check gets a zeroed block of the slot's
    // size rather than the smaller snapshot buffer.
    if (!m_pxBootCheckData) m_pxBootCheckData = bkHeapAlloc(GAME_SAVE_SLOT_SIZE, "File", 0, 0x1001);
    if (m_pxBootCheckData) memset(m_pxBootCheckData, 0, GAME_SAVE_SLOT_SIZE);
    info->data = m_pxBootCheckData;
  } else {
    info->data = m_pxLoadSaveManager ? m_pxLoadSaveManager->m_pxSaveDataBuffer : nullptr;
  }
  info->dataSize = info->data ? GAME_SAVE_SLOT_SIZE : 0;  // no buffer, nothing for the card to touch
  info->font = nullptr;  // the font resource kind is still to come
  info->stringTable = m_pxSaveGameText ? m_pxSaveGameText->stringTablePtr : nullptr;
  info->stringIDs = nullptr;
  if (type == ESAVESTRUCTURE_TYPE_DETECT) {
    info->detectSaveIDs = g_detectIDs;
    // The results land in a member of this object, where they can still be read after info is
    // gone.
    info->detectSaveResults = m_anDetectResults;
    info->detectSaveCount = 1;
  }
}

// The offset is ignored: the answer is the node's own room and sector. A null node gives null for
// both, and either output may be left out.
void CGlobalData::FindRoomAndSectorFromNodeAndOffset(CFWorldNode* node, const float*, CFWorldNodeRoom** room,
                                                     CFWorldSector** sector) {
  if (room) *room = node ? node->room : nullptr;
  if (sector) *sector = node ? node->sector : nullptr;
}

// Depth first from node over its ring of siblings: the first texture of a mesh node's batches.
static _TBTexture* FirstMeshTexture(_TBActorNode* first, int depth) {
  // The depth limit bounds the recursion in case of a very deep or looping tree. Siblings do not
  // add to the depth, only steps to children do.
  if (!first || depth > 64) return nullptr;
  _TBActorNode* node = first;
  do {
    if (node->type == BACTORNODETYPE_MESH)
      for (s32 i = 0; i < node->mesh.mesh.noofBatches; ++i)
        if (_TBTexture* texture = node->mesh.mesh.batches[i].texture1) return texture;
    // A node's own batches come first, then its children, and only then its next sibling.
    if (_TBTexture* texture = FirstMeshTexture(node->children, depth + 1)) return texture;
    node = node->next;
  } while (node && node != first);
  return nullptr;
}

// Prefers a texture from the node tree and falls back to the first soft skin batch. That batch may
// have no texture, so null is possible even for an actor with a soft skin.
_TBTexture* CGlobalData::GetFirstActorTexture(_TBActor* actor) {
  if (!actor) return nullptr;
  if (_TBTexture* texture = FirstMeshTexture(actor->rootNode, 0)) return texture;
  if (actor->softSkin.noofBatches > 0 && actor->softSkin.batches) return actor->softSkin.batches[0].texture1;
  return nullptr;
}
