// World collision geometry: the copies follow their bodies, the world boxes and node bounds they give,
// attaching and detaching geometry, and bodies of several kinds in a space giving exactly the pairs
// whose world boxes overlap.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "bCollision/collision.h"
#include "bodyFixture.h"

namespace {

using WorldGeometry = BodyTest;

TEST_F(WorldGeometry, TurnedAxisAlignedBoxStaysAxisAligned) {
  float q[4];
  bmVanillaQuatYRotation(q, 0.7f);
  const float pos[4] = {10, 20, 30, 1};
  _TBBody* b = Body(Geom(EBBODY_AABOX, Box(-1, -2, -3, 1, 2, 3), 1), pos, q);
  EXPECT_TRUE(b->flags & BBODYFLAG_NOROTATION);
  ExpectVec(b->worldCollision.aabox->min, 9, 18, 27);
  ExpectVec(b->worldCollision.aabox->max, 11, 22, 33);
  const float pos2[4] = {0, 0, 0, 1};
  bBodySetPosition(b, pos2, EBBODYPOSREF_ORIGIN, 0);
  // Null position and orientation mean the body's own, so after the move to the origin the copy
  // has the shape's local corners again.
  bcBodySetWorldCollisionGeometry(b, nullptr, nullptr, 0);
  ExpectVec(b->worldCollision.aabox->min, -1, -2, -3);
  ExpectVec(b->worldBoundingBox.max, 1, 2, 3);
  bcBodyDelete(b, 1);
}

// Shifting the centre of mass must not shift the shape. The body is given a quarter turn first, so
// that a body-space shift applied along world axes, or added to the sphere, would show in the
// numbers.
TEST_F(WorldGeometry, MovedCentreOfMassPlacesTheWorldSphere) {
  float q[4];
  bmVanillaQuatZRotation(q, 1.5707964f);
  const float pos[4] = {5, 0, 0, 1};
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 2), pos, q);
  const float shift[4] = {1, 0, 0, 1};
  // The shift is in body space. The inertia checked below still comes from mass 2, so the -1
  // passed here leaves the mass as it was.
  bcBodyAdjustCentreOfMass(b, shift, -1, nullptr, 0, EBBODYSPACEREF_BODY);
  bcBodySetWorldCollisionGeometry(b, nullptr, nullptr, 0);
  float com[4];
  bcBodyGetPosition(b, com, EBBODYPOSREF_CENTREOFMASS);
  // The shape stays in the world: its centre is where the body's origin put it.
  ExpectVec(b->worldCollision.sphere->centre, 5, 0, 0);
  float geom[4];
  bcBodyGetPosition(b, geom, EBBODYPOSREF_CENTREOFGEOMETRY);
  // After the shift the body's position field holds the centre of mass, not the origin the body
  // was placed by; code that wants the origin has to ask for that reference.
  ExpectVec(com, b->position[0], b->position[1], b->position[2]);
  ExpectVec(b->collision->centreOfMass, 1, 0, 0);
  // Parallel axis: 0.4 * 2 + 2 * 1 on the axes across the shift.
  ExpectDiag(b->collision->momentOfInertia, 0.8f, 2.8f, 2.8f);
  bcBodyDelete(b, 1);
}

// Detaching has two outcomes. With an out pointer the geometry is handed back alive, its reference
// count down from 1 to 0, and the caller holds it. With null the body disposes of it, so g must
// not be touched after the second removal.
TEST_F(WorldGeometry, DetachingWithAndWithoutGeom) {
  _TBCollisionGeometry* g = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  _TBBody* b = Body(g);
  EXPECT_EQ(g->refCount, 1);
  _TBCollisionGeometry* back = nullptr;
  bBodyRemoveCollisionGeometry(b, &back);
  EXPECT_EQ(back, g);
  EXPECT_EQ(g->refCount, 0);
  EXPECT_EQ(b->collision, nullptr);
  // The geometry handed back can be attached again as it is; a reference count of 0 does not mean
  // it has been freed.
  ASSERT_TRUE(bBodyAddCollisionGeometry(b, g, bIdentityVector));
  bBodyRemoveCollisionGeometry(b, nullptr);  // owns it: deleted
  // Nothing is attached any more. The pointer still holds g from the first removal, so finding
  // null shows that the call writes to it even when there is nothing to give back.
  bBodyRemoveCollisionGeometry(b, &back);
  EXPECT_EQ(back, nullptr);
  bcBodyDelete(b, 1);
}

// Mass belongs to the geometry, so swapping the geometry can change what kind of body this is.
// Attaching one of mass 0 clears the movable flag and sets the disabled state on a body that was
// movable before.
TEST_F(WorldGeometry, MasslessGeometryMakesTheBodyStatic) {
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1));
  EXPECT_TRUE(b->flags & BBODYFLAG_MOVABLE);
  _TBCollisionGeometry* g;
  bBodyRemoveCollisionGeometry(b, &g);
  // Having asked for the geometry back, the test holds it and has to delete it itself.
  bcCollisionGeometryDelete(g, 1);
  ASSERT_TRUE(bBodyAddCollisionGeometry(b, Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 0), bIdentityVector));
  EXPECT_FALSE(b->flags & BBODYFLAG_MOVABLE);
  EXPECT_TRUE(b->state & BBODYSTATE_DISABLED);
  bcBodyDelete(b, 1);
}

// A plane has no finite extent, so its node gets a huge radius, 1e18, no bounding box, and a
// pointer to the body's world plane instead. That pointer aliases the world copy and does not own
// it. The body also lacks the has-bounds flag, which code reading its world box can go by.
TEST_F(WorldGeometry, PlaneBodyNodeIsUnbounded) {
  _TBCollisionPlane plane = {{0, 1, 0, 2}};
  const float pos[4] = {0, 3, 0, 1};
  _TBBody* b = Body(Geom(EBBODY_PLANE, plane, 0), pos, nullptr, 0);
  EXPECT_FLOAT_EQ(b->cNode->radius, 1e18f);
  EXPECT_EQ(b->cNode->aaBoundingBox, nullptr);
  EXPECT_EQ(b->cNode->plane, b->worldCollision.plane);
  EXPECT_FALSE(b->flags & BBODYFLAG_HASBOUNDS);
  ExpectVec(b->worldCollision.plane->normal, 0, 1, 0);
  // The fourth component is the plane's distance along its normal. Moving the body adds the dot
  // product of normal and position: 2 + 1 * 3 = 5.
  EXPECT_FLOAT_EQ(b->worldCollision.plane->normal[3], 5);
  bcBodyDelete(b, 1);
}

// The last argument decides whether the shape's dimensions are copied again. With 0 the world copy
// keeps the old radius of 1 although the shape now says 3; with 1 it takes the 3. Whoever edits a
// radius or half size in place has to pass 1 for it to show.
TEST_F(WorldGeometry, FlagOneCarriesAChangedRadius) {
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1));
  b->collision->data.sphere->radius = 3;
  bcBodySetWorldCollisionGeometry(b, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(b->worldCollision.sphere->radius, 1);
  bcBodySetWorldCollisionGeometry(b, nullptr, nullptr, 1);
  EXPECT_FLOAT_EQ(b->worldCollision.sphere->radius, 3);
  bcBodyDelete(b, 1);
}

TEST_F(WorldGeometry, GetCollisionGeometryInBothSpaces) {
  const float pos[4] = {4, 0, 0, 1};
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1), pos);
  void* data;
  // Both start as EBBODY_NONE, so a call that left the type unwritten would fail the checks below.
  EBBodyType t1 = EBBODY_NONE, t2 = EBBODY_NONE;
  EXPECT_EQ(bcBodyGetCollisionGeometry(b, &data, &t1, EBBODYSPACEREF_WORLD), b->collision);
  // World space gives the body's own placed copy, body space the geometry's unplaced data. Both
  // are pointers into live objects, so they go stale when the body is deleted.
  EXPECT_EQ(data, b->worldCollision.geometry);
  bcBodyGetCollisionGeometry(b, &data, &t2, EBBODYSPACEREF_BODY);
  EXPECT_EQ(data, b->collision->data.geometry);
  EXPECT_EQ(t1, EBBODY_SPHERE);
  EXPECT_EQ(t2, EBBODY_SPHERE);
  bcBodyDelete(b, 1);
}

TEST_F(WorldGeometry, CompositeCopiesFollowEachChild) {
  _TBCollisionGeometry* a = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  _TBCollisionGeometry* c = Geom(EBBODY_AABOX, Box(-1, -1, -1, 1, 1, 1), 1);
  a->flags |= BGEOMFLAG_OWNSCHILDREN;
  const float pa[4] = {2, 0, 0, 1}, pc[4] = {-2, 0, 0, 1};
  // With no composite passed in, the first attach makes one and returns it; the second adds to it.
  // The order of attaching fixes the index in subGeometry: 0 is the sphere, 1 the box.
  _TBCollisionGeometry* comp = bcCollisionGeometryAttach(nullptr, a, pa, nullptr, 2);
  bcCollisionGeometryAttach(comp, c, pc, nullptr, 2);
  const float pos[4] = {10, 0, 0, 1};
  _TBBody* b = Body(comp, pos);
  // Each child is placed by its own offset and then the body's: the sphere at 10 + 2 = 12, the
  // box's low x at 10 - 2 - 1 = 7. Equal masses at +2 and -2 balance at 0, so the composite's
  // centre of mass stays at the body's position, 10.
  ExpectVec(b->worldCollision.subGeometry[0].sphere->centre, 12, 0, 0);
  ExpectVec(b->worldCollision.subGeometry[1].aabox->min, 7, -1, -1);
  // The composite's box is the cube of its radius about its centre of mass.
  ExpectVec(b->worldBoundingBox.min, 10 - comp->boundingRadius, -comp->boundingRadius, -comp->boundingRadius);
  bcBodyDelete(b, 1);
}

// A box body brought to place after place, its box edited in between: each time its world copy and
// world box hold the bits of the copy worked out afresh through the body's matrix, whether the body
// turned since the last time or not.
TEST_F(WorldGeometry, ABoxCopyMatchesAFreshOneWhereverItGoes) {
  _TBCollisionBox box = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.5f, 1.0f, 1.5f, 1}};
  _TBBody* b = Body(bcCollisionGeometryCreate(nullptr, EBBODY_BOX, &box, 1, nullptr, BGEOMFLAG_COPYDATA));
  ASSERT_TRUE(b);
  // The geometry was made with BGEOMFLAG_COPYDATA, so it holds its own box. Edits have to go
  // through this pointer; changing the local variable would not reach the body.
  _TBCollisionBox* prim = b->collision->data.box;
  enum Edit { kNone, kTurnBox, kMoveBox, kResize };
  // The edits come at an unchanged yaw of 0.3, so a result reused because the body has not turned
  // would be caught holding the old box. The last two rows differ in x by the sign of zero alone,
  // which compares equal as a float but not bit for bit. Edits last: once turned, moved or
  // resized, the box stays so for the later rows.
  struct Row {
    float x, y, z, yaw;
    Edit edit;
  } rows[] = {
      {1, 2, 3, 0.3f, kNone},     {4, 2, 3, 0.3f, kNone},    {4, 2, 3, 0.3f, kTurnBox},
      {5, 2, 3, 0.3f, kMoveBox},  {5, 2, 3, 0.3f, kResize},  {6, 1, -3, -0.2f, kNone},
      {1, 2, 3, 0.3f, kNone},     {-0.0f, 0, 0, 0.0f, kNone}, {0, 0, 0, 0.0f, kNone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << "," << r.z << " yaw " << r.yaw << " edit " << r.edit);
    if (r.edit == kTurnBox) bmVanillaQuatXRotation(prim->orientation, 0.4f);
    if (r.edit == kMoveBox) {
      const float at[4] = {0.25f, -0.5f, 0.125f, 1};
      memcpy(prim->position, at, sizeof(at));
    }
    if (r.edit == kResize) {
      const float size[4] = {2, 0.25f, 1, 1};
      memcpy(prim->halfSize, size, sizeof(size));
    }
    const float p[4] = {r.x, r.y, r.z, 1};
    float q[4];
    bmVanillaQuatYRotation(q, r.yaw);
    // Flag 1 is needed for the resize alone. The box's own position and orientation are expected
    // to be read afresh at each call, even with flag 0.
    bcBodySetWorldCollisionGeometry(b, p, q, r.edit == kResize ? 1 : 0);
    // The copy as the body's matrix gives it.
    TBMatrix R, M;
    bmVanillaQuatToMatrix(R, q);
    bmVanillaMatTransOr(M, p[0], p[1], p[2], R);
    _TBCollisionBox want;
    const float local[4] = {prim->position[0], prim->position[1], prim->position[2], 1};
    bmGCMatMultiplyVector2(want.position, M, local);
    // The comparison below covers the whole vector, and this box starts uninitialised, so the
    // fourth component has to be set by hand.
    want.position[3] = 1;
    // The box's own orientation comes first and the body's second. Quaternion products depend on
    // the order, and the match is asked for to the last bit.
    bmVanillaQuatMultiply(want.orientation, prim->orientation, q);
    memcpy(want.halfSize, prim->halfSize, sizeof(TBVector));
    _TBCollisionAABox bounds;
    bcBoxGetStaticBounds(&want, &bounds);
    const _TBCollisionBox* got = b->worldCollision.box;
    EXPECT_EQ(memcmp(got->position, want.position, sizeof(TBVector)), 0);
    EXPECT_EQ(memcmp(got->orientation, want.orientation, sizeof(TBQuaternion)), 0);
    // Just the three sizes are compared here; the fourth component of the half size is left out.
    EXPECT_EQ(memcmp(got->halfSize, want.halfSize, 3 * sizeof(float)), 0);
    EXPECT_EQ(memcmp(&b->worldBoundingBox, &bounds, sizeof(bounds)), 0);
  }
  bcBodyDelete(b, 1);
}

// A box body placed at turn after turn, about every axis at once, with components that are 0 or -0 and
// turns past a half turn, its box unturned in the body and turned: its world copy and world box hold the
// bits of the copy worked out afresh, placed once and again at the same turn; and the body then turned
// to that orientation holds the matrices bmVanillaQuatToMatrix gives it.
TEST_F(WorldGeometry, ABoxCopyAndTheBodysMatricesMatchFreshOnesAtAnyTurn) {
  // q and -q are the same turn, as {0, 0, 0, 1} and {0, 0, 0, -1} are, but the products made from
  // them differ in sign. A shortcut that treats them as one, or -0 as 0, would fail the bit
  // comparisons.
  std::vector<std::vector<float>> turns = {
      {0, 0, 0, 1},          {-0.0f, 0, -0.0f, 1},     {0, 0, 0, -1},      {1, 0, 0, 0},
      {0, -0.0f, 1, 0},      {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0.6f, 0, 0.8f}, {-0.0f, -0.6f, -0.0f, -0.8f},
  };
  unsigned int seed = 7;
  auto next = [&seed] {
    // A small generator with a fixed start, so the turns are the same on each run; the unsigned
    // product wraps by design of the type. Its top 24 bits fit a float exactly and map to -1 up to
    // just below 1: 8388608 / 8388608 - 1 = 0.
    seed = seed * 1664525u + 1013904223u;
    return (float)(seed >> 8) / 8388608.0f - 1.0f;
  };
  for (int i = 0; i < 40; i++) {
    std::vector<float> q = {next(), next(), next(), next()};
    // Four independent components are not a rotation until they are scaled to unit length.
    const float l = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q) c /= l;
    turns.push_back(q);
  }
  for (const bool turnedBox : {false, true}) {
    _TBCollisionBox box = {{0.25f, -0.5f, 0.125f, 1}, {0, 0, 0, 1}, {0.5f, 1.0f, 1.5f, 1}};
    if (turnedBox) bmVanillaQuatXRotation(box.orientation, 0.4f);
    _TBBody* b = Body(bcCollisionGeometryCreate(nullptr, EBBODY_BOX, &box, 1, nullptr, BGEOMFLAG_COPYDATA));
    ASSERT_TRUE(b);
    const _TBCollisionBox* prim = b->collision->data.box;
    for (size_t t = 0; t < turns.size(); t++) {
      SCOPED_TRACE(testing::Message() << "turn " << t << (turnedBox ? ", box turned" : ""));
      const float* q = turns[t].data();
      const float p[4] = {1.5f * (float)t, -2, 3, 1};
      TBMatrix R, M;
      bmVanillaQuatToMatrix(R, q);
      bmVanillaMatTransOr(M, p[0], p[1], p[2], R);
      _TBCollisionBox want;
      const float local[4] = {prim->position[0], prim->position[1], prim->position[2], 1};
      bmGCMatMultiplyVector2(want.position, M, local);
      want.position[3] = 1;
      bmVanillaQuatMultiply(want.orientation, prim->orientation, q);
      memcpy(want.halfSize, prim->halfSize, sizeof(TBVector));
      _TBCollisionAABox bounds;
      bcBoxGetStaticBounds(&want, &bounds);
      // The second pass asks for the same place and turn again, so a result kept from the first
      // pass has to equal one worked out anew.
      for (int again = 0; again < 2; again++) {
        bcBodySetWorldCollisionGeometry(b, p, q, 0);
        const _TBCollisionBox* got = b->worldCollision.box;
        EXPECT_EQ(memcmp(got->position, want.position, sizeof(TBVector)), 0);
        EXPECT_EQ(memcmp(got->orientation, want.orientation, sizeof(TBQuaternion)), 0);
        EXPECT_EQ(memcmp(&b->worldBoundingBox, &bounds, sizeof(bounds)), 0);
      }
      // The world copy above was asked for at an explicit place and turn. Here the body itself is
      // turned, and its stored matrix and inverse are checked to the bit, so neither may drift
      // from what the quaternion gives.
      bcBodySetOrientation(b, q, EBBODYPOSREF_CENTREOFROTATION);
      TBMatrix turn, inverse;
      bmVanillaQuatToMatrix(turn, inverse, q);
      EXPECT_EQ(memcmp(b->orientationMatrix, turn, sizeof(TBMatrix)), 0);
      EXPECT_EQ(memcmp(b->invOrientationMatrix, inverse, sizeof(TBMatrix)), 0);
    }
    bcBodyDelete(b, 1);
  }
}

// Pairs are kept with the lower address first, so the same two bodies make one entry whichever way
// round, or however often, they are reported.
struct PairSet {
  std::set<std::pair<_TBBody*, _TBBody*>> pairs;
};
int CollectPair(_TBCollisionSpace*, _TBCollisionNode* a, _TBCollisionNode* b, void* context) {
  _TBBody* x = a->body;
  _TBBody* y = b->body;
  // The expected set orders its pairs the same way; without this the two sets could differ by
  // order alone.
  if (x > y) std::swap(x, y);
  ((PairSet*)context)->pairs.insert({x, y});
  return 0;
}

// The space's answer is held against a plain test of each pair of bodies. The shape goes by i % 4
// and movability by i % 3, so within any twelve bodies each shape turns up both static and
// movable.
TEST_F(WorldGeometry, BodiesInASpaceGiveThePairsWhoseBoxesOverlap) {
  _TBSimulation sim;
  // The simulation is zeroed and given just a space, which is as much as this test sets up before
  // adding bodies.
  memset(&sim, 0, sizeof(sim));
  sim.space = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_LIST, 0, nullptr);
  std::vector<_TBBody*> bodies;
  // A fixed seed keeps the scene the same from run to run. The draws inside the braces below are
  // evaluated left to right, so changing their order changes the scene.
  bmVanillaSRand(11);
  for (int i = 0; i < 18; i++) {
    const float pos[4] = {bmVanillaRandfSigned() * 8, bmVanillaRandfSigned() * 8, bmVanillaRandfSigned() * 8, 1};
    float q[4];
    bmVanillaQuatYRotation(q, bmVanillaRandf() * 3);
    _TBCollisionGeometry* g;
    switch (i % 4) {
      case 0: g = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1 + bmVanillaRandf()), 1); break;
      case 1: g = Geom(EBBODY_AABOX, Box(-1, -0.5f, -2, 1, 0.5f, 2), 1); break;
      case 2: {
        _TBCollisionCapsule c = {{0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f, 2};
        g = Geom(EBBODY_CAPSULE, c, 1);
        break;
      }
      default: {
        _TBCollisionBox bx = {{0, 0, 0, 1}, {0, 0, 0, 1}, {1.5f, 0.5f, 0.5f, 1}};
        g = Geom(EBBODY_BOX, bx, 1);
        break;
      }
    }
    _TBBody* b = Body(g, pos, q, i % 3 ? BBODYFLAG_MOVABLE : 0);
    bcSimulationAddBody(&sim, b);
    bodies.push_back(b);
  }
  PairSet seen;
  bCollisionSpaceCheck(sim.space, CollectPair, &seen);
  std::set<std::pair<_TBBody*, _TBBody*>> expect;
  for (size_t i = 0; i < bodies.size(); i++)
    for (size_t j = i + 1; j < bodies.size(); j++) {
      _TBBody *x = bodies[i], *y = bodies[j];
      const bool bothStatic = !(x->flags & BBODYFLAG_MOVABLE) && !(y->flags & BBODYFLAG_MOVABLE);
      // Boxes are apart when one ends strictly before the other begins on some axis. Touching
      // counts as overlapping: a maximum of 2 against a minimum of 2 stays in.
      bool overlap = true;
      for (int k = 0; k < 3; k++)
        if (x->worldBoundingBox.max[k] < y->worldBoundingBox.min[k] ||
            y->worldBoundingBox.max[k] < x->worldBoundingBox.min[k])
          overlap = false;
      // Two static bodies are not expected as a pair, even where their boxes overlap.
      if (overlap && !bothStatic) expect.insert(x < y ? std::make_pair(x, y) : std::make_pair(y, x));
    }
  // Guards against a scene with no overlaps, where two empty sets would agree and prove nothing.
  EXPECT_FALSE(expect.empty());
  EXPECT_EQ(seen.pairs, expect);
  // The bodies go first, while the space they were added to still exists.
  for (_TBBody* b : bodies) bcBodyDelete(b, 1);
  bCollisionSpaceDelete(sim.space);
}

}  // namespace
