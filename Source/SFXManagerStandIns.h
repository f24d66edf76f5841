// STAND-IN until the sound-effect manager lands: a world mode's sound-effect manager, whose named
// operations do nothing. Replaced by CSFXManager's own class files.
#pragma once
#include "LevelManagerStandIns.h"

class CSFXManager {
 public:
  void RefreshSoundList() { g_levelServiceTrace.Add("SoundList"); }
  void Shutdown() {}
};
