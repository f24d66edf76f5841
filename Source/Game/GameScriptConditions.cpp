// The game's general-purpose script conditions: characters and groups defeated, cutscenes, animation,
// objectives, conversations, mini-game results, object movers, driving, the screen fade, power and
// pickups. Each only reads the game's state; a missing node, a node of another class or a missing
// manager makes it false.
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "MiniGames/CMiniGameManager.h"
#include "CConversationManager.h"
#include "CGameMode_ResidentData.h"
#include "CGameMode_ScreenFade.h"
#include "CGameMode_World.h"
#include "CGlobalData.h"
#include "GameScriptSupport.h"
#include "Player/CPropMainCharacter.h"
#include "MiniGames/CAsteroidsController.h"
#include "MiniGames/CMiniGameManager.h"
#include "MiniGames/CScrapScrambleController.h"
#include "MiniGames/CSneakySneakyController.h"
#include "MiniGames/CWakeyShakeyController.h"
#include "ScriptTargets.h"
#include "bKernel/debug.h"
#include "feCore/CFActorResource.h"
#include "qexp_AreCutsceneBarsOnScreen.h"
#include "qexp_AreNumObjectivesFromGroupAchieved.h"
#include "qexp_AsteroidDestroyed.h"
#include "qexp_CollectedAllPickupsOfType.h"
#include "qexp_CollectedNPickupsOfType.h"
#include "qexp_CollectedPickup.h"
#include "qexp_CombinationWrong.h"
#include "qexp_CompareLapNumber.h"
#include "qexp_HasClearedFloor.h"
#include "qexp_HasConversationPlayed.h"
#include "qexp_HasDrivingCountdownFinished.h"
#include "qexp_HasMiniGameFinished.h"
#include "qexp_HasPowerBeenGenerated.h"
#include "qexp_HasWonMiniGame.h"
#include "qexp_InFreeMode.h"
#include "qexp_HudObjectiveCollected.h"
#include "qexp_IsAnimating.h"
#include "qexp_IsCharacterDefeated.h"
#include "qexp_IsCharacterWinching.h"
#include "qexp_IsConversationActive.h"
#include "qexp_IsCutsceneActive.h"
#include "qexp_IsGroupDefeated.h"
#include "qexp_IsHUDObjectiveComplete.h"
#include "qexp_IsHitChargerFullyCharged.h"
#include "qexp_IsMotionControlledObjectLocked.h"
#include "qexp_IsObjectMoverLocked.h"
#include "qexp_IsPowerFullyGenerated.h"
#include "qexp_IsScreenFaded.h"
#include "qexp_IsVehicleBoosting.h"
#include "qexp_NotDetectedByTheBunlet.h"
#include "qexp_PickupCollectedBeforeHittingTheFloor.h"
#include "qexp_PlacedPieceInCorrectBucket.h"
#include "qexp_PlacedPieceInWrongBucket.h"
#include "qexp_ShieldHasBeenHit.h"
#include "qexp_SquashedByBunlet.h"
#include "qexp_VaseHitTheFloor.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

namespace {

/// The pickup types the progress counts; a script's type outside them names nothing.
bool IsPickupType(int type) { return type >= 0 && type < GAME_NOOF_PICKUP_TYPES; }

// Gives the address of the drive state held inside the first main character, or null when that
// character does not exist. The pointer says nothing about whether the character is driving at the
// moment, and the speed boost and checkpoint timer inside the state can still be null, so callers
// test those themselves.
CMainCharacterStateDrive* FirstDriveState() {
  CPropMainCharacter* character = g_globalData.m_axMainCharacters[0];
  return character ? &character->m_xStates.xDrive : nullptr;
}

/// The current level's pickup count of the type, for a type in range; false (logged) otherwise.
bool PickupsCollected(const char* condition, int type, int* collected) {
  // The type comes from script data and indexes an array below, so it is checked first.
  // CollectedAllPickupsOfType relies on this check as well, because it uses the same type to index
  // the pickup manager's counts.
  if (!IsPickupType(type)) {
    bkPrintf("%s: pickup type %d is not one of the %d types; the condition is false\n", condition, type,
             GAME_NOOF_PICKUP_TYPES);
    return false;
  }
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  // Missing progress gives false without a log line, and the output is left untouched, so callers
  // must look at the return value before they use the count.
  if (!progress) return false;
  *collected = progress->m_xCurrentLevelProgress.m_anPickupsCollected[type];
  return true;
}

}  // namespace

// --- Characters, cutscenes and animation -----------------------------------------------------------

int IsCharacterDefeated(CFFunctionActionParms* parms) {
  CPropCharacter* character = GameNodeCast<CPropCharacter>(static_cast<CFIsCharacterDefeated*>(parms)->character.Node());
  return character && character->m_boDefeated;
}

// Looks for a counterexample: one character in the group that is not defeated makes the answer
// false. Entries that are not characters are skipped, so a group holding no characters at all
// counts as defeated.
int IsGroupDefeated(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFIsGroupDefeated*>(parms)->group.Node();
  if (!node || node->type != EFWORLDNODETYPE_GROUP) return 0;
  CFWorldNodeGroup* group = static_cast<CFWorldNodeGroup*>(node);
  // A group without an entry array has nobody left to defeat, so it is true here, while a missing
  // node or a node that is not a group is false above.
  if (!group->nodePtrs) return 1;
  // The last used item is an index and not a count, which is why the loop runs up to and including
  // it. It is clamped to the array: with 8 slots, a last used item of 3 visits slots 0 to 3, and
  // one of 8 is cut to 7. With 0 slots the result is -1 and the loop does not run.
  const int last = group->lastUsedItem < group->maxGroupItems ? group->lastUsedItem : group->maxGroupItems - 1;
  for (int i = 0; i <= last; ++i) {
    CPropCharacter* character = GameNodeOfClass<CPropCharacter>(group->nodePtrs[i], EFENTITYCLASSID_CHARACTER);
    if (character && !character->m_boDefeated) return 0;
  }
  return 1;
}

int IsCutsceneActive(CFFunctionActionParms* parms) {
  CFWorldNode* camera = static_cast<CFIsCutsceneActive*>(parms)->cutsceneCamera.Node();
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  CCutsceneManager* cutscenes = resident ? resident->m_pxCutsceneManager : nullptr;
  // The camera identifies which cutscene is meant, so another cutscene running gives false. The
  // null test on the camera matters: without it an empty reference would match a manager whose own
  // camera node is null.
  return cutscenes && camera && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE && cutscenes->m_cameraNode == camera;
}

int AreCutsceneBarsOnScreen(CFFunctionActionParms*) {
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  // Any value above zero counts, so the condition is already true at 0.01 while the bars are
  // partly faded, and turns false only once the value is down to zero.
  return resident && resident->m_xCutsceneBarFade.m_value > 0.0f;
}

/// A level played outside story mode: from the worlds' menu or the bonus items.
int InFreeMode(CFFunctionActionParms*) { return !g_globalData.m_uFlags.boStoryMode; }

int IsAnimating(CFFunctionActionParms* parms) {
  CFActorResource* actor = GameNodeActor(static_cast<CFIsAnimating*>(parms)->prop.Node());
  return actor && actor->IsAnimPlaying();
}

int IsCharacterWinching(CFFunctionActionParms* parms) {
  CFIsCharacterWinching* block = static_cast<CFIsCharacterWinching*>(parms);
  // Only a main character has an operate state.
  CPropMainCharacter* character = GameNodeCast<CPropMainCharacter>(block->character.Node());
  CPropObjectMover* winch = GameNodeOfClass<CPropObjectMover>(block->winch.Node());
  if (!character || !winch) return 0;
  const CMainCharacterStateOperate& operate = character->m_xStates.xOperate;
  // The states are compared by address, since the operate state is a member of the character. The
  // mover pointer alone would not show that the state is the current one, so all three must agree:
  // it is current, it is active, and it is working this very winch.
  return character->m_xStateSystem.m_currentState == &operate && operate.m_boStateActive &&
         operate.m_pxObjectMover == winch;
}

// --- Objectives and conversations --------------------------------------------------------------------

int IsHUDObjectiveComplete(CFFunctionActionParms* parms) {
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  return progress && progress->IsObjectiveCompleted((int)static_cast<CFIsHUDObjectiveComplete*>(parms)->objectiveID);
}

int AreNumObjectivesFromGroupAchieved(CFFunctionActionParms* parms) {
  CFAreNumObjectivesFromGroupAchieved* block = static_cast<CFAreNumObjectivesFromGroupAchieved*>(parms);
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  return progress && progress->HaveNumOfObjectiveNodesBeenAchieved((int)block->objectiveID, block->numObjectives);
}

int HudObjectiveCollected(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFHudObjectiveCollected*>(parms)->node.Node();
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (!progress) return 0;
  // By the node's class, the objective pickup first: its class is also a game object's.
  if (CPropLevelObjectivePickup* pickup =
          GameNodeOfClass<CPropLevelObjectivePickup>(node, EFENTITYCLASSID_PROP_LEVEL_OBJECTIVE_PICKUP))
    return progress->HasObjectiveNodeBeenCollected(pickup);
  if (CPropGameObject* object = GameNodeOfClass<CPropGameObject>(node, EFENTITYCLASSID_GAME_OBJECT))
    return progress->HasObjectiveNodeBeenCollected(object);
  if (CRefPointObjectiveSpritePickup* sprite =
          GameNodeOfClass<CRefPointObjectiveSpritePickup>(node, EFENTITYCLASSID_OBJECTIVE_SPRITE_PICKUP))
    return progress->HasObjectiveNodeBeenCollected(sprite);
  return 0;
}

int IsConversationActive(CFFunctionActionParms* parms) {
  CFIsConversationActive* block = static_cast<CFIsConversationActive*>(parms);
  // Two ways of asking. With a conversation node in the block, that node's own flag decides and
  // the base line is ignored; without one, the conversation manager is asked.
  if (CFWorldNode* node = block->conversation.Node()) {
    // A node that is not a conversation ends in false here and does not fall through to the
    // manager, so a wrong reference never turns into the question whether anything at all is
    // playing.
    CConversation* conversation = GameNodeCast<CConversation>(node);
    return conversation && conversation->m_xConversationFlags.boActive;
  }
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  CConversationManager* manager = resident ? resident->m_pxConversationManager : nullptr;
  if (!manager || !manager->m_xConversationFlags.boActive) return 0;
  const unsigned int baseLine = block->conversationBaseLine.attributeCRC;
  // A base line of 0 means that none was given, so any active conversation will do. Otherwise the
  // manager must confirm that the active conversation is the one with that base line.
  return baseLine == 0 || manager->IsConversationActive(baseLine);
}

int HasConversationPlayed(CFFunctionActionParms* parms) {
  // The flag sits on the conversation node itself, so unlike IsConversationActive this needs
  // neither the resident data nor the manager.
  CConversation* conversation = GameNodeCast<CConversation>(static_cast<CFHasConversationPlayed*>(parms)->conversation.Node());
  return conversation && conversation->m_xConversationFlags.boPlayed;
}

// --- Mini-games --------------------------------------------------------------------------------------

int HasMiniGameFinished(CFFunctionActionParms* parms) {
  CMiniGameBase* game = GameNodeOfClass<CMiniGameBase>(static_cast<CFHasMiniGameFinished*>(parms)->miniGame.Node());
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // Without a level or its mini-game manager nothing can be said about the game, so the answer is
  // false and not "finished".
  if (!game || !level || !level->m_pxMiniGameManager) return 0;
  // Finished means not active: the manager's answer is simply inverted. The condition therefore
  // does not tell a game that has ended from one that the manager has not made active yet;
  // HasWonMiniGame reads the outcome from the game itself.
  return !level->m_pxMiniGameManager->IsMiniGameActive(game);
}

int HasWonMiniGame(CFFunctionActionParms* parms) {
  CMiniGameBase* game = GameNodeOfClass<CMiniGameBase>(static_cast<CFHasWonMiniGame*>(parms)->minigameNode.Node());
  return game && game->m_boSuccess;
}

int PlacedPieceInCorrectBucket(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CScrapScrambleController>(static_cast<CFPlacedPieceInCorrectBucket*>(parms)->scrapGameManager.Node());
  // The correct and the wrong bucket have separate flags on the controller. A false answer here
  // does not imply that PlacedPieceInWrongBucket is true, and without a controller both are false.
  return c && c->m_pxInfoFlags.boPieceInCorrectBucket;
}

int PlacedPieceInWrongBucket(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CScrapScrambleController>(static_cast<CFPlacedPieceInWrongBucket*>(parms)->scrapGameManager.Node());
  return c && c->m_pxInfoFlags.boPieceInWrongBucket;
}

int CombinationWrong(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CWakeyShakeyController>(static_cast<CFCombinationWrong*>(parms)->wakeyShakeyGameManager.Node());
  return c && c->m_pxInfoFlags.boIncorrectCombination;
}

int HasClearedFloor(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CWakeyShakeyController>(static_cast<CFHasClearedFloor*>(parms)->wakeyShakeyGameManager.Node());
  return c && c->m_pxInfoFlags.boFloorCleared;
}

int AsteroidDestroyed(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CAsteroidsController>(static_cast<CFAsteroidDestroyed*>(parms)->asteroidGameManager.Node());
  return c && c->m_pxInfoFlags.boAsteroidDestroyed;
}

int ShieldHasBeenHit(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CAsteroidsController>(static_cast<CFShieldHasBeenHit*>(parms)->asteroidGameManager.Node());
  return c && c->m_pxInfoFlags.boShieldHit;
}

int NotDetectedByTheBunlet(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CSneakySneakyController>(static_cast<CFNotDetectedByTheBunlet*>(parms)->sneakyGameManager.Node());
  // The flag already has the negative sense, so it is returned as it stands. A missing controller
  // gives false, which a script cannot tell apart from having been detected.
  return c && c->m_pxInfoFlags.NotDetectedByTheBunlet;
}

int PickupCollectedBeforeHittingTheFloor(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CSneakySneakyController>(
      static_cast<CFPickupCollectedBeforeHittingTheFloor*>(parms)->sneakyGameManager.Node());
  return c && c->m_pxInfoFlags.PickupCollectedBeforeHittingTheFloor;
}

int SquashedByBunlet(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CSneakySneakyController>(static_cast<CFSquashedByBunlet*>(parms)->sneakyGameManager.Node());
  return c && c->m_pxInfoFlags.SquashedByBunlet;
}

int VaseHitTheFloor(CFFunctionActionParms* parms) {
  auto* c = GameNodeOfClass<CSneakySneakyController>(static_cast<CFVaseHitTheFloor*>(parms)->sneakyGameManager.Node());
  return c && c->m_pxInfoFlags.VaseHitTheFloor;
}

// --- Level objects -----------------------------------------------------------------------------------

int IsObjectMoverLocked(CFFunctionActionParms* parms) {
  CPropObjectMover* mover = GameNodeCast<CPropObjectMover>(static_cast<CFIsObjectMoverLocked*>(parms)->node.Node());
  return mover && mover->m_boLock;
}

int IsMotionControlledObjectLocked(CFFunctionActionParms* parms) {
  auto* object = GameNodeCast<CPropMotionControlledObject>(static_cast<CFIsMotionControlledObjectLocked*>(parms)->node.Node());
  return object && object->m_unControlFlags.boLocked;
}

int HasPowerBeenGenerated(CFFunctionActionParms* parms) {
  CFHasPowerBeenGenerated* block = static_cast<CFHasPowerBeenGenerated*>(parms);
  CPropWindmill* windmill = GameNodeOfClass<CPropWindmill>(block->generator.Node());
  // Reaching the amount is enough: with an amount of 50, a windmill at 50 is true and one at 49.9
  // is false. An amount of 0 is met by a windmill that has produced nothing yet.
  return windmill && windmill->m_fPowerGenerated >= block->amount;
}

int IsPowerFullyGenerated(CFFunctionActionParms* parms) {
  auto* generator = GameNodeOfClass<CPropPowerGenerator>(static_cast<CFIsPowerFullyGenerated*>(parms)->generator.Node(),
                                                             EFENTITYCLASSID_POWER_GENERATOR);
  // Full is read from the generator's end flag and no amount is compared, in contrast to
  // HasPowerBeenGenerated, which works on windmills.
  return generator && generator->m_boAtEnd;
}

int IsHitChargerFullyCharged(CFFunctionActionParms* parms) {
  auto* charger = GameNodeOfClass<CPropHitCharger>(static_cast<CFIsHitChargerFullyCharged*>(parms)->charger.Node(),
                                                   EFENTITYCLASSID_HIT_CHARGER);
  return charger && charger->m_boFullyCharged;
}

// --- Driving and the screen --------------------------------------------------------------------------

int HasDrivingCountdownFinished(CFFunctionActionParms*) {
  CMainCharacterStateDrive* drive = FirstDriveState();
  // The comparison is strict, so a countdown standing at exactly 0 has not finished yet.
  return drive && drive->m_fStartCountdown < 0.0f;
}

int IsVehicleBoosting(CFFunctionActionParms*) {
  CMainCharacterStateDrive* drive = FirstDriveState();
  // A factor of 1 leaves the acceleration unchanged, so only a value above it is a boost: 1.0 is
  // false, 1.2 is true. The boost pointer may be null, which means no boost.
  return drive && drive->m_pxSpeedBoost && drive->m_pxSpeedBoost->m_fAccelFactor > 1.0f;
}

int CompareLapNumber(CFFunctionActionParms* parms) {
  CFCompareLapNumber* block = static_cast<CFCompareLapNumber*>(parms);
  CMainCharacterStateDrive* drive = FirstDriveState();
  // Without a checkpoint timer there is no lap to compare, so the result is false for every
  // comparison, "not equal" included.
  if (!drive || !drive->m_pxCheckpointTimer) return 0;
  const int lap = drive->m_pxCheckpointTimer->m_nLapNumber, n = block->lapNumber;
  // The current lap is on the left and the script's number on the right. On lap 2 with a script
  // number of 3, codes 0 and 1 are true, codes 2, 3 and 4 are false. A code outside 0 to 4 lands
  // in the default and tests for "not equal", which is true here.
  switch ((int)block->compareType) {
    case 0: return lap <= n;
    case 1: return lap < n;
    case 2: return lap >= n;
    case 3: return lap > n;
    case 4: return lap == n;
    default: return lap != n;
  }
}

int IsScreenFaded(CFFunctionActionParms* parms) {
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  // With no screen fade object the condition is true whichever direction the script asks about, so
  // a script waiting on it carries on.
  if (!fade) return 1;
  // Only the two ends count. Faded out needs a fade of at least 1, faded in needs exactly 0, and
  // halfway at 0.5 both questions are answered with false.
  return static_cast<CFIsScreenFaded*>(parms)->fadedOut ? fade->m_fFade >= 1.0f : fade->m_fFade == 0.0f;
}

// --- Pickups -----------------------------------------------------------------------------------------

int CollectedNPickupsOfType(CFFunctionActionParms* parms) {
  CFCollectedNPickupsOfType* block = static_cast<CFCollectedNPickupsOfType*>(parms);
  int collected = 0;
  // The count is compared only after PickupsCollected has succeeded, so a bad type or missing
  // progress cannot pass as a count of 0 that meets a required number of 0.
  return PickupsCollected("CollectedNPickupsOfType", (int)block->pickupType, &collected) &&
         collected >= block->numberCollected;
}

int CollectedAllPickupsOfType(CFFunctionActionParms* parms) {
  const int type = (int)static_cast<CFCollectedAllPickupsOfType*>(parms)->pickupType;
  int collected = 0;
  CPickupManager* pickups = g_globalData.m_pxPickupManager;
  // The helper is called before the manager is tested, so a bad type is logged even when there is
  // no pickup manager. It must also come before the next line, which indexes with the type.
  if (!PickupsCollected("CollectedAllPickupsOfType", type, &collected) || !pickups) return 0;
  // The manager's count for the type is the goal. When it is 0 the condition is true from the
  // start, since 0 collected is enough.
  return collected >= pickups->m_anPickupIndexCount[type];
}

int CollectedPickup(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFCollectedPickup*>(parms)->pickup.Node();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  // The pickup is judged against the current level's progress, so a loaded level with its world
  // sector is required even though neither is read any further.
  if (!level || !level->worldSector || !progress || !node) return 0;
  // Nodes without an entity class are turned away before the cast; the cast then rejects every
  // node that is not a pickup.
  CPickup* pickup = node->entityClass ? dynamic_cast<CPickup*>(node) : nullptr;
  // Type and index come from the node and go straight into an array and a bit set. A negative
  // index would become a huge unsigned number in the cast below, so it has to be stopped here.
  if (!pickup || !IsPickupType(pickup->m_eType) || pickup->m_nIndex < 0) return 0;
  return !progress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[pickup->m_eType].IsBitSet((unsigned)pickup->m_nIndex);
}
