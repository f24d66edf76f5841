// The volume, smoke and weather classes: each record read whole in both forms, and their departures
// from the template (shared and private textures, the falling leaves' second id, the pool row's hex
// size, the speed streaks' bit-reversed intensity word, the fire's class-wide values, the twister's
// actor meshes, what blending two wind cones or two teleports writes, the teleport's depth offset).
#include <string.h>

#include "ec_support.h"
#include "EntityClasses/FallingLeavesEffectClass.h"
#include "qexp_EffectPoolManagerHeader.h"
#include "qexp_ExplosionEffect.h"
#include "qexp_FireEffect.h"
#include "qexp_HotRodSmokeEffect.h"
#include "qexp_SpeedStreakAreaEffect.h"
#include "qexp_TeleportEffect.h"
#include "qexp_TwisterEffect.h"
#include "qexp_WindConeEffect.h"

using namespace ectest;

namespace {

/// The class read from its row's record with the values given (other fields 0).
template <class T>
T* ReadWith(const char* display, const Values& values) {
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, Row(display), values);
  Reader reader(s, false);
  return dynamic_cast<T*>(reader.parser.fGetNextEntityClass(1));
}

}  // namespace

TEST_F(EntityClassTest, EachVolumeSmokeAndWeatherRecordReadsWholeInBothForms) {
  const struct {
    const char* display;
    int id;
    unsigned int contents;
    bool checked = false;  // read with its values at zero, as a checked record takes only flags of 0 or 1
  } rows[] = {
      {"HotRod Smoke Effect", 158, 0xD86C667Bu},      {"Explosion Effect", 227, 0xDD905318u},
      {"Particle Area Effect", 149, 0xA5C40E98u},     {"Speed Streak Area Effect", 210, 0xE74F80CAu},
      {"Drip Effect", 164, 0x456275FDu},              {"Plume Effect", 77, 0x5516D43Cu},
      {"Wind Cone Effect", 85, 0xEEFE7019u},          {"Gloop Stream Effect", 221, 0x6315B651u},
      {"Falling Leaves Effect", 177, 0x9220DAECu},    {"Shockwave Effect", 248, 0xB3569B8Cu},
      {"Teleport Effect", 302, 0x6DD49405u, true},     {"Twister Effect", 186, 0x01951019u},
      {"Target Point Effect", 235, 0x09F06182u},      {"Target Point List Effect", 334, 0xEE32FE26u},
      {"FireEffect", 111, 0x92389E9Au},               {"Effect Pool Manager Header", 191, 0x920955C2u},
      {"Effect Pool Manager", 308, 0x00000000u},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.display) + (binary ? " binary" : " text"));
      const qftools::WsEntityClassRow& row = Row(r.display);
      EXPECT_EQ(row.contentsCRC, r.contents);
      CFEntityClass* c = ReadWholeRecord(row, binary, r.checked);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->classEnum, r.id);
      int parents = 0;
      for (int id = 1; id < EFENTITYCLASSID_NOOF; ++id) parents += c->HasParentClass((EFEntityClassId)id);
      EXPECT_EQ(parents, 0);
      c->Release();
    }
  EXPECT_EQ(Row("Effect Pool Manager").tokens, 0) << "the pool node's record holds no attribute";
  EXPECT_EQ(Row("Twister Effect").tokens, 2 * 4 + 2) << "two layers of mesh, speed and blend mode";
}

TEST_F(EntityClassTest, DeparturesOfTheVolumeSmokeAndWeatherClasses) {
  // The falling leaves stand at a second id as themselves.
  CFEntityClass* autumn = fGlobalEntityClasses[EFENTITYCLASSID_AUTUMN_LEAVES];
  ASSERT_NE(autumn, nullptr);
  EXPECT_EQ(autumn->classEnum, EFENTITYCLASSID_FALLING_LEAVES_EFFECT);
  EXPECT_EQ(autumn->classEnum, 177);
  EXPECT_STREQ(autumn->classIdent, "Falling Leaves Effect");
  EXPECT_NE(dynamic_cast<CECFallingLeavesEffect*>(autumn), nullptr);
  CFEntityClass* made = fGlobalEntityClassFactories[378]();
  EXPECT_EQ(made->classEnum, 177);
  made->Release();

  // The pool row's size is eight hex digits; a factory-made row holds 10 and saves.
  Values pool;
  pool["poolSize"].numbers = {0x0000000A};
  auto* row = ReadWith<CECEffectPoolManagerHeader>("Effect Pool Manager Header", pool);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->poolSize, 10u);
  row->Release();
  auto* fresh = Fresh<CECEffectPoolManagerHeader>("Effect Pool Manager Header");
  EXPECT_EQ(fresh->poolSize, 10u);
  EXPECT_EQ(fresh->saveInfo, 1);
  fresh->Release();

  // The speed streaks' controls: the script's bit 1 is bAlpha, 2 bNumber, 4 bLength.
  const struct {
    unsigned int word;
    unsigned int alpha, number, length;
  } controls[] = {{0x00000001u, 1, 0, 0}, {0x00000006u, 0, 1, 1}};
  for (const auto& c : controls) {
    Values v;
    v["intensityControls"].numbers = {(double)c.word};
    auto* streaks = ReadWith<CECSpeedStreakAreaEffect>("Speed Streak Area Effect", v);
    ASSERT_NE(streaks, nullptr);
    EXPECT_EQ(streaks->intensityControls.bAlpha, c.alpha) << c.word;
    EXPECT_EQ(streaks->intensityControls.bNumber, c.number) << c.word;
    EXPECT_EQ(streaks->intensityControls.bLength, c.length) << c.word;
    streaks->Release();
  }
  auto* streaks = Fresh<CECSpeedStreakAreaEffect>("Speed Streak Area Effect");
  EXPECT_EQ(streaks->intensityControls.allBits, 0x80000000u) << "bAlpha only";
  streaks->Release();

  // The fire's class-wide values come from the first InitEntityClass only.
  EXPECT_EQ(CECFireEffect::numSections, 9u);
  EXPECT_EQ(CECFireEffect::guideCylinderRadius, 100.0f);
  EXPECT_EQ(CECFireEffect::guideCylinderHeight, 200.0f);
  EXPECT_EQ(CECFireEffect::guideCylinderBaseOrigin, 1);
  EXPECT_EQ((int)CECFireEffect::guideCylinderBasePlane, 0) << "EFPLANEID_XZ";
  CECFireEffect::guideCylinderRadius = 40.0f;
  auto* fire = Fresh<CECFireEffect>("FireEffect");
  fire->InitEntityClass();
  EXPECT_EQ(CECFireEffect::guideCylinderRadius, 40.0f);
  EXPECT_EQ(fire->mainTexture.resourceCrc, 0x51BC84FDu);
  CECFireEffect::guideCylinderRadius = 100.0f;
  fire->Release();

  // The teleport's depth offset has its exact bits; its 16.16 strengths blend as integers.
  auto* a = Fresh<CECTeleportEffect>("Teleport Effect");
  auto* b = Fresh<CECTeleportEffect>("Teleport Effect");
  unsigned int bits = 0;
  memcpy(&bits, &a->depthOffset, sizeof bits);
  EXPECT_EQ(bits, 0xC3B835E4u);
  EXPECT_EQ(a->groundGlowStrengthLsh16, 15466u);
  b->shockwaveStrengthLsh16 = 0x20001u;
  a->BlendValues(a, b, 0.5f);
  EXPECT_EQ(a->shockwaveStrengthLsh16, 0x18000u) << "halfway between 0x10000 and 0x20001, truncated";
  a->Release();
  b->Release();

  // Two wind cones blend their layers' speeds only.
  auto* from = Fresh<CECWindConeEffect>("Wind Cone Effect");
  auto* to = Fresh<CECWindConeEffect>("Wind Cone Effect");
  auto* out = Fresh<CECWindConeEffect>("Wind Cone Effect");
  EXPECT_FLOAT_EQ(from->layer[1].spinSpeed, -0.01f);
  EXPECT_FLOAT_EQ(from->layer[1].scrollSpeed, -0.04f);
  to->layer1.spinSpeed = 1.0f, to->layer2.scrollSpeed = 2.0f;
  to->layer1.texture.resourceCrc = 0x77u, to->layer2.blendMode = EPSEALPHABLENDMODE_BLEND;
  to->wispTexture.resourceCrc = 0x88u, to->layer1.texture.deployLocation = (EFDeployLocation)1;
  out->BlendValues(from, to, 0.5f);
  EXPECT_FLOAT_EQ(out->layer1.spinSpeed, 0.51f);
  EXPECT_FLOAT_EQ(out->layer2.scrollSpeed, 0.98f);
  EXPECT_EQ(out->layer1.texture.resourceCrc, 0u);
  EXPECT_EQ(out->layer1.texture.deployLocation, EFDEPLOYLOCATION_DONT);
  EXPECT_EQ(out->layer2.blendMode, EPSEALPHABLENDMODE_ADDITIVE);
  EXPECT_EQ(out->wispTexture.resourceCrc, 0u);
  for (CFEntityClass* c : std::initializer_list<CFEntityClass*>{from, to, out}) c->Release();

  // The smoke names its particle texture by default.
  auto* smoke = Fresh<CECHotRodSmokeEffect>("HotRod Smoke Effect");
  EXPECT_EQ(smoke->particleTexture.resourceCrc, 0x155D6A71u);
  EXPECT_EQ(smoke->startBottomColour.r, 255);
  smoke->Release();
}

TEST_F(Registration, ExplosionsShareATextureFallingLeavesKeepTheirOwnAndTwistersTakeActors) {
  auto* first = Fresh<CECExplosionEffect>("Explosion Effect");
  auto* second = Fresh<CECExplosionEffect>("Explosion Effect");
  for (CECExplosionEffect* e : {first, second}) {
    e->smokeTexture.resourceCrc = 0x500u;
    e->RegisterResourceClients(nullptr, 0, 0);
  }
  ASSERT_NE(first->smokeTexture.clientPtr, nullptr);
  EXPECT_EQ(second->smokeTexture.clientPtr, first->smokeTexture.clientPtr);
  EXPECT_EQ(first->smokeTexture.clientPtr->refCount, 2) << "one client, two references";
  first->Release();
  second->Release();

  auto* leaves = Fresh<CECFallingLeavesEffect>("Falling Leaves Effect");
  auto* more = Fresh<CECFallingLeavesEffect>("Falling Leaves Effect");
  EXPECT_EQ(leaves->texture.resourceCrc, 0xF8A52F82u);
  leaves->RegisterResourceClients(nullptr, 0, 0);
  more->RegisterResourceClients(nullptr, 0, 0);
  ASSERT_NE(leaves->texture.clientPtr, nullptr);
  ASSERT_NE(more->texture.clientPtr, nullptr);
  EXPECT_NE(leaves->texture.clientPtr, more->texture.clientPtr) << "a private texture each";
  leaves->Release();
  more->Release();

  auto* twister = Fresh<CECTwisterEffect>("Twister Effect");
  EXPECT_EQ(twister->layers[0].mesh.resourceCrc, 0xBF1BA8F0u);
  EXPECT_EQ(twister->layers[1].mesh.resourceCrc, 0xF6D6E484u);
  EXPECT_EQ(twister->layers[1].blendMode, EPSEALPHABLENDMODE_ADDITIVE);
  twister->RegisterResourceClients(nullptr, 0, 0);
  ASSERT_NE(twister->layer1.mesh.clientPtr, nullptr);
  EXPECT_EQ(twister->layer1.mesh.clientPtr->clientType, EFRESCLIENT_ACTOR);
  EXPECT_EQ(twister->layer2.mesh.clientPtr->clientType, EFRESCLIENT_ACTOR);
  twister->Release();
}
