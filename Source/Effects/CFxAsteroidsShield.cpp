// The asteroids shield (see the header).
#include "CFxAsteroidsShield.h"

#include <math.h>
#include <string.h>

#include "qexp_AsteroidsShieldEffect.h"
#include "Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bActor/actorInstance.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const unsigned int ASTEROIDS_SHIELD_ALPHA_BLEND_MODE = 6;
// Radians per second of the wobble clock: 10 over 1.25 s is 12.5 radians, about two full swings.
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_FREQ = 10.0f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_AMP = 500.0f;
// A quarter turn from x, as for z: both are at full swing when x passes through the base scale.
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_PHASE_Y = 1.5707964f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_PHASE_Z = 1.5707964f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_DURATION = 1.25f;
// Sets how fast the wobble builds: the swing reaches full strength after 1/20 of the duration,
// 0.0625 s.
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_START_MUL = 20.0f;
static const float ASTEROIDS_SHIELD_EFFECT_ALPHA_FREQ = 10.0f;
static const float ASTEROIDS_SHIELD_EFFECT_ALPHA_AMP = 6.0f;
// The glow is out of 127: at rest it breathes between 10 and 22, and a fresh hit adds up to 24,
// for a peak of 46.
static const float ASTEROIDS_SHIELD_EFFECT_ALPHA_BASE = 16.0f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_TO_ALPHA_FAC = 24.0f;
static const float ASTEROIDS_SHIELD_EFFECT_PULSE_INTERVAL = 1.0f;
static const float ASTEROIDS_SHIELD_EFFECT_PULSE_POS[4] = {0.0f, -3000.0f, 0.0f, 1.0f};
// The actor's flags: preparation once, nodes always, solid pass.
static const unsigned int ASTEROIDS_SHIELD_ACTOR_FLAGS = 0x26000000u;
// A release delay that releases at once, and one that never comes.
static const float ASTEROIDS_SHIELD_RELEASE_NOW = 0.0001f;
static const float ASTEROIDS_SHIELD_RELEASE_NEVER = 10000.0f;
// The frame buffer's write masks: alpha only, colour only.
static const unsigned int ASTEROIDS_SHIELD_WRITE_ALPHA = 16;
static const unsigned int ASTEROIDS_SHIELD_WRITE_COLOUR = 14;

TBRenderStateBlock CFxAsteroidsShield::ms_xRenderStateBlock;

CFxAsteroidsShield::CFxAsteroidsShield()
    : TGameNode<CFWorldNodeParticleSystem>("CFxAsteroidsShield", kGameFamilyEffect),
      m_pxActorResource(nullptr),
      m_fWobbleTime(0.0f),
      m_fBaseScale(0.0f),
      m_fAlphaTime(0.0f),
      m_fAlphaInc(ASTEROIDS_SHIELD_EFFECT_ALPHA_FREQ),
      m_fPulseDelay(0.0f),
      m_pxPulseEffect(nullptr),
      m_nNumHits(0) {
  memset(m_avHitPositions, 0, sizeof m_avHitPositions);
  // Always drawn: the shield is the whole foreground of its world.
  SetPollingFlags(FWORLDPOLLFLAG_VISIBLETHISFRAME, FWORLDPOLLFLAG_TESTVISIBILITY | FWORLDPOLLFLAG_VISIBLETHISFRAME);
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

CFxAsteroidsShield::~CFxAsteroidsShield() {}

CECAsteroidsShieldEffect* CFxAsteroidsShield::ShieldTuning() const {
  return dynamic_cast<CECAsteroidsShieldEffect*>(parmBlock.parameters);
}

void CFxAsteroidsShield::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeParticleSystem::PostLoadFixup(worldPtr, passNumber);
  if (passNumber == fFirstFixupPassNumber) SetUpMesh();
}

void CFxAsteroidsShield::SetUpMesh() {
  CECAsteroidsShieldEffect* tuning = ShieldTuning();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (tuning && level && level->worldSector && tuning->mesh.resourceCrc && !m_pxActorResource) {
    const unsigned int packageCRC = bkStringLwrCRC(level->worldSector->packageName, 0);
    CFActorResource* actor = new ("File", 0, 0x1001)
        CFActorResource(packageCRC, tuning->mesh.resourceCrc, 0, (int)ASTEROIDS_SHIELD_ACTOR_FLAGS);
    // Keeps what registration returns, not the pointer passed in.
    m_pxActorResource = actor ? static_cast<CFActorResource*>(fRegisterResourceClientEx(
                                    actor, level, packageCRC, packageCRC, EFDEPLOYLOCATION_WORLD, 1))
                              : nullptr;
  }
  if (m_pxActorResource && transform) {
    if (!m_pxActorResource->transform) {
      CFTransform* t = new ("File", 0, 0x1001) CFTransform(0u);
      m_pxActorResource->SetTransform(t);
      if (t) t->Release(EFREFTYPE_HARD);  // the actor holds it now
    }
    if (CFTransform* t = m_pxActorResource->transform) {
      // The node's placement is copied here, at set-up. Update then changes only the scale of the
      // actor's own transform and leaves the node's as it was.
      t->SetFlags(transform->flags.allFlags, 0xFFFFFFFFu);
      for (int k = 0; k < 4; ++k) {
        t->position[k] = transform->position[k];
        t->orientation[k] = transform->orientation[k];
        t->scale[k] = transform->scale[k];
      }
    }
  }
  // One number stands for all three axes: Update rebuilds each axis from it, so the node is
  // expected to have an even scale.
  m_fBaseScale = transform ? transform->scale[0] : 1.0f;
  m_pxPulseEffect = tuning ? dynamic_cast<CFWorldNodeParticleSystem*>(tuning->pulseEffect.Node()) : nullptr;
}

void CFxAsteroidsShield::Hit(const float* i_vPos, float i_fFlashSpeedMul) {
  // With the list full the position is dropped, but the hit still changes the glow's rate and
  // restarts the wobble.
  if (m_nNumHits < ASTEROIDS_SHIELD_MAX_HITS) {
    for (int k = 0; k < 4; ++k) m_avHitPositions[m_nNumHits][k] = i_vPos[k];
    ++m_nNumHits;
  }
  // Hits compound: two with a factor of 1.5 take the glow's rate from 10 to 22.5.
  m_fAlphaInc *= i_fFlashSpeedMul;
  m_fWobbleTime = ASTEROIDS_SHIELD_EFFECT_WOBBLE_DURATION;
}

void CFxAsteroidsShield::Update() {
  const float dt = CFSystem::deltaTSeconds;
  // The phase is accumulated rather than computed as time times rate, so a hit that changes the
  // rate does not make the glow jump.
  m_fAlphaTime += dt * m_fAlphaInc;

  if (m_fWobbleTime != 0.0f) {
    m_fWobbleTime -= dt;
    // Stopping at exactly zero matters: the swing is then zero, so this last pass puts the scale
    // back to the base, and later frames skip the block.
    if (m_fWobbleTime < 0.0f) m_fWobbleTime = 0.0f;
    const float w = m_fWobbleTime;
    const float u = w / ASTEROIDS_SHIELD_EFFECT_WOBBLE_DURATION;
    const float attack = ASTEROIDS_SHIELD_EFFECT_WOBBLE_START_MUL * (1.0f - u);
    // A quick rise, then a linear fall as w counts down: w = 1.25 gives 0, w = 1.1875 gives 0.95,
    // w = 0.625 gives 0.5. A hit during a wobble therefore starts again from near the base scale.
    const float e = u * (attack < 1.0f ? attack : 1.0f);
    const float swing = ASTEROIDS_SHIELD_EFFECT_WOBBLE_AMP * e;
    if (CFTransform* t = m_pxActorResource ? m_pxActorResource->transform : nullptr) {
      t->scale[0] = m_fBaseScale + swing * sinf(ASTEROIDS_SHIELD_EFFECT_WOBBLE_FREQ * w);
      t->scale[1] = m_fBaseScale + swing * sinf(ASTEROIDS_SHIELD_EFFECT_WOBBLE_FREQ * w + ASTEROIDS_SHIELD_EFFECT_WOBBLE_PHASE_Y);
      t->scale[2] = m_fBaseScale + swing * sinf(ASTEROIDS_SHIELD_EFFECT_WOBBLE_FREQ * w + ASTEROIDS_SHIELD_EFFECT_WOBBLE_PHASE_Z);
      t->flags.dirtyTransform = 1;
    }
  }

  // One strike flash a frame, the latest first.
  if (m_nNumHits > 0) {
    // The newest hit sits at the count minus one, so the count drops first. Three hits in one
    // frame take three updates to flash.
    --m_nNumHits;
    UtilStartParticleEffect(this, m_avHitPositions[m_nNumHits], nullptr, 0);
    // Set ahead of the base update at the end of this method, so that update runs with the delay
    // chosen for this frame.
    releaseDelay = ASTEROIDS_SHIELD_RELEASE_NOW;
  } else {
    releaseDelay = ASTEROIDS_SHIELD_RELEASE_NEVER;
  }

  if (m_pxPulseEffect) {
    m_fPulseDelay -= dt;
    if (m_fPulseDelay <= 0.0f) {
      // Any overshoot is dropped, so pulses come a second plus up to a frame apart. The delay
      // starts at zero, which makes the first one due on the first update.
      m_fPulseDelay = ASTEROIDS_SHIELD_EFFECT_PULSE_INTERVAL;
      m_pxPulseEffect->releaseDelay = ASTEROIDS_SHIELD_RELEASE_NOW;
      UtilStartParticleEffect(m_pxPulseEffect, ASTEROIDS_SHIELD_EFFECT_PULSE_POS, nullptr, 0);
    } else {
      m_pxPulseEffect->releaseDelay = ASTEROIDS_SHIELD_RELEASE_NEVER;
    }
    // The shield draws the pulse in its own masked pass.
    m_pxPulseEffect->ShowNode(0);
  }

  CFWorldNodeParticleSystem::Update();
}

float CFxAsteroidsShield::GlowAlpha() const {
  const float a = ASTEROIDS_SHIELD_EFFECT_ALPHA_BASE + ASTEROIDS_SHIELD_EFFECT_ALPHA_AMP * sinf(m_fAlphaTime) +
                  ASTEROIDS_SHIELD_EFFECT_WOBBLE_TO_ALPHA_FAC * (m_fWobbleTime / ASTEROIDS_SHIELD_EFFECT_WOBBLE_DURATION);
  return a > 127.0f ? 127.0f : a;
}

// Callers must check that there is an actor first.
void CFxAsteroidsShield::DrawMeshAlphaPass() {
  if (m_pxActorResource->actorFlags.doAlphaPass && !m_pxActorResource->actorFlags.hidden)
    m_pxActorResource->fRenderAlpha();
}

void CFxAsteroidsShield::Render_Foreground(TFRoomViewInfo*) {
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  if (m_pxActorResource && m_pxActorResource->actorInstance) {
    m_pxActorResource->actorInstance->bbVisible = 2;
    m_pxActorResource->actorFlags.hasDonePositionPrep = 0;
    m_pxActorResource->PreparePosition();
    m_pxActorResource->PrepareRenderModes();
  }
  bdSetRenderStateBlock(&ms_xRenderStateBlock);

  // The glow.
  const float a = GlowAlpha();
  if (a > 0.0f && m_pxActorResource) {
    bSetGlobalAlpha((int)a);
    bGlobalActorAlphaScale = (int)a;
    DrawMeshAlphaPass();
    // Both alpha settings are global, so they go back to 127 here; otherwise the coverage pass
    // below would draw with the faint glow value.
    bSetGlobalAlpha(127);
    bGlobalActorAlphaScale = 127;
  }

  // The shield's coverage into the frame buffer's alpha.
  bdClear(0, 0, 0, 0, 0.0f, 0, BDCLEARFLAG_ALPHA);
  bdPushRenderState(BDRENDERSTATE_FRAMEWRITE, ASTEROIDS_SHIELD_WRITE_ALPHA, 0);
  // The lock holds the mask while the mesh draws, whatever render states it sets itself.
  bdLockRenderState(BDRENDERSTATE_FRAMEWRITE);
  if (m_pxActorResource) DrawMeshAlphaPass();
  bdUnlockRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdPopRenderState(BDRENDERSTATE_FRAMEWRITE);

  // The flashes and the pulse, added where the shield was drawn.
  bdPushRenderState(BDRENDERSTATE_FRAMEWRITE, ASTEROIDS_SHIELD_WRITE_COLOUR, 0);
  bdLockRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, ASTEROIDS_SHIELD_ALPHA_BLEND_MODE, 0);
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  DrawParticles();
  // Update hides the pulse from ordinary drawing, so this call draws it, under the same mask and
  // blend mode as the flashes.
  if (m_pxPulseEffect) m_pxPulseEffect->Render_Foreground(nullptr);
  // The states are undone in reverse order, each one unlocked before it is popped.
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdUnlockRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdPopRenderState(BDRENDERSTATE_FRAMEWRITE);
}

// The flashes add light, so their fades dim the colour: a faint flash is a dim one.
void CFxAsteroidsShield::DrawParticles() { DrawLiveParticles(1, BDPRIMTYPE_QUADLIST_RING); }
