// The credits: a world-backed mode over "Credits World" whose credits overlay runs the credits from
// the string table "GameCreditsStringTable" while "mu_credits.wav" plays. When the overlay ends or is
// skipped the mode fades out, plays the world's outro cutscene (credits reached from the game only)
// and returns to the front end.
#pragma once
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_WorldBase.h"
#include "qexp_CreditsWorldSector.h"

class CFStringTableResource;
class CFWorldNodeOverlaySet;
class CGameCreditsOverlay;

enum ECreditsStates {
  ECREDITSSTATE_FADING_IN = 0,
  ECREDITSSTATE_IDLE = 1,
  ECREDITSSTATE_FADING_OUT = 2,
  ECREDITSSTATE_OUTRO_CUTSCENE = 3,
  ECREDITSSTATE_NOOF = 4,
};

#define CREDITS_WORLD_NAME "Credits World"
#define CREDITS_STRING_TABLE "GameCreditsStringTable"

class CGameMode_Credits : public CGameMode_WorldBase {
 public:
  CGameMode_Credits(unsigned int nFlags, const char* szName, int i_boFromFrontend);
  ~CGameMode_Credits() override;
  /// Sector 0: the character light on the first pass; black screen, the overlays and the table on the last.
  void PostLoadFixup(int i_nFixupPass, int i_nSectorNum) override;
  /// The overlay starts on the table and the credits music plays.
  void GlobalPackageLoaded() override;
  /// Speech group, music and every bloom go.
  void PreShutdown(int i_nPassNumber) override;
  /// The starting room and the world's speech group.
  void PostScriptParse() override;
  void Update_Main() override;
  /// The loading text while the world loads, then the world.
  void Render() override;
  void Render_WaitingForScript() { RenderLoading(); }
  void Render_WaitingForGlobalPackage() { RenderLoading(); }
  void RenderLoading();
  /// Registers none: the credits draw through their overlays.
  int SetupRenderCallbacks() override { return 1; }

  /// Fades out (the music over 1.0 s), then the outro or the front end.
  void ReturnToFrontEnd();
  static void CreditsFadeOutCallback(EScreenFadeReason reason, void* i_pxContext);
  const CECCreditsWorldSector* Settings() const;

  ECreditsStates m_eCurrentState;
  CGameCreditsOverlay* m_pxGameCreditsOverlay;
  CFStringTableResource* m_pxStringTableResource;
  CFWorldNodeOverlaySet* m_pxBackgroundOverlay;
  int m_boFromFrontend;

 private:
  void LeaveForFrontEnd();
  int m_boMusicGroupLoaded = 0;
};
