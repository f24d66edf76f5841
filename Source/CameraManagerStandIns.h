// STAND-IN until the camera manager lands: a world mode's camera manager, whose named operations do
// nothing beyond keeping the default camera and the last camera switched to. Replaced by the camera
// manager's own class files.
#pragma once
#include "LevelManagerStandIns.h"

class CFCamera;
class CFWorldNode;
class CFWorldNodeRoom;

class CCameraManager {
 public:
  void Update() { g_levelServiceTrace.Add("Camera"); }
  void PostUpdate() { g_levelServiceTrace.Add("CameraPost"); }
  void CheckCameraTargetTeleportation() { g_levelServiceTrace.Add("CameraTeleport"); }
  /// The camera is now in the room (the stand-in keeps both).
  void SetCameraNodeRoom(CFCamera* camera, CFWorldNodeRoom* room) {
    m_pxRoomCamera = camera;
    m_pxCameraRoom = room;
  }
  CFCamera* m_pxRoomCamera = nullptr;
  CFWorldNodeRoom* m_pxCameraRoom = nullptr;
  void SetDefaultCamera(CFWorldNode* camera) { m_pxDefaultCamera = camera; }
  void SwitchToCamera(CFWorldNode* camera, int cut, float blendTime) {
    m_pxCurrentCamera = camera;
    m_boLastCut = cut;
    m_fLastBlendTime = blendTime;
  }
  CFWorldNode* m_pxDefaultCamera = nullptr;
  CFWorldNode* m_pxCurrentCamera = nullptr;
  int m_boLastCut = 0;
  float m_fLastBlendTime = 0.0f;
};
