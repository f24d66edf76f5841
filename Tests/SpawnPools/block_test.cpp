// The block manager and the blocks: the pool of a template, a freeze past it, hits passed to the
// owner, and the limits on templates and copies.
#include <vector>

#include "../Props/prop_support.h"
#include "LevelObjects/CBlockManager.h"
#include "LevelObjects/CPropBlock.h"
#include "frRuntime/Runtime.h"

namespace {

/// An owner that notes the hit it takes.
class Owner : public CPropBase {
 public:
  int Hit(EPSEHitType type, CPropBase* by, float* force, float* point, float damage) override {
    ++hits;
    lastType = type, lastBy = by, lastDamage = damage;
    for (int k = 0; k < 3; ++k) lastForce[k] = force ? force[k] : -1.0f;
    lastPoint = point;
    return 7;
  }
  int hits = 0;
  EPSEHitType lastType = EPSEHIT_TYPE_PLAYER_MELEE;
  CPropBase* lastBy = nullptr;
  float lastDamage = 0.0f, lastForce[3] = {};
  float* lastPoint = nullptr;
};

class Blocks : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    // Copies are made by the node factory of the template's class.
    if (!frFindNodeFactory(bkStringCRC("CPropBlock", 0)))
      frRegisterNodeFactory("CPropBlock", []() -> CFWorldNode* { return new ("File", 0, 0x1001) CPropBlock(); });
    manager = level->m_pxBlockManager;
    g_globalData.m_pxBlockManager = manager;
  }
  void TearDown() override {
    g_globalData.m_pxBlockManager = nullptr;
    PropTest::TearDown();
  }
  CPropBlock* Template(const char* name, int copies) {
    CPropBlock* b = AddBare(new ("File", 0, 0x1001) CPropBlock(), name);
    b->nodeClassNameCrc = bkStringCRC("CPropBlock", 0);
    CIECBlockObject* c = new ("File", 0, 0x1001) CIECBlockObject();
    c->blockObjectPSD.copies = copies;
    b->entityClass = c;
    b->nodeFlags.visible = b->nodeFlags.enabled = 1;
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) b->PostLoadFixup(level, pass);
    return b;
  }
  CBlockManager* manager = nullptr;
};

TEST_F(Blocks, ATemplateOfTwoCopiesFreezesTwoEnemiesAndTheThirdWaitsForAThaw) {
  CPropBlock* ice = Template("ice", 2);
  manager->PostScriptParse();
  Owner a, b, c;
  CPropBlock* first = manager->GetFreeBlock(ice);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, ice) << "a copy, never the template";
  EXPECT_EQ(first->nodeFlags.visible, 0);
  first->EnableBlock(1, &a);
  EXPECT_EQ(first->nodeFlags.visible, 1);
  EXPECT_EQ(first->nodeFlags.enabled, 1);
  CPropBlock* second = manager->GetFreeBlock(ice);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  second->EnableBlock(1, &b);
  EXPECT_EQ(manager->GetFreeBlock(ice), nullptr) << "the third freeze gets none";
  first->EnableBlock(0, nullptr);
  EXPECT_EQ(first->m_pxOwner, nullptr);
  EXPECT_EQ(manager->GetFreeBlock(ice), first) << "until one thaws";
  (void)c;
  CPropBlock stranger;
  EXPECT_EQ(manager->GetFreeBlock(&stranger), nullptr) << "an unregistered template";
}

TEST_F(Blocks, AHitOnABlockReachesItsOwnerWithTheSameDamageAndTypeAndNoForce) {
  CPropBlock* ice = Template("ice", 1);
  manager->PostScriptParse();
  CPropBlock* block = manager->GetFreeBlock(ice);
  ASSERT_NE(block, nullptr);
  float force[4] = {5.0f, 6.0f, 7.0f, 1.0f}, point[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  CPropBase shooter;
  EXPECT_EQ(block->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, &shooter, force, point, 2.5f), 0) << "no owner, no reaction";
  Owner enemy;
  block->EnableBlock(1, &enemy);
  EXPECT_EQ(block->Hit(EPSEHIT_TYPE_PLAYER_ICE, &shooter, force, point, 2.5f), 7);
  EXPECT_EQ(enemy.hits, 1);
  EXPECT_EQ(enemy.lastType, EPSEHIT_TYPE_PLAYER_ICE);
  EXPECT_EQ(enemy.lastBy, &shooter);
  EXPECT_EQ(enemy.lastDamage, 2.5f);
  EXPECT_EQ(enemy.lastPoint, point);
  for (float f : enemy.lastForce) EXPECT_EQ(f, 0.0f);
}

TEST_F(Blocks, CopiesPastTheEightiethAndTemplatesPastTheTenthAreNotMade) {
  CPropBlock* big = Template("big", 50);
  CPropBlock* rest = Template("rest", 50);
  std::vector<CPropBlock*> more;
  for (int i = 0; i < 9; ++i) more.push_back(Template(("t" + std::to_string(i)).c_str(), 1));
  EXPECT_EQ(manager->m_nBlockTypes, 10) << "the eleventh template is ignored";
  manager->PostScriptParse();
  EXPECT_EQ(manager->m_anBlockTypeIndex[1], 50);
  int free = 0;
  while (CPropBlock* b = manager->GetFreeBlock(rest)) b->EnableBlock(1, big), ++free;
  EXPECT_EQ(free, 30) << "the second template's copies stop at the 80th";
  EXPECT_NE(manager->GetFreeBlock(big), nullptr) << "the rest work";
  EXPECT_EQ(manager->GetFreeBlock(more[0]), nullptr) << "nothing was left for the later templates";
}

}  // namespace
