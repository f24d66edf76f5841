// The wakey-shakey mini-game's controller (see the header).
#include "CWakeyShakeyController.h"

#include <string.h>

#include "CMainCharacterStateMiniGame_WakeyShakey.h"
#include "CWakeyShakeyTower.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_MiniGame.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/frResetActionList.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CPropSplineBunletNPC.h"
#include "Player/CPropMainCharacter.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_WakeyShakeyControllerHeader.h"
#include "qexp_WakeyShakeyManager.h"
#include "qexp_WorldSector.h"

// --- Tuning ---
static const int EUNLOCKABLE_MINIGAME_SHAKEY_EASY = 50;
static const float WAKEY_SOUND_MIN = 300.0f, WAKEY_SOUND_MAX = 3000.0f;
// Compared with the seconds left; the line is asked for once the time is at or below the limit.
static const float WAKEY_SPEECH_30SECONDS = 30.0f, WAKEY_SPEECH_10SECONDS = 10.0f;

// Indexed by EWakeySpeech, so the order must match that enum. Update waits for two of these lines
// by their names in its pre-shutdown state, so renaming one here means changing it there too.
static const char* const kSpeechLines[EWAKEYSPEECH_NOOF] = {
    "NIMBREL_HERE_I_COME", "NIMBREL_WIN_03",         "NIMBREL_BEHOLD_MY_POWER", "NIMBREL_TAUNT_QF_06",
    "NIMBREL_PAIN_04",     "NIMBREL_REFUSE_TO_LOSE", "NIMBREL_TAUNT_QF_05",     "NIMBREL_WIN_04"};

// These three are static, so they are shared by all controllers; PostLoadFixup sets the time and
// the floor count again for each one loaded.
float CWakeyShakeyController::m_fTimeRemaining = 0.0f;
// The floors still standing, as a float. It is refreshed only in running frames in which the giant
// and the tower are both free.
float CWakeyShakeyController::m_fLevelState = 0.0f;
unsigned int CWakeyShakeyController::m_unNoofLevels = 0;
// The order is that of the models in PostLoadFixup: row 0 goes with crossButton, 1 with
// circleButton, 2 with squareButton and 3 with triangleButton. The values also serve as input
// channel indices.
const EPSEControllerActions CWakeyShakeyController::m_eActionButtons[WAKEY_NOOF_BUTTONS] = {
    EPSECONTROLLER_ACTIONS_JUMP, EPSECONTROLLER_ACTIONS_ATTACK_1, EPSECONTROLLER_ACTIONS_ATTACK_2,
    EPSECONTROLLER_ACTIONS_ATTACK_3};

namespace {

void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext);

// Returns null for a missing controller, a missing channel table or an index out of range, so
// NewPress can take any action value.
_TBIInputChannel* Channel(CFController* i_pxController, int i_nIndex) {
  return i_pxController && i_pxController->channels && i_nIndex >= 0 && i_nIndex < i_pxController->fNoofInputs
             ? i_pxController->channels[i_nIndex]
             : nullptr;
}

// Only an edge value of 2 counts as a new press; a channel that is not there counts as not
// pressed.
int NewPress(CFController* i_pxController, int i_nIndex) {
  const _TBIInputChannel* c = Channel(i_pxController, i_nIndex);
  return c && c->edge == 2;
}

}  // namespace

CWakeyShakeyController::CWakeyShakeyController()
    : TGameNode<CFWorldNodeDataTable>("CWakeyShakeyController", kGameFamilyAdvanced),
      m_paxGameFlowData(nullptr),
      m_pxShakeyTower(nullptr),
      m_pxBunlet(nullptr),
      m_pxStartTrigger(nullptr),
      m_pxWorld(nullptr),
      m_pxEntityInfo(nullptr),
      m_pxWakeyShakeyState(nullptr),
      m_pxGiantNimbrel(nullptr),
      m_pxController(nullptr),
      m_pxWindowNodeGroup(nullptr),
      m_pxSpeechManager(nullptr),
      m_eSpeechGroup(EPSESPEECH_GROUP_NOOF),
      m_unCurrentLevel(0),
      m_unButtonNumber(0),
      m_eGameState(EGAMESTATUS_NOOF),
      m_unSpeechPlayed(0),
      m_unAllPresses(0),
      m_unCorrectPresses(0),
      m_unWrongPresses(0),
      m_boWrongRegistered(0),
      m_boButtonsInitialised(0),
      m_boBadButtonLogged(0),
      m_boMissingCast(0) {
  memset(m_xCurrentButtonData, 0, sizeof m_xCurrentButtonData);
  memset(m_paxButtons, 0, sizeof m_paxButtons);
  // The pool for random floors. It has four entries, which is what the two-bit index in
  // GenerateRandomGameflowData relies on.
  memcpy(m_eaButtonAlias, m_eActionButtons, sizeof m_eaButtonAlias);
  m_pxInfoFlags.unAllFlags = 0;
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

// Frees the floor table if PreShutdown has not; both clear the pointer, so it is freed once.
CWakeyShakeyController::~CWakeyShakeyController() {
  if (m_paxGameFlowData) bkHeapFree(m_paxGameFlowData);
  m_paxGameFlowData = nullptr;
}

// Turns an action into its row in m_paxButtons. The result is -1 for an empty place
// (EPSECONTROLLER_ACTIONS_HUMOUR) and for any action that has no button here.
int CWakeyShakeyController::ButtonRow(EPSEControllerActions i_eAction) {
  for (int j = 0; j < WAKEY_NOOF_BUTTONS; ++j)
    if (m_eActionButtons[j] == i_eAction) return j;
  return -1;
}

// --- Loading ------------------------------------------------------------------------------------------

void CWakeyShakeyController::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeDataTable::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // All the work belongs to the first pass; the others only reach the base class.
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  m_pxWorld = dynamic_cast<CGameMode_MiniGame*>(i_pxWorld);
  if (m_pxWorld) {
    // The callback gets this controller as its context and reads its counters when the results are
    // asked for.
    m_pxWorld->SetCallback(MiniGameCallback, this);
    if (const CECWorldSector* settings = m_pxWorld->GetWorldSectorSettings())
      m_eSpeechGroup = (EPSESpeechGroup)settings->speechGroup;
  }
  m_pxEntityInfo = dynamic_cast<CECWakeyShakeyManager*>(entityClass);
  CECWakeyShakeyManager* info = m_pxEntityInfo;
  if (info) {
    m_pxGiantNimbrel = dynamic_cast<CPropMainCharacter*>(info->giantNimbrel.Node());
    m_pxShakeyTower = dynamic_cast<CWakeyShakeyTower*>(info->tower.Node());
    m_pxWindowNodeGroup = dynamic_cast<CFWorldNodeGroup*>(info->windowGroup.Node());
    m_pxBunlet = dynamic_cast<CPropSplineBunletNPC*>(info->bunlet.Node());
    m_pxStartTrigger = dynamic_cast<CRefPointSplineTrigger*>(info->bunletStartPosition.Node());
    // Held back during play; Finish enables it with the start trigger.
    if (m_pxBunlet) m_pxBunlet->EnableBunlet(0, nullptr);
    const CFWorldNodeController* controller = dynamic_cast<CFWorldNodeController*>(info->controller.Node());
    m_pxController = controller ? controller->controller : nullptr;
    CFWorldNode* models[WAKEY_NOOF_BUTTONS] = {info->crossButton.Node(), info->circleButton.Node(),
                                               info->squareButton.Node(), info->triangleButton.Node()};
    CGameMode_World* level = dynamic_cast<CGameMode_World*>(i_pxWorld);
    // Each button needs one node per window, as a floor may ask for the same button in several
    // places at once. Column 0 is the model from the world and columns 1 to 3 are clones, 16 nodes
    // in all. They start hidden, and InitialiseButtons shows those in use.
    for (int j = 0; j < WAKEY_NOOF_BUTTONS; ++j) {
      m_paxButtons[j][0] = models[j];
      for (int k = 1; k < WAKEY_NOOF_BUTTONS; ++k)
        m_paxButtons[j][k] = models[j] && level ? level->CloneNode(models[j], 1, models[j]->sector, 0, models[j], 0) : nullptr;
      for (CFWorldNode* b : m_paxButtons[j])
        if (b) b->ShowNode(0);
    }
    m_fTimeRemaining = info->gameDuration;
  } else {
    bkPrintf("CWakeyShakeyController: node %08x has no \"Wakey Shakey Manager\" class\n", crc);
  }
  // Points into the giant itself, so it is null exactly when the giant is missing.
  if (m_pxGiantNimbrel) m_pxWakeyShakeyState = &m_pxGiantNimbrel->m_xStates.xMiniGame_WakeyShakey;
  if (!m_pxGiantNimbrel || !m_pxShakeyTower) {
    bkPrintf("CWakeyShakeyController: no %s; the game ends at once, unwon\n", !m_pxGiantNimbrel ? "giant" : "tower");
    // Makes Update end the game on its first frame instead of using a missing giant or tower.
    m_boMissingCast = 1;
  }
  // One table row is one floor; an empty table gives 0 floors and no allocation.
  m_unNoofLevels = noofRows > 0 ? (unsigned int)noofRows : 0;
  m_eGameState = EGAMESTATUS_INITIALISE;
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  m_pxSpeechManager = resident ? resident->m_pxSpeechManager : nullptr;
  // Drops a table from an earlier fixup, so running this pass again does not leak it.
  if (m_paxGameFlowData) bkHeapFree(m_paxGameFlowData);
  m_paxGameFlowData = m_unNoofLevels
                          ? (CGameflowData*)bkHeapAlloc(sizeof(CGameflowData) * m_unNoofLevels, "CWakeyShakeyController", 0, 0x2001)
                          : nullptr;
  if (m_paxGameFlowData) memset(m_paxGameFlowData, 0, sizeof(CGameflowData) * m_unNoofLevels);
  // Needs the table and m_unNoofLevels set above; it fills every place and counts the presses.
  ResetGameFlowData();
  // Set on loading the game, whether it is won or not.
  if (g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->SetUnlockable(EUNLOCKABLE_MINIGAME_SHAKEY_EASY, 1);
}

// Once the table is gone Floor returns null, and the methods that use it stop at that test.
void CWakeyShakeyController::PreShutdown(int i_nShutdownPass) {
  CFWorldNodeDataTable::PreShutdown(i_nShutdownPass);
  if (i_nShutdownPass != 0 || !m_paxGameFlowData) return;
  bkHeapFree(m_paxGameFlowData);
  m_paxGameFlowData = nullptr;
}

// Null without a table or past the last floor. The second case is normal: after the last floor is
// cleared m_unCurrentLevel equals m_unNoofLevels.
CGameflowData* CWakeyShakeyController::Floor(unsigned int i_unLevel) const {
  return m_paxGameFlowData && i_unLevel < m_unNoofLevels ? &m_paxGameFlowData[i_unLevel] : nullptr;
}

// Copies the buttons of every row into the floor table and counts them in m_unAllPresses, the base
// of the accuracy result. Floors with 2, 3 and 4 buttons give 9. A missing row makes a floor of
// empty places.
void CWakeyShakeyController::ResetGameFlowData() {
  m_unAllPresses = 0;
  for (unsigned int i = 0; i < m_unNoofLevels && m_paxGameFlowData; ++i) {
    const CECWakeyShakeyControllerHeader* row =
        rows ? dynamic_cast<const CECWakeyShakeyControllerHeader*>(rows[i]) : nullptr;
    for (int k = 0; k < WAKEY_NOOF_BUTTONS; ++k) {
      EPSEControllerActions b = row ? (EPSEControllerActions)row->buttons[k] : EPSECONTROLLER_ACTIONS_HUMOUR;
      // An empty place is valid data and passes without a message.
      if (b != EPSECONTROLLER_ACTIONS_HUMOUR && ButtonRow(b) < 0) {
        // A value the world data should not hold has no button to show or channel to read.
        if (!m_boBadButtonLogged)
          bkPrintf("CWakeyShakeyController: floor %u place %d asks for button %d; the place is left empty\n", i, k, (int)b);
        // Only the first bad value is logged, but each one is replaced by an empty place and not
        // counted.
        m_boBadButtonLogged = 1;
        b = EPSECONTROLLER_ACTIONS_HUMOUR;
      }
      m_paxGameFlowData[i].eaButton[k] = b;
      if (b != EPSECONTROLLER_ACTIONS_HUMOUR) ++m_unAllPresses;
    }
  }
}

// Replaces a floor after a wrong press: the first places get random buttons, the rest are left
// empty. The new buttons are added to m_unAllPresses while the old ones stay counted, so a floor
// of 3 redrawn with 4 adds 7 in all and lowers the accuracy.
void CWakeyShakeyController::GenerateRandomGameflowData(unsigned int i_unLevel) {
  CGameflowData* floor = Floor(i_unLevel);
  if (!floor) return;
  m_unButtonNumber = 0;
  // One button without an entity class. A number above 4 fills all four places, as the loop stops
  // there.
  const int count = m_pxEntityInfo ? m_pxEntityInfo->randomButtonRespawnNumber : 1;
  for (int k = 0; k < WAKEY_NOOF_BUTTONS; ++k) {
    if (k < count) {
      bmVanillaRand();
      // bmVanillaRand is called to advance bHoldRand, and two of its upper bits pick the button:
      // with bHoldRand 0x00060000 the shift gives 6 and the mask 2, which is
      // EPSECONTROLLER_ACTIONS_ATTACK_2. The same button can come up more than once.
      floor->eaButton[k] = m_eaButtonAlias[(bHoldRand >> 16) & 3];
      ++m_unAllPresses;
    } else {
      floor->eaButton[k] = EPSECONTROLLER_ACTIONS_HUMOUR;
    }
  }
  // Shows the new buttons. It works on m_unCurrentLevel, so the floor passed in has to be the
  // current one.
  InitialiseButtons();
}

// Lays out the current floor: hides the old buttons, then moves one node per filled place to its
// window and shows it. If the windows or the floor are missing it returns before setting
// m_boButtonsInitialised, and Update tries again later.
void CWakeyShakeyController::InitialiseButtons() {
  CGameflowData* floor = Floor(m_unCurrentLevel);
  if (!m_pxWindowNodeGroup || !floor) return;
  // Must come before the memset, which drops the only record of which nodes are showing.
  for (CButtonData& b : m_xCurrentButtonData)
    if (b.pxButtonNode) b.pxButtonNode->ShowNode(0);
  memset(m_xCurrentButtonData, 0, sizeof m_xCurrentButtonData);
  m_unButtonNumber = 0;
  for (int k = 0; k < WAKEY_NOOF_BUTTONS; ++k) {
    const int j = ButtonRow(floor->eaButton[k]);
    if (j < 0) continue;
    // The row is the button and the column the place, so a jump in place 2 uses m_paxButtons[0][2]
    // and never shares a node with a jump in place 0.
    CFWorldNode* button = m_paxButtons[j][k];
    m_xCurrentButtonData[k].pxButtonNode = button;
    // lastUsedItem is an index and not a count, hence the inclusive test.
    CFWorldNode* window = k <= m_pxWindowNodeGroup->lastUsedItem && m_pxWindowNodeGroup->nodePtrs
                              ? m_pxWindowNodeGroup->nodePtrs[k]
                              : nullptr;
    // The place stays in play without its picture: UpdateButtonData reads the floor table, not the
    // nodes.
    if (!button || !window || !button->nextTransform || !window->nextTransform) continue;
    memcpy(button->nextTransform->position, window->nextTransform->position, sizeof(TBVector));
    memcpy(button->nextTransform->orientation, window->nextTransform->orientation, sizeof(TBQuaternion));
    button->nextTransform->flags.dirtyTransform = 1;
    button->ShowNode(1);
  }
  // Keeps Update from laying out the same floor again every frame; clearing a floor resets it.
  m_boButtonsInitialised = 1;
}

// --- The frame ----------------------------------------------------------------------------------------

void CWakeyShakeyController::Update() {
  CFWorldNodeDataTable::Update();
  // The info flags last one frame: they are cleared here and set again only by what this update
  // does.
  m_pxInfoFlags.unAllFlags = 0;
  if (m_boMissingCast || !m_pxWakeyShakeyState) {
    // The change of state makes sure EndGame is called once and not every frame.
    if (m_eGameState != EGAMESTATUS_WAITINGTOCLOSE) {
      if (m_pxWorld) m_pxWorld->EndGame(0, nullptr, 0);
      m_eGameState = EGAMESTATUS_WAITINGTOCLOSE;
    }
    return;
  }
  CECWakeyShakeyManager* info = m_pxEntityInfo;
  switch (m_eGameState) {
    case EGAMESTATUS_INITIALISE:
      // The floor has to be 0 before InitialiseButtons, which lays out the current one.
      m_unButtonNumber = m_unCurrentLevel = m_unCorrectPresses = m_unWrongPresses = 0;
      m_boWrongRegistered = 0;
      InitialiseButtons();
      m_eGameState = EGAMESTATUS_RUNNING;
      PlayGameSpeech(EWAKEYSPEECH_INITIALISE);
      break;
    case EGAMESTATUS_RUNNING:
      CheckGameSpeech();
      // The clock also runs while the giant or the tower is busy, so animations cost playing time.
      m_fTimeRemaining -= CFSystem::deltaTSeconds;
      if (m_fTimeRemaining > 0.0f) {
        const int towerBusy = m_pxShakeyTower->IsTowerAnimPlaying(EWAKEYSHAKEYTOWER_ANIMID_HIT) ||
                              m_pxShakeyTower->IsTowerAnimPlaying(EWAKEYSHAKEYTOWER_ANIMID_SECONDFLOOR_HIT) ||
                              m_pxShakeyTower->IsTowerAnimPlaying(EWAKEYSHAKEYTOWER_ANIMID_THIRDFLOOR_HIT) ||
                              m_pxShakeyTower->IsTowerAnimPlaying(EWAKEYSHAKEYTOWER_ANIMID_FINAL_HIT);
        // Buttons are read only when the giant can act and no hit on the tower is playing. This
        // also holds back the next floor's buttons until the last hit is over.
        if (!m_pxWakeyShakeyState->m_xStateFlags.boCanPerformAction || towerBusy) break;
        m_fLevelState = (float)(m_unNoofLevels - m_unCurrentLevel);
        if (m_unCurrentLevel < m_unNoofLevels) {
          m_pxShakeyTower->m_xFlags.boCanHitBuilding = 1;
          if (!m_boButtonsInitialised) InitialiseButtons();
          UpdateButtonData();
        } else {
          // Reached the first time input is open after the last floor, or at once if the table has
          // no floors.
          m_eGameState = EGAMESTATUS_COMPLETED;
        }
      } else {
        m_fTimeRemaining = 0.0f;
        m_eGameState = EGAMESTATUS_FAILED;
      }
      break;
    case EGAMESTATUS_FAILED:
      Finish(EWAKEYSPEECH_TIMERUNSOUT, 0);
      break;
    case EGAMESTATUS_COMPLETED:
      // The win waits for the tower's final hit, so that the doors do not open during it.
      if (!m_pxShakeyTower->IsTowerAnimPlaying(EWAKEYSHAKEYTOWER_ANIMID_FINAL_HIT)) Finish(EWAKEYSPEECH_NIMBRELWIN, 1);
      break;
    case EGAMESTATUS_PRESHUTDOWN: {
      // Missing waits are skipped: without a speech manager no line can still be playing, and without
      // the burger NPC nothing runs out of the doors.
      CSpeechManager* speech = m_pxSpeechManager;
      if (speech && (speech->IsSpeechPlaying(bkStringCRC("NIMBREL_TAUNT_QF_05", 0)) ||
                     speech->IsSpeechPlaying(bkStringCRC("NIMBREL_WIN_04", 0))))
        break;
      if (m_pxBunlet && m_pxBunlet->m_boActive) break;
      CFWorldNode* camera = info ? info->cutsceneCamera.Node() : nullptr;
      // Without a camera the transition is passed as 0, since it only applies after a cutscene.
      if (m_pxWorld) m_pxWorld->EndGame(0, camera, camera && info ? info->transitionAfterCutscene : 0);
      m_eGameState = EGAMESTATUS_WAITINGTOCLOSE;
      break;
    }
    default:
      break;
  }
}

// Shared ending for a win and a loss. It moves the state to EGAMESTATUS_PRESHUTDOWN, so it runs
// once; Update then waits for the closing line and the bunlet before it calls EndGame.
void CWakeyShakeyController::Finish(EWakeySpeech i_eSpeech, int i_boCompleted) {
  bkPrintf("CWakeyShakeyController: the game is %s (%u of %u floors down, %u correct, %u wrong)\n",
           i_boCompleted ? "won" : "lost", m_unCurrentLevel, m_unNoofLevels, m_unCorrectPresses, m_unWrongPresses);
  PlayGameSpeech(i_eSpeech);
  m_eGameState = EGAMESTATUS_PRESHUTDOWN;
  if (m_pxBunlet) m_pxBunlet->EnableBunlet(1, m_pxStartTrigger);
  m_pxShakeyTower->OpenDoors();
  CECWakeyShakeyManager* info = m_pxEntityInfo;
  CFActionListEntry* list = info ? (i_boCompleted ? info->completedActions : info->failedActions) : nullptr;
  if (list) {
    // Reset before it is run, so a list that has already been executed starts from its beginning.
    frResetActionList(list);
    frExecCompleteActionList(list);
  }
}

// Handles at most one press per call, for the place at m_unButtonNumber. A right press moves on
// one place, a wrong one replaces the whole floor, and passing the last place clears it.
void CWakeyShakeyController::UpdateButtonData() {
  CGameflowData* floor = Floor(m_unCurrentLevel);
  // Without the windows no button is shown, so none is read either.
  if (!m_pxController || !floor || !m_pxWindowNodeGroup) return;
  if (m_unButtonNumber < WAKEY_NOOF_BUTTONS) {
    const unsigned int place = m_unButtonNumber;
    m_xCurrentButtonData[place].boHighlighted = 1;
    const EPSEControllerActions wanted = floor->eaButton[place];
    // The first empty place ends the floor, so buttons after a gap are never asked for. With two
    // buttons followed by two empty places, the second press moves to place 2, and the next call
    // jumps from there to 4 and clears the floor.
    if (wanted == EPSECONTROLLER_ACTIONS_HUMOUR) {
      m_unButtonNumber = WAKEY_NOOF_BUTTONS;
    } else if (NewPress(m_pxController, wanted)) {
      if (CFWorldNode* b = m_xCurrentButtonData[place].pxButtonNode) b->ShowNode(0);
      // The first right press after a mistake only clears the mark and is not counted as correct,
      // so a wrong press also costs one correct one.
      if (m_boWrongRegistered)
        m_boWrongRegistered = 0;
      else
        ++m_unCorrectPresses;
      ++m_unButtonNumber;
      // Keeps this press from being read again for the next place.
      m_pxController->ForceDebounce();
    } else {
      // The wanted button was not pressed, so a new press of any of the four is wrong. If several
      // come in the same frame, only the first in this order is counted.
      for (EPSEControllerActions action : m_eActionButtons) {
        if (!NewPress(m_pxController, action)) continue;
        m_boWrongRegistered = 1;
        ++m_unWrongPresses;
        PerformAction(0);
        m_pxController->ForceDebounce();
        // Starts again at place 0 with new buttons on the same floor, so a mistake never brings
        // the player closer to clearing it.
        GenerateRandomGameflowData(m_unCurrentLevel);
        m_pxInfoFlags.boIncorrectCombination = 1;
        CGameMode_World* level = g_globalData.m_pxCurrentLevel;
        if (level && level->m_pxSFXManager)
          level->m_pxSFXManager->PlaySound(bkStringCRC("s_wrong_button.wav", 0), 255, nullptr, 0, WAKEY_SOUND_MIN,
                                           WAKEY_SOUND_MAX);
        return;
      }
    }
  }
  // Reached by the fourth right press or by the jump over empty places above, in the same call.
  if (m_unButtonNumber > 3) {
    // Raised before PerformAction, which works out the tower's animation from the floors still
    // left.
    ++m_unCurrentLevel;
    PerformAction(1);
    // The next floor is laid out by Update once the giant and the tower are free, not now.
    m_boButtonsInitialised = 0;
    m_pxInfoFlags.boFloorCleared = 1;
  }
}

// The giant acts on success and failure, but the tower is only set up on success.
void CWakeyShakeyController::PerformAction(int i_boSuccessAction) {
  if (!m_pxWakeyShakeyState || !m_pxShakeyTower) return;
  m_pxWakeyShakeyState->PerformRandomAction(i_boSuccessAction);
  if (!i_boSuccessAction) return;
  // Floors left after the one just cleared. With 5 floors the values are 4, 3, 2, 1 and 0, which
  // give the plain hit twice, then the second floor, third floor and final hits. A tower of 3
  // floors starts with the second floor hit.
  const unsigned int left = m_unNoofLevels - m_unCurrentLevel;
  const EWakeyShakeyTower_AnimID anim = left >= 3   ? EWAKEYSHAKEYTOWER_ANIMID_HIT
                                        : left == 2 ? EWAKEYSHAKEYTOWER_ANIMID_SECONDFLOOR_HIT
                                        : left == 1 ? EWAKEYSHAKEYTOWER_ANIMID_THIRDFLOOR_HIT
                                                    : EWAKEYSHAKEYTOWER_ANIMID_FINAL_HIT;
  m_pxShakeyTower->SetupNextContactAnim(anim, 0, 0);
}

// --- Speech -------------------------------------------------------------------------------------------

void CWakeyShakeyController::CheckGameSpeech() {
  // The cast keeps the fraction, which whole numbers would drop: 1 of 3 floors gives 0.33 and
  // passes the first limit, 2 of 3 gives 0.67 and passes the second.
  const float share = m_unNoofLevels ? (float)m_unCurrentLevel / (float)m_unNoofLevels : 0.0f;
  if (m_unNoofLevels) {
    // Asked again every running frame once passed; PlayGameSpeech lets each line through once.
    if (share >= 0.3f) PlayGameSpeech(EWAKEYSPEECH_30PERCENT);
    if (share >= 0.6f) PlayGameSpeech(EWAKEYSPEECH_60PERCENT);
    if (share >= 0.9f) PlayGameSpeech(EWAKEYSPEECH_90PERCENT);
  }
  if (m_fTimeRemaining <= WAKEY_SPEECH_30SECONDS) PlayGameSpeech(EWAKEYSPEECH_30SECONDSLEFT);
  if (m_fTimeRemaining <= WAKEY_SPEECH_10SECONDS) PlayGameSpeech(EWAKEYSPEECH_10SECONDLEFT);
}

void CWakeyShakeyController::PlayGameSpeech(EWakeySpeech i_eSpeechID) {
  if (i_eSpeechID < 0 || i_eSpeechID >= EWAKEYSPEECH_NOOF) return;
  const unsigned int bit = 0x80000000u >> i_eSpeechID;
  if (m_unSpeechPlayed & bit) return;
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  CConversationManager* conversations = resident ? resident->m_pxConversationManager : nullptr;
  if (!conversations || !m_pxSpeechManager) return;
  // Marked only after both managers were found, so a line that could not start may be asked for
  // again.
  m_unSpeechPlayed |= bit;
  conversations->StartSimpleConversation(bkStringCRC(kSpeechLines[i_eSpeechID], 0), nullptr, 100, EPSESPEAKER_TYPE_UNDEFINED,
                                         nullptr, 0, m_eSpeechGroup, 0, 0);
}

// --- Results ------------------------------------------------------------------------------------------

namespace {

// Called by the mode with the controller as context. At the beginning it sets the texts; for the
// results it reports the counters and decides on points. Other reasons are ignored.
void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext) {
  CWakeyShakeyController* self = static_cast<CWakeyShakeyController*>(i_pContext);
  CGameMode_MiniGame* mode = self ? self->m_pxWorld : nullptr;
  if (!mode) return;
  if (i_eReason == EMINIGAMECALLBACKREASON_BEGIN) {
    mode->SetInstructions(bkStringCRC("WAKEY_SHAKEY_INSTRUCTIONS", 0));
    mode->SetResultMessage(bkStringCRC("WAKEY_SHAKEY_TITLE", 0));
    return;
  }
  if (i_eReason != EMINIGAMECALLBACKREASON_RESULTS) return;
  mode->AddResultEntry(bkStringCRC("WAKEY_SHAKEY_CORRECT", 0), (float)self->m_unCorrectPresses, 0);
  mode->AddResultEntry(bkStringCRC("WAKEY_SHAKEY_WRONG", 0), (float)self->m_unWrongPresses, 0);
  // Rounded down to a whole percent: 7 correct of 9 gives 77. With no presses asked for it is 0,
  // which avoids dividing by zero.
  const unsigned int accuracy =
      self->m_unAllPresses ? (unsigned int)((float)self->m_unCorrectPresses / (float)self->m_unAllPresses * 100.0f) : 0;
  mode->AddResultEntry(bkStringCRC("WAKEY_SHAKEY_ACCURACY", 0), (float)accuracy, 1);
  // Won means every floor is down. The missing cast is tested as well, because with no floors the
  // comparison alone would count as a win.
  if (self->m_boMissingCast || self->m_unCurrentLevel < CWakeyShakeyController::m_unNoofLevels) {
    mode->SetCarryOnMessage(bkStringCRC("WAKEY_SHAKEY_FAILINFO1", 0));
    mode->SetZPoints(0);
  } else {
    mode->SetCarryOnMessage(bkStringCRC("WAKEY_SHAKEY_TASKINFO", 0));
    // Two points for each correct press, so 9 give 18; wrong presses reduce this only through the
    // right press that goes uncounted after them.
    mode->SetZPoints((int)(self->m_unCorrectPresses * 2));
  }
}

}  // namespace
