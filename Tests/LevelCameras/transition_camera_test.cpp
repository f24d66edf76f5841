// The transition camera: the easing curves, when a blend completes, what the view does during it, and
// blends that cannot run.
#include <math.h>

#include "camera_support.h"

using namespace cameratest;

namespace {

class TransitionCamera : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    from = Camera("from");
    to = Camera("to");
    transition = Camera<CTransitionCameraNode>("transition");
    cameras->RegisterTransitionCamera(transition);
    // The target stands at (100, 200, 300). The different value on each axis lets a single
    // coordinate show how far the view has come and that the axes are not mixed up.
    for (int i = 0; i < 3; ++i) to->transform->position[i] = 100.0f * (float)(i + 1);
    // The cut makes from the active camera, so each blend that follows has a known camera to
    // leave.
    cameras->SwitchToCamera(from, EPSESWITCH_CAM_TYPE_CUT, EPSEBLEND_METHOD_CONSTANT, 0.0f, 0, 0, 0, 0, 0);
  }
  void Blend(CCameraBaseNode* target, EPSEBlendMethod method, float time) {
    cameras->SwitchToCamera(target, EPSESWITCH_CAM_TYPE_BLEND, method, time, 0, 0, 0, 0, 0);
  }
  // Fetches the camera from the node at each call; the tests step it by hand through Update rather
  // than through the camera manager.
  CTransitionCamera* Blending() { return transition->TransitionCamera(); }
  CCameraBaseNode* from = nullptr;
  CCameraBaseNode* to = nullptr;
  CTransitionCameraNode* transition = nullptr;
};

}  // namespace

TEST(TransitionCurve, TheFiveCurvesAndAnUnknownMethod) {
  struct Row {
    EPSEBlendMethod method;
    float quarter, half, threeQuarters;
  };
  // The expected values come from closed forms. Slow-fast-slow is (1 - cos(pi t)) / 2, so a
  // quarter of the way gives (1 - 0.7071) / 2 = 0.1464. Slow-to-fast is 1 - cos(pi t / 2) and
  // fast-to-slow is sin(pi t / 2). Fast-slow-fast is sin(pi t) / 2 up to the middle and 1 - sin(pi
  // t) / 2 after it. The constant method shares the slow-fast-slow curve.
  const float s45 = sinf(3.14159265f / 4.0f), c45 = cosf(3.14159265f / 4.0f);
  const float sfs = (1.0f - c45) * 0.5f;
  const Row rows[] = {
      {EPSEBLEND_METHOD_CONSTANT, sfs, 0.5f, 1.0f - sfs},
      {EPSEBLEND_METHOD_SLOW_FAST_SLOW, sfs, 0.5f, 1.0f - sfs},
      {EPSEBLEND_METHOD_SLOW_TO_FAST, 1.0f - cosf(3.14159265f / 8.0f), 1.0f - c45, 1.0f - cosf(3.0f * 3.14159265f / 8.0f)},
      {EPSEBLEND_METHOD_FAST_TO_SLOW, sinf(3.14159265f / 8.0f), s45, sinf(3.0f * 3.14159265f / 8.0f)},
      {EPSEBLEND_METHOD_FAST_SLOW_FAST, s45 * 0.5f, 0.5f, 1.0f - s45 * 0.5f},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(TransitionBlendCurve(r.method, 0.0f), 0.0f, 1e-6f) << r.method;
    EXPECT_NEAR(TransitionBlendCurve(r.method, 0.25f), r.quarter, 1e-6f) << r.method;
    EXPECT_NEAR(TransitionBlendCurve(r.method, 0.5f), r.half, 1e-6f) << r.method;
    EXPECT_NEAR(TransitionBlendCurve(r.method, 0.75f), r.threeQuarters, 1e-6f) << r.method;
    EXPECT_NEAR(TransitionBlendCurve(r.method, 1.0f), 1.0f, 1e-6f) << r.method;
  }
  // An unknown method counts as finished at any time: 0.1 already gives 1, which is the target's
  // end of the blend.
  EXPECT_EQ(TransitionBlendCurve((EPSEBlendMethod)99, 0.1f), 1.0f);
  // Fast-slow-fast is continuous across its half-way point.
  EXPECT_NEAR(TransitionBlendCurve(EPSEBLEND_METHOD_FAST_SLOW_FAST, 0.5f - 1e-4f),
              TransitionBlendCurve(EPSEBLEND_METHOD_FAST_SLOW_FAST, 0.5f + 1e-4f), 1e-3f);
}

TEST_F(TransitionCamera, ABlendOfNoTimeReachesItsEndAtOnceAndSwitchesInTheSecondUpdate) {
  Blend(to, EPSEBLEND_METHOD_CONSTANT, 0.0f);
  EXPECT_EQ(cameras->m_pxActiveCamera, transition);
  // The first update only moves the view to the target and raises m_boSwitchCamera. The transition
  // camera stays active until the next update, which hands over to the target and clears the
  // blend's state.
  Blending()->Update(1.0f);
  EXPECT_EQ(Blending()->m_boSwitchCamera, 1);
  EXPECT_EQ(cameras->m_pxActiveCamera, transition);
  EXPECT_FLOAT_EQ(Blending()->m_xNextState.vPosition[2], 300.0f) << "the view is at the target";
  Blending()->Update(1.0f);
  EXPECT_EQ(cameras->m_pxActiveCamera, to);
  EXPECT_EQ(Blending()->m_pxTargetCamera, nullptr);
  EXPECT_EQ(Blending()->m_boUpdateTransition, 0);
}

TEST_F(TransitionCamera, OneSecondAtFiftyFramesReachesItsEndInTheFiftiethAndActivatesInTheFiftyFirst) {
  CFSystem::deltaTSeconds = 1.0f / 50.0f;
  Blend(to, EPSEBLEND_METHOD_CONSTANT, 1.0f);
  for (int update = 1; update <= 50; ++update) {
    // The argument 1.2 must not scale the blend's clock, which runs on deltaTSeconds alone. If it
    // did, the end would come in update 42 (42 * 0.024 = 1.008) instead of update 50.
    Blending()->Update(1.2f);
    EXPECT_EQ(Blending()->m_boSwitchCamera, update == 50 ? 1 : 0) << update;
    if (update == 25) {
      // After 25 updates the timer is at 0.5, where the curve gives 0.5, so x is half of the way
      // from 0 to 100.
      EXPECT_NEAR(Blending()->m_xNextState.vPosition[0], 50.0f, 1e-3f) << "half-way along the curve";
    }
  }
  EXPECT_EQ(cameras->m_pxActiveCamera, transition);
  // Fifty float steps of 0.02 need not add up to exactly 1, hence the tolerance.
  EXPECT_NEAR(Blending()->m_fLerpTimer, 1.0f, 1e-5f);
  Blending()->Update(1.2f);
  EXPECT_EQ(cameras->m_pxActiveCamera, to);
}

TEST_F(TransitionCamera, TheViewStartsAtTheCameraLeftWithItsFieldOfViewAndClipPlanes) {
  // The camera being left is changed before the blend starts, because the view takes over its
  // place, field of view and clip planes at the switch itself. The four checks after Blend run
  // before any update.
  from->transform->position[0] = -40.0f;
  from->m_pxCamera->SetFov(50.0f, -1.0f, EFCHANGETYPE_INSTANT, 1.0f);
  from->m_pxCamera->SetClipPlanes(3.0f, 900.0f);
  to->m_pxCamera->SetFov(90.0f, -1.0f, EFCHANGETYPE_INSTANT, 1.0f);
  CFSystem::deltaTSeconds = 0.5f;
  Blend(to, EPSEBLEND_METHOD_CONSTANT, 1.0f);
  EXPECT_FLOAT_EQ(Blending()->m_xNextState.vPosition[0], -40.0f);
  EXPECT_FLOAT_EQ(Blending()->hFov, 50.0f);
  EXPECT_FLOAT_EQ(Blending()->clipNearDist, 3.0f);
  EXPECT_FLOAT_EQ(Blending()->clipFarDist, 900.0f);
  Blending()->Update(1.0f);
  // One step of 0.5 s in a blend of 1 s is half-way: 50 + (90 - 50) * 0.5 = 70.
  EXPECT_NEAR(Blending()->hFov, 70.0f, 1e-4f) << "the field of view blends along the curve";
}

TEST_F(TransitionCamera, ABlendFromOrToANodeWithoutACameraNeverRunsNorCompletes) {
  CCameraBaseNode* bare = AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "bare");
  ASSERT_EQ(bare->m_pxCamera, nullptr);
  // With a real target a blend of no time would be over in the second update. Here five updates
  // neither move the view nor hand over, since the bare node has no camera to blend to.
  Blend(bare, EPSEBLEND_METHOD_CONSTANT, 0.0f);
  EXPECT_EQ(cameras->m_pxActiveCamera, transition);
  const float x = Blending()->m_xNextState.vPosition[0];
  for (int update = 0; update < 5; ++update) Blending()->Update(1.0f);
  EXPECT_EQ(Blending()->m_boUpdateTransition, 0);
  EXPECT_EQ(cameras->m_pxActiveCamera, transition) << "the transition stays the view until the next switch";
  EXPECT_EQ(Blending()->m_xNextState.vPosition[0], x);
  // A plain cut is enough to leave the stuck transition; nothing has to be reset first.
  cameras->SwitchToCamera(to, EPSESWITCH_CAM_TYPE_CUT, EPSEBLEND_METHOD_CONSTANT, 0.0f, 0, 0, 0, 0, 0);
  EXPECT_EQ(cameras->m_pxActiveCamera, to);
}
