// The sector, room and collision-node classes: each record read whole in both forms, the room base's
// environmental defaults and blend, and the string-table form of a sector's speech table.
#include "ec_support.h"
#include "qexp_CreditsWorldSector.h"
#include "qexp_RoomBase.h"
#include "qexp_RootCollisionNode.h"
#include "qexp_SoundSector.h"

using namespace ectest;

TEST_F(EntityClassTest, EachSectorRoomAndCollisionRecordReadsWholeInBothForms) {
  const struct {
    const char* display;
    int tokens;
    unsigned int contents;
  } rows[] = {
      {"Room Base", 62, 0x5811A249u},           {"SoundSector", 3, 0x12D15D04u},
      {"Pause Menu Sector", 1, 0x59724EB8u},    {"Pause Menu Screen Sector", 2, 0xBC1921D3u},
      {"Credits World Sector", 10, 0x1FBF5BDDu}, {"Dynamic Collision Node", 0, 0u},
      {"Static Collision Node", 0, 0u},         {"Limited Collision Node", 0, 0u},
      {"Root Collision Node", 0, 0u},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.display) + (binary ? " binary" : " text"));
      const qftools::WsEntityClassRow& row = Row(r.display);
      EXPECT_EQ(row.tokens, r.tokens);
      EXPECT_EQ(row.contentsCRC, r.contents);
      CFEntityClass* c = ReadWholeRecord(row, binary);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->classContentsCrc, r.contents);
      EXPECT_EQ(c->HasParentClass((EFEntityClassId)c->classEnum), 0);
      c->Release();
    }
}

TEST_F(EntityClassTest, ARoomBaseHoldsTheEnvironmentalDefaultsAndBlendsItsMarkedFields) {
  auto* a = Fresh<CECRoomBase>("Room Base");
  auto* b = Fresh<CECRoomBase>("Room Base");
  auto* out = Fresh<CECRoomBase>("Room Base");
  EXPECT_EQ(a->setWind, 0);
  EXPECT_EQ(a->windVariation, 360.0f);
  EXPECT_EQ(a->substream4MaxVolume, 255);
  EXPECT_EQ(a->xboxReverbPreset, EPSEREVERBTYPEXBOX_DEFAULT);
  EXPECT_EQ(a->genericReverbPreset, EPSEREVERBTYPEGENERIC_NONE);
  EXPECT_EQ(a->environmentMap.deployLocation, EFDEPLOYLOCATION_DONT);
  EXPECT_EQ(&a->environmentalSettingPSD.pCReverbFeedback, &a->pCReverbFeedback);
  b->windMaxSpeed = 1.75f;
  b->substream1MaxVolume = 155;
  b->setWind = 1;
  b->pS2ReverbPreset = EPSEREVERBTYPEPS2_HALL;
  out->BlendValues(a, b, 0.5f);
  EXPECT_FLOAT_EQ(out->windMaxSpeed, 1.25f);
  EXPECT_EQ(out->substream1MaxVolume, 205);
  EXPECT_EQ(out->setWind, 0) << "a flag without the mark keeps its value";
  EXPECT_EQ(out->pS2ReverbPreset, EPSEREVERBTYPEPS2_DEFAULT) << "enumerations never blend";
  for (CECRoomBase* c : {a, b, out}) c->Release();
}

TEST_F(EntityClassTest, ACollisionNodeClassReadsNoToken) {
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, Row("Root Collision Node"), {});
  for (bool binary : {false, true}) {
    Reader reader(qftools::WorldScript(s).Word("next"), binary);
    auto* c = dynamic_cast<CECRootCollisionNode*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->classEnum, EFENTITYCLASSID_ROOT_COLLISION_NODE);
    EXPECT_EQ(reader.Next(), "next");
    c->Release();
  }
}

TEST_F(Registration, TwoCreditsSectorsShareTheirSpeechTableAsAStringTableClient) {
  auto* one = Fresh<CECCreditsWorldSector>("Credits World Sector");
  auto* two = Fresh<CECCreditsWorldSector>("Credits World Sector");
  one->worldSpeechTable.resourceCrc = two->worldSpeechTable.resourceCrc = 0x5EEC4u;
  one->RegisterResourceClients(nullptr, 0, 0);
  two->RegisterResourceClients(nullptr, 0, 0);
  ASSERT_NE(one->worldSpeechTable.clientPtr, nullptr);
  EXPECT_EQ(one->worldSpeechTable.clientPtr, two->worldSpeechTable.clientPtr);
  EXPECT_EQ(one->worldSpeechTable.clientPtr->clientType, EFRESCLIENT_STRINGTABLE);
  EXPECT_EQ(one->worldSpeechTable.clientPtr->refCount, 2);
  one->Release();
  two->Release();
}
