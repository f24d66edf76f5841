// The stand-alone mini-game world (see the header).
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "CGameMode_MiniGame.h"

#include "CMusicHandler.h"
#include "CSpeechManager.h"
#include "CGameMode_ResidentData.h"
#include "CGameMode_ScreenFade.h"
#include "CGlobalData.h"
#include "GameServices.h"
#include "MiniGames/CMiniGameOverlaySet.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "feCore/CFController.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldSector.h"

namespace {

const unsigned int kInputPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdatePoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
const unsigned int kRenderPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
const float kResultsFadeSeconds = 0.15f;
const float kActivationFadeSeconds = 1.0f;

// The mode's one button: a repeating cross button.
_TFInputChannelDesc g_axMiniGameWorldInputs[1] = {{"Cross", "Repeating cross button", 4, 0, 0, 0}};
_TFInputBindingDesc gs_axMiniGameWorldInputBindings[] = {{0, BIINPUT_GAMECUBE_A, 0, 0}, {-1, 0, 0, 0}};

// Null while there is no resident data or it holds no speech manager, so callers must test the
// result.
CSpeechManager* SpeechManager() {
  return g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxSpeechManager : nullptr;
}

}  // namespace

CGameMode_MiniGame::CGameMode_MiniGame(int i_boPushHidden, int i_boFromFrontend)
    : CGameMode_World(0, "CGameMode_MiniGame", i_boPushHidden),
      m_pxMiniGameManager(nullptr),
      m_pxOverlaySector(nullptr),
      m_pxOverlaySet(nullptr),
      m_pxController(nullptr),
      m_pxCutsceneCamera(nullptr),
      m_pfnCallback(nullptr),
      m_pCallbackContext(nullptr),
      m_eState(EMINIGAME_STATE_NONE),
      m_fReadDelayTimer(0.0f) {
  // Started over a level, the level underneath gets neither input nor update.
  if (!i_boPushHidden) SetOpaqueFlags(kInputPoll | kUpdatePoll, kInputPoll | kUpdatePoll);
  // The mode starts with updates on and input off. GainedVisibility opens the input once the world
  // can be seen.
  SetPollFlags(kUpdatePoll, kInputPoll | kUpdatePoll);
  m_uMiniGameFlags.allFlags = 0;
  m_uMiniGameFlags.boFromFrontend = i_boFromFrontend ? 1 : 0;
  m_boMiniGameWorld = 1;
}

CGameMode_MiniGame::~CGameMode_MiniGame() {}

// The call names CGameMode_WorldBase, not the direct base class, so anything CGameMode_World does
// in its own version is passed by. Render does the same.
void CGameMode_MiniGame::Pushed(void* context) { CGameMode_WorldBase::Pushed(context); }

void CGameMode_MiniGame::Render() { CGameMode_WorldBase::Render(); }

void CGameMode_MiniGame::GlobalPackageLoaded() { CGameMode_World::GlobalPackageLoaded(); }

void CGameMode_MiniGame::PostScriptParse() {
  const CGameMode_World* previous = g_globalData.m_pxPreviousLevel;
  // Applies only when the previous level keeps its sectors in individual packages. This world's
  // package then joins that level's block group, and the settings are in place before the base
  // version runs.
  if (previous && previous->worldFlags.individualPackages && worldSector && worldSector->package && fePackageHandler) {
    CFPackage* package = worldSector->package;
    fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NEEDED, this, 0);
    package->SetReservedBlockGroup(bkStringCRC(previous->sectorPackageGroupName, 0));
    package->flags.poolMemory = 1;
  }
  CGameMode_World::PostScriptParse();
}

void CGameMode_MiniGame::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_World::PostLoadFixup(passNumber, sectorNum);
  // Only the last sector of the first pass goes on: with 3 sectors that is sectorNum 2. The
  // searches by name therefore run once for the whole world and not once for each sector.
  if (passNumber != fFirstFixupPassNumber || sectorNum != noofSectors - 1) return;
  m_pxOverlaySector = FindSectorByCrc(bkStringLwrCRC("Overlay Sector", 0));
  // The sector stands still until EnableOverlaySector(1) turns its updates on.
  if (m_pxOverlaySector) m_pxOverlaySector->pollFlags.update = 0;
  m_pxOverlaySet = dynamic_cast<CMiniGameOverlaySet*>((CFWorldNode*)FindNodeByCrc(bkStringLwrCRC("Overlay Set", 0), nullptr, 0));
  if (!m_pxController)
    m_pxController = CreateController(0, 1, g_axMiniGameWorldInputs, gs_axMiniGameWorldInputBindings);
}

void CGameMode_MiniGame::PreShutdown(int pass) {
  CGameMode_World::PreShutdown(pass);
  // The controller is kept until the last shutdown pass. Clearing the pointer makes Pressed answer
  // 0 from then on and lets a later fixup create a new one.
  if (pass == fLastShutdownPassNumber && m_pxController) {
    ReleaseController(m_pxController);
    m_pxController = nullptr;
  }
}

void CGameMode_MiniGame::Update_WaitingForGlobalPackage() {
  CGameMode_World::Update_WaitingForGlobalPackage();
  if (m_pxMiniGameManager && g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->m_boRenderLoadingText = 1;
}

void CGameMode_MiniGame::GainedVisibility(TFModeStackFocusFlags flags) {
  CGameMode_World::GainedVisibility(flags);
  // Input is opened once, when the mode gains the render focus. The debounce comes first so that a
  // button still held from before does not count as a new press.
  if ((flags.allFlags & kRenderPoll) && !(pollFlags.allFlags & kInputPoll)) {
    ForceDebounce();
    SetPollFlags(kInputPoll, kInputPoll);
  }
}

// Only sets the state; the next Update brings up the instructions. The fade-in starts only if the
// screen is at least partly faded out.
void CGameMode_MiniGame::WorldActivation() {
  CGameMode_World::WorldActivation();
  m_eState = EMINIGAME_STATE_INITIALISEINSTRUCTIONS;
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  if (fade && fade->m_fFade > 0.0f)
    fade->StartFade(EFADETYPE_FADEIN, kActivationFadeSeconds, nullptr, nullptr, 0, 0);
}

// Leave reads this flag to choose the transition world as the way out.
void CGameMode_MiniGame::TransitionWorldLoaded() { m_uMiniGameFlags.boTransitionAfter = 1; }

// --- The frame around the game ---

void CGameMode_MiniGame::EnableOverlaySector(int enable) {
  // Without an overlay sector nothing below happens, so the world is not paused or resumed from
  // here either.
  if (!m_pxOverlaySector) return;
  m_pxOverlaySector->pollFlags.update = enable ? 1 : 0;
  m_pxOverlaySector->SetVisible(enable);
  if (m_pxOverlaySet) m_pxOverlaySet->ShowNode(enable);
  // Showing the overlay stops the world's updates and hiding it starts them again, so callers need
  // no PauseWorld of their own.
  PauseWorld(enable);
}

// Changes the update bit alone. Input stays open, which is why the states that wait under an
// overlay, INSTRUCTIONS and RESULTS, are left from Input and not from Update.
void CGameMode_MiniGame::PauseWorld(int pause) { SetPollFlags(pause ? 0u : kUpdatePoll, kUpdatePoll); }

void CGameMode_MiniGame::PauseAudio(int pause, int restoreMusicSFX) {
  CGlobalData& g = g_globalData;
  CMusicHandler* music = g.m_pxMusicHandler;
  CSpeechManager* speech = SpeechManager();
  CSFXManager* sfx = g.m_pxCurrentLevel ? g.m_pxCurrentLevel->m_pxSFXManager : nullptr;
  if (pause) {
    if (music) music->Pause();
    if (sfx) sfx->PauseSFX(1);
    if (speech) speech->PauseSpeechGroup(1);
    return;
  }
  // The sound effects resume in either case. With restoreMusicSFX at 0 the music and the speech
  // stay paused, as Leave wants it.
  if (restoreMusicSFX) {
    if (music) music->Unpause();
    if (speech) speech->PauseSpeechGroup(0);
  }
  if (sfx) sfx->PauseSFX(0);
}

void CGameMode_MiniGame::EndGame(int i_boWin, CFWorldNode* i_pxCutsceneCamera, int i_boTransitionAfterCutscene) {
  if (m_uMiniGameFlags.boCanPopOff) return;
  m_eState = EMINIGAME_STATE_RESULTS;
  m_uMiniGameFlags.boWon = i_boWin ? 1 : 0;
  // The flag has two uses: it turns away a second EndGame, and it tells Update that state NONE now
  // means leaving and not the idle state before activation.
  m_uMiniGameFlags.boCanPopOff = 1;
  EnableOverlaySector(1);
  PauseAudio(1, 1);
  if (m_pxOverlaySet) m_pxOverlaySet->ShowItemsForScreen(ESCREEN_RESULTS);
  bkPrintf("CGameMode_MiniGame: the game is over (%s), its results are shown\n", i_boWin ? "won" : "lost");
  // Called with the results screen already chosen, so the callback can fill it in through
  // SetResultMessage, AddResultEntry and SetZPoints.
  if (m_pfnCallback) m_pfnCallback(EMINIGAMECALLBACKREASON_RESULTS, m_pCallbackContext);
  if (worldSector) worldSector->sectorFlags.enabled = 0;
  m_pxCutsceneCamera = i_pxCutsceneCamera;
  m_uMiniGameFlags.boTransitionAfterCutscene = i_boTransitionAfterCutscene ? 1 : 0;
}

// This and the setters below hand their value to the overlay set and drop it when the world has
// none.
void CGameMode_MiniGame::SetInstructions(unsigned int key) {
  if (m_pxOverlaySet) m_pxOverlaySet->SetInstructions(key);
}
void CGameMode_MiniGame::SetResultMessage(unsigned int key) {
  if (m_pxOverlaySet) m_pxOverlaySet->SetResultsTitle(key);
}
void CGameMode_MiniGame::AddResultEntry(unsigned int key, float value, int asPercent) {
  // The fraction is cut off, not rounded: 87.9 is passed on as 87.
  if (m_pxOverlaySet) m_pxOverlaySet->AddResultsItem(key, (int)value, asPercent);
}
void CGameMode_MiniGame::SetZPoints(int points) {
  // The set takes an unsigned number, so points must not be negative.
  if (m_pxOverlaySet) m_pxOverlaySet->SetZPoints((unsigned int)points);
}
void CGameMode_MiniGame::SetCarryOnMessage(unsigned int key) {
  if (m_pxOverlaySet) m_pxOverlaySet->SetCarryOnText(key);
}

void CGameMode_MiniGame::ShutdownMinigame() {
  if (feModeStack) feModeStack->ExtractMode(this, nullptr);
}

// An edge on channel 0 counts, not a held button. Without a controller, before the fixup or after
// the shutdown, the answer is 0.
int CGameMode_MiniGame::Pressed() const {
  const CFController* c = m_pxController;
  return c && c->channels && c->fNoofInputs > 0 && c->channels[0] && c->channels[0]->edge != 0;
}

void CGameMode_MiniGame::Input(int deviceStatus) {
  CGameMode_World::Input(deviceStatus);
  // A world without an overlay set has nothing that could hold the player back, so leaving is
  // allowed.
  const bool canExit = !m_pxOverlaySet || m_pxOverlaySet->CanExit();
  switch (m_eState) {
    case EMINIGAME_STATE_INSTRUCTIONS:
      m_fReadDelayTimer += CFSystem::deltaTSeconds;
      // Update set the timer to 0 when the instructions came up. A press within the first second
      // is not remembered; the player has to press again.
      if (m_fReadDelayTimer > MINIGAME_READ_DELAY_SECONDS && canExit && Pressed()) {
        EnableOverlaySector(0);
        PauseAudio(0, 1);
        m_eState = EMINIGAME_STATE_RUNNING;
        bkPrintf("CGameMode_MiniGame: the instructions are left, the game runs\n");
      }
      break;
    case EMINIGAME_STATE_RESULTS: {
      m_fReadDelayTimer += CFSystem::deltaTSeconds;
      if (!(m_fReadDelayTimer > MINIGAME_READ_DELAY_SECONDS && canExit && Pressed())) break;
      CCutsceneManager* cutscenes =
          g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
      // Needs both the camera and the cutscene manager; if either is missing, the fade below is
      // used instead.
      if (m_pxCutsceneCamera && cutscenes) {
        // Also turns updates back on, which Update needs to notice the end of the cutscene.
        EnableOverlaySector(0);
        PauseAudio(0, 1);
        m_eState = EMINIGAME_STATE_INCUTSCENE;
        cutscenes->StartFullCutscene(CutsceneCameraNodeOf(m_pxCutsceneCamera), 0, m_uMiniGameFlags.boTransitionAfterCutscene, 1);
      } else {
        // Resumes the world without hiding the overlay: the results stay in view during the fade,
        // while Update runs again and can see the fade end.
        PauseWorld(0);
        if (CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade) {
          fade->StartFade(EFADETYPE_FADEOUT, kResultsFadeSeconds, nullptr, nullptr, 0, 0);
          m_eState = EMINIGAME_STATE_FADEOUT;
        } else {
          // With no fade to wait for, the next Update goes straight to Leave.
          m_eState = EMINIGAME_STATE_NONE;
        }
      }
      break;
    }
    default:
      break;
  }
}

void CGameMode_MiniGame::Update() {
  CGameMode_World::Update();
  switch (m_eState) {
    case EMINIGAME_STATE_INITIALISEINSTRUCTIONS:
      if (!m_pxOverlaySector) break;
      // This stops further updates, but the current call still runs to its end, so the rest of the
      // setup must be done here. Input carries on from the INSTRUCTIONS state.
      EnableOverlaySector(1);
      PauseAudio(1, 1);
      m_fReadDelayTimer = 0.0f;
      if (m_pxOverlaySet) m_pxOverlaySet->ShowItemsForScreen(ESCREEN_INSTRUCTIONS);
      if (m_pfnCallback) m_pfnCallback(EMINIGAMECALLBACKREASON_BEGIN, m_pCallbackContext);
      m_eState = EMINIGAME_STATE_INSTRUCTIONS;
      bkPrintf("CGameMode_MiniGame: the instructions are shown\n");
      break;
    case EMINIGAME_STATE_INCUTSCENE: {
      const CCutsceneManager* cutscenes =
          g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
      // The cutscene is over when the manager is inactive and has no transition to follow; while
      // one is pending, this mode does not leave by itself. A missing manager counts as over.
      if (!cutscenes || (!cutscenes->m_cutsceneFlags.boTransitionAfter && cutscenes->m_cutsceneState == ECUTSCENESTATE_INACTIVE))
        m_eState = EMINIGAME_STATE_NONE;
      break;
    }
    case EMINIGAME_STATE_FADEOUT: {
      const CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
      // A fade of 1 is a fully covered screen, so the world is left only when the change cannot be
      // seen.
      if (!fade || fade->m_fFade >= 1.0f) m_eState = EMINIGAME_STATE_NONE;
      break;
    }
    case EMINIGAME_STATE_NONE:
      if (m_uMiniGameFlags.boCanPopOff) Leave();
      break;
    default:
      break;
  }
}

void CGameMode_MiniGame::Leave() {
  CGlobalData& g = g_globalData;
  EnableOverlaySector(0);
  // Resumes the sound effects only; music and speech stay paused for whatever comes next.
  PauseAudio(0, 0);
  if (m_pxMiniGameManager) m_pxMiniGameManager->DeactivateMiniGame();
  // Cleared so that later updates in state NONE do not leave a second time.
  m_uMiniGameFlags.boCanPopOff = 0;
  // Only a world started from a level has a level under it to return to; one reached any other way
  // (through a transition world from a start world) would leave nothing on screen, so it goes back to
  // the front end as one started from there does.
  if (m_uMiniGameFlags.boFromFrontend || (!m_uMiniGameFlags.boTransitionAfter && !m_pxMainWorld)) {
    // This branch is tested first, so a world started from the front end returns there even when
    // boTransitionAfter is set.
    if (g.m_pxCurrentLevel != this && feModeStack) feModeStack->ExtractMode(this, nullptr);
    g.ExitToFrontend();
  } else if (m_uMiniGameFlags.boTransitionAfter) {
    g.ActivateTransitionWorld(1, 1);
  } else {
    // Reached with both flags at 0 and m_pxMainWorld set: taking this mode off the stack uncovers
    // the level that started it.
    ShutdownMinigame();
  }
}
