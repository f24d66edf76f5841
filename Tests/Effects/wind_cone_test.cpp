// The wind cone: its projectiles snapped onto their path while the wind is slow, the odd slots alone
// pushing leaves, bunched projectiles merged into fewer rings, the last ring drawn dark and clear, and
// a cone switched off with nothing alive finishing at its next update.
#include <math.h>

#include "Effects/CFxWindCone.h"
#include "Effects/CLeafManager.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "effect_support.h"
#include "qexp_WindConeEffect.h"

namespace {

class WindCone : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    saved_ = g_globalData.m_pxLeafManager;
    g_globalData.m_pxLeafManager = &leaves_;
    CFSystem::deltaT60ths = 1.0f;
    InitPowLookUpTables();  // as at game start
  }
  void TearDown() override {
    g_globalData.m_pxLeafManager = saved_;
    EffectTest::TearDown();
  }
  CFxWindCone* Make() {
    const float at[3] = {0.0f, 100.0f, 300.0f};
    CFxWindCone* c = Add(new ("File", 0, 0x1001) CFxWindCone(), ("cone" + std::to_string(n_++)).c_str(), at);
    Tune<CECWindConeEffect>(c);
    c->duration = 1000.0f;
    c->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) c->PostLoadFixup(world, pass);
    c->SwitchOn();
    return c;
  }
  static int Live(const CFxWindCone* c) {
    int n = 0;
    for (int i = 0; i < c->m_nNumProjectiles; ++i) n += c->m_axProjectiles[i].m_boActive;
    return n;
  }
  CLeafManager leaves_;
  CLeafManager* saved_ = nullptr;
  int n_ = 0;
};

TEST_F(WindCone, WhileTheWindIsSlowProjectilesSitOnTheirPathAndOnlyOddSlotsPushLeaves) {
  CFxWindCone* c = Make();
  ASSERT_NE(c->m_pxVertexBuffer, nullptr);
  EXPECT_EQ(c->m_pxVertexBuffer->noofVertices, 180);
  Step(c, 16);  // the wind reaches 40 / 60 x 16 < 12, 30 % of full speed
  ASSERT_LT(c->m_xWindSpeed.m_value, 12.0f);
  ASSERT_GT(Live(c), 3);
  const float* node = c->transform->position;
  for (int i = 0; i < c->m_nNumProjectiles; ++i) {
    const CFxWindConeProjectile& p = c->m_axProjectiles[i];
    if (!p.m_boActive || i == c->m_nNewestIndex) continue;  // the newest fired after the steering
    const float L = (c->m_fProjectileLifetime - p.m_fLifetime) * c->m_xWindSpeed.m_value + 20.0f;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(p.m_xTransform.position[k], node[k] + c->m_vForwards[k] * L, 1e-3f) << i << " on its path point";
  }
  for (int i = 0; i < c->m_nNumProjectiles; ++i) {
    const CFxWindConeProjectile& p = c->m_axProjectiles[i];
    EXPECT_EQ(p.m_xLeafCheckSphere.m_nIndex != -1, p.m_boActive && (i & 1)) << i;
  }
  Step(c, 60);
  EXPECT_EQ(c->m_xWindSpeed.m_value, 40.0f);
  // At full speed the steering only blends: when the node turns, the path is followed, not jumped onto.
  const float turn[4] = {0.0f, 0.7071068f, 0.0f, 0.7071068f};
  for (int k = 0; k < 4; ++k) c->transform->orientation[k] = turn[k];
  Step(c, 1);
  bool off = false;
  for (int i = 0; i < c->m_nNumProjectiles; ++i) {
    const CFxWindConeProjectile& p = c->m_axProjectiles[i];
    if (!p.m_boActive || i == c->m_nNewestIndex) continue;
    const float L = (c->m_fProjectileLifetime - p.m_fLifetime) * 40.0f + 20.0f;
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) d += fabsf(p.m_xTransform.position[k] - node[k] - c->m_vForwards[k] * L);
    off |= d > 1.0f;
  }
  EXPECT_TRUE(off);
}

TEST_F(WindCone, BunchedProjectilesMergeIntoFewerRingsAndTheLastRingIsDarkAndClear) {
  CFxWindCone* c = Make();
  EXPECT_TRUE(Rendered(c).empty()) << "nothing before the first firing";
  Step(c, 12);  // slow: the projectiles lie close together
  const int slowLive = Live(c);
  const auto slow = Rendered(c);
  ASSERT_EQ(slow.size(), 1u);
  const int slowRings = (int)slow[0].vertices.size() / 20;
  EXPECT_LT(slowRings, slowLive) << "sections shorter than 50 merged";
  Step(c, 80);
  const auto fast = Rendered(c);
  ASSERT_EQ(fast.size(), 1u);
  const std::vector<_TBPrimVertex>& v = fast[0].vertices;
  ASSERT_GE(v.size(), 40u);
  EXPECT_EQ((int)v.size() % 20, 0);
  for (size_t i = v.size() - 20; i < v.size(); i += 2) {
    EXPECT_EQ(v[i + 1].rgba[0], 0) << "the last ring's brightness";
    EXPECT_EQ(v[i + 1].rgba[3], 0) << "and its alpha";
  }
  EXPECT_GT(v[1].rgba[0], 0) << "the first ring is lit";
}

TEST_F(WindCone, SwitchedOffWithNothingAliveItFinishesAtTheNextUpdate) {
  CFxWindCone* idle = Make();
  idle->SwitchOff();
  Step(idle, 1);
  EXPECT_TRUE(idle->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_EQ(idle->nodeFlags.enabled, 0u);
  // A running one dies down, stops firing and finishes once its last projectile has gone.
  CFxWindCone* c = Make();
  Step(c, 90);
  c->SwitchOff();
  int frames = 0;
  while (!c->Flag(FEFFECTFLAG_FINISHED) && frames < 200) Step(c, 1), ++frames;
  EXPECT_TRUE(c->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_GT(frames, 20);
  EXPECT_LT(frames, 60);
  EXPECT_EQ(leaves_.m_nNumSpheres, 0) << "every sphere removed";
}

}  // namespace
