// The language choice: a world of seven flags, one per European language, of which the player picks
// one with the world's controller; the choice becomes the game's language and the boot chain goes on
// with the health-warning screen. The boot chain of this game starts at the health screen, so
// nothing pushes this mode; it is complete for a boot chain that begins with a language choice.
#pragma once
#include "Game/CGameMode_WorldBase.h"

class CFWorldNodeController;
class CFWorldNodeOverlay;

#define LANGUAGE_NOOF_ITEMS 7
/// The flags' node names, items 0 to 6, and the language of each item.
extern const char* const g_aszLanguageItemNames[LANGUAGE_NOOF_ITEMS];
extern const int g_anLanguageItemLanguages[LANGUAGE_NOOF_ITEMS];

enum ELanguageState {
  ELANGUAGESTATE_FADEIN = 0,
  ELANGUAGESTATE_NORMAL = 1,
  ELANGUAGESTATE_FADEOUT = 2,
  ELANGUAGESTATE_NOOF = 3,
};

class CGameMode_Language : public CGameMode_WorldBase {
 public:
  CGameMode_Language(unsigned int flags, const char* name);
  /// The last fix-up pass: the controller and flags found, the console's language preselected, a
  /// 1.5 s fade-in.
  void PostLoadFixup(int pass, int sectorNum) override;
  /// The fade's end: FADEIN becomes NORMAL; FADEOUT sets the language and extracts the mode.
  void Update_Main() override;
  /// In NORMAL only: channel 0 moves the choice, channel 2 accepts it.
  void Input(int deviceStatus) override;
  /// Pushes the health-warning screen.
  void PreShutdown(int pass) override;
  /// The loading text while the world loads, then the world.
  void Render() override;
  void GlobalPackageLoaded() override;
  void GainedFocus(TFModeStackFocusFlags) override {}
  void LostFocus(TFModeStackFocusFlags) override {}
  void PreRender() override {}
  /// Lets the screen fade draw its loading text.
  void RenderLoading();
  void Render_WaitingForScript() { RenderLoading(); }
  void Render_WaitingForGlobalPackage() { RenderLoading(); }
  /// The item of a console language: UK to SW their flag, any other the UK flag.
  static int ItemForLanguage(int language);
  /// The current flag shrinks back, the new one (wrapped into 0..6) pulses.
  void SetSelectedItem(int item);

  CFWorldNodeController* m_pxController;
  CFWorldNodeOverlay* m_apxPALItems[LANGUAGE_NOOF_ITEMS];
  int m_nCurrentLanguage;
  int m_boCheckLanguageLoaded;
  ELanguageState m_eCurrentState;
};
