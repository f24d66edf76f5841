// The HUD's entity-class records read from world scripts in both forms: every class and its values,
// and the malformed records each refused with a logged error.
#include <functional>

#include "../WorldRuntime/world_support.h"
#include "qexp_VariableOverlaySet.h"
#include "qexp_VariableDualStringOverlay.h"
#include "qexp_VariableZPickupHUDOverlay.h"
#include "qexp_VariableSwitchOverlay.h"
#include "qexp_VariableCounterOverlay.h"
#include "qexp_VariableInfoOverlay.h"
#include "qexp_TargetPointerOverlay.h"
#include "qexp_FloatingTextOverlay.h"
#include "qexp_PulsingStringOverlay.h"
#include "frRuntime/CFWorldFileParser.h"
#include "hudClassWriter.h"
#include "overlayKindClassWriter.h"
#include "qftest.h"

namespace {

using namespace qftools;

// Fixture that registers the game's entity classes, writes a record description out as a world
// script, and parses it back in text or binary form. Each test describes a record, passes it to
// Read, then checks either the fields of the returned class or the refusal message left in log.
// Classes returned by Read are borrowed: the fixture holds a reference to each until TearDown, so
// a test must not release them.
class HudRecords : public worldtest::HeapTest {
 protected:
  // The descriptors are registered before the tables are built. Clearing them first means entries
  // left by earlier code cannot mix with the game's own set.
  void SetUp() override {
    HeapTest::SetUp();
    frClearEntityClassDescriptors();
    GameAddEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  }
  // Undoes SetUp in reverse. The kept classes are released while the class tables still exist,
  // then the tables go, then the descriptors.
  void TearDown() override {
    for (CFEntityClass* c : read) c->Release();
    frShutdownEntityClassTables();
    frClearEntityClassDescriptors();
  }
  /// The class of the record, or null when it was refused (with the log in log).
  CFEntityClass* Read(const EntityClassRecordDesc& record, bool binary) {
    WorldScript s;
    WriteEntityClassRecord(s, record);
    worldtest::Reader r(worldtest::Form(s, binary), binary);
    r.parser.vwtVersion = 124;
    // The parser is driven directly here, so the status must be set to parsing by hand; a refused
    // record is recognised below by its change to failed.
    r.parser.parseStatus = EFPARSESTATUS_PARSING;
    // The capture brackets the parse alone and is ended before any return. A refusal therefore
    // still closes it, and googletest allows just one stderr capture at a time.
    testing::internal::CaptureStderr();
    CFEntityClass* c = r.parser.fGetNextEntityClass(1);
    log = testing::internal::GetCapturedStderr();
    // The status is tested before the pointer, so a failed parse gives null whatever the parser
    // handed back, and nothing is kept for release.
    if (r.parser.parseStatus == EFPARSESTATUS_FAILED) return nullptr;
    if (c) {
      c->AddRef();
      read.push_back(c);
    }
    return c;
  }
  // Classes this fixture has added a reference to, one entry per successful Read, each released
  // once in TearDown.
  std::vector<CFEntityClass*> read;
  // Stderr text of the latest Read only. The next call overwrites it, so a test has to search it
  // before reading another record.
  std::string log;
};

// Expected class ids, indexed by the HudClass value, so the order must follow that enum. The first
// entry, 88, is the overlay set that the other kinds have as a parent.
const int kIds[kHudClassCount] = {88, 344, 107, 354, 59, 339, 120, 67, 270, 234, 217, 220, 97};

}  // namespace

TEST_F(HudRecords, EveryClassReadsItsRecordInBothForms) {
  for (bool binary : {false, true}) {
    for (int i = 0; i < kHudClassCount; ++i) {
      const HudClass kind = (HudClass)i;
      SCOPED_TRACE(std::string(HudNodeClassName(kind)) + (binary ? " binary" : " text"));
      HudSetDesc set;
      set.variableType = 39;
      set.appearMethod = 1;
      set.slideDirection = 3;
      set.appearTime = 0.75f;
      set.bitCheck = 200;
      // The top bit is set, so the value does not fit a positive signed 32-bit integer; the check
      // below shows that it survives both forms unchanged.
      set.highlightSFX = 0xABCDEF01u;
      CFEntityClass* c = Read(HudClassRecord(kind, set, HudDefaultOwnValues(kind)), binary);
      ASSERT_NE(c, nullptr) << log;
      EXPECT_EQ(c->classEnum, kIds[i]);
      // The cast has to succeed for each kind, since the set's fields are inherited by the widgets
      // and are checked here through that base.
      CECVariableOverlaySet* v = dynamic_cast<CECVariableOverlaySet*>(c);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->variableType, 39);
      EXPECT_EQ(v->appearMethod, 1);
      EXPECT_EQ(v->slideDirection, 3);
      EXPECT_EQ(v->appearTime, 0.75f);
      EXPECT_EQ(v->bitCheck, 200);
      EXPECT_EQ(v->highlightSFX, 0xABCDEF01u);
      // Not assigned above, so this is the record description's own default passing through the
      // write and the read.
      EXPECT_EQ(v->onScreenTime, 10.0f);
      // A class does not count as its own parent: index 0 is class 88 itself and expects false,
      // while each later index expects true.
      EXPECT_EQ(c->HasParentClass((EFEntityClassId)88), i != 0);
    }
  }
  // A widget's own values land in its fields.
  HudStringDesc text;
  text.stringConversionType = 1;
  text.showJustSeconds = 1;
  text.rotation = 12.5f;
  // The values are appended parent first: the set's block, then the string block, then the dual
  // string's own two. The reader consumes them by position, so swapping the blocks would put
  // values in the wrong fields.
  auto* dual = dynamic_cast<CECVariableDualStringOverlay*>(
      Read(HudClassRecord(HudClass::DualString, HudSetDesc(), HudStringValues(text).Append(HudDualStringValues(27, 0.25f))),
           false));
  ASSERT_NE(dual, nullptr) << log;
  EXPECT_EQ(dual->stringConversionType, 1);
  EXPECT_EQ(dual->showJustSeconds, 1);
  EXPECT_EQ(dual->rotation, 12.5f);
  EXPECT_EQ(dual->nextStringColour, 27);
  EXPECT_EQ(dual->transitionTime, 0.25f);
  EXPECT_TRUE(dual->HasParentClass((EFEntityClassId)354));
  auto* info = dynamic_cast<CECVariableInfoOverlay*>(Read(HudClassRecord(HudClass::Info, HudSetDesc(), HudInfoValues(0x1234u, 3.0f)), true));
  ASSERT_NE(info, nullptr) << log;
  EXPECT_EQ(info->variableType, 0) << "the record's value, not the class's default";
  EXPECT_EQ(info->quickInfoString.nodeCrc, 0x1234u);
  // Built without a record, so the checks see what InitEntityClass alone assigns. The object lives
  // on the stack and never enters the fixture's list of references.
  CECVariableInfoOverlay made;
  made.InitEntityClass();
  EXPECT_EQ(made.variableType, 70) << "an unparsed info class shows the game information";
  EXPECT_EQ(made.displayForTime, 7.5f);
  EXPECT_EQ(made.quickInfoString.nodeCrc, 0xCD5C89E4u);
  CECVariableSwitchOverlay sw;
  sw.InitEntityClass();
  EXPECT_EQ(sw.onString.assetCRC, 0x8FDC6A5Fu);
  EXPECT_EQ(sw.switchType, EPSESWITCH_TYPE_SWITCH_STRING);
}

TEST_F(HudRecords, MalformedRecordsAreRefusedWithALoggedError) {
  // Starts from the default description and applies one change, so the altered field is the only
  // reason for a refusal.
  const auto setWith = [](std::function<void(HudSetDesc&)> change) {
    HudSetDesc d;
    change(d);
    return d;
  };
  // Copies a record but keeps only its first `keep` values. With keep 10, tokens 0 to 9 are copied
  // and the loop stops at token 10; a keep beyond the end copies them all.
  const auto cut = [](const EntityClassRecordDesc& r, int keep) {
    EntityClassRecordDesc d = r;
    WorldScript values;
    int n = 0;
    for (const WsToken& t : r.values.Tokens()) {
      if (n++ == keep) break;
      WorldScript one;
      // Each token is written again as its own kind, so the shortened record is wrong in length
      // only and not in the type of a value.
      switch (t.kind) {
        case WsKind::Hex: one.Hex((uint32_t)t.value); break;
        case WsKind::Float: one.Float(t.f); break;
        default: one.S32(t.value); break;
      }
      values.Append(one);
    }
    d.values = values;
    return d;
  };
  HudStringDesc badConversion;
  badConversion.stringConversionType = 3;
  HudSwitchDesc badSwitch;
  badSwitch.switchType = 3;
  HudSwitchDesc badDeploy;
  badDeploy.textureDeploy = 99;
  const EntityClassRecordDesc whole = HudClassRecord(HudClass::ColonTimer, HudSetDesc(), HudDefaultOwnValues(HudClass::ColonTimer));
  WorldScript wrongType;
  wrongType.Float(1.0f);  // where the variable's integer belongs
  EntityClassRecordDesc floatVariable = whole;
  // The float is put in front of the set's values rather than replacing the first one. The reader
  // meets it where variableType is due, and the shift of the later values does not matter to the
  // message looked for. The 100 is simply more than the set holds, so nothing is cut.
  floatVariable.values = wrongType;
  floatVariable.values.Append(cut(HudClassRecord(HudClass::Set, HudSetDesc()), 100).values);
  // Several rows sit just past a value accepted elsewhere in these tests: appearMethod 1 and
  // slideDirection 3 are read, 2 and 4 are refused. For the cuts, keeping 30 values leaves tokens
  // 0 to 29, and the next one due is minsAndSeconds, which the message names.
  const struct {
    const char* what;
    EntityClassRecordDesc record;
    const char* message;
  } rows[] = {
      {"appear method 2", HudClassRecord(HudClass::Set, setWith([](HudSetDesc& d) { d.appearMethod = 2; })),
       "appearMethod 2 is out of range"},
      {"slide direction 4", HudClassRecord(HudClass::Set, setWith([](HudSetDesc& d) { d.slideDirection = 4; })),
       "slideDirection 4 is out of range"},
      {"highlight mode 3", HudClassRecord(HudClass::Set, setWith([](HudSetDesc& d) { d.highlightType = 3; })),
       "highlightType 3 is out of range"},
      {"bit 256", HudClassRecord(HudClass::Set, setWith([](HudSetDesc& d) { d.bitCheck = 256; })),
       "bitCheck 256 is out of range"},
      {"conversion 3", HudClassRecord(HudClass::String, HudSetDesc(), HudStringValues(badConversion)),
       "stringConversionType 3 is out of range"},
      {"objective group 17",
       HudClassRecord(HudClass::HudString, HudSetDesc(), HudStringValues(HudStringDesc()).Append(HudObjectiveValues(17, 0))),
       "displayObjectiveGroup 17 is out of range"},
      {"switch type 3", HudClassRecord(HudClass::Switch, HudSetDesc(), HudSwitchValues(badSwitch)),
       "switchType 3 is out of range"},
      {"texture deployed nowhere", HudClassRecord(HudClass::Switch, HudSetDesc(), HudSwitchValues(badDeploy)),
       "onTexture 99 is out of range"},
      {"cut in the set's block", cut(whole, 10), "missing (the record is cut short)"},
      {"cut in the widget's block", cut(whole, 29), "missing (the record is cut short)"},
      {"cut before the last value", cut(whole, 30), "minsAndSeconds is missing"},
      {"a float for the variable", floatVariable, "variableType is a token of the wrong type"},
  };
  for (bool binary : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
      // This call must come first, because it refills the log that the next two checks search.
      EXPECT_EQ(Read(r.record, binary), nullptr);
      EXPECT_NE(log.find(r.message), std::string::npos) << log;
      EXPECT_NE(log.find("the record is refused"), std::string::npos) << log;
    }
  }
  // The game variables are stored as read: the nodes that bind them check their range.
  for (int variable : {81, -1}) {
    SCOPED_TRACE(variable);
    // The same unchecked number is tried on two paths: the set's variable in binary form, and the
    // dual string's second variable, held in nextStringColour, in text form.
    auto* set = dynamic_cast<CECVariableOverlaySet*>(
        Read(HudClassRecord(HudClass::Set, setWith([&](HudSetDesc& d) { d.variableType = variable; })), true));
    ASSERT_NE(set, nullptr) << log;
    EXPECT_EQ(set->variableType, variable);
    auto* dual = dynamic_cast<CECVariableDualStringOverlay*>(Read(
        HudClassRecord(HudClass::DualString, HudSetDesc(), HudStringValues(HudStringDesc()).Append(HudDualStringValues(variable, 0.5f))),
        false));
    ASSERT_NE(dual, nullptr) << log;
    EXPECT_EQ(dual->nextStringColour, variable);
  }
}

TEST_F(HudRecords, TheCounterAndZPickupClassesReadTheirOwnValuesAfterTheirParents) {
  HudCounterDesc counter;
  counter.counterType = 1, counter.style = 3, counter.gapBetweenItems = 7.0f, counter.maxYScale = 1.4f;
  counter.useTexturePage = 0;
  // Three levels are read in order: the set's block, the texture block with fadeSpeed, then the
  // counter's own values. The parent checks below confirm the chain through 67 to 88.
  auto* c = dynamic_cast<CECVariableCounterOverlay*>(Read(
      HudClassRecord(HudClass::Counter, HudSetDesc(), HudTextureValues(0x11u, 0, 0.5f, 0, 0).Append(HudCounterValues(counter))),
      true));
  ASSERT_NE(c, nullptr) << log;
  EXPECT_EQ(c->overlay.nodeCrc, 0x11u);
  EXPECT_EQ(c->fadeSpeed, 0.5f);
  EXPECT_EQ(c->counterType, 1);
  EXPECT_EQ(c->style, 3);
  EXPECT_EQ(c->gapBetweenItems, 7.0f);
  EXPECT_EQ(c->maxYScale, 1.4f);
  EXPECT_EQ(c->useTexturePage, 0);
  EXPECT_TRUE(c->HasParentClass((EFEntityClassId)67));
  EXPECT_TRUE(c->HasParentClass((EFEntityClassId)88));
  CECVariableCounterOverlay made;
  made.InitEntityClass();
  // The default is 1, so the 0 read from the record above shows that a stored zero replaces it.
  EXPECT_EQ(made.useTexturePage, 1);
  EXPECT_EQ(made.minXScale, 0.6f);
  EXPECT_EQ(made.maxXScale, 1.1f);
  auto* z = dynamic_cast<CECVariableZPickupHUDOverlay*>(Read(
      HudClassRecord(HudClass::ZPickup, HudSetDesc(), HudStringValues(HudStringDesc()).Append(HudZPickupValues(0x22u, 0x33u))),
      false));
  ASSERT_NE(z, nullptr) << log;
  EXPECT_EQ(z->bubbleTextureOverlay.nodeCrc, 0x22u);
  EXPECT_EQ(z->bubblePopStringSet.nodeCrc, 0x33u);
  EXPECT_TRUE(z->HasParentClass((EFEntityClassId)354));
  // Out-of-range modes are refused.
  HudCounterDesc badStyle;
  // One past the style of 3 that the counter above was read with.
  badStyle.style = 4;
  EXPECT_EQ(Read(HudClassRecord(HudClass::Counter, HudSetDesc(),
                                HudTextureValues(0, 0, 0.5f, 0, 0).Append(HudCounterValues(badStyle))),
                 false),
            nullptr);
  EXPECT_NE(log.find("style 4 is out of range"), std::string::npos) << log;
}

TEST_F(HudRecords, TheMovingOverlayKindsReadTheirRecordsInBothFormsAndRefuseMalformedOnes) {
  // Expected class ids in OverlayKind order; the index is the enum's value.
  const int ids[kOverlayKindCount] = {129, 130, 289, 343, 184, 322, 181};
  for (bool binary : {false, true}) {
    for (int i = 0; i < kOverlayKindCount; ++i) {
      const OverlayKind k = (OverlayKind)i;
      SCOPED_TRACE(std::string(OverlayKindNodeClassName(k)) + (binary ? " binary" : " text"));
      CFEntityClass* c = Read(OverlayKindRecord(k, OverlayKindDefaultValues(k)), binary);
      ASSERT_NE(c, nullptr) << log;
      EXPECT_EQ(c->classEnum, ids[i]);
    }
    TargetPointerDesc pointer;
    pointer.targetCRC = 0xAAu, pointer.pointerCRC = 0xBBu, pointer.distanceOffset = 12.0f, pointer.flipUvs = 1;
    pointer.flipSpeed = 0.25f;
    auto* p = dynamic_cast<CECTargetPointerOverlay*>(
        Read(OverlayKindRecord(OverlayKind::TargetPointer, TargetPointerValues(pointer)), binary));
    ASSERT_NE(p, nullptr) << log;
    EXPECT_EQ(p->target.nodeCrc, 0xAAu);
    EXPECT_EQ(p->pointer.nodeCrc, 0xBBu);
    EXPECT_EQ(p->distanceOffset, 12.0f);
    // Left unset in the description above, so this is its default coming back from the record.
    EXPECT_EQ(p->speed, 0.5f);
    EXPECT_EQ(p->flipUvs, 1);
    EXPECT_EQ(p->flipSpeed, 0.25f);
    auto* f = dynamic_cast<CECFloatingTextOverlay*>(
        Read(OverlayKindRecord(OverlayKind::FloatingText, FloatingTextValues(1.5f, 3.0f, 4.0f, -5.0f)), binary));
    ASSERT_NE(f, nullptr) << log;
    EXPECT_EQ(f->timeToDisplay, 1.5f);
    EXPECT_EQ(f->yMotionPerSecond, -5.0f);
    auto* s = dynamic_cast<CECPulsingStringOverlay*>(
        Read(OverlayKindRecord(OverlayKind::PulsingString, PulsingValues(1.0f, 200)), binary));
    ASSERT_NE(s, nullptr) << log;
    EXPECT_EQ(s->alphaFade, 200);
    EXPECT_EQ(s->pulseTime, 1.0f);

    // Two hashes and one float are present, then the values end before the pointer's remaining
    // fields.
    WorldScript cut;
    cut.Hex(1u).Hex(2u).Float(3.0f);
    // The first float is valid as the pulse time. The second stands where the integer alphaFade
    // belongs, and 2 would be within range, so only its type can cause the refusal.
    WorldScript wrong;
    wrong.Float(0.5f).Float(2.0f);
    const struct {
      const char* what;
      EntityClassRecordDesc record;
      const char* message;
    } rows[] = {
        {"a pointer cut short", OverlayKindRecord(OverlayKind::TargetPointer, cut), "missing (the record is cut short)"},
        {"a fade past a byte", OverlayKindRecord(OverlayKind::Pulsing, PulsingValues(0.5f, 256)),
         "alphaFade 256 is out of range"},
        {"a float for the fade", OverlayKindRecord(OverlayKind::Pulsing, wrong), "alphaFade is a token of the wrong type"},
    };
    // These rows run inside the form loop, so text and binary must both give the same message. The
    // fade of 256 is one past the largest byte, while 200 was accepted above.
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
      EXPECT_EQ(Read(r.record, binary), nullptr);
      EXPECT_NE(log.find(r.message), std::string::npos) << log;
    }
  }
}
