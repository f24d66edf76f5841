/*
 * Drives the enemy through a small state machine: Idle watches for the player, Turn lines the body
 * up, Charge runs it forward and Daze rides out a knock-back. A state asks for its successor with
 * ChangeToState, CheckForStateChange carries the request out, and the new state's GainFocus sets
 * up its timers and animation. Hit hands its launch to Daze through m_vLaunchAngle, and Turn hands
 * its heading to Charge through the body's orientation. Once the player has been seen, Turn and
 * Charge alternate; only the last fixup pass selects Idle. That pass must come before any state is
 * used, as it gives them their enemy and target.
 */
#include "CPropRammingEnemy.h"

#include <string.h>

#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

const float RAMMING_ENEMY_MIN_CHARGE_DISTANCE = 800.0f;
const float RAMMING_ENEMY_CHARGE_SPEED = 40.0f;
const float RAMMING_ENEMY_CHARGE_COUNTDOWN = 1.0f;
const float RAMMING_ENEMY_DAZE_TIME = 1.0f;
/// A sprint's knock-back: the share of its force, after its lift is added.
static const float RAMMING_ENEMY_LAUNCH_SCALE = 0.6f;
// Added before the scaling, so a level force still lifts the enemy by 15 * 0.6 = 9.
static const float RAMMING_ENEMY_LAUNCH_LIFT = 15.0f;
/// Per update: the turn's share of the way to the player, the slowing while turning, and the charge's
/// closing of its velocity and of its speed.
static const float RAMMING_ENEMY_TURN_RATE = 0.02f;
static const float RAMMING_ENEMY_TURN_BRAKE = 0.1f;
// The dot of two unit quaternions is the cosine of half the angle between them, so 0.995 accepts a
// heading within about 11.5 degrees.
static const float RAMMING_ENEMY_TURN_DONE_DOT = 0.995f;
static const float RAMMING_ENEMY_CHARGE_VELOCITY_RATE = 0.5f;
static const float RAMMING_ENEMY_CHARGE_SPEED_KEEP = 0.95f, RAMMING_ENEMY_CHARGE_SPEED_GAIN = 0.05f;
/// The idle's random wait for a bored animation: whole seconds from the first, the second many.
static const int RAMMING_ENEMY_IDLE_MIN = 10, RAMMING_ENEMY_IDLE_SPREAD = 10;
static const float RAMMING_ENEMY_IDLE_BLEND = 0.5f;

// Indexed by ERammingEnemyAnims, so the order must follow that enum; several entries share one
// animation.
static const char* const kRammingAnims[ERAMMING_ENEMY_ANIM_NOOF] = {"idle", "bored", "run", "bored", "walk", "idle"};

CPropRammingEnemy::CPropRammingEnemy() : m_fSightRange(0.0f), m_vLaunchAngle{0.0f, 0.0f, 0.0f, 1.0f} {}

CPropRammingEnemy::~CPropRammingEnemy() {
  // The states are members of this class and die before the inherited state system does, so it
  // must hold no pointer to them, current or pending, by then.
  m_xStateSystem.ClearState();
  m_xStateSystem.m_nextState = nullptr;
}

void CPropRammingEnemy::CreateAnimLookups() {
  // The table is allocated once and refilled on later calls.
  if (!m_pnEnemyAnimCRCs) m_pnEnemyAnimCRCs = new ("File", 0, 0x1001) unsigned int[ERAMMING_ENEMY_ANIM_NOOF];
  for (int i = 0; i < ERAMMING_ENEMY_ANIM_NOOF; ++i) m_pnEnemyAnimCRCs[i] = bkStringCRC(kRammingAnims[i], 0);
}

void CPropRammingEnemy::PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) {
  if (i_nEnumElement >= ERAMMING_ENEMY_ANIM_NOOF) return;
  CPropPlatformEnemy::PlayAnimByEnum(i_nEnumElement, i_eLoopStyle);
}

void CPropRammingEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatformEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber)
    if (CECRammingEnemy* info = entityClass ? dynamic_cast<CECRammingEnemy*>(entityClass) : nullptr)
      m_fSightRange = info->sightRange;
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // Setup runs once per enemy; a repeated last pass only sends it back to Idle.
  if (!m_xStates.xRammingIdle.m_stateSystem) {
    m_xStates.xRammingIdle.Setup("Idle", &m_xStateSystem);
    m_xStates.xRammingDaze.Setup("Daze", &m_xStateSystem);
    m_xStates.xRammingCharge.Setup("Charge", &m_xStateSystem);
    m_xStates.xRammingTurn.Setup("Turn", &m_xStateSystem);
  }
  m_xStateSystem.ChangeToState(&m_xStates.xRammingIdle);
}

void CPropRammingEnemy::PostUpdate() {
  CPropPlatformEnemy::PostUpdate();
  m_xStateSystem.CheckForStateChange();
}

int CPropRammingEnemy::Hit(EPSEHitType hitType, CPropBase*, float* force, float*, float) {
  if (hitType != EPSEHIT_TYPE_PLAYER_SPRINT) return 0;
  // A null force counts as zero, so the enemy is still dazed and lifted. A force of (100, 0, 0)
  // launches it at (60, 9, 0).
  const float f[4] = {force ? force[0] : 0.0f, force ? force[1] : 0.0f, force ? force[2] : 0.0f, force ? force[3] : 1.0f};
  m_vLaunchAngle[0] = f[0] * RAMMING_ENEMY_LAUNCH_SCALE;
  m_vLaunchAngle[1] = (f[1] + RAMMING_ENEMY_LAUNCH_LIFT) * RAMMING_ENEMY_LAUNCH_SCALE;
  m_vLaunchAngle[2] = f[2] * RAMMING_ENEMY_LAUNCH_SCALE;
  m_vLaunchAngle[3] = f[3];
  m_xStateSystem.ChangeToState(&m_xStates.xRammingDaze);
  return 0;
}

// --- States ---------------------------------------------------------------------------------------

void CRammingEnemyState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  // The cast is unchecked: these states may be set up only with a CEnemyStateSystem whose owner is
  // a ramming enemy.
  CEnemyStateSystem* system = static_cast<CEnemyStateSystem*>(stateSystem);
  m_pxEnemy = system ? static_cast<CPropRammingEnemy*>(system->m_pxEnemy) : nullptr;
  m_pxTarget = g_globalData.m_axMainCharacters[0];
}

void CRammingStateIdle::GenerateIdleTime() {
  // Gives 10 to 19 whole seconds; a random 37 gives 7 + 10 = 17.
  m_fTimeIdle = (float)(bmVanillaRand() % RAMMING_ENEMY_IDLE_SPREAD + RAMMING_ENEMY_IDLE_MIN);
}

void CRammingStateIdle::GainFocus() {
  GenerateIdleTime();
  m_pxEnemy->SetDefaultAnim(bkStringCRC("idle", 0), 1, RAMMING_ENEMY_IDLE_BLEND, EFANIMIGNORE_NONE);
}

void CRammingStateIdle::Update() {
  CPropRammingEnemy* e = m_pxEnemy;
  m_fTimeIdle -= CFSystem::deltaTSeconds;
  if (m_fTimeIdle < 0.0f) {
    GenerateIdleTime();
    e->PlayAnimByEnum(ERAMMING_ENEMY_ANIM_BORED, EFANIMLOOPSTYLE_NONE);
  }
  // Squared distances avoid a square root. A sight range of 0, the default without class data,
  // never sees the player because the comparison is strict.
  if (m_pxTarget && m_pxTarget->transform &&
      bmVanillaVectorSquaredDistance(m_pxTarget->transform->position, e->transform->position) <
          e->m_fSightRange * e->m_fSightRange)
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xRammingTurn);
}

void CRammingStateTurn::GainFocus() { m_pxEnemy->PlayAnimByEnum(ERAMMING_ENEMY_ANIM_WALK, EFANIMLOOPSTYLE_SEGMENT); }

void CRammingStateTurn::Update() {
  CPropRammingEnemy* e = m_pxEnemy;
  float* v = e->movingTransform->velocityPer60th;
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Sheds a tenth of the sideways speed per update, so the end of a charge slides into the turn
  // instead of stopping dead.
  bmVectorXZLerp(v, v, still, RAMMING_ENEMY_TURN_BRAKE);
  if (!m_pxTarget || !m_pxTarget->transform) return;
  float d[4] = {m_pxTarget->transform->position[0] - e->transform->position[0], 0.0f,
                m_pxTarget->transform->position[2] - e->transform->position[2], 1.0f};
  // With the player straight above or below there is no heading to turn to.
  if (d[0] == 0.0f && d[2] == 0.0f) return;
  float q[4];
  bmVanillaDirectionToQuat(q, d, 0.0f);
  const float* o = e->transform->orientation;
  bmVanillaQuatLerp(e->nextTransform->orientation, o, q, RAMMING_ENEMY_TURN_RATE);
  e->nextTransform->flags.dirtyTransform = 1;
  if (q[0] * o[0] + q[1] * o[1] + q[2] * o[2] + q[3] * o[3] > RAMMING_ENEMY_TURN_DONE_DOT) {
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xRammingCharge);
    // Charge takes its direction from the current orientation when it gains focus, so the last few
    // degrees are snapped in both transforms before the requested change is carried out.
    memcpy(e->transform->orientation, q, sizeof q);
    memcpy(e->nextTransform->orientation, q, sizeof q);
  }
}

void CRammingStateCharge::GainFocus() {
  CPropRammingEnemy* e = m_pxEnemy;
  float tilt = 0.0f;
  bmVanillaQuatToDirection(m_vChargeDir, e->transform->orientation, &tilt);
  m_fChargeDist = m_pxTarget && m_pxTarget->transform
                      ? bmVectorXZDistanceApprox(m_pxTarget->transform->position, e->transform->position)
                      : 0.0f;
  // The run is as long as the distance to the player at this moment, but at least the minimum: 300
  // becomes 800, so a close player is overrun, while 1200 stays.
  if (m_fChargeDist < RAMMING_ENEMY_MIN_CHARGE_DISTANCE) m_fChargeDist = RAMMING_ENEMY_MIN_CHARGE_DISTANCE;
  e->PlayAnimByEnum(ERAMMING_ENEMY_ANIM_CHARGE, EFANIMLOOPSTYLE_SEGMENT);
  m_fCountdownTimer = RAMMING_ENEMY_CHARGE_COUNTDOWN;
  m_fCurrentSpeed = 0.0f;
}

void CRammingStateCharge::Update() {
  CPropRammingEnemy* e = m_pxEnemy;
  float* v = e->movingTransform->velocityPer60th;
  // The enemy is pinned in x and z while it revs; y is left alone.
  if (m_fCountdownTimer > 0.0f) {
    m_fCountdownTimer -= CFSystem::deltaTSeconds;
    v[0] = 0.0f, v[2] = 0.0f;
    return;
  }
  // Closes 5% of the gap to 40 per update: 0, 2, 3.9, 5.7 and so on.
  m_fCurrentSpeed = m_fCurrentSpeed * RAMMING_ENEMY_CHARGE_SPEED_KEEP +
                    RAMMING_ENEMY_CHARGE_SPEED * RAMMING_ENEMY_CHARGE_SPEED_GAIN;
  m_vDesiredVel[0] = m_vChargeDir[0] * RAMMING_ENEMY_CHARGE_SPEED;
  m_vDesiredVel[2] = m_vChargeDir[2] * RAMMING_ENEMY_CHARGE_SPEED;
  bmVectorXZLerp(v, v, m_vDesiredVel, RAMMING_ENEMY_CHARGE_VELOCITY_RATE);
  // The distance is counted down by this ramped speed, not by measured movement, so a charge ends
  // even if something holds the enemy back. The shortest one takes about 37 updates.
  m_fChargeDist -= m_fCurrentSpeed;
  if (m_fChargeDist <= 0.0f) e->m_xStateSystem.ChangeToState(&e->m_xStates.xRammingTurn);
}

void CRammingStateDaze::GainFocus() {
  CPropRammingEnemy* e = m_pxEnemy;
  m_fDazeTimer = RAMMING_ENEMY_DAZE_TIME;
  memcpy(m_vLaunchVector, e->m_vLaunchAngle, sizeof m_vLaunchVector);
  // Replaces the whole velocity, so nothing of an interrupted charge survives.
  memcpy(e->movingTransform->velocityPer60th, m_vLaunchVector, sizeof m_vLaunchVector);
  e->PlayAnimByEnum(ERAMMING_ENEMY_ANIM_IDLE, EFANIMLOOPSTYLE_SEGMENT);
}

void CRammingStateDaze::Update() {
  m_fDazeTimer -= CFSystem::deltaTSeconds;
  if (m_fDazeTimer < 0.0f) m_pxEnemy->m_xStateSystem.ChangeToState(&m_pxEnemy->m_xStates.xRammingTurn);
}
