// Closed meshes for volume effects (see volumeMeshWriter.h).
#include "volumeMeshWriter.h"

#include <math.h>

#include <utility>
#include <vector>

namespace qftools {

namespace {

/// A mesh node of triangle strips in one batch, solid for a front mesh, alpha for a back mesh.
struct StripMesh {
  ActorNodeDesc node;
  bool back;
  explicit StripMesh(bool b) : back(b) {
    node.name = "mesh";
    node.type = 2;
    node.mesh.displayList = true;
    (back ? node.mesh.alpha : node.mesh.solid).push_back(ActorBatch());
  }
  /// A vertex at p; its normal points out of the volume for a front mesh, into it for a back mesh.
  uint16_t Vertex(const float p[3], const float n[3], float u, float v) {
    ActorVertex vx;
    const float sign = back ? -1.0f : 1.0f;
    for (int a = 0; a < 3; ++a) vx.pos[a] = p[a], vx.normal[a] = sign * n[a];
    for (int a = 0; a < 3; ++a) vx.rgba[a] = 255;
    vx.rgba[3] = back ? 0 : 255;
    vx.uv[0] = u, vx.uv[1] = v;
    node.mesh.vertices.push_back(vx);
    return (uint16_t)(node.mesh.vertices.size() - 1);
  }
  /// A strip of the vertices as given for a front mesh (counter-clockwise seen from outside); a back
  /// mesh takes each pair the other way round, which reverses every triangle's winding.
  void Strip(std::vector<uint16_t> indices) {
    if (back)
      for (size_t i = 0; i + 1 < indices.size(); i += 2) std::swap(indices[i], indices[i + 1]);
    ActorPrim p;
    p.kind = 4;
    p.noofVertices = (uint16_t)indices.size();
    p.indices = std::move(indices);
    (back ? node.mesh.alpha : node.mesh.solid)[0].prims.push_back(p);
  }
  ActorDesc Actor() const {
    ActorDesc d;
    d.nodes = {node};
    d.vertexType = 13;  // drawn from display lists
    for (int a = 0; a < 3; ++a) d.bounds[2 * a] = 1e9f, d.bounds[2 * a + 1] = -1e9f;
    float r2 = 0;
    for (const ActorVertex& v : node.mesh.vertices) {
      for (int a = 0; a < 3; ++a)
        d.bounds[2 * a] = fminf(d.bounds[2 * a], v.pos[a]), d.bounds[2 * a + 1] = fmaxf(d.bounds[2 * a + 1], v.pos[a]);
      r2 = fmaxf(r2, v.pos[0] * v.pos[0] + v.pos[1] * v.pos[1] + v.pos[2] * v.pos[2]);
    }
    d.maxRadius = sqrtf(r2);
    return d;
  }
};

}  // namespace

ActorDesc VolumeBoxActor(float h, bool back) {
  StripMesh m(back);
  // Each face about its centre c spanning +-u and +-v, facing u x v (outwards).
  const float faces[6][3][3] = {
      {{h, 0, 0}, {0, h, 0}, {0, 0, h}},  {{-h, 0, 0}, {0, 0, h}, {0, h, 0}}, {{0, h, 0}, {0, 0, h}, {h, 0, 0}},
      {{0, -h, 0}, {h, 0, 0}, {0, 0, h}}, {{0, 0, h}, {h, 0, 0}, {0, h, 0}},  {{0, 0, -h}, {0, h, 0}, {h, 0, 0}},
  };
  const float su[4] = {-1, -1, 1, 1}, sv[4] = {1, -1, 1, -1};
  for (const auto& f : faces) {
    float n[3];
    for (int a = 0; a < 3; ++a) n[a] = f[0][a] / h;
    std::vector<uint16_t> strip;
    for (int k = 0; k < 4; ++k) {
      float p[3];
      for (int a = 0; a < 3; ++a) p[a] = f[0][a] + su[k] * f[1][a] + sv[k] * f[2][a];
      strip.push_back(m.Vertex(p, n, (float)(k >> 1), (float)(k & 1)));
    }
    m.Strip(strip);
  }
  return m.Actor();
}

ActorDesc VolumeSphereActor(float radius, int rings, int segments, bool back) {
  StripMesh m(back);
  const float kPi = 3.14159265358979f;
  // The rings of vertices from the top pole (ring 0) to the bottom one, each closed by repeating its
  // first vertex.
  std::vector<std::vector<uint16_t>> ring(rings + 1);
  for (int i = 0; i <= rings; ++i) {
    const float polar = kPi * (float)i / (float)rings;
    for (int j = 0; j <= segments; ++j) {
      const float around = 2.0f * kPi * (float)j / (float)segments;
      const float n[3] = {sinf(polar) * cosf(around), cosf(polar), sinf(polar) * sinf(around)};
      const float p[3] = {radius * n[0], radius * n[1], radius * n[2]};
      ring[i].push_back(m.Vertex(p, n, (float)j / (float)segments, (float)i / (float)rings));
    }
  }
  // Each band a strip around it, the lower ring's vertex before the upper one's: counter-clockwise
  // seen from outside.
  for (int i = 0; i < rings; ++i) {
    std::vector<uint16_t> strip;
    for (int j = 0; j <= segments; ++j) {
      strip.push_back(ring[i + 1][j]);
      strip.push_back(ring[i][j]);
    }
    m.Strip(strip);
  }
  return m.Actor();
}

}  // namespace qftools
