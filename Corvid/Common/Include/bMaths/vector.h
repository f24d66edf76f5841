// Vector operations over caller-owned float arrays (TBVector: x, y, z, w). The 3-vector operations read
// and write x, y and z only; w is neither read nor written unless a function says so. A destination
// may be the same array as a source throughout. A vector shorter than FLT_MIN (1.1754944e-38) counts as
// zero in every normalising or length-setting operation. Conventions: mathsTypes.h.
#pragma once
#include "bMaths/mathsTypes.h"

// --- Lengths and distances ---
/// dest = src / |src| (x, y, z); returns |src|. A zero vector gives dest (0, 0, 0) and 0.
float bmVanillaVectorNorm(float* dest, const float* src);
/// The same over four components; a zero vector gives dest (0, 0, 0, 1) and 0.
float bmVanillaVectorNorm4(float* dest, const float* src);
/// The distance of two points (x, y, z).
/// The cheap square root of q (q >= 0): one Newton step from an estimate that halves its exponent; never
/// below the true root, and tiny but not 0 for q = 0.
float bmApproxSqrt(float q);
float bmVanillaVectorDistance(const float* src1, const float* src2);
/// The squared distance of two points (x, y, z): the preferred way to compare distances.
float bmVanillaVectorSquaredDistance(const float* src1, const float* src2);
/// The distance by a cheap square root (one division, no library call): never too small, at most about
/// 0.18 % too large; exact for squared distances 0.25, 1, 4; two equal points give about 4.07e-20.
float bmVanillaVectorDistanceApprox(const float* src1, const float* src2);
/// dest = src scaled to length; returns |src|. A zero src is copied unchanged and 0 returned.
float bmVanillaVectorScaleToLength(float* dest, const float* src, float length);
/// src scaled to length in place; returns its former length. A zero src is left unchanged, 0 returned.
float bmVanillaVectorScaleToLength(float* src, float length);
/// The angle between two vectors, 0..pi; a zero vector on either side gives pi/2.
float bmVanillaAngleBetweenVectors(const float* vector1, const float* vector2);

// --- Blending ---
/// dest = (1 - t) * src1 + t * src2 (x, y, z); t is not clamped.
void bmVanillaVectorLerp(float* dest, const float* src1, const float* src2, float t);
/// The same over four components.
void bmVanillaVectorLerp4(float* dest, const float* src1, const float* src2, float t);
/// dest = src1 * factor1 + src2 * factor2 (x, y, z).
void bmVanillaVectorCombine(float* dest, const float* src1, float factor1, const float* src2, float factor2);
/// src1 = src1 * factor1 + src2 * factor2 (x, y, z).
void bmVanillaVectorCombine(float* src1, float factor1, const float* src2, float factor2);
/// dest = src1 * factor1 + src2 * factor2 over four components.
void bmVanillaVectorCombine4(float* dest, const float* src1, float factor1, const float* src2, float factor2);

// --- Lines and planes ---
/// The closest points of the infinite lines start1-end1 and start2-end2. Returns 1 when they are not
/// parallel: d = their distance, t and s = the parameters of the closest points (start1 + t (end1 - start1),
/// start2 + s (end2 - start2)). Returns 0 for parallel lines (or a zero direction): only d is written, as
/// the distance of start2 from line 1. Each output may be NULL.
int bmVanillaVectorIntersectInfiniteLines(const float* start1, const float* end1, const float* start2,
                                          const float* end2, float* d, float* t, float* s);
/// The distance of point from the segment start-end; closestPoint (may be NULL) = the segment's nearest
/// point (all four components when it is an end, x, y, z otherwise). A zero-length segment is its start.
float bmVanillaVectorDistanceFromLineSection(const float* start, const float* end, const float* point,
                                             float* closestPoint);
/// The distance of point from the infinite line through start and end; closestPoint (may be NULL) = the
/// foot of the perpendicular, which may lie beyond either end.
float bmVanillaVectorDistanceFromInfiniteLine(const float* start, const float* end, const float* point,
                                              float* closestPoint);
/// dest x, y, z = the unit normal of (point2 - point1) x (point3 - point1), dest w = normal . point1, so
/// that normal . p = w on the plane. Three points on one line give (0, 0, 0, 0).
void bmVanillaVectorGetPlaneContainingPoints(float* dest, const float* point1, const float* point2,
                                             const float* point3);

// --- Rotations (radians; dest w is not written, the in-place forms leave w) ---
/// Rotated about X as by bmVanillaMatXRotation: y' = c y - s z, z' = s y + c z.
void bmVanillaVectorRotateX(float* dest, const float* src, float xrads);
void bmVanillaVectorRotateX(float* src, float xrads);
/// Rotated about Y as by bmVanillaMatYRotation: x' = c x + s z, z' = c z - s x.
void bmVanillaVectorRotateY(float* dest, const float* src, float yrads);
void bmVanillaVectorRotateY(float* src, float yrads);
/// Rotated about Z: x' = c x + s y, y' = c y - s x. A positive angle turns +X toward -Y: the OPPOSITE
/// sense of bmVanillaMatZRotation.
void bmVanillaVectorRotateZ(float* dest, const float* src, float zrads);
/// Rotated about X first, then about Y, in the senses of bmVanillaVectorRotateX and bmVanillaVectorRotateY.
void bmVanillaVectorRotateXY(float* dest, const float* src, float xrads, float yrads);
void bmVanillaVectorRotateXY(float* src, float xrads, float yrads);
/// Rotated about Y first (sense of bmVanillaVectorRotateY), then about Z (sense of bmVanillaVectorRotateZ).
void bmVanillaVectorRotateYZ(float* dest, const float* src, float yrads, float zrads);

// --- The ground plane (x and z only; y is neither read nor written) ---
/// sqrt(dx^2 + dz^2).
float bmVectorXZDistance(const float* src1, const float* src2);
/// dx^2 + dz^2.
float bmVectorXZSquaredDistance(const float* src1, const float* src2);
/// The cheap square root of bmVanillaVectorDistanceApprox applied to dx^2 + dz^2.
float bmVectorXZDistanceApprox(const float* src1, const float* src2);
/// dest x, z = src x, z / L with L the ground length of src, returned; a zero L gives x, z = 0 and 0.
float bmVectorXZNorm(float* dest, const float* src);
/// Scales src x, z in place to a ground length; returns the ground length before. A ground length below
/// FLT_MIN leaves src unchanged (the tiny length is still returned).
float bmVectorXZScaleToLength(float* src, float length);
/// dest x, z = (1 - t) * src1 + t * src2.
void bmVectorXZLerp(float* dest, const float* src1, const float* src2, float t);
