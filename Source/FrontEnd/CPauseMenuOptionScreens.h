// The audio, video and controller option pages of the options hub: each edits the game's current
// options in place and applies every change at once; the HUD's variable overlays show the values.
#pragma once
#include "CPauseMenuScreens.h"

#define AUDIO_OPTIONS_SLIDER_STEP 10

/// What the three pages share: the list, BACK, the first-change flag and the left/right adjusting.
class CPauseMenuOptionScreen : public CPauseMenuListScreen {
 public:
  CPauseMenuOptionScreen(CGameMode_PauseMenu* parent, const char* sectorName, const char* setName);
  void Input() override;
  /// BACK is read by Input, not by the list.
  void MenuCallback(EMenuCallbackReason reason, unsigned int selection) override;

  int m_boChangeMade = 0;
  int m_boOptionsChanged = 0;
  int m_boExitPage = 0;

 protected:
  /// 1 when channel 1 or 3 was pressed this frame; the direction (+1 or -1) into *direction.
  int Adjusting(int* direction);
  /// The page to go back to: the stand-alone hub over the front end, else the pause options hub.
  static EPauseMenuPage BackPage();
  /// The first change of the page (over the front end: the options-changed flag).
  void NoteChange();
  /// A selection made on the page this frame is taken, and over the front end holds off the attract movie.
  void TakeSelection();
  /// A bar setting: one step in the direction, clamped, then applied.
  static void StepBar(int* value, int step, int low, int high, int option);
  /// A switch item: NAVIGATE, then the flag inverted; subtitles on refreshes the subtitle overlay.
  static void Switch(int item, int isVideo);
};

class CPauseMenuScreen_AudioOptions : public CPauseMenuOptionScreen {
 public:
  explicit CPauseMenuScreen_AudioOptions(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;
  void UpdateBarItem();

  int m_nCurrentSFXVolume = 0;
  int m_nCurrentMusicVolume = 0;
  int m_nCurrentSpeechVolume = 0;
};

class CPauseMenuScreen_VideoOptions : public CPauseMenuOptionScreen {
 public:
  explicit CPauseMenuScreen_VideoOptions(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;
  void UpdateBarItem();
  void UpdateSwitchItem();
};

class CPauseMenuScreen_ControllerOptions : public CPauseMenuOptionScreen {
 public:
  explicit CPauseMenuScreen_ControllerOptions(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;
  void UpdateSwitchItem();
};
