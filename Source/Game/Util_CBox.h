// An axis-aligned box.
#pragma once
#include "bMaths/mathsTypes.h"

class CFTransform;

class Util_CBox {
 public:
  virtual ~Util_CBox() {}
  /// An empty box (min at +FLT_MAX, max at -FLT_MAX).
  void Init();
  /// Grows each axis to take in point - radius and point + radius.
  void Include(const float* point, float radius);
  /// Swaps min and max on each axis where min exceeds max.
  void FixUp();
  /// 1 when the sphere's bounding cube overlaps the box.
  int ContainsPoint(const float* point, float radius) const;
  /// The same for a point given in the space of the transform (taken back through its inverse).
  int ContainsPoint(const float* point, CFTransform* transform, float radius) const;

  TBVector m_minPos;
  TBVector m_maxPos;
};
