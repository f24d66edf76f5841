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
  // What the constraint rows read and write.
  unsigned int flags;
  TBVector worldP[2];      ///< world attachment of each body, relative to its position
  TBVector worldAxis[3];
  float seperationDist[3];
  TBVector seperation, unitSeperation;
  float maxDist[3];
  int dof;
  _TBJoint* relativeTo;
  void* paramRot;
  void* paramTwist;
  float lastConstraintForce[3];
  float lastConstraintImpulse[3];
  _TBJoint* constraintGroupNext;
};

/// A rotation-cone limit (paramRot with joint flag 0x10) and a twist limit (paramTwist with 0x8).
struct _TBJointParamRotationCone {
  TBVector bodyPoint[2];
  TBVector worldPoint[2];
  TBVector seperation;
  TBVector unitSeperation;
  float seperationDist;
  float lastConstraintForce;
  float lastConstraintImpulse;
};
typedef _TBJointParamRotationCone _TBJointParamLimitedTwist;

/// Rotation-plane limits (paramRot with joint flag 0x40).
struct _TBJointParamRotationPlanes {
  TBVector worldPlane[4];
  TBVector worldImpact;
  TBVector worldPoint;
  float penetration[4];
  int collision[4];
  float lastConstraintForce[4];
  float lastConstraintImpulse[4];
};

struct _TBSimulationContact {
  _TBCollision collision;  ///< impact, normal (from the second body towards the first), penetration
  _TBBody* body1;
  _TBBody* body2;
  unsigned int flags;      ///< 0x1 live, 0x10 sticky, 0x200 handled in this solver pass
  _TBSimulationContact* constraintGroupNext;
  float lastConstraintForce, lastConstraintFrictionForce;
  float lastConstraintImpulse, lastConstraintFrictionImpulse;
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
  unsigned int flags;            ///< 0x10: no rotation in the matrix; 0x20: none in the responses
  unsigned int methodFlags;      ///< 0x1/0x2/0x4 contact forces/impulses/displacements, 0x8/0x10/0x20 joints
  unsigned int constraintFlags;  ///< 0x1 incremental, 0x2 Gauss-Seidel, 0x4 fast joints, 0x8 contacts alone, 0x10 limits
  int contacts;
  _TBSimulationContact* contact;  ///< indexed 0 to maxContactIndex
  int maxContactIndex;
  int joints;
  int matrixSize;
  float *A, *R, *A11, *v1, *X1, *a, *f, *fChange, *aChange, *friction, *inverse, *inverse2;
  int *clamped, *ignore, *solverFlags;
  TBVector *normal, *worldOffset1, *worldOffset2;
  float accelerationConstraintEpsilon, velocityConstraintEpsilon, displacementConstraintEpsilon;
};

/// The velocity of point on body1 minus that on body2 (w = 1).
void bGetRelativeVelocity(float* out, _TBSimulation* simulation, _TBBody* body1, _TBBody* body2, const float* point,
                          const _TBCollisionMesh* mesh1, const _TBCollisionMesh* mesh2);
/// The acceleration of point on body1 minus that on body2 from their accumulated forces and torques.
void bGetRelativeAcceleration(float* out, _TBSimulation* simulation, _TBBody* body1, _TBBody* body2,
                              const float* point, bool);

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
