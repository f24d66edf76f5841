// Camera settings for the world-script writer (see cameraClassWriter.h).
#include "cameraClassWriter.h"

namespace qftools {

// Turns camera and cutscene actor settings into token lists and wraps such lists as class records.
// The tokens carry no names, so the order of the calls is the format and must match the reading
// order. The chase, spline and cutscene cameras start with the tokens written here and append
// their own, so a change to this function shifts all of them. The functions ending in Class take a
// finished list and add the class name and CRC.
WorldScript CameraBaseValues(const CameraBaseDesc& d) {
  WorldScript s;
  s.Hex(d.targetCRC).Int(d.track).Int(d.flipTrackingOrientation).Int(d.dontAdjustTransform).Int(d.updateNodePosition);
  s.Hex(d.controllerCRC);
  // The count goes ahead of its actions; an empty list still writes its 0.
  s.Int((int)d.activateActions.size());
  WriteActionList(s, d.activateActions);
  s.Int((int)d.deactivateActions.size());
  WriteActionList(s, d.deactivateActions);
  s.Int(d.ignoreCameraFade).Int(d.supressRoomSectorLoading);
  s.Int(d.holdGameObjects).Int(d.holdObjects).Int(d.holdPlayer).Int(d.holdEnemies).Int(d.holdSplineManager);
  s.Int(d.timedCamera).Float(d.time).Int(d.switchMethod).Int(d.blendMethod).Float(d.blendTime);
  s.Int(d.resetOrientation).Int(d.hasNextCamera).Hex(d.nextCameraCRC);
  s.Int(d.blendHoldGameObjects).Int(d.blendHoldObjects).Int(d.blendHoldPlayer).Int(d.blendHoldEnemies);
  s.Int(d.blendHoldSplineManager).Int(d.eraticFrameTest);
  return s;
}

// Nine tokens follow the base's: one integer, then eight floats in the order of the braced list.
WorldScript ChaseCameraValues(const ChaseCameraDesc& d) {
  WorldScript s = CameraBaseValues(d.base);
  s.Int(d.alwaysRotateBehind);
  for (float f : {d.defaultDistance, d.heightOffset, d.minYAngle, d.maxYAngle, d.minXAngle, d.maxXAngle, d.defaultXAngle,
                  d.targetOrientationOffset})
    s.Float(f);
  return s;
}

EntityClassRecordDesc CameraBaseClass(const WorldScript& v) { return WsPrivateClassRecord("Camera Base", kCameraBaseRecordCRC, v); }
EntityClassRecordDesc ChaseCameraClass(const WorldScript& v) {
  return WsPrivateClassRecord("Chase Camera", kChaseCameraRecordCRC, v);
}

WorldScript SplineCameraValues(const SplineCameraDesc& d) {
  WorldScript s = CameraBaseValues(d.base);
  s.Hex(d.targetSplineCRC);
  return s;
}

// Expects the list from SplineCameraValues; the kind of list is not checked.
EntityClassRecordDesc SplineCameraClass(const WorldScript& v) {
  return WsPrivateClassRecord("Spline Camera", kSplineCameraRecordCRC, v);
}

WorldScript CutsceneCameraValues(const CutsceneCameraDesc& d) {
  WorldScript s = CameraBaseValues(d.base);
  s.Hex(d.cameraAssetCRC).Int(d.cameraAssetDeploy).Hex(d.animName).Hex(d.pivotCRC);
  s.Hex(d.audioAssetCRC).Hex(d.audioAttributeCRC).Int(d.audioGroup).Int(d.lockHoldState).Hex(d.conversationCRC);
  s.Int(d.stopSFX).Int(d.stopMusic).Int(d.blackScreen);
  return s;
}

// An actor is no camera, so its list starts empty instead of with the base's tokens.
WorldScript CutsceneActorValues(const CutsceneActorDesc& d) {
  WorldScript s;
  s.Hex(d.propCRC).Hex(d.animAssetCRC).Int(d.animAssetDeploy).Int(d.hide).Int(d.startReposition).Int(d.endReposition);
  s.Int(d.breakAttachment);
  return s;
}

EntityClassRecordDesc CutsceneCameraClass(const WorldScript& v) {
  return WsPrivateClassRecord("Cutscene Camera", kCutsceneCameraRecordCRC, v);
}
EntityClassRecordDesc CutsceneActorClass(const WorldScript& v) {
  return WsPrivateClassRecord("Ref Point Cutscene Actor", kCutsceneActorRecordCRC, v);
}

}  // namespace qftools
