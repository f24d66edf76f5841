// The pause menu (see the header).
#include "CGameMode_PauseMenu.h"

#include "Cameras/CCameraManager.h"
#include "CGameMode_FullFrontEnd.h"
#include "CPauseMenuOptionScreens.h"
#include "CPauseMenuBonusItems.h"
#include "CPauseMenuCharacterEntry.h"
#include "feCore/fChangeFactor.h"
#include "CPauseMenuScreens.h"
#include "Effects/CWibbleEffect.h"
#include "bDisplay/renderState.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameOptions.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CLoadSaveManager.h"
#include "Game/CMusicHandler.h"
#include "Game/CPauseMenuScreen_MemoryCard.h"
#include "Game/CSFXManager.h"
#include "Game/CSpeechManager.h"
#include "Game/UtilNodes.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bSound/wave.h"
#include "feCore/CFController.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_DefaultParticleSystem.h"
#include "qexp_PauseMenuSector.h"

// Runs the in-game menu as one permanent mode that owns a single page object at a time. The
// Activate methods take focus, store the caller's callback and build a page through
// SetupPageByEnum; after that Update runs the page and switches to whatever page number it
// returns, until Deactivate gives focus and audio back. A page may close or replace itself from
// inside its own call, so closed pages are parked and deleted later. Quitting a level goes through
// a question page, an optional save and a screen fade, joined by flags that Update polls.
#define PAUSEMENU_NEW new ("File", 0, 0x1001)

namespace {
// In SetPollFlags and SetOpaqueFlags the first argument holds the wanted bits and the second the
// bits that may change; bits outside that mask keep their value.
const unsigned int kInputBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdateBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
const unsigned int kRenderBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
const int kMaxVisibleNodes = 100;
const float kQuitFadeSeconds = 1.0f;
const float kBubbleGravity = 300.0f;
// Indexed by EFrontEndSound, so the order must follow that enum.
const char* const kFrontEndSounds[4] = {"s_move.wav", "s_select.wav", "s_cancel.wav", "s_menu_back.wav"};

bool OnTheStack(const CFMode* mode) {
  if (!feModeStack) return false;
  for (int i = 0; i < feModeStack->stackSize; ++i)
    if (feModeStack->stack[i] == mode) return true;
  return false;
}

// Null when no level is loaded, as over the front end, so callers must test the result.
CSFXManager* LevelSFX() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

/// The current level's active camera: its position, forward and up vectors; 0 without one.
int LevelCamera(float* position, float* forward, float* up) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  const CCameraBaseNode* camera = cameras ? cameras->m_pxActiveCamera : nullptr;
  // On failure the outputs are left untouched; callers fill in default vectors first and may then
  // ignore the result.
  if (!camera || !camera->transform) return 0;
  for (int i = 0; i < 3; ++i) position[i] = camera->transform->position[i];
  // The rotation works on four-component vectors.
  const float f[4] = {0.0f, 0.0f, 1.0f, 0.0f}, u[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  float fo[4], uo[4];
  bmVanillaQuatRotateVector2(fo, camera->transform->orientation, f);
  bmVanillaQuatRotateVector2(uo, camera->transform->orientation, u);
  for (int i = 0; i < 3; ++i) forward[i] = fo[i], up[i] = uo[i];
  return 1;
}

/// The bubble point before the camera and the camera's up vector (the origin and y without a camera).
void BubblePoint(float* point, float* up) {
  float position[3] = {0, 0, 0}, forward[3] = {0, 0, 1};
  up[0] = 0.0f, up[1] = 1.0f, up[2] = 0.0f;
  LevelCamera(position, forward, up);
  for (int i = 0; i < 3; ++i)
    point[i] = position[i] + forward[i] * PAUSE_MENU_TRANSITION_BUBBLE_DIST_Z + up[i] * PAUSE_MENU_TRANSITION_BUBBLE_DIST_Y;
}

// Null for a missing node or one that is not a particle system; the effect is then started without
// any tuning.
CECDefaultParticleSystem* BubbleTuning(CFWorldNode* bubbles) {
  CFWorldNodeParticleSystem* system = dynamic_cast<CFWorldNodeParticleSystem*>(bubbles);
  return system ? system->Tuning() : nullptr;
}
}  // namespace

// A missing controller, an empty channel or a number out of range reads as not pressed, so pages
// need no checks of their own.
int PauseChannelPressed(const CFController* c, int channel) {
  return c && c->channels && channel >= 0 && channel < c->fNoofInputs && c->channels[channel] &&
         c->channels[channel]->edge;
}

// The depth compare that lets everything through.
static const unsigned int kDepthAlways = 1;

// True only with the front end present and no level loaded. It decides whether the world beneath
// keeps updating and whether a message page pauses the audio.
int PauseMenuOverFrontEnd() { return g_globalData.m_pxFullFrontEnd && !g_globalData.m_pxCurrentLevel; }

// An absent channel gives 0, the same as one whose value is 0.
int PauseChannelValue(const CFController* c, int channel) {
  return c && c->channels && channel >= 0 && channel < c->fNoofInputs && c->channels[channel]
             ? c->channels[channel]->value
             : 0;
}

CGameMode_PauseMenu::CGameMode_PauseMenu() : CGameMode_WorldBase(0, "PauseMenu") {
  modeFlags.permanent = 1;
  inputPriority = updatePriority = -10;
  renderPriority = 70;
  // Its pages run under the opaque modes that open them.
  inputBehaviour = updateBehaviour = renderBehaviour = EFMODEBEHAVIOUR_ALWAYS;
  maxVisibleNodes = kMaxVisibleNodes;
  SetWorld(PAUSEMENU_WORLD_NAME, "", nullptr);
}

CGameMode_PauseMenu::~CGameMode_PauseMenu() {
  // The page is deleted directly and not through DestroyCurrentScreen, which might only park it.
  delete m_pxCurrentScreen;
  m_pxCurrentScreen = nullptr;
  DeleteClosedScreens();
}

void CGameMode_PauseMenu::Pushed(void* context) {
  CGameMode_WorldBase::Pushed(context);
  // Polled for input and update, drawn only while a page is up.
  SetPollFlags(kInputBit | kUpdateBit, FMODESTACKFOCUS_ALL);
  SetOpaqueFlags(0, FMODESTACKFOCUS_ALL);
  // The world's package is asked for only if the world has not been parsed yet, so a later push
  // does not request it again.
  if (parseStatus == EFPARSESTATUS_NOTPARSED && fePackageHandler) {
    char packageName[160];
    frFormatName(packageName, sizeof packageName, "%s%s_vwtm", packagePath, worldName);
    fePackageHandler->SetPackagePriority(packageName, EFPACKAGEPRIORITY_NEEDED, this, 0);
  }
}

void CGameMode_PauseMenu::PostPop(void* context) {
  // Focus, audio and the page are given back before the base class takes its own part down.
  Deactivate(0);
  DeleteClosedScreens();
  CGameMode_WorldBase::PostPop(context);
}

void CGameMode_PauseMenu::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_WorldBase::PostLoadFixup(passNumber, sectorNum);
  // The sector class's reference is resolved in the fix-up passes; the pad is taken once it is.
  if (m_pxController || !worldSector) return;
  // Until the reference resolves to a controller node nothing is stored, and the next fix-up call
  // tries again.
  const CECPauseMenuSector* info = dynamic_cast<const CECPauseMenuSector*>(worldSector->entityClass);
  CFWorldNodeController* node = info ? dynamic_cast<CFWorldNodeController*>(info->controller.Node()) : nullptr;
  if (node) m_pxControllerNode = node, m_pxController = node->controller;
}

void CGameMode_PauseMenu::PreShutdown(int passNumber) {
  CGameMode_WorldBase::PreShutdown(passNumber);
  if (passNumber != 0) return;
  if (m_pxSFXManager) {
    m_pxSFXManager->SetGlobalReverb(BSREVERBTYPE_NONE, 127, 127, 127, false);
    m_pxSFXManager->Shutdown();
  }
}

void CGameMode_PauseMenu::PostScriptParse() {
  CGameMode_WorldBase::PostScriptParse();
  if (displayContext) displayContext->flags.flip = 0;
}

void CGameMode_PauseMenu::Input(int deviceStatus) {
  CGameMode_WorldBase::Input(deviceStatus);
  if (!m_boActive || !m_pxCurrentScreen || !g_globalData.m_boControllerValidated) return;
  // While this count is above zero, DestroyCurrentScreen parks a page instead of deleting it,
  // because one of the page's own methods is still running. Every call into a page that may close
  // it needs the same pair of lines.
  ++m_nInPageCall;
  m_pxCurrentScreen->Input();
  --m_nInPageCall;
}

CFWorldNode* CGameMode_PauseMenu::FindNode(const char* name) {
  if (!name) return nullptr;
  // Names are compared by the CRC of their lower-case form, so case does not matter.
  const unsigned int crc = bkStringLwrCRC(name, 0);
  // Registered nodes come before the world's own, and the first entry for a name wins. A name
  // registered with a null node returns null without a search of the world.
  for (int i = 0; i < m_nNodes; ++i)
    if (m_axNodes[i].crc == crc) return m_axNodes[i].node;
  if (!IsWorldParsed() || !bsTreeRoot) return nullptr;
  return CFMode_World::FindNodeByCrc(crc, nullptr, 1);
}

void CGameMode_PauseMenu::RegisterNode(const char* name, CFWorldNode* node) {
  // Once kMaxNodes entries are held, further names are ignored.
  if (!name || m_nNodes >= kMaxNodes) return;
  m_axNodes[m_nNodes++] = {bkStringLwrCRC(name, 0), node};
}

// --- Activation ---

int CGameMode_PauseMenu::Activate(int i_boEffects) {
  // An open menu refuses a second activation, and the 0 is passed on by the public Activate
  // methods. Callers must not expect their callback after it.
  if (m_boActive) return 0;
  CGlobalData& g = g_globalData;
  // What the game's audio was doing before the menu came up, so that closing it leaves that alone.
  m_boMusicPausedOnActivation = g.m_pxMusicHandler ? g.m_pxMusicHandler->m_boPaused : 0;
  m_boSpeechPausedOnActivation =
      g.m_pxResidentData && g.m_pxResidentData->m_pxSpeechManager ? g.m_pxResidentData->m_pxSpeechManager->m_boPaused : 0;
  m_boSFXPausedOnActivation = LevelSFX() ? LevelSFX()->m_boPaused : 0;
  // The three flags above must be read before this call, since it pauses the music, effects and
  // speech itself.
  SetPauseMenuFocus(1, 0);
  m_boActive = 1;
  // Reopened at once (within a frame of closing): no fade.
  m_fAlphaT = g.m_nFrameCounter <= m_nDeactivateFrame + 1 ? 1.0f : 0.0f;
  // The countdown passes 0 here and so opens without the wobble, the particles or the select
  // sound.
  if (i_boEffects) {
    CWibbleEffect* wibble = g.m_pxResidentData ? g.m_pxResidentData->m_pxWibbleEffect : nullptr;
    if (wibble) {
      CWibbleEffectData look;
      look.m_axCoordData[0].m_fFrequency = 1.0f;
      look.m_axCoordData[0].m_fUpdateSpeed = 0.03f;
      look.m_axCoordData[0].m_fAmplitude = 4.0f;
      look.m_axCoordData[1].m_fFrequency = 2.0f;
      look.m_axCoordData[1].m_fUpdateSpeed = 0.02f;
      look.m_axCoordData[1].m_fAmplitude = 3.0f;
      look.m_fFocusSize = 0.0f;
      look.m_fEdgeBlend = 0.1f;
      // Kept so that Deactivate can stop this very wibble; -1 stands for none.
      m_nWibbleIndex = wibble->StartWibble(-1.0f, 30.0f, 0.0f, &look, 0xC0000000u);
    }
    m_pxBubbles = FindNode("Bubble Spawn");
    m_pxParticles = dynamic_cast<CFWorldNodeEffect*>(FindNode("Volumetric Particles"));
    if (m_pxParticles) UtilSwitchOnEffectRecursive(m_pxParticles, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
    PlayFrontEndSound(EFRONTENDSOUND_SELECT);
  }
  return 1;
}

int CGameMode_PauseMenu::ActivatePage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context,
                                      int effects) {
  // Activation comes first, so a refused call leaves the open page's callback and context alone.
  // The page is built last, when callback, context and page number are already in place for its
  // constructor.
  if (!Activate(effects)) return 0;
  m_pfnCallBack = callback;
  m_pContext = context;
  m_eCurrentPage = page;
  SetupPageByEnum(page, 0);
  return 1;
}

int CGameMode_PauseMenu::ActivateVariableMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_VARIABLE, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateCutsceneMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_CUTSCENE, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateOptionsMenu(TPauseMenuPageCallback callback, void* context, int i_boStandalone) {
  if (!ActivatePage(EPAUSEMENUPAGE_OPTIONS, callback, context, 1)) return 0;
  // The page may have closed the menu while it was being built, which leaves a null pointer; the
  // cast passes null through and the setting is skipped. The activation still counts as
  // successful.
  if (CPauseMenuScreen_Options* page = dynamic_cast<CPauseMenuScreen_Options*>(m_pxCurrentScreen))
    page->m_boStandalone = i_boStandalone;
  return 1;
}

int CGameMode_PauseMenu::ActivateLoadGameMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_LOADGAME, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateSaveGameMenu(TPauseMenuPageCallback callback, void* context, int i_boCreateSave) {
  // Checked here as well as in Activate, so that a refused call does not change m_boCreateSave
  // under a page already open. The field is set before the page is built, so the constructor can
  // read it.
  if (m_boActive) return 0;
  m_boCreateSave = i_boCreateSave;
  return ActivatePage(EPAUSEMENUPAGE_SAVEGAME, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateBootcheckMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_BOOTCHECK, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateDetectSaveMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_DETECTSAVE, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateCharacterEntry(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_CHARENTRY, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateQuestionMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_QUESTION, callback, context, 1);
}

int CGameMode_PauseMenu::ActivateMessageMenu(TPauseMenuPageCallback callback, void* context,
                                             unsigned short* i_pszString) {
  if (!ActivatePage(EPAUSEMENUPAGE_MESSAGE, callback, context, 1)) return 0;
  if (CPauseMenuScreen_Message* page = dynamic_cast<CPauseMenuScreen_Message*>(m_pxCurrentScreen))
    page->SetString(i_pszString);
  return 1;
}

int CGameMode_PauseMenu::ActivateBonusItemsMenu(TPauseMenuPageCallback callback, void* context, int i_eLevel) {
  if (!ActivatePage(EPAUSEMENUPAGE_BONUSITEMS, callback, context, 1)) return 0;
  if (CPauseMenuScreen_BonusItems* page = dynamic_cast<CPauseMenuScreen_BonusItems*>(m_pxCurrentScreen))
    page->SetLevel(i_eLevel);
  return 1;
}

int CGameMode_PauseMenu::ActivateGameStatusMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_GAMESTATUS, callback, context, 1);
}

int CGameMode_PauseMenu::Activate321Go(TPauseMenuPageCallback callback, void* context) {
  if (m_boActive) return 0;
  m_pxActionList = nullptr;
  // The countdown's time and step are static and are wound back to three only here. A countdown
  // restored through Update's override path does not come this way.
  CPauseMenuScreen_321Go::m_fTimer = 3.0f;
  CPauseMenuScreen_321Go::m_eCountdownState = E321GO_THREE;
  if (!ActivatePage(EPAUSEMENUPAGE_321GO, callback, context, 0)) return 0;
  // The level keeps running beneath the countdown.
  SetOpaqueFlags(0, kUpdateBit);
  return 1;
}

int CGameMode_PauseMenu::ActivateInfoScreen(TPauseMenuPageCallback callback, void* context, unsigned int i_unStringCRC) {
  if (!i_unStringCRC) return 0;
  // While the quit question is pending the request is stored and 0 returned;
  // HandleDeferredInfoAndObjectiveScreens opens it later if the player stays.
  if (m_boQuittingGame) {
    m_boDeferredInfoTextDuringQuit = 1;
    m_pxSavedDeferredCallback = callback, m_pxSavedDeferredContext = context;
    m_unSavedInfoTextCRC = i_unStringCRC;
    return 0;
  }
  if (m_boActive) return 0;
  m_pxActionList = nullptr;
  if (!ActivatePage(EPAUSEMENUPAGE_INFO, callback, context, 1)) return 0;
  if (CPauseMenuScreen_Info* page = dynamic_cast<CPauseMenuScreen_Info*>(m_pxCurrentScreen))
    page->SetString(i_unStringCRC);
  return 1;
}

int CGameMode_PauseMenu::ActivateObjectiveScreen(TPauseMenuPageCallback callback, void* context,
                                                 unsigned int i_unStringCRC) {
  if (!i_unStringCRC) return 0;
  if (m_boQuittingGame) {
    // No text CRC is stored here, unlike for the info screen: the current objective is read from
    // the game progress when the screen is opened.
    m_boDeferredObjectiveTextDuringQuit = 1;
    m_pxSavedDeferredCallback = callback, m_pxSavedDeferredContext = context;
    return 0;
  }
  if (m_boActive) return 0;
  m_pxActionList = nullptr;
  if (!ActivatePage(EPAUSEMENUPAGE_OBJECTIVES, callback, context, 1)) return 0;
  if (CPauseMenuScreen_Objectives* page = dynamic_cast<CPauseMenuScreen_Objectives*>(m_pxCurrentScreen))
    page->SetString(i_unStringCRC);
  return 1;
}

int CGameMode_PauseMenu::HandleDeferredInfoAndObjectiveScreens() {
  CGameMode_PauseMenu* p = g_globalData.m_pxPauseMenu;
  if (!p) return 0;
  // Copied to locals because the fields are cleared before the screen is opened.
  TPauseMenuPageCallback callback = p->m_pxSavedDeferredCallback;
  void* context = p->m_pxSavedDeferredContext;
  int result = 0;
  // Info goes before objectives, and one call opens at most one of them. m_boQuittingGame must be
  // 0 by now, or the request would simply be deferred again.
  if (p->m_boDeferredInfoTextDuringQuit) {
    p->m_boDeferredInfoTextDuringQuit = 0;
    p->m_pxSavedDeferredCallback = nullptr, p->m_pxSavedDeferredContext = nullptr;
    result = p->ActivateInfoScreen(callback, context, p->m_unSavedInfoTextCRC);
  } else if (p->m_boDeferredObjectiveTextDuringQuit) {
    p->m_boDeferredObjectiveTextDuringQuit = 0;
    p->m_pxSavedDeferredCallback = nullptr, p->m_pxSavedDeferredContext = nullptr;
    // Without game progress the CRC is 0, which ActivateObjectiveScreen refuses.
    const unsigned int text = g_globalData.m_pxGameProgress ? g_globalData.m_pxGameProgress->m_unCurrentObjectiveTextCRC : 0;
    result = p->ActivateObjectiveScreen(callback, context, text);
  }
  return result;
}

// --- Focus, audio and sounds ---

void CGameMode_PauseMenu::SetPauseMenuFocus(int i_boTakeFocus, int i_boControllerRemoveMode) {
  if (i_boTakeFocus) {
    // With the front end up only its input is taken: it keeps animating beneath.
    const int inputOnly = PauseMenuOverFrontEnd() && !i_boControllerRemoveMode;
    // Opaque input keeps presses from the modes beneath; opaque update also halts them, which is
    // wanted over a level but not over the front end.
    SetOpaqueFlags(inputOnly ? kInputBit : kInputBit | kUpdateBit, kInputBit | kUpdateBit);
    SetPollFlags(kRenderBit, kRenderBit);
    // Clearing the mark makes the next call pause everything anew. In controller-remove mode it
    // stays, so audio that is already paused is not paused twice.
    if (!i_boControllerRemoveMode) m_boAudioPaused = 0;
    PauseAudio(1, 0);
    // The move is made only if the mode is on the stack, which OnTheStack checks by pointer.
    if (OnTheStack(this)) feModeStack->MoveMode(EFMODESTACKMOVETYPE_TOP, this, nullptr);
    if (m_pxController) m_pxController->ForceDebounce();
    return;
  }
  SetOpaqueFlags(0, kInputBit | kUpdateBit);
  // The render bit is not in the mask, so the mode goes on being drawn after it closes.
  // RenderNodes relies on that to show the bubbles released on closing.
  SetPollFlags(kInputBit | kUpdateBit, kInputBit | kUpdateBit);
  // A real close drops the callback and context; a controller removal keeps them for the page that
  // carries on afterwards.
  if (!i_boControllerRemoveMode) m_pfnCallBack = nullptr, m_pContext = nullptr;
  if (m_pxController) m_pxController->ForceDebounce();
  // The 1 marks a close, so audio that was paused before the menu opened stays paused.
  PauseAudio(0, i_boControllerRemoveMode ? 0 : 1);
}

void CGameMode_PauseMenu::PauseAudio(int i_boPause, int i_boClosedownPauseMenu) {
  CGlobalData& g = g_globalData;
  CMusicHandler* music = g.m_pxMusicHandler;
  CSFXManager* sfx = LevelSFX();
  CSpeechManager* speech = g.m_pxResidentData ? g.m_pxResidentData->m_pxSpeechManager : nullptr;
  if (i_boPause) {
    // m_boAudioPaused makes repeated calls harmless: a second pause or a second resume does
    // nothing.
    if (m_boAudioPaused) return;
    if (music) music->Pause();
    if (sfx) sfx->PauseSFX(1);
    if (speech) speech->PauseSpeechGroup(1);
    // Left at 0 to tell Update to pause the effects once more and then play the select sound.
    m_boSFXPaused = 0;
    m_boAudioPaused = 1;
    return;
  }
  if (!m_boAudioPaused) return;
  // Example: if the music was already paused when the menu opened, closing the menu leaves it so.
  // A page that merely does without paused audio passes 0 for i_boClosedownPauseMenu, and then all
  // three resume whatever their earlier state.
  if (music && !(i_boClosedownPauseMenu && m_boMusicPausedOnActivation)) music->Unpause();
  if (sfx && !(i_boClosedownPauseMenu && m_boSFXPausedOnActivation)) sfx->PauseSFX(0);
  if (speech && !(i_boClosedownPauseMenu && m_boSpeechPausedOnActivation)) speech->PauseSpeechGroup(0);
  m_boSFXPaused = 0;
  m_boAudioPaused = 0;
}

void CGameMode_PauseMenu::PlayFrontEndSound(EFrontEndSound sound) {
  // The unsigned cast turns a negative value into a very large one, so one comparison guards both
  // ends of the table.
  if (!g_globalData.m_boControllerInserted || (unsigned)sound > EFRONTENDSOUND_BUBBLEBACK) return;
  if (soundContext) soundContext->PlaySound(bkStringCRC(kFrontEndSounds[sound], 0), 255, 0);
}

void CGameMode_PauseMenu::PlayVolumeAdjustSound(int gameVariable) {
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  // Variables 1, 2 and 3 stand for music, effects and speech. The slider sound is played at the
  // very volume being adjusted, so the player hears the new level.
  if (!options || gameVariable < 1 || gameVariable > 3) return;
  const CGameOptionsData& o = options->m_xCurrentOptions;
  const int volume = gameVariable == 1 ? o.m_nMusicVolume : gameVariable == 2 ? o.m_nSFXVolume : o.m_nSpeechVolume;
  bsSetGlobalSampleVolume(255);
  const unsigned int crc = bkStringCRC("s_slider.wav", 0);
  // In a level the sound goes through the level's own manager; without one it falls back to the
  // front end's sound context.
  if (CSFXManager* sfx = LevelSFX()) {
    sfx->PlaySound(crc, (unsigned char)volume, nullptr, 0, 300.0f, 3000.0f);
    return;
  }
  CGameMode_FullFrontEnd* frontEnd = g_globalData.m_pxFullFrontEnd;
  if (frontEnd && frontEnd->soundContext) frontEnd->soundContext->PlaySound(crc, volume, 0);
}

// --- Pages ---

void CGameMode_PauseMenu::DeleteClosedScreens() {
  // The loop variable is a reference, so each slot is really emptied and can be used again. Call
  // this only when no page method is running, as a parked page may still be in use until then.
  for (CPauseMenuScreen*& screen : m_apxClosedScreens) {
    delete screen;
    screen = nullptr;
  }
}

void CGameMode_PauseMenu::DestroyCurrentScreen() {
  CPauseMenuScreen* screen = m_pxCurrentScreen;
  if (!screen) return;
  // Cleared before the delete, so nothing reached from the page's destructor finds it as the
  // current page.
  m_pxCurrentScreen = nullptr;
  if (!m_nInPageCall) {
    delete screen;
    return;
  }
  // A page closing itself from its own Update or Input goes once that call has returned.
  for (CPauseMenuScreen*& slot : m_apxClosedScreens)
    if (!slot) {
      slot = screen;
      return;
    }
  bkPrintf("PauseMenu: too many pages closed in one frame\n");
  delete m_apxClosedScreens[0];
  m_apxClosedScreens[0] = screen;
}

void CGameMode_PauseMenu::SetupPageByEnum(EPauseMenuPage page, int i_boOverideCall) {
  // The old page goes first, since the check further down keeps a new page only if the current
  // pointer is empty.
  DestroyCurrentScreen();
  CPauseMenuScreen* screen = nullptr;
  int pausesAudio = 1;
  switch (page) {
    case EPAUSEMENUPAGE_VARIABLE:
      UtilClearFPSLock();
      screen = PAUSEMENU_NEW CPauseMenuScreen_VariableMenu(this);
      break;
    case EPAUSEMENUPAGE_OPTIONS: screen = PAUSEMENU_NEW CPauseMenuScreen_Options(this); break;
    case EPAUSEMENUPAGE_CUTSCENE: screen = PAUSEMENU_NEW CPauseMenuScreen_CutsceneMenu(this); break;
    case EPAUSEMENUPAGE_EXITPAUSE: Deactivate(0); return;
    case EPAUSEMENUPAGE_EXITLEVEL:
      // The menu must be closed first, because ExitLevel opens the question page and Activate
      // refuses while the menu is active. Both happen in one frame, so the question appears
      // without a fade.
      Deactivate(0);
      ExitLevel();
      return;
    // One class serves both jobs: the second argument is 0 for loading and 1 for saving.
    case EPAUSEMENUPAGE_LOADGAME: screen = PAUSEMENU_NEW CPauseMenuScreen_LoadSaveGame(this, 0); break;
    case EPAUSEMENUPAGE_SAVEGAME: screen = PAUSEMENU_NEW CPauseMenuScreen_LoadSaveGame(this, 1); break;
    case EPAUSEMENUPAGE_BOOTCHECK: screen = PAUSEMENU_NEW CPauseMenuScreen_Bootcheck(this); break;
    case EPAUSEMENUPAGE_LICENSESCREENS:
      screen = PAUSEMENU_NEW CPauseMenuScreen_License(this);
      pausesAudio = 0;
      break;
    case EPAUSEMENUPAGE_321GO:
      // The flag is 1 when Update restores the countdown as an override page and 0 when it is
      // opened in the normal way.
      screen = PAUSEMENU_NEW CPauseMenuScreen_321Go(this, i_boOverideCall);
      pausesAudio = 0;
      break;
    case EPAUSEMENUPAGE_DETECTSAVE: screen = PAUSEMENU_NEW CPauseMenuScreen_DetectSave(this); break;
    case EPAUSEMENUPAGE_AUDIOOPTIONS: screen = PAUSEMENU_NEW CPauseMenuScreen_AudioOptions(this); break;
    case EPAUSEMENUPAGE_VIDEOOPTIONS: screen = PAUSEMENU_NEW CPauseMenuScreen_VideoOptions(this); break;
    case EPAUSEMENUPAGE_CONTROLLEROPTIONS: screen = PAUSEMENU_NEW CPauseMenuScreen_ControllerOptions(this); break;
    case EPAUSEMENUPAGE_QUESTION: screen = PAUSEMENU_NEW CPauseMenuScreen_Question(this); break;
    case EPAUSEMENUPAGE_MESSAGE:
      screen = PAUSEMENU_NEW CPauseMenuScreen_Message(this);
      // Over the front end a message leaves the audio running; in a level it pauses it.
      pausesAudio = !PauseMenuOverFrontEnd();
      break;
    case EPAUSEMENUPAGE_INFO:
      screen = PAUSEMENU_NEW CPauseMenuScreen_Info(this);
      pausesAudio = 0;
      break;
    case EPAUSEMENUPAGE_OBJECTIVES: {
      CPauseMenuScreen_Objectives* objectives = PAUSEMENU_NEW CPauseMenuScreen_Objectives(this);
      screen = objectives;
      // This gives the page a text when it is reached from another page; ActivateObjectiveScreen
      // sets its own afterwards.
      if (g_globalData.m_pxGameProgress)
        objectives->SetString(g_globalData.m_pxGameProgress->m_unCurrentObjectiveTextCRC);
      break;
    }
    case EPAUSEMENUPAGE_GAMESTATUS: screen = PAUSEMENU_NEW CPauseMenuScreen_GameStatus(this); break;
    // Update's page switch turns this number into the plain options page before calling here, so
    // no page object belongs to it.
    case EPAUSEMENUPAGE_OPTIONSSTANDALONE: pausesAudio = 0; break;
    case EPAUSEMENUPAGE_CHARENTRY: screen = PAUSEMENU_NEW CPauseMenuScreen_CharacterEntry(this); break;
    case EPAUSEMENUPAGE_BONUSITEMS: screen = PAUSEMENU_NEW CPauseMenuScreen_BonusItems(this); break;
    default:
      // A number that names no page (a stored one may): closed at once, so the menu does not take
      // the input and show nothing.
      bkPrintf("PauseMenu: page %d has no page object: the menu closes\n", (int)page);
      Deactivate(0);
      return;
  }
  // A page may have closed the menu already while it was built (a missing sector or set).
  if (m_boActive && !m_pxCurrentScreen) m_pxCurrentScreen = screen;
  else if (screen) {
    // Reached when the menu closed during construction, or when another page took the current
    // place meanwhile; either way the new page has no owner and goes.
    delete screen;
    screen = nullptr;
  }
  if (!screen) return;
  bkPrintf("PauseMenu: page %d opened\n", (int)page);
  // An alpha of exactly 0 means the menu has just opened with a fade; switching pages in an open
  // menu finds it higher and skips this. The overlay's fade lasts as long as m_fAlphaT takes to go
  // from 0 to 1: a speed of 4 would give 0.25 seconds.
  if (screen->m_pxOverlaySet && m_fAlphaT == 0.0f) {
    CFWorldNodeOverlay* root = screen->m_pxOverlaySet->rootOverlay;
    if (root) root->AlterColour(127, 127, 127, 0, 127, 127, 127, 127, 1.0f / PAUSE_FADE_SPEED, 0.0f, EFCHANGETYPE_NONE, 0);
  }
  StartBubbles();
  // Repeated for each page, because Activate pauses the audio for all of them and some pages want
  // it running again.
  PauseAudio(pausesAudio, 0);
}

int CGameMode_PauseMenu::Deactivate(int i_boStartBubbles) {
  DestroyCurrentScreen();
  // Activate compares this with its own frame: after a close in frame 100, opening in frame 100 or
  // 101 skips the fade, and 102 does not.
  m_nDeactivateFrame = g_globalData.m_nFrameCounter;
  m_fAlphaT = 1.0f;
  CWibbleEffect* wibble = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxWibbleEffect : nullptr;
  if (wibble && m_nWibbleIndex >= 0) wibble->StopWibble(m_nWibbleIndex, 0.0f);
  // Reset so that a second Deactivate does not stop a wibble that the menu no longer holds.
  m_nWibbleIndex = -1;
  if (m_pxParticles) UtilSwitchOffEffectRecursive(m_pxParticles, 1, 0, 0);
  m_eCurrentPage = EPAUSEMENUPAGE_NOOF;
  const int wasActive = m_boActive;
  if (wasActive) {
    // This also drops the callback and context, so a page that still needs them must use or copy
    // them before it closes the menu.
    SetPauseMenuFocus(0, 0);
    m_boActive = 0;
    if (i_boStartBubbles) StartBubbles();
  }
  // Tells the caller whether the menu was open; on a closed menu the clean-up above still runs,
  // but focus and audio are left alone.
  return wasActive;
}

// --- Bubbles ---

void CGameMode_PauseMenu::StartBubbles() {
  // Looked up here too, since a page opened without effects skips the search in Activate.
  if (!m_pxBubbles) m_pxBubbles = FindNode("Bubble Spawn");
  if (!m_pxBubbles) return;
  float point[3], up[3];
  BubblePoint(point, up);
  if (CECDefaultParticleSystem* tuning = BubbleTuning(m_pxBubbles)) {
    // Half of the system's particles are released for a page change: 64 would give 32.
    // StartSelectionBubbles uses an eighth, which would be 8.
    tuning->releaseNumber = tuning->noofParticles / 2;
    // Gravity points along the camera's up vector, so the bubbles rise on the screen even when the
    // camera is tilted.
    for (int i = 0; i < 3; ++i) tuning->gravity[i] = up[i] * kBubbleGravity;
  }
  UtilSwitchOnEffectRecursive(m_pxBubbles, point, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
}

void CGameMode_PauseMenu::StartSelectionBubbles(float screenX, float screenY) {
  // No search is made here, so a selection shows no bubbles until Activate or StartBubbles has
  // found the node.
  if (!m_pxBubbles) return;
  float position[3] = {0, 0, 0}, forward[3] = {0, 0, 1}, up[3] = {0, 1, 0};
  LevelCamera(position, forward, up);
  // The line from the camera through the screen point, 1000 units out: the screen point is taken as
  // a small offset across the view (overlay units against a 640-unit-wide screen at unit depth).
  float right[3] = {up[1] * forward[2] - up[2] * forward[1], up[2] * forward[0] - up[0] * forward[2],
                    up[0] * forward[1] - up[1] * forward[0]};
  float dir[3], len = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // With the default vectors, screen point (320, 0) gives direction (1, 0, 1), 45 degrees to the
    // side. Its length is about 1.414, so the bubbles start near (707, 0, 707).
    dir[i] = forward[i] + right[i] * (screenX / 320.0f) + up[i] * (screenY / 320.0f);
    len += dir[i] * dir[i];
  }
  // A zero direction gets length 1, which avoids a division by zero and puts the point at the
  // camera.
  len = len > 0.0f ? sqrtf(len) : 1.0f;
  float point[3];
  for (int i = 0; i < 3; ++i) point[i] = position[i] + dir[i] / len * 1000.0f;
  if (CECDefaultParticleSystem* tuning = BubbleTuning(m_pxBubbles)) {
    tuning->releaseNumber = tuning->noofParticles / 8;
    for (int i = 0; i < 3; ++i) tuning->gravity[i] = up[i] * kBubbleGravity;
  }
  UtilSwitchOnEffectRecursive(m_pxBubbles, point, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
}

void CGameMode_PauseMenu::RenderNodes() {
  if (g_globalData.m_pxResidentData) g_globalData.m_pxResidentData->RenderDisplayEffects();
  // Only for a closed menu: the node is moved at every draw, so the leftover bubbles follow the
  // camera while the game moves on.
  if (!m_boActive && m_pxBubbles && m_pxBubbles->transform) {
    // Bubbles released on closing rise in front of the camera.
    float point[3], up[3];
    BubblePoint(point, up);
    for (int i = 0; i < 3; ++i) {
      m_pxBubbles->transform->position[i] = point[i];
      if (m_pxBubbles->nextTransform) m_pxBubbles->nextTransform->position[i] = point[i];
    }
    if (CECDefaultParticleSystem* tuning = BubbleTuning(m_pxBubbles))
      for (int i = 0; i < 3; ++i) tuning->gravity[i] = up[i] * kBubbleGravity;
  }
  // The pages lie over the finished picture of the world beneath: nothing of its depth hides them.
  const unsigned int depthTest = bdGetRenderState(BDRENDERSTATE_ZTEST, nullptr);
  bdSetRenderState(BDRENDERSTATE_ZTEST, kDepthAlways, 0);
  CGameMode_WorldBase::RenderNodes();
  // The depth test is shared render state, so the value found on entry is put back for whatever is
  // drawn next.
  bdSetRenderState(BDRENDERSTATE_ZTEST, depthTest, 0);
}

// --- The frame ---

void CGameMode_PauseMenu::Update() {
  // Remembering the state before the base update lets the message be printed once, when the
  // failure happens, and not every frame.
  const EFParseStatus before = parseStatus;
  CGameMode_WorldBase::Update();
  if (parseStatus == EFPARSESTATUS_FAILED && before != EFPARSESTATUS_FAILED)
    bkPrintf("PauseMenu: the world '%s' could not be read: no page can open\n", worldName);
  // Pages that closed themselves during Input are freed here, before any page call starts.
  DeleteClosedScreens();
  CGlobalData& g = g_globalData;
  // Sounds started in the pausing frame stop; the menu's own sound is heard.
  if (m_boAudioPaused && !m_boSFXPaused) {
    if (CSFXManager* sfx = LevelSFX()) sfx->PauseSFX(1);
    m_boSFXPaused = 1;
    PlayFrontEndSound(EFRONTENDSOUND_SELECT);
  }
  // With no controller inserted the rest waits: the fade-in, the quit flags and the page itself.
  if (!g.m_boControllerInserted) return;
  // Serves a request raised since the last update, for example from a page's Input. The same test
  // at the end serves one raised by the page's own update in this frame.
  if (m_boReenablePauseMenu) {
    m_boReenablePauseMenu = 0;
    ActivateVariableMenu(nullptr, nullptr);
  }
  // QuitFadeCallback only raises this flag, which keeps the exit itself out of the fade's call.
  if (m_boQuitToFrontend) {
    m_boQuitToFrontend = 0;
    g.ExitToFrontend();
    return;
  }
  m_fAlphaT += CFSystem::deltaTSeconds * PAUSE_FADE_SPEED;
  if (m_fAlphaT > 1.0f) m_fAlphaT = 1.0f;
  // During the quit fade no page may run or open.
  if (m_boQuitFadingOut) return;
  if (m_boWaitForQuitSavingToFinish && g.m_pxLoadSaveManager &&
      g.m_pxLoadSaveManager->m_eCurrentStatus == ELOADSAVEDATASTATUS_UNLOADED) {
    // The save started by QuitGameCallback is over once the manager's status is back to unloaded;
    // only then does the level fade out.
    m_boWaitForQuitSavingToFinish = 0;
    QuitAndFadeOut();
  }
  if (!m_boActive || !m_pxCurrentScreen) return;
  if (!PauseMenuOverFrontEnd()) {
    // In a level, a page does not stay open under a screen fade: any darkness at all closes it.
    if (g.m_pxScreenFade && g.m_pxScreenFade->m_fFade > 0.0f) {
      ++m_nInPageCall;
      m_pxCurrentScreen->CloseMenu(0);
      --m_nInPageCall;
      DeleteClosedScreens();
      return;
    }
  } else {
    // Reset on every update with a page up, so the front end's attract timer cannot run out behind
    // the menu. The pointer is valid here because PauseMenuOverFrontEnd has just tested it.
    g.m_pxFullFrontEnd->ResetAttractTimer();
  }
  // Kept to tell afterwards whether this page is still the current one. The comparison holds
  // because a page replaced during its own call is parked and not freed, so a new page cannot get
  // the same address.
  CPauseMenuScreen* const running = m_pxCurrentScreen;
  ++m_nInPageCall;
  // A page stays up by returning the number in m_eCurrentPage and asks for another by returning
  // that page's number.
  const EPauseMenuPage next = running->Update();
  --m_nInPageCall;
  // A page replaced during its own update (a callback opened another one) has no say any more.
  const int stillShown = m_pxCurrentScreen == running;
  // If the load or save page closed the menu in its own update, the manager still gets an update
  // in this frame.
  if (!m_boActive && (next == EPAUSEMENUPAGE_LOADGAME || next == EPAUSEMENUPAGE_SAVEGAME) && g.m_pxLoadSaveManager)
    g.m_pxLoadSaveManager->Update();
  // A requested override page goes before whatever the running page returned.
  if (m_eOveridePage != EPAUSEMENUPAGE_NOOF) {
    const EPauseMenuPage page = m_eOveridePage;
    // The request is copied and cleared before the page is built, so one raised during
    // construction is not wiped out.
    m_pfnCallBack = m_pfnOverrideCallback, m_pContext = m_pxOverrideContext;
    m_eCurrentPage = page;
    m_eOveridePage = EPAUSEMENUPAGE_NOOF;
    m_pfnOverrideCallback = nullptr, m_pxOverrideContext = nullptr;
    SetupPageByEnum(page, 1);
    // A restored countdown runs over the live level, as it was opened.
    const int levelRuns = PauseMenuOverFrontEnd() || page == EPAUSEMENUPAGE_321GO;
    SetOpaqueFlags(levelRuns ? kInputBit : kInputBit | kUpdateBit, kInputBit | kUpdateBit);
    SetPollFlags(kRenderBit, kRenderBit);
    m_boActive = 1;
  } else if (m_boActive && stillShown && next != m_eCurrentPage) {
    if (next == EPAUSEMENUPAGE_LOADGAME) {
      // Reached from another page, the load page has no outside caller, so the mode supplies its
      // own callback to take the result.
      m_pfnCallBack = LoadSaveGameCallback, m_pContext = this;
      m_eCurrentPage = next;
      SetupPageByEnum(next, 0);
    } else if (next == EPAUSEMENUPAGE_OPTIONSSTANDALONE) {
      m_pContext = this;
      // Recorded as the plain options page, because the next update compares the page's return
      // value with this number.
      m_eCurrentPage = EPAUSEMENUPAGE_OPTIONS;
      SetupPageByEnum(EPAUSEMENUPAGE_OPTIONS, 0);
      if (CPauseMenuScreen_Options* options = dynamic_cast<CPauseMenuScreen_Options*>(m_pxCurrentScreen))
        options->m_boStandalone = 1;
    } else {
      m_eCurrentPage = next;
      SetupPageByEnum(next, 0);
    }
  }
  if (m_boReenablePauseMenu) {
    m_boReenablePauseMenu = 0;
    ActivateVariableMenu(nullptr, nullptr);
  }
  DeleteClosedScreens();
}

// --- The mode's own callbacks and quitting a level ---

void CGameMode_PauseMenu::LoadSaveGameCallback(const char*, void* result, void*) {
  // The result points to an int, and only 0 loads the game; a null pointer or any other value is
  // ignored.
  if (result && *static_cast<const int*>(result) == 0 && g_globalData.m_pxGameProgress)
    g_globalData.m_pxGameProgress->LoadSavedGame();
}

void CGameMode_PauseMenu::ExitLevel() {
  // Set before the question opens, so info and objective screens asked for meanwhile are deferred
  // and do not compete with it.
  m_boQuittingGame = 1;
  if (!ActivateQuestionMenu(QuitGameCallback, this)) return;
  CPauseMenuScreen_Question* question = dynamic_cast<CPauseMenuScreen_Question*>(m_pxCurrentScreen);
  if (!question) return;
  if (g_globalData.m_pxGameText)
    question->SetQuestionString(g_globalData.m_pxGameText->FindStringTableEntry("PAUSEMENU_QUITQUESTION"));
  // Starting on No means that a plain accept press keeps the player in the level.
  question->SetDefaultSelection(EQUESTIONITEM_NO);
}

void CGameMode_PauseMenu::QuitGameCallback(const char*, void* result, void* context) {
  CGameMode_PauseMenu* pause = static_cast<CGameMode_PauseMenu*>(context);
  const int answer = result ? *static_cast<const int*>(result) : 0;
  // Only the two closing answers act; a null result reads as 0, and any other reason is ignored
  // while the question stays open.
  if (!pause || (answer != EQUESTIONMENUREASON_CLOSEDYES && answer != EQUESTIONMENUREASON_CLOSEDNO)) return;
  if (pause->m_pxCurrentScreen) pause->m_pxCurrentScreen->CloseMenu(0);
  CGlobalData& g = g_globalData;
  if (answer == EQUESTIONMENUREASON_CLOSEDNO) {
    // The pause menu is reopened by Update and not here. If a deferred screen opens below,
    // Activate refuses the pause menu and the deferred screen is the one shown.
    pause->m_boReenablePauseMenu = 1;
    if (pause->m_boQuittingGame) {
      // Must be cleared before the deferred screens are handled, or they would be stored again
      // instead of opened.
      pause->m_boQuittingGame = 0;
      HandleDeferredInfoAndObjectiveScreens();
    }
    return;
  }
  CLoadSaveManager* manager = g.m_pxLoadSaveManager;
  if (manager && manager->m_boLevelReadyToSave && g.TransitionWorldOkForSaving() && !g.m_uFlags.boStoryMode &&
      g.m_uFlags.boSaveGameResident) {
    // A free-mode game saves before it leaves.
    manager->StartLoadSave(ELOADSAVEMODE_FREEMODE);
    // Update polls this flag and calls QuitAndFadeOut when the save is finished, so the fade is
    // not started here.
    pause->m_boWaitForQuitSavingToFinish = 1;
    manager->Update();
    return;
  }
  pause->QuitAndFadeOut();
}

void CGameMode_PauseMenu::QuitAndFadeOut() {
  // Focus is taken though no page is up, so that the level gets no input or update while the
  // screen darkens.
  SetPauseMenuFocus(1, 0);
  // The mode's own update polling is switched off for the fade; QuitFadeCallback switches it on
  // again, which Update needs to carry out the exit.
  SetPollFlags(0, kUpdateBit);
  if (g_globalData.m_pxScreenFade)
    g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, kQuitFadeSeconds, QuitFadeCallback, this, 0, 1);
  m_boQuitFadingOut = 1;
}

void CGameMode_PauseMenu::QuitFadeCallback(EScreenFadeReason reason, void* context) {
  // Only a completed fade leads on to the front end; one that ends for another reason changes
  // nothing here.
  if (reason != ESCREENFADEREASON_COMPLETED || !context) return;
  CGameMode_PauseMenu* pause = static_cast<CGameMode_PauseMenu*>(context);
  pause->SetPauseMenuFocus(0, 0);
  pause->SetPollFlags(kUpdateBit, kUpdateBit);
  // Releasing focus has just resumed the audio, so it is paused again to keep the level silent
  // until Update leaves it.
  pause->PauseAudio(1, 0);
  pause->m_boQuitToFrontend = 1;
  pause->m_boQuitFadingOut = pause->m_boQuittingGame = 0;
  // Screens waiting to be restored or opened belong to the level being left, so they are dropped
  // and cannot appear in the next one.
  pause->m_boRestoreInfoScreen = pause->m_boRestoreObjectiveScreen = 0;
  pause->m_boDeferredInfoTextDuringQuit = pause->m_boDeferredObjectiveTextDuringQuit = 0;
}
