// The sector, room and collision-node classes: each record read whole in both forms, the room base's
// and the world sector's defaults and blends, and the string-table form of a sector's tables.
#include "EntityClasses/SectorEntityClasses.h"
#include "ec_support.h"
#include "qexp_CreditsWorldSector.h"
#include "qexp_RoomBase.h"
#include "qexp_RootCollisionNode.h"
#include "qexp_SoundSector.h"

using namespace ectest;

// Writes the sector, room and collision-node records with distinct values and reads them back as
// text and as binary, using a trailing word to prove that each class consumes exactly its own
// tokens. Further tests look at defaults and blending on fresh instances, where marked fields mix
// and unmarked ones keep the target's value. One record is read under another class's name, which
// works because the two classes share a layout. The registration tests give two sectors the same
// speech table CRC and expect them to end up with one client.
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
      {"Root Collision Node", 0, 0u},           {"Normal Sector", 62, 0x5811A249u},
      {"World Sector", 100, 0x401E20C4u},       {"Transition Sector", 7, 0x4B2836C9u},
      {"L3 Transition Sector", 17, 0xA360C014u}, {"L4 Transition Sector", 18, 0x94DE811Cu},
      {"L7 Transition Sector", 20, 0x6FE8509Fu}, {"L8 Transition Sector", 12, 0x24616C25u},
      {"Rev E3 Transition Sector", 9, 0x06C3BDAFu},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.display) + (binary ? " binary" : " text"));
      const qftools::WsEntityClassRow& row = Row(r.display);
      EXPECT_EQ(row.tokens, r.tokens);
      EXPECT_EQ(row.contentsCRC, r.contents);
      qftools::WorldScript s;
      // Rows with 0 tokens go through the same path, so for the collision nodes the trailing word
      // must follow the class header directly.
      qftools::WriteEntityClassRecord(s, row, DistinctValues(row));
      Reader reader(s.Word("next"), binary);
      CFEntityClass* c = reader.parser.fGetNextEntityClass(1);
      ASSERT_NE(c, nullptr);
      // The contents CRC must agree between the generated row and the live class. Room Base and
      // Normal Sector carry the same one, and both have 62 tokens.
      EXPECT_EQ(c->classContentsCrc, r.contents);
      EXPECT_EQ(reader.parser.parseWarnings, 0);
      EXPECT_EQ(reader.Next(), "next");
      // Asks each class about its own id: the parent test covers strict ancestors only.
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
  // The grouped settings and the direct field must be one piece of storage, so a change made
  // through either name is seen through the other.
  EXPECT_EQ(&a->environmentalSettingPSD.pCReverbFeedback, &a->pCReverbFeedback);
  b->windMaxSpeed = 1.75f;
  // The untouched side holds 255, so the halfway value is (255 + 155) / 2 = 205. For the wind
  // speed above, the expected 1.25 follows from a default of 0.75 mixed with 1.75.
  b->substream1MaxVolume = 155;
  b->setWind = 1;
  b->pS2ReverbPreset = EPSEREVERBTYPEPS2_HALL;
  out->BlendValues(a, b, 0.5f);
  EXPECT_FLOAT_EQ(out->windMaxSpeed, 1.25f);
  EXPECT_EQ(out->substream1MaxVolume, 205);
  EXPECT_EQ(out->setWind, 0) << "a flag without the mark keeps its value";
  // The result is the target's own default, not one of the inputs mixed: out was never given the
  // hall preset.
  EXPECT_EQ(out->pS2ReverbPreset, EPSEREVERBTYPEPS2_DEFAULT) << "enumerations never blend";
  for (CECRoomBase* c : {a, b, out}) c->Release();
}

TEST_F(EntityClassTest, AWorldSectorIsANormalSectorWithTheLevelsDefaultsAndBlends) {
  auto* a = Fresh<CECWorldSector>("World Sector");
  auto* b = Fresh<CECWorldSector>("World Sector");
  auto* out = Fresh<CECWorldSector>("World Sector");
  auto* normal = Fresh<CECNormalSector>("Normal Sector");
  // The same inherited field has different defaults in parent and child, so the world sector must
  // override it without touching the normal sector's value, checked next.
  EXPECT_EQ(a->setWind, 1) << "the world sector's own default";
  EXPECT_EQ(normal->setWind, 0);
  EXPECT_EQ(a->defaultCamera.nodeCrc, 0x89335B6Eu) << "the name CRC of \"camera\"";
  EXPECT_EQ(a->shadowDecalSystem.nodeCrc, 0x6400C3ACu);
  EXPECT_EQ(a->shadowLight.nodeCrc, 0x116E4DC0u);
  EXPECT_EQ(a->characterLight.nodeCrc, 0xEDD36AC4u);
  EXPECT_EQ(a->bloomThreshold.r, 180);
  EXPECT_EQ(a->bloomThreshold.b, 180);
  EXPECT_EQ(a->bloomThreshold.a, 255);
  EXPECT_EQ(a->gameType, 1);
  EXPECT_EQ(a->lockAt30FPS, 1);
  EXPECT_EQ(a->levelStartActions, nullptr);
  EXPECT_EQ(a->HasParentClass(EFENTITYCLASSID_NORMAL_SECTOR), 1);
  // HasParentClass leaves out the class itself, which is why IsNormalSectorClass, checked below,
  // has to accept a normal sector as well as classes derived from it.
  EXPECT_EQ(a->HasParentClass(EFENTITYCLASSID_WORLD_SECTOR), 0);
  EXPECT_TRUE(IsNormalSectorClass(a));
  EXPECT_TRUE(IsNormalSectorClass(normal)) << "the normal sector itself";
  a->bloomWidth = 256, b->bloomWidth = 320;
  a->bloomPasses = 3, b->bloomPasses = 4;
  // Chosen to tell signed from unsigned: halfway between 0 and -4 is -2, whereas -4 taken as an
  // unsigned byte is 252 and would give 126.
  a->drivingNitros = 0, b->drivingNitros = -4;
  a->exciteThreshold = 40.0f, b->exciteThreshold = 60.0f;
  a->gameType = 1, b->gameType = 2;
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->bloomWidth, 288);
  // Halfway between 3 and 4 is 3.5, and the fraction is dropped.
  EXPECT_EQ(out->bloomPasses, 3);
  EXPECT_EQ(out->drivingNitros, -2) << "a flag that blends, as a signed byte";
  // This field belongs to the parent class, so the value shows that the world sector's blend also
  // runs the inherited one.
  EXPECT_FLOAT_EQ(out->exciteThreshold, 50.0f) << "the normal sector's fields first";
  EXPECT_EQ(out->gameType, 1) << "unmarked: kept";
  for (CFEntityClass* c : std::initializer_list<CFEntityClass*>{a, b, out, normal}) c->Release();
}

TEST_F(EntityClassTest, ANormalSectorsRecordReadsIntoARoomBase) {
  const qftools::WsEntityClassRow& normal = Row("Normal Sector");
  qftools::WorldScript values;
  WriteSlotValues(values, normal.slots, DistinctValues(normal));
  qftools::WorldScript s;
  // The record names Room Base but carries the normal sector's contents CRC and values. The reader
  // accepts it without a warning because both classes have the same contents CRC.
  qftools::WriteEntityClassRecord(s, qftools::WsPrivateClassRecord("Room Base", normal.contentsCRC, values));
  for (bool binary : {false, true}) {
    // Each pass appends the marker to its own copy, so the shared script stays as it was for the
    // next form.
    Reader reader(qftools::WorldScript(s).Word("next"), binary);
    auto* room = dynamic_cast<CECRoomBase*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(reader.parser.parseWarnings, 0);
    EXPECT_EQ(reader.Next(), "next");
    auto* fresh = Fresh<CECNormalSector>("Normal Sector");
    // A fresh instance supplies the default to compare with. Had reading stopped before the end of
    // the record, the room would still hold that default.
    EXPECT_NE(room->pCReverbFeedback, fresh->pCReverbFeedback) << "the last field read";
    fresh->Release();
    room->Release();
  }
}

TEST_F(EntityClassTest, ACollisionNodeClassReadsNoToken) {
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, Row("Root Collision Node"), {});
  for (bool binary : {false, true}) {
    Reader reader(qftools::WorldScript(s).Word("next"), binary);
    // The cast fails if the parser creates some other class for the name, so a null here can mean
    // a wrong type as well as a failed read.
    auto* c = dynamic_cast<CECRootCollisionNode*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->classEnum, EFENTITYCLASSID_ROOT_COLLISION_NODE);
    EXPECT_EQ(reader.Next(), "next");
    c->Release();
  }
}

TEST_F(Registration, ATransitionSectorWithoutATextTableRegistersOnlyItsSpeechTable) {
  auto* s = Fresh<CECTransitionSector>("Transition Sector");
  auto* other = Fresh<CECL8TransitionSector>("L8 Transition Sector");
  // Two different classes name the same table, so sharing has to go by the resource and not by the
  // class that asks for it.
  s->worldSpeechTable.resourceCrc = other->worldSpeechTable.resourceCrc = 0x5EEC4u;
  s->RegisterResourceClients(nullptr, 0, 0);
  other->RegisterResourceClients(nullptr, 0, 0);
  // Only the speech table was given a CRC by this test; the text table stays without a client
  // after the same call.
  EXPECT_EQ(s->worldStringTable.clientPtr, nullptr);
  ASSERT_NE(SectorStringTable(s->worldSpeechTable), nullptr) << "a string-table client";
  EXPECT_EQ(s->worldSpeechTable.clientPtr, other->worldSpeechTable.clientPtr) << "looked up before a new one";
  EXPECT_EQ(s->speechGroup, 10) << "the first level's transitions";
  s->Release();
  other->Release();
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
  // One reference for each sector: the second registration finds the first one's client and adds
  // to its count.
  EXPECT_EQ(one->worldSpeechTable.clientPtr->refCount, 2);
  one->Release();
  two->Release();
}
