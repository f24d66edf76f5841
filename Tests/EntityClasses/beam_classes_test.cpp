// The trail, beam and electricity classes: each record read whole in both forms with its lineage, the
// factory defaults and the departures from the template (the laser's three named textures and its
// variants' own defaults, the ladder's inherited overrides, the lightning sky's float just below 90,
// the spark's whole-byte colour), the order of the laser's registration and what its unregistration
// leaves, and the vectors' w.
#include <string.h>

#include <vector>

#include "ec_support.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_AsteroidsTurretLazerEffect.h"
#include "qexp_ChainEffect.h"
#include "qexp_DefaultSingleElectricityEffect.h"
#include "qexp_DefaultSingleTrailEffect.h"
#include "qexp_DefaultSparkEffect.h"
#include "qexp_GiantNimbrelLazerEffect.h"
#include "qexp_JacobsLadderEffect.h"
#include "qexp_LightningSkyEffect.h"
#include "qexp_ProjectileTrailEffect.h"
#include "qexp_RefPointElectricConductor.h"
#include "qexp_SpaceSatelliteLazerEffect.h"

using namespace ectest;

// Each row is checked twice over: the generated schema row must agree with the figures written
// here, and the parser must then accept a record built from that row. The three laser variants
// carry the same contents CRC and the same 33 tokens as the Lazer Effect itself, so a field added
// to the parent changes four rows of this table together.
TEST_F(EntityClassTest, EachTrailBeamAndElectricityRecordReadsWholeInBothFormsWithItsLineage) {
  const struct {
    const char* display;
    int id;
    unsigned int contents;
    int tokens;
    std::vector<int> ancestors;
  } rows[] = {
      {"DefaultSingleTrailEffect", 36, 0x16555213u, 21, {}},
      {"DefaultSingleElectricityEffect", 38, 0xA9066361u, 18, {}},
      {"DefaultSparkEffect", 51, 0xAAD2BCD2u, 29, {}},
      {"Ref Point Electric Conductor", 219, 0xDC6D9AB7u, 1, {}},
      {"Lazer Effect", 294, 0x8D210F5Au, 33, {}},
      {"Giant Nimbrel Lazer Effect", 237, 0x8D210F5Au, 33, {EFENTITYCLASSID_LAZER_EFFECT}},
      {"Space Satellite Lazer Effect", 93, 0x8D210F5Au, 33, {EFENTITYCLASSID_LAZER_EFFECT}},
      {"Asteroids Turret Lazer Effect", 138, 0x8D210F5Au, 33, {EFENTITYCLASSID_LAZER_EFFECT}},
      {"Projectile Trail Effect", 269, 0xF8A2761Du, 6, {}},
      {"Electric Effect", 338, 0x9E94E09Eu, 58, {}},
      {"Jacobs Ladder Effect", 330, 0x1CC1BE8Eu, 66, {EFENTITYCLASSID_ELECTRIC_EFFECT}},
      {"LightningSkyEffect", 266, 0xBBBCA4EEu, 27, {}},
      {"Chain Effect", 155, 0x47F62801u, 18, {}},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.display) + (binary ? " binary" : " text"));
      // Row reports a failure for an unknown name and then hands back the schema's first row, so a
      // misspelt display name also shows up as wrong ids and CRCs in the expectations below.
      const qftools::WsEntityClassRow& row = Row(r.display);
      EXPECT_EQ(row.classId, r.id);
      EXPECT_EQ(row.contentsCRC, r.contents);
      EXPECT_EQ(row.tokens, r.tokens);
      // ReadWholeRecord makes its own checks as well: no parse warning, and the word after the
      // record is the next token. A class that reads one token too few or too many therefore fails
      // here in either form.
      CFEntityClass* c = ReadWholeRecord(row, binary);
      ASSERT_NE(c, nullptr);
      int parents = 0;
      // The results are summed over the ids from 1 up, so an ancestor that the table does not list
      // raises the sum and fails. A class does not count as its own parent: Lazer Effect expects
      // 0, while Jacobs Ladder Effect expects 1, which the loop below then pins to the electric
      // effect's id.
      for (int id = 1; id < EFENTITYCLASSID_NOOF; ++id) parents += c->HasParentClass((EFEntityClassId)id);
      EXPECT_EQ(parents, (int)r.ancestors.size());
      for (int id : r.ancestors) EXPECT_EQ(c->HasParentClass((EFEntityClassId)id), 1) << id;
      c->Release();
    }
}

// Fresh casts statically from the base class, so the template argument and the display name on
// each line have to name the same class; a mismatched pair would compile and then read fields at
// the wrong offsets. The expected values are what a script leaves in force when it does not set
// the field, so a changed default changes existing behaviour.
TEST_F(EntityClassTest, FactoryDefaultsOfTheTrailBeamAndElectricityClasses) {
  auto* laser = Fresh<CECLazerEffect>("Lazer Effect");
  auto* giant = Fresh<CECGiantNimbrelLazerEffect>("Giant Nimbrel Lazer Effect");
  auto* satellite = Fresh<CECSpaceSatelliteLazerEffect>("Space Satellite Lazer Effect");
  auto* turret = Fresh<CECAsteroidsTurretLazerEffect>("Asteroids Turret Lazer Effect");
  auto* arc = Fresh<CECElectricEffect>("Electric Effect");
  auto* ladder = Fresh<CECJacobsLadderEffect>("Jacobs Ladder Effect");
  auto* sky = Fresh<CECLightningSkyEffect>("LightningSkyEffect");
  auto* spark = Fresh<CECDefaultSparkEffect>("DefaultSparkEffect");
  auto* bolt = Fresh<CECDefaultSingleElectricityEffect>("DefaultSingleElectricityEffect");
  auto* trail = Fresh<CECDefaultSingleTrailEffect>("DefaultSingleTrailEffect");
  auto* shot = Fresh<CECProjectileTrailEffect>("Projectile Trail Effect");
  auto* chain = Fresh<CECChainEffect>("Chain Effect");
  auto* conductor = Fresh<CECRefPointElectricConductor>("Ref Point Electric Conductor");

  EXPECT_EQ(laser->lazerTexture.resourceCrc, 0x6360DD4Du);
  EXPECT_EQ(laser->emitTexture.resourceCrc, 0xB8EDD5A7u);
  EXPECT_EQ(laser->contactTexture.resourceCrc, 0xFB9DACAAu);
  EXPECT_EQ(laser->beamSpriteTexture.resourceCrc, 0u) << "no beam sprites of its own";
  EXPECT_EQ(laser->lazerTexture.deployLocation, EFDEPLOYLOCATION_DONT);
  EXPECT_EQ(laser->halfWidth, 50.0f); EXPECT_EQ(laser->uMod, 8.0f); EXPECT_EQ(laser->maxLength, 0.0f);
  // The plain laser leaves this CRC at 0, so having beam sprites by default is the giant laser's
  // own departure. The value equals the laser's emitTexture checked above.
  EXPECT_EQ(giant->beamSpriteTexture.resourceCrc, 0xB8EDD5A7u) << "the emitter's texture again";
  EXPECT_EQ(giant->beamSpriteSeperation, 1000.0f);
  EXPECT_EQ(giant->halfWidth, 300.0f); EXPECT_EQ(giant->halfWidthVar, 120.0f);
  EXPECT_EQ(giant->emitSize, 700.0f); EXPECT_EQ(giant->contactSize, 1000.0f);
  EXPECT_EQ(giant->lazerTexture.resourceCrc, 0x6360DD4Du) << "the parent's";
  EXPECT_EQ(satellite->lazerTexture.resourceCrc, 0x35ABCF65u); EXPECT_EQ(satellite->halfWidth, 100.0f);
  EXPECT_EQ(satellite->emitTexture.resourceCrc, 0x6F1CDE20u);
  EXPECT_EQ(satellite->contactTexture.resourceCrc, 0xDBEA031Cu);
  EXPECT_EQ(turret->blendMode, EPSEALPHABLENDMODE_ADDITIVE);
  EXPECT_EQ(turret->maxLength, 10000.0f);
  EXPECT_EQ(turret->whiteCoreWidth, 0.25f);
  EXPECT_EQ(turret->emitSize, 200.0f);
  EXPECT_EQ(turret->lazerTexture.resourceCrc, 0x9F1469C2u);
  EXPECT_EQ(turret->emitTexture.resourceCrc, 0x4A8232F2u);
  EXPECT_EQ(turret->contactTexture.resourceCrc, 0xEFECA5FCu);

  // With 4-byte floats that is 12 + 8 = 20 bytes. The equality also rules out padding and any
  // extra member, so adding a field to the tendril record has to be matched here.
  EXPECT_EQ(sizeof(_TFEElectricEffectTendrilPSD), 3 * sizeof(float) + 8) << "three floats, two colours";
  // The arc holds three records of one type for its start, middle and end. Walking them by pointer
  // holds them to the same defaults, and the blend test further down counts on the width of 25 and
  // the alpha of 127.
  for (const _TFEElectricEffectTendrilPSD* s : {&arc->startInfo, &arc->middleInfo, &arc->endInfo}) {
    EXPECT_EQ(s->tendrilWidth, 25.0f);
    EXPECT_EQ(s->maxColour.a, 127);
  }
  EXPECT_EQ(arc->tendrilTexture.resourceCrc, 0xE98BAAA5u);
  EXPECT_EQ(arc->blendMode, EPSEALPHABLENDMODE_ADDITIVE);
  EXPECT_EQ(arc->numTendrils, 4); EXPECT_EQ(arc->numTendrilPoints, 16);
  EXPECT_EQ(arc->sphereOfInfluence, 250.0f); EXPECT_EQ(arc->sparkZBias, 0.0f);
  // These two differ from the arc's 250 and 0 although the ladder inherits both fields, so the
  // ladder's own defaults have to be applied after its parent's.
  EXPECT_EQ(ladder->sphereOfInfluence, 0.0f); EXPECT_EQ(ladder->sparkZBias, -0.5f);
  EXPECT_EQ(ladder->loopStyle, EPSEEVALSPLINELOOPMODE_LOOP);
  EXPECT_EQ(ladder->conductWeight, 0.5f) << "the rest as the arc's";
  // The bits are copied out with memcpy because the exact float matters: 90.0f is 0x42B40000, and
  // the expected 0x42B3FFFF is one step below it, about 89.99999. A default written as 90 would
  // look the same when printed but fail here.
  unsigned int bits = 0;
  memcpy(&bits, &sky->maxElevationDegrees, 4);
  EXPECT_EQ(bits, 0x42B3FFFFu) << "the float just below 90";
  memcpy(&bits, &sky->minElevationDegrees, 4);
  EXPECT_EQ(bits, 0x414DB6D8u);
  EXPECT_EQ(sky->landscapeDarkenColour.r, 162); EXPECT_EQ(sky->fullSkyFlashColour.a, 255);
  EXPECT_EQ(sky->texture.resourceCrc, 0x09409D55u);
  EXPECT_EQ(spark->sparkColour.r, 128); EXPECT_EQ(spark->sparkColour.g, 128); EXPECT_EQ(spark->sparkColour.b, 128);
  EXPECT_EQ(spark->sparkColour.a, 255);
  EXPECT_EQ(spark->gravity[1], -980.0f); EXPECT_EQ(spark->gravity[3], 1.0f);
  EXPECT_EQ(bolt->numberOfSegments, 5); EXPECT_EQ(bolt->arcAmplitude, 50.0f);
  EXPECT_EQ(trail->trailWidth, 30.0f); EXPECT_EQ(trail->trailAcceleration[3], 1.0f);
  EXPECT_EQ(shot->colour.g, 239); EXPECT_EQ(shot->colour.a, 100);
  EXPECT_EQ(chain->groundOffset, -50.0f); EXPECT_EQ(chain->style, EPSECHAIN_EFFECT_STYLE_CHAIN);
  EXPECT_EQ(conductor->weight, 0.5f);
  // Fresh hands each instance to the caller, so every one is released here through the common base
  // pointer. An instance added to this test needs its place in the list too.
  for (CFEntityClass* c : std::initializer_list<CFEntityClass*>{laser, giant, satellite, turret, arc, ladder, sky, spark,
                                                                 bolt, trail, shot, chain, conductor})
    c->Release();
}

TEST_F(EntityClassTest, AVariantReadFromAScriptTakesTheWholeParentRecordVectorsKeepWAndTendrilsBlend) {
  // The turret laser blends additively by default; a script giving the plain blend keeps it.
  const qftools::WsEntityClassRow& row = Row("Asteroids Turret Lazer Effect");
  // Every field of the chain first gets a value of its own, so a field read from the wrong place
  // shows. The two entries set by hand then replace the turret's defaults, additive blending and a
  // length of 10000, with values that only the script can have supplied.
  Values values = DistinctValues(row);
  values["blendMode"].numbers = {0};
  values["maxLength"].numbers = {250.0};
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, row, values);
  Reader reader(s, false);
  // The dynamic cast is a check in itself: if the parser built the parent laser instead of the
  // turret class, the result would be null and the assertion below would stop the test.
  auto* turret = dynamic_cast<CECAsteroidsTurretLazerEffect*>(reader.parser.fGetNextEntityClass(1));
  ASSERT_NE(turret, nullptr);
  EXPECT_EQ(turret->blendMode, EPSEALPHABLENDMODE_BLEND);
  EXPECT_EQ(turret->maxLength, 250.0f);
  // Numbers are held as doubles, which represent every 32-bit word exactly, so this CRC can be
  // compared without a cast. The float field below is cast to float first, the precision in which
  // the class keeps it.
  EXPECT_EQ(turret->lazerTexture.resourceCrc, values["lazerTexture"].numbers[0]);
  EXPECT_EQ(turret->beamSpriteSizeMultiplier2, (float)values["beamSpriteSizeMultiplier2"].numbers[0]) << "to the last";
  turret->Release();

  // The spark record reads speedVar before speed; each vector's w is 1 after a parse and a blend.
  const qftools::WsEntityClassRow& sparkRow = Row("DefaultSparkEffect");
  Values sparkValues = DistinctValues(sparkRow);
  // Two different values make the order visible: if the class read speed first, the 11 and the 22
  // would change places and both expectations below would fail.
  sparkValues["speedVar"].numbers = {11.0};
  sparkValues["speed"].numbers = {22.0};
  qftools::WorldScript t;
  qftools::WriteEntityClassRecord(t, sparkRow, sparkValues);
  // This record is read in binary form, while the turret's above was read as text, so the two
  // halves of the test cover both readers.
  Reader sparkReader(t, true);
  auto* spark = dynamic_cast<CECDefaultSparkEffect*>(sparkReader.parser.fGetNextEntityClass(1));
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->speedVar, 11.0f);
  EXPECT_EQ(spark->speed, 22.0f);
  EXPECT_EQ(spark->gravity[3], 1.0f);
  auto* a = Fresh<CECDefaultSingleTrailEffect>("DefaultSingleTrailEffect");
  auto* b = Fresh<CECDefaultSingleTrailEffect>("DefaultSingleTrailEffect");
  // A w of 7 is neither the factory's 1 nor 0, so a blend that reset the component would show. The
  // y component, set in b only, proves that the blend did run: 0 and 4 at 0.5 give 2.
  a->trailAcceleration[3] = b->trailAcceleration[3] = 7.0f;
  b->trailAcceleration[1] = 4.0f;
  spark->BlendValues(spark, spark, 0.5f);
  a->BlendValues(a, b, 0.5f);
  EXPECT_EQ(a->trailAcceleration[1], 2.0f);
  EXPECT_EQ(a->trailAcceleration[3], 7.0f) << "blending never writes a w";
  EXPECT_EQ(spark->gravity[3], 1.0f);
  // Every member of the three tendril records blends, the colours byte by byte.
  auto* x = Fresh<CECElectricEffect>("Electric Effect");
  auto* y = Fresh<CECElectricEffect>("Electric Effect");
  auto* mix = Fresh<CECElectricEffect>("Electric Effect");
  // x keeps the factory defaults and y departs from them in a different member of each record, so
  // a record that was skipped or blended into its neighbour shows. Amplitude goes from 0 to 10 and
  // gives 5, movement from 0 to 4 gives 2, and the width from 25 to 45 gives 35.
  y->startInfo.amplitude = 10.0f, y->middleInfo.movement = 4.0f, y->endInfo.tendrilWidth = 45.0f;
  y->middleInfo.minColour.g = 27, y->endInfo.maxColour.a = 0;
  y->numTendrilPoints = 32;
  mix->BlendValues(x, y, 0.5f);
  EXPECT_EQ(mix->startInfo.amplitude, 5.0f);
  EXPECT_EQ(mix->middleInfo.movement, 2.0f);
  EXPECT_EQ(mix->endInfo.tendrilWidth, 35.0f);
  EXPECT_EQ(mix->middleInfo.minColour.g, 77);
  // Byte results are truncated, not rounded: 127 and 0 at 0.5 make 63.5, which is stored as 63.
  // The point count is a whole number anyway, as 16 and 32 make 24.
  EXPECT_EQ(mix->endInfo.maxColour.a, 63);
  EXPECT_EQ(mix->numTendrilPoints, 24) << "a byte count blends too";
  for (CFEntityClass* c : std::initializer_list<CFEntityClass*>{spark, a, b, x, y, mix}) c->Release();
}

// attachedTo comes with the electric effect and the corners belong to the ladder, so one call has
// to resolve the parent's node reference as well as the ladder's own.
TEST_F(EntityClassTest, ALadderResolvesItsCornersAfterTheArcsNodeAndOnlyInPassZero) {
  auto* ladder = Fresh<CECJacobsLadderEffect>("Jacobs Ladder Effect");
  ladder->attachedTo.nodeCrc = 0x1u;
  ladder->nodeTopLeft.nodeCrc = 0x2u;
  int marker = 0;  // never followed, only compared
  // A non-null pointer is needed to tell "left alone" from "resolved to nothing". The address of a
  // local serves because PostLoadFixup is expected to overwrite it in pass 0 and ignore it in pass
  // 1.
  CFWorldNode* const placeholder = reinterpret_cast<CFWorldNode*>(&marker);
  ladder->nodeTopLeft.nodePtr = placeholder;
  // Pass 1 has to come first. After pass 0 the pointer is null, and a later call that did nothing
  // could no longer be told from one that cleared it.
  ladder->PostLoadFixup(nullptr, 1);
  EXPECT_EQ(ladder->nodeTopLeft.nodePtr, placeholder) << "another pass changes nothing";
  ladder->PostLoadFixup(nullptr, 0);
  EXPECT_EQ(ladder->nodeTopLeft.nodePtr, nullptr) << "without a world every corner is none";
  EXPECT_EQ(ladder->attachedTo.nodePtr, nullptr);
  ladder->Release();
}

TEST_F(Registration, TheLaserRegistersItsFourTexturesInOrderAndKeepsTexturesOthersHold) {
  auto* laser = Fresh<CECLazerEffect>("Lazer Effect");
  // The laser's own default here is 0, so a CRC is supplied to bring the fourth texture into the
  // registration.
  laser->beamSpriteTexture.resourceCrc = 0x444u;
  laser->RegisterResourceClients(nullptr, 0, 0);
  std::vector<unsigned int> order;
  // The client list is a ring whose head is a member of the handler itself, so the walk ends on
  // returning to the head and not on a null pointer. Clients come out in the order they were
  // registered.
  for (CFResourceClient* c = feResourceHandler->resourceClientList.nextClient; c != &feResourceHandler->resourceClientList;
       c = c->nextClient)
    order.push_back(c->nameCRC);
  EXPECT_EQ(order, (std::vector<unsigned int>{0x6360DD4Du, 0xB8EDD5A7u, 0xFB9DACAAu, 0x444u}))
      << "lazer, emit, contact, beam";

  // A second laser shares the clients: the first one's unregistration keeps its pointers set.
  auto* other = Fresh<CECLazerEffect>("Lazer Effect");
  // With the same four CRCs as the first laser, registration finds the existing clients and adds a
  // reference to each, which the shared contactTexture pointer below confirms.
  other->beamSpriteTexture.resourceCrc = 0x444u;
  other->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_EQ(other->contactTexture.clientPtr, laser->contactTexture.clientPtr);
  // This takes each shared client from two references to one. A client pointer is cleared only
  // when the last reference goes, so a non-null pointer after unregistration does not mean that
  // this laser still holds a reference.
  laser->UnregisterResourceClients();
  for (const TFAssetRef* t : {&laser->lazerTexture, &laser->emitTexture, &laser->contactTexture, &laser->beamSpriteTexture})
    EXPECT_NE(t->clientPtr, nullptr) << "released, still held by the other laser";
  EXPECT_EQ(other->lazerTexture.clientPtr->refCount, 1);
  other->UnregisterResourceClients();
  for (const TFAssetRef* t : {&other->lazerTexture, &other->emitTexture, &other->contactTexture, &other->beamSpriteTexture})
    EXPECT_EQ(t->clientPtr, nullptr) << "the last holder clears them";
  // An empty ring has its head pointing at itself, so this shows that all four clients left the
  // handler with their last reference.
  EXPECT_EQ(feResourceHandler->resourceClientList.nextClient, &feResourceHandler->resourceClientList);
  laser->Release();
  other->Release();
}
