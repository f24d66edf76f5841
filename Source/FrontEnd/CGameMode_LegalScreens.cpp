// The legal screen (see the header).
#include "CGameMode_LegalScreens.h"

#include "UtilBootScreen.h"
#include "Game/CGameMode_Videos.h"
#include "Game/CGlobalData.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"

// Shows one picture between two fades and holds it until both a minimum time and the game's
// start-up are done. Update first polls for the package, then InitLicenseScreens builds the
// picture, and UpdateLicenseScreens steps the states on the mode's own clock. Each way out,
// including a failed load, goes through m_boPopMode, which makes the next Update take the mode off
// the stack. PostPop reads m_boResourcesSetup to tell a shown screen from a skipped one.
static const char* const LEGAL_SCREEN_PACKAGE = "legalscreen";
static const float LEGAL_SCREEN_FADE_TIME = 1.0f;
static const float LEGAL_SCREEN_MIN_TIME = 5.0f;

CGameMode_LegalScreens::CGameMode_LegalScreens()
    : CFMode("LegalScreens"),
      m_boPauseMenuLoaded(0),
      m_boResourcesSetup(0),
      m_pxLegalScreenPackage(nullptr),
      m_pxLegalScreenTexture(nullptr),
      m_axLegalVerts{},
      m_eFadeType(EFADETYPE_NONE),
      m_eCurrentState(ELICENSESCREENSTATE_NOOF),
      m_fCurrentTime(0.0f),
      m_boPopMode(0),
      m_boPictureShown(1) {
  UtilBootScreenModeSettings(this);
}

CGameMode_LegalScreens::~CGameMode_LegalScreens() {}

void CGameMode_LegalScreens::Pushed(void* context) {
  CFMode::Pushed(context);
  m_pxLegalScreenPackage = UtilBootScreenPushed(this, LEGAL_SCREEN_PACKAGE);
  // Cleared on each push, so a mode pushed again waits for its package afresh.
  m_boPauseMenuLoaded = m_boResourcesSetup = m_boPopMode = 0;
  m_boPictureShown = UtilBootScreenPictureShown(this);
}

void CGameMode_LegalScreens::InitLicenseScreens() {
  m_pxLegalScreenTexture = UtilBootScreenTexture(this, LEGAL_SCREEN_PACKAGE, "legal");
  if (!m_pxLegalScreenTexture) {
    bkPrintf("CGameMode_LegalScreens: the texture legal of %s is missing, the screen is skipped\n", LEGAL_SCREEN_PACKAGE);
    // m_boResourcesSetup stays 0 on this path, which tells PostPop that no fade-in ran.
    m_boPopMode = 1;
    return;
  }
  int w, h;
  UtilBootScreenHalfSize(&w, &h);
  UtilBootScreenQuad(m_axLegalVerts, (float)h, (float)-h, 127);
  // Set only once the texture and vertices exist, because Render follows the texture pointer on
  // the strength of this flag.
  m_boResourcesSetup = 1;
  m_fCurrentTime = 0.0f;
  m_eCurrentState = ELICENSESCREENSTATE_FADINGIN;
  bkPrintf("%s: fading in\n", className);
  m_eFadeType = EFADETYPE_FADEIN;
  UtilBootScreenFade(EFADETYPE_FADEIN, LEGAL_SCREEN_FADE_TIME, LegalFadeCallback, this);
}

void CGameMode_LegalScreens::Update() {
  CFMode::Update();
  // Until a controller is validated nothing moves, the state clock included.
  if (!g_globalData.m_boControllerValidated) return;
  if (!m_boPauseMenuLoaded) {
    // State 0 means still waiting and 2 means failed; any other value is taken as loaded.
    const int state = UtilBootScreenPackageState(m_pxLegalScreenPackage);
    if (state == 0) return;
    m_boPauseMenuLoaded = 1;
    if (state == 2) {
      bkPrintf("CGameMode_LegalScreens: the package %s cannot be loaded, the screen is skipped\n", LEGAL_SCREEN_PACKAGE);
      m_boPopMode = 1;
    } else {
      InitLicenseScreens();
    }
    return;
  }
  if (m_boPopMode) {
    if (feModeStack) feModeStack->ExtractMode(this, nullptr);
    return;
  }
  UpdateLicenseScreens();
}

void CGameMode_LegalScreens::UpdateLicenseScreens() {
  // The clock restarts at each state change, so the shortest run is 1 + 5 + 1 = 7 seconds.
  m_fCurrentTime += CFSystem::deltaTSeconds;
  switch (m_eCurrentState) {
    case ELICENSESCREENSTATE_FADINGIN:
      // The state follows this clock and not the fade's callback; both use LEGAL_SCREEN_FADE_TIME,
      // so change them together.
      if (m_fCurrentTime >= LEGAL_SCREEN_FADE_TIME) {
        m_eCurrentState = ELICENSESCREENSTATE_ONSCREEN;
        m_fCurrentTime = 0.0f;
      }
      break;
    case ELICENSESCREENSTATE_ONSCREEN:
      // Both conditions must hold: if the game is ready 8 seconds into this state, the fade-out
      // starts then and not at 5.
      if (m_fCurrentTime >= LEGAL_SCREEN_MIN_TIME && g_globalData.IsGameReadyToStart()) {
        m_eCurrentState = ELICENSESCREENSTATE_FADINGOUT;
        m_fCurrentTime = 0.0f;
        bkPrintf("%s: fading out\n", className);
        m_eFadeType = EFADETYPE_FADEOUT;
        UtilBootScreenFade(EFADETYPE_FADEOUT, LEGAL_SCREEN_FADE_TIME, nullptr, nullptr);
      }
      break;
    case ELICENSESCREENSTATE_FADINGOUT:
      if (m_fCurrentTime >= LEGAL_SCREEN_FADE_TIME) {
        // Render stops drawing from here on, while the removal itself waits for the next Update.
        m_boPopMode = 1;
        m_fCurrentTime = 0.0f;
        m_eCurrentState = ELICENSESCREENSTATE_NOOF;
      }
      break;
    default: break;
  }
}

void CGameMode_LegalScreens::Render() {
  if (!m_boResourcesSetup || m_boPopMode || !m_boPictureShown) return;
  UtilBootScreenDraw(m_axLegalVerts, m_pxLegalScreenTexture->texturePtr);
}

void CGameMode_LegalScreens::LegalFadeCallback(EScreenFadeReason reason, void*) {
  // A fade that ends for another reason starts nothing.
  if (reason == ESCREENFADEREASON_COMPLETED && !g_globalData.m_xResetFlags.m_boEverReset) g_globalData.InitAtGameStart();
}

void CGameMode_LegalScreens::PostPop(void* context) {
  CFMode::PostPop(context);
  // A legal screen skipped for want of its package or texture never faded in, so the game has not
  // started: it starts now, or the boot chain would wait for its resident services for ever.
  if (!m_boResourcesSetup && !g_globalData.m_xResetFlags.m_boEverReset && !g_globalData.m_pxResidentPak)
    g_globalData.InitAtGameStart();
  // The return value decides whether the boot chain goes on to the movies.
  if (UtilBootScreenPostPop(this, m_pxLegalScreenPackage))
    g_globalData.PushMode(new ("File", 0, 0x1001) CGameMode_Videos(0));
}
