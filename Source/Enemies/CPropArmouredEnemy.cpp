/*
 * Runs a shielded enemy on top of the patrolling one, adding stun, knock-back and death states to
 * the state machine it inherits. Hit is where a blow comes in: it picks a state or takes one
 * health, and leaves any push in m_vHitForce, which the knock-back and death states spend on their
 * first update. The stun state raises m_boVulnerable while it has focus, and only then can a melee
 * blow count. The extra states are made in the last fixup pass; until then Hit and RequestDeath do
 * nothing. Stun and knock-back lead back to the inherited attack state, while death locks the
 * machine.
 */
#include "CPropArmouredEnemy.h"

#include <math.h>
#include <string.h>

#include "Effects/Graphics.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

const float ARMOURED_ENEMY_STUN_TIME = 3.0f;
const float ARMOURED_ENEMY_STUN_EFFECT_OFF_TIME = 1.0f;
const float ARMOURED_ENEMY_KNOCKBACK_TIME = 1.0f;
/// The share of a sprint's or butt bounce's force that pushes a super-armoured enemy back.
static const float ARMOURED_ENEMY_KNOCKBACK_SCALE = 0.8f;
/// The knock-back rises at this speed (per sixtieth) when it starts.
static const float ARMOURED_ENEMY_KNOCKBACK_LIFT = 10.0f;
/// A melee hit counts when the orientation from the player to the enemy and the enemy's own agree
/// less than this (the enemy faces the player within 60 degrees either side).
static const float ARMOURED_ENEMY_FRONT_DOT = 0.5f;
/// The killing blow's knock-back: its slope and its speed.
static const float ARMOURED_ENEMY_DEATH_LIFT = 0.7f;
static const float ARMOURED_ENEMY_DEATH_FORCE = 1200.0f;
/// The turn speed of the class is scaled by this into radians per sixtieth.
static const float ARMOURED_ENEMY_TURN_SCALE = 0.06f;
static const float ARMOURED_ENEMY_STUN_SOUND_MIN = 300.0f, ARMOURED_ENEMY_STUN_SOUND_MAX = 3000.0f;

// The order is that of EArmouredEnemyAnims, so an entry moved here must move there too. Some slots
// share a clip: walk and run both play "walk", and the melee attack and the shield block both play
// "shockwave_slam". The inherited states index this table with their own enum, so the low slots
// must go on suiting them.
static const char* const kArmouredAnims[EARMOURED_ENEMY_ANIM_ARMOURED_NOOF] = {
    "breathe", "walk",      "walk",           "shockwave_slam", "hit",        "hitbig", nullptr,   "hit",
    "breathe_guard", "turn_guard", "shockwave_slam", "dead", "stun_start", "stun",   "stun_end"};

CPropArmouredEnemy::CPropArmouredEnemy()
    : m_boVulnerable(0),
      m_boSuperArmoured(0),
      m_nShieldSmashEffectCRC(0),
      m_pxArmouredStates(nullptr),
      m_fTurnSpeed(0.0f),
      m_pxStunnedEffect(nullptr) {
  // Zero lets this enemy register with the attack list; its death state sets the flag to 1.
  m_boExcludeFromList = 0;
}

CPropArmouredEnemy::~CPropArmouredEnemy() {
  // The machine must not be left pointing at a state that is gone.
  if (m_pxArmouredStates) {
    Util_CState* s = m_xStateSystem.m_currentState;
    if (s == &m_pxArmouredStates->xStun || s == &m_pxArmouredStates->xDeath || s == &m_pxArmouredStates->xKnockBack)
      m_xStateSystem.ClearState();
    // A change still waiting could name one of the three states as well, so it is dropped before
    // they are deleted.
    m_xStateSystem.m_nextState = nullptr;
  }
  delete m_pxArmouredStates;
}

// Null when there is no entity class or it is of another kind; the fixup then keeps the
// constructor's values: turn speed 0, no super armour and no stunned effect.
CECArmouredEnemy* CPropArmouredEnemy::ArmouredEnemyInfo() const {
  return entityClass ? dynamic_cast<CECArmouredEnemy*>(entityClass) : nullptr;
}

void CPropArmouredEnemy::CreateAnimLookups() {
  // Allocated once, with room for all 15 armoured entries, and refilled on a repeated call. A slot
  // without a name, such as the attack start, gets CRC 0.
  if (!m_pnEnemyAnimCRCs) m_pnEnemyAnimCRCs = new ("File", 0, 0x1001) unsigned int[EARMOURED_ENEMY_ANIM_ARMOURED_NOOF];
  for (int i = 0; i < EARMOURED_ENEMY_ANIM_ARMOURED_NOOF; ++i)
    m_pnEnemyAnimCRCs[i] = kArmouredAnims[i] ? bkStringCRC(kArmouredAnims[i], 0) : 0u;
}

void CPropArmouredEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPatrollingEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (CECArmouredEnemy* info = ArmouredEnemyInfo()) {
      m_fTurnSpeed = info->turnSpeed;
      m_boSuperArmoured = info->superArmoured;
      m_pxStunnedEffect = info->stunnedEffect.Node();
    }
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // The check keeps a repeated last pass from replacing states the machine may already be using.
  if (!m_pxArmouredStates) {
    m_pxArmouredStates = new ("File", 0, 0x1001) CArmouredEnemyStates();
    m_pxArmouredStates->xStun.Setup("Stun", &m_xStateSystem);
    m_pxArmouredStates->xDeath.Setup("Death", &m_xStateSystem);
    m_pxArmouredStates->xKnockBack.Setup("Knockback", &m_xStateSystem);
  }
  m_nShieldSmashEffectCRC = bkStringCRC("shield smash", 0);
}

void CPropArmouredEnemy::PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) {
  // The table ends at this count, so a higher index would read past it.
  if (i_nEnumElement >= EARMOURED_ENEMY_ANIM_ARMOURED_NOOF) return;
  CPropPlatformEnemy::PlayAnimByEnum(i_nEnumElement, i_eLoopStyle);
}

float CPropArmouredEnemy::GetTurnSpeed() { return m_fTurnSpeed * ARMOURED_ENEMY_TURN_SCALE; }

int CPropArmouredEnemy::IsStunned() const {
  return m_pxArmouredStates && m_xStateSystem.m_currentState == &m_pxArmouredStates->xStun;
}

// The wish is noted before the stun check, so it is kept even when the change is refused. The
// refusal lets the stun play through its end animation, after which the stun state itself moves on
// to the attack.
int CPropArmouredEnemy::ChangeToAttack(int boForceAttackState) {
  m_boAttacking = 1;
  if (IsStunned()) return 0;
  return CPropPatrollingEnemy::ChangeToAttack(boForceAttackState);
}

int CPropArmouredEnemy::ChangeToRetreat() {
  m_boAttacking = 0;
  if (IsStunned()) return 0;
  return CPropPatrollingEnemy::ChangeToRetreat();
}

// The lock and the defeated flag are set only once the change is accepted, so a refused request
// leaves the enemy as it was. The death state's GainFocus sets both again.
void CPropArmouredEnemy::RequestDeath() {
  if (!m_pxArmouredStates) return;
  if (!m_xStateSystem.ChangeToState(&m_pxArmouredStates->xDeath)) return;
  m_xStateSystem.m_boLockState = 1;
  m_boDefeated = 1;
}

void CPropArmouredEnemy::RecheckHealth() {
  if (m_fHealth <= 0.0f) RequestDeath();
}

// Returns 1 only for the blow that kills. The damage argument is unnamed and unused: a counted
// blow costs one health whatever its strength.
int CPropArmouredEnemy::Hit(EPSEHitType hitType, CPropBase*, float* force, float*, float) {
  if (!m_pxArmouredStates) return 0;
  const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (hitType == EPSEHIT_TYPE_PLAYER_SPRINT || hitType == EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE) {
    // Without super armour the sprint or butt bounce opens the stun, and its force is ignored.
    // With it the enemy never becomes vulnerable here, but is pushed back with 0.8 of the force:
    // 600 becomes 480.
    if (!m_boSuperArmoured) {
      m_xStateSystem.ChangeToState(&m_pxArmouredStates->xStun);
      return 0;
    }
    if (force) {
      for (int k = 0; k < 3; ++k) m_vHitForce[k] = force[k] * ARMOURED_ENEMY_KNOCKBACK_SCALE;
    } else {
      memcpy(m_vHitForce, none, sizeof none);
    }
    m_xStateSystem.ChangeToState(&m_pxArmouredStates->xKnockBack);
    return 0;
  }
  if (hitType != EPSEHIT_TYPE_PLAYER_MELEE || !m_boVulnerable) return 0;
  // Only a blow from in front gets past the shield.
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform || !transform) return 0;
  // The height difference is left out, so only the heading is compared and a blow from a step
  // above or below is judged alike.
  float away[4] = {transform->position[0] - player->transform->position[0], 0.0f,
                   transform->position[2] - player->transform->position[2], 1.0f};
  float q[4];
  bmVanillaDirectionToQuat(q, away, 0.0f);
  const float* o = transform->orientation;
  // For turns about the vertical the dot product is the cosine of half the angle between the
  // headings. An enemy facing the player stands 180 degrees from the away direction, giving 0, and
  // the blow counts; one with its back turned gives 1 and the blow is refused. The limit 0.5 is
  // met at 120 degrees.
  if (q[0] * o[0] + q[1] * o[1] + q[2] * o[2] + q[3] * o[3] >= ARMOURED_ENEMY_FRONT_DOT) return 0;
  m_fHealth -= 1.0f;
  if (m_fHealth > 0.0f) {
    // Going to the hit state ends the stun, whose LoseFocus clears m_boVulnerable, so the enemy
    // has to be stunned again before the next blow counts. The hit state then forces an attack.
    m_xStateSystem.ChangeToState(&m_xStates.xHit);
    return 0;
  }
  // A missing or practically zero force has no direction to normalise, so the body gets no push at
  // all.
  const bool still = !force || (fabsf(force[0]) <= 1.0e-6f && fabsf(force[1]) <= 1.0e-6f && fabsf(force[2]) <= 1.0e-6f);
  if (still) {
    memcpy(m_vHitForce, none, sizeof none);
  } else {
    // Only the direction of the force matters, and its own height is replaced by a fixed lift of
    // 0.7 * 1200 = 840. A force of (3, 4, 0) normalises to (0.6, 0.8, 0) and gives (720, 840, 0).
    float d[4] = {force[0], force[1], force[2], 1.0f};
    bmVanillaVectorNorm(d, d);
    m_vHitForce[0] = d[0] * ARMOURED_ENEMY_DEATH_FORCE;
    m_vHitForce[1] = ARMOURED_ENEMY_DEATH_LIFT * ARMOURED_ENEMY_DEATH_FORCE;
    m_vHitForce[2] = d[2] * ARMOURED_ENEMY_DEATH_FORCE;
  }
  // The push has to be stored before this call, because the death state reads m_vHitForce.
  if (!m_boDefeated) RequestDeath();
  return 1;
}

// --- States ---------------------------------------------------------------------------------------

CPropArmouredEnemy* CArmouredStateStunned::Armoured() const { return static_cast<CPropArmouredEnemy*>(m_pxEnemy); }

void CArmouredStateStunned::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  CPropArmouredEnemy* e = Armoured();
  m_fStunTime = ARMOURED_ENEMY_STUN_TIME;
  e->PlayAnimByEnum(EARMOURED_ENEMY_ANIM_STUN_START, EFANIMLOOPSTYLE_NONE);
  m_eStunState = EARMOURED_ENEMY_STUN_START;
  // Vulnerable from the first frame of the start animation until LoseFocus, so the end animation
  // is still open to blows.
  e->m_boVulnerable = 1;
  if (e->m_pxStunnedEffect)
    UtilSwitchOnEffectRecursive(e->m_pxStunnedEffect, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  e->PlaySoundAtEnemy(bkStringCRC("s_nme_stun.wav", 0), 0, ARMOURED_ENEMY_STUN_SOUND_MIN, ARMOURED_ENEMY_STUN_SOUND_MAX);
}

void CArmouredStateStunned::Update() {
  CPropArmouredEnemy* e = Armoured();
  // Set to zero on each update, so the enemy stands still through all three stages; the vertical
  // speed is left alone.
  e->movingTransform->velocityPer60th[0] = 0.0f;
  e->movingTransform->velocityPer60th[2] = 0.0f;
  switch (m_eStunState) {
    case EARMOURED_ENEMY_STUN_START:
      if (!e->IsAnimPlaying(e->m_pnEnemyAnimCRCs[EARMOURED_ENEMY_ANIM_STUN_START])) {
        e->PlayAnimByEnum(EARMOURED_ENEMY_ANIM_STUN, EFANIMLOOPSTYLE_SEGMENT);
        m_eStunState = EARMOURED_ENEMY_STUN;
      }
      break;
    case EARMOURED_ENEMY_STUN:
      // The three seconds run only in the looping stage; the start and end animations come on top.
      // The effect goes out when one second is left, two seconds into the loop, and the end
      // animation starts at zero.
      m_fStunTime -= CFSystem::deltaTSeconds;
      if (m_fStunTime <= 0.0f) {
        e->PlayAnimByEnum(EARMOURED_ENEMY_ANIM_STUN_END, EFANIMLOOPSTYLE_NONE);
        m_eStunState = EARMOURED_ENEMY_STUN_END;
      } else if (m_fStunTime <= ARMOURED_ENEMY_STUN_EFFECT_OFF_TIME && e->m_pxStunnedEffect) {
        UtilSwitchOffEffectRecursive(e->m_pxStunnedEffect, 0, 0, 0);
      }
      break;
    case EARMOURED_ENEMY_STUN_END:
      if (!e->IsAnimPlaying(e->m_pnEnemyAnimCRCs[EARMOURED_ENEMY_ANIM_STUN_END]))
        e->m_xStateSystem.ChangeToState(&e->m_xStates.xAttack);
      break;
  }
}

// Runs however the stun ends, so a blow or death that cuts it short also closes the vulnerable
// window and puts out the effect.
void CArmouredStateStunned::LoseFocus() {
  CPropArmouredEnemy* e = Armoured();
  e->m_boVulnerable = 0;
  if (e->m_pxStunnedEffect) UtilSwitchOffEffectRecursive(e->m_pxStunnedEffect, 0, 0, 0);
}

void CSuperArmouredStateKnockback::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  m_boStartHit = 1;
  m_fTimeInState = 0.0f;
  m_pxEnemy->PlayAnimByEnum(EARMOURED_ENEMY_ANIM_STUN, EFANIMLOOPSTYLE_SEGMENT);
}

void CSuperArmouredStateKnockback::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  if (m_boStartHit) {
    float* v = e->movingTransform->velocityPer60th;
    // Turns the stored push into a speed per sixtieth by the frame time: 480 in a frame of 1/60
    // second gives 8.
    for (int k = 0; k < 3; ++k) v[k] = e->m_vHitForce[k] * CFSystem::deltaTSeconds;
    // Replaces the height the loop has just written, so the lift is the same for any force.
    v[1] = ARMOURED_ENEMY_KNOCKBACK_LIFT;
    m_boStartHit = 0;
  }
  m_fTimeInState += CFSystem::deltaTSeconds;
  if (m_fTimeInState > ARMOURED_ENEMY_KNOCKBACK_TIME) e->m_xStateSystem.ChangeToState(&e->m_xStates.xAttack);
}

void CArmouredStateDeath::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  CPropPatrollingEnemy* e = m_pxEnemy;
  e->PlayAnimByEnum(EARMOURED_ENEMY_ANIM_DEATH, EFANIMLOOPSTYLE_SEGMENT);
  e->DisableBoundingArea();
  e->m_boDefeated = 1;
  m_boStartHit = 1;
  e->LeaveAttackList();
  // As the patrolling death does: a dead enemy must not register with the attack list again, or its
  // entry would outlive it and keep spending the budget that live enemies need.
  e->m_boExcludeFromList = 1;
  e->m_xStateSystem.m_boLockState = 1;
}

// The knock-back is handed over once, on the first update; after that only the dead time goes on
// counting.
void CArmouredStateDeath::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  e->m_fDeadTime += CFSystem::deltaTSeconds;
  if (m_boStartHit) {
    m_boStartHit = 0;
    e->Character_SetVelocity(e->m_vHitForce, 1, 0);
  }
}
