// The game's spline node (see the header).
#include "CSplineBase.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "Game/Util_CBox.h"
#include "bMaths/matrix.h"
#include "feCore/CFTransform.h"

// Evaluates a chain of straight and Bezier segments by a value t, whose whole part picks the
// segment and whose fraction is the place within it. The first fix-up pass must run before other
// use: it measures the length, detects a loop and stores the inverse matrix of a static node.
// GetClosestPoint ties the rest together, from a box test through a search along the chords to
// ever finer sampling with GetPointOnCurve. m_pts holds the control points of the last Bezier
// segment evaluated, so edits to that segment go unnoticed until another one is used.
CSplineBase::CSplineBase(EFWorldNodeSubType subType) : m_lastSegmentUsed(nullptr), m_closed(0) {
  this->subType = (signed char)subType;
  memset(m_pts, 0, sizeof m_pts);
  memcpy(m_invMatrix, bIdentityMatrix, sizeof(TBMatrix));
}

CSplineBase::~CSplineBase() {}

void CSplineBase::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) {
  CFWorldNodeSpline::PostLoadFixup(i_pxWorld, i_nPass);
  if (i_nPass != fFirstFixupPassNumber) return;
  float sum = 0.0f;
  for (int i = 0; i < noofSegments; ++i) sum += segments[i].length;
  length = sum;
  // A loop: the first knot ends two segments (counting both ends of each).
  int uses = 0;
  // The first knot of an open chain is used once, as the entry of segment 0. In a loop of three
  // segments it is also the exit of segment 2, which makes two uses. The knot count in the
  // condition guards knots[0].
  for (int i = 0; i < noofSegments && noofKnots; ++i) {
    if (segments[i].entryKnot == &knots[0]) ++uses;
    if (segments[i].exitKnot == &knots[0]) ++uses;
  }
  m_closed = uses >= 2 ? 1 : 0;
  // A static node does not move, so one inverse serves for good; for others IsPointNearSpline
  // works it out on each call.
  if (nodeFlags.isStatic && transform) transform->GetInverseMatrix(m_invMatrix);
}

void CSplineBase::WorldMatrix(TBMatrix o_matrix) const {
  if (transform)
    transform->GetMatrix(o_matrix);
  else
    memcpy(o_matrix, bIdentityMatrix, sizeof(TBMatrix));
}

static void KnotLocal(const TFSplineKnot* k, float* p) {
  p[0] = k->localX, p[1] = k->localY, p[2] = k->localZ, p[3] = 1.0f;
}

void CSplineBase::GetPointOnBezierSegment(TFSplineSegment* i_pxSegment, float u, float* o_point) {
  // Neighbouring samples mostly fall in the same segment, so its control points are gathered only
  // when the segment changes.
  if (i_pxSegment != m_lastSegmentUsed) {
    KnotLocal(i_pxSegment->entryKnot, m_pts[0]);
    for (int a = 0; a < 3; ++a) m_pts[1][a] = i_pxSegment->cp1[a], m_pts[2][a] = i_pxSegment->cp2[a];
    m_pts[1][3] = m_pts[2][3] = 1.0f;
    KnotLocal(i_pxSegment->exitKnot, m_pts[3]);
    m_lastSegmentUsed = i_pxSegment;
  }
  const float v = 1.0f - u;
  // The cubic Bernstein weights, which add up to 1: at u = 0.5 they are 0.125, 0.375, 0.375 and
  // 0.125.
  const float w[4] = {v * v * v, 3.0f * u * v * v, 3.0f * u * u * v, u * u * u};
  for (int a = 0; a < 3; ++a)
    o_point[a] = w[0] * m_pts[0][a] + w[1] * m_pts[1][a] + w[2] * m_pts[2][a] + w[3] * m_pts[3][a];
  o_point[3] = 1.0f;
}

void CSplineBase::GetPointOnCurve(float t, float* o_pointOnCurve, int i_useLookup, int i_boWorldSpace) {
  if (noofSegments <= 0) {
    o_pointOnCurve[0] = o_pointOnCurve[1] = o_pointOnCurve[2] = 0.0f;
    o_pointOnCurve[3] = 1.0f;
    return;
  }
  const float maxT = (float)noofSegments;
  if (!(t >= 0.0f)) t = 0.0f;  // NaN too
  if (t > maxT) t = maxT;
  int i = (int)t;
  // The very end belongs to the last segment: with three segments t = 3 gives index 3, brought
  // back to 2, and so u = 1.
  if (i >= noofSegments) i = noofSegments - 1;
  const float u = t - (float)i;
  TFSplineSegment* seg = &segments[i];
  // The engine's evaluators give world points; the exact cubic is ours, in the spline's own axes.
  bool world = true;
  if (!seg->bezier)
    EvalLinearSegment(seg, u, o_pointOnCurve, nullptr);
  else if (i_useLookup)
    EvalBezierSegmentApprox(seg, u, o_pointOnCurve, nullptr);
  else
    GetPointOnBezierSegment(seg, u, o_pointOnCurve), world = false;
  o_pointOnCurve[3] = 1.0f;
  // Converts only when the evaluator's space differs from the one asked for.
  if (world && !i_boWorldSpace) {
    bmGCMatMultiplyVector(cachedInverseMatrix, o_pointOnCurve);
  } else if (!world && i_boWorldSpace) {
    bmGCMatMultiplyVector(cachedMatrix, o_pointOnCurve);
  }
  o_pointOnCurve[3] = 1.0f;
}

void CSplineBase::GetPointOnCurveFromDistance(float i_fDist, float* o_vPointOnCurve, int i_boUseLookup,
                                              int i_boWorldSpace) {
  GetPointOnCurve(GetTValueOfDistance(i_fDist), o_vPointOnCurve, i_boUseLookup, i_boWorldSpace);
}

float CSplineBase::GetDistanceOfTValue(float i_t) const {
  if (noofSegments <= 0 || !(i_t > 0.0f)) return 0.0f;
  int whole = (int)i_t;
  float fraction = i_t - (float)whole;
  // Past the end the whole last segment counts, so the result is the full length. Within a segment
  // distance is taken as proportional to t, which is exact for a straight one and approximate for
  // a curve. With lengths 10 and 20, t = 1.5 gives 20.
  if (whole >= noofSegments) whole = noofSegments - 1, fraction = 1.0f;
  float d = 0.0f;
  for (int i = 0; i < whole; ++i) d += segments[i].length;
  return d + segments[whole].length * fraction;
}

float CSplineBase::GetTValueOfDistance(float i_dist) const {
  float remaining = i_dist > 0.0f ? i_dist : 0.0f;
  for (int i = 0; i < noofSegments; ++i) {
    const float l = segments[i].length;
    // The inverse of GetDistanceOfTValue: distance 20 over lengths 10 and 20 leaves 10 for the
    // second segment and gives 1.5. A distance exactly on a joint counts as the start of the next
    // segment.
    if (remaining < l) return (float)i + (l > 0.0f ? remaining / l : 0.0f);
    remaining -= l;
  }
  return (float)noofSegments;
}

int CSplineBase::IsPointNearSpline(const float* i_point, float i_radius) {
  float local[4] = {i_point[0], i_point[1], i_point[2], 1.0f};
  // The bounds are in the spline's own axes, so the point is brought there first.
  if (nodeFlags.isStatic) {
    bmGCMatMultiplyVector(m_invMatrix, local);
  } else if (transform) {
    TBMatrix inverse;
    transform->GetInverseMatrix(inverse);
    bmGCMatMultiplyVector(inverse, local);
  }
  Util_CBox box;
  for (int a = 0; a < 4; ++a) box.m_minPos[a] = bounds.min[a], box.m_maxPos[a] = bounds.max[a];
  return box.ContainsPoint(local, i_radius);
}

static float Dist2(const float* a, const float* b, int use2D) {
  const float dx = a[0] - b[0], dy = use2D ? 0.0f : a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

float CSplineBase::GetClosestSegment(float* o_pointOnCurve, const float* i_closePoint, int i_use2D,
                                     float* io_minDistance) {
  // The caller's distance is a cutoff, squared once here so that the loop compares without roots.
  float limit = io_minDistance ? *io_minDistance * *io_minDistance : FLT_MAX;
  // Stays -1 when no chord comes closer than the cutoff; the caller's distance is then left as it
  // was.
  float result = -1.0f;
  for (int i = 0; i < noofSegments; ++i) {
    float e[4], x[4];
    GetTransformedEntryKnot((unsigned int)i, e);
    GetTransformedExitKnot((unsigned int)i, x);
    // Straight or Bezier, the chord from entry to exit stands for the segment: in world space the
    // chord of a straight segment is the segment itself.
    float d[3] = {x[0] - e[0], i_use2D ? 0.0f : x[1] - e[1], x[2] - e[2]};
    const float p[3] = {i_closePoint[0] - e[0], i_use2D ? 0.0f : i_closePoint[1] - e[1], i_closePoint[2] - e[2]};
    const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Projects the point onto the chord as a fraction, clamped below to its ends. A chord of no
    // length uses its entry, which avoids dividing by zero.
    float f = len2 > 0.0f ? (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / len2 : 0.0f;
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    // In 2D the height is ignored and the entry knot's height is returned.
    float c[4] = {e[0] + (x[0] - e[0]) * f, e[1] + (i_use2D ? 0.0f : (x[1] - e[1]) * f), e[2] + (x[2] - e[2]) * f,
                  1.0f};
    const float dist = Dist2(i_closePoint, c, i_use2D);
    if (dist < limit) {
      limit = dist;
      result = (float)i + f;
      if (o_pointOnCurve) memcpy(o_pointOnCurve, c, sizeof c);
    }
  }
  if (result >= 0.0f && io_minDistance) *io_minDistance = sqrtf(limit);
  if (o_pointOnCurve) o_pointOnCurve[3] = 1.0f;
  return result;
}

float CSplineBase::GetClosestPoint(float* o_pointOnCurve, const float* i_closePoint, int i_use2D,
                                   float* io_minDistance, FP_EGetPointResolution resolution, float i_lastT) {
  if (noofSegments <= 0) return -1.0f;
  float radius = FLT_MAX;
  if (io_minDistance) {
    // Kept aside because GetClosestSegment overwrites the caller's value, while the final test
    // needs the original limit.
    radius = *io_minDistance;
    if (!IsPointNearSpline(i_closePoint, radius)) return -1.0f;
  }
  float t = i_lastT;
  // A negative i_lastT asks for a search of the whole spline; otherwise the refinement starts
  // around the value given and skips that scan.
  if (t < 0.0f) {
    t = GetClosestSegment(o_pointOnCurve, i_closePoint, i_use2D, io_minDistance);
    if (t < 0.0f) return t;
    int s = (int)t;
    if (s >= noofSegments) s = noofSegments - 1;
    // The chord of a straight segment is the segment, so the answer is already exact.
    if (!segments[s].bezier) return t;
  }
  const int passes = resolution == FP_GET_POINT_LOW_RES ? 5 : 8;
  // Low resolution takes 5 passes of 5 divisions, high 8 of 9 on the exact cubic, and any other 8
  // of 6 with the lookup.
  const float divisions = resolution == FP_GET_POINT_LOW_RES ? 5.0f : resolution == FP_GET_POINT_HIGH_RES ? 9.0f : 6.0f;
  const int lookup = resolution == FP_GET_POINT_HIGH_RES ? 0 : 1;
  const float maxT = (float)noofSegments;
  int knot = (int)t;
  if (knot < 0) knot = 0;
  if (knot >= noofKnots) knot = noofKnots - 1;
  float best[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Starting from a knot means the result is a real point of the spline even if no sample beats
  // it.
  GetTransformedKnotPosition((unsigned int)knot, best);
  float bestDist = Dist2(i_closePoint, best, i_use2D);
  float bestT = (float)knot;
  float lo = t - 1.0f, hi = t + 1.0f;
  for (int pass = 0; pass < passes; ++pass) {
    // The first window reaches one segment to either side. With 6 divisions the step is 2 / 6,
    // about 0.33; the next window is one step either way around the best t, so each pass cuts the
    // step to a third.
    const float step = (hi - lo) / divisions;
    if (!(step > 0.0f)) break;
    for (float s = lo + step; s < hi; s += step) {
      float sample = s;
      if (m_closed) {
        const float period = (float)noofKnots;
        // On a loop the window runs across the joint: with four knots, a sample of -0.25 becomes
        // 3.75. An open spline clamps to its ends instead.
        sample = fmodf(sample, period);
        if (sample < 0.0f) sample += period;
        if (sample > maxT) sample = maxT;
      } else {
        if (sample < 0.0f) sample = 0.0f;
        if (sample > maxT) sample = maxT;
      }
      float p[4];
      GetPointOnCurve(sample, p, lookup, 1);
      const float d = Dist2(i_closePoint, p, i_use2D);
      if (d < bestDist) {
        bestDist = d, bestT = sample;
        memcpy(best, p, sizeof p);
      }
    }
    lo = bestT - step, hi = bestT + step;
  }
  // The end of a loop is the same place as its start, so it is reported as 0.
  if (bestT >= maxT) bestT = m_closed ? 0.0f : maxT;
  if (o_pointOnCurve) memcpy(o_pointOnCurve, best, sizeof best);
  if (io_minDistance) {
    const float bestLen = sqrtf(bestDist);
    *io_minDistance = bestLen;
    // The point and distance are already filled in by now, so only the returned -1 says that the
    // spline is out of range.
    if (bestLen > radius) return -1.0f;
  }
  return bestT;
}
