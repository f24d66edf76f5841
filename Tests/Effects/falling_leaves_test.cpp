// Falling leaves: the set-up's counts and frames (with the copies per leaf held to what a leaf's extra
// record takes), colours without variation, lists too long for the locked cache, landing flat, being
// held in a beam, the level of detail, kick-ups and a pile destroyed by a strong enough blow.
#include <math.h>

#include <functional>
#include <set>

#include "Effects/CFallingLeaves.h"
#include "Effects/CLeafManager.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "LevelObjects/CPropLeafPile.h"
#include "effect_support.h"
#include "frRuntime/CFWorldNodeTrigger.h"

namespace {

// Each test builds its leaves through Make with an optional zone, then drives them with Run. Blows
// reach them either through the fixture's own leaf manager or by a direct call of KickupLeaves.
class Leaves : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // The global manager is put aside and replaced by the fixture's, so check spheres and piles
    // added by one test are not seen by the next.
    savedManager_ = g_globalData.m_pxLeafManager;
    g_globalData.m_pxLeafManager = &manager_;
    // One update is one 60th of a second, so speeds and falls in these tests can be worked out per
    // frame.
    CFSystem::deltaT60ths = 1.0f;
    InitPowLookUpTables();  // as at game start
  }
  void TearDown() override {
    // The global must stop pointing at manager_ before the fixture, and the manager with it, is
    // destroyed.
    g_globalData.m_pxLeafManager = savedManager_;
    EffectTest::TearDown();
  }
  /// A trigger box zone from (-w, 0, -w) to (w, 400, w).
  CFWorldNodeTriggerBox* Box(float w) {
    auto* b = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBox(), Name("box"));
    b->xMin = b->zMin = -w, b->xMax = b->zMax = w, b->yMin = 0.0f, b->yMax = 400.0f;
    // The box's own extents and the node's bounds are separate fields, and both are set to the
    // same region.
    SetBounds(b, -w, 0.0f, w, 400.0f);
    return b;
  }
  /// A beam zone of the radius, its bounds 400 high plus the radius at both ends.
  CFWorldNodeTriggerBeam* Beam(float r) {
    auto* b = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBeam(), Name("beam"));
    b->radius = r;
    // The bounds reach one radius beyond the beam's ends, from -r to 400 + r, so a node that takes
    // the radius off again gets 0 to 400.
    SetBounds(b, -r, -r, r, 400.0f + r);
    return b;
  }
  // One pair of values serves both x and z, so the area is square, and y has its own pair.
  static void SetBounds(CFWorldNode* n, float lo, float bottom, float hi, float top) {
    n->bounds.min[0] = n->bounds.min[2] = lo, n->bounds.max[0] = n->bounds.max[2] = hi;
    n->bounds.min[1] = bottom, n->bounds.max[1] = top;
  }
  CFallingLeaves* Make(const std::function<void(CECFallingLeavesEffect&)>& tune, CFWorldNode* zone = nullptr) {
    CFallingLeaves* e = Add(new ("File", 0, 0x1001) CFallingLeaves(), Name("leaves"));
    auto* t = Tune<CECFallingLeavesEffect>(e);
    // A crc of 0 means no texture. The colour test overrides it, which works because tune runs
    // after this line.
    t->texture.resourceCrc = 0;
    if (zone) t->zone.nodeCrc = zone->crc, t->zone.nodePtr = zone;
    if (tune) tune(*t);
    // The fix-up passes run in order, after the tuning and the zone are in place, since the leaf
    // counts and the generation box are made from them.
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) e->PostLoadFixup(world, pass);
    // Distance 0 gives the full level of detail, so all leaves are updated unless a test sets a
    // distance.
    e->sqrCurRenderDistance = 0.0f;
    return e;
  }
  const char* Name(const char* stem) {
    // The running number keeps names apart when a test adds several nodes of the same kind.
    names_.push_back(stem + std::to_string(n_++));
    return names_.back().c_str();
  }
  static int Vertices(const std::vector<effecttest::Prim>& prims) {
    int n = 0;
    for (const auto& p : prims) n += (int)p.vertices.size();
    return n;
  }
  static void Run(CFallingLeaves* e, int frames) {
    for (int i = 0; i < frames; ++i) e->Update();
  }
  CLeafManager manager_;
  CLeafManager* savedManager_ = nullptr;
  std::vector<std::string> names_;
  int n_ = 0;
};

TEST_F(Leaves, CountsFramesAndCopiesComeFromTheClassHeldToWhatALeafCanCarry) {
  // Leaves are falling / copies + kicked, and the vertices are 6 for each drawn copy. In the
  // second row 60 / 3 + 4 gives 24 leaves and (60 + 4) * 6 gives 384 vertices. Nine copies are cut
  // to five, the leaf itself and four extras, so 60 / 5 leaves 12.
  const struct Row {
    int falling, kicked, times, frames;
    int leaves, copies, maxVerts, framesUsed;
    bool logged;
  } rows[] = {
      {60, 0, 3, 3, 20, 3, 360, 1, false},   // 3 frames is no layout: 1
      {60, 4, 3, 8, 24, 3, 384, 8, false},   // kicked-up leaves are drawn once
      {50, 0, 1, 16, 50, 1, 300, 16, false},
      {10, 0, 0, 4, 10, 1, 60, 4, true},     // no copy at all is one
      {60, 0, 9, 2, 12, 5, 360, 2, true},    // a leaf's extra record holds four copies
      {60, 0, 255, 1, 12, 5, 360, 1, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.falling << " falling drawn " << r.times << " times");
    testing::internal::CaptureStderr();
    CFallingLeaves* e = Make([&](CECFallingLeavesEffect& t) {
      // The 255 of the last row must act as a large count and not as -1, or it would not end at
      // five copies.
      t.numberFalling = (short)r.falling, t.numberKickedUp = (short)r.kicked;
      t.numTimesToDrawEachLeaf = (char)r.times, t.numberOfFrames = (unsigned char)r.frames;
    });
    const std::string log = testing::internal::GetCapturedStderr();
    // The log is searched for the copy setting alone, so the first row's fall from 3 frames to 1
    // counts as not logged here.
    EXPECT_EQ(log.find("numTimesToDrawEachLeaf") != std::string::npos, r.logged) << log;
    EXPECT_EQ(e->m_nNumLeaves, r.leaves);
    // Slots for kicked-up leaves exist from the start but stay inactive until a kick uses them.
    EXPECT_EQ(e->m_nNumActive, r.leaves - r.kicked);
    EXPECT_EQ(e->m_nCopies, r.copies);
    EXPECT_EQ(e->m_nMaxNumVerts, r.maxVerts);
    EXPECT_EQ(e->m_nNumFrames, r.framesUsed);
    // A leaf drawn once needs no extra record, so the array may be null and must not be read then.
    EXPECT_EQ(e->m_axLeavesExtra != nullptr, r.copies > 1);
    std::set<int> used;
    for (int i = 0; i < e->m_nNumLeaves; ++i) used.insert(e->m_axLeaves[i].m_nFrameNumber);
    // Frames are picked at random, so a few leaves may not use them all. The count is therefore an
    // upper limit, and the largest number must stay below it because frames count from 0.
    EXPECT_LE((int)used.size(), r.framesUsed);
    EXPECT_LT(*used.rbegin(), r.framesUsed);
    // Every falling copy is drawn, 6 vertices each; AddressSanitizer watches the extra records.
    EXPECT_EQ(Vertices(Rendered(e)), (r.leaves - r.kicked) * r.copies * 6);
  }
}

TEST_F(Leaves, AColourRangeOfNothingGivesNoVariationAndAChannelStopsAtFullBrightness) {
  // A texture halves both values, so 100 with a range of 1 becomes 50 with a range of 0. In the
  // last row 250 plus a draw of 5 or more stops at 255.
  const struct Row {
    unsigned char base, range;
    bool textured;
    int lowest, highest;
  } rows[] = {
      {100, 0, false, 100, 100},  // a remainder by a range of 0 would fault
      {100, 1, true, 50, 50},     // a texture halves 1 to 0
      {250, 200, false, 250, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << (int)r.base << " + " << (int)r.range << (r.textured ? " textured" : ""));
    // Both colour paths are run, since grey takes one value for the three channels and colour
    // takes one for each.
    for (int grey = 0; grey < 2; ++grey) {
      CFallingLeaves* e = Make([&](CECFallingLeavesEffect& t) {
        t.numberFalling = 40, t.numTimesToDrawEachLeaf = 2, t.greyScaleOnly = (char)grey;
        t.baseColour.r = t.baseColour.g = t.baseColour.b = r.base;
        t.randomColour.r = t.randomColour.g = t.randomColour.b = r.range;
        // The crc just has to be non-zero for the leaves to count as textured.
        t.texture.resourceCrc = r.textured ? 0x1234u : 0u;
      });
      int lo = 255, hi = 0;
      for (int i = 0; i < e->m_nNumLeaves; ++i) {
        const unsigned int c = e->m_axLeaves[i].m_xCol;
        // The packed colour has red in the top byte and alpha in the lowest, and alpha stays at
        // 127 whatever the range.
        EXPECT_EQ(c & 0xFF, 127u);
        const int ch[3] = {(int)(c >> 24), (int)(c >> 16 & 0xFF), (int)(c >> 8 & 0xFF)};
        for (int k = 0; k < 3; ++k) lo = std::min(lo, ch[k]), hi = std::max(hi, ch[k]);
        if (grey) {
          EXPECT_TRUE(ch[0] == ch[1] && ch[1] == ch[2]) << "one grey for all three";
        }
        // The second copy's colour sits in the leaf's extra record, which exists because each leaf
        // is drawn twice. It has to keep to the same lower limit.
        for (int k = 0; k < 3; ++k) lo = std::min(lo, (int)e->m_axLeavesExtra[i].m_anCol[0][k]);
      }
      // Wrapping would show here: 250 + 10 in a byte would become 4, far below the base.
      EXPECT_GE(lo, r.lowest) << "capped, not wrapped round";
      // The top is compared exactly, so in the last row at least one of the leaves must have
      // reached the cap.
      EXPECT_EQ(hi, r.highest);
    }
  }
}

TEST_F(Leaves, ListsLongerThanTheLockedCacheHoldsUseABlockOfTheNodesOwn) {
  CFallingLeaves* small = Make([](CECFallingLeavesEffect& t) { t.numberFalling = 300; });
  // A short list fits the locked cache, so no block is allocated and the pointer stays null.
  EXPECT_EQ(small->m_pxScratch, nullptr);
  CFallingLeaves* big = Make([](CECFallingLeavesEffect& t) { t.numberFalling = 3000, t.numberKickedUp = 500; });
  ASSERT_NE(big->m_pxScratch, nullptr);
  Run(big, 2);  // AddressSanitizer: the list of 3500 leaves would run past the 16 KB area
  EXPECT_EQ(Vertices(Rendered(big)) > 0, true);
  CLeafCheckSphere kicker;
  const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f}, vel[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  // The sphere holds pointers to the position and velocity, not copies, so both arrays must live
  // until it is removed from the manager.
  kicker.m_pfPos = at, kicker.m_pfVel = vel, kicker.m_fRadius = 50.0f, kicker.m_fSpeed = 10.0f;
  // A speed of 10 is over the threshold of 1, so this sphere kicks leaves up. The sphere in the
  // landing test has a threshold of 1000 and just blows.
  kicker.m_fKickupSpeedThreshold = 1.0f, kicker.m_fKickupRandomThreshold = 0.0f;
  manager_.AddCheckSphere(&kicker);
  const int before = big->m_nNumActive;
  Run(big, 1);
  EXPECT_EQ(big->m_nNumActive, before + 1) << "the kick is appended to the long list";
  // The sphere is a local, and the manager outlives this test body, so it is taken out again.
  manager_.RemoveCheckSphere(&kicker);
}

TEST_F(Leaves, ATiltedLeafOnTheFloorTurnsFlatAndThenLiesStill) {
  CFallingLeaves* e = Make([](CECFallingLeavesEffect& t) { t.numberFalling = 1, t.landLeavesOnFloor = 1; }, Box(500.0f));
  ASSERT_EQ(e->m_nNumLeaves, 1);
  // The box bottom is at 0, so 16 leaves 15 for the curve.
  EXPECT_EQ(e->m_fLandY, 16.0f) << "the box bottom + curve + 1";
  CFallingLeaves::Leaf& l = e->m_axLeaves[0];
  const float tilted[4] = {0.3f, 0.2f, -0.2f, 0.9f};
  const float l2 = sqrtf(0.09f + 0.04f + 0.04f + 0.81f);
  // The parts are divided by their length because an orientation has to be a unit quaternion.
  for (int i = 0; i < 4; ++i) l.m_qOrientation[i] = tilted[i] / l2;
  // The leaf starts right at landing height, so it begins to flatten at once instead of falling
  // first.
  l.m_mLocalMatrix[3][1] = e->m_fLandY;
  // For a turn about y alone this is half its angle. It is a ratio, so taking out the x and z tilt
  // and scaling back to unit length leaves it as it was.
  const float turn = atan2f(l.m_qOrientation[1], l.m_qOrientation[3]);
  int frames = 0;
  float tilt = 1.0f;  // the larger tilting part before the frame that made it static
  while (!l.m_boStatic && frames < 200) {
    // The tilt is read before each update, so after the loop it holds the value that let the leaf
    // become static.
    tilt = fmaxf(fabsf(l.m_qOrientation[0]), fabsf(l.m_qOrientation[2]));
    Run(e, 1);
    ++frames;
  }
  ASSERT_TRUE(l.m_boStatic);
  EXPECT_LT(tilt, 0.01f) << "still only once flat";
  // Shrinking by a tenth, the largest part goes from 0.303 to below 0.01 in about 33 frames. Ten
  // or fewer would mean that the leaf had snapped flat.
  EXPECT_GT(frames, 10) << "a tenth of the way each frame";
  EXPECT_LT(fabsf(l.m_qOrientation[0]), 0.01f);
  EXPECT_LT(fabsf(l.m_qOrientation[2]), 0.01f);
  EXPECT_NEAR(atan2f(l.m_qOrientation[1], l.m_qOrientation[3]), turn, 0.02f) << "the same turn about y";
  EXPECT_EQ(l.m_mLocalMatrix[3][1], 16.0f);
  EXPECT_EQ(e->m_nNumStatic, 1);
  const float x = l.m_mLocalMatrix[3][0];
  Run(e, 5);
  // The position must match exactly, since a static leaf is skipped by the movement.
  EXPECT_EQ(l.m_mLocalMatrix[3][0], x) << "no longer simulated";
  // A blow wakes it.
  CLeafCheckSphere gust;
  const float at[4] = {x, l.m_mLocalMatrix[3][1], l.m_mLocalMatrix[3][2], 1.0f}, vel[4] = {10.0f, 0.0f, 0.0f, 0.0f};
  gust.m_pfPos = at, gust.m_pfVel = vel, gust.m_fRadius = 100.0f, gust.m_fSpeed = 10.0f;
  // With the kick-up threshold far above the speed of 10, the sphere pushes leaves that are there
  // and adds none.
  gust.m_fVelXZBlowMul = 0.5f, gust.m_fVelYBlowMul = 0.1f, gust.m_fKickupSpeedThreshold = 1000.0f;
  manager_.AddCheckSphere(&gust);
  Run(e, 1);
  manager_.RemoveCheckSphere(&gust);
  EXPECT_FALSE(l.m_boStatic);
  // The count of static leaves has to go down together with the leaf's own flag.
  EXPECT_EQ(e->m_nNumStatic, 0);
  EXPECT_GT(l.m_vVel[0], 0.0f);
  EXPECT_GT(l.m_vVel[1], 0.0f) << "a leaf on the floor is lifted too";
}

TEST_F(Leaves, HeldInABeamALeafThatDriftsOutIsPutBackOnTheRadiusAtItsHeight) {
  CFallingLeaves* e = Make(
      [](CECFallingLeavesEffect& t) {
        // Without gravity and drag along the motion, one update moves the leaf by just its
        // velocity, which makes the expected place easy to work out.
        t.numberFalling = 1, t.keepLeavesInZone = 1, t.gravity = 0.0f, t.dragParallel = 0.0f;
      },
      Beam(200.0f));
  ASSERT_TRUE(e->m_boIsBeam);
  // The beam's bounds run from -200 to 600 in height. Taking off the radius of 200 at both ends
  // leaves 0 to 400.
  EXPECT_EQ(e->m_xGenerationBox.m_minPos[1], 0.0f) << "the bounds' ends moved in by the radius";
  EXPECT_EQ(e->m_xGenerationBox.m_maxPos[1], 400.0f);
  CFallingLeaves::Leaf& l = e->m_axLeaves[0];
  l.m_mLocalMatrix[3][0] = 190.0f, l.m_mLocalMatrix[3][1] = 300.0f, l.m_mLocalMatrix[3][2] = 0.0f;
  for (int i = 0; i < 4; ++i) l.m_vVel[i] = 0.0f;
  // The step leads to x 220 and z 30, about 222 from the axis and so outside the radius. Scaling
  // by 200 / 222 puts the leaf at about 198 and 27.
  l.m_vVel[0] = 30.0f, l.m_vVel[2] = 30.0f;
  Run(e, 1);
  const float* p = l.m_mLocalMatrix[3];
  EXPECT_NEAR(sqrtf(p[0] * p[0] + p[2] * p[2]), 200.0f, 1e-3f);
  EXPECT_NEAR(p[0] / p[2], 220.0f / 30.0f, 1e-3f) << "scaled back along its own direction";
  // Only the distance from the axis is corrected, so the height does not change at all.
  EXPECT_EQ(p[1], 300.0f);
}

TEST_F(Leaves, DistantNodesUpdateASliceOfTheirLeavesAndVeryDistantOnesNone) {
  // The distance counts from the edge of the bounding sphere, and -50 is a camera inside it. The
  // share goes from all leaves through a half at 2000 to a quarter at 4000, and is still a quarter
  // at 9000. Past 10000 nothing is updated.
  const struct Row {
    float d;
    float fraction;
    int moved;
  } rows[] = {{-50.0f, 1.0f, 40}, {0.0f, 1.0f, 40}, {2000.0f, 0.5f, 20}, {4000.0f, 0.25f, 10},
              {9000.0f, 0.25f, 10}, {10001.0f, 1.0f, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.d);
    CFallingLeaves* e = Make([](CECFallingLeavesEffect& t) { t.numberFalling = 40; }, Box(300.0f));
    const float reach = r.d + e->boundingRadius;
    // The node keeps the squared distance to its centre, so the radius is added before squaring.
    e->sqrCurRenderDistance = reach * reach;
    float y[40];
    for (int i = 0; i < 40; ++i) y[i] = e->m_axLeaves[i].m_mLocalMatrix[3][1];
    Run(e, 1);
    int moved = 0;
    // A leaf that was updated has fallen at least a little, so a changed height marks it.
    for (int i = 0; i < 40; ++i) moved += e->m_axLeaves[i].m_mLocalMatrix[3][1] != y[i];
    EXPECT_EQ(moved, r.moved);
    // When no leaf is updated the fraction says nothing, so it is not compared.
    if (r.moved) {
      EXPECT_EQ(e->m_fFractionToUpdate, r.fraction);
    }
    if (r.d != 9000.0f) continue;  // nearer, the bounds the leaves widen change the share
    // Each leaf integrates the frames it skipped: one slice of four frames falls as far as four frames.
    const float before = e->m_axLeaves[39].m_mLocalMatrix[3][1];
    Run(e, 3);
    // Half of 0.025 times four frames squared is 0.2. A leaf moved by one frame's step alone would
    // have fallen just 0.0125.
    EXPECT_NEAR(before - e->m_axLeaves[39].m_mLocalMatrix[3][1], 0.5f * 0.025f * 16.0f, 1e-3f);
    CFallingLeaves* near = Make([](CECFallingLeavesEffect& t) { t.numberFalling = 40, t.ignoreLod = 1; });
    near->sqrCurRenderDistance = reach * reach;
    for (int i = 0; i < 40; ++i) y[i] = near->m_axLeaves[i].m_mLocalMatrix[3][1];
    Run(near, 1);
    moved = 0;
    for (int i = 0; i < 40; ++i) moved += near->m_axLeaves[i].m_mLocalMatrix[3][1] != y[i];
    EXPECT_EQ(moved, 40) << "ignoreLod";
  }
}

TEST_F(Leaves, AKickUsesFreeKickedUpSlotsOnlyAndLeavesDieBelowTheFloor) {
  // With no falling leaves, all three slots are for kicks and the node starts with nothing active.
  CFallingLeaves* e = Make([](CECFallingLeavesEffect& t) { t.numberFalling = 0, t.numberKickedUp = 3; }, Box(300.0f));
  EXPECT_EQ(e->m_nNumActive, 0);
  const float vel[4] = {0.0f, 0.0f, 0.0f, 0.0f}, at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  e->KickupLeaves(vel, 1.0f, at, 2, 5.0f, 1.0f, 0.0f, 0.0f, 1, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT);
  EXPECT_EQ(e->m_nNumActive, 2);
  // Five leaves are asked for with one slot free. The kick fills that one and drops the other
  // four.
  e->KickupLeaves(vel, 1.0f, at, 5, 5.0f, 1.0f, 0.0f, 0.0f, 1, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT);
  EXPECT_EQ(e->m_nNumActive, 3) << "only the one free slot";
  float y[3];
  for (int i = 0; i < 3; ++i) y[i] = e->m_axLeaves[i].m_mLocalMatrix[3][1];
  e->KickupLeaves(vel, 1.0f, at, 1, 5.0f, 1.0f, 0.0f, 0.0f, 1, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT);
  EXPECT_EQ(e->m_nNumActive, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e->m_axLeaves[i].m_mLocalMatrix[3][1], y[i]) << "with every slot in use a kick does nothing";
  for (int i = 0; i < 3; ++i) {
    // A kicked-up leaf may die, which is what gives its slot back.
    EXPECT_FALSE(e->m_axLeaves[i].m_boLiveForever);
    const float* q = e->m_axLeaves[i].m_qOrientation;
    EXPECT_TRUE(q[0] == 0.0f && q[2] == 0.0f) << "flattened";
  }
  // The loop ends with the last leaf, and the limit of 3000 updates keeps a failure from running
  // for ever.
  for (int i = 0; i < 3000 && e->m_nNumActive; ++i) Run(e, 1);
  Run(e, 1);  // the update after the last leaf went
  EXPECT_EQ(e->m_nNumActive, 0) << "kicked-up leaves fall through the floor and die";
  EXPECT_EQ(e->nodeFlags.visible, 0u);
  EXPECT_EQ(e->nodeFlags.enabled, 1u) << "hidden, not disabled, while not shutting down";
}

TEST_F(Leaves, ABlowBeyondAPilesDefenceDestroysItAndBurstsItsLeaves) {
  CFallingLeaves* e = Make([](CECFallingLeavesEffect& t) {
    t.numberFalling = 0, t.numberKickedUp = 60, t.leafPileType = EPSELEAF_PILE_TYPE_1;
  });
  EXPECT_EQ(manager_.m_apxLeafPiles[0][0], e) << "a pile node leads its pool";
  CPropLeafPile* pile = Add(new ("File", 0, 0x1001) CPropLeafPile(), Name("pile"));
  auto* info = new ("File", 0, 0x1001) CIECLeafPile();
  info->radius = 80.0f;
  // The pile gets its radius through its entity class, so that has to be set before the pile is
  // handed to the manager.
  pile->entityClass = info;
  SetBounds(pile, -80.0f, 0.0f, 80.0f, 40.0f);
  pile->transform->position[0] = 1000.0f;
  CFWorldNode* held = nullptr;
  // The assignment takes a node from the pool of this pile type and moves it to the pile, so the
  // node made above must come back.
  ASSERT_EQ(manager_.AssignLeafPile(EPSELEAF_PILE_TYPE_1, pile, &held, 80.0f), e);
  EXPECT_EQ(e->m_pxLeafPile, pile);
  EXPECT_EQ(e->transform->position[0], 1000.0f) << "moved onto the pile";
  // The pile itself is just 40 high, so the minimum decides.
  EXPECT_EQ(e->m_xGenerationBox.m_maxPos[1], 100.0f) << "at least 100 high";
  const float vel[4] = {0.0f, 0.0f, 0.0f, 0.0f}, at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  e->KickupLeaves(vel, 1.0f, at, 1, 5.0f, 1.0f, 0.0f, 0.0f, 1, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT);
  EXPECT_EQ(e->m_nNumActive, 1) << "power 1 against defence 2: one leaf kicked, the pile intact";
  EXPECT_EQ(pile->nodeFlags.enabled, 1u);
  e->KickupLeaves(vel, 1.0f, at, 1, 5.0f, 1.0f, 0.0f, 0.0f, 1, EPSELEAF_BLOWING_POWER_PLAYER_BUTTBOUNCE);
  // The blow must be stronger than the defence, not equal to it. It still kicks one leaf, which
  // makes two active before the last blow.
  EXPECT_EQ(pile->nodeFlags.enabled, 1u) << "a blow as strong as the defence leaves it";
  e->KickupLeaves(vel, 1.0f, at, 1, 5.0f, 1.0f, 0.0f, 0.0f, 1, EPSELEAF_BLOWING_POWER_TOBBLE_BLUSTER_PUFF);
  EXPECT_EQ(pile->nodeFlags.enabled, 0u) << "destroyed";
  EXPECT_EQ(pile->nodeFlags.visible, 0u);
  // The 60 slots have room for the two kicked leaves and the burst of 50. The blow that destroys
  // the pile adds no leaf of its own on top.
  EXPECT_EQ(e->m_nNumActive, 2 + 50) << "the burst of the pile's 50 leaves";
  EXPECT_TRUE(e->Flag(FEFFECTFLAG_SHUTTINGDOWN));
  EXPECT_EQ(e->m_pxLeafPile, nullptr);
  // The first two slots went to the earlier kicks, so the burst fills 2 to 51. Leaf positions are
  // relative to the node, which is why they lie within 80 of 0 although the pile is at x 1000.
  for (int i = 2; i < 52; ++i) {
    const CFallingLeaves::Leaf& l = e->m_axLeaves[i];
    EXPECT_EQ(l.m_mLocalMatrix[3][1], 10.0f);
    EXPECT_LE(fabsf(l.m_mLocalMatrix[3][0]), 80.0f);
    EXPECT_GE(l.m_vVel[1], 3.0f);
    EXPECT_LE(l.m_vVel[1], 3.5f);
  }
  for (int i = 0; i < 5000 && e->m_nNumActive; ++i) Run(e, 1);
  Run(e, 1);
  EXPECT_EQ(e->m_nNumActive, 0);
  EXPECT_EQ(e->nodeFlags.enabled, 0u) << "a shutting-down effect is disabled once its last leaf is gone";
  manager_.GlobalShutdownAtLevelEnd();
}

}  // namespace
