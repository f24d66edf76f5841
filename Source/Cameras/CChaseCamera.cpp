// The chase camera: set-up, resets, input, and the update that follows the target, turns the
// heading and pitch and keeps the distance. Sight lines, collision and hints: CChaseCameraSight.cpp.
#include "CChaseCamera.h"

#include <math.h>

#include "CCameraManager.h"
#include "CTransitionCameraNode.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameOptions.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CTriggerBoxManager.h"
#include "Props/CPropGameObject.h"
#include "bInput/input.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

// --- Tuning ---
static const float kTwoPi = 6.2831855f;
static const float kPi = 3.1415927f;
static const float kDegreesToRadians = 0.017453292f;
static const float kTrackingFactor = 0.2f, kPositionFactor = 0.08f, kHomerMaxSpeed = 9999.0f;
static const float kDefaultXAngle = 5.8904862f;
static const float kDefaultMinXAngle = 0.18849556f, kDefaultMaxXAngle = -0.3926991f;
static const float kDefaultXSpeed = 0.05f, kDefaultYSpeed = 0.005f;
static const float kDefaultDistance = 520.0f;
static const float kTrackerYLerpNorm = 0.05f;
static const float kStickSpeed = 0.025f;
static const float kSteerAngle = 1.5f;
static const float kRotateBehindIdleSeconds = 1.5f;
static const float kRotateBehindSpeed = 0.03f, kRotateBehindRequestSpeed = 0.25f;
static const float kMovedDistanceSquared = 0.00001f;
// Compared with a difference of squared distances: at 500 units out, growth of about 0.0015 units
// already exceeds it.
static const float kPulledGrowth = 1.5f;
static const float kDistanceKeeperRate = 0.25f;
static const float kLOSResetSixtieths = 80.0f;
static const float kOneDegree = 0.017453292f;
static const float kOneDegreeSquared = 0.00030461742f;
static const float kVelocityHeadingSquared = 5.0f;
static const float kResetStep = 0.19634955f;  // pi / 16
static const int kResetTries = 16;
static const float kResetRaise = 20.0f;
static const float kResetNearDistance = 100.0f;
static const float kMinDistanceModifier = 0.55f;
static const int kResetSweepHits = 8;
// The controller's channels the camera reads (by the game's controller actions).
static const int kChannelCameraX = 2, kChannelCameraY = 3, kChannelRotateBehind = 12;
static const int kEdgePressed = 2;
static const int kEntityClassGameObject = 333;

// The heading remembered from the last target that moved without an orientation, shared by all.
static float s_fLastVelocityHeading = 0.0f;

float ChaseCamWrap(float a) {
  // NaN is the one value unequal to itself. It becomes 0 here so that it can't spread through the
  // angles carried from update to update.
  if (!(a == a)) return 0.0f;
  if (a >= kTwoPi || a < 0.0f) a = fmodf(a, kTwoPi);
  if (a < 0.0f) a += kTwoPi;
  // A tiny negative angle plus 2pi can round to exactly 2pi in a float. This second test turns
  // that into 0 and keeps the range half open.
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}
// The signed short way round from a to b: adding the result to a leads to b. The signs of all the
// limit tests below rest on this order of arguments.
static float S(float a, float b) { return bmVanillaFindShortestAngleSigned(a, b); }
static float Length3(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// One step of an angle towards its aim, and where it stands against its limits around the target
// angle (the offsets minOffset and maxOffset from it).
struct TAngleStep {
  float step, newAngle;
  float d, dMin, dMax;
  float minAngle, maxAngle;
};
// Moves by a fraction of the remaining angle, so the turn slows as it nears the aim: 0.4 radians
// away at speed 0.05 gives a step of 0.02 in one sixtieth. Nothing is clamped here; the caller
// compares d with dMin and dMax and picks its own step. The d values run from an angle to the
// target, so they have the opposite sign to the offsets.
static TAngleStep StepTowards(float current, float aim, float speed, float target, float minOffset, float maxOffset) {
  TAngleStep a;
  a.step = S(current, aim) * speed * CFSystem::deltaT60ths;
  a.newAngle = ChaseCamWrap(current + a.step);
  a.d = S(a.newAngle, target);
  a.maxAngle = ChaseCamWrap(target + maxOffset);
  a.minAngle = ChaseCamWrap(target + minOffset);
  a.dMax = S(a.maxAngle, target);
  a.dMin = S(a.minAngle, target);
  return a;
}
static void Copy4(float* dst, const float* src) {
  for (int i = 0; i < 4; ++i) dst[i] = src[i];
}

CChaseCamera::CChaseCamera()
    : CCameraBase("CameraBase"),
      m_fMinXAngle(kDefaultMinXAngle),
      m_fMaxXAngle(kDefaultMaxXAngle),
      m_fDefaltXAngle(kDefaultXAngle),
      m_fTargetXAngle(kDefaultXAngle),
      m_fCurrentXAngle(0.0f),
      m_fOverideXAngle(0.0f),
      m_fRotateXSpeed(kDefaultXSpeed),
      m_fDefaultXSpeed(kDefaultXSpeed),
      m_fTargetXSpeed(kDefaultXSpeed),
      m_fLastXRotationChange(0.0f),
      m_fMinYAngle(kTwoPi),
      m_fMaxYAngle(kTwoPi),
      m_fCurrentYAngle(0.0f),
      m_fOverideYAngle(0.0f),
      m_fDefaultYSpeed(kDefaultYSpeed),
      m_fRotateYSpeed(kDefaultYSpeed),
      m_fTargetYSpeed(kDefaultYSpeed),
      m_fLastYRotationChange(0.0f),
      m_fDefaltYAngle(0.0f),
      m_fTargetYAngle(0.0f),
      m_fDefaultDistance(kDefaultDistance),
      m_fTargetDistance(kDefaultDistance),
      m_fPrevDistance(0.0f),
      m_fDistanceModifier(1.0f),
      m_fTargetHeightOffset(0.0f),
      m_fLOSResetCount(0.0f),
      m_eFirstLOSToCollide(ECHASECAM_DIRECTION_NOOF),
      m_fCollisionTimer(0.0f),
      m_fXLosTimer(0.0f),
      m_fYLosTimer(0.0f),
      m_fAlwaysRotateBehindTimer(0.0f),
      m_boSetupCamera(0) {
  m_pxChaseCamFlags.allFlags = 0;
  for (int i = 0; i < 4; ++i) {
    const float w = i == 3 ? 1.0f : 0.0f;
    m_xTrackingPosition.m_value[i] = m_xTrackingPosition.m_valueAim[i] = w;
    m_xTrackingPosition.m_factor[i] = kTrackingFactor;
    m_xTrackingPosition.m_maxSpeed[i] = kHomerMaxSpeed;
    m_xPosition.m_value[i] = m_xPosition.m_valueAim[i] = w;
    m_vPrevLookAtPos[i] = m_vPositionAtStartOfUpdate[i] = m_vAimPositionAtStartOfUpdate[i] = w;
    m_vUpVector[i] = i == 1 || i == 3 ? 1.0f : 0.0f;
  }
  m_xPosition.m_factor = kPositionFactor;
  m_xPosition.m_maxSpeed = kHomerMaxSpeed;
  m_pxCameraFlags.boNoVerticalTrack = 1;
  m_fTrackerYLerpNorm = kTrackerYLerpNorm;
  m_xTracker.m_factor = 1.0f;
  // Comes last because it reads the default and target angles and speeds set above. With no target
  // yet, the heading it works out is 0.
  ResetHintInfo();
}

CChaseCamera::~CChaseCamera() {}

float CChaseCamera::CameraRadius() const { return clipNearDist + 4.0f; }

// The output needs room for four floats. On failure it is left untouched, so a caller that goes on
// must supply its own fallback, as Reset and RefreshTrackingPosition do.
bool CChaseCamera::TargetPoint(float* out, float raise) const {
  if (!m_xLookAtInfo.pvPosition) return false;
  for (int i = 0; i < 3; ++i) out[i] = m_xLookAtInfo.pvPosition[i];
  out[1] += raise;
  out[3] = 1.0f;
  return true;
}

// --- Fix-up and set-up ---

void CChaseCamera::PostLoadFixup(CFMode_World* world, int passNumber) {
  CCameraBase::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  // The record is filled in completely before it is registered. The target stays null when the
  // camera tracks something other than a node.
  m_xCallbackData.pxTargetNode = m_pxCameraFlags.boTrackTypeNode ? m_pxTarget : nullptr;
  m_xCallbackData.pxContext = m_pxCameraNode;
  m_xCallbackData.pxCallback = TriggerBoxCameraHintCallback;
  m_xCallbackData.exTriggerTypes.allFlags = TriggerTypeFlag(EPSETRIGGER_TYPE_CAMERA_HINT);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxTriggerBoxManager) level->m_pxTriggerBoxManager->RegisterTriggerCallback(&m_xCallbackData);
}

void CChaseCamera::PreShutdown(int passNumber) {
  CCameraBase::PreShutdown(passNumber);
  if (passNumber != fFirstShutdownPassNumber) return;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // Passes the same record that PostLoadFixup registered, and on the matching first pass, so the
  // two calls pair up.
  if (level && level->m_pxTriggerBoxManager) level->m_pxTriggerBoxManager->UnRegisterTriggerCallback(&m_xCallbackData);
}

// The limits are kept as offsets from the pitch and heading, not as absolute angles. A default of
// -22.5 degrees is stored as 5.8905, while a minimum of 10.8 is stored as 0.1885.
void CChaseCamera::SetupAngleValues(float defX, float minX, float maxX, float minY, float maxY) {
  m_fDefaltXAngle = m_fTargetXAngle = ChaseCamWrap(defX * kDegreesToRadians + kTwoPi);
  m_fMinXAngle = minX * kDegreesToRadians;
  m_fMaxXAngle = maxX * kDegreesToRadians;
  // The shared globals hold absolute wrapped angles, unlike the members. UpdateCameraXRotation
  // later keeps fCamRotationMovement current in the same form.
  g_globalData.fCamMin = ChaseCamWrap(m_fDefaltXAngle + m_fMinXAngle);
  g_globalData.fCamMax = ChaseCamWrap(m_fDefaltXAngle + m_fMaxXAngle);
  g_globalData.fCamRotationMovement = m_fDefaltXAngle;
  m_fMinYAngle = minY * kDegreesToRadians;
  m_fMaxYAngle = maxY * kDegreesToRadians;
}

void CChaseCamera::ResetLookAtInfo() { m_xLookAtInfo = CLookatInfo(); }

// A null node is ignored and the old target stays. A new target has its pointers collected and the
// camera reset behind it; setting the same target again skips the reset, so the view doesn't jump.
void CChaseCamera::SetTarget(CFWorldNode* node) {
  if (!node) return;
  if (!m_pxCameraFlags.boTrackTypeNode || node != m_pxTarget) {
    ResetLookAtInfo();
    m_xLookAtInfo.pxTransform = node->movingTransform;
    if (node->transform) {
      // These point into the node's own transform, so later updates see the target move without
      // another call. The transform must stay alive for as long as the camera follows it.
      m_xLookAtInfo.pqOrientation = node->transform->orientation;
      m_xLookAtInfo.pvPosition = node->transform->position;
    }
    if (node->type == EFWORLDNODETYPE_SIMULATIONOBJECT)
      if (CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(node))
        m_xLookAtInfo.pxBody = object->mainBodyPtr ? *object->mainBodyPtr : nullptr;
    // The base tracks the tracking point, not the target itself.
    CCameraBase::SetTarget(node);
    m_pvTrackingPos = m_xTrackingPosition.m_value;
    // Needs the look-at pointers and the tracking pointer in place, as Reset reads the target's
    // position and heading and runs a whole update.
    Reset(ECHASECAM_RESETSTATE_BEHIND, 0.0f);
    return;
  }
  CCameraBase::SetTarget(node);
  m_pvTrackingPos = m_xTrackingPosition.m_value;
}

// Gives the heading at which the camera should stand, measured from the target. The sources are
// tried in order: the orientation, then the direction of travel, then 0. Front and behind differ
// by pi in the orientation case.
float CChaseCamera::GetYAngle(int behind) {
  if (m_xLookAtInfo.pqOrientation)
    return ChaseCamWrap((behind ? kTwoPi : kPi) - QuatYAngle(m_xLookAtInfo.pqOrientation));
  if (const CFMovingTransform* t = m_xLookAtInfo.pxTransform) {
    if (t->flags.moving) {
      // The threshold of 5 is on the squared speed, so below about 2.24 units a sixtieth the
      // remembered heading stands and a slowing target doesn't make the camera swing about.
      const float* v = t->velocityPer60th;
      if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > kVelocityHeadingSquared)
        s_fLastVelocityHeading = ChaseCamWrap(kTwoPi - atan2f(v[0], v[2]));
    }
    return s_fLastVelocityHeading;
  }
  return 0.0f;
}

// Moves the point the camera aims at. A partial refresh sets just the aim and lets the smoothing
// catch up; a full one also sets the current value, so the point jumps there at once. Without a
// target position it goes to the origin.
void CChaseCamera::RefreshTrackingPosition(int full) {
  if (m_pxChaseCamFlags.boDisableMovement) return;
  float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!TargetPoint(p, m_fTargetHeightOffset)) p[1] = 0.0f;
  Copy4(m_xTrackingPosition.m_valueAim, p);
  if (full) Copy4(m_xTrackingPosition.m_value, p);
}

// Places the camera before it takes over. With keep set, it stays on the side of the target where
// the active camera stands; otherwise it goes behind the target.
void CChaseCamera::SetupCamera(int keep, int initial) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  if (!cameras) return;
  m_boSetupCamera = 1;
  const unsigned int wasActive = m_pxCameraFlags.boActive;
  // UpdateCamera returns at once on an inactive camera, so the flag is raised for the update that
  // Reset runs and put back afterwards.
  m_pxCameraFlags.boActive = 1;
  RefreshTrackingPosition(1);
  CCameraBaseNode* active = cameras->m_pxActiveCamera;
  if (keep && active && active->m_pxCamera) {
    CCameraBaseNode* from = active;
    // During a blend the active camera is the transition itself, whose position lies between two
    // cameras. The heading is taken from the camera the blend started from, if there is one.
    if (active == (CCameraBaseNode*)cameras->m_pxTransitionCamera)
      if (CTransitionCamera* blend = cameras->m_pxTransitionCamera->TransitionCamera())
        if (blend->m_pxOriginalCamera) from = blend->m_pxOriginalCamera;
    float d[3] = {0.0f, 0.0f, 0.0f};
    if (from->transform)
      for (int i = 0; i < 3; ++i) d[i] = from->transform->position[i] - m_xTrackingPosition.m_valueAim[i];
    // When the two points coincide the direction stays zero and the heading comes out as 0.
    const float length = Length3(d);
    if (length > 0.0f)
      for (float& c : d) c /= length;
    const float heading = ChaseCamWrap(atan2f(d[0], d[2]));
    // Both states use this heading. The custom one moves the camera straight to its new place,
    // while the set-up one changes the aim and leaves the smoothed position to follow.
    Reset(initial ? ECHASECAM_RESETSTATE_CUSTOM : ECHASECAM_RESETSTATE_SETUPCUSTOM, heading);
  } else {
    Reset(ECHASECAM_RESETSTATE_BEHIND, 0.0f);
  }
  m_pxCameraFlags.boActive = wasActive;
  CCameraBase::SetupCamera(keep, initial);
  m_boSetupCamera = 0;
}

void CChaseCamera::SetAsCurrentCamera() {
  CCameraBase::SetAsCurrentCamera();
  SetCurrentRoomAndSectorBasedOnOffsetFromTarget();
}

// Just raises a request, which UpdateAlwaysRotateBehind takes up in a later update. It is dropped
// if the target is moving by then, or if a Reset comes first.
void CChaseCamera::ForceRotateBehind() { m_pxChaseCamFlags.boExternalRotateBehindRequest = 1; }

// --- Resets ---

void CChaseCamera::Reset(EChaseCam_ResetState state, float angle) {
  m_fDistanceModifier = 1.0f;
  // Must be zero before the update below, because UpdateCamera calls Reset again once this count
  // reaches its limit.
  m_fLOSResetCount = 0.0f;
  const unsigned int keepAlways = m_pxChaseCamFlags.boAlwaysRotateBehind;
  const unsigned int keepNoReset = m_pxChaseCamFlags.boNoResetOnActivation;
  // Requests, locks and steering all end here; two settings outlive the reset. The clearing must
  // come before RefreshTrackingPosition, which does nothing while boDisableMovement is up.
  m_pxChaseCamFlags.allFlags = 0;
  m_pxChaseCamFlags.boAlwaysRotateBehind = keepAlways;
  m_pxChaseCamFlags.boNoResetOnActivation = keepNoReset;
  RefreshTrackingPosition(1);
  if (!TargetPoint(m_vPrevLookAtPos, 0.0f)) {
    m_vPrevLookAtPos[0] = m_vPrevLookAtPos[1] = m_vPrevLookAtPos[2] = 0.0f;
    m_vPrevLookAtPos[3] = 1.0f;
  }
  float heading = 0.0f;
  switch (state) {
    case ECHASECAM_RESETSTATE_BEHIND: heading = GetYAngle(1); break;
    case ECHASECAM_RESETSTATE_FRONT: heading = GetYAngle(0); break;
    case ECHASECAM_RESETSTATE_CURRENT: {
      float d[3];
      for (int i = 0; i < 3; ++i) d[i] = m_xPosition.m_valueAim[i] - m_xTrackingPosition.m_valueAim[i];
      heading = ChaseCamWrap(atan2f(d[0], d[2]));
      break;
    }
    case ECHASECAM_RESETSTATE_CUSTOM:
    case ECHASECAM_RESETSTATE_SETUPCUSTOM: heading = angle; break;
    default: break;
  }
  m_fTargetYAngle = GetGoodResetAngle(heading);
  // GetGoodResetAngle raises this flag when every heading is blocked close to the target. The
  // camera then stays where it is, though the flags, the tracking point and the target heading
  // have already been renewed.
  if (m_pxChaseCamFlags.boNoResetPosition) {
    m_pxChaseCamFlags.boNoResetPosition = 0;
    return;
  }
  m_eFirstLOSToCollide = ECHASECAM_DIRECTION_NOOF;
  m_fCurrentXAngle = m_fLastYRotationChange = m_fLastXRotationChange = 0.0f;
  // The unit Z axis pitched by the target pitch, then turned to the heading.
  const float x = m_fTargetXAngle, y = m_fTargetYAngle;
  // The height is the negated sine, so pitches just under 2pi lift the camera. At 5.8905 and
  // distance 520 it stands about 199 units up and 480 out.
  const float pz = cosf(x), py = -sinf(x);
  const float offset[3] = {pz * sinf(y) * m_fTargetDistance, py * m_fTargetDistance, pz * cosf(y) * m_fTargetDistance};
  for (int i = 0; i < 3; ++i) m_xPosition.m_valueAim[i] = m_xTrackingPosition.m_valueAim[i] + offset[i];
  m_xPosition.m_valueAim[3] = 1.0f;
  // Holds a square. The full distance goes in here while UpdateCameraPosition compares the
  // horizontal one, about 230800 against 270400 at the default pitch, so the first update isn't
  // taken for a pull.
  m_fPrevDistance = m_fTargetDistance * m_fTargetDistance;
  if (state != ECHASECAM_RESETSTATE_SETUPCUSTOM) Copy4(m_xPosition.m_value, m_xPosition.m_valueAim);
  Copy4(m_xTrackingPosition.m_value, m_xTrackingPosition.m_valueAim);
  Copy4(m_vPositionAtStartOfUpdate, m_xPosition.m_value);
  Update(1.0f);
  InstantTrackUpdate();
  SetCurrentRoomAndSectorBasedOnOffsetFromTarget();
  if (CGameMode_World* level = g_globalData.m_pxCurrentLevel) Copy4(level->lastCameraPos, m_xCurrentState.vPosition);
}

// Looks for a heading with a free path from the target to the camera, preferring the one asked
// for. Without a level or a target position there is nothing to sweep, and the angle comes back
// unchanged.
float CChaseCamera::GetGoodResetAngle(float a) {
  if (!g_globalData.m_pxCurrentLevel || !m_xLookAtInfo.pvPosition) return a;
  float start[4];
  Copy4(start, m_xTrackingPosition.m_valueAim);
  start[1] += m_fTargetHeightOffset + kResetRaise;
  const float pz = cosf(m_fTargetXAngle), py = -sinf(m_fTargetXAngle);
  auto sweep = [&](float heading, float* largest) {
    const float motion[4] = {pz * sinf(heading) * m_fTargetDistance, py * m_fTargetDistance,
                             pz * cosf(heading) * m_fTargetDistance, 1.0f};
    CSweptVolumeCollisioninfo hits[kResetSweepHits];
    // The hit times are fractions of the sweep, so the largest one tells how far out the camera
    // could get at this heading.
    const int n = TraceSphere(start, motion, CameraRadius(), hits, kResetSweepHits);
    *largest = 0.0f;
    for (int i = 0; i < n; ++i)
      if (hits[i].xCollisionInfo.time > *largest) *largest = hits[i].xCollisionInfo.time;
    return n;
  };
  float best;
  if (!sweep(a, &best)) return a;
  float bestHeading = a;
  // Tries the nearest headings first, alternating sides in steps of 11.25 degrees: -11.25, +11.25,
  // -22.5 and so on. Sixteen steps reach 180 degrees on both sides, which covers the full circle.
  for (int k = 1; k <= kResetTries; ++k)
    for (float sign : {-1.0f, 1.0f}) {
      const float heading = ChaseCamWrap(a + sign * k * kResetStep);
      float t;
      // The first free heading ends the search and leaves the distance modifier at the 1 that
      // Reset gave it.
      if (!sweep(heading, &t)) return heading;
      if (t > best) best = t, bestHeading = heading;
    }
  // Even the best heading is blocked within roughly 100 units of the start, too near to be worth
  // moving to. The flag tells Reset to leave the position alone.
  if (best <= kResetNearDistance / (m_fTargetDistance + CameraRadius())) {
    m_pxChaseCamFlags.boNoResetPosition = 1;
    return a;
  }
  // Shortens the distance that UpdateCameraPosition keeps. A best hit at 0.8 gives 416 of 520
  // units; one at 0.3 is raised to 0.55 and gives 286.
  m_fDistanceModifier = best > kMinDistanceModifier ? best : kMinDistanceModifier;
  return bestHeading;
}

// --- Input ---

void CChaseCamera::Input(float dt) {
  CFController* controller = m_pxController ? m_pxController->controller : nullptr;
  if (!controller || !controller->channels || controller->fNoofInputs <= kChannelRotateBehind) return;
  const _TBIInputChannel* cx = controller->channels[kChannelCameraX];
  const _TBIInputChannel* cy = controller->channels[kChannelCameraY];
  const _TBIInputChannel* behind = controller->channels[kChannelRotateBehind];
  float x = cx ? (float)cx->value : 0.0f, y = cy ? (float)cy->value : 0.0f;
  if (const CGameOptions* options = g_globalData.m_pxGameOptions) {
    if (options->m_xCurrentOptions.m_uOptionsFlags.m_boCameraInvertX) x = -x;
    if (options->m_xCurrentOptions.m_uOptionsFlags.m_boCameraInvertY) y = -y;
  }
  TChaseCamFlags& f = m_pxChaseCamFlags;
  // Rewritten on each call while the setting is on, so the request lasts until the next call
  // without a fresh press, unless the update drops it sooner.
  if (f.boAlwaysRotateBehind) f.boManualRotateBehindRequest = behind && behind->edge == kEdgePressed;
  f.boManualControl = x != 0.0f || y != 0.0f;
  if (x != 0.0f) {
    f.boManualRotateY = 1;
    // A nonzero x means that cx exists. The speed follows the deflection, so half stick gives
    // 0.0125, and a zero maximum counts as 1 to avoid dividing by zero.
    m_fRotateYSpeed = fabsf(x) / (float)(cx->maxValue ? cx->maxValue : 1) * kStickSpeed;
    if (x < 0.0f) {
      // A locked side isn't turned towards; pushing the stick that way draws the camera in
      // instead.
      if (f.boManualLockLeft) {
        f.boRotateYLeft = 0;
        PullInCamera(dt);
      } else {
        f.boRotateYLeft = 1;
        m_fOverideYAngle = kSteerAngle;
      }
    } else if (f.boManualLockRight) {
      f.boRotateYRight = 0;
      PullInCamera(dt);
    } else {
      f.boRotateYRight = 1;
      m_fOverideYAngle = -kSteerAngle;
    }
  } else {
    // Letting go of this axis releases both of its locks, so the next push may turn either way
    // again.
    LockControls(ECHASECAM_DIRECTION_LEFT, 0);
    LockControls(ECHASECAM_DIRECTION_RIGHT, 0);
    f.boRotateYLeft = f.boRotateYRight = f.boManualRotateY = 0;
  }
  if (y != 0.0f) {
    f.boManualRotateX = 1;
    m_fRotateXSpeed = fabsf(y) / (float)(cy->maxValue ? cy->maxValue : 1) * kStickSpeed;
    if (y < 0.0f) {
      if (f.boManualLockUp) {
        f.boRotateXUp = 0;
        PullInCamera(dt);
      } else {
        f.boRotateXUp = 1;
        m_fOverideXAngle = -kSteerAngle;
      }
    } else if (f.boManualLockDown) {
      f.boRotateXDown = 0;
      PullInCamera(dt);
    } else {
      f.boRotateXDown = 1;
      m_fOverideXAngle = kSteerAngle;
    }
  } else {
    LockControls(ECHASECAM_DIRECTION_UP, 0);
    LockControls(ECHASECAM_DIRECTION_DOWN, 0);
    f.boRotateXUp = f.boRotateXDown = f.boManualRotateX = 0;
  }
}

// --- The update ---

void CChaseCamera::Update(float dt) {
  // Comes before the base update because it writes the next position that the base then works
  // with.
  UpdateCamera(dt);
  CCameraBase::Update(dt);
}

// One step of the following: judge the target's movement, take in hints, keep the distance, check
// the sight line, turn heading then pitch, collide, smooth and publish. The steps hand their
// results on through m_xPosition.m_valueAim and the flags, so their order matters.
void CChaseCamera::UpdateCamera(float dt) {
  if (!m_pxCameraFlags.boActive || !m_xLookAtInfo.pvPosition || !g_globalData.m_pxCurrentLevel) return;
  TChaseCamFlags& f = m_pxChaseCamFlags;
  Copy4(m_vPositionAtStartOfUpdate, m_xPosition.m_value);
  Copy4(m_vAimPositionAtStartOfUpdate, m_xPosition.m_valueAim);
  const float* p = m_xLookAtInfo.pvPosition;
  const float dx = p[0] - m_vPrevLookAtPos[0], dz = p[2] - m_vPrevLookAtPos[2];
  // Just the horizontal movement counts, so a target that rises or falls on the spot is treated as
  // standing still. The limit is squared and equals about 0.003 units.
  const bool moved = dx * dx + dz * dz > kMovedDistanceSquared;
  int ext = 0;
  CFWorldNode* target = m_pxCameraFlags.boTrackTypeNode ? m_pxTarget : nullptr;
  const CFEntityClass* targetClass = target ? target->entityClass : nullptr;
  if (targetClass && (targetClass->classEnum == kEntityClassGameObject ||
                      targetClass->HasParentClass((EFEntityClassId)kEntityClassGameObject)))
    if (const CPropGameObject* object = dynamic_cast<const CPropGameObject*>(target))
      ext = (int)Length3(object->m_vExternalVelocities);
  // The external speed was cut to a whole number, so a push slower than 1 counts as none.
  f.boTargetMoving = moved || ext != 0;
  f.boExternalMovementOnly = !moved && ext != 0;
  if (!m_boSetupCamera) {
    if (f.boAlwaysRotateBehind || f.boManualRotateBehindRequest || f.boExternalRotateBehindRequest)
      UpdateAlwaysRotateBehind();
  } else {
    // A camera being set up must not start with a rotate-behind request or lock from earlier use.
    f.boManualRotateBehindRequest = f.boAlwaysRotateXBehind_Lock = f.boAlwaysRotateYBehind_Lock = 0;
    f.boExternalRotateBehindRequest = 0;
  }
  UpdateHintInfo();
  RefreshTrackingPosition(0);
  // Lowered before UpdateCameraPosition may raise it, and acted on at the very end, so a reset
  // doesn't cut in halfway through the update.
  f.boPerformDistanceReset = 0;
  UpdateCameraPosition(dt);
  // Runs before the two rotations, which test the boLOSRotateX and boLOSRotateY flags.
  CheckCameraLOS(dt);
  if (f.boNoLOS) {
    m_fLOSResetCount += dt;
    // Counted in sixtieths, so the view must stay blocked for about 1.3 seconds without a break
    // before the camera is placed anew on its present side.
    if (m_fLOSResetCount >= kLOSResetSixtieths) {
      Reset(ECHASECAM_RESETSTATE_CURRENT, 0.0f);
      m_fLOSResetCount = 0.0f;
    }
  } else {
    m_fLOSResetCount = 0.0f;
  }
  UpdateCameraYRotation(dt);
  UpdateCameraXRotation(dt);
  m_xTrackingPosition.Update(dt);
  UpdateCameraCollision(dt);
  // The aim is final by now, with distance, rotation and collision applied, so the smoothed
  // position heads for a point that has been through all of them.
  m_xPosition.Update(dt);
  Copy4(m_xNextState.vPosition, m_xPosition.m_value);
  m_xNextState.vPosition[3] = 1.0f;
  // Stored at the end, so the next update measures movement from here.
  TargetPoint(m_vPrevLookAtPos, 0.0f);
  // Hints last for one update: once used they are cleared, and must be requested again to keep
  // their hold.
  ResetHintInfo();
  if (f.boPerformDistanceReset) Reset(ECHASECAM_RESETSTATE_CURRENT, 0.0f);
}

// Waits until the target and the stick have been idle for 1.5 seconds, then raises the return
// speeds. Movement or steering restarts the wait, and movement also cancels requests and locks.
void CChaseCamera::UpdateAlwaysRotateBehind() {
  TChaseCamFlags& f = m_pxChaseCamFlags;
  if (f.boTargetMoving || f.boManualControl) {
    m_fAlwaysRotateBehindTimer = kRotateBehindIdleSeconds;
    m_fTargetXSpeed = m_fDefaultXSpeed;
    m_fTargetYSpeed = m_fDefaultYSpeed;
    if (f.boTargetMoving)
      f.boManualRotateBehindRequest = f.boAlwaysRotateXBehind_Lock = f.boAlwaysRotateYBehind_Lock =
          f.boExternalRotateBehindRequest = 0;
    return;
  }
  if (f.boManualLockUp || f.boManualLockDown) f.boAlwaysRotateXBehind_Lock = 1;
  if (f.boManualLockLeft || f.boManualLockRight) f.boAlwaysRotateYBehind_Lock = 1;
  m_fAlwaysRotateBehindTimer -= CFSystem::deltaTSeconds;
  if (m_fAlwaysRotateBehindTimer < 0.0f || f.boManualRotateBehindRequest || f.boExternalRotateBehindRequest) {
    // Set to exactly 0 because the rotation methods compare the timer with 0 to learn that the
    // wait is over.
    m_fAlwaysRotateBehindTimer = 0.0f;
    // The fraction of the remaining angle turned each sixtieth: 25 percent on an external request,
    // 3 percent after idling or on the button.
    const float speed = f.boExternalRotateBehindRequest ? kRotateBehindRequestSpeed : kRotateBehindSpeed;
    if (!f.boAlwaysRotateXBehind_Lock) m_fTargetXSpeed = speed;
    if (!f.boAlwaysRotateYBehind_Lock) m_fTargetYSpeed = speed;
    f.boExternalRotateBehindRequest = 0;
  }
}

// Draws the aim towards the wanted horizontal distance, a quarter of the gap each sixtieth: at 600
// units with 520 wanted, the next distance is 580. As the tracking point has just moved, this is
// also what tows the camera along.
void CChaseCamera::UpdateCameraPosition(float) {
  const float dt60 = CFSystem::deltaT60ths;
  const float* aim = m_xTrackingPosition.m_valueAim;
  float off[3];
  for (int i = 0; i < 3; ++i) off[i] = m_xPosition.m_valueAim[i] - aim[i];
  float h[2] = {off[0], off[2]};
  const float L = sqrtf(h[0] * h[0] + h[1] * h[1]);
  // Straight above or below the target there is no horizontal direction to stretch, so the offset
  // is left as it is.
  if (L != 0.0f) {
    const float want = m_fTargetDistance * m_fDistanceModifier / L;
    const float t = dt60 * kDistanceKeeperRate;
    for (float& c : h) c += (c * want - c) * t;
  }
  m_xPosition.m_valueAim[0] = aim[0] + h[0];
  // The tracking height cancels out here, so the camera keeps its own height. When the target
  // climbs, it is the pitch rotation that lifts the camera after it.
  m_xPosition.m_valueAim[1] = aim[1] + off[1];
  m_xPosition.m_valueAim[2] = aim[2] + h[1];
  TChaseCamFlags& f = m_pxChaseCamFlags;
  const float L2 = L * L;
  f.boPulled = f.boTargetMoving && !f.boExternalMovementOnly && L2 > m_fPrevDistance + kPulledGrowth;
  m_fPrevDistance = L2;
  // Squared form of "more than twice the wanted distance", 1040 units for 520, as when the target
  // has suddenly been moved far away.
  if (L2 > 4.0f * m_fTargetDistance * m_fTargetDistance) f.boPerformDistanceReset = 1;
}

// Turns the aim about the vertical axis through the tracking point. Steering and sight-line turns
// go relative to the current heading; otherwise the heading returns to m_fTargetYAngle.
void CChaseCamera::UpdateCameraYRotation(float dt) {
  (void)dt;
  TChaseCamFlags& f = m_pxChaseCamFlags;
  CHintRequest& hint = m_xHintRequest;
  if (hint.boYOrientationRequest && f.boLockHintYAngleRequest) {
    hint.boYOrientationRequest = 0;
    ResetYHintInfo();
  }
  bool behind = ((f.boAlwaysRotateBehind && m_fAlwaysRotateBehindTimer == 0.0f) || f.boManualRotateBehindRequest) &&
                !f.boAlwaysRotateYBehind_Lock;
  // A sight-line turn outranks the return behind the target. Locking both axes keeps the return
  // from pulling the camera back to the blocked side.
  if (behind && f.boLOSRotateY) {
    f.boAlwaysRotateXBehind_Lock = f.boAlwaysRotateYBehind_Lock = 1;
    behind = false;
  }
  if (!f.boPulled && !behind && !f.boLOSRotateY && !f.boRotateYLeft && !f.boRotateYRight && !hint.boYOrientationRequest)
    return;
  float P[3];
  for (int i = 0; i < 3; ++i) P[i] = m_xTrackingPosition.m_valueAim[i];
  P[1] += m_fTargetOrientOffset;
  float v[3];
  for (int i = 0; i < 3; ++i) v[i] = m_xPosition.m_valueAim[i] - P[i];
  const float R = Length3(v);
  if (R > 0.0f)
    for (float& c : v) c /= R;
  const float oldHeading = m_fCurrentYAngle;
  m_fCurrentYAngle = ChaseCamWrap(atan2f(v[0], v[2]));
  if (hint.boYOrientationRequest && m_fCurrentYAngle != oldHeading) {
    // A hint turns the camera from the heading it had, not from wherever its aim has been carried
    // since: v is turned back to that heading before the step towards the hint.
    const float back = S(m_fCurrentYAngle, oldHeading);
    const float c = cosf(back), s = sinf(back);
    const float vx = v[0] * c + v[2] * s, vz = -v[0] * s + v[2] * c;
    v[0] = vx, v[2] = vz;
    m_fCurrentYAngle = ChaseCamWrap(atan2f(v[0], v[2]));
  }
  const bool steering = f.boLOSRotateY || f.boRotateYLeft || f.boRotateYRight;
  float aimAngle;
  if (steering) {
    aimAngle = ChaseCamWrap(m_fCurrentYAngle + m_fOverideYAngle);
  } else {
    aimAngle = m_fTargetYAngle;
    m_fRotateYSpeed = m_fTargetYSpeed;
  }
  const TAngleStep a = StepTowards(m_fCurrentYAngle, aimAngle, m_fRotateYSpeed, m_fTargetYAngle, m_fMinYAngle, m_fMaxYAngle);
  float step = a.step;
  // Records the turn before the limits below are applied.
  m_fLastYRotationChange = S(m_fCurrentYAngle, a.newAngle);
  // The maximum heading offset is positive, so its difference is negative, the reverse of the
  // pitch test. With 45 degrees allowed, a heading 50 past the target is stopped at 45. The
  // default offsets of 2pi wrap to no difference at all, fail the one-degree test and leave the
  // heading unlimited.
  if (a.d < 0.0f && a.d < a.dMax && a.dMax < -kOneDegree)
    step = S(m_fCurrentYAngle, a.maxAngle);
  else if (a.d > 0.0f && a.d > a.dMin && a.dMin > kOneDegree)
    step = S(m_fCurrentYAngle, a.minAngle);
  // v turned about Y by the step: the heading grows with the step.
  const float c = cosf(step), s = sinf(step);
  const float vx = v[0] * c + v[2] * s, vz = -v[0] * s + v[2] * c;
  m_fCurrentYAngle = ChaseCamWrap(atan2f(vx, vz));
  // Turning about the vertical axis leaves the height alone, so just x and z are written back,
  // scaled to the old length.
  m_xPosition.m_valueAim[0] = P[0] + vx * R;
  m_xPosition.m_valueAim[2] = P[2] + vz * R;
}

// Tilts the aim in its vertical plane around the tracking point. Unlike the heading, it also runs
// whenever the target moves, since UpdateCameraPosition leaves the height behind.
void CChaseCamera::UpdateCameraXRotation(float dt) {
  TChaseCamFlags& f = m_pxChaseCamFlags;
  CHintRequest& hint = m_xHintRequest;
  if (hint.boXOrientationRequest && f.boLockHintXAngleRequest) {
    hint.boXOrientationRequest = 0;
    ResetXHintInfo();
  }
  bool behind = ((f.boAlwaysRotateBehind && m_fAlwaysRotateBehindTimer == 0.0f) || f.boManualRotateBehindRequest) &&
                !f.boAlwaysRotateXBehind_Lock;
  if (behind && f.boLOSRotateX) {
    f.boAlwaysRotateXBehind_Lock = 1;
    behind = false;
  }
  if (!f.boTargetMoving && !behind && !f.boLOSRotateX && !f.boRotateXUp && !f.boRotateXDown &&
      !hint.boXOrientationRequest)
    return;
  float P[3];
  for (int i = 0; i < 3; ++i) P[i] = m_xTrackingPosition.m_valueAim[i];
  P[1] += m_fTargetOrientOffset;
  float v[4];
  // Runs from the camera to the tracking point, opposite to the heading method. A camera above its
  // target therefore has a downward pitch: 199 up and 480 out gives -22.5 degrees, which wraps to
  // 5.8905.
  for (int i = 0; i < 3; ++i) v[i] = P[i] - m_xPosition.m_valueAim[i];
  v[3] = 1.0f;
  const float R = Length3(v);
  // With the camera on the tracking point there is no direction to pitch.
  if (R <= 0.0f) return;
  for (int i = 0; i < 3; ++i) v[i] /= R;
  float q[4];
  bmVanillaDirectionToQuat(q, v, (const float*)nullptr);
  m_fCurrentXAngle = ChaseCamWrap(atan2f(v[1], sqrtf(v[0] * v[0] + v[2] * v[2])));
  float aimAngle;
  if (f.boLOSRotateX || f.boRotateXUp || f.boRotateXDown) {
    aimAngle = ChaseCamWrap(m_fCurrentXAngle + m_fOverideXAngle);
  } else {
    aimAngle = m_fTargetXAngle;
    m_fRotateXSpeed = m_fTargetXSpeed;
  }
  const TAngleStep a = StepTowards(m_fCurrentXAngle, aimAngle, m_fRotateXSpeed, m_fTargetXAngle, m_fMinXAngle, m_fMaxXAngle);
  float step = a.step;
  m_fLastXRotationChange = S(m_fCurrentXAngle, a.newAngle);
  // The maximum offset is negative here, so its difference is positive. With the defaults a pitch
  // of 5.45 lies 0.44 from the target, more than the 0.39 allowed, and is stopped at 5.4978.
  if (a.d > 0.0f && a.d > a.dMax && a.dMax > kOneDegree) {
    step = S(m_fCurrentXAngle, a.maxAngle);
  } else if (a.d < 0.0f && a.d < a.dMin && a.dMin < -kOneDegree) {
    step = S(m_fCurrentXAngle, a.minAngle);
    // At the low limit the camera can't sink further, so continued steering draws it in towards
    // the target.
    if (f.boManualControl) PullInCamera(dt);
  } else if (f.boManualControl) {
    PushOutCamera(dt);
  }
  g_globalData.fCamRotationMovement = ChaseCamWrap(m_fCurrentXAngle + step);
  // The offset pitched by the step in its vertical plane, its length kept.
  float w[4] = {0.0f, -sinf(step), cosf(step), 1.0f};
  bmVanillaQuatRotateVector(q, w);
  for (int i = 0; i < 3; ++i) m_xPosition.m_valueAim[i] = P[i] + w[i] * R;
}

// --- The return of the target angles ---

void CChaseCamera::ResetHintInfo() {
  const float dt60 = CFSystem::deltaT60ths;
  m_xHintRequest = CHintRequest();
  m_fTargetDistance = m_fDefaultDistance;
  const float dx = S(m_fTargetXAngle, m_fDefaltXAngle);
  m_fTargetXAngle = ChaseCamWrap(m_fTargetXAngle + dx * m_fTargetXSpeed * dt60);
  const float dxLeft = S(m_fTargetXAngle, m_fDefaltXAngle);
  // Easing by fractions wouldn't arrive by itself, so the last degree is snapped. This also ends a
  // raised return speed; the square spares a test of the sign.
  if (dxLeft * dxLeft < kOneDegreeSquared) {
    m_fTargetXAngle = m_fDefaltXAngle;
    m_fTargetXSpeed = m_fDefaultXSpeed;
  }
  // The heading to return to follows the target's own heading, so it is worked out anew on each
  // call, unlike the fixed default pitch.
  m_fDefaltYAngle = GetYAngle(1);
  const float dy = S(m_fTargetYAngle, m_fDefaltYAngle);
  m_fTargetYAngle = ChaseCamWrap(m_fTargetYAngle + dy * m_fTargetYSpeed * dt60);
  const float dyLeft = S(m_fTargetYAngle, m_fDefaltYAngle);
  if (dyLeft * dyLeft < kOneDegreeSquared) {
    m_fTargetYAngle = m_fDefaltYAngle;
    m_fTargetYSpeed = m_fDefaultYSpeed;
  }
}

// Drops a pitch hint at once, without the easing in ResetHintInfo, for use when hints on this axis
// are locked out.
void CChaseCamera::ResetXHintInfo() {
  m_fTargetXAngle = m_fDefaltXAngle;
  m_fTargetXSpeed = m_fDefaultXSpeed;
}

void CChaseCamera::ResetYHintInfo() {
  m_fDefaltYAngle = m_fTargetYAngle = GetYAngle(1);
  m_fTargetYSpeed = m_fDefaultYSpeed;
}
