// The rail camera and its node.
#include "CRailCamera.h"

#include "qexp_RailCamera.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CSplineManager.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"

// Moves a camera along a spline by copying the transform that a spline manager carries along it.
// The node finds the manager in its first fixup pass and gives the camera its speed and turning
// factor. Becoming the current camera, or being set up, goes through Reset, which rewinds and
// starts the rail and places the view there. From then on Update lets the base apply the last
// state, reads the rail and homes the orientation towards it. A camera that tracks takes only the
// position from the rail.
CRailCamera::CRailCamera() : CCameraBase("CameraBase"), m_pxSplineManager(nullptr), m_fSpeed(0.0f) {
  m_xTracker.m_factor = 1.0f;
}

void CRailCamera::FollowRail() {
  const CFTransform* t = m_pxSplineManager ? m_pxSplineManager->sourceSplineTrans : nullptr;
  if (!t) return;
  for (int i = 0; i < 3; ++i) m_xNextState.vPosition[i] = t->position[i];
  m_xNextState.vPosition[3] = 1.0f;
  // A tracking camera leaves the homer's aim alone, as its orientation does not come from the
  // rail.
  if (!m_pxCameraFlags.boTrack)
    for (int i = 0; i < 4; ++i) m_xTracker.m_valueAim[i] = t->orientation[i];
}

void CRailCamera::Reset(EChaseCam_ResetState, float) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level)
    for (int i = 0; i < 4; ++i) level->lastCameraPos[i] = m_xCurrentState.vPosition[i];
  if (CSplineManager* rail = m_pxSplineManager) {
    rail->ResetSplineTime(-1.0f);
    rail->SetSpeed(m_fSpeed);
    rail->EnableSplineManager(1);
    FollowRail();
    // Value, aim and next orientation are made equal, so the homer has nothing left to turn and
    // the view does not swing round from its old heading.
    if (!m_pxCameraFlags.boTrack)
      for (int i = 0; i < 4; ++i) m_xNextState.qOrientation[i] = m_xTracker.m_value[i] = m_xTracker.m_valueAim[i];
  }
  // Runs the base's update at once, so the place set above is applied in the same call.
  Update(1.0f);
}

void CRailCamera::SetAsCurrentCamera() {
  Reset(ECHASECAM_RESETSTATE_CUSTOM, 0.0f);
  CCameraBase::SetAsCurrentCamera();
}

void CRailCamera::UnsetAsCurrentCamera() {
  // The base's part runs first, then the rail is stopped so that it does not travel on unseen.
  CCameraBase::UnsetAsCurrentCamera();
  if (m_pxSplineManager) m_pxSplineManager->EnableSplineManager(0);
}

void CRailCamera::SetupCamera(int keep, int initial) {
  const unsigned int wasActive = m_pxCameraFlags.boActive;
  // Reset runs a full update, for which the camera counts as active; the old flag is put back
  // before the base's setup.
  m_pxCameraFlags.boActive = 1;
  Reset(ECHASECAM_RESETSTATE_CUSTOM, 0.0f);
  m_pxCameraFlags.boActive = wasActive;
  CCameraBase::SetupCamera(keep, initial);
}

// The state worked out here is applied by the next update.
void CRailCamera::Update(float dt) {
  CCameraBase::Update(dt);
  if (!m_pxSplineManager) return;
  FollowRail();
  if (m_pxCameraFlags.boTrack) return;
  // The homer uses the system's frame time, not dt, so the 1.0 that Reset passes does not affect
  // the turn.
  m_xTracker.Update(CFSystem::deltaT60ths);
  for (int i = 0; i < 4; ++i) m_xNextState.qOrientation[i] = m_xTracker.m_value[i];
}

// --- The node ---

float RailCameraSpeed(const CECRailCamera& s, float length) {
  // A spline 3000 long with a travel time of 6 gives a speed of 500. The test for a time above 0
  // keeps the division valid.
  if (!s.timeTravel) return s.travelSpeed;
  if (s.travelTime > 0.0f) return length / s.travelTime;
  bkPrintf("CRailCameraNode: *** WARNING travel time %g is not above 0; the travel speed %g is used\n",
           (double)s.travelTime, (double)s.travelSpeed);
  return s.travelSpeed;
}

void CRailCameraNode::ParseNode(CFMode_World* world) {
  CCameraBaseNode::ParseNode(world);
  nodeFlags.enabled = 0;
  m_pxRailCamera = camera ? dynamic_cast<CRailCamera*>(camera) : nullptr;
}

CFCamera* CRailCameraNode::CreateCamera() { return new ("File", 0, 0x1001) CRailCamera(); }

void CRailCameraNode::PostLoadFixup(CFMode_World* world, int passNumber) {
  CCameraBaseNode::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  m_pxEntityInfoRail = entityClass ? dynamic_cast<CECRailCamera*>(entityClass) : nullptr;
  m_pxRailCamera = camera ? dynamic_cast<CRailCamera*>(camera) : nullptr;
  CRailCamera* c = m_pxRailCamera;
  const CECRailCamera* s = m_pxEntityInfoRail;
  if (!c || !s) return;
  CFWorldNode* node = s->spline.Node();
  CSplineManager* rail = node ? dynamic_cast<CSplineManager*>(node) : nullptr;
  // If the entity names no spline manager, the camera has no rail and its Update does only the
  // base's work.
  if (!rail) return;
  c->m_pxSplineManager = rail;
  // The camera keeps the speed as well, because Reset hands it to the rail again at each restart.
  c->m_fSpeed = RailCameraSpeed(*s, rail->length);
  rail->SetSpeed(c->m_fSpeed);
  c->m_xTracker.m_factor = s->orientationSpeed;
}

CFWorldNode* NodeFactory_CRailCameraNode() { return new ("File", 0, 0x1001) CRailCameraNode(); }
