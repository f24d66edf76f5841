// STAND-IN until the presentation entity classes are generated: the two camera classes the level's
// cameras read, "Camera Base" (class 166) and "Chase Camera" (class 279, which derives from it), with
// their records in token order. Every value is checked as it is read: a record cut short, a token of
// the wrong type or an enumeration out of range is refused with a logged error and fails the world's
// load. Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexpEntityClassTypes.h"  // EPSESwitchCamType, EPSEBlendMethod

class CFActionListEntry;
class EntityClassRecordReader;

#define EFENTITYCLASSID_CAMERA_BASE 166
#define EFENTITYCLASSID_CHASE_CAMERA 279
#define EFENTITYCLASSID_RAIL_CAMERA 306
#define GAME_CAMERABASE_CONTENTS_CRC 0x550FD990u
#define GAME_CHASECAMERA_CONTENTS_CRC 0x81C739A6u

class CECCameraBase : public CFEntityClass {
 public:
  CECCameraBase();
  ~CECCameraBase() override;
  int HasParentClass(EFEntityClassId classId) const override { return classId == EFENTITYCLASSID_CAMERA_BASE; }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  /// Resolves the target, controller and next-camera references (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void FreeData() override;

  TFWorldNodeRef target, controller, nextCamera;
  char track, flipTrackingOrientation, dontAdjustTransform, updateNodePosition;
  CFActionListEntry* activateActions;
  CFActionListEntry* deactivateActions;
  char ignoreCameraFade, supressRoomSectorLoading;
  char holdGameObjects, holdObjects, holdPlayer, holdEnemies, holdSplineManager;
  char timedCamera;
  float time;
  EPSESwitchCamType switchMethod;
  EPSEBlendMethod blendMethod;
  float blendTime;
  char resetOrientation, hasNextCamera;
  char blendHoldGameObjects, blendHoldObjects, blendHoldPlayer, blendHoldEnemies, blendHoldSplineManager;
  char eraticFrameTest;

 protected:
  /// Reads the camera base's record (the start of every camera kind's).
  void ParseCameraBase(EntityClassRecordReader& in);
};

class CECChaseCamera : public CECCameraBase {
 public:
  CECChaseCamera();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_CHASE_CAMERA || CECCameraBase::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  char alwaysRotateBehind;
  float defaultDistance, heightOffset, minYAngle, maxYAngle, minXAngle, maxXAngle, defaultXAngle,
      targetOrientationOffset;
};

CFEntityClass* EntityClassFactory_CameraBase();
CFEntityClass* EntityClassFactory_ChaseCamera();
/// Adds the two classes' descriptors (called before the runtime builds its class tables).
void GameAddCameraEntityClassDescriptors();
