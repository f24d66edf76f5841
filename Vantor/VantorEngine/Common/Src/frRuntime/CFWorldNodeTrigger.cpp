// Trigger volumes: their records, replication and point tests.
#include "frRuntime/CFWorldNodeTrigger.h"

#include <math.h>
#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"

namespace {

/// The world point carried into the node's space (as it is when the node has no transform).
void ToNodeSpace(const CFWorldNode* node, const float* worldPosition, float* p) {
  if (!node->transform) {
    // Four floats are copied, so callers must pass a position with a w component.
    memcpy(p, worldPosition, 4 * sizeof(float));
    return;
  }
  TBMatrix inverse;
  node->transform->GetInverseMatrix(inverse);
  bmGCMatMultiplyVector2(p, inverse, worldPosition);
}

/// The columns a plane's cache keeps, normal axis first.
const int kPlaneColumns[3][3] = {{1, 0, 2}, {2, 0, 1}, {0, 1, 2}};

}  // namespace

CFWorldNodeTriggerBox::CFWorldNodeTriggerBox()
    : CFWorldNode(EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERBOX),
      xMin(0), yMin(0), zMin(0), wMin(0), xMax(0), yMax(0), zMax(0), wMax(0) {}

void CFWorldNodeTriggerBox::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  // The record gives the three minima first, then the three maxima.
  xMin = world->fGetNextFloat();
  yMin = world->fGetNextFloat();
  zMin = world->fGetNextFloat();
  xMax = world->fGetNextFloat();
  yMax = world->fGetNextFloat();
  zMax = world->fGetNextFloat();
}

void CFWorldNodeTriggerBox::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeTriggerBox* d = dynamic_cast<CFWorldNodeTriggerBox*>(destPtr);
  if (!d) return;
  d->xMin = xMin, d->yMin = yMin, d->zMin = zMin;
  d->xMax = xMax, d->yMax = yMax, d->zMax = zMax;
}

int CFWorldNodeTriggerBox::ContainsPoint(float* worldPosition) {
  float p[4];
  ToNodeSpace(this, worldPosition, p);
  // The comparisons are strict: a point on a face is outside, and a box with equal limits on one
  // axis contains nothing. The box is aligned to the node's axes, so it turns with the node.
  return xMin < p[0] && p[0] < xMax && yMin < p[1] && p[1] < yMax && zMin < p[2] && p[2] < zMax;
}

CFWorldNodeTriggerSphere::CFWorldNodeTriggerSphere()
    : CFWorldNode(EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERSPHERE), radius(0) {}

void CFWorldNodeTriggerSphere::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  radius = world->fGetNextFloat();
}

void CFWorldNodeTriggerSphere::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  if (CFWorldNodeTriggerSphere* d = dynamic_cast<CFWorldNodeTriggerSphere*>(destPtr)) d->radius = radius;
}

int CFWorldNodeTriggerSphere::ContainsPoint(float* worldPosition) {
  float p[4];
  ToNodeSpace(this, worldPosition, p);
  // Strict as well, so a radius of zero contains not even the centre.
  return sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) < radius;
}

CFWorldNodeTriggerPlane::CFWorldNodeTriggerPlane()
    : CFWorldNode(EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERPLANE),
      uDim(0), vDim(0), plane(EFPLANEID_NONE), cachedMatrixRow(nullptr) {}

CFWorldNodeTriggerPlane::~CFWorldNodeTriggerPlane() {
  bkHeapFree(cachedMatrixRow);
  cachedMatrixRow = nullptr;
}

// For a static node, stores the needed columns of the inverse matrix so that TestPoint can skip
// the inversion. Other nodes keep no cache, because their transform may change after loading.
void CFWorldNodeTriggerPlane::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  uDim = world->fGetNextFloat();
  vDim = world->fGetNextFloat();
  plane = world->fGetNextInt();
  // Parsing again must not leave a cache built for the earlier plane, nor leak it.
  bkHeapFree(cachedMatrixRow);
  cachedMatrixRow = nullptr;
  if (!nodeFlags.isStatic) return;
  cachedMatrixRow = (float*)bkHeapAlloc(12 * sizeof(float), "File", 0, 0x2001);
  // A failed allocation is harmless to the result: TestPoint then computes the inverse each time.
  if (!cachedMatrixRow) return;
  memset(cachedMatrixRow, 0, 12 * sizeof(float));
  // An unknown plane leaves the cache zeroed; TestPoint rejects such a plane before reading it.
  if (plane < EFPLANEID_XZ || plane > EFPLANEID_ZY) return;
  TBMatrix inverse;
  if (transform)
    transform->GetInverseMatrix(inverse);
  else
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) inverse[r][c] = r == c ? 1.0f : 0.0f;
  // Twelve floats hold three columns of four, the normal first. For the table row 1, 0, 2, floats
  // 0 to 3 come from column 1 of the inverse, which yields the node-space y.
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 4; ++r) cachedMatrixRow[k * 4 + r] = inverse[r][kPlaneColumns[plane][k]];
}

void CFWorldNodeTriggerPlane::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeTriggerPlane* d = dynamic_cast<CFWorldNodeTriggerPlane*>(destPtr);
  if (!d) return;
  d->uDim = uDim;
  d->vDim = vDim;
  d->plane = plane;
  bkHeapFree(d->cachedMatrixRow);
  d->cachedMatrixRow = nullptr;
  // Without a source cache the copy has none either, and its tests go through its own transform.
  if (!cachedMatrixRow) return;
  d->cachedMatrixRow = (float*)bkHeapAlloc(12 * sizeof(float), "File", 0, 0x2001);
  if (!d->cachedMatrixRow) return;
  // The copy's test needs the normal column only; the in-plane columns are left clear.
  memset(d->cachedMatrixRow, 0, 12 * sizeof(float));
  memcpy(d->cachedMatrixRow, cachedMatrixRow, 4 * sizeof(float));
}

// Returns the point's signed coordinate along the plane's normal, so the sign tells the side. An
// invalid plane gives 0, the same as a point lying on it. uDim and vDim do not limit the test.
float CFWorldNodeTriggerPlane::TestPoint(float* worldPosition, float (*)[4]) {
  if (plane < EFPLANEID_XZ || plane > EFPLANEID_ZY) return 0.0f;
  if (cachedMatrixRow) {
    const float* c = cachedMatrixRow;
    // One column of the matrix product. With an identity inverse and column 1, the point (3, 5, 7,
    // 1) gives 5; w must be 1 for the translation in c[3] to count fully.
    return worldPosition[0] * c[0] + worldPosition[1] * c[1] + worldPosition[2] * c[2] + worldPosition[3] * c[3];
  }
  float p[4];
  ToNodeSpace(this, worldPosition, p);
  return p[kPlaneColumns[plane][0]];
}

CFWorldNodeTriggerBeam::CFWorldNodeTriggerBeam()
    : CFWorldNode(EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERBEAM), vector{0, 0, 0, 1}, radius(0) {}

void CFWorldNodeTriggerBeam::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  vector[0] = world->fGetNextFloat();
  vector[1] = world->fGetNextFloat();
  vector[2] = world->fGetNextFloat();
  // The record has no w; the end point is a position, so it is set to 1 here.
  vector[3] = 1.0f;
  radius = world->fGetNextFloat();
}

void CFWorldNodeTriggerBeam::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeTriggerBeam* d = dynamic_cast<CFWorldNodeTriggerBeam*>(destPtr);
  if (!d) return;
  memcpy(d->vector, vector, sizeof vector);
  d->radius = radius;
}

int CFWorldNodeTriggerBeam::ContainsPoint(float* worldPosition) {
  float p[4];
  ToNodeSpace(this, worldPosition, p);
  static const float origin[4] = {0, 0, 0, 1};
  // In node space the beam runs from the node's origin to vector. With vector (0, 0, 10) and
  // radius 2, the point (1, 0, 5) is 1 away and so inside.
  return bmVanillaVectorDistanceFromLineSection(origin, vector, p, nullptr) < radius;
}
