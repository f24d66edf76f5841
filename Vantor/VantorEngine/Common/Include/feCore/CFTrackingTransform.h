// A transform that looks from one transform (its source, or its own position when it has none) at
// another (its target). It holds a hard reference on each.
#pragma once
#include "feCore/CFTransform.h"

class CFTrackingTransform : public CFTransform {
 public:
  CFTrackingTransform(CFTransform* vSource, CFTransform* vTarget, unsigned int vFlags);
  /// Gives up source and target.
  ~CFTrackingTransform() override;
  /// With dest NULL a new tracking transform (flags: orientation) is made; then the base copy, the
  /// same source and target, and the roll. dest must be a CFTrackingTransform or NULL.
  CFTransform* ReplicateTransform(CFTransform* dest) override;

  /// Releases the old source (hard) and holds the new one; NULL for none.
  void SetSource(CFTransform* vSource);
  /// Releases the old target (hard) and holds the new one; NULL for none.
  void SetTarget(CFTransform* vTarget);
  /// Source equal to target: copies the target's placement. Otherwise stands at the source (or stays
  /// where it is without one) and faces the target. Without a target nothing changes: the transform
  /// keeps its last position and orientation.
  void UpdateTracking();

  CFTransform* source;
  CFTransform* target;
  float rollRadians;
};
