// The game's replacement node kinds, all built: nodes of a script without an entity class become the
// game's decal-system, prop, simulation-object, spline and navigation-mesh classes (CDecalSystemBase,
// CNonSimPropBase, CPropBase, CSplineBase, CNavMeshBase). This header gathers them for their callers.
#pragma once
#include "CSectorBase.h"
#include "GameNode.h"
#include "Effects/CDecalSystemBase.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "LevelObjects/CNavMeshBase.h"
#include "LevelObjects/CSplineBase.h"
#include "LevelObjects/CSplineManager.h"
#include "frRuntime/CFWorldSector.h"
#include "Props/CNonSimPropBase.h"
#include "Props/CPropBase.h"
