// The pause menu's memory-card pages.
#include "CPauseMenuScreen_MemoryCard.h"

#include <string.h>
#include "CLoadSaveManager.h"
#include "UtilText.h"
#include "bInput/input.h"
#include "bKernel/bkString.h"
#include "bKernel/debug.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

namespace {
// Runs a card menu of the input library from three pause-menu pages and copies what it reports
// onto named overlay nodes of the pause world. A page starts the menu once through
// InitialiseCorvidSystemInfo, then its Update polls it with fresh button presses. The library
// reports back through static callbacks whose context is the page, and ShowMessage and ShowFiles
// turn those reports into visible text. Poll answers 1 and 2 end the menu, after which the page
// closes and reports its outcome. The active and highlighted slot fields carry state between polls
// and decide when slot texts are hidden or rebuilt.
const char* const kMessageOverlays[PAUSEMENU_CARD_MESSAGES] = {"Load Game Message", "Load Game Ok",
                                                                 "Load Game Cancel",  "Load Game Retry",
                                                                 "Load Game Yes",     "Load Game No"};
const char* const kSlotOverlays[PAUSEMENU_CARD_SLOTS] = {"Load Game ID 1", "Load Game ID 2", "Load Game ID 3"};

// The message lines of the yes and no answers, coloured by whether they are selected.
const int kYesLine = 4, kNoLine = 5;

// Gives null for a null parent, an unknown name or a node of another type. Show and SetText accept
// null, so a page still runs in a world that lacks some of the overlays.
CFWorldNodeStringOverlay* StringOverlay(CGameMode_PauseMenu* pause, const char* name) {
  return pause ? dynamic_cast<CFWorldNodeStringOverlay*>(pause->FindNode(name)) : nullptr;
}

void Show(CFWorldNode* node, int visible) {
  if (node) node->ShowNode(visible);
}

// A null text leaves the overlay's previous string in place rather than clearing it.
void SetText(CFWorldNodeStringOverlay* overlay, unsigned short* text) {
  if (overlay && text) overlay->SetString(text);
}

unsigned short* GameText(const char* ident) {
  return g_globalData.m_pxGameText ? g_globalData.m_pxGameText->FindString(ident) : nullptr;
}

int Held(int input) {
  // Starts at 0 so that a read which writes nothing counts as not held.
  int value = 0;
  bReadInput(input, BIREAD_DIGITAL, &value);
  return value != 0;
}
}  // namespace

// --- What the pages share ---

CPauseMenuScreen_Card::CPauseMenuScreen_Card(CGameMode_PauseMenu* parent, const char* titleIdent)
    : CPauseMenuScreen(parent, "Load Game Sector") {
  // Cleared before use, so whatever SetupSaveStructure leaves alone is zero when the menu starts.
  memset(&m_xSaveInfo, 0, sizeof m_xSaveInfo);
  for (int i = 0; i < PAUSEMENU_CARD_MESSAGES; ++i) m_apxMessageOverlays[i] = StringOverlay(parent, kMessageOverlays[i]);
  for (int i = 0; i < PAUSEMENU_CARD_SLOTS; ++i) m_apxSaveSlotOverlays[i] = StringOverlay(parent, kSlotOverlays[i]);
  m_pxDialogTitle = StringOverlay(parent, "Load Game Title");
  m_pxSaveSlotDateTime = StringOverlay(parent, "Load Game DateTime");
  m_pxSaveSlotDescription = StringOverlay(parent, "Load Game Description");
  m_pxSaveOkHint = StringOverlay(parent, "Load Hint Ok");
  m_pxSaveCancelHint = StringOverlay(parent, "Load Hint Cancel");
  m_pxInProgressMenuSet = parent ? parent->FindNode("Load Game PickGame Set") : nullptr;
  m_pxChooseGameMenu = parent ? parent->FindNode("Load Game Files Group") : nullptr;
  m_pxCardSet = parent ? parent->FindNode("Load Game Set") : nullptr;
  Show(m_pxCardSet, 1);
  Show(m_pxDialogTitle, 1);
  // The overlays belong to the pause world and outlive a page, so texts left visible by an earlier
  // one are hidden here.
  HideCommon();
  SetText(m_pxDialogTitle, GameText(titleIdent));
  Show(m_pxSaveOkHint, 0);
  Show(m_pxSaveCancelHint, 0);
  // A hold from before the page opened is not a press.
  const int inputs[5] = {BIINPUT_GAMECUBE_A, BIINPUT_GAMECUBE_B, BIINPUT_GAMECUBE_X, BIINPUT_GAMECUBE_DOWN,
                         BIINPUT_GAMECUBE_UP};
  // The order is OK, cancel, retry, down, up. PollCardMenu uses the same indexes, so both arrays
  // must change together.
  for (int i = 0; i < 5; ++i) m_aboHeld[i] = Held(inputs[i]);
}

// The nodes are not owned, so nothing is deleted. Only the two sets are hidden; the single
// overlays keep their own state until the next page's constructor resets them.
CPauseMenuScreen_Card::~CPauseMenuScreen_Card() {
  Show(m_pxCardSet, 0);
  Show(m_pxInProgressMenuSet, 0);
}

void CPauseMenuScreen_Card::HideCommon() {
  for (CFWorldNodeStringOverlay* o : m_apxMessageOverlays) Show(o, 0);
  for (CFWorldNodeStringOverlay* o : m_apxSaveSlotOverlays) Show(o, 0);
  Show(m_pxSaveSlotDateTime, 0);
  Show(m_pxSaveSlotDescription, 0);
}

void CPauseMenuScreen_Card::InitialiseCorvidSystemInfo(ESaveStructureType type, int withStatusCallback,
                                                       TBSaveMenuFileCallback files, TBSaveMenuStatusCallback status) {
  // Must come before the assignments below, which replace fields of the record with this page's
  // own callbacks and contexts.
  g_globalData.SetupSaveStructure(type, &m_xSaveInfo);
  m_xSaveInfo.displayTextCallback = MessageCallback;
  m_xSaveInfo.displayTextContext = this;
  m_xSaveInfo.displayFilesContext = this;
  m_xSaveInfo.statusChangeContext = this;
  // The menu takes its callbacks when it starts: set later, they would never be called, and the card
  // layer's own file list would print without a font.
  if (files) m_xSaveInfo.displayFilesCallback = files;
  if (status) m_xSaveInfo.statusChangeCallback = status;
  // A zero withStatusCallback wins even over a status callback that was passed in.
  if (!withStatusCallback) m_xSaveInfo.statusChangeCallback = nullptr;
  // Load and save ask for the three-file chooser; the boot check and detect modes run without it.
  // A type not listed would keep the members' current values, initially 0 and 0, which is load
  // mode without the chooser flag.
  switch (type) {
    case ESAVESTRUCTURE_TYPE_BOOTCHECK: m_nMenuMode = 2, m_nMenuFlags = 0; break;
    case ESAVESTRUCTURE_TYPE_DETECT: m_nMenuMode = 3, m_nMenuFlags = 0; break;
    case ESAVESTRUCTURE_TYPE_LOAD: m_nMenuMode = 0, m_nMenuFlags = BSAVEMENU_THREEFILES; break;
    case ESAVESTRUCTURE_TYPE_SAVE: m_nMenuMode = 1, m_nMenuFlags = BSAVEMENU_THREEFILES; break;
  }
  biSaveMenuStart(m_nMenuMode, &m_xSaveInfo, (unsigned int)m_nMenuFlags);
}

// Messages are hidden before each poll and shown again by ShowMessage when the menu reports them,
// so a line stays up only as long as it keeps being reported. The menu's answer is returned
// untouched; the Update methods treat 1 and 2 as the end.
int CPauseMenuScreen_Card::PollCardMenu() {
  for (CFWorldNodeStringOverlay* o : m_apxMessageOverlays) Show(o, 0);
  Show(m_pxInProgressMenuSet, 1);
  // 255 means that no slot list is on display. It is the starting value and is set again by
  // ShowMessage; ShowFiles replaces it when it fills the list.
  if (m_nActiveSlot == 255) {
    for (CFWorldNodeStringOverlay* o : m_apxSaveSlotOverlays) Show(o, 0);
    Show(m_pxSaveSlotDateTime, 0);
    Show(m_pxSaveSlotDescription, 0);
  }
  const int inputs[5] = {BIINPUT_GAMECUBE_A, BIINPUT_GAMECUBE_B, BIINPUT_GAMECUBE_X, BIINPUT_GAMECUBE_DOWN,
                         BIINPUT_GAMECUBE_UP};
  int pressed[5];
  for (int i = 0; i < 5; ++i) {
    const int held = Held(inputs[i]);
    // Only the change from up to down counts: held values 0, 1, 1, 0, 1 over five frames give
    // presses 0, 1, 0, 0, 1.
    pressed[i] = held && !m_aboHeld[i];
    m_aboHeld[i] = held;
  }
  // Only down and up are dropped; OK, cancel and retry still reach the menu. The held states were
  // updated above, so a direction held while input is off does not become a press when it comes
  // back on.
  if (!m_boMenuInputEnabled) pressed[3] = pressed[4] = 0;
  // Up only counts when down does not.
  if (pressed[3]) pressed[4] = 0;
  return biSaveMenuPoll(pressed[0], pressed[1], pressed[2], pressed[3], pressed[4]);
}

void CPauseMenuScreen_Card::ShowMessage(int index, _TBStringTableString* entry, int selected) {
  // An index outside 0 to 5 is dropped before the lock or any overlay changes.
  if (index < 0 || index >= PAUSEMENU_CARD_MESSAGES) return;
  m_boMenuLocked = 1;
  CFWorldNodeStringOverlay* overlay = m_apxMessageOverlays[index];
  if (overlay && entry) {
    overlay->SetString((unsigned short*)entry->string);
    overlay->ShowNode(1);
    // Only the two answer lines are recoloured, each time they are reported, so the highlight
    // follows the selection.
    if (index == kYesLine || index == kNoLine) {
      if (selected)
        overlay->AlterToColour(127, 0, 0, 127, 0.0f, 0);
      else
        overlay->AlterToColour(127, 0, 68, 64, 0.0f, 0);
    }
  }
  // Undoes the Show of this set at the start of PollCardMenu, so a message replaces the file list.
  // The 255 makes the next poll hide the slot texts as well.
  Show(m_pxInProgressMenuSet, 0);
  m_nActiveSlot = 255;
}

int CPauseMenuScreen_Card::MessageCallback(int stringType, _TBStringTableString* entry, const _TBFontFormatting*,
                                           int status, int, void* context) {
  // InitialiseCorvidSystemInfo stored the context as a CPauseMenuScreen_Card pointer, so this cast
  // restores exactly that type.
  static_cast<CPauseMenuScreen_Card*>(context)->ShowMessage(stringType, entry, status);
  return 1;
}

void CPauseMenuScreen_Card::ShowFiles(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files, int highlighted,
                                      int isLoadSave) {
  m_boMenuLocked = 0;
  // Texts are rebuilt only when the highlight moves. To force a redraw with the same highlight,
  // clear m_boActiveSlotSetup first, as LoadFilesCallback does.
  if (highlighted == m_nHighlightedSlot && m_boActiveSlotSetup) return;
  if (isLoadSave) {
    // Sets the wording only. The hints stay hidden until LoadSaveStatusCallback receives status 6.
    SetText(m_pxSaveOkHint, g_globalData.GetSaveString(m_boSaving ? "MCARD_BTN_SAVE" : "MCARD_BTN_LOAD", 0));
    SetText(m_pxSaveCancelHint, g_globalData.GetSaveString("MCARD_BTN_CANCEL", 0));
  }
  if (reason == BSAVEMENUDISPLAYREASON_POLL && files) {
    // The files array must hold at least three entries, one for each slot overlay.
    for (int slot = 0; slot < PAUSEMENU_CARD_SLOTS; ++slot) {
      CFWorldNodeStringOverlay* overlay = m_apxSaveSlotOverlays[slot];
      const _TBSaveMenuFileStatus& f = files[slot];
      const bool isHighlighted = slot == highlighted;
      // Status 1 is shown as a saved game, 2 as a corrupt one and any other value as an empty
      // slot.
      if (f.status == 1) {
        SetText(overlay, g_globalData.GetSaveString(isLoadSave ? "SAVE_SLOT_DISPLAY_1" : "SAVE_SLOT_1", slot));
        m_aboItemEnabled[slot] = 1;
        if (isHighlighted) {
          // The card's description need not be terminated: it is copied bounded before it is shown.
          memcpy(m_awDescription, f.entry.description, PAUSEMENU_CARD_DESCRIPTION * sizeof(unsigned short));
          m_awDescription[PAUSEMENU_CARD_DESCRIPTION] = 0;
          SetText(m_pxSaveSlotDescription, m_awDescription);
          ConstructDateTimeString(m_awDateTime, 128, f.entry.mYear, f.entry.mMonth, f.entry.mDay, f.entry.mHour,
                                  f.entry.mMin, f.entry.mSec);
          SetText(m_pxSaveSlotDateTime, m_awDateTime);
          Show(m_pxSaveSlotDescription, 1);
          Show(m_pxSaveSlotDateTime, 1);
        }
      } else if (f.status == 2) {
        SetText(overlay, g_globalData.GetSaveString("SAVE_CORRUPT", 0));
        // A corrupt slot can still be chosen, in both loading and saving.
        m_aboItemEnabled[slot] = 1;
        if (isHighlighted) {
          SetText(m_pxSaveSlotDescription, g_globalData.GetSaveString("SAVE_CORRUPT", 0));
          SetText(m_pxSaveSlotDateTime, g_globalData.GetSaveString("SAVE_CORRUPT", 0));
          Show(m_pxSaveSlotDescription, 1);
          Show(m_pxSaveSlotDateTime, 1);
        }
      } else {
        SetText(overlay, g_globalData.GetSaveString("SAVE_EMPTY_1", slot));
        // An empty slot can be chosen as a target for saving but not for loading.
        m_aboItemEnabled[slot] = m_boSaving;
        if (isHighlighted) {
          SetText(m_pxSaveSlotDescription, g_globalData.GetSaveString("SAVE_CREATE", 0));
          SetText(m_pxSaveSlotDateTime, g_globalData.GetSaveString("SAVE_EMPTY_1", highlighted));
          Show(m_pxSaveSlotDescription, 1);
          // Hidden explicitly, because a previously highlighted slot may have left the date line
          // visible.
          Show(m_pxSaveSlotDateTime, 0);
        }
      }
      Show(overlay, 1);
    }
    // Replaces 255, so the next PollCardMenu leaves the slot texts visible.
    m_nActiveSlot = highlighted;
  }
  // Has to be read before the flag is set below, or the first current item would never be picked.
  const bool first = !m_boActiveSlotSetup;
  m_nHighlightedSlot = highlighted;
  m_boActiveSlotSetup = 1;
  if (first && highlighted >= 0 && highlighted < PAUSEMENU_CARD_SLOTS) {
    // The first time the highlighted file becomes the current item, or the next one that may be chosen.
    m_nCurrentItem = highlighted;
    // When loading with slots 0 and 1 empty and slot 2 saved, a highlight of 0 steps to 1 and then
    // 2. The loop takes at most three steps, so with nothing enabled it goes 0, 1, 2 and back to 0
    // instead of running forever.
    for (int i = 0; i < PAUSEMENU_CARD_SLOTS && !m_aboItemEnabled[m_nCurrentItem]; ++i)
      m_nCurrentItem = (m_nCurrentItem + 1) % PAUSEMENU_CARD_SLOTS;
  }
}

// --- The boot check ---

CPauseMenuScreen_Bootcheck::CPauseMenuScreen_Bootcheck(CGameMode_PauseMenu* parent)
    : CPauseMenuScreen_Card(parent, "BOOTCHECK_TITLE") {
  Report(0);
}

void CPauseMenuScreen_Bootcheck::Report(int result) {
  // The record lives on the stack, so the pointer handed out is valid only during the Report call.
  TBootCheckPageResult record = {result, 1};
  Report("pausemenu", &record);
}

int CPauseMenuScreen_Bootcheck::BootcheckFilesCallback(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files,
                                                       int highlighted, void* context) {
  // The context was stored as the base class pointer. Casting it straight to the derived page
  // relies on single inheritance keeping both at one address; a second base placed first would
  // break this.
  static_cast<CPauseMenuScreen_Bootcheck*>(context)->ShowFiles(reason, files, highlighted, 0);
  return 1;
}

// Does nothing, but being passed in it replaces any status callback SetupSaveStructure may have
// put in the record.
void CPauseMenuScreen_Bootcheck::BootcheckStatusCallback(int, void*) {}

// Does one step per call, so a run takes at least three: one to start the menu, one or more to
// poll it and one to close and report.
EPauseMenuPage CPauseMenuScreen_Bootcheck::Update() {
  switch (m_eCurrentState) {
    case EBOOTCHECKSTATES_INIT:
      g_globalData.EnablePadRemovalChecking(0);
      InitialiseCorvidSystemInfo(ESAVESTRUCTURE_TYPE_BOOTCHECK, 1, BootcheckFilesCallback, BootcheckStatusCallback);
      m_eCurrentState = EBOOTCHECKSTATES_NORMAL;
      break;
    case EBOOTCHECKSTATES_NORMAL: {
      const int answer = PollCardMenu();
      // Both final answers lead to the same exit, and the report does not tell them apart.
      if (answer == 1 || answer == 2) m_eCurrentState = EBOOTCHECKSTATES_EXIT;
      break;
    }
    case EBOOTCHECKSTATES_EXIT:
      // Closed first: whoever is told may open the next page at once.
      CloseMenu(0);
      Report(1);
      break;
  }
  return EPAUSEMENUPAGE_BOOTCHECK;
}

// --- Load and save ---

CPauseMenuScreen_LoadSaveGame::CPauseMenuScreen_LoadSaveGame(CGameMode_PauseMenu* parent, int saving)
    : CPauseMenuScreen_Card(parent, saving ? "CHOOSE_SAVESLOT" : "LOAD_TITLE") {
  m_boSaving = saving;
  CLoadSaveManager* manager = g_globalData.m_pxLoadSaveManager;
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  // A load page has nothing to write. A save page without its manager, progress or buffer still
  // opens, with the buffer left as it was.
  if (!saving || !manager || !progress || !manager->m_pxSaveDataBuffer) return;
  // The progress is written straight into the manager's raw buffer, which must therefore be laid
  // out as a CGameSaveSlot. This happens at construction, before Update starts the card menu.
  CGameSaveSlot* slot = reinterpret_cast<CGameSaveSlot*>(manager->m_pxSaveDataBuffer);
  const ELoadSaveMode mode = manager->m_eCurrentMode;
  const bool freeMode = mode == ELOADSAVEMODE_FREEMODE || mode == ELOADSAVEMODE_FREEMODETRANSITION ||
                        mode == ELOADSAVEMODE_FREEMODEMINIGAMETRANSITION || mode == ELOADSAVEMODE_FREEMODEENDGAME ||
                        mode == ELOADSAVEMODE_FREEMODEENDLEVEL;
  // The common write runs for every mode. For the five free modes it sits between an update and a
  // restore on the same slot, so keep the three calls in this order.
  if (freeMode) progress->UpdateFreeModeData(slot);
  progress->WriteCommonDataToSave(slot, mode);
  if (freeMode) progress->RestoreStoryModeDataAfterFreeModeExit(slot);
}

int CPauseMenuScreen_LoadSaveGame::LoadFilesCallback(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files,
                                                     int highlighted, void* context) {
  CPauseMenuScreen_LoadSaveGame* page = static_cast<CPauseMenuScreen_LoadSaveGame*>(context);
  page->m_boMenuLocked = 0;
  // The first file report after status 6 is swallowed and only resets the highlight state. The
  // next one then passes the early return in ShowFiles, redraws the slots and picks the current
  // item afresh.
  if (page->m_boNewCardInserted) {
    page->m_boNewCardInserted = 0;
    page->m_nHighlightedSlot = -1;
    page->m_boActiveSlotSetup = 0;
    return 1;
  }
  page->ShowFiles(reason, files, highlighted, 1);
  return 1;
}

void CPauseMenuScreen_LoadSaveGame::LoadSaveStatusCallback(int simpleStatus, void* context) {
  CPauseMenuScreen_LoadSaveGame* page = static_cast<CPauseMenuScreen_LoadSaveGame*>(context);
  // Status 3 turns down and up off and status 6 turns them on again; other values change nothing.
  if (simpleStatus == 3) {
    page->m_boMenuInputEnabled = 0;
  } else if (simpleStatus == 6) {
    page->m_boMenuInputEnabled = 1;
    Show(page->m_pxSaveOkHint, 1);
    Show(page->m_pxSaveCancelHint, 1);
    page->m_boNewCardInserted = 1;
  }
}

EPauseMenuPage CPauseMenuScreen_LoadSaveGame::Update() {
  const EPauseMenuPage page = m_boSaving ? EPAUSEMENUPAGE_SAVEGAME : EPAUSEMENUPAGE_LOADGAME;
  if (m_boSuppressText) HideCommon();
  switch (m_eLoadSaveState) {
    case ELOADSAVESTATE_INIT: {
      const CLoadSaveManager* manager = g_globalData.m_pxLoadSaveManager;
      // Stays in this state, checking again on each call, until the manager's data is loaded. The
      // menu is not started before that.
      if (!manager || manager->m_eCurrentStatus != ELOADSAVEDATASTATUS_LOADED) break;
      InitialiseCorvidSystemInfo(m_boSaving ? ESAVESTRUCTURE_TYPE_SAVE : ESAVESTRUCTURE_TYPE_LOAD, 1, LoadFilesCallback,
                                 LoadSaveStatusCallback);
      m_eLoadSaveState = ELOADSAVESTATE_NORMAL;
      break;
    }
    case ELOADSAVESTATE_NORMAL: {
      const int answer = PollCardMenu();
      // The result is stored here and reported by the exit state on the next call. Any other
      // answer keeps polling.
      if (answer == 1) {
        m_eLoadSaveResult = ELOADSAVEREASON_SUCCESSFUL;
        m_eLoadSaveState = ELOADSAVESTATE_EXIT;
      } else if (answer == 2) {
        m_eLoadSaveResult = ELOADSAVEREASON_FAILED;
        m_eLoadSaveState = ELOADSAVESTATE_EXIT;
      }
      break;
    }
    case ELOADSAVESTATE_EXIT: {
      TLoadSavePageResult record = {m_eLoadSaveResult, m_boSaving ? 0 : 1};
      CGameMode_PauseMenu* parent = m_pxParent;
      // Without a parent nothing is closed, but the result is still reported.
      if (parent) {
        parent->PauseAudio(1, 0);
        CloseMenu(0);
      }
      Report("LoadSave", &record);
      break;
    }
    default: break;
  }
  return page;
}

// --- Detect save ---

CPauseMenuScreen_DetectSave::CPauseMenuScreen_DetectSave(CGameMode_PauseMenu* parent)
    : CPauseMenuScreen_Card(parent, "BOOTCHECK_TITLE") {
  // The menu starts in the constructor, not on the first Update, and runs without a status
  // callback.
  InitialiseCorvidSystemInfo(ESAVESTRUCTURE_TYPE_DETECT, 0, DetectSaveFilesCallback);
  Report(EDETECTSAVEREASON_MENUOPENED);
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, 0.0f, nullptr, nullptr, 0, 0);
}

void CPauseMenuScreen_DetectSave::Report(EDetectSaveMenuReason reason) {
  int record = reason;
  Report("Detect Save", &record);
}

int CPauseMenuScreen_DetectSave::DetectSaveFilesCallback(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files,
                                                         int highlighted, void* context) {
  static_cast<CPauseMenuScreen_DetectSave*>(context)->ShowFiles(reason, files, highlighted, 0);
  return 1;
}

EPauseMenuPage CPauseMenuScreen_DetectSave::Update() {
  // The outcome is reported once; later calls do nothing.
  if (m_boReported) return EPAUSEMENUPAGE_DETECTSAVE;
  const int answer = PollCardMenu();
  if (answer == 1 || answer == 2) {
    // Answer 2 keeps this default. Answer 1 becomes a found save only if the existence check
    // returns more than 0, so zero and negative results also count as none.
    EDetectSaveMenuReason reason = EDETECTSAVEREASON_NOSAVEFOUND;
    if (answer == 1) {
      // The prefix has to fit in 15 characters plus its terminator.
      unsigned short name[16];
      bkString8to16(name, g_savePrefix);
      if (biGameSaveCheckExistence(name, (unsigned int)g_productCode) > 0) reason = EDETECTSAVEREASON_SAVEFOUND;
    }
    // Set before closing and reporting, so an Update reached from either call returns at once.
    m_boReported = 1;
    CGameMode_PauseMenu* parent = m_pxParent;
    if (parent) CloseMenu(0);
    Report(reason);
  }
  return EPAUSEMENUPAGE_DETECTSAVE;
}
