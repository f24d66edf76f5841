// The camera, player, conversation, speech, cutscene, light and sound classes: each identity, chain and
// record length, the defaults a class has without a record, what a blend changes, the first-person
// player's lists, the tracking camera's node names and the unshared camera-actor and animation clients.
#include <functional>

#include "class_rows.h"
#include "bKernel/crc.h"
#include "ec_support.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_CameraBase.h"
#include "qexp_ChaseCamera.h"
#include "qexp_Conversation.h"
#include "qexp_ConversationOverrideHeader.h"
#include "qexp_ConversationSpeakersHeader.h"
#include "qexp_CutsceneCamera.h"
#include "qexp_DefaultVantorFollowCamera.h"
#include "qexp_DefaultVantorPlayer1stPerson.h"
#include "qexp_DefaultVantorPlayer3rdPerson.h"
#include "qexp_DefaultVantorTrackingCamera.h"
#include "qexp_FootStepSoundHeader.h"
#include "qexp_RefPointCutsceneActor.h"
#include "qexp_RefPointCutsceneCamera.h"
#include "qexp_SpeechManagerHeader.h"
#include "qexp_StandardConversationSpeakersHeader.h"

using namespace ectest;

namespace {

using KindRow = ectest::ClassRow;

// Rows are pulled in as initialiser text, one per class. Each row gives the display name, id,
// contents CRC, runtime class name or bare CRC, ancestor ids and token count that the first test
// compares with the live class. A new class is covered by adding a row there, without touching the
// loop.
const KindRow kKinds[] = {
#include "kindClassRows.inc"
};

/// The row's record with the values given (0 for the others), then "next", read in the form given.
CFEntityClass* ReadRecord(const char* display, const Values& values, bool binary, int* warnings = nullptr) {
  qftools::WorldScript s;
  // The lookup result is dereferenced straight away, so the display name must match a row of the
  // tool's table exactly.
  qftools::WriteEntityClassRecord(s, *qftools::WsFindEntityClassRow(display), values);
  // The extra word is a sentinel behind the record. A reader that stops a token early, or takes
  // one too many, does not find it next.
  Reader reader(s.Word("next"), binary);
  CFEntityClass* c = reader.parser.fGetNextEntityClass(1);
  // The count is taken before the sentinel is read, so it covers the record alone.
  if (warnings) *warnings = reader.parser.parseWarnings;
  // This has to be an EXPECT: a fatal gtest assertion returns without a value and does not compile
  // in a function that returns a pointer. The class goes back to the caller, who checks it for
  // null and releases it.
  EXPECT_EQ(reader.Next(), "next") << "the whole record and no more";
  return c;
}

}  // namespace

TEST_F(EntityClassTest, EveryPresentationKindHasItsIdentityChainAndRecordLength) {
  for (const KindRow& r : kKinds) {
    SCOPED_TRACE(r.display);
    // This entry belongs to the global table and is only looked at, so it is not released here,
    // unlike the class read from a record below.
    CFEntityClass* c = fGlobalEntityClasses[r.id];
    ASSERT_NE(c, nullptr) << "no factory at the id";
    EXPECT_STREQ(c->classIdent, r.display);
    EXPECT_EQ(c->classEnum, r.id);
    EXPECT_EQ(c->classContentsCrc, r.contents);
    // A row with a runtime class name has the expected CRC computed from that name. A row whose
    // name is null gives the CRC as a number instead.
    EXPECT_EQ(c->runtimeCRC, r.runtimeClass ? bkStringCRC(r.runtimeClass, 0) : r.runtimeCrc);
    // Trying every id catches an ancestor too many as well as one missing. The class's own id is
    // reached too, so the row's list has to agree with HasParentClass about it. The ASSERT stops
    // at the first mismatch and prints that id.
    for (int id = 0; id < EFENTITYCLASSID_NOOF; ++id) {
      const bool ancestor = std::find(r.ancestors.begin(), r.ancestors.end(), id) != r.ancestors.end();
      ASSERT_EQ(c->HasParentClass((EFEntityClassId)id), ancestor ? 1 : 0) << id;
    }
    const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(r.display);
    ASSERT_NE(row, nullptr);
    // The token count is held twice, in the tool's table and in the test rows, so a changed record
    // layout has to be entered in both.
    EXPECT_EQ(row->tokens, r.tokens);
    // A record of zeros (every flag, enumeration and count in range) reads whole, without a warning.
    for (bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "text");
      // Starting at -1 means a count that was never filled in cannot pass for zero warnings.
      int warnings = -1;
      CFEntityClass* read = ReadRecord(r.display, {}, binary, &warnings);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(warnings, 0);
      read->Release();
    }
  }
}

TEST_F(EntityClassTest, AClassWithoutARecordHoldsItsDefaults) {
  // Each check casts to the class its display name stands for. The cast is unchecked, so the name
  // and the cast in a row must be changed together.
  const struct {
    const char* display;
    std::function<void(CFEntityClass*)> check;
  } rows[] = {
      {"Camera Base", [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECCameraBase*>(c)->track, 0); }},
      {"Chase Camera",
       [](CFEntityClass* c) {
         auto* k = static_cast<CECChaseCamera*>(c);
         EXPECT_EQ(k->track, 1) << "the chase camera's own default";
         EXPECT_EQ(k->minXAngle, 20.0f) << "the larger limit is the minimum";
         EXPECT_EQ(k->maxXAngle, -22.5f);
         EXPECT_EQ(k->holdPlayer, 1);
       }},
      {"Cutscene Camera",
       [](CFEntityClass* c) {
         auto* k = static_cast<CECCutsceneCamera*>(c);
         EXPECT_EQ(k->holdGameObjects, 1);
         EXPECT_EQ(k->animName, 0x5B39BB10u);
         EXPECT_EQ(k->stopSFX, 1);
         EXPECT_EQ(k->stopMusic, 1);
         EXPECT_EQ(k->cameraAsset.deployLocation, EFDEPLOYLOCATION_DONT);
       }},
      {"Ref Point Cutscene Camera",
       [](CFEntityClass* c) {
         auto* k = static_cast<CECRefPointCutsceneCamera*>(c);
         EXPECT_EQ(k->animName, 0x5B39BB10u);
         EXPECT_EQ(k->stopMusic, 1);
       }},
      {"DefaultVantorFollowCamera",
       [](CFEntityClass* c) {
         auto* k = static_cast<CECDefaultVantorFollowCamera*>(c);
         EXPECT_EQ(k->minimumDistance, 500.0f);
         EXPECT_EQ(k->targetLerp, 0.1f);
       }},
      {"DefaultVantorTrackingCamera",
       [](CFEntityClass* c) {
         auto* k = static_cast<CECDefaultVantorTrackingCamera*>(c);
         EXPECT_EQ(k->splinePosition, EPSEEVALSPLINEPOSITION_BYSEGMENT);
         EXPECT_EQ(k->splineLoopMode, EPSEEVALSPLINELOOPMODE_LOOP);
       }},
      {"DefaultVantorPlayer3rdPerson",
       [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECDefaultVantorPlayer3rdPerson*>(c)->cameraRelative, 1); }},
      {"Speech Manager Header",
       [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECSpeechManagerHeader*>(c)->group, 6) << "level 7's speech"; }},
      {"FootStep Sound Header",
       [](CFEntityClass* c) {
         // The loop takes its bounds from the array itself, so a change in the number of sounds
         // needs no edit here.
         for (const TFAssetAttribute& a : static_cast<CECFootStepSoundHeader*>(c)->sounds)
           EXPECT_TRUE(a.assetCRC == 0 && a.attributeCRC == 0);
       }},
      {"Conversation",
       [](CFEntityClass* c) {
         auto* k = static_cast<CECConversation*>(c);
         EXPECT_EQ(k->defaultCamera.nodeCrc, 0x04F58157u);
         EXPECT_EQ(k->standardSpeakers.nodeCrc, bkStringLwrCRC("Standard Speaker Settings", 0));
         EXPECT_EQ(k->playDefaultAnimAtEnd, 1);
       }},
      {"Conversation Speakers Header",
       [](CFEntityClass* c) {
         const TFColour s = static_cast<CECConversationSpeakersHeader*>(c)->subtitleColour;
         EXPECT_TRUE(s.r == 0 && s.g == 0 && s.b == 0 && s.a == 0);
       }},
      {"Standard Conversation Speakers Header",
       [](CFEntityClass* c) {
         const TFColour s = static_cast<CECStandardConversationSpeakersHeader*>(c)->subtitleColour;
         // This default differs from the all-zero colour of the plain speakers header in the row
         // above, so the two classes cannot share one expectation.
         EXPECT_TRUE(s.r == 0 && s.g == 127 && s.b == 127 && s.a == 127);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.display);
    CFEntityClass* c = Fresh<CFEntityClass>(r.display);
    // The check dereferences its argument at once, so a null has to end the test here.
    ASSERT_NE(c, nullptr);
    r.check(c);
    c->Release();
  }
  // Made with the plain constructor, a speakers header holds its identity only until it is written.
  CECConversationSpeakersHeader own;
  // This object lives on the stack, so it is not released as the ones from Fresh are.
  EXPECT_EQ(own.classEnum, EFENTITYCLASSID_CONVERSATION_SPEAKERS_HEADER);
  EXPECT_STREQ(own.classIdent, "Conversation Speakers Header");
  // The same component is 1 after a record has been read, as the speakers record test below
  // expects.
  EXPECT_EQ(own.cameraFocusOffset[3], 0.0f) << "no defaults";
}

TEST_F(EntityClassTest, ABlendChangesOnlyTheBlendableValues) {
  // The first source keeps its defaults, the second is given other values, and the third receives
  // the blend.
  auto* a = Fresh<CECChaseCamera>("Chase Camera");
  auto* b = Fresh<CECChaseCamera>("Chase Camera");
  auto* out = Fresh<CECChaseCamera>("Chase Camera");
  b->time = 4.0f, b->blendTime = 2.0f, b->defaultDistance = 825.0f, b->minXAngle = 40.0f;
  // These are the opposite of what the target gets two lines down, so a flag, enumeration or
  // reference copied from this source would show.
  b->track = 0, b->holdPlayer = 0, b->switchMethod = EPSESWITCH_CAM_TYPE_BLEND, b->alwaysRotateBehind = 0;
  b->target.nodeCrc = 0x1234u;
  out->track = 1, out->holdPlayer = 1, out->switchMethod = EPSESWITCH_CAM_TYPE_CUT, out->alwaysRotateBehind = 1;
  out->target.nodeCrc = 0x99u;
  // Half way, both sources weigh the same and each expected value is a plain mean: the minimum
  // angle is (20 + 40) / 2 = 30, and the distance of 625 comes from 425 and 825. The means are
  // exact in binary, so comparing floats for equality works.
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->time, 2.0f);
  EXPECT_EQ(out->blendTime, 1.0f);
  EXPECT_EQ(out->defaultDistance, 625.0f);
  EXPECT_EQ(out->minXAngle, 30.0f);
  // Both sources hold the default of -22.5, so their mean is the same number.
  EXPECT_EQ(out->maxXAngle, -22.5f);
  EXPECT_EQ(out->track, 1) << "flags keep the target's values";
  EXPECT_EQ(out->holdPlayer, 1);
  EXPECT_EQ(out->alwaysRotateBehind, 1);
  EXPECT_EQ(out->switchMethod, EPSESWITCH_CAM_TYPE_CUT) << "and so do the enumerations";
  EXPECT_EQ(out->target.nodeCrc, 0x99u) << "and the references";

  auto* line = Fresh<CECConversationOverrideHeader>("Conversation Override Header");
  auto* other = Fresh<CECConversationOverrideHeader>("Conversation Override Header");
  other->delayAfterSpeech = 3.0f, other->expression = EPSEEXPRESSION_MAD, other->loopingAnim = 0;
  // The target is also the first source here, so the blend must work in place. The delay goes from
  // 0 to 1.5, half of 3, while the expression and the looping flag stay as they were.
  line->BlendValues(line, other, 0.5f);
  EXPECT_EQ(line->delayAfterSpeech, 1.5f);
  EXPECT_EQ(line->expression, EPSEEXPRESSION_NONE);
  EXPECT_EQ(line->loopingAnim, 1);
  // The casts give the braced list a single element type. Without them the differing pointer types
  // would not compile.
  for (CFEntityClass* c : {(CFEntityClass*)a, (CFEntityClass*)b, (CFEntityClass*)out, (CFEntityClass*)line,
                           (CFEntityClass*)other})
    c->Release();
}

TEST_F(EntityClassTest, AFirstPersonPlayerWithoutActionsHasTwoNullListsAndSoDoItsCopies) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    auto* empty = static_cast<CECDefaultVantorPlayer1stPerson*>(ReadRecord("DefaultVantorPlayer1stPerson", {}, binary));
    ASSERT_NE(empty, nullptr);
    // An empty list is a null pointer, not an allocated list of length zero, so code that walks it
    // has to test the pointer first.
    EXPECT_EQ(empty->jumpActions, nullptr);
    EXPECT_EQ(empty->landActions, nullptr);
    // The copy and its source are released separately, so each counts as an object of its own.
    CFEntityClass* copy = frReplicateEntityClass(empty);
    auto* copied = static_cast<CECDefaultVantorPlayer1stPerson*>(copy);
    EXPECT_EQ(copied->jumpActions, nullptr);
    EXPECT_EQ(copied->landActions, nullptr);
    copy->Release();
    empty->Release();
  }
}

TEST_F(EntityClassTest, TheTrackingCameraKeepsItsNodeNamesAsTexts) {
  // Values are keyed by field name, with numbers for CRCs and counts and text for strings. Fields
  // left out are written as 0.
  Values v;
  v["source"].numbers = {0x5151u};
  v["sourceNode"].text = "headBone";
  v["target"].numbers = {0x7272u};
  v["targetNode"].text = "tailBone";
  auto* c = static_cast<CECDefaultVantorTrackingCamera*>(ReadRecord("DefaultVantorTrackingCamera", v, false));
  ASSERT_NE(c, nullptr);
  // The names are compared after the fixup, so they have to come through it as readable text, and
  // the copy below is made from the fixed-up object.
  c->PostLoadFixup(nullptr, 0);
  EXPECT_STREQ(c->sourceNode, "headBone");
  EXPECT_STREQ(c->targetNode, "tailBone");
  EXPECT_EQ(c->source.nodeCrc, 0x5151u);
  CFEntityClass* copy = frReplicateEntityClass(c);
  EXPECT_STREQ(static_cast<CECDefaultVantorTrackingCamera*>(copy)->targetNode, "tailBone");
  copy->Release();
  c->Release();
}

TEST_F(EntityClassTest, ASpeakersHeaderRecordIsSeventeenTokensAndItsOffsetEndsInOne) {
  Values v;
  v["speaker"].numbers = {0xABCu};
  v["speakerType"].numbers = {EPSESPEAKER_TYPE_PHONE};
  // This field takes two numbers, and the second one lands in attributeCRC.
  v["cameraFocusNode"].numbers = {0, 0x44u};
  // Only three numbers are given for a field with four components. The fourth reads back as 1
  // below without a value from the record.
  v["cameraFocusOffset"].numbers = {1.5, 2.5, 3.5};
  v["speakerPrefix"].text = "ann";
  v["subtitleColour"].numbers = {10, 20, 30, 40};
  EXPECT_EQ(qftools::WsFindEntityClassRow("Conversation Speakers Header")->tokens, 17);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    auto* c = static_cast<CECConversationSpeakersHeader*>(ReadRecord("Conversation Speakers Header", v, binary));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->speaker.nodeCrc, 0xABCu);
    EXPECT_EQ(c->speakerType, EPSESPEAKER_TYPE_PHONE);
    EXPECT_EQ(c->cameraFocusNode.attributeCRC, 0x44u);
    EXPECT_EQ(c->cameraFocusOffset[2], 3.5f);
    EXPECT_EQ(c->cameraFocusOffset[3], 1.0f);
    EXPECT_STREQ(c->speakerPrefix, "ann");
    // The colour's numbers are stored with alpha last, so the fourth one, 40, is expected here.
    EXPECT_EQ(c->subtitleColour.a, 40);
    c->Release();
  }
}

TEST_F(EntityClassTest, AnAttributeLessClassReadsNoTokenAndAWrongLayoutCountsOneWarning) {
  for (const char* display : {"DefaultSoundEmitter", "DefaultSHLightSourceSkyModel", "Second Cutscene Room"}) {
    SCOPED_TRACE(display);
    // The record is built as a description first, so that its contents CRC can be altered before
    // it is written.
    qftools::EntityClassRecordDesc d = qftools::EntityClassRecord(*qftools::WsFindEntityClassRow(display), {});
    d.contentsCRC = 0x1234u;  // a layout the class does not have
    qftools::WorldScript s;
    qftools::WriteEntityClassRecord(s, d);
    Reader reader(s.Word("next"), false);
    // Capturing keeps whatever the parser prints about the mismatch out of the test log, and the
    // text is dropped. gtest allows one capture per stream at a time, so both must be closed again
    // before the next pass of the loop.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CFEntityClass* c = reader.parser.fGetNextEntityClass(1);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // A wrong layout still yields a class. Only the warning count tells, and the reader stands at
    // the sentinel as usual.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reader.parser.parseWarnings, 1);
    EXPECT_EQ(reader.Next(), "next");
    c->Release();
  }
}

TEST_F(Registration, CutsceneCamerasAndActorsMakeClientsOfTheirOwn) {
  auto* none = Fresh<CECCutsceneCamera>("Cutscene Camera");
  // The camera is registered with its asset CRC still at 0, so no client may be made.
  none->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_EQ(none->cameraAsset.clientPtr, nullptr);
  // The client list is a ring whose head sits in the handler. A head that points to itself means
  // the list is empty.
  EXPECT_EQ(feResourceHandler->resourceClientList.nextClient, &feResourceHandler->resourceClientList)
      << "a CRC of 0 registers nothing";
  none->Release();

  auto* first = Fresh<CECCutsceneCamera>("Cutscene Camera");
  auto* second = Fresh<CECRefPointCutsceneCamera>("Ref Point Cutscene Camera");
  auto* actor = Fresh<CECRefPointCutsceneActor>("Ref Point Cutscene Actor");
  auto* otherActor = Fresh<CECRefPointCutsceneActor>("Ref Point Cutscene Actor");
  // Each pair gets the same CRC on purpose, since only equal CRCs could lead to a shared client.
  first->cameraAsset.resourceCrc = second->cameraAsset.resourceCrc = 0xCA11u;
  actor->animAsset.resourceCrc = otherActor->animAsset.resourceCrc = 0xA1A1u;
  for (CFEntityClass* c : {(CFEntityClass*)first, (CFEntityClass*)second, (CFEntityClass*)actor, (CFEntityClass*)otherActor})
    c->RegisterResourceClients(nullptr, 0, 0);
  ASSERT_NE(first->cameraAsset.clientPtr, nullptr);
  EXPECT_NE(first->cameraAsset.clientPtr, second->cameraAsset.clientPtr) << "one CRC, two clients";
  ASSERT_NE(actor->animAsset.clientPtr, nullptr);
  EXPECT_NE(actor->animAsset.clientPtr, otherActor->animAsset.clientPtr);
  // Unregistering comes before the release so that the cleared pointers can still be read from
  // live objects.
  for (CFEntityClass* c : {(CFEntityClass*)first, (CFEntityClass*)second, (CFEntityClass*)actor, (CFEntityClass*)otherActor})
    c->UnregisterResourceClients();
  EXPECT_EQ(first->cameraAsset.clientPtr, nullptr);
  EXPECT_EQ(actor->animAsset.clientPtr, nullptr);
  // An empty ring shows that all four clients are gone, including those of the second camera and
  // the second actor, whose pointers are not checked one by one.
  EXPECT_EQ(feResourceHandler->resourceClientList.nextClient, &feResourceHandler->resourceClientList);
  for (CFEntityClass* c : {(CFEntityClass*)first, (CFEntityClass*)second, (CFEntityClass*)actor, (CFEntityClass*)otherActor})
    c->Release();
}
