// The sector settings records of world scripts: a world sector's record read whole in both forms with
// its node references resolved in the level, the shared class's defaults, and records that cannot be
// read refused with a logged error that fails the load.
#include <functional>
#include <string>
#include <vector>

#include "EntityClasses/WorldSectorClassStandIns.h"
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
    GameAddWorldSectorEntityClassDescriptors();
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
    EXPECT_EQ(s->useExcitementSystem, 1);
    EXPECT_EQ(s->excitementThreshold, 42.5f);
    EXPECT_EQ(s->boredFadeOutTime, 3.25f);
    EXPECT_EQ(s->substream4MaxVolume, 7);
    EXPECT_EQ(s->substream1MaxVolume, 255);
    EXPECT_EQ(s->defaultCamera, eye);
    EXPECT_EQ(s->startingRoom, hall);
    EXPECT_EQ(s->shadowLight, nullptr);
    EXPECT_EQ(s->gameType, 4);
    EXPECT_STREQ(s->musicGroup, "m_level");
    EXPECT_EQ(s->levelMusic, StringCRC("music"));
    EXPECT_EQ(s->musicSubstreamVolume2, 127);
    EXPECT_EQ(s->musicSubstreamVolume1, 255);
    EXPECT_EQ(s->levelReferenceName, 12);
    EXPECT_EQ(s->bloomThreshold[2], 9);
    EXPECT_EQ(s->bloomHeight, 65535);
    EXPECT_EQ(s->record.worldSpeechTable.resourceCrc, StringLwrCRC("speech"));
    EXPECT_EQ(s->record.worldSpeechTable.deployLocation, EFDEPLOYLOCATION_WORLD);
    EXPECT_EQ(s->worldSpeechTable, nullptr) << "registered with the world's resources, not before";
    EXPECT_EQ(s->hasOwnSpeechData, 1);
    EXPECT_EQ(s->speechGroup, 3u);
    EXPECT_EQ(s->lockAt30FPS, 0);
    EXPECT_TRUE(s->HasParentClass((EFEntityClassId)GAME_ENTITYCLASS_NORMALSECTOR));
  }
  // The shared class holds the record's defaults; a sector made in code starts from nothing.
  CECWorldSector* shared = dynamic_cast<CECWorldSector*>(frGetEntityClass(StringLwrCRC("World Sector"), 0));
  ASSERT_NE(shared, nullptr);
  classes.push_back(shared);
  EXPECT_EQ(shared->record.defaultCamera.nodeCrc, StringLwrCRC("camera"));
  EXPECT_EQ(shared->gameType, 1);
  EXPECT_EQ(shared->lockAt30FPS, 1);
  EXPECT_EQ(shared->excitementThreshold, 50.0f);
  EXPECT_EQ(shared->musicSubstreamVolume4, 255);
  EXPECT_EQ(shared->speechGroup, 0u);
  EXPECT_EQ(shared->hasOwnSpeechData, 0);
  CECWorldSector bare;
  EXPECT_EQ(bare.lockAt30FPS, 0);
  EXPECT_EQ(bare.gameType, 0);
}

TEST_F(SectorRecords, MalformedSectorRecordsAreRefusedWithALoggedError) {
  auto with = [](const std::function<void(WorldSectorDesc&)>& change) {
    WorldSectorDesc d = Level();
    change(d);
    return WorldSectorClass(WorldSectorValues(d));
  };
  const WorldScript values = WorldSectorValues(Level());
  // Token positions: 18 environmental values, then the five camera and light references (18 to 22),
  // gameType 23, ... musicGroup 28, levelMusic 29, ... worldSpeechTable 45 and 46, hasOwnSpeechData 47.
  const struct {
    const char* what;
    EntityClassRecordDesc record;
    const char* logged;
  } rows[] = {
      {"cut short in the environment", WorldSectorClass(Edited(values, 10, true)), "is missing"},
      {"cut short before the speech", WorldSectorClass(Edited(values, 47, true)), "hasOwnSpeechData is missing"},
      {"a sub-stream limit above a byte", with([](WorldSectorDesc& d) { d.environment.substreamMaxVolume[0] = 256; }),
       "substream1MaxVolume 256 is out of range"},
      {"a game type above the last", with([](WorldSectorDesc& d) { d.gameType = 5; }), "gameType 5 is out of range"},
      {"a negative game type", with([](WorldSectorDesc& d) { d.gameType = -1; }), "gameType -1 is out of range"},
      {"a music volume above full", with([](WorldSectorDesc& d) { d.musicSubstreamVolume[2] = 300.0f; }),
       "musicSubstreamVolume3 300 is out of range"},
      {"a bloom threshold above a byte", with([](WorldSectorDesc& d) { d.bloomThreshold[1] = 256; }),
       "bloomThreshold 256 is out of range"},
      {"a bloom width above 16 bits", with([](WorldSectorDesc& d) { d.bloomWidth = 65536; }),
       "bloomWidth 65536 is out of range"},
      {"a speech table's deploy location past the last",
       with([](WorldSectorDesc& d) { d.worldSpeechTable = {StringLwrCRC("speech"), 5}; }),
       "worldSpeechTable 5 is out of range"},
      {"a speech group past no group", with([](WorldSectorDesc& d) { d.speechGroup = 20; }),
       "speechGroup 20 is out of range"},
      {"a negative speech group", with([](WorldSectorDesc& d) { d.speechGroup = -1; }),
       "speechGroup -1 is out of range"},
      {"the level's music as a word", WorldSectorClass(Edited(values, 29, false)),
       "levelMusic is a token of the wrong type"},
      {"the speech flag as a word", WorldSectorClass(Edited(values, 47, false)),
       "hasOwnSpeechData is a token of the wrong type"},
      {"a normal sector cut short", NormalSectorClass(Edited(EnvironmentValues(EnvironmentDesc()), 17, true)),
       "substream4MaxVolume is missing"},
  };
  for (bool binary : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " (binary)" : " (text)"));
      EFParseStatus status;
      std::string log;
      CFEntityClass* c = Read(r.record, binary, &status, &log);
      EXPECT_EQ(status, EFPARSESTATUS_FAILED) << "the load fails";
      EXPECT_NE(log.find("*** ERROR"), std::string::npos) << log;
      EXPECT_NE(log.find(r.logged), std::string::npos) << log;
      EXPECT_NE(log.find("refused"), std::string::npos) << log;
      // A refused record leaves the defaults, never half its values.
      if (CECWorldSector* s = dynamic_cast<CECWorldSector*>(c)) {
        EXPECT_EQ(s->hasOwnSpeechData, 0);
        EXPECT_EQ(s->record.worldSpeechTable.resourceCrc, 0u);
        EXPECT_EQ(s->speechGroup, 0u);
      }
    }
  }
}
