// STAND-IN of the pause menu (see the header).
#include "PauseMenuStandIns.h"

#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGlobalData.h"
#include "Game/CPauseMenuScreen_MemoryCard.h"
#include "PauseMenuPageStandIns.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackageHandler.h"

// Runs the memory-card, question and message pages as one mode that stays on the stack and takes
// focus only while a page is up. OpenPage stores the callback, takes focus, pauses the audio and
// builds the page; Update then drives it, and Deactivate gives everything back. A closed page is
// parked and deleted at a later point, because it may still be running when it closes itself.
// Quitting a level passes through flags that Update reads on later frames: question, optional
// save, fade, then the exit to the front end.
#define PAUSEMENU_NEW new ("File", 0, 0x1001)

namespace {
const unsigned int kInputBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdateBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
const unsigned int kRenderBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
const int kMaxVisibleNodes = 100;
const float kQuitFadeSeconds = 1.0f;

// Compares by pointer and answers false when there is no stack. SetPauseMenuFocus asks before
// moving the mode, since a page can be opened while the menu is not pushed.
bool OnTheStack(const CFMode* mode) {
  if (!feModeStack) return false;
  for (int i = 0; i < feModeStack->stackSize; ++i)
    if (feModeStack->stack[i] == mode) return true;
  return false;
}
}  // namespace

CGameMode_PauseMenu::CGameMode_PauseMenu() : CGameMode_WorldBase(0, "PauseMenu") {
  modeFlags.permanent = 1;
  inputPriority = updatePriority = -10;
  renderPriority = 70;
  // Its pages run under the opaque boot modes that open them.
  inputBehaviour = updateBehaviour = renderBehaviour = EFMODEBEHAVIOUR_ALWAYS;
  maxVisibleNodes = kMaxVisibleNodes;
  SetWorld(PAUSEMENU_WORLD_NAME, "", nullptr);
}

// Frees the shown page and the parked ones directly, without going through Deactivate, so focus
// and audio are left as they are.
CGameMode_PauseMenu::~CGameMode_PauseMenu() {
  delete m_pxCurrentScreen;
  m_pxCurrentScreen = nullptr;
  DeleteClosedScreens();
}

void CGameMode_PauseMenu::Pushed(void* context) {
  CGameMode_WorldBase::Pushed(context);
  // Polled for input and update, drawn only while a page is up.
  SetPollFlags(kInputBit | kUpdateBit, FMODESTACKFOCUS_ALL);
  SetOpaqueFlags(0, FMODESTACKFOCUS_ALL);
  if (parseStatus == EFPARSESTATUS_NOTPARSED && fePackageHandler) {
    char packageName[160];
    frFormatName(packageName, sizeof packageName, "%s%s_vwtm", packagePath, worldName);
    fePackageHandler->SetPackagePriority(packageName, EFPACKAGEPRIORITY_NEEDED, this, 0);
  }
}

void CGameMode_PauseMenu::PostPop(void* context) {
  // Deactivate only parks the page, so the parked pages are deleted right after it. Both come
  // before the base call because the question and message destructors still hide their menu set
  // node.
  Deactivate(0);
  DeleteClosedScreens();
  CGameMode_WorldBase::PostPop(context);
}

void CGameMode_PauseMenu::PostScriptParse() {
  CGameMode_WorldBase::PostScriptParse();
  if (displayContext) displayContext->flags.flip = 0;
}

void CGameMode_PauseMenu::DeleteClosedScreens() {
  for (CPauseMenuScreen*& screen : m_apxClosedScreens) {
    delete screen;
    screen = nullptr;
  }
}

void CGameMode_PauseMenu::Update() {
  // The status from before the base update lets the failure be logged once, on the frame it
  // happens, and not on every later frame.
  const EFParseStatus before = parseStatus;
  CGameMode_WorldBase::Update();
  if (parseStatus == EFPARSESTATUS_FAILED && before != EFPARSESTATUS_FAILED)
    bkPrintf("PauseMenu: the world '%s' could not be read: no page can open\n", worldName);
  // No page's Update is on the call stack at this point, so pages closed during the last frame can
  // go.
  DeleteClosedScreens();
  if (m_boReenablePauseMenu) {
    m_boReenablePauseMenu = 0;
    ActivateVariableMenu();
  }
  // Set by QuitFadeCallback. The flag is cleared before the exit, and the rest of the frame is
  // skipped.
  if (m_boQuitToFrontend) {
    m_boQuitToFrontend = 0;
    g_globalData.ExitToFrontend();
    return;
  }
  if (m_boQuitFadingOut) return;
  // The quit-time save counts as finished when the manager's status reads UNLOADED; only then does
  // the fade start.
  if (m_boWaitForQuitSavingToFinish && g_globalData.m_pxLoadSaveManager &&
      g_globalData.m_pxLoadSaveManager->m_eCurrentStatus == ELOADSAVEDATASTATUS_UNLOADED) {
    m_boWaitForQuitSavingToFinish = 0;
    QuitAndFadeOut();
  }
  if (!m_boActive) return;
  // The page that was interrupted comes back with its own callback.
  if (m_eOveridePage != EPAUSEMENUPAGE_NOOF && (!m_pxCurrentScreen || m_eCurrentPage != m_eOveridePage)) {
    // The override is used up once. OpenPage copies the callback and context into the page fields,
    // so the override's own can be cleared afterwards.
    const EPauseMenuPage page = m_eOveridePage;
    m_eOveridePage = EPAUSEMENUPAGE_NOOF;
    OpenPage(page, m_pfnOverrideCallback, m_pxOverrideContext);
    m_pfnOverrideCallback = nullptr;
    m_pxOverrideContext = nullptr;
  }
  if (!m_pxCurrentScreen) return;
  // The number is taken before the page runs, because its callback may open another page. A
  // question returns 16 and shown is 16, so a message page opened from its callback is left alone
  // and not replaced.
  const EPauseMenuPage shown = m_eCurrentPage;
  const EPauseMenuPage next = m_pxCurrentScreen->Update();
  // A page that has closed the menu, or a page that asks for another one.
  if (m_boActive && next != shown && m_pxCurrentScreen) {
    // EXITPAUSE closes the menu; any other number opens that page with the callback and context of
    // the one that asked.
    if (next == EPAUSEMENUPAGE_EXITPAUSE)
      Deactivate(0);
    else
      OpenPage(next, m_pfnPageCallback, m_pxPageContext);
  }
}

CFWorldNode* CGameMode_PauseMenu::FindNode(const char* name) {
  if (!name) return nullptr;
  // Registered nodes are searched first, so they win over the world's nodes; of two with the same
  // name, the first registered is found.
  const unsigned int crc = bkStringLwrCRC(name, 0);
  for (int i = 0; i < m_nNodes; ++i)
    if (m_axNodes[i].crc == crc) return m_axNodes[i].node;
  // Before the world is read there is no tree to search, so callers must cope with null.
  if (!IsWorldParsed() || !bsTreeRoot) return nullptr;
  return CFMode_World::FindNodeByCrc(crc, nullptr, 1);
}

void CGameMode_PauseMenu::RegisterNode(const char* name, CFWorldNode* node) {
  // The table holds 32 entries, and further names are dropped without a message. A null node is
  // accepted and then hides the world's node of that name.
  if (!name || m_nNodes >= kMaxNodes) return;
  m_axNodes[m_nNodes++] = {bkStringLwrCRC(name, 0), node};
}

// --- Pages ---

void CGameMode_PauseMenu::SetupPage(EPauseMenuPage page) {
  switch (page) {
    case EPAUSEMENUPAGE_BOOTCHECK: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_Bootcheck(this); break;
    case EPAUSEMENUPAGE_DETECTSAVE: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_DetectSave(this); break;
    case EPAUSEMENUPAGE_LOADGAME: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_LoadSaveGame(this, 0); break;
    case EPAUSEMENUPAGE_SAVEGAME: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_LoadSaveGame(this, 1); break;
    case EPAUSEMENUPAGE_QUESTION:
      m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_Question(this, m_pwszPageText, m_boDefaultYes);
      break;
    case EPAUSEMENUPAGE_MESSAGE: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_Message(this, m_pwszPageText); break;
    default: break;
  }
}

void CGameMode_PauseMenu::OpenPage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context) {
  if (page != EPAUSEMENUPAGE_BOOTCHECK && page != EPAUSEMENUPAGE_DETECTSAVE && page != EPAUSEMENUPAGE_LOADGAME &&
      page != EPAUSEMENUPAGE_SAVEGAME && page != EPAUSEMENUPAGE_QUESTION && page != EPAUSEMENUPAGE_MESSAGE) {
    // A page the menu cannot draw would take the game's input and show nothing.
    bkPrintf("PauseMenu: page %d is not built: not opened\n", (int)page);
    return;
  }
  if (m_pxCurrentScreen) {
    // A page that replaces the one on screen: the menu stays up, the old page goes at the next frame.
    int i = 0;
    while (i < 4 && m_apxClosedScreens[i]) ++i;
    // Four pages closed in one frame fill the slots. A fifth frees those four at once and takes
    // slot 0.
    if (i == 4) DeleteClosedScreens(), i = 0;
    m_apxClosedScreens[i] = m_pxCurrentScreen;
    m_pxCurrentScreen = nullptr;
  }
  // Question and message pages use the text and default answer stored just before this call; other
  // pages clear them.
  if (page != EPAUSEMENUPAGE_QUESTION && page != EPAUSEMENUPAGE_MESSAGE) m_pwszPageText = nullptr, m_boDefaultYes = 0;
  m_eCurrentPage = page;
  m_pfnPageCallback = callback;
  m_pxPageContext = context;
  ++m_nPagesOpened;
  bkPrintf("PauseMenu: page %d opened\n", (int)page);
  // The audio state is read only when the menu comes up. On a page change the menu's own pause is
  // already in force and would be recorded as the game's. A missing handler counts as not paused.
  if (!m_boActive) {
    // What the game's audio was doing before the menu came up, so that closing it leaves that alone.
    CGlobalData& g = g_globalData;
    m_boMusicPausedOnActivation = g.m_pxMusicHandler ? g.m_pxMusicHandler->m_boPaused : 0;
    m_boSpeechPausedOnActivation =
        g.m_pxResidentData && g.m_pxResidentData->m_pxSpeechManager ? g.m_pxResidentData->m_pxSpeechManager->m_boPaused : 0;
    m_boSFXPausedOnActivation =
        g.m_pxCurrentLevel && g.m_pxCurrentLevel->m_pxSFXManager ? g.m_pxCurrentLevel->m_pxSFXManager->m_boPaused : 0;
    m_boActive = 1;
    SetPauseMenuFocus(1);
  }
  // Built last: the message page reports 0 while it is being constructed, so the callback and
  // context must already be set.
  SetupPage(page);
}

void CGameMode_PauseMenu::OpenMessagePage(unsigned short* text, TPauseMenuPageCallback callback, void* context) {
  m_pwszPageText = m_pwszLastMessage = text;
  OpenPage(EPAUSEMENUPAGE_MESSAGE, callback, context);
}

void CGameMode_PauseMenu::OpenQuestionPage(unsigned short* text, TPauseMenuPageCallback callback, void* context,
                                           int defaultYes) {
  m_pwszPageText = text;
  m_boDefaultYes = defaultYes;
  OpenPage(EPAUSEMENUPAGE_QUESTION, callback, context);
}

int CGameMode_PauseMenu::ActivatePage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context) {
  if (m_boActive) return 0;
  OpenPage(page, callback, context);
  // Also 0 when OpenPage turned the page down, since the menu then never became active.
  return m_boActive;
}

int CGameMode_PauseMenu::ActivateBootcheckMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_BOOTCHECK, callback, context);
}

int CGameMode_PauseMenu::ActivateDetectSaveMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_DETECTSAVE, callback, context);
}

int CGameMode_PauseMenu::ActivateLoadGameMenu(TPauseMenuPageCallback callback, void* context) {
  return ActivatePage(EPAUSEMENUPAGE_LOADGAME, callback, context);
}

int CGameMode_PauseMenu::ActivateSaveGameMenu(TPauseMenuPageCallback callback, void* context, int createSave) {
  // Checked here as well as in ActivatePage, so that a refused call does not change the
  // create-save choice of a page already up.
  if (m_boActive) return 0;
  m_boCreateSave = createSave;
  return ActivatePage(EPAUSEMENUPAGE_SAVEGAME, callback, context);
}

void CGameMode_PauseMenu::CloseCurrentScreen() {
  Deactivate(0);
  ++m_nScreensClosed;
}

int CGameMode_PauseMenu::Deactivate(int) {
  if (m_pxCurrentScreen) {
    // The page may be running: it goes at the next frame.
    int i = 0;
    while (i < 4 && m_apxClosedScreens[i]) ++i;
    if (i == 4) DeleteClosedScreens(), i = 0;
    m_apxClosedScreens[i] = m_pxCurrentScreen;
    m_pxCurrentScreen = nullptr;
  }
  m_eCurrentPage = EPAUSEMENUPAGE_NOOF;
  const int wasActive = m_boActive;
  // Only a menu that was up gives back focus and audio, so a repeated call, such as the one from
  // PostPop, changes neither.
  if (wasActive) {
    m_boActive = 0;
    SetPauseMenuFocus(0);
  }
  return wasActive;
}

void CGameMode_PauseMenu::SetPauseMenuFocus(int takeFocus) {
  if (takeFocus) {
    // With the front end up only its input is taken: it keeps animating beneath.
    SetOpaqueFlags(g_globalData.m_pxFullFrontEnd ? kInputBit : kInputBit | kUpdateBit, kInputBit | kUpdateBit);
    SetPollFlags(kRenderBit, kRenderBit);
    // QuitFadeCallback leaves this flag at 1 after the menu has closed. Without the reset,
    // PauseAudio would return early and the next page would open with the audio running.
    m_boAudioPaused = 0;
    PauseAudio(1, 0);
    if (OnTheStack(this)) feModeStack->MoveMode(EFMODESTACKMOVETYPE_TOP, this, nullptr);
  } else {
    SetOpaqueFlags(0, kInputBit | kUpdateBit);
    SetPollFlags(kInputBit | kUpdateBit, kInputBit | kUpdateBit | kRenderBit);
    PauseAudio(0, 1);
  }
}

void CGameMode_PauseMenu::PauseAudio(int pause, int closedown) {
  m_nLastPauseAudio = pause, m_nLastPauseMusic = closedown, ++m_nPauseAudioCalls;
  CGlobalData& g = g_globalData;
  CMusicHandler* music = g.m_pxMusicHandler;
  CSFXManager* sfx = g.m_pxCurrentLevel ? g.m_pxCurrentLevel->m_pxSFXManager : nullptr;
  CSpeechManager* speech = g.m_pxResidentData ? g.m_pxResidentData->m_pxSpeechManager : nullptr;
  if (pause) {
    if (m_boAudioPaused) return;
    if (music) music->Pause();
    if (sfx) sfx->PauseSFX(1);
    if (speech) speech->PauseSpeechGroup(1);
    m_boAudioPaused = 1;
    return;
  }
  if (!m_boAudioPaused) return;
  // With closedown, a source that was paused before the menu opened stays paused. Music recorded
  // as 1 is skipped when closedown is 1 but resumed when it is 0.
  if (music && !(closedown && m_boMusicPausedOnActivation)) music->Unpause();
  if (sfx && !(closedown && m_boSFXPausedOnActivation)) sfx->PauseSFX(0);
  if (speech && !(closedown && m_boSpeechPausedOnActivation)) speech->PauseSpeechGroup(0);
  m_boAudioPaused = 0;
}

void CGameMode_PauseMenu::AnswerPage(const char* pageName, void* result) {
  if (m_pfnPageCallback) m_pfnPageCallback(pageName, result, m_pxPageContext);
}

// --- Quitting a level ---

void CGameMode_PauseMenu::ExitLevel() {
  m_boQuittingGame = 1;
  unsigned short* text =
      g_globalData.m_pxGameText ? g_globalData.m_pxGameText->FindString("PAUSEMENU_QUITQUESTION") : nullptr;
  OpenQuestionPage(text, QuitGameCallback, this, 0);
}

void CGameMode_PauseMenu::QuitGameCallback(const char*, void* result, void* context) {
  CGameMode_PauseMenu* pause = static_cast<CGameMode_PauseMenu*>(context);
  // A missing result reads as 0, the opened report, which is ignored just as BACK (3) is; only 1
  // and 2 go on.
  const int answer = result ? *static_cast<const int*>(result) : 0;
  if (!pause || (answer != EQUESTIONMENUREASON_CLOSEDYES && answer != EQUESTIONMENUREASON_CLOSEDNO)) return;
  // The question repeats its answer on each update until it is closed, so it is closed before the
  // answer is acted on.
  pause->CloseCurrentScreen();
  CGlobalData& g = g_globalData;
  if (answer == EQUESTIONMENUREASON_CLOSEDNO) {
    // The pause page comes back on the menu's next Update, not from inside this callback.
    pause->m_boReenablePauseMenu = 1;
    if (pause->m_boQuittingGame) {
      pause->m_boQuittingGame = 0;
      pause->ShowDeferredScreens();
    }
    return;
  }
  CLoadSaveManager* manager = g.m_pxLoadSaveManager;
  if (manager && manager->m_boLevelReadyToSave && g.TransitionWorldOkForSaving() && !g.m_uFlags.boStoryMode &&
      g.m_uFlags.boSaveGameResident) {
    // A free-mode game saves before it leaves.
    manager->StartLoadSave(ELOADSAVEMODE_FREEMODE);
    // Update takes UNLOADED as the end of the save, so the save has to leave that status before
    // the menu's next check.
    pause->m_boWaitForQuitSavingToFinish = 1;
    manager->Update();
    return;
  }
  pause->QuitAndFadeOut();
}

void CGameMode_PauseMenu::QuitAndFadeOut() {
  // Closing the question gave input and update back to the modes beneath; they are held again for
  // the length of the fade.
  SetOpaqueFlags(kInputBit | kUpdateBit, kInputBit | kUpdateBit);
  if (g_globalData.m_pxScreenFade)
    g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, kQuitFadeSeconds, QuitFadeCallback, this, 0, 1);
  m_boQuitFadingOut = 1;
}

void CGameMode_PauseMenu::QuitFadeCallback(EScreenFadeReason reason, void* context) {
  // A fade that ends for any reason other than completion does not quit.
  if (reason != ESCREENFADEREASON_COMPLETED || !context) return;
  CGameMode_PauseMenu* pause = static_cast<CGameMode_PauseMenu*>(context);
  pause->SetOpaqueFlags(0, kInputBit | kUpdateBit);
  // Closing the question resumed the audio, so it is paused again for the exit.
  pause->PauseAudio(1, 0);
  // Only a flag is set here; the next Update calls ExitToFrontend, outside the fade's callback.
  pause->m_boQuitToFrontend = 1;
  pause->m_boQuitFadingOut = pause->m_boQuittingGame = 0;
  pause->m_boRestoreInfoScreen = pause->m_boRestoreObjectiveScreen = 0;
  pause->m_boDeferredInfoTextDuringQuit = pause->m_boDeferredObjectiveTextDuringQuit = 0;
}
