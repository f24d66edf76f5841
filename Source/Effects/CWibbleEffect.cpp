// The wibble (see the header).
#include "CWibbleEffect.h"

#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/displayEffect.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"

// --- Tuning ---
// Alpha lost per sixtieth by a request's final fade back to no wibble.
static const float WIBBLE_FINAL_FADE_PER_60TH = 10.0f;
// The vertex buffer: the basic vertex, its flags and three buffers; the capture's flags at start
// and when bound.
static const unsigned int WIBBLE_VERTEX_BUFFER_FLAGS = 0x14;
static const int WIBBLE_VERTEX_BUFFERS = 3;
static const unsigned int WIBBLE_CAPTURE_FLAGS = 5;
static const int WIBBLE_CAPTURE_BIND_FLAGS = 7;
// Blending is on below full opacity.
static const float WIBBLE_OPAQUE_ALPHA = 126.0f;
static const float WIBBLE_TWO_PI = 6.2831853f;
// One twentieth, and the row step one fifteenth. They must agree with the divisors 20 and 15 in
// Render, or the offsets would belong to other points than those drawn.
static const float WIBBLE_COLUMN_STEP = 0.05f;
static const float WIBBLE_ROW_STEP = 0.06666667f;

// Shared by all instances and filled in by the constructor: the look with alpha 0 that StopWibble
// returns to.
CWibbleEffectData CWibbleEffect::s_xNoWibbleData;

// --- Looks -------------------------------------------------------------------------------------------

float CWibbleEffectData::InterpolateValue(float i_start, float i_end, float i_t, int i_instant, int io_transition) {
  // A plain blend: 2 to 6 at 0.25 gives 3. An instant value takes the target at once on the way
  // in, where it is the end, and keeps it on the way out, where Update passes the target as the
  // start and sets the transition flag.
  if (!i_instant) return i_start * (1.0f - i_t) + i_end * i_t;
  return io_transition ? i_start : i_end;
}

// The waves' running time is not blended, so their phase carries on unbroken while the look
// changes.
void CWibbleEffectData::Interpolate(const CWibbleEffectData* i_startData, const CWibbleEffectData* i_endData,
                                    float i_t, unsigned int i_flags) {
  // Copies first: the output may be one of the inputs.
  const CWibbleEffectData s = *i_startData, e = *i_endData;
  const int transition = (i_flags & WIBBLE_FLAG_TRANSITION) != 0;
  for (int k = 0; k < 2; ++k) {
    CWibbleCoordData& c = m_axCoordData[k];
    const CWibbleCoordData &a = s.m_axCoordData[k], &b = e.m_axCoordData[k];
    c.m_fFrequency = InterpolateValue(a.m_fFrequency, b.m_fFrequency, i_t, (i_flags & WIBBLE_FLAG_INSTANT_FREQUENCY) != 0,
                                      transition);
    c.m_fUpdateSpeed = InterpolateValue(a.m_fUpdateSpeed, b.m_fUpdateSpeed, i_t, 0, transition);
    c.m_fAmplitude = InterpolateValue(a.m_fAmplitude, b.m_fAmplitude, i_t, 0, transition);
  }
  // With the flag set, this object keeps its own colour, which need not be that of either input.
  if (!(i_flags & WIBBLE_FLAG_KEEP_RGB)) {
    m_xColour.m_r = InterpolateValue(s.m_xColour.m_r, e.m_xColour.m_r, i_t, 0, transition);
    m_xColour.m_g = InterpolateValue(s.m_xColour.m_g, e.m_xColour.m_g, i_t, 0, transition);
    m_xColour.m_b = InterpolateValue(s.m_xColour.m_b, e.m_xColour.m_b, i_t, 0, transition);
  }
  m_xColour.m_a = InterpolateValue(s.m_xColour.m_a, e.m_xColour.m_a, i_t, (i_flags & WIBBLE_FLAG_INSTANT_ALPHA) != 0,
                                   transition);
  m_fEdgeBlend = InterpolateValue(s.m_fEdgeBlend, e.m_fEdgeBlend, i_t, 0, transition);
  m_fFocusSize = InterpolateValue(s.m_fFocusSize, e.m_fFocusSize, i_t, 0, transition);
}

// --- The effect --------------------------------------------------------------------------------------

CWibbleEffect::CWibbleEffect()
    : m_nNumVerts(WIBBLE_VERTEX_CAPACITY),
      m_pxVertexBuffer(nullptr),
      m_nCurrentControllerIndex(-1),
      m_boDrawBlackPoly(0),
      m_nBlendMode(BDBLENDMODE_BLEND),
      m_boEnabled(1),
      m_boHidden(0) {
  memset(&m_xScreenTextureInfo, 0, sizeof m_xScreenTextureInfo);
  memset(m_avScreenCoords, 0, sizeof m_avScreenCoords);
  // On failure the pointer is null and Render draws nothing; the rest of the effect still runs.
  if (!bdVertexBufferCreate(&m_pxVertexBuffer, (int)m_nNumVerts, BVERTTYPE_SINGLE, WIBBLE_VERTEX_BUFFER_FLAGS,
                            WIBBLE_VERTEX_BUFFERS))
    m_pxVertexBuffer = nullptr;
  s_xNoWibbleData = CWibbleEffectData();
  s_xNoWibbleData.m_xColour.m_a = 0.0f;
  m_xCurrentData = s_xNoWibbleData;
  bdBeginScreenAsTexture(WIBBLE_CAPTURE_FLAGS, &m_xScreenTextureInfo);
  m_xScreenTextureInfo.width = m_xScreenTextureInfo.texWidth;
  m_xScreenTextureInfo.height = m_xScreenTextureInfo.texHeight;
  // The display holds a pointer into this object, so the object must stay at its address until the
  // destructor clears it.
  bEffectUserScreenAsTextureInfo = &m_xScreenTextureInfo;
}

// The global capture pointer is cleared only if it still points here, so one set by another owner
// is left alone.
CWibbleEffect::~CWibbleEffect() {
  if (m_pxVertexBuffer) bdVertexBufferDestroy(m_pxVertexBuffer);
  m_pxVertexBuffer = nullptr;
  bdEndScreenAsTexture(&m_xScreenTextureInfo);
  // The display must not draw from a capture that is gone.
  if (bEffectUserScreenAsTextureInfo == &m_xScreenTextureInfo) bEffectUserScreenAsTextureInfo = nullptr;
}

// Requests form a stack of which only the top one runs. The index returned is the handle for
// StopWibble, and -1 means the effect is disabled.
int CWibbleEffect::StartWibble(float i_duration, float i_transitionInTime, float i_transitionOutTime,
                               CWibbleEffectData* i_targetData, unsigned int i_flags) {
  if (!m_boEnabled) return -1;
  // When the stack is full the top slot is taken over, so the newest request wins and the earlier
  // holder of that slot is lost.
  const int index = m_nCurrentControllerIndex < WIBBLE_MAX_CONTROLLERS - 1 ? m_nCurrentControllerIndex + 1
                                                                           : WIBBLE_MAX_CONTROLLERS - 1;
  CWibbleEffectController& c = m_axControllers[index];
  c.m_fTimer = 0.0f;
  c.m_fDuration = i_duration;
  c.m_fTransitionInTime = i_transitionInTime;
  c.m_fTransitionOutTime = i_transitionOutTime;
  // A null target keeps whatever look the slot last held.
  if (i_targetData) c.m_xTargetData = *i_targetData;
  // The look on screen now is both where the transition in begins and where the transition out
  // returns to.
  c.m_xStartData = m_xCurrentData;
  c.m_unFlags = i_flags;
  c.m_boFinished = 0;
  m_nCurrentControllerIndex = index;
  // Starting from a zero frequency on either axis, the frequency is set at once; blending it would
  // sweep the waves through each value in between.
  if ((i_flags & WIBBLE_FLAG_JUMP_FROM_FLAT) &&
      (m_xCurrentData.m_axCoordData[0].m_fFrequency == 0.0f || m_xCurrentData.m_axCoordData[1].m_fFrequency == 0.0f))
    c.m_unFlags |= WIBBLE_FLAG_INSTANT_FREQUENCY;
  return index;
}

// A negative index drops the whole stack at once, without a fade. Otherwise the request is
// rewritten as a bare transition out; one below the top waits until those above it are gone.
void CWibbleEffect::StopWibble(int i_index, float i_transitionTime) {
  if (i_index > WIBBLE_MAX_CONTROLLERS - 1) return;
  if (i_index < 0) {
    m_nCurrentControllerIndex = -1;
    m_xCurrentData = s_xNoWibbleData;
    return;
  }
  CWibbleEffectController& c = m_axControllers[i_index];
  c.m_fTimer = 0.0f;
  c.m_fDuration = 0.0f;
  c.m_fTransitionInTime = 0.0f;
  c.m_fTransitionOutTime = i_transitionTime;
  // The way out starts from the look on screen, so stopping halfway through a transition in does
  // not jump.
  c.m_xTargetData = m_xCurrentData;
}

float CWibbleEffect::EdgeWeight(float p, float edgeBlend, float focusSize) {
  const float d = p < 1.0f - p ? p : 1.0f - p;
  // With an edgeBlend of 0 this is reached only for a negative distance, as rounding of p just
  // past 1 can give, and the division is avoided.
  if (d < edgeBlend) return edgeBlend != 0.0f ? d / edgeBlend : d;
  if (d < 0.5f - focusSize) return 1.0f;
  // With a focusSize of 0 the centre keeps weight 1, since the numerator is 0 there and the
  // divisor becomes 1.
  return 1.0f - ((d - 0.5f) + focusSize) / (focusSize != 0.0f ? focusSize : 1.0f);
}

// Advances the top request through its transition in, its hold, its transition out and, if it
// began from no wibble, a final fade. All times are in sixtieths.
void CWibbleEffect::Update() {
  if (m_nCurrentControllerIndex < 0) return;
  CWibbleEffectController& c = m_axControllers[m_nCurrentControllerIndex];
  const float dt = CFSystem::deltaT60ths;
  if (c.m_boFinished) {
    // From alpha 60 this takes 6 sixtieths. The method returns before the waves move, so the grid
    // stands still while it fades.
    m_xCurrentData.m_xColour.m_a -= WIBBLE_FINAL_FADE_PER_60TH * dt;
    if (m_xCurrentData.m_xColour.m_a <= 0.0f) {
      m_xCurrentData.m_xColour.m_a = 0.0f;
      --m_nCurrentControllerIndex;
    }
    return;
  }
  // A negative duration holds the look until StopWibble sets it to 0.
  if (c.m_fDuration < 0.0f || c.m_fTimer < c.m_fTransitionInTime + c.m_fDuration) {
    // Tested before the timer moves, so the step that passes the end still blends, with weight 1,
    // and lands exactly on the target: at 9.5 of 10, a step of 1 gives 10.5.
    if (!(c.m_fTimer > c.m_fTransitionInTime)) {
      c.m_fTimer += dt;
      // A transition-in of 0 is past at once: weight 1, no division.
      const float w = c.m_fTimer > c.m_fTransitionInTime ? 1.0f : c.m_fTimer / c.m_fTransitionInTime;
      m_xCurrentData.Interpolate(&c.m_xStartData, &c.m_xTargetData, w, c.m_unFlags);
    } else {
      c.m_fTimer += dt;
    }
  } else {
    c.m_fTimer += dt;
    const float outStart = c.m_fTransitionInTime + c.m_fDuration;
    if (c.m_fTimer <= outStart + c.m_fTransitionOutTime) {
      // With 5 in, 5 held and 10 out, a timer of 15 gives 0.5, halfway back to the start look.
      const float w = c.m_fTransitionOutTime > 0.0f ? (c.m_fTimer - outStart) / c.m_fTransitionOutTime : 1.0f;
      m_xCurrentData.Interpolate(&c.m_xTargetData, &c.m_xStartData, w, c.m_unFlags | WIBBLE_FLAG_TRANSITION);
    } else {
      // Saved because the blend below overwrites it with the start look's alpha.
      const float alpha = m_xCurrentData.m_xColour.m_a;
      // The transition flag is left out here, so instant values drop to the start look as well.
      m_xCurrentData.Interpolate(&c.m_xTargetData, &c.m_xStartData, 1.0f, c.m_unFlags);
      // The request began over a visible look, which is now restored, so it is removed without a
      // fade and the one below resumes at the next update.
      if (c.m_xStartData.m_xColour.m_a != 0.0f) {
        --m_nCurrentControllerIndex;
        return;
      }
      // Back to no wibble: the picture fades out from where it stood over the next frames.
      c.m_boFinished = 1;
      m_xCurrentData.m_xColour.m_a = alpha;
    }
  }
  // Phase is summed step by step, so a change of speed alters only the pace and does not make the
  // waves jump.
  for (CWibbleCoordData& wave : m_xCurrentData.m_axCoordData) wave.m_fUpdateTime += wave.m_fUpdateSpeed * dt;
  LayOutGrid();
}

void CWibbleEffect::LayOutGrid() {
  // One fast sine or cosine per column and per row, not per point.
  const CWibbleCoordData& across = m_xCurrentData.m_axCoordData[0];
  const CWibbleCoordData& down = m_xCurrentData.m_axCoordData[1];
  const float edge = m_xCurrentData.m_fEdgeBlend, focus = m_xCurrentData.m_fFocusSize;
  float columnWave[WIBBLE_GRID_COLUMNS], columnWeight[WIBBLE_GRID_COLUMNS];
  float rowWave[WIBBLE_GRID_ROWS], rowWeight[WIBBLE_GRID_ROWS];
  for (int i = 0; i < WIBBLE_GRID_COLUMNS; ++i) {
    const float u = WIBBLE_COLUMN_STEP * (float)i;
    // The frequency counts cycles across the screen: frequency 2 at u 0.25 is half a turn, so at
    // time 0 the wave is about minus its amplitude.
    columnWave[i] = bmVanillaCosApprox(WIBBLE_TWO_PI * u * across.m_fFrequency + across.m_fUpdateTime) * across.m_fAmplitude;
    columnWeight[i] = EdgeWeight(u, edge, focus);
  }
  for (int j = 0; j < WIBBLE_GRID_ROWS; ++j) {
    const float v = WIBBLE_ROW_STEP * (float)j;
    rowWave[j] = bmVanillaSinApprox(WIBBLE_TWO_PI * v * down.m_fFrequency + down.m_fUpdateTime) * down.m_fAmplitude;
    rowWeight[j] = EdgeWeight(v, edge, focus);
  }
  for (int j = 0; j < WIBBLE_GRID_ROWS; ++j)
    for (int i = 0; i < WIBBLE_GRID_COLUMNS; ++i) {
      float* p = m_avScreenCoords[WIBBLE_GRID_COLUMNS * j + i];
      // The weights are crossed on purpose: sideways shifts fade towards the left and right
      // borders and vertical ones towards top and bottom. With an edgeBlend above 0, the outline
      // of the picture therefore stays in place.
      p[0] = rowWave[j] * columnWeight[i];
      p[1] = columnWave[i] * rowWeight[j];
    }
}

void CWibbleEffect::Render() {
  if (m_nCurrentControllerIndex < 0 || !m_pxVertexBuffer || m_boHidden) return;
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  if (!verts) return;
  const float W = (float)bDisplayInfo.xRes, H = (float)bDisplayInfo.yRes;
  const float alpha = m_xCurrentData.m_xColour.m_a;

  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, alpha <= WIBBLE_OPAQUE_ALPHA ? 1 : 0, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)m_nBlendMode, 0);
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);
  bdSetIdentityObjectMatrix();

  m_xScreenTextureInfo.flags = WIBBLE_CAPTURE_BIND_FLAGS;
  if (!bdSetScreenAsTexture(0, &m_xScreenTextureInfo)) {
    // The buffer was locked above, so this early way out has to unlock it too.
    bdVertexBufferUnlock(m_pxVertexBuffer);
    return;
  }
  const FP_CColour& colour = m_xCurrentData.m_xColour;
  const unsigned char rgba[4] = {(unsigned char)(int)colour.m_r, (unsigned char)(int)colour.m_g,
                                 (unsigned char)(int)colour.m_b, (unsigned char)(int)colour.m_a};
  const float sScale = m_xScreenTextureInfo.sScale, tScale = m_xScreenTextureInfo.tScale;
  const auto point = [&](int row, int column) {
    _TBPrimVertex v;
    const float* d = m_avScreenCoords[WIBBLE_GRID_COLUMNS * row + column];
    // The origin is the screen's centre with y upwards: at 640 by 480, row 0 and column 0 lie at
    // -320, 240 before the offset.
    v.x = -W * 0.5f + (float)column * (W / 20.0f) + d[0];
    v.y = H * 0.5f - (float)row * (H / 15.0f) + d[1];
    v.z = 0.0f;
    v.xn = v.yn = 0.0f;
    v.zn = 1.0f;
    memcpy(v.rgba, rgba, 4);
    // Texture coordinates ignore the offset, so each point carries its own piece of the picture
    // along, and that is what bends the image.
    v.u = (float)column * sScale / 20.0f;
    v.v = (float)row * tScale / 15.0f;
    return v;
  };
  int n = 0;
  // All bands form one strip joined by repeated vertices, whose flat triangles draw nothing. It
  // takes (rows - 1) * (2 * columns + 2) vertices, 660 for 16 rows of 21, which must fit the
  // buffer's capacity. The even number in each band keeps the winding the same.
  verts[n++] = point(0, 0);
  for (int band = 0; band < WIBBLE_GRID_ROWS - 1; ++band) {
    for (int i = 0; i < WIBBLE_GRID_COLUMNS; ++i) {
      verts[n++] = point(band, i);
      verts[n++] = point(band + 1, i);
    }
    verts[n] = verts[n - 1];
    ++n;
    // With the first point of the next band, this closes the join; the last band has nothing to
    // join to.
    if (band + 1 < WIBBLE_GRID_ROWS - 1) verts[n++] = point(band + 1, 0);
  }
  bdVertexBufferUnlock(m_pxVertexBuffer);
  bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, m_pxVertexBuffer, 0, n);
  // Only depth writing, depth test and alpha test are set again; drawing that follows must not
  // count on the other states changed above.
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 7, 0);
}

// Null without resident data or a wibble effect. The result points into the effect and is valid
// only as long as that exists.
_TBScreenAsTextureInfo* WibbleResidentScreenCapture() {
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  return resident && resident->m_pxWibbleEffect ? &resident->m_pxWibbleEffect->m_xScreenTextureInfo : nullptr;
}
