// The fleeing-crowd manager (see the header).
#include "CFleeingCrowdManager.h"

#include <string.h>

#include "CFleeingCrowdWaypoint.h"
#include "FleeingCrowdMemoryBlocks.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "qexp_FleeingCrowdManager.h"

namespace {
// The shared actors are placed once per character: prepared once, their transform made by the actor.
const int kCrowdActorFlags = (int)(FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPONCE | FACTORFLAG_CREATETRANSFORM |
                                   FACTORFLAG_ANIMATETEXTURES | FACTORFLAG_FASTOFFSCREENUPDATE);

// Leaves out the square root, so callers compare the result with squared lengths. Only the first
// three components are read, which lets it take positions of three or four floats.
float SquaredDistance(const float* a, const float* b) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}
}  // namespace

// Sets up a manager that draws a whole crowd with one shared actor for each character type and
// state. Characters queue a matrix through RegisterCharacterForNextRender, Render_Midground draws
// the queue, and the next Update empties it. The null pointers set here are what the release
// methods and CreateActorResources test for.
CFleeingCrowdManager::CFleeingCrowdManager() : m_un32NoofScarePoints(0), m_pxWaypoints(nullptr) {
  memset(m_aapxActorResources, 0, sizeof m_aapxActorResources);
  memset(m_aapxRenderBatches, 0, sizeof m_aapxRenderBatches);
  memset(m_axScarePoints, 0, sizeof m_axScarePoints);
  // Waypoint records and queued characters are taken from this block memory, which is created only
  // if it does not exist yet.
  if (!gs_pbBlockMemory) CreateMemoryBlocks(FLEEING_CROWD_NUM_BLOCKS, FLEEING_CROWD_BLOCK_BYTES);
  pollFlags.update = 1;
  pollFlags.renderMidground = 1;
  pollFlags.visibleThisFrame = 1;
  // The manager itself is not tested for visibility, because its characters can stand anywhere;
  // each one is tested when it is drawn.
  pollFlags.testVisibility = 0;
}

// Queued characters and waypoint records live in the block memory, so they must be given back
// before that memory is destroyed.
CFleeingCrowdManager::~CFleeingCrowdManager() {
  ReleaseRenderBatches();
  ReleaseActorResources();
  // The waypoints may be gone already: only their records are let go.
  while (TWAYPOINT* w = m_pxWaypoints) {
    m_pxWaypoints = w->pxNext;
    ReleaseBlock(w);
  }
  DestroyMemoryBlocks();
}

void CFleeingCrowdManager::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  // The list starts empty here, so waypoints must register after this pass to be found.
  m_pxWaypoints = nullptr;
  CreateActorResources(i_pxWorld);
}

// Fills the actor table from the meshes named by the entity class. Without that class data or a
// resource handler the table stays empty and no characters are drawn.
void CFleeingCrowdManager::CreateActorResources(CFMode_World* i_pxWorld) {
  const CECFleeingCrowdManager* info = entityClass ? dynamic_cast<const CECFleeingCrowdManager*>(entityClass) : nullptr;
  if (!info || !feResourceHandler) return;
  // Type by type (male, female, fat), the actors of the idle, wandering and fleeing states.
  const decltype(info->meshMaleIdle)* meshes[EPSECHARACTER_TYPE_NOOF_ENTRIES][3] = {
      {&info->meshMaleIdle, &info->meshMaleWander, &info->meshMaleFlee},
      {&info->meshFemaleIdle, &info->meshFemaleWander, &info->meshFemaleFlee},
      {&info->meshFatIdle, &info->meshFatWander, &info->meshFatFlee}};
  // A mesh can be deployed with the sector or with the world, so both package names are hashed; a
  // missing one counts as 0.
  const unsigned int sectorCRC = sector ? bkStringLwrCRC(sector->packageName, 0) : 0;
  const unsigned int worldCRC =
      i_pxWorld && i_pxWorld->worldSector ? bkStringLwrCRC(i_pxWorld->worldSector->packageName, 0) : 0;
  for (int type = 0; type < EPSECHARACTER_TYPE_NOOF_ENTRIES; ++type)
    for (int k = 0; k < 3; ++k) {
      // Adding k relies on the idle, wandering and fleeing states having consecutive values in
      // this order.
      CFActorResource*& slot = m_aapxActorResources[type][EPSEFLEEING_CROWD_STATE_IDLE + k];
      const auto& mesh = *meshes[type][k];
      // Skipping filled slots means a repeated call does not load an actor twice. A state without
      // a mesh keeps a null slot, which the other methods step over.
      if (slot || !mesh.resourceCrc) continue;
      const unsigned int package =
          feGetPackageCRCFromLocation((EFDeployLocation)mesh.deployLocation, sectorCRC, worldCRC);
      CFActorResource* actor = new ("File", 0, 0x1001) CFActorResource(package, mesh.resourceCrc, 0, kCrowdActorFlags);
      if (!actor) continue;
      // The slot keeps the pointer that RegisterClient returns, not the one passed in, so later
      // code must go through the slot.
      slot = static_cast<CFActorResource*>(feResourceHandler->RegisterClient(actor, i_pxWorld, 1));
      if (slot) slot->ownerNode = this;
    }
}

// Each slot is cleared after its release, because both PreShutdown and the destructor call this.
void CFleeingCrowdManager::ReleaseActorResources() {
  for (auto& byType : m_aapxActorResources)
    for (CFActorResource*& actor : byType)
      if (actor) actor->Release(), actor = nullptr;
}

void CFleeingCrowdManager::PreShutdown(int i_nPass) {
  CFWorldNodeRefPoint::PreShutdown(i_nPass);
  // The actors are kept through the earlier shutdown passes and let go in the last one.
  if (i_nPass != fLastShutdownPassNumber) return;
  ReleaseRenderBatches();
  ReleaseActorResources();
}

void CFleeingCrowdManager::ReleaseRenderBatches() {
  for (auto& byType : m_aapxRenderBatches)
    for (TCHARACTERRENDER*& list : byType)
      while (list) {
        // The link is read before the block is released, since the record must not be touched
        // afterwards.
        TCHARACTERRENDER* next = list->pxNext;
        ReleaseBlock(list);
        list = next;
      }
}

void CFleeingCrowdManager::Update() {
  CFWorldNodeRefPoint::Update();
  for (unsigned int i = 0; i < m_un32NoofScarePoints;) {
    TSCAREPOINT& p = m_axScarePoints[i];
    // A negative duration marks a persistent point, which is not counted down and goes only
    // through RemovePersistantScarePoint.
    if (p.fDuration >= 0.0f) {
      p.fDuration -= CFSystem::deltaTSeconds;
      // A timed point must go in the same step in which it runs out. With 0.01 left and a frame of
      // 0.016 it would stay at -0.006 and be taken for a persistent point.
      if (p.fDuration <= 0.0f) {
        // The last entry moves into the slot, which is then looked at again.
        p = m_axScarePoints[--m_un32NoofScarePoints];
        continue;
      }
    }
    ++i;
  }
  // Drops the characters queued for the last frame, so each one has to register again every frame,
  // after this update and before the rendering.
  ReleaseRenderBatches();
  for (auto& byType : m_aapxActorResources)
    for (CFActorResource* actor : byType)
      if (actor) actor->Update(CFSystem::deltaT60ths);
}

// Draws each queued character by moving the shared actor to its matrix and rendering it at once,
// before the next character moves the actor again.
void CFleeingCrowdManager::Render_Midground(TFRoomViewInfo*) {
  bdSetProjectionMode(1, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  for (int type = 0; type < EPSECHARACTER_TYPE_NOOF_ENTRIES; ++type)
    for (int state = 0; state < EPSEFLEEING_CROWD_STATE_NOOF_ENTRIES; ++state) {
      CFActorResource* actor = m_aapxActorResources[type][state];
      _TBActorInstance* instance = actor ? actor->actorInstance : nullptr;
      if (!instance) continue;
      for (TCHARACTERRENDER* c = m_aapxRenderBatches[type][state]; c; c = c->pxNext) {
        // The instance holds a single visibility value, so it is worked out afresh for each
        // character from that character's matrix.
        instance->bbVisible = (unsigned short)bdTestBBVisibility(c->mObjectToWorld, instance->boundsMin, instance->boundsMax);
        if (!instance->bbVisible) continue;
        if (actor->transform) actor->transform->SetMatrix(c->mObjectToWorld);
        // Clears the mark left by the character before, so that PreparePosition places the actor
        // again for the new matrix.
        actor->actorFlags.hasDonePositionPrep = 0;
        actor->actorFlags.prepOnce = 1;
        actor->PreparePosition();
        if (actor->actorFlags.hidden) continue;
        if (actor->actorFlags.doSolidPass) actor->fRenderSolid();
        if (actor->actorFlags.doCKeyPass) actor->fRenderCKey();
      }
    }
}

// Puts a new record at the head of the list and links it with the waypoint both ways. Returns 0
// for null or when no block is free. Register a waypoint only once: a second record would replace
// the link to the first, which UnRegisterWaypoint could then no longer find.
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
  // The value -1 stands for no scare point measured yet.
  w->fSquaredDistanceFromScarePoint = -1.0f;
  w->boScary = 0;
  i_pxWaypoint->m_pxWaypointData = w;
  return 1;
}

int CFleeingCrowdManager::UnRegisterWaypoint(CFleeingCrowdWaypoint* i_pxWaypoint) {
  TWAYPOINT* w = i_pxWaypoint ? i_pxWaypoint->m_pxWaypointData : nullptr;
  // The link is cleared below, so unregistering a second time does nothing and returns 0.
  if (!w) return 0;
  // A record without a predecessor is the head, so the list itself must move on.
  if (w->pxPrev)
    w->pxPrev->pxNext = w->pxNext;
  else
    m_pxWaypoints = w->pxNext;
  if (w->pxNext) w->pxNext->pxPrev = w->pxPrev;
  i_pxWaypoint->m_pxWaypointData = nullptr;
  ReleaseBlock(w);
  return 1;
}

// Returns null when the table is full. The entry still holds old values, so the caller must set
// the ones it needs. The pointer is for immediate use only, because removals move the last entry
// into the gap.
TSCAREPOINT* CFleeingCrowdManager::AllocateScarePoint() {
  if (m_un32NoofScarePoints >= FLEEING_CROWD_MAX_SCARE_POINTS) return nullptr;
  return &m_axScarePoints[m_un32NoofScarePoints++];
}

// Copies the position, so the point stays where it was made. The duration must not be negative, or
// ScarePosition would follow a pointer that is not set here.
int CFleeingCrowdManager::AddScarePoint(const float* i_vPosition, float i_fRadius, float i_fDuration) {
  TSCAREPOINT* p = AllocateScarePoint();
  if (!p) return 0;
  for (int i = 0; i < 3; ++i) p->vPosition[i] = i_vPosition[i];
  p->vPosition[3] = 1.0f;
  p->fSquaredRadius = i_fRadius * i_fRadius;
  p->fDuration = i_fDuration;
  return 1;
}

// Keeps the caller's pointer instead of a copy, so the point moves with its source. The position
// must stay valid until RemovePersistantScarePoint is called with the same pointer.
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
    // Points are matched by address, not by coordinates, and one call removes one entry: a pointer
    // added twice must be removed twice.
    if (p.fDuration < 0.0f && p.pvPosition == i_pvPosition) {
      p = m_axScarePoints[--m_un32NoofScarePoints];
      return 1;
    }
  }
  return 0;
}

const float* CFleeingCrowdManager::ScarePosition(const TSCAREPOINT& p) {
  // The sign of the duration decides which field holds the position, so the unused one is never
  // read.
  return p.fDuration < 0.0f ? *p.pvPosition : p.vPosition;
}

int CFleeingCrowdManager::IsPositionScary(const float* i_vPosition, float i_fScareDistance) const {
  const float scareSq = i_fScareDistance * i_fScareDistance;
  for (unsigned int i = 0; i < m_un32NoofScarePoints; ++i) {
    const TSCAREPOINT& p = m_axScarePoints[i];
    // The squares are added, not the lengths: a scare distance of 3 and a radius of 4 give 9 + 16
    // = 25, a reach of 5.
    if (SquaredDistance(ScarePosition(p), i_vPosition) < scareSq + p.fSquaredRadius) return 1;
  }
  return 0;
}

// The first pass measures every usable waypoint against the position and the scare points, and the
// second chooses among those that are not scary. The measurements stay in the records until the
// next query. Returns null when no waypoint qualifies.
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
      // Negative inside the point's radius: at distance 3 from a point of radius 4 this is 9 - 16
      // = -7. The first point therefore always replaces the -1, instead of being compared with it.
      const float d = SquaredDistance(ScarePosition(p), at) - p.fSquaredRadius;
      if (i == 0 || d < w->fSquaredDistanceFromScarePoint) w->fSquaredDistanceFromScarePoint = d;
    }
    if (m_un32NoofScarePoints) w->boScary = w->fSquaredDistanceFromScarePoint <= scareSq;
  }
  TWAYPOINT* best = nullptr;
  for (TWAYPOINT* w = m_pxWaypoints; w; w = w->pxNext) {
    // Repeats the skip test of the first pass, because a skipped record still holds values from an
    // earlier query.
    if (w->pxWaypoint == i_pxIgnoreWaypoint || !w->pxWaypoint->transform || w->boScary) continue;
    if (!best || (w->fSquaredDistanceFromPoint < best->fSquaredDistanceFromPoint &&
                  w->fSquaredDistanceFromScarePoint < best->fSquaredDistanceFromScarePoint))
      best = w;
  }
  return best ? best->pxWaypoint : nullptr;
}

void CFleeingCrowdManager::RegisterCharacterForNextRender(const float* i_vPosition, const float* i_qOrientation,
                                                          EPSECharacterType i_eType, EPSEFleeingCrowdState i_eState) {
  // As unsigned numbers, negative values become very large, so one comparison rejects both ends of
  // the range.
  if ((unsigned)i_eType >= EPSECHARACTER_TYPE_NOOF_ENTRIES || (unsigned)i_eState >= EPSEFLEEING_CROWD_STATE_NOOF_ENTRIES)
    return;
  TCHARACTERRENDER* c = static_cast<TCHARACTERRENDER*>(GetBlockFunc(sizeof(TCHARACTERRENDER)));
  // When the block memory is used up the character is simply not drawn this frame.
  if (!c) return;
  bmVanillaQuatToMatrix(c->mObjectToWorld, i_qOrientation);
  // The position goes into the fourth row, after the conversion has filled in the rotation.
  for (int i = 0; i < 3; ++i) c->mObjectToWorld[3][i] = i_vPosition[i];
  c->mObjectToWorld[3][3] = 1.0f;
  c->pxNext = m_aapxRenderBatches[i_eType][i_eState];
  m_aapxRenderBatches[i_eType][i_eState] = c;
}
