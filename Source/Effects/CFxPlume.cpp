// The plume (see the header).
#include "CFxPlume.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "Game/CGlobalData.h"
#include "Game/CGameMode_World.h"
#include "bDisplay/display.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_PlumeEffect.h"

#define PLUME_RING_TAG "File", 0, 0x1001

// --- Tuning ---
static const float PLUME_EFFECT_DEFAULT_MAX_RENDER_DISTANCE = 10000.0f;
static const float PLUME_WIND_SCALE = 0.0182f;
static const float PLUME_BOTTOM_FADE_DIST = 50.0f;
static const float PLUME_TOP_FADE_FRACTION = 0.2f;
static const float PLUME_TWO_PI = 6.2831855f;

TBRenderStateBlock CFxPlume::ms_xRenderStateBlock;

namespace {

// Maps 0..32767 onto -1..1: 0 gives -1 and 32767 gives 1.
float RandomSigned() { return (float)bmVanillaRand() * 2.0f / 32767.0f - 1.0f; }
float Weight(float w) { return fabsf(w) < 1e-15f ? 0.0f : w; }

/// Sample positions: the display's scratch area when there is one, else this block.
float s_afSamples[2 * PLUME_MAX_SAMPLES];
// Shared by the plumes. GenerateVerts fills what it reads within the same call, so nothing here
// has to outlast a draw.
float s_afWidths[PLUME_MAX_SAMPLES];
float s_afAlphas[PLUME_MAX_SAMPLES];

float* SampleStore() {
  return bLockedCache && 2 * PLUME_MAX_SAMPLES * sizeof(float) <= 16 * 1024 ? (float*)bLockedCache : s_afSamples;
}

}  // namespace

CFxPlume::CFxPlume()
    : TGameNode<CFWorldNodeEffect>("CFxPlume", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_nNumPoints(0),
      m_axPoints(nullptr),
      m_nYoungestIndex(-1),
      m_nOldestIndex(-1),
      m_nNumPointsUsed(0),
      m_nNumVerts(0),
      m_fHeight(0.0f),
      m_fHeightDelta(0.0f),
      m_fBaseThickness(0.0f),
      m_fExtraThickness(0.0f),
      m_xColour(),
      m_fBottomFadeDist(PLUME_BOTTOM_FADE_DIST),
      m_fTopFadeDist(PLUME_TOP_FADE_FRACTION),
      m_fSpeed(0.0f),
      m_fTextureLength(1.0f),
      m_fTextureScrollRate(0.0f),
      m_fTextureYPos(0.0f),
      m_fWavelength(0.0f),
      m_fAmplitude(0.0f),
      m_fXWind(0.0f),
      m_fYWind(0.0f),
      m_fAlphaT(1.0f),
      m_fMaxRenderDistance(PLUME_EFFECT_DEFAULT_MAX_RENDER_DISTANCE),
      m_nNumSections(2) {
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND);
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  // The block is static and set up again by each new plume. The blend mode is left out because it
  // comes from the tuning and is set before each draw.
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

CFxPlume::~CFxPlume() {
  delete[] m_axPoints;
  m_axPoints = nullptr;
}

const CECPlumeEffect* CFxPlume::Tuning() const {
  if (const CECPlumeEffect* p = dynamic_cast<const CECPlumeEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<const CECPlumeEffect*>(entityClass) : nullptr;
}

// Both indices at -1 mean an empty ring; the first step in GetNewPoint then lands on index 0.
void CFxPlume::EmptyRing() {
  m_nNumPointsUsed = 0;
  m_nYoungestIndex = m_nOldestIndex = -1;
  m_fAlphaT = 1.0f;
}

void CFxPlume::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  const CECPlumeEffect* t = Tuning();
  if (!t) return;
  // A ring of fewer than two points draws no span and one of fewer than two sections divides by
  // zero; the per-sample tables hold sections x (points - 1) entries at most.
  int points = t->numberOfPoints, sections = t->numberOfSections;
  if (points < 2) points = 2;
  if (sections < 2) sections = 2;
  while (sections > 2 && sections * (points - 1) > PLUME_MAX_SAMPLES) --sections;
  if (points != t->numberOfPoints || sections != t->numberOfSections)
    bkPrintf("CFxPlume: *** WARNING node 0x%08x: %d points and %d sections taken as %d and %d\n", crc,
             (int)t->numberOfPoints, (int)t->numberOfSections, points, sections);
  m_nNumSections = sections;
  delete[] m_axPoints;
  m_axPoints = new (PLUME_RING_TAG) CFxPlumePoint[points];
  m_nNumPoints = m_axPoints ? points : 0;
  if (m_axPoints) memset(m_axPoints, 0, sizeof(CFxPlumePoint) * (size_t)points);
  m_fHeight = t->height;
  // Height lost per second of shut-down: 200 high over 4 seconds gives 50. A time of zero gives
  // FLT_MAX, so the column is gone at the first shut-down update in which time passes.
  m_fHeightDelta = t->shutdownTime != 0.0f ? t->height / t->shutdownTime : FLT_MAX;
  m_fBaseThickness = t->thicknessAtBase;
  m_fExtraThickness = t->thicknessAtTop - t->thicknessAtBase;
  m_xColour = t->colour;
  m_fTextureYPos = 0.0f;
  m_fTextureScrollRate = t->textureScrollSpeed;
  m_fTextureLength = t->textureStretch;
  m_fSpeed = t->verticalSpeed;
  m_fWavelength = t->wavelength;
  m_fAmplitude = t->amplitude;
  // The largest sideways kick one update can give a point's velocity, in proportion to the rising
  // speed: 0.5 at speed 100 gives 0.5 * 0.0182 * 100 = 0.91.
  m_fXWind = t->randomVelocityHorizontal * PLUME_WIND_SCALE * t->verticalSpeed;
  m_fYWind = t->randomVelocityVertical * PLUME_WIND_SCALE * t->verticalSpeed;
  m_fTopFadeDist = PLUME_TOP_FADE_FRACTION;
  m_fBottomFadeDist = PLUME_BOTTOM_FADE_DIST;
  EmptyRing();
  if (sqrMaxRenderDistance == 0.0f)
    sqrMaxRenderDistance = PLUME_EFFECT_DEFAULT_MAX_RENDER_DISTANCE * PLUME_EFFECT_DEFAULT_MAX_RENDER_DISTANCE;
  m_fMaxRenderDistance = sqrtf(sqrMaxRenderDistance);
}

void CFxPlume::Reset() {
  CFWorldNodeEffect::Reset();
  EmptyRing();
}

int CFxPlume::CalculateBounds() {
  bounds.xMin = bounds.zMin = -m_fAmplitude;
  bounds.xMax = bounds.zMax = m_fAmplitude;
  bounds.yMin = 0.0f;
  bounds.yMax = m_fHeight;
  const float x = fabsf(m_fAmplitude), y = fmaxf(fabsf(bounds.yMin), fabsf(bounds.yMax));
  boundingRadius = sqrtf(x * x + y * y + x * x);
  return 1;
}

CFxPlumePoint* CFxPlume::GetNewPoint() {
  if (m_nNumPoints <= 0) return nullptr;
  // On a full ring the new point takes the oldest one's slot. With 4 slots, oldest 0 and youngest
  // 3, youngest wraps to 0 and meets oldest, which moves on to 1, and the count stays 4.
  m_nYoungestIndex = (m_nYoungestIndex + 1) % m_nNumPoints;
  if (m_nYoungestIndex != m_nOldestIndex) {
    ++m_nNumPointsUsed;
    if (m_nOldestIndex < 0) m_nOldestIndex = 0;
  } else {
    m_nOldestIndex = (m_nOldestIndex + 1) % m_nNumPoints;
  }
  return &m_axPoints[m_nYoungestIndex];
}

void CFxPlume::DiscardOldestPoint() {
  if (m_nNumPointsUsed <= 0) return;
  // Removing the last point must put both indices back to -1, since GetNewPoint reads a negative
  // oldest index as an empty ring.
  if (--m_nNumPointsUsed == 0) {
    m_nYoungestIndex = m_nOldestIndex = -1;
    return;
  }
  m_nOldestIndex = (m_nOldestIndex + 1) % m_nNumPoints;
}

void CFxPlume::Update() {
  const CECPlumeEffect* t = Tuning();
  if (!t || !m_axPoints) {
    CFWorldNodeEffect::Update();
    return;
  }
  const float dt = CFSystem::deltaTSeconds;
  // 1. Height: the column collapses while shutting down, else it follows the tuning.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
    m_fHeight -= dt * m_fHeightDelta;
    // The thickness shrinks in step with the height: with 150 left of 200, f is 0.75 and both base
    // and top are at three quarters of their tuned thickness.
    const float f = t->height != 0.0f ? m_fHeight / t->height : 0.0f;
    m_fExtraThickness = (t->thicknessAtTop - t->thicknessAtBase) * f;
    m_fBaseThickness = t->thicknessAtBase * f;
    if (m_fHeight <= 0.0f) SetFlag(FEFFECTFLAG_FINISHED, 1);
  } else {
    m_fHeight = t->height;
    m_fBaseThickness = t->thicknessAtBase;
    m_fExtraThickness = t->thicknessAtTop - t->thicknessAtBase;
  }
  // 2. Birth: one point a frame at most, one wavelength below the foot.
  if (m_nNumPointsUsed == 0 || m_axPoints[m_nYoungestIndex].m_v2DPos[1] > 0.0f) {
    CFxPlumePoint* p = GetNewPoint();
    // Set for a point born into an empty ring. GenerateVerts draws the column's top as a tip while
    // that point is the oldest.
    p->m_boFirst = m_nNumPointsUsed == 1;
    p->m_v2DPos[0] = p->m_v2DLoControl[0] = p->m_v2DHiControl[0] = 0.0f;
    p->m_v2DPos[1] = p->m_v2DLoControl[1] = p->m_v2DHiControl[1] = -m_fWavelength;
    p->m_v2DVel[0] = 0.0f, p->m_v2DVel[1] = m_fSpeed;
    p->m_fWidthMul = 1.0f + RandomSigned() * t->randomWidthMultiplier;
    // The sine swings the point's alpha between alphaMinimum and 1: with a minimum of 0.4, sine
    // values of -1, 0 and 1 give 0.4, 0.7 and 1. The value stays with the point as it rises.
    p->m_fAlphaT = t->alphaMinimum >= 1.0f
                       ? 1.0f
                       : t->alphaMinimum + (1.0f - t->alphaMinimum) * 0.5f *
                                               (1.0f + sinf(PLUME_TWO_PI * t->alphaFrequency * timeRunningSeconds));
  }
  // 3. Motion, from the oldest (top) down to the youngest.
  const int count = m_nNumPointsUsed;
  const CFxPlumePoint* prev = nullptr;
  // The count is taken before the walk because DiscardOldestPoint changes both it and the oldest
  // index on the way. A discarded point keeps its data, so prev can still be read.
  for (int k = 0, at = m_nOldestIndex; k < count; ++k, at = (at + 1) % m_nNumPoints) {
    CFxPlumePoint& p = m_axPoints[at];
    p.m_v2DVel[0] += RandomSigned() * m_fXWind;
    p.m_v2DVel[1] += RandomSigned() * m_fYWind;
    const float dx = p.m_v2DVel[0] * dt, dy = p.m_v2DVel[1] * dt;
    p.m_v2DPos[0] += dx, p.m_v2DPos[1] += dy;
    if (!prev) {
      p.m_v2DLoControl[0] += dx, p.m_v2DLoControl[1] += dy;
      p.m_v2DHiControl[0] += dx, p.m_v2DHiControl[1] += dy;
    } else {
      // Holds a point at or below the lower control of the one above it, so random speeds cannot
      // swap their order and the gap h below stays at zero or more.
      if (p.m_v2DPos[1] > prev->m_v2DLoControl[1]) p.m_v2DPos[1] = prev->m_v2DLoControl[1];
      // Tests the second point or a later one, not the oldest. The top point goes once its
      // follower has passed the height, so the top span reaches the full height until then.
      if (p.m_v2DPos[1] > m_fHeight) DiscardOldestPoint();
      const float h = (prev->m_v2DPos[1] - p.m_v2DPos[1]) * 0.5f;
      const float w = t->height != 0.0f ? p.m_v2DPos[1] / t->height * m_fAmplitude : 0.0f;
      // The two controls lie opposite each other about the point, so the curves above and below it
      // meet without a kink. With the point at y 60 and the one above at 100, h is 20 and the
      // controls sit at 40 and 80. The sideways swing w grows from 0 at the foot to the amplitude
      // at full height.
      p.m_v2DLoControl[0] = p.m_v2DPos[0] - w, p.m_v2DLoControl[1] = p.m_v2DPos[1] - h;
      p.m_v2DHiControl[0] = p.m_v2DPos[0] + w, p.m_v2DHiControl[1] = p.m_v2DPos[1] + h;
    }
    prev = &p;
  }
  // 4. Texture scroll, kept to its fractional part.
  if (m_fTextureLength != 0.0f) {
    m_fTextureYPos += (m_fTextureScrollRate + m_fSpeed) * dt / m_fTextureLength;
    // Dropping whole lengths keeps the value small, and a repeating texture looks the same: 1.25
    // becomes 0.25.
    m_fTextureYPos -= truncf(m_fTextureYPos);
  }
  CFWorldNodeEffect::Update();
}

void CFxPlume::Render_Foreground(TFRoomViewInfo*) {
  const CECPlumeEffect* t = Tuning();
  if (!t || !m_axPoints || m_nNumPointsUsed < 2 || !transform) return;
  CFMode_World* world = g_globalData.m_pxCurrentLevel ? (CFMode_World*)g_globalData.m_pxCurrentLevel
                                                      : (sector ? sector->world : nullptr);
  if (!world) return;
  const float* at = transform->position;
  TBMatrix m;
  // Turns the flat ribbon towards the view about the vertical axis alone, so the column stays
  // upright when seen from above or below.
  bmVanillaMatYRotation(m, atan2f(at[0] - bViewInfo.position[0], at[2] - bViewInfo.position[2]));
  m[3][0] = at[0], m[3][1] = at[1], m[3][2] = at[2];
  bdSetObjectMatrix(m);
  bdSetTexture(0, fAssetTexture(t->texture));
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->blendMode, 0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock);

  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  float f = m_fMaxRenderDistance > 0.0f ? sqrtf(sqrCurRenderDistance) / m_fMaxRenderDistance : 1.0f;
  if (f > 1.0f) f = 1.0f;
  // Fewer sections with distance, down to 2: 10 sections at half the maximum distance give 10 *
  // 0.5 + 2 * 0.5 = 6.
  int s = (int)((float)m_nNumSections * (1.0f - f) + 2.0f * f);
  if (s < 2) s = 2;
  // Fades the plume over the last tenth of its range: f = 0.95 gives about 0.5.
  m_fAlphaT = f > 0.9f ? 1.0f - (f - 0.9f) * 10.0f : 1.0f;
  m_nNumVerts = 2 * s * (m_nNumPointsUsed - 1);
  static char label[] = "3D Verts";
  // The buffer is locked by now, so it is handed back with no vertices rather than left locked.
  if (available < m_nNumVerts) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
    return;
  }
  GenerateVerts(verts, s);
  world->UnlockAndDraw3DVertexBuffer(m_nNumVerts, BDPRIMTYPE_TRIANGLESTRIP, label);
}

void CFxPlume::GenerateVerts(_TBPrimVertex* verts, int s) {
  const CECPlumeEffect* t = Tuning();
  if (!t || s < 2 || m_nNumPointsUsed < 2) return;
  const int spans = m_nNumPointsUsed - 1;
  if (s * spans > PLUME_MAX_SAMPLES) s = PLUME_MAX_SAMPLES / spans;
  if (s < 2) return;
  const int n = s * spans;
  const bool widths = t->randomWidthMultiplier != 0.0f, pulse = t->alphaMinimum < 1.0f;
  float* samples = SampleStore();
  const float inv = 1.0f / (float)(s - 1);
  // Each span is a cubic curve from the older point P down to the younger C, shaped by P's low
  // control and C's high one. Its end samples are copied from the points, so neighbouring spans
  // join exactly.
  for (int j = 0; j < spans; ++j) {
    const CFxPlumePoint& P = m_axPoints[(m_nOldestIndex + j) % m_nNumPoints];
    const CFxPlumePoint& C = m_axPoints[(m_nOldestIndex + j + 1) % m_nNumPoints];
    for (int i = 0; i < s; ++i) {
      const int k = j * s + i;
      float* out = &samples[2 * k];
      if (i == 0) {
        out[0] = P.m_v2DPos[0], out[1] = P.m_v2DPos[1];
      } else if (i == s - 1) {
        out[0] = C.m_v2DPos[0], out[1] = C.m_v2DPos[1];
      } else {
        const float u = (float)i * inv, v = 1.0f - u;
        const float w0 = Weight(v * v * v), w1 = Weight(3.0f * u * v * v), w2 = Weight(3.0f * u * u * v),
                    w3 = Weight(u * u * u);
        for (int c = 0; c < 2; ++c)
          out[c] = w0 * P.m_v2DPos[c] + w1 * P.m_v2DLoControl[c] + w2 * C.m_v2DHiControl[c] + w3 * C.m_v2DPos[c];
      }
      if (widths) s_afWidths[k] = P.m_fWidthMul + (C.m_fWidthMul - P.m_fWidthMul) * (float)i * inv;
      if (pulse) s_afAlphas[k] = P.m_fAlphaT + (float)i * (C.m_fAlphaT - P.m_fAlphaT) * inv;
    }
  }
  const bool textured = fAssetTexture(t->texture) != nullptr;
  const int r = textured ? m_xColour.r : m_xColour.r >> 1, g = textured ? m_xColour.g : m_xColour.g >> 1,
            b = textured ? m_xColour.b : m_xColour.b >> 1;
  const int A = (int)((float)m_xColour.a * m_fAlphaT);
  const bool pointed = m_axPoints[m_nOldestIndex].m_boFirst != 0;
  for (int k = n - 1; k >= 0; --k) {
    float x = samples[2 * k];
    const float y = samples[2 * k + 1];
    // Pulls the curve onto the axis towards the foot: with wavelength 40, an x of 8 at y 10
    // becomes 2.
    if (y < m_fWavelength && m_fWavelength != 0.0f) x *= y / m_fWavelength;
    int alpha;
    if (y < m_fBottomFadeDist) {
      // Rises from 0 at the foot: with a fade distance of 50, y 25 gives half of A. Samples below
      // the foot get 0, which hides newly born points.
      alpha = (int)((float)A * fmaxf(y, 0.0f) / m_fBottomFadeDist);
    } else {
      // With a fade fraction of 0.2, g2 is 0 at 80 percent of the height, where alpha is still A.
      // At 90 percent it is 0.1 and alpha is half, and from the full height upwards alpha is 0.
      const float g2 = m_fHeight != 0.0f ? y / m_fHeight - (1.0f - m_fTopFadeDist) : 1.0f;
      alpha = g2 <= 0.0f ? A : g2 <= m_fTopFadeDist ? (int)((float)A * (1.0f - g2 / m_fTopFadeDist)) : 0;
    }
    if (pulse) alpha = (int)((float)alpha * s_afAlphas[k]);
    // A half width, since the two vertices stand at x - w and x + w. Base 10 and extra 30 give 25
    // halfway up.
    float w = m_fBaseThickness + (m_fHeight != 0.0f ? m_fExtraThickness * y / m_fHeight : 0.0f);
    // Samples with k below s belong to the top span. With s = 5 their widths are multiplied by 0,
    // 0.25, 0.5, 0.75 and 1, which makes the tip.
    if (pointed && k < s) w *= (float)k * inv;
    if (widths) w *= s_afWidths[k];
    // Subtracting the scroll moves the pattern upwards as m_fTextureYPos grows.
    const float V = m_fTextureLength != 0.0f ? y / m_fTextureLength - m_fTextureYPos : 0.0f;
    const unsigned char a8 = (unsigned char)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    _TBPrimVertex* v = &verts[2 * k];
    for (int e = 0; e < 2; ++e) {
      v[e].x = e ? x - w : x + w, v[e].y = y, v[e].z = 0.0f;
      v[e].u = e ? 0.0f : 1.0f, v[e].v = V;
      v[e].rgba[0] = (unsigned char)r, v[e].rgba[1] = (unsigned char)g, v[e].rgba[2] = (unsigned char)b;
      v[e].rgba[3] = a8;
    }
  }
}
