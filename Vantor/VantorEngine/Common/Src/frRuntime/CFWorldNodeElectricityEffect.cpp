// The electricity effect: its ends, the helix and jitter of its points, its bounds and its ribbon.
#include "frRuntime/CFWorldNodeElectricityEffect.h"

#include <math.h>

#include "EffectSupport.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

#define ELECTRICITY_ARRAY_TAG "File", 0, 0x2001

using namespace feffect;

static constexpr float kPi = 3.14159265f;

CFWorldNodeElectricityEffect::CFWorldNodeElectricityEffect()
    : positions(nullptr),
      startTransform(nullptr),
      endTransform(nullptr),
      pointSizeArray(nullptr),
      pointColourArray(nullptr),
      noofPoints(0) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND,
                  FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND);
  // With no shut-down phase, the base Update finishes this effect in the same call that shuts it
  // down.
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 0);
}

CFWorldNodeElectricityEffect::~CFWorldNodeElectricityEffect() {
  if (startTransform) startTransform->Release(EFREFTYPE_HARD);
  if (endTransform) endTransform->Release(EFREFTYPE_HARD);
  startTransform = endTransform = nullptr;
  // The widths lie in the same allocation as the positions, so this one call frees both, and
  // pointSizeArray must not be freed separately.
  bkHeapFree(positions);
  positions = nullptr;
  pointSizeArray = nullptr;
}

// Two points are the least that work, as Update divides by the number of points less one. The
// correction is written into the tuning object itself, so other users of that object see it too.
// Returns 1 if it changed the value.
int CFWorldNodeElectricityEffect::CheckTuning(CECDefaultSingleElectricityEffect* t, unsigned int nodeCrc) {
  if (!t || t->numberOfSegments >= 2) return 0;
  bkPrintf("CFWorldNodeElectricityEffect: *** WARNING node 0x%08x: %d segments raised to 2\n", nodeCrc,
           t->numberOfSegments);
  t->numberOfSegments = 2;
  return 1;
}

void CFWorldNodeElectricityEffect::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  // Set-up runs in pass 0 only. Existing positions mean it has been done, and repeating it would
  // take the references and the memory a second time.
  if (passNumber != 0 || positions) return;
  CECDefaultSingleElectricityEffect* t = Tuning();
  if (!t) return;
  CheckTuning(t, crc);
  // Each end falls back to this node's own transform if its reference gives no node with a
  // transform.
  CFTransform* ends[2] = {transform, transform};
  if (IsNodeOfEntityClass((EFEntityClassId)EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT, false)) {
    const TFWorldNodeRef* refs[2] = {&t->startNode, &t->endNode};
    for (int i = 0; i < 2; ++i) {
      CFWorldNode* node = refs[i]->Node();
      if (node && node->transform) {
        ends[i] = node->GetSafeTransform();
        // An end on a node that can move changes the bounds without this node moving, so they
        // cannot be computed once and kept. The same holds for an end left on this node if it is
        // not static.
        if (!node->nodeFlags.isStatic) nodeFlags.volatileBounds = 1;
      } else if (!nodeFlags.isStatic) {
        nodeFlags.volatileBounds = 1;
      }
    }
  }
  startTransform = ends[0], endTransform = ends[1];
  // Each end takes its own reference even if both are the same transform, matching the two
  // releases in the destructor.
  if (startTransform) startTransform->AddRef(EFREFTYPE_HARD);
  if (endTransform) endTransform->AddRef(EFREFTYPE_HARD);
  const int n = t->numberOfSegments;
  // One block holds n positions of four floats, followed by n widths. For 10 points that is 160 +
  // 40 = 200 bytes, with the widths starting at byte 160.
  positions = (float(*)[4])bkHeapCalloc((unsigned int)((size_t)n * 16u + (size_t)n * sizeof(float)), 0, ELECTRICITY_ARRAY_TAG);
  if (!positions) {
    bkPrintf("CFWorldNodeElectricityEffect: *** WARNING node 0x%08x: no memory for %d points\n", crc, n);
    return;
  }
  pointSizeArray = (float*)(positions + n);
  // Set only once the memory exists. Until then it stays 0, and both Update and Render_Foreground
  // pass over the arrays.
  noofPoints = n;
}

void CFWorldNodeElectricityEffect::Update() {
  const CECDefaultSingleElectricityEffect* t = Tuning();
  const int n = noofPoints;
  if (t && positions && startTransform && endTransform && n >= 2) {
    const float* S = startTransform->position;
    const float* E = endTransform->position;
    float D[3] = {E[0] - S[0], E[1] - S[1], E[2] - S[2]};
    float d[3], A[3], B[3];
    Unit(d, D);
    const float yAxis[3] = {0.0f, 1.0f, 0.0f};
    // A is at right angles to the beam and the world's y axis, and B to both A and the beam.
    // Together they span the plane in which the helix circles.
    Cross(A, d, yAxis);
    Unit(A, A);
    Cross(B, A, d);
    Unit(B, B);
    // Despite its name, numberOfSegments counts points: 5 points leave 4 steps between the ends.
    const float segments = (float)(n - 1);
    const float step[3] = {D[0] / segments, D[1] / segments, D[2] / segments};
    // arcWaveLength is the number of full turns along the whole beam. With 2 turns over 4 steps,
    // the phase advances by pi at each point.
    const float delta = 2.0f * kPi * t->arcWaveLength / segments;
    // The helix turns once every arcTime seconds, and an arcTime of 0 holds it still. The extra
    // delta is there because the loop starts at point 1.
    float phi = (t->arcTime != 0.0f ? 2.0f * kPi * timeRunningSeconds / t->arcTime : 0.0f) + delta;
    Copy(positions[0], S);
    for (int i = 1; i <= n - 2; ++i) {
      float* p = positions[i];
      for (int c = 0; c < 3; ++c) p[c] = S[c] + (float)i * step[c];
      p[3] = 1.0f;
      if (t->arcAmplitude != 0.0f) {
        const float sa = sinf(phi) * t->arcAmplitude, ca = cosf(phi) * t->arcAmplitude;
        for (int c = 0; c < 3; ++c) p[c] += A[c] * sa + B[c] * ca;
        phi += delta;
      }
      // The jitter is drawn anew in each update and applied to inner points only, so the beam
      // stays attached at both ends.
      if (t->flicker > 0.0f)
        for (int c = 0; c < 3; ++c) p[c] += bmVanillaRandfSigned() * t->flicker;
    }
    for (int c = 0; c < 3; ++c) positions[n - 1][c] = S[c] + segments * step[c];
    positions[n - 1][3] = 1.0f;

    pointSizeArray[0] = t->startWidth;
    int i = 1;
    // In the first half, k runs from 0 towards 0.5 and the width from startWidth to middleWidth.
    // With widths 1 and 3, k = 0.25 gives 2 * (0.25 + 0.75) = 2.
    for (; i < n / 2; ++i) {
      const float k = (float)i / segments;
      pointSizeArray[i] = 2.0f * (t->startWidth * (0.5f - k) + t->middleWidth * k);
    }
    // The second half goes from middleWidth at k = 0.5 to endWidth at k = 1. With 5 points, point
    // 2 is the first one here and gets exactly middleWidth.
    for (; i <= n - 2; ++i) {
      const float k = (float)i / segments;
      pointSizeArray[i] = 2.0f * (t->middleWidth * (1.0f - k) + t->endWidth * (k - 0.5f));
    }
    pointSizeArray[n - 1] = t->endWidth;
  }
  // The base call comes last because it may call Delete on this node, after which the members must
  // not be used.
  CFWorldNodeEffect::Update();
}

int CFWorldNodeElectricityEffect::CalculateBounds() {
  if (!transform) return 1;
  TBMatrix inv;
  transform->GetInverseMatrix(inv);
  // The bounds are in the node's local space. An end that is missing, or that is the node's own
  // transform, stays at the local origin; other ends are brought in through the inverse matrix.
  float ends[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  CFTransform* ts[2] = {startTransform, endTransform};
  for (int e = 0; e < 2; ++e) {
    if (!ts[e] || ts[e] == transform) continue;
    const float* p = ts[e]->position;
    for (int j = 0; j < 3; ++j) ends[e][j] = p[0] * inv[0][j] + p[1] * inv[1][j] + p[2] * inv[2][j] + inv[3][j];
  }
  float extent[3];
  for (int j = 0; j < 3; ++j) {
    bounds.min[j] = fminf(ends[0][j], ends[1][j]);
    bounds.max[j] = fmaxf(ends[0][j], ends[1][j]);
    // The radius is measured from the local origin, not from the box's centre, so the farther side
    // counts on each axis: a range of -1 to 3 gives 3.
    extent[j] = fmaxf(fabsf(bounds.min[j]), fabsf(bounds.max[j]));
  }
  const float scale = fmaxf(transform->scale[0], fmaxf(transform->scale[1], transform->scale[2]));
  boundingRadius = sqrtf(Dot(extent, extent)) * scale;
  return 1;
}

void CFWorldNodeElectricityEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECDefaultSingleElectricityEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  const int n = noofPoints;
  if (!t || !world || !positions || n < 2) return;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  // Two vertices are needed per point. If the buffer has too few, the lock must still be ended, so
  // it is unlocked with nothing to draw.
  if (available < 2 * n) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, (char*)"3D Verts");
    return;
  }
  if (_TBTexture* texture = fAssetTexture(t->texture)) bdSetTexture(0, texture);
  // Without a camera the ribbon is turned as if the view looked along the z axis.
  float V[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (CFTransform* view = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr)
    bmVanillaQuatToForwardVector(V, view->orientation);
  for (int i = 0; i < n; ++i) {
    // The direction at an inner point is taken between its two neighbours, which smooths the
    // bends. The end points have one neighbour and use their single segment.
    const float* a = i == 0 ? positions[0] : (i == n - 1 ? positions[n - 2] : positions[i - 1]);
    const float* b = i == 0 ? positions[1] : (i == n - 1 ? positions[n - 1] : positions[i + 1]);
    float T[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]}, side[3];
    // At right angles to both the beam and the view direction, so the ribbon turns its flat side
    // to the camera.
    Cross(side, T, V);
    Unit(side, side);
    // The size is applied to each side of the point, so a width of 0.5 draws a ribbon 1 unit
    // across.
    for (float& c : side) c *= pointSizeArray[i];
    const float* p = positions[i];
    for (int k = 0; k < 2; ++k) {
      _TBPrimVertex* v = &verts[2 * i + k];
      const float sign = k ? 1.0f : -1.0f;
      v->x = p[0] + sign * side[0], v->y = p[1] + sign * side[1], v->z = p[2] + sign * side[2];
      PackColour(v->rgba, t->colour, t->colour.a);
      v->u = (float)k, v->v = 0.5f;
    }
  }
  // A state block replaces the individual settings. With dontSetRenderStates and no block,
  // whatever states are current remain in force.
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, (int)t->alphaBlendMode != (int)BDBLENDMODE_NONE ? 1 : 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  }
  // The points were built from world positions, so the object matrix must not move them again.
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  world->UnlockAndDraw3DVertexBuffer(2 * n, BDPRIMTYPE_TRIANGLESTRIP, (char*)"Electrcity");
}
