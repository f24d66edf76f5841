// The motion-vector platform: runs chained end to start, out and back once, the ease at both ends,
// the exact last frame, and the stop that only a continue or a reset ends.
#include <math.h>

#include "LevelObjects/CPropMotionVectorPlatform.h"
#include "bMaths/quat.h"
#include "platform_support.h"

namespace {

using namespace platformtest;

class MotionVector : public PlatformTest {
 protected:
  CPropMotionVectorPlatform* NewMover(const char* name, EPSEMotionPlatformType method, int stopAtEnd,
                                      float motionTime = 0.1f, float delay = 0.0f) {
    CPropMotionVectorPlatform* p = Platform<CPropMotionVectorPlatform, CECMotionVectorPlatform>(name);
    CECMotionVectorPlatform* ec = Class<CECMotionVectorPlatform>(p);
    ec->movementControlled = 1;
    ec->movementVector[0] = 10.0f;
    // The default time of 0.1 second is six frames a run, which the frame counts in the tests
    // below are based on.
    ec->motionTime = motionTime, ec->motionMethod = method, ec->stopAtEnd = (char)stopAtEnd;
    ec->delayAtEndTime = delay;
    FixUp(p);
    // Uses up the pending placement. If it were still waiting at the first Step, that Move would
    // place the platform and return without applying the frame's velocity, and the run would lose
    // a step.
    Move(p);  // the reset's placement
    return p;
  }
  struct RunEnd {
    float x;
    bool waitedBefore;
  };
  /// Where each run ended, and whether the platform waited before it, over the frames.
  static std::vector<RunEnd> Runs(CPropMotionVectorPlatform* p, int frames) {
    std::vector<RunEnd> ends;
    bool waited = false;
    unsigned int count = p->m_unMovementCount;
    for (int i = 0; i < frames; ++i) {
      Step(p);
      // A rise in the movement count marks the end of a run. Since this is checked after the step,
      // the position is where the run really ended.
      if (p->m_unMovementCount > count) {
        ends.push_back({p->transform->position[0], waited});
        waited = false;
      }
      // A wait that starts as a run ends comes before the next run.
      if (p->m_ePlatformState == EMOTIONVECTOR_PLATFORM_STATE_WAITING) waited = true;
      count = p->m_unMovementCount;
    }
    return ends;
  }
};

TEST_F(MotionVector, ContinuousRunsChainEachFromWhereTheLastEnded) {
  CPropMotionVectorPlatform* p = NewMover("conveyor", EPSEMOTION_PLATFORM_TYPE_CONTINUOUS, 0);
  const std::vector<RunEnd> ends = Runs(p, 40);
  ASSERT_GE(ends.size(), 3u);
  // Ends at exactly 10, 20 and 30: each run starts from the last one's exact end, so no rounding
  // error builds up.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ends[i].x, 10.0f * (float)(i + 1)) << i;
}

TEST_F(MotionVector, PingPongOnceGoesOutStraightBackAndStopsOrRepeatsWithTheDelayAfterEachReturn) {
  CPropMotionVectorPlatform* once = NewMover("once", EPSEMOTION_PLATFORM_TYPE_PING_PONG_ONCE, 1, 0.1f, 0.5f);
  std::vector<RunEnd> ends = Runs(once, 120);
  // 120 frames would hold many more runs of six frames, so exactly two means that it stopped after
  // the return.
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].x, 10.0f);
  EXPECT_EQ(ends[1].x, 0.0f);
  EXPECT_FALSE(ends[1].waitedBefore) << "straight back";
  EXPECT_EQ(once->m_boAtEnd, 1);

  CPropMotionVectorPlatform* again = NewMover("again", EPSEMOTION_PLATFORM_TYPE_PING_PONG_ONCE, 0, 0.1f, 0.5f);
  ends = Runs(again, 200);
  ASSERT_GE(ends.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ends[i].x, i % 2 ? 0.0f : 10.0f) << i;
    // Even runs go out and odd ones come back, so the waits fall before runs 2 and 4. Run 0 starts
    // without one.
    EXPECT_EQ(ends[i].waitedBefore, i == 2 || i == 4) << i << ": a wait only after each return";
  }
}

TEST_F(MotionVector, ASmoothRunStartsAndEndsAtRest) {
  CPropMotionVectorPlatform* p = NewMover("smooth", EPSEMOTION_PLATFORM_TYPE_CONTINUOUS, 1, 1.0f);
  // Set after NewMover has already fixed the platform up, so the smoothing has to be read from the
  // class as the run goes on.
  Class<CECMotionVectorPlatform>(p)->smoothStartAndStop = 1;
  std::vector<float> steps;
  while (!p->m_boAtEnd && steps.size() < 100) {
    const float x = p->transform->position[0];
    Step(p);
    steps.push_back(p->transform->position[0] - x);
  }
  // Also guards the indexing below, at step 30 and at the last step but one.
  ASSERT_GE(steps.size(), 59u);
  // The even step would be 10 / 60, about 0.167 a frame. The ends must stay below a twentieth of
  // that.
  const float linear = 10.0f / 60.0f;
  EXPECT_LT(steps.front(), 0.05f * linear) << "at rest as it starts";
  EXPECT_GT(steps[30], linear) << "faster than linear mid-run";
  // The last but one is used because the final frame is the one that lands exactly on the target.
  EXPECT_LT(steps[steps.size() - 2], 0.05f * linear) << "slow again before the end";
  EXPECT_EQ(p->transform->position[0], 10.0f);
}

TEST_F(MotionVector, TheLastFrameLandsExactlyOnTheTargetAndItsTurn) {
  CPropMotionVectorPlatform* p = NewMover("turner", EPSEMOTION_PLATFORM_TYPE_CONTINUOUS, 1, 0.25f);
  CECMotionVectorPlatform* ec = Class<CECMotionVectorPlatform>(p);
  ec->movementVector[0] = 3.3f, ec->movementVector[2] = -7.7f;
  ec->rotationControled = 1, ec->rotationVector[1] = 90.0f;
  for (int i = 0; i < 30 && !p->m_boAtEnd; ++i) Step(p);
  ASSERT_EQ(p->m_boAtEnd, 1);
  // Neither 3.3 nor -7.7 is exact in binary, so adding up 15 steps could miss them slightly. Exact
  // equality asks for the end to be the target itself.
  EXPECT_EQ(p->transform->position[0], 3.3f);
  EXPECT_EQ(p->transform->position[2], -7.7f);
  float q[4];
  bmVanillaEulerToQuatXYZ(q, 0.0f, 90.0f * 0.017453292f, 0.0f);
  // Compared component by component, so the sign must match too, although a quaternion and its
  // negative are the same rotation.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(p->transform->orientation[k], q[k], 1e-6f) << k;
  EXPECT_EQ(p->body->angularVelocity[1], 0.0f);
  EXPECT_EQ(Velocity(p)[0], 0.0f);
}

TEST_F(MotionVector, AStoppedPlatformResumesOnlyWhenContinuedOrReset) {
  CPropMotionVectorPlatform* p = NewMover("stopper", EPSEMOTION_PLATFORM_TYPE_CONTINUOUS, 1);
  Runs(p, 20);
  ASSERT_EQ(p->m_boAtEnd, 1);
  Runs(p, 60);
  EXPECT_EQ(p->transform->position[0], 10.0f);
  p->ContinueMovement();
  EXPECT_EQ(p->m_boAtEnd, 0);
  Runs(p, 20);
  // Continuing runs the vector again from where the platform stood, from 10 to 20, and then stops
  // once more.
  EXPECT_EQ(p->transform->position[0], 20.0f);
  EXPECT_EQ(p->m_boAtEnd, 1);
  p->Reset();
  // Reset leaves its placement pending, and Move carries it out. The run after it shows that Reset
  // lifts the stop as well, without ContinueMovement.
  Move(p);
  EXPECT_EQ(p->transform->position[0], 0.0f);
  Runs(p, 20);
  EXPECT_EQ(p->transform->position[0], 10.0f);
}

}  // namespace
