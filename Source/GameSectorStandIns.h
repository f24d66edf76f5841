// STAND-INS until the game's replacement node kinds land: nodes of a script without an entity class
// become the game's prop, simulation-object, decal-system, spline and navigation-mesh classes, each an
// engine node of its kind under the game's class name. Replaced by each class's own files.
#pragma once
#include "CSectorBase.h"
#include "GameNodeStandIns.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeNavMesh.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "frRuntime/CFWorldSector.h"

/// The simulation-object replacement.
class CPropBase : public TGameNodeStandIn<CFWorldNodeSimulationObject> {
 public:
  CPropBase();
  /// Gets ready to hold still for the bits of mask, or returns from holding (the stand-in keeps the
  /// last mask).
  void PrepareForHoldState(unsigned int mask) { m_uHeldMask = mask; }
  void ReturnFromHoldState(unsigned int mask) { m_uReturnedMask = mask; }
  unsigned int m_uHeldMask = 0, m_uReturnedMask = 0;
};

/// The prop replacement: a prop of type 1 whose own operation is its fix-up.
class CNonSimPropBase : public TGameNodeStandIn<CFWorldNodeProp> {
 public:
  CNonSimPropBase();
};

class CDecalSystemBase : public TGameNodeStandIn<CFWorldNodeAdvanced> {
 public:
  CDecalSystemBase();
};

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

class CSplineManager {};
