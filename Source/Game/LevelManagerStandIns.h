// STAND-INS until the level objects and effects land: the managers a level
// owns, each a class whose named operations do nothing. Replaced by each manager's own class files.
#pragma once
#include "LevelObjects/CBlockManager.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPickupManager.h"
#include "ScriptCallLogStandIns.h"

class CFWorldNode;
class CFWorldNodeRoom;
class CFWorldNodeOverlaySet;

/// The names of the stand-in services in the order their per-frame operations ran (the last 32),
/// so that the level's frame order can be checked.
struct TLevelServiceTrace {
  const char* names[32];
  int count;
  void Add(const char* name) {
    if (count < 32) names[count++] = name;
  }
};
inline TLevelServiceTrace g_levelServiceTrace;

#include "LevelObjects/CSleepySeedLocator.h"

class CGrappleTargetManager;

class CElectricConductorManager;  // Effects/CElectricConductorManager.h
