// The shockwave (see the header).
#include "CFxShockwave.h"

#include "Graphics.h"
#include "bActor/actorInstance.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_ShockwaveEffect.h"

// --- Tuning ---
static const float SHOCKWAVE_EFFECT_BASE_RADIUS = 10.0f;
static const float SHOCKWAVE_FULL_ALPHA = 127.0f;
static const float SHOCKWAVE_Y_AXIS[4] = {0.0f, 1.0f, 0.0f, 0.0f};

// One block serves all shockwaves. Each constructor sets it up again with the same values, and the
// blend mode, which differs by tuning, is written just before each draw.
TBRenderStateBlock CFxShockwave::ms_xRenderStateBlock;

CFxShockwave::CFxShockwave()
    : TGameNode<CFWorldNodeEffect>("CFxShockwave", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_pxVertexBuffer(nullptr),
      m_fScale(0.0f),
      m_fScaleDelta(0.0f),
      m_fAlpha(SHOCKWAVE_FULL_ALPHA),
      m_fAlphaDelta(0.0f) {
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
}

CFxShockwave::~CFxShockwave() { bdVertexBufferDestroy(m_pxVertexBuffer); }

// The node's own parameter block wins over its class. Null when neither holds a shockwave tuning.
CECShockwaveEffect* CFxShockwave::Tuning() const {
  if (CECShockwaveEffect* p = dynamic_cast<CECShockwaveEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<CECShockwaveEffect*>(entityClass) : nullptr;
}

void CFxShockwave::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  if (transform) transform->SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
  const CECShockwaveEffect* t = Tuning();
  // The old buffer goes first, so running the first pass again does not leak it. With no layers
  // there is no buffer, and nothing is drawn.
  bdVertexBufferDestroy(m_pxVertexBuffer);
  m_pxVertexBuffer = nullptr;
  if (t && t->numberOfLayers && !bdVertexBufferCreate(&m_pxVertexBuffer, 4 * t->numberOfLayers, BVERTTYPE_SINGLE, 16, 1))
    m_pxVertexBuffer = nullptr;
  ShowNode(0);
  EnableNode(0);
  callback = EffectCallback;
  callbackContext = nullptr;
  // Needs the buffer created above. The layers are built flat across the y axis; Start tilts them
  // through the node's orientation.
  InitVerts(SHOCKWAVE_Y_AXIS);
  SetFlag(FEFFECTFLAG_NEVERENDING, 0);
}

// Layers are built at the base radius of 10, and the transform's scale brings them to their real
// size. With a radius multiplier of 1.5, three layers get 10, 15 and 22.5.
void CFxShockwave::InitVerts(const float* i_vUp) {
  const CECShockwaveEffect* t = Tuning();
  if (!t) return;
  float m = 1.0f, a = 1.0f;
  if (_TBPrimVertex* v = m_pxVertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0) : nullptr) {
    const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < t->numberOfLayers; ++k) {
      UtilDrawDecal(origin, i_vUp, SHOCKWAVE_EFFECT_BASE_RADIUS * m, t->colour.r, t->colour.g, t->colour.b,
                    (int)((float)t->colour.a * a), v + 4 * k, 0.0f, 1.0f);
      m *= t->radiusMultiplier;
      a *= t->alphaMultiplier;
    }
    bdVertexBufferUnlock(m_pxVertexBuffer);
  } else {
    // Without a buffer to fill, the factor is still worked out for the bounds.
    for (int k = 0; k < t->numberOfLayers; ++k) m *= t->radiusMultiplier;
  }
  // m has been multiplied once per layer, so above 1 it is a step beyond the last layer: three
  // layers at 1.5 give 3.375 against 2.25. Below 1 the first layer is the largest, hence the floor
  // of 1.
  const float half = t->finalRadius * (m > 1.0f ? m : 1.0f);
  for (int i = 0; i < 3; ++i) bounds.min[i] = -half, bounds.max[i] = half;
  boundingRadius = half;
}

void CFxShockwave::Start(const float* i_vPos, const float* i_vUp, float i_fLifetime, float i_fFinalRadius) {
  // Written before Reset, which derives the growth, duration and fade from these two values.
  if (CECShockwaveEffect* t = Tuning()) {
    t->lifetime = i_fLifetime;
    t->finalRadius = i_fFinalRadius;
  }
  if (nextTransform) {
    for (int i = 0; i < 3; ++i) nextTransform->position[i] = i_vPos[i];
    float q[4];
    bmVanillaYDirectionToQuat(q, i_vUp, 0.0f);
    bmVanillaQuatNorm(q, q);
    for (int i = 0; i < 4; ++i) nextTransform->orientation[i] = q[i];
    Teleport();
  }
  Reset();
  SetFlag(FEFFECTFLAG_FINISHED, 1);
  SwitchOn();
}

// Static so that it can serve as the effect's callback pointer; the cast leads back to the
// shockwave. Reasons other than a start are ignored.
void CFxShockwave::EffectCallback(CFWorldNodeEffect* i_pxEffect, void*, EFEffectCallbackReason i_eReason) {
  if (i_eReason != EFEFFECTCALLBACKREASON_START) return;
  if (CFxShockwave* s = dynamic_cast<CFxShockwave*>(i_pxEffect)) s->StartCallback();
}

void CFxShockwave::Reset() {
  CFWorldNodeEffect::Reset();
  StartCallback();
}

void CFxShockwave::StartCallback() {
  const CECShockwaveEffect* t = Tuning();
  m_fScale = 0.0f;
  if (!t) return;
  // The scale per second that takes the base radius to the final one: a radius of 5 over 2 seconds
  // gives 0.25, so the scale ends at 0.5. The lifetime is a divisor and must be above 0.
  m_fScaleDelta = t->finalRadius / (t->lifetime * SHOCKWAVE_EFFECT_BASE_RADIUS);
  // The duration covers only the time before the fade. With lifetime 2 and fadeOffProportion 0.25
  // it is 1.5 seconds, and alpha then falls by 254 per second, reaching 0 in the last 0.5.
  duration = t->lifetime * (1.0f - t->fadeOffProportion);
  // Both transforms are zeroed, so neither keeps the size of an earlier run.
  for (CFTransform* x : {transform, nextTransform}) {
    if (!x) continue;
    x->scale[0] = x->scale[1] = x->scale[2] = 0.0f;
    x->scale[3] = 1.0f;
  }
  m_fAlpha = SHOCKWAVE_FULL_ALPHA;
  // A proportion of 0 would divide by zero below, so such a ring gets no shutdown phase and its
  // duration is the whole lifetime.
  if (t->fadeOffProportion != 0.0f) {
    m_fAlphaDelta = SHOCKWAVE_FULL_ALPHA / (t->lifetime * t->fadeOffProportion);
    SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  } else {
    SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 0);
  }
  SetFlag(FEFFECTFLAG_NEVERENDING | FEFFECTFLAG_DELETEWHENFINISHED, 0);
}

void CFxShockwave::Update() {
  const float dt = CFSystem::deltaTSeconds;
  // Growth goes on during the fade, as the rate is spread over the whole lifetime. Scale and
  // finished flag are set ahead of the base's update, which therefore sees this frame's values.
  m_fScale += m_fScaleDelta * dt;
  if (nextTransform) nextTransform->scale[0] = nextTransform->scale[1] = nextTransform->scale[2] = m_fScale;
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
    m_fAlpha -= m_fAlphaDelta * dt;
    if (m_fAlpha <= 0.0f) {
      m_fAlpha = 0.0f;
      SetFlag(FEFFECTFLAG_FINISHED, 1);
    }
  }
  CFWorldNodeEffect::Update();
}

void CFxShockwave::Render_Foreground(TFRoomViewInfo*) {
  const CECShockwaveEffect* t = Tuning();
  if (!t || !m_pxVertexBuffer || !t->numberOfLayers) return;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->blendMode, 0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  if (transform) {
    TBMatrix m;
    transform->GetMatrix(m);
    bdSetObjectMatrix(m);
  }
  bdSetTexture(0, t->texture.resourceCrc ? fAssetTexture(t->texture) : nullptr);
  if (t->alphaThreshold) {
    // Dissolve: the threshold climbs from 0 at full alpha to 255 at none, so the faintest texels
    // drop out first. At alpha 63.5 it is 127.
    bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_GREATEREQUAL,
                     (unsigned int)(int)((1.0f - m_fAlpha / SHOCKWAVE_FULL_ALPHA) * 255.0f));
  } else {
    bGlobalActorAlphaScale = (int)m_fAlpha;
    bSetGlobalAlpha((int)m_fAlpha);
  }
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, (_TBPrimVertex*)m_pxVertexBuffer->verts, 4 * t->numberOfLayers);
  // The alpha test and the global alpha outlast this draw, so they are put back for whatever is
  // drawn next.
  if (t->alphaThreshold) {
    bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
  } else {
    bGlobalActorAlphaScale = 127;
    bSetGlobalAlpha(127);
  }
}
