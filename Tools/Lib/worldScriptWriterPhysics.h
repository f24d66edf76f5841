// Records of the physics node kinds for the world-script writer: the simulation node's 33 tuning rows
// and the collision node's seven integers, each after the common node record.
#pragma once
#include "worldScriptWriter.h"

namespace qftools {

/// The simulation node's rows in reading order (defaults: a plain world of modest size).
struct SimulationRecordDesc {
  float gravity[3] = {0.0f, -9.8f, 0.0f};
  float unitMass = 1.0f;
  float subStepsPerSecond = 240.0f;
  float lowestFrameRate = 30.0f;
  int method = 2;  // impulse based
  int maxCollisions = 64;
  int disabling = 2;  // neither "no disabling" (0) nor "quick" (1)
  int noCollisionRows = 0;
  int noJointRows = 0;
  int row12 = 1;
  int maxBodies = 32;
  int maxJoints = 8;
  int maxPointsPerContact = 4;
  float unused16 = 0.0f;
  float maxSpeed = 100.0f;
  float maxAngularVelocity = 100.0f;
  float fluidViscosity = 1.81e-5f;
  float contactSpringFactor = 1.0f;
  float disableVelocity = 0.1f;
  float disableAngularVelocity = 0.5f;
  float disableAcceleration = 5.0f;
  float disableAngularAcceleration = 40.0f;
  int stableVelocity = 0;
  int thresholdsInWorldUnits = 0;
  float stableTimeOut = 0.0f;
  float stableDistance = 0.1f;
  float stableRotation = 0.1f;
  int unused30 = 0, unused31 = 0;
  int solverJoints = 0;
  int matrixSize = 0;
};
void WriteSimulationRecord(WorldScript& out, const SimulationRecordDesc& desc);

/// The collision node's seven integers: six flag switches and the branches per level.
struct CollisionNodeRecordDesc {
  int movable = 0;      // 0x1
  int autoBounds = 0;   // 0x40
  int noSelfTest = 0;   // 0x4
  int excluded = 0;     // 0x80
  int noSiblingTest = 0;  // 0x100
  int noRingTest = 0;   // 0x200
  int branchesPerLevel = 0;
};
void WriteCollisionNodeRecord(WorldScript& out, const CollisionNodeRecordDesc& desc);

}  // namespace qftools
