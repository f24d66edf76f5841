// The script action that carries a node along a spline by the spline's timer.
#include <cmath>

#include "bMaths/quat.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "kind_support.h"
#include "qexp_FaFollowSpline.h"

using namespace worldtest;

namespace {

class FollowSpline : public KindTest {
 protected:
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node ? node->crc : 0;
    r.nodePtr = node;
    return r;
  }
};

}  // namespace

TEST_F(FollowSpline, ThePlaceFollowsTheSplinesTimerAndTheOrientationLooksAhead) {
  CFWorldNodeSpline* track = StraightSpline("track", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  ASSERT_EQ(world->parseStatus, EFPARSESTATUS_PARSING);
  TestNode* cart = AddNode("cart");
  cart->InitNode();
  cart->transform->flags.dirtyTransform = 0;

  CFFaFollowSpline block;
  block.spline = Ref(track);
  block.node = Ref(cart);
  block.evalMode = EPSEEVALSPLINEPOSITION_BYDISTANCE;
  block.loopMode = EPSEEVALSPLINELOOPMODE_CLAMP;
  block.initialOffset = 2.0f;
  block.trackingSpeed = 6.0f;
  const struct {
    const char* name;
    float timer;
    EPSEEvalSplineLoopMode loop;
    float x;
  } cases[] = {
      {"2 plus 120 x 6 / 60", 120.0f, EPSEEVALSPLINELOOPMODE_CLAMP, 14.0f},
      {"past the end under CLAMP", 600.0f, EPSEEVALSPLINELOOPMODE_CLAMP, 30.0f},
      {"past the end under LOOP comes round", 380.0f, EPSEEVALSPLINELOOPMODE_LOOP, 10.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    track->nodeTimer = c.timer;
    block.loopMode = c.loop;
    cart->nextTransform->flags.dirtyTransform = 0;
    FaFollowSpline(&block);
    EXPECT_NEAR(cart->nextTransform->position[0], c.x, 1e-3f);
    EXPECT_NEAR(cart->nextTransform->position[1], 0.0f, 1e-5f);
    EXPECT_EQ(cart->nextTransform->flags.dirtyTransform, 1u);
  }

  // Turned to face along the track: the point five timer steps on lies along +x.
  TBQuaternion unturned;
  for (int i = 0; i < 4; ++i) unturned[i] = cart->nextTransform->orientation[i];
  track->nodeTimer = 120.0f;
  block.loopMode = EPSEEVALSPLINELOOPMODE_CLAMP;
  block.setOrientation = 1;
  FaFollowSpline(&block);
  const float along[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  TBQuaternion facing;
  bmVanillaDirectionToQuat(facing, along, up);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(cart->nextTransform->orientation[i], facing[i], 1e-4f) << i;
  EXPECT_NE(unturned[3], facing[3]) << "the orientation did change";

  // Both nodes are needed, and the spline must be one.
  cart->nextTransform->position[0] = -7.0f;
  block.spline = {};
  FaFollowSpline(&block);
  block.spline = Ref(cart);
  FaFollowSpline(&block);
  block.spline = Ref(track);
  block.node = {};
  FaFollowSpline(&block);
  EXPECT_EQ(cart->nextTransform->position[0], -7.0f);
  track->Delete();
}
