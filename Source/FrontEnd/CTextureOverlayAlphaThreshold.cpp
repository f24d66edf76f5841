// The alpha-tested picture (see the header).
#include "CTextureOverlayAlphaThreshold.h"

#include "bDisplay/renderState.h"

namespace {
// The states the overlays draw with otherwise, put back after the draw.
const unsigned int kRestoredAlphaTestMode = 7;
const unsigned int kDrawFilter = 1, kRestoredFilter = 2;
}  // namespace

void CTextureOverlayAlphaThreshold::Render() {
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, m_un32RenderMode, m_un32AlphaThreshold);
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, kDrawFilter, 0);
  CFWorldNodeTextureOverlay::Render();
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, kRestoredFilter, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, kRestoredAlphaTestMode, 0);
}
