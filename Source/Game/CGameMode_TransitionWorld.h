// The small world shown between two levels: loaded in the background while the level plays, it takes
// over when the level ends, fades the level out, waits for a save when one is due, waits until the old
// level and mini-game world have left the mode stack, starts the next level hidden no sooner than two
// seconds after it became active, and once that level is ready fades out and hands over to it (or to
// the front end when there is no next world).
#pragma once
#include "CGameMode_ResidentData.h"
#include "CGameMode_ScreenFade.h"
#include "CGameMode_WorldBase.h"

class CGameMode_World;
class CECTransitionSector;

/// The size of the next-world name, terminator included.
#define GAME_TRANSITION_NEXT_WORLD_SIZE 64
/// Sixtieths of a second after activation before the next level may start loading.
#define GAME_TRANSITION_MIN_ACTIVE_60THS 120.0f
/// The length of the transition's fades.
#define GAME_TRANSITION_FADE_SECONDS 0.15f

union TTransitionWorldFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 16;
    unsigned int boSaveWhenScriptRead : 1;  // the fade is out, the save waits for the script to be read
    unsigned int boGroupLoaded : 1;
    unsigned int boWaitForLevelUnloaded : 1;
    unsigned int boLevelsUnloaded : 1;
    unsigned int boFromMinigame : 1;
    unsigned int boLoadSaveActive : 1;
    unsigned int boSaveBeforeTransition : 1;
    unsigned int boWaitingForLoadSave : 1;
    unsigned int boFromFrontEnd : 1;
    unsigned int boHoldStartFade : 1;
    unsigned int boStartFadeComplete : 1;
    unsigned int boStart : 1;
    unsigned int boEndFade : 1;
    unsigned int boCanUnload : 1;
    unsigned int boLoadLevel : 1;
    unsigned int boActive : 1;  // the most significant bit
  };
};
static_assert(sizeof(TTransitionWorldFlags) == 4, "a flag word is 32 bits");

class CGameMode_TransitionWorld : public CGameMode_WorldBase {
 public:
  CGameMode_TransitionWorld(const char* i_psTransWorld, const char* i_psNextWorld,
                            EPSETransitionType i_eTransitionType, int i_boFromFrontEnd);

  void Pushed(void* context) override;
  void Update() override;
  /// On gaining update before the world has started parsing: the world package is raised for this
  /// mode and goes into the "TransWorld" reserved block group.
  void GainedVisibility(TFModeStackFocusFlags flags) override;
  /// In the first pass, for the UK and US languages, the sector's subtitle overlay is hidden.
  void PostLoadFixup(int passNumber, int sectorNum) override;
  void PreShutdown(int pass) override;
  /// Refused while the load/save manager is busy.
  int FixupSectors() override;

  virtual void SetupTransition();
  virtual void DeactivateAndRunNextWorld();
  virtual void InitBeforeTransition();
  virtual int TransitionFinished();
  virtual int ShowScreenFadeWaitText();

  /// The level ends into this world: fade the level out, with a save first when asked.
  void ActivateAndLoadNextWorld(int i_boPerformSave, int i_boFromMinigame);
  /// The save made before the transition is done.
  void ContinueTransitionAfterSave();
  /// Takes a copy of the name. A name that does not fit is refused with a log line and leaves no next
  /// world, so the transition ends in the front end. Null or empty: no next world.
  int SetNextWorld(const char* name);
  void LoadSpeechGroup();
  void SetupFadeIn();
  /// 1 while the world's sector package is loaded (a save may borrow the reserved block then).
  int IsWorldPackageLoaded() const;

  static void StartFade(EScreenFadeReason reason, void* context);
  static void CompletedFade(EScreenFadeReason reason, void* context);

  CFMode* m_pxMiniGameWorld;
  CFMode* m_pxGameWorld;
  char m_sNextWorld[GAME_TRANSITION_NEXT_WORLD_SIZE];
  EPSETransitionType m_eTransitionType;
  float m_fTimeSinceActivated60ths;
  CGameMode_World* m_pxNextWorld;
  TTransitionWorldFlags m_uFlags;

 protected:
  void AfterFadeSaveCheck();
  /// The world sector's transition settings, or null.
  CECTransitionSector* GetSectorSettings() const;
};

