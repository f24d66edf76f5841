// The game's script actions for effects, animation and the look of the scene: effect nodes and
// subtrees switched on and off (also from animation events), pooled effects, particle bursts, the
// boing squash of game objects, blooms, the screen blur, environment-map flashes and fades, the
// lightning sky and the sky dome, distance-scaled camera wobbles, prop and character animations and
// footsteps.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "CGameMode_ResidentData.h"
#include "CGameMode_World.h"
#include "CGlobalData.h"
#include "Effects/CBloomEffect.h"
#include "Effects/CScreenBlur.h"
#include "Effects/Graphics.h"
#include "GameScriptSupport.h"
#include "Player/CPropMainCharacter.h"
#include "ScriptTargets.h"
#include "LevelObjects/CPropSkyDome.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCameraContext.h"
#include "qexp_AddNewBloom.h"
#include "qexp_AnimEvent_EmitParticles.h"
#include "qexp_AnimEvent_StartPooledEffect.h"
#include "qexp_AnimEvent_SwitchOffEffect.h"
#include "qexp_AnimEvent_SwitchOffEffectRecursive.h"
#include "qexp_AnimEvent_SwitchOffStunnedEffect.h"
#include "qexp_AnimEvent_SwitchOnEffect.h"
#include "qexp_AnimEvent_SwitchOnEffectRecursive.h"
#include "qexp_DistanceScaledCameraWobble.h"
#include "qexp_EnvMapColourFade.h"
#include "qexp_EnvMapColourFlash.h"
#include "qexp_EnvMapShimmer.h"
#include "qexp_FadeMeshAlpha.h"
#include "qexp_FootDown.h"
#include "qexp_LightningSkySetIntervals.h"
#include "qexp_MakeEffectIntermittent.h"
#include "qexp_PlayAnimAdvanced.h"
#include "qexp_PlayAnimTreeAnim.h"
#include "qexp_PlaySinglePlayerAnim.h"
#include "qexp_RemoveBloom.h"
#include "qexp_ScreenBlurSetAlpha.h"
#include "qexp_ScreenBlurSetScale.h"
#include "qexp_SetEffectDuration.h"
#include "qexp_SetEffectIntensity.h"
#include "qexp_SetPropTextureAnimation.h"
#include "qexp_SkyDomeSetAmbientColour.h"
#include "qexp_StartBoingEffect.h"
#include "qexp_StartPooledEffect.h"
#include "qexp_SwitchOffEffectRecursive.h"
#include "qexp_SwitchOnEffectRecursive.h"
#include "qexp_SynchroniseAnimation.h"

namespace {

// The overlay that a single custom animation of the player plays in.
constexpr int kOverlayCustomSingle = 72;
// The flags of an animation node attached to an animation tree by the scripts.
constexpr unsigned short kScriptAnimTreeNodeFlags = 0x80;
// A bloom with no end until it is removed.
constexpr float kEndlessSeconds = 3.4028235e38f;

/// The effect node of a reference, when it is one.
CFWorldNodeEffect* EffectNode(CFWorldNode* node) {
  // The type is compared before the cast, so the dynamic_cast runs for effect nodes only. Callers
  // get null for an empty reference and for any other kind of node, and need just the one test.
  return node && node->type == EFWORLDNODETYPE_EFFECT ? dynamic_cast<CFWorldNodeEffect*>(node) : nullptr;
}

// The bloom effect lives in the resident data and either of them may be missing, so callers must
// test the result for null.
CBloomEffect* Bloom() { return g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxBloomEffect : nullptr; }

/// The first child of the node running the list; null without one.
CFWorldNode* CurrentFirstChild() { return fCurrentActionNode ? fCurrentActionNode->children : nullptr; }

/// The speed that takes a homer from its value to the target in the time; a time of 0 or less gets
/// there at once (and a homer already there stays).
float HomingSpeed(float current, float target, float seconds) {
  // A homer at 0.2 with a target of 1.0 and 2 seconds to go gets a speed of 0.8 / 2 = 0.4 per
  // second. The distance is absolute, so the speed is never negative, whichever way the homer has
  // to move.
  const float distance = fabsf(current - target);
  if (seconds > 0.0f) return distance / seconds;
  return distance > 0.0f ? FLT_MAX : 0.0f;
}

// The settings of one axis group, copied from the script block. Target, random modifier and the
// two scale limits are percentages and are multiplied by 0.01 where they are used; factor, inertia
// and maximum speed go to the homer unchanged. StartBoingEffect fills the structure by position,
// so changing the order of the fields means changing both initialisers there.
struct TBoingGroup {
  float target, randomModifier, factor, inertia, maxSpeed, maxScale, minScale;
};

/// Starts one axis group of the boing from the current scale component; returns the finish value.
float StartBoingGroup(CHomerBouncy& homer, float s, const TBoingGroup& g) {
  // Drawn once per group, so the Y boing and the XZ boing of one call vary independently. It is
  // used only inside an absolute value, so its sign has no effect.
  const float r = bmVanillaRandf();
  float start, aim, base;
  // A target of exactly 100 means that the object ends at the size it has now. It would have no
  // distance to travel, so it is displaced to the maximum scale first and springs back: with a
  // scale of 1 and a maximum of 150 it starts at 1.5 and aims for 1. Any other target starts from
  // the current scale and moves to a new one.
  if (g.target == 100.0f) {
    start = s * g.maxScale * 0.01f;
    aim = s;
    // In this branch the random part shifts only the base of the limits. The aim stays exactly the
    // current scale, so repeated boings do not make the object drift in size.
    base = s - fabsf(r * fabsf(s - start) * g.randomModifier * 0.01f);
  } else {
    start = s;
    aim = s * g.target * 0.01f;
    // The random part is a share of the travel and is always subtracted. With a scale of 2 and a
    // target of 120 the aim is 2.4 and the travel 0.4; a random value of 0.5 and a modifier of 10
    // take off 0.02, which leaves 2.38.
    aim = aim - fabsf(r * fabsf(aim - s) * g.randomModifier * 0.01f);
    base = s;
  }
  // The last two arguments are the upper and lower limits as percentages of the base: with a base
  // of 2, a maximum of 150 and a minimum of 50 they are 3 and 1.
  homer.Init(start, aim, g.factor, g.maxSpeed, g.inertia, base * g.maxScale * 0.01f, base * g.minScale * 0.01f);
  // The finish value is one percent of the distance travelled, so it grows and shrinks with the
  // size of the boing: from 1.5 to 1 it is 0.005.
  return fabsf(aim - start) * 0.01f;
}

}  // namespace

// --- Effect nodes and subtrees ----------------------------------------------------------------------

void AnimEvent_SwitchOnEffect(CFFunctionActionParms* parms) {
  CFAnimEvent_SwitchOnEffect* block = static_cast<CFAnimEvent_SwitchOnEffect*>(parms);
  // Switches this one node only; AnimEvent_SwitchOnEffectRecursive is the action that handles a
  // whole subtree.
  if (CFWorldNodeEffect* effect = EffectNode(GameLevelLazyNode(block->effect))) effect->SwitchOn();
}

void AnimEvent_SwitchOffEffect(CFFunctionActionParms* parms) {
  CFAnimEvent_SwitchOffEffect* block = static_cast<CFAnimEvent_SwitchOffEffect*>(parms);
  if (CFWorldNodeEffect* effect = EffectNode(GameLevelLazyNode(block->effect))) effect->SwitchOff();
}

void AnimEvent_EmitParticles(CFFunctionActionParms*) {
  CFWorldNode* first = CurrentFirstChild();
  if (!first) return;
  CFWorldNode* child = first;
  // The siblings may be linked in a ring, where the last one points back to the first, so the walk
  // stops on meeting the first again and also on null. The test has to be at the end, because at
  // the start the child is the first.
  do {
    // Taken before the system is touched, so the walk does not depend on the child's links staying
    // as they are while it is switched on.
    CFWorldNode* next = child->next;
    CFWorldNodeParticleSystem* system =
        child->type == EFWORLDNODETYPE_EFFECT && child->IsNodeOfEntityClass((EFEntityClassId)EFENTITYCLASSID_DEFAULTPARTICLESYSTEM, false)
            ? dynamic_cast<CFWorldNodeParticleSystem*>(child)
            : nullptr;
    if (system) {
      // Clears the delay on the node so that the burst comes at the moment of the animation event.
      system->releaseDelay = 0.0f;
      // The order matters. The attachment is brought up to date first, so that the position copied
      // as the previous one is the current position. The system then starts with no movement
      // behind it, instead of a jump from where it was last used, and it is switched on only after
      // that.
      system->UpdateAttachment();
      system->Teleport();
      if (system->transform) memcpy(system->previousPosition, system->transform->position, sizeof system->previousPosition);
      system->SwitchOn();
    }
    child = next;
  } while (child && child != first);
}

void AnimEvent_SwitchOnEffectRecursive(CFFunctionActionParms* parms) {
  CFAnimEvent_SwitchOnEffectRecursive* block = static_cast<CFAnimEvent_SwitchOnEffectRecursive*>(parms);
  CFWorldNode* effect = block->effect.Node();
  if (!effect) {
    // A reference that names a node which cannot be found ends the action. Only a reference with
    // no name at all falls back to the first child of the node running the list, so a missing
    // effect is not replaced by an unrelated one.
    if (block->effect.nodeCrc) return;
    effect = CurrentFirstChild();
  }
  float point[4], orientation[4];
  // GameAnimEventPoint fills both arrays. When it fails they hold nothing usable, so the effect is
  // not switched on.
  if (!effect || !GameAnimEventPoint(point, orientation, block->positionOffset)) return;
  UtilSwitchOnEffectRecursive(effect, point, block->useNodeOrientation ? orientation : nullptr, 0,
                              block->keepRelativePositions, nullptr, block->keepRelativeOrientations, nullptr, 0, 0, 0);
}

void AnimEvent_SwitchOffEffectRecursive(CFFunctionActionParms* parms) {
  CFWorldNode* effect = static_cast<CFAnimEvent_SwitchOffEffectRecursive*>(parms)->effect.Node();
  // The fallback is wider than in AnimEvent_SwitchOnEffectRecursive: the first child is used
  // whenever the reference gives no node, whether or not it carries a name.
  if (!effect) effect = CurrentFirstChild();
  if (effect) UtilSwitchOffEffectRecursive(effect, 0, 0, 0);
}

void SwitchOnEffectRecursive(CFFunctionActionParms* parms) {
  CFSwitchOnEffectRecursive* block = static_cast<CFSwitchOnEffectRecursive*>(parms);
  // The same helper as for the animation event, but with null for the point and the orientation,
  // so no new placement is handed over. The restart setting of the block is passed on only here;
  // the event passes 0.
  if (CFWorldNode* effect = block->effect.Node())
    UtilSwitchOnEffectRecursive(effect, nullptr, nullptr, 0, block->keepRelativePositions, nullptr,
                                block->keepRelativeOrientations, nullptr, 0, 0, block->setRestart);
}

void SwitchOffEffectRecursive(CFFunctionActionParms* parms) {
  CFSwitchOffEffectRecursive* block = static_cast<CFSwitchOffEffectRecursive*>(parms);
  if (CFWorldNode* effect = block->effect.Node()) UtilSwitchOffEffectRecursive(effect, 0, 0, block->stopRestart);
}

void AnimEvent_SwitchOffStunnedEffect(CFFunctionActionParms*) {
  // The enemy is not named in the block: it is the node running the action list, so the event does
  // nothing on a node of another class. The stunned effect may also be null.
  CPropArmouredEnemy* enemy = GameNodeOfClass<CPropArmouredEnemy>(fCurrentActionNode, EFENTITYCLASSID_ARMOURED_ENEMY);
  if (enemy && enemy->m_pxStunnedEffect) UtilSwitchOffEffectRecursive(enemy->m_pxStunnedEffect, 0, 0, 0);
}

void MakeEffectIntermittent(CFFunctionActionParms* parms) {
  CFMakeEffectIntermittent* block = static_cast<CFMakeEffectIntermittent*>(parms);
  CFWorldNodeEffect* effect = EffectNode(block->effect.Node());
  if (!effect) return;
  const bool neverEnding = (effect->effectFlags & GAME_EFFECTFLAG_NEVERENDING) != 0;
  // Nothing happens when the effect is already in the wanted mode, and then the block's times are
  // not taken over either. An effect that already ends by itself keeps its duration and restart
  // time when the script asks for stopping again.
  if (neverEnding == !block->stopAfter) return;
  // Both flags are cleared before one is set, so the effect leaves here either restarting or never
  // ending, and not with both at once.
  effect->effectFlags &= ~(GAME_EFFECTFLAG_NEVERENDING | GAME_EFFECTFLAG_RESTART);
  if (block->stopAfter)
    effect->effectFlags |= GAME_EFFECTFLAG_RESTART;
  else
    effect->effectFlags |= GAME_EFFECTFLAG_NEVERENDING;
  // With a stop time of 2 and a restart time of 5, the duration becomes 2 and the restart time 5.
  // Both are stored in the never-ending mode too.
  effect->duration = block->stopAfterTime;
  effect->restartTime = block->restartAfterTime;
}

void SetEffectDuration(CFFunctionActionParms* parms) {
  CFSetEffectDuration* block = static_cast<CFSetEffectDuration*>(parms);
  CFWorldNodeEffect* effect = EffectNode(block->effect.Node());
  if (!effect) return;
  // Zero stands for endless, not for an effect that stops at once. The stored duration keeps its
  // old value in that case, as only the flag changes.
  if (block->duration == 0.0f) {
    effect->effectFlags |= GAME_EFFECTFLAG_NEVERENDING;
    return;
  }
  effect->duration = block->duration;
  effect->effectFlags &= ~GAME_EFFECTFLAG_NEVERENDING;
}

void SetEffectIntensity(CFFunctionActionParms* parms) {
  CFSetEffectIntensity* block = static_cast<CFSetEffectIntensity*>(parms);
  // The intensity is handed over by address through the effect's general-purpose function, so what
  // it changes is decided there and not here.
  if (CFWorldNodeEffect* effect = EffectNode(block->effect.Node())) effect->UserFunction4(&block->intensity);
}

void StartPooledEffect(CFFunctionActionParms* parms) {
  CFStartPooledEffect* block = static_cast<CFStartPooledEffect*>(parms);
  CFWorldNode* effect = block->effect.Node();
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (!effect || !effects) return;
  // The fourth component is 1 so that the matrix below adds the parent's position as well as its
  // rotation; with 0 the offset would only be turned. Without a usable parent, the offset itself
  // serves as the position.
  float point[4] = {block->positionOffset[0], block->positionOffset[1], block->positionOffset[2], 1.0f};
  const float* orientation = nullptr;
  CFWorldNode* parent = block->positionNode.Node();
  if (parent && parent->transform) {
    TBMatrix matrix;
    parent->transform->GetMatrix(matrix);
    bmVanillaMatMultiplyVectorWithW(matrix, point);
    // This points into the parent's own transform and is not a copy, unlike the point, which is a
    // local.
    if (block->useNodeOrientation) orientation = parent->transform->orientation;
  } else {
    // A node without a transform cannot place the effect, so it is dropped as the parent too, and
    // the effect starts unattached at the plain offset.
    parent = nullptr;
  }
  effects->StartEffect(effect, point, orientation, parent, block->keepRelativePositions, block->keepRelativeOrientations,
                       0, 0);
}

void AnimEvent_StartPooledEffect(CFFunctionActionParms* parms) {
  CFAnimEvent_StartPooledEffect* block = static_cast<CFAnimEvent_StartPooledEffect*>(parms);
  CFWorldNode* effect = block->effect.Node();
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (!effect || !effects) return;
  float point[4] = {block->positionOffset[0], block->positionOffset[1], block->positionOffset[2], 1.0f};
  float orientation[4];
  const float* turn = nullptr;
  CFWorldNode* parent = nullptr;
  // With a node running the list, the point is replaced by the event's point and that node becomes
  // the parent. Without one, the offset is used as it stands, and there is neither orientation nor
  // parent.
  if (fCurrentActionNode) {
    // Failing to find the event's point cancels the effect; it does not fall back to the raw
    // offset, which would put it somewhere unrelated to the animation.
    if (!GameAnimEventPoint(point, orientation, block->positionOffset)) return;
    if (block->useNodeOrientation) turn = orientation;
    parent = fCurrentActionNode;
  }
  effects->StartEffect(effect, point, turn, parent, block->keepRelativePositions, block->keepRelativeOrientations, 1, 0);
}

// --- Game objects and props --------------------------------------------------------------------------

void StartBoingEffect(CFFunctionActionParms* parms) {
  CFStartBoingEffect* block = static_cast<CFStartBoingEffect*>(parms);
  CPropGameObject* object = GameNodeCast<CPropGameObject>(block->gameObject.Node());
  // A boing that is still running is left alone. The start and aim are computed from the object's
  // current scale, so beginning again in the middle would take a squashed size for the normal one.
  if (!object || !object->transform || object->m_uGameObjectFlags.boUpdateBoingEffect) return;
  // Both are reset first, so that an axis group not chosen this time does not keep the finish
  // value of an earlier boing.
  object->m_fFinishValueY = 0.0f;
  object->m_fFinishValueXZ = 0.0f;
  bool started = false;
  if (block->scaleY) {
    const TBoingGroup y = {block->targetYScale,   block->targetYRandomModifier, block->targetYFactor,
                           block->targetYInertia, block->targetYMaxSpeed,       block->targetYMaxScale,
                           block->targetYMinScale};
    object->m_fFinishValueY = StartBoingGroup(object->m_xBoingAmountY, object->transform->scale[1], y);
    started = true;
  }
  if (block->scaleXAndZ) {
    const TBoingGroup xz = {block->targetXZScale,   block->targetXZRandomModifier, block->targetXZFactor,
                            block->targetXZInertia, block->targetXZMaxSpeed,       block->targetXZMaxScale,
                            block->targetXZMinScale};
    // X and Z share one homer, which starts from the X scale; the Z scale is not read.
    object->m_fFinishValueXZ = StartBoingGroup(object->m_xBoingAmountXZ, object->transform->scale[0], xz);
    started = true;
  }
  // With neither group chosen the object must not be marked as updating, since that flag would
  // also block later calls at the top of this function.
  if (!started) return;
  object->transform->flags.scale = 1;
  // The count of stopped frames belongs to one boing, so it begins again at 0 before the update
  // flag is raised.
  object->m_nBoingStoppedForFrames = 0;
  object->m_uGameObjectFlags.boUpdateBoingEffect = 1;
}

void FootDown(CFFunctionActionParms* parms) {
  CFFootDown* block = static_cast<CFFootDown*>(parms);
  CPropCharacter* character = GameNodeOfClass<CPropCharacter>(fCurrentActionNode, EFENTITYCLASSID_CHARACTER);
  float position[4];
  // The foot's position comes from the animation event, with no offset and no orientation asked
  // for. If it cannot be found, no footstep is made.
  if (character && GameAnimEventPoint(position, nullptr, nullptr))
    character->FootDown(position, block->leftFoot, (int)block->strength, block->alwaysShow);
}

void SynchroniseAnimation(CFFunctionActionParms* parms) {
  CFSynchroniseAnimation* block = static_cast<CFSynchroniseAnimation*>(parms);
  CPropBase* destination = GameNodeCast<CPropBase>(block->destinationAnimation.Node());
  CPropBase* source = GameNodeCast<CPropBase>(block->sourceAnimation.Node());
  if (!destination || !source) return;
  CFAnimatingActorResource* sourceActor = source->AnimatingActor();
  // A source that has no animating actor counts as progress 0, so the destination is put at its
  // start and does not keep its old frame.
  destination->SetCurrentAnimFrame(sourceActor ? sourceActor->GetAnimProgress() : 0.0f);
  destination->SetAnimSpeed(0, 0.0f, 0.0f, 1);
}

void PlayAnimAdvanced(CFFunctionActionParms* parms) {
  CFPlayAnimAdvanced* block = static_cast<CFPlayAnimAdvanced*>(parms);
  CFWorldNode* node = block->node.Node();
  // Compares by order in the enumeration: node types with a value above the prop type are refused.
  // Adding or moving types there changes which nodes get through.
  if (!node || node->type > EFWORLDNODETYPE_PROP) return;
  // The loop setting chooses between two styles only: looping the segment, or no loop at all.
  if (CPropBase* prop = GameNodeCast<CPropBase>(node))
    prop->PlayAnimOfType(block->animation.attributeCRC, block->loop ? EFANIMLOOPSTYLE_SEGMENT : EFANIMLOOPSTYLE_NONE,
                         EFANIMIGNORE_NONE, 0, -1, block->blendTime,
                         block->playbackSpeed, block->startOffset);
}

void EnvMapColourFlash(CFFunctionActionParms* parms) {
  CFEnvMapColourFlash* block = static_cast<CFEnvMapColourFlash*>(parms);
  // The block's colour is copied into a local, so the address passed on is valid only for the
  // length of the call.
  TFColour colour = {block->flashColour.r, block->flashColour.g, block->flashColour.b, block->flashColour.a};
  if (CPropBase* prop = GameNodeCast<CPropBase>(block->prop.Node())) prop->EnvMapColourFlash(&colour, block->flashDuration);
}

void EnvMapColourFade(CFFunctionActionParms* parms) {
  CFEnvMapColourFade* block = static_cast<CFEnvMapColourFade*>(parms);
  TFColour colour = {block->newColour.r, block->newColour.g, block->newColour.b, block->newColour.a};
  if (CPropBase* prop = GameNodeCast<CPropBase>(block->prop.Node())) prop->EnvMapColourFade(&colour, block->fadeDuration);
}

void EnvMapShimmer(CFFunctionActionParms* parms) {
  CFEnvMapShimmer* block = static_cast<CFEnvMapShimmer*>(parms);
  // The second argument has the opposite sense of the block's setting, so asking for the X axis
  // passes false.
  if (CPropBase* prop = GameNodeCast<CPropBase>(block->prop.Node())) prop->EnvMapShimmer(block->duration, !block->xAxis);
}

void FadeMeshAlpha(CFFunctionActionParms* parms) {
  CFFadeMeshAlpha* block = static_cast<CFFadeMeshAlpha*>(parms);
  if (CPropBase* prop = GameNodeCast<CPropBase>(block->prop.Node())) prop->FadeMeshAlpha(block->alpha, block->time);
}

void SetPropTextureAnimation(CFFunctionActionParms* parms) {
  CFSetPropTextureAnimation* block = static_cast<CFSetPropTextureAnimation*>(parms);
  if (CFActorResource* actor = GameNodeActor(block->prop.Node())) {
    actor->textureAnimSpeed = block->textureAnimationSpeed;
    // Only the low 16 bits are kept. A frame number of -1 becomes 0xFFFF and is -1 again as a
    // short, while 65539 comes out as 3.
    actor->textureFixedFrame = (short)(block->fixedFrameNumber & 0xFFFF);
  }
}

void PlayAnimTreeAnim(CFFunctionActionParms* parms) {
  CFPlayAnimTreeAnim* block = static_cast<CFPlayAnimTreeAnim*>(parms);
  CFActorResource* actor = GameNodeActor(block->node.Node());
  // The flag is tested before the cast, so an actor not set to use its animation tree is left
  // alone even when its class would support one.
  if (!actor || !actor->actorFlags.useAnimTree) return;
  if (CFAnimTreeActorResource* tree = dynamic_cast<CFAnimTreeActorResource*>(actor))
    tree->AttachAnimationNode(nullptr, block->animation.attributeCRC, 1.0f, 0.0f, kScriptAnimTreeNodeFlags,
                              block->loop ? -1 : 1);
}

void PlaySinglePlayerAnim(CFFunctionActionParms* parms) {
  CFPlaySinglePlayerAnim* block = static_cast<CFPlaySinglePlayerAnim*>(parms);
  CPropMainCharacter* character = g_globalData.m_axMainCharacters[0];
  // The character, its actor, the use of an animation tree and the animation system must all be
  // there, as both the play and the stop branch below go through the animation system.
  if (!character || !character->actorResource || !character->actorResource->actorFlags.useAnimTree ||
      !character->m_pxCharacterAnimSystem)
    return;
  // An empty animation reference is the command to stop: it ends the custom single overlay with a
  // time of 0. Otherwise the animation is played there, and the repeat value is passed as it is,
  // except that 0 becomes -1.
  if (block->animation.assetCRC)
    character->m_pxCharacterAnimSystem->OverlaySingleCustomAnim(block->animation.attributeCRC, block->blendInTime,
                                                       block->blendOutTime, block->repeat ? block->repeat : -1);
  else
    character->m_pxCharacterAnimSystem->StopOverlayAnim(kOverlayCustomSingle, 0.0f);
}

// --- The look of the scene -------------------------------------------------------------------------

void LightningSkySetIntervals(CFFunctionActionParms* parms) {
  CFLightningSkySetIntervals* block = static_cast<CFLightningSkySetIntervals*>(parms);
  if (CLightningSkyEffect* sky = GameNodeCast<CLightningSkyEffect>(block->lightningEffect.Node()))
    sky->SetIntervals(block->minInterval, block->maxInterval);
}

void SkyDomeSetAmbientColour(CFFunctionActionParms* parms) {
  CFSkyDomeSetAmbientColour* block = static_cast<CFSkyDomeSetAmbientColour*>(parms);
  if (CPropSkyDome* dome = GameNodeCast<CPropSkyDome>(block->skyDome.Node())) dome->SetAmbientColour(&block->colour, block->fadeTime);
}

void DistanceScaledCameraWobble(CFFunctionActionParms* parms) {
  CFDistanceScaledCameraWobble* block = static_cast<CFDistanceScaledCameraWobble*>(parms);
  CFWorldNode* a = block->nodeA.Node();
  CFWorldNode* b = block->nodeB.Node();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // The distance is measured between the nodes' next transforms, so both nodes must have one.
  // Without a level camera there is nothing to wobble.
  if (!a || !b || !a->nextTransform || !b->nextTransform || !level || !level->cameraContext) return;
  const float d = bmVanillaVectorDistanceApprox(a->nextTransform->position, b->nextTransform->position);
  const float maxDistance = block->maximumEffectDistance;
  // Written as a negated comparison so that a distance that is not a number is refused too. A
  // maximum of 0 also ends here, which keeps it away from the division below.
  if (!(d < maxDistance)) return;
  // Full strength within the radius, then falling off evenly to nothing at the maximum distance.
  const float full = block->maximumEffectRange / 100.0f * maxDistance;
  // With a maximum of 20 and a range of 25 percent, full strength reaches to 5. A distance of 4
  // gives 1, and 12.5 gives 7.5 / 15 = 0.5. At a range of 100 percent the divisor would be 0, but
  // every distance that gets this far is then below the full radius and takes the first branch.
  const float scale = d < full ? 1.0f : (maxDistance - d) / (maxDistance - full);
  level->cameraContext->Wobble(block->maximumWobbleLevel * scale, block->wobbleDuration, (int)block->wobbleType,
                               block->wobblesPerSecond);
}

void ScreenBlurSetAlpha(CFFunctionActionParms* parms) {
  CFScreenBlurSetAlpha* block = static_cast<CFScreenBlurSetAlpha*>(parms);
  CScreenBlur* blur = GameNodeCast<CScreenBlur>(block->screenBlur.Node());
  if (!blur) return;
  // The speed is worked out from the value the homer holds now, so a fade that is interrupted
  // continues from where it stands. From 0.8 to 0 in 2 seconds the speed is 0.4.
  blur->m_fAlphaT.Init(block->targetAlpha, HomingSpeed(blur->m_fAlphaT.m_value, block->targetAlpha, block->fadeTime));
  // Only a visible target switches the blur on. Fading to 0 does not switch it off here, since
  // that would cut the fade short.
  if (block->targetAlpha != 0.0f) blur->SwitchOn();
}

void ScreenBlurSetScale(CFFunctionActionParms* parms) {
  CFScreenBlurSetScale* block = static_cast<CFScreenBlurSetScale*>(parms);
  // Uses the same speed calculation as the alpha, but does not switch the blur on, so a scale can
  // be set while the blur is off.
  if (CScreenBlur* blur = GameNodeCast<CScreenBlur>(block->screenBlur.Node()))
    blur->m_xScale.Init(block->targetScale, HomingSpeed(blur->m_xScale.m_value, block->targetScale, block->scaleTime));
}

void AddNewBloom(CFFunctionActionParms* parms) {
  CFAddNewBloom* block = static_cast<CFAddNewBloom*>(parms);
  CBloomEffect* bloom = Bloom();
  // Whether an existing bloom may be replaced is left to GetNewBloom. When it has no controller to
  // give, the action ends without changing anything.
  CBloomEffectController* controller = bloom ? bloom->GetNewBloom(block->replaceExistingBloom) : nullptr;
  if (!controller) return;
  // Has to come before the settings, so that it cannot overwrite the values assigned below.
  controller->Init();
  controller->m_fAttackSeconds = block->blendInTime;
  // A negative time means that the bloom stays until something removes it, such as RemoveBloom. A
  // time of 0 is kept as 0 and leaves no sustain between the attack and the decay.
  controller->m_fSustainSeconds = block->sustainTime < 0.0f ? kEndlessSeconds : block->sustainTime;
  controller->m_fDecaySeconds = block->blendOutTime;
  controller->m_xBloomData.diffRGB[0] = block->bloomThreshold.r;
  controller->m_xBloomData.diffRGB[1] = block->bloomThreshold.g;
  controller->m_xBloomData.diffRGB[2] = block->bloomThreshold.b;
  controller->m_xBloomData.blur.mult = block->bloomMultiplier;
  controller->m_xBloomData.blur.noof = block->bloomPasses;
  controller->m_xBloomData.blur.bufWidth = block->width;
  controller->m_xBloomData.blur.bufHeight = block->height;
}

void RemoveBloom(CFFunctionActionParms* parms) {
  CFRemoveBloom* block = static_cast<CFRemoveBloom*>(parms);
  // The setting that concerns the level's default bloom is not judged here; RemoveCurrentBloom
  // receives it together with the fade time.
  if (CBloomEffect* bloom = Bloom()) bloom->RemoveCurrentBloom(block->blendOutTime, block->dontRemoveLevelDefaultBloom);
}
