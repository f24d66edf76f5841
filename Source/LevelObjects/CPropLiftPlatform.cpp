// The lift platform (see the header).
#include "CPropLiftPlatform.h"

#include <math.h>
#include <string.h>

#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"

// Drives a lift along its spline as a state machine stepped once per Update: it is placed at the
// first knot, started, moved towards m_vTargetPosition, and given its next knot each time it
// arrives. m_nCurrentSegment ties the steps together and is read differently by direction: going
// up it is one past the segment being travelled, going down it is that segment itself.
// PostLoadFixup supplies the spline and speed and then calls Reset, which requests the first
// placement. The snapshot functions write and read one fixed field order, and loading rebuilds the
// segment pointer and target instead of storing them.
CPropLiftPlatform::CPropLiftPlatform()
    : m_pxCurrentSegment(nullptr),
      m_pxSpline(nullptr),
      m_fSpeed(0.0f),
      m_fDistance(0.0f),
      m_fWaitTime(0.0f),
      m_fWaitTimer(0.0f),
      m_nCurrentSegment(0),
      m_nMaxSegments(0),
      m_boInvertDirection(0),
      m_boWait(0),
      m_boFinishingMovement(0),
      m_eCurrentState(ELIFTPLATFORMSTATE_NOOF),
      m_eDirection(ELIFTPLATFORMDIRECTION_NOOF),
      m_eComplationPosition(EPSEPLATFORM_COMPLETE_POSITION_NOOF_ENTRIES) {
  m_vTargetPosition[0] = m_vTargetPosition[1] = m_vTargetPosition[2] = 0.0f;
  m_vTargetPosition[3] = 1.0f;
}

// The first pass copies the settings out of the entity class; the reset waits for the last pass.
// If the class is of another type the constructor's values stay, so there is no spline and Update
// does nothing beyond the base's.
void CPropLiftPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (CECLiftPlatform* ec = dynamic_cast<CECLiftPlatform*>(entityClass)) {
      m_fSpeed = ec->speed;
      m_fWaitTime = ec->waitTime;
      m_eComplationPosition = ec->completePosition;
      m_pxSpline = dynamic_cast<CFWorldNodeSpline*>(ec->spline.nodePtr);
    }
    m_fDistance = 0.0f;
    // A spline without segments moves nothing: it counts as none.
    if (m_pxSpline && (m_pxSpline->noofSegments <= 0 || !m_pxSpline->segments)) m_pxSpline = nullptr;
    m_nMaxSegments = m_pxSpline ? m_pxSpline->noofSegments : 0;
  }
  if (i_nFixupPass == fLastFixupPassNumber) Reset();
}

// Nothing is moved here. The new state makes the next Update call InitialiseUpdate, which places
// the lift, and StartUpdate later sets the direction back to up.
void CPropLiftPlatform::Reset() {
  CPropPlatform::Reset();
  m_eCurrentState = ELIFTPLATFORMSTATE_INITIALISE;
  m_fDistance = 0.0f;
  m_nCurrentSegment = 0;
}

// --- Segments --------------------------------------------------------------------------------------

void CPropLiftPlatform::SetupNextSegment() {
  if (!m_pxSpline) return;
  // Clamped to the last segment, so a call at the top chooses that segment again. With 3 segments
  // and m_nCurrentSegment 3, i is 2 and the count ends at 3 once more.
  int i = m_nCurrentSegment < m_nMaxSegments - 1 ? m_nCurrentSegment : m_nMaxSegments - 1;
  if (i < 0) i = 0;
  m_pxCurrentSegment = &m_pxSpline->segments[i];
  m_nCurrentSegment = i + 1;
  // The index comes from m_pxCurrentSegment, so that pointer must be set first. A segment without
  // an exit knot leaves the former target in place.
  if (m_pxCurrentSegment->exitKnot) m_pxSpline->GetTransformedExitKnot((unsigned int)GetCurrentSegmentIndex(), m_vTargetPosition);
}

void CPropLiftPlatform::SetupPreviousSegment() {
  if (!m_pxSpline) return;
  // Stepping down lowers the count before use. At the top of 3 segments it goes from 3 to 2, the
  // last segment, whose entry knot is the next stop on the way down.
  m_nCurrentSegment -= 1;
  if (m_nCurrentSegment < 0) m_nCurrentSegment = 0;
  if (m_nCurrentSegment > m_nMaxSegments - 1) m_nCurrentSegment = m_nMaxSegments - 1;
  m_pxCurrentSegment = &m_pxSpline->segments[m_nCurrentSegment];
  if (m_pxCurrentSegment->entryKnot)
    m_pxSpline->GetTransformedEntryKnot((unsigned int)GetCurrentSegmentIndex(), m_vTargetPosition);
}

int CPropLiftPlatform::GetCurrentSegmentIndex() {
  if (!m_pxSpline || !m_pxCurrentSegment) return 0;
  // Pointer subtraction gives the position in the segment array; a pointer outside the array
  // counts as segment 0.
  const long i = m_pxCurrentSegment - m_pxSpline->segments;
  return i >= 0 && i < m_pxSpline->noofSegments ? (int)i : 0;
}

// --- The frame -------------------------------------------------------------------------------------

void CPropLiftPlatform::Update() {
  CPropPlatform::Update();
  if (!m_pxSpline) return;
  // Runs ahead of the active check, so a lift that is switched off still stands at its first knot.
  if (m_eCurrentState == ELIFTPLATFORMSTATE_INITIALISE) InitialiseUpdate();
  if (!m_xPlatformFlags.boActive) return;
  // Kept out of the switch so that a started lift already moves in this same update.
  if (m_eCurrentState == ELIFTPLATFORMSTATE_START) StartUpdate();
  switch (m_eCurrentState) {
    case ELIFTPLATFORMSTATE_MOVING:
      MovingUpdate();
      break;
    case ELIFTPLATFORMSTATE_REACHEDSEGMENT_END:
      FinishSegmentUpdate();
      break;
    case ELIFTPLATFORMSTATE_REACHEDSEGMENT_WAITING:
      WaitingUpdate();
      break;
    default:
      break;
  }
}

void CPropLiftPlatform::InitialiseUpdate() {
  StopPlatform();
  SetupNextSegment();
  if (m_pxCurrentSegment && m_pxCurrentSegment->entryKnot && m_pxCurrentSegment->exitKnot) {
    float start[4];
    m_pxSpline->GetTransformedEntryKnot((unsigned int)GetCurrentSegmentIndex(), start);
    PlaceAt(start);
  }
  m_eCurrentState = ELIFTPLATFORMSTATE_START;
}

void CPropLiftPlatform::StartUpdate() {
  StartSound();
  m_eDirection = ELIFTPLATFORMDIRECTION_UP;
  m_eCurrentState = ELIFTPLATFORMSTATE_MOVING;
}

void CPropLiftPlatform::SetStepVelocity(const float* i_vStep) {
  // A frame of zero length would divide by zero, so it counts as one sixtieth. A step of 4 units
  // in a frame of 2 sixtieths gives a velocity of 2.
  const float t60 = CFSystem::deltaT60ths > 0.0f ? CFSystem::deltaT60ths : 1.0f;
  m_vVelocity[0] = i_vStep[0] / t60, m_vVelocity[1] = i_vStep[1] / t60, m_vVelocity[2] = i_vStep[2] / t60;
  m_vVelocity[3] = 1.0f;
  SetTransformVelocity(m_vVelocity[0], m_vVelocity[1], m_vVelocity[2]);
}

void CPropLiftPlatform::MovingUpdate() {
  if (!transform) return;
  m_fDistance = m_fSpeed * CFSystem::deltaTSeconds;
  float d[3] = {m_vTargetPosition[0] - transform->position[0], m_vTargetPosition[1] - transform->position[1],
                m_vTargetPosition[2] - transform->position[2]};
  const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Squares are compared to spare the root. A lift already on its target has d2 of 0 and is caught
  // here too, so the division below never meets zero. At speed 120 and a frame of 1/60 s the step
  // is 2 units: 1.5 units left are covered whole, while 5 left are scaled by 0.4.
  if (d2 <= m_fDistance * m_fDistance) {
    m_eCurrentState = ELIFTPLATFORMSTATE_REACHEDSEGMENT_END;  // the rest of the way this frame
  } else {
    const float k = m_fDistance / sqrtf(d2);
    d[0] *= k, d[1] *= k, d[2] *= k;
  }
  SetStepVelocity(d);
}

void CPropLiftPlatform::FinishSegmentUpdate() {
  // Set before any completion action runs, because TurnRoundWhenHeld checks afterwards whether the
  // state is still MOVING.
  m_eCurrentState = ELIFTPLATFORMSTATE_MOVING;
  m_fDistance = 0.0f;
  // The step that reached the knot is spent: kept for this frame it would carry the lift past it.
  m_vVelocity[0] = m_vVelocity[1] = m_vVelocity[2] = 0.0f;
  SetTransformVelocity(0.0f, 0.0f, 0.0f);
  const EPSEPlatformCompletePosition at = m_eComplationPosition;
  // With 3 segments the count goes 1, 2, 3 on the way up; at 3 no segment is left and the lift
  // turns. Down it goes 2, 1, 0, and at 0 it turns up again with segment 0. A direction not yet
  // set counts as up.
  if (m_eDirection != ELIFTPLATFORMDIRECTION_DOWN) {
    if (m_nMaxSegments > m_nCurrentSegment) {
      // The next knot is chosen before the action runs, so a lift the action halts already has its
      // onward target.
      SetupNextSegment();
      if (at == EPSEPLATFORM_COMPLETE_POSITION_KNOT) PerfomCompleteAction();
      return;
    }
    // The action runs only when the setting names this end or every knot; otherwise the lift turns
    // round without it. A result of zero means the lift does not simply carry on.
    if ((at == EPSEPLATFORM_COMPLETE_POSITION_END || at == EPSEPLATFORM_COMPLETE_POSITION_KNOT) && !PerfomCompleteAction()) {
      TurnRoundWhenHeld(ELIFTPLATFORMDIRECTION_DOWN);
      return;
    }
    m_eDirection = ELIFTPLATFORMDIRECTION_DOWN;
    SetupPreviousSegment();
    return;
  }
  if (m_nCurrentSegment > 0) {
    SetupPreviousSegment();
    if (at == EPSEPLATFORM_COMPLETE_POSITION_KNOT) PerfomCompleteAction();
    return;
  }
  if ((at == EPSEPLATFORM_COMPLETE_POSITION_START || at == EPSEPLATFORM_COMPLETE_POSITION_KNOT) && !PerfomCompleteAction()) {
    TurnRoundWhenHeld(ELIFTPLATFORMDIRECTION_UP);
    return;
  }
  m_eDirection = ELIFTPLATFORMDIRECTION_UP;
  SetupNextSegment();
}

void CPropLiftPlatform::TurnRoundWhenHeld(ELiftPlatformDirection i_eDirection) {
  // A paused or hidden lift at an end still turns round, so that it resumes from this knot when it is
  // switched on again instead of ending its run here once more; a reset lift starts afresh.
  if (m_eCurrentState != ELIFTPLATFORMSTATE_MOVING) return;
  m_eDirection = i_eDirection;
  if (i_eDirection == ELIFTPLATFORMDIRECTION_DOWN)
    SetupPreviousSegment();
  else
    SetupNextSegment();
}

void CPropLiftPlatform::WaitingUpdate() {
  // True only until the first subtraction from a timer that began at the full wait time, so the
  // stop comes at the start of the wait.
  if (m_fWaitTimer == m_fWaitTime) StopPlatform();
  m_fWaitTimer -= CFSystem::deltaTSeconds;
  if (m_fWaitTimer <= 0.0f) {
    m_fWaitTimer = 0.0f;
    StartSound();
    m_eCurrentState = ELIFTPLATFORMSTATE_MOVING;
  }
}

// Without a moving velocity the result is a standstill with a fourth component of 1. The transform
// argument is not used.
void CPropLiftPlatform::GetVelocity(float* o_vVelocity, CFTransform*) {
  if (const float* v = MovingVelocity())
    memcpy(o_vVelocity, v, sizeof(TBVector));
  else
    o_vVelocity[0] = o_vVelocity[1] = o_vVelocity[2] = 0.0f, o_vVelocity[3] = 1.0f;
}

// --- Snapshot record -------------------------------------------------------------------------------

int CPropLiftPlatform::UserFunction1(void* i_pParms) {
  // UserFunction2 reads these fields in this same order, base record and graphic status first; a
  // field added here must be added there and to its size checks.
  CPropPlatform::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  SaveGraphicStatus(nullptr);
  UtilWriteInt(c, m_nCurrentSegment);
  UtilWriteFloat(c, m_fSpeed);
  UtilWriteFloat(c, m_fDistance);
  UtilWriteFloat(c, m_fWaitTimer);
  UtilWriteInt(c, m_boInvertDirection);
  UtilWriteInt(c, m_boWait);
  UtilWriteInt(c, m_boFinishingMovement);
  UtilWriteInt(c, (int)m_eCurrentState);
  UtilWriteInt(c, (int)m_eDirection);
  // Without a transform the target is written instead, so the record keeps its length.
  UtilWriteShortVector(c, transform ? transform->position : m_vTargetPosition, false);
  return 0;
}

int CPropLiftPlatform::UserFunction2(void* i_pParms) {
  StopPlatform();
  if (!CPropPlatform::UserFunction2(i_pParms) || !LoadGraphicStatus(nullptr)) return 0;
  char** c = g_ppSaveDataPos;
  // Nine values of four bytes. They go into locals first, so a record refused below leaves this
  // class's own members as they were.
  if (!RecordFits(36, true, "CPropLiftPlatform", "")) return 0;
  int segment = 0, invert = 0, wait = 0, finishing = 0, state = 0, direction = 0;
  float speed = 0.0f, distance = 0.0f, waitTimer = 0.0f;
  UtilReadInt(c, &segment);
  UtilReadFloat(c, &speed);
  UtilReadFloat(c, &distance);
  UtilReadFloat(c, &waitTimer);
  UtilReadInt(c, &invert);
  UtilReadInt(c, &wait);
  UtilReadInt(c, &finishing);
  UtilReadInt(c, &state);
  UtilReadInt(c, &direction);
  // The segment count is the spline's; a saved state of the right kind at a knot past the spline's
  // end would aim the lift outside its segments.
  if (segment < 0 || segment > m_nMaxSegments || state < 0 || state >= (int)ELIFTPLATFORMSTATE_NOOF || direction < 0 ||
      direction > (int)ELIFTPLATFORMDIRECTION_NOOF) {
    bkPrintf("CPropLiftPlatform::UserFunction2: node %08x: segment %d, state %d or direction %d out of range; the "
             "lift's record is not read\n",
             crc, segment, state, direction);
    return 0;
  }
  if (!RecordFits(8, false, "CPropLiftPlatform", "position")) return 0;
  m_nCurrentSegment = segment;
  m_fSpeed = speed, m_fDistance = distance, m_fWaitTimer = waitTimer;
  m_boInvertDirection = invert, m_boWait = wait, m_boFinishingMovement = finishing;
  m_eCurrentState = (ELiftPlatformState)state;
  m_eDirection = (ELiftPlatformDirection)direction;
  // The pointer and target are not in the record, so the count is stepped back and the setup call
  // repeated. Going up, a saved 2 becomes 1 and SetupNextSegment returns it to 2 with segment 1;
  // going down, a saved 1 becomes 2 and SetupPreviousSegment returns it to 1. INITIALISE needs
  // none of this, as the next update sets the segment up.
  if (m_eCurrentState >= ELIFTPLATFORMSTATE_START && m_eCurrentState <= ELIFTPLATFORMSTATE_REACHEDSEGMENT_WAITING) {
    if (m_eDirection != ELIFTPLATFORMDIRECTION_DOWN) {
      if (m_nCurrentSegment > 0) m_nCurrentSegment -= 1;
      SetupNextSegment();
    } else {
      m_nCurrentSegment += 1;
      SetupPreviousSegment();
    }
  }
  float position[4];
  UtilReadShortVector(c, position, false);
  PlaceAt(position);
  return 1;
}
