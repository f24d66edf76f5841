// STAND-INS until the music handler and the speech manager land: the music handler keeps the track
// and the sub-stream volumes it was asked for, the speech manager the speech group it loaded; the
// operations the script actions call record themselves in g_scriptCallLog. Replaced by the music
// handler's and the speech manager's own class files.
#pragma once
#include "LevelManagerStandIns.h"
#include "ScriptCallLogStandIns.h"

class CMusicHandler {
 public:
  int m_nVolumeChanges = 0;
  void VolumeChanged() { ++m_nVolumeChanges; }
  unsigned int m_unCurrentTrackCRC = 0;
  float m_fCurrentStreamVolumes[4] = {};
  /// Stops the stream over the time (the stand-in forgets the track and counts the call).
  void StopStream(float seconds) {
    ++m_nStops;
    m_fLastStopSeconds = seconds;
    m_unCurrentTrackCRC = 0;
  }
  /// Plays the track with four sub-stream volumes faded in over their times (the stand-in keeps the
  /// track and the volumes).
  void PlayStream(unsigned int trackCRC, float fadeTime, float volumeA, float fadeA, float volumeB, float fadeB,
                  float volumeC, float fadeC, float volumeD, float fadeD) {
    g_scriptCallLog.Add("CMusicHandler::PlayStream(%08X, %g, %g, %g, %g, %g, %g, %g, %g, %g)", trackCRC, fadeTime, volumeA,
                        fadeA, volumeB, fadeB, volumeC, fadeC, volumeD, fadeD);
    ++m_nPlays;
    m_unCurrentTrackCRC = trackCRC;
    const float v[4] = {volumeA, volumeB, volumeC, volumeD};
    for (int i = 0; i < 4; ++i) m_fCurrentStreamVolumes[i] = v[i];
  }
  int m_nStops = 0, m_nPlays = 0;
  float m_fLastStopSeconds = 0.0f;
  /// Loads a music group (the stand-in has every group).
  int LoadGroup(unsigned int) { return 1; }
  void UnloadGroup(unsigned int) {}
  void PauseStream() {}
  void InitStreamVolumes(float, float, float, float, float, float, float, float) {}
  /// Sets a sub-stream's volume over the fade time, kept as its volume when store is set (the
  /// stand-in records the call).
  void SetVolume(float volume, int subStream, float fadeTime, int store) {
    g_scriptCallLog.Add("CMusicHandler::SetVolume(%g, %d, %g, %d)", volume, subStream, fadeTime, store);
  }
  void EnableExcitement(int enable) { m_boExcitementEnabled = enable; }
  int m_boExcitementEnabled = 0;
  void Update() { g_levelServiceTrace.Add("Music"); }
  /// Pauses the music and starts it again (the stand-in counts the calls).
  void Pause() { ++m_nPauses; }
  void Restart(float) { ++m_nRestarts; }
  void Unpause() { ++m_nUnpauses; }
  int m_nPauses = 0, m_nRestarts = 0, m_nUnpauses = 0;
};

class CSpeechManager {
 public:
  int m_nVolumeChanges = 0;
  void VolumeChanged() { ++m_nVolumeChanges; }
  void Update() { g_levelServiceTrace.Add("Speech"); }
  /// Loads or unloads a level's speech group (the stand-in keeps the last group loaded).
  void LoadGroup(unsigned int group, unsigned int, int) { m_unLoadedGroup = group; }
  void UnloadGroup(unsigned int group) {
    if (m_unLoadedGroup == group) m_unLoadedGroup = 0;
  }
  unsigned int m_unLoadedGroup = 0;
  /// Pauses or resumes the speech (the stand-in keeps the state).
  void PauseSpeechGroup(int on) { m_boPaused = on; }
  int m_boPaused = 0;
  /// Stops the line of that name CRC (the stand-in records the call).
  void StopSpeech(unsigned int lineCRC) { g_scriptCallLog.Add("CSpeechManager::StopSpeech(%08X)", lineCRC); }
};
