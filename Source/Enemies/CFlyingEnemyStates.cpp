/*
 * Flies the enemies through their attack and death. A hover enemy waits in Init Attack until the
 * camera's trigger point passes it, swoops to a station ahead of the camera, holds that station in
 * Match Speed while it may shoot, then leaves in Charge; a spline enemy follows its own path in
 * Track Spline. The base state finds the camera and the player on gaining focus and supplies the
 * spline point and the banking that the flying states share. Some states place the enemy directly,
 * others give it a velocity, and orientation is turned gradually in both cases.
 */
#include "CFlyingEnemyStates.h"

#include <math.h>
#include <string.h>

#include "CPropFlyingHoverEnemy.h"
#include "CPropFlyingSplineEnemy.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CSplineCamera.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "LevelObjects/CSplineManager.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFSplineTransform.h"

// A quarter turn, the limit of the bank to either side.
const float FLYING_ENEMY_MAX_ROLL = 1.5707964f;
const float FLYING_ENEMY_ROLL_DECAY = 0.97f;
const float FLYING_ENEMY_RECHECK_TIME = 0.5f;
const float FLYING_ENEMY_CHARGE_TIME = 4.0f;
const float FLYING_ENEMY_CHARGE_SPEED = 30.0f;
const float FLYING_ENEMY_FALL_ACCELERATION = 20.0f;
const float FLYING_ENEMY_DEATH_TIME = 5.0f;
/// Per update: the share of the way an orientation turns towards the wanted one, the charge's
/// approach to its top speed, and the share of the way Match Speed's velocity closes on the station.
static const float kTurnShare = 0.1f;
static const float kChargeGain = 0.1f;
static const float kMatchShare = 0.5f;
static const float kAnimBlend = 0.5f;
/// The spline enemy's shots start this far along the line to the player.
static const float kSplineShotOffset = 200.0f;
static const float kHalfTurn = 3.1415927f;
// The largest float, so the first distance measured is taken as the nearest so far.
static const float kNoDistance = 3.4028235e38f;

static unsigned int Crc(EGlobalStringCRC index) { return g_globalData.m_xStringCRCs.GetCRC(index); }

// A flyer's transform and next transform are two objects here, and after each step the simulation
// writes its body's pose back over the next one: a placement not driven by velocity goes into both and
// into the body, or the body would pull the flyer back to where it was.
static void SetPosition(CPropFlyingEnemy* e, const float* p) {
  for (CFTransform* t : {e->transform, e->nextTransform})
    if (t) t->position[0] = p[0], t->position[1] = p[1], t->position[2] = p[2], t->flags.dirtyTransform = 1;
  if (e->object) e->UpdatePositionInSimulation(1, 0, -1.0f);
}

static void SetOrientation(CPropFlyingEnemy* e, const float* q) {
  for (CFTransform* t : {e->transform, e->nextTransform})
    if (t) memcpy(t->orientation, q, sizeof(TBQuaternion)), t->flags.dirtyTransform = 1;
  if (e->object) e->UpdatePositionInSimulation(0, 1, -1.0f);
}

/// The orientation turned a share of the way towards the wanted one.
static void TurnTowards(CPropFlyingEnemy* node, const float* i_qWanted) {
  TBQuaternion q;
  // Each call closes a tenth of the remaining gap, so the turn starts fast and eases out; after
  // ten calls towards a fixed goal about a third of it is left.
  bmVanillaQuatLerp(q, node->transform->orientation, i_qWanted, kTurnShare);
  SetOrientation(node, q);
}

static CFWorldNodeRoom* PlayerRoom() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  return player ? player->room : nullptr;
}

static int ProjectileType(CPropFlyingEnemy* e) {
  CECCharacter* info = e->CharacterInfo();
  return info ? (int)info->projectileType : 0;
}

// --- The base ----------------------------------------------------------------------------------

void CFlyingEnemyState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  CEnemyStateSystem* system = static_cast<CEnemyStateSystem*>(stateSystem);
  // The cast is unchecked: these states may be set up only on the state system of a flying enemy.
  m_pxEnemy = system ? static_cast<CPropFlyingEnemy*>(system->m_pxEnemy) : nullptr;
}

void CFlyingEnemyState::GainFocus() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  // Null when the active camera is not a spline camera. The result is kept until focus is gained
  // again, so a camera switch during a state goes unnoticed.
  m_pxCamera = cameras ? dynamic_cast<CSplineCamera*>(cameras->m_pxActiveCamera) : nullptr;
  m_pxTarget = g_globalData.m_axMainCharacters[0];
}

float CFlyingEnemyState::CameraTValue(float i_fSeconds) const {
  const CSplineManager* m = m_pxCamera ? m_pxCamera->m_pxSplineManager : nullptr;
  // Where the camera will be on its spline after the given seconds at its present speed: at 10
  // with speed 2, three seconds ahead is 16. Without a spline manager it is 0.
  return m ? m->m_fTValue + i_fSeconds * m->m_fSpeed : 0.0f;
}

void CFlyingEnemyState::GetDesiredPoint(float* o_vNextPoint, float* o_qOrientation, float i_fTValue,
                                        float* o_vSplinePosition) {
  CSplineManager* m = m_pxCamera ? m_pxCamera->m_pxSplineManager : nullptr;
  // The outputs are left as they were, so callers that need a usable result fill them in
  // beforehand.
  if (!m) return;
  TBVector point = {0.0f, 0.0f, 0.0f, 1.0f};
  TBQuaternion orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  m->GetSplinePosition(i_fTValue, point, orientation, nullptr);
  memcpy(o_qOrientation, orientation, sizeof orientation);
  memcpy(o_vSplinePosition, point, sizeof point);
  // Enemies of other kinds have no offset and get the spline point itself. Past the test below,
  // hover is known not to be null, because the distance can be above 0 only with one.
  CPropFlyingHoverEnemy* hover = dynamic_cast<CPropFlyingHoverEnemy*>(m_pxEnemy);
  const float distance = hover ? hover->m_fDistanceFromCenter : 0.0f;
  if (distance <= 0.0f) {
    memcpy(o_vNextPoint, point, sizeof point);
    return;
  }
  // The station lies on a circle around the spline, measured in the spline's own frame: distance
  // 50 at angle 0 gives (0, 50, 0), and at a quarter turn (50, 0, 0). The rotation below carries
  // it into the world.
  const float offset[4] = {distance * sinf(hover->m_fAngleFromCenter), distance * cosf(hover->m_fAngleFromCenter),
                           0.0f, 1.0f};
  TBVector turned;
  bmVanillaQuatRotateVector2(turned, orientation, offset);
  o_vNextPoint[0] = point[0] + turned[0];
  o_vNextPoint[1] = point[1] + turned[1];
  o_vNextPoint[2] = point[2] + turned[2];
  o_vNextPoint[3] = 1.0f;
}

void CFlyingEnemyState::ApplyTilt(float* io_qDesiredQuat) {
  CPropFlyingEnemy* e = m_pxEnemy;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bmVanillaQuatToEulerXYZ(e->transform->orientation, &x, &y, &z);
  // The bank builds up from the change in heading since the last call and fades by the decay. A
  // steady turn of 0.01 radians per update settles at about 0.32, where the 3 percent lost equals
  // what is added; when the turn ends, the enemy levels out.
  e->m_fRollAngle += y - e->m_vLastEulerRotation[1];
  if (e->m_fRollAngle > FLYING_ENEMY_MAX_ROLL) e->m_fRollAngle = FLYING_ENEMY_MAX_ROLL;
  if (e->m_fRollAngle < -FLYING_ENEMY_MAX_ROLL) e->m_fRollAngle = -FLYING_ENEMY_MAX_ROLL;
  e->m_fRollAngle *= FLYING_ENEMY_ROLL_DECAY;
  TBQuaternion roll;
  bmVanillaQuatZRotation(roll, e->m_fRollAngle);
  // The roll is written into the caller's quaternion, so a caller must pass a copy of anything it
  // wants to keep.
  bmVanillaQuatMultiply(io_qDesiredQuat, roll, io_qDesiredQuat);
  // Stored on the enemy, not in the state, so that the banking carries on smoothly across a change
  // of state.
  e->m_vLastEulerRotation[0] = x, e->m_vLastEulerRotation[1] = y, e->m_vLastEulerRotation[2] = z;
}

// --- Init Attack -------------------------------------------------------------------------------

void CFlyingStateInitAttack::GainFocus() {
  CFlyingEnemyState::GainFocus();
  CPropFlyingHoverEnemy* e = static_cast<CPropFlyingHoverEnemy*>(m_pxEnemy);
  m_boStartedMoving = 0;
  memcpy(m_qMoveOrientation, e->m_qStartOrientation, sizeof m_qMoveOrientation);
  e->TeleportAndFreeze(e->m_vStartPosition, m_qMoveOrientation);
  // Starts at the full interval so that the first Update measures at once.
  m_fRecheckTimer = FLYING_ENEMY_RECHECK_TIME;
  // The swoop's clock; it runs only once the enemy has started moving.
  e->m_fCurrentTime = 0.0f;
  if (_TBBody* b = e->Body()) {
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bcBodySetAngularVelocity(b, still, EBBODYSPACEREF_WORLD);
  }
  e->ShowNode(1);
  e->EnableNode(1);
  m_fLastCheckDist = kNoDistance;
  e->ExcludeFromSimulation(0);
}

void CFlyingStateInitAttack::Update() {
  CPropFlyingHoverEnemy* e = static_cast<CPropFlyingHoverEnemy*>(m_pxEnemy);
  TBVector splinePoint = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!m_boStartedMoving) {
    m_fRecheckTimer += CFSystem::deltaTSeconds;
    if (m_fRecheckTimer < FLYING_ENEMY_RECHECK_TIME) return;
    m_fRecheckTimer = 0.0f;
    // Half a second lies between two measurements. The distance is taken to the spline point
    // itself, without the enemy's offset from the centre.
    GetDesiredPoint(m_vDesiredPosition, m_qDesiredOrientation, CameraTValue(e->m_fTriggerDistance), splinePoint);
    const float distance = bmVanillaVectorDistance(splinePoint, e->transform->position);
    // With distances 120, 80 and 95 the third check starts the swoop. An equal distance does not
    // count as moving away.
    if (distance > m_fLastCheckDist) {
      // The trigger point has passed the enemy and moves away: the swoop begins, from no turn.
      m_boStartedMoving = 1;
      e->nodeFlags.visible = 1;
      // ApplyTilt measures the heading against these angles; stale ones would show up as a sudden
      // bank on its first call.
      bmVanillaQuatToEulerXYZ(e->transform->orientation, &e->m_vLastEulerRotation[0], &e->m_vLastEulerRotation[1],
                              &e->m_vLastEulerRotation[2]);
    } else {
      m_fLastCheckDist = distance;
    }
    return;
  }
  e->m_fCurrentTime += CFSystem::deltaTSeconds;
  // A match time of 0 or less counts as finished, which also avoids dividing by it.
  const float f = e->m_fSpeedMatchTime > 0.0f ? e->m_fCurrentTime / e->m_fSpeedMatchTime : 1.0f;
  if (f >= 1.0f) {
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xMatchSpeed);
  } else {
    GetDesiredPoint(m_vDesiredPosition, m_qDesiredOrientation, CameraTValue(e->m_fCombatDistance), splinePoint);
    TBVector p;
    // The end point moves with the camera and is recomputed on each update, so the line from the
    // start bends towards wherever the station is now, and the enemy arrives there as f nears 1.
    for (int k = 0; k < 3; ++k) p[k] = e->m_vStartPosition[k] + (m_vDesiredPosition[k] - e->m_vStartPosition[k]) * f;
    SetPosition(e, p);
  }
  ApplyTilt(m_qDesiredOrientation);
  TurnTowards(e, m_qDesiredOrientation);
}

// --- Match Speed -------------------------------------------------------------------------------

void CFlyingStateMatchSpeed::GainFocus() {
  CFlyingEnemyState::GainFocus();
  CPropFlyingHoverEnemy* e = static_cast<CPropFlyingHoverEnemy*>(m_pxEnemy);
  // The same setting that timed the swoop also limits the stay at the station.
  m_fTimeToMatchSpeed = e->m_fSpeedMatchTime;
  m_boShooter = e->m_boShooter;
  if (m_boShooter) GenerateShootTime();
}

void CFlyingStateMatchSpeed::Update() {
  CPropFlyingHoverEnemy* e = static_cast<CPropFlyingHoverEnemy*>(m_pxEnemy);
  TBVector station = {0.0f, 0.0f, 0.0f, 1.0f}, splinePoint = {0.0f, 0.0f, 0.0f, 1.0f};
  TBQuaternion orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  // Without a camera spline the station stays the enemy's own position, and the velocity below
  // then halves with each update until it hovers.
  memcpy(station, e->transform->position, sizeof station);
  memcpy(orientation, e->transform->orientation, sizeof orientation);
  GetDesiredPoint(station, orientation, CameraTValue(e->m_fCombatDistance), splinePoint);
  float* v = e->movingTransform->velocityPer60th;
  // The new velocity is the mean of the old one and the gap to the station: a gap of 8 at velocity
  // 4 gives 6. Closing just half the difference smooths out jumps of the station.
  for (int k = 0; k < 3; ++k) v[k] += (station[k] - e->transform->position[k] - v[k]) * kMatchShare;
  e->SetBodyVelocity(v);
  ApplyTilt(orientation);
  TurnTowards(e, orientation);
  m_fTimeToMatchSpeed -= CFSystem::deltaTSeconds;
  if (m_fTimeToMatchSpeed <= 0.0f) e->m_xStateSystem.ChangeToState(&e->m_xStates.xCharge);
  // Runs after the request to charge, so a shot that is due can still leave in the same update.
  if (m_boShooter) UpdateFiring();
}

void CFlyingStateMatchSpeed::GenerateShootTime() {
  CPropFlyingHoverEnemy* e = static_cast<CPropFlyingHoverEnemy*>(m_pxEnemy);
  const float r = (float)bmVanillaRand();
  // Spreads the interval evenly around its base: with timer 2 and variation 1, a draw of 0 gives
  // 1.5 seconds and a draw of 32767 gives 2.5.
  m_fShootTimer = e->m_fShootTimer + e->m_fShootVariation * r / 32767.0f - e->m_fShootVariation * 0.5f;
}

void CFlyingStateMatchSpeed::UpdateFiring() {
  m_fShootTimer -= CFSystem::deltaTSeconds;
  if (m_fShootTimer > 0.0f) return;
  // Restarted before the checks below, so a shot that cannot be made waits a full interval and is
  // not retried on each update.
  GenerateShootTime();
  CProjectileManager* projectiles = g_globalData.m_pxProjectileManager;
  CPropFlyingEnemy* e = m_pxEnemy;
  if (!projectiles) return;
  CPropProjectile* shot = projectiles->Create(ProjectileType(e), PlayerRoom(), e->transform->position,
                                              e->transform->orientation, 0, 0, 0, nullptr);
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // When the class does not aim at the player, the shot keeps the enemy's orientation that it was
  // created with.
  if (!shot || !player || !player->transform || !e->m_pxEntityClass || !e->m_pxEntityClass->targetPlayer) return;
  TBVector forward;
  bmVanillaQuatToForwardVector(forward, player->transform->orientation);
  const float distance = bmVanillaVectorDistance(shot->transform->position, player->transform->position);
  // The shift grows with the distance the shot has to cover: a lookahead of 0.1 at 200 units moves
  // the aim point 20 units along the line of the player's forward vector.
  const float ahead = -e->m_pxEntityClass->targetPlayerLookahead * distance;
  TBVector aim = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) aim[k] = player->transform->position[k] + forward[k] * ahead;
  shot->FireAtPosition(aim);
}

// --- Charge ------------------------------------------------------------------------------------

void CFlyingStateCharge::GainFocus() {
  m_fCurrentVel = 0.0f;
  CFlyingEnemyState::GainFocus();
  // Fixed on entry: the charge runs in a straight line and does not follow the player.
  bmVanillaQuatToForwardVector(m_vDirVec, m_pxEnemy->transform->orientation);
  m_fChargingTime = FLYING_ENEMY_CHARGE_TIME;
}

void CFlyingStateCharge::Update() {
  CPropFlyingEnemy* e = m_pxEnemy;
  // Speeds up towards the top speed by a tenth of the difference per update: 3, 5.7, 8.13 and so
  // on.
  m_fCurrentVel = m_fCurrentVel * (1.0f - kChargeGain) + FLYING_ENEMY_CHARGE_SPEED * kChargeGain;
  for (int k = 0; k < 3; ++k) m_vMovingVec[k] = m_vDirVec[k] * m_fCurrentVel * 60.0f;
  e->SetBodyVelocity(m_vMovingVec);
  m_fChargingTime -= CFSystem::deltaTSeconds;
  // No other state is requested; the enemy ends its attack hidden and disabled.
  if (m_fChargingTime <= 0.0f) {
    e->ShowNode(0);
    e->EnableNode(0);
  }
}

// --- Death -------------------------------------------------------------------------------------

void CFlyingStateDeath::GainFocus() {
  CFlyingEnemyState::GainFocus();
  CPropFlyingEnemy* e = m_pxEnemy;
  m_fTimeInState = 0.0f;
  m_fFallSpeed = 0.0f;
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Stops the flight, so that the fall in Update is what moves the enemy from here on.
  memcpy(e->movingTransform->velocityPer60th, still, sizeof still);
  if (_TBBody* b = e->Body()) memcpy(b->angularVelocity, still, sizeof still);
  m_boFinalAnim = 0;
  e->PlayAnimOfType(Crc(ESTRINGCRC_ANIM_DEATH), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, 0, kAnimBlend, 1.0f, 0.0f);
  e->ExcludeFromSimulation(1);
  e->SwitchOffAttachedEffects(0);
  e->StopSFX();
}

void CFlyingStateDeath::Update() {
  CPropFlyingEnemy* e = m_pxEnemy;
  m_fTimeInState += CFSystem::deltaTSeconds;
  m_fFallSpeed -= FLYING_ENEMY_FALL_ACCELERATION * CFSystem::deltaTSeconds;
  TBVector p;
  memcpy(p, e->transform->position, sizeof p);
  // m_fFallSpeed is a distance per update, not per second. At 60 updates a second it grows by a
  // third of a unit each time, so the first steps down are about 0.33, 0.67 and 1.
  p[1] += m_fFallSpeed;
  SetPosition(e, p);
  if (m_fTimeInState > FLYING_ENEMY_DEATH_TIME) {
    e->PlayAnimOfType(Crc(ESTRINGCRC_ANIM_BREATHE), EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, 0, kAnimBlend, 1.0f,
                      0.0f);
    e->Shutdown();
    // Leaves at once so that the animation check below does not run on an enemy that was just shut
    // down.
    return;
  }
  // The dead pose is started once, after the death animation has run out; the flag keeps it from
  // being restarted on later updates.
  if (!m_boFinalAnim && !e->IsAnimPlaying(Crc(ESTRINGCRC_ANIM_DEATH))) {
    e->PlayAnimOfType(Crc(ESTRINGCRC_ANIM_DEAD), EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, 0, kAnimBlend, 1.0f,
                      0.0f);
    m_boFinalAnim = 1;
  }
}

// --- Track Spline ------------------------------------------------------------------------------

void CFlyingStateTrackSpline::GainFocus() {
  CFlyingEnemyState::GainFocus();
  m_fTime = 0.0f;
  // The first shot comes after a full interval.
  m_fShootTime = static_cast<CPropFlyingSplineEnemy*>(m_pxEnemy)->m_fShootTime;
}

void CFlyingStateTrackSpline::Update() {
  CPropFlyingSplineEnemy* e = static_cast<CPropFlyingSplineEnemy*>(m_pxEnemy);
  CFSplineTransform* s = e->m_pxSplineTransform;
  if (!s) return;
  m_fTime += CFSystem::deltaTSeconds * e->m_fFlightSpeed;
  s->Evaluate(m_fTime);
  TBQuaternion along;
  // A copy, because ApplyTilt changes its argument and the spline transform has to stay as
  // evaluated.
  memcpy(along, s->orientation, sizeof along);
  ApplyTilt(along);
  TBQuaternion half, wanted;
  bmVanillaQuatYRotation(half, kHalfTurn);
  // The spline's orientation is turned half way round about Y to get the enemy's. This follows the
  // tilt, so the bank is applied to the direction of the path.
  bmVanillaQuatMultiply(wanted, half, along);
  TurnTowards(e, wanted);
  float* v = e->movingTransform->velocityPer60th;
  // Steers by velocity instead of placing the enemy: a gap of 60 units gives 1 unit per 60th of a
  // second, so the enemy trails the moving spline point.
  for (int k = 0; k < 3; ++k) v[k] = (s->position[k] - e->transform->position[k]) * (1.0f / 60.0f);
  // A shoot time of 0 or less means that this enemy does not fire.
  if (e->m_fShootTime > 0.0f) UpdateFiring();
}

void CFlyingStateTrackSpline::UpdateFiring() {
  CPropFlyingSplineEnemy* e = static_cast<CPropFlyingSplineEnemy*>(m_pxEnemy);
  m_fShootTime -= CFSystem::deltaTSeconds;
  if (m_fShootTime > 0.0f) return;
  m_fShootTime = e->m_fShootTime;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CProjectileManager* projectiles = g_globalData.m_pxProjectileManager;
  if (!player || !player->transform || !projectiles) return;
  TBVector u = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) u[k] = player->transform->position[k] - e->transform->position[k];
  const float length = sqrtf(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // An enemy exactly at the player's position has no direction to normalise, and dividing by zero
  // is avoided.
  if (length > 0.0f)
    for (int k = 0; k < 3; ++k) u[k] /= length;
  TBVector at = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) at[k] = e->transform->position[k] + kSplineShotOffset * u[k];
  TBQuaternion along;
  bmVanillaDirectionToQuat(along, u, 0.0f);
  projectiles->Create(ProjectileType(e), PlayerRoom(), at, along, 1, 0, 0, nullptr);
}

void CFlyingStateTrackSpline::ResetTime(float t) {
  CPropFlyingSplineEnemy* e = static_cast<CPropFlyingSplineEnemy*>(m_pxEnemy);
  // Moves the enemy to that time on its path in one jump, where Update would only steer towards
  // it. The shot timer keeps running from its present value, and without a spline just the time is
  // stored.
  m_fTime = t;
  CFSplineTransform* s = e->m_pxSplineTransform;
  if (!s) return;
  s->Evaluate(t);
  e->TeleportToPoint(s->position, s->orientation, nullptr);
}
