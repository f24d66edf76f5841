// STAND-IN until the game's overlay kinds land: the picture overlay drawn only where its texture's
// alpha passes a threshold (render mode 4), which a transition world steps down to wipe a track
// away. The stand-in keeps the two settings and draws as a plain picture overlay. Replaced by the
// overlay's own class file.
#pragma once
#include "frRuntime/CFWorldNodeTextureOverlay.h"

class CTextureOverlayAlphaThreshold : public CFWorldNodeTextureOverlay {
 public:
  unsigned int m_un32RenderMode = 0;
  unsigned int m_un32AlphaThreshold = 0;
};
