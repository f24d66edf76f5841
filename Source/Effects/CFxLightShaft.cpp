// The light shaft (see the header).
#include "CFxLightShaft.h"

#include <math.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CPropReactiveObject.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bDisplay/texture.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_LightShaftEffect.h"

// --- Tuning ---
static const float LIGHT_SHAFT_EFFECT_FADE_OFF_SPEED = 1.0f;
// Alpha lost per second: a mesh at alpha 0.5 needs half a second to fade out before the shaft may
// jump.
static const float LIGHT_SHAFT_EFFECT_FADE_ON_SPEED = 1.0f;
static const float LIGHT_SHAFT_EFFECT_SPIN_SPEED = 1.0f;
// The meshes' actor flags: preparation once, nodes always, solid pass.
static const unsigned int LIGHT_SHAFT_ACTOR_FLAGS = 0x26000000u;
static const unsigned int LIGHT_SHAFT_ALPHA_BLEND_ADDITIVE = 1;

TBRenderStateBlock CFxLightShaft::ms_xRenderStateBlock;

CFxLightShaft::CFxLightShaft()
    : TGameNode<CFWorldNodeEffect>("CFxLightShaft", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_pxActorResource{nullptr, nullptr},
      m_pxTargetNode(nullptr),
      m_pxCurrentNode(nullptr) {
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, LIGHT_SHAFT_ALPHA_BLEND_ADDITIVE, 0);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
}

CFxLightShaft::~CFxLightShaft() {
  // The node it stands on must not clear this field once the shaft is gone.
  if (m_pxCurrentNode && m_pxCurrentNode->ptrToMe == &m_pxCurrentNode) m_pxCurrentNode->ptrToMe = nullptr;
  for (CFActorResource*& r : m_pxActorResource) {
    if (r) r->Release();
    r = nullptr;
  }
}

// Parameters set on this node win over those of its entity class. The result is null when neither
// is a CECLightShaftEffect, so callers test it.
CECLightShaftEffect* CFxLightShaft::Tuning() const {
  if (CECLightShaftEffect* p = dynamic_cast<CECLightShaftEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<CECLightShaftEffect*>(entityClass) : nullptr;
}

void CFxLightShaft::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  SetUpMeshes();
  const CECLightShaftEffect* t = Tuning();
  CFWorldNode* first = !t ? nullptr : t->initialNodeIsParent ? parent : t->initialNode.Node();
  // The meshes were just left at alpha 0, so the first Update finds nothing to fade and makes this
  // move at once.
  if (first) MoveToNode(first);
}

void CFxLightShaft::SetUpMeshes() {
  const CECLightShaftEffect* t = Tuning();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  for (CFActorResource*& r : m_pxActorResource) {
    // An actor already in the slot is kept, so a second call makes no duplicate. Without tuning,
    // level, sector or mesh the slot stays null, and the users of the slots test for that.
    if (!r && t && level && level->worldSector && t->mesh.resourceCrc) {
      const unsigned int packageCRC = bkStringLwrCRC(level->worldSector->packageName, 0);
      CFActorResource* actor =
          new ("File", 0, 0x1001) CFActorResource(packageCRC, t->mesh.resourceCrc, 0, (int)LIGHT_SHAFT_ACTOR_FLAGS);
      r = actor ? static_cast<CFActorResource*>(
                      fRegisterResourceClientEx(actor, level, packageCRC, packageCRC, EFDEPLOYLOCATION_WORLD, 1))
                : nullptr;
    }
    if (!r) continue;
    if (!r->transform) {
      CFTransform* own = new ("File", 0, 0x1001) CFTransform(0u);
      r->SetTransform(own);
      if (own) own->Release(EFREFTYPE_HARD);  // the actor holds it now
    }
    if (CFTransform* m = r->transform) {
      if (transform) {
        m->SetFlags(transform->flags.allFlags, 0xFFFFFFFFu);
        m->CopyPlacement(transform);
      }
      // Must follow the flag copy above, which overwrites the whole set and could clear this one;
      // the sizing done in Update relies on it.
      m->SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
    }
    r->fActorAlpha = 0.0f;
  }
}

void CFxLightShaft::MoveToNode(CFWorldNode* i_pxTargetNode) {
  // Update reads the target's transform without testing it, so a node lacking one is refused here.
  // A refused call leaves an earlier pending move in place.
  if (!i_pxTargetNode || !i_pxTargetNode->transform) return;
  m_pxTargetNode = i_pxTargetNode;
  ReattachNode(i_pxTargetNode, nullptr);
  Reset();
  SwitchOn();
}

int CFxLightShaft::CurrentNodeValid() const {
  const CFWorldNode* n = m_pxCurrentNode;
  // The field is null before the first jump and after the node has cleared it. A hidden node
  // counts as gone too, so the shaft starts its shut-down instead of waiting for it to reappear.
  if (!n || !n->nodeFlags.visible) return 0;
  if (n->IsNodeOfEntityClass(EFENTITYCLASSID_REACTIVE_OBJECT, false))
    if (const CPropReactiveObject* o = dynamic_cast<const CPropReactiveObject*>(n)) return !o->m_uObjectFlags.m_boDestroyed;
  return 1;
}

void CFxLightShaft::TakeTargetBounds(const CECLightShaftEffect* t) {
  const _TFBoundingBox& b = m_pxTargetNode->bounds;
  const float widen = t ? t->radiusMultiplier * t->actualRadius : 1.0f;
  for (int i : {0, 2}) bounds.min[i] = b.min[i] * widen, bounds.max[i] = b.max[i] * widen;
  bounds.min[1] = 0.0f;
  bounds.max[1] = t ? t->height : b.max[1];
  float r2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Taking the larger reach per axis keeps the box inside a sphere around the node's origin even
    // when it is off centre: x -3..1, y 0..4 and z -1..1 give 3, 4 and 1, so the radius is
    // sqrt(26), about 5.1.
    const float e = fmaxf(fabsf(bounds.min[i]), fabsf(bounds.max[i]));
    r2 += e * e;
  }
  boundingRadius = sqrtf(r2);
}

void CFxLightShaft::Update() {
  const CECLightShaftEffect* t = Tuning();
  const float dt = CFSystem::deltaTSeconds;
  int moved = 0;
  for (int i = 0; i < 2; ++i) {
    CFActorResource* r = m_pxActorResource[i];
    CFTransform* m = r ? r->transform : nullptr;
    // The sign spins the meshes in opposite directions and, applied to both the x and z scale
    // below, sets the first one half a turn from the second.
    const float s = i == 0 ? -1.0f : 1.0f;
    if (m) {
      float turn[4], q[4];
      bmVanillaQuatYRotation(turn, LIGHT_SHAFT_EFFECT_SPIN_SPEED * dt * s);
      bmVanillaQuatMultiply(q, m->orientation, turn);
      for (int k = 0; k < 4; ++k) m->orientation[k] = q[k];
      m->flags.dirtyTransform = 1;
    }
    // A shaft without its mesh counts as faded out: its moves and its shut-down end at once.
    float alpha = r ? r->fActorAlpha : 0.0f;
    if (m_pxTargetNode) {
      if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) continue;
      alpha -= LIGHT_SHAFT_EFFECT_FADE_OFF_SPEED * dt;
      if (r) r->fActorAlpha = alpha > 0.0f ? alpha : 0.0f;
      if (alpha > 0.0f) continue;
      // The test on moved keeps the second mesh from teleporting the node again. The node has to
      // go first, because the meshes copy its position below.
      if (!moved && nextTransform && transform) {
        for (int k = 0; k < 3; ++k) nextTransform->position[k] = m_pxTargetNode->transform->position[k];
        Teleport();
      }
      moved = 1;
      if (m && transform && t) {
        for (int k = 0; k < 3; ++k) m->position[k] = transform->position[k];
        const _TFBoundingBox& b = m_pxTargetNode->bounds;
        // The wider horizontal side decides the scale. Bounds of 2 by 3 with radiusMultiplier 1.5
        // and actualRadius 0.5 give 3 * 1.5 / 1 = 4.5, which turns a radius of 0.5 into 2.25, or
        // 1.5 times half the width.
        const float width = fmaxf(b.max[0] - b.min[0], b.max[2] - b.min[2]);
        // A class of no radius or no mesh height would give an endless scale: the mesh keeps its size.
        if (t->actualRadius != 0.0f) m->scale[0] = m->scale[2] = width * t->radiusMultiplier / (2.0f * t->actualRadius) * s;
        if (t->ySize != 0.0f) m->scale[1] = t->height / t->ySize;
        if (t->actualRadius == 0.0f || t->ySize == 0.0f)
          bkPrintf("CFxLightShaft: '%08x' has an actualRadius or ySize of 0: the mesh keeps its scale\n", crc);
        m->flags.dirtyTransform = 1;
      }
      continue;
    }
    if (!CurrentNodeValid() || Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
      // Tests both flags so that a shut-down already under way or completed is not started again.
      if (!Flag(FEFFECTFLAG_SHUTTINGDOWN | FEFFECTFLAG_FINISHED)) SwitchOff();
      alpha -= LIGHT_SHAFT_EFFECT_FADE_OFF_SPEED * dt;
      if (alpha <= 0.0f) {
        alpha = 0.0f;
        SetFlag(FEFFECTFLAG_FINISHED, 1);
      }
      if (r) r->fActorAlpha = alpha;
      continue;
    }
    if (!r || !t) continue;
    CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
    if (!player || !player->transform || !transform) {
      r->fActorAlpha = t->maxAlpha;
      continue;
    }
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const float e = transform->position[k] - player->transform->position[k];
      d2 += e * e;
    }
    // The smaller distance counts, so a near view dims the shaft even when the player stands far
    // off.
    if (sqrCurRenderDistance < d2) d2 = sqrCurRenderDistance;
    alpha += LIGHT_SHAFT_EFFECT_FADE_ON_SPEED * dt;
    if (alpha > t->maxAlpha) alpha = t->maxAlpha;
    if (d2 < t->fadeOutMaxDistance * t->fadeOutMaxDistance) {
      const float d = sqrtf(d2);
      if (d < t->fadeOutMinDistance) {
        alpha = t->minAlpha;
      } else {
        // The divisor is positive here, since d is at least the minimum distance and below the
        // maximum. With distances 2 and 10 and alphas 0.2 and 0.8, d = 6 gives u = 0.5 and a cap
        // of 0.5. The cap can lower alpha at once, while a rise still takes the fade-on speed.
        const float u = (d - t->fadeOutMinDistance) / (t->fadeOutMaxDistance - t->fadeOutMinDistance);
        const float cap = t->minAlpha * (1.0f - u) + t->maxAlpha * u;
        if (alpha > cap) alpha = cap;
      }
    }
    r->fActorAlpha = alpha;
  }
  if (moved) {
    // The old node must let go of the field before the new one takes it, or its removal would
    // clear a pointer that no longer refers to it.
    if (m_pxCurrentNode && m_pxCurrentNode->ptrToMe == &m_pxCurrentNode) m_pxCurrentNode->ptrToMe = nullptr;
    m_pxCurrentNode = nullptr;
    m_pxTargetNode->SetPtrToMe(&m_pxCurrentNode);
    TakeTargetBounds(t);
    // Cleared after the loop and after TakeTargetBounds, because both meshes and the bounds read
    // the target.
    m_pxTargetNode = nullptr;
  }
  CFWorldNodeEffect::Update();
}

void CFxLightShaft::Render_Foreground(TFRoomViewInfo*) {
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  for (CFActorResource* r : m_pxActorResource) {
    if (!r || !r->actorInstance) continue;
    r->actorInstance->bbVisible = nodeFlags.visible;
    // The actors are flagged to prepare once, so this is cleared to have the position prepared
    // again for this draw.
    r->actorFlags.hasDonePositionPrep = 0;
    r->PreparePosition();
    r->PrepareRenderModes();
    bdSetTexture(0, nullptr);
    if (r->actorFlags.doAlphaPass && !r->actorFlags.hidden) r->fRenderAlpha();
  }
}
