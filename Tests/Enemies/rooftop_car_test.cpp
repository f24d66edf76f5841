// The roof-top boss's thrown car and its shadow: the throw counted on the boss, the drop point on the
// alternating side (or where the car is, without one), the fall that a touch ends at once, the fade
// back to rest, and the shadow's growth, fade and square.
#include "Enemies/CPropRoofTopProjectile.h"
#include "bCollision/body.h"
#include "feCore/CFMovingTransform.h"
#include "rooftop_support.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// These tests follow a thrown car through its states by calling its update directly and moving its
// transform by hand. The fixture joins the pieces that work together: the boss counts the cars in
// flight and remembers the side of the next throw, the manager's data holds a drop group for each
// side, and each car has a shadow. A test makes its car after the setup, since the car takes the
// boss and the manager's data from it.
class RoofTopCar : public RoofTopTest {
 protected:
  void SetUp() override {
    RoofTopTest::SetUp();
    // A round gravity keeps the expected speeds easy to work out: a fall begins at -2.
    g_globalData.m_fGravity = -2.0f;
    boss = MakeBoss();
    managerInfo = static_cast<CECRoofTopManager*>(boss->m_pxRoofTopManager->entityClass);
    // One point for each side, at -100 and 100, so that the x of a drop tells which group was
    // used.
    CPropBase* left = Prop<CPropBase>("leftpoint");
    Place(left, -100.0f, 0.0f, 5.0f);
    CPropBase* right = Prop<CPropBase>("rightpoint");
    Place(right, 100.0f, 0.0f, 5.0f);
    Group("left", {left});
    Group("right", {right});
    // A reference holds both the name's hash and the node itself. Both are filled in by hand here,
    // and the test without a drop point clears both.
    managerInfo->leftHandProjectileGroup.nodeCrc = gametest::N("left");
    managerInfo->leftHandProjectileGroup.nodePtr = level->FindNodeByCrc(gametest::N("left"), nullptr, 1).node;
    managerInfo->rightHandProjectileGroup.nodeCrc = gametest::N("right");
    managerInfo->rightHandProjectileGroup.nodePtr = level->FindNodeByCrc(gametest::N("right"), nullptr, 1).node;
  }
  CPropRoofTopProjectile* Car(const char* name) {
    CPropRoofTopProjectile* car = AddBare(new ("File", 0, 0x1001) CPropRoofTopProjectile(), name);
    CIECRooftopProjectile* info = new ("File", 0, 0x1001) CIECRooftopProjectile();
    info->projectilePSD.flags.bDamagePlayer = 1;
    car->entityClass = info;
    car->m_pxOwner = boss;
    car->m_pxRoofTopManager = managerInfo;
    // The fixture keeps the shadow of the car made last, so a test must make its car before it
    // touches the shadow.
    car->m_pxShadow = shadow = AddBare(new ("File", 0, 0x1001) CPropRoofTopShadow(), (std::string(name) + "shadow").c_str());
    shadow->entityClass = new ("File", 0, 0x1001) CIECRefPointRoofTopShadow();
    Place(car, 0.0f, 0.0f, 0.0f);
    return car;
  }
  static float VelocityY(CPropRoofTopProjectile* car) { return car->movingTransform->velocityPer60th[1]; }

  Boss* boss = nullptr;
  CECRoofTopManager* managerInfo = nullptr;
  CPropRoofTopShadow* shadow = nullptr;
};

TEST_F(RoofTopCar, ThrowsComeDownOnAlternateSides) {
  CPropRoofTopProjectile* car = Car("car");
  // The flag names the side of the next throw and is turned over by each search. Starting at 1 the
  // first goes to -100 and leaves 0, the next goes to 100 and leaves 1.
  boss->m_boHitLeftSide = 1;
  const float expected[] = {-100.0f, 100.0f, -100.0f, 100.0f};
  for (float x : expected) {
    float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(car->FindDestinationDropPoint(p), 1);
    EXPECT_FLOAT_EQ(p[0], x);
    EXPECT_EQ(boss->m_boHitLeftSide, x > 0.0f ? 1 : 0);
  }
}

TEST_F(RoofTopCar, ACarRisesFallsOverItsDropPointLandsOnATouchAndFadesBackToRest) {
  CPropRoofTopProjectile* car = Car("car");
  boss->m_boHitLeftSide = 0;  // the next throw goes right
  car->Launched();
  car->UpdateProjectile();
  EXPECT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_THROWN);
  EXPECT_EQ(boss->m_nNoofProjectileActive, 1) << "counted in flight at launch";
  // The car was launched from height 0 and must be more than 600 above that: 600 itself is not
  // enough, 601 is.
  car->transform->position[1] = 600.0f;
  car->UpdateProjectile();
  EXPECT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_THROWN) << "not yet 600 above the launch";
  car->transform->position[1] = 601.0f;
  car->UpdateProjectile();
  ASSERT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_DROP);
  // The car is moved sideways to the right-hand point only now, at the top of its flight.
  EXPECT_FLOAT_EQ(car->nextTransform->position[0], 100.0f);
  EXPECT_FLOAT_EQ(car->nextTransform->position[1], 601.0f) << "it keeps its height";
  EXPECT_FLOAT_EQ(VelocityY(car), -2.0f);
  EXPECT_EQ(shadow->m_eShadowState, EPROPROOFTOPSHADOWSTATE_NONE) << "no ground below: the shadow stays hidden";
  EXPECT_FALSE(shadow->nodeFlags.visible);
  for (int i = 0; i < 30; ++i) car->UpdateProjectile();
  EXPECT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_DROP) << "it still falls";
  // Each update adds 2 * 1.08 = 2.16 to the downward speed, so 30 of them take it from -2 to
  // -66.8.
  EXPECT_NEAR(VelocityY(car), -2.0f - 30 * 2.0f * 1.08f, 1e-3f);

  // A touch while falling lands it at once.
  _TBBody carBody, playerBody;
  // The bodies are zeroed and given just their nodes, which is how the callback finds the car and
  // the player.
  memset(&carBody, 0, sizeof carBody);
  memset(&playerBody, 0, sizeof playerBody);
  carBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(car);
  playerBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(player);
  // The callback hurts the player straight away, but the car changes state only in its next
  // update.
  EXPECT_EQ(CPropRoofTopProjectile::CollisionCallback(nullptr, &playerBody, &carBody, nullptr, 1), 1);
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_PROJECTILE), 1);
  // Cleared here so that the wobble counted below can only come from the landing.
  g_scriptCallLog.Clear();
  car->UpdateProjectile();
  EXPECT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_FADE);
  EXPECT_EQ(car->m_bDestroy, 1);
  EXPECT_FLOAT_EQ(VelocityY(car), 0.0f);
  EXPECT_EQ(Count("CFCameraContext::Wobble(20, 1, 3, 2)"), 1);
  EXPECT_EQ(boss->m_nNoofProjectileActive, 1) << "still counted while it fades";
  car->UpdateProjectile();  // faded (no mesh to fade here)
  EXPECT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_NONE);
  // The count must come down again when the fade ends, because the boss holds back its throws
  // while two cars are in flight.
  EXPECT_EQ(boss->m_nNoofProjectileActive, 0);
  EXPECT_FALSE(car->nodeFlags.visible);
  EXPECT_FALSE(car->nodeFlags.enabled);
}

TEST_F(RoofTopCar, WithoutADropPointTheCarComesDownWhereItIs) {
  managerInfo->rightHandProjectileGroup.nodePtr = nullptr;
  managerInfo->rightHandProjectileGroup.nodeCrc = 0;
  CPropRoofTopProjectile* car = Car("car");
  // Sends the throw to the right, the side whose group was just emptied.
  boss->m_boHitLeftSide = 0;
  Place(car, 7.0f, 0.0f, 9.0f);
  car->Launched();
  car->UpdateProjectile();
  car->transform->position[1] = 700.0f;
  // Capturing starts before the update that goes over 600, as the search for a drop point logs its
  // failure there.
  testing::internal::CaptureStderr();
  car->UpdateProjectile();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no item to drop on"), std::string::npos);
  EXPECT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_DROP);
  EXPECT_FLOAT_EQ(car->nextTransform->position[0], 7.0f);
  EXPECT_FLOAT_EQ(car->nextTransform->position[2], 9.0f);
}

TEST_F(RoofTopCar, HidingACarHidesItsShadowAndReturnsItToRest) {
  CPropRoofTopProjectile* car = Car("car");
  // Car and shadow are put in the middle of a fall by hand, so that hiding has something to undo
  // on both.
  car->m_eState = EPROPROOFTOPPROJECTILESTATE_DROP;
  car->m_boCollision = 1;
  shadow->m_eShadowState = EPROPROOFTOPSHADOWSTATE_FADE_IN;
  shadow->nodeFlags.visible = shadow->nodeFlags.enabled = 1;
  car->ShowNode(0);
  EXPECT_EQ(car->m_eState, EPROPROOFTOPPROJECTILESTATE_NONE);
  EXPECT_EQ(car->m_boCollision, 0);
  EXPECT_EQ(shadow->m_eShadowState, EPROPROOFTOPSHADOWSTATE_NONE);
  EXPECT_FALSE(shadow->nodeFlags.visible);
  EXPECT_FALSE(shadow->nodeFlags.enabled);
}

TEST_F(RoofTopCar, TheShadowGrowsToItsLimitFadesOutAndIsDrawnAsAGreySquare) {
  Car("car");
  CECRefPointRoofTopShadow* info = static_cast<CECRefPointRoofTopShadow*>(shadow->entityClass);
  // Alpha grows with time, 1.0 a second or 0.25 for each update here, while the scale grows by 2.5
  // on every update whatever its length.
  info->alphaIncrement = 1.0f, info->scaleIncrement = 2.5f, info->maxShadowDimension = 10.0f;
  shadow->m_eShadowState = EPROPROOFTOPSHADOWSTATE_FADE_IN;
  shadow->nodeFlags.visible = shadow->nodeFlags.enabled = 1;
  CFSystem::deltaTSeconds = 0.25f;
  shadow->Update();
  EXPECT_FLOAT_EQ(shadow->m_fShadowAlpha, 0.25f);
  EXPECT_FLOAT_EQ(shadow->m_fShadowScale, 2.5f);
  // Nine updates in all would give an alpha of 2.25 and a scale of 22.5; both are held at their
  // limits of 1 and 10.
  for (int i = 0; i < 8; ++i) shadow->Update();
  EXPECT_FLOAT_EQ(shadow->m_fShadowAlpha, 1.0f);
  EXPECT_FLOAT_EQ(shadow->m_fShadowScale, 10.0f);

  Place(shadow, 10.0f, 5.0f, 20.0f);
  shadow->m_fShadowScale = 4.0f, shadow->m_fShadowAlpha = 0.5f;
  shadow->BuildVerts();
  // The scale is half the side of the square: 4 around x = 10 and z = 20 gives 6 to 14 and 16 to
  // 24, all at the height of the shadow.
  const float expected[4][5] = {{6, 5, 16, 1, 1}, {6, 5, 24, 0, 1}, {14, 5, 16, 1, 0}, {14, 5, 24, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    const _TBPrimVertex& v = shadow->m_xVerts[i];
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.u, v.v}), (std::vector<float>(expected[i], expected[i] + 5))) << i;
    // An alpha of 0.5 comes out as 63, which is half of 127 with the fraction dropped.
    EXPECT_EQ((std::vector<int>{v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]}), (std::vector<int>{127, 127, 127, 63})) << i;
  }

  // From 0.4, one step of 0.25 leaves 0.15 and the fade goes on. The second would go below zero,
  // so alpha stops at 0 and the shadow is hidden.
  shadow->m_fShadowAlpha = 0.4f;
  shadow->m_eShadowState = EPROPROOFTOPSHADOWSTATE_FADE_OUT;
  shadow->Update();
  EXPECT_EQ(shadow->m_eShadowState, EPROPROOFTOPSHADOWSTATE_FADE_OUT);
  shadow->Update();
  EXPECT_EQ(shadow->m_eShadowState, EPROPROOFTOPSHADOWSTATE_NONE);
  EXPECT_FLOAT_EQ(shadow->m_fShadowAlpha, 0.0f);
  EXPECT_FALSE(shadow->nodeFlags.visible);
}

}  // namespace
