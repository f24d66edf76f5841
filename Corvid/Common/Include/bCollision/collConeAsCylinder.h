// The cones against cylinders and capsules in the pair-test table: each cone is tested as the cylinder
// of the same base, axis, radius and height (the two structures share their layout), by the cylinder's
// or the capsule's own test.
#pragma once
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACone.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCone.h"
#include "bCollision/collCylinder.h"

// The casts below reread a cone's memory as a cylinder, with no copy or conversion. This check
// compares total size only: a field added to one structure alone would normally stop the build,
// but reordering fields, or swapping two of equal size, would still compile and feed the tests
// wrong values. Change both structures together, field for field.
static_assert(sizeof(_TBCollisionAACone) == sizeof(_TBCollisionAACylinder), "a cone is read as its cylinder");
// The oriented pair needs its own check because upright and oriented shapes are separate types.
// Only upright to upright and oriented to oriented are covered, so a cast across the two kinds has
// nothing guarding it.
static_assert(sizeof(_TBCollisionCone) == sizeof(_TBCollisionCylinder), "a cone is read as its cylinder");

// The cylinder encloses the cone and is wider everywhere above the base, so a hit can be reported
// beside the tapering side. With radius 2 and height 4, the cone is only 0.5 wide at height 3,
// while the shape tested is still 2 wide there. This holds for each wrapper below.
inline int bcCollideAACylinderCone(const _TBCollisionAACylinder* a, const _TBCollisionCone* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  // Flags, record buffer and limit pass through untouched, so the returned count and the records
  // are exactly those of the cylinder test, and nothing marks them as coming from a cone.
  return bcCollideAACylinderCylinder(a, (const _TBCollisionCylinder*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// The moving shape stays first. Each order has its own wrapper, so no record needs its roles
// exchanged here; any swap happens inside the test called.
inline int bcCollideCylinderAACone(const _TBCollisionCylinder* a, const _TBCollisionAACone* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCylinderAACylinder(a, (const _TBCollisionAACylinder*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

inline int bcCollideCylinderCone(const _TBCollisionCylinder* a, const _TBCollisionCone* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCylinderCylinder(a, (const _TBCollisionCylinder*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// With the capsule first, this goes through the capsule's entry, which itself swaps the roles of
// the cylinder's test.
inline int bcCollideAACapsuleAACone(const _TBCollisionAACapsule* a, const _TBCollisionAACone* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideAACapsuleAACylinder(a, (const _TBCollisionAACylinder*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

inline int bcCollideAACapsuleCone(const _TBCollisionAACapsule* a, const _TBCollisionCone* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideAACapsuleCylinder(a, (const _TBCollisionCylinder*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

inline int bcCollideCapsuleAACone(const _TBCollisionCapsule* a, const _TBCollisionAACone* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCapsuleAACylinder(a, (const _TBCollisionAACylinder*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

inline int bcCollideCapsuleCone(const _TBCollisionCapsule* a, const _TBCollisionCone* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCapsuleCylinder(a, (const _TBCollisionCylinder*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// Here the moving shape is the one reread, so the cast is on the first argument. The upright cone
// paired with an upright cylinder is handled in collAACone.h.
inline int bcCollideAAConeCylinder(const _TBCollisionAACone* a, const _TBCollisionCylinder* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideAACylinderCylinder((const _TBCollisionAACylinder*)a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// Take a cone of radius 2 and height 4, and a capsule of radius 0.5 whose core starts at height 3,
// 2.25 from the axis. The radii sum to 2.5, so the cylinder overlaps by 0.25, although the cone's
// side is about 1.57 from the core.
inline int bcCollideAAConeAACapsule(const _TBCollisionAACone* a, const _TBCollisionAACapsule* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideAACylinderAACapsule((const _TBCollisionAACylinder*)a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

inline int bcCollideAAConeCapsule(const _TBCollisionAACone* a, const _TBCollisionCapsule* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideAACylinderCapsule((const _TBCollisionAACylinder*)a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

inline int bcCollideConeAACylinder(const _TBCollisionCone* a, const _TBCollisionAACylinder* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCylinderAACylinder((const _TBCollisionCylinder*)a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// Unlike the opposite order, the cone is the shape carried into the other's frame.
inline int bcCollideConeCylinder(const _TBCollisionCone* a, const _TBCollisionCylinder* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCylinderCylinder((const _TBCollisionCylinder*)a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// The capsule is carried into the cone's frame, since the cone stands in for the cylinder.
inline int bcCollideConeAACapsule(const _TBCollisionCone* a, const _TBCollisionAACapsule* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCylinderAACapsule((const _TBCollisionCylinder*)a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

inline int bcCollideConeCapsule(const _TBCollisionCone* a, const _TBCollisionCapsule* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideCylinderCapsule((const _TBCollisionCylinder*)a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}
