// The patrolling enemy's routes over its navigation mesh: a route to a point (the player, or a random
// zone for a random patrol) found by the world's shared route finder, and its inner points.
#include "CPropPatrollingEnemy.h"
#include "Game/CGlobalData.h"
#include "Game/GameSectorNodes.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "frRuntime/CFNavMeshRouteFinder.h"

/// States of the route finder the enemies create on a mesh that has none.
static const int PATROLLING_ENEMY_ROUTE_STATES = 20;

_TFNavMeshRoute* CPropPatrollingEnemy::Route() {
  if (m_pxRoute || !m_pxNavMesh) return m_pxRoute;
  if (!m_pxNavMesh->assignedRouteFinder)
    m_pxNavMesh->assignedRouteFinder = CFWorldNodeNavMesh::CreateRouteFinder(PATROLLING_ENEMY_ROUTE_STATES, 1);
  if (m_pxNavMesh->assignedRouteFinder)
    m_pxRoute = m_pxNavMesh->assignedRouteFinder->InitRoute(PATROLLING_ENEMY_ROUTE_POINTS);
  return m_pxRoute;
}

/// The zone under a world position (at the mesh's height), no hint, mesh links used.
static _TFNavMeshZone* ZoneUnder(CNavMeshBase* mesh, const float* position) {
  const float* origin = mesh->transform->position;
  return mesh->FindZoneFromLocalPosition(position[0] - origin[0], 0.0f, position[2] - origin[2], nullptr, 1);
}

int CPropPatrollingEnemy::GenerateRouteToPoint(float* i_vPosition, _TFNavMeshZone* i_xStartZone,
                                               _TFNavMeshZone* i_xTargetZone) {
  if (!m_pxNavMesh || !transform) return 0;
  _CFNavMeshRouteFinder* finder = m_pxNavMesh->assignedRouteFinder;
  if (!finder) {
    finder = CFWorldNodeNavMesh::CreateRouteFinder(PATROLLING_ENEMY_ROUTE_STATES, 1);
    m_pxNavMesh->assignedRouteFinder = finder;
  } else {
    finder->ResetStates();
  }
  if (!finder) return 0;
  if (m_pxRoute) bkHeapFree(m_pxRoute);
  m_pxRoute = finder->InitRoute(PATROLLING_ENEMY_ROUTE_POINTS);
  // The search runs from the point back to the enemy, so that the route comes out from the enemy.
  // The start zone the callers give is the enemy's (the search's end), the target zone the point's.
  const float own[4] = {transform->position[0], 0.0f, transform->position[2], 1.0f};
  finder->Reset(i_vPosition, own, i_xTargetZone, i_xStartZone, nullptr, nullptr, m_pxNavMesh, m_pxNavMesh, nullptr);
  const int result = CFWorldNodeNavMesh::SearchRoute(finder, -1);
  if (result == 1 && m_pxRoute) finder->GetRoute(m_pxRoute);
  return result;
}

int CPropPatrollingEnemy::GenerateRouteToPoint(float* i_vPosition) {
  if (!m_pxNavMesh || !m_pxNavMesh->transform || !transform) return 0;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  _TFNavMeshZone* start = ZoneUnder(m_pxNavMesh, transform->position);
  _TFNavMeshZone* target = player && player->transform ? ZoneUnder(m_pxNavMesh, player->transform->position) : nullptr;
  return GenerateRouteToPoint(i_vPosition, start, target);
}

int CPropPatrollingEnemy::GenerateRandomNavPos() {
  if (!m_pxNavMesh || !m_pxNavMesh->transform || !transform || m_pxNavMesh->noofZones <= 0) return 0;
  const int index = bmVanillaRand() % m_pxNavMesh->noofZones;
  _TFNavMeshZone* zone = m_pxNavMesh->ZoneAt(index);
  if (!zone) return 0;
  float* const* c = zone->corners;
  const float m = zone->IsTriangle() ? (c[0][1] < c[2][1] ? c[0][1] : c[2][1]) : c[0][1];
  const float* origin = m_pxNavMesh->transform->position;
  float point[4] = {(c[0][0] + c[2][0]) * 0.5f + origin[0], 0.0f, (m + c[1][1]) * 0.5f + origin[2], 1.0f};
  return GenerateRouteToPoint(point, ZoneUnder(m_pxNavMesh, transform->position), nullptr);
}

int CPropPatrollingEnemy::GetNavMeshPointPos(int i_nPointNumber, float* o_vPosition) {
  if (!m_pxRoute || !m_pxNavMesh || !m_pxNavMesh->transform) return 0;
  if (!(i_nPointNumber > 0 && i_nPointNumber < m_pxRoute->noofPoints - 1)) return 0;
  const float* p = m_pxRoute->Point(i_nPointNumber);
  float local[4] = {p[0], 0.0f, p[2], 1.0f};
  bmGCMatMultiplyVector(m_pxNavMesh->worldToNavMesh, local);
  _TFNavMeshZone* zone = m_pxNavMesh->FindZoneFromLocalPosition(local[0], 0.0f, local[2], nullptr, 1);
  if (zone && zone->IsTriangle()) {
    const float* origin = m_pxNavMesh->transform->position;
    float* const* c = zone->corners;
    o_vPosition[0] = (c[0][0] + c[1][0] + c[2][0]) / 3.0f + origin[0];
    o_vPosition[1] = p[1];
    o_vPosition[2] = (c[0][1] + c[1][1] + c[2][1]) / 3.0f + origin[2];
  } else {
    o_vPosition[0] = p[0], o_vPosition[1] = p[1], o_vPosition[2] = p[2];
  }
  o_vPosition[3] = 1.0f;
  return 1;
}
