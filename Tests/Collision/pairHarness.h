// The pair-test harness: seeded generators of every primitive kind (random, touching, nested, degenerate
// and tiny cases), the contract checker that every pair test must pass, and the role-swap checker for
// tests built on the test of the other order. Each pair-test area runs them over its table cells.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "bCollision/collMesh.h"
#include "bCollision/collision.h"

namespace pairharness {

/// Storage below 4 GB for generated primitives and the arrays their 32-bit pointer fields name
/// (the test program's static data lies there; a host stack does not).
void* ArenaAlloc(size_t bytes);
/// Forgets everything allocated from the arena.
void ArenaReset();

/// A deterministic generator, independent of the engine's shared random state.
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed * 2654435761u + 1u) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  /// Uniform in [lo, hi].
  float Range(float lo, float hi) { return lo + (hi - lo) * (float)(Next() >> 8) * (1.0f / 16777215.0f); }
  int Below(int n) { return (int)(Next() % (uint32_t)n); }
  void Point(float* p, float extent) {
    p[0] = Range(-extent, extent);
    p[1] = Range(-extent, extent);
    p[2] = Range(-extent, extent);
    p[3] = 1.0f;
  }
  /// A random unit quaternion.
  void Quat(float* q);
};

/// The cases a generator makes. Touching and Nested concern a pair (see GeneratePair).
enum class Case { Random, Touching, Nested, Degenerate, Tiny };
const char* CaseName(Case c);

/// The kinds the generators make, with the body type a pair test of that kind is reached by.
struct Kind {
  EBCollisionType type;
  EBBodyType body;
  const char* name;
};
/// Every kind with primitive data of its own (not COMBINED, USER, NONE, ALWAYS; MESH comes with the
/// mesh code).
constexpr int kNoofKinds = 16;
extern const Kind kKinds[kNoofKinds];
const Kind* FindKind(EBCollisionType type);

/// A new primitive of the kind in the arena: Random (about the origin, sizes 0.1 to 2), Degenerate (zero
/// sizes, collinear vertices, coincident ends), Tiny (sizes about bcMinimumSize) or, for a single
/// primitive, Touching and Nested as Random.
void* Generate(EBCollisionType type, Case c, Rng& rng);
/// A pair for the case: Touching puts A's box face to face with B's (A above a plane), Nested puts a
/// small A in the middle of a large B; the other cases generate each side alone.
void GeneratePair(EBCollisionType typeA, EBCollisionType typeB, Case c, Rng& rng, void** a, void** b);
/// Moves every position of the primitive by delta (x, y, z).
void Translate(EBCollisionType type, void* prim, const float* delta);
/// A's reference point (the first vector of its structure; the origin for a mesh).
void ReferencePoint(EBCollisionType type, const void* prim, float* point);
/// A point of the primitive (on its surface or inside it) picked by u, v, w in 0..1.
void SamplePoint(EBCollisionType type, const void* prim, float u, float v, float w, float* point);
/// The primitive's box at rest, through the static table or, for the kinds without one, the step table.
void StaticBox(EBCollisionType type, const void* prim, _TBCollisionAABox* box);

/// One call of a pair test.
struct PairCall {
  TBCollideFunc f;
  const void* a;
  const void* b;
  const float* motion;
  const float* rotation;
  const float* centreOfRotation;
  int flags;
  int maxCollisions;
};
std::string Describe(const PairCall& call);

/// The byte every record is filled with before a checked call (flags are cleared as the dispatcher does).
constexpr unsigned char kSentinel = 0xCD;
void FillSentinel(_TBCollision* records, int n);

/// Runs the call and checks the contract: nothing written with maxCollisions 0; never more records than
/// maxCollisions, nothing past them; only the asked-for fields (and flags) written; w = 1 on points and
/// normals; unit normals unless raw; time in 0..1; BCOLLRESULT_ATSTART only on moving tests and with
/// time 0; a boolean test's start contact has nothing but its flag; no NaN. The count and records
/// come back through the optional outputs (records: room for maxCollisions).
::testing::AssertionResult CheckContract(const PairCall& call, int* count = nullptr, _TBCollision* records = nullptr);

/// Checks that ab(a, b, motion, rotation, centre) and ba(b, a, -motion, inverse rotation, the same
/// centre, defaulted to A's reference point) agree as the role-swap rule says: the same count, time and
/// penetration, negated normals, impacts moved on by motion x time and position = centre + motion x time
/// (not checked for a compound A without a centre, whose members each use their own). Records are matched
/// as a set, since a compound kind may find the same contacts in another order.
::testing::AssertionResult CheckRoleSwap(TBCollideFunc ab, TBCollideFunc ba, EBCollisionType typeA, const void* a,
                                         const void* b, const float* motion, const float* rotation,
                                         const float* centreOfRotation, int flags, int maxCollisions,
                                         float tolerance);

/// A stand-in pair test for A of kind KA against B of kind KB that keeps the whole contract: contact
/// where A's box (as it moves) meets B's box, at the first time of touching; normal along the axis of
/// least overlap (static) or of entry (moving), from B towards A; impact the middle of the two boxes'
/// overlap. Placed in tables where the real tests have not been built, and symmetric under role swap.
int BoxStubTest(EBCollisionType typeA, EBCollisionType typeB, const void* a, const void* b, const float* motion,
                const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                int maxCollisions);
template <EBCollisionType KA, EBCollisionType KB>
int BoxStub(const void* a, const void* b, const float* motion, const float* rotation, const float* centreOfRotation,
            int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return BoxStubTest(KA, KB, a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

/// Puts a function into a table cell for the life of the object and restores the cell afterwards.
template <typename F>
struct ScopedCell {
  F* cell;
  F saved;
  ScopedCell(F* c, F f) : cell(c), saved(*c) { *c = f; }
  ~ScopedCell() { *cell = saved; }
  ScopedCell(const ScopedCell&) = delete;
  ScopedCell& operator=(const ScopedCell&) = delete;
};

}  // namespace pairharness
