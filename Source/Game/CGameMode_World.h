// The mode of a playable level: the game's world base with the level's own managers, the game's
// replacements of some engine node kinds, the main characters placed at the start, the level's
// music and opening when it becomes active, the controllers handed to the main characters, the pause
// menu, and hold state (freezing categories of objects for cutscenes and scripted sequences).
#pragma once
#include "CGameMode_WorldBase.h"
#include "LevelManagers.h"
#include "FrontEnd/CMessageManager.h"
#include "LevelObjects/CCheckpointManager.h"
#include "LevelObjects/CTriggerBoxManager.h"
#include "Game/GameNode.h"
#include "Game/LevelManagers.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "MiniGames/CMiniGameManager.h"

class CAIManager;
class CBloomEffectController;
class CDecalSystemBase;
class CECWorldSector;
class CFWorldNodeRoom;
class CPropMainCharacter;
class CSplineManager;

enum EPSEGameType {
  EPSEGAMETYPE_NONE = 0,
  EPSEGAMETYPE_PLATFORM,
  EPSEGAMETYPE_DRIVING,
  EPSEGAMETYPE_FLYING,
  EPSEGAMETYPE_2_5D_PLATFORM,
};

/// Which categories of objects run, one bit each, most significant first; all set means nothing is
/// held. A clear bit holds its category.
union ULevelUpdateFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int boSplineManager : 1;  // 0x10000000
    unsigned int boPlayer : 1;         // 0x20000000
    unsigned int boNPC : 1;            // 0x40000000
    unsigned int boGameObject : 1;     // 0x80000000
  };
};
#define LEVEL_UPDATE_FLAGS_ALL 0xFFFFFFFFu
#define LEVEL_UPDATE_FLAG_GAMEOBJECT 0x80000000u
#define LEVEL_UPDATE_FLAG_NPC 0x40000000u
#define LEVEL_UPDATE_FLAG_PLAYER 0x20000000u
#define LEVEL_UPDATE_FLAG_SPLINEMANAGER 0x10000000u

class CGameMode_World : public CGameMode_WorldBase {
 public:
  CGameMode_World(unsigned int flags, const char* name, int pushHidden);
  /// Hands the level back to the global data, deletes the level's managers and stops its sounds.
  ~CGameMode_World() override;

  void Update() override;
  void Input(int deviceStatus) override;
  void GainedVisibility(TFModeStackFocusFlags flags) override;
  void LostVisibility(TFModeStackFocusFlags flags) override;
  /// Nodes without an entity class of the prop, simulation-object, decal-system, spline and
  /// navigation-mesh kinds become the game's classes; everything else is the engine's.
  CFWorldNode* ReturnParseNode(char nodeType, char subType, unsigned int nodeCRC, CFEntityClass* entityClass) override;
  CFWorldSector* ReturnParseSector(const char* sectorName, CFEntityClass* entityClass) override;
  void PostLoadFixup(int passNumber, int sectorNum) override;
  void GlobalPackageLoaded() override;
  void PreShutdown(int pass) override;
  void PostScriptParse() override;
  int SetCurrentSector(CFWorldSector* sector) override;
  /// The level's managers, then the base's frame.
  void Update_Main() override;
  /// The engine's condition pass, skipped while a cutscene runs.
  void EvalConditions() override;
  /// The wind, then the base's post-update; nothing while hidden.
  void PostUpdate_Main() override;
  /// Nothing while hidden; the base's drawing with back-face culling off, then lighting, alpha
  /// blending and back-face culling left off.
  void RenderNodes() override;
  int SetupRenderCallbacks() override { return 1; }
  void SetFPSLock() override;
  /// Music, bloom, the opening cutscene or fade-in and the music's excitement when the level starts.
  virtual void WorldActivation();
  virtual void TransitionWorldLoaded() {}

  int SetCurrentRoom(CFWorldNodeRoom* room) override;
  /// With no camera, the world sector's death-restore camera, else its default camera, is the
  /// camera manager's default; then a cut to the camera.
  void SetCurrentCamera(CFWorldNode* camera);
  void SetHoldState(unsigned int flags);
  void ClearHoldState();
  void SetHoldStateOnSector(CFWorldSector* sector, unsigned int mask);
  void ClearHoldStateOnSector(CFWorldSector* sector, unsigned int mask);
  void AddMainCharacter(CPropMainCharacter* character);
  void RemoveMainCharacter(CPropMainCharacter* character);
  /// A working copy of the node named "copy%3d" from the shared random sequence; null when there is
  /// no node or it cannot be copied.
  CFWorldNode* CloneNode(CFWorldNode* node, int detached, CFWorldSector* sector, int activate, CFWorldNode* relative,
                         int flags);
  void ActivatePauseMenu();
  /// The world sector's level settings, or null when the sector has none.
  CECWorldSector* GetWorldSectorSettings() const;
  /// The script has been read (with or without warnings).
  int IsParsed() const { return parseStatus == EFPARSESTATUS_SUCCESS || parseStatus == EFPARSESTATUS_DUBIOUS; }

  CDecalSystemBase* m_pxShadowDecalSystem;
  EPSEGameType m_eGameType;
  CAIManager* m_pxAIManager;
  CTriggerBoxManager* m_pxTriggerBoxManager;
  CCheckpointManager* m_pxCheckpointManager;
  CProjectileManager* m_pxProjectileManager;
  CBlockManager* m_pxBlockManager;
  CPickupManager* m_pxPickupManager;
  CGrappleTargetManager* m_pxGrappleTargetManager;
  CHotOrColdManager* m_pxHotOrColdManager;
  CMiniGameManager* m_pxMiniGameManager;
  CMessageManager* m_pxMessageManager;
  CElectricConductorManager* m_pxElectricConductorManager;
  CFWorldNode* m_pxFleeingCrowdManager;  // not owned: the world's node
  CSleepySeedLocator* m_pxSleepySeedLocator;
  void* m_pxStringTable;
  CSplineManager* m_px2_5DTrackSpline;
  int m_nShowHud;
  int m_boHidden;
  CBloomEffectController* m_pxBloomController;  // the level's own bloom, granted at activation
  ULevelUpdateFlags m_uUpdateFlags;
  int m_boLockHoldState;
  int m_nWibbleIndex;
  int m_boMiniGameWorld;
  CGameMode_World* m_pxMainWorld;  // of a mini-game world: the level it was started from
  int m_nPauseMenuActivations;     // pause-menu openings asked for (the pause menu keeps its pages)
};
