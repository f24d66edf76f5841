// A world script whose nodes carry generated entity classes: the records are read whole, each later
// record from its own place, and the nodes' fix-up resolves the classes' references against the world.
#include <algorithm>

#include "class_rows.h"
#include "../WorldRuntime/load_support.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "qexp_Conversation.h"
#include "qexp_GameObject.h"
#include "qexp_PropDestructableObject.h"
#include "classCatalogueWorld.h"
#include "worldScriptWriterEntityClasses.h"

namespace {

// Loads small script worlds whose nodes carry entity class records and checks what the loader made
// of them. A test fills the class tables first, then builds a WsWorld from schema rows and field
// values and hands it to NewWorld and Load, in text form and mostly in binary as well. The results
// are read back through the fixture's world pointer: the parse status, the warnings, nodes looked
// up by the CRC of their name, and the class object on each node. A loop pass ends by deleting the
// world and clearing the pointer, so that the next pass starts from none.
class ClassWorld : public worldtest::LoadTest {};

using ectest::ClassRow;

// The catalogue test reads this table: the display name finds a row in the schema, while the id
// and the ancestors decide whether the class is a render state block or one that a plain node
// carries.
const ClassRow kPresentation[] = {
#include "presentationClassRows.inc"
};

}  // namespace

TEST_F(ClassWorld, ANodesClassResolvesANodeASectorOrNothing) {
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow("Game Object");
  ASSERT_NE(row, nullptr);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WsWorld w = worldtest::SmallWorld();
    std::map<std::string, qftools::WsFieldValue> values;
    // A reference is written as the CRC of the lower-cased name it points to. Values travel as
    // doubles, which hold every 32-bit number exactly, so the CRC arrives with no bit lost. "Lamp"
    // has to be a node of SmallWorld and "East" a sector, or the resolving checks below fail.
    values["revolutionGraphicalEffect"].numbers = {(double)bkStringLwrCRC("Lamp", 0)};
    values["decalSystem"].numbers = {(double)bkStringLwrCRC("East", 0)};
    values["shadowScale"].numbers = {2.5};
    qftools::WsNode crate;
    crate.keyword = "node";
    crate.name = "Crate";
    crate.entityClass = qftools::EntityClassRecord(*row, values);
    // The copy brings the keyword along; the name and the record are then replaced.
    qftools::WsNode barrel = crate;
    barrel.name = "Barrel";
    // Only this entry changes, and only after the crate's record was made. The crate therefore
    // still refers to Lamp, while the barrel gets Nowhere together with the same decalSystem and
    // shadowScale.
    values["revolutionGraphicalEffect"].numbers = {(double)bkStringLwrCRC("Nowhere", 0)};
    barrel.entityClass = qftools::EntityClassRecord(*row, values);
    w.sectors[0].nodes.push_back(crate);
    w.sectors[0].nodes.push_back(barrel);
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    CFWorldNode* lamp = world->FindNodeByCrc(bkStringLwrCRC("Lamp", 0), nullptr, 1);
    CFWorldNode* crateNode = world->FindNodeByCrc(bkStringLwrCRC("Crate", 0), nullptr, 1);
    CFWorldNode* barrelNode = world->FindNodeByCrc(bkStringLwrCRC("Barrel", 0), nullptr, 1);
    // The lamp must be found before it is compared with. If it were null, the check of Node()
    // against it would pass for a reference that was never resolved.
    ASSERT_TRUE(lamp && crateNode && barrelNode);
    // The cast gives null when the node has no class or one of another type, so the assertion
    // after it covers both.
    auto* c = dynamic_cast<CECGameObject*>(crateNode->entityClass);
    auto* b = dynamic_cast<CECGameObject*>(barrelNode->entityClass);
    ASSERT_TRUE(c && b);
    // 2.5 has an exact float form, so an exact comparison holds in the text pass as well as in the
    // binary one.
    EXPECT_EQ(c->shadowScale, 2.5f);
    EXPECT_EQ(c->revolutionGraphicalEffect.Node(), lamp);
    // A reference may land on a sector in place of a node. Sector() then returns it and Node()
    // returns null, so code that asks only for the node sees such a reference as empty.
    ASSERT_NE(c->decalSystem.Sector(), nullptr);
    EXPECT_EQ(c->decalSystem.Node(), nullptr);
    // No node or sector is called Nowhere. The load has still succeeded by this point, so an
    // unresolved reference is not an error of the parse: it leaves a null pointer that users of
    // the class must expect.
    EXPECT_EQ(b->revolutionGraphicalEffect.nodePtr, nullptr);
    delete world;
    world = nullptr;
  }
}

TEST_F(ClassWorld, ADestructiblePropsCollectedEffectResolvesToTheWarpInEffectOrNothing) {
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow("Prop Destructable Object");
  ASSERT_NE(row, nullptr);
  for (bool withEffect : {true, false}) {
    SCOPED_TRACE(withEffect ? "with the effect" : "without");
    qftools::WsWorld w = worldtest::SmallWorld();
    qftools::WsNode crate;
    crate.keyword = "node";
    crate.name = "Crate";
    std::map<std::string, qftools::WsFieldValue> values;
    // The record carries every field: the reference is written as the class's default.
    values["collectedEffect"].numbers = {(double)0xedc4ce5cu};
    crate.entityClass = qftools::EntityClassRecord(*row, values);
    w.sectors[0].nodes.push_back(crate);
    // The effect is pushed after the crate that refers to it. The reference thus points forward,
    // to a node that comes later in the sector, and can only be resolved once the nodes exist.
    if (withEffect) {
      qftools::WsNode warp;
      warp.keyword = "node";
      warp.name = "Warp In Effect";
      w.sectors[0].nodes.push_back(warp);
    }
    NewWorld(w, false);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    CFWorldNode* crateNode = world->FindNodeByCrc(bkStringLwrCRC("Crate", 0), nullptr, 1);
    ASSERT_NE(crateNode, nullptr);
    auto* c = dynamic_cast<CECPropDestructableObject*>(crateNode->entityClass);
    ASSERT_NE(c, nullptr);
    // The lookup uses the number and not the name, which ties the two together: with the effect
    // present, the node named "Warp In Effect" must answer to this CRC, and without it no other
    // node of the world may.
    CFWorldNode* warp = world->FindNodeByCrc(0xedc4ce5cu, nullptr, 1);
    EXPECT_EQ(warp != nullptr, withEffect);
    // One comparison serves both passes: the effect's node in the first, null in the second. The
    // line above it makes sure that null is not accepted when the effect is there.
    EXPECT_EQ(c->collectedEffect.Node(), warp);
    delete world;
    world = nullptr;
  }
}

TEST_F(ClassWorld, AWorldNamingEachPresentationClassOnceLoadsWithoutAWarning) {
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  // These go into the renderStates of an advanced node, while the names in the second list go into
  // the entityClass of a plain node. A name put in the wrong list would be written to the wrong
  // place in the script.
  const char* const blocks[] = {"BaseRenderStateBlock",   "CustomRenderStateBlock",      "PropRenderStateBlock",
                                "SkyboxRenderStateBlock", "EffectRenderStateBlock",      "SpriteBatchRenderStateBlock",
                                "OverlayRenderStateBlock", "Shadow Decal System RSB"};
  // The last entry has to stay the Rev E3 sector, because the end of the test looks up the last
  // node made and expects that class's id.
  const char* const others[] = {"Room Base",           "SoundSector",          "Pause Menu Sector",
                                "Pause Menu Screen Sector", "Credits World Sector", "Dynamic Collision Node",
                                "Static Collision Node", "Limited Collision Node", "Root Collision Node",
                                "Normal Sector",         "World Sector",           "Transition Sector",
                                "L3 Transition Sector",  "L4 Transition Sector",   "L7 Transition Sector",
                                "L8 Transition Sector",  "Rev E3 Transition Sector"};
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WsWorld w = worldtest::SmallWorld();
    // The counter runs on through both loops and is not reset between them. The 8 blocks become
    // Drawn0 to Drawn7 and the 17 others Plain8 to Plain24, so n ends at 25 and the last node is
    // found as "Plain" with n - 1, which is Plain24.
    int n = 0;
    auto record = [](const char* display) {
      const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(display);
      EXPECT_NE(row, nullptr) << display;
      return qftools::EntityClassRecord(*row, {});
    };
    for (const char* display : blocks) {
      qftools::WsNode node;
      node.keyword = "advancednode";
      node.name = "Drawn" + std::to_string(n++);
      node.advanced.renderStates = record(display);
      w.sectors[0].nodes.push_back(node);
    }
    for (const char* display : others) {
      qftools::WsNode node;
      node.keyword = "node";
      node.name = "Plain" + std::to_string(n++);
      node.entityClass = record(display);
      w.sectors[0].nodes.push_back(node);
    }
    NewWorld(w, binary);
    Load();
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->parseWarnings, 0);
    CFWorldNode* last = world->FindNodeByCrc(bkStringLwrCRC(("Plain" + std::to_string(n - 1)).c_str(), 0), nullptr, 1);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->entityClass, nullptr);
    EXPECT_EQ(last->entityClass->classEnum, EFENTITYCLASSID_REV_E3_TRANSITION_SECTOR);
    delete world;
    world = nullptr;
  }
}

TEST_F(ClassWorld, AWorldNamingEachClassOfAPlainNodeOnceLoadsWithoutAWarning) {
  // The loader's own test classes stand at ids of the game's classes: the game's classes alone here.
  frClearEntityClassDescriptors();
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  // Every class of the schema that a plain node carries, the gameplay classes among them, each once:
  // the engine's default classes and the sectors have their own places.
  std::vector<const qftools::WsEntityClassRow*> rows;
  for (const qftools::WsEntityClassRow& r : qftools::WsEntityClassSchema()) {
    // The name test matches a substring anywhere and minds the case: "SoundSector" and "Pause Menu
    // Screen Sector" are both skipped. "Room Base" has no such word in it, so only its id decides.
    if (r.classId <= 51 || std::string(r.display).find("Sector") != std::string::npos) continue;
    // Rows are kept by address, so the schema must stay where it is until both passes are over.
    rows.push_back(&r);
  }
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WsWorld w = worldtest::SmallWorld();
    for (size_t i = 0; i < rows.size(); ++i) {
      qftools::WsNode node;
      node.keyword = "node";
      // The index in the name links node and row: Kind5 carries rows[5]. The checks after the load
      // rebuild the name from the same index, so the list must not be reordered between the two
      // loops.
      node.name = "Kind" + std::to_string(i);
      node.entityClass = qftools::EntityClassRecord(*rows[i], {});
      w.sectors[0].nodes.push_back(node);
    }
    NewWorld(w, binary);
    Load();
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->parseWarnings, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i]->display);
      CFWorldNode* node = world->FindNodeByCrc(bkStringLwrCRC(("Kind" + std::to_string(i)).c_str(), 0), nullptr, 1);
      ASSERT_NE(node, nullptr);
      ASSERT_NE(node->entityClass, nullptr);
      EXPECT_EQ(node->entityClass->classEnum, rows[i]->classId);
      EXPECT_EQ(node->entityClass->runtimeCRC, rows[i]->runtimeCRC);
    }
    delete world;
    world = nullptr;
  }
}

TEST_F(ClassWorld, TheCatalogueOfEveryPresentationClassLoadsWithEveryNodeAndNoWarning) {
  // The loader's own test classes stand at the engine overlays' ids: the game's classes alone here.
  frClearEntityClassDescriptors();
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  std::vector<const qftools::WsEntityClassRow*> blocks, classes;
  std::vector<int> order;  // the class id of each node, in node order
  for (const ClassRow& r : kPresentation) {
    const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(r.display);
    ASSERT_NE(row, nullptr) << r.display;
    // A class counts as a block if it has one of the two ids or has the base block among its
    // ancestors. The count is used as a truth value, so one match is enough.
    const bool block = r.id == EFENTITYCLASSID_BASERENDERSTATEBLOCK || r.id == EFENTITYCLASSID_CUSTOMRENDERSTATEBLOCK ||
                       std::count(r.ancestors.begin(), r.ancestors.end(), (int)EFENTITYCLASSID_BASERENDERSTATEBLOCK);
    (block ? blocks : classes).push_back(row);
  }
  // The order must be blocks first and then classes, each in table order, since that is how the
  // nodes of the catalogue world are numbered. The ids are gathered once, as both passes build the
  // same world.
  for (const auto* row : blocks) order.push_back(row->classId);
  for (const auto* row : classes) order.push_back(row->classId);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    NewWorld(qftools::ClassCatalogueWorld(blocks, classes), binary);
    Load();
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->parseWarnings, 0);
    for (size_t n = 0; n < order.size(); ++n) {
      // The number continues from one group into the next. With 3 blocks, for example, the names
      // are Drawn0 to Drawn2 and then Plain3, and order[3] is the id of classes[0].
      const bool block = n < blocks.size();
      const std::string name = (block ? "Drawn" : "Plain") + std::to_string(n);
      CFWorldNode* node = world->FindNodeByCrc(bkStringLwrCRC(name.c_str(), 0), nullptr, 1);
      ASSERT_NE(node, nullptr) << name;
      // For a block only the node's presence is checked; the entityClass checks below are for
      // plain nodes.
      if (block) continue;
      ASSERT_NE(node->entityClass, nullptr) << name;
      EXPECT_EQ(node->entityClass->classEnum, order[n]) << name;
    }
    delete world;
    world = nullptr;
  }
}

TEST_F(ClassWorld, AWorldNamingEachCameraPlayerConversationLightAndSoundClassOnceLoadsWithoutAWarning) {
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const char* const displays[] = {
      "DefaultVantorSecurityCamera", "DefaultVantorTrackingCamera", "DefaultVantorFollowCamera",
      "DefaultVantorPlayer1stPerson", "DefaultVantorPlayer3rdPerson", "Camera Base", "Chase Camera",
      "Driving Camera", "Spline Camera", "Camera 2_5D", "LAN Camera", "Rail Camera", "Cutscene Camera",
      "Transition Camera", "Band Camera", "Ref Point Cutscene Camera", "DefaultSHLightSourceIrradianceMap",
      "DefaultSHLightSourceIrradianceVolume", "DefaultSHLightSourceSphericalFunction",
      "DefaultSHLightSourceSkyModel", "DefaultSHLightSourceEnvironmentMap", "DefaultSoundEmitter",
      "DefaultAudioStreamEmitter", "FootStep Sound Header", "Conversation", "Conversation Speakers Header",
      "Standard Conversation Speakers Header", "Conversation Override Header", "Speech Manager Header",
      "Ref Point Cutscene Actor", "Speech Manager", "Conversation Override", "Second Cutscene Room"};
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WsWorld w = worldtest::SmallWorld();
    int n = 0;
    for (const char* display : displays) {
      const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(display);
      // An unknown name ends the test here, before the row is dereferenced, and the message tells
      // which one it was.
      ASSERT_NE(row, nullptr) << display;
      qftools::WsNode node;
      node.keyword = "node";
      node.name = "Named" + std::to_string(n++);
      node.entityClass = qftools::EntityClassRecord(*row, {});
      w.sectors[0].nodes.push_back(node);
    }
    NewWorld(w, binary);
    Load();
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->parseWarnings, 0);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(displays[i]);
      CFWorldNode* node = world->FindNodeByCrc(bkStringLwrCRC(("Named" + std::to_string(i)).c_str(), 0), nullptr, 1);
      ASSERT_NE(node, nullptr);
      ASSERT_NE(node->entityClass, nullptr);
      // Here the text a class holds as its own identifier is compared, not its id. It must equal
      // the schema's display name to the letter, including the underscore in "Camera 2_5D".
      EXPECT_STREQ(node->entityClass->classIdent, displays[i]);
    }
    delete world;
    world = nullptr;
  }
}

TEST_F(ClassWorld, AConversationFindsTheStandardSpeakerSettingsWhenTheWorldHasThem) {
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow("Conversation");
  ASSERT_NE(row, nullptr);
  for (bool withSettings : {true, false}) {
    SCOPED_TRACE(withSettings ? "with the settings node" : "without");
    qftools::WsWorld w = worldtest::SmallWorld();
    qftools::WsNode talk;
    talk.keyword = "node";
    talk.name = "Talk";
    // The class's own default names the settings: the record carries it as the script writer wrote it.
    std::map<std::string, qftools::WsFieldValue> values;
    values["standardSpeakers"].numbers = {(double)bkStringLwrCRC("Standard Speaker Settings", 0)};
    talk.entityClass = qftools::EntityClassRecord(*row, values);
    w.sectors[0].nodes.push_back(talk);
    // The settings node comes after the conversation, so this too is a reference to a later node.
    // It is a plain node with no class of its own, which is enough for the reference to resolve.
    if (withSettings) {
      qftools::WsNode settings;
      settings.keyword = "node";
      settings.name = "Standard Speaker Settings";
      w.sectors[0].nodes.push_back(settings);
    }
    NewWorld(w, false);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    CFWorldNode* node = world->FindNodeByCrc(bkStringLwrCRC("Talk", 0), nullptr, 1);
    ASSERT_NE(node, nullptr);
    auto* c = dynamic_cast<CECConversation*>(node->entityClass);
    ASSERT_NE(c, nullptr);
    CFWorldNode* expected =
        withSettings ? world->FindNodeByCrc(bkStringLwrCRC("Standard Speaker Settings", 0), nullptr, 1) : nullptr;
    // Without this check a failed lookup would give null, and an unresolved reference would then
    // compare equal to it.
    if (withSettings) { ASSERT_NE(expected, nullptr); }
    EXPECT_EQ(c->standardSpeakers.Node(), expected);
    delete world;
    world = nullptr;
  }
}
