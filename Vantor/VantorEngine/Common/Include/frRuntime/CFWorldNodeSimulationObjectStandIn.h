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
  /// Moves the node's body into the simulation of its new place; the stand-in has no body.
  virtual int fSwitchSimulation(CFWorldNode* newParent, CFWorldSector* newSector) {
    (void)newParent, (void)newSector;
    return 1;
  }
};
