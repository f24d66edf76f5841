// A picture drawn with an alpha test: only where its texture's alpha passes the threshold, so that a
// transition world can wipe a picture away by stepping the threshold.
#pragma once
#include "frRuntime/CFWorldNodeTextureOverlay.h"

class CTextureOverlayAlphaThreshold : public CFWorldNodeTextureOverlay {
 public:
  void Render() override;
  unsigned int m_un32RenderMode = 2;      // the alpha test's compare mode
  unsigned int m_un32AlphaThreshold = 0;  // its reference
};
