// The level's camera manager: which camera node is the level's view, cuts and blends between camera
// nodes (a blend runs through the level's transition camera), timed cameras that hand over when their
// time is up, the hold state a camera asks for, the nodes' activation and deactivation actions, and the
// active camera told of its target's teleports and of the rooms the view moves into. There is no stack
// of cameras: the manager knows the active camera, the one it replaced and, during a blend, the one
// being blended to.
#pragma once
#include "CCameraBaseNode.h"
#include "qexp_CameraBase.h"

class CGameMode_WorldBase;
class CTransitionCameraNode;

/// The update mask the camera's hold flags ask for (all ones holds nothing).
unsigned int CameraHoldStateMask(const TCameraHoldFlags& holds);

class CCameraManager {
 public:
  explicit CCameraManager(CGameMode_WorldBase* i_pxWorld);
  ~CCameraManager() {}

  /// Before the engine's node update: the timed camera.
  void Update();
  /// After the node post-update: the forced detail update ends.
  void PostUpdate();
  /// At the level's end of update: a teleported target resets the active camera.
  void CheckCameraTargetTeleportation();
  /// The view moved through a portal into the room.
  void SetCameraNodeRoom(CFCamera* i_pxCamera, CFWorldNodeRoom* i_pxRoom);
  /// Makes the node the view at once, without setting its camera up; the active camera node.
  CCameraBaseNode* ActivateCamera(CCameraBaseNode* i_pxCamera);
  /// Cuts or blends to the node; the camera node that was active before.
  CCameraBaseNode* SwitchToCamera(CCameraBaseNode* i_pxCamera, EPSESwitchCamType i_eSwitchType,
                                  EPSEBlendMethod i_eBlendMethod, float i_fLerpTime, int i_boHoldGameObjects,
                                  int i_boHoldObjects, int i_boHoldPlayer, int i_boHoldEnemies,
                                  int i_boHoldSplineManager);
  /// The transition camera's blend has finished.
  void CompleteTransition();
  void RegisterTransitionCamera(CTransitionCameraNode* i_pxCamera);
  void UnRegisterTransitionCamera(CTransitionCameraNode* i_pxCamera);
  void ForceActiveCameraBehindTarget();
  int IsCurrentCamera(CCameraBaseNode* i_pxCamera, int i_boPreChecksDone);
  int IsCurrentOrTargetCamera(CCameraBaseNode* i_pxCamera);

  void EnableCamera(CCameraBaseNode* i_pxCamera, int i_boEnable);
  void PerformActivationActions(CCameraBaseNode* i_pxCamera);
  void PerformDeactivationActions(CCameraBaseNode* i_pxCamera);
  void UpdateTimedCamera();
  void UpdateCamera() {}

  CCameraBaseNode* m_pxInitialCamera;
  CCameraBaseNode* m_pxLastCamera;
  CTransitionCameraNode* m_pxTransitionCamera;
  CCameraBaseNode* m_pxActiveCamera;
  CCameraBaseNode* m_pxTargetCamera;
  CGameMode_WorldBase* m_pxWorld;
  int m_boUpdateTimer;
  float m_fTimer;
  int m_boForceLODUpdate;
};
