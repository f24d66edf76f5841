// The first boot mode: the health-warning picture, shown until the player presses any button (from
// 1.5 s after its fade-in starts) or a minute passes, with a pulsing continue prompt once buttons
// count. It takes itself off the stack and its pop pushes the legal screens.
#pragma once
#include "Game/CGameMode_ScreenFade.h"
#include "feCore/CFMode.h"

class CFPackage;
class CFTextureResource;

enum EHealthScreenStates {
  EHEALTHSCREENSTATE_FADINGIN = 0,
  EHEALTHSCREENSTATE_ONSCREEN = 1,
  EHEALTHSCREENSTATE_FADINGOUT = 2,
  EHEALTHSCREENSTATE_NOOF = 3,
};

class CGameMode_HealthScreen : public CFMode {
 public:
  CGameMode_HealthScreen();
  ~CGameMode_HealthScreen() override;
  /// Asks for the screen's package and blacks the screen at once.
  void Pushed(void* context) override;
  /// Gives the package back and, unless a reset is in progress, pushes the legal screens.
  void PostPop(void* context) override;
  /// Waits for a validated controller and the package, sets the screen up, then runs its states.
  void Update() override;
  /// The picture over the whole screen and, while buttons count, the continue prompt (neither over a
  /// world named on the command line).
  void Render() override;

  int m_boPauseMenuLoaded;
  int m_boResourcesSetup;
  CFPackage* m_pxHealthScreenPackage;
  CFTextureResource* m_pxHealthScreenTexture;
  CFTextureResource* m_pxHealthScreenContinueTexture;
  EFadeType m_eFadeType;
  EHealthScreenStates m_eCurrentState;
  float m_fCurrentTime;
  int m_boContinueAvailable;
  int m_boContinueFadeUp;
  float m_boContinueAvailableSinT;
  int m_boPopMode;
  /// 0 while a world named on the command line shows through in place of the picture and prompt.
  int m_boPictureShown;

  /// The continue prompt's alpha for this drawn frame; the pulse's phase moves on by a step.
  int StepContinuePrompt();

  /// A press seen once counts for the whole run.
  static int s_boContinuePressed;

 protected:
  void InitHealthScreen();
  void UpdateHealthScreen();
};
