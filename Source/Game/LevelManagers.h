// The managers a level owns, gathered for their callers, and the trace of the order in which the level's
// services ran their frame's work.
#pragma once
#include "LevelObjects/CBlockManager.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPickupManager.h"

class CFWorldNode;
class CFWorldNodeRoom;
class CFWorldNodeOverlaySet;

/// The names of the level's services in the order their per-frame operations ran (the first 32), so
/// that the level's frame order can be checked.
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
