/*
 * Builds a wavy triangle surface and repeatable rays over it. One height function places both the
 * triangle corners and the short rays, so a change to it moves both together. The rays come from a
 * generator with a fixed seed, so the number and order of its draws decide every ray.
 */
#include "rayField.h"

#include <math.h>
#include <string.h>

namespace qftools {

float RayFieldHeight(float x, float z) { return 0.5f * sinf(x * 0.3f) + 0.4f * cosf(z * 0.45f); }

std::vector<CollMeshTriangle> RayFieldTriangles() {
  std::vector<CollMeshTriangle> tris;
  for (int i = 0; i < kRayFieldQuadsX; i++)
    for (int j = 0; j < kRayFieldQuadsZ; j++) {
      const float x0 = (float)i, z0 = (float)j, x1 = x0 + 1.0f, z1 = z0 + 1.0f;
      const float a[3] = {x0, RayFieldHeight(x0, z0), z0}, b[3] = {x1, RayFieldHeight(x1, z0), z0};
      const float c[3] = {x1, RayFieldHeight(x1, z1), z1}, d[3] = {x0, RayFieldHeight(x0, z1), z1};
      // Both triangles share the diagonal a-c and are wound so that their normals point to +y.
      const float* quad[2][3] = {{a, d, c}, {a, c, b}};
      for (auto& t : quad) {
        CollMeshTriangle tri;
        for (int v = 0; v < 3; v++) memcpy(tri.v[v], t[v], sizeof(tri.v[v]));
        tri.faceId = 1;
        tris.push_back(tri);
      }
    }
  return tris;
}

std::vector<RayFieldRay> RayFieldRays(bool longRays, int count) {
  std::vector<RayFieldRay> rays;
  unsigned int s = 4242;
  auto rnd = [&s](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, giving a fraction from 0 to just below 1.
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  for (int i = 0; i < count; i++) {
    RayFieldRay r;
    const float x = rnd(2.0f, kRayFieldQuadsX - 2.0f), z = rnd(2.0f, kRayFieldQuadsZ - 2.0f);
    const bool hit = i % 2 == 0;
    if (longRays) {
      const float dx = rnd(-25.0f, 25.0f), dz = rnd(-12.0f, 12.0f);
      r.start[0] = x - dx, r.start[1] = 20.0f, r.start[2] = z - dz;
      // The surface never rises above 0.5 + 0.4 = 0.9, so a ray ending at 1.5 stays clear of it.
      r.end[0] = x + dx, r.end[1] = hit ? -20.0f : 1.5f, r.end[2] = z + dz;
    } else {
      r.start[0] = x, r.start[1] = RayFieldHeight(x, z) + 1.0f, r.start[2] = z;
      r.end[0] = x + rnd(-0.5f, 0.5f), r.end[1] = RayFieldHeight(x, z) + (hit ? -1.0f : 0.5f);
      r.end[2] = z + rnd(-0.5f, 0.5f);
    }
    rays.push_back(r);
  }
  return rays;
}

}  // namespace qftools
