// The generated classes' identities: names and their CRCs, ids, layouts, parent chains and the ids of
// the factory table.
#include <set>

#include "ec_support.h"
#include "qexp_CharacterSelectionController.h"
#include "qexp_CrombieTobbleCharacter.h"
#include "qexp_DreadedTobbleCharacter.h"
#include "qexp_FleeingCrowdManager.h"
#include "qexp_FleeingCrowdWaypoint.h"
#include "qexp_MainCharacter.h"
#include "qexp_BunletSplineNPC.h"
#include "qexp_NPCExtra.h"
#include "qexp_SelectableCharacter.h"
#include "qexp_SneakyBunletCharacter.h"

using namespace ectest;

// Spells out the parent chains by number and checks each class in the factory table and in the
// writer's schema, so a change on one side alone is caught.
TEST_F(EntityClassTest, EveryClassHasItsIdentityAndItsParentChain) {
  const struct {
    const char* display;
    // Not unique: the patrolling and the tall enemy share one runtime class, so a runtime CRC
    // cannot be used to find an entity class.
    const char* runtimeClass;
    int id;
    // Not unique either. The character and the sneaky bunlet share a value, as do the interactive
    // button and the save point, so it cannot stand in for the id.
    unsigned int contents;
    // Holds the whole chain, not just the direct parent: the windmill lists 356, 325, 333 and 64.
    // The checks look only for membership, so the order helps the reader and is not itself tested.
    std::vector<int> ancestors;  // nearest first
  } rows[] = {
      {"Prop Base", "CPropBase", 64, 0x03692348, {}},
      {"Game Object", "CPropGameObject", 333, 0xa2f1a457, {64}},
      {"Character", "CPropCharacter", 56, 0x0776bcf0, {333, 64}},
      {"Main Character", "CPropMainCharacter", 115, 0x426f6c0e, {56, 333, 64}},
      {"Bunlet Spline NPC", "CPropSplineBunletNPC", 350, 0x0475bf61, {56, 333, 64}},
      {"NPC Extra", "CPropNPCExtra", 86, 0x29ae0f28, {56, 333, 64}},
      {"Train Stopers Character", "CTrainStopersCharacter", 291, 0x6edca968, {56, 333, 64}},
      {"Dreaded Tobble Character", "CTrainStopersCharacter_DreadedTobble", 375, 0xef40646b, {291, 56, 333, 64}},
      {"Crombie Tobble Character", "CTrainStopersCharacter_CrombieTobble", 309, 0x46578367, {291, 56, 333, 64}},
      {"Selectable Character", "CPropSelectableCharacter", 328, 0x97bd3ed4, {333, 64}},
      {"Fleeing Crowd Manager", "CFleeingCrowdManager", 148, 0x32b3727e, {}},
      {"Fleeing Crowd Waypoint", "CFleeingCrowdWaypoint", 376, 0x9b5c7e5e, {}},
      {"Character Selection Controller", "CCharacterSelectionController", 332, 0xc4acc057, {}},
      {"Sneaky Bunlet Character", "CPropSneakyBunlet", 70, 0x0776bcf0, {56, 333, 64}},
      {"SneakySneaky Manager", "CSneakySneakyController", 139, 0xce17ab92, {}},
      {"Wakey Shakey Manager", "CWakeyShakeyController", 57, 0x0e2dd943, {}},
      {"Wakey Shakey Tower", "CWakeyShakeyTower", 58, 0xbce1acd5, {333, 64}},
      {"Interactive Object", "CPropInteractiveObject", 159, 0x49870143, {333, 64}},
      {"Interactive Bounce Button", "CPropInteractiveBounceButton", 110, 0x2ec975f9, {159, 333, 64}},
      {"Interactive Button", "CPropInteractiveButton", 361, 0xc07a1dd1, {159, 333, 64}},
      {"Interactive Spawn Button", "CPropInteractiveSpawnButton", 374, 0xa790a49f, {361, 159, 333, 64}},
      {"Interactive Save Point", "CPropInteractiveSavePoint", 242, 0xc07a1dd1, {361, 159, 333, 64}},
      {"Interactive Bounce Peg", "CPropInteractiveBouncePeg", 147, 0x27bb65d2, {159, 333, 64}},
      {"Blowable Object", "CPropBlowableObject", 69, 0x39f9dfa7, {159, 333, 64}},
      {"Motion Controlled Object", "CPropMotionControlledObject", 284, 0x536dfbdf, {333, 64}},
      {"Object Mover", "CPropObjectMover", 325, 0xb64c0404, {333, 64}},
      {"Power Generator", "CPropPowerGenerator", 356, 0x36775b50, {325, 333, 64}},
      {"Windmill", "CPropWindmill", 257, 0xebbf1ee6, {356, 325, 333, 64}},
      {"Hit Charger", "CPropHitCharger", 101, 0xcdba5ba8, {356, 325, 333, 64}},
      {"Platform Enemy", "CPropPlatformEnemy", 188, 0x43f45944, {56, 333, 64}},
      {"Patrolling Enemy", "CPropPatrollingEnemy", 96, 0xbb5126f0, {188, 56, 333, 64}},
      {"Tall Enemy", "CPropPatrollingEnemy", 342, 0xbb5126f0, {96, 188, 56, 333, 64}},
      {"Enemy Attachment", "CPropEnemyAttachment", 215, 0xa2f1a457, {333, 64}},
      {"Hazard", "CPropHazard", 216, 0x61290f26, {333, 64}},
      {"Anim Hazard", "CPropAnimHazard", 261, 0x043d14f0, {216, 333, 64}},
      {"Net Copters Anim Hazard", "CPropNetCopterAnimHazard", 98, 0x2712709b, {261, 216, 333, 64}},
      {"Trip Anim Hazard", "CPropTripAnimHazard", 104, 0x52b5b332, {261, 216, 333, 64}},
      {"Pylon Hazard", "CPropPylonEffectHazard", 168, 0xe9899ca1, {196, 216, 333, 64}},
      {"Smart Door", "CPropSmartDoor", 178, 0xe1922984, {333, 64}},
      {"SmartDoorHelper", "CSmartDoorHelper", 358, 0x00000000, {}},
      {"Turret Group", "CTurretGroup", 208, 0xac9141df, {}},
      {"Armoured Enemy", "CPropArmouredEnemy", 226, 0x58780a3e, {96, 188, 56, 333, 64}},
      {"Bursting Enemy", "CPropBurstingEnemy", 364, 0xe15a2bf4, {96, 188, 56, 333, 64}},
      {"Ramming Enemy", "CPropRammingEnemy", 90, 0xf84d433a, {188, 56, 333, 64}},
      {"Spitting Enemy", "CPropSpittingEnemy", 105, 0x803490c2, {188, 56, 333, 64}},
      {"Tethered Enemy", "CPropTetheredEnemy", 71, 0x428f82a0, {188, 56, 333, 64}},
      {"Melee Enemy Armour", "CPropMeleeEnemyArmour", 116, 0x351e697d, {333, 64}},
  };
  // Pins both hash functions to known results. The loop below computes its expected CRCs with
  // these same functions, so without fixed numbers a change to a hash could pass unnoticed.
  EXPECT_EQ(bkStringLwrCRC("Prop Base", 0), 0x0bfa5fb0u);
  EXPECT_EQ(bkStringCRC("CPropBase", 0), 0x7b6eea8bu);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.display);
    // The table is indexed directly by class id, and the instance is borrowed from it, so it is
    // not released here.
    CFEntityClass* c = fGlobalEntityClasses[r.id];
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->classIdent, r.display);
    EXPECT_EQ(c->classCrc, bkStringLwrCRC(r.display, 0));
    EXPECT_EQ(c->runtimeCRC, bkStringCRC(r.runtimeClass, 0));
    EXPECT_EQ(c->classEnum, r.id);
    EXPECT_EQ(c->classContentsCrc, r.contents);
    EXPECT_TRUE(c->classFlags.global);
    // The writer's row names the same class.
    const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(r.display);
    // The schema is searched by display name, so a null here means that the writer could not
    // produce a record for a class the game knows.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->classId, r.id);
    // Compared with the instance's CRC, which was itself checked against the runtime name above,
    // so all three agree.
    EXPECT_EQ(row->runtimeCRC, c->runtimeCRC);
    EXPECT_EQ(row->contentsCRC, r.contents);
    // Ancestors answer 1, the class itself and the others 0.
    for (int id = 0; id < EFENTITYCLASSID_NOOF; ++id) {
      // The class's own id is not in its list, so the search also demands a 0 for the class
      // itself.
      const bool ancestor = std::find(r.ancestors.begin(), r.ancestors.end(), id) != r.ancestors.end();
      ASSERT_EQ(c->HasParentClass((EFEntityClassId)id), ancestor ? 1 : 0) << id;
    }
  }
  // The rows use bare numbers. These checks tie the enum's names to them, so renumbering the enum
  // cannot go unseen.
  EXPECT_EQ(EFENTITYCLASSID_PROP_BASE, 64);
  EXPECT_EQ(EFENTITYCLASSID_MAIN_CHARACTER, 115);
  EXPECT_EQ(fGlobalEntityClasses[EFENTITYCLASSID_MAIN_CHARACTER]->HasParentClass(EFENTITYCLASSID_PROP_BASE), 1);
  // A class is not its own parent. Code that wants "this class or one derived from it" has to
  // compare the id as well.
  EXPECT_EQ(fGlobalEntityClasses[EFENTITYCLASSID_PROP_BASE]->HasParentClass(EFENTITYCLASSID_PROP_BASE), 0);
}

// Goes through the whole table instead of a list of known classes, then compares the number found
// with what the schemas predict, so an unexpected registration fails as well as a missing one.
TEST_F(EntityClassTest, EveryRegisteredClassStandsAtItsOwnId) {
  // The game's classes and the tests' own together: each instance of
  // the table carries the id it stands at, and no two share a name.
  EXPECT_EQ(EFENTITYCLASSID_NOOF, 379);
  // Maps each name's CRC to the id that first used it, so that a clash can report the other id.
  std::map<unsigned int, int> names;
  int registered = 0;
  for (int id = 0; id < EFENTITYCLASSID_NOOF; ++id) {
    CFEntityClass* c = fGlobalEntityClasses[id];
    // Gaps are allowed: an id without a class is skipped and not counted.
    if (!c) continue;
    ++registered;
    // The falling leaves' second id holds the falling-leaves class itself, under its own id and name.
    if (id == EFENTITYCLASSID_AUTUMN_LEAVES) {
      // This slot has already been counted but must skip the checks below. Its instance carries
      // another id, and its name would be recorded twice and reported as a clash.
      EXPECT_EQ(c->classEnum, EFENTITYCLASSID_FALLING_LEAVES_EFFECT);
      continue;
    }
    EXPECT_EQ(c->classEnum, id) << c->classIdent;
    // emplace leaves an existing entry untouched, so on a clash the lookup in the message still
    // gives the earlier id.
    EXPECT_TRUE(names.emplace(c->classCrc, id).second) << c->classIdent << " shares its name with " << names[c->classCrc];
    CFEntityClass* found = frGetEntityClass(c->classCrc, 0);
    // Finding the class by its name must lead back to the very instance in the table, not to a
    // copy of it.
    EXPECT_EQ(found, c) << c->classIdent;
    // The lookup hands out a reference that must be given back, unlike the pointer read straight
    // from the table.
    if (found) found->Release();
  }
  // The NULL class, every class of the schema, the falling leaves' second id, and the tests' own classes
  // at the ids that no class of the schema holds.
  std::set<int> schemaIds;
  // The ids are gathered in a set, which drops repeats. The size comparison further down relies on
  // that.
  for (const qftools::WsEntityClassRow& row : qftools::WsEntityClassSchema()) schemaIds.insert(row.classId);
  int extra = 0;
  // Adds 1 for a test class only when its id is not in the schema. One that uses a schema id fills
  // the same slot and would otherwise be counted twice.
  for (const qftools::WsEntityClassRow& row : TestRows()) extra += !schemaIds.count(row.classId);
  // The two single ones are the NULL class and the second falling-leaves slot. With 10 schema ids
  // and 3 extra test classes, for example, the table would have to hold 1 + 10 + 1 + 3 = 15
  // instances.
  EXPECT_EQ(registered, 1 + (int)schemaIds.size() + 1 + extra);
  // Equal sizes mean that no id was dropped as a repeat, so each schema row has an id to itself.
  EXPECT_EQ(schemaIds.size(), qftools::WsEntityClassSchema().size()) << "one row per id";
  // A class at an id another holds is refused; the same class may be added again.
  EXPECT_FALSE(frAddEntityClassDescriptor(EFENTITYCLASSID_PROP_BASE, "Some Other Class", EntityClassFactory_GameObject));
  // The name is given in lower case and is still accepted as the class that holds the id, in line
  // with the name CRC, which ignores case.
  EXPECT_TRUE(frAddEntityClassDescriptor(EFENTITYCLASSID_PROP_BASE, "prop base", EntityClassFactory_PropBase));
}
