// The transition world between two levels (see the header).
#include "CGameMode_TransitionWorld.h"
#include "Effects/CBloomEffect.h"

#include <stdio.h>
#include <string.h>

#include "CMusicHandler.h"
#include "CSpeechManager.h"
#include "CGameMode_World.h"
#include "CGlobalData.h"
#include "CLoadSaveManager.h"
#include "GameServices.h"
#include "UtilNodes.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldSector.h"

namespace {

// Each constant is a single bit, so they can be joined with | and passed to SetPollFlags or
// SetOpaqueFlags. Those calls take the new bit values first and then the mask of bits to change:
// (0, kRenderPoll) switches rendering off and leaves the other bits as they were.
const unsigned int kInputPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdatePoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
const unsigned int kPreRenderPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_PRERENDER);
const unsigned int kRenderPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
const unsigned int kPostRenderPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_POSTRENDER);
const unsigned int kFivePolls = kInputPoll | kUpdatePoll | kPreRenderPoll | kRenderPoll | kPostRenderPoll;

// Compares addresses only and never reads through the pointer, so Update may ask about a mode that
// has already left the stack and been deleted. A null mode counts as not on the stack.
bool IsOnModeStack(const CFMode* mode) {
  if (!feModeStack || !mode) return false;
  for (int i = 0; i < feModeStack->stackSize; ++i)
    if (feModeStack->stack[i] == mode) return true;
  return false;
}

// A dubious parse counts as finished too; otherwise the transition would wait on such a world for
// ever.
bool IsParsed(EFParseStatus status) { return status == EFPARSESTATUS_SUCCESS || status == EFPARSESTATUS_DUBIOUS; }

}  // namespace

CGameMode_TransitionWorld::CGameMode_TransitionWorld(const char* i_psTransWorld, const char* i_psNextWorld,
                                                     EPSETransitionType i_eTransitionType, int i_boFromFrontEnd)
    : CGameMode_WorldBase(0, "CGameMode_TransitionWorld"),
      m_pxMiniGameWorld(nullptr),
      m_pxGameWorld(nullptr),
      m_eTransitionType(i_eTransitionType),
      m_fTimeSinceActivated60ths(0.0f),
      m_pxNextWorld(nullptr) {
  m_sNextWorld[0] = 0;
  SetNextWorld(i_psNextWorld);
  m_uFlags.allFlags = 0;
  // Must come after the whole word is zeroed, or the flag would be lost.
  m_uFlags.boFromFrontEnd = i_boFromFrontEnd ? 1 : 0;
  // Only update is polled and nothing is opaque, so this world can load while the level still
  // plays and draws. SetupTransition turns rendering on later.
  SetPollFlags(kUpdatePoll, kFivePolls);
  SetOpaqueFlags(0, kFivePolls);
  SetWorld(i_psTransWorld ? i_psTransWorld : "", "", nullptr);
}

int CGameMode_TransitionWorld::SetNextWorld(const char* name) {
  m_sNextWorld[0] = 0;
  if (!name) return 1;
  // Reads at most 64 bytes. A name of 63 characters passes and has its terminator written to the
  // last byte, index 63; one of 64 or more yields 64 and is refused.
  const size_t length = strnlen(name, sizeof m_sNextWorld);
  if (length >= sizeof m_sNextWorld) {
    bkPrintf("CGameMode_TransitionWorld: the next world name is longer than %d characters and is refused; "
             "the transition ends in the front end\n",
             (int)sizeof m_sNextWorld - 1);
    return 0;
  }
  memcpy(m_sNextWorld, name, length);
  m_sNextWorld[length] = 0;
  return 1;
}

void CGameMode_TransitionWorld::Pushed(void* context) { CGameMode_WorldBase::Pushed(context); }

void CGameMode_TransitionWorld::GainedVisibility(TFModeStackFocusFlags flags) {
  CGameMode_WorldBase::GainedVisibility(flags);
  // The package is asked for only while nothing has been parsed yet, so gaining update again later
  // does not repeat the request.
  if (!flags.update || fixupStage != EFFIXUPSTAGE_PARSEHEADER || !fePackageHandler) return;
  if (parseStatus != EFPARSESTATUS_NOTPARSED) return;
  // Package names are at most 64 characters; a longer one names no package there could be.
  char packageName[sizeof packagePath + sizeof worldName + 8];
  // The buffer holds both parts and the five-character suffix without cutting, so the length test
  // below sees the true length. Path and world name together may therefore take 59 characters.
  snprintf(packageName, sizeof packageName, "%s%s_vwtm", packagePath, worldName);
  if (strlen(packageName) > 64) return;
  if (CFPackage* package = fePackageHandler->SetPackagePriority(packageName, EFPACKAGEPRIORITY_NEEDED, this, 0))
    package->SetReservedBlockGroup(bkStringCRC("TransWorld", 0));
}

int CGameMode_TransitionWorld::FixupSectors() {
  const CLoadSaveManager* loadSave = g_globalData.m_pxLoadSaveManager;
  // A running save may be using this world's reserved block as its buffer, so the fixups are put
  // off by returning 0. Without a load/save manager they go ahead.
  if (loadSave && loadSave->m_eCurrentMode != ELOADSAVEMODE_NOOF) return 0;
  return CGameMode_WorldBase::FixupSectors();
}

CECTransitionSector* CGameMode_TransitionWorld::GetSectorSettings() const {
  // Null before the sector exists and also when its entity class is of another kind, so callers
  // test the result.
  return worldSector ? dynamic_cast<CECTransitionSector*>(worldSector->entityClass) : nullptr;
}

void CGameMode_TransitionWorld::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_WorldBase::PostLoadFixup(passNumber, sectorNum);
  if (passNumber != fFirstFixupPassNumber || (bLanguage != BLANGUAGEID_UK && bLanguage != BLANGUAGEID_US)) return;
  const CECTransitionSector* settings = GetSectorSettings();
  if (CFWorldNode* subtitles = settings ? SectorNode(settings->subtitleOverlay) : nullptr) subtitles->ShowNode(0);
}

void CGameMode_TransitionWorld::PreShutdown(int pass) {
  CGameMode_WorldBase::PreShutdown(pass);
  // The base class sees every pass, but speech and sound effects are released in pass 0 alone.
  if (pass != 0) return;
  const CECTransitionSector* settings = GetSectorSettings();
  CSpeechManager* speech = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxSpeechManager : nullptr;
  // boGroupLoaded is set by LoadSpeechGroup, so a group that was never requested here is not
  // unloaded.
  if (m_uFlags.boGroupLoaded && settings && settings->hasSpeechData && speech) speech->UnloadGroup((int)settings->speechGroup);
  if (m_pxSFXManager) m_pxSFXManager->Shutdown();
}

int CGameMode_TransitionWorld::IsWorldPackageLoaded() const {
  const CFWorldSector* sector = worldSector;
  return sector && sector->package && sector->package->state == EFPACKAGESTATE_LOADED;
}

// --- The course of a transition ---

void CGameMode_TransitionWorld::InitBeforeTransition() {
  m_uFlags.boStart = 1;
  m_uFlags.boHoldStartFade = 0;
}

int CGameMode_TransitionWorld::ShowScreenFadeWaitText() { return 0; }

// Update asks this before it starts the closing fade. Being virtual, it lets a derived transition
// stay on screen longer than the loading needs.
int CGameMode_TransitionWorld::TransitionFinished() { return m_uFlags.boCanUnload; }

void CGameMode_TransitionWorld::ActivateAndLoadNextWorld(int i_boPerformSave, int i_boFromMinigame) {
  CGlobalData& g = g_globalData;
  InitBeforeTransition();
  // The pickups are copied while the level is still the current one; SetupTransition later makes
  // the globals give it up.
  if (g.m_pxCurrentLevel && g.m_pxGameProgress) {
    const CECWorldSector* settings = g.m_pxCurrentLevel->GetWorldSectorSettings();
    g.m_pxGameProgress->CopyLevelPickupStatusToGameProgress(settings ? settings->levelReferenceName : 0);
  }
  m_uFlags.boFromMinigame = i_boFromMinigame ? 1 : 0;
  m_uFlags.boWaitingForLoadSave = 0;
  if (i_boPerformSave) m_uFlags.boWaitingForLoadSave = m_uFlags.boSaveBeforeTransition = 1;
  // StartFade gets this object back as its context once the picture is black, so the mode must
  // stay alive until then.
  if (g.m_pxScreenFade)
    g.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, GAME_TRANSITION_FADE_SECONDS, &CGameMode_TransitionWorld::StartFade,
                                this, ShowScreenFadeWaitText(), 0);
  // Holds Update at its early return until SetupTransition has run and cleared the flag.
  m_uFlags.boWaitForLevelUnloaded = 1;
}

void CGameMode_TransitionWorld::StartFade(EScreenFadeReason reason, void* context) {
  if (reason != ESCREENFADEREASON_COMPLETED || !context) return;
  CGameMode_TransitionWorld* self = (CGameMode_TransitionWorld*)context;
  // The save takes the transition world's reserved block for its buffer, evicting what the block
  // holds: while the world still reads its script out of that block, the save waits for it.
  if (self->m_uFlags.boSaveBeforeTransition && self->fScriptStillRead())
    self->m_uFlags.boSaveWhenScriptRead = 1;
  else
    self->AfterFadeSaveCheck();
  // Set even when the save was put off. Update then leaves the flag standing until
  // boSaveBeforeTransition is cleared, and only after that fades in.
  self->m_uFlags.boStartFadeComplete = 1;
}

void CGameMode_TransitionWorld::AfterFadeSaveCheck() {
  CGlobalData& g = g_globalData;
  CGameMode_World* level = g.m_pxCurrentLevel;
  if (CGameProgress* progress = g.m_pxGameProgress) {
    // The level may be missing, for example when coming from the front end, so completion is
    // recorded only when its settings can be read.
    const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
    if (settings) progress->SetLevelComplete(settings->levelReferenceName, 0);
    CLevelProgress& l = progress->m_xCurrentLevelProgress;
    // Written before a save is started below; an overlong name is cut and still terminated.
    snprintf(l.m_szLoadingTransitionName, sizeof l.m_szLoadingTransitionName, "%s", worldName);
    l.m_eLoadingTransitionType = m_eTransitionType;
  }
  if (!m_uFlags.boSaveBeforeTransition) {
    SetupTransition();
    return;
  }
  // The old level stops drawing while the save runs.
  if (level) level->SetPollFlags(0, kRenderPoll);
  CLoadSaveManager* loadSave = g.m_pxLoadSaveManager;
  // Story mode and a resident free-mode save each have their own save modes, with a variant for
  // leaving a mini-game. With neither, there is nothing to save and the transition continues at
  // once.
  if (g.m_uFlags.boStoryMode && loadSave)
    loadSave->StartLoadSave(m_uFlags.boFromMinigame ? ELOADSAVEMODE_MINIGAMETRANSITION : ELOADSAVEMODE_TRANSITION);
  else if (g.m_uFlags.boSaveGameResident && loadSave)
    loadSave->StartLoadSave(m_uFlags.boFromMinigame ? ELOADSAVEMODE_FREEMODEMINIGAMETRANSITION
                                                     : ELOADSAVEMODE_FREEMODETRANSITION);
  else
    ContinueTransitionAfterSave();
  m_uFlags.boLoadSaveActive = 1;
}

void CGameMode_TransitionWorld::ContinueTransitionAfterSave() {
  SetupTransition();
  // Both flags are cleared after the setup: the first lets Update past its early return, the
  // second lets it start the fade-in.
  m_uFlags.boWaitingForLoadSave = 0;
  m_uFlags.boSaveBeforeTransition = 0;
}

void CGameMode_TransitionWorld::SetupTransition() {
  CGlobalData& g = g_globalData;
  m_uFlags.boActive = 1;
  SetPollFlags(kRenderPoll, kRenderPoll);
  if (g.m_pxCurrentLevel) {
    CGameMode_World* gameWorld = nullptr;
    CGameMode_World* miniGameWorld = nullptr;
    // The two worlds are remembered only so that Update can watch for them leaving the mode stack.
    g.ExitLevelFromTransition(&gameWorld, &miniGameWorld);
    m_pxGameWorld = gameWorld;
    m_pxMiniGameWorld = miniGameWorld;
    m_uFlags.boLevelsUnloaded = 0;
  } else {
    m_pxGameWorld = m_pxMiniGameWorld = nullptr;
    m_uFlags.boLevelsUnloaded = 1;
  }
  m_pxNextWorld = nullptr;
  // Update adds to this only once the old levels are gone and this world is parsed, so the
  // two-second minimum runs from then.
  m_fTimeSinceActivated60ths = 0.0f;
  m_uFlags.boWaitForLevelUnloaded = 0;
  m_uFlags.boLoadLevel = 1;
  if (g.m_pxResidentData && g.m_pxResidentData->m_pxBloomEffect) g.m_pxResidentData->m_pxBloomEffect->RemoveAllBlooms();
  UtilClearFPSLock();
}

void CGameMode_TransitionWorld::SetupFadeIn() {
  if (g_globalData.m_pxScreenFade)
    g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, GAME_TRANSITION_FADE_SECONDS, nullptr, nullptr, 0, 0);
  // Makes the fade-in happen once; Update would otherwise restart it each frame.
  m_uFlags.boStartFadeComplete = 0;
}

void CGameMode_TransitionWorld::Update() {
  CGameMode_WorldBase::Update();
  CGlobalData& g = g_globalData;
  // Picks up the save that StartFade put off while the script was still being read.
  if (m_uFlags.boSaveWhenScriptRead && !fScriptStillRead()) {
    m_uFlags.boSaveWhenScriptRead = 0;
    AfterFadeSaveCheck();
  }
  if (m_uFlags.boStartFadeComplete && !m_uFlags.boHoldStartFade) {
    if (!m_uFlags.boSaveBeforeTransition) SetupFadeIn();
    m_uFlags.boStart = 1;
  }
  if (!m_uFlags.boStart || m_uFlags.boWaitingForLoadSave || m_uFlags.boWaitForLevelUnloaded) return;
  if (!m_uFlags.boLevelsUnloaded) {
    if (!IsOnModeStack(m_pxGameWorld)) m_pxGameWorld = nullptr;
    if (!IsOnModeStack(m_pxMiniGameWorld)) m_pxMiniGameWorld = nullptr;
    if (!m_pxGameWorld && !m_pxMiniGameWorld) m_uFlags.boLevelsUnloaded = 1;
    // Returns even in the frame that finds both worlds gone, so loading begins in a later frame.
    return;
  }
  if (!IsParsed(parseStatus) || !m_uFlags.boActive) return;
  m_fTimeSinceActivated60ths += CFSystem::deltaT60ths;
  // Loading also waits until no level is current and the package handler is idle.
  if (m_uFlags.boLoadLevel && !g.m_pxCurrentLevel && !(fePackageHandler && fePackageHandler->flags.loading) &&
      m_fTimeSinceActivated60ths > GAME_TRANSITION_MIN_ACTIVE_60THS) {
    if (m_sNextWorld[0]) {
      m_pxNextWorld = g.LoadLevel(m_sNextWorld, 1, m_uFlags.boFromFrontEnd);
    } else {
      m_pxNextWorld = nullptr;
      m_uFlags.boCanUnload = 1;
    }
    // Cleared on both paths, so the next level is requested only once.
    m_uFlags.boLoadLevel = 0;
  }
  if (m_pxNextWorld && IsParsed(m_pxNextWorld->parseStatus)) m_uFlags.boCanUnload = 1;
  if (TransitionFinished()) {
    CGameMode_ScreenFade* fade = g.m_pxScreenFade;
    // The first pass always starts the fade. Later passes restart it only if no fade-out is
    // running and the screen is fully clear, as when another fade replaced it; at black, with
    // m_fFade at 1, nothing is restarted.
    if (fade && (!m_uFlags.boEndFade || (fade->m_eFadeType != EFADETYPE_FADEOUT && !(fade->m_fFade > 0.0f))))
      fade->StartFade(EFADETYPE_FADEOUT, GAME_TRANSITION_FADE_SECONDS, &CGameMode_TransitionWorld::CompletedFade, this,
                      0, 0);
    m_uFlags.boEndFade = 1;
  }
}

void CGameMode_TransitionWorld::CompletedFade(EScreenFadeReason reason, void* context) {
  if (reason != ESCREENFADEREASON_COMPLETED || !context) return;
  ((CGameMode_TransitionWorld*)context)->DeactivateAndRunNextWorld();
}

void CGameMode_TransitionWorld::DeactivateAndRunNextWorld() {
  CGlobalData& g = g_globalData;
  // Running the queue releases this mode: everything needed afterwards is taken first.
  CGameMode_World* next = m_pxNextWorld;
  if (feModeStack) feModeStack->ExtractMode(this, nullptr);
  // Cleared before the queue runs, so the global never points at a released mode. A newer
  // transition world stored there is left alone.
  if (g.m_pxTransitionWorld == this) g.m_pxTransitionWorld = nullptr;
  if (feModeStack) feModeStack->fRunActionQueue();
  if (next) {
    // Must precede WorldActivation and the next frame, since the level's Update, Input and
    // RenderNodes return early while it is hidden.
    next->m_boHidden = 0;
    next->SetPollFlags(kRenderPoll, kRenderPoll);
    next->SetOpaqueFlags(kInputPoll | kRenderPoll, kInputPoll | kRenderPoll);
    next->WorldActivation();
  } else {
    g.LoadFrontend();
  }
}

void CGameMode_TransitionWorld::LoadSpeechGroup() {
  const CECTransitionSector* settings = GetSectorSettings();
  CSpeechManager* speech = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxSpeechManager : nullptr;
  if (!settings || !settings->hasSpeechData || !speech) return;
  // Tells PreShutdown that there is a group to unload.
  m_uFlags.boGroupLoaded = 1;
  speech->LoadGroup((int)settings->speechGroup, SectorStringTable(settings->worldSpeechTable), 1);
}
