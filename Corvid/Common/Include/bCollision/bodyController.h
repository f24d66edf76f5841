// Body controllers: small actuators on one body that add forces, torques or velocity changes every time
// the simulation sums that body's forces (aerofoils, thrusters, motors, a gearbox with an engine,
// steering, brakes, down-force, a simple mover and a user callback), and the piecewise-linear control
// graphs that wings and gearboxes read their curves from.
#pragma once
#include "bCollision/body.h"
#include "bCollision/simulationData.h"

struct _TBControlGraphKey {
  float key;
  float value;
};

/// A graph given by a function (graph flag 1): takes the context, the clamp argument and the x value.
typedef float (*TBControlGraphFunc)(void* context, int clamp, float x);

#define BCONTROLGRAPHFLAG_FUNCTION 0x1

struct _TBControlGraph {
  float scale;  ///< every value returned is multiplied by it
  int flags;    ///< BCONTROLGRAPHFLAG_
  union {
    int noofValues;
    TBControlGraphFunc function;
  };
  union {
    const _TBControlGraphKey* keys;  ///< not copied: the graph points into the caller's array
    void* functionContext;
  };
  float xmin, xmax, ymin, ymax;
};

struct _TBBodyWingControl {
  float planformArea, airDensity;
  float SpeedMultiplier;  ///< derived: 0.5 * airDensity * planformArea
  TBVector upVector, forwardVector;  ///< controller space
  _TBControlGraph* liftGraph;
  _TBControlGraph* dragGraph;
};

struct _TBBodyThrustControl {
  TBVector direction;  ///< body space (world space for the world-space kind)
  float power;
};

struct _TBBodyMotorControl {
  TBVector axis;
  float power;
};

struct _TBBodyGearBoxControl {
  TBVector axis[4];
  float acceleratorPos;
  int noofGears, gear, flags;
  float differentialRatio, maxEngineSpeed, minEngineSpeed, engineSpeed;
  float balanceFactor;
  int noofBodies;
  float maxContactSlipVel;
  float gearRatio[7];
  _TBBody* body[4];
  _TBControlGraph* torqueGraph;
};

struct _TBBodyBrakeControl {
  TBVector axis[4];
  float brakePos;
  int flags, noofBodies, brakeModel;
  float modelParms[2];
  _TBBody* body[4];
  _TBBody* referenceBody;
};

struct _TBJoint;
struct _TBBodySteeringControl {
  float steeringWheelPos;
  int noofJoints;
  int flags;
  float middleSteerAngle, steerAngleRange, steerAngle, targetSteerAngle, steerSpeed;
  int noofBodies;
  float steeringLimitLowSpeed, steeringLimitHighSpeed, highSpeedAngleRange;
  _TBJoint* joint[4];
  _TBBody* body[4];
};

struct _TBBodyDownForceControl {
  TBVector forceDirection, movementDirection;
  float minForce, maxForce, minSpeed, maxSpeed, power;
  int flags;  ///< BDOWNFORCEFLAG_
};
#define BDOWNFORCEFLAG_WORLDSPACE 0x1
#define BDOWNFORCEFLAG_ACROSS 0x2

struct _TBBodyMovementControl {
  TBVector targetPosition;
  float* wayPoints;
  int noofPositions;
  float desiredSpeed;
  int flags;  ///< BMOVEMENTFLAG_
  TBVector angularVelocity;
  float angAlternationInterval, timeToTargetPosition, velLerpFactor, angVelLerpFactor;
};
#define BMOVEMENTFLAG_ACTIVE 0x1
#define BMOVEMENTFLAG_HORIZONTAL 0x10

typedef void (*TBBodyUserControlCallback)(_TBBody* body, void* context, float timestep);
struct _TBBodyUserControl {
  TBBodyUserControlCallback callback;
  void* context;
};

// Gearbox flags.
#define BGEARBOXFLAG_AUTOMATIC 0x1
#define BGEARBOXFLAG_BALANCE 0x2
#define BGEARBOXFLAG_SPEEDFROMBODY 0x4
#define BGEARBOXFLAG_GROUNDCONTACT 0x8
#define BGEARBOXFLAG_SLIPLIMIT 0x10
#define BGEARBOXFLAG_FRONTPAIR 0x20
#define BGEARBOXFLAG_ALLFOUR 0x40
#define BGEARBOXFLAG_WOKEN 0x80

union _UBControllerParamType {
  _TBBodyWingControl wing;
  _TBBodyThrustControl thrust;
  _TBBodyDownForceControl downForce;
  _TBBodyMovementControl movement;
  _TBBodyUserControl user;
  _TBBodyMotorControl motor;
  _TBBodyGearBoxControl gearbox;
  _TBBodyBrakeControl brake;
  _TBBodySteeringControl steering;
};

// Controller flags.
#define BCONTROLLERFLAG_ENABLED 0x1
#define BCONTROLLERFLAG_OWNSGRAPHS 0x2

struct _TBBodyController {
  int flags;
  EBBodyControllerType type;
  void* context;
  unsigned int crc;
  TBVector position;
  TBQuaternion orientation;
  _TBBody* body;
  _TBBodyController* next;
  _UBControllerParamType data;
  int allocated;  ///< the record is a heap block of its own
};

/// A graph over the keys (allocated when graph is NULL; NULL when the heap has no room).
_TBControlGraph* bcControlGraphCreate(_TBControlGraph* graph, int noofValues, const _TBControlGraphKey* data,
                                      float scale);
/// Frees a graph that bcControlGraphCreate allocated.
void bcControlGraphDelete(_TBControlGraph* graph);
/// The graph's value at key times its scale: linear between keys; outside them the end value with clamp,
/// else 0.
float bcControlGraphGetValue(const _TBControlGraph* graph, float key, int clamp);
/// A controller of the kind with a copy of its parameter block (allocated when controller is NULL; NULL
/// when the heap has no room).
_TBBodyController* bcControllerCreate(_TBBodyController* controller, EBBodyControllerType type, const void* data,
                                      int flags, void* userContext);
/// Copies the kind's parameter block (zeroes it for NULL) and derives what the kind derives.
void bcControllerSetParams(_TBBodyController* controller, const void* data);
/// Stores the kind's input (power, accelerator, brake, steering wheel); wakes the body when it changed.
void bcControllerSetPower(_TBBodyController* controller, float power);
/// Detaches the controller, deletes the graphs it owns and frees the record it was allocated in.
void bcControllerDelete(_TBBodyController* controller);
/// The controller's effect on its body for this step (nothing unless it is enabled).
void bApplyControllerEffect(_TBBodyController* controller, float timestep);
/// The wing's lift and drag (world space); returns the angle of attack.
float bGetWingLiftDrag(const _TBBodyController* controller, float* liftVector, float* dragVector);
/// The down-force's speed along (or across) its movement direction and the force it gives.
void bCalculateDownForceControllerEffect(_TBBodyDownForceControl* control, _TBBody* body, float* speedInDirection,
                                         float* currentForce);
