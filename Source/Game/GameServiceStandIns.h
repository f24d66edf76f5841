// STAND-INS until the game's services land: the managers that the global data owns have no-op
// operations. Each is replaced by its own class file; the sample volume by the sound library's.
#pragma once
#include "feCore/CFRenderParms.h"
#include "CMusicHandler.h"
#include "Effects/CLeafManager.h"
#include "Effects/GameDisplay.h"
#include "CSpeechManager.h"
#include "LevelManagerStandIns.h"
#include "ScriptCallLogStandIns.h"
#include "Util_CList.h"

class CGameMode_World;
class CFWorldNode;



class CRefPointElectricConductor;
class CWindManager {
 public:
  void Update() { g_levelServiceTrace.Add("Wind"); }
  /// A short-lived wind along a mover's velocity (the stand-in counts the calls and keeps the radius).
  void ReactToPosition(const float*, const float*, float radius) { ++m_nReactions, m_fLastRadius = radius; }
  /// A local wind source of that magnitude (the stand-in counts the calls and keeps the magnitude and
  /// radius).
  void ReactToPosition(const float*, float magnitude, float radius) {
    ++m_nReactions, m_fLastMagnitude = magnitude, m_fLastRadius = radius;
  }
  int m_nReactions = 0;
  float m_fLastRadius = 0.0f;
  float m_fLastMagnitude = 0.0f;
  CRefPointElectricConductor* m_pxElectricConductor = nullptr;
};

