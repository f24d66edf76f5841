// The third-person player node.
#include "frRuntime/CFWorldNodePlayer3rdPerson.h"

#include <math.h>

#include "bActor/actorInstance.h"
#include "bActor/animTree.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCamera.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodePlayer1stPerson.h"
#include "qexp_DefaultVantorPlayer3rdPerson.h"

namespace {

const float kTwoPi = 6.2831855f;
/// The input channel of the jump button.
const int kJumpChannel = 7;
const float kJumpVelocityY = 500.0f;
const unsigned int kBlendScope = 0x1000;

}  // namespace

// Walk peaks at half speed: 0.25 gives idle 0.5 and walk 0.5, 0.5 gives walk alone, and 0.75 gives
// walk 0.5 and run 0.5. For s from 0 to 1 the three weights add up to 1.
void frPlayer3rdPersonBlends(float s, float* idle, float* walk, float* run) {
  if (s >= 0.5f) {
    const float t = 2.0f * (s - 0.5f);
    *idle = 0.0f, *walk = 1.0f - t, *run = t;
  } else {
    *run = 0.0f, *walk = 2.0f * s, *idle = 1.0f - 2.0f * s;
  }
}

CFWorldNodePlayer3rdPerson::CFWorldNodePlayer3rdPerson()
    : move(nullptr), idle(nullptr), walk(nullptr), run(nullptr), actorResCallback(nullptr) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  SetCharacter(1, 1, 1, 1);
}

CFWorldNodePlayer3rdPerson::~CFWorldNodePlayer3rdPerson() {}

CFActorResource* CFWorldNodePlayer3rdPerson::CreateActorResource(unsigned int pakCRC, char* actorName) {
  CFActorResource* actor = CFWorldNodeSimulationObject::CreateActorResource(pakCRC, actorName);
  // The node passes itself as context because the callback is static and has no other way to reach
  // it.
  if (actor) actorResCallback = actor->AddCallback(nullptr, fActorCallback, this);
  return actor;
}

// Keeps the four animation node pointers in step with the actor: they are built when it has loaded
// and dropped when it unloads.
void CFWorldNodePlayer3rdPerson::fActorCallback(EFResourceClientReason reason, CFResourceClient* client,
                                                CFResourceClient*, void* context) {
  CFWorldNodePlayer3rdPerson* self = static_cast<CFWorldNodePlayer3rdPerson*>(context);
  if (reason == EFRESOURCECLIENTREASON_REQUIREMENT_UNLOADED) {
    // Update returns early while move is null, so clearing it here keeps the blends from touching
    // nodes of an unloaded actor.
    self->move = self->idle = self->walk = self->run = nullptr;
    return;
  }
  if (reason != EFRESOURCECLIENTREASON_REQUIREMENT_LOADED) return;
  CFAnimTreeActorResource* actor = dynamic_cast<CFAnimTreeActorResource*>(client);
  CECDefaultVantorPlayer3rdPerson* ec = dynamic_cast<CECDefaultVantorPlayer3rdPerson*>(self->entityClass);
  if (!actor || !ec) return;
  // The state node comes first because the three animations are attached beneath it.
  self->move = actor->AttachStateNode(nullptr, (int)bkStringCRC("move", 0), 0);
  self->idle = actor->AttachAnimationNodeOfType(self->move, ec->breatheAnim.attributeCRC, 1.0f, 0.0f, 0, -1);
  self->walk = actor->AttachAnimationNodeOfType(self->move, ec->walkAnim.attributeCRC, 1.0f, 0.0f, 0, -1);
  self->run = actor->AttachAnimationNodeOfType(self->move, ec->runAnim.attributeCRC, 1.0f, 0.0f, 0, -1);
}

// The actor's own turn is applied first, then the stick's, and the velocity is built from the
// resulting heading. The same speed factor s drives both the movement and the animation blend.
void CFWorldNodePlayer3rdPerson::Update() {
  CFWorldNodeSimulationObject::Update();
  CECDefaultVantorPlayer3rdPerson* ec = dynamic_cast<CECDefaultVantorPlayer3rdPerson*>(entityClass);
  CFController* controller = ec ? frPlayerController(this, &ec->controller) : nullptr;
  if (!controller || !move || !transform || !nextTransform) return;
  const _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  if (instance) {
    float q[4];
    // Adds the rotation carried by the animation before the yaw is read, so the steering below
    // continues from it.
    bmVanillaQuatMultiply(q, nextTransform->orientation, instance->motionOrientation);
    for (int k = 0; k < 4; ++k) nextTransform->orientation[k] = q[k];
  }
  float x, yaw, z;
  bmVanillaQuatToEulerYZX(nextTransform->orientation, &x, &yaw, &z);
  const float oldYaw = yaw;
  float s;
  // Without camera steering, stick x turns the player and stick y drives along the heading.
  // angleLerp is then in turns per second: 0.5 at full stick is half a turn each second.
  if (!ec->cameraRelative) {
    s = -frPlayerAxis(controller, controller->leftStick.yAxis);
    yaw -= frPlayerAxis(controller, controller->leftStick.xAxis) * ec->angleLerp * kTwoPi * CFSystem::deltaTSeconds;
  } else {
    s = controller->leftStick.value;
    // With the stick at rest the last heading is kept; otherwise the player would swing round with
    // the camera while standing.
    if (s > 0.0f) {
      const float target = bmVanillaAngularLimit(frPlayerCameraYaw() + controller->leftStick.angle);
      // The power makes the easing independent of the frame rate: with angleLerp 0.1, one 60th
      // covers 0.1 of the angle and two cover 1 - 0.81 = 0.19, the same as two single steps.
      yaw = bmVanillaAngleSlerp(yaw, target, 1.0f - powf(1.0f - ec->angleLerp, CFSystem::deltaT60ths));
    }
  }
  // Rebuilding the orientation from yaw alone drops pitch and roll, so it happens only when the
  // steering changed the heading.
  if (yaw != oldYaw) {
    bmVanillaEulerToQuatXYZ(nextTransform->orientation, 0.0f, yaw, 0.0f);
    nextTransform->flags.dirtyTransform = 1;
  }
  const float forward[4] = {0.0f, 0.0f, -ec->runSpeed * s, 1.0f};
  float v[4];
  bmVanillaQuatRotateVector2(v, nextTransform->orientation, forward);
  v[3] = 1.0f;
  // Without a simulation node the transform is moved directly and takes its velocity per 60th of a
  // second, so 300 becomes 5. Otherwise the character gets the undivided velocity.
  if (!simulationNode) {
    CFMovingTransform* moving = dynamic_cast<CFMovingTransform*>(transform);
    if (moving && !transform->flags.motionBone)
      for (int k = 0; k < 3; ++k) moving->velocityPer60th[k] = v[k] / 60.0f;
  } else {
    Character_SetInputVelocity(v, 0);
  }
  const bool pressed = kJumpChannel < controller->fNoofInputs && controller->channels &&
                       controller->channels[kJumpChannel] && controller->channels[kJumpChannel]->edge != 0;
  // Needs a body underfoot and no jump in progress, so a press in the air does nothing.
  if (character && character->groundContactBody && pressed && !character->characterFlags.jumping) {
    const float up[4] = {0.0f, kJumpVelocityY, 0.0f, 1.0f};
    Character_SetVelocity(up, 1, 0);
  }
  float bIdle, bWalk, bRun;
  frPlayer3rdPersonBlends(s, &bIdle, &bWalk, &bRun);
  // Each pointer is tested alone because an animation may have failed to attach while move exists.
  if (idle) baAnimTreeSetNodeBlend(idle, bIdle, 0.1f, -1.0f, kBlendScope);
  if (walk) baAnimTreeSetNodeBlend(walk, bWalk, 0.2f, -1.0f, kBlendScope);
  if (run) baAnimTreeSetNodeBlend(run, bRun, 0.2f, -1.0f, kBlendScope);
  transform->flags.dirtyTransform = 1;
  nextTransform->flags.dirtyTransform = 1;
}
