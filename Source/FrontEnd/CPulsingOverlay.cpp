// The pulse of the pulsing overlays (see the header).
#include "CPulsingOverlay.h"

#include "feCore/CFSystem.h"

namespace {
const float kMaxAlpha = 127.0f;
}  // namespace

unsigned char PulsingOverlayStep(float* io_fTimer, float i_fPulseTime, unsigned int i_unOriginalAlpha,
                                 unsigned char i_nAlphaFade) {
  const float T = i_fPulseTime, h = T * 0.5f;
  // The restart waits for the next draw, so the pulse's end, back at the loaded alpha, is itself
  // drawn once.
  if (*io_fTimer == T) *io_fTimer = 0.0f;
  *io_fTimer += CFSystem::deltaTSeconds;
  if (*io_fTimer > T) *io_fTimer = T;
  // Keeps a zero pulse time from dividing by zero below.
  if (h <= 0.0f) return (unsigned char)(i_unOriginalAlpha > 127u ? 127u : i_unOriginalAlpha);
  const float span = (float)((int)i_unOriginalAlpha - (int)i_nAlphaFade);
  const float t = *io_fTimer;
  // With T 2, loaded alpha 127 and fade 27: t 0.5 gives 77, t 1 gives 27, t 1.5 gives 77.
  const float part = t <= h ? 1.0f - t / h : (t - h) / h;
  const float alpha = part * span + (float)i_nAlphaFade;
  return (unsigned char)(alpha <= 0.0f ? 0.0f : alpha >= kMaxAlpha ? kMaxAlpha : alpha);
}
