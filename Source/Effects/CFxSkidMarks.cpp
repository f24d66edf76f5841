// The skid marks (see the header).
#include "CFxSkidMarks.h"

#include <math.h>
#include <string.h>

#include "Graphics.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_SkidmarkEffect.h"

// Point, side vector and alpha of one mark share an index across three arrays. A newest index of
// -1 means an empty ring.
CFxSkidMarks::CFxSkidMarks()
    : TGameNode<CFWorldNodeEffect>("CFxSkidMarks", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_nNumPoints(0),
      m_nMaxNumPoints(SKIDMARKS_MAX_POINTS),
      m_nNewestIndex(-1),
      m_nOldestIndex(0),
      m_nSecondNewestIndex(-1),
      m_fHalfWidth(0.0f) {
  memset(m_avPoints, 0, sizeof m_avPoints);
  memset(m_avSideVectors, 0, sizeof m_avSideVectors);
  memset(m_anAlphas, 0, sizeof m_anAlphas);
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME,
                  FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME | FWORLDPOLLFLAG_TESTVISIBILITY);
}

CFxSkidMarks::~CFxSkidMarks() {}

CECSkidmarkEffect* CFxSkidMarks::Tuning() const {
  return entityClass ? dynamic_cast<CECSkidmarkEffect*>(entityClass) : nullptr;
}

void CFxSkidMarks::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  if (const CECSkidmarkEffect* t = Tuning()) m_fHalfWidth = 0.5f * t->width;
}

// Unlike the scorch, the lift goes straight up in y, and no spacing is applied here: each call
// lays or moves exactly one point. i_vPos must have room for four floats, as its w is overwritten.
void CFxSkidMarks::AddPoint(float* i_vPos, float i_fYOffset, unsigned char i_nAlpha, float const* i_vNormal,
                            int i_boNewSegment, int i_boNewPoint) {
  // Moving the newest point of an empty ring adds the first one instead.
  if (m_nNewestIndex < 0) i_boNewPoint = 1;
  float w;
  if (i_boNewPoint) {
    // A two-point segment would be wholly transparent, its first pair and the pair before the next
    // start both being hidden. A new start therefore replaces the newest point when the one before
    // it is a start.
    const int reuse = m_nSecondNewestIndex >= 0 && i_boNewSegment && m_avPoints[m_nSecondNewestIndex][3] == 0.0f;
    if (!reuse) {
      m_nSecondNewestIndex = m_nNewestIndex;
      if (m_nNumPoints < m_nMaxNumPoints) {
        ++m_nNewestIndex;
        ++m_nNumPoints;
      } else {
        // Once the ring is full each new point overwrites the oldest, and the oldest index moves
        // on one slot, wrapping at the end.
        m_nNewestIndex = m_nOldestIndex;
        m_nOldestIndex = (m_nOldestIndex + 1) % m_nMaxNumPoints;
      }
    }
    w = 1.0f;
  } else {
    // Keeping w lets a segment's start be moved without joining it to the segment before.
    w = m_avPoints[m_nNewestIndex][3];
  }
  i_vPos[3] = w;
  float* p = m_avPoints[m_nNewestIndex];
  memcpy(p, i_vPos, sizeof(TBVector));
  p[1] += i_fYOffset;
  if (m_nNumPoints > 1) {
    const float* q = m_avPoints[m_nSecondNewestIndex];
    const float d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    // Step x normal, across the mark: a step along +x over a normal of +y gives (0, 0, 1). If the
    // two points coincide, the zero length is caught below and the side vector stays zero.
    float s[3] = {d[1] * i_vNormal[2] - d[2] * i_vNormal[1], d[2] * i_vNormal[0] - d[0] * i_vNormal[2],
                  d[0] * i_vNormal[1] - d[1] * i_vNormal[0]};
    const float len = sqrtf(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const float k = len > 0.0f ? 1.0f / len : 0.0f;
    float* side = m_avSideVectors[m_nNewestIndex];
    side[0] = s[0] * k, side[1] = s[1] * k, side[2] = s[2] * k, side[3] = 1.0f;
    // A segment's start has no direction until its second point is laid, and then shares that
    // point's side vector.
    if (m_nNumPoints == 2 || q[3] == 0.0f) memcpy(m_avSideVectors[m_nSecondNewestIndex], side, sizeof(TBVector));
  }
  // A moved point keeps the strength it was laid with; i_nAlpha is then ignored.
  if (i_boNewPoint) m_anAlphas[m_nNewestIndex] = i_nAlpha;
  // Strength 0 at the start makes the mark build up from nothing towards the second point.
  if (i_boNewSegment) {
    p[3] = 0.0f;
    m_anAlphas[m_nNewestIndex] = 0;
  }
}

void CFxSkidMarks::Render_Foreground(TFRoomViewInfo*) {
  const CECSkidmarkEffect* t = Tuning();
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!t || !world || m_nNumPoints < 2) return;
  int available = 0;
  _TBPrimVertex* v = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 2 * m_nNumPoints);
  // Even a buffer too small to use must be unlocked, which the draw of 0 vertices does.
  if (!v || available < 2 * m_nNumPoints) {
    if (v) world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, (char*)"SkidMark");
    return;
  }
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_SUBTRACTIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSEQUAL, 0);
  bdSetTexture(0, fAssetTexture(t->texture));
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  for (int i = 0, at = m_nOldestIndex; i < m_nNumPoints; ++i, at = (at + 1) % m_nMaxNumPoints) {
    const float* p = m_avPoints[at];
    const float* s = m_avSideVectors[at];
    const unsigned char k = m_anAlphas[at];
    _TBPrimVertex* pair = &v[2 * i];
    for (int j = 0; j < 2; ++j) {
      const float sign = j ? -1.0f : 1.0f;
      pair[j].x = p[0] + sign * s[0] * m_fHalfWidth;
      pair[j].y = p[1] + sign * s[1] * m_fHalfWidth;
      pair[j].z = p[2] + sign * s[2] * m_fHalfWidth;
      pair[j].xn = pair[j].zn = 0.0f, pair[j].yn = 1.0f;
      // Under subtractive blending the strength sits in the colour: 0 darkens nothing, and higher
      // values darken more. Alpha serves only to hide the joins between segments.
      pair[j].rgba[0] = pair[j].rgba[1] = pair[j].rgba[2] = k;
      pair[j].rgba[3] = 127;
      // The texture runs across the mark only; v is constant, so the pattern does not change along
      // the length.
      pair[j].u = (float)j, pair[j].v = 0.5f;
    }
    // Clearing the pairs at both ends hides the stretch of strip between two segments.
    if (p[3] == 0.0f) {
      pair[0].rgba[3] = pair[1].rgba[3] = 0;
      if (i) pair[-1].rgba[3] = pair[-2].rgba[3] = 0;
    }
  }
  world->UnlockAndDraw3DVertexBuffer(2 * m_nNumPoints, BDPRIMTYPE_TRIANGLESTRIP, (char*)"SkidMark");
  // Back to ordinary blending, or later draws that rely on it would subtract as well.
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
}
