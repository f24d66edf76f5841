// The pair-test harness over the whole table: every filled cell of the primitive kinds keeps the
// contract on generated pairs (touching, nested, degenerate, tiny), the cells the table must hold are
// filled, and every pair whose two orders both have tests agrees under the role swap, apart from the
// few pairs whose orders differ by design.
#include <string>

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
                                 BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT,
                                 0x1F | BCOLLFLAG_NOEDGE0 | BCOLLFLAG_NOEDGE2};
    rng.Point(motion, 3.0f);
    rng.Quat(rotation);
    rng.Point(centre, 2.0f);
    const int shape = rng.Below(5);
    m = shape & 1 ? motion : nullptr;
    r = shape == 2 ? rotation : nullptr;
    c = rng.Below(2) ? centre : nullptr;
    if (shape == 4) {
      motion[0] = motion[1] = motion[2] = 0.0f;
      m = motion;
    }
    flags = kFlags[rng.Below(8)];
    max = 1 + rng.Below(8);
  }
};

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

const Case kAllCases[] = {Case::Random, Case::Touching, Case::Nested, Case::Degenerate, Case::Tiny};

bool IsCompound(EBCollisionType t) {
  return t == EBCOLLISION_TRILIST || t == EBCOLLISION_BOUNDEDPLANE || t == EBCOLLISION_SPHERELIST;
}

/// The kinds whose every pair the table holds a test for (and the plane as B).
bool Primitive(EBCollisionType t) {
  switch (t) {
    case EBCOLLISION_POINT:
    case EBCOLLISION_LINE:
    case EBCOLLISION_TRIANGLE:
    case EBCOLLISION_MESH:
    case EBCOLLISION_AACYLINDER:
    case EBCOLLISION_CYLINDER:
    case EBCOLLISION_AABOX:
    case EBCOLLISION_BOX:
    case EBCOLLISION_SPHERE:
    case EBCOLLISION_AACAPSULE:
    case EBCOLLISION_CAPSULE:
    case EBCOLLISION_AACONE:
    case EBCOLLISION_CONE:
      return true;
    default:
      return false;
  }
}

}  // namespace

TEST(TableHarness, EveryCellTheTableMustHoldIsFilled) {
  for (int a = 0; a < EBCOLLISION_TYPES; a++)
    for (int b = 0; b < EBCOLLISION_TYPES; b++) {
      const EBCollisionType ta = (EBCollisionType)a, tb = (EBCollisionType)b;
      if (!Primitive(ta) || !(Primitive(tb) || tb == EBCOLLISION_PLANE)) continue;
      EXPECT_NE(bColFuncList[(a << 5) | b], nullptr) << "row " << a << ", column " << b;
    }
  // the adapters' member tables, for the kinds of this table
  for (int k = 0; k < EBCOLLISION_TYPES; k++) {
    const EBCollisionType t = (EBCollisionType)k;
    if (!Primitive(t)) continue;
    EXPECT_NE(bColPrimTriFuncList[k], nullptr) << k;
    EXPECT_NE(bColTriPrimFuncList[k], nullptr) << k;
    EXPECT_NE(bColSpherePrimFuncList[k], nullptr) << k;
    EXPECT_NE(bColPrimSphereFuncList[k], nullptr) << k;
  }
}

TEST(TableHarness, EveryFilledCellKeepsTheContract) {
  for (const Kind& ka : kKinds)
    for (const Kind& kb : kKinds) {
      const TBCollideFunc f = bColFuncList[(ka.type << 5) | kb.type];
      if (!f) continue;
      int hits = 0;
      for (Case c : kAllCases)
        for (uint32_t seed = 1; seed <= 200; seed++) {
          if (kb.type == EBCOLLISION_PLANE && c == Case::Degenerate) continue;  // a plane without a normal
          ArenaReset();
          Rng rng(seed * 15485863u + (uint32_t)(ka.type * 32 + kb.type));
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
          ASSERT_TRUE(CheckContract(call, &n))
              << ka.name << " against " << kb.name << ", " << CaseName(c) << ", seed " << seed << ": " << Describe(call);
          hits += n > 0;
        }
      const bool listWithoutMember =
          ((kb.type == EBCOLLISION_TRILIST || kb.type == EBCOLLISION_BOUNDEDPLANE) && !bColPrimTriFuncList[ka.type]) ||
          (kb.type == EBCOLLISION_SPHERELIST && !bColPrimSphereFuncList[ka.type]) ||
          (ka.type == EBCOLLISION_SPHERELIST && !bColSpherePrimFuncList[kb.type]);
      if (!listWithoutMember) {
        EXPECT_GT(hits, 0) << ka.name << " against " << kb.name << " never reaches a contact";
      }
    }
}

namespace {

/// Pairs whose two orders differ by design, with the reason.
struct Exclusion {
  EBCollisionType a, b;
  const char* reason;
};
const Exclusion kExclusions[] = {
    {EBCOLLISION_POINT, EBCOLLISION_POINT, "two points at one place take the default normal either way"},
    {EBCOLLISION_POINT, EBCOLLISION_LINE,
     "the segment checks the start with its own looser tolerance before it sweeps the point"},
    {EBCOLLISION_LINE, EBCOLLISION_LINE, "each order reports the closest point on its own segment"},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_AACAPSULE, "coaxial cores take the default normal either way"},
    {EBCOLLISION_SPHERE, EBCOLLISION_SPHERE, "each order reports the contact on the surface of its own sphere"},
    {EBCOLLISION_AABOX, EBCOLLISION_BOX,
     "the upright box's test against an oriented one is static and never marks a start contact; the other "
     "order marks it"},
    {EBCOLLISION_CONE, EBCOLLISION_CYLINDER,
     "the cone is tested as the cylinder of its fields, which may stand out of the cylinder it is nested "
     "in: each order then takes the least overlap along its own axes"},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_TRIANGLE,
     "the moving triangle's edges are cut with the other's plane: the crossing points depend on which is A"},
};

bool Excluded(EBCollisionType a, EBCollisionType b) {
  for (const Exclusion& e : kExclusions)
    if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) return true;
  return false;
}

}  // namespace

TEST(TableHarness, BothOrdersOfAPairAgreeUnderTheRoleSwap) {
  for (const Kind& ka : kKinds)
    for (const Kind& kb : kKinds) {
      if (IsCompound(ka.type) || IsCompound(kb.type) || Excluded(ka.type, kb.type)) continue;
      const TBCollideFunc ab = bColFuncList[(ka.type << 5) | kb.type], ba = bColFuncList[(kb.type << 5) | ka.type];
      if (!ab || !ba) continue;
      bool failed = false;
      for (Case c : {Case::Random, Case::Touching, Case::Nested})
        for (uint32_t seed = 1; seed <= 400 && !failed; seed++) {
          ArenaReset();
          Rng rng(seed * 104729u + (uint32_t)(ka.type * 32 + kb.type));
          void *a, *b;
          GeneratePair(ka.type, kb.type, c, rng, &a, &b);
          if (c == Case::Nested) {
            // off the middle of B, so that the way out of it is not a tie
            float off[4];
            rng.Point(off, 0.05f);
            Translate(ka.type, a, off);
          }
          float motion[4];
          rng.Point(motion, 2.0f);
          const bool moving = seed % 2 == 0;
          const ::testing::AssertionResult r =
              CheckRoleSwap(ab, ba, ka.type, a, b, moving ? motion : nullptr, nullptr, nullptr, 0x1F, 8, 1e-4f);
          failed = !r;
          EXPECT_TRUE(r) << ka.name << " against " << kb.name << ", " << CaseName(c) << ", seed " << seed;
        }
    }
}
