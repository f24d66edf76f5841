// The engine's script actions on what nodes show: a prop's animations and mesh, switching effects on,
// off and back to the start and moving their running time, stencil shadows; and
// the condition on whether a node's actor animates.
#include "bActor/actorInstance.h"
#include "feCore/CFAnimActorResource.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "FunctionActionSupport.h"
#include "qexp_FaDisableStencilShadows.h"
#include "qexp_FaEnableStencilShadows.h"
#include "qexp_FaOffsetEffect.h"
#include "qexp_FaPlayAnim.h"
#include "qexp_FaRestartEffect.h"
#include "qexp_FaSetDefaultAnim.h"
#include "qexp_FaSetPropMesh.h"
#include "qexp_FaSwitchOffEffect.h"
#include "qexp_FaSwitchOnEffect.h"
#include "qexp_FfIsAnimating.h"

namespace {

/// The prop's actor; null for a missing node or one that is not a prop.
CFActorResource* fPropActor(CFWorldNode* node) {
  if (!node || node->type != EFWORLDNODETYPE_PROP) return nullptr;
  return static_cast<CFWorldNodeProp*>(node)->actorResource;
}

/// The actor as an animating actor driven by its queue (not by an animation tree), else null.
CFAnimatingActorResource* fQueueDrivenActor(CFActorResource* actor) {
  if (!actor || !actor->actorFlags.isAnimActor || actor->actorFlags.useAnimTree) return nullptr;
  return static_cast<CFAnimatingActorResource*>(actor);
}

/// The node as an effect; null for a missing node or one of another kind.
CFWorldNodeEffect* fEffect(CFWorldNode* node) {
  return node && node->type == EFWORLDNODETYPE_EFFECT ? static_cast<CFWorldNodeEffect*>(node) : nullptr;
}

constexpr unsigned int kQueueAfterPresent = 0x80000000u;
constexpr float kPlayAnimBlend = 0.12f;

}  // namespace

void FaPlayAnim(CFFunctionActionParms* parms) {
  CFFaPlayAnim* block = static_cast<CFFaPlayAnim*>(parms);
  CFAnimatingActorResource* actor = fQueueDrivenActor(fPropActor(block->node.Node()));
  if (!actor) return;
  actor->PlayAnimOfType(block->anim.attributeCRC, block->loop ? EFANIMLOOPSTYLE_TYPE : EFANIMLOOPSTYLE_NONE,
                        EFANIMIGNORE_NONE, block->queue ? kQueueAfterPresent : 0u, -1, kPlayAnimBlend, 1.0f, 0.0f,
                        nullptr);
}

void FaSetDefaultAnim(CFFunctionActionParms* parms) {
  CFFaSetDefaultAnim* block = static_cast<CFFaSetDefaultAnim*>(parms);
  CFActorResource* actor = fPropActor(block->node.Node());
  if (!actor || !actor->actorFlags.isAnimActor) return;
  static_cast<CFBaseAnimActorResource*>(actor)->SetDefaultAnim(block->anim.attributeCRC, block->playNow, 1);
}

void FaSetPropMesh(CFFunctionActionParms* parms) {
  CFFaSetPropMesh* block = static_cast<CFFaSetPropMesh*>(parms);
  CFWorldNode* node = block->node.Node();
  CFActorResource* actor = fPropActor(node);
  if (!actor) return;
  fSetPropActorChanged(node);
  if (CFAnimatingActorResource* animating = fQueueDrivenActor(actor))
    animating->SetMeshWithAnimation(block->mesh.resourceCrc, block->animation.resourceCrc,
                                    block->defaultAnimation.attributeCRC, 0, 0);
  else
    actor->SetMesh(block->mesh.resourceCrc, 0, 0);
}

void FaSwitchOnEffect(CFFunctionActionParms* parms) {
  if (CFWorldNodeEffect* effect = fEffect(static_cast<CFFaSwitchOnEffect*>(parms)->effect.Node())) effect->SwitchOn();
}

void FaSwitchOffEffect(CFFunctionActionParms* parms) {
  if (CFWorldNodeEffect* effect = fEffect(static_cast<CFFaSwitchOffEffect*>(parms)->effect.Node())) effect->SwitchOff();
}

void FaRestartEffect(CFFunctionActionParms* parms) {
  if (CFWorldNodeEffect* effect = fEffect(static_cast<CFFaRestartEffect*>(parms)->effect.Node())) effect->Restart();
}

void FaOffsetEffect(CFFunctionActionParms* parms) {
  CFFaOffsetEffect* block = static_cast<CFFaOffsetEffect*>(parms);
  if (CFWorldNodeEffect* effect = fEffect(block->effect.Node())) effect->timeRunningSeconds += block->offsetAmount;
}

void FaEnableStencilShadows(CFFunctionActionParms*) {
  baEnableStencilShadows();
  baBeginStencilShadow();
}

void FaDisableStencilShadows(CFFunctionActionParms* parms) {
  baEndStencilShadow(static_cast<CFFaDisableStencilShadows*>(parms)->alpha, 0);
  baDisableStencilShadows();
}

int FfIsAnimating(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFFfIsAnimating*>(parms)->node.Node();
  if (!node) return 0;
  CFActorResource* actor = nullptr;
  if (node->type == EFWORLDNODETYPE_PROP)
    actor = static_cast<CFWorldNodeProp*>(node)->actorResource;
  else if (node->type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    actor = static_cast<CFWorldNodeSimulationObject*>(node)->actorResource;
  return actor ? actor->IsAnimPlaying() : 0;
}
