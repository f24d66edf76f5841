// The mode that stays under everything for the whole run once the game has started: it owns the
// services that live across levels (HUD overlays, cutscenes, speech, conversations, the wibble and
// bloom screen effects), runs them and the game-wide handlers every frame, draws the cutscene
// letterbox bars, applies the display effects once a frame, and makes the transition world shown
// between levels.
#pragma once
#include "CHomerLinear.h"
#include "feCore/CFMode.h"

class CBloomEffect;
class CConversationManager;
class CCutsceneManager;
class COverlayManager;
class CSpeechManager;
class CWibbleEffect;
class CFPackage;

enum EPSETransitionType : int {
  EPSETRANSITION_TYPE_LOADING = 0,
  EPSETRANSITION_TYPE_DEFAULT = 1,
  EPSETRANSITION_TYPE_LEVEL_4 = 2,
  EPSETRANSITION_TYPE_LEVEL_3 = 3,
  EPSETRANSITION_TYPE_LEVEL_8 = 4,
  EPSETRANSITION_TYPE_REVOLUTION_E3 = 5,
};

/// The size of the name fields the callers of LoadTransition hand over (script blocks, save slots).
#define GAME_TRANSITION_SOURCE_NAME_SIZE 64
#define GAME_TRANSITION_NAME_SIZE 128

struct TDeferredTransitionInfo {
  char m_szTransitionName[GAME_TRANSITION_NAME_SIZE];
  char m_szNextLevelName[GAME_TRANSITION_NAME_SIZE];
  EPSETransitionType m_eTransitionType;
  int m_boFromFrontEnd;
  int m_boTransitionWaiting;
};

/// A screen-space vertex of the letterbox bars.
struct TCutsceneBarVert {
  float x, y, z;
  unsigned char colour[4];
};

class CGameMode_ResidentData : public CFMode {
 public:
  CGameMode_ResidentData();
  /// Unpublishes and deletes the owned services.
  ~CGameMode_ResidentData() override;
  void Pushed(void* context) override;
  void Update() override;
  void PreRender() override;
  void Render() override;
  void PostRender() override;
  void PackageCallback(EFPackageReason reason, CFPackage* package) override;

  /// The display back-end's screen effects, at most once a frame.
  void RenderDisplayEffects();
  /// Keeps the letterbox bars on for another 20 sixtieths; the first call hides the HUD.
  void ShowCutsceneBars();
  /// Draws the two letterbox bars at the fade's strength; nothing once they have faded out.
  void RenderCutsceneBars();
  /// Makes the transition world now, or once the one there is has left the stack. Names are read
  /// from fields of GAME_TRANSITION_SOURCE_NAME_SIZE characters, terminated or not.
  void LoadTransition(const char* transitionName, const char* nextLevelName, int transitionType, int fromFrontEnd);
  void LoadDeferredTransitionWorld();

  COverlayManager* m_pxOverlayManager;
  CCutsceneManager* m_pxCutsceneManager;
  CSpeechManager* m_pxSpeechManager;
  CConversationManager* m_pxConversationManager;
  CWibbleEffect* m_pxWibbleEffect;
  CBloomEffect* m_pxBloomEffect;
  CFPackage* m_pxTransStringPak;
  TCutsceneBarVert m_xCutsceneBarVertsTop[4];
  TCutsceneBarVert m_xCutsceneBarVertsBottom[4];
  CHomerLinear m_xCutsceneBarFade;
  float m_fCutsceneBarTimer;  // sixtieths of a second
  int m_boDisplayEffectsRendered;
  int m_boHudHidden;
  float m_fPadCheckDelay;
  TDeferredTransitionInfo m_xDeferredTransitionInfo;
  int m_nDisplayEffectApplications;  // frames in which the effects were applied
  int m_nPadRemovalChecks;

 private:
  /// One bar's 4-vertex strip.
  static void DrawBar(const TCutsceneBarVert* bar);
};
