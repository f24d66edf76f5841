// STAND-INS until the game's replacement node kinds land: nodes of a script without an entity class
// become the game's spline and navigation-mesh classes, each an engine node of its kind under the
// game's class name (the decal-system, prop and simulation-object classes are the real
// CDecalSystemBase, CNonSimPropBase and CPropBase). Replaced by each class's own files.
#pragma once
#include "CSectorBase.h"
#include "ScriptCallLogStandIns.h"
#include "GameNodeStandIns.h"
#include "Effects/CDecalSystemBase.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeNavMesh.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "frRuntime/CFWorldSector.h"
#include "Props/CNonSimPropBase.h"
#include "Props/CPropBase.h"

/// The spline replacement: an engine spline (it reads the spline record) under the game's class name.
class CSplineBase : public TGameNodeStandIn<CFWorldNodeSpline> {
 public:
  explicit CSplineBase(EFWorldNodeSubType subType);
};

/// The navigation-mesh replacement: an engine navigation mesh (it reads the mesh record) under the
/// game's class name.
class CNavMeshBase : public TGameNodeStandIn<CFWorldNodeNavMesh> {
 public:
  CNavMeshBase();
};

/// The spline travel of a character: reset to a time, read where it is, set its speed (the stand-in
/// records the calls and answers its kept position and orientation).
class CSplineManager {
 public:
  void ResetSplineTime(float time) { g_scriptCallLog.Add("CSplineManager::ResetSplineTime(%g)", time); }
  void GetCurrentSplinePosition(float* position, float* orientation) {
    g_scriptCallLog.Add("CSplineManager::GetCurrentSplinePosition()");
    for (int i = 0; i < 4; ++i) position[i] = m_vPosition[i], orientation[i] = m_qOrientation[i];
  }
  void SetSpeed(float speed) { g_scriptCallLog.Add("CSplineManager::SetSpeed(%g)", speed); }
  float m_vPosition[4] = {0, 0, 0, 1};
  float m_qOrientation[4] = {0, 0, 0, 1};
};
