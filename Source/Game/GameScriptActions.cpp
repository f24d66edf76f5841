// The game's general-purpose script actions: cutscenes, world transitions, spawning, pickups, hazards,
// hold states, rooms, HUD texts, conversations, countdowns, driving, damage, projectiles, placing nodes,
// a few one-off props, and the audio actions. Each takes its parameter block, reaches the game through
// the global data, and does nothing when what it needs is not there.
#include <cstring>

#include "Cameras/CCutsceneCameraNode.h"
#include "Enemies/CPropRoofTopBreakableWindow.h"
#include "Cameras/CCutsceneManager.h"
#include "Cameras/CRefPointCutsceneActor.h"
#include "CConversationManager.h"
#include "FrontEnd/COverlayManager.h"
#include "FrontEnd/COverlayVariableInfo.h"
#include "CGlobalData.h"
#include "CGameMode_ResidentData.h"
#include "CGameMode_ScreenFade.h"
#include "CGameMode_World.h"
#include "Effects/Graphics.h"
#include "GameScriptSupport.h"
#include "Player/CPropMainCharacter.h"
#include "ScriptTargets.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "bActor/actorInstance.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_CutsceneActorCut.h"
#include "qexp_CutsceneCameraCut.h"
#include "qexp_DamageEntity.h"
#include "qexp_DrivingEndRace.h"
#include "qexp_EvaluateConditionOnce.h"
#include "qexp_ExitToFrontend.h"
#include "qexp_ExplodeTetheredEnemy.h"
#include "qexp_FadeScreen.h"
#include "qexp_FireCannonball.h"
#include "qexp_FireProjectile.h"
#include "qexp_BreakRoofTopWindow.h"
#include "qexp_PropDestructableObject.h"
#include "qexp_GrantNewMove.h"
#include "qexp_HitPlayer.h"
#include "qexp_HoldPlayer.h"
#include "qexp_JumpPadLaunch.h"
#include "qexp_LockMotionControlledObject.h"
#include "qexp_LockObjectMover.h"
#include "qexp_MakeHazardous.h"
#include "qexp_MoveNodeToPlane.h"
#include "qexp_NextCutsceneConversationLine.h"
#include "qexp_PerformCountdown.h"
#include "qexp_PlayCutscene.h"
#include "qexp_PlayMusicStream.h"
#include "qexp_PlaySound3DExtendedDistance.h"
#include "qexp_PrepareTransitionToCredits.h"
#include "qexp_PrepareWorldTransition.h"
#include "qexp_RotateNodeSafe.h"
#include "qexp_SetAudioPackages.h"
#include "qexp_SetGameObjectiveText.h"
#include "qexp_SetHoldStates.h"
#include "qexp_SetHotColdNodeToTrack.h"
#include "qexp_SetMusicSubStreamVolume.h"
#include "qexp_SetRoomSectors.h"
#include "qexp_ShowAndActivateGroup.h"
#include "qexp_ShowAndActivateNode.h"
#include "qexp_ShowGameInfoText.h"
#include "qexp_ShowGameObjectiveText.h"
#include "qexp_ShowHUDObjective.h"
#include "qexp_SpawnNode.h"
#include "qexp_SpawnPSDSetPickups.h"
#include "qexp_SpawnPickups.h"
#include "qexp_StartConversation.h"
#include "qexp_DrivingReachCheckpoint.h"
#include "qexp_DrivingSetOpponentSpeed.h"
#include "qexp_DrivingSetOpponentSpline.h"
#include "LevelObjects/CSplineManager.h"
#include "Props/CPropDrivingOpponent.h"
#include "qexp_SpeedupPlayer.h"
#include "qexp_StartDrivingCountdown.h"
#include "qexp_ZeroCarVelocity.h"
#include "qexp_StartHotColdTracking.h"
#include "qexp_StartPadRumble.h"
#include "qexp_StartSimpleConversation.h"
#include "qexp_StopSpeech.h"
#include "qexp_TransitionToNextWorld.h"

namespace {

// Pi / 180. RotateNodeSafe takes its script angles in degrees while the maths library wants
// radians: 90 * 0.017453292 gives about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;
// The speech group of a conversation the scripts start: none of the level's own.
constexpr EPSESpeechGroup kScriptSpeechGroup = EPSESPEECH_GROUP_NOOF;
// The game variable whose overlay shows information texts.
// The hold-state values of a group: as it is now, held, let run.
constexpr int kHoldUseCurrent = 0, kHoldHold = 1, kHoldUnhold = 2;
// The name the sound actions give to "the node whose animation plays the event".
constexpr unsigned int kAnimEventOwnerKey = 0xDC26D74Au;
// The sound context's flags: a plain sound that skips the effects; a positional one that skips them,
// and one that follows its position.
constexpr unsigned int kPlainBypassEffects = 0x200u;
// These two are separate bits, so PlaySound3DExtendedDistance can OR them together: a tracking
// sound that also skips the effects carries 0x18000000. The plain bit above goes to PlaySound
// instead and is not mixed with them.
constexpr unsigned int kPositionalBypassEffects = 0x10000000u;
constexpr unsigned int kPositionalTracking = 0x08000000u;

// The player as the scripts see it is slot 0 of the main characters. The slot can be empty, so
// callers test the result before using it.
CPropMainCharacter* FirstCharacter() { return g_globalData.m_axMainCharacters[0]; }

// This getter and the three after it give null both when the resident data is absent and when the
// manager inside it is. Callers need just one null test, usually in the if that declares the
// pointer.
CCutsceneManager* Cutscenes() {
  return g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
}
CConversationManager* Conversations() {
  return g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxConversationManager : nullptr;
}
CSpeechManager* Speech() {
  return g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxSpeechManager : nullptr;
}
COverlayManager* Overlays() {
  return g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxOverlayManager : nullptr;
}

/// Takes a simulation object's body or system out of its simulation (1) or puts it back (0); any other
/// node, or one with nothing in a simulation, is left alone.
void ExcludeFromSimulation(CFWorldNode* node, int exclude) {
  // The type test is what makes the static_cast below valid, so it has to come first.
  if (node->type != EFWORLDNODETYPE_SIMULATIONOBJECT) return;
  CFWorldNodeSimulationObject* object = static_cast<CFWorldNodeSimulationObject*>(node);
  if (object->object) object->ExcludeFromSimulation(exclude);
}

/// Shows and enables (or hides and disables) one node; a simulation object also leaves or rejoins its
/// simulation.
void ShowAndActivate(CFWorldNode* node, int activate) {
  // The flag is inverted for the simulation: activate 1 passes exclude 0 and puts the body back,
  // activate 0 passes exclude 1 and takes it out. A hidden object therefore no longer takes part
  // in its simulation.
  node->EnableNode(activate);
  node->ShowNode(activate);
  ExcludeFromSimulation(node, !activate);
}

/// The hold flags with each group held, let run or left as the current flags have it.
void ApplyHoldStates(int gameObjects, int enemies, int player, int splineManager) {
  // A set bit means the group runs and a cleared bit means it is held. The current flags are read
  // once up front, so groups left as they are keep exactly the state they had on entry.
  const unsigned int current = g_globalData.GetHoldStateFlags();
  // Starting from all ones means a group that is let run needs no work in the loop, and that every
  // bit outside the four groups goes out set, whatever it was before.
  unsigned int flags = 0xFFFFFFFFu;
  const int groups[4] = {gameObjects, enemies, player, splineManager};
  // The order must match the groups array above, because the loop pairs the two by index.
  static const unsigned int kBits[4] = {LEVEL_UPDATE_FLAG_GAMEOBJECT, LEVEL_UPDATE_FLAG_NPC, LEVEL_UPDATE_FLAG_PLAYER,
                                        LEVEL_UPDATE_FLAG_SPLINEMANAGER};
  for (int i = 0; i < 4; ++i) {
    const unsigned int bit = kBits[i];
    // HoldPlayer with hold set passes 0, 0, 1, 0: the player bit is cleared and the other three
    // are copied from the current flags. Any value other than 1 or 2 is also treated as "leave as
    // it is".
    if (groups[i] == kHoldHold)
      flags &= ~bit;
    else if (groups[i] != kHoldUnhold)
      flags = (flags & ~bit) | (current & bit);
  }
  g_globalData.SetHoldState(flags);
}

/// Shows an objective text: on the paused objective page, or on the game-information overlay.
void ShowObjectiveText(unsigned int textCRC, int pauseGameplay, float displayForTime) {
  // The two routes do not back each other up: with pauseGameplay set and no pause menu, nothing is
  // shown. The display time counts only for the overlay, since the paused page takes no time.
  if (pauseGameplay) {
    if (g_globalData.m_pxPauseMenu) g_globalData.m_pxPauseMenu->ActivateObjectiveScreen(nullptr, nullptr, textCRC);
    return;
  }
  // 100 is the priority; ShowGameInfoText passes its block's own priority in the same place.
  ShowGameInfo(textCRC, 100, displayForTime);
}

/// The spawning object of a pickup action: the one named, else the node running the list.
CFWorldNode* SpawningObject(TFWorldNodeRef& ref) {
  // The result can still be null, when no node is named and no action node is current, so both
  // pickup actions test it.
  CFWorldNode* node = ref.Node();
  return node ? node : fCurrentActionNode;
}

}  // namespace

// --- Placing nodes --------------------------------------------------------------------------------

void RotateNodeSafe(CFFunctionActionParms* parms) {
  CFRotateNodeSafe* block = static_cast<CFRotateNodeSafe*>(parms);
  // Turns a node by the block's Euler angles. It reads the current transform and writes the next
  // one, so a second call before the current transform changes replaces the first turn instead of
  // adding to it.
  CFWorldNode* node = GameLevelLazyNode(block->node);
  if (!node || !node->transform || !node->nextTransform) return;
  float r[4], q[4];
  bmVanillaEulerToQuatYXZ(r, block->rotation[0] * kDegreesToRadians, block->rotation[1] * kDegreesToRadians,
                          block->rotation[2] * kDegreesToRadians);
  // The operand order is the whole difference between the two modes: quaternion multiplication
  // does not commute, so swapping the arguments would swap the meaning of localAxis.
  if (block->localAxis)
    bmVanillaQuatMultiply(q, r, node->transform->orientation);
  else
    bmVanillaQuatMultiply(q, node->transform->orientation, r);
  // The product is normalised as it is stored, which keeps rounding errors from building up in the
  // orientation when the action runs frame after frame.
  bmVanillaQuatNormApprox(node->nextTransform->orientation, q);
  // Marks the next transform as changed by hand, because its fields are written directly here.
  // MoveNodeToPlane does the same.
  node->nextTransform->flags.dirtyTransform = 1;
}

// Moves a node a little on each call until it has crossed a trigger plane. The block itself holds
// the state between calls: temp remembers the side the node started on, and flags.finished reports
// the crossing.
void MoveNodeToPlane(CFFunctionActionParms* parms) {
  CFMoveNodeToPlane* block = static_cast<CFMoveNodeToPlane*>(parms);
  CFWorldNode* node = block->node.Node();
  CFWorldNode* planeNode = block->plane.Node();
  // Both type and subtype are checked before the static_cast to a plane trigger further down; a
  // node of another kind ends the action without touching the block.
  if (!node || !node->transform || !node->nextTransform || !planeNode || planeNode->type != EFWORLDNODETYPE_TRIGGER ||
      planeNode->subType != EFWORLDNODESUBTYPE_TRIGGERPLANE)
    return;
  const float* v = block->vector;
  // A zero vector could never reach the plane, so the call ends here and leaves temp and finished
  // as they were.
  if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f) return;
  CFWorldNodeTriggerPlane* plane = static_cast<CFWorldNodeTriggerPlane*>(planeNode);
  // The side is 1 in front of the plane and 0 behind it; a point exactly on the plane counts as 0.
  // The test uses the current position, not the next one that is moved below.
  const char side = plane->TestPoint(node->transform->position, nullptr) > 0.0f ? 1 : 0;
  // 255 means no side has been recorded yet. The cast matters where char is signed, as the stored
  // byte would then read as -1 and never equal 255. A real side is 0 or 1, so the marker cannot be
  // mistaken for one.
  if ((unsigned char)block->temp == 255) block->temp = side;
  // A node that starts in front records 1 and keeps moving while side is 1. The first call that
  // finds side 0 sets finished and does not move it. The recorded side stays in the block, so
  // later calls still report finished while the node remains across.
  if (side != block->temp) {
    block->flags.finished = 1;
    return;
  }
  block->flags.finished = 0;
  const float seconds = GameFrameSeconds();
  // The vector is a speed per second, scaled by the frame time: a z of 3 at a frame of 0.1 seconds
  // moves the node 0.3. Adding to the next position keeps other movement already applied to it
  // this frame.
  for (int i = 0; i < 3; ++i) node->nextTransform->position[i] += v[i] * seconds;
  node->nextTransform->flags.dirtyTransform = 1;
}

// --- Cutscenes and world transitions --------------------------------------------------------------

void PlayCutscene(CFFunctionActionParms* parms) {
  CFPlayCutscene* block = static_cast<CFPlayCutscene*>(parms);
  CFWorldNode* camera = block->cutsceneCamera.Node();
  if (CCutsceneManager* cutscenes = Cutscenes())
    if (camera) cutscenes->StartFullCutscene(CutsceneCameraNodeOf(camera), 0, block->transitionAfter, 1);
}

void CutsceneCameraCut(CFFunctionActionParms* parms) {
  if (CCutsceneManager* cutscenes = Cutscenes()) cutscenes->Event_CameraCut(static_cast<CFCutsceneCameraCut*>(parms)->time);
}

void CutsceneActorCut(CFFunctionActionParms* parms) {
  CFCutsceneActorCut* block = static_cast<CFCutsceneActorCut*>(parms);
  CFWorldNode* actor = block->actor.Node();
  if (CCutsceneManager* cutscenes = Cutscenes())
    if (actor) cutscenes->Event_ActorCut(dynamic_cast<CRefPointCutsceneActor*>(actor), block->time);
}

void NextCutsceneConversationLine(CFFunctionActionParms*) {
  if (CConversationManager* conversations = Conversations()) conversations->NextCutsceneConversationLine();
}

void ExitToFrontend(CFFunctionActionParms*) { g_globalData.ExitToFrontend(); }

void TransitionToNextWorld(CFFunctionActionParms* parms) {
  g_globalData.ActivateTransitionWorld(static_cast<CFTransitionToNextWorld*>(parms)->saveGame, 0);
}

void PrepareWorldTransition(CFFunctionActionParms* parms) {
  CFPrepareWorldTransition* block = static_cast<CFPrepareWorldTransition*>(parms);
  // A transition marked for story mode is not loaded at all in other modes; one without the mark
  // loads in every mode.
  if (block->storyModeOnly && !g_globalData.m_uFlags.boStoryMode) return;
  g_globalData.LoadTransition(block->transitionWorld, block->nextWorld, (int)block->transitionType, 0);
}

void PrepareTransitionToCredits(CFFunctionActionParms*) { g_globalData.CreditsTransition(); }

// --- Spawning, showing and holding ----------------------------------------------------------------

void SpawnNode(CFFunctionActionParms* parms) {
  CFSpawnNode* block = static_cast<CFSpawnNode*>(parms);
  CFWorldNode* node = block->spawnedNode.Node();
  if (!node) return;
  // The node is moved before it is shown and enabled, so it does not appear at its old place
  // first. With no current action node, it is spawned where it already stands.
  if (block->spawnAtNode && fCurrentActionNode) node->TeleportToNode(fCurrentActionNode, true, false);
  node->ShowNode(1);
  node->EnableNode(1);
  // Exclude 0 puts a simulation object back into its simulation, undoing what ShowAndActivate does
  // when it deactivates a node.
  ExcludeFromSimulation(node, 0);
}

void ShowAndActivateNode(CFFunctionActionParms* parms) {
  CFShowAndActivateNode* block = static_cast<CFShowAndActivateNode*>(parms);
  if (CFWorldNode* node = block->targetNode.Node()) ShowAndActivate(node, block->activate);
}

void ShowAndActivateGroup(CFFunctionActionParms* parms) {
  CFShowAndActivateGroup* block = static_cast<CFShowAndActivateGroup*>(parms);
  CFWorldNode* node = block->group.Node();
  if (!node || node->type != EFWORLDNODETYPE_GROUP) return;
  CFWorldNodeGroup* group = static_cast<CFWorldNodeGroup*>(node);
  if (!group->nodePtrs) return;
  // lastUsedItem is an index, not a count, hence the <= in the loop. It is capped to the array:
  // with maxGroupItems 8 and lastUsedItem 8, last becomes 7.
  const int last = group->lastUsedItem < group->maxGroupItems ? group->lastUsedItem : group->maxGroupItems - 1;
  // Slots up to the last used one may be empty, so each pointer is tested and gaps are passed
  // over.
  for (int i = 0; i <= last; ++i)
    if (CFWorldNode* member = group->nodePtrs[i]) ShowAndActivate(member, block->activate);
}

void SetHoldStates(CFFunctionActionParms* parms) {
  CFSetHoldStates* block = static_cast<CFSetHoldStates*>(parms);
  ApplyHoldStates((int)block->gameObjects, (int)block->enemies, (int)block->player, (int)block->splineManager);
}

void HoldPlayer(CFFunctionActionParms* parms) {
  // Uses the same path as SetHoldStates but leaves the other three groups as they are, so holding
  // or releasing the player does not release enemies that another action has held.
  ApplyHoldStates(kHoldUseCurrent, kHoldUseCurrent, static_cast<CFHoldPlayer*>(parms)->hold ? kHoldHold : kHoldUnhold,
                  kHoldUseCurrent);
}

// Replaces the list of sectors a room needs. If the level is currently in that room, the change is
// applied to the sector packages at once; otherwise it only waits in the room's list.
void SetRoomSectors(CFFunctionActionParms* parms) {
  CFSetRoomSectors* block = static_cast<CFSetRoomSectors*>(parms);
  CFWorldNode* node = block->room.Node();
  if (!node || node->type != EFWORLDNODETYPE_ROOM) return;
  CFWorldNodeRoom* room = static_cast<CFWorldNodeRoom*>(node);
  int count = 0;
  // References that give no sector are dropped and the rest close up: A, none, B is stored as A, B
  // with a count of 2.
  for (const TFWorldNodeRef& ref : block->sectors)
    if (CFWorldSector* sector = ref.Sector()) room->sectorsNeeded[count++] = sector;
  room->noofSectorsNeeded = count;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // An empty list still sets the room's count to 0, but stops here, so no package is released
  // because of it.
  if (!level || level->currentRoom != room || !count) return;
  // Each sector of the level is told yes or no, not just the new ones. That is how a sector that
  // only the former list needed gets released.
  for (int s = 0; s < level->noofSectors; ++s) {
    CFWorldSector* sector = level->sectors[s];
    if (!sector) continue;
    // A sector marked alwaysLoaded counts as needed from the start, so the search is skipped and
    // the room's list cannot release it.
    int needed = sector->sectorFlags.alwaysLoaded;
    for (int i = 0; i < count && !needed; ++i) needed = room->sectorsNeeded[i] == sector;
    sector->SetPackageNeeded(needed);
  }
}

void EvaluateConditionOnce(CFFunctionActionParms* parms) {
  CFEvaluateConditionOnce* block = static_cast<CFEvaluateConditionOnce*>(parms);
  CFWorldNode* node = block->conditionNode.Node();
  if (!node || node->type != EFWORLDNODETYPE_CONDITION) return;
  CFWorldNodeCondition* condition = static_cast<CFWorldNodeCondition*>(node);
  // The condition is evaluated as if freshly enabled, and then its flags, state and schedule are
  // put back. The script can fire a disabled or already used condition once without changing how
  // it behaves afterwards.
  const unsigned int flags = condition->nodeFlags.allFlags;
  const int state = condition->state, schedule = condition->execSchedule;
  // These three must be set before Eval, which runs on the condition's own fields and takes
  // nothing from here.
  condition->nodeFlags.allFlags |= FWORLDNODEFLAG_ENABLED;
  condition->state = 0;
  condition->execSchedule = 0;
  condition->Eval();
  // The whole flag word is restored, not just the enabled bit, so flag changes made on this node
  // during Eval are undone too.
  condition->nodeFlags.allFlags = flags;
  condition->state = state;
  condition->execSchedule = schedule;
}

void PerformCountdown(CFFunctionActionParms* parms) {
  CFPerformCountdown* block = static_cast<CFPerformCountdown*>(parms);
  CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  if (!pause) return;
  pause->Activate321Go(nullptr, nullptr);
  // Set after Activate321Go, so the block's list is the one that stands, whatever that call left
  // in the field.
  pause->m_pxActionList = block->completionActions;
}

// --- Pickups, hazards and props ------------------------------------------------------------------

/// The body of the node that throws pickups (their sweeps ignore it until they first hit), or null.
static _TBBody* SpawnerBody(CFWorldNode* node) {
  // The cast gives null for a node that is not a simulation object. The kind is checked as well,
  // because a simulation object may hold something other than a single body.
  CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(node);
  return object && object->simObjectType == EFSIMOBJECT_BODY ? object->body : nullptr;
}

// The block only says which object spawns. What is thrown, how many and how hard comes from that
// object's entity class, so one action serves all destructible props; SpawnPickups takes the same
// values from its block instead.
void SpawnPSDSetPickups(CFFunctionActionParms* parms) {
  CFWorldNode* node = SpawningObject(static_cast<CFSpawnPSDSetPickups*>(parms)->spawningObject);
  CPickupManager* pickups = g_globalData.m_pxPickupManager;
  if (!node || !node->transform || !pickups || !node->entityClass ||
      !node->entityClass->HasParentClass(EFENTITYCLASSID_PROP_DESTRUCTABLE_OBJECT))
    return;
  CECPropDestructableObject* attributes = dynamic_cast<CECPropDestructableObject*>(node->entityClass);
  if (!attributes || !attributes->spawnsPickups) return;
  float point[4];
  // The offset is added along the world axes and is not turned with the node: position (10, 0, 5)
  // with offset (0, 1.5, 0) gives (10, 1.5, 5).
  for (int i = 0; i < 3; ++i) point[i] = node->transform->position[i] + attributes->spawnOffset[i];
  point[3] = 1.0f;
  pickups->ActivateSpawnablePickup((int)attributes->spawnPickupType, point, SpawnerBody(node), attributes->spawnOutForce,
                                   attributes->spawnUpForce, attributes->spawnAmount, 1);
}

void SpawnPickups(CFFunctionActionParms* parms) {
  CFSpawnPickups* block = static_cast<CFSpawnPickups*>(parms);
  CFWorldNode* node = SpawningObject(block->spawningObject);
  CPickupManager* pickups = g_globalData.m_pxPickupManager;
  if (!node || !node->transform || !pickups) return;
  float point[4];
  for (int i = 0; i < 3; ++i) point[i] = node->transform->position[i] + block->offset[i];
  point[3] = 1.0f;
  // The two calls are different overloads: one takes a full velocity vector from the block, the
  // other an outward and an upward force. The unused values are ignored.
  if (block->inDirection)
    pickups->ActivateSpawnablePickup((int)block->type, point, SpawnerBody(node), block->spawnVelocity, block->amount, 1);
  else
    pickups->ActivateSpawnablePickup((int)block->type, point, SpawnerBody(node), block->outForce, block->upForce, block->amount, 1);
}

void MakeHazardous(CFFunctionActionParms* parms) {
  CFMakeHazardous* block = static_cast<CFMakeHazardous*>(parms);
  // A node of another class fails the cast and the action does nothing. The other prop actions
  // below depend on GameNodeCast in the same way.
  if (CPropHazard* hazard = GameNodeCast<CPropHazard>(block->hazard.Node()))
    hazard->MakeHazardous(block->hazardous, block->followSpline);
}

void FireCannonball(CFFunctionActionParms* parms) {
  if (CPropCannon* cannon = GameNodeCast<CPropCannon>(static_cast<CFFireCannonball*>(parms)->cannon.Node()))
    cannon->FireCannonball();
}

void BreakRoofTopWindow(CFFunctionActionParms* parms) {
  CFBreakRoofTopWindow* block = static_cast<CFBreakRoofTopWindow*>(parms);
  if (CPropRoofTopBreakableWindow* window = GameNodeCast<CPropRoofTopBreakableWindow>(block->window.Node()))
    window->Break();
}

void ExplodeTetheredEnemy(CFFunctionActionParms* parms) {
  CFExplodeTetheredEnemy* block = static_cast<CFExplodeTetheredEnemy*>(parms);
  if (CPropTetheredEnemy* enemy = GameNodeCast<CPropTetheredEnemy>(block->target.Node())) enemy->Explode();
}

void LockMotionControlledObject(CFFunctionActionParms* parms) {
  CFLockMotionControlledObject* block = static_cast<CFLockMotionControlledObject*>(parms);
  // Any nonzero lockObject is stored as 1, so the flag does not depend on which value the script
  // uses for true.
  if (CPropMotionControlledObject* object = GameNodeCast<CPropMotionControlledObject>(block->object.Node()))
    object->m_unControlFlags.boLocked = block->lockObject ? 1 : 0;
}

void LockObjectMover(CFFunctionActionParms* parms) {
  CFLockObjectMover* block = static_cast<CFLockObjectMover*>(parms);
  CPropObjectMover* mover = GameNodeCast<CPropObjectMover>(block->object.Node());
  if (!mover) return;
  mover->m_boLock = block->lockObject;
  // Locking only sets the flag. Unlocking goes on to move the object in this same call.
  if (block->lockObject) return;
  // The lock is already cleared and the rewind delay set to zero before UpdateMovement runs, so
  // that update sees an unlocked mover with no delay left to wait out.
  mover->m_boUnLockUpdate = 1;
  mover->m_fRewindDelay = 0.0f;
  mover->UpdateMovement();
}

void SetHotColdNodeToTrack(CFFunctionActionParms* parms) {
  CFSetHotColdNodeToTrack* block = static_cast<CFSetHotColdNodeToTrack*>(parms);
  CFWorldNode* node = block->nodeToTrack.Node();
  if (CHotOrColdManager* hotOrCold = g_globalData.m_pxHotOrColdManager)
    if (node) hotOrCold->SetNodeToTrack(node, block->hotRange, block->startTracking, -1.0f);
}

void StartHotColdTracking(CFFunctionActionParms* parms) {
  if (CHotOrColdManager* hotOrCold = g_globalData.m_pxHotOrColdManager)
    hotOrCold->ActivateTracker(static_cast<CFStartHotColdTracking*>(parms)->startTracking);
}

// --- The player ------------------------------------------------------------------------------------

void StartPadRumble(CFFunctionActionParms* parms) {
  CFStartPadRumble* block = static_cast<CFStartPadRumble*>(parms);
  // Rumble goes to every main character present, while the other player actions address only the
  // first one.
  for (CPropMainCharacter* character : g_globalData.m_axMainCharacters)
    if (character)
      character->AddRumble(block->power, block->duration, block->attack, block->sustain, block->delay,
                           (EBRumbleStyle)block->style);
}

void DamageEntity(CFFunctionActionParms* parms) {
  CFDamageEntity* block = static_cast<CFDamageEntity*>(parms);
  CPropCharacter* target = GameNodeCast<CPropCharacter>(block->target.Node());
  if (!target) return;
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  // Infinite health protects only the first character; any other target still loses health.
  // Without progress data, the damage is applied.
  if (target == FirstCharacter() && progress && progress->m_boInfiniteHealth) return;
  // Health is changed directly and may fall below zero here; RecheckHealth must follow, as it is
  // the step that looks at the new value. HitPlayer differs in handing its damage to the
  // character's own Hit.
  target->m_fHealth -= block->damage;
  target->RecheckHealth();
}

void HitPlayer(CFFunctionActionParms* parms) {
  CFHitPlayer* block = static_cast<CFHitPlayer*>(parms);
  if (CPropMainCharacter* character = FirstCharacter())
    character->Hit((EPSEHitType)block->hitType, nullptr, block->force, nullptr, (float)block->damage);
}

// Sets up a launch rather than moving the character: it records the start pose, the landing pose
// on the travel spline, and the flat distance and heading between them. All of it is written in
// this one call.
void JumpPadLaunch(CFFunctionActionParms* parms) {
  CFJumpPadLaunch* block = static_cast<CFJumpPadLaunch*>(parms);
  CRefPointSplineTrigger* land = GameNodeCast<CRefPointSplineTrigger>(block->landNode.Node());
  CPropMainCharacter* character = FirstCharacter();
  // Checked before anything is written, so a missing landing node or character does not leave a
  // launch half set up.
  if (!land || !character || !character->nextTransform) return;
  character->m_boLaunched = 1;
  character->m_fLaunchCycle = 0.0f;
  character->m_fLandTime = land->m_fSplineTime;
  const CECMainCharacter* info = character->MainCharacterInfo();
  if (CFWorldNode* jumpEffect = info ? info->jumpPadEffect.Node() : nullptr)
    UtilSwitchOnEffectRecursive(jumpEffect, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  // The start pose is taken from the next transform, so it includes movement already worked out
  // for this frame.
  for (int i = 0; i < 4; ++i) {
    character->m_vLaunchStartPos[i] = character->nextTransform->position[i];
    character->m_qLaunchStartOri[i] = character->nextTransform->orientation[i];
  }
  CSplineManager* travel = character->m_pxSplineTravelManager;
  if (travel) {
    // The spline time must be moved to the landing point first, because GetCurrentSplinePosition
    // reads the pose at the manager's current time. The travel manager then stays at the landing
    // time.
    travel->ResetSplineTime(character->m_fLandTime);
    travel->GetCurrentSplinePosition(character->m_vLaunchEndPos, character->m_qLaunchEndOri);
  }
  // The character's own speed and the travel manager's speed are both set to zero, so running
  // speed from before the jump is not carried along the spline.
  character->m_fHorizVelocity = 0.0f;
  if (travel) travel->SetSpeed(0.0f);
  // Height is left out, so distance and heading are horizontal only: from (0, 0, 0) to (3, 7, 4),
  // d is (3, 0, 4), the distance 5 and the unit vector (0.6, 0, 0.8).
  float d[4] = {character->m_vLaunchEndPos[0] - character->m_vLaunchStartPos[0], 0.0f,
                character->m_vLaunchEndPos[2] - character->m_vLaunchStartPos[2], 0.0f};
  float unit[4];
  character->m_fDistance = bmVanillaVectorNorm(unit, d);
  // A launch straight up has no horizontal direction to convert, so the launch angle then keeps
  // its earlier value.
  if (character->m_fDistance > 0.0f) bmVanillaDirectionToQuat(character->m_qLaunchAngle, unit, 0.0f);
  character->m_boSaveMinimum = block->blockBackwardMovement;
  character->m_boUseJumpCamera = block->useCamera;
}

void StartDrivingCountdown(CFFunctionActionParms*) {
  CPropMainCharacter* character = FirstCharacter();
  if (character) character->m_xStates.xDrive.m_boEnableCountdown = 1;
}

void DrivingEndRace(CFFunctionActionParms*) {
  CPropMainCharacter* character = FirstCharacter();
  if (character) character->m_xStates.xDrive.EndRace();
}

void SpeedupPlayer(CFFunctionActionParms* parms) {
  const CFSpeedupPlayer* block = static_cast<const CFSpeedupPlayer*>(parms);
  CPropMainCharacter* character = FirstCharacter();
  if (character) character->m_xStates.xDrive.ReceiveSpeedBoost(block->duration, block->velocityRaise, block->accelerationRaise);
}

void ZeroCarVelocity(CFFunctionActionParms*) {
  CPropMainCharacter* character = FirstCharacter();
  if (character) character->m_xStates.xDrive.ZeroCarVelocity();
}

void DrivingReachCheckpoint(CFFunctionActionParms* parms) {
  const CFDrivingReachCheckpoint* block = static_cast<const CFDrivingReachCheckpoint*>(parms);
  CPropMainCharacter* character = FirstCharacter();
  // The timer belongs to the drive state and may be null; the checkpoint is then ignored.
  CDrivingCheckpointTimer* timer = character ? character->m_xStates.xDrive.m_pxCheckpointTimer : nullptr;
  // The index is narrowed to a signed char, so a byte value of 255 arrives as -1.
  if (timer) timer->ReachCheckpoint((signed char)block->checkPointIndex, block->timeBonus, block->finalCheckpoint);
}

static CPropDrivingOpponent* DrivingOpponent(const TFWorldNodeRef& ref) {
  CFWorldNode* node = ref.Node();
  return node ? dynamic_cast<CPropDrivingOpponent*>(node) : nullptr;
}

void DrivingSetOpponentSpeed(CFFunctionActionParms* parms) {
  const CFDrivingSetOpponentSpeed* block = static_cast<const CFDrivingSetOpponentSpeed*>(parms);
  CPropDrivingOpponent* opponent = DrivingOpponent(block->drivingOpponent);
  if (!opponent) return;
  // Leading ahead wins over the other two modes and ignores both speed and acceleration.
  if (block->enableLeadAhead) {
    opponent->m_eVelocityMode = EVELOCITYMODE_LEAD;
  } else if (block->acceleration == 0.0f) {
    opponent->m_eVelocityMode = EVELOCITYMODE_FIXED;
    opponent->m_fVelocity = block->speed;
  } else {
    opponent->m_eVelocityMode = EVELOCITYMODE_ACCELERATE;
    opponent->m_fTargetVelocity = block->speed;
    opponent->m_fAcceleration = block->acceleration;
  }
}

void DrivingSetOpponentSpline(CFFunctionActionParms* parms) {
  const CFDrivingSetOpponentSpline* block = static_cast<const CFDrivingSetOpponentSpline*>(parms);
  CPropDrivingOpponent* opponent = DrivingOpponent(block->drivingOpponent);
  CFWorldNode* spline = block->spline.Node();
  CSplineManager* manager = spline ? dynamic_cast<CSplineManager*>(spline) : nullptr;
  // Both casts must succeed; if either node is missing or of another class, the opponent stays on
  // its present spline.
  if (opponent && manager) opponent->SetTravelSpline(manager);
}

// The oil slick and the smoke screen are named by the world scripts but drop nothing.
void DropOilSlick(CFFunctionActionParms*) {}
void DropSmokeScreen(CFFunctionActionParms*) {}

void GrantNewMove(CFFunctionActionParms* parms) {
  CFGrantNewMove* block = static_cast<CFGrantNewMove*>(parms);
  CPropMainCharacter* character = FirstCharacter();
  if (!character) return;
  const int move = (int)block->move;
  // The range check also protects the shift below, since shifting a 32-bit value by 32 or more, or
  // by a negative count, is undefined in C++.
  if (move < 0 || move > 31) {
    bkPrintf("Grant New Move: move %d is not one of the 32 moves; nothing granted\n", move);
    return;
  }
  // Moves are numbered from the top bit down: move 0 is 0x80000000, move 3 is 0x10000000 and move
  // 31 is 0x00000001. Code that reads m_nMoveFlags must count the same way.
  const unsigned int bit = 0x80000000u >> move;
  // Taking a move away only clears its bit and returns, so the dance and the effect belong to
  // granting alone.
  if (!block->enable) {
    character->m_nMoveFlags &= ~bit;
    return;
  }
  // The dance is optional: without an animation system the move is still granted.
  if (character->m_pxCharacterAnimSystem)
    character->m_pxCharacterAnimSystem->OverlaySingleCustomAnim(bkStringLwrCRC("qf_newmovedance", 0), 0.1f, 0.1f, 1);
  character->m_nMoveFlags |= bit;
  if (CFWorldNode* effect = block->effectToAttach.Node()) {
    // The effect is attached to the character before it is switched on, so it starts at the face
    // and not where the node was placed.
    effect->MakeAttachment(character, bkStringLwrCRC("face", 0), 0x80000000u, nullptr);
    UtilSwitchOnEffectRecursive(effect, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  }
}

// --- HUD texts, conversations and the screen -------------------------------------------------------

void ShowHUDObjective(CFFunctionActionParms* parms) {
  CFShowHUDObjective* block = static_cast<CFShowHUDObjective*>(parms);
  if (COverlayManager* overlays = Overlays()) overlays->SetHUDObjectiveActive((int)block->hudObjective, block->show);
}

void ShowGameInfoText(CFFunctionActionParms* parms) {
  CFShowGameInfoText* block = static_cast<CFShowGameInfoText*>(parms);
  const unsigned int textCRC = block->infoString.attributeCRC;
  // The same choice as in ShowObjectiveText, but with the pause menu's information page. Priority
  // and display time are used only on the overlay route.
  if (block->pauseGameplay) {
    if (g_globalData.m_pxPauseMenu) g_globalData.m_pxPauseMenu->ActivateInfoScreen(nullptr, nullptr, textCRC);
    return;
  }
  ShowGameInfo(textCRC, block->priority, block->displayForTime);
}

void ShowGameObjectiveText(CFFunctionActionParms* parms) {
  CFShowGameObjectiveText* block = static_cast<CFShowGameObjectiveText*>(parms);
  // Shows again the text that SetGameObjectiveText stored last; this block carries no text of its
  // own.
  if (CGameProgress* progress = g_globalData.m_pxGameProgress)
    ShowObjectiveText(progress->m_unCurrentObjectiveTextCRC, block->pauseGameplay, block->displayForTime);
}

void SetGameObjectiveText(CFFunctionActionParms* parms) {
  CFSetGameObjectiveText* block = static_cast<CFSetGameObjectiveText*>(parms);
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (!progress) return;
  // The text is stored even when showObjective is off, so a script can change the objective
  // quietly and leave showing it to a later ShowGameObjectiveText.
  progress->m_unCurrentObjectiveTextCRC = block->objectiveString.attributeCRC;
  if (block->showObjective)
    ShowObjectiveText(progress->m_unCurrentObjectiveTextCRC, block->pauseGameplay, block->displayForTime);
}

void StartConversation(CFFunctionActionParms* parms) {
  CFStartConversation* block = static_cast<CFStartConversation*>(parms);
  CFWorldNode* node = block->conversation.Node();
  CConversation* conversation = GameNodeCast<CConversation>(node);
  // A node of the wrong class is reported, while a missing node is passed over in silence. The
  // message does not depend on the conversation manager being there.
  if (node && !conversation) bkPrintf("Start Conversation: node %08x is no conversation; nothing started\n", node->crc);
  if (CConversationManager* conversations = Conversations())
    if (conversation) conversations->StartConversation(conversation, kScriptSpeechGroup, 0, 0);
}

void StartSimpleConversation(CFFunctionActionParms* parms) {
  CFStartSimpleConversation* block = static_cast<CFStartSimpleConversation*>(parms);
  // This action needs no conversation node: line, speaker, colour and priority all come from the
  // block, and the colour is copied field by field into the type the manager takes.
  const TFColour colour = {block->subtitleColour.r, block->subtitleColour.g, block->subtitleColour.b,
                           block->subtitleColour.a};
  if (CConversationManager* conversations = Conversations())
    conversations->StartSimpleConversation(block->baseLine.attributeCRC, block->speaker.Node(), block->chanceOfPlaying,
                                           (EPSESpeakerType)block->speakerType, &colour, (char)block->priority,
                                           kScriptSpeechGroup, 0, 0);
}

void FadeScreen(CFFunctionActionParms* parms) {
  CFFadeScreen* block = static_cast<CFFadeScreen*>(parms);
  if (CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade)
    fade->StartFade(block->fadeOut ? EFADETYPE_FADEOUT : EFADETYPE_FADEIN, block->time, nullptr, nullptr, 0, 0);
}

// --- Projectiles -----------------------------------------------------------------------------------

void FireProjectile(CFFunctionActionParms* parms) {
  CFFireProjectile* block = static_cast<CFFireProjectile*>(parms);
  CFWorldNode* target = block->targetPositionNode.Node();
  CProjectileManager* projectiles = g_globalData.m_pxProjectileManager;
  // The target node is needed even when the end point comes from one of its actor's nodes, since
  // that actor is found through it.
  if (!target || !target->transform || !projectiles) return;
  float start[4];
  CFWorldNode* firer = block->startPositionNode.Node();
  // A named start node that has no transform stops the shot; it does not fall back to the
  // animation event.
  if (firer) {
    if (!firer->transform) return;
    memcpy(start, firer->transform->position, sizeof start);
  } else {
    // With no start node named, the shot leaves from the point of the current animation event, and
    // the node running the action counts as the firer.
    if (!GameAnimEventPoint(start, nullptr, nullptr)) return;
    firer = fCurrentActionNode;
  }
  float end[4];
  // A zero CRC means no actor node was named, and the target's own position is used.
  if (const unsigned int actorNode = block->targetPositionActorNode.attributeCRC) {
    // This compares the order of the node types: those above PROP are turned away before their
    // actor is asked for.
    if (target->type > EFWORLDNODETYPE_PROP) return;
    CFActorResource* actor = GameNodeActor(target);
    if (!actor || !actor->GetNodeInfo(actorNode, end, nullptr, nullptr)) return;
  } else {
    memcpy(end, target->transform->position, sizeof end);
  }
  // The vector runs from the target back to the start: start (0, 1, 0) and end (0, 1, 10) give (0,
  // 0, -10). It is passed on without being normalised.
  float direction[4] = {start[0] - end[0], start[1] - end[1], start[2] - end[2], 0.0f};
  float orientation[4];
  bmVanillaDirectionToQuat(orientation, direction, 0.0f);
  // The projectile starts in the firer's room. The firer can still be null here, when the start
  // came from an animation event with no current action node, hence the test.
  projectiles->Create((int)block->projectileType, firer ? firer->room : nullptr, start, orientation, 0, 0, 0, firer);
}

// --- Audio -----------------------------------------------------------------------------------------

void PlayMusicStream(CFFunctionActionParms* parms) {
  CFPlayMusicStream* block = static_cast<CFPlayMusicStream*>(parms);
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (!music) return;
  const float* v = block->subStreamVolumes;
  // Scripts give volumes from 0 to 255 and the handler takes fractions: 255 becomes 1.0 and 51
  // becomes 0.2. SetMusicSubStreamVolume uses the same scale.
  music->PlayStream(block->track, block->fadeTime, v[0] / 255.0f, 0.0f, v[1] / 255.0f, 0.0f, v[2] / 255.0f, 0.0f,
                    v[3] / 255.0f, 0.0f);
}

void SetMusicSubStreamVolume(CFFunctionActionParms* parms) {
  CFSetMusicSubStreamVolume* block = static_cast<CFSetMusicSubStreamVolume*>(parms);
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (!music) return;
  float volume = block->volume / 255.0f;
  // Written as a negated >= so that NaN, which fails every comparison, also becomes 0 along with
  // negative values. A plain volume < 0 test would let NaN through.
  if (!(volume >= 0.0f)) volume = 0.0f;
  music->SetVolume(volume, block->streamId, block->fadeTime, 1);
}

void SetAudioPackages(CFFunctionActionParms* parms) {
  CFSetAudioPackages* block = static_cast<CFSetAudioPackages*>(parms);
  // The level keeps the names it is given, so they live in a static list of six; each is terminated
  // within its field even when the script filled it.
  static char names[6][sizeof block->packages[0] + 1];
  // Static for the same reason as the names: the array of pointers must outlive this call too.
  static const char* list[6];
  int count = 0;
  for (int i = 0; i < 6; ++i) {
    // Empty slots are skipped and the rest close up, so names in slots 0 and 3 become list[0] and
    // list[1] with a count of 2.
    if (!block->packages[i][0]) continue;
    // The whole field is copied whatever its length; the extra byte in each row leaves room for
    // the terminator written next.
    memcpy(names[count], block->packages[i], sizeof block->packages[i]);
    names[count][sizeof block->packages[i]] = 0;
    list[count] = names[count];
    ++count;
  }
  // A block with no names at all leaves the level's present packages in place and does not clear
  // them.
  if (count && g_globalData.m_pxCurrentLevel) g_globalData.m_pxCurrentLevel->SetAudioPackages(list, count);
}

void StopSpeech(CFFunctionActionParms* parms) {
  if (CSpeechManager* speech = Speech()) speech->StopSpeech(static_cast<CFStopSpeech*>(parms)->speechId.attributeCRC);
}

void PlaySound3DExtendedDistance(CFFunctionActionParms* parms) {
  CFPlaySound3DExtendedDistance* block = static_cast<CFPlaySound3DExtendedDistance*>(parms);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFSoundContext* sounds = level ? level->soundContext : nullptr;
  if (!sounds) return;
  // A zero CRC means no node was named, so the level is not searched.
  CFWorldNode* node = block->nodeName.nodeCrc ? GameLevelLazyNode(block->nodeName) : nullptr;
  // The special key is tried only after the level search finds nothing, so a real node with that
  // CRC would win. The owner is then reached from the animating actor instance through its actor
  // resource, and any link may be null.
  if (!node && block->nodeName.nodeCrc == kAnimEventOwnerKey) {
    _TBActorInstance* instance = fAnimEventParms.fAnimEventActorInstance;
    CFActorResource* owner = instance ? (CFActorResource*)instance->feActorResourcePtr : nullptr;
    node = owner ? owner->ownerNode : nullptr;
  }
  const unsigned int soundCRC = block->soundName.attributeCRC;
  // A sound whose node is missing, or has no transform, is still played, but as a plain sound: the
  // distances and the tracking flag are then not used.
  if (node && node->transform) {
    unsigned int flags = block->bypassEffects ? kPositionalBypassEffects : 0u;
    if (block->isTracking) flags |= kPositionalTracking;
    sounds->PlaySoundPositional(soundCRC, block->volume, node->transform->position, block->minDistance,
                                block->maxDistance, flags);
    return;
  }
  sounds->PlaySound(soundCRC, block->volume, block->bypassEffects ? kPlainBypassEffects : 0u);
}
