// The game's title and main menu: a world-backed mode over "Full Frontend Levels World". It fades the
// screen in, hands input to the open bubble menu, runs an idle timer that plays the attract movie,
// animates the background waves and the drifting debris, keeps the front-end music and two water
// loops going, and leaves for a level (through a transition world), the shop or the credits by
// fading out and taking itself off the mode stack.
#pragma once
#include "Game/CGameMode_WorldBase.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFPackage;
class CGroupFrontEndMenu;
class CPropLockedFrontEndMenuBubble;
class CFSoundResource;
class CFTextureResource;
class CFWorldNodeOverlay;
class CFWorldNodeStringOverlay;
class CFWorldNodeTextureOverlay;
struct _TBTexture;

enum EFrontendExitState {
  EFRONTEND_EXITSTATE_GAMECREDITS = 0,
  EFRONTEND_EXITSTATE_SHOP = 1,
  EFRONTEND_EXITSTATE_LOADLEVEL = 2,
  EFRONTEND_EXITSTATE_LOADBAND = 3,
  EFRONTEND_EXITSTATE_NOOF = 4,
};

/// The bonus-item pictures of the front-end world's package: costumes, vehicle skins and effects, the
/// lock and the character icons.
enum EBonusTextures {
  EBONUS_TEXTURE_QUILLFIN_1 = 0,
  EBONUS_TEXTURE_LOCKED = 22,
  EBONUS_TEXTURE_CHARACTER_QUILLFIN = 23,
  EBONUS_TEXTURE_CHARACTER_TOBBLE = 24,
  EBONUS_TEXTURE_CHARACTER_NIMBREL = 25,
  EBONUS_TEXTURE_CHARACTER_GIANTNIMBREL = 26,
  EBONUS_TEXTURE_EFFECT = 27,
  EBONUS_TEXTURE_SKIN = 28,
  EBONUS_TEXTURE_NOOF = 29,
};
#define FRONTEND_BONUS_FILENAME_LENGTH 32
extern const char g_axBonusFilenames[EBONUS_TEXTURE_NOOF][FRONTEND_BONUS_FILENAME_LENGTH];

#define FRONTEND_NOOF_WAVE_OVERLAYS 8
#define FRONTEND_NOOF_DEBRIS 3
#define FRONTEND_NOOF_MINIGAME_BUBBLES 14
#define FRONTEND_NAME_LENGTH 64
extern const char* const g_overlayNodeNames[FRONTEND_NOOF_WAVE_OVERLAYS];
/// The mini-game bubbles' node names and the unlockable that unlocks each.
extern const char* const g_aszMiniGameBubbleNames[FRONTEND_NOOF_MINIGAME_BUBBLES];
extern const int g_anMiniGameBubbleUnlockables[FRONTEND_NOOF_MINIGAME_BUBBLES];

class CGameMode_FullFrontEnd : public CGameMode_WorldBase {
 public:
  enum EState {
    ESTATE_NONE = 0,
    ESTATE_FADINGIN = 1,
    ESTATE_ACTIVE = 2,
    ESTATE_FADINGOUT = 3,
    ESTATE_SAVINGOPTIONS = 4,
  };

  CGameMode_FullFrontEnd(unsigned int nFlags, const char* szName);
  /// Stops every sound and gives the front-end sound package back.
  ~CGameMode_FullFrontEnd() override;
  void PreRender() override;
  /// The loading text while the world loads, then the world.
  void Render() override;
  void Input(int i_nDeviceStatus) override;
  /// Render focus: the front end's bloom, then the front-end music.
  void GainedFocus(TFModeStackFocusFlags flags) override;
  /// Render focus lost: every bloom goes.
  void LostFocus(TFModeStackFocusFlags flags) override;
  /// The last fix-up pass: Init, the saved-game information and the logo package.
  void PostLoadFixup(int fixupPass, int sectorNum) override;
  void GlobalPackageLoaded() override;
  /// Music and sound effects down; the logo package given back on the last pass.
  void PreShutdown(int i_nPassNumber) override;
  void Update_Main() override;
  /// The loading text while the world script or the global package is awaited (called from Render).
  void Render_WaitingForScript();
  void Render_WaitingForGlobalPackage();
  void RenderLoading();
  /// The memory estimate of this world's script data.
  int GetVWTDataSize() const { return 323000; }

  // --- Called by the menus, the bubbles, the pause pages and the game core ---
  /// Fades out and leaves for the level through the transition world (names bounded to 63 characters).
  void LoadLevel(const char* i_szLevelToLoad, const char* i_szTransWorld);
  void LoadShop();
  void PlayCredits();
  void SaveChangedOptions();
  void SetAttractUpdate(int i_boUpdate);
  void ResetAttractTimer() { m_fCurrentAttractCounter = 0.0f; }
  /// Fades each hint string whose requested visibility changed; an unchanged request does nothing.
  void EnableHintStrings(int i_boShowSelect, int i_boShowBack, int i_boShowRotate, int i_boShowPlay);
  void BurstBubble(float* pos, CFWorldNode* parent);
  void SpawnRandomBubbles(CFWorldNode* parent);
  void StopLoopingSounds();
  void RestoreLoopingSounds();
  /// After the attract movie or a movie played over the front end: fade-in, music, bubble, water.
  void RestoreFrontEndMusic();
  void SetupMinigameLockedStatus();
  void RestoreSavedInfo();
  void SetupBonusTextures();
  /// The display texture of the bonus picture; null for NOOF or a missing one.
  _TBTexture* GetBonusTexture(EBonusTextures i_eBonusTexture);
  static void BubbleSpawnCallBack(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);
  static void AttractFinishedCallback(void* i_pxContext);

  /// Runs the state's start step unless it is the current state.
  void ChangeState(EState state);
  void UpdateWaveOverlays();

  CFWorldNodeOverlay* m_overlayItems[FRONTEND_NOOF_WAVE_OVERLAYS];
  CGroupFrontEndMenu* m_pxCurrentMenu;
  CFWorldNodeEffect* m_bubbleBurstEffect;
  CFWorldNodeEffect* m_bubbleSpawnEffect;
  CFWorldNodeStringOverlay* m_pxSelectString;
  CFWorldNodeStringOverlay* m_pxBackString;
  CFWorldNodeStringOverlay* m_pxRotateString;
  CFWorldNodeStringOverlay* m_pxPlayString;
  CFPackage* m_pxLocalFrontendPackage;
  CFWorldNodeStringOverlay* m_pxMenuTitle;
  CFWorldNodeTextureOverlay* m_pxDurnelLogoOverlay;
  CFWorldNodeTextureOverlay* m_pxQuillLogoOverlay;
  int m_boSelectActive, m_boBackActive, m_boRotateActive, m_boPlayActive;
  CFWorldNode* m_debris[FRONTEND_NOOF_DEBRIS];
  float m_debrisPos[FRONTEND_NOOF_DEBRIS][4];
  float m_debrisTimer;
  CFSoundResource* m_sfxLoop[2];
  CFPackage* m_soundPakIndex;
  EState m_eState;
  char m_szLevelToLoad[FRONTEND_NAME_LENGTH];
  char m_szTransWorldToLoad[FRONTEND_NAME_LENGTH];
  int m_currentWave[2];
  int m_waveAlpha[2];
  int m_isWaveFadingUp[2];
  int m_boManualBubbleSpawn;
  int m_boUpdateAttract;
  float m_fCurrentAttractCounter;
  int m_boAttractPrep;
  EFrontendExitState m_eExitState;
  int m_boContinuingGame;
  int m_boLevelIsMinigame;
  float m_fTransitionLoadTimer;
  CFTextureResource* m_apxBonusTextures[EBONUS_TEXTURE_NOOF];
  CPropLockedFrontEndMenuBubble* m_apxMiniGameBubbles[FRONTEND_NOOF_MINIGAME_BUBBLES];
  int m_boMusicGroupLoaded = 0;  // "m_fnd" opened by this mode
  int m_boExtractionQueued = 0;  // the fade-out's end has asked the stack to extract the mode

 protected:
  void Init();
  void StartStateFadingIn();
  void UpdateStateFadingIn();
  void StartStateActive() {}
  void UpdateStateActive() {}
  void StartStateFadingOut();
  void UpdateStateFadingOut();
  void StartStateSavingOptions();
  void UpdateStateSavingOptions();
  void UpdateAttractTimer();
  void UpdateDebris();
  /// Starts the front-end track "mu_frontend.wav" on the music handler.
  void PlayFrontEndMusic();
  CFWorldNode* FindNamedNode(const char* name);
  /// A copy of the effect template beside the parent, in the parent's sector; null when none is made.
  CFWorldNode* CopyEffect(CFWorldNodeEffect* effect, CFWorldNode* parent);
};
