// The gauge widget (see the header).
#include "COverlayVariableGauge.h"

#include "feCore/fChangeFactor.h"
#include "qexp_VariableGaugeOverlay.h"

namespace {
// ValueChanged turns the displayed value into a fraction of its range, maps that between the two
// angles and turns the pointer at once. With no pointer or no usable fraction, the pointer keeps
// its angle.
const float kDegreesToRadians = 0.017453292f;
const float kRadiansToDegrees = 57.29578f;
const float kTwoPi = 6.2831853f;
}  // namespace

void COverlayVariableGauge::ValueChanged() {
  COverlayVariableSet::ValueChanged();
  const CECVariableGaugeOverlay* e = dynamic_cast<const CECVariableGaugeOverlay*>(m_pxEntityInfo);
  CFWorldNodeOverlay* pointer = e ? dynamic_cast<CFWorldNodeOverlay*>(e->pointerNode.Node()) : nullptr;
  float r;
  if (!pointer || !RangeFraction(DisplayValue(), &r)) return;
  const float span = (e->maxAngle - e->minAngle) * kDegreesToRadians;
  // With angles -90 and 90, a fraction of 0.25 gives -45 degrees, which the loops bring to 315.
  float angle = e->minAngle * kDegreesToRadians + span * r;
  while (angle > kTwoPi) angle -= kTwoPi;
  while (angle < 0.0f) angle += kTwoPi;
  pointer->AlterToOrientation(angle * kRadiansToDegrees, 0.0f, EFCHANGETYPE_NONE, 0);
}
