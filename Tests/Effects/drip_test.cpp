// The drips: a point with no floor below never drips and keeps looking, a box's drops from its area,
// a drop of no grow time drawn full size and falling at once, one splash copy restarted at each
// landing, and the decal of a drip without a splash.
#include <math.h>

#include <array>
#include <functional>

#include "Effects/CDecalSystemAdvanced.h"
#include "Effects/CFxDrip.h"
#include "effect_support.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/Runtime.h"
#include "qexp_DripEffect.h"
#include "qfsimworld.h"

namespace {

using effecttest::Prim;

/// A decal system that keeps where it is asked for decals.
class KeptDecals : public CDecalSystemAdvanced {
 public:
  // Lays nothing and returns null, so the test sees just the positions asked for, in the order of
  // the requests.
  CAdvancedDecal* AddDecal(float const* pos, float const*, int, int, float, int) override {
    at.push_back({pos[0], pos[1], pos[2]});
    return nullptr;
  }
  std::vector<std::array<float, 3>> at;
};

// Fixture with a floor to land on and builders for a drip and the children its drops come from.
class Drips : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    // The floor: the top of a ball of radius 1000 at y 0 under the origin.
    floor_ = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "floor");
    ASSERT_TRUE(qftest::MakeSimulation(floor_->Simulation()));
    // With its centre at y -1000 the ball's top is at 0 under the origin and about -0.2 at x 20.
    // Beyond x 1000 there is no floor at all.
    qftest::AddStaticSphere(floor_->Simulation(), 0.0f, -1000.0f, 0.0f, 1000.0f);
    sectors_[0] = sector;
    world->sectors = sectors_;
    world->noofSectors = 1;
  }
  // The sector array is a member of the fixture, not heap memory, so the world's pointer to it is
  // cleared before the base class deletes the world.
  void TearDown() override {
    world->sectors = nullptr;
    world->noofSectors = 0;
    EffectTest::TearDown();
  }
  // Builds a running drip. An empty tune keeps the default tuning, but kids is called without a
  // check and must hold a function.
  CFxDrip* Make(const std::function<void(CECDripEffect&)>& tune, const std::function<void(CFxDrip*)>& kids) {
    const float at[3] = {0.0f, 200.0f, 0.0f};
    CFxDrip* d = Add(new ("File", 0, 0x1001) CFxDrip(), ("drip" + std::to_string(n_++)).c_str(), at);
    CECDripEffect* t = Tune<CECDripEffect>(d);
    t->minimumDelay = t->maximumDelay = 0.0f;
    if (tune) tune(*t);
    // Children have to be attached before the fix-up passes, which count the drops from them and
    // copy the splash.
    kids(d);
    d->duration = 1000.0f;
    // Together with the long duration this keeps the effect from ending while a test steps it.
    d->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) d->PostLoadFixup(world, pass);
    d->SwitchOn();
    return d;
  }
  // The position is in world space, not relative to the drip: under a drip at y 200, a point at
  // 100 still releases its drops from 100.
  CFWorldNodeRefPoint* Point(CFWorldNode* parent, float x, float y) {
    const float at[3] = {x, y, 0.0f};
    return Add(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), ("point" + std::to_string(n_++)).c_str(), at, parent);
  }
  // A box w by d centred on the origin in x and z. With no fixed number of drips per box, its area
  // decides how many drops it gets.
  CFWorldNodeTriggerBox* Box(CFWorldNode* parent, float w, float d) {
    auto* b = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBox(), ("box" + std::to_string(n_++)).c_str(), nullptr, parent);
    b->xMin = -w / 2, b->xMax = w / 2, b->zMin = -d / 2, b->zMax = d / 2, b->yMin = 0.0f, b->yMax = 10.0f;
    b->wMin = b->wMax = 1.0f;
    return b;
  }
  CFWorldNodeSimulation* floor_ = nullptr;
  CFWorldSector* sectors_[1] = {nullptr};
  // Makes each name differ, since the name's CRC is what the node is known by in the world's tree.
  int n_ = 0;
};

}  // namespace

TEST_F(Drips, APointWithNoFloorBelowNeverDripsAndKeepsLooking) {
  CFWorldNodeRefPoint* p = nullptr;
  // x 5000 lies well outside the ball of radius 1000, so the search downwards finds nothing.
  CFxDrip* d = Make({}, [&](CFxDrip* drip) { p = Point(drip, 5000.0f, 100.0f); });
  ASSERT_EQ(d->m_nNumParticles, 1);
  Step(d, 30);
  // A hugely negative height stands for no floor found, and a running time of -1 for a drop that
  // hasn't formed.
  EXPECT_LE(d->m_axParticles[0].m_fFloorY, -1e6f);
  EXPECT_EQ(d->m_axParticles[0].m_fTimeRunningSeconds, -1.0f);
  EXPECT_TRUE(Rendered(d).empty());
  p->transform->position[0] = 0.0f;  // now over the floor
  // Finding the floor takes one update and forming the drop the next, hence two single steps.
  Step(d, 1);
  EXPECT_NEAR(d->m_axParticles[0].m_fFloorY, 0.0f, 1e-3f);
  Step(d, 1);
  EXPECT_EQ(d->m_axParticles[0].m_fTimeRunningSeconds, 0.0f) << "formed";
}

TEST_F(Drips, ABoxsDropsComeFromItsAreaRoundedAndAtLeastOne) {
  // One drop comes from each 100,000 square units, rounded: 300 x 500 gives 1.5 and so 2, 300 x
  // 400 gives 1.2 and so 1. 100 x 100 gives 0.1 and is raised to 1. A perBox other than 0 replaces
  // the area count.
  const struct Row {
    float w, d;
    int perBox, drops;
  } rows[] = {{1000, 1000, 0, 10}, {100, 100, 0, 1}, {300, 500, 0, 2}, {300, 400, 0, 1}, {10, 10, 3, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << " x " << r.d);
    CFxDrip* d = Make([&](CECDripEffect& t) { t.numberOfDripsPerBox = (unsigned char)r.perBox; },
                      [&](CFxDrip* drip) { Box(drip, r.w, r.d); });
    EXPECT_EQ(d->m_nNumParticles, r.drops);
  }
  CFxDrip* mixed = Make([](CECDripEffect& t) { t.numberOfDripsPerPoint = 2; }, [&](CFxDrip* drip) {
    Point(drip, 0.0f, 100.0f);
    Box(drip, 100.0f, 100.0f);
    Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "other", nullptr, drip);
  });
  EXPECT_EQ(mixed->m_nNumParticles, 3) << "two from the point, one from the box, none from the other child";
}

TEST_F(Drips, WithoutGrowTimeADropIsDrawnFullSizeAndFallsAtOnceToItsSplashAndDecal) {
  auto* decals = Add(new ("File", 0, 0x1001) KeptDecals(), "decals");
  CFxDrip* d = Make(
      [&](CECDripEffect& t) {
        t.decalSystem.nodeCrc = decals->crc, t.decalSystem.nodePtr = decals;
        t.growTime = 0.0f;
        t.size = 20.0f;
      },
      [&](CFxDrip* drip) { Point(drip, 0.0f, 100.0f); });
  EXPECT_EQ(d->m_pxSplashEffect, nullptr);
  Step(d, 2);  // the floor found, then formed
  ASSERT_EQ(d->m_axParticles[0].m_fTimeRunningSeconds, 0.0f);
  const std::vector<Prim> prims = Rendered(d);
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].vertices.size(), 4u);
  float top = -1e9f;
  for (const _TBPrimVertex& v : prims[0].vertices) top = fmaxf(top, v.y);
  // The point's height of 100 plus the drop's size of 20.
  EXPECT_NEAR(top, 120.0f, 1e-3f) << "the full size at once";
  Step(d, 1);
  EXPECT_LT(d->m_axParticles[0].m_vPosition[1], 100.0f) << "falling";
  // A running time back below zero marks the landing. The cap of 600 frames, ten seconds, stops
  // the loop if the drop never lands.
  int frames = 0;
  while (d->m_axParticles[0].m_fTimeRunningSeconds >= 0.0f && frames < 600) Step(d, 1), ++frames;
  ASSERT_LT(frames, 600);
  EXPECT_NEAR(d->m_axParticles[0].m_vPosition[1], 0.0f, 1e-3f) << "landed on the floor";
  ASSERT_EQ(decals->at.size(), 1u) << "a drip without a splash lays its decal alone";
  // Under the origin the normal points straight up, so the decal is asked for 5 units above the
  // floor at y 0.
  EXPECT_NEAR(decals->at[0][1], 5.0f, 1e-2f) << "raised along the floor's normal";
}

TEST_F(Drips, AllDropsShareOneSplashCopyRestartedAtEachLanding) {
  // The factory added below is dropped again by putting this count back.
  const int savedFactories = fNoofRegisteredNodeFactories;
  frRegisterNodeFactory("Splash", [] { return (CFWorldNode*)new ("File", 0, 0x1001) CFWorldNodeParticleSystem(); });
  auto* splash = Add(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "splash");
  // Must match the name the factory was registered under, as the copy is created through that
  // factory.
  splash->nodeClassNameCrc = bkStringCRC("Splash", 0);
  Tune<CECDefaultParticleSystem>(splash);
  CFxDrip* d = Make([&](CECDripEffect& t) { t.splashEffect.nodeCrc = splash->crc, t.splashEffect.nodePtr = splash; },
                    [&](CFxDrip* drip) {
                      // The floor is at about -0.2 below both points, so the drop from 50 has half
                      // as far to fall as the one from 100.
                      Point(drip, -20.0f, 50.0f);
                      Point(drip, 20.0f, 100.0f);
                    });
  fNoofRegisteredNodeFactories = savedFactories;  // the copy is made at fix-up
  CFWorldNodeParticleSystem* copy = d->m_pxSplashEffect;
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, splash);
  // The copy stays hidden and disabled until a drop lands.
  EXPECT_FALSE(copy->nodeFlags.visible);
  EXPECT_FALSE(copy->nodeFlags.enabled);
  std::vector<float> landings;
  for (int f = 0; f < 200 && landings.size() < 2; ++f) {
    // A landing shows as a running time that goes from zero or more to below zero within one step,
    // so the values are kept from before it.
    const float before[2] = {d->m_axParticles[0].m_fTimeRunningSeconds, d->m_axParticles[1].m_fTimeRunningSeconds};
    Step(d, 1);
    for (int i = 0; i < 2; ++i)
      if (before[i] >= 0.0f && d->m_axParticles[i].m_fTimeRunningSeconds < 0.0f) {
        landings.push_back(d->m_axParticles[i].m_vPosition[0]);
        EXPECT_EQ(copy->nextTransform->position[0], d->m_axParticles[i].m_vPosition[0]) << "the splash moves to it";
        EXPECT_TRUE(copy->nodeFlags.enabled);
        EXPECT_EQ(copy->releaseDelay, 0.0f);
      }
  }
  ASSERT_EQ(landings.size(), 2u);
  EXPECT_EQ(landings[0], -20.0f) << "the lower drop lands first";
  EXPECT_EQ(landings[1], 20.0f);
}
