/*
 * Draws a full-screen quad of repeated dots over what was rendered between two callbacks, with a
 * brightness that follows the camera. PostLoadFixup stores the node in a static slot for its
 * level; the callbacks receive only a context value and find the node through that slot, so a
 * level with an empty slot draws nothing. Update compares the camera with the position and
 * direction stored last time, steers m_xAlpha and recolours the faded quad, while the unfaded quad
 * keeps what the constructor gave it. A start callback must come before its end callback, which
 * unlocks the states the start locked.
 */
#include "FxZipatone.h"

#include <math.h>
#include <stdint.h>

#include "qexp_ZipatoneEffect.h"
#include "Game/CGlobalData.h"
#include "GameDisplay.h"
#include "ScreenOverlayQuad.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFCamera.h"
#include "feCore/CFTransform.h"
#include "qexpEntityClassTypes.h"

const int ZIPATONE_EFFECT_RGB = 24;
const int ZIPATONE_EFFECT_RGB_UNFADED = 48;
const float ZIPATONE_EFFECT_SPEED_FAC = 10.0f;
const float ZIPATONE_EFFECT_SPIN_FAC = 1000000.0f;
const float ZIPATONE_EFFECT_FADE_ON_SPEED = 0.5f;
const float ZIPATONE_EFFECT_FADE_OFF_SPEED = 2.0f;
const float ZIPATONE_EFFECT_MIN_ALPHA = 0.25f;
const int ZIPATONE_EFFECT_STYLE_EFFECTS = 0;
const float ZIPATONE_EFFECT_UV_UNFADED = 20.0f;

CFxZipatone* CFxZipatone::s_pxFxZipatoneInstance[ZIPATONE_EFFECT_NOOF_LEVELS] = {nullptr, nullptr};

namespace {

/// The faded quad's dots across the screen.
const float ZIPATONE_EFFECT_UV_FADED = 32.0f;
/// The length the view direction is scaled to.
const float ZIPATONE_EFFECT_DIR_LENGTH = 100.0f;
/// The frame-write masks: the colour channels (without a game display), every channel.
const unsigned int kFrameWriteRgb = 14, kFrameWriteAll = 1;
/// The states a numbered level's start sets and locks, and its end unlocks.
const int kLockedStates[] = {EPSERENDERSTATE_ALPHABLENDENABLE, EPSERENDERSTATE_ALPHABLENDMODE,
                             EPSERENDERSTATE_ALPHATEST, EPSERENDERSTATE_ZWRITE, EPSERENDERSTATE_ZTEST};

/// The level a callback's context names and whether it draws unfaded; the instance, or null.
CFxZipatone* CallbackInstance(void* context, bool* numbered) {
  // The level travels in the pointer value itself, which is not dereferenced. -1 picks slot 0 and
  // draws unfaded; 0 and 1 pick their own slot and draw faded.
  const int c = (int)(intptr_t)context;
  *numbered = c != -1;
  const int level = c == -1 ? ZIPATONE_EFFECT_STYLE_EFFECTS : c;
  if (level < 0 || level >= ZIPATONE_EFFECT_NOOF_LEVELS) return nullptr;
  return CFxZipatone::s_pxFxZipatoneInstance[level];
}

}  // namespace

CFxZipatone::CFxZipatone()
    : TGameNode<CFWorldNodeRefPoint>("CFxZipatone", kGameFamilyRefPoint),
      m_fPrevAlpha(1.0f),
      m_nRegisteredLevel(-1) {
  ScreenOverlayQuad(m_xVerts, ZIPATONE_EFFECT_RGB, ZIPATONE_EFFECT_RGB, ZIPATONE_EFFECT_RGB, 127);
  SetUVs(ZIPATONE_EFFECT_UV_UNFADED);
  // This copy must sit between the two SetUVs calls, because SetUVs writes only m_xVerts: the
  // unfaded quad keeps a scale of 20, the faded one then gets 32.
  for (int i = 0; i < 4; ++i) m_xVertsUnfaded[i] = m_xVerts[i];
  ScreenOverlaySetColour(m_xVertsUnfaded, 4, ZIPATONE_EFFECT_RGB_UNFADED, ZIPATONE_EFFECT_RGB_UNFADED,
                         ZIPATONE_EFFECT_RGB_UNFADED, 127);
  SetUVs(ZIPATONE_EFFECT_UV_FADED);
  m_xAlpha.Init(1.0f, 1.0f, 5.0f);
  pollFlags.update = 1;
  for (int i = 0; i < 4; ++i) m_vPrevCamDir[i] = m_vPrevCamPos[i] = i == 3 ? 1.0f : 0.0f;
}

CFxZipatone::~CFxZipatone() {
  // Another node may have registered under the same level since, so the slot is cleared only while
  // it still points here.
  if (m_nRegisteredLevel >= 0 && s_pxFxZipatoneInstance[m_nRegisteredLevel] == this)
    s_pxFxZipatoneInstance[m_nRegisteredLevel] = nullptr;
}

CECZipatoneEffect* CFxZipatone::Tuning() const { return dynamic_cast<CECZipatoneEffect*>(entityClass); }

void CFxZipatone::SetUVs(float scale) {
  float hx, hy;
  ScreenOverlayHalfExtents(&hx, &hy);
  // With half extents of 4 and 3, a scale of 32 gives 32 repeats across and 24 down.
  const float across = scale * hy / hx;
  const float u[4] = {0.0f, 0.0f, scale, scale}, v[4] = {0.0f, across, 0.0f, across};
  for (int i = 0; i < 4; ++i) m_xVerts[i].u = u[i], m_xVerts[i].v = v[i];
}

void CFxZipatone::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  const CECZipatoneEffect* t = Tuning();
  if (!t || t->level == EPSEZIPATONE_LEVEL_NONE) return;
  // The level comes from the script unchecked: only the two levels with an instance slot register.
  if (t->level < 0 || t->level >= ZIPATONE_EFFECT_NOOF_LEVELS) {
    bkPrintf("WARNING: CFxZipatone: level %d is not a halftone level; the node is not registered\n", t->level);
    return;
  }
  // A node that registers again gives up its old slot first, so it cannot stay in two. The new
  // slot is overwritten unconditionally: the last node registered for a level wins.
  if (m_nRegisteredLevel >= 0 && s_pxFxZipatoneInstance[m_nRegisteredLevel] == this)
    s_pxFxZipatoneInstance[m_nRegisteredLevel] = nullptr;
  m_nRegisteredLevel = t->level;
  s_pxFxZipatoneInstance[t->level] = this;
}

void CFxZipatone::Update() {
  CFWorldNodeRefPoint::Update();
  const CFTransform* camera = fCurrentCamera ? fCurrentCamera->transform : nullptr;
  if (camera) {
    float moved = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float d = camera->position[i] - m_vPrevCamPos[i];
      moved += d * d;
    }
    moved = sqrtf(moved) * ZIPATONE_EFFECT_SPEED_FAC;
    TBMatrix R;
    bmVanillaQuatToMatrix(R, camera->orientation);
    float d[3] = {R[2][0], R[2][1], R[2][2]};
    const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& x : d) x = length > 0.0f ? x * ZIPATONE_EFFECT_DIR_LENGTH / length : 0.0f;
    // Both directions have length 100, so this is the cosine of the turn. Rounding can lift it
    // above 1, which counts as no turn. The spin factor is so large that a cosine of 0.999999
    // already costs about 1.0.
    const float q = (d[0] * m_vPrevCamDir[0] + d[1] * m_vPrevCamDir[1] + d[2] * m_vPrevCamDir[2]) /
                    (ZIPATONE_EFFECT_DIR_LENGTH * ZIPATONE_EFFECT_DIR_LENGTH);
    const float spin = (q > 1.0f ? 0.0f : 1.0f - q) * ZIPATONE_EFFECT_SPIN_FAC;
    for (int i = 0; i < 3; ++i) m_vPrevCamPos[i] = camera->position[i], m_vPrevCamDir[i] = d[i];
    // A move of 0.03 units without a turn gives 1.0 - 0.3 = 0.7; larger moves stop at 0.25.
    float aim = 1.0f - moved - spin;
    if (aim < ZIPATONE_EFFECT_MIN_ALPHA) aim = ZIPATONE_EFFECT_MIN_ALPHA;
    m_xAlpha.Init(aim, m_xAlpha.m_value > aim ? ZIPATONE_EFFECT_FADE_OFF_SPEED : ZIPATONE_EFFECT_FADE_ON_SPEED);
  }
  m_xAlpha.Update(CFSystem::deltaTSeconds);
  // m_fPrevAlpha is the value last used for the colour, not last frame's, so a slow fade adds up
  // until it passes the threshold. At 0.25 the colour is 6 instead of 24.
  if (fabsf(m_xAlpha.m_value - m_fPrevAlpha) > 1.0f / 127.0f) {
    m_fPrevAlpha = m_xAlpha.m_value;
    const int k = (int)((float)ZIPATONE_EFFECT_RGB * m_xAlpha.m_value);
    ScreenOverlaySetColour(m_xVerts, 4, k, k, k, 127);
  }
}

void CFxZipatone::RenderCallback_StartBatch(CFMode_World*, void* context) {
  bool numbered = false;
  if (!CallbackInstance(context, &numbered)) return;
  bdClear(0, 0, 0, 0, 0.0f, 0, BDCLEARFLAG_ALPHA);
  if (!numbered) return;
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_ALWAYS, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
  for (int s : kLockedStates) bdLockRenderState(s);
}

void CFxZipatone::RenderCallback_EndBatch(CFMode_World*, void* context) {
  bool numbered = false;
  CFxZipatone* instance = CallbackInstance(context, &numbered);
  if (!instance) return;
  // Unlocking comes first because the alpha test set next is one of the locked states. The context
  // -1 locked nothing.
  if (numbered)
    for (int s : kLockedStates) bdUnlockRenderState(s);
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
  instance->Render(numbered ? 0 : 1);
}

void CFxZipatone::Render(int unfaded) {
  const CECZipatoneEffect* t = Tuning();
  const unsigned int channels = g_globalData.m_pxGameDisplay ? g_globalData.m_pxGameDisplay->m_nRgbFramewriteChannels
                                                             : kFrameWriteRgb;
  ScreenOverlayBeginDraw(EPSEALPHABLENDMODE_INVERSESUBTRACTIVE);
  bdSetRenderState(EPSERENDERSTATE_FRAMEWRITE, channels, 0);
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, t ? fAssetTexture(t->dotTexture) : nullptr);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, unfaded ? m_xVertsUnfaded : m_xVerts, 4);
  // These go to fixed values, not to those found on entry.
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  bdSetRenderState(EPSERENDERSTATE_FRAMEWRITE, kFrameWriteAll, 0);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
}
