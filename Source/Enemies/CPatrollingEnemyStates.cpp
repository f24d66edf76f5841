// The patrolling enemy's shared state steps and its entry, idle, patrol and attack states; the
// retreat, hit, death and ice states are in CPatrollingEnemyStatesReact.cpp.
#include "CPatrollingEnemyStates.h"

#include <math.h>
#include <string.h>

#include "CPropPatrollingEnemy.h"
#include "Game/CGlobalData.h"
#include "Game/GameSectorNodes.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

// Compared with what TravelAndFacePosition returns, the flat distance less one step, so at speed 5
// a point counts as reached from just under 80 units away.
const float PATROL_POINT_REACHED_DISTANCE = 75.0f;
// The random value scaled to 0..1 is divided by this and must come out below 1, so a roll of 0 to
// 6553 out of 32767 wins.
const float PATROL_IDLE_CHANCE = 0.2f;
/// Seconds between two rolls for an idle while standing.
static const float IDLE_STATE_ROLL_TIME = 4.0f;
/// The entry walk ends this close to its point.
static const float ENTRY_POINT_REACHED_DISTANCE = 50.0f;
/// The attack: swing range, height difference that makes it wait, the distance at which it gives up
/// a swing or waiting, and the distance and time after which it returns to its patrol.
static const float ATTACK_SWING_DISTANCE = 150.0f;
static const float ATTACK_MAX_HEIGHT_DIFFERENCE = 150.0f;
// This is 200 squared. Waiting begins under 150 units and ends beyond 200, and the gap keeps an
// enemy at the edge from switching back and forth.
static const float ATTACK_WAIT_DISTANCE_SQR = 40000.0f;
// A plain distance, unlike the squared limit for waiting. It too lies above the 150 at which a
// swing starts.
static const float ATTACK_SWING_GIVE_UP_DISTANCE = 200.0f;
static const float ATTACK_FAR_DISTANCE = 800.0f;
static const float ATTACK_FAR_TIME = 6.0f;
/// Not getting nearer than this for a second makes the attack look for a route.
static const float ATTACK_STUCK_DISTANCE_SQR = 625.0f;
// The time adds up while the enemy stays within 25 units (625 squared) of its last saved position,
// and starts again once it gets out of that circle.
static const float ATTACK_STUCK_TIME = 1.0f;
/// The enemy gives up on a player off its bounding area after this long.
static const float ENEMY_OUT_OF_BOUNDS_TIME = 0.5f;

// Height is ignored and no root is taken, so results must be compared with squared limits.
static float XZSquared(const float* a, const float* b) { return bmVectorXZSquaredDistance(a, b); }

// --- The shared steps -----------------------------------------------------------------------------

void CPatrollingEnemyState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  // The casts are unchecked: the system must be a CEnemyStateSystem whose enemy is a
  // CPropPatrollingEnemy. A null system leaves m_pxEnemy null, and the states use that pointer
  // without testing it.
  CEnemyStateSystem* system = static_cast<CEnemyStateSystem*>(stateSystem);
  m_pxEnemy = system ? static_cast<CPropPatrollingEnemy*>(system->m_pxEnemy) : nullptr;
}

void CPatrollingEnemyState::GainFocus() {
  // The target is looked up once and then kept. If the slot is still empty, the next gain of focus
  // tries again.
  if (!m_pxTarget) m_pxTarget = g_globalData.m_axMainCharacters[0];
  // An idle left over from an earlier focus must not make ProcessIdleAnimation hold the enemy or
  // bring back an old animation.
  m_boIdlePlaying = 0;
}

float CPatrollingEnemyState::Speed() const {
  return m_pxEnemy->m_boRunning ? m_pxEnemy->m_fAttackVelocity : m_pxEnemy->m_fPatrolVelocity;
}

int CPatrollingEnemyState::OutOfBounds() const {
  return m_pxEnemy->m_xBoundingMesh.m_fTimePlayerOutOfBounds > ENEMY_OUT_OF_BOUNDS_TIME;
}

// Turns the enemy towards the point, sets its flat velocity and returns the distance that would be
// left after one step. For a point 300 and 400 units away on x and z, the direction is (0.6, 0.8);
// at speed 10 the velocity becomes (6, 8) and the result is 490. A velocity of 0 turns the enemy
// without walking it and returns the plain distance, which Attack relies on.
float CPatrollingEnemyState::TravelAndFacePosition(float i_fVelocity, float* i_vPosition) {
  CPropPatrollingEnemy* e = m_pxEnemy;
  float d[4] = {i_vPosition[0] - e->transform->position[0], 0.0f, i_vPosition[2] - e->transform->position[2], 1.0f};
  const float len = sqrtf(d[0] * d[0] + d[2] * d[2]);
  if (len > 0.0f) d[0] /= len, d[2] /= len;
  // Standing exactly on the point gives no direction, so the old facing is kept and the division
  // by zero is avoided.
  if (len > 0.0f) {
    float q[4], turned[4];
    bmVanillaDirectionToQuat(q, d, 0.0f);
    // The turn is limited by the turn speed times the frame's length in sixtieths, so it takes the
    // same time at any frame rate.
    bmVanillaQuatSlerpAtFixedSpeed(turned, e->transform->orientation, q, e->GetTurnSpeed() * CFSystem::deltaT60ths);
    bmVanillaQuatNorm(turned, turned);
    memcpy(e->nextTransform->orientation, turned, sizeof turned);
    e->nextTransform->flags.dirtyTransform = 1;
  }
  float v[4] = {d[0] * i_fVelocity, 0.0f, d[2] * i_fVelocity, 1.0f};
  const float* add = e->m_vAdditionalVelocity;
  // An additional velocity on any axis is blended in with weight 0.8. Its y part counts only in
  // this test, since only x and z are passed on below.
  if (fabsf(add[0]) > 1.0e-6f || fabsf(add[1]) > 1.0e-6f || fabsf(add[2]) > 1.0e-6f) bmVectorXZLerp(v, v, add, 0.8f);
  e->movingTransform->velocityPer60th[0] = v[0];
  e->movingTransform->velocityPer60th[2] = v[2];
  // The step taken off is the requested speed, not the blended velocity, and is not scaled by the
  // frame time.
  return len - i_fVelocity;
}

// Reads only the first entry of the animation queue; 0 stands for nothing playing.
static unsigned int PlayingAnimCRC(CPropPatrollingEnemy* e) {
  _TBActorInstance* instance = e->actorResource ? e->actorResource->actorInstance : nullptr;
  if (!instance || !instance->animQueue || !instance->animQueue[0].active || !instance->animQueue[0].animSeg1) return 0;
  return instance->animQueue[0].animSeg1->crc;
}

// Rolls for an idle and starts it. The result tells that the roll was won, while m_boIdlePlaying
// holds whether the animation really started; ProcessIdleAnimation goes by the latter.
int CPatrollingEnemyState::GenerateIdleAnimation() {
  m_boIdlePlaying = 0;
  if (!m_pxEnemy->m_boHasIdles) return 0;
  const int r = bmVanillaRand();
  if (!((float)r * (1.0f / 32767.0f) / PATROL_IDLE_CHANCE < 1.0f)) return 0;
  // Must be read before the idle starts, as the idle takes over the queue; ProcessIdleAnimation
  // goes back to this animation afterwards.
  m_nPreviousCRC = PlayingAnimCRC(m_pxEnemy);
  // Played without looping, so that it comes to an end and ProcessIdleAnimation can let the enemy
  // go.
  m_boIdlePlaying = m_pxEnemy->PlayAnimOfType(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_IDLE),
                                              EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
  return 1;
}

// Returns 1 while an idle holds the enemy, and the patrol states then skip their movement. On the
// frame the idle is found finished it restarts the earlier animation and returns 0, so walking
// resumes in that same frame.
int CPatrollingEnemyState::ProcessIdleAnimation() {
  if (!m_boIdlePlaying) return 0;
  if (m_pxEnemy->IsAnimPlaying(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_IDLE))) {
    m_pxEnemy->movingTransform->velocityPer60th[0] = 0.0f;
    m_pxEnemy->movingTransform->velocityPer60th[2] = 0.0f;
    return 1;
  }
  m_boIdlePlaying = 0;
  m_pxEnemy->PlayAnimOfType(m_nPreviousCRC, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
  return 0;
}

/// Stands still for the frame: where no point is given to walk to.
static void StandStill(CPropPatrollingEnemy* e) {
  // Without this the velocity from the last walking step would stay set, as TravelAndFacePosition
  // is not called on such a frame. The vertical part is left alone.
  e->movingTransform->velocityPer60th[0] = 0.0f;
  e->movingTransform->velocityPer60th[2] = 0.0f;
}

// --- Entry ----------------------------------------------------------------------------------------

void CPatrollingStateEntry::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  CPropPatrollingEnemy* e = m_pxEnemy;
  // The lock is held until the entry is over. Each path that ends the entry clears it before
  // calling ReturnToPatrolling, and that order must be kept.
  e->m_xStateSystem.m_boLockState = 1;
  switch (e->m_eEntryType) {
    case EPSEENEMY_ENTRY_TYPE_ANIM:
      e->ClearDefaultAnim(0);
      // Lasts as long as the entry animation; Update puts the enemy back into the simulation when
      // it ends.
      e->ExcludeFromSimulation(1);
      e->PlayAnimOfType(e->m_uEntryAnimCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, 1.0f, 1.0f, 0.0f);
      break;
    case EPSEENEMY_ENTRY_TYPE_FIND_NEAREST_NAV_ZONE:
      if (e->m_xBoundingMesh.m_pxBoundingNavMesh) {
        m_boRequiresBoundedNav = e->m_xBoundingMesh.m_boActive;
        e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_RUN, EFANIMLOOPSTYLE_SEGMENT);
        // The bounding area is off during the walk in, and Update makes it active again on
        // arrival.
        e->DisableBoundingArea();
        e->FindNearestPointInNavmesh(m_vTargetPos);
        // Speed() now gives the attack velocity, matching the run animation; Update clears the
        // flag before the patrol begins.
        e->m_boRunning = 1;
        break;
      }
      e->m_xStateSystem.m_boLockState = 0;
      e->ReturnToPatrolling();
      break;
    default:
      e->m_xStateSystem.m_boLockState = 0;
      e->ReturnToPatrolling();
      break;
  }
  // The first pose is right before the first frame is drawn.
  if (e->actorResource) e->actorResource->Update(0.0001f);
}

void CPatrollingStateEntry::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  if (e->m_eEntryType == EPSEENEMY_ENTRY_TYPE_ANIM) {
    if (!e->IsAnimPlaying(e->m_uEntryAnimCRC)) {
      e->m_xStateSystem.m_boLockState = 0;
      e->ExcludeFromSimulation(0);
      e->ReturnToPatrolling();
    }
  } else if (e->m_eEntryType == EPSEENEMY_ENTRY_TYPE_FIND_NEAREST_NAV_ZONE) {
    if (TravelAndFacePosition(Speed(), m_vTargetPos) < ENTRY_POINT_REACHED_DISTANCE) {
      e->m_boRunning = 0;
      e->m_xStateSystem.m_boLockState = 0;
      e->m_xBoundingMesh.m_boActive = 1;
      e->ReturnToPatrolling();
    }
  }
}

// --- Idle -----------------------------------------------------------------------------------------

void CPatrollingStateIdle::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  m_pxEnemy->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_IDLE, EFANIMLOOPSTYLE_SEGMENT);
  // The first wait is random between 0 and 4 seconds, about 2 for a roll of 16384, so enemies that
  // start together don't idle in step. Later waits are the full 4.
  m_fIdleTime = (float)bmVanillaRand() * (1.0f / 32767.0f) * IDLE_STATE_ROLL_TIME;
}

void CPatrollingStateIdle::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  // Only an enemy with this flag set attacks from here. The distance includes height and is
  // compared squared: a range of 500 means under 250000.
  if (e->m_boExcludeFromList && m_pxTarget && m_pxTarget->transform &&
      bmVanillaVectorSquaredDistance(e->transform->position, m_pxTarget->transform->position) <
          e->m_fAttackRange * e->m_fAttackRange)
    e->ChangeToAttack(0);
  if (ProcessIdleAnimation()) return;
  // Not reached while an idle plays, so the countdown covers standing time only.
  m_fIdleTime -= CFSystem::deltaTSeconds;
  if (m_fIdleTime <= 0.0f) {
    GenerateIdleAnimation();
    m_fIdleTime = IDLE_STATE_ROLL_TIME;
  }
}

// --- Patrol along a spline ------------------------------------------------------------------------

void CPatrollingStateSpline::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  // Every gain of focus starts the patrol again at knot 0, going upwards, wherever it was left.
  m_nNextNode = 0;
  m_nNodeIncrement = 1;
  m_pxEnemy->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_WALK, EFANIMLOOPSTYLE_SEGMENT);
  m_pxEnemy->m_boRunning = 0;
}

void CPatrollingStateSpline::Update() {
  if (ProcessIdleAnimation()) return;
  CPropPatrollingEnemy* e = m_pxEnemy;
  float knot[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // A failed lookup means the number has run off either end. With knots 0 to 3 and bouncing, 4
  // fails, the step becomes -1 and the enemy heads for 3, then 2; without bouncing it goes on to
  // 0.
  if (!e->GetSplineKnotPosition(m_nNextNode, knot)) {
    if (e->m_boBounceOnSpline) {
      // From one past the last knot back to the last, from -1 back to 0.
      m_nNodeIncrement = -m_nNodeIncrement;
      m_nNextNode += m_nNodeIncrement;
    } else {
      m_nNextNode = 0;
    }
    // Still failing means there is no knot to walk to. When bouncing, the number then just swings
    // between -1 and 0 from frame to frame.
    if (!e->GetSplineKnotPosition(m_nNextNode, knot)) {
      StandStill(e);
      return;
    }
  }
  if (TravelAndFacePosition(Speed(), knot) < PATROL_POINT_REACHED_DISTANCE) {
    GenerateIdleAnimation();
    // Advances whether or not an idle began, so the walk goes on to the next knot once the idle is
    // over.
    m_nNextNode += m_nNodeIncrement;
  }
}

// --- Patrol at random over the nav mesh -----------------------------------------------------------

void CPatrollingStateRandomNav::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  m_pxEnemy->GenerateRandomNavPos();
  m_nNextPositionNum = 0;
  m_pxEnemy->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_WALK, EFANIMLOOPSTYLE_SEGMENT);
  m_pxEnemy->m_boRunning = 0;
}

void CPatrollingStateRandomNav::ResetRoute() {
  // A renewed route is taken up at point 1. Update looks up that same number straight after the
  // reset, so the two must agree.
  m_nNextPositionNum = 1;
  m_pxEnemy->GenerateRandomNavPos();
}

void CPatrollingStateRandomNav::Update() {
  if (ProcessIdleAnimation()) return;
  CPropPatrollingEnemy* e = m_pxEnemy;
  float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!e->GetNavMeshPointPos(m_nNextPositionNum, point)) {
    ResetRoute();
    const int found = e->GetNavMeshPointPos(1, point);
    // Rolled once for each new route, not at each point as on the spline.
    GenerateIdleAnimation();
    // A route of fewer than three points has no inner point: the enemy stands this frame.
    if (!found) {
      // The number stays at 1, so the next frame's lookup fails again and another random route is
      // tried.
      StandStill(e);
      return;
    }
  }
  if (TravelAndFacePosition(Speed(), point) < PATROL_POINT_REACHED_DISTANCE) m_nNextPositionNum += 1;
}

// --- Attack ---------------------------------------------------------------------------------------

void CPatrollingStateAttack::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  CPropPatrollingEnemy* e = m_pxEnemy;
  e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_RUN, EFANIMLOOPSTYLE_SEGMENT);
  e->m_boRunning = 1;
  m_boNavigatingMesh = 0;
  m_boAttacking = 0;
  m_fIdleTime = 0.0f;
  // A time left from before could already be over the limit and would end the new attack at once.
  e->m_xBoundingMesh.m_fTimePlayerOutOfBounds = 0.0f;
  m_fTimeUnableToGetToPlayer = 0.0f;
  // The starting place for the stuck test in CheckForRouteFind.
  memcpy(m_vLastPos, e->transform->position, sizeof m_vLastPos);
}

void CPatrollingStateAttack::Update() {
  if (!m_pxTarget || !m_pxTarget->transform) return;
  // The order matters: a swing under way comes before waiting, and waiting before walking.
  if (m_boAttacking)
    Attack();
  else if (m_boWaiting)
    WaitForAttack();
  else
    Navigate();
}

void CPatrollingStateAttack::Navigate() {
  // Without a nav mesh the flag is ignored and the enemy walks straight at the player.
  if (m_boNavigatingMesh && m_pxEnemy->m_pxNavMesh)
    NavigateUsingNavMesh();
  else
    NavigateTowardsPlayer();
}

void CPatrollingStateAttack::ChangeToAttack() {
  // Starts the cycle that Attack() steps through: the start animation while m_boPreAttack is set,
  // then the melee animation, then a pause with m_boPostAttack set.
  m_boAttacking = 1;
  m_boPostAttack = 0;
  m_boPreAttack = 1;
  m_pxEnemy->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_ATTACK_START, EFANIMLOOPSTYLE_NONE);
}

void CPatrollingStateAttack::NavigateTowardsPlayer() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  float* target = m_pxTarget->transform->position;
  const float dist = TravelAndFacePosition(Speed(), target);
  // While friendly time remains, the enemy follows the player but starts neither a swing nor a
  // wait.
  if (e->m_fFriendlyTime <= 0.0f && dist < ATTACK_SWING_DISTANCE) {
    if (fabsf(e->transform->position[1] - target[1]) < ATTACK_MAX_HEIGHT_DIFFERENCE) {
      ChangeToAttack();
    } else {
      e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_IDLE, EFANIMLOOPSTYLE_SEGMENT);
      m_boWaiting = 1;
    }
    return;
  }
  if (dist > ATTACK_FAR_DISTANCE) {
    // Here m_fIdleTime counts unbroken time beyond 800 units. One frame nearer sets it back to 0,
    // so only more than 6 seconds on end give up the chase.
    m_fIdleTime += CFSystem::deltaTSeconds;
    if (m_fIdleTime > ATTACK_FAR_TIME) {
      e->ReturnToPatrolling();
      return;
    }
  } else {
    m_fIdleTime = 0.0f;
  }
  if (OutOfBounds()) {
    e->ReturnToPatrolling();
    return;
  }
  CheckForRouteFind(dist);
}

void CPatrollingStateAttack::CheckForRouteFind(float dist) {
  CPropPatrollingEnemy* e = m_pxEnemy;
  // Within 75 units, standing still counts as having arrived, not as being stuck. The saved
  // position moves only in the other branch, so slow progress adds up until it passes 25 units.
  if (dist > PATROL_POINT_REACHED_DISTANCE && XZSquared(e->transform->position, m_vLastPos) < ATTACK_STUCK_DISTANCE_SQR) {
    m_fTimeUnableToGetToPlayer += CFSystem::deltaTSeconds;
    if (m_fTimeUnableToGetToPlayer > ATTACK_STUCK_TIME && e->m_pxNavMesh) {
      m_nNextPositionNum = 1;
      CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
      // The route leads to where the player is now and is not renewed while it is being walked.
      if (player && player->transform) e->GenerateRouteToPoint(player->transform->position);
      m_boNavigatingMesh = 1;
      // The stuck test starts afresh when the enemy returns to the direct walk.
      m_fTimeUnableToGetToPlayer = 0.0f;
    }
  } else {
    memcpy(m_vLastPos, e->transform->position, sizeof m_vLastPos);
    m_fTimeUnableToGetToPlayer = 0.0f;
  }
}

void CPatrollingStateAttack::NavigateUsingNavMesh() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // On a route only its end or a player within reach changes the course; the distance and bounds
  // checks resume with the direct walk.
  if (!e->GetNavMeshPointPos(m_nNextPositionNum, point)) {
    // The route has run out: straight for the player from the next frame; this frame it stands.
    m_boNavigatingMesh = 0;
    StandStill(e);
  } else if (TravelAndFacePosition(Speed(), point) < PATROL_POINT_REACHED_DISTANCE) {
    m_nNextPositionNum += 1;
  }
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (e->m_fFriendlyTime <= 0.0f && player && player->transform &&
      XZSquared(e->transform->position, player->transform->position) < ATTACK_SWING_DISTANCE * ATTACK_SWING_DISTANCE) {
    ChangeToAttack();
    // The rest of the route is dropped, so after the swing the enemy makes straight for the
    // player.
    m_boNavigatingMesh = 0;
  }
}

void CPatrollingStateAttack::WaitForAttack() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  float* target = m_pxTarget->transform->position;
  if (XZSquared(e->transform->position, target) > ATTACK_WAIT_DISTANCE_SQR) {
    m_boWaiting = 0;
    // Navigate() starts no animation itself, so the run must be restored here in place of the
    // waiting idle.
    e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_RUN, EFANIMLOOPSTYLE_SEGMENT);
  } else if (fabsf(e->transform->position[1] - target[1]) < ATTACK_MAX_HEIGHT_DIFFERENCE) {
    m_boWaiting = 0;
    ChangeToAttack();
  }
}

void CPatrollingStateAttack::Attack() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  float* target = m_pxTarget->transform->position;
  // With no speed the enemy only turns to the player, and dist is the true flat distance.
  const float dist = TravelAndFacePosition(0.0f, target);
  if (m_boPreAttack) {
    if (!e->IsAnimPlaying(e->GetEnumAnimCRC(EPATROLLING_ENEMY_ANIM_ATTACK_START))) {
      m_boPostAttack = 0;
      m_boPreAttack = 0;
      e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_ATTACK_MELEE, EFANIMLOOPSTYLE_NONE);
      // Loaded afresh for each swing, and counted down only after the melee animation has ended.
      m_fPostAttackDelay = e->m_fPostAttackDelay;
      // The player's position is taken as the melee begins and is not updated during the swing.
      memcpy(e->m_vProjectileTarget, target, sizeof e->m_vProjectileTarget);
    }
    return;
  }
  if (e->IsAnimPlaying(e->GetEnumAnimCRC(EPATROLLING_ENEMY_ANIM_ATTACK_MELEE))) return;
  // The flag makes the idle start once after a swing instead of on each frame of the pause.
  if (!m_boPostAttack) {
    e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_IDLE, EFANIMLOOPSTYLE_SEGMENT);
    m_boPostAttack = 1;
  }
  if (dist > ATTACK_SWING_GIVE_UP_DISTANCE) {
    m_boAttacking = 0;
    e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_RUN, EFANIMLOOPSTYLE_SEGMENT);
    e->m_boRunning = 1;
  } else {
    m_fPostAttackDelay -= CFSystem::deltaTSeconds;
    if (m_fPostAttackDelay < 0.0f) {
      e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_ATTACK_START, EFANIMLOOPSTYLE_NONE);
      // Another round begins without leaving the attack; m_boPostAttack stays set until the next
      // melee animation starts.
      m_boPreAttack = 1;
    }
  }
  // Reached only in the pause after a swing, so the start and melee animations are played out
  // before the enemy gives up.
  if (OutOfBounds()) e->ReturnToPatrolling();
}
