// The pause menu's panel (see the header).
#include "COverlayPauseMenuTextureBox.h"

#include <math.h>

#include "CGameMode_PauseMenu.h"
#include "Effects/CWibbleEffect.h"
#include "Effects/ScreenOverlayQuad.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "bDisplay/texture.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_PauseMenuTextureBox.h"

// Render draws the base text box first, then moves the scroll and wave clocks on and has
// BuildLayer turn them into four strip vertices for each of two blended layers. The clocks and the
// render state block are static, so instances share them: constructing another box restarts the
// animation. With no texture, Render stops after the base box and the clocks stand still.
TBRenderStateBlock COverlayPauseMenuTextureBox::ms_xRenderStateBlock;
float COverlayPauseMenuTextureBox::ms_fTime = 0.0f;
float COverlayPauseMenuTextureBox::ms_fU = 0.0f;

COverlayPauseMenuTextureBox::COverlayPauseMenuTextureBox() {
  ms_fTime = ms_fU = 0.0f;
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, EPSERENDERSTATE_TEXTUREWRAP, 3, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, EPSERENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, EPSERENDERSTATE_ZWRITE, 0, 0);
}

COverlayPauseMenuTextureBox::~COverlayPauseMenuTextureBox() {}

void COverlayPauseMenuTextureBox::BuildLayer(int layer, float alphaT, _TBPrimVertex* v) const {
  const CECPauseMenuTextureBox* info = dynamic_cast<const CECPauseMenuTextureBox*>(entityClass);
  float w[4];
  // Each corner gets its own phase, so the edges tilt instead of moving as one. At time 0, corner
  // 2 of layer 1 is offset by 15 * sin(2 + 5), about 9.9.
  for (int k = 0; k < 4; ++k)
    w[k] = PAUSE_MENU_TEXTURE_BOX_AMP * sinf(PAUSE_MENU_TEXTURE_BOX_FREQUENCY_TIME * ms_fTime +
                                             PAUSE_MENU_TEXTURE_BOX_FREQUENCY_LAYER * layer +
                                             PAUSE_MENU_TEXTURE_BOX_FREQUENCY_CORNER * k);
  float hx, hy;
  ScreenOverlayHalfExtents(&hx, &hy);
  // The extra height equals the wave's amplitude, so a dipping corner still reaches the screen
  // edge: with hy 240, H is 255 and a corner moves between 240 and 270.
  const float W = hx, H = hy + PAUSE_MENU_TEXTURE_BOX_AMP;
  const float x[4] = {-W, W, -W, W};
  const float y[4] = {H + w[0], H + w[1], -(H + w[2]), -(H + w[3])};
  // With ms_fU at 0.25, layer 0 runs from 1.25 on the left to 0.25 on the right, and layer 1 from
  // 0.75 to 1.75.
  const float u0 = ms_fU + 0.5f * layer;
  // The two layers scroll in opposite directions.
  const float uLeft = layer ? u0 : u0 + 1.0f, uRight = layer ? u0 + 1.0f : u0;
  TFColour c = {127, 127, 127, 127};
  if (info) c = info->layerColour[layer & 1];
  for (int i = 0; i < 4; ++i) {
    v[i] = _TBPrimVertex{};
    v[i].x = x[i], v[i].y = y[i], v[i].z = 0.0f;
    v[i].u = (i & 1) ? uRight : uLeft;
    v[i].v = i < 2 ? 0.0f : 1.0f;
    v[i].rgba[0] = c.r, v[i].rgba[1] = c.g, v[i].rgba[2] = c.b;
    // The product is cut to a whole number, so alpha 127 at half fade gives 63. The factor is
    // expected in 0..1.
    v[i].rgba[3] = (unsigned char)(int)(c.a * alphaT);
  }
}

void COverlayPauseMenuTextureBox::Render() {
  CFWorldNodeTextureBoxOverlay::Render();
  const CECPauseMenuTextureBox* info = dynamic_cast<const CECPauseMenuTextureBox*>(entityClass);
  // The class's texture is a basic texture client.
  _TBTexture* texture = info ? fAssetTexture(info->scrollingBackgroundTexture) : nullptr;
  if (!texture) return;
  ms_fTime += CFSystem::deltaTSeconds;
  ms_fU += CFSystem::deltaTSeconds * info->scrollSpeed;
  if (ms_fU > 1.0f) ms_fU -= 1.0f;
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  bdSetTexture(0, texture);
  const CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
  const float alphaT = pause ? pause->m_fAlphaT : 1.0f;
  for (int layer = 0; layer < 2; ++layer) {
    _TBPrimVertex v[4];
    BuildLayer(layer, alphaT, v);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, v, 4);
  }
  if (pause && pause->m_boActive && pause->m_eCurrentPage != EPAUSEMENUPAGE_321GO && g_globalData.m_pxResidentData &&
      g_globalData.m_pxResidentData->m_pxWibbleEffect)
    g_globalData.m_pxResidentData->m_pxWibbleEffect->Render();
}
