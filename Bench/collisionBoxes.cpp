// Box against box, upright and oriented, on pairs that overlap and pairs that lie apart. Beside them,
// where Debian's Bullet is installed, the same box pairs in Bullet's box-box detector, and the ratio of
// the times (at or below the goal of 0.5: the collision code is at least twice as fast).
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bCollision/collAABox.h"
#include "bCollision/collBox.h"
#include "ratioReporter.h"

#ifdef QF_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#endif

namespace {

// --- box against box ---

constexpr int kBoxPairs = 1024;

// Plain floats, from which both benchmark bodies build their own box types, so the two sides
// measure the same geometry. The turns are quaternions with the scalar last: no turn is 0, 0, 0,
// 1.
struct BoxPair {
  float centreA[3], centreB[3], halfA[3], halfB[3], turnA[4], turnB[4];
};

/// Pairs of boxes with half sizes 0.3 to 1: overlapping (centres within 0.8 of each other) or apart
/// (centres 4.5 apart), upright or turned at random.
std::vector<BoxPair> MakeBoxPairs(bool overlapping, bool turned) {
  std::vector<BoxPair> pairs;
  // Each kind has a fixed seed, so calls with the same arguments give the same pairs; the ratio to
  // Bullet depends on that.
  unsigned int s = overlapping ? 777u : 999u;
  auto rnd = [&s](float lo, float hi) {
    // The unsigned state wraps at 32 bits. Its upper 24 bits divided by 2^24 give a fraction from
    // 0 to just under 1: a state of 0x80000000 gives 0.5, the middle of the range.
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  auto quat = [&](float* q) {
    // Upright boxes draw no numbers here, so from the second pair on the upright and turned sets
    // differ in centres and sizes as well.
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
      // Apart pairs stay apart however they are turned: a half diagonal is at most sqrt(3), about
      // 1.73, so two boxes reach at most 3.46 towards each other, less than the 4.5 along x.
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
  // Box A of pair i sits at i * 2 and box B at i * 2 + 1. Both forms are filled before the timed
  // loop, so conversion costs nothing in the figures.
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
        // Centre 2 with half size 0.5 gives 1.5 to 2.5. The turn is left out, so these bounds
        // describe the pair only when turned is false, the one case that reads them.
        a.min[k] = c[k] - h[k];
        a.max[k] = c[k] + h[k];
        b.position[k] = c[k];
        b.halfSize[k] = h[k];
      }
      a.min[3] = a.max[3] = b.position[3] = 1.0f;
      b.halfSize[3] = 0.0f;
      // The size comes from the destination because q is a pointer, and sizeof(q) would give the
      // size of the pointer.
      memcpy(b.orientation, q, sizeof(b.orientation));
    }
  }
  // Asking for the contact's details, not just whether the boxes touch, sets the work that is
  // compared with Bullet's contact generation.
  constexpr int kAsk = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION;
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBoxPairs; i++) {
      _TBCollision found[1];
      // The flag is the same for a whole run, so this choice always goes one way. The last
      // argument matches the single slot in found.
      hits += turned ? bcCollideBoxBox(&oriented[i * 2], &oriented[i * 2 + 1], nullptr, nullptr, nullptr, kAsk, found, 1)
                     : bcCollideAABoxAABox(&upright[i * 2], &upright[i * 2 + 1], nullptr, nullptr, nullptr, kAsk,
                                           found, 1);
    }
  }
  // Using the sum keeps the compiler from treating the results as dead.
  benchmark::DoNotOptimize(hits);
  // The rate counter divides the total by the measured time: 2,000 iterations are 2,048,000 pairs,
  // and over half a second that is 4,096,000 pairs/s.
  state.counters["pairs/s"] = benchmark::Counter((double)state.iterations() * kBoxPairs, benchmark::Counter::kIsRate);
}

// The flags are overlapping, then turned. The function names matter: main builds the same strings
// to find each benchmark and its Bullet partner.
void BM_AABoxesOverlapping(benchmark::State& s) { BoxesAgainstBoxes(s, true, false); }
void BM_AABoxesApart(benchmark::State& s) { BoxesAgainstBoxes(s, false, false); }
void BM_BoxesOverlapping(benchmark::State& s) { BoxesAgainstBoxes(s, true, true); }
void BM_BoxesApart(benchmark::State& s) { BoxesAgainstBoxes(s, false, true); }
// One iteration covers 1,024 pairs, so a microsecond per iteration is close to a nanosecond per
// pair.
BENCHMARK(BM_AABoxesOverlapping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AABoxesApart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesOverlapping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxesApart)->Unit(benchmark::kMicrosecond);

#ifdef QF_HAVE_BULLET
/// Counts the contacts Bullet's box-box detector reports.
struct CountContacts : btDiscreteCollisionDetectorInterface::Result {
  // A new counter is made for each pair, so it starts from zero every time.
  int contacts = 0;
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar) override { contacts++; }
};

void BoxesAgainstBullet(benchmark::State& state, bool overlapping, bool turned) {
  const std::vector<BoxPair> pairs = MakeBoxPairs(overlapping, turned);
  std::vector<btBoxShape> shapes;
  std::vector<btTransform> places;
  // Room for all 2,048 shapes keeps the vector from moving those already built. The detectors take
  // pointers into it later, once it no longer grows.
  shapes.reserve(kBoxPairs * 2);
  for (const BoxPair& p : pairs)
    for (int side = 0; side < 2; side++) {
      const float* c = side ? p.centreB : p.centreA;
      const float* h = side ? p.halfB : p.halfA;
      const float* q = side ? p.turnB : p.turnA;
      shapes.emplace_back(btVector3(h[0], h[1], h[2]));
      // Bullet stores a box's half sizes less its margin; setMargin corrects them, so the outer
      // size stays h.
      shapes.back().setMargin(0.0f);
      places.emplace_back(btQuaternion(q[0], q[1], q[2], q[3]), btVector3(c[0], c[1], c[2]));
    }
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBoxPairs; i++) {
      // The detector, its input and the counter are built inside the timed loop, so their setup is
      // part of Bullet's time.
      btBoxBoxDetector detector(&shapes[i * 2], &shapes[i * 2 + 1]);
      btDiscreteCollisionDetectorInterface::ClosestPointInput in;
      in.m_transformA = places[i * 2];
      in.m_transformB = places[i * 2 + 1];
      CountContacts out;
      detector.getClosestPoints(in, out, nullptr);
      // One pair can give several contacts; the comparison counts it once, so four contacts still
      // add 1.
      hits += out.contacts > 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["pairs/s"] = benchmark::Counter((double)state.iterations() * kBoxPairs, benchmark::Counter::kIsRate);
}

// Upright pairs go through the same general detector with identity turns, so the upright baseline
// is not a special upright test.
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
  // Initialize has already removed the flags it knows from argv, so whatever is left is a mistake
  // and ends the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<benchratio::Pair> pairs;
#ifdef QF_HAVE_BULLET
  // box against box: at least twice as fast
  for (const char* kind : {"BM_AABoxes", "BM_Boxes"})
    for (const char* how : {"Overlapping", "Apart"})
      pairs.push_back({std::string(kind) + how, std::string(kind) + how + "Bullet", 0.5});
#else
  // The pair list stays empty here, while the library's own benchmarks still run and report.
  printf("no baseline run (Bullet not installed): no ratio\n");
#endif
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
