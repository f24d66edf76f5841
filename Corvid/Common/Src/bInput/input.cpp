// The input module's start and shutdown: the pads, the memory cards and the input events.
#include "bInput/input.h"

#include <string.h>

#include "bInput/padInfo.h"
#include "bKernel/event.h"
#include "bKernel/modules.h"

// Start-up clears the shared input state before the pad layer starts, then readies the cards and
// creates the events. Shutdown runs the other way, deleting events in reverse order and freeing
// the maps before the cards and the pad layer are closed.
_TBInputStateInfo bInputState;

int bInitGameSave();
void bShutdownGameSave();

namespace {
const char* const kInputEvents[] = {"_Reset", "_PadChange", "_MemCardChange", "_MicrophoneChange",
                                    "_HeadphoneChange"};
const int kNoofInputEvents = (int)(sizeof kInputEvents / sizeof kInputEvents[0]);
}  // namespace

int bInitInput(unsigned int flags) {
  memset(&bInputState, 0, sizeof bInputState);
  bInitInputHAL(flags);
  bInitGameSave();
  for (int i = 0; i < kNoofInputEvents; ++i) bkCreateEvent(kInputEvents[i]);
  return 1;
}

void bShutdownInput() {
  for (int i = kNoofInputEvents - 1; i >= 0; --i) bkDeleteEvent(kInputEvents[i]);
  biDeleteAllMaps();
  bShutdownGameSave();
  bShutdownInputHAL();
}
