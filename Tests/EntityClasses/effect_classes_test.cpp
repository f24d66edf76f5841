// The particle-system, decal, mark and surface classes: each record read whole in both forms with its
// lineage, their defaults and the departures from the template (the cloud's own textures, the shield's
// pulse, the intensity flags, the very advanced decal system's two records, the spline tube's shared
// textures and layers), and what blending leaves alone.
#include "ec_support.h"
#include "qexp_AsteroidsShieldEffect.h"
#include "qexp_CloudParticleEffect.h"
#include "qexp_DecalSystemVeryAdvanced.h"
#include "qexp_DefaultTrailParticleSystem.h"
#include "qexp_QFDefaultActorParticleSystem.h"
#include "qexp_ScorchEffect.h"
#include "qexp_SplineTubeEffect.h"

using namespace ectest;

namespace {

// Stands in the ancestor lists below wherever a class descends from the default particle system.
constexpr int kDefault = EFENTITYCLASSID_DEFAULTPARTICLESYSTEM;

}  // namespace

// Rows with equal contents CRCs describe the same record layout, as the bubble system and the
// default system do. An ancestor list names the whole chain and not just the direct parent: the
// cloud effect has three entries, through the dangerous and the QF default systems up to the
// default one.
TEST_F(EntityClassTest, EachParticleAndDecalRecordReadsWholeInBothFormsWithItsLineage) {
  const struct {
    const char* display;
    unsigned int contents;
    std::vector<int> ancestors;
  } rows[] = {
      {"DefaultParticleSystem", 0xDA655BFBu, {}},
      {"DefaultTrailParticleSystem", 0x3FC76C46u, {kDefault}},
      {"DefaultActorParticleSystem", 0x60BA2454u, {kDefault}},
      {"BubbleParticleSystem", 0xDA655BFBu, {kDefault}},
      {"QFDefaultParticleSystem", 0xAD2683BFu, {kDefault}},
      {"QFDefaultActorParticleSystem", 0x7EFE4105u, {kDefault, EFENTITYCLASSID_DEFAULTACTORPARTICLESYSTEM}},
      {"Cover Area Sprite Effect", 0x9E9E6077u, {kDefault, EFENTITYCLASSID_QFDEFAULTPARTICLESYSTEM}},
      {"Cover Area Actor Effect", 0x210A56CCu,
       {kDefault, EFENTITYCLASSID_DEFAULTACTORPARTICLESYSTEM, EFENTITYCLASSID_QFDEFAULTACTORPARTICLESYSTEM}},
      {"DangerousParticleSystem", 0x878C4489u, {kDefault, EFENTITYCLASSID_QFDEFAULTPARTICLESYSTEM}},
      {"Cloud Particle Effect", 0xB8B0DFAFu,
       {kDefault, EFENTITYCLASSID_QFDEFAULTPARTICLESYSTEM, EFENTITYCLASSID_DANGEROUSPARTICLESYSTEM}},
      {"Spline Particle Effect", 0xEFFFC6AFu, {kDefault}},
      {"Asteroids Shield Effect", 0xAB21746Eu, {kDefault}},
      {"Decal System Advanced", 0x614E4B23u, {}},
      {"Decal System Very Advanced", 0xA0C7A1D2u, {EFENTITYCLASSID_DECAL_SYSTEM_ADVANCED}},
      {"Scorch Effect", 0x1624224Eu, {}},
      {"Skidmark Effect", 0x8E454C48u, {}},
      {"Goo Surface Effect", 0x0BAFB4E0u, {}},
      {"Spline Tube Effect", 0x59B6D545u, {}},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.display) + (binary ? " binary" : " text"));
      const qftools::WsEntityClassRow& row = Row(r.display);
      EXPECT_EQ(row.contentsCRC, r.contents);
      CFEntityClass* c = ReadWholeRecord(row, binary);
      ASSERT_NE(c, nullptr);
      int parents = 0;
      // The sum catches an ancestor that is not listed, and the loop after it catches a listed one
      // that the class does not report. The order of the ids within a row plays no part in either
      // check.
      for (int id = 1; id < EFENTITYCLASSID_NOOF; ++id) parents += c->HasParentClass((EFEntityClassId)id);
      EXPECT_EQ(parents, (int)r.ancestors.size());
      for (int id : r.ancestors) EXPECT_EQ(c->HasParentClass((EFEntityClassId)id), 1) << id;
      c->Release();
    }
  EXPECT_EQ(Row("BubbleParticleSystem").tokens, Row("DefaultParticleSystem").tokens) << "the default system's record";
  // Eleven of the twelve fields take one token and the vector takes three, which makes 11 + 3 =
  // 14. The fourth component of a vector is not part of the record.
  EXPECT_EQ(Row("Decal System Very Advanced").tokens, Row("Decal System Advanced").tokens + 14)
      << "twelve fields of its own, one of them a vector";
}

// The classes overlap in lineage, so several expectations tell whose default wins. The sprite and
// actor systems are separate branches below the default system, and a default changed in one does
// not reach the other.
TEST_F(EntityClassTest, FactoryDefaultsOfTheParticleAndDecalClasses) {
  auto* sprite = Fresh<CECQFDefaultParticleSystem>("QFDefaultParticleSystem");
  auto* actor = Fresh<CECQFDefaultActorParticleSystem>("QFDefaultActorParticleSystem");
  auto* cloud = Fresh<CECCloudParticleEffect>("Cloud Particle Effect");
  auto* shield = Fresh<CECAsteroidsShieldEffect>("Asteroids Shield Effect");
  auto* decals = Fresh<CECDecalSystemVeryAdvanced>("Decal System Very Advanced");
  auto* tube = Fresh<CECSplineTubeEffect>("Spline Tube Effect");
  auto* trail = Fresh<CECDefaultTrailParticleSystem>("DefaultTrailParticleSystem");
  // The value 4 is bit 2 counted from the lowest; reversed within 32 bits it becomes bit 29, which
  // is 0x20000000. The named bit is checked next to the whole word so that the bit-field layout
  // and the stored pattern stay in step.
  EXPECT_EQ(sprite->intensityFlags.allBits, 0x20000000u) << "only bAlpha, the bit-reversed 4";
  EXPECT_EQ(sprite->intensityFlags.bAlpha, 1u);
  EXPECT_EQ(actor->intensityFlags.allBits, 0u);
  EXPECT_EQ(actor->alphaThreshold, 32) << "the rest of the shared record as the sprite system's";
  EXPECT_EQ(sprite->noofParticles, 50);
  EXPECT_EQ(sprite->gravity[1], -980.0f);
  EXPECT_EQ(sprite->speed, 100.0f);
  EXPECT_EQ(sprite->spawnFalloffStart, 2000.0f); EXPECT_EQ(sprite->spawnFalloffEnd, 5000.0f);
  EXPECT_EQ(sprite->colourVariation.baseColour.r, 127);
  EXPECT_EQ(trail->trailWidth, 20.0f);
  EXPECT_EQ(cloud->innerTexture.resourceCrc, 0x2EE6729Cu);
  EXPECT_EQ(cloud->outlineTexture.resourceCrc, 0x558F5C86u);
  EXPECT_EQ(cloud->interiorLineTexture.resourceCrc, 0xC999A6E1u);
  EXPECT_EQ(cloud->outlineColour.a, 255);
  EXPECT_EQ(cloud->particlesToSkip, 4);
  // By default the shield names its pulse effect by CRC alone. The pointer starts as null, so code
  // that runs before the node has been resolved must expect no node.
  EXPECT_EQ(shield->pulseEffect.nodeCrc, 0x4B41A9B4u);
  EXPECT_EQ(shield->pulseEffect.nodePtr, nullptr);
  EXPECT_EQ(decals->numDecals, 32);
  EXPECT_EQ(decals->pass2Offset[0], 2.0f); EXPECT_EQ(decals->pass2Offset[1], 0.0f); EXPECT_EQ(decals->pass2Offset[2], 2.0f);
  EXPECT_EQ(decals->startFadeOffFraction, 1.0f);
  EXPECT_EQ(decals->generatorMinimumDelay, 0.5f); EXPECT_EQ(decals->generatorMaximumDelay, 0.5f);
  EXPECT_EQ((int)decals->footprintTrailType, 2) << "EPSEFOOTPRINT_TYPE_NONE";
  // The two layers scroll alike but spin in opposite directions, so the second layer's defaults
  // cannot simply be copied from the first.
  EXPECT_EQ(tube->layers[0].textureSpinSpeed, 1.0f); EXPECT_EQ(tube->layers[0].textureScrollSpeed, 1.0f);
  EXPECT_EQ(tube->layers[1].textureSpinSpeed, -1.0f); EXPECT_EQ(tube->layers[1].textureScrollSpeed, 1.0f);
  // The addresses are compared, not the contents: the array and the named textures are two views
  // of one storage. Setting wispTexture also sets texture[4], and moving or inserting a member
  // between them would break the pairing.
  EXPECT_EQ(&tube->texture[4], &tube->wispTexture);
  auto* scorch = Fresh<CECScorchEffect>("Scorch Effect");
  EXPECT_EQ(scorch->texture.resourceCrc, 0xF448574Du);
  for (CFEntityClass* c : std::initializer_list<CFEntityClass*>{sprite, actor, cloud, shield, decals, tube, trail, scorch})
    c->Release();
}

// The target is a third instance with factory values, separate from both sources. A field that the
// blend leaves alone therefore still shows its default afterwards, whatever the sources hold.
TEST_F(EntityClassTest, BlendingTouchesOnlyTheBlendedFieldsAndNeverAVectorsW) {
  auto* a = Fresh<CECCloudParticleEffect>("Cloud Particle Effect");
  auto* b = Fresh<CECCloudParticleEffect>("Cloud Particle Effect");
  auto* out = Fresh<CECCloudParticleEffect>("Cloud Particle Effect");
  a->alphaThresholdBase = 0, b->alphaThresholdBase = 255;
  a->speed = 100.0f, b->speed = 300.0f;
  // Both sources carry 7 while the target keeps its 1. Had the blend included the fourth
  // component, the result would be 7, so the 1 expected below proves that it was skipped.
  a->testBoundingBox[3] = b->testBoundingBox[3] = 7.0f;
  a->gravity[3] = b->gravity[3] = 7.0f;
  b->colourVariation.baseColour.g = 27;
  // This setting and those after it, down to the base plane, concern fields that do not blend:
  // flags, enumerations, node, texture and sound references. They are changed in b alone, so any
  // value taken over from b would replace a default in the target and fail below.
  b->colourVariation.hSVVariation = 1;
  b->allowUFlip = 0;
  b->dangerTestType = EPSEDANGEROUS_PARTICLE_TEST_TYPE_NOT_DANGEROUS;
  b->generationZone.nodeCrc = 0x1234u;
  b->innerTexture.resourceCrc = 0x5678u;
  b->loopingSound.assetCRC = 0x9ABCu;
  b->intensityFlags.allBits = 0xE0000000u;
  b->testBoundingBoxBasePlane = 2;
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->alphaThresholdBase, 127) << "a byte from 0 to 255 at 0.5, truncated";
  // The speeds of 100 and 300 meet at 200, which shows that the ordinary fields did blend and the
  // untouched ones were not spared by a call that did nothing.
  EXPECT_EQ(out->speed, 200.0f);
  EXPECT_EQ(out->colourVariation.baseColour.g, 77);
  EXPECT_EQ(out->testBoundingBox[3], 1.0f);
  EXPECT_EQ(out->gravity[3], 1.0f);
  EXPECT_EQ(out->colourVariation.hSVVariation, 0);
  EXPECT_EQ(out->allowUFlip, 1);
  EXPECT_EQ(out->dangerTestType, EPSEDANGEROUS_PARTICLE_TEST_TYPE_DISTANCE_CHECK);
  EXPECT_EQ(out->generationZone.nodeCrc, 0u);
  EXPECT_EQ(out->innerTexture.resourceCrc, 0x2EE6729Cu);
  EXPECT_EQ(out->loopingSound.assetCRC, 0u);
  EXPECT_EQ(out->intensityFlags.allBits, 0x20000000u);
  EXPECT_EQ(out->testBoundingBoxBasePlane, 0);
  // After a parse every vector's w is 1.
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, Row("Cloud Particle Effect"), DistinctValues(Row("Cloud Particle Effect")));
  Reader reader(s, false);
  auto* parsed = dynamic_cast<CECCloudParticleEffect*>(reader.parser.fGetNextEntityClass(1));
  ASSERT_NE(parsed, nullptr);
  // A script gives three components for each vector, so the fourth must be supplied by the parse.
  // The check on gravity[0] below makes sure that the vector was really read, as a skipped one
  // would also have a w of 1.
  for (const float* v : {parsed->gravity, parsed->testBoundingBox, parsed->testBoundingBoxOffset}) EXPECT_EQ(v[3], 1.0f);
  EXPECT_NE(parsed->gravity[0], 0.0f) << "read from the script";
  for (CFEntityClass* c : std::initializer_list<CFEntityClass*>{a, b, out, parsed}) c->Release();
}

// The Registration fixture gives the test a resource handler of its own, so the reference counts
// below come only from the instances made here.
TEST_F(Registration, TheCloudsTexturesTheShieldsMeshAndTheTubesSharedTexture) {
  auto* cloud = Fresh<CECCloudParticleEffect>("Cloud Particle Effect");
  cloud->texture.resourceCrc = 0x111u;
  cloud->RegisterResourceClients(nullptr, 0, 0);
  for (unsigned int crc : {0x111u, 0x2EE6729Cu, 0x558F5C86u, 0xC999A6E1u}) EXPECT_NE(Texture(crc, 1), nullptr) << crc;
  // Comparing pointers goes further than finding the client: the cloud's own reference must lead
  // to the very client that the handler returns for that CRC.
  EXPECT_EQ(cloud->innerTexture.clientPtr, Texture(0x2EE6729Cu, 1));
  cloud->UnregisterResourceClients();
  EXPECT_EQ(cloud->outlineTexture.clientPtr, nullptr);
  cloud->Release();

  auto* bare = Fresh<CECCloudParticleEffect>("Cloud Particle Effect");
  // Clearing the three CRCs removes the cloud's defaults, and only the inherited texture has one
  // left. The inherited registration still has to run when the class has nothing of its own to
  // register.
  bare->innerTexture.resourceCrc = bare->outlineTexture.resourceCrc = bare->interiorLineTexture.resourceCrc = 0;
  bare->texture.resourceCrc = 0x222u;
  bare->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_NE(bare->texture.clientPtr, nullptr);
  EXPECT_EQ(bare->innerTexture.clientPtr, nullptr);
  EXPECT_EQ(bare->outlineTexture.clientPtr, nullptr);
  EXPECT_EQ(bare->interiorLineTexture.clientPtr, nullptr) << "zero CRCs register none of its own";
  bare->Release();

  auto* shield = Fresh<CECAsteroidsShieldEffect>("Asteroids Shield Effect");
  shield->mesh.resourceCrc = 0x333u;
  shield->RegisterResourceClients(nullptr, 0, 0);
  ASSERT_NE(shield->mesh.clientPtr, nullptr);
  // The mesh is registered as an actor client and not as a texture, although the reference is held
  // in the same kind of field.
  EXPECT_EQ(shield->mesh.clientPtr->clientType, EFRESCLIENT_ACTOR);
  shield->Release();

  auto* tube = Fresh<CECSplineTubeEffect>("Spline Tube Effect");
  // All six references get one CRC, so registration has to share a client both between the named
  // members and with whiteTexture.
  for (TFAssetRef* t : {&tube->texture1, &tube->texture2, &tube->texture3, &tube->texture4, &tube->wispTexture,
                        &tube->whiteTexture})
    t->resourceCrc = 0x444u;
  tube->RegisterResourceClients(nullptr, 0, 0);
  // This must hold before the loop and the count below, which would otherwise compare null
  // pointers with each other or follow one.
  ASSERT_NE(tube->texture1.clientPtr, nullptr);
  for (const TFAssetRef& t : tube->texture) EXPECT_EQ(t.clientPtr, tube->texture1.clientPtr);
  EXPECT_EQ(tube->whiteTexture.clientPtr, tube->texture1.clientPtr);
  // Each reference counts for itself, even within one object: five textures of the array and
  // whiteTexture make six. Unregistration therefore has to release all six, or the client would
  // stay in the handler.
  EXPECT_EQ(tube->texture1.clientPtr->refCount, 6) << "one client, six references";
  tube->Release();
}
