// Ray and swept-volume queries of a simulation world (see simulationQuery.h).
#include "bCollision/simulationQuery.h"

#include <math.h>
#include <string.h>

#include "bCollision/collision.h"
#include "bKernel/heap.h"

namespace {

/// Records a query keeps of its own when the caller gives none.
const int kOwnRecords = 8;

/// The world copy of a piece of geometry as the pair tests take it (a mesh is its instance's header).
const void* TestData(EBBodyType type, _UBGeometryType w) {
  // A mesh whose instance is null falls through to the plain geometry pointer.
  if (type == EBBODY_MESH && w.meshInstance) return &w.meshInstance->header;
  return w.geometry;
}

/// One query's state during its walk.
struct Query {
  _TBSimulation* sim;
  TBSimRayTestParams* params;
  TBSimRayCallback rayCallback;
  TBSimSweptVolumeCallback sweptCallback;
  void* userContext;
  const float* start;  // the ray's start and whole direction as given
  const float* dir;
  EBBodyType type;  // the swept primitive
  const void* data;
  float motion[4];  // the sweep's current motion
  // The caller's own pointer, handed to the callback unchanged while motion above shrinks with
  // each nearer hit.
  const float* motionGiven;
  // Zero for a static query, which tests the overlap where the volume stands.
  int moving;
  int testFlags;
  bool nearest;
  _TBCollision* out;      // the records kept
  _TBCollision* scratch;  // one body's records while they are tested
  // The limit for one body, not for the whole query.
  int maxRecords;
  // Records of the last body hit; each new hit replaces them.
  int count;
  _TBBody* body;
  float shortenFactor;  // the sweep's share of its whole motion
};

/// Drops the records on excluded mesh faces and, with the plane filter, the hits an unmovable body's
/// bounds do not hold; the records left.
int FilterRecords(const _TBBody* body, _TBCollision* r, int n, unsigned int excludeMaterialFlags, bool planeFilter,
                  bool radiusTest) {
  const _TBCollisionGeometry* g = body->collision;
  const bool mesh = g && g->type == EBBODY_MESH;
  const bool unmovable = !(body->flags & BBODYFLAG_MOVABLE);
  for (int i = 0; i < n; i++) {
    // typeID2 is compared with the excluded flags, which is why Begin asks for BCOLLFLAG_FACEID
    // when there are any.
    bool drop = mesh && excludeMaterialFlags && (r[i].info3D.typeID2 & excludeMaterialFlags);
    // These tests read the impact points, so the pair test must have been run with
    // BCOLLFLAG_IMPACT.
    if (!drop && unmovable && planeFilter) {
      if (body->flags & BBODYFLAG_HASBOUNDS) {
        const _TBCollisionAABox& box = body->worldBoundingBox;
        // The limits are inclusive: an impact exactly on the box's face is kept.
        for (int k = 0; k < 3; k++) drop = drop || r[i].impact[k] < box.min[k] || r[i].impact[k] > box.max[k];
      }
      if (!drop && radiusTest) {
        // Without geometry the radius is 0, which keeps an impact only at the body's position
        // itself.
        const float radius = g ? g->boundingRadius : 0.0f;
        float d2 = 0.0f;
        for (int k = 0; k < 3; k++) d2 += (r[i].impact[k] - body->position[k]) * (r[i].impact[k] - body->position[k]);
        drop = d2 > radius * radius;
      }
    }
    if (drop) {
      // Closes the gap and steps i back so that the record moved into this slot is tested too.
      // With n = 3 and slot 1 dropped, record 2 moves to slot 1, n becomes 2 and slot 1 is looked
      // at again.
      bMoveCollisions(&r[i], &r[i + 1], n - i - 1);
      n--, i--;
    }
  }
  return n;
}

/// One primitive against a body's geometry, piece by piece for a combined one; the records written.
int CollideBody(EBBodyType type, const void* data, const _TBBody* body, const float* motion, int flags,
                _TBCollision* out, int max) {
  const _TBCollisionGeometry* g = body->collision;
  // User geometry has no pair test here and gives no records, alone or as a piece of a combined
  // body.
  if (!g || max <= 0 || g->type == EBBODY_USER) return 0;
  if (g->type != EBBODY_COMBINED)
    return bcCollide(type, data, g->type, TestData(g->type, body->worldCollision), motion, nullptr, nullptr, flags, out,
                     max);
  int n = 0, i = 0;
  // The pieces form a ring closed by the head, which is no piece itself. i must advance for
  // skipped pieces as well, because subGeometry is indexed by a piece's place in the ring.
  for (_TBCollisionGeometry* c = g->head->next; c != g->head && n < max; c = c->next, i++) {
    if (c->type == EBBODY_USER) continue;
    // Each piece appends after the records of those before it and gets only the room that is left.
    n += bcCollide(type, data, c->type, TestData(c->type, body->worldCollision.subGeometry[i]), motion, nullptr,
                   nullptr, flags, out + n, max - n);
  }
  return n;
}

/// Keeps a body's records: copies them to the start of the output and makes the body the last one hit.
void Keep(Query* q, _TBBody* body, int n) {
  // Without a caller's array both pointers name the same records and there is nothing to copy.
  if (q->out != q->scratch) bCopyCollisions(q->out, q->scratch, n);
  q->count = n;
  q->body = body;
}

}  // namespace

// Tests one body that the space found near the ray. In nearest mode each hit shortens the ray, so
// that later bodies are tested against the remaining part only and a later hit is a nearer one.
// Otherwise the callback hears of every body hit. It returns -1 when the query has its answer or
// the callback asks to stop.
int bCheckGeometryRayCollision(_TBCollisionSpace*, _TBCollisionNode* node, _TBCollRay* ray, void* context) {
  Query* q = (Query*)context;
  _TBBody* body = node->body;
  if (!body) return 1;
  const bool plane = body->collision && body->collision->type == EBBODY_PLANE;
  // Impact points are requested whatever the caller's flags, since the filter needs them; the
  // value 0x4 turns the plane filter on.
  const int n = bSimulationCollideRay(body, ray, q->testFlags | BCOLLFLAG_IMPACT, q->scratch, q->maxRecords,
                                      plane ? 0x4 : 0, q->params->excludeMaterialFlags);
  if (n <= 0) return 0;
  Keep(q, body, n);
  if (q->nearest) {
    // Read before the loop below rescales it. It is a fraction of the ray as shortened so far, and
    // the first record is taken to be the earliest.
    const float t = q->out[0].time;
    // Turns the times into fractions of the whole ray: with the ray already cut to 0.5, a hit at
    // 0.4 is reported as 0.2.
    for (int i = 0; i < n; i++) q->out[i].time *= ray->shortenFactor;
    // A hit at the very start cannot be bettered, and a factor of 0 would be divided by below.
    if (t <= 0.0f) return -1;
    // The fourth component is the ray's length. The inverse directions grow by the same ratio, so
    // that parameters from 0 to 1 still span the shortened ray.
    ray->unitDir[3] *= t;
    for (int k = 0; k < 3; k++) ray->invDir[k] /= t;
    ray->shortenFactor *= t;
    return 1;
  }
  if (q->rayCallback && q->rayCallback(q->sim, body, q->start, q->dir, q->out, n, q->userContext)) return -1;
  return 1;
}

int bCheckGeometrySweptVolumeCollision(_TBCollisionSpace*, _TBCollisionNode* swept, _TBCollisionNode* node,
                                       void* context) {
  Query* q = (Query*)context;
  _TBBody* body = node->body;
  if (!body) return 1;
  const _TBCollisionGeometry* g = body->collision;
  // The bounds of such a plane are checked at the impact point, so the impact is requested for it
  // even when the caller did not ask.
  const bool boundedPlane = g && g->type == EBBODY_PLANE && (body->flags & BBODYFLAG_HASBOUNDS);
  const int flags = q->testFlags | (boundedPlane ? BCOLLFLAG_IMPACT : 0);
  // A static query tests the overlap where the volume stands: a zero motion would make it a sweep
  // that finds nothing for a volume already inside a body.
  int n = CollideBody(q->type, q->data, body, q->moving ? q->motion : nullptr, flags, q->scratch, q->maxRecords);
  n = FilterRecords(body, q->scratch, n, q->params->excludeMaterialFlags, boundedPlane, false);
  if (n <= 0) return 0;
  Keep(q, body, n);
  if (q->nearest) {
    // A static overlap has no nearer or farther: the walk goes on and the last body stays.
    if (!q->moving) return 1;
    const float t = q->out[0].time;
    // The volume touches at the start of its motion, so nothing can be nearer.
    if (t <= 0.0f) return -1;
    // Scales to the whole motion, as the ray query does, and must use the factor from before this
    // hit is worked in.
    for (int i = 0; i < n; i++) q->out[i].time *= q->shortenFactor;
    for (int k = 0; k < 3; k++) {
      // The query's motion feeds the pair tests and the node's feeds the space's walk, so both are
      // cut by the same fraction and must stay equal.
      q->motion[k] *= t;
      swept->motion[k] = q->motion[k];
      swept->nextPosition[k] = swept->position[k] + q->motion[k];
    }
    swept->distance *= t;
    q->shortenFactor *= t;
    return 1;
  }
  if (q->sweptCallback &&
      q->sweptCallback(q->sim, body, q->type, q->data, q->motionGiven, q->out, n, q->userContext))
    return -1;
  return 1;
}

namespace {

/// The query's test flags and record arrays; 0 when the heap has no room for the caller's records.
int Begin(Query* q, _TBSimulation* sim, TBSimRayTestParams* params, bool hasCallback, _TBCollision* own) {
  memset(q, 0, sizeof *q);
  q->sim = sim;
  q->params = params;
  q->nearest = (params->flags & BSIMRAYTEST_NEAREST) != 0;
  int flags = (int)(params->flags & 0xFF);
  // With neither a callback nor a record array no one reads the details, so the caller's flags are
  // dropped; those the query itself depends on are added afterwards.
  if (!hasCallback && !params->collisionInfo) flags = 0;
  // Shortening the ray or the sweep works from the hit's time.
  if (q->nearest) flags |= BCOLLFLAG_TIME;
  if (params->excludeMaterialFlags) flags |= BCOLLFLAG_FACEID;
  q->testFlags = flags;
  const int perBody = params->maxCollisionsPerBody > 0 ? params->maxCollisionsPerBody : 1;
  if (params->collisionInfo) {
    // The caller's array must hold maxCollisionsPerBody records, or one if that is zero or
    // negative.
    q->out = params->collisionInfo;
    q->maxRecords = perBody;
    // Each body is tested apart, so that one that gives nothing cannot spoil the records kept.
    q->scratch = perBody <= kOwnRecords
                     ? own
                     : (_TBCollision*)bkHeapAlloc(perBody * (int)sizeof(_TBCollision), __FILE__, __LINE__, 0x2009);
    if (!q->scratch) return 0;
  } else {
    q->out = q->scratch = own;
    // The query's own array caps the request here, so asking for 20 per body gives at most 8.
    q->maxRecords = perBody < kOwnRecords ? perBody : kOwnRecords;
  }
  // Clears the flags, so that slots no hit fills do not show stale ones.
  for (int i = 0; i < q->maxRecords; i++) q->out[i].flags = 0;
  q->shortenFactor = 1.0f;
  return 1;
}

void End(Query* q, _TBCollision* own) {
  // Only scratch taken from the heap is freed, not the array on the caller's stack nor one that
  // doubles as the output.
  if (q->scratch != own && q->scratch != q->out) bkHeapFree(q->scratch);
  // Null when nothing was hit, so a result from an earlier query does not linger.
  q->params->body = q->body;
}

}  // namespace

// With these defaults a query takes one record per body, excludes nothing and, as the nearest flag
// is clear, calls the callback for each body hit.
void bcSimRayTestParamsReset(TBSimRayTestParams* params) {
  params->flags = 0;
  params->maxCollisionsPerBody = 1;
  params->collisionGroups = 0;
  params->excludeGroups = 0;
  params->collisionInfo = nullptr;
  params->body = nullptr;
  params->excludeMaterialFlags = 0;
}

// Treats the ray as a point moving from its start along its whole length and runs the ordinary
// pair tests on it.
int bSimulationCollideRay(_TBBody* body, const _TBCollRay* ray, int flags, _TBCollision* collisionInfoIn,
                          int maxCollisions, int simCollideFlags, unsigned int excludeMaterialFlags) {
  const _TBCollisionGeometry* g = body->collision;
  if (!g) return 0;
  // Anything but a mesh gives one record at most, and this holds for a combined body as a whole,
  // not for each piece.
  if (g->type != EBBODY_MESH && maxCollisions > 1) maxCollisions = 1;
  _TBCollisionPoint point;
  for (int k = 0; k < 3; k++) point.position[k] = ray->start[k];
  point.position[3] = 1.0f;
  float motion[4];
  // Direction times the length in the fourth component, so a ray cut by an earlier hit gives the
  // shorter motion.
  for (int k = 0; k < 3; k++) motion[k] = ray->unitDir[k] * ray->unitDir[3];
  motion[3] = 1.0f;
  const int n = CollideBody(EBBODY_POINT, &point, body, motion, flags, collisionInfoIn, maxCollisions);
  // The radius test is asked for here but takes effect only for unmovable bodies and with 0x4 set.
  return FilterRecords(body, collisionInfoIn, n, excludeMaterialFlags, (simCollideFlags & 0x4) != 0, true);
}

int bcSimulationCheckRayCollisions(_TBSimulation* sim, const float* start, const float* dir, TBSimRayTestParams* params,
                                   TBSimRayCallback callback, void* userContext) {
  if (!sim || !sim->space || !params || !start || !dir) return 0;
  _TBCollision own[kOwnRecords];
  Query q;
  if (!Begin(&q, sim, params, callback != nullptr, own)) {
    // Begin failed for want of memory; the body is cleared so that the caller does not take an old
    // one for a hit.
    params->body = nullptr;
    return 0;
  }
  q.rayCallback = callback;
  q.userContext = userContext;
  q.start = start;
  q.dir = dir;
  _TBCollRay ray;
  memset(&ray, 0, sizeof ray);
  const float length = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  for (int k = 0; k < 3; k++) {
    ray.start[k] = start[k];
    // A ray of zero length gets a zero direction instead of a division by zero.
    ray.unitDir[k] = length > 0.0f ? dir[k] / length : 0.0f;
    // A zero component is stored as 0, not as infinity, and stays 0 when the ray is shortened.
    ray.invDir[k] = dir[k] != 0.0f ? 1.0f / dir[k] : 0.0f;
    const float end = start[k] + dir[k];
    // The ends are put in order for each axis, as a negative direction would otherwise turn the
    // box inside out.
    ray.aabox.min[k] = start[k] < end ? start[k] : end;
    ray.aabox.max[k] = start[k] < end ? end : start[k];
  }
  ray.start[3] = 1.0f;
  ray.unitDir[3] = length;
  ray.invDir[3] = 1.0f;
  ray.aabox.min[3] = ray.aabox.max[3] = 1.0f;
  // The query's own group bit is added to whatever groups the caller names.
  ray.collisionGroups = (int)(params->collisionGroups | BSIMRAYTEST_QUERYGROUP);
  ray.excludeGroups = (int)params->excludeGroups;
  ray.shortenFactor = 1.0f;
  bCollisionSpaceCheckRay(sim->space, &ray, bCheckGeometryRayCollision, &q);
  // In nearest mode the callback is held back until the walk is over and runs once, for the body
  // that remained; its return value is not used.
  if (q.nearest && callback && q.body) callback(sim, q.body, start, dir, q.out, q.count, userContext);
  End(&q, own);
  // The number of records of the last body kept, not a total over all bodies hit.
  return q.count;
}

// Sweeps a primitive along motion, or tests it where it stands when motion is null. The volume is
// wrapped in a temporary node with a box and a bounding radius, and the space passes the bodies
// near it to the callback above.
int bcSimulationCheckSweptVolumeCollisions(_TBSimulation* sim, EBBodyType type, const void* data, const float* motion,
                                           TBSimRayTestParams* params, TBSimSweptVolumeCallback callback,
                                           void* userContext) {
  if (!sim || !sim->space || !params || !data) return 0;
  // Points, planes, meshes and combined geometry are among the types turned away. This comes
  // before the type is used as a table index below.
  switch (type) {
    case EBBODY_LINE: case EBBODY_TRIANGLE: case EBBODY_AABOX: case EBBODY_AABOX_SHELL: case EBBODY_BOX:
    case EBBODY_BOX_SHELL: case EBBODY_AACYLINDER: case EBBODY_AACYLINDER_SHELL: case EBBODY_AACAPSULE:
    case EBBODY_AACAPSULE_SHELL: case EBBODY_CYLINDER: case EBBODY_CYLINDER_SHELL: case EBBODY_CAPSULE:
    case EBBODY_CAPSULE_SHELL: case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL:
      break;
    default:
      return 0;
  }
  const TBStaticBoundsFunc boundsFunc = bColPrimStaticBoundsList[bUniqueCollisionTypes[type]];
  if (!boundsFunc) return 0;
  _TBCollision own[kOwnRecords];
  Query q;
  if (!Begin(&q, sim, params, callback != nullptr, own)) {
    params->body = nullptr;
    return 0;
  }
  q.sweptCallback = callback;
  q.userContext = userContext;
  q.type = type;
  q.data = data;
  q.motionGiven = motion;
  q.moving = motion != nullptr;
  for (int k = 0; k < 3; k++) q.motion[k] = motion ? motion[k] : 0.0f;
  q.motion[3] = 1.0f;

  _TBCollisionAABox box;
  boundsFunc(data, &box);
  float centre[4], radius;
  for (int k = 0; k < 3; k++) centre[k] = (box.min[k] + box.max[k]) * 0.5f;
  centre[3] = 1.0f;
  switch (type) {
    case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL: {
      const _TBCollisionSphere* s = (const _TBCollisionSphere*)data;
      for (int k = 0; k < 3; k++) centre[k] = s->position[k];
      radius = s->radius;
      break;
    }
    case EBBODY_AACYLINDER: case EBBODY_AACYLINDER_SHELL: {
      const _TBCollisionAACylinder* c = (const _TBCollisionAACylinder*)data;
      // An easy upper bound on the distance to the rim: radius 3 and height 8 give 7, where the
      // rim is 5 from the centre.
      radius = c->radius + c->height * 0.5f;
      break;
    }
    case EBBODY_CYLINDER: case EBBODY_CYLINDER_SHELL: {
      const _TBCollisionCylinder* c = (const _TBCollisionCylinder*)data;
      radius = c->radius + c->height * 0.5f;
      break;
    }
    case EBBODY_AACAPSULE: case EBBODY_AACAPSULE_SHELL: {
      const _TBCollisionAACapsule* c = (const _TBCollisionAACapsule*)data;
      radius = c->radius + c->height * 0.5f;
      break;
    }
    case EBBODY_CAPSULE: case EBBODY_CAPSULE_SHELL: {
      const _TBCollisionCapsule* c = (const _TBCollisionCapsule*)data;
      radius = c->radius + c->height * 0.5f;
      break;
    }
    default: {
      float d2 = 0.0f;
      // Half the box's diagonal reaches its corners: sides 2, 4 and 4 give a diagonal of 6 and a
      // radius of 3.
      for (int k = 0; k < 3; k++) d2 += (box.max[k] - box.min[k]) * (box.max[k] - box.min[k]);
      radius = sqrtf(d2) * 0.5f;
      break;
    }
  }
  _TBCollisionNode node;
  // The node lives on the stack and serves this one check.
  bcCollisionNodeInit(&node, q.moving ? BCOLLNODE_SWEPT : 0, nullptr, &box);
  // It stands for a body of sorts: the space hands the pairs it makes to the callback.
  bcCollisionNodeSetFlags(&node, BCOLLNODE_NOBODY, 0);
  node.noofBodies = 1;
  node.collisionGroups = (int)(params->collisionGroups | BSIMRAYTEST_QUERYGROUP);
  node.excludeGroups = (int)params->excludeGroups;
  node.radius = radius;
  float distance = 0.0f;
  // The node needs the length as well as the vector; the callback scales both together when a hit
  // shortens the sweep.
  if (q.moving) distance = sqrtf(q.motion[0] * q.motion[0] + q.motion[1] * q.motion[1] + q.motion[2] * q.motion[2]);
  bcCollisionNodePosition(&node, centre, q.motion, distance);
  bCollisionSpaceCheckNode(sim->space, &node, bCheckGeometrySweptVolumeCollision, &q);
  // As for rays, one call for the remaining body, with the motion as the caller gave it and times
  // as fractions of that motion.
  if (q.nearest && callback && q.body) callback(sim, q.body, type, data, motion, q.out, q.count, userContext);
  End(&q, own);
  return q.count;
}
