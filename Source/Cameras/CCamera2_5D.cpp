// The 2.5D camera and its node.
#include "CCamera2_5D.h"

#include "CameraFade.h"
#include "qexp_Camera2_5D.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/SweptVolumeCollision.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

// The track point follows the character by this much of the way per update.
static const float kTrackFollow = 0.05f;

CCamera2_5D::CCamera2_5D()
    : CCameraBase("CameraBase"), m_boFlipSide(0), m_fDistanceFromNode(0.0f), m_fCameraHeight(0.0f), m_fTargetYOffset(0.0f) {
  for (int i = 0; i < 4; ++i) {
    // Points carry w = 1, and the orientation offset starts as the identity quaternion, so neither
    // offset changes the view until it is set.
    m_vTrackPosition[i] = m_vLookAtPosition[i] = m_vCameraRelativeOffset[i] = i == 3 ? 1.0f : 0.0f;
    m_qOrientationOffset[i] = i == 3 ? 1.0f : 0.0f;
  }
  m_xDistanceScale.Init(1.0f, 1.0f, 1.0f, 1.0f);
}

static CPropMainCharacter* MainCharacter() { return g_globalData.m_axMainCharacters[0]; }

// Works from the main character, not from the camera's target: the side offset comes from the
// spline direction, then the camera point and the look-at point are both built on the smoothed
// track point. With no main character the next state stays as it was.
void CCamera2_5D::SetCameraPosition(float f) {
  const CPropMainCharacter* c = MainCharacter();
  if (!c) return;
  float d[4] = {c->m_vLastSplineOri[0][0], c->m_vLastSplineOri[0][1], c->m_vLastSplineOri[0][2], 1.0f};
  if (c->m_boLaunched && c->m_boUseJumpCamera) {
    float q[4];
    bmVanillaQuatLerp(q, c->m_qLaunchStartOri, c->m_qLaunchEndOri, c->m_fLaunchCycle);
    bmVanillaQuatToDirection(d, q, nullptr);
  }
  const float s = m_xDistanceScale.m_value;
  const float side = (m_boFlipSide ? -1.0f : 1.0f) * m_fDistanceFromNode * s;
  // The direction turned a quarter in the horizontal plane: for d = (0, 0, 1) and a distance of 5
  // the offset is (-5, 0, 0), or (5, 0, 0) with the side flipped. The height of d is ignored.
  const float S[3] = {-d[2] * side, 0.0f, d[0] * side};
  // f is a share of the remaining gap per call, not per unit of time: at 0.05 a gap of 10 becomes
  // 9.5. At 1 the point lands on the spline at once.
  bmVanillaVectorLerp(m_vTrackPosition, m_vTrackPosition, c->m_vLastSplinePos[0], f);
  m_vTrackPosition[3] = 1.0f;
  float C[4];
  for (int i = 0; i < 3; ++i) C[i] = m_vTrackPosition[i] + S[i];
  C[1] += m_fCameraHeight * s;
  C[3] = 1.0f;
  for (int i = 0; i < 3; ++i) m_vLookAtPosition[i] = m_vTrackPosition[i];
  m_vLookAtPosition[1] += m_fTargetYOffset * s;
  m_vLookAtPosition[3] = 1.0f;
  // Points from the look-at point back to the camera, and the orientation is built from that
  // direction.
  float view[4] = {C[0] - m_vLookAtPosition[0], C[1] - m_vLookAtPosition[1], C[2] - m_vLookAtPosition[2], 1.0f};
  bmVanillaVectorNorm(view, view);
  float q[4];
  bmVanillaDirectionToQuat(q, view, (const float*)nullptr);
  bmVanillaQuatNorm(q, q);
  float offset[4];
  // The offset is turned into the camera's own axes and added after the orientation is fixed, so
  // it slides the view sideways, up or along without turning it back to the look-at point.
  bmVanillaQuatRotateVector2(offset, q, m_vCameraRelativeOffset);
  for (int i = 0; i < 3; ++i) m_xNextState.vPosition[i] = C[i] + offset[i];
  m_xNextState.vPosition[3] = 1.0f;
  bmVanillaQuatMultiply(m_xNextState.qOrientation, m_qOrientationOffset, q);
}

// The order matters: the sight line is traced from the next state that SetCameraPosition has just
// written. The distance scale moves last, by the system's frame time and not by dt, so a new scale
// shows from the next update.
void CCamera2_5D::Update(float dt) {
  SetCameraPosition(kTrackFollow);
  CheckCameraLOS();
  CCameraBase::Update(dt);
  m_xDistanceScale.Update(CFSystem::deltaT60ths);
}

int CCamera2_5D::TraceFadeRay(const float* start, const float* end, CSweptVolumeCollisioninfo* hits, int maxHits) {
  // The target counts as a node only while boTrackTypeNode is set; otherwise, or when it is no
  // simulation object with a main body, the trace gets a null body.
  CFWorldNode* node = m_pxCameraFlags.boTrackTypeNode ? m_pxTarget : nullptr;
  const CFWorldNodeSimulationObject* body = node ? dynamic_cast<const CFWorldNodeSimulationObject*>(node) : nullptr;
  return CameraTraceRay(start, end, hits, maxHits, body && body->mainBodyPtr ? *body->mainBodyPtr : nullptr);
}

void CCamera2_5D::CheckCameraLOS() {
  if (!g_globalData.m_pxCurrentLevel) return;
  CSweptVolumeCollisioninfo hit;
  // At most one hit is asked for per update, on the line from the camera to the look-at point.
  CameraFadeHits(&hit, TraceFadeRay(m_xNextState.vPosition, m_vLookAtPosition, &hit, 1));
}

void CCamera2_5D::SetupCameraBasedOnPosition() {
  // With the track point already on the spline, the 0.05 step inside Update finds no gap left to
  // close.
  SetCameraPosition(1.0f);
  // The active flag is forced on for this one update and then put back, so setting up an inactive
  // camera does not leave it active.
  const unsigned int wasActive = m_pxCameraFlags.boActive;
  m_pxCameraFlags.boActive = 1;
  Update(1.0f);
  m_pxCameraFlags.boActive = wasActive;
  SetCurrentRoomAndSectorBasedOnOffsetFromTarget();
}

void CCamera2_5D::SetTarget(CFWorldNode* node) {
  CCameraBase::SetTarget(node);
  if (!node || !node->transform) return;
  // The node's position lasts only while there is no main character: SetCameraPosition(1.0f)
  // otherwise moves the track point on to the character's spline point.
  for (int i = 0; i < 4; ++i) m_vTrackPosition[i] = node->transform->position[i];
  SetCameraPosition(1.0f);
}

void CCamera2_5D::SetAsCurrentCamera() {
  CCameraBase::SetAsCurrentCamera();
  SetupCameraBasedOnPosition();
}

void CCamera2_5D::SetupCamera(int keep, int initial) {
  if (const float* p = TargetPosition())
    for (int i = 0; i < 3; ++i) m_vTrackPosition[i] = p[i];
  SetCameraPosition(1.0f);
  const unsigned int wasActive = m_pxCameraFlags.boActive;
  m_pxCameraFlags.boActive = 1;
  Update(1.0f);
  m_pxCameraFlags.boActive = wasActive;
  CCameraBase::SetupCamera(keep, initial);
}

// State and angle are ignored. The level's last camera position is first the current one, then the
// target's if a node is tracked, preferring its next transform to the present one.
void CCamera2_5D::Reset(EChaseCam_ResetState, float) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level)
    for (int i = 0; i < 4; ++i) level->lastCameraPos[i] = m_xCurrentState.vPosition[i];
  m_pxCameraFlags.boTrack = 0;
  CFWorldNode* node = m_pxCameraFlags.boTrackTypeNode ? m_pxTarget : nullptr;
  const CFTransform* next = node ? (node->nextTransform ? node->nextTransform : node->transform) : nullptr;
  if (next) {
    for (int i = 0; i < 3; ++i) m_xNextState.vPosition[i] = next->position[i];
    if (level)
      for (int i = 0; i < 3; ++i) level->lastCameraPos[i] = next->position[i];
  }
  m_xNextState.vPosition[3] = 1.0f;
  UpdateTransform(1.0f);
  // Replaces the target's position, used above as a first placement, with the side-on view when
  // there is a main character.
  SetupCameraBasedOnPosition();
}

// --- The node ---

CFCamera* CCamera2_5DNode::CreateCamera() { return new ("File", 0, 0x1001) CCamera2_5D(); }

void CCamera2_5DNode::PostLoadFixup(CFMode_World* world, int passNumber) {
  CCameraBaseNode::PostLoadFixup(world, passNumber);
  // The base runs on every pass, but the entity class values are copied only on the first, so
  // later passes do not overwrite changes made since.
  if (passNumber != fFirstFixupPassNumber) return;
  CCamera2_5D* c = Camera2_5D();
  const CECCamera2_5D* s = entityClass ? dynamic_cast<const CECCamera2_5D*>(entityClass) : nullptr;
  // Without a camera or a matching entity class the constructor's zero distance and heights stay.
  if (!c || !s) return;
  c->m_boFlipSide = s->flipSides ? 1 : 0;
  c->m_fDistanceFromNode = s->distanceFromNode;
  c->m_fCameraHeight = s->cameraHeight;
  c->m_fTargetYOffset = s->targetYOffset;
}

CFWorldNode* NodeFactory_CCamera2_5DNode() { return new ("File", 0, 0x1001) CCamera2_5DNode(); }
