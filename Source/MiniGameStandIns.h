// STAND-INS until the mini-games land: the controllers' class-wide values that the HUD's game
// variables point into, and the level's mini-game manager, whose update does nothing. Replaced by the
// mini-game classes.
#pragma once
#include "LevelManagerStandIns.h"

struct CWakeyShakeyController {
  static inline float m_fTimeRemaining = 0.0f;
  static inline float m_fLevelState = 0.0f;
};

struct CScrapScrambleController {
  static inline int m_nNoOfCorrectDrops = 0;
  static inline int m_nNoOfBadBinDrops = 0;
  static inline float m_fCountdown = 0.0f;
  static inline int m_nTargetDrops = 0;
};

struct CSneakySneakyController {
  static inline float m_fGameTimer = 0.0f;
  static inline float m_fMaxTimer = 0.0f;
  static inline int m_nPickupsCollected = 0;
  static inline int m_nTargetPickups = 0;
};

struct CTrainStopersController {
  static inline float ms_fTrainState = 0.0f;
  static inline unsigned int ms_un32CountdownCRC = 0;
};

struct CMiniGame_BusinessOwnership {
  static inline unsigned int ms_unInfoStringCRC = 0;
};

struct CAsteroidsController {
  static inline float ms_fStationHealth = 0.0f;
  static inline float ms_fMaxStationHealth = 0.0f;
  static inline float ms_fTimeRemaining = 0.0f;
  static inline float ms_fGameDuration = 0.0f;
};

class CMiniGameManager {
 public:
  void Update() { g_levelServiceTrace.Add("MiniGames"); }
};
