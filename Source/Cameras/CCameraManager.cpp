// The level's camera manager.
#include "CCameraManager.h"

#include "CTransitionCameraNode.h"
#include "Game/CGameMode_WorldBase.h"
#include "Game/CGlobalData.h"
#include "Game/LevelManagers.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFSystem.h"
#include "frRuntime/FunctionAction.h"

// The update mask's bits, from the top: game objects, NPCs, the player, the spline manager.
static const unsigned int kHoldBitGameObjects = 0x80000000u, kHoldBitNPCs = 0x40000000u, kHoldBitPlayer = 0x20000000u,
                          kHoldBitSplineManager = 0x10000000u;

// A set bit means the group keeps updating. boHoldGameObjects is the master switch: without it the
// other flags are ignored. With it and boHoldPlayer alone, every group but the player stays on,
// giving 0xD0000000. The bits below these four are then 0.
unsigned int CameraHoldStateMask(const TCameraHoldFlags& h) {
  if (!h.boHoldGameObjects) return 0xFFFFFFFFu;
  unsigned int mask = 0;
  if (!h.boHoldObjects) mask |= kHoldBitGameObjects;
  if (!h.boHoldPlayer) mask |= kHoldBitPlayer;
  if (!h.boHoldEnemies) mask |= kHoldBitNPCs;
  if (!h.boHoldSplineManager) mask |= kHoldBitSplineManager;
  return mask;
}

CCameraManager::CCameraManager(CGameMode_WorldBase* world)
    : m_pxInitialCamera(nullptr),
      m_pxLastCamera(nullptr),
      m_pxTransitionCamera(nullptr),
      m_pxActiveCamera(nullptr),
      m_pxTargetCamera(nullptr),
      m_pxWorld(world),
      m_boUpdateTimer(0),
      m_fTimer(0.0f),
      m_boForceLODUpdate(0) {}

void CCameraManager::Update() {
  g_levelServiceTrace.Add("Camera");
  UpdateCamera();
  if (m_boUpdateTimer) UpdateTimedCamera();
}

void CCameraManager::PostUpdate() {
  g_levelServiceTrace.Add("CameraPost");
  // ActivateCamera raises this flag, so it lasts from the switch to the end of that frame's
  // post-update.
  m_boForceLODUpdate = 0;
}

void CCameraManager::CheckCameraTargetTeleportation() {
  g_levelServiceTrace.Add("CameraTeleport");
  CCameraBase* camera = m_pxActiveCamera ? m_pxActiveCamera->m_pxCamera : nullptr;
  // The type flag must be checked before the target is used as a node, because the union may hold
  // an actor node instance instead.
  if (!camera || !camera->m_pxCameraFlags.boTrackTypeNode || !camera->m_pxTarget) return;
  CFTransform* t = camera->m_pxTarget->transform;
  if (t && t->flags.teleported) camera->TargetTeleported();
}

void CCameraManager::SetCameraNodeRoom(CFCamera* i_pxCamera, CFWorldNodeRoom* room) {
  CCameraBase* camera = i_pxCamera ? dynamic_cast<CCameraBase*>(i_pxCamera) : nullptr;
  if (!m_pxActiveCamera || !camera || !camera->m_pxCameraNode || !room) return;
  CFWorldNodeCamera* node = camera->m_pxCameraNode;
  // A carried game camera takes the room through SetRoom, which also reattaches its node; any
  // other camera has the node's room and sector set directly. The 0 leaves the level's current
  // room untouched.
  if (CCameraBase* carried = node->camera ? dynamic_cast<CCameraBase*>(node->camera) : nullptr) {
    carried->SetRoom(room, nullptr, 0);
  } else {
    node->room = room;
    node->sector = room->sector;
  }
  CCameraBaseNode* transition = m_pxTransitionCamera;
  // An idle transition camera is moved along, so it is in the same room as the view when a blend
  // begins.
  if (transition && transition->m_pxCamera && transition != m_pxActiveCamera)
    transition->m_pxCamera->SetRoom(room, nullptr, 0);
}

// --- Activation ---

void CCameraManager::EnableCamera(CCameraBaseNode* node, int enable) {
  // ActivateCamera relies on this null test when no camera has been active yet.
  if (!node) return;
  node->EnableNode(enable);
  node->ShowNode(enable);
  node->SetPollingFlags(enable ? FWORLDPOLLFLAG_UPDATE : 0, FWORLDPOLLFLAG_UPDATE);
  if (CCameraBase* camera = node->m_pxCamera) {
    camera->m_pxCameraFlags.boActive = enable ? 1 : 0;
    if (camera->m_pxCameraNode) camera->m_pxCameraNode->EnableNode(enable);
  }
}

void CCameraManager::PerformActivationActions(CCameraBaseNode* node) {
  if (node && node->m_pxEntityInfo && node->m_pxEntityInfo->activateActions)
    frExecCompleteActionList(node->m_pxEntityInfo->activateActions);
}

void CCameraManager::PerformDeactivationActions(CCameraBaseNode* node) {
  if (node && node->m_pxEntityInfo && node->m_pxEntityInfo->deactivateActions)
    frExecCompleteActionList(node->m_pxEntityInfo->deactivateActions);
}

// Makes the swap in a fixed order: the old node is switched off and its actions run, then the new
// one is enabled, shown in the viewport and its actions run. A null node changes nothing. The
// camera is not set up here, so callers that need it aimed must call SetupCamera themselves.
CCameraBaseNode* CCameraManager::ActivateCamera(CCameraBaseNode* node) {
  if (!node) return m_pxActiveCamera;
  m_boForceLODUpdate = 1;
  CCameraBase* camera = node->m_pxCamera;
  if (camera) camera->SetWorld(m_pxWorld);
  EnableCamera(m_pxActiveCamera, 0);
  // These run before the active pointer changes, so an action that asks for the active camera
  // still gets the one being left.
  PerformDeactivationActions(m_pxActiveCamera);
  m_pxActiveCamera = node;
  EnableCamera(node, 1);
  g_globalData.m_boSupressRoomSectorLoading = camera ? (int)camera->m_pxCameraFlags.boSupressRoomSectorLoading : 0;
  if (m_pxWorld) {
    // A camera node made at run time joins the level's camera context here, as parsed ones do when
    // they are read, so that the context lets go of it when it is deleted.
    if (camera && !camera->cameraContext && m_pxWorld->cameraContext) m_pxWorld->cameraContext->AddCamera(camera);
    // The context sets up its view after the viewport has the new node, so the view is built from
    // the new camera.
    m_pxWorld->SetViewportCamera(node, 0);
    if (m_pxWorld->cameraContext) m_pxWorld->cameraContext->SetupView();
  }
  PerformActivationActions(node);
  // Each activation replaces the hold state as a whole, so holds of the camera being left do not
  // linger. A node without a game camera clears it.
  if (camera)
    g_globalData.SetHoldState(CameraHoldStateMask(camera->m_pxHoldStateFlags));
  else
    g_globalData.ClearHoldState();
  return m_pxActiveCamera;
}

// --- Switching ---

CCameraBaseNode* CCameraManager::SwitchToCamera(CCameraBaseNode* node, EPSESwitchCamType type, EPSEBlendMethod method,
                                                float time, int holdGameObjects, int holdObjects, int holdPlayer,
                                                int holdEnemies, int holdSplineManager) {
  if (!node) return m_pxActiveCamera;
  // Recorded before anything changes, because a timed camera without a next camera returns to this
  // one.
  m_pxLastCamera = m_pxActiveCamera;
  const CECCameraBase* settings = node->m_pxEntityInfo;
  const int timed = settings && settings->timedCamera;
  // The time is loaded now, but counting starts only once the camera is really active: after a
  // cut, or in CompleteTransition after a blend.
  if (timed) m_fTimer = settings->time;
  CTransitionCameraNode* transition = m_pxTransitionCamera;
  // A blend needs the transition camera; without one it becomes a cut.
  if (type == EPSESWITCH_CAM_TYPE_CUT || (type == EPSESWITCH_CAM_TYPE_BLEND && !transition)) {
    // The first set-up aims the camera before ActivateCamera builds the view from it. The second
    // repeats it once the camera has its world and is active.
    if (node->m_pxCamera) node->m_pxCamera->SetupCamera(0, 1);
    ActivateCamera(node);
    if (node->m_pxCamera) node->m_pxCamera->SetupCamera(0, 1);
    m_boUpdateTimer = timed;
    // The countdown takes its first step at once, so a timed camera with time 0 hands over within
    // this call.
    UpdateTimedCamera();
  } else if (type == EPSESWITCH_CAM_TYPE_BLEND) {
    if (timed) m_boUpdateTimer = 0;
    // The transition camera becomes the active one during the blend, so the real destination is
    // kept here for CompleteTransition and IsCurrentOrTargetCamera.
    m_pxTargetCamera = node;
    if (node->m_pxCamera) node->m_pxCamera->SetWorld(m_pxWorld);
    if (CTransitionCamera* blend = transition->TransitionCamera())
      blend->PrepareTransition(this, m_pxActiveCamera, m_pxTargetCamera, method, time, holdGameObjects, holdObjects,
                               holdPlayer, holdEnemies, holdSplineManager);
    ActivateCamera(transition);
  }
  return m_pxLastCamera;
}

void CCameraManager::CompleteTransition() {
  CCameraBaseNode* target = m_pxTargetCamera;
  if (target && target->m_pxCamera && m_pxLastCamera) {
    // The settings of the camera blended from decide whether the target keeps its orientation: its
    // resetOrientation passes 0, otherwise 1. The second 0 tells the target this is not its
    // initial set-up.
    const CECCameraBase* left = m_pxLastCamera->m_pxEntityInfo;
    target->m_pxCamera->SetupCamera(left && left->resetOrientation ? 0 : 1, 0);
  }
  ActivateCamera(target);
  const CECCameraBase* settings = m_pxActiveCamera ? m_pxActiveCamera->m_pxEntityInfo : nullptr;
  // Starts the countdown that SwitchToCamera loaded and left stopped for the blend.
  m_boUpdateTimer = settings && settings->timedCamera;
  UpdateTimedCamera();
}

void CCameraManager::UpdateTimedCamera() {
  if (!m_boUpdateTimer) return;
  // The timer is in seconds. With 0.05 left and frames of 0.02 it goes to 0.03, then 0.01, then is
  // clamped to 0, and the third frame switches.
  m_fTimer -= CFSystem::deltaTSeconds;
  if (m_fTimer < 0.0f) m_fTimer = 0.0f;
  if (m_fTimer > 0.0f) return;
  // Cleared before switching, because SwitchToCamera may start the next camera's countdown, which
  // clearing afterwards would cancel.
  m_boUpdateTimer = 0;
  const CECCameraBase* s = m_pxActiveCamera ? m_pxActiveCamera->m_pxEntityInfo : nullptr;
  if (!s) return;
  CCameraBaseNode* next = m_pxLastCamera;
  // A named next camera replaces the return to the last one. If it is not a camera base node the
  // result is null, which SwitchToCamera ignores, so the current camera stays on with its timer
  // stopped.
  if (s->hasNextCamera) next = s->nextCamera.Node() ? dynamic_cast<CCameraBaseNode*>(s->nextCamera.Node()) : nullptr;
  SwitchToCamera(next, s->switchMethod, s->blendMethod, s->blendTime, s->blendHoldGameObjects, s->blendHoldObjects,
                 s->blendHoldPlayer, s->blendHoldEnemies, s->blendHoldSplineManager);
}

// --- The transition camera and queries ---

void CCameraManager::RegisterTransitionCamera(CTransitionCameraNode* node) {
  // The first one registered stays; later ones are ignored until it is unregistered.
  if (!m_pxTransitionCamera && node) m_pxTransitionCamera = node;
}

void CCameraManager::UnRegisterTransitionCamera(CTransitionCameraNode* node) {
  // Only the registered node can clear the slot, so removing another transition camera has no
  // effect.
  if (node && node == m_pxTransitionCamera) m_pxTransitionCamera = nullptr;
}

void CCameraManager::ForceActiveCameraBehindTarget() {
  if (m_pxActiveCamera && m_pxActiveCamera->m_pxCamera) m_pxActiveCamera->m_pxCamera->ForceRotateBehind();
}

int CCameraManager::IsCurrentCamera(CCameraBaseNode* node, int preChecksDone) {
  // Without these checks a null node would match a null active camera and give 1. Pass a nonzero
  // preChecksDone only after testing both.
  if (!preChecksDone && (!node || !m_pxActiveCamera)) return 0;
  return node == m_pxActiveCamera;
}

int CCameraManager::IsCurrentOrTargetCamera(CCameraBaseNode* node) {
  if (!node || !m_pxActiveCamera) return 0;
  if (IsCurrentCamera(node, 1)) return 1;
  // The target counts only while the transition camera is the active one, since m_pxTargetCamera
  // keeps its last value after a blend ends.
  return m_pxTransitionCamera && m_pxActiveCamera == m_pxTransitionCamera && node == m_pxTargetCamera;
}
