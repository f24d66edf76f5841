// The first-person player node: a simulation object steered by a controller node's sticks, looking
// with the right stick and walking with the left, jumping with a button while on the ground (or just
// off it).
#pragma once
#include "frRuntime/CFWorldNodeSimulationObject.h"

class CFController;

/// Frames after the last ground contact in which a jump is still allowed, plus one.
#define FPLAYER_ONFLOOR_FRAMES 8

class CFWorldNodePlayer1stPerson : public CFWorldNodeSimulationObject {
 public:
  CFWorldNodePlayer1stPerson();
  ~CFWorldNodePlayer1stPerson() override;
  void Update() override;

  float xAng, yAng;  // pitch and yaw, radians
  signed char inJumpState, wasInJumpState;
  signed char onFloor;  // counts down from FPLAYER_ONFLOOR_FRAMES after the last ground contact
};

/// The controller of the controller node that the reference names (resolved once through the world);
/// null without one.
CFController* frPlayerController(CFWorldNode* node, struct TFWorldNodeRef* ref);
/// The value of channel index of the controller as a fraction of its full value; 0 for no channel.
float frPlayerAxis(const CFController* controller, int index);
/// The camera's yaw: of its transform, or of the shared blended view while the camera blends.
float frPlayerCameraYaw();
