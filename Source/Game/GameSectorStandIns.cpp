// STAND-INS of the game's replacement node kinds (see the header).
#include "GameSectorStandIns.h"

static const TGameNodeFamily kReplacementSpline = {"spline", EFWORLDNODETYPE_SPLINE, 0};
static const TGameNodeFamily kReplacementNavMesh = {"navmesh", EFWORLDNODETYPE_AI, 0};

CSplineBase::CSplineBase(EFWorldNodeSubType subType)
    : TGameNodeStandIn<CFWorldNodeSpline>("CSplineBase", kReplacementSpline) {
  this->subType = (signed char)subType;
}

CNavMeshBase::CNavMeshBase() : TGameNodeStandIn<CFWorldNodeNavMesh>("CNavMeshBase", kReplacementNavMesh) {}
