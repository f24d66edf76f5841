// Rays against a collision mesh of 10,000 triangles (a rolling height field), as a box tree and as a
// cell grid: short and long segments, half of them hitting; spheres resting on the box-tree field and
// sweeping down onto it; and oriented capsules against single triangles. Beside them, where Debian's
// Bullet is installed, the same queries on the same shapes in Bullet (its BVH triangle mesh, its convex
// sweep and contact pair tests, its GJK-EPA pair detector), and the ratio of the times (at or below 1:
// the collision library is at least as fast); the rays' ratios also from a run where the two take the
// same rays in turns.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bCollision/collCapsule.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collSphere.h"
#include "bMaths/maths.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "collMeshWriter.h"
#include "rayField.h"
#include "ratioReporter.h"

#ifdef QF_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#endif

namespace {

constexpr int kQuadsX = qftools::kRayFieldQuadsX, kQuadsZ = qftools::kRayFieldQuadsZ;  // 10,000 triangles
constexpr int kRays = 1024;
/// The rays' goal: at most half of Bullet's time.
constexpr double kRaysGoal = 0.5;

float Height(float x, float z) { return qftools::RayFieldHeight(x, z); }
std::vector<qftools::CollMeshTriangle> HeightField() { return qftools::RayFieldTriangles(); }

using Ray = qftools::RayFieldRay;
/// The rays over the field (half of them hit), the ray-records test's too.
std::vector<Ray> MakeRays(bool longRays) { return qftools::RayFieldRays(longRays, kRays); }

int gKeptBytes = 0;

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
  const int before = bkHeapFreeSpace();
  _TBCollisionMesh* mesh = bFixupCollisionMesh(p, (int)image.size());
  // What fixing the mesh up kept beside its image (the walks' working copy).
  gKeptBytes = before - bkHeapFreeSpace();
  return mesh;
}

/// Casts every ray at the mesh, asking for the nearest hits' times, impacts and normals; the number hit.
int CastRays(const _TBCollisionMesh* mesh, const std::vector<Ray>& rays) {
  int hits = 0;
  for (const Ray& r : rays) {
    _TBCollisionLine line = {{r.start[0], r.start[1], r.start[2], 1.0f}, {r.end[0], r.end[1], r.end[2], 1.0f}};
    _TBCollision found[4];
    hits += bcCollideLineMesh(&line, mesh, nullptr, nullptr, nullptr, BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL,
                              found, 4) > 0;
  }
  return hits;
}

void RaysAgainstMesh(benchmark::State& state, qftools::CollMeshLayout layout, bool longRays) {
  _TBCollisionMesh* mesh = LoadField(layout);
  if (!mesh) {
    state.SkipWithError("the mesh did not load");
    return;
  }
  const std::vector<Ray> rays = MakeRays(longRays);
  int hits = 0;
  for (auto _ : state) hits += CastRays(mesh, rays);
  benchmark::DoNotOptimize(hits);
  state.counters["rays/s"] = benchmark::Counter((double)state.iterations() * kRays, benchmark::Counter::kIsRate);
  state.counters["kept KB"] = (double)gKeptBytes / 1024.0;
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

// --- Spheres on the field, and capsules against triangles ---

constexpr int kSpheres = 1024;
constexpr float kBall = 0.5f;

struct Ball {
  float centre[3], motion[3];
};

/// Spheres over the field. Resting: sunk 0.1 into the surface below their centres. Sweeping: from 2 above
/// the surface, even ones moving down through it, odd ones stopping 1 short.
std::vector<Ball> MakeBalls(bool sweeping) {
  std::vector<Ball> balls;
  unsigned int s = 777;
  auto rnd = [&s](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kSpheres; i++) {
    Ball b;
    const float x = rnd(2.0f, kQuadsX - 2.0f), z = rnd(2.0f, kQuadsZ - 2.0f);
    b.centre[0] = x, b.centre[2] = z;
    b.centre[1] = Height(x, z) + (sweeping ? 2.0f : kBall - 0.1f);
    b.motion[0] = rnd(-0.5f, 0.5f), b.motion[2] = rnd(-0.5f, 0.5f);
    b.motion[1] = i % 2 == 0 ? -3.0f : -0.5f;
    balls.push_back(b);
  }
  return balls;
}

void SpheresOnMesh(benchmark::State& state, bool sweeping) {
  _TBCollisionMesh* mesh = LoadField(qftools::CollMeshLayout::BoxTree);
  if (!mesh) {
    state.SkipWithError("the mesh did not load");
    return;
  }
  const std::vector<Ball> balls = MakeBalls(sweeping);
  int hits = 0;
  for (auto _ : state) {
    for (const Ball& b : balls) {
      const _TBCollisionSphere sphere = {{{b.centre[0], b.centre[1], b.centre[2], 1.0f}}, kBall};
      const float motion[4] = {b.motion[0], b.motion[1], b.motion[2], 1.0f};
      _TBCollision found[4];
      hits += bcCollideSphereMesh(&sphere, mesh, sweeping ? motion : nullptr, nullptr, nullptr, 0x1F, found, 4) > 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs/s"] = benchmark::Counter((double)state.iterations() * kSpheres, benchmark::Counter::kIsRate);
  bDeleteCollisionMesh(mesh);
  bShutdownHeap();
}

void BM_SpheresRestingTree(benchmark::State& s) { SpheresOnMesh(s, false); }
void BM_SpheresSweepingTree(benchmark::State& s) { SpheresOnMesh(s, true); }
BENCHMARK(BM_SpheresRestingTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpheresSweepingTree)->Unit(benchmark::kMicrosecond);

constexpr int kCapsulePairs = 1024;

struct CapsulePair {
  _TBCollisionCapsule capsule;
  _TBCollisionTriangle triangle;
};

/// Capsules of random turn about a random triangle near them: about half of them touch it.
std::vector<CapsulePair> MakeCapsulePairs() {
  std::vector<CapsulePair> pairs;
  unsigned int s = 99;
  auto rnd = [&s](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kCapsulePairs; i++) {
    CapsulePair p;
    float axis[3] = {rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)};
    const float len = sqrtf(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) + 1e-6f;
    const float angle = rnd(0.0f, 3.14159f), sn = sinf(angle * 0.5f) / len;
    _TBCollisionCapsule& c = p.capsule;
    c.orientation[0] = axis[0] * sn, c.orientation[1] = axis[1] * sn, c.orientation[2] = axis[2] * sn;
    c.orientation[3] = cosf(angle * 0.5f);
    c.radius = rnd(0.2f, 0.6f);
    c.height = rnd(0.5f, 2.0f);
    c.base[0] = rnd(-1.2f, 1.2f), c.base[1] = rnd(-1.2f, 1.2f), c.base[2] = rnd(-1.2f, 1.2f), c.base[3] = 1.0f;
    _TBCollisionTriangle& t = p.triangle;
    for (int v = 0; v < 3; v++) {
      for (int k = 0; k < 3; k++) t.verts[v][k] = rnd(-2.0f, 2.0f);
      t.verts[v][3] = 1.0f;
    }
    float e1[3], e2[3];
    for (int k = 0; k < 3; k++) e1[k] = t.verts[1][k] - t.verts[0][k], e2[k] = t.verts[2][k] - t.verts[0][k];
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float nl = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-12f;
    for (int k = 0; k < 3; k++) t.normal[k] = n[k] / nl;
    t.normal[3] = 1.0f;
    pairs.push_back(p);
  }
  return pairs;
}

void BM_CapsuleTriangle(benchmark::State& state) {
  const std::vector<CapsulePair> pairs = MakeCapsulePairs();
  int hits = 0;
  for (auto _ : state) {
    for (const CapsulePair& p : pairs) {
      _TBCollision found[1];
      hits += bcCollideCapsuleTriangle(&p.capsule, &p.triangle, nullptr, nullptr, nullptr, 0x1F, found, 1);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs/s"] =
      benchmark::Counter((double)state.iterations() * kCapsulePairs, benchmark::Counter::kIsRate);
  state.counters["touching"] = (double)hits / (double)state.iterations() / kCapsulePairs;
}
BENCHMARK(BM_CapsuleTriangle)->Unit(benchmark::kMicrosecond);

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

/// The height field as Bullet's BVH triangle mesh in a collision world of its own (for the spheres;
/// the rays go to the shape itself).
struct BulletField {
  std::vector<btScalar> verts;
  std::vector<int> indices;
  btTriangleIndexVertexArray* array = nullptr;
  btBvhTriangleMeshShape* shape = nullptr;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  btCollisionObject object;
  BulletField() {
    const std::vector<qftools::CollMeshTriangle> tris = HeightField();
    for (const auto& t : tris)
      for (int v = 0; v < 3; v++) {
        indices.push_back((int)verts.size() / 3);
        for (int k = 0; k < 3; k++) verts.push_back(t.v[v][k]);
      }
    array = new btTriangleIndexVertexArray((int)tris.size(), indices.data(), 3 * sizeof(int), (int)verts.size() / 3,
                                           verts.data(), 3 * sizeof(btScalar));
    shape = new btBvhTriangleMeshShape(array, true);
    object.setCollisionShape(shape);
    world.addCollisionObject(&object);
  }
  ~BulletField() {
    world.removeCollisionObject(&object);
    delete shape;
    delete array;
  }
  int CastRays(const std::vector<Ray>& rays) {
    int hits = 0;
    for (const Ray& r : rays) {
      const btVector3 from(r.start[0], r.start[1], r.start[2]), to(r.end[0], r.end[1], r.end[2]);
      Nearest cb(from, to);
      shape->performRaycast(&cb, from, to);
      hits += cb.hit;
    }
    return hits;
  }
};

void RaysAgainstBullet(benchmark::State& state, bool longRays) {
  BulletField field;
  const std::vector<Ray> rays = MakeRays(longRays);
  int hits = 0;
  for (auto _ : state) hits += field.CastRays(rays);
  benchmark::DoNotOptimize(hits);
  state.counters["rays/s"] = benchmark::Counter((double)state.iterations() * kRays, benchmark::Counter::kIsRate);
}

void BM_RaysShortBullet(benchmark::State& s) { RaysAgainstBullet(s, false); }
void BM_RaysLongBullet(benchmark::State& s) { RaysAgainstBullet(s, true); }
BENCHMARK(BM_RaysShortBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysLongBullet)->Unit(benchmark::kMicrosecond);

/// The quartiles of each in-turns run's rounds, by name.
std::map<std::string, std::pair<double, double>>& RoundsSpread() {
  static std::map<std::string, std::pair<double, double>> m;
  return m;
}

// The ratio itself: the virtual cores of a shared machine change speed by up to 2x from one moment
// to the next, so the mesh and Bullet's take the same rays in turns, all of them each round, the one
// to go first alternating, and the ratio is the median of the rounds' ratios.
void RaysInTurns(benchmark::State& state, qftools::CollMeshLayout layout, bool longRays, const char* name) {
  constexpr int kRounds = 41, kPerRound = 8;
  _TBCollisionMesh* mesh = LoadField(layout);
  if (!mesh) {
    state.SkipWithError("the mesh did not load");
    return;
  }
  BulletField field;
  const std::vector<Ray> rays = MakeRays(longRays);
  std::vector<double> ratios;
  int hits = 0;
  for (auto _ : state) {
    for (int r = -1; r < kRounds; ++r) {
      double t[2];
      for (int turn = 0; turn < 2; ++turn) {
        const bool ours = (turn == 0) == (r % 2 == 0);
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kPerRound; ++k) hits += ours ? CastRays(mesh, rays) : field.CastRays(rays);
        t[ours ? 0 : 1] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      }
      if (r >= 0) ratios.push_back(t[0] / std::max(1e-12, t[1]));  // round -1 only warms both up
    }
  }
  benchmark::DoNotOptimize(hits);
  const double median = benchratio::MedianOf(ratios);
  state.counters["ratio"] = median;
  benchratio::InTurns()[name] = median;
  // The spread of the rounds: their lower and upper quartiles.
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) RoundsSpread()[name] = {ratios[ratios.size() / 4], ratios[ratios.size() * 3 / 4]};
  bDeleteCollisionMesh(mesh);
  bShutdownHeap();
}

void BM_RaysPaired(benchmark::State& s) {
  const bool longRays = s.range(0) & 1, cells = s.range(0) & 2;
  static const char* const names[] = {"BM_RaysShortTree", "BM_RaysLongTree", "BM_RaysShortCells", "BM_RaysLongCells"};
  RaysInTurns(s, cells ? qftools::CollMeshLayout::CellGrid : qftools::CollMeshLayout::BoxTree, longRays,
              names[s.range(0)]);
}
BENCHMARK(BM_RaysPaired)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);


struct AnyContact : btCollisionWorld::ContactResultCallback {
  int contacts = 0;
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                           int, int) override {
    contacts++;
    return 0;
  }
};

void SpheresOnBullet(benchmark::State& state, bool sweeping) {
  BulletField field;
  btSphereShape ball(kBall);
  ball.setMargin(0.0f);
  btCollisionObject sphere;
  sphere.setCollisionShape(&ball);
  const std::vector<Ball> balls = MakeBalls(sweeping);
  int hits = 0;
  for (auto _ : state) {
    for (const Ball& b : balls) {
      const btVector3 from(b.centre[0], b.centre[1], b.centre[2]);
      if (sweeping) {
        const btVector3 to = from + btVector3(b.motion[0], b.motion[1], b.motion[2]);
        btCollisionWorld::ClosestConvexResultCallback cb(from, to);
        field.world.convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), cb);
        hits += cb.hasHit();
      } else {
        sphere.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
        AnyContact cb;
        field.world.contactPairTest(&sphere, &field.object, cb);
        hits += cb.contacts > 0;
      }
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs/s"] = benchmark::Counter((double)state.iterations() * kSpheres, benchmark::Counter::kIsRate);
}

void BM_SpheresRestingBullet(benchmark::State& s) { SpheresOnBullet(s, false); }
void BM_SpheresSweepingBullet(benchmark::State& s) { SpheresOnBullet(s, true); }
BENCHMARK(BM_SpheresRestingBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpheresSweepingBullet)->Unit(benchmark::kMicrosecond);

void BM_CapsuleTriangleBullet(benchmark::State& state) {
  const std::vector<CapsulePair> pairs = MakeCapsulePairs();
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  int hits = 0;
  for (auto _ : state) {
    for (const CapsulePair& p : pairs) {
      const _TBCollisionCapsule& c = p.capsule;
      // Bullet's capsule stands on its centre along local Y, as ours does on its base.
      btCapsuleShape capsule(c.radius, c.height);
      _TBCollisionLine core;
      bcLineFromCapsule(&core, &c);
      const btVector3 centre((core.start[0] + core.end[0]) * 0.5f, (core.start[1] + core.end[1]) * 0.5f,
                             (core.start[2] + core.end[2]) * 0.5f);
      // Our matrix rows are the turned axes; Bullet's basis has them as columns.
      TBMatrix m;
      bmVanillaQuatToMatrix33(m, c.orientation);
      const btMatrix3x3 basis(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
      btTriangleShape tri(btVector3(p.triangle.verts[0][0], p.triangle.verts[0][1], p.triangle.verts[0][2]),
                          btVector3(p.triangle.verts[1][0], p.triangle.verts[1][1], p.triangle.verts[1][2]),
                          btVector3(p.triangle.verts[2][0], p.triangle.verts[2][1], p.triangle.verts[2][2]));
      tri.setMargin(0.0f);
      btGjkPairDetector detector(&capsule, &tri, &simplex, &epa);
      btGjkPairDetector::ClosestPointInput in;
      in.m_transformA = btTransform(basis, centre);
      in.m_transformB.setIdentity();
      btPointCollector out;
      detector.getClosestPoints(in, out, nullptr);
      hits += out.m_hasResult && out.m_distance <= 0.0f;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs/s"] =
      benchmark::Counter((double)state.iterations() * kCapsulePairs, benchmark::Counter::kIsRate);
  state.counters["touching"] = (double)hits / (double)state.iterations() / kCapsulePairs;
}
BENCHMARK(BM_CapsuleTriangleBullet)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<benchratio::Pair> pairs;
#ifdef QF_HAVE_BULLET
  for (const char* length : {"Short", "Long"})
    for (const char* layout : {"Tree", "Cells"})
      pairs.push_back(
          {std::string("BM_Rays") + length + layout, std::string("BM_Rays") + length + "Bullet", kRaysGoal});
  pairs.push_back({"BM_SpheresRestingTree", "BM_SpheresRestingBullet", 1.0});
  pairs.push_back({"BM_SpheresSweepingTree", "BM_SpheresSweepingBullet", 1.0});
  pairs.push_back({"BM_CapsuleTriangle", "BM_CapsuleTriangleBullet", 1.0});
#else
  printf("no baseline run (Bullet not installed): no ratio\n");
#endif
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef QF_HAVE_BULLET
  benchratio::PrintInTurns("in turns with Bullet (median of rounds)", kRaysGoal);
  for (const auto& [name, q] : RoundsSpread())
    printf("%-72s %4.2fx..%4.2fx\n", (name + ", in turns: quartiles of the rounds").c_str(), q.first, q.second);
#endif
  benchmark::Shutdown();
  return 0;
}
