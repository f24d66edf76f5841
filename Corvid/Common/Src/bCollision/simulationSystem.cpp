// Multi-body systems: the record, building one from simulation data (bodies, joints, controllers), the
// fast solver, lookups, attaching to a body and deletion.
#include "bCollision/simulationSystem.h"

#include <string.h>

#include "bActor/actorInstance.h"
#include "bCollision/biped.h"
#include "bCollision/cloth.h"
#include "bKernel/heap.h"
#include "bKernel/debug.h"
#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

// Turns a simulation data block into a live system and takes it apart again. bcSystemCreate picks
// the record size and follow-up setup from the data's kind, and bSystemCreate does the common
// work: it allocates the record, then makes bodies, joints and controllers in that order, since
// joints look up bodies and controllers look up both. A stage that fails returns 0 and leaves what
// it made in the system's arrays, and bcSystemDelete then clears up, skipping empty slots. Record
// numbers in the data do not match array positions, because leading records are skipped; each
// stage does its own conversion.
int bSimSystemDefaultAnimType = EBSIMSYSTEMANIMTYPE_PHYSICS;

// The keys rise by their first number. The count of 13 is also written out in the
// bcControlGraphCreate call of the gearbox case, so adding or removing a key means changing both
// places.
const _TBControlGraphKey engineTorqueData[13] = {
    {-1, 0},      {0, 400},     {200, 400},   {1000, 450}, {2000, 475},  {3000, 500},   {4000, 525},
    {4500, 550},  {5000, 525},  {6000, 450},  {7000, 300}, {10000, 0},   {100000, 0},
};

namespace {

constexpr unsigned short kHeapFlags = 0x2009;
constexpr unsigned int kNodeFlagsSystem = 0x1041, kNodeFlagsAnimation = 0x1244, kNodeFlagsPhysics = 0x1045;
constexpr unsigned int kBodyFlagsBase = 0x18001;

/// a -= b (x, y, z).
void Sub3(float* a, const float* b) {
  for (int k = 0; k < 3; k++) a[k] -= b[k];
}

// The comparison is exact, so an offset that is merely tiny still counts as a real one and leads
// to a centre of mass adjustment.
bool IsIdentityPoint(const float* v) { return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 1; }

/// 1 when the data has a bounding record (the first body record).
int Bounding(const _TBSimulationData* data) { return (data->flags & BSIMDATAFLAG_BOUNDING) ? 1 : 0; }

/// The body record behind system body k.
const _TBBodyData& BodyRecord(const _TBSimulationData* data, int k) { return data->body.get()[k + 1 + Bounding(data)]; }

// Returns null when the node cannot be made; the callers treat that as a failed build.
_TBCollisionNode* GroupNode(unsigned int flags, _TBCollisionAABox* box) {
  _TBCollisionNode* node = bcCollisionNodeInit(nullptr, (int)flags, nullptr, box);
  if (node) bcCollisionNodeSetCollisionGroups(node, 8, 8, 0, 0, 1, 1);
  return node;
}

void DeleteNode(_TBCollisionNode*& node) {
  if (!node) return;
  // The node has to leave its collision space before it is deleted, or the space would keep a link
  // to it. The pointer is taken by reference so that the owner's field ends up null.
  if (node->space) bcCollisionNodeRemove(node->space, node, 0);
  bcCollisionNodeDelete(node);
  node = nullptr;
}

/// The geometry of a body record: one primitive or a composite along its chain. mass < 0 takes each
/// record's mass times systemMass (unless the record's mass is absolute); otherwise it is the mass of
/// the (single) geometry. *capsule is set when a sphere list replaced an upright capsule. NULL when the
/// heap ran out (nothing kept).
_TBCollisionGeometry* BuildGeometry(const _TBSimulationData* data, int index, float systemMass, float mass,
                                    void* userContext, bool* capsule) {
  _TBCollisionGeometryData* geoms = data->geom.get();
  // With a system mass of 80, a record mass of 0.25 gives 20, while the same record flagged as
  // absolute stays at 0.25. A mass argument of zero or more overrides both.
  auto partMass = [&](const _TBCollisionGeometryData& g) {
    if (mass >= 0) return mass;
    return (g.flags & BSIMGEOMFLAG_ABSOLUTEMASS) ? g.mass : g.mass * systemMass;
  };
  _TBCollisionGeometryData& first = geoms[index];
  if (!(first.flags & BSIMGEOMFLAG_COMPOSITE)) {
    _TBCollisionGeometry* g =
        bcCollisionGeometryCreate(nullptr, (EBBodyType)first.type, first.data.words, partMass(first), userContext, 7);
    if (!g) return nullptr;
    if (first.flags & BSIMGEOMFLAG_SPHERELIST) {
      // The kind is taken from the record because g is about to be replaced by the sphere list,
      // and the caller still needs to know that an upright capsule was asked for.
      const bool aaCapsule = first.type == EBBODY_AACAPSULE;
      _TBCollisionGeometry* list = bCollisionGeometryReplaceWithSphereList(g, 0, 1);
      // If the replacement fails, the first geometry still belongs to this function and is deleted
      // here.
      if (!list) {
        bcCollisionGeometryDelete(g, 1);
        return nullptr;
      }
      g = list;
      if (aaCapsule) *capsule = true;
    }
    return g;
  }
  // The loader refuses cyclic chains, so a chain is at most noofGeoms long.
  int parts = 0;
  // The whole chain is counted first because each attach call is given the total number of parts.
  for (int i = index; i >= 0 && parts <= data->noofGeoms; i = geoms[i].nextComposite) parts++;
  _TBCollisionGeometry* composite = nullptr;
  for (int i = index, n = 0; i >= 0 && n < parts; i = geoms[i].nextComposite, n++) {
    _TBCollisionGeometryData& rec = geoms[i];
    _TBCollisionGeometry* part =
        bcCollisionGeometryCreate(nullptr, (EBBodyType)rec.type, rec.data.words, partMass(rec), userContext, 7);
    if (!part) {
      bcCollisionGeometryDelete(composite, 1);
      return nullptr;
    }
    // On the first pass composite is null and the call returns a new one; later passes go on with
    // whatever the call returned. A part that could not be joined is still separate, so it and the
    // composite are deleted one by one.
    _TBCollisionGeometry* joined = bcCollisionGeometryAttach(composite, part, rec.offset, nullptr, parts);
    if (!joined) {
      bcCollisionGeometryDelete(part, 1);
      bcCollisionGeometryDelete(composite, 1);
      return nullptr;
    }
    composite = joined;
  }
  return composite;
}

/// Binds the body to the record's actor nodes; 0 when the actor data cannot be allocated.
int BindActor(_TBBody* body, const _TBBodyData& rec, _TBActorInstance* actor, int flags) {
  // A system without an actor is normal, so having nothing to bind counts as success.
  if (!actor) return 1;
  _TBActorNodeInstance* node1 = baFindNodeByCRC(actor->rootNodeInstance, rec.childCrc);
  _TBActorNodeInstance* node2 = baFindNodeByCRC(actor->rootNodeInstance, rec.parentCrc);
  return bcBodySetActorData(body, actor, (flags & 0x2000) ? 0x200u : 0u, node1, node2);
}

/// The body of a record on its geometry; NULL (the geometry deleted) when the heap ran out.
_TBBody* BuildBody(_TBSimulationSystem* system, const _TBBodyData& rec, _TBCollisionGeometry* geometry,
                   unsigned int bodyFlags, int defaultMaterial, void* userContext, _TBActorInstance* actor,
                   int flags) {
  // The geometry is handed over with this call: on every failure below it is gone, so the caller
  // must not delete it again.
  _TBBody* body = bcBodyCreate(nullptr, geometry, nullptr, rec.position, rec.orientation, bodyFlags,
                               rec.material == -1 ? defaultMaterial : rec.material, userContext);
  if (!body) {
    bcCollisionGeometryDelete(geometry, 1);
    return nullptr;
  }
  bBodySetSystem(body, system);
  body->crc = rec.crc;
  if (!BindActor(body, rec, actor, flags)) {
    bcBodyDelete(body, 1);
    return nullptr;
  }
  return body;
}

/// System body (value - 1, taken as 0 when negative).
_TBBody* ControlledBody(const _TBSimulationSystem* system, int value) {
  // Both 0 and 1 name the first body, and 3 names body[2]. A number past the end gives null, which
  // the callers have to expect.
  const int k = value <= 0 ? 0 : value - 1;
  return k < system->noofBodies ? system->body[k] : nullptr;
}

}  // namespace

_TBSimulationSystem* bSimulationSystemCreate(_TBSimulationSystem* system, int type, int headerSize, int extraSize,
                                             int noofBodies, int noofJoints, int noofControllers, int flags) {
  const bool caller = system != nullptr;
  if (!caller) {
    // Kinds with a longer record pass their own size; a smaller value is raised so that the common
    // part fits. Storage supplied by the caller is taken as it is, and its size is not checked.
    if (headerSize < (int)sizeof(_TBSimulationSystem)) headerSize = (int)sizeof(_TBSimulationSystem);
    system = static_cast<_TBSimulationSystem*>(bkHeapAlloc((unsigned int)headerSize, __FILE__, __LINE__, kHeapFlags));
    if (!system) return nullptr;
  }
  // Clears the common part alone; bytes that a larger headerSize adds are not touched here.
  memset(static_cast<void*>(system), 0, sizeof(_TBSimulationSystem));
  system->type = type;
  system->flags = (unsigned int)flags | (caller ? BSIMSYSTEMFLAG_CALLERSTORAGE : 0u);
  // Undoes a partly made system. Storage owned by the caller cannot be freed, so it is marked
  // deleted instead, and a later bcSystemDelete on it returns at once. Collision nodes need no
  // handling, because the one made here comes last.
  auto fail = [&]() -> _TBSimulationSystem* {
    if (system->extraData) bkHeapFree(system->extraData);
    if (system->body) bkHeapFree(system->body);
    if (caller) system->flags |= BSIMSYSTEMFLAG_DELETED;
    else bkHeapFree(system);
    return nullptr;
  };
  const int members = noofBodies + noofJoints + noofControllers;
  if (members > 0) {
    // One block holds all three pointer arrays. With 5 bodies, 4 joints and 1 controller it has 10
    // slots: joints start at slot 5 and the controller is slot 9. The block is freed through
    // system->body, so joint and controller must not be freed on their own.
    void** array = static_cast<void**>(
        bkHeapAlloc((unsigned int)(members * (int)sizeof(void*)), __FILE__, __LINE__, kHeapFlags));
    if (!array) return fail();
    // Empty slots must read as null, since bcSystemDelete may meet a system whose stages stopped
    // halfway.
    memset(array, 0, (size_t)members * sizeof(void*));
    system->body = reinterpret_cast<_TBBody**>(array);
    system->joint = reinterpret_cast<_TBJoint**>(array + noofBodies);
    system->controller = reinterpret_cast<_TBBodyController**>(array + noofBodies + noofJoints);
  }
  system->noofBodies = noofBodies;
  system->noofJoints = noofJoints;
  system->noofControllers = noofControllers;
  if (extraSize > 0) {
    system->extraData = bkHeapAlloc((unsigned int)extraSize, __FILE__, __LINE__, kHeapFlags);
    if (!system->extraData) return fail();
    memset(system->extraData, 0, (size_t)extraSize);
  }
  Set4(system->position, 0, 0, 0, 1);
  Copy4(system->orientation, bIdentityQuaternion);
  Set4(system->actorToRoot, 0, 0, 0, 1);
  Set4(system->rootToBody0, 0, 0, 0, 1);
  Set4(system->actorToBoundingBody, 0, 0, 0, 1);
  Set4(system->bodySpacePosition, 0, 0, 0, 1);
  Copy4(system->bodySpaceOrientation, bIdentityQuaternion);
  for (_TBCollisionAABox* box : {&system->worldBoundingBox, &system->worldBoundingBoxPhysics,
                                 &system->worldBoundingBoxAnimation}) {
    Set4(box->min, 0, 0, 0, 1);
    Set4(box->max, 0, 0, 0, 1);
  }
  system->animBodyMassMultiplier = 1.0f;
  system->scale = 1.0f;
  system->actorImpulseFraction = -1.0f;
  system->animType = bSimSystemDefaultAnimType;
  // Made last, so that a failure has nothing but memory blocks to give back.
  system->cNode = GroupNode(kNodeFlagsSystem, &system->worldBoundingBox);
  if (!system->cNode) return fail();
  return system;
}

int bSimulationSystemCreateBodies(_TBSimulationSystem* system, _TBSimulationData* data, int flags, float mass,
                                  _TBActorInstance* actor, int defaultMaterial, void* userContext) {
  unsigned int bodyFlags = kBodyFlagsBase;
  // The build flags use other bit positions than the body flags, so they are translated one at a
  // time: 0x2 stays 0x2, 0x8 becomes 0x40 and 0x1 becomes 0x20.
  if (flags & 0x2) bodyFlags |= 0x2;
  if (flags & 0x8) bodyFlags |= 0x40;
  if (flags & 0x1) bodyFlags |= 0x20;
  for (int k = 0; k < system->noofBodies; k++) {
    const _TBBodyData& rec = BodyRecord(data, k);
    bool capsule = false;
    // The mass of -1 makes each part take its own record's mass, scaled by the system mass unless
    // it is absolute.
    _TBCollisionGeometry* geometry = BuildGeometry(data, rec.geometry, mass, -1.0f, userContext, &capsule);
    if (!geometry) return 0;
    unsigned int f = bodyFlags;
    if (capsule) f |= 0x800;
    if (rec.flags & BSIMBODYFLAG_IMMOVABLE) f &= ~BBODYFLAG_MOVABLE;
    _TBBody* body = BuildBody(system, rec, geometry, f, defaultMaterial, userContext, actor, flags);
    if (!body) return 0;
    // Stored as soon as it exists, so that a failure on a later record still finds this body for
    // deletion.
    system->body[k] = body;
    if (!IsIdentityPoint(rec.cogOffset))
      bcBodyAdjustCentreOfMass(body, rec.cogOffset, -1.0f, nullptr, 1, EBBODYSPACEREF_BODY);
    const unsigned char bytes[6] = {rec.noStaticColl, rec.onlyStaticColl, rec.noMeshColl,
                                    rec.onlyMeshColl, rec.noDisbledColl,  rec.noCameraColl};
    // Each non-zero byte sets the bit of its place in the list: noMeshColl is third and gives 4,
    // noCameraColl is sixth and gives 32, both together 36. With no bits set, the node's groups
    // are left alone.
    int bits = 0;
    for (int b = 0; b < 6; b++)
      if (bytes[b]) bits |= 1 << b;
    if (bits && body->cNode) bcCollisionNodeSetCollisionGroups(body->cNode, 0, 0, bits, bits, 1, 1);
  }
  // Wheels name their chassis, which may come later in the records.
  for (int k = 0; k < system->noofBodies; k++) {
    const _TBBodyData& rec = BodyRecord(data, k);
    // A negative number means the body is not a wheel. Zero names the first body, positive numbers
    // are shifted past the bounding record, and a number outside the array is ignored.
    if (rec.wheelChassisBody < 0) continue;
    const int c = rec.wheelChassisBody > 0 ? rec.wheelChassisBody - Bounding(data) : 0;
    if (c < 0 || c >= system->noofBodies) continue;
    system->body[k]->wheelChassisBody = system->body[c];
    // Leaves the moment of inertia about x as it is and makes those about y and z a hundred times
    // larger, so the wheel spins freely about x but strongly resists being tipped about the other
    // two axes.
    const float scale[4] = {1.0f, 100.0f, 100.0f, 1.0f};
    bcBodyScaleMomentOfInertia(system->body[k], scale);
  }
  if (system->noofBodies > 0) system->mainBody = system->body[0];
  // The bounding body is kept outside the body array. Loops over noofBodies and lookups by crc
  // therefore do not see it, and it needs its own delete call. When present it replaces body[0] as
  // the main body.
  if (Bounding(data)) {
    const _TBBodyData& rec = data->body.get()[0];
    bool capsule = false;
    // The mass is passed a second time as the direct mass, so with a system mass of 80 a bounding
    // geometry gets the full 80 instead of a share from its record.
    _TBCollisionGeometry* geometry = BuildGeometry(data, rec.geometry, mass, mass, userContext, &capsule);
    if (!geometry) return 0;
    _TBBody* body = BuildBody(system, rec, geometry, bodyFlags | 0x20, defaultMaterial, userContext, actor, flags);
    if (!body) return 0;
    Copy4(system->actorToBoundingBody, rec.position);
    system->mainBody = system->boundingBody = body;
  }
  return 1;
}

int bSimulationSystemCreateJoints(_TBSimulationSystem* system, _TBSimulationData* data, int flags,
                                  _TBActorInstance*, void* userContext) {
  const int bounding = Bounding(data);
  for (int k = 0; k < system->noofJoints; k++) {
    // The first joint record is skipped, which matches bSystemCreate counting one joint fewer than
    // the data has records.
    const _TBJointData& rec = data->joint.get()[k + 1];
    unsigned int jointFlags = BJOINTFLAG_ENABLED | BJOINTFLAG_WORLDPARAMS;
    if (flags & BSIMSYSTEMFLAG_JOINTACTORPOSITION) jointFlags |= BJOINTFLAG_ACTORPOSITION;
    if (rec.type == EBJOINT_FIXED) jointFlags |= BJOINTFLAG_FIXEDKIND;
    if (rec.flags & BSIMJOINTFLAG_SOFT) jointFlags |= BJOINTFLAG_SOFT;
    // The stored kind is checked even when all joints are to be made fixed, so a bad record is
    // refused in either case.
    if (rec.type < 0 || rec.type >= EBJOINT_NOOFTYPES) {
      bkPrintf("bcSystemCreate: joint record %d is of kind %d, which is no joint kind; refused\n", k + 1, rec.type);
      return 0;
    }
    // The override stays with this build: the data keeps its kinds for the next system made from it.
    const EBJointType type = (flags & BSIMSYSTEMFLAG_ALLFIXED) ? EBJOINT_FIXED : (EBJointType)rec.type;
    // The first end of a world anchor may hold any value: it is read wide.
    const long long i1 = (long long)rec.body1 - 1 - bounding, i2 = (long long)rec.body2 - 1 - bounding;
    const bool world = (rec.flags & BSIMJOINTFLAG_WORLD) != 0;
    // Body numbers count from 1, and the bounding record takes one more: with it, number 2 is
    // body[0]; without it, number 1 is. A number outside the array leaves that end without a body.
    _TBBody* body1 = (!world && i1 >= 0 && i1 < system->noofBodies) ? system->body[i1] : nullptr;
    _TBBody* body2 = (i2 >= 0 && i2 < system->noofBodies) ? system->body[i2] : nullptr;
    float off1[4], off2[4];
    Copy4(off1, rec.offset1);
    Copy4(off2, rec.offset2);
    if (!(flags & BSIMSYSTEMFLAG_RAWOFFSETS)) {
      // Stored offsets are turned into offsets from the body's centre of mass. An offset of 0.5
      // along x on a body whose centre of mass is at 0.2 becomes 0.3. With
      // BSIMSYSTEMFLAG_RAWOFFSETS both offsets go through as stored.
      if (body2) Sub3(off2, body2->collision->centreOfMass);
      // A world anchor is kept as stored unless the record it names is a composite body.
      const bool named = i1 >= 0 && i1 < system->noofBodies;
      // An end that names no body has no centre of mass to subtract. An end on a real body is
      // shifted, and a world anchor is decided by the record it names, even though body1 is null
      // for it.
      bool keep = !named;
      if (world && named) {
        const _TBCollisionGeometryData& g = data->geom.get()[BodyRecord(data, i1).geometry];
        keep = !(g.flags & BSIMGEOMFLAG_COMPOSITE);
      }
      if (!keep) Sub3(off1, system->body[i1]->collision->centreOfMass);
    }
    _TBJoint* joint = bcJointCreate(nullptr, body1, body2, off1, off2, (int)jointFlags, type, rec.parms, userContext);
    if (!joint) return 0;
    // Stored before the remaining setup so that bcSystemDelete can reach it.
    system->joint[k] = joint;
    if (type == EBJOINT_FASTSPRING) {
      // A fast spring's record has none of the fields below; its links say whether a world holds it.
      _TBSpring* spring = reinterpret_cast<_TBSpring*>(joint);
      spring->prev = spring->next = nullptr;
      continue;
    }
    bJointSetSystem(joint, system->type);
    bcJointSetName(joint, rec.crc);
    // A maximum force of zero means the joint does not become breakable.
    if (rec.maxForce != 0) bcJointMakeBreakable(joint, BJOINTBREAK_MAXFORCE, rec.maxForce, 0.0f, nullptr);
    joint->order = rec.jointDepth;
  }
  return 1;
}

int bSimulationSystemCreateControllers(_TBSimulationSystem* system, _TBSimulationData* data, int,
                                       void* userContext) {
  for (int k = 0; k < system->noofControllers; k++) {
    const _TBControllerData& rec = data->controller.get()[k];
    _UBControllerParamType block;
    // The steering case counts its joints and bodies up from this zero, and body slots that are
    // not filled stay null.
    memset(&block, 0, sizeof(block));
    switch (rec.type) {
      case EBBODYCONTROLLER_STEERING: {
        const _TBBodySteeringControlData& s = rec.parms.steering;
        _TBBodySteeringControl& d = block.steering;
        d.steeringWheelPos = s.steeringWheelPos;
        d.flags = s.flags;
        d.middleSteerAngle = s.middleSteerAngle;
        d.steerAngleRange = s.steerAngleRange;
        d.steerAngle = s.steerAngle;
        d.targetSteerAngle = s.targetSteerAngle;
        d.steerSpeed = s.steerSpeed;
        d.steeringLimitLowSpeed = s.steeringLimitLowSpeed;
        d.steeringLimitHighSpeed = s.steeringLimitHighSpeed;
        d.highSpeedAngleRange = s.highSpeedAngleRange;
        // The entry count comes from the data and is held between 0 and 4, the number of entries
        // read at most.
        const int entries = s.noofJoints < 0 ? 0 : (s.noofJoints > 4 ? 4 : s.noofJoints);
        for (int e = 0; e < entries; e++) {
          // An entry is tried as a joint first, counting from 1, and is taken as a body, counting
          // from 0, if that joint is not a wheel joint. An entry of 3 thus means joint[2] if that
          // is a wheel joint, and body[3] otherwise.
          const int j = s.joint[e] <= 0 ? 0 : s.joint[e] - 1;
          if (j < system->noofJoints && system->joint[j]->type == EBJOINT_WHEEL) {
            d.joint[d.noofJoints++] = system->joint[j];
            // A steered wheel loses the chassis link that bSimulationSystemCreateBodies gave it;
            // the same is done for an entry taken as a body.
            if (system->joint[j]->body2) system->joint[j]->body2->wheelChassisBody = nullptr;
            continue;
          }
          const int b = s.joint[e] < 0 ? 0 : s.joint[e];
          if (b >= system->noofBodies || d.noofBodies >= 4) continue;
          d.body[d.noofBodies++] = system->body[b];
          system->body[b]->wheelChassisBody = nullptr;
        }
        break;
      }
      case EBBODYCONTROLLER_GEARBOX: {
        const _TBBodyGearBoxControlData& s = rec.parms.gearbox;
        _TBBodyGearBoxControl& d = block.gearbox;
        memcpy(d.axis, s.axis, sizeof d.axis);
        d.acceleratorPos = s.acceleratorPos;
        d.noofGears = s.noofGears;
        d.gear = s.gear;
        d.flags = s.flags;
        d.differentialRatio = s.differentialRatio;
        d.maxEngineSpeed = s.maxEngineSpeed;
        d.minEngineSpeed = s.minEngineSpeed;
        d.engineSpeed = s.engineSpeed;
        d.balanceFactor = s.balanceFactor;
        d.noofBodies = s.noofBodies;
        d.maxContactSlipVel = s.maxContactSlipVel;
        memcpy(d.gearRatio, s.gearRatio, sizeof d.gearRatio);
        for (int e = 0; e < 4 && e < s.noofBodies; e++) d.body[e] = ControlledBody(system, s.body[e]);
        // The graph belongs to this function until a controller has been made with it, which is
        // why the failure path below deletes it for a gearbox.
        d.torqueGraph = bcControlGraphCreate(nullptr, 13, engineTorqueData, s.torqueGraph);
        if (!d.torqueGraph) return 0;
        break;
      }
      case EBBODYCONTROLLER_BRAKE: {
        const _TBBodyBrakeControlData& s = rec.parms.brake;
        _TBBodyBrakeControl& d = block.brake;
        memcpy(d.axis, s.axis, sizeof d.axis);
        d.brakePos = s.brakePos;
        d.flags = s.flags;
        d.noofBodies = s.noofBodies;
        d.brakeModel = s.brakeModel;
        d.modelParms[0] = s.modelParms[0];
        d.modelParms[1] = s.modelParms[1];
        for (int e = 0; e < 4 && e < s.noofBodies; e++) d.body[e] = ControlledBody(system, s.body[e]);
        d.referenceBody = ControlledBody(system, s.referenceBody);
        break;
      }
      // The slot stays null but is still counted in noofControllers, so code that walks the
      // controllers has to test each pointer.
      default: continue;  // the other kinds make no controller
    }
    _TBBodyController* c = bcControllerCreate(nullptr, (EBBodyControllerType)rec.type, &block, 3, userContext);
    if (!c) {
      if (rec.type == EBBODYCONTROLLER_GEARBOX) bcControlGraphDelete(block.gearbox.torqueGraph);
      return 0;
    }
    c->crc = rec.crc;
    system->controller[k] = c;
    // A number that names no body leaves the controller unattached, which is not an error.
    if (_TBBody* body = ControlledBody(system, rec.body)) bcControllerAttach(c, body, nullptr, nullptr);
  }
  return 1;
}

_TBSimulationSystem* bSystemCreate(_TBSimulationSystem* system, int systemType, int systemSize,
                                   _TBSimulationData* data, int flags, float mass, _TBActorInstance* actor,
                                   int defaultMaterial, void* userContext, float scale) {
  float savedPosition[4] = {0, 0, 0, 1}, savedOrientation[4] = {0, 0, 0, 1};
  _TBActorInstance* placement = actor;
  // The actor is moved to the origin without rotation for the build, so that node poses and record
  // positions share one frame. The saved placement is put back at the end, or in fail.
  if (placement) {
    Copy4(savedPosition, placement->position);
    Copy4(savedOrientation, placement->orientation);
    Set4(placement->position, 0, 0, 0, 1);
    Copy4(placement->orientation, bIdentityQuaternion);
    bmVanillaQuatToMatrix(placement->orientationMatrix, placement->orientation);
  }
  if (actor) {
    // Actors with animation are set to frame 0 first, so the build does not depend on the pose
    // they happened to be in.
    if (actor->actor && actor->actor->numAnimSegments > 0) baForceNodeInstanceFrame(actor, actor->actor, 0);
    baPrepActorInstance(actor, 1);  // with its node list: the bodies are placed from the nodes' pose
  }
  // The data holds one leading body record besides the optional bounding one: 7 records with a
  // bounding record give 5 bodies, and without one give 6.
  int bodies = data->noofBodies - 1 - Bounding(data);
  if (bodies < 0) bodies = 0;
  const int joints = data->noofJoints > 0 ? data->noofJoints - 1 : 0;
  const int controllers = data->noofControllers;
  system = bSimulationSystemCreate(system, systemType, systemSize, 0, bodies, joints, controllers, flags);
  if (!system) return nullptr;
  // Usable at any stage after the record exists, because bcSystemDelete skips whatever was not
  // made. It writes the saved placement straight back into the actor and rebuilds its matrix.
  auto fail = [&]() -> _TBSimulationSystem* {
    bcSystemDelete(system);
    if (placement) {
      Copy4(placement->position, savedPosition);
      Copy4(placement->orientation, savedOrientation);
      bmVanillaQuatToMatrix(placement->orientationMatrix, placement->orientation);
    }
    return nullptr;
  };
  if (bodies > 0) {
    system->cNodeAnimation = GroupNode(kNodeFlagsAnimation, &system->worldBoundingBoxAnimation);
    system->cNodePhysics = GroupNode(kNodeFlagsPhysics, &system->worldBoundingBoxPhysics);
    if (!system->cNodeAnimation || !system->cNodePhysics) return fail();
  }
  system->actorInstance = actor;
  // The order matters and the first failure stops the rest: joints read the bodies' centres of
  // mass, and steering looks up wheel joints.
  if (!bSimulationSystemCreateBodies(system, data, flags, mass, actor, defaultMaterial, userContext) ||
      !bSimulationSystemCreateJoints(system, data, flags, actor, userContext) ||
      !bSimulationSystemCreateControllers(system, data, flags, userContext))
    return fail();
  // Measured while the actor is still at the origin. With the node at height 1.0 and the first
  // body at 1.2, actorToRoot gets 1.0 and rootToBody0 gets 0.2. Without a node the root is the
  // origin, so rootToBody0 is the body's own position.
  if (bodies > 0 && actor) {
    _TBBodyActorData* a = system->body[0]->actorData;
    const _TBActorNodeInstance* node = a ? a->node1 : nullptr;
    float n[4] = {0, 0, 0, 1};
    if (node) {
      // The node's translation through the instance's object-to-world transform.
      for (int j = 0; j < 3; j++)
        n[j] = node->nodeToLocalWorld[3][0] * actor->objectToWorld[0][j] +
               node->nodeToLocalWorld[3][1] * actor->objectToWorld[1][j] +
               node->nodeToLocalWorld[3][2] * actor->objectToWorld[2][j] + actor->objectToWorld[3][j];
    }
    Copy4(system->actorToRoot, n);
    Copy4(system->rootToBody0, system->body[0]->position);
    Sub3(system->rootToBody0, n);
    system->rootToBody0[3] = 1.0f;
  }
  bcSystemSetFlags(system, (unsigned int)flags, (unsigned int)flags);
  // The placement is restored through the system, so that its bodies move with it; this must come
  // after the offsets above have been measured.
  if (placement) {
    bcSystemSetPosition(system, savedPosition, EBSIMSYSTEMPOSREF_ORIGIN, 0, 0);
    bcSystemSetOrientation(system, savedOrientation, EBSIMSYSTEMPOSREF_ORIGIN, 0);
  }
  // The null body applies the system's own type first. The loop below then changes just those
  // bodies whose record asks for their own type and differs from the system's, so the two steps
  // cannot be swapped.
  bcSystemSetAnimType(system, system->animType, nullptr);
  for (int k = 0; k < system->noofBodies; k++) {
    const _TBBodyData& rec = BodyRecord(data, k);
    if (!(rec.flags & BSIMBODYFLAG_OWNANIMATION)) continue;
    if (rec.flags & BSIMBODYFLAG_PHYSICS) {
      if (system->animType != EBSIMSYSTEMANIMTYPE_PHYSICS)
        bcSystemSetAnimType(system, EBSIMSYSTEMANIMTYPE_PHYSICS, system->body[k]);
    } else if (system->animType != EBSIMSYSTEMANIMTYPE_ANIMATION) {
      bcSystemSetAnimType(system, EBSIMSYSTEMANIMTYPE_ANIMATION, system->body[k]);
    }
  }
  // Scaling comes last, when all parts exist and are in place.
  if (scale != 1.0f) bSimulationSystemSetScale(system, scale);
  return system;
}

_TBSimulationSystem* bcSystemCreate(_TBSimulationSystem* system, _TBSimulationData* data, int flags, float mass,
                                    _TBActorInstance* actor, int defaultMaterial, void* userContext, float scale) {
  if (!data) return nullptr;
  switch (data->type) {
    case BSIMDATATYPE_PLAIN:
      system = bSystemCreate(system, EBSIMSYSTEM_SYSTEM, (int)sizeof(_TBSimulationSystem), data, flags, mass, actor,
                             defaultMaterial, userContext, scale);
      break;
    case BSIMDATATYPE_BIPED:
      system = bSystemCreate(system, EBSIMSYSTEM_BIPED, bBipedSystemSize, data, flags, mass, actor, defaultMaterial,
                             userContext, scale);
      if (system) bBipedSetupFromSystem(system);
      break;
    case BSIMDATATYPE_ROPE:
      // Ropes are built at scale 1, whatever scale the caller passed.
      system = bSystemCreate(system, EBSIMSYSTEM_ROPE, bRopeSystemSize, data, flags, mass, actor, defaultMaterial,
                             userContext, 1.0f);
      // The follow-up setup needs a finished system, so it is skipped when the build failed.
      if (system) bRopeSetupFromSystem(system);
      break;
    default:
      bkPrintf("bcSystemCreate: simulation data of kind %d is none of plain, biped and rope; refused\n", data->type);
      return nullptr;
  }
  if (system) system->userContext = userContext;
  return system;
}

int bcSystemSetupFastConstraintSolver(_TBSimulationSystem* system, int flags) {
  // The new solver is made before the old one is deleted, so on failure the system keeps its
  // previous solver and its joint flags are unchanged.
  _TBConstraintSolver* solver = bcConstraintSolverCreate(nullptr, system->joint, system->noofJoints, flags, nullptr);
  if (!solver) return 0;
  if (system->constraint) bcConstraintSolverDelete(system->constraint);
  system->constraint = solver;
  for (int k = 0; k < system->noofJoints; k++) {
    _TBJoint* j = system->joint[k];
    // Fast springs are left out because they are records of another type stored in the joint
    // array, without a joint's flags.
    if (j->type != EBJOINT_FASTSPRING) bcJointSetFlags(j, BJOINTFLAG_SOFT, BJOINTFLAG_SOFT);
  }
  return 1;
}

_TBBody* bcSystemGetBody(const _TBSimulationSystem* system, unsigned int crc) {
  // Returns the first match if several bodies share a crc. The bounding body is not searched.
  for (int k = 0; k < system->noofBodies; k++)
    if (system->body[k] && system->body[k]->crc == crc) return system->body[k];
  return nullptr;
}

_TBBodyController* bcSystemGetController(const _TBSimulationSystem* system, unsigned int crc) {
  for (int k = 0; k < system->noofControllers; k++)
    if (system->controller[k] && system->controller[k]->crc == crc) return system->controller[k];
  return nullptr;
}

void bcSystemAttachToBody(_TBSimulationSystem* system, _TBBody* body, const float* offset, const float* orientation) {
  // A null body detaches the system and leaves the stored offset as it was. Attaching without an
  // offset or orientation resets that part to identity instead of keeping an earlier value.
  system->attachedBody = body;
  if (!body) return;
  Copy4(system->bodySpacePosition, offset ? offset : bIdentityVector);
  Copy4(system->bodySpaceOrientation, orientation ? orientation : bIdentityQuaternion);
}

void bcSystemDelete(_TBSimulationSystem* system) {
  // The flag makes a second delete harmless for storage the caller owns; a record from the heap is
  // freed at the end, and its pointer must not be used again.
  if (!system || (system->flags & BSIMSYSTEMFLAG_DELETED)) return;
  // The system leaves its world before anything is freed, so the world holds no links to parts
  // that are about to go. The callback follows while bodies, joints and controllers still exist.
  if (system->simulation) bcSimulationRemoveSystem(system->simulation, system);
  if (system->deleteCallback) system->deleteCallback(system);
  // Joints and controllers go before the bodies they refer to.
  for (int k = 0; k < system->noofJoints; k++) {
    _TBJoint* j = system->joint[k];
    if (!j) continue;
    // A fast spring is a record of its own, out of every world by now.
    if (j->type == EBJOINT_FASTSPRING) bkHeapFree(j);
    else bcJointDelete(j);
  }
  for (int k = 0; k < system->noofControllers; k++)
    if (system->controller[k]) bcControllerDelete(system->controller[k]);
  for (int k = 0; k < system->noofBodies; k++) {
    if (!system->body[k]) continue;
    bcBodySetActorFlags(system->body[k], 2, 2);
    bcBodyDelete(system->body[k], 1);
  }
  if (system->boundingBody) bcBodyDelete(system->boundingBody, 1);
  if (system->constraint) bcConstraintSolverDelete(system->constraint);
  if (system->extraData) bkHeapFree(system->extraData);
  DeleteNode(system->cNode);
  DeleteNode(system->cNodeAnimation);
  DeleteNode(system->cNodePhysics);
  // This one call also frees the joint and controller arrays, which lie in the same block. The
  // fields are then cleared because a record in the caller's storage outlives this function.
  if (system->body) bkHeapFree(system->body);
  system->body = nullptr;
  system->joint = nullptr;
  system->controller = nullptr;
  system->boundingBody = system->mainBody = nullptr;
  system->constraint = nullptr;
  system->extraData = nullptr;
  system->noofBodies = system->noofJoints = system->noofControllers = 0;
  if (system->flags & BSIMSYSTEMFLAG_CALLERSTORAGE) system->flags |= BSIMSYSTEMFLAG_DELETED;
  else bkHeapFree(system);
}
