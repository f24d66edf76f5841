// The joint kinds: the sub-joints each is built from, their free axes and flags, the parameter order of
// the creation call, and creation's edge cases (the world as an end, caller storage, a full heap).
#include "jointFixture.h"

namespace {

// Builds joints of many kinds with bcJointCreate and checks the records that come back, without
// stepping a world. A joint is an array of sub-joint records addressed by its first one, so the
// tests index j[i] and expect a function given a later record to find the whole joint. The table
// from AllKinds drives the first test; the others take the edges of creation and of the settings.
// Joints handed to Keep are deleted by the fixture before the bodies they join, so a test that
// deletes its joint itself must not hand it over.
constexpr float kOpen = FLT_MAX;

// One row of the table. The length of dofs is also the expected number of sub-joints, and the two
// flag fields are minimum sets: a record may carry more, and 0 asks for nothing.
struct KindCase {
  const char* name;
  EBJointType type;
  std::vector<float> params;
  std::vector<int> dofs;         ///< per sub-joint
  unsigned int firstFlags;       ///< flags the first sub-joint must carry
  unsigned int lastFlags;        ///< flags the last sub-joint must carry
};

// Four floats with w at 1, so that kY or kZ can be passed whole as the parameter block of a kind
// that takes just an axis.
const float kX[4] = {1, 0, 0, 1}, kY[4] = {0, 1, 0, 1}, kZ[4] = {0, 0, 1, 1};

// The parameters can change the layout within one kind, so some kinds have several rows. A wheel's
// last three values are its suspension range and spring: -0.2 to 0.2 with 100 gives four
// sub-joints, while an empty range, an open end or a zero spring gives three. For the prismatic
// kinds, kOpen as the twist limits adds a sub-joint with two free axes, and a spring adds a last
// one with none.
std::vector<KindCase> AllKinds() {
  const unsigned F = BJOINTFLAG_FIRST;
  return {
      {"ball", EBJOINT_BALLANDSOCKET, {}, {0}, F | BJOINTFLAG_POINT | BJOINTFLAG_WORLDAXES, 0},
      {"limited ball", EBJOINT_LIMITEDBALLANDSOCKET, {0, 1, 0, 1, 0, 1, 0, 1, 0.5f, -0.3f, 0.3f}, {0},
       F | BJOINTFLAG_LIMITED | BJOINTFLAG_ROTATIONCONE | BJOINTFLAG_TWISTLIMIT, 0},
      {"perpendicular", EBJOINT_PERPENDICULAR, {}, {2}, F | BJOINTFLAG_SOFT | BJOINTFLAG_DIRECTIONONLY, 0},
      {"fixed direction", EBJOINT_FIXEDDIRECTION, {}, {1}, F | BJOINTFLAG_SOFT | BJOINTFLAG_DIRECTIONONLY, 0},
      {"fixed orientation", EBJOINT_FIXEDORIENTATION, {}, {1, 2}, F | BJOINTFLAG_DIRECTIONONLY,
       BJOINTFLAG_SOFT | BJOINTFLAG_DIRECTIONONLY},
      {"hinge", EBJOINT_HINGE, {0, 0, 1, 1}, {0, 1}, F | BJOINTFLAG_POINT, BJOINTFLAG_POINT},
      {"limited hinge", EBJOINT_LIMITEDHINGE, {0, 0, 1, 1, -0.5f, 0.5f}, {0, 1},
       F | BJOINTFLAG_LIMITED | BJOINTFLAG_ROTATIONCONE, BJOINTFLAG_POINT},
      {"sprung hinge", EBJOINT_SPRUNGHINGE, {0, 0, 1, 1, -0.5f, 0.5f, 0.2f, 50}, {0, 1, 0}, F,
       BJOINTFLAG_SOFT | BJOINTFLAG_OWNSPRINGFORCE | BJOINTFLAG_POINT | BJOINTFLAG_WORLDAXES},
      {"sliding hinge", EBJOINT_SLIDINGHINGE, {0, 0, 1, 1, 0, 1, 0, 1, -1, 1, -0.5f, 0.5f}, {1, 0},
       F | BJOINTFLAG_LIMITED | BJOINTFLAG_ROTATIONCONE, BJOINTFLAG_RELATIVE | BJOINTFLAG_SOFT},
      {"twisting hinge", EBJOINT_TWISTINGHINGE, {1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0.5f, -0.3f, 0.3f}, {0, 2},
       F | BJOINTFLAG_ROTATIONCONE | BJOINTFLAG_TWISTLIMIT, BJOINTFLAG_LIMITED},
      {"wheel with a sprung suspension", EBJOINT_WHEEL, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, -0.2f, 0.2f, 100},
       {1, 2, 1, 2}, F | BJOINTFLAG_SUSPENSIONSPRING, BJOINTFLAG_SUSPENSIONSPRING | BJOINTFLAG_OWNSPRINGFORCE},
      {"wheel without a suspension", EBJOINT_WHEEL, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 100}, {0, 2, 1}, F,
       BJOINTFLAG_RELATIVE | BJOINTFLAG_SOFT},
      {"wheel with an open suspension", EBJOINT_WHEEL, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, -0.2f, kOpen, 100},
       {0, 2, 1}, F, 0},
      {"wheel with an unsprung suspension", EBJOINT_WHEEL, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, -0.2f, 0.2f, 0},
       {1, 2, 1}, F, 0},
      {"line", EBJOINT_LINE, {0, 1, 0, 1, 2}, {1}, F, 0},
      {"limited line", EBJOINT_LIMITEDLINE,
       {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 0.5f, -0.3f, 0.3f}, {1}, F | BJOINTFLAG_LIMITED, 0},
      {"prismatic", EBJOINT_PRISMATIC, {0, 1, 0, 1}, {1, 1, 2}, F, 0},
      {"limited prismatic, twist limited", EBJOINT_LIMITEDPRISMATIC, {0, 1, 0, 1, -1, 1, -0.3f, 0.3f}, {1, 1},
       F | BJOINTFLAG_LIMITED | BJOINTFLAG_ROTATIONCONE, 0},
      {"limited prismatic, twist open", EBJOINT_LIMITEDPRISMATIC, {0, 1, 0, 1, -1, 1, kOpen, kOpen}, {1, 1, 2}, F,
       0},
      {"sprung prismatic, twist limited", EBJOINT_SPRUNGPRISMATIC, {0, 1, 0, 1, -1, 1, -0.3f, 0.3f, 0.5f, 80},
       {1, 1, 0}, F | BJOINTFLAG_LIMITED, BJOINTFLAG_SOFT | BJOINTFLAG_OWNSPRINGFORCE},
      {"sprung prismatic, twist open", EBJOINT_SPRUNGPRISMATIC, {0, 1, 0, 1, -1, 1, kOpen, kOpen, 0.5f, 80},
       {1, 1, 2, 0}, F, BJOINTFLAG_SOFT | BJOINTFLAG_OWNSPRINGFORCE},
      {"planar", EBJOINT_PLANAR, {0, 1, 0, 1}, {2}, F, 0},
      {"twistable planar", EBJOINT_TWISTABLEPLANAR, {0, 1, 0, 1}, {2, 2, 2}, F, 0},
      {"limited planar", EBJOINT_LIMITEDPLANAR,
       {1, 0, 0, 1, 0, 0, 1, 1, 0, -1, 0, 1, 2, 3, 0.5f, -0.3f, 0.3f}, {2}, F | BJOINTFLAG_LIMITED, 0},
      {"box", EBJOINT_BOX, {1, 0, 0, 1, 0, 1, 0, 1, 1, 2, 3}, {3}, F, 0},
      {"fixed", EBJOINT_FIXED, {}, {0, 1, 2}, F | BJOINTFLAG_POINT, BJOINTFLAG_POINT},
      {"spring", EBJOINT_SPRING, {10, 2, 1}, {0}, F | BJOINTFLAG_SOFT | BJOINTFLAG_OWNSPRINGFORCE |
       BJOINTFLAG_OWNSPRINGDAMPING, 0},
      {"suspension", EBJOINT_SUSPENSION, {0, 1, 0, 1, -1, 1, 30}, {1}, F, 0},
  };
}

class Kinds : public JointTest {};

TEST_F(Kinds, EachKindIsItsSubJointsWithTheirFreeAxesAndFlags) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  for (const KindCase& c : AllKinds()) {
    SCOPED_TRACE(c.name);
    // The second anchor lies half a unit below b's centre, at (0, 0.5, 0) in the world, while the
    // null first offset leaves a's at its centre. The ends therefore don't meet at creation, which
    // must not matter here.
    const float off2[4] = {0, -0.5f, 0, 1};
    // An empty vector's data() may or may not be null, so kinds without parameters get an explicit
    // nullptr.
    _TBJoint* j = bcJointCreate(nullptr, a, b, nullptr, off2, 0, c.type, c.params.empty() ? nullptr : c.params.data(),
                                nullptr);
    // This has to stop the test, as the lines below index the array.
    ASSERT_NE(j, nullptr);
    const int n = (int)c.dofs.size();
    EXPECT_EQ(bJointGetNoof(j), n);
    for (int i = 0; i < n; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(j[i].type, c.type) << "every sub-joint carries the kind";
      EXPECT_EQ(j[i].dof, c.dofs[i]);
      // Comparing both sides as booleans checks two things: record 0 has the bit and no later
      // record does.
      EXPECT_EQ((j[i].flags & BJOINTFLAG_FIRST) != 0, i == 0);
      EXPECT_EQ(bJointGetFirst(&j[i]), j);
      EXPECT_FALSE(j[i].flags & (BJOINTFLAG_ENABLED | BJOINTFLAG_CALLERSTORAGE)) << "created disabled, on the heap";
    }
    // Masking with the expected set ignores extra flags. For a kind of one sub-joint, the first
    // and last records are the same, so those rows leave lastFlags at 0.
    EXPECT_EQ(j[0].flags & c.firstFlags, c.firstFlags);
    EXPECT_EQ(j[n - 1].flags & c.lastFlags, c.lastFlags);
    // The suspension is the one kind in the table that starts with friction: 20 linear and 0
    // angular, hence no FRICTIONLESS bit.
    if (c.type == EBJOINT_SUSPENSION) {
      EXPECT_FALSE(j->flags & BJOINTFLAG_FRICTIONLESS);
      EXPECT_EQ(j->linearFriction, 20.0f);
      EXPECT_EQ(j->angularFriction, 0.0f);
    } else {
      EXPECT_TRUE(j->flags & BJOINTFLAG_FRICTIONLESS) << "a new joint has no friction";
    }
    // Deleted within the loop through the first record, which stands for the whole array. Keep
    // isn't used, because TearDown would then delete the joint a second time.
    bcJointDelete(j);
  }
}

TEST_F(Kinds, UnknownKindsGiveNullAndAllocateNothing) {
  _TBBody* a = Ball(0, 0, 0);
  // Read after the ball is built, so that only the refused creations could change the figure.
  const int before = bkHeapFreeSpace();
  for (int t : {(int)EBJOINT_NOJOINT, 24, 1000, -7})
    EXPECT_EQ(bcJointCreate(nullptr, a, nullptr, nullptr, nullptr, 0, (EBJointType)t, nullptr, nullptr), nullptr) << t;
  EXPECT_EQ(bkHeapFreeSpace(), before);
}

TEST_F(Kinds, ABallJointToTheWorldUsesWorldAxesAndAWorldAnchor) {
  _TBBody* b = Ball(0, -1, 0);
  const float at[4] = {2, 3, 4, 1};
  // A null first body makes the world end 0, so the offset given for it is a world position.
  _TBJoint* j = Keep(bcJointCreate(nullptr, nullptr, b, at, nullptr, 0, EBJOINT_BALLANDSOCKET, nullptr, nullptr));
  ASSERT_NE(j, nullptr);
  EXPECT_TRUE(j->flags & BJOINTFLAG_WORLDAXES);
  // For a world end the body frame is the world frame, so both copies of the anchor must agree
  // exactly, w included.
  for (int k = 0; k < 4; k++) EXPECT_EQ(j->worldP[0][k], j->bodyP[0][k]);
  ExpectVec(j->bodyP[0], 2, 3, 4);
}

TEST_F(Kinds, AHingeAlongZGetsXAndYBeforeItsAxis) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(1, 0, 0);
  const float p[4] = {0, 0, 1, 1};
  _TBJoint* j = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_HINGE, p, nullptr));
  // Both records hold the same three axes, with the hinge's own axis last at index 2. The free
  // axis of a kind with one degree of freedom is found there.
  for (int i = 0; i < 2; i++) {
    ExpectVec(j[i].body1Axis[0], 1, 0, 0);
    ExpectVec(j[i].body1Axis[1], 0, 1, 0);
    ExpectVec(j[i].body1Axis[2], 0, 0, 1);
  }
  // The two anchors straddle the centre along the axis, half a joint size each way.
  EXPECT_FLOAT_EQ(j[0].bodyP[0][2], 0.125f);
  // With a joint size of 0.25 the half is 0.125; record 0 takes the positive side and record 1 the
  // negative.
  EXPECT_FLOAT_EQ(j[1].bodyP[0][2], -0.125f);
  ExpectVec(j->torqueAxis, 0, 0, 1);
}

TEST_F(Kinds, FirstFromAnySubJointAndOfAOneRecordKind) {
  _TBBody* a = Ball(0, 0, 0);
  _TBJoint* prism = Keep(bcJointCreate(nullptr, a, nullptr, nullptr, nullptr, 0, EBJOINT_PRISMATIC, kY, nullptr));
  // Record 2 is the last of the prismatic's three, so the search has to go back over more than one
  // record.
  EXPECT_EQ(bJointGetFirst(&prism[2]), prism);
  _TBJoint* ball = Keep(bcJointCreate(nullptr, a, nullptr, nullptr, nullptr, 0, EBJOINT_BALLANDSOCKET, nullptr, nullptr));
  EXPECT_EQ(bJointGetFirst(ball), ball);
}

TEST_F(Kinds, SpringsAndLimitsFromTheirParameters) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  // Null parameters are allowed for a spring: its values become 0 and the OWN flags stay clear,
  // unlike the table's row with 10, 2 and 1, which sets them.
  _TBJoint* spring = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_SPRING, nullptr, nullptr));
  EXPECT_EQ(spring->springForce, 0.0f);
  EXPECT_EQ(spring->springDamping, 0.0f);
  EXPECT_EQ(spring->restLength, 0.0f);
  EXPECT_FALSE(spring->flags & (BJOINTFLAG_OWNSPRINGFORCE | BJOINTFLAG_OWNSPRINGDAMPING));
  // Open angle and an open twist side: neither block.
  const float open[11] = {0, 1, 0, 1, 0, 1, 0, 1, kOpen, kOpen, 0.3f};
  _TBJoint* ball = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_LIMITEDBALLANDSOCKET, open, nullptr));
  EXPECT_EQ(ball->paramRot, nullptr);
  EXPECT_EQ(ball->paramTwist, nullptr);
  // The finite side, 0.3, is dropped as well: for this kind an open lower twist opens the upper
  // one too.
  EXPECT_EQ(ball->maxTwist, kOpen);
  // A limited line with only maxTwist finite gets a twist limit (symmetric).
  const float line[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, kOpen, kOpen, 0.4f};
  _TBJoint* l = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_LIMITEDLINE, line, nullptr));
  // Here the lower twist is open too, yet the finite 0.4 alone is enough for a block, so the
  // half-open rule differs from that of the limited ball.
  EXPECT_NE(l->paramTwist, nullptr);
  EXPECT_FLOAT_EQ(l->maxTwist, 0.4f);
  EXPECT_EQ(l->paramRot, nullptr);
  // A sprung prismatic with an open slide keeps its anchor and an unlimited slide.
  const float sp[10] = {0, 1, 0, 1, -1, kOpen, kOpen, kOpen, 0.5f, 80};
  _TBJoint* p = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_SPRUNGPRISMATIC, sp, nullptr));
  ExpectVec(p->bodyP[0], 0, 0, 0);
  // Only the upper end of the slide was open, the lower being -1, and that is enough to make the
  // movement axis, index 2, unlimited.
  EXPECT_EQ(p->maxDist[2], kOpen);
  // The open twist gives the layout with four records, so the spring is p[3]. Its parameter 0.5
  // puts its anchor half a unit along the Y axis.
  EXPECT_FLOAT_EQ(p[3].springForce, 80);
  ExpectVec(p[3].bodyP[0], 0, 0.5f, 0);
}

TEST_F(Kinds, WorldOffsetsAndParametersTurnIntoTheBodyFrames) {
  float q[4];
  bmVanillaQuatZRotation(q, 1.5707964f);  // body1 turned a quarter about Z
  const float at[4] = {0, 0, 0, 1};
  _TBBody* a = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.1f), 1), at, q);
  // Ball can't give a body an orientation, so this one comes from Body and has to be listed by
  // hand for TearDown to delete it.
  bodies_.push_back(a);
  const float off[4] = {1, 0, 0, 1};
  // The vector made by V lives until the end of this statement, which covers the call.
  _TBJoint* j = Keep(bcJointCreate(nullptr, a, nullptr, off, nullptr, BJOINTFLAG_WORLDOFFSETS | BJOINTFLAG_WORLDPARAMS,
                                   EBJOINT_LINE, V({1, 0, 0, 1, 2}).data(), nullptr));
  EXPECT_FALSE(j->flags & BJOINTFLAG_WORLDOFFSETS) << "creation only";
  EXPECT_TRUE(j->flags & BJOINTFLAG_WORLDPARAMS);
  float w[4];
  // The body sits at the origin, so rotating the stored anchor is enough to bring it back to the
  // world. Going there and back also keeps the check independent of the sense of the quarter turn.
  ToWorldForTest(a, w, j->bodyP[0]);
  ExpectVec(w, 1, 0, 0);
  ExpectVec(j->worldAxis[2], 1, 0, 0);  // the movement axis, back in world orientation
}

TEST_F(Kinds, CallerStorageIsMarkedDeletedWithItsBlocksFreed) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  const int before = bkHeapFreeSpace();
  // A local record must not go to Keep: it is gone by the time TearDown runs. Only its limit
  // blocks come from the heap.
  _TBJoint record;
  const float p[11] = {0, 1, 0, 1, 0, 1, 0, 1, 0.5f, -0.3f, 0.3f};
  _TBJoint* j = bcJointCreate(&record, a, b, nullptr, nullptr, BJOINTFLAG_ENABLED, EBJOINT_LIMITEDBALLANDSOCKET, p,
                              nullptr);
  ASSERT_EQ(j, &record);
  EXPECT_TRUE(j->flags & BJOINTFLAG_CALLERSTORAGE);
  EXPECT_TRUE(j->flags & BJOINTFLAG_ENABLED);
  EXPECT_NE(bkHeapFreeSpace(), before) << "the two limit blocks";
  bcJointDelete(j);
  // The record can still be read after the delete because its memory belongs to the test; only the
  // mark and the cleared block pointers tell that the joint is gone.
  EXPECT_TRUE(record.flags & BJOINTFLAG_DELETED);
  EXPECT_EQ(record.paramRot, nullptr);
  EXPECT_EQ(record.paramTwist, nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), before);
}

// Creation with the heap too full for a record or a limit block at every point: either a whole joint
// or NULL with nothing left allocated.
TEST_F(Kinds, AFullHeapGivesNullWithNothingAllocated) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  struct Case {
    EBJointType type;
    std::vector<float> params;
  };
  const std::vector<Case> cases = {
      {EBJOINT_LIMITEDBALLANDSOCKET, {0, 1, 0, 1, 0, 1, 0, 1, 0.5f, -0.3f, 0.3f}},
      {EBJOINT_WHEEL, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, -0.2f, 0.2f, 100}},
      {EBJOINT_SPRUNGPRISMATIC, {0, 1, 0, 1, -1, 1, -0.3f, 0.3f, 0.5f, 80}},
      {EBJOINT_TWISTINGHINGE, {1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0.5f, -0.3f, 0.3f}},
      {EBJOINT_FASTSPRING, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    int made = 0, refused = 0;
    // Leaves 0, 16, 32 and so on up to 4080 bytes free, so that the heap runs out at a different
    // allocation of the same creation as the room grows.
    for (int room = 0; room < 4096; room += 16) {
      SCOPED_TRACE(room);
      // Takes everything except room bytes in one block, which needs the free space to be in one
      // piece.
      void* hog = bkHeapAlloc((unsigned int)(bkHeapFreeSpace() - room), __FILE__, __LINE__, 0);
      ASSERT_NE(hog, nullptr);
      // The baseline is read with the hog in place, so one comparison serves both outcomes: a
      // refused creation and a joint made and then deleted.
      const int free = bkHeapFreeSpace();
      _TBJoint* j = bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, c.type, c.params.data(), nullptr);
      if (j) {
        made++;
        // A fast spring is given back as a plain heap block, while the other kinds go through
        // bcJointDelete, which frees their limit blocks too.
        if (c.type == EBJOINT_FASTSPRING) bkHeapFree(j);
        else bcJointDelete(j);
      } else {
        refused++;
      }
      EXPECT_EQ(bkHeapFreeSpace(), free) << c.type;
      // Must go before the next round, whose hog is sized from the free space at that moment.
      bkHeapFree(hog);
    }
    // If either count were 0, the sweep would have missed the boundary between too little and
    // enough room and proved nothing about one of the outcomes.
    EXPECT_GT(made, 0) << c.type;
    EXPECT_GT(refused, 0) << c.type;
  }
}

TEST_F(Kinds, FlagsFrictionNameAndMotors) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  _TBJoint* j = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_PRISMATIC, kY, nullptr));
  // The call is given the second record on purpose: ENABLED must spread to all three, whereas
  // ACTORDRIVEN must land on the first.
  bcJointSetFlags(&j[1], BJOINTFLAG_ENABLED | BJOINTFLAG_ACTORDRIVEN, BJOINTFLAG_ENABLED | BJOINTFLAG_ACTORDRIVEN);
  EXPECT_TRUE(j[0].flags & BJOINTFLAG_ACTORDRIVEN);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(j[i].flags & BJOINTFLAG_ENABLED) << i;
  EXPECT_FALSE(j[1].flags & BJOINTFLAG_ACTORDRIVEN) << "the actor bit is the first's only";
  // One non-zero friction value is enough to clear the bit on every record, and setting both to 0
  // below brings it back.
  bcJointSetFriction(&j[2], 0.5f, 0);
  for (int i = 0; i < 3; i++) EXPECT_FALSE(j[i].flags & BJOINTFLAG_FRICTIONLESS) << i;
  bcJointSetFriction(j, 0, 0);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(j[i].flags & BJOINTFLAG_FRICTIONLESS) << i;
  bcJointSetName(&j[2], 0x1234);
  EXPECT_EQ(j[0].crc, 0x1234u);
  EXPECT_EQ(j[2].crc, 0u);
  // A motor to the world: body2 gets -torqueAxis x torque in world orientation.
  _TBJoint* w = Keep(bcJointCreate(nullptr, nullptr, b, nullptr, nullptr, 0, EBJOINT_HINGE, kZ, nullptr));
  // With the axis (0, 0, 1) and a torque of 3, b receives (0, 0, -3). The world is body 1 here, so
  // b's is the only torque to check.
  bJointApplyTorque(w, 3);
  ExpectVec(b->torque, 0, 0, -3);
  (void)kX;
}

}  // namespace
