// The ground vehicle of the giant sections and its two states of its own.
#include <math.h>
#include <string.h>

#include "CPropGiantNimbrelEnemy.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CSplineManager.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "qexp_GiantNimbrelVehicle.h"

/// The chase: the share of the gap closed a second, how near the spline's end and the chase point it
/// stops to fire, the body's and the turret's turn rates (per sixtieth) and the aim tolerances.
static const float kChaseRate = 3.0f, kEndMargin = 5.0f, kStopDistance = 50.0f;
// The two aim tolerances have different forms. Between unit quaternions the dot is the cosine of
// half the turn, so 0.99 allows the turret about 16 degrees, while an arc cosine below 0.1 allows
// the body about 11.
static const float kBodyTurnRate = 0.02f, kTurretTurnRate = 0.04f, kBodyAimAngle = 0.1f, kTurretAimDot = 0.99f;
static const float kTurnShare = 0.1f, kShootBlend = 0.12f;
static const float kHalfTurn = 3.1415927f;

static unsigned int A(const char* name) { return bkStringCRC(name, 0); }

static void HalfTurnY(float* io_q) {
  TBQuaternion half;
  bmVanillaQuatYRotation(half, kHalfTurn);
  bmVanillaQuatMultiply(io_q, half, io_q);
}

CPropGiantNimbrelVehicleEnemy::CPropGiantNimbrelVehicleEnemy()
    : m_fReloadTime(0.0f),
      m_fTrackSpeed(0.0f),
      m_boRotateTurret(0),
      m_boMovingShots(0),
      m_nExplodeEffectCRC(0),
      m_pxTurretNode(nullptr),
      m_qTurretOrientation{0.0f, 0.0f, 0.0f, 1.0f},
      m_fFireTime(0.0f),
      m_pxSplineManager(nullptr) {}

CPropGiantNimbrelVehicleEnemy::~CPropGiantNimbrelVehicleEnemy() {}

void CPropGiantNimbrelVehicleEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGiantNimbrelEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECGiantNimbrelVehicle* info = entityClass ? dynamic_cast<CECGiantNimbrelVehicle*>(entityClass) : nullptr;
  // Spline, speeds and flags have to be in place before the last pass asks for the first state,
  // whose GainFocus uses the spline manager.
  if (i_nFixupPass == fFirstFixupPassNumber && info) {
    m_fActivationRadius = info->activationRadius;
    m_pxSplineManager = dynamic_cast<CSplineManager*>(FindChildNodeOfECType(this, EFENTITYCLASSID_SPLINE_MANAGER));
    // Per sixtieth to per second: 4 becomes 240.
    m_fTrackSpeed = info->splineMovementSpeed * 60.0f;
    m_fReloadTime = info->reloadTime;
    // One setting drives both flags. FixupTurretNode clears both if the actor lacks the node.
    m_boRotateTurret = m_boMovingShots = info->useRotatingTurret ? 1 : 0;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  if (!m_xIdleAndTrack.m_stateSystem) {
    m_xIdleAndTrack.Setup("Idle And Track", &m_xStateSystem);
    m_xFire.Setup("Fire", &m_xStateSystem);
    m_xExplode.Setup("Explode", &m_xStateSystem);
  }
  m_xStateSystem.ChangeToState(&m_xIdleAndTrack);
  if (_TBBody* b = Body()) bcBodySetPushingGroups(b, 1, 1, 0, 0);
  m_nExplodeEffectCRC = bkStringCRC("helicopter explo", 0);
  pauseType = EFSIMOBJECTPAUSE_PERMDISABLE;
}

void CPropGiantNimbrelVehicleEnemy::Update() {
  CPropGiantNimbrelEnemy::Update();
  // The turret holds a world orientation of its own and does not turn with the body. It is written
  // after the base update, in which the states call TrackTurret, so the node gets this update's
  // result. The handle stays null until a state asks for it through FixupTurretNode.
  if (m_pxTurretNode && m_pxTurretNode->nodeInstance && actorResource && actorResource->actorInstance)
    SetNodesWorldOrientation(actorResource->actorInstance, m_pxTurretNode->nodeInstance, m_qTurretOrientation);
}

int CPropGiantNimbrelVehicleEnemy::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  const bool destroys = hitType == EPSEHIT_TYPE_PLAYER_PROJECTILE || hitType == EPSEHIT_TYPE_PLAYER_STOMP ||
                        hitType == EPSEHIT_TYPE_PLAYER_GENERAL;
  // The current state is tested so that a vehicle already exploding does not ask for the explosion
  // again.
  if (destroys && m_xStateSystem.m_currentState != &m_xExplode) m_xStateSystem.ChangeToState(&m_xExplode);
  return 0;
}

void CPropGiantNimbrelVehicleEnemy::ExplodeAndRemove() { Explode(m_nExplodeEffectCRC); }

int CPropGiantNimbrelVehicleEnemy::FixupTurretNode() {
  // A handle of our own (finding one only answers handles asked for already), kept only when the
  // actor has the node.
  _TFNodeInstancePtr* turret = actorResource ? actorResource->GetNewNodeInstancePtr(A("rocket_base")) : nullptr;
  m_pxTurretNode = turret && turret->nodeInstance ? turret : nullptr;
  if (m_pxTurretNode) return 1;
  // With both flags cleared neither state asks for the node again: the vehicle drives without
  // shooting, and Fire aims with the whole body instead.
  m_boRotateTurret = m_boMovingShots = 0;
  return 0;
}

int CPropGiantNimbrelVehicleEnemy::TrackTurret() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!m_pxTurretNode || !player || !player->transform) return 0;
  // Runs from the player to the vehicle, the opposite of ToTarget, and without height, so the
  // turret only turns about Y.
  float d[4] = {transform->position[0] - player->transform->position[0], 0.0f,
                transform->position[2] - player->transform->position[2], 1.0f};
  bmVectorXZNorm(d, d);
  TBQuaternion wanted;
  bmVanillaDirectionToQuat(wanted, d, 0.0f);
  // Closes a share of the remaining turn, scaled by the frame time: 4 percent at one sixtieth, 8
  // percent at two. The turn slows as it nears the wanted orientation, and the test below accepts
  // it before it gets there.
  bmVanillaQuatLerp(m_qTurretOrientation, m_qTurretOrientation, wanted, CFSystem::deltaT60ths * kTurretTurnRate);
  return bmVanillaQuatDot(m_qTurretOrientation, wanted) >= kTurretAimDot ? 1 : 0;
}

int CPropGiantNimbrelVehicleEnemy::UserFunction1(void* i_pParms) {
  CPropGiantNimbrelEnemy::UserFunction1(i_pParms);
  // The spline's part follows the base record only when there is a spline manager. UserFunction2
  // makes the same test, which keeps the two in step.
  if (m_pxSplineManager) m_pxSplineManager->UserFunction1(i_pParms);
  return 0;
}

int CPropGiantNimbrelVehicleEnemy::UserFunction2(void* i_pParms) {
  if (!CPropGiantNimbrelEnemy::UserFunction2(i_pParms)) return 0;
  if (m_pxSplineManager) {
    // A failure here returns with the base record already applied, but before the vehicle is moved
    // or its state changed.
    if (!m_pxSplineManager->UserFunction2(i_pParms)) return 0;
    m_pxSplineManager->ResetSplineTime(-1.0f);
    float p[4] = {0.0f, 0.0f, 0.0f, 1.0f}, q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pxSplineManager->GetCurrentSplinePosition(p, q);
    // The vehicle faces opposite to the spline's orientation; Update of the driving state makes
    // the same half turn.
    HalfTurnY(q);
    TeleportToPoint(p, q, nullptr);
  }
  // Cleared first, since a vehicle saved over after its explosion would still have its states
  // locked.
  m_xStateSystem.m_boLockState = 0;
  m_xStateSystem.ChangeToState(&m_xIdleAndTrack);
  return 1;
}

// --- Vehicle states ----------------------------------------------------------------------------

void CGiantNimbrelEnemyVehicleIdleAndTrackSpline::GainFocus() {
  CGiantNimbrelEnemyState::GainFocus();
  CPropGiantNimbrelVehicleEnemy* v = m_pxCastEnemy = static_cast<CPropGiantNimbrelVehicleEnemy*>(m_pxEnemy);
  CSplineManager* m = v->m_pxSplineManager;
  // A vehicle without a spline has nothing to follow and goes straight to firing from where it
  // stands.
  if (!m) {
    v->m_xStateSystem.ChangeToState(&v->m_xFire);
    return;
  }
  m->EnableSplineManager(1);
  // Starts the spline over with speed 0. The chase point waits at the start until Update finds the
  // player in range.
  m->ResetSplineTime(-1.0f);
  m->SetSpeed(0.0f);
  m->GetCurrentSplinePosition(m_vChasePoint, nullptr);
  float* w = v->movingTransform->velocityPer60th;
  w[0] = w[2] = 0.0f;
}

// The spline moves a chase point and the vehicle is pulled after it, so it trails the point
// instead of sitting on the curve. Out of range both are stopped; in range the spline runs at the
// track speed again.
void CGiantNimbrelEnemyVehicleIdleAndTrackSpline::Update() {
  CPropGiantNimbrelVehicleEnemy* v = m_pxCastEnemy;
  CSplineManager* m = v ? v->m_pxSplineManager : nullptr;
  if (!m) return;
  float n[4];
  float* w = v->movingTransform->velocityPer60th;
  if (ToTarget(n) >= v->m_fActivationRadius || !m_pxTarget) {
    // The stop is made once, on the update that leaves the range; the flag is cleared when the
    // player is back in range.
    if (!m_boRangeStopped) {
      w[0] = w[1] = w[2] = 0.0f, w[3] = 1.0f;
      m->SetSpeed(0.0f);
      m_boRangeStopped = 1;
    }
    return;
  }
  m_boRangeStopped = 0;
  m->SetSpeed(v->m_fTrackSpeed);
  m->GetCurrentSplinePosition(m_vChasePoint, m_qChaseOrient);
  float d[4] = {m_vChasePoint[0] - v->transform->position[0], m_vChasePoint[1] - v->transform->position[1],
                m_vChasePoint[2] - v->transform->position[2], 1.0f};
  const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A vehicle exactly on the chase point has no direction; d then stays zero and so does the
  // speed.
  if (length > 0.0f)
    for (int k = 0; k < 3; ++k) d[k] /= length;
  TBQuaternion facing;
  // Works on a copy, so that m_qChaseOrient keeps the spline's own orientation.
  memcpy(facing, m_qChaseOrient, sizeof facing);
  HalfTurnY(facing);
  bmVanillaQuatLerp(v->nextTransform->orientation, v->transform->orientation, facing, kTurnShare);
  v->nextTransform->flags.dirtyTransform = 1;
  // The speed grows with the gap: 200 units give 10 per sixtieth, or 600 a second. Behind a point
  // moving at 240 a second the vehicle settles about 80 units back.
  for (int k = 0; k < 3; ++k) w[k] = d[k] * (length * kChaseRate / 60.0f);
  // Both have to hold: the point near the end of the spline and the vehicle near the point. On a
  // spline of 1000, a value of 996 passes the first test, but a vehicle still 80 units behind
  // drives on.
  if (m->m_fTValue + kEndMargin > m->GetCurrentSplineDistance() && length < kStopDistance) {
    w[0] = w[2] = 0.0f;
    v->m_xStateSystem.ChangeToState(&v->m_xFire);
  }
  // The node is looked for only when shots are wanted and no handle is held yet.
  if (v->m_boMovingShots && (v->m_pxTurretNode || v->FixupTurretNode())) ProcessMovingShots();
}

void CGiantNimbrelEnemyVehicleIdleAndTrackSpline::ProcessMovingShots() {
  CPropGiantNimbrelVehicleEnemy* v = m_pxCastEnemy;
  // While the shot plays, neither the turret nor the reload time moves on, so shots are spaced by
  // the animation plus the reload time.
  if (v->IsAnimPlaying(A("shoot"))) return;
  v->m_fFireTime -= CFSystem::deltaTSeconds;
  if (v->TrackTurret()) {
    // The time keeps running down while the turret is still turning. Once it is used up, the shot
    // comes on the first update that finds the turret lined up.
    if (v->m_fFireTime <= 0.0f) {
      v->PlayAnimOfType(A("shoot"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kShootBlend, 1.0f, 0.0f);
      v->m_fFireTime = v->m_fReloadTime;
    }
  } else {
    v->PlayAnimOfType(A("breathe"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kShootBlend, 1.0f, 0.0f);
  }
}

void CGiantNimbrelEnemyVehicleFire::GainFocus() {
  CGiantNimbrelEnemyState::GainFocus();
  m_pxCastEnemy = static_cast<CPropGiantNimbrelVehicleEnemy*>(m_pxEnemy);
  m_fGunTurnAngle = 0.0f;
}

void CGiantNimbrelEnemyVehicleFire::Update() {
  CPropGiantNimbrelVehicleEnemy* v = m_pxCastEnemy;
  float n[4];
  // Out of range the reload time and the aim stand still, but the state stays. Fire itself asks
  // for no other state; a hit or a saved record ends it.
  if (!m_pxTarget || ToTarget(n) >= v->m_fActivationRadius) return;
  int aligned = 0;
  if (v->m_boRotateTurret) {
    if (v->m_pxTurretNode)
      aligned = v->TrackTurret();
    else if (!v->FixupTurretNode())
      return;
  } else {
    TBQuaternion q;
    bmVanillaDirectionToQuat(q, n, 0.0f);
    const float dot = bmVanillaQuatDot(q, v->transform->orientation);
    // Rounding can push the dot just past 1, where acosf gives no number. A dot of 0.998 gives
    // about 0.06 and counts as aimed; 0.98 gives about 0.2 and the body turns on.
    const float angle = dot > 1.0f ? 0.0f : dot < -1.0f ? kHalfTurn : acosf(dot);
    if (angle < kBodyAimAngle) {
      aligned = 1;
    } else {
      bmVanillaQuatSlerpAtFixedSpeed(v->nextTransform->orientation, v->transform->orientation, q,
                                     CFSystem::deltaT60ths * kBodyTurnRate);
      v->nextTransform->flags.dirtyTransform = 1;
    }
  }
  if (v->IsAnimPlaying(A("shoot"))) return;
  // m_fFireTime belongs to the vehicle and not to the state, so a reload begun while driving
  // carries on here.
  v->m_fFireTime -= CFSystem::deltaTSeconds;
  if (!aligned)
    v->PlayAnimOfType(A("breathe"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kShootBlend, 1.0f, 0.0f);
  else if (v->m_fFireTime <= 0.0f) {
    v->PlayAnimOfType(A("shoot"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kShootBlend, 1.0f, 0.0f);
    v->m_fFireTime = v->m_fReloadTime;
  }
}
