// Tracking transforms: a transform that looks from a source at a target.
#include "feCore/CFTrackingTransform.h"

#include "bKernel/heap.h"

CFTrackingTransform::CFTrackingTransform(CFTransform* vSource, CFTransform* vTarget, unsigned int vFlags)
    : CFTransform(vFlags), source(nullptr), target(nullptr), rollRadians(0.0f) {
  SetSource(vSource);
  SetTarget(vTarget);
}

CFTrackingTransform::~CFTrackingTransform() {
  SetSource(nullptr);
  SetTarget(nullptr);
}

CFTransform* CFTrackingTransform::ReplicateTransform(CFTransform* dest) {
  if (!dest) dest = new ("File", 0, 0x100D) CFTrackingTransform(nullptr, nullptr, FTRANSFORMFLAG_ORIENTATION);
  if (!dest) return nullptr;
  CFTransform::ReplicateTransform(dest);
  if (CFTrackingTransform* tracking = dynamic_cast<CFTrackingTransform*>(dest)) {
    tracking->SetSource(source);
    tracking->SetTarget(target);
    tracking->rollRadians = rollRadians;
  }
  return dest;
}

void CFTrackingTransform::SetSource(CFTransform* vSource) {
  // The new one first, so that setting the same transform again never lets it go.
  if (vSource) vSource->AddRef(EFREFTYPE_HARD);
  if (source) source->Release(EFREFTYPE_HARD);
  source = vSource;
}

void CFTrackingTransform::SetTarget(CFTransform* vTarget) {
  if (vTarget) vTarget->AddRef(EFREFTYPE_HARD);
  if (target) target->Release(EFREFTYPE_HARD);
  target = vTarget;
}

void CFTrackingTransform::UpdateTracking() {
  // Nothing to look at: the transform keeps where it was and how it was turned.
  if (!target) return;
  if (source == target) {
    CopyPlacement(target);
  } else if (source) {
    SetLookAt(source->position, target->position, rollRadians);
  } else {
    SetLookAt(target->position, rollRadians);
  }
}
