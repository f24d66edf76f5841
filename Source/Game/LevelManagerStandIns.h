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

class CGrappleTargetManager;

class CHotOrColdManager {
 public:
  void Update() { g_levelServiceTrace.Add("HotOrCold"); }
  float m_fTemperature = 0.0f;
  void SetNodeToTrack(CFWorldNode* node, float hotRange, int startTracking, float coldRange) {
    g_scriptCallLog.Add("CHotOrColdManager::SetNodeToTrack(%08X, %g, %d, %g)", ScriptLogNode(node), hotRange,
                        startTracking, coldRange);
  }
  void ActivateTracker(int start) { g_scriptCallLog.Add("CHotOrColdManager::ActivateTracker(%d)", start); }
};

class CElectricConductorManager;  // Effects/CElectricConductorManager.h

class CSleepySeedLocator {
 public:
  void Update() { g_levelServiceTrace.Add("SleepySeedLocator"); }
  static inline int m_boVisible = 0;
  int m_nNumTobbleSeedsCollected = 0, m_nNumTobbleSeeds = 0;
  int m_nNumNimbrelSeedsCollected = 0, m_nNumNimbrelSeeds = 0;
  /// Counts the seeds again from the level's pickups (the stand-in counts the calls).
  void RefreshSleepySeeds() { ++m_nRefreshes; }
  int m_nRefreshes = 0;
  /// The hint recomputed from the player's new position (the stand-in counts the calls).
  void RefreshPlayerPosition() { ++m_nPlayerPositionRefreshes; }
  int m_nPlayerPositionRefreshes = 0;
};
