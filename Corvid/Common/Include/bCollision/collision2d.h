// The planar collision tests: points, segments and circles in two dimensions. The line tests use them
// on the plane of two coplanar segments and on the horizontal XZ plane, where an upright cylinder's or
// capsule's wall is a circle.
//
// They keep the pair-test rules of colPrims.h with these differences: vectors are two floats, and only
// the first two floats of a record's impact, normal and position are written; `rotation` is an angle in
// radians (0: no turn), the turn of A over the whole step about `centreOfRotation`, a positive angle
// turning x towards y; a test is static when `motion` is NULL and `rotation` is 0. The reference point
// is `centreOfRotation`, or the point's position, the line's start or the circle's centre.
#pragma once
#include "bCollision/collision.h"

/// A 2D point.
struct _TBCollisionPoint2D {
  TBVector2D position;
};
/// A 2D circle.
struct _TBCollisionCircle2D {
  union {
    TBVector2D centre;
    TBVector2D center;
  };
  float radius;
};

/// The normal reported when a planar test cannot derive one: (1, 0).
extern const TBVector2D defaultNormal2D;

/// Flag of the circle-against-circle test: store each crossing point's angle in the record's `u`.
#define BCOLLFLAG_ANGLE2D 0x20

/// The signed distance of point from the infinite line, positive on the right of start to end; 0 for a
/// line of no length.
float perpPointLineDist(const float* point, const _TBCollisionLine2D* line);
/// Where a point of A is after the fraction `time` of the step: turned by rotation x time about the
/// centre (when one is given), then moved by motion x time. dest may be src.
void bcNewPos(float* dest, const float* src, const float* motion, float rotation, const float* centreOfRotation,
              float time);

typedef int (*TBCollideFunc2D)(const void* a, const void* b, const float* motion, float rotation,
                               const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                               int maxCollisions);

int bcCollidePointLine2D(const _TBCollisionPoint2D* a, const _TBCollisionLine2D* b, const float* motion,
                         float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions);
int bcCollidePointCircle2D(const _TBCollisionPoint2D* a, const _TBCollisionCircle2D* b, const float* motion,
                           float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                           int maxCollisions);
int bcCollideLineLine2D(const _TBCollisionLine2D* a, const _TBCollisionLine2D* b, const float* motion,
                        float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions);
int bcCollideLineCircle2D(const _TBCollisionLine2D* a, const _TBCollisionCircle2D* b, const float* motion,
                          float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions);
int bcCollideCircleLine2D(const _TBCollisionCircle2D* a, const _TBCollisionLine2D* b, const float* motion,
                          float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions);
int bcCollideCircleCircle2D(const _TBCollisionCircle2D* a, const _TBCollisionCircle2D* b, const float* motion,
                            float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                            int maxCollisions);
