// The roller ball: a force along the left stick, turned by the camera's yaw.
#include "frRuntime/CFWorldNodeRollerBall.h"

#include "bCollision/simulationContact.h"
#include "bMaths/quat.h"
#include "feCore/CFCamera.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodePlayer1stPerson.h"
#include "qexp_FuseRollerBall.h"

namespace {

/// Stick deflections up to this (times the speed factor) push nothing.
const float kDeadZone = 0.1f;

}  // namespace

// Asks for update polling here, because the push is worked out in Update.
CFWorldNodeRollerBall::CFWorldNodeRollerBall() : useController(1), speedFactor(1.0f), controllerOverride(nullptr) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

CFWorldNodeRollerBall::~CFWorldNodeRollerBall() {}

// Runs the base update first, then turns the stick into a push on the body. An override controller
// wins over the one named by the entity class, and a missing controller, camera, simulation or
// class means no push.
void CFWorldNodeRollerBall::Update() {
  CFWorldNodeSimulationObject::Update();
  CECFuseRollerBall* ec = dynamic_cast<CECFuseRollerBall*>(entityClass);
  CFController* controller = controllerOverride ? controllerOverride
                             : ec               ? frPlayerController(this, &ec->controller)
                                                : nullptr;
  if (!useController || !controller || !fCurrentCamera || !simulationNode || !ec) return;
  const float amount = speedFactor * controller->leftStick.value;
  const float force[4] = {0.0f, 0.0f, -ec->thrust * amount, 1.0f};
  float turn[4], pushed[4];
  // The stick's angle is added to the camera's yaw, so the push follows the view and not the
  // ball's own rotation.
  bmVanillaEulerToQuatXYZ(turn, 0.0f, frPlayerCameraYaw() + controller->leftStick.angle, 0.0f);
  bmVanillaQuatRotateVector2(pushed, turn, force);
  pushed[3] = 1.0f;
  _TBBody* b = simObjectType == EFSIMOBJECT_SYSTEM ? (system ? system->boundingBody : nullptr) : body;
  // The scaled amount is tested: with a speedFactor of 0.5, a deflection of 0.15 gives 0.075 and
  // pushes nothing.
  if (amount > kDeadZone && b) bcBodyApplyForce(b, pushed, nullptr, 160, 70, 150, 127);
}
