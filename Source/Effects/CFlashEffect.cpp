// The flash effect (see the header).
#include "CFlashEffect.h"

#include <math.h>

#include "qexp_FlashEffect.h"
#include "Graphics.h"
#include "Game/PowLookUpTables.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"

// Steps up to four sprites along timed size curves and draws them as quads in one batch. Fixup
// binds each used record to a slot, Reset starts the bound slots, Update moves their clocks, sizes
// and frames, and rendering turns those into vertices. A negative clock marks a slot as waiting, a
// behaviour index of 3 as ended. Rendering also decides when a shutting-down effect is finished.
TBRenderStateBlock CFlashEffect::ms_xRenderStateBlock;

namespace {

const float kPi = 3.14159265f;

/// b raised to the frame's sixtieths: the shared table for factors in 0..1, the power function else.
float FramePow(float b, float n) { return b >= 0.0f && b <= 1.0f ? HomerPow(b, n) : powf(b, n); }

/// a modulo n, never negative; 0 when n is 0.
int Wrap(int a, int n) {
  if (n <= 0) return 0;
  const int m = a % n;
  return m < 0 ? m + n : m;
}

}  // namespace

// --- A particle ---------------------------------------------------------------------------------------

void CFlashEffectParticle::SkipEmptyBehaviours() {
  while (m_nBehaviourIndex < 3 && m_pECData->behaviour[m_nBehaviourIndex].duration <= 0.0f) ++m_nBehaviourIndex;
}

void CFlashEffectParticle::Init(int i_nFrames) {
  const _TFEFlashEffectParticlePSD* d = m_pECData;
  m_fStartSize = m_fSize = d->initialSize;
  m_nBehaviourIndex = 0;
  // Both clocks count up from below zero: a delay of 0.5 starts them at -0.5, and Update leaves
  // size and frame alone until the total passes zero.
  m_fTotalTimeRunningSeconds = m_fTimeRunningSeconds = -d->delayBeforeStarting;
  if (d->tpageFrame >= 0)
    m_nFrame = d->tpageFrame;
  else
    m_nFrame = i_nFrames ? bmVanillaRand() % i_nFrames : 0;
  m_nStartFrame = m_nFrame;
  // Update divides by the current duration, so the index must not rest on a behaviour of zero
  // length.
  SkipEmptyBehaviours();
}

void CFlashEffectParticle::Update(int i_nFrames, int i_boShuttingDown) {
  if (m_nBehaviourIndex > 2) return;
  const float dt = CFSystem::deltaTSeconds, n = CFSystem::deltaT60ths;
  m_fTimeRunningSeconds += dt;
  m_fTotalTimeRunningSeconds += dt;
  if (m_fTotalTimeRunningSeconds <= 0.0f) return;
  const _TFEFlashEffectParticlePSD* d = m_pECData;
  // The frame is worked out from the total time, not stepped, so it does not depend on the frame
  // rate: 0.5 s at 10 fps from frame 2 gives 7, which wraps to 3 of 4.
  m_nFrame = Wrap((int)(m_fTotalTimeRunningSeconds * d->animationFPS + (float)m_nStartFrame), i_nFrames);
  const _TFEFlashEffectParticleBehavePSD& b = d->behaviour[m_nBehaviourIndex];
  if (m_fTimeRunningSeconds > b.duration) {
    // Time past the end is taken off both clocks: at 0.52 s of a 0.5 s behaviour the total goes
    // back by 0.02. This keeps it in step with the summed durations that the fade-out is measured
    // against.
    m_fTotalTimeRunningSeconds -= m_fTimeRunningSeconds - b.duration;
    m_fTimeRunningSeconds = b.duration;
  }
  if (b.scaleInterpolate != 0.0f) {
    // Closes a fixed share of the remaining gap per sixtieth of a second: 0.1 over two sixtieths
    // gives 1 - 0.9 * 0.9 = 0.19. The size need not reach endSize before the time runs out.
    const float f = 1.0f - FramePow(1.0f - b.scaleInterpolate, n);
    m_fSize = m_fSize * (1.0f - f) + b.endSize * f;
  } else if (b.scaleMultiplier != 0.0f) {
    m_fSize *= FramePow(b.scaleMultiplier, n);
  } else {
    const float x = m_fTimeRunningSeconds / b.duration;
    // Each curve runs from 0 to 1. At x = 0.25 the plain one gives 0.25, both smooth flags 0.15,
    // smoothEnd alone 0.38 and smoothStart alone 0.08.
    float w = x;
    if (b.smoothStart && b.smoothEnd)
      w = 0.5f + 0.5f * sinf((x - 0.5f) * kPi);
    else if (b.smoothEnd)
      w = sinf(x * kPi * 0.5f);
    else if (b.smoothStart)
      w = 1.0f + sinf((x - 1.0f) * kPi * 0.5f);
    m_fSize = m_fStartSize * (1.0f - w) + b.endSize * w;
  }
  if (m_fTimeRunningSeconds < b.duration) return;
  m_fStartSize = m_fSize;
  m_fTimeRunningSeconds = 0.0f;
  ++m_nBehaviourIndex;
  SkipEmptyBehaviours();
  // Nothing restarts while shutting down, so the sprites run out and rendering can finish the
  // effect.
  if (m_nBehaviourIndex > 2 && d->restart && !i_boShuttingDown) {
    Init(i_nFrames);
    // A particle none of whose behaviours lasts stays ended.
    if (m_nBehaviourIndex > 2) return;
    // Init has set the clocks from the starting delay; a restart replaces that with its own.
    m_fTimeRunningSeconds = m_fTotalTimeRunningSeconds = -d->restartDelay;
  }
}

// --- The node -----------------------------------------------------------------------------------------

CFlashEffect::CFlashEffect() : TGameNode<CFWorldNodeEffect>("CFlashEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST) {
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

CFlashEffect::~CFlashEffect() {}

int CFlashEffect::Frames() const {
  const CECFlashEffect* s = dynamic_cast<const CECFlashEffect*>(parmBlock.parameters);
  return s ? s->numTextureFrames : 0;
}

void CFlashEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  CECFlashEffect* s = dynamic_cast<CECFlashEffect*>(parmBlock.parameters);
  for (int i = 0; i < 4; ++i) {
    CFlashEffectParticle& p = m_axParticles[i];
    p.m_pECData = nullptr;
    p.m_fDuration = 0.0f;
    p.m_nBehaviourIndex = 3;
    if (!s || !s->particles[i].useThisParticle) continue;
    // Points into the parameter block rather than copying it, so the block has to outlive the
    // particle's use of it.
    p.m_pECData = &s->particles[i];
    for (const _TFEFlashEffectParticleBehavePSD& b : s->particles[i].behaviour) p.m_fDuration += b.duration;
  }
}

void CFlashEffect::Reset() {
  CFWorldNodeEffect::Reset();
  const int frames = Frames();
  for (CFlashEffectParticle& p : m_axParticles)
    if (Live(p)) p.Init(frames);
}

void CFlashEffect::Update() {
  const int frames = Frames();
  for (CFlashEffectParticle& p : m_axParticles)
    if (Live(p)) p.Update(frames, Flag(FEFFECTFLAG_SHUTTINGDOWN));
  CFWorldNodeEffect::Update();
}

void CFlashEffect::Render_Foreground(TFRoomViewInfo*) {
  CFMode_World* world = sector ? sector->world : nullptr;
  const CECFlashEffect* s = dynamic_cast<const CECFlashEffect*>(parmBlock.parameters);
  int available = 0;
  _TBPrimVertex* verts = world ? (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 16) : nullptr;
  if (!verts) return;
  const int frames = Frames();
  const TFParticleUV* table = frames >= 1 && frames <= 16 ? particleUVs[frames] : nullptr;
  const TFParticleUV whole = {0.0f, 0.0f, 1.0f, 1.0f};
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* centre = transform ? transform->position : origin;
  int n = 0;
  for (const CFlashEffectParticle& p : m_axParticles) {
    if (!Live(p) || p.m_nBehaviourIndex > 2 || p.m_fTotalTimeRunningSeconds < 0.0f || n + 4 > available) continue;
    _TBPrimVertex* v = verts + n;
    UtilPlotFlatSprite3D_Reduced(centre, p.m_fSize, 0.0f, v);
    const TFParticleUV& r = table && p.m_nFrame >= 0 && p.m_nFrame < frames ? table[p.m_nFrame] : whole;
    const float uv[4][2] = {{r.uMax, r.vMax}, {r.uMin, r.vMax}, {r.uMax, r.vMin}, {r.uMin, r.vMin}};
    const float D = p.m_fDuration, T = p.m_fTotalTimeRunningSeconds;
    const float fadeOut = p.m_pECData->fadeOutTime, fadeIn = p.m_pECData->fadeInTime;
    float a = 1.0f;
    // The fade-out wins where the two fades overlap. With D = 1 and a fadeOut of 0.25, T = 0.9
    // gives 0.4, stored below as alpha 50.
    if (T > D - fadeOut)
      a = (D - T) / fadeOut;
    else if (T < fadeIn)
      a = T / fadeIn;
    a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
    for (int k = 0; k < 4; ++k) {
      v[k].xn = v[k].yn = v[k].zn = 0.0f;
      v[k].u = uv[k][0], v[k].v = uv[k][1];
      v[k].rgba[0] = v[k].rgba[1] = v[k].rgba[2] = 127;
      v[k].rgba[3] = (unsigned char)(int)(127.0f * a);
    }
    n += 4;
  }
  static char label[] = "3D Verts";
  if (n == 0) {
    // The buffer was locked above, so it must be released even with nothing to draw.
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_QUADLIST, label);
    // The effect ends on the first frame in which none of its particles shows.
    if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) SetFlag(FEFFECTFLAG_FINISHED, 1);
    return;
  }
  // Set on every draw because all flashes share the block and another may have left its own blend
  // mode in it.
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, s ? (unsigned int)s->blendMode : 1u, 0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  // The vertices are already placed around the node's position, so no object matrix may move them
  // again.
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetTexture(0, s ? fAssetTexture(s->texture) : nullptr);
  world->UnlockAndDraw3DVertexBuffer(n, BDPRIMTYPE_QUADLIST, label);
}
