// The transition camera: the blend between two camera nodes.
#include "CTransitionCamera.h"

#include <math.h>

#include "CCameraManager.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeRoom.h"

// Blends position, orientation and field of view between two camera nodes over a set time. A blend
// must be prepared before it is activated, because preparing clears the running flag and
// activating sets it if both ends have cameras. Each update advances the timer, shapes it through
// a curve and writes the next state for the base camera to use. The update that reaches 1 only
// marks the blend as finished; the following one hands over to the manager.
static const float kPi = 3.14159265f;

// At u = 0.25 the slow-fast-slow curve gives about 0.146 and fast-slow-fast about 0.354. The
// constant method shares the first of these, so it also eases in and out. The default result of 1
// ends a blend on its first step.
float TransitionBlendCurve(EPSEBlendMethod method, float u) {
  switch (method) {
    case EPSEBLEND_METHOD_CONSTANT:
    case EPSEBLEND_METHOD_SLOW_FAST_SLOW:
      return (1.0f - cosf(kPi * u)) * 0.5f;
    case EPSEBLEND_METHOD_SLOW_TO_FAST:
      return 1.0f - cosf(u * kPi * 0.5f);
    case EPSEBLEND_METHOD_FAST_TO_SLOW:
      return sinf(u * kPi * 0.5f);
    case EPSEBLEND_METHOD_FAST_SLOW_FAST:
      return u <= 0.5f ? sinf(kPi * u) * 0.5f : 1.0f - sinf(kPi * u) * 0.5f;
    default:
      return 1.0f;
  }
}

// Whether a node carries a game camera.
static CCameraBase* CameraOf(CCameraBaseNode* node) { return node ? node->m_pxCamera : nullptr; }

CTransitionCamera::CTransitionCamera()
    : CCameraBase("CameraBase"),
      m_pxCameraManager(nullptr),
      m_pxOriginalCamera(nullptr),
      m_pxTargetCamera(nullptr),
      m_eBlendToNewCameraMethod(EPSEBLEND_METHOD_CONSTANT),
      m_boSwitchCamera(0),
      m_boUpdateTransition(0),
      m_fLerpTimer(0.0f),
      m_fLerpTime(0.0f) {}

// Without settings on the outgoing camera the answer is 1, keep.
int CTransitionCamera::KeepOrientation() const {
  const CECCameraBase* left = m_pxOriginalCamera ? m_pxOriginalCamera->m_pxEntityInfo : nullptr;
  return left && left->resetOrientation ? 0 : 1;
}

void CTransitionCamera::ReattachUnder(CCameraBaseNode* node) {
  CFWorldNodeRoom* room = node ? node->room : nullptr;
  if (m_pxCameraNode && room && m_pxCameraNode->room != room) m_pxCameraNode->ReattachNode(room, nullptr);
}

void CTransitionCamera::PrepareTransition(CCameraManager* manager, CCameraBaseNode* from, CCameraBaseNode* to,
                                          EPSEBlendMethod method, float time, int holdGameObjects, int holdObjects,
                                          int holdPlayer, int holdEnemies, int holdSplineManager) {
  m_pxCameraManager = manager;
  m_eBlendToNewCameraMethod = method;
  m_fLerpTime = time;
  // State is reset before the camera check below, so a call that returns early leaves no earlier
  // blend running.
  m_boUpdateTransition = 0;
  m_fLerpTimer = 0.0f;
  m_boSwitchCamera = 0;
  m_pxOriginalCamera = from;
  m_pxTargetCamera = to;
  CCameraBase* outgoing = CameraOf(from);
  CCameraBase* target = CameraOf(to);
  if (!outgoing || !target) return;
  target->SetupCamera(KeepOrientation(), 1);
  // The view starts exactly at the outgoing node, and the next state has to be filled before
  // UpdateView is called.
  if (const CFTransform* t = from->transform) {
    for (int i = 0; i < 3; ++i) m_xNextState.vPosition[i] = t->position[i];
    for (int i = 0; i < 4; ++i) m_xNextState.qOrientation[i] = t->orientation[i];
  }
  m_xNextState.vPosition[3] = 1.0f;
  cameraTransform.position[3] = 1.0f;
  UpdateView(1.0f);
  if (target->m_pxCameraFlags.boTrackTypeNode) SetTarget(target->m_pxTarget);
  SetFov(outgoing->hFov, -1.0f, EFCHANGETYPE_INSTANT, 1.0f);
  // Clip planes stay those of the outgoing camera for the whole blend; only the field of view is
  // mixed later.
  SetClipPlanes(outgoing->clipNearDist, outgoing->clipFarDist);
  m_pxHoldStateFlags.boHoldGameObjects = holdGameObjects ? 1 : 0;
  m_pxHoldStateFlags.boHoldObjects = holdObjects ? 1 : 0;
  m_pxHoldStateFlags.boHoldPlayer = holdPlayer ? 1 : 0;
  m_pxHoldStateFlags.boHoldEnemies = holdEnemies ? 1 : 0;
  m_pxHoldStateFlags.boHoldSplineManager = holdSplineManager ? 1 : 0;
  ReattachUnder(from);
}

void CTransitionCamera::Activate() {
  CCameraBase::Activate();
  m_boUpdateTransition = CameraOf(m_pxOriginalCamera) && CameraOf(m_pxTargetCamera) ? 1 : 0;
}

// The blend goes first so that the base update works from the state it has just written.
void CTransitionCamera::Update(float dt) {
  if (m_boUpdateTransition) UpdateTransition(dt);
  CCameraBase::Update(dt);
}

void CTransitionCamera::UpdateTransition(float) {
  // Handing over one update late lets the view reach the target fully first. The return matters,
  // as both ends are null by then.
  if (m_boSwitchCamera) {
    SetTarget(nullptr);
    if (m_pxCameraNode && m_pxRoom && m_pxCameraNode->room != m_pxRoom) m_pxCameraNode->ReattachNode(m_pxRoom, nullptr);
    CompleteTransition();
    return;
  }
  const float t = UpdateBlend();
  // The exact comparison works because UpdateBlend returns a literal 1 when time is up.
  m_boSwitchCamera = t == 1.0f;
  CCameraBase* outgoing = CameraOf(m_pxOriginalCamera);
  CCameraBase* target = CameraOf(m_pxTargetCamera);
  // A chase camera works out its destination every frame of the blend.
  if (m_pxOriginalCamera && target) target->SetupCamera(KeepOrientation(), 0);
  const CFTransform* a = m_pxOriginalCamera ? m_pxOriginalCamera->transform : nullptr;
  const CFTransform* b = m_pxTargetCamera ? m_pxTargetCamera->transform : nullptr;
  // Both transforms are read afresh each time, so the blend follows ends that move.
  if (a && b) {
    bmVanillaQuatSlerp(m_xNextState.qOrientation, a->orientation, b->orientation, t);
    bmVanillaVectorLerp(m_xNextState.vPosition, a->position, b->position, t);
  }
  m_xNextState.vPosition[3] = 1.0f;
  cameraTransform.position[3] = 1.0f;
  // A linear mix: from 60 to 40 at t = 0.25 gives 55.
  if (outgoing && target) SetNextFoV(outgoing->hFov * (1.0f - t) + target->hFov * t);
}

float CTransitionCamera::UpdateBlend() {
  // Avoids dividing by zero; a blend of no length lands on the target in its first update.
  if (m_fLerpTime == 0.0f) return 1.0f;
  m_fLerpTimer += CFSystem::deltaTSeconds;
  if (m_fLerpTimer >= m_fLerpTime) {
    m_fLerpTimer = m_fLerpTime;
    return 1.0f;
  }
  return TransitionBlendCurve(m_eBlendToNewCameraMethod, m_fLerpTimer / m_fLerpTime);
}

// The manager is called last, so whatever it sets up on this camera during the call is not wiped
// by the clearing above it.
void CTransitionCamera::CompleteTransition() {
  m_pxTargetCamera = nullptr;
  m_boUpdateTransition = 0;
  m_pxOriginalCamera = nullptr;
  if (m_pxCameraManager) m_pxCameraManager->CompleteTransition();
}
