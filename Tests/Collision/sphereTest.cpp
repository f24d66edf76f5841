// The moving sphere's pair tests: planes, spheres, boxes at rest, cylinders and capsules.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bCollision/collSphere.h"
#include "bCollision/collision.h"

namespace {

// Pins the moving sphere's contact results to figures worked out by hand from simple shapes. Each
// test builds a sphere, passes it with a second shape, an optional motion, flags and a record
// array with its capacity, and asserts the returned count before it reads a record. A null motion
// asks about the start position alone, while in a swept contact time is the fraction of the motion
// covered. The triangle tests share one ground triangle and look mainly at which face, edge or
// vertex is named. Vectors are compared to within 1e-5, but their fourth component must be exactly
// 1.
void ExpectVec(const float* v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
  EXPECT_EQ(v[3], 1.0f) << what;
}

_TBCollisionSphere Ball(float x, float y, float z, float r) { return {{{x, y, z, 1}}, r}; }

}  // namespace

TEST(Sphere, AgainstPlane) {
  // The plane y = 0 with its normal along +y, so the gap under a ball is its centre's y minus its
  // radius.
  const _TBCollisionPlane ground = {{0, 1, 0, 0}};
  const float along[4] = {3, 0, 0, 1}, down[4] = {0, -1, 0, 1}, none[4] = {0, 0, 0, 1};
  // A rotation of 45 degrees about z: the half angle 22.5 degrees has sine 0.38268 and cosine
  // 0.92388. Paired with the downward motion it must give no record, although that motion alone
  // reaches the plane.
  const float turn[4] = {0, 0, 0.38268343f, 0.92387953f};
  const struct {
    const char* name;
    _TBCollisionSphere s;
    const float *motion, *rotation;
    int records;
    // The start flag is expected only when a motion is passed: the same resting ball gives 0
    // without one and BCOLLRESULT_ATSTART with one.
    unsigned int startFlag;
    // A contact at the very end of the step still counts: a gap of 1 closed by a motion of 1 gives
    // time 1.
    float time;
  } cases[] = {
      {"resting, static", Ball(0, 1, 0, 1), nullptr, nullptr, 1, 0, 0},
      {"resting, moving", Ball(0, 1, 0, 1), along, nullptr, 1, BCOLLRESULT_ATSTART, 0},
      {"gap 1, moving along", Ball(0, 2, 0, 1), along, nullptr, 0, 0, 0},
      {"gap 1, moving down 1", Ball(0, 2, 0, 1), down, nullptr, 1, 0, 1},
      {"gap 1, turning", Ball(0, 2, 0, 1), down, turn, 0, 0, 0},
      {"gap 1, no motion at all", Ball(0, 2, 0, 1), none, nullptr, 0, 0, 0},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideSpherePlane(&c.s, &ground, c.motion, c.rotation, nullptr, 0x1F, r, 1), c.records) << c.name;
    // Rows without a record have nothing further to compare; their flag and time columns are only
    // fillers.
    if (!c.records) continue;
    EXPECT_EQ(r[0].flags, c.startFlag) << c.name;
    EXPECT_FLOAT_EQ(r[0].time, c.time) << c.name;
    EXPECT_FLOAT_EQ(r[0].penetration, 0.0f) << c.name;
    ExpectVec(r[0].impact, 0, 0, 0, c.name);  // the lowest point
  }
}

TEST(Sphere, AgainstSphere) {
  // Touching is not overlap: radii 1 and 2 with centres 3 apart give no record. A sphere wholly
  // inside the other counts only with BCOLLFLAG_SOLID, whichever of the two is the larger.
  const struct {
    const char* name;
    _TBCollisionSphere a, b;
    int flags, records;
  } cases[] = {
      {"coincident", Ball(1, 1, 1, 0.5f), Ball(1, 1, 1, 2), 0x1F | BCOLLFLAG_SOLID, 1},
      {"exactly touching", Ball(0, 0, 0, 1), Ball(3, 0, 0, 2), 0x1F, 0},
      {"overlapping", Ball(0, 0, 0, 1), Ball(2.5f, 0, 0, 2), 0x1F, 1},
      {"small in large, shell", Ball(0.5f, 0, 0, 0.2f), Ball(0, 0, 0, 2), 0x1F, 0},
      {"small in large, solid", Ball(0.5f, 0, 0, 0.2f), Ball(0, 0, 0, 2), 0x1F | BCOLLFLAG_SOLID, 1},
      {"large round small, shell", Ball(0, 0, 0, 2), Ball(0.5f, 0, 0, 0.2f), 0x1F, 0},
      {"large round small, solid", Ball(0, 0, 0, 2), Ball(0.5f, 0, 0, 0.2f), 0x1F | BCOLLFLAG_SOLID, 1},
  };
  for (const auto& c : cases) {
    _TBCollision r[2] = {};
    ASSERT_EQ(bcCollideSphereSphere(&c.a, &c.b, nullptr, nullptr, nullptr, c.flags, r, 2), c.records) << c.name;
  }
  _TBCollision r[2] = {};
  // Runs the coincident row again to look at its record. Equal centres give no direction to push
  // along, so a fixed normal is expected, and the depth is the sum of the radii, 0.5 + 2 = 2.5.
  ASSERT_EQ(bcCollideSphereSphere(&cases[0].a, &cases[0].b, nullptr, nullptr, nullptr, 0x1F | BCOLLFLAG_SOLID, r, 2),
            1);
  ExpectVec(r[0].impact, 1, 1, 1, "A's centre");
  ExpectVec(r[0].normal, 0, 0, 1, "defaultNormal");
  EXPECT_FLOAT_EQ(r[0].penetration, 2.5f);
  // swept through a larger sphere: entry first, both normals against the motion
  const _TBCollisionSphere small = Ball(-4, 0, 0, 0.5f), large = Ball(0, 0, 0, 1.5f);
  const float across[4] = {8, 0, 0, 1}, none[4] = {0, 0, 0, 1};
  // The centres start 4 apart and the radii add up to 2, so contact begins after 2 of the 8 units
  // (0.25) and ends after 6 (0.75). A's centre is then at x = -2 and the touching point at -1.5.
  ASSERT_EQ(bcCollideSphereSphere(&small, &large, across, nullptr, nullptr, 0x1F, r, 2), 2);
  EXPECT_FLOAT_EQ(r[0].time, 0.25f);
  EXPECT_FLOAT_EQ(r[1].time, 0.75f);
  ExpectVec(r[0].impact, -1.5f, 0, 0, "on B's surface");
  ExpectVec(r[0].position, -2, 0, 0, "A's centre at contact");
  EXPECT_LT(r[0].normal[0], 0.0f);
  // The exit lies on B's far side, yet its normal must still point to -x, not outwards from B
  // there.
  EXPECT_LT(r[1].normal[0], 0.0f);
  // A motion of zero length must behave like a miss here: the spheres are apart and nothing brings
  // them together.
  EXPECT_EQ(bcCollideSphereSphere(&small, &large, none, nullptr, nullptr, 0x1F, r, 2), 0);
}

TEST(Sphere, AgainstBoxAtRest) {
  // The long z extent keeps the z faces out of play, so the nearest face is always one of x or y.
  const _TBCollisionAABox box = {{-2, -2, -5, 1}, {2, 2, 5, 1}};
  const struct {
    const char* name;
    _TBCollisionSphere s;
    // From inside, the depth is the distance to the nearest face plus the radius: 0.5 + 0.5 = 1 at
    // x = -1.5. From outside it is the radius less the gap: 0.5 - 0.25. When x and y tie, y is
    // expected to win.
    float n[3], pen;
  } cases[] = {
      {"inside near min x", Ball(-1.5f, 0, 0, 0.5f), {-1, 0, 0}, 1.0f},
      {"inside, x and y equally deep", Ball(-1.5f, 1.5f, 0, 0.5f), {0, 1, 0}, 1.0f},
      {"outside past max x", Ball(2.25f, 0, 0, 0.5f), {1, 0, 0}, 0.25f},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideSphereAABoxStatic(&c.s, &box, nullptr, nullptr, nullptr, 0x1F, r, 1), 1) << c.name;
    ExpectVec(r[0].normal, c.n[0], c.n[1], c.n[2], c.name);
    EXPECT_FLOAT_EQ(r[0].penetration, c.pen) << c.name;
  }
  // The gap to the face x = 2 is 1, twice the radius.
  const _TBCollisionSphere far = Ball(3, 0, 0, 0.5f);
  _TBCollision r[1] = {};
  EXPECT_EQ(bcCollideSphereAABoxStatic(&far, &box, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
}

TEST(Sphere, AgainstCylindersAndCapsules) {
  // Radius 1 and half height 2, so the caps lie at y = -2 and y = 2.
  const _TBCollisionAACylinder cyl = {{0, 0, 0, 1}, 1, 2};
  _TBCollision r[2] = {};
  // inside, side depth 1 + 0.5 - 0.5 = 1 and top depth 2 + 0.5 - 1.5 = 1: the top wins
  const _TBCollisionSphere in = Ball(0.5f, 1.5f, 0, 0.5f);
  ASSERT_EQ(bcCollideSphereAACylinder(&in, &cyl, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "top");
  EXPECT_FLOAT_EQ(r[0].penetration, 1.0f);
  const _TBCollisionSphere outside = Ball(-3, 1, 0, 0.5f);
  // Long enough to carry the sphere right through the cylinder, which shows that the path is not
  // swept: only the overlap at the start, where the gap is 1.5, could give a record.
  const float through[4] = {6, 0, 0, 1};
  EXPECT_EQ(bcCollideSphereAACylinder(&outside, &cyl, through, nullptr, nullptr, 0x1F, r, 2), 0);  // start only
  const _TBCollisionSphere rim = Ball(1.3f, 2.3f, 0, 0.5f);
  ASSERT_EQ(bcCollideSphereAACylinder(&rim, &cyl, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].impact, 1, 2, 0, "the top rim");
  // The centre is 0.3 beyond the rim in both x and y, so it is sqrt(0.18), about 0.424, away,
  // which leaves a depth of about 0.076.
  EXPECT_NEAR(r[0].penetration, 0.5f - sqrtf(0.18f), 1e-5f);
  // the oriented cylinder lying along x: beside its wall, the normal comes back into the world
  const _TBCollisionCylinder lying = {{0, 0, 0, 1}, {{0, 0, -0.70710678f, 0.70710678f}}, 1, 2};
  _TBCollisionLine axis;
  bcLineFromCylinder(&axis, &lying, 0.0f);
  // Either sign is accepted, and the positions below are built from axis.end, so the test does not
  // depend on which way along x the axis points.
  ASSERT_NEAR(fabsf(axis.end[0]), 2.0f, 1e-4f);
  // Halfway along the axis and clear of the cap, so the wall is the nearest surface: 1.25 from the
  // axis less radius 1 is a gap of 0.25, and 0.5 - 0.25 is the depth.
  const _TBCollisionSphere beside = Ball(axis.end[0] / 2, 0, 1.25f, 0.5f);
  const float drift[4] = {0, 0.5f, 0, 1};
  ASSERT_EQ(bcCollideSphereCylinder(&beside, &lying, drift, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, 0, 1, "out of the wall");
  EXPECT_NEAR(r[0].penetration, 0.25f, 1e-5f);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  ExpectVec(r[0].position, axis.end[0] / 2, 0, 1.25f, "the world centre");
  // a capsule below a falling sphere: the contact lies on the capsule's real surface
  const _TBCollisionAACapsule cap = {{0, 0, 0, 1}, 1, 2};
  const _TBCollisionSphere falling = Ball(0, 6, 0, 0.5f);
  const float down[4] = {0, -4, 0, 1};
  ASSERT_EQ(bcCollideSphereAACapsule(&falling, &cap, down, nullptr, nullptr, 0x1F, r, 2), 1);
  // The core ends at y = 2 and the radius adds 1, so the top is at 3. The centre touches at 3.5,
  // after 2.5 of the 4 units: 0.625.
  EXPECT_NEAR(r[0].time, 0.625f, 1e-5f);
  ExpectVec(r[0].impact, 0, 3, 0, "the capsule's top");
  ExpectVec(r[0].normal, 0, 1, 0, "against the motion");
  ExpectVec(r[0].position, 0, 3.5f, 0, "the centre at contact");
  const _TBCollisionSphere besideCore = Ball(1.2f, 1, 0, 0.5f);
  ASSERT_EQ(bcCollideSphereAACapsule(&besideCore, &cap, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 1, 0, 0, "beside the core");
  // At y = 1 the centre is level with the core, so the distance is purely sideways: 1 + 0.5 - 1.2
  // = 0.3.
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  _TBCollisionAABox bounds;
  const _TBCollisionSphere unit = Ball(0, 0, 0, 1);
  const float m[4] = {1, -2, 0, 1};
  // The bounds must cover the whole path: the box from -1 to 1 grows only on the side the motion
  // points to, giving x up to 2 and y down to -3.
  bcSphereGetBounds(&unit, &bounds, m, nullptr, nullptr);
  ExpectVec(bounds.min, -1, -3, -1, "min");
  ExpectVec(bounds.max, 2, 1, 1, "max");
}

namespace {

// The ground triangle y = 0 facing up: edge 0 along x = -5, edge 2 along z = -5, edge 1 along x + z = 0.
const _TBCollisionTriangle kGround = {{{-5, 0, -5, 1}, {-5, 0, 5, 1}, {5, 0, -5, 1}}, {0, 1, 0, 1}};

}  // namespace

TEST(SphereTriangle, StartContacts) {
  // The top bit makes the face push to its front even from behind: a centre 0.2 below then has
  // depth 0.5 + 0.2 = 0.7 instead of 0.5 - 0.2 = 0.3.
  const int front = (int)0x80000000u, allEdges = BCOLLFLAG_NOEDGE0 | BCOLLFLAG_NOEDGE1 | BCOLLFLAG_NOEDGE2;
  const struct {
    const char* name;
    _TBCollisionSphere s;
    int flags, records;
    // A sphere 0.01 outside edge 0 still counts as on the face, while 0.05 outside it belongs to
    // the edge. Vertex 2 joins edges 1 and 2, so excluding both removes it as well.
    unsigned short part;
    float ny, pen;
  } cases[] = {
      {"within the face's tolerance of edge 0", Ball(-5.01f, 0.2f, 0, 0.5f), 0x1F, 1, EBTRIANGLEPART_PLANE, 1, 0.3f},
      {"past it: edge 0", Ball(-5.05f, 0.2f, 0, 0.5f), 0x1F, 1, EBTRIANGLEPART_EDGE0, 0, 0},
      {"past it with every edge excluded", Ball(-5.05f, 0.2f, 0, 0.5f), 0x1F | allEdges, 0, 0, 0, 0},
      {"behind the face", Ball(-1, -0.2f, -1, 0.5f), 0x1F, 1, EBTRIANGLEPART_PLANE, -1, 0.3f},
      {"behind the face, pushed to the front", Ball(-1, -0.2f, -1, 0.5f), 0x1F | front, 1, EBTRIANGLEPART_PLANE, 1,
       0.7f},
      {"near vertex 2", Ball(5.2f, 0.1f, -5.2f, 0.5f), 0x1F, 1, EBTRIANGLEPART_VERT2, 0, 0},
      {"near vertex 2, edges 1 and 2 excluded", Ball(5.2f, 0.1f, -5.2f, 0.5f),
       0x1F | BCOLLFLAG_NOEDGE1 | BCOLLFLAG_NOEDGE2, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideSphereTriangle(&c.s, &kGround, nullptr, nullptr, nullptr, c.flags, r, 1), c.records) << c.name;
    if (!c.records) continue;
    EXPECT_EQ(r[0].info3D.trianglePart1, c.part) << c.name;
    // Normal and depth are compared for face contacts only; the zeros in the edge and vertex rows
    // are not expected results.
    if (c.part == EBTRIANGLEPART_PLANE) {
      EXPECT_FLOAT_EQ(r[0].normal[1], c.ny) << c.name;
      EXPECT_NEAR(r[0].penetration, c.pen, 1e-5f) << c.name;
    }
  }
}

TEST(SphereTriangle, Sweeps) {
  // The first motion takes the centre diagonally down over vertex 0, where edges 0 and 2 meet.
  // Contact there survives while one of those two edges is allowed and vanishes once both are
  // excluded.
  const float corner[4] = {1.5f, -3, 1.5f, 1}, down[4] = {0, -3, 0, 1};
  const struct {
    const char* name;
    _TBCollisionSphere s;
    const float* motion;
    int flags, records;
    unsigned short part;
    // Zero means that no time is given for the row, not contact at the start. Onto the face, the
    // centre drops from 2 to 0.5, which is 1.5 of 3.
    float time;
  } cases[] = {
      {"onto the face", Ball(-1, 2, -1, 0.5f), down, 0x1F, 1, EBTRIANGLEPART_PLANE, 0.5f},
      {"past the corner at vertex 0", Ball(-6, 2, -6, 0.5f), corner, 0x1F, 1, EBTRIANGLEPART_VERT0, 0},
      {"past it, edges 0 and 1 excluded", Ball(-6, 2, -6, 0.5f), corner,
       0x1F | BCOLLFLAG_NOEDGE0 | BCOLLFLAG_NOEDGE1, 1, EBTRIANGLEPART_VERT0, 0},
      {"past it, edges 0 and 2 excluded", Ball(-6, 2, -6, 0.5f), corner,
       0x1F | BCOLLFLAG_NOEDGE0 | BCOLLFLAG_NOEDGE2, 0, 0, 0},
      {"down beside edge 0", Ball(-5.3f, 2, 0, 0.5f), down, 0x1F, 1, EBTRIANGLEPART_EDGE0, 0},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideSphereTriangle(&c.s, &kGround, c.motion, nullptr, nullptr, c.flags, r, 1), c.records)
        << c.name;
    if (!c.records) continue;
    EXPECT_EQ(r[0].info3D.trianglePart1, c.part) << c.name;
    EXPECT_EQ(r[0].flags, 0u) << c.name;
    if (c.time) {
      EXPECT_FLOAT_EQ(r[0].time, c.time) << c.name;
    }
    // Ties position to time in every row with a contact, so rows without a listed time are checked
    // for consistency too.
    for (int k = 0; k < 3; k++) EXPECT_NEAR(r[0].position[k], c.s.centre[k] + c.motion[k] * r[0].time, 1e-5f);
  }
}

TEST(SphereTriangle, ThroughTheDispatcherAgainstATriangleList) {
  static _TBCollisionTriangle list[2] = {kGround, kGround};
  // Moving the copy by 20 along x leaves its normal valid. The sphere at x = 19 is then above the
  // second triangle only, so index 1 must be reported.
  for (int v = 0; v < 3; v++) list[1].verts[v][0] += 20.0f;
  _TBCollisionTriangleList triList = {};
  triList.noof = 2;
  triList.list = list;
  // Has to follow the shift and the filling of noof and list, as the list is all it has to work
  // from.
  bcTriangleListSetBounds(&triList);
  const _TBCollisionSphere s = Ball(19, 2, -1, 0.5f);
  const float down[4] = {0, -3, 0, 1};
  _TBCollision r[2];
  ASSERT_EQ(bcCollide(EBBODY_SPHERE, &s, EBBODY_TRIANGLELIST, &triList, down, nullptr, nullptr, 0x1F, r, 2), 1);
  EXPECT_EQ(r[0].info3D.tri2, 1);
  EXPECT_FLOAT_EQ(r[0].time, 0.5f);
}

TEST(Sphere, AgainstMovingIntoBoxes) {
  // The unit box from (0, 0, 0) to (2, 2, 2); a sphere of radius 0.5 moving in.
  const _TBCollisionAABox box = {{0, 0, 0, 1}, {2, 2, 2, 1}};
  struct Case {
    const char* name;
    float c[3], motion[3];
    int count;
    // The centre stops a radius short of the face: from y = 4 to 2.5 is 1.5 of 3, or 0.5, and from
    // x = -2 to -0.5 is 1.5 of 4, or 0.375.
    float time, normal[3];
  } cases[] = {
      {"onto the top face", {1, 4, 1}, {0, -3, 0}, 1, 0.5f, {0, 1, 0}},
      {"into the -x face", {-2, 1, 1}, {4, 0, 0}, 1, 0.375f, {-1, 0, 0}},
      {"past the box", {-2, 4, 1}, {4, 0, 0}, 0, 0, {0, 0, 0}},
      {"away from it", {1, 4, 1}, {0, 3, 0}, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    _TBCollisionSphere s = {};
    for (int k = 0; k < 3; k++) s.centre[k] = c.c[k];
    s.centre[3] = 1.0f;
    s.radius = 0.5f;
    const float motion[4] = {c.motion[0], c.motion[1], c.motion[2], 1.0f};
    _TBCollision r[4];
    memset(r, 0, sizeof(r));
    const int n = bcCollideSphereAABox(&s, &box, motion, nullptr, nullptr, 0x1F, r, 4);
    ASSERT_EQ(n, c.count) << c.name;
    if (!n) continue;
    EXPECT_NEAR(r[0].time, c.time, 1e-4f) << c.name;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(r[0].normal[k], c.normal[k], 1e-4f) << c.name;
  }
  // The same box turned a quarter about y about its centre is the same box: the same first contact.
  const float q = sqrtf(0.5f);
  const _TBCollisionBox turned = {{1, 1, 1, 1}, {0, q, 0, q}, {1, 1, 1, 1}};
  _TBCollisionSphere s = {};
  s.centre[0] = -2, s.centre[1] = 1, s.centre[2] = 1, s.centre[3] = 1;
  s.radius = 0.5f;
  const float motion[4] = {4, 0, 0, 1};
  _TBCollision r[4];
  // Further contacts are allowed; only the first record is compared.
  ASSERT_GE(bcCollideSphereBox(&s, &turned, motion, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_NEAR(r[0].time, 0.375f, 1e-4f);
  EXPECT_NEAR(r[0].normal[0], -1.0f, 1e-4f);
  EXPECT_NEAR(r[0].position[0], -0.5f, 1e-4f);
}
