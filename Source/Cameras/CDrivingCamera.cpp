// The driving camera, its temporary accuracy change and its node.
#include "CDrivingCamera.h"

#include <math.h>
#include <string.h>

#include "qexp_DrivingCamera.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "Game/SweptVolumeCollision.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// The wall ray starts this far above the car.
static const float kWallRayRise = 50.0f;
// The entity's accuracies are per fifth of the smoothing step.
static const float kAccuracyScale = 0.2f;

/// The accuracy of the current camera when it is a driving camera, else 0.
static float CurrentCameraAccuracy() {
  // The temporary change never writes m_fAngularAccuracy, so this is the camera's own setting even
  // while a change runs.
  const CDrivingCamera* camera = fCurrentCamera ? dynamic_cast<const CDrivingCamera*>(fCurrentCamera) : nullptr;
  return camera ? camera->m_fAngularAccuracy : 0.0f;
}

/// 1 - (1 - k)^dt60: a per-sixtieth factor over this frame.
static float Ease(float k) { return 1.0f - HomerPow(1.0f - k, CFSystem::deltaT60ths); }

// --- The accuracy change ---------------------------------------------------------------------------------

CDrivingCameraLerpChange::CDrivingCameraLerpChange() { m_fOriginalLerp = m_fCurrentLerp = CurrentCameraAccuracy(); }

// The start value is the accuracy reached so far, so a change begun in the middle of another goes
// on from there without a jump. The three times are in seconds, as Update adds deltaTSeconds.
void CDrivingCameraLerpChange::InitCameraLerp(float fTimeToNew, float fTimeInNew, float fTimeOutOfNew, float fNewLerp) {
  m_eDrivingLerpType = EDRIVING_LERP_MOVING_TO_NEW;
  m_fNewLerp = fNewLerp;
  m_fOriginalLerp = m_fCurrentLerp;
  m_fTimeToGetToNew = fTimeToNew;
  m_fTimeAtNew = fTimeInNew;
  m_fTimeToReturnToOrig = fTimeOutOfNew;
  m_fCurrentTime = 0.0f;
}

void CDrivingCameraLerpChange::Update() { m_fCurrentTime += CFSystem::deltaTSeconds; }

// Reads the clock but does not advance it, so Update has to run first in each frame. At most one
// phase ends per call, and time left over is dropped because the clock restarts at 0.
float CDrivingCameraLerpChange::GetLerp() {
  switch (m_eDrivingLerpType) {
    case EDRIVING_LERP_MOVING_TO_NEW:
      // A time of 0 takes this branch at once, which also keeps the division below from meeting a
      // zero.
      if (m_fCurrentTime >= m_fTimeToGetToNew) {
        m_fCurrentLerp = m_fNewLerp;
        m_eDrivingLerpType = EDRIVING_LERP_STAYING_IN_NEW;
        m_fCurrentTime = 0.0f;
      } else {
        // From 2 to 6 over 2 seconds, half a second in: 2 + 4 * 0.5 / 2 = 3.
        m_fCurrentLerp = m_fOriginalLerp + (m_fNewLerp - m_fOriginalLerp) * m_fCurrentTime / m_fTimeToGetToNew;
      }
      break;
    case EDRIVING_LERP_STAYING_IN_NEW:
      if (m_fCurrentTime >= m_fTimeAtNew) {
        m_eDrivingLerpType = EDRIVING_LERP_RETURNING_TO_OLD;
        m_fCurrentTime = 0.0f;
        // The value to return to is read again here, so the way back ends at the accuracy the
        // current camera has now, not at the one the change started from.
        m_fOriginalLerp = CurrentCameraAccuracy();
      }
      break;
    case EDRIVING_LERP_RETURNING_TO_OLD:
      if (m_fCurrentTime >= m_fTimeToReturnToOrig) {
        m_fCurrentLerp = m_fOriginalLerp;
        m_eDrivingLerpType = EDRIVING_LERP_FINISHED;
        m_fCurrentTime = 0.0f;
      } else {
        // The same blend run backwards: from 6 to 2 over 4 seconds, one second in, 2 + 4 * 0.75 =
        // 5.
        m_fCurrentLerp =
            m_fOriginalLerp + (m_fNewLerp - m_fOriginalLerp) * (1.0f - m_fCurrentTime / m_fTimeToReturnToOrig);
      }
      break;
    default:
      m_fCurrentLerp = m_fOriginalLerp;
      break;
  }
  return m_fCurrentLerp;
}

// --- The camera ------------------------------------------------------------------------------------------

CDrivingCamera::CDrivingCamera() : CCameraBase("CameraBase") {}

// The camera owns its accuracy change, which is deleted here or in Update once finished.
CDrivingCamera::~CDrivingCamera() { delete m_pxCameraLerp; }

// Returns 0 and leaves o_vImpact untouched without a level or a hit. On a hit only x, y and z are
// written, so the caller keeps its own fourth component.
int CDrivingCamera::TraceWallRay(const float* start, const float* end, float* o_vImpact) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return 0;
  const CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  _TBBody* body = player ? player->Body() : nullptr;
  const unsigned int groups = player ? (unsigned int)player->collisionGroups : 0u;
  const float direction[4] = {end[0] - start[0], end[1] - start[1], end[2] - start[2], 1.0f};
  CSweptVolumeCollisioninfo hit;
  memset(&hit, 0, sizeof hit);
  if (!level->TraceRayIntoWorld(start, direction, &hit, 1, body, 0, 0, groups)) return 0;
  for (int i = 0; i < 3; ++i) o_vImpact[i] = hit.xCollisionInfo.impact[i];
  return 1;
}

void CDrivingCamera::Update(float dt) {
  // The target is taken over only while no track node is set; a later change of target does not
  // replace it.
  if (!m_pxTrackNode) m_pxTrackNode = m_pxTarget;
  const CFTransform* car = m_pxTrackNode ? m_pxTrackNode->transform : nullptr;
  if (!car) {
    CCameraBase::Update(dt);
    return;
  }
  float accuracy = m_fAngularAccuracy;
  if (m_pxCameraLerp) {
    m_pxCameraLerp->Update();
    accuracy = m_pxCameraLerp->GetLerp();
    // The finishing call has already returned the original value, so the change can go now and the
    // next frame reads m_fAngularAccuracy directly.
    if (m_pxCameraLerp->m_eDrivingLerpType == EDRIVING_LERP_FINISHED) {
      delete m_pxCameraLerp;
      m_pxCameraLerp = nullptr;
    }
  }
  const float* p = car->position;
  const float target[3] = {p[0], p[1] + m_fDrivingTargetHeight, p[2]};
  // Only the horizontal distance is homed; the height is set outright further down.
  const float dx = m_xCurrentState.vPosition[0] - target[0], dz = m_xCurrentState.vPosition[2] - target[2];
  const float h = sqrtf(dx * dx + dz * dz);
  float d = m_fDistanceFromCar;
  if (!m_boReset) {
    // With an accuracy of 0.5 the factor is 0.1 per sixtieth: at 600 from the car and a set
    // distance of 500, one sixtieth gives 590 and two give 581, whatever the frame split.
    const float f = Ease(m_fDistAccuracy * kAccuracyScale);
    d = h * (1.0f - f) + m_fDistanceFromCar * f;
  }
  float forward[4], qF[4], qV[4];
  bmVanillaQuatToForwardVector(forward, car->orientation);
  forward[3] = 1.0f;
  bmVanillaVectorNorm(forward, forward);
  bmVanillaDirectionToQuat(qF, forward, (const float*)nullptr);
  // The view is built in the heading's own frame, as the height difference over the distance d,
  // and joined with the heading below. Heights of 200 and 100 at d = 300 give a slope of 100 over
  // 300.
  float view[4] = {0.0f, m_fDrivingCameraHeight - m_fDrivingTargetHeight, -d, 1.0f};
  bmVanillaVectorNorm(view, view);
  bmVanillaDirectionToQuat(qV, view, (const float*)nullptr);
  // The flag is cleared only here because the distance above depends on it too; a reset takes both
  // distance and heading without easing.
  if (m_boReset) {
    memcpy(m_vPrevOrientation, qF, sizeof qF);
    m_boReset = 0;
  } else {
    bmVanillaQuatLerp(m_vPrevOrientation, m_vPrevOrientation, qF, Ease(accuracy * kAccuracyScale));
  }
  float D[4];
  bmVanillaQuatToDirection(D, m_vPrevOrientation, nullptr);
  float P[4] = {p[0] + D[0] * d, p[1] + D[1] * d + m_fDrivingCameraHeight, p[2] + D[2] * d, 1.0f};
  float orientation[4];
  bmVanillaQuatMultiply(orientation, qV, m_vPrevOrientation);
  const float start[4] = {p[0], p[1] + kWallRayRise, p[2], 1.0f};
  float impact[4];
  // A hit moves the position only; the orientation stays the one for the unblocked place.
  if (TraceWallRay(start, P, impact))
    for (int i = 0; i < 3; ++i) P[i] = impact[i];
  memcpy(m_xNextState.vPosition, P, sizeof P);
  memcpy(m_xNextState.qOrientation, orientation, sizeof orientation);
  // The base's update comes last, after the next state has been filled with this frame's place.
  CCameraBase::Update(dt);
}

// --- The node --------------------------------------------------------------------------------------------

CFCamera* CDrivingCameraNode::CreateCamera() { return new ("File", 0, 0x1001) CDrivingCamera(); }

void CDrivingCameraNode::PostLoadFixup(CFMode_World* world, int passNumber) {
  CCameraBaseNode::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  CDrivingCamera* c = DrivingCamera();
  const CECDrivingCamera* s = entityClass ? dynamic_cast<const CECDrivingCamera*>(entityClass) : nullptr;
  if (!c) return;
  // Without entity settings the camera keeps the values it has, but the reset below is still asked
  // for.
  if (s) {
    c->m_fDistanceFromCar = s->distanceFromCar;
    c->m_fDrivingCameraHeight = s->cameraHeight;
    c->m_fDrivingTargetHeight = s->targetHeight;
    c->m_fDistAccuracy = s->distanceTrackAccuracy;
    c->m_fAngularAccuracy = s->angularTrackAccuracy;
  }
  c->m_boReset = 1;
}

CFWorldNode* NodeFactory_CDrivingCameraNode() { return new ("File", 0, 0x1001) CDrivingCameraNode(); }
