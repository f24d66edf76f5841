// STAND-INS for the camera entity classes (see the header).
#include "CameraClassStandIns.h"

#include "EntityClassRecordReader.h"
#include "EntityClassTemplate.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "frRuntime/FunctionAction.h"

// Supplies the attribute blocks behind the game's cameras and the reference-point cutscene actor,
// and registers a factory for each of these classes. A factory builds an object whose constructor
// stamps its identity and sets its defaults; Parse then overwrites those from a world record,
// PostLoadFixup turns node CRCs into node pointers, and the two classes with an asset register and
// unregister it. Most camera classes extend the shared base step by step: each override runs the
// base version first and then handles its own fields. A parse that fails puts the defaults back
// and returns 1, so no half-read block is left behind.
#define CAMERA_CLASS_TAG "File", 0, 0x1001

namespace {

// Stamps the identity fields of an entity class. A derived constructor calls it after the base
// constructor has already stamped the base identity, so the last call wins: a chase camera is
// "Camera Base" for a moment and ends up as "Chase Camera".
void InitNames(CFEntityClass* c, const char* ident, int id, unsigned int contentsCRC, const char* runtimeClass) {
  c->classIdent = ident;
  // The two names go through different hash functions, so classCrc and runtimeCRC must not be
  // compared with each other or computed by the other's function.
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classContentsCrc = contentsCRC;
  c->runtimeCRC = bkStringCRC(runtimeClass, 0);
  // The id is narrowed to a short, so it keeps its value only up to 32767.
  c->classEnum = (short)id;
}

// Puts a reference into the empty state. A nodeCrc of 0 is what Fixup takes to mean that there is
// nothing to look up.
void ClearRef(TFWorldNodeRef& ref) {
  ref.nodeCrc = 0;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}

// Resolves one reference against the loaded world. The CRC survives in every branch here, so a
// reference that finds no node still tells which node it asked for, while Node() yields nothing.
void Fixup(CFMode_World* world, TFWorldNodeRef& ref) {
  if (world && ref.nodeCrc) {
    fFixupNodeRef(world, ref);
    // A missing node is only reported and does not fail the load, so code that uses a camera's
    // references must cope with an empty one.
    if (!ref.Node())
      bkPrintf("CECCameraBase::PostLoadFixup: *** WARNING node %08x is not in the world; the reference is empty\n",
               ref.nodeCrc);
  } else {
    // With no world or no CRC, the pointer and the sector mark are cleared so that nothing stale
    // from an earlier world can be followed.
    ref.nodePtr = nullptr;
    ref.isSector = 0;
  }
}

// Reads a flag as a number with the bounds 0 and 1, which is why the narrowing to char loses
// nothing for a value within them.
char Flag(EntityClassRecordReader& in, const char* field) { return (char)in.Ranged(field, 0, 1); }

}  // namespace

// --- The camera base --------------------------------------------------------------------------------

CECCameraBase::CECCameraBase() : activateActions(nullptr), deactivateActions(nullptr) {
  // The action lists are set to null in the initialiser list because InitEntityClass starts by
  // freeing them; without that it would free whatever the memory happened to hold.
  InitNames(this, "Camera Base", EFENTITYCLASSID_CAMERA_BASE, GAME_CAMERABASE_CONTENTS_CRC, "CCameraBaseNode");
  // The call is qualified to make plain that this class's version runs: during construction the
  // derived part does not exist yet, so each derived constructor repeats the step with its own
  // InitEntityClass.
  CECCameraBase::InitEntityClass();
}

CECCameraBase::~CECCameraBase() { CECCameraBase::FreeData(); }

// Releases the two action lists, the only fields of the base block that it owns through raw
// pointers. It runs from the destructor, from InitEntityClass, before a parse and before a copy,
// so it must tolerate lists that are already empty and relies on frFreeActionList to leave the
// pointers null.
void CECCameraBase::FreeData() {
  frFreeActionList(&activateActions);
  frFreeActionList(&deactivateActions);
}

// Restores the defaults of the base block. It serves both a new object and one whose parse has
// failed, hence the release of the lists first. A field added to the class needs a line here, in
// ParseCameraBase and in CopyEntityClass.
void CECCameraBase::InitEntityClass() {
  FreeData();
  ClearRef(target);
  ClearRef(controller);
  ClearRef(nextCamera);
  track = flipTrackingOrientation = dontAdjustTransform = updateNodePosition = 0;
  ignoreCameraFade = supressRoomSectorLoading = 0;
  holdGameObjects = 0;
  // The separate hold flags start at 1 although holdGameObjects starts at 0; the blend group
  // further down repeats the same pattern.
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

// Reads the fields that the camera records share, and is called by each derived Parse before its
// own reads. It does not report success itself: the outcome gathers in the reader, and the caller
// checks ok() once after its last field.
void CECCameraBase::ParseCameraBase(EntityClassRecordReader& in) {
  // The list pointers are overwritten below, so the old lists must go first or a second parse of
  // the same object would leak them.
  FreeData();
  in.Node(target, "target");
  track = Flag(in, "track");
  flipTrackingOrientation = Flag(in, "flipTrackingOrientation");
  dontAdjustTransform = Flag(in, "dontAdjustTransform");
  updateNodePosition = Flag(in, "updateNodePosition");
  in.Node(controller, "controller");
  // The lists returned by the reader belong to this object from here on and are released by
  // FreeData.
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
  // The lower bound of 0 applies to both time and blendTime, so a record is not expected to use a
  // negative number as a special value here, unlike travelTime of the rail camera.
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

// Returns 0 on success and 1 on failure. The reader is created here, not in ParseCameraBase, so
// that a derived class can go on reading its own fields through the same one.
int CECCameraBase::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECCameraBase");
  ParseCameraBase(in);
  if (in.ok()) return 0;
  // Resetting also frees any action lists taken before the failing field. If activateActions was
  // read and a later field fails, the object ends with both lists empty, not with one of them
  // filled.
  CECCameraBase::InitEntityClass();
  return 1;
}

// Returns a new object with default values, not a copy of this one; CopyEntityClass has to be
// called on the result to carry the values over. The macro supplies the arguments of the heap's
// own operator new.
CFEntityClass* CECCameraBase::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECCameraBase(); }

// The references are resolved in pass 0 alone, and later passes return at once. Derived overrides
// keep the same test for the nodes they add.
void CECCameraBase::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber != 0) return;
  Fixup(world, target);
  Fixup(world, controller);
  Fixup(world, nextCamera);
}

// Copies the base block from any camera class, since the cast succeeds for every class derived
// from this one. A null source or one that is not a camera leaves the object unchanged.
void CECCameraBase::CopyEntityClass(CFEntityClass* src) {
  const CECCameraBase* s = dynamic_cast<const CECCameraBase*>(src);
  // The test for self-copy is essential: FreeData below would destroy the very lists that are
  // about to be replicated.
  if (!s || s == this) return;
  FreeData();
  target = s->target;
  controller = s->controller;
  nextCamera = s->nextCamera;
  track = s->track;
  flipTrackingOrientation = s->flipTrackingOrientation;
  dontAdjustTransform = s->dontAdjustTransform;
  updateNodePosition = s->updateNodePosition;
  // The lists are replicated and not shared, because each object frees its own in FreeData;
  // copying the bare pointers would free the same list twice.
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

// Runs the base defaults first and then changes them, so the order matters: the base sets track to
// 0 and this class turns it on. With the calls swapped, a chase camera would not track by default.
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

// Reads the base fields and then the chase fields through one reader, so a failure in either part
// is caught by the single check at the end.
int CECChaseCamera::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECChaseCamera");
  ParseCameraBase(in);
  alwaysRotateBehind = Flag(in, "alwaysRotateBehind");
  // The distance may not be negative here, while heightOffset accepts both signs.
  defaultDistance = in.RangedFloat("defaultDistance", 0.0f, 1e6f);
  heightOffset = in.RangedFloat("heightOffset", -1e6f, 1e6f);
  minYAngle = in.RangedFloat("minYAngle", -3600.0f, 3600.0f);
  maxYAngle = in.RangedFloat("maxYAngle", -3600.0f, 3600.0f);
  minXAngle = in.RangedFloat("minXAngle", -3600.0f, 3600.0f);
  maxXAngle = in.RangedFloat("maxXAngle", -3600.0f, 3600.0f);
  defaultXAngle = in.RangedFloat("defaultXAngle", -3600.0f, 3600.0f);
  targetOrientationOffset = in.RangedFloat("targetOrientationOffset", -1e6f, 1e6f);
  if (in.ok()) return 0;
  // The chase version is called, not the base one, so a refused record brings back track = 1 and
  // the distance of 425 as well as the base defaults.
  CECChaseCamera::InitEntityClass();
  return 1;
}

CFEntityClass* CECChaseCamera::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECChaseCamera(); }

// The source may be another kind of camera. Copying from a rail camera, for example, transfers the
// base fields through the first call, then the cast gives null and the chase fields keep their
// present values.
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

// --- The rail camera --------------------------------------------------------------------------------

CECRailCamera::CECRailCamera() {
  InitNames(this, "Rail Camera", EFENTITYCLASSID_RAIL_CAMERA, GAME_RAILCAMERA_CONTENTS_CRC, "CRailCameraNode");
  CECRailCamera::InitEntityClass();
}

// Leaves the camera without a spline and with both travel time and travel speed at 0, so a usable
// rail has to come from the record or from a copy.
void CECRailCamera::InitEntityClass() {
  CECCameraBase::InitEntityClass();
  ClearRef(spline);
  timeTravel = 0;
  travelTime = 0.0f;
  travelSpeed = 0.0f;
  orientationSpeed = 0.025f;
}

int CECRailCamera::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECRailCamera");
  ParseCameraBase(in);
  in.Node(spline, "spline");
  timeTravel = Flag(in, "timeTravel");
  // A travel time of 0 or below is read as it stands: the camera falls back to its travel speed.
  travelTime = in.RangedFloat("travelTime", -1e9f, 1e9f);
  travelSpeed = in.RangedFloat("travelSpeed", -1e6f, 1e6f);
  // Limited to the range 0 to 1, which the default of 0.025 respects.
  orientationSpeed = in.RangedFloat("orientationSpeed", 0.0f, 1.0f);
  if (in.ok()) return 0;
  CECRailCamera::InitEntityClass();
  return 1;
}

CFEntityClass* CECRailCamera::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECRailCamera(); }

// The base override checks passNumber for its own references only, so the test has to be repeated
// here for the spline.
void CECRailCamera::PostLoadFixup(CFMode_World* world, int passNumber) {
  CECCameraBase::PostLoadFixup(world, passNumber);
  if (passNumber == 0) Fixup(world, spline);
}

// Follows the same two steps as the chase camera: base fields from any camera, then the rail
// fields only if the source is a rail camera too.
void CECRailCamera::CopyEntityClass(CFEntityClass* src) {
  CECCameraBase::CopyEntityClass(src);
  const CECRailCamera* s = dynamic_cast<const CECRailCamera*>(src);
  if (!s || s == this) return;
  spline = s->spline;
  timeTravel = s->timeTravel;
  travelTime = s->travelTime;
  travelSpeed = s->travelSpeed;
  orientationSpeed = s->orientationSpeed;
}

// --- The spline camera ------------------------------------------------------------------------------

CECSplineCamera::CECSplineCamera() {
  InitNames(this, "Spline Camera", EFENTITYCLASSID_SPLINE_CAMERA, GAME_SPLINECAMERA_CONTENTS_CRC, "CSplineCamera");
  CECSplineCamera::InitEntityClass();
}

// The target spline is the one field this class adds, so it must be cleared here, read in Parse,
// resolved in PostLoadFixup and carried in CopyEntityClass.
void CECSplineCamera::InitEntityClass() {
  CECCameraBase::InitEntityClass();
  ClearRef(targetSpline);
}

int CECSplineCamera::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECSplineCamera");
  ParseCameraBase(in);
  in.Node(targetSpline, "targetSpline");
  if (in.ok()) return 0;
  CECSplineCamera::InitEntityClass();
  return 1;
}

CFEntityClass* CECSplineCamera::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECSplineCamera(); }

void CECSplineCamera::PostLoadFixup(CFMode_World* world, int passNumber) {
  CECCameraBase::PostLoadFixup(world, passNumber);
  // Resolves the class's own node after the base has dealt with target, controller and nextCamera.
  if (passNumber == 0) Fixup(world, targetSpline);
}

void CECSplineCamera::CopyEntityClass(CFEntityClass* src) {
  CECCameraBase::CopyEntityClass(src);
  const CECSplineCamera* s = dynamic_cast<const CECSplineCamera*>(src);
  if (!s || s == this) return;
  targetSpline = s->targetSpline;
}

// --- The transition camera --------------------------------------------------------------------------

CECTransitionCamera::CECTransitionCamera() {
  // Only the identity is set here; the defaults are those left by the constructors that ran before
  // this body. The contents CRC is the one the camera base uses, so a change to that constant
  // affects both classes.
  InitNames(this, "Transition Camera", EFENTITYCLASSID_TRANSITION_CAMERA, GAME_CAMERABASE_CONTENTS_CRC,
            "CTransitionCameraNode");
}

CFEntityClass* CECTransitionCamera::ReplicateEntityClass() const {
  return new (CAMERA_CLASS_TAG) CECTransitionCamera();
}

// --- The 2.5D camera ---------------------------------------------------------------------------------

CECCamera2_5D::CECCamera2_5D() {
  InitNames(this, "Camera 2_5D", EFENTITYCLASSID_CAMERA_2_5D, GAME_CAMERA2_5D_CONTENTS_CRC, "CCamera2_5DNode");
  CECCamera2_5D::InitEntityClass();
}

// These defaults apply on top of the base ones, and they are also what a refused record falls back
// to.
void CECCamera2_5D::InitEntityClass() {
  CECCameraBase::InitEntityClass();
  flipSides = 0;
  distanceFromNode = 1000.0f;
  cameraHeight = 400.0f;
  targetYOffset = 150.0f;
}

int CECCamera2_5D::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECCamera2_5D");
  ParseCameraBase(in);
  flipSides = Flag(in, "flipSides");
  // Negative distances are accepted, so code that uses this field must not assume a positive
  // length.
  distanceFromNode = in.RangedFloat("distanceFromNode", -1e6f, 1e6f);
  cameraHeight = in.RangedFloat("cameraHeight", -1e6f, 1e6f);
  targetYOffset = in.RangedFloat("targetYOffset", -1e6f, 1e6f);
  if (in.ok()) return 0;
  CECCamera2_5D::InitEntityClass();
  return 1;
}

CFEntityClass* CECCamera2_5D::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECCamera2_5D(); }

// The cast is checked again after the base copy because the base accepts any camera, whereas the
// four fields below exist only in this class.
void CECCamera2_5D::CopyEntityClass(CFEntityClass* src) {
  CECCameraBase::CopyEntityClass(src);
  const CECCamera2_5D* s = dynamic_cast<const CECCamera2_5D*>(src);
  if (!s || s == this) return;
  flipSides = s->flipSides;
  distanceFromNode = s->distanceFromNode;
  cameraHeight = s->cameraHeight;
  targetYOffset = s->targetYOffset;
}

// --- The driving camera -----------------------------------------------------------------------------

CECDrivingCamera::CECDrivingCamera() {
  InitNames(this, "Driving Camera", EFENTITYCLASSID_DRIVING_CAMERA, GAME_DRIVINGCAMERA_CONTENTS_CRC, "CDrivingCameraNode");
  CECDrivingCamera::InitEntityClass();
}

void CECDrivingCamera::InitEntityClass() {
  CECCameraBase::InitEntityClass();
  distanceFromCar = 1000.0f;
  cameraHeight = 300.0f;
  targetHeight = 150.0f;
  // One assignment sets both accuracies to 0.5; they are still read and copied separately.
  distanceTrackAccuracy = angularTrackAccuracy = 0.5f;
}

int CECDrivingCamera::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECDrivingCamera");
  ParseCameraBase(in);
  distanceFromCar = in.RangedFloat("distanceFromCar", -1e6f, 1e6f);
  cameraHeight = in.RangedFloat("cameraHeight", -1e6f, 1e6f);
  targetHeight = in.RangedFloat("targetHeight", -1e6f, 1e6f);
  // The bounds are wide and include negative numbers, so the accuracies are not confined to 0 to 1
  // even though both default to 0.5.
  distanceTrackAccuracy = in.RangedFloat("distanceTrackAccuracy", -1e6f, 1e6f);
  angularTrackAccuracy = in.RangedFloat("angularTrackAccuracy", -1e6f, 1e6f);
  if (in.ok()) return 0;
  CECDrivingCamera::InitEntityClass();
  return 1;
}

CFEntityClass* CECDrivingCamera::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECDrivingCamera(); }

void CECDrivingCamera::CopyEntityClass(CFEntityClass* src) {
  CECCameraBase::CopyEntityClass(src);
  const CECDrivingCamera* s = dynamic_cast<const CECDrivingCamera*>(src);
  if (!s || s == this) return;
  distanceFromCar = s->distanceFromCar;
  cameraHeight = s->cameraHeight;
  targetHeight = s->targetHeight;
  distanceTrackAccuracy = s->distanceTrackAccuracy;
  angularTrackAccuracy = s->angularTrackAccuracy;
}

// --- The LAN camera ----------------------------------------------------------------------------------

CECLANCamera::CECLANCamera() {
  InitNames(this, "LAN Camera", EFENTITYCLASSID_LAN_CAMERA, GAME_LANCAMERA_CONTENTS_CRC, "CLANCameraNode");
  CECLANCamera::InitEntityClass();
}

// Starts with no focus target, a distance of 0 and an angle of 45; the base defaults are set
// first.
void CECLANCamera::InitEntityClass() {
  CECCameraBase::InitEntityClass();
  ClearRef(infocusTarget);
  distance = 0.0f;
  xAngleBelowTarget = 0;
  xAngle = 45.0f;
}

int CECLANCamera::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECLANCamera");
  ParseCameraBase(in);
  in.Node(infocusTarget, "infocusTarget");
  distance = in.RangedFloat("distance", -1e6f, 1e6f);
  xAngleBelowTarget = Flag(in, "xAngleBelowTarget");
  // The bounds allow up to ten full turns of 360 either way, and the value is stored as read,
  // without wrapping: 405 stays 405 and does not become 45.
  xAngle = in.RangedFloat("xAngle", -3600.0f, 3600.0f);
  if (in.ok()) return 0;
  CECLANCamera::InitEntityClass();
  return 1;
}

CFEntityClass* CECLANCamera::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECLANCamera(); }

void CECLANCamera::PostLoadFixup(CFMode_World* world, int passNumber) {
  CECCameraBase::PostLoadFixup(world, passNumber);
  // An empty infocusTarget is valid: with a CRC of 0, Fixup clears the pointer without a warning.
  if (passNumber == 0) Fixup(world, infocusTarget);
}

void CECLANCamera::CopyEntityClass(CFEntityClass* src) {
  CECCameraBase::CopyEntityClass(src);
  const CECLANCamera* s = dynamic_cast<const CECLANCamera*>(src);
  if (!s || s == this) return;
  infocusTarget = s->infocusTarget;
  distance = s->distance;
  xAngleBelowTarget = s->xAngleBelowTarget;
  xAngle = s->xAngle;
}

// --- The cutscene camera -----------------------------------------------------------------------------

CECCutsceneCamera::CECCutsceneCamera() {
  InitNames(this, "Cutscene Camera", EFENTITYCLASSID_CUTSCENE_CAMERA, GAME_CUTSCENECAMERA_CONTENTS_CRC,
            "CCutsceneCameraNode");
  cameraAsset.clientPtr = nullptr;
  CECCutsceneCamera::InitEntityClass();
}

CECCutsceneCamera::~CECCutsceneCamera() {}

// Builds on the base defaults and then turns holdGameObjects on, which the base has just set to 0,
// so the base call must stay first.
void CECCutsceneCamera::InitEntityClass() {
  CECCameraBase::InitEntityClass();
  holdGameObjects = 1;
  cameraAsset.resourceCrc = 0;
  cameraAsset.clientPtr = nullptr;
  cameraAsset.deployLocation = EFDEPLOYLOCATION_DONT;
  // The animation name is kept as a CRC, and the default is a named constant instead of 0, so a
  // test for 0 does not detect a camera that was left at its defaults.
  animName = GAME_CUTSCENE_DEFAULT_ANIM_CRC;
  ClearRef(pivotObject);
  audioID.assetCRC = audioID.attributeCRC = 0;
  audioGroup = (EPSESpeechGroup)0;
  lockHoldState = 0;
  ClearRef(cutsceneConversation);
  stopSFX = stopMusic = 1;
  blackScreen = 0;
}

// Reads the longest of the camera records: the base block followed by the asset, animation, audio
// and hold settings. Only after the last field is ok() consulted, so no step in between may act on
// the values read.
int CECCutsceneCamera::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECCutsceneCamera");
  ParseCameraBase(in);
  in.Asset(cameraAsset, "cameraAsset");
  animName = in.Hex("animName");
  in.Node(pivotObject, "pivotObject");
  in.Attribute(audioID, "audioID");
  audioGroup = (EPSESpeechGroup)in.Enum("audioGroup", EPSESPEECH_GROUP_NOOF);
  lockHoldState = Flag(in, "lockHoldState");
  in.Node(cutsceneConversation, "cutsceneConversation");
  stopSFX = Flag(in, "stopSFX");
  stopMusic = Flag(in, "stopMusic");
  blackScreen = Flag(in, "blackScreen");
  if (in.ok()) return 0;
  // Puts the cutscene defaults back, including holdGameObjects = 1, which the base version alone
  // would leave at 0.
  CECCutsceneCamera::InitEntityClass();
  return 1;
}

CFEntityClass* CECCutsceneCamera::ReplicateEntityClass() const { return new (CAMERA_CLASS_TAG) CECCutsceneCamera(); }

// Returns early on later passes because two more references follow; the base call comes before the
// test since it makes its own.
void CECCutsceneCamera::PostLoadFixup(CFMode_World* world, int passNumber) {
  CECCameraBase::PostLoadFixup(world, passNumber);
  if (passNumber != 0) return;
  Fixup(world, pivotObject);
  Fixup(world, cutsceneConversation);
}

void CECCutsceneCamera::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  // The flag is sampled before the base call, which may change it, so that ecRegisterAssetRef is
  // told whether the class was already registered on entry.
  const int again = classFlags.registered;
  CECCameraBase::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  ecRegisterAssetRef(cameraAsset, EECASSETKIND_CAMERA_ACTOR, worldPtr, globalCRC, localCRC, again);
}

// Undoes both halves of RegisterResourceClients: the base's registration first, then the asset
// reference.
void CECCutsceneCamera::UnregisterResourceClients() {
  CECCameraBase::UnregisterResourceClients();
  ecUnregisterAssetRef(cameraAsset);
}

void CECCutsceneCamera::CopyEntityClass(CFEntityClass* src) {
  CECCameraBase::CopyEntityClass(src);
  const CECCutsceneCamera* s = dynamic_cast<const CECCutsceneCamera*>(src);
  if (!s || s == this) return;
  cameraAsset = s->cameraAsset;
  animName = s->animName;
  pivotObject = s->pivotObject;
  audioID = s->audioID;
  audioGroup = s->audioGroup;
  lockHoldState = s->lockHoldState;
  cutsceneConversation = s->cutsceneConversation;
  stopSFX = s->stopSFX;
  stopMusic = s->stopMusic;
  blackScreen = s->blackScreen;
}

// --- The cutscene actor ------------------------------------------------------------------------------

CECRefPointCutsceneActor::CECRefPointCutsceneActor() {
  InitNames(this, "Ref Point Cutscene Actor", EFENTITYCLASSID_REF_POINT_CUTSCENE_ACTOR,
            GAME_CUTSCENEACTOR_CONTENTS_CRC, "CRefPointCutsceneActor");
  animAsset.clientPtr = nullptr;
  CECRefPointCutsceneActor::InitEntityClass();
}

CECRefPointCutsceneActor::~CECRefPointCutsceneActor() {}

// Sets every field itself, as this class has no camera block beneath it to call first.
void CECRefPointCutsceneActor::InitEntityClass() {
  ClearRef(prop);
  animAsset.resourceCrc = 0;
  animAsset.clientPtr = nullptr;
  animAsset.deployLocation = EFDEPLOYLOCATION_DONT;
  hide = 0;
  // Both ends of the cutscene start with the same reposition behaviour, though the record can set
  // them independently.
  startReposition = endReposition = EPSECUTSCENE_REPOSITION_BEHAVIOUR_DEFAULT;
  breakAttachment = 1;
}

// Unlike the cameras, it does not call ParseCameraBase: the record begins directly with the prop.
int CECRefPointCutsceneActor::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECRefPointCutsceneActor");
  in.Node(prop, "prop");
  in.Asset(animAsset, "animAsset");
  hide = Flag(in, "hide");
  startReposition = (EPSECutsceneRepositionBehaviour)in.Enum("startReposition", EPSECUTSCENE_REPOSITION_BEHAVIOUR_NOOF_ENTRIES);
  endReposition = (EPSECutsceneRepositionBehaviour)in.Enum("endReposition", EPSECUTSCENE_REPOSITION_BEHAVIOUR_NOOF_ENTRIES);
  breakAttachment = Flag(in, "breakAttachment");
  if (in.ok()) return 0;
  CECRefPointCutsceneActor::InitEntityClass();
  return 1;
}

CFEntityClass* CECRefPointCutsceneActor::ReplicateEntityClass() const {
  return new (CAMERA_CLASS_TAG) CECRefPointCutsceneActor();
}

void CECRefPointCutsceneActor::PostLoadFixup(CFMode_World* world, int passNumber) {
  // There is no camera base to call, so the prop is the only reference resolved here, again in
  // pass 0.
  if (passNumber == 0) Fixup(world, prop);
}

void CECRefPointCutsceneActor::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC,
                                                       unsigned int localCRC) {
  // Must be read before the base registration, for the same reason as in the cutscene camera.
  const int again = classFlags.registered;
  CFEntityClass::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  ecRegisterAssetRef(animAsset, EECASSETKIND_ANIMATION, worldPtr, globalCRC, localCRC, again);
}

void CECRefPointCutsceneActor::UnregisterResourceClients() {
  CFEntityClass::UnregisterResourceClients();
  ecUnregisterAssetRef(animAsset);
}

// All the fields copied are this class's own, so a source of another type, or null, changes
// nothing at all.
void CECRefPointCutsceneActor::CopyEntityClass(CFEntityClass* src) {
  const CECRefPointCutsceneActor* s = dynamic_cast<const CECRefPointCutsceneActor*>(src);
  if (!s || s == this) return;
  prop = s->prop;
  animAsset = s->animAsset;
  hide = s->hide;
  startReposition = s->startReposition;
  endReposition = s->endReposition;
  breakAttachment = s->breakAttachment;
}

// --- Factories -------------------------------------------------------------------------------------

CFEntityClass* EntityClassFactory_CameraBase() { return new (CAMERA_CLASS_TAG) CECCameraBase(); }
// Like its neighbours, returns a new object at its defaults, which then belongs to the caller. The
// signature takes no arguments so that the function can be handed over as a plain pointer in the
// descriptor.
CFEntityClass* EntityClassFactory_ChaseCamera() { return new (CAMERA_CLASS_TAG) CECChaseCamera(); }
CFEntityClass* EntityClassFactory_RailCamera() { return new (CAMERA_CLASS_TAG) CECRailCamera(); }
CFEntityClass* EntityClassFactory_SplineCamera() { return new (CAMERA_CLASS_TAG) CECSplineCamera(); }
CFEntityClass* EntityClassFactory_TransitionCamera() { return new (CAMERA_CLASS_TAG) CECTransitionCamera(); }
CFEntityClass* EntityClassFactory_Camera2_5D() { return new (CAMERA_CLASS_TAG) CECCamera2_5D(); }
CFEntityClass* EntityClassFactory_DrivingCamera() { return new (CAMERA_CLASS_TAG) CECDrivingCamera(); }
CFEntityClass* EntityClassFactory_LANCamera() { return new (CAMERA_CLASS_TAG) CECLANCamera(); }
CFEntityClass* EntityClassFactory_CutsceneCamera() { return new (CAMERA_CLASS_TAG) CECCutsceneCamera(); }
CFEntityClass* EntityClassFactory_RefPointCutsceneActor() { return new (CAMERA_CLASS_TAG) CECRefPointCutsceneActor(); }

// Ties each class id and name to its factory. The id and the name repeat what the class's
// constructor passes to InitNames, so a change to one has to be made in both places or the
// descriptor and the object it creates will disagree. A new class needs a factory above and an
// entry here.
void GameAddCameraEntityClassDescriptors() {
  frAddEntityClassDescriptor(EFENTITYCLASSID_CAMERA_BASE, "Camera Base", EntityClassFactory_CameraBase);
  frAddEntityClassDescriptor(EFENTITYCLASSID_CHASE_CAMERA, "Chase Camera", EntityClassFactory_ChaseCamera);
  frAddEntityClassDescriptor(EFENTITYCLASSID_RAIL_CAMERA, "Rail Camera", EntityClassFactory_RailCamera);
  frAddEntityClassDescriptor(EFENTITYCLASSID_SPLINE_CAMERA, "Spline Camera", EntityClassFactory_SplineCamera);
  frAddEntityClassDescriptor(EFENTITYCLASSID_TRANSITION_CAMERA, "Transition Camera", EntityClassFactory_TransitionCamera);
  frAddEntityClassDescriptor(EFENTITYCLASSID_CAMERA_2_5D, "Camera 2_5D", EntityClassFactory_Camera2_5D);
  frAddEntityClassDescriptor(EFENTITYCLASSID_DRIVING_CAMERA, "Driving Camera", EntityClassFactory_DrivingCamera);
  frAddEntityClassDescriptor(EFENTITYCLASSID_LAN_CAMERA, "LAN Camera", EntityClassFactory_LANCamera);
  frAddEntityClassDescriptor(EFENTITYCLASSID_CUTSCENE_CAMERA, "Cutscene Camera", EntityClassFactory_CutsceneCamera);
  frAddEntityClassDescriptor(EFENTITYCLASSID_REF_POINT_CUTSCENE_ACTOR, "Ref Point Cutscene Actor",
                             EntityClassFactory_RefPointCutsceneActor);
}
