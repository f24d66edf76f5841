// Bodies: creation and deletion (also in one block with their geometry), reference points, flags and
// their side effects, pushing groups, sleep and waking, the per-step move and stop, the change of mass
// and the controller list.
#include <math.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bActor/actorInstance.h"
#include "bCollision/simulationContact.h"
#include "bodyInternal.h"
#include "colLanes.h"
#include "colTestInternal.h"

using namespace bcol;
using namespace bbody;

namespace {

void* Alloc(unsigned int size) { return bkHeapAlloc(size, "File", 0, 0x2009); }

// Rounds up to a multiple of 16: 1 gives 16, 16 stays and 17 gives 32. The parts of a single block
// thus start at multiples of 16 from its beginning.
inline int Round16(int n) { return (n + 15) & ~15; }

// Four floats in the lanes of one register, for the move of a body.
using blanes::Lanes;
using blanes::LaneBits;

/// The body whose wake-up walk is running (the walk stops before waking it again).
_TBBody* endTraversalBody = nullptr;

bool IsCellOrTreeMesh(const _TBBody* body) {
  return body->collision && body->collision->type == EBBODY_MESH && body->collision->data.mesh &&
         body->collision->data.mesh->type < 2;
}

// The cache holds a copy of the whole flag word, so this must follow a change to body->flags.
void SetCacheFlags(_TBBody* body) {
  if (body->bodyCache) body->bodyCache->flags = body->flags;
}

// A body that is on no list has no neighbours and is not the head, so calling this for it changes
// nothing. Clearing both links at the end keeps that true after a removal.
void UnlinkEnabled(_TBBody* body) {
  _TBSimulation* sim = body->simulation;
  if (body->prevEnabled) body->prevEnabled->nextEnabled = body->nextEnabled;
  else if (sim && sim->enabledBodyList == body) sim->enabledBodyList = body->nextEnabled;
  if (body->nextEnabled) body->nextEnabled->prevEnabled = body->prevEnabled;
  body->prevEnabled = body->nextEnabled = nullptr;
}

// Actor-driven bodies go to the front and the others to the end, so the actor-driven ones come
// first in the list. The body must belong to a simulation and must not be linked already, or the
// list would loop; bcBodyEnable ensures the latter by acting only on sleeping bodies.
void LinkEnabled(_TBBody* body) {
  _TBSimulation* sim = body->simulation;
  if (body->flags & BBODYFLAG_ACTORDRIVEN || !sim->enabledBodyList) {
    body->nextEnabled = sim->enabledBodyList;
    body->prevEnabled = nullptr;
    if (sim->enabledBodyList) sim->enabledBodyList->prevEnabled = body;
    sim->enabledBodyList = body;
    return;
  }
  _TBBody* last = sim->enabledBodyList;
  while (last->nextEnabled) last = last->nextEnabled;
  last->nextEnabled = body;
  body->prevEnabled = last;
  body->nextEnabled = nullptr;
}

}  // namespace

namespace bbody {

// Works on each component, not on the speed as a whole, and the bounds are included: with a
// minSpeed of 0.1, (0.05, 3, -0.1) becomes (0, 3, 0).
void SnapToMinSpeed(const _TBBody* body, float* v) {
  if (!body->simulation) return;
  const float m = body->simulation->minSpeed;
  for (int k = 0; k < 3; k++)
    if (v[k] <= m && v[k] >= -m) v[k] = 0.0f;
}

float ApproxSqrt(float x) {
  if (x <= 0) return 0.0f;
  int bits;
  memcpy(&bits, &x, sizeof(bits));
  // Halving the bit pattern's distance from that of 1.0 halves the exponent and gives a first
  // guess, which one Newton step then improves. For 4 the guess is already 2; for 2 it is 1.5, and
  // the step gives about 1.4167 against a true 1.4142.
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float e;
  memcpy(&e, &bits, sizeof(e));
  return 0.5f * (x / e + e);
}

// The turn matrix of the orientation, as bmVanillaQuatToMatrix forms it, and its transpose, written in
// line: every body that turns forms both each step.
void UpdateOrientationMatrices(_TBBody* body) {
  // A box body's world copy keeps the turn matrix of the copy's orientation, which is the body's own
  // where the box is unturned in it; a body moving to the pose its copy was last placed at (every body
  // each step, after the collision check) takes those rows rather than forming them again.
  float R[3][4];
  const float (*rows)[4] = R;
  const _TBBodyWorldBuild& kept = body->worldBuild;
  // The comparison is bit for bit, so the kept rows are used only for exactly the same
  // orientation. A difference in the sign of a zero merely costs forming them again.
  if (kept.kept && memcmp(kept.worldOrientation, body->orientation, sizeof(TBQuaternion)) == 0) {
    rows = kept.axes;
  } else {
    bcol::QuatRowsWhole(R, body->orientation);
  }
#if defined(__SSE2__)
  // Both matrices made whole in registers and stored a row at a time (every body moves every step).
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  // The mask clears the fourth lane, because the source rows may hold anything there while both
  // matrices need 0 in it.
  const __m128 r0 = _mm_and_ps(_mm_loadu_ps(rows[0]), xyz), r1 = _mm_and_ps(_mm_loadu_ps(rows[1]), xyz);
  const __m128 r2 = _mm_and_ps(_mm_loadu_ps(rows[2]), xyz), r3 = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
  float(*M)[4] = body->orientationMatrix;
  float(*T)[4] = body->invOrientationMatrix;
  _mm_storeu_ps(M[0], r0), _mm_storeu_ps(M[1], r1), _mm_storeu_ps(M[2], r2), _mm_storeu_ps(M[3], r3);
  const __m128 lo01 = _mm_unpacklo_ps(r0, r1), lo23 = _mm_unpacklo_ps(r2, r3);  // x0 x1 y0 y1, x2 0 y2 0
  const __m128 hi01 = _mm_unpackhi_ps(r0, r1), hi23 = _mm_unpackhi_ps(r2, r3);  // z0 z1 0 0, z2 0 0 1
  _mm_storeu_ps(T[0], _mm_movelh_ps(lo01, lo23));
  // _mm_movehl_ps puts the upper half of its second argument first, hence the swapped order: the
  // result is y0 y1 y2 0. The transpose of a pure rotation is its inverse.
  _mm_storeu_ps(T[1], _mm_movehl_ps(lo23, lo01));
  _mm_storeu_ps(T[2], _mm_movelh_ps(hi01, hi23));
  _mm_storeu_ps(T[3], r3);
#else
  const TBMatrix M = {{rows[0][0], rows[0][1], rows[0][2], 0.0f},
                      {rows[1][0], rows[1][1], rows[1][2], 0.0f},
                      {rows[2][0], rows[2][1], rows[2][2], 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}};
  const TBMatrix T = {{rows[0][0], rows[1][0], rows[2][0], 0.0f},
                      {rows[0][1], rows[1][1], rows[2][1], 0.0f},
                      {rows[0][2], rows[1][2], rows[2][2], 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}};
  memcpy(body->orientationMatrix, M, sizeof(TBMatrix));
  memcpy(body->invOrientationMatrix, T, sizeof(TBMatrix));
#endif
}

}  // namespace bbody

// --- Single block ---

int bcBodyCalculateSizeNeeded(EBBodyType type, int* bodyBytes, int* collGeomBytes, int* primitiveBytes,
                              int* worldGeomBytes, int* collNodeBytes, int* actorDataBytes) {
  // The unsigned cast turns a negative type into a huge number, so one test rejects both ends. A
  // negative primitive size is refused as well, and 0 is returned with the sizes unset.
  if ((unsigned int)type >= EBBODY_TYPES) return 0;
  const int prim = bColSizeList[bUniqueCollisionTypes[type]];
  if (prim < 0) return 0;
  *bodyBytes = Round16(sizeof(_TBBody));
  *collGeomBytes = Round16(sizeof(_TBCollisionGeometry));
  *primitiveBytes = Round16(prim);
  *worldGeomBytes = Round16(prim);
  *collNodeBytes = Round16(sizeof(_TBCollisionNode));
  int total = *bodyBytes + *collGeomBytes + *primitiveBytes + *worldGeomBytes + *collNodeBytes;
  // Space for actor data is counted only when the caller asks for its size.
  if (actorDataBytes) {
    *actorDataBytes = Round16(sizeof(_TBBodyActorData));
    total += *actorDataBytes;
  }
  return total;
}

// Lays the parts out in one zeroed block: body, geometry, primitive, world copy of the primitive,
// collision node, actor data. The body sits at the start, so its address is also the block's. On
// failure the three pointers are null and 0 is returned.
int bcBodyGetSingleMallocArea(EBBodyType type, _TBBody** bodyPtr, _TBCollisionGeometry** collGeomPtr,
                              void** collDataPtr, int* collDataSize, int useActorData) {
  *bodyPtr = nullptr;
  *collGeomPtr = nullptr;
  *collDataPtr = nullptr;
  int b, g, p, w, n, a = 0;
  const int total = bcBodyCalculateSizeNeeded(type, &b, &g, &p, &w, &n, &a);
  if (!total) return 0;
  char* block = (char*)Alloc((unsigned int)total);
  if (!block) return 0;
  memset(block, 0, (size_t)total);
  _TBBody* body = (_TBBody*)block;
  body->worldCollision.geometry = block + b + g + p;
  body->cNode = (_TBCollisionNode*)(block + b + g + p + w);
  // The block has room for actor data in either case; useActorData only decides whether the body
  // points to it.
  body->actorData = useActorData ? (_TBBodyActorData*)(block + b + g + p + w + n) : nullptr;
  *bodyPtr = body;
  *collGeomPtr = (_TBCollisionGeometry*)(block + b);
  *collDataPtr = block + b + g;
  *collDataSize = bColSizeList[bUniqueCollisionTypes[type]];
  return total;
}

// --- Creation and deletion ---

_TBBody* bcBodyCreate(_TBBody* body, _TBCollisionGeometry* geometry, _TBRenderGeometry* renderGeometry,
                      const float* positionIn, const float* orientation, unsigned int flags, int material,
                      void* userContext) {
  float position[4] = {0, 0, 0, 1};
  if (positionIn) Copy4(position, positionIn);
  position[3] = 1.0f;
  const bool single = (flags & BBODYFLAG_SINGLEBLOCK) != 0;
  bool ownBlock = false;
  _TBCollisionNode* blockNode = nullptr;
  _TBBodyActorData* blockActor = nullptr;
  void* blockWorld = nullptr;
  if (body) {
    // Marks memory that came from the caller, so that bcBodyDelete does not free it.
    flags |= BBODYFLAG_CALLERSTORAGE;
    if (single) {
      // bcBodyGetSingleMallocArea stored these pointers in the body itself. They are picked up
      // here because the memset below wipes the body.
      blockNode = body->cNode;
      blockActor = body->actorData;
      blockWorld = body->worldCollision.geometry;
    }
  } else {
    body = (_TBBody*)Alloc(sizeof(_TBBody));
    if (!body) return nullptr;
    ownBlock = true;
    flags &= ~BBODYFLAG_SINGLEBLOCK;  // a heap body is no single block
  }
  memset(body, 0, sizeof(*body));
  body->worldCollision.geometry = blockWorld;
  body->flags = flags;
  body->cNode = bcCollisionNodeInit(single ? blockNode : nullptr, 0, body, nullptr);
  if (!body->cNode) {
    // Only a body allocated here is freed on failure; storage from the caller stays with the
    // caller.
    if (ownBlock) bkHeapFree(body);
    return nullptr;
  }
  Copy4(body->orientation, orientation ? orientation : bIdentityQuaternion);
  // All three orientations start equal, so the new body shows no turn between steps.
  Copy4(body->lastOrientation, body->orientation);
  Copy4(body->nextOrientation, body->orientation);
  UpdateOrientationMatrices(body);
  body->material = material;
  body->context = userContext;
  float* unit[] = {body->force, body->torque, body->lastForce, body->lastTorque, body->motion, body->velocity,
                   body->acceleration, body->preIntegrateVelocity, body->angularVelocity, body->angularAcceleration,
                   body->preIntegrateAngularVelocity, body->position, body->nextPosition, body->lastPosition};
  // Vectors here rest at (0, 0, 0, 1), which the memset does not give. The position is zero too
  // for now; the real one goes in with the collision geometry below.
  for (float* v : unit) Set4(v, 0, 0, 0, 1);
  Copy4(body->rotation, bIdentityQuaternion);
  // An empty contact slot has index -1, so zeroed memory is not enough.
  for (_TBBodyContactInfo& c : body->contact) c = {nullptr, -1};
  if (single) {
    body->actorData = blockActor;
    if (blockActor) memset(blockActor, 0, sizeof(*blockActor));
  }
  body->dragCoefficientCallback = bBodyDefaultDragCoefficient;
  body->cantPushGroups = 1;
  body->gravityMultiplier = 1.0f;
  // Bit 0 of the pushing groups follows a kinematic flag given at creation too.
  if (flags & BBODYFLAG_KINEMATIC) body->pushingGroups |= 1u;

  if (!bBodyAddCollisionGeometry(body, geometry, position)) {
    bcCollisionNodeDelete(body->cNode);
    if (ownBlock) bkHeapFree(body);
    return nullptr;
  }
  bBodyAddRenderGeometry(body, renderGeometry);
  // Every flag's side effects once, with what the geometry set (a massless geometry keeps the body static).
  bcBodySetFlags(body, 0xFFFFFFFFu, body->flags);
  bcBodySetMethodFlags(body, 0xFFFFFFFFu, 0xFFFF);
  return body;
}

void bcBodyDelete(_TBBody* body, int check) {
  (void)check;
  if (!body) return;
  // The callback runs first, while the body still has its geometry, node and simulation.
  if (body->deleteCallback) body->deleteCallback(body->simulation, body);
  // Waking the body also wakes those linked to it through disabledNext, before it goes away.
  bcBodyEnable(body, 0);
  while (body->controller) bcControllerDetach(body->controller);
  // The simulation lets go of the body before its geometry and collision node are removed.
  if (body->simulation) bcSimulationRemoveBody(body->simulation, body);
  bBodyRemoveCollisionGeometry(body, nullptr);
  bBodyRemoveRenderGeometry(body, nullptr);
  bcCollisionNodeDelete(body->cNode);
  if (body->flags & BBODYFLAG_OWNSCONTEXT) {
    bkHeapFree(body->context);
    body->context = nullptr;
  }
  if (body->actorData) {
    // Actor data inside a single block cannot be freed by itself, so only its flags are cleared; a
    // separate allocation is freed.
    if (body->flags & BBODYFLAG_SINGLEBLOCK) {
      body->actorData->flags = 0;
    } else {
      bkHeapFree(body->actorData);
      body->actorData = nullptr;
    }
  }
  if (body->flags & BBODYFLAG_CALLERSTORAGE)
    body->state |= BBODYSTATE_DELETED;
  else
    bkHeapFree(body);
}

void bBodyAddRenderGeometry(_TBBody* body, _TBRenderGeometry* render) {
  body->render = render;
  if (render) {
    render->refCount++;
    if (render->type == EBRENDER_ACTOR && render->data.actorInstance) {
      _TBActorInstance* instance = render->data.actorInstance;
      // The actor instance takes over the body's pose at once and is prepared with it, rather than
      // waiting for the next step.
      Copy4(instance->position, body->position);
      Copy4(instance->orientation, body->orientation);
      baPrepActorInstance(instance, 1);
    }
  }
  if (body->simulation) bSimulationEnsureBodyPositionInList(body->simulation, body);
}

// The reference count drops in either case; only when geom is given is the geometry handed back
// and the body's pointer cleared. Nothing is freed here at a count of zero.
void bBodyRemoveRenderGeometry(_TBBody* body, _TBRenderGeometry** geom) {
  if (body->render) body->render->refCount--;
  if (geom) {
    *geom = body->render;
    body->render = nullptr;
  }
}

// --- Place ---

void bcBodyGetPosition(const _TBBody* body, float* dest, EBBodyPositionRefType reference) {
  const _TBCollisionGeometry* g = body->collision;
  // body->position is the centre of rotation. Without a geometry there are no offsets, and the
  // same point serves for each reference.
  if (!g) {
    Copy4(dest, body->position);
    return;
  }
  float d[4], t[4];
  switch (reference) {
    case EBBODYPOSREF_ORIGIN:
      ToWorld(body, t, g->centreOfRotation);
      // With the centre of rotation at (0, 1, 0) in an unturned body placed at (5, 3, 0), the
      // origin is at (5, 2, 0).
      Set4(dest, body->position[0] - t[0], body->position[1] - t[1], body->position[2] - t[2], 1);
      return;
    case EBBODYPOSREF_CENTREOFGEOMETRY:
    case EBBODYPOSREF_CENTREOFMASS: {
      const float* k = reference == EBBODYPOSREF_CENTREOFMASS ? g->centreOfMass : g->centreOfGeometry;
      // When the two centres are bitwise equal the offset is zero, so the position is copied
      // without a turn and its rounding.
      if (reference == EBBODYPOSREF_CENTREOFMASS && !memcmp(g->centreOfMass, g->centreOfRotation, sizeof(TBVector))) {
        Copy4(dest, body->position);
        return;
      }
      for (int i = 0; i < 3; i++) d[i] = k[i] - g->centreOfRotation[i];
      ToWorld(body, t, d);
      Set4(dest, body->position[0] + t[0], body->position[1] + t[1], body->position[2] + t[2], 1);
      return;
    }
    case EBBODYPOSREF_CENTREOFROTATION:
      Copy4(dest, body->position);
      return;
    default:
      return;
  }
}

// The reverse of bcBodyGetPosition: finds where the centre of rotation must lie for the chosen
// reference point to land on pos. The offsets are turned by the current matrices, so a new
// orientation has to be in place first.
void bBodySetPosition(_TBBody* body, const float* pos, EBBodyPositionRefType reference, int setLast) {
  const _TBCollisionGeometry* g = body->collision;
  if (!g) {
    Copy4(body->position, pos);
    bBodyChangedPosition(body, setLast);
    return;
  }
  float d[4], t[4];
  switch (reference) {
    case EBBODYPOSREF_ORIGIN:
      ToWorld(body, t, g->centreOfRotation);
      Set4(body->position, pos[0] + t[0], pos[1] + t[1], pos[2] + t[2], 1);
      break;
    case EBBODYPOSREF_CENTREOFGEOMETRY:
    case EBBODYPOSREF_CENTREOFMASS: {
      const float* k = reference == EBBODYPOSREF_CENTREOFMASS ? g->centreOfMass : g->centreOfGeometry;
      if (reference == EBBODYPOSREF_CENTREOFMASS && !memcmp(g->centreOfMass, g->centreOfRotation, sizeof(TBVector))) {
        Copy4(body->position, pos);
        body->position[3] = 1.0f;
        break;
      }
      for (int i = 0; i < 3; i++) d[i] = k[i] - g->centreOfRotation[i];
      ToWorld(body, t, d);
      Set4(body->position, pos[0] - t[0], pos[1] - t[1], pos[2] - t[2], 1);
      break;
    }
    case EBBODYPOSREF_CENTREOFROTATION:
      Copy4(body->position, pos);
      break;
    default:
      break;
  }
  bBodyChangedPosition(body, setLast);
}

void bBodyChangedPosition(_TBBody* body, int setLast) {
  // The next position follows at once; otherwise bBodyStop, which copies it back into the
  // position, would undo the change.
  Copy4(body->nextPosition, body->position);
  if (IsCellOrTreeMesh(body)) {
    _TBCollisionMesh* mesh = body->collision->data.mesh;
    if (body->position[0] != 0 || body->position[1] != 0 || body->position[2] != 0)
      mesh->flags |= 0x1;
    else
      mesh->flags &= ~0x1u;
  }
  // A movable body is only marked, and its world geometry is left for later; bcBodyDisable
  // rebuilds it if the mark is still set. A body that is not movable has its world geometry
  // rebuilt here.
  if (body->flags & BBODYFLAG_MOVABLE) {
    body->state |= BBODYSTATE_POSITIONCHANGED;
    if (setLast) {
      // With the last pose equal to the present one, the jump does not look like travel. bBodyMove
      // passes 0 and so keeps the pose from before the move.
      Copy4(body->lastPosition, body->position);
      Copy4(body->lastOrientation, body->orientation);
    }
  } else {
    Copy4(body->lastPosition, body->position);
    Copy4(body->lastOrientation, body->orientation);
    if (body->collision)
      bBodySetWorldCollisionGeometry(body, body->collision, body->worldCollision, body->position, body->orientation,
                                     nullptr, nullptr);
  }
  if (body->cNode) bcCollisionNodePosition(body->cNode, body->position, body->motion, body->distance);
}

void bBodySetOrientation(_TBBody* body, const float* q, EBBodyPositionRefType reference) {
  float quat[4];
  // q may point at the body's own orientation, which is overwritten below, so a copy is used
  // throughout.
  Copy4(quat, q);
  // The range test relies on the enum's order, with the centre of rotation outside it. That centre
  // needs no correction, since turning about it leaves the position as it is.
  if (reference >= EBBODYPOSREF_ORIGIN && reference <= EBBODYPOSREF_CENTREOFMASS) {
    float p[4];
    // The reference point is read with the old matrices and put back with the new ones, so it
    // stays fixed. With the origin at (0, 0, 0) and the body at (1, 0, 0), a half turn about y
    // moves the body to (-1, 0, 0).
    bcBodyGetPosition(body, p, reference);
    Copy4(body->orientation, quat);
    UpdateOrientationMatrices(body);
    bBodySetPosition(body, p, reference, 0);
  } else if (reference == EBBODYPOSREF_CENTREOFROTATION) {
    Copy4(body->orientation, quat);
    UpdateOrientationMatrices(body);
  }
  Copy4(body->nextOrientation, quat);
  if (IsCellOrTreeMesh(body)) {
    _TBCollisionMesh* mesh = body->collision->data.mesh;
    if (!memcmp(quat, bIdentityQuaternion, sizeof(TBQuaternion)))
      mesh->flags &= ~0x2u;
    else
      mesh->flags |= 0x2;
  }
  // The world-space inertia depends on the turn matrices, so it comes after them.
  bBodyUpdateWorldSpaceMomentOfInertia(body);
}

void bcBodySetOrientation(_TBBody* body, const float* orientation, EBBodyPositionRefType reference) {
  // The call is made without force, so a body held asleep turns but does not wake.
  bcBodyEnable(body, 0);
  bBodySetOrientation(body, orientation, reference);
}

// --- Flags and groups ---

void bcBodySetFlags(_TBBody* body, unsigned int flagMask, unsigned int newStates) {
  // The old flags are kept because body->flags changes along the way, while the tests below ask
  // whether a bit really changes.
  const unsigned int was = body->flags;
  _TBCollisionGeometry* g = body->collision;
  if (flagMask & BBODYFLAG_NOCOLLISION) {
    const bool set = (newStates & BBODYFLAG_NOCOLLISION) != 0;
    if (set && !(was & BBODYFLAG_NOCOLLISION)) {
      if (body->cNode && body->cNode->space) bcCollisionNodeRemove(body->cNode->space, body->cNode, 0);
      body->flags |= BBODYFLAG_NOCOLLISION;  // so that waking does not put the node back
      if (body->state & BBODYSTATE_DISABLED) bcBodyEnable(body, 0);
    } else if (!set && (was & BBODYFLAG_NOCOLLISION) && g) {
      // The world geometry is brought up to date before the node goes back into the space, so
      // collision does not start from an old pose.
      bcBodySetWorldCollisionGeometry(body, nullptr, nullptr, 0);
      _TBSimulation* sim = body->simulation;
      if (sim && sim->space && g->type != EBBODY_NONE) {
        bcCollisionNodeAdd(sim->space, body->cNode, body->cNode->spaceParent);
        if (body->state & BBODYSTATE_DISABLED) bcBodyEnable(body, 0);
      }
    }
  }
  if (flagMask & BBODYFLAG_MOVABLE) {
    if (newStates & BBODYFLAG_MOVABLE) {
      if (!(body->flags & BBODYFLAG_MOVABLE)) {
        if (g) {
          // The mass is kept while a body is static and only its inverse is zeroed, so the inverse
          // can be restored from it here. A mass of 0 gives an inverse of 0.
          g->massInverse = g->mass != 0 ? 1.0f / g->mass : 0.0f;
          TBMatrix I;
          memcpy(I, g->momentOfInertia, sizeof(TBMatrix));
          bcBodySetMomentOfInertia(body, I, EBBODYSPACEREF_BODY);
          bcBodySetWorldCollisionGeometry(body, nullptr, nullptr, 0);
        }
        // This must come before the wake-up, since bcBodyEnable ignores a body that is not
        // movable.
        body->flags |= BBODYFLAG_MOVABLE;
        SetCacheFlags(body);
        bcBodyEnable(body, 0);
        body->pushingGroups &= ~1u;
      }
    } else {
      if (g) {
        // Zero inverse mass and inertia make the body immovable to impulses. This branch has no
        // test for a change, so it also runs for a body created static.
        g->massInverse = 0;
        memcpy(g->momentOfInertiaInverse, bZeroMatrix, sizeof(TBMatrix));
        bcBodySetWorldCollisionGeometry(body, nullptr, nullptr, 0);
      }
      memcpy(body->worldSpaceMoIInverse, bZeroMatrix, sizeof(TBMatrix));
      bBodyStop(body);
      if (body->cNode) bcCollisionNodePosition(body->cNode, body->position, bIdentityVector, 0);
      body->pushingGroups |= 1u;
      // Waking first makes the sleep below take effect even for a body that was asleep.
      bcBodyEnable(body, 0);
      bcBodyDisable(body, 0, 0, 0);
    }
  }
  if (flagMask & BBODYFLAG_KINEMATIC) {
    // Only a real change of the flag touches the pushing bit. bcBodyCreate passes the body's own
    // flags as the new ones, which is no change, and therefore sets the bit itself.
    if ((newStates & BBODYFLAG_KINEMATIC) && !(was & BBODYFLAG_KINEMATIC)) body->pushingGroups |= 1u;
    if (!(newStates & BBODYFLAG_KINEMATIC) && (was & BBODYFLAG_KINEMATIC)) body->pushingGroups &= ~1u;
  }
  // Bits outside the mask keep their value. The merge comes last because the wake-up in the static
  // branch needs the old movable bit to be still set.
  body->flags = (body->flags & ~flagMask) | (newStates & flagMask);
  SetCacheFlags(body);
  if (body->cNode && (flagMask & (BBODYFLAG_MOVABLE | BBODYFLAG_SWEPT)))
    bcCollisionNodeSetFlags(body->cNode, 7,
                            ((body->flags & BBODYFLAG_MOVABLE) ? BCOLLNODE_MOVABLE : 0) |
                                ((body->flags & BBODYFLAG_SWEPT) ? BCOLLNODE_SWEPT : 0));
  // The place in the enabled list depends on this flag, as LinkEnabled shows, so a change may call
  // for a new place.
  if (body->simulation && (flagMask & BBODYFLAG_ACTORDRIVEN))
    bSimulationEnsureBodyPositionInList(body->simulation, body);
}

void bcBodySetMethodFlags(_TBBody* body, unsigned int flagMask, unsigned int newStates) {
  body->methodFlags = (body->methodFlags & ~flagMask) | (newStates & flagMask);
}

void bcBodySetPushingGroups(_TBBody* body, int groupMask, int groups, int cantPushMask, int cantPush) {
  // Only the masked bits change: groups 1 with mask 6 and new value 2 give 3. The second pair of
  // arguments works alike on cantPushGroups.
  body->pushingGroups = (body->pushingGroups & ~(unsigned int)groupMask) | ((unsigned int)groups & (unsigned int)groupMask);
  body->cantPushGroups =
      (body->cantPushGroups & ~(unsigned int)cantPushMask) | ((unsigned int)cantPush & (unsigned int)cantPushMask);
}

// --- Sleep ---

void bcBodyDisable(_TBBody* body, int leaveNextPtr, int noEnable, int force) {
  // force overrides only the never-disable flag; a body in fluid or already asleep is still left
  // as it is.
  if ((body->flags & BBODYFLAG_NEVERDISABLE) && !force) return;
  if (body->state & (BBODYSTATE_INFLUID | BBODYSTATE_DISABLED)) return;
  if (!leaveNextPtr) body->disabledNext = nullptr;
  _TBCollisionNode* node = body->cNode;
  if (body->simulation && node && node->spaceChild) {
    _TBCollisionNode* ring = node->spaceChild;
    // A body whose node has children may not sleep while the body of one of the children it visits
    // is awake.
    for (_TBCollisionNode* c = ring->spaceNext; c && c != ring; c = c->spaceNext)
      if (c->body && !(c->body->state & BBODYSTATE_DISABLED)) return;
  }
  // With noEnable the sleep is held: only a forced bcBodyEnable ends it.
  unsigned int bits = BBODYSTATE_DISABLED | (noEnable ? BBODYSTATE_HELDDISABLED : 0);
  body->state |= bits;
  if (body->bodyCache) body->bodyCache->stateIncomplete |= bits;
  if (node) bcCollisionNodeSetCollisionGroups(node, 0x10, 0x10, 0x10, 0x10, 1, 1);
  body->constraintGroup = 0;
  body->groundContact = nullptr;
  if (body->simulation) UnlinkEnabled(body);
  float* unit[] = {body->velocity, body->angularVelocity, body->force, body->torque, body->lastForce, body->lastTorque};
  for (float* v : unit) Set4(v, 0, 0, 0, 1);
  // Velocities, forces and the last pose are settled, so no old motion is left over when the body
  // wakes.
  Copy4(body->lastPosition, body->position);
  Copy4(body->lastOrientation, body->orientation);
  // Runs after the state, list and velocities are settled, so the callback sees a body that is
  // already asleep.
  if (body->disableCallback) body->disableCallback(body->simulation, body);
  if (body->state & BBODYSTATE_POSITIONCHANGED)
    bBodySetWorldCollisionGeometry(body, body->collision, body->worldCollision, body->position, body->orientation,
                                   nullptr, nullptr);
  if (node && node->space && node->spaceParent) {
    int f = 5;
    bCollisionNodeAutoUpdate(node->space, node->spaceParent, &f);
  }
}

// Wakes a sleeping movable body and then follows disabledNext. In a ring A, B, C, waking B also
// wakes C and A, and the walk ends on reaching B again. A member that is awake, static or held
// asleep (without force) returns early, and the walk goes no further through it.
void bcBodyEnable(_TBBody* body, int force) {
  if ((body->state & BBODYSTATE_HELDDISABLED) && !force) return;
  if (!(body->state & BBODYSTATE_DISABLED) || !(body->flags & BBODYFLAG_MOVABLE)) return;
  if (body == endTraversalBody) return;  // the walk came round to where it started
  body->state = (body->state & ~0x443u) | BBODYSTATE_JUSTENABLED;
  // The cache keeps its own copy of these state bits, so the same ones are cleared there.
  if (body->bodyCache) body->bodyCache->stateIncomplete &= ~0x443u;
  if (body->cNode) bcCollisionNodeSetCollisionGroups(body->cNode, 0x10, 0, 0x10, 0, 1, 1);
  if (body->simulation) LinkEnabled(body);
  _TBBody* next = body->disabledNext;
  if (next) {
    // The link is read before it is cleared. Unless the simulation was created with bit 0x80, the
    // wake-up uses the chain up; with it, the link remains for the next sleep.
    if (body->simulation && !(body->simulation->createFlags & 0x80)) body->disabledNext = nullptr;
    const bool starter = !endTraversalBody;
    // Only the outermost call sets and clears the marker, while nested calls find it set. It is
    // one variable for the whole program, so two wake-up walks must not run at the same time.
    if (starter) endTraversalBody = body;
    bcBodyEnable(next, force);
    if (starter) endTraversalBody = nullptr;
  }
}

// --- Move, stop ---

void bBodyMove(_TBBody* body) {
  if (body->state & BBODYSTATE_DISABLED) return;
  Lanes next = blanes::Load(body->nextPosition);
  if (const _TBSimulation* sim = body->simulation) {
    // The world's minSpeed grows as its sub-steps shrink; kept at it, the speed one sub-step of weak
    // gravity (or of any gravity at fine sub-steps) gives a body at rest would be taken away again
    // every sub-step and the body would never start to fall. So the move keeps any component above
    // half of what the world's gravity adds in the sub-step, whatever minSpeed says.
    float m = sim->minSpeed;
    const float* g = sim->gravity;
    const float g2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    // With gravity 10 and a sub-step of 0.01, one sub-step adds 0.1, so the threshold is at most
    // 0.05 and that first gain survives even if minSpeed is larger.
    if (g2 > 0 && sim->subStepLast > 0) m = bbody::Lower(m, 0.5f * sqrtf(g2) * sim->subStepLast);
    // A part of the velocity taken to rest takes its part of the step's move across the pull of
    // gravity with it: a body whose recorded velocity is zero does not creep (a resting crate pushed
    // sideways a little each step by the one above would otherwise wander by position alone). Along
    // the pull its contacts hold a resting body where it lies. Kinematic bodies keep their own motion.
    const bool holds = (body->flags & BBODYFLAG_MOVABLE) && !(body->flags & BBODYFLAG_KINEMATIC);
    // x, y and z in lanes (w left as it is), each lane's test and sum the scalar one.
    const LaneBits xyz = {-1, -1, -1, 0};
    const Lanes v = blanes::Load(body->velocity), at = blanes::Load(body->position);
    // A lane comparison gives -1 (all bits set) for true and 0 for false, so the results serve as
    // masks. The xyz mask keeps the w lane out.
    const LaneBits still = (v <= blanes::Splat(m)) & (v >= blanes::Splat(-m)) & xyz;
    blanes::Store(body->velocity, (Lanes)((LaneBits)v & ~still));
    // The moves dropped with the velocity (0 elsewhere), and whether any of them is not 0.
    const Lanes dropped = (Lanes)((LaneBits)(next - at) & (holds ? still : LaneBits{0, 0, 0, 0}));
    const LaneBits moved = dropped != blanes::Splat(0.0f);
    if (moved[0] | moved[1] | moved[2]) {
      // Gravity along one axis (or none) leaves the other axes' dropped moves whole and its own
      // untouched.
      const Lanes pull = blanes::Load(g);
      const LaneBits across = (pull == blanes::Splat(0.0f)) & xyz;  // the axes gravity does not pull along
      // Each axis without pull contributes -1, so this counts the axes along which gravity pulls:
      // (0, -10, 0) gives 3 - 1 - 1 = 1.
      const int pulled = 3 + across[0] + across[1] + across[2];
      if (pulled > 1) {
        // Slanted gravity needs a projection: the part of the dropped move along the pull stays
        // and the rest is taken back. For gravity (6, -8, 0) and a dropped move of (0.1, 0, 0),
        // along is 0.006, so (0.036, -0.048, 0) stays.
        const float along = (dropped[0] * g[0] + dropped[1] * g[1] + dropped[2] * g[2]) / g2;
        next = (Lanes)(((LaneBits)(next - (dropped - blanes::Splat(along) * pull)) & xyz) | ((LaneBits)next & ~xyz));
      } else {
        const LaneBits back = across & moved;
        // On a single axis no projection is needed: the resting lanes across it take the old
        // position itself, so no rounding creeps in. Without gravity, this covers all three axes.
        next = (Lanes)(((LaneBits)at & back) | ((LaneBits)next & ~back));
      }
    }
  }
  float p[4];
  blanes::Store(p, next);
  // bBodySetPosition about the centre of rotation, in line.
  Copy4(body->position, p);
  // This also copies the corrected position into nextPosition, so the part of the move taken back
  // does not return later.
  bBodyChangedPosition(body, 0);
  if (!(body->flags & BBODYFLAG_NOROTATION)) {
    // The order is fixed: the matrices are formed from the new orientation, and the world-space
    // inertia from the matrices.
    Copy4(body->orientation, body->nextOrientation);
    UpdateOrientationMatrices(body);
    bBodyUpdateWorldSpaceMomentOfInertia(body);
  }
}

// Clears the motion and takes the next pose, not the last one. It relies on bBodyChangedPosition
// and bBodySetOrientation having kept nextPosition and nextOrientation current.
void bBodyStop(_TBBody* body) {
  float* unit[] = {body->force, body->acceleration, body->velocity, body->torque, body->angularAcceleration,
                   body->angularVelocity};
  for (float* v : unit) Set4(v, 0, 0, 0, 1);
  Copy4(body->position, body->nextPosition);
  Copy4(body->orientation, body->nextOrientation);
}

// --- Queries and links ---

_TBCollisionGeometry* bcBodyGetCollisionGeometry(const _TBBody* body, void** data, EBBodyType* type,
                                                 EBBodySpaceRefType space) {
  _TBCollisionGeometry* g = body->collision;
  // Returns the shape in the body's own frame or its world copy; for a movable body the copy is as
  // old as its last rebuild. Without a geometry, data becomes null and type is left untouched.
  if (data) *data = !g ? nullptr : space == EBBODYSPACEREF_BODY ? g->data.geometry : body->worldCollision.geometry;
  if (type && g) *type = g->type;
  return g;
}

void bBodySetSystem(_TBBody* body, _TBSimulationSystem* system) {
  body->system = system;
  // The type is copied into the body, so the system should be set through here for the two to
  // agree.
  body->systemType = system ? system->type : 0;
}

void bcBodySetMass(_TBBody* body, float mass, int adjustMOI, int adjustJointForces) {
  _TBCollisionGeometry* g = body->collision;
  if (!g) return;
  const float old = g->mass;
  // Inertia grows in proportion to mass, so going from 2 to 6 scales it by 3. From an old mass of
  // 0 there is no ratio, and the inertia stays as it is.
  const float ratio = old != 0 ? mass / old : 0.0f;
  g->mass = mass;
  g->massInverse = mass != 0 ? 1.0f / mass : 0.0f;
  if (adjustMOI && old != 0) {
    const float s[3] = {ratio, ratio, ratio};
    bcBodyScaleMomentOfInertia(body, s);
  }
  _TBSimulation* sim = body->simulation;
  if (adjustJointForces && sim && sim->jointList) {
    _TBJoint* j = sim->jointList;
    do {
      if (j->body1 == body || j->body2 == body) bSimulationSetJointForce(sim, j);
      // The loop ends at a null link or on coming back to the head, so it works for an open list
      // and for a ring.
      j = j->next;
    } while (j && j != sim->jointList);
  }
}

// --- Controllers ---

void bcControllerAttach(_TBBodyController* controller, _TBBody* body, const float* position, const float* orientation) {
  // A controller has a single next link and so can be on one body's list at a time; it leaves the
  // old body first.
  if (controller->body) bcControllerDetach(controller);
  Copy4(controller->position, position ? position : bIdentityVector);
  Copy4(controller->orientation, orientation ? orientation : bIdentityQuaternion);
  controller->body = body;
  // New controllers go to the head, so the one attached last comes first. The body is then woken
  // so that the controller does not act on a sleeping one.
  controller->next = body->controller;
  body->controller = controller;
  bcBodyEnable(body, 0);
}

void bcControllerDetach(_TBBodyController* controller) {
  _TBBody* body = controller->body;
  if (!body) return;
  bcBodyEnable(body, 0);
  if (body->controller == controller) {
    body->controller = controller->next;
  } else {
    _TBBodyController* c = body->controller;
    while (c && c->next != controller) c = c->next;
    if (!c) return;  // not on its body's list: left as it is
    c->next = controller->next;
  }
  // With no body set, a second detach returns at once, and the controller can be attached again.
  controller->body = nullptr;
  controller->next = nullptr;
}
