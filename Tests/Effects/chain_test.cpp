// The chain: too few links raised to two, the over-stretch count and the straightening, the constraint
// corrections kept from the anchor, where the wind blows, ropes and flags that never break, the flag's
// upright pole edge, and a broken chain's landing pieces bursting their impact effect at once.
#include <math.h>
#include <string.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "Effects/CChainEffect.h"
#include "LevelObjects/CWindManager.h"
#include "bMaths/quat.h"
#include "qexp_ChainEffect.h"

namespace {

class Chains : public bursttest::BurstTest {
 protected:
  void TearDown() override {
    // A wind manager here is a local of the test and already destroyed by now, so the pointer is
    // cleared before the base TearDown runs rather than after it.
    g_globalData.m_pxWindManager = nullptr;
    BurstTest::TearDown();
  }
  /// A chain at (0, 100, 500) of its own tuning (100 long, 4 links, no gravity), fixed up.
  CChainEffect* Make(const std::function<void(CECChainEffect&)>& tune = {}) {
    const float at[3] = {0.0f, 100.0f, 500.0f};
    CChainEffect* c = Add(new ("File", 0, 0x1001) CChainEffect(), "chain", at);
    CECChainEffect* t = Tune<CECChainEffect>(c);
    t->maximumLength = 100.0f;
    t->numberOfLinks = 4;
    t->gravity = 0.0f;
    // With no gravity and the ground set far below, landing plays no part unless a test tunes it.
    t->groundOffset = -1000.0f;
    if (tune) tune(*t);
    c->duration = 1000.0f;
    c->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    testing::internal::CaptureStderr();
    c->PostLoadFixup(world, fFirstFixupPassNumber);
    log_ = testing::internal::GetCapturedStderr();
    return c;
  }
  static float DistanceToLine(const float* p, const float* a, const float* b) {
    // The length of the cross product of ab and ap over the length of ab, measured to the endless
    // line, not the segment. For a = (0, 0, 0), b = (10, 0, 0) and p = (5, 3, 0) the cross product
    // is (0, 0, 30), so 30 / 10 = 3. a and b must differ, or this divides by zero.
    float ab[3], ap[3], x[3];
    for (int k = 0; k < 3; ++k) ab[k] = b[k] - a[k], ap[k] = p[k] - a[k];
    x[0] = ab[1] * ap[2] - ab[2] * ap[1], x[1] = ab[2] * ap[0] - ab[0] * ap[2], x[2] = ab[0] * ap[1] - ab[1] * ap[0];
    return sqrtf(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / sqrtf(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
  }
  std::string log_;
};

}  // namespace

TEST_F(Chains, FewerThanTwoLinksAreRaisedToTwoAndLogged) {
  for (int links : {1, 0, -3}) {
    SCOPED_TRACE(links);
    CChainEffect* c = Make([&](CECChainEffect& t) { t.numberOfLinks = links; });
    EXPECT_NE(log_.find("numberOfLinks"), std::string::npos) << log_;
    // Two links have one point between them, as the outer ends are not in m_axPoints, and they
    // share the length of 100, which makes 50 each.
    EXPECT_EQ(c->m_nNumPoints, 1);
    EXPECT_EQ(c->m_fMaxLinkLength, 50.0f);
    c->transform->position[0] = 30.0f;
    Run(c, 3);
    for (float v : c->m_axPoints[0].m_vPosition) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(Chains, OverStretchedForStretchCountUpdatesTheChainIsAtItsEndAndStraight) {
  // At a pull of 150 the chain of 100 is too short from the first update on. The count reaches 5
  // on the fifth, so index 4 is the first 1.
  const struct {
    int stretchCount;
    float pull;  // how far the node moves from the tether
    int endAfter[6];
  } rows[] = {
      {0, 10.0f, {1, 1, 1, 1, 1, 1}},    // 0 >= 0: always at its end, never stretching
      {5, 150.0f, {0, 0, 0, 0, 1, 1}},   // beyond the whole length for five updates
      {5, 80.0f, {0, 0, 0, 0, 0, 0}},    // within it
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stretchCount);
    CChainEffect* c = Make([&](CECChainEffect& t) {
      t.stretchCount = r.stretchCount;
      t.attachToSelf = 1;
    });
    c->transform->position[0] = r.pull;
    for (int i = 0; i < 6; ++i) {
      Run(c, 1);
      EXPECT_EQ(c->m_boImAtTheEndOfMyTether, r.endAfter[i]) << i;
    }
    if (r.stretchCount == 0) {
      EXPECT_EQ(c->m_nEndOfTetherCount, 0);
    } else if (r.endAfter[5]) {
      // The count stops at the limit: it is still 5 after the sixth update.
      EXPECT_EQ(c->m_nEndOfTetherCount, 5);
      for (int i = 0; i < c->m_nNumPoints; ++i) {
        EXPECT_LT(DistanceToLine(c->m_axPoints[i].m_vPosition, c->transform->position, c->m_vTetherPos), 1e-3f) << i;
        // Three points divide four equal links: for a pull of 150 they sit at 112.5, 75 and 37.5,
        // with the tether at 0.
        EXPECT_NEAR(c->m_axPoints[i].m_vPosition[0], r.pull * (1.0f - (i + 1) / 4.0f), 1e-2f) << "evenly along it";
      }
    }
  }
  // Without stretching the links keep their length.
  CChainEffect* c = Make([](CECChainEffect& t) {
    t.stretchCount = 0;
    t.attachToSelf = 1;
  });
  c->transform->position[0] = 300.0f;
  Run(c, 20);
  const float* last = c->m_axPoints[c->m_nNumPoints - 1].m_vPosition;
  // A link is at most 100 / 4 = 25 long, so however far the node is pulled, the last point stays
  // within 25 of the tether.
  EXPECT_LE(fabsf(last[0] - c->m_vTetherPos[0]), 25.0f + 1e-3f);
}

TEST_F(Chains, AConstraintGivesItsMoveToThePointAndOnlyATransmittedShareToTheAnchor) {
  CChainEffect* c = Make();
  CFSystem::deltaT60ths = 2.0f;
  const struct {
    float transmit;
    float anchorVelocity;
  } rows[] = {{0.0f, 0.0f}, {0.5f, 5.0f}};
  for (const auto& r : rows) {
    float p[3] = {30.0f, 0.0f, 0.0f}, centre[3] = {0.0f, 0.0f, 0.0f}, v[3] = {}, anchor[3] = {};
    EXPECT_EQ(c->ConstrainPoint(p, centre, 20.0f, v, anchor, r.transmit), 1);
    EXPECT_FLOAT_EQ(p[0], 20.0f);
    // The point goes from 30 to 20, a move of -10 over a frame of 2 sixtieths, so -5. The second
    // call below starts from the corrected 20, which is not beyond the length, and reports 0.
    EXPECT_FLOAT_EQ(v[0], -5.0f) << "the move per sixtieth";
    EXPECT_FLOAT_EQ(-anchor[0], r.anchorVelocity);
    EXPECT_EQ(c->ConstrainPoint(p, centre, 20.0f, v, anchor, r.transmit), 0) << "within the length";
  }
}

TEST_F(Chains, TheWindBlowsTheFreeEndOnlyWhileDetachedAndUnbreakableAndThePointsWheneverWhole) {
  CWindManager wind;
  wind.m_fWindDirX = 1.0f;
  g_globalData.m_pxWindManager = &wind;
  const struct {
    const char* what;
    char attachToSelf, breakWhenDetached;
    bool endBlown, pointsBlown;
  } rows[] = {
      {"held", 1, 0, false, true},
      {"hanging free", 0, 0, true, true},
      {"broken", 0, 1, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CChainEffect* c = Make([&](CECChainEffect& t) {
      t.windMultiplier = 100.0f;
      t.attachToSelf = r.attachToSelf;
      t.breakWhenDetached = r.breakWhenDetached;
      t.inertia = 1.0f;
    });
    Run(c, 1);
    // The first update settles whether the chain is held, hanging or broken. Clearing the x
    // velocities after it leaves the wind of a single update to be measured, without leftovers.
    for (int i = 0; i < c->m_nNumPoints; ++i) c->m_axPoints[i].m_vVelocityPer60th[0] = 0.0f;
    c->m_vVelocityPer60th[0] = 0.0f;
    Run(c, 1);
    EXPECT_EQ(c->m_vVelocityPer60th[0] > 0.5f, r.endBlown) << c->m_vVelocityPer60th[0];
    EXPECT_EQ(c->m_axPoints[1].m_vVelocityPer60th[0] > 0.5f, r.pointsBlown) << c->m_axPoints[1].m_vVelocityPer60th[0];
  }
}

TEST_F(Chains, RopesAndFlagsNeverBreak) {
  const struct {
    EPSEChainEffectStyle style;
    char breaks;
  } rows[] = {{EPSECHAIN_EFFECT_STYLE_CHAIN, 1}, {EPSECHAIN_EFFECT_STYLE_ROPE, 0}, {EPSECHAIN_EFFECT_STYLE_FLAG, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE((int)r.style);
    CChainEffect* c = Make([&](CECChainEffect& t) {
      t.style = r.style;
      t.breakWhenDetached = 1;
    });
    // The fix-up writes to the class itself, so nodes sharing that class would see the change too.
    EXPECT_EQ(static_cast<const CECChainEffect*>(c->entityClass)->breakWhenDetached, r.breaks) << "cleared in the class";
    Run(c, 1);
    EXPECT_EQ(c->m_boAttached, 0) << "no parent: detached";
    bool kicked = false;
    // Gravity is 0 and nothing moves the node, so a y velocity can come from the breaking alone.
    for (int i = 0; i < c->m_nNumPoints; ++i) kicked = kicked || c->m_axPoints[i].m_vVelocityPer60th[1] != 0.0f;
    EXPECT_EQ(kicked, r.breaks != 0);
  }
}

TEST_F(Chains, AnAttachedFlagsPoleEdgeStaysUpright) {
  for (int attached : {1, 0}) {
    SCOPED_TRACE(attached);
    CChainEffect* c = Make([&](CECChainEffect& t) {
      t.style = EPSECHAIN_EFFECT_STYLE_FLAG;
      t.attachToSelf = (char)attached;
      t.width = 10.0f;
    });
    // The node turned a quarter about x: its own up axis lies along z, across the hanging chain.
    const float axisAngle[4] = {1.0f, 0.0f, 0.0f, 1.5707964f};
    bmVanillaRotationToQuat(c->transform->orientation, axisAngle);
    c->transform->position[0] = 60.0f;
    Run(c, 3);
    const std::vector<qftest::StreamPrim> p = Drawn([&] { c->Render_Midground(nullptr); });
    ASSERT_EQ(p.size(), 1u);
    // Three points and the two ends make five positions, and each gives two vertices: 2 * 3 + 4 =
    // 10. The first pair is the pole edge checked below.
    ASSERT_EQ(p[0].verts.size(), 2u * 3 + 4) << "a strip of a pair per position";
    const qftest::StreamVertex &a = p[0].verts[0], &b = p[0].verts[1];
    if (attached) {
      EXPECT_NEAR(a.x, b.x, 1e-3f);
      EXPECT_NEAR(a.y - b.y, 10.0f, 1e-3f) << "upright, the width tall";
    } else {
      EXPECT_NEAR(fabsf(a.z - b.z), 10.0f, 1e-2f) << "along the node's own up axis";
      EXPECT_NEAR(a.y, b.y, 1e-2f);
    }
  }
}

TEST_F(Chains, EachLandingPieceOfABrokenChainBurstsItsImpactEffectAtOnce) {
  CFWorldNodeParticleSystem* dust = Add(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "dust");
  Tune<CECDefaultParticleSystem>(dust);
  dust->releaseDelay = 5.0f;
  CChainEffect* c = Make([&](CECChainEffect& t) {
    t.breakWhenDetached = 1;
    t.groundOffset = -150.0f;
    t.gravity = 2.0f;
    t.brokenLinkImpactEffect.nodePtr = dust;
    t.brokenLinkImpactEffect.nodeCrc = dust->crc;
  });
  bool burst = false;
  int frames = 0;
  for (; frames < 600; ++frames) {
    // A burst sets the delay to 0, so it is put back to 5 before each update; a 0 afterwards means
    // that a piece landed in that very frame.
    dust->releaseDelay = 5.0f;
    Run(c, 1);
    burst = burst || dust->releaseDelay == 0.0f;
    if (c->Flag(FEFFECTFLAG_FINISHED)) break;
  }
  EXPECT_TRUE(burst);
  EXPECT_TRUE(c->Flag(FEFFECTFLAG_FINISHED)) << "every piece landed";
  // The chain has one more piece than m_axPoints holds, with its own flag, and finishing waits for
  // that one as well.
  EXPECT_FALSE(c->m_boTransformPointActive);
  for (int i = 0; i < c->m_nNumPoints; ++i) {
    EXPECT_FALSE(c->m_axPoints[i].m_boActive);
    EXPECT_FLOAT_EQ(c->m_axPoints[i].m_vPosition[1], c->m_fGroundHeight);
  }
}
