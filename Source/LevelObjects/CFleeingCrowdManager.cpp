// The fleeing-crowd manager (see the header).
#include "CFleeingCrowdManager.h"

#include <string.h>

#include "CFleeingCrowdWaypoint.h"
#include "FleeingCrowdMemoryBlocks.h"
#include "bMaths/quat.h"
#include "feCore/CFSystem.h"

namespace {
float SquaredDistance(const float* a, const float* b) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}
}  // namespace

CFleeingCrowdManager::CFleeingCrowdManager() : m_un32NoofScarePoints(0), m_pxWaypoints(nullptr) {
  memset(m_aapxActorResources, 0, sizeof m_aapxActorResources);
  memset(m_aapxRenderBatches, 0, sizeof m_aapxRenderBatches);
  memset(m_axScarePoints, 0, sizeof m_axScarePoints);
  if (!gs_pbBlockMemory) CreateMemoryBlocks(FLEEING_CROWD_NUM_BLOCKS, FLEEING_CROWD_BLOCK_BYTES);
  pollFlags.update = 1;
  pollFlags.renderMidground = 1;
  pollFlags.visibleThisFrame = 1;
  pollFlags.testVisibility = 0;
}

CFleeingCrowdManager::~CFleeingCrowdManager() {
  ReleaseRenderBatches();
  // The waypoints may be gone already: only their records are let go.
  while (TWAYPOINT* w = m_pxWaypoints) {
    m_pxWaypoints = w->pxNext;
    ReleaseBlock(w);
  }
  DestroyMemoryBlocks();
}

void CFleeingCrowdManager::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxWaypoints = nullptr;
}

void CFleeingCrowdManager::PreShutdown(int i_nPass) {
  CFWorldNodeRefPoint::PreShutdown(i_nPass);
  ReleaseRenderBatches();
}

void CFleeingCrowdManager::ReleaseRenderBatches() {
  for (auto& byType : m_aapxRenderBatches)
    for (TCHARACTERRENDER*& list : byType)
      while (list) {
        TCHARACTERRENDER* next = list->pxNext;
        ReleaseBlock(list);
        list = next;
      }
}

void CFleeingCrowdManager::Update() {
  CFWorldNodeRefPoint::Update();
  for (unsigned int i = 0; i < m_un32NoofScarePoints;) {
    TSCAREPOINT& p = m_axScarePoints[i];
    if (p.fDuration >= 0.0f) {
      p.fDuration -= CFSystem::deltaTSeconds;
      if (p.fDuration <= 0.0f) {
        // The last entry moves into the slot, which is then looked at again.
        p = m_axScarePoints[--m_un32NoofScarePoints];
        continue;
      }
    }
    ++i;
  }
  ReleaseRenderBatches();
}

int CFleeingCrowdManager::RegisterWaypoint(CFleeingCrowdWaypoint* i_pxWaypoint) {
  if (!i_pxWaypoint) return 0;
  TWAYPOINT* w = static_cast<TWAYPOINT*>(GetBlockFunc(sizeof(TWAYPOINT)));
  if (!w) return 0;
  w->pxPrev = nullptr;
  w->pxNext = m_pxWaypoints;
  if (m_pxWaypoints) m_pxWaypoints->pxPrev = w;
  m_pxWaypoints = w;
  w->pxWaypoint = i_pxWaypoint;
  w->fSquaredDistanceFromPoint = 0.0f;
  w->fSquaredDistanceFromScarePoint = -1.0f;
  w->boScary = 0;
  i_pxWaypoint->m_pxWaypointData = w;
  return 1;
}

int CFleeingCrowdManager::UnRegisterWaypoint(CFleeingCrowdWaypoint* i_pxWaypoint) {
  TWAYPOINT* w = i_pxWaypoint ? i_pxWaypoint->m_pxWaypointData : nullptr;
  if (!w) return 0;
  if (w->pxPrev)
    w->pxPrev->pxNext = w->pxNext;
  else
    m_pxWaypoints = w->pxNext;
  if (w->pxNext) w->pxNext->pxPrev = w->pxPrev;
  i_pxWaypoint->m_pxWaypointData = nullptr;
  ReleaseBlock(w);
  return 1;
}

TSCAREPOINT* CFleeingCrowdManager::AllocateScarePoint() {
  if (m_un32NoofScarePoints >= FLEEING_CROWD_MAX_SCARE_POINTS) return nullptr;
  return &m_axScarePoints[m_un32NoofScarePoints++];
}

int CFleeingCrowdManager::AddScarePoint(const float* i_vPosition, float i_fRadius, float i_fDuration) {
  TSCAREPOINT* p = AllocateScarePoint();
  if (!p) return 0;
  for (int i = 0; i < 3; ++i) p->vPosition[i] = i_vPosition[i];
  p->vPosition[3] = 1.0f;
  p->fSquaredRadius = i_fRadius * i_fRadius;
  p->fDuration = i_fDuration;
  return 1;
}

int CFleeingCrowdManager::AddPersistantScarePoint(const float (*i_pvPosition)[3], float i_fRadius) {
  TSCAREPOINT* p = AllocateScarePoint();
  if (!p) return 0;
  memset(p->vPosition, 0, sizeof p->vPosition);
  p->pvPosition = i_pvPosition;
  p->fSquaredRadius = i_fRadius * i_fRadius;
  p->fDuration = -1.0f;
  return 1;
}

int CFleeingCrowdManager::RemovePersistantScarePoint(const float (*i_pvPosition)[3]) {
  for (unsigned int i = 0; i < m_un32NoofScarePoints; ++i) {
    TSCAREPOINT& p = m_axScarePoints[i];
    if (p.fDuration < 0.0f && p.pvPosition == i_pvPosition) {
      p = m_axScarePoints[--m_un32NoofScarePoints];
      return 1;
    }
  }
  return 0;
}

const float* CFleeingCrowdManager::ScarePosition(const TSCAREPOINT& p) {
  return p.fDuration < 0.0f ? *p.pvPosition : p.vPosition;
}

int CFleeingCrowdManager::IsPositionScary(const float* i_vPosition, float i_fScareDistance) const {
  const float scareSq = i_fScareDistance * i_fScareDistance;
  for (unsigned int i = 0; i < m_un32NoofScarePoints; ++i) {
    const TSCAREPOINT& p = m_axScarePoints[i];
    if (SquaredDistance(ScarePosition(p), i_vPosition) < scareSq + p.fSquaredRadius) return 1;
  }
  return 0;
}

CFleeingCrowdWaypoint* CFleeingCrowdManager::QueryNearestFleeWaypoint(const float* i_vPosition, float i_fScareDistance,
                                                                      CFleeingCrowdWaypoint* i_pxIgnoreWaypoint) {
  const float scareSq = i_fScareDistance * i_fScareDistance;
  for (TWAYPOINT* w = m_pxWaypoints; w; w = w->pxNext) {
    if (w->pxWaypoint == i_pxIgnoreWaypoint || !w->pxWaypoint->transform) continue;
    const float* at = w->pxWaypoint->transform->position;
    w->fSquaredDistanceFromPoint = SquaredDistance(i_vPosition, at);
    w->fSquaredDistanceFromScarePoint = -1.0f;
    w->boScary = 0;
    for (unsigned int i = 0; i < m_un32NoofScarePoints; ++i) {
      const TSCAREPOINT& p = m_axScarePoints[i];
      const float d = SquaredDistance(ScarePosition(p), at) - p.fSquaredRadius;
      if (i == 0 || d < w->fSquaredDistanceFromScarePoint) w->fSquaredDistanceFromScarePoint = d;
    }
    if (m_un32NoofScarePoints) w->boScary = w->fSquaredDistanceFromScarePoint <= scareSq;
  }
  TWAYPOINT* best = nullptr;
  for (TWAYPOINT* w = m_pxWaypoints; w; w = w->pxNext) {
    if (w->pxWaypoint == i_pxIgnoreWaypoint || !w->pxWaypoint->transform || w->boScary) continue;
    if (!best || (w->fSquaredDistanceFromPoint < best->fSquaredDistanceFromPoint &&
                  w->fSquaredDistanceFromScarePoint < best->fSquaredDistanceFromScarePoint))
      best = w;
  }
  return best ? best->pxWaypoint : nullptr;
}

void CFleeingCrowdManager::RegisterCharacterForNextRender(const float* i_vPosition, const float* i_qOrientation,
                                                          EPSECharacterType i_eType, EPSEFleeingCrowdState i_eState) {
  if ((unsigned)i_eType >= EPSECHARACTER_TYPE_NOOF_ENTRIES || (unsigned)i_eState >= EPSEFLEEING_CROWD_STATE_NOOF_ENTRIES)
    return;
  TCHARACTERRENDER* c = static_cast<TCHARACTERRENDER*>(GetBlockFunc(sizeof(TCHARACTERRENDER)));
  if (!c) return;
  bmVanillaQuatToMatrix(c->mObjectToWorld, i_qOrientation);
  for (int i = 0; i < 3; ++i) c->mObjectToWorld[3][i] = i_vPosition[i];
  c->mObjectToWorld[3][3] = 1.0f;
  c->pxNext = m_aapxRenderBatches[i_eType][i_eState];
  m_aapxRenderBatches[i_eType][i_eState] = c;
}
