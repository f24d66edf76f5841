// The spline manager and its travelling transform (see the header).
#include "CSplineManager.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "CRefPointSplineTrigger.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Game/frResetActionList.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"

// In MyEvaluate, 5 units ahead is used when evaluating by distance; by any other position mode the
// step is a fixed 0.05 of the parameter.
static const float kLookAhead = 5.0f;         // distance to the point the orientation looks along
static const float kClampEndBand = 10.0f;     // near the end of a clamped spline the look turns back
static const int kSpeedCorrections = 4;       // passes that match the frame's chord to the speed
static const float kCatchupFaster = 1.25f;    // catch-up speed limits, as parts of the set speed
static const float kCatchupSlower = 0.75f;
static const float kTrackingRollRate = 0.3f;  // of the roll difference closed per sixtieth
static const float kClosestStep = 10.0f;      // sample spacing of the closest-point search
// Reach of the search to each side of the last known distance; it limits the number of samples on
// long splines.
static const float kClosestWindow = 10000.0f;

// --- The travelling transform ----------------------------------------------------------------------

CFSplineTriggerTransform::CFSplineTriggerTransform(CSplineManager* i_pxManager, CFWorldNodeSpline* i_pxSpline)
    : CFSplineTransform(i_pxSpline), m_pxSplineManager(i_pxManager) {}

// Places the transform at tValue without touching the manager or its triggers, which is why
// GetSplinePosition can use it for a look elsewhere. Without a spline only t changes.
void CFSplineTriggerTransform::MyEvaluate(float tValue) {
  t = tValue * splineDelta;
  if (!spline) return;
  spline->EvalSpline(position, &rollRadians, t, posMode, loopMode, 1, nullptr);
  position[3] = 1.0f;
  if (flags.orientation) {
    const bool byDistance = posMode == EPSEEVALSPLINEPOSITION_BYDISTANCE;
    float other[4];
    float dir[4];
    // On a clamped spline of length 100, t = 95 lies past 90, so the second sample is taken at 90.
    // At exactly 90 the sample ahead, at 95, is still used.
    if (byDistance && loopMode == EPSEEVALSPLINELOOPMODE_CLAMP && t > spline->length - kClampEndBand) {
      // Looking ahead would stop at the clamped end: look from the point behind instead.
      spline->EvalSpline(other, nullptr, t - kLookAhead, posMode, loopMode, 1, nullptr);
      for (int a = 0; a < 3; ++a) dir[a] = other[a] - position[a];
    } else {
      spline->EvalSpline(other, nullptr, t + (byDistance ? kLookAhead : 0.05f), posMode, loopMode, 1, nullptr);
      // Both branches give a vector pointing back against increasing t (behind minus here, or here
      // minus ahead), so the orientation does not flip on entering the end band.
      for (int a = 0; a < 3; ++a) dir[a] = position[a] - other[a];
    }
    dir[3] = 0.0f;
    // Two coinciding samples give no direction; the previous orientation is then kept.
    if (dir[0] != 0.0f || dir[1] != 0.0f || dir[2] != 0.0f) bmVanillaDirectionToQuat(orientation, dir, -rollRadians);
  }
  flags.dirtyTransform = 1;
}

// Places the transform, then nudges the manager's m_fTValue until the straight distance from the
// last position matches speed times frame time. On curves the chord is shorter than the path, so
// without this the apparent speed would drop in bends.
void CFSplineTriggerTransform::Evaluate(float tValue, int i_boEvaluateTriggers) {
  MyEvaluate(tValue);
  CSplineManager* m = m_pxSplineManager;
  // A last position at the origin means there is none: ResetSplineTime sets it so after a jump,
  // which keeps this correction from measuring across the jump.
  if (m && (m->m_vLastPosition[0] != 0.0f || m->m_vLastPosition[1] != 0.0f || m->m_vLastPosition[2] != 0.0f)) {
    const float s = m->GetSpeed() * CFSystem::deltaTSeconds;
    const float S = fabsf(s);
    const float limit = spline ? spline->length : 0.0f;
    for (int i = 0; i < kSpeedCorrections; ++i) {
      const float e = S - bmVanillaVectorDistance(position, m->m_vLastPosition);
      // With a step S of 10 and a chord of 9.5, e is 0.5 and the distance moves on by that much. A
      // chord of 0 (paused or frozen) or of 20 and more (a jump) gives |e| >= S, and nothing is
      // corrected. A speed of 0 always stops here too. The second test leaves the distance alone
      // when the correction would reach the start.
      if (fabsf(e) >= S || m->m_fTValue + e <= 0.0f) break;
      // e is a length along the travel, so it is subtracted when the speed is negative.
      m->m_fTValue += s < 0.0f ? -e : e;
      if (m->m_fTValue < 0.0f) m->m_fTValue = 0.0f;
      if (m->m_fTValue > limit) m->m_fTValue = limit;
      MyEvaluate(m->m_fTValue);
    }
  }
  // The triggers belong to the spline being travelled, which after MoveToSpline may be another
  // manager than m_pxSplineManager. They are given the distance passed in, not the corrected one.
  if (i_boEvaluateTriggers)
    if (CSplineManager* current = dynamic_cast<CSplineManager*>(spline)) current->EvaluateTriggers(tValue);
}

// --- The manager ---------------------------------------------------------------------------------------

CSplineManager::CSplineManager()
    : sourceSplineTrans(nullptr),
      trackingTrans(nullptr),
      m_eTrackingState(ETRACKINGSTATE_SPEED),
      m_eTraversalStyle(EPSESPLINE_TRAVERSAL_STYLE_NOOF_ENTRIES),
      m_fTValue(0.0f),
      m_fSpeed(1000.0f),
      m_fTargetSpeed(1000.0f),
      m_fAcceleration(0.0f),
      m_fRollRate(0.0f),
      m_boFrozen(0),
      m_pxRangeTarget(nullptr),
      m_fMinimumDistance(1000.0f),
      m_fMaximumDistance(1000.0f),
      m_fRangeAcceleration(0.0f),
      m_fRangeSpeed(1000.0f),
      m_fLastDistance(0.0f),
      m_boReverseCatchup(0),
      m_fCurrentTime(-0.001f),
      m_pCurrentTrigger(nullptr),
      m_bForwardTravel(1),
      m_bEnabled(1),
      m_eStatus(ESPLINEMANAGER_INIT),
      m_fNextCurrentTime(0.0f),
      m_fStartPause(0.0f) {
  m_vLastPosition[0] = m_vLastPosition[1] = m_vLastPosition[2] = 0.0f;
  m_vLastPosition[3] = 1.0f;
}

CSplineManager::~CSplineManager() {
  // The triggers are the world's nodes: they only leave the list.
  m_xTriggers.Clear(0);
  if (trackingTrans) trackingTrans->Release(EFREFTYPE_HARD);
  if (sourceSplineTrans) sourceSplineTrans->Release(EFREFTYPE_HARD);
}

// Null when the node has no entity class or one of another kind; callers then fall back to a
// default or treat the spline as unlinked.
CECSplineManager* CSplineManager::ManagerInfo() const {
  return entityClass ? dynamic_cast<CECSplineManager*>(entityClass) : nullptr;
}

// The spline the travelling transform is on: this manager itself after the first fix-up, another
// one once MoveToSpline has switched. Null before the transform exists or when its spline is not a
// manager.
CSplineManager* CSplineManager::GetCurrentSpline() const {
  return sourceSplineTrans ? dynamic_cast<CSplineManager*>(sourceSplineTrans->spline) : nullptr;
}

void CSplineManager::EnableSplineManager(int i_boEnable) {
  SetPollingFlags(i_boEnable ? 0x80000000u : 0u, 0x80000000u);
  EnableNode(i_boEnable ? 1 : 0);
}

// Any state other than speed or range counts as standing, which also switches off the correction
// in Evaluate.
float CSplineManager::GetSpeed() const {
  if (m_eTrackingState == ETRACKINGSTATE_SPEED) return m_fSpeed;
  if (m_eTrackingState == ETRACKINGSTATE_RANGE) return m_fRangeSpeed;
  return 0.0f;
}

// The first pass builds the transforms and collects the trigger children; the last pass sorts them
// and applies the time that was asked for in between. Until then SetCurrentTime only stores its
// argument.
void CSplineManager::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) {
  if (i_nPass == fFirstFixupPassNumber) {
    CFWorldNodeSpline::PostLoadFixup(i_pxWorld, i_nPass);
    if (!sourceSplineTrans) {
      sourceSplineTrans = new ("File", 0, 0x1001) CFSplineTriggerTransform(this, this);
      if (sourceSplineTrans) {
        sourceSplineTrans->SetEvaluation(EPSEEVALSPLINELOOPMODE_CLAMP, EPSEEVALSPLINEPOSITION_BYDISTANCE, 1.0f, 0.0f);
        trackingTrans =
            new ("File", 0, 0x1001) CFTrackingTransform(sourceSplineTrans, sourceSplineTrans, FTRANSFORMFLAG_ORIENTATION);
        if (trackingTrans) trackingTrans->UpdateTracking();
      }
    }
    m_fCurrentTime = 0.0f;
    // The siblings form a ring, so the walk ends on coming back to the first child.
    if (CFWorldNode* child = children) {
      do {
        if (CRefPointSplineTrigger* trigger = dynamic_cast<CRefPointSplineTrigger*>(child)) {
          // -1 marks a distance not measured yet, so the first sample in UpdateTriggerSequence is
          // always taken.
          trigger->m_fNearestSplineTimeDist = -1.0f;
          trigger->m_pxParentSpline = this;
          m_xTriggers.AddEntry(trigger, 1);
        }
        child = child->next;
      } while (child && child != children);
    }
    m_eStatus = ESPLINEMANAGER_LIST_UNSORTED;
    EnableSplineManager(0);
    const CECSplineManager* info = ManagerInfo();
    m_eTraversalStyle = info ? info->splineTraversalStyle : EPSESPLINE_TRAVERSAL_STYLE_NORMAL;
    return;
  }
  CFWorldNodeSpline::PostLoadFixup(i_pxWorld, i_nPass);
  if (i_nPass == fLastFixupPassNumber) {
    UpdateTriggerSequence();
    SetCurrentTime(m_fNextCurrentTime);
  }
}

// --- Triggers ----------------------------------------------------------------------------------------------

static CRefPointSplineTrigger* TriggerOf(Util_CList& list, Util_CListEntry* e) {
  // The list's head is its end marker, not a trigger: stepping past either end gives null, which
  // the cursor uses for "no trigger left".
  return e && e != &list.m_head ? static_cast<CRefPointSplineTrigger*>(e) : nullptr;
}

// Gives each trigger of the current spline its distance along the path, then sorts the list by it.
// The cursor logic in SetCurrentTime and EvaluateTriggers relies on this order.
void CSplineManager::UpdateTriggerSequence() {
  CSplineManager* spline = GetCurrentSpline();
  if (!spline) spline = this;
  Util_CList& list = spline->m_xTriggers;
  CRefPointSplineTrigger* first = TriggerOf(list, list.GetFirst());
  if (first) {
    // The first trigger decides for the whole list: triggers riding on a spline transform already
    // carry their distance, others have to be projected onto the path.
    if (first->nextTransform && first->nextTransform->flags.splineTransform) {
      for (Util_CListEntry* e = list.GetFirst(); e && e != &list.m_head; e = e->m_next) {
        CRefPointSplineTrigger* t = static_cast<CRefPointSplineTrigger*>(e);
        const CFSplineTransform* st = t->splineTransform;
        float time = st->t;
        if (time < 0.0f) time = 0.0f;
        if (time > spline->length) time = spline->length;
        t->m_fSplineTime = time;
      }
    } else {
      // The path is sampled every whole unit below its length, and each trigger keeps its nearest
      // sample. The strict comparison lets the earliest sample win a tie. The cost is samples
      // times triggers, so this belongs to loading and not to a frame.
      for (float d = 0.0f; d < spline->length; d += 1.0f) {
        float p[4];
        if (spline->EvalSpline(p, nullptr, d, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_CLAMP, 1,
                               nullptr) < 0)
          break;
        for (Util_CListEntry* e = list.GetFirst(); e && e != &list.m_head; e = e->m_next) {
          CRefPointSplineTrigger* t = static_cast<CRefPointSplineTrigger*>(e);
          if (!t->transform) continue;
          const float dist = bmVanillaVectorDistanceApprox(p, t->transform->position);
          if (t->m_fNearestSplineTimeDist == -1.0f || dist < t->m_fNearestSplineTimeDist) {
            t->m_fNearestSplineTimeDist = dist;
            t->m_fSplineTime = d;
          }
        }
      }
    }
    // Insertion by adjacent exchange: equal times keep their order.
    Util_CListEntry* e = list.GetFirst();
    while (e && e != &list.m_head) {
      // Taken before the entry moves, since MoveAfter changes its links.
      Util_CListEntry* following = e->m_next;
      Util_CListEntry* before = e->m_prev;
      const float time = static_cast<CRefPointSplineTrigger*>(e)->m_fSplineTime;
      // With times 5, 9, 7 the last entry steps back over 9, stops at 5 and is put after it. An
      // entry smaller than all before it stops at the head and becomes the first.
      while (before != &list.m_head && static_cast<CRefPointSplineTrigger*>(before)->m_fSplineTime > time)
        before = before->m_prev;
      if (before != e->m_prev) list.MoveAfter(e, before);
      e = following;
    }
  }
  spline->m_eStatus = ESPLINEMANAGER_LIST_SORTED;
  m_eStatus = ESPLINEMANAGER_LIST_SORTED;
}

// Sets the time and points the cursor at the next trigger in the travel direction, firing nothing.
// With triggers at 10 and 20, time 15 selects 20 going forward and 10 going backward; past the
// last one the cursor is null.
void CSplineManager::SetCurrentTime(float i_fTValue) {
  if (m_eStatus != ESPLINEMANAGER_LIST_SORTED) {
    m_fNextCurrentTime = i_fTValue;
    return;
  }
  m_fCurrentTime = i_fTValue;
  m_pCurrentTrigger = nullptr;
  if (m_bForwardTravel) {
    for (Util_CListEntry* e = m_xTriggers.GetFirst(); e && e != &m_xTriggers.m_head; e = e->m_next)
      if (static_cast<CRefPointSplineTrigger*>(e)->m_fSplineTime >= i_fTValue) {
        m_pCurrentTrigger = static_cast<CRefPointSplineTrigger*>(e);
        break;
      }
  } else {
    for (Util_CListEntry* e = m_xTriggers.GetLast(); e && e != &m_xTriggers.m_head; e = e->m_prev)
      if (static_cast<CRefPointSplineTrigger*>(e)->m_fSplineTime <= i_fTValue) {
        m_pCurrentTrigger = static_cast<CRefPointSplineTrigger*>(e);
        break;
      }
  }
}

// The cursor holds the next trigger to fire, so on turning round it must step to the one just
// passed. With triggers at 10, 20, 30 and travel forward at 25 the cursor is on 30; turning back
// moves it to 20. From null, with all passed, it restarts at the near end of the list.
void CSplineManager::SetTravelDirection(int i_boForward) {
  // Reduced to 0 or 1 so that the comparison with the stored direction holds for any non-zero
  // argument.
  i_boForward = i_boForward ? 1 : 0;
  if (i_boForward == m_bForwardTravel) return;
  m_bForwardTravel = i_boForward;
  if (i_boForward)
    m_pCurrentTrigger = m_pCurrentTrigger ? TriggerOf(m_xTriggers, m_pCurrentTrigger->m_next)
                                          : TriggerOf(m_xTriggers, m_xTriggers.GetFirst());
  else
    m_pCurrentTrigger = m_pCurrentTrigger ? TriggerOf(m_xTriggers, m_pCurrentTrigger->m_prev)
                                          : TriggerOf(m_xTriggers, m_xTriggers.GetLast());
}

// Fires the triggers lying between the last time and the new one, in the order of travel. The
// direction comes from comparing the two times, not from the speed.
void CSplineManager::EvaluateTriggers(float i_fNextTimeSeconds) {
  if (i_fNextTimeSeconds == m_fCurrentTime) return;
  if (m_bForwardTravel && i_fNextTimeSeconds < m_fCurrentTime)
    SetTravelDirection(0);
  else if (!m_bForwardTravel && i_fNextTimeSeconds > m_fCurrentTime)
    SetTravelDirection(1);
  m_fCurrentTime = i_fNextTimeSeconds;
  if (m_bForwardTravel) {
    // One frame can pass several triggers: going from 0 to 25 with triggers at 10, 20 and 30 fires
    // two and leaves the cursor on the third.
    while (m_pCurrentTrigger && m_pCurrentTrigger->m_fSplineTime <= i_fNextTimeSeconds) {
      // The cursor moves on even while disabled, so triggers passed in that time are skipped and
      // not fired later.
      if (m_bEnabled) m_pCurrentTrigger->TriggerEvent();
      m_pCurrentTrigger = TriggerOf(m_xTriggers, m_pCurrentTrigger->m_next);
    }
  } else {
    while (m_pCurrentTrigger && m_pCurrentTrigger->m_fSplineTime >= i_fNextTimeSeconds) {
      if (m_bEnabled) m_pCurrentTrigger->TriggerEvent();
      m_pCurrentTrigger = TriggerOf(m_xTriggers, m_pCurrentTrigger->m_prev);
    }
  }
}

// --- Travel ------------------------------------------------------------------------------------------------

float CSplineManager::ResetSplineTime(float i_newTime) {
  CSplineManager* current = GetCurrentSpline();
  if (!current) current = this;
  // -1 asks for the end where travel begins: 0 going forward, the full length going backward.
  if (i_newTime == -1.0f)
    m_fTValue = current->m_bForwardTravel ? 0.0f : current->length;
  else
    m_fTValue = i_newTime;
  current->SetCurrentTime(m_fTValue);
  if (!sourceSplineTrans) return m_fTValue;
  const int enabled = current->m_bEnabled;
  // Placing the transform must not fire triggers, so they are switched off around the evaluation
  // and the previous setting is put back.
  current->m_bEnabled = 0;
  // With no last position the speed correction stays out, and m_fTValue keeps exactly the value
  // set above.
  m_vLastPosition[0] = m_vLastPosition[1] = m_vLastPosition[2] = 0.0f, m_vLastPosition[3] = 1.0f;
  sourceSplineTrans->Evaluate(m_fTValue);
  UpdateSplineTracking();
  current->m_bEnabled = enabled;
  m_vLastPosition[0] = m_vLastPosition[1] = m_vLastPosition[2] = 0.0f, m_vLastPosition[3] = 1.0f;
  return m_fTValue;
}

void CSplineManager::UpdateSplineTracking() {
  if (!trackingTrans || !sourceSplineTrans) return;
  m_fRollRate = (sourceSplineTrans->rollRadians - trackingTrans->rollRadians) * CFSystem::deltaTSeconds;
  const float k = kTrackingRollRate * CFSystem::deltaT60ths;
  // A long frame would overshoot the target roll, so it is copied instead.
  if (k > 1.0f)
    trackingTrans->rollRadians = sourceSplineTrans->rollRadians;
  else
    trackingTrans->rollRadians += (sourceSplineTrans->rollRadians - trackingTrans->rollRadians) * k;
  trackingTrans->UpdateTracking();
}

// Each output may be null. Without a travelling transform none is written, so the caller's values
// stay as they were.
void CSplineManager::GetCurrentSplinePosition(float* o_vPosition, float* o_qOrientation, float* o_fRollRadians) {
  if (!sourceSplineTrans) return;
  if (o_vPosition) memcpy(o_vPosition, sourceSplineTrans->position, sizeof(TBVector));
  if (o_qOrientation) memcpy(o_qOrientation, sourceSplineTrans->orientation, sizeof(TBQuaternion));
  if (o_fRollRadians) *o_fRollRadians = sourceSplineTrans->rollRadians;
}

// Borrows the travelling transform for a look at another distance, then restores its position,
// orientation, roll and t.
void CSplineManager::GetSplinePosition(float i_fDistance, float* o_vPosition, float* o_qOrientation,
                                       float* o_fRollRadians) {
  if (!sourceSplineTrans) return;
  CFSplineTriggerTransform& s = *sourceSplineTrans;
  TBVector position;
  TBQuaternion orientation;
  memcpy(position, s.position, sizeof position);
  memcpy(orientation, s.orientation, sizeof orientation);
  const float roll = s.rollRadians, t = s.t;
  // The point alone: neither the speed correction (which moves the manager's distance) nor the
  // trigger cursor may notice a look elsewhere.
  s.MyEvaluate(i_fDistance);
  GetCurrentSplinePosition(o_vPosition, o_qOrientation, o_fRollRadians);
  memcpy(s.position, position, sizeof position);
  memcpy(s.orientation, orientation, sizeof orientation);
  s.rollRadians = roll, s.t = t;
}

// The whole length of the spline being travelled; the distance reached on it is m_fTValue.
float CSplineManager::GetCurrentSplineDistance() const {
  const CFWorldNodeSpline* s = sourceSplineTrans ? sourceSplineTrans->spline : nullptr;
  return s ? s->length : 0.0f;
}

// Whether travel may go on past the end. A yoyo turns round instead, a bounded manager needs a
// linked spline, and any other style always goes on.
int CSplineManager::IsNextSpline(CSplineManager* i_pxSpline) const {
  if (m_eTraversalStyle == EPSESPLINE_TRAVERSAL_STYLE_YOYO) return 0;
  if (m_eTraversalStyle != EPSESPLINE_TRAVERSAL_STYLE_BOUNDED) return 1;
  const CECSplineManager* info = i_pxSpline ? i_pxSpline->ManagerInfo() : nullptr;
  return info && dynamic_cast<CSplineManager*>(info->nextSpline.Node()) ? 1 : 0;
}

int CSplineManager::IsPrevSpline(CSplineManager* i_pxSpline) const {
  if (m_eTraversalStyle == EPSESPLINE_TRAVERSAL_STYLE_YOYO) return 0;
  if (m_eTraversalStyle != EPSESPLINE_TRAVERSAL_STYLE_BOUNDED) return 1;
  const CECSplineManager* info = i_pxSpline ? i_pxSpline->ManagerInfo() : nullptr;
  return info && dynamic_cast<CSplineManager*>(info->prevSpline.Node()) ? 1 : 0;
}

CSplineManager* CSplineManager::GetNextSpline(CSplineManager* i_pxSpline) const {
  const CECSplineManager* info = i_pxSpline ? i_pxSpline->ManagerInfo() : nullptr;
  CSplineManager* next = info ? dynamic_cast<CSplineManager*>(info->nextSpline.Node()) : nullptr;
  // Without a link the spline follows itself, so outside the bounded and yoyo styles an unlinked
  // spline starts again from its beginning.
  return next ? next : i_pxSpline;
}

CSplineManager* CSplineManager::GetPrevSpline(CSplineManager* i_pxSpline) const {
  const CECSplineManager* info = i_pxSpline ? i_pxSpline->ManagerInfo() : nullptr;
  CSplineManager* prev = info ? dynamic_cast<CSplineManager*>(info->prevSpline.Node()) : nullptr;
  return prev ? prev : i_pxSpline;
}

// Range state: varies the speed between 0.75 and 1.25 of m_fSpeed to hold the distance to a target
// between the minimum and the maximum. Without a target or its transform the distance does not
// advance at all.
void CSplineManager::RangeTravel() {
  if (!m_pxRangeTarget || !m_pxRangeTarget->transform || !trackingTrans) return;
  const float* here = trackingTrans->position;
  const float* there = m_pxRangeTarget->transform->position;
  // The target is taken at this object's own height, so only the horizontal distance counts.
  const float level[4] = {there[0], here[1], there[2], 1.0f};
  const float d = bmVanillaVectorDistance(here, level);
  // Positive while closing in, negative while the target draws away.
  const float change = m_fLastDistance - d;
  m_fLastDistance = d;
  int r = 0;
  if (d > m_fMaximumDistance)
    r = 1;
  else if (d < m_fMinimumDistance)
    r = -1;
  else
    r = change < 0.0f ? 1 : change > 0.0f ? -1 : 0;
  if (m_boReverseCatchup) r = -r;
  const float a = m_fRangeAcceleration * CFSystem::deltaTSeconds;
  if (r > 0) {
    if (m_fRangeAcceleration == 0.0f) {
      m_fRangeSpeed = kCatchupFaster * m_fSpeed;
    } else {
      m_fRangeSpeed += a;
      // The step counts twice while the speed is still on the wrong side of the set speed: from
      // 900 towards 1000 with a step of 10 it reaches 920.
      if (m_fRangeSpeed < m_fSpeed) m_fRangeSpeed += a;
      if (m_fRangeSpeed > kCatchupFaster * m_fSpeed) m_fRangeSpeed = kCatchupFaster * m_fSpeed;
    }
  } else if (r < 0) {
    if (m_fRangeAcceleration == 0.0f) {
      m_fRangeSpeed = kCatchupSlower * m_fSpeed;
    } else {
      m_fRangeSpeed -= a;
      if (m_fRangeSpeed > m_fSpeed) m_fRangeSpeed -= a;
      if (m_fRangeSpeed < kCatchupSlower * m_fSpeed) m_fRangeSpeed = kCatchupSlower * m_fSpeed;
    }
  }
  m_fTValue += CFSystem::deltaTSeconds * m_fRangeSpeed;
}

// Hands the travel to another spline. The transform must be switched and the direction set before
// ResetSplineTime, which reads both to choose the end to start from. When next is current, as in a
// loop, the triggers end up enabled again.
void CSplineManager::MoveToSpline(CSplineManager* current, CSplineManager* next, int i_boForward) {
  current->m_bEnabled = 0;
  sourceSplineTrans->spline = next;
  next->m_bForwardTravel = i_boForward;
  m_bForwardTravel = i_boForward;
  ResetSplineTime(-1.0f);
  next->m_bEnabled = 1;
}

void CSplineManager::PastTheEnd(CSplineManager* current) {
  const float L = current->length;
  // Taken first, because Evaluate may correct m_fTValue and MoveToSpline resets it.
  const float over = m_fTValue - L;
  if (m_eTraversalStyle == EPSESPLINE_TRAVERSAL_STYLE_YOYO) {
    if (m_eTrackingState != ETRACKINGSTATE_SPEED) return;
    SetSpeed(-m_fSpeed);
    const int forward = m_fSpeed >= 0.0f;
    current->SetTravelDirection(forward);
    m_bForwardTravel = forward;
    // The overshoot is reflected: 103 on a spline of length 100 becomes 97.
    m_fTValue = L - over;
  } else if (m_eTraversalStyle != EPSESPLINE_TRAVERSAL_STYLE_BOUNDED || IsNextSpline(current)) {
    // Evaluating at the end lets the old spline fire its remaining triggers before it is left.
    sourceSplineTrans->Evaluate(L);
    MoveToSpline(current, GetNextSpline(current), 1);
    // The overshoot carries over, so 104 on a length of 100 continues at 4 on the next spline.
    m_fTValue += over;
  } else {
    sourceSplineTrans->Evaluate(L);
    // Set after Evaluate, whose speed correction may have moved the distance.
    m_fTValue = L;
  }
}

void CSplineManager::BeforeTheStart(CSplineManager* current) {
  const float under = m_fTValue;
  if (m_eTraversalStyle == EPSESPLINE_TRAVERSAL_STYLE_YOYO) {
    if (m_eTrackingState != ETRACKINGSTATE_SPEED) return;
    SetSpeed(-m_fSpeed);
    const int forward = m_fSpeed >= 0.0f;
    current->SetTravelDirection(forward);
    m_bForwardTravel = forward;
  } else if (m_eTraversalStyle != EPSESPLINE_TRAVERSAL_STYLE_BOUNDED || IsPrevSpline(current)) {
    sourceSplineTrans->Evaluate(0.0f);
    MoveToSpline(current, GetPrevSpline(current), 0);
    // under is zero or negative and MoveToSpline has set the previous spline's length: -4 onto a
    // length of 200 gives 196.
    m_fTValue += under;
  } else {
    sourceSplineTrans->Evaluate(0.0f);
    m_fTValue = 0.0f;
  }
}

// One frame: ease the speed, advance the distance, handle at most one spline end, then place the
// transforms. An overshoot longer than the next spline is therefore handled in the following
// frame.
void CSplineManager::Update() {
  CFWorldNodeSpline::Update();
  if (!sourceSplineTrans) return;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && !level->m_uUpdateFlags.boSplineManager) return;
  const float dt = CFSystem::deltaTSeconds;
  // The speed approaches its target even while paused or frozen. An acceleration of 0 means at
  // once; the clamps keep a step from passing the target.
  if (m_fSpeed != m_fTargetSpeed) {
    if (m_fAcceleration == 0.0f) {
      m_fSpeed = m_fTargetSpeed;
    } else if (m_fSpeed < m_fTargetSpeed) {
      m_fSpeed += m_fAcceleration * dt;
      if (m_fSpeed > m_fTargetSpeed) m_fSpeed = m_fTargetSpeed;
    } else {
      m_fSpeed -= m_fAcceleration * dt;
      if (m_fSpeed < m_fTargetSpeed) m_fSpeed = m_fTargetSpeed;
    }
  }
  // A pause takes up the whole frame in which it runs out; travel starts with the next one.
  if (m_fStartPause > 0.0f) {
    m_fStartPause -= dt;
    if (m_fStartPause < 0.0f) m_fStartPause = 0.0f;
  } else if (!m_boFrozen) {
    if (m_eTrackingState == ETRACKINGSTATE_SPEED)
      m_fTValue += dt * m_fSpeed;
    else if (m_eTrackingState == ETRACKINGSTATE_RANGE)
      RangeTravel();
  }
  CSplineManager* current = GetCurrentSpline();
  if (current) {
    // The start counts as passed only when the travel runs backwards onto it: a manager waiting or
    // standing at distance 0 stays where it is.
    if (m_fTValue >= current->length)
      PastTheEnd(current);
    else if (m_fTValue < 0.0f || (m_fTValue == 0.0f && !current->m_bForwardTravel))
      BeforeTheStart(current);
  }
  sourceSplineTrans->Evaluate(m_fTValue);
  UpdateSplineTracking();
  // Stored last, because Evaluate above needs the previous frame's position to measure the chord.
  if (trackingTrans) memcpy(m_vLastPosition, trackingTrans->position, sizeof(TBVector));
}

// --- Queries -----------------------------------------------------------------------------------------------

float CSplineManager::GetClosestPointOnSpline(float* i_vPosition, float i_fLastDistanceOnSpline) {
  if (!i_vPosition) return 0.0f;
  float from = 0.0f, to = length;
  if (i_fLastDistanceOnSpline != -1.0f) {
    from = i_fLastDistanceOnSpline - kClosestWindow;
    to = i_fLastDistanceOnSpline + kClosestWindow;
    if (from < 0.0f) from = 0.0f;
    if (to > length) to = length;
  }
  float best = FLT_MAX, bestDistance = i_fLastDistanceOnSpline;
  for (float d = from; d < to; d += kClosestStep) {
    float p[4];
    if (EvalSpline(p, nullptr, d, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_CLAMP, 1, nullptr) < 0) break;
    const float dx = p[0] - i_vPosition[0], dy = p[1] - i_vPosition[1], dz = p[2] - i_vPosition[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < best) best = d2, bestDistance = d;
  }
  return bestDistance;
}

// Sums the segments before the knot: with lengths 30, 40 and 50, knot 2 lies at 70. Knot 0, a knot
// out of range and a null spline all give 0.
float CSplineManager::GetDistanceoFKnotAlongSpline(CFWorldNodeSpline* i_pxSpline, unsigned int i_unKnot) {
  if (!i_pxSpline || i_unKnot == 0 || i_unKnot >= (unsigned int)i_pxSpline->noofKnots) return 0.0f;
  float d = 0.0f;
  for (unsigned int i = 0; i < i_unKnot && i < (unsigned int)i_pxSpline->noofSegments; ++i)
    d += i_pxSpline->segments[i].length;
  return d;
}

int CSplineManager::IsDistancePastSplineKnot(CFWorldNodeSpline* i_pxSpline, unsigned int i_unKnot, float i_fDistance,
                                             int i_boAfter) {
  if (!i_pxSpline || i_unKnot >= (unsigned int)i_pxSpline->noofKnots) return 0;
  const float knot = GetDistanceoFKnotAlongSpline(i_pxSpline, i_unKnot);
  // Both comparisons are strict, so a distance exactly on the knot is neither after nor before it.
  if (i_boAfter) return i_fDistance > knot ? 1 : 0;
  if (i_unKnot == 0) return 0;
  return i_fDistance < knot ? 1 : 0;
}

// Index of the last knot reached. With lengths 30, 40 and 50, distance 69 gives 1, 70 gives 2 and
// anything from 120 on gives 3; unlike IsDistancePastSplineKnot, standing on a knot counts as past
// it.
unsigned int CSplineManager::GetLastSplineKnotPast(CFWorldNodeSpline* i_pxSpline, float i_fDistance) {
  if (!i_pxSpline || i_pxSpline->noofKnots <= 0) return 0;
  unsigned int passed = 0;
  float d = 0.0f;
  for (int i = 0; i < i_pxSpline->noofSegments; ++i) {
    d += i_pxSpline->segments[i].length;
    if (i_fDistance < d) break;
    ++passed;
  }
  return passed;
}

// --- Snapshot ------------------------------------------------------------------------------------------------

// The short vectors take 8 and 6 bytes (a quaternion keeps three shorts).
static const int kManagerRecordBytes = 4 + 20 + 4 + 4 + 4 + 20 + 4 + 4 + 4 + 8 + 6;

// Writes the record that UserFunction2 reads. Order and types must match there, and the sum in
// kManagerRecordBytes, 82, must follow any change. The freeze, the start pause and the reversed
// catch-up are not in the record.
int CSplineManager::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  const CFWorldNodeSpline* current = sourceSplineTrans ? sourceSplineTrans->spline : nullptr;
  UtilWriteUint32(c, current ? current->crc : 0u);
  for (float f : {m_fTValue, m_fSpeed, m_fTargetSpeed, m_fAcceleration, m_fRollRate}) UtilWriteFloat(c, f);
  UtilWriteInt(c, (int)m_eTrackingState);
  UtilWriteUint32(c, m_pCurrentTrigger ? m_pCurrentTrigger->crc : 0u);
  UtilWriteUint32(c, m_pxRangeTarget ? m_pxRangeTarget->crc : 0u);
  for (float f : {m_fMinimumDistance, m_fMaximumDistance, m_fRangeAcceleration, m_fRangeSpeed, m_fLastDistance})
    UtilWriteFloat(c, f);
  UtilWriteInt(c, m_bEnabled);
  UtilWriteInt(c, m_bForwardTravel);
  const CECSplineManager* info = ManagerInfo();
  UtilWriteUint32(c, info ? info->nextSpline.nodeCrc : 0u);
  static const float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  UtilWriteShortVector(c, trackingTrans ? trackingTrans->position : kOrigin, false);
  UtilWriteShortVector(c, trackingTrans ? trackingTrans->orientation : kIdentity, true);
  return 0;
}

// A crc of 0 stands for no node, as the writer stores it for null pointers.
static CFWorldNode* NodeOfCrc(unsigned int crc) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return crc && level ? (CFWorldNode*)level->FindNodeByCrc(crc, nullptr, 1) : nullptr;
}

// Reads the record back and rebuilds the state that depends on it. Returns 1 when the record was
// applied, 0 when it was refused.
int CSplineManager::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, kManagerRecordBytes, true)) {
    bkPrintf("CSplineManager::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  // Every item is read before any is used, so that a refused record changes nothing.
  char* start = *c;
  unsigned int splineCrc = 0, triggerCrc = 0, targetCrc = 0, nextCrc = 0;
  float v[5], r[5];
  int state = 0, enabled = 0, forward = 0;
  UtilReadUint32(c, &splineCrc);
  for (float& f : v) UtilReadFloat(c, &f);
  UtilReadInt(c, &state);
  UtilReadUint32(c, &triggerCrc);
  UtilReadUint32(c, &targetCrc);
  for (float& f : r) UtilReadFloat(c, &f);
  UtilReadInt(c, &enabled);
  UtilReadInt(c, &forward);
  UtilReadUint32(c, &nextCrc);
  if (state < 0 || state >= (int)ETRACKINGSTATE_NOOF) {
    bkPrintf("CSplineManager::UserFunction2: node %08x: tracking state %d out of range; the record is not read\n", crc,
             state);
    *c = start;
    return 0;
  }
  float position[4], orientation[4];
  UtilReadShortVector(c, position, false);
  UtilReadShortVector(c, orientation, true);
  // The spline is switched before ResetSplineTime below, which places the distance and the trigger
  // cursor on the current spline.
  if (splineCrc && sourceSplineTrans) {
    CSplineManager* spline = dynamic_cast<CSplineManager*>(NodeOfCrc(splineCrc));
    if (spline)
      sourceSplineTrans->spline = spline;
    else
      bkPrintf("CSplineManager::UserFunction2: node %08x: the saved spline %08x is not a spline manager of the level; "
               "the current spline is kept\n",
               crc, splineCrc);
  }
  m_fTValue = v[0], m_fSpeed = v[1], m_fTargetSpeed = v[2], m_fAcceleration = v[3], m_fRollRate = v[4];
  m_eTrackingState = (ETrackingState)state;
  m_fMinimumDistance = r[0], m_fMaximumDistance = r[1], m_fRangeAcceleration = r[2], m_fRangeSpeed = r[3];
  m_fLastDistance = r[4];
  m_bEnabled = enabled ? 1 : 0;
  m_bForwardTravel = forward ? 1 : 0;
  if (CECSplineManager* info = ManagerInfo()) {
    info->nextSpline.nodeCrc = nextCrc;
    info->nextSpline.nodePtr = NodeOfCrc(nextCrc);
    info->nextSpline.isSector = 0;
  }
  m_pxRangeTarget = NodeOfCrc(targetCrc);
  // Finds the trigger cursor again from the restored distance and direction, without firing
  // anything.
  ResetSplineTime(m_fTValue);
  // Written after ResetSplineTime, whose tracking update would otherwise replace the saved pose.
  if (trackingTrans) {
    memcpy(trackingTrans->position, position, sizeof position);
    memcpy(trackingTrans->orientation, orientation, sizeof orientation);
  }
  if (CSplineManager* current = GetCurrentSpline()) {
    for (Util_CListEntry* e = current->m_xTriggers.GetFirst(); e && e != &current->m_xTriggers.m_head; e = e->m_next) {
      CRefPointSplineTrigger* t = static_cast<CRefPointSplineTrigger*>(e);
      frResetActionList(t->nodeActions);
      t->nodeFlags.actionListEnabled = 0;
    }
  }
  return 1;
}
