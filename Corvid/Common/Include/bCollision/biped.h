// Ragdoll bipeds: a simulation system that turns a character's actor into a ragdoll -- a torso and
// limbs joined by nine joints, solved by the fast constraint solver, joint limits kept by springs and
// joint rotation damped -- which gets up through a get-up animation once it comes to rest lying down.
#pragma once
#include "bActor/actorInstance.h"
#include "bCollision/simulationSystem.h"

enum EBBipedState {
  EBBIPEDSTATE_NORMAL = 0,
  EBBIPEDSTATE_GETUPBLEND = 1,
  EBBIPEDSTATE_GETUP = 2,
};

enum EBBipedAction {
  EBBIPEDACTION_NONE = 0,
  EBBIPEDACTION_GETUP = 1,
};

/// The get-up parameters.
struct _TBBipedGetUpAction {
  float maxHeight;  ///< the highest torso height from which the biped may get up
  float maxTilt;    ///< radians: the largest angle between the torso's z axis and the world vertical
  float reserved[2];
  _TBActorAnimSegment* faceDownSegment;  ///< played when the torso's z axis points downwards
  _TBActorAnimSegment* faceUpSegment;    ///< played when it points upwards
  int animDelta;                         ///< passed to the animation queue
};

/// The number of joints a biped is built of; its joint passes never go beyond them.
#define BBIPED_JOINTS 9

struct _TBBiped {
  _TBSimulationSystem system;  ///< body 0 is the torso
  int state;                   ///< EBBipedState
  float timer;                 ///< seconds before the get-up check may fire
  int actionType;              ///< EBBipedAction
  _TBBipedGetUpAction* action;
};

/// The record sizes of the biped kind (its header and its own block).
extern const int bBipedSystemSize, bBipedExtraSize;

void bBipedSetupFromSystem(_TBSimulationSystem* system);
void bBipedSolveConstraints(_TBSimulationSystem* system, float timestep);
void bBipedUpdateJoints(_TBSimulationSystem* system, float timestep);
void bBipedJointUpdateActorNodes(_TBJoint* joint, _TBActorInstance* actorInstance);
void bBipedGetUpTimeoutCheck(_TBSimulationSystem* system, float timeStep);
/// The torso's disable callback: starts the get-up.
void bBipedReadyToGetUp(_TBSimulation* simulation, _TBBody* torsoBody);
void bBipedGetUp(_TBBody* torsoBody);
int bBipedGotUpCallback(EBQueueCallbackReason reason, _TBActorInstance* actorInstance, _TBActorAnimSegment* segment,
                        void* parameters);
