// The framed panel behind the pause pages: an ordinary texture box, then over the whole screen two
// layers of a scrolling background whose corners wave up and down, tinted and faded with the pause
// menu's fade-in, and finally (on every pause page but the countdown) the screen wibble.
#pragma once
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeTextureBoxOverlay.h"

#define PAUSE_MENU_TEXTURE_BOX_FREQUENCY_TIME 2.5f
#define PAUSE_MENU_TEXTURE_BOX_FREQUENCY_LAYER 2.0f
#define PAUSE_MENU_TEXTURE_BOX_FREQUENCY_CORNER 2.5f
#define PAUSE_MENU_TEXTURE_BOX_AMP 15.0f

class COverlayPauseMenuTextureBox : public CFWorldNodeTextureBoxOverlay {
 public:
  COverlayPauseMenuTextureBox();
  ~COverlayPauseMenuTextureBox() override;
  void Render() override;
  /// The four vertices of a background layer (strip order) at the fade given.
  void BuildLayer(int layer, float alphaT, _TBPrimVertex* v) const;

  static TBRenderStateBlock ms_xRenderStateBlock;
  static float ms_fTime;
  static float ms_fU;
};
