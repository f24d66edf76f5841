// A fleeing-crowd waypoint (see the header).
#include "CFleeingCrowdWaypoint.h"

#include <math.h>
#include <string.h>

#include "FleeingCrowdMemoryBlocks.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldSector.h"

namespace {
// Runs one crowd from load to finish. PostLoadFixup allocates the crowd record, and Load lists the
// waypoint with the manager and takes a pool block for each character it can. Each frame Update
// checks for a scare, lets MoveCrowd shift the shared average position and recomputes the
// characters' offsets; PostUpdate then adds those parts together and queues the characters for
// drawing. Unload gives the blocks back but keeps the record, so the crowd's position, state and
// finished mark outlast a reload.
const float kPi = 3.14159265358979f;
const float kScareMargin = 500.0f;
const unsigned kWanderChances = 9;  // 10 in 512 a frame
const float kBobHeight = 150.0f, kSwayRadius = 100.0f, kBounceRate = 120.0f;
const unsigned short kHeapFlags = 0x2001;

/// The angle brought into [0, 20 pi) before the fast sine and cosine.
float Reduced(float a) {
  // 20 pi is ten whole turns, so the reduction leaves sine and cosine unchanged. fmodf keeps the
  // sign of its input, hence the extra turn for negatives: -1.0 becomes about 61.83.
  const float turn = 20.0f * kPi;
  a = fmodf(a, turn);
  return a < 0.0f ? a + turn : a;
}
}  // namespace

CFleeingCrowdWaypoint::CFleeingCrowdWaypoint()
    : CFResourceClient(0u, 0u, EFRESCLIENT_COLLISIONMESH), m_pxWaypointData(nullptr), m_pxCrowdInfo(nullptr),
      m_pxLastWaypoint(nullptr), m_boActive(1), m_boRegistered(0) {
  // Polling stays off until a crowd exists, so a plain waypoint is not polled on a crowd's
  // account.
  pollFlags.update = 0;
  pollFlags.postUpdate = 0;
}

CFleeingCrowdWaypoint::~CFleeingCrowdWaypoint() {
  if (m_pxCrowdInfo) {
    // Only the blocks: the sector and the level may be gone already.
    for (unsigned int i = 0; i < m_pxCrowdInfo->un32NoofCharacters; ++i) ReleaseBlock(m_pxCrowdInfo->apxCharacterState[i]);
    bkHeapFree(m_pxCrowdInfo->apxCharacterState);
    bkHeapFree(m_pxCrowdInfo);
  }
}

const _TFEFleeingCrowdWaypointPSD* CFleeingCrowdWaypoint::Settings() const {
  // Null when the node's entity class is of another kind; IsEndPoint and IsHidePoint then answer
  // 0.
  const CECFleeingCrowdWaypoint* e = dynamic_cast<const CECFleeingCrowdWaypoint*>(entityClass);
  return e ? &e->fleeingCrowdWaypointPSD : nullptr;
}

CFleeingCrowdManager* CFleeingCrowdWaypoint::Manager() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? dynamic_cast<CFleeingCrowdManager*>(level->m_pxFleeingCrowdManager) : nullptr;
}

int CFleeingCrowdWaypoint::IsEndPoint() const { return Settings() && Settings()->isEndPoint; }
int CFleeingCrowdWaypoint::IsHidePoint() const { return Settings() && Settings()->isHidePoint; }

void CFleeingCrowdWaypoint::SetCrowdPolls(int on) {
  pollFlags.update = on ? 1 : 0;
  pollFlags.postUpdate = on ? 1 : 0;
  // The engine rebuilds its poll lists from these marks.
  if (sector) sector->dirtyNodePolls |= 1u << (31 - type);
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel) level->dirtySectorPolls = 1;
}

void CFleeingCrowdWaypoint::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nFixupPass);
  const _TFEFleeingCrowdWaypointPSD* s = Settings();
  // Only the first pass allocates, and only when the settings ask for characters. m_pxCrowdInfo is
  // set last, so a failed allocation leaves no half-built crowd behind.
  if (i_nFixupPass == fFirstFixupPassNumber && s && s->noofCharacters && !m_pxCrowdInfo) {
    TCROWDINFO* c = static_cast<TCROWDINFO*>(bkHeapAlloc(sizeof(TCROWDINFO), __FILE__, __LINE__, kHeapFlags));
    if (!c) return;
    memset(c, 0, sizeof *c);
    c->apxCharacterState = static_cast<TCROWDSTATE**>(
        bkHeapAlloc(s->noofCharacters * (unsigned)sizeof(TCROWDSTATE*), __FILE__, __LINE__, kHeapFlags));
    if (!c->apxCharacterState) {
      bkHeapFree(c);
      return;
    }
    // A null entry means a character without a block; the loops in Update and PostUpdate skip it.
    memset(c->apxCharacterState, 0, s->noofCharacters * sizeof(TCROWDSTATE*));
    c->eCrowdState = s->initialCrowdState;
    c->un32NoofCharacters = s->noofCharacters;
    if (transform) memcpy(c->vAverageCrowdPosition, transform->position, sizeof c->vAverageCrowdPosition);
    m_pxCrowdInfo = c;
    SetCrowdPolls(1);
  }
  // By the last pass the attachment can be resolved, so this position replaces the one copied in
  // the first pass.
  if (i_nFixupPass == fLastFixupPassNumber && m_pxCrowdInfo) {
    UpdateAttachment();
    if (nextTransform) memcpy(m_pxCrowdInfo->vAverageCrowdPosition, nextTransform->position, 4 * sizeof(float));
  }
}

void CFleeingCrowdWaypoint::PreShutdown(int i_nPass) {
  CFWorldNodeRefPoint::PreShutdown(i_nPass);
}

void CFleeingCrowdWaypoint::RegisterResourceClients(CFMode_World* i_pxWorld, unsigned int i_uGlobalPackageCRC,
                                                    unsigned int i_uLocalPackageCRC) {
  CFWorldNodeRefPoint::RegisterResourceClients(i_pxWorld, i_uGlobalPackageCRC, i_uLocalPackageCRC);
  SetClientCRC(CFWorldNodeRefPoint::crc);
  if (!m_boRegistered && !clientFlags.registered) {
    fRegisterResourceClientEx(this, i_pxWorld, i_uGlobalPackageCRC, i_uLocalPackageCRC, EFDEPLOYLOCATION_SECTOR, 0);
    m_boRegistered = 1;
  }
}

void CFleeingCrowdWaypoint::UnregisterResourceClients() {
  // The handler is asked only while it exists and both marks agree; m_boRegistered is cleared
  // either way, so a later registration can go ahead.
  if (m_boRegistered && feResourceHandler && clientFlags.registered) feResourceHandler->UnregisterClient(this);
  m_boRegistered = 0;
  CFWorldNodeRefPoint::UnregisterResourceClients();
}

void CFleeingCrowdWaypoint::CreateCharacterData() {
  TCROWDINFO* c = m_pxCrowdInfo;
  const _TFEFleeingCrowdWaypointPSD* s = Settings();
  // A finished crowd is not placed again when its sector reloads.
  if (!c || !s || c->boCrowdFinished) return;
  for (unsigned int i = 0; i < c->un32NoofCharacters; ++i) {
    TCROWDSTATE* state = static_cast<TCROWDSTATE*>(GetBlockFunc(sizeof(TCROWDSTATE)));
    c->apxCharacterState[i] = state;
    if (!state) continue;  // the pool is exhausted: this character is left out
    const float r1 = (float)bmVanillaRand(), r2 = (float)bmVanillaRand();
    // Polar placement: with a crowdRadius of 400, draws of 16384 and 8192 give a radius near 200
    // and an angle near pi/2, so x is about 200 and z about 0. The radius itself is drawn evenly,
    // which gathers characters towards the centre.
    const float radius = r1 / 32767.0f * s->crowdRadius, angle = r2 / 32767.0f * 2.0f * kPi;
    state->vRelativePosition[0] = sinf(angle) * radius;
    state->vRelativePosition[1] = 0.0f;
    state->vRelativePosition[2] = cosf(angle) * radius;
    state->vRelativePosition[3] = 1.0f;
    state->vPositionOffset[0] = state->vPositionOffset[1] = state->vPositionOffset[2] = 0.0f;
    state->vPositionOffset[3] = 1.0f;
    state->eType = (EPSECharacterType)((bmVanillaRand() >> 6) % 3);
    state->qOrientation[0] = state->qOrientation[1] = state->qOrientation[2] = 0.0f;
    state->qOrientation[3] = 1.0f;
  }
  SetCrowdPolls(1);
  // Set even if some blocks were refused; Update and PostUpdate do nothing until it is 1.
  c->boLoaded = 1;
}

int CFleeingCrowdWaypoint::Load(_TBPackageIndex* i_pxPakIndex) {
  if (!CFResourceClient::Load(i_pxPakIndex)) return 0;
  // An inactive waypoint, or one without a manager, still gets its crowd. Only a refused
  // registration stops the load, before any character block is taken.
  if (m_boActive)
    if (CFleeingCrowdManager* manager = Manager())
      if (!manager->RegisterWaypoint(this)) return 0;
  CreateCharacterData();
  return 1;
}

void CFleeingCrowdWaypoint::Unload() {
  if (m_boActive)
    if (CFleeingCrowdManager* manager = Manager()) manager->UnRegisterWaypoint(this);
  // A finished crowd released its blocks in FinishCrowd already.
  if (m_pxCrowdInfo && !m_pxCrowdInfo->boCrowdFinished) RemoveCharacterData();
  CFResourceClient::Unload();
}

void CFleeingCrowdWaypoint::RemoveCharacterData() {
  TCROWDINFO* c = m_pxCrowdInfo;
  if (!c) return;
  for (unsigned int i = 0; i < c->un32NoofCharacters; ++i) {
    ReleaseBlock(c->apxCharacterState[i]);
    // Cleared so that a later release, here or in the destructor, cannot hand the same block back
    // twice.
    c->apxCharacterState[i] = nullptr;
  }
  c->boLoaded = 0;
  SetCrowdPolls(0);
}

void CFleeingCrowdWaypoint::Activate(int i_boActive) {
  // While the waypoint is out of memory only the flag changes; the next Load reads it to decide
  // whether to register.
  if (i_boActive != m_boActive && clientFlags.inMemory)
    if (CFleeingCrowdManager* manager = Manager()) {
      if (i_boActive)
        manager->RegisterWaypoint(this);
      else
        manager->UnRegisterWaypoint(this);
    }
  m_boActive = i_boActive;
}

// Needs a crowd record. The record survives with its finished mark, which is what keeps
// CreateCharacterData from refilling it.
void CFleeingCrowdWaypoint::FinishCrowd() {
  RemoveCharacterData();
  m_pxCrowdInfo->boCrowdFinished = 1;
}

// Update has checked the manager, record and settings before calling, so they are used untested
// here. The average position is moved in place through the pointer.
void CFleeingCrowdWaypoint::MoveCrowd(float i_fScareDistance) {
  TCROWDINFO* c = m_pxCrowdInfo;
  const _TFEFleeingCrowdWaypointPSD* s = Settings();
  CFleeingCrowdManager* manager = Manager();
  float* at = c->vAverageCrowdPosition;
  switch (c->eCrowdState) {
    case EPSEFLEEING_CROWD_STATE_IDLE:
      bmVanillaRand();
      // The draw's return value is dropped; nine bits of bHoldRand are tested instead. At 30
      // frames a second this starts a wander about 0.6 times a second.
      if (((bHoldRand >> 22) & 0x1FF) > kWanderChances) break;
      c->eCrowdState = EPSEFLEEING_CROWD_STATE_WANDERING;
      // The last waypoint is passed as the one to ignore, so the crowd does not choose the place
      // it last went to. The fall through takes the first step in this same frame.
      m_pxLastWaypoint = manager->QueryNearestFleeWaypoint(at, i_fScareDistance, m_pxLastWaypoint);
      [[fallthrough]];
    case EPSEFLEEING_CROWD_STATE_WANDERING:
      // Ends the wander when there is no destination, when it is no longer listed, or on arrival.
      // The pointer tests must come first, as the move reads the destination's transform. A speed
      // of 300 over a 0.02 second frame is a step of 6.
      if (!m_pxLastWaypoint || !m_pxLastWaypoint->m_pxWaypointData || !m_pxLastWaypoint->transform ||
          MovePointTowardsPoint(at, m_pxLastWaypoint->transform->position, s->crowdWanderSpeed * CFSystem::deltaTSeconds))
        c->eCrowdState = EPSEFLEEING_CROWD_STATE_IDLE;
      break;
    case EPSEFLEEING_CROWD_STATE_FLEEING: {
      if (!m_pxLastWaypoint) {
        FinishCrowd();
        return;
      }
      // The destination is replaced if it was unlisted or has become scary on the way. Nothing is
      // ignored in this query, so the nearest calm waypoint may be one just visited.
      if (!m_pxLastWaypoint->m_pxWaypointData || !m_pxLastWaypoint->transform ||
          manager->IsPositionScary(m_pxLastWaypoint->transform->position, i_fScareDistance))
        m_pxLastWaypoint = manager->QueryNearestFleeWaypoint(at, i_fScareDistance, nullptr);
      if (!m_pxLastWaypoint || !m_pxLastWaypoint->transform) {
        FinishCrowd();
        return;
      }
      if (!MovePointTowardsPoint(at, m_pxLastWaypoint->transform->position, s->crowdFleeSpeed * CFSystem::deltaTSeconds))
        break;
      // Tested before the hide point, so a waypoint marked as both finishes the crowd.
      if (m_pxLastWaypoint->IsEndPoint()) {
        FinishCrowd();
        return;
      }
      c->eCrowdState = m_pxLastWaypoint->IsHidePoint() ? EPSEFLEEING_CROWD_STATE_HIDDEN : EPSEFLEEING_CROWD_STATE_IDLE;
      break;
    }
    default:
      break;
  }
}

void CFleeingCrowdWaypoint::Update() {
  CFWorldNodeRefPoint::Update();
  CFleeingCrowdManager* manager = Manager();
  TCROWDINFO* c = m_pxCrowdInfo;
  const _TFEFleeingCrowdWaypointPSD* s = Settings();
  if (!manager || !c || !s || !c->boLoaded || c->boCrowdFinished) return;
  c->fRunningTime += CFSystem::deltaTSeconds;
  const float scareDistance = s->crowdRadius + kScareMargin;
  // Checked before the state is acted on, so a scare overrides any state, hidden included. With a
  // crowdRadius of 300 the distance is 800. The destination is chosen afresh on every frame the
  // crowd stays scared.
  if (manager->IsPositionScary(c->vAverageCrowdPosition, scareDistance)) {
    c->eCrowdState = EPSEFLEEING_CROWD_STATE_FLEEING;
    m_pxLastWaypoint = manager->QueryNearestFleeWaypoint(c->vAverageCrowdPosition, scareDistance, nullptr);
  }
  MoveCrowd(scareDistance);
  // A hidden crowd is not drawn, so its offsets are left as they are.
  if (c->boCrowdFinished || c->eCrowdState == EPSEFLEEING_CROWD_STATE_HIDDEN) return;
  float bounce = s->idleBounceTime;
  if (c->eCrowdState == EPSEFLEEING_CROWD_STATE_WANDERING) bounce = s->wanderBounceTime;
  if (c->eCrowdState == EPSEFLEEING_CROWD_STATE_FLEEING) bounce = s->fleeBounceTime;
  const float f = bounce * kBounceRate;
  for (unsigned int i = 0; i < c->un32NoofCharacters; ++i) {
    TCROWDSTATE* state = c->apxCharacterState[i];
    if (!state) continue;
    // The absolute sine turns the wave into hops from 0 to 150. A bounce time of 0.05 gives f = 6,
    // a hop about every 0.52 seconds. Adding i shifts each character's phase so they do not hop in
    // step; an f of zero or less keeps them on the ground.
    state->vPositionOffset[1] = f > 0.0f ? fabsf(bmVanillaSinApprox(Reduced(c->fRunningTime * f + (float)i))) * kBobHeight : 0.0f;
    // Sways each character round a circle of radius 100 at 2 radians a second, one round in about
    // 3.14 seconds, again shifted by i.
    const float a = Reduced((float)i + 2.0f * c->fRunningTime);
    state->vPositionOffset[0] = bmVanillaSinApprox(a) * kSwayRadius;
    state->vPositionOffset[2] = bmVanillaCosApprox(a) * kSwayRadius;
  }
}

void CFleeingCrowdWaypoint::PostUpdate() {
  CFWorldNodeRefPoint::PostUpdate();
  CFleeingCrowdManager* manager = Manager();
  TCROWDINFO* c = m_pxCrowdInfo;
  if (!manager || !c || !c->boLoaded || c->boCrowdFinished || c->eCrowdState == EPSEFLEEING_CROWD_STATE_HIDDEN) return;
  for (unsigned int i = 0; i < c->un32NoofCharacters; ++i) {
    const TCROWDSTATE* state = c->apxCharacterState[i];
    if (!state) continue;
    float p[4];
    // The three parts stay separate so that moving the crowd changes one vector: an average x of
    // 1000, a placement of 200 and a sway of -50 draw at 1150.
    for (int k = 0; k < 3; ++k) p[k] = c->vAverageCrowdPosition[k] + state->vRelativePosition[k] + state->vPositionOffset[k];
    p[3] = 1.0f;
    manager->RegisterCharacterForNextRender(p, state->qOrientation, state->eType, c->eCrowdState);
  }
}
