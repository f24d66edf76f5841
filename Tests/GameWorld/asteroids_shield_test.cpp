// The asteroids shield: strikes stored and shown one a frame, the glow's speed and alpha, the wobble's
// envelope, and the masked pass leaving the render states as it found them.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Effects/CFxAsteroidsShield.h"
#include "bActor/actorInstance.h"
#include "bDisplay/renderState.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "qftest.h"

namespace {

class Shield : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    // One Update then stands for a 60th of a second, so the wobble of 1.25 s lasts 75 updates. The
    // frame counts in the tests below rest on this.
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    shield = new ("File", 0, 0x1001) CFxAsteroidsShield();
    shield->InitNode();
    for (int k = 0; k < 3; ++k) shield->transform->scale[k] = 2.0f;
    // An actor not loaded, for its transform: the wobble's scale is written there.
    actor = new ("File", 0, 0x1001) CFActorResource(0u, 0x1234u, 0, 0);
    CFTransform* t = new ("File", 0, 0x1001) CFTransform(0u);
    actor->SetTransform(t);
    // The fixture gives up its own reference once the actor has the transform. The tests go on
    // reaching it through actor->transform.
    t->Release(EFREFTYPE_HARD);
    shield->m_pxActorResource = actor;
    // The scale that the wobble swings about: the x scale is 2 plus the wobble's part and comes
    // back to 2 when the wobble is over.
    shield->m_fBaseScale = 2.0f;
  }
  void TearDown() override {
    // The shield lets go of the actor before either is deleted, so its destructor cannot meet a
    // pointer to an actor already gone.
    shield->m_pxActorResource = nullptr;
    delete actor;
    delete shield;
    bShutdownHeap();
  }
  CFxAsteroidsShield* shield = nullptr;
  CFActorResource* actor = nullptr;
};

}  // namespace

TEST_F(Shield, ElevenStrikesInOneFrameStoreTenShownOneAFrameLatestFirst) {
  for (int i = 0; i < 11; ++i) {
    // The x position carries the number of the strike, so the order in which strikes are shown can
    // be read back from the transform.
    const float at[4] = {(float)i, 0.0f, 0.0f, 1.0f};
    shield->Hit(at, 2.0f);
  }
  // The eleventh strike finds ten waiting and is not stored, but it still speeds up the glow: 10
  // doubled eleven times is 10 * 2048 = 20480.
  EXPECT_EQ(shield->m_nNumHits, 10);
  EXPECT_FLOAT_EQ(shield->m_fAlphaInc, 10.0f * 2048.0f) << "doubled eleven times";
  EXPECT_FLOAT_EQ(shield->m_fWobbleTime, 1.25f);
  for (int frame = 0; frame < 10; ++frame) {
    shield->Update();
    EXPECT_EQ(shield->m_nNumHits, 9 - frame);
    // The last one stored is taken first. Frame 0 shows strike 9 and leaves nine waiting, and
    // frame 9 shows strike 0 and leaves none; strike 10 does not appear.
    EXPECT_FLOAT_EQ(shield->nextTransform->position[0], (float)(9 - frame)) << "the latest waiting strike";
    EXPECT_FLOAT_EQ(shield->releaseDelay, 0.0001f);
  }
  shield->Update();
  EXPECT_FLOAT_EQ(shield->releaseDelay, 10000.0f) << "nothing waits: no release";
}

TEST_F(Shield, GlowAlphaAtAWobblesStartAndItsCap) {
  // The alpha is 16 + 6 sin(phase) + 24 * wobble / 1.25. In the last row the sine is -1 and the
  // wobble is half over, so 16 - 6 + 12 = 22.
  const struct {
    float phase, wobble, expected;
  } rows[] = {
      {0.0f, 0.0f, 16.0f},
      {1.5707964f, 0.0f, 22.0f},
      {1.5707964f, 1.25f, 46.0f},  // 16 + 6 sin + 24 at a wobble's start
      {-1.5707964f, 0.625f, 22.0f},
  };
  for (const auto& r : rows) {
    shield->m_fAlphaTime = r.phase;
    shield->m_fWobbleTime = r.wobble;
    EXPECT_NEAR(shield->GlowAlpha(), r.expected, 1e-4f) << r.phase << " " << r.wobble;
  }
  EXPECT_LE(shield->GlowAlpha(), 127.0f);
}

TEST_F(Shield, AWobbleStartsAtZeroIsFullAfterATwentiethAndDiesLinearly) {
  const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  shield->Hit(at, 1.0f);
  // The envelope from the x scale: x = base + 500 e sin(10 w).
  auto envelope = [&]() {
    // Solves the x scale for the envelope e. It divides by sin(10 w), so it can be used only while
    // a wobble runs; at w = 0 it would be 0 / 0.
    const float w = shield->m_fWobbleTime;
    return (actor->transform->scale[0] - 2.0f) / (500.0f * sinf(10.0f * w));
  };
  shield->Update();
  const float first = envelope();
  // After one update 74/75 of the time is left, which is the linear part. The rise lasts 1/20 of
  // the whole, so 1/75 of the time has brought it to 20/75. The product is about 0.263.
  EXPECT_NEAR(first, (1.0f - 1.0f / 75.0f) * 20.0f / 75.0f, 1e-3f) << "near zero amplitude at the start";
  // 1/20 of 1.25 s is 3.75 frames: from the fourth frame on the envelope is u itself.
  for (int i = 0; i < 10; ++i) shield->Update();
  // Eleven updates have passed, so u is 64/75, about 0.853.
  const float u = shield->m_fWobbleTime / 1.25f;
  EXPECT_NEAR(envelope(), u, 1e-3f);
  // The y scale runs a quarter turn ahead of x, so the shield swells along one axis while it
  // passes through its base size on the other.
  EXPECT_NEAR(actor->transform->scale[1] - 2.0f, 500.0f * u * sinf(10.0f * shield->m_fWobbleTime + 1.5707964f), 1e-2f);
  // Only 64 updates are left of the wobble, so 100 run well past its end. The time must stop at 0
  // and not go negative, and the scale must come back to the base.
  for (int i = 0; i < 100; ++i) shield->Update();
  EXPECT_FLOAT_EQ(shield->m_fWobbleTime, 0.0f);
  EXPECT_FLOAT_EQ(actor->transform->scale[0], 2.0f);
}

TEST_F(Shield, TheMaskedPassLeavesTheWriteMaskAndBlendModeUnlockedAndRestored) {
  // What the shield's own state block leaves is what the masked pass must restore.
  bdSetRenderStateBlock(&CFxAsteroidsShield::ms_xRenderStateBlock);
  // Read after the state block is set and before the pass, so the checks compare with the state
  // the pass starts from and not with fixed numbers.
  const unsigned int write = bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr);
  const unsigned int blend = bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr);
  shield->Render_Foreground(nullptr);
  EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_FRAMEWRITE], 0);
  EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_ALPHABLENDMODE], 0);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr), write);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr), blend);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr), 1u);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr), 0u);
}

namespace {

/// An actor that notes, at each alpha pass, the global alpha and the write mask it is drawn with.
class RecordingShieldActor : public CFActorResource {
 public:
  RecordingShieldActor() : CFActorResource(0u, 0x1234u, 0, 0) {
    actorFlags.doAlphaPass = 1;
    actorFlags.hidden = 0;
  }
  void PreparePosition() override {}
  void fRenderAlpha() override {
    // The states are noted during the call because the shield puts them back afterwards; by the
    // time the test looks, they are gone.
    passes.push_back({bGlobalActorAlphaScale, (int)bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr),
                      bRenderState.renderStateLock[BDRENDERSTATE_FRAMEWRITE] > 0});
  }
  struct Pass {
    int alpha, writeMask;
    bool locked;
  };
  std::vector<Pass> passes;
};

/// A pulse effect whose drawing tries to change the locked states and notes what it got.
class RecordingPulse : public CFWorldNodeParticleSystem {
 public:
  void Render_Foreground(TFRoomViewInfo*) override {
    // The values tried, 15 and 0, differ from the 14 and 6 that the test expects. If a lock were
    // missing, the reads below would show the change as well as the result code.
    refusedWrite = bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 15, 0) == EBRENDERSTATE_RETURN_FAILEDLOCKED;
    refusedBlend = bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0) == EBRENDERSTATE_RETURN_FAILEDLOCKED;
    writeMask = (int)bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr);
    blendMode = (int)bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr);
    ++drawn;
  }
  bool refusedWrite = false, refusedBlend = false;
  // The -1 tells a pulse that was not drawn apart from one drawn with a state of 0.
  int writeMask = -1, blendMode = -1, drawn = 0;
};

}  // namespace

TEST_F(Shield, TheGlowThenTheCoverageInAlphaThenFlashesAndPulseOnlyWhereTheShieldWrote) {
  RecordingShieldActor* mesh = new ("File", 0, 0x1001) RecordingShieldActor();
  _TBActorInstance instance = {};
  // The instance lives on the test's stack, so it is taken off the actor again before the actor is
  // deleted.
  mesh->actorInstance = &instance;
  shield->m_pxActorResource = mesh;
  RecordingPulse* pulse = new ("File", 0, 0x1001) RecordingPulse();
  shield->m_pxPulseEffect = pulse;
  // A quarter turn and a wobble at its start give the glow its highest alpha, 46, which cannot be
  // mistaken for the 127 of the second pass.
  shield->m_fAlphaTime = 1.5707964f;
  shield->m_fWobbleTime = 1.25f;
  shield->Render_Foreground(nullptr);
  EXPECT_EQ(instance.bbVisible, 2);
  // ASSERT, because the checks below index both passes.
  ASSERT_EQ(mesh->passes.size(), 2u);
  EXPECT_EQ(mesh->passes[0].alpha, 46) << "the glow: 16 + 6 + 24";
  EXPECT_FALSE(mesh->passes[0].locked);
  EXPECT_EQ(mesh->passes[1].alpha, 127) << "the coverage at full alpha";
  // The masks 16 and 14 have no bit in common, so the coverage pass and the effects drawn after it
  // write to separate channels.
  EXPECT_EQ(mesh->passes[1].writeMask, 16) << "alpha only";
  EXPECT_TRUE(mesh->passes[1].locked);
  EXPECT_EQ(pulse->drawn, 1);
  EXPECT_TRUE(pulse->refusedWrite);
  EXPECT_TRUE(pulse->refusedBlend);
  EXPECT_EQ(pulse->writeMask, 14) << "colour only";
  EXPECT_EQ(pulse->blendMode, 6) << "added where the shield wrote its alpha";
  // The global alpha has to be back at full, or whatever is drawn next would be dimmed with the
  // shield's glow.
  EXPECT_EQ(bGlobalActorAlphaScale, 127);
  mesh->actorInstance = nullptr;
  shield->m_pxActorResource = actor;
  delete mesh;
  shield->m_pxPulseEffect = nullptr;
  delete pulse;
}
