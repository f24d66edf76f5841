// The scorch trail (see the header).
#include "CFxScorch.h"

#include <math.h>
#include <string.h>

#include "Graphics.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_ScorchEffect.h"

// The most pieces one gap is bridged with: far more than the ring holds, so a gap that long only
// refills the ring, and the count stays a number an int holds.
static const float SCORCH_MAX_BRIDGE_PIECES = 4.0f * SCORCH_MAX_POINTS;

namespace {

// a x b. The result goes through locals, so d may be the same array as a or b.
void Cross3(float* d, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  d[0] = x, d[1] = y, d[2] = z;
}

/// v scaled to length len (x, y, z); the zero vector stays zero.
void ScaleTo(float* d, const float* v, float len) {
  const float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float k = l > 0.0f ? len / l : 0.0f;
  d[0] = v[0] * k, d[1] = v[1] * k, d[2] = v[2] * k;
}

}  // namespace

// A newest index of -1 marks the empty ring; the first point raises it to slot 0, where the oldest
// index already stands.
CFxScorch::CFxScorch()
    : TGameNode<CFWorldNodeEffect>("CFxScorch", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_numPoints(0),
      m_maxNumPoints(SCORCH_MAX_POINTS),
      m_newestIndex(-1),
      m_oldestIndex(0),
      m_secondNewestIndex(-1),
      m_halfWidth(0.0f),
      m_vPrevPos{0.0f, 0.0f, 0.0f, 1.0f},
      m_vPrevNormal{0.0f, 0.0f, 0.0f, 1.0f},
      m_fUAccum(0.0f),
      m_boSpacingLogged(0) {
  memset(m_xScorchPoints, 0, sizeof m_xScorchPoints);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME,
                  FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME | FWORLDPOLLFLAG_TESTVISIBILITY);
}

CFxScorch::~CFxScorch() {}

CECScorchEffect* CFxScorch::Tuning() const { return entityClass ? dynamic_cast<CECScorchEffect*>(entityClass) : nullptr; }

void CFxScorch::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  if (const CECScorchEffect* t = Tuning()) m_halfWidth = 0.5f * t->width;
}

// The position is lifted along the normal, not straight up. The caller's i_vPos stays at ground
// level, and only its w changes.
void CFxScorch::AddPoint(float* i_vPos, float i_fYOffset, float i_fU, float* i_vNormal, int i_boNewSegment,
                         int i_boNewPoint) {
  // Moving the newest point of an empty ring adds the first one instead.
  if (m_newestIndex < 0) i_boNewPoint = 1;
  float w;
  if (i_boNewPoint) {
    // A segment of two points would show nothing, since the renderer makes both a segment's first
    // pair and the pair before the next segment's start transparent. So when the second newest
    // point is itself a start, a new start takes over the newest slot instead of using up another.
    const int reuse = m_secondNewestIndex >= 0 && i_boNewSegment && m_xScorchPoints[m_secondNewestIndex].vPoint[3] == 0.0f;
    if (!reuse) {
      m_secondNewestIndex = m_newestIndex;
      if (m_numPoints < m_maxNumPoints) {
        ++m_newestIndex;
        ++m_numPoints;
      } else {
        // Full ring: the oldest slot becomes the newest. With 200 points, newest 199 and oldest 0
        // become 0 and 1.
        m_newestIndex = m_oldestIndex;
        m_oldestIndex = (m_oldestIndex + 1) % m_maxNumPoints;
      }
    }
    w = 1.0f;
  } else {
    // A moved point keeps its w, so a segment's start that is moved remains a start.
    w = m_xScorchPoints[m_newestIndex].vPoint[3];
  }
  i_vPos[3] = w;
  CFxScorchPoint& p = m_xScorchPoints[m_newestIndex];
  float lift[3];
  ScaleTo(lift, i_vNormal, i_fYOffset);
  for (int k = 0; k < 3; ++k) p.vPoint[k] = lift[k] + i_vPos[k];
  p.vPoint[3] = w;
  if (m_numPoints > 1) {
    CFxScorchPoint& prev = m_xScorchPoints[m_secondNewestIndex];
    const float d[3] = {p.vPoint[0] - prev.vPoint[0], p.vPoint[1] - prev.vPoint[1], p.vPoint[2] - prev.vPoint[2]};
    float side[3];
    // Step x normal lies across the trail in the surface: a step along +z over a normal of +y
    // gives (-1, 0, 0). A step of zero length, or one along the normal, gives a zero vector and so
    // a strip without width there.
    Cross3(side, d, i_vNormal);
    ScaleTo(p.vSideVector, side, 1.0f);
    p.vSideVector[3] = 1.0f;
    // A segment's first point has no step of its own to turn across, so it takes the side vector
    // of the second.
    if (m_numPoints == 2 || prev.vPoint[3] == 0.0f) memcpy(prev.vSideVector, p.vSideVector, sizeof p.vSideVector);
  }
  // Moved points are reheated too, so the newest point stays at full colour while the source
  // lingers.
  p.fColMod = 1.0f;
  p.fU = i_fU;
  if (i_boNewSegment) p.vPoint[3] = 0.0f;
}

void CFxScorch::AddScorchPoint(float* i_vPos, float* i_vNormal, float* i_vOrigin, float i_fYOffset, int i_boNewSegment) {
  if (i_boNewSegment) {
    AddPoint(i_vPos, i_fYOffset, 0.0f, i_vNormal, 1, 1);
    memcpy(m_vPrevPos, i_vPos, sizeof m_vPrevPos);
    memcpy(m_vPrevNormal, i_vNormal, sizeof m_vPrevNormal);
    m_fUAccum = 0.0f;
    return;
  }
  const CECScorchEffect* t = Tuning();
  const float minDist = t ? t->minDist : 0.0f, maxDist = t ? t->maxDist : 0.0f;
  const float tileDistance = t ? t->tileDistance : 0.0f;
  // A spacing of 0 or below would divide by it: such a trail is laid without bridging and without
  // texture advance.
  if ((maxDist <= 0.0f || tileDistance <= 0.0f) && !m_boSpacingLogged) {
    m_boSpacingLogged = 1;
    bkPrintf("CFxScorch: *** WARNING node 0x%08x: maxDist %g / tileDistance %g; no bridging, no texture steps\n", crc,
             (double)maxDist, (double)tileDistance);
  }
  const float D[3] = {i_vPos[0] - m_vPrevPos[0], i_vPos[1] - m_vPrevPos[1], i_vPos[2] - m_vPrevPos[2]};
  const float dist = sqrtf(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  const float du = tileDistance > 0.0f ? dist / tileDistance : 0.0f;
  // A short step only drags the newest point along. m_vPrevPos and m_fUAccum stay put, so slow
  // movement adds up: with minDist 1 and steps of 0.4, the points at 0.4 and 0.8 move the newest
  // one and the one at 1.2 is appended.
  if (dist < minDist) {
    AddPoint(i_vPos, i_fYOffset, m_fUAccum + du, i_vNormal, 0, 0);
    return;
  }
  if (maxDist > 0.0f && dist >= maxDist) {
    float q = dist / maxDist;
    // Negated so that a NaN is capped as well, before the cast to int.
    if (!(q < SCORCH_MAX_BRIDGE_PIECES)) q = SCORCH_MAX_BRIDGE_PIECES;
    // With dist 2.5 and maxDist 1, n is 3: two points go in between, at 1/3 and 2/3 of the way.
    const int n = (int)q + 1;
    const float rPrev = sqrtf((m_vPrevPos[0] - i_vOrigin[0]) * (m_vPrevPos[0] - i_vOrigin[0]) +
                              (m_vPrevPos[2] - i_vOrigin[2]) * (m_vPrevPos[2] - i_vOrigin[2]));
    const float rCur = sqrtf((i_vPos[0] - i_vOrigin[0]) * (i_vPos[0] - i_vOrigin[0]) +
                             (i_vPos[2] - i_vOrigin[2]) * (i_vPos[2] - i_vOrigin[2]));
    for (int k = 1; k < n; ++k) {
      const float s = (float)k / (float)n;
      float p[3];
      // The point on the straight line, relative to the sweep centre, is pushed out horizontally
      // to the blended radius. From (10, 0) to (0, 10) about the origin, the midpoint (5, 5) has
      // radius 7.07 and is scaled to (7.07, 7.07), back on the circle of 10. Height is blended
      // linearly.
      for (int c = 0; c < 3; ++c) p[c] = m_vPrevPos[c] * (1.0f - s) + i_vPos[c] * s - i_vOrigin[c];
      const float h = sqrtf(p[0] * p[0] + p[2] * p[2]);
      if (h > 0.0f) {
        const float r = (rPrev * (1.0f - s) + rCur * s) / h;
        p[0] *= r, p[2] *= r;
      }
      float point[4] = {i_vOrigin[0] + p[0], m_vPrevPos[1] * (1.0f - s) + i_vPos[1] * s, i_vOrigin[2] + p[2], 1.0f};
      float normal[4];
      for (int c = 0; c < 3; ++c) normal[c] = m_vPrevNormal[c] * (1.0f - s) + i_vNormal[c] * s;
      normal[3] = 1.0f;
      // The blended normal need not be of unit length, as AddPoint normalises what it derives from
      // it. The texture advances by the straight distance, not the arc's.
      AddPoint(point, i_fYOffset, m_fUAccum + du * s, normal, 0, 1);
    }
  }
  AddPoint(i_vPos, i_fYOffset, m_fUAccum + du, i_vNormal, 0, 1);
  memcpy(m_vPrevPos, i_vPos, sizeof m_vPrevPos);
  memcpy(m_vPrevNormal, i_vNormal, sizeof m_vPrevNormal);
  m_fUAccum += du;
}

void CFxScorch::Update() {
  CFWorldNodeEffect::Update();
  if (CFWorldNodeEffect::deleted) return;
  const CECScorchEffect* t = Tuning();
  if (!t) return;
  // Both stages cool at one rate: with colModSpeed 0.5 a point takes 2 seconds to reach the
  // minimum colour and 2 more to vanish.
  const float cool = t->colModSpeed * CFSystem::deltaTSeconds;
  for (int i = 0, at = m_oldestIndex; i < m_numPoints; ++i, at = (at + 1) % m_maxNumPoints) {
    CFxScorchPoint& p = m_xScorchPoints[at];
    if (p.fColMod > -1.0f) {
      p.fColMod -= cool;
      // The renderer relies on this floor: a value of -1.5 with aMin 100 would give alpha -50,
      // which the byte mask turns into 206.
      if (p.fColMod <= -1.0f) p.fColMod = -1.0f;
    }
  }
}

void CFxScorch::Render_Foreground(TFRoomViewInfo*) {
  const CECScorchEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world || m_numPoints < 2) return;
  int available = 0;
  _TBPrimVertex* v = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 2 * m_numPoints);
  // A buffer that was locked but is too small still has to be unlocked, hence the draw of 0
  // vertices.
  if (!v || available < 2 * m_numPoints) {
    if (v) world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, (char*)"Scorch");
    return;
  }
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSEQUAL, 0);
  bdSetTexture(0, fAssetTexture(t->texture));
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  for (int i = 0, at = m_oldestIndex; i < m_numPoints; ++i, at = (at + 1) % m_maxNumPoints) {
    const CFxScorchPoint& p = m_xScorchPoints[at];
    const float c = p.fColMod;
    int grey, alpha;
    // The two branches meet at c = 0. With rGBMin 40 and rGBMax 200, c = 0.5 gives grey 120; below
    // 0 the grey stays at 40 and only alpha falls, to half of aMin at c = -0.5.
    if (c > 0.0f) {
      grey = t->rGBMin + (int)((float)(t->rGBMax - t->rGBMin) * c);
      alpha = t->aMin + (int)((float)(t->aMax - t->aMin) * c);
    } else {
      grey = t->rGBMin;
      alpha = (int)((float)t->aMin * (c + 1.0f));
    }
    grey &= 0xFF, alpha &= 0xFF;
    _TBPrimVertex* pair = &v[2 * i];
    for (int k = 0; k < 2; ++k) {
      const float sign = k ? -1.0f : 1.0f;
      pair[k].x = p.vPoint[0] + sign * p.vSideVector[0] * m_halfWidth;
      pair[k].y = p.vPoint[1] + sign * p.vSideVector[1] * m_halfWidth;
      pair[k].z = p.vPoint[2] + sign * p.vSideVector[2] * m_halfWidth;
      pair[k].xn = pair[k].zn = 0.0f, pair[k].yn = 1.0f;
      pair[k].rgba[0] = pair[k].rgba[1] = pair[k].rgba[2] = (unsigned char)grey;
      pair[k].rgba[3] = (unsigned char)alpha;
      pair[k].u = p.fU, pair[k].v = (float)k;
    }
    // The strip is drawn in one piece, so the stretch joining two segments is hidden by clearing
    // alpha at both its ends. The oldest point has no pair before it.
    if (p.vPoint[3] == 0.0f || alpha == 0) {
      pair[0].rgba[3] = pair[1].rgba[3] = 0;
      if (i) pair[-1].rgba[3] = pair[-2].rgba[3] = 0;
    }
  }
  world->UnlockAndDraw3DVertexBuffer(2 * m_numPoints, BDPRIMTYPE_TRIANGLESTRIP, (char*)"Scorch");
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
}
