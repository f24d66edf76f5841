// Plants, leaf piles and the wafting fan: the plant's sway from the wind less its own motion while it
// moves, turned into its own space and sheared into its actor's matrix; a leaf pile asking the leaf
// manager once, only for a player near enough and low enough; the fan's registration and draining power.
#include "../Props/prop_support.h"
#include "Effects/CLeafManager.h"
#include "Effects/CFallingLeaves.h"
#include "LevelObjects/CPropFoliage.h"
#include "LevelObjects/CPropLeafPile.h"
#include "LevelObjects/CPropWaftingFan.h"
#include "LevelObjects/CWindManager.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"

namespace {

class Plants : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    savedWind = g_globalData.m_pxWindManager;
    savedLeaves = g_globalData.m_pxLeafManager;
    g_globalData.m_pxWindManager = &wind;
    g_globalData.m_pxLeafManager = &leaves;
    // A view whose projection is the identity, for the plants' visibility test.
    bmVanillaMatTranslate(bViewInfo.worldToProjection, 0.0f, 0.0f, 0.0f);
    bViewInfo.worldToProjectionValid = 1;
  }
  void TearDown() override {
    g_globalData.m_pxWindManager = savedWind;
    g_globalData.m_pxLeafManager = savedLeaves;
    PropTest::TearDown();
  }
  /// A plant of the stiffness at the place, with an actor instance, fixed up.
  CPropFoliage* Plant(float stiffness, float x, float y, float z) {
    CPropFoliage* plant = AddBare(new ("File", 0, 0x1001) CPropFoliage(), "plant");
    auto* info = new ("File", 0, 0x1001) CIECFoliage();
    plant->entityClass = info;
    Place(plant, x, y, z);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) plant->PostLoadFixup(level, pass);
    EXPECT_NEAR(info->stiffness, 2.0f, 0.0501f) << "each plant's stiffness varies a little";
    info->stiffness = stiffness;
    const float min[3] = {-1, 0, -1}, max[3] = {1, 20, 1};
    actor.Arrive(min, max);
    plant->actorResource = &actor;
    return plant;
  }
  void Release(CPropFoliage* plant) { plant->actorResource = nullptr; }
  CWindManager wind;
  CLeafManager leaves;
  CWindManager* savedWind = nullptr;
  CLeafManager* savedLeaves = nullptr;
  proptest::StillActor actor;
};

TEST_F(Plants, APlantSwaysWithTheWindLessItsOwnMotionWhileItMoves) {
  const struct {
    const char* name;
    bool moving;
    float yaw;
    float swayX, swayZ;
  } rows[] = {
      // wind 0.3 along x, the plant moving 0.1 along x this frame; stiffness 0.5 doubles the wind
      // and eases half way.
      {"still", false, 0.0f, 0.3f, 0.0f},
      {"moving", true, 0.0f, 0.2f, 0.0f},
      {"turned a quarter (its own z along world -x): the wind against its z", false, 1.5707963f, 0.0f, -0.3f},
  };
  for (const auto& r : rows) {
    wind.m_fWindDirX = 0.3f, wind.m_fWindDirZ = 0.0f;
    CPropFoliage* plant = Plant(0.5f, 100.0f, 0.0f, 0.0f);
    bmVanillaQuatYRotation(plant->transform->orientation, r.yaw);
    bmVanillaQuatYRotation(plant->nextTransform->orientation, r.yaw);
    plant->nextTransform->position[0] = 100.1f;
    plant->PostUpdate();
    EXPECT_NEAR(plant->m_vMovementLastFrame[0], 0.1f, 1e-4f) << r.name;
    plant->transform->flags.moving = r.moving ? 1 : 0;
    plant->UserFunction3(nullptr);
    EXPECT_NEAR(plant->m_vCurrentSway[0], r.swayX, 1e-4f) << r.name;
    EXPECT_NEAR(plant->m_vCurrentSway[2], r.swayZ, 1e-4f) << r.name;
    Release(plant);
  }
}

TEST_F(Plants, TheSwayIsLimitedAndShearsTheActorByHeight) {
  wind.m_fWindDirX = 0.0f, wind.m_fWindDirZ = 500.0f;  // far beyond what bends a plant fully
  CPropFoliage* plant = Plant(1.0f, 100.0f, 0.0f, 0.0f);
  for (int i = 0; i < 200; ++i) plant->UserFunction3(nullptr);
  EXPECT_NEAR(plant->m_vCurrentSway[2], 1.0f, 1e-3f) << "limited to length 1";
  EXPECT_NEAR(plant->m_vCurrentSway[0], 0.0f, 1e-6f);
  // A point of the mesh 10 up leans 10 along z; the foot stays where the node is.
  float top[4] = {0.0f, 10.0f, 0.0f, 1.0f}, foot[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bmGCMatMultiplyVector(actor.instance.objectToWorld, top);
  bmGCMatMultiplyVector(actor.instance.objectToWorld, foot);
  EXPECT_NEAR(top[0], 100.0f, 1e-3f);
  EXPECT_NEAR(top[1], 10.0f, 1e-3f);
  EXPECT_NEAR(top[2], 10.0f, 1e-2f);
  EXPECT_NEAR(foot[0], 100.0f, 1e-4f);
  EXPECT_NEAR(foot[2], 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(actor.instance.objectToWorldNoScale[1][2], actor.instance.objectToWorld[1][2]);
  // Without an actor nothing is bent.
  Release(plant);
  plant->m_vCurrentSway[2] = 0.0f;
  plant->UserFunction3(nullptr);
  EXPECT_EQ(plant->m_vCurrentSway[2], 0.0f);
}

TEST_F(Plants, APlantOfNoStiffnessIsRefusedAndDoesNotBend) {
  for (float stiffness : {0.0f, -1.0f}) {
    CPropFoliage* plant = AddBare(new ("File", 0, 0x1001) CPropFoliage(), "limp");
    auto* info = new ("File", 0, 0x1001) CIECFoliage();
    info->stiffness = stiffness;
    plant->entityClass = info;
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) plant->PostLoadFixup(level, pass);
    EXPECT_EQ(plant->pollFlags.preRender, 0u) << stiffness;
    const float min[3] = {-1, 0, -1}, max[3] = {1, 20, 1};
    actor.Arrive(min, max);
    plant->actorResource = &actor;
    wind.m_fWindDirX = 50.0f;
    plant->UserFunction3(nullptr);
    EXPECT_EQ(plant->m_vCurrentSway[0], 0.0f) << stiffness;
    EXPECT_EQ(actor.instance.objectToWorld[1][0], 0.0f) << stiffness << ": the matrix is left alone";
    Release(plant);
  }
}

TEST_F(Plants, ALeafPileAsksForItsLeavesOnceWhenThePlayerIsNearAndLow) {
  CFallingLeaves* effect = AddBare(new ("File", 0, 0x1001) CFallingLeaves(), "leaves");
  leaves.m_apxLeafPiles[0][0] = effect;
  CPropLeafPile* pile = AddBare(new ("File", 0, 0x1001) CPropLeafPile(), "pile");
  auto* info = new ("File", 0, 0x1001) CIECLeafPile();
  info->type = EPSELEAF_PILE_TYPE_1;
  info->radius = 100.0f;
  pile->entityClass = info;
  Place(pile, 0.0f, 0.0f, 0.0f);
  pile->bounds.min[1] = 0.0f, pile->bounds.max[1] = 50.0f;
  const struct {
    const char* name;
    float x, y, z;
    bool asks;
  } rows[] = {
      {"just beyond radius + 500", 600.0f, 0.0f, 0.0f, false},
      {"as high above as the pile is tall", 100.0f, 50.0f, 0.0f, false},
      {"near and low", 400.0f, 0.0f, 400.0f, true},
  };
  for (const auto& r : rows) {
    Place(player, r.x, r.y, r.z);
    pile->Update();
    EXPECT_EQ(pile->m_pxLeavesEffect != nullptr, r.asks) << r.name;
  }
  ASSERT_EQ(pile->m_pxLeavesEffect, effect);
  EXPECT_EQ(effect->m_pxLeafPile, pile);
  EXPECT_EQ(effect->m_fRadius, 100.0f);
  effect->m_pxLeafPile = nullptr;
  pile->Update();
  EXPECT_EQ(effect->m_pxLeafPile, nullptr) << "never asked again while it holds the effect";
  // The manager takes the effect for another pile: the pointer it was given is cleared.
  CFWorldNode* other = nullptr;
  EXPECT_EQ(leaves.AssignLeafPile(EPSELEAF_PILE_TYPE_1, player, &other, 10.0f), effect);
  EXPECT_EQ(pile->m_pxLeavesEffect, nullptr);
  pile->Destroy();
  EXPECT_EQ(pile->nodeFlags.enabled, 0u);
  EXPECT_EQ(pile->nodeFlags.visible, 0u);
  // A pile deleted while holding the effect (a world freed at once) takes its address back from it.
  CPropLeafPile* loose = new ("File", 0, 0x1001) CPropLeafPile();
  EXPECT_EQ(leaves.AssignLeafPile(EPSELEAF_PILE_TYPE_1, player, &loose->m_pxLeavesEffect, 10.0f), effect);
  loose->m_pxLeavesEffect = effect;
  delete loose;
  EXPECT_EQ(effect->ptrToMe, nullptr);
  leaves.m_apxLeafPiles[0][0] = nullptr;
}

TEST_F(Plants, TheWaftingFanRegistersHidesItselfAndDrains) {
  EXPECT_EQ(g_globalData.m_pxWaftingFan, nullptr);
  CPropWaftingFan* loose = new ("File", 0, 0x1001) CPropWaftingFan();
  EXPECT_EQ(g_globalData.m_pxWaftingFan, loose);
  delete loose;
  EXPECT_EQ(g_globalData.m_pxWaftingFan, nullptr) << "the fan leaves the global data with itself";
  CPropWaftingFan* fan = Prop<CPropWaftingFan>("fan");
  EXPECT_EQ(g_globalData.m_pxWaftingFan, fan);
  EXPECT_FLOAT_EQ(fan->m_vScreenPosition[1], PROPWAFTFAN_YRADIUS);
  fan->nodeFlags.enabled = 1, fan->nodeFlags.visible = 1;
  for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) fan->PostLoadFixup(level, pass);
  EXPECT_EQ(fan->nodeFlags.enabled, 0u);
  EXPECT_EQ(fan->nodeFlags.visible, 0u);
  fan->m_fFanPower = 0.3f;
  Run(fan, 0.5f);
  EXPECT_NEAR(fan->m_fFanPower, 0.05f, 1e-4f) << "half a unit a second";
  EXPECT_NEAR(fan->m_fButtonBashTimer, 0.5f, 1e-4f);
  Run(fan, 0.5f);
  EXPECT_EQ(fan->m_fFanPower, 0.0f) << "not below nothing";
}

}  // namespace
