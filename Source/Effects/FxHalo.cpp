/*
 * Draws flat sprites whose colour can swing between a main and a second colour as a fade, a pulse,
 * a flicker or strobe flashes. Fix-up and Reset set where in its cycle a halo starts; Update moves
 * the timer on and prepares the colour that rendering uses. A rendered halo only appends four
 * vertices to a buffer shared through the statics, which the start callback locks and the end
 * callback draws. Halos therefore draw only between these two calls, and a change of texture or
 * blend mode closes one batch and opens another.
 */
#include "FxHalo.h"

#include <math.h>

#include "GameDisplay.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Graphics.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_HaloEffect.h"

int HALO_EFFECT_BLEND_MODE = EPSEALPHABLENDMODE_BLEND;

_TBPrimVertex* CFxHalo::s_verts = nullptr;
_TBPrimVertex* CFxHalo::s_currVert = nullptr;
int CFxHalo::s_vertsAvail = 0;
_TBTexture* CFxHalo::s_pxCurrTexture = nullptr;
int CFxHalo::s_eAlphaBlendMode = EPSEALPHABLENDMODE_NONE;
float CFxHalo::s_fStaggerFraction = 0.0f;

namespace {

/// Halos draw between the batch callbacks of this foreground priority.
const int HALO_PRIORITY = 80;
/// The fade time of a pulse's rise.
const float HALO_PULSE_RISE_TIME = 0.1f;
const float kPi = 3.14159265f;

/// +1 when bit 0 of the shared generator's next value is set, else -1.
float RandomDirection() { return (bmVanillaRand() & 1) ? 1.0f : -1.0f; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

bool IsStrobe(int flux) {
  return flux == EPSEHALO_FLUX_WINGTIP_STROBE_STARBOARD || flux == EPSEHALO_FLUX_WINGTIP_STROBE_PORT;
}

/// The world whose shared buffer the open batch holds (the current level's in the game).
CFMode_World* s_batchWorld = nullptr;

}  // namespace

CFxHalo::CFxHalo()
    : TGameNode<CFWorldNodeEffect>("CFxHalo", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_strength(0.0f),
      m_maxStrength(0.0f),
      m_fadePos(0.0f),
      m_fadeDir(1.0f),
      m_realInterval(0.0f),
      m_realFadeTime(0.0f),
      m_sinusoidal(0),
      m_timer(0.0f),
      m_mixedColour{127, 127, 127, 127},
      m_worldDirection{0.0f, 0.0f, 0.0f, 0.0f},
      m_fSqrFadeStart(0.0f),
      m_fSqrFadeEnd(0.0f) {
  pollFlags.renderForeground = 1;
}

CECHaloEffect* CFxHalo::Tuning() const { return dynamic_cast<CECHaloEffect*>(entityClass); }

// The stagger moves on at fix-up alone; a reset reads back the stored staggerFraction and keeps
// the interval the cycle last used.
void CFxHalo::StartCycle(CECHaloEffect* t, bool atFixup) {
  if (atFixup) {
    m_realInterval = 0.0f;
    m_realFadeTime = t->fadeTime;
  }
  m_fadeDir = t->randomFadeDirection ? RandomDirection() : 1.0f;
  m_fadePos = 0.0f;
  if (t->flux == EPSEHALO_FLUX_WINGTIP_STROBE_PORT) {
    // A third of the interval behind a starboard strobe without stagger: with an interval of 1.5
    // the timer begins at -0.5, and the two sides flash half a second apart.
    m_timer = -t->interval / 3.0f;
    return;  // a strobe's fade position does not move
  }
  if (atFixup && t->staggerFractionIncrement != 0.0f) {
    // Each halo fixed up starts one increment later in the cycle than the one before it.
    s_fStaggerFraction += t->staggerFractionIncrement;
    if (s_fStaggerFraction >= 1.0f)
      s_fStaggerFraction -= 1.0f;
    else if (s_fStaggerFraction < 0.0f)
      s_fStaggerFraction += 1.0f;
    t->staggerFraction = s_fStaggerFraction;
  }
  m_timer = t->staggerFraction * t->interval;
  if (atFixup) m_realInterval = t->flux == EPSEHALO_FLUX_PULSE ? t->interval * 0.5f : t->interval;
  // A start beyond the first interval begins in the reversed fade. A pulse with interval 2,
  // fraction 0.75 and direction 1 has timer 1.5 against a half of 1: it turns back from position 1
  // with 0.5 already run, and as the rise takes 0.1 it starts at 0.
  if (m_timer > m_realInterval) {
    if (m_fadeDir == 1.0f) m_fadePos = 1.0f;
    m_fadeDir = -m_fadeDir;
    m_timer -= m_realInterval;
  }
  if (t->flux == EPSEHALO_FLUX_PULSE) m_realFadeTime = m_fadeDir == 1.0f ? t->fadeTime : HALO_PULSE_RISE_TIME;
  if (!IsStrobe(t->flux) && m_realFadeTime > 0.0f) m_fadePos = Clamp01(m_fadePos + m_fadeDir * m_timer / m_realFadeTime);
}

void CFxHalo::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  CECHaloEffect* t = Tuning();
  if (!t) return;
  m_fSqrFadeStart = t->startFadeDistance * t->startFadeDistance;
  m_fSqrFadeEnd = t->endFadeDistance * t->endFadeDistance;
  foregroundPriority = HALO_PRIORITY;
  if (transform)
    transform->SetFlags(t->directionalLocalZAxis ? FTRANSFORMFLAG_ORIENTATION : 0u,
                        FTRANSFORMFLAG_SCALE | FTRANSFORMFLAG_ORIENTATION);
  StartCycle(t, true);
  m_sinusoidal = 1;
  m_maxStrength = 1.0f;
  for (int i = 0; i < 3; ++i) bounds.min[i] = -t->radius, bounds.max[i] = t->radius;
  boundingRadius = t->radius;
  m_mixedColour = t->mainColour;
}

void CFxHalo::Reset() {
  CFWorldNodeEffect::Reset();
  if (CECHaloEffect* t = Tuning()) StartCycle(t, false);
}

void CFxHalo::Update() {
  CECHaloEffect* t = Tuning();
  if (!t) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float dt = CFSystem::deltaTSeconds;
  if (t->flux == EPSEHALO_FLUX_NONE) {
    m_mixedColour = t->mainColour;
    CFWorldNodeEffect::Update();
    return;
  }
  if (IsStrobe(t->flux)) {
    // Slots of a fifteenth of the interval: the light is on in the first and the third. An interval of
    // 0 or below has no slots: the strobe shows its main colour.
    int k = 0;
    if (t->interval > 0.0f) {
      k = (int)(m_timer / (t->interval / 3.0f / 5.0f));
      if (m_timer > t->interval) m_timer -= t->interval;
    }
    m_mixedColour = (k == 0 || k == 2) ? t->mainColour : t->secondColour;
  } else {
    if (m_timer > m_realInterval) {
      if (t->flux == EPSEHALO_FLUX_FLICKER) {
        m_realInterval = (float)bmVanillaRand() / 32767.0f * 2.0f * t->interval;
        m_realFadeTime = t->fadeTime;
      } else if (t->flux == EPSEHALO_FLUX_PULSE) {
        m_realInterval = t->interval * 0.5f;
        // m_fadeDir still holds the direction now ending and is reversed below: -1 here means that
        // the coming fade runs towards the second colour and takes the full fadeTime.
        m_realFadeTime = m_fadeDir == -1.0f ? t->fadeTime : HALO_PULSE_RISE_TIME;
      } else {
        m_realInterval = t->interval;
        m_realFadeTime = t->fadeTime;
      }
      // Easing is chosen only at an end of the fade, where the eased and the straight value agree,
      // and only if the interval, before the bias below, has room for over nine tenths of the
      // fade.
      m_sinusoidal = (m_fadePos == 0.0f || m_fadePos == 1.0f) && m_realInterval > m_realFadeTime * 0.9f;
      // Shares out the time between the two directions without changing the sum of a fixed
      // interval: with interval 2 and bias 0.75 the turn towards the second colour gets 3 and the
      // way back 1.
      if (t->stateBias != 0.5f) m_realInterval *= 2.0f * (m_fadeDir == -1.0f ? t->stateBias : 1.0f - t->stateBias);
      if (t->flux == EPSEHALO_FLUX_PULSE && m_fadeDir == 1.0f && m_realFadeTime > m_realInterval)
        m_realInterval = m_realFadeTime;
      m_fadeDir = -m_fadeDir;
      m_timer = 0.0f;
      // Without a fade time the colour jumps here, as the mixing below, which divides by that
      // time, is skipped.
      if (m_realFadeTime <= 0.0f) m_mixedColour = m_fadeDir == 1.0f ? t->secondColour : t->mainColour;
    }
    if (m_realFadeTime > 0.0f) {
      // The clamp holds the colour at its end for the rest of the interval. When eased, position
      // 0.25 gives about 0.15 and 0.5 stays 0.5.
      m_fadePos = Clamp01(m_fadePos + m_fadeDir * dt / m_realFadeTime);
      const float f = m_sinusoidal ? 0.5f + 0.5f * bmVanillaSinApprox(m_fadePos * kPi - kPi * 0.5f) : m_fadePos;
      UtilTFColourMix(m_mixedColour, t->mainColour, t->secondColour, f);
    }
  }
  m_timer += dt;
  CFWorldNodeEffect::Update();
}

// The gathered quads are drawn with the state in force at the flush, so they must go out before
// the texture or the blend mode changes. A flush forgets the blend mode, so the last step sets it
// again.
void CFxHalo::UseTextureAndBlend(_TBTexture* texture, int blendMode) {
  CFMode_World* world = s_batchWorld;
  auto flush = [world] {
    RenderCallback_EndBatch(world, nullptr);
    RenderCallback_StartBatch(world, nullptr);
  };
  if (texture != s_pxCurrTexture) {
    if (s_pxCurrTexture || (s_eAlphaBlendMode != EPSEALPHABLENDMODE_NONE && s_eAlphaBlendMode != blendMode)) flush();
    s_pxCurrTexture = texture;
    bdSetTexture(0, texture);
  } else if (blendMode != s_eAlphaBlendMode && s_eAlphaBlendMode != EPSEALPHABLENDMODE_NONE) {
    flush();
  }
  if (s_eAlphaBlendMode != blendMode) {
    s_eAlphaBlendMode = blendMode;
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)blendMode, 0);
  }
}

void CFxHalo::Render_Foreground(TFRoomViewInfo*) {
  CECHaloEffect* t = Tuning();
  // No open batch (a world that registered no halo callbacks) or no room for 4 more vertices.
  if (!t || !transform || !s_verts || (int)(s_currVert - s_verts) > s_vertsAvail - 4) return;
  m_strength = 1.0f;
  float size = t->radius;
  if (t->directionalLocalZAxis) {
    TBMatrix R;
    bmVanillaQuatToMatrix(R, transform->orientation);
    // The cosine between the halo's z axis and the reversed view axis: 1 when it points straight
    // at the viewer, 0 edge-on. At 60 degrees off, f is 0.5 and the size shrinks to 0.75 of the
    // radius.
    const float f = -(R[2][0] * bViewInfo.invRotMatrix[2][0] + R[2][1] * bViewInfo.invRotMatrix[2][1] +
                      R[2][2] * bViewInfo.invRotMatrix[2][2]);
    if (f < 0.0f) return;  // facing away
    m_strength = f;
    size = t->radius * (0.5f + 0.5f * f);
  }
  if (pollFlags.testVisibility) {
    const float d2 = sqrCurRenderDistance;
    if (d2 > m_fSqrFadeEnd) {
      m_strength = 0.0f;
      return;
    }
    // Linear in the squared distance: for a fade from 100 to 200, a halo at 150 gets 1 - 12500 /
    // 30000, about 0.58. Equal limits do not divide by zero, since a distance beyond them has
    // already returned.
    if (d2 > m_fSqrFadeStart) m_strength = 1.0f - (d2 - m_fSqrFadeStart) / (m_fSqrFadeEnd - m_fSqrFadeStart);
  }
  m_strength *= m_maxStrength;
  float pos[4] = {transform->position[0], transform->position[1], transform->position[2], 1.0f};
  if (t->depthOffset != 0.0f && g_globalData.m_pxGameDisplay)
    g_globalData.m_pxGameDisplay->AdjustDepth(pos, transform->position, t->depthOffset);
  const int alpha = (int)((float)m_mixedColour.a * m_strength);
  // Must come before the plotting: a flush locks the buffer anew and resets s_currVert.
  UseTextureAndBlend(fAssetTexture(t->texture), t->alphaBlendMode);
  if (!s_verts) return;  // the flush found no buffer
  UtilPlotFlatSprite3D(pos, size, 0.0f, 0, 0, m_mixedColour.r, m_mixedColour.g, m_mixedColour.b, alpha, s_currVert);
  s_currVert += 4;
}

void CFxHalo::RenderCallback_StartBatch(CFMode_World* worldPtr, void*) {
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  int available = 0;
  s_batchWorld = worldPtr;
  s_verts = worldPtr ? (_TBPrimVertex*)worldPtr->Lock3DVertexBuffer(&available, 0) : nullptr;
  s_currVert = s_verts;
  s_vertsAvail = s_verts ? available : 0;
  s_pxCurrTexture = nullptr;
  s_eAlphaBlendMode = EPSEALPHABLENDMODE_NONE;
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)HALO_EFFECT_BLEND_MODE, 0);
}

void CFxHalo::RenderCallback_EndBatch(CFMode_World* worldPtr, void*) {
  static char label[] = "3D Verts";
  const int n = s_verts ? (int)(s_currVert - s_verts) : 0;
  if (n > 0) {
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
    // Halos are hidden by nearer geometry but write no depth, so they do not cut into one another.
    bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
    bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  }
  // Also gives back a buffer that no halo used, with a count of 0.
  if (s_verts && worldPtr) worldPtr->UnlockAndDraw3DVertexBuffer(n > 3 ? n : 0, BDPRIMTYPE_QUADLIST, label);
  // The statics hold only between the callbacks: a halo drawn after the end finds no room.
  s_verts = s_currVert = nullptr;
  s_vertsAvail = 0;
}
