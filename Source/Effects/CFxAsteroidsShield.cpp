// The asteroids shield (see the header).
#include "CFxAsteroidsShield.h"

#include <math.h>
#include <string.h>

#include "AsteroidsShieldStandIns.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bActor/actorInstance.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCamera.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const unsigned int ASTEROIDS_SHIELD_ALPHA_BLEND_MODE = 6;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_FREQ = 10.0f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_AMP = 500.0f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_PHASE_Y = 1.5707964f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_PHASE_Z = 1.5707964f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_DURATION = 1.25f;
static const float ASTEROIDS_SHIELD_EFFECT_WOBBLE_START_MUL = 20.0f;
static const float ASTEROIDS_SHIELD_EFFECT_ALPHA_FREQ = 10.0f;
static const float ASTEROIDS_SHIELD_EFFECT_ALPHA_AMP = 6.0f;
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
    : TGameNodeStandIn<CFWorldNodeParticleSystem>("CFxAsteroidsShield", kGameFamilyEffect),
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
      t->SetFlags(transform->flags.allFlags, 0xFFFFFFFFu);
      for (int k = 0; k < 4; ++k) {
        t->position[k] = transform->position[k];
        t->orientation[k] = transform->orientation[k];
        t->scale[k] = transform->scale[k];
      }
    }
  }
  m_fBaseScale = transform ? transform->scale[0] : 1.0f;
  m_pxPulseEffect = tuning ? dynamic_cast<CFWorldNodeParticleSystem*>(tuning->pulseEffect.Node()) : nullptr;
}

void CFxAsteroidsShield::Hit(const float* i_vPos, float i_fFlashSpeedMul) {
  if (m_nNumHits < ASTEROIDS_SHIELD_MAX_HITS) {
    for (int k = 0; k < 4; ++k) m_avHitPositions[m_nNumHits][k] = i_vPos[k];
    ++m_nNumHits;
  }
  m_fAlphaInc *= i_fFlashSpeedMul;
  m_fWobbleTime = ASTEROIDS_SHIELD_EFFECT_WOBBLE_DURATION;
}

void CFxAsteroidsShield::Update() {
  const float dt = CFSystem::deltaTSeconds;
  m_fAlphaTime += dt * m_fAlphaInc;

  if (m_fWobbleTime != 0.0f) {
    m_fWobbleTime -= dt;
    if (m_fWobbleTime < 0.0f) m_fWobbleTime = 0.0f;
    const float w = m_fWobbleTime;
    const float u = w / ASTEROIDS_SHIELD_EFFECT_WOBBLE_DURATION;
    const float attack = ASTEROIDS_SHIELD_EFFECT_WOBBLE_START_MUL * (1.0f - u);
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
    --m_nNumHits;
    UtilStartParticleEffect(this, m_avHitPositions[m_nNumHits], nullptr, 0);
    releaseDelay = ASTEROIDS_SHIELD_RELEASE_NOW;
  } else {
    releaseDelay = ASTEROIDS_SHIELD_RELEASE_NEVER;
  }

  if (m_pxPulseEffect) {
    m_fPulseDelay -= dt;
    if (m_fPulseDelay <= 0.0f) {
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
    bSetGlobalAlpha(127);
    bGlobalActorAlphaScale = 127;
  }

  // The shield's coverage into the frame buffer's alpha.
  bdClear(0, 0, 0, 0, 0.0f, 0, BDCLEARFLAG_ALPHA);
  bdPushRenderState(BDRENDERSTATE_FRAMEWRITE, ASTEROIDS_SHIELD_WRITE_ALPHA, 0);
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
  if (m_pxPulseEffect) m_pxPulseEffect->Render_Foreground(nullptr);
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdUnlockRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdPopRenderState(BDRENDERSTATE_FRAMEWRITE);
}

namespace {

void CameraBasis(float* right, float* up) {
  CFTransform* view = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr;
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* q = view ? view->orientation : identity;
  bmVanillaQuatToRightVector(right, q);
  bmVanillaQuatToUpVector(up, q);
}

void HalfUnit(float* d, const float* s) {
  const float l = sqrtf(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (int k = 0; k < 3; ++k) d[k] = l > 0.0f ? s[k] / l * 0.5f : 0.0f;
}

}  // namespace

void CFxAsteroidsShield::DrawParticles() {
  if (!fCurrentCamera || !particles) return;
  const CECDefaultParticleSystem* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world) return;
  _TBTexture* texture = fAssetTexture(t->texture);
  if (texture) {
    int frames = 0;
    bdGetTextureInfo(texture, nullptr, nullptr, nullptr, &frames, nullptr);
    if (frames > 1) bdSetTextureFrameByTime(texture, (int)(timeRunningSeconds * 1000.0f));
  }
  bdSetTexture(0, texture);
  bdSetIdentityObjectMatrix();

  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  float right[4], up[4];
  CameraBasis(right, up);
  const int frames = t->textureFrames;
  const TFParticleUV* uvs = frames >= 1 && frames <= 16 ? particleUVs[frames] : nullptr;
  const bool single = (particleFlags & FPARTICLESYSTEMFLAG_SINGLECOLOUR) != 0;
  int written = 0;
  for (int i = 0; i < noofParticles && available - written >= 4; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    const float theta = p->angle * 2.0f * 3.14159265f - 3.14159265f / 4.0f;
    const float c = p->size * cosf(theta), s = p->size * sinf(theta);
    const float cn = 0.5f * cosf(theta), sn = 0.5f * sinf(theta);
    float n[3];
    HalfUnit(n, p->velocityPerSecond);
    const float cu[4] = {s, c, -s, -c}, cr[4] = {c, -s, -c, s};
    const float nu[4] = {sn, cn, -sn, -cn}, nr[4] = {cn, -sn, -cn, sn};
    if (frames > 1 && uvs) {
      float phase = -1.0f;
      if (t->fixedFrameRate) {
        if (t->textureFPS > 0.0f) phase = (p->startLife - p->life) * t->textureFPS;
      } else {
        phase = 1.0f - p->life / p->startLife;
      }
      if (phase >= 0.0f) p->texFrame = (signed char)(((int)(phase * (float)frames) + p->firstTexFrame) % frames);
    }
    TFParticleUV uv = {0.0f, 0.0f, 1.0f, 1.0f};
    if (frames > 1 && uvs && p->texFrame >= 0 && p->texFrame < frames) uv = uvs[(int)p->texFrame];
    const float us[4] = {uv.uMax, uv.uMax, uv.uMin, uv.uMin}, vs[4] = {uv.vMax, uv.vMin, uv.vMin, uv.vMax};

    // The fades act on the colour: the flashes add light, so a dim colour is a faint flash.
    unsigned char rgba[4];
    if (single) {
      int k = 256;
      if (p->life < t->particleFadeOut)
        k = (int)(p->life * 256.0f / t->particleFadeOut);
      else if (p->life + t->particleFadeIn > p->startLife)
        k = (int)((p->startLife - p->life) * 256.0f / t->particleFadeIn);
      rgba[0] = (unsigned char)((t->startColour.r * k) >> 8);
      rgba[1] = (unsigned char)((t->startColour.g * k) >> 8);
      rgba[2] = (unsigned char)((t->startColour.b * k) >> 8);
      rgba[3] = t->startColour.a;
    } else {
      const float k = p->life / p->startLife;
      float f = 1.0f;
      if (p->life < t->particleFadeOut)
        f = p->life / t->particleFadeOut;
      else if (p->life + t->particleFadeIn > p->startLife)
        f = (p->startLife - p->life) / t->particleFadeIn;
      rgba[0] = (unsigned char)(((float)t->startColour.r * k + (float)t->endColour.r * (1.0f - k)) * f);
      rgba[1] = (unsigned char)(((float)t->startColour.g * k + (float)t->endColour.g * (1.0f - k)) * f);
      rgba[2] = (unsigned char)(((float)t->startColour.b * k + (float)t->endColour.b * (1.0f - k)) * f);
      rgba[3] = (unsigned char)((float)t->startColour.a * k + (float)t->endColour.a * (1.0f - k));
    }
    for (int k = 0; k < 4; ++k) {
      _TBPrimVertex* v = &verts[written++];
      v->x = p->position[0] + up[0] * cu[k] + right[0] * cr[k];
      v->y = p->position[1] + up[1] * cu[k] + right[1] * cr[k];
      v->z = p->position[2] + up[2] * cu[k] + right[2] * cr[k];
      v->xn = up[0] * nu[k] + right[0] * nr[k] + n[0];
      v->yn = up[1] * nu[k] + right[1] * nr[k] + n[1];
      v->zn = up[2] * nu[k] + right[2] * nr[k] + n[2];
      for (int j = 0; j < 4; ++j) v->rgba[j] = rgba[j];
      v->u = us[k], v->v = vs[k];
    }
  }
  if (written && !renderStates && !nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, t->alphaBlendMode != BDBLENDMODE_NONE ? 1 : 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  } else if (written && renderStates) {
    frSetRenderStateBlock(renderStates);
  }
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST_RING, (char*)"Particles");
}
