// The pickup manager and the pickups: indices in fix-up order and the level record, the index past a
// kind's bits, the spawnable palette's limit, collection by the main character, the snapshot record
// and its refusal when cut short, and a thrown sprite's stop or bounce on the ground.
#include <string.h>

#include <string>
#include <vector>

#include "../Props/prop_support.h"
#include "Game/CGameProgress.h"
#include "Game/UtilSaveStream.h"
#include "Effects/CEffectManager.h"
#include "Effects/CEffectPoolManager.h"
#include "LevelObjects/CPickupManager.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_EffectPoolManagerHeader.h"
#include "LevelObjects/CPropPickup.h"
#include "LevelObjects/CPropLevelObjectivePickup.h"
#include "LevelObjects/CRefPointSpritePickup.h"
#include "LevelObjects/CRefPointObjectiveSpritePickup.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/GameSectorNodes.h"
#include "Game/UtilMaths.h"
#include "bMaths/quat.h"
#include "qexp_WorldSector.h"
#include <algorithm>
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "qexp_SpritePickup.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "qfsimworld.h"
#include "feCore/CFSystem.h"
#include "feCore/CFMovingTransform.h"
#include <math.h>
#include "qfscriptcalllog.h"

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
  CRefPointSpritePickup* sprite = AddBare(new ("File", 0, 0x1001) CRefPointSpritePickup(), "sprite");
  sprite->entityClass = new ("File", 0, 0x1001) CIECSpritePickup();
  sprite->nodeFlags.visible = sprite->nodeFlags.enabled = 1;
  FixUp(sprite);
  manager->PostScriptParse();
  for (CFWorldNode* node : {static_cast<CFWorldNode*>(p), static_cast<CFWorldNode*>(sprite)}) {
    const std::vector<char> whole = Record(node);
    ASSERT_EQ(whole.size(), 8u);
    for (size_t n : {0u, 4u, 7u}) {
      const unsigned int flags = node->nodeFlags.allFlags;
      testing::internal::CaptureStderr();
      EXPECT_EQ(ReadRecord(node, std::vector<char>(whole.begin(), whole.begin() + n)), 0) << n;
      EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos);
      EXPECT_EQ(node->nodeFlags.allFlags, flags);
    }
  }
}

TEST_F(Pickups, TheObjectivePropPickupsRecordBringsBackItsPositionAndIsRefusedCutShortThere) {
  CPropLevelObjectivePickup* star = AddBare(new ("File", 0, 0x1001) CPropLevelObjectivePickup(), "star");
  star->entityClass = new ("File", 0, 0x1001) CIECPropLevelObjectivePickup();
  star->nodeFlags.visible = star->nodeFlags.enabled = 1;
  Place(star, 120.0f, -40.0f, 3000.0f);
  FixUp(star);
  manager->PostScriptParse();
  const std::vector<char> whole = Record(star);
  ASSERT_EQ(whole.size(), 16u) << "the flags, the regeneration countdown and a short vector";
  Place(star, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(ReadRecord(star, whole), 1);
  EXPECT_EQ(star->nextTransform->position[0], 120.0f);
  EXPECT_EQ(star->nextTransform->position[1], -40.0f);
  EXPECT_EQ(star->nextTransform->position[2], 3000.0f);
  // Cut short at the position, the record is refused before anything of it is applied: the pickup
  // keeps its flags, its countdown and its place.
  for (size_t n : {8u, 12u, 15u}) {
    SCOPED_TRACE(n);
    Place(star, 0.0f, 0.0f, 0.0f);
    star->ShowNode(0);
    star->m_fTimeToRegenerate = 3.5f;
    const unsigned int flags = star->nodeFlags.allFlags;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(star, std::vector<char>(whole.begin(), whole.begin() + n)), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short at its position"), std::string::npos);
    EXPECT_EQ(star->nextTransform->position[0], 0.0f) << "no position read";
    EXPECT_EQ(star->nodeFlags.allFlags, flags) << "the flags are not applied";
    EXPECT_EQ(star->nodeFlags.visible, 0u);
    EXPECT_EQ(star->m_fTimeToRegenerate, 3.5f);
  }
}

}  // namespace

namespace {

/// The pickup tests with a player at the origin whose profile collects within 100 and takes an
/// attracted pickup within 40, and copies of sprite pickups made by their node factory.
class Collection : public Pickups {
 protected:
  void SetUp() override {
    Pickups::SetUp();
    if (!frFindNodeFactory(bkStringCRC("CRefPointSpritePickup", 0)))
      frRegisterNodeFactory("CRefPointSpritePickup",
                            []() -> CFWorldNode* { return new ("File", 0, 0x1001) CRefPointSpritePickup(); });
    hero = g_globalData.m_axMainCharacters[0];
    ASSERT_NE(hero, nullptr);
    Place(hero, 0, 0, 0);
    hero->m_xControlProfile.m_fPickupCollectRadius = 100.0f;
    hero->m_xControlProfile.m_fPickupAttractedRadius = 40.0f;
    hero->m_xControlProfile.m_fStartingHealth = 5.0f;
    hero->m_fHealth = 5.0f;
  }
  CPropPickup* At(const char* name, int type, float x, float y = 0.0f, float z = 0.0f) {
    CPropPickup* p = Prop(name, type);
    Place(p, x, y, z);
    return p;
  }
  bool Collected(CPickup* p) { return !Bits(p->m_eType).IsBitSet((unsigned int)p->m_nIndex); }
  CRefPointSpritePickup* Pool(int type, int amount) {
    CRefPointSpritePickup* t = Template("pool", type);
    t->nodeClassNameCrc = bkStringCRC("CRefPointSpritePickup", 0);
    static_cast<CECSpritePickup*>(t->entityClass)->pickupPSD.spawnableAmount = (unsigned char)amount;
    manager->m_anMaxSpawningPickupsOfType[0] = amount;
    manager->PostScriptParse();
    return t;
  }
  CPropMainCharacter* hero = nullptr;
};

TEST_F(Collection, EachGameTypeCollectsWithinTheProfilesRadiiAndThePlatformAttractsFirst) {
  const struct {
    const char* what;
    EPSEGameType game;
    float distance;
    bool attracted, collected;
  } cases[] = {
      {"platform, within the collect radius: attracted", EPSEGAMETYPE_PLATFORM, 60.0f, true, false},
      {"2.5D the same", EPSEGAMETYPE_2_5D_PLATFORM, 60.0f, true, false},
      {"driving: taken at once", EPSEGAMETYPE_DRIVING, 60.0f, false, true},
      {"flying: taken at once", EPSEGAMETYPE_FLYING, 60.0f, false, true},
      {"platform, out of reach", EPSEGAMETYPE_PLATFORM, 150.0f, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hero->m_eCurrentGameType = c.game;
    CPropPickup* p = At(("z" + std::to_string(n++)).c_str(), EPSEPICKUP_TYPE_GENERAL_PICKUP, c.distance);
    manager->TestCollection(p);
    EXPECT_EQ(p->m_boCollecting != 0, c.attracted);
    EXPECT_EQ(Collected(p), c.collected);
    if (c.attracted) {
      manager->TestCollection(p);
      EXPECT_FALSE(Collected(p)) << "still beyond the attracted radius";
      Place(p, 30.0f, 0, 0);
      manager->TestCollection(p);
      EXPECT_TRUE(Collected(p)) << "within the attracted radius";
    }
  }
}

TEST_F(Collection, AnAttractedPickupIsTakenWithinTheAttractedRadiusOfTheBodyItIsDrawnTo) {
  // A body standing 85 above the character's feet, as a capsule on its lower end does: the attraction
  // draws the pickup there, so the attracted radius counts from there, not from the feet.
  _TBBody body;
  memset(&body, 0, sizeof body);
  const float centre[4] = {0.0f, 85.0f, 0.0f, 1.0f};
  memcpy(body.position, centre, sizeof centre);
  hero->body = &body;
  hero->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  CPropPickup* z = At("z", EPSEPICKUP_TYPE_GENERAL_PICKUP, 60.0f);
  manager->TestCollection(z);
  ASSERT_EQ(z->m_boCollecting, 1);
  const struct {
    const char* what;
    float x, y;
    bool collected;
  } rows[] = {{"at the feet, 85 below the body", 0.0f, 0.0f, false},
              {"beside the body, beyond the radius", 50.0f, 85.0f, false},
              {"at the body, where the attraction ends", 0.0f, 89.0f, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Place(z, r.x, r.y, 0.0f);
    manager->TestCollection(z);
    EXPECT_EQ(Collected(z), r.collected);
  }
  hero->body = nullptr;
}

TEST_F(Collection, TheCollectedEffectStartsOnThePickupAndGoesWithThePlayerTheAppearEffectStaysWithThePickup) {
  // Each effect is the only copy of its pool in the level's effect manager.
  CEffectManager* own = nullptr;
  if (!g_globalData.m_pxEffectManager) g_globalData.m_pxEffectManager = own = new ("File", 0, 0x1001) CEffectManager();
  CFWorldNode* appearBefore = g_globalData.m_pxPickupAppearEffect;
  std::vector<CEffectPoolManager*> added;
  auto pooled = [&](const char* name) {
    CFWorldNodeEffect* effect = AddBare(new ("File", 0, 0x1001) CFWorldNodeEffect(), name);
    effect->effectFlags = FEFFECTFLAG_FINISHED;
    effect->nodeFlags.visible = effect->nodeFlags.enabled = 0;
    CEffectPoolManager* pools = AddBare(new ("File", 0, 0x1001) CEffectPoolManager(), (std::string(name) + "pool").c_str());
    pools->noofRows = 1;
    pools->rows = new ("File", 0, 0x1001) CFEntityClass*[1];
    CECEffectPoolManagerHeader* row = new ("File", 0, 0x1001) CIECEffectPoolManagerHeader();
    row->effect.nodeCrc = effect->crc;
    row->poolSize = 1;
    pools->rows[0] = row;
    pools->PostLoadFixup(level, fFirstFixupPassNumber);
    added.push_back(pools);
    return effect;
  };
  CFWorldNodeEffect* sparkle = pooled("sparkle");
  CFWorldNodeEffect* warp = pooled("warp");
  CPropPickup* z = At("z", EPSEPICKUP_TYPE_GENERAL_PICKUP, 300.0f, 20.0f, 40.0f);
  static_cast<CECPropPickup*>(z->entityClass)->pickupPSD.collectedEffect.nodePtr = sparkle;
  CPropPickup* plain = At("plain", EPSEPICKUP_TYPE_GENERAL_PICKUP, 600.0f);
  manager->PostScriptParse();

  plain->CollectPickup();
  EXPECT_EQ(sparkle->nodeFlags.visible, 0) << "a pickup without a collected effect starts none";
  z->CollectPickup();
  EXPECT_EQ(sparkle->nodeFlags.visible, 1) << "started";
  EXPECT_EQ(sparkle->transform->position[0], 300.0f) << "where the pickup was";
  EXPECT_EQ(sparkle->transform->position[1], 20.0f);
  EXPECT_EQ(sparkle->transform->position[2], 40.0f);
  EXPECT_EQ(sparkle->parent, static_cast<CFWorldNode*>(hero)) << "it goes with the player";

  z->Appear();
  EXPECT_EQ(warp->nodeFlags.visible, 0) << "no appear effect in the level: none started";
  g_globalData.m_pxPickupAppearEffect = warp;
  z->Appear();
  EXPECT_EQ(warp->nodeFlags.visible, 1);
  EXPECT_EQ(warp->transform->position[0], 300.0f);
  EXPECT_EQ(warp->parent, static_cast<CFWorldNode*>(z)) << "it stays with the pickup";

  g_globalData.m_pxPickupAppearEffect = appearBefore;
  for (CEffectPoolManager* pools : added) g_globalData.m_pxEffectManager->RemovePoolManager(pools);
  if (own) {
    g_globalData.m_pxEffectManager = nullptr;
    delete own;
  }
}

TEST_F(Collection, AHealthPickupIsNeitherAttractedNorCollectedAtFullHealth) {
  hero->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  CPropPickup* h = At("health", EPSEPICKUP_TYPE_HEALTH, 60.0f);
  manager->TestCollection(h);
  EXPECT_EQ(h->m_boCollecting, 0);
  hero->m_eCurrentGameType = EPSEGAMETYPE_DRIVING;
  manager->TestCollection(h);
  EXPECT_FALSE(Collected(h)) << "taken by nobody: the character refuses it";
  hero->m_fHealth = 3.0f;
  manager->TestCollection(h);
  EXPECT_TRUE(Collected(h));
  EXPECT_EQ(hero->m_fHealth, 4.0f);
}

TEST_F(Collection, TheGiantAttractsFrom1800HorizontallyAndCollectsWithin840) {
  CIECMainCharacter* giant = new ("File", 0, 0x1001) CIECMainCharacter();
  giant->mainCharacterPSD.controlType = EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL;
  hero->entityClass = giant;
  hero->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  CPropPickup* far = At("far", EPSEPICKUP_TYPE_GIANT_Z_PICKUP, 1850.0f);
  CPropPickup* high = At("high", EPSEPICKUP_TYPE_GIANT_Z_PICKUP, 1700.0f, 5000.0f);
  manager->TestCollection(far);
  EXPECT_EQ(far->m_boCollecting, 0) << "beyond 1800";
  manager->TestCollection(high);
  EXPECT_EQ(high->m_boCollecting, 1) << "height does not count for the attraction";
  manager->TestCollection(high);
  EXPECT_FALSE(Collected(high));
  Place(high, 800.0f, 0, 0);
  manager->TestCollection(high);
  EXPECT_TRUE(Collected(high)) << "within 840";
}

TEST_F(Collection, TheNearestTargetSkipsPickupsOffTheForwardDirectionAndThoseAlreadyFlyingIn) {
  CFTransform* at = hero->transform;
  // The arms reach along the transform's forward vector turned by a half turn: -z here.
  CPropPickup* ahead = At("ahead", EPSEPICKUP_TYPE_GENERAL_PICKUP, 0.0f, 0.0f, -100.0f);
  CPropPickup* aside = At("aside", EPSEPICKUP_TYPE_GENERAL_PICKUP, 60.0f, 0.0f, -40.0f);  // 56 degrees off
  CPropPickup* flying = At("flying", EPSEPICKUP_TYPE_GENERAL_PICKUP, 0.0f, 0.0f, -30.0f);
  flying->m_boCollecting = 1;
  At("behind", EPSEPICKUP_TYPE_GENERAL_PICKUP, 0.0f, 0.0f, 20.0f);
  CPickup* target = nullptr;
  const float d = manager->GetNearestPickupTarget(&target, at, 200.0f);
  EXPECT_EQ(target, ahead);
  EXPECT_NEAR(d, 100.0f, 10.0f);
  (void)aside;
  EXPECT_EQ(manager->GetNearestPickupTarget(&target, at, 50.0f), -1.0f) << "only the flying one is that near";
  EXPECT_EQ(target, nullptr);
}

TEST_F(Collection, APoolOfFiveAskedForEightThrowsFiveOrEightWithAlwaysCreate) {
  Pool(EPSEPICKUP_TYPE_GENERAL_PICKUP, 5);
  ASSERT_EQ(manager->m_axFreeSpawningPickups[0].GetNumEntries(), 5);
  const float where[4] = {0.0f, 500.0f, 0.0f, 1.0f}, up[4] = {0.0f, 60.0f, 0.0f, 1.0f};
  CPickup* first = manager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, where, nullptr, up, 8, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager->m_axActiveSpawningPickups[0].GetNumEntries(), 5);
  EXPECT_EQ(manager->m_axFreeSpawningPickups[0].GetNumEntries(), 0);
  EXPECT_EQ(first->m_nIndex, -1) << "pool copies are never recorded";
  EXPECT_EQ(first->m_delayBeforePickupAllowed, 0.5f);
  EXPECT_EQ(first->m_bMoving, 1);
  Util_CListEntry* oldest = manager->m_axActiveSpawningPickups[0].GetFirst();
  CPickup* again = manager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, where, nullptr, up, 8, 1);
  EXPECT_EQ(static_cast<Util_CListEntry*>(again), oldest) << "the oldest in play is thrown again";
  EXPECT_EQ(manager->m_axActiveSpawningPickups[0].GetNumEntries(), 5);
}

TEST_F(Collection, ARingOfFourLeavesAtQuarterTurnsAndAThrownPickupWaitsHalfASecond) {
  Pool(EPSEPICKUP_TYPE_GENERAL_PICKUP, 4);
  const float where[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  manager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, where, nullptr, 300.0f, 120.0f, 4, 0);
  std::vector<CRefPointSpritePickup*> thrown;
  for (Util_CListEntry* e = manager->m_axActiveSpawningPickups[0].GetFirst(); e && thrown.size() < 4;
       e = manager->m_axActiveSpawningPickups[0].GetNext(e))
    thrown.push_back(static_cast<CRefPointSpritePickup*>(static_cast<CPickup*>(e)));
  ASSERT_EQ(thrown.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const float* a = thrown[i]->movingTransform->velocityPer60th;
    const float* b = thrown[(i + 1) % 4]->movingTransform->velocityPer60th;
    EXPECT_NEAR(a[1], 2.0f, 1e-5f) << "the up force per sixtieth";
    EXPECT_NEAR(sqrtf(a[0] * a[0] + a[2] * a[2]), 5.0f, 1e-4f);
    EXPECT_NEAR(a[0] * b[0] + a[2] * b[2], 0.0f, 1e-3f) << "a quarter turn to the next";
  }
  // Thrown at the player: not collectable during its first 0.5 s.
  hero->m_eCurrentGameType = EPSEGAMETYPE_DRIVING;
  for (CRefPointSpritePickup* p : thrown) p->m_boIgnoreAllCollision = 1, p->m_bMoving = 0;
  CFSystem::deltaTSeconds = 0.1f;
  for (int frame = 0; frame < 4; ++frame) manager->Update();
  EXPECT_EQ(manager->m_axActiveSpawningPickups[0].GetNumEntries(), 4) << "0.4 s: none taken";
  manager->Update();
  manager->Update();
  manager->Update();
  EXPECT_EQ(manager->m_axActiveSpawningPickups[0].GetNumEntries(), 0) << "taken and back in the pool";
  EXPECT_EQ(manager->m_axFreeSpawningPickups[0].GetNumEntries(), 4);
}

}  // namespace

namespace {

int Logged(const std::string& text) {
  int n = 0;
  for (const std::string& line : g_scriptCallLog.calls) n += line.find(text) != std::string::npos;
  return n;
}

TEST_F(Collection, PoolsStopAtOneHundredCopiesWithALoggedWarning) {
  CRefPointSpritePickup* a = Template("a", EPSEPICKUP_TYPE_GENERAL_PICKUP);
  CRefPointSpritePickup* b = Template("b", EPSEPICKUP_TYPE_HEALTH);
  for (CRefPointSpritePickup* t : {a, b}) t->nodeClassNameCrc = bkStringCRC("CRefPointSpritePickup", 0);
  manager->m_anMaxSpawningPickupsOfType[0] = manager->m_anMaxSpawningPickupsOfType[1] = 60;
  testing::internal::CaptureStderr();
  manager->PostScriptParse();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(manager->m_axFreeSpawningPickups[0].GetNumEntries(), 60);
  EXPECT_EQ(manager->m_axFreeSpawningPickups[1].GetNumEntries(), 40);
  EXPECT_NE(manager->m_apxSpawningPickups[99], nullptr);
  EXPECT_NE(log.find("hold at most 100"), std::string::npos) << log;
}

TEST_F(Collection, ACollectedRegeneratingPickupComesBackAfterItsTimeWhereItsAttractionStarted) {
  hero->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  CPropPickup* p = At("regen", EPSEPICKUP_TYPE_FUELCAN, 60.0f);
  p->m_fRegenerationTime = 1.0f;
  manager->PostScriptParse();
  EXPECT_EQ(p->m_list, &manager->m_xRegeneratingPickups) << "brought in by its first update";
  CFSystem::deltaTSeconds = 0.25f;
  manager->Update();
  EXPECT_EQ(p->m_list, &manager->m_xActivePickups);
  EXPECT_EQ(p->nodeFlags.visible, 1);
  manager->TestCollection(p);  // the attraction starts here, at 60
  ASSERT_EQ(p->m_boCollecting, 1);
  Place(p, 30.0f, 0, 0);
  manager->TestCollection(p);
  ASSERT_EQ(p->m_bDestroy, 1);
  manager->Update();
  EXPECT_EQ(p->m_list, &manager->m_xRegeneratingPickups);
  EXPECT_EQ(p->nodeFlags.visible, 0);
  EXPECT_EQ(p->transform->position[0], 60.0f) << "back where the attraction started";
  // The frame that takes it out of play already counts down its first 0.25 s.
  for (int i = 0; i < 2; ++i) manager->Update();
  EXPECT_EQ(p->m_list, &manager->m_xRegeneratingPickups) << "0.75 s";
  manager->Update();
  EXPECT_EQ(p->m_list, &manager->m_xActivePickups) << "1 s: back";
  EXPECT_EQ(p->nodeFlags.visible, 1);
}

TEST_F(Collection, AFuelCanBobsSeventyAboutItsHeightOthersSpinAndAlphaFadesInFrom250To650) {
  CPropPickup* can = At("can", EPSEPICKUP_TYPE_FUELCAN, 0.0f, 100.0f, 0.0f);
  CPropPickup* z = At("z", EPSEPICKUP_TYPE_GENERAL_PICKUP, 0.0f, 100.0f, 0.0f);
  for (CPropPickup* p : {can, z}) {
    p->m_fOriginalHeight = 100.0f, p->m_fBobOffset = 0.0f;
    p->pollFlags.visibleThisFrame = 1;
  }
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 400; ++i) {
    CFSystem::timeRunningSeconds = (float)i * 0.01f;
    can->UpdatePickup();
    z->UpdatePickup();
    low = std::min(low, can->nextTransform->position[1]);
    high = std::max(high, can->nextTransform->position[1]);
    EXPECT_EQ(z->nextTransform->position[1], 100.0f);
  }
  EXPECT_NEAR(low, 30.0f, 0.1f);
  EXPECT_NEAR(high, 170.0f, 0.1f);
  CFSystem::timeRunningSeconds = 0.4f;
  z->UpdatePickup();
  float expected[4];
  bmVanillaQuatYRotation(expected, 1.0f);  // 2.5 rad/s for 0.4 s
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(z->nextTransform->orientation[k], expected[k], 1e-5f);
  proptest::StillActor actor;
  z->actorResource = &actor;
  const struct {
    float distance, alpha;
  } fades[] = {{100.0f, 0.0f}, {250.0f, 0.0f}, {450.0f, (450.0f * 450.0f - 62500.0f) / 360000.0f}, {650.0f, 1.0f},
               {2000.0f, 1.0f}};
  for (const auto& f : fades) {
    z->sqrCurRenderDistance = f.distance * f.distance;
    z->UpdatePickup();
    EXPECT_NEAR(actor.fActorAlpha, f.alpha, 1e-5f) << f.distance;
  }
  z->actorResource = nullptr;
}

TEST_F(Collection, AThrownPickupsLifetimeRunsOutUnlessCutsceneBarsShow) {
  Pool(EPSEPICKUP_TYPE_GENERAL_PICKUP, 1);
  const float where[4] = {5000.0f, 0.0f, 0.0f, 1.0f}, still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CPickup* p = manager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, where, nullptr, still, 1, 0);
  ASSERT_NE(p, nullptr);
  static_cast<CRefPointSpritePickup*>(p)->m_boIgnoreAllCollision = 1;
  p->m_bMoving = 0;
  p->m_lifeTime = 5.0f;
  CFSystem::deltaTSeconds = 1.0f;
  resident->m_xCutsceneBarFade.m_value = 1.0f;
  for (int i = 0; i < 10; ++i) manager->Update();
  EXPECT_EQ(p->m_lifeTime, 5.0f) << "the bars pause it";
  resident->m_xCutsceneBarFade.m_value = 0.0f;
  for (int i = 0; i < 4; ++i) manager->Update();
  EXPECT_EQ(manager->m_axActiveSpawningPickups[0].GetNumEntries(), 1);
  manager->Update();  // 5 s: marked
  manager->Update();  // and taken out of play
  EXPECT_EQ(manager->m_axActiveSpawningPickups[0].GetNumEntries(), 0);
}

TEST_F(Collection, AnObjectiveSpritePickupMakesNoCollectedSoundAndAPropPickupDoes) {
  CPropPickup* prop = At("prop", EPSEPICKUP_TYPE_GENERAL_PICKUP, 5000.0f);
  static_cast<CECPropPickup*>(prop->entityClass)->pickupPSD.collectedSound = {0x11u, 0xABCDu};
  CRefPointObjectiveSpritePickup* star = AddBare(new ("File", 0, 0x1001) CRefPointObjectiveSpritePickup(), "star");
  CIECObjectiveSpritePickup* c = new ("File", 0, 0x1001) CIECObjectiveSpritePickup();
  c->pickupPSD.collectedSound = {0x11u, 0xDCBAu};
  c->levelObjectivePSD.nodeIsLevelObjective = 1;
  star->entityClass = c;
  star->nodeFlags.visible = star->nodeFlags.enabled = 1;
  FixUp(star);
  g_scriptCallLog.Clear();
  prop->CollectPickup();
  star->CollectPickup();
  EXPECT_EQ(Logged("0000ABCD"), 1) << "the prop's sound";
  EXPECT_EQ(Logged("0000DCBA"), 0) << "no sound for the objective sprite";
  EXPECT_EQ(star->m_bDestroy, 1);
  EXPECT_TRUE(g_globalData.m_pxGameProgress->HasObjectiveNodeBeenCollected(star)) << "its objective is completed";
}

TEST_F(Collection, EnteringALevelAgainBringsBackEveryKindButTheSleepySeeds) {
  CGameProgress* p = g_globalData.m_pxGameProgress;
  CPropPickup* z = At("z", EPSEPICKUP_TYPE_GENERAL_PICKUP, 5000.0f);
  CPropPickup* seed = At("seed", EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE, 5000.0f);
  z->CollectPickup();
  seed->CollectPickup();
  p->m_xCurrentLevelProgress.m_anPickupsCollected[EPSEPICKUP_TYPE_GENERAL_PICKUP] = 1;
  p->CopyLevelPickupStatusToGameProgress(1);
  CIECWorldSector* settings = new ("File", 0, 0x1001) CIECWorldSector();
  settings->worldSectorPSD.levelReferenceName = (EPSELevelReferenceName)1;
  CFEntityClass* before = sector->entityClass;
  sector->entityClass = settings;
  level->worldSector = sector;
  manager->PostScriptParse();
  EXPECT_EQ(z->m_list, &manager->m_xActivePickups);
  EXPECT_EQ(z->nodeFlags.visible, 1);
  EXPECT_EQ(p->m_xCurrentLevelProgress.m_anPickupsCollected[EPSEPICKUP_TYPE_GENERAL_PICKUP], 0);
  EXPECT_EQ(seed->m_list, &manager->m_xFreePickups) << "a collected seed stays gone";
  EXPECT_EQ(seed->nodeFlags.visible, 0);
  level->worldSector = nullptr;
  sector->entityClass = before;
  delete settings;
}

}  // namespace

namespace {

TEST_F(Collection, AZDrawsAShadowSizedByItsHeightAndFuelCansAndSpannersDrawNone) {
  CDecalSystemBase* decals = AddBare(new ("File", 0, 0x1001) CDecalSystemBase(), "shadows");
  _TDecalSystemNodeParams params = {64, 16, 2, 4, 8, 2};
  decals->InitialiseFromStructure(&params);
  level->m_pxShadowDecalSystem = decals;
  CPropPickup* z = At("z", EPSEPICKUP_TYPE_GENERAL_PICKUP, 5000.0f);
  CPropPickup* can = At("can", EPSEPICKUP_TYPE_FUELCAN, 5000.0f);
  CPropPickup* spanner = At("spanner", EPSEPICKUP_TYPE_OBJECTIVE_SPANNER, 5000.0f);
  for (CPropPickup* p : {z, can, spanner}) {
    p->m_boAltitudeCalculated = 1;
    p->m_fAltitude = 150.0f;  // halfway between the lowest and highest: size 40
    p->sqrCurRenderDistance = 100.0f;
    p->UpdatePickup();
  }
  ASSERT_NE(z->m_pxShadowDecal, nullptr);
  EXPECT_NE(z->m_pxShadowDecal->flags & FDECALFLAG_ACTIVE, 0);
  EXPECT_EQ(can->m_pxShadowDecal, nullptr);
  EXPECT_EQ(spanner->m_pxShadowDecal, nullptr);
  // The shadow outlasts the decal system's updates for as long as the pickup holds it.
  CFSystem::deltaTSeconds = 1.0f / 50.0f;
  for (int frame = 0; frame < 100; ++frame) {
    decals->Update();
    z->UpdatePickup();
  }
  ASSERT_NE(z->m_pxShadowDecal, nullptr);
  EXPECT_NE(z->m_pxShadowDecal->flags & FDECALFLAG_ACTIVE, 0);
  EXPECT_EQ(decals->noofDecals, 1);
  EXPECT_NE(decals->pollFlags.allFlags & FWORLDPOLLFLAG_RENDERFOREGROUND, 0u) << "the system draws it";
  // Beyond the shadow distance, or with no ground below, it is let go, and the system's next update
  // frees it (an inactive decal's vertices would still be drawn).
  _TFDecalInfo* decal = z->m_pxShadowDecal;
  z->sqrCurRenderDistance = PICKUP_SHADOW_DIST_SQUARED + 1.0f;
  z->UpdatePickup();
  EXPECT_EQ(z->m_pxShadowDecal, nullptr);
  decals->Update();
  EXPECT_EQ(decal->flags & FDECALFLAG_ACTIVE, 0);
  EXPECT_EQ(decals->noofDecals, 0);
  z->sqrCurRenderDistance = 100.0f;
  z->m_fAltitude = UTIL_ALTITUDE_NONE;
  z->UpdatePickup();
  EXPECT_EQ(z->m_pxShadowDecal, nullptr);
  level->m_pxShadowDecalSystem = nullptr;
}

}  // namespace

namespace {

/// The level's only sector listed as loaded, enabled and visible while it lives, so that the world's
/// sweeps see the simulations in it.
struct ListedSector {
  ListedSector(CGameMode_World* level, CFWorldSector* sector) : level(level) {
    list[0] = sector;
    sector->sectorFlags.enabled = sector->sectorFlags.visible = 1;
    level->sectors = list;
    level->noofSectors = 1;
  }
  ~ListedSector() {
    level->sectors = nullptr;
    level->noofSectors = 0;
  }
  CGameMode_World* level;
  CFWorldSector* list[1];
};

TEST_F(Collection, AThrownSpriteHittingTheGroundAtTwoOrLessStopsAndFasterBouncesOffWithSixtyPercentOfItsSpeed) {
  ListedSector listed(level, sector);
  // The ground: the top of a large static ball, level at y 0 about the origin.
  CFWorldNodeSimulation* world = AddBare(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "ground");
  world->nodeFlags.visible = 1;
  ASSERT_TRUE(qftest::MakeSimulation(world->Simulation()));
  _TBBody* ground = qftest::AddStaticSphere(world->Simulation(), 0.0f, -10000.0f, 0.0f, 10000.0f);
  ASSERT_NE(ground, nullptr);
  CRefPointSpritePickup* pool = Pool(EPSEPICKUP_TYPE_GENERAL_PICKUP, 1);
  static_cast<CIECSpritePickup*>(pool->entityClass)->refPointSpritePSD.spriteSize = 10.0f;
  manager->m_nGravity = 0.0f;  // the speed at the hit is the speed thrown
  const struct {
    const char* what;
    float vx, vy;  // per sixtieth
    bool ignoreGround;
    bool stops;
    float bx, by;  // the velocity after the hit, when it bounces
  } rows[] = {
      {"head-on at 1.5: stops", 0.0f, -1.5f, false, true, 0, 0},
      {"head-on at exactly 2.0: stops", 0.0f, -2.0f, false, true, 0, 0},
      {"slanting at 1.41: stops, the speed counts, not its fall", 1.0f, -1.0f, false, true, 0, 0},
      {"head-on at 3: straight back up at 1.8", 0.0f, -3.0f, false, false, 0.0f, 1.8f},
      // (3, -3) plus the normal at full speed 4.243 is (3, 1.243), rescaled to 0.6 x 4.243.
      {"slanting at 4.24: on and up at 2.55", 3.0f, -3.0f, false, false, 2.3518f, 0.9741f},
      {"thrown from the ground it ignores: flies on", 0.0f, -3.0f, true, false, 0.0f, -3.0f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const float from[4] = {0.0f, 11.0f, 0.0f, 1.0f};  // 1 above where its sphere of 10 meets the ground
    const float velocity[4] = {r.vx * 60.0f, r.vy * 60.0f, 0.0f, 1.0f};
    CPickup* thrown = manager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, from, r.ignoreGround ? ground : nullptr,
                                                       velocity, 1, 1);
    ASSERT_NE(thrown, nullptr);
    CRefPointSpritePickup* p = static_cast<CRefPointSpritePickup*>(thrown);
    ASSERT_EQ(p->SpriteSize(), 10.0f);
    p->UpdatePickup();
    const float* v = p->movingTransform->velocityPer60th;
    EXPECT_EQ(p->m_boColliding, r.ignoreGround ? 0 : 1);
    EXPECT_EQ(p->m_bMoving, r.stops ? 0 : 1);
    EXPECT_NEAR(v[0], r.bx, 1e-3f);
    EXPECT_NEAR(v[1], r.by, 1e-3f);
    EXPECT_NEAR(v[2], 0.0f, 1e-3f);
  }
}

}  // namespace

namespace {

TEST_F(Collection, AThrownSpriteTravelsOnceItsVelocityEachFrameThroughTheWorldsFrame) {
  // The frame's order for the pickup's node: the manager's update, then the sector's post-update and
  // end of update. Without gravity and with nothing to hit, n frames move it n times its velocity.
  ListedSector listed(level, sector);
  Pool(EPSEPICKUP_TYPE_GENERAL_PICKUP, 1);
  manager->m_nGravity = 0.0f;
  const float from[4] = {0.0f, 500.0f, 0.0f, 1.0f};
  const float velocity[4] = {120.0f, 0.0f, -60.0f, 1.0f};  // 2 and -1 per sixtieth
  CRefPointSpritePickup* p = static_cast<CRefPointSpritePickup*>(
      manager->ActivateSpawnablePickup(EPSEPICKUP_TYPE_GENERAL_PICKUP, from, nullptr, velocity, 1, 1));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->transform->flags.moving);
  ASSERT_TRUE(p->pollFlags.postUpdate) << "the engine's integration is reached";
  const int frames = 10;
  for (int i = 0; i < frames; ++i) {
    manager->Update();
    sector->ValidatePollFlags();
    sector->PostUpdateNodes();
    sector->EndUpdate();
  }
  ASSERT_EQ(p->m_bMoving, 1);
  const float t = frames * CFSystem::deltaT60ths;
  EXPECT_NEAR(p->transform->position[0], 2.0f * t, 1e-3f);
  EXPECT_NEAR(p->transform->position[1], 500.0f, 1e-3f);
  EXPECT_NEAR(p->transform->position[2], -1.0f * t, 1e-3f);
}

}  // namespace
