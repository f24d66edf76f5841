// The light shaft and the twister: a shaft told to move twice during its fade-out lands on the second
// node; one whose node goes away or is destroyed fades out and finishes; the twister's curves, a
// twister without a duration standing still, and its leaves taken at the start and let go at the end.
#include <math.h>

#include "Effects/CFallingLeaves.h"
#include "Effects/CFxLightShaft.h"
#include "Effects/CFxTwister.h"
#include "Effects/CLeafManager.h"
#include "Effects/Envelope.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "LevelObjects/CPropReactiveObject.h"
#include "effect_support.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_FallingLeavesEffect.h"
#include "qexp_LightShaftEffect.h"
#include "qexp_ReactiveObject.h"
#include "qexp_TwisterEffect.h"

namespace {

// The effects are stepped by hand in frames of one sixtieth, so the expected values follow from
// counting updates. Shaft(), Twister() and Leaves() return effects already through every fix-up
// pass; a twister still has to be switched on.
class ShaftAndTwister : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    savedManager_ = g_globalData.m_pxLeafManager;
    // A twister reaches the leaf manager through the global data, so the fixture puts its own
    // there and can count the registered spheres.
    g_globalData.m_pxLeafManager = &manager_;
    CFSystem::deltaT60ths = 1.0f;
    InitPowLookUpTables();
    // Makes the static envelopes that every twister reads. They have to exist before one is
    // switched on, and TearDown frees them.
    CFxTwister::GlobalInitAtGameStart();
  }
  void TearDown() override {
    CFxTwister::GlobalShutdownAtGameEnd();
    g_globalData.m_pxLeafManager = savedManager_;
    EffectTest::TearDown();
  }
  const char* Name(const char* stem) {
    // The running number keeps the names apart when a test builds several nodes of one kind.
    names_.push_back(stem + std::to_string(n_++));
    return names_.back().c_str();
  }
  CFWorldNode* Spot(float x, float z) {
    const float at[3] = {x, 0.0f, z};
    CFWorldNode* n = Add(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), Name("spot"), at);
    // The spot is 2 wide in x and z, the sides from which a shaft takes its size.
    n->bounds.min[0] = n->bounds.min[2] = -1.0f, n->bounds.max[0] = n->bounds.max[2] = 1.0f;
    return n;
  }
  /// A shaft whose two meshes are bare actor resources (nothing to load), standing fully shown.
  CFxLightShaft* Shaft() {
    CFxLightShaft* s = Add(new ("File", 0, 0x1001) CFxLightShaft(), Name("shaft"));
    auto* t = Tune<CECLightShaftEffect>(s);
    t->mesh.resourceCrc = 0;
    // With these values a mesh's x scale is half the node's widest side and its y scale is height
    // over ySize, 100 / 1.
    t->radiusMultiplier = 1.0f, t->actualRadius = 1.0f, t->height = 100.0f, t->ySize = 1.0f;
    t->maxAlpha = 1.0f, t->minAlpha = 0.0f;
    // The resources are in place before the fix-up, and their alpha is set to 1 after it, so a
    // fade-out always starts from fully shown and takes 60 updates.
    for (CFActorResource*& r : s->m_pxActorResource) r = new ("File", 0, 0x1001) CFActorResource(0u, 0x1234u, 0, 0);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(world, pass);
    // Keeps the shaft from ending by its duration, so FEFFECTFLAG_FINISHED in these tests comes
    // from the loss of its node.
    s->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    for (CFActorResource* r : s->m_pxActorResource) r->fActorAlpha = 1.0f;
    return s;
  }
  CFxTwister* Twister(float duration, CFallingLeaves* leaves) {
    const float at[3] = {100.0f, 0.0f, 200.0f};
    CFxTwister* w = Add(new ("File", 0, 0x1001) CFxTwister(), Name("twister"), at);
    auto* t = Tune<CECTwisterEffect>(w);
    t->layer1.mesh.resourceCrc = t->layer2.mesh.resourceCrc = 0;
    if (leaves) t->leavesEffect.nodeCrc = leaves->crc, t->leavesEffect.nodePtr = leaves;
    w->nodeFlags.enabled = 0;  // placed waiting to be switched on
    w->SetFlag(FEFFECTFLAG_FINISHED, 1);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) w->PostLoadFixup(world, pass);
    // Set after the fix-up, so the value the test asked for, 0 included, is the one in force at
    // SwitchOn.
    w->duration = duration;
    return w;
  }
  CFallingLeaves* Leaves() {
    CFallingLeaves* e = Add(new ("File", 0, 0x1001) CFallingLeaves(), Name("leaves"));
    auto* t = Tune<CECFallingLeavesEffect>(e);
    t->texture.resourceCrc = 0;
    t->numberFalling = 20;
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) e->PostLoadFixup(world, pass);
    return e;
  }
  CLeafManager manager_;
  CLeafManager* savedManager_ = nullptr;
  std::vector<std::string> names_;
  int n_ = 0;
};

TEST_F(ShaftAndTwister, AShaftToldToMoveTwiceDuringItsFadeOutLandsOnTheSecondNode) {
  CFxLightShaft* s = Shaft();
  CFWorldNode* first = Spot(0.0f, 0.0f);
  CFWorldNode* second = Spot(300.0f, 50.0f);
  // 8 wide in x against 2 in z, so the widest side gives a scale of 8 / 2 = 4.
  second->bounds.min[0] = -4.0f, second->bounds.max[0] = 4.0f;  // 8 wide
  s->MoveToNode(first);
  Step(s, 20);
  EXPECT_NEAR(s->m_pxActorResource[0]->fActorAlpha, 1.0f - 20.0f / 60.0f, 1e-4f) << "fading out at 1 a second";
  EXPECT_EQ(s->m_pxCurrentNode, nullptr) << "not there yet";
  s->MoveToNode(second);
  // 20 of the 60 fade-out updates are done, so about 40 remain; a fade restarted by the second
  // call would need about 60. The limit of 200 ends the loop should the shaft never arrive.
  int frames = 0;
  while (s->m_pxTargetNode && frames < 200) Step(s, 1), ++frames;
  EXPECT_NEAR(frames, 40, 1) << "the fade-out goes on where it was";
  EXPECT_EQ(s->m_pxCurrentNode, second);
  EXPECT_EQ(s->transform->position[0], 300.0f);
  EXPECT_EQ(s->transform->position[2], 50.0f);
  EXPECT_EQ(s->m_pxActorResource[1]->transform->position[0], 300.0f) << "the meshes come along";
  EXPECT_NEAR(s->m_pxActorResource[1]->transform->scale[0], 4.0f, 1e-5f) << "sized to the widest side";
  EXPECT_NEAR(s->m_pxActorResource[0]->transform->scale[0], -4.0f, 1e-5f) << "the first mesh mirrored";
  EXPECT_NEAR(s->m_pxActorResource[1]->transform->scale[1], 100.0f, 1e-5f);
  EXPECT_EQ(s->bounds.max[1], 100.0f);
  EXPECT_EQ(s->bounds.max[0], 4.0f);
  // Twice the 60 updates a fade-in needs, so the alpha must have stopped at exactly 1.
  Step(s, 120);
  EXPECT_EQ(s->m_pxActorResource[0]->fActorAlpha, 1.0f) << "shown again, no player to fade by";
  EXPECT_FALSE(s->Flag(FEFFECTFLAG_FINISHED));
}

TEST_F(ShaftAndTwister, AShaftOfNoRadiusOrNoMeshHeightKeepsItsMeshesScaleAndSaysSo) {
  // Each row zeroes one divisor. That axis keeps its scale of 1 while the other is still computed:
  // 100 / 1 for y in the first row, 4 / 1 for x in the second.
  const struct Row {
    float actualRadius, ySize;
    float xScale, yScale;
  } rows[] = {
      {0.0f, 1.0f, 1.0f, 100.0f},
      {1.0f, 0.0f, 4.0f, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "actualRadius " << r.actualRadius << ", ySize " << r.ySize);
    CFxLightShaft* s = Shaft();
    auto* t = static_cast<CECLightShaftEffect*>(s->entityClass);
    // Changed after the fix-up, which works because the sizes are read when the shaft arrives at a
    // node.
    t->actualRadius = r.actualRadius, t->ySize = r.ySize;
    CFWorldNode* on = Spot(0.0f, 0.0f);
    on->bounds.min[0] = -4.0f, on->bounds.max[0] = 4.0f;
    s->MoveToNode(on);
    testing::internal::CaptureStderr();
    // The fade-out takes 60 updates and one more leaves room for the arrival, where the message is
    // logged; the capture therefore starts before this step.
    Step(s, 61);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(s->m_pxCurrentNode, on);
    EXPECT_NE(log.find("actualRadius or ySize of 0"), std::string::npos) << log;
    EXPECT_EQ(s->m_pxActorResource[1]->transform->scale[0], r.xScale);
    EXPECT_EQ(s->m_pxActorResource[1]->transform->scale[1], r.yScale);
    EXPECT_TRUE(std::isfinite(s->bounds.max[0]));
  }
}

TEST_F(ShaftAndTwister, AShaftWhoseNodeIsHiddenOrADestroyedReactiveObjectFadesOutAndFinishes) {
  const struct Row {
    const char* what;
    bool reactive, destroyed, hidden, finishes;
  } rows[] = {
      {"a visible node", false, false, false, false},
      {"a hidden node", false, false, true, true},
      {"an intact reactive object", true, false, false, false},
      {"a destroyed reactive object", true, true, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CFxLightShaft* s = Shaft();
    CFWorldNode* on = nullptr;
    if (r.reactive) {
      const float at[3] = {10.0f, 0.0f, 0.0f};
      auto* o = Add(new ("File", 0, 0x1001) CPropReactiveObject(), Name("reactive"), at);
      o->entityClass = new ("File", 0, 0x1001) CECReactiveObject();
      // Set before the move: a destroyed object does not stop the shaft from arriving, as the
      // check of m_pxCurrentNode shows, but it ends the shaft afterwards.
      o->m_uObjectFlags.m_boDestroyed = r.destroyed;
      on = o;
    } else {
      on = Spot(10.0f, 0.0f);
    }
    s->MoveToNode(on);
    Step(s, 61);
    ASSERT_EQ(s->m_pxCurrentNode, on);
    Step(s, 60);
    // Hidden only once the shaft has arrived and had 60 updates to fade in, so the next 61 cover a
    // whole fade-out.
    if (r.hidden) on->nodeFlags.visible = 0;
    Step(s, 61);
    EXPECT_EQ(s->Flag(FEFFECTFLAG_FINISHED) != 0, r.finishes);
    EXPECT_EQ(s->m_pxActorResource[1]->fActorAlpha, r.finishes ? 0.0f : 1.0f);
  }
}

TEST_F(ShaftAndTwister, TheTwistersCurvesPassThroughTheirSamplesAndHoldBeyondThem) {
  const struct Row {
    float t, xz, y, alpha, spin;
  } rows[] = {
      {-1.0f, 800.0f, 600.0f, 0.0f, 2.0f},   {0.0f, 800.0f, 600.0f, 0.0f, 2.0f},
      {0.1f, 1150.0f, 640.0f, 1.0f, 1.5f},   {0.2f, 1500.0f, 680.0f, 1.0f, 1.0f},
      {0.75f, 2500.0f, 900.0f, 1.0f, 0.25f}, {0.9f, 4000.0f, 960.0f, 0.5f, 1.9f},
      {1.0f, 5000.0f, 1000.0f, 0.0f, 3.0f},  {2.0f, 5000.0f, 1000.0f, 0.0f, 3.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "t " << r.t);
    EXPECT_NEAR(CFxTwister::ms_xXZScaleEnvelope->GetValue(r.t), r.xz, 1e-2f);
    EXPECT_NEAR(CFxTwister::ms_xYScaleEnvelope->GetValue(r.t), r.y, 1e-3f);
    EXPECT_NEAR(CFxTwister::ms_xAlphaEnvelope->GetValue(r.t), r.alpha, 1e-5f);
    EXPECT_NEAR(CFxTwister::ms_xSpinSpeedEnvelope->GetValue(r.t), r.spin, 1e-5f);
  }
  // The game's start makes them once; a second start keeps them.
  Util_CEnvelope* made = CFxTwister::ms_xAlphaEnvelope;
  // SetUp made the envelopes already, so this is the second start; the same pointer means that
  // nothing was replaced.
  CFxTwister::GlobalInitAtGameStart();
  EXPECT_EQ(CFxTwister::ms_xAlphaEnvelope, made);
}

TEST_F(ShaftAndTwister, ARunningTwisterScalesAndSpinsByItsCurvesAndOneWithoutADurationDoesNeither) {
  for (float duration : {2.0f, 0.0f}) {
    SCOPED_TRACE(testing::Message() << "duration " << duration);
    CFxTwister* w = Twister(duration, nullptr);
    // Without this flag the twister of duration 0 could end by its time before its scale is
    // checked.
    w->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    w->SwitchOn();
    EXPECT_EQ(w->nextTransform->scale[0], 800.0f) << "the start's size";
    Step(w, 60);  // one second: t 0.5 of a 2 s twister
    // The curves are read at time over duration, which has no value for a duration of 0, so the
    // twister keeps its starting size and angle.
    if (duration == 0.0f) {
      EXPECT_EQ(w->m_fYAngle, 0.0f);
      EXPECT_EQ(w->nextTransform->scale[0], 800.0f);
      EXPECT_EQ(w->nextTransform->scale[1], 600.0f);
      continue;
    }
    // t is about 0.4917, which gives a y scale of about 796.7. At 0.5 it would be 800, outside the
    // tolerance, so an update that read the time one frame later would show.
    const float t = 59.0f / 60.0f / 2.0f;  // the last update read the time before adding its frame
    EXPECT_NEAR(w->nextTransform->scale[0], CFxTwister::ms_xXZScaleEnvelope->GetValue(t), 0.5f);
    EXPECT_NEAR(w->nextTransform->scale[1], CFxTwister::ms_xYScaleEnvelope->GetValue(t), 0.5f);
    EXPECT_GT(w->m_fYAngle, 6.0f) << "about a turn a second";
    EXPECT_LT(w->m_fYAngle, 12.0f);
  }
}

TEST_F(ShaftAndTwister, ATwisterTakesItsLeavesAndRegistersItsSphereAtTheStartAndLetsThemGoAtTheFinish) {
  CFallingLeaves* leaves = Leaves();
  CFxTwister* w = Twister(1.0f, leaves);
  // The fix-up alone registers no sphere; that waits for SwitchOn.
  EXPECT_EQ(manager_.m_nNumSpheres, 0);
  w->SwitchOn();
  // 5000 is the last sample of the xz curve: the bounds take the final size at the start, although
  // the twister is drawn at 800 then.
  EXPECT_EQ(w->boundingRadius, 5000.0f);
  EXPECT_EQ(w->bounds.max[0], 5000.0f);
  EXPECT_EQ(w->bounds.min[2], -5000.0f);
  EXPECT_EQ(leaves->m_fRadius, 5000.0f) << "spread round the twister";
  EXPECT_EQ(leaves->m_boIsBeam, 1);
  EXPECT_EQ(leaves->transform->position[0], 100.0f);
  // The next check reads slot 0, so the test stops here if nothing was registered.
  ASSERT_EQ(manager_.m_nNumSpheres, 1);
  EXPECT_EQ(manager_.m_apxCheckSpheres[0], &w->m_xLeafCheckSphere);
  EXPECT_EQ(w->m_xLeafCheckSphere.m_fRadius, 1000.0f);
  EXPECT_EQ(w->m_xLeafCheckSphere.m_ePower, EPSELEAF_BLOWING_POWER_TOBBLE_BLUSTER_PUFF);
  Step(w, 10);
  EXPECT_EQ(w->m_vLeafCheckSphereVel[1], 100.0f) << "the sphere lifts";
  // The upward part of the velocity is 100, so a greater speed can come only from sideways
  // movement.
  EXPECT_GT(w->m_xLeafCheckSphere.m_fSpeed, 100.0f) << "and circles the axis";
  // 70 updates in all, past the 60 of a duration of 1 second.
  Step(w, 60);
  EXPECT_TRUE(w->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_EQ(manager_.m_nNumSpheres, 0) << "the sphere removed";
  // The leaves are only told to shut down, so those in the air are not cut off with the twister.
  EXPECT_TRUE(leaves->Flag(FEFFECTFLAG_SHUTTINGDOWN)) << "the leaves wind down";
}

}  // namespace
