// STAND-IN until the presentation entity classes are generated: the camera classes the level's
// cameras read, "Camera Base" (class 166), "Chase Camera" (class 279) and "Rail Camera" (class 306, both
// deriving from it), with
// their records in token order. Every value is checked as it is read: a record cut short, a token of
// the wrong type or an enumeration out of range is refused with a logged error and fails the world's
// load. Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"
#include "Game/CSpeechManager.h"     // EPSESpeechGroup
#include "qexpEntityClassTypes.h"  // EPSESwitchCamType, EPSEBlendMethod

class CFActionListEntry;
class EntityClassRecordReader;

#define EFENTITYCLASSID_CAMERA_BASE 166
#define EFENTITYCLASSID_CHASE_CAMERA 279
#define EFENTITYCLASSID_RAIL_CAMERA 306
#define EFENTITYCLASSID_SPLINE_CAMERA 268
#define EFENTITYCLASSID_TRANSITION_CAMERA 275
#define EFENTITYCLASSID_CAMERA_2_5D 314
#define EFENTITYCLASSID_LAN_CAMERA 363
#define EFENTITYCLASSID_DRIVING_CAMERA 124
#define EFENTITYCLASSID_CUTSCENE_CAMERA 183
#define EFENTITYCLASSID_REF_POINT_CUTSCENE_ACTOR 161
#define GAME_CAMERABASE_CONTENTS_CRC 0x550FD990u
#define GAME_CHASECAMERA_CONTENTS_CRC 0x81C739A6u
#define GAME_RAILCAMERA_CONTENTS_CRC 0x35A97E9Du
#define GAME_SPLINECAMERA_CONTENTS_CRC 0x7AF49086u
#define GAME_CAMERA2_5D_CONTENTS_CRC 0x4372B854u
#define GAME_LANCAMERA_CONTENTS_CRC 0x18EA04CBu
#define GAME_DRIVINGCAMERA_CONTENTS_CRC 0x31AEE38Cu
#define GAME_CUTSCENECAMERA_CONTENTS_CRC 0x8C58A0A3u
#define GAME_CUTSCENEACTOR_CONTENTS_CRC 0x7F83BABBu
#define GAME_CUTSCENE_DEFAULT_ANIM_CRC 0x5B39BB10u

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

/// "Rail Camera": a camera base that rides a spline manager's spline.
class CECRailCamera : public CECCameraBase {
 public:
  CECRailCamera();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_RAIL_CAMERA || CECCameraBase::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  /// The camera base's references, then the spline (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  TFWorldNodeRef spline;
  char timeTravel;
  float travelTime, travelSpeed, orientationSpeed;
};

/// "Spline Camera": a camera base that rides the flight's spline manager.
class CECSplineCamera : public CECCameraBase {
 public:
  CECSplineCamera();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_SPLINE_CAMERA || CECCameraBase::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  /// The camera base's references, then the spline manager (pass 0).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  TFWorldNodeRef targetSpline;
};

/// "Transition Camera": the camera base's record under its own name.
class CECTransitionCamera : public CECCameraBase {
 public:
  CECTransitionCamera();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_TRANSITION_CAMERA || CECCameraBase::HasParentClass(classId);
  }
  CFEntityClass* ReplicateEntityClass() const override;
};

/// "Camera 2_5D": the side-on camera's distance and heights.
class CECCamera2_5D : public CECCameraBase {
 public:
  CECCamera2_5D();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_CAMERA_2_5D || CECCameraBase::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  char flipSides;
  float distanceFromNode, cameraHeight, targetYOffset;
};

/// "Driving Camera": the distance and heights behind the car and how closely it follows.
class CECDrivingCamera : public CECCameraBase {
 public:
  CECDrivingCamera();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_DRIVING_CAMERA || CECCameraBase::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  float distanceFromCar, cameraHeight, targetHeight, distanceTrackAccuracy, angularTrackAccuracy;
};

/// "LAN Camera": the node kept in focus, the distance and the pitch.
class CECLANCamera : public CECCameraBase {
 public:
  CECLANCamera();
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_LAN_CAMERA || CECCameraBase::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  TFWorldNodeRef infocusTarget;
  float distance;
  char xAngleBelowTarget;
  float xAngle;
};

/// "Cutscene Camera": the camera actor it registers and what the cutscene manager reads.
class CECCutsceneCamera : public CECCameraBase {
 public:
  CECCutsceneCamera();
  ~CECCutsceneCamera() override;
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_CUTSCENE_CAMERA || CECCameraBase::HasParentClass(classId);
  }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The camera actor, a client of the class's own (never shared).
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  TFAssetRef cameraAsset;
  unsigned int animName;
  TFWorldNodeRef pivotObject;
  TFAssetAttribute audioID;
  EPSESpeechGroup audioGroup;
  char lockHoldState;
  TFWorldNodeRef cutsceneConversation;
  char stopSFX, stopMusic, blackScreen;
};

/// Where a cutscene places its prop at the start and at the end.
enum EPSECutsceneRepositionBehaviour {
  EPSECUTSCENE_REPOSITION_BEHAVIOUR_NONE = 0,
  EPSECUTSCENE_REPOSITION_BEHAVIOUR_DEFAULT = 1,
  EPSECUTSCENE_REPOSITION_BEHAVIOUR_HERE = 2,
  EPSECUTSCENE_REPOSITION_BEHAVIOUR_NOOF_ENTRIES = 3,
};

/// "Ref Point Cutscene Actor": the prop a cutscene takes over and how.
class CECRefPointCutsceneActor : public CFEntityClass {
 public:
  CECRefPointCutsceneActor();
  ~CECRefPointCutsceneActor() override;
  int HasParentClass(EFEntityClassId) const override { return 0; }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The animation data, a client of the class's own (never shared).
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;

  TFWorldNodeRef prop;
  TFAssetRef animAsset;
  char hide;
  EPSECutsceneRepositionBehaviour startReposition, endReposition;
  char breakAttachment;
};

CFEntityClass* EntityClassFactory_CameraBase();
CFEntityClass* EntityClassFactory_ChaseCamera();
CFEntityClass* EntityClassFactory_RailCamera();
CFEntityClass* EntityClassFactory_SplineCamera();
/// Adds the classes' descriptors (called before the runtime builds its class tables).
void GameAddCameraEntityClassDescriptors();
