// The spline-following character (see the header).
#include "CPropSplineBunletNPC.h"

#include <math.h>
#include <string.h>

#include "CRefPointSplineTrigger.h"
#include "CSplineManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"

namespace {
// A half turn: the tracking transform's facing and the character's are pi apart, so PostLoadFixup
// and SplineStep both add it.
const float kPi = 3.14159265358979f;
// The Jump state's launch speed uses 2000, half of this magnitude, so the two must change together
// or the arc misses its target.
const float kGravity = -4000.0f;  // units per second squared
const float kRunAnimSpeed = 500.0f;
const float kBlend = 0.5f;

void Copy4(float* d, const float* s) { memcpy(d, s, 4 * sizeof(float)); }

unsigned int Anim(EGlobalStringCRC i) { return g_globalData.m_xStringCRCs.GetCRC(i); }

void Play(CPropSplineBunletNPC* b, unsigned int crc, EFAnimLoopStyle loop) {
  b->PlayAnimOfType(crc, loop, EFANIMIGNORE_NONE, 0, -1, kBlend, 1.0f, 0.0f);
}
}  // namespace

// --- The character ---------------------------------------------------------------------------------

CPropSplineBunletNPC::CPropSplineBunletNPC()
    : m_pxTarget(nullptr), m_fMinDistance(0.0f), m_fMaxDistance(0.0f), m_fMinSpeed(0.0f), m_fMaxSpeed(0.0f),
      m_fCatchDistance(0.0f), m_boCatchable(0), m_boActive(0), m_pxSplineManager(nullptr), m_pxEntityInfo(nullptr) {
  m_xStates.xMove.Setup("Move", &m_xStateSystem);
  m_xStates.xJump.Setup("Jump", &m_xStateSystem);
}

CPropSplineBunletNPC::~CPropSplineBunletNPC() {}

// With no current level this gives 0, so Update and PostUpdate stop after their base class calls.
int CPropSplineBunletNPC::NPCUpdatesOn() {
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level && level->m_uUpdateFlags.boNPC;
}

// The first pass copies the entity's settings and enters Move; the last places the character on
// the spline, once the manager has a tracking transform, and sets the manager going.
void CPropSplineBunletNPC::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = dynamic_cast<CECBunletSplineNPC*>(entityClass);
    // An entity of another class leaves the constructor's values: inactive, with no target and no
    // spline manager, so the last pass does nothing either.
    if (!m_pxEntityInfo) return;
    const _TFEBunletSplineNPCPSD& s = m_pxEntityInfo->bunletSplineNPCPSD;
    const float u = i_pxWorld ? i_pxWorld->unitsPerMetre : 1.0f;
    m_boActive = s.initiallyActive;
    m_fMinDistance = s.minDistance * u, m_fMaxDistance = s.maxDistance * u;
    m_fMinSpeed = s.minSpeed * u, m_fMaxSpeed = s.maxSpeed * u;
    // Kept squared so that Update can compare it with a squared distance. A setting of 3 at 100
    // units per metre gives 300 * 300 = 90000.
    m_fCatchDistance = (s.catchDistance * u) * (s.catchDistance * u);
    m_pxTarget = dynamic_cast<CPropCharacter*>(s.target.Node());
    m_pxSplineManager = dynamic_cast<CSplineManager*>(s.spline.Node());
    // The states start once the ranges are known.
    if (!m_xStateSystem.m_currentState) m_xStateSystem.Init("SplineNPC", this);
    if (m_pxSplineManager) m_xStateSystem.ChangeToState(&m_xStates.xMove);
  }
  if (i_nFixupPass == fLastFixupPassNumber && m_pxSplineManager && m_pxSplineManager->trackingTrans) {
    m_pxSplineManager->ResetSplineTime(-1.0f);
    float p[4], q[4];
    Copy4(p, m_pxSplineManager->trackingTrans->position);
    Copy4(q, m_pxSplineManager->trackingTrans->orientation);
    // SplineStep turns the tracking orientation by the same half turn. Without it here the
    // character would start facing backwards and swing round.
    QuatYAdd(q, kPi);
    TeleportToPoint(p, q, nullptr);
    m_pxSplineManager->EnableSplineManager(1);
  }
}

// Height is ignored: 30 along x and 40 along z give 2500. A missing target or transform gives 0,
// which reads the same as standing on the target, so callers test for the target first.
float CPropSplineBunletNPC::TargetDistanceSqrXZ() const {
  if (!m_pxTarget || !m_pxTarget->transform || !transform) return 0.0f;
  const float dx = m_pxTarget->transform->position[0] - transform->position[0];
  const float dz = m_pxTarget->transform->position[2] - transform->position[2];
  return dx * dx + dz * dz;
}

void CPropSplineBunletNPC::Update() {
  CPropCharacter::Update();
  if (!m_boActive || !NPCUpdatesOn()) return;
  // The catch test: the flag stands from one test to the next, so that the condition that asks for it
  // between updates sees it while the target is within the catch distance.
  if (m_pxTarget && m_pxEntityInfo && m_pxEntityInfo->bunletSplineNPCPSD.catchable)
    m_boCatchable = TargetDistanceSqrXZ() <= m_fCatchDistance;
  m_xStateSystem.Update();
}

void CPropSplineBunletNPC::PostUpdate() {
  CPropCharacter::PostUpdate();
  // The base class runs even while the character is off; the state system and the body's velocity
  // below wait until it is active and NPC updates are on.
  if (!m_boActive || !NPCUpdatesOn()) return;
  m_xStateSystem.CheckForStateChange();
  if (m_pxSplineManager && movingTransform)
    if (_TBBody* body = Body()) {
      float v[4];
      // The moving transform holds units per sixtieth of a second and the body takes units per
      // second, so 5 becomes 300. State changes are checked first, so a velocity they alter
      // reaches the body in the same frame.
      for (int i = 0; i < 3; ++i) v[i] = movingTransform->velocityPer60th[i] * 60.0f;
      v[3] = 1.0f;
      bcBodySetVelocity(body, v, EBBODYSPACEREF_WORLD);
    }
}

int CPropSplineBunletNPC::Hit(EPSEHitType, CPropBase*, float*, float*, float) { return 0; }

EPropBaseType CPropSplineBunletNPC::GetType() { return EPROPBASE_NPC; }

// With a trigger the run restarts at the trigger's spline time, and the character is put there
// before the manager starts. Without one it goes on from where the manager stood. The current
// state is left alone.
void CPropSplineBunletNPC::EnableBunlet(int boEnable, CRefPointSplineTrigger* i_pxStartTrigger) {
  if (m_pxSplineManager) {
    if (i_pxStartTrigger) {
      m_pxSplineManager->ResetSplineTime(i_pxStartTrigger->m_fSplineTime);
      if (nextTransform) {
        m_pxSplineManager->GetSplinePosition(i_pxStartTrigger->m_fSplineTime, nextTransform->position, nullptr, nullptr);
        nextTransform->flags.dirtyTransform = 1;
      }
    }
    m_pxSplineManager->EnableSplineManager(boEnable);
  }
  ExcludeFromSimulation(!boEnable);
  ShowNode(boEnable);
  ZeroForces();
  m_boActive = boEnable;
}

// Unlike EnableBunlet this leaves the character visible and in the simulation; the manager and the
// state updates pause, and any simulated movement is stopped both on hold and on release.
void CPropSplineBunletNPC::HoldBunlet(int boHold) {
  if (m_pxSplineManager) m_pxSplineManager->EnableSplineManager(!boHold);
  StopSimulationMovement();
  m_boActive = !boHold;
}

void CPropSplineBunletNPC::ZeroForces() {
  if (!movingTransform) return;
  float* v = movingTransform->velocityPer60th;
  v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
}

void CPropSplineBunletNPC::GetSplinePositionInfo(float& o_fSplineDistance, float& o_fPositionOnSpline) const {
  o_fSplineDistance = o_fPositionOnSpline = 0.0f;
  if (!m_pxSplineManager) return;
  // Before its transform exists the manager is its own current spline.
  const CSplineManager* current = m_pxSplineManager->GetCurrentSpline();
  if (!current) current = m_pxSplineManager;
  o_fSplineDistance = current ? current->length : 0.0f;
  // The position is the character's own manager's, while the length above is that of the spline
  // the manager is on at present.
  o_fPositionOnSpline = m_pxSplineManager->m_fTValue;
}

float CPropSplineBunletNPC::GetTargetDistance(int boOnSpline, float i_fLastDistanceOnSpline) {
  if (!m_pxTarget || !m_pxTarget->transform) return 0.0f;
  // Without a spline manager a request for the distance along the spline falls through to the
  // horizontal distance.
  if (boOnSpline && m_pxSplineManager)
    return m_pxSplineManager->GetClosestPointOnSpline(m_pxTarget->transform->position, i_fLastDistanceOnSpline);
  return sqrtf(TargetDistanceSqrXZ());
}

// --- Move --------------------------------------------------------------------------------------------

void CPropSplineBunletStateMove::GainFocus() {
  m_pxBunlet = static_cast<CPropSplineBunletNPC*>(GetParent());
  // The ranges are copied and squared at each entry, so a change to the character's values while
  // Move runs counts from the next entry.
  m_fBunletMinDistanceSqr = m_pxBunlet->m_fMinDistance * m_pxBunlet->m_fMinDistance;
  m_fBunletMaxDistanceSqr = m_pxBunlet->m_fMaxDistance * m_pxBunlet->m_fMaxDistance;
  m_fBunletMinSpeed = m_pxBunlet->m_fMinSpeed;
  m_fBunletMaxSpeed = m_pxBunlet->m_fMaxSpeed;
  // Makes the first Update after entry start the run animation and set m_fAnimSpeed, which
  // SpeedStep scales. m_fBunletSpeed is not cleared, so after a jump the smoothing goes on from
  // the earlier speed.
  m_boInitialise = 1;
}

void CPropSplineBunletStateMove::Update() {
  CPropSplineBunletNPC* b = m_pxBunlet;
  if (!b || !b->m_boActive) return;
  if (m_boInitialise) {
    m_boInitialise = 0;
    Play(b, Anim(ESTRINGCRC_ANIM_RUN), EFANIMLOOPSTYLE_SEGMENT);
    m_fAnimSpeed = kRunAnimSpeed;
    b->SetAnimSpeed((int)m_fAnimSpeed, 0.0f, 0.0f, 0);
  }
  SpeedStep();
  SplineStep();
}

void CPropSplineBunletStateMove::SpeedStep() {
  CPropSplineBunletNPC* b = m_pxBunlet;
  float desired = m_fBunletMinSpeed;
  if (b->m_pxTarget) {
    const float d2 = b->TargetDistanceSqrXZ();
    const float band = m_fBunletMaxDistanceSqr - m_fBunletMinDistanceSqr;
    // f runs from 1 at the minimum distance to 0 at the maximum, linear in the squared distance.
    // For 200 and 1000 with the target at 600 it is (1000000 - 360000) / 960000 = 0.667, so speeds
    // of 300 and 900 give 700.
    const float f = band != 0.0f ? (m_fBunletMaxDistanceSqr - d2) / band : 0.0f;
    const unsigned int sprint = Anim(ESTRINGCRC_ANIM_SPRINT), run = Anim(ESTRINGCRC_ANIM_RUN);
    auto start = [&](unsigned int crc) {
      // An animation already playing is left alone, or it would restart every frame. Its speed
      // then stays as last set, except in the middle band, which sets it each frame.
      if (b->IsAnimPlaying(crc)) return;
      Play(b, crc, EFANIMLOOPSTYLE_SEGMENT);
      b->SetAnimSpeed((int)m_fAnimSpeed, 0.0f, 0.0f, 0);
    };
    if (d2 < m_fBunletMinDistanceSqr) {
      desired = m_fBunletMaxSpeed;
      start(sprint);
    } else if (d2 > m_fBunletMaxDistanceSqr) {
      desired = m_fBunletMinSpeed;
      start(run);
    } else {
      desired = m_fBunletMinSpeed + (m_fBunletMaxSpeed - m_fBunletMinSpeed) * f;
      start(sprint);
      // With m_fAnimSpeed at 500 this goes from 250 at the far edge of the band to 675 at the near
      // edge.
      b->SetAnimSpeed((int)(0.5f * m_fAnimSpeed + 0.85f * m_fAnimSpeed * f), 0.0f, 0.0f, 0);
    }
  }
  // Smoothed per frame, not by the frame's length.
  m_fBunletSpeed = 0.75f * m_fBunletSpeed + 0.25f * desired;
  // Wanting 900 from 300 gives 450 in the first frame and 562.5 in the next.
  if (b->m_pxSplineManager) b->m_pxSplineManager->SetSpeed(m_fBunletSpeed);
}

// The character chases the manager's tracking transform through its velocity and is not placed on
// it. Each step takes 0.8 of the gap, capped at twice the manager's speed: a gap of 100 gives 80,
// cut to 60 when the speed is 30.
void CPropSplineBunletStateMove::SplineStep() {
  CPropSplineBunletNPC* b = m_pxBunlet;
  CSplineManager* m = b->m_pxSplineManager;
  if (!m || !m->trackingTrans || !b->transform || !b->nextTransform || !b->movingTransform) return;
  float d[4];
  for (int i = 0; i < 3; ++i) d[i] = (m->trackingTrans->position[i] - b->transform->position[i]) * 0.8f;
  d[3] = 1.0f;
  const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const float limit = 2.0f * m->GetSpeed();
  if (length > limit && length > 0.0f)
    for (int i = 0; i < 3; ++i) d[i] *= limit / length;
  Copy4(b->movingTransform->velocityPer60th, d);
  float target[4];
  Copy4(target, m->trackingTrans->orientation);
  QuatYAdd(target, kPi);
  float q[4];
  // The power makes the turn independent of the frame length: one sixtieth covers 0.9 of the angle
  // and two cover 0.99, the same as two single steps.
  bmVanillaQuatSlerp(q, b->transform->orientation, target, 1.0f - powf(0.1f, CFSystem::deltaT60ths));
  Copy4(b->nextTransform->orientation, q);
}

// --- Jump --------------------------------------------------------------------------------------------

void CPropSplineBunletStateJump::SetupJumpData(CFWorldNode* i_pxJumpStart, CFWorldNode* i_pxJumpEnd, float i_fJumpTime) {
  // Must be called before the state is entered, because GainFocus takes the landing point from the
  // end given here.
  m_pxJumpStart = i_pxJumpStart;
  m_pxJumpEnd = i_pxJumpEnd;
  m_fJumpTime = i_fJumpTime;
}

float CPropSplineBunletStateJump::JumpEndTime() const {
  const CRefPointSplineTrigger* end = dynamic_cast<const CRefPointSplineTrigger*>(m_pxJumpEnd);
  // An end that is missing or is not a spline trigger counts as spline time 0.
  return end ? end->m_fSplineTime : 0.0f;
}

void CPropSplineBunletStateJump::GainFocus() {
  m_pxBunlet = static_cast<CPropSplineBunletNPC*>(GetParent());
  m_pxBunlet->ZeroForces();
  m_eCurrentState = EJUMPSTATE_PREPARE;
  m_boSetup = 1;
  if (CSplineManager* m = m_pxBunlet->m_pxSplineManager) {
    m->SetSpeed(0.0f);
    m->EnableSplineManager(0);
    // The landing point is the spline's position at the end trigger's time, not the trigger node's
    // own position. The landing phase restarts the manager at that same time, so the flight and
    // the run join up.
    m->GetSplinePosition(JumpEndTime(), m_vTargetPosition, nullptr, nullptr);
  }
}

void CPropSplineBunletStateJump::Gravity() {
  // The acceleration is per second and the velocity per sixtieth, hence the division: a frame of
  // 1/60 s takes about 1.11 off the vertical velocity.
  m_pxBunlet->movingTransform->velocityPer60th[1] += kGravity * CFSystem::deltaTSeconds / 60.0f;
  m_fTime += CFSystem::deltaTSeconds;
}

void CPropSplineBunletStateJump::Update() {
  CPropSplineBunletNPC* b = m_pxBunlet;
  if (!b || !b->m_boActive || !b->transform || !b->nextTransform || !b->movingTransform) return;
  // The jump time is a divisor in the launch, so zero or less is turned away here along with
  // missing ends.
  if (!m_pxJumpStart || !m_pxJumpEnd || m_fJumpTime <= 0.0f) {
    // A jump without its ends (or its time) cannot take place.
    if (b->m_pxSplineManager) m_stateSystem->ChangeToState(&b->m_xStates.xMove);
    return;
  }
  // The CRC is taken from the name exactly as spelled, so another spelling would select another
  // animation.
  const unsigned int jump = Anim(ESTRINGCRC_ANIM_JUMP), decend = bkStringCRC("decend", 0);
  float* v = b->movingTransform->velocityPer60th;
  switch (m_eCurrentState) {
    case EJUMPSTATE_PREPARE: {
      if (m_boSetup) {
        m_boSetup = 0;
        m_fTurnTimer = m_fOrientationLerp = 0.0f;
        Copy4(m_qOriginalOrientation, b->transform->orientation);
        float dir[4];
        for (int i = 0; i < 3; ++i) dir[i] = m_vTargetPosition[i] - b->transform->position[i];
        dir[1] = b->transform->position[1];  // the facing keeps the character's own height
        dir[3] = 1.0f;
        bmVanillaDirectionToQuat(m_qTargetOrientation, dir, 0.0f);
      }
      m_fTurnTimer += CFSystem::deltaTSeconds;
      if (m_fTurnTimer > 0.25f) m_fTurnTimer = 0.25f;
      // The turn takes a quarter of a second: after 0.1 s the factor is 0.4, and the clamp above
      // makes it end at exactly 1.
      m_fOrientationLerp = 4.0f * m_fTurnTimer;
      bmVanillaQuatSlerp(b->nextTransform->orientation, m_qOriginalOrientation, m_qTargetOrientation, m_fOrientationLerp);
      b->nextTransform->flags.dirtyTransform = 1;
      if (m_fOrientationLerp >= 1.0f) {
        Play(b, jump, EFANIMLOOPSTYLE_NONE);
        m_eCurrentState = EJUMPSTATE_JUMP;
        m_boHoldDescendAnim = m_boHoldJump = 0;
      }
      break;
    }
    case EJUMPSTATE_JUMP: {
      const float t = m_fJumpTime;
      const float* p = b->transform->position;
      v[0] = (m_vTargetPosition[0] - p[0]) / t / 60.0f;
      // Height after t seconds is v * t - 2000 * t * t, solved here for v. A level jump of 0.5 s
      // needs 1000 units per second, or 16.7 per sixtieth, and peaks 125 units up at 0.25 s.
      v[1] = ((m_vTargetPosition[1] - p[1]) + 2000.0f * t * t) / t / 60.0f;
      v[2] = (m_vTargetPosition[2] - p[2]) / t / 60.0f;
      m_boHoldDescendAnim = 0;
      // The flight clock starts at launch, so the time spent turning is not part of the jump time.
      m_fTime = 0.0f;
      m_boDescend = 0;
      m_eCurrentState = EJUMPSTATE_INFLIGHT_ACCEND;
      break;
    }
    case EJUMPSTATE_INFLIGHT_ACCEND:
      Gravity();
      if (v[1] >= 0.0f) {
        // A jump animation that ends while the character still rises is started again at speed 0
        // to hold its pose, and m_boHoldJump remembers that.
        if (!m_boDescend && !b->IsAnimPlaying(jump)) {
          Play(b, jump, EFANIMLOOPSTYLE_NONE);
          b->SetAnimSpeed(0, 0.0f, 0.0f, 0);
          b->SetAnimFrame(jump, 1.0f);
          m_boHoldJump = 1;
        }
      } else if (!m_boDescend) {
        m_eCurrentState = EJUMPSTATE_INFLIGHT_DECEND;
        // A held jump pose does not run to an end, so the descent animation starts at once.
        // Otherwise the next phase waits for the jump animation to finish.
        m_boDescend = m_boHoldJump;
        if (m_boHoldJump) {
          Play(b, decend, EFANIMLOOPSTYLE_NONE);
          b->SetAnimSpeed((int)kRunAnimSpeed, 0.0f, 0.0f, 0);
        }
      }
      break;
    case EJUMPSTATE_INFLIGHT_DECEND:
      Gravity();
      if (!m_boDescend) {
        if (!b->IsAnimPlaying(jump) && !b->IsAnimPlaying(decend)) {
          Play(b, decend, EFANIMLOOPSTYLE_NONE);
          b->SetAnimSpeed((int)kRunAnimSpeed, 0.0f, 0.0f, 0);
          m_boDescend = 1;
        }
      } else if (!m_boHoldDescendAnim && !b->IsAnimPlaying(decend)) {
        Play(b, decend, EFANIMLOOPSTYLE_NONE);
        b->SetAnimSpeed(0, 0.0f, 0.0f, 0);
        b->SetAnimFrame(decend, 1.0f);
        m_boHoldDescendAnim = 1;
      }
      // Landing goes by the clock, not by height or contact; the launch velocity was chosen so
      // that the arc meets the target at this time.
      if (m_fTime >= m_fJumpTime) m_eCurrentState = EJUMPSTATE_LAND;
      break;
    case EJUMPSTATE_LAND:
      Play(b, bkStringCRC("land", 0), EFANIMLOOPSTYLE_NONE);
      m_stateSystem->ChangeToState(&b->m_xStates.xMove);
      if (CSplineManager* m = b->m_pxSplineManager) {
        m->ResetSplineTime(JumpEndTime());
        m->EnableSplineManager(1);
        // Clears the falling velocity so that it is not carried into Move, whose first steps also
        // replace the speed of 0 set at the jump's start.
        b->ZeroForces();
      }
      break;
    default:
      break;
  }
}
