// Geometry (points against segments and infinite lines, crossings of 2D segments) and inertia tensors
// (body shapes and the parallel-axis sum). Conventions: mathsTypes.h.
//
// An inertia tensor is kept in a TBMatrix: the moments on the diagonal of the upper 3 x 3 (m[0][0] = Ixx,
// m[1][1] = Iyy, m[2][2] = Izz), the negated products of inertia off the diagonal (m[0][1] = m[1][0] =
// -sum m x y, and so on), row and column 3 = (0, 0, 0, 1).
#pragma once
#include "bCollision/colPrims.h"
#include "bMaths/mathsTypes.h"

// --- Geometry ---
/// The position t (0 to 1) along the segment from the origin to lineEndPoint of its point nearest to
/// point. closestPoint = (0, 0, 0, 1) before the start (t = 0), = lineEndPoint (four components) beyond
/// the end (t = 1), else x, y, z = lineEndPoint * t (w not written). A zero-length segment gives 0 and the
/// origin (0, 0, 0, 1).
float bmGeomGetClosestPointOnOriginLineSegment(const float* lineEndPoint, const float* point, float* closestPoint);
/// The distance of point from the segment; closestPoint (x, y, z; may be NULL) = the segment's nearest point.
float bmGeomDistanceFromLine(const _TBCollisionLine* line, const float* point, float* closestPoint);
/// closestPoint x, y, z = the point of the infinite line linePoint + t lineDirection nearest to point (w
/// not written); a zero direction gives linePoint.
void bmGeomGetClosestPointOnInfiniteLine(const float* linePoint, const float* lineDirection, const float* point,
                                         float* closestPoint);
/// The distance of point from the infinite line through start and end; closestPoint (x, y, z; may be
/// NULL) = the foot of the perpendicular.
float bmGeomDistanceFromInfiniteLine(const _TBCollisionLine* line, const float* point, float* closestPoint);
/// 1 when the two 2D segments meet (end points included), 0 when they do not or are parallel (collinear
/// overlapping segments count as not crossing). No division.
int bmGeomLineLine2D(const _TBCollisionLine2D* line1, const _TBCollisionLine2D* line2);

// --- Inertia ---
/// Writes the tensor of a uniform body of the given shape and mass centred at the origin (diagonal; off-
/// diagonal elements -0). Sizes: LINE length w; cylinders, cones and their shells radius w, length l;
/// boxes sides w (X), l, h; spheres radius w; capsules radius w, cylinder length l. With flags bit 0 clear
/// the long axis (or side l) lies along Z, with it set along Y. Shapes without a formula (TRIANGLE, PLANE,
/// BOUNDEDPLANE, MESH, COMBINED, TRIANGLELIST, USER, NONE, ALWAYS, SPHERELIST) leave moi untouched.
void bmSetMomentOfInertia(TBMatrix moi, EBBodyType type, float mass, float w, float l, float h, int flags);
/// The terms of a point mass at offset: Ixx = m(y^2 + z^2), Iyy = m(z^2 + x^2), Izz = m(x^2 + y^2),
/// Ixy = -m x y, Ixz = -m x z, Iyz = -m y z.
void bmGetOffsetMomentOfInertia(float* Ixx, float* Iyy, float* Izz, float* Ixy, float* Ixz, float* Iyz,
                                const float* offset, float mass);
/// Adds to the running total moi a part of tensor momentOfInertia and the given mass moved to offset
/// (parallel-axis rule): each diagonal element gains the part's own plus the point-mass term, both
/// symmetric off-diagonal places the point-mass product term. The part's off-diagonal elements are not
/// used; row and column 3 of moi are not touched.
void bmAddMomentOfInertia(TBMatrix moi, const float* offset, const TBMatrix momentOfInertia, float mass);
