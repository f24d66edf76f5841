// The LAN camera and its node.
#include "CLANCamera.h"

#include <math.h>

#include "CameraFade.h"
#include "qexp_LANCamera.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/SweptVolumeCollision.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"

// Places a camera on the line from its target through a second, in-focus node, and fades what
// stands in between or too close. The two nodes are followed through pointers into their
// transforms, which SetTarget and SetInFocusTarget set and UpdateNewPosition reads in each update.
// Each update first lets the base apply the state worked out before, then computes the next one
// and runs both fade checks against that new place. SetupCamera turns this order round, so that
// the view is placed at once. The node supplies the in-focus node, distance and pitch in its first
// fixup pass.
static const float kDegreesToRadians = 0.017453292f;
static const float kPi = 3.14159265f;
static const int kVisibilityHits = 8;
// Added to the near clip distance for the fade sphere: with a near distance of 10 the radius is
// 14, so props are caught just before the near plane cuts into them.
static const float kCollisionRadiusMargin = 4.0f;

CLANCamera::CLANCamera()
    : CCameraBase("CameraBase"),
      m_pxInFocusTarget(nullptr),
      m_fDefaultDistance(0.0f),
      m_fDefaultXAngle(0.0f),
      m_boAngleBelowTarget(0) {}

// Keeps pointers, not copies, so a moving node is followed without further calls, but the
// transform must outlive the info. A node without a transform gives null pointers, which
// UpdateNewPosition takes as nothing to do.
static void PointAt(CTargetInfo& info, CFWorldNode* node) {
  CFTransform* t = node ? node->transform : nullptr;
  info.pvPosition = t ? t->position : nullptr;
  info.pqOrientation = t ? t->orientation : nullptr;
}

void CLANCamera::SetTarget(CFWorldNode* node) {
  // The test comes before the base's call, while m_pxTarget is still the old target.
  if (node && node != m_pxTarget) PointAt(m_xTargetInfo, node);
  CCameraBase::SetTarget(node);
}

void CLANCamera::SetInFocusTarget(CFWorldNode* node) {
  if (!node) return;
  m_pxInFocusTarget = node;
  PointAt(m_xInFocusTargetInfo, node);
}

void CLANCamera::Update(float dt) {
  CCameraBase::Update(dt);
  UpdateNewPosition(dt);
  CheckVisibilityFadeOff();
  CheckCollisionFadeOff();
}

void CLANCamera::UpdateNewPosition(float) {
  const float* T = m_xTargetInfo.pvPosition;
  const float* F = m_xInFocusTargetInfo.pvPosition;
  if (!T || !F || !m_pxInFocusTarget) return;
  // The anchor at the target's height keeps the heading horizontal.
  const float A[4] = {F[0], T[1], F[2], 1.0f};
  float d[4] = {A[0] - T[0], A[1] - T[1], A[2] - T[2], 1.0f};
  bmVanillaVectorNorm(d, d);
  float q[4];
  bmVanillaDirectionToQuat(q, d, (const float*)nullptr);
  for (int i = 0; i < 4; ++i) m_xNextState.qOrientation[i] = q[i];
  float turn[4], q2[4];
  bmVanillaQuatYRotation(turn, kPi);
  bmVanillaQuatMultiply(q2, q, turn);
  // The entity's angle is in degrees, and the flag picks the side. With an angle of 30, a distance
  // of 500 and the anchor 300 from the target, the camera ends 433 beyond the anchor, 733 from the
  // target, and 250 off the target's height.
  const float pitch = m_fDefaultXAngle * kDegreesToRadians * (m_boAngleBelowTarget ? 1.0f : -1.0f);
  const float z[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float v[4];
  bmVanillaVectorRotateX(v, z, pitch);
  v[3] = 1.0f;
  bmVanillaQuatRotateVector(q2, v);
  for (int i = 0; i < 3; ++i) m_xNextState.vPosition[i] = A[i] + v[i] * m_fDefaultDistance;
  m_xNextState.vPosition[3] = 1.0f;
  cameraTransform.position[3] = 1.0f;
  // This direction runs from the target to the camera, against the line of sight, because that is
  // the axis the orientation is built from.
  float look[4] = {m_xNextState.vPosition[0] - T[0], m_xNextState.vPosition[1] - T[1],
                   m_xNextState.vPosition[2] - T[2], 1.0f};
  bmVanillaVectorNorm(look, look);
  bmVanillaDirectionToQuat(m_xNextState.qOrientation, look, (const float*)nullptr);
}

int CLANCamera::TraceFadeRay(const float* start, const float* end, CSweptVolumeCollisioninfo* hits, int maxHits) {
  return CameraTraceRay(start, end, hits, maxHits, nullptr);
}

int CLANCamera::TraceFadeSphere(const float* centre, float radius, CSweptVolumeCollisioninfo* hits, int maxHits) {
  return CameraTraceSphere(centre, radius, hits, maxHits);
}

void CLANCamera::CheckVisibilityFadeOff() {
  const float* T = m_xTargetInfo.pvPosition;
  if (!T) return;
  CSweptVolumeCollisioninfo hits[kVisibilityHits];
  // The ray runs from the place just worked out, not the one on screen, so fading starts for the
  // view that comes next.
  CameraFadeHits(hits, TraceFadeRay(m_xNextState.vPosition, T, hits, kVisibilityHits));
}

void CLANCamera::CheckCollisionFadeOff() {
  CSweptVolumeCollisioninfo hit;
  CameraFadeHits(&hit, TraceFadeSphere(m_xNextState.vPosition, clipNearDist + kCollisionRadiusMargin, &hit, 1));
}

void CLANCamera::SetupCamera(int keep, int initial) {
  const unsigned int wasActive = m_pxCameraFlags.boActive;
  m_pxCameraFlags.boActive = 1;
  // The place is worked out before the base's update, so it is applied now instead of one update
  // later. The active flag is raised only around these calls, and a camera that was inactive stays
  // so.
  UpdateNewPosition(1.0f);
  CCameraBase::Update(1.0f);
  m_pxCameraFlags.boActive = wasActive;
  CCameraBase::SetupCamera(keep, initial);
}

void CLANCamera::Reset(EChaseCam_ResetState, float) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // The level gets the position held before the reset; the new place goes into the next state
  // only.
  if (level)
    for (int i = 0; i < 4; ++i) level->lastCameraPos[i] = m_xCurrentState.vPosition[i];
  UpdateNewPosition(1.0f);
}

// --- The node ---

void CLANCameraNode::ParseNode(CFMode_World* world) {
  CCameraBaseNode::ParseNode(world);
  nodeFlags.enabled = 0;
}

CFCamera* CLANCameraNode::CreateCamera() { return new ("File", 0, 0x1001) CLANCamera(); }

void CLANCameraNode::PostLoadFixup(CFMode_World* world, int passNumber) {
  CCameraBaseNode::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  CLANCamera* c = LANCamera();
  const CECLANCamera* s = entityClass ? dynamic_cast<const CECLANCamera*>(entityClass) : nullptr;
  // Both the camera and its settings are needed; otherwise the in-focus node stays null and
  // UpdateNewPosition leaves the state alone.
  if (!c || !s) return;
  c->SetInFocusTarget(s->infocusTarget.Node());
  c->m_fDefaultDistance = s->distance;
  c->m_boAngleBelowTarget = s->xAngleBelowTarget ? 1 : 0;
  c->m_fDefaultXAngle = s->xAngle;
}

CFWorldNode* NodeFactory_CLANCameraNode() { return new ("File", 0, 0x1001) CLANCameraNode(); }
