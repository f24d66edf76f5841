// The engine's script actions and condition on the simulation: collision, joints, gravity and exclusion
// of simulation objects, a system's gearbox torque, and whether an object is in contact.
#include "bCollision/body.h"
#include "bInput/input.h"
#include "bCollision/bodyController.h"
#include "bCollision/joint.h"
#include "bCollision/simulationContact.h"
#include "bCollision/simulationSystem.h"
#include "bKernel/crc.h"
#include "frRuntime/CFWorldNodeJoint.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "FunctionActionSupport.h"
#include "qexp_FaEnableCollision.h"
#include "qexp_FaEnableJoint.h"
#include "qexp_FaExcludeFromSimulation.h"
#include "qexp_FaSetGearboxTorque.h"
#include "qexp_FaSetGravityMultiplier.h"
#include "qexp_FaSetSystemControllerPower.h"
#include "qexp_FaSetSystemControllerPowerFromInput.h"
#include "qexp_FfIsInContact.h"

namespace {

// A body's state bit: it touches something this step.
constexpr unsigned int kInContact = 0x80u;
// A ground contact counts when its normal's y is above this.
constexpr float kGroundNormalY = 0.7f;
// The body and system flag that keeps a body out of collisions.
constexpr unsigned int kNoCollision = 0x2u;

/// The reference's node when it is a simulation object, else null.
CFWorldNodeSimulationObject* fSimObject(TFWorldNodeRef& ref) { return fSimulationObject(fLazyNode(ref)); }

/// Whether the body touches anything, or with groundOnly stands on ground.
bool fBodyInContact(const _TBBody* body, bool groundOnly) {
  // A null body counts as touching nothing, which lets the loop over a system's bodies pass empty
  // slots straight in.
  if (!body) return false;
  if (!groundOnly) return (body->state & kInContact) != 0;
  // No ground contact at all gives false. For a unit normal, a y above 0.7 means a surface tilted
  // less than about 45.6 degrees, so a wall with y near 0 does not count as ground.
  return body->groundContact && body->groundContact->collision.normal[1] > kGroundNormalY;
}

/// The controller of that name in the reference's system, or null.
_TBBodyController* fSystemController(TFWorldNodeRef& ref, unsigned int name) {
  // Each step takes null from the one before, so a node that is absent, of another type or a
  // single body ends as a null system, and no controller is looked up.
  _TBSimulationSystem* system = fSystemOf(fSimObject(ref));
  return system ? bcSystemGetController(system, name) : nullptr;
}

}  // namespace

CFWorldNodeSimulationObject* fSimulationObject(CFWorldNode* node) {
  // The type tag is checked before the downcast, and a null node passes through as null, so
  // callers can hand over a lookup result untested.
  return node && node->type == EFWORLDNODETYPE_SIMULATIONOBJECT ? static_cast<CFWorldNodeSimulationObject*>(node)
                                                               : nullptr;
}

_TBBody* fBodyOf(const CFWorldNodeSimulationObject* o) {
  // simObjectType decides whether body or system may be read. An object matches at most one of the
  // two kinds, so the actions try fBodyOf first and fSystemOf second.
  return o && o->simObjectType == EFSIMOBJECT_BODY ? o->body : nullptr;
}
_TBSimulationSystem* fSystemOf(const CFWorldNodeSimulationObject* o) {
  return o && o->simObjectType == EFSIMOBJECT_SYSTEM ? o->system : nullptr;
}

void FaEnableCollision(CFFunctionActionParms* parms) {
  CFFaEnableCollision* block = static_cast<CFFaEnableCollision*>(parms);
  CFWorldNodeSimulationObject* o = fSimObject(block->nodeName);
  // The flag forbids collisions, so the sense is turned round: enabling passes 0 as the new state
  // and disabling passes 0x2.
  const unsigned int state = block->enabled ? 0u : kNoCollision;
  if (_TBBody* body = fBodyOf(o))
    bcBodySetFlags(body, kNoCollision, state);
  else if (_TBSimulationSystem* system = fSystemOf(o))
    bcSystemSetFlags(system, kNoCollision, state);
}

void FaEnableJoint(CFFunctionActionParms* parms) {
  CFFaEnableJoint* block = static_cast<CFFaEnableJoint*>(parms);
  CFWorldNode* node = fLazyNode(block->nodeName);
  if (!node || node->type != EFWORLDNODETYPE_JOINT) return;
  // The cast is checked as well as the tag, so a node tagged as a joint but of another class gives
  // null and is left alone.
  CFWorldNodeJoint* jointNode = dynamic_cast<CFWorldNodeJoint*>(node);
  if (!jointNode) return;
  // A joint that exists is switched at once; otherwise the wish is stored on the node.
  if (jointNode->joint)
    bcJointSetFlags(jointNode->joint, 1, block->enabled != 0);
  else
    jointNode->jointFlags.startActive = (unsigned int)block->enabled & 1u;  // the joint starts so when made
}

void FaSetGravityMultiplier(CFFunctionActionParms* parms) {
  CFFaSetGravityMultiplier* block = static_cast<CFFaSetGravityMultiplier*>(parms);
  CFWorldNodeSimulationObject* o = fSimObject(block->nodeName);
  if (_TBBody* body = fBodyOf(o)) {
    body->gravityMultiplier = block->gravityMultiplier;
  } else if (_TBSimulationSystem* system = fSystemOf(o)) {
    // The multiplier belongs to each body, so a system has to be walked. Slots in the array can be
    // null and are skipped.
    for (int i = 0; i < system->noofBodies; ++i)
      if (system->body[i]) system->body[i]->gravityMultiplier = block->gravityMultiplier;
    // The bounding body is held apart from the body array, so the loop does not cover it and it
    // needs its own write.
    if (system->boundingBody) system->boundingBody->gravityMultiplier = block->gravityMultiplier;
  }
}

void FaExcludeFromSimulation(CFFunctionActionParms* parms) {
  CFFaExcludeFromSimulation* block = static_cast<CFFaExcludeFromSimulation*>(parms);
  CFWorldNodeSimulationObject* o = fSimObject(block->nodeName);
  // An object whose simulation counterpart is null is skipped, so the exclusion is not remembered
  // for later.
  if (o && o->object) o->ExcludeFromSimulation(block->exclude);
}

void FaSetGearboxTorque(CFFunctionActionParms* parms) {
  CFFaSetGearboxTorque* block = static_cast<CFFaSetGearboxTorque*>(parms);
  _TBSimulationSystem* system = fSystemOf(fSimObject(block->node));
  if (!system) return;
  // The controller is found by the CRC of the fixed name "gearbox", so a gearbox under another
  // name is not affected.
  _TBBodyController* gearbox = bcSystemGetController(system, bkStringCRC("gearbox", 0));
  // The name alone does not prove the kind: the type must match before data is read as a gearbox,
  // and the graph pointer may be null. The torque is written as the graph's scale, leaving its
  // other members untouched.
  if (gearbox && gearbox->type == EBBODYCONTROLLER_GEARBOX && gearbox->data.gearbox.torqueGraph)
    gearbox->data.gearbox.torqueGraph->scale = block->torque;
}

void FaSetSystemControllerPower(CFFunctionActionParms* parms) {
  CFFaSetSystemControllerPower* block = static_cast<CFFaSetSystemControllerPower*>(parms);
  // An unknown controller name leaves the system unchanged.
  if (_TBBodyController* controller = fSystemController(block->systemNode, block->sysControllerName))
    bcControllerSetPower(controller, block->power);
}

void FaSetSystemControllerPowerFromInput(CFFunctionActionParms* parms) {
  CFFaSetSystemControllerPowerFromInput* block = static_cast<CFFaSetSystemControllerPowerFromInput*>(parms);
  _TBBodyController* controller = fSystemController(block->systemNode, block->sysControllerName);
  const _TBIInputChannel* channel = fControllerChannel(block->controllerNode, block->inputChannel);
  // Both lookups must succeed before anything is written, so an absent channel keeps the last
  // power and gear.
  if (!controller || !channel) return;
  float value = fChannelFraction(channel);
  if (controller->type == EBBODYCONTROLLER_GEARBOX) {
    // Back on the stick is reverse (gear 1) at the stick's magnitude; forward is gear 0.
    controller->data.gearbox.gear = value <= 0.0f ? 1 : 0;
    // The sign may be dropped only after the gear is chosen from it: -0.6 selects gear 1 with
    // power 0.6, while 0.4 selects gear 0 with power 0.4. A value of 0 selects gear 1 with power
    // 0.
    if (value < 0.0f) value = -value;
  }
  // Controllers that are not gearboxes skip the block above and receive the signed value, so -0.6
  // arrives as -0.6.
  bcControllerSetPower(controller, value);
}

int FfIsInContact(CFFunctionActionParms* parms) {
  CFFfIsInContact* block = static_cast<CFFfIsInContact*>(parms);
  CFWorldNodeSimulationObject* o = fSimObject(block->node);
  if (!o || !o->object) return 0;
  // A name code or an already resolved pointer is enough to count as a given target. The question
  // is then about that target alone, and groundOnly plays no part.
  if (block->targetNode.nodeCrc || block->targetNode.nodePtr) {
    CFWorldNodeSimulationObject* target = fSimObject(block->targetNode);
    if (_TBBody* body = fBodyOf(target)) return o->IsInContactWithBody(body);
    if (_TBSimulationSystem* system = fSystemOf(target)) return o->IsInContactWithSystem(system);
    // A target that was given but yields neither body nor system answers 0; it does not fall
    // through to the test for contact with anything.
    return 0;
  }
  const bool groundOnly = block->groundOnly != 0;
  if (_TBBody* body = fBodyOf(o)) return fBodyInContact(body, groundOnly);
  _TBSimulationSystem* system = fSystemOf(o);
  if (!system) return 0;
  // A bounding body that is in a simulation answers for the whole system, so the single bodies are
  // not asked even when it reports no contact.
  if (system->boundingBody && system->boundingBody->simulation)
    return fBodyInContact(system->boundingBody, groundOnly);
  // Otherwise one touching body is enough, and the loop stops at the first. A system with no
  // bodies answers 0.
  for (int i = 0; i < system->noofBodies; ++i)
    if (fBodyInContact(system->body[i], groundOnly)) return 1;
  return 0;
}
