/*
 * Runs a cannon the player can mount, as extra states on top of the satellite's own. Update goes
 * through mounting, camera, aiming and firing, and the end of the shot in that order, then hands
 * over to the satellite's update. Mounting saves where things stood and picks one target. While
 * the player's shrink-ray state is active, the aim point is worked out afresh each frame and turns
 * cannon and player together. m_fTransformLerpT eases that swing and the camera's, and
 * m_boHasFiredOnce starts the count that ends in the cannon's destruction.
 */
#include "CPropRoofTopShrinkRay.h"

#include <math.h>
#include <string.h>

#include "CPropRoofTopNimbrel.h"
#include "Cameras/CCameraBase.h"
#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "Effects/FxLazer.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "Game/frResetActionList.h"
#include "Player/CPropMainCharacter.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/FunctionAction.h"

// The offsets here are in the cannon's own space, so they need its orientation and position
// applied before use; RotateByOrientation does that.
const float PROPROOFTOPSHRINKRAY_ACTIVATION_OFFSET[4] = {0.0f, 0.0f, 50.0f, 1.0f};
const float PROPROOFTOPSHRINKRAY_LASER_OFFSET[4] = {0.0f, 85.0f, -50.0f, 1.0f};
const float vCameraOffset[4] = {0.0f, 250.0f, 600.0f, 1.0f};
const float ROOF_TOP_SHRINK_RAY_BUILDING_TARGET_Y_OFFSET = 3000.0f;
// Negative, because it is multiplied by the direction from cannon to target: the aim point ends up
// 225 units short of the target.
const float ROOF_TOP_SHRINK_RAY_OFFSET = -225.0f;
const float ROOF_TOP_SHRINK_RAY_MOUNT_RANGE = 135.0f;
const float ROOF_TOP_SHRINK_RAY_FIRING_TIME = 5.0f;
// The attack button charges (and mounts); jump leaves.
const int ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL = EPSECONTROLLER_ACTIONS_ATTACK_1;
const int ROOF_TOP_SHRINK_RAY_EXIT_CHANNEL = EPSECONTROLLER_ACTIONS_JUMP;

static const float kRestoreLift = 50.0f;
// The swing gains a tenth per sixtieth of a second, so it is complete after ten sixtieths,
// whatever the frame rate.
static const float kSwingPerSixtieth = 0.1f;
static const float kCameraGiveUpTime = 1.5f;
static const float kHalfTurn = 3.1415927f;

static const _TBIInputChannel* Channel(CPropMainCharacter* c, int i) { return c ? c->InputChannel(i) : nullptr; }

/// The effect is switched on and has neither ended nor begun to shut down.
static bool EffectRunning(const CFWorldNodeEffect* e) {
  return e && e->nodeFlags.enabled && !e->Flag(FEFFECTFLAG_FINISHED) && !e->Flag(FEFFECTFLAG_SHUTTINGDOWN);
}

// Looks at the first entry of the action list alone. A node without a list counts as finished, so
// such a group member is never picked as a target.
static bool ActionListFinished(const CFWorldNode* node) {
  const CFActionListEntry* first = node ? node->nodeActions : nullptr;
  return !first || first->flags.finished;
}

// Turns a local offset by q and adds the position. With no rotation, a cannon at (100, 0, 200) and
// the activation offset (0, 0, 50) give (100, 0, 250).
static void RotateByOrientation(float* o_v, const float* q, const float* offset, const float* position) {
  float turned[4];
  bmVanillaQuatRotateVector2(turned, q, offset);
  for (int k = 0; k < 3; ++k) o_v[k] = position[k] + turned[k];
  o_v[3] = 1.0f;
}

// The camera state has to be set to NONE explicitly: zero is START, which would capture a camera
// position and begin a swing as soon as a camera is known.
CPropRoofTopShrinkRay::CPropRoofTopShrinkRay()
    : m_ePrevState(ESATELLITESTATE_LOWER),
      m_eShrinkCamState(ESHRINKRAYCAMSTATE_NONE),
      m_boInShrinkRayState(0),
      m_vActivatePosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_vOriginalCameraPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_qOriginalOrientation{0.0f, 0.0f, 0.0f, 1.0f},
      m_qStoredCameraQuaternion{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxShrinkTarget(nullptr),
      m_pxShrinkGroup(nullptr),
      m_pxMainLevelCamera(nullptr),
      m_fTransformLerpT(0.0f),
      m_fFiringTime(0.0f),
      m_pxSoundResource(nullptr),
      m_boActionStarted(0) {}

CPropRoofTopShrinkRay::~CPropRoofTopShrinkRay() {}

CECRoofTopShrinkRay* CPropRoofTopShrinkRay::ShrinkRayInfo() const {
  return entityClass ? dynamic_cast<CECRoofTopShrinkRay*>(entityClass) : nullptr;
}

void CPropRoofTopShrinkRay::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  if (i_nFixupPass == fLastFixupPassNumber) {
    CECRoofTopShrinkRay* info = ShrinkRayInfo();
    CFWorldNode* group = info ? info->shrinkTargetGroup.Node() : nullptr;
    // The node's type is checked before the static cast, so a reference to another kind of node
    // leaves the cannon without a group instead of with a wrongly typed pointer.
    m_pxShrinkGroup = group && group->type == EFWORLDNODETYPE_GROUP ? static_cast<CFWorldNodeGroup*>(group) : nullptr;
    if (m_pxShrinkGroup && m_pxShrinkGroup->nodePtrs) {
      // lastUsedItem is an inclusive index and is capped to the array: with 8 slots and a last
      // used item of 10, the loop stops at 7.
      const int last = m_pxShrinkGroup->lastUsedItem < m_pxShrinkGroup->maxGroupItems ? m_pxShrinkGroup->lastUsedItem
                                                                                       : m_pxShrinkGroup->maxGroupItems - 1;
      for (int i = 0; i <= last; ++i) {
        CFWorldNode* member = m_pxShrinkGroup->nodePtrs[i];
        if (!member || !member->nodeFlags.actionListEnabled) continue;
        // A reset list no longer counts as finished, which makes the building a target, and with
        // the list switched off its actions wait until a shot starts them.
        frResetActionList(member->nodeActions);
        member->nodeFlags.actionListEnabled = 0;
      }
    }
    if (CFWorldNode* final = info ? info->shrinkFinalCondition.Node() : nullptr) {
      frResetActionList(final->nodeActions);
      final->nodeFlags.actionListEnabled = 0;
    }
    // Has to come before the satellite's fix-up, which chooses animations as well; the first
    // choice is the one that counts.
    SetAnimationCRCs(ESATELLITETYPE_SHRINKRAY);
    if (transform) RotateByOrientation(m_vActivatePosition, transform->orientation, PROPROOFTOPSHRINKRAY_ACTIVATION_OFFSET,
                                       transform->position);
  }
  CPropRoofTopSatellite::PostLoadFixup(i_pxWorld, i_nFixupPass);
}

CFWorldNode* CPropRoofTopShrinkRay::SelectTarget() {
  CFWorldNodeGroup* g = m_pxShrinkGroup;
  if (!g) return nullptr;
  const int last = g->nodePtrs ? (g->lastUsedItem < g->maxGroupItems ? g->lastUsedItem : g->maxGroupItems - 1) : -1;
  // Walks from the end of the group to the front, so buildings are used up in reverse order. Empty
  // slots are passed over. A building drops out once its list, started by an earlier shot, has
  // finished.
  for (int i = last; i >= 0; --i) {
    CFWorldNode* member = g->nodePtrs[i];
    if (member && !ActionListFinished(member)) return member;
  }
  CECRoofTopShrinkRay* info = ShrinkRayInfo();
  return info && info->shrinkFinalCondition.Node() ? static_cast<CFWorldNode*>(m_pxNimbrel) : nullptr;
}

// Both outputs stay untouched when 0 is returned, so the caller must fill them beforehand.
// Example: cannon at the origin, building at (0, 0, 4000). The raised point is (0, 3000, 4000) at
// distance 5000, the direction is (0, 0.6, 0.8), and pulling back 225 units gives (0, 2865, 3820).
int CPropRoofTopShrinkRay::SetShrinkRayLaserTarget(float* o_vTarget, float* o_vDir) {
  CFWorldNode* target = m_pxShrinkTarget;
  if (!target || !target->transform || !transform) return 0;
  memcpy(o_vTarget, target->transform->position, sizeof(TBVector));
  CPropCharacter* boss = m_pxNimbrel;
  if (boss && target == static_cast<CFWorldNode*>(boss)) {
    // The boss is aimed at by its model node "pupil"; without an actor resource the boss's own
    // position, copied above, remains the aim point.
    if (boss->actorResource) boss->actorResource->GetNodeInfo(bkStringCRC("pupil", 0), o_vTarget, nullptr, nullptr);
  } else {
    o_vTarget[1] += ROOF_TOP_SHRINK_RAY_BUILDING_TARGET_Y_OFFSET;
  }
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = o_vTarget[k] - transform->position[k];
  const float l = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A target exactly at the cannon's position gives a zero direction instead of a division by
  // zero.
  for (int k = 0; k < 3; ++k) o_vDir[k] = l > 0.0f ? d[k] / l : 0.0f;
  o_vDir[3] = 1.0f;
  for (int k = 0; k < 3; ++k) o_vTarget[k] += ROOF_TOP_SHRINK_RAY_OFFSET * o_vDir[k];
  o_vTarget[3] = 1.0f;
  return 1;
}

void CPropRoofTopShrinkRay::AdjustPlayerPositionOnShrinkRay(const float* i_vDir) {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform || !transform) return;
  float position[4];
  memcpy(position, player->transform->position, sizeof position);
  // The fraction is applied to the distance still left, not to the distance at mounting. With
  // steps of 0.1, 0.2 and so on up to 0.9, about 0.0004 of the way remains, so at 1 the player is
  // simply left in place.
  if (m_fTransformLerpT < 1.0f)
    for (int k = 0; k < 3; ++k) position[k] += (transform->position[k] - position[k]) * m_fTransformLerpT;
  float look[4], q[4];
  bmVanillaDirectionToQuat(look, i_vDir, 0.0f);
  // The turn starts from the cannon's present orientation and is scaled by the charge as well as
  // the swing, so an uncharged cannon does not turn towards its target. Player and cannon receive
  // the same result and stay aligned.
  bmVanillaQuatSlerp(q, transform->orientation, look,
                     player->m_xStates.xShrinkRay.m_fChargedFactor * m_fTransformLerpT);
  player->TeleportToPoint(position, q, nullptr);
  // The position is copied first, so that the call is not handed a pointer into the transform of
  // the very node it moves.
  float here[4];
  memcpy(here, transform->position, sizeof here);
  TeleportToPoint(here, q, nullptr);
}

void CPropRoofTopShrinkRay::EnableReleventActionOnFire() {
  // Update calls this on each mounted frame after the shot. The flag lets the list start once per
  // mounting; without it the list would be reset every frame and never get past its beginning.
  if (m_boActionStarted || !m_pxShrinkTarget) return;
  m_boActionStarted = 1;
  CECRoofTopShrinkRay* info = ShrinkRayInfo();
  // A shot at the boss does not touch the boss's own action list. It enables the final condition's
  // node and runs that list from the start.
  if (m_pxShrinkTarget == static_cast<CFWorldNode*>(m_pxNimbrel)) {
    if (CFWorldNode* final = info ? info->shrinkFinalCondition.Node() : nullptr) {
      final->EnableNode(1);
      final->nodeFlags.actionListEnabled = 1;
      frResetActionList(final->nodeActions);
    }
    return;
  }
  frResetActionList(m_pxShrinkTarget->nodeActions);
  m_pxShrinkTarget->nodeFlags.actionListEnabled = 1;
}

// Gives the cannon back the orientation saved at mounting and sends the player to the move state.
// When the cannon is spared, m_eState is not changed here: Update puts back the state from before
// mounting once it sees that the player has left the shrink-ray state.
void CPropRoofTopShrinkRay::DismountAndDisableShrinkRay(int i_boDestroy) {
  if (transform) {
    float here[4];
    memcpy(here, transform->position, sizeof here);
    TeleportToPoint(here, m_qOriginalOrientation, nullptr);
  }
  CECRoofTopSatellite* info = SatelliteInfo();
  if (!i_boDestroy) {
    m_eShrinkCamState = ESHRINKRAYCAMSTATE_FULLRESET;
    // A timer set to the full duration counts as time used up, so the cannon does not stay up for
    // another round.
    m_fTimer = info ? info->duration : 0.0f;
    ExcludeFromSimulation(0);
  } else {
    m_eState = ESATELLITESTATE_DESTROY_INIT;
  }
  m_fTransformLerpT = 0.0f;
  if (CPropMainCharacter* player = g_globalData.m_axMainCharacters[0])
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
}

static unsigned int LoopSound() { return g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_SOUND_ROOFTOP_LASERLOOP); }

// Called on each firing frame, so both halves check first whether they are already running. A
// sound that yielded no handle is tried again on the next frame.
void CPropRoofTopShrinkRay::StartLaser() {
  if (m_pxLazer && !EffectRunning(m_pxLazer)) m_pxLazer->SwitchOn();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!m_pxSoundResource && level && level->m_pxSFXManager)
    m_pxSoundResource = level->m_pxSFXManager->PlayAdvancedSound(LoopSound(), 255, 0, transform, nullptr, 1, 0, 0,
                                                                 0xFFFFFFFFu, 0.0f);
}

// Also runs on mounted frames without fire, so it must bear repetition: the sound is stopped only
// while a handle is held, and the handle is then dropped so that the next shot can start the loop
// again.
void CPropRoofTopShrinkRay::StopLaser() {
  m_boPauseTimer = 0;
  if (m_pxLazer) m_pxLazer->SwitchOff();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (m_pxSoundResource && level && level->m_pxSFXManager) level->m_pxSFXManager->StopSound(LoopSound());
  m_pxSoundResource = nullptr;
}

void CPropRoofTopShrinkRay::UpdateShrinkRayCamera() {
  CCameraBase* camera = m_pxMainLevelCamera;
  if (!camera) return;
  switch (m_eShrinkCamState) {
    case ESHRINKRAYCAMSTATE_START:
      // The start position is taken once, before the first move. The blend below always begins
      // from it, and both resets return to it.
      memcpy(m_vOriginalCameraPosition, camera->m_xCurrentState.vPosition, sizeof(TBVector));
      m_eShrinkCamState = ESHRINKRAYCAMSTATE_MOVING;
      break;
    case ESHRINKRAYCAMSTATE_MOVING: {
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      CCameraBaseNode* active = level && level->m_pxCameraManager ? level->m_pxCameraManager->m_pxActiveCamera : nullptr;
      // Once another camera has taken over and the shot is more than 1.5 seconds old, the swing is
      // abandoned and the level camera is put back.
      if (static_cast<CFWorldNode*>(active) != static_cast<CFWorldNode*>(camera->m_pxCameraNode) &&
          m_boHasFiredOnce && m_fFiringTime > kCameraGiveUpTime) {
        m_eShrinkCamState = ESHRINKRAYCAMSTATE_FULLRESET;
        break;
      }
      if (!transform) break;
      float behind[4];
      // The camera's goal is 250 above and 600 along the cannon's local Z, recomputed each frame
      // so that it follows the cannon's turn. The position is blended by the swing; the
      // orientation is set outright.
      RotateByOrientation(behind, transform->orientation, vCameraOffset, transform->position);
      for (int k = 0; k < 3; ++k)
        camera->m_xNextState.vPosition[k] =
            m_vOriginalCameraPosition[k] + (behind[k] - m_vOriginalCameraPosition[k]) * m_fTransformLerpT;
      float half[4];
      bmVanillaQuatYRotation(half, kHalfTurn);
      bmVanillaQuatMultiply(camera->m_xNextState.qOrientation, half, transform->orientation);
      memcpy(m_qStoredCameraQuaternion, camera->m_xCurrentState.qOrientation, sizeof(TBQuaternion));
      break;
    }
    case ESHRINKRAYCAMSTATE_RESET:
      memcpy(camera->m_xNextState.vPosition, m_vOriginalCameraPosition, sizeof(TBVector));
      m_eShrinkCamState = ESHRINKRAYCAMSTATE_NONE;
      break;
    case ESHRINKRAYCAMSTATE_FULLRESET:
      memcpy(camera->m_xNextState.vPosition, m_vOriginalCameraPosition, sizeof(TBVector));
      memcpy(camera->m_xNextState.qOrientation, m_qStoredCameraQuaternion, sizeof(TBQuaternion));
      m_eShrinkCamState = ESHRINKRAYCAMSTATE_NONE;
      break;
    default:
      break;
  }
}

void CPropRoofTopShrinkRay::Update() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CMainCharacterStateShrinkRay* ray = player ? &player->m_xStates.xShrinkRay : nullptr;
  CECRoofTopSatellite* info = SatelliteInfo();
  const float duration = info ? info->duration : 0.0f;
  const float dt = CFSystem::deltaTSeconds;
  // 1. Mounting.
  if (m_eState == ESATELLITESTATE_RISE && player && player->transform && !m_boHasFiredOnce) {
    const _TBIInputChannel* charge = Channel(player, ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL);
    const float dx = player->transform->position[0] - m_vActivatePosition[0];
    // Height is left out, and squares are compared to spare the root. The limit is 135 squared,
    // 18225: offsets of 100 and 90 give 18100 and mount, 100 and 95 give 19025 and do not.
    const float dz = player->transform->position[2] - m_vActivatePosition[2];
    if (charge && charge->value &&
        dx * dx + dz * dz < ROOF_TOP_SHRINK_RAY_MOUNT_RANGE * ROOF_TOP_SHRINK_RAY_MOUNT_RANGE) {
      m_ePrevState = ESATELLITESTATE_RISE;
      m_eState = ESATELLITESTATE_SHRINK_INIT;
      m_eShrinkCamState = ESHRINKRAYCAMSTATE_START;
      // Stays 0 until the player has been seen in the shrink-ray state, so that a state change
      // still under way is not mistaken for the player leaving.
      m_boInShrinkRayState = 0;
      memcpy(ray->m_vRestorePosition, player->transform->position, sizeof(TBVector));
      ray->m_vRestorePosition[1] += kRestoreLift;
      memcpy(m_qOriginalOrientation, transform->orientation, sizeof(TBQuaternion));
      // The target is fixed for the whole mounting. A building whose list finishes in the meantime
      // does not make the aim jump to the next one.
      m_pxShrinkTarget = SelectTarget();
      m_boActionStarted = 0;
      ExcludeFromSimulation(1);
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      CCameraBaseNode* active = level && level->m_pxCameraManager ? level->m_pxCameraManager->m_pxActiveCamera : nullptr;
      m_pxMainLevelCamera = active ? active->m_pxCamera : nullptr;
      m_fTimer = 0.0f;
    }
  }
  // 2. The camera.
  UpdateShrinkRayCamera();
  // 3. and 4. Aiming and firing.
  if (m_eState == ESATELLITESTATE_SHRINK_INIT && player) {
    m_eState = ESATELLITESTATE_SHRINK_UPDATE;
    if (CFController* pad = player->Controller()) pad->ForceDebounce();
    player->m_xStateSystem.ChangeToState(ray);
  } else if (m_eState == ESATELLITESTATE_SHRINK_UPDATE && player) {
    m_fTimer += dt;
    if (player->m_xStateSystem.m_currentState != ray) {
      if (player->m_xStateSystem.m_currentState == &player->m_xStates.xHit) {
        // A hit before the shot spares the cannon, a hit after it destroys it.
        DismountAndDisableShrinkRay(m_boHasFiredOnce);
      } else if (!m_boHasFiredOnce && m_boInShrinkRayState) {
        m_eState = m_ePrevState;
      }
      m_boInShrinkRayState = 0;
    } else {
      if (m_fTimer > duration) DismountAndDisableShrinkRay(0);
      if (m_pxShrinkTarget && m_boHasFiredOnce) EnableReleventActionOnFire();
      const _TBIInputChannel* exit = Channel(player, ROOF_TOP_SHRINK_RAY_EXIT_CHANNEL);
      if (m_boHasFiredOnce && m_fFiringTime > ROOF_TOP_SHRINK_RAY_FIRING_TIME) {
        DismountAndDisableShrinkRay(1);
        StopLaser();
      } else if (!ray->m_boFireLaserNow && exit && exit->value) {
        DismountAndDisableShrinkRay(0);
        StopLaser();
      } else {
        m_fTransformLerpT += CFSystem::deltaT60ths * kSwingPerSixtieth;
        if (m_fTransformLerpT > 1.0f) m_fTransformLerpT = 1.0f;
        m_boInShrinkRayState = 1;
        // These values stand when there is no target: the origin as aim point and +Z as direction.
        float target[4] = {0.0f, 0.0f, 0.0f, 1.0f}, dir[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        SetShrinkRayLaserTarget(target, dir);
        AdjustPlayerPositionOnShrinkRay(dir);
        if (ray->m_boFireLaserNow && m_pxLazer) {
          float source[4];
          RotateByOrientation(source, transform->orientation, PROPROOFTOPSHRINKRAY_LASER_OFFSET, transform->position);
          // Must be asked before StartLaser switches the effect on; afterwards the first frame
          // could not be told from the later ones.
          if (!EffectRunning(m_pxLazer)) {
            // The first frame of the shot: the boss dodges, and the ray's time stands still.
            if (CPropRoofTopNimbrel* boss = Boss()) boss->AttackedByLaser();
            m_boPauseTimer = 1;
          }
          m_pxLazer->m_boDrawContactSprite = 1;
          m_pxLazer->UseBigImpact(1);
          // The beam gets its end points before it is switched on, and again on each firing frame,
          // since the cannon may still be turning.
          m_pxLazer->SetTarget(source, target, room);
          StartLaser();
          m_boHasFiredOnce = 1;
        }
        if (!ray->m_boFireLaserNow) StopLaser();
      }
    }
  }
  // 5. After the shot.
  if (m_boHasFiredOnce) {
    m_fFiringTime += dt;
    if (m_fFiringTime > ROOF_TOP_SHRINK_RAY_FIRING_TIME) {
      StopLaser();
      m_boHasFiredOnce = 0;
      DismountAndDisableShrinkRay(1);
    }
  }
  CPropRoofTopSatellite::Update();
}

int CPropRoofTopShrinkRay::UserFunction1(void* i_pParms) {
  CPropRoofTopSatellite::UserFunction1(i_pParms);
  // Four values of four bytes follow the satellite's record. UserFunction2 checks for these 16
  // bytes and reads them in the same order, so the two must change together.
  UtilWriteUint32(g_ppSaveDataPos, (unsigned int)m_ePrevState);
  UtilWriteUint32(g_ppSaveDataPos, (unsigned int)m_boInShrinkRayState);
  UtilWriteFloat(g_ppSaveDataPos, m_fTransformLerpT);
  UtilWriteFloat(g_ppSaveDataPos, m_fFiringTime);
  return 0;
}

int CPropRoofTopShrinkRay::UserFunction2(void* i_pParms) {
  if (!CPropRoofTopSatellite::UserFunction2(i_pParms)) return 0;
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, 16, true)) {
    bkPrintf("CPropRoofTopShrinkRay: the snapshot record of node %08x is cut short at its mounting; it is not read\n", crc);
    return 0;
  }
  unsigned int prev = 0, mounted = 0;
  float lerp = 0.0f, firing = 0.0f;
  UtilReadUint32(c, &prev);
  UtilReadUint32(c, &mounted);
  UtilReadFloat(c, &lerp);
  UtilReadFloat(c, &firing);
  // Everything is read into locals and checked before any of this class's fields is written, so a
  // refused record leaves them as they were. A negative state, read as unsigned, is also out of
  // range.
  if (prev >= (unsigned int)ESATELLITESTATE_NOOF) {
    bkPrintf("CPropRoofTopShrinkRay: node %08x's snapshot record holds state %u, out of range; it is not read\n", crc, prev);
    return 0;
  }
  m_ePrevState = (ESatelliteState)prev;
  m_boInShrinkRayState = mounted ? 1 : 0;
  m_fTransformLerpT = lerp;
  m_fFiringTime = firing;
  return 1;
}
