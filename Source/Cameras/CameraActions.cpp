// The camera family's script actions and its one condition. Each finds the current level's camera
// manager and does nothing without a level, a manager or a resolved node.
#include "CCameraManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "qexp_ActivateCamera.h"
#include "qexp_IsCameraActive.h"
#include "qexp_PopCamera.h"
#include "qexp_PushCamera.h"
#include "qexp_PushOneShotCamera.h"
#include "qexp_SetCameraFOV.h"
#include "qexp_SetCameraTarget.h"
#include "qexp_SetCameraTrackingState.h"
#include "qexp_SwitchToCamera.h"

namespace {

CCameraManager* LevelCameras() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxCameraManager : nullptr;
}

CCameraBaseNode* CameraNode(const TFWorldNodeRef& ref) {
  CFWorldNode* node = ref.Node();
  return node ? dynamic_cast<CCameraBaseNode*>(node) : nullptr;
}

}  // namespace

void ActivateCamera(CFFunctionActionParms* parms) {
  CCameraManager* cameras = LevelCameras();
  CCameraBaseNode* node = CameraNode(static_cast<CFActivateCamera*>(parms)->cameraNode);
  if (cameras && node) cameras->ActivateCamera(node);
}

// The camera stack these name was never built: the actions parse and do nothing.
void PushCamera(CFFunctionActionParms*) {}
void PushOneShotCamera(CFFunctionActionParms*) {}
void PopCamera(CFFunctionActionParms*) {}

void SwitchToCamera(CFFunctionActionParms* parms) {
  const CFSwitchToCamera* b = static_cast<CFSwitchToCamera*>(parms);
  CCameraManager* cameras = LevelCameras();
  CCameraBaseNode* node = CameraNode(b->camera);
  if (!cameras || !node || cameras->IsCurrentCamera(node, 0)) return;
  cameras->SwitchToCamera(node, b->switchToCamMethod, b->blendMethod, b->blendTime, b->blendHoldGameObjects,
                          b->blendHoldObjects, b->blendHoldPlayer, b->blendHoldEnemies, b->blendHoldSplineManager);
}

void SetCameraFOV(CFFunctionActionParms* parms) {
  const CFSetCameraFOV* b = static_cast<CFSetCameraFOV*>(parms);
  CCameraBaseNode* node = CameraNode(b->camera);
  if (node && node->m_pxCamera) node->m_pxCamera->SetNextFoV(b->fov);
}

void SetCameraTarget(CFFunctionActionParms* parms) {
  const CFSetCameraTarget* b = static_cast<CFSetCameraTarget*>(parms);
  CCameraBaseNode* node = CameraNode(b->camera);
  CFWorldNode* target = b->target.Node();
  if (!node || !target || !node->m_pxCamera) return;
  CCameraBase* camera = node->m_pxCamera;
  camera->SetTarget(target);
  camera->m_pxCameraFlags.boTrack = 1;
  if (b->instantRetarget) camera->InstantTrackUpdate();
}

void SetCameraTrackingState(CFFunctionActionParms* parms) {
  const CFSetCameraTrackingState* b = static_cast<CFSetCameraTrackingState*>(parms);
  CCameraBaseNode* node = CameraNode(b->camera);
  CFEntityClass* settings = node ? node->entityClass : nullptr;
  if (!settings || !node->m_pxCamera) return;
  if (settings->classEnum != EFENTITYCLASSID_CAMERA_BASE &&
      !settings->HasParentClass((EFEntityClassId)EFENTITYCLASSID_CAMERA_BASE))
    return;
  CCameraBase* camera = node->m_pxCamera;
  camera->m_pxCameraFlags.boTrack = b->track ? 1 : 0;
  if (b->track) camera->m_pxCameraFlags.boFlipTrackOrientation = b->flipTrackingOrientation ? 1 : 0;
}

int IsCameraActive(CFFunctionActionParms* parms) {
  CCameraManager* cameras = LevelCameras();
  return cameras ? cameras->IsCurrentCamera(CameraNode(static_cast<CFIsCameraActive*>(parms)->camera), 0) : 0;
}
