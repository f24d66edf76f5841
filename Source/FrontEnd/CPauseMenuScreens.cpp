// The pause menu's simple pages (see the header).
#include "CPauseMenuScreens.h"

#include "COverlayManager.h"
#include "CGameMode_FullFrontEnd.h"
#include "CGameMode_PauseMenu.h"
#include "Cameras/CCutsceneManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CVariablePointer.h"
#include "bKernel/crc.h"
#include "bKernel/file.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_PauseMenuScreenSector.h"
#include "qexp__321GoOverlay.h"

namespace {
const unsigned int kInputBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdateBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);

void Sound(CGameMode_PauseMenu* p, EFrontEndSound s) {
  if (p) p->PlayFrontEndSound(s);
}

// There may be no full front end, as when the menu is opened within a level, and then there is no
// timer to reset.
void ResetAttract() {
  if (g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->ResetAttractTimer();
}

void Refresh(EPSEGameVariable v) {
  if (g_globalData.m_pxOverlayManager) g_globalData.m_pxOverlayManager->RefreshOverlay(v);
}

// A node of another type gives null through the dynamic_cast, just as a null parent or an unknown
// name does, so callers need a single null test.
CFWorldNodeStringOverlay* Text(CGameMode_PauseMenu* p, const char* name) {
  return p ? dynamic_cast<CFWorldNodeStringOverlay*>(p->FindNode(name)) : nullptr;
}

CFWorldNodeOverlaySet* Set(CGameMode_PauseMenu* p, const char* name) {
  return p ? dynamic_cast<CFWorldNodeOverlaySet*>(p->FindNode(name)) : nullptr;
}

// Accepts null, so callers can pass the result of a lookup or an unset m_pxOverlaySet straight in.
void ShowSet(CFWorldNodeOverlaySet* set, int show) {
  if (!set) return;
  set->nodeFlags.enabled = show ? 1 : 0;
  set->ShowNode(show);
}

/// START interrupts the page: the pause page comes up over a frozen level.
void InterruptWithPausePage(CGameMode_PauseMenu* p) {
  // The caller sets its own restore flag first; that flag is what later tells CloseMenu or the
  // pause page's item 0 which page to bring back.
  p->m_eOveridePage = EPAUSEMENUPAGE_VARIABLE;
  p->m_pfnOverrideCallback = nullptr, p->m_pxOverrideContext = nullptr;
  p->SetOpaqueFlags(kInputBit | kUpdateBit, kInputBit | kUpdateBit);
}
}  // namespace

// --- List pages ---

CPauseMenuListScreen::CPauseMenuListScreen(CGameMode_PauseMenu* parent, const char* sectorName, const char* setName)
    : CPauseMenuScreen(parent, sectorName) {
  CFWorldNodeOverlaySet* set = Set(parent, setName);
  const CECPauseMenuScreenSector* info = set ? dynamic_cast<const CECPauseMenuScreenSector*>(set->entityClass) : nullptr;
  m_pxMenu = info ? dynamic_cast<CPauseOverlayMenu*>(info->menuGroup.Node()) : nullptr;
  // Clearing m_pxMenu keeps the destructor from calling DeInitialise on a menu that was never
  // initialised. m_pxOverlaySet is still null here, so the destructor hides nothing either.
  if (!parent || !m_pxSector || !set || !m_pxMenu) {
    m_pxMenu = nullptr;
    CloseMenu(0);
    return;
  }
  m_pxOverlaySet = set;
  ShowSet(set, 1);
  // The context must be the CPauseMenuListScreen pointer itself, because ListCallback casts the
  // void pointer straight back to that type.
  m_pxMenu->m_pfnCallback = ListCallback;
  m_pxMenu->m_pxContext = this;
  m_pxMenu->m_pxPointer = dynamic_cast<CFWorldNodeOverlay*>(info->pointer.Node());
  m_pxMenu->Initialise(this, parent->m_pxController, 0);
  // Derived constructors and destructors test this flag before they report, so a page that failed
  // its setup or has no controller sends neither an opened nor a destroyed event.
  m_boListReady = parent->m_pxController != nullptr;
}

CPauseMenuListScreen::~CPauseMenuListScreen() {
  if (m_pxMenu) {
    m_pxMenu->DeInitialise();
    // The menu node belongs to the pause world and can outlive the page, so the pointer back to
    // this page must be dropped here.
    m_pxMenu->m_pfnCallback = nullptr, m_pxMenu->m_pxContext = nullptr;
  }
  ShowSet(m_pxOverlaySet, 0);
}

// Static bridge from the menu's plain function pointer to the virtual MenuCallback. While the base
// constructor is still running, a call would reach this class's MenuCallback and not a derived
// page's override.
void CPauseMenuListScreen::ListCallback(EMenuCallbackReason reason, unsigned int selection, void* context) {
  if (context) static_cast<CPauseMenuListScreen*>(context)->MenuCallback(reason, selection);
}

// Nothing is acted on here: the event is only recorded, and the page's Update picks it up. SELECT
// and CHANGED both move m_unSelectedItem, but only SELECT raises m_boItemSelected.
void CPauseMenuListScreen::MenuCallback(EMenuCallbackReason reason, unsigned int selection) {
  if (reason == EMENUCALLBACKREASON_SELECT) m_boItemSelected = 1, m_unSelectedItem = selection;
  else if (reason == EMENUCALLBACKREASON_CHANGED) m_unSelectedItem = selection;
  else if (reason == EMENUCALLBACKREASON_BACK) m_boClose = 1;
}

// --- The pause page ---

namespace {
// The record handed to the "pausemenu" callback. It lives on the sender's stack, so the receiver
// must copy what it wants to keep after the call. With event 1 the page is already in its
// destructor, so its pointer serves to identify it and not to work with it.
struct TPauseMenuEvent {
  CPauseMenuScreen* page;
  unsigned int item;
  int event;  // 0 opened, 2 chosen, 1 destroyed
  int one;
};
}  // namespace

CPauseMenuScreen_VariableMenu::CPauseMenuScreen_VariableMenu(CGameMode_PauseMenu* parent)
    : CPauseMenuListScreen(parent, "Variable Menu", "Variable Menu Set") {
  if (!m_boListReady) return;
  Sound(parent, EFRONTENDSOUND_SELECT);
  TPauseMenuEvent e = {this, m_unSelectedItem, 0, 1};
  Report("pausemenu", &e);
}

CPauseMenuScreen_VariableMenu::~CPauseMenuScreen_VariableMenu() {
  if (!m_boListReady) return;
  TPauseMenuEvent e = {this, m_unSelectedItem, 1, 1};
  Report("pausemenu", &e);
}

void CPauseMenuScreen_VariableMenu::MenuCallback(EMenuCallbackReason reason, unsigned int selection) {
  if (reason == EMENUCALLBACKREASON_BACK) return;  // BACK does nothing on the pause page
  CPauseMenuListScreen::MenuCallback(reason, selection);
}

EPauseMenuPage CPauseMenuScreen_VariableMenu::Update() {
  CGameMode_PauseMenu* p = m_pxParent;
  if (!m_boItemSelected || !p) return EPAUSEMENUPAGE_VARIABLE;
  // Cleared before the item is handled, so one press is reported and acted on once even though the
  // page may stay up for more updates.
  m_boItemSelected = 0;
  TPauseMenuEvent e = {this, m_unSelectedItem, 2, 1};
  Report("pausemenu", &e);
  Sound(p, EFRONTENDSOUND_SELECT);
  switch (m_unSelectedItem) {
    // Item 0 resumes. It uses CloseMenu's order of countdown, info, objective, but does not look
    // at m_boQuittingGame. If a page is waiting, m_eOveridePage brings it up and this page's own
    // number is returned meanwhile; if none is, the pause ends through EXITPAUSE.
    case 0: {
      EPauseMenuPage waiting = EPAUSEMENUPAGE_NOOF;
      if (p->m_boRestoreTimer) p->m_boRestoreTimer = 0, waiting = EPAUSEMENUPAGE_321GO;
      else if (p->m_boRestoreInfoScreen) p->m_boRestoreInfoScreen = 0, waiting = EPAUSEMENUPAGE_INFO;
      else if (p->m_boRestoreObjectiveScreen) p->m_boRestoreObjectiveScreen = 0, waiting = EPAUSEMENUPAGE_OBJECTIVES;
      if (waiting == EPAUSEMENUPAGE_NOOF) return EPAUSEMENUPAGE_EXITPAUSE;
      p->m_eOveridePage = waiting;
      p->SetOpaqueFlags(p->m_boOpaqueInputState ? kInputBit : 0, kInputBit | kUpdateBit);
      return EPAUSEMENUPAGE_VARIABLE;
    }
    case 1: return EPAUSEMENUPAGE_OPTIONS;
    case 2:
      // An objective page that was itself interrupted is brought back through CloseMenu, which
      // still tests the countdown and info flags first. Otherwise a new one is opened and marked
      // as coming from the pause page, which changes how its prompt, ACCEPT and START behave.
      if (!p->m_boRestoreObjectiveScreen) {
        p->m_boObjectiveScreenFromPause = 1;
        return EPAUSEMENUPAGE_OBJECTIVES;
      }
      CloseMenu(0);
      return EPAUSEMENUPAGE_VARIABLE;
    case 3:
      // Leaving the level drops a waiting countdown and any pending override page, so neither can
      // come up in place of the exit.
      p->m_boRestoreTimer = 0;
      p->m_eOveridePage = EPAUSEMENUPAGE_NOOF;
      return EPAUSEMENUPAGE_EXITLEVEL;
    default: return EPAUSEMENUPAGE_VARIABLE;
  }
}

// --- The cutscene page ---

CPauseMenuScreen_CutsceneMenu::CPauseMenuScreen_CutsceneMenu(CGameMode_PauseMenu* parent)
    : CPauseMenuListScreen(parent, "Cutscene Menu", "Cutscene Menu Set") {
  if (!m_boListReady) return;
  TPauseMenuEvent e = {this, m_unSelectedItem, 0, 1};
  Report("pausemenu", &e);
}

CPauseMenuScreen_CutsceneMenu::~CPauseMenuScreen_CutsceneMenu() {
  if (!m_boListReady) return;
  TPauseMenuEvent e = {this, m_unSelectedItem, 1, 1};
  Report("pausemenu", &e);
}

void CPauseMenuScreen_CutsceneMenu::MenuCallback(EMenuCallbackReason reason, unsigned int selection) {
  if (reason == EMENUCALLBACKREASON_BACK) return;
  CPauseMenuListScreen::MenuCallback(reason, selection);
}

EPauseMenuPage CPauseMenuScreen_CutsceneMenu::Update() {
  if (!m_boItemSelected) return EPAUSEMENUPAGE_CUTSCENE;
  m_boItemSelected = 0;
  TPauseMenuEvent e = {this, m_unSelectedItem, 2, 1};
  Report("pausemenu", &e);
  // Higher items have been reported to the callback but do nothing more. Item 0 ends the cutscene
  // and then leaves the pause; item 1 only leaves the pause, so the cutscene goes on.
  if (m_unSelectedItem > 1) return EPAUSEMENUPAGE_CUTSCENE;
  if (m_unSelectedItem == 0) {
    CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
    if (resident && resident->m_pxCutsceneManager) resident->m_pxCutsceneManager->EndCutscene();
  }
  Sound(m_pxParent, EFRONTENDSOUND_SELECT);
  return EPAUSEMENUPAGE_EXITPAUSE;
}

// --- The options hub ---

CPauseMenuScreen_Options::CPauseMenuScreen_Options(CGameMode_PauseMenu* parent)
    : CPauseMenuListScreen(parent, "Options Menu", "Options Menu Set") {
  if (!m_boListReady) return;
  // The overlays show stored option values, so they are refreshed when the page opens to match the
  // current settings.
  Refresh(EPSEGAME_VARIABLE_MUSIC_VOLUME);
  Refresh(EPSEGAME_VARIABLE_SFX_VOLUME);
  Refresh(EPSEGAME_VARIABLE_SPEECH_VOLUME);
  Refresh(EPSEGAME_VARIABLE_OPTION_FLAGS);
  // The "Options" record is a single int: 0 when the hub opens, 1 when a stand-alone hub wants to
  // be closed.
  int word = 0;
  Report("Options", &word);
}

EPauseMenuPage CPauseMenuScreen_Options::Update() {
  if (m_boClose) {
    // m_boClose is 1 on the first update after BACK. The stand-alone path then raises it to 2, so
    // the looping sounds are not restored again while the page waits for its caller to close the
    // menu.
    if (m_boClose == 1 && g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->RestoreLoopingSounds();
    if (!m_boStandalone) return EPAUSEMENUPAGE_VARIABLE;
    // Stand-alone: the caller closes the menu when it hears this.
    m_boClose = 2;
    int word = 1;
    Report("Options", &word);
    return EPAUSEMENUPAGE_OPTIONS;
  }
  if (!m_boItemSelected) return EPAUSEMENUPAGE_OPTIONS;
  m_boItemSelected = 0;
  // Indexed by list item, so the order must match the menu: 0 video, 1 controller, 2 audio. The
  // range test below must stay ahead of the lookup.
  static const EPauseMenuPage kNext[3] = {EPAUSEMENUPAGE_VIDEOOPTIONS, EPAUSEMENUPAGE_CONTROLLEROPTIONS,
                                          EPAUSEMENUPAGE_AUDIOOPTIONS};
  if (m_unSelectedItem > 2) return EPAUSEMENUPAGE_OPTIONS;
  Sound(m_pxParent, EFRONTENDSOUND_SELECT);
  return kNext[m_unSelectedItem];
}

// --- The countdown ---

float CPauseMenuScreen_321Go::m_fTimer = 3.0f;
E321GO_CountdownState CPauseMenuScreen_321Go::m_eCountdownState = E321GO_THREE;

CPauseMenuScreen_321Go::CPauseMenuScreen_321Go(CGameMode_PauseMenu* parent, int i_boRestart)
    : CPauseMenuScreen(parent, "321Go Screen") {
  // A nonzero i_boRestart means going on with an interrupted countdown: the timer and state are
  // kept and the current number's sound is not played again.
  if (!i_boRestart) {
    m_fTimer = 3.0f;
    m_eCountdownState = E321GO_THREE;
    PlayStateSound(E321GO_THREE);
  }
  // Read by CloseMenu and the pause page when they restore the countdown, so that input stays held
  // back from the level until GO.
  if (parent) parent->m_boOpaqueInputState = 1;
  CFWorldNodeOverlaySet* set = Set(parent, "321Go Screen Overlay Set");
  m_pxEntityInfo = set ? dynamic_cast<CEC_321GoOverlay*>(set->entityClass) : nullptr;
  m_pxString = m_pxEntityInfo ? dynamic_cast<CFWorldNodeStringOverlay*>(m_pxEntityInfo->stringOverlay.Node()) : nullptr;
  if (!set || !m_pxString) {
    CloseMenu(0);
    return;
  }
  m_pxOverlaySet = set;
  ShowSet(set, 1);
  // Stored in state order, THREE to GO, because SetCorrectString uses the state as the index.
  m_aeStingIDs[0] = m_pxEntityInfo->threeString.attributeCRC;
  m_aeStingIDs[1] = m_pxEntityInfo->twoString.attributeCRC;
  m_aeStingIDs[2] = m_pxEntityInfo->oneString.attributeCRC;
  m_aeStingIDs[3] = m_pxEntityInfo->goString.attributeCRC;
  SetCorrectString(m_eCountdownState);
}

void CPauseMenuScreen_321Go::PlayStateSound(E321GO_CountdownState state) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !level->m_pxSFXManager || state > E321GO_GO) return;
  static const char* const kRace[4] = {"s_race_announcer_3.wav", "s_race_announcer_2.wav", "s_race_announcer_1.wav",
                                       "s_race_announcer_go.wav"};
  static const char* const kRaceEffect[4] = {"s_sfx_race_announcer_3.wav", "s_sfx_race_announcer_2.wav",
                                             "s_sfx_race_announcer_1.wav", "s_sfx_race_announcer_go.wav"};
  static const char* const kTimer[4] = {"s_timer_03sec.wav", "s_timer_02sec.wav", "s_timer_01sec.wav",
                                        "s_timer_00sec.wav"};
  const int racing = level->m_eGameType == EPSEGAMETYPE_DRIVING || level->m_eGameType == EPSEGAMETYPE_FLYING;
  const int english = bLanguage == BLANGUAGEID_UK || bLanguage == BLANGUAGEID_US;
  const char* name = racing ? (english ? kRace[state] : kRaceEffect[state]) : kTimer[state];
  level->m_pxSFXManager->PlaySound(bkStringCRC(name, 0), 255, nullptr, 0, 300.0f, 3000.0f);
}

void CPauseMenuScreen_321Go::SetCorrectString(E321GO_CountdownState state) {
  if (!m_pxString) return;
  // COMPLETE has no text of its own and keeps showing GO, which matters when the page is rebuilt
  // in that state.
  const int index = state > E321GO_GO ? E321GO_GO : state;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_eGameType == EPSEGAMETYPE_FLYING) {
    static const char* const kKeys[4] = {"DRIVING_START_THREE", "DRIVING_START_TWO", "DRIVING_START_ONE",
                                         "DRIVING_START_GO"};
    // Flying levels take the text from the level's own string table. If the table or the key is
    // not found, the overlay keeps its present text; there is no fallback to the entity's strings.
    if (CFStringTableResource* table = static_cast<CFStringTableResource*>(level->m_pxStringTable))
      if (unsigned short* text = table->FindString(kKeys[index])) m_pxString->SetString(text);
    return;
  }
  m_pxString->SetString(m_aeStingIDs[index], 0);
}

void CPauseMenuScreen_321Go::Input() {
  CGameMode_PauseMenu* p = m_pxParent;
  if (!p || !PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_START) || !g_globalData.m_boControllerValidated) return;
  // Must be set before the pause page takes over, since it is the one sign that a countdown is
  // waiting.
  p->m_boRestoreTimer = 1;
  InterruptWithPausePage(p);
}

// The timer runs from 3.0: TWO at 2.0, ONE at 1.0, GO at 0. GO then sets the timer to 1.0 and
// lasts one more second before COMPLETE. A call moves at most one state, so a long frame that
// takes the timer from 2.5 to 0 still shows TWO, ONE and GO on successive updates.
EPauseMenuPage CPauseMenuScreen_321Go::Update() {
  CGameMode_PauseMenu* p = m_pxParent;
  m_fTimer -= CFSystem::deltaTSeconds;
  // The clamp is what lets the tests against exactly 0.0f below succeed.
  if (m_fTimer < 0.0f) m_fTimer = 0.0f;
  E321GO_CountdownState next = m_eCountdownState;
  switch (m_eCountdownState) {
    case E321GO_THREE:
      if (m_fTimer <= 2.0f) next = E321GO_TWO;
      break;
    case E321GO_TWO:
      if (m_fTimer <= 1.0f) next = E321GO_ONE;
      break;
    case E321GO_ONE:
      if (m_fTimer == 0.0f) {
        next = E321GO_GO;
        m_fTimer = 1.0f;
        if (p) {
          // The level gets input from GO onwards, while the page is still on screen.
          p->SetOpaqueFlags(0, kInputBit);
          if (CFActionListEntry* actions = p->m_pxActionList) {
            // The list is detached from the menu before it runs, so it is started once, and an
            // action that gives the menu a new list does not have it wiped afterwards.
            p->m_pxActionList = nullptr;
            fRearmActionList(actions);
            frExecCompleteActionList(actions);
          }
        }
      }
      break;
    case E321GO_GO:
      // Repeated on each update in GO because the constructor sets the flag again when an
      // interrupted countdown is rebuilt. A pause during GO therefore returns with input open.
      if (p) p->m_boOpaqueInputState = 0;
      if (m_fTimer == 0.0f) next = E321GO_COMPLETE;
      break;
    case E321GO_COMPLETE: {
      E321GO_CountdownState state = E321GO_COMPLETE;
      Report("321Go", &state);
      // The page may be gone after CloseMenu, so the case returns at once and skips the member
      // accesses below the switch.
      CloseMenu(0);
      return EPAUSEMENUPAGE_321GO;
    }
  }
  if (next != m_eCountdownState) {
    m_eCountdownState = next;
    // COMPLETE is not reported here; its own case does that on the next update, just before the
    // menu closes.
    if (next <= E321GO_GO) {
      SetCorrectString(next);
      E321GO_CountdownState state = next;
      Report("321Go", &state);
      PlayStateSound(next);
    }
  }
  return EPAUSEMENUPAGE_321GO;
}

// --- Info and objective pages ---

CPauseMenuScreen_Info::CPauseMenuScreen_Info(CGameMode_PauseMenu* parent, const char* sectorName,
                                             const char* stringName, const char* okName)
    : CPauseMenuScreen(parent, sectorName) {
  m_pxMessageString = Text(parent, stringName);
  m_pxOkString = Text(parent, okName);
  // The OK prompt starts invisible and is faded in by Update once the reading delay has passed.
  if (m_pxOkString) m_pxOkString->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
}

void CPauseMenuScreen_Info::SetString(unsigned int i_unStringCRC) {
  CFStringTableResource* text = g_globalData.m_pxGameText;
  if (!m_pxMessageString || !text) return;
  // An unknown CRC leaves the message text as it was.
  if (unsigned short* s = text->FindStringByCRC(i_unStringCRC)) m_pxMessageString->SetString(s);
}

void CPauseMenuScreen_Info::Interrupt() {
  m_pxParent->m_boRestoreInfoScreen = 1;
  InterruptWithPausePage(m_pxParent);
}

void CPauseMenuScreen_Info::Input() {
  // The base does nothing for START on the info page, as that page is not in its list, so the
  // START test below can interrupt the page without the menu being closed first.
  CPauseMenuScreen::Input();
  CGameMode_PauseMenu* p = m_pxParent;
  if (!p || !g_globalData.m_boControllerValidated) return;
  if (PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_START)) {
    Interrupt();
    return;
  }
  // ACCEPT is ignored for the first second, so a press left over from play cannot dismiss a
  // message before it has been read.
  if (PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_ACCEPT) && m_fReadDelayTimer > 1.0f) CloseMenu(0);
}

// The delay counts up until it passes 1.0 and then stops. On the update that crosses it, for
// example from 0.99 to 1.01, the prompt starts a fade to 127 over a quarter of a second, and
// m_boOkShown keeps that from happening twice.
EPauseMenuPage CPauseMenuScreen_Info::Update() {
  if (m_fReadDelayTimer <= 1.0f) {
    m_fReadDelayTimer += CFSystem::deltaTSeconds;
    if (m_fReadDelayTimer > 1.0f && !m_boOkShown && m_pxOkString) {
      m_pxOkString->AlterToAlpha(127, 0.25f, EFCHANGETYPE_NONE);
      m_boOkShown = 1;
    }
  }
  return OwnPage();
}

CPauseMenuScreen_Objectives::CPauseMenuScreen_Objectives(CGameMode_PauseMenu* parent)
    : CPauseMenuScreen_Info(parent, "Objective Screen", "Objective String", "Objective Ok") {
  // Opened from the pause page, the objective shows its prompt at once, matching Input, which then
  // takes ACCEPT without the delay. Setting m_boOkShown stops Update from starting the fade as
  // well.
  if (parent && parent->m_boObjectiveScreenFromPause && m_pxOkString) {
    m_pxOkString->AlterToAlpha(127, 0.0f, EFCHANGETYPE_NONE);
    m_boOkShown = 1;
  }
}

void CPauseMenuScreen_Objectives::SetString(unsigned int i_unStringCRC) {
  // A CRC of 0 stands for no objective and is replaced by the generic tutorial text.
  CPauseMenuScreen_Info::SetString(i_unStringCRC ? i_unStringCRC : bkStringCRC("TUTORIAL_GENERIC_83", 0));
}

void CPauseMenuScreen_Objectives::Interrupt() {
  CGameMode_PauseMenu* p = m_pxParent;
  // A page opened from the pause menu just goes back there and is not marked for restoring. One
  // that came up in play is marked, so that it returns when the pause ends.
  if (p->m_boObjectiveScreenFromPause) p->m_boObjectiveScreenFromPause = 0;
  else p->m_boRestoreObjectiveScreen = 1;
  m_fReadDelayTimer = 1.0f;
  Sound(p, EFRONTENDSOUND_SELECT);
  InterruptWithPausePage(p);
}

// The base Input is not called, because the objective page is in its START list and the whole menu
// would close instead of being interrupted.
void CPauseMenuScreen_Objectives::Input() {
  CGameMode_PauseMenu* p = m_pxParent;
  if (!p || !g_globalData.m_boControllerValidated) return;
  if (PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_START)) {
    Interrupt();
    return;
  }
  if (!PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_ACCEPT)) return;
  if (!p->m_boObjectiveScreenFromPause && m_fReadDelayTimer <= 1.0f) return;
  Sound(p, EFRONTENDSOUND_SELECT);
  // Cleared before CloseMenu, after which the page may no longer exist. If the pause had
  // interrupted a countdown, its flag is still set, so ACCEPT here leads back to the countdown and
  // not to the level.
  p->m_boObjectiveScreenFromPause = 0;
  CloseMenu(0);
}

// --- The question ---

CPauseMenuScreen_Question::CPauseMenuScreen_Question(CGameMode_PauseMenu* parent)
    : CPauseMenuListScreen(parent, "Question Menu", "Question Menu Set") {
  if (!m_boListReady) return;
  m_pxQuestionString = Text(parent, "Question String");
  // The answer until YES or NO is chosen, so closing the list with BACK is reported as BACK.
  m_eCloseReason = EQUESTIONMENUREASON_BACK;
  int word = EQUESTIONMENUREASON_OPENED;
  Report("Question", &word);
  // The question shows even over a faded screen.
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, 0.0f, nullptr, nullptr, 0, 0);
}

void CPauseMenuScreen_Question::MenuCallback(EMenuCallbackReason reason, unsigned int selection) {
  CPauseMenuListScreen::MenuCallback(reason, selection);
  if (reason != EMENUCALLBACKREASON_SELECT || selection > EQUESTIONITEM_NO) return;
  // The answer now travels in m_eCloseReason and m_boClose, so the pending selection is dropped.
  m_boItemSelected = 0;
  if (selection == EQUESTIONITEM_YES) {
    Sound(m_pxParent, EFRONTENDSOUND_SELECT);
    m_eCloseReason = EQUESTIONMENUREASON_CLOSEDYES;
  } else {
    Sound(m_pxParent, EFRONTENDSOUND_CANCEL);
    m_eCloseReason = EQUESTIONMENUREASON_CLOSEDNO;
  }
  m_boClose = 1;
}

// The page does not close itself: it hands the answer to its callback and stays the current page,
// so whoever asked the question has to close the menu. The report is repeated on each update while
// m_boClose stays set.
EPauseMenuPage CPauseMenuScreen_Question::Update() {
  if (m_boClose) {
    int word = m_eCloseReason;
    Report("Question", &word);
  }
  return EPAUSEMENUPAGE_QUESTION;
}

// A null entry or an entry without text leaves the present question in place.
void CPauseMenuScreen_Question::SetQuestionString(_TBStringTableString* i_pxStringEntry) {
  if (m_pxQuestionString && i_pxStringEntry && i_pxStringEntry->string)
    m_pxQuestionString->SetString((unsigned short*)i_pxStringEntry->string);
}

void CPauseMenuScreen_Question::SetQuestionString(unsigned short* i_pszText) {
  if (m_pxQuestionString && i_pszText) m_pxQuestionString->SetString(i_pszText);
}

void CPauseMenuScreen_Question::SetDefaultSelection(EPauseMenuScreen_QuestionItems i_eDefaultItem) {
  if (!m_pxMenu) return;
  m_pxMenu->m_nSelection = (int)i_eDefaultItem;
  CFWorldNode* item = m_pxMenu->Member(i_eDefaultItem);
  // If the wanted default is disabled, the selection moves on to another item. m_unSelectedItem is
  // therefore read back from the menu at the end and not taken from the argument.
  if (item && !item->nodeFlags.enabled) m_pxMenu->FindNextItem(0);
  m_pxMenu->UpdateCurrentSelection(1);
  m_unSelectedItem = (unsigned int)m_pxMenu->m_nSelection;
}

// --- The message ---

CPauseMenuScreen_Message::CPauseMenuScreen_Message(CGameMode_PauseMenu* parent)
    : CPauseMenuScreen(parent, "Message Menu") {
  m_pxMessageString = Text(parent, "Message String");
  // The "Message" record is 0 on opening and 1 when the message is accepted.
  int word = 0;
  Report("Message", &word);
}

void CPauseMenuScreen_Message::SetString(unsigned short* i_pszString) {
  if (m_pxMessageString && i_pszString) m_pxMessageString->SetString(i_pszString);
}

EPauseMenuPage CPauseMenuScreen_Message::Update() {
  CGameMode_PauseMenu* p = m_pxParent;
  if (p && PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_ACCEPT)) {
    Sound(p, EFRONTENDSOUND_SELECT);
    ResetAttract();
    int word = 1;
    Report("Message", &word);
    // Comes after the report because the page may be destroyed by it; the return below uses no
    // member.
    CloseMenu(0);
  }
  return EPAUSEMENUPAGE_MESSAGE;
}

// --- The game status ---

CPauseMenuScreen_GameStatus::CPauseMenuScreen_GameStatus(CGameMode_PauseMenu* parent)
    : CPauseMenuScreen(parent, "Game Status Menu") {
  m_pxCurrentLevelString = Text(parent, "Game Status Level");
  m_pxTotalZItemSet = Set(parent, "Total Z Set");
  m_pxTotalTobbleSeedSet = Set(parent, "Total Tobble Set");
  m_pxTotalNimbrelSeedSet = Set(parent, "Total Nimbrel Set");
  CGlobalData& g = g_globalData;
  // Without a resident save game and its progress, the level name is not set and the totals are
  // not shown, but the page still opens and reports.
  if (g.m_uFlags.boSaveGameResident && g.m_pxGameProgress) {
    int major = CGameProgress::ConvertLevelReferenceToLevelMajorName(g.m_pxGameProgress->m_eCurrentLevelID);
    // For major number 11 the level ID is not enough, so the number is looked up again from the
    // CRC of the current world's lower-cased name. With no current level, 11 is kept.
    if (major == 11 && g.m_pxCurrentLevel)
      major = CGameProgress::ConvertMiniGameNameToLevelMajorName(bkStringLwrCRC(g.m_pxCurrentLevel->worldName, 0));
    if (m_pxCurrentLevelString && g.m_pxGameText)
      if (unsigned short* s = g.m_pxGameText->FindString("LEVEL_1", major)) m_pxCurrentLevelString->SetString(s);
    if (COverlayManager* overlays = g.m_pxOverlayManager) {
      overlays->ShowOverlayByType(EPSEGAME_VARIABLE_TOTAL_TOBBLE_SEEDS);
      overlays->ShowOverlayByType(EPSEGAME_VARIABLE_TOTAL_NIMBREL_SEEDS);
      overlays->ShowOverlayByType(EPSEGAME_VARIABLE_TOTAL_Z_PICKUPS);
    }
    ShowSet(m_pxTotalZItemSet, 1);
    ShowSet(m_pxTotalTobbleSeedSet, 1);
    ShowSet(m_pxTotalNimbrelSeedSet, 1);
  }
  int word = 0;
  Report("Game Status", &word);
}

EPauseMenuPage CPauseMenuScreen_GameStatus::Update() {
  CGameMode_PauseMenu* p = m_pxParent;
  // This page is left with BACK, where the message page uses ACCEPT.
  if (p && PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_BACK)) {
    Sound(p, EFRONTENDSOUND_SELECT);
    ResetAttract();
    int word = 1;
    Report("Game Status", &word);
    CloseMenu(0);
  }
  return EPAUSEMENUPAGE_GAMESTATUS;
}

// --- The licence texts ---

CPauseMenuScreen_License::CPauseMenuScreen_License(CGameMode_PauseMenu* parent)
    : CPauseMenuScreen(parent, "License Screens") {
  // Each entry names the state that follows it: 0 leads to 1 and 1 to 2, which is past the array
  // and ends the sequence. The times add up to 1 + 3 + 1 = 5 seconds a text, about ten for both.
  m_axLicenseStates[0] = {1, Set(parent, "Nintendo License Set"), 1.0f, 3.0f, 1.0f};
  m_axLicenseStates[1] = {2, Set(parent, "Main License Set"), 1.0f, 3.0f, 1.0f};
  ShowSet(m_axLicenseStates[0].set, 1);
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, 1.0f, nullptr, nullptr, 0, 0);
}

EPauseMenuPage CPauseMenuScreen_License::Update() {
  // Tested before the array is indexed, since state 2 has no entry.
  if (m_nCurrentState >= 2) {
    Report("licensescreen", nullptr);
    CloseMenu(0);
    return EPAUSEMENUPAGE_LICENSESCREENS;
  }
  TLicenseState& s = m_axLicenseStates[m_nCurrentState];
  m_fCurrentTime += CFSystem::deltaTSeconds;
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  // m_eFadeType is the phase of the current text: 0 fading in, 1 holding, 2 fading out.
  // m_fCurrentTime restarts at 0 with each phase. The phases run on this clock alone, so without a
  // screen fade the texts still change on time.
  if (m_eFadeType == 0 && m_fCurrentTime >= s.fadeIn) {
    m_eFadeType = 1, m_fCurrentTime = 0.0f;
  } else if (m_eFadeType == 1 && m_fCurrentTime >= s.hold) {
    m_eFadeType = 2, m_fCurrentTime = 0.0f;
    if (fade) fade->StartFade(EFADETYPE_FADEOUT, s.fadeOut, nullptr, nullptr, 0, 0);
  } else if (m_eFadeType == 2 && m_fCurrentTime >= s.fadeOut) {
    // The old set is hidden once the fade-out time has run, so the swap takes place behind the
    // faded screen.
    ShowSet(s.set, 0);
    m_nCurrentState = s.nextState;
    m_eFadeType = 0, m_fCurrentTime = 0.0f;
    if (m_nCurrentState < 2) {
      ShowSet(m_axLicenseStates[m_nCurrentState].set, 1);
      // The 1.0 here and in the constructor matches the fadeIn times in the table; a change to one
      // needs the same change to the other, or the hold starts too early or too late.
      if (fade) fade->StartFade(EFADETYPE_FADEIN, 1.0f, nullptr, nullptr, 0, 0);
    }
  }
  return EPAUSEMENUPAGE_LICENSESCREENS;
}
