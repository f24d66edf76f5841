// The generated classes' defaults, copies, blends, fix-ups and resource registration.
#include <math.h>

#include <map>

#include "ec_support.h"
#include "feCore/CFResource.h"
#include "feCore/CFResourceHandler.h"
#include "qexp_FleeingCrowdManager.h"
#include "qexp_MainCharacter.h"
#include "qexp_NPCExtra.h"
#include "qexp_SelectableCharacter.h"
#include "qexp_TestChild.h"
#include "qexp_TestClassWide.h"
#include "qexp_TestForms.h"
#include "qexp_TestNested.h"

using namespace ectest;

// Exercises the value handling of generated entity classes: defaults on creation, replicas and
// copies, blending, reference fix-up, and taking and giving back resource clients. A replica
// starts out empty, CopyEntityClass then fills it, and the client pointers it takes over carry no
// reference until the copy registers for itself. Registration is counted, so each
// RegisterResourceClients needs a matching UnregisterResourceClients before the client pointers
// are cleared. The Test classes cover forms that need a controlled case, such as private clients,
// class-wide values and nested records.
TEST_F(TemplateTest, FactoryInstancesHoldTheDefaultsAndReplicasNone) {
  CIECPropBase* prop = static_cast<CIECPropBase*>(EntityClassFactory_PropBase());
  EXPECT_TRUE(prop->classFlags.global);
  EXPECT_EQ(prop->envMapColour.r, 127);
  EXPECT_EQ(prop->envMapColour.b, 127);
  EXPECT_EQ(prop->envMapColour.a, 255);
  EXPECT_EQ(prop->zipatoneLevel, EPSEZIPATONE_LEVEL_NONE);
  // Checks the number behind the enumerator too, because this "none" is -1 and not 0, so a zeroed
  // instance would not mean the same.
  EXPECT_EQ((int)prop->zipatoneLevel, -1);
  EXPECT_EQ(prop->bounciness, 50.0f);
  EXPECT_EQ(prop->envMapTexture.resourceCrc, 0u);
  EXPECT_EQ(prop->envMapTexture.deployLocation, EFDEPLOYLOCATION_DONT);
  EXPECT_EQ(prop->alphaEdgeMax2, 127);
  // A replica is neither global nor initialised.
  CFEntityClass* replica = prop->ReplicateEntityClass();
  EXPECT_EQ(replica->classFlags.allFlags, 0u);
  EXPECT_EQ(replica->classEnum, EFENTITYCLASSID_PROP_BASE);
  // Zero here against 50 in the original shows that replication creates an instance of the same
  // class without running its defaults. Code that needs values must initialise the replica or copy
  // into it.
  EXPECT_EQ(static_cast<CECPropBase*>(replica)->bounciness, 0.0f);
  EXPECT_EQ(static_cast<CECPropBase*>(replica)->envMapColour.a, 0);
  replica->Release();
  prop->Release();

  auto* player = Fresh<CECMainCharacter>("Main Character");
  // Fresh gives a private instance, unlike the factory's global one above; the difference decides
  // later whether frReplicateEntityClass copies or shares.
  EXPECT_FALSE(player->classFlags.global);
  EXPECT_EQ(player->hurtSpeechChanceOfPlaying, 75);
  EXPECT_EQ(player->hitSpeechChanceOfPlaying, 50);
  EXPECT_EQ(player->allowStalling, 1);
  EXPECT_EQ(player->allowShooting, 1);
  EXPECT_EQ(player->softStepStyle, EPSECAMERAWOBBLESTYLE_VERTICAL);
  EXPECT_EQ(player->footprintFrame[5], 1);
  EXPECT_EQ(player->projectileType, EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1);
  player->Release();
  auto* extra = Fresh<CECNPCExtra>("NPC Extra");
  EXPECT_EQ(extra->subtitleColour.r, 100);
  EXPECT_EQ(extra->subtitleColour.a, 127);
  // The default speech is stored as the CRC of its name, with the attribute part left at 0.
  EXPECT_EQ(extra->greetSpeech.assetCRC, bkStringLwrCRC("02_glimmerback_to_the_rescue", 0));
  EXPECT_EQ(extra->greetSpeech.attributeCRC, 0u);
  EXPECT_EQ(extra->patrolStyle, EPSENPC_PATROL_TYPES_SPLINE);
  extra->Release();
  auto* selectable = Fresh<CECSelectableCharacter>("Selectable Character");
  EXPECT_STREQ(selectable->spawnWorld, "");
  EXPECT_EQ((int)selectable->pickupType, 9);  // EPSEPICKUP_TYPE_GROWL
  selectable->Release();
  // An override changes the inherited default of the child only.
  auto* child = Fresh<CECTestChild>("Test Child");
  auto* parent = Fresh<CECTestTemplate>("Test Template");
  EXPECT_EQ(child->count, 11);
  // The parent is created after the child, so this also shows that the child's override did not
  // leak into the parent's own default.
  EXPECT_EQ(parent->count, 7);
  EXPECT_EQ(child->engineFlags.allBits, 0x20000000u);
  EXPECT_EQ(child->gameFlags.second, 1u);
  EXPECT_STREQ(child->name, "abc");
  child->Release();
  parent->Release();
}

TEST_F(TemplateTest, ACopyTakesEveryValueButNoReferenceAndKeepsItsW) {
  auto* src = Fresh<CECTestTemplate>("Test Template");
  // The client starts with one reference, which belongs to this test and is given back by the last
  // Release.
  CFResource* client = new ("File", 0, 0x1001) CFResource(0, 0x1234u, EFRESCLIENT_ACTOR);
  src->mesh.resourceCrc = 0x1234u;
  src->mesh.clientPtr = client;
  src->position[0] = 8.0f;
  src->position[3] = 2.0f;
  src->count = 99;
  strcpy(src->name, "copy");
  auto* copy = static_cast<CECTestTemplate*>(src->ReplicateEntityClass());
  // Gives the copy a fourth component different from the source's 2, so it is clear below whether
  // copying overwrote it.
  copy->position[3] = 5.0f;
  copy->CopyEntityClass(src);
  EXPECT_EQ(copy->mesh.clientPtr, client);
  // The pointer was copied but the count stayed at 1: the copy only borrows the client.
  EXPECT_EQ(client->refCount, 1);
  EXPECT_EQ(copy->position[0], 8.0f);
  EXPECT_EQ(copy->position[3], 5.0f);
  EXPECT_EQ(copy->count, 99);
  EXPECT_STREQ(copy->name, "copy");
  // frReplicateEntityClass copies a private instance and shares a global one.
  CFEntityClass* replica = frReplicateEntityClass(src);
  // The source is private, so a separate object must come back, already filled with the source's
  // values.
  EXPECT_NE(replica, src);
  EXPECT_EQ(static_cast<CECTestTemplate*>(replica)->count, 99);
  replica->Release();
  // The copy never took a reference, so its borrowed pointer is dropped before it is released. The
  // source was also given its pointer by hand and is treated the same way.
  copy->mesh.clientPtr = nullptr;
  copy->Release();
  src->mesh.clientPtr = nullptr;
  src->Release();
  client->Release();
}

TEST_F(TemplateTest, BlendsFollowTheTypesRules) {
  auto* a = Fresh<CECMainCharacter>("Main Character");
  auto* b = Fresh<CECMainCharacter>("Main Character");
  auto* out = Fresh<CECMainCharacter>("Main Character");
  a->envMapAlpha = 10;
  b->envMapAlpha = 13;
  a->bounciness = 0.1f;
  b->bounciness = 0.7f;
  a->envMapColour = {0, 10, 100, 127};
  b->envMapColour = {127, 13, 0, 0};
  a->allowStalling = 0;
  b->allowStalling = 5;
  a->hurtSpeechChanceOfPlaying = 0;
  b->hurtSpeechChanceOfPlaying = 100;
  a->controlType = EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE;
  b->controlType = EPSEMAIN_CHARACTER_CONTROL_TYPE_DRIVING_QUILLFIN;
  // 7 and the skydive type occur in neither input, so finding them afterwards proves that the
  // target's values were kept and not taken from one side.
  out->allowStalling = 7;
  out->controlType = EPSEMAIN_CHARACTER_CONTROL_TYPE_SKYDIVE_QUILLFIN_FORWARD;
  const struct {
    float t;
    unsigned char alpha;
    unsigned char colourG;
    unsigned char hurt;
  } rows[] = {{0.0f, 10, 10, 0}, {1.0f, 13, 13, 100}, {0.5f, 11, 11, 50}, {0.25f, 10, 10, 25}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.t);
    out->BlendValues(a, b, r.t);
    EXPECT_EQ(out->envMapAlpha, r.alpha);
    EXPECT_EQ(out->envMapColour.g, r.colourG);
    EXPECT_EQ(out->hurtSpeechChanceOfPlaying, r.hurt);
    // t·b first, then one fused multiply-add.
    const float expected = fmaf(1.0f - r.t, 0.1f, r.t * 0.7f);
    // Compares the bytes, because the blend must match exactly and a tolerance would hide a
    // different order of rounding.
    EXPECT_EQ(memcmp(&out->bounciness, &expected, sizeof expected), 0) << out->bounciness << " " << expected;
    // Chars, enumerations and references keep this instance's values.
    EXPECT_EQ(out->allowStalling, 7);
    EXPECT_EQ(out->controlType, EPSEMAIN_CHARACTER_CONTROL_TYPE_SKYDIVE_QUILLFIN_FORWARD);
  }
  // The fused form differs from rounding both products for some values.
  bool differs = false;
  // Stops at the first pair of inputs for which the two formulas disagree. If there were none, the
  // exact comparison above could not tell them apart.
  for (int i = 1; i < 1000 && !differs; ++i) {
    const float x = 0.001f * (float)i, y = 3.0f / (float)i, t = 0.37f;
    const float fused = ecBlendFloat(x, y, t);
    const float rounded = (1.0f - t) * x + t * y;
    differs = memcmp(&fused, &rounded, sizeof fused) != 0;
  }
  EXPECT_TRUE(differs);
  a->Release();
  b->Release();
  out->Release();
  // A char noted as blended blends as a signed number, an int noted as not blended keeps its value.
  auto* p = Fresh<CECTestTemplate>("Test Template");
  auto* q = Fresh<CECTestTemplate>("Test Template");
  auto* r = Fresh<CECTestTemplate>("Test Template");
  // Halfway between -10 and 20 is 5, which comes out only if the negative level is read as signed.
  p->level = -10;
  q->level = 20;
  p->hold = 0;
  q->hold = 100;
  // The inputs would blend to 50, so a result of 3 can only be the target's own value.
  r->hold = 3;
  p->position[3] = q->position[3] = 1.0f;
  // Both inputs hold 1 in the fourth component, so any blend would give 1; the 4 must survive.
  r->position[3] = 4.0f;
  p->position[0] = 0.0f;
  q->position[0] = 10.0f;
  r->BlendValues(p, q, 0.5f);
  EXPECT_EQ(r->level, 5);
  EXPECT_EQ(r->hold, 3);
  EXPECT_EQ(r->position[0], 5.0f);
  EXPECT_EQ(r->position[3], 4.0f);
  p->Release();
  q->Release();
  r->Release();
}

TEST_F(TemplateTest, FixupResolvesInPassZeroOnly) {
  auto* c = Fresh<CECGameObject>("Game Object");
  // Serves only as a recognisable non-null address. The test compares it and does not read through
  // it.
  CFWorldNode* dummy = reinterpret_cast<CFWorldNode*>(&c->refCount);
  // Sets the CRC and the pointer together, so a pass that resolves the reference has to replace a
  // pointer that is already there.
  c->revolutionGraphicalEffect = {{0x1111u}, {dummy}, 0};
  c->decalSystem = {{0x2222u}, {dummy}, 0};
  // Later passes change nothing in the chain.
  c->PostLoadFixup(nullptr, 1);
  EXPECT_EQ(c->revolutionGraphicalEffect.nodePtr, dummy);
  EXPECT_EQ(c->decalSystem.nodePtr, dummy);
  // Pass 0 without a world resolves every reference to null.
  c->PostLoadFixup(nullptr, 0);
  EXPECT_EQ(c->revolutionGraphicalEffect.nodePtr, nullptr);
  EXPECT_EQ(c->decalSystem.nodePtr, nullptr);
  // Only the pointer is cleared. The CRC remains, so the reference still says which node it names.
  EXPECT_EQ(c->decalSystem.nodeCrc, 0x2222u);
  c->Release();
}


TEST_F(TemplateRegistration, EachRegistrationTakesAReferenceAndTheLastReleaseFreesTheClient) {
  // One class shared by three nodes: each node registers and unregisters it once.
  auto* shared = Fresh<CECMainCharacter>("Main Character");
  shared->envMapTexture.resourceCrc = 0xE0u;
  shared->stretchArmTexture.resourceCrc = 0x5Au;
  shared->flameEffectTexture2.resourceCrc = 0;
  // Three registrations on one instance stand for three nodes using it, and each adds a reference
  // instead of creating another client.
  for (int i = 0; i < 3; ++i) shared->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_TRUE(shared->classFlags.registered);
  // Looks the client up independently of the class, so the comparison below shows that the class
  // points at the registered client.
  CFResourceClient* texture = Texture(0xE0u, 0);
  CFResourceClient* plain = Texture(0x5Au, 1);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(shared->envMapTexture.clientPtr, texture);
  EXPECT_EQ(shared->stretchArmTexture.clientPtr, plain);
  EXPECT_EQ(texture->refCount, 3);
  // A CRC of 0 registers nothing.
  EXPECT_EQ(shared->flameEffectTexture2.clientPtr, nullptr);
  shared->UnregisterResourceClients();
  shared->UnregisterResourceClients();
  // After two of three releases the pointer must stay valid, because one node still uses the
  // class. Clearing it earlier would leave that node without its texture.
  EXPECT_EQ(shared->envMapTexture.clientPtr, texture);
  EXPECT_EQ(texture->refCount, 1);
  shared->UnregisterResourceClients();
  EXPECT_EQ(shared->envMapTexture.clientPtr, nullptr);
  EXPECT_EQ(shared->stretchArmTexture.clientPtr, nullptr);
  // The lookup coming back empty shows that the client itself is gone and not merely the class's
  // pointer to it.
  EXPECT_EQ(Texture(0xE0u, 0), nullptr);
  EXPECT_EQ(Texture(0x5Au, 1), nullptr);
  // The flag follows the count: it drops with the last unregistration, not with the first.
  EXPECT_FALSE(shared->classFlags.registered);
  shared->Release();
}

TEST_F(TemplateRegistration, TheCrowdsMeshesAndAnimationDataAreNotShared) {
  auto* crowd = Fresh<CECFleeingCrowdManager>("Fleeing Crowd Manager");
  // All three references name a resource, so the null clients below are the result of how these
  // fields are declared and not of a CRC of 0.
  for (TFAssetRef* mesh : {&crowd->meshMaleIdle, &crowd->meshFemaleFlee, &crowd->meshFatFlee}) mesh->resourceCrc = 0xAB;
  crowd->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_EQ(crowd->meshMaleIdle.clientPtr, nullptr);
  EXPECT_EQ(crowd->meshFatFlee.clientPtr, nullptr);
  // Registration leaves the reference itself alone: CRC and deploy location are still readable by
  // whatever loads the mesh.
  EXPECT_EQ(crowd->meshFatFlee.resourceCrc, 0xABu);
  EXPECT_EQ(crowd->meshFatFlee.deployLocation, EFDEPLOYLOCATION_DONT);
  crowd->Release();
  // Two references to the same animation data get a client each.
  TFAssetRef first = {0x77u, {nullptr}, EFDEPLOYLOCATION_DONT}, second = first;
  ecRegisterAssetRef(first, EECASSETKIND_ANIMATION, nullptr, 0, 0);
  ecRegisterAssetRef(second, EECASSETKIND_ANIMATION, nullptr, 0, 0);
  ASSERT_NE(first.clientPtr, nullptr);
  // Equal CRCs do not lead to sharing for this kind; each reference owns its client and must be
  // unregistered separately.
  EXPECT_NE(first.clientPtr, second.clientPtr);
  ecUnregisterAssetRef(first);
  ecUnregisterAssetRef(second);
  EXPECT_EQ(first.clientPtr, nullptr);
  EXPECT_EQ(second.clientPtr, nullptr);
}

TEST_F(TemplateRegistration, EachFormSharesOrKeepsItsClientAndARepeatedRegistrationTakesAReference) {
  // Two instances naming the same resources, then the first registered again (a second node of it).
  auto* one = Fresh<CECTestForms>("Test Forms");
  auto* two = Fresh<CECTestForms>("Test Forms");
  const struct {
    const char* form;
    // A pointer to member lets one table drive the same checks on any instance, as in
    // one->*r.field.
    TFAssetRef CECTestForms::*field;
    bool shared;
  } rows[] = {
      {"texture", &CECTestForms::texture, true},
      {"actor", &CECTestForms::actor, true},
      {"full texture", &CECTestForms::fullTexture, true},
      {"string table", &CECTestForms::stringTable, true},
      {"animating actor", &CECTestForms::animatingActor, true},
      {"camera actor", &CECTestForms::cameraActor, false},
      {"animation", &CECTestForms::animation, false},
      {"private texture", &CECTestForms::privateTexture, false},
      {"private string table", &CECTestForms::privateStringTable, false},
  };
  // All forms in both instances use the same CRC, so sharing or its absence comes from the form
  // alone.
  for (const auto& r : rows) (one->*r.field).resourceCrc = (two->*r.field).resourceCrc = 0xF0u;
  one->RegisterResourceClients(nullptr, 0, 0);
  two->RegisterResourceClients(nullptr, 0, 0);
  std::map<std::string, CFResourceClient*> first;
  // Remembers the clients of the first registration, to show that the second one keeps them and
  // does not replace them.
  for (const auto& r : rows) first[r.form] = (one->*r.field).clientPtr;
  one->RegisterResourceClients(nullptr, 0, 0);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.form);
    CFResourceClient* client = (one->*r.field).clientPtr;
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client, first[r.form]) << "a repeated registration keeps the client";
    EXPECT_EQ(client == (two->*r.field).clientPtr, r.shared);
    // A shared client counts two registrations from the first instance and one from the second,
    // which makes 3. A private client sees only the first instance's two.
    EXPECT_EQ(client->refCount, r.shared ? 3 : 2);
  }
  // A copy holds no reference of its own until its first registration makes its own clients.
  auto* copy = static_cast<CECTestForms*>(one->ReplicateEntityClass());
  // Takes over the client pointers of an instance that is already registered, which is the case
  // where a private form could wrongly go on using the original's client.
  copy->CopyEntityClass(one);
  copy->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_NE(copy->animation.clientPtr, one->animation.clientPtr);
  // The shared form ends up at the same client as before, now through a reference of the copy's
  // own.
  EXPECT_EQ(copy->texture.clientPtr, one->texture.clientPtr);
  // The first instance's two registrations give back its own clients, the last release freeing each.
  copy->UnregisterResourceClients();
  one->UnregisterResourceClients();
  one->UnregisterResourceClients();
  // Only the private forms are checked here, because the second instance still holds references to
  // the shared ones.
  for (const auto& r : rows)
    if (!r.shared) {
      EXPECT_EQ((one->*r.field).clientPtr, nullptr) << r.form;
    }
  // One registration, one release: this gives back the last reference to the shared clients.
  two->UnregisterResourceClients();
  for (const auto& r : rows) EXPECT_EQ((two->*r.field).clientPtr, nullptr) << r.form;
  for (CECTestForms* c : {one, two, copy}) c->Release();
}

TEST_F(TemplateRegistration, ADeployLocationOutsideTheKnownOnesRegistersNothing) {
  for (int deploy : {5, 7}) {
    SCOPED_TRACE(deploy);
    auto* c = Fresh<CECTestForms>("Test Forms");
    c->fullTexture.resourceCrc = c->animation.resourceCrc = 0xF1u;
    c->fullTexture.deployLocation = c->animation.deployLocation = (EFDeployLocation)deploy;
    // Captures the error output so that the report can be checked; refusing the location silently
    // would fail the test.
    testing::internal::CaptureStderr();
    c->RegisterResourceClients(nullptr, 0, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("deploy location"), std::string::npos);
    EXPECT_EQ(c->fullTexture.clientPtr, nullptr);
    EXPECT_EQ(c->animation.clientPtr, nullptr);
    // Must be harmless after a registration that produced no client, since callers pair the two
    // calls.
    c->UnregisterResourceClients();
    c->Release();
  }
}

TEST_F(TemplateTest, AClassWideValueIsSetByTheFirstInitialisationOnly) {
  auto* first = Fresh<CECTestClassWide>("Test Class Wide");
  EXPECT_EQ(CECTestClassWide::guideRadius, 500.0f);
  EXPECT_EQ(CECTestClassWide::sections, 9u);
  // Changes the shared value by hand, so that any later initialisation that sets it again would be
  // noticed.
  CECTestClassWide::guideRadius = 7.0f;
  auto* second = Fresh<CECTestClassWide>("Test Class Wide");
  // Initialises the second instance once more explicitly: neither creating it nor repeating the
  // call may bring back 500.
  second->InitEntityClass();
  EXPECT_EQ(CECTestClassWide::guideRadius, 7.0f);
  // The per-instance value still gets its default, so only the class-wide part is skipped.
  EXPECT_EQ(second->own, 1.5f);
  EXPECT_EQ(qftools::EntityClassRecord(Row("Test Class Wide"), {}).values.TokenCount(), 1) << "not in the record";
  first->Release();
  second->Release();
}

TEST_F(TemplateTest, ANestedRecordAndAnArrayOfThemAreReadCopiedAndBlendedMemberByMember) {
  const qftools::WsEntityClassRow& row = Row("Test Nested");
  // Three nested records, first, stages[0] and stages[1], take 10 tokens each, and the single
  // field after them makes 31.
  EXPECT_EQ(row.tokens, 3 * 10 + 1);
  const Values values = DistinctValues(row);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WorldScript s;
    qftools::WriteEntityClassRecord(s, row, values);
    Reader reader(s.Word("next"), binary);
    auto* c = static_cast<CECTestNested*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reader.parser.parseWarnings, 0);
    // The marker shows that reading stopped right after the last plain field, with no token of the
    // nested records left over.
    EXPECT_EQ(reader.Next(), "next");
    EXPECT_EQ(c->stages[1].size, values.at("stages[1].size").numbers[0]);
    EXPECT_EQ(c->stages[1].target.nodeCrc, (uint32_t)values.at("stages[1].target").numbers[0]);
    EXPECT_EQ(c->first.tint.a, (unsigned char)values.at("first.tint").numbers[3]);
    EXPECT_EQ(std::string(c->stages[0].label), values.at("stages[0].label").text);
    // This field follows the array, so it is right only if every nested record before it used
    // exactly its share of the tokens.
    EXPECT_EQ(c->after, (int)values.at("after").numbers[0]);
    auto* copy = static_cast<CECTestNested*>(c->ReplicateEntityClass());
    copy->CopyEntityClass(c);
    // Checks text in the last array element, since a copy that handled only the first element
    // would pass on stages[0].
    EXPECT_EQ(std::string(copy->stages[1].label), values.at("stages[1].label").text);
    auto* defaults = Fresh<CECTestNested>("Test Nested");
    EXPECT_EQ(defaults->stages[1].size, 1.0f);
    EXPECT_EQ(defaults->stages[0].tint.r, 127);
    EXPECT_EQ(defaults->first.hold, 3);
    // The copy already holds the values of c, so its own contents are the starting point for
    // members that do not blend.
    copy->BlendValues(defaults, c, 0.5f);
    EXPECT_FLOAT_EQ(copy->stages[1].size, 0.5f * (1.0f + c->stages[1].size));
    // The copy's value came from c through CopyEntityClass; the blend has neither mixed it nor
    // replaced it with the default of 3.
    EXPECT_EQ(copy->stages[1].hold, c->stages[1].hold) << "an unmarked member keeps its value";
    for (CFEntityClass* k : {(CFEntityClass*)c, (CFEntityClass*)copy, (CFEntityClass*)defaults}) k->Release();
  }
}
