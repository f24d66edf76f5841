// The roller ball: a simulation object pushed by a force in the left stick's direction, relative to the
// camera.
#pragma once
#include "frRuntime/CFWorldNodeSimulationObject.h"

class CFController;

class CFWorldNodeRollerBall : public CFWorldNodeSimulationObject {
 public:
  CFWorldNodeRollerBall();
  ~CFWorldNodeRollerBall() override;
  void Update() override;

  int useController;
  float speedFactor;
  CFController* controllerOverride;  // used in place of the class's controller node when set
};
