// The simulation's contacts as the body operations and the world read and write them: the persistent
// contact between two bodies, a partial step's collision records, the body cache, and the world calls
// they make (relative motion at a point, a body's contacts removed or updated). The contacts' module is
// simulationContacts.cpp; systems are in simulationSystem.h, body controllers in bodyController.h, the
// world record itself in simulation.h and the joints in joint.h.
#pragma once
#include "bCollision/body.h"
#include "bCollision/joint.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationSystem.h"

struct _TBBodyCache {
  _TBBody* body;
  unsigned int flags;
  unsigned int stateIncomplete;
  unsigned int actorFlags;
};

struct _TBSimulationContact {
  _TBCollision collision;  ///< impact, normal (from the second body towards the first), penetration
  _TBBody* body1;          ///< the movable body of the pair
  _TBBody* body2;
  _TBSimulationContact* constraintGroupNext;
  _TBSimulationContact* constraintGroupPrev;
  unsigned int flags;            ///< BSIMCONTACT_ bits
  int noofSimultaneousContacts;  ///< the size of its ring
  _TBSimulationContact* prev;
  _TBSimulationContact* next;
  TBVector relativeVelocity;
  TBVector tangent;
  TBVector originalNormal;  ///< the normal before threshold snapping
  float lastConstraintForce, lastConstraintFrictionForce;
  float lastConstraintImpulse, lastConstraintFrictionImpulse;
  TBVector offsets[2];  ///< the contact point in each body's space
  int ID;               ///< the slot's index in the world's contact array
  int duration;         ///< sub-steps the contact has lasted
  void* stickySpring;   ///< its block of sticky springs, or NULL
  /// How far apart the point lay along the normal when the contact was filled, where that is known
  /// (a corner of a box face standing off the other box); 0 when it touched.
  float separation;
};

// Contact flags.
#define BSIMCONTACT_ACTIVE 0x1u
#define BSIMCONTACT_UPDATED 0x2u
#define BSIMCONTACT_HANDLED 0x8u
#define BSIMCONTACT_LEFTALONE 0x20u
#define BSIMCONTACT_VELOCITYMEASURED 0x40u
#define BSIMCONTACT_TANGENT 0x80u
#define BSIMCONTACT_UNGROUPED 0x200u
#define BSIMCONTACT_NOTGROUPED 0x400u
#define BSIMCONTACT_SHALLOW 0x800u
#define BSIMCONTACT_REFRESHED 0x1000u
#define BSIMCONTACT_PLATFORM 0x2000u

/// Sticky-contact springs.
struct _TBStickyParams {
  int maxSprings;
  int maxContacts;
  void* spring;
};

/// One collision found in the current partial step.
struct _TBSimulationCollision {
  _TBCollision collision;
  TBVector relativeVelocity;
  unsigned int flags;  ///< BSIMCOLL_ bits
  _TBBody* body1;
  _TBBody* body2;
  _TBSimulationContact* contact;  ///< the pair's persistent contact, or NULL
};

// Collision flags.
#define BSIMCOLL_RESPONDED 0x1u
#define BSIMCOLL_VELOCITY 0x2u
#define BSIMCOLL_SWEPT 0x4u
#define BSIMCOLL_PLATFORM 0x8u
#define BSIMCOLL_MERGED 0x1000u
/// The mark on a record's own flags of a duplicate that gets no response.
#define BSIMCOLL_DUPLICATE 0x4u

/// The velocity of point on body1 minus that on body2 (w = 1).
void bGetRelativeVelocity(float* out, _TBSimulation* simulation, _TBBody* body1, _TBBody* body2, const float* point,
                          const _TBCollisionMesh* mesh1, const _TBCollisionMesh* mesh2);
/// The acceleration of point on body1 minus that on body2 from their accumulated forces and torques.
void bGetRelativeAcceleration(float* out, _TBSimulation* simulation, _TBBody* body1, _TBBody* body2,
                              const float* point, bool);

void bcSimulationRemoveBodyContacts(_TBSimulation* simulation, _TBBody* body);
void bSimUpdateBodyContacts(_TBSimulation* simulation, _TBBody* body);
