/*
 * Keeps the player's settings in two blocks, the defaults and the current values, and pushes the
 * current ones to the sound and display systems. Init fills the defaults, RestoreDefaultOptions
 * copies them over the current block, and SetAllOptions applies that block through
 * SetSpecificOption. Writing a current value applies nothing by itself: SetSpecificOption has to
 * follow.
 */
#include "CGameOptions.h"

#include <string.h>

#include "CGlobalData.h"
#include "GameServices.h"
#include "bSound/wave.h"
#include "bDisplay/display.h"
#include "feCore/CFEnvironmentVars.h"

static const int kDefaultMusicVolume = 180;
static const int kDefaultSFXVolume = 220;
static const int kDefaultSpeechVolume = 220;

CGameOptions::CGameOptions() {
  memset(&m_xCurrentOptions, 0, sizeof m_xCurrentOptions);
  memset(&m_xDefaultOptions, 0, sizeof m_xDefaultOptions);
}

CGameOptions::~CGameOptions() {}

void CGameOptions::Init() {
  m_xDefaultOptions.m_nMusicVolume = kDefaultMusicVolume;
  m_xDefaultOptions.m_nSFXVolume = kDefaultSFXVolume;
  m_xDefaultOptions.m_nSpeechVolume = kDefaultSpeechVolume;
  m_xDefaultOptions.m_nScreenX = 0;
  m_xDefaultOptions.m_nScreenY = 0;
  // Clearing the whole word first leaves subtitles and vibration off and the unnamed bits zero.
  m_xDefaultOptions.m_uOptionsFlags.allFlags = 0;
  m_xDefaultOptions.m_uOptionsFlags.m_boCameraInvertX = feGetVarInt("debuginvertxaxis", "dcix", 0) ? 1 : 0;
  m_xDefaultOptions.m_uOptionsFlags.m_boCameraInvertY = feGetVarInt("debuginvertyaxis", "dciy", 0) ? 1 : 0;
  m_xDefaultOptions.m_uOptionsFlags.m_boLiveInfo = 1;
  RestoreDefaultOptions();
}

void CGameOptions::RestoreDefaultOptions() {
  m_xCurrentOptions = m_xDefaultOptions;
  SetAllOptions();
}

void CGameOptions::SetAllOptions() {
  for (int option = 0; option < EOPTION_SET_NOOF; ++option) SetSpecificOption((EOptionToSet)option);
}

void CGameOptions::SetSpecificOption(EOptionToSet option) {
  switch (option) {
    case EOPTION_SET_MUSICVOLUME:
      // The handler gets no value, just notice of a change, and may not exist yet.
      if (g_globalData.m_pxMusicHandler) g_globalData.m_pxMusicHandler->VolumeChanged();
      break;
    case EOPTION_SET_SFXVOLUME:
      bsSetGlobalSampleVolume(m_xCurrentOptions.m_nSFXVolume);
      break;
    case EOPTION_SET_SPEECHVOLUME:
      if (g_globalData.m_pxResidentData && g_globalData.m_pxResidentData->m_pxSpeechManager)
        g_globalData.m_pxResidentData->m_pxSpeechManager->VolumeChanged();
      break;
    // Both cases send both offsets, so either one applies the pair.
    case EOPTION_SET_SCREENX:
    case EOPTION_SET_SCREENY:
      bdSetScreenOffset(m_xCurrentOptions.m_nScreenX, m_xCurrentOptions.m_nScreenY, 0);
      break;
    default:
      break;
  }
}
