// The main character's game types: it notices the level's game type, tears down the previous type's
// set-up, sets up platform, driving and giant-robot play (flying and 2.5D through the spline travel)
// and asks for the state the player starts in.
#include <stdio.h>

#include "Cameras/CCutsceneManager.h"
#include "Cameras/CDrivingCamera.h"
#include "CPropMainCharacter.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Effects/FxJacobsLadder.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CRefPointSpawn.h"
#include "LevelObjects/CTriggerBoxCheckpoint.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "feCore/CFActorNodeTransform.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"

// The platform physics: no friction between the character and the ground, and a firm contact spring.
static const float kPlatformFriction = 0.0f;
static const float kPlatformContactSpring = 4000.0f;
// Orientation components this close to 0 are made 0 before a teleport to the restart point.
static const float kSmallQuatValue = 0.01f;
// The giant's scare point keeps the crowd this far away.
static const float kGiantScareRadius = 4000.0f;
// The antenna's segments on each side.
static const int kAntennaSegments = 5;
// The driving animations' blend, speed and start.
static const float kDrivingAnimBlend = 0.05f, kDrivingAnimSpeed = 1.0f, kDrivingAnimStart = 0.0f;

static CGameMode_World* Level() { return g_globalData.m_pxCurrentLevel; }

// Without resident data or a cutscene manager the answer is false, so play goes on.
bool MainCharacterCutscenePlaying() {
  const CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  const CCutsceneManager* cutscenes = resident ? resident->m_pxCutsceneManager : nullptr;
  return cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE;
}

// Returns 1 only when the level's type already matches the character's, which is Update's leave to
// run the states. A cutscene, a missing level or sector, or a change made in this call gives 0.
int CPropMainCharacter::CheckCurrentGameType() {
  if (MainCharacterCutscenePlaying()) return 0;
  CGameMode_World* level = Level();
  if (!level || !level->worldSector) return 0;
  if ((int)level->m_eGameType == (int)m_eCurrentGameType) return 1;
  // Must come before the assignment below, since DeleteGameTypeData chooses its teardown by the
  // old m_eCurrentGameType.
  DeleteGameTypeData(0);
  // Read again: the exit of the old type may have changed the level's.
  m_eCurrentGameType = level->m_eGameType;
  TGlobalDataFlags& flags = g_globalData.m_uFlags;
  switch ((int)m_eCurrentGameType) {
    case EPSEGAMETYPE_PLATFORM:
      switch (ControlType()) {
        case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN:
        case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE:
        case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL:
        case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL:
          if (flags.boLoadedSaveGame) {
            // InitPlatform reads boLoadedSaveGame itself to choose the saved-game path, so the
            // flag is cleared after the call and not before. Clearing it also keeps a later change
            // of type from restoring the save again.
            InitPlatform(0, 1);
            flags.boLoadedSaveGame = 0;
          } else {
            InitPlatform(1, 0);
          }
          // Follows InitPlatform, which places the giant but leaves the request for its state to
          // this call.
          if (ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL) InitGiantNimbrel();
          break;
        case EPSEMAIN_CHARACTER_CONTROL_TYPE_WAKEY_SHAKEY_GIANT_NIMBREL:
          // The mini-games just ask for their state: no checkpoint is restored and the platform
          // physics aren't applied.
          m_xStateSystem.ChangeToState(&m_xStates.xMiniGame_WakeyShakey);
          break;
        case EPSEMAIN_CHARACTER_CONTROL_TYPE_SNEAKY_SNEAKY_NIMBREL:
          m_xStateSystem.ChangeToState(&m_xStates.xMiniGame_SneakySneaky);
          break;
        case EPSEMAIN_CHARACTER_CONTROL_TYPE_TRAIN_STOPERS_TOBBLE:
          m_xStateSystem.ChangeToState(&m_xStates.xMiniGame_TrainStopers);
          break;
        default:
          break;
      }
      break;
    case EPSEGAMETYPE_DRIVING:
      InitDriving(0);
      break;
    case EPSEGAMETYPE_FLYING:
      // The spline travel is set up first, ahead of the request for the state that uses it.
      InitSplineTravelLevel();
      m_xStateSystem.ChangeToState(&m_xStates.xFly);
      break;
    case EPSEGAMETYPE_2_5D_PLATFORM:
      InitSplineTravelLevel();
      m_xStateSystem.ChangeToState(&m_xStates.xMove);
      break;
    default:
      m_xStateSystem.ChangeToState(&m_xStates.xMove);
      break;
  }
  return 0;
}

// Only names the state and neither requests it nor sets anything up. Within platform play the
// giant has its own state, and 2.5D play takes the default, xMove.
Util_CState* CPropMainCharacter::GameTypeStartState() {
  switch ((int)m_eCurrentGameType) {
    case EPSEGAMETYPE_DRIVING:
      return &m_xStates.xDrive;
    case EPSEGAMETYPE_FLYING:
      return &m_xStates.xFly;
    case EPSEGAMETYPE_PLATFORM:
      if (ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL) return &m_xStates.xGiantNimbrel;
      return &m_xStates.xMove;
    default:
      return &m_xStates.xMove;
  }
}

// Undoes the set-up of the type in m_eCurrentGameType. A full shutdown skips the spline travel
// exit but still runs the driving and giant ones. The giant is recognised by ControlType(), so
// that must still report the giant here for its antenna and scare point to be released.
void CPropMainCharacter::DeleteGameTypeData(int i_boFullShutDown) {
  switch ((int)m_eCurrentGameType) {
    case EPSEGAMETYPE_DRIVING:
      ExitDriving();
      break;
    case EPSEGAMETYPE_FLYING:
    case EPSEGAMETYPE_2_5D_PLATFORM:
      if (!i_boFullShutDown) ExitSplineTravelLevel();
      break;
    case EPSEGAMETYPE_PLATFORM:
      if (ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL) ExitGiantNimbrel();
      break;
    default:
      break;
  }
}

// --- Platform ----------------------------------------------------------------------------------------------

static void ActivateCheckpointNode(CCheckpointManager* checkpoints, CFWorldNode* node) {
  // A null node or one of another class fails the cast, and the active checkpoint stays as it was.
  if (CTriggerBoxCheckpoint* checkpoint = dynamic_cast<CTriggerBoxCheckpoint*>(node))
    checkpoints->SetActiveCheckpoint(checkpoint, 0);
}

/// The body's material's entry of the default material table gets no friction; a material outside the
/// table (from simulation data or an entity class) leaves the friction alone.
static void SetPlatformPhysics(_TBBody* body) {
  if (!body) return;
  const int material = body->material;
  const int entries = (int)(sizeof bSimDefaultMaterialTable / sizeof bSimDefaultMaterialTable[0]);
  // The material is used as an index into the table, so both ends are checked before the write.
  // The entry belongs to the material and not to this one body.
  if (material >= 0 && material < entries) {
    bSimDefaultMaterialTable[material].coefficientOfFriction = kPlatformFriction;
  } else {
    bkPrintf("CPropMainCharacter::InitPlatform: *** WARNING body material %d is outside the %d-entry material "
             "table, friction left alone\n",
             material, entries);
  }
  // Set on the simulation, so it isn't limited to the character's own contacts.
  if (body->simulation) bSimulationSetContactSpringConstant(body->simulation, kPlatformContactSpring);
}

// Chooses one of three ways to restore progress, then places the player. A reset activates the
// starting checkpoint and saves, a loaded game restores the saved level and both its checkpoints,
// and otherwise the last status is loaded. Reset wins if a loaded game is flagged too. The level,
// its checkpoints and the progress may each be null, and the steps that need them are then
// skipped.
void CPropMainCharacter::InitPlatform(int i_bResetToStart, int i_boLoadPrimaryCheckpoint) {
  CGameMode_World* level = Level();
  if (level && level->m_eGameType == EPSEGAMETYPE_2_5D_PLATFORM) ResetSplineTravelLevel(i_bResetToStart);
  CCheckpointManager* checkpoints = level ? level->m_pxCheckpointManager : nullptr;
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  const int loadedSave = g_globalData.m_uFlags.boLoadedSaveGame;
  if (i_bResetToStart) {
    const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
    // Activated before the save below, so the status is saved with the starting checkpoint already
    // in place.
    if (checkpoints && settings) ActivateCheckpointNode(checkpoints, SectorNode(settings->startingCheckpoint));
    if (progress) progress->SaveLevelStatus(1);
  } else if (loadedSave) {
    if (progress) {
      progress->LoadLevelStatus(1);
      progress->ResetLevelZCountToZero();
      CLevelProgress& saved = progress->m_xCurrentLevelProgress;
      // An empty name means the save holds no transition, and nothing is loaded.
      if (saved.m_szSavedTransitionName[0])
        g_globalData.LoadTransition(saved.m_szSavedTransitionName, saved.m_szSavedNextWorldName,
                                    saved.m_eSavedTransitionType, 0);
      progress->SaveLevelStatus(0);
      if (checkpoints && level) {
        // The primary checkpoint goes first and the saved one second, so the saved one is the
        // latest to be activated. If the second isn't found, the first stands.
        ActivateCheckpointNode(checkpoints, level->FindNodeByCrc(saved.m_nSavedPrimaryCheckpointCRC, nullptr, 0));
        ActivateCheckpointNode(checkpoints, level->FindNodeByCrc(saved.m_nSavedCheckpointCRC, nullptr, 0));
      }
    }
  } else if (progress) {
    progress->LoadLevelStatus(i_boLoadPrimaryCheckpoint);
  }
  if (!i_bResetToStart && i_boLoadPrimaryCheckpoint && checkpoints) {
    // After a loaded game the current checkpoint is shown. On a plain reload it is the primary
    // one, and null is passed if there is no current checkpoint.
    if (loadedSave)
      checkpoints->ShowCheckpointAnim(checkpoints->m_pxCurrentCheckpoint);
    else
      checkpoints->ShowCheckpointAnim(checkpoints->m_pxCurrentCheckpoint ? checkpoints->m_pxPrimaryCheckpoint : nullptr);
  }
  // Stays null in 2.5D play, so the teleport below is skipped there.
  CRefPointSpawn* restart = nullptr;
  if (m_eCurrentGameType != EPSEGAMETYPE_2_5D_PLATFORM && checkpoints)
    restart = checkpoints->GetActiveCheckpoint(loadedSave ? 0 : i_boLoadPrimaryCheckpoint);
  // Done before the teleport, and also when there is no restart point, so old motion doesn't carry
  // into the new start.
  StopPlayerMovement();
  if (restart) {
    // Works on the restart point's own orientation, so the cleaned values stay there. A component
    // of 0.005 becomes 0, while 0.02 is kept.
    if (restart->transform) QuatHasSmallValues(restart->transform->orientation, 1, kSmallQuatValue);
    TeleportToNode(restart, true, false);
    // Comes after the teleport because the locator has to pick up the new position.
    if (level && level->m_pxSleepySeedLocator) level->m_pxSleepySeedLocator->RefreshPlayerPosition();
    if (progress) progress->ResetConditionChecks();
  }
  SetPlatformPhysics(Body());
  // The giant is left out because GiantNimbrelGeneralInit requests its state. Asking for xMove
  // here would put a second request beside that one.
  if (ControlType() != EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL) m_xStateSystem.ChangeToState(&m_xStates.xMove);
}

// --- Driving -----------------------------------------------------------------------------------------------

void CPropMainCharacter::InitDriving(int i_boResetRequired) {
  // Puts driving's collision callback in place. ExitDriving sets the common one again, so the two
  // must stay paired.
  m_xStates.xDrive.InitColCallback();
  const CECMainCharacter* info = MainCharacterInfo();
  if (info) {
    m_pxLeftWheelSpinEffect = info->leftWheelSmokeEffect.Node();
    m_pxRightWheelSpinEffect = info->rightWheelSmokeEffect.Node();
    m_pxLeftWheelSkidMark = info->leftSkidmark.Node();
    m_pxRightWheelSkidMark = info->rightSkidmark.Node();
  }
  CGameMode_World* level = Level();
  if (const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr) {
    // Read as a signed byte: 3 stays 3, and 255 becomes -1.
    m_xStates.xDrive.m_nNumNitros = (signed char)settings->drivingNitros;
    m_xStates.xDrive.m_pxWrongWaySpline = SectorNode<CFWorldNodeSpline>(settings->wrongWayForwardSpline);
  }
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  // A first entry saves the status so that a later reset has something to load. The reset path
  // loads it and attaches the driver and both vehicle nodes to the character again.
  if (!i_boResetRequired) {
    if (progress) progress->SaveLevelStatus(1);
  } else {
    if (progress) progress->LoadLevelStatus(1);
    if (room && info)
      for (CFWorldNode* n : {info->racingDriver.Node(), info->racingVehicle.Node(), info->flatVehicle.Node()})
        if (n) n->ReattachNode(this, nullptr);
  }
  // The level's default camera, a driving camera, follows the vehicle.
  CFWorldNode* vehicle = info ? info->racingVehicle.Node() : nullptr;
  const CECWorldSector* sector = level ? level->GetWorldSectorSettings() : nullptr;
  // With no vehicle the camera isn't even looked up, so whatever it was tracking stays.
  CCameraBaseNode* cameraNode = vehicle && sector ? SectorNode<CCameraBaseNode>(sector->defaultCamera) : nullptr;
  if (CDrivingCamera* camera = cameraNode ? dynamic_cast<CDrivingCamera*>(cameraNode->m_pxCamera) : nullptr)
    camera->m_pxTrackNode = vehicle;
  // Requested last, once the nitros, the wrong-way spline and the effect nodes are filled in for
  // the state.
  m_xStateSystem.ChangeToState(&m_xStates.xDrive);
}

// Writes platform back as the level's type. CheckCurrentGameType reads that type again right after
// the teardown, so this value decides which set-up follows.
void CPropMainCharacter::ExitDriving() {
  SetCollisionCallback(CommonCollisionCallback);
  if (CGameMode_World* level = Level()) level->m_eGameType = EPSEGAMETYPE_PLATFORM;
}

// Vehicle and driver get the same animation type with the same blend and speed, so they move in
// step. A missing node, or one that isn't a CPropBase, is passed over.
void CPropMainCharacter::DrivingPlayAnim(unsigned int i_nAnimCRC, EFAnimLoopStyle i_eLoopStyle) {
  const CECMainCharacter* info = MainCharacterInfo();
  if (!info) return;
  for (CFWorldNode* n : {info->racingVehicle.Node(), info->racingDriver.Node()})
    if (CPropBase* prop = dynamic_cast<CPropBase*>(n))
      prop->PlayAnimOfType(i_nAnimCRC, i_eLoopStyle, EFANIMIGNORE_NONE, 0, -1, kDrivingAnimBlend, kDrivingAnimSpeed,
                           kDrivingAnimStart);
}

// --- Giant robot -------------------------------------------------------------------------------------------

void CPropMainCharacter::InitGiantNimbrel() {
  const CECMainCharacter* info = MainCharacterInfo();
  m_pxFxAntenna = info ? dynamic_cast<CFxJacobsLadder*>(info->giantNimbrelAntennaEffect.Node()) : nullptr;
  if (m_pxFxAntenna) {
    char name[16];
    for (int i = 0; i < kAntennaSegments; ++i) {
      // The segments are numbered from 1, so i = 0 looks up "lantenna1" and i = 4 "lantenna5". The
      // longest name takes 10 of the 16 characters with its terminator.
      snprintf(name, sizeof name, "lantenna%d", i + 1);
      m_pxNimbrelAntennaLeft[i] =
          new ("File", 0, 0x1001) CFActorNodeTransform(actorResource, bkStringCRC(name, 0), FTRANSFORMFLAG_ORIENTATION);
      snprintf(name, sizeof name, "rantenna%d", i + 1);
      m_pxNimbrelAntennaRight[i] =
          new ("File", 0, 0x1001) CFActorNodeTransform(actorResource, bkStringCRC(name, 0), FTRANSFORMFLAG_ORIENTATION);
    }
    // Called once both arrays are full, and before the effect is switched on, so the ladder
    // doesn't start on unset segments.
    m_pxFxAntenna->InitialiseSets(kAntennaSegments, m_pxNimbrelAntennaLeft, m_pxNimbrelAntennaRight);
    m_pxFxAntenna->SwitchOn();
  } else {
    // With no antenna effect the entries are cleared, so no stale pointer is left in them.
    for (int i = 0; i < kAntennaSegments; ++i) m_pxNimbrelAntennaLeft[i] = m_pxNimbrelAntennaRight[i] = nullptr;
  }
  GiantNimbrelGeneralInit();
  CGameMode_World* level = Level();
  // Given the address of the transform's position, as is the matching removal in ExitGiantNimbrel.
  // Keep the two calls paired, with the same argument.
  if (CFleeingCrowdManager* crowd = level ? dynamic_cast<CFleeingCrowdManager*>(level->m_pxFleeingCrowdManager) : nullptr)
    if (transform) crowd->AddPersistantScarePoint(reinterpret_cast<const float(*)[3]>(transform->position), kGiantScareRadius);
}

void CPropMainCharacter::GiantNimbrelGeneralInit() {
  m_xStates.xGiantNimbrel.InitColCallback();
  m_xStateSystem.ChangeToState(&m_xStates.xGiantNimbrel);
}

// Safe to follow a set-up that found no antenna: the release block is skipped and the rest still
// runs. Clearing the pointers afterwards means a second call has no segments to release twice.
void CPropMainCharacter::ExitGiantNimbrel() {
  if (m_pxFxAntenna) {
    // The effect stops first, then drops its references, and only then are the references held
    // here released, so it isn't drawing from segments that are going away.
    m_pxFxAntenna->SwitchOff();
    // The ladder lets go of its references to the chains too, so none outlives the giant's actor.
    m_pxFxAntenna->ReleaseSets();
    for (CFTransform** side : {m_pxNimbrelAntennaLeft, m_pxNimbrelAntennaRight})
      for (int i = 0; i < kAntennaSegments; ++i)
        if (side[i]) side[i]->Release(EFREFTYPE_HARD);
  }
  // The frame evaluates the antenna's transforms while the antenna is set: none of the eleven may
  // outlive the giant form.
  m_pxFxAntenna = nullptr;
  for (int i = 0; i < kAntennaSegments; ++i) m_pxNimbrelAntennaLeft[i] = m_pxNimbrelAntennaRight[i] = nullptr;
  CGameMode_World* level = Level();
  if (CFleeingCrowdManager* crowd = level ? dynamic_cast<CFleeingCrowdManager*>(level->m_pxFleeingCrowdManager) : nullptr)
    if (transform) crowd->RemovePersistantScarePoint(reinterpret_cast<const float(*)[3]>(transform->position));
  // Takes the place of the callback that GiantNimbrelGeneralInit installed, so collisions no
  // longer go to the giant's state.
  SetCollisionCallback(CommonCollisionCallback);
  if (level) level->m_eGameType = EPSEGAMETYPE_PLATFORM;
}
