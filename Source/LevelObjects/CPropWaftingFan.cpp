// The wafting fan (see the header).
#include "CPropWaftingFan.h"

#include <string.h>

#include "Game/CGlobalData.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "feCore/CFSystem.h"

namespace {
// Draws a flat grey quad whose opacity follows m_fFanPower. The constructor publishes the object
// through g_globalData, fix-up leaves the node disabled and hidden, Update drains the power by
// frame time and Render_Foreground turns what is left into vertex alpha. Update clamps only the
// lower end, so code that writes the power has to keep it at or below 1.
const float kHalfSize = 10.0f, kDepth = 1.0f;
const unsigned char kGrey[3] = {126, 126, 127};  // on the 0..127 scale
}  // namespace

CPropWaftingFan::CPropWaftingFan()
    : m_vScreenPosition{0.0f, PROPWAFTFAN_YRADIUS, 0.0f, 1.0f}, m_vInput{0.0f, 0.0f, 0.0f, 1.0f},
      m_fButtonBashTimer(0.0f), m_fFanPower(0.0f) {
  memset(&m_xControllerData, 0, sizeof m_xControllerData);
  bmVanillaMatTranslate(m_mObjMatrix, 0.0f, 0.0f, 0.0f);
  g_globalData.m_pxWaftingFan = this;
}

CPropWaftingFan::~CPropWaftingFan() {
  // A fan built later takes over the global pointer, so an older one going away must clear it only
  // while it still points here.
  if (g_globalData.m_pxWaftingFan == this) g_globalData.m_pxWaftingFan = nullptr;
}

void CPropWaftingFan::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  EnableNode(0);
  ShowNode(0);
}

void CPropWaftingFan::Update() {
  // Scaled by frame time, so full power drains in two seconds at any frame rate.
  m_fFanPower -= PROPWAFTFAN_POWERDISSIPATION * CFSystem::deltaTSeconds;
  if (m_fFanPower < 0.0f) m_fFanPower = 0.0f;
  m_fButtonBashTimer += CFSystem::deltaTSeconds;
  CPropGameObject::Update();
}

void CPropWaftingFan::Render_Foreground(TFRoomViewInfo* roomView) {
  CPropBase::Render_Foreground(roomView);
  bdSetObjectMatrix(m_mObjMatrix);
  bdSetTexture(0, nullptr);
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);
  _TBPrimVertex v[4];
  memset(v, 0, sizeof v);
  // The cast truncates: power 0.5 gives 127.5 and so alpha 127.
  const unsigned char alpha = (unsigned char)(int)(m_fFanPower * 255.0f);
  for (int i = 0; i < 4; ++i) {
    v[i].x = (i & 1) ? kHalfSize : -kHalfSize;
    // Bit 0 picks the side and bit 1 the height, giving (-10,10), (10,10), (-10,-10), (10,-10),
    // the order in which a strip's two triangles fill the quad.
    v[i].y = (i & 2) ? -kHalfSize : kHalfSize;
    v[i].z = kDepth;
    v[i].rgba[0] = kGrey[0], v[i].rgba[1] = kGrey[1], v[i].rgba[2] = kGrey[2], v[i].rgba[3] = alpha;
  }
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, v, 4);
}
