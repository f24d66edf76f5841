// Multi-body simulation systems: a group of bodies, joints and controllers handled as one object -- a
// ragdoll bound to a character's skeleton, a vehicle, a rope, a jointed prop -- built from simulation
// data ("SIMD"), optionally bound to an actor instance and optionally carrying a fast constraint solver
// for its joints; and the system in a world: adding and removing, placing and turning it, its flags,
// its animation types (animation-driven, blended or physics-driven, for all bodies or one branch), its
// mass multiplier and its scale.
#pragma once
#include "bCollision/body.h"
#include "bCollision/bodyController.h"
#include "bCollision/fastSolver.h"
#include "bCollision/joint.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationData.h"

enum EBSimulationSystemType {
  EBSIMSYSTEM_SYSTEM = 0,
  EBSIMSYSTEM_BIPED = 1,
  EBSIMSYSTEM_ROPE = 2,
  EBSIMSYSTEM_CLOTH = 3,
  EBSIMSYSTEM_SOFTBODY = 4,
  EBSIMSYSTEM_PARTICLE = 5,
  EBSIMSYSTEM_BUOYANCY = 6,
};

enum EBSimulationSystemAnimType {
  EBSIMSYSTEMANIMTYPE_ANIMATION = 0,
  EBSIMSYSTEMANIMTYPE_COMBINE = 1,
  EBSIMSYSTEMANIMTYPE_BLENDJOINTS = 2,
  EBSIMSYSTEMANIMTYPE_BLENDBODY = 3,
  EBSIMSYSTEMANIMTYPE_BLENDBODYPOSITIONONLY = 4,
  EBSIMSYSTEMANIMTYPE_BLENDBODYORIENTATIONONLY = 5,
  EBSIMSYSTEMANIMTYPE_PHYSICS = 6,
};

enum EBSimulationSystemPositionRefType {
  EBSIMSYSTEMPOSREF_ORIGIN = 0,      ///< the actor origin of the system
  EBSIMSYSTEMPOSREF_SYSTEMROOT = 1,  ///< the first body, or the bounding body
  EBSIMSYSTEMPOSREF_SET = 2,         ///< the stored position and orientation only
};

// System flags.
#define BSIMSYSTEMFLAG_ALLFIXED 0x20u        ///< creation: every joint is made a fixed joint
#define BSIMSYSTEMFLAG_RAWOFFSETS 0x40u      ///< creation: joint anchors are used as stored
#define BSIMSYSTEMFLAG_BOUNDINGBODY 0x100u   ///< simulate the system through its bounding body
#define BSIMSYSTEMFLAG_BODIES 0x200u         ///< simulate the individual bodies
#define BSIMSYSTEMFLAG_JOINTACTORPOSITION 0x800u
#define BSIMSYSTEMFLAG_OWNSOLVER 0x1000u     ///< in physics the joints are left to the system's own solver
#define BSIMSYSTEMFLAG_JOINTSINWORLD 0x10000u
#define BSIMSYSTEMFLAG_SCALED 0x20000u       ///< a scale other than 1 has been applied
#define BSIMSYSTEMFLAG_DELETED 0x40000000u
#define BSIMSYSTEMFLAG_CALLERSTORAGE 0x80000000u

struct _TBSimulationSystem;
typedef int (*TBSystemMoveCallback)(_TBSimulationSystem* system, const float* position, int reference);
typedef int (*TBSystemRotateCallback)(_TBSimulationSystem* system, const float* orientation, int reference);
typedef void (*TBSystemDeleteCallback)(_TBSimulationSystem* system);

struct _TBSimulationSystem : _TBSimulationObject {
  int type;  ///< EBSimulationSystemType
  unsigned int flags;  ///< BSIMSYSTEMFLAG_; 0x4: bodies bound to the same or related actor nodes do not collide
  int animType;  ///< EBSimulationSystemAnimType
  float actorImpulseFraction;  ///< the share of an animation impulse its bodies take (negative: the world's)
  int noofBodies, noofJoints, noofControllers;
  TBVector actorToRoot;          ///< the root actor node relative to the actor origin
  TBVector rootToBody0;          ///< from that node to the first body, in the first body's frame
  TBVector actorToBoundingBody;  ///< the bounding body relative to the system origin
  TBVector bodySpacePosition;
  TBQuaternion bodySpaceOrientation;
  _TBCollisionAABox worldBoundingBoxPhysics, worldBoundingBoxAnimation;
  float animBodyMassMultiplier;
  float scale;
  _TBSimulationSystem* prev;  ///< links of the world's circular list, whose sentinel is systemList
  _TBSimulationSystem* next;
  _TBBody** body;  ///< the member arrays, in one allocation
  _TBJoint** joint;
  _TBBodyController** controller;
  _TBConstraintSolver* constraint;
  _TBBody* mainBody;
  _TBBody* boundingBody;
  void* extraData;
  _TBActorInstance* actorInstance;
  void* userContext;
  _TBBody* attachedBody;
  _TBCollisionNode* cNodePhysics;
  _TBCollisionNode* cNodeAnimation;
  TBSystemMoveCallback moveCallback;
  TBSystemRotateCallback rotateCallback;
  TBSystemDeleteCallback deleteCallback;
};

/// The animation type a new system starts in (physics unless changed).
extern int bSimSystemDefaultAnimType;

// --- Creation and deletion ---
/// A system built from the data (allocated when system is NULL); NULL when the data's kind is none of
/// plain, biped and rope, or when the heap cannot hold a part of it (nothing is kept then).
_TBSimulationSystem* bcSystemCreate(_TBSimulationSystem* system, _TBSimulationData* data, int flags, float mass,
                                    _TBActorInstance* actorInstance, int defaultMaterial, void* userContext,
                                    float scale);
_TBSimulationSystem* bSystemCreate(_TBSimulationSystem* system, int systemType, int systemSize,
                                   _TBSimulationData* data, int flags, float mass, _TBActorInstance* actorInstance,
                                   int defaultMaterial, void* userContext, float scale);
/// Prepares the record and its member array (and the extended kinds' block); NULL when the heap has no room.
_TBSimulationSystem* bSimulationSystemCreate(_TBSimulationSystem* system, int type, int headerSize, int extraSize,
                                             int noofBodies, int noofJoints, int noofControllers, int flags);
/// The building steps; each returns 0 when the heap ran out (what it made stays in the member arrays
/// for bcSystemDelete).
int bSimulationSystemCreateBodies(_TBSimulationSystem* system, _TBSimulationData* data, int flags, float mass,
                                  _TBActorInstance* actorInstance, int defaultMaterial, void* userContext);
int bSimulationSystemCreateJoints(_TBSimulationSystem* system, _TBSimulationData* data, int flags,
                                  _TBActorInstance* actorInstance, void* userContext);
int bSimulationSystemCreateControllers(_TBSimulationSystem* system, _TBSimulationData* data, int flags,
                                       void* userContext);
/// Gives the system a fast solver over its joints (which become soft); 0 when the heap has no room.
int bcSystemSetupFastConstraintSolver(_TBSimulationSystem* system, int flags);
/// The first member whose name CRC matches, or NULL.
_TBBody* bcSystemGetBody(const _TBSimulationSystem* system, unsigned int crc);
_TBBodyController* bcSystemGetController(const _TBSimulationSystem* system, unsigned int crc);
void bcSystemAttachToBody(_TBSimulationSystem* system, _TBBody* body, const float* offset, const float* orientation);
void bcSystemDelete(_TBSimulationSystem* system);

/// The 13-key engine torque curve of gearboxes (engine speed, torque).
extern const _TBControlGraphKey engineTorqueData[13];

// --- In a world ---
void bcSimulationAddSystem(_TBSimulation* sim, _TBSimulationSystem* system, _TBBody* parent = nullptr,
                           _TBCollisionNode* parentNode = nullptr);
void bSimulationAddSystem(_TBSimulation* sim, _TBSimulationSystem* system, _TBBody* parent,
                          _TBCollisionNode* parentNode);
void bcSimulationRemoveSystem(_TBSimulation* sim, _TBSimulationSystem* system);
void bSimulationRemoveSystem(_TBSimulation* sim, _TBSimulationSystem* system);

void bcSystemGetPosition(const _TBSimulationSystem* system, float* position, int reference);
/// 1, or 0 when the move hook refuses.
int bcSystemSetPosition(_TBSimulationSystem* system, const float* position, int reference, int stop,
                        int onlyAnimDriven);
void bcSystemGetOrientation(const _TBSimulationSystem* system, float* orientation, int reference);
/// 1, or 0 when the rotate hook refuses.
int bcSystemSetOrientation(_TBSimulationSystem* system, const float* orientation, int reference, int onlyAnimDriven);
void bcSystemSetVelocity(_TBSimulationSystem* system, const float* velocity, int zeroAngular,
                         int preserveRelativeVelocities);
void bcSystemSetCollisionGroups(_TBSimulationSystem* system, int groupMask, int groups, int excludeMask, int exclude,
                                int updateParents);
void bcSystemSetFlags(_TBSimulationSystem* system, unsigned int flagMask, unsigned int newStates);
void bSystemSetBodyFlags(_TBSimulationSystem* system, int flags, _TBBody* body);
void bSystemSetJointFlags(_TBSimulationSystem* system, int flags, _TBJoint* joint);
void bcSystemSetAnimType(_TBSimulationSystem* system, int animType, _TBBody* startBody);
void bcSystemEnable(_TBSimulationSystem* system, int force);
void bcSystemDisable(_TBSimulationSystem* system, int noEnable, int force);
void bcSystemSetAnimBodyMassMultiplier(_TBSimulationSystem* system, float multiplier);
void bcSystemReplaceTorso(_TBSimulationSystem* system, float radius, float height, const float* offset);
void bcSystemSetJointFriction(_TBSimulationSystem* system, float friction);
void bcSystemSetJointSpringFactors(_TBSimulationSystem* system, float linearForce, float linearDamping,
                                   float rotForce, float rotDamping, float twistForce, float twistDamping);
void bSimulationSystemSetScale(_TBSimulationSystem* system, float scale);
/// Whether the body follows its actor's animation (actor data with flags & 0x12 == 0x2).
bool bSystemBodyIsAnimationDriven(const _TBBody* body);
