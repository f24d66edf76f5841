// The rolling height field of 10,000 triangles and the fixed sets of short and long rays over it that
// the collision benchmark times and the ray-records test hashes, made in one place so that both see
// the same triangles and the same rays.
#pragma once
#include <vector>

#include "collMeshWriter.h"

namespace qftools {

constexpr int kRayFieldQuadsX = 100, kRayFieldQuadsZ = 50;  // 2 x 100 x 50 = 10,000 triangles

/// The field's height at (x, z).
float RayFieldHeight(float x, float z);
/// The field's triangles, a pair to each unit quad, both facing up, face id 1.
std::vector<CollMeshTriangle> RayFieldTriangles();

struct RayFieldRay {
  float start[3], end[3];
};
/// `count` rays over the field: even ones run down through the surface, odd ones stop short of it, so
/// that half of them hit. Long ones slant across a quarter of the field from high above; short ones
/// drop 1.5 or 2 about a point of it.
std::vector<RayFieldRay> RayFieldRays(bool longRays, int count);

}  // namespace qftools
