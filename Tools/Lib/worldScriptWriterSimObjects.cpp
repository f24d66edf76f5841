// Records of the simulated node kinds (see the header).
#include "worldScriptWriterSimObjects.h"

#include "toolImage.h"
#include "worldScriptWriterEntityClasses.h"

namespace qftools {

// Writes simulated objects and joints, and builds a small scene from them. A simulation object is
// a prop record, a type and, for bodies and systems, a class record whose values the caller has
// already filled with the body or system values followed by those of the shape or kind. Before
// that class record is written, a zero layout CRC is looked up by class name in the schema; a CRC
// already given, a description marked as none or an unknown name is left unchanged.
EntityClassRecordDesc WithSimClassLayout(EntityClassRecordDesc d) {
  if (d.contentsCRC == 0 && !d.none)
    if (const WsEntityClassRow* row = WsFindEntityClassRow(d.name)) d.contentsCRC = row->contentsCRC;
  return d;
}

void WriteSimObjectRecord(WorldScript& out, const SimObjectRecordDesc& d) {
  WritePropRecord(out, d.prop);
  out.Int(d.type);
  // The type decides what follows: 0 adds a class and the composite-parent switch, 1 a class, a
  // data name and a deploy location, and any other value nothing.
  if (d.type == 0) {
    WriteEntityClassRecord(out, WithSimClassLayout(d.entityClass));
    out.Int(d.compositeParent);
  } else if (d.type == 1) {
    WriteEntityClassRecord(out, WithSimClassLayout(d.entityClass));
    out.Word(d.dataName).Int(d.deployLocation);
  }
}

namespace {

/// One token per flag of a 32-flag word, the most significant bit first.
void WriteFlagWord(WorldScript& out, uint32_t word) {
  // The order matches the flag enums, where the first flag is the top bit: 0x80000000 gives a 1
  // and then 31 zeros.
  for (int bit = 31; bit >= 0; --bit) out.Int((int)((word >> bit) & 1));
}

// Reduces the masked bit to 0 or 1; the raw result would be the bit's own value, such as
// 0x00100000.
void WriteFlag(WorldScript& out, uint32_t word, uint32_t flag) { out.Int((word & flag) ? 1 : 0); }

}  // namespace

void WriteSimBodyValues(WorldScript& out, const SimBodyValues& v) {
  // The body flags are packed in one word here but scattered through the record, so each is
  // written by name at its own place among the other values.
  const uint32_t f = v.bodyFlags;
  out.Int(v.excludeFromSimulation);
  WriteFlagWord(out, v.collisionGroups);
  WriteFlagWord(out, v.excludedCollisionGroups);
  out.Int(v.material).Float(v.mass).Int(v.moving).Int(v.collisionFitMode).Int(v.autoFitCollision);
  for (float x : v.offset) out.Float(x);
  for (float x : v.angle) out.Float(x);
  WriteFlag(out, f, kSimBodyDisabled), WriteFlag(out, f, kSimBodyNoDisable);
  WriteFlag(out, f, kSimBodyOnlyVerticalDisable);
  out.Int(v.collisionMode).Hex(v.collisionNodeCRC);
  WriteFlag(out, f, kSimBodyNoGravity), WriteFlag(out, f, kSimBodyNoIntegrate), WriteFlag(out, f, kSimBodyNoRotation);
  out.Int(v.rotationMode);
  WriteFlag(out, f, kSimBodyLocked), WriteFlag(out, f, kSimBodyMovingCollisions);
  out.Float(v.moiMultiplier);
  WriteFlag(out, f, kSimBodySphericalMOI);
  out.Float(v.gravityMultiplier);
  WriteFlag(out, f, kSimBodyNoCSContacts);
  out.Float(v.verticalNormalThreshold);
  WriteFlag(out, f, kSimBodyActorData), WriteFlag(out, f, kSimBodyDynamicCreation);
}

void WriteSimSystemValues(WorldScript& out, const SimSystemValues& v) {
  // Two separate words whose bits overlap: 0x40000000 is kSimSystemFastConstraint in f but
  // kSimSystemBodyNoDisable in b. Both enums are plain 32-bit values, so testing a flag against
  // the wrong word still compiles.
  const uint32_t f = v.systemFlags, b = v.systemBodyFlags;
  out.Int(v.excludeFromSimulation);
  WriteFlagWord(out, v.collisionGroups);
  WriteFlagWord(out, v.excludedCollisionGroups);
  out.Int(v.material).Float(v.mass);
  for (float x : v.offset) out.Float(x);
  for (float x : v.angle) out.Float(x);
  WriteFlag(out, f, kSimSystemDisabled), WriteFlag(out, f, kSimSystemFastConstraint);
  out.Int(v.animType).Hex(v.collisionNodeCRC).Hex(v.attachedBodyCRC);
  WriteFlag(out, f, kSimSystemStretchActor);
  out.Int(v.collisionMode).Int(v.externalCollision);
  WriteFlag(out, f, kSimSystemAddBounds), WriteFlag(out, f, kSimSystemAddSkeleton);
  WriteFlag(out, f, kSimSystemApplyInitialScale);
  // These six body flags are adjacent in the record; the remaining two come later, each after a
  // multiplier.
  for (uint32_t flag : {kSimSystemBodyMoving, kSimSystemBodyNoDisable, kSimSystemBodyNoGravity,
                        kSimSystemBodyNoIntegrate, kSimSystemBodyNoRotation, kSimSystemBodyMovingCollisions})
    WriteFlag(out, b, flag);
  out.Float(v.moiMultiplier);
  WriteFlag(out, b, kSimSystemBodySphericalMOI);
  out.Float(v.gravityMultiplier);
  WriteFlag(out, b, kSimSystemBodyNoCSContacts);
  out.Float(v.animMassMultiplier).Float(v.jointFriction);
  out.Float(v.jointSize).Float(v.jointDamping).Float(v.jointSpring).Float(v.rotJointSpring);
}

void WriteFluidValues(WorldScript& out, const FluidValues& v) {
  out.Float(v.level).Float(v.crossSection).Float(v.density).Float(v.viscosity).Float(v.dragCoefficient);
}

void WriteJointRecord(WorldScript& out, const JointRecordDesc& d) {
  out.Int(d.jointType).Hex(d.object1CRC).Hex(d.systemNode1CRC).Hex(d.object2CRC).Hex(d.systemNode2CRC);
  for (float f : d.offset2Position) out.Float(f);
  out.Int(d.startActive).Int(d.constraintSolver).Int(d.csRotation).Int(d.breakable).Int(d.worldSpaceAxes);
  out.Int(d.movementSphere);
  out.Float(d.forceMul).Float(d.forceMulRot).Float(d.dampingMul).Float(d.jointSize).Float(d.linearFriction);
  out.Float(d.angularFriction);
  // The breakable switch has already been written above and tells a reader whether this value is
  // present: 39 values with it, 38 without.
  if (d.breakable) out.Float(d.maxForce);
  out.Float(d.maxConstraintDist);
  out.Int(d.body1Axis1).Int(d.body1Axis2).Int(d.body2Axis1);
  out.Float(d.minAngle).Float(d.maxAngle).Float(d.minTwist).Float(d.maxTwist);
  out.Float(d.maxDist1).Float(d.maxDist2).Float(d.maxDist3).Float(d.minDist1).Float(d.minDist2).Float(d.minDist3);
  out.Float(d.springAngle).Float(d.springDist).Float(d.springForce).Float(d.torque);
}

namespace {

// Builds a complete simulation-object node for one body. The shape's values must match what
// className expects after the common body values, since nothing here checks them.
WsNode BodyNode(const char* name, const char* className, const SimBodyValues& v, const WorldScript& shape,
                const std::string& actor) {
  WsNode n;
  n.keyword = "simulation_object";
  n.name = name;
  SimObjectRecordDesc d;
  // Without an actor the LOD list stays empty, so the prop record has a LOD count of 0 and no
  // mesh.
  if (!actor.empty()) {
    d.prop.lods = {{actor, 0.0f}};
    d.prop.isDynamicLit = 1;
  }
  d.type = 0;
  // The description starts out as "no entity class"; clearing this also lets the layout CRC be
  // looked up from className.
  d.entityClass.none = false;
  d.entityClass.name = className;
  d.entityClass.kind = 1;
  WriteSimBodyValues(d.entityClass.values, v);
  // The shape's values come last because the body's values lead the class record.
  d.entityClass.values.Append(shape);
  WriteSimObjectRecord(n.kindData, d);
  return n;
}

}  // namespace

std::vector<WsNode> PhysicsSceneNodes(const std::string& boxActor, const std::string& floorActor) {
  // The floor alone is non-moving; the boxes use the default values, where moving is 1.
  SimBodyValues still;
  still.moving = 0;
  WorldScript plane;
  plane.Float(0).Float(1).Float(0).Int(1).Float(20).Float(20);
  WsNode floor = BodyNode("Floor", "SimBodyPlane", still, plane, floorActor);
  WorldScript cube;
  cube.Float(1).Float(1).Float(1).Int(0).Int(0);
  WsNode crate = BodyNode("Crate", "SimBodyBox", SimBodyValues(), cube, boxActor);
  crate.record.isStatic = 0;
  crate.record.placement.position[1] = 3;
  // Copied after the crate is fully set up, so the swing shares its body, non-static state and
  // height of 3; just the name and x change.
  WsNode swing = crate;
  swing.name = "Swing";
  swing.record.placement.position[0] = 2;
  WsNode hinge;
  hinge.keyword = "joint";
  hinge.name = "Hinge";
  hinge.record.placement.position[0] = 1;
  hinge.record.placement.position[1] = 3;
  JointRecordDesc joint;
  // The joint finds its bodies by name CRC, so these strings must stay in step with the node names
  // given above.
  joint.object1CRC = StringLwrCRC("Crate");
  joint.object2CRC = StringLwrCRC("Swing");
  // Repeats the hinge node's own position, (1, 3, 0), midway between the boxes at x = 0 and x = 2.
  joint.offset2Position[0] = 1, joint.offset2Position[1] = 3;
  // Changes the first body's axis from the default 0 to 2, the value body2Axis1 already has, so
  // both bodies turn about Z.
  joint.body1Axis1 = 2;
  WriteJointRecord(hinge.kindData, joint);
  return {floor, crate, swing, hinge};
}

}  // namespace qftools
