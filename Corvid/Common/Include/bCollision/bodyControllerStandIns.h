// Stand-in for the body controllers until their module lands: the controller record with the parameter
// blocks that multi-body systems build (motor, gearbox, brake, steering), the control graph the gearbox
// keeps its torque curve in, and creation and deletion. Controllers have no effect yet (see
// bApplyControllerEffect); the controller module replaces this file.
#pragma once
#include "bCollision/body.h"
#include "bCollision/simulationData.h"

struct _TBControlGraphKey {
  float key;
  float value;
};

struct _TBControlGraph {
  float scale;
  int flags;
  int noofValues;
  const _TBControlGraphKey* keys;  ///< not copied: the graph points into the caller's array
  float xmin, xmax, ymin, ymax;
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

union _UBControllerParamType {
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
void bcControlGraphDelete(_TBControlGraph* graph);
/// A controller of the kind with a copy of its parameter block (allocated when controller is NULL; NULL
/// when the heap has no room).
_TBBodyController* bcControllerCreate(_TBBodyController* controller, EBBodyControllerType type, const void* data,
                                      int flags, void* userContext);
/// Detaches the controller, deletes the graphs it owns and frees the record it was allocated in.
void bcControllerDelete(_TBBodyController* controller);
