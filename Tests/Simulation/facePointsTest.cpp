// The corners of two boxes' face overlap, as the contact rings take them: bit for bit those of a plain
// polygon clip (the incident face cut side by side, every corner's distance taken afresh at each
// side), over a table of poses and many near-aligned stacks, whether the boxes' kept turn matrices are
// used, stale or absent; and written over the record when it is the first scratch record.
#include <math.h>
#include <string.h>

#include <utility>

#include "../../Corvid/Common/Src/bCollision/colTestInternal.h"
#include "../../Corvid/Common/Src/bCollision/colWide512.h"
#include "sceneFixture.h"

namespace {

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// The plain clip: the same choices of faces and points, written as directly as they read.
int PlainFacePoints(const _TBSimulation* sim, const _TBBody* b1, const _TBBody* b2, const _TBCollision* record,
                    _TBCollision* out) {
  if (b1->collision->type != EBBODY_BOX || b2->collision->type != EBBODY_BOX) return 0;
  const _TBCollisionBox* box[2] = {b1->worldCollision.box, b2->worldCollision.box};
  const float* n = record->normal;
  float axes[2][3][4];
  int best[2] = {0, 0};
  float along[2] = {0, 0};
  for (int b = 0; b < 2; b++) {
    TBMatrix m;
    bmVanillaQuatToMatrix33(m, box[b]->orientation);
    for (int k = 0; k < 3; k++) {
      for (int c = 0; c < 3; c++) axes[b][k][c] = m[k][c];
      axes[b][k][3] = 1;
      const float d = fabsf(Dot3(axes[b][k], n));
      if (d > along[b]) along[b] = d, best[b] = k;
    }
  }
  if (fmaxf(along[0], along[1]) < 0.9f) return 0;
  const int ref = along[1] >= along[0] ? 1 : 0, inc = 1 - ref;
  float u[3];
  for (int c = 0; c < 3; c++) u[c] = n[c] * (ref == 1 ? 1.0f : -1.0f);
  const int k = best[ref];
  const float sk = Dot3(axes[ref][k], u) > 0 ? 1.0f : -1.0f;
  float refCentre[3];
  for (int c = 0; c < 3; c++) refCentre[c] = box[ref]->position[c] + axes[ref][k][c] * (sk * box[ref]->halfSize[k]);
  const int i1 = (k + 1) % 3, i2 = (k + 2) % 3;
  int kk = 0;
  float most = -1;
  for (int j = 0; j < 3; j++) {
    const float d = fabsf(Dot3(axes[inc][j], u));
    if (d > most) most = d, kk = j;
  }
  const float sj = Dot3(axes[inc][kk], u) > 0 ? -1.0f : 1.0f;
  const int j1 = (kk + 1) % 3, j2 = (kk + 2) % 3;
  float polyA[16][4], polyB[16][4];
  float (*poly)[4] = polyA;
  float (*next)[4] = polyB;
  int count = 4;
  static const float kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int v = 0; v < 4; v++) {
    for (int c = 0; c < 3; c++) {
      float p = box[inc]->position[c] + axes[inc][kk][c] * (sj * box[inc]->halfSize[kk]);
      p = p + axes[inc][j1][c] * (kSigns[v][0] * box[inc]->halfSize[j1]);
      poly[v][c] = p + axes[inc][j2][c] * (kSigns[v][1] * box[inc]->halfSize[j2]);
    }
    poly[v][3] = 1;
  }
  const int sides[2] = {i1, i2};
  for (int side = 0; side < 4 && count > 0; side++) {
    const float* a = axes[ref][sides[side / 2]];
    const float sign = side % 2 ? -1.0f : 1.0f, limit = box[ref]->halfSize[sides[side / 2]];
    const float centre = Dot3(box[ref]->position, a);
    float beyond[16];
    bool inside = true;
    for (int v = 0; v < count; v++) {
      beyond[v] = sign * (Dot3(poly[v], a) - centre) - limit;
      inside = inside && beyond[v] < 0;
    }
    if (inside) continue;
    int made = 0;
    for (int v = 0; v < count; v++) {
      const int w = (v + 1) % count;
      const float dp = beyond[v], dq = beyond[w];
      if (dp <= 0 && made < 16) memcpy(next[made++], poly[v], sizeof(poly[v]));
      if ((dp < 0) != (dq < 0) && dp != dq && made < 16) {
        const float t = dp / (dp - dq);
        for (int c = 0; c < 3; c++) next[made][c] = poly[v][c] + t * (poly[w][c] - poly[v][c]);
        next[made++][3] = 1;
      }
    }
    count = made;
    std::swap(poly, next);
  }
  const float reach = 0.02f * (sim->unitDistanceInWorldScale > 0 ? sim->unitDistanceInWorldScale : 1.0f);
  float depth[16];
  int kept = 0;
  for (int v = 0; v < count; v++) {
    const float d[3] = {refCentre[0] - poly[v][0], refCentre[1] - poly[v][1], refCentre[2] - poly[v][2]};
    const float below = Dot3(d, u);
    if (below < -reach) continue;
    memcpy(poly[kept], poly[v], sizeof(poly[v]));
    depth[kept++] = below > 0 ? below : 0.0f;
  }
  if (kept < 2) return 0;
  const int limit = sim->maxPointsPerContact < 4 ? sim->maxPointsPerContact : 4;
  int chosen[4], taken = 0;
  bool used[16] = {};
  int deepest = 0;
  for (int v = 1; v < kept; v++)
    if (depth[v] > depth[deepest]) deepest = v;
  chosen[taken++] = deepest, used[deepest] = true;
  float nearest[16];
  for (int v = 0; v < kept; v++) nearest[v] = 1e30f;
  while (taken < limit && taken < kept) {
    const float* last = poly[chosen[taken - 1]];
    int far = -1;
    float farthest = -1;
    for (int v = 0; v < kept; v++) {
      if (used[v]) continue;
      const float x = poly[v][0] - last[0], y = poly[v][1] - last[1], z = poly[v][2] - last[2];
      const float d = x * x + y * y + z * z;
      if (d < nearest[v]) nearest[v] = d;
      if (nearest[v] > farthest) farthest = nearest[v], far = v;
    }
    if (far < 0) break;
    chosen[taken++] = far, used[far] = true;
  }
  for (int t = 0; t < taken; t++) {
    out[t] = *record;
    memcpy(out[t].impact, poly[chosen[t]], sizeof(out[t].impact));
    out[t].penetration = depth[chosen[t]];
    out[t].flags &= ~BSIMCOLL_DUPLICATE;
  }
  return taken;
}

/// A unit quaternion turning by angle about the (normalised) axis.
void AxisAngle(float* q, float x, float y, float z, float angle) {
  const float l = sqrtf(x * x + y * y + z * z), s = sinf(angle / 2) / l;
  q[0] = x * s, q[1] = y * s, q[2] = z * s, q[3] = cosf(angle / 2);
}

class FacePoints : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World();
  }
  /// A static box of half sizes (hx, hy, hz) at p.
  _TBBody* StaticBox(const float* p, float hx, float hy, float hz) {
    _TBCollisionBox box;
    memset(&box, 0, sizeof(box));
    box.position[3] = 1, box.orientation[3] = 1;
    box.halfSize[0] = hx, box.halfSize[1] = hy, box.halfSize[2] = hz, box.halfSize[3] = 1;
    _TBBody* b = Body(Geom(EBBODY_BOX, box, 0), p, nullptr, BBODYFLAG_DELETEWITHSIMULATION);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  static void Place(_TBBody* b, const float* p, const float* q) {
    bcBodySetOrientation(b, q, EBBODYPOSREF_ORIGIN);
    bBodySetPosition(b, p, EBBODYPOSREF_ORIGIN, 0);
    bcBodySetWorldCollisionGeometry(b, p, q, 0);
  }
  /// The pair's record from the box test, then the face points both ways; the count, -1 when the boxes
  /// are apart.
  int Compare(_TBBody* b1, _TBBody* b2, bool recordFirst = false) {
    _TBCollision record;
    memset(&record, 0, sizeof(record));
    if (bSimulationCollide(b1, b2, nullptr, nullptr, nullptr, 0x56, &record, 1) <= 0) return -1;
    record.flags |= BSIMCOLL_DUPLICATE;
    _TBCollision want[4];
    const int expected = PlainFacePoints(sim_, b1, b2, &record, want);
    const _TBCollision* in = &record;
    if (recordFirst) {
      sim_->newCollisions[0] = record;
      in = &sim_->newCollisions[0];
    }
    const int got = BoxFacePoints(sim_, b1, b2, in);
    EXPECT_EQ(got, expected);
    for (int t = 0; t < got && t < expected; t++) {
      SCOPED_TRACE(t);
      EXPECT_EQ(memcmp(sim_->newCollisions[t].impact, want[t].impact, sizeof(want[t].impact)), 0);
      EXPECT_EQ(memcmp(&sim_->newCollisions[t].penetration, &want[t].penetration, sizeof(float)), 0);
      EXPECT_EQ(memcmp(sim_->newCollisions[t].normal, record.normal, sizeof(record.normal)), 0);
      EXPECT_EQ(sim_->newCollisions[t].flags & BSIMCOLL_DUPLICATE, 0u);
    }
    return got;
  }
};

TEST_F(FacePoints, AgreeWithThePlainClipOverATableOfPoses) {
  constexpr int kAny = -2;
  struct Case {
    const char* name;
    float lower[3], lowerHalf[3];  // a static box
    float upper[3], axis[3], angle;  // a unit cube over it, turned
    int points;  // the count expected, -1 apart, kAny only the agreement checked
  };
  const Case cases[] = {
      {"squarely stacked", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0.99f, 0}, {0, 1, 0}, 0, 4},
      {"shifted along x", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.99f, 0}, {0, 1, 0}, 0, 4},
      {"shifted across both sides", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.99f, -0.3f}, {0, 1, 0}, 0, 4},
      {"a slight turn about y (an octagon)", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0.99f, 0}, {0, 1, 0}, 0.05f, 4},
      {"an eighth turn about y", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0.99f, 0}, {0, 1, 0}, 0.785f, 4},
      {"a slight tilt", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0.995f, 0}, {1, 0, 0.3f}, 0.02f, 4},
      {"on a wide floor box", {0, -0.5f, 0}, {10, 0.5f, 10}, {1, 0.49f, 2}, {0, 1, 0}, 0.3f, 4},
      {"hanging over a floor's edge", {0, -0.5f, 0}, {10, 0.5f, 10}, {9.8f, 0.49f, 0}, {0, 1, 0}, 0.1f, 4},
      {"on its edge", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 1.2f, 0}, {0, 0, 1}, 0.785f, kAny},
      {"apart", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 3, 0}, {0, 1, 0}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _TBBody* lower = StaticBox(c.lower, c.lowerHalf[0], c.lowerHalf[1], c.lowerHalf[2]);
    _TBBody* upper = BoxBody(0, 5, 0);
    float q[4];
    AxisAngle(q, c.axis[0], c.axis[1], c.axis[2], c.angle);
    const float p[4] = {c.upper[0], c.upper[1], c.upper[2], 1};
    Place(upper, p, q);
    const int n = Compare(upper, lower);
    if (c.points != kAny) {
      EXPECT_EQ(n, c.points);
    }
    // The same pair the other way round: the reference face on the other body.
    const int m = Compare(lower, upper);
    if (c.points != kAny) {
      EXPECT_EQ(m, c.points);
    }
    bcSimulationRemoveBody(sim_, upper);
    bcSimulationRemoveBody(sim_, lower);
    bcBodyDelete(upper, 0);
    bcBodyDelete(lower, 0);
  }
}

// Many stacked cubes near alignment, as a settling stack has them: small turns about every axis and
// small offsets, with the turn matrices each body kept, with none kept, and with the world copy turned
// after its build (the kept matrix no longer the copy's); the record also as the first scratch record,
// and two points at most.
TEST_F(FacePoints, AgreeWithThePlainClipForNearAlignedCubes) {
  _TBBody* a = BoxBody(0, 0.5f, 0);
  _TBBody* b = BoxBody(0, 1.5f, 0);
  unsigned int seed = 12345;
  auto random = [&](float scale) {
    seed = seed * 1664525u + 1013904223u;
    return scale * ((float)(seed >> 8) / (float)(1u << 24) * 2 - 1);
  };
  int faces = 0;
  for (int i = 0; i < 400; i++) {
    SCOPED_TRACE(i);
    float qa[4], qb[4];
    AxisAngle(qa, random(1), random(1), random(1), random(0.05f));
    AxisAngle(qb, random(1), random(1), random(1), random(0.05f));
    const float pa[4] = {random(0.05f), 0.5f, random(0.05f), 1};
    const float pb[4] = {random(0.4f), 1.49f + random(0.01f), random(0.4f), 1};
    Place(a, pa, qa);
    Place(b, pb, qb);
    switch (i % 4) {
      case 1:
        a->worldBuild.kept = b->worldBuild.kept = 0;
        break;
      case 2: {
        // Turned after the build: the kept matrix stands for another orientation.
        float t[4];
        AxisAngle(t, 0, 1, 0, 0.01f);
        bmVanillaQuatMultiply(b->worldCollision.box->orientation, b->worldCollision.box->orientation, t);
        break;
      }
      default:
        break;
    }
    sim_->maxPointsPerContact = i % 8 == 7 ? 2 : 16;
    const int n = Compare(b, a, i % 3 == 0);
    if (n > 0) faces++;
  }
  sim_->maxPointsPerContact = 16;
  EXPECT_GT(faces, 300) << "the poses touch over a face";
}

// The wide form of the face points and of the box test before them (where the CPU has it, and its AVX-512
// copy where the CPU has that) against the baseline forms, over stacked cubes near alignment and cubes in
// any pose on a wide floor box: the same records and points, bit for bit.
TEST_F(FacePoints, WideFormGivesTheBaselineBits) {
  if (!bcol::wideBoxTests) GTEST_SKIP() << "no AVX2 on this CPU: only the baseline form runs";
  const float floorAt[4] = {0, -0.5f, 0, 1};
  _TBBody* floor = StaticBox(floorAt, 10, 0.5f, 10);
  _TBBody* a = BoxBody(0, 0.5f, 0);
  _TBBody* b = BoxBody(0, 1.5f, 0);
  unsigned int seed = 777;
  auto random = [&](float scale) {
    seed = seed * 1664525u + 1013904223u;
    return scale * ((float)(seed >> 8) / (float)(1u << 24) * 2 - 1);
  };
  struct Out {
    int records, points;
    _TBCollision record, point[4];
  };
  const bool has512 = bcol::wide512;
  auto run = [&](bool wide, bool w512, _TBBody* b1, _TBBody* b2) {
    bcol::wideBoxTests = wide, bcol::wide512 = w512;
    Out out;
    memset(&out, 0, sizeof(out));
    out.records = bSimulationCollide(b1, b2, nullptr, nullptr, nullptr, 0x56, &out.record, 1);
    if (out.records <= 0) return out;
    memset(sim_->newCollisions, 0x5A, 4 * sizeof(_TBCollision));
    out.points = BoxFacePoints(sim_, b1, b2, &out.record);
    memcpy(out.point, sim_->newCollisions, sizeof(out.point));
    return out;
  };
  int faces = 0;
  for (int i = 0; i < 600; i++) {
    SCOPED_TRACE(i);
    float qa[4], qb[4];
    const bool stacked = i % 2 == 0;
    AxisAngle(qa, random(1), random(1), random(1), random(stacked ? 0.05f : 3.2f));
    AxisAngle(qb, random(1), random(1), random(1), random(stacked ? 0.05f : 3.2f));
    const float pa[4] = {random(0.05f), stacked ? 0.5f : 0.5f + random(0.4f), random(0.05f), 1};
    const float pb[4] = {random(0.4f), 1.49f + random(0.01f), random(0.4f), 1};
    Place(a, pa, qa);
    Place(b, pb, qb);
    _TBBody* pairs[3][2] = {{b, a}, {a, b}, {a, floor}};
    for (auto& pair : pairs) {
      const Out base = run(false, false, pair[0], pair[1]);
      for (bool w512 : {false, has512}) {
        SCOPED_TRACE(w512 ? "AVX-512" : "AVX2");
        const Out wide = run(true, w512, pair[0], pair[1]);
        ASSERT_EQ(base.records, wide.records);
        if (base.records <= 0) continue;
        EXPECT_EQ(memcmp(&base.record, &wide.record, sizeof(base.record)), 0);
        ASSERT_EQ(base.points, wide.points);
        EXPECT_EQ(memcmp(base.point, wide.point, sizeof(base.point)), 0);
      }
      faces += base.points > 0;
    }
  }
  bcol::wideBoxTests = true, bcol::wide512 = has512;
  EXPECT_GT(faces, 600) << "the poses touch over a face";
}

}  // namespace

// The choice of points at every limit a world may set, over poses whose region keeps all four corners
// within reach of the face, three (a corner of the upper cube lifted off it) or two (an edge lifted).
TEST_F(FacePoints, AgreeWithThePlainClipAtEveryPointLimit) {
  struct Case {
    const char* name;
    float lowerHalf;  // of the static box's x and z
    float upper[3], axis[3], angle;
    int reachable;  // corners of the region within reach of the face
  };
  const Case cases[] = {
      // Inside a wider face, square to it: every depth ties, as do the last two corners' distances.
      {"flat and square on a wider face", 1.0f, {0, 0.99f, 0}, {0, 1, 0}, 0, 4},
      {"flat, shifted across a side", 0.5f, {0.3f, 0.99f, 0}, {0, 1, 0}, 0, 4},
      {"flat, shifted across two sides", 0.5f, {0.2f, 0.99f, -0.3f}, {0, 1, 0}, 0, 4},
      {"a corner lifted", 1.0f, {0.1f, 1.0f, 0}, {1, 0, 0.4f}, 0.05f, 3},
      {"an edge lifted", 1.0f, {0, 1.0f, 0.1f}, {1, 0, 0}, 0.08f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float lowerAt[4] = {0, 0, 0, 1};
    _TBBody* lower = StaticBox(lowerAt, c.lowerHalf, 0.5f, c.lowerHalf);
    _TBBody* upper = BoxBody(0, 5, 0);
    float q[4];
    AxisAngle(q, c.axis[0], c.axis[1], c.axis[2], c.angle);
    const float p[4] = {c.upper[0], c.upper[1], c.upper[2], 1};
    Place(upper, p, q);
    for (int limit = 1; limit <= 5; limit++) {
      SCOPED_TRACE(limit);
      sim_->maxPointsPerContact = limit;
      const int points = limit < 2 ? 1 : (c.reachable < limit ? c.reachable : limit);
      EXPECT_EQ(Compare(upper, lower), points);
      EXPECT_EQ(Compare(lower, upper, true), points);
    }
    sim_->maxPointsPerContact = 16;
    bcSimulationRemoveBody(sim_, upper);
    bcSimulationRemoveBody(sim_, lower);
    bcBodyDelete(upper, 0);
    bcBodyDelete(lower, 0);
  }
}
