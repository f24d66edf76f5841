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
  /// The camera's accumulated travel (the larger of the view-space x or z movement of each frame).
  static float m_fEnvMapValue;
};


/// The leaf blowing power of a check sphere.
enum EPSELeafBlowingPower {
  EPSELEAF_BLOWING_POWER_NONE = 0,
  EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT = 1,
  EPSELEAF_BLOWING_POWER_PLAYER_BUTTBOUNCE = 2,
};
/// A sphere by which a mover blows and kicks up fallen leaves; registered while its index is not -1.
struct CLeafCheckSphere {
  const float* m_pfPos = nullptr;
  float m_fRadius = 0.0f;
  float m_fSpeed = 0.0f;
  const float* m_pfVel = nullptr;
  float m_fVelXZBlowMul = 0.0f, m_fVelYBlowMul = 0.0f;
  float m_fVelXZKickupMul = 0.0f, m_fVelYKickupBase = 0.0f, m_fVelYKickupRand = 0.0f, m_fVelXZKickupRand = 0.0f;
  float m_fKickupSpeedThreshold = 0.0f, m_fKickupRandomThreshold = 0.0f;
  int m_boBlast = 0;
  EPSELeafBlowingPower m_ePower = EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT;
  float m_fLifetime = 0.0f;
  int m_nIndex = -1;
};
class CLeafManager {
 public:
  void Update() { g_levelServiceTrace.Add("Leaves"); }
  void ShutdownAtLevelEnd() {}
  /// Registers a sphere unless it is registered already or 20 are (the stand-in keeps the slots and
  /// neither grows nor drops them).
  void AddCheckSphere(CLeafCheckSphere* sphere) {
    if (sphere->m_nIndex != -1 || m_nSpheres >= 20) return;
    sphere->m_nIndex = m_nSpheres;
    m_apxSpheres[m_nSpheres++] = sphere;
  }
  CLeafCheckSphere* m_apxSpheres[20] = {};
  int m_nSpheres = 0;
};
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

