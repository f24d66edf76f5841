// The tethered enemy's seven states: waiting by its peg, charging, biting, chasing to the end of its
// chain, waiting there, walking home, and dazed.
#include <math.h>
#include <string.h>

#include "CPropTetheredEnemy.h"
#include "Effects/CChainEffect.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

/// Within this (XZ) distance of the player it bites, and within this of home it is back.
static const float TETHER_BITE_DISTANCE = 50.0f;
static const float TETHER_HOME_DISTANCE = 150.0f;
/// Seconds it rocks dazed, and stands at the end of its chain before going home.
static const float TETHER_ROCK_TIME = 2.0f;
static const float TETHER_IDLE_AT_RANGE_TIME = 5.0f;
/// The first wait for a breathe and the random spread of later ones.
static const float TETHER_PLAY_IDLE_TIME = 10.0f;
static const float TETHER_PLAY_IDLE_SPREAD = 10.0f;
/// A velocity with more than this squared length counts as moving.
static const float TETHER_MOVING_SPEED_SQR = 0.5f;

/// The share of a quantity left after a sixtieth-based damping of k over this frame.
static float Damping(float k) { return HomerPow(k, CFSystem::deltaT60ths); }

// The casts are unchecked: a system passed here must be a CEnemyStateSystem whose enemy is a
// CPropTetheredEnemy. The main character may not exist yet at this point, which is why GainFocus
// looks it up again.
void CTetheredEnemyState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  CEnemyStateSystem* system = static_cast<CEnemyStateSystem*>(stateSystem);
  m_pxEnemy = system ? static_cast<CPropTetheredEnemy*>(system->m_pxEnemy) : nullptr;
  m_pxTarget = g_globalData.m_axMainCharacters[0];
}

void CTetheredEnemyState::GainFocus() {
  if (!m_pxTarget) m_pxTarget = g_globalData.m_axMainCharacters[0];
}

float CTetheredEnemyState::DistanceSquaredToPlayer() const {
  // A missing target counts as immensely far away, so every "closer than" test on this distance
  // fails and the enemy neither charges nor bites.
  if (!m_pxTarget || !m_pxTarget->transform) return 1.0e30f;
  return bmVectorXZSquaredDistance(m_pxEnemy->transform->position, m_pxTarget->transform->position);
}

void CTetheredEnemyState::Play(int anim, EFAnimLoopStyle loop) { m_pxEnemy->PlayAnimByEnum(anim, loop); }

int CTetheredEnemyState::Ended(int anim) const {
  // True whenever the animation is not playing, not just on the frame it stops. A missing table
  // also counts as ended, so a state waiting on an animation cannot get stuck for lack of one.
  return !m_pxEnemy->m_pnEnemyAnimCRCs || !m_pxEnemy->IsAnimPlaying(m_pxEnemy->m_pnEnemyAnimCRCs[anim]);
}

void CTetheredEnemyState::Stop() {
  float* v = m_pxEnemy->movingTransform->velocityPer60th;
  v[0] = 0.0f, v[1] = 0.0f, v[2] = 0.0f, v[3] = 1.0f;
}

void CTetheredEnemyState::Face(const float* direction) {
  float d[4] = {direction[0], 0.0f, direction[2], 1.0f};
  // A zero direction has no heading to turn to, so the enemy keeps its present orientation. The
  // chase can pass one when it stands exactly on the player.
  if (d[0] == 0.0f && d[2] == 0.0f) return;
  bmVanillaDirectionToQuat(m_pxEnemy->nextTransform->orientation, d, 0.0f);
  m_pxEnemy->nextTransform->flags.dirtyTransform = 1;
}

// --- Idle at start --------------------------------------------------------------------------------

void CTetherStateIdleAtStart::GainFocus() {
  CTetheredEnemyState::GainFocus();
  Play(ETETHERED_ENEMY_ANIM_BREATHE, EFANIMLOOPSTYLE_SEGMENT);
  m_fPlayIdleTimer = TETHER_PLAY_IDLE_TIME;
}

int CTetherStateIdleAtStart::InChargeRange() const {
  // Measured from the enemy rather than the peg, and compared as squares to save a root: with a
  // chain of 600, a player 500 away gives 250000 against 360000 and sets off the charge.
  return DistanceSquaredToPlayer() < m_pxEnemy->m_fTetherLength * m_pxEnemy->m_fTetherLength;
}

void CTetherStateIdleAtStart::Update() {
  CPropTetheredEnemy* e = m_pxEnemy;
  if (InChargeRange()) {
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherCharge);
    return;
  }
  m_fPlayIdleTimer -= CFSystem::deltaTSeconds;
  if (m_fPlayIdleTimer < 0.0f) {
    // A scaled random value r gives a wait of 10r + 5 seconds, so r = 0 means 5, r = 0.5 means 10
    // and r = 1 means 15.
    m_fPlayIdleTimer = (float)bmVanillaRand() * (1.0f / 32767.0f) * TETHER_PLAY_IDLE_SPREAD - 5.0f + 10.0f;
    e->PlayAnimOfType(e->m_pnEnemyAnimCRCs[ETETHERED_ENEMY_ANIM_BREATHE], EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0,
                      -1, 0.5f, 1.0f, 0.0f);
  }
  const float TETHER_IDLE_INERTIA = 0.8f;
  // Bleeds off whatever speed the enemy arrived with instead of stopping it dead. The factor is
  // raised to the frame's length in sixtieths, so 0.8 of the speed is left after one sixtieth and
  // 0.64 after two, whatever the frame rate.
  const float k = Damping(TETHER_IDLE_INERTIA);
  for (int i = 0; i < 3; ++i) e->movingTransform->velocityPer60th[i] *= k;
}

// --- Charge and bite ------------------------------------------------------------------------------

void CTetherStateCharge::GainFocus() {
  CTetheredEnemyState::GainFocus();
  Play(ETETHERED_ENEMY_ANIM_MOVEFAST, EFANIMLOOPSTYLE_SEGMENT);
  if (m_pxTarget && m_pxTarget->transform) {
    // The direction is taken once, on entry, and Update does not correct it, so a player who steps
    // aside is missed and the enemy runs on until the chain stops it.
    for (int k = 0; k < 3; ++k) m_vChargeDir[k] = m_pxTarget->transform->position[k] - m_pxEnemy->transform->position[k];
    m_vChargeDir[3] = 1.0f;
    bmVanillaVectorNorm(m_vChargeDir, m_vChargeDir);
  }
}

int CTetherStateCharge::AtPlayer() const { return DistanceSquaredToPlayer() < TETHER_BITE_DISTANCE * TETHER_BITE_DISTANCE; }

void CTetherStateCharge::Update() {
  CPropTetheredEnemy* e = m_pxEnemy;
  // The chain is tested before the player, so a charge that reaches the end of the chain and the
  // player in the same frame ends in a daze, not a bite.
  if (e->m_pxChain && e->m_pxChain->m_boImAtTheEndOfMyTether) {
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherDaze);
  } else if (AtPlayer()) {
    Stop();
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherBite);
  } else {
    const float TETHER_CHARGE_LERP = 0.2f;
    float* v = e->movingTransform->velocityPer60th;
    const float desired[4] = {m_vChargeDir[0] * e->m_fAttackSpeed, 0.0f, m_vChargeDir[2] * e->m_fAttackSpeed, 1.0f};
    // Eases the horizontal velocity towards full attack speed, covering a fifth of the remaining
    // gap in one sixtieth and 0.36 of it in two. The vertical part is left out of the blend.
    bmVectorXZLerp(v, v, desired, 1.0f - Damping(1.0f - TETHER_CHARGE_LERP));
  }
  bmVanillaDirectionToQuat(e->nextTransform->orientation, m_vChargeDir, 0.0f);
  e->nextTransform->flags.dirtyTransform = 1;
}

void CTetherStateBite::GainFocus() {
  CTetheredEnemyState::GainFocus();
  // The bite plays the fast-move animation once through. This state never sets a velocity; it
  // relies on charge and chase having stopped the enemy before switching here.
  Play(ETETHERED_ENEMY_ANIM_MOVEFAST, EFANIMLOOPSTYLE_NONE);
}

void CTetherStateBite::Update() {
  CPropTetheredEnemy* e = m_pxEnemy;
  // The distance is looked at only when the animation has run out, so a bite that has begun is
  // finished even if the player leaves. A player still within 50 units is bitten again; otherwise
  // the chase takes over.
  if (Ended(ETETHERED_ENEMY_ANIM_MOVEFAST)) {
    if (DistanceSquaredToPlayer() < TETHER_BITE_DISTANCE * TETHER_BITE_DISTANCE)
      Play(ETETHERED_ENEMY_ANIM_MOVEFAST, EFANIMLOOPSTYLE_NONE);
    else
      e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherChase);
  }
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (player && player->transform) {
    const float d[4] = {player->transform->position[0] - e->transform->position[0], 0.0f,
                        player->transform->position[2] - e->transform->position[2], 1.0f};
    Face(d);
  }
}

// --- Chase ----------------------------------------------------------------------------------------

void CTetherStateChase::GainFocus() {
  CTetheredEnemyState::GainFocus();
  Play(ETETHERED_ENEMY_ANIM_MOVEFAST, EFANIMLOOPSTYLE_SEGMENT);
}

// Lets the wished velocity through unless the chain is at its end and the wish leads away from
// home, which shows as a negative dot product. With home along +X, a wish of (-8, 0, 0) is
// replaced by a pull of (12, 0, 0), while (0, 0, 8) has a dot of 0 and passes, so the enemy can
// still circle at the chain's end.
void CTetherStateChase::FindPossibleVelocity(float* desired, float* out) {
  CPropTetheredEnemy* e = m_pxEnemy;
  float toHome[4] = {e->m_vStartPosition[0] - e->transform->position[0], e->m_vStartPosition[1] - e->transform->position[1],
                     e->m_vStartPosition[2] - e->transform->position[2], 1.0f};
  bmVanillaVectorNorm(toHome, toHome);
  const float TETHER_DOT = 0.0f, TETHER_VEL_MUL = 12.0f;
  const float dot = desired[0] * toHome[0] + desired[1] * toHome[1] + desired[2] * toHome[2];
  if (e->m_pxChain && e->m_pxChain->m_boImAtTheEndOfMyTether && dot < TETHER_DOT) {
    for (int k = 0; k < 3; ++k) out[k] = toHome[k] * TETHER_VEL_MUL;
    out[3] = 1.0f;
    // Means that this call pulled the enemy back, not merely that the chain is taut;
    // CheckPlayerRange depends on it.
    m_boAtTetherLength = 1;
  } else {
    memcpy(out, desired, 4 * sizeof(float));
    m_boAtTetherLength = 0;
  }
}

void CTetherStateChase::PlayCorrectAnim(float* velocity) {
  const float speedSqr = velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2];
  // The animation changes only when the speed crosses the limit, with m_boMoving remembering the
  // side it was on; starting it on every frame would keep the loop from getting anywhere. The
  // squared limit of 0.5 is a speed of about 0.71 per sixtieth.
  if (speedSqr <= TETHER_MOVING_SPEED_SQR && m_boMoving) {
    m_boMoving = 0;
    Play(ETETHERED_ENEMY_ANIM_BREATHE, EFANIMLOOPSTYLE_SEGMENT);
  } else if (speedSqr > TETHER_MOVING_SPEED_SQR && !m_boMoving) {
    m_boMoving = 1;
    Play(ETETHERED_ENEMY_ANIM_MOVEFAST, EFANIMLOOPSTYLE_SEGMENT);
  }
}

void CTetherStateChase::CheckPlayerRange(float dist) {
  const float TETHERED_ENEMY_CHASE_DISABLE_DIST = 1.4f;
  CPropTetheredEnemy* e = m_pxEnemy;
  // Both conditions must hold: the chain is holding the enemy back and the player is well out of
  // reach. With a chain of 500 it gives up beyond 700 units, counted from the enemy; the margin
  // keeps it straining at a player just outside its reach.
  if (m_boAtTetherLength && dist > TETHERED_ENEMY_CHASE_DISABLE_DIST * e->m_fTetherLength) {
    // Idle At Range starts no animation of its own, so the breathing loop has to be started here
    // or the enemy would go on running on the spot.
    Play(ETETHERED_ENEMY_ANIM_BREATHE, EFANIMLOOPSTYLE_SEGMENT);
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherIdleAtRange);
  }
}

void CTetherStateChase::Update() {
  const float TETHERED_ENEMY_CHASE_MOVE_SCALE = 0.4f;
  CPropTetheredEnemy* e = m_pxEnemy;
  if (!m_pxTarget || !m_pxTarget->transform) return;
  float d[4] = {m_pxTarget->transform->position[0] - e->transform->position[0], 0.0f,
                m_pxTarget->transform->position[2] - e->transform->position[2], 1.0f};
  const float dist = sqrtf(d[0] * d[0] + d[2] * d[2]);
  if (dist > 0.0f) d[0] /= dist, d[2] /= dist;
  if (dist > TETHER_BITE_DISTANCE) {
    // The chase runs at 0.4 of the attack speed, so an attack speed of 30 gives 12 units per
    // sixtieth.
    float desired[4] = {d[0] * TETHERED_ENEMY_CHASE_MOVE_SCALE * e->m_fAttackSpeed, 0.0f,
                        d[2] * TETHERED_ENEMY_CHASE_MOVE_SCALE * e->m_fAttackSpeed, 1.0f};
    float* v = e->movingTransform->velocityPer60th;
    // The order matters: this call writes the velocity that PlayCorrectAnim judges and the flag
    // that CheckPlayerRange reads.
    FindPossibleVelocity(desired, v);
    PlayCorrectAnim(v);
    CheckPlayerRange(dist);
  } else {
    Stop();
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherBite);
  }
  Face(d);
}

// --- Idle at range and return ---------------------------------------------------------------------

void CTetherStateIdleAtRange::GainFocus() {
  CTetheredEnemyState::GainFocus();
  m_fIdleTimer = TETHER_IDLE_AT_RANGE_TIME;
}

void CTetherStateIdleAtRange::Update() {
  // The chase hands over on a frame in which it was pulling the enemy home, so without this the
  // enemy would keep sliding at that speed.
  Stop();
  m_fIdleTimer -= CFSystem::deltaTSeconds;
  // The player is not looked for here or on the walk home; only Idle At Start can begin a new
  // charge.
  if (m_fIdleTimer < 0.0f) m_pxEnemy->m_xStateSystem.ChangeToState(&m_pxEnemy->m_xStates.xTetherReturn);
}

void CTetherStateReturn::GainFocus() {
  CTetheredEnemyState::GainFocus();
  Play(ETETHERED_ENEMY_ANIM_MOVE, EFANIMLOOPSTYLE_SEGMENT);
}

void CTetherStateReturn::Update() {
  const float TETHERED_ENEMY_CHASE_MOVE_SCALE = 0.4f;
  CPropTetheredEnemy* e = m_pxEnemy;
  // Worked out afresh on each update and flattened, so the walk still heads for home if something
  // moves the enemy aside, and a difference in height does not keep it from arriving.
  m_vReturnVec[0] = e->m_vStartPosition[0] - e->transform->position[0];
  m_vReturnVec[1] = 0.0f;
  m_vReturnVec[2] = e->m_vStartPosition[2] - e->transform->position[2];
  m_vReturnVec[3] = 1.0f;
  const float dist = sqrtf(m_vReturnVec[0] * m_vReturnVec[0] + m_vReturnVec[2] * m_vReturnVec[2]);
  // The guard avoids dividing by zero when the enemy stands exactly at home.
  if (dist > 0.0f) m_vReturnVec[0] /= dist, m_vReturnVec[2] /= dist;
  if (dist > TETHER_HOME_DISTANCE) {
    float* v = e->movingTransform->velocityPer60th;
    for (int k = 0; k < 3; ++k) v[k] = m_vReturnVec[k] * TETHERED_ENEMY_CHASE_MOVE_SCALE * e->m_fAttackSpeed;
  } else {
    // Arrival counts from 150 units out, so the enemy settles near its home position rather than
    // on top of it.
    Stop();
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherIdleAtStart);
  }
}

// --- Daze -----------------------------------------------------------------------------------------

void CTetherStateDaze::GainFocus() {
  const float TETHER_CHOKE_VEL_XZ = 40.0f, TETHER_CHOKE_VEL_Y = 0.0f;
  CTetheredEnemyState::GainFocus();
  CPropTetheredEnemy* e = m_pxEnemy;
  Play(ETETHERED_ENEMY_ANIM_CHOKE, EFANIMLOOPSTYLE_NONE);
  m_eDazeState = ETETHERED_DAZE_CHOKING;
  m_fRockLoopTime = 0.0f;
  // The enemy is thrown back towards home at 40 units per sixtieth, whatever caused the daze.
  m_vVel[0] = e->m_vStartPosition[0] - e->transform->position[0];
  m_vVel[1] = 0.0f;
  m_vVel[2] = e->m_vStartPosition[2] - e->transform->position[2];
  m_vVel[3] = 1.0f;
  // At home itself there is no direction to scale, so the velocity stays zero and it chokes where
  // it stands.
  if (m_vVel[0] != 0.0f || m_vVel[2] != 0.0f) bmVanillaVectorScaleToLength(m_vVel, m_vVel, TETHER_CHOKE_VEL_XZ);
  m_vVel[1] = TETHER_CHOKE_VEL_Y;
  m_vVel[3] = 1.0f;
  memcpy(e->movingTransform->velocityPer60th, m_vVel, sizeof m_vVel);
}

void CTetherStateDaze::Update() {
  const float TETHER_DAZE_INERTIA = 0.8f;
  CPropTetheredEnemy* e = m_pxEnemy;
  // Runs one way through choking, two seconds of rocking and getting up; GainFocus sets it back to
  // choking on each entry. The choke and get-up steps last as long as their animations, so
  // changing those changes the length of the daze.
  switch (m_eDazeState) {
    case ETETHERED_DAZE_CHOKING:
      if (Ended(ETETHERED_ENEMY_ANIM_CHOKE)) {
        m_eDazeState = ETETHERED_DAZE_LOOPROCK;
        Play(ETETHERED_ENEMY_ANIM_ROCK, EFANIMLOOPSTYLE_SEGMENT);
      }
      break;
    case ETETHERED_DAZE_LOOPROCK:
      m_fRockLoopTime += CFSystem::deltaTSeconds;
      if (m_fRockLoopTime > TETHER_ROCK_TIME) {
        Play(ETETHERED_ENEMY_ANIM_GETUP, EFANIMLOOPSTYLE_NONE);
        m_eDazeState = ETETHERED_DAZE_GETUP;
      }
      break;
    case ETETHERED_DAZE_GETUP:
      // It goes back to chasing rather than to its idle; the chase then decides between biting,
      // following and giving up.
      if (Ended(ETETHERED_ENEMY_ANIM_GETUP)) e->m_xStateSystem.ChangeToState(&e->m_xStates.xTetherChase);
      break;
  }
  const float k = Damping(TETHER_DAZE_INERTIA);
  // The throw fades by a fifth each sixtieth: from 40 to 32, then 25.6, and about 4.3 after ten.
  for (int i = 0; i < 3; ++i) m_vVel[i] *= k;
  // The velocity is overwritten from the state's own copy on each update, so a push given to the
  // enemy elsewhere does not build up while it is dazed.
  memcpy(e->movingTransform->velocityPer60th, m_vVel, sizeof m_vVel);
}
