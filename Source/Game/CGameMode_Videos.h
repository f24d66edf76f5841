// The movie mode: plays THP movies full-screen inside its push, either the boot sequence's four logo
// movies or one named movie, then takes itself off the stack. After the logo movies the boot chain
// goes on to the memory-card check.
#pragma once
#include "bDisplay/movie.h"
#include "feCore/CFMode.h"

#define GAME_NOOF_LOGO_VIDEOS 4
/// The logo movies, in the order they play.
extern const char* const g_aszVideoName[GAME_NOOF_LOGO_VIDEOS];

class CGameMode_Videos : public CFMode {
 public:
  /// With restoreFrontEndMusic the front end's music is restarted when the mode leaves.
  explicit CGameMode_Videos(int i_boRestoreFrontEndMusic);
  /// context: a movie name (played from "videogcn"), or null for the logo movies. Neither plays while
  /// a reset is asked for or running.
  void Pushed(void* context) override;
  /// Unless a reset is asked for or running: the front end's music back when asked, and after the
  /// logo movies the memory-card check.
  void PostPop(void* context) override;
  /// Shows disc errors while a movie plays; always goes on.
  static int VideoCallback(EBVideoReasonCode eReason, int nFrame, void* pData, void* pContext);

  int m_boSingleVideoMode;
  int m_boRestoreFrontEndMusic;
};
