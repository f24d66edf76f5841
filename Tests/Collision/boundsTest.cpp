// Every kind's bounds: spot values, and for generated primitives of every case that the box at rest
// holds the primitive and the box over a step holds it at both ends of the step.
#include <float.h>
#include <math.h>
#include <string.h>

#include "bMaths/maths.h"
#include "pairHarness.h"

using namespace pairharness;

namespace {

::testing::AssertionResult BoxIs(const _TBCollisionAABox& box, const float* min, const float* max, float tol = 1e-5f) {
  // The comparison is written as a negated "within tolerance", so a NaN in the box fails the check
  // instead of slipping through. Only x, y and z are compared; the fourth component is left to the
  // tests that care about it.
  for (int k = 0; k < 3; k++)
    if (!(fabsf(box.min[k] - min[k]) <= tol && fabsf(box.max[k] - max[k]) <= tol))
      return ::testing::AssertionFailure() << "axis " << k << ": [" << box.min[k] << ", " << box.max[k] << "] vs ["
                                           << min[k] << ", " << max[k] << "]";
  return ::testing::AssertionSuccess();
}

bool Holds(const _TBCollisionAABox& box, const float* p, float tol) {
  // The tolerance widens the box outwards on both sides, so a point lying on a face is not
  // rejected for rounding. Touching the widened limit still counts as inside.
  for (int k = 0; k < 3; k++)
    if (p[k] < box.min[k] - tol || p[k] > box.max[k] + tol) return false;
  return true;
}

}  // namespace

TEST(Bounds, SpotValues) {
  TBQuaternion turned;
  bmVanillaEulerToQuatXYZ(turned, 0.3f, 1.1f, -0.7f);
  // For the unit sphere at the origin this step gives x from -1 to 1 + 1 = 2 and y from -1 - 2 =
  // -3 to 1, the union of the boxes at the start and the end.
  const float motion[4] = {1, -2, 0, 1};

  _TBCollisionSphere sphere = {{{0, 0, 0, 1}}, 1.0f};
  _TBCollisionAABox box;
  bcSphereGetBounds(&sphere, &box, motion, nullptr, nullptr);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-1, -3, -1}, (const float[3]){2, 1, 1}));

  // The list holds no triangles, so the expected box can only come from the centre and the
  // bounding radius. Turning about that same centre leaves it in place: x runs from 1 - 0.5 to 1 +
  // 0.5 + 1 = 2.5, and y from 2 - 0.5 - 2 = -0.5 to 2.5.
  _TBCollisionTriangleList list = {};
  const float com[4] = {1, 2, 3, 1};
  memcpy(list.centreOfMass, com, sizeof(com));
  list.boundingRadius = 0.5f;
  bcTriListGetBounds(&list, &box, motion, turned, com);
  EXPECT_TRUE(BoxIs(box, (const float[3]){0.5f, -0.5f, 2.5f}, (const float[3]){2.5f, 2.5f, 3.5f}));

  // Half sizes (3, 4, 0) have a diagonal of 5, and the expected box is the centre 1 plus and minus
  // 5 on every axis, flat z included. The box over a step is thus wide enough for any turn, even
  // when no rotation is passed.
  _TBCollisionBox obox = {{1, 1, 1, 1}, {}, {3, 4, 0, 1}};
  memcpy(obox.orientation, turned, sizeof(turned));
  bcBoxGetBounds(&obox, &box, nullptr, nullptr, nullptr);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-4, -4, -4}, (const float[3]){6, 6, 6}));

  // The expected reach is the sum of the two sizes, 1 + 2 = 3, on every axis and whatever the
  // orientation.
  _TBCollisionCapsule cap = {{0, 0, 0, 1}, {}, 1.0f, 2.0f};
  memcpy(cap.orientation, turned, sizeof(turned));
  bcCapsuleGetBounds(&cap, &box, nullptr, nullptr, nullptr);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-3, -3, -3}, (const float[3]){3, 3, 3}));

  // The farthest point from the position is the rim at the far end, sqrt(3 * 3 + 4 * 4) = 5. The
  // box at rest is tight instead: y from 0 to 4 shows that the position is the centre of one end,
  // not the middle of the cylinder.
  _TBCollisionCylinder cyl = {{0, 0, 0, 1}, {}, 3.0f, 4.0f};
  memcpy(cyl.orientation, bIdentityQuaternion, sizeof(TBQuaternion));
  bcCylinderGetBounds(&cyl, &box, nullptr, nullptr, nullptr);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-5, -5, -5}, (const float[3]){5, 5, 5}));
  bcCylinderGetStaticBounds(&cyl, &box);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-3, 0, -3}, (const float[3]){3, 4, 3}));

  // The expected reach is 5, the larger of the two sizes, and not sqrt(2 * 2 + 5 * 5) as the
  // cylinder's rule would give.
  _TBCollisionCone cone = {{0, 0, 0, 1}, {}, 2.0f, 5.0f};
  memcpy(cone.orientation, turned, sizeof(turned));
  bcConeGetBounds(&cone, &box, nullptr, nullptr, nullptr);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-5, -5, -5}, (const float[3]){5, 5, 5}));

  // a box of half size (1, 2, 3) turned 90 degrees about Z spans (2, 1, 3)
  TBQuaternion quarter;
  bmVanillaQuatZRotation(quarter, 1.5707964f);
  _TBCollisionBox tall = {{0, 0, 0, 1}, {}, {1, 2, 3, 1}};
  memcpy(tall.orientation, quarter, sizeof(quarter));
  bcBoxGetStaticBounds(&tall, &box);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-2, -1, -3}, (const float[3]){2, 1, 3}));

  // A line has no thickness, so the box comes from its ends alone: x from 0 - 1 = -1 to 1, and z
  // from 0 to 1 + 2 = 3.
  _TBCollisionLine line = {{0, 0, 0, 1}, {1, 1, 1, 1}};
  const float lineMotion[4] = {-1, 0, 2, 1};
  bcLineGetBounds(&line, &box, lineMotion, nullptr, nullptr);
  EXPECT_TRUE(BoxIs(box, (const float[3]){-1, 0, 0}, (const float[3]){1, 1, 3}));
}

TEST(Bounds, PlaneBoxHoldsItsSolidHalfSpace) {
  // The fourth number is the distance along the normal, and the solid side is where the dot
  // product with the normal is at most that distance. For (0, -1, 0, 2) this reads -y <= 2, so y
  // >= -2.
  const struct {
    float normal[4];
    float minY, maxY;
  } cases[] = {
      {{0, 1, 0, 2}, -FLT_MAX, 2.0f},    // facing up: solid below y = 2
      {{0, -1, 0, 2}, -2.0f, FLT_MAX},   // facing down: solid above y = -2
      {{0.6f, 0.8f, 0, 2}, -FLT_MAX, FLT_MAX},  // tilted: unbounded
  };
  for (const auto& c : cases) {
    _TBCollisionPlane plane;
    memcpy(plane.normal, c.normal, sizeof(c.normal));
    _TBCollisionAABox box;
    // The limits expected below are those of the plane at rest, although this motion is not zero,
    // and they are compared exactly.
    const float motion[4] = {5, 5, 5, 1};
    bcPlaneGetBounds(&plane, &box, motion, nullptr, nullptr);
    EXPECT_EQ(box.min[1], c.minY);
    EXPECT_EQ(box.max[1], c.maxY);
    EXPECT_EQ(box.min[0], -FLT_MAX);
    EXPECT_EQ(box.max[2], FLT_MAX);
    EXPECT_EQ(box.min[3], 1.0f);
    EXPECT_EQ(box.max[3], 1.0f);
  }
}

TEST(Bounds, TriangleListSetBounds) {
  _TBCollisionTriangle* tris = (_TBCollisionTriangle*)ArenaAlloc(2 * sizeof(_TBCollisionTriangle));
  const float v[6][4] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 2, 1}, {2, 2, 2, 1}, {-2, 0, 0, 1}};
  // Vertices are dealt out three to a triangle: i = 4 goes to triangle 1, vertex 1.
  for (int i = 0; i < 6; i++) memcpy(tris[i / 3].verts[i % 3], v[i], sizeof(TBVector));
  _TBCollisionTriangleList list = {};
  list.noof = 2;
  list.list = tris;
  bcTriangleListSetBounds(&list);
  // The centre is the plain mean of all six vertices, not weighted by triangle area. The x values
  // sum to 2 and the y and z values to 4 each.
  const float mean[3] = {2.0f / 6, 4.0f / 6, 4.0f / 6};
  float largest = 0;
  // The radius must reach the farthest vertex. Here (2, 2, 2) and (-2, 0, 0) tie at sqrt(57) / 3,
  // about 2.517.
  for (const auto& p : v) largest = fmaxf(largest, bmVanillaVectorDistance(mean, p));
  EXPECT_NEAR(list.centreOfMass[0], mean[0], 1e-6f);
  EXPECT_NEAR(list.centreOfMass[2], mean[2], 1e-6f);
  EXPECT_NEAR(list.boundingRadius, largest, 1e-5f);
  // no triangles: no bounding sphere, and a defined centre
  list.noof = 0;
  // The centre and radius of the first call are still in the list, so this passes only if the
  // empty case overwrites them.
  bcTriangleListSetBounds(&list);
  EXPECT_EQ(list.boundingRadius, 0.0f);
  EXPECT_EQ(list.centreOfMass[0], 0.0f);
  // an empty sphere list has an empty box rather than reading a sphere it does not have
  _TBCollisionSphereList none = {0, nullptr};
  _TBCollisionAABox box;
  bcSphereListGetStaticBounds(&none, &box);
  EXPECT_TRUE(BoxIs(box, bIdentityVector, bIdentityVector, 0.0f));
}

TEST(Bounds, MeshBoundsByPlacement) {
  _TBCollisionMesh* mesh = (_TBCollisionMesh*)ArenaAlloc(sizeof(_TBCollisionMesh));
  const float min[3] = {-1, 0, -2}, max[3] = {3, 1, 2};
  memcpy(mesh->min, min, sizeof(min));
  memcpy(mesh->max, max, sizeof(max));
  // The position is filled in before the mesh is flagged as placed, so the first check also shows
  // that it is ignored without the flag.
  const float pos[4] = {10, 0, 0, 1};
  memcpy(mesh->position, pos, sizeof(pos));
  memcpy(mesh->orientation, bIdentityQuaternion, sizeof(TBQuaternion));
  _TBCollisionAABox box;
  bcMeshGetStaticBounds(mesh, &box);  // unplaced: exactly min and max
  EXPECT_TRUE(BoxIs(box, min, max, 0.0f));
  mesh->flags = BCOLLMESHFLAG_PLACED;
  bcMeshGetStaticBounds(mesh, &box);
  EXPECT_TRUE(BoxIs(box, (const float[3]){9, 0, -2}, (const float[3]){13, 1, 2}, 0.0f));
  mesh->flags = BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED;
  // The turn takes x from [-1, 3] to [-3, 1] before the position adds 10, which gives 7 to 11. The
  // z range is symmetric and stays as it was.
  bmVanillaQuatYRotation(mesh->orientation, 3.1415927f);  // half a turn: x and z change sides
  bcMeshGetStaticBounds(mesh, &box);
  EXPECT_TRUE(BoxIs(box, (const float[3]){7, 0, -2}, (const float[3]){11, 1, 2}, 1e-5f));
  const float motion[4] = {0, -1, 0, 1};
  bcMeshGetBounds(mesh, &box, motion, nullptr, nullptr);
  // Over a step the mesh is bounded by a sphere about its position that reaches the farthest
  // corner, (3, 1, 2) from the mesh origin. The motion then lowers only the bottom of the box by
  // 1.
  const float r = sqrtf(3 * 3 + 1 + 2 * 2);
  EXPECT_TRUE(BoxIs(box, (const float[3]){10 - r, -r - 1, -r}, (const float[3]){10 + r, r, r}));
}

// Every point of a generated primitive lies in its box at rest, and in its box over a step both where
// it starts and where the motion takes it, whatever the rotation.
TEST(Bounds, BoxesHoldTheirPrimitivesOverTheStep) {
  const Case cases[] = {Case::Random, Case::Degenerate, Case::Tiny};
  for (const Kind& kind : kKinds) {
    if (kind.type == EBCOLLISION_PLANE) continue;  // unbounded, above
    for (Case c : cases)
      for (uint32_t seed = 1; seed <= 40; seed++) {
        // Each primitive is used only within its own iteration, so the arena can be emptied before
        // the next one is generated.
        ArenaReset();
        // The generator depends only on the seed and the kind, so the names and seed in a failure
        // message are enough to repeat the case.
        Rng rng(seed * 31 + (uint32_t)kind.type);
        const void* prim = Generate(kind.type, c, rng);
        float motion[4], rotation[4], centre[4];
        rng.Point(motion, 3.0f);
        rng.Quat(rotation);
        rng.Point(centre, 2.0f);
        _TBCollisionAABox still, swept;
        StaticBox(kind.type, prim, &still);
        bColPrimBoundsList[kind.type](prim, &swept, motion, rotation, centre);
        for (int i = 0; i < 24; i++) {
          float p[4], moved[4];
          SamplePoint(kind.type, prim, rng.Range(0, 1), rng.Range(0, 1), rng.Range(0, 1), p);
          // Only x, y and z move; the fourth component of the motion is not a displacement. The
          // rotation goes to the bounds function alone, and the sampled points are not turned.
          for (int k = 0; k < 4; k++) moved[k] = p[k] + (k < 3 ? motion[k] : 0.0f);
          ASSERT_TRUE(Holds(still, p, 1e-4f)) << kind.name << " " << CaseName(c) << " seed " << seed;
          ASSERT_TRUE(Holds(swept, p, 1e-4f)) << kind.name << " " << CaseName(c) << " seed " << seed;
          ASSERT_TRUE(Holds(swept, moved, 1e-4f)) << kind.name << " " << CaseName(c) << " seed " << seed;
        }
      }
  }
}
