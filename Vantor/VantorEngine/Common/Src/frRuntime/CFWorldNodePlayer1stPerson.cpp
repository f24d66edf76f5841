// The first-person player node, and the controller and camera helpers the player nodes share.
#include "frRuntime/CFWorldNodePlayer1stPerson.h"

#include <math.h>

#include "bInput/input.h"
#include "bCollision/simulationContact.h"
#include "bMaths/quat.h"
#include "feCore/CFCamera.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_DefaultVantorPlayer1stPerson.h"

namespace {

const float kDegToRad = 0.017453292f;
/// Looking up or down this far or more, the pitch is no longer taken back from the transform.
const float kPitchRereadLimit = 1.5393804f;  // 88.2 degrees
const float kHalfPi = 1.5707964f;
const float kTwoPi = 6.2831855f;
/// A contact normal with more up than this is ground.
const float kFloorNormalY = 0.7f;
/// The body state bit taken as standing on ground when the body has no ground contact.
const unsigned int kBodyStateOnGround = 0x80;

}  // namespace

// Resolves the reference lazily: the first call finds the node by CRC and stores it in ref, so
// later calls skip the search, while a failed search is tried again next time. A zero CRC, a node
// of another type or a failed cast gives null, so callers must test the result.
CFController* frPlayerController(CFWorldNode* node, TFWorldNodeRef* ref) {
  if (!ref) return nullptr;
  if (!ref->nodePtr && ref->nodeCrc && node->sector && node->sector->world)
    ref->nodePtr = node->sector->world->FindNodeByCrc(ref->nodeCrc, nullptr, 1);
  CFWorldNode* n = ref->nodePtr;
  if (!n || n->type != EFWORLDNODETYPE_CONTROLLER) return nullptr;
  CFWorldNodeController* c = dynamic_cast<CFWorldNodeController*>(n);
  return c ? c->controller : nullptr;
}

// Divides by the channel's own maximum: value 64 with maximum 128 gives 0.5. A missing controller
// or channel, an index out of range or a zero maximum reads as a stick at rest, so callers need
// not check the index first.
float frPlayerAxis(const CFController* controller, int index) {
  if (!controller || index < 0 || index >= controller->fNoofInputs || !controller->channels) return 0.0f;
  const _TBIInputChannel* ch = controller->channels[index];
  if (!ch || ch->maxValue == 0) return 0.0f;
  return (float)ch->value / (float)ch->maxValue;
}

// While a camera blend runs, the yaw comes from the shared blended transform, so steering follows
// the view between the two cameras.
float frPlayerCameraYaw() {
  if (!fCurrentCamera) return 0.0f;
  const CFTransform* view = fCurrentCamera->blendCamera ? &CFCamera::tempTransform : fCurrentCamera->transform;
  if (!view) return 0.0f;
  float x, y, z;
  bmVanillaQuatToEulerYXZ(view->orientation, &x, &y, &z);
  return y;
}

CFWorldNodePlayer1stPerson::CFWorldNodePlayer1stPerson()
    : xAng(0.0f), yAng(0.0f), inJumpState(0), wasInJumpState(0), onFloor(0) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

CFWorldNodePlayer1stPerson::~CFWorldNodePlayer1stPerson() {}

// The order matters: look angles first, then the run direction built from them, then the ground
// test, and last the jump, which needs this update's floor count.
void CFWorldNodePlayer1stPerson::Update() {
  CFWorldNodeSimulationObject::Update();
  CECDefaultVantorPlayer1stPerson* ec = dynamic_cast<CECDefaultVantorPlayer1stPerson*>(entityClass);
  CFController* controller = ec ? frPlayerController(this, &ec->controller) : nullptr;
  if (!controller || !transform || !nextTransform) return;
  const float dt = CFSystem::deltaTSeconds;

  // Near straight up or down, yaw and roll can't be told apart in the orientation, so beyond the
  // limit both kept angles are used instead of being read back.
  if (fabsf(xAng) < kPitchRereadLimit) {
    float z;
    bmVanillaQuatToEulerYXZ(transform->orientation, &xAng, &yAng, &z);
  }
  // Turn speed is in degrees per second: 90 at a 60th of a second gives 1.5 degrees at full stick.
  const float turn = ec->turnSpeed * kDegToRad * dt;
  xAng -= frPlayerAxis(controller, controller->rightStick.yAxis) * turn;
  yAng -= frPlayerAxis(controller, controller->rightStick.xAxis) * turn;
  if (xAng > kHalfPi) xAng = kHalfPi;
  if (xAng < -kHalfPi) xAng = -kHalfPi;
  // fmodf keeps the sign, so -0.1 stays -0.1 and needs the added turn to become about 6.18.
  yAng = fmodf(yAng, kTwoPi);
  if (yAng < 0.0f) yAng += kTwoPi;

  bmVanillaEulerToQuatYXZ(nextTransform->orientation, xAng, yAng, 0.0f);
  nextTransform->flags.dirtyTransform = 1;
  float moveDir[4];
  // Pitch is left out so that looking up or down doesn't slow the run; the stick's angle joins the
  // yaw, so the run vector only needs a length along -Z.
  bmVanillaEulerToQuatYXZ(moveDir, 0.0f, yAng + controller->leftStick.angle, 0.0f);
  const float run[4] = {0.0f, 0.0f, -ec->runSpeed * controller->leftStick.value, 1.0f};

  _TBBody* b = simObjectType == EFSIMOBJECT_SYSTEM ? (system ? system->boundingBody : nullptr) : body;
  if (!b || !b->simulation) {
    if (CFMovingTransform* moving = dynamic_cast<CFMovingTransform*>(transform)) {
      bmVanillaQuatRotateVector2(moving->velocityPer60th, nextTransform->orientation, run);
      moving->velocityPer60th[3] = 1.0f;
    }
    return;
  }
  float v[4];
  bmVanillaQuatRotateVector2(v, moveDir, run);

  if (onFloor > 0) --onFloor;
  bool onGround;
  if (_TBSimulationContact* c = b->groundContact) {
    // The normal's sign depends on which of the pair this body is, so it is flipped when the body
    // is not body1.
    const float up = c->body1 == b ? c->collision.normal[1] : -c->collision.normal[1];
    onGround = up > kFloorNormalY;
  } else {
    onGround = (b->state & kBodyStateOnGround) != 0;
  }
  if (onGround) {
    // onFloor is zero only after a jump, before the first landing or once the countdown has run
    // out, so brief losses of contact don't run the landing actions again.
    if (onFloor == 0 && ec->landActions) frExecCompleteActionList(ec->landActions);
    if (inJumpState) {
      float still[4] = {b->velocity[0], 0.0f, b->velocity[2], 1.0f};
      bcBodySetVelocity(b, still, EBBODYSPACEREF_WORLD);
    }
    inJumpState = 0;
    onFloor = FPLAYER_ONFLOOR_FRAMES;
  }

  float vertical = b->velocity[1];
  // onFloor equals the full count only when ground was found in this update. Upward speed in the
  // air without a jump, as from running off a ramp, is therefore removed, while climbing a slope
  // is left alone.
  if (vertical > 0.0f && !inJumpState && onFloor != FPLAYER_ONFLOOR_FRAMES) {
    vertical = 0.0f;
    float flat[4] = {b->velocity[0], 0.0f, b->velocity[2], 1.0f};
    bcBodySetVelocity(b, flat, EBBODYSPACEREF_WORLD);
  }
  const int jc = ec->jumpChannel;
  const bool pressed = jc >= 0 && jc < controller->fNoofInputs && controller->channels && controller->channels[jc] &&
                       controller->channels[jc]->edge != 0;
  // Testing the countdown rather than onGround still allows a jump for a few updates after leaving
  // an edge. Zeroing it below blocks a second jump until ground is found again.
  if (onFloor > 0 && pressed) {
    bcBodyEnable(b, 0);
    const float up[4] = {0, 1, 0, 1};
    bBodyApplyImpulse(b, ec->jumpHeight * 60.0f, up, nullptr);
    if (ec->jumpActions) frExecCompleteActionList(ec->jumpActions);
    inJumpState = 1;
    vertical = ec->jumpHeight;
    onFloor = 0;
  }
  const float target[4] = {v[0], vertical, v[2], 1.0f};
  bcBodyLerpToVelocity(b, target, 0.3f, 0);
  transform->flags.dirtyTransform = 1;
  nextTransform->flags.dirtyTransform = 1;
}
