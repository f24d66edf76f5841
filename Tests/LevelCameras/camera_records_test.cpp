// The camera classes' records in world scripts: a chase camera's record read whole in both forms with
// its references resolved, and records that cannot be read refused with a logged error that fails the
// load.
#include <functional>
#include <string>
#include <vector>

#include "EntityClasses/EntityClassTemplate.h"
#include "camera_support.h"
#include "cameraClassWriter.h"
#include "toolImage.h"

using namespace qftools;
using cameratest::CameraTest;
using gametest::Edited;

namespace {

// Adds the entity class tables to the camera level and keeps the classes that were read until the
// test ends.
class CameraRecords : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    // The descriptors go in before the tables are built. A failed ASSERT in SetUp makes gtest skip
    // the test body, so no record is read without tables.
    GameAddEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  }
  void TearDown() override {
    // Released before the base fixture is torn down, because references resolved in these classes
    // point at nodes of its level.
    for (CFEntityClass* c : classes) c->Release();
    CameraTest::TearDown();
  }
  // Writes the record to a world script, turns that into the text or binary form and parses one
  // class from it. The result may be null; status and log are overwritten on every call. The
  // fixture keeps ownership, so a caller must not release the class.
  CFEntityClass* Read(const EntityClassRecordDesc& record, bool binary, EFParseStatus* status, std::string* log) {
    WorldScript s;
    WriteEntityClassRecord(s, record);
    worldtest::Reader r(worldtest::Form(s, binary), binary);
    // The version and the parsing state are set by hand, since the script holds this one class
    // record and nothing before it.
    r.parser.vwtVersion = 124;
    r.parser.parseStatus = EFPARSESTATUS_PARSING;
    CFEntityClass* c = nullptr;
    // gtest allows one stderr capture at a time, so this one closes before Read returns and the
    // caller can open its own.
    testing::internal::CaptureStderr();
    c = r.parser.fGetNextEntityClass(1);
    *log = testing::internal::GetCapturedStderr();
    *status = r.parser.parseStatus;
    // Kept whatever the status says, so a class handed back from a failed load is released too.
    if (c) classes.push_back(c);
    return c;
  }
  std::vector<CFEntityClass*> classes;
};

}  // namespace

TEST_F(CameraRecords, AChaseCameraRecordReadsWholeAndResolvesItsTarget) {
  // The name has to be in the level before PostLoadFixup runs; the record refers to it by the CRC
  // of the same name.
  CFWorldNode* hero = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST), "hero");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    ChaseCameraDesc d;
    d.base.targetCRC = StringLwrCRC("hero");
    d.base.nextCameraCRC = StringLwrCRC("nowhere");  // unresolved: empty, with a warning
    d.base.activateActions = {WsActionEntry("PopCamera")};
    d.base.timedCamera = 1;
    d.base.time = 2.0f;
    // 1 is the highest switch method accepted, as 2 is refused in the malformed records below; it
    // reads back as the blend type.
    d.base.switchMethod = 1;
    // Likewise the top of its range: 5 is refused below.
    d.base.blendMethod = 4;
    d.defaultDistance = 300.0f;
    d.defaultXAngle = -30.0f;
    EFParseStatus status;
    std::string log;
    // The cast gives null both when nothing was read and when the class is of another kind, so the
    // ASSERT covers the two cases and prints the log.
    CECChaseCamera* c = dynamic_cast<CECChaseCamera*>(Read(ChaseCameraClass(ChaseCameraValues(d)), binary, &status, &log));
    ASSERT_NE(c, nullptr) << log;
    EXPECT_NE(status, EFPARSESTATUS_FAILED) << log;
    testing::internal::CaptureStderr();
    // References are resolved in this step, not by the read. The CRC of hero finds the node; the
    // CRC of nowhere leaves a null node and a message on stderr, which is why stderr is captured
    // again here.
    c->PostLoadFixup(level, 0);
    const std::string fixup = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c->target.Node(), hero);
    EXPECT_EQ(c->nextCamera.Node(), nullptr);
    EXPECT_NE(fixup.find("not in the world"), std::string::npos) << fixup;
    // Not set above, so this is the value the description starts with.
    EXPECT_EQ(c->track, 1);
    EXPECT_NE(c->activateActions, nullptr);
    EXPECT_EQ(c->timedCamera, 1);
    EXPECT_EQ(c->time, 2.0f);
    EXPECT_EQ(c->switchMethod, EPSESWITCH_CAM_TYPE_BLEND);
    EXPECT_EQ(c->blendMethod, EPSEBLEND_METHOD_FAST_SLOW_FAST);
    EXPECT_EQ(c->defaultDistance, 300.0f);
    EXPECT_EQ(c->defaultXAngle, -30.0f);
    // The parent is found by class id, the relation that lets a chase camera be handled as a
    // camera base.
    EXPECT_TRUE(c->HasParentClass((EFEntityClassId)EFENTITYCLASSID_CAMERA_BASE));
  }
}

TEST_F(CameraRecords, ASplineCameraRecordResolvesTheSplineItsFlightStartsOn) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    SplineCameraDesc d;
    d.targetSplineCRC = StringLwrCRC("travel");
    EFParseStatus status;
    std::string log;
    CECSplineCamera* c = dynamic_cast<CECSplineCamera*>(Read(SplineCameraClass(SplineCameraValues(d)), binary, &status, &log));
    ASSERT_NE(c, nullptr) << log;
    EXPECT_NE(status, EFPARSESTATUS_FAILED) << log;
    // Until this call the record's spline is known by its CRC; the fix-up looks it up in the
    // level.
    c->PostLoadFixup(level, 0);
    EXPECT_EQ(c->targetSpline.Node(), travel);
    EXPECT_TRUE(c->HasParentClass((EFEntityClassId)EFENTITYCLASSID_CAMERA_BASE));
    // Without its spline the record is cut short: refused.
    const WorldScript values = SplineCameraValues(d);
    // The base camera's tokens run from 0 to 28, so a cut at 29 leaves the base part whole and
    // takes away the spline reference, the first token of the spline camera's own.
    Read(SplineCameraClass(Edited(values, 29, true)), binary, &status, &log);
    EXPECT_EQ(status, EFPARSESTATUS_FAILED);
    EXPECT_NE(log.find("targetSpline is missing"), std::string::npos) << log;
  }
}

TEST_F(CameraRecords, MalformedCameraRecordsAreRefusedWithALoggedError) {
  // Starts from the default description and changes one field, so an error can come from that
  // field alone.
  auto base = [](const std::function<void(CameraBaseDesc&)>& change) {
    CameraBaseDesc d;
    change(d);
    return CameraBaseClass(CameraBaseValues(d));
  };
  // Plain token lists, for faults a description cannot express: Edited with true cuts the list
  // short at a position, with false it puts a word there.
  const WorldScript values = CameraBaseValues(CameraBaseDesc());
  // The base tokens come first here too, so position 30 is defaultDistance and 33 is maxYAngle.
  const WorldScript chase = ChaseCameraValues(ChaseCameraDesc());
  // Token positions: target 0, the four flags 1 to 4, controller 5, the two action counts 6 and 7, ...
  // time 16, switchMethod 17, blendMethod 18, ..., eraticFrameTest 28; the chase camera's own from 29.
  const struct {
    const char* what;
    EntityClassRecordDesc record;
    // Part of the expected message. It names the field, and for a range error the value, so a row
    // passes when the right field is blamed and not on just any refusal.
    const char* logged;
  } rows[] = {
      {"cut short in the holds", CameraBaseClass(Edited(values, 12, true)), "holdPlayer is missing"},
      {"cut short at its end", CameraBaseClass(Edited(values, 28, true)), "eraticFrameTest is missing"},
      {"a switch method past the last", base([](CameraBaseDesc& d) { d.switchMethod = 2; }), "switchMethod 2 is out of range"},
      {"a negative blend method", base([](CameraBaseDesc& d) { d.blendMethod = -1; }), "blendMethod -1 is out of range"},
      {"a blend method past the last", base([](CameraBaseDesc& d) { d.blendMethod = 5; }), "blendMethod 5 is out of range"},
      {"a flag of 2", base([](CameraBaseDesc& d) { d.holdPlayer = 2; }), "holdPlayer 2 is out of range"},
      {"a negative time", base([](CameraBaseDesc& d) { d.time = -1.0f; }), "time -1 is out of range"},
      {"the target as a word", CameraBaseClass(Edited(values, 0, false)), "target is a token of the wrong type"},
      {"an action count the data cannot hold", CameraBaseClass(Edited(values, 6, false)), "activateActions is"},
      {"a chase camera cut short", ChaseCameraClass(Edited(chase, 33, true)), "maxYAngle is missing"},
      {"a chase camera's distance as a word", ChaseCameraClass(Edited(chase, 30, false)),
       "defaultDistance is a token of the wrong type"},
  };
  // Each row is read in both forms, because a fault must be caught whether the tokens come from
  // text or binary.
  for (bool binary : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " (binary)" : " (text)"));
      EFParseStatus status;
      std::string log;
      // The returned class is ignored: the status and the log decide the row, and the fixture
      // releases whatever came back.
      Read(r.record, binary, &status, &log);
      EXPECT_EQ(status, EFPARSESTATUS_FAILED) << "the load fails";
      EXPECT_NE(log.find("*** ERROR"), std::string::npos) << log;
      EXPECT_NE(log.find(r.logged), std::string::npos) << log;
      EXPECT_NE(log.find("refused"), std::string::npos) << log;
    }
  }
}

TEST_F(CameraRecords, CutsceneRecordsReadWholeAndMalformedOnesAreRefused) {
  CutsceneCameraDesc camera;
  camera.animName = 0xABCDu;
  camera.audioAttributeCRC = 0x77u;
  camera.audioGroup = 6;
  camera.blackScreen = 1;
  CutsceneActorDesc actor;
  actor.hide = 1;
  // 2 is the last placement accepted, since 3 is refused in the table below.
  actor.endReposition = 2;
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    EFParseStatus status;
    std::string log;
    CFEntityClass* c = Read(CutsceneCameraClass(CutsceneCameraValues(camera)), binary, &status, &log);
    const CECCutsceneCamera* cut = c ? dynamic_cast<const CECCutsceneCamera*>(c) : nullptr;
    ASSERT_NE(cut, nullptr) << log;
    EXPECT_EQ(cut->animName, 0xABCDu);
    EXPECT_EQ(cut->audioID.attributeCRC, 0x77u);
    EXPECT_EQ((int)cut->audioGroup, 6);
    EXPECT_EQ(cut->holdGameObjects, 1) << "the cutscene camera's own default";
    EXPECT_EQ(cut->blackScreen, 1);
    // Like breakAttachment further down, this was not set in the description, so the 1 is a
    // default that has to survive the read.
    EXPECT_EQ(cut->stopSFX, 1);
    // Reusing c loses nothing, as the fixture still holds the camera class read before.
    c = Read(CutsceneActorClass(CutsceneActorValues(actor)), binary, &status, &log);
    const CECRefPointCutsceneActor* a = c ? dynamic_cast<const CECRefPointCutsceneActor*>(c) : nullptr;
    ASSERT_NE(a, nullptr) << log;
    EXPECT_EQ(a->hide, 1);
    EXPECT_EQ(a->endReposition, EPSECUTSCENE_REPOSITION_BEHAVIOUR_HERE);
    EXPECT_EQ(a->breakAttachment, 1);
  }
  const WorldScript cameraValues = CutsceneCameraValues(camera);
  // An actor's record has no camera base in front, so its positions count from its own first
  // token: breakAttachment is at 6.
  const WorldScript actorValues = CutsceneActorValues(actor);
  // Copies the valid camera from above and changes the copy, so one row's fault does not carry
  // into the next.
  auto cameraWith = [&](const std::function<void(CutsceneCameraDesc&)>& change) {
    CutsceneCameraDesc d = camera;
    change(d);
    return CutsceneCameraClass(CutsceneCameraValues(d));
  };
  // The same for actors: one changed field in a copy of the valid one.
  auto actorWith = [&](const std::function<void(CutsceneActorDesc&)>& change) {
    CutsceneActorDesc d = actor;
    change(d);
    return CutsceneActorClass(CutsceneActorValues(d));
  };
  // The cutscene camera's own tokens start at 29: cameraAsset 29 and 30, animName 31, ..., blackScreen 40.
  const struct {
    const char* what;
    EntityClassRecordDesc record;
    // The field named is the record's: a bad cameraAssetDeploy is logged as cameraAsset 9, because
    // the asset takes two tokens, 29 and 30, under one name.
    const char* logged;
  } rows[] = {
      {"a camera cut short", CutsceneCameraClass(Edited(cameraValues, 40, true)), "blackScreen is missing"},
      {"a speech group past the last", cameraWith([](CutsceneCameraDesc& d) { d.audioGroup = 19; }), "audioGroup 19 is out of range"},
      {"an unknown deploy location", cameraWith([](CutsceneCameraDesc& d) { d.cameraAssetDeploy = 9; }), "cameraAsset 9 is out of range"},
      {"the animation as a word", CutsceneCameraClass(Edited(cameraValues, 31, false)), "animName is a token of the wrong type"},
      {"an actor cut short", CutsceneActorClass(Edited(actorValues, 6, true)), "breakAttachment is missing"},
      {"an end placement past the last", actorWith([](CutsceneActorDesc& d) { d.endReposition = 3; }), "endReposition 3 is out of range"},
      {"a negative start placement", actorWith([](CutsceneActorDesc& d) { d.startReposition = -1; }), "startReposition -1 is out of range"},
  };
  for (bool binary : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " (binary)" : " (text)"));
      EFParseStatus status;
      std::string log;
      // Nothing is read from the result; a refused record has to show in the status and in the
      // log.
      Read(r.record, binary, &status, &log);
      EXPECT_EQ(status, EFPARSESTATUS_FAILED) << "the load fails";
      EXPECT_NE(log.find(r.logged), std::string::npos) << log;
      EXPECT_NE(log.find("refused"), std::string::npos) << log;
    }
  }
}
