// The mode of a playable level: construction, node replacement, loading and activation, the frame,
// input and the pause menu.
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "CGameMode_World.h"
#include "Enemies/CAIManager.h"
#include "Effects/CBloomEffect.h"
#include "Effects/CWibbleEffect.h"
#include "Effects/CElectricConductorManager.h"

#include <stdio.h>

#include "CGlobalData.h"
#include "GameSectorNodes.h"
#include "LevelObjects/CGrappleTargetManager.h"
#include "Player/CPropMainCharacter.h"
#include "UtilNodes.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "bCollision/simulation.h"
#include "bDisplay/renderState.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bInput/input.h"
#include "bMaths/scalar.h"
#include "Effects/Graphics.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "feCore/CFController.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"

// Goes in front of a constructor call, as in GAME_NEW CAIManager(), so every allocation here uses
// the same placement arguments.
#define GAME_NEW new ("File", 0, 0x1001)

// --- Tuning ---
static const short kLevelAttachments = 2000;
static const float kActivationFadeSeconds = 0.15f;
static const float kCameraBlendSeconds = 1.0f;
// The material pair the game tunes for every simulation: its friction, with no rolling friction or drag.
static const int kTunedMaterialPair = 14;
// PostScriptParse writes this into the shared default material table.
static const float kTunedMaterialFriction = 1.3f;
// A level's own bloom starts at once and never decays.
static const float kLevelBloomAttackSeconds = 0.0f;
// The largest finite float, so in practice the sustain phase never runs out.
static const float kLevelBloomSustainSeconds = 3.4028235e38f;
static const int kAllWibbles = -1;


// The managers are created here, before any of the world is loaded, and belong to this mode until
// its destructor. The rest of the game reaches several of them through g_globalData, where
// GainedVisibility publishes them and LostVisibility takes them back.
CGameMode_World::CGameMode_World(unsigned int flags, const char* name, int pushHidden)
    : CGameMode_WorldBase(flags, name),
      m_pxShadowDecalSystem(nullptr),
      m_eGameType(EPSEGAMETYPE_NONE),
      m_pxAIManager(GAME_NEW CAIManager()),
      m_pxTriggerBoxManager(GAME_NEW CTriggerBoxManager()),
      m_pxCheckpointManager(GAME_NEW CCheckpointManager()),
      m_pxProjectileManager(GAME_NEW CProjectileManager()),
      m_pxBlockManager(GAME_NEW CBlockManager()),
      m_pxPickupManager(GAME_NEW CPickupManager()),
      m_pxGrappleTargetManager(GAME_NEW CGrappleTargetManager()),
      m_pxHotOrColdManager(GAME_NEW CHotOrColdManager()),
      m_pxMiniGameManager(GAME_NEW CMiniGameManager()),
      m_pxMessageManager(GAME_NEW CMessageManager()),
      m_pxElectricConductorManager(GAME_NEW CElectricConductorManager()),
      m_pxFleeingCrowdManager(nullptr),
      m_pxSleepySeedLocator(GAME_NEW CSleepySeedLocator()),
      m_pxStringTable(nullptr),
      m_px2_5DTrackSpline(nullptr),
      m_nShowHud(1),
      m_boHidden(pushHidden),
      m_pxBloomController(nullptr),
      m_boLockHoldState(0),
      m_nWibbleIndex(-1),
      m_boMiniGameWorld(0),
      m_pxMainWorld(nullptr),
      m_nPauseMenuActivations(0) {
  // Nothing is held at the start; SetHoldState narrows this set and ClearHoldState restores it.
  m_uUpdateFlags.allFlags = LEVEL_UPDATE_FLAGS_ALL;
  noofAttachments = kLevelAttachments;
  worldFlags.dontSetListenerPos = 0;
  const unsigned int input = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
  const unsigned int render = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
  const unsigned int gui = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_GUI);
  SetPollFlags(input, input);
  SetOpaqueFlags(gui, gui);
  g_globalData.m_nCurrentSubtitle = 0;
  g_globalData.m_nSubtitleTotalTime = 0.0f;
  if (pushHidden) {
    // The level loads underneath the current modes without being drawn or given input.
    SetOpaqueFlags(0, input | render);
    // Comes after the general setup so that it overrides it. Only the render poll is removed; the
    // input poll stays, and Input itself returns while m_boHidden is set.
    SetPollFlags(0, render);
  }
}

CGameMode_World::~CGameMode_World() {
  // Runs first, while the managers still exist.
  g_globalData.ShutdownAtLevelEnd();
  delete m_pxAIManager;
  m_pxAIManager = nullptr;  // the enemies, deleted with the sectors after this, look for it
  delete m_pxTriggerBoxManager;
  delete m_pxCheckpointManager;
  delete m_pxMiniGameManager;
  delete m_pxMessageManager;
  delete m_pxProjectileManager;
  delete m_pxBlockManager;
  delete m_pxPickupManager;
  delete m_pxGrappleTargetManager;
  delete m_pxHotOrColdManager;
  delete m_pxElectricConductorManager;
  delete m_pxSleepySeedLocator;
  // These calls take no argument and so reach every playing sound, not just those started by this
  // level.
  bsStopAllSoundPatches();
  bsStopAllChannels();
}

CECWorldSector* CGameMode_World::GetWorldSectorSettings() const {
  // Null until the world sector exists, and null when its entity class is of another kind; each
  // caller has to cope with that.
  return worldSector ? dynamic_cast<CECWorldSector*>(worldSector->entityClass) : nullptr;
}

// --- Making nodes and sectors ---

CFWorldNode* CGameMode_World::ReturnParseNode(char nodeType, char subType, unsigned int nodeCRC,
                                              CFEntityClass* entityClass) {
  // Nodes without an entity class get the game's plain base classes here. Nodes with one, and
  // types the switch does not know, fall through to the base class at the end.
  if (!entityClass) {
    switch (nodeType) {
      case EFWORLDNODETYPE_SIMULATIONOBJECT: return GAME_NEW CPropBase();
      case EFWORLDNODETYPE_PROP: return GAME_NEW CNonSimPropBase();
      case EFWORLDNODETYPE_SYSTEM:
        if (subType == EFWORLDNODESUBTYPE_DECALSYSTEM) return GAME_NEW CDecalSystemBase();
        break;
      case EFWORLDNODETYPE_SPLINE:
        // The range is tested before the cast because subType is a plain char, which may be
        // negative on some platforms.
        if (subType >= 0 && subType < EFWORLDNODESUBTYPE_NOOF) return GAME_NEW CSplineBase((EFWorldNodeSubType)subType);
        break;
      case EFWORLDNODETYPE_AI:
        if (subType == EFWORLDNODESUBTYPE_NAVMESH) return GAME_NEW CNavMeshBase();
        break;
      default: break;
    }
  }
  return CGameMode_WorldBase::ReturnParseNode(nodeType, subType, nodeCRC, entityClass);
}

CFWorldSector* CGameMode_World::ReturnParseSector(const char* sectorName, CFEntityClass* entityClass) {
  return GAME_NEW CSectorBase(sectorName, entityClass, this);
}

// --- Loading and activation ---

void CGameMode_World::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_WorldBase::PostLoadFixup(passNumber, sectorNum);
  // The level-wide setup below runs once, in the first pass of the first sector, although this
  // method is called for every pass and sector.
  if (passNumber != 0 || sectorNum != 0) return;
  m_pxFleeingCrowdManager = worldSector ? worldSector->FindNode("FleeingCrowdManager") : nullptr;
  CECWorldSector* settings = GetWorldSectorSettings();
  if (!settings || settings->classEnum != EFENTITYCLASSID_WORLD_SECTOR) return;
  CheckWorldSectorSettings(settings);
  // Kept globally so that code without access to the sector settings can tell which major level is
  // running.
  g_globalData.m_eCurrentMajorLevelName = CGameProgress::ConvertLevelReferenceToLevelMajorName(settings->levelReferenceName);
  m_pxShadowDecalSystem = SectorNode<CDecalSystemBase>(settings->shadowDecalSystem);
  SetupCharacterLightAndShadow(SectorNode<CFWorldNodeLight>(settings->characterLight),
                               SectorNode<CFWorldNodeLight>(settings->shadowLight));
  m_eGameType = (EPSEGameType)settings->gameType;
  m_px2_5DTrackSpline = SectorNode<CSplineManager>(settings->trackSpline);
  if (m_pxMessageManager) m_pxMessageManager->Init("Floating Hit Strings");
}

void CGameMode_World::PostScriptParse() {
  CGameMode_WorldBase::PostScriptParse();
  CECWorldSector* settings = GetWorldSectorSettings();
  // The starting room comes from the sector settings unless a loaded save names its own. If the
  // saved CRC matches no node, start becomes null and neither the characters nor the camera are
  // moved.
  CFWorldNode* start = settings ? SectorNode(settings->startingRoom) : nullptr;
  if (g_globalData.m_uFlags.boLoadedSaveGame && g_globalData.m_unLoadedStartingRoomCrc)
    start = FindNodeByCrc(g_globalData.m_unLoadedStartingRoomCrc, nullptr, 1);
  if (start) {
    for (CPropMainCharacter* character : g_globalData.m_axMainCharacters)
      if (character) character->ReattachNode(start, nullptr);
    if (CFWorldNode* camera = settings ? SectorNode(settings->defaultCamera) : nullptr) camera->ReattachNode(start, nullptr);
    // The type test is what makes the static cast valid; a start node of another type still
    // receives the characters but does not become the current room.
    if (start->type == EFWORLDNODETYPE_ROOM) SetCurrentRoom(static_cast<CFWorldNodeRoom*>(start));
  }
  // Called after the characters have been attached to their starting node.
  g_globalData.InitAtLevelStart();
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  if (lead && settings) lead->m_xStates.xDrive.m_boEnableCountdown = settings->drivingAutoCountdownStart;
  // A reference into a global table, so the change applies to every simulation that uses this pair
  // and is not undone when the level ends.
  _TBMaterialPair& tuned = bSimDefaultMaterialTable[kTunedMaterialPair];
  tuned.coefficientOfFriction = kTunedMaterialFriction;
  tuned.coefficientOfRollingFriction = 0.0f;
  tuned.coefficientOfDrag = 0.0f;
  tuned.coefficientOfAngularDrag = 0.0f;
  // Null selects the sector's default camera and also sets the camera manager's initial one.
  SetCurrentCamera(nullptr);
  if (m_pxProjectileManager) m_pxProjectileManager->PostScriptParse();
  if (m_pxBlockManager) m_pxBlockManager->PostScriptParse();
  if (m_pxPickupManager) m_pxPickupManager->PostScriptParse();
  m_pxStringTable = settings ? SectorStringTable(settings->worldStringTable) : nullptr;
  CSpeechManager* speech = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxSpeechManager : nullptr;
  // PreShutdown unloads the group under the same hasOwnSpeechData test; keep the two conditions
  // alike.
  if (speech && settings && settings->hasOwnSpeechData)
    speech->LoadGroup((int)settings->speechGroup, SectorStringTable(settings->worldSpeechTable), 0);
}

void CGameMode_World::GlobalPackageLoaded() {
  CGameMode_WorldBase::GlobalPackageLoaded();
  // A level pushed hidden is not activated here. The transition world does it in
  // DeactivateAndRunNextWorld, after clearing m_boHidden, so music and fade-in do not start under
  // the transition.
  if (!m_boHidden) WorldActivation();
}

// With the sector's excitement system: the excitement on, with the sector's values; without it, off
// when disableWithout is set.
static void PassExcitement(CMusicHandler* music, const CECNormalSector* e, int disableWithout) {
  // With disableWithout at 0, a sector that lacks the system changes nothing, and the values
  // already in force keep running.
  if (!e->useExcitementSystem) {
    if (disableWithout) music->EnableExcitement(0);
    return;
  }
  music->EnableExcitement(1);
  music->SetNextExcitementValues(e->exciteThreshold, e->exciteDecayPerSec, e->exciteFadeInTime, e->exciteFadeOutTime,
                                 e->exciteMinPlayTimeSecs, e->exciteMax, e->exciteMin, e->boredTimeOutSecs,
                                 e->boredMinPlayTimeSecs, e->boredFadeInTimeSecs, e->boredFadeOutTimeSecs,
                                 e->restartTrackOnExcited, e->restartTrackOnBored);
}

// Starts everything the player notices: music, bloom, the opening cutscene or the fade-in, and the
// frame rate lock. It needs the world sector's settings, so it runs after loading.
void CGameMode_World::WorldActivation() {
  CECWorldSector* settings = GetWorldSectorSettings();
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (settings && music) {
    music->LoadMusicGroup(settings->musicGroup);
    // The settings hold volumes on a scale of 0 to 255, while the music handler is given 0 to 1:
    // 255 becomes 1.0 and 51 becomes 0.2.
    const float v1 = settings->musicSubstreamVolume1 / 255.0f, v2 = settings->musicSubstreamVolume2 / 255.0f;
    const float v3 = settings->musicSubstreamVolume3 / 255.0f, v4 = settings->musicSubstreamVolume4 / 255.0f;
    music->PlayStream(settings->levelMusic, 1.0f, v1, 0.0f, v2, 0.0f, v3, 0.0f, v4, 0.0f);
    music->InitStreamVolumes(settings->substream1MaxVolume / 255.0f, settings->substream2MaxVolume / 255.0f,
                             settings->substream3MaxVolume / 255.0f, settings->substream4MaxVolume / 255.0f, v1, v2,
                             v3, v4);
  }
  // Cleared first, so a level without its own bloom does not keep an old controller.
  m_pxBloomController = nullptr;
  CBloomEffect* bloom = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxBloomEffect : nullptr;
  // A multiplier of zero or less means the level has no bloom of its own.
  if (settings && settings->bloomMultiplier > 0.0f && bloom) {
    if (CBloomEffectController* controller = bloom->GetNewBloom(0)) {
      // Init comes before the assignments so that it cannot overwrite them.
      controller->Init();
      controller->m_fAttackSeconds = kLevelBloomAttackSeconds;
      controller->m_fSustainSeconds = kLevelBloomSustainSeconds;
      controller->m_xBloomData.diffRGB[0] = settings->bloomThreshold.r;
      controller->m_xBloomData.diffRGB[1] = settings->bloomThreshold.g;
      controller->m_xBloomData.diffRGB[2] = settings->bloomThreshold.b;
      controller->m_xBloomData.blur.mult = settings->bloomMultiplier;
      controller->m_xBloomData.blur.noof = settings->bloomPasses;
      controller->m_xBloomData.blur.bufWidth = settings->bloomWidth;
      controller->m_xBloomData.blur.bufHeight = settings->bloomHeight;
      m_pxBloomController = controller;
    }
  }
  CCutsceneManager* cutscenes = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
  // An opening that names no cutscene camera plays nothing: the level fades in as without one.
  CCutsceneCameraNode* opening = settings ? CutsceneCameraNodeOf(SectorNode(settings->openingCutscene)) : nullptr;
  // The opening is skipped when the level was entered from a saved game.
  if (opening && !g_globalData.m_uFlags.boLoadedSaveGame && cutscenes) {
    // The stream was started above, so it is paused rather than left playing under the cutscene.
    if (music) music->Pause();
    cutscenes->StartFullCutscene(opening, 1, 0, 0);
  } else {
    if (g_globalData.m_pxScreenFade)
      g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, kActivationFadeSeconds, nullptr, nullptr, 0, 0);
    if (g_globalData.m_pxPauseMenu && g_globalData.m_pxGameProgress) {
      // Has to happen before the next line reads the current objective's CRC, or a mini-game would
      // show the main level's objective.
      if (m_boMiniGameWorld) g_globalData.m_pxGameProgress->ClearCurrentObjectiveText();
      g_globalData.m_pxPauseMenu->ActivateObjectiveScreen(nullptr, nullptr, g_globalData.m_pxGameProgress->m_unCurrentObjectiveTextCRC);
    }
  }
  // Passing 1 switches excitement off when the level does not use it, so no earlier setting
  // carries over.
  if (music && settings) PassExcitement(music, settings, 1);
  // Last, because the lock depends on whether a cutscene was started above.
  SetFPSLock();
}

// The three managers are told of every pass. The effects, music, sounds and speech below are
// released in pass 0 only, so that they are not released twice.
void CGameMode_World::PreShutdown(int pass) {
  if (m_pxProjectileManager) m_pxProjectileManager->PreShutdown(pass);
  if (m_pxBlockManager) m_pxBlockManager->PreShutdown(pass);
  if (m_pxPickupManager) m_pxPickupManager->PreShutdown(pass);
  if (pass != 0) return;
  CECWorldSector* settings = GetWorldSectorSettings();
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  if (resident && resident->m_pxWibbleEffect) resident->m_pxWibbleEffect->StopWibble(kAllWibbles, 0.0f);
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) {
    // Excitement and the stream are stopped before the music group they play from is unloaded.
    music->EnableExcitement(0);
    music->StopStream(0.0f);
    if (settings) music->UnloadMusicGroup(settings->musicGroup);
  }
  if (m_pxSFXManager) {
    m_pxSFXManager->SetGlobalReverb(BSREVERBTYPE_NONE, 127, 127, 127, false);
    m_pxSFXManager->Shutdown();
  }
  CSpeechManager* speech = resident ? resident->m_pxSpeechManager : nullptr;
  if (speech && settings && settings->hasOwnSpeechData) speech->UnloadGroup((int)settings->speechGroup);
  // The crowd manager is a node of the world sector and not owned here, so the pointer is dropped
  // rather than deleted.
  m_pxFleeingCrowdManager = nullptr;
}

// Works the lock out afresh from the current state, so it can be called again whenever a cutscene
// starts or ends.
void CGameMode_World::SetFPSLock() {
  if (!IsParsed()) return;
  CECWorldSector* settings = GetWorldSectorSettings();
  CCutsceneManager* cutscenes = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
  const bool cutsceneRunning = cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE;
  // A mini-game world, a running cutscene or missing settings each lift the lock, whatever
  // lockAt30FPS says.
  if (m_boMiniGameWorld || cutsceneRunning || !settings || !settings->lockAt30FPS)
    UtilClearFPSLock();
  else
    UtilLockFPSTo30();
}

// --- The frame ---

void CGameMode_World::Update() {
  // A hidden level still has to update until it is parsed, since the transition world waits for
  // that. Once parsed it stands still until the handover.
  if (IsParsed() && m_boHidden) return;
  CGameMode_WorldBase::Update();
}

void CGameMode_World::Update_Main() {
  CGlobalData& g = g_globalData;
  if (m_pxAIManager) m_pxAIManager->Update();
  if (m_pxTriggerBoxManager) m_pxTriggerBoxManager->Update();
  if (m_pxMiniGameManager) m_pxMiniGameManager->Update();
  // From here on several managers are reached through the globals, which are null while no world
  // has update focus; hence the tests.
  if (g.m_pxProjectileManager) g.m_pxProjectileManager->Update();
  if (g.m_pxPickupManager) g.m_pxPickupManager->Update();
  if (g.m_pxLeafManager) g.m_pxLeafManager->Update();
  if (g.m_pxHotOrColdManager) g.m_pxHotOrColdManager->Update();
  if (m_pxSleepySeedLocator) m_pxSleepySeedLocator->Update();
  // The managers go first, so the base class update sees their results for this frame.
  CGameMode_WorldBase::Update_Main();
}

void CGameMode_World::EvalConditions() {
  const CCutsceneManager* cutscenes =
      g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
  // Script conditions are not evaluated during a cutscene; they are looked at again once it is
  // inactive.
  if (cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE) return;
  CGameMode_WorldBase::EvalConditions();
}

void CGameMode_World::PostUpdate_Main() {
  if (m_boHidden) return;
  if (g_globalData.m_pxWindManager) g_globalData.m_pxWindManager->Update();
  CGameMode_WorldBase::PostUpdate_Main();
}

void CGameMode_World::Input(int deviceStatus) {
  if (m_boHidden) return;
  CFMode::Input(deviceStatus);
  // The base class gets its input even before parsing is done, but the characters and the pause
  // button must wait for it.
  if (!IsParsed()) return;
  for (CPropMainCharacter* character : g_globalData.m_axMainCharacters)
    if (character) character->Input();
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  // Everything below concerns the pause menu alone. It cannot be opened during a fade, while the
  // lead character is in a death state, or once quitting is under way; the characters have already
  // had their input by then.
  if (!pause || !fade || fade->m_eFadeType != EFADETYPE_NONE) return;
  if (lead && lead->IsInDeathState()) return;
  if (pause->m_boQuitToFrontend || pause->m_boWaitForQuitSavingToFinish) return;
  CFController* controller = pause->m_pxController;
  // The edge of channel 0 is used rather than its duration, so holding the button does not open
  // the menu again and again.
  if (controller && controller->channels && controller->fNoofInputs > 0 && controller->channels[0] &&
      controller->channels[0]->edge)
    ActivatePauseMenu();
}

void CGameMode_World::ActivatePauseMenu() {
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  if (!pause) return;
  // Counted before the tests below, so an attempt refused during a race cutscene is included.
  ++m_nPauseMenuActivations;
  CCutsceneManager* cutscenes = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
  if (cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE) {
    CECWorldSector* settings = GetWorldSectorSettings();
    const int level = settings ? settings->levelReferenceName : 0;
    // A range test, so it relies on the order of the level enumeration: any level placed between
    // these two races is covered as well. Pausing is refused there only while another cutscene
    // camera is queued.
    if (level >= EPSELEVEL_REFERENCE_NAME_QF_1_1_RACE && level <= EPSELEVEL_REFERENCE_NAME_QF_1_2_RACE &&
        cutscenes->m_queuedCutsceneCamera)
      return;
    pause->ActivateCutsceneMenu(nullptr, nullptr);
    return;
  }
  pause->ActivateVariableMenu(nullptr, nullptr);
}

// A button held while another mode had focus does not count as held: the first four channels start
// their presses again.
static void ClearPressDurations(CFController* controller) {
  if (!controller->channels) return;
  // Bounded by both limits: a controller with two inputs has only channels 0 and 1 reset.
  for (int i = 0; i < 4 && i < controller->fNoofInputs; ++i)
    if (controller->channels[i]) controller->channels[i]->duration = 0;
}

void CGameMode_World::GainedVisibility(TFModeStackFocusFlags flags) {
  CGameMode_WorldBase::GainedVisibility(flags);
  CGlobalData& g = g_globalData;
  if (flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT))
    for (CPropMainCharacter* character : g.m_axMainCharacters)
      if (character && character->Controller()) ClearPressDurations(character->Controller());
  if (flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE)) {
    // The globals follow the world that has update focus, so shared code works on this level's
    // managers, including after a mini-game world has held the focus.
    g.m_pxProjectileManager = m_pxProjectileManager;
    g.m_pxBlockManager = m_pxBlockManager;
    g.m_pxPickupManager = m_pxPickupManager;
    g.m_pxGrappleTargetManager = m_pxGrappleTargetManager;
    g.m_pxHotOrColdManager = m_pxHotOrColdManager;
    g.m_pxElectricConductorManager = m_pxElectricConductorManager;
  }
}

void CGameMode_World::LostVisibility(TFModeStackFocusFlags flags) {
  CGameMode_WorldBase::LostVisibility(flags);
  CGlobalData& g = g_globalData;
  if (flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE)) {
    // Taken back so that nothing reaches this level's managers through the globals while it is not
    // updating. The objects themselves live on until the destructor.
    g.m_pxProjectileManager = nullptr;
    g.m_pxBlockManager = nullptr;
    g.m_pxPickupManager = nullptr;
    g.m_pxGrappleTargetManager = nullptr;
    g.m_pxHotOrColdManager = nullptr;
    g.m_pxElectricConductorManager = nullptr;
  }
  // Done for the loss of any kind of focus, not just update, so a pad does not keep shaking under
  // a menu.
  for (CPropMainCharacter* character : g.m_axMainCharacters)
    if (character) character->StopRumble();
}

int CGameMode_World::SetCurrentSector(CFWorldSector* sector) {
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  // Excitement is passed on only for a real change to a non-null sector. The class test is also
  // what makes the static cast below valid.
  if (sector != currentSector && sector && music && sector->entityClass &&
      IsNormalSectorClass(sector->entityClass)) {
    CECNormalSector* environment = static_cast<CECNormalSector*>(sector->entityClass);
    CECWorldSector* level = GetWorldSectorSettings();
    // If the level uses the system and the new sector does not, the argument is 0 and the level's
    // excitement goes on. If neither uses it, the argument is 1 and excitement is switched off.
    PassExcitement(music, environment, !level || !level->useExcitementSystem);
  }
  return CGameMode_WorldBase::SetCurrentSector(sector);
}

int CGameMode_World::SetCurrentRoom(CFWorldNodeRoom* room) {
  // While room loading is suppressed the room asks for no sector loads.
  if (!room) return 0;
  // The count is saved, set to zero for the duration of the call and put back afterwards, so the
  // room asks for its sectors normally the next time it is entered.
  const int needed = room->noofSectorsNeeded;
  if (g_globalData.m_boSupressRoomSectorLoading) room->noofSectorsNeeded = 0;
  const int changed = CFMode_World::SetCurrentRoom(room);
  room->noofSectorsNeeded = needed;
  return changed;
}

// A camera node of the game's kinds, or null.
static CCameraBaseNode* AsCameraNode(CFWorldNode* node) { return node ? dynamic_cast<CCameraBaseNode*>(node) : nullptr; }

void CGameMode_World::SetCurrentCamera(CFWorldNode* camera) {
  if (!m_pxCameraManager) return;
  CCameraBaseNode* node = AsCameraNode(camera);
  // Only a null camera falls back to the default one. A node that is not one of the game's camera
  // kinds leaves node null, and that null is passed to the camera manager.
  if (!camera) {
    CECWorldSector* settings = GetWorldSectorSettings();
    if (!settings) return;
    node = SectorNode<CCameraBaseNode>(settings->defaultCamera);
    CCameraBaseNode* restore = SectorNode<CCameraBaseNode>(settings->deathRestoreCamera);
    // The death restore camera takes precedence as the initial camera; without one, the default
    // camera serves for both.
    m_pxCameraManager->m_pxInitialCamera = restore ? restore : node;
  }
  // The switch is a cut, made with the constant blend method.
  m_pxCameraManager->SwitchToCamera(node, EPSESWITCH_CAM_TYPE_CUT, EPSEBLEND_METHOD_CONSTANT, kCameraBlendSeconds, 0, 0, 0,
                                    0, 0);
}

// --- Main characters and copies ---

void CGameMode_World::AddMainCharacter(CPropMainCharacter* character) {
  // The loop variable is a reference to the array entry, so assigning to it fills the global slot.
  // The first free slot is used, which makes the first character added to an empty table the lead.
  // With no free slot the character is not recorded.
  for (CPropMainCharacter*& slot : g_globalData.m_axMainCharacters)
    if (!slot) {
      slot = character;
      return;
    }
}

void CGameMode_World::RemoveMainCharacter(CPropMainCharacter* character) {
  for (CPropMainCharacter*& slot : g_globalData.m_axMainCharacters)
    if (slot == character) {
      // The slot is emptied and the others keep their places, so the next character added may take
      // it, slot 0 included.
      slot = nullptr;
      return;
    }
}

CFWorldNode* CGameMode_World::CloneNode(CFWorldNode* node, int detached, CFWorldSector* sector, int activate,
                                        CFWorldNode* relative, int flags) {
  if (!node) return nullptr;
  // Advances the shared random state by one step; the name below uses 15 of its upper bits, a
  // value from 0 to 32767 reduced to 0 to 999.
  bHoldRand = bHoldRand * 214013u + 2531011u;
  char name[16];
  // The number is padded with spaces, not zeros: 32007 gives 7 and the name "copy  7". At seven
  // characters it fits easily, but two copies can get the same name, so do not rely on it to find
  // one.
  snprintf(name, sizeof name, "copy%3d", (int)(((bHoldRand >> 16) & 0x7FFF) % 1000));
  CFWorldSector* own = node->sector;
  if (!sector) sector = own;
  // The copy is placed relative to the original only within the same sector. For another sector
  // without a given relative, null is passed on.
  if (!relative && sector == own) relative = node;
  const unsigned int wasCloned = node->nodeFlags.cloned;
  // The flag is raised on the original for the length of the replication, and its old value is
  // restored before the null test, so a failed copy leaves the original unchanged.
  node->nodeFlags.cloned = 1;
  CFWorldNode* copy = node->ReplicateNode(relative, sector, detached ? EFWORLDNODEATTACH_SIBLING : EFWORLDNODEATTACH_CHILD,
                                          name, flags, 0);
  if (copy) UtilSetFinishedRecursive(copy, 1);
  node->nodeFlags.cloned = wasCloned;
  if (!copy) return nullptr;
  copy->nodeFlags.saveStatus = 0;
  // Without activate, the copy keeps the visible and enabled flags it got from the replication.
  if (activate) {
    copy->nodeFlags.visible = 1;
    copy->nodeFlags.enabled = 1;
  }
  return copy;
}

// --- Hold state ---

void CGameMode_World::SetHoldState(unsigned int flags) {
  // While the lock is set both SetHoldState and ClearHoldState do nothing, so the present state
  // stays as it is.
  if (m_boLockHoldState) return;
  m_uUpdateFlags.allFlags = flags;
  // The flags say what keeps updating, while the props are given the inverse, what is to be held:
  // flags of 0x5 become a mask of 0xFFFFFFFA. Sectors that are not visible are passed over.
  for (int i = 0; i < noofSectors; ++i)
    if (sectors[i] && sectors[i]->sectorFlags.visible) SetHoldStateOnSector(sectors[i], ~flags);
  // When the player is held, projectiles in flight are destroyed rather than frozen.
  if (!m_uUpdateFlags.boPlayer && m_pxProjectileManager) m_pxProjectileManager->DestroyAllProjectiles();
}

void CGameMode_World::ClearHoldState() {
  if (m_boLockHoldState) return;
  // Read before the reset below, so that the props are released with the same mask they were held
  // with.
  const unsigned int old = m_uUpdateFlags.allFlags;
  for (int i = 0; i < noofSectors; ++i)
    if (sectors[i] && sectors[i]->sectorFlags.visible) ClearHoldStateOnSector(sectors[i], ~old);
  m_uUpdateFlags.allFlags = LEVEL_UPDATE_FLAGS_ALL;
}

// Every simulation-object node of the sector that is one of the game's props.
template <class F>
static void ForEachProp(CFWorldSector* sector, F f) {
  CFWorldNode* head = sector ? sector->firstNodeOfType[EFWORLDNODETYPE_SIMULATIONOBJECT] : nullptr;
  if (!head) return;
  // The walk ends at a null link or on coming back to the head, so it copes with an open list and
  // with a ring. The next link is read after f has run, so f must not remove or delete the node it
  // is given.
  CFWorldNode* node = head;
  do {
    if (CPropBase* prop = dynamic_cast<CPropBase*>(node)) f(prop);
    node = node->nextOfType;
  } while (node && node != head);
}

void CGameMode_World::SetHoldStateOnSector(CFWorldSector* sector, unsigned int mask) {
  ForEachProp(sector, [mask](CPropBase* prop) { prop->PrepareForHoldState(mask); });
}

void CGameMode_World::ClearHoldStateOnSector(CFWorldSector* sector, unsigned int mask) {
  ForEachProp(sector, [mask](CPropBase* prop) { prop->ReturnFromHoldState(mask); });
}

// The render states the level's drawing switches off.
static const unsigned int kRenderStateLighting = BDRENDERSTATE_LIGHTING, kRenderStateBackFaceCull = BDRENDERSTATE_BACKFACECULL,
                          kRenderStateAlphaBlend = BDRENDERSTATE_ALPHABLENDENABLE;

void CGameMode_World::RenderNodes() {
  if (m_boHidden) return;
  // Culling is switched off for the nodes' own drawing and again afterwards, since drawing them
  // may have changed it. Lighting and alpha blending are then switched off too, so later drawing
  // starts from a known state.
  bdSetRenderState(kRenderStateBackFaceCull, 0, 0);
  CGameMode_WorldBase::RenderNodes();
  bdSetRenderState(kRenderStateLighting, 0, 0);
  bdSetRenderState(kRenderStateAlphaBlend, 0, 0);
  bdSetRenderState(kRenderStateBackFaceCull, 0, 0);
}
