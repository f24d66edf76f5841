// The camera family's script actions and its one condition. Each finds the current level's camera
// manager and does nothing without a level, a manager or a resolved node.
#include "CCamera2_5D.h"
#include "CDrivingCamera.h"
#include "CCameraManager.h"
#include "CRailCamera.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CTriggerBoxBase.h"
#include "qexp_ActivateCamera.h"
#include "qexp_ActivateTriggerBox.h"
#include "qexp_ChangeCameraAccuracy.h"
#include "qexp_TriggerBox.h"
#include "qexp_IsCameraActive.h"
#include "qexp_PopCamera.h"
#include "bMaths/quat.h"
#include "LevelObjects/CSplineManager.h"
#include "qexp_Set2_5DCameraDistance.h"
#include "qexp_Set2_5DCameraOffsets.h"
#include "qexp_SetRailCameraOrientationSpeed.h"
#include "qexp_SetRailCameraSplineSpeed.h"
#include "qexp_PushCamera.h"
#include "qexp_PushOneShotCamera.h"
#include "qexp_SetCameraFOV.h"
#include "qexp_SetCameraTarget.h"
#include "qexp_SetCameraTrackingState.h"
#include "qexp_SwitchToCamera.h"

namespace {

// Reads the global level pointer on every call and caches nothing, so an action that runs while no
// level is loaded gets null and drops out.
CCameraManager* LevelCameras() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxCameraManager : nullptr;
}

// The cast gives null for a node that is not a camera node, so callers need only one test for an
// unresolved reference and for a node of the wrong kind.
CCameraBaseNode* CameraNode(const TFWorldNodeRef& ref) {
  CFWorldNode* node = ref.Node();
  return node ? dynamic_cast<CCameraBaseNode*>(node) : nullptr;
}

// The node and the camera it carries are separate objects: the cast is made on the node's
// m_pxCamera, not on the node. Null covers an unresolved reference, a node that is no camera node,
// a node without a camera yet and a camera of another class.
template <class T>
T* CameraOfKind(const TFWorldNodeRef& ref) {
  CCameraBaseNode* node = CameraNode(ref);
  return node && node->m_pxCamera ? dynamic_cast<T*>(node->m_pxCamera) : nullptr;
}

// The node's rail camera, when its entity class is the rail camera's or derives from it.
CRailCamera* RailCamera(const TFWorldNodeRef& ref) {
  CCameraBaseNode* node = CameraNode(ref);
  CFEntityClass* settings = node ? node->entityClass : nullptr;
  // The entity class is tested first and the camera's C++ type afterwards, and both must fit. A
  // CRailCamera on a node whose settings are of another class is still refused.
  if (!settings || (settings->classEnum != EFENTITYCLASSID_RAIL_CAMERA &&
                    !settings->HasParentClass((EFEntityClassId)EFENTITYCLASSID_RAIL_CAMERA)))
    return nullptr;
  return CameraOfKind<CRailCamera>(ref);
}

// Pi divided by 180: an authored 90 becomes about 1.5708 radians.
const float kDegreesToRadians = 0.017453292f;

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
  // Asking for the camera that is already current ends here, so repeating the action does not
  // start a blend from a camera to itself.
  if (!cameras || !node || cameras->IsCurrentCamera(node, 0)) return;
  cameras->SwitchToCamera(node, b->switchToCamMethod, b->blendMethod, b->blendTime, b->blendHoldGameObjects,
                          b->blendHoldObjects, b->blendHoldPlayer, b->blendHoldEnemies, b->blendHoldSplineManager);
}

void SetCameraFOV(CFFunctionActionParms* parms) {
  const CFSetCameraFOV* b = static_cast<CFSetCameraFOV*>(parms);
  CCameraBaseNode* node = CameraNode(b->camera);
  // The field of view is handed over as authored, without the conversion that the angles of
  // Set2_5DCameraOffsets go through.
  if (node && node->m_pxCamera) node->m_pxCamera->SetNextFoV(b->fov);
}

void SetCameraTarget(CFFunctionActionParms* parms) {
  const CFSetCameraTarget* b = static_cast<CFSetCameraTarget*>(parms);
  CCameraBaseNode* node = CameraNode(b->camera);
  CFWorldNode* target = b->target.Node();
  if (!node || !target || !node->m_pxCamera) return;
  CCameraBase* camera = node->m_pxCamera;
  // The new target has to be in place before InstantTrackUpdate, which takes no argument and can
  // work only from what the camera already holds.
  camera->SetTarget(target);
  // Giving a camera a target also turns its tracking on, even when SetCameraTrackingState had
  // turned it off before.
  camera->m_pxCameraFlags.boTrack = 1;
  if (b->instantRetarget) camera->InstantTrackUpdate();
}

void SetCameraTrackingState(CFFunctionActionParms* parms) {
  const CFSetCameraTrackingState* b = static_cast<CFSetCameraTrackingState*>(parms);
  CCameraBaseNode* node = CameraNode(b->camera);
  CFEntityClass* settings = node ? node->entityClass : nullptr;
  if (!settings || !node->m_pxCamera) return;
  // Passes the camera base class itself and whatever derives from it; a node with other settings
  // keeps its flags untouched.
  if (settings->classEnum != EFENTITYCLASSID_CAMERA_BASE &&
      !settings->HasParentClass((EFEntityClassId)EFENTITYCLASSID_CAMERA_BASE))
    return;
  CCameraBase* camera = node->m_pxCamera;
  camera->m_pxCameraFlags.boTrack = b->track ? 1 : 0;
  // The flip bit is written only when tracking is being turned on. With track 0 and
  // flipTrackingOrientation 1 the camera stops tracking and its earlier flip setting stays.
  if (b->track) camera->m_pxCameraFlags.boFlipTrackOrientation = b->flipTrackingOrientation ? 1 : 0;
}

// The family's condition: without a level or a manager it answers 0, so a script sees the camera
// as not active.
int IsCameraActive(CFFunctionActionParms* parms) {
  CCameraManager* cameras = LevelCameras();
  return cameras ? cameras->IsCurrentCamera(CameraNode(static_cast<CFIsCameraActive*>(parms)->camera), 0) : 0;
}

// Switches any trigger box on or off; a node that is not a trigger box is left alone.
void ActivateTriggerBox(CFFunctionActionParms* parms) {
  const CFActivateTriggerBox* b = static_cast<CFActivateTriggerBox*>(parms);
  CFWorldNode* node = b->triggerBox.Node();
  CFEntityClass* settings = node ? node->entityClass : nullptr;
  if (!settings) return;
  if (settings->classEnum != EFENTITYCLASSID_TRIGGER_BOX &&
      !settings->HasParentClass((EFEntityClassId)EFENTITYCLASSID_TRIGGER_BOX))
    return;
  // The test above reads the entity class, which is data; the cast checks the node's C++ type
  // before Activate is called on it.
  if (CTriggerBoxBase* box = dynamic_cast<CTriggerBoxBase*>(node)) box->Activate(b->activate);
}

void Set2_5DCameraOffsets(CFFunctionActionParms* parms) {
  const CFSet2_5DCameraOffsets* b = static_cast<CFSet2_5DCameraOffsets*>(parms);
  CCamera2_5D* camera = CameraOfKind<CCamera2_5D>(b->camera);
  if (!camera) return;
  // All four components are copied, so the authored fourth value replaces the camera's own too.
  for (int i = 0; i < 4; ++i) camera->m_vCameraRelativeOffset[i] = b->positionOffset[i];
  // The three angles are authored in degrees and converted one by one before they are joined into
  // a quaternion: a rotation offset of 180, 0, 0 goes in as about 3.1416, 0, 0.
  bmVanillaEulerToQuatYXZ(camera->m_qOrientationOffset, b->rotationOffset[0] * kDegreesToRadians,
                          b->rotationOffset[1] * kDegreesToRadians, b->rotationOffset[2] * kDegreesToRadians);
}

// Scale and speed are per cent: 200 doubles the distance and heights, 10 homes a tenth of the way a step.
void Set2_5DCameraDistance(CFFunctionActionParms* parms) {
  const CFSet2_5DCameraDistance* b = static_cast<CFSet2_5DCameraDistance*>(parms);
  CCamera2_5D* camera = CameraOfKind<CCamera2_5D>(b->camera);
  if (!camera) return;
  // Only the aim and the factor are written, never the current scale, so the distance moves
  // towards the new aim instead of jumping here. Scale 150 with speed 100 gives an aim of 1.5 and
  // a factor of 1.
  camera->m_xDistanceScale.m_valueAim = b->scale / 100.0f;
  camera->m_xDistanceScale.m_factor = b->speed / 100.0f;
}

void SetRailCameraSplineSpeed(CFFunctionActionParms* parms) {
  const CFSetRailCameraSplineSpeed* b = static_cast<CFSetRailCameraSplineSpeed*>(parms);
  CRailCamera* camera = RailCamera(b->camera);
  if (!camera) return;
  // The speed is kept on the camera and also passed to its spline manager when it has one. Both
  // must be written, or a camera with a manager would hold one speed and move by another.
  camera->m_fSpeed = b->splineSpeed;
  if (camera->m_pxSplineManager) camera->m_pxSplineManager->SetSpeed(b->splineSpeed);
}

void SetRailCameraOrientationSpeed(CFFunctionActionParms* parms) {
  const CFSetRailCameraOrientationSpeed* b = static_cast<CFSetRailCameraOrientationSpeed*>(parms);
  // The factor is stored as given and is not a percentage: 0.1 stays 0.1, where
  // Set2_5DCameraDistance would divide its speed by 100.
  if (CRailCamera* camera = RailCamera(b->camera)) camera->m_xTracker.m_factor = b->orientationSpeed;
}

// On the current camera when it is a driving camera; other camera kinds have no angular accuracy to
// change, so the action does nothing on them.
void ChangeCameraAccuracy(CFFunctionActionParms* parms) {
  const CFChangeCameraAccuracy* b = static_cast<CFChangeCameraAccuracy*>(parms);
  CDrivingCamera* camera = fCurrentCamera ? dynamic_cast<CDrivingCamera*>(fCurrentCamera) : nullptr;
  if (!camera) return;
  // The lerp object is made at the first change and stays on the camera. Later actions start the
  // same object again with their new times and accuracy, so there is at most one per camera.
  if (!camera->m_pxCameraLerp) camera->m_pxCameraLerp = new ("File", 0, 0x1001) CDrivingCameraLerpChange();
  camera->m_pxCameraLerp->InitCameraLerp(b->timeToNewValue, b->timeInNewValue, b->timeOutOfNewValue, b->newAngularAccuracy);
}
