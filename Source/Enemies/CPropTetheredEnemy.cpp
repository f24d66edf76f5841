/*
 * Runs an enemy chained to a peg: its setup, its answers to hits and touches, and its removal.
 * Loading copies the class settings, wires seven states to the inherited state system and starts
 * the first; after that the states steer the enemy, while the code here forces the daze state from
 * outside them. Hits and body contacts feed two timers, one for puffing and one for touching the
 * player, and each triggers its effect once it passes its limit. The states read the home
 * position, chain length and attack speed stored here, so those must be filled before the first
 * state starts.
 */
#include "CPropTetheredEnemy.h"

#include <math.h>
#include <string.h>

#include "Effects/CEffectManager.h"
#include "Effects/CChainEffect.h"
#include "Game/CGlobalData.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

const float TETHERED_ENEMY_CONTACT_TIME = 0.2f;
const float TETHERED_ENEMY_BLOWN_TIME = 1.0f;

// Entries stand in the order of ETetheredEnemyAnims, because the enum value is the index into the
// table of name hashes.
static const char* const kTetheredAnims[ETETHERED_ENEMY_ANIM_NOOF] = {"breathe", "move", "movefast",
                                                                      "choke",   "rock", "getup"};

CPropTetheredEnemy::CPropTetheredEnemy()
    : m_pxChain(nullptr),
      m_pxPeg(nullptr),
      m_fSightRange(0.0f),
      m_vAttackPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_vStartPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_fContactTime(0.0f),
      m_fBlownTime(0.0f),
      m_fTetherLength(0.0f),
      m_fAttackSpeed(0.0f),
      m_nDeathEffectCRC(bkStringCRC("enemy_pop_effect", 0)) {}

CPropTetheredEnemy::~CPropTetheredEnemy() {
  // The states are members of this class and are destroyed before the inherited state system, so
  // both its current and its pending state are dropped first; otherwise it would be left pointing
  // at dead objects.
  m_xStateSystem.ClearState();
  m_xStateSystem.m_nextState = nullptr;
}

CECTetheredEnemy* CPropTetheredEnemy::TetheredEnemyInfo() const {
  return entityClass ? dynamic_cast<CECTetheredEnemy*>(entityClass) : nullptr;
}

void CPropTetheredEnemy::CreateAnimLookups() {
  // The table is allocated once and refilled on later calls, so calling this again does not leak
  // it.
  if (!m_pnEnemyAnimCRCs) m_pnEnemyAnimCRCs = new ("File", 0, 0x1001) unsigned int[ETETHERED_ENEMY_ANIM_NOOF];
  for (int i = 0; i < ETETHERED_ENEMY_ANIM_NOOF; ++i) m_pnEnemyAnimCRCs[i] = bkStringCRC(kTetheredAnims[i], 0);
}

void CPropTetheredEnemy::PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) {
  if (i_nEnumElement >= ETETHERED_ENEMY_ANIM_NOOF) return;
  CPropPlatformEnemy::PlayAnimByEnum(i_nEnumElement, i_eLoopStyle);
}

void CPropTetheredEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatformEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (CECTetheredEnemy* info = TetheredEnemyInfo()) {
      m_fTetherLength = info->tetherLength;
      m_fAttackSpeed = info->attackSpeed;
      m_fSightRange = info->sightRange;
      m_pxChain = dynamic_cast<CChainEffect*>(info->tether.Node());
      m_pxPeg = dynamic_cast<CPropBase*>(info->peg.Node());
    }
    m_fBlownTime = 0.0f;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // This list and kNames are parallel: entry i of one names entry i of the other, so a new state
  // must go into both, and into the counts.
  CTetheredEnemyState* const states[7] = {&m_xStates.xTetherIdleAtStart, &m_xStates.xTetherIdleAtRange,
                                          &m_xStates.xTetherChase,       &m_xStates.xTetherCharge,
                                          &m_xStates.xTetherBite,        &m_xStates.xTetherDaze,
                                          &m_xStates.xTetherReturn};
  static const char* const kNames[7] = {"Idle At Start", "Idle At Range", "Chase", "Charge", "Bite", "Daze", "Return"};
  // The first state's system pointer stands for all seven, so a repeated last pass does not set
  // the states up twice.
  if (!m_xStates.xTetherIdleAtStart.m_stateSystem)
    for (int i = 0; i < 7; ++i) states[i]->Setup(kNames[i], &m_xStateSystem);
  // Home is the peg when it has a transform, otherwise the spot where the enemy itself was placed.
  const CFWorldNode* home = m_pxPeg && m_pxPeg->transform ? m_pxPeg : this;
  if (home->transform) memcpy(m_vStartPosition, home->transform->position, sizeof m_vStartPosition);
  SetContactCallback(TetheredContactCallback);
  m_xStateSystem.ChangeToState(&m_xStates.xTetherIdleAtStart);
}

void CPropTetheredEnemy::Update() {
  CPropPlatformEnemy::Update();
  // A puff hit adds two frame times and this update takes one off, so a puff on every frame gains
  // one second per second: at 60 frames a second about 60 such frames cause the daze. When puffing
  // stops, the total drains at the same rate.
  if (m_fBlownTime > TETHERED_ENEMY_BLOWN_TIME) {
    m_fBlownTime = 0.0f;
    m_xStateSystem.ChangeToState(&m_xStates.xTetherDaze);
  }
  if (m_fBlownTime > 0.0f) m_fBlownTime -= CFSystem::deltaTSeconds;
}

int CPropTetheredEnemy::CalculateBounds() {
  const int result = CPropBase::CalculateBounds();
  if (!m_pxChain) return result;
  float diagonal = 0.0f;
  // The box grows by the chain length at both ends of each axis, and the radius becomes the full
  // diagonal of the grown box. A 20-unit cube with a chain of 100 gets sides of 220 and a radius
  // of about 381.
  for (int k = 0; k < 3; ++k) {
    bounds.min[k] -= m_fTetherLength;
    bounds.max[k] += m_fTetherLength;
    const float side = bounds.max[k] - bounds.min[k];
    diagonal += side * side;
  }
  boundingRadius = sqrtf(diagonal);
  return result;
}

int CPropTetheredEnemy::UserFunction2(void* i_pParms) {
  if (!CPropPlatformEnemy::UserFunction2(i_pParms)) return 0;
  if (m_pxChain) {
    m_pxChain->ShowNode(m_boDefeated ? 0 : 1);
    m_pxChain->EnableNode(m_boDefeated ? 0 : 1);
  }
  return 1;
}

void CPropTetheredEnemy::Render_Midground(TFRoomViewInfo* roomView) { CPropBase::Render_Midground(roomView); }

int CPropTetheredEnemy::IsDazed() const { return m_xStateSystem.m_currentState == &m_xStates.xTetherDaze; }

int CPropTetheredEnemy::Hit(EPSEHitType hitType, CPropBase* collidingObject, float*, float* impactPoint, float) {
  // Points from the attacker towards this enemy and stays zero when either has no transform; it is
  // handed on as the force of the answering hit.
  float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (collidingObject && collidingObject->transform && transform)
    for (int k = 0; k < 3; ++k) d[k] = transform->position[k] - collidingObject->transform->position[k];
  // Tested before the hit type, so while dazed neither puffs add up nor does a butt bounce start
  // the daze again.
  if (IsDazed()) {
    if (collidingObject) collidingObject->Hit(EPSEHIT_TYPE_ENEMY_FORCED_REBOUND, this, d, impactPoint, 0.0f);
    m_fContactTime = 0.0f;
    return 0;
  }
  switch (hitType) {
    case EPSEHIT_TYPE_PLAYER_PUFF: m_fBlownTime += 2.0f * CFSystem::deltaTSeconds; break;
    case EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE:
    case EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE_SHOCKWAVE: m_xStateSystem.ChangeToState(&m_xStates.xTetherDaze); break;
    case EPSEHIT_TYPE_PLAYER_GENERAL:
      if (collidingObject) collidingObject->Hit(EPSEHIT_TYPE_ENEMY_MELEE, this, d, impactPoint, 1.0f);
      // The player has just been struck back, so the touch timer starts over rather than adding a
      // rebound straight after.
      m_fContactTime = 0.0f;
      break;
    case EPSEHIT_TYPE_ENEMY_GENERAL:
      if (collidingObject) collidingObject->Hit(EPSEHIT_TYPE_ENEMY_EXPLOSION, this, d, impactPoint, 1.0f);
      break;
    default: break;
  }
  return 0;
}

void CPropTetheredEnemy::Explode() {
  // UserFunction2 reads this flag to decide whether the chain is shown and enabled.
  m_boDefeated = 1;
  if (CEffectManager* effects = g_globalData.m_pxEffectManager; effects && transform)
    effects->StartEffectByCRC(m_nDeathEffectCRC, transform->position, nullptr, nullptr, 0, 0, 0, 0);
  ShowNode(0);
  EnableNode(0);
  ExcludeFromSimulation(1);
}

void CPropTetheredEnemy::ContactWithPlayer(CPropBase* player) {
  // Each callback adds one frame time; at 60 frames a second it takes about a dozen to pass 0.2
  // seconds. The rebound carries no damage.
  m_fContactTime += CFSystem::deltaTSeconds;
  if (m_fContactTime <= TETHERED_ENEMY_CONTACT_TIME) return;
  player->Hit(EPSEHIT_TYPE_ENEMY_FORCED_REBOUND, this, nullptr, nullptr, 0.0f);
  m_fContactTime = 0.0f;
}

int CPropTetheredEnemy::TetheredContactCallback(_TBSimulation*, _TBBody* body, _TBBody* body2, _TBSimulationContact*,
                                                int) {
  if (!body || !body2) return 1;
  CFWorldNodeSimulationObject* a = static_cast<CFWorldNodeSimulationObject*>(body->feSimulationObjectNode);
  CFWorldNodeSimulationObject* b = static_cast<CFWorldNodeSimulationObject*>(body2->feSimulationObjectNode);
  CPropTetheredEnemy* enemy = a ? dynamic_cast<CPropTetheredEnemy*>(a) : nullptr;
  CPropBase* other = b ? dynamic_cast<CPropBase*>(b) : nullptr;
  // The two bodies may arrive in either order, so when the first is not a tethered enemy the roles
  // are swapped and tried again.
  if (!enemy) {
    enemy = b ? dynamic_cast<CPropTetheredEnemy*>(b) : nullptr;
    other = a ? dynamic_cast<CPropBase*>(a) : nullptr;
  }
  if (enemy && other && other->GetType() == EPROPBASE_MAIN_CHARACTER) enemy->ContactWithPlayer(other);
  return 1;
}
