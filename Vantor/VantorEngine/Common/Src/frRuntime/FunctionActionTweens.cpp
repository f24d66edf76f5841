// The engine's script actions that move, turn and scale nodes and set their velocity, and the one that
// sets a material's friction.
#include <string.h>

#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationSystem.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "FunctionActionSupport.h"
#include "qexp_FaCopyOrientation.h"
#include "qexp_FaFollowSpline.h"
#include "qexp_FaMoveNode.h"
#include "qexp_FaRotateNode.h"
#include "qexp_FaScaleNode.h"
#include "qexp_FaSetMaterialFriction.h"
#include "qexp_FaSetVelocity.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// What a rotation of a simulation object turns about.
constexpr int kRotateAroundCollisionOffset = 1;

}  // namespace

void FaMoveNode(CFFunctionActionParms* parms) {
  CFFaMoveNode* block = static_cast<CFFaMoveNode*>(parms);
  CFWorldNode* node = block->node.Node();
  if (!node || !node->nextTransform) return;
  TBVector offset = {block->vector[0], block->vector[1], block->vector[2], 1.0f};
  if (block->useNodeOrientation && node->transform)
    bmVanillaQuatRotateVector2(offset, node->transform->orientation, block->vector);
  // An attached node moves its offset from what it follows, any other node its next placement.
  CFTransform* moved = (node->attachmentInfo && node->attachmentInfo->attachOffset) ? node->attachmentInfo->attachOffset
                                                                                     : node->nextTransform;
  for (int i = 0; i < 3; ++i) moved->position[i] += offset[i];
  if (CFWorldNodeSimulationObject* object = fSimulationObject(node))
    object->UpdatePositionInSimulation(1, 0, offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
  node->nextTransform->flags.dirtyTransform = 1;
}

void FaRotateNode(CFFunctionActionParms* parms) {
  CFFaRotateNode* block = static_cast<CFFaRotateNode*>(parms);
  CFWorldNode* node = fLazyNode(block->node);
  if (!node || !node->transform || !node->nextTransform) return;
  TBQuaternion rotation, turned;
  bmVanillaEulerToQuatYXZ(rotation, block->rotation[0] * kDegreesToRadians, block->rotation[1] * kDegreesToRadians,
                          block->rotation[2] * kDegreesToRadians);
  if (block->localAxis)
    bmVanillaQuatMultiply(turned, rotation, node->transform->orientation);
  else
    bmVanillaQuatMultiply(turned, node->transform->orientation, rotation);
  bmVanillaQuatNormApprox(node->nextTransform->orientation, turned);
  if (CFWorldNodeSimulationObject* object = fSimulationObject(node))
    object->simObjectFlags.collisionRefPoint = (int)block->rotateAround == kRotateAroundCollisionOffset ? 1 : 0;
  node->nextTransform->flags.dirtyTransform = 1;
}

void FaScaleNode(CFFunctionActionParms* parms) {
  CFFaScaleNode* block = static_cast<CFFaScaleNode*>(parms);
  CFWorldNode* node = block->node.Node();
  if (!node || !node->transform || !node->nextTransform) return;
  CFTransform* next = node->nextTransform;
  bool scaled = false;
  for (int i = 0; i < 3; ++i) {
    next->scale[i] = block->absolute ? block->vector[i] : node->transform->scale[i] * block->vector[i];
    if (next->scale[i] != 1.0f) scaled = true;
  }
  next->flags.scale = scaled ? 1 : 0;
  next->flags.dirtyTransform = 1;
  node->transform->flags.scale = 1;
  node->transform->flags.dirtyTransform = 1;
}

void FaCopyOrientation(CFFunctionActionParms* parms) {
  CFFaCopyOrientation* block = static_cast<CFFaCopyOrientation*>(parms);
  CFWorldNode* to = block->destination_Node.Node();
  CFWorldNode* from = block->source_Node.Node();
  if (!to || !from || !to->nextTransform || !from->transform) return;
  for (int i = 0; i < 4; ++i) to->nextTransform->orientation[i] = from->transform->orientation[i];
  to->nextTransform->flags.dirtyTransform = 1;
}

void FaSetVelocity(CFFunctionActionParms* parms) {
  CFFaSetVelocity* block = static_cast<CFFaSetVelocity*>(parms);
  CFWorldNode* node = fLazyNode(block->node);
  if (!node || !node->transform) return;
  if (node->transform->flags.moving) {
    TBVector velocity = {block->velocity[0], block->velocity[1], block->velocity[2], 1.0f};
    if (block->useNodeOrientation) bmVanillaQuatRotateVector2(velocity, node->transform->orientation, block->velocity);
    CFMovingTransform* moving = node->movingTransform;
    for (int i = 0; i < 3; ++i) moving->velocityPer60th[i] = velocity[i] / 60.0f;
  }
  // A simulated object moves by its body or system: the velocity goes to that.
  CFWorldNodeSimulationObject* object = fSimulationObject(node);
  if (!object) return;
  const float velocity[4] = {block->velocity[0], block->velocity[1], block->velocity[2], 1.0f};
  if (_TBBody* body = fBodyOf(object)) {
    const bool anyVelocity = velocity[0] != 0.0f || velocity[1] != 0.0f || velocity[2] != 0.0f;
    // A body that does not move yet is made movable by a velocity.
    if (!(body->flags & BBODYFLAG_MOVABLE) && anyVelocity) bcBodySetFlags(body, BBODYFLAG_MOVABLE, BBODYFLAG_MOVABLE);
    bcBodySetVelocity(body, velocity, block->useNodeOrientation ? EBBODYSPACEREF_BODY : EBBODYSPACEREF_WORLD);
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(body->angularVelocity, still, sizeof still);
    memcpy(body->preIntegrateAngularVelocity, still, sizeof still);
  } else if (_TBSimulationSystem* system = fSystemOf(object)) {
    bcSystemSetVelocity(system, velocity, 1, 0);
  }
}

void FaFollowSpline(CFFunctionActionParms* parms) {
  CFFaFollowSpline* block = static_cast<CFFaFollowSpline*>(parms);
  CFWorldNode* splineNode = block->spline.Node();
  CFWorldNode* node = block->node.Node();
  if (!splineNode || splineNode->type != EFWORLDNODETYPE_SPLINE || !node || !node->nextTransform) return;
  CFWorldNodeSpline* spline = static_cast<CFWorldNodeSpline*>(splineNode);
  // The place follows the spline's own timer, so one run of the entry places the node once.
  const float t = block->initialOffset + splineNode->nodeTimer * block->trackingSpeed / 60.0f;
  TBVector point = {0.0f, 0.0f, 0.0f, 1.0f};
  float roll = 0.0f, segT = 0.0f;
  if (spline->EvalSpline(point, &roll, t, block->evalMode, block->loopMode, 0, &segT) < 0) return;
  if (block->setOrientation) {
    const float ahead = block->initialOffset + (splineNode->nodeTimer + 5.0f) * block->trackingSpeed / 60.0f;
    TBVector next = {0.0f, 0.0f, 0.0f, 1.0f};
    if (spline->EvalSpline(next, &roll, ahead, block->evalMode, block->loopMode, 0, &segT) >= 0) {
      const float direction[4] = {next[0] - point[0], next[1] - point[1], next[2] - point[2], 0.0f};
      const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
      bmVanillaDirectionToQuat(node->nextTransform->orientation, direction, up);
    }
  }
  // A simulated object is driven to the point within the frame, by its body or system; any other node
  // is placed there, and so is a body the simulation does not move (a velocity would leave it where it
  // is, off the spline).
  CFWorldNodeSimulationObject* object = fSimulationObject(node);
  _TBBody* body = fBodyOf(object);
  if (body && !(body->flags & BBODYFLAG_MOVABLE)) body = nullptr;
  _TBSimulationSystem* system = fSystemOf(object);
  if ((body || system) && node->transform) {
    // A frame in which no time passes asks for no velocity (rather than an infinite one).
    const float perFrame = CFSystem::deltaT60ths > 0.0f ? 60.0f / CFSystem::deltaT60ths : 0.0f;
    float velocity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) velocity[i] = (point[i] - node->transform->position[i]) * perFrame;
    if (node->transform->flags.moving)
      for (int i = 0; i < 3; ++i) node->movingTransform->velocityPer60th[i] = velocity[i] / 60.0f;
    if (body) {
      bcBodySetVelocity(body, velocity, EBBODYSPACEREF_WORLD);
      bcBodySetOrientation(body, node->nextTransform->orientation, EBBODYPOSREF_ORIGIN);
    } else {
      bcSystemSetVelocity(system, velocity, 1, 0);
      bcSystemSetOrientation(system, node->nextTransform->orientation, EBSIMSYSTEMPOSREF_ORIGIN, 0);
    }
  } else {
    for (int i = 0; i < 3; ++i) node->nextTransform->position[i] = point[i];
  }
  node->nextTransform->flags.dirtyTransform = 1;
}

// --- Physics ----------------------------------------------------------------------------------------------

void FaSetMaterialFriction(CFFunctionActionParms* parms) {
  CFFaSetMaterialFriction* block = static_cast<CFFaSetMaterialFriction*>(parms);
  const int material = (int)block->material;
  const int rows = (int)(sizeof bSimDefaultMaterialTable / sizeof bSimDefaultMaterialTable[0]);
  // A material the table has no row for is ignored.
  if (material < 0 || material >= rows) return;
  bSimDefaultMaterialTable[material].coefficientOfFriction = block->value;
}
