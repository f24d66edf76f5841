// The audio, video and controller option pages (see the header).
#include "CPauseMenuOptionScreens.h"

#include "COverlayManager.h"
#include "COverlayVariableSet.h"
#include "CGameMode_FullFrontEnd.h"
#include "CGameMode_PauseMenu.h"
#include "Game/CGameOptions.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"

namespace {
// Edits the current game options in place and applies each bar step through SetSpecificOption. The
// three pages share a base class that reads the horizontal channels, clamps bars, flips flags and
// notes that something changed; a page's own code only maps its selected item to a value or flag.
// Leaving takes two steps: Input sets m_boExitPage when BACK is pressed, and the next Update
// returns the page to go back to instead of the page's own identifier. A page that stays open
// returns its own identifier.
CGameOptionsData* Options() {
  return g_globalData.m_pxGameOptions ? &g_globalData.m_pxGameOptions->m_xCurrentOptions : nullptr;
}

void Apply(int option) {
  if (g_globalData.m_pxGameOptions) g_globalData.m_pxGameOptions->SetSpecificOption((EOptionToSet)option);
}

void Refresh(EPSEGameVariable v) {
  if (g_globalData.m_pxOverlayManager) g_globalData.m_pxOverlayManager->RefreshOverlay(v);
}
}  // namespace

CPauseMenuOptionScreen::CPauseMenuOptionScreen(CGameMode_PauseMenu* parent, const char* sectorName, const char* setName)
    : CPauseMenuListScreen(parent, sectorName, setName) {}

// BACK is dropped here because Input reads that channel itself and leaves through m_boExitPage;
// other reasons go to the list screen.
void CPauseMenuOptionScreen::MenuCallback(EMenuCallbackReason reason, unsigned int selection) {
  if (reason == EMENUCALLBACKREASON_BACK) return;
  CPauseMenuListScreen::MenuCallback(reason, selection);
}

void CPauseMenuOptionScreen::Input() {
  if (m_pxParent && PauseChannelPressed(m_pxParent->m_pxController, EPAUSECHANNEL_BACK)) m_boExitPage = 1;
  CPauseMenuScreen::Input();
}

// Returns 0 and leaves the direction unwritten when neither horizontal channel was pressed.
// Otherwise a value of at least 1 on either channel means 1, and anything else means -1. The press
// counts as a change even if the bar is already at its limit.
int CPauseMenuOptionScreen::Adjusting(int* direction) {
  const CFController* c = m_pxParent ? m_pxParent->m_pxController : nullptr;
  if (!PauseChannelPressed(c, EPAUSECHANNEL_HORIZONTAL1) && !PauseChannelPressed(c, EPAUSECHANNEL_HORIZONTAL2)) return 0;
  m_boChangeMade = 1;
  if (g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->ResetAttractTimer();
  *direction = PauseChannelValue(c, EPAUSECHANNEL_HORIZONTAL1) >= 1 || PauseChannelValue(c, EPAUSECHANNEL_HORIZONTAL2) >= 1
                   ? 1
                   : -1;
  return 1;
}

void CPauseMenuOptionScreen::TakeSelection() {
  if (!m_boItemSelected) return;
  m_boItemSelected = 0;
  if (g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->ResetAttractTimer();
}

// The options page to return to depends on whether the pause menu runs over the front end or over
// a game.
EPauseMenuPage CPauseMenuOptionScreen::BackPage() {
  return PauseMenuOverFrontEnd() ? EPAUSEMENUPAGE_OPTIONSSTANDALONE : EPAUSEMENUPAGE_OPTIONS;
}

// Acts once per page: m_boOptionsChanged blocks later calls. The global flag is raised only over
// the front end.
void CPauseMenuOptionScreen::NoteChange() {
  if (!m_boChangeMade || m_boOptionsChanged || !m_pxMenu) return;
  if (PauseMenuOverFrontEnd()) {
    g_globalData.m_pxFullFrontEnd->ResetAttractTimer();
    g_globalData.m_uFlags.boOptionsChanged = 1;
  }
  m_boOptionsChanged = 1;
}

// Clamps before storing, so an applied value is never out of range. A screen bar at 50 stepped by
// 1 becomes 51 and is put back to 50. The option is applied even when the value did not move.
void CPauseMenuOptionScreen::StepBar(int* value, int step, int low, int high, int option) {
  int v = *value + step;
  if (v < low) v = low;
  if (v > high) v = high;
  *value = v;
  Apply(option);
}

// The same item number means different flags on different pages: item 2 is the subtitles on the
// video page and the vibration on the controller page. The sound comes before the options check,
// so it plays even without options.
void CPauseMenuOptionScreen::Switch(int item, int isVideo) {
  CGameOptionsData* o = Options();
  if (g_globalData.m_pxPauseMenu) g_globalData.m_pxPauseMenu->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE);
  if (!o) return;
  TGameOptionsFlags& f = o->m_uOptionsFlags;
  if (isVideo) {
    if (item == 2) {
      f.m_boSubtitles = !f.m_boSubtitles;
      // Only switching on needs this: the subtitle widget is told that its value changed. Any
      // missing link in the lookup skips the call.
      if (f.m_boSubtitles && g_globalData.m_pxOverlayManager)
        if (COverlayData* d = g_globalData.m_pxOverlayManager->FindOverlayByGameType(EPSEGAME_VARIABLE_SUBTITLE_STRING,
                                                                                     EOVERLAYFINDREASON_DEFAULT))
          if (d->pxOverlayData) d->pxOverlayData->ValueChanged();
    } else if (item == 3) {
      f.m_boLiveInfo = !f.m_boLiveInfo;
    }
    return;
  }
  if (item == 0) f.m_boCameraInvertX = !f.m_boCameraInvertX;
  else if (item == 1) f.m_boCameraInvertY = !f.m_boCameraInvertY;
  else if (item == 2) f.m_boVibration = !f.m_boVibration;
}

// --- Audio ---

CPauseMenuScreen_AudioOptions::CPauseMenuScreen_AudioOptions(CGameMode_PauseMenu* parent)
    : CPauseMenuOptionScreen(parent, "Audio Options Menu", "Audio Options Menu Set") {
  if (!m_boListReady) return;
  Refresh(EPSEGAME_VARIABLE_MUSIC_VOLUME);
  Refresh(EPSEGAME_VARIABLE_SFX_VOLUME);
  Refresh(EPSEGAME_VARIABLE_SPEECH_VOLUME);
  Refresh(EPSEGAME_VARIABLE_OPTION_FLAGS);
  // Starting from the stored volumes makes the first Update see no difference, so opening the page
  // does not play the slider sound.
  if (const CGameOptionsData* o = Options())
    m_nCurrentMusicVolume = o->m_nMusicVolume, m_nCurrentSFXVolume = o->m_nSFXVolume,
    m_nCurrentSpeechVolume = o->m_nSpeechVolume;
}

void CPauseMenuScreen_AudioOptions::UpdateBarItem() {
  CGameOptionsData* o = Options();
  int direction = 0;
  if (!o || !Adjusting(&direction)) return;
  const int step = direction * AUDIO_OPTIONS_SLIDER_STEP;
  if (m_unSelectedItem == 0) StepBar(&o->m_nMusicVolume, step, 0, 255, EOPTION_SET_MUSICVOLUME);
  else if (m_unSelectedItem == 1) StepBar(&o->m_nSFXVolume, step, 0, 255, EOPTION_SET_SFXVOLUME);
  else if (m_unSelectedItem == 2) StepBar(&o->m_nSpeechVolume, step, 0, 255, EOPTION_SET_SPEECHVOLUME);
}

EPauseMenuPage CPauseMenuScreen_AudioOptions::Update() {
  if (m_boExitPage) {
    // The slider sound left the global sample volume at full: the options' volumes come back.
    Apply(EOPTION_SET_MUSICVOLUME);
    Apply(EOPTION_SET_SFXVOLUME);
    Apply(EOPTION_SET_SPEECHVOLUME);
    return BackPage();
  }
  NoteChange();
  // Runs before UpdateBarItem, so a step made in this Update is heard in the next one. A bar held
  // at 0 or 255 by the clamp shows no difference and stays silent.
  if (const CGameOptionsData* o = Options()) {
    CGameMode_PauseMenu* p = m_pxParent;
    // Each volume that changed sounds the slider at its new level.
    const struct {
      int now;
      int* shown;
      int variable;
    } volumes[] = {{o->m_nMusicVolume, &m_nCurrentMusicVolume, EPSEGAME_VARIABLE_MUSIC_VOLUME},
                   {o->m_nSFXVolume, &m_nCurrentSFXVolume, EPSEGAME_VARIABLE_SFX_VOLUME},
                   {o->m_nSpeechVolume, &m_nCurrentSpeechVolume, EPSEGAME_VARIABLE_SPEECH_VOLUME}};
    for (const auto& v : volumes) {
      if (v.now == *v.shown) continue;
      if (p) p->PlayVolumeAdjustSound(v.variable);
      *v.shown = v.now;
    }
  }
  UpdateBarItem();
  TakeSelection();
  return EPAUSEMENUPAGE_AUDIOOPTIONS;
}

// --- Video ---

CPauseMenuScreen_VideoOptions::CPauseMenuScreen_VideoOptions(CGameMode_PauseMenu* parent)
    : CPauseMenuOptionScreen(parent, "Video Options Menu", "Video Options Menu Set") {
  if (!m_boListReady) return;
  Refresh(EPSEGAME_VARIABLE_SCREEN_X);
  Refresh(EPSEGAME_VARIABLE_SCREEN_Y);
  Refresh(EPSEGAME_VARIABLE_OPTION_FLAGS);
}

void CPauseMenuScreen_VideoOptions::UpdateBarItem() {}

void CPauseMenuScreen_VideoOptions::UpdateSwitchItem() {
  CGameOptionsData* o = Options();
  int direction = 0;
  // The options are tested first, so without them a press neither counts as a change nor resets
  // the attract timer.
  if (!o || !Adjusting(&direction)) return;
  // The bars click like the switches.
  if (m_unSelectedItem == 0) StepBar(&o->m_nScreenX, direction, -50, 50, EOPTION_SET_SCREENX);
  else if (m_unSelectedItem == 1) StepBar(&o->m_nScreenY, direction, -50, 50, EOPTION_SET_SCREENY);
  // Items 0 and 1 are bars that have just been stepped; for them Switch flips nothing and only
  // plays the click. Items 2 and 3 are the real switches.
  if (m_unSelectedItem <= 3) Switch((int)m_unSelectedItem, 1);
}

EPauseMenuPage CPauseMenuScreen_VideoOptions::Update() {
  if (m_boExitPage) return BackPage();
  NoteChange();
  UpdateSwitchItem();
  TakeSelection();
  return EPAUSEMENUPAGE_VIDEOOPTIONS;
}

// --- Controller ---

CPauseMenuScreen_ControllerOptions::CPauseMenuScreen_ControllerOptions(CGameMode_PauseMenu* parent)
    : CPauseMenuOptionScreen(parent, "Controller Options Menu", "Controller Options Menu Set") {
  if (!m_boListReady) return;
  Refresh(EPSEGAME_VARIABLE_OPTION_FLAGS);
}

void CPauseMenuScreen_ControllerOptions::UpdateSwitchItem() {
  int direction = 0;
  if (!Options() || !Adjusting(&direction)) return;
  // The direction is not used, since a flag flips the same way for left and right.
  if (m_unSelectedItem <= 2) Switch((int)m_unSelectedItem, 0);
}

EPauseMenuPage CPauseMenuScreen_ControllerOptions::Update() {
  if (m_boExitPage) return BackPage();
  NoteChange();
  UpdateSwitchItem();
  TakeSelection();
  return EPAUSEMENUPAGE_CONTROLLEROPTIONS;
}
