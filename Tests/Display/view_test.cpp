// The view: field of view, the three projections, viewports and clip rectangles, zoom, the
// projection stack, projected points and clip codes, and the visibility tests.
#include <math.h>

#include "bMaths/matrix.h"
#include "display_support.h"

namespace {

using dtest::Capture;
using dtest::Display;

void Mul(float* out, const float* p, const TBMatrix m) { bmGCMatMultiplyVector2(out, m, p); }

TEST_F(Display, VerticalFieldOfViewFollowsTheAspectRatio) {
  bdSetAspectRatio(4, 3);
  bdSetFOV(1.2217305f, 0);
  // The tangent of the half angle is scaled, not the angle: tan(0.61086525) is about 0.7002, times
  // 3/4 is 0.5252, and twice its arctangent is about 0.967 radians. Scaling the angle itself would
  // give 0.916.
  EXPECT_FLOAT_EQ(bViewInfo.yFov, 2.0f * atanf(tanf(0.61086525f) * 0.75f));
  EXPECT_FLOAT_EQ(bdCalcVerticalFOV(1.0f, 200, 100), 2.0f * atanf(tanf(0.5f) * 0.5f));
  EXPECT_FLOAT_EQ(bViewInfo.xFovCot, 1.0f / tanf(0.61086525f));
}

TEST_F(Display, ProjectionsMapTheScreenAsEachModeSays) {
  // Orthographic: centre origin, y up, one unit per pixel.
  const float edge[4] = {320, 256, 0, 1};
  float o[4];
  Mul(o, edge, bViewInfo.orthoProjectionMatrix);
  EXPECT_FLOAT_EQ(o[0], 1.0f);
  EXPECT_FLOAT_EQ(o[1], 1.0f);
  // Sprite: pixel (0, 0) at the top left.
  TBMatrix sprite;
  // The hardware copy is stored transposed compared with the matrices in bViewInfo, so it is
  // turned back before Mul can use it.
  bmGCMatTranspose(sprite, spriteHardwareProjectionMatrix);
  const float corner[4] = {0, 0, 0, 1};
  Mul(o, corner, sprite);
  EXPECT_FLOAT_EQ(o[0], -1.0f);
  EXPECT_FLOAT_EQ(o[1], 1.0f);
  // Perspective: view depth n at z/w -1, depth f at 0 (the camera looks along -z in view space).
  const float nearPoint[4] = {0, 0, -10, 1}, farPoint[4] = {0, 0, -10000, 1};
  Mul(o, nearPoint, bViewInfo.perspProjectionMatrix);
  EXPECT_NEAR(o[2] / o[3], -1.0f, 1e-5);
  Mul(o, farPoint, bViewInfo.perspProjectionMatrix);
  EXPECT_NEAR(o[2] / o[3], 0.0f, 1e-5);
}

TEST_F(Display, SettingTheSameProjectionModeTwiceSendsItOnce) {
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  // The capture starts after the first call, so it counts what the repeat alone sends. A second
  // argument of 1 sends the mode even when it is unchanged.
  Capture c;
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  EXPECT_EQ(c.End(), 0u);
  Capture forced;
  bdSetProjectionMode(BDPROJECTION_ORTHO, 1);
  EXPECT_GT(forced.End(), 0u);
  bdSetProjectionMode(BDPROJECTION_SPRITE, 0);
  // Sprite mode changes what the hardware gets while bViewInfo keeps pointing at the perspective
  // matrix. This check compares addresses, the next one contents.
  EXPECT_EQ(bViewInfo.projectionMatrix, bViewInfo.perspProjectionMatrix);
  EXPECT_EQ(memcmp(hardwareProjectionMatrix, spriteHardwareProjectionMatrix, sizeof(TBMatrix)), 0);
}

TEST_F(Display, ProjectionStackRestoresFifteenLevels) {
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  // Each push saves the mode before it and there is room for fifteen, so the push at i = 15 is not
  // saved. Cycling 0, 1, 2 makes neighbouring levels differ, so a slip of one level shows.
  for (int i = 0; i < 16; ++i) bdPushProjectionMode((unsigned)(i % 3));
  const u32 top = bViewInfo.projectionMode;
  bdPopProjectionMode();
  EXPECT_EQ(bViewInfo.projectionMode, top) << "the sixteenth push was not saved";
  // The pop above used up the push that overflowed. From here, undoing push i brings back the mode
  // of push i - 1: i = 14 gives 13 % 3 = 1, and i = 0 gives the mode set at the start.
  for (int i = 14; i >= 0; --i) {
    bdPopProjectionMode();
    const u32 want = i == 0 ? (u32)BDPROJECTION_PERSPECTIVE : (u32)((i - 1) % 3);
    EXPECT_EQ(bViewInfo.projectionMode, want) << i;
  }
}

TEST_F(Display, ViewportsOffTheTargetBecomeOnePixel) {
  bdSetViewport(700, 0, 100, 100);
  EXPECT_EQ(bViewInfo.xTopLeft, 0.0f);
  EXPECT_EQ(bViewInfo.width, 1.0f);
  EXPECT_EQ(bViewInfo.height, 1.0f);
  bdSetViewport(100, 50, 201, 101);
  // Odd sizes halve to whole pixels: 201 gives 100 and 101 gives 50, so the centre is (100 + 100,
  // 50 + 50). The ratio still uses the full 201.
  EXPECT_EQ(bViewInfo.halfWidth, 100.0f);
  EXPECT_EQ(bViewInfo.xCentre, 200.0f);
  EXPECT_EQ(bViewInfo.yCentre, 100.0f);
  EXPECT_FLOAT_EQ(bViewInfo.xRatio, 201.0f / 640.0f);
  EXPECT_EQ(bRenderTargetList.vpWidth, 201);
}

TEST_F(Display, ClipRectanglesAreLimitedToTheViewport) {
  bdSetViewport(0, 0, 640, 512);
  // The rectangle runs from -50 to 150, and cutting it at 0 also shortens it, so 150 remains, not
  // 200. Below, 600 to 700 is cut at 640 and leaves 40.
  bdSetClipRectangle(-50, -50, 200, 200);
  EXPECT_EQ(bRenderTargetList.clipXPos, 0);
  EXPECT_EQ(bRenderTargetList.clipYPos, 0);
  EXPECT_EQ(bRenderTargetList.clipWidth, 150);
  EXPECT_EQ(bRenderTargetList.clipHeight, 150);
  u32 x, y, w, h;
  GXGetScissor(&x, &y, &w, &h);
  EXPECT_EQ(w, 150u);
  bdSetClipRectangle(600, 0, 100, 100);
  EXPECT_EQ(bRenderTargetList.clipWidth, 40);
  // An empty rectangle changes nothing.
  bdSetClipRectangle(700, 0, 10, 10);
  EXPECT_EQ(bRenderTargetList.clipWidth, 40);
}

TEST_F(Display, ZoomScalesTheViewportAboutItsCentre) {
  bViewInfo.viewZoom = 0.5f;
  // viewZoom is read when the viewport is set: 640 * 0.5 = 320 wide, starting at (640 - 320) / 2 =
  // 160. Writing the field back alone would leave this rectangle in place, hence the second call
  // at the end.
  bdSetViewport(0, 0, 640, 512);
  EXPECT_EQ(bViewInfo.xTopLeft, 160.0f);
  EXPECT_EQ(bViewInfo.yTopLeft, 128.0f);
  EXPECT_EQ(bViewInfo.width, 320.0f);
  bViewInfo.viewZoom = 1.0f;
  bdSetViewport(0, 0, 640, 512);
}

TEST_F(Display, ObjectMatrixIdentityCostsNothingTwice) {
  bdSetIdentityObjectMatrix();
  // Flushes whatever was pending, so the capture sees just the repeated identity. Setting a
  // changed matrix marks it dirty; bCalcTotalMatrix does the work and clears the mark.
  bCalcTotalMatrix();
  Capture c;
  bdSetObjectMatrix(bIdentityMatrix);
  bCalcTotalMatrix();
  EXPECT_EQ(c.End(), 0u);
  TBMatrix m;
  bmVanillaMatTranslate(m, 1, 2, 3);
  bdSetObjectMatrix(m);
  EXPECT_EQ(bViewInfo.objectMatrixIsIdentity, 0);
  EXPECT_EQ(bViewInfo.dirtyMatrix, 1);
  bCalcTotalMatrix();
  EXPECT_EQ(bViewInfo.dirtyMatrix, 0);
}

// A camera at the origin looking down +z (the world's forward).
void LookForward() {
  bdSetViewIdentity();
  bdSetupView();
  bdSetIdentityObjectMatrix();
}

TEST_F(Display, ProjectedPointsAndTheirClipCodes) {
  LookForward();
  const float ahead[4] = {0, 0, 100, 1};
  float out[4];
  bdProjectVertices(out, ahead, 1);
  EXPECT_NEAR(out[0], 0.0f, 1e-3);
  EXPECT_NEAR(out[1], 0.0f, 1e-3);
  EXPECT_GT(out[2], 0.0f);
  EXPECT_LT(out[2], 1.0f);

  int andCode, orCode;
  const float behind[4] = {0, 0, -5, 1};
  bdProjectClipVertices(out, behind, 1, &andCode, &orCode);
  // The bits seen here are 1 for left, 2 for right and 16 for behind. orCode gathers the bits of
  // the points and andCode keeps those they share, so a non-zero andCode means the whole batch is
  // off one side.
  EXPECT_TRUE(orCode & 16) << orCode;
  const float left[8] = {-5000, 0, 100, 1, -6000, 10, 200, 1};
  float two[8];
  bdProjectClipVertices(two, left, 2, &andCode, &orCode);
  EXPECT_EQ(andCode, 1);
  const float right[4] = {5000, 0, 100, 1};
  bdProjectClipVertices(out, right, 1, &andCode, &orCode);
  EXPECT_EQ(andCode, 2);
}

TEST_F(Display, SpheresAreSeenOnlyInsideTheFrustum) {
  LookForward();
  float ahead[4] = {0, 0, 500, 0};
  EXPECT_EQ(bdTestSphereVisibility(ahead, 10), 1);
  EXPECT_EQ(ahead[3], 1.0f);
  float behind[4] = {0, 0, -500, 1};
  EXPECT_EQ(bdTestSphereVisibility(behind, 10), 0);
  float beyond[4] = {0, 0, 20000, 1};
  EXPECT_EQ(bdTestSphereVisibility(beyond, 10), 0);
  float side[4] = {2000, 0, 100, 1};
  EXPECT_EQ(bdTestSphereVisibility(side, 10), 0);
}

TEST_F(Display, BoxesAreInsideOutsideOrAcross) {
  LookForward();
  EXPECT_EQ(bdTestBBVisibility(bIdentityMatrix, -100, 100, -100, 100, -100, 100), 2) << "around the camera";
  EXPECT_EQ(bdTestBBVisibility(bIdentityMatrix, -10, 10, -10, 10, 20000, 20100), 0) << "beyond the far plane";
  EXPECT_EQ(bdTestBBVisibility(bIdentityMatrix, -10, 10, -10, 10, 400, 420), 1) << "ahead";
  const float mn[3] = {-10, -10, 400}, mx[3] = {10, 10, 420};
  EXPECT_EQ(bdTestBBVisibility(bIdentityMatrix, mn, mx), 1);
}

TEST_F(Display, TheScreenCentrePicksThePointAheadOnTheNearPlane) {
  LookForward();
  float world[4];
  bdScreenToWorldPoint(0, 0, world);
  EXPECT_NEAR(world[0], 0.0f, 1e-3);
  EXPECT_NEAR(world[1], 0.0f, 1e-3);
  EXPECT_NEAR(world[2], 10.0f, 1e-2);
  // An orientation order outside the table changes nothing.
  TBMatrix before;
  memcpy(before, bViewInfo.rotMatrix, sizeof before);
  bdSetViewOrientation(0.3f, 0.2f, 0.1f, (EBViewportRotationOrder)6);
  EXPECT_EQ(memcmp(before, bViewInfo.rotMatrix, sizeof before), 0);
}

TEST_F(Display, LookAtPointsTheViewAtTheTarget) {
  const float from[3] = {0, 0, -100}, at[3] = {0, 0, 0};
  bdSetViewLookAt(from, at, 0);
  bdSetupView();
  bdSetIdentityObjectMatrix();
  float v[4];
  const float target[4] = {0, 0, 0, 1};
  bdXFormWorldToView(v, target, 1);
  EXPECT_NEAR(v[0], 0.0f, 1e-3);
  EXPECT_NEAR(v[1], 0.0f, 1e-3);
  // Depth comes out positive in front of the camera here, though the perspective matrix itself
  // takes points ahead at negative z.
  EXPECT_NEAR(v[2], 100.0f, 1e-3);
  float size = 0;
  EXPECT_NEAR(bdWorldToScreenSizeX(target, 10.0f, &size), 100.0f, 1e-3);
  EXPECT_GT(size, 0.0f);
  const float tooNear[4] = {0, 0, -95, 1};
  // The point is 5 units away, nearer than the near plane at 10. The -1 shows that the failing
  // call leaves the output alone, so a caller must check for a returned 0 before using size.
  size = -1;
  EXPECT_EQ(bdWorldToScreenSizeX(tooNear, 10.0f, &size), 0.0f);
  EXPECT_EQ(size, -1.0f);
}

}  // namespace
