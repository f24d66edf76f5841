// The patrolling enemy's retreat, hit, death and ice states.
#include <string.h>

#include "CPatrollingEnemyStates.h"
#include "CPropPatrollingEnemy.h"
#include "Game/CGlobalData.h"
#include "bKernel/crc.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

/// A retreating enemy runs off nearer than RUN, stands again beyond IDEAL and charges back beyond
/// CHARGE (squared 3D distances); a charge lasts at most six seconds.
static const float RETREAT_RUN_DISTANCE_SQR = 160000.0f;
static const float RETREAT_IDEAL_DISTANCE_SQR = 490000.0f;
static const float RETREAT_CHARGE_DISTANCE_SQR = 640000.0f;
static const float RETREAT_CHARGE_TIME = 6.0f;
/// A run that has not got this far (squared, horizontally) in RETREAT_PROGRESS_TIME is stuck.
static const float RETREAT_PROGRESS_DISTANCE_SQR = 2500.0f;
static const float RETREAT_PROGRESS_TIME = 0.75f;
/// A stuck enemy charges again once the player is this far.
static const float RETREAT_STUCK_RELEASE_DISTANCE = 800.0f;
/// How long a puff hit leaves the enemy blown.
static const float HIT_BLOWN_TIME = 1.0f;
/// Dead and fade times the death state starts with.
static const float DEATH_STATE_TIME = 5.0f;
static const float DEATH_STATE_FADE_TIME = 1.0f;
/// The ice sounds' range.
static const float ICE_SOUND_MIN_RANGE = 1000.0f, ICE_SOUND_MAX_RANGE = 5000.0f;

// --- Retreat --------------------------------------------------------------------------------------

void CPatrollingStateRetreat::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  m_eRetreatState = ERETREATENEMYSTATE_IDEAL;
  memcpy(m_vLastPos, m_pxEnemy->transform->position, sizeof m_vLastPos);
  m_pxEnemy->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_IDLE, EFANIMLOOPSTYLE_SEGMENT);
  m_fTimeNearLastPos = 0.0f;
}

float CPatrollingStateRetreat::GetDistSquaredFromTarget() const {
  if (!m_pxTarget || !m_pxTarget->transform) return 0.0f;
  return bmVanillaVectorSquaredDistance(m_pxEnemy->transform->position, m_pxTarget->transform->position);
}

void CPatrollingStateRetreat::ChangeToRetreatState(ERetreatEnemyState s) {
  m_eRetreatState = s;
  CPropPatrollingEnemy* e = m_pxEnemy;
  if (s == ERETREATENEMYSTATE_CHARGE) m_fTimeInCharge = 0.0f;
  if (s == ERETREATENEMYSTATE_RUN || s == ERETREATENEMYSTATE_CHARGE) {
    e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_RUN, EFANIMLOOPSTYLE_SEGMENT);
    e->m_boRunning = 1;
  } else {
    e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_IDLE, EFANIMLOOPSTYLE_SEGMENT);
  }
}

void CPatrollingStateRetreat::Update() {
  if (!m_pxTarget || !m_pxTarget->transform) return;
  CPropPatrollingEnemy* e = m_pxEnemy;
  const float d = GetDistSquaredFromTarget();
  float* target = m_pxTarget->transform->position;
  switch (m_eRetreatState) {
    case ERETREATENEMYSTATE_IDEAL:
      e->movingTransform->velocityPer60th[0] = 0.0f;
      e->movingTransform->velocityPer60th[2] = 0.0f;
      if (d < RETREAT_RUN_DISTANCE_SQR)
        ChangeToRetreatState(ERETREATENEMYSTATE_RUN);
      else if (d > RETREAT_CHARGE_DISTANCE_SQR)
        ChangeToRetreatState(ERETREATENEMYSTATE_CHARGE);
      break;
    case ERETREATENEMYSTATE_RUN: {
      // The rest of the frame still runs after the change to standing.
      if (d > RETREAT_IDEAL_DISTANCE_SQR) ChangeToRetreatState(ERETREATENEMYSTATE_IDEAL);
      float away[4] = {2.0f * e->transform->position[0] - target[0], 2.0f * e->transform->position[1] - target[1],
                       2.0f * e->transform->position[2] - target[2], 1.0f};
      TravelAndFacePosition(Speed(), away);
      m_fTimeNearLastPos += CFSystem::deltaTSeconds;
      if (m_fTimeNearLastPos > RETREAT_PROGRESS_TIME) {
        m_fTimeNearLastPos = 0.0f;
        if (bmVectorXZSquaredDistance(e->transform->position, m_vLastPos) > RETREAT_PROGRESS_DISTANCE_SQR)
          memcpy(m_vLastPos, e->transform->position, sizeof m_vLastPos);
        else
          ChangeToRetreatState(ERETREATENEMYSTATE_STUCK);
      }
      break;
    }
    case ERETREATENEMYSTATE_CHARGE:
      if (d < RETREAT_IDEAL_DISTANCE_SQR) ChangeToRetreatState(ERETREATENEMYSTATE_IDEAL);
      TravelAndFacePosition(Speed(), target);
      m_fTimeInCharge += CFSystem::deltaTSeconds;
      if (m_fTimeInCharge > RETREAT_CHARGE_TIME) {
        e->ReturnToPatrolling();
        return;
      }
      break;
    case ERETREATENEMYSTATE_STUCK:
      if (TravelAndFacePosition(0.0f, target) > RETREAT_STUCK_RELEASE_DISTANCE)
        ChangeToRetreatState(ERETREATENEMYSTATE_CHARGE);
      break;
    default: break;
  }
  if (OutOfBounds()) e->ReturnToPatrolling();
}

// --- Hit ------------------------------------------------------------------------------------------

void CPatrollingStateHit::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  CPropPatrollingEnemy* e = m_pxEnemy;
  e->m_xStateSystem.m_boLockState = 1;
  m_fBlownTime = HIT_BLOWN_TIME;
  m_boBlownAnim = e->m_boBlown;
  if (m_boBlownAnim)
    e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_BLOWN, EFANIMLOOPSTYLE_SEGMENT);
  else
    e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_HIT, EFANIMLOOPSTYLE_NONE);
  // The animation came from the riding table: rider and attachment both fall.
  if (e->m_boUseAttachment) e->RemoveAttachment();
}

void CPatrollingStateHit::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  bool done;
  if (e->m_boDismounting) {
    done = !e->IsAnimPlaying(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_UNI_FALL));
    if (done) e->m_boDismounting = 0;
  } else if (m_boBlownAnim) {
    m_fBlownTime -= CFSystem::deltaTSeconds;
    done = m_fBlownTime < 0.0f;
  } else {
    done = !e->IsAnimPlaying(e->GetEnumAnimCRC(EPATROLLING_ENEMY_ANIM_HIT));
  }
  if (!done) return;
  // A staggered enemy always goes for the player afterwards, list or no list.
  e->m_xStateSystem.m_boLockState = 0;
  e->ChangeToAttack(1);
}

// --- Death ----------------------------------------------------------------------------------------

void CPatrollingStateDeath::GainFocus() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  e->m_xStateSystem.m_boLockState = 1;
  e->LeaveAttackList();
  e->m_boExcludeFromList = 1;
  e->m_boDefeated = 1;
  m_fDeathTime = DEATH_STATE_TIME;
  m_fFadeTime = DEATH_STATE_FADE_TIME;
  e->DisableBoundingArea();
  CPatrollingEnemyState::GainFocus();
  e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_HIT_BIG, EFANIMLOOPSTYLE_SEGMENT);
}

void CPatrollingStateDeath::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  if (e->m_boStartHit) {
    // The body flies off with the knock-back of the killing hit.
    e->m_boStartHit = 0;
    e->Character_SetVelocity(e->m_vHitForce, 1, 0);
  }
  e->m_fDeadTime += CFSystem::deltaTSeconds;
}

// --- Ice ------------------------------------------------------------------------------------------

void CPatrollingStateIced::GainFocus() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  e->SetIce();
  e->m_xStateSystem.m_boLockState = 1;
  e->PlaySoundAtEnemy(bkStringCRC("s_jelly_freeze.wav", 0), 0, ICE_SOUND_MIN_RANGE, ICE_SOUND_MAX_RANGE);
}

void CPatrollingStateIced::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  if (!e->UpdateIce()) return;
  e->ClearIce(0);
  e->m_xStateSystem.m_boLockState = 0;
  if (!e->ChangeToAttack(0)) e->ChangeToIdle();
}

void CPatrollingStateIced::LoseFocus() { m_pxEnemy->ClearIce(1); }

void CPatrollingStateIceDeath::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  CPropPatrollingEnemy* e = m_pxEnemy;
  e->ClearIce(0);
  e->m_boReadyForExplode = 1;
  e->PlaySoundAtEnemy(bkStringCRC("s_jelly_die.wav", 0), 0, ICE_SOUND_MIN_RANGE, ICE_SOUND_MAX_RANGE);
}
