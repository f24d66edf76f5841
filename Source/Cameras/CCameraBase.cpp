// The game's camera base: view states, target tracking, ground following, room bookkeeping, wobble.
#include "CCameraBase.h"

#include <math.h>

#include "CCameraManager.h"
#include "qexp_CameraBase.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const float kTrackerFactor = 0.1f;
static const float kTrackerMaxSpeed = 9999.0f;
// The header's extern declaration gives this const external linkage; without it a namespace-scope
// const would be private to this source file.
const float CAMERA_GROUND_FOLLOW_MAX_HEIGHT = 110.0f;
static const float kGroundFollowMinHeight = -100.0f;
static const float kGroundFollowFarHeight = 300.0f;
static const float kGroundFollowFarFactor = 0.2f;
static const float kGroundProbeDistance = 10000.0f;
static const float kDegreesToRadians = 0.017453292f;
static const float kRadiansToDegrees = 57.29578f;
// Scales a random number of 32767 to 1.
static const float kRandomScale = 1.0f / 32767.0f;
static const float kErraticLowFPS = 30.0f, kErraticHighFPS = 60.0f;

CCameraBase::CCameraBase(const char* className)
    : CFCamera(className, FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE),
      m_fWobbleViolence(0.0f),
      m_fWobbleDuration(0.0f),
      m_pxRoom(nullptr),
      m_pxSector(nullptr),
      m_pxCameraNode(nullptr),
      m_pxWorld(nullptr),
      m_pxController(nullptr),
      m_pxTarget(nullptr),
      m_pvTrackingPos(nullptr),
      m_fTargetOrientOffset(0.0f),
      m_fGroundHeight(0.0f),
      m_fTrackerYLerpNorm(kTrackerFactor),
      m_boFrameFlip(0) {
  // A set boTrackTypeNode means the target union holds a world node, a clear one an actor node
  // instance. With all bits clear and a null target, the target functions stop at their null test
  // before reading the union.
  m_pxCameraFlags.allFlags = 0;
  m_pxHoldStateFlags.allFlags = 0;
  // Value and aim start equal, so both trackers begin at rest: the orientation at identity, the
  // vertical tracker at the origin with w 1.
  for (int i = 0; i < 4; ++i) {
    m_xTracker.m_value[i] = m_xTracker.m_valueAim[i] = bIdentityQuaternion[i];
    m_xYTracker.m_value[i] = m_xYTracker.m_valueAim[i] = i == 3 ? 1.0f : 0.0f;
  }
  m_xTracker.m_factor = m_xYTracker.m_factor = kTrackerFactor;
  m_xTracker.m_maxSpeed = m_xYTracker.m_maxSpeed = kTrackerMaxSpeed;
}

CCameraBase::~CCameraBase() {}

// --- The engine camera's slots ---

void CCameraBase::Activate() { ++activeCount; }

// The order matters: UpdateView writes the next state over the transform, so InitialiseTransform
// must first load that state from the transform. Otherwise the camera would jump to whatever
// position the state last held.
void CCameraBase::SetAsCurrentCamera() {
  m_pxCameraFlags.boActive = 1;
  if (m_pxCameraNode) m_pxCameraNode->EnableNode(1);
  InitialiseTransform();
  SetNextFoV(hFov);
  UpdateView(1.0f);
}

// The view is still updated one last time after the flag is cleared, so the transforms end on the
// latest next state.
void CCameraBase::UnsetAsCurrentCamera() {
  m_pxCameraFlags.boActive = 0;
  if (m_pxCameraNode) m_pxCameraNode->EnableNode(0);
  UpdateView(1.0f);
}

// The node's camera-base settings, or null.
static const CECCameraBase* NodeSettings(CFWorldNodeCamera* node) {
  return node ? dynamic_cast<const CECCameraBase*>(node->entityClass) : nullptr;
}

// Under the test setting, consecutive updates ask for 30, 60, 30 and so on, starting at 30. The
// engine camera updates whether or not this one is active; the view follows only while boActive is
// set.
void CCameraBase::Update(float dt) {
  const CECCameraBase* settings = NodeSettings(m_pxCameraNode);
  if (settings && settings->eraticFrameTest && feSystem) {
    // The rate last written stays in force once the camera stops updating.
    feSystem->targetFPS[0] = m_boFrameFlip ? kErraticHighFPS : kErraticLowFPS;
    m_boFrameFlip = !m_boFrameFlip;
  }
  CFCamera::Update(dt);
  if (m_pxCameraFlags.boActive) UpdateView(dt);
}

// --- Targets ---

void CCameraBase::SetTarget(CFWorldNode* node) {
  // A null node is ignored, so this call cannot clear a target. The type flag is tested first
  // because the union's pointer can only be compared with a node when it holds one.
  if (!node || (m_pxCameraFlags.boTrackTypeNode && node == m_pxTarget)) return;
  m_pxTarget = node;
  m_pxCameraFlags.boTrackTypeNode = 1;
  // This points into the node's own transform, so the tracked position follows the node without
  // further calls. It stays null for a node without a transform, and tracking then does nothing.
  m_pvTrackingPos = node->transform ? node->transform->position : nullptr;
}

void CCameraBase::SetTargetNodeInstance(_TFNodeInstancePtr* instance) {
  if (!instance || (!m_pxCameraFlags.boTrackTypeNode && instance == m_pxTargetInstance)) return;
  m_pxTargetInstance = instance;
  m_pvTrackingPos = nullptr;
  m_pxCameraFlags.boTrackTypeNode = 0;
}

// An instance target gives null here too, since its position has to be asked of its actor
// resource, as TargetPoint does.
const float* CCameraBase::TargetPosition() const {
  if (!m_pxTarget) return nullptr;
  if (m_pxCameraFlags.boTrackTypeNode) return m_pvTrackingPos;
  return nullptr;
}

// Where the target is: the tracked position of a node target, the actor node's world position of an
// instance target. False without one.
static bool TargetPoint(const CCameraBase& c, float* p) {
  // Both union members share this pointer's storage, so the one test covers node and instance
  // targets.
  if (!c.m_pxTarget) return false;
  p[3] = 1.0f;
  if (c.m_pxCameraFlags.boTrackTypeNode) {
    if (!c.m_pvTrackingPos) return false;
    for (int i = 0; i < 3; ++i) p[i] = c.m_pvTrackingPos[i];
    return true;
  }
  _TFNodeInstancePtr* instance = c.m_pxTargetInstance;
  if (!instance->actorResource) return false;
  return instance->actorResource->GetNodeInfo(instance, p, nullptr, nullptr) != 0;
}

// Finds the point to look at, optionally replaces its height with a smoothed ground height, then
// turns the direction between it and the camera into an orientation the tracker eases towards.
// Only the next state's orientation is written; UpdateTransform must follow for it to reach the
// transform. An instant call copies the aims straight into the values, so there is no easing.
void CCameraBase::TrackTarget(float dt, int instant) {
  float p[4];
  if (!TargetPoint(*this, p)) return;
  if (m_pxCameraFlags.boNoVerticalTrack) {
    // Only the height is homed, so x and z are aimed at zero and ignored afterwards.
    m_xYTracker.m_valueAim[0] = m_xYTracker.m_valueAim[1] = m_xYTracker.m_valueAim[2] = 0.0f;
    m_xYTracker.m_valueAim[3] = 1.0f;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CFWorldSector* first = level && level->noofSectors > 0 && level->sectors ? level->sectors[0] : nullptr;
    CFWorldNode* node = m_pxCameraFlags.boTrackTypeNode ? m_pxTarget : nullptr;
    const CFWorldNodeSimulationObject* body = node ? dynamic_cast<const CFWorldNodeSimulationObject*>(node) : nullptr;
    // A target that is not a simulation object, or is an actor node instance, probes with a mask
    // of 0.
    const unsigned int mask = body ? (unsigned int)body->collisionGroups : 0u;
    const float a = UtilAltitude(p, first, 0, mask, kGroundProbeDistance, node);
    m_fGroundHeight = a;
    float f = m_fTrackerYLerpNorm;
    // Near the ground the aim is the ground itself, so a jump does not lift the view: a target at
    // height 500 with altitude 40 aims at 460. Higher up the aim hangs 110 below the target, so
    // altitude 200 gives 390. Both formulas agree at altitude 110, so the aim does not jump there.
    if (a > kGroundFollowMinHeight && a < CAMERA_GROUND_FOLLOW_MAX_HEIGHT) {
      m_xYTracker.m_valueAim[1] = p[1] - a;
    } else {
      m_xYTracker.m_valueAim[1] = p[1] - CAMERA_GROUND_FOLLOW_MAX_HEIGHT;
      // The factor rises linearly from the camera's own at altitude 110 to 0.2 at 300. With 0.1 as
      // the camera's own, altitude 205 is halfway and gives 0.15. An altitude of -100 or less
      // keeps the camera's own factor.
      if (a > kGroundFollowMinHeight)
        f = a > kGroundFollowFarHeight
                ? kGroundFollowFarFactor
                : f + (kGroundFollowFarFactor - f) * (a - CAMERA_GROUND_FOLLOW_MAX_HEIGHT) /
                          (kGroundFollowFarHeight - CAMERA_GROUND_FOLLOW_MAX_HEIGHT);
    }
    const float old = m_xYTracker.m_factor;
    // A rising factor moves a quarter of the way per call, so 0.1 heading for 0.2 becomes 0.125
    // first; a falling one applies at once.
    m_xYTracker.m_factor = f > old ? old * 0.75f + f * 0.25f : f;
    if (instant)
      for (int i = 0; i < 4; ++i) m_xYTracker.m_value[i] = m_xYTracker.m_valueAim[i];
    else
      m_xYTracker.Update(dt);
    p[1] = m_xYTracker.m_value[1];
  }
  // The offset is added after the vertical smoothing, so a change to it moves the point looked at
  // without delay.
  p[1] += m_fTargetOrientOffset;
  float d[4];
  // The direction runs from the target to the camera's next position, so that position must be set
  // before tracking.
  for (int i = 0; i < 3; ++i) d[i] = m_xNextState.vPosition[i] - p[i];
  d[3] = 1.0f;
  // Only the horizontal part is reversed; the slope up or down is kept.
  if (m_pxCameraFlags.boFlipTrackOrientation) {
    d[0] = -d[0];
    d[2] = -d[2];
  }
  const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // With the camera exactly on the target the length is 0; the direction then stays zero instead
  // of being divided by it.
  if (length > 0.0f)
    for (int i = 0; i < 3; ++i) d[i] /= length;
  static const float kUp[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  bmVanillaDirectionToQuat(m_xTracker.m_valueAim, d, kUp);
  if (instant)
    for (int i = 0; i < 4; ++i) m_xTracker.m_value[i] = m_xTracker.m_valueAim[i];
  else
    m_xTracker.Update(dt);
  for (int i = 0; i < 4; ++i) m_xNextState.qOrientation[i] = m_xTracker.m_value[i];
}

// Snaps the view onto the target and writes it out at once. A camera that does not track is left
// as it was, and the active flag gets its earlier value back, so calling this never makes a camera
// the view.
void CCameraBase::InstantTrackUpdate() {
  const unsigned int wasActive = m_pxCameraFlags.boActive;
  m_pxCameraFlags.boActive = 1;
  if (m_pxCameraFlags.boTrack) {
    TrackTarget(1.0f, 1);
    UpdateTransform(1.0f);
  }
  m_pxCameraFlags.boActive = wasActive;
}

// --- The view ---

void CCameraBase::UpdateView(float dt) {
  if (m_pxCameraFlags.boTrack) TrackTarget(dt, 0);
  // The cutscene bars need both holds; holding game objects without the player does not show them.
  if (m_pxHoldStateFlags.boHoldGameObjects && m_pxHoldStateFlags.boHoldPlayer && g_globalData.m_pxResidentData)
    g_globalData.m_pxResidentData->ShowCutsceneBars();
  UpdateTransform(dt);
}

void CCameraBase::UpdateTransform(float) {
  // Returning here also skips the wobble countdown and the copy to the current state, so a camera
  // with this flag keeps its old current position and orientation.
  if (m_pxCameraFlags.boDontAdjustTransform) return;
  if (transform) {
    for (int i = 0; i < 3; ++i) transform->position[i] = m_xNextState.vPosition[i];
    for (int i = 0; i < 4; ++i) transform->orientation[i] = m_xNextState.qOrientation[i];
    transform->flags.dirtyTransform = 1;
  }
  // The transform has just been rewritten from the next state, so when the node uses that same
  // transform each wobble offset lasts one update and does not pile up.
  if (m_fWobbleDuration > 0.0f) ErraticWobbleUpdate();
  CFTransform* nodeTransform = m_pxCameraNode ? m_pxCameraNode->transform : nullptr;
  if (m_pxCameraFlags.boUpdateNodeTransform && nodeTransform && nodeTransform != transform) {
    for (int i = 0; i < 3; ++i) nodeTransform->position[i] = m_xNextState.vPosition[i];
    for (int i = 0; i < 4; ++i) nodeTransform->orientation[i] = m_xNextState.qOrientation[i];
    nodeTransform->flags.dirtyTransform = 1;
  }
  if (transform) transform->position[3] = 1.0f;
  m_xCurrentState = m_xNextState;
}

// Seeds the next state from where the transform already is. The w of the position is forced to 1
// on both sides, whatever the transform held.
void CCameraBase::InitialiseTransform() {
  if (!transform) return;
  for (int i = 0; i < 4; ++i) {
    m_xNextState.vPosition[i] = transform->position[i];
    m_xNextState.qOrientation[i] = transform->orientation[i];
  }
  transform->position[3] = m_xNextState.vPosition[3] = 1.0f;
}

void CCameraBase::SetNextFoV(float fov) {
  m_xNextState.fFoV = fov;
  // The current value starts at 0, so the first nonzero angle reaches the engine, and repeating
  // the same angle is skipped. Both states are set here because UpdateTransform copies the whole
  // next state and would otherwise hide a later change.
  if (m_xNextState.fFoV != m_xCurrentState.fFoV) {
    // The calculation works in radians while cameras keep degrees, hence the conversion both ways.
    const float vertical = bdCalcVerticalFOV(fov * kDegreesToRadians, 0.0f, 0.0f) * kRadiansToDegrees;
    SetFov(fov, vertical, EFCHANGETYPE_INSTANT, 1.0f);
  }
  m_xCurrentState.fFoV = m_xNextState.fFoV;
}

// --- Rooms ---

void CCameraBase::SetRoom(CFWorldNodeRoom* room, CFWorldSector* sector, int update) {
  m_pxRoom = room;
  // A room brings its own sector; the sector argument counts only when the room is null.
  m_pxSector = room ? room->sector : sector;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  CCameraBaseNode* active = cameras ? cameras->m_pxActiveCamera : nullptr;
  // Only the active camera may change what the level shows as current, so other cameras can be
  // moved between rooms freely.
  if (update && level && active && active->m_pxCamera == this) {
    if (level->worldFlags.usingPortalVisibility && room) {
      // A room the level refuses falls back to making its sector current.
      if (room != level->currentRoom && !level->SetCurrentRoom(room)) level->SetCurrentSector(m_pxSector);
    } else {
      level->SetCurrentSector(m_pxSector);
    }
  }
  if (m_pxCameraNode && room) m_pxCameraNode->ReattachNode(room, nullptr);
}

void CCameraBase::SetCurrentRoomAndSectorBasedOnOffsetFromTarget() {
  float p[4];
  if (!TargetPoint(*this, p) || !transform) return;
  // The room search starts at the target and goes by this offset: a target at (10, 0, 0) and a
  // camera at (10, 5, -20) give (0, 5, -20).
  float offset[4] = {transform->position[0] - p[0], transform->position[1] - p[1], transform->position[2] - p[2], 1.0f};
  // An actor node instance names no world node to start the search from: the room stays.
  CFWorldNode* node = m_pxCameraFlags.boTrackTypeNode ? m_pxTarget : nullptr;
  if (node) g_globalData.FindRoomAndSectorFromNodeAndOffset(node, offset, &m_pxRoom, &m_pxSector);
  SetRoom(m_pxRoom, m_pxSector, 1);
}

// --- Resets and set-up ---

void CCameraBase::Reset(EChaseCam_ResetState, float) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level)
    for (int i = 0; i < 4; ++i) level->lastCameraPos[i] = m_xCurrentState.vPosition[i];
}

void CCameraBase::SetupCamera(int, int) { InstantTrackUpdate(); }

// Reset and Update are virtual, so each camera kind first finds its new place. Tracking then snaps
// to the target from there, and the second Update carries the result to the view. The room comes
// last because it is worked out from the final transform.
void CCameraBase::TargetTeleported() {
  Reset(ECHASECAM_RESETSTATE_BEHIND, 0.0f);
  Update(1.0f);
  if (m_pxCameraFlags.boTrack) {
    TrackTarget(1.0f, 1);
    Update(1.0f);
  }
  SetCurrentRoomAndSectorBasedOnOffsetFromTarget();
}

// --- Wobble ---

void CCameraBase::ErraticWobble(float violence, float duration) {
  m_fWobbleDuration = duration;
  // Dividing by the duration lets the update multiply by the time left, giving a linear fade.
  // Violence 6 over 3 seconds stores 2, so the amount is 6 at the start and 2 with one second
  // left. A duration of 0 or less stops the wobble. A new call replaces the one running.
  m_fWobbleViolence = duration > 0.0f ? violence / duration : 0.0f;
}

void CCameraBase::ErraticWobbleUpdate() {
  const float amount = m_fWobbleViolence * m_fWobbleDuration;
  CFTransform* t = m_pxCameraNode ? m_pxCameraNode->transform : nullptr;
  for (int i = 0; i < 3; ++i) {
    // Each axis draws its own random number, so the offset's direction varies.
    const float r = (float)bmVanillaRand() * kRandomScale * amount;
    if (t) t->position[i] += r;
  }
  // The last step may go below zero; UpdateTransform's test for a positive duration then ends the
  // wobble.
  m_fWobbleDuration -= CFSystem::deltaTSeconds;
}
