// The swipe trail: a ring of ten holding nine pairs, one pair not drawn, the doubled colour without a
// texture, nothing from a missing prop, the interpolated pair after a long frame, a trail without a
// ring, no new pairs while winding down, the end at once without a fade-off time, and the texture
// sliding along the ribbon.
#include <functional>

#include "../BurstEffects/burst_support.h"
#include "../Textures/texfix.h"
#include "Effects/CSwipeEffect.h"
#include "bActor/actorInstance.h"
#include "bKernel/crc.h"
#include "bMaths/matrix.h"
#include "feCore/CFActorResource.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "qexp_SwipeEffect.h"

namespace {

class Swipes : public bursttest::BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    Level();
    level->noofSharedVerts3D = 1024;
    level->sharedVerts3D.Create(BVERTTYPE_SINGLE, level->noofSharedVerts3D);
  }
  CSwipeEffect* Make(const std::function<void(CECSwipeEffect&)>& tune = {}) {
    CSwipeEffect* s = Add(new ("File", 0, 0x1001) CSwipeEffect(), "swipe");
    CECSwipeEffect* t = Tune<CECSwipeEffect>(s);
    if (tune) tune(*t);
    s->duration = 1000.0f;
    s->PostLoadFixup(world, fFirstFixupPassNumber);
    return s;
  }
  /// Pushes pairs k = 0 .. n-1 with the inner point at (k, 0, 100) and the outer at (k, 10, 100).
  static void Pairs(CSwipeEffect::CTrail& t, int n) {
    for (int k = 0; k < n; ++k) {
      const float a[3] = {(float)k, 0.0f, 100.0f}, b[3] = {(float)k, 10.0f, 100.0f};
      t.Add(a, b, 1, 0);
    }
  }
  std::vector<qftest::StreamPrim> Render(CSwipeEffect::CTrail& t) {
    level->sharedVerts3D.Flip();
    return Drawn([&] { t.Render(0, 1.0f, 0.0f); });
  }
};

}  // namespace

TEST_F(Swipes, ARingOfTenHoldsNinePairsAndOnePairIsNotDrawn) {
  CSwipeEffect* s = Make();
  CSwipeEffect::CTrail& t = s->m_trail;
  ASSERT_EQ(t.m_maxLength, 10);
  Pairs(t, 1);
  EXPECT_TRUE(Render(t).empty()) << "one pair";
  Pairs(t, 11);
  EXPECT_EQ(t.m_length, 9);
  const std::vector<qftest::StreamPrim> p = Render(t);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].verts.size(), 18u);
  EXPECT_EQ(p[0].op, 0x98);
  EXPECT_EQ(p[0].verts[0].x, 10.0f) << "the newest first";
  EXPECT_EQ(p[0].verts[16].x, 2.0f) << "the oldest kept";
  EXPECT_EQ(p[0].verts[0].rgba[3], 127);
  EXPECT_EQ(p[0].verts[17].rgba[3], 0) << "faded to nothing at the oldest";
  EXPECT_EQ(p[0].verts[0].rgba[0], 254) << "no texture: the colour doubled";
  for (const qftest::StreamVertex& v : p[0].verts) EXPECT_EQ(v.u + v.v, 0.0f) << "no texture coordinates";
}

TEST_F(Swipes, WithATextureTheRibbonSpansVTileFromTheElapsedPartOfAPairInterval) {
  // A real texture on the trail; the colour as tuned, not doubled.
  qftools::TextureDesc d;
  d.format = qftools::kTexRGBA8;
  d.frames.push_back(texfix::Pattern(16, 16));
  _TBTexture* texture = texfix::HeapTexture(d);
  ASSERT_NE(texture, nullptr);
  CSwipeEffect* s = Make([](CECSwipeEffect& t) { t.texture.resourceCrc = 0x1234u; });
  CSwipeEffect::CTrail& t = s->m_trail;
  Pairs(t, 5);
  t.m_pTexture = texture;
  // Five pairs: a step of a quarter; half an interval gone starts V at 0.5 x 0.25 x 2 and the alpha at
  // 1 - 0.125.
  level->sharedVerts3D.Flip();
  const std::vector<qftest::StreamPrim> p = Drawn([&] { t.Render(0, 2.0f, 0.5f); });
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].verts.size(), 10u);
  const float V[5] = {0.25f, 0.75f, 1.25f, 1.75f, 2.25f};
  const int alpha[5] = {111, 79, 47, 15, 0};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const qftest::StreamVertex &inner = p[0].verts[(size_t)(2 * i)], &outer = p[0].verts[(size_t)(2 * i + 1)];
    EXPECT_EQ(inner.u, 0.0f);
    EXPECT_EQ(outer.u, 1.0f);
    EXPECT_FLOAT_EQ(inner.v, V[i]);
    EXPECT_FLOAT_EQ(outer.v, V[i]);
    EXPECT_EQ(inner.rgba[0], 127) << "a textured trail keeps its colour";
    EXPECT_EQ(outer.rgba[3], alpha[i]);
  }
  t.m_pTexture = nullptr;
  bDeleteTexture(texture);
}

TEST_F(Swipes, WithoutAPropNothingIsAddedOrDrawn) {
  CSwipeEffect* s = Make();
  s->SwitchOn();
  for (int i = 0; i < 5; ++i) {
    Run(s, 1);
    level->sharedVerts3D.Flip();
    EXPECT_TRUE(Drawn([&] { s->Render_Foreground(nullptr); }).empty());
  }
  EXPECT_EQ(s->m_trail.m_length, 0);
}

TEST_F(Swipes, ALongFrameInsertsOneInterpolatedPairBeforeTheNewOne) {
  CSwipeEffect* s = Make();
  CSwipeEffect::CTrail& t = s->m_trail;
  const float q0[3] = {0, 0, 0}, q1[3] = {0, 10, 0};
  t.Add(q0, q1, 1, 1);
  EXPECT_EQ(t.m_length, 1) << "no previous pair to interpolate from";
  const float p0[3] = {4, 0, 0}, p1[3] = {14, 0, 0};
  t.Add(p0, p1, 1, 1);
  ASSERT_EQ(t.m_length, 3);
  const CSwipeEffect::CTrail::SNode& mid = t.m_node[(t.m_start + 1) % t.m_maxLength];
  EXPECT_FLOAT_EQ(mid.point[0][0], 2.0f) << "halfway between the inner points";
  // The outer point swings about the new inner point at the mean length towards the mean outer point.
  const float L = (10.0f + sqrtf(16.0f + 100.0f)) * 0.5f;
  const float ux = (7.0f - 4.0f), uy = 5.0f, ul = sqrtf(ux * ux + uy * uy);
  EXPECT_NEAR(mid.point[1][0], 4.0f + ux / ul * L, 1e-4f);
  EXPECT_NEAR(mid.point[1][1], uy / ul * L, 1e-4f);
}

TEST_F(Swipes, ATrailWithoutARingRecordsAndDrawsNothing) {
  CSwipeEffect* s = Make([](CECSwipeEffect& t) { t.trailLength = 0; });
  CSwipeEffect::CTrail& t = s->m_trail;
  EXPECT_EQ(t.m_node, nullptr);
  Pairs(t, 5);
  const float a[3] = {0, 0, 0};
  t.Add(a, a, 0, 0);
  EXPECT_EQ(t.m_length, 0);
  EXPECT_TRUE(Render(t).empty());
}

TEST_F(Swipes, WindingDownStartsNoPairsAndWithoutAFadeOffTimeItEndsAtOnce) {
  CSwipeEffect* s = Make([](CECSwipeEffect& t) { t.fadeOffTime = 0.5f; });
  s->SwitchOn();
  Run(s, 1);
  EXPECT_TRUE(s->m_boAddNewNode) << "a pair every sixtieth";
  s->SwitchOff();
  ASSERT_TRUE(s->Flag(FEFFECTFLAG_SHUTTINGDOWN));
  for (int i = 0; i < 20; ++i) {
    Run(s, 1);
    EXPECT_FALSE(s->m_boAddNewNode) << i;
  }
  EXPECT_FALSE(s->Flag(FEFFECTFLAG_FINISHED));
  Run(s, 12);
  EXPECT_TRUE(s->Flag(FEFFECTFLAG_FINISHED)) << "after half a second";

  CSwipeEffect* quick = Make();
  quick->SwitchOn();
  Run(quick, 1);
  quick->SwitchOff();
  Run(quick, 1);
  EXPECT_TRUE(quick->Flag(FEFFECTFLAG_FINISHED)) << "no shutdown phase";
}

TEST_F(Swipes, InLocalSpaceTheRibbonMovesRigidlyWithTheProp) {
  // A blade of two nodes, its hilt at (0, 0, 0) and its tip at (0, 50, 0) of the actor, the actor at x 100.
  CFWorldNodeProp* prop = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), "blade");
  CFActorResource* actor = new ("File", 0, 0x1001) CFActorResource(0u, "blade", 0, 0);
  prop->actorResource = actor;
  _TBActorInstance instance = {};
  bmVanillaMatScale(instance.objectToWorld, 1.0f, 1.0f, 1.0f);
  instance.objectToWorld[3][0] = 100.0f;
  _TBActorNodeInstance hilt = {}, tip = {};
  bmVanillaMatScale(hilt.nodeToLocalWorld, 1.0f, 1.0f, 1.0f);
  bmVanillaMatScale(tip.nodeToLocalWorld, 1.0f, 1.0f, 1.0f);
  tip.nodeToLocalWorld[3][1] = 50.0f;
  for (char local : {0, 1}) {
    SCOPED_TRACE((int)local);
    CSwipeEffect* s = Make([&](CECSwipeEffect& t) {
      t.prop.nodePtr = prop, t.prop.nodeCrc = prop->crc;
      t.innerNode.attributeCRC = bkStringLwrCRC("hilt", 0);
      t.outerNode.attributeCRC = bkStringLwrCRC("tip", 0);
      t.useLocalSpace = local;
    });
    ASSERT_NE(s->m_nodeInfo[0].pNodeInstance, nullptr);
    s->m_nodeInfo[0].pNodeInstance->nodeInstance = &hilt;
    s->m_nodeInfo[1].pNodeInstance->nodeInstance = &tip;
    actor->actorInstance = &instance;
    s->SwitchOn();
    instance.objectToWorld[3][0] = 100.0f;
    for (int i = 0; i < 3; ++i) {
      Run(s, 1);
      level->sharedVerts3D.Flip();
      Drawn([&] { s->Render_Foreground(nullptr); });
      instance.objectToWorld[3][0] += 10.0f;  // the prop moves on
    }
    ASSERT_EQ(s->m_trail.m_length, 3);
    const CSwipeEffect::CTrail::SNode& oldest = s->m_trail.m_node[(s->m_trail.m_start + 2) % s->m_trail.m_maxLength];
    const CSwipeEffect::CTrail::SNode& newest = s->m_trail.m_node[s->m_trail.m_start];
    EXPECT_EQ(oldest.point[1][1], 50.0f);
    if (local) {
      EXPECT_EQ(oldest.point[0][0], newest.point[0][0]) << "recorded in the prop's space: moved by its matrix";
      EXPECT_EQ(newest.point[0][0], 0.0f);
    } else {
      EXPECT_EQ(newest.point[0][0] - oldest.point[0][0], 20.0f) << "left behind in the world";
    }
    actor->actorInstance = nullptr;
  }
  prop->actorResource = nullptr;
  delete actor;
}
