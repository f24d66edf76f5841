// The serial interface's device probe: the answer for what the port holds this frame (the input
// script's device word, the window's controllers, or the host's default devices).
#include "../pad/padInternal.h"
#include "sdk/si.h"

extern "C" u32 SIProbe(s32 chan) {
  if (chan < 0 || chan >= SI_MAX_CHAN) return SI_ERROR_NO_RESPONSE;
  plpad::PortInput ports[PAD_MAX_CONTROLLERS];
  plpad::CurrentInput(ports);
  return ports[chan].device;
}
