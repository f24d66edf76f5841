// Re-arming a node's action list before it runs again.
#pragma once

class CFActionListEntry;

/// Re-arms every entry of the circular list: frame-counted delays are converted to seconds for good
/// (30 frames a second, with a warning), the current delay restarts, the repeats are refilled and the
/// finished flag cleared. A null list is ignored.
void frResetActionList(CFActionListEntry* actionList);
