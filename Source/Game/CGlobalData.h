// The game's one global object, g_globalData, alive for the whole run: it owns the game-wide
// managers, points at the modes that persist for the run and at the current level, keeps the game's
// global, reset and disc-error flags, launches levels, the front end, the shop, the credits and
// transition worlds, and starts the boot chain of modes.
#pragma once
#include "CGameOptions.h"
#include "CGameProgress.h"
#include "CStringCRC.h"
#include "CStringTableManager.h"
#include "CVariablePointer.h"
#include "CGameMode_Bootcheck.h"
#include "CGameMode_MiniGame.h"
#include "CGameMode_ResidentData.h"
#include "CGameMode_ScreenFade.h"
#include "CGameMode_TransitionWorld.h"
#include "CGameMode_Videos.h"
#include "CGameMode_World.h"
#include "FrontEnd/CGameMode_Credits.h"
#include "FrontEnd/CGameMode_FullFrontEnd.h"
#include "FrontEnd/CGameMode_Shop.h"
#include "FrontEnd/CGameMode_PauseMenu.h"
#include "CLoadSaveManager.h"
#include "GameServices.h"
#include "Effects/CEffectManager.h"
#include "LevelManagers.h"
#include "LevelObjects/CPlatformManager.h"
#include "bInput/saveMenu.h"
#include "bMaths/mathsTypes.h"

class CFLightingContext;
class COverlayManager;
class CFMode;
class CFPackage;
class CFResourceClient;
class CFSoundContext;
class CFStringTableResource;
class CFTextureResource;
class CPropMainCharacter;
class CPropWaftingFan;
class CFWorldNode;
class CFWorldNodeRoom;
class CFWorldSector;
class CSpriteManager;
struct _TBActor;
struct _TBEventClient;
struct _TBHeapPool;

/// The save slot's size on the card, the boot check's data size too.
#define GAME_SAVE_SLOT_SIZE 93028
#define GAME_NOOF_BUTTON_TEXTURES 11

enum ESaveStructureType {
  ESAVESTRUCTURE_TYPE_LOAD = 0,
  ESAVESTRUCTURE_TYPE_SAVE = 1,
  ESAVESTRUCTURE_TYPE_BOOTCHECK = 2,
  ESAVESTRUCTURE_TYPE_DETECT = 3,
};

union TGlobalDataFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 24;
    unsigned int boAllowPadRemovalCheck : 1;
    unsigned int boOptionsChanged : 1;
    unsigned int boCreditsFromInGame : 1;
    unsigned int boPendingCredits : 1;
    unsigned int boTransitionToCredits : 1;
    unsigned int boSaveGameResident : 1;
    unsigned int boLoadedSaveGame : 1;
    unsigned int boStoryMode : 1;  // the most significant bit
  };
};

union TGlobalErrorFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 29;
    unsigned int boCoverOpenDetected : 1;
    unsigned int boFatalErrorDetected : 1;
    unsigned int boDiskErrorDetected : 1;
  };
};

union TGlobalResetFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int m_boEverReset : 1;
    unsigned int m_boCanISoftResetYet : 1;
    unsigned int m_boResetInProgress : 1;
    unsigned int m_boRequestReset : 1;
  };
};

struct TButtonTextures {
  CFTextureResource* texture;
  CFTextureResource* altTexture;  // left null by the game
};

class CGlobalData {
 public:
  CGlobalData();

  // --- Lifecycle ---
  /// Pushes the screen fade and the health screen, reserves the package block groups and the heap
  /// pools, and sets the language and the save-file prefix.
  void InitAtGameBoot();
  /// Creates the game's resident managers and pushes the resident-data and pause-menu modes.
  void InitAtGameStart();
  void InitAtLevelStart();
  void ShutdownAtLevelEnd();
  void ShutdownAtGameEnd();
  int IsGameReadyToStart();

  // --- Mode launches (each pushed through the queue) ---
  void LoadFrontend() { LoadFullFrontend(); }
  void LoadFullFrontend();
  void LoadShop();
  /// Arms the credits on the first call; pushes them on a later call once packages and the mode
  /// stack are idle.
  void LoadGameCredits();
  /// A mini-game world for a name longer than four characters beginning "mini", else a level.
  CGameMode_World* LoadLevel(const char* levelName, int pushHidden, int fromFrontEnd);
  void LoadTransition(const char* transitionName, const char* nextLevelName, int transitionType, int fromFrontEnd);
  void CreditsTransition();
  void SetTransitionWorldsNextWorld(const char* name);
  void ActivateTransitionWorld(int performSave, int fromMinigame);
  int TransitionWorldOkForSaving();
  void PrepareEndOfGameSave();
  void ExitLevel();
  void UnloadCurrentLevel();
  void ExitLevelFromTransition(CGameMode_World** o_pxGameMode, CGameMode_World** o_pxMiniGameMode);
  void ExitToFrontend();

  // --- HUD, hold state and strings ---
  void ShowHUD(int item);
  void HideHUD(int item, int instant);
  void HideHudComplete(int instant);
  void RestoreHud(int instant);
  void RefreshHud();
  void SetHoldState(unsigned int flags);
  void ClearHoldState();
  void LockHoldState(int lock);
  unsigned int GetHoldStateFlags();
  unsigned short* GetString(int index);
  /// The first hit of the level's table, the speech group's table and the resident text (the level
  /// and speech tables arrive with the world modes and the speech manager); null when none has it.
  unsigned short* GetStringByCRC(unsigned int crc, int offset, int onlyFromSpeech);
  /// The table holding the key, resident text first; null when none.
  CFStringTableResource* FindStringTableForString(unsigned int crc);
  unsigned short* GetSaveString(const char* ident, int offset);
  /// 90 % of the display resolution in each axis.
  void GetSafeframeDimensions(float* width, float* height);
  void GetHalfSafeframeDimensions(float* width, float* height);
  /// The node's own sector and room (either may be null). Rooms carry no portals yet, so the room
  /// behind a portal the offset crosses is not looked for.
  void FindRoomAndSectorFromNodeAndOffset(CFWorldNode* node, const float* offset, CFWorldNodeRoom** room,
                                          CFWorldSector** sector);
  /// Depth first over the actor's nodes, the first texture of a mesh node's materials; failing that
  /// the first texture of the actor's own (skin) materials; else null.
  _TBTexture* GetFirstActorTexture(_TBActor* actor);
  void SetupButtonTextures();
  void GetSaveGameImage(_TBTexture** icon, _TBTexture** banner);
  /// Stores the volume (clamped to 0..255) as the effects volume and applies it; the previous value,
  /// or -1 without options.
  int SetSFXVolume(int volume);
  /// Fills the memory-card menu record for a save, load, boot check or detect.
  void SetupSaveStructure(ESaveStructureType type, _TBSaveMenuInfo* info);
  void EnablePadRemovalChecking(int allow) { m_uFlags.boAllowPadRemovalCheck = allow ? 1 : 0; }

  /// Creates-and-pushes helper of the launches: queues the push and logs it. Returns 1 when queued; a
  /// mode refused by a full queue stays the caller's.
  int PushMode(CFMode* mode);

  TGlobalDataFlags m_uFlags;
  CStringCRC m_xStringCRCs;
  CGameOptions* m_pxGameOptions;
  CGameDisplay* m_pxGameDisplay;
  CGameProgress* m_pxGameProgress;
  CMusicHandler* m_pxMusicHandler;
  CPlatformManager* m_pxPlatformManager;
  CWindManager* m_pxWindManager;
  CLeafManager* m_pxLeafManager;
  CPropWaftingFan* m_pxWaftingFan;  // the level's wafting fan while one lives
  CEffectManager* m_pxEffectManager;
  CLoadSaveManager* m_pxLoadSaveManager;
  CStringTableManager* m_pxStringTableManager;
  CFLightingContext* m_pxEmptyLightingContext;
  CFSoundContext* m_pxSoundContext;
  CFRenderParms* m_pxExternalOutlineRenderParms;

  CGameMode_ScreenFade* m_pxScreenFade;
  CGameMode_ResidentData* m_pxResidentData;
  CGameMode_PauseMenu* m_pxPauseMenu;
  CGameMode_FullFrontEnd* m_pxFullFrontEnd;
  CGameMode_Shop* m_pxShop;
  CGameMode_Credits* m_pxGameCredits;
  CGameMode_TransitionWorld* m_pxTransitionWorld;
  CGameMode_World* m_pxCurrentLevel;
  CGameMode_World* m_pxPreviousLevel;

  _TBHeapPool* m_pxTransWorldPool;
  _TBHeapPool* m_pxFrontendWorldPool;
  _TBHeapPool* m_pxTransStringPool;

  CFPackage* m_pxResidentPak;
  CFPackage* m_pxGenericAudioPackage;
  CFResourceClient* m_pxMainFont;
  CFStringTableResource* m_pxGameText;
  CFStringTableResource* m_pxSaveGameText;
  CFTextureResource* m_pxGCSave_Icon;
  CFTextureResource* m_pxGCSave_Banner;
  CFTextureResource* m_pxInfoBarTexture;
  TButtonTextures m_xButtonTextures[GAME_NOOF_BUTTON_TEXTURES];

  CPropMainCharacter* m_axMainCharacters[2];
  // The current level's managers, published while it has update focus.
  CProjectileManager* m_pxProjectileManager;
  CBlockManager* m_pxBlockManager;
  CPickupManager* m_pxPickupManager;
  CSpriteManager* m_pxSpriteManager;
  CGrappleTargetManager* m_pxGrappleTargetManager;
  CHotOrColdManager* m_pxHotOrColdManager;
  CElectricConductorManager* m_pxElectricConductorManager;
  COverlayManager* m_pxOverlayManager;
  CSleepySeedLocator* m_pxSleepySeedLocator;
  CFWorldNode* m_pxPickupAppearEffect;   // the level's "Warp In Effect", or null
  CFWorldNode* m_pxGenericAppearEffect;  // the level's "General Warp In Effect", or null
  CFWorldNode* m_pxFuelSliderTexture;    // the level's "Fuel Pipe Slider" overlay, or null
  class CPropGiantNimbrelBoss* m_pxGiantNimbrel;  // the level's giant boss, or null

  float m_fGravity;
  float fCamRotationMovement, fCamMin, fCamMax;
  int m_nFrameCounter;
  int m_nCurrentSubtitle;
  unsigned char m_xCurrentSubtitleColour[4];
  float m_nSubtitleTotalTime;
  int m_boSupressRoomSectorLoading;
  int m_boWidescreen;
  unsigned int m_unLoadedStartingRoomCrc;
  int m_eCurrentMajorLevelName;  // EPSEMajorLevelName of the level played; 11 for none
  unsigned short m_wszSaveDescription[16];
  unsigned int m_anDetectID[1];
  int m_anDetectResults[1];

  _TBEventClient* m_pxDiskErrorEventClient;
  _TBEventClient* m_pxResetEventClient;
  _TBEventClient* m_pxControllerEventClient;
  int m_nActiveControllerPort;
  int m_boControllerInserted;
  int m_boControllerValidated;
  int m_nSavedControllerFadeType;

  TGlobalErrorFlags m_xErrorFlags;
  TGlobalResetFlags m_xResetFlags;
  unsigned long long m_nDiskErrorStoppingSoftResetTimeStart;

  /// The zeroed slot-sized block handed to the boot check (made on first use).
  void* m_pxBootCheckData;
};

extern CGlobalData g_globalData;
/// The memory-card file-name prefix, chosen by language at boot.
extern char g_savePrefix[8];
extern const int g_productCode;
extern unsigned int g_detectIDs[1];
