// Records of the simulated node kinds for the world-script writer: the simulation object's record
// (after the prop's) and the joint node's 39 fields (after the common node record).
#pragma once
#include <stdint.h>

#include "worldScriptWriter.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

/// The simulation object's record: the prop's (without a plain prop's last integer), then its own
/// fields: the object type, then for a body the sim-body class and the
/// composite-parent switch, for a system the sim-system class, the data's name and its deploy location.
/// Type 2 (and any other) writes the type alone.
struct SimObjectRecordDesc {
  PropRecordDesc prop = NotPlain();
  int type = 2;
  EntityClassRecordDesc entityClass = AdvancedRecordDesc::NoEntityClass();
  int compositeParent = 0;
  std::string dataName = "<nomesh>";
  int deployLocation = 1;
  static PropRecordDesc NotPlain() {
    PropRecordDesc p;
    p.plainProp = false;
    return p;
  }
};
void WriteSimObjectRecord(WorldScript& out, const SimObjectRecordDesc& desc);
/// The class record with the layout CRC of its class's schema row when it gives none.
EntityClassRecordDesc WithSimClassLayout(EntityClassRecordDesc desc);

/// The flag words of the simulation classes, each flag one bit with the first the most significant;
/// the records write one token per flag.
enum : uint32_t {
  kSimBodyDisabled = 0x80000000u,
  kSimBodyNoDisable = 0x40000000u,
  kSimBodyOnlyVerticalDisable = 0x20000000u,
  kSimBodyNoGravity = 0x10000000u,
  kSimBodyNoIntegrate = 0x08000000u,
  kSimBodyNoRotation = 0x04000000u,
  kSimBodyLocked = 0x02000000u,
  kSimBodyMovingCollisions = 0x01000000u,
  kSimBodySphericalMOI = 0x00800000u,
  kSimBodyNoCSContacts = 0x00400000u,
  kSimBodyActorData = 0x00200000u,
  kSimBodyDynamicCreation = 0x00100000u,
};
enum : uint32_t {
  kSimSystemDisabled = 0x80000000u,
  kSimSystemFastConstraint = 0x40000000u,
  kSimSystemStretchActor = 0x20000000u,
  kSimSystemAddBounds = 0x10000000u,
  kSimSystemAddSkeleton = 0x08000000u,
  kSimSystemApplyInitialScale = 0x04000000u,
};
enum : uint32_t {
  kSimSystemBodyMoving = 0x80000000u,
  kSimSystemBodyNoDisable = 0x40000000u,
  kSimSystemBodyNoGravity = 0x20000000u,
  kSimSystemBodyNoIntegrate = 0x10000000u,
  kSimSystemBodyNoRotation = 0x08000000u,
  kSimSystemBodyMovingCollisions = 0x04000000u,
  kSimSystemBodySphericalMOI = 0x02000000u,
  kSimSystemBodyNoCSContacts = 0x01000000u,
};

/// The values of a sim-body class record (the item's, then the body's) before the shape's own: the two
/// collision-group words are written as 32 flag tokens each, the body flags where the record has them.
struct SimBodyValues {
  int excludeFromSimulation = 0;
  uint32_t collisionGroups = 0, excludedCollisionGroups = 0;
  int material = 0;
  float mass = 1.0f;
  int moving = 1;
  int collisionFitMode = 0, autoFitCollision = 0;
  float offset[3] = {0, 0, 0}, angle[3] = {0, 0, 0};
  uint32_t bodyFlags = 0;  // kSimBody...
  int collisionMode = 0;
  uint32_t collisionNodeCRC = 0;
  int rotationMode = 0;
  float moiMultiplier = 1.0f, gravityMultiplier = 1.0f, verticalNormalThreshold = 0.0f;
};
void WriteSimBodyValues(WorldScript& out, const SimBodyValues& v);

/// The values of a sim-system class record (the item's, then the system's) before a kind's own: a rag
/// doll's torso (radius, height, offset) or a buoyancy class's fluid and then its shape.
struct SimSystemValues {
  int excludeFromSimulation = 0;
  uint32_t collisionGroups = 0, excludedCollisionGroups = 0;
  int material = 0;
  float mass = 1.0f;
  float offset[3] = {0, 0, 0}, angle[3] = {0, 0, 0};
  uint32_t systemFlags = 0;  // kSimSystem...
  int animType = 0;
  uint32_t collisionNodeCRC = 0, attachedBodyCRC = 0;
  int collisionMode = 0;
  int externalCollision = 2;         // the physics-driven bodies meet the world
  uint32_t systemBodyFlags = kSimSystemBodyMoving;  // kSimSystemBody...
  float moiMultiplier = 1, gravityMultiplier = 1, animMassMultiplier = 1;
  float jointFriction = 0, jointSize = 0, jointDamping = 0, jointSpring = 1, rotJointSpring = 1;
};
void WriteSimSystemValues(WorldScript& out, const SimSystemValues& v);

/// A buoyancy class's fluid, after the system's values and before the shape's.
struct FluidValues {
  float level = 0, crossSection = 1, density = 997, viscosity = 1, dragCoefficient = 1;
};
void WriteFluidValues(WorldScript& out, const FluidValues& v);

/// The joint node's fields in reading order; maxForce is written only for a breakable joint.
struct JointRecordDesc {
  int jointType = 5;  // hinge
  uint32_t object1CRC = 0, systemNode1CRC = 0, object2CRC = 0, systemNode2CRC = 0;
  float offset2Position[3] = {0, 0, 0};
  int startActive = 1, constraintSolver = 1, csRotation = 0, breakable = 0, worldSpaceAxes = 0, movementSphere = 0;
  float forceMul = 1, forceMulRot = 1, dampingMul = 1, jointSize = 0, linearFriction = 0, angularFriction = 0;
  float maxForce = 0;
  float maxConstraintDist = 0;
  int body1Axis1 = 0, body1Axis2 = 1, body2Axis1 = 2;
  float minAngle = 0, maxAngle = 0, minTwist = 0, maxTwist = 0;  // degrees
  float maxDist1 = 0, maxDist2 = 0, maxDist3 = 0, minDist1 = 0, minDist2 = 0, minDist3 = 0;
  float springAngle = 0, springDist = 0, springForce = 0, torque = 0;
};
void WriteJointRecord(WorldScript& out, const JointRecordDesc& desc);

/// The nodes of a small physics scene, to hang under a simulation node: a static bounded plane
/// "Floor" facing up at y = 0, a unit box "Crate" at (0, 3, 0), and a unit box "Swing" at (2, 3, 0)
/// joined to the crate by the hinge "Hinge" at (1, 3, 0) turning about Z. Given actor names, both boxes
/// (and the floor) show that actor, lit by the lights that reach them.
std::vector<WsNode> PhysicsSceneNodes(const std::string& boxActor = "", const std::string& floorActor = "");

}  // namespace qftools
