// The goo surface (see the header).
#include "FxGooSurface.h"

#include <math.h>

#include <algorithm>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_GooSurfaceEffect.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
/// The midground poll flag.
constexpr unsigned int kPollMidground = FFLAGBIT(4);

char* DrawName() {
  static char name[] = "3D Verts";
  return name;
}

/// A phase angle less its whole turns, so that sin and cos stay accurate however long the goo runs.
float Reduced(float angle) { return fmodf(angle, kTwoPi); }

/// Steps a scroll offset and brings it back into 0..1.
void Scroll(float& offset, float speed) {
  // One correction is enough while a frame's step stays below 1: 0.98 plus 0.05 gives 1.03,
  // brought back to 0.03. Taking off a whole 1 does not show, since the texture repeats with
  // period 1.
  offset += speed * CFSystem::deltaTSeconds;
  if (offset > 1.0f)
    offset -= 1.0f;
  else if (offset < 0.0f)
    offset += 1.0f;
}

}  // namespace

CFxGooSurface::CFxGooSurface()
    : TGameNode<CFWorldNodeEffect>("CFxGooSurface", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_axGooVertices(nullptr),
      m_nUElements(0),
      m_nVElements(0),
      m_fUOffset(0.0f),
      m_fVOffset(0.0f) {
  SetPollingFlags(kPollMidground, kPollMidground);
}

CFxGooSurface::~CFxGooSurface() { delete[] m_axGooVertices; }

// Takes the node's own parameter block before the class's. The cast gives null when there is
// neither or the type is another, so each caller tests the result.
const CECGooSurfaceEffect* CFxGooSurface::Tuning() const {
  return dynamic_cast<const CECGooSurfaceEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

// The offset 255 - maxColMod puts the crest exactly at full brightness: with maxColMod 40, a sine
// of 1 gives 255, 0 gives 215 and -1 gives 175.
int CFxGooSurface::Brightness(float a, int maxColMod) {
  // A modulation above 127 would take the troughs below black: they stay black.
  return std::clamp((int)(sinf(a) * (float)maxColMod) + 255 - maxColMod, 0, 255);
}

void CFxGooSurface::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fLastFixupPassNumber || m_axGooVertices) return;
  const CECGooSurfaceEffect* t = Tuning();
  if (!t) return;
  const CFWorldNodeTriggerBox* box = dynamic_cast<const CFWorldNodeTriggerBox*>(t->triggerBox.Node());
  if (!box || !box->transform || !transform) {
    bkPrintf("CFxGooSurface: *** WARNING triggerBox 0x%08x is no trigger box: the goo stays inert\n", t->triggerBox.nodeCrc);
    return;
  }
  if (!(t->tileSize > 0.0f)) {
    bkPrintf("CFxGooSurface: *** WARNING tileSize %g: the goo stays inert\n", (double)t->tileSize);
    return;
  }
  const double u = (double)(box->xMax - box->xMin) / t->tileSize, v = (double)(box->zMax - box->zMin) / t->tileSize;
  // Refuses an inverted box, a NaN and a grid of a million points or more, measured in double
  // before the casts: the counts and their product then fit an int.
  if (!(u >= 0.0 && v >= 0.0 && (u + 2.0) * (v + 2.0) < 1e6)) {
    bkPrintf("CFxGooSurface: *** WARNING a grid of %g x %g tiles: the goo stays inert\n", u, v);
    return;
  }
  // One point more than tiles, and one more tile because the cast cuts the fraction. A side of
  // 1050 with tileSize 100 gives 12 points, so 11 tiles of about 95. Having at least two points
  // per side also keeps the divisions by count - 1 in Render_Midground from dividing by zero.
  m_nUElements = (int)u + 2;
  m_nVElements = (int)v + 2;
  m_axGooVertices = new ("File", 0, 0x1001) CGooVertex[(size_t)m_nUElements * (size_t)m_nVElements];
  if (!m_axGooVertices) {
    bkPrintf("CFxGooSurface: *** ERROR no room for a grid of %d x %d: the goo stays inert\n", m_nUElements, m_nVElements);
    m_nUElements = m_nVElements = 0;
    return;
  }
  // The rotation speeds are authored in degrees per second; the phases run in radians.
  const float toRadians = kTwoPi / 360.0f;
  auto speed = [&] { return (t->minRotSpeed + (t->maxRotSpeed - t->minRotSpeed) * bmVanillaRandf()) * toRadians; };
  for (int i = 0; i < m_nUElements * m_nVElements; ++i) {
    CGooVertex& g = m_axGooVertices[i];
    g.fUVModulation = bmVanillaRandf() * kTwoPi;
    g.fUVModSpeed = speed();
    g.fYModulation = bmVanillaRandf() * kTwoPi;
    g.fYModSpeed = speed();
    g.fXZModulation = bmVanillaRandf() * kTwoPi;
    g.fXZModSpeed = speed();
  }
  m_fUOffset = bmVanillaRandf();
  m_fVOffset = bmVanillaRandf();
  // The box's extents are relative to the box node, the bounds to this one. With the box at x 100,
  // this node at 120 and xMin -50, d is 20 and the local edge -70: both mean world x 50.
  float d[3];
  for (int c = 0; c < 3; ++c) d[c] = transform->position[c] - box->transform->position[c];
  // The surface hangs from the box's top: its rest height is the middle of this range, maxYMod
  // below the top, so the highest crest just touches it. The box's own yMin plays no part.
  bounds.xMin = box->xMin - d[0], bounds.yMin = box->yMax - d[1] - 2.0f * t->maxYMod, bounds.zMin = box->zMin - d[2];
  bounds.xMax = box->xMax - d[0], bounds.yMax = box->yMax - d[1], bounds.zMax = box->zMax - d[2];
  bounds.pad1 = bounds.pad2 = 1.0f;
  const float mx = std::max(fabsf(bounds.xMin), fabsf(bounds.xMax)), my = std::max(fabsf(bounds.yMin), fabsf(bounds.yMax)),
              mz = std::max(fabsf(bounds.zMin), fabsf(bounds.zMax));
  boundingRadius = sqrtf(mx * mx + my * my + mz * mz);
}

void CFxGooSurface::Update() {
  CFWorldNodeEffect::Update();
  const CECGooSurfaceEffect* t = Tuning();
  if (!t || IsInert()) return;
  const float dt = CFSystem::deltaTSeconds;
  for (int i = 0; i < m_nUElements * m_nVElements; ++i) {
    CGooVertex& g = m_axGooVertices[i];
    g.fUVModulation += g.fUVModSpeed * dt;
    g.fYModulation += g.fYModSpeed * dt;
    g.fXZModulation += g.fXZModSpeed * dt;
  }
  Scroll(m_fUOffset, t->uScrollSpeed);
  Scroll(m_fVOffset, t->vScrollSpeed);
}

void CFxGooSurface::Render_Midground(TFRoomViewInfo*) {
  const CECGooSurfaceEffect* t = Tuning();
  CFMode_World* world = g_globalData.m_pxCurrentLevel;
  if (!t || IsInert() || !world || !transform) return;
  const int L = 2 * m_nVElements + 2;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  TBMatrix M;
  transform->GetMatrix(M);
  bdSetObjectMatrix(M);
  bdSetTexture(0, fAssetTexture(t->texture));
  const float* lo = bounds.min;
  const float* hi = bounds.max;
  const float h0 = lo[1] + (hi[1] - lo[1]) * 0.5f;
  const int colMod = t->maxColMod;
  // Works out a point afresh from its phases. Neighbouring rows share a line of points and get the
  // same result for it, so the sheet has no cracks. The sideways offset runs round a circle of
  // radius maxXZMod, as x and z take the sine and cosine of one phase.
  auto point = [&](_TBPrimVertex& out, int u, int v, float x, float z) {
    const CGooVertex& g = m_axGooVertices[u * m_nVElements + v];
    const float a = Reduced(g.fYModulation), b = Reduced(g.fXZModulation), c = Reduced(g.fUVModulation);
    out.x = x + sinf(b) * t->maxXZMod, out.y = h0 + sinf(a) * t->maxYMod, out.z = z + cosf(b) * t->maxXZMod;
    out.xn = 0.0f, out.yn = 1.0f, out.zn = 0.0f;
    const unsigned char k = (unsigned char)Brightness(a, colMod);
    out.rgba[0] = out.rgba[1] = out.rgba[2] = k, out.rgba[3] = 127;
    out.u = sinf(c) * t->maxUVMod + (float)u * t->uVTile + m_fUOffset;
    out.v = cosf(c) * t->maxUVMod + (float)v * t->uVTile + m_fVOffset;
  };
  int written = 0;
  for (int u = 0; u + 1 < m_nUElements; ++u) {
    // A full buffer ends the pool early instead of being overrun: written no longer grows, so the
    // rows after this one are skipped too.
    if (available - written < L) continue;
    const float x0 = lo[0] + (hi[0] - lo[0]) * (float)u / (float)(m_nUElements - 1);
    const float x1 = lo[0] + (hi[0] - lo[0]) * (float)(u + 1) / (float)(m_nUElements - 1);
    if (visibilityResult != 1 && !bdTestBBVisibility(M, x0, x1, lo[1], hi[1], lo[2], hi[2])) continue;
    const int stitch = written > 0 ? 2 : 0;
    _TBPrimVertex* row = verts + written + stitch;
    for (int v = 0; v < m_nVElements; ++v) {
      const float z = lo[2] + (hi[2] - lo[2]) * (float)v / (float)(m_nVElements - 1);
      point(row[2 * v], u, v, x0, z);
      point(row[2 * v + 1], u + 1, v, x1, z);
    }
    // Two degenerate vertices join this row to the last drawn one: all rows make one strip.
    if (stitch) verts[written] = verts[written - 1], verts[written + 1] = row[0];
    // Each row adds an even number of vertices, so the next starts at an even index and its
    // triangles keep the same winding.
    written += stitch + 2 * m_nVElements;
  }
  // Runs even when each row was culled, to give back the locked buffer; one row alone already has
  // at least 4 vertices.
  world->UnlockAndDraw3DVertexBuffer(written > 3 ? written : 0, BDPRIMTYPE_TRIANGLESTRIP, DrawName());
}
