// The thunderstorm sky (see the header).
#include "CLightningSkyEffect.h"

#include <math.h>
#include <string.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_LightningSkyEffect.h"

// --- Tuning ---
static const float LIGHTNINGSKYEFFECT_FRONT_FLASH_MIN_DOT = 0.85f;
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_COL_MIN = 48.0f;
// A big flash drives its light between these two levels by the pattern's sample: a sample of 128
// gives s = 0.5 and a target of 48 * 0.5 + 255 * 0.5 = 151.5.
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_COL_MAX = 255.0f;
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_LERP_T = 0.5f;
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_R = 0.8f;
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_G = 0.8f;
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_B = 1.0f;
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_Y_SCALE = 0.1f;
static const float LIGHTNINGSKYEFFECT_BIG_FLASH_SCALE = 5.0f;
static const float LIGHTNINGSKYEFFECT_SKY_RADIUS = 500.0f;
// Ceiling for the summed samples of the flashes that light a screen cover. A total of 768 means
// full strength, so 384 gives half, and three flashes at 255 (765) stay just below the cap.
static const int LIGHTNINGSKYEFFECT_MAX_TOTAL = 768;
// Patterns are worked out at 60 steps a second, so 80 steps span about 1.3 seconds.
static const int LIGHTNINGSKYEFFECT_NUM_ACCUMULATORS = 80;
static const float PI = 3.14159265f;

static_assert(sizeof(SLightningSkyEffectFlickerPattern) * LIGHTNINGSKYEFFECT_NUM_FLICKER_PATTERNS == 840,
              "the ten patterns take 840 bytes");

TBRenderStateBlock CLightningSkyEffect::ms_renderStateBlock;
SLightningSkyEffectFlickerPattern* CLightningSkyEffect::s_pFlickerPatterns = nullptr;
_TBVertexBuffer* CLightningSkyEffect::s_pFullScreenVertexBuffers[LIGHTNINGSKYEFFECT_NUM_SCREEN_BUFFERS] = {};
// Counts the Update calls that still have to write the screen-cover positions; PostLoadFixup sets
// it and Update runs it down to 0.
int CLightningSkyEffect::s_initFullScreenVertexBuffers = 0;
// Number of skies that have passed fix-up. The destructor that brings it to 0 frees the patterns
// and the buffers, so each sky may be counted only once (see m_boHoldsShared).
int CLightningSkyEffect::s_nSharedUsers = 0;

namespace {

float R() { return bmVanillaRandf(); }

// A zero vector is left as it is, which avoids a division by zero.
void Normalise3(float* v) {
  const float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0.0f)
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

// The result goes through locals first, so out may be the same array as a or b.
void Cross3(float* out, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

// May return null when there is neither a current level nor a sector; Render then draws no
// flashes.
CFMode_World* SharedBufferWorld(const CFWorldNode* node) {
  if (g_globalData.m_pxCurrentLevel) return g_globalData.m_pxCurrentLevel;
  return node->sector ? node->sector->world : nullptr;
}

// Brightness of the flash at its current step, 0 to 255. A missing pattern or an index outside the
// array reads as dark, which matters because Update lets the index run one step past the used
// samples before it ends the flash.
int Sample(const SLightningSkyEffectFlash& f) {
  if (!f.pFlickerPattern || f.sampleIndex < 0 || f.sampleIndex >= (int)sizeof f.pFlickerPattern->samples) return 0;
  return f.pFlickerPattern->samples[f.sampleIndex];
}

}  // namespace

// Builds each pattern by adding 3 to 7 overlapping bursts, then cuts the dark steps from both
// ends. A burst climbs in a straight line to its peak s at time tp and dies away along a square
// curve over the next 0.5 * s seconds.
void LightningSkyEffect_PrecalculateFlickerPatterns(SLightningSkyEffectFlickerPattern* patterns) {
  for (int p = 0; p < LIGHTNINGSKYEFFECT_NUM_FLICKER_PATTERNS; ++p) {
    SLightningSkyEffectFlickerPattern& out = patterns[p];
    const float d = 0.4f + 0.4f * R();
    const int bursts = (int)(9.0f * d);
    float acc[LIGHTNINGSKYEFFECT_NUM_ACCUMULATORS] = {};
    for (int b = 0; b < bursts; ++b) {
      const float tp = R() * d + 0.025f;
      const float s = R();
      // First and last step of the burst. With tp = 0.5 and s = 0.5, i0 is 29 (from 29.25) and i1
      // is 45, so steps 30 to 45 are lit.
      const int i0 = (int)((tp - 0.025f * s) * 60.0f), i1 = (int)((tp + 0.5f * s) * 60.0f);
      // A burst covering fewer than two steps is dropped. This also drops s = 0, which would
      // divide by zero in the decay below.
      if (!(i0 + 1 < i1)) continue;
      for (int i = i0 + 1; i <= i1 && i < LIGHTNINGSKYEFFECT_NUM_ACCUMULATORS; ++i) {
        if (i < 0) continue;
        const float t = (float)i / 60.0f;
        if (t < tp) {
          // The climb has the same slope for every burst, so a weaker one starts later: it leaves
          // 0 at tp - 0.025 * s and reaches s at tp.
          acc[i] += s - (tp - t) / 0.025f;
        } else {
          // q falls from 1 at the peak to 0 at the end of the burst. For tp = 0.5 and s = 0.5,
          // step 36 (t = 0.6) has q = 0.6 and adds 0.5 * 0.36 = 0.18.
          const float q = (s - 2.0f * (t - tp)) / s;
          acc[i] += s * q * q;
        }
      }
    }
    // Clearing first means that a pattern with no lit step keeps a length of 0, and that the
    // samples after the used ones read as dark.
    memset(&out, 0, sizeof out);
    int first = -1;
    // The lit part is shifted to index 0, so a flash shows as soon as it starts instead of waiting
    // out the dark lead-in.
    for (int i = 0; i < LIGHTNINGSKYEFFECT_NUM_ACCUMULATORS - 1 && first < 0; ++i)
      if (acc[i] > 0.0f) first = i;
    if (first < 0) continue;
    int last = -1;
    for (int i = first; i <= LIGHTNINGSKYEFFECT_NUM_ACCUMULATORS - 2; ++i) {
      float v = acc[i] > 1.0f ? 1.0f : acc[i];
      // Overlapping bursts can add up to more than 1, hence the clamp above; a full 1.0 would give
      // 256 and is held at 255 to fit the byte. A value of 0.18 becomes 46.
      int b = (int)(v * 256.0f);
      b = b > 255 ? 255 : b < 0 ? 0 : b;
      out.samples[i - first] = (unsigned char)b;
      // Only the dark tail is cut: dark steps between two bursts stay in the pattern. If every
      // step rounds to 0, last stays -1 and the length becomes 0.
      if (b) last = i - first;
    }
    out.numSamplesUsed = last + 1;
  }
}

// Two vertices for each column of a strip, with a column every 32 pixels and one more to close it:
// a width of 640 gives 21 columns and 42 vertices.
int CLightningSkyEffect::ScreenCoverVertexCount() { return (bDisplayInfo.xRes / 32 + 1) * 2; }

// Lays out the strip at z = 1, from -W to W across; Render_Foreground's matrix pushes it out to
// the depth where those edges meet the sides of the view. The caller must supply room for
// ScreenCoverVertexCount() vertices. Colours are zeroed here and written by DrawScreenCover before
// a draw.
void UtilInitScreenCover3D(_TBPrimVertex* verts) {
  const int W = bDisplayInfo.xRes;
  // The height follows from the ratio of the two view cotangents, so that top and bottom meet the
  // view's edges at the same depth as the sides. A zero yFovCot falls back to a ratio of 1.
  const float k = bViewInfo.yFovCot != 0.0f ? bViewInfo.xFovCot / bViewInfo.yFovCot : 1.0f;
  for (int i = 0; i <= W / 32; ++i) {
    for (int e = 0; e < 2; ++e) {
      _TBPrimVertex& v = verts[2 * i + e];
      memset(&v, 0, sizeof v);
      v.x = (float)(-W + 64 * i);
      v.y = (e ? 1.0f : -1.0f) * (float)W * k;
      v.z = 1.0f;
    }
  }
}

// The block is static and each constructor fills it with the same values, so a further sky changes
// nothing for those already there.
void CLightningSkyEffect::InitRenderStateBlocks() {
  bdInitRenderStateBlock(&ms_renderStateBlock);
  bdSetRenderStateBlockState(&ms_renderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_renderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, 6, 0);
  bdSetRenderStateBlockState(&ms_renderStateBlock, BDRENDERSTATE_TEXTUREWRAP, 3, 0);
  bdSetRenderStateBlockState(&ms_renderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderStateBlockState(&ms_renderStateBlock, BDRENDERSTATE_FRAMEWRITE, 14, 0);
  bdSetRenderStateBlockState(&ms_renderStateBlock, BDRENDERSTATE_ALPHATEST, 1, 0);
}

CLightningSkyEffect::CLightningSkyEffect()
    : TGameNode<CFWorldNodeEffect>("CLightningSkyEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_minXAngle(0.0f),
      m_xAngleRange(0.0f),
      m_fBigFlashLightRGB(0.0f),
      m_pFlashes(nullptr),
      m_nNumFlashes(0),
      m_flashTimer(0.0f),
      m_rearFlashTotalStrength(0),
      m_doneFirstUpdate(0),
      m_fMinInterval(0.0f),
      m_fMaxInterval(0.0f),
      m_pxLightingRig(nullptr),
      m_pxWorldDefaultLightingRig(nullptr),
      m_xWorldDefaultAmbient{},
      m_frontFlashTotalStrength(0),
      m_boHoldsShared(0),
      m_xLightSavedColour{},
      m_xLightSavedOrientation{0.0f, 0.0f, 0.0f, 1.0f} {
  bmVanillaMatScale(m_objectMatrix, 1.0f, 1.0f, 1.0f);
  bmVanillaMatScale(m_screenCoverObjectMatrix, 1.0f, 1.0f, 1.0f);
  // Goes with the shutdown handling in Update, which starts no new flash once SHUTTINGDOWN is set
  // and lets the running ones play out before the effect counts as finished.
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  pollFlags.renderBackground = 1;
  pollFlags.renderForeground = 1;
  // The extra pass (the alpha clear, the landscape darkening and the landscape flash) runs too.
  pollFlags.renderExtra = 1;
  InitRenderStateBlocks();
}

CLightningSkyEffect::~CLightningSkyEffect() {
  if (m_pFlashes) bkHeapFree(m_pFlashes);
  m_pFlashes = nullptr;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // If a big flash is still running, the level points at this rig; it must get its own rig back
  // before this one is freed, or it would keep a dangling pointer.
  if (level && m_pxLightingRig && level->globalLightingRig == m_pxLightingRig) level->globalLightingRig = m_pxWorldDefaultLightingRig;
  if (m_pxLightingRig) bkHeapFree(m_pxLightingRig);
  m_pxLightingRig = nullptr;
  // A sky that never got through fix-up was not counted and must not lower the count.
  if (m_boHoldsShared && --s_nSharedUsers == 0) {
    if (s_pFlickerPatterns) bkHeapFree(s_pFlickerPatterns);
    s_pFlickerPatterns = nullptr;
    for (_TBVertexBuffer*& b : s_pFullScreenVertexBuffers) {
      if (b) bdVertexBufferDestroy(b);
      b = nullptr;
    }
    s_initFullScreenVertexBuffers = 0;
  }
}

// The node's own parameter block wins over the entity class. The result is null when the chosen
// one is not of this effect's class, so callers test it or use a default.
const CECLightningSkyEffect* CLightningSkyEffect::Tuning() const {
  return dynamic_cast<const CECLightningSkyEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

// The countdown already running is not changed; the new limits apply from the next draw of
// m_flashTimer. Pass 0 of PostLoadFixup replaces them with the tuning values.
void CLightningSkyEffect::SetIntervals(float i_fMinInterval, float i_fMaxInterval) {
  m_fMinInterval = i_fMinInterval;
  m_fMaxInterval = i_fMaxInterval;
}

// The work is done in pass 0 alone and can be repeated: the rig, the patterns and the screen
// buffers are kept once made, while the flash slots are freed and set up anew.
void CLightningSkyEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != 0) return;
  const CECLightningSkyEffect* t = Tuning();
  if (!t) return;
  CFMode_World* level = g_globalData.m_pxCurrentLevel ? g_globalData.m_pxCurrentLevel : world;
  // Without a directional light in the tuning there is no rig, and StartFlash then never makes a
  // big flash.
  if (!m_pxLightingRig && t->directionalLight.nodePtr && level) {
    CFWorldNodeLight* light = dynamic_cast<CFWorldNodeLight*>(t->directionalLight.nodePtr);
    if (light && (m_pxLightingRig = level->CreateLightingRig(1, 0)) != nullptr) {
      m_pxLightingRig->noofLights = 1;
      m_pxLightingRig->lights[0].lightPtr = light;
      m_pxLightingRig->lights[0].fade = 256;
    }
  }
  bmVanillaMatScale(m_objectMatrix, 1.0f, 1.0f, 1.0f);
  if (m_pFlashes) bkHeapFree(m_pFlashes);
  m_pFlashes = nullptr;
  m_nNumFlashes = t->maxFlashes > 0 ? t->maxFlashes : 0;
  if (m_nNumFlashes) {
    m_pFlashes = (SLightningSkyEffectFlash*)bkHeapAlloc((unsigned int)(m_nNumFlashes * sizeof(SLightningSkyEffectFlash)), "File", 0, 0x2001);
    // The count drops to 0 with a failed allocation, so the loops over m_pFlashes elsewhere do not
    // run on a null array.
    if (!m_pFlashes) m_nNumFlashes = 0;
    for (int i = 0; i < m_nNumFlashes; ++i) {
      memset(&m_pFlashes[i], 0, sizeof m_pFlashes[i]);
      // Finished marks a free slot, which is what Update looks for when it starts a flash.
      m_pFlashes[i].finished = 1;
    }
  }
  // Angles are measured down from the zenith, so the highest elevation gives the smallest angle.
  // Elevations of 20 to 80 degrees give a minimum of 10 degrees and a range of 60, that is 10 to
  // 70 degrees from the zenith (stored in radians).
  m_minXAngle = (90.0f - t->maxElevationDegrees) * PI / 180.0f;
  m_xAngleRange = (t->maxElevationDegrees - t->minElevationDegrees) * PI / 180.0f;
  m_fMinInterval = t->minInterval;
  m_fMaxInterval = t->maxInterval;
  nodeFlags.pauseWhenNotVisible = 1;
  m_flashTimer = m_fMinInterval + (m_fMaxInterval - m_fMinInterval) * R();

  // Counts this sky once, however often pass 0 runs, to match the single decrement in the
  // destructor.
  if (!m_boHoldsShared) {
    m_boHoldsShared = 1;
    ++s_nSharedUsers;
  }
  if (!s_pFlickerPatterns) {
    s_pFlickerPatterns = (SLightningSkyEffectFlickerPattern*)bkHeapAlloc(
        (unsigned int)(LIGHTNINGSKYEFFECT_NUM_FLICKER_PATTERNS * sizeof(SLightningSkyEffectFlickerPattern)), "File", 0, 0x2001);
    if (s_pFlickerPatterns) LightningSkyEffect_PrecalculateFlickerPatterns(s_pFlickerPatterns);
  }
  // One set of screen-cover buffers serves every sky; a later fix-up keeps the set made.
  for (_TBVertexBuffer*& b : s_pFullScreenVertexBuffers)
    if (!b && !bdVertexBufferCreate(&b, ScreenCoverVertexCount(), BVERTTYPE_SINGLE, 0, 1)) b = nullptr;
  // The buffers are only created here; the next two Update calls write their positions.
  s_initFullScreenVertexBuffers = 2;
  // Holds back all three render passes until Update has run after this fix-up.
  m_doneFirstUpdate = 0;
}

// Undoes what StartFlash changed for a big flash: rig, ambient colour, override flag, and the
// light's colour and direction. It writes back the saved copies, so it may only follow a
// StartFlash that filled them.
void CLightningSkyEffect::EndBigFlash() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return;
  level->globalLightingRig = m_pxWorldDefaultLightingRig;
  memcpy(level->m_xAmbientCol, m_xWorldDefaultAmbient, sizeof m_xWorldDefaultAmbient);
  level->m_boOverrideAmbient = 0;
  bkPrintf("CLightningSkyEffect: %08x gives the level's lighting back\n", crc);
  if (CFWorldNodeLight* light = m_pxLightingRig ? m_pxLightingRig->lights[0].lightPtr : nullptr) {
    light->SetColour(m_xLightSavedColour[0], m_xLightSavedColour[1], m_xLightSavedColour[2]);
    // The same choice of transform as in StartFlash, so that the saved orientation returns to
    // where it was taken from; the dirty flag marks the change.
    CFTransform* x = light->nextTransform ? light->nextTransform : light->transform;
    if (x) {
      memcpy(x->orientation, m_xLightSavedOrientation, sizeof m_xLightSavedOrientation);
      x->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
    }
  }
}

// Ages the running flashes first and starts a new one afterwards, so a new flash is drawn at its
// sample 0 before its index first moves on.
void CLightningSkyEffect::Update() {
  if (s_initFullScreenVertexBuffers > 0) {
    for (_TBVertexBuffer* b : s_pFullScreenVertexBuffers) {
      if (!b) continue;
      if (_TBPrimVertex* v = (_TBPrimVertex*)bdVertexBufferLock(b, 0)) {
        UtilInitScreenCover3D(v);
        bdVertexBufferUnlock(b);
      }
    }
    --s_initFullScreenVertexBuffers;
  }
  const bool shuttingDown = Flag(FEFFECTFLAG_SHUTTINGDOWN) != 0;
  // Raised on trial: the loop below lowers it again if it meets a running flash. A flash that ends
  // in this call still lowers it, so the effect finishes one Update later.
  if (shuttingDown) SetFlag(FEFFECTFLAG_FINISHED, 1);
  for (int i = m_nNumFlashes - 1; i >= 0; --i) {
    SLightningSkyEffectFlash& f = m_pFlashes[i];
    if (f.finished) continue;
    SetFlag(FEFFECTFLAG_FINISHED, 0);
    // One sample for each Update, whatever the frame time, so a flash's length in seconds depends
    // on how often Update runs.
    ++f.sampleIndex;
    if (f.bigFlash && m_pxLightingRig) {
      const float s = (float)Sample(f) / 256.0f;
      const float target = LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_COL_MIN * (1.0f - s) + LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_COL_MAX * s;
      // Moves halfway to the target on each step, which softens the flicker on the scene. From 0
      // with a sample of 128 the target is 151.5, the level becomes 75.75 and the light is set to
      // 60, 60, 75.
      m_fBigFlashLightRGB = (1.0f - LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_LERP_T) * m_fBigFlashLightRGB + LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_LERP_T * target;
      const float L = m_fBigFlashLightRGB;
      if (CFWorldNodeLight* light = m_pxLightingRig->lights[0].lightPtr)
        light->SetColour((int)(LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_R * L), (int)(LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_G * L),
                         (int)(LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_B * L));
    }
    // With 40 samples used, indices 0 to 39 are the pattern, 40 reads as dark and 41 ends the
    // flash. A flash with no pattern, or an empty one, ends on its first step.
    if (f.sampleIndex > (f.pFlickerPattern ? f.pFlickerPattern->numSamplesUsed : 0)) {
      f.finished = 1;
      f.visible = 0;
      if (f.bigFlash) EndBigFlash();
    }
  }
  if (!shuttingDown) {
    if (m_flashTimer < 0.0f) {
      // At most one flash starts when the timer runs out. If every slot is busy none starts, and
      // the wait is drawn again all the same.
      for (int i = m_nNumFlashes - 1; i >= 0; --i)
        if (m_pFlashes[i].finished) {
          StartFlash(m_pFlashes[i]);
          break;
        }
      m_flashTimer = m_fMinInterval + (m_fMaxInterval - m_fMinInterval) * R();
    }
    m_flashTimer -= CFSystem::deltaTSeconds;
  }
  m_doneFirstUpdate = 1;
  CFWorldNodeEffect::Update();
}

// Fills a free slot: picks a pattern and a point on the unit sky sphere, may take over the level's
// lighting for a big flash, then builds the corners that Render blends between.
void CLightningSkyEffect::StartFlash(SLightningSkyEffectFlash& f) {
  const CECLightningSkyEffect* t = Tuning();
  f.frontLight = f.rearLight = f.finished = 0;
  f.sampleIndex = 0;
  const int pattern = bmVanillaRand() % LIGHTNINGSKYEFFECT_NUM_FLICKER_PATTERNS;
  f.pFlickerPattern = s_pFlickerPatterns ? &s_pFlickerPatterns[pattern] : nullptr;
  const float e = m_minXAngle + m_xAngleRange * R();
  const float a = 2.0f * PI * R();
  f.position[0] = bmVanillaSinApprox(e) * bmVanillaCosApprox(a);
  f.position[1] = bmVanillaCosApprox(e);
  f.position[2] = bmVanillaSinApprox(e) * bmVanillaSinApprox(a);
  f.position[3] = 1.0f;

  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // The level's rig being this one means a big flash is running. A second must not start, because
  // it would save this rig and the black ambient as the level's defaults.
  const bool bigRunning = level && m_pxLightingRig && level->globalLightingRig == m_pxLightingRig;
  f.bigFlash = 0;
  if (!bigRunning) {
    // The chance is drawn with or without a rig, so the sequence does not depend on it.
    const float r = R();
    if (r < (t ? t->bigFlashChance : 0.0f) && m_pxLightingRig && level) {
      f.bigFlash = 1;
      bkPrintf("CLightningSkyEffect: %08x takes the level's lighting for a big flash\n", crc);
      m_fBigFlashLightRGB = 0.0f;
      // The defaults have to be saved before the lines below overwrite them; EndBigFlash has no
      // other source for them.
      m_pxWorldDefaultLightingRig = level->globalLightingRig;
      memcpy(m_xWorldDefaultAmbient, level->m_xAmbientCol, sizeof m_xWorldDefaultAmbient);
      level->m_boOverrideAmbient = 1;
      level->globalLightingRig = m_pxLightingRig;
      level->m_xAmbientCol[0] = level->m_xAmbientCol[1] = level->m_xAmbientCol[2] = 0;
      if (CFWorldNodeLight* light = m_pxLightingRig->lights[0].lightPtr) {
        // Flattening the height makes the light come in almost level even for a high flash: (0.6,
        // 0.8, 0) becomes (0.6, 0.08, 0), or about (0.99, 0.13, 0) after normalising.
        float dir[3] = {f.position[0], LIGHTNINGSKYEFFECT_BIG_FLASH_LIGHT_Y_SCALE * f.position[1], f.position[2]};
        Normalise3(dir);
        m_xLightSavedColour[0] = light->r, m_xLightSavedColour[1] = light->g, m_xLightSavedColour[2] = light->b;
        CFTransform* x = light->nextTransform ? light->nextTransform : light->transform;
        if (x) {
          memcpy(m_xLightSavedOrientation, x->orientation, sizeof m_xLightSavedOrientation);
          bmVanillaDirectionToQuat(x->orientation, dir, 0.0f);
          x->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
        }
      }
    }
  }

  const float* P = f.position;
  // A horizontal axis at right angles to P; with a2, which is at right angles to both, it spans
  // the plane touching the sphere at P.
  float a1[3] = {-P[2], 0.0f, P[0]};
  if (a1[0] == 0.0f && a1[2] == 0.0f) a1[0] = 1.0f;  // at the zenith any horizontal axis serves
  Normalise3(a1);
  float a2[3];
  Cross3(a2, P, a1);
  const float sizeMin = t ? t->flashSizeMin : 0.1f, sizeMax = t ? t->flashSizeMax : 0.8f;
  // Makes two outlines of four corners, each with its own size and jitter, so the flash changes
  // shape while it plays.
  for (int set = 0; set < 2; ++set) {
    float size = sizeMin + (sizeMax - sizeMin) * R();
    if (f.bigFlash) size *= LIGHTNINGSKYEFFECT_BIG_FLASH_SCALE;
    float A[3], B[3];
    // A and B are the half diagonals of a square. For P = (1, 0, 0) and size 0.1, A is (0, 0.1,
    // 0.1) and B is (0, 0.1, -0.1), which puts the sides level and upright.
    for (int k = 0; k < 3; ++k) A[k] = (a1[k] - a2[k]) * size;
    Cross3(B, A, P);
    const float j = 0.4f * size;
    // The corners run P + A, P + B, P - B, P - A, in step with the texture corners kUV in Render:
    // the first two share one edge, and the first and last are opposite.
    const float* axis[4] = {A, B, B, A};
    const float sign[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int c = 0; c < 4; ++c) {
      float* v = f.vertPositions[set * 4 + c];
      v[0] = P[0] + sign[c] * axis[c][0];
      // Heights are cut to three quarters, so the quad is wider than it is tall. The jitter below
      // moves x and z only, by up to 0.4 of the size either way.
      v[1] = P[1] + sign[c] * 0.75f * axis[c][1];
      v[2] = P[2] + sign[c] * axis[c][2];
      v[3] = 1.0f;
      v[0] += (2.0f * R() - 1.0f) * j;
      v[2] += (2.0f * R() - 1.0f) * j;
    }
  }
}

// Sorts the running flashes into seen and unseen and sets the light flags that Render adds up. It
// returns true in every case, as a flash out of view can still count through rearLight.
bool CLightningSkyEffect::TestVisibility(const CFFrustum*, const TFRoomViewInfo*) {
  const CECLightningSkyEffect* t = Tuning();
  const float* fw = bViewInfo.invRotMatrix[2];
  const float c = cosf(0.5f * bViewInfo.xFov + tanf(t ? t->flashSizeMax : 0.8f));
  for (int i = m_nNumFlashes - 1; i >= 0; --i) {
    SLightningSkyEffectFlash& f = m_pFlashes[i];
    if (f.finished) {
      f.visible = 0;
      continue;
    }
    const float d = fw[0] * f.position[0] + fw[1] * f.position[1] + fw[2] * f.position[2];
    // d is the cosine of the angle between the view direction and the flash. A big flash counts as
    // visible wherever it is, but gives front light only when d is above 0.85, within about 32
    // degrees of the view's centre.
    if (d > c || f.bigFlash) {
      f.visible = 1;
      f.frontLight = d > LIGHTNINGSKYEFFECT_FRONT_FLASH_MIN_DOT;
    } else {
      f.visible = 0;
      float diff = fabsf(atan2f(fw[0], -fw[2]) - atan2f(f.position[0], f.position[2]));
      diff = fmodf(diff, 2.0f * PI);
      // Takes the shorter way round the circle: headings of 3 and -3 differ by 6.0, which becomes
      // about 0.28.
      if (diff > PI) diff = 2.0f * PI - diff;
      // frontLight is not reset here, nor rearLight in the branch above. Render reads the first
      // only for visible flashes and the second only for hidden ones, so an old value has no
      // effect.
      f.rearLight = diff < 0.4f;
    }
  }
  return true;
}

// Draws the flashes as quads, in grey for pass 0 and in the inner colour for pass 1, and adds up
// their samples into the totals that set the strength of the screen covers.
void CLightningSkyEffect::Render(int passNumber) {
  const CECLightningSkyEffect* t = Tuning();
  CFMode_World* world = SharedBufferWorld(this);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderStateBlock(&ms_renderStateBlock);
  bdSetTexture(0, t ? fAssetTexture(t->texture) : nullptr);
  bmVanillaMatScale(m_objectMatrix, LIGHTNINGSKYEFFECT_SKY_RADIUS, LIGHTNINGSKYEFFECT_SKY_RADIUS, LIGHTNINGSKYEFFECT_SKY_RADIUS);
  // The sphere is centred on the camera, so moving through the world never brings a flash closer.
  for (int k = 0; k < 3; ++k) m_objectMatrix[3][k] = bViewInfo.position[k];
  bdSetObjectMatrix(m_objectMatrix);
  // The rear total is summed in the background pass alone, so only that pass starts it afresh: the
  // front pass keeps it for the extra pass, drawn after it, which lights the landscape by it.
  m_frontFlashTotalStrength = 0;
  if (passNumber == 0) m_rearFlashTotalStrength = 0;
  int available = 0;
  _TBPrimVertex* verts = world ? (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0) : nullptr;
  int written = 0;
  if (verts) {
    static const float kUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Stops when the buffer cannot take another whole quad; the flashes left over are then missing
    // from the totals too.
    for (int i = m_nNumFlashes - 1; i >= 0 && written + 4 <= available; --i) {
      const SLightningSkyEffectFlash& f = m_pFlashes[i];
      if (f.finished) continue;
      const int s = Sample(f);
      if (!f.visible) {
        if (f.rearLight && passNumber == 0) m_rearFlashTotalStrength += s;
        continue;
      }
      unsigned char rgba[4];
      if (passNumber == 1 && t) {
        // Scales the colour by the sample: 200 with a sample of 128 gives 25600 >> 8 = 100.
        rgba[0] = (unsigned char)((t->innerFlashColour.r * s) >> 8);
        rgba[1] = (unsigned char)((t->innerFlashColour.g * s) >> 8);
        rgba[2] = (unsigned char)((t->innerFlashColour.b * s) >> 8);
        rgba[3] = t->innerFlashColour.a;
      } else {
        rgba[0] = rgba[1] = rgba[2] = (unsigned char)s;
        rgba[3] = 127;
      }
      if (f.frontLight) m_frontFlashTotalStrength += s;
      const int used = f.pFlickerPattern ? f.pFlickerPattern->numSamplesUsed : 0;
      // Runs from 0 at the first sample to 1 at the last used one, turning the start outline into
      // the end outline. The test avoids a division by zero for a pattern of one sample.
      const float tt = used > 1 ? (float)f.sampleIndex / (float)(used - 1) : 0.0f;
      for (int c = 0; c < 4; ++c) {
        _TBPrimVertex& v = verts[written++];
        memset(&v, 0, sizeof v);
        v.x = f.startVertPositions[c][0] + (f.endVertPositions[c][0] - f.startVertPositions[c][0]) * tt;
        v.y = f.startVertPositions[c][1] + (f.endVertPositions[c][1] - f.startVertPositions[c][1]) * tt;
        v.z = f.startVertPositions[c][2] + (f.endVertPositions[c][2] - f.startVertPositions[c][2]) * tt;
        v.u = kUV[c][0], v.v = kUV[c][1];
        memcpy(v.rgba, rgba, 4);
      }
    }
    static char label[] = "3D Verts";
    // Called with nothing written as well, since the buffer locked above still has to be unlocked.
    world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, label);
  }
  if (passNumber == 0 && m_frontFlashTotalStrength > 0) {
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  }
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 7, 0);
}

void CLightningSkyEffect::Render_Background(TFRoomViewInfo*) {
  if (m_doneFirstUpdate) Render(0);
}

// Tints and draws one full-screen strip. k is a fraction in 1/65536 and must lie between 0 and
// 65536, or the bytes would wrap: a colour of 200 with k = 32768 gives 100. The three covers each
// use their own buffer, as the colour is stored in the vertices.
void CLightningSkyEffect::DrawScreenCover(int buffer, const TFColour& colour, int k) {
  _TBVertexBuffer* b = s_pFullScreenVertexBuffers[buffer];
  if (!b) return;
  // The buffer keeps the size it was created with, while the count follows the current screen
  // width; the smaller one keeps the writes inside the buffer.
  const int n = ScreenCoverVertexCount() < b->noofVertices ? ScreenCoverVertexCount() : b->noofVertices;
  if (_TBPrimVertex* v = (_TBPrimVertex*)bdVertexBufferLock(b, 0)) {
    for (int i = 0; i < n; ++i) {
      v[i].rgba[0] = (unsigned char)((colour.r * k) >> 16);
      v[i].rgba[1] = (unsigned char)((colour.g * k) >> 16);
      v[i].rgba[2] = (unsigned char)((colour.b * k) >> 16);
      v[i].rgba[3] = 127;
    }
    bdVertexBufferUnlock(b);
  }
  bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, b, 0, n);
}

void CLightningSkyEffect::Render_Foreground(TFRoomViewInfo*) {
  if (!m_doneFirstUpdate) return;
  Render(1);
  // Leaving early keeps an old cover matrix, which does no harm: with both totals at 0
  // Render_Extra draws no cover.
  if (m_frontFlashTotalStrength == 0 && m_rearFlashTotalStrength == 0) return;
  const CECLightningSkyEffect* t = Tuning();
  memcpy(m_screenCoverObjectMatrix, bViewInfo.invRotMatrix, sizeof(TBMatrix));
  // At this depth a vertex at x = xRes projects to xRes * xFovCot / depth = 1, the edge of the
  // view, so the strip fills the screen exactly.
  const float depth = (float)bDisplayInfo.xRes * bViewInfo.xFovCot;
  for (int k = 0; k < 3; ++k) m_screenCoverObjectMatrix[2][k] *= depth;
  for (int k = 0; k < 3; ++k) m_screenCoverObjectMatrix[3][k] = bViewInfo.position[k];
  m_screenCoverObjectMatrix[3][3] = 1.0f;
  bdSetObjectMatrix(m_screenCoverObjectMatrix);
  if (m_frontFlashTotalStrength > 0 && t) {
    if (m_frontFlashTotalStrength > LIGHTNINGSKYEFFECT_MAX_TOTAL) m_frontFlashTotalStrength = LIGHTNINGSKYEFFECT_MAX_TOTAL;
    // Turns the capped total into the fraction DrawScreenCover expects: 384 of 768 gives 32768,
    // half strength.
    const int k = (int)((float)m_frontFlashTotalStrength / (float)LIGHTNINGSKYEFFECT_MAX_TOTAL * 65536.0f);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 1, 0);
    bdSetTexture(0, nullptr);
    DrawScreenCover(0, t->fullSkyFlashColour, k);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  }
  if (pollFlags.renderExtra) bdClear(0, 0, 0, 0, 0.0f, 0, BDCLEARFLAG_ALPHA);
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
}

// Uses the cover matrix and both totals left by Render_Foreground, so it has to run after it in
// the same frame.
void CLightningSkyEffect::Render_Extra(TFRoomViewInfo*) {
  if (!m_doneFirstUpdate) return;
  const CECLightningSkyEffect* t = Tuning();
  if (!t) return;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetTexture(0, nullptr);
  bdSetObjectMatrix(m_screenCoverObjectMatrix);
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 14, 0);
  // The height part of the view direction: the landscape is darkened only while the camera looks
  // above the horizon, with full effect from 0.6, about 37 degrees up.
  const float fy = bViewInfo.invRotMatrix[2][1];
  if (m_frontFlashTotalStrength > 0 && fy > 0.0f) {
    if (m_frontFlashTotalStrength > LIGHTNINGSKYEFFECT_MAX_TOTAL) m_frontFlashTotalStrength = LIGHTNINGSKYEFFECT_MAX_TOTAL;
    float g = fy / 0.6f;
    if (g > 1.0f) g = 1.0f;
    // The cap above keeps this product within an int (65536 * 768 is about 50 million). Looking up
    // at 0.3 with a total of 384 gives 32768 * 384 / 768 = 16384, a quarter strength.
    const int k = (int)(g * 65536.0f) * m_frontFlashTotalStrength / LIGHTNINGSKYEFFECT_MAX_TOTAL;
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 11, 0);
    DrawScreenCover(2, t->landscapeDarkenColour, k);
  }
  // Flashes out of view brighten the landscape whatever the camera's pitch, unlike the darkening
  // above.
  if (m_rearFlashTotalStrength > 0) {
    if (m_rearFlashTotalStrength > LIGHTNINGSKYEFFECT_MAX_TOTAL) m_rearFlashTotalStrength = LIGHTNINGSKYEFFECT_MAX_TOTAL;
    const int k = (int)((float)m_rearFlashTotalStrength / (float)LIGHTNINGSKYEFFECT_MAX_TOTAL * 65536.0f);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 6, 0);
    DrawScreenCover(1, t->landscapeFlashColour, k);
  }
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
}
