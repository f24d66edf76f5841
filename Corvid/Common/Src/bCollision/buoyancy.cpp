// Buoyancy systems: the fluid's level and surface plane, and the lift and drag of the bodies in it,
// computed in the collision callback of the fluid's bounding body.
#include "bCollision/buoyancy.h"

#include <math.h>
#include <string.h>

#include "bodyInternal.h"

using namespace bcol;

namespace {

// Turns a body's overlap with a fluid into forces. Creation gives the fluid a bounding body, whose
// collision callback does the work, and a separate plane body that stands for the surface. For
// each body reported, the callback collides it with that plane, estimates the volume under it,
// applies lift at the centre of buoyancy and then drag. The volume also raises the displaced level
// and so moves the plane, which means bodies handled later meet the higher surface. Moving,
// turning or refilling the fluid rewrites the same plane.
constexpr float kPi = 3.14159265f;

_TBBuoyancy* Fluid(_TBSimulationSystem* system) { return reinterpret_cast<_TBBuoyancy*>(system); }

// Written as !(x > 0) so that zero, negative and NaN cross-sections all count as fixed. The
// divisions by fluidCrossSection rely on this test coming first.
bool LevelFixed(const _TBBuoyancy* b) { return (b->flags & BBUOYANCYFLAG_FIXEDLEVEL) || !(b->fluidCrossSection > 0); }

void RaiseLevel(_TBBuoyancy* b) {
  if (LevelFixed(b)) return;
  // Computed from the rest level and the running total, not added to the last result, so repeated
  // calls do not accumulate. With level 2, cross-section 10 and 5 displaced, it gives 2.5.
  b->fluidDisplacedLevel = b->fluidLevel + b->fluidDisplacedVolume / b->fluidCrossSection;
}

/// The surface plane (normal, distance in w).
const _TBCollisionPlane* Surface(const _TBBuoyancy* b) {
  return b->planeBody ? b->planeBody->worldCollision.plane : nullptr;
}

// Asks the body's own callback for a linear (cl) and an angular (ca) coefficient, then applies a
// viscous term proportional to speed and a quadratic one, each with its own off switch. A body
// without the callback feels no drag. Point bodies pass torque as false and get the linear part
// only.
void ApplyDrag(_TBBuoyancy* f, _TBSimulation* sim, _TBBody* body, bool torque) {
  if ((f->flags & BBUOYANCYFLAG_NOVISCOUS) && (f->flags & BBUOYANCYFLAG_NOQUADRATIC)) return;
  if (!body->dragCoefficientCallback) return;
  float cl = 0, ca = 0;
  body->dragCoefficientCallback(sim, body, body->velocity, body->angularVelocity, &cl, &ca);
  const float* v = body->velocity;
  const float* w = body->angularVelocity;
  if (!(f->flags & BBUOYANCYFLAG_NOVISCOUS)) {
    const float k = -cl * f->fluidViscosity;
    float force[4] = {v[0] * k, v[1] * k, v[2] * k, 1};
    bcBodyApplyForce(body, force, nullptr, 0, 0, 255, 127);
    if (torque) {
      const float a = -ca * f->fluidViscosity;
      float t[4] = {w[0] * a, w[1] * a, w[2] * a, 1};
      bBodyApplyWorldTorque(body, t);
    }
  }
  if (!(f->flags & BBUOYANCYFLAG_NOQUADRATIC)) {
    const float k = f->fluidDensity * f->fluidDragCoefficient;
    // Multiplying the velocity by its own length makes the force grow with the square of the
    // speed. With cl 0.5, k 2 and v (3, 0, 4), sv is -5 and the force (-15, 0, -20), of size 25.
    const float sv = -cl * k * sqrtf(Dot(v, v));
    float force[4] = {v[0] * sv, v[1] * sv, v[2] * sv, 1};
    bcBodyApplyForce(body, force, nullptr, 0, 0, 255, 127);
    if (torque) {
      const float sw = -ca * k * sqrtf(Dot(w, w));
      float t[4] = {w[0] * sw, w[1] * sw, w[2] * sw, 1};
      bBodyApplyWorldTorque(body, t);
    }
  }
}

/// Upward force n * (density * -(n . g) * V).
void Lift(float* out, const _TBBuoyancy* f, const _TBSimulation* sim, const float* n, float volume) {
  // Gravity points against the surface normal, so the minus makes s positive. Density 1000,
  // gravity (0, -10, 0), an upright normal and volume 0.5 give 5000 along the normal.
  const float s = f->fluidDensity * -Dot(n, sim->gravity) * volume;
  Set4(out, n[0] * s, n[1] * s, n[2] * s, 1.0f);
}

/// Cloth and soft bodies: each point body below the surface is lifted on its own.
void PointBodies(_TBBuoyancy* f, _TBSimulation* sim, _TBSimulationSystem* s) {
  const _TBCollisionPlane* plane = Surface(f);
  // Body 0's geometry supplies the volume and radius for every point, so nothing can be done
  // without it. At least two bodies are needed because the loop leaves out the last one.
  if (!plane || s->noofBodies < 2 || !s->body[0] || !s->body[0]->collision) return;
  const _TBCollisionGeometry* g0 = s->body[0]->collision;
  const float* n = plane->normal;
  for (int i = 0; i < s->noofBodies - 1; i++) {
    _TBBody* p = s->body[i];
    if (!p) continue;
    // Positive below the surface: the plane's distance less the point's own distance along the
    // normal.
    const float depth = n[3] - Dot(n, p->position);
    if (depth <= 0) continue;
    // A cloth point gets its full volume as soon as it is under. A soft body's point is eased in
    // over one bounding radius: at depth 0.05 with radius 0.2 it gets a quarter.
    float V = g0->volume;
    if (s->type == EBSIMSYSTEM_SOFTBODY && depth < g0->boundingRadius && g0->boundingRadius > 0)
      V = depth / g0->boundingRadius * g0->volume;
    float F[4];
    Lift(F, f, sim, n, V);
    bcBodyApplyForce(p, F, nullptr, 0, 0, 255, 127);
    ApplyDrag(f, sim, p, false);
  }
}

}  // namespace

// h is how deep the sphere's lowest point lies under the plane. The result is a true volume,
// unlike the share that the box version returns.
float bVolumeOfSphereUnderPlane(const _TBCollisionSphere* sphere, const _TBCollisionPlane* plane, float h,
                                float* centreOfBuoyancy) {
  const float r = sphere->radius;
  if (h > 2.0f * r) {
    if (centreOfBuoyancy) Set4(centreOfBuoyancy, sphere->centre[0], sphere->centre[1], sphere->centre[2], 1);
    return 4.1887903f * r * r * r;
  }
  float V;
  // Up to the middle the wet part is a cap of height h. Beyond it, the dry cap of height 2r - h is
  // taken from the whole sphere: r = 1 and h = 1.5 give pi/3 * (4 - 0.25 * 2.5), about 3.53 of
  // 4.19.
  if (h <= r)
    V = kPi / 3.0f * h * h * (3.0f * r - h);
  else
    V = kPi / 3.0f * (4.0f * r * r * r - (2.0f * r - h) * (2.0f * r - h) * (r + h));
  // The point halfway between the sphere's lowest point (-r along the normal) and the surface (h -
  // r). It reaches the sphere's centre at h = 2r, so it joins up with the fully submerged case.
  if (centreOfBuoyancy) AddScaled(centreOfBuoyancy, sphere->centre, plane->normal, h * 0.5f - r);
  if (centreOfBuoyancy) centreOfBuoyancy[3] = 1.0f;
  return V;
}

// Returns the submerged share from 0 to 1, not a volume; the caller multiplies it by the
// geometry's volume. The share comes from testing a 5 x 5 x 5 grid of points, and the centre of
// buoyancy is the mean of those under the plane.
float bVolumeOfBoxUnderPlane(const _TBCollisionBox* box, const _TBCollisionPlane* plane, float,
                             float* centreOfBuoyancy) {
  TBMatrix R;
  bmVanillaQuatToMatrix(R, box->orientation);
  const float* n = plane->normal;
  float sum[3] = {0, 0, 0};
  int under = 0;
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 5; j++)
      for (int k = 0; k < 5; k++) {
        // Indices 0 to 4 map to -1, -0.5, 0, 0.5 and 1 half sizes, so the grid includes the faces
        // and corners.
        const float local[4] = {box->halfSize[0] * (i - 2) * 0.5f, box->halfSize[1] * (j - 2) * 0.5f,
                                box->halfSize[2] * (k - 2) * 0.5f, 1};
        float w[4];
        bbody::Apply33(w, R, local);
        for (int c = 0; c < 3; c++) w[c] += box->position[c];
        // A point exactly on the plane counts as under. A level box centred on the surface thus
        // has three of its five layers counted, 75 / 125 = 0.6.
        if (Dot(n, w) <= n[3]) {
          under++;
          for (int c = 0; c < 3; c++) sum[c] += w[c];
        }
      }
  // Leaves centreOfBuoyancy untouched and avoids dividing by zero below.
  if (under == 0) return 0.0f;
  if (centreOfBuoyancy) Set4(centreOfBuoyancy, sum[0] / under, sum[1] / under, sum[2] / under, 1);
  return (float)under / 125.0f;
}

void bBuoyancyUpdateFluid(_TBBuoyancy* b) {
  if (!b->planeBody) return;
  float n[4];
  bmVanillaQuatToUpVector(n, b->system.orientation);
  // The level is measured from the system's position along its own up vector. An upright fluid at
  // height 10 with level 2 has its surface at distance 12.
  const float d = Dot(n, b->system.position) + b->fluidDisplacedLevel;
  _TBCollisionPlane* plane = b->planeBody->worldCollision.plane;
  // The plane body is created at the identity pose, so its world plane and its geometry's plane
  // take the same numbers.
  if (plane) Set4(plane->normal, n[0], n[1], n[2], d);
  if (b->planeBody->collision && b->planeBody->collision->data.plane)
    Set4(b->planeBody->collision->data.plane->normal, n[0], n[1], n[2], d);
}

void bcBuoyancySetFluidLevel(_TBBuoyancy* b, float fluidLevel) {
  b->fluidLevel = fluidLevel;
  b->fluidVolume = b->fluidCrossSection * fluidLevel;
  if (!LevelFixed(b))
    b->fluidDisplacedLevel = fluidLevel + b->fluidDisplacedVolume / b->fluidCrossSection;
  else
    b->fluidDisplacedLevel = fluidLevel;
  bBuoyancyUpdateFluid(b);
}

// Clears the running displacement that the collision callback adds to. Without this, the same
// floating body would be counted again on each pass and the level would keep climbing.
void bBuoyancyUpdate(_TBBuoyancy* b) {
  b->fluidDisplacedLevel = b->fluidLevel;
  b->fluidDisplacedVolume = 0.0f;
}

int bBuoyancyMoveCallback(_TBSimulationSystem* system, const float* position, int) {
  // Stored before the update, which reads the position back from the system.
  memcpy(system->position, position, 4 * sizeof(float));
  bBuoyancyUpdateFluid(Fluid(system));
  return 1;
}

int bBuoyancyRotateCallback(_TBSimulationSystem* system, const float* q, int) {
  _TBBuoyancy* b = Fluid(system);
  // Both signs of the identity quaternion mean no turn. The test is exact, so even a turn about
  // the up axis clears the flag and the collision callback then stops using bounding box heights.
  const bool upright = q[0] == 0 && q[1] == 0 && q[2] == 0 && (q[3] == 1 || q[3] == -1);
  if (upright)
    b->flags |= BBUOYANCYFLAG_UPRIGHT;
  else
    b->flags &= ~BBUOYANCYFLAG_UPRIGHT;
  memcpy(system->orientation, q, 4 * sizeof(float));
  bBuoyancyUpdateFluid(b);
  return 1;
}

void bBuoyancyDeleteCallback(_TBSimulationSystem* system) {
  _TBBuoyancy* b = Fluid(system);
  // The plane body is held in planeBody and not in the system's body array, so it is released
  // here.
  if (b->planeBody) bcBodyDelete(b->planeBody, 1);
  b->planeBody = nullptr;
}

_TBBuoyancy* bcBuoyancyCreate(_TBBuoyancy* buoyancy, EBBodyType boundsType, void* boundsData, float fluidLevel,
                              float fluidCrossSection, float fluidDensity, float fluidViscosity,
                              float fluidDragCoefficient, int flags, void* userContext) {
  _TBSimulationSystem* s = bSimulationSystemCreate(reinterpret_cast<_TBSimulationSystem*>(buoyancy),
                                                   EBSIMSYSTEM_BUOYANCY, (int)sizeof(_TBBuoyancy), 0, 1, 0, 0, 0);
  if (!s) return nullptr;
  _TBBuoyancy* b = Fluid(s);
  // The head is cleared by the system's creation; the fluid's own fields here.
  memset(reinterpret_cast<char*>(b) + sizeof(_TBSimulationSystem), 0, sizeof(_TBBuoyancy) - sizeof(_TBSimulationSystem));
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, boundsType, boundsData, 0, userContext, 7);
  _TBBody* body = g ? bcBodyCreate(nullptr, g, nullptr, bIdentityVector, bIdentityQuaternion, 0x4098000, 5,
                                   userContext)
                    : nullptr;
  if (!body) {
    if (g) bcCollisionGeometryDelete(g, 1);
    bcSystemDelete(s);
    return nullptr;
  }
  bcBodySetMethodFlags(body, 0x20000000u, 0x20000000u);
  body->collisionCallback = bBuoyancyCollisionCallback;
  // The collision callback finds its fluid through the bounding body's system pointer, so this
  // link is required.
  bBodySetSystem(body, s);
  s->body[0] = body;
  b->fluidDensity = fluidDensity;
  b->fluidViscosity = fluidViscosity;
  b->fluidDragCoefficient = fluidDragCoefficient;
  b->fluidCrossSection = fluidCrossSection;
  // The flags and cross-section must be stored before the level is set below, since both decide
  // whether the level may rise.
  b->flags = flags;
  b->fluidVolume = fluidCrossSection * fluidLevel;
  b->fluidDisplacedVolume = 0;
  if (!(fluidCrossSection > 0))
    bkPrintf("bcBuoyancyCreate: a fluid of cross-section %g cannot rise; its level is kept at %g\n",
             (double)fluidCrossSection, (double)fluidLevel);
  _TBCollisionPlane plane = {{0, 1, 0, 0}};
  _TBCollisionGeometry* pg = bcCollisionGeometryCreate(nullptr, EBBODY_PLANE, &plane, 0, userContext, 7);
  b->planeBody = pg ? bcBodyCreate(nullptr, pg, nullptr, bIdentityVector, bIdentityQuaternion, 0x98000, 5,
                                   userContext)
                    : nullptr;
  if (!b->planeBody) {
    if (pg) bcCollisionGeometryDelete(pg, 1);
    bcSystemDelete(s);
    return nullptr;
  }
  bcBuoyancySetFluidLevel(b, fluidLevel);
  s->moveCallback = bBuoyancyMoveCallback;
  s->rotateCallback = bBuoyancyRotateCallback;
  s->deleteCallback = bBuoyancyDeleteCallback;
  // Run once by hand to derive the upright flag from the starting orientation; this overrides
  // whatever the caller's flags said about it.
  bBuoyancyRotateCallback(s, s->orientation, 0);
  return b;
}

int bBuoyancyCollisionCallback(_TBSimulation* sim, _TBBody* boundsBody, _TBBody* body, _TBSimulationCollision*,
                               int) {
  _TBSimulationSystem* s = boundsBody->system;
  if (!s || s->type != EBSIMSYSTEM_BUOYANCY || !body) return 1;
  _TBBuoyancy* f = Fluid(s);
  // The body attached to the fluid's own system gets neither lift nor drag from it.
  if (body == s->attachedBody) return 0;
  if (!f->planeBody || !body->collision) return 1;
  _TBSimulationSystem* other = body->system;
  const EBBodyType type = body->collision->type;
  // Here the reported body is only the surface of a cloth or soft body, so the forces go to its
  // points instead. This path adds nothing to the displaced volume.
  if (other && (other->type == EBSIMSYSTEM_SOFTBODY || other->type == EBSIMSYSTEM_CLOTH) &&
      (type == EBBODY_TRIANGLELIST || type == EBBODY_BOUNDEDPLANE)) {
    PointBodies(f, sim, other);
    return 1;
  }
  _TBCollision records[10];
  memset(records, 0, sizeof records);
  const int n = bSimulationCollide(body, f->planeBody, nullptr, nullptr, nullptr, 18, records, 10);
  if (n <= 0) return 1;
  body->state |= BBODYSTATE_INFLUID;
  int deepest = 0;
  // The deepest record stands for the whole contact; on a tie the later one wins.
  for (int i = 1; i < n; i++)
    if (records[i].penetration >= records[deepest].penetration) deepest = i;
  const float penetration = records[deepest].penetration;
  float point[4];
  Copy4(point, records[deepest].impact);
  const _TBCollisionPlane* plane = Surface(f);
  const _TBCollisionGeometry* g = body->collision;
  float V;
  if (type == EBBODY_BOX && body->worldCollision.box) {
    // The box function gives a share, hence the multiplication, while the sphere function below
    // already gives a volume. Both replace the impact point with their centre of buoyancy.
    V = bVolumeOfBoxUnderPlane(body->worldCollision.box, plane, penetration, point) * g->volume;
    if (V == 0.0f) return 1;
  } else if (type == EBBODY_SPHERE && body->worldCollision.sphere) {
    V = bVolumeOfSphereUnderPlane(body->worldCollision.sphere, plane, penetration, point);
  } else {
    // Other shapes are taken as evenly filled over their height d, capped at full: penetration 0.5
    // of height 2 gives a quarter of the volume. The world box's y extent is a height along the
    // normal only while the fluid is upright; otherwise the bounding sphere's diameter is used.
    float d;
    if ((body->flags & BBODYFLAG_HASBOUNDS) && (f->flags & BBUOYANCYFLAG_UPRIGHT))
      d = body->worldBoundingBox.max[1] - body->worldBoundingBox.min[1];
    else
      d = 2.0f * g->boundingRadius;
    const float share = d > 0 ? penetration / d : 1.0f;
    V = (share < 1.0f ? share : 1.0f) * g->volume;
  }
  float F[4], r[4];
  Lift(F, f, sim, plane->normal, V);
  // Lever arm from the body's position to the centre of buoyancy, so that off-centre lift can turn
  // the body.
  Set4(r, point[0] - body->position[0], point[1] - body->position[1], point[2] - body->position[2], 1);
  bcBodyApplyForce(body, F, r, 0, 0, 255, 127);
  if (!LevelFixed(f)) {
    f->fluidDisplacedVolume += V;
    RaiseLevel(f);
    bBuoyancyUpdateFluid(f);
  }
  ApplyDrag(f, sim, body, true);
  return 1;
}
