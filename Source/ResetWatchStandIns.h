// STAND-INS until the disc-error and reset handling lands: the per-frame reset and disc-error updates
// of the resident mode do nothing. Replaced by the reset and disc-error handler's own files.
#pragma once
#include "LevelManagerStandIns.h"

inline void ResetUpdate() { g_levelServiceTrace.Add("ResetUpdate"); }
inline void DiskErrorUpdate() { g_levelServiceTrace.Add("DiskErrorUpdate"); }
