// The lifts: no spline, knots reached exactly, completion at every knot, a one-segment spline, the
// slowdown and the bounce, and a snapshot taken mid-segment.
#include "LevelObjects/CPropBouncyLiftPlatform.h"
#include "LevelObjects/CPropSlowdownLiftPlatform.h"
#include "platform_support.h"

namespace {

using namespace platformtest;

class Lift : public PlatformTest {
 protected:
  /// A lift of kind T on the spline at a speed of one unit a frame.
  template <class T = CPropLiftPlatform, class EC = CECLiftPlatform>
  T* NewLift(const char* name, CFWorldNodeSpline* spline) {
    // Left without a fix-up, so that a test can still change the class before calling FixUp, when
    // the spline is looked up.
    T* lift = Platform<T, EC>(name);
    EC* ec = Class<EC>(lift);
    ec->spline.nodeCrc = spline->crc;  // resolved at the fix-up
    // 60 units a second at 1/60 second a frame makes one unit a frame, which the frame counts in
    // these tests rely on.
    ec->speed = 60.0f;
    return lift;
  }
  /// The heights at which the lift reached a knot, over the frames.
  static std::vector<float> Knots(CPropLiftPlatform* lift, int frames) {
    std::vector<float> reached;
    for (int i = 0; i < frames; ++i) {
      Step(lift);
      // The state is read after the step has moved the lift, so the height recorded is the one at
      // which it stands at the knot.
      if (lift->m_eCurrentState == ELIFTPLATFORMSTATE_REACHEDSEGMENT_END) reached.push_back(Y(lift));
    }
    return reached;
  }
};

TEST_F(Lift, WithoutASplineNothingMovesOrChanges) {
  // The class names no spline, so the lift stays in its initial state at the height where it was
  // placed.
  CPropLiftPlatform* lift = Platform<CPropLiftPlatform, CECLiftPlatform>("no spline", 0.0f, 5.0f, 0.0f);
  FixUp(lift);
  for (int i = 0; i < 30; ++i) Step(lift);
  EXPECT_EQ(lift->m_eCurrentState, ELIFTPLATFORMSTATE_INITIALISE);
  EXPECT_EQ(Y(lift), 5.0f);
  EXPECT_EQ(Velocity(lift)[1], 0.0f);
}

TEST_F(Lift, EachKnotIsReachedExactlyUpAndDown) {
  // The knots are not whole steps apart. Ten full steps lead to 10 and the next must be cut to
  // 0.5; the second segment of 9.75 ends with a step of 0.75. A lift that took full steps only
  // would pass both knots.
  CPropLiftPlatform* lift = NewLift("lift", Spline("path", {0.0f, 10.5f, 20.25f}));
  FixUp(lift);
  float highest = 0.0f;
  std::vector<float> reached;
  for (int i = 0; i < 90; ++i) {
    Step(lift);
    if (Y(lift) > highest) highest = Y(lift);
    if (lift->m_eCurrentState == ELIFTPLATFORMSTATE_REACHEDSEGMENT_END) reached.push_back(Y(lift));
  }
  // Keeps the first six knots. If fewer were reached the list is filled up with zeros, and the
  // comparison still fails because the sixth expected height is 20.25.
  reached.resize(6);
  EXPECT_EQ(reached, (std::vector<float>{10.5f, 20.25f, 10.5f, 0.0f, 10.5f, 20.25f}));
  EXPECT_EQ(highest, 20.25f) << "never past the top";
}

TEST_F(Lift, AOneSegmentSplineGoesUpAndDownIt) {
  CPropLiftPlatform* lift = NewLift("short lift", Spline("one", {0.0f, 10.5f}));
  FixUp(lift);
  // A leg of 10.5 takes 11 steps, so four legs fit into 50 frames and a fifth does not.
  EXPECT_EQ(Knots(lift, 50), (std::vector<float>{10.5f, 0.0f, 10.5f, 0.0f}));
}

TEST_F(Lift, CompletionAtEveryKnotWithPauseStopsAtEachAndResumesFromIt) {
  CPropLiftPlatform* lift = NewLift("stepping", Spline("path", {0.0f, 5.0f, 10.0f}));
  Class<CECLiftPlatform>(lift)->completePosition = EPSEPLATFORM_COMPLETE_POSITION_KNOT;
  Class<CECLiftPlatform>(lift)->completionState = EPSEPLATFORM_COMPLETION_STATES_PAUSE;
  FixUp(lift);
  std::vector<float> stops;
  for (int round = 0; round < 5; ++round) {
    // A leg is 5 units long, about five frames, so 40 is ample. The loop ends as soon as
    // completion switches the lift off.
    for (int i = 0; i < 40 && lift->m_xPlatformFlags.boActive; ++i) Step(lift);
    ASSERT_EQ(lift->m_xPlatformFlags.boActive, 0u) << "round " << round;
    EXPECT_EQ(lift->m_ePlatformState, EPSEPLATFORM_STATE_COMPLETED);
    for (int i = 0; i < 5; ++i) Step(lift);  // paused: it stays
    stops.push_back(Y(lift));
    // Reactivating a completed lift sends it on to the next knot, not back to the start. Over five
    // rounds it turns at 10 and again at 0.
    lift->SetActiveState(1, 0, 0, 0);
  }
  EXPECT_EQ(stops, (std::vector<float>{5.0f, 10.0f, 5.0f, 0.0f, 5.0f}));
}

TEST_F(Lift, SlowdownOfOneCrawlsAtTheKnotAndOfNoneNeverSlows) {
  for (float amount : {1.0f, 0.0f}) {
    CPropSlowdownLiftPlatform* lift =
        NewLift<CPropSlowdownLiftPlatform, CECSlowdownLiftPlatform>("easing", Spline("path", {0.0f, 20.0f}));
    Class<CECSlowdownLiftPlatform>(lift)->slowdownTime = 8.0f;
    Class<CECSlowdownLiftPlatform>(lift)->slowdownAmount = amount;
    FixUp(lift);
    // Done outside the loop, because this frame only places the lift and its velocity would say
    // nothing about the slowdown.
    Step(lift);  // placed at the first knot
    float slowest = 1.0f;
    int frames = 0;
    while (lift->m_eCurrentState != ELIFTPLATFORMSTATE_REACHEDSEGMENT_END && frames++ < 500) {
      Step(lift);
      // The frame that reaches the knot is left out: its step is cut to the distance remaining, so
      // it can be slow even with no slowdown set.
      if (lift->m_eCurrentState != ELIFTPLATFORMSTATE_REACHEDSEGMENT_END && Velocity(lift)[1] < slowest)
        slowest = Velocity(lift)[1];
    }
    ASSERT_LT(frames, 500) << amount;
    if (amount == 1.0f) {
      EXPECT_LT(slowest, 0.1f) << "a crawl near the knot";
    } else {
      EXPECT_FLOAT_EQ(slowest, 1.0f) << "full speed all the way";
    }
  }
}

TEST_F(Lift, ABouncyLiftBouncesOnlyOnTheWayDownAndNotAtAllWithoutStrength) {
  for (float strength : {0.0f, 1.0f}) {
    // Three knots, so that there is a middle one at 30 where the lift can land on its way down and
    // then carry on.
    CPropBouncyLiftPlatform* lift =
        NewLift<CPropBouncyLiftPlatform, CECBouncyLiftPlatform>("bouncy", Spline("path", {0.0f, 30.0f, 60.0f}));
    Class<CECBouncyLiftPlatform>(lift)->rebounceStrength = strength;
    FixUp(lift);
    bool steadyUp = true, aboveAfterLanding = false, landed = false, back = false;
    for (int i = 0; i < 3000 && !back; ++i) {
      Step(lift);
      const float y = Y(lift), v = Velocity(lift)[1];
      // Going up it is a plain lift: a unit a frame, less only for the last step to a knot.
      if (lift->m_eDirection == ELIFTPLATFORMDIRECTION_UP && (v < 0.0f || v > 1.0001f)) steadyUp = false;
      if (lift->m_eDirection == ELIFTPLATFORMDIRECTION_DOWN && lift->m_nCurrentSegment == 1) {
        // An exact comparison, as knots are reached exactly. Once the lift has landed, any height
        // above 30 on the way down can only be a rebound.
        if (y == 30.0f) landed = true;
        if (landed && y > 30.0f) aboveAfterLanding = true;
      }
      // Going up again after the landing means that the bottom was reached and the bounce did not
      // hold the lift at the middle knot.
      if (landed && lift->m_eDirection == ELIFTPLATFORMDIRECTION_UP) back = true;
    }
    EXPECT_TRUE(steadyUp) << strength << ": plain lift on the way up";
    EXPECT_TRUE(landed) << strength << ": it came down onto the middle knot";
    EXPECT_EQ(aboveAfterLanding, strength > 0.0f) << strength;
    EXPECT_TRUE(back) << strength << ": it went on to the bottom and up again";
  }
}

TEST_F(Lift, ASnapshotTakenMidSegmentResumesTowardsTheSameKnot) {
  CFWorldNodeSpline* path = Spline("path", {0.0f, 10.0f, 30.0f});
  CPropLiftPlatform* lift = NewLift("saved", path);
  FixUp(lift);
  // The first segment takes 10 steps, so after 15 frames the lift is partway between 10 and 30.
  for (int i = 0; i < 15; ++i) Step(lift);  // on the second segment, going up
  ASSERT_EQ(lift->m_nCurrentSegment, 2);
  const std::vector<char> record = Record(lift);
  CPropLiftPlatform* copy = NewLift("restored", path);
  // The fix-up comes before the read because it resolves the spline, which the restored segment
  // refers to.
  FixUp(copy);
  ASSERT_EQ(ReadRecord(copy, record), 1);
  // Moves without an update, so the copy takes up its restored place but does not travel on. A
  // full Step would put it about a unit ahead of the original.
  Move(copy);
  EXPECT_EQ(copy->m_nCurrentSegment, 2);
  EXPECT_EQ(copy->m_vTargetPosition[1], 30.0f);
  EXPECT_NEAR(Y(copy), Y(lift), 0.01f);
  // The records are compared byte for byte, so any saved state that the read failed to restore
  // shows up here.
  EXPECT_EQ(Record(copy), Record(lift)) << "written again, the same record";
  // Going down, the segment is rebuilt the other way.
  for (int i = 0; i < 25; ++i) Step(lift);
  // After 40 frames in all, the 30 units up are done and the lift has turned.
  ASSERT_EQ(lift->m_eDirection, ELIFTPLATFORMDIRECTION_DOWN);
  CPropLiftPlatform* down = NewLift("restored down", path);
  FixUp(down);
  ASSERT_EQ(ReadRecord(down, Record(lift)), 1);
  // Checked against the original's own target, since a segment rebuilt in the wrong direction
  // would aim at the knot above.
  EXPECT_EQ(down->m_vTargetPosition[1], lift->m_vTargetPosition[1]);
  EXPECT_EQ(down->m_nCurrentSegment, lift->m_nCurrentSegment);
}

}  // namespace
