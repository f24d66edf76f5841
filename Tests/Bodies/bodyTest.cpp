// Bodies: creation, reference points, the flags' side effects, sleep and the wake-up chain, mass,
// controllers, deletion in caller storage and single blocks, and heap exhaustion.
#include <algorithm>
#include <vector>

#include "bodyFixture.h"

namespace {

using Bodies = BodyTest;

// Fills q with a random unit quaternion, w last: a random axis scaled by sin(a/2), then cos(a/2),
// with a between 0 and a full turn. Half a turn about y, for example, gives (0, 1, 0, 0). The sum
// of the squares is sin² + cos² = 1, so the result needs no normalising. The axis is drawn before
// the angle, so a caller that seeds the generator gets the same sequence each run.
void RandomQuat(float* q) {
  float axis[4] = {bmVanillaRandfSigned(), bmVanillaRandfSigned(), bmVanillaRandfSigned(), 1}, unit[4];
  if (bmVanillaVectorNorm(unit, axis) == 0) unit[1] = 1;
  const float a = bmVanillaRandf() * 6.2831853f;
  const float s = sinf(a * 0.5f);
  q[0] = unit[0] * s, q[1] = unit[1] * s, q[2] = unit[2] * s, q[3] = cosf(a * 0.5f);
}

// Null position and orientation must give exactly the origin and the identity: the tolerance is 0
// and the quaternion is compared bit for bit.
TEST_F(Bodies, CreatedAtTheOriginWithTheIdentity) {
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1));
  ASSERT_NE(b, nullptr);
  float p[4];
  bcBodyGetPosition(b, p, EBBODYPOSREF_ORIGIN);
  ExpectVec(p, 0, 0, 0, 0);
  EXPECT_EQ(p[3], 1);
  EXPECT_EQ(memcmp(b->orientation, bIdentityQuaternion, sizeof(TBQuaternion)), 0);
  EXPECT_EQ(b->methodFlags, 0xFFFFu);
  EXPECT_EQ(b->cantPushGroups, 1u);
  EXPECT_EQ(b->contact[2].index, -1);
  EXPECT_EQ(b->cNode->body, b);
  // The body owns its geometry, so this one call gives back both; a block left over would fail the
  // heap comparison in TearDown.
  bcBodyDelete(b, 1);
}

// Sets and reads back the body by the same reference kind, for four kinds at 20 orientations, 80
// round trips in all. Random turns matter because at the identity an offset that was never rotated
// would go unnoticed.
TEST_F(Bodies, ReferencePointsRoundTripAtRandomOrientations) {
  // A sphere whose centre of mass is away from its centres of geometry and rotation, so each
  // reference is a different point.
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(1, 2, 3, 1), 1));
  const float move[4] = {0.5f, -0.25f, 1, 1};
  bcBodyOffsetCollision(b, move, 1, EBBODYSPACEREF_BODY);
  // Written straight into the geometry, so that this centre alone moves by 0.75 along x.
  b->collision->centreOfGeometry[0] += 0.75f;
  // A fixed seed repeats the same orientations and points, so a failure can be reproduced.
  bmVanillaSRand(7);
  for (int i = 0; i < 20; i++) {
    float q[4];
    RandomQuat(q);
    // Where this leaves the body is of no matter: each inner pass sets a position before it reads
    // one.
    bcBodySetOrientation(b, q, EBBODYPOSREF_CENTREOFROTATION);
    for (EBBodyPositionRefType ref : {EBBODYPOSREF_ORIGIN, EBBODYPOSREF_CENTREOFGEOMETRY, EBBODYPOSREF_CENTREOFMASS,
                                      EBBODYPOSREF_CENTREOFROTATION}) {
      const float p[4] = {bmVanillaRandfSigned() * 10, bmVanillaRandfSigned() * 10, bmVanillaRandfSigned() * 10, 1};
      bBodySetPosition(b, p, ref, 0);
      float back[4];
      bcBodyGetPosition(b, back, ref);
      ExpectVec(back, p[0], p[1], p[2], 1e-4f);
    }
  }
  bcBodyDelete(b, 1);
}

// Bodies inside a zeroed simulation with a list-type collision space. Add and Ball enter each body
// in the simulation and in bodies_, which TearDown uses to delete them, so a test that deletes a
// body itself must also erase it from bodies_. The simulation is a plain member, not a created
// one; a test sets just the fields it needs, such as createFlags or jointList.
class InSimulation : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    memset(&sim_, 0, sizeof(sim_));
    sim_.space = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_LIST, 0, nullptr);
  }
  void TearDown() override {
    // Bodies go before the space, since their nodes may still be in it, and the base class comes
    // last because it compares the free heap.
    for (_TBBody* b : bodies_) bcBodyDelete(b, 1);
    bCollisionSpaceDelete(sim_.space);
    BodyTest::TearDown();
  }
  _TBBody* Add(_TBCollisionGeometry* g, const float* pos = nullptr, unsigned int flags = BBODYFLAG_MOVABLE) {
    _TBBody* b = Body(g, pos, nullptr, flags);
    bcSimulationAddBody(&sim_, b);
    bodies_.push_back(b);
    return b;
  }
  _TBBody* Ball(float x = 0, unsigned int flags = BBODYFLAG_MOVABLE) {
    const float p[4] = {x, 0, 0, 1};
    return Add(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1), p, flags);
  }
  // Counts the awake bodies by walking the simulation's list of enabled ones, which ends in null.
  int Enabled() {
    int n = 0;
    for (_TBBody* b = sim_.enabledBodyList; b; b = b->nextEnabled) n++;
    return n;
  }
  _TBSimulation sim_;
  std::vector<_TBBody*> bodies_;
};

// Clearing BBODYFLAG_MOVABLE must stop the body, make its inverse mass 0, add pushing group 1 and
// put it to sleep. The second body carries BBODYFLAG_NEVERDISABLE, so it gets everything but the
// sleep.
TEST_F(InSimulation, ClearingMovableStopsAndSleeps) {
  _TBBody* b = Ball();
  _TBBody* keep = Ball(3, BBODYFLAG_MOVABLE | BBODYFLAG_NEVERDISABLE);
  const float v[4] = {1, 2, 3, 1};
  for (_TBBody* x : {b, keep}) {
    bcBodySetVelocity(x, v, EBBODYSPACEREF_WORLD);
    bcBodySetFlags(x, BBODYFLAG_MOVABLE, 0);
    ExpectVec(x->velocity, 0, 0, 0, 0);
    EXPECT_TRUE(x->pushingGroups & 1);
    EXPECT_EQ(x->collision->massInverse, 0);
  }
  EXPECT_TRUE(b->state & BBODYSTATE_DISABLED);
  EXPECT_FALSE(keep->state & BBODYSTATE_DISABLED) << "the sleep is not forced";
  // Of the two bodies only the one that never sleeps is still listed.
  EXPECT_EQ(Enabled(), 1);
  // Setting the flag again undoes each effect: the body wakes, leaves group 1 and gets back the
  // inverse of its mass, 1 / 1 = 1.
  bcBodySetFlags(b, BBODYFLAG_MOVABLE, BBODYFLAG_MOVABLE);
  EXPECT_FALSE(b->state & BBODYSTATE_DISABLED);
  EXPECT_FALSE(b->pushingGroups & 1);
  EXPECT_FLOAT_EQ(b->collision->massInverse, 1);
  EXPECT_EQ(b->cNode->flags & BCOLLNODE_MOVABLE, BCOLLNODE_MOVABLE);
}

TEST_F(InSimulation, NoCollisionTakesTheNodeOutAndBack) {
  _TBBody* b = Ball();
  EXPECT_EQ(b->cNode->space, sim_.space);
  bcBodySetFlags(b, BBODYFLAG_NOCOLLISION, BBODYFLAG_NOCOLLISION);
  EXPECT_EQ(b->cNode->space, nullptr);
  bcBodySetFlags(b, BBODYFLAG_NOCOLLISION, 0);
  EXPECT_EQ(b->cNode->space, sim_.space);
  _TBBody* none = Add(bcCollisionGeometryCreate(nullptr, EBBODY_NONE, nullptr, 1, nullptr, 0));
  EXPECT_EQ(none->cNode->space, nullptr);
  // The same pair of calls that brought the ball's node back must not bring in a node without a
  // shape.
  bcBodySetFlags(none, BBODYFLAG_NOCOLLISION, BBODYFLAG_NOCOLLISION);
  bcBodySetFlags(none, BBODYFLAG_NOCOLLISION, 0);
  EXPECT_EQ(none->cNode->space, nullptr) << "NONE geometry stays out of the space";
}

// Walks through the refusals. The third argument of bcBodyDisable holds the body asleep, and then
// only an enable with 1 wakes it. The fourth argument forces the sleep past
// BBODYFLAG_NEVERDISABLE, but not past BBODYSTATE_INFLUID. A refusal is seen only in the state
// bits.
TEST_F(InSimulation, EnableAndDisableRefusals) {
  // Created with no flags, so it isn't movable and is asleep from the start.
  _TBBody* still = Ball(0, 0);
  EXPECT_TRUE(still->state & BBODYSTATE_DISABLED);
  bcBodyEnable(still, 1);
  EXPECT_TRUE(still->state & BBODYSTATE_DISABLED) << "a static body stays asleep";

  _TBBody* held = Ball(2);
  bcBodyDisable(held, 0, 1, 0);
  EXPECT_TRUE(held->state & BBODYSTATE_HELDDISABLED);
  bcBodyEnable(held, 0);
  EXPECT_TRUE(held->state & BBODYSTATE_DISABLED);
  bcBodyEnable(held, 1);
  EXPECT_FALSE(held->state & BBODYSTATE_DISABLED);
  EXPECT_TRUE(held->state & BBODYSTATE_JUSTENABLED);

  _TBBody* never = Ball(4, BBODYFLAG_MOVABLE | BBODYFLAG_NEVERDISABLE);
  bcBodyDisable(never, 0, 0, 0);
  EXPECT_FALSE(never->state & BBODYSTATE_DISABLED);
  bcBodyDisable(never, 0, 0, 1);
  EXPECT_TRUE(never->state & BBODYSTATE_DISABLED);
  EXPECT_EQ(never->cNode->collisionGroups & 0x10, 0x10) << "sleeping group";

  _TBBody* fluid = Ball(6);
  fluid->state |= BBODYSTATE_INFLUID;
  bcBodyDisable(fluid, 0, 0, 1);
  EXPECT_FALSE(fluid->state & BBODYSTATE_DISABLED);
}

TEST_F(InSimulation, AnAwakeChildNodeKeepsItsParentAwake) {
  // Swaps the fixture's list for a tree, where a node can have another node as its parent. This
  // must come before the first body is added, while the old space is still empty; TearDown deletes
  // the new one.
  bCollisionSpaceDelete(sim_.space);
  sim_.space = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, 0, nullptr);
  _TBBody* parent = Ball();
  _TBBody* child = Ball(1);
  bcCollisionNodeMove(child->cNode, parent->cNode);
  ASSERT_EQ(child->cNode->spaceParent, parent->cNode);
  // Refused, as the child is awake. Once the child sleeps, the same call succeeds, so the order is
  // children first.
  bcBodyDisable(parent, 0, 0, 0);
  EXPECT_FALSE(parent->state & BBODYSTATE_DISABLED);
  bcBodyDisable(child, 0, 0, 0);
  bcBodyDisable(parent, 0, 0, 0);
  EXPECT_TRUE(parent->state & BBODYSTATE_DISABLED);
}

// Sleeping bodies linked in a ring through disabledNext wake as a group, whichever one is enabled.
// With createFlags 0 the links are cleared on waking; with 0x80 they are kept.
TEST_F(InSimulation, AChainOfThreeWakesTogether) {
  for (unsigned int keep : {0u, 0x80u}) {
    SCOPED_TRACE(keep);
    sim_.createFlags = keep;
    _TBBody* b[3] = {Ball(0), Ball(3), Ball(6)};
    for (_TBBody* x : b) bcBodyDisable(x, 0, 0, 0);
    // Closed into a ring, so that waking the middle body also reaches the one before it.
    b[0]->disabledNext = b[1], b[1]->disabledNext = b[2], b[2]->disabledNext = b[0];
    EXPECT_EQ(Enabled(), 0);
    bcBodyEnable(b[1], 0);
    for (_TBBody* x : b) EXPECT_FALSE(x->state & BBODYSTATE_DISABLED);
    EXPECT_EQ(Enabled(), 3);
    EXPECT_EQ(b[0]->disabledNext != nullptr, keep != 0);
    for (_TBBody* x : b) {
      bcBodyDelete(x, 1);
      // Erased here so that TearDown doesn't delete it a second time. The next pass needs the
      // bodies gone as well, since it expects no awake body but its own three.
      bodies_.erase(std::find(bodies_.begin(), bodies_.end(), x));
    }
  }
}

// Covers the inertia and the joints. With the third argument 1 the inertia is scaled by new mass
// over old, which a zero mass can't give, so it stays as it was. With the fourth argument 1 the
// springs of the body's joints are worked out again.
TEST_F(InSimulation, MassChanges) {
  _TBBody* b = Add(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 0), nullptr, 0);
  const float before = b->collision->momentOfInertia[0][0];
  bcBodySetMass(b, 4, 1, 0);
  EXPECT_FLOAT_EQ(b->collision->mass, 4);
  EXPECT_FLOAT_EQ(b->collision->momentOfInertia[0][0], before) << "no ratio from a zero mass";
  _TBBody* c = Ball(3);
  bcBodySetMass(c, 3, 1, 0);
  // A solid sphere has 2/5 m r²: 0.4 at mass 1, times 3 gives 1.2.
  EXPECT_NEAR(c->collision->momentOfInertia[0][0], 1.2f, 1e-5);
  _TBJoint j[2];
  memset(j, 0, sizeof(j));
  j[0].body1 = c;
  j[0].next = &j[1];
  j[1].body1 = b;
  // The joint list is a ring, so a walk over it ends on coming back to the head and not at null.
  j[1].next = &j[0];
  j[0].springForceFactor = j[1].springForceFactor = 1;
  sim_.jointList = &j[0];
  sim_.softJointSpring = 12;
  bcBodySetMass(c, 6, 0, 1);
  // Spring 12 times mass 6 times factor 1.
  EXPECT_FLOAT_EQ(j[0].springForce, 72) << "the joint's spring follows the new mass";
  EXPECT_EQ(j[1].springForce, 0) << "a joint of another body is left alone";
  // The joints live on this test's stack, while the bodies are deleted later in TearDown; the
  // simulation must not still point at them then.
  sim_.jointList = nullptr;
}

// The body is body1 of the odd joints and body2 of the even ones, so both sides of the adjustment
// are tried, 35 times each. Moving the centre of mass by (0, 1, 0) must move the body's own anchor
// by the opposite, from 0 to -1 in y, and leave the other body's anchor alone.
TEST_F(InSimulation, MovingTheCentreOfMassAdjustsEveryJoint) {
  _TBBody* b = Ball();
  _TBBody* other = Ball(3);
  constexpr int kJoints = 70;  // more than fit in a list of 64
  std::vector<_TBJoint> joints(kJoints);
  for (int i = 0; i < kJoints; i++) {
    memset(&joints[i], 0, sizeof(_TBJoint));
    joints[i].body1 = i % 2 ? b : other;
    joints[i].body2 = i % 2 ? other : b;
    // The remainder links the last joint, 69, back to joint 0.
    joints[i].next = &joints[(i + 1) % kJoints];
  }
  sim_.jointList = &joints[0];
  const float shift[4] = {0, 1, 0, 1};
  bcBodyAdjustCentreOfMass(b, shift, -1, nullptr, 1, EBBODYSPACEREF_BODY);
  for (int i = 0; i < kJoints; i++) {
    SCOPED_TRACE(i);
    const float* moved = i % 2 ? joints[i].bodyP[0] : joints[i].bodyP[1];
    const float* kept = i % 2 ? joints[i].bodyP[1] : joints[i].bodyP[0];
    ExpectVec(moved, 0, -1, 0);
    ExpectVec(kept, 0, 0, 0);
  }
  sim_.jointList = nullptr;
}

// Attaching an actor instance moves a body to the head of both the full and the enabled list;
// detaching it puts the earlier body first again.
TEST_F(InSimulation, ActorDrivenBodiesGoFirst) {
  _TBBody* a = Ball(0);
  _TBBody* b = Ball(3);
  EXPECT_EQ(sim_.bodyList, a);
  _TBActorInstance inst = {};
  ASSERT_EQ(bcBodySetActorData(b, &inst, 0, nullptr, nullptr), 1);
  EXPECT_TRUE(b->flags & BBODYFLAG_ACTORDRIVEN);
  EXPECT_EQ(sim_.bodyList, b);
  EXPECT_EQ(sim_.enabledBodyList, b);
  // Also drops the pointer to inst, which is gone by the time TearDown deletes the body.
  bcBodySetActorData(b, nullptr, 0, nullptr, nullptr);
  EXPECT_FALSE(b->flags & BBODYFLAG_ACTORDRIVEN);
  EXPECT_EQ(sim_.bodyList, a);
}

// A newly attached controller becomes the head of its body's list, so B comes before A. Attaching
// B to a second body without detaching it first must take it off the first one.
TEST_F(Bodies, ControllersListNewestFirstAndMove) {
  _TBBody* b1 = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1));
  _TBBody* b2 = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1));
  _TBBodyController A = {}, B = {};
  bcControllerAttach(&A, b1, nullptr, nullptr);
  bcControllerAttach(&B, b1, nullptr, nullptr);
  EXPECT_EQ(b1->controller, &B);
  EXPECT_EQ(B.next, &A);
  // No orientation was passed, so w is 1 although the struct began as zeros.
  EXPECT_EQ(A.orientation[3], 1);
  bcControllerDetach(&A);
  EXPECT_EQ(b1->controller, &B);
  EXPECT_EQ(B.next, nullptr);
  EXPECT_EQ(A.body, nullptr);
  bcControllerAttach(&B, b2, nullptr, nullptr);
  EXPECT_EQ(b1->controller, nullptr);
  EXPECT_EQ(b2->controller, &B);
  bcBodyDelete(b1, 1);
  bcBodyDelete(b2, 1);
  EXPECT_EQ(B.body, nullptr) << "deleting a body detaches its controllers";
}

// A body in the caller's memory can't be freed, so deletion marks its state instead. Its geometry
// is on the heap and must still be released.
TEST_F(Bodies, DeletingInCallerStorageMarksIt) {
  _TBBody storage;
  memset(&storage, 0, sizeof(storage));
  _TBBody* b = bcBodyCreate(&storage, Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1), nullptr, nullptr, nullptr,
                            BBODYFLAG_MOVABLE | BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
  ASSERT_EQ(b, &storage);
  EXPECT_TRUE(b->flags & BBODYFLAG_CALLERSTORAGE);
  bcBodyDelete(b, 1);
  EXPECT_TRUE(storage.state & BBODYSTATE_DELETED);
}

// One allocation holds body, geometry, primitive, world geometry, node and actor data, in that
// order. The call only lays out the pointers; the primitive must then be filled and the geometry
// and body created in their places.
TEST_F(Bodies, SingleBlockHoldsEveryPart) {
  _TBBody* body;
  _TBCollisionGeometry* geom;
  void* prim;
  int primSize = 0;
  const int size = bcBodyGetSingleMallocArea(EBBODY_SPHERE, &body, &geom, &prim, &primSize, 1);
  ASSERT_GT(size, 0);
  // Four floats of centre and one of radius: 16 + 4 bytes.
  EXPECT_EQ(primSize, 20);
  char* block = (char*)body;
  EXPECT_TRUE((char*)geom > block && (char*)prim > (char*)geom);
  EXPECT_TRUE((char*)body->worldCollision.geometry > (char*)prim);
  EXPECT_TRUE((char*)body->cNode > (char*)body->worldCollision.geometry);
  EXPECT_TRUE((char*)body->actorData > (char*)body->cNode && (char*)body->actorData < block + size);
  _TBCollisionSphere s = Sphere(1, 1, 1, 2);
  memcpy(prim, &s, sizeof(s));
  // Created without BGEOMFLAG_COPYDATA, since the primitive already lies in the block.
  ASSERT_EQ(bcCollisionGeometryCreate(geom, EBBODY_SPHERE, prim, 1, nullptr, 0), geom);
  const int freeWithBlock = bkHeapFreeSpace();
  ASSERT_EQ(bcBodyCreate(body, geom, nullptr, nullptr, nullptr, BBODYFLAG_MOVABLE | BBODYFLAG_SINGLEBLOCK, 0, nullptr),
            body);
  EXPECT_EQ(bkHeapFreeSpace(), freeWithBlock) << "nothing more is allocated";
  EXPECT_FLOAT_EQ(body->worldCollision.sphere->radius, 2);
  bcBodyDelete(body, 1);
  EXPECT_TRUE(body->state & BBODYSTATE_DELETED) << "the block stays the owner's";
  // The geometry lies inside the block, so it is deleted before the block is freed.
  bcCollisionGeometryDelete(geom, 1);
  bkHeapFree(block);
  int b, g, p, w, n;
  // A combined geometry gets 0 instead of a size.
  EXPECT_EQ(bcBodyCalculateSizeNeeded(EBBODY_COMBINED, &b, &g, &p, &w, &n, nullptr), 0);
}

TEST_F(Bodies, HeapExhaustionGivesNullAndLeaksNothing) {
  // Fill the heap down to less and less room and try every create at each level.
  std::vector<void*> fill;
  int made = 0;
  for (unsigned int room : {6000u, 2000u, 1500u, 1200u, 900u, 600u, 300u, 64u, 0u}) {
    SCOPED_TRACE(room);
    // Fills until the largest reported block is at most room + 128 bytes, taking up to 65536 at a
    // time. With 100000 left and room 6000 it takes 65536 first, then the rest. The filling is
    // kept between levels, so the room only shrinks.
    while (true) {
      int big = 0;
      bkHeapFreeSpace(&big);
      if (big <= (int)room + 128) break;
      void* p = bkHeapAlloc((unsigned int)(big - (int)room - 128 > 65536 ? 65536 : big - (int)room - 128), "fill", 0, 0);
      if (!p) break;
      fill.push_back(p);
    }
    const int before = bkHeapFreeSpace();
    _TBCollisionSphere s = Sphere(0, 0, 0, 1);
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &s, 1, nullptr, BGEOMFLAG_COPYDATA);
    _TBBody* b = g ? bcBodyCreate(nullptr, g, nullptr, nullptr, nullptr, BBODYFLAG_MOVABLE | BBODYFLAG_OWNSGEOMETRY, 0,
                                  nullptr)
                   : nullptr;
    // Only a body that was created takes over the geometry; after a failure it still belongs to
    // the test.
    if (g && !b) bcCollisionGeometryDelete(g, 1);
    if (room == 0) {
      EXPECT_EQ(b, nullptr);
    }
    if (room == 6000) {
      EXPECT_NE(b, nullptr);
    }
    made += b != nullptr;
    _TBCollisionGeometry* a = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
    _TBCollisionGeometry* c = a ? bcCollisionGeometryAttach(nullptr, a, nullptr, nullptr, 4) : nullptr;
    if (a && !c) bcCollisionGeometryDelete(a, 1);
    if (b) {
      _TBActorInstance inst = {};
      if (!bcBodySetActorData(b, &inst, 0, nullptr, nullptr)) {
        EXPECT_EQ(b->actorData, nullptr);
      }
      bcBodyDelete(b, 1);
    }
    if (c) {
      // The attached child is freed with its parent only when this flag is set.
      c->flags |= BGEOMFLAG_OWNSCHILDREN;
      bcCollisionGeometryDelete(c, 1);
    }
    // Whichever of the creates failed at this level, everything must have been given back.
    EXPECT_EQ(bkHeapFreeSpace(), before);
  }
  for (void* p : fill) bkHeapFree(p);
  EXPECT_GT(made, 0);
}

}  // namespace
