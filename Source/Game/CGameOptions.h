// The player's settings: music, effects and speech volume, the picture offset, camera inversion,
// vibration, subtitles and the live-info display. The save slot stores CGameOptionsData as it is.
#pragma once
#include "Util_CDebugObject.h"

union TGameOptionsFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int m_boLiveInfo : 1;
    unsigned int m_boSubtitles : 1;
    unsigned int m_boVibration : 1;
    unsigned int m_boCameraInvertY : 1;
    unsigned int m_boCameraInvertX : 1;  // the most significant bit
  };
};

struct CGameOptionsData {
  int m_nMusicVolume;
  int m_nSFXVolume;
  int m_nSpeechVolume;
  int m_nScreenX;
  int m_nScreenY;
  TGameOptionsFlags m_uOptionsFlags;
};
static_assert(sizeof(CGameOptionsData) == 24, "the stored options block is 24 bytes");

enum EOptionToSet {
  EOPTION_SET_MUSICVOLUME = 0,
  EOPTION_SET_SFXVOLUME = 1,
  EOPTION_SET_SPEECHVOLUME = 2,
  EOPTION_SET_SCREENX = 3,
  EOPTION_SET_SCREENY = 4,
  EOPTION_SET_NOOF = 5,
};

class CGameOptions : public Util_CDebugObject {
 public:
  CGameOptions();
  ~CGameOptions();
  /// Sets the defaults (camera inversion from "debuginvertxaxis"/"dcix" and "debuginvertyaxis"/"dciy")
  /// and restores them.
  void Init();
  /// The current values := the defaults, applied.
  void RestoreDefaultOptions();
  /// Applies each option in turn.
  void SetAllOptions();
  /// Applies one current value to the music handler, the sample volume, the speech manager or the
  /// picture offset.
  void SetSpecificOption(EOptionToSet option);

  CGameOptionsData m_xCurrentOptions;
  CGameOptionsData m_xDefaultOptions;
};
