// A transform that carries motion values for its users: a velocity per sixtieth of a second, an
// acceleration, and the motion extracted from an animation (vector and orientation). The transform
// itself only initialises and copies them.
#pragma once
#include "feCore/CFTransform.h"

class CFMovingTransform : public CFTransform {
 public:
  /// CFTransform(vFlags) with the motion values at rest and the moving flag set.
  explicit CFMovingTransform(unsigned int vFlags);
  ~CFMovingTransform() override;
  /// With dest NULL a new CFMovingTransform with this transform's flags is made; then the base copy
  /// and the four motion values. Returns dest, NULL when out of memory.
  CFTransform* ReplicateTransform(CFTransform* dest) override;

  TBVector velocityPer60th;
  TBVector acceleration;
  TBVector motionVector;
  TBQuaternion motionOrientation;
};
