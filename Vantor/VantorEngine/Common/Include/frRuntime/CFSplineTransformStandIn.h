// STAND-IN for the spline transform, until splines are built: a transform flagged as a spline
// transform that holds its spline (a name CRC until fix-up) and its evaluation settings. Replaced by
// CFSplineTransform.h.
#pragma once
#include "feCore/CFTransform.h"

class CFWorldNode;

enum EPSEEvalSplineLoopMode { EPSEEVALSPLINELOOPMODE_LOOP = 0 };
enum EPSEEvalSplinePosition { EPSEEVALSPLINEPOSITION_BYDISTANCE = 0 };

class CFSplineTransform : public CFTransform {
 public:
  CFSplineTransform() : CFTransform(FTRANSFORMFLAG_ORIENTATION), spline(0), loopMode(0), positionMode(0), speed(0.0f), initialT(0.0f) {
    flags.splineTransform = 1;
  }
  void SetEvaluation(int vLoopMode, int vPositionMode, float vSpeed, float vInitialT) {
    loopMode = vLoopMode, positionMode = vPositionMode, speed = vSpeed, initialT = vInitialT;
  }
  void SetSpline(CFWorldNode* node) { splineNode = node; }

  unsigned int spline;  // the spline's name CRC until fix-up
  CFWorldNode* splineNode = nullptr;
  int loopMode, positionMode;
  float speed, initialT;
};
