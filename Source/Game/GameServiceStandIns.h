// STAND-INS until the game's services land: the managers that the global data owns have no-op
// operations. Each is replaced by its own class file; the sample volume by the sound library's.
#pragma once
#include "feCore/CFRenderParms.h"
#include "CMusicHandler.h"
#include "CSpeechManager.h"
#include "LevelManagerStandIns.h"
#include "ScriptCallLogStandIns.h"
#include "Util_CList.h"

class CGameMode_World;
class CFWorldNode;

class CGameDisplay {
 public:
  void Init() {}
  void Prep() { g_levelServiceTrace.Add("GameDisplayPrep"); }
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
  /// Starts a pooled copy of the effect at the point (the stand-in records the call and starts none).
  CFWorldNode* StartEffect(CFWorldNode* effect, const float* position, const float* orientation, CFWorldNode* parent,
                           int keepRelativePositions, int keepRelativeOrientations, int highPriority,
                           int onlyHighPriorityIfNearer) {
    char turn[96] = "none";
    if (orientation)
      snprintf(turn, sizeof turn, "%g %g %g %g", orientation[0], orientation[1], orientation[2], orientation[3]);
    g_scriptCallLog.Add("CEffectManager::StartEffect(%08X, %g %g %g, %s, %08X, %d, %d, %d, %d)", ScriptLogNode(effect),
                        position[0], position[1], position[2], turn, ScriptLogNode(parent), keepRelativePositions,
                        keepRelativeOrientations, highPriority, onlyHighPriorityIfNearer);
    return nullptr;
  }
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
  /// The overlays' aspect ratio (the stand-in keeps the last one set).
  void SetAspectRatio(int horizontal, int vertical) { m_anAspectRatio[0] = horizontal, m_anAspectRatio[1] = vertical; }
  int m_anAspectRatio[2] = {0, 0};
  /// Hides the whole HUD (the stand-in counts the calls and their restores).
  int m_nHudHides = 0, m_nHudRestores = 0;
  void ShowHUD(int) {}
  void HideHUD(int, int) {}
  void HideHudComplete(int) { ++m_nHudHides; }
  void RestoreHud(int) { ++m_nHudRestores; }
  void RefreshHud() {}
  void UnregisterObjectives() {}
  void SetHUDObjectiveActive(int objective, int show) {
    g_scriptCallLog.Add("COverlayManager::SetHUDObjectiveActive(%d, %d)", objective, show);
  }
  /// Shows the HUD overlay of an objective group (the stand-in records the call).
  void ActivateHUDObjectiveOverlay(int group) {
    g_scriptCallLog.Add("COverlayManager::ActivateHUDObjectiveOverlay(%d)", group);
  }
  /// The overlay showing a game variable; only the game-information text (variable 70) has one here.
  class CVariableOverlay {
   public:
    void SetInfo(unsigned int stringCRC, int priority, float displayForTime) {
      g_scriptCallLog.Add("CVariableOverlay::SetInfo(%08X, %d, %g)", stringCRC, priority, displayForTime);
    }
  };
  CVariableOverlay* GetVariableOverlay(int variable) { return variable == 70 ? &m_xGameInfoOverlay : nullptr; }
  CVariableOverlay m_xGameInfoOverlay;
};

enum ECutsceneState {
  ECUTSCENESTATE_INACTIVE = 0,
  ECUTSCENESTATE_RUNNING = 1,
};

/// The resident cutscene manager: keeps its state and the cutscene it was asked to start.
class CCutsceneManager {
 public:
  void StartFullCutscene(CFWorldNode* camera, int a, int transitionAfter, int b) {
    g_scriptCallLog.Add("CCutsceneManager::StartFullCutscene(%08X, %d, %d, %d)", ScriptLogNode(camera), a,
                        transitionAfter, b);
    m_pxLastStarted = camera;
    m_cameraNode = camera;
    m_eState = ECUTSCENESTATE_RUNNING;
    m_boTransitionAfter = transitionAfter;
  }
  void Event_CameraCut(float time) { g_scriptCallLog.Add("CCutsceneManager::Event_CameraCut(%g)", time); }
  void Event_ActorCut(CFWorldNode* actor, float time) {
    g_scriptCallLog.Add("CCutsceneManager::Event_ActorCut(%08X, %g)", ScriptLogNode(actor), time);
  }
  void Update() { g_levelServiceTrace.Add("Cutscenes"); }
  void Render() {}
  /// Forgets the queued cutscene and ends the running one.
  void ClearCutsceneQueue() { m_queuedCutsceneCamera = nullptr; }
  void EndCutscene() { m_eState = ECUTSCENESTATE_INACTIVE; }
  ECutsceneState m_eState = ECUTSCENESTATE_INACTIVE;
  int m_boTransitionAfter = 0;  // a transition waits for the cutscene's end
  CFWorldNode* m_queuedCutsceneCamera = nullptr;
  CFWorldNode* m_pxLastStarted = nullptr;
  CFWorldNode* m_cameraNode = nullptr;  // the camera of the cutscene running
};
