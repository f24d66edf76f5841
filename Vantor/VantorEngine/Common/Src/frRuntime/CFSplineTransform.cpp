// The spline transform: a placement taken from a point of a spline.
#include "frRuntime/CFSplineTransform.h"

#include "bMaths/quat.h"

// Places the transform at a point of a spline and can turn it along the curve. SetEvaluation and
// SetSpline store their values and then run Evaluate, which scales the time by splineDelta,
// samples position and roll, and marks the transform dirty. Without a spline only t changes; the
// spline pointer is kept with no reference taken.
CFSplineTransform::CFSplineTransform(CFWorldNodeSpline* vSpline)
    : CFTransform(FTRANSFORMFLAG_ORIENTATION | FTRANSFORMFLAG_SPLINETRANSFORM),
      spline(vSpline),
      loopMode(EPSEEVALSPLINELOOPMODE_LOOP),
      posMode(EPSEEVALSPLINEPOSITION_BYSPLINE),
      t(0.0f),
      prevT(0.0f),
      splineDelta(1.0f),
      rollRadians(0.0f),
      maxIterations(3),
      splineCRC(0) {}

CFSplineTransform::~CFSplineTransform() {}

void CFSplineTransform::SetEvaluation(EPSEEvalSplineLoopMode vLoopMode, EPSEEvalSplinePosition vPosMode, float delta,
                                      float initialT) {
  splineDelta = delta;
  loopMode = vLoopMode;
  posMode = vPosMode;
  t = initialT;
  Evaluate(initialT);
}

void CFSplineTransform::SetSpline(CFWorldNodeSpline* vSpline) {
  spline = vSpline;
  Evaluate(t);
}

void CFSplineTransform::Evaluate(float tValue) {
  // Read before t changes, because the by-distance mode is given both the old t and the step from
  // it.
  const float oldT = t;
  t = tValue * splineDelta;
  if (!spline) return;
  if (posMode == EPSEEVALSPLINEPOSITION_BYDISTANCE)
    spline->EvalSplineInterpolated(position, &rollRadians, t - oldT, oldT, loopMode, 1, 3);
  else
    spline->EvalSpline(position, &rollRadians, t, posMode, loopMode, 1, nullptr);
  if (flags.orientation) {
    float ahead[4];
    if (posMode == EPSEEVALSPLINEPOSITION_BYDISTANCE)
      spline->EvalSpline(ahead, nullptr, t + 5.0f, EPSEEVALSPLINEPOSITION_BYDISTANCE, loopMode, 1, nullptr);
    else
      spline->EvalSpline(ahead, nullptr, t + 0.05f, posMode, loopMode, 1, nullptr);
    // Points back from the sample ahead to the position; when the two samples coincide, the old
    // orientation stays.
    const float dir[4] = {position[0] - ahead[0], position[1] - ahead[1], position[2] - ahead[2], 0.0f};
    if (dir[0] != 0.0f || dir[1] != 0.0f || dir[2] != 0.0f) bmVanillaDirectionToQuat(orientation, dir, -rollRadians);
  }
  flags.dirtyTransform = 1;
}
