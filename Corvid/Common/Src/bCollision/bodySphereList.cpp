// Sphere-list approximations: a box, cylinder, capsule or cone covered by a union of spheres, whose
// tests are the cheapest of all, and the replacement of a geometry by its sphere list.
#include <math.h>
#include <string.h>

#include "bCollision/collision.h"
#include "bKernel/debug.h"
#include "bodyInternal.h"

using namespace bcol;

namespace {

constexpr unsigned short kHeapFlags = 0x2009;

/// One block: the list header followed directly by its spheres.
_TBCollisionSphereList* NewList(int noof) {
  // A count of zero gives the same null as a failed allocation, so callers have one failure to
  // handle.
  if (noof <= 0) return nullptr;
  const unsigned int size = (unsigned int)(sizeof(_TBCollisionSphereList) + (size_t)noof * sizeof(_TBCollisionSphere));
  void* block = bkHeapAlloc(size, "File", 0, kHeapFlags);
  if (!block) return nullptr;
  memset(block, 0, size);
  _TBCollisionSphereList* list = static_cast<_TBCollisionSphereList*>(block);
  list->noof = noof;
  // The spheres share the header's block, so a single bkHeapFree of the list releases both and the
  // sphere array must not be freed by itself.
  list->list = reinterpret_cast<_TBCollisionSphere*>(static_cast<char*>(block) + sizeof(_TBCollisionSphereList));
  return list;
}

/// The most spheres a cylinder's or capsule's chain is made of.
constexpr int kMaxChainSpheres = 256;

/// The spheres of a chain: the count asked for, else one more than the spans of its length; 0 (the
/// list refused, with a message) past kMaxChainSpheres, as a file's lengths and radii may be any
/// numbers.
int ChainCount(const char* kind, int asked, float spans) {
  if (asked > 0 && asked <= kMaxChainSpheres) return asked;
  // The range is tested before the cast because converting a float that int cannot hold is
  // undefined, and a NaN fails both comparisons and ends in the message. For example, 2.5 spans
  // give 3 spheres, and 255 spans give the full 256.
  if (asked <= 0 && spans >= 0.0f && spans <= (float)(kMaxChainSpheres - 1)) return (int)spans + 1;
  bkPrintf("bSetupSphereListFrom%s: *** ERROR a chain of %g spheres is more than %d; no sphere list made\n", kind,
           asked > 0 ? (double)asked : (double)spans + 1.0, kMaxChainSpheres);
  return 0;
}

void SetSphere(_TBCollisionSphere* s, const float* centre, float radius) {
  Set4(s->centre, centre[0], centre[1], centre[2], 1.0f);
  s->radius = radius;
}

/// base + centre of mass (the centre of mass turned by the orientation for the oriented shapes).
void ChainStart(float* start, const _TBCollisionGeometry* geom, const float* base, const float* orientation) {
  float c[4];
  if (orientation)
    bmVanillaQuatRotateVector2(c, orientation, geom->centreOfMass);
  else
    Set4(c, geom->centreOfMass[0], geom->centreOfMass[1], geom->centreOfMass[2], 1.0f);
  Set4(start, base[0] + c[0], base[1] + c[1], base[2] + c[2], 1.0f);
}

}  // namespace

// Builds a chain up the axis in which each sphere's centre lies on top of the sphere before it and
// its radius is the cone's own at that height. With r = 1 and h = 3 the centres are at 0.75, 1.5,
// 2, 2.33 and 2.56 with radii 0.75, 0.5, 0.33, 0.22 and 0.15; the next radius would be 0.099,
// under a tenth of r, so the chain ends at five.
_TBCollisionSphereList* bSetupSphereListFromCone(const _TBCollisionGeometry* geom, int spheresIn) {
  if (!geom || !geom->data.geometry || (geom->type != EBBODY_CONE && geom->type != EBBODY_AACONE)) return nullptr;
  const bool aa = geom->type == EBBODY_AACONE;
  const float* base = aa ? geom->data.aacone->base : geom->data.cone->base;
  const float r = aa ? geom->data.aacone->radius : geom->data.cone->radius;
  const float h = aa ? geom->data.aacone->height : geom->data.cone->height;
  if (r + h <= 0.0f) return nullptr;
  // At height rho the cone's radius r * (h - rho) / h is rho again, so a sphere of that radius
  // centred there touches the base. For r = 1 and h = 3 both are 0.75.
  const float rho = r * h / (r + h);
  // For positive sizes this holds just when h is greater than r; written as a negation, it turns
  // NaN sizes away too.
  if (!(h > 2.0f * rho)) return nullptr;  // too flat for its first sphere

  constexpr int kMaxSpheres = 16;
  float d[kMaxSpheres], rad[kMaxSpheres];
  d[0] = rho;
  rad[0] = rho;
  int count = 1;
  while (count < kMaxSpheres) {
    const float dk = d[count - 1] + rad[count - 1];
    const float rk = r * (h - dk) / h;
    if (rk < 0.1f * r || dk + rk > h + 0.001f) break;
    d[count] = dk;
    rad[count] = rk;
    count++;
  }
  // The count asked for can only shorten the chain, dropping spheres from the tip end; a larger
  // one has no effect.
  if (spheresIn > 0 && spheresIn < count) count = spheresIn;

  float start[4], axis[4];
  if (aa) {
    ChainStart(start, geom, base, nullptr);
    Set4(axis, 0, 1, 0, 1);
  } else {
    ChainStart(start, geom, base, geom->data.cone->orientation);
    _TBCollisionLine line;
    bcLineFromCone(&line, geom->data.cone, 1.0f);
    float v[4] = {line.end[0] - line.start[0], line.end[1] - line.start[1], line.end[2] - line.start[2], 1.0f};
    // Only the direction of the line is kept, at unit length, because d[] holds distances along
    // the axis.
    bmVanillaVectorNorm(axis, v);
  }
  _TBCollisionSphereList* list = NewList(count);
  if (!list) return nullptr;
  for (int i = 0; i < count; i++) {
    float c[4];
    AddScaled(c, start, axis, d[i]);
    SetSphere(&list->list[i], c, rad[i]);
  }
  return list;
}

_TBCollisionSphereList* bSetupSphereListFromCylinder(const _TBCollisionGeometry* geom, int spheres) {
  if (!geom || !geom->data.geometry || (geom->type != EBBODY_CYLINDER && geom->type != EBBODY_AACYLINDER))
    return nullptr;
  const bool aa = geom->type == EBBODY_AACYLINDER;
  const float* base = aa ? geom->data.aacylinder->base : geom->data.cylinder->base;
  const float r = aa ? geom->data.aacylinder->radius : geom->data.cylinder->radius;
  const float h = aa ? geom->data.aacylinder->height : geom->data.cylinder->height;
  if (!(h > 2.0f * r)) return nullptr;  // no longer than its diameter
  const int n = ChainCount("Cylinder", spheres, h / (2.0f * r));
  if (!n) return nullptr;
  float start[4], step[4] = {0, 0, 0, 1};
  if (aa) {
    ChainStart(start, geom, base, nullptr);
    // Lifted by one radius, the first sphere rests on the base plane, and the step below makes the
    // last one end level with the top.
    start[1] += r;
    if (n > 1) step[1] = (h - 2.0f * r) / (float)(n - 1);
  } else {
    ChainStart(start, geom, base, geom->data.cylinder->orientation);
    // A single sphere keeps the zero step, which avoids dividing by n - 1 = 0.
    if (n > 1) {
      _TBCollisionLine line;
      bcLineFromCylinder(&line, geom->data.cylinder, 1.0f);
      for (int k = 0; k < 3; k++) step[k] = (line.end[k] - line.start[k]) / (float)(n - 1);
    }
  }
  _TBCollisionSphereList* list = NewList(n);
  if (!list) return nullptr;
  for (int i = 0; i < n; i++) {
    float c[4];
    AddScaled(c, start, step, (float)i);
    SetSphere(&list->list[i], c, r);
  }
  return list;
}

// Differs from the cylinder in that the base is already the centre of the end sphere, so nothing
// is lifted and the steps cover h alone. An upright one with r = 1 and h = 3 gets 3 spheres, at 0,
// 1.5 and 3 above the start.
_TBCollisionSphereList* bSetupSphereListFromCapsule(const _TBCollisionGeometry* geom, int spheres) {
  if (!geom || !geom->data.geometry || (geom->type != EBBODY_CAPSULE && geom->type != EBBODY_AACAPSULE))
    return nullptr;
  const bool aa = geom->type == EBBODY_AACAPSULE;
  const float* base = aa ? geom->data.aacapsule->base : geom->data.capsule->base;
  const float r = aa ? geom->data.aacapsule->radius : geom->data.capsule->radius;
  const float h = aa ? geom->data.aacapsule->height : geom->data.capsule->height;
  // The radius divides the length below, so zero, negative and NaN radii stop here.
  if (!(r > 0.0f)) return nullptr;
  // The spans count the whole length, both round ends included.
  const int n = ChainCount("Capsule", spheres, (h + 2.0f * r) / (2.0f * r));
  if (!n) return nullptr;
  float start[4], step[4] = {0, 0, 0, 1};
  if (aa) {
    ChainStart(start, geom, base, nullptr);
    if (n >= 2) step[1] = h / (float)(n - 1);
  } else {
    ChainStart(start, geom, base, geom->data.capsule->orientation);
    if (n >= 2) {
      _TBCollisionLine line;
      bcLineFromCapsule(&line, geom->data.capsule);
      for (int k = 0; k < 3; k++) step[k] = (line.end[k] - line.start[k]) / (float)(n - 1);
    }
  }
  _TBCollisionSphereList* list = NewList(n);
  if (!list) return nullptr;
  for (int i = 0; i < n; i++) {
    float c[4];
    AddScaled(c, start, step, (float)i);
    SetSphere(&list->list[i], c, r);
  }
  return list;
}

// Lays one layer of large spheres over the middle plane across the thinnest axis and, when more
// than 7 are wanted, puts 8 small ones into the corners. The count asked for is a target: 5 on a
// square face give a 2 x 2 grid and so 4 spheres.
_TBCollisionSphereList* bSetupSphereListFromBox(const _TBCollisionGeometry* geom, int spheresIn) {
  if (!geom || !geom->data.geometry || (geom->type != EBBODY_BOX && geom->type != EBBODY_AABOX)) return nullptr;
  float s[3], centre[3];
  TBMatrix rot, M;
  if (geom->type == EBBODY_BOX) {
    const _TBCollisionBox* b = geom->data.box;
    for (int k = 0; k < 3; k++) {
      s[k] = b->halfSize[k];
      centre[k] = b->position[k];
    }
    bmVanillaQuatToMatrix(rot, b->orientation);
  } else {
    const _TBCollisionAABox* b = geom->data.aabox;
    for (int k = 0; k < 3; k++) {
      s[k] = 0.5f * (b->max[k] - b->min[k]);
      centre[k] = 0.5f * (b->max[k] + b->min[k]);
    }
    memcpy(rot, bIdentityMatrix, sizeof(TBMatrix));
  }
  bmVanillaMatTransOr(M, centre[0], centre[1], centre[2], rot);

  // The thinnest axis m and the two across it; ties go to the later axis.
  int m, a, b;
  if (s[0] < s[1] && s[0] < s[2]) {
    m = 0, a = 1, b = 2;
  } else if (s[1] < s[2] && !(s[1] > s[0])) {
    m = 1, a = 0, b = 2;
  } else {
    m = 2, a = 1, b = 0;
  }
  const float t = s[m];
  // s[b] is the divisor of the ratio below, and t sets every radius, so neither may be zero.
  if (!(t > 0.0f) || !(s[b] > 0.0f)) return nullptr;

  const int wanted = spheresIn > 0 ? spheresIn : 20;
  const bool corners = wanted > 7;
  const int N = corners ? wanted - 8 : wanted;
  int na = 0, nb = 0;
  if (N > 0) {
    const float ratio = s[a] / s[b];
    // Solves na * nb = N with na / nb equal to the ratio of the sides. For half sizes (4, 1, 2)
    // and N = 12, k is 2.45, so nb = 2 and na = 4; the 4 left over fill another row, making nb =
    // 3.
    const float k = sqrtf((float)N / ratio);
    nb = (int)k;
    na = (int)(ratio * k);
    const int rem = N - na * nb;
    if (rem >= na)
      nb++;
    else if (rem >= nb)
      na++;
    // Only the default count is thinned, to keep spheres from crowding along a short side. In the
    // same example lb is floor(2 / 0.75) = 2, so nb returns to 2 and the list has 8 + 8 spheres.
    if (spheresIn <= 0) {
      const int la = (int)floorf(s[a] / (0.75f * t)), lb = (int)floorf(s[b] / (0.75f * t));
      if (na > la) na = la;
      if (nb > lb) nb = lb;
    }
  }
  const int grid = na * nb;
  const int noof = N == 0 ? wanted : grid + (corners ? 8 : 0);
  _TBCollisionSphereList* list = NewList(noof);
  if (!list) return nullptr;
  int i = 0;
  auto put = [&](float x, float y, float z, float radius) {
    if (i >= noof) return;
    const float p[4] = {x, y, z, 1.0f};
    float w[4];
    bmVanillaMatMultiplyVector2(w, M, p);
    SetSphere(&list->list[i++], w, radius);
  };
  if (corners) {
    // Set in by its own radius on each axis, a corner sphere touches the three faces that meet
    // there.
    const float c[3] = {s[0] - 0.5f * t, s[1] - 0.5f * t, s[2] - 0.5f * t};
    for (int sx = 1; sx >= -1; sx -= 2)
      for (int sy = 1; sy >= -1; sy -= 2)
        for (int sz = 1; sz >= -1; sz -= 2) put(sx * c[0], sy * c[1], sz * c[2], 0.5f * t);
  }
  // The grid is set in by t, more than its spheres' radius of 0.95 t, so they stay inside the side
  // faces.
  const float u[3] = {s[0] - t, s[1] - t, s[2] - t};
  for (int ia = 0; ia < na; ia++) {
    // A lone row sits in the middle, which also avoids dividing by na - 1 = 0.
    const float pa = na > 1 ? -u[a] + ia * (2.0f * u[a] / (float)(na - 1)) : 0.0f;
    for (int ib = 0; ib < nb; ib++) {
      const float pb = nb > 1 ? -u[b] + ib * (2.0f * u[b] / (float)(nb - 1)) : 0.0f;
      float p[3];
      p[m] = 0.0f;
      p[a] = pa;
      p[b] = pb;
      put(p[0], p[1], p[2], 0.95f * t);
    }
  }
  list->noof = i;
  return list;
}

// Null means no geometry or a type without a sphere list, and the input is then untouched. With
// deleteOld 0 a new geometry comes back beside the old one; otherwise the same record is rebuilt.
// Getting geom back can also mean that nothing changed, so its type tells the outcome. A body's
// existing world copy is laid out by type and is not remade here, so replace in place before
// attaching.
_TBCollisionGeometry* bCollisionGeometryReplaceWithSphereList(_TBCollisionGeometry* geom, int spheres, int deleteOld) {
  if (!geom) return nullptr;
  _TBCollisionSphereList* list;
  switch (geom->type) {
    case EBBODY_BOX: case EBBODY_AABOX: list = bSetupSphereListFromBox(geom, spheres); break;
    case EBBODY_CAPSULE: case EBBODY_AACAPSULE: list = bSetupSphereListFromCapsule(geom, spheres); break;
    case EBBODY_CONE: case EBBODY_AACONE: list = bSetupSphereListFromCone(geom, spheres); break;
    case EBBODY_CYLINDER: case EBBODY_AACYLINDER: list = bSetupSphereListFromCylinder(geom, spheres); break;
    default: return nullptr;
  }
  // No list (a shape too flat or short for one, or no room for the block): the geometry stays as it is.
  if (!list || list->noof <= 0) {
    if (list) bkHeapFree(list);
    return geom;
  }
  // Mass and context are read now because the in-place path hands geom itself over as storage. The
  // mass is split evenly: 8 over 16 spheres passes 0.5.
  const float mass = geom->mass / (float)list->noof;
  void* const context = geom->context;
  // OWNSDATA gives the list to the geometry, and SEPARATEWORLD makes UsesBlockWorld answer no, so
  // a body's world copy gets its own allocation.
  const unsigned int flags = BGEOMFLAG_OWNSDATA | BGEOMFLAG_SEPARATEWORLD;
  if (!deleteOld) {
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERELIST, list, mass, context, flags);
    if (!g) {
      // No geometry took the list over, so it is still this function's to free.
      bkHeapFree(list);
      return geom;
    }
    return g;
  }
  // In place: the old primitive goes when the geometry owned it, and a record that was a heap block of
  // its own stays one (deleting the new geometry frees it with its list).
  const bool oldOwned = (geom->flags & BGEOMFLAG_OWNSDATA) != 0;
  const bool heapRecord = (geom->flags & BGEOMFLAG_CALLERSTORAGE) == 0;
  // Taken before the create call, since afterwards the record refers to the sphere list and the
  // old primitive could no longer be reached.
  void* const oldData = geom->data.geometry;
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(geom, EBBODY_SPHERELIST, list, mass, context, flags);
  if (oldOwned && oldData) bkHeapFree(oldData);
  if (g && heapRecord) g->flags &= ~BGEOMFLAG_CALLERSTORAGE;
  return g;
}
