// The sector settings records of world scripts: a world sector's record read whole in both forms with
// its node references resolved in the level, the shared class's defaults, and malformed records: a
// record of the wrong length warned of and passed over at its end, values the game world cannot take
// refused with a logged error as it takes them.
#include <functional>
#include <string>
#include <vector>

#include "EntityClasses/SectorEntityClasses.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "script_support.h"
#include "sectorClassWriter.h"
#include "toolImage.h"

using namespace gametest;
using namespace qftools;

namespace {

class SectorRecords : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    GameAddEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  }
  void TearDown() override {
    for (CFEntityClass* c : classes) c->Release();
    ScriptTest::TearDown();
  }
  std::string Captured(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
  /// The class the record gives, read in the form given (null when none); the parser's state after it.
  CFEntityClass* Read(const EntityClassRecordDesc& record, bool binary, EFParseStatus* status = nullptr,
                      std::string* log = nullptr) {
    WorldScript s;
    WriteEntityClassRecord(s, record);
    // What follows in a world (a node's numbers): a record cut short reads into it.
    for (int i = 0; i < 8; ++i) s.Int(7);
    worldtest::Reader r(worldtest::Form(s, binary), binary);
    r.parser.vwtVersion = 124;
    r.parser.parseStatus = EFPARSESTATUS_PARSING;
    CFEntityClass* c = nullptr;
    const std::string text = Captured([&] { c = r.parser.fGetNextEntityClass(1); });
    if (status) *status = r.parser.parseStatus;
    if (log) *log = text;
    if (c) classes.push_back(c);
    return c;
  }

  std::vector<CFEntityClass*> classes;
};

/// The values with the token at `at` dropped and all after it (cut), or replaced by a word.
WorldScript Edited(const WorldScript& v, int at, bool cut) {
  WorldScript s;
  for (size_t i = 0; i < v.Tokens().size(); ++i) {
    const WsToken& t = v.Tokens()[i];
    if ((int)i == at) {
      if (cut) break;
      s.Word("oops");
    } else if (t.kind == WsKind::Hex) {
      s.Hex((uint32_t)t.value);
    } else if (t.kind == WsKind::Float) {
      s.Float(t.f);
    } else if (t.kind == WsKind::Word) {
      s.Word(t.text);
    } else {
      s.Int(t.value);
    }
  }
  return s;
}

WorldSectorDesc Level() {
  WorldSectorDesc d;
  d.musicGroup = "m_level";  // a word of its own, so both forms carry it
  return d;
}

}  // namespace

TEST_F(SectorRecords, AWorldSectorRecordReadsWholeInBothFormsAndResolvesItsNodes) {
  CFWorldNode* hall = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST), "hall");
  CFWorldNode* eye = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST), "eye");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    WorldSectorDesc d = Level();
    d.environment.useExcitementSystem = 1;
    d.environment.exciteThreshold = 42.5f;
    d.environment.boredFadeOutTimeSecs = 3.25f;
    d.environment.substreamMaxVolume[3] = 7;
    d.defaultCameraCRC = StringLwrCRC("eye");
    d.startingRoomCRC = StringLwrCRC("hall");
    d.shadowLightCRC = StringLwrCRC("hall");  // not a light: the level keeps none
    d.gameType = 4;
    d.raceCountdownStartValue = 45.0f;
    d.levelMusic = StringCRC("music");
    d.musicSubstreamVolume[1] = 127.5f;
    d.levelReferenceName = 12;
    d.bloomThreshold[2] = 9;
    d.bloomHeight = 65535;
    d.worldSpeechTable = {StringLwrCRC("speech"), 1};
    d.hasOwnSpeechData = 1;
    d.speechGroup = 3;
    d.lockAt30FPS = 0;
    EFParseStatus status;
    CECWorldSector* s = dynamic_cast<CECWorldSector*>(Read(WorldSectorClass(WorldSectorValues(d)), binary, &status));
    ASSERT_NE(s, nullptr);
    EXPECT_NE(status, EFPARSESTATUS_FAILED);
    EXPECT_EQ(s->classFlags.parseWarnings, 0u);
    s->PostLoadFixup(level, 0);
    EXPECT_EQ(s->setWind, 1);
    EXPECT_EQ(s->useExcitementSystem, 1);
    EXPECT_EQ(s->exciteThreshold, 42.5f);
    EXPECT_EQ(s->boredFadeOutTimeSecs, 3.25f);
    EXPECT_EQ(s->substream4MaxVolume, 7);
    EXPECT_EQ(s->substream1MaxVolume, 255);
    EXPECT_EQ(s->defaultCamera.Node(), eye);
    EXPECT_EQ(s->startingRoom.Node(), hall);
    EXPECT_EQ(SectorNode<CFWorldNodeLight>(s->shadowLight), nullptr);
    EXPECT_EQ(s->gameType, 4);
    EXPECT_EQ(s->raceCountdownStartValue, 45.0f);
    EXPECT_STREQ(s->musicGroup, "m_level");
    EXPECT_EQ(s->levelMusic, StringCRC("music"));
    EXPECT_EQ(s->musicSubstreamVolume2, 127.5f);
    EXPECT_EQ(s->musicSubstreamVolume1, 255.0f);
    EXPECT_EQ(s->levelReferenceName, EPSELEVEL_REFERENCE_NAME_QF_3_1);
    EXPECT_EQ(s->bloomThreshold.b, 9);
    EXPECT_EQ(s->bloomHeight, 65535);
    EXPECT_EQ(s->worldSpeechTable.resourceCrc, StringLwrCRC("speech"));
    EXPECT_EQ(s->worldSpeechTable.deployLocation, EFDEPLOYLOCATION_WORLD);
    EXPECT_EQ(s->worldSpeechTable.clientPtr, nullptr) << "registered with the world's resources, not before";
    EXPECT_EQ(s->hasOwnSpeechData, 1);
    EXPECT_EQ(s->speechGroup, 3);
    EXPECT_EQ(s->lockAt30FPS, 0);
    EXPECT_EQ(CheckWorldSectorSettings(s), 0);
    EXPECT_TRUE(IsNormalSectorClass(s));
  }
  // The shared class holds the record's defaults; a sector made in code starts from nothing.
  CECWorldSector* shared = dynamic_cast<CECWorldSector*>(frGetEntityClass(StringLwrCRC("World Sector"), 0));
  ASSERT_NE(shared, nullptr);
  classes.push_back(shared);
  EXPECT_EQ(shared->defaultCamera.nodeCrc, StringLwrCRC("camera"));
  EXPECT_EQ(shared->gameType, 1);
  EXPECT_EQ(shared->lockAt30FPS, 1);
  EXPECT_EQ(shared->exciteThreshold, 50.0f);
  EXPECT_EQ(shared->musicSubstreamVolume4, 255.0f);
  EXPECT_EQ(shared->speechGroup, 0);
  EXPECT_EQ(shared->hasOwnSpeechData, 0);
  CECWorldSector bare;
  EXPECT_EQ(bare.lockAt30FPS, 0);
  EXPECT_EQ(bare.gameType, 0);
}

TEST_F(SectorRecords, MalformedSectorRecordsAreWarnedOfOrRefused) {
  auto with = [](const std::function<void(WorldSectorDesc&)>& change) {
    WorldSectorDesc d = Level();
    change(d);
    return WorldSectorClass(WorldSectorValues(d));
  };
  const WorldScript values = WorldSectorValues(Level());
  // Token positions: 62 environmental tokens (the map's two first), the five camera and light
  // references (62 to 66), gameType 67, ... levelMusic 78, ... hasOwnSpeechData 96.
  enum Outcome {
    kPassedOver,  // the record check: a warning, the class flagged, the reader on at the record's end
    kRefused,     // read, then refused by the game world as it takes the level's settings
    kAsTheType,   // read as the field's type holds it (a byte keeps its low byte)
    kWrongType,   // a word for a number: read as 0 in text, in binary not read, so passed over
  };
  const struct {
    const char* what;
    EntityClassRecordDesc record;
    Outcome outcome;
    const char* logged;
    std::function<bool(const CECWorldSector&)> holds;
  } rows[] = {
      {"cut short in the environment", WorldSectorClass(Edited(values, 10, true)), kPassedOver, "read", nullptr},
      {"cut short before the speech", WorldSectorClass(Edited(values, 96, true)), kPassedOver, "read", nullptr},
      {"a normal sector cut short", NormalSectorClass(Edited(EnvironmentValues(EnvironmentDesc()), 17, true)),
       kPassedOver, "read", nullptr},
      {"a game type above the last", with([](WorldSectorDesc& d) { d.gameType = 5; }), kRefused,
       "gameType 5 is out of range", [](const CECWorldSector& s) { return s.gameType == 1; }},
      {"a negative game type", with([](WorldSectorDesc& d) { d.gameType = -1; }), kRefused,
       "gameType -1 is out of range", [](const CECWorldSector& s) { return s.gameType == 1; }},
      {"a music volume above full", with([](WorldSectorDesc& d) { d.musicSubstreamVolume[2] = 300.0f; }), kRefused,
       "musicSubstreamVolume3 300 is out of range",
       [](const CECWorldSector& s) { return s.musicSubstreamVolume3 == 255.0f; }},
      {"a speech group past no group", with([](WorldSectorDesc& d) { d.speechGroup = 20; }), kRefused,
       "speechGroup 20 is out of range", [](const CECWorldSector& s) { return s.speechGroup == 0; }},
      {"a negative speech group", with([](WorldSectorDesc& d) { d.speechGroup = -1; }), kRefused,
       "speechGroup -1 is out of range", [](const CECWorldSector& s) { return s.speechGroup == 0; }},
      {"a level reference past the last", with([](WorldSectorDesc& d) { d.levelReferenceName = 41; }), kRefused,
       "levelReferenceName 41 is out of range",
       [](const CECWorldSector& s) { return s.levelReferenceName == EPSELEVEL_REFERENCE_NAME_NOT_SET_YET; }},
      {"a sub-stream limit above a byte", with([](WorldSectorDesc& d) { d.environment.substreamMaxVolume[0] = 256; }),
       kAsTheType, nullptr, [](const CECWorldSector& s) { return s.substream1MaxVolume == 0; }},
      {"a bloom threshold above a byte", with([](WorldSectorDesc& d) { d.bloomThreshold[1] = 257; }), kAsTheType,
       nullptr, [](const CECWorldSector& s) { return s.bloomThreshold.g == 1; }},
      {"a bloom width above 16 bits", with([](WorldSectorDesc& d) { d.bloomWidth = 65536 + 320; }), kAsTheType,
       nullptr, [](const CECWorldSector& s) { return s.bloomWidth == 320; }},
      {"a speech table's deploy location past the last",
       with([](WorldSectorDesc& d) { d.worldSpeechTable = {StringLwrCRC("speech"), 5}; }), kAsTheType, nullptr,
       [](const CECWorldSector& s) { return s.worldSpeechTable.deployLocation == EFDEPLOYLOCATION_INVALID; }},
      {"the level's music as a word", WorldSectorClass(Edited(values, 78, false)), kWrongType, "read",
       [](const CECWorldSector& s) { return s.levelMusic == 0 && s.musicSubstreamVolume1 == 255.0f; }},
      {"the speech flag as a word", WorldSectorClass(Edited(values, 96, false)), kWrongType, "read",
       [](const CECWorldSector& s) { return s.hasOwnSpeechData == 0 && s.lockAt30FPS == 1; }},
  };
  for (bool binary : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " (binary)" : " (text)"));
      EFParseStatus status;
      std::string log;
      CECWorldSector* s = dynamic_cast<CECWorldSector*>(Read(r.record, binary, &status, &log));
      EXPECT_NE(status, EFPARSESTATUS_FAILED) << "a class record never fails the world by itself";
      if (r.outcome == kPassedOver || (r.outcome == kWrongType && binary)) {
        EXPECT_NE(log.find("*** WARNING"), std::string::npos) << log;
        EXPECT_NE(log.find(r.logged), std::string::npos) << log;
        continue;
      }
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->classFlags.parseWarnings, 0u) << log;
      log = Captured([&] { CheckWorldSectorSettings(s); });
      if (r.outcome == kRefused) {
        EXPECT_NE(log.find("*** ERROR"), std::string::npos) << log;
        EXPECT_NE(log.find(r.logged), std::string::npos) << log;
        EXPECT_NE(log.find("refused"), std::string::npos) << log;
      } else {
        EXPECT_EQ(log, "");
      }
      EXPECT_TRUE(r.holds(*s));
    }
  }
}
