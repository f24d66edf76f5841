// A transform whose placement is a point of a spline: a node rides a spline by having one as its next
// transform. Evaluate moves it to the parameter given (scaled by splineDelta) and, with the
// orientation flag, turns it along the path with the spline's roll.
#pragma once
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"

class CFSplineTransform : public CFTransform {
 public:
  /// The orientation and splineTransform flags; LOOP, BYSPLINE, t 0, delta 1, 3 iterations.
  explicit CFSplineTransform(CFWorldNodeSpline* vSpline);
  ~CFSplineTransform() override;
  /// Stores the delta and the modes, then Evaluate(initialT).
  void SetEvaluation(EPSEEvalSplineLoopMode vLoopMode, EPSEEvalSplinePosition vPosMode, float delta, float initialT);
  /// Stores the spline, then Evaluate(t).
  void SetSpline(CFWorldNodeSpline* vSpline);
  /// Places the transform at tValue x splineDelta.
  virtual void Evaluate(float tValue);

  CFWorldNodeSpline* spline;
  EPSEEvalSplineLoopMode loopMode;
  EPSEEvalSplinePosition posMode;
  float t;
  float prevT;
  float splineDelta;
  float rollRadians;
  int maxIterations;
  unsigned int splineCRC;  // the name the record gave, resolved at fix-up
};
