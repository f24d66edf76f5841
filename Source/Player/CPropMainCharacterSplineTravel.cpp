// The spline-travel levels: a flying level binds the character to the spline manager of its spline
// camera, a 2.5D level to the level's track; both reset to the spline's start or to a spline
// checkpoint, and both let go of the spline when the game type changes.
#include <string.h>

#include "Cameras/CCameraBase.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CSplineCamera.h"
#include "CPropMainCharacter.h"
#include "FlightNodes.h"
#include "Effects/Graphics.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CStringCRC.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CCheckpointManager.h"
#include "LevelObjects/CSplineManager.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCamera.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeRoom.h"

// The body flag of flying levels (the Jump state tests it).
static const unsigned int kFlyingBodyFlag = 0x100;
// The aircraft models ride on this actor node, in front of most of the scene.
static const unsigned int kAircraftAttachFlags = 0xC0000000u;
static const int kAircraftMidgroundPriority = -11, kAircraftForegroundPriority = 19;
static const float kAircraftAnimBlend = 0.1f, kIdleAnimBlend = 0.5f;
static const float kHalfTurn = 3.14159265f;

static CGameMode_World* Level() { return g_globalData.m_pxCurrentLevel; }
static void SetVector(float* v, float x, float y, float z, float w) { v[0] = x, v[1] = y, v[2] = z, v[3] = w; }

static void SwitchEffect(const TFWorldNodeRef& i_xRef, int i_boOn) {
  // A reference that yields no effect is skipped, so callers need not test the optional effects
  // first.
  if (CFWorldNodeEffect* effect = FlightEffect(i_xRef)) {
    if (i_boOn)
      effect->SwitchOn();
    else
      effect->SwitchOff();
  }
}

/// The control types of the flying levels choose the flying control set (others keep the current one).
static int FlyingControlSet(int i_nControlType, int i_nCurrent) {
  switch (i_nControlType) {
    case 3:
      return 0;
    case 4:
      return 1;
    case 5:
      return 2;
    case 8:
      return 3;
    default:
      return i_nCurrent;
  }
}

// Returns 0 before changing anything when there is no level or active camera, otherwise 1. The
// branches here test the level's game type while the reset tests m_eCurrentGameType, so the two
// must already agree when this is called.
int CPropMainCharacter::InitSplineTravelLevel() {
  CGameMode_World* level = Level();
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  CCameraBaseNode* active = cameras ? cameras->m_pxActiveCamera : nullptr;
  if (!active) return 0;
  CECMainCharacter* info = MainCharacterInfo();
  m_eFlyingPlayerType = info ? (int)info->flyingPlayerType : 0;
  // Null when the active camera is of another kind; a flying level then has no spline manager, and
  // the later steps that need one are passed over.
  m_pxSplineCamera = dynamic_cast<CSplineCamera*>(active);
  const EPSEGameType type = level->m_eGameType;
  if (type == EPSEGAMETYPE_FLYING)
    m_pxSplineTravelManager = m_pxSplineCamera ? m_pxSplineCamera->m_pxSplineManager : nullptr;
  else if (type == EPSEGAMETYPE_2_5D_PLATFORM)
    m_pxSplineTravelManager = level->m_px2_5DTrackSpline;
  if (m_pxSplineTravelManager) m_pxSplineTravelManager->EnableSplineManager(1);
  _TBBody* body = Body();
  if (type == EPSEGAMETYPE_FLYING) {
    if (body) bcBodySetFlags(body, kFlyingBodyFlag, kFlyingBodyFlag);
    const int control = (int)ControlType();
    // An unlisted control type keeps the set already chosen, so m_nFlyingControlSet must hold a
    // valid index into defFlyingProfiles beforehand. The profile has to be picked before the reset
    // below, which takes the flying speed from it.
    m_nFlyingControlSet = FlyingControlSet(control, m_nFlyingControlSet);
    if (control == 5 && actorResource) {
      actorResource->textureAnimSpeed = 0.0f;
      actorResource->textureFixedFrame = 0;
    }
    m_pxControlFlyingProfile = &defFlyingProfiles[m_nFlyingControlSet];
    if (info)
      for (CFWorldNode* model : {info->aircraft.Node(), info->aircraftAuxModel.Node()}) {
        // Either model may be absent, and the other is still set up.
        if (!model) continue;
        model->EnableNode(1);
        model->ShowNode(1);
        model->MakeAttachment(this, bkStringCRC("motion", 0), kAircraftAttachFlags, nullptr);
        if (CPropBase* prop = dynamic_cast<CPropBase*>(model)) {
          prop->PlayAnimOfType(g_globalData.m_xStringCRCs[ESTRINGCRC_ANIM_BIPLANE_FLY], EFANIMLOOPSTYLE_TYPE,
                               EFANIMIGNORE_NONE, 0, -1, kAircraftAnimBlend, 1.0f, 0.0f);
        }
        if (CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(model)) {
          advanced->midgroundPriority = kAircraftMidgroundPriority;
          advanced->foregroundPriority = kAircraftForegroundPriority;
        }
        // The models are moved into the character's own room; without a room they stay where they
        // are.
        if (room) model->ReattachNode(room, nullptr);
      }
    // The setting is a percentage: 50 gives a spin amount of 0.5.
    m_fSkyDiveSpinAmount = info ? info->skyDivingCameraSpinAmount / 100.0f : 0.0f;
    SetVector(m_qSkyDiveSpin, 0.0f, 0.0f, 0.0f, 1.0f);
    m_fFlyBackwards = m_pxControlFlyingProfile->m_fFlyingBackwards;
    // The callback in place is kept for ExitSplineTravelLevel to put back. The comparison matters
    // on a second set-up: the flying callback would otherwise be saved as the previous one and
    // stay installed after the exit. The saving must come before SetCollisionCallback.
    if (body && body->collisionCallback != &CMainCharacterStateFly::CollisionCallback)
      m_pLastCallback = (void*)body->collisionCallback;
    SetCollisionCallback(&CMainCharacterStateFly::CollisionCallback);
    SwitchHeadlight(0, -1);
  } else if (type == EPSEGAMETYPE_2_5D_PLATFORM) {
    SetContactCallback(&CPropMainCharacter::Level2_5DContactCallback);
  } else if (body) {
    bcBodySetFlags(body, kFlyingBodyFlag, 0);
  }
  // After loading a save the reset must not go to the start, as that would record a new checkpoint
  // over the saved one. The reset itself clears the flag, so this holds for one reset.
  ResetSplineTravelLevel(g_globalData.m_uFlags.boLoadedSaveGame ? 0 : 1);
  if (type == EPSEGAMETYPE_FLYING && m_pxSplineTravelManager) {
    // The reset has already placed the flyer, but without the half turn. Once the manager is
    // updated, the place is taken again and the facing turned round.
    m_pxSplineTravelManager->Update();
    float position[4], orientation[4];
    GetFlyingPosition(position, orientation, 0.0f, 0);
    QuatYAdd(orientation, kHalfTurn);
    TeleportToPoint(position, orientation, nullptr);
  }
  m_boFuelGettingLow = 0;
  m_fFuelBeepTimer = 0.0f;
  m_fCurrentBeepDelay = 0.75f;
  return 1;
}

/// The manager's current spline becomes the given one (its travelling transform moved onto it).
static void SetCurrentSpline(CSplineManager* i_pxManager, CSplineManager* i_pxSpline) {
  // Does nothing unless the manager, its travelling transform and the new spline are all there, so
  // callers pass possibly null pointers.
  if (i_pxManager && i_pxManager->sourceSplineTrans && i_pxSpline) i_pxManager->sourceSplineTrans->spline = i_pxSpline;
}

/// The manager's current spline put back at the manager's own time.
static void ResetToManagerTime(CSplineManager* i_pxManager) {
  if (!i_pxManager) return;
  if (CSplineManager* current = i_pxManager->GetCurrentSpline()) current->ResetSplineTime(i_pxManager->m_fTValue);
}

// A non-zero argument starts the level afresh and saves that as the level status; zero goes back
// to the loaded save or to the last level status. The flight values in step 1 and the manager's
// speed are reset either way, before the two routes part.
void CPropMainCharacter::ResetSplineTravelLevel(int i_bResetToStart) {
  CGameMode_World* level = Level();
  CECMainCharacter* info = MainCharacterInfo();
  // 1. A fresh flight.
  SetVector(m_xFlyTrans.position, 0.0f, 0.0f, 0.0f, 1.0f);
  SetVector(m_xFlyTrans.velocityPer60th, 0.0f, 0.0f, 0.0f, 1.0f);
  m_fFuel = 100.0f;
  m_uFlightEffects = 0;
  m_fFlyTilt = 0.0f;
  m_fFlightPitchAdjustDeg = 0.0f;
  m_boGunOverheat = 0;
  m_fGunTemperature = 0.0f;
  m_fRollLevel = 0.0f;
  m_fShakeLevel = 0.0f;
  m_boUpdateLevelStartActions = 1;
  m_boEnableShooting = info ? (int)(signed char)info->allowShooting : 0;
  CSplineManager* manager = m_pxSplineTravelManager;
  // 2.
  if (manager) {
    // Without a flying profile the manager is given speed 0.
    manager->SetSpeed(m_pxControlFlyingProfile ? m_pxControlFlyingProfile->m_fFlySpeed : 0.0f);
    manager->m_fRollRate = 0.0f;
  }
  const bool biplane = m_eFlyingPlayerType == 0;
  const bool flying = m_eCurrentGameType == EPSEGAMETYPE_FLYING;
  // 3.
  if (biplane && info) {
    UtilSwitchOffEffectRecursive(info->smokeEffect.Node(), 0, 0, 0);
    // The propeller effects are switched on as a pair: if one is missing, the other is not
    // switched on here.
    if (info->propEffectL.Node() && info->propEffectR.Node()) {
      SwitchEffect(info->propEffectL, 1);
      SwitchEffect(info->propEffectR, 1);
    }
  }
  CCheckpointManager* checkpoints = level ? level->m_pxCheckpointManager : nullptr;
  // 4. The 2.5D character faces against the track's direction at its start.
  if (m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM && manager) {
    // The track is put back to its start before its position is read; otherwise the character
    // would be placed where the track last stood.
    manager->ResetSplineTime(-1.0f);
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f}, orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    manager->GetCurrentSplinePosition(position, orientation);
    QuatYAdd(orientation, kHalfTurn);
    // Despite its name, m_vCurrentOrientation receives a direction vector here, taken after the
    // half turn so that it matches the facing given to the teleport.
    bmVanillaQuatToDirection(m_vCurrentOrientation, orientation, nullptr);
    TeleportToPoint(position, orientation, checkpoints ? checkpoints->m_pxCurrentRoom : nullptr);
    memcpy(m_vSplinePosition, position, sizeof m_vSplinePosition);
  }
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  // Null without a spline camera; the flight then keeps the manager's current spline and records
  // no checkpoint.
  CSplineManager* target = m_pxSplineCamera ? m_pxSplineCamera->TargetSpline() : nullptr;
  if (i_bResetToStart) {
    if (flying) {
      // 5.1 The flight starts on the camera's first spline, recorded as the spline checkpoint.
      SetCurrentSpline(manager, target);
      // The time returned by the reset is what the checkpoint records as its starting time.
      const float start = manager ? manager->ResetSplineTime(-1.0f) : 0.0f;
      const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
      CFWorldNodeRoom* startRoom = settings ? dynamic_cast<CFWorldNodeRoom*>(settings->startingRoom.Node()) : nullptr;
      if (checkpoints && target) {
        checkpoints->SetActiveSplineCheckpoint(target, startRoom, start, manager ? manager->m_fSpeed : 0.0f, m_fFlyBackwards);
        // The room is read after the checkpoint has been made active. The level needs no test,
        // because a checkpoint manager can only have come from it.
        level->SetCurrentRoom(checkpoints->m_pxCurrentRoom);
      }
    } else {
      SetCurrentSpline(manager, level ? level->m_px2_5DTrackSpline : nullptr);
    }
    if (manager) manager->ResetSplineTime(-1.0f);
    // The camera is updated once the spline is back at its start, so that it does not work from
    // the old place. Saving comes last, with the checkpoint and room already set.
    if (m_pxSplineCamera) m_pxSplineCamera->Update();
    if (progress) progress->SaveLevelStatus(1);
  } else {
    // 6.1 The first reset after a load: the previous, then the saved spline checkpoint.
    if (g_globalData.m_uFlags.boLoadedSaveGame) {
      if (checkpoints && progress && level) {
        // The status is loaded first because the saved checkpoint codes are read from it below; it
        // is saved again once the count has been cleared.
        progress->LoadLevelStatus(1);
        progress->ResetLevelZCountToZero();
        progress->SaveLevelStatus(0);
        const CLevelProgress& saved = progress->m_xCurrentLevelProgress;
        CFWorldNode* previousNode = level->FindNodeByCrc(saved.m_nPreviousSplineCheckpointCRC, nullptr, 0);
        CFWorldNode* roomNode = level->FindNodeByCrc(saved.m_nSavedSplineRoomCRC, nullptr, 0);
        CFWorldNodeSpline* previous = previousNode ? dynamic_cast<CFWorldNodeSpline*>(previousNode) : nullptr;
        CFWorldNodeRoom* savedRoom = roomNode ? dynamic_cast<CFWorldNodeRoom*>(roomNode) : nullptr;
        // The previous checkpoint goes in first, so that the saved one ends up as the active one.
        // It gets zero time, speed and direction, as the flight resumes from the saved one, which
        // carries its own values. A code that finds no spline node is passed over.
        if (previous) checkpoints->SetActiveSplineCheckpoint(previous, savedRoom, 0.0f, 0.0f, 0.0f);
        CFWorldNode* currentNode = level->FindNodeByCrc(saved.m_nSavedSplineCheckpointCRC, nullptr, 0);
        if (CFWorldNodeSpline* current = currentNode ? dynamic_cast<CFWorldNodeSpline*>(currentNode) : nullptr)
          checkpoints->SetActiveSplineCheckpoint(current, savedRoom, saved.m_fSavedTime, saved.m_fSavedSpeed,
                                                 saved.m_fSavedDirection);
      }
      // Cleared even when nothing could be restored, so the next reset takes the branch below
      // instead of loading the save again.
      g_globalData.m_uFlags.boLoadedSaveGame = 0;
    } else if (progress) {
      progress->LoadLevelStatus(0);
    }
    // 6.3
    if (CCameraBase* camera = fCurrentCamera ? dynamic_cast<CCameraBase*>(fCurrentCamera) : nullptr)
      camera->SetRoom(room, sector, 1);
    // 6.4
    ResetToManagerTime(flying ? target : manager);
    // 6.5
    CPropGiantNimbrelBoss* boss = g_globalData.m_pxGiantNimbrel;
    if (boss && boss->m_pxSplineManager) {
      // The boss travels on a manager of its own, so it is put back separately; a boss frozen
      // before the reset is released and its pending counter dropped.
      ResetToManagerTime(boss->m_pxSplineManager);
      boss->m_pxSplineManager->m_boFrozen = 0;
      boss->m_nUnfreezeAnimCounter = 0;
    }
    // 6.6 The biplane's effects restart.
    if (biplane && info) {
      UtilSwitchOffEffectRecursive(info->smokeEffect.Node(), 0, 0, 0);
      for (const TFWorldNodeRef* prop : {&info->propEffectL, &info->propEffectR}) {
        // Off and then on makes a running effect start again. The smoke and the wing lights are
        // switched off and left off.
        SwitchEffect(*prop, 0);
        SwitchEffect(*prop, 1);
      }
      SwitchEffect(info->winglightL, 0);
      SwitchEffect(info->winglightR, 0);
    }
  }
  // 7.
  if (flying && manager) {
    float position[4], orientation[4];
    GetFlyingPosition(position, orientation, 0.0f, 0);
    // Speed left from before the reset would otherwise carry the flyer away from the place it is
    // about to be given.
    if (movingTransform) SetVector(movingTransform->velocityPer60th, 0.0f, 0.0f, 0.0f, 1.0f);
    TeleportToPoint(position, orientation, nullptr);
    m_nFlyReset = 0;
    // Flying type 2 has an idle animation of its own; the other types share the common breathing
    // one.
    const unsigned int idle = m_eFlyingPlayerType == 2 ? bkStringCRC("breath2_untied", 0)
                                                       : g_globalData.m_xStringCRCs[ESTRINGCRC_ANIM_BREATHE];
    PlayAnimOfType(idle, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_NONE, 0, -1, kIdleAnimBlend, 1.0f, 0.0f);
  }
}

// Undoes the set-up: the spline manager is disabled but its pointer kept, and the flying flag,
// callback and aircraft models are withdrawn.
void CPropMainCharacter::ExitSplineTravelLevel() {
  if (m_pxSplineTravelManager) m_pxSplineTravelManager->EnableNode(0);
  if (_TBBody* body = Body()) bcBodySetFlags(body, kFlyingBodyFlag, 0);
  SetCollisionCallback((TBBodyCollisionCallback)m_pLastCallback);
  // From here on the level counts as a plain platform level, so a later InitSplineTravelLevel
  // would take neither spline branch until the type is set again.
  if (CGameMode_World* level = Level()) level->m_eGameType = EPSEGAMETYPE_PLATFORM;
  if (CECMainCharacter* info = MainCharacterInfo())
    for (CFWorldNode* model : {info->aircraft.Node(), info->aircraftAuxModel.Node()}) {
      if (!model) continue;
      // The models are detached as well as hidden, so they no longer follow the character's motion
      // node.
      model->BreakAttachment();
      model->EnableNode(0);
      model->ShowNode(0);
    }
  ClearMessages();
}
