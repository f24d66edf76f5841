// The pickup manager and the pickups: indices in fix-up order and the level record, the index past a
// kind's bits, the spawnable palette's limit, collection by the main character, the snapshot record
// and its refusal when cut short.
#include <string.h>

#include <string>
#include <vector>

#include "../Props/prop_support.h"
#include "Game/CGameProgress.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CPickupManager.h"
#include "LevelObjects/CPropPickup.h"
#include "LevelObjects/CRefPointSpritePickup.h"
#include "Player/CPropMainCharacter.h"
#include "qexp_SpritePickup.h"

namespace {

class Pickups : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    manager = g_globalData.m_pxPickupManager;
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(g_globalData.m_pxGameProgress, nullptr);
    g_globalData.m_pxGameProgress->ClearLevelPickupStatusToStartupState();
  }
  FP_CBitBlock& Bits(int type) {
    return g_globalData.m_pxGameProgress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[type];
  }
  void FixUp(CFWorldNode* node) {
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) node->PostLoadFixup(level, pass);
  }
  /// A placed prop pickup of the kind, shown, enabled and fixed up.
  CPropPickup* Prop(const char* name, int type, float x = 5000.0f) {  // away from the player
    CPropPickup* p = AddBare(new ("File", 0, 0x1001) CPropPickup(), name);
    CIECPropPickup* c = new ("File", 0, 0x1001) CIECPropPickup();
    c->pickupPSD.type = (EPSEPickupType)type;
    p->entityClass = c;
    p->nodeFlags.visible = p->nodeFlags.enabled = 1;
    if (p->transform) p->transform->position[0] = x;
    if (p->nextTransform) p->nextTransform->position[0] = x;
    FixUp(p);
    return p;
  }
  /// A spawnable sprite template of the kind (fixed up: it offers itself to the palette).
  CRefPointSpritePickup* Template(const char* name, int type) {
    CRefPointSpritePickup* p = AddBare(new ("File", 0, 0x1001) CRefPointSpritePickup(), name);
    CIECSpritePickup* c = new ("File", 0, 0x1001) CIECSpritePickup();
    c->pickupPSD.type = (EPSEPickupType)type;
    c->pickupPSD.spawnablePickup = 1;
    p->entityClass = c;
    p->nodeFlags.visible = p->nodeFlags.enabled = 1;
    FixUp(p);
    return p;
  }
  static std::vector<char> Record(CFWorldNode* node) {
    std::vector<char> buffer(64, 0);
    char* cursor = buffer.data();
    g_ppSaveDataPos = &cursor;
    node->UserFunction1(nullptr);
    g_ppSaveDataPos = nullptr;
    buffer.resize((size_t)(cursor - buffer.data()));
    return buffer;
  }
  static int ReadRecord(CFWorldNode* node, const std::vector<char>& record) {
    std::vector<char> copy = record;
    copy.resize(record.size() + 8);
    char* cursor = copy.data();
    g_ppSaveDataPos = &cursor;
    g_pSaveDataRecordEnd = copy.data() + record.size();
    const int result = node->UserFunction2(nullptr);
    g_pSaveDataRecordEnd = nullptr;
    g_ppSaveDataPos = nullptr;
    return result;
  }
  CPickupManager* manager = nullptr;
};

TEST_F(Pickups, PlacedPickupsOfAKindTakeIndicesInFixupOrderAndACollectedOneStaysGoneAfterARestore) {
  CPropPickup* first = Prop("first", EPSEPICKUP_TYPE_GENERAL_PICKUP);
  CPropPickup* second = Prop("second", EPSEPICKUP_TYPE_GENERAL_PICKUP);
  CPropPickup* other = Prop("other", EPSEPICKUP_TYPE_FUELCAN);
  EXPECT_EQ(first->m_nIndex, 0);
  EXPECT_EQ(second->m_nIndex, 1);
  EXPECT_EQ(other->m_nIndex, 0) << "each kind counts its own";
  EXPECT_EQ(manager->m_anPickupIndexCount[EPSEPICKUP_TYPE_GENERAL_PICKUP], 2);
  EXPECT_EQ(other->m_boHasShadow, 0) << "fuel cans draw no shadow";
  EXPECT_EQ(first->m_boHasShadow, 1);
  manager->PostScriptParse();
  EXPECT_EQ(first->m_list, &manager->m_xActivePickups);
  EXPECT_EQ(second->m_list, &manager->m_xActivePickups);

  // Collected: the bit clears and the next update takes it out of play.
  second->CollectPickup();
  EXPECT_FALSE(Bits(EPSEPICKUP_TYPE_GENERAL_PICKUP).IsBitSet(1));
  EXPECT_TRUE(Bits(EPSEPICKUP_TYPE_GENERAL_PICKUP).IsBitSet(0));
  manager->Update();
  EXPECT_EQ(second->m_list, &manager->m_xFreePickups);
  EXPECT_EQ(second->nodeFlags.visible, 0);
  EXPECT_EQ(second->nodeFlags.enabled, 0);

  // A restore reads each record back and sorts the pickup by its bit again.
  const std::vector<char> a = Record(first), b = Record(second);
  ASSERT_EQ(a.size(), 8u);
  manager->EnableAllPickups();
  EXPECT_EQ(second->nodeFlags.enabled, 1);
  EXPECT_EQ(ReadRecord(first, a), 1);
  EXPECT_EQ(ReadRecord(second, b), 1);
  EXPECT_EQ(first->m_list, &manager->m_xActivePickups);
  EXPECT_EQ(first->nodeFlags.visible, 1);
  EXPECT_EQ(second->m_list, &manager->m_xFreePickups);
  EXPECT_EQ(second->nodeFlags.visible, 0);
}

TEST_F(Pickups, APickupPastItsKindsBitsIsUnrecordedAndLoggedOnceInsteadOfNeverShowing) {
  testing::internal::CaptureStderr();
  std::vector<CPropPickup*> health;
  for (int i = 0; i < 6; ++i) health.push_back(Prop(("health" + std::to_string(i)).c_str(), EPSEPICKUP_TYPE_HEALTH));
  const std::string log = testing::internal::GetCapturedStderr();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(health[i]->m_nIndex, i);
  EXPECT_EQ(health[4]->m_nIndex, -1);
  EXPECT_EQ(health[5]->m_nIndex, -1);
  size_t first = log.find("more than 4 pickups of type 2");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("more than 4 pickups of type 2", first + 1), std::string::npos) << "logged once per kind";
  manager->PostScriptParse();
  EXPECT_EQ(health[4]->m_list, &manager->m_xActivePickups) << "it shows";
  EXPECT_EQ(health[4]->nodeFlags.visible, 1);
  health[4]->CollectPickup();  // collected without a bit: the record is untouched
  EXPECT_TRUE(Bits(EPSEPICKUP_TYPE_HEALTH).AreBitsSet(0, 3));
}

TEST_F(Pickups, TheSpawnablePaletteTakesOneTemplateAKindAndRefusesAFourthKind) {
  testing::internal::CaptureStderr();
  CRefPointSpritePickup* z = Template("z", EPSEPICKUP_TYPE_GENERAL_PICKUP);
  CRefPointSpritePickup* z2 = Template("z2", EPSEPICKUP_TYPE_GENERAL_PICKUP);
  Template("health", EPSEPICKUP_TYPE_HEALTH);
  Template("growl", EPSEPICKUP_TYPE_GROWL);
  CRefPointSpritePickup* fourth = Template("speed", EPSEPICKUP_TYPE_SPEED_BOOST);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(manager->m_nSpawningPickupTypes, 3);
  EXPECT_EQ(manager->m_apxSpawningPickupsPalette[0], z);
  EXPECT_EQ(manager->m_anMaxSpawningPickupsOfType[0], 32);
  EXPECT_EQ(z->nodeFlags.visible, 0) << "a template is hidden";
  EXPECT_EQ(z2->nodeFlags.visible, 1) << "a second template of a kind is ignored";
  EXPECT_NE(log.find("type 4 is refused"), std::string::npos) << log;
  EXPECT_EQ(fourth->m_list, nullptr);
  EXPECT_EQ(z->m_nIndex, -1) << "templates are never recorded";
  // Nothing of a kind without a palette entry is thrown.
  const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(manager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_FUELCAN, at, nullptr, 1.0f, 1.0f, 4, 1), nullptr);
}

TEST_F(Pickups, EachKindIsSavedAcrossVisitsOnlyForTheSleepySeeds) {
  for (int t = 0; t < PICKUP_NOOF_TYPES; ++t)
    EXPECT_EQ(CPickupManager::PickupIsSaved(t), t == EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE || t == EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL)
        << t;
}

TEST_F(Pickups, ACutShortRecordIsRefusedWithALoggedErrorAndChangesNothing) {
  CPropPickup* p = Prop("p", EPSEPICKUP_TYPE_GENERAL_PICKUP);
  manager->PostScriptParse();
  const std::vector<char> whole = Record(p);
  for (size_t n : {0u, 4u, 7u}) {
    const unsigned int flags = p->nodeFlags.allFlags;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(p, std::vector<char>(whole.begin(), whole.begin() + n)), 0) << n;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos);
    EXPECT_EQ(p->nodeFlags.allFlags, flags);
  }
}

}  // namespace
