// The record of the player's progress: the pickups of every level, the level objectives, the
// checkpoint and transition state of the current level, the completed levels, the unlockables, the Z
// count and the bonus-item selections. It writes and reads the progress block of level snapshots and
// the memory-card save slot with the save-stream primitives.
#pragma once
#include "CGameSaveSlot.h"
#include "FP_CBitBlock.h"
#include "CLoadSaveManager.h"
#include "GameServices.h"
#include "Util_CDebugObject.h"
#include "bKernel/timer.h"

class CGameMode_World;
class CFWorldNode;
class CPropGameObject;
class CPropLevelObjectivePickup;
class CRefPointObjectiveSpritePickup;
class CFWorldSector;

#define GAME_NOOF_PICKUP_TYPES 12
#define GAME_NOOF_LEVEL_REFERENCES 41
#define GAME_NOOF_MAJOR_LEVELS 11
#define GAME_NOOF_OBJECTIVE_GROUPS 17
#define GAME_OBJECTIVE_GROUP_BITS 64
#define EUNLOCKABLE_NOOF 146
#define EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR 142
#define EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES 11

enum EPSEPickupType : int {
  EPSEPICKUP_TYPE_FUELCAN = 0,
  EPSEPICKUP_TYPE_GENERAL_PICKUP,
  EPSEPICKUP_TYPE_HEALTH,
  EPSEPICKUP_TYPE_HEALTH_MAX,
  EPSEPICKUP_TYPE_SPEED_BOOST,
  EPSEPICKUP_TYPE_GIANT_Z_PICKUP,
  EPSEPICKUP_TYPE_CROMBIE_COSTUME_PIECE,
  EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE,
  EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL,
  EPSEPICKUP_TYPE_GROWL,
  EPSEPICKUP_TYPE_OBJECTIVE_SPANNER,
  EPSEPICKUP_TYPE_CAR_PARTS_1_2,
};

/// The bits of each pickup type's block (one per pickup of the type in a level).
extern const int g_anPickupMaximums[GAME_NOOF_PICKUP_TYPES];

struct CBonusItemsSelected {
  int boCharacterModelSelected, boEffectSelected, boSkinSelected, boAltCharacterSelected;
  int eCharacterUnlockableID, eAltCharacterUnlockableID, eEffectUnlockableID, eSkinUnlockableID;
  int eCharacterTexture, eAltCharacterTexture, eEffectTexture, eSkinTexture;
};
static_assert(sizeof(CBonusItemsSelected) == 48, "a bonus selection is twelve words");

struct CProgressReader;  // reads a stored progress block, its counts checked against the data

struct CLevelProgress {
  int m_anPickupsCollected[GAME_NOOF_PICKUP_TYPES];
  FP_CBitBlock m_axLevelPickupsCollected[GAME_NOOF_PICKUP_TYPES];
  char m_szLevelName[64];
  char m_szTempLevelName[64];
  unsigned int m_nSavedCheckpointCRC, m_nSavedPrimaryCheckpointCRC, m_nSavedSplineCheckpointCRC,
      m_nPreviousSplineCheckpointCRC, m_nSavedSplineRoomCRC;
  float m_fSavedTime, m_fSavedSpeed, m_fSavedDirection;
  char m_szSavedTransitionName[64];
  char m_szSavedNextWorldName[64];
  int m_eSavedTransitionType;
  char m_szLoadingTransitionName[64];
  int m_eLoadingTransitionType;
};

/// Room past the working buffer's 92,160 bytes, so that a node whose state runs past the limit is
/// caught after it wrote and its record dropped, not written over other memory.
#define GAME_SNAPSHOT_GUARD 32768

/// The level snapshot buffers: the working copy, the checkpoint copy and the memory-card slot's.
extern char g_savedTemporaryData[GAME_SNAPSHOT_SIZE + GAME_SNAPSHOT_GUARD];
extern char g_savedData[GAME_SNAPSHOT_SIZE];
extern char g_loadedData[GAME_SNAPSHOT_SIZE];

class CGameProgress : public Util_CDebugObject {
 public:
  CGameProgress();
  ~CGameProgress();

  // --- Resets ---
  void InitGameProgress();
  void InitLevelProgress();
  void ClearCurrentGameToDefaults();
  /// True when the version of the save last read is the current one.
  int IsSaveValid() const { return m_nSaveVersion == GAME_SAVE_VERSION; }

  // --- Objectives ---
  /// Registers an objective of the group; its id (0, 1, 2 ... per group in registration order), or -1
  /// for a group out of range.
  int RegisterObjective(int group);
  /// A node's objective: the node takes the next id of its class's group as its m_nObjectiveID. A
  /// game object only when it handles objectives; nothing for a null node or one without the
  /// level-objective attributes.
  void AddObjective(CPropGameObject* object);
  void AddObjective(CPropLevelObjectivePickup* pickup);
  void AddObjective(CRefPointObjectiveSpritePickup* sprite);
  /// Whether the objective a node stands for is completed: false for a null node, a game object that
  /// does not handle objectives, and a node whose class does not make it an objective.
  int HasObjectiveNodeBeenCollected(const CPropGameObject* object) const;
  int HasObjectiveNodeBeenCollected(const CPropLevelObjectivePickup* pickup) const;
  int HasObjectiveNodeBeenCollected(const CRefPointObjectiveSpritePickup* sprite) const;
  /// Completes an objective and shows its group's HUD overlay.
  void SetObjectiveCompleted(int group, int id);
  int HaveNumOfObjectiveNodesBeenAchieved(int group, int n) const;
  int IsObjectiveCompleted(int group);
  void ClearAllObjectives();
  void InitObjectivesArrays();
  void ClearCurrentObjectiveText() { m_unCurrentObjectiveTextCRC = 0; }

  // --- Pickups and levels ---
  int HasRequiredAmountOfPickupsBeeenCollected(EPSEPickupType type) const;
  void CopyLevelPickupStatusToGameProgress(int level);
  void CopyGameProgressPickupStatusToLevelProgress(int level);
  void CopySingleLevelPickupStatusToGameProgress(EPSEPickupType type, int level);
  void ClearLevelPickupStatusToStartupState();
  void SetAllSleepySeedsCollected();
  void SetLevelComplete(int level, int boBackup);
  int GetLevelComplete(int level) const;
  void UnlockLevels();
  /// The current level's Z count (its giant Z pickups collected) back to 0.
  void ResetLevelZCountToZero();
  /// The level name as a C string: the stored field may fill all 64 characters without a terminator,
  /// so it is handed out through a terminated copy.
  const char* GetLevelToLoad();
  static int ConvertLevelReferenceToLevelMajorName(int level);
  /// The major level of a mini-game world's name CRC; 11 (none) for any other world.
  static int ConvertMiniGameNameToLevelMajorName(unsigned int worldNameCRC);
  /// The card text of the level of a world: its world sector's level settings name the level (a
  /// mini-game world without a level its world name). Null without a world, settings or text.
  unsigned short* GetLevelSaveDescription(CGameMode_World* world);
  /// The card text of a mini-game world's name CRC, else of the current level.
  unsigned short* GetLevelSaveDescription(unsigned int worldNameCRC);
  /// Starts the saved game: the level the slot names, through its transition world or the loading
  /// one. Nothing while a level is current.
  void LoadSavedGame();
  /// After a snapshot was loaded: each condition node of the current level evaluates its expression
  /// once, so that edge tests start from the restored state.
  void ResetConditionChecks();

  // --- Unlockables ---
  void SetUnlockable(int id, int on);
  int IsUnlocked(int id) const;
  void UnlockMinigames();
  void SetupDefaultUnlockables();
  void InitBonusItemSelection();

  // --- Bonus codes ---
  /// Grants what the bonus code of that CRC stands for and shows its confirmation; an unknown code
  /// changes nothing. 1 when the code was known.
  int ProcessCheat(unsigned int codeCRC);

  // --- The progress block and the save slot ---
  /// Writes the whole progress block at the cursor.
  void SaveGameProgressStatus(char** cursor);
  /// Writes the level block of the progress block at the cursor: the checkpoint information, the
  /// level's pickups, the first player's room and the locator's seed counts.
  void SaveLevelProgressStatus(char** cursor);
  /// Reads a level block between the cursor and end; 0 (nothing changed) when it is malformed.
  int LoadLevelProgressStatus(char** cursor, const char* end);
  /// Writes the checkpoint information at the cursor: the five checkpoint CRCs, the checkpoint's
  /// time, speed and direction, and the transition the level goes on through.
  void SaveCheckpointInfo(char** cursor);
  /// Reads checkpoint information between the cursor and end into the level progress; 0 (nothing
  /// changed) when it is malformed.
  int LoadCheckpointInfo(char** cursor, const char* end);
  /// Reads a progress block between the cursor and end; 0 (nothing changed, an error logged) when the
  /// block is malformed or runs past end.
  int LoadGameProgressStatus(char** cursor, const char* end);
  /// Writes a level snapshot into the working buffer (and with boPrimarySave into the checkpoint
  /// copy): the progress block, then one record per saved node of the current level's sectors.
  void SaveLevelStatus(int boPrimarySave);
  /// Reads a level snapshot back; a record of a node that no longer exists is skipped by its size. 0
  /// (an error logged) when the snapshot is malformed.
  int LoadLevelStatus(int boPrimarySave);
  /// Writes a record for each saved node of the sector, ending (with a warning) before the record
  /// that would pass maxSize bytes from the buffer's start; 0 when it had to stop.
  int SaveSectorNodeData(CFWorldSector* sector, int maxSize);
  /// One node's record at the cursor: its head, its own state and its additional state; nothing when
  /// it wrote nothing.
  void SaveNodeStatus(CFWorldNode* node);
  /// Reads one record's contents into the node (the cursor past its head).
  void LoadNodeStatus(CFWorldNode* node);
  /// Portals and conditions always; effects when they are effect-pool saved members.
  static int AdditionalNodeSaveRequired(CFWorldNode* node);
  static void AdditionalNodeSave(CFWorldNode* node);
  static void AdditionalNodeLoad(CFWorldNode* node);
  /// The checkpoint buffer when primary, the working buffer otherwise.
  char* GetSaveGameDataPointer(int boPrimary) { return boPrimary ? g_savedData : g_savedTemporaryData; }
  /// With a current level and a slot: the level's two sleepy-seed blocks into its game-wide record.
  void UpdateFreeModeData(const CGameSaveSlot* slot);
  /// With a slot: its story-mode next-world, transition and loading-transition names and transition
  /// type back into the level progress.
  void RestoreStoryModeDataAfterFreeModeExit(const CGameSaveSlot* slot);
  /// The loaded slot's snapshot becomes the checkpoint.
  void RestoreSaveDataToCheckpoint();
  void InitGameSaveSlot(CGameSaveSlot* slot);
  void WriteCommonDataToSave(CGameSaveSlot* slot, ELoadSaveMode mode);
  /// Prepares the slot's snapshot for an in-game save: in story mode the checkpoint, the save mode and
  /// the level's name, in free mode the level's pickups into its game-wide record; then the progress
  /// block into the snapshot, and in story mode the level's transition as the story-mode position.
  void UpdateDataFromInGameSave();
  /// Takes everything from a slot; 0 (nothing changed but the save version, an error logged) for a
  /// slot that is not whole and sound.
  int ReadDataFromSave(const CGameSaveSlot* slot, int slotSize);
  /// The progress block into the slot's snapshot after its two header words (in the free modes only
  /// the part up to the sleepy-seed counts, which the in-place update relies on).
  void SaveGameProgressDataToSave();
  /// The progress block from the slot's snapshot; nothing when it is empty. 0 when malformed.
  int LoadGameProgressDataFromSave();
  /// A slot image's checks: its size, version, save mode, level, snapshot size and records. 1 when sound.
  int ValidateSaveSlot(const CGameSaveSlot* slot, int slotSize);

  CLevelProgress m_xCurrentLevelProgress;
  FP_CBitBlock m_axSavedPickupsCollected[GAME_NOOF_PICKUP_TYPES][GAME_NOOF_LEVEL_REFERENCES];
  CBonusItemsSelected m_axBonusItemSelections[GAME_NOOF_MAJOR_LEVELS];
  CBonusItemsSelected m_xCurrentBonusSelections;
  FP_CBitBlock m_axObjectivesCompleted[GAME_NOOF_OBJECTIVE_GROUPS];
  int m_anObjectiveCount[GAME_NOOF_OBJECTIVE_GROUPS];
  int m_anObjectiveNumCollected[GAME_NOOF_OBJECTIVE_GROUPS];
  int m_nTotalZsCollected, m_nSavedTotalZsCollected;
  FP_CBitBlock m_xObjectiveTestBits;
  unsigned int m_unCurrentObjectiveTextCRC;
  int m_boLevelsCompleteBackup[GAME_NOOF_LEVEL_REFERENCES];
  int m_boLevelsComplete[GAME_NOOF_LEVEL_REFERENCES];
  int m_anBonusCharSelected[19];
  int m_nSaveVersion;
  _TBClock m_xSaveTime;
  ELoadSaveMode m_eSavedLoadMode;
  FP_CBitBlock m_xUnlockables;
  char m_nActiveSlot;
  int m_nNumNimbrelSleepySeedsCollected, m_nNumTobbleSleepySeedsCollected;
  int m_nNimbrelSleepySeedRestoreValue, m_nTobbleSleepySeedRestoreValue;
  int m_boInfiniteHealth, m_boInfiniteFuel, m_boInfiniteTime, m_boSleepySeedLocator;
  unsigned int m_unLastMenuCRC;
  int m_eCurrentLevelID;
  int m_boGameCompleted;
  char m_szCurrentStoryModeTransitionName[64];
  char m_szCurrentStoryModeNextWorldName[64];
  int m_eCurrentStoryModeTransitionType;
  char m_szCurrentStoryModeLoadingTransitionName[64];
  int m_eCurrentStoryLoadingTransitionType;
  int m_nLoadedStartingRoomCrc;  // the level block's room, for the global data
  char m_szLevelToLoad[saveslot::kNameBytes + 1];

 private:
  int ParseProgressBlock(char** cursor, const char* end, bool apply);
  int ParseLevelProgressStatus(CProgressReader& r, bool apply);
  int ParseCheckpointInfo(CProgressReader& r, bool apply);
  int ReadPart(int (CGameProgress::*parse)(CProgressReader&, bool), char** cursor, const char* end);
  int WriteProgressBlock(char** cursor, bool shortBlock);
};
