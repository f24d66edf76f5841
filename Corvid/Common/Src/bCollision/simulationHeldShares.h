// Which bodies of a held contact join in its responses and how a push that separates them along its
// normal is shared between them: in line for the walks that ask once a ring (the push-out, the impulse
// passes' shares), the world's own bSimulationHeldContactShares being this for its other callers.
#pragma once
#include "simulationVec.h"

namespace bshares {

/// Whether a may push b: a's can't-push groups miss b's pushing groups.
inline bool CanPush(const _TBBody* a, const _TBBody* b) { return !(a->cantPushGroups & b->pushingGroups); }

/// The bodies of a pair that join in a response by their pushing groups (NULL for one left out).
__attribute__((always_inline)) inline void TakingPart(_TBBody* b1, _TBBody* b2, _TBBody** t1, _TBBody** t2) {
  *t1 = b1, *t2 = b2;
  if (!b1 || !b2) return;
  const bool p12 = CanPush(b1, b2), p21 = CanPush(b2, b1);
  if (p12 && !p21) *t1 = nullptr;  // the second may not push the first: the first stands
  if (p21 && !p12) *t2 = nullptr;
}

inline float InverseMass(const _TBBody* b) {
  return bsim::IsMovable(b) && b->collision ? b->collision->massInverse : 0.0f;
}

/// A body that an impulse or a push at a held contact moves: taking part, movable, not kinematic and
/// awake (a sleeping body stands like a fixed one until something wakes it).
inline bool Yields(const _TBBody* b) {
  return b && (b->flags & BBODYFLAG_MOVABLE) && !(b->flags & BBODYFLAG_KINEMATIC) && !(b->state & BBODYSTATE_DISABLED);
}

/// bSimulationHeldContactShares: the fraction of a push each body takes by its inverse mass (0 for one
/// that stands), the sum of the inverse masses of those that move; false when neither moves.
__attribute__((always_inline)) inline bool ContactShares(const _TBSimulationContact* c, float* share1, float* share2,
                                                         float* inverseMass) {
  _TBBody *t1, *t2;
  TakingPart(c->body1, c->body2, &t1, &t2);
  const float m1 = Yields(t1) ? InverseMass(t1) : 0.0f, m2 = Yields(t2) ? InverseMass(t2) : 0.0f;
  *share1 = *share2 = 0;
  *inverseMass = m1 + m2;
  if (m1 + m2 <= 0) return false;
  *share1 = m1 / (m1 + m2);
  *share2 = m2 / (m1 + m2);
  return true;
}

}  // namespace bshares
