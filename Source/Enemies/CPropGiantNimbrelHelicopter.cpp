// The helicopter of the giant sections and the states shared with the vehicle.
#include <math.h>
#include <string.h>

#include "CPropGiantNimbrelEnemy.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "LevelObjects/CProjectileManager.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "bSound/wave.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "qexp_GiantNimbrelHelicopter.h"

const float GIANT_NIMBREL_HELI_HEIGHT_ABOVE_TARGET = 1950.0f;
const float GIANT_NIMBREL_HELI_HEARING_RANGE = 30000.0f;
const float GIANT_NIMBREL_HELI_SWAY = 10.0f;
const float GIANT_NIMBREL_HELI_SHOT_INTERVAL = 4.0f;
/// Per update: the climb's limit and share towards the wanted height, the approach speed and shares,
/// the lift-off's climb speed, and the hover's largest closing speed.
static const float kHeightStep = 5.0f, kHeightKeep = 0.9f, kHeightGain = 0.1f;
static const float kApproachSpeed = 20.0f, kApproachShare = 0.1f, kTurnShare = 0.05f, kHoverShare = 0.05f;
static const float kClimbSpeed = 16.0f, kHoverCloseLimit = 20.0f;
static const float kSoundMinRange = 10000.0f;
static const float kRumbleTime = 1.0f, kAnimBlend = 0.5f;
static const float kTwoPi = 6.2831855f, kHalfTurn = 3.1415927f;

static unsigned int A(const char* name) { return bkStringCRC(name, 0); }

// --- The shared state base ---------------------------------------------------------------------

void CGiantNimbrelEnemyState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  CEnemyStateSystem* system = static_cast<CEnemyStateSystem*>(stateSystem);
  // The downcast relies on these states being set up only with a CEnemyStateSystem. It is done
  // once here, so m_pxEnemy stays null until Setup has run.
  m_pxEnemy = system ? static_cast<CPropGiantNimbrelEnemy*>(system->m_pxEnemy) : nullptr;
}

void CGiantNimbrelEnemyState::GainFocus() {
  // States that override GainFocus call this first; without it their m_pxTarget would stay null.
  if (!m_pxTarget) m_pxTarget = g_globalData.m_axMainCharacters[0];
}

float CGiantNimbrelEnemyState::ToTarget(float* o_vDirection) const {
  o_vDirection[0] = o_vDirection[1] = o_vDirection[2] = 0.0f, o_vDirection[3] = 1.0f;
  // The 0 returned here looks like a target at no distance, which passes a radius test. Callers
  // that start something when the target is near therefore check m_pxTarget as well.
  if (!m_pxTarget || !m_pxTarget->transform) return 0.0f;
  const float* t = m_pxTarget->transform->position;
  const float* p = m_pxEnemy->transform->position;
  // Height is left out, so the 1950 units a helicopter keeps above the player do not count against
  // its ranges.
  const float d[4] = {t[0] - p[0], 0.0f, t[2] - p[2], 1.0f};
  return bmVectorXZNorm(o_vDirection, d);
}

/// The orientation a share of the way towards looking along the direction.
static void TurnAlong(CPropGiantNimbrelEnemy* e, const float* i_vDirection, float i_fShare) {
  // A zero direction has no heading to turn to; the orientation is then left alone.
  if (i_vDirection[0] == 0.0f && i_vDirection[2] == 0.0f) return;
  TBQuaternion q;
  bmVanillaDirectionToQuat(q, i_vDirection, 0.0f);
  bmVanillaQuatLerp(e->nextTransform->orientation, e->transform->orientation, q, i_fShare);
  e->nextTransform->flags.dirtyTransform = 1;
}

static void Still(CPropGiantNimbrelEnemy* e) {
  float* v = e->movingTransform->velocityPer60th;
  v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
}

void CGiantNimbrelEnemyExplode::GainFocus() {
  CGiantNimbrelEnemyState::GainFocus();
  // The lock holds until a saved record is read: UserFunction2 of each kind clears it before
  // asking for its first state.
  m_pxEnemy->m_xStateSystem.m_boLockState = 1;
}

// Reached one update after the state change is taken up. The virtual call lets each kind start its
// own effect.
void CGiantNimbrelEnemyExplode::Update() { m_pxEnemy->ExplodeAndRemove(); }

// --- Helicopter states -------------------------------------------------------------------------

static CPropGiantNimbrelHelicopter* Heli(CPropGiantNimbrelEnemy* e) { return static_cast<CPropGiantNimbrelHelicopter*>(e); }

void CGiantNimbrelEnemyHeliIdle::Update() {
  CPropGiantNimbrelHelicopter* h = Heli(m_pxEnemy);
  float* v = h->movingTransform->velocityPer60th;
  // Only X and Z are cleared. The vertical speed belongs to the helicopter's own Update, which
  // blends it from its previous value.
  v[0] = v[2] = 0.0f;
  float n[4];
  if (!m_pxTarget || ToTarget(n) >= h->m_fActivationRadius) return;
  h->m_xStateSystem.ChangeToState(h->m_boDueForTakeoff ? (Util_CState*)&h->m_xStates.m_xTakeoff
                                                       : (Util_CState*)&h->m_xStates.m_xApproach);
}

void CGiantNimbrelEnemyHeliTakeoff::GainFocus() {
  CGiantNimbrelEnemyState::GainFocus();
  m_eTakeoffState = ETAKEOFF_STATE_RUMBLE;
  m_fRumbleTime = kRumbleTime;
  m_pxEnemy->PlayAnimOfType(A("rumble"), EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
}

// Steps through rumble, start, climb and end, one step at most per update. Each animation step
// waits for its animation to finish, while the climb waits for the height. m_boDueForTakeoff stays
// set throughout, which keeps the height control in the helicopter's Update away from the vertical
// speed written here.
void CGiantNimbrelEnemyHeliTakeoff::Update() {
  CPropGiantNimbrelHelicopter* h = Heli(m_pxEnemy);
  float* v = h->movingTransform->velocityPer60th;
  v[0] = v[2] = 0.0f;
  auto play = [h](const char* anim, EFAnimLoopStyle loop) {
    h->PlayAnimOfType(A(anim), loop, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  };
  switch (m_eTakeoffState) {
    case ETAKEOFF_STATE_RUMBLE:
      Still(h);
      m_fRumbleTime -= CFSystem::deltaTSeconds;
      if (m_fRumbleTime <= 0.0f) m_eTakeoffState = ETAKEOFF_STATE_START, play("takeoff_start", EFANIMLOOPSTYLE_NONE);
      break;
    case ETAKEOFF_STATE_START:
      Still(h);
      if (!h->IsAnimPlaying(A("takeoff_start"))) play("takeoff", EFANIMLOOPSTYLE_SEGMENT), m_eTakeoffState = ETAKEOFF_STATE_TAKEOFF;
      break;
    case ETAKEOFF_STATE_TAKEOFF:
      // The offset was computed by the helicopter's Update in the frame before, since states run
      // first. It is unclamped only while m_boDueForTakeoff is set; clamped to 5 it could never
      // exceed 16 and the climb would end at once. From 1950 below the wanted height, 16 per
      // sixtieth takes about two seconds.
      if (fabsf(h->m_fOffsetFromDesired) > kClimbSpeed)
        v[1] = h->m_fOffsetFromDesired > 0.0f ? kClimbSpeed : -kClimbSpeed;
      else
        play("takeoff_end", EFANIMLOOPSTYLE_NONE), m_eTakeoffState = ETAKEOFF_STATE_END;
      break;
    case ETAKEOFF_STATE_END:
      Still(h);
      if (!h->IsAnimPlaying(A("takeoff_end"))) {
        // Hands the height over: the helicopter's Update tests this flag after the states have
        // run, so its height control starts in this same update.
        h->m_boDueForTakeoff = 0;
        h->m_xStateSystem.ChangeToState(&h->m_xStates.m_xApproach);
        play("breathe", EFANIMLOOPSTYLE_SEGMENT);
      }
      break;
  }
}

void CGiantNimbrelEnemyHeliApproach::Update() {
  CPropGiantNimbrelHelicopter* h = Heli(m_pxEnemy);
  float n[4];
  const float length = ToTarget(n);
  TurnAlong(h, n, kTurnShare);
  float* v = h->movingTransform->velocityPer60th;
  // The hover distance was drawn for this helicopter when it was loaded, so each one stops at its
  // own range. Without a target the length is 0 and the state goes on to Hover.
  if (length > h->m_fHoverDistance) {
    const float wanted[4] = {n[0] * kApproachSpeed, 0.0f, n[2] * kApproachSpeed, 1.0f};
    bmVectorXZLerp(v, v, wanted, kApproachShare);
  } else {
    Still(h);
    h->m_xStateSystem.ChangeToState(&h->m_xStates.m_xHover);
  }
}

void CGiantNimbrelEnemyHover::GainFocus() {
  CGiantNimbrelEnemyState::GainFocus();
  m_fSwayCycle = 0.0f;
  // Starts the timer between -4 and 0, so the first shot comes 4 to 8 seconds after hovering
  // begins and helicopters arriving together do not fire in step. A draw of 16384 gives about -2,
  // a first shot after some 6 seconds.
  m_fShootTimer = -GIANT_NIMBREL_HELI_SHOT_INTERVAL * (float)bmVanillaRand() / 32767.0f;
}

void CGiantNimbrelEnemyHover::Update() {
  CPropGiantNimbrelHelicopter* h = Heli(m_pxEnemy);
  float n[4];
  const float length = ToTarget(n);
  TurnAlong(h, n, kTurnShare);
  // Positive when too far, negative when too near, so the helicopter closes in or backs away along
  // the line to the target. With a hover distance of 8000, a length of 8050 gives 50, cut to 20; a
  // length of 7990 gives -10.
  float s = length - h->m_fHoverDistance;
  s = s > kHoverCloseLimit ? kHoverCloseLimit : s < -kHoverCloseLimit ? -kHoverCloseLimit : s;
  // n x Y: the side of the line to the target.
  float side[4] = {-n[2], 0.0f, n[0], 1.0f};
  m_fSwayCycle += CFSystem::deltaTSeconds;
  if (m_fSwayCycle > kTwoPi) m_fSwayCycle -= kTwoPi;
  // The sway is a sideways speed, not an offset: up to 10 per sixtieth to either side, through a
  // full cycle in about 6.3 seconds. The cycle is wrapped at two pi, where the sine repeats, so
  // there is no jump.
  const float sway = GIANT_NIMBREL_HELI_SWAY * sinf(m_fSwayCycle);
  side[0] *= sway, side[2] *= sway;
  const float wanted[4] = {n[0] * s + side[0], 0.0f, n[2] * s + side[2], 1.0f};
  float* v = h->movingTransform->velocityPer60th;
  bmVectorXZLerp(v, v, wanted, kHoverShare);
  FireShots();
  // Leaves only beyond the radius, while Idle starts only inside it, so a target exactly on the
  // radius does not make the two states alternate.
  if (length > h->m_fActivationRadius) h->m_xStateSystem.ChangeToState(&h->m_xStates.m_xIdle);
}

void CGiantNimbrelEnemyHover::FireShots() {
  m_fShootTimer += CFSystem::deltaTSeconds;
  if (m_fShootTimer < GIANT_NIMBREL_HELI_SHOT_INTERVAL) return;
  // Restarted before the checks below: if the manager or the character info is missing, this shot
  // is dropped and the next try comes 4 seconds later.
  m_fShootTimer = 0.0f;
  CProjectileManager* projectiles = g_globalData.m_pxProjectileManager;
  CECCharacter* info = m_pxEnemy->CharacterInfo();
  if (!projectiles || !info) return;
  TBQuaternion q, half;
  // The projectile starts with the helicopter's orientation turned half round about Y, not with
  // the orientation itself.
  bmVanillaQuatYRotation(half, kHalfTurn);
  bmVanillaQuatMultiply(q, half, m_pxEnemy->transform->orientation);
  projectiles->Create((int)info->projectileType, m_pxTarget ? m_pxTarget->room : nullptr, m_pxEnemy->transform->position,
                      q, 0, 0, 0, nullptr);
}

// --- The helicopter ----------------------------------------------------------------------------

CPropGiantNimbrelHelicopter::CPropGiantNimbrelHelicopter()
    : m_nExplodeEffectCRC(0),
      m_boDueForTakeoff(0),
      m_fDesiredHeight(0.0f),
      m_fOffsetFromDesired(0.0f),
      m_fMinRange(0.0f),
      m_fMaxRange(0.0f),
      m_fHoverDistance(0.0f),
      m_fHoverAngle(0.0f),
      m_pxLoopingSound(nullptr) {}

CPropGiantNimbrelHelicopter::~CPropGiantNimbrelHelicopter() {}

static CECGiantNimbrelHelicopter* HeliInfo(CFWorldNode* node) {
  // Null when the entity class is missing or of another kind; callers have to test it.
  return node->entityClass ? dynamic_cast<CECGiantNimbrelHelicopter*>(node->entityClass) : nullptr;
}

void CPropGiantNimbrelHelicopter::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGiantNimbrelEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECGiantNimbrelHelicopter* info = HeliInfo(this);
  // The ranges are read in the first pass because the last one draws the hover distance from them.
  if (i_nFixupPass == fFirstFixupPassNumber && info) {
    m_fActivationRadius = info->activationRadius;
    m_fMinRange = info->minimumRange;
    m_fMaxRange = info->maximumRange;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // m_stateSystem doubles as the mark that Setup has run, so a repeated last pass does not set the
  // states up again. Setup has to come before the request for Idle below, as Idle's Update uses
  // the enemy pointer.
  if (!m_xStates.m_xIdle.m_stateSystem) {
    m_xStates.m_xIdle.Setup("Idle", &m_xStateSystem);
    m_xStates.m_xApproach.Setup("Approach", &m_xStateSystem);
    m_xStates.m_xTakeoff.Setup("Takeoff", &m_xStateSystem);
    m_xStates.m_xHover.Setup("Hover", &m_xStateSystem);
    m_xStates.m_xExplode.Setup("Explode", &m_xStateSystem);
  }
  if (info && info->startOnGround) m_boDueForTakeoff = 1;
  m_xStateSystem.ChangeToState(&m_xStates.m_xIdle);
  const float r1 = (float)bmVanillaRand(), r2 = (float)bmVanillaRand();
  // A random point between the two ranges: with 2000 and 4000, a draw of 16384 gives about 3000.
  m_fHoverDistance = m_fMinRange + (m_fMaxRange - m_fMinRange) * r1 / 32767.0f;
  m_fHoverAngle = r2 / 32767.0f * kTwoPi;
  m_nExplodeEffectCRC = bkStringCRC("helicopter explo", 0);
}

void CPropGiantNimbrelHelicopter::StopLoopingSound() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (m_pxLoopingSound && level && level->m_pxSFXManager) level->m_pxSFXManager->StopSound(m_pxLoopingSound);
  // Cleared even when there is no manager to stop the sound, so calling this again is harmless and
  // Update can start a new one.
  m_pxLoopingSound = nullptr;
}

void CPropGiantNimbrelHelicopter::Update() {
  // The states run first. What follows then blends the vertical speed on top of whatever they
  // wrote, including the zero left by Still.
  CPropGiantNimbrelEnemy::Update();
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // Without a player the last wanted height is kept.
  if (player && player->transform) m_fDesiredHeight = player->transform->position[1] + GIANT_NIMBREL_HELI_HEIGHT_ABOVE_TARGET;
  m_fOffsetFromDesired = m_fDesiredHeight - transform->position[1];
  if (nodeFlags.enabled) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CSFXManager* sfx = level ? level->m_pxSFXManager : nullptr;
    // Squared distances are compared, which avoids the square root.
    if (bmVanillaVectorSquaredDistance(transform->position, bSoundListenerPosition) <
        GIANT_NIMBREL_HELI_HEARING_RANGE * GIANT_NIMBREL_HELI_HEARING_RANGE) {
      // One sound is kept while the listener is in range. If it is no longer playing it is started
      // again; if it plays but is no longer keyed on it is dropped, and the next update in range
      // asks for a new one.
      if (!m_pxLoopingSound) {
        if (sfx)
          m_pxLoopingSound = sfx->PlayPositionalRangeSound(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_SOUND_HELI_LOOP),
                                                           255, 1, kSoundMinRange, GIANT_NIMBREL_HELI_HEARING_RANGE,
                                                           transform, nullptr, 1, 0, 0, 0xFFFFFFFFu, 0.0f);
      } else if (!m_pxLoopingSound->soundFlags.playing) {
        m_pxLoopingSound->Start();
      } else if (!m_pxLoopingSound->soundFlags.keyedOn) {
        StopLoopingSound();
      }
    } else {
      StopLoopingSound();
    }
    if (!m_boDueForTakeoff) {
      // The vertical speed settles at the clamped offset. 300 below the wanted height the offset
      // counts as 5, and from rest the speed goes 0.5, 0.95, 1.355 and on towards 5. Inside 5
      // units the goal shrinks with the distance, which eases the helicopter into its height.
      float offset = m_fOffsetFromDesired;
      offset = offset > kHeightStep ? kHeightStep : offset < -kHeightStep ? -kHeightStep : offset;
      m_fOffsetFromDesired = offset;
      float* v = movingTransform->velocityPer60th;
      v[1] = v[1] * kHeightKeep + offset * kHeightGain;
    }
  }
}

void CPropGiantNimbrelHelicopter::EnableNode(int i_nEnable) {
  CPropGiantNimbrelEnemy::EnableNode(i_nEnable);
  if (!i_nEnable) StopLoopingSound();
}

void CPropGiantNimbrelHelicopter::PostUpdate() {
  const float* w = movingTransform->velocityPer60th;
  const float v[4] = {w[0] * 60.0f, w[1] * 60.0f, w[2] * 60.0f, 1.0f};
  // Bypasses CPropGiantNimbrelEnemy::PostUpdate on purpose of destination: that one would send the
  // motion to the character's input and check for a state change itself.
  CPropCharacter::PostUpdate();
  m_xStateSystem.CheckForStateChange();
  if (_TBBody* b = Body()) bcBodySetVelocity(b, v, EBBODYSPACEREF_WORLD);
}

int CPropGiantNimbrelHelicopter::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  // Damage is not looked at. The request is taken up in PostUpdate, and the explosion follows in
  // the next Update.
  if (hitType == EPSEHIT_TYPE_PLAYER_PROJECTILE && m_xStateSystem.m_currentState != &m_xStates.m_xExplode)
    m_xStateSystem.ChangeToState(&m_xStates.m_xExplode);
  return 0;
}

void CPropGiantNimbrelHelicopter::ExplodeAndRemove() { Explode(m_nExplodeEffectCRC); }

int CPropGiantNimbrelHelicopter::UserFunction1(void* i_pParms) { return CPropGiantNimbrelEnemy::UserFunction1(i_pParms); }

int CPropGiantNimbrelHelicopter::UserFunction2(void* i_pParms) {
  if (!CPropGiantNimbrelEnemy::UserFunction2(i_pParms)) return 0;
  CECGiantNimbrelHelicopter* info = HeliInfo(this);
  // Not part of the record, so it is derived again from the entity class. Unlike the assignment in
  // PostLoadFixup this one also clears the flag.
  m_boDueForTakeoff = info && info->startOnGround ? 1 : 0;
  // Has to come before the request: a helicopter that had exploded still holds the lock.
  m_xStateSystem.m_boLockState = 0;
  m_xStateSystem.ChangeToState(&m_xStates.m_xIdle);
  // The sound is not saved; a helicopter that is disabled after the read must not go on sounding.
  if (!nodeFlags.enabled) StopLoopingSound();
  return 1;
}
