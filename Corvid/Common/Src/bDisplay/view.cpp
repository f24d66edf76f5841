// The view: camera, field of view, clip planes, viewport and clip rectangle, the three projection
// matrices, the object matrix and the soft products, and the view's queries. The graphics calls
// (projection, matrix loads, scissor) and the box test are in the console back-end (gcView.cpp).
#include <math.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bMaths/matrix.h"

// Keeps one shared view state that the setters write and the queries read. Points are row vectors
// and pass through objectMatrix, worldToView, projectionMatrix and viewportMatrix in that order.
// The camera setters store a rotation and position with an unmirrored worldToView; bdSetupView
// then builds the mirrored one and the products the queries rely on. A new viewport goes on to the
// clip rectangle, which rebuilds the projections and ends in bdSetupView. The object-to-screen
// product is made on demand, once a change to one of its factors has cleared its valid flag.
_TBViewInfo bViewInfo;
_TBGenericViewInfo genericViewInfo;
TBMatrix hardwareProjectionMatrix;
TBMatrix spriteHardwareProjectionMatrix;

namespace {

const float kPi = 3.14159265358979f;

/// dest = a . b (a acts first), in the row-vector convention; dest may be a or b.
void MatMul(TBMatrix dest, const TBMatrix a, const TBMatrix b) { bmGCMatMultiply44(dest, b, a); }

/// dest = p . m over four components; dest may be p.
void VecMul(float* dest, const float* p, const TBMatrix m) { bmGCMatMultiplyVector2(dest, m, p); }

void Identity(TBMatrix m) { memcpy(m, bIdentityMatrix, sizeof(TBMatrix)); }

/// The size of the current render target: the display's for the screen.
void TargetSize(int* width, int* height) {
  const _TBRenderTarget* t = bDisplayInfo.curRenderTarget;
  if (!t || t == &bRenderTargetList) {
    *width = bDisplayInfo.xRes;
    *height = bDisplayInfo.yRes;
  } else {
    *width = t->width;
    *height = t->height;
  }
}

/// worldToView = rotMatrix with the negated position, rotated, as its translation.
void CommonViewTail() {
  // The matrix built here has no z mirror. bdSetupView replaces it with the mirrored one, so it
  // has to run after a camera change and before the queries are used.
  _TBViewInfo& v = bViewInfo;
  const float negPos[4] = {-v.position[0], -v.position[1], -v.position[2], 1.0f};
  float t[4] = {0, 0, 0, 1};
  bmVanillaMatMultiply33Vector2(t, v.rotMatrix, negPos);
  bmVanillaMatTransOr(v.worldToView, t[0], t[1], t[2], v.rotMatrix);
}

void MarkRotationChanged() {
  // A transpose equals the inverse only for a pure rotation, so rotMatrix must carry no scale or
  // shear, including one handed in through bdSetViewMatrix.
  bmGCMatTranspose(bViewInfo.invRotMatrix, bViewInfo.rotMatrix);
  bViewInfo.dirtyMatrix = 1;
}

/// The display's size, with 0 where the display has not been opened yet.
bool DisplaySize(float* xRes, float* yRes) {
  *xRes = (float)bDisplayInfo.xRes;
  *yRes = (float)bDisplayInfo.yRes;
  return bDisplayInfo.xRes > 0 && bDisplayInfo.yRes > 0;
}

// Must follow a change to the object, world or projection matrix. objectToView comes first because
// objectToProjection is built from it, and clearing objectToScreenValid makes the next projection
// query rebuild its own product.
void UpdateSoftProjection() {
  _TBViewInfo& v = bViewInfo;
  MatMul(v.objectToView, v.objectMatrix, v.worldToView);
  MatMul(v.objectToProjection, v.objectToView, v.projectionMatrix);
  v.objectToScreenValid = 0;
  v.worldToProjectionValid = 0;
}

void ScaleTranslate(TBMatrix m, float sx, float sy, float tx, float ty) {
  bmVanillaMatScale(m, sx, sy, 1.0f);
  m[3][0] = tx;
  m[3][1] = ty;
}

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------------------------

void bViewportInit() {
  memset(&bViewInfo, 0, sizeof bViewInfo);
  memset(&genericViewInfo, 0, sizeof genericViewInfo);
  // projectionMatrix is a pointer that the memset has just cleared, so it needs a target before
  // UpdateSoftProjection multiplies by it.
  bViewInfo.projectionMatrix = bViewInfo.perspProjectionMatrix;
  Identity(bViewInfo.rotMatrix);
  Identity(bViewInfo.invRotMatrix);
  Identity(bViewInfo.objectMatrix);
  Identity(bViewInfo.worldToView);
  bViewInfo.viewZoom = 1.0f;
  bViewInfo.xZoomCentre = 0.5f;
  bViewInfo.yZoomCentre = 0.5f;
}

void bdSetAspectRatio(int horzAspect, int vertAspect) {
  bViewInfo.aspectH = (float)horzAspect;
  bViewInfo.aspectV = (float)vertAspect;
  bViewInfo.aspectRatio = vertAspect ? (float)horzAspect / (float)vertAspect : 1.0f;
}

// --- The camera ------------------------------------------------------------------------------------------------

void bdSetViewPosition(float xPos, float yPos, float zPos) {
  bViewInfo.position[0] = xPos;
  bViewInfo.position[1] = yPos;
  bViewInfo.position[2] = zPos;
  bViewInfo.position[3] = 1.0f;
  CommonViewTail();
}

// The view rotation is the inverse of the camera's, so the angles are negated and the axes
// reversed: undoing X, then Y, then Z means undoing Z first, hence the ZYX builder for
// BVPROTATE_XYZ. An unknown order leaves the old rotation in place.
void bdSetViewOrientation(float xRot, float yRot, float zRot, EBViewportRotationOrder order) {
  TBMatrix& r = bViewInfo.rotMatrix;
  switch (order) {
    case BVPROTATE_XYZ: bmVanillaMatZYXRotation(r, -xRot, -yRot, -zRot); break;
    case BVPROTATE_XZY: bmVanillaMatYZXRotation(r, -xRot, -yRot, -zRot); break;
    case BVPROTATE_YXZ: bmVanillaMatZXYRotation(r, -xRot, -yRot, -zRot); break;
    case BVPROTATE_YZX: bmVanillaMatXZYRotation(r, -xRot, -yRot, -zRot); break;
    case BVPROTATE_ZXY: bmVanillaMatYXZRotation(r, -xRot, -yRot, -zRot); break;
    case BVPROTATE_ZYX: bmVanillaMatXYZRotation(r, -xRot, -yRot, -zRot); break;
    default: return;
  }
  MarkRotationChanged();
  CommonViewTail();
}

void bdSetViewMatrix(const float m[4][4]) {
  memcpy(bViewInfo.rotMatrix, m, sizeof(TBMatrix));
  MarkRotationChanged();
  CommonViewTail();
}

void bdSetViewIdentity() {
  Identity(bViewInfo.rotMatrix);
  bViewInfo.position[0] = bViewInfo.position[1] = bViewInfo.position[2] = 0.0f;
  bViewInfo.position[3] = 1.0f;
  MarkRotationChanged();
  CommonViewTail();
}

// Turns the direction from the target back to the eye into yaw and pitch. From (0, 0, -10) to the
// origin, dx is 0 and dz is -10, so yaw is -pi/2 + pi/2 = 0 and pitch is 0: the unrotated view
// looks along +z. The zero tests avoid a division by zero when the eye is straight above or below;
// two equal points give a pitch of pi/2.
void bdSetViewLookAt(const float* from, const float* at, float rollRadians) {
  const float dx = from[0] - at[0], dy = from[1] - at[1], dz = from[2] - at[2];
  float yaw;
  if (dx == 0.0f)
    yaw = dz >= 0.0f ? kPi / 2 : -kPi / 2;
  else
    yaw = atan2f(dz, dx);
  yaw += kPi / 2;
  const float h = sqrtf(dx * dx + dz * dz);
  float pitch;
  if (h == 0.0f)
    pitch = dy >= 0.0f ? kPi / 2 : -kPi / 2;
  else
    pitch = atanf(dy / h);
  // The position goes in before the orientation call, because that call ends by deriving the
  // translation from it.
  bViewInfo.position[0] = from[0];
  bViewInfo.position[1] = from[1];
  bViewInfo.position[2] = from[2];
  bViewInfo.position[3] = 1.0f;
  bdSetViewOrientation(pitch, -yaw, rollRadians, BVPROTATE_YXZ);
}

void bdSetupView() {
  _TBViewInfo& v = bViewInfo;
  // Runs before position and rotMatrix are read below, so that whatever it changes in them reaches
  // this frame's matrix.
  bUpdateViewFromCamera();
  TBMatrix t, flip;
  bmVanillaMatTranslate(t, -v.position[0], -v.position[1], -v.position[2]);
  // The mirror makes points ahead of the camera negative in z. The perspective matrix depends on
  // this: its -1 in [2][3] turns that z into a positive w.
  bmVanillaMatScale(flip, 1.0f, 1.0f, -1.0f);
  MatMul(v.worldToView, t, v.rotMatrix);
  MatMul(v.worldToView, v.worldToView, flip);
  v.dirtyMatrix = 1;
  if (bRenderState.environmentMapActive) bUpdateEnvironmentMapMatrix();
  UpdateSoftProjection();
  bUpdateAllLights();
}

// A vertical angle of 0 asks for one derived from the aspect ratio. The horizontal angle must lie
// between 0 and pi, since both its half-angle tangent and cotangent are formed. The sines and
// cosines stay in the view as the side planes for bdTestSphereVisibility.
void bdSetFOV(float horzFOVRadians, float vertFOVRadians) {
  _TBViewInfo& v = bViewInfo;
  v.xFov = horzFOVRadians;
  v.yFov = vertFOVRadians != 0.0f ? vertFOVRadians : bdCalcVerticalFOV(horzFOVRadians, 0, 0);
  v.xFovSin = sinf(v.xFov * 0.5f);
  v.xFovCos = cosf(v.xFov * 0.5f);
  v.yFovSin = sinf(v.yFov * 0.5f);
  v.yFovCos = cosf(v.yFov * 0.5f);
  v.xFovTan = v.xFovSin / v.xFovCos;
  v.yFovTan = v.yFovSin / v.yFovCos;
  v.xFovCot = v.xFovCos / v.xFovSin;
  v.yFovCot = v.yFovCos / v.yFovSin;
  bCalcPerspProjectionMatrix();
  bdSetProjectionMode(v.projectionMode, 1);
}

// Scales the tangent of the half angle, not the angle itself. For 90 degrees on 640 by 480,
// tan(45) * 480 / 640 = 0.75, and twice its arctangent is about 73.7 degrees. With a width of 0
// the stored aspectRatio is used, so bdSetAspectRatio must have run by then.
float bdCalcVerticalFOV(float hFov, float vpWidth, float vpHeight) {
  if (vpWidth != 0.0f) return 2.0f * atanf(tanf(hFov * 0.5f) * vpHeight / vpWidth);
  return 2.0f * atanf(tanf(hFov * 0.5f) / bViewInfo.aspectRatio);
}

// Equal planes are stored, but the perspective matrix then keeps its former values, as its depth
// terms would divide by zero.
void bdSetViewClipPlanes(float nearClip, float farClip) {
  bViewInfo.nearClip = nearClip;
  bViewInfo.farClip = farClip;
  bCalcPerspProjectionMatrix();
  bdSetProjectionMode(bViewInfo.projectionMode, 1);
}

void bdSetZBias(float zBias) {
  _TBViewInfo& v = bViewInfo;
  // Both matrices already contain the old bias, so only the difference is added. Going from 0.25
  // to 0.75 adds 0.5; adding the full value would pile up with each call.
  const float change = zBias - v.zBias;
  v.orthoProjectionMatrix[3][2] += change;
  v.perspProjectionMatrix[3][2] += change;
  v.zBias = zBias;
  bdSetProjectionMode(v.projectionMode, 1);
}

// --- Projection matrices ---------------------------------------------------------------------------------------

void bCalcPerspProjectionMatrix() {
  _TBViewInfo& v = bViewInfo;
  float xRes, yRes;
  if (!DisplaySize(&xRes, &yRes) || v.farClip == v.nearClip) return;
  const float n = v.nearClip, f = v.farClip;
  const float xResHalf = (float)bDisplayInfo.xResHalf, yResHalf = (float)bDisplayInfo.yResHalf;
  TBMatrix& p = v.perspProjectionMatrix;
  memset(p, 0, sizeof p);
  // The viewport's size and place are folded into a projection spanning the whole display. A
  // viewport at x 320, 320 wide, on a 640-wide display halves the x scale and moves the centre to
  // (2 * (320 - 320) + 320) / 640 = 0.5. The offsets sit in row 2 so that the divide by w = -z
  // cancels the depth.
  p[0][0] = 1.0f / tanf(v.xFov * 0.5f) * v.width / xRes;
  p[1][1] = 1.0f / tanf(v.yFov * 0.5f) * v.height / yRes;
  p[2][0] = -(2.0f * (v.xTopLeft - xResHalf) + v.width) / xRes;
  p[2][1] = (2.0f * (v.yTopLeft - yResHalf) + v.height) / yRes;
  // Depth after the divide runs from -1 at the near plane to 0 at the far one. With n = 1 and f =
  // 101 the terms are -0.01 and -1.01: z = -1 gives 0.01 - 1.01 = -1 over w = 1, and z = -101
  // gives 0.
  p[2][2] = -n / (f - n);
  p[2][3] = -1.0f;
  p[3][2] = -f * n / (f - n) + v.zBias;
  bCalcSpriteProjectionMatrix();
}

void bCalcOrthoProjectionMatrix() {
  _TBViewInfo& v = bViewInfo;
  float xRes, yRes;
  if (!DisplaySize(&xRes, &yRes)) return;
  const float xResHalf = (float)bDisplayInfo.xResHalf, yResHalf = (float)bDisplayInfo.yResHalf;
  TBMatrix& o = v.orthoProjectionMatrix;
  memset(o, 0, sizeof o);
  // With a full-width viewport on a 640-wide display this is 640 / (640 * 320) = 1/320, so x runs
  // in pixels from the centre and 320 lands on the right edge.
  o[0][0] = v.width / (xRes * xResHalf);
  o[1][1] = v.height / (yRes * yResHalf);
  // Without bias, z from 0 to 1 maps to -1 up to -0.00001, which stops just short of the far limit
  // of 0.
  o[2][2] = 0.99999f;
  o[3][0] = (2.0f * (v.xTopLeft - xResHalf) + v.width) / xRes;
  o[3][1] = -(2.0f * (v.yTopLeft - yResHalf) + v.height) / yRes;
  o[3][2] = v.zBias - 1.0f;
  o[3][3] = 1.0f;
}

void bCalcSpriteProjectionMatrix() {
  _TBViewInfo& v = bViewInfo;
  // A one-pixel viewport, such as the one bdSetViewport falls back to, has integer halves of 0.
  // The last sprite matrix is then kept rather than dividing by zero.
  if (v.halfWidth == 0.0f || v.halfHeight == 0.0f) return;
  TBMatrix s;
  memset(s, 0, sizeof s);
  // Maps pixels to the -1 to 1 range with y turned over: for a viewport at x 0 with a half width
  // of 320, x = 0 gives -1 and x = 640 gives 1. The matrix is built for row vectors and transposed
  // at the end for the hardware copy.
  s[0][0] = 1.0f / v.halfWidth;
  s[1][1] = -1.0f / v.halfHeight;
  s[2][2] = 1.0f;
  s[3][0] = -(v.xTopLeft + v.halfWidth) / v.halfWidth;
  s[3][1] = (v.yTopLeft + v.halfHeight) / v.halfHeight;
  s[3][3] = 1.0f;
  bmGCMatTranspose(spriteHardwareProjectionMatrix, s);
}

void bdPushProjectionMode(unsigned int mode) {
  _TBGenericViewInfo& g = genericViewInfo;
  if (g.projectionStackDepth >= 0 && g.projectionStackDepth < 15)
    g.projectionStack[g.projectionStackDepth] = (int)bViewInfo.projectionMode;
  // The depth goes up even when no slot is left, so pushes and pops stay paired. The sixteenth
  // nested push saves nothing, its pop restores nothing, and the next pop finds level 14 intact.
  ++g.projectionStackDepth;
  bdSetProjectionMode(mode, 0);
}

void bdPopProjectionMode() {
  _TBGenericViewInfo& g = genericViewInfo;
  --g.projectionStackDepth;
  // A pop beyond the saved levels (or with nothing pushed) restores nothing.
  if ((unsigned int)g.projectionStackDepth < 15)
    bdSetProjectionMode((unsigned int)g.projectionStack[g.projectionStackDepth], 0);
}

// --- Viewport --------------------------------------------------------------------------------------------------

void bApplyViewZoom(int& topLeftX, int& topLeftY, int& width, int& height) {
  const _TBViewInfo& v = bViewInfo;
  const float zoom = v.viewZoom;
  // Scales about the zoom centre. At zoom 0.5 and centre 0.5 on a 640-wide display, x = 0 becomes
  // 0.5 * 0.5 * 640 = 160 and a width of 640 becomes 320, leaving equal margins.
  topLeftX = (int)((float)topLeftX * zoom + v.xZoomCentre * (1.0f - zoom) * (float)bDisplayInfo.xRes);
  topLeftY = (int)((float)topLeftY * zoom + v.yZoomCentre * (1.0f - zoom) * (float)bDisplayInfo.yRes);
  width = (int)((float)width * zoom);
  height = (int)((float)height * zoom);
}

void bdSetViewport(int topLeftX, int topLeftY, int width, int height) {
  _TBViewInfo& v = bViewInfo;
  // The unzoomed rectangle is kept for bdSetClipRectangle, which applies the zoom itself; passing
  // on the zoomed one would shrink it twice.
  const int givenX = topLeftX, givenY = topLeftY, givenW = width, givenH = height;
  if (v.viewZoom != 1.0f) bApplyViewZoom(topLeftX, topLeftY, width, height);
  int targetW, targetH;
  TargetSize(&targetW, &targetH);
  // A rectangle wholly off the target becomes one pixel at the origin, so the width and height
  // divided by below are not 0.
  if (topLeftX >= targetW || topLeftY >= targetH || topLeftX + width <= 0 || topLeftY + height <= 0) {
    topLeftX = topLeftY = 0;
    width = height = 1;
  }
  if (_TBRenderTarget* t = bDisplayInfo.curRenderTarget) {
    t->vpX = topLeftX;
    t->vpY = topLeftY;
    t->vpWidth = width;
    t->vpHeight = height;
  }
  const int halfW = width / 2, halfH = height / 2;
  v.width = (float)width;
  v.height = (float)height;
  v.halfWidth = (float)halfW;
  v.halfHeight = (float)halfH;
  v.xTopLeft = (float)topLeftX;
  v.yTopLeft = (float)topLeftY;
  v.xCentre = (float)(topLeftX + halfW);
  v.yCentre = (float)(topLeftY + halfH);
  float xRes, yRes;
  if (DisplaySize(&xRes, &yRes)) {
    v.xRatio = (float)width / xRes;
    v.yRatio = (float)height / yRes;
    v.oneOverXRatio = xRes / (float)width;
    v.oneOverYRatio = yRes / (float)height;
  }
  ScaleTranslate(v.viewportMatrix, (float)halfW, -(float)halfH, (float)(topLeftX + halfW), (float)(topLeftY + halfH));
  v.objectToScreenValid = 0;
  bdSetClipRectangle(givenX, givenY, givenW, givenH);
}

void bdSetClipRectangle(int topLeftX, int topLeftY, int width, int height) {
  _TBViewInfo& v = bViewInfo;
  if (v.viewZoom != 1.0f) bApplyViewZoom(topLeftX, topLeftY, width, height);
  // The clip rectangle is cut to the current viewport, so the viewport fields must be set first.
  // Moving the left or top edge also takes the same amount off the size, keeping the far edge
  // still: x = -20 with width 100 becomes x = 0 with width 80.
  const int vpX = (int)v.xTopLeft, vpY = (int)v.yTopLeft;
  if (topLeftX < vpX) {
    width -= vpX - topLeftX;
    topLeftX = vpX;
  }
  if (topLeftY < vpY) {
    height -= vpY - topLeftY;
    topLeftY = vpY;
  }
  if (topLeftX + width > vpX + (int)v.width) width = vpX + (int)v.width - topLeftX;
  if (topLeftY + height > vpY + (int)v.height) height = vpY + (int)v.height - topLeftY;
  // An empty result returns before anything is stored, so the former scissor, projections and view
  // products stay in force.
  if (width <= 0 || height <= 0) return;
  if (_TBRenderTarget* t = bDisplayInfo.curRenderTarget) {
    t->clipXPos = topLeftX;
    t->clipYPos = topLeftY;
    t->clipWidth = width;
    t->clipHeight = height;
  }
  ScaleTranslate(v.viewportMatrix, (float)width / 2.0f, -(float)height / 2.0f, (float)topLeftX + (float)width / 2.0f,
                 (float)topLeftY + (float)height / 2.0f);
  v.objectToScreenValid = 0;
  bSetClipScissor(topLeftX, topLeftY, width, height);
  // The projections are rebuilt before bdSetupView, because that call multiplies the current
  // projection into the soft products.
  bCalcOrthoProjectionMatrix();
  bCalcPerspProjectionMatrix();
  bdSetProjectionMode(v.projectionMode, 1);
  bdSetupView();
}

// --- Object matrix ---------------------------------------------------------------------------------------------

void bdSetObjectMatrix(const float objMat[4][4]) {
  _TBViewInfo& v = bViewInfo;
  // Compares addresses, not values: only bIdentityMatrix itself takes the short cut, and an equal
  // matrix held elsewhere is processed in full.
  const bool identity = objMat == bIdentityMatrix;
  if (identity && v.objectMatrixIsIdentity) return;
  v.objectMatrixIsIdentity = identity ? 1 : 0;
  memcpy(v.objectMatrix, objMat, sizeof(TBMatrix));
  // The callback works on the stored copy and may alter it, so it has to run before the projectors
  // and the soft products read that copy.
  if (v.objectMatrixCallback) v.objectMatrixCallback(v.objectMatrix, v.objectMatrixContext);
  v.dirtyMatrix = 1;
  for (int i = 0; i < BMAX_ACTIVE_PROJECTORS; ++i)
    if (bActiveProjector[i]) bActiveProjector[i]->SetRecievingGeometryMatrix(v.objectMatrix);
  if (bRenderState.environmentMapActive) bUpdateEnvironmentMapMatrix();
  UpdateSoftProjection();
}

// Unlike bdSetObjectMatrix, this path runs neither the callback nor the projector and environment
// map updates.
void bdSetIdentityObjectMatrix() {
  _TBViewInfo& v = bViewInfo;
  if (v.objectMatrixIsIdentity) return;
  v.objectMatrixIsIdentity = 1;
  Identity(v.objectMatrix);
  v.dirtyMatrix = 1;
  UpdateSoftProjection();
}

/// Recomputes the soft products after the projection matrix changed.
void bUpdateSoftProjection() { UpdateSoftProjection(); }

// --- Queries ---------------------------------------------------------------------------------------------------

namespace {

void ProjectOne(float* dest, const float* src) {
  float q[4];
  // The result goes to a local first, so dest may be the same array as src. A w of 0 is treated as
  // 1, and dest[3] returns the reciprocal of w. The sign change on z makes perspective depth 1 at
  // the near plane and 0 at the far one.
  VecMul(q, src, bViewInfo.objectToScreen);
  const float r = q[3] != 0.0f ? 1.0f / q[3] : 1.0f;
  dest[0] = q[0] * r;
  dest[1] = q[1] * r;
  dest[2] = -q[2] * r;
  dest[3] = r;
}

void EnsureObjectToScreen() {
  _TBViewInfo& v = bViewInfo;
  if (v.objectToScreenValid) return;
  MatMul(v.objectToScreen, v.objectToProjection, v.viewportMatrix);
  v.objectToScreenValid = 1;
}

}  // namespace

// Results are pixel offsets from the viewport's centre with y upwards.
void bdProjectVertices(float* dest, const float* src, int noofVerts) {
  EnsureObjectToScreen();
  const _TBViewInfo& v = bViewInfo;
  for (int i = 0; i < noofVerts; ++i, dest += 4, src += 4) {
    ProjectOne(dest, src);
    dest[0] = dest[0] - v.xCentre;
    dest[1] = v.yCentre - dest[1];
  }
}

void bdProjectClipVertices(float* dest, const float* src, int noofVerts, int* andCodePtr, int* orCodePtr) {
  EnsureObjectToScreen();
  const _TBViewInfo& v = bViewInfo;
  // Starting with all six bits set lets each vertex strike out the sides it does not fail. Codes 1
  // and 5 give an AND of 1, a side failed by both, and an OR of 5; an OR of 0 means no vertex
  // failed a test. With no vertices the results are 0x3F and 0.
  int andCode = 0x3F, orCode = 0;
  for (int i = 0; i < noofVerts; ++i, dest += 4, src += 4) {
    ProjectOne(dest, src);
    int code = 0;
    if (dest[0] < v.xTopLeft)
      code |= 1;
    else if (dest[0] >= v.xTopLeft + v.width)
      code |= 2;
    if (dest[1] < v.yTopLeft)
      code |= 4;
    else if (dest[1] >= v.yTopLeft + v.height)
      code |= 8;
    if (dest[2] <= 0.0f)
      code |= 16;
    else if (dest[2] > 1.0f)
      code |= 32;
    andCode &= code;
    orCode |= code;
    // Centring comes after the edge tests, which compare absolute screen positions.
    dest[0] = dest[0] - (v.xTopLeft + v.halfWidth);
    dest[1] = (v.yTopLeft + v.halfHeight) - dest[1];
  }
  if (andCodePtr) *andCodePtr = andCode;
  if (orCodePtr) *orCodePtr = orCode;
}

void bdXFormWorldToView(float* dest, const float* src, int noofVerts) {
  for (int i = 0; i < noofVerts; ++i, dest += 4, src += 4) {
    VecMul(dest, src, bViewInfo.worldToView);
    // Undoes the mirror from bdSetupView, so points ahead of the camera come out with positive z.
    dest[2] = -dest[2];
  }
}

void bdScreenToWorldPoint(float xScreen, float yScreen, float* worldPos) {
  const _TBViewInfo& v = bViewInfo;
  const float n = v.nearClip;
  // Takes offsets as bdProjectVertices returns them. Multiplying by n, the perspective w of a
  // point on the near plane, undoes the divide, and -n is that plane's depth of -1 before it.
  float p[4] = {(xScreen + v.xCentre) * n, (v.yCentre - yScreen) * n, -n, n};
  TBMatrix inverse;
  Identity(inverse);
  bmVanillaMatInverse(inverse, v.viewportMatrix);
  VecMul(p, p, inverse);
  p[3] = 1.0f;
  Identity(inverse);
  bmVanillaMatInverse(inverse, v.projectionMatrix);
  VecMul(p, p, inverse);
  Identity(inverse);
  bmVanillaMatInverse(inverse, v.worldToView);
  VecMul(worldPos, p, inverse);
}

float bdWorldToScreenSizeXY(const float* basisPoint, float xWorldLen, float yWorldLen, float* xScreenLen,
                            float* yScreenLen) {
  const _TBViewInfo& v = bViewInfo;
  const TBMatrix& m = v.objectToView;
  float z = 0, w = 0;
  for (int k = 0; k < 4; ++k) {
    z += basisPoint[k] * m[k][2];
    w += basisPoint[k] * m[k][3];
  }
  // d is the distance ahead of the camera. At or beyond either clip plane the function returns 0
  // and leaves the output lengths unwritten. Otherwise 2 units at d = 10, with a scale of 1 and a
  // half width of 320, give 2 / 10 * 320 = 64 pixels.
  const float d = w != 0.0f ? -(z / w) : -z;
  if (d <= v.nearClip || d >= v.farClip) return 0.0f;
  if (xScreenLen) *xScreenLen = xWorldLen * v.perspProjectionMatrix[0][0] / d * v.halfWidth;
  if (yScreenLen) *yScreenLen = yWorldLen * v.perspProjectionMatrix[1][1] / d * v.halfHeight;
  return d;
}

float bdWorldToScreenSizeX(const float* basisPoint, float xWorldLen, float* xScreenLen) {
  return bdWorldToScreenSizeXY(basisPoint, xWorldLen, 0.0f, xScreenLen, nullptr);
}

// Sets centre[3] in the caller's array. The radius is compared in view space, so a scale in the
// object matrix must already be included in it.
int bdTestSphereVisibility(float* centre, float radius) {
  const _TBViewInfo& v = bViewInfo;
  centre[3] = 1.0f;
  float p[4];
  VecMul(p, centre, v.objectToView);
  const float d = -p[2];
  if (d < v.nearClip - radius || d > v.farClip + radius) return 0;
  // The sum is the signed distance to a side plane through the eye, negative outside. For a
  // 90-degree angle, y = -20 and d = 10 give about -7.07: a radius of 5 is rejected, a radius of 8
  // is kept.
  if (p[1] * v.yFovCos + d * v.yFovSin < -radius) return 0;
  if (-p[1] * v.yFovCos + d * v.yFovSin < -radius) return 0;
  if (p[0] * v.xFovCos + d * v.xFovSin < -radius) return 0;
  if (-p[0] * v.xFovCos + d * v.xFovSin < -radius) return 0;
  return 1;
}

int bdTestBBVisibility(const float bbMatrix[4][4], const float* min, const float* max) {
  return bdTestBBVisibility(bbMatrix, min[0], max[0], min[1], max[1], min[2], max[2]);
}
