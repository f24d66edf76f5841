// STAND-IN until the camera manager lands: the game camera node with its camera state, and a world
// mode's camera manager, whose named operations do
// nothing beyond keeping the default camera and the last camera switched to; its active camera says
// whether props keep their camera fade under it, and a flag forces every prop's size-on-screen update.
// Replaced by the camera manager's own class files.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "Game/LevelManagerStandIns.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFCamera;
class CFWorldNode;
class CFWorldNodeRoom;

/// A camera's state: where it is, how it is turned and its field of view (radians).
struct CCameraState {
  float qOrientation[4] = {0, 0, 0, 1};
  float vPosition[4] = {0, 0, 0, 1};
  float fFoV = 1.2217305f;  // 70 degrees
};
/// A game camera: the state it shows and the one it moves to next.
class CCameraBase {
 public:
  CCameraState m_xCurrentState;
  CCameraState m_xNextState;
};
/// The camera node of the game's cameras, holding its camera.
class CCameraBaseNode : public TGameNodeStandIn<CFWorldNodeAdvanced> {
 public:
  explicit CCameraBaseNode(const char* className = "CCameraBaseNode");
  CCameraBase* m_pxCamera;
  CCameraBase m_xCamera;
  char ignoreCameraFade = 0;  // of its entity class: props draw at their own alpha under this camera
};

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
    ++m_nSwitches;
    m_boLastCut = cut;
    m_fLastBlendTime = blendTime;
  }
  CFWorldNode* m_pxDefaultCamera = nullptr;
  CCameraBaseNode* m_pxActiveCamera = nullptr;
  int m_boForceLODUpdate = 0;
  CFWorldNode* m_pxCurrentCamera = nullptr;
  int m_boLastCut = 0;
  int m_nSwitches = 0;  // the switches asked for
  float m_fLastBlendTime = 0.0f;
};
