/*
 * Scatters points around the node once, then on each update tests them against a cube centred
 * ahead of the camera and moves strays back near its centre, so a small fixed set seems to fill
 * space. PostLoadFixup takes the size, count and alpha from the tuning record, Update moves the
 * stars and copies them into m_verts, and Render_Foreground draws that array as it stands. Without
 * a tuning record the count stays 0 and nothing is drawn.
 */
#include "FxStarField.h"

#include <math.h>

#include "qexp_StarFieldEffect.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFTransform.h"
#include "qexpEntityClassTypes.h"

namespace {

const int STARFIELD_RGB = 120;

float U() { return (float)bmVanillaRand() / 32767.0f; }

}  // namespace

CFxStarField::CFxStarField()
    : TGameNode<CFWorldNodeRefPoint>("CFxStarField", kGameFamilyRefPoint),
      m_stars{},
      m_verts{},
      m_boxSize(0.0f),
      m_noofStars(0),
      m_starAlpha(0) {}

CECStarFieldEffect* CFxStarField::Tuning() const { return dynamic_cast<CECStarFieldEffect*>(entityClass); }

void CFxStarField::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(worldPtr, passNumber);
  nodeFlags.visible = 1;
  pollFlags.update = 1;
  pollFlags.renderForeground = 1;
  pollFlags.testVisibility = 0;
  if (passNumber != fLastFixupPassNumber) return;
  const CECStarFieldEffect* t = Tuning();
  if (!t) return;
  m_boxSize = t->fieldSize;
  // The record limits the count from above only; a negative count is no stars.
  m_noofStars = t->noofStars < 0 ? 0 : (t->noofStars > STARFIELD_MAX_STARS ? STARFIELD_MAX_STARS : t->noofStars);
  m_starAlpha = t->starAlpha;
  const float B = m_boxSize;
  const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* at = transform ? transform->position : zero;
  for (int i = 0; i < m_noofStars; ++i) {
    // The offset runs from -B to B on each axis: with B = 50 and U() = 0.75 it is 2 * 50 * 0.75 -
    // 50 = 25.
    for (int k = 0; k < 3; ++k) m_stars[i][k] = at[k] + 2.0f * B * U() - B;
    m_stars[i][3] = 1.0f;
  }
}

void CFxStarField::Update() {
  CFWorldNodeRefPoint::Update();
  const CFTransform* camera = fCurrentCamera ? fCurrentCamera->transform : nullptr;
  const float B = m_boxSize;
  if (camera) {
    TBMatrix R;
    bmVanillaQuatToMatrix(R, camera->orientation);
    float c[3];
    for (int k = 0; k < 3; ++k) c[k] = camera->position[k] + R[2][k] * B;
    for (int i = 0; i < m_noofStars; ++i) {
      float* s = m_stars[i];
      // With B = 100, a star 101 from the centre on one axis is put within 50 of it on all three,
      // so it has room to drift before it is moved again.
      if (fabsf(s[0] - c[0]) > B || fabsf(s[1] - c[1]) > B || fabsf(s[2] - c[2]) > B) {
        for (int k = 0; k < 3; ++k) s[k] = c[k] + (B / 2.0f - B * U());
        s[3] = 1.0f;
      }
    }
  }
  for (int i = 0; i < m_noofStars; ++i) {
    _TBPrimVertex& v = m_verts[i];
    v.x = m_stars[i][0], v.y = m_stars[i][1], v.z = m_stars[i][2];
    v.rgba[0] = v.rgba[1] = v.rgba[2] = (unsigned char)STARFIELD_RGB;
    v.rgba[3] = (unsigned char)m_starAlpha;
  }
}

void CFxStarField::Render_Foreground(TFRoomViewInfo*) {
  if (m_noofStars <= 0) return;
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSEQUAL, 0);
  // The vertices already hold world positions, so the object matrix must be the identity.
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, nullptr);
  bdDrawPrimitive(BDPRIMTYPE_POINTLIST, m_verts, m_noofStars);
}
