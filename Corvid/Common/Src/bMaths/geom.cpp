// Points against segments and infinite lines, and crossings of 2D segments.
#include "bMaths/geom.h"

#include "bMaths/vector.h"

// Finds the closest points on bounded and infinite 3D lines, the distances to them, and whether
// two 2D segments meet. The two distance functions turn a line's end points into a vector, let the
// matching closest-point function project onto it, and measure from the result. A 3D line of zero
// length is answered with its start point.
static inline float bmDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float bmGeomGetClosestPointOnOriginLineSegment(const float* lineEndPoint, const float* point, float* closestPoint) {
  // The sign of d and its size against lenSq are enough to clamp, so the division waits until the
  // point lies between the ends. For the end (4, 0, 0) and the point (1, 2, 0), d = 4, lenSq = 16
  // and t = 0.25.
  const float d = bmDot3(lineEndPoint, point);
  const float lenSq = bmDot3(lineEndPoint, lineEndPoint);
  // A zero-length segment is its start point (its position would be 0 / 0).
  if (d < 0.0f || lenSq == 0.0f) {
    closestPoint[0] = closestPoint[1] = closestPoint[2] = 0.0f;
    closestPoint[3] = 1.0f;
    return 0.0f;
  }
  if (d > lenSq) {
    for (int i = 0; i < 4; i++) closestPoint[i] = lineEndPoint[i];
    return 1.0f;
  }
  const float t = d / lenSq;
  const float x = lineEndPoint[0] * t, y = lineEndPoint[1] * t, z = lineEndPoint[2] * t;
  closestPoint[0] = x, closestPoint[1] = y, closestPoint[2] = z;
  return t;
}

float bmGeomDistanceFromLine(const _TBCollisionLine* line, const float* point, float* closestPoint) {
  // Element 3 is needed because the helper copies all four elements when the point lies past the
  // end.
  const float e[4] = {line->end[0] - line->start[0], line->end[1] - line->start[1], line->end[2] - line->start[2],
                      1.0f};
  const float p[3] = {point[0] - line->start[0], point[1] - line->start[1], point[2] - line->start[2]};
  float c[4];
  bmGeomGetClosestPointOnOriginLineSegment(e, p, c);
  for (int i = 0; i < 3; i++) c[i] = c[i] + line->start[i];
  const float r = bmVanillaVectorDistance(point, c);
  if (closestPoint) closestPoint[0] = c[0], closestPoint[1] = c[1], closestPoint[2] = c[2];
  return r;
}

void bmGeomGetClosestPointOnInfiniteLine(const float* linePoint, const float* lineDirection, const float* point,
                                         float* closestPoint) {
  const float lenSq = bmDot3(lineDirection, lineDirection);
  float t = 0.0f;
  if (lenSq != 0.0f) {
    const float d[3] = {point[0] - linePoint[0], point[1] - linePoint[1], point[2] - linePoint[2]};
    t = bmDot3(d, lineDirection) / lenSq;
  }
  float c[3];
  for (int i = 0; i < 3; i++) c[i] = linePoint[i] + t * lineDirection[i];
  closestPoint[0] = c[0], closestPoint[1] = c[1], closestPoint[2] = c[2];
}

float bmGeomDistanceFromInfiniteLine(const _TBCollisionLine* line, const float* point, float* closestPoint) {
  const float dir[3] = {line->end[0] - line->start[0], line->end[1] - line->start[1], line->end[2] - line->start[2]};
  float c[3];
  bmGeomGetClosestPointOnInfiniteLine(line->start, dir, point, c);
  const float r = bmVanillaVectorDistance(point, c);
  if (closestPoint) closestPoint[0] = c[0], closestPoint[1] = c[1], closestPoint[2] = c[2];
  return r;
}

// Solves start1 + a * r = start2 + b * s; a and b must both lie in 0 to 1, so touching at an end
// counts. Parallel segments give 0 even when they overlap. (0, 0)-(2, 0) against (1, -1)-(1, 1)
// gives den = 4 and u = v = 8 with den2 = 16: a crossing halfway along both.
int bmGeomLineLine2D(const _TBCollisionLine2D* line1, const _TBCollisionLine2D* line2) {
  const float rx = line1->end[0] - line1->start[0], ry = line1->end[1] - line1->start[1];
  const float sx = line2->end[0] - line2->start[0], sy = line2->end[1] - line2->start[1];
  const float qx = line2->start[0] - line1->start[0], qy = line2->start[1] - line1->start[1];
  const float den = sy * rx - sx * ry;
  if (den == 0.0f) return 0;
  // Both positions scaled by den^2, so the range test needs no division.
  const float u = (sy * qx - sx * qy) * den;
  const float v = (ry * qx - rx * qy) * den;
  const float den2 = den * den;
  return u >= 0.0f && u <= den2 && v >= 0.0f && v <= den2;
}
