// The front-end mode (see the header).
#include "CGameMode_FullFrontEnd.h"

#include <stdio.h>
#include <string.h>

#include "CGameMode_Attract.h"
#include "CGroupFrontEndMenu.h"
#include "CPropFrontEndMenuBubble.h"
#include "Effects/CBloomEffect.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/UtilLoadingText.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "feCore/CFController.h"
#include "feCore/fChangeFactor.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "feCore/CFTransform.h"
#include "bInput/input.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const float FRONTEND_FADE_IN_TIME = 1.0f;
static const float FRONTEND_FADE_OUT_TIME = 2.0f;
// Seconds without input before the movie. The test is strictly greater, so exactly 30.0 still
// waits.
static const float FRONTEND_ATTRACT_IDLE_TIME = 30.0f;
static const float FRONTEND_ATTRACT_FADE_TIME = 0.5f;
static const float FRONTEND_RESTORE_FADE_TIME = 0.5f;
// Upper limit on the wait for the transition world to parse; after it the world is activated
// whatever its parse status.
static const float FRONTEND_TRANSITION_WAIT_TIME = 5.0f;
static const float FRONTEND_HINT_FADE_TIME = 1.0f;
static const float FRONTEND_DEBRIS_TIME = 30.0f;
// Chance per update, not per second, once the debris time has passed. At 60 updates a second it
// comes to about one success in 1.7 seconds.
static const float FRONTEND_DEBRIS_CHANCE = 0.01f;
static const float FRONTEND_DEBRIS_SPREAD = 400.0f;
static const float FRONTEND_DEBRIS_SPIN = 300.0f;
// The alpha moves by one per update, so this peak also sets the length of a fade: about 70 updates
// each way.
static const int FRONTEND_WAVE_MAX_ALPHA = 70;
// The largest finite float, so the bloom's sustain does not run out in practice; LostFocus ends it
// instead.
static const float FRONTEND_BLOOM_SUSTAIN = 3.4028235e38f;
static const int FRONTEND_BLOOM_THRESHOLD = 200;
static const float FRONTEND_BLOOM_MULTIPLIER = 1.5f;
static const float FRONTEND_MUSIC_FADE_TIME = 1.0f;
static const int FRONTEND_REVERB_LEVEL = 127;
static const unsigned char FRONTEND_BUBBLE_VOLUME = 225;
static const float FRONTEND_BUBBLE_MIN_RANGE = 300.0f;
static const float FRONTEND_BUBBLE_MAX_RANGE = 3000.0f;

static const char* const FRONTEND_SOUND_PACKAGE = "s_front_end";
static const char* const FRONTEND_LOGO_PACKAGE = "localfrontendlogo_world";
static const char* const FRONTEND_MUSIC_GROUP = "m_fnd";
static const char* const FRONTEND_MUSIC_TRACK = "mu_frontend.wav";
static const char* const FRONTEND_BUBBLE_SOUND = "s_fe_bubble.wav";
static const char* const FRONTEND_WATER_LOOPS[2] = {"s_fe_water_loop.wav", "s_fe_water_loop_2.wav"};
#define EUNLOCKABLE_CHEAT_ALLLEVELS 138

const char* const g_overlayNodeNames[FRONTEND_NOOF_WAVE_OVERLAYS] = {"bg wave 1", "bg wave 2", "bg wave 3", "bg wave 4",
                                                                     "bg wave 5", "bg wave 6", "bg wave 7", "bg wave 8"};

// Runs in parallel with g_anMiniGameBubbleUnlockables: index 4, the Sneaky bonus, goes with
// unlockable 43. An entry added or moved here needs the same change there. The names have to match
// the world's nodes, or the bubble is not found and is left out.
const char* const g_aszMiniGameBubbleNames[FRONTEND_NOOF_MINIGAME_BUBBLES] = {
    "Sneaky Very Easy Option", "Sneaky Easy Option",     "Sneaky Normal Option", "Sneaky Hard Option",
    "Sneaky Bonus Option",     "Junk Easy Option",       "Junk Normal Option",   "Junk Hard Option",
    "Junk Bonus Option",       "Asteroids Easy Option",  "Asteroids Bonus Option", "Shakey Easy Option",
    "Shakey Hard Option",      "Shakey Bonus Option"};
const int g_anMiniGameBubbleUnlockables[FRONTEND_NOOF_MINIGAME_BUBBLES] = {39, 40, 41, 42, 43, 44, 45,
                                                                          46, 47, 48, 49, 50, 51, 52};

// Indexed by EBonusTextures, so the order has to follow that enum: entry 22, for example, is
// bonus_locked. GetBonusTexture relies on it.
const char g_axBonusFilenames[EBONUS_TEXTURE_NOOF][FRONTEND_BONUS_FILENAME_LENGTH] = {
    "bonus_quillfin_1", "bonus_quillfin_2", "bonus_quillfin_3", "bonus_quillfin_4", "bonus_tobble_1",
    "bonus_tobble_2",   "bonus_tobble_3",   "bonus_tobble_4",   "bonus_nimbrel_1",  "bonus_nimbrel_2",
    "bonus_nimbrel_3",  "bonus_nimbrel_4",  "bonus_skin_1",     "bonus_skin_2",     "bonus_skin_3",
    "bonus_skin_4",     "bonus_skin_5",     "bonus_effect_1",   "bonus_effect_2",   "bonus_effect_3",
    "bonus_effect_4",   "bonus_effect_5",   "bonus_locked",     "bonus_char_quillfin", "bonus_char_tobble",
    "bonus_char_nimbrel", "bonus_char_giantnimbrel", "bonus_effect", "bonus_skin"};

// Lets GainedFocus and LostFocus act on changes of render focus only, ignoring those that concern
// just input or update.
static const unsigned int kRenderBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);

/// A bounded copy that always ends the text (a null source gives an empty text).
static void CopyName(char* to, int size, const char* from) { snprintf(to, (size_t)size, "%s", from ? from : ""); }

/// The screen fade has finished: a fade-out at black, a fade-in at clear, any other type at once.
static int ScreenFadeFinished() {
  const CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  // Without a screen fade every fade counts as finished, so the states that wait for one still
  // move on.
  if (!fade) return 1;
  if (fade->m_eFadeType == EFADETYPE_FADEOUT) return fade->m_fFade >= 1.0f;
  if (fade->m_eFadeType == EFADETYPE_FADEIN) return fade->m_fFade <= 0.0f;
  return 1;
}

// No callback is passed: the states poll ScreenFadeFinished instead. Without a screen fade the
// call does nothing.
static void StartScreenFade(EFadeType type, float seconds, int showWaitText) {
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(type, seconds, nullptr, nullptr, showWaitText, 0);
}

// Scales a draw so that 0 gives 0.0 and 32767 gives 1.0. The upper end is included, so the result
// should not be multiplied up and used as an array index.
static float RandomFraction() { return (float)bmVanillaRand() * (1.0f / 32767.0f); }

// --- Construction ---

CGameMode_FullFrontEnd::CGameMode_FullFrontEnd(unsigned int nFlags, const char* szName)
    : CGameMode_WorldBase(nFlags, szName),
      m_overlayItems{},
      m_pxCurrentMenu(nullptr),
      m_bubbleBurstEffect(nullptr),
      m_bubbleSpawnEffect(nullptr),
      m_pxSelectString(nullptr),
      m_pxBackString(nullptr),
      m_pxRotateString(nullptr),
      m_pxPlayString(nullptr),
      m_pxLocalFrontendPackage(nullptr),
      m_pxMenuTitle(nullptr),
      m_pxDurnelLogoOverlay(nullptr),
      m_pxQuillLogoOverlay(nullptr),
      m_boSelectActive(0),
      m_boBackActive(0),
      m_boRotateActive(0),
      m_boPlayActive(0),
      m_debris{},
      m_debrisPos{},
      m_debrisTimer(0.0f),
      m_sfxLoop{},
      m_soundPakIndex(nullptr),
      m_eState(ESTATE_NONE),
      m_szLevelToLoad{},
      m_szTransWorldToLoad{},
      m_currentWave{},
      m_waveAlpha{0, FRONTEND_WAVE_MAX_ALPHA},
      m_isWaveFadingUp{1, 1},
      m_boManualBubbleSpawn(0),
      m_boUpdateAttract(0),
      m_fCurrentAttractCounter(0.0f),
      m_boAttractPrep(0),
      m_eExitState(EFRONTEND_EXITSTATE_NOOF),
      m_boContinuingGame(0),
      m_boLevelIsMinigame(0),
      m_fTransitionLoadTimer(0.0f),
      m_apxBonusTextures{},
      m_apxMiniGameBubbles{} {
  g_globalData.m_pxFullFrontEnd = this;
  const unsigned int polls = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_PRERENDER);
  SetPollFlags(polls, polls);
  m_boAllowWidescreenAspectRatio = 0;
  m_boAllowWidescreenOverlays = 0;
  // Masking with 7 gives an index from 0 to 7, one for each of the eight wave overlays. The two
  // slots start at alpha 0 and 70, so one grows while the other fades.
  m_currentWave[0] = bmVanillaRand() & 7;
  // Draws again until the second slot differs, because two slots on one overlay would both write
  // its alpha.
  do {
    m_currentWave[1] = bmVanillaRand() & 7;
  } while (m_currentWave[1] == m_currentWave[0]);
  SetAttractUpdate(1);
}

CGameMode_FullFrontEnd::~CGameMode_FullFrontEnd() {
  // Cleared only while it still points to this mode, so a front end created later is not
  // unregistered.
  if (g_globalData.m_pxFullFrontEnd == this) g_globalData.m_pxFullFrontEnd = nullptr;
  // All sound is stopped before the sound package is given up, as playing channels may still use
  // its samples.
  bsStopAllSoundPatches();
  bsStopAllChannels();
  if (m_soundPakIndex && fePackageHandler) {
    // Undoes the flag set in Init, which kept the package from being flushed, before its priority
    // drops to not needed.
    m_soundPakIndex->flags.unflushable = 0;
    fePackageHandler->SetPackagePriority(m_soundPakIndex, EFPACKAGEPRIORITY_NOTNEEDED, nullptr, 1);
  }
}

// --- Engine hooks ---

void CGameMode_FullFrontEnd::PostLoadFixup(int fixupPass, int sectorNum) {
  CGameMode_WorldBase::PostLoadFixup(fixupPass, sectorNum);
  // Once every sector has had its last pass, so every node named is fixed up.
  if (fixupPass != fLastFixupPassNumber || sectorNum != noofSectors - 1) return;
  Init();
  RestoreSavedInfo();
  // Asked for with this mode as the owner; PreShutdown gives it up with the same owner on its last
  // pass.
  m_pxLocalFrontendPackage =
      fePackageHandler ? fePackageHandler->SetPackagePriority(FRONTEND_LOGO_PACKAGE, EFPACKAGEPRIORITY_NEEDED, this, 0) : nullptr;
  if (m_pxLocalFrontendPackage) {
    m_pxLocalFrontendPackage->flags.perLanguage = 1;
    m_pxLocalFrontendPackage->flags.temporary = 1;
    m_pxLocalFrontendPackage->flags.unflushable = 1;
  }
}

CFWorldNode* CGameMode_FullFrontEnd::FindNamedNode(const char* name) { return FindNode(name, nullptr, 1); }

// Gives null both when no node has the name and when the node is of another type, so callers need
// a single test.
template <class T>
static T* Find(CGameMode_FullFrontEnd* mode, const char* name) {
  return dynamic_cast<T*>(mode->FindNode(name, nullptr, 1).node);
}

// Looks up by name the nodes the mode drives and puts them in their starting state. A node the
// world lacks stays null, and the code that uses it later tests for that. It runs once every
// sector is fixed up, since the nodes may lie in any of them.
void CGameMode_FullFrontEnd::Init() {
  for (int i = 0; i < FRONTEND_NOOF_WAVE_OVERLAYS; ++i) {
    m_overlayItems[i] = Find<CFWorldNodeOverlay>(this, g_overlayNodeNames[i]);
    // Alpha 0 over 0 seconds takes effect without a fade, so only the two current waves become
    // visible through UpdateWaveOverlays.
    if (m_overlayItems[i]) m_overlayItems[i]->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
  }
  UpdateWaveOverlays();
  m_bubbleBurstEffect = Find<CFWorldNodeEffect>(this, "Bubble Burst");
  m_bubbleSpawnEffect = Find<CFWorldNodeEffect>(this, "Bubble Spawn");
  m_pxSelectString = Find<CFWorldNodeStringOverlay>(this, "SelectString");
  m_pxBackString = Find<CFWorldNodeStringOverlay>(this, "BackString");
  m_pxRotateString = Find<CFWorldNodeStringOverlay>(this, "RotateString");
  m_pxPlayString = Find<CFWorldNodeStringOverlay>(this, "PlayString");
  m_pxMenuTitle = Find<CFWorldNodeStringOverlay>(this, "Menu Label Overlay");
  m_pxDurnelLogoOverlay = Find<CFWorldNodeTextureOverlay>(this, "Durnel Logo");
  m_pxQuillLogoOverlay = Find<CFWorldNodeTextureOverlay>(this, "Quill Logo");
  // The nodes are numbered from 1, so index 0 holds debris1. Each is disabled until UpdateDebris
  // picks it, which also uses the enabled flag to tell which pieces are taken.
  for (int i = 0; i < FRONTEND_NOOF_DEBRIS; ++i) {
    char name[16];
    snprintf(name, sizeof name, "debris%d", i + 1);
    m_debris[i] = FindNamedNode(name);
    if (m_debris[i]) m_debris[i]->nodeFlags.enabled = 0;
  }
  // The centre around which debris is dropped. Without this node the position stays at zero and
  // the debris appears around the origin.
  if (CFWorldNode* pos1 = FindNamedNode("pos1"); pos1 && pos1->transform)
    for (int k = 0; k < 4; ++k) m_debrisPos[0][k] = pos1->transform->position[k];
  m_soundPakIndex =
      fePackageHandler ? fePackageHandler->SetPackagePriority(FRONTEND_SOUND_PACKAGE, EFPACKAGEPRIORITY_NEEDED, nullptr, 0) : nullptr;
  if (m_soundPakIndex) {
    m_soundPakIndex->flags.unflushable = 1;
    m_soundPakIndex->flags.temporary = 1;
  }
  // The hints are shown but fully transparent, so that EnableHintStrings can bring them in by
  // alpha. The active flags cleared below record that same hidden state and have to agree with it.
  for (CFWorldNodeStringOverlay* hint : {m_pxSelectString, m_pxBackString, m_pxRotateString, m_pxPlayString}) {
    if (!hint) continue;
    hint->ShowNode(1);
    hint->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
  }
  if (m_pxMenuTitle) m_pxMenuTitle->ShowNode(0);
  for (CFWorldNodeTextureOverlay* logo : {m_pxDurnelLogoOverlay, m_pxQuillLogoOverlay})
    if (logo) logo->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
  m_boSelectActive = m_boBackActive = m_boRotateActive = m_boPlayActive = 0;
  // The state is still NONE from the constructor, so this really changes it and starts the
  // fade-in. ChangeState ignores a request for the state already set.
  ChangeState(ESTATE_FADINGIN);
  g_globalData.m_uFlags.boStoryMode = 0;
  g_globalData.m_uFlags.boLoadedSaveGame = 0;
  for (int i = 0; i < FRONTEND_NOOF_MINIGAME_BUBBLES; ++i)
    m_apxMiniGameBubbles[i] = Find<CPropLockedFrontEndMenuBubble>(this, g_aszMiniGameBubbleNames[i]);
  m_boContinuingGame = 0;
  m_boLevelIsMinigame = 0;
  SetupBonusTextures();
}

// Sets up what belongs to the visible front end: a lasting bloom and the music. It runs again
// whenever render focus returns, so its work has to bear repeating.
void CGameMode_FullFrontEnd::GainedFocus(TFModeStackFocusFlags flags) {
  CGameMode_WorldBase::GainedFocus(flags);
  if (!(flags.allFlags & kRenderBit)) return;
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  // A null result, from a missing effect or no bloom to be had, skips only the bloom; the music
  // below still starts.
  if (CBloomEffectController* bloom = resident && resident->m_pxBloomEffect ? resident->m_pxBloomEffect->GetNewBloom(0) : nullptr) {
    bloom->Init();
    bloom->m_fAttackSeconds = 0.0f;
    bloom->m_fSustainSeconds = FRONTEND_BLOOM_SUSTAIN;
    for (int& threshold : bloom->m_xBloomData.diffRGB) threshold = FRONTEND_BLOOM_THRESHOLD;
    bloom->m_xBloomData.blur.mult = FRONTEND_BLOOM_MULTIPLIER;
  }
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (!music) return;
  // Focus comes back after every movie over the front end: the group is opened once.
  if (!m_boMusicGroupLoaded) m_boMusicGroupLoaded = music->LoadMusicGroup(FRONTEND_MUSIC_GROUP);
  if (m_boMusicGroupLoaded) PlayFrontEndMusic();
}

void CGameMode_FullFrontEnd::LostFocus(TFModeStackFocusFlags flags) {
  CGameMode_WorldBase::LostFocus(flags);
  if (!(flags.allFlags & kRenderBit)) return;
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  // Clears the bloom taken in GainedFocus. Without this, each return of focus would add another
  // one with an almost endless sustain.
  if (resident && resident->m_pxBloomEffect) resident->m_pxBloomEffect->RemoveAllBlooms();
}

void CGameMode_FullFrontEnd::PlayFrontEndMusic() {
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler)
    music->PlayStream(bkStringCRC(FRONTEND_MUSIC_TRACK, 0), FRONTEND_MUSIC_FADE_TIME, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f,
                      1.0f, 0.0f);
}

void CGameMode_FullFrontEnd::GlobalPackageLoaded() { CGameMode_WorldBase::GlobalPackageLoaded(); }

void CGameMode_FullFrontEnd::PreShutdown(int i_nPassNumber) {
  CGameMode_WorldBase::PreShutdown(i_nPassNumber);
  // Sound goes on the first pass and the logo package on the last, so the package stays in place
  // while the passes between still run.
  if (i_nPassNumber == 0) {
    if (CMusicHandler* music = g_globalData.m_pxMusicHandler) {
      // The stream is stopped before its group is unloaded, and the flag is cleared so that the
      // group is not unloaded twice.
      music->StopStream(FRONTEND_MUSIC_FADE_TIME);
      if (m_boMusicGroupLoaded) music->UnloadMusicGroup(FRONTEND_MUSIC_GROUP);
      m_boMusicGroupLoaded = 0;
    }
    if (m_pxSFXManager) {
      m_pxSFXManager->SetGlobalReverb(BSREVERBTYPE_NONE, FRONTEND_REVERB_LEVEL, FRONTEND_REVERB_LEVEL,
                                      FRONTEND_REVERB_LEVEL, false);
      m_pxSFXManager->Shutdown();
    }
    // The manager that played the loops has been shut down, so the pointers are dropped rather
    // than passed to it again.
    m_sfxLoop[0] = m_sfxLoop[1] = nullptr;
  }
  if (i_nPassNumber == fLastShutdownPassNumber && m_pxLocalFrontendPackage && fePackageHandler) {
    m_pxLocalFrontendPackage->flags.unflushable = 0;
    fePackageHandler->SetPackagePriority(m_pxLocalFrontendPackage, EFPACKAGEPRIORITY_NOTNEEDED, this, 0);
    m_pxLocalFrontendPackage = nullptr;
  }
}

void CGameMode_FullFrontEnd::Input(int i_nDeviceStatus) {
  CGameMode_WorldBase::Input(i_nDeviceStatus);
  // Menu input counts only in the ACTIVE state: during fades and while options are saved the
  // buttons do nothing here.
  if (m_eState != ESTATE_ACTIVE || !m_pxCurrentMenu) return;
  CFController* controller = m_pxCurrentMenu->GetController();
  if (m_boUpdateAttract && controller && controller->channels) {
    // Any non-zero channel up to and including START restarts the idle count. The second bound
    // keeps the scan inside controllers that have fewer inputs.
    for (int c = 0; c <= EPSEFRONT_END_CONTROLLER_ACTIONS_START && c < controller->fNoofInputs; ++c)
      if (controller->channels[c] && controller->channels[c]->value) m_fCurrentAttractCounter = 0.0f;
  }
  m_pxCurrentMenu->Input(i_nDeviceStatus);
}

void CGameMode_FullFrontEnd::PreRender() {
  if (m_eState == ESTATE_ACTIVE && m_pxCurrentMenu) m_pxCurrentMenu->PreRender();
}

void CGameMode_FullFrontEnd::Render() {
  // Loading text is drawn until the package is in. The base Render runs in all cases.
  if (parseStatus == EFPARSESTATUS_NOTPARSED || parseStatus == EFPARSESTATUS_PARSING)
    Render_WaitingForScript();
  else if (parseStatus == EFPARSESTATUS_LOADINGPACKAGE)
    Render_WaitingForGlobalPackage();
  CGameMode_WorldBase::Render();
}

void CGameMode_FullFrontEnd::RenderLoading() { UtilRenderLoadingText(0); }
void CGameMode_FullFrontEnd::Render_WaitingForScript() { RenderLoading(); }
void CGameMode_FullFrontEnd::Render_WaitingForGlobalPackage() { RenderLoading(); }

// --- The frame ---

void CGameMode_FullFrontEnd::Update_Main() {
  CGameMode_WorldBase::Update_Main();
  UpdateAttractTimer();
  if (m_pxSFXManager) {
    for (int i = 0; i < 2; ++i) {
      // An empty slot is tried again on every update until the manager returns a sound, so a loop
      // that cannot start at first begins later without further code.
      if (m_sfxLoop[i]) continue;
      const unsigned int crc = bkStringCRC(FRONTEND_WATER_LOOPS[i], 0);
      m_sfxLoop[i] = m_pxSFXManager->PlayAdvancedSound(crc, 255, 1, nullptr, nullptr, 0, 0, crc,
                                                      bkStringCRC(FRONTEND_SOUND_PACKAGE, 0), 0.0f);
    }
  }
  UpdateDebris();
  // Each state has a start method, run once by ChangeState, and an update method, run here every
  // frame. The update methods call ChangeState themselves when their wait is over.
  switch (m_eState) {
    case ESTATE_FADINGIN: UpdateStateFadingIn(); break;
    case ESTATE_ACTIVE: UpdateStateActive(); break;
    case ESTATE_FADINGOUT: UpdateStateFadingOut(); break;
    case ESTATE_SAVINGOPTIONS: UpdateStateSavingOptions(); break;
    default: break;
  }
  UpdateWaveOverlays();
}

// Works in two steps over several frames. While the prep flag is clear it counts idle time; past
// 30 seconds it silences the front end, starts a fade-out and sets the flag. Later calls take the
// second branch, which creates the movie mode and pushes it.
void CGameMode_FullFrontEnd::UpdateAttractTimer() {
  // A reset in progress freezes both the count and a movie already being prepared.
  if (!m_boUpdateAttract || g_globalData.m_xResetFlags.m_boResetInProgress) return;
  if (!m_boAttractPrep) {
    m_fCurrentAttractCounter += CFSystem::deltaTSeconds;
    if (m_fCurrentAttractCounter <= FRONTEND_ATTRACT_IDLE_TIME) return;
    m_fCurrentAttractCounter = 0.0f;
    if (CMusicHandler* music = g_globalData.m_pxMusicHandler) music->StopStream(0.0f);
    // The movie brings its own sound, so patches and channels are cut here. RestoreFrontEndMusic
    // starts the music and the water loops again afterwards.
    bsStopAllSoundPatches();
    bsStopAllChannels();
    StartScreenFade(EFADETYPE_FADEOUT, FRONTEND_ATTRACT_FADE_TIME, 0);
    m_boAttractPrep = 1;
    return;
  }
  if (!g_globalData.m_pxScreenFade || g_globalData.m_pxScreenFade->m_fFade <= 0.0f) return;
  m_fCurrentAttractCounter = 0.0f;
  // Cleared before the push, so that counting starts afresh from zero when the front end runs
  // again.
  m_boAttractPrep = 0;
  CGameMode_Attract* attract =
      new ("File", 0, 0x1001) CGameMode_Attract(m_pxCurrentMenu ? m_pxCurrentMenu->GetController() : nullptr);
  if (!attract) return;
  // Callback and context have to be set before PushMode, because the mode plays its movie and
  // calls back from within Pushed.
  attract->m_pfnCallback = AttractFinishedCallback;
  attract->m_pxContext = this;
  bkPrintf("CGameMode_FullFrontEnd: idle for %g s, the attract movie follows\n", FRONTEND_ATTRACT_IDLE_TIME);
  g_globalData.PushMode(attract);
}

// Places one drifting piece at a random spot once the timer is past 30 seconds and a draw
// succeeds. The timer restarts only after a piece has been placed.
void CGameMode_FullFrontEnd::UpdateDebris() {
  m_debrisTimer += CFSystem::deltaTSeconds;
  if (m_debrisTimer <= FRONTEND_DEBRIS_TIME) return;
  // A draw of 327 gives 0.00998 and passes; 328 gives 0.01001 and does not.
  if (RandomFraction() >= FRONTEND_DEBRIS_CHANCE) return;
  CFWorldNode* debris = m_debris[bmVanillaRand() % FRONTEND_NOOF_DEBRIS];
  // A missing piece or one already enabled leaves the timer alone, so the next update may try
  // another.
  if (!debris || debris->nodeFlags.enabled) return;
  const float u = RandomFraction(), v = RandomFraction();
  // X and z vary by up to 400 either way: a fraction of 0 gives +400, 0.5 gives 0 and 1 gives
  // -400. The height is kept from pos1.
  TBVector position = {m_debrisPos[0][0] + FRONTEND_DEBRIS_SPREAD - 2.0f * FRONTEND_DEBRIS_SPREAD * u, m_debrisPos[0][1],
                       m_debrisPos[0][2] + FRONTEND_DEBRIS_SPREAD - 2.0f * FRONTEND_DEBRIS_SPREAD * v, 1.0f};
  const float x = RandomFraction() * FRONTEND_DEBRIS_SPIN;
  const float y = RandomFraction() * FRONTEND_DEBRIS_SPIN;
  const float z = RandomFraction() * FRONTEND_DEBRIS_SPIN;
  TBQuaternion orientation;
  bmVanillaEulerToQuatXYZ(orientation, x, y, z);
  // The current and the next transform get the same pose, so the piece does not sweep across from
  // its old place.
  for (CFTransform* t : {debris->transform, debris->nextTransform}) {
    if (!t) continue;
    for (int k = 0; k < 4; ++k) t->position[k] = position[k];
    for (int k = 0; k < 4; ++k) t->orientation[k] = orientation[k];
    t->flags.dirtyTransform = 1;
  }
  debris->Teleport();
  debris->nodeFlags.enabled = 1;
  debris->nodeFlags.visible = 1;
  m_debrisTimer = 0.0f;
}

// Moves two slots through the ring of eight waves, each fading one overlay up and down and then
// taking the next. It counts updates, not seconds, so the pace follows the frame rate.
void CGameMode_FullFrontEnd::UpdateWaveOverlays() {
  for (int slot = 0; slot < 2; ++slot) {
    CFWorldNodeOverlay* overlay = m_overlayItems[m_currentWave[slot]];
    // A missing overlay is stepped over, one index per update; the slot keeps its alpha and
    // direction for the next one.
    if (!overlay) {
      m_currentWave[slot] = (m_currentWave[slot] + 1) & 7;
      continue;
    }
    if (m_isWaveFadingUp[slot]) {
      // From 0 the alpha reaches 70 after 70 updates; the 71st would make it 71, so it is held at
      // 70 and the slot turns downwards.
      if (++m_waveAlpha[slot] > FRONTEND_WAVE_MAX_ALPHA) {
        m_waveAlpha[slot] = FRONTEND_WAVE_MAX_ALPHA;
        m_isWaveFadingUp[slot] = 0;
      }
      overlay->AlterToAlpha((unsigned char)m_waveAlpha[slot], 0.0f, EFCHANGETYPE_NONE);
    } else if (--m_waveAlpha[slot] <= 0) {
      m_waveAlpha[slot] = 0;
      m_isWaveFadingUp[slot] = 1;
      // The mask wraps the index, so overlay 7 is followed by 0.
      m_currentWave[slot] = (m_currentWave[slot] + 1) & 7;
      if (CFWorldNodeOverlay* next = m_overlayItems[m_currentWave[slot]]) next->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
    } else {
      overlay->AlterToAlpha((unsigned char)m_waveAlpha[slot], 0.0f, EFCHANGETYPE_NONE);
    }
  }
}

// --- States ---

void CGameMode_FullFrontEnd::ChangeState(EState state) {
  // Asking for the current state does nothing, so a repeated request does not restart its fade or
  // its save.
  if (state == m_eState) return;
  // Stored before the start method runs, so that method already sees the new state.
  m_eState = state;
  switch (state) {
    case ESTATE_FADINGIN: StartStateFadingIn(); break;
    case ESTATE_ACTIVE: StartStateActive(); break;
    case ESTATE_FADINGOUT: StartStateFadingOut(); break;
    case ESTATE_SAVINGOPTIONS: StartStateSavingOptions(); break;
    default: break;
  }
}

void CGameMode_FullFrontEnd::StartStateFadingIn() { StartScreenFade(EFADETYPE_FADEIN, FRONTEND_FADE_IN_TIME, 0); }

void CGameMode_FullFrontEnd::UpdateStateFadingIn() {
  // The bubbles' locks are set and the menu opens for input only when the screen is clear.
  if (!ScreenFadeFinished()) return;
  SetupMinigameLockedStatus();
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (progress && progress->IsUnlocked(EUNLOCKABLE_CHEAT_ALLLEVELS)) progress->UnlockLevels();
  bkPrintf("CGameMode_FullFrontEnd: faded in, the front end is active\n");
  ChangeState(ESTATE_ACTIVE);
}

void CGameMode_FullFrontEnd::StartStateFadingOut() {
  // Stops the idle count and drops a movie being prepared, so that none is pushed over the exit.
  SetAttractUpdate(0);
  StartScreenFade(EFADETYPE_FADEOUT, FRONTEND_FADE_OUT_TIME, 1);
}

void CGameMode_FullFrontEnd::UpdateStateFadingOut() {
  // After extraction has been asked for, the mode may still be updated for a while; the flag keeps
  // the exit from being carried out again.
  if (!ScreenFadeFinished() || m_boExtractionQueued) return;
  switch (m_eExitState) {
    case EFRONTEND_EXITSTATE_GAMECREDITS:
      g_globalData.LoadGameCredits();
      break;
    case EFRONTEND_EXITSTATE_SHOP:
      g_globalData.LoadShop();
      break;
    case EFRONTEND_EXITSTATE_LOADLEVEL: {
      // Loading a level takes several updates: the first requests the transition world, the
      // following ones wait for it, and the last activates it and lets the mode go.
      if (!g_globalData.m_pxTransitionWorld) {
        // A new game uses the plain loading type and passes on whether the level is a minigame. A
        // continued game takes its type from the progress: the saved transition type if the save
        // was made in a transition, else the loading transition type, and the flag is 0.
        int type = EPSETRANSITION_TYPE_LOADING, flag = m_boLevelIsMinigame;
        if (m_boContinuingGame) {
          const CGameProgress* progress = g_globalData.m_pxGameProgress;
          const CLevelProgress* level = progress ? &progress->m_xCurrentLevelProgress : nullptr;
          const int fromTransition = progress && (progress->m_eSavedLoadMode == ELOADSAVEMODE_TRANSITION ||
                                                  progress->m_eSavedLoadMode == ELOADSAVEMODE_MINIGAMETRANSITION);
          type = !level ? EPSETRANSITION_TYPE_LOADING
                        : fromTransition ? level->m_eSavedTransitionType : level->m_eLoadingTransitionType;
          flag = 0;
        }
        g_globalData.LoadTransition(m_szTransWorldToLoad, m_szLevelToLoad, type, flag);
        m_fTransitionLoadTimer = 0.0f;
        return;
      }
      m_fTransitionLoadTimer += CFSystem::deltaTSeconds;
      // Waits only while the world is neither parsed nor overdue. If it takes 2 seconds, it is
      // activated after 2; if it does not finish, after 5.
      if (g_globalData.m_pxTransitionWorld->parseStatus != EFPARSESTATUS_SUCCESS &&
          m_fTransitionLoadTimer < FRONTEND_TRANSITION_WAIT_TIME)
        return;
      g_globalData.ActivateTransitionWorld(0, 0);
      break;
    }
    default:
      // No exit chosen (or the band, which is never chosen): the mode stays faded out.
      return;
  }
  // The mode stays on the stack until the queue runs: it asks once.
  m_boExtractionQueued = 1;
  if (feModeStack) feModeStack->ExtractMode(this, nullptr);
}

void CGameMode_FullFrontEnd::StartStateSavingOptions() {
  if (g_globalData.m_pxLoadSaveManager) g_globalData.m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_OPTIONS);
}

void CGameMode_FullFrontEnd::UpdateStateSavingOptions() {
  const CLoadSaveManager* manager = g_globalData.m_pxLoadSaveManager;
  // Saving is over when the manager's status is back at UNLOADED. Without a manager the state ends
  // on its first update.
  if (manager && manager->m_eCurrentStatus != ELOADSAVEDATASTATUS_UNLOADED) return;
  // The changes have been dealt with, so the mark that asks for a save is removed before the menu
  // is active again.
  g_globalData.m_uFlags.boOptionsChanged = 0;
  ChangeState(ESTATE_ACTIVE);
}

// --- Operations for the menus, bubbles and pages ---

void CGameMode_FullFrontEnd::LoadLevel(const char* i_szLevelToLoad, const char* i_szTransWorld) {
  // Both names are copied into the mode's own buffers because they are used only after the fade,
  // when the caller's strings may be gone.
  CopyName(m_szTransWorldToLoad, FRONTEND_NAME_LENGTH, i_szTransWorld);
  if (CGameProgress* progress = g_globalData.m_pxGameProgress)
    CopyName(progress->m_xCurrentLevelProgress.m_szLoadingTransitionName,
             (int)sizeof progress->m_xCurrentLevelProgress.m_szLoadingTransitionName, i_szTransWorld);
  CopyName(m_szLevelToLoad, FRONTEND_NAME_LENGTH, i_szLevelToLoad);
  // The exit is noted after the state change, which is early enough: it is first read by a later
  // update, once the fade is done. A second request during the fade does not restart it but does
  // replace the exit.
  ChangeState(ESTATE_FADINGOUT);
  m_eExitState = EFRONTEND_EXITSTATE_LOADLEVEL;
}

void CGameMode_FullFrontEnd::LoadShop() {
  ChangeState(ESTATE_FADINGOUT);
  m_eExitState = EFRONTEND_EXITSTATE_SHOP;
}

void CGameMode_FullFrontEnd::PlayCredits() {
  ChangeState(ESTATE_FADINGOUT);
  m_eExitState = EFRONTEND_EXITSTATE_GAMECREDITS;
}

void CGameMode_FullFrontEnd::SaveChangedOptions() { ChangeState(ESTATE_SAVINGOPTIONS); }

void CGameMode_FullFrontEnd::SetAttractUpdate(int i_boUpdate) {
  // Switching in either direction starts from zero, so time idled before does not count and a
  // half-prepared movie is forgotten.
  m_boAttractPrep = 0;
  m_fCurrentAttractCounter = 0.0f;
  m_boUpdateAttract = i_boUpdate;
}

void CGameMode_FullFrontEnd::EnableHintStrings(int i_boShowSelect, int i_boShowBack, int i_boShowRotate,
                                               int i_boShowPlay) {
  CFWorldNodeStringOverlay* const hints[4] = {m_pxSelectString, m_pxBackString, m_pxRotateString, m_pxPlayString};
  int* const recorded[4] = {&m_boSelectActive, &m_boBackActive, &m_boRotateActive, &m_boPlayActive};
  const int wanted[4] = {i_boShowSelect, i_boShowBack, i_boShowRotate, i_boShowPlay};
  for (int i = 0; i < 4; ++i) {
    // Only a changed wish starts a fade. A hint at 0 asked for with 1 fades to 127 over a second
    // and is recorded; asking with 1 again is skipped, so menus can call this every frame. A
    // missing hint is passed over and its record stays as it was.
    if (!hints[i] || wanted[i] == *recorded[i]) continue;
    hints[i]->ShowNode(1);
    hints[i]->AlterToAlpha(wanted[i] ? 127 : 0, FRONTEND_HINT_FADE_TIME, EFCHANGETYPE_NONE);
    *recorded[i] = wanted[i];
  }
}

// The original effect stays as a template and a replica is made beside the parent, in the parent's
// sector. Null without an effect or a parent.
CFWorldNode* CGameMode_FullFrontEnd::CopyEffect(CFWorldNodeEffect* effect, CFWorldNode* parent) {
  if (!effect || !parent) return nullptr;
  return effect->ReplicateNode(parent, parent->sector, EFWORLDNODEATTACH_SIBLING, "CopyOf%s", 0, 0);
}

// Writes the position to both transforms, so that the next one does not carry the copy back to
// where the template stood. The fourth component is left alone.
static void PlaceCopy(CFWorldNode* copy, const float* pos) {
  for (CFTransform* t : {copy->transform, copy->nextTransform}) {
    if (!t) continue;
    for (int k = 0; k < 3; ++k) t->position[k] = pos[k];
    t->flags.dirtyTransform = 1;
  }
}

// The copy is marked for deletion when it finishes, so nobody has to keep or free it. It is
// enabled last, after its position and flags are set.
static void StartCopy(CFWorldNode* copy) {
  UtilSetDeleteWhenFinishedRecursive(copy, 1);
  if (CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(copy)) effect->SetFlag(FEFFECTFLAG_RESTART, 0);
  copy->nodeFlags.enabled = 1;
}

void CGameMode_FullFrontEnd::BurstBubble(float* pos, CFWorldNode* parent) {
  CFWorldNode* copy = CopyEffect(m_bubbleBurstEffect, parent);
  if (!copy) return;
  // The copy may carry over a finished mark from the template; with it set, a copy that deletes
  // itself when finished could go before it was seen.
  UtilSetFinishedRecursive(copy, 0);
  if (pos) PlaceCopy(copy, pos);
  StartCopy(copy);
  if (m_pxSFXManager)
    m_pxSFXManager->PlaySound(bkStringCRC(FRONTEND_BUBBLE_SOUND, 0), FRONTEND_BUBBLE_VOLUME, nullptr, 0,
                              FRONTEND_BUBBLE_MIN_RANGE, FRONTEND_BUBBLE_MAX_RANGE);
}

void CGameMode_FullFrontEnd::SpawnRandomBubbles(CFWorldNode* parent) {
  // One spawn at a time: the flag stays set until BubbleSpawnCallBack reports that the effect has
  // finished, and calls until then do nothing.
  if (m_boManualBubbleSpawn || !m_bubbleSpawnEffect) return;
  CFWorldNode* copy = CopyEffect(m_bubbleSpawnEffect, parent);
  if (!copy) return;
  UtilSetFinishedRecursive(copy, 1);
  m_boManualBubbleSpawn = 1;
  // The parent can be used without a test here, since CopyEffect gives no copy for a null one.
  if (parent->transform) PlaceCopy(copy, parent->transform->position);
  if (CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(copy)) {
    // Attached before StartCopy enables the effect, so that its finish cannot be missed, which
    // would leave the flag set and block later spawns.
    effect->callback = BubbleSpawnCallBack;
    effect->callbackContext = this;
  }
  StartCopy(copy);
  UtilSetFinishedRecursive(copy, 0);
}

void CGameMode_FullFrontEnd::BubbleSpawnCallBack(CFWorldNodeEffect*, void* context, EFEffectCallbackReason reason) {
  // Other reasons leave the flag set, as the effect is then still running.
  if (reason == EFEFFECTCALLBACKREASON_FINISH && context)
    static_cast<CGameMode_FullFrontEnd*>(context)->m_boManualBubbleSpawn = 0;
}

void CGameMode_FullFrontEnd::StopLoopingSounds() {
  for (CFSoundResource*& loop : m_sfxLoop) {
    if (loop && m_pxSFXManager) m_pxSFXManager->StopSound(loop);
  }
}

void CGameMode_FullFrontEnd::RestoreLoopingSounds() {
  // Without a sound manager there is nothing to stop or start, and the slots keep what they hold.
  if (!m_pxSFXManager) return;
  for (int i = 0; i < 2; ++i) {
    // The old loop may still be tracked: it is stopped before its place is taken.
    if (m_sfxLoop[i]) m_pxSFXManager->StopSound(m_sfxLoop[i]);
    const unsigned int crc = bkStringCRC(FRONTEND_WATER_LOOPS[i], 0);
    m_sfxLoop[i] = m_pxSFXManager->PlayAdvancedSound(crc, 255, 1, nullptr, nullptr, 0, 0, crc,
                                                    bkStringCRC(FRONTEND_SOUND_PACKAGE, 0), 0.0f);
  }
}

void CGameMode_FullFrontEnd::RestoreFrontEndMusic() {
  bkPrintf("CGameMode_FullFrontEnd: the front end's music and sounds are back\n");
  // Brings the screen back from the black left by the fade before the movie, then restarts the
  // stream and the loops that were cut with it.
  StartScreenFade(EFADETYPE_FADEIN, FRONTEND_RESTORE_FADE_TIME, 0);
  PlayFrontEndMusic();
  if (m_pxSFXManager)
    m_pxSFXManager->PlaySound(bkStringCRC(FRONTEND_BUBBLE_SOUND, 0), 255, nullptr, 0, FRONTEND_BUBBLE_MIN_RANGE,
                              FRONTEND_BUBBLE_MAX_RANGE);
  RestoreLoopingSounds();
}

void CGameMode_FullFrontEnd::AttractFinishedCallback(void* i_pxContext) {
  // The context is the front end that pushed the movie, set in UpdateAttractTimer.
  if (i_pxContext) static_cast<CGameMode_FullFrontEnd*>(i_pxContext)->RestoreFrontEndMusic();
}

// Locks each bubble whose unlockable is not held; without any progress data all of them are
// locked. Run when the fade-in ends, so it reflects the progress at that moment.
void CGameMode_FullFrontEnd::SetupMinigameLockedStatus() {
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  for (int i = 0; i < FRONTEND_NOOF_MINIGAME_BUBBLES; ++i)
    if (m_apxMiniGameBubbles[i])
      m_apxMiniGameBubbles[i]->SetLocked(!(progress && progress->IsUnlocked(g_anMiniGameBubbleUnlockables[i])));
}

void CGameMode_FullFrontEnd::RestoreSavedInfo() {
  CPropLockedFrontEndMenuBubble* continueBubble = Find<CPropLockedFrontEndMenuBubble>(this, "2 Story Mode Continue");
  CPropLockedFrontEndMenuBubble* statusBubble = Find<CPropLockedFrontEndMenuBubble>(this, "6 Main Menu Game Status");
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (!progress) return;
  CLevelProgress& level = progress->m_xCurrentLevelProgress;
  // With a save in memory, the progress, level name and Z total are taken from it. Otherwise the
  // pickups and counters are put back to their starting values, so nothing is left over from a
  // game played earlier.
  if (g_globalData.m_uFlags.boSaveGameResident) {
    if (!progress->LoadGameProgressDataFromSave())
      bkPrintf("CGameMode_FullFrontEnd::RestoreSavedInfo: the resident save's progress cannot be read\n");
    memcpy(level.m_szLevelName, level.m_szTempLevelName, sizeof level.m_szLevelName);
    progress->m_nTotalZsCollected = progress->m_nSavedTotalZsCollected;
  } else {
    progress->ClearLevelPickupStatusToStartupState();
    progress->m_nNumNimbrelSleepySeedsCollected = progress->m_nNumTobbleSleepySeedsCollected = 0;
    progress->m_nTotalZsCollected = progress->m_nSavedTotalZsCollected = 0;
  }
  // An empty name means that there is no level to go on with.
  const int hasLevel = progress->GetLevelToLoad()[0] != 0;
  // Continue opens only with a level to load and a game not yet completed; the status bubble below
  // needs just the level. After completion, for example, status is open and continue is locked.
  if (continueBubble) continueBubble->SetLocked(!(hasLevel && !progress->m_boGameCompleted));
  if (statusBubble) statusBubble->SetLocked(!hasLevel);
  if (progress->IsUnlocked(EUNLOCKABLE_CHEAT_ALLLEVELS)) progress->UnlockLevels();
}

void CGameMode_FullFrontEnd::SetupBonusTextures() {
  if (!worldSector || !feResourceHandler) return;
  // The bonus pictures are looked for in the world sector's own package, named by the CRC of its
  // name.
  const unsigned int packageCRC = bkStringLwrCRC(worldSector->packageName, 0);
  for (int i = 0; i < EBONUS_TEXTURE_NOOF; ++i) {
    CFTextureResource* texture = new ("File", 0, 0x1001) CFTextureResource(packageCRC, g_axBonusFilenames[i]);
    // What RegisterClient returns is kept, not the object just created. A failed allocation leaves
    // null, which GetBonusTexture passes on as no texture.
    m_apxBonusTextures[i] = texture ? static_cast<CFTextureResource*>(feResourceHandler->RegisterClient(texture, this, 0))
                                    : nullptr;
  }
}

_TBTexture* CGameMode_FullFrontEnd::GetBonusTexture(EBonusTextures i_eBonusTexture) {
  // Both ends are checked because the value indexes the array directly; EBONUS_TEXTURE_NOOF itself
  // is already out of range. Callers have to expect null.
  if (i_eBonusTexture < 0 || i_eBonusTexture >= EBONUS_TEXTURE_NOOF) return nullptr;
  CFTextureResource* texture = m_apxBonusTextures[i_eBonusTexture];
  return texture ? texture->texturePtr : nullptr;
}
