// The pair-test harness: generators, samplers, the contract and role-swap checkers, the box stand-in test.
#include "pairHarness.h"

#include <math.h>
#include <string.h>

#include <sstream>
#include <vector>

#include "bMaths/maths.h"

namespace pairharness {

// --- Arena ---

namespace {
// One static buffer of 1 MiB holds the primitives of the pair under test. The 16-byte alignment of
// its base matters because ArenaAlloc aligns only offsets into it, not addresses.
alignas(16) unsigned char gArena[1 << 20];
size_t gArenaUsed = 0;
}  // namespace

// Bump allocator: the used mark is rounded up to the next multiple of 16, so after a block ending
// at 17 the next one starts at 32. The block is zeroed, and the generators depend on that: a list
// built without boxes gets its null boundsList from here, and a degenerate plane its zero normal.
void* ArenaAlloc(size_t bytes) {
  const size_t start = (gArenaUsed + 15) & ~(size_t)15;
  if (start + bytes > sizeof(gArena)) {
    ADD_FAILURE() << "the pair-test arena is full";
    return nullptr;
  }
  gArenaUsed = start + bytes;
  memset(gArena + start, 0, bytes);
  return gArena + start;
}

// Only the mark goes back, so pointers handed out earlier still point into the buffer but will be
// overwritten by the next allocations. Call it between pairs, not while one is in use.
void ArenaReset() { gArenaUsed = 0; }

// Rejection sampling: points of the four-dimensional cube are redrawn until they fall inside the
// unit ball, which keeps the directions even instead of crowding them towards the corners. The
// lower bound of 0.1 keeps the division away from lengths near zero.
void Rng::Quat(float* q) {
  float len = 0.0f;
  do {
    for (int i = 0; i < 4; i++) q[i] = Range(-1.0f, 1.0f);
    len = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  } while (len < 0.1f || len > 1.0f);
  for (int i = 0; i < 4; i++) q[i] /= len;
}

const char* CaseName(Case c) {
  switch (c) {
    case Case::Random: return "random";
    case Case::Touching: return "touching";
    case Case::Nested: return "nested";
    case Case::Degenerate: return "degenerate";
    case Case::Tiny: return "tiny";
  }
  // Reached only by a value outside the five enumerators, so a failure message still gets some
  // text.
  return "?";
}

const Kind kKinds[kNoofKinds] = {
    {EBCOLLISION_POINT, EBBODY_POINT, "Point"},
    {EBCOLLISION_LINE, EBBODY_LINE, "Line"},
    {EBCOLLISION_TRIANGLE, EBBODY_TRIANGLE, "Triangle"},
    {EBCOLLISION_PLANE, EBBODY_PLANE, "Plane"},
    {EBCOLLISION_BOUNDEDPLANE, EBBODY_BOUNDEDPLANE, "BoundedPlane"},
    {EBCOLLISION_AACYLINDER, EBBODY_AACYLINDER, "AACylinder"},
    {EBCOLLISION_CYLINDER, EBBODY_CYLINDER, "Cylinder"},
    {EBCOLLISION_AABOX, EBBODY_AABOX, "AABox"},
    {EBCOLLISION_BOX, EBBODY_BOX, "Box"},
    {EBCOLLISION_SPHERE, EBBODY_SPHERE, "Sphere"},
    {EBCOLLISION_AACAPSULE, EBBODY_AACAPSULE, "AACapsule"},
    {EBCOLLISION_CAPSULE, EBBODY_CAPSULE, "Capsule"},
    {EBCOLLISION_TRILIST, EBBODY_TRIANGLELIST, "TriList"},
    {EBCOLLISION_AACONE, EBBODY_AACONE, "AACone"},
    {EBCOLLISION_CONE, EBBODY_CONE, "Cone"},
    {EBCOLLISION_SPHERELIST, EBBODY_SPHERELIST, "SphereList"},
};

// Linear search that yields null for a type without a row in kKinds, such as EBCOLLISION_MESH.
// Callers that read the name straight from the result must pass a type from the table.
const Kind* FindKind(EBCollisionType type) {
  for (const Kind& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

// --- Generators ---

namespace {

// What degenerate collapses depends on the kind: a line or sphere loses its length or radius, a
// box only its y extent, a cylinder, capsule or cone its height but not its radius, and a list
// becomes empty.
struct Sizes {
  float lo, hi;   // the range of lengths
  float extent;   // positions within +-extent
  bool degenerate;
};

// Puts dest at a random direction and a length of lo to hi from the given point. With degenerate
// set the length is 0 and no length is drawn from the generator, so dest equals from.
void Offset(Rng& rng, float* dest, const float* from, const Sizes& s) {
  float dir[4];
  rng.Point(dir, 1.0f);
  bmVanillaVectorNorm(dir, dir);
  const float len = s.degenerate ? 0.0f : rng.Range(s.lo, s.hi);
  for (int k = 0; k < 3; k++) dest[k] = from[k] + dir[k] * len;
  dest[3] = 1.0f;
}

float Length(Rng& rng, const Sizes& s) { return s.degenerate ? 0.0f : rng.Range(s.lo, s.hi); }

// Crosses the first edge with the second, which gives the same vector as using both edges from
// vertex 0. The vertices (0,0,0), (1,0,0), (0,1,0) give (0,0,1), so the winding is
// counter-clockwise seen from the side the normal points to. It must run again whenever vertices
// are changed other than by a translation.
void TriangleNormal(_TBCollisionTriangle* t) {
  float e0[3], e1[3];
  for (int k = 0; k < 3; k++) {
    e0[k] = t->verts[1][k] - t->verts[0][k];
    e1[k] = t->verts[2][k] - t->verts[1][k];
  }
  float n[4] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0], 1.0f};
  bmVanillaVectorNorm(n, n);
  // Written again after the normalising call, so the stored w is 1 whatever that call does with
  // the fourth component.
  n[3] = 1.0f;
  memcpy(t->normal, n, sizeof(n));
}

void MakeTriangle(Rng& rng, _TBCollisionTriangle* t, const float* centre, const Sizes& s) {
  Offset(rng, t->verts[0], centre, s);
  Offset(rng, t->verts[1], centre, s);
  if (s.degenerate) {
    // collinear: the third vertex halfway along the first edge
    for (int k = 0; k < 3; k++) t->verts[2][k] = (t->verts[0][k] + t->verts[1][k]) * 0.5f;
    t->verts[2][3] = 1.0f;
  } else {
    Offset(rng, t->verts[2], centre, s);
  }
  TriangleNormal(t);
}

void MakeTriList(Rng& rng, _TBCollisionTriangleList* list, _TBCollisionTriangle* tris, int noof, const float* centre,
                 const Sizes& s, bool withBoxes) {
  list->noof = noof;
  list->list = tris;
  for (int i = 0; i < noof; i++) MakeTriangle(rng, &tris[i], centre, s);
  // The triangles have to be filled in before this call, since the bounds are taken from them. The
  // list keeps a pointer to tris, so that array must live as long as the list does.
  bcTriangleListSetBounds(list);
  // The boxes run parallel to the triangles, boxes[i] bounding tris[i]. Without them boundsList
  // stays null, so the tests meet lists both with and without per-triangle bounds.
  if (withBoxes && noof > 0) {
    _TBCollisionAABox* boxes = (_TBCollisionAABox*)ArenaAlloc(sizeof(_TBCollisionAABox) * (size_t)noof);
    for (int i = 0; i < noof; i++) bcTriangleGetStaticBounds(&tris[i], &boxes[i]);
    list->boundsList = boxes;
  }
}

// The result lives in the arena and is valid until the next ArenaReset. The order and number of
// random draws decide what a seed produces, so adding or moving a draw in a branch changes the
// shapes behind the seeds that failure messages name.
void* GenerateSized(EBCollisionType type, Rng& rng, const Sizes& s) {
  float c[4];
  rng.Point(c, s.extent);
  switch (type) {
    case EBCOLLISION_POINT: {
      auto* p = (_TBCollisionPoint*)ArenaAlloc(sizeof(_TBCollisionPoint));
      memcpy(p->position, c, sizeof(c));
      return p;
    }
    case EBCOLLISION_LINE: {
      auto* p = (_TBCollisionLine*)ArenaAlloc(sizeof(_TBCollisionLine));
      memcpy(p->start, c, sizeof(c));
      Offset(rng, p->end, c, s);
      return p;
    }
    case EBCOLLISION_TRIANGLE: {
      auto* p = (_TBCollisionTriangle*)ArenaAlloc(sizeof(_TBCollisionTriangle));
      MakeTriangle(rng, p, c, s);
      return p;
    }
    case EBCOLLISION_PLANE: {
      auto* p = (_TBCollisionPlane*)ArenaAlloc(sizeof(_TBCollisionPlane));
      // The plane is the set of points p with normal · p = normal[3]. In the degenerate case the
      // normal is left at the arena's zeros and only the distance is drawn.
      if (!s.degenerate) {
        float n[4];
        rng.Point(n, 1.0f);
        bmVanillaVectorNorm(p->normal, n);
      }
      p->normal[3] = rng.Range(-s.extent, s.extent);
      return p;
    }
    case EBCOLLISION_BOUNDEDPLANE: {
      auto* p = (_TBCollisionBoundedPlane*)ArenaAlloc(sizeof(_TBCollisionBoundedPlane));
      // a quad of two triangles sharing an edge
      float u[4], v[4];
      Offset(rng, u, bIdentityVector, s);
      Offset(rng, v, bIdentityVector, s);
      // The corners are c, c+u, c+u+v and c+v, a parallelogram. Splitting it as 0,1,2 and 0,2,3
      // gives both triangles the normal direction u × v; with u = (1,0,0) and v = (0,1,0) both get
      // (0,0,1).
      const float* q[4] = {c, nullptr, nullptr, nullptr};
      float c1[4], c2[4], c3[4];
      for (int k = 0; k < 3; k++) {
        c1[k] = c[k] + u[k];
        c2[k] = c[k] + u[k] + v[k];
        c3[k] = c[k] + v[k];
      }
      // The corners are copied below as whole vectors, so w must be set here or the vertices would
      // receive uninitialised floats.
      c1[3] = c2[3] = c3[3] = 1.0f;
      q[1] = c1, q[2] = c2, q[3] = c3;
      const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
      _TBCollisionTriangle* tris[2] = {&p->tri0, &p->tri1};
      for (int t = 0; t < 2; t++) {
        for (int i = 0; i < 3; i++) memcpy(tris[t]->verts[i], q[idx[t][i]], sizeof(TBVector));
        TriangleNormal(tris[t]);
      }
      // The list starts at tri0 and has two entries, so tri1 is read as element 1 and must
      // directly follow tri0 in the structure. Elsewhere the primitive is cast to a triangle list,
      // which also needs header to be its first member.
      p->header.noof = 2;
      p->header.list = &p->tri0;
      bcTriangleListSetBounds(&p->header);
      return p;
    }
    case EBCOLLISION_AABOX: {
      auto* p = (_TBCollisionAABox*)ArenaAlloc(sizeof(_TBCollisionAABox));
      for (int k = 0; k < 3; k++) {
        // The drawn length is the full side, so a draw of 2.0 gives a half extent of 1.0. A
        // degenerate box is flat in y only and keeps its area in x and z.
        const float h = (k == 1 && s.degenerate) ? 0.0f : rng.Range(s.lo, s.hi) * 0.5f;
        p->min[k] = c[k] - h;
        p->max[k] = c[k] + h;
      }
      p->min[3] = p->max[3] = 1.0f;
      return p;
    }
    case EBCOLLISION_BOX: {
      auto* p = (_TBCollisionBox*)ArenaAlloc(sizeof(_TBCollisionBox));
      memcpy(p->position, c, sizeof(c));
      rng.Quat(p->orientation);
      for (int k = 0; k < 3; k++) p->halfSize[k] = (k == 1 && s.degenerate) ? 0.0f : rng.Range(s.lo, s.hi) * 0.5f;
      p->halfSize[3] = 1.0f;
      return p;
    }
    case EBCOLLISION_SPHERE: {
      auto* p = (_TBCollisionSphere*)ArenaAlloc(sizeof(_TBCollisionSphere));
      memcpy(p->centre, c, sizeof(c));
      p->radius = Length(rng, s);
      return p;
    }
    case EBCOLLISION_AACYLINDER:
    case EBCOLLISION_AACAPSULE:
    case EBCOLLISION_AACONE: {
      // the three share one layout: base, radius, height
      auto* p = (_TBCollisionAACylinder*)ArenaAlloc(sizeof(_TBCollisionAACylinder));
      memcpy(p->base, c, sizeof(c));
      p->radius = rng.Range(s.lo, s.hi) * 0.5f;
      // The radius above is drawn even for a degenerate shape, so a height of 0 leaves a disc for
      // the cylinder and cone and a plain sphere for the capsule.
      p->height = Length(rng, s);
      return p;
    }
    case EBCOLLISION_CYLINDER:
    case EBCOLLISION_CAPSULE:
    case EBCOLLISION_CONE: {
      // base, orientation, radius, height
      auto* p = (_TBCollisionCylinder*)ArenaAlloc(sizeof(_TBCollisionCylinder));
      memcpy(p->base, c, sizeof(c));
      rng.Quat(p->orientation);
      p->radius = rng.Range(s.lo, s.hi) * 0.5f;
      p->height = Length(rng, s);
      return p;
    }
    case EBCOLLISION_TRILIST: {
      auto* p = (_TBCollisionTriangleList*)ArenaAlloc(sizeof(_TBCollisionTriangleList));
      const int noof = s.degenerate ? 0 : 1 + rng.Below(4);
      // Room for four is reserved whatever the count, so an empty list has a count of 0 but still
      // a valid pointer.
      auto* tris = (_TBCollisionTriangle*)ArenaAlloc(sizeof(_TBCollisionTriangle) * 4);
      // The choice of boxes is an argument, so it is drawn before any vertex, although it takes
      // effect after the triangles are built.
      MakeTriList(rng, p, tris, noof, c, s, rng.Below(2) == 0);
      return p;
    }
    case EBCOLLISION_SPHERELIST: {
      auto* p = (_TBCollisionSphereList*)ArenaAlloc(sizeof(_TBCollisionSphereList));
      const int noof = s.degenerate ? 0 : 1 + rng.Below(4);
      auto* spheres = (_TBCollisionSphere*)ArenaAlloc(sizeof(_TBCollisionSphere) * 4);
      for (int i = 0; i < noof; i++) {
        Offset(rng, spheres[i].centre, c, s);
        spheres[i].radius = rng.Range(s.lo, s.hi) * 0.5f;
      }
      p->noof = noof;
      p->list = spheres;
      return p;
    }
    default:
      ADD_FAILURE() << "no generator for collision type " << (int)type;
      return nullptr;
  }
}

// Tiny shrinks the lengths but not the positions. Between 1 and 2 neighbouring floats lie about
// 1.2e-7 apart, so a length of 1e-6 there spans only some eight steps and rounding shapes the
// result. GeneratePair passes its own sizes for Nested and does not use the default here.
Sizes SizesFor(Case c) {
  switch (c) {
    case Case::Degenerate: return {0.1f, 2.0f, 2.0f, true};
    case Case::Tiny: return {1e-6f, 2e-5f, 2.0f, false};
    default: return {0.1f, 2.0f, 2.0f, false};
  }
}

void BoxCentre(const _TBCollisionAABox& box, float* c) {
  for (int k = 0; k < 3; k++) c[k] = (box.min[k] + box.max[k]) * 0.5f;
  c[3] = 1.0f;
}

}  // namespace

void* Generate(EBCollisionType type, Case c, Rng& rng) { return GenerateSized(type, rng, SizesFor(c)); }

void GeneratePair(EBCollisionType typeA, EBCollisionType typeB, Case c, Rng& rng, void** a, void** b) {
  if (c == Case::Nested) {
    *b = GenerateSized(typeB, rng, {5.0f, 10.0f, 1.0f, false});
    *a = GenerateSized(typeA, rng, {0.05f, 0.2f, 1.0f, false});
  } else {
    *b = Generate(typeB, c, rng);
    *a = Generate(typeA, c, rng);
  }
  // The remaining cases keep their independent random positions. For the two handled below, only A
  // is moved, by a shift worked out from the static boxes, so it is the boxes that touch or nest;
  // curved or thin shapes inside them may still be apart.
  if (c != Case::Nested && c != Case::Touching) return;
  _TBCollisionAABox boxA, boxB;
  StaticBox(typeA, *a, &boxA);
  float ca[4], delta[4] = {0, 0, 0, 1};
  BoxCentre(boxA, ca);
  if (typeB == EBCOLLISION_PLANE) {
    // B becomes the floor y = d; A rests on it (touching) or lies deep below it (nested)
    _TBCollisionPlane* plane = (_TBCollisionPlane*)*b;
    plane->normal[0] = plane->normal[2] = 0.0f;
    plane->normal[1] = 1.0f;
    // The generated distance survives, as only the first three components were overwritten.
    const float d = plane->normal[3];
    delta[0] = -ca[0];
    delta[2] = -ca[2];
    // With d = 1.5 and A's box from -0.5 to 0.5 in y, touching shifts A by 2.0, so its underside
    // lies at 1.5. Nested shifts it by -4.0, which puts its top at -3.5, five units under the
    // floor.
    delta[1] = c == Case::Touching ? d - boxA.min[1] : d - 5.0f - boxA.max[1];
  } else {
    StaticBox(typeB, *b, &boxB);
    float cb[4];
    BoxCentre(boxB, cb);
    for (int k = 0; k < 3; k++) delta[k] = cb[k] - ca[k];
    // Centres stay aligned in y and z, while in x A's low face is set on B's high face: a low face
    // at -1 and a high face at 3 give a shift of 4.
    if (c == Case::Touching) delta[0] = boxB.max[0] - boxA.min[0];
  }
  Translate(typeA, *a, delta);
}

// Moves a primitive in place without recomputing anything, so each stored position has to be
// shifted here, including derived ones. Normals and sizes do not change under a translation, and
// the lambda leaves w alone. A new kind, or a new cached position in an old one, needs its own
// move.
void Translate(EBCollisionType type, void* prim, const float* delta) {
  auto move = [delta](float* v) {
    for (int k = 0; k < 3; k++) v[k] += delta[k];
  };
  switch (type) {
    case EBCOLLISION_POINT: move(((_TBCollisionPoint*)prim)->position); break;
    case EBCOLLISION_LINE:
      move(((_TBCollisionLine*)prim)->start);
      move(((_TBCollisionLine*)prim)->end);
      break;
    case EBCOLLISION_TRIANGLE:
      for (auto& v : ((_TBCollisionTriangle*)prim)->verts) move(v);
      break;
    case EBCOLLISION_PLANE: {
      float* n = ((_TBCollisionPlane*)prim)->normal;
      // Shifting p by delta changes normal · p by normal · delta. For the normal (0,1,0) and
      // distance 2, a shift of (5,3,0) gives distance 5; the sideways part has no effect.
      n[3] += n[0] * delta[0] + n[1] * delta[1] + n[2] * delta[2];
      break;
    }
    case EBCOLLISION_AABOX:
      move(((_TBCollisionAABox*)prim)->min);
      move(((_TBCollisionAABox*)prim)->max);
      break;
    case EBCOLLISION_BOX: move(((_TBCollisionBox*)prim)->position); break;
    case EBCOLLISION_SPHERE: move(((_TBCollisionSphere*)prim)->centre); break;
    case EBCOLLISION_AACYLINDER: move(((_TBCollisionAACylinder*)prim)->base); break;
    case EBCOLLISION_CYLINDER: move(((_TBCollisionCylinder*)prim)->base); break;
    case EBCOLLISION_AACAPSULE: move(((_TBCollisionAACapsule*)prim)->base); break;
    case EBCOLLISION_CAPSULE: move(((_TBCollisionCapsule*)prim)->base); break;
    case EBCOLLISION_AACONE: move(((_TBCollisionAACone*)prim)->base); break;
    case EBCOLLISION_CONE: move(((_TBCollisionCone*)prim)->base); break;
    case EBCOLLISION_BOUNDEDPLANE:
    case EBCOLLISION_TRILIST: {
      _TBCollisionTriangleList* list = (_TBCollisionTriangleList*)prim;
      move(list->centreOfMass);
      _TBCollisionTriangle* tris = list->list;
      for (int i = 0; tris && i < list->noof; i++)
        for (auto& v : tris[i].verts) move(v);
      // These boxes are cached from the triangles and would stay behind at the old place if only
      // the vertices moved. The pointer is null for lists built without them.
      _TBCollisionAABox* boxes = list->boundsList;
      for (int i = 0; boxes && i < list->noof; i++) {
        move(boxes[i].min);
        move(boxes[i].max);
      }
      break;
    }
    case EBCOLLISION_SPHERELIST: {
      _TBCollisionSphereList* list = (_TBCollisionSphereList*)prim;
      _TBCollisionSphere* spheres = list->list;
      for (int i = 0; spheres && i < list->noof; i++) move(spheres[i].centre);
      break;
    }
    default: ADD_FAILURE() << "cannot move collision type " << (int)type;
  }
}

void ReferencePoint(EBCollisionType type, const void* prim, float* point) {
  // Written first so that a mesh and an empty sphere list, which return without a point of their
  // own, still yield a defined vector.
  memcpy(point, bIdentityVector, sizeof(TBVector));
  switch (type) {
    case EBCOLLISION_MESH: return;
    case EBCOLLISION_BOUNDEDPLANE:
    case EBCOLLISION_TRILIST: memcpy(point, ((const _TBCollisionTriangleList*)prim)->centreOfMass, sizeof(TBVector)); return;
    case EBCOLLISION_SPHERELIST: {
      const _TBCollisionSphereList* list = (const _TBCollisionSphereList*)prim;
      if (list->noof > 0 && list->list) memcpy(point, list->list.get()[0].centre, sizeof(TBVector));
      return;
    }
    default:
      // every other kind starts with its reference vector
      memcpy(point, prim, sizeof(TBVector));
  }
}

namespace {

// Rotation comes first and the base is added after it, so base is the pivot of the local frame.
// The result goes through a temporary, which lets out and local be the same array.
void Rotated(const float* q, const float* local, const float* base, float* out) {
  float v[4];
  bmVanillaQuatRotateVector2(v, q, local);
  for (int k = 0; k < 3; k++) out[k] = v[k] + base[k];
  out[3] = 1.0f;
}

/// A point of the upright cylinder (cone: tapered) of radius r and height h in its own frame.
void UprightPoint(float r, float h, float u, float v, float w, bool cone, float* local) {
  const float angle = u * 6.2831853f;
  // The radius shrinks linearly to 0 at the cone's tip, v = 1. For w below one half the point is
  // on the side surface, otherwise the radius is scaled by w: a cone with r = 2, v = 0.5 and w =
  // 0.75 gives 0.75.
  const float rr = r * (cone ? (1.0f - v) : 1.0f) * (w < 0.5f ? 1.0f : w);
  local[0] = rr * cosf(angle);
  local[1] = h * v;
  local[2] = rr * sinf(angle);
  local[3] = 1.0f;
}

void CapsulePoint(float r, float h, float u, float v, float w, float* local) {
  float dir[3] = {cosf(u * 6.2831853f) * sinf(v * 3.1415927f), cosf(v * 3.1415927f),
                  sinf(u * 6.2831853f) * sinf(v * 3.1415927f)};
  // The point is a place on the axis segment plus an offset of length r, so it belongs to the
  // capsule, though not necessarily to its surface. The shape spans y from -r to h + r: base is
  // the centre of the lower cap, not its lowest point. A height of 0 gives points on a sphere.
  const float along = h * w;
  local[0] = dir[0] * r;
  local[1] = along + dir[1] * r;
  local[2] = dir[2] * r;
  local[3] = 1.0f;
}

}  // namespace

// Maps three numbers in 0..1 to a point belonging to the primitive; some kinds ignore one or two
// of them. The w component is set before the switch because most branches fill in only x, y and z.
void SamplePoint(EBCollisionType type, const void* prim, float u, float v, float w, float* p) {
  p[3] = 1.0f;
  switch (type) {
    case EBCOLLISION_POINT: memcpy(p, ((const _TBCollisionPoint*)prim)->position, sizeof(TBVector)); return;
    case EBCOLLISION_LINE: {
      const _TBCollisionLine* l = (const _TBCollisionLine*)prim;
      for (int k = 0; k < 3; k++) p[k] = l->start[k] + (l->end[k] - l->start[k]) * u;
      return;
    }
    case EBCOLLISION_PLANE: {
      // a point of the plane, or of the solid half-space behind it (w below one half)
      const float* n = ((const _TBCollisionPlane*)prim)->normal;
      // The helper axis is x unless the normal is nearly parallel to it, then y; otherwise the
      // cross product could come out close to zero. For the normal (0,1,0) the tangents become
      // (0,0,-1) and (-1,0,0).
      const float axis[3] = {fabsf(n[0]) < 0.9f ? 1.0f : 0.0f, fabsf(n[0]) < 0.9f ? 0.0f : 1.0f, 0.0f};
      float t1[3], t2[3];
      t1[0] = n[1] * axis[2] - n[2] * axis[1], t1[1] = n[2] * axis[0] - n[0] * axis[2],
      t1[2] = n[0] * axis[1] - n[1] * axis[0];
      t2[0] = n[1] * t1[2] - n[2] * t1[1], t2[1] = n[2] * t1[0] - n[0] * t1[2], t2[2] = n[0] * t1[1] - n[1] * t1[0];
      // A w of 0.25 gives a depth of 0.5, so with a plane distance of 3 the point lies at 2.5
      // along the normal. From one half upwards the point is on the plane itself.
      const float depth = w < 0.5f ? w * 2.0f : 0.0f;
      for (int k = 0; k < 3; k++) p[k] = n[k] * (n[3] - depth) + (u - 0.5f) * 4.0f * t1[k] + (v - 0.5f) * 4.0f * t2[k];
      return;
    }
    case EBCOLLISION_TRIANGLE: {
      const _TBCollisionTriangle* t = (const _TBCollisionTriangle*)prim;
      // Pairs beyond the diagonal lie in the other half of the parallelogram and are mirrored back
      // into the triangle: (0.75, 0.5) becomes (0.25, 0.5).
      if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
      for (int k = 0; k < 3; k++)
        p[k] = t->verts[0][k] + (t->verts[1][k] - t->verts[0][k]) * u + (t->verts[2][k] - t->verts[0][k]) * v;
      return;
    }
    case EBCOLLISION_AABOX: {
      const _TBCollisionAABox* b = (const _TBCollisionAABox*)prim;
      const float f[3] = {u, v, w};
      for (int k = 0; k < 3; k++) p[k] = b->min[k] + (b->max[k] - b->min[k]) * f[k];
      return;
    }
    case EBCOLLISION_BOX: {
      const _TBCollisionBox* b = (const _TBCollisionBox*)prim;
      const float local[4] = {(2 * u - 1) * b->halfSize[0], (2 * v - 1) * b->halfSize[1], (2 * w - 1) * b->halfSize[2],
                              1.0f};
      Rotated(b->orientation, local, b->position, p);
      return;
    }
    case EBCOLLISION_SPHERE: {
      const _TBCollisionSphere* s = (const _TBCollisionSphere*)prim;
      float local[4];
      CapsulePoint(s->radius, 0.0f, u, v, 0.0f, local);
      for (int k = 0; k < 3; k++) p[k] = s->centre[k] + local[k];
      return;
    }
    case EBCOLLISION_AACYLINDER:
    case EBCOLLISION_AACONE: {
      const _TBCollisionAACylinder* c = (const _TBCollisionAACylinder*)prim;
      float local[4];
      UprightPoint(c->radius, c->height, u, v, w, type == EBCOLLISION_AACONE, local);
      for (int k = 0; k < 3; k++) p[k] = c->base[k] + local[k];
      return;
    }
    case EBCOLLISION_CYLINDER:
    case EBCOLLISION_CONE: {
      const _TBCollisionCylinder* c = (const _TBCollisionCylinder*)prim;
      float local[4];
      UprightPoint(c->radius, c->height, u, v, w, type == EBCOLLISION_CONE, local);
      Rotated(c->orientation, local, c->base, p);
      return;
    }
    case EBCOLLISION_AACAPSULE: {
      const _TBCollisionAACapsule* c = (const _TBCollisionAACapsule*)prim;
      float local[4];
      CapsulePoint(c->radius, c->height, u, v, w, local);
      for (int k = 0; k < 3; k++) p[k] = c->base[k] + local[k];
      return;
    }
    case EBCOLLISION_CAPSULE: {
      const _TBCollisionCapsule* c = (const _TBCollisionCapsule*)prim;
      float local[4];
      CapsulePoint(c->radius, c->height, u, v, w, local);
      Rotated(c->orientation, local, c->base, p);
      return;
    }
    case EBCOLLISION_BOUNDEDPLANE:
    case EBCOLLISION_TRILIST: {
      const _TBCollisionTriangleList* l = (const _TBCollisionTriangleList*)prim;
      if (l->noof <= 0) {
        memcpy(p, l->centreOfMass, sizeof(TBVector));
        return;
      }
      // w picks the member: 0.6 with four triangles gives index 2. The remainder matters at w = 1,
      // where the product equals the count and would index one past the end; it wraps to 0.
      const int i = (int)(w * (float)l->noof) % l->noof;
      SamplePoint(EBCOLLISION_TRIANGLE, &l->list.get()[i], u, v, 0.0f, p);
      return;
    }
    case EBCOLLISION_SPHERELIST: {
      const _TBCollisionSphereList* l = (const _TBCollisionSphereList*)prim;
      if (l->noof <= 0) {
        // An empty list has no point to offer, so it gives the same vector as ReferencePoint does
        // for it.
        memcpy(p, bIdentityVector, sizeof(TBVector));
        return;
      }
      const int i = (int)(w * (float)l->noof) % l->noof;
      SamplePoint(EBCOLLISION_SPHERE, &l->list.get()[i], u, v, 0.0f, p);
      return;
    }
    default: ADD_FAILURE() << "no sampler for collision type " << (int)type;
  }
}

// Prefers the kind's static bounds function and otherwise calls the general one with no motion,
// rotation or centre. If a kind has neither, a failure is recorded and box is left unwritten.
void StaticBox(EBCollisionType type, const void* prim, _TBCollisionAABox* box) {
  if (bColPrimStaticBoundsList[type])
    bColPrimStaticBoundsList[type](prim, box);
  else if (bColPrimBoundsList[type])
    bColPrimBoundsList[type](prim, box, nullptr, nullptr, nullptr);
  else
    ADD_FAILURE() << "collision type " << (int)type << " has no bounds";
}

// --- Checkers ---

std::string Describe(const PairCall& call) {
  // Null is printed as such and not as zeros, because a test may treat an absent motion
  // differently from a motion of no length. The stream is set back to decimal after the flags, or
  // the record limit would appear in hexadecimal.
  std::ostringstream s;
  auto vec = [&s](const char* name, const float* v, int n) {
    s << " " << name << "=";
    if (!v) {
      s << "null";
      return;
    }
    s << "(";
    for (int i = 0; i < n; i++) s << (i ? ", " : "") << v[i];
    s << ")";
  };
  vec("motion", call.motion, 3);
  vec("rotation", call.rotation, 4);
  vec("centre", call.centreOfRotation, 3);
  s << " flags=0x" << std::hex << call.flags << std::dec << " max=" << call.maxCollisions;
  return s.str();
}

void FillSentinel(_TBCollision* records, int n) {
  memset((void*)records, kSentinel, sizeof(_TBCollision) * (size_t)n);
}

namespace {

// Compares bytes and not floats, so a field counts as untouched only if it still holds exactly
// what FillSentinel put there.
bool Untouched(const void* p, size_t n) {
  const unsigned char* b = (const unsigned char*)p;
  for (size_t i = 0; i < n; i++)
    if (b[i] != kSentinel) return false;
  return true;
}

bool HasNaN(const float* v, int n) {
  for (int i = 0; i < n; i++)
    if (v[i] != v[i]) return true;
  return false;
}

/// What is wrong with one returned record, or an empty text.
std::string RecordFault(const PairCall& call, const _TBCollision& r) {
  // A rotation alone makes the test a moving one, so a start contact is allowed then even without
  // a motion.
  const bool moving = call.motion || call.rotation;
  const int f = call.flags;
  if (r.flags & ~(unsigned int)BCOLLRESULT_ATSTART) return "result bits other than BCOLLRESULT_ATSTART are set";
  if ((r.flags & BCOLLRESULT_ATSTART) && !moving) return "BCOLLRESULT_ATSTART on a static test";
  if (!Untouched(&r.pad, sizeof(r.pad)) || !Untouched(&r.userContext, sizeof(r.userContext)) ||
      !Untouched(&r.pad2, sizeof(r.pad2)))
    return "userContext or a reserved field was written";
  // The early return matters: such a record has no fields to validate, even if the flags ask for
  // them. A boolean test's hit later in the sweep goes on to the full checks.
  if ((f & BCOLLFLAG_BOOLEAN) && (r.flags & BCOLLRESULT_ATSTART)) {
    if (!Untouched(&r.time, sizeof(r.time)) || !Untouched(r.impact, sizeof(r.impact)) ||
        !Untouched(r.normal, sizeof(r.normal)) || !Untouched(r.position, sizeof(r.position)) ||
        !Untouched(&r.penetration, sizeof(r.penetration)))
      return "a boolean test's start contact carries more than its flag";
    return "";
  }
  struct Field {
    int flag;
    const float* v;
    int n;
    bool point;
    const char* name;
  } const fields[] = {
      {BCOLLFLAG_TIME, &r.time, 1, false, "time"},
      {BCOLLFLAG_IMPACT, r.impact, 4, true, "impact"},
      {BCOLLFLAG_NORMAL, r.normal, 4, true, "normal"},
      {BCOLLFLAG_POSITION, r.position, 4, true, "position"},
      {BCOLLFLAG_PENETRATION, &r.penetration, 1, false, "penetration"},
  };
  for (const Field& fd : fields) {
    // A field that was not asked for must still hold the sentinel. It has to be settled before the
    // value checks, which would otherwise read the sentinel's bytes as a number.
    if (!(f & fd.flag)) {
      if (!Untouched(fd.v, sizeof(float) * (size_t)fd.n)) return std::string(fd.name) + " was written unasked";
      continue;
    }
    if (HasNaN(fd.v, fd.n)) return std::string(fd.name) + " is NaN";
    if (fd.point && fd.v[3] != 1.0f) return std::string(fd.name) + " has w != 1";
  }
  if (f & BCOLLFLAG_TIME) {
    // Written as a negated range so that an unordered comparison fails as well.
    if (!(r.time >= 0.0f && r.time <= 1.0f)) return "time outside 0..1";
    if ((r.flags & BCOLLRESULT_ATSTART) && r.time != 0.0f) return "a start contact with time != 0";
    if (!moving && r.time != 0.0f) return "a static test with time != 0";
  }
  if ((f & BCOLLFLAG_NORMAL) && !(f & BCOLLFLAG_RAWNORMAL)) {
    const float len = sqrtf(r.normal[0] * r.normal[0] + r.normal[1] * r.normal[1] + r.normal[2] * r.normal[2]);
    if (fabsf(len - 1.0f) > 1e-3f) return "normal not of unit length";
  }
  return "";
}

}  // namespace

::testing::AssertionResult CheckContract(const PairCall& call, int* count, _TBCollision* records) {
  // First call, with room for no records: the test must return 0 and leave both records alone,
  // even when the pair does touch.
  _TBCollision guard[2];
  FillSentinel(guard, 2);
  const int none = call.f(call.a, call.b, call.motion, call.rotation, call.centreOfRotation, call.flags, guard, 0);
  if (none != 0 || !Untouched(guard, sizeof(guard)))
    return ::testing::AssertionFailure() << "with maxCollisions 0 it returned " << none << " or wrote a record;"
                                         << Describe(call);

  const int max = call.maxCollisions;
  // Two extra records behind the permitted ones keep their sentinel, which reveals a test that
  // writes past its limit without corrupting other memory for overruns of up to two records.
  std::vector<_TBCollision> buf((size_t)max + 2);
  FillSentinel(buf.data(), max + 2);
  // The sentinel must not remain in flags, because tests such as BoxStubTest set their result bit
  // with an OR and leave the other bits as they find them.
  for (int i = 0; i < max; i++) buf[i].flags = 0;  // as the dispatcher hands them out
  const int n =
      call.f(call.a, call.b, call.motion, call.rotation, call.centreOfRotation, call.flags, buf.data(), max);
  // The count is checked before the loop below uses it as a bound on buf.
  if (n < 0 || n > max)
    return ::testing::AssertionFailure() << "returned " << n << " records;" << Describe(call);
  if (!Untouched(&buf[max], 2 * sizeof(_TBCollision)))
    return ::testing::AssertionFailure() << "wrote past maxCollisions;" << Describe(call);
  for (int i = 0; i < n; i++) {
    const std::string fault = RecordFault(call, buf[i]);
    if (!fault.empty())
      return ::testing::AssertionFailure() << "record " << i << " of " << n << ": " << fault << ";" << Describe(call);
  }
  if (count) *count = n;
  // All max records are copied, not just the n valid ones, so the caller's array must have room
  // for maxCollisions. Neither output is written when a check fails.
  if (records) memcpy((void*)records, buf.data(), sizeof(_TBCollision) * (size_t)max);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckRoleSwap(TBCollideFunc ab, TBCollideFunc ba, EBCollisionType typeA, const void* a,
                                         const void* b, const float* motion, const float* rotation,
                                         const float* centreOfRotation, int flags, int maxCollisions,
                                         float tolerance) {
  // A moving by m towards a resting B is the same event as B moving by -m towards a resting A. The
  // second call therefore gets the negated motion, the inverse rotation and A's centre stated
  // outright, since by default it would use a reference belonging to B.
  float centre[4], backMotion[4], backRotation[4];
  if (centreOfRotation)
    memcpy(centre, centreOfRotation, sizeof(centre));
  else
    ReferencePoint(typeA, a, centre);
  if (motion) {
    for (int k = 0; k < 3; k++) backMotion[k] = -motion[k];
    backMotion[3] = 1.0f;
  }
  if (rotation) {
    // Negating x, y and z while keeping w gives the conjugate, which is the inverse for a unit
    // quaternion.
    for (int k = 0; k < 3; k++) backRotation[k] = -rotation[k];
    backRotation[3] = rotation[3];
  }
  std::vector<_TBCollision> r1((size_t)maxCollisions), r2((size_t)maxCollisions);
  FillSentinel(r1.data(), maxCollisions);
  FillSentinel(r2.data(), maxCollisions);
  const int n1 = ab(a, b, motion, rotation, centreOfRotation, flags, r1.data(), maxCollisions);
  // An absent motion or rotation stays null here instead of becoming zero or identity, so both
  // orders are called as the same sort of test.
  const int n2 = ba(b, a, motion ? backMotion : nullptr, rotation ? backRotation : nullptr, centre, flags, r2.data(),
                    maxCollisions);
  const PairCall call = {ab, a, b, motion, rotation, centreOfRotation, flags, maxCollisions};
  if (n1 != n2)
    return ::testing::AssertionFailure() << "A against B gave " << n1 << " records, B against A " << n2 << ";"
                                         << Describe(call);
  // The allowance has an absolute and a relative part: with a tolerance of 1e-4, 10 and 10.001 may
  // differ by about 0.0021. NaN on either side makes the comparison false and so counts as a
  // difference.
  auto near = [tolerance](float x, float y) { return fabsf(x - y) <= tolerance * (1.0f + fabsf(x) + fabsf(y)); };
  // A compound A without a centre has none of its own: each member test takes its member's reference.
  const bool compoundA =
      typeA == EBCOLLISION_TRILIST || typeA == EBCOLLISION_BOUNDEDPLANE || typeA == EBCOLLISION_SPHERELIST;
  const bool checkPosition = motion && (centreOfRotation || !compoundA);
  auto fault = [&](const _TBCollision& x, const _TBCollision& y) -> const char* {
    // The time is needed to shift impacts between the two frames. Without BCOLLFLAG_TIME it is
    // taken as 0, which fits only contacts at the start, so ask for the time when comparing the
    // impacts of a sweep.
    const float t = (flags & BCOLLFLAG_TIME) ? y.time : 0.0f;
    if ((x.flags & BCOLLRESULT_ATSTART) != (y.flags & BCOLLRESULT_ATSTART)) return "start flags differ";
    if ((flags & BCOLLFLAG_TIME) && !near(x.time, y.time)) return "times differ";
    if ((flags & BCOLLFLAG_PENETRATION) && !near(x.penetration, y.penetration)) return "penetrations differ";
    for (int k = 0; k < 3; k++) {
      const float m = motion ? motion[k] : 0.0f;
      if ((flags & BCOLLFLAG_NORMAL) && !near(x.normal[k], -y.normal[k])) return "normals are not opposite";
      // In the second call A rests at its start, so its impact has to be carried along A's motion.
      // With m = 4 and time 0.25, an impact at 0 there corresponds to 1 here.
      if ((flags & BCOLLFLAG_IMPACT) && !near(x.impact[k], y.impact[k] + m * t)) return "impacts differ";
      if ((flags & BCOLLFLAG_POSITION) && checkPosition && !near(x.position[k], centre[k] + m * t))
        return "position is not centre + motion x time";
    }
    return nullptr;
  };
  // Tests of compound kinds may find the same contacts in another order, so records are matched as a set.
  std::vector<bool> used((size_t)n2, false);
  // Each record takes the first unused partner that agrees with it. As the counts are equal and
  // partners are used once, success means a one-to-one match, and duplicates need as many
  // duplicates on the other side. The reported reason comes from the record at the same index, the
  // likeliest partner.
  for (int i = 0; i < n1; i++) {
    const char* first = "no record to match";
    int match = -1;
    for (int j = 0; j < n2 && match < 0; j++) {
      if (used[j]) continue;
      const char* f = fault(r1[i], r2[j]);
      if (!f)
        match = j;
      else if (j == i)
        first = f;
    }
    if (match < 0) return ::testing::AssertionFailure() << "record " << i << ": " << first << ";" << Describe(call);
    used[match] = true;
  }
  return ::testing::AssertionSuccess();
}

// --- The box stand-in test ---

int BoxStubTest(EBCollisionType typeA, EBCollisionType typeB, const void* a, const void* b, const float* motion,
                const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                int maxCollisions) {
  // Both shapes are replaced by their static boxes at the start. A rotation does not alter the
  // boxes; it only makes the test count as moving.
  _TBCollisionAABox boxA, boxB;
  StaticBox(typeA, a, &boxA);
  StaticBox(typeB, b, &boxB);
  const float m[3] = {motion ? motion[0] : 0.0f, motion ? motion[1] : 0.0f, motion ? motion[2] : 0.0f};
  const bool moving = motion || rotation;
  // The comparisons are strict, so boxes that share just a face count as overlapping, with a depth
  // of 0.
  bool overlapping = true;
  for (int k = 0; k < 3; k++)
    if (boxA.max[k] < boxB.min[k] || boxB.max[k] < boxA.min[k]) overlapping = false;
  float t = 0.0f, normal[3] = {0, 0, 0}, depth = 0.0f;
  if (overlapping) {
    int axis = 0;
    float best = 3.4028235e38f;
    for (int k = 0; k < 3; k++) {
      // The two ways to push A clear along this axis, towards plus and towards minus. With A from
      // 0 to 2 and B from 1.5 to 4 they are 4 and 0.5, so the depth here is 0.5. The smallest over
      // the axes wins, and a tie keeps the earlier axis.
      const float up = boxB.max[k] - boxA.min[k], down = boxA.max[k] - boxB.min[k];
      const float d = up < down ? up : down;
      if (d < best) best = d, axis = k;
    }
    depth = best;
    // The sums are twice the centres, which is enough to compare them. The normal points from B
    // towards A, and level centres give the plus direction.
    const float ca = boxA.min[axis] + boxA.max[axis], cb = boxB.min[axis] + boxB.max[axis];
    normal[axis] = ca >= cb ? 1.0f : -1.0f;
  } else {
    // Separate boxes without a motion cannot meet, even if a rotation was given.
    if (!motion) return 0;
    float enter = -3.4028235e38f, leave = 3.4028235e38f;
    int axis = -1;
    for (int k = 0; k < 3; k++) {
      // Without motion on this axis a gap stays open for the whole sweep, and dividing by the zero
      // component is avoided.
      if (m[k] == 0.0f) {
        if (boxA.max[k] < boxB.min[k] || boxB.max[k] < boxA.min[k]) return 0;
        continue;
      }
      // Times at which the boxes begin and cease to overlap on this axis; a negative motion
      // reverses their order, hence the sorting. With A from 0 to 1, B from 3 to 4 and a motion of
      // 4 they are 0.5 and 1.
      const float t1 = (boxB.min[k] - boxA.max[k]) / m[k], t2 = (boxB.max[k] - boxA.min[k]) / m[k];
      const float lo = t1 < t2 ? t1 : t2, hi = t1 < t2 ? t2 : t1;
      // Contact begins when the last axis starts to overlap, so that axis supplies the normal.
      if (lo > enter) enter = lo, axis = k;
      if (hi < leave) leave = hi;
    }
    // If one axis is left before another is entered, the boxes pass each other. An entry below 0
    // lies behind the start and one above 1 beyond the end of the motion.
    if (axis < 0 || enter > leave || enter < 0.0f || enter > 1.0f) return 0;
    t = enter;
    normal[axis] = m[axis] > 0.0f ? -1.0f : 1.0f;
  }
  // Checked before the first write, which is what the zero-room call in CheckContract requires.
  if (maxCollisions < 1) return 0;
  _TBCollision* c = collisionInfo;
  const bool atStart = overlapping && moving;
  if (atStart) c->flags |= BCOLLRESULT_ATSTART;
  // Returns with only the flag set; RecordFault rejects a boolean start contact that carries
  // anything more.
  if (atStart && (flags & BCOLLFLAG_BOOLEAN)) return 1;
  if (flags & BCOLLFLAG_TIME) c->time = t;
  if (flags & BCOLLFLAG_IMPACT) {
    for (int k = 0; k < 3; k++) {
      // The impact is the middle of the region shared by B and A moved to time t. On the axis of a
      // swept hit both limits meet at the touching face: A from 0 to 1 shifted by 2, against B
      // from 3 to 4, gives 3.
      const float lo = boxA.min[k] + m[k] * t > boxB.min[k] ? boxA.min[k] + m[k] * t : boxB.min[k];
      const float hi = boxA.max[k] + m[k] * t < boxB.max[k] ? boxA.max[k] + m[k] * t : boxB.max[k];
      c->impact[k] = (lo + hi) * 0.5f;
    }
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_NORMAL) {
    for (int k = 0; k < 3; k++) c->normal[k] = normal[k];
    c->normal[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_POSITION) {
    float ref[4];
    if (centreOfRotation)
      memcpy(ref, centreOfRotation, sizeof(ref));
    else
      ReferencePoint(typeA, a, ref);
    for (int k = 0; k < 3; k++) c->position[k] = ref[k] + m[k] * t;
    c->position[3] = 1.0f;
  }
  // The depth is still 0 for a swept hit, since the boxes only touch at that moment.
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = depth;
  return 1;
}

}  // namespace pairharness
