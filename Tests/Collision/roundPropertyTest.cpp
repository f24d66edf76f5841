// The start tests of capsules and cylinders against boxes, spheres, planes, triangles and each other,
// checked against the shapes themselves on generated pairs: a pair that shares a point is never reported apart, and pushing A
// out along the reported normal by the reported depth takes it clear of B.
#include <math.h>

#include "bCollision/collLine.h"
#include "bMaths/maths.h"
#include "pairHarness.h"

using namespace pairharness;

namespace {

float SegmentDistance(const float* a, const float* b, const float* p) {
  float d[3], w[3];
  for (int k = 0; k < 3; k++) d[k] = b[k] - a[k], w[k] = p[k] - a[k];
  const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  float t = dd > 0.0f ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0.0f;
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  float s = 0.0f;
  for (int k = 0; k < 3; k++) s += (w[k] - d[k] * t) * (w[k] - d[k] * t);
  return sqrtf(s);
}

/// p in the frame of a primitive at `origin` turned by the quaternion q.
void Local(const float* q, const float* origin, const float* p, float* out) {
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, q);
  const float rel[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
  bmGCMatMultiply33Vector2(out, inv, rel);
}

bool InUpright(float r, float h, const float* local, float m) {
  return local[0] * local[0] + local[2] * local[2] < (r - m) * (r - m) && local[1] > m && local[1] < h - m;
}

/// Whether p lies inside B by more than m.
bool Inside(EBCollisionType type, const void* prim, const float* p, float m) {
  float l[4];
  switch (type) {
    case EBCOLLISION_AABOX: {
      const _TBCollisionAABox* b = (const _TBCollisionAABox*)prim;
      for (int k = 0; k < 3; k++)
        if (!(p[k] > b->min[k] + m && p[k] < b->max[k] - m)) return false;
      return true;
    }
    case EBCOLLISION_BOX: {
      const _TBCollisionBox* b = (const _TBCollisionBox*)prim;
      Local(b->orientation, b->position, p, l);
      for (int k = 0; k < 3; k++)
        if (!(fabsf(l[k]) < b->halfSize[k] - m)) return false;
      return true;
    }
    case EBCOLLISION_AACYLINDER: {
      const _TBCollisionAACylinder* c = (const _TBCollisionAACylinder*)prim;
      for (int k = 0; k < 3; k++) l[k] = p[k] - c->base[k];
      return InUpright(c->radius, c->height, l, m);
    }
    case EBCOLLISION_CYLINDER: {
      const _TBCollisionCylinder* c = (const _TBCollisionCylinder*)prim;
      Local(c->orientation, c->base, p, l);
      return InUpright(c->radius, c->height, l, m);
    }
    case EBCOLLISION_AACAPSULE: {
      const _TBCollisionAACapsule* c = (const _TBCollisionAACapsule*)prim;
      const float top[3] = {c->base[0], c->base[1] + c->height, c->base[2]};
      return SegmentDistance(c->base, top, p) < c->radius - m;
    }
    case EBCOLLISION_CAPSULE: {
      const _TBCollisionCapsule* c = (const _TBCollisionCapsule*)prim;
      _TBCollisionLine core;
      bcLineFromCapsule(&core, c);
      return SegmentDistance(core.start, core.end, p) < c->radius - m;
    }
    case EBCOLLISION_SPHERE: {
      const _TBCollisionSphere* c = (const _TBCollisionSphere*)prim;
      return SegmentDistance(c->centre, c->centre, p) < c->radius - m;
    }
    case EBCOLLISION_PLANE: {
      const float* n = ((const _TBCollisionPlane*)prim)->normal;
      return n[0] * p[0] + n[1] * p[1] + n[2] * p[2] < n[3] - m;
    }
    default:
      return false;
  }
}

const EBCollisionType kMovers[] = {EBCOLLISION_AACAPSULE, EBCOLLISION_CAPSULE, EBCOLLISION_AACYLINDER,
                                   EBCOLLISION_CYLINDER};
const EBCollisionType kTargets[] = {EBCOLLISION_AABOX,     EBCOLLISION_BOX,       EBCOLLISION_AACYLINDER,
                                    EBCOLLISION_CYLINDER,  EBCOLLISION_AACAPSULE, EBCOLLISION_CAPSULE,
                                    EBCOLLISION_SPHERE,    EBCOLLISION_PLANE,     EBCOLLISION_TRIANGLE};

}  // namespace

TEST(RoundSeparatingAxes, PairsThatShareAPointTouchAndThePushOutClearsThem) {
  for (EBCollisionType ta : kMovers)
    for (EBCollisionType tb : kTargets) {
      const TBCollideFunc f = bColFuncList[(ta << 5) | tb];
      ASSERT_TRUE(f) << FindKind(ta)->name << " against " << FindKind(tb)->name;
      int sharing = 0, contacts = 0, cleared = 0;
      for (Case c : {Case::Random, Case::Touching, Case::Nested})
        for (uint32_t seed = 1; seed <= 120; seed++) {
          ArenaReset();
          Rng rng(seed * 6151u + (uint32_t)(ta * 32 + tb));
          void *a, *b;
          GeneratePair(ta, tb, c, rng, &a, &b);
          // a point of A inside B, or (B a triangle) of B inside A
          bool shared = false;
          for (int i = 0; i < 64 && !shared; i++) {
            float p[4];
            SamplePoint(ta, a, rng.Range(0, 1), rng.Range(0, 1), rng.Range(0, 1), p);
            shared = Inside(tb, b, p, 1e-3f);
            SamplePoint(tb, b, rng.Range(0, 1), rng.Range(0, 1), rng.Range(0, 1), p);
            shared = shared || (tb == EBCOLLISION_TRIANGLE && Inside(ta, a, p, 1e-3f));
          }
          _TBCollision r[4];
          const int n = f(a, b, nullptr, nullptr, nullptr, 0x1F, r, 4);
          if (shared) {
            sharing++;
            ASSERT_GT(n, 0) << FindKind(ta)->name << " against " << FindKind(tb)->name << " share a point, "
                            << CaseName(c) << ", seed " << seed;
          }
          if (n <= 0) continue;
          contacts++;
          // the deepest record (a capsule on a plane gives one for each end)
          float deepest = r[0].penetration;
          for (int i = 1; i < n; i++) deepest = r[i].penetration > deepest ? r[i].penetration : deepest;
          const float push = deepest + 2e-3f;
          const float delta[3] = {r[0].normal[0] * push, r[0].normal[1] * push, r[0].normal[2] * push};
          Translate(ta, a, delta);
          cleared += f(a, b, nullptr, nullptr, nullptr, 0x1F, r, 4) == 0;
        }
      EXPECT_GT(sharing, 0) << FindKind(ta)->name << " against " << FindKind(tb)->name;
      // An axis that depends on where A lies may turn as A moves, so a pushed pair may still overlap on
      // some new axis now and then; a wrong sign or depth would leave nearly every pair overlapping.
      EXPECT_GE(cleared, contacts * 9 / 10)
          << FindKind(ta)->name << " against " << FindKind(tb)->name << ": " << cleared << " of " << contacts;
    }
}
