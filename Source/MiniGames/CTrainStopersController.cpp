// The train-stopping mini-game node (see the header).
#include "CTrainStopersController.h"

#include "CMainCharacterStateMiniGame_TrainStopers.h"
#include "CTrainStopersCharacter.h"
#include "CTrainStopersTrain.h"
#include "qexp_TrainStopersMiniGame.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "Player/CPropMainCharacter.h"
#include "Props/CPropCharacterAnimSystem.h"
#include "bActor/actorInstance.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeController.h"

// --- Tuning ---
static const int TRAINSTOPERS_PUSH_CHANNEL = 4;
static const float TRAINSTOPERS_COUNTDOWN = 3.0f;
// Seconds the go text stays on show after the train has been started; UpdateRunning counts them
// down.
static const float TRAINSTOPERS_GO_TIME = 1.0f;
// Seconds the player keeps pushing after a press; a further press within that time restarts the
// count.
static const float TRAINSTOPERS_PUSH_TIME = 0.5f;
static const float TRAINSTOPERS_WINNING_AT = 0.25f, TRAINSTOPERS_LOSING_AT = 0.75f;
static const float TRAINSTOPERS_PLAYER_SPEAKS_BELOW = 0.5f, TRAINSTOPERS_MOCKED_FROM = 0.25f;
static const char* const TRAINSTOPERS_MOCK_LINE = "SR_MOCKSTOBBLEATTHETRAINSTATION";
static const char* const TRAINSTOPERS_PUSH_LINE = "SR_PUSHINGAGAINSTTHETRAIN";

// Static, so all controllers share one value; Activate and Update rewrite it from the train of the
// node they run on.
float CTrainStopersController::ms_fTrainState = 0.0f;
unsigned int CTrainStopersController::ms_un32CountdownCRC = 0;

namespace {

CConversationManager* Conversations() {
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  return resident ? resident->m_pxConversationManager : nullptr;
}

int NewPress(CFController* c, int channel) {
  // The channel is checked against the controller's input count before the array is read, and a
  // missing controller or channel counts as no press.
  return c && c->channels && channel < c->fNoofInputs && c->channels[channel] && c->channels[channel]->edge == 2;
}

void SayLine(CConversationManager* conversations, const char* line, CFWorldNode* speaker, EPSESpeakerType type) {
  // The conversation key is the CRC of the line's name, the same hash Speak uses to ask whether
  // that line is still running.
  conversations->StartSimpleConversation(bkStringCRC(line, 0), speaker, 100, type, nullptr, 0, EPSESPEECH_GROUP_NOOF, 0, 0);
}

/// A resource that has not arrived and cannot: its package is in, or there is none to hold it.
int CannotArrive(CFResourceClient* client) { return !client || (!client->clientFlags.inMemory && client->Missing()); }

}  // namespace

CTrainStopersController::CTrainStopersController()
    : m_pxEntityInfo(nullptr),
      m_pxTobble(nullptr),
      m_pxCharacter{},
      m_pxRope(nullptr),
      m_pxTobblePosition(nullptr),
      m_pxTobbleTrainState(nullptr),
      m_pxTrain(nullptr),
      m_pxController(nullptr),
      m_pxPreservedAnimResource(nullptr),
      m_pxAnimResource(nullptr),
      m_unPreservedDefaultAnimCRC(0),
      m_fPushingTimer(0.0f),
      m_fCountdown(TRAINSTOPERS_COUNTDOWN),
      m_eGameState(ETRAINSTOPERS_GAMESTATUS_INITIALISE),
      m_boForceTobbleFirstResponse(0) {}

CTrainStopersController::~CTrainStopersController() {}

void CTrainStopersController::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CMiniGameBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = dynamic_cast<CECTrainStopersMiniGame*>(entityClass);
    const CECTrainStopersMiniGame* ec = m_pxEntityInfo;
    // Without its entity class the node keeps null references, so AllPresent fails and Activate
    // abandons the game.
    if (!ec) return;
    m_pxTobble = dynamic_cast<CPropMainCharacter*>(ec->tobble.Node());
    m_pxTobblePosition = ec->tobblePositionNode.Node();
    m_pxTrain = dynamic_cast<CTrainStopersTrain*>(ec->train.Node());
    m_pxCharacter[0] = dynamic_cast<CTrainStopersCharacter*>(ec->crombieTobble.Node());
    m_pxCharacter[1] = dynamic_cast<CTrainStopersCharacter*>(ec->dreadedTobble.Node());
    m_pxRope = dynamic_cast<CPropBase*>(ec->rope.Node());
    const CFWorldNodeController* pad = dynamic_cast<CFWorldNodeController*>(ec->controller.Node());
    // The reference leads to a world node that wraps the controller, so the controller itself is
    // taken out here.
    m_pxController = pad ? pad->controller : nullptr;
    // Holds the train still until the START state activates it with the chosen difficulty.
    if (m_pxTrain) m_pxTrain->ActivateTrain(0, EPSEMINIGAMEDIFFICULTY_NORMAL);
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // Uses the player found on the first pass; its train state is a member of the player, so this
  // pointer lives only as long as the player does.
  if (m_pxTobble) m_pxTobbleTrainState = &m_pxTobble->m_xStates.xMiniGame_TrainStopers;
  for (CTrainStopersCharacter* onlooker : m_pxCharacter)
    if (onlooker) onlooker->SetTarget(m_pxTobble);
}

int CTrainStopersController::AllPresent() const {
  // The rope and the position node are left out because the game can run without them. The entity
  // class needs no test, since the pieces listed here are found through it.
  return m_pxTobble && m_pxTrain && m_pxController && m_pxTobbleTrainState && m_pxCharacter[0] && m_pxCharacter[1];
}

void CTrainStopersController::Abandon(const char* i_szWhy) {
  bkPrintf("CTrainStopersController: node %08x: %s; the game ends at once, unwon\n", crc, i_szWhy);
  m_boSuccess = 0;
  m_boGameFinished = 1;
  // NOOF makes Update return early from now on. Both callers get here before SwapAnimationResource
  // has run for this game, so the shutdown states have nothing to undo.
  m_eGameState = ETRAINSTOPERS_GAMESTATUS_NOOF;
}

int CTrainStopersController::Activate(CMiniGameManager* i_pxManager, int i_boTransitionAfter) {
  CMiniGameBase::Activate(i_pxManager, i_boTransitionAfter);
  if (m_pxTobbleTrainState) m_pxTobbleTrainState->SetTargetPositionNode(m_pxTobblePosition);
  if (m_pxTrain) {
    // The position is brought up to date before the train is excluded from the simulation;
    // Deactivate lifts the exclusion again.
    m_pxTrain->UpdatePositionInSimulation(1, 1, -1.0f);
    m_pxTrain->ExcludeFromSimulation(1);
  }
  // A distance of 30 on a track of 120 gives 0.25. A track without length gives 0 instead of a
  // division by zero.
  ms_fTrainState = m_pxTrain && m_pxTrain->m_fSplineLength > 0.0f ? m_pxTrain->m_fDistance / m_pxTrain->m_fSplineLength : 0.0f;
  g_globalData.HideHudComplete(0);
  if (g_globalData.m_pxCurrentLevel) {
    g_globalData.ShowHUD(EPSEGAME_VARIABLE_TRAIN_STOPERS_GAME_STATE);
    if (m_pxEntityInfo && m_pxEntityInfo->hasCountdown) {
      // The first text is set before the countdown is shown, and it is also the step from which
      // UpdateCountdown advances.
      ms_un32CountdownCRC = m_pxEntityInfo->threeString.attributeCRC;
      g_globalData.ShowHUD(EPSEGAME_VARIABLE_TRAIN_STOPERS_COUNTDOWN);
    }
  }
  // Resets what an earlier game left behind. This has to come before the check below, because
  // Abandon stores NOOF in the same field.
  m_eGameState = ETRAINSTOPERS_GAMESTATUS_INITIALISE;
  m_fCountdown = TRAINSTOPERS_COUNTDOWN;
  m_fPushingTimer = 0.0f;
  // Without every piece the game could never end.
  if (!AllPresent()) Abandon("the world gives it no player, train, controller or onlookers");
  return 1;
}

void CTrainStopersController::Deactivate() {
  if (m_pxTrain) {
    // Stops the train before it returns to the simulation, also when the game is left while still
    // running.
    m_pxTrain->ActivateTrain(0, EPSEMINIGAMEDIFFICULTY_NORMAL);
    m_pxTrain->ExcludeFromSimulation(0);
  }
  if (g_globalData.m_pxCurrentLevel) {
    g_globalData.HideHUD(EPSEGAME_VARIABLE_TRAIN_STOPERS_GAME_STATE, 0);
    g_globalData.HideHUD(EPSEGAME_VARIABLE_TRAIN_STOPERS_COUNTDOWN, 0);
  }
  g_globalData.RestoreHud(0);
  CMiniGameBase::Deactivate();
}

void CTrainStopersController::Update() {
  CMiniGameBase::Update();
  // The state methods below use the train, player, controller and onlookers without null tests and
  // rely on this check.
  if (!AllPresent() || m_eGameState == ETRAINSTOPERS_GAMESTATUS_NOOF) return;
  // Refreshed before the switch, so the onlookers, the animation type and the speech of one frame
  // work from the same value.
  ms_fTrainState = m_pxTrain->m_fSplineLength > 0.0f ? m_pxTrain->m_fDistance / m_pxTrain->m_fSplineLength : 0.0f;
  switch (m_eGameState) {
    case ETRAINSTOPERS_GAMESTATUS_INITIALISE:
      UpdateInitialise();
      break;
    case ETRAINSTOPERS_GAMESTATUS_COUNTDOWN:
      UpdateCountdown();
      break;
    case ETRAINSTOPERS_GAMESTATUS_START:
      // This state lasts a single update; running begins on the next one.
      m_pxTrain->ActivateTrain(1, m_eDifficulty);
      m_eGameState = ETRAINSTOPERS_GAMESTATUS_RUNNING;
      break;
    case ETRAINSTOPERS_GAMESTATUS_RUNNING:
      UpdateRunning();
      break;
    case ETRAINSTOPERS_GAMESTATUS_FAILED:
      // Only a loss writes the result; the completed case leaves m_boSuccess as it stands and
      // shares the rest of the ending.
      m_boSuccess = 0;
      [[fallthrough]];
    case ETRAINSTOPERS_GAMESTATUS_COMPLETED:
      for (CTrainStopersCharacter* onlooker : m_pxCharacter) onlooker->Shutdown();
      m_eGameState = ETRAINSTOPERS_GAMESTATUS_SHUTDOWN;
      break;
    case ETRAINSTOPERS_GAMESTATUS_SHUTDOWN:
      // The node may go on being updated in this state, so the flag limits the handover to one
      // time.
      if (!m_boGameFinished) {
        m_boGameFinished = 1;
        // Follows the order of the start: first the player's state changes, then the animation
        // set.
        m_pxTobble->m_xStateSystem.ChangeToState(&m_pxTobble->m_xStates.xMove);
        RestoreAnimationResource();
      }
      break;
    default:
      break;
  }
}

const char* CTrainStopersController::ResourcesMissing() {
  // A resource that is merely late is not reported; it must be both absent and unable to arrive.
  if (!m_pxTrain->m_boResourcesLoaded && CannotArrive(m_pxTrain)) return "the train's resources are not in the loaded packages";
  for (CTrainStopersCharacter* onlooker : m_pxCharacter)
    if (!onlooker->m_boResourcesLoaded && CannotArrive(onlooker))
      return "an onlooker's resources are not in the loaded packages";
  if (!m_pxAnimResource && CannotArrive(m_pxEntityInfo ? m_pxEntityInfo->tobbleAnimResource.resourcePtr : nullptr))
    return "the player's animation set is not in the loaded packages";
  return nullptr;
}

void CTrainStopersController::UpdateInitialise() {
  const CECTrainStopersMiniGame* ec = m_pxEntityInfo;
  CFResourceClient* asset = ec ? ec->tobbleAnimResource.resourcePtr : nullptr;
  // Looked up again on each waiting frame and kept null until the set is in memory, so the pointer
  // doubles as its ready flag.
  m_pxAnimResource = asset && asset->clientFlags.inMemory ? dynamic_cast<CFAnimationResource*>(asset) : nullptr;
  const int ready = m_pxCharacter[0]->m_boResourcesLoaded && m_pxCharacter[1]->m_boResourcesLoaded &&
                    m_pxTrain->m_boResourcesLoaded && m_pxAnimResource;
  if (!ready) {
    // Waiting is right while the packages load; a resource they came in without never arrives.
    if (const char* missing = ResourcesMissing()) Abandon(missing);
    return;
  }
  for (CTrainStopersCharacter* onlooker : m_pxCharacter) {
    onlooker->Initialise();
    // Gives the onlookers the current position straight away, since they already react during the
    // countdown, before UpdateRunning feeds them.
    onlooker->SetEmotionPosition(ms_fTrainState);
  }
  m_pxTrain->InitialiseTrain();
  m_eGameState = ec && ec->hasCountdown ? ETRAINSTOPERS_GAMESTATUS_COUNTDOWN : ETRAINSTOPERS_GAMESTATUS_START;
  // Makes the player's line the next one Speak chooses, as an answer to the mocking line started
  // just below.
  m_boForceTobbleFirstResponse = 1;
  if (CConversationManager* conversations = Conversations())
    SayLine(conversations, TRAINSTOPERS_MOCK_LINE, m_pxCharacter[1], EPSESPEAKER_TYPE_DREADED_TOBBLE);
  m_pxTobble->m_xStateSystem.ChangeToState(m_pxTobbleTrainState);
  // Needs the animation set found above, and happens once per game because the state has already
  // moved on.
  SwapAnimationResource();
}

void CTrainStopersController::UpdateCountdown() {
  const CECTrainStopersMiniGame* ec = m_pxEntityInfo;
  m_fCountdown -= CFSystem::deltaTSeconds;
  // Stops at exactly 0, which still satisfies the last comparison below.
  if (m_fCountdown < 0.0f) m_fCountdown = 0.0f;
  if (!ec) return;
  // Moves at most one text per update, each step requiring the one before. If a long frame takes
  // the timer from 3 to 0.5, this update shows two and the next shows one, so no text is skipped.
  if (ms_un32CountdownCRC == ec->threeString.attributeCRC && m_fCountdown <= 2.0f)
    ms_un32CountdownCRC = ec->twoString.attributeCRC;
  else if (ms_un32CountdownCRC == ec->twoString.attributeCRC && m_fCountdown <= 1.0f)
    ms_un32CountdownCRC = ec->oneString.attributeCRC;
  else if (ms_un32CountdownCRC == ec->oneString.attributeCRC && m_fCountdown <= 0.0f)
    ms_un32CountdownCRC = ec->goString.attributeCRC;
  if (ms_un32CountdownCRC == ec->goString.attributeCRC) {
    m_eGameState = ETRAINSTOPERS_GAMESTATUS_START;
    // The timer is reused for the go text, which stays up while the train is already running.
    m_fCountdown = TRAINSTOPERS_GO_TIME;
  }
}

void CTrainStopersController::UpdateRunning() {
  // After a countdown this is the one second of the go text. Without one it still holds the 3
  // seconds from Activate, and the hide at the end then concerns a display that was not shown.
  if (m_fCountdown > 0.0f) {
    m_fCountdown -= CFSystem::deltaTSeconds;
    if (m_fCountdown <= 0.0f) {
      m_fCountdown = 0.0f;
      if (g_globalData.m_pxCurrentLevel) g_globalData.HideHUD(EPSEGAME_VARIABLE_TRAIN_STOPERS_COUNTDOWN, 0);
    }
  }
  // Both limits are inclusive: 0.25 counts as winning and 0.75 as losing, with normal in between.
  const ETrainStopersState_Anim type = ms_fTrainState <= TRAINSTOPERS_WINNING_AT  ? ETRAINSTOPERSSTATE_ANIM_WINNING
                                       : ms_fTrainState >= TRAINSTOPERS_LOSING_AT ? ETRAINSTOPERSSTATE_ANIM_LOSING
                                                                                  : ETRAINSTOPERSSTATE_ANIM_NORMAL;
  if (NewPress(m_pxController, TRAINSTOPERS_PUSH_CHANNEL)) {
    m_pxTrain->PushTrain();
    m_fPushingTimer = TRAINSTOPERS_PUSH_TIME;
    m_pxTobbleTrainState->PushingTrain(1, type);
  }
  // Also runs on the frame of the press. Presses less than half a second apart keep the timer
  // above 0 and the push going; after that the release is repeated each frame with the current
  // type.
  m_fPushingTimer -= CFSystem::deltaTSeconds;
  if (m_fPushingTimer <= 0.0f) m_pxTobbleTrainState->PushingTrain(0, type);
  // Only stores the value; the onlookers act on it in their own Update.
  for (CTrainStopersCharacter* onlooker : m_pxCharacter) onlooker->SetEmotionPosition(ms_fTrainState);
  if (m_pxTrain->m_boAtEnd) {
    // Reaching the end is not enough: until the train agrees that it can complete, the game stays
    // in RUNNING and asks again next frame. The return keeps new lines from starting meanwhile.
    if (m_pxTrain->CanComplete()) m_eGameState = ETRAINSTOPERS_GAMESTATUS_FAILED;
    return;
  }
  if (m_pxTrain->m_boAtStart) {
    // The same wait applies at the start of the track, this time leading to a win.
    if (m_pxTrain->CanComplete()) m_eGameState = ETRAINSTOPERS_GAMESTATUS_COMPLETED;
    return;
  }
  Speak();
}

void CTrainStopersController::Speak() {
  CConversationManager* conversations = Conversations();
  // One line at a time: while either of the two is active no new one is picked, so the lines
  // follow each other without overlapping.
  if (!conversations || conversations->IsConversationActive(bkStringCRC(TRAINSTOPERS_PUSH_LINE, 0)) ||
      conversations->IsConversationActive(bkStringCRC(TRAINSTOPERS_MOCK_LINE, 0)))
    return;
  const int r = bmVanillaRand() % 3;
  bool mock;
  // Up to the middle of the track the player speaks unless the draw is 2, and below 0.25 the rival
  // stays silent. At 0.4 a draw of 2 gives a mocking line, at 0.2 it does not.
  if (ms_fTrainState <= TRAINSTOPERS_PLAYER_SPEAKS_BELOW || m_boForceTobbleFirstResponse)
    mock = r == 2 && ms_fTrainState >= TRAINSTOPERS_MOCKED_FROM && !m_boForceTobbleFirstResponse;
  else
    mock = r != 2;
  if (mock)
    SayLine(conversations, TRAINSTOPERS_MOCK_LINE, m_pxCharacter[1], EPSESPEAKER_TYPE_DREADED_TOBBLE);
  else
    SayLine(conversations, TRAINSTOPERS_PUSH_LINE, m_pxTobble, EPSESPEAKER_TYPE_TOBBLE);
  // The forced answer is used up by the first line chosen, after which the draw decides.
  m_boForceTobbleFirstResponse = 0;
}

void CTrainStopersController::SwapAnimationResource() {
  CFBaseAnimActorResource* actor = dynamic_cast<CFBaseAnimActorResource*>(m_pxTobble->actorResource);
  // Nothing has been preserved at this point, so the restore finds a null pointer and returns too.
  if (!actor) return;
  m_pxPreservedAnimResource = actor->animationResource;
  if (m_pxPreservedAnimResource) m_pxPreservedAnimResource->AddRef();  // kept while the game's set is in use
  // Saved before the next line clears the default, since the restore needs the old key.
  m_unPreservedDefaultAnimCRC = actor->defaultAnimCRC;
  actor->SetDefaultAnim(0, 1, 1);
  actor->SetAnimationResource(m_pxAnimResource);
  // The bounds and the character's animation system were set up with the previous set, so both are
  // renewed after the exchange.
  m_pxTobble->CalculateBounds();
  if (m_pxTobble->m_pxCharacterAnimSystem) m_pxTobble->m_pxCharacterAnimSystem->Initialise();
}

void CTrainStopersController::RestoreAnimationResource() {
  CFBaseAnimActorResource* actor = dynamic_cast<CFBaseAnimActorResource*>(m_pxTobble->actorResource);
  // A null preserved set means that no swap took place or that it was already undone.
  if (!m_pxAnimResource || !actor || !m_pxPreservedAnimResource) return;
  // The actor gets its old set back before the reference taken in the swap is released, so the set
  // stays alive throughout.
  actor->SetAnimationResource(m_pxPreservedAnimResource);
  m_pxPreservedAnimResource->Release();
  // Cleared so that a second call returns early and does not release the set twice.
  m_pxPreservedAnimResource = nullptr;
  // Setting a default again replaces what the game left playing. With no default saved, the game's
  // animations are flushed instead, provided the actor instance has an animation tree.
  if (m_unPreservedDefaultAnimCRC) {
    actor->SetDefaultAnim(m_unPreservedDefaultAnimCRC, 1, 1);
  } else if (CFAnimTreeActorResource* tree = dynamic_cast<CFAnimTreeActorResource*>(actor)) {
    if (tree->actorInstance && tree->actorInstance->animTreeRoot) tree->FlushAnims();
  } else if (CFAnimatingActorResource* queue = dynamic_cast<CFAnimatingActorResource*>(actor)) {
    if (queue->actorInstance && queue->actorInstance->animTreeRoot) queue->FlushAnims();
  }
  m_pxTobble->CalculateBounds();
  if (m_pxTobble->m_pxCharacterAnimSystem) m_pxTobble->m_pxCharacterAnimSystem->Initialise();
}
