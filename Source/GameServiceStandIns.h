// STAND-INS until the game's services land: the managers that the global data owns have no-op
// operations. Each is replaced by its own class file; the sample volume by the sound library's.
#pragma once
#include "feCore/CFRenderParms.h"
#include "LevelManagerStandIns.h"
#include "Util_CList.h"

class CGameMode_World;
class CFWorldNode;

class CGameDisplay {
 public:
  void Init() {}
  void Prep() { g_levelServiceTrace.Add("GameDisplayPrep"); }
};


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
  void PlayStream(unsigned int trackCRC, float, float volumeA, float, float volumeB, float, float volumeC, float,
                  float volumeD, float) {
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
  void EnableExcitement(int enable) { m_boExcitementEnabled = enable; }
  int m_boExcitementEnabled = 0;
  void Update() { g_levelServiceTrace.Add("Music"); }
  /// Pauses the music and starts it again (the stand-in counts the calls).
  void Pause() { ++m_nPauses; }
  void Restart(float) { ++m_nRestarts; }
  int m_nPauses = 0, m_nRestarts = 0;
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
};

class CPlatformManager {};
class CLeafManager {
 public:
  void Update() { g_levelServiceTrace.Add("Leaves"); }
  void ShutdownAtLevelEnd() {}
};
class CEffectManager {
 public:
  void ShutdownAtLevelEnd() {}
};
class CRefPointElectricConductor;
class CWindManager {
 public:
  void Update() { g_levelServiceTrace.Add("Wind"); }
  CRefPointElectricConductor* m_pxElectricConductor = nullptr;
};

class COverlayManager {
 public:
  void Update() { g_levelServiceTrace.Add("Overlays"); }
  void PostUpdate() { g_levelServiceTrace.Add("OverlaysPost"); }
  void SetAspectRatio(int, int) {}
  /// Hides the whole HUD (the stand-in counts the calls and their restores).
  int m_nHudHides = 0, m_nHudRestores = 0;
  void ShowHUD(int) {}
  void HideHUD(int, int) {}
  void HideHudComplete(int) { ++m_nHudHides; }
  void RestoreHud(int) { ++m_nHudRestores; }
  void RefreshHud() {}
  void UnregisterObjectives() {}
};

class CConversationManager {
 public:
  static void EndConversation(int) {}
  /// Whether a cutscene conversation is playing, and its subtitle's time (the stand-in plays none).
  static inline int ms_boCutsceneConversation = 0;
  static inline float ms_fSubtitleTime = 0.0f;
  void Update() { g_levelServiceTrace.Add("Conversations"); }
};

/// The screen effects of the resident mode (wibble and bloom).
class CWibbleEffect {
 public:
  void Update() { g_levelServiceTrace.Add("Wibble"); }
};
class CBloomEffect {
 public:
  void Update() { g_levelServiceTrace.Add("Bloom"); }
};



enum ECutsceneState {
  ECUTSCENESTATE_INACTIVE = 0,
  ECUTSCENESTATE_RUNNING = 1,
};

/// The resident cutscene manager: keeps its state and the cutscene it was asked to start.
class CCutsceneManager {
 public:
  void StartFullCutscene(CFWorldNode* camera, int, int, int) {
    m_pxLastStarted = camera;
    m_eState = ECUTSCENESTATE_RUNNING;
  }
  void Update() { g_levelServiceTrace.Add("Cutscenes"); }
  void Render() {}
  /// Forgets the queued cutscene and ends the running one.
  void ClearCutsceneQueue() { m_queuedCutsceneCamera = nullptr; }
  void EndCutscene() { m_eState = ECUTSCENESTATE_INACTIVE; }
  ECutsceneState m_eState = ECUTSCENESTATE_INACTIVE;
  CFWorldNode* m_queuedCutsceneCamera = nullptr;
  CFWorldNode* m_pxLastStarted = nullptr;
};
