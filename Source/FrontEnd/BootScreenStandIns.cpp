// STAND-INS of the health-warning and legal screens (see the header).
#include "BootScreenStandIns.h"

#include "Game/CGlobalData.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"

// Runs the health-warning and legal screens shown at boot, one after the other, as modes on the
// mode stack. Pushed requests a screen's package and blacks out the display; Update waits for the
// package, registers its textures and starts the fade in. From then on Update adds the frame time
// to m_fCurrentTime and UpdateScreen steps through fading in, on screen and fading out. A set
// m_boPopMode makes the next Update take the mode off the stack, and PostPop pushes the successor:
// health, legal, then videos. The game's own start-up is launched while the legal screen is shown.
static const float kFadeSeconds = 1.0f;
// Counted from the start of the fade in, because the health screen does not restart its timer when
// the fade ends: with a fade of 1 second, a button counts from half a second after full view.
static const float kContinueFrom = 1.5f;
// Also counted from the start of the fade in, so the fully visible part lasts at most about 59
// seconds.
static const float kHealthTimeout = 60.0f;
// Counted from the end of the fade in, since the legal screen restarts its timer there.
static const float kLegalAtLeast = 5.0f;

// The position in the list is the index in m_apxTextures, and the count passed to the base
// constructor must match the list.
static const char* const kHealthTextures[] = {"cubewarningscreen", "cubewarningscreenoverlay"};
static const char* const kLegalTextures[] = {"legal"};

// Keeps the pointers to the names rather than copies, so they must outlive the mode; the two
// screens pass literals and static arrays. EBOOTSCREEN_NOOF stands for no active state.
CGameModeBootScreenStandIn::CGameModeBootScreenStandIn(const char* name, const char* packageName,
                                                       const char* const* textureNames, int noofTextures)
    : CFMode(name),
      m_boPauseMenuLoaded(0),
      m_boResourcesSetup(0),
      m_pxPackage(nullptr),
      m_apxTextures{},
      m_eCurrentState(EBOOTSCREEN_NOOF),
      m_fCurrentTime(0.0f),
      m_boPopMode(0),
      m_szPackageName(packageName),
      m_aszTextureNames(textureNames),
      m_nNoofTextures(noofTextures) {
  inputPriority = updatePriority = -10;
  renderPriority = 70;
}

CGameModeBootScreenStandIn::~CGameModeBootScreenStandIn() {}

void CGameModeBootScreenStandIn::Pushed(void* context) {
  CFMode::Pushed(context);
  SetPollFlags(FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                   FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER),
               FMODESTACKFOCUS_ALL);
  m_pxPackage = fePackageHandler->SetPackagePriority(m_szPackageName, EFPACKAGEPRIORITY_NEEDED, this, 0);
  if (m_pxPackage) {
    m_pxPackage->flags.perLanguage = 0;  // the sample disc keeps one copy of each screen
    m_pxPackage->SetReservedBlockGroup(bkStringCRC("TransWorld", 0));
  }
  m_boPauseMenuLoaded = m_boResourcesSetup = m_boPopMode = 0;
  // A fade of zero length hides the picture at once, so nothing shows until StartFadeIn.
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 0, 0);
}

void CGameModeBootScreenStandIn::StartFadeIn() {
  if (g_globalData.m_pxScreenFade)
    g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, kFadeSeconds, nullptr, nullptr, 0, 0);
}

// Does nothing until the controller is validated, so neither loading checks nor timers advance
// before that.
void CGameModeBootScreenStandIn::Update() {
  CFMode::Update();
  if (!g_globalData.m_boControllerValidated) return;
  if (!m_boPauseMenuLoaded) {
    if (!m_pxPackage || m_pxPackage->state != EFPACKAGESTATE_LOADED) {
      // Setting both flags makes the next Update skip the loading branch and go straight to
      // removing the mode.
      if (m_pxPackage && m_pxPackage->flags.notFound) m_boPauseMenuLoaded = m_boPopMode = 1;  // skipped
      return;
    }
    // Set before the textures are checked, so this setup runs once whether or not it succeeds.
    m_boPauseMenuLoaded = 1;
    for (int i = 0; i < m_nNoofTextures; ++i) {
      CFTextureResource* texture =
          new ("File", 0, 0x1001) CFTextureResource(bkStringLwrCRC(m_szPackageName, 0), m_aszTextureNames[i]);
      m_apxTextures[i] = static_cast<CFTextureResource*>(feResourceHandler->RegisterClient(texture, this, 0));
      // One missing texture is enough to skip the whole screen, though the loop still registers
      // the rest.
      if (!m_apxTextures[i] || !m_apxTextures[i]->texturePtr) m_boPopMode = 1;
    }
    if (m_boPopMode) {
      bkPrintf("%s: a texture is missing, the screen is skipped\n", className);
      return;
    }
    m_boResourcesSetup = 1;
    // The timer starts together with the fade, which lets UpdateScreen judge the end of the fade
    // by time alone.
    m_fCurrentTime = 0.0f;
    m_eCurrentState = EBOOTSCREEN_FADINGIN;
    bkPrintf("%s: fading in\n", className);
    StartFadeIn();
    return;
  }
  if (m_boPopMode) {
    feModeStack->ExtractMode(this, nullptr);
    return;
  }
  m_fCurrentTime += CFSystem::deltaTSeconds;
  UpdateScreen();
}

// Gives the package back and tells the caller whether to push the next mode. The result is 0 while
// a reset is in progress, which ends the boot chain here.
int CGameModeBootScreenStandIn::FinishPostPop() {
  if (m_pxPackage) {
    m_pxPackage->flags.temporary = 1;
    fePackageHandler->SetPackagePriority(m_pxPackage, EFPACKAGEPRIORITY_NOTNEEDED, this, 0);
  }
  return !g_globalData.m_xResetFlags.m_boResetInProgress;
}

CGameMode_HealthScreen::CGameMode_HealthScreen()
    : CGameModeBootScreenStandIn("HealthScreen", "healthwarningscreen", kHealthTextures, 2), m_boContinueAvailable(0) {}

// Any nonzero reading in the id range counts as a press, both ends included. The loop relies on
// the ids between them being consecutive.
static int AnyButtonPressed() {
  for (int input = BIINPUT_GAMECUBE_LEFT; input <= BIINPUT_GAMECUBE_REVZ2; ++input) {
    int value = 0;
    bReadInput(input, 1, &value);
    if (value) return 1;
  }
  return 0;
}

void CGameMode_HealthScreen::UpdateScreen() {
  static int s_boContinuePressed = 0;
  switch (m_eCurrentState) {
    case EBOOTSCREEN_FADINGIN:
      if (m_fCurrentTime >= kFadeSeconds) m_eCurrentState = EBOOTSCREEN_ONSCREEN;
      break;
    case EBOOTSCREEN_ONSCREEN:
      // Presses before this moment are not read, so the warning can't be dismissed during its fade
      // in.
      if (m_fCurrentTime < kContinueFrom) break;
      m_boContinueAvailable = 1;
      if (AnyButtonPressed()) s_boContinuePressed = 1;
      if (s_boContinuePressed || m_fCurrentTime >= kHealthTimeout) {
        m_eCurrentState = EBOOTSCREEN_FADINGOUT;
        m_boContinueAvailable = 0;
        // Restarted so that the next state measures the fade out from 0.
        m_fCurrentTime = 0.0f;
        bkPrintf("%s: fading out\n", className);
        if (g_globalData.m_pxScreenFade)
          g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, kFadeSeconds, nullptr, nullptr, 0, 0);
      }
      break;
    case EBOOTSCREEN_FADINGOUT:
      if (m_fCurrentTime >= kFadeSeconds) {
        // Set only after the full fade, so the screen is already dark when the next Update removes
        // the mode.
        m_boPopMode = 1;
        m_fCurrentTime = 0.0f;
        m_eCurrentState = EBOOTSCREEN_NOOF;
      }
      break;
    default:
      break;
  }
}

// The legal screen is created only after this mode has left the stack.
void CGameMode_HealthScreen::PostPop(void* context) {
  CFMode::PostPop(context);
  if (FinishPostPop()) g_globalData.PushMode(new ("File", 0, 0x1001) CGameMode_LegalScreens());
}

CGameMode_LegalScreens::CGameMode_LegalScreens() : CGameModeBootScreenStandIn("LegalScreens", "legalscreen", kLegalTextures, 1) {}

// Differs from the base version in passing a callback, through which the end of the fade starts
// the game.
void CGameMode_LegalScreens::StartFadeIn() {
  if (g_globalData.m_pxScreenFade)
    g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, kFadeSeconds, LegalFadeCallback, this, 0, 0);
}

void CGameMode_LegalScreens::LegalFadeCallback(EScreenFadeReason reason, void*) {
  // An interrupted fade does not count. After a reset the game has already been initialised, so it
  // is not done again here.
  if (reason == ESCREENFADEREASON_COMPLETED && !g_globalData.m_xResetFlags.m_boEverReset) g_globalData.InitAtGameStart();
}

void CGameMode_LegalScreens::UpdateScreen() {
  switch (m_eCurrentState) {
    case EBOOTSCREEN_FADINGIN:
      if (m_fCurrentTime >= kFadeSeconds) {
        m_eCurrentState = EBOOTSCREEN_ONSCREEN;
        // Gives the text its full 5 seconds at full view, not counting the fade.
        m_fCurrentTime = 0.0f;
      }
      break;
    case EBOOTSCREEN_ONSCREEN:
      // Both conditions must hold. A game ready after 3 seconds leaves the screen at 5; one ready
      // after 9 seconds leaves it at 9.
      if (m_fCurrentTime >= kLegalAtLeast && g_globalData.IsGameReadyToStart()) {
        m_eCurrentState = EBOOTSCREEN_FADINGOUT;
        m_fCurrentTime = 0.0f;
        bkPrintf("%s: fading out\n", className);
        if (g_globalData.m_pxScreenFade)
          g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, kFadeSeconds, nullptr, nullptr, 0, 0);
      }
      break;
    case EBOOTSCREEN_FADINGOUT:
      if (m_fCurrentTime >= kFadeSeconds) {
        m_boPopMode = 1;
        m_fCurrentTime = 0.0f;
        m_eCurrentState = EBOOTSCREEN_NOOF;
      }
      break;
    default:
      break;
  }
}

// Start-up has to be ensured before the videos are pushed, as they are the next link in the boot
// chain.
void CGameMode_LegalScreens::PostPop(void* context) {
  CFMode::PostPop(context);
  // A legal screen skipped for want of its package never faded in, so the game has not started: it
  // starts now, or the boot chain would wait for its resident services for ever.
  if (!g_globalData.m_xResetFlags.m_boEverReset && !g_globalData.m_pxResidentPak) g_globalData.InitAtGameStart();
  if (FinishPostPop()) g_globalData.PushMode(new ("File", 0, 0x1001) CGameMode_Videos(0));
}
