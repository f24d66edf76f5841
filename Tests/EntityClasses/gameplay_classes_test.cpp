// The gameplay classes as a whole: each class's identity, parent chain and record length in one
// table, then the defaults, token orders, blends and registrations that single classes depart by.
#include <algorithm>
#include <functional>

#include "class_rows.h"
#include "ec_support.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "frRuntime/SimEntityClasses.h"
#include "qexp_AsteroidsController.h"
#include "qexp_BurstingEnemy.h"
#include "qexp_DrivingSpeedupPad.h"
#include "qexp_Hazard.h"
#include "qexp_LiftPlatform.h"
#include "qexp_Platform.h"
#include "qexp_Projectile.h"
#include "qexp_PropPickup.h"
#include "qexp_QuillBandCharacter.h"
#include "qexp_RefPointRoofTopShadow.h"
#include "qexp_RefPointSpriteAsteroid.h"
#include "qexp_RoofTopSatellite.h"
#include "qexp_SkyDome.h"
#include "qexp_SneakySneakyManager.h"
#include "qexp_SplinePlatform.h"
#include "qexp_SpritePickup.h"
#include "qexp_TrainStopersMiniGame.h"
#include "qexp_TriggerBox.h"
#include "qexp_Turret.h"
#include "qexp_WorldMiniGame.h"

using namespace ectest;

namespace {

using ectest::ClassRow;

// Rows are expanded from the include at build time, so a new class is covered by adding a row
// there. A row names its runtime class or, when that pointer is null, carries the runtime CRC
// itself.
const ClassRow kClasses[] = {
#include "gameplayClassRows.inc"
};

/// A script of the given tokens followed by the word "next".
qftools::WorldScript Tokens(const std::function<void(qftools::WorldScript&)>& put) {
  // The closing word is a sentinel. After a parse, reader.Next() returning "next" shows that the
  // class took exactly its own tokens: one too few leaves a value in front of the word, one too
  // many swallows it.
  qftools::WorldScript s;
  put(s);
  return s.Word("next");
}

/// The mini-game base's eight fields, each 0 (flags as integers, references as words).
void MiniGameBase(qftools::WorldScript& s) { s.Int(0).Hex(0).Int(0).Int(0).Int(0).Hex(0).Hex(0).Hex(0); }

}  // namespace

// Checks each row against two independent sources, the live instance in the factory table and the
// writer's schema row, and then ties them together by writing a record from the schema and reading
// it back.
TEST_F(EntityClassTest, EveryGameplayClassHasItsIdentityChainAndRecordLength) {
  std::set<int> ids;
  for (const ClassRow& r : kClasses) {
    SCOPED_TRACE(r.display);
    // The insert reports false in second when the id is already in the set, so two rows that claim
    // one id fail here under the display name of the later row.
    EXPECT_TRUE(ids.insert(r.id).second) << "the id is another class's";
    CFEntityClass* c = fGlobalEntityClasses[r.id];
    // An assertion, not an expectation, because every check below dereferences the pointer.
    ASSERT_NE(c, nullptr) << "no factory at the id";
    EXPECT_STREQ(c->classIdent, r.display);
    // Display names are hashed with bkStringLwrCRC and runtime class names with bkStringCRC. The
    // two functions are not interchangeable here.
    EXPECT_EQ(c->classCrc, bkStringLwrCRC(r.display, 0));
    EXPECT_EQ(c->classEnum, r.id);
    EXPECT_EQ(c->classContentsCrc, r.contents);
    EXPECT_EQ(c->runtimeCRC, r.runtimeClass ? bkStringCRC(r.runtimeClass, 0) : r.runtimeCrc);
    EXPECT_TRUE(c->classFlags.global);
    // Every id is asked, not just the listed ones, so a surplus parent fails as surely as a
    // missing one. An id outside the row's list must answer 0.
    for (int id = 0; id < EFENTITYCLASSID_NOOF; ++id) {
      const bool ancestor = std::find(r.ancestors.begin(), r.ancestors.end(), id) != r.ancestors.end();
      // The assertion ends the test at the first wrong id instead of printing a failure for each
      // id of the table.
      ASSERT_EQ(c->HasParentClass((EFEntityClassId)id), ancestor ? 1 : 0) << id;
    }
    const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(r.display);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->tokens, r.tokens);
    // Its record, written with a distinct value per field, is read whole in both forms.
    for (bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "text");
      // The result is owned by this loop and has to be released after each form.
      CFEntityClass* read = ReadWholeRecord(*row, binary);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->classEnum, r.id);
      read->Release();
    }
  }
  // The display name's two spaces are its own.
  EXPECT_EQ(fGlobalEntityClasses[EFENTITYCLASSID_REF_POINT_ROOFTOP__SHADOW]->classCrc,
            bkStringLwrCRC("Ref Point RoofTop  Shadow", 0));
  // With a single space between the words the CRC differs and the lookup finds no class, so the
  // doubled space must survive any tidying of the names.
  EXPECT_EQ(frGetEntityClass(bkStringLwrCRC("Ref Point RoofTop Shadow", 0), 0), nullptr);
}

// Each row pairs a display name with a check that casts the base pointer to a concrete class. The
// cast is unchecked, so the name and the type in a row must belong together.
TEST_F(EntityClassTest, FactoryDefaultsOfSingleClasses) {
  const struct {
    const char* display;
    std::function<void(CFEntityClass*)> check;
  } rows[] = {
      {"Platform",
       [](CFEntityClass* c) {
         auto* p = static_cast<CECPlatform*>(c);
         EXPECT_EQ(p->initiallyActive, 1);
         EXPECT_EQ(p->activeRadius, 250.0f);
         // The exact float comparisons in these rows work because both sides are single precision
         // values rounded from the same decimal literal. Dropping the f suffix would break rows
         // such as 1.05f or 0.025f, which have no exact binary form.
         EXPECT_EQ(p->normalValue, 1.0f);
         EXPECT_EQ(p->minSfxRange, 100.0f);
         EXPECT_EQ(p->maxSfxRange, 10000.0f);
       }},
      {"Lift Platform",
       [](CFEntityClass* c) {
         EXPECT_EQ(static_cast<CECLiftPlatform*>(c)->speed, 50.0f);
         EXPECT_EQ(static_cast<CECLiftPlatform*>(c)->distancePerFrame, 30.0f);
       }},
      {"Spline Platform",
       [](CFEntityClass* c) {
         EXPECT_EQ(static_cast<CECSplinePlatform*>(c)->splineTime, 0.5f);
         EXPECT_EQ(static_cast<CECSplinePlatform*>(c)->splineMode, EPSEEVALSPLINELOOPMODE_LOOP);
       }},
      {"Trigger Box", [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECTriggerBox*>(c)->initiallyActive, 0); }},
      {"Projectile",
       [](CFEntityClass* c) {
         auto* p = static_cast<CECProjectile*>(c);
         // All four components are compared, including the last, which is 1 and not 0.
         EXPECT_EQ(std::vector<float>(p->fireVelocity, p->fireVelocity + 4), (std::vector<float>{0, 0, 10, 1}));
         EXPECT_EQ(p->maxLifetime, 5.0f);
         // The leading digit 7 is binary 0111, so bits 30, 29 and 28 are set while the top bit
         // stays clear.
         EXPECT_EQ(p->flags.allBits, 0x70000000u);
       }},
      {"Driving Speedup Pad",
       [](CFEntityClass* c) {
         auto* p = static_cast<CECDrivingSpeedupPad*>(c);
         EXPECT_EQ(p->maxVelocityRaise, 1.05f);
         EXPECT_EQ(p->accelRaise, 1.05f);
         EXPECT_EQ(p->duration, 1.05f);
       }},
      {"Ref Point Sprite Asteroid",
       [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECRefPointSpriteAsteroid*>(c)->frameRate, 171); }},
      {"Hazard", [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECHazard*>(c)->targetContactAnim, -2); }},
      {"Turret", [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECTurret*>(c)->rotationSpeed, 0.025f); }},
      {"Asteroids Controller",
       [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECAsteroidsController*>(c)->stationHealth, 3); }},
      {"SneakySneaky Manager",
       [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECSneakySneakyManager*>(c)->playerSneakThreshold, 140); }},
      {"Sprite Pickup",
       [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECSpritePickup*>(c)->collectedEffect.nodeCrc, 0xafca4246u); }},
      {"Prop Pickup",
       [](CFEntityClass* c) { EXPECT_EQ(static_cast<CECPropPickup*>(c)->collectedEffect.nodeCrc, 0x5ae8ba62u); }},
      {"World Mini Game",
       [](CFEntityClass* c) {
         EXPECT_EQ(static_cast<CECWorldMiniGame*>(c)->world.deployLocation, EFDEPLOYLOCATION_DONT);
         // A string comparison against "" fails on a null pointer, so this also requires the name
         // to be a real, empty string before anything is parsed.
         EXPECT_STREQ(static_cast<CECWorldMiniGame*>(c)->worldStr, "");
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.display);
    // Every row works on an instance of its own, released once its check has run.
    CFEntityClass* c = Fresh<CFEntityClass>(r.display);
    ASSERT_NE(c, nullptr);
    r.check(c);
    c->Release();
  }
  // Sprite and prop pickups read the same nine tokens of the pickup block after their bases'.
  const qftools::WsEntityClassRow& sprite = Row("Sprite Pickup");
  const qftools::WsEntityClassRow& prop = Row("Prop Pickup");
  const std::string spriteSlots = sprite.slots, propSlots = prop.slots;
  // The string starts with a space so that the match begins at a token boundary and cannot start
  // inside a longer field name. Each sound is listed twice because it takes two hexadecimal
  // tokens.
  const std::string pickup = " type:I value:I regenerationTime:F spawnablePickup:I spawnableAmount:I lifeTime:F"
                             " collectedEffect:H collectedSound:H collectedSound:H appearSound:H appearSound:H";
  // Only the tail is compared, since the tokens before it belong to the base classes and differ in
  // number. The slot text must be at least as long as the pickup block; otherwise the unsigned
  // subtraction wraps and substr throws.
  EXPECT_EQ(spriteSlots.substr(spriteSlots.size() - pickup.size()), pickup);
  EXPECT_EQ(propSlots.substr(propSlots.size() - pickup.size()), pickup);
  // With the 39 tokens of the prop base checked below, this puts the sky dome's record at 39 + 69
  // = 108 tokens.
  EXPECT_EQ(Row("Sky Dome").tokens - Row("Prop Base").tokens, 69);
  EXPECT_EQ(Row("Prop Base").tokens, 39);
  // A record of no tokens is valid, so a length of 0 must not be taken for a missing row.
  EXPECT_EQ(Row("Spawn Point").tokens, 0);
  EXPECT_EQ(Row("QuillBand Overlay Mesh").tokens, 0);
}

// The order matters because tokens are taken by position: a swapped pair is not rejected but lands
// in the wrong fields. The first block reads the right order, the second shows what the wrong one
// does.
TEST_F(EntityClassTest, TheWorldMiniGameReadsItsWorldsNameBetweenCrcAndDeployLocation) {
  // MiniGameBase writes exactly eight values. If the base record changed length, everything after
  // it would shift and the failures below would mislead, so the test stops here.
  ASSERT_EQ(Row("Ref Point Mini Game").tokens, 8);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // CRC, name, deploy location: as the class reads them.
    {
      // Eight base values, then the CRC, the name and the integer 4, which has to arrive as
      // EFDEPLOYLOCATION_DONT.
      Reader reader(Tokens([](qftools::WorldScript& s) { MiniGameBase(s); s.Hex(0x1234u).Word("lv/ice").Int(4); }), binary);
      auto* c = Fresh<CECWorldMiniGame>("World Mini Game");
      c->InitEntityClass();
      // A new instance already holds EFDEPLOYLOCATION_DONT. Setting another value first means that
      // the DONT expected below can only have come from the token.
      c->world.deployLocation = EFDEPLOYLOCATION_INVALID;
      c->Parse(&reader.parser);
      EXPECT_EQ(reader.Next(), "next");
      EXPECT_EQ(c->world.resourceCrc, 0x1234u);
      EXPECT_STREQ(c->worldStr, "lv/ice");
      EXPECT_EQ(c->world.deployLocation, EFDEPLOYLOCATION_DONT);
      c->RegisterResourceClients(nullptr, 0, 0);
      // The CRC is 0x1234 at this point, so the null client is not due to an empty reference.
      EXPECT_EQ(c->world.clientPtr, nullptr) << "the world is opened by its name";
      c->Release();
    }
    // A script that gives the name last is misread: the deploy location's token becomes the name.
    {
      Reader reader(Tokens([](qftools::WorldScript& s) { MiniGameBase(s); s.Hex(0x1234u).Int(4).Word("lv/ice"); }), binary);
      auto* c = Fresh<CECWorldMiniGame>("World Mini Game");
      c->Parse(&reader.parser);
      EXPECT_STRNE(c->worldStr, "lv/ice");
      // DONT is the value before the parse, so the inequality shows that the misplaced token
      // really overwrote the field.
      EXPECT_NE(c->world.deployLocation, EFDEPLOYLOCATION_DONT);
      c->Release();
    }
  }
}

// Covers three conversions where the width or the order of bits decides the result: integer
// blends, a flag word whose bits are stored in reverse, and a vector whose last component has no
// token.
TEST_F(EntityClassTest, CountsBlendAtTheirOwnWidthsAndFlagWordsReadReversed) {
  // stationHealth blends as an int, playerSneakThreshold as a short: truncated toward zero.
  auto* a = Fresh<CECAsteroidsController>("Asteroids Controller");
  auto* b = Fresh<CECAsteroidsController>("Asteroids Controller");
  // 100000 does not fit in 16 bits, so a blend that narrowed the value to a short would give a
  // different result.
  a->stationHealth = -3, b->stationHealth = 100000;
  // The destination is also the first source, so the blend has to cope with writing over its own
  // input. The midpoint is (-3 + 100000) / 2 = 49998.5, which truncates to 49998.
  a->BlendValues(a, b, 0.5f);
  EXPECT_EQ(a->stationHealth, 49998);
  auto* s = Fresh<CECSneakySneakyManager>("SneakySneaky Manager");
  auto* t = Fresh<CECSneakySneakyManager>("SneakySneaky Manager");
  // The midpoint is (140 - 141) / 2 = -0.5. Truncation toward zero gives 0, where rounding down
  // would give -1.
  s->playerSneakThreshold = 140, t->playerSneakThreshold = -141;
  s->BlendValues(s, t, 0.5f);
  EXPECT_EQ(s->playerSneakThreshold, 0);
  for (CFEntityClass* c : {(CFEntityClass*)a, (CFEntityClass*)b, (CFEntityClass*)s, (CFEntityClass*)t}) c->Release();
  // A proficiency token 00000081 lets the character play the trombone (bit 0) and the drums (bit 7).
  for (bool binary : {false, true}) {
    // The proficiencies are the fourth of five tokens. The other four are zero and serve to place
    // it and to complete the record.
    Reader reader(Tokens([](qftools::WorldScript& s) { s.Int(0).Hex(0).Hex(0).Hex(0x81u).Hex(0); }), binary);
    auto* q = Fresh<CECQuillBandCharacter>("QuillBand Character");
    q->Parse(&reader.parser);
    EXPECT_EQ(reader.Next(), "next");
    EXPECT_TRUE(q->instrumentProficiencies.bTROMBONE);
    EXPECT_TRUE(q->instrumentProficiencies.bDRUMS);
    // Bit n of the token is stored at bit 31 - n. Bit 0 goes to bit 31 and bit 7 to bit 24, and
    // 0x80000000 + 0x01000000 gives 0x81000000.
    EXPECT_EQ(q->instrumentProficiencies.allBits, 0x81000000u);
    q->Release();
  }
  // A vector reads three tokens and holds w 1.0.
  const qftools::WsEntityClassRow& hazard = Row("Hazard");
  // The remaining fields keep their distinct values, so an offset read from a neighbouring field's
  // tokens would not match.
  Values values = DistinctValues(hazard);
  values["hazardSphereOffset"].numbers = {10, 20, 30};
  qftools::WorldScript script;
  qftools::WriteEntityClassRecord(script, hazard, values);
  Reader reader(script.Word("next"), false);
  // The parser creates the instance from the record itself, so no Fresh is needed. The caller owns
  // the result and releases it below.
  auto* h = static_cast<CECHazard*>(reader.parser.fGetNextEntityClass(1));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(reader.Next(), "next");
  EXPECT_EQ(std::vector<float>(h->hazardSphereOffset, h->hazardSphereOffset + 4), (std::vector<float>{10, 20, 30, 1}));
  h->Release();
}

// Flags arrive as one integer token each, in contrast to the packed proficiency word of the test
// above, yet end up in words with the same reversed bit order.
TEST_F(EntityClassTest, PhysicsClassesReadOneTokenPerFlagAndKeepTheirShapesDefaults) {
  // Only a flag token's lowest bit counts: 2 clears the flag, 3 sets it; the item's words clear first.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    Reader reader(Tokens([](qftools::WorldScript& s) {
                    // The record is this one integer followed by two runs of 32 flag tokens, 65
                    // tokens in all before the sentinel.
                    s.Int(1);
                    // Token i sets bit 31 - i. Token 0 is 3 and sets bit 31, token 1 is 2 and
                    // leaves bit 30 clear, and token 31 is 1 and sets bit 0, which makes
                    // 0x80000001.
                    for (int i = 0; i < 32; ++i) s.Int(i == 0 ? 3 : i == 1 ? 2 : i == 31 ? 1 : 0);
                    // The only odd token is number 5, so just bit 31 - 5 = 26 is set, which is
                    // 0x04000000. The 2s elsewhere are nonzero but count as clear.
                    for (int i = 0; i < 32; ++i) s.Int(i == 5 ? 3 : 2);
                  }),
                  binary);
    auto* item = Fresh<CECSimItem>("SimItem");
    // Starting with every bit set exposes a parse that only adds flags: the tokens with a clear
    // lowest bit would then leave stale bits behind.
    item->collisionGroups.allBits = 0xFFFFFFFFu;
    item->Parse(&reader.parser);
    EXPECT_EQ(reader.Next(), "next");
    EXPECT_EQ(item->excludeFromSimulation, 1);
    EXPECT_EQ(item->collisionGroups.allBits, 0x80000001u);
    EXPECT_TRUE(item->collisionGroups.corvid1);
    EXPECT_TRUE(item->collisionGroups.user16);
    EXPECT_EQ(item->excludedCollisionGroups.allBits, 0x04000000u);
    EXPECT_TRUE(item->excludedCollisionGroups.excludedFromCamera);
    item->Release();
  }
  // The body's flags stand between its other values where the record has them.
  const qftools::WsEntityClassRow& box = Row("SimBodyBox");
  Values values = DistinctValues(box);
  // Single flags are addressed in the value map by the flag word's name, a dot and the flag's
  // name. The 1, 3 and 2 used here show again that the lowest bit decides.
  values["bodyFlags.noGravity"].numbers = {1};
  values["bodyFlags.dynamicCreation"].numbers = {3};
  values["bodyFlags.disabled"].numbers = {2};
  values["box"].numbers = {10, 20, 30};
  qftools::WorldScript script;
  qftools::WriteEntityClassRecord(script, box, values);
  Reader reader(script.Word("next"), false);
  auto* b = static_cast<CECSimBodyBox*>(reader.parser.fGetNextEntityClass(1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reader.Next(), "next");
  EXPECT_TRUE(b->bodyFlags.noGravity);
  EXPECT_TRUE(b->bodyFlags.dynamicCreation);
  EXPECT_FALSE(b->bodyFlags.disabled);
  EXPECT_EQ(std::vector<float>(b->box, b->box + 4), (std::vector<float>{10, 20, 30, 1}));
  b->Release();
  // Unparsed: the box's origin at its centre, the round shapes' at their base; a system adds bounds and
  // a skeleton and its bodies move; the roller ball pushes with 100.
  auto* fresh = Fresh<CECSimBodyBox>("SimBodyBox");
  // These instances are never parsed, so what is checked below comes from the factory alone.
  auto* cylinder = Fresh<CECSimBodyCylinder>("SimBodyCylinder");
  auto* capsule = Fresh<CECSimSystemBuoyancyCapsule>("SimSystemBuoyancyCapsule");
  auto* system = Fresh<CECSimSystem>("SimSystem");
  auto* ball = Fresh<CECFuseRollerBall>("FuseRollerBall");
  EXPECT_EQ(fresh->boxBaseOrigin, 0);
  EXPECT_EQ(fresh->mass, 1.0f);
  EXPECT_EQ(cylinder->cylinderBaseOrigin, 1);
  EXPECT_EQ(capsule->capsuleBaseOrigin, 1);
  EXPECT_EQ(capsule->fluidDensity, 997.0f);
  // Bits 28 and 27 are the fourth and fifth flags counted from the top of the word. The next check
  // shows that they are addBounds and addSkeleton.
  EXPECT_EQ(system->systemFlags.allBits, 0x18000000u);
  EXPECT_TRUE(system->systemFlags.addBounds && system->systemFlags.addSkeleton);
  EXPECT_EQ(system->systemBodyFlags.allBits, 0x80000000u);
  EXPECT_EQ(system->animMassMultiplier, 100.0f);
  EXPECT_EQ(ball->thrust, 100.0f);
  for (CFEntityClass* c : {(CFEntityClass*)fresh, (CFEntityClass*)cylinder, (CFEntityClass*)capsule,
                           (CFEntityClass*)system, (CFEntityClass*)ball})
    c->Release();
}

// Two classes are given a CRC by hand and two rely on the one their factory sets, so both ways of
// naming an asset go through registration.
TEST_F(Registration, PlainTexturesAndActorsOfTheGameplayClassesAreRegisteredWhenNamed) {
  auto* sprite = Fresh<CECRefPointSprite>("Ref Point Sprite");
  auto* bursting = Fresh<CECBurstingEnemy>("Bursting Enemy");
  auto* shadow = Fresh<CECRefPointRoofTopShadow>("Ref Point RoofTop  Shadow");
  auto* satellite = Fresh<CECRoofTopSatellite>("RoofTop Satellite");
  sprite->texture.resourceCrc = 0x51u;
  shadow->shadowTexture.resourceCrc = 0x52u;
  // These two CRCs are factory defaults, checked before registration because the lookups further
  // down repeat the same numbers.
  EXPECT_EQ(bursting->bubbleTexture.resourceCrc, 0xe05c77ddu);
  EXPECT_EQ(satellite->destroyedMesh.resourceCrc, 0xd6ae76e7u);
  for (CFEntityClass* c : {(CFEntityClass*)sprite, (CFEntityClass*)bursting, (CFEntityClass*)shadow, (CFEntityClass*)satellite})
    c->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_EQ(sprite->texture.clientPtr, Texture(0x51u, 1));
  EXPECT_EQ(shadow->shadowTexture.clientPtr, Texture(0x52u, 1));
  EXPECT_EQ(bursting->bubbleTexture.clientPtr, Texture(0xe05c77ddu, 1));
  // The equalities above would also hold if both sides were null, so at least one client has to be
  // shown to exist.
  ASSERT_NE(sprite->texture.clientPtr, nullptr);
  // The satellite's mesh is looked up as an actor, unlike the three textures. The pointer is
  // asserted before it is compared, for the same reason as the sprite's.
  CFResourceClient* actor =
      feResourceHandler->FindResourceClientEx(0xd6ae76e7u, EFRESCLIENT_ACTOR, nullptr, 0, 0, EFDEPLOYLOCATION_DONT, 1, 1);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(satellite->destroyedMesh.clientPtr, actor);
  for (CFEntityClass* c : {(CFEntityClass*)sprite, (CFEntityClass*)bursting, (CFEntityClass*)shadow, (CFEntityClass*)satellite}) {
    // Clients are given back while the class that holds them is still alive, so this has to come
    // before the release.
    c->UnregisterResourceClients();
    c->Release();
  }
  // A CRC of 0 registers nothing; a class that leaves its assets to its node kind registers none.
  auto* bare = Fresh<CECRefPointRoofTopShadow>("Ref Point RoofTop  Shadow");
  bare->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_EQ(bare->shadowTexture.clientPtr, nullptr);
  bare->Release();
  auto* dome = Fresh<CECSkyDome>("Sky Dome");
  // Every layer gets a nonzero CRC, so the null clients below show that the class itself registers
  // nothing and not that there was nothing to register.
  for (_TFESkyDomeLayerPSD& layer : dome->layers) layer.mesh.resourceCrc = 0x53u;
  dome->RegisterResourceClients(nullptr, 0, 0);
  for (_TFESkyDomeLayerPSD& layer : dome->layers) EXPECT_EQ(layer.mesh.clientPtr, nullptr);
  dome->Release();
}

// Follows one client's reference count through 1, 2, 1 and 0, with a copied class in between that
// must not disturb it.
TEST_F(Registration, TheTrainGamesAnimationIsItsOwnAndARepeatedRegistrationTakesAReference) {
  // One class shared by two nodes and a copy of it: the nodes share one client, the copy has its own.
  auto* game = Fresh<CECTrainStopersMiniGame>("Train Stopers Mini Game");
  game->tobbleAnimResource.resourceCrc = 0x61u;
  game->RegisterResourceClients(nullptr, 0, 0);
  CFResourceClient* first = game->tobbleAnimResource.clientPtr;
  ASSERT_NE(first, nullptr);
  // Stands for the second node that shares the class. The client stays the same and its count
  // rises from 1 to 2, so each registration needs an unregistration of its own.
  game->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_EQ(game->tobbleAnimResource.clientPtr, first) << "no second client overwrites the first";
  EXPECT_EQ(first->refCount, 2);
  auto* copy = static_cast<CECTrainStopersMiniGame*>(game->ReplicateEntityClass());
  copy->CopyEntityClass(game);
  // The copied pointer is borrowed. The copy must register before it unregisters, or it would give
  // back a reference that belongs to the original.
  EXPECT_EQ(copy->tobbleAnimResource.clientPtr, first) << "copied without a reference";
  copy->RegisterResourceClients(nullptr, 0, 0);
  // Both classes name CRC 0x61, yet registering the copy replaces the borrowed pointer with a
  // different client.
  EXPECT_NE(copy->tobbleAnimResource.clientPtr, first);
  // The count is still 2: the copy neither took a reference on the borrowed client nor dropped
  // one.
  EXPECT_EQ(first->refCount, 2);
  copy->UnregisterResourceClients();
  game->UnregisterResourceClients();
  // The first of the two unregistrations lowers the count from 2 to 1, so the pointer has to stay
  // for the other node.
  EXPECT_EQ(game->tobbleAnimResource.clientPtr, first);
  game->UnregisterResourceClients();
  // The second unregistration gives back the last reference and clears the pointer. The saved
  // pointer first is not read after this point.
  EXPECT_EQ(game->tobbleAnimResource.clientPtr, nullptr);
  copy->Release();
  game->Release();
}
