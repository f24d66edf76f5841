// The load/save manager's buffer cycle, sub-state machine and page callbacks.
#include "CLoadSaveManager.h"
#include "FrontEnd/CPauseMenuScreens.h"

#include "FrontEnd/CGroupFrontEndMenu.h"

#include "CGameProgress.h"
#include "CGameSaveSlot.h"
#include "CGlobalData.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFReservedBlocks.h"
#include "feCore/CFStringTableResource.h"

namespace {
const char kTransWorldGroup[] = "TransWorld";

// Result words of the pages.
const int kQuestionYes = 1, kQuestionNo = 2;
const int kDetectSaveFound = 2, kDetectNoSave = 3;
const int kPageSucceeded = 0, kPageFailed = 1;

/// The question reports its opening (0) and BACK (3) too: only yes and no answer it.
bool Unanswered(void* result) {
  // A null result reads as 0, so it counts as unanswered and the question stays open.
  const int r = result ? *static_cast<const int*>(result) : 0;
  return r != kQuestionYes && r != kQuestionNo;
}

unsigned int TransWorldGroupCRC() { return bkStringCRC(kTransWorldGroup, 0); }

CLoadSaveManager* Manager(void* context) { return static_cast<CLoadSaveManager*>(context); }
// A null result gives -1, which matches none of the result words above, so the comparisons in the
// callbacks all fail for it.
int Result(const void* result) { return result ? *static_cast<const int*>(result) : -1; }

bool IsFreeMode(ELoadSaveMode mode) {
  return mode == ELOADSAVEMODE_FREEMODE || mode == ELOADSAVEMODE_FREEMODETRANSITION ||
         mode == ELOADSAVEMODE_FREEMODEMINIGAMETRANSITION || mode == ELOADSAVEMODE_FREEMODEENDGAME ||
         mode == ELOADSAVEMODE_FREEMODEENDLEVEL;
}

// The modes that keep the game's audio paused while the buffer is given back.
bool PausesAudioInShutdown(ELoadSaveMode mode) {
  // Plain FREEMODE is left out although IsFreeMode accepts it: of the free modes only those that
  // lead into a transition, the end of the game or the end of a level keep the audio paused.
  return mode == ELOADSAVEMODE_TRANSITION || mode == ELOADSAVEMODE_MINIGAMETRANSITION ||
         mode == ELOADSAVEMODE_ENDGAME || (IsFreeMode(mode) && mode != ELOADSAVEMODE_FREEMODE);
}

void SetupDefaultUnlockables() {
  if (g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->SetupDefaultUnlockables();
}

void ClosePauseScreen() {
  if (g_globalData.m_pxPauseMenu) g_globalData.m_pxPauseMenu->Deactivate(0);
}

/// The next page of an operation replaces the one on screen.
CGameMode_PauseMenu* FreePauseMenu() {
  // Returns null when there is no pause menu, so callers can use the result as their test before
  // they open a page through their own pointer.
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  if (pause && pause->m_boActive) pause->Deactivate(0);
  return pause;
}

// Builds the word byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of p: the bytes 0, 0, 1, 2 give 258.
unsigned int BigEndianWord(const unsigned char* p) {
  return (unsigned int)p[0] << 24 | (unsigned int)p[1] << 16 | (unsigned int)p[2] << 8 | p[3];
}
}  // namespace

CLoadSaveManager::CLoadSaveManager() { InitManager(); }

CLoadSaveManager::~CLoadSaveManager() {}

void CLoadSaveManager::InitManager() {
  m_pxEvictedPackage = nullptr;
  m_pxSaveDataBuffer = nullptr;
  m_eCurrentStatus = ELOADSAVEDATASTATUS_UNLOADED;
  // NOOF in both fields means idle: UpdateLoadSaveMode has no case for it and sees no change of
  // sub-state, so Update does nothing until StartLoadSave.
  m_eCurrentSubState = m_eLastSubState = ELOADSAVESUBSTATE_NOOF;
  m_eCurrentMode = ELOADSAVEMODE_NOOF;
  m_boCreatedNewSave = 0;
  m_nGameSelectCopySlot1 = m_nGameSelectCopySlot2 = -1;
  m_eSavedFadeState = EFADETYPE_NONE;
  m_boLevelReadyToSave = 0;
}

void CLoadSaveManager::StartLoadSave(int mode) {
  if (mode < 0 || mode > ELOADSAVEMODE_FREEMODEENDLEVEL) return;
  m_eCurrentMode = (ELoadSaveMode)mode;
  // May set ERROR at once when no block is large enough. The first sub-state is still entered
  // below, and UpdateLoadSaveMode ends the operation from there.
  PrepareSaveGameData();
  // The fade type is noted before any page of the operation opens, so that RestoreFadeState can go
  // back to it at the end. Without a screen fade it counts as NONE.
  m_eSavedFadeState = g_globalData.m_pxScreenFade ? g_globalData.m_pxScreenFade->m_eFadeType : EFADETYPE_NONE;
  // The boot check looks for a save and LOADONLY asks whether to load; each other mode begins with
  // the save question.
  if (mode == ELOADSAVEMODE_BOOTCHECK)
    m_eCurrentSubState = ELOADSAVESUBSTATE_BOOTCHECKSTART;
  else if (mode == ELOADSAVEMODE_LOADONLY)
    m_eCurrentSubState = ELOADSAVESUBSTATE_LOADGAMESTART;
  else
    m_eCurrentSubState = ELOADSAVESUBSTATE_INGAMESTART;
}

// --- The buffer ---

int CLoadSaveManager::EnoughSpaceInReservedBlock(unsigned int groupCRC, int size) {
  CFReservedBlocks* group = fePackageHandler ? fePackageHandler->fGetReservedBlockGroup(groupCRC) : nullptr;
  return group && group->flags.inUse && group->packages && group->blocks && group->blockSize >= size;
}

CFPackage* CLoadSaveManager::EvictPackageFromGroup(unsigned int groupCRC) {
  CFReservedBlocks* group = fePackageHandler ? fePackageHandler->fGetReservedBlockGroup(groupCRC) : nullptr;
  if (!group || !group->packages || group->noofBlocks <= 0) return nullptr;
  // One free block is enough, so nothing is evicted then. The null return lets the PREPARING step
  // go on without waiting for a package to leave.
  for (int i = 0; i < group->noofBlocks; ++i)
    if (!group->packages[i]) return nullptr;
  CFPackage* package = group->packages[0];
  // This only lowers the priority. The package may stay for a while, so Update polls its state
  // before it takes the block.
  fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, g_globalData.m_pxTransitionWorld, 1);
  return package;
}

unsigned char* CLoadSaveManager::HijackFreeBlock(unsigned int groupCRC) {
  CFReservedBlocks* group = fePackageHandler ? fePackageHandler->fGetReservedBlockGroup(groupCRC) : nullptr;
  if (!group || !group->packages || !group->blocks) return nullptr;
  // Must run after the evicted package has left: until then its entry in packages is still set and
  // its block does not count as free.
  for (int i = 0; i < group->noofBlocks; ++i)
    if (!group->packages[i]) return static_cast<unsigned char*>(group->blocks[i]);
  return nullptr;
}

void CLoadSaveManager::ReinstateEvictedPackage() {
  // Nothing was evicted when a block was free from the start, and then there is nothing to ask
  // back.
  if (m_pxEvictedPackage && fePackageHandler)
    fePackageHandler->SetPackagePriority(m_pxEvictedPackage, EFPACKAGEPRIORITY_NEEDED,
                                         g_globalData.m_pxTransitionWorld, 0);
}

void CLoadSaveManager::PrepareSaveGameData() {
  // Only an UNLOADED buffer can be asked for; in the other states the call leaves the running
  // cycle and its evicted package alone.
  if (m_eCurrentStatus != ELOADSAVEDATASTATUS_UNLOADED) return;
  const unsigned int crc = TransWorldGroupCRC();
  if (!EnoughSpaceInReservedBlock(crc, GAME_SAVE_SLOT_SIZE)) {
    bkPrintf("CLoadSaveManager: no \"%s\" block of %d bytes for the save slot\n", kTransWorldGroup,
             GAME_SAVE_SLOT_SIZE);
    m_eCurrentStatus = ELOADSAVEDATASTATUS_ERROR;
    return;
  }
  // Null here means that a block is already free, since the group itself was checked just above.
  m_pxEvictedPackage = EvictPackageFromGroup(crc);
  m_eCurrentStatus = ELOADSAVEDATASTATUS_PREPARING;
}

void CLoadSaveManager::UnloadSaveGameData() {
  // Acts only on LOADED and ERROR. The start sub-states wait for one of these two before they move
  // on, so an operation reaches SHUTDOWN with one of them.
  if (m_eCurrentStatus == ELOADSAVEDATASTATUS_LOADED) {
    ReinstateEvictedPackage();
    // The buffer pointer stays set while FREEING; Update clears it once the evicted package is
    // loaded again.
    m_eCurrentStatus = ELOADSAVEDATASTATUS_FREEING;
  } else if (m_eCurrentStatus == ELOADSAVEDATASTATUS_ERROR) {
    // A failed operation holds nothing; the next one may try again.
    m_pxSaveDataBuffer = nullptr;
    m_pxEvictedPackage = nullptr;
    m_eCurrentStatus = ELOADSAVEDATASTATUS_UNLOADED;
  }
}

void CLoadSaveManager::Update() {
  // The cycle runs UNLOADED, PREPARING, LOADED, FREEING and back to UNLOADED. PREPARING and
  // FREEING wait here for the package handler; the step out of LOADED comes from
  // UnloadSaveGameData.
  switch (m_eCurrentStatus) {
    case ELOADSAVEDATASTATUS_PREPARING:
      // The block still belongs to the evicted package until that is NOTLOADED. With no evicted
      // package there is no wait.
      if (m_pxEvictedPackage && m_pxEvictedPackage->state != EFPACKAGESTATE_NOTLOADED) break;
      m_pxSaveDataBuffer = HijackFreeBlock(TransWorldGroupCRC());
      if (m_pxSaveDataBuffer) {
        m_eCurrentStatus = ELOADSAVEDATASTATUS_LOADED;
      } else {
        // Another package took the block first: nothing to save into.
        bkPrintf("CLoadSaveManager: no free \"%s\" block for the save slot\n", kTransWorldGroup);
        // The operation gets no buffer, so the evicted package is asked back now. Its pointer is
        // dropped because the ERROR state waits for no package.
        ReinstateEvictedPackage();
        m_pxEvictedPackage = nullptr;
        m_eCurrentStatus = ELOADSAVEDATASTATUS_ERROR;
      }
      break;
    case ELOADSAVEDATASTATUS_FREEING:
      // UNLOADED is reported only when the evicted package is back, and FinishShutdown waits for
      // that status, so transitions and level changes start with the package in place.
      if (m_pxEvictedPackage && m_pxEvictedPackage->state != EFPACKAGESTATE_LOADED) break;
      m_pxSaveDataBuffer = nullptr;
      m_pxEvictedPackage = nullptr;
      m_eCurrentStatus = ELOADSAVEDATASTATUS_UNLOADED;
      break;
    default: break;
  }
  // Runs after the buffer step so that a buffer that became LOADED or UNLOADED above is acted on
  // in the same call.
  UpdateLoadSaveMode();
}

// --- The sub-state machine ---

int CLoadSaveManager::IsReady() const {
  const CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  // ERROR never counts as ready, so callers that wait on this must test for ERROR themselves.
  return m_eCurrentStatus == ELOADSAVEDATASTATUS_LOADED && pause && pause->IsWorldParsed();
}

void CLoadSaveManager::SetOverride(int page, void (*callback)(const char*, void*, void*)) {
  if (CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu) {
    pause->m_eOveridePage = (EPauseMenuPage)page;
    pause->m_pfnOverrideCallback = callback;
    // The context is the manager itself; the static callbacks cast it back through Manager to
    // reach the operation's state.
    pause->m_pxOverrideContext = this;
  }
}

void CLoadSaveManager::ClearOverride() {
  if (CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu) {
    pause->m_eOveridePage = EPAUSEMENUPAGE_NOOF;
    pause->m_pfnOverrideCallback = nullptr;
    pause->m_pxOverrideContext = nullptr;
  }
}

void CLoadSaveManager::OpenQuestion(const char* ident, void (*callback)(const char*, void*, void*), int defaultYes) {
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  if (!pause) return;
  unsigned short* text = g_globalData.m_pxGameText ? g_globalData.m_pxGameText->FindString(ident) : nullptr;
  // Closes the page on screen first, so that the question takes its place.
  FreePauseMenu();
  // The text and the default answer are set only when the question page really opened and is the
  // current screen; otherwise the cast gives null and both are skipped.
  if (pause->ActivateQuestionMenu(callback, this))
    if (CPauseMenuScreen_Question* question = dynamic_cast<CPauseMenuScreen_Question*>(pause->m_pxCurrentScreen)) {
      question->SetQuestionString(text);
      question->SetDefaultSelection(defaultYes ? EQUESTIONITEM_YES : EQUESTIONITEM_NO);
    }
  SetOverride(EPAUSEMENUPAGE_QUESTION, callback);
}

void CLoadSaveManager::UpdateLoadSaveMode() {
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  // Only the start sub-states and SHUTDOWN are polled on each call. In the others the manager
  // waits for a page callback to write the next sub-state, which is then noticed by the comparison
  // at the end.
  switch (m_eCurrentSubState) {
    case ELOADSAVESUBSTATE_BOOTCHECKSTART:
    case ELOADSAVESUBSTATE_INGAMESTART:
    case ELOADSAVESUBSTATE_LOADGAMESTART:
      // Tested before IsReady, which stays false in ERROR and would leave the operation waiting
      // for good.
      if (m_eCurrentStatus == ELOADSAVEDATASTATUS_ERROR) {
        // Without a buffer the operation cannot run: it ends as failed, the boot check as for no save.
        bkPrintf("CLoadSaveManager: operation %d ends without a save slot buffer\n", (int)m_eCurrentMode);
        if (m_eCurrentMode == ELOADSAVEMODE_BOOTCHECK) SetupDefaultUnlockables();
        m_eCurrentSubState = ELOADSAVESUBSTATE_SHUTDOWN;
        break;
      }
      // The buffer and the pause menu's world load independently; the start sub-state is kept
      // until both are there.
      if (!IsReady()) break;
      if (m_eCurrentSubState == ELOADSAVESUBSTATE_BOOTCHECKSTART) {
        // Pad removal checking is off while the card is being looked at and comes back on when
        // SHUTDOWN is entered.
        g_globalData.EnablePadRemovalChecking(0);
        if (FreePauseMenu()) pause->ActivateDetectSaveMenu(DetectingCallback, this);
        m_eCurrentSubState = ELOADSAVESUBSTATE_DETECTINGSAVES;
      } else if (m_eCurrentSubState == ELOADSAVESUBSTATE_INGAMESTART) {
        OpenQuestion("MENU_SAVE_QUESTION", SaveConfirmCallback, 0);
        m_eCurrentSubState = ELOADSAVESUBSTATE_SAVECONFIRM;
      } else {
        OpenQuestion("MENU_LOAD_QUESTION", LoadConfirmCallback, 0);
        m_eCurrentSubState = ELOADSAVESUBSTATE_LOADCONFIRM;
      }
      break;
    case ELOADSAVESUBSTATE_SHUTDOWN:
      // Repeated on each call while the buffer is being given back, not just once on entry.
      if (PausesAudioInShutdown(m_eCurrentMode) && pause) pause->PauseAudio(1, 0);
      // On the call that enters SHUTDOWN the status is normally still LOADED; EnterSubState below
      // turns it into FREEING, and a later call gets here with UNLOADED.
      if (m_eCurrentStatus == ELOADSAVEDATASTATUS_UNLOADED) FinishShutdown();
      break;
    default: break;
  }
  // Entry actions run once per change of sub-state. EnterSubState may itself move on, as from
  // DETECTSUCCESS to LOADING; the line after it then records LOADING, so the moved-to sub-state
  // gets no entry action of its own.
  if (m_eCurrentSubState != m_eLastSubState) EnterSubState(m_eCurrentSubState);
  m_eLastSubState = m_eCurrentSubState;
}

void CLoadSaveManager::EnterSubState(ELoadSaveSubStates state) {
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  switch (state) {
    case ELOADSAVESUBSTATE_DETECTSUCCESS:
      g_globalData.EnablePadRemovalChecking(0);
      [[fallthrough]];
    // Both detection results open the load page, and its callback then sorts out success, an
    // invalid save and failure.
    case ELOADSAVESUBSTATE_DETECTFAILED:
      if (FreePauseMenu()) pause->ActivateLoadGameMenu(LoadingCallback, this);
      m_eCurrentSubState = ELOADSAVESUBSTATE_LOADING;
      break;
    case ELOADSAVESUBSTATE_SAVEYES:
      g_globalData.EnablePadRemovalChecking(0);
      if (pause) {
        FreePauseMenu();
        pause->ActivateSaveGameMenu(SaveCallback, this, 0);
      }
      // Set even without a pause menu, where SetOverride does nothing. The sub-state moves to
      // SAVING, which waits for SaveCallback.
      SetOverride(EPAUSEMENUPAGE_SAVEGAME, SaveCallback);
      m_eCurrentSubState = ELOADSAVESUBSTATE_SAVING;
      break;
    // The sub-state stays LOADFAILED while the question is open, so the yes answer, which writes
    // DETECTSUCCESS, counts as a change and opens the load page again. Yes is preselected here.
    case ELOADSAVESUBSTATE_LOADFAILED: OpenQuestion("MENU_LOAD_RETRY", LoadingRetryCallback, 1); break;
    case ELOADSAVESUBSTATE_SAVEINVALID:
      if (pause) {
        unsigned short* text =
            g_globalData.m_pxGameText ? g_globalData.m_pxGameText->FindString("MENU_SAVE_INVALID") : nullptr;
        FreePauseMenu();
        pause->ActivateMessageMenu(SaveInvalidCallback, this, text);
      }
      // The override takes the same callback as the page, so a result from either way ends in
      // SaveInvalidCallback.
      SetOverride(EPAUSEMENUPAGE_MESSAGE, SaveInvalidCallback);
      m_eCurrentSubState = ELOADSAVESUBSTATE_SAVEINVALIDMESSAGE;
      break;
    // Unlike the load retry, this question preselects no.
    case ELOADSAVESUBSTATE_SAVINGFAILED: OpenQuestion("MENU_SAVE_RETRY", SaveRetryCallback, 0); break;
    case ELOADSAVESUBSTATE_SHUTDOWN:
      g_globalData.EnablePadRemovalChecking(1);
      // Starts giving the buffer back: LOADED becomes FREEING, while ERROR becomes UNLOADED at
      // once and the operation can finish on the next call.
      UnloadSaveGameData();
      break;
    default: break;
  }
}

void CLoadSaveManager::FinishShutdown() {
  CGlobalData& g = g_globalData;
  // What follows depends on why the operation was started. Modes without a case, such as INGAME or
  // OPTIONS, only get the common reset at the end.
  switch (m_eCurrentMode) {
    case ELOADSAVEMODE_MINIGAMETRANSITION:
    case ELOADSAVEMODE_FREEMODEMINIGAMETRANSITION:
      // The flag is checked before the cast: only a level marked as a mini-game world is treated
      // as a CGameMode_MiniGame. The transition then continues as in the plain transition modes.
      if (g.m_pxCurrentLevel && g.m_pxCurrentLevel->m_boMiniGameWorld)
        static_cast<CGameMode_MiniGame*>(g.m_pxCurrentLevel)->ShutdownMinigame();
      [[fallthrough]];
    case ELOADSAVEMODE_TRANSITION:
    case ELOADSAVEMODE_FREEMODETRANSITION:
      if (g.m_pxTransitionWorld) g.m_pxTransitionWorld->ContinueTransitionAfterSave();
      break;
    case ELOADSAVEMODE_ENDGAME:
    case ELOADSAVEMODE_FREEMODEENDGAME:
      // The current level is unloaded before the credits are loaded, and the request flag is
      // cleared once they have been asked for.
      g.UnloadCurrentLevel();
      g.LoadGameCredits();
      g.m_uFlags.boTransitionToCredits = 0;
      break;
    case ELOADSAVEMODE_FREEMODEENDLEVEL: g.ExitToFrontend(); break;
    case ELOADSAVEMODE_LOADONLY:
      if (g.m_pxFullFrontEnd) {
        g.m_pxFullFrontEnd->RestoreSavedInfo();
        g.m_pxFullFrontEnd->SetupMinigameLockedStatus();
        // The menu that asked for the load goes back to its parent, which opens again.
        if (CGroupFrontEndMenu* menu = g.m_pxFullFrontEnd->m_pxCurrentMenu) {
          CGroupFrontEndMenu* parent =
              menu->m_pxEntityInfo ? dynamic_cast<CGroupFrontEndMenu*>(menu->m_pxEntityInfo->parentMenu.nodePtr) : nullptr;
          // A menu without entity info, or whose parent is not a CGroupFrontEndMenu, gives null
          // here and stays open.
          if (parent) {
            menu->CloseMenu(1);
            parent->OpenMenu();
          }
        }
      }
      break;
    default: break;
  }
  if (CGameMode_PauseMenu* pause = g.m_pxPauseMenu; pause && pause->m_boQuittingGame) {
    // Cleared before the deferred screens are handled, so that they run once per request to quit.
    pause->m_boQuittingGame = 0;
    CGameMode_PauseMenu::HandleDeferredInfoAndObjectiveScreens();
  }
  // Back to idle. The caller sees the change from SHUTDOWN to NOOF, for which EnterSubState does
  // nothing, so the next StartLoadSave begins afresh.
  m_eCurrentSubState = ELOADSAVESUBSTATE_NOOF;
  m_eCurrentMode = ELOADSAVEMODE_NOOF;
}

void CLoadSaveManager::RestoreFadeState() {
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  if (!fade) return;
  // NONE and FADEIN both end in a fade-in, and FADEOUT in a fade-out. A recorded type other than
  // these three leaves the fade as it is.
  if (m_eSavedFadeState == EFADETYPE_NONE || m_eSavedFadeState == EFADETYPE_FADEIN)
    fade->StartFade(EFADETYPE_FADEIN, 0.0f, nullptr, nullptr, 0, 0);
  else if (m_eSavedFadeState == EFADETYPE_FADEOUT)
    fade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 0, 0);
}

void CLoadSaveManager::End(int closeScreen) {
  // Skipped when the caller passes 0, as SaveCallback does after a save; the page on screen is
  // then left alone.
  if (closeScreen) ClosePauseScreen();
  // Only marks the end. The buffer is given back when UpdateLoadSaveMode sees the change, and the
  // mode's follow-up comes after that.
  m_eCurrentSubState = ELOADSAVESUBSTATE_SHUTDOWN;
  RestoreFadeState();
  ClearOverride();
}

// --- Page callbacks ---

void CLoadSaveManager::DetectingCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  const int r = Result(result);
  // Results other than these two leave DETECTINGSAVES in place, and the manager keeps waiting.
  if (r == kDetectSaveFound) {
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_DETECTSUCCESS;
  } else if (r == kDetectNoSave) {
    // Without a save there is no progress to read, so the default unlockables are set up and the
    // operation ends.
    SetupDefaultUnlockables();
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_SHUTDOWN;
  }
}

void CLoadSaveManager::LoadingCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  const int r = Result(result);
  if (r == kPageSucceeded) {
    CGameProgress* progress = g_globalData.m_pxGameProgress;
    const CGameSaveSlot* slot = reinterpret_cast<const CGameSaveSlot*>(m->m_pxSaveDataBuffer);
    // The slot is read into the progress first and judged after that, because IsSaveValid is asked
    // of the progress and not of the raw buffer.
    if (progress && slot) progress->ReadDataFromSave(slot, GAME_SAVE_SLOT_SIZE);
    if (progress && slot && progress->IsSaveValid()) {
      bkPrintf("CLoadSaveManager: the save is loaded\n");
      // The flag is the lowest bit of the big-endian word at kUsed: a stored 1 or 3 sets it, a 2
      // clears it.
      g_globalData.m_uFlags.boSaveGameResident = BigEndianWord(slot->m_abData + saveslot::kUsed) & 1;
      progress->ResetLevelZCountToZero();
      SetupDefaultUnlockables();
      m->ClearOverride();
      m->m_eCurrentSubState = ELOADSAVESUBSTATE_SHUTDOWN;
      m->RestoreFadeState();
    } else {
      // The progress may hold data from the rejected slot by now; an empty level name marks it as
      // having no current level.
      if (progress) progress->m_xCurrentLevelProgress.m_szLevelName[0] = 0;
      m->m_eCurrentSubState = ELOADSAVESUBSTATE_SAVEINVALID;
    }
  } else if (r == kPageFailed) {
    // The question about another try is opened by EnterSubState, not from inside this callback.
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_LOADFAILED;
  }
}

void CLoadSaveManager::LoadingRetryCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  // Opening and BACK are reported here too; without this test they would be taken for a no and end
  // the operation.
  if (Unanswered(result)) return;
  if (Result(result) == kQuestionYes) {
    m->ClearOverride();
    ClosePauseScreen();
    // DETECTSUCCESS is reused as the way into the load page, so a retry does not run the detection
    // again.
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_DETECTSUCCESS;
    return;
  }
  // Giving up on the load: the slot buffer is set up anew through InitGameSaveSlot, and the
  // default unlockables take the place of loaded ones.
  if (g_globalData.m_pxGameProgress && m->m_pxSaveDataBuffer)
    g_globalData.m_pxGameProgress->InitGameSaveSlot(reinterpret_cast<CGameSaveSlot*>(m->m_pxSaveDataBuffer));
  SetupDefaultUnlockables();
  m->End(1);
}

void CLoadSaveManager::LoadConfirmCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  if (Unanswered(result)) return;
  if (Result(result) == kQuestionYes) {
    ClosePauseScreen();
    // Goes straight to the load page; LOADONLY never passes through the detect page.
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_DETECTSUCCESS;
  } else {
    m->End(1);
  }
}

void CLoadSaveManager::SaveConfirmCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  if (Unanswered(result)) return;
  // On yes the question stays open here, since the SAVEYES entry closes it before the save page
  // opens.
  if (Result(result) == kQuestionYes)
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_SAVEYES;
  else
    m->End(1);
}

void CLoadSaveManager::SaveCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  if (Result(result) == kPageFailed) {
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_SAVINGFAILED;
    return;
  }
  // A save made now counts as resident, just as a loaded one whose kUsed bit is set.
  g_globalData.m_uFlags.boSaveGameResident = 1;
  m->End(0);
}

void CLoadSaveManager::SaveRetryCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  if (Unanswered(result)) return;
  if (Result(result) == kQuestionYes) {
    // SAVINGFAILED was the last sub-state recorded, so SAVEYES is seen as a change and the save
    // page opens once more.
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_SAVEYES;
    return;
  }
  SetupDefaultUnlockables();
  m->End(1);
}

void CLoadSaveManager::SaveInvalidCallback(const char*, void* result, void* context) {
  CLoadSaveManager* m = Manager(context);
  // The message page's result 1 leads back to the load page; other results leave the message
  // waiting.
  if (Result(result) == kPageFailed) {
    m->m_eCurrentSubState = ELOADSAVESUBSTATE_DETECTSUCCESS;
    m->ClearOverride();
  }
}
