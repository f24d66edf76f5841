// STAND-INS of the game's replacement node kinds (see the header).
#include "CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "GameSectorStandIns.h"

static const TGameNodeFamily kReplacementSpline = {"spline", EFWORLDNODETYPE_SPLINE, 0};
static const TGameNodeFamily kReplacementNavMesh = {"navmesh", EFWORLDNODETYPE_AI, 0};

CSplineBase::CSplineBase(EFWorldNodeSubType subType)
    : TGameNodeStandIn<CFWorldNodeSpline>("CSplineBase", kReplacementSpline) {
  this->subType = (signed char)subType;
}

CNavMeshBase::CNavMeshBase() : TGameNodeStandIn<CFWorldNodeNavMesh>("CNavMeshBase", kReplacementNavMesh) {}

void CNavMeshBase::Update() {
  CFWorldNodeNavMesh::Update();
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform) return;
  m_boPlayerInBounds = CheckWithinBounds(player->transform->position, m_pxNearestSectorToPlayer, 0, nullptr);
  m_pxNearestSectorToPlayer = m_pxLastZoneFound;
}

int CNavMeshBase::CheckWithinBounds(float* vPosition, _TFNavMeshZone* pxNavZone, int boCreatePushBack,
                                    float* i_vLookAhead) {
  float p[3] = {vPosition[0], vPosition[1], vPosition[2]};
  if (i_vLookAhead)
    for (int k = 0; k < 3; ++k) p[k] += i_vLookAhead[k];
  if (boCreatePushBack) m_vPushBackVector[0] = m_vPushBackVector[1] = 0.0f;
  const float x = p[0] - transform->position[0], z = p[2] - transform->position[2];
  m_pxLastZoneFound = FindZoneFromLocalPosition(x, 0.0f, z, pxNavZone, 1);
  const _TFNavMeshZone* zone = m_pxLastZoneFound;
  if (!zone) return 0;
  // The zone's box: a rectangle's first corner holds the least x and z, its third the greatest x and
  // its second the greatest z; a triangle's box from its three corners.
  float minX = zone->corners[0][0], maxX = minX, minZ = zone->corners[0][1], maxZ = minZ;
  for (int c = 1; c < (zone->IsTriangle() ? 3 : 4); ++c) {
    minX = zone->corners[c][0] < minX ? zone->corners[c][0] : minX;
    maxX = zone->corners[c][0] > maxX ? zone->corners[c][0] : maxX;
    minZ = zone->corners[c][1] < minZ ? zone->corners[c][1] : minZ;
    maxZ = zone->corners[c][1] > maxZ ? zone->corners[c][1] : maxZ;
  }
  int inside = 1;
  if (x < minX) m_vPushBackVector[0] = 1.0f, inside = 0;
  else if (x > maxX) m_vPushBackVector[0] = -1.0f, inside = 0;
  if (z < minZ) m_vPushBackVector[1] = 1.0f, inside = 0;
  else if (z > maxZ) m_vPushBackVector[1] = -1.0f, inside = 0;
  return inside;
}
