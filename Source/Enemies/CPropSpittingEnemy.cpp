/*
 * Runs an enemy that cycles between hiding and attacking, each step a state that plays an
 * animation and moves on when it ends. From hidden idle it appears, then fires if the player is in
 * range or looks around if not. Firing leads to a taunting idle and then to hiding; looking around
 * leads straight to hiding. The idle state serves both ends of the cycle, and m_boHiding, set by
 * the appear and hide states, tells it which one it is in. Hits break in from outside through
 * RecheckHealth.
 */
#include "CPropSpittingEnemy.h"

#include <string.h>

#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"

const float SPITTING_ENEMY_FIRST_WAIT_MAX = 15.0f;
const float SPITTING_ENEMY_TAUNT_TIME = 4.0f;
/// The body's collision groups: it answers enemy projectiles and the world only.
static const int SPITTING_ENEMY_GROUP_MASK = (int)0xFFFF0000, SPITTING_ENEMY_GROUPS = 0x04000000;
static const int SPITTING_ENEMY_EXCLUDE_MASK = (int)0xFFFF0000, SPITTING_ENEMY_EXCLUDE = (int)0xFFD70000;

// The order must match the animation enum, because the CRCs are stored and looked up by these
// indices.
static const char* const kSpittingAnims[ESPITTING_ENEMY_ANIM_NOOF] = {
    "hide", "stand", "hiding", "attack", "look", "taunt", "taunt_start", "taunt_end", "hit", "dead", "hit_death"};

// It starts out hidden, so the first idle state waits under cover instead of taunting.
CPropSpittingEnemy::CPropSpittingEnemy() : m_boHiding(1), m_boAllowVerticalShots(0), m_fSightRangeSqr(0.0f), m_fHideTime(0.0f) {}

CPropSpittingEnemy::~CPropSpittingEnemy() {
  // The states go before the machine that points at them.
  m_xStateSystem.ClearState();
  // A change still pending is dropped too, as it would point at a state that is about to be
  // destroyed.
  m_xStateSystem.m_nextState = nullptr;
}

CECSpittingEnemy* CPropSpittingEnemy::SpittingEnemyInfo() const {
  return entityClass ? dynamic_cast<CECSpittingEnemy*>(entityClass) : nullptr;
}

void CPropSpittingEnemy::CreateAnimLookups() {
  // The table is allocated once; a further call refills the same array.
  if (!m_pnEnemyAnimCRCs) m_pnEnemyAnimCRCs = new ("File", 0, 0x1001) unsigned int[ESPITTING_ENEMY_ANIM_NOOF];
  for (int i = 0; i < ESPITTING_ENEMY_ANIM_NOOF; ++i) m_pnEnemyAnimCRCs[i] = bkStringCRC(kSpittingAnims[i], 0);
}

void CPropSpittingEnemy::PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) {
  if (i_nEnumElement >= ESPITTING_ENEMY_ANIM_NOOF) return;
  CPropPlatformEnemy::PlayAnimByEnum(i_nEnumElement, i_eLoopStyle);
}

void CPropSpittingEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatformEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (CECSpittingEnemy* info = SpittingEnemyInfo()) {
      m_fHideTime = info->hideTime;
      // Stored squared, to be compared with a squared distance: a range of 300 becomes 90000.
      m_fSightRangeSqr = info->sightRange * info->sightRange;
    }
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // The idle state's machine pointer shows whether the states were set up before, so a repeated
  // fix-up skips this. Setup must come before the change to idle, because the states use the enemy
  // pointer it fills in without checking it.
  if (!m_xStates.xIdle.m_stateSystem) {
    m_xStates.xHide.Setup("Eek Hide!", &m_xStateSystem);
    m_xStates.xAppear.Setup("Boo!", &m_xStateSystem);
    m_xStates.xIdle.Setup("Idle", &m_xStateSystem);
    m_xStates.xFire.Setup("Fire", &m_xStateSystem);
    m_xStates.xLookAround.Setup("Look Around", &m_xStateSystem);
    m_xStates.xGetHit.Setup("Get Hit", &m_xStateSystem);
    m_xStates.xDeath.Setup("Deaths", &m_xStateSystem);
  }
  m_xStateSystem.ChangeToState(&m_xStates.xIdle);
  if (_TBBody* b = Body(); b && b->cNode)
    bcCollisionNodeSetCollisionGroups(b->cNode, SPITTING_ENEMY_GROUP_MASK, SPITTING_ENEMY_GROUPS,
                                      SPITTING_ENEMY_EXCLUDE_MASK, SPITTING_ENEMY_EXCLUDE, 1, 1);
}

// Each enemy projectile costs one point, whatever damage is passed in; other hits are ignored.
// With a health of 2, the first hit leads to the hit state and the second to death.
int CPropSpittingEnemy::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  if (hitType != EPSEHIT_TYPE_ENEMY_PROJECTILE) return 0;
  m_fHealth -= 1.0f;
  RecheckHealth();
  return 0;
}

void CPropSpittingEnemy::RecheckHealth() {
  if (m_fHealth <= 0.0f)
    m_xStateSystem.ChangeToState(&m_xStates.xDeath);
  else
    m_xStateSystem.ChangeToState(&m_xStates.xGetHit);
}

int CPropSpittingEnemy::UserFunction1(void* i_pParms) {
  // Caught in its death animation it is saved as dead, so that a restore does not bring it back.
  if (m_xStates.xDeath.m_stateSystem && m_xStates.xDeath.IsActive()) m_boDefeated = 1;
  return CPropPlatformEnemy::UserFunction1(i_pParms);
}

int CPropSpittingEnemy::UserFunction2(void* i_pParms) {
  if (!CPropPlatformEnemy::UserFunction2(i_pParms)) return 0;
  // Set before the change to idle, which reads it on gaining focus. The place in the cycle is not
  // restored: a living enemy starts again from hiding.
  m_boHiding = 1;
  if (m_boDefeated) {
    // Brings a defeated enemy to the same condition in which the death state leaves it: invisible,
    // disabled and out of the simulation.
    ShowNode(0);
    EnableNode(0);
    ExcludeFromSimulation(1);
  } else {
    m_xStateSystem.ChangeToState(&m_xStates.xIdle);
  }
  return 1;
}

// --- States ---------------------------------------------------------------------------------------

void CSpittingEnemyState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  // Neither cast is checked: the machine must be an enemy state system whose enemy is a spitting
  // enemy. The player is looked up once here and may be null, so the states test it before use.
  CEnemyStateSystem* system = static_cast<CEnemyStateSystem*>(stateSystem);
  m_pxEnemy = system ? static_cast<CPropSpittingEnemy*>(system->m_pxEnemy) : nullptr;
  m_pxTarget = g_globalData.m_axMainCharacters[0];
}

void CSpittingEnemyState::Play(int anim, EFAnimLoopStyle loop) { m_pxEnemy->PlayAnimByEnum(anim, loop); }

int CSpittingEnemyState::Ended(int anim) const {
  // Means "not playing now", so it is also true for an animation that never started. Without a CRC
  // table it is true as well, and the states move on instead of waiting forever.
  return !m_pxEnemy->m_pnEnemyAnimCRCs || !m_pxEnemy->IsAnimPlaying(m_pxEnemy->m_pnEnemyAnimCRCs[anim]);
}

void CSpittingStateIdle::GainFocus() {
  m_boEndingTaunt = 0;
  if (m_pxEnemy->m_boHiding) {
    Play(ESPITTING_ENEMY_ANIM_HIDING, EFANIMLOOPSTYLE_SEGMENT);
    if (m_boInit) {
      // The first wait is random, up to 15 seconds, so that enemies loaded together do not appear
      // in step. A random value of 16384 gives about 7.5 seconds. Later waits use the entity's
      // hide time.
      m_fIdleTimer = (float)bmVanillaRand() * (1.0f / 32767.0f) * SPITTING_ENEMY_FIRST_WAIT_MAX;
      m_boInit = 0;
    } else {
      m_fIdleTimer = m_pxEnemy->m_fHideTime;
    }
  } else {
    m_fIdleTimer = SPITTING_ENEMY_TAUNT_TIME;
    Play(ESPITTING_ENEMY_ANIM_TAUNT_START, EFANIMLOOPSTYLE_NONE);
  }
}

void CSpittingStateIdle::Update() {
  CPropSpittingEnemy* e = m_pxEnemy;
  m_fIdleTimer -= CFSystem::deltaTSeconds;
  // The looping taunt follows once the start animation is over. The ending flag keeps it from
  // starting again over the closing animation.
  if (!e->m_boHiding && !m_boEndingTaunt && Ended(ESPITTING_ENEMY_ANIM_TAUNT) && Ended(ESPITTING_ENEMY_ANIM_TAUNT_START))
    Play(ESPITTING_ENEMY_ANIM_TAUNT, EFANIMLOOPSTYLE_SEGMENT);
  if (m_fIdleTimer >= 0.0f) return;
  if (e->m_boHiding) {
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xAppear);
    if (m_pxTarget && m_pxTarget->transform && e->transform && e->nextTransform) {
      // The enemy turns to the player once, as it comes out. The height difference is zeroed so
      // that it stays upright, and the new orientation goes into the next transform, which is
      // marked dirty.
      float d[4] = {m_pxTarget->transform->position[0] - e->transform->position[0], 0.0f,
                    m_pxTarget->transform->position[2] - e->transform->position[2], 1.0f};
      bmVanillaDirectionToQuat(e->nextTransform->orientation, d, 0.0f);
      e->nextTransform->flags.dirtyTransform = 1;
    }
  } else if (!m_boEndingTaunt) {
    Play(ESPITTING_ENEMY_ANIM_TAUNT_END, EFANIMLOOPSTYLE_NONE);
    // Leaving a taunt takes two steps: play the closing animation, then hide on a later update
    // when it has ended.
    m_boEndingTaunt = 1;
  } else if (Ended(ESPITTING_ENEMY_ANIM_TAUNT_END)) {
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xHide);
  }
}

void CSpittingStateAppear::GainFocus() {
  Play(ESPITTING_ENEMY_ANIM_STAND, EFANIMLOOPSTYLE_NONE);
  m_pxEnemy->m_boHiding = 0;
}

void CSpittingStateAppear::Update() {
  CPropSpittingEnemy* e = m_pxEnemy;
  if (!Ended(ESPITTING_ENEMY_ANIM_STAND)) return;
  const bool inSight = m_pxTarget && m_pxTarget->transform && e->transform &&
                       bmVectorXZSquaredDistance(m_pxTarget->transform->position, e->transform->position) <
                           e->m_fSightRangeSqr;
  // The cast gives both branches a common pointer type; the two state classes have none of their
  // own. A missing player counts as out of sight.
  e->m_xStateSystem.ChangeToState(inSight ? (Util_CState*)&e->m_xStates.xFire : &e->m_xStates.xLookAround);
}

void CSpittingStateFire::GainFocus() {
  Play(ESPITTING_ENEMY_ANIM_ATTACK, EFANIMLOOPSTYLE_NONE);
  if (m_pxTarget && m_pxTarget->transform)
    memcpy(m_pxEnemy->m_vProjectileTarget, m_pxTarget->transform->position, sizeof(TBVector));
}

void CSpittingStateFire::Update() {
  // m_boHiding is still 0 here, so the idle state taunts in the open for four seconds before the
  // enemy hides.
  if (Ended(ESPITTING_ENEMY_ANIM_ATTACK)) m_pxEnemy->m_xStateSystem.ChangeToState(&m_pxEnemy->m_xStates.xIdle);
}

void CSpittingStateLookAround::GainFocus() { Play(ESPITTING_ENEMY_ANIM_LOOKABOUT, EFANIMLOOPSTYLE_NONE); }

void CSpittingStateLookAround::Update() {
  if (Ended(ESPITTING_ENEMY_ANIM_LOOKABOUT)) m_pxEnemy->m_xStateSystem.ChangeToState(&m_pxEnemy->m_xStates.xHide);
}

void CSpittingStateHide::GainFocus() {
  Play(ESPITTING_ENEMY_ANIM_HIDE, EFANIMLOOPSTYLE_NONE);
  // Set as the animation begins, so that the idle state that follows waits under cover.
  m_pxEnemy->m_boHiding = 1;
}

void CSpittingStateHide::Update() {
  if (Ended(ESPITTING_ENEMY_ANIM_HIDE)) m_pxEnemy->m_xStateSystem.ChangeToState(&m_pxEnemy->m_xStates.xIdle);
}

void CSpittingStateGetHit::GainFocus() { Play(ESPITTING_ENEMY_ANIM_GET_HIT, EFANIMLOOPSTYLE_NONE); }

void CSpittingStateGetHit::Update() {
  // A hit cuts short whatever the enemy was doing and sends it into hiding, without a taunt.
  if (Ended(ESPITTING_ENEMY_ANIM_GET_HIT)) m_pxEnemy->m_xStateSystem.ChangeToState(&m_pxEnemy->m_xStates.xHide);
}

void CSpittingStateDeath::GainFocus() { Play(ESPITTING_ENEMY_ANIM_HIT_DEATH, EFANIMLOOPSTYLE_NONE); }

void CSpittingStateDeath::Update() {
  CPropSpittingEnemy* e = m_pxEnemy;
  if (!Ended(ESPITTING_ENEMY_ANIM_HIT_DEATH)) return;
  // Nothing is switched off before the animation has ended, so the death stays visible. No further
  // state follows.
  e->m_boDefeated = 1;
  e->nodeFlags.enabled = 0;
  e->nodeFlags.visible = 0;
  e->ExcludeFromSimulation(1);
}
