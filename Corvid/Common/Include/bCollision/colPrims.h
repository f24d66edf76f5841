// Collision primitives and body shapes shared by the collision module, the rigid-body simulation and
// the maths module's geometry and inertia functions.
#pragma once
#include "bMaths/mathsTypes.h"

/// A line segment from start to end (x, y, z of each are used; w is carried along).
struct _TBCollisionLine {
  TBVector start;
  TBVector end;
};
static_assert(sizeof(_TBCollisionLine) == 32, "a collision line is two four-float vectors");

/// A 2D line segment from start to end.
struct _TBCollisionLine2D {
  TBVector2D start;
  TBVector2D end;
};
static_assert(sizeof(_TBCollisionLine2D) == 16, "a 2D collision line is two two-float vectors");

/// The body-shape enumeration of the collision and simulation modules; bmSetMomentOfInertia chooses its
/// inertia formula by it.
enum EBBodyType {
  EBBODY_POINT = 0,
  EBBODY_LINE = 1,
  EBBODY_TRIANGLE = 2,
  EBBODY_PLANE = 3,
  EBBODY_BOUNDEDPLANE = 4,
  EBBODY_MESH = 5,
  EBBODY_AACYLINDER = 6,
  EBBODY_AACYLINDER_SHELL = 7,
  EBBODY_CYLINDER = 8,
  EBBODY_CYLINDER_SHELL = 9,
  EBBODY_AABOX = 10,
  EBBODY_AABOX_SHELL = 11,
  EBBODY_BOX = 12,
  EBBODY_BOX_SHELL = 13,
  EBBODY_SPHERE = 14,
  EBBODY_SPHERE_SHELL = 15,
  EBBODY_AACAPSULE = 16,
  EBBODY_AACAPSULE_SHELL = 17,
  EBBODY_CAPSULE = 18,
  EBBODY_CAPSULE_SHELL = 19,
  EBBODY_COMBINED = 20,
  EBBODY_TRIANGLELIST = 21,
  EBBODY_AACONE = 22,
  EBBODY_AACONE_SHELL = 23,
  EBBODY_CONE = 24,
  EBBODY_CONE_SHELL = 25,
  EBBODY_USER = 26,
  EBBODY_NONE = 27,
  EBBODY_ALWAYS = 28,
  EBBODY_SPHERELIST = 29,
  EBBODY_TYPES = 30,
};
