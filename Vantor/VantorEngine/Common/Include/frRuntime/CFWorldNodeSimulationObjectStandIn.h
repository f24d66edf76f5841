// STAND-IN for the simulation-object node kind, until the node kinds are built: the type, its actor
// (followed by attachments to one of its nodes) and the two operations the node base calls when a
// simulation object teleports or moves to another place. Replaced by the node kind's header.
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFActorResource;

class CFWorldNodeSimulationObject : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeSimulationObject()
      : CFWorldNodeAdvanced(EFWORLDNODETYPE_SIMULATIONOBJECT, EFWORLDNODESUBTYPE_FIRST), actorResource(nullptr) {}
  CFActorResource* actorResource;
  /// Moves the node's body in its simulation to the node's transform; the stand-in has no body.
  virtual void UpdatePositionInSimulation(int position, int orientation, float distanceMovedSquared) {
    (void)position, (void)orientation, (void)distanceMovedSquared;
  }
  /// Takes the body out of the simulation (1) or puts it back (0); keeps the paused flag.
  virtual void Pause(int pause, int pauseTypeIn) {
    (void)pauseTypeIn;
    paused = pause & 1;
  }
  /// Takes the body's placement after the simulation step; the stand-in has no body.
  virtual void PostSimulation() {}
  /// Puts the object's collision node or system into the ray tests' excluded group (1) or back (0).
  virtual void SetRayTestExclusion(int exclude) { (void)exclude; }
  int paused = 0;
  int pauseType = 0;
  /// collisionRefPoint: the object turns about its collision offset rather than its pivot.
  struct {
    unsigned int collisionRefPoint : 1;
  } simObjectFlags = {};  // 0: never paused by the sector
  /// Moves the node's body into the simulation of its new place; the stand-in has no body.
  virtual int fSwitchSimulation(CFWorldNode* newParent, CFWorldSector* newSector) {
    (void)newParent, (void)newSector;
    return 1;
  }
};
