// A collision mesh as the moving primitive: against each primitive kind by that kind's test against the
// mesh turned round, against a plane vertex by vertex, and against another mesh triangle by triangle or,
// for two convex meshes, by a short search for a separating direction.
#include "bCollision/collAABox.h"
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACone.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collBox.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCone.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bCollision/collTriangle.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"

using namespace bcol;

namespace {

const float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Falls back to 0 when the mesh has no triangles or no triangle table, so callers can ask without
// checking first.
int FirstFaceId(const _TBCollisionMesh* mesh) { return mesh->noofTris > 0 && mesh->tris ? mesh->tris[0].faceId : 0; }

/// B's test against the mesh with B moving the other way and turning back, the records turned round.
/// `ownNormal`, when given, is the normal every record takes in place of the negated one.
template <typename B, typename Test>
int MeshSwap(const _TBCollisionMesh* a, const B* b, Test test, const float* motion, const float* rotation,
             const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions,
             const float* ownNormal = nullptr) {
  // Nothing is read or written with no room, so collisionInfo may then point at no records.
  if (maxCollisions <= 0) return 0;
  const float* centre = RefOf(centreOfRotation, kOrigin);
  float back[4], inverse[4];
  // A mesh moving by m towards a still B meets it exactly as a still mesh meets B moving by -m,
  // which lets B's own test do the work. The quaternion below is inverted by negating its vector
  // part, which holds for a unit quaternion.
  if (motion) Set4(back, -motion[0], -motion[1], -motion[2], 1.0f);
  if (rotation) Set4(inverse, -rotation[0], -rotation[1], -rotation[2], rotation[3]);
  // The motion carries the impacts on by the time, which the called test is asked for; a time that was
  // not asked for is put back as it was.
  enum { kChunk = 64 };
  // At most 64 records come back from one call, however many the caller allows, because the saved
  // times live in a fixed array. The times are read before the test runs, so the caller's array
  // must really hold this many records.
  const int room = maxCollisions < kChunk ? maxCollisions : (int)kChunk;
  float savedTime[kChunk];
  for (int i = 0; i < room; i++) savedTime[i] = collisionInfo[i].time;
  const bool needTime = motion && (flags & (BCOLLFLAG_IMPACT | BCOLLFLAG_POSITION));
  const int n = test(b, a, motion ? back : nullptr, rotation ? inverse : nullptr, centre,
                     needTime ? flags | BCOLLFLAG_TIME : flags, collisionInfo, room);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &collisionInfo[i];
    // A yes-or-no answer that already touched at the start stays as B's test wrote it, with no
    // fields turned round.
    if ((flags & BCOLLFLAG_BOOLEAN) && (c->flags & BCOLLRESULT_ATSTART)) continue;
    if (flags & BCOLLFLAG_NORMAL) {
      if (ownNormal)
        PutPoint(c->normal, ownNormal);
      else
        Set4(c->normal, -c->normal[0], -c->normal[1], -c->normal[2], 1.0f);
    }
    if (motion) {
      // The test found the contact with the mesh held still, so the mesh's travel up to that
      // moment is added. With a motion of 10 along x, a time of 0.5 and a found impact at x = 3,
      // the reported impact is at x = 8.
      if (flags & BCOLLFLAG_IMPACT) AddScaled(c->impact, c->impact, motion, c->time);
      if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, centre, motion, c->time);
    }
    if (needTime && !(flags & BCOLLFLAG_TIME)) c->time = savedTime[i];
    _TBCollision3DSpecific* s = &c->info3D;
    // B's test names the mesh as the second party, while here it is the first. The second slots
    // must be copied before they are cleared below, or the triangle would be lost.
    s->tri1 = s->tri2;
    s->trianglePart1 = s->trianglePart2;
    s->mesh1 = (_TBCollisionMesh*)a;
    s->mesh2 = nullptr;
    s->tri2 = 0;
    s->trianglePart2 = 0;
    if (flags & BCOLLFLAG_FACEID) {
      s->typeID1 = s->typeID2;
      s->typeID2 = 0;
    }
  }
  return n;
}

}  // namespace

// Relies on BC_MESH_TEST to declare the parameters under the names used in the body. The sphere
// and the triangle are written out by hand further down because each needs a decision before the
// swap.
#define BC_MESH_SWAP(name, B, test)                                                                             \
  BC_MESH_TEST(name, B) {                                                                                       \
    return MeshSwap(a, b, test, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);      \
  }

BC_MESH_SWAP(bcCollideMeshPoint, _TBCollisionPoint, bcCollidePointMesh)
BC_MESH_SWAP(bcCollideMeshLine, _TBCollisionLine, bcCollideLineMesh)
BC_MESH_SWAP(bcCollideMeshAABox, _TBCollisionAABox, bcCollideAABoxMesh)
BC_MESH_SWAP(bcCollideMeshBox, _TBCollisionBox, bcCollideBoxMesh)
BC_MESH_SWAP(bcCollideMeshAACylinder, _TBCollisionAACylinder, bcCollideAACylinderMesh)
BC_MESH_SWAP(bcCollideMeshCylinder, _TBCollisionCylinder, bcCollideCylinderMesh)
BC_MESH_SWAP(bcCollideMeshAACone, _TBCollisionAACone, bcCollideAAConeMesh)
BC_MESH_SWAP(bcCollideMeshCone, _TBCollisionCone, bcCollideConeMesh)
BC_MESH_SWAP(bcCollideMeshAACapsule, _TBCollisionAACapsule, bcCollideAACapsuleMesh)
BC_MESH_SWAP(bcCollideMeshCapsule, _TBCollisionCapsule, bcCollideCapsuleMesh)

BC_MESH_TEST(bcCollideMeshSphere, _TBCollisionSphere) {
  // A sphere below the minimum size is tested as a point at its centre, through the swapped point
  // test above.
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideMeshPoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return MeshSwap(a, b, bcCollideSphereMesh, motion, rotation, centreOfRotation, flags, collisionInfo,
                  maxCollisions);
}

// The impact is asked of the triangle's test and carried on by the motion as for every other kind. The
// normal is the triangle's own, unless it has none (a triangle of no area).
BC_MESH_TEST(bcCollideMeshTriangle, _TBCollisionTriangle) {
  // This is the squared length, so the band from 0.998 to 1.002 accepts lengths within about a
  // thousandth of one. A zero normal gives 0, fails the band, and leaves MeshSwap to negate the
  // normal of each record instead.
  const float len = Dot(b->normal, b->normal);
  const bool own = len > 0.998f && len < 1.002f;
  return MeshSwap(a, b, bcCollideTriangleMesh, motion, rotation, centreOfRotation, flags, collisionInfo,
                  maxCollisions, own ? b->normal : nullptr);
}

BC_MESH_TEST(bcCollideMeshPlane, _TBCollisionPlane) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  const float* centre = RefOf(centreOfRotation, kOrigin);
  const bool placed = (a->flags & (BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED)) != 0;
  float n[4], localMotion[4], localCentre[4];
  PutPoint(n, b->normal);
  float d = b->normal[3];
  const float* m = motion;
  if (placed) {
    // The plane is carried into mesh space through one of its points, so that the vertices can be
    // read untransformed. For the plane y = 5 and a mesh displaced to y = 2, the point (0, 5, 0)
    // becomes (0, 3, 0) and d becomes 3. Taking normal times distance as a point of the plane
    // needs a unit normal.
    float point[4] = {n[0] * d, n[1] * d, n[2] * d, 1.0f};
    bmGCMatMultiply33Vector2(n, a->invNodeToWorld, b->normal);
    n[3] = 1.0f;
    bmGCMatMultiplyVector2(point, a->invNodeToWorld, point);
    d = Dot(n, point);
    // The motion is a direction, so only the turn applies to it. Without a motion m stays null,
    // which the sweep below checks.
    if (motion) {
      bmGCMatMultiply33Vector2(localMotion, a->invNodeToWorld, motion);
      localMotion[3] = 1.0f;
      m = localMotion;
    }
    bmGCMatMultiplyVector2(localCentre, a->invNodeToWorld, centre);
    localCentre[3] = 1.0f;
    centre = localCentre;
  }
  const int faceId = FirstFaceId(a);
  auto identify = [&](_TBCollision* c) {
    c->info3D.mesh1 = (_TBCollisionMesh*)a;
    c->info3D.tri1 = 0;
    if (flags & BCOLLFLAG_FACEID) c->info3D.typeID1 = (unsigned int)faceId;
  };
  // Until a vertex is found touching, the loop remembers the lowest one above the plane, since a
  // mesh moving in a straight line meets the plane with that vertex first.
  int count = 0, nearest = -1;
  float nearestS = 0.0f;
  const _TBCollisionMeshVertex* verts = a->vertices;
  for (unsigned int i = 0; verts && i < a->noofVertices && count < maxCollisions; i++) {
    const float v[4] = {verts[i].x, verts[i].y, verts[i].z, 1.0f};
    const float s = Dot(v, n);
    // A vertex exactly on the plane counts as touching, with a penetration of 0.
    if (s > d) {
      if (count == 0 && (nearest < 0 || s < nearestS)) {
        nearest = (int)i;
        nearestS = s;
      }
      continue;
    }
    _TBCollision* c = &collisionInfo[count];
    if (count > 0) c->flags = 0;
    // Only a moving mesh marks its records as touching at the start. With BCOLLFLAG_BOOLEAN the
    // answer is then complete, and the flag is the one field filled in.
    if (moving) {
      c->flags |= BCOLLRESULT_ATSTART;
      if (flags & BCOLLFLAG_BOOLEAN) return 1;
    }
    if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, v);
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, centre);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = d - s;
    identify(c);
    count++;
  }
  if (count == 0) {
    if (!m || rotation || nearest < 0) return 0;
    const float mn = Dot(m, n);
    // Both sides are negative for an approach: the motion along the normal must cover at least the
    // gap. With d = 0, the nearest vertex at 2 and a motion of -4 along the normal, t is -2 / -4 =
    // 0.5; a motion of -1 falls short and returns 0.
    if (mn > d - nearestS || mn >= 0.0f) return 0;
    const float t = (d - nearestS) / mn;
    const float v[4] = {verts[nearest].x, verts[nearest].y, verts[nearest].z, 1.0f};
    _TBCollision* c = collisionInfo;
    if (flags & BCOLLFLAG_TIME) c->time = t;  // only the asked-for fields are written
    if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
    if (flags & BCOLLFLAG_IMPACT) SweptPoint(c->impact, v, m, t);
    if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, centre, m, t);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
    identify(c);
    count = 1;
  }
  // Impacts, normals and positions were written in mesh space up to here, so every path that fills
  // them must reach this line.
  if (placed) bTranslateCollisionInfo(a->nodeToWorld, flags, collisionInfo, 0, count);
  return count;
}

// Returns the index of the vertex furthest along v, the first one on a tie, and the interval the
// mesh covers. The direction is turned into the mesh instead of turning every vertex into the
// world, which gives the same dot products for one matrix. A mesh without vertices returns 0.
int bProjectMeshOntoVector(float* min, float* max, const _TBCollisionMesh* mesh, const float* v) {
  float d[4];
  PutPoint(d, v);
  if (mesh->flags & BCOLLMESHFLAG_TURNED) {
    TBMatrix inv;
    bmVanillaQuatInvToMatrix33(inv, mesh->orientation);
    bmGCMatMultiply33Vector2(d, inv, v);
  }
  const _TBCollisionMeshVertex* verts = mesh->vertices;
  int best = 0;
  float lo = 0.0f, hi = 0.0f;
  for (unsigned int i = 0; verts && i < mesh->noofVertices; i++) {
    const float p = verts[i].x * d[0] + verts[i].y * d[1] + verts[i].z * d[2];
    // The first vertex seeds both ends, otherwise the interval would be stretched to include 0.
    if (i == 0) {
      lo = hi = p;
      continue;
    }
    if (p > hi) {
      hi = p;
      best = (int)i;
    }
    if (p < lo) lo = p;
  }
  if (mesh->flags & BCOLLMESHFLAG_PLACED) {
    // The displacement shifts the whole interval and is measured against the world direction v,
    // not the turned d. A position of (3, 0, 0) along v = (1, 0, 0) shifts both ends by 3.
    const float s = Dot(mesh->position, v);
    lo += s;
    hi += s;
  }
  *min = lo;
  *max = hi;
  return best;
}

namespace {

/// Vertex i of the mesh in world space.
void WorldVertex(float* p, const _TBCollisionMesh* mesh, int i) {
  const _TBCollisionMeshVertex& v = mesh->vertices[i];
  Set4(p, v.x, v.y, v.z, 1.0f);
  // The turn comes before the displacement, as the position is given in world axes.
  if (mesh->flags & BCOLLMESHFLAG_TURNED) {
    TBMatrix R;
    bmVanillaQuatToMatrix33(R, mesh->orientation);
    bmGCMatMultiply33Vector(R, p);
  }
  if (mesh->flags & BCOLLMESHFLAG_PLACED)
    for (int k = 0; k < 3; k++) p[k] += mesh->position[k];
  p[3] = 1.0f;
}

}  // namespace

BC_MESH_TEST(bcCollideMeshMeshConvex, _TBCollisionMesh) {
  (void)motion;
  (void)rotation;
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  if (!a->vertices || !b->vertices || a->noofVertices == 0 || b->noofVertices == 0) return 0;
  float d[4];
  Sub(d, b->position, a->position);
  d[3] = 1.0f;
  // Meshes at the same position give no direction to normalise, so the search starts along x.
  if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
    Set4(d, 1.0f, 0.0f, 0.0f, 1.0f);
  else
    bmVanillaVectorNorm(d, d);
  int lastA = -1, lastB = -1, va = 0, vb = 0;
  float maxA = 0.0f, minB = 0.0f;
  for (int iter = 0; iter < 10; iter++) {
    float minA, maxB, back[4] = {-d[0], -d[1], -d[2], 1.0f}, negMin, negMax;
    va = bProjectMeshOntoVector(&minA, &maxA, a, d);
    // Projecting b onto the opposite direction makes the returned vertex the one of b nearest to
    // a. If b spans 4 to 6 along d, it spans -6 to -4 along back, so negMax is -4 and minB is 4.
    vb = bProjectMeshOntoVector(&negMin, &negMax, b, back);
    (void)minA;
    (void)maxB;
    minB = -negMax;
    if (va == lastA && vb == lastB) break;
    // A gap along a single direction proves two convex meshes apart. Intervals that just meet are
    // not a gap.
    if (minB > maxA) return 0;
    // Leaves before d is changed, so that the vertices, the interval ends and the direction
    // written to the record belong together.
    if (iter == 9) break;
    lastA = va;
    lastB = vb;
    float pa[4], pb[4], w[4];
    WorldVertex(pa, a, va);
    WorldVertex(pb, b, vb);
    Sub(w, pb, pa);
    w[3] = 1.0f;
    if (bmVanillaVectorNorm(w, w) <= 0.0f) break;
    // Steers part of the way towards the line joining the two support vertices. From d = (1, 0, 0)
    // and w = (0, 1, 0) comes (0.7, 0.3, 0), about (0.92, 0.39, 0) once normalised.
    for (int k = 0; k < 3; k++) d[k] = 0.7f * d[k] + 0.3f * w[k];
    if (bmVanillaVectorNorm(d, d) <= 0.0f) break;
  }
  _TBCollision* c = collisionInfo;
  if (flags & BCOLLFLAG_IMPACT) {
    float pa[4], pb[4];
    WorldVertex(pa, a, va);
    WorldVertex(pb, b, vb);
    // The two support vertices generally differ, so the contact is given as the point halfway
    // between them.
    Set4(c->impact, (pa[0] + pb[0]) * 0.5f, (pa[1] + pb[1]) * 0.5f, (pa[2] + pb[2]) * 0.5f, 1.0f);
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  // d runs from a towards b, so the negated direction points back at a, the moving mesh.
  if (flags & BCOLLFLAG_NORMAL) Set4(c->normal, -d[0], -d[1], -d[2], 1.0f);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, kOrigin));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = maxA - minB;
  c->info3D.mesh1 = (_TBCollisionMesh*)a;
  c->info3D.mesh2 = (_TBCollisionMesh*)b;
  c->info3D.tri1 = c->info3D.tri2 = 0;
  if (flags & BCOLLFLAG_FACEID) {
    c->info3D.typeID1 = (unsigned int)FirstFaceId(a);
    c->info3D.typeID2 = (unsigned int)FirstFaceId(b);
  }
  return 1;
}

BC_MESH_TEST(bcCollideMeshMesh, _TBCollisionMesh) {
  const float* centre = RefOf(centreOfRotation, kOrigin);
  if ((a->flags & BCOLLMESHFLAG_CONVEX) && (b->flags & BCOLLMESHFLAG_CONVEX))
    return bcCollideMeshMeshConvex(a, b, motion, rotation, centre, flags, collisionInfo, maxCollisions);
  if (maxCollisions <= 0 || a->type != BCOLLISIONMESHTYPE_CELLBASED) return 0;
  int count = 0;
  for (unsigned int i = 0; i < a->noofTris && count < maxCollisions; i++) {
    _TBCollisionTriangle tri;
    int faceId = 0;
    // The triangle is asked for in world space because the triangle test takes its primitive there
    // and moves it into b itself. A triangle that gives no information is skipped.
    if (!bcCollisionMeshTriangleGetInfo(a, i, &tri, &faceId, nullptr, EBCOLLISIONSPACEREF_WORLD)) continue;
    _TBCollision* out = collisionInfo + count;
    out[0].flags = 0;
    const int n = bcCollideTriangleMesh(&tri, b, motion, rotation, centre, flags, out, maxCollisions - count);
    // The triangle's test knows nothing of the mesh its triangle came from, so the first party is
    // filled in here.
    for (int j = 0; j < n; j++) {
      out[j].info3D.mesh1 = (_TBCollisionMesh*)a;
      out[j].info3D.mesh2 = (_TBCollisionMesh*)b;
      out[j].info3D.tri1 = (unsigned short)i;
      if (flags & BCOLLFLAG_FACEID) out[j].info3D.typeID1 = (unsigned int)faceId;
    }
    count += n;
  }
  // The triangle test leaves its records unsorted by depth, so the list gathered from all of a's
  // triangles is ordered once here.
  if ((flags & BCOLLFLAG_PENETRATION) && count > 1) bcOrderCollisions(collisionInfo, count, 1);
  return count;
}
