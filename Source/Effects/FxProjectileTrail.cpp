/*
 * Turns a moving transform into a streak of six vertices whose positions are rebuilt for each
 * drawn frame. Fix-up stores the sizes and writes the colours, Reset freezes the tail point and
 * four corner offsets, and drawing joins the tail to those offsets around the current position.
 * The first fix-up pass has to precede Reset, because the offsets are scaled by the radius read
 * there.
 */
#include "FxProjectileTrail.h"

#include <math.h>
#include <string.h>

#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "feCore/CFTransform.h"
#include "qexp_ProjectileTrailEffect.h"

CFxProjectileTrail::CFxProjectileTrail()
    : TGameNode<CFWorldNodeEffect>("CFxProjectileTrail", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_qDirection{0.0f, 0.0f, 0.0f, 1.0f},
      m_vVertOffsets{},
      m_vTrailVerts{},
      m_vTrailStartPos{0.0f, 0.0f, 0.0f, 1.0f},
      m_boNoRender(0),
      m_fTrailRadius(0.0f),
      m_fTrailLength(0.0f) {
  pollFlags.renderForeground = 1;
}

CECProjectileTrailEffect* CFxProjectileTrail::Tuning() const {
  return dynamic_cast<CECProjectileTrailEffect*>(entityClass);
}

void CFxProjectileTrail::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  const CECProjectileTrailEffect* t = Tuning();
  if (!t) return;
  if (passNumber == 0) {
    m_fTrailRadius = t->trailWidth * 0.5f;
    m_fTrailLength = t->maxTrailLength;
  }
  if (passNumber == fLastFixupPassNumber) {
    // Drawing rewrites only x, y and z, so the colours set here carry over from frame to frame.
    for (_TBPrimVertex& v : m_vTrailVerts) {
      v.rgba[0] = t->colour.r, v.rgba[1] = t->colour.g, v.rgba[2] = t->colour.b, v.rgba[3] = t->colour.a;
    }
    m_vTrailVerts[0].rgba[3] = m_vTrailVerts[3].rgba[3] = 0;  // the tail
  }
}

void CFxProjectileTrail::Reset() {
  CFWorldNodeEffect::Reset();
  m_boNoRender = 1;
  CFTransform* next = nextTransform ? nextTransform : transform;
  if (!next) return;
  for (int i = 0; i < 3; ++i) m_vTrailStartPos[i] = next->position[i];
  m_vTrailStartPos[3] = 1.0f;
  TBMatrix R;
  bmVanillaQuatToMatrix(R, next->orientation);
  const float r = m_fTrailRadius;
  // The arms lie along the first two rows of R: a trailWidth of 2 gives r = 1 and triangles 2
  // units wide at the projectile. They are not turned again until the next Reset.
  const float offsets[4][3] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}};
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 3; ++j)
      m_vVertOffsets[k][j] = offsets[k][0] * R[0][j] + offsets[k][1] * R[1][j] + offsets[k][2] * R[2][j];
    m_vVertOffsets[k][3] = 1.0f;
  }
}

void CFxProjectileTrail::LimitLength() {
  const float* p = transform->position;
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = m_vTrailStartPos[i] - p[i];
  const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length <= m_fTrailLength) return;
  // The shortened tail is stored back, so it is dragged along behind the projectile. With a limit
  // of 10 and a distance of 25, d is scaled by 0.4.
  for (int i = 0; i < 3; ++i) m_vTrailStartPos[i] = p[i] + d[i] * (m_fTrailLength / length);
}

void CFxProjectileTrail::Render_Foreground(TFRoomViewInfo*) {
  if (m_boNoRender) {
    m_boNoRender = 0;
    return;
  }
  if (!transform) return;
  LimitLength();
  const float* p = transform->position;
  // Entries 0 and 3 must stay the tail, since fix-up cleared the alpha of exactly those two
  // vertices.
  const int corner[6] = {-1, 0, 1, -1, 2, 3};  // -1: the tail
  for (int v = 0; v < 6; ++v) {
    float at[3];
    for (int i = 0; i < 3; ++i) at[i] = corner[v] < 0 ? m_vTrailStartPos[i] : p[i] + m_vVertOffsets[corner[v]][i];
    m_vTrailVerts[v].x = at[0], m_vTrailVerts[v].y = at[1], m_vTrailVerts[v].z = at[2];
  }
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetTexture(0, nullptr);
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, m_vTrailVerts, 6);
}
