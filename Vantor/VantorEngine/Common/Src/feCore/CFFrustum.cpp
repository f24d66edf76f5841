// The view frustum: planes from a camera or an opening, and the box, quad and sphere tests.
#include "feCore/CFFrustum.h"

#include <math.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"

// The far distance of the volume used when there is no camera.
static const float kDefaultFarDist = 50000.0f;

static float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A plane is a normal facing into the volume and a distance d: a point p is on the inner side when
// the dot of normal and p is at least d. The tests below depend on that sign.
static void SetPlane(float* plane, float x, float y, float z, float d) {
  plane[0] = x;
  plane[1] = y;
  plane[2] = z;
  plane[3] = d;
}

void CFFrustum::Setup(CFCamera* camera) {
  if (!camera) {
    // With no camera the volume starts at the world origin and opens along positive z, 45 degrees
    // to each side.
    SetPlane(frustumLeft, 0.707f, 0.0f, 0.707f, 0.0f);
    SetPlane(frustumRight, -0.707f, 0.0f, 0.707f, 0.0f);
    SetPlane(frustumTop, 0.0f, -0.707f, 0.707f, 0.0f);
    SetPlane(frustumBottom, 0.0f, 0.707f, 0.707f, 0.0f);
    SetPlane(frustumFar, 0.0f, 0.0f, -1.0f, -kDefaultFarDist);
    return;
  }
  // The blended view counts only for the camera that set the view last.
  const CFTransform* view = camera == fCurrentCamera && camera->blendType != EFCHANGETYPE_NONE
                                ? &CFCamera::tempTransform
                                : (camera->transform ? camera->transform : &camera->cameraTransform);
  // Camera space first, from the back-end's field of view (the last bdSetFOV).
  SetPlane(frustumLeft, bViewInfo.xFovCos, 0.0f, bViewInfo.xFovSin, 1.0f);
  SetPlane(frustumRight, -bViewInfo.xFovCos, 0.0f, bViewInfo.xFovSin, 1.0f);
  SetPlane(frustumTop, 0.0f, -bViewInfo.yFovCos, bViewInfo.yFovSin, 1.0f);
  SetPlane(frustumBottom, 0.0f, bViewInfo.yFovCos, bViewInfo.yFovSin, 1.0f);
  SetPlane(frustumFar, 0.0f, 0.0f, -1.0f, 1.0f);
  // Normals need the rotation alone, so the matrix comes from the orientation without position or
  // scale.
  TBMatrix rot;
  bmVanillaQuatToMatrix(rot, view->orientation);
  for (float* plane : planes) {
    bmGCMatMultiplyVector(rot, plane);
    // Replaces the filler 1 in the fourth element, putting the plane through the camera's
    // position.
    plane[3] = Dot3(plane, view->position);
  }
  // The far normal faces back at the camera, so a smaller d moves the plane away. Unrotated at z =
  // 10 with a clip distance of 100, d is -10 - 100 = -110, which keeps z up to 110.
  frustumFar[3] -= camera->clipFarDist;
}

// Each side plane holds the vertex and one edge of the opening. The order of the points decides
// which way a normal faces, so corners must not be swapped within a call.
void CFFrustum::Setup(const float* vertex, const float* bottomLeft, const float* topLeft, const float* topRight,
                      const float* bottomRight, float farPlaneDist) {
  bmVanillaVectorGetPlaneContainingPoints(frustumLeft, vertex, topLeft, bottomLeft);
  bmVanillaVectorGetPlaneContainingPoints(frustumTop, vertex, topRight, topLeft);
  bmVanillaVectorGetPlaneContainingPoints(frustumRight, vertex, bottomRight, topRight);
  bmVanillaVectorGetPlaneContainingPoints(frustumBottom, vertex, bottomLeft, bottomRight);
  const TBVector away = {vertex[0] - (bottomLeft[0] + topRight[0]) * 0.5f, vertex[1] - (bottomLeft[1] + topRight[1]) * 0.5f,
                         vertex[2] - (bottomLeft[2] + topRight[2]) * 0.5f, 1.0f};
  bmVanillaVectorNorm(frustumFar, away);
  // The distance counts from the vertex, not from the opening.
  frustumFar[3] = Dot3(frustumFar, vertex) - farPlaneDist;
}

int CFFrustum::TestBoundingBox(_TFBoundingBox* bounds, CFTransform* transform) const {
  TBMatrix world, invRot;
  transform->GetMatrix(world);
  // Takes plane normals into the box's frame, where its sides lie along the axes and three half
  // sizes describe it.
  bmVanillaQuatInvToMatrix(invRot, transform->orientation);
  TBVector extent, centre;
  for (int i = 0; i < 3; ++i) {
    extent[i] = (bounds->max[i] - bounds->min[i]) * 0.5f;
    centre[i] = bounds->min[i] + extent[i];
  }
  centre[3] = 1.0f;
  bmGCMatMultiplyVector(world, centre);
  // The world matrix has dealt with the centre; the half sizes are not multiplied by it and need
  // the scale here.
  for (int i = 0; i < 3; ++i) extent[i] *= transform->scale[i];
  // Separating axes: the box's projected radius on each plane's normal, taken in the box's frame.
  for (const float* plane : planes) {
    const float s = Dot3(plane, centre) - plane[3];
    TBVector n;
    bmGCMatMultiply33Vector2(n, invRot, plane);
    // The absolute values pick the corner reaching farthest along the normal. Half sizes 1, 2, 3
    // and normal (0, 0.6, 0.8) give r = 1.2 + 2.4 = 3.6, so the box is rejected once its centre is
    // more than 3.6 behind the plane.
    const float r = fabsf(n[0]) * extent[0] + fabsf(n[1]) * extent[1] + fabsf(n[2]) * extent[2];
    if (s < -r) return 0;
  }
  return 1;
}

int CFFrustum::TestQuad(const float* corner1, const float* corner2, const float* corner3, const float* corner4) const {
  // The outcode bits of the five planes (16 is not used).
  static const unsigned int kPlaneBits[EFRUSTUMPLANES_NOOF] = {1, 2, 4, 8, 32};
  const float* corners[4] = {corner1, corner2, corner3, corner4};
  unsigned int all = 63;
  for (const float* p : corners) {
    unsigned int code = 0;
    for (int i = 0; i < EFRUSTUMPLANES_NOOF; ++i)
      if (planes[i][3] > Dot3(planes[i], p)) code |= kPlaneBits[i];
    // A bit survives when all four corners are outside that same plane. Codes 1, 1, 3, 1 leave 1
    // and reject the quad; 1, 1, 2, 2 leave 0 and keep it, since it may span the view.
    all &= code;
  }
  return all == 0 ? 1 : 0;
}

// Gives 0 for outside, 1 for wholly inside and 2 for crossing a plane. A crossing does not end the
// loop, as a later plane may still reject the sphere.
int CFFrustum::TestSphere(float* point, float radius) const {
  int result = 1;
  for (const float* plane : planes) {
    const float s = Dot3(plane, point) - plane[3];
    if (s < radius) {
      if (s < -radius) return 0;
      result = 2;
    }
  }
  return result;
}
