// The game's world ray and volume queries (see CGameMode_WorldBase.h): the simulation's tests over
// every simulation of every loaded, enabled and visible sector, the hits filed by time.
#include <math.h>
#include <string.h>

#include "CGameMode_WorldBase.h"
#include "Props/PropBodyContext.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "bCollision/collision.h"
#include "bCollision/simulationQuery.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldSector.h"

namespace {

/// The simulation tests' flags: time, impact, normal and the mesh face.
const unsigned int kTraceTestFlags = 0x47;
/// The collision group of everything but the landscape.
const unsigned int kNotLandscapeGroup = 8;
/// Records one body may give a ray.
const int kRayCollisionsPerBody = 8;

// A dubious parse counts as parsed; a world in any other parse state makes the ray query return 0
// before it looks at a sector.
bool ParsedWorld(const CFMode_World* world) {
  return world->parseStatus == EFPARSESTATUS_DUBIOUS || world->parseStatus == EFPARSESTATUS_SUCCESS;
}

float Length(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

/// The bytes of a shape kind's geometry record; 0 for a kind the volume query does not take.
size_t VolumeDataSize(EBBodyType type) {
  // The size does two jobs in TraceVolumeIntoWorld: 0 turns the query away, and any other value
  // bounds the copy of the shape into each result. A new shape kind needs its case here before it
  // can be swept.
  switch (type) {
    case EBBODY_POINT: return sizeof(_TBCollisionPoint);
    case EBBODY_LINE: return sizeof(_TBCollisionLine);
    case EBBODY_TRIANGLE: return sizeof(_TBCollisionTriangle);
    case EBBODY_PLANE: return sizeof(_TBCollisionPlane);
    case EBBODY_AACYLINDER: return sizeof(_TBCollisionAACylinder);
    case EBBODY_CYLINDER: return sizeof(_TBCollisionCylinder);
    case EBBODY_AABOX: return sizeof(_TBCollisionAABox);
    case EBBODY_BOX: return sizeof(_TBCollisionBox);
    case EBBODY_SPHERE: return sizeof(_TBCollisionSphere);
    case EBBODY_AACAPSULE: return sizeof(_TBCollisionAACapsule);
    case EBBODY_CAPSULE: return sizeof(_TBCollisionCapsule);
    case EBBODY_AACONE: return sizeof(_TBCollisionAACone);
    case EBBODY_CONE: return sizeof(_TBCollisionCone);
    default: return 0;
  }
}

/// Runs test on each simulation of each loaded, enabled and visible sector, in index order; visibleOnly
/// passes over simulation nodes that are not visible.
template <class F>
void EachSimulation(CFMode_World* world, bool visibleOnly, F test) {
  for (int i = 0; i < world->noofSectors; i++) {
    CFWorldSector* sector = world->sectors ? world->sectors[i] : nullptr;
    // The slot must be checked for null first, as the tests after it read the sector itself.
    if (!sector || !sector->IsLoaded() || !sector->sectorFlags.enabled || !sector->sectorFlags.visible) continue;
    CFWorldNode* head = sector->firstNodeOfType[EFWORLDNODETYPE_SIMULATION];
    // The list of a type may close on itself or end in null, so the walk stops at either: on null,
    // or when the next node is the head again. Without the second test a ring would be walked
    // forever.
    CFWorldNode* node = head;
    while (node) {
      CFWorldNodeSimulation* simulation = dynamic_cast<CFWorldNodeSimulation*>(node);
      if (simulation && simulation->HasSimulation() && (!visibleOnly || node->nodeFlags.visible))
        test(simulation->Simulation());
      node = node->nextOfType;
      if (node == head) break;
    }
  }
}

}  // namespace

int CGameMode_WorldBase::TraceCollisionCallback(CSweptVolumeCollisionContext* context, _TBSimulation* sim, _TBBody* body,
                                                _TBCollision* collisions, int count) {
  // Returning 0 here skips this body alone, and the query goes on to the next one.
  if (!context || !body || body == context->pxIgnoreBody) return 0;
  CFWorldNode* owner = (CFWorldNode*)body->feSimulationObjectNode;
  // First exclusion: the groups of the simulation object that owns the body. One shared bit with
  // the excluded groups is enough to drop the body, and the mask plays no part.
  if (owner && context->un32ExcludeGroups && owner->type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    if (CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(owner))
      if ((unsigned int)object->collisionGroups & context->un32ExcludeGroups) return 0;
  // Second exclusion: the groups of the body's collision node, cut down to the mask. The body is
  // dropped only when all its masked groups are excluded. With mask 6 and excluded groups 2,
  // groups 2 leave nothing and are dropped, groups 6 still have 4 and are kept, and groups 8 fall
  // outside the mask and are kept.
  const unsigned int mask = context->un32ExcludeGroupMask;
  const unsigned int groups = body->cNode ? (unsigned int)body->cNode->collisionGroups & mask : 0;
  if (groups && !(groups & (mask & ~context->un32ExcludeGroups))) return 0;
  // A body without a context has no game object.
  const TPropBodyContext* propContext = (const TPropBodyContext*)body->context;
  // With a non-zero nFlag the context's pxProp is not used, and the result carries a null object.
  CPropBase* prop = propContext && propContext->nFlag == 0 ? propContext->pxProp : nullptr;
  const bool mesh = body->collision && body->collision->type == EBBODY_MESH;
  const unsigned int max = context->un32MaxCollisions;
  CSweptVolumeCollisioninfo* results = context->axInfo;
  for (int c = 0; c < count; c++) {
    _TBCollision& hit = collisions[c];
    // Finds the insertion point. The <= puts a hit after those of equal time, so ties stay in the
    // order they arrived.
    unsigned int at = 0;
    while (at < context->un32NoofCollisions && results[at].xCollisionInfo.time <= hit.time) at++;
    // The list is full and holds nothing later than this hit. The break gives up the body's
    // remaining records too.
    if (at >= max) break;
    // The last slot in use after the insertion. With 4 of 4 used and at = 1, last is 3: slots 1
    // and 2 move to 2 and 3, and the old slot 3, the latest hit, falls out. With 2 of 4 used, last
    // is 2 and nothing is lost.
    const unsigned int last = context->un32NoofCollisions < max ? context->un32NoofCollisions : max - 1;
    if (last > at) memmove(&results[at + 1], &results[at], (last - at) * sizeof(CSweptVolumeCollisioninfo));
    if (context->un32NoofCollisions < max) context->un32NoofCollisions++;
    hit.impact[3] = 1.0f;
    hit.normal[3] = 1.0f;
    CSweptVolumeCollisioninfo& r = results[at];
    // After the shift this slot still holds its old record, so it is wiped first. Distance,
    // direction and shape stay zero until the query fills them in at its end.
    memset(&r, 0, sizeof r);
    bCopyCollision(&r.xCollisionInfo, &hit);
    r.pxBody = body;
    r.pxSimObject = prop;
    r.pxSimulation = sim ? (CFWorldNodeSimulation*)sim->feSimulationNode : nullptr;
    // A mesh can differ from face to face, so its material comes from the face hit; other shapes
    // have one for the whole body.
    r.un32Material = mesh ? hit.info3D.typeID2 : (unsigned int)body->material;
  }
  return 0;
}

// Adapts the ray test's callback signature to the shared filing code; the context is the struct on
// TraceRayIntoWorld's stack, valid just for that call.
int CGameMode_WorldBase::RayCollisionCallback(_TBSimulation* sim, _TBBody* body, const float*, const float*,
                                              _TBCollision* collisions, int count, void* context) {
  return TraceCollisionCallback((CSweptVolumeCollisionContext*)context, sim, body, collisions, count);
}

int CGameMode_WorldBase::SweptVolumeCollisionCallback(_TBSimulation* sim, _TBBody* body, EBBodyType, const void*,
                                                      const float*, _TBCollision* collisions, int count, void* context) {
  return TraceCollisionCallback((CSweptVolumeCollisionContext*)context, sim, body, collisions, count);
}

unsigned int CGameMode_WorldBase::TraceRayIntoWorld(const float* i_vPosition, const float* i_vDirection,
                                                    CSweptVolumeCollisioninfo* o_axInfo, unsigned int i_un32MaxCollisions,
                                                    _TBBody* i_pxIgnoreBody, int i_boLandscapeMeshOnly,
                                                    unsigned int i_un32ExcludeGroupMask, unsigned int i_un32ExcludeGroups) {
  if (!o_axInfo || !i_un32MaxCollisions || !i_vPosition || !i_vDirection || !ParsedWorld(this)) return 0;
  TBSimRayTestParams params;
  bcSimRayTestParamsReset(&params);
  params.flags = kTraceTestFlags;
  params.maxCollisionsPerBody = kRayCollisionsPerBody;
  params.excludeGroups = i_boLandscapeMeshOnly ? kNotLandscapeGroup : 0;
  // Filled by position, so the values must follow the field order of the struct; the 0 is the
  // number of hits so far.
  CSweptVolumeCollisionContext context = {o_axInfo, this, i_pxIgnoreBody, i_un32MaxCollisions, 0,
                                          i_un32ExcludeGroups, i_un32ExcludeGroupMask, i_boLandscapeMeshOnly};
  // Rays pass over hidden simulation nodes, while the volume query below tests them as well.
  EachSimulation(this, true, [&](_TBSimulation* sim) {
    bcSimulationCheckRayCollisions(sim, i_vPosition, i_vDirection, &params, RayCollisionCallback, &context);
  });
  // A hit's time is a fraction of the direction vector, so time times length is the distance. For
  // direction (3, 0, 4) the length is 5, and a hit at time 0.4 lies 2 units away.
  const float length = Length(i_vDirection);
  for (unsigned int i = 0; i < context.un32NoofCollisions; i++) {
    CSweptVolumeCollisioninfo& r = o_axInfo[i];
    r.fDistanceTillCollision = r.xCollisionInfo.time * length;
    memcpy(r.vVolumeDirection, i_vDirection, sizeof r.vVolumeDirection);
    // A ray is recorded as a point moved along the direction, so readers can treat ray and volume
    // results alike.
    r.eVolumeType = EBBODY_POINT;
    memcpy(r.xVolumeData.point.position, i_vPosition, sizeof r.xVolumeData.point.position);
  }
  return context.un32NoofCollisions;
}

unsigned int CGameMode_WorldBase::TraceVolumeIntoWorld(EBBodyType i_eVolumeType, const USweptVolumeData* i_uVolumeData,
                                                       const float* i_vDirection, CSweptVolumeCollisioninfo* o_axInfo,
                                                       unsigned int i_un32MaxCollisions,
                                                       unsigned int i_un32MaxColliisonsPerBody, _TBBody* i_pxIgnoreBody,
                                                       int i_boLandscapeMeshOnly, unsigned int i_un32ExcludeGroupMask,
                                                       unsigned int i_un32ExcludeGroups) {
  const size_t dataSize = VolumeDataSize(i_eVolumeType);
  if (!o_axInfo || !i_un32MaxCollisions || !dataSize || !i_uVolumeData || !i_vDirection) return 0;
  TBSimRayTestParams params;
  bcSimRayTestParamsReset(&params);
  params.flags = kTraceTestFlags;
  params.maxCollisionsPerBody = (int)i_un32MaxColliisonsPerBody;
  params.excludeGroups = i_boLandscapeMeshOnly ? kNotLandscapeGroup : 0;
  CSweptVolumeCollisionContext context = {o_axInfo, this, i_pxIgnoreBody, i_un32MaxCollisions, 0,
                                          i_un32ExcludeGroups, i_un32ExcludeGroupMask, i_boLandscapeMeshOnly};
  const float* direction = i_vDirection;
  const float squared = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
  // Squared 0.1 is a length of about 0.316. A direction of (0.3, 0, 0) gives 0.09 and tests the
  // shape where it stands; (0.4, 0, 0) gives 0.16 and sweeps it.
  const float* motion = squared < 0.1f ? nullptr : direction;
  EachSimulation(this, false, [&](_TBSimulation* sim) {
    bcSimulationCheckSweptVolumeCollisions(sim, i_eVolumeType, i_uVolumeData, motion, &params,
                                           SweptVolumeCollisionCallback, &context);
  });
  // Measured from the caller's direction even when the motion was dropped, so the results still
  // record the direction asked for.
  const float length = Length(direction);
  for (unsigned int i = 0; i < context.un32NoofCollisions; i++) {
    CSweptVolumeCollisioninfo& r = o_axInfo[i];
    r.fDistanceTillCollision = r.xCollisionInfo.time * length;
    memcpy(r.vVolumeDirection, direction, sizeof r.vVolumeDirection);
    r.eVolumeType = i_eVolumeType;
    // Copies just the bytes of this shape kind; the rest of the union keeps the zeros from
    // TraceCollisionCallback.
    memcpy(&r.xVolumeData, i_uVolumeData, dataSize);
  }
  return context.un32NoofCollisions;
}
