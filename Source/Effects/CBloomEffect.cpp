// The bloom requests (see the header).
#include "CBloomEffect.h"

#include <string.h>

#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "feCore/CFSystem.h"

// --- Tuning ---
static const float BLOOM_DEFAULT_ENVELOPE_SECONDS = 1.0f;
static const int BLOOM_DEFAULT_THRESHOLD = 180;
// Update inverts the blended value as its last step, so this threshold ends up as 255 - 255 = 0 in
// the display's block, while the default of 180 ends up as 75.
static const int BLOOM_NO_BLOOM_THRESHOLD = 255;
static const int BLOOM_DEFAULT_BUFFER_WIDTH = 256, BLOOM_DEFAULT_BUFFER_HEIGHT = 224;
static const int BLOOM_DEFAULT_SHIFT = 16;
static const int BLOOM_DEFAULT_PASSES = 3;

// The default request and the no-bloom block are both filled here, so a request left at its
// defaults fades by its threshold alone: buffer size, shift, passes and multiplier are equal at
// both ends of the blend.
static void SetBlendedDefaults(_TBEffectBloom& b, int threshold) {
  for (int& d : b.diffRGB) d = threshold;
  b.blur.bufWidth = BLOOM_DEFAULT_BUFFER_WIDTH;
  b.blur.bufHeight = BLOOM_DEFAULT_BUFFER_HEIGHT;
  b.blur.xyShift[0] = b.blur.xyShift[1] = BLOOM_DEFAULT_SHIFT;
  b.blur.noof = BLOOM_DEFAULT_PASSES;
  b.blur.mult = 1.0f;
}

void CBloomEffectController::Init() {
  m_fTimeRunningSeconds = 0.0f;
  m_fAttackSeconds = m_fSustainSeconds = m_fDecaySeconds = BLOOM_DEFAULT_ENVELOPE_SECONDS;
  SetBlendedDefaults(m_xBloomData, BLOOM_DEFAULT_THRESHOLD);
}

float CBloomEffectController::Weight() const {
  // With 1 s for each phase, t = 0.25 gives 0.25, t = 1.5 gives 1 and t = 2.25 gives 1 - 0.25 =
  // 0.75. The strict comparison keeps an attack of 0 away from the division.
  const float t = m_fTimeRunningSeconds, a = m_fAttackSeconds, s = m_fSustainSeconds, d = m_fDecaySeconds;
  if (t < a) return t / a;
  if (t < a + s) return 1.0f;
  // Only reached before the end of the decay (Update drops a request at a + s + d), so d > 0 here.
  return 1.0f - (t - (a + s)) / d;
}

int BloomLevelHasDefault() {
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
  return settings && settings->bloomMultiplier > 0.0f;
}

CBloomEffect::CBloomEffect() : m_nCurrentControllerIndex(-1), m_boActive(1) {
  memset(&m_xNoBloomData, 0, sizeof m_xNoBloomData);
  SetBlendedDefaults(m_xNoBloomData, BLOOM_NO_BLOOM_THRESHOLD);
}

// The result points into the array, and RemoveController moves requests down a slot. A pointer
// kept across an Update can therefore refer to a different request.
CBloomEffectController* CBloomEffect::GetNewBloom(int i_boReplaceCurrent) {
  if (i_boReplaceCurrent && m_nCurrentControllerIndex >= 0) return &m_axControllers[m_nCurrentControllerIndex];
  if (m_nCurrentControllerIndex >= BLOOM_MAX_CONTROLLERS - 1) return nullptr;
  return &m_axControllers[++m_nCurrentControllerIndex];
}

void CBloomEffect::RemoveCurrentBloom(float i_fDecaySeconds, int i_boDontRemoveDefault) {
  if (m_nCurrentControllerIndex < 0) return;
  if (m_nCurrentControllerIndex == 0 && i_boDontRemoveDefault && BloomLevelHasDefault()) return;
  CBloomEffectController& top = m_axControllers[m_nCurrentControllerIndex];
  // The envelope is rewritten so that its sustain ends exactly now. At t = 0.4 with a decay of 2 s
  // the weight is 1 at this moment and the request runs out at t = 2.4; a decay of 0 drops it in
  // the next Update.
  top.m_fAttackSeconds = 0.0f;
  top.m_fSustainSeconds = top.m_fTimeRunningSeconds;
  top.m_fDecaySeconds = i_fDecaySeconds;
}

void CBloomEffect::RemoveAllBlooms() { m_nCurrentControllerIndex = -1; }

void CBloomEffect::RevertToLevelBloom() {
  if (!g_globalData.m_pxCurrentLevel || m_nCurrentControllerIndex < 0) return;
  m_nCurrentControllerIndex = BloomLevelHasDefault() ? 0 : -1;
}

void CBloomEffect::RemoveController(int index) {
  // Closing the gap keeps the live requests contiguous from slot 0 and in their blending order.
  for (int i = index; i < BLOOM_MAX_CONTROLLERS - 1; ++i) m_axControllers[i] = m_axControllers[i + 1];
  --m_nCurrentControllerIndex;
}

void CBloomEffect::Interpolate(_TBEffectBloom* o_pxFinalData, const _TBEffectBloom* i_pxStartData,
                               const _TBEffectBloom* i_pxEndData, float i_fT) {
  // Both inputs are copied first because Update passes the output block as the start block too.
  const _TBEffectBloom s = *i_pxStartData, e = *i_pxEndData;
  o_pxFinalData->blur.mult = s.blur.mult * (1.0f - i_fT) + e.blur.mult * i_fT;
  // The integer fields blend in 16.16 fixed point, rounding down: thresholds 255 and 180 at weight
  // 0.5 give 435 * 32768 >> 16 = 217.
  const int W = (int)(i_fT * 65536.0f);
  const auto blend = [W](int a, int b) { return (a * (65536 - W) + b * W) >> 16; };
  for (int i = 0; i < 3; ++i) o_pxFinalData->diffRGB[i] = blend(s.diffRGB[i], e.diffRGB[i]);
  o_pxFinalData->blur.bufWidth = blend(s.blur.bufWidth, e.blur.bufWidth);
  o_pxFinalData->blur.bufHeight = blend(s.blur.bufHeight, e.blur.bufHeight);
  for (int i = 0; i < 2; ++i) o_pxFinalData->blur.xyShift[i] = blend(s.blur.xyShift[i], e.blur.xyShift[i]);
  o_pxFinalData->blur.noof = blend(s.blur.noof, e.blur.noof);
}

void CBloomEffect::Update() {
  if (m_nCurrentControllerIndex < 0) {
    bEffectBloom.enabled = 0;
    return;
  }
  for (int i = 0; i <= m_nCurrentControllerIndex;) {
    CBloomEffectController& c = m_axControllers[i];
    c.m_fTimeRunningSeconds += CFSystem::deltaTSeconds;
    if (c.m_fTimeRunningSeconds >= c.m_fAttackSeconds + c.m_fSustainSeconds + c.m_fDecaySeconds)
      RemoveController(i);  // slot i now holds the next request, not yet aged
    else
      ++i;
  }
  // Ageing may have emptied the stack. An inactive effect still ages its requests above, so they
  // go on running out while nothing is shown.
  if (m_nCurrentControllerIndex < 0 || !m_boActive) {
    bEffectBloom.enabled = 0;
    return;
  }
  for (int i = 0; i <= m_nCurrentControllerIndex; ++i)
    Interpolate(&bEffectBloom, i == 0 ? &m_xNoBloomData : &bEffectBloom, &m_axControllers[i].m_xBloomData,
                m_axControllers[i].Weight());
  // The inversion has to wait until the last blend, since the requests hold thresholds. It does
  // not build up over frames, as the bottom request starts again from m_xNoBloomData.
  for (int& d : bEffectBloom.diffRGB) d = 255 - d;
  // The display draws the bloom only while this is set, and no request carries it: a live blend
  // switches it on.
  bEffectBloom.enabled = 1;
}
