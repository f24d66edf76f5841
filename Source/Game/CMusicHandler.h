// The game's music: one stream at a time in the stream group "music", whose sub-streams are mixed
// by volume: 1 the normal music, 2 the excited music, 0 the bored music and 3 a further layer. The
// handler cross-fades these layers from the player's activity: excitement rises while the player
// grapples, sprints or is near enemies and decays with time; standing still long enough brings in
// the bored layer.
#pragma once

struct _TFStreamHandle;

enum EMusicExcitement_States {
  EMUSICEXCITEMENT_STATE_DISABLED = 0,
  EMUSICEXCITEMENT_STATE_NOTEXCITED = 1,
  EMUSICEXCITEMENT_STATE_FADEIN = 2,
  EMUSICEXCITEMENT_STATE_FADEOUT = 3,
  EMUSICEXCITEMENT_STATE_EXCITED = 4,
  EMUSICEXCITEMENT_STATE_BORED = 5,
  EMUSICEXCITEMENT_STATE_BOREDFADEIN = 6,
  EMUSICEXCITEMENT_STATE_BOREDFADEOUT = 7,
};

enum EMusicExcitementTypes {
  EMUSICEXCITEMENT_TYPE_GRAPPLING = 0,
  EMUSICEXCITEMENT_TYPE_ENEMYPROXIMITY = 1,
  EMUSICEXCITEMENT_TYPE_SPRINTING = 2,
  EMUSICEXCITEMENT_TYPE_COUNT = 3,
};

struct CMusicExcitementValues {
  float fExciteMinPlayTimeSecs;
  float fExciteCurrentPlayTimeSecs;
  float fExciteDecayPerSec;
  float fExciteFadeInTimeSecs, fExciteFadeOutTimeSecs;
  float fBoredTimeSecs;
  float fBoredMinPlayTimeSecs;
  float fBoredCurrentTimeSecs;
  float fBoredFadeInTimeSecs, fBoredFadeOutTimeSecs;
  float fExciteCurrentValue, fExciteThreshold, fExciteMinValue, fExciteMaxValue;
  EMusicExcitement_States eExciteCurrentState;
  int nCurrentFadingInSubstream, nCurrentFadingOutSubstream;  // -1 = none
  int boRestartOnExcited, boRestartOnBored;
};

struct CExcitementEvent {
  int boAddsExcitement;
  float fExcitementPerSecond;
};

class CMusicHandler {
 public:
  CMusicHandler();
  ~CMusicHandler();

  /// Plays the track with the four sub-stream volumes over their fade times; track 0 stops the
  /// music; the current track changes nothing.
  void PlayStream(unsigned int trackCRC, float fadeTimeSecs, float vol0, float fade0, float vol1, float fade1,
                  float vol2, float fade2, float vol3, float fade3);
  void StopStream(float fadeTimeSecs);
  /// Plays the current track again from its start with every sub-stream at full volume.
  void Restart(float fadeInTime);
  /// Opens the group's stream package; 1 when it opened.
  int LoadMusicGroup(const char* name);
  void UnloadMusicGroup(const char* name);
  void Pause();
  void Unpause();
  /// Sets a sub-stream's volume over the fade time (kept as its current volume with boStore).
  void SetVolume(float volume, int subStream, float fadeTimeSecs, int boStore);
  void InitStreamVolumes(float max0, float max1, float max2, float max3, float cur0, float cur1, float cur2,
                         float cur3);
  void VolumeChanged();
  void SetNonIntrusiveVolumes(int on);

  void SetDefaultExcitementValues();
  void AddExcitement(float amount);
  void AddExcitement(EMusicExcitementTypes type);
  void SetMaxMinExcitement(float a, float b);
  void SetNewExcitementValues(float threshold, float decay, float fadeIn, float fadeOut, float minPlayTime,
                              float maxValue, float minValue, float boredTime, float boredMinPlayTime,
                              float boredFadeIn, float boredFadeOut, int restartOnExcited, int restartOnBored);
  void SetNewExcitementValues(const CMusicExcitementValues& values);
  void SetNextExcitementValues(float threshold, float decay, float fadeIn, float fadeOut, float minPlayTime,
                               float maxValue, float minValue, float boredTime, float boredMinPlayTime,
                               float boredFadeIn, float boredFadeOut, int restartOnExcited, int restartOnBored);
  void EnableExcitement(int on);
  void InformOfMovement();
  void StartExcitement();
  void StopExcitement();
  void StartBoredom();
  void StopBoredom();
  void UpdateExcitment(float dt);
  void Update();

  CMusicExcitementValues m_xExcitement;
  CMusicExcitementValues m_xPendingExcitement;
  int m_boUpdatePendingExcitement;
  int m_boUseExcitement;
  int m_boUseNonIntrusiveVolume;
  int m_boPaused;
  CExcitementEvent m_axExcitementEvents[EMUSICEXCITEMENT_TYPE_COUNT];
  int m_nMusicToggle;
  _TFStreamHandle* m_pxCurrentStream;
  unsigned int m_unCurrentTrackCRC;
  float m_fMaxSubStreamVolumes[8];
  float m_fCurrentStreamVolumes[8];

  static unsigned char* ms_pbStaticMusicStreamData;

 private:
  /// Sets a playing stream's sub-stream volume (no stored change).
  void ApplyVolume(int subStream, float volume, float fadeTimeSecs);
  void ClampValue();
};
