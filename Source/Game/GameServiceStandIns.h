// STAND-INS until the game's services land: the managers that the global data owns have no-op
// operations. Each is replaced by its own class file; the sample volume by the sound library's.
#pragma once
#include "feCore/CFRenderParms.h"
#include "CMusicHandler.h"
#include "Effects/CLeafManager.h"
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
  /// The camera's accumulated travel (the larger of the view-space x or z movement of each frame).
  static float m_fEnvMapValue;
};


class CRefPointElectricConductor;
class CWindManager {
 public:
  void Update() { g_levelServiceTrace.Add("Wind"); }
  /// A short-lived wind along a mover's velocity (the stand-in counts the calls and keeps the radius).
  void ReactToPosition(const float*, const float*, float radius) { ++m_nReactions, m_fLastRadius = radius; }
  int m_nReactions = 0;
  float m_fLastRadius = 0.0f;
  CRefPointElectricConductor* m_pxElectricConductor = nullptr;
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
