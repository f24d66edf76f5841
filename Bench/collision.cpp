// Rays against a collision mesh of 10,000 triangles (a rolling height field), as a box tree and as a
// cell grid: short and long segments, half of them hitting; and box against box, upright and oriented,
// on pairs that overlap and pairs that lie apart. Beside them, where Debian's Bullet is installed, the
// same rays against the same triangles in Bullet's BVH triangle mesh and the same box pairs in Bullet's
// box-box detector, and the ratio of the times (at or below the goal: the collision code is at least
// that much faster).
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "bCollision/collAABox.h"
#include "bCollision/collBox.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "collMeshWriter.h"
#include "ratioReporter.h"

#ifdef QF_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#endif

namespace {

constexpr int kQuadsX = 100, kQuadsZ = 50;  // 2 x 100 x 50 = 10,000 triangles
constexpr float kSize = 1.0f;
constexpr int kRays = 1024;

float Height(float x, float z) { return 0.5f * sinf(x * 0.3f) + 0.4f * cosf(z * 0.45f); }

std::vector<qftools::CollMeshTriangle> HeightField() {
  std::vector<qftools::CollMeshTriangle> tris;
  for (int i = 0; i < kQuadsX; i++)
    for (int j = 0; j < kQuadsZ; j++) {
      const float x0 = i * kSize, z0 = j * kSize, x1 = x0 + kSize, z1 = z0 + kSize;
      const float a[3] = {x0, Height(x0, z0), z0}, b[3] = {x1, Height(x1, z0), z0};
      const float c[3] = {x1, Height(x1, z1), z1}, d[3] = {x0, Height(x0, z1), z1};
      const float* quad[2][3] = {{a, d, c}, {a, c, b}};  // both facing up
      for (auto& t : quad) {
        qftools::CollMeshTriangle tri;
        for (int v = 0; v < 3; v++) memcpy(tri.v[v], t[v], sizeof(tri.v[v]));
        tri.faceId = 1;
        tris.push_back(tri);
      }
    }
  return tris;
}

struct Ray {
  float start[3], end[3];
};

/// Rays over the field: even ones run down through the surface, odd ones stop short of it (or pass
/// beside the field), so that half of them hit.
std::vector<Ray> MakeRays(bool longRays) {
  std::vector<Ray> rays;
  unsigned int s = 4242;
  auto rnd = [&s](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kRays; i++) {
    Ray r;
    const float x = rnd(2.0f, kQuadsX - 2.0f), z = rnd(2.0f, kQuadsZ - 2.0f);
    const bool hit = i % 2 == 0;
    if (longRays) {
      // Slanted across a quarter of the field from high above.
      const float dx = rnd(-25.0f, 25.0f), dz = rnd(-12.0f, 12.0f);
      r.start[0] = x - dx, r.start[1] = 20.0f, r.start[2] = z - dz;
      r.end[0] = x + dx, r.end[1] = hit ? -20.0f : 1.5f, r.end[2] = z + dz;
    } else {
      r.start[0] = x, r.start[1] = Height(x, z) + 1.0f, r.start[2] = z;
      r.end[0] = x + rnd(-0.5f, 0.5f), r.end[1] = Height(x, z) + (hit ? -1.0f : 0.5f), r.end[2] = z + rnd(-0.5f, 0.5f);
    }
    rays.push_back(r);
  }
  return rays;
}

_TBCollisionMesh* LoadField(qftools::CollMeshLayout layout) {
  bInitCRCTable();
  if (bHeap.heapSize) bShutdownHeap();
  bInitHeap(nullptr, 16u * 1024u * 1024u);
  qftools::CollMeshOptions o;
  o.layout = layout;
  o.cellRes[0] = 32;
  o.cellRes[1] = 1;
  o.cellRes[2] = 16;
  std::vector<uint8_t> image = qftools::BuildCollisionMesh(HeightField(), o);
  unsigned char* p = (unsigned char*)bkHeapAlloc((unsigned)image.size() + 1, "Bench", 0, 0x2001);
  if (!p) return nullptr;
  memcpy(p, image.data(), image.size());
  return bFixupCollisionMesh(p, (int)image.size());
}

void RaysAgainstMesh(benchmark::State& state, qftools::CollMeshLayout layout, bool longRays) {
  _TBCollisionMesh* mesh = LoadField(layout);
  if (!mesh) {
    state.SkipWithError("the mesh did not load");
    return;
  }
  const std::vector<Ray> rays = MakeRays(longRays);
  int hits = 0;
  for (auto _ : state) {
    for (const Ray& r : rays) {
      _TBCollisionLine line = {{r.start[0], r.start[1], r.start[2], 1.0f}, {r.end[0], r.end[1], r.end[2], 1.0f}};
      _TBCollision found[4];
      hits += bcCollideLineMesh(&line, mesh, nullptr, nullptr, nullptr, BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL,
                                found, 4) > 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["rays/s"] = benchmark::Counter((double)state.iterations() * kRays, benchmark::Counter::kIsRate);
  bDeleteCollisionMesh(mesh);
  bShutdownHeap();
}

void BM_RaysShortTree(benchmark::State& s) { RaysAgainstMesh(s, qftools::CollMeshLayout::BoxTree, false); }
void BM_RaysLongTree(benchmark::State& s) { RaysAgainstMesh(s, qftools::CollMeshLayout::BoxTree, true); }
void BM_RaysShortCells(benchmark::State& s) { RaysAgainstMesh(s, qftools::CollMeshLayout::CellGrid, false); }
void BM_RaysLongCells(benchmark::State& s) { RaysAgainstMesh(s, qftools::CollMeshLayout::CellGrid, true); }
BENCHMARK(BM_RaysShortTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysLongTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysShortCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysLongCells)->Unit(benchmark::kMicrosecond);


// --- box against box ---

constexpr int kBoxPairs = 1024;

struct BoxPair {
  float centreA[3], centreB[3], halfA[3], halfB[3], turnA[4], turnB[4];
};

/// Pairs of boxes with half sizes 0.3 to 1: overlapping (centres within 0.8 of each other) or apart
/// (centres 4.5 apart), upright or turned at random.
std::vector<BoxPair> MakeBoxPairs(bool overlapping, bool turned) {
  std::vector<BoxPair> pairs;
  unsigned int s = overlapping ? 777u : 999u;
  auto rnd = [&s](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  auto quat = [&](float* q) {
    if (!turned) {
      q[0] = q[1] = q[2] = 0.0f;
      q[3] = 1.0f;
      return;
    }
    float len = 0.0f;
    for (int k = 0; k < 4; k++) {
      q[k] = rnd(-1.0f, 1.0f);
      len += q[k] * q[k];
    }
    len = sqrtf(len);
    for (int k = 0; k < 4; k++) q[k] /= len;
  };
  for (int i = 0; i < kBoxPairs; i++) {
    BoxPair p;
    for (int k = 0; k < 3; k++) {
      p.centreA[k] = rnd(-10.0f, 10.0f);
      p.centreB[k] = p.centreA[k] + (overlapping ? rnd(-0.8f, 0.8f) : (k == 0 ? 4.5f : rnd(-0.5f, 0.5f)));
      p.halfA[k] = rnd(0.3f, 1.0f);
      p.halfB[k] = rnd(0.3f, 1.0f);
    }
    quat(p.turnA);
    quat(p.turnB);
    pairs.push_back(p);
  }
  return pairs;
}

void BoxesAgainstBoxes(benchmark::State& state, bool overlapping, bool turned) {
  const std::vector<BoxPair> pairs = MakeBoxPairs(overlapping, turned);
  std::vector<_TBCollisionAABox> upright(kBoxPairs * 2);
  std::vector<_TBCollisionBox> oriented(kBoxPairs * 2);
  for (int i = 0; i < kBoxPairs; i++) {
    const BoxPair& p = pairs[i];
    for (int side = 0; side < 2; side++) {
      const float* c = side ? p.centreB : p.centreA;
      const float* h = side ? p.halfB : p.halfA;
      const float* q = side ? p.turnB : p.turnA;
      _TBCollisionAABox& a = upright[i * 2 + side];
      _TBCollisionBox& b = oriented[i * 2 + side];
      for (int k = 0; k < 3; k++) {
        a.min[k] = c[k] - h[k];
        a.max[k] = c[k] + h[k];
        b.position[k] = c[k];
        b.halfSize[k] = h[k];
      }
      a.min[3] = a.max[3] = b.position[3] = 1.0f;
      b.halfSize[3] = 0.0f;
      memcpy(b.orientation, q, sizeof(b.orientation));
    }
  }
  constexpr int kAsk = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION;
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBoxPairs; i++) {
      _TBCollision found[1];
      hits += turned ? bcCollideBoxBox(&oriented[i * 2], &oriented[i * 2 + 1], nullptr, nullptr, nullptr, kAsk, found, 1)
                     : bcCollideAABoxAABox(&upright[i * 2], &upright[i * 2 + 1], nullptr, nullptr, nullptr, kAsk,
                                           found, 1);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs/s"] = benchmark::Counter((double)state.iterations() * kBoxPairs, benchmark::Counter::kIsRate);
}

void BM_AABoxesOverlapping(benchmark::State& s) { BoxesAgainstBoxes(s, true, false); }
void BM_AABoxesApart(benchmark::State& s) { BoxesAgainstBoxes(s, false, false); }
void BM_BoxesOverlapping(benchmark::State& s) { BoxesAgainstBoxes(s, true, true); }
void BM_BoxesApart(benchmark::State& s) { BoxesAgainstBoxes(s, false, true); }
BENCHMARK(BM_AABoxesOverlapping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AABoxesApart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesOverlapping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesApart)->Unit(benchmark::kMicrosecond);

#ifdef QF_HAVE_BULLET
/// Bullet's ray callback that keeps the nearest hit.
struct Nearest : btTriangleRaycastCallback {
  Nearest(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
  bool hit = false;
  btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
    hit = true;
    return fraction;
  }
};

void RaysAgainstBullet(benchmark::State& state, bool longRays) {
  const std::vector<qftools::CollMeshTriangle> tris = HeightField();
  std::vector<btScalar> verts;
  std::vector<int> indices;
  for (const auto& t : tris)
    for (int v = 0; v < 3; v++) {
      indices.push_back((int)verts.size() / 3);
      for (int k = 0; k < 3; k++) verts.push_back(t.v[v][k]);
    }
  btTriangleIndexVertexArray array((int)tris.size(), indices.data(), 3 * sizeof(int), (int)verts.size() / 3,
                                   verts.data(), 3 * sizeof(btScalar));
  btBvhTriangleMeshShape shape(&array, true);
  const std::vector<Ray> rays = MakeRays(longRays);
  int hits = 0;
  for (auto _ : state) {
    for (const Ray& r : rays) {
      const btVector3 from(r.start[0], r.start[1], r.start[2]), to(r.end[0], r.end[1], r.end[2]);
      Nearest cb(from, to);
      shape.performRaycast(&cb, from, to);
      hits += cb.hit;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["rays/s"] = benchmark::Counter((double)state.iterations() * kRays, benchmark::Counter::kIsRate);
}

void BM_RaysShortBullet(benchmark::State& s) { RaysAgainstBullet(s, false); }
void BM_RaysLongBullet(benchmark::State& s) { RaysAgainstBullet(s, true); }
BENCHMARK(BM_RaysShortBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysLongBullet)->Unit(benchmark::kMicrosecond);

/// Counts the contacts Bullet's box-box detector reports.
struct CountContacts : btDiscreteCollisionDetectorInterface::Result {
  int contacts = 0;
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar) override { contacts++; }
};

void BoxesAgainstBullet(benchmark::State& state, bool overlapping, bool turned) {
  const std::vector<BoxPair> pairs = MakeBoxPairs(overlapping, turned);
  std::vector<btBoxShape> shapes;
  std::vector<btTransform> places;
  shapes.reserve(kBoxPairs * 2);
  for (const BoxPair& p : pairs)
    for (int side = 0; side < 2; side++) {
      const float* c = side ? p.centreB : p.centreA;
      const float* h = side ? p.halfB : p.halfA;
      const float* q = side ? p.turnB : p.turnA;
      shapes.emplace_back(btVector3(h[0], h[1], h[2]));
      shapes.back().setMargin(0.0f);
      places.emplace_back(btQuaternion(q[0], q[1], q[2], q[3]), btVector3(c[0], c[1], c[2]));
    }
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBoxPairs; i++) {
      btBoxBoxDetector detector(&shapes[i * 2], &shapes[i * 2 + 1]);
      btDiscreteCollisionDetectorInterface::ClosestPointInput in;
      in.m_transformA = places[i * 2];
      in.m_transformB = places[i * 2 + 1];
      CountContacts out;
      detector.getClosestPoints(in, out, nullptr);
      hits += out.contacts > 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs/s"] = benchmark::Counter((double)state.iterations() * kBoxPairs, benchmark::Counter::kIsRate);
}

void BM_AABoxesOverlappingBullet(benchmark::State& s) { BoxesAgainstBullet(s, true, false); }
void BM_AABoxesApartBullet(benchmark::State& s) { BoxesAgainstBullet(s, false, false); }
void BM_BoxesOverlappingBullet(benchmark::State& s) { BoxesAgainstBullet(s, true, true); }
void BM_BoxesApartBullet(benchmark::State& s) { BoxesAgainstBullet(s, false, true); }
BENCHMARK(BM_AABoxesOverlappingBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AABoxesApartBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesOverlappingBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesApartBullet)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<benchratio::Pair> pairs;
#ifdef QF_HAVE_BULLET
  for (const char* length : {"Short", "Long"})
    for (const char* layout : {"Tree", "Cells"})
      pairs.push_back({std::string("BM_Rays") + length + layout, std::string("BM_Rays") + length + "Bullet", 1.0});
  // box against box: at least twice as fast
  for (const char* kind : {"BM_AABoxes", "BM_Boxes"})
    for (const char* how : {"Overlapping", "Apart"})
      pairs.push_back({std::string(kind) + how, std::string(kind) + how + "Bullet", 0.5});
#else
  printf("no baseline run (Bullet not installed): no ratio\n");
#endif
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
