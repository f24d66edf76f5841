// STAND-INS for the camera entity classes (see the header).
#include "CameraClassStandIns.h"

#include "EntityClassRecordReader.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "frRuntime/FunctionAction.h"

#define CAMERA_CLASS_TAG "File", 0, 0x1001

namespace {

void InitNames(CFEntityClass* c, const char* ident, int id, unsigned int contentsCRC, const char* runtimeClass) {
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classContentsCrc = contentsCRC;
  c->runtimeCRC = bkStringCRC(runtimeClass, 0);
  c->classEnum = (short)id;
}

void ClearRef(TFWorldNodeRef& ref) {
  ref.nodeCrc = 0;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}

void Fixup(CFMode_World* world, TFWorldNodeRef& ref) {
  if (world && ref.nodeCrc) {
    fFixupNodeRef(world, ref);
    if (!ref.Node())
      bkPrintf("CECCameraBase::PostLoadFixup: *** WARNING node %08x is not in the world; the reference is empty\n",
               ref.nodeCrc);
  } else {
    ref.nodePtr = nullptr;
    ref.isSector = 0;
  }
}

char Flag(EntityClassRecordReader& in, const char* field) { return (char)in.Ranged(field, 0, 1); }

}  // namespace

// --- The camera base --------------------------------------------------------------------------------

CECCameraBase::CECCameraBase() : activateActions(nullptr), deactivateActions(nullptr) {
  InitNames(this, "Camera Base", EFENTITYCLASSID_CAMERA_BASE, GAME_CAMERABASE_CONTENTS_CRC, "CCameraBaseNode");
  CECCameraBase::InitEntityClass();
}

CECCameraBase::~CECCameraBase() { CECCameraBase::FreeData(); }

void CECCameraBase::FreeData() {
  frFreeActionList(&activateActions);
  frFreeActionList(&deactivateActions);
}

void CECCameraBase::InitEntityClass() {
  FreeData();
  ClearRef(target);
  ClearRef(controller);
  ClearRef(nextCamera);
  track = flipTrackingOrientation = dontAdjustTransform = updateNodePosition = 0;
  ignoreCameraFade = supressRoomSectorLoading = 0;
  holdGameObjects = 0;
  holdObjects = holdPlayer = holdEnemies = holdSplineManager = 1;
  timedCamera = 0;
  time = 0.0f;
  switchMethod = EPSESWITCH_CAM_TYPE_CUT;
  blendMethod = EPSEBLEND_METHOD_CONSTANT;
  blendTime = 0.0f;
  resetOrientation = hasNextCamera = 0;
  blendHoldGameObjects = 0;
  blendHoldObjects = blendHoldPlayer = blendHoldEnemies = blendHoldSplineManager = 1;
  eraticFrameTest = 0;
}

void CECCameraBase::ParseCameraBase(EntityClassRecordReader& in) {
  FreeData();
  in.Node(target, "target");
  track = Flag(in, "track");
  flipTrackingOrientation = Flag(in, "flipTrackingOrientation");
  dontAdjustTransform = Flag(in, "dontAdjustTransform");
  updateNodePosition = Flag(in, "updateNodePosition");
  in.Node(controller, "controller");
  activateActions = in.Actions("activateActions");
  deactivateActions = in.Actions("deactivateActions");
  ignoreCameraFade = Flag(in, "ignoreCameraFade");
  supressRoomSectorLoading = Flag(in, "supressRoomSectorLoading");
  holdGameObjects = Flag(in, "holdGameObjects");
  holdObjects = Flag(in, "holdObjects");
  holdPlayer = Flag(in, "holdPlayer");
  holdEnemies = Flag(in, "holdEnemies");
  holdSplineManager = Flag(in, "holdSplineManager");
  timedCamera = Flag(in, "timedCamera");
  time = in.RangedFloat("time", 0.0f, 1e9f);
  switchMethod = (EPSESwitchCamType)in.Enum("switchMethod", EPSESWITCH_CAM_TYPE_NOOF_ENTRIES);
  blendMethod = (EPSEBlendMethod)in.Enum("blendMethod", EPSEBLEND_METHOD_NOOF_ENTRIES);
  blendTime = in.RangedFloat("blendTime", 0.0f, 1e9f);
  resetOrientation = Flag(in, "resetOrientation");
  hasNextCamera = Flag(in, "hasNextCamera");
  in.Node(nextCamera, "nextCamera");
  blendHoldGameObjects = Flag(in, "blendHoldGameObjects");
  blendHoldObjects = Flag(in, "blendHoldObjects");
  blendHoldPlayer = Flag(in, "blendHoldPlayer");
  blendHoldEnemies = Flag(in, "blendHoldEnemies");
  blendHoldSplineManager = Flag(in, "blendHoldSplineManager");
  eraticFrameTest = Flag(in, "eraticFrameTest");
}

int CECCameraBase::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECCameraBase");
  ParseCameraBase(in);
  if (in.ok()) return 0;
  CECCameraBase::InitEntityClass();
  return 1;
}

CFEntityClass* CECCameraBase::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECCameraBase(); }

void CECCameraBase::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber != 0) return;
  Fixup(world, target);
  Fixup(world, controller);
  Fixup(world, nextCamera);
}

void CECCameraBase::CopyEntityClass(CFEntityClass* src) {
  const CECCameraBase* s = dynamic_cast<const CECCameraBase*>(src);
  if (!s || s == this) return;
  FreeData();
  target = s->target;
  controller = s->controller;
  nextCamera = s->nextCamera;
  track = s->track;
  flipTrackingOrientation = s->flipTrackingOrientation;
  dontAdjustTransform = s->dontAdjustTransform;
  updateNodePosition = s->updateNodePosition;
  activateActions = frReplicateActionList(s->activateActions);
  deactivateActions = frReplicateActionList(s->deactivateActions);
  ignoreCameraFade = s->ignoreCameraFade;
  supressRoomSectorLoading = s->supressRoomSectorLoading;
  holdGameObjects = s->holdGameObjects;
  holdObjects = s->holdObjects;
  holdPlayer = s->holdPlayer;
  holdEnemies = s->holdEnemies;
  holdSplineManager = s->holdSplineManager;
  timedCamera = s->timedCamera;
  time = s->time;
  switchMethod = s->switchMethod;
  blendMethod = s->blendMethod;
  blendTime = s->blendTime;
  resetOrientation = s->resetOrientation;
  hasNextCamera = s->hasNextCamera;
  blendHoldGameObjects = s->blendHoldGameObjects;
  blendHoldObjects = s->blendHoldObjects;
  blendHoldPlayer = s->blendHoldPlayer;
  blendHoldEnemies = s->blendHoldEnemies;
  blendHoldSplineManager = s->blendHoldSplineManager;
  eraticFrameTest = s->eraticFrameTest;
}

// --- The chase camera -------------------------------------------------------------------------------

CECChaseCamera::CECChaseCamera() {
  InitNames(this, "Chase Camera", EFENTITYCLASSID_CHASE_CAMERA, GAME_CHASECAMERA_CONTENTS_CRC, "CChaseCameraNode");
  CECChaseCamera::InitEntityClass();
}

void CECChaseCamera::InitEntityClass() {
  CECCameraBase::InitEntityClass();
  track = 1;
  alwaysRotateBehind = 1;
  defaultDistance = 425.0f;
  heightOffset = 0.0f;
  minYAngle = -360.0f;
  maxYAngle = 360.0f;
  minXAngle = 20.0f;
  maxXAngle = -22.5f;
  defaultXAngle = -22.5f;
  targetOrientationOffset = 100.0f;
}

int CECChaseCamera::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECChaseCamera");
  ParseCameraBase(in);
  alwaysRotateBehind = Flag(in, "alwaysRotateBehind");
  defaultDistance = in.RangedFloat("defaultDistance", 0.0f, 1e6f);
  heightOffset = in.RangedFloat("heightOffset", -1e6f, 1e6f);
  minYAngle = in.RangedFloat("minYAngle", -3600.0f, 3600.0f);
  maxYAngle = in.RangedFloat("maxYAngle", -3600.0f, 3600.0f);
  minXAngle = in.RangedFloat("minXAngle", -3600.0f, 3600.0f);
  maxXAngle = in.RangedFloat("maxXAngle", -3600.0f, 3600.0f);
  defaultXAngle = in.RangedFloat("defaultXAngle", -3600.0f, 3600.0f);
  targetOrientationOffset = in.RangedFloat("targetOrientationOffset", -1e6f, 1e6f);
  if (in.ok()) return 0;
  CECChaseCamera::InitEntityClass();
  return 1;
}

CFEntityClass* CECChaseCamera::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECChaseCamera(); }

void CECChaseCamera::CopyEntityClass(CFEntityClass* src) {
  CECCameraBase::CopyEntityClass(src);
  const CECChaseCamera* s = dynamic_cast<const CECChaseCamera*>(src);
  if (!s || s == this) return;
  alwaysRotateBehind = s->alwaysRotateBehind;
  defaultDistance = s->defaultDistance;
  heightOffset = s->heightOffset;
  minYAngle = s->minYAngle;
  maxYAngle = s->maxYAngle;
  minXAngle = s->minXAngle;
  maxXAngle = s->maxXAngle;
  defaultXAngle = s->defaultXAngle;
  targetOrientationOffset = s->targetOrientationOffset;
}

// --- Factories -------------------------------------------------------------------------------------

CFEntityClass* EntityClassFactory_CameraBase() { return new (CAMERA_CLASS_TAG) CECCameraBase(); }
CFEntityClass* EntityClassFactory_ChaseCamera() { return new (CAMERA_CLASS_TAG) CECChaseCamera(); }

void GameAddCameraEntityClassDescriptors() {
  frAddEntityClassDescriptor(EFENTITYCLASSID_CAMERA_BASE, "Camera Base", EntityClassFactory_CameraBase);
  frAddEntityClassDescriptor(EFENTITYCLASSID_CHASE_CAMERA, "Chase Camera", EntityClassFactory_ChaseCamera);
}
