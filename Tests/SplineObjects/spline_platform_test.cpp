// The spline platform over its run kinds: speed and timed runs, the three loop modes and their
// completions, easing, knot sounds, teleports, and following a spline manager.
#include <algorithm>
#include <cmath>

#include "LevelObjects/CPropSplinePlatform.h"
#include "spline_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace splinetest;
using gametest::N;

// The path lies along x from the origin with knots at 0, 100 and 200, so a platform's x equals its
// distance along the path. With 50 frames a second, a speed divided by 50 is the distance covered
// in a frame.
class SplinePlatform : public SplineTest {
 protected:
  void SetUp() override {
    SplineTest::SetUp();
    path = NewSpline("path", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
  }
  /// A spline platform on the path at the speed (units a second), the class adjusted by setUp.
  CPropSplinePlatform* New(const char* name, EPSEEvalSplineLoopMode mode, float speed,
                           const std::function<void(CECSplinePlatform&)>& setUp = nullptr) {
    CPropSplinePlatform* p = Platform<CPropSplinePlatform, CECSplinePlatform>(name);
    CECSplinePlatform& ec = *Class<CECSplinePlatform>(p);
    ec.spline.nodeCrc = path->crc;
    ec.splineMode = mode;
    ec.speed = speed;
    // The class must be complete before the fix-up, which resolves the spline from its crc and
    // takes the run's settings from the class.
    if (setUp) setUp(ec);
    FixUp(p);
    Move(p);  // the reset's placement taken
    return p;
  }
  static float X(CFWorldNode* node) { return node->transform->position[0]; }
  /// The x positions over the frames.
  static std::vector<float> Xs(CPropSplinePlatform* p, int frames) {
    std::vector<float> xs;
    for (int i = 0; i < frames; ++i) {
      Step(p);
      xs.push_back(X(p));
    }
    return xs;
  }
  CSplineBase* path = nullptr;
};

TEST_F(SplinePlatform, ASpeedOfNothingNeverMoves) {
  CPropSplinePlatform* p = New("still", EPSEEVALSPLINELOOPMODE_CLAMP, 0.0f);
  for (int i = 0; i < 50; ++i) Step(p);
  EXPECT_EQ(X(p), 0.0f);
  EXPECT_EQ(p->m_fDistance, 0.0f);
  EXPECT_EQ(Velocity(p)[0], 0.0f);
  // Turned backward, a platform at distance 0 is already at the end of its run, so the clamp acts
  // although nothing moves.
  p->m_xFlags.m_boForwardDirection = 0;
  Step(p);
  EXPECT_EQ(p->m_fDistance, 0.05f) << "its end tests still run: backward, held 0.05 in from the start";
}

TEST_F(SplinePlatform, AClampedRunStopsShortCompletesNextUpdateAndStaysUntilReset) {
  CPropSplinePlatform* p = New("clamp", EPSEEVALSPLINELOOPMODE_CLAMP, 1000.0f);  // 20 a frame
  // Ten frames of 20 reach the end at 200, where the clamp holds the platform 0.05 short. That
  // frame only marks the completion as due; the next update performs it.
  for (int i = 0; i < 10; ++i) Step(p);
  EXPECT_FLOAT_EQ(X(p), 199.95f);
  EXPECT_EQ(p->m_xFlags.m_boPerformCompletionAction, 1u);
  Step(p);  // the completion
  EXPECT_EQ(p->m_xFlags.m_boDisabledAfterCompleted, 1u);
  EXPECT_EQ(Velocity(p)[0], 0.0f);
  for (int i = 0; i < 20; ++i) Step(p);
  EXPECT_FLOAT_EQ(X(p), 199.95f) << "it stays";
  // Reset lifts the disabled state, and the move after it carries the node to the start before x
  // is read.
  p->Reset();
  Move(p);
  EXPECT_EQ(X(p), 0.0f);
  Step(p);
  EXPECT_FLOAT_EQ(X(p), 20.0f) << "moving again after Reset";
}

TEST_F(SplinePlatform, AClampedRunWhoseCompletionResetsStaysAtTheStart) {
  CPropSplinePlatform* p = New("clamp reset", EPSEEVALSPLINELOOPMODE_CLAMP, 1000.0f, [](CECSplinePlatform& ec) {
    ec.completionState = EPSEPLATFORM_COMPLETION_STATES_RESET;
  });
  // Ten frames to the end and an eleventh for the completion, which here also resets the platform.
  for (int i = 0; i < 11; ++i) Step(p);
  EXPECT_EQ(p->m_xFlags.m_boDisabledAfterCompleted, 1u);
  for (int i = 0; i < 10; ++i) Step(p);
  EXPECT_EQ(X(p), 0.0f) << "put back at the start, and no longer moving";
}

TEST_F(SplinePlatform, PingPongLegsTurnAtTheEndsAndEasedLegsStartFromRest) {
  CPropSplinePlatform* p = New("yoyo", EPSEEVALSPLINELOOPMODE_YOYO, 2500.0f);  // 50 a frame
  const std::vector<float> xs = Xs(p, 12);
  EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 199.95f);
  EXPECT_FLOAT_EQ(xs[3], 199.95f) << "held 0.05 short of the end";
  // The turn takes frames of its own, so the comparison starts at frame 6. From 199.95 the
  // platform passes 149.95, 99.95 and 49.95, and the next 50 would overshoot the start, so it is
  // held at 0.
  for (size_t i = 6; i < 9; ++i) EXPECT_FLOAT_EQ(xs[i], xs[i - 1] - 50.0f) << "back down the path, frame " << i;
  EXPECT_EQ(xs[9], 0.0f) << "down to the start";
  // Eased and timed: 4 seconds with a quarter each way of speeding up and slowing down.
  CPropSplinePlatform* e = New("eased", EPSEEVALSPLINELOOPMODE_YOYO, 0.0f, [](CECSplinePlatform& ec) {
    ec.specifySplineTime = 1, ec.splineTime = 4.0f, ec.accelerationPercent = 25.0f, ec.decelerationPercent = 25.0f;
  });
  // One second of speeding up, two level and one of slowing down cover 0.5 + 2 + 0.5 = 3 times the
  // top speed, so 200 units need 200 / 3.
  EXPECT_FLOAT_EQ(e->m_fTargetVelocity, 200.0f / 3.0f);
  float slowest = 1e9f;
  bool turned = false;
  // 400 frames are 8 seconds, twice the length of a leg. The loop leaves on the very frame of the
  // turn, so the speed read below is that of the new leg's start.
  for (int i = 0; i < 400 && !turned; ++i) {
    Step(e);
    slowest = std::min(slowest, e->m_fVelocity);
    if (!e->m_xFlags.m_boForwardDirection) turned = true;
  }
  ASSERT_TRUE(turned);
  EXPECT_GE(slowest, 0.0f);
  EXPECT_EQ(e->m_fVelocity, 0.0f) << "the new leg starts from rest";
  Step(e);
  EXPECT_GT(e->m_fVelocity, 0.0f);
  // Reaching 66.7 in one second adds about 1.33 a frame, so the minimum of 5 used while
  // decelerating does not apply to a start.
  EXPECT_LT(e->m_fVelocity, 5.0f);
}

TEST_F(SplinePlatform, TheDecelerationNeverDropsBelowFiveUnitsASecond) {
  CPropSplinePlatform* e = New("eased", EPSEEVALSPLINELOOPMODE_CLAMP, 0.0f, [](CECSplinePlatform& ec) {
    ec.specifySplineTime = 1, ec.splineTime = 2.0f, ec.decelerationPercent = 90.0f;
  });
  float slowest = 1e9f;
  // Stopping once the completion is due samples speeds of the run alone, not of a finished
  // platform.
  for (int i = 0; i < 150 && !e->m_xFlags.m_boPerformCompletionAction; ++i) {
    Step(e);
    slowest = std::min(slowest, e->m_fVelocity);
  }
  EXPECT_EQ(slowest, 5.0f);
}

TEST_F(SplinePlatform, NoAccelerationTimeLeftSkipsThePhase) {
  // A run turned round while easing: the time already spent in acceleration uses it all up.
  CPropSplinePlatform* e = New("eased", EPSEEVALSPLINELOOPMODE_LOOP, 0.0f, [](CECSplinePlatform& ec) {
    ec.specifySplineTime = 1, ec.splineTime = 4.0f, ec.accelerationPercent = 25.0f;
  });
  // A quarter of 4 seconds is 1 second of acceleration, so a travel time of 1 leaves none, and a
  // rate worked out from it would divide by zero.
  e->m_fTravelTime = 1.0f;  // at the end of the acceleration
  e->CalculateAccelerationTimes();
  EXPECT_LE(e->m_fAccTime, 0.0f);
  EXPECT_EQ(e->m_fAccelerationTime, 0.0f) << "no rate, nothing divided by no time";
  EXPECT_TRUE(std::isfinite(e->m_fVelocity));
  EXPECT_TRUE(std::isfinite(e->m_fTargetVelocity));
}

TEST_F(SplinePlatform, AClosedLoopCarriesTheExcessAndABackwardRunRestartsAtTheEnd) {
  CPropSplinePlatform* p = New("loop", EPSEEVALSPLINELOOPMODE_LOOP, 3500.0f);  // 70 a frame
  const std::vector<float> xs = Xs(p, 3);
  EXPECT_FLOAT_EQ(xs[2], 10.0f) << "210 wraps to 10";
  // Timed without easing: the time overshoot carries over.
  CPropSplinePlatform* t = New("timed loop", EPSEEVALSPLINELOOPMODE_LOOP, 0.0f, [](CECSplinePlatform& ec) {
    ec.specifySplineTime = 1, ec.splineTime = 0.05f;  // 2.5 frames round
  });
  Xs(t, 3);
  // Three frames last 0.06 seconds against a round of 0.05. The 0.01 left over is a fifth of the
  // round, which is 40 of the 200 units.
  EXPECT_FLOAT_EQ(t->m_fTravelTime, 0.01f);
  EXPECT_FLOAT_EQ(t->m_fDistance, 40.0f);
  // Backward at speed: past the start it starts again exactly at the end.
  CPropSplinePlatform* b = New("back", EPSEEVALSPLINELOOPMODE_LOOP, 500.0f);  // 10 a frame
  b->m_xFlags.m_boForwardDirection = 0;
  // From 15 the frames lead to 5 and then to -5. The excess is dropped, so the run resumes at 200,
  // not at 195.
  b->TelportToDistance(15.0f);
  Move(b);
  Xs(b, 2);
  EXPECT_EQ(b->m_fDistance, 200.0f);
}

TEST_F(SplinePlatform, ABrokenLoopRestartsWithinFiveOfTheEnd) {
  CPropSplinePlatform* p = New("broken", EPSEEVALSPLINELOOPMODE_LOOP, 500.0f, [](CECSplinePlatform& ec) {
    ec.brokenLoopSpline = 1;
  });
  // 190 is still short of the limit at 195, while the next frame would reach 200 and so restarts.
  p->TelportToDistance(180.0f);
  Move(p);
  std::vector<float> ds;
  for (int i = 0; i < 3; ++i) {
    Step(p);
    ds.push_back(p->m_fDistance);
  }
  EXPECT_EQ(ds, (std::vector<float>{190.0f, 0.0f, 10.0f})) << "195 is within 5: back to the start";
}

TEST_F(SplinePlatform, TeleportToAKnotOnlyForAnUneasedPlatformOfItsOwnSplineAndAKnotOfIt) {
  // With no speed of its own, the platform changes place only by teleporting.
  CPropSplinePlatform* p = New("plain", EPSEEVALSPLINELOOPMODE_CLAMP, 0.0f);
  p->TelportToSplineKnot(1);
  Move(p);
  EXPECT_EQ(X(p), 100.0f);
  EXPECT_EQ(p->m_unCurrentKnotIndex, 1);
  // The path's knots are 0 to 2, so this request is ignored and the platform keeps its place.
  p->TelportToSplineKnot(3);
  Move(p);
  EXPECT_EQ(X(p), 100.0f) << "beyond the spline";
  CPropSplinePlatform* e = New("eased", EPSEEVALSPLINELOOPMODE_CLAMP, 0.0f, [](CECSplinePlatform& ec) {
    ec.specifySplineTime = 1, ec.accelerationPercent = 10.0f;
  });
  e->TelportToSplineKnot(2);
  EXPECT_EQ(e->m_fDistance, 0.0f);
  CSplineManager* manager = NewManager("manager", {{0, 0, 0}, {300, 0, 0}});
  FixUp(manager);
  CPropSplinePlatform* m = New("managed", EPSEEVALSPLINELOOPMODE_CLAMP, 0.0f, [manager](CECSplinePlatform& ec) {
    ec.useSplineManager = 1, ec.spline.nodeCrc = manager->crc;
  });
  m->TelportToSplineKnot(1);
  EXPECT_EQ(m->m_fDistance, 0.0f);
}

TEST_F(SplinePlatform, KnotSoundsPlayOncePerKnotEvenWhenThePlatformDithers) {
  CPropSplinePlatform* p = New("noisy", EPSEEVALSPLINELOOPMODE_LOOP, 500.0f, [](CECSplinePlatform& ec) {
    ec.knotSound.attributeCRC = N("clunk");
  });
  EXPECT_EQ(p->m_boSoundPerKnot, 1);
  p->TelportToSplineKnot(1);
  Move(p);
  // Cleared after the teleport, so that only sounds from the steps below are counted.
  g_scriptCallLog.Clear();
  for (int i = 0; i < 6; ++i) {
    // At 10 a frame the platform goes from 100 to 110 and back three times, so it meets the same
    // knot again and again.
    p->m_xFlags.m_boForwardDirection = (i % 2) == 0;  // to and fro over the knot at 100
    Step(p);
  }
  int sounds = 0;
  for (const std::string& c : Calls()) sounds += c.find("PlaySoundPositional") != std::string::npos;
  EXPECT_EQ(sounds, 1);
  EXPECT_GE(p->m_unCurrentKnotIndex, 0);
  EXPECT_LE(p->m_unCurrentKnotIndex, 3);
}

TEST_F(SplinePlatform, TurningWithTheSplineSpinsTheBodyAndAnAxisAlignedBodyNeverTurns) {
  CSplineBase* bend = NewSpline("bend", {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
  const auto make = [&](const char* name, unsigned int bodyFlags) {
    CPropSplinePlatform* p = Platform<CPropSplinePlatform, CECSplinePlatform>(name);
    // The flags go in before the fix-up, which refuses spline orientation to a body that may not
    // rotate.
    p->body->flags = bodyFlags;
    CECSplinePlatform& ec = *Class<CECSplinePlatform>(p);
    ec.spline.nodeCrc = bend->crc, ec.splineMode = EPSEEVALSPLINELOOPMODE_CLAMP, ec.speed = 500.0f;
    ec.useSplineOrientation = 1;
    FixUp(p);
    Move(p);
    return p;
  };
  CPropSplinePlatform* turning = make("turning", 0);
  CPropSplinePlatform* boxed = make("boxed", BBODYFLAG_NOROTATION);
  EXPECT_EQ(turning->m_xFlags.m_boUseSplineOrientation, 1u);
  EXPECT_EQ(boxed->m_xFlags.m_boUseSplineOrientation, 0u);
  float spin = 0.0f;
  // Twelve frames of 10 reach 120, past the corner at 100. The largest spin is kept because the
  // turn shows in only some frames, and its sign does not matter.
  for (int i = 0; i < 12; ++i) {
    Step(turning);
    spin = std::max(spin, std::fabs(turning->body->angularVelocity[1]));
  }
  EXPECT_GT(spin, 0.0f) << "turned about Y at the corner";
  // The limit is half a turn within one frame of 1.2 sixtieths, about 157 radians a second. The
  // corner's quarter turn needs about half of that; the long way round would exceed it.
  EXPECT_LT(spin, 3.1415927f * 60.0f / 1.2f) << "by the shortest way";
}

TEST_F(SplinePlatform, AManagedPlatformFollowsTheTrackingTransform) {
  CSplineManager* manager = NewManager("manager", {{0, 0, 0}, {0, 0, 300}});
  FixUp(manager);
  CPropSplinePlatform* p = New("managed", EPSEEVALSPLINELOOPMODE_CLAMP, 500.0f, [manager](CECSplinePlatform& ec) {
    ec.useSplineManager = 1, ec.spline.nodeCrc = manager->crc;
  });
  EXPECT_EQ(p->m_pxSplineManager, manager);
  EXPECT_EQ(manager->pollFlags.update, 1u) << "the platform switched its manager on";
  EXPECT_EQ(manager->m_fSpeed, 500.0f);
  for (int i = 0; i < 5; ++i) {
    // The manager goes first so that the platform reads this frame's tracking transform; the other
    // way round it would trail by a frame. Five frames of 10 give 50.
    manager->Update();
    Step(p);
  }
  EXPECT_FLOAT_EQ(p->transform->position[2], 50.0f);
  EXPECT_FLOAT_EQ(manager->trackingTrans->position[2], 50.0f);
  p->SetActiveState(0, 0, 0, 0);
  manager->Update();
  Step(p);
  // A platform still following at 10 a frame would have gone on to 60.
  EXPECT_FLOAT_EQ(p->transform->position[2], 50.0f) << "an inactive platform halts";
}

}  // namespace
