// The security camera's sweep.
#include "frRuntime/CFSecurityTransform.h"

#include <math.h>
#include <string.h>

#include "bMaths/matrix.h"

// Turns a time into a sweep from side to side about Y, with a pause at each end, and stores the
// result as the transform's matrix. The setters end in Evaluate at the last time t, so a change
// shows at once. The sweep happens in the frame of base, held by a hard reference, or of the
// identity without one.
CFSecurityTransform::CFSecurityTransform()
    : CFTransform(FTRANSFORMFLAG_ORIENTATION), base(nullptr), rotationTime(1.0f), pauseTime(1.0f), rotationAngle(1.0f), t(0.0f) {}

CFSecurityTransform::~CFSecurityTransform() {
  if (base) base->Release(EFREFTYPE_HARD);
  base = nullptr;
}

void CFSecurityTransform::SetEvaluation(float vRotationTime, float vPauseTime, float vRotationAngle) {
  rotationTime = vRotationTime;
  pauseTime = vPauseTime;
  rotationAngle = vRotationAngle;
  Evaluate(t);
}

void CFSecurityTransform::SetBaseTransform(CFTransform* baseTransform) {
  // Taken before the release, so setting the current base again cannot drop its last reference.
  if (baseTransform) baseTransform->AddRef(EFREFTYPE_HARD);
  if (base) base->Release(EFREFTYPE_HARD);
  base = baseTransform;
  Evaluate(t);
}

float CFSecurityTransform::SweepPosition(float tValue) const {
  // Without a sweep time there is no sweep: the camera holds at its first side.
  if (!(rotationTime > 0.0f)) return 0.0f;
  const float p = pauseTime, r = rotationTime;
  const float c = 2.0f * (p + r);
  float u = tValue;
  if (tValue != 0.0f && c != 0.0f) {
    // With pause 1 and sweep 1 the cycle is 4: time 5.5 wraps to 1.5, halfway through the first
    // sweep.
    const float q = truncf(fabsf(tValue) / fabsf(c));
    u = tValue > 0.0f ? tValue - fabsf(c) * q : tValue + fabsf(c) * q;
  }
  if (u < p) return 0.0f;
  if (u < p + r) return (u - p) / r;
  if (u < 2.0f * p + r) return 1.0f;
  return (c - u) / r;
}

void CFSecurityTransform::Evaluate(float tValue) {
  t = tValue;
  TBMatrix b;
  if (base)
    base->GetMatrix(b);
  else
    memcpy(b, bIdentityMatrix, sizeof(TBMatrix));
  const float s = SweepPosition(tValue);
  TBMatrix r, m;
  // Centred on the base's heading: an angle of 90 sweeps from -45 to +45 degrees.
  bmVanillaMatYRotation(r, (s - 0.5f) * rotationAngle * 0.017453292f);
  bmGCMatMultiply44(m, b, r);  // rotated in the base's frame, then placed by the base
  SetMatrix(m);
}
