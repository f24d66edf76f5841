// The reactive and breakable props' classes: their identities and parent chains, the destructible
// prop's defaults, the block's truncated copies, the stage fields of both kinds, and which stage
// meshes and textures each kind registers.
#include "ec_support.h"
#include "qexp_BlockObject.h"
#include "qexp_PropDestructableObject.h"
#include "qexp_ReactiveObjectBossFlasher.h"
#include "qexp_ReactiveObjectHeader.h"
#include "qexp_ReactiveObjectsManager.h"
#include "qexp_RoofTopBreakableWindow.h"
#include "qexp_SprintBlock.h"

using namespace ectest;

// Checks the reactive and breakable classes through the global class table, the defaults held
// there, blending between instances, and records read as text and as binary. The identity and
// default tests look at the shared instances in fGlobalEntityClasses, while the blending and
// registration tests make their own with Fresh and hand them back with Release. The record test
// expects values derived from each field's position, so a value that lands in the wrong field
// shows up. The registration test sets resource CRCs by hand and then looks at which client
// pointers were filled.
TEST_F(EntityClassTest, TheReactiveAndBreakableClassesHaveTheirIdentitiesAndParentChains) {
  const struct {
    const char* display;
    unsigned int runtime;  // the runtime class's CRC
    int id;
    unsigned int contents;
    std::vector<int> ancestors;  // nearest first
  } rows[] = {
      {"Reactive Object", bkStringCRC("CPropReactiveObject", 0), 240, 0xed3bde16, {333, 64}},
      {"Prop Destructable Object", bkStringCRC("CPropDestructionObject", 0), 165, 0xc48ce138, {240, 333, 64}},
      {"Reactive Object Boss Flasher", bkStringCRC("CPropReactiveObject", 0), 212, 0x5dbd6769, {240, 333, 64}},
      {"Reactive Object Header", 0, 326, 0xd65128ed, {}},
      {"Sprint Block", bkStringCRC("CPropSprintBlock", 0), 66, 0x6514ca57, {333, 64}},
      {"Block Object", bkStringCRC("CPropBlock", 0), 283, 0x496e212d, {333, 64}},
      {"Reactive Objects Manager", 0x773e305a, 76, 0, {}},
      {"RoofTop Breakable Window", bkStringCRC("CPropRoofTopBreakableWindow", 0), 106, 0xa2f1a457, {333, 64}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.display);
    CFEntityClass* c = fGlobalEntityClasses[r.id];
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->classIdent, r.display);
    // The class CRC comes from the display name through bkStringLwrCRC, while most runtime CRCs in
    // the table come from another name through bkStringCRC, so the two are not interchangeable.
    EXPECT_EQ(c->classCrc, bkStringLwrCRC(r.display, 0));
    EXPECT_EQ(c->runtimeCRC, r.runtime);
    EXPECT_EQ(c->classContentsCrc, r.contents);
    const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(r.display);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->classId, r.id);
    // Walks the whole id range instead of only the listed ancestors, so an extra parent fails too.
    // For the row with id 165 the answer must be 1 at 240, 333 and 64 and 0 at every other id, its
    // own included: a class is not its own parent.
    for (int id = 0; id < EFENTITYCLASSID_NOOF; ++id) {
      const bool ancestor = std::find(r.ancestors.begin(), r.ancestors.end(), id) != r.ancestors.end();
      ASSERT_EQ(c->HasParentClass((EFEntityClassId)id), ancestor ? 1 : 0) << id;
    }
  }
}

// Reads the shared global instances without changing or releasing them, since other code reaches
// the same objects through the table.
TEST_F(EntityClassTest, ADestructiblePropTakesItsDefaultsAndTheReactiveObjectsBeneath) {
  auto* d = static_cast<CECPropDestructableObject*>(fGlobalEntityClasses[EFENTITYCLASSID_PROP_DESTRUCTABLE_OBJECT]);
  const float spawnOffset[4] = {0.0f, 60.0f, 0.0f, 1.0f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(d->spawnOffset[k], spawnOffset[k]) << k;
  EXPECT_EQ(d->spawnAmount, 5);
  EXPECT_EQ((int)d->spawnPickupType, 1) << "EPSEPICKUP_TYPE_GENERAL_PICKUP";
  EXPECT_EQ(d->wobbleStyle, EPSECAMERAWOBBLESTYLE_RANDOM);
  EXPECT_EQ(d->wobbleAmplitude, 50.0f);
  EXPECT_EQ(d->spawnOutForce, 300.0f);
  EXPECT_EQ(d->spawnUpForce, 500.0f);
  // Ties the literal to its name first, so the next check shows that the default effect reference
  // holds the CRC of that name.
  EXPECT_EQ(bkStringLwrCRC("Warp In Effect", 0), 0xedc4ce5cu);
  EXPECT_EQ(d->collectedEffect.nodeCrc, 0xedc4ce5cu);
  EXPECT_EQ(d->destructionEffectOffset[3], 1.0f);
  // The reactive object's own defaults beneath.
  EXPECT_EQ(d->hitType.allBits, 0u);
  EXPECT_EQ(d->removeCollisionWhenDestroyed, 1);
  EXPECT_EQ(d->swayTime, 0.25f);
  EXPECT_EQ(d->swayMaxHits, 3);
  EXPECT_EQ(d->hitsMessageOffset[3], 1.0f);
  // Compares addresses, not values: the array element and the named field must be the same
  // storage, so that a loop over stageHits and code using stage5Hits see one number. Index 4 is
  // stage 5.
  EXPECT_EQ(&d->stageHits[4], &d->stage5Hits);
  EXPECT_EQ(&d->stageMesh[0], &d->stage1Mesh);
  auto* header = static_cast<CECReactiveObjectHeader*>(fGlobalEntityClasses[EFENTITYCLASSID_REACTIVE_OBJECT_HEADER]);
  EXPECT_EQ(header->objectID, EPSEREACTIVE_OBJECT_IDS_SKYSCRAPER_EXPLODE);
  EXPECT_EQ(&header->stageTexture[4], &header->stage5Texture);
  auto* sprint = static_cast<CECSprintBlock*>(fGlobalEntityClasses[EFENTITYCLASSID_SPRINT_BLOCK]);
  EXPECT_EQ(sprint->moveVelocity, 50.0f);
  EXPECT_EQ(sprint->onlyAllowForwardMovement, 0);
  auto* block = static_cast<CECBlockObject*>(fGlobalEntityClasses[EFENTITYCLASSID_BLOCK_OBJECT]);
  EXPECT_EQ(block->copies, 1);
}

TEST_F(EntityClassTest, BlocksAndStageHitsBlendByTheirTypes) {
  auto* a = Fresh<CECBlockObject>("Block Object");
  auto* b = Fresh<CECBlockObject>("Block Object");
  auto* out = Fresh<CECBlockObject>("Block Object");
  // The other input keeps its default of 1, which puts the halfway point at (1 + 4) / 2 = 2.5.
  b->copies = 4;
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->copies, 2) << "2.5 truncated";
  // The reactive object's stage hits are floats; the header's are levels, truncated.
  auto* r1 = Fresh<CECReactiveObject>("Reactive Object");
  auto* r2 = Fresh<CECReactiveObject>("Reactive Object");
  auto* r = Fresh<CECReactiveObject>("Reactive Object");
  r1->stage1Hits = 1.0f, r2->stage1Hits = 4.0f;
  // Halfway between 3 and 6 is 4.5, which the integer field stores as 4, while the float beside it
  // keeps its 2.5 whole.
  r1->swayMaxHits = 3, r2->swayMaxHits = 6;
  r->BlendValues(r1, r2, 0.5f);
  EXPECT_EQ(r->stage1Hits, 2.5f);
  EXPECT_EQ(r->swayMaxHits, 4);
  auto* h1 = Fresh<CECReactiveObjectHeader>("Reactive Object Header");
  auto* h2 = Fresh<CECReactiveObjectHeader>("Reactive Object Header");
  auto* h = Fresh<CECReactiveObjectHeader>("Reactive Object Header");
  h1->stage1Hits = 1, h2->stage1Hits = 4;
  h->BlendValues(h1, h2, 0.5f);
  EXPECT_EQ(h->stage1Hits, 2);
  // The casts give the braced list a single element type; without them the mixed pointer types
  // could not be deduced.
  for (CFEntityClass* c : {(CFEntityClass*)a, (CFEntityClass*)b, (CFEntityClass*)out, (CFEntityClass*)r1,
                           (CFEntityClass*)r2, (CFEntityClass*)r, (CFEntityClass*)h1, (CFEntityClass*)h2,
                           (CFEntityClass*)h})
    c->Release();
}

TEST_F(EntityClassTest, AReactiveObjectRecordReadsItsActionsAndEveryStageField) {
  const qftools::WsEntityClassRow& row = Row("Prop Destructable Object");
  const Values values = DistinctValues(row);
  const std::vector<std::string> fields = qftools::WsEntityClassFields(row);
  // Gives a field's position in the record, counted from 1. The expected values below are built
  // from it: a float's first number is the position plus 0.5, its second component the position
  // plus 1.5.
  auto k = [&](const char* name) { return (int)(std::find(fields.begin(), fields.end(), name) - fields.begin()) + 1; };
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WorldScript script;
    qftools::WriteEntityClassRecord(script, row, values);
    // The extra word after the record is a marker. If the class read one token too few or too
    // many, the next token would not be "next".
    Reader reader(script.Word("next"), binary);
    auto* c = static_cast<CECPropDestructableObject*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reader.parser.parseWarnings, 0);
    EXPECT_EQ(reader.Next(), "next") << "the record is read to its end";
    EXPECT_EQ(c->stage3Hits, k("stage3Hits") + 0.5f);
    EXPECT_EQ(c->stage5Mesh.resourceCrc, WordOf(k("stage5Mesh"), 0));
    EXPECT_EQ(c->destroyMesh.resourceCrc, WordOf(k("destroyMesh"), 0));
    EXPECT_EQ(c->spawnOffset[1], k("spawnOffset") + 1.5f);
    // The fourth component is not a position-based number like the second: it still holds the
    // default of 1.
    EXPECT_EQ(c->spawnOffset[3], 1.0f);
    EXPECT_EQ(c->collectedEffect.nodeCrc, WordOf(k("collectedEffect"), 0));
    // The field is a byte, so the expected number is narrowed in the same way before comparing.
    EXPECT_EQ(c->spawnAmount, (unsigned char)k("spawnAmount"));
    c->Release();
  }
}

TEST_F(Registration, TheReactiveObjectRegistersNoStageMeshAndTheHeaderOnlyThoseNamed) {
  auto* reactive = Fresh<CECReactiveObject>("Reactive Object");
  // The CRCs 0x100 to 0x104 are all nonzero, so a null client afterwards cannot be put down to an
  // empty reference.
  for (int i = 0; i < 5; ++i) reactive->stageMesh[i].resourceCrc = 0x100u + (unsigned int)i;
  reactive->destroyMesh.resourceCrc = 0x1FFu;
  reactive->RegisterResourceClients(nullptr, 0, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(reactive->stageMesh[i].clientPtr, nullptr) << i;
  EXPECT_EQ(reactive->destroyMesh.clientPtr, nullptr);
  // Unregistering has to cope with references that hold no client, as here, where registration
  // filled none.
  reactive->UnregisterResourceClients();
  reactive->Release();

  auto* header = Fresh<CECReactiveObjectHeader>("Reactive Object Header");
  // Zeros are placed differently in the two arrays: slot 0 has only a mesh, slot 1 only a texture
  // and slot 3 neither. A mix-up between mesh and texture slots would therefore show.
  const unsigned int meshes[5] = {0x201u, 0, 0x203u, 0, 0};
  const unsigned int textures[5] = {0, 0x302u, 0, 0, 0x305u};
  for (int i = 0; i < 5; ++i) header->stageMesh[i].resourceCrc = meshes[i], header->stageTexture[i].resourceCrc = textures[i];
  header->RegisterResourceClients(nullptr, 0, 0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(header->stageMesh[i].clientPtr != nullptr, meshes[i] != 0);
    EXPECT_EQ(header->stageTexture[i].clientPtr != nullptr, textures[i] != 0);
    // The guard is needed because the slots with CRC 0 have no client to look into.
    if (header->stageMesh[i].clientPtr) { EXPECT_EQ(header->stageMesh[i].clientPtr->clientType, EFRESCLIENT_ACTOR); }
  }
  ASSERT_NE(Texture(0x302u, 0), nullptr) << "a full texture client";
  header->UnregisterResourceClients();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(header->stageMesh[i].clientPtr, nullptr) << i;
  // The header held the only reference to this texture, so unregistering must also remove it from
  // the lookup, not just clear the header's pointer.
  EXPECT_EQ(Texture(0x302u, 0), nullptr);
  header->Release();
}
