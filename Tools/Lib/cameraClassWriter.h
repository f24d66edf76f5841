// Camera settings for the world-script writer: the values of the game's "Camera Base", "Chase
// Camera", "Cutscene Camera" and "Ref Point Cutscene Actor" entity-class records in token order, as records of a private instance (kind 1).
#pragma once
#include <stdint.h>

#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"

namespace qftools {

constexpr uint32_t kCameraBaseRecordCRC = 0x550FD990u, kChaseCameraRecordCRC = 0x81C739A6u,
                   kCutsceneCameraRecordCRC = 0x8C58A0A3u, kCutsceneActorRecordCRC = 0x7F83BABBu,
                   kSplineCameraRecordCRC = 0x7AF49086u;

struct CameraBaseDesc {
  uint32_t targetCRC = 0;
  int track = 0, flipTrackingOrientation = 0, dontAdjustTransform = 0, updateNodePosition = 0;
  uint32_t controllerCRC = 0;
  WsActionList activateActions, deactivateActions;
  int ignoreCameraFade = 0, supressRoomSectorLoading = 0;
  int holdGameObjects = 0, holdObjects = 1, holdPlayer = 1, holdEnemies = 1, holdSplineManager = 1;
  int timedCamera = 0;
  float time = 0.0f;
  int switchMethod = 0, blendMethod = 0;
  float blendTime = 0.0f;
  int resetOrientation = 0, hasNextCamera = 0;
  uint32_t nextCameraCRC = 0;
  int blendHoldGameObjects = 0, blendHoldObjects = 1, blendHoldPlayer = 1, blendHoldEnemies = 1,
      blendHoldSplineManager = 1;
  int eraticFrameTest = 0;
};

struct ChaseCameraDesc {
  CameraBaseDesc base;
  ChaseCameraDesc() { base.track = 1; }
  int alwaysRotateBehind = 1;
  float defaultDistance = 425.0f, heightOffset = 0.0f, minYAngle = -360.0f, maxYAngle = 360.0f, minXAngle = 20.0f,
        maxXAngle = -22.5f, defaultXAngle = -22.5f, targetOrientationOffset = 100.0f;
};

/// A "Cutscene Camera": the camera base's record, then the camera actor and the cutscene's settings.
struct CutsceneCameraDesc {
  CameraBaseDesc base;
  CutsceneCameraDesc() { base.holdGameObjects = 1; }
  uint32_t cameraAssetCRC = 0;
  int cameraAssetDeploy = 4;
  uint32_t animName = 0x5B39BB10u, pivotCRC = 0, audioAssetCRC = 0, audioAttributeCRC = 0;
  int audioGroup = 0, lockHoldState = 0;
  uint32_t conversationCRC = 0;
  int stopSFX = 1, stopMusic = 1, blackScreen = 0;
};

/// A "Ref Point Cutscene Actor": the prop, its animation data and how it is placed.
struct CutsceneActorDesc {
  uint32_t propCRC = 0, animAssetCRC = 0;
  int animAssetDeploy = 4;
  int hide = 0, startReposition = 1, endReposition = 1, breakAttachment = 1;
};

/// A "Spline Camera": the camera base's record, then the spline manager the flight starts on.
struct SplineCameraDesc {
  CameraBaseDesc base;
  uint32_t targetSplineCRC = 0;
};

WorldScript CameraBaseValues(const CameraBaseDesc& d);
WorldScript SplineCameraValues(const SplineCameraDesc& d);
EntityClassRecordDesc SplineCameraClass(const WorldScript& values);
WorldScript ChaseCameraValues(const ChaseCameraDesc& d);
EntityClassRecordDesc CameraBaseClass(const WorldScript& values);
EntityClassRecordDesc ChaseCameraClass(const WorldScript& values);
WorldScript CutsceneCameraValues(const CutsceneCameraDesc& d);
WorldScript CutsceneActorValues(const CutsceneActorDesc& d);
EntityClassRecordDesc CutsceneCameraClass(const WorldScript& values);
EntityClassRecordDesc CutsceneActorClass(const WorldScript& values);

}  // namespace qftools
