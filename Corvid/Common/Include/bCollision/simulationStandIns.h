// Stand-in for the simulation world that bodies live in, until the world and its step are built: the
// least of the simulation record, joints, the body cache, multi-body systems and body controllers that
// the body operations read and write, and the world calls they make. The simulation module's own
// headers replace this one; the body code only uses the fields and calls declared here.
#pragma once
#include "bCollision/body.h"

struct _TBBodyCache {
  _TBBody* body;
  unsigned int flags;
  unsigned int stateIncomplete;
  unsigned int actorFlags;
};

struct _TBJoint {
  _TBBody* body1;
  _TBBody* body2;
  _TBJoint* next;          ///< circular joint list
  TBVector anchor1, anchor2;  ///< the attachment on each body (what bJointAdjustOffsets moves)
  int forceUpdates;        ///< how often bSimulationSetJointForce re-derived the joint's force
};

struct _TBMaterialPair {
  float coefficientOfDrag;
  float coefficientOfAngularDrag;
};

enum EBSimulationSystemAnimType {
  EBSIMSYSTEMANIMTYPE_ANIMATION = 0,
  EBSIMSYSTEMANIMTYPE_PHYSICS = 1,
  EBSIMSYSTEMANIMTYPE_COMBINE = 2,
};

struct _TBSimulationSystem : _TBSimulationObject {
  int type;
  int animType;
  int noofBodies;
  _TBBody** body;
  int noofJoints;
  _TBJoint** joint;
  _TBBody* boundingBody;
};

struct _TBBodyController {
  TBVector position;
  TBQuaternion orientation;
  _TBBody* body;
  _TBBodyController* next;
};

struct _TBSimulation {
  _TBCollisionSpace* space;
  _TBBody* bodyList;         ///< first body, linked through prev and next
  _TBBody* enabledBodyList;  ///< first awake body, linked through prevEnabled and nextEnabled
  _TBJoint* jointList;       ///< any joint of the circular list, or NULL
  float minSpeed;
  unsigned int createFlags;  ///< 0x80: waking a body keeps its disabledNext link
  int noofMaterials;
  _TBMaterialPair* materialPairs;  ///< noofMaterials x noofMaterials
  // The constraint solver's arrays (matrixSize rows each) and tolerances.
  int matrixSize;
  int* ignore;
};

/// Puts the body in the simulation: its lists and, unless NOCOLLISION or NONE geometry, the space.
void bcSimulationAddBody(_TBSimulation* simulation, _TBBody* body);
/// Takes the body out of the simulation (lists, collision space).
void bcSimulationRemoveBody(_TBSimulation* simulation, _TBBody* body);
void bcSimulationRemoveBodyContacts(_TBSimulation* simulation, _TBBody* body);
void bSimUpdateBodyContacts(_TBSimulation* simulation, _TBBody* body);
/// Sets or clears BBODYFLAG_ACTORDRIVEN and relinks the body (actor-driven bodies first).
void bSimulationEnsureBodyPositionInList(_TBSimulation* simulation, _TBBody* body);
void bSimulationSetJointForce(_TBSimulation* simulation, _TBJoint* joint);
void bJointAdjustOffsets(_TBJoint* joint, const float* shift1, const float* shift2);
void bGetMaterialPairProperties(_TBSimulation* simulation, int a, int b, float* coefficientOfRestitution,
                                float* coefficientOfFriction, float* coefficientOfRollingFriction, float* drag,
                                float* angularDrag, float* stickiness);
/// The system's position (its head's).
void bcSystemGetPosition(_TBSimulationSystem* system, float* position, int reference);
