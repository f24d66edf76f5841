// STAND-INS until the level objects, enemies, HUD messages and effects land: the managers a level
// owns, each a class whose named operations do nothing, and the class-wide values of level objects
// that the HUD's game variables point into. Replaced by each manager's own class files.
#pragma once

class CFWorldNode;
class CFWorldNodeOverlaySet;

class CAIManager {
 public:
  void Update() {}
};

class CTriggerBoxManager {
 public:
  void Update() {}
};

class CCheckpointManager {};

/// The three managers of things a level spawns; each takes part in the level's parse and shutdown.
class CSpawnManagerStandIn {
 public:
  void Update() {}
  void PostScriptParse() {}
  void PreShutdown(int) {}
};
class CProjectileManager : public CSpawnManagerStandIn {
 public:
  void DestroyAllProjectiles() { ++m_nDestroyAllCalls; }
  int m_nDestroyAllCalls = 0;
};
class CBlockManager : public CSpawnManagerStandIn {};
class CPickupManager : public CSpawnManagerStandIn {};

class CGrappleTargetManager {};

class CHotOrColdManager {
 public:
  void Update() {}
  float m_fTemperature = 0.0f;
};

class CMessageManager {
 public:
  void Init(CFWorldNode*) {}
};

class CElectricConductorManager {};

class CSleepySeedLocator {
 public:
  void Update() {}
  static inline int m_boVisible = 0;
  int m_nNumTobbleSeedsCollected = 0, m_nNumTobbleSeeds = 0;
  int m_nNumNimbrelSeedsCollected = 0, m_nNumNimbrelSeeds = 0;
};

struct CPropPatrollingEnemy {
  static inline int m_snEnemiesKilledThisWave = 0;
  static inline int m_snEnemiesThisWave = 0;
};

struct CPropPowerGenerator {
  static inline float ms_fPowerGenerated = 0.0f;
};
