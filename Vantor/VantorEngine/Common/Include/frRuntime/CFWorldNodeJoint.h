// The joint node: joins two simulation objects, or one object and the world, with a joint of the
// simulation library, once both objects have bodies; the joint goes into the nearest simulation node
// and is solved rigidly while the camera is near, softly beyond a distance.
#pragma once
#include "bCollision/joint.h"
#include "frRuntime/CFWorldNode.h"

class CFWorldNodeSimulationObject;

/// Flag n at 0x80000000 >> n, `constraintSolver` first.
union _TFJointFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 26;
    unsigned int startActive : 1;
    unsigned int csRotation : 1;
    unsigned int movementSphere : 1;
    unsigned int worldSpaceAxes : 1;
    unsigned int breakable : 1;
    unsigned int constraintSolver : 1;  // 0x80000000
  };
};
static_assert(sizeof(_TFJointFlags) == 4, "a flag word is 32 bits");

/// A joint made by code rather than by the world script.
struct _TJointParams {
  unsigned int object1CRC, object2CRC;
  unsigned int systemNode1CRC, systemNode2CRC;
  EBJointType jointType;
  _TFJointFlags jointFlags;
  float jointSize;
  float torque;
};

class CFWorldNodeJoint : public CFWorldNode {
 public:
  CFWorldNodeJoint();
  ~CFWorldNodeJoint() override;
  void ParseNode(CFMode_World* world) override;
  /// Pass 1: finds the objects and makes the joint.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Pass 0: the joint leaves its simulation.
  void PreShutdown(int passNumber) override;
  /// Rigid while the camera is nearer than maxConstraintDist, soft from there.
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  /// Makes the joint once both objects (or the one and the world) have bodies; nothing for a kind the
  /// node does not make or for axes outside 0..2.
  virtual void CreateJoint(CFMode_World* world);

  _TBJoint* joint;
  _TFJointFlags jointFlags;
  EBJointType jointType;
  CFWorldNodeSimulationObject* object1;
  CFWorldNodeSimulationObject* object2;
  unsigned int systemNode1CRC, systemNode2CRC;
  unsigned int object1CRC, object2CRC;
  TBVector offset2Position;
  float forceMul, forceMulRot, dampingMul;
  float jointSize;
  float linearFriction, angularFriction;
  float maxForce;
  float maxConstraintDist;
  signed char body1Axis1, body1Axis2, body2Axis1;
  float minAngle, maxAngle, minTwist, maxTwist;
  float maxDist1, maxDist2, maxDist3, minDist1, minDist2, minDist3;
  float springAngle, springDist, springForce, torque;
};
