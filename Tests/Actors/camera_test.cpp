// Camera instances applied to the view, and the extra-system list.
#include <string.h>

#include <vector>

#include "actorfix.h"
#include "bActor/actorCamera.h"
#include "bKernel/heap.h"

namespace {

using namespace actorfix;

// Checks that the current camera instance drives bViewInfo, and that resetting or deleting extra
// systems runs their callbacks. The camera tests build an instance with LookAtCamera, make it
// current with baSetCameraInstance and call bUpdateViewFromCamera, which answers 1 after an update
// and 0 when no camera is current. Expected views come from calling the bdSetView functions
// directly with the same numbers. The extra-system test reads file-level variables filled by two
// recording callbacks, so it clears them before the calls it measures.
class Cameras : public ActorTest {
 protected:
  /// A camera the module owns, looking from (0, 0, -10) with roll 0.25 at a position control.
  _TBCameraInstance* LookAtCamera(float tx, float ty, float tz) {
    auto* c = (_TBCameraInstance*)bkHeapCalloc(sizeof(_TBCameraInstance), 0, "File", 0, 0x2001);
    c->flags = BCAMERAFLAG_OWNED;
    c->source.ctrlMode = BCAMERACTRL_POSITION;
    c->source.staticParms = {0, 0, -10, 0.25f};
    c->target.ctrlMode = BCAMERACTRL_POSITION;
    c->target.staticParms = {tx, ty, tz, 0.0f};
    // The lens values start equal to the view's, so an update finds nothing to change in them; the
    // marker checks in the first test depend on this.
    c->xFov = bViewInfo.xFov;
    c->yFov = bViewInfo.yFov;
    c->nearClip = bViewInfo.nearClip;
    c->farClip = bViewInfo.farClip;
    baAddCameraInstance(c);
    return c;
  }
};

// The first data byte of each deleted instance, in call order.
std::vector<int> deleted;
void RecordDelete(_TBExtraSystem*, unsigned char* data) { deleted.push_back(*data); }
int sysInitReason = 0;
void RecordSysInit(_TBExtraSystem*, int reason) { sysInitReason = reason; }

}  // namespace

TEST_F(Cameras, ALookAtCameraSetsTheViewFromItsSourceWithTheSourcesRoll) {
  EXPECT_EQ(bUpdateViewFromCamera(), 0) << "no camera";
  _TBCameraInstance* c = LookAtCamera(3, 4, 5);
  EXPECT_EQ(baSetCameraInstance(c), nullptr);
  // The same view set directly, for comparison.
  const float from[3] = {0, 0, -10}, at[3] = {3, 4, 5};
  bdSetViewLookAt(from, at, 0.25f);
  TBMatrix expected;
  memcpy(expected, bViewInfo.rotMatrix, sizeof expected);
  // The view is moved away and its rotation replaced, so the checks after the update pass only if
  // the camera writes both again.
  bdSetViewPosition(9, 9, 9);
  bdSetViewOrientation(0, 0, 0, BVPROTATE_XYZ);

  // The field of view and clip planes match the view's: neither is set again.
  bViewInfo.xFovTan = -123.0f;
  const float clipProjection = hardwareProjectionMatrix[2][2];
  // -123 and -321 sit where setting the field of view or the clip planes would write; finding them
  // intact shows that neither setter ran.
  hardwareProjectionMatrix[2][2] = -321.0f;
  EXPECT_EQ(bUpdateViewFromCamera(), 1);
  EXPECT_EQ(bViewInfo.position[0], 0.0f);
  EXPECT_EQ(bViewInfo.position[2], -10.0f);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(bViewInfo.rotMatrix[r][k], expected[r][k]) << r << "," << k;
  EXPECT_EQ(bViewInfo.xFovTan, -123.0f);
  EXPECT_EQ(hardwareProjectionMatrix[2][2], -321.0f);
  hardwareProjectionMatrix[2][2] = clipProjection;

  // A different field of view and clip planes are set.
  c->xFov = 1.0f;
  c->yFov = 0.8f;
  c->farClip = bViewInfo.farClip * 2;
  EXPECT_EQ(bUpdateViewFromCamera(), 1);
  EXPECT_EQ(bViewInfo.xFov, 1.0f);
  EXPECT_EQ(bViewInfo.farClip, c->farClip);

  // Deleting every camera while one is current leaves none current.
  LookAtCamera(1, 1, 1);
  baDeleteCameraInstance(nullptr);
  EXPECT_EQ(currentCamera, nullptr);
  // The list is a ring, so a head that points to itself means it is empty.
  EXPECT_EQ(cameraList.next, &cameraList);
  EXPECT_EQ(bUpdateViewFromCamera(), 0);
}

TEST_F(Cameras, OrientationTargetsTurnTheViewAtTheSourcesPosition) {
  _TBCameraInstance* c = LookAtCamera(0, 0, 0);
  float q[4] = {0, 0.7071068f, 0, 0.7071068f};
  c->target.ctrlMode = BCAMERACTRL_TRACKING_QUATERNION;
  // The parameters hold a pointer to q, not its four numbers, so q must outlive the updates made
  // in this mode.
  c->target.tQuaternionParms.quaternion = q;
  baSetCameraInstance(c);
  EXPECT_EQ(bUpdateViewFromCamera(), 1);
  EXPECT_EQ(bViewInfo.position[2], -10.0f);
  // The inverse of a pure rotation is its transpose, so this shows that the two matrices were kept
  // in step.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(bViewInfo.invRotMatrix[r][k], bViewInfo.rotMatrix[k][r]);
  c->target.ctrlMode = BCAMERACTRL_EULER;
  c->target.eulerParms = {0.5f, 0, 0, BVPROTATE_XYZ};
  EXPECT_EQ(bUpdateViewFromCamera(), 1);
  TBMatrix turned;
  memcpy(turned, bViewInfo.rotMatrix, sizeof turned);
  bdSetViewOrientation(0.5f, 0, 0, BVPROTATE_XYZ);
  EXPECT_EQ(memcmp(turned, bViewInfo.rotMatrix, sizeof turned), 0);
  baDeleteCameraInstance(c);
  EXPECT_EQ(currentCamera, nullptr);
}

TEST_F(Cameras, ResettingAndDeletingExtraSystems) {
  auto* s = (_TBExtraSystem*)bkHeapCalloc(sizeof(_TBExtraSystem), 0, "File", 0, 0x2001);
  // Each instance's byte is its own slot index, so the recorded list reads as the order of
  // deletion: 2, 1, 0 means last slot first.
  unsigned char data[3] = {0, 1, 2};
  unsigned char* ptrs[3] = {&data[0], &data[1], &data[2]};
  int active[3] = {1, 1, 1};
  s->maxInstances = 3;
  s->noofInstances = 3;
  s->nextInstance = 3;
  s->dataPtrs = ptrs;
  s->activeFlags = active;
  s->deleteFunc = RecordDelete;
  s->sysInitFunc = RecordSysInit;
  baAddExtraSystem(s);
  deleted.clear();
  baResetExtraSystem(nullptr);
  EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(s->noofInstances, 0);
  EXPECT_EQ(s->nextInstance, 0);
  EXPECT_EQ(active[0] + active[1] + active[2], 0);
  baResetExtraSystem(s);
  EXPECT_EQ(deleted.size(), 3u) << "a system without instances is left alone";
  sysInitReason = 0;
  baDeleteExtraSystem(nullptr);
  EXPECT_EQ(sysInitReason, BEXTRASYSINIT_DELETE);
  EXPECT_EQ(bExtraSystemList.next, &bExtraSystemList);
}
