// A picture that steps through its animated texture over its own running time, which stands still
// while the pause menu shows a page and runs on during the countdown after it.
#pragma once
#include "frRuntime/CFWorldNodeTextureOverlay.h"

class CAnimatedTextureOverlay : public CFWorldNodeTextureOverlay {
 public:
  void Render() override;
  float m_fRunningTime = 0.0f;
};

/// Whether the pause menu is up with a page other than the countdown's.
bool PauseMenuShowsPage();
