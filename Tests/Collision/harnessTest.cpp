// The pair-test harness run over what exists of the table: the adapter cells (with the box stand-in as
// every member test) and the ALWAYS test. Each pair-test area adds its own cells to these runs.
#include <memory>
#include <vector>

#include "pairHarness.h"

using namespace pairharness;

namespace {

typedef ScopedCell<TBCollideFunc> Cell;

template <EBCollisionType K>
void InstallMemberStubs(std::vector<std::unique_ptr<Cell>>& cells) {
  cells.emplace_back(new Cell(&bColPrimTriFuncList[K], BoxStub<K, EBCOLLISION_TRIANGLE>));
  cells.emplace_back(new Cell(&bColTriPrimFuncList[K], BoxStub<EBCOLLISION_TRIANGLE, K>));
  if (K != EBCOLLISION_PLANE) cells.emplace_back(new Cell(&bColPrimSphereFuncList[K], BoxStub<K, EBCOLLISION_SPHERE>));
  cells.emplace_back(new Cell(&bColSpherePrimFuncList[K], BoxStub<EBCOLLISION_SPHERE, K>));
}

template <EBCollisionType... Ks>
void InstallAll(std::vector<std::unique_ptr<Cell>>& cells) {
  (InstallMemberStubs<Ks>(cells), ...);
}

// Kinds that are tested through an adapter. The bounded plane counts as one because its cells hold
// the triangle list's functions.
bool IsCompound(EBCollisionType t) {
  return t == EBCOLLISION_TRILIST || t == EBCOLLISION_BOUNDEDPLANE || t == EBCOLLISION_SPHERELIST;
}

/// The member tests of the primitive kinds are the box stand-in, so that a fault found here is the adapter's
/// and not a kind's own test.
class AdapterHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAll<EBCOLLISION_POINT, EBCOLLISION_LINE, EBCOLLISION_TRIANGLE, EBCOLLISION_PLANE, EBCOLLISION_AACYLINDER,
               EBCOLLISION_CYLINDER, EBCOLLISION_AABOX, EBCOLLISION_BOX, EBCOLLISION_SPHERE, EBCOLLISION_AACAPSULE,
               EBCOLLISION_CAPSULE, EBCOLLISION_AACONE, EBCOLLISION_CONE>(cells_);
  }
  void TearDown() override { cells_.clear(); }
  std::vector<std::unique_ptr<Cell>> cells_;
};

/// The step arguments of one checked call, varied by the generator.
struct Step {
  float motion[4], rotation[4], centre[4];
  // Null, or pointing into this Step's own arrays. The Step must therefore outlive the call, and a
  // copy would still point at the first one's arrays.
  const float *m, *r, *c;
  int flags, max;
  void Pick(Rng& rng) {
    // Some sets ask for only part of the result, which lets CheckContract notice fields written
    // without being asked for.
    static const int kFlags[] = {0x1F, 0x1F | BCOLLFLAG_BOOLEAN, BCOLLFLAG_TIME | BCOLLFLAG_NORMAL,
                                 0x1F | BCOLLFLAG_RAWNORMAL, 0x1F | 0x800000, BCOLLFLAG_PENETRATION};
    rng.Point(motion, 3.0f);
    rng.Quat(rotation);
    rng.Point(centre, 2.0f);
    // Shapes 1 and 3 give a motion, 2 a rotation and 0 neither, so the two never come together. A
    // centre is drawn separately and may be present without a rotation.
    const int shape = rng.Below(4);
    m = shape & 1 ? motion : nullptr;
    r = shape == 2 ? rotation : nullptr;
    c = rng.Below(2) ? centre : nullptr;
    flags = kFlags[rng.Below(6)];
    max = 1 + rng.Below(4);
  }
};

const Case kAllCases[] = {Case::Random, Case::Touching, Case::Nested, Case::Degenerate, Case::Tiny};

}  // namespace

// Tries each filled cell with a compound on at least one side, in five kinds of case with six
// seeds each. Flags and capacity vary with the Step, so small capacities and partial requests are
// covered too.
TEST_F(AdapterHarness, EveryAdapterCellKeepsTheContract) {
  int checked = 0, hits = 0;
  for (const Kind& ka : kKinds)
    for (const Kind& kb : kKinds) {
      if (!IsCompound(ka.type) && !IsCompound(kb.type)) continue;
      const TBCollideFunc f = bColFuncList[(ka.type << 5) | kb.type];
      if (!f) continue;
      for (Case c : kAllCases)
        for (uint32_t seed = 1; seed <= 6; seed++) {
          ArenaReset();
          // The seed mixes in both types, so each cell gets its own sequence and a failure can be
          // repeated from the names and seed in the message. Types 2 and 3 with seed 1 give 977 +
          // 67 = 1044.
          Rng rng(seed * 977u + (uint32_t)(ka.type * 32 + kb.type));
          void *a, *b;
          GeneratePair(ka.type, kb.type, c, rng, &a, &b);
          Step s;
          s.Pick(rng);
          const PairCall call = {f, a, b, s.m, s.r, s.c, s.flags, s.max};
          int n = 0;
          ASSERT_TRUE(CheckContract(call, &n)) << ka.name << " against " << kb.name << ", " << CaseName(c) << ", seed "
                                               << seed;
          checked++;
          // Counts calls that hit, not contacts, so that it compares with checked: 600 calls would
          // need at least 61 hits.
          hits += n > 0;
        }
    }
  EXPECT_GT(checked, 0);
  EXPECT_GT(hits, checked / 10);  // the cases reach contacts, not only misses
}

// Runs a cell and its mirror on the same pair. The Step supplies only the movement; flags are
// fixed at 0x1F and the capacity at 32, because adapters keep the first hits in loop order and a
// small capacity could leave the two orders with different contacts.
TEST_F(AdapterHarness, AdapterPairsAgreeUnderRoleSwap) {
  const Case cases[] = {Case::Random, Case::Touching, Case::Tiny};  // nested boxes share a centre: no normal
  for (const Kind& ka : kKinds)
    for (const Kind& kb : kKinds) {
      if (!IsCompound(ka.type) && !IsCompound(kb.type)) continue;
      const TBCollideFunc ab = bColFuncList[(ka.type << 5) | kb.type], ba = bColFuncList[(kb.type << 5) | ka.type];
      if (!ab || !ba) continue;
      for (Case c : cases)
        for (uint32_t seed = 1; seed <= 6; seed++) {
          ArenaReset();
          Rng rng(seed * 131u + (uint32_t)(ka.type * 32 + kb.type));
          void *a, *b;
          GeneratePair(ka.type, kb.type, c, rng, &a, &b);
          Step s;
          s.Pick(rng);
          ASSERT_TRUE(CheckRoleSwap(ab, ba, ka.type, a, b, s.m, s.r, s.c, 0x1F, 32, 1e-4f))
              << ka.name << " against " << kb.name << ", " << CaseName(c) << ", seed " << seed;
        }
    }
}

TEST(PairHarness, AlwaysTestKeepsTheContract) {
  Rng rng(7);
  char geometry[64] = {};
  for (int i = 0; i < 64; i++) {
    Step s;
    s.Pick(rng);
    const PairCall call = {&bcCollideTrue, geometry, geometry, s.m, s.r, s.c, s.flags, s.max};
    int n = 0;
    ASSERT_TRUE(CheckContract(call, &n));
    // Pick gives a capacity of at least 1, so the single record always fits.
    EXPECT_EQ(n, 1);
  }
}

// The checkers themselves catch the faults they exist for.
namespace {

int WritesPastCapacity(const void*, const void*, const float*, const float*, const float*, int,
                       _TBCollision* collisionInfo, int maxCollisions) {
  // Touches the record just behind the capacity and otherwise reports a full result.
  collisionInfo[maxCollisions].time = 0.0f;
  return maxCollisions;
}
int WritesUnasked(const void*, const void*, const float*, const float*, const float*, int,
                  _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions < 1) return 0;
  // Harmless when penetration is requested; the test below asks for the time alone, which makes
  // this write a breach.
  collisionInfo[0].penetration = 0.0f;
  return 1;
}
int StartFlagWhenStatic(const void*, const void*, const float*, const float*, const float*, int,
                        _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions < 1) return 0;
  // Claims a contact at the start of a movement, though the test below passes no motion or
  // rotation.
  collisionInfo[0].flags = BCOLLRESULT_ATSTART;
  return 1;
}
int NormalWithoutW(const void*, const void*, const float*, const float*, const float*, int,
                   _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions < 1) return 0;
  // The direction is valid but w is 0, where a normal must carry 1.
  const float n[4] = {0, 1, 0, 0};
  memcpy(collisionInfo[0].normal, n, sizeof(n));
  return 1;
}
// Swapping the bodies should reverse the normal. This one answers 0, 1, 0 in both orders, so each
// call looks fine alone and only CheckRoleSwap can object.
int SameNormalBothWays(const void*, const void*, const float*, const float*, const float*, int,
                       _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions < 1) return 0;
  const float n[4] = {0, 1, 0, 1};
  memcpy(collisionInfo[0].normal, n, sizeof(n));
  collisionInfo[0].time = 0.0f;
  return 1;
}

}  // namespace

TEST(PairHarness, CheckersCatchBrokenTests) {
  char geometry[64] = {};
  const struct {
    TBCollideFunc f;
    int flags;
  } broken[] = {{WritesPastCapacity, 0x1F}, {WritesUnasked, BCOLLFLAG_TIME}, {StartFlagWhenStatic, 0x1F},
                {NormalWithoutW, BCOLLFLAG_NORMAL}};
  // Each fault is paired with flags that expose it, and the capacity of 2 leaves room for the
  // single record three of them write.
  for (const auto& b : broken) {
    const PairCall call = {b.f, geometry, geometry, nullptr, nullptr, nullptr, b.flags, 2};
    EXPECT_FALSE(CheckContract(call));
  }
  const float motion[4] = {1, 0, 0, 1};
  EXPECT_FALSE(CheckRoleSwap(SameNormalBothWays, SameNormalBothWays, EBCOLLISION_POINT, geometry, geometry, motion,
                             nullptr, nullptr, BCOLLFLAG_NORMAL, 2, 1e-4f));
}
