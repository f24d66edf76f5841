// STAND-INS until the level objects, enemies, HUD messages and effects land: the managers a level
// owns, each a class whose named operations do nothing, and the class-wide values of level objects
// that the HUD's game variables point into. Replaced by each manager's own class files.
#pragma once
#include "LevelObjects/CBlockManager.h"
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

class CAIManager {
 public:
  void Update() { g_levelServiceTrace.Add("AI"); }
};

/// The three managers of things a level spawns; each takes part in the level's parse and shutdown.
class CSpawnManagerStandIn {
 public:
  explicit CSpawnManagerStandIn(const char* name) : m_szName(name) {}
  void Update() { g_levelServiceTrace.Add(m_szName); }
  const char* m_szName;
  void PostScriptParse() {}
  void PreShutdown(int) {}
};
class CProjectileManager : public CSpawnManagerStandIn {
 public:
  CProjectileManager() : CSpawnManagerStandIn("Projectiles") {}
  void DestroyAllProjectiles() { ++m_nDestroyAllCalls; }
  int m_nDestroyAllCalls = 0;
  /// Fires a projectile of the type from the start towards its orientation (the stand-in records it).
  void* Create(int type, CFWorldNodeRoom* room, const float* start, const float* orientation, int a, int b,
               int targetKind, CFWorldNode* firer) {
    g_scriptCallLog.Add("CProjectileManager::Create(%d, %s, %g %g %g, %g %g %g %g, %d, %d, %d, %08X)", type,
                        room ? "room" : "none", start[0], start[1], start[2], orientation[0], orientation[1],
                        orientation[2], orientation[3], a, b, targetKind, ScriptLogNode(firer));
    return nullptr;
  }
};
class CGrappleTargetManager {};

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

class CMessageManager {
 public:
  void Init(CFWorldNode*) {}
};

class CElectricConductorManager {};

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

struct CPropPatrollingEnemy {
  static inline int m_snEnemiesKilledThisWave = 0;
  static inline int m_snEnemiesThisWave = 0;
};

struct CPropPowerGenerator {
  static inline float ms_fPowerGenerated = 0.0f;
};
