// The pair-test harness over the cells of the moving point, segment and sphere: every cell keeps the
// contract on generated pairs, and the tests built by role swap agree with their partners.
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "pairHarness.h"

using namespace pairharness;

namespace {

struct Step {
  float motion[4], rotation[4], centre[4];
  const float *m, *r, *c;
  int flags, max;
  void Pick(Rng& rng) {
    static const int kFlags[] = {0x1F,
                                 0x1F | BCOLLFLAG_BOOLEAN,
                                 BCOLLFLAG_TIME | BCOLLFLAG_NORMAL,
                                 0x1F | BCOLLFLAG_RAWNORMAL,
                                 0x1F | BCOLLFLAG_ALLCONTACTS,
                                 0x1F | BCOLLFLAG_SOLID,
                                 0x1F | BCOLLFLAG_SOLID | BCOLLFLAG_INSIDE,
                                 BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT};
    rng.Point(motion, 3.0f);
    rng.Quat(rotation);
    rng.Point(centre, 2.0f);
    const int shape = rng.Below(5);
    m = shape & 1 ? motion : nullptr;
    r = shape == 2 ? rotation : nullptr;
    c = rng.Below(2) ? centre : nullptr;
    if (shape == 4) {  // a motion of no length reaches the sweeps too
      motion[0] = motion[1] = motion[2] = 0.0f;
      m = motion;
    }
    flags = kFlags[rng.Below(8)];
    max = 1 + rng.Below(4);
  }
};

const Case kAllCases[] = {Case::Random, Case::Touching, Case::Nested, Case::Degenerate, Case::Tiny};

/// Aims A at B: the motion carries A's reference point past a point of B, and a segment's end is put
/// beyond that point, so that the pairs reach B's surface as often as they miss it.
void Aim(EBCollisionType typeA, void* a, EBCollisionType typeB, const void* b, Rng& rng, float* motion) {
  float q[4], p[4];
  SamplePoint(typeB, b, rng.Range(0, 1), rng.Range(0, 1), rng.Range(0, 1), q);
  ReferencePoint(typeA, a, p);
  const float k = rng.Range(1.0f, 2.0f);
  for (int i = 0; i < 3; i++) motion[i] = (q[i] - p[i]) * k;
  motion[3] = 1.0f;
  if (typeA == EBCOLLISION_LINE) {
    _TBCollisionLine* l = (_TBCollisionLine*)a;
    for (int i = 0; i < 3; i++) l->end[i] = q[i] + (q[i] - l->start[i]) * rng.Range(0.0f, 1.0f);
  }
}

bool RowOfThisArea(EBCollisionType a) {
  return a == EBCOLLISION_POINT || a == EBCOLLISION_LINE || a == EBCOLLISION_SPHERE || a == EBCOLLISION_AACAPSULE ||
         a == EBCOLLISION_CAPSULE || a == EBCOLLISION_AACYLINDER || a == EBCOLLISION_CYLINDER;
}

}  // namespace

TEST(MoverHarness, EveryCellKeepsTheContract) {
  for (const Kind& ka : kKinds)
    for (const Kind& kb : kKinds) {
      if (!RowOfThisArea(ka.type)) continue;
      const TBCollideFunc f = bColFuncList[(ka.type << 5) | kb.type];
      if (!f) continue;
      int checked = 0, hits = 0;
      for (Case c : kAllCases)
        for (uint32_t seed = 1; seed <= 40; seed++) {
          // a plane without a normal is no plane
          if (kb.type == EBCOLLISION_PLANE && c == Case::Degenerate) continue;
          ArenaReset();
          Rng rng(seed * 7919u + (uint32_t)(ka.type * 32 + kb.type));
          void *a, *b;
          GeneratePair(ka.type, kb.type, c, rng, &a, &b);
          Step s;
          s.Pick(rng);
          if (seed % 2 == 0) {
            Aim(ka.type, a, kb.type, b, rng, s.motion);
            if (s.m) s.m = s.motion;
          }
          const PairCall call = {f, a, b, s.m, s.r, s.c, s.flags, s.max};
          int n = 0;
          ASSERT_TRUE(CheckContract(call, &n)) << ka.name << " against " << kb.name << ", " << CaseName(c) << ", seed "
                                               << seed;
          checked++;
          hits += n > 0;
        }
      const bool listWithoutMember = (kb.type == EBCOLLISION_TRILIST || kb.type == EBCOLLISION_BOUNDEDPLANE) &&
                                     !bColPrimTriFuncList[ka.type];
      if (!listWithoutMember) {
        EXPECT_GT(hits, 0) << ka.name << " against " << kb.name << " never reaches a contact";
      }
    }
}

namespace {

/// The moving point's swept tests and the tests of the other order that are built on them.
struct SwapPair {
  EBCollisionType a, b;
  bool ownStartCheck;  // A's test checks the start with its own tolerance before it swaps
};
const SwapPair kSwaps[] = {
    {EBCOLLISION_LINE, EBCOLLISION_POINT, true},       {EBCOLLISION_CYLINDER, EBCOLLISION_POINT, false},
    {EBCOLLISION_SPHERE, EBCOLLISION_POINT, false},    {EBCOLLISION_SPHERE, EBCOLLISION_LINE, false},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_POINT, false}, {EBCOLLISION_AACAPSULE, EBCOLLISION_LINE, false},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_SPHERE, false}, {EBCOLLISION_CAPSULE, EBCOLLISION_POINT, false},
    {EBCOLLISION_CAPSULE, EBCOLLISION_LINE, false},     {EBCOLLISION_CAPSULE, EBCOLLISION_SPHERE, false},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_POINT, false}, {EBCOLLISION_AACYLINDER, EBCOLLISION_LINE, false},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_SPHERE, false}, {EBCOLLISION_CYLINDER, EBCOLLISION_LINE, false},
    {EBCOLLISION_CYLINDER, EBCOLLISION_SPHERE, false},  {EBCOLLISION_CYLINDER, EBCOLLISION_AACYLINDER, false},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_AACYLINDER, false}, {EBCOLLISION_AACAPSULE, EBCOLLISION_CYLINDER, false},
    {EBCOLLISION_CAPSULE, EBCOLLISION_AACYLINDER, false}, {EBCOLLISION_CAPSULE, EBCOLLISION_CYLINDER, false},
};

}  // namespace

TEST(MoverHarness, RoleSwappedTestsAgreeWithTheirPartners) {
  for (const SwapPair& p : kSwaps) {
    const TBCollideFunc ab = bColFuncList[(p.a << 5) | p.b], ba = bColFuncList[(p.b << 5) | p.a];
    ASSERT_TRUE(ab && ba);
    int hits = 0;
    for (Case c : {Case::Random, Case::Touching, Case::Nested})
      for (uint32_t seed = 1; seed <= 150; seed++) {
        ArenaReset();
        Rng rng(seed * 104729u + (uint32_t)(p.a * 32 + p.b));
        void *a, *b;
        GeneratePair(p.a, p.b, c, rng, &a, &b);
        float motion[4];
        Aim(p.b, b, p.a, a, rng, motion);
        for (int k = 0; k < 3; k++) motion[k] = -motion[k];
        // The segment's own start check is looser than the point's (bcSquaredEpsilon against a relative
        // tolerance), so the two orders agree on the sweeps, from starts that neither calls touching.
        _TBCollision r[4];
        if (p.ownStartCheck &&
            (ab(a, b, nullptr, nullptr, nullptr, 0, r, 4) || ba(b, a, nullptr, nullptr, nullptr, 0, r, 4)))
          continue;
        // only a motion: neither test follows a rotation
        ASSERT_TRUE(CheckRoleSwap(ab, ba, p.a, a, b, motion, nullptr, nullptr, 0x1F, 4, 1e-4f))
            << FindKind(p.a)->name << " against " << FindKind(p.b)->name << ", " << CaseName(c) << ", seed " << seed;
        hits += ab(a, b, motion, nullptr, nullptr, 0x1F, r, 4) > 0;
      }
    EXPECT_GT(hits, 0);
  }
}
