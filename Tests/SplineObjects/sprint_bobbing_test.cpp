// The sprint block (pushes along its track, the push cone, forward-only blocks, the ends, walls) and
// the bobbing object (its draws, its bob, its spline and its ripples).
#include <cmath>

#include "Effects/CDecalSystemAdvanced.h"
#include "LevelObjects/CPropBobbingObject.h"
#include "LevelObjects/CPropSprintBlock.h"
#include "bMaths/scalar.h"
#include "spline_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace splinetest;

// The track is straight along x with knots 100 units apart, so knot n stands at x = 100n and the x
// part of a unit push is its dot product with the track's direction.
class SprintBlock : public SplineTest {
 protected:
  void SetUp() override {
    SplineTest::SetUp();
    track = NewSpline("track", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
  }
  // The track and limits must be in the entity class before FixUp and Move, after which the tests
  // expect the block on its nearest knot. The block is placed at height 10 while the track lies at
  // 0, so a test can tell whose height it keeps.
  CPropSprintBlock* NewBlock(const char* name, float x, float z, bool forwardsOnly = false) {
    CPropSprintBlock* b = Platform<CPropSprintBlock, CIECSprintBlock>(name, x, 10.0f, z);
    CECSprintBlock& ec = *Class<CECSprintBlock>(b);
    ec.trackSpline.nodeCrc = track->crc;
    ec.moveVelocity = 5.0f;
    ec.onlyAllowForwardMovement = forwardsOnly;
    FixUp(b);
    Move(b);
    return b;
  }
  /// Frames of the block moving by its body's velocity (units a second).
  static void Slide(CPropSprintBlock* b, int frames) {
    // Update comes first, so the velocity it leaves on the body is the one applied. The step of 2
    // visits x and z only; height stays as Update leaves it.
    for (int i = 0; i < frames; ++i) {
      b->Update();
      for (int a = 0; a < 3; a += 2) b->transform->position[a] += b->body->velocity[a] * CFSystem::deltaTSeconds;
    }
  }
  // Passes the push direction as the hit's force, with no height part. Whether the push took is
  // read from m_boMoving, not from the result.
  static int Sprint(CPropSprintBlock* b, float fx, float fz) {
    float force[4] = {fx, 0.0f, fz, 1.0f};
    return b->Hit(EPSEHIT_TYPE_PLAYER_SPRINT, nullptr, force, nullptr, 0.0f);
  }
  CSplineBase* track = nullptr;
};

TEST_F(SprintBlock, TheBlockRestsOnItsNearestKnotAndAPushAlongTheTrackTakesItToTheNext) {
  // From (95, 3) the nearest knot is number 1 at x = 100. At rest the previous and next knots are
  // the same.
  CPropSprintBlock* b = NewBlock("block", 95.0f, 3.0f);
  EXPECT_EQ(b->m_nPrevKnot, 1);
  EXPECT_EQ(b->m_nNextKnot, 1);
  EXPECT_EQ(b->transform->position[0], 100.0f);
  EXPECT_EQ(b->transform->position[1], 10.0f) << "at its own height";
  EXPECT_EQ(b->body->collisionCallback, &CPropSprintBlock::CollisionCallback);
  // (0.8, 0.6) has unit length, so its dot with the track is 0.8, the limit itself. The next push,
  // 0.81, is just over it and moves the block.
  Sprint(b, 0.8f, 0.6f);
  EXPECT_EQ(b->m_boMoving, 0) << "a dot of 0.8 does not push";
  EXPECT_EQ(Sprint(b, 0.81f, 0.5864f), 0);
  EXPECT_EQ(b->m_boMoving, 1);
  EXPECT_EQ(b->m_nNextKnot, 2);
  // A move velocity of 5 per sixtieth of a second is 300 units a second, here all along x.
  EXPECT_EQ(b->m_vTravelDirection[0], 300.0f);
  Sprint(b, -1.0f, 0.0f);
  EXPECT_EQ(b->m_nNextKnot, 2) << "hits while moving are ignored";
  Slide(b, 100);
  EXPECT_EQ(b->m_boMoving, 0);
  EXPECT_EQ(b->m_nPrevKnot, 2);
  // The block advances in whole frame steps, so it need not stop exactly on the knot.
  EXPECT_NEAR(b->transform->position[0], 200.0f, 5.0f);
  EXPECT_TRUE(b->IsAtEnd());
  Sprint(b, 1.0f, 0.0f);
  EXPECT_EQ(b->m_boMoving, 0) << "no knot beyond the last";
  Sprint(b, -1.0f, 0.0f);
  EXPECT_EQ(b->m_nNextKnot, 1) << "back towards the previous knot";
}

TEST_F(SprintBlock, AForwardOnlyBlockNeverGoesBackAndKnotZeroHasNoneBehind) {
  // Knot 1 has a neighbour behind it, so only the forwards-only flag can be what refuses this
  // push.
  CPropSprintBlock* b = NewBlock("forwards", 100.0f, 0.0f, true);
  Sprint(b, -1.0f, 0.0f);
  EXPECT_EQ(b->m_boMoving, 0);
  // This block may go backwards, but at knot 0 there is no lower knot to go to.
  CPropSprintBlock* first = NewBlock("first", 0.0f, 0.0f);
  Sprint(first, -1.0f, 0.0f);
  EXPECT_EQ(first->m_boMoving, 0);
  // The same push would start the block if it were enabled, as knot 1 lies ahead. The flag is set
  // again below so that the melee hit is refused for its type alone.
  first->nodeFlags.enabled = 0;
  Sprint(first, 1.0f, 0.0f);
  EXPECT_EQ(first->m_boMoving, 0) << "a disabled block";
  first->nodeFlags.enabled = 1;
  float force[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  first->Hit(EPSEHIT_TYPE_PLAYER_MELEE, nullptr, force, nullptr, 1.0f);
  EXPECT_EQ(first->m_boMoving, 0) << "not a sprint";
}

TEST_F(SprintBlock, AWallStopsItButThePlayerAndIgnoredGroupsDoNot) {
  CPropSprintBlock* b = NewBlock("block", 0.0f, 0.0f);
  Sprint(b, 1.0f, 0.0f);
  Slide(b, 5);
  _TBBody& playerBody = NewBody(0, 0, 0);
  // The callback can tell the main character by the node its body points to, so the body is tied
  // to the player here.
  playerBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(player);
  EXPECT_EQ(CPropSprintBlock::CollisionCallback(&sim, b->body, &playerBody, nullptr, 0), 1);
  EXPECT_EQ(b->m_boMoving, 1) << "the main character alongside";
  _TBCollisionNode ignored = {};
  ignored.collisionGroups = 0x00010000;
  _TBBody& ghost = NewBody(0, 0, 0);
  ghost.cNode = &ignored;
  // The block is the second body this time and the first in the other calls: the callback has to
  // find it in either place.
  CPropSprintBlock::CollisionCallback(&sim, &ghost, b->body, nullptr, 0);
  EXPECT_EQ(b->m_boMoving, 1);
  _TBBody& wall = NewBody(0, 0, 0);
  CPropSprintBlock::CollisionCallback(&sim, b->body, &wall, nullptr, 0);
  EXPECT_EQ(b->m_boMoving, 0);
  EXPECT_EQ(b->movingTransform->velocityPer60th[0], 0.0f);
  // Taken after the stop, and compared for exact equality after five more frames, so a velocity
  // left on the body would show.
  const float stoppedAt = b->transform->position[0];
  Slide(b, 5);
  EXPECT_EQ(b->transform->position[0], stoppedAt);
  Sprint(b, 1.0f, 0.0f);
  // The wall stopped the block between knots 0 and 1, so the knot still ahead is 1, not 2.
  EXPECT_EQ(b->m_nNextKnot, 1) << "the next push goes on from between the knots";
}

TEST_F(SprintBlock, TheRecordRoundTripsAndKnotsOutsideTheTrackAreRefused) {
  CPropSprintBlock* b = NewBlock("block", 0.0f, 0.0f);
  Sprint(b, 1.0f, 0.0f);
  Slide(b, 3);
  // The record is taken in mid-move, so it holds a block whose previous and next knots differ.
  const std::vector<char> record = Record(b);
  // The copy starts at the other end of the track, so a match afterwards can only come from the
  // record.
  CPropSprintBlock* copy = NewBlock("copy", 200.0f, 0.0f);
  EXPECT_EQ(ReadRecord(copy, record), 1);
  EXPECT_EQ(Record(copy), record);
  EXPECT_EQ(copy->m_nNextKnot, 1);
  std::vector<char> bad = record;
  // Counted back from the record's end, 60 bytes, so this offset must change if fields are added
  // after the knot.
  const size_t knotAt = bad.size() - 4 - 48 - 8;  // the next knot
  // The knot was 1. With this byte changed it is far above the last knot, 2, in either byte order.
  bad[knotAt] = 0x7f;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRecord(copy, bad), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the track"), std::string::npos);
  EXPECT_EQ(copy->m_nNextKnot, 1) << "unchanged";
  std::vector<char> cut(record.begin(), record.end() - 2);
  // Two bytes short, the record has to be refused as a whole.
  EXPECT_EQ(ReadRecord(copy, cut), 0);
}

class Bobbing : public SplineTest {
 protected:
  // The limits are set by the callback before FixUp, because FixUp makes the random draws from
  // them. The object rests at (10, 5, 20), which the later checks count from.
  CPropBobbingObject* NewBobber(const char* name, const std::function<void(CECBobbingObject&)>& setUp = nullptr) {
    CPropBobbingObject* b = AddBare(new ("File", 0, 0x1001) CPropBobbingObject(), name);
    CECBobbingObject* ec = new ("File", 0, 0x1001) CIECBobbingObject();
    b->entityClass = ec;
    Place(b, 10.0f, 5.0f, 20.0f);
    if (setUp) setUp(*ec);
    FixUp(b);
    return b;
  }
};

TEST_F(Bobbing, TheFixUpDrawsInItsOrderFromTheSharedGenerator) {
  // The generator is seeded twice alike: once to list its first twelve values, then again so that
  // the object draws the same ones.
  bmVanillaSRand(1234);
  float r[12];
  for (float& v : r) v = bmVanillaRandf();
  bmVanillaSRand(1234);
  CPropBobbingObject* b = NewBobber("crate", [](CECBobbingObject& ec) {
    ec.maxBobRange = 10.0f, ec.minBobRange = 4.0f, ec.maxXTilt = 8.0f, ec.minXTilt = 2.0f;
    ec.maxZTilt = 6.0f, ec.minZTilt = 6.0f, ec.rippleDelay = 2.0f;
  });
  const float twoPi = 6.2831855f;
  // The prop's own fix-up may draw first; the object's seven draws follow in their order.
  int k = 0;
  while (k < 5 && r[k] * twoPi != b->m_fBobSinWaveTime) ++k;
  // With k at most 4, the last index used below, k + 6, is 10 and stays inside the twelve listed
  // values.
  ASSERT_LT(k, 5);
  EXPECT_EQ(b->m_fTiltXSinWaveTime, r[k + 1] * twoPi);
  EXPECT_EQ(b->m_fTiltZSinWaveTime, r[k + 2] * twoPi);
  EXPECT_EQ(b->m_fBobUpRange, 0.5f * (10.0f + r[k + 3] * 6.0f));
  // Half of a value between the limits: a draw of 0.5 would give 0.5 * (2 + 3) = 2.5.
  EXPECT_EQ(b->m_fTiltXRange, 0.5f * (2.0f + r[k + 4] * 6.0f));
  EXPECT_EQ(b->m_fTiltZRange, 3.0f) << "equal limits: half of them";
  // The z tilt still uses up r[k + 5] although its equal limits leave nothing to choose, so the
  // delay reads the value after it.
  EXPECT_EQ(b->m_fDecalDelay, r[k + 6] * 2.0f) << "the seventh draw";
  // Equal bob ranges give half the range, whatever the draw.
  CPropBobbingObject* even = NewBobber("even", [](CECBobbingObject& ec) { ec.maxBobRange = ec.minBobRange = 8.0f; });
  EXPECT_EQ(even->m_fBobUpRange, 4.0f);
}

TEST_F(Bobbing, ItBobsAboutItsRestHeightAndTilts) {
  CPropBobbingObject* b = NewBobber("crate", [](CECBobbingObject& ec) {
    // Equal limits fix the swing at 4 whatever is drawn, so the height runs from 5 - 4 = 1 to 5 +
    // 4 = 9.
    ec.maxBobRange = ec.minBobRange = 8.0f;
    ec.bobSpeed = 2.0f;  // a full swing within the frames below
  });
  // The starting phase is random, so the extremes are gathered over many frames. The tolerance
  // allows for frames that fall beside the peak.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 200; ++i) {
    b->Update();
    low = std::min(low, b->nextTransform->position[1]);
    high = std::max(high, b->nextTransform->position[1]);
  }
  EXPECT_NEAR(high, 9.0f, 0.1f);
  EXPECT_NEAR(low, 1.0f, 0.1f);
  EXPECT_EQ(b->nextTransform->position[0], 10.0f);
  EXPECT_NE(b->nextTransform->orientation[3], 1.0f) << "rocking";
}

TEST_F(Bobbing, OnASplineAClampedObjectParksAtTheEndAndAPingPongOneWrapsAfterTwiceItsLength) {
  // The spline is 100 units long and starts straight below the object's resting place.
  CSplineBase* river = NewSpline("river", {{10, 0, 20}, {110, 0, 20}});
  CPropBobbingObject* clamp = NewBobber("clamp", [river](CECBobbingObject& ec) {
    ec.followSpline.nodeCrc = river->crc, ec.splineMode = EPSEEVALSPLINELOOPMODE_CLAMP, ec.splineSpeed = 500.0f;
  });
  EXPECT_EQ(clamp->m_fDistAlongSpline, 0.0f) << "the nearest point";
  // The offset is the spline's height less the object's, 0 - 5. Taking it off again puts the
  // object back at height 5 as it travels.
  EXPECT_EQ(clamp->m_fOnSplineHeightOffset, -5.0f);
  // A frame covers 10 units, so twenty would reach 200, twice the length; the clamped distance
  // stays at 100.
  for (int i = 0; i < 20; ++i) clamp->Update();
  EXPECT_EQ(clamp->m_fDistAlongSpline, 100.0f);
  EXPECT_FLOAT_EQ(clamp->m_vStartPosition[0], 110.0f);
  EXPECT_FLOAT_EQ(clamp->m_vStartPosition[1], 5.0f) << "the spline's point lowered by the offset";
  CPropBobbingObject* yoyo = NewBobber("yoyo", [river](CECBobbingObject& ec) {
    ec.followSpline.nodeCrc = river->crc, ec.splineMode = EPSEEVALSPLINELOOPMODE_YOYO, ec.splineSpeed = 500.0f;
  });
  for (int i = 0; i < 19; ++i) yoyo->Update();
  EXPECT_FLOAT_EQ(yoyo->m_fDistAlongSpline, 190.0f) << "past the end, not yet wrapped";
  // Two more steps make 210 units in all, which leaves 10 once twice the length, 200, is taken
  // off.
  yoyo->Update();
  yoyo->Update();
  EXPECT_FLOAT_EQ(yoyo->m_fDistAlongSpline, 10.0f);
}

/// A decal system that records the decals asked of it.
class RecordingDecals : public CDecalSystemAdvanced {
 public:
  CAdvancedDecal* AddDecal(const float* pos, const float* normal, int flip, int hard, float angle,
                           int replaceOldest) override {
    g_scriptCallLog.Add("CDecalSystemAdvanced::AddDecal(%g %g %g, %g %g %g, %d, %d, %g, %d)", pos[0], pos[1], pos[2],
                        normal[0], normal[1], normal[2], flip, hard, angle, replaceOldest);
    // No decal is made, so the object has to carry on with a null result.
    return nullptr;
  }
};

TEST_F(Bobbing, NoRipplesOffScreenAndTheFirstVisibleFrameAddsOne) {
  CDecalSystemAdvanced* ripples = AddBare(new ("File", 0, 0x1001) RecordingDecals(), "ripples");
  CPropBobbingObject* b = NewBobber("crate", [](CECBobbingObject& ec) {
    ec.rippleDecalSystem.nodeCrc = gametest::N("ripples"), ec.rippleDelay = 0.1f;
  });
  g_scriptCallLog.Clear();
  b->pollFlags.visibleThisFrame = 0;
  // Twenty frames outlast the delay of 0.1 s, so a ripple is already due when the object comes
  // into view.
  for (int i = 0; i < 20; ++i) b->Update();
  EXPECT_TRUE(Calls().empty());
  EXPECT_LT(b->m_fDecalDelay, 0.0f) << "the delay keeps counting down";
  b->pollFlags.visibleThisFrame = 1;
  b->Update();
  ASSERT_EQ(Calls().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(Calls()[0].rfind("CDecalSystemAdvanced::AddDecal(10 5 20, 0 1 0, 0, 0, 0, 1)", 0), 0u) << Calls()[0];
  // The delay starts again in full, with nothing taken off for the time it spent below zero.
  EXPECT_EQ(b->m_fDecalDelay, 0.1f);
  (void)ripples;
}

}  // namespace
