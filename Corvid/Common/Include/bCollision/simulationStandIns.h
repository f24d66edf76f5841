// Stand-in for the parts of the simulation world not built yet: the least of contacts, the body
// cache, multi-body systems and body controllers that the body operations and the world read and write,
// and the world calls they make (body membership, contacts). The contact and system modules replace
// this file; the world record itself is in simulation.h, the joints in joint.h.
#pragma once
#include "bCollision/body.h"
#include "bCollision/joint.h"
#include "bCollision/simulation.h"

struct _TBBodyCache {
  _TBBody* body;
  unsigned int flags;
  unsigned int stateIncomplete;
  unsigned int actorFlags;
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
/// The system's position (its head's).
void bcSystemGetPosition(_TBSimulationSystem* system, float* position, int reference);
