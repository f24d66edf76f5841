// A debugging mode that records a controller's channel values frame by frame.
#include "CInputRecorderMode.h"

#include <stdio.h>

#include "bInput/input.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "feCore/CFController.h"
#include "feCore/CFModeTypes.h"

namespace {

// The values index both kChannels and the controller's channels array, so the order here must
// match the rows of kChannels. NOOF_CHANNELS has to stay last, since it is the count.
enum { CHANNEL_A, CHANNEL_B, CHANNEL_START, CHANNEL_STICKX, CHANNEL_STICKY, CHANNEL_LTRIGGER, NOOF_CHANNELS };

_TFInputChannelDesc kChannels[NOOF_CHANNELS] = {
    {"A", "A button", BICHANNELFLAG_DEBOUNCE, 0, 0, 0},
    {"B", "B button", 0, 0, 0, 0},
    {"START", "Start button", 0, 0, 0, 0},
    {"STICKX", "Main stick, x", 0, 0, 0, 0},
    {"STICKY", "Main stick, y", 0, 0, 0, 0},
    {"LTRIGGER", "Left trigger", 0, 0, 0, 0},
};

// CreateController is given no length for this table; the entry with channel -1 marks its end and
// must stay last.
_TFInputBindingDesc kBindings[] = {
    {CHANNEL_A, BIINPUT_GAMECUBE_A, 0, 0},
    {CHANNEL_B, BIINPUT_GAMECUBE_B, 0, 0},
    {CHANNEL_START, BIINPUT_GAMECUBE_START, 0, 0},
    {CHANNEL_STICKX, BIINPUT_GAMECUBE_X1, 0, 0},
    {CHANNEL_STICKY, BIINPUT_GAMECUBE_Y1, 0, 0},
    {CHANNEL_LTRIGGER, BIINPUT_GAMECUBE_L, 0, 0},
    {-1, 0, 0, 0},
};

CFFactoryClass* ClassFactory_CInputRecorderMode() { return new ("File", 0, (unsigned short)0x1001) CInputRecorderMode(); }

}  // namespace

CInputRecorderMode::CInputRecorderMode() : CFMode("CInputRecorderMode"), controller(nullptr), file(-1), frame(0) {
  // It records the pad on every frame, also while a mode above (a screen fade) holds the input.
  inputBehaviour = EFMODEBEHAVIOUR_ALWAYS;
}

CInputRecorderMode::~CInputRecorderMode() {
  // Closes the file only if PrePop has not done so already; PrePop sets the handle back to -1,
  // which prevents a second close.
  if (file != -1) bkHostCloseFile(file);
}

void CInputRecorderMode::Pushed(void*) {
  SetPollFlags(FMODESTACKFOCUS_ALL, FMODESTACKFOCUS_ALL);
  controller = CreateController(0, NOOF_CHANNELS, kChannels, kBindings);
  if (!bkHostCreateFile("inputrecord.txt", &file)) bkPrintf("CInputRecorderMode: cannot create inputrecord.txt\n");
}

void CInputRecorderMode::PrePop(void*) {
  if (file != -1) bkHostCloseFile(file);
  file = -1;
}

void CInputRecorderMode::Input(int) {
  if (!controller || file == -1) return;
  char line[160];
  // The number advances only on calls that get past the test above, so recorded lines count up
  // from 0 without gaps.
  int n = snprintf(line, sizeof line, "%d", frame++);
  // snprintf returns the length it wanted to write, so n can pass the buffer size. Stopping then
  // keeps the remaining size from wrapping round to a huge value.
  for (int i = 0; i < NOOF_CHANNELS && n < (int)sizeof line; ++i)
    n += snprintf(line + n, sizeof line - (size_t)n, " %s=%d", kChannels[i].name, controller->channels[i]->value);
  if (n < (int)sizeof line) n += snprintf(line + n, sizeof line - (size_t)n, "\n");
  bkHostWriteToFile(file, line, n < (int)sizeof line ? n : (int)sizeof line - 1);
}

void RegisterInputRecorderMode() { feRegisterClass("CInputRecorderMode", ClassFactory_CInputRecorderMode); }
