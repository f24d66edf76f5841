// The simulation object: construction, its record, how its body is made from the sim-body entity
// class and torn down, how merged children join a composite parent's body, and the contact queries.
#include "frRuntime/CFWorldNodeSimulationObject.h"

#include <math.h>
#include <string.h>

#include "bCollision/buoyancy.h"
#include "bCollision/joint.h"
#include "bCollision/simulationSystem.h"
#include "bCollision/simulationContact.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "frRuntime/CFWorldNodeJoint.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fPlaneId.h"
#include "frRuntime/SimEntityClasses.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "fSimRecordReader.h"

// Placement arguments for operator new, used below for the CFResource that ParseNode makes.
#define SIMOBJECT_TAG "File", 0, 0x1001

namespace {

// The class angles are in degrees; an angle of 90 becomes about 1.5708.
const float kDegToRad = 0.017453292f;
/// The most merged children a composite parent takes.
const int kMaxMergedChildren = 32;

/// Room for any primitive a sim-body class makes.
union SimPrimitive {
  // All members start at the same address, so a caller can pass the address of the union as the
  // primitive of whichever body type was returned with it.
  _TBCollisionBox box;
  _TBCollisionSphere sphere;
  _TBCollisionCylinder cylinder;
  _TBCollisionCapsule capsule;
  _TBCollisionCone cone;
  _TBCollisionPlane plane;
};

void Set4(float* v, float x, float y, float z, float w) { v[0] = x, v[1] = y, v[2] = z, v[3] = w; }

/// The body type, primitive and primitive size of a sim-body class; EBBODY_TYPES for a class outside
/// the shape table.
EBBodyType BuildPrimitive(CECSimBody* ec, const float* pos, const float* orient, SimPrimitive* prim, int* size) {
  // Clearing the whole union leaves zeros in the fields a branch does not write. The size stays 0
  // for a mesh and for an unknown class, since neither has a primitive to copy.
  memset(prim, 0, sizeof *prim);
  *size = 0;
  if (CECSimBodyBox* b = dynamic_cast<CECSimBodyBox*>(ec)) {
    _TBCollisionBox& box = prim->box;
    // The class holds full edge lengths and the primitive half ones: a box of 2 by 4 by 6 gets
    // half sizes 1, 2 and 3.
    Set4(box.halfSize, b->box[0] * 0.5f, b->box[1] * 0.5f, b->box[2] * 0.5f, 1.0f);
    Set4(box.position, pos[0], pos[1], pos[2], 1.0f);
    if (b->boxBaseOrigin) {
      // The axis is the one at right angles to the base plane: 2 for XY, 0 for ZY, otherwise 1.
      // Raising the centre by the half size puts the base at the given position: with half sizes
      // 1, 2, 3 and the default axis, a y of 0 becomes 2.
      const int axis = b->boxBasePlane == EFPLANEID_XY ? 2 : b->boxBasePlane == EFPLANEID_ZY ? 0 : 1;
      box.position[axis] += box.halfSize[axis];
    }
    memcpy(box.orientation, orient, sizeof(TBQuaternion));
    *size = sizeof box;
    return EBBODY_BOX;
  }
  if (CECSimBodySphere* s = dynamic_cast<CECSimBodySphere*>(ec)) {
    Set4(prim->sphere.centre, pos[0], pos[1], pos[2], 1.0f);
    prim->sphere.radius = s->radius;
    *size = sizeof prim->sphere;
    return EBBODY_SPHERE;
  }
  // Cylinders, capsules and cones share one layout: base, orientation, radius, height.
  float radius = 0.0f, height = 0.0f;
  // EBBODY_TYPES doubles as "nothing matched yet", so the shared filling below runs only when one
  // of the three casts succeeded.
  EBBodyType type = EBBODY_TYPES;
  if (CECSimBodyCylinder* c = dynamic_cast<CECSimBodyCylinder*>(ec)) {
    radius = c->cylinderRadius, height = c->cylinderHeight, type = EBBODY_CYLINDER;
  } else if (CECSimBodyCapsule* c = dynamic_cast<CECSimBodyCapsule*>(ec)) {
    radius = c->capsuleRadius, height = c->capsuleHeight, type = EBBODY_CAPSULE;
  } else if (CECSimBodyCone* c = dynamic_cast<CECSimBodyCone*>(ec)) {
    radius = c->coneRadius, height = c->coneHeight, type = EBBODY_CONE;
  }
  if (type != EBBODY_TYPES) {
    // All three shapes are written through the capsule member, and only the returned type tells
    // them apart. The asserts compare sizes alone, so the order of the fields must be kept the
    // same by hand.
    _TBCollisionCapsule& c = prim->capsule;
    Set4(c.base, pos[0], pos[1], pos[2], 1.0f);
    memcpy(c.orientation, orient, sizeof(TBQuaternion));
    c.radius = radius;
    c.height = height;
    static_assert(sizeof(_TBCollisionCylinder) == sizeof(_TBCollisionCapsule), "one layout");
    static_assert(sizeof(_TBCollisionCone) == sizeof(_TBCollisionCapsule), "one layout");
    *size = sizeof c;
    return type;
  }
  if (CECSimBodyPlane* p = dynamic_cast<CECSimBodyPlane*>(ec)) {
    const float len = sqrtf(p->x * p->x + p->y * p->y + p->z * p->z);
    // A zero normal stays zero instead of dividing by zero. Otherwise it is made unit length: (0,
    // 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    Set4(prim->plane.normal, p->x * inv, p->y * inv, p->z * inv, 0.0f);
    // This changes the class itself. CreateBody passes ec->mass to the geometry after this call,
    // so a plane gets mass 0 whatever the script gave.
    ec->mass = 0.0f;
    *size = sizeof prim->plane;
    return EBBODY_PLANE;
  }
  // EBBODY_NONE means a mesh, whose geometry CreateBody makes without a primitive. It must stay
  // distinct from EBBODY_TYPES, at which CreateBody gives up.
  if (dynamic_cast<CECSimBodyMesh*>(ec) || dynamic_cast<CECSimBodyAnimMesh*>(ec)) return EBBODY_NONE;
  return EBBODY_TYPES;
}

/// The switches a body class and a system class share, read out of their flag words.
struct BodySwitches {
  // Both SwitchesOf overloads fill this by position, so a member added or moved here must be added
  // or moved in both of their lists.
  bool noDisable, onlyVerticalDisable, noGravity, noIntegrate, noRotation, movingCollisions, noCSContacts;
};

BodySwitches SwitchesOf(const TFBodyFlagsBitfield& f) {
  return {f.noDisable != 0, f.onlyVerticalDisable != 0, f.noGravity != 0, f.noIntegrate != 0,
          f.noRotation != 0, f.movingCollisions != 0, f.noCSContacts != 0};
}

/// A system's bodies: they have no vertical-only disabling.
BodySwitches SwitchesOf(const TFSystemBodyFlagsBitfield& f) {
  return {f.noDisable != 0, false, f.noGravity != 0, f.noIntegrate != 0,
          f.noRotation != 0, f.movingCollisions != 0, f.noCSContacts != 0};
}

/// The body flags and method flags a class's switches and collisionMode ask for.
void BodyFlagsOf(const BodySwitches& bodyFlags, int collisionMode, unsigned int* flags, unsigned int* methodMask,
                 unsigned int* methodValues) {
  *flags = 0;
  *methodMask = *methodValues = 0;
  if (bodyFlags.noDisable) *flags |= 0x800000;
  if (bodyFlags.onlyVerticalDisable) *flags |= 0x1000000;
  if (bodyFlags.noGravity) *flags |= 0x100;
  if (bodyFlags.noIntegrate) *flags |= 0x100000;
  if (bodyFlags.noRotation) *flags |= 0x800;
  if (bodyFlags.movingCollisions) *flags |= 0x40000;
  // This puts bits in the mask and none in the values, while the two response modes put the same
  // bit in both. The callers skip bcBodySetMethodFlags when the mask is 0, so a new method switch
  // has to set its mask bit to have any effect.
  if (bodyFlags.noCSContacts) *methodMask |= 7;
  if (collisionMode == EPSEBODYCOLLISIONMODE_NOSIMRESPONSE) *methodMask |= 0x20000000, *methodValues |= 0x20000000;
  if (collisionMode == EPSEBODYCOLLISIONMODE_NORESPONSE) *methodMask |= 0x40000000, *methodValues |= 0x40000000;
  if (collisionMode == EPSEBODYCOLLISIONMODE_NOCOLLISION) *flags |= BBODYFLAG_NOCOLLISION;
}

/// The collision-tree node of the collision node a class refers to, found through the node's world;
/// null when the reference names none.
_TBCollisionNode* CollisionNodeOf(TFWorldNodeRef& ref, const CFWorldNode* from) {
  // The node found is stored in the class's own reference, so the search by crc is not repeated
  // once it succeeds. Without a sector or world the reference stays unresolved and the result is
  // null.
  if (!ref.nodePtr && ref.nodeCrc && from->sector && from->sector->world)
    ref.nodePtr = from->sector->world->FindNodeByCrc(ref.nodeCrc, nullptr, 1);
  CFWorldNode* n = ref.nodePtr;
  if (!n || n->type != EFWORLDNODETYPE_COLLISIONNODE) return nullptr;
  CFWorldNodeCollisionNode* c = dynamic_cast<CFWorldNodeCollisionNode*>(n);
  return c ? c->cNode : nullptr;
}

}  // namespace

// --- Construction -----------------------------------------------------------------------------------

CFWorldNodeSimulationObject::CFWorldNodeSimulationObject()
    : CFWorldNodeProp(EFWORLDNODETYPE_SIMULATIONOBJECT),
      CFResourceClient(),
      simObjectType(EFSIMOBJECT_NONE),
      bodyEntityClassEnum(0),
      pauseType(EFSIMOBJECTPAUSE_TEMPDISABLE),
      simDeployLocation(EFDEPLOYLOCATION_INVALID),
      simulationDataResource(nullptr),
      simObjectEntityClass(nullptr),
      collisionGeometry(nullptr),
      object(nullptr),
      lockingJoint(nullptr),
      simulationNode(nullptr),
      collisionGroups(0),
      excludedCollisionGroups(0),
      lastPostSimulationFrame(0xFFFFFFFFu),
      parentCollisionNode(nullptr),
      character(nullptr) {
  clientType = EFRESCLIENT_COLLISIONMESH;
  simObjectFlags.allFlags = 0;
  // A pointer to the pointer, so that callbacks and ray exclusion reach the current main body
  // whether it is a single body or a system's. LoadSystem aims it at the system's mainBody and
  // fDeleteSystem brings it back here.
  mainBodyPtr = &body;
  ownerNode = this;
}

CFWorldNodeSimulationObject::~CFWorldNodeSimulationObject() {
  // The client is taken off the handler first, while the object is still whole, and only if this
  // object registered itself and the handler still exists.
  if (fOwnClientRegistered && feResourceHandler && clientFlags.registered) feResourceHandler->UnregisterClient(this);
  fOwnClientRegistered = 0;
  if (simObjectType == EFSIMOBJECT_SYSTEM) {
    // The system goes before the data it was built from.
    fDeleteSystem();
    if (simulationDataResource) simulationDataResource->Release();
    simulationDataResource = nullptr;
  } else {
    // The character's callbacks point into its block: they go before the body does.
    fCharacterDetach();
    DeleteBody();
  }
  // A dynamic body and a system keep their class until here. A body made while parsing has
  // released it already and left the pointer null.
  if (simObjectEntityClass) simObjectEntityClass->Release();
  simObjectEntityClass = nullptr;
  // The block is plain heap memory and goes last, after the body whose contact callback may have
  // relied on it.
  if (character) bkHeapFree(character);
  character = nullptr;
}

// Null when nothing is built and also when what is built stands in no simulation, so callers need
// a single test before they use the body or system.
_TBSimulation* CFWorldNodeSimulationObject::fSimulation() const { return object ? object->simulation : nullptr; }

void CFWorldNodeSimulationObject::fAddPollFlag(unsigned int flag) { SetPollingFlags(flag, flag); }

void CFWorldNodeSimulationObject::fSetNoVelocity(int on) {
  for (CFTransform* t : {transform, nextTransform})
    if (t) t->flags.noVelocity = on ? 1 : 0;
}

// --- The record -------------------------------------------------------------------------------------

void CFWorldNodeSimulationObject::ParseNode(CFMode_World* world) {
  // The base class reads its part of the record first; the fields below follow it in the stream,
  // so the order of the reads is the record's format.
  CFWorldNodeProp::ParseNode(world);
  FSimRecordReader r(world, "CFWorldNodeSimulationObject");
  const int type = r.Int("simObjectType");
  if (!r.ok) return;
  // A type outside the range gives a warning and leaves EFSIMOBJECT_NONE, so neither branch below
  // reads anything more for this object.
  if (type >= EFSIMOBJECT_BODY && type <= EFSIMOBJECT_NOOF)
    simObjectType = (EFSimObjectType)type;
  else
    r.Warn("simObjectType", type);
  if (simObjectType == EFSIMOBJECT_BODY) {
    ParseBody(world);
  } else if (simObjectType == EFSIMOBJECT_SYSTEM) {
    // A system is not built while parsing. Its class and data name are kept here, and LoadSystem
    // builds it when what it needs has arrived.
    simObjectFlags.dynamicAllocation = 1;
    if (actorResource) actorResource->actorFlags.simulationSystemActor = 1;
    simObjectEntityClass = world->fGetNextEntityClass(1);
    if (CECSimItem* item = dynamic_cast<CECSimItem*>(simObjectEntityClass)) {
      simObjectFlags.excludeFromSimulation = item->excludeFromSimulation ? 1 : 0;
      collisionGroups = (int)item->collisionGroups.allBits;
      excludedCollisionGroups = (int)item->excludedCollisionGroups.allBits;
    }
    // The class keeps its enumerations as the script gave them: one outside its range is refused here.
    CECSimSystem* sys = dynamic_cast<CECSimSystem*>(simObjectEntityClass);
    if (sys && (sys->externalCollision < EPSESYSTEMBODYTYPE_ALL || sys->externalCollision > EPSESYSTEMBODYTYPE_NONE)) {
      r.Warn("externalCollision", (int)sys->externalCollision);
      // The replacement is written into the class because fBuildJointedSystem reads the value from
      // there later.
      sys->externalCollision = EPSESYSTEMBODYTYPE_PHYSICSDRIVEN;
    }
    char name[64];
    r.Token(name, sizeof name, "simulation data name");
    const int location = r.Int("simDeployLocation");
    if (!r.ok) return;
    // EFDEPLOYLOCATION_INVALID itself passes without a warning, as an allowed "no location";
    // values below it, or from EFDEPLOYLOCATION_NOOF up, are replaced by it.
    if (location < EFDEPLOYLOCATION_INVALID || location >= EFDEPLOYLOCATION_NOOF) {
      r.Warn("simDeployLocation", location);
      simDeployLocation = EFDEPLOYLOCATION_INVALID;
    } else {
      simDeployLocation = (EFDeployLocation)location;
    }
    // This object holds the resource until its destructor, which releases it after the system.
    // LoadSystem looks at its simulationDataPtr on each call until the data are there.
    simulationDataResource = new (SIMOBJECT_TAG) CFResource(0, name, EFRESCLIENT_SIMULATIONDATA);
  }
  // ParseBody reads through its own reader and returns nothing, so a failure in it is looked for
  // in the world's parse status.
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  fAddPollFlag(FWORLDPOLLFLAG_POSTUPDATE);
}

void CFWorldNodeSimulationObject::ParseBody(CFMode_World* world) {
  FSimRecordReader r(world, "CFWorldNodeSimulationObject");
  simObjectEntityClass = world->fGetNextEntityClass(1);
  CECSimBody* ec = dynamic_cast<CECSimBody*>(simObjectEntityClass);
  if (ec) {
    simObjectFlags.excludeFromSimulation = ec->excludeFromSimulation ? 1 : 0;
    collisionGroups = (int)ec->collisionGroups.allBits;
    excludedCollisionGroups = (int)ec->excludedCollisionGroups.allBits;
    simObjectFlags.dynamicAllocation = ec->bodyFlags.dynamicCreation ? 1 : 0;
  } else if (simObjectEntityClass) {
    // A class of the wrong kind is not a parse failure. The rest of the record is still read to
    // keep the stream in step, and CreateBody then returns at its own cast without making a body.
    bkPrintf("CFWorldNodeSimulationObject::ParseNode: *** WARNING entity class '%s' is no sim body (line %d)\n",
             simObjectEntityClass->classIdent ? simObjectEntityClass->classIdent : "", world->vwtLine);
  }
  const int parent = r.Int("compositeGeomParent");
  if (!r.ok) return;
  simObjectFlags.compositeGeomParent = parent ? 1 : 0;
  // A dynamic body is not made here. It keeps its entity class, which CreateBody will need, and
  // asks to be polled on sector load.
  if (simObjectFlags.dynamicAllocation) {
    fAddPollFlag(FWORLDPOLLFLAG_SECTORLOAD);
    return;
  }
  CreateBody();
  // CreateBody reads the class, so the release must follow it. A merged child has already released
  // it there and left null, hence the test.
  if (simObjectEntityClass) simObjectEntityClass->Release();
  simObjectEntityClass = nullptr;
}

// --- Making and deleting the body -------------------------------------------------------------------

void CFWorldNodeSimulationObject::CreateBody() {
  // Without a transform or a sim-body class the method returns before it allocates anything. After
  // that there are three outcomes: a body, a bare geometry for a merged child, or a failure that
  // leaves both pointers null.
  if (!transform) return;
  CECSimBody* ec = dynamic_cast<CECSimBody*>(simObjectEntityClass);
  if (!ec) return;
  unsigned int flags, methodMask, methodValues;
  BodyFlagsOf(SwitchesOf(ec->bodyFlags), ec->collisionMode, &flags, &methodMask, &methodValues);
  parentCollisionNode = CollisionNodeOf(ec->collisionNode, this);

  // The class's offset and angles place the primitive within the body; the node's transform places
  // the body itself, in bcBodyCreate below.
  float pos[4] = {ec->offset[0], ec->offset[1], ec->offset[2], 1.0f};
  float orient[4] = {0, 0, 0, 1};
  // With all three angles at zero the identity quaternion stands. Otherwise they go in negated and
  // in radians, so 90 degrees is passed as about -1.5708.
  if (ec->angle[0] != 0.0f || ec->angle[1] != 0.0f || ec->angle[2] != 0.0f)
    bmVanillaEulerToQuatYXZ(orient, -ec->angle[0] * kDegToRad, -ec->angle[1] * kDegToRad, -ec->angle[2] * kDegToRad);

  bodyEntityClassEnum = ec->classEnum;
  SimPrimitive prim;
  int primSize = 0;
  // This has to come before either geometry call, because for a plane it sets ec->mass to 0 and
  // both calls read that mass.
  const EBBodyType type = BuildPrimitive(ec, pos, orient, &prim, &primSize);
  if (type == EBBODY_TYPES) return;
  const bool mesh = type == EBBODY_NONE;

  bool mergedChild = propFlags.mergedCollision != 0;
  // A plane, a mesh or a body that does not move takes no part in merging: it gets a body of its
  // own, and clearing the parent flag makes FixupBody pass over its children.
  if (type == EBBODY_PLANE || mesh || !ec->moving) {
    mergedChild = false;
    simObjectFlags.compositeGeomParent = 0;
  }
  // A geometry that may later leave its body, as a merged child's or a composite parent's does,
  // needs its own allocation, and so does a mesh's. In the other cases body, geometry and
  // primitive share one block.
  const bool separate = mesh || mergedChild || simObjectFlags.compositeGeomParent;
  _TBBody* storage = nullptr;
  if (separate) {
    collisionGeometry = bcCollisionGeometryCreate(nullptr, type, mesh ? nullptr : &prim, ec->mass, nullptr, 0x25);
  } else {
    _TBCollisionGeometry* geom = nullptr;
    void* data = nullptr;
    int dataSize = 0;
    bcBodyGetSingleMallocArea(type, &storage, &geom, &data, &dataSize,
                              ec->bodyFlags.actorData ? 1 : 0);
    if (storage) {
      // Copying the smaller of the two sizes keeps the copy inside both the union and the block's
      // data area.
      memcpy(data, &prim, (size_t)(primSize < dataSize ? primSize : dataSize));
      collisionGeometry = bcCollisionGeometryCreate(geom, type, data, ec->mass, nullptr, 0x20);
      if (!collisionGeometry) {
        // The geometry and data areas lie in this same block, so freeing the body's storage frees
        // all three.
        bkHeapFree(storage);
        storage = nullptr;
      }
    }
  }
  if (!collisionGeometry) {
    bkPrintf("CFWorldNodeSimulationObject::CreateBody: *** ERROR no room for the body's geometry\n");
    return;
  }
  if (mergedChild) {
    // The class is released early for a child made while parsing; a dynamic child keeps it so that
    // it can be made again. From here on ec may be dangling, so nothing below may use it before
    // the return.
    if (!simObjectFlags.dynamicAllocation && simObjectEntityClass) {
      simObjectEntityClass->Release();
      simObjectEntityClass = nullptr;
    }
    body = nullptr;
    // This mark is what FindChildrenToMerge looks for. The child holds a geometry and no body
    // until its composite parent takes the geometry in FixupBody.
    simObjectFlags.compositeGeomChild = 1;
    return;
  }

  // The two constants go with the two storage layouts chosen above, so they depend on the same
  // test that decided where the geometry lives.
  const unsigned int createFlags =
      flags | (ec->moving ? BBODYFLAG_MOVABLE : 0u) | (separate ? 0x38000u : 0x40020000u);
  body = bcBodyCreate(storage, collisionGeometry, nullptr, transform->position, transform->orientation, createFlags,
                      ec->material, nullptr);
  if (!body) {
    bkPrintf("CFWorldNodeSimulationObject::CreateBody: *** ERROR no room for the body\n");
    // With a single block, freeing it takes the geometry along; with separate storage the geometry
    // is deleted on its own. Doing both would free the geometry twice.
    if (storage)
      bkHeapFree(storage);
    else
      bcCollisionGeometryDelete(collisionGeometry, 1);
    collisionGeometry = nullptr;
    return;
  }
  if (methodMask) bcBodySetMethodFlags(body, methodMask, methodValues);
  // The arguments are a mask and its value, twice. The group mask covers the upper sixteen bits;
  // the exclusion mask adds the lower bits the class sets, so an exclusion of 0x00010004 gives the
  // mask 0xFFFF0004. Bit 0x8000 of the groups lies outside the mask and is left to
  // SetRayTestExclusion.
  bcCollisionNodeSetCollisionGroups(body->cNode, (int)0xFFFF0000, collisionGroups,
                                    excludedCollisionGroups | (int)0xFFFF0000, excludedCollisionGroups, 1, 1);

  if (CECSimBodyPlane* plane = dynamic_cast<CECSimBodyPlane*>(ec)) {
    if (plane->bounded) {
      // A bounded plane gets a world box of its own, built from the eight corners of a slab that
      // lies just around and below the plane.
      body->flags |= BBODYFLAG_HASBOUNDS;
      TBMatrix m;
      transform->GetMatrix(m);
      const float hw = plane->width * 0.5f, hl = plane->length * 0.5f;
      _TBCollisionAABox box;
      for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the side in x, bit 1 the side in z and bit 2 the top or bottom. With a
        // width of 10 and a length of 6, corner 5 is (5, -100, -3). The top stands 0.01 above the
        // plane, so the slab encloses its surface.
        float p[4] = {(i & 1) ? hw : -hw, (i & 4) ? -100.0f : 0.01f, (i & 2) ? hl : -hl, 1.0f};
        float w[4];
        bmVanillaMatMultiplyVector2(w, m, p);
        for (int k = 0; k < 3; ++k) {
          // The box starts uninitialised, so the first corner sets every limit; the test of i
          // comes first and keeps the unset values from being read.
          if (i == 0 || w[k] < box.min[k]) box.min[k] = w[k];
          if (i == 0 || w[k] > box.max[k]) box.max[k] = w[k];
        }
      }
      box.min[3] = box.max[3] = 1.0f;
      body->worldBoundingBox = box;
      // The node is given the address of the box inside the body, not of the local one, which ends
      // with this scope. The copy above must therefore come first.
      bcCollisionNodeSetBounds(body->cNode, 1e18f, &body->worldBoundingBox, body->worldCollision.plane);
    }
  }

  mainBodyPtr = &body;
  if (character) {
    // A character made before its body: the body takes the character's contact callback now.
    character->contactCallback = body->contactCallback == Character_ContactCallback ? nullptr : body->contactCallback;
    body->contactCallback = Character_ContactCallback;
  }
  body->verticalNormalThreshold = ec->verticalNormalThreshold;
  simObjectFlags.bodyStartsDisabled = ec->bodyFlags.disabled ? 1 : 0;
  body->feSimulationObjectNode = this;
  if (ec->gravityMultiplier != 1.0f) body->gravityMultiplier = ec->gravityMultiplier;
  if (ec->moiMultiplier != 1.0f) {
    const float scale[4] = {ec->moiMultiplier, ec->moiMultiplier, ec->moiMultiplier, 1.0f};
    bcBodyScaleMomentOfInertia(body, scale);
  }
  // The inertia is read back after the multiplier was applied, so the sphere is built from the
  // scaled values: a diagonal of 2, 5, 3 with a multiplier of 2 reads 4, 10, 6 and becomes 10 on
  // all three axes.
  if (ec->bodyFlags.sphericalMOI) {
    TBMatrix moi;
    bcBodyGetMomentOfInertia(body, moi, EBBODYSPACEREF_BODY);
    float largest = moi[0][0];
    if (moi[1][1] > largest) largest = moi[1][1];
    if (moi[2][2] > largest) largest = moi[2][2];
    TBMatrix spherical;
    memset(spherical, 0, sizeof spherical);
    spherical[0][0] = spherical[1][1] = spherical[2][2] = largest;
    spherical[3][3] = 1.0f;
    bcBodySetMomentOfInertia(body, spherical, EBBODYSPACEREF_BODY);
  }
  if (ec->rotationMode != EPSEBODYROTATIONMODE_NORMAL && body->collision) {
    // Turning about one axis only: the inverse inertia loses the rows and columns of the other two.
    const int keep = ec->rotationMode - EPSEBODYROTATIONMODE_XAXIS;
    // With keep at 1, rows and columns 0 and 2 become zero and only element [1][1] is left. A zero
    // in the inverse means that no torque can turn the body about that axis.
    for (int a = 0; a < 3; ++a) {
      if (a == keep) continue;
      for (int k = 0; k < 3; ++k) body->collision->momentOfInertiaInverse[a][k] = body->collision->momentOfInertiaInverse[k][a] = 0.0f;
    }
    // The world-space inertia is derived from the matrix just edited, so it has to be brought up
    // to date or the old freedom to turn would remain.
    bBodyUpdateWorldSpaceMomentOfInertia(body);
  }
  if (ec->bodyFlags.locked) {
    // The joint ties the body's origin to its present position with no second body. A ball and
    // socket holds that point but leaves the body free to turn. DeleteBody removes this joint
    // before the body.
    const float origin[4] = {0, 0, 0, 1};
    lockingJoint = bcJointCreate(nullptr, body, nullptr, origin, body->position, 0x2001, EBJOINT_BALLANDSOCKET,
                                 nullptr, nullptr);
  }
}

void CFWorldNodeSimulationObject::DeleteBody() {
  if (lockingJoint) {
    bcJointDelete(lockingJoint);
    lockingJoint = nullptr;
  }
  if (!body) {
    // A merged child whose parent has not taken its geometry ends here and deletes it. Once
    // FixupBody has handed the geometry over, the child's pointer is null and there is nothing
    // left to delete.
    if (collisionGeometry) bcCollisionGeometryDelete(collisionGeometry, 1);
    collisionGeometry = nullptr;
    return;
  }
  // A joint cannot outlive the body it holds: the joint nodes on this object make theirs again when
  // the body is back.
  if (sector) {
    CFWorldNode* head = sector->firstNodeOfType[EFWORLDNODETYPE_JOINT];
    // The sector's lists by type are circular: the walk stops when it comes back to the head, and
    // an empty list has a null head. Joints are matched on either of their two objects.
    for (CFWorldNode* n = head; n;) {
      CFWorldNodeJoint* j = dynamic_cast<CFWorldNodeJoint*>(n);
      if (j && j->joint && (j->object1 == this || j->object2 == this)) {
        bcJointDelete(j->joint);
        j->joint = nullptr;
      }
      n = n->nextOfType;
      if (n == head) break;
    }
  }
  // A body that is part of a system is taken out of its table as well. The slot becomes null
  // rather than closing up, which is why the loops over a system's bodies test each entry.
  if (body->system) {
    _TBSimulationSystem* s = body->system;
    if (body->actorData) body->actorData->flags |= 2;
    for (int i = 0; i < s->noofBodies; ++i)
      if (s->body[i] == body) s->body[i] = nullptr;
    body->system = nullptr;
  }
  // The body leaves its simulation before it is deleted, so the simulation is not left holding a
  // pointer to freed memory.
  if (body->simulation) bcSimulationRemoveBody(body->simulation, body);
  // The flag is read before bcBodyDelete, since the body's memory must not be read afterwards.
  // When it is set the body lies in storage supplied by CreateBody, and that block is freed here.
  const bool ownBlock = (body->flags & BBODYFLAG_CALLERSTORAGE) != 0;
  _TBBody* gone = body;
  bcBodyDelete(body, 1);
  if (ownBlock) bkHeapFree(gone);
  body = nullptr;
  collisionGeometry = nullptr;
}

// --- Merging children into a composite parent -------------------------------------------------------

int FindChildrenToMerge(CFWorldNode* childList, CFWorldNodeSimulationObject** out, int count, int max) {
  if (!childList) return count;
  CFWorldNode* node = childList;
  do {
    // The count runs through all levels of the recursion, so the limit holds for the whole
    // subtree: entering a level with 30 of 32 leaves room for two more.
    if (count >= max) break;
    CFWorldNodeSimulationObject* o = node->type == EFWORLDNODETYPE_SIMULATIONOBJECT
                                         ? dynamic_cast<CFWorldNodeSimulationObject*>(node)
                                         : nullptr;
    if (o && o->simObjectType == EFSIMOBJECT_BODY && o->simObjectFlags.compositeGeomParent) {
      // Another composite takes its own subtree.
    } else if (o && o->simObjectFlags.compositeGeomChild) {
      // The walk does not go below a merged child; only nodes that are neither a composite parent
      // nor a merged child are searched further down.
      out[count++] = o;
    } else if (node->children) {
      // The result replaces the count instead of being added to it, because it already includes
      // what was passed in.
      count = FindChildrenToMerge(node->children, out, count, max);
    }
    node = node->next;
  } while (node != childList);
  return count;
}

void CFWorldNodeSimulationObject::FixupBody() {
  // The work goes in a fixed order: merge the children's geometry, join the simulation, then find
  // the body's place in the collision tree, which depends on having joined.
  if (simObjectFlags.compositeGeomParent && children && body && collisionGeometry) {
    CFWorldNodeSimulationObject* merged[kMaxMergedChildren];
    const int n = FindChildrenToMerge(children, merged, 0, kMaxMergedChildren);
    if (n > 0) {
      _TBCollisionGeometry* own = nullptr;
      float at[4];
      // The origin is read before the geometry is taken off, so that the combined geometry, or the
      // old one after a failure, can be put back at the same place.
      bcBodyGetPosition(body, at, EBBODYPOSREF_ORIGIN);
      bBodyRemoveCollisionGeometry(body, &own);
      if (!own) own = collisionGeometry;
      // There is room for the parent's own geometry and n children. The parent's goes in first,
      // without offset or rotation.
      _TBCollisionGeometry* combined = bcCollisionGeometryAttach(nullptr, own, nullptr, nullptr, n + 1);
      TBMatrix parentInverse;
      transform->GetInverseMatrixNoScale(parentInverse);
      for (int i = 0; combined && i < n; ++i) {
        CFWorldNodeSimulationObject* child = merged[i];
        if (!child->collisionGeometry || !child->transform) continue;
        TBMatrix childMatrix, relative;
        child->transform->GetMatrixNoScale(childMatrix);
        // The child's matrix times the parent's inverse gives the child's place in the parent's
        // space, with the translation in row 3. For an unturned parent at (10, 0, 0) and child at
        // (12, 1, 0) the offset is (2, 1, 0).
        bmVanillaMatMultiplyUnaligned44(relative, childMatrix, parentInverse);
        const float offset[4] = {relative[3][0], relative[3][1], relative[3][2], 1.0f};
        float q[4];
        bmVanillaMatrixToQuat(q, relative);
        // On success the combined geometry takes the child's over and the child must forget it, or
        // it would be deleted twice. On failure the child keeps it and deletes it in its own
        // DeleteBody.
        if (bcCollisionGeometryAttach(combined, child->collisionGeometry, offset, q, n + 1))
          child->collisionGeometry = nullptr;
      }
      if (combined) {
        combined->flags |= BGEOMFLAG_OWNSCHILDREN;
        bBodyAddCollisionGeometry(body, combined, at);
        collisionGeometry = combined;
      } else {
        // The composite could not be made, so the parent gets its own geometry back and its body
        // goes on without the children's shapes.
        bBodyAddCollisionGeometry(body, own, at);
      }
    }
  }
  CFWorldNode* ancestor = parent;
  while (ancestor && ancestor->type != EFWORLDNODETYPE_SIMULATION) ancestor = ancestor->parent;
  fSwitchSimulation(ancestor, nullptr);
  if (simObjectFlags.bodyStartsDisabled && body) bcBodyDisable(body, 0, 0, 0);
  // Asked for after the switch, so that it sees the simulation the body has just joined.
  _TBSimulation* sim = fSimulation();
  if (sim && body) {
    // Without a place named by the class, the nearest collision-node ancestor gives one; the search
    // ends at the simulation or at a system object.
    for (CFWorldNode* a = parent; a && !parentCollisionNode; a = a->parent) {
      if (a->type == EFWORLDNODETYPE_SIMULATION) break;
      if (a->type == EFWORLDNODETYPE_SIMULATIONOBJECT) {
        CFWorldNodeSimulationObject* o = dynamic_cast<CFWorldNodeSimulationObject*>(a);
        if (o && o->simObjectType == EFSIMOBJECT_SYSTEM) break;
      }
      if (a->type == EFWORLDNODETYPE_COLLISIONNODE)
        if (CFWorldNodeCollisionNode* c = dynamic_cast<CFWorldNodeCollisionNode*>(a)) parentCollisionNode = c->cNode;
    }
    // The node is moved only when it already stands in a space, and a geometry of type
    // EBBODY_ALWAYS keeps its place.
    if (parentCollisionNode && body->cNode && body->cNode->space && body->collision &&
        body->collision->type != EBBODY_ALWAYS)
      bcCollisionNodeMove(body->cNode, parentCollisionNode);
  }
}

// --- Making the system ------------------------------------------------------------------------------

namespace {

/// The nearest SIMULATION node among node and its ancestors.
CFWorldNode* SimulationAncestor(CFWorldNode* node) {
  while (node && node->type != EFWORLDNODETYPE_SIMULATION) node = node->parent;
  return node;
}

/// Gives a body of the system the class's body flags, multipliers and collision groups.
void SetUpSystemBody(_TBBody* b, const CECSimSystem* ec, unsigned int flags, int groups, int excluded) {
  // The class's flags are added to those the body already has. The movable flag is taken away when
  // the class does not move, but is not set here when it does.
  b->flags |= flags;
  if (!ec->systemBodyFlags.moving) b->flags &= ~BBODYFLAG_MOVABLE;
  if (ec->gravityMultiplier != 1.0f) b->gravityMultiplier = ec->gravityMultiplier;
  if (ec->moiMultiplier != 1.0f) {
    const float scale[4] = {ec->moiMultiplier, ec->moiMultiplier, ec->moiMultiplier, 1.0f};
    bcBodyScaleMomentOfInertia(b, scale);
  }
  if (b->cNode)
    bcCollisionNodeSetCollisionGroups(b->cNode, (int)0xFFFF0000, groups, excluded | (int)0xFFFF0000, excluded, 1, 1);
}

/// Whether node's ancestors reach target before another collision node, a simulation node or a system
/// object: the things inside target's collision group.
bool InsideSystem(const CFWorldNode* node, const CFWorldNode* target) {
  for (const CFWorldNode* a = node->parent; a; a = a->parent) {
    // The target is tested before the types, because it is itself a system object and would
    // otherwise end the search with false. The walk starts at the parent, so a node does not count
    // as being inside itself.
    if (a == target) return true;
    if (a->type == EFWORLDNODETYPE_COLLISIONNODE || a->type == EFWORLDNODETYPE_SIMULATION) return false;
    if (a->type == EFWORLDNODETYPE_SIMULATIONOBJECT) {
      const CFWorldNodeSimulationObject* o = dynamic_cast<const CFWorldNodeSimulationObject*>(a);
      if (o && o->simObjectType == EFSIMOBJECT_SYSTEM) return false;
    }
  }
  return false;
}

/// Sets (on) or clears collision-node flag bits on a node that exists.
void NodeFlag(_TBCollisionNode* node, int bits, bool on) {
  if (node) bcCollisionNodeSetFlags(node, bits, on ? bits : 0);
}

/// The fluid volume of a buoyancy class, at the system's origin: the body type and its primitive;
/// EBBODY_TYPES for the plain class, which has no shape.
EBBodyType FluidVolume(CECSimSystemBuoyancy* ec, _TBCollisionMesh* mesh, SimPrimitive* prim, void** data) {
  // By default the data pointer refers to the caller's union, so that union has to live as long as
  // the pointer is used. The mesh case points it at the mesh instead.
  memset(prim, 0, sizeof *prim);
  *data = prim;
  const float origin[4] = {0, 0, 0, 1};
  if (CECSimSystemBuoyancyBox* b = dynamic_cast<CECSimSystemBuoyancyBox*>(ec)) {
    Set4(prim->box.position, 0, 0, 0, 1);
    Set4(prim->box.orientation, 0, 0, 0, 1);
    Set4(prim->box.halfSize, b->box[0] * 0.5f, b->box[1] * 0.5f, b->box[2] * 0.5f, 1.0f);
    return EBBODY_BOX;
  }
  if (CECSimSystemBuoyancySphere* s = dynamic_cast<CECSimSystemBuoyancySphere*>(ec)) {
    memcpy(prim->sphere.centre, origin, sizeof origin);
    prim->sphere.radius = s->radius;
    return EBBODY_SPHERE;
  }
  float radius = 0.0f, height = 0.0f;
  EBBodyType type = EBBODY_TYPES;
  if (CECSimSystemBuoyancyCylinder* c = dynamic_cast<CECSimSystemBuoyancyCylinder*>(ec)) {
    radius = c->cylinderRadius, height = c->cylinderHeight, type = EBBODY_CYLINDER;
  } else if (CECSimSystemBuoyancyCapsule* c = dynamic_cast<CECSimSystemBuoyancyCapsule*>(ec)) {
    radius = c->capsuleRadius, height = c->capsuleHeight, type = EBBODY_CAPSULE;
  } else if (CECSimSystemBuoyancyCone* c = dynamic_cast<CECSimSystemBuoyancyCone*>(ec)) {
    radius = c->coneRadius, height = c->coneHeight, type = EBBODY_CONE;
  }
  if (type != EBBODY_TYPES) {
    memcpy(prim->capsule.base, origin, sizeof origin);
    Set4(prim->capsule.orientation, 0, 0, 0, 1);
    prim->capsule.radius = radius;
    prim->capsule.height = height;
    return type;
  }
  if (CECSimSystemBuoyancyPlane* p = dynamic_cast<CECSimSystemBuoyancyPlane*>(ec)) {
    Set4(prim->plane.normal, p->x, p->y, p->z, 0.0f);
    return EBBODY_PLANE;
  }
  // The mesh may still be null here; fBuildFluid tests for that and waits for a later load.
  if (dynamic_cast<CECSimSystemBuoyancyMesh*>(ec)) {
    *data = mesh;
    return EBBODY_MESH;
  }
  return EBBODY_TYPES;
}

}  // namespace

int CFWorldNodeSimulationObject::LoadSystem(_TBPackageIndex*) {
  if (!transform) return 0;
  // LoadSystem can be called again and again: a system that stands is left alone. It returns 0 for
  // an error, and 1 both for a finished system and for one that still waits for its data.
  if (system) return 1;
  CECSimSystemBuoyancy* fluid = dynamic_cast<CECSimSystemBuoyancy*>(simObjectEntityClass);
  // A jointed system is built once its simulation data are there; a later load builds it.
  _TBSimulationData* data = simulationDataResource ? simulationDataResource->simulationDataPtr : nullptr;
  if (!fluid && !data) return 1;
  CECSimSystem* ec = dynamic_cast<CECSimSystem*>(simObjectEntityClass);
  if (!ec) {
    bkPrintf("CFWorldNodeSimulationObject::LoadSystem: *** ERROR '%08x' has no system class\n", crc);
    return 0;
  }

  CFWorldNode* simAncestor = SimulationAncestor(parent);
  parentCollisionNode = CollisionNodeOf(ec->collisionNode, this);
  // The joint size is a global that the building code picks up, so it is changed for this one
  // system and put back on each way out. A new return below has to restore it too.
  const float keptJointSize = bJointSize;
  if (ec->jointSize != 0.0f) bJointSize = ec->jointSize;
  if (fluid) {
    const int built = fBuildFluid(fluid);
    // Three results come back: 1 for built, 0 for nothing to build at present and -1 for an error.
    // The 0 is passed on as success, the -1 as failure.
    if (built <= 0) {
      bJointSize = keptJointSize;
      return built == 0 ? 1 : 0;
    }
  } else if (!fBuildJointedSystem(ec, data)) {
    bJointSize = keptJointSize;
    return 0;
  }

  // The class has one damping value, which is used beside each of the three spring values.
  bcSystemSetJointSpringFactors(system, ec->jointSpring, ec->jointDamping, ec->rotJointSpring, ec->jointDamping,
                                ec->rotJointSpring, ec->jointDamping);
  system->feSimulationObjectNode = this;
  fSwitchSimulation(simAncestor, nullptr);
  if (ec->attachedBody.nodeCrc || ec->attachedBody.nodePtr) {
    if (!ec->attachedBody.nodePtr && sector && sector->world)
      ec->attachedBody.nodePtr = sector->world->FindNodeByCrc(ec->attachedBody.nodeCrc, nullptr, 1);
    CFWorldNode* attached = ec->attachedBody.nodePtr;
    CFWorldNodeSimulationObject* to = attached && attached->type == EFWORLDNODETYPE_SIMULATIONOBJECT
                                          ? dynamic_cast<CFWorldNodeSimulationObject*>(attached)
                                          : nullptr;
    // Both the pointer and the body it leads to are tested, since the other object may not have
    // built its body or system yet; in that case this system stays unattached.
    if (to && to->mainBodyPtr && *to->mainBodyPtr) bcSystemAttachToBody(system, *to->mainBodyPtr, nullptr, nullptr);
  }
  bJointSize = keptJointSize;
  if (ec->systemFlags.fastConstraint)
    bcSystemSetupFastConstraintSolver(system, 1);
  else if (system->constraint)
    bFastConstraintInitConstraintMatrix(system->constraint);
  if (ec->systemFlags.disabled) bcSystemDisable(system, 0, 0);
  if (ec->jointFriction != 0.0f) bcSystemSetJointFriction(system, ec->jointFriction);
  // From now on the callbacks and the ray exclusion of this object act on the system's main body.
  // The pointer leads into the system, so it must be reset when the system is deleted.
  mainBodyPtr = &system->mainBody;
  fPlaceSystemCollision();
  transform->flags.dirtyTransform = 1;
  return 1;
}

int CFWorldNodeSimulationObject::fBuildFluid(CECSimSystemBuoyancy* ec) {
  _TBCollisionMesh* mesh = collisionResource ? collisionResource->collisionMeshPtr : nullptr;
  SimPrimitive prim;
  void* volume = nullptr;
  const EBBodyType type = FluidVolume(ec, mesh, &prim, &volume);
  if (type == EBBODY_TYPES) return 0;  // a fluid without a shape
  if (type == EBBODY_MESH && !mesh) return 0;  // its mesh comes with a later load
  // The units per metre turn the metric density into world units: at 100 units per metre a density
  // of 1000 is divided by 1,000,000 and becomes 0.001. Without a world, 1 leaves it unchanged.
  const float u = sector && sector->world ? sector->world->unitsPerMetre : 1.0f;
  // Written as a negation so that NaN is refused along with zero and negative values, before the
  // division below.
  if (!(u > 0.0f)) {
    bkPrintf("CFWorldNodeSimulationObject::LoadSystem: *** ERROR '%08x': the world's %g units per metre give "
             "the fluid no density\n", crc, (double)u);
    return -1;
  }
  _TBBuoyancy* b = bcBuoyancyCreate(nullptr, type, volume, ec->fluidLevel, ec->fluidCrossSection,
                                    ec->fluidDensity / (u * u * u), ec->fluidViscosity * 0.001005f / u,
                                    ec->fluidDragCoefficient, BBUOYANCYFLAG_FIXEDLEVEL, nullptr);
  if (!b) {
    bkPrintf("CFWorldNodeSimulationObject::LoadSystem: *** ERROR no room for the fluid of '%08x'\n", crc);
    return -1;
  }
  // The system is a member of the buoyancy block, so both have one lifetime and the rest of
  // LoadSystem can treat a fluid like a jointed system.
  system = &b->system;
  // The fluid stands where its node does, as a jointed system does.
  bcSystemSetPosition(system, transform->position, EBSIMSYSTEMPOSREF_ORIGIN, 0, 0);
  bcSystemSetOrientation(system, transform->orientation, EBSIMSYSTEMPOSREF_ORIGIN, 0);
  return 1;
}

int CFWorldNodeSimulationObject::fBuildJointedSystem(CECSimSystem* ec, _TBSimulationData* data) {
  static const int kCollisionModeFlags[] = {0x6080, 0x6081, 0x6082, 0x6084, 0x6088};
  // A collision mode outside 0 to 4 gets the same flags as mode 0 instead of reading past the
  // table.
  int flags = ec->collisionMode >= 0 && ec->collisionMode < 5 ? kCollisionModeFlags[ec->collisionMode] : 0x6080;
  if (ec->systemFlags.stretchActor) flags |= 0x800;
  flags |= 0x10000;
  // The two lines work together: the skeleton switch alone gives 0x200, the bounds switch alone
  // 0x100, and both or neither give 0x300.
  flags |= ec->systemFlags.addSkeleton ? 0x200 : 0x100;
  flags |= ec->systemFlags.addBounds ? 0x100 : 0x200;

  const int keptAnimType = bSimSystemDefaultAnimType;
  // This global is changed for the one call to bcSystemCreate and restored before its result is
  // tested, so a failure does not leave it changed.
  bSimSystemDefaultAnimType = ec->animType;
  // Only the x component of the scale is used, as a single factor for the whole system and for the
  // rag doll's torso below.
  const float scale = ec->systemFlags.applyInitialScale ? transform->scale[0] : 1.0f;
  _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  system = bcSystemCreate(nullptr, data, flags, ec->mass, instance, ec->material, nullptr, scale);
  bSimSystemDefaultAnimType = keptAnimType;
  if (!system) {
    mainBodyPtr = &body;
    bkPrintf("CFWorldNodeSimulationObject::LoadSystem: *** ERROR the system of '%08x' could not be built\n", crc);
    return 0;
  }
  bcSystemSetPosition(system, transform->position, EBSIMSYSTEMPOSREF_ORIGIN, 0, 0);
  bcSystemSetOrientation(system, transform->orientation, EBSIMSYSTEMPOSREF_ORIGIN, 0);
  if (CECSimSystemRagDoll* doll = dynamic_cast<CECSimSystemRagDoll*>(ec)) {
    // The torso's measures are scaled like the system: with a scale of 2 a radius of 0.3 becomes
    // 0.6. It is replaced before the loop below, which then sets up the bodies as they finally
    // are.
    const float offset[4] = {doll->torsoOffsetX * scale, doll->torsoOffsetY * scale, doll->torsoOffsetZ * scale, 1.0f};
    bcSystemReplaceTorso(system, doll->torsoRadius * scale, doll->torsoHeight * scale, offset);
  }

  unsigned int bodyFlags, methodMask, methodValues;
  // The normal mode is passed because the class's collision mode has already gone into the
  // creation flags above.
  BodyFlagsOf(SwitchesOf(ec->systemBodyFlags), EPSEBODYCOLLISIONMODE_NORMAL, &bodyFlags, &methodMask,
              &methodValues);
  if (system->cNodeAnimation && system->cNodePhysics) {
    // Which group meets the world outside the system: the other is kept from testing against its ring.
    const int outside = ec->externalCollision;
    // Physics-driven flags the animation node, animation-driven flags the physics node, none flags
    // both and all flags neither. It applies only to a system that has both nodes.
    NodeFlag(system->cNodeAnimation, BCOLLNODE_NORINGTEST,
             outside == EPSESYSTEMBODYTYPE_PHYSICSDRIVEN || outside == EPSESYSTEMBODYTYPE_NONE);
    NodeFlag(system->cNodePhysics, BCOLLNODE_NORINGTEST,
             outside == EPSESYSTEMBODYTYPE_ANIMDRIVEN || outside == EPSESYSTEMBODYTYPE_NONE);
  }
  for (int i = 0; i < system->noofBodies; ++i) {
    _TBBody* b = system->body[i];
    if (!b) continue;
    SetUpSystemBody(b, ec, bodyFlags, collisionGroups, excludedCollisionGroups);
    if (methodMask) bcBodySetMethodFlags(b, methodMask, methodValues);
    if (ec->systemBodyFlags.sphericalMOI) {
      TBMatrix moi;
      bcBodyGetMomentOfInertia(b, moi, EBBODYSPACEREF_BODY);
      // SetUpSystemBody has already applied the multiplier, so the largest value taken here is the
      // scaled one, as in CreateBody.
      const float largest = fmaxf(moi[0][0], fmaxf(moi[1][1], moi[2][2]));
      TBMatrix spherical;
      memset(spherical, 0, sizeof spherical);
      spherical[0][0] = spherical[1][1] = spherical[2][2] = largest;
      spherical[3][3] = 1.0f;
      bcBodySetMomentOfInertia(b, spherical, EBBODYSPACEREF_BODY);
    }
  }
  // The bounding body gets the same flags, multipliers and groups through the shared helper. The
  // class's offset moves its collision shape only, not those of the other bodies.
  if (system->boundingBody) {
    SetUpSystemBody(system->boundingBody, ec, bodyFlags, collisionGroups, excludedCollisionGroups);
    if (ec->offset[0] != 0.0f || ec->offset[1] != 0.0f || ec->offset[2] != 0.0f) {
      const float offset[4] = {ec->offset[0], ec->offset[1], ec->offset[2], 1.0f};
      bcBodyOffsetCollision(system->boundingBody, offset, 0, EBBODYSPACEREF_BODY);
    }
  }
  if (ec->animMassMultiplier != 1.0f) bcSystemSetAnimBodyMassMultiplier(system, ec->animMassMultiplier);
  return 1;
}

void CFWorldNodeSimulationObject::fHangUnder(_TBCollisionNode* node, _TBCollisionNode* place) {
  // A place inside the node's own subtree would make a loop of the tree.
  for (const _TBCollisionNode* p = place; p; p = p->spaceParent) {
    // The walk up begins at the place itself, so hanging a node under itself is refused as well.
    if (p != node) continue;
    bkPrintf("CFWorldNodeSimulationObject::LoadSystem: *** WARNING '%08x': a collision node would hang inside "
             "itself; it stays where it is\n", crc);
    return;
  }
  // A node that already hangs in the right place is not moved again.
  if (node->spaceParent != place) bcCollisionNodeMove(node, place);
}

void CFWorldNodeSimulationObject::fPlaceSystemCollision() {
  // A node counts only once it stands in a space. A null here skips the gathering below, and the
  // bounding body's node may then serve as the top.
  _TBCollisionNode* own = system->cNode && system->cNode->space ? system->cNode : nullptr;
  if (own && sector) {
    // The collision nodes inside this object's group hang under the system's node ...
    CFWorldNode* head = sector->firstNodeOfType[EFWORLDNODETYPE_COLLISIONNODE];
    for (CFWorldNode* n = head; n;) {
      CFWorldNodeCollisionNode* c = dynamic_cast<CFWorldNodeCollisionNode*>(n);
      // Only nodes in the same space are moved, since the tree belongs to one space. The walk
      // follows the world nodes' own list, which moving collision nodes does not change.
      if (c && c->cNode && c->cNode->space == own->space && InsideSystem(c, this)) fHangUnder(c->cNode, own);
      n = n->nextOfType;
      if (n == head) break;
    }
    // ... and so do those of the systems inside it, taken from the front of the sector's simulation
    // objects for as long as they are systems that are built.
    head = sector->firstNodeOfType[EFWORLDNODETYPE_SIMULATIONOBJECT];
    for (CFWorldNode* n = head; n;) {
      CFWorldNodeSimulationObject* o = dynamic_cast<CFWorldNodeSimulationObject*>(n);
      // An inner system that is built later is not lost: its own search through its ancestors,
      // further down, finds this system and hangs itself there.
      if (!o || o->simObjectType != EFSIMOBJECT_SYSTEM || !o->system) break;
      _TBCollisionNode* theirs = o->system->cNode;
      if (o != this && theirs && theirs->space == own->space && InsideSystem(o, this)) fHangUnder(theirs, own);
      n = n->nextOfType;
      if (n == head) break;
    }
  }
  // The system's node (or its bounding body's) hangs under the place its class names, else under the
  // nearest collision-node ancestor (the search ends at a simulation node; a system ancestor serves too).
  _TBCollisionNode* top = own                                                                    ? own
                          : system->boundingBody && system->boundingBody->cNode &&
                                  system->boundingBody->cNode->space
                              ? system->boundingBody->cNode
                              : nullptr;
  if (!top) return;
  _TBCollisionNode* place = parentCollisionNode;
  // The nearest ancestor with a usable node wins. A collision node without a cNode, or a system
  // not yet in a space, does not end the search, which goes on upward.
  for (CFWorldNode* a = parent; a && !place; a = a->parent) {
    if (a->type == EFWORLDNODETYPE_SIMULATION) break;
    if (a->type == EFWORLDNODETYPE_COLLISIONNODE) {
      if (CFWorldNodeCollisionNode* c = dynamic_cast<CFWorldNodeCollisionNode*>(a)) place = c->cNode;
    } else if (a->type == EFWORLDNODETYPE_SIMULATIONOBJECT) {
      CFWorldNodeSimulationObject* o = dynamic_cast<CFWorldNodeSimulationObject*>(a);
      if (o && o->simObjectType == EFSIMOBJECT_SYSTEM && o->system && o->system->cNode && o->system->cNode->space)
        place = o->system->cNode;
    }
  }
  // A place in another space is ignored and the top node stays where it is.
  if (place && place->space == top->space) fHangUnder(top, place);
  if (own) {
    // The updates come after all the moves, so that they work on the final tree: first the two
    // inner groups, then the top node.
    int groups = 3;
    for (_TBCollisionNode* g : {system->cNodeAnimation, system->cNodePhysics})
      if (g && g->space) bCollisionNodeAutoUpdate(g->space, g, &groups);
  }
  int all = 7;
  bCollisionNodeAutoUpdate(top->space, top, &all);
}

void CFWorldNodeSimulationObject::fDeleteSystem() {
  if (!system) return;
  // The system leaves its simulation before it is deleted, and the pointer to its main body is
  // turned back to the single body's, because it led into memory that is now gone.
  if (system->simulation) bcSimulationRemoveSystem(system->simulation, system);
  simulationNode = nullptr;
  fSetNoVelocity(0);
  bcSystemDelete(system);
  system = nullptr;
  mainBodyPtr = &body;
}

// --- Callbacks and contact queries ------------------------------------------------------------------

void CFWorldNodeSimulationObject::Stop() {
  // In a simulation the system or body exists, so the loop below can use the system without a test
  // of its own.
  if (!fSimulation()) return;
  if (simObjectType == EFSIMOBJECT_SYSTEM) {
    for (int i = 0; i < system->noofBodies; ++i)
      if (system->body[i]) bBodyStop(system->body[i]);
  } else if (body) {
    bBodyStop(body);
  }
  if (character) {
    // The character has an input velocity and an extra velocity besides the body's motion, so
    // stopping the body alone would not clear them.
    const float zero[4] = {0, 0, 0, 1};
    Character_SetInputVelocity(zero, 0);
    Character_SetExtraVelocity(zero, 0, 0.0f);
  }
}

void CFWorldNodeSimulationObject::SetCollisionCallback(TBBodyCollisionCallback cb) {
  // The callback is stored in the body and nowhere else: set before a body exists it is dropped,
  // and a body made later does not have it.
  if (mainBodyPtr && *mainBodyPtr) (*mainBodyPtr)->collisionCallback = cb;
}

void CFWorldNodeSimulationObject::SetContactCallback(TBBodyContactCallback cb) {
  if (character) {
    // With a character the body's callback stays the character's function, and the caller's is
    // kept in the character. Passing the character's own function stores null, so it cannot end up
    // behind itself.
    character->contactCallback = cb == Character_ContactCallback ? nullptr : cb;
    return;
  }
  if (mainBodyPtr && *mainBodyPtr) (*mainBodyPtr)->contactCallback = cb;
}

int CFWorldNodeSimulationObject::IsInContactWithBody(_TBBody* testBody) {
  _TBSimulation* sim = fSimulation();
  if (!sim) return 0;
  if (simObjectType == EFSIMOBJECT_SYSTEM) return bSimIsBodyInContactWithSystem(sim, testBody, system) != nullptr;
  return bSimIsBodyInContactWithBody(sim, body, testBody) != nullptr;
}

int CFWorldNodeSimulationObject::IsInContactWithSystem(_TBSimulationSystem* testSystem) {
  _TBSimulation* sim = fSimulation();
  if (!sim) return 0;
  if (simObjectType != EFSIMOBJECT_SYSTEM) return bSimIsBodyInContactWithSystem(sim, body, testSystem) != nullptr;
  // A bounding body in the simulation answers for the whole system. Otherwise the bodies are
  // tested one by one, and the first contact ends the search.
  if (system->boundingBody && system->boundingBody->simulation)
    return bSimIsBodyInContactWithSystem(sim, system->boundingBody, testSystem) != nullptr;
  for (int i = 0; i < system->noofBodies; ++i)
    if (system->body[i] && bSimIsBodyInContactWithSystem(sim, system->body[i], testSystem)) return 1;
  return 0;
}

void CFWorldNodeSimulationObject::SetRayTestExclusion(int exclude) {
  _TBBody* b = mainBodyPtr ? *mainBodyPtr : nullptr;
  if (!b || !b->cNode) return;
  // The mask covers this one bit, so the groups set when the body was made stay as they are, and
  // the zero second mask leaves the exclusions alone. For a system this reaches its main body
  // only.
  bcCollisionNodeSetCollisionGroups(b->cNode, 0x8000, exclude ? 0x8000 : 0, 0, 0, 1, 1);
}
