/*
 * Walks an action list once and puts each entry's running fields back to their starting values.
 * Delays still flagged as frames are converted first, because the current delay is then copied
 * from the result.
 */
#include "frResetActionList.h"

#include "bKernel/debug.h"
#include "frRuntime/FunctionAction.h"

// The rate of the frame counts in world scripts, whatever the display runs at.
static const float kScriptFramesPerSecond = 30.0f;

static const char* ActionName(const CFActionListEntry* entry) {
  return entry->simpleAction && entry->simpleAction->ident ? entry->simpleAction->ident : "";
}

void frResetActionList(CFActionListEntry* actionList) {
  if (!actionList) return;
  CFActionListEntry* entry = actionList;
  do {
    if (entry->delayInFrames && entry->flags.useDelayInFrames) {
      bkPrintf("Action '%s' is set up wrong delayInFrames(THEN).\n", ActionName(entry));
      // With the flag cleared, a later reset does not convert the value again. A delay of 45
      // frames becomes 1.5 seconds.
      entry->flags.useDelayInFrames = 0;
      entry->delayInSeconds = (float)entry->delayInFrames / kScriptFramesPerSecond;
    }
    // With a repeatCount of 1 or less, the repeat delay stays in frames and keeps its flag.
    if (entry->repeatDelayInFrames && entry->repeatCount > 1 && entry->flags.useRepeatDelayInFrames) {
      bkPrintf("Action '%s' is set up wrong repeatDelayInFrames(THEN).\n", ActionName(entry));
      entry->flags.useRepeatDelayInFrames = 0;
      entry->repeatDelayInSeconds = (float)entry->repeatDelayInFrames / kScriptFramesPerSecond;
    }
    // The flag is copied along with the delay so that the current value is read in the right unit.
    entry->flags.currentDelayInFrames = entry->flags.useDelayInFrames;
    entry->currentDelayInFrames = entry->delayInFrames;  // the same word, frames or seconds
    entry->flags.finished = 0;
    entry->repeatsRemaining = entry->repeatCount;
    entry = entry->next;
  } while (entry && entry != actionList);
}
