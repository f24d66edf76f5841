// Stand-in for the parts of the simulation world not built yet: the least of joints, contacts, the body
// cache, multi-body systems and body controllers that the body operations and the world read and write,
// and the world calls they make (body membership, contacts, joint forces). The joint, contact and system
// modules replace this file; the world record itself is in simulation.h.
#pragma once
#include "bCollision/body.h"
#include "bCollision/simulation.h"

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
  // What the world's joint list and joint groups keep.
  _TBJoint* prev;
  int order;
  _TBSimulation* simulation;
  float springForce, springDamping;
  float springForceFactor, springDampingFactor;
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
  int ID;  ///< the slot's index in the world's contact array
};

/// Sticky-contact springs (built with contacts).
struct _TBStickyParams {
  int maxSprings;
  int maxContacts;
  void* spring;
};

/// One pair's collision in the current partial step (built with collision resolution).
struct _TBSimulationCollision {
  _TBCollision collision;
  _TBBody* body1;
  _TBBody* body2;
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

/// The velocity of point on body1 minus that on body2 (w = 1).
void bGetRelativeVelocity(float* out, _TBSimulation* simulation, _TBBody* body1, _TBBody* body2, const float* point,
                          const _TBCollisionMesh* mesh1, const _TBCollisionMesh* mesh2);
/// The acceleration of point on body1 minus that on body2 from their accumulated forces and torques.
void bGetRelativeAcceleration(float* out, _TBSimulation* simulation, _TBBody* body1, _TBBody* body2,
                              const float* point, bool);

void bcSimulationRemoveBodyContacts(_TBSimulation* simulation, _TBBody* body);
void bSimUpdateBodyContacts(_TBSimulation* simulation, _TBBody* body);
void bJointAdjustOffsets(_TBJoint* joint, const float* shift1, const float* shift2);
/// The system's position (its head's).
void bcSystemGetPosition(_TBSimulationSystem* system, float* position, int reference);
