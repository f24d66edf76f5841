// A transform that pans back and forth about the vertical axis of a base placement: at rest at one
// end for pauseTime, a sweep of rotationAngle degrees in rotationTime, at rest at the other end, and
// back.
#pragma once
#include "feCore/CFTransform.h"

class CFSecurityTransform : public CFTransform {
 public:
  /// The orientation flag; rotation and pause times 1, angle 1, t 0, no base.
  CFSecurityTransform();
  /// Releases the base.
  ~CFSecurityTransform() override;
  /// Stores the sweep and re-evaluates at the present t.
  void SetEvaluation(float vRotationTime, float vPauseTime, float vRotationAngle);
  /// Holds the new base (hard; none for null) and re-evaluates at the present t.
  void SetBaseTransform(CFTransform* baseTransform);
  /// The placement at time tValue (seconds).
  void Evaluate(float tValue);
  /// The sweep's position at time tValue: 0 at the first end, 1 at the other.
  float SweepPosition(float tValue) const;

  CFTransform* base;
  float rotationTime;
  float pauseTime;
  float rotationAngle;
  float t;
};
