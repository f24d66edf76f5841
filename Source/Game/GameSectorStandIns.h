// STAND-INS until the game's replacement node kinds land: nodes of a script without an entity class
// become the game's decal-system class, an engine node of its kind under the game's class name (the
// prop and simulation-object classes are the real CNonSimPropBase and CPropBase, the spline and
// navigation-mesh classes the real CSplineBase and CNavMeshBase). Replaced by the class's own files.
#pragma once
#include "CSectorBase.h"
#include "ScriptCallLogStandIns.h"
#include "GameNodeStandIns.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "LevelObjects/CNavMeshBase.h"
#include "LevelObjects/CSplineBase.h"
#include "LevelObjects/CSplineManager.h"
#include "frRuntime/CFWorldSector.h"
#include "Props/CNonSimPropBase.h"
#include "Props/CPropBase.h"

/// The decal-system replacement: an engine decal system (it reads the decal record) under the game's
/// class name.
class CDecalSystemBase : public TGameNodeStandIn<CFWorldNodeDecalSystem> {
 public:
  CDecalSystemBase();
  /// Places a square decal at the point, facing the normal, of the size.
  void SetDecalInfo(_TFDecalInfo* decal, const float* pos, const float* normal, float size) {
    AdjustSimpleDecal(decal, pos, normal, size, nullptr);
  }
};
