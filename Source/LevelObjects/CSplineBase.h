// The game's spline node: the engine's spline with exact Bezier evaluation, conversions between
// distance along the path and the segment parameter t (0 to the segment count: the whole part is the
// segment, the fraction the place inside it), a closest-point search and a cheap proximity test. The
// level builds one wherever its script places a plain spline.
//
// The closest-point queries work in world space throughout: the knots, the chords and the refined
// samples are all taken through the node's transform.
#pragma once
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeSpline.h"

enum FP_EGetPointResolution {
  FP_GET_POINT_LOW_RES = 0,
  FP_GET_POINT_MEDIUM_RES = 1,
  FP_GET_POINT_HIGH_RES = 2,
};

class CSplineBase : public CFWorldNodeSpline, public Util_CListEntry {
 public:
  explicit CSplineBase(EFWorldNodeSubType subType = EFWORLDNODESUBTYPE_FIRST);
  ~CSplineBase() override;
  /// The engine spline's fix-up; in the first pass the length, whether the path closes and, for a
  /// static node, the inverse of its transform.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) override;
  /// Called once the node's record has been read; nothing by default.
  virtual void AfterParsed() {}

  /// The point at t (clamped to 0 .. segment count), w 1; the lookup approximation of Bezier segments
  /// when i_useLookup, in world space when i_boWorldSpace, else in the spline's own axes.
  void GetPointOnCurve(float t, float* o_pointOnCurve, int i_useLookup, int i_boWorldSpace);
  /// The exact cubic of a Bezier segment at u, in the spline's own axes.
  void GetPointOnBezierSegment(TFSplineSegment* i_pxSegment, float u, float* o_point);
  void GetPointOnCurveFromDistance(float i_fDist, float* o_vPointOnCurve, int i_boUseLookup, int i_boWorldSpace);
  float GetDistanceOfTValue(float i_t) const;
  float GetTValueOfDistance(float i_dist) const;
  float GetMaxT() const { return (float)noofSegments; }
  /// Whether the world point lies in the node's bounds grown by the radius.
  int IsPointNearSpline(const float* i_point, float i_radius);
  /// The segment parameter of the nearest chord point (in XZ with i_use2D) within io_minDistance when
  /// given; -1.0 when none. The point found goes to o_pointOnCurve, its distance to io_minDistance.
  float GetClosestSegment(float* o_pointOnCurve, const float* i_closePoint, int i_use2D, float* io_minDistance);
  /// GetClosestSegment (or i_lastT when not negative) refined along the curve; -1.0 when nothing lies
  /// within io_minDistance.
  float GetClosestPoint(float* o_pointOnCurve, const float* i_closePoint, int i_use2D, float* io_minDistance,
                        FP_EGetPointResolution resolution, float i_lastT);

  float m_pts[4][4];
  TFSplineSegment* m_lastSegmentUsed;
  TBMatrix m_invMatrix;
  int m_closed;

 protected:
  /// The node's world matrix (identity without a transform).
  void WorldMatrix(TBMatrix o_matrix) const;
};
