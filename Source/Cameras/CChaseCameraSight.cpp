// The chase camera's sight lines, collision, distance modifier, control locks and camera hints.
#include <math.h>

#include "CChaseCamera.h"
#include "CTriggerBoxCameraHint.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/SweptVolumeCollision.h"
#include "Game/UtilMaths.h"
#include "Props/CPropBase.h"
#include "bCollision/collision.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

// --- Tuning ---
static const float kSightRaise = 80.0f;
static const float kAvoidSpeedY = 0.025f, kAvoidSpeedX = 0.25f;
static const float kAvoidAngle = 1.5f;
static const float kLOSLockSeconds = 1.5f;
static const int kCollisionPasses = 8;
static const float kSurfaceGap = 0.2f;
static const float kCollisionSeconds = 1.5f;
static const float kPullInRate = 0.025f, kPushOutRate = 0.005f;
static const float kMinDistanceModifier = 0.55f;
static const float kFadeTime = 0.25f;
static const float kDegreesToRadians = 0.017453292f;
static const float kPi = 3.1415927f;
// Pitch and heading speeds of the hint speeds (slow, normal, fast, very fast).
static const float kHintXSpeeds[EPSECAMERA_HINT_SPEED_NOOF_ENTRIES] = {0.05f, 0.025f, 0.25f, 0.8f};
static const float kHintYSpeeds[EPSECAMERA_HINT_SPEED_NOOF_ENTRIES] = {0.005f, 0.025f, 0.25f, 0.8f};
static const float kHintOtherSpeed = 0.025f;

// The target's collision groups, which the camera's queries ignore.
static unsigned int TargetGroups(const CChaseCamera& c) {
  // m_pxTarget is read only while the flags say a node is being tracked. A target that is no
  // simulation object yields 0, so no group is ignored.
  CFWorldNode* node = c.m_pxCameraFlags.boTrackTypeNode ? c.m_pxTarget : nullptr;
  const CFWorldNodeSimulationObject* object = node ? dynamic_cast<const CFWorldNodeSimulationObject*>(node) : nullptr;
  return object ? (unsigned int)object->collisionGroups : 0u;
}

// Takes an end point and passes on the unnormalised difference, so the direction carries the
// length of the segment. Without a level it returns 0, which CheckCameraLOS reads as a clear line.
int CChaseCamera::TraceSightLine(const float* start, const float* end, CSweptVolumeCollisioninfo* hit) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return 0;
  const float direction[4] = {end[0] - start[0], end[1] - start[1], end[2] - start[2], 1.0f};
  return (int)level->TraceRayIntoWorld(start, direction, hit, 1, m_xLookAtInfo.pxBody, 0, 0, TargetGroups(*this));
}

// Unlike TraceSightLine this takes a displacement, not an end point. No level or no room for hits
// counts as no contact.
int CChaseCamera::TraceSphere(const float* start, const float* motion, float radius, CSweptVolumeCollisioninfo* hits,
                              int maxHits) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || maxHits <= 0) return 0;
  USweptVolumeData sphere = {};
  for (int i = 0; i < 3; ++i) sphere.sphere.centre[i] = start[i];
  sphere.sphere.centre[3] = 1.0f;
  sphere.sphere.radius = radius;
  return (int)level->TraceVolumeIntoWorld(EBBODY_SPHERE, &sphere, motion, hits, (unsigned int)maxHits, 1,
                                          m_xLookAtInfo.pxBody, 0, 0, TargetGroups(*this));
}

// A hit on a prop that fades in front of the camera: the prop fades and the hit does not count.
static bool FadesAway(const CSweptVolumeCollisioninfo& hit) {
  // Testing has a side effect, as it starts the prop's fade. Call it only after a trace has
  // reported a hit, because it reads the hit record.
  CPropBase* prop = hit.pxSimObject;
  if (!prop || !prop->m_boFadeInFrontOfCamera) return false;
  prop->FadeCameraAlpha(1, kFadeTime);
  return true;
}

// Nonzero lock values are stored as 1. The centre direction, or the "none" value
// ECHASECAM_DIRECTION_NOOF, changes nothing.
void CChaseCamera::LockControls(EChaseCam_Direction direction, int lock) {
  const unsigned int v = lock ? 1 : 0;
  switch (direction) {
    case ECHASECAM_DIRECTION_LEFT: m_pxChaseCamFlags.boManualLockLeft = v; break;
    case ECHASECAM_DIRECTION_RIGHT: m_pxChaseCamFlags.boManualLockRight = v; break;
    case ECHASECAM_DIRECTION_UP: m_pxChaseCamFlags.boManualLockUp = v; break;
    case ECHASECAM_DIRECTION_DOWN: m_pxChaseCamFlags.boManualLockDown = v; break;
    default: break;
  }
}

// --- Sight lines ---

void CChaseCamera::CheckCameraLOS(float) {
  // Casts one ray per direction plus a centre ray from the camera to a point raised above the
  // target. The first side to be blocked then decides which way the camera is turned, which
  // control is locked and which hint axis is held off. Without a target point nothing changes, the
  // timers and locks included.
  TChaseCamFlags& f = m_pxChaseCamFlags;
  float T[4];
  if (!TargetPoint(T, m_fTargetHeightOffset + kSightRaise)) return;
  const float* C = m_xPosition.m_value;
  float d[3], side[3];
  // d runs from the target to the camera. With up (0,1,0) and the camera on the +z side of the
  // target, d x up points to -x, so the right ray shifts to -x and the left ray to +x. The up and
  // down rays below shift along the Y component directly.
  for (int i = 0; i < 3; ++i) d[i] = C[i] - T[i];
  // side = d x up
  side[0] = d[1] * m_vUpVector[2] - d[2] * m_vUpVector[1];
  side[1] = d[2] * m_vUpVector[0] - d[0] * m_vUpVector[2];
  side[2] = d[0] * m_vUpVector[1] - d[1] * m_vUpVector[0];
  const float r = CameraRadius();
  const float sideLength = sqrtf(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
  // The offsets are one radius at the camera and two at the target, so the rays spread towards the
  // target: a radius of 10 gives 10 and 20. When d is parallel to up the cross product is zero;
  // the offsets then stay zero, which avoids a division by zero and lays both side rays on the
  // centre ray.
  float s1[3] = {0, 0, 0}, s2[3] = {0, 0, 0};
  if (sideLength > 0.0f)
    for (int i = 0; i < 3; ++i) s1[i] = side[i] / sideLength * r, s2[i] = side[i] / sideLength * 2.0f * r;
  float starts[ECHASECAM_DIRECTION_NOOF][4], ends[ECHASECAM_DIRECTION_NOOF][4];
  for (int ray = 0; ray < ECHASECAM_DIRECTION_NOOF; ++ray)
    for (int i = 0; i < 4; ++i) starts[ray][i] = C[i], ends[ray][i] = T[i];
  for (int i = 0; i < 3; ++i) {
    starts[ECHASECAM_DIRECTION_LEFT][i] -= s1[i];
    ends[ECHASECAM_DIRECTION_LEFT][i] -= s2[i];
    starts[ECHASECAM_DIRECTION_RIGHT][i] += s1[i];
    ends[ECHASECAM_DIRECTION_RIGHT][i] += s2[i];
  }
  starts[ECHASECAM_DIRECTION_UP][1] += r;
  ends[ECHASECAM_DIRECTION_UP][1] += 2.0f * r;
  starts[ECHASECAM_DIRECTION_DOWN][1] -= r;
  ends[ECHASECAM_DIRECTION_DOWN][1] -= 2.0f * r;
  bool blocked[ECHASECAM_DIRECTION_NOOF];
  int noBlocked = 0;
  for (int ray = 0; ray < ECHASECAM_DIRECTION_NOOF; ++ray) {
    CSweptVolumeCollisioninfo hit;
    // The order matters: hit is examined only when the trace reported something. A prop that can
    // fade is faded and leaves the ray unblocked.
    blocked[ray] = TraceSightLine(starts[ray], ends[ray], &hit) > 0 && !FadesAway(hit);
    if (!blocked[ray]) continue;
    ++noBlocked;
    // Latches the first blocked side and keeps it over later calls until every ray is clear, so
    // the camera does not change its mind halfway round an obstacle. If several sides become
    // blocked in one call, the lowest enum value wins. The centre ray is never latched, as it
    // gives no side to turn from.
    if (m_eFirstLOSToCollide == ECHASECAM_DIRECTION_NOOF && ray != ECHASECAM_DIRECTION_CENTER)
      m_eFirstLOSToCollide = (EChaseCam_Direction)ray;
  }
  f.boNoLOS = noBlocked == ECHASECAM_DIRECTION_NOOF;
  f.boLOSRotateY = f.boLOSRotateX = 0;
  // The hint lock on the heading runs out only while both side rays are clear and the target
  // moves; a standing target freezes the countdown. The pitch lock below works the same way with
  // the up and down rays.
  if (!blocked[ECHASECAM_DIRECTION_LEFT] && !blocked[ECHASECAM_DIRECTION_RIGHT] && f.boTargetMoving) {
    m_fYLosTimer -= CFSystem::deltaTSeconds;
    if (m_fYLosTimer <= 0.0f) {
      m_fYLosTimer = 0.0f;
      f.boLockHintYAngleRequest = 0;
    }
  }
  if (!blocked[ECHASECAM_DIRECTION_UP] && !blocked[ECHASECAM_DIRECTION_DOWN] && f.boTargetMoving) {
    m_fXLosTimer -= CFSystem::deltaTSeconds;
    if (m_fXLosTimer <= 0.0f) {
      m_fXLosTimer = 0.0f;
      f.boLockHintXAngleRequest = 0;
    }
  }
  if (!noBlocked) {
    // Manual locks outlast the obstacle until the target moves, whereas the latched direction is
    // dropped at once, so the next obstacle picks its own side.
    if (f.boTargetMoving) {
      if (f.boManualLockLeft) LockControls(ECHASECAM_DIRECTION_LEFT, 0);
      if (f.boManualLockRight) LockControls(ECHASECAM_DIRECTION_RIGHT, 0);
      if (f.boManualLockUp) LockControls(ECHASECAM_DIRECTION_UP, 0);
      if (f.boManualLockDown) LockControls(ECHASECAM_DIRECTION_DOWN, 0);
    }
    m_eFirstLOSToCollide = ECHASECAM_DIRECTION_NOOF;
    return;
  }
  const EChaseCam_Direction first = m_eFirstLOSToCollide;
  if (first == ECHASECAM_DIRECTION_LEFT || first == ECHASECAM_DIRECTION_RIGHT) {
    f.boLockHintYAngleRequest = 1;
    f.boLOSRotateY = 1;
    m_fRotateYSpeed = kAvoidSpeedY;
    // Rearmed on each call that has a blocked ray and a left or right latch, even if that side
    // itself is clear again. The countdown above therefore gains ground only when no ray is
    // blocked or the latch is on the vertical pair.
    m_fYLosTimer = kLOSLockSeconds;
    LockControls(first, 1);
    const bool left = first == ECHASECAM_DIRECTION_LEFT;
    // When the player is turning into the obstacle, that input is dropped and the last step is
    // reversed. Dividing by the speed makes angle times speed equal the reversed step: a last
    // change of 0.05 at speed 0.025 gives -2.0, and -2.0 * 0.025 is -0.05. A player turning the
    // other way, or not at all, leaves the override as it was.
    if (f.boManualControl && (left ? f.boRotateYLeft : f.boRotateYRight)) {
      if (left)
        f.boRotateYLeft = 0;
      else
        f.boRotateYRight = 0;
      m_fOverideYAngle = -m_fLastYRotationChange / m_fRotateYSpeed;
    } else if (!f.boManualControl) {
      m_fOverideYAngle = left ? -kAvoidAngle : kAvoidAngle;
    }
  } else if (first == ECHASECAM_DIRECTION_UP || first == ECHASECAM_DIRECTION_DOWN) {
    f.boLockHintXAngleRequest = 1;
    f.boLOSRotateX = 1;
    m_fRotateXSpeed = kAvoidSpeedX;
    m_fXLosTimer = kLOSLockSeconds;
    LockControls(first, 1);
    const bool up = first == ECHASECAM_DIRECTION_UP;
    if (f.boManualControl && (up ? f.boRotateXUp : f.boRotateXDown)) {
      if (up)
        f.boRotateXUp = 0;
      else
        f.boRotateXDown = 0;
      m_fOverideXAngle = -m_fLastXRotationChange / m_fRotateXSpeed;
    } else if (!f.boManualControl) {
      // The signs are the reverse of the heading case: up gives +1.5 and down -1.5, while left
      // gives -1.5 and right +1.5.
      m_fOverideXAngle = up ? kAvoidAngle : -kAvoidAngle;
    }
  }
}

// --- Collision ---

int CChaseCamera::CheckForAndResolveCollisions(float* start, float* motion, float* newPos, float* normal,
                                               float* resetPos, float* impactPos) {
  start[3] = 1.0f;
  // A motion below the minimum on all three axes counts as clear. On each return of 0 the four
  // output arrays are left untouched, and UpdateCameraCollision relies on that.
  if (fabsf(motion[0]) < bcMinimumMotionInternal && fabsf(motion[1]) < bcMinimumMotionInternal &&
      fabsf(motion[2]) < bcMinimumMotionInternal)
    return 0;
  CSweptVolumeCollisioninfo hit;
  const int hits = TraceSphere(start, motion, CameraRadius(), &hit, 1);
  if (!hits || FadesAway(hit)) return 0;
  const _TBCollision& c = hit.xCollisionInfo;
  float I[3], E[3];
  for (int i = 0; i < 3; ++i) {
    I[i] = start[i] + motion[i] * c.time;
    E[i] = start[i] + motion[i];
  }
  const float* N = c.normal;
  // Lifts E along the normal until it lies 0.2 in front of the contact plane, which keeps the
  // movement along the surface. Start (0,0), motion (10,-10), normal (0,1) and time 0.4 give I
  // (4,-4) and E (10,-10); gap is 6.2, newPos (10,-3.8) and resetPos (4,-3.8).
  const float gap = (I[0] - E[0]) * N[0] + (I[1] - E[1]) * N[1] + (I[2] - E[2]) * N[2] + kSurfaceGap;
  for (int i = 0; i < 3; ++i) {
    newPos[i] = E[i] + N[i] * gap;
    resetPos[i] = I[i] + N[i] * kSurfaceGap;
    normal[i] = N[i];
    impactPos[i] = c.impact[i];
  }
  newPos[3] = resetPos[3] = normal[3] = impactPos[3] = 1.0f;
  return hits;
}

void CChaseCamera::UpdateCameraCollision(float dt) {
  TChaseCamFlags& f = m_pxChaseCamFlags;
  float goal[4], start[4], motion[4];
  for (int i = 0; i < 4; ++i) {
    // The sweep runs from the aim saved at the start of the update to the aim now wanted, so the
    // whole of this update's movement is tested.
    goal[i] = m_xPosition.m_valueAim[i];
    start[i] = m_vAimPositionAtStartOfUpdate[i];
    motion[i] = goal[i] - start[i];
  }
  motion[3] = 1.0f;
  f.boColliding = 0;
  float newPos[4], normal[4], resetPos[4], impact[4];
  int pass = 0;
  // Each pass sweeps again from the same start, towards the position corrected by the pass before,
  // since sliding off one surface can run into another. When a sweep is clear, newPos still holds
  // the end point just tested and becomes the aim.
  for (; pass < kCollisionPasses; ++pass) {
    if (!CheckForAndResolveCollisions(start, motion, newPos, normal, resetPos, impact)) {
      if (pass == 0) break;  // no hit at all: the aim stands
      for (int i = 0; i < 3; ++i) m_xPosition.m_valueAim[i] = newPos[i];
      break;
    }
    f.boColliding = 1;
    for (int i = 0; i < 3; ++i) motion[i] = newPos[i] - start[i];
  }
  // In a tight corner each of the 8 passes may hit. The aim then falls back to the last contact
  // point, moved 0.2 off its surface, rather than to a corrected end that was never tested.
  if (pass == kCollisionPasses)
    for (int i = 0; i < 3; ++i) m_xPosition.m_valueAim[i] = resetPos[i];
  if (f.boColliding) {
    PullInCamera(dt);
    m_fCollisionTimer = kCollisionSeconds;
  } else if (f.boTargetMoving || f.boManualControl) {
    // After a contact the distance waits 1.5 seconds before growing back, which avoids pumping in
    // and out along a broken wall. The wait runs only while the target moves or the player steers;
    // once at zero it stays there and each such update pushes out a little more.
    m_fCollisionTimer -= CFSystem::deltaTSeconds;
    if (m_fCollisionTimer <= 0.0f) {
      m_fCollisionTimer = 0.0f;
      PushOutCamera(dt);
    }
  }
}

int CChaseCamera::PullInCamera(float dt) {
  // Returns 1 when the modifier changed and 0 when it was already at its floor. A step past the
  // floor is clamped: 0.56 with dt 1 would give 0.535 and ends at 0.55.
  if (m_fDistanceModifier <= kMinDistanceModifier) return 0;
  m_fDistanceModifier -= dt * kPullInRate;
  if (m_fDistanceModifier < kMinDistanceModifier) m_fDistanceModifier = kMinDistanceModifier;
  return 1;
}

int CChaseCamera::PushOutCamera(float dt) {
  if (m_fDistanceModifier >= 1.0f) return 0;
  m_fDistanceModifier += dt * kPushOutRate;
  if (m_fDistanceModifier > 1.0f) m_fDistanceModifier = 1.0f;
  return 1;
}

// --- Hints ---

void CChaseCamera::RequestHint(CCameraHintInfo* info) {
  // A null request leaves the current hint running. Otherwise the old hint is cleared first, so a
  // distance or angle the new one does not set cannot linger.
  if (!info) return;
  ResetHintInfo();
  CHintRequest& h = m_xHintRequest;
  h.boHintActive = 1;
  if (info->boSpecifyNodeOrientation && info->pxOrientationNode && info->pxOrientationNode->transform) {
    const float* q = info->pxOrientationNode->transform->orientation;
    h.boXOrientationRequest = h.boYOrientationRequest = 1;
    h.fXAngleRequestValue = QuatXAngle(q);
    // The heading is mirrored about half a turn: a node heading of 1 radian becomes about 2.14.
    h.fYAngleRequestValue = ChaseCamWrap(kPi - QuatYAngle(q));
    const int speed = (int)info->eOrientationSpeed;
    // The speed indexes both tables, so a value outside them takes the fallback of 0.025 instead
    // of reading past the end.
    const bool known = speed >= 0 && speed < EPSECAMERA_HINT_SPEED_NOOF_ENTRIES;
    h.fXOrientationSpeed = known ? kHintXSpeeds[speed] : kHintOtherSpeed;
    h.fYOrientationSpeed = known ? kHintYSpeeds[speed] : kHintOtherSpeed;
  }
  if (info->boSetDistance) {
    h.boDistanceActiveRequest = 1;
    h.fDistanceRequestValue = info->fDistance;
  }
  h.eHintMode = info->eHintMode;
}

void CChaseCamera::RequestHintXAngleChange(float degrees, int above, EPSECameraHintSpeed speed, EPSECameraHintMode mode) {
  ResetHintInfo();
  CHintRequest& h = m_xHintRequest;
  h.boHintActive = h.boXOrientationRequest = 1;
  // Looking from above makes the angle negative: 30 degrees becomes about -0.524 radians with
  // above set, and +0.524 without.
  h.fXAngleRequestValue = degrees * kDegreesToRadians * (above ? -1.0f : 1.0f);
  switch (speed) {
    case EPSECAMERA_HINT_SPEED_SLOW: h.fXOrientationSpeed = 0.05f; break;
    case EPSECAMERA_HINT_SPEED_FAST: h.fXOrientationSpeed = 0.25f; break;
    case EPSECAMERA_HINT_SPEED_VERY_FAST: h.fXOrientationSpeed = 0.8f; break;
    default: h.fXOrientationSpeed = 0.025f; break;
  }
  h.eHintMode = mode;
}

void CChaseCamera::UpdateHintInfo() {
  CHintRequest& h = m_xHintRequest;
  // An active hint is applied again on each call until it is reset. Only the requested parts
  // overwrite their targets; the others keep what they had.
  if (!h.boHintActive) return;
  if (h.boDistanceActiveRequest) m_fTargetDistance = h.fDistanceRequestValue;
  if (h.boXOrientationRequest) {
    m_fTargetXAngle = ChaseCamWrap(h.fXAngleRequestValue);
    m_fTargetXSpeed = h.fXOrientationSpeed;
  }
  if (h.boYOrientationRequest) {
    m_fTargetYAngle = ChaseCamWrap(h.fYAngleRequestValue);
    m_fTargetYSpeed = h.fYOrientationSpeed;
  }
  TChaseCamFlags& f = m_pxChaseCamFlags;
  // The modes work by clearing the player's rotate flags, so this has to run after input has set
  // them and before they are turned into movement.
  switch (h.eHintMode) {
    case EPSECAMERA_HINT_MODE_NO_CONTROL: f.boRotateYLeft = f.boRotateYRight = f.boRotateXUp = f.boRotateXDown = 0; break;
    case EPSECAMERA_HINT_MODE_NO_Y_AXIS_CONTROL: f.boRotateYLeft = f.boRotateYRight = 0; break;
    case EPSECAMERA_HINT_MODE_NO_X_AXIS_CONTROL: f.boRotateXUp = f.boRotateXDown = 0; break;
    case EPSECAMERA_HINT_MODE_HINT_ONCE:
      // Assigned, not accumulated: a call without rotation input clears it again.
      // TriggerBoxCameraHintCallback reads it to learn that the player has taken over.
      f.boDisableHint = f.boRotateYLeft || f.boRotateYRight || f.boRotateXUp || f.boRotateXDown;
      break;
    default: break;
  }
}

void CChaseCamera::TriggerBoxCameraHintCallback(ETriggerState state, EPSETriggerType type, CFWorldNode*,
                                                CFWorldNode* context, CTriggerBoxBase* box) {
  if (type != EPSETRIGGER_TYPE_CAMERA_HINT || state != ETRIGGERSTATE_INBOX_PERFORMACTION) return;
  // The context has to be the world node that holds the camera. If it, its camera or the box is of
  // another type, the event is dropped without a word.
  CFWorldNodeCamera* node = context ? dynamic_cast<CFWorldNodeCamera*>(context) : nullptr;
  CChaseCamera* camera = node && node->camera ? dynamic_cast<CChaseCamera*>(node->camera) : nullptr;
  CTriggerBoxCameraHint* hint = box ? dynamic_cast<CTriggerBoxCameraHint*>(box) : nullptr;
  if (!camera || !hint) return;
  if (!hint->m_boWhileInTriggerSupress && camera->m_pxChaseCamFlags.boDisableHint) {
    hint->m_boWhileInTriggerSupress = 1;
    camera->m_pxChaseCamFlags.boDisableHint = 0;
    return;
  }
  camera->RequestHint(&hint->m_xHintInfo);
}
