// The health-warning screen (see the header).
#include "CGameMode_HealthScreen.h"

#include "CGameMode_LegalScreens.h"
#include "UtilBootScreen.h"
#include "Game/CGlobalData.h"
#include "bDisplay/primitive.h"
#include "bInput/input.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"

// Runs a timed warning picture as a mode on the mode stack. Pushed requests the package, and
// Update polls it until it is loaded or has failed, then sets up the textures and steps a fade-in,
// on-screen and fade-out sequence. Render draws from the flags that sequence sets. Success and
// failure both end in m_boPopMode, which makes a later Update extract the mode, and PostPop can
// then push the legal screens.
static const char* const HEALTH_SCREEN_PACKAGE = "healthwarningscreen";
static const float HEALTH_SCREEN_FADE_TIME = 1.0f;
static const float HEALTH_SCREEN_CONTINUE_TIME = 1.5f;
static const float HEALTH_SCREEN_TIMEOUT = 60.0f;
static const float HEALTH_SCREEN_PROMPT_STEP = 0.1f;
static const float HEALTH_SCREEN_PROMPT_BOTTOM = 32.0f;
static const float HEALTH_SCREEN_PROMPT_TOP = 96.0f;
static const float HEALTH_SCREEN_PI = 3.14159265f;

// Static, so a press stays latched beyond this instance: nothing here clears it, and a later
// health screen would leave as soon as its continue time is reached.
int CGameMode_HealthScreen::s_boContinuePressed = 0;

CGameMode_HealthScreen::CGameMode_HealthScreen()
    : CFMode("HealthScreen"),
      m_boPauseMenuLoaded(0),
      m_boResourcesSetup(0),
      m_pxHealthScreenPackage(nullptr),
      m_pxHealthScreenTexture(nullptr),
      m_pxHealthScreenContinueTexture(nullptr),
      m_eFadeType(EFADETYPE_NONE),
      m_eCurrentState(EHEALTHSCREENSTATE_NOOF),
      m_fCurrentTime(0.0f),
      m_boContinueAvailable(0),
      m_boContinueFadeUp(1),
      m_boContinueAvailableSinT(0.0f),
      m_boPopMode(0),
      m_boPictureShown(1) {
  UtilBootScreenModeSettings(this);
}

CGameMode_HealthScreen::~CGameMode_HealthScreen() {}

void CGameMode_HealthScreen::Pushed(void* context) {
  CFMode::Pushed(context);
  m_pxHealthScreenPackage = UtilBootScreenPushed(this, HEALTH_SCREEN_PACKAGE);
  m_boPauseMenuLoaded = m_boResourcesSetup = m_boPopMode = 0;
  m_boPictureShown = UtilBootScreenPictureShown(this);
}

void CGameMode_HealthScreen::InitHealthScreen() {
  m_pxHealthScreenTexture = UtilBootScreenTexture(this, HEALTH_SCREEN_PACKAGE, "cubewarningscreen");
  m_pxHealthScreenContinueTexture = UtilBootScreenTexture(this, HEALTH_SCREEN_PACKAGE, "cubewarningscreenoverlay");
  // Both textures are required. On this early return m_boResourcesSetup stays 0, so Render never
  // dereferences a null texture.
  if (!m_pxHealthScreenTexture || !m_pxHealthScreenContinueTexture) {
    bkPrintf("CGameMode_HealthScreen: a texture of %s is missing, the screen is skipped\n", HEALTH_SCREEN_PACKAGE);
    m_boPopMode = 1;
    return;
  }
  m_boResourcesSetup = 1;
  m_fCurrentTime = 0.0f;
  m_eCurrentState = EHEALTHSCREENSTATE_FADINGIN;
  bkPrintf("%s: fading in\n", className);
  m_eFadeType = EFADETYPE_FADEIN;
  UtilBootScreenFade(EFADETYPE_FADEIN, HEALTH_SCREEN_FADE_TIME, nullptr, nullptr);
}

void CGameMode_HealthScreen::Update() {
  CFMode::Update();
  // Until the controller is validated neither the package poll nor the screen timer advances.
  if (!g_globalData.m_boControllerValidated) return;
  if (!m_boPauseMenuLoaded) {
    const int state = UtilBootScreenPackageState(m_pxHealthScreenPackage);
    if (state == 0) return;
    // Set for a failed load as well as a good one: it means the wait is over, not that the package
    // is usable.
    m_boPauseMenuLoaded = 1;
    if (state == 2) {
      bkPrintf("CGameMode_HealthScreen: the package %s cannot be loaded, the screen is skipped\n", HEALTH_SCREEN_PACKAGE);
      m_boPopMode = 1;
    } else {
      InitHealthScreen();
    }
    return;
  }
  if (m_boPopMode) {
    // With no mode stack the flag stays set, so extraction is tried again on the next Update.
    if (feModeStack) feModeStack->ExtractMode(this, nullptr);
    return;
  }
  UpdateHealthScreen();
}

static int AnyGameCubeInputPressed() {
  // Walks the enumerators as a contiguous range. Any non-zero value counts, so an input already
  // held down registers too.
  for (int input = BIINPUT_GAMECUBE_LEFT; input <= BIINPUT_GAMECUBE_REVZ2; ++input) {
    int value = 0;
    bReadInput(input, 1, &value);
    if (value) return 1;
  }
  return 0;
}

void CGameMode_HealthScreen::UpdateHealthScreen() {
  m_fCurrentTime += CFSystem::deltaTSeconds;
  switch (m_eCurrentState) {
    case EHEALTHSCREENSTATE_FADINGIN:
      // The timer is not reset here, so the on-screen limits count from the start of the fade-in:
      // the prompt appears at 1.5 s, half a second after the 1 s fade ends, and the timeout falls
      // at 60 s.
      if (m_fCurrentTime >= HEALTH_SCREEN_FADE_TIME) m_eCurrentState = EHEALTHSCREENSTATE_ONSCREEN;
      break;
    case EHEALTHSCREENSTATE_ONSCREEN:
      if (m_fCurrentTime < HEALTH_SCREEN_CONTINUE_TIME) break;
      m_boContinueAvailable = 1;
      if (AnyGameCubeInputPressed()) s_boContinuePressed = 1;
      if (s_boContinuePressed || m_fCurrentTime >= HEALTH_SCREEN_TIMEOUT) {
        m_eCurrentState = EHEALTHSCREENSTATE_FADINGOUT;
        m_boContinueAvailable = 0;
        // Restarted so that the fade-out is timed from zero, over the same duration handed to the
        // fade call below.
        m_fCurrentTime = 0.0f;
        bkPrintf("%s: fading out\n", className);
        m_eFadeType = EFADETYPE_FADEOUT;
        UtilBootScreenFade(EFADETYPE_FADEOUT, HEALTH_SCREEN_FADE_TIME, nullptr, nullptr);
      }
      break;
    case EHEALTHSCREENSTATE_FADINGOUT:
      if (m_fCurrentTime >= HEALTH_SCREEN_FADE_TIME) {
        m_boPopMode = 1;
        m_fCurrentTime = 0.0f;
        m_eCurrentState = EHEALTHSCREENSTATE_NOOF;
      }
      break;
    default: break;
  }
}

// Returns the prompt's alpha and advances its phase by 0.1 per call, so the pulse follows drawn
// frames rather than elapsed time. The first quarter wave climbs from 0 to about 127; after that
// the alpha swings around 92, between about 60 and 124, and never returns to zero.
int CGameMode_HealthScreen::StepContinuePrompt() {
  const float sine = bmVanillaSinApprox(m_boContinueAvailableSinT);
  const int alpha = m_boContinueFadeUp ? (int)(sine * 127.0f) : (int)(sine * 32.0f + 92.0f);
  m_boContinueAvailableSinT += HEALTH_SCREEN_PROMPT_STEP;
  if (m_boContinueFadeUp && m_boContinueAvailableSinT >= HEALTH_SCREEN_PI * 0.5f) m_boContinueFadeUp = 0;
  // Subtracting a full turn, rather than zeroing, keeps the remainder and so avoids a jump in the
  // pulse.
  if (m_boContinueAvailableSinT >= 2.0f * HEALTH_SCREEN_PI) m_boContinueAvailableSinT -= 2.0f * HEALTH_SCREEN_PI;
  return alpha < 0 ? 0 : alpha;
}

void CGameMode_HealthScreen::Render() {
  // A hidden picture only suppresses drawing; the timing and input in Update still run.
  if (!m_boResourcesSetup || m_boPopMode || !m_boPictureShown) return;
  int w, h;
  UtilBootScreenHalfSize(&w, &h);
  _TBPrimVertex verts[4];
  UtilBootScreenQuad(verts, (float)h, (float)-h, 127);
  UtilBootScreenDraw(verts, m_pxHealthScreenTexture->texturePtr);
  if (!m_boContinueAvailable) return;
  // Places the prompt 32 to 96 units above the bottom edge: with h = 240 it spans -208 to -144.
  UtilBootScreenQuad(verts, (float)-h + HEALTH_SCREEN_PROMPT_TOP, (float)-h + HEALTH_SCREEN_PROMPT_BOTTOM,
                     StepContinuePrompt());
  UtilBootScreenDraw(verts, m_pxHealthScreenContinueTexture->texturePtr);
}

void CGameMode_HealthScreen::PostPop(void* context) {
  CFMode::PostPop(context);
  // The helper's result decides whether the legal screens follow.
  if (UtilBootScreenPostPop(this, m_pxHealthScreenPackage))
    g_globalData.PushMode(new ("File", 0, 0x1001) CGameMode_LegalScreens());
}
