// The game's effect, animation and presentation script actions, each read from a script entry and run
// against the recording stand-ins; and the named cases of blooms, effect timing, the boing squash and
// the switching of effect subtrees from animation events.
#include <cfloat>
#include <cmath>
#include <functional>

#include "../WorldRuntime/node_support.h"
#include "Effects/CBloomEffect.h"
#include "Effects/CEffectPoolManager.h"
#include "Effects/CScreenBlur.h"
#include "LevelObjects/CPropSkyDome.h"
#include "qexp_EffectPoolManagerHeader.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "script_support.h"
#include "Props/CFadePropMesh.h"
#include "qfscriptcalllog.h"

namespace {

using namespace gametest;
using qftools::WsActionEntry;
using worldtest::TestNode;

WsActionEntry E(const char* action) { return WsActionEntry(action); }

/// A prop whose animation requests are written to the call log.
class RecordingProp : public CPropBase {
 public:
  // The request is noted and reported as played without calling the base class, so these props
  // need no actor or animation data.
  int PlayAnimOfType(unsigned int animCRC, EFAnimLoopStyle loopStyle, EFAnimIgnore ignore, unsigned int playbackFlags,
                     int animIndex, float blend, float speed, float start) override {
    g_scriptCallLog.Add("CPropBase::PlayAnimOfType(%08X, %08X, %d, %d, %u, %d, %g, %g, %g)", ScriptLogNode(this), animCRC,
                        (int)loopStyle, (int)ignore, playbackFlags, animIndex, blend, speed, start);
    return 1;
  }
};

// The nodes the actions refer to by name, built anew for each test. The recording ones write their
// calls to the shared log, which Calls reads back.
class EffectActions : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    holder = AddBare(new ("File", 0, 0x1001) TestNode(), "holder");
    // The flame is added to the holder before the other children, and the rows that name no effect
    // count on it being the first child.
    flame = Add(new ("File", 0, 0x1001) RecordingEffect(), "flame", {0}, holder);
    spark = Add(new ("File", 0, 0x1001) RecordingParticles(), "spark", {EFENTITYCLASSID_DEFAULTPARTICLESYSTEM}, holder);
    // The place shows up in the log: particles restart at 1 2 3, and a pooled start at this node
    // with offset 0 0 1 lands at 1 2 4.
    Place(spark, 1, 2, 3);
    // It sits beside the spark as a particle system of another class, so an action that started
    // every particle child would log one call too many.
    other = Add(new ("File", 0, 0x1001) RecordingParticles(), "other", {EFENTITYCLASSID_CHARACTER}, holder);  // not a default system
    prop = Add(new ("File", 0, 0x1001) RecordingProp(), "statue");
    source = Add(new ("File", 0, 0x1001) RecordingProp(), "dancer");
    sky = Add(new ("File", 0, 0x1001) CLightningSkyEffect(), "lightning");
    dome = Add(new ("File", 0, 0x1001) CPropSkyDome(), "dome");
    blur = Add(new ("File", 0, 0x1001) CScreenBlur(), "blur");
    ball = Add(new ("File", 0, 0x1001) CPropGameObject(), "ball");
    // Unequal scales keep the axes apart in the boing test: Y works from 4, X and Z from 2.
    ball->transform->scale[0] = 2.0f, ball->transform->scale[1] = 4.0f;
  }
  TestNode* holder = nullptr;
  RecordingEffect* flame = nullptr;
  RecordingParticles* spark = nullptr;
  RecordingParticles* other = nullptr;
  CPropBase* prop = nullptr;
  CPropBase* source = nullptr;
  CLightningSkyEffect* sky = nullptr;
  CPropSkyDome* dome = nullptr;
  CScreenBlur* blur = nullptr;
  CPropGameObject* ball = nullptr;
};

TEST_F(EffectActions, EachActionCallsItsOperationsInOrderWithItsValues) {
  struct Row {
    // One action and the exact calls it must log. An empty list means that nothing may be logged;
    // effects on fields are checked after the loop.
    const char* what;
    WsActionEntry entry;
    std::vector<std::string> calls;
    // The node the action runs for. The animation event actions take their place and their first
    // child from it; without it the offset alone is the world position.
    CFWorldNode* runFor;
    // Switching off is tested on a running effect and switching on, pooled starts included, on a
    // hidden one.
    bool running = false;  // the effects run before the action (else they are finished and hidden)
  };
  // The event offset 0 1 0 in an actor at x 10 gives the world point 10 1 0. Rows at the event add
  // their own offset: 1 0 0 gives 11 1 0, and 0 0 2 gives 10 1 2.
  PlayEventAt(0, 1, 0, 10, 0, 0);  // the event node one up, in an actor at x 10
  // The rows share their nodes and run in this order. The restart set by "on in place" is cleared
  // by the row after it, and the blur's last alpha row leaves the values checked at the end.
  const std::vector<Row> rows = {
      {"switch on", E("AnimEvent_SwitchOnEffect").Set("effect", {Nd("flame")}), {F("start(%08X)", N("flame"))}, nullptr},
      {"switch off", E("AnimEvent_SwitchOffEffect").Set("effect", {Nd("flame")}), {F("shutdown(%08X)", N("flame"))}, nullptr, true},
      {"not an effect", E("AnimEvent_SwitchOnEffect").Set("effect", {Nd("statue")}), {}, nullptr},
      {"particles among the children",
       E("AnimEvent_EmitParticles"),
       {F("Teleport(%08X, 1 2 3)", N("spark")), F("start(%08X)", N("spark"))},
       holder},
      {"subtree at the event",
       E("AnimEvent_SwitchOnEffectRecursive").Set("effect", {Nd("flame")}).Set("keepRelativePositions", {1}).Set("positionOffset", {1, 0, 0}),
       {F("Teleport(%08X, 11 1 0)", N("flame")), F("start(%08X)", N("flame"))}, holder},
      {"subtree of the first child",
       E("AnimEvent_SwitchOnEffectRecursive").Set("keepRelativeOrientations", {1}).Set("useNodeOrientation", {1}),
       {F("Teleport(%08X, 10 1 0)", N("flame")), F("start(%08X)", N("flame"))}, holder},
      {"a name that did not resolve", E("AnimEvent_SwitchOnEffectRecursive").Set("effect", {Nd("nothing")}), {}, holder},
      {"off at its own place", E("AnimEvent_SwitchOffEffectRecursive").Set("effect", {Nd("flame")}),
       {F("shutdown(%08X)", N("flame"))}, nullptr, true},
      {"off, the first child", E("AnimEvent_SwitchOffEffectRecursive"), {F("shutdown(%08X)", N("flame"))}, holder, true},
      {"on in place",
       E("Switch On Effect Recursive").Set("effect", {Nd("flame")}).Set("keepRelativePositions", {1}).Set("setRestart", {1}),
       {F("start(%08X)", N("flame"))}, nullptr},
      {"off with the restart stopped", E("Switch Off Effect Recursive").Set("effect", {Nd("flame")}).Set("stopRestart", {1}),
       {F("shutdown(%08X)", N("flame"))}, nullptr, true},
      {"pooled at a node",
       E("Start Pooled Effect").Set("effect", {Nd("flame")}).Set("positionNode", {Nd("spark")}).Set("useNodeOrientation", {1})
           .Set("positionOffset", {0, 0, 1}).Set("keepRelativeOrientations", {1}),
       {F("Teleport(%08X, 1 2 4)", N("flame")), F("start(%08X)", N("flame"))}, nullptr},
      {"pooled at a world point", E("Start Pooled Effect").Set("effect", {Nd("flame")}).Set("positionOffset", {5, 6, 7}).Set("useNodeOrientation", {1}),
       {F("Teleport(%08X, 5 6 7)", N("flame")), F("start(%08X)", N("flame"))}, nullptr},
      {"pooled at the event",
       E("AnimEvent_StartPooledEffect").Set("effect", {Nd("flame")}).Set("positionOffset", {0, 0, 2}).Set("keepRelativePositions", {1}),
       {F("Teleport(%08X, 10 1 2)", N("flame")), F("start(%08X)", N("flame"))}, holder},
      {"pooled without a node running", E("AnimEvent_StartPooledEffect").Set("effect", {Nd("flame")}).Set("positionOffset", {3, 2, 1}),
       {F("Teleport(%08X, 3 2 1)", N("flame")), F("start(%08X)", N("flame"))}, nullptr},
      {"synchronised without animating actors", E("SynchroniseAnimation").Set("destinationAnimation", {Nd("statue")}).Set("sourceAnimation", {Nd("dancer")}),
       {}, nullptr},
      {"advanced animation",
       E("PlayAnimAdvanced").Set("node", {Nd("statue")}).Set("animation", {1, 0xA1}).Set("loop", {1}).Set("queue", {1})
           .Set("playbackSpeed", {2}).Set("startOffset", {0.5}).Set("blendTime", {0.25}),
       {F("CPropBase::PlayAnimOfType(%08X, 000000A1, 1, 0, 0, -1, 0.25, 2, 0.5)", N("statue"))}, nullptr},
      {"lightning", E("Lightning Sky Set Intervals").Set("lightningEffect", {Nd("lightning")}).Set("minInterval", {1}).Set("maxInterval", {4}),
       {}, nullptr},
      // A dome not yet fixed up has no lighting context to ease (the colour's fade is a sky dome test).
      {"sky dome", E("Sky Dome Set Ambient Colour").Set("skyDome", {Nd("dome")}).Set("colour", {50, 60, 70, 255}).Set("fadeTime", {2}),
       {}, nullptr},
      {"intensity", E("Set Effect Intensity").Set("effect", {Nd("flame")}).Set("intensity", {0.75}),
       {F("CFWorldNodeEffect::UserFunction4(%08X, 0.75)", N("flame"))}, nullptr},
      {"remove bloom", E("Remove Bloom").Set("blendOutTime", {1.5}).Set("dontRemoveLevelDefaultBloom", {1}),
       {}, nullptr},
      {"blur alpha to 0: not switched on", E("Screen Blur Set Alpha").Set("screenBlur", {Nd("blur")}).Set("targetAlpha", {0}).Set("fadeTime", {1}), {}, nullptr},
      {"blur alpha", E("Screen Blur Set Alpha").Set("screenBlur", {Nd("blur")}).Set("targetAlpha", {0.5}).Set("fadeTime", {2}),
       {}, nullptr},
  };
  // The pooled starts switch on the flame itself, the only entry of its pool.
  CEffectPoolManager* pools = AddBare(new ("File", 0, 0x1001) CEffectPoolManager(), "pools");
  pools->noofRows = 1;
  pools->rows = new ("File", 0, 0x1001) CFEntityClass*[1];
  CECEffectPoolManagerHeader* row = new ("File", 0, 0x1001) CIECEffectPoolManagerHeader();
  row->effect.nodeCrc = N("flame");
  // A pool of one has no copies, so a pooled start can give nothing but the flame, and only while
  // the flame is hidden.
  row->poolSize = 1;
  pools->rows[0] = row;
  pools->PostLoadFixup(level, 0);
  // A blur already running: switching it on keeps its alpha's aim.
  blur->SetFlag(FEFFECTFLAG_FINISHED, 0);
  // Disabled here, so that finding it enabled after the loop shows that an alpha action switched
  // it on.
  blur->EnableNode(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.entry.action) + ": " + row.what);
    // Each row sets the running state afresh. A flame left visible by one pooled start would count
    // as in use and make the next one give nothing.
    flame->SetRunning(row.running);
    spark->SetRunning(row.running);
    other->SetRunning(row.running);
    // Cleared after the states are set, so that the log holds the action's own calls and nothing
    // from the preparation.
    g_scriptCallLog.Clear();
    RunAction(row.entry, row.runFor);
    // The whole list is compared, so a missing, extra or reordered call fails the row.
    EXPECT_EQ(Calls(), row.calls);
  }
  EXPECT_FALSE(flame->Flag(FEFFECTFLAG_RESTART)) << "the last switch-off stopped the restart";
  EXPECT_EQ(spark->releaseDelay, 0.0f);
  // The previous position was brought along to the spark's own z of 3 when the particles were
  // started.
  EXPECT_EQ(spark->previousPosition[2], 3.0f);
  EXPECT_FLOAT_EQ(blur->m_fAlphaT.m_valueAim, 0.5f);
  // The way from 0 to 0.5 is divided by the fade time of 2, which gives 0.25 a second. No frame
  // runs here, so the value itself has not moved.
  EXPECT_FLOAT_EQ(blur->m_fAlphaT.m_speed, 0.25f) << "half the way in two seconds";
  EXPECT_EQ(blur->m_fAlphaT.m_value, 0.0f) << "the value stays";
  EXPECT_TRUE(blur->nodeFlags.enabled) << "switched on";
  EXPECT_EQ(sky->m_fMinInterval, 1.0f) << "the lightning's new spacing";
  EXPECT_EQ(sky->m_fMaxInterval, 4.0f);
}

TEST_F(EffectActions, TheEnvironmentMapAndAlphaActionsStartThePropsTransitions) {
  // The fade manager starts at full alpha, from which the change of -0.5 at the end is counted:
  // the target 0.5 less the present 1.
  prop->m_pxFadeManager->Init(1.0f);
  prop->m_xEnvMapCol = TFColour{127, 127, 127, 0};
  RunAction(E("Env Map Colour Flash").Set("prop", {Nd("statue")}).Set("flashColour", {1, 2, 3, 4}).Set("flashDuration", {0.5}));
  EXPECT_EQ(prop->m_xEnvMapColStart.g, 2) << "the tint jumps to the flash colour";
  EXPECT_EQ(prop->m_xEnvMapColTarget.g, 127) << "and eases back";
  // The transition is kept as a rate per second, one over the duration: 0.5 seconds give 2, and
  // the 4 seconds of the fade below give 0.25.
  EXPECT_FLOAT_EQ(prop->m_fEnvMapColDeltaT, 2.0f);
  RunAction(E("Env Map Colour Fade").Set("prop", {Nd("statue")}).Set("newColour", {9, 8, 7, 6}).Set("fadeDuration", {4}));
  EXPECT_EQ(prop->m_xEnvMapColTarget.r, 9);
  // The fade starts from the present tint of 127, which the flash before it did not touch because
  // no update has run.
  EXPECT_EQ(prop->m_xEnvMapColStart.r, 127);
  EXPECT_FLOAT_EQ(prop->m_fEnvMapColDeltaT, 0.25f);
  RunAction(E("Env Map Shimmer").Set("prop", {Nd("statue")}).Set("duration", {2}).Set("xAxis", {1}));
  EXPECT_EQ(prop->m_nEnvMapRotateAxis, 0) << "about X";
  // The speed is one over the duration as well, so a shimmer of two seconds gets 0.5.
  EXPECT_FLOAT_EQ(prop->m_fEnvMapRotateSpeed, 0.5f);
  RunAction(E("Env Map Shimmer").Set("prop", {Nd("statue")}).Set("duration", {1}).Set("xAxis", {0}));
  EXPECT_NE(prop->m_nEnvMapRotateAxis, 0) << "about Y";
  RunAction(E("FadeMeshAlpha").Set("prop", {Nd("statue")}).Set("alpha", {0.5}).Set("time", {1}));
  EXPECT_EQ(prop->m_pxFadeManager->m_xActorAlphaData.eAlphaFadeState, EACTORALPHAFADESTATE_FADING);
  EXPECT_FLOAT_EQ(prop->m_pxFadeManager->m_xActorAlphaData.fAlphaChange, -0.5f);
  EXPECT_FLOAT_EQ(prop->m_pxFadeManager->m_xActorAlphaData.fFadeTime, 1.0f);
}

TEST_F(EffectActions, BloomsFillTheControllerTheBloomEffectHandsOut) {
  CBloomEffect* bloom = resident->m_pxBloomEffect;
  CBloomEffectController& c = bloom->m_axControllers[0];
  // The first round pushes a request on the empty stack. The second finds one there and replaces
  // it, so both fill controller 0.
  for (float sustain : {2.0f, -1.0f}) {
    SCOPED_TRACE(sustain);
    // A leftover time that the action must clear; otherwise the new bloom would begin nine seconds
    // into its course.
    c.m_fTimeRunningSeconds = 9.0f;
    RunAction(E("Add New Bloom").Set("blendInTime", {0.5}).Set("sustainTime", {sustain}).Set("blendOutTime", {1})
                  .Set("bloomThreshold", {200, 100, 50, 7}).Set("bloomMultiplier", {1.5}).Set("bloomPasses", {3})
                  .Set("width", {320}).Set("height", {240}).Set("replaceExistingBloom", {1}));
    EXPECT_EQ(bloom->m_nCurrentControllerIndex, 0) << "pushed on the empty stack, then replaced";
    EXPECT_EQ(c.m_fTimeRunningSeconds, 0.0f) << "reset";
    EXPECT_EQ(c.m_fAttackSeconds, 0.5f);
    // A negative sustain is stored as the largest float, a time the running clock does not reach.
    EXPECT_EQ(c.m_fSustainSeconds, sustain < 0 ? 3.4028235e38f : sustain) << "a negative sustain never decays";
    EXPECT_EQ(c.m_fDecaySeconds, 1.0f);
    EXPECT_EQ(c.m_xBloomData.diffRGB[0], 200);
    EXPECT_EQ(c.m_xBloomData.diffRGB[1], 100);
    EXPECT_EQ(c.m_xBloomData.diffRGB[2], 50);
    EXPECT_EQ(c.m_xBloomData.blur.mult, 1.5f);
    EXPECT_EQ(c.m_xBloomData.blur.noof, 3);
    EXPECT_EQ(c.m_xBloomData.blur.bufWidth, 320);
    EXPECT_EQ(c.m_xBloomData.blur.bufHeight, 240);
  }
  // "Remove Bloom" sends the top request into its decay from where it stands.
  c.m_fTimeRunningSeconds = 0.75f;
  // The attack becomes 0 and the sustain the 0.75 seconds already run, so the decay begins at this
  // moment and ends 1.5 seconds later, at 2.25.
  RunAction(E("Remove Bloom").Set("blendOutTime", {1.5}).Set("dontRemoveLevelDefaultBloom", {1}));
  EXPECT_EQ(c.m_fAttackSeconds, 0.0f);
  EXPECT_EQ(c.m_fSustainSeconds, 0.75f);
  EXPECT_EQ(c.m_fDecaySeconds, 1.5f);
  // A full stack hands out nothing, and nothing is filled.
  for (int i = 0; i < 4; ++i) bloom->GetNewBloom(0)->Init();
  // The top request was at index 0, and four pushes without replacing take it to 4, the last
  // place.
  ASSERT_EQ(bloom->m_nCurrentControllerIndex, 4);
  // A marker in the top controller. An action that filled it without being handed a new one would
  // overwrite the 7 with 0.5.
  bloom->m_axControllers[4].m_fAttackSeconds = 7.0f;
  RunAction(E("Add New Bloom").Set("blendInTime", {0.5}));
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, 4);
  EXPECT_EQ(bloom->m_axControllers[4].m_fAttackSeconds, 7.0f) << "no controller: nothing filled";
}

TEST_F(EffectActions, EffectDurationAndIntermittence) {
  flame->duration = 4.0f;
  flame->effectFlags = 0x04000000u;  // finished, the flag a new effect has
  RunAction(E("Set Effect Duration").Set("effect", {Nd("flame")}).Set("duration", {0}));
  // Duration 0 adds the never-ending bit 0x80000000 and leaves the finished bit 0x04000000 alone.
  // A positive duration takes that one bit away again.
  EXPECT_EQ(flame->effectFlags, 0x84000000u) << "never ending";
  EXPECT_EQ(flame->duration, 4.0f) << "the stored duration stays";
  RunAction(E("Set Effect Duration").Set("effect", {Nd("flame")}).Set("duration", {2.5}));
  EXPECT_EQ(flame->effectFlags, 0x04000000u);
  EXPECT_EQ(flame->duration, 2.5f);

  // The same entry runs twice below: first on an effect that never ends, then on one that is
  // already intermittent.
  const WsActionEntry stop = E("Make Effect Intermittent").Set("effect", {Nd("flame")}).Set("stopAfter", {1}).Set("stopAfterTime", {3}).Set("restartAfterTime", {5});
  flame->effectFlags = 0x80000000u;
  RunAction(stop);
  EXPECT_EQ(flame->effectFlags, 0x02000000u) << "restarts, no longer never ending";
  EXPECT_EQ(flame->duration, 3.0f);
  EXPECT_EQ(flame->restartTime, 5.0f);
  // A value the entry would not write, so that a second run that stored its times again would show
  // as 3.
  flame->duration = 9.0f;
  RunAction(stop);
  EXPECT_EQ(flame->effectFlags, 0x02000000u) << "the same stopAfter a second time changes nothing";
  EXPECT_EQ(flame->duration, 9.0f) << "not even the times";
  RunAction(E("Make Effect Intermittent").Set("effect", {Nd("flame")}).Set("stopAfter", {0}).Set("stopAfterTime", {1}));
  // With stopAfter 0 the restart bit is exchanged for the never-ending one, yet stopAfterTime is
  // still stored as the duration.
  EXPECT_EQ(flame->effectFlags, 0x80000000u);
  EXPECT_EQ(flame->duration, 1.0f);
}

TEST_F(EffectActions, BoingSquashesAnObjectOnceAndSpringsBackFromItsMaximum) {
  // The generator is seeded here and again after the action, so the test can draw the same two
  // numbers the action used. Y must be drawn before XZ, as the action does.
  bmVanillaSRand(1234);
  // The scales are percentages of the object's own: 50 of the Y scale 4 aims at 2, and the maximum
  // 120 of the XZ scale 2 is 2.4.
  WsActionEntry boing = E("StartBoingEffect").Set("gameObject", {Nd("ball")}).Set("scaleY", {1}).Set("targetYScale", {50})
                            .Set("targetYRandomModifier", {10}).Set("targetYFactor", {0.5}).Set("targetYInertia", {0.25})
                            .Set("targetYMaxSpeed", {3}).Set("targetYMaxScale", {150}).Set("targetYMinScale", {50})
                            .Set("scaleXAndZ", {1}).Set("targetXZScale", {100}).Set("targetXZRandomModifier", {20})
                            .Set("targetXZMaxScale", {120}).Set("targetXZMinScale", {80});
  RunAction(boing);
  bmVanillaSRand(1234);
  const float ry = bmVanillaRandf(), rxz = bmVanillaRandf();
  // Y: from the scale 4 towards half of it, less a random part of the way.
  const float aimY = 2.0f - fabsf(ry * 2.0f * 0.1f);
  EXPECT_FLOAT_EQ(ball->m_xBoingAmountY.m_value, 4.0f);
  EXPECT_FLOAT_EQ(ball->m_xBoingAmountY.m_valueAim, aimY);
  // The spring counts as settled within one percent of the way: for an aim of 1.9 that is 0.021.
  EXPECT_FLOAT_EQ(ball->m_fFinishValueY, fabsf(aimY - 4.0f) * 0.01f);
  // XZ at target 100: from its maximum (2 x 120 %) back to its scale 2.
  EXPECT_FLOAT_EQ(ball->m_xBoingAmountXZ.m_value, 2.4f);
  EXPECT_FLOAT_EQ(ball->m_xBoingAmountXZ.m_valueAim, 2.0f);
  // The random part shortens the base of the limits, not the aim, which stays 2. A draw of 0.5
  // takes off 0.04, leaving 1.96 and limits of 2.352 and 1.568.
  const float baseXZ = 2.0f - fabsf(rxz * 0.4f * 0.2f);
  EXPECT_FLOAT_EQ(ball->m_xBoingAmountXZ.m_maxVal, baseXZ * 1.2f);
  EXPECT_FLOAT_EQ(ball->m_xBoingAmountXZ.m_minVal, baseXZ * 0.8f);
  EXPECT_EQ(ball->m_uGameObjectFlags.boUpdateBoingEffect, 1u);
  EXPECT_EQ(ball->transform->flags.scale, 1u);
  // Already boinging: nothing changes, no random number is drawn.
  ball->m_nBoingStoppedForFrames = 6;
  // The generator's state is compared because a second start that drew numbers and then discarded
  // them would still change every later random result.
  const unsigned int state = bHoldRand;
  const float before = ball->m_xBoingAmountY.m_valueAim;
  RunAction(boing);
  EXPECT_EQ(bHoldRand, state);
  EXPECT_EQ(ball->m_xBoingAmountY.m_valueAim, before);
  EXPECT_EQ(ball->m_nBoingStoppedForFrames, 6);
}

TEST_F(EffectActions, CameraWobbleScalesWithTheDistance) {
  CFWorldNode* a = AddBare(new ("File", 0, 0x1001) TestNode(), "a");
  CFWorldNode* b = AddBare(new ("File", 0, 0x1001) TestNode(), "b");
  // The distance is the approximate one; the strength is full to 40 and falls evenly to none at 100.
  struct Case {
    float distance;
    // Between 40 and 100 the strength is the remaining distance over 60: at 70 it is 30 / 60 =
    // 0.5, and at 97 it is 3 / 60 = 0.05.
    float strength;  // of the distance exactly
  } cases[] = {{10, 1.0f}, {40, 1.0f}, {70, 0.5f}, {97, 0.05f}, {100, 0.0f}, {150, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    g_scriptCallLog.Clear();
    Place(b, c.distance, 0, 0);
    RunAction(E("DistanceScaledCameraWobble").Set("nodeA", {Nd("a")}).Set("nodeB", {Nd("b")}).Set("maximumEffectDistance", {100})
                  .Set("maximumWobbleLevel", {2}).Set("maximumEffectRange", {40}).Set("wobbleDuration", {1.5})
                  .Set("wobblesPerSecond", {8}).Set("wobbleType", {2}));
    // The same approximation the action uses decides whether it wobbles at all. At exactly 100 the
    // result may fall just below the limit, and then a call with a level near 0 is right.
    const float d = bmVanillaVectorDistanceApprox(a->nextTransform->position, b->nextTransform->position);
    if (c.strength == 0.0f && d >= 100.0f) {
      EXPECT_TRUE(Calls().empty());
      continue;
    }
    ASSERT_EQ(Calls().size(), 1u);
    float level = 0.0f;
    ASSERT_EQ(sscanf(Calls()[0].c_str(), "CFCameraContext::Wobble(%f, 1.5, 2, 8)", &level), 1) << Calls()[0];
    // The level falls by 2 / 60, about 0.033, per unit of distance, so the tolerance leaves the
    // approximation an error of about 0.3 units.
    EXPECT_NEAR(level, 2.0f * c.strength, 0.01f);
  }
  (void)a;
}

TEST_F(EffectActions, PlayerAndPropAnimationsNeedTheirActors) {
  CPropCharacterAnimSystem* anims = player->m_pxCharacterAnimSystem;
  const auto custom = [&] { return playerActor.Overlay(EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY); };
  const auto repeat = [&] { return anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY]->repeatCount; };
  const unsigned int dance = bkStringCRC("custom", 0);
  // The first value says whether an animation is given, the second is its CRC. A double holds any
  // 32-bit CRC exactly, which a float could not.
  const WsActionEntry overlay =
      E("PlaySinglePlayerAnim").Set("animation", {1, (double)dance}).Set("blendInTime", {0.2}).Set("blendOutTime", {0.3});
  // An actor without an animation tree plays nothing.
  CFActorResource actor(0, "player", 0, 0);
  CFActorResource* tree = player->actorResource;
  // A plain actor stands in for the player's own, which must be put back before the overlay can
  // play. The local one is gone when the test ends.
  player->actorResource = &actor;
  RunAction(overlay);
  player->actorResource = tree;
  EXPECT_EQ(custom(), "none") << "no animation tree";
  // With one: the animation loops as the custom overlay, or repeats as often as asked; none stops it.
  RunAction(overlay);
  EXPECT_EQ(custom(), "in 0.2 out 0.3");
  // Without a repeat count the overlay gets -1, which loops it.
  EXPECT_EQ(repeat(), -1);
  RunAction(E("PlaySinglePlayerAnim").Set("animation", {1, (double)dance}).Set("repeat", {3}));
  EXPECT_EQ(repeat(), 3);
  RunAction(E("PlaySinglePlayerAnim").Set("animation", {0, (double)dance}));
  // An entry whose animation is absent stops the running overlay with a short blend of 0.01
  // instead of starting another.
  EXPECT_EQ(custom(), "stop 0.01");
  EXPECT_TRUE(Calls().empty());

  CFActorResource propActor(0, "statue", 0, 0);
  prop->actorResource = &propActor;
  // The frame number has more than 16 bits: 0x12345 loses its top digit when stored and becomes
  // 0x2345.
  RunAction(E("Set Prop Texture Animation").Set("prop", {Nd("statue")}).Set("textureAnimationSpeed", {2.5}).Set("fixedFrameNumber", {0x12345}));
  EXPECT_EQ(propActor.textureAnimSpeed, 2.5f);
  EXPECT_EQ(propActor.textureFixedFrame, 0x2345) << "the low 16 bits";
  propActor.actorFlags.useAnimTree = 1;
  RunAction(E("PlayAnimTreeAnim").Set("node", {Nd("statue")}).Set("animation", {1, 0xC0}).Set("loop", {1}));  // not a tree actor
  // The prop must drop the local actor anyway, and without one the next action has nowhere to
  // write its speed.
  prop->actorResource = nullptr;
  RunAction(E("Set Prop Texture Animation").Set("prop", {Nd("statue")}).Set("textureAnimationSpeed", {9}));
  EXPECT_EQ(propActor.textureAnimSpeed, 2.5f) << "no actor: nothing";
}

TEST_F(EffectActions, FootstepsAndTheStunnedEffectOfTheRunningNode) {
  // A character that notes each footfall before it takes it.
  struct RecordingWalker : CPropCharacter {
    // The call is noted first and then passed on, so the character's own footfall code still runs.
    void FootDown(float* pos, int left, int strength, int alwaysShow) override {
      g_scriptCallLog.Add("CPropCharacter::FootDown(%08X, %g %g %g, %d, %d, %d)", ScriptLogNode(this), pos[0], pos[1],
                          pos[2], left, strength, alwaysShow);
      CPropCharacter::FootDown(pos, left, strength, alwaysShow);
    }
  };
  // The class list given here is what the actions go by: the knight counts as armoured and as a
  // character, the walker as a character only.
  CPropCharacter* walker = Add(new ("File", 0, 0x1001) RecordingWalker(), "walker", {EFENTITYCLASSID_CHARACTER});
  CPropArmouredEnemy* knight = Add(new ("File", 0, 0x1001) CPropArmouredEnemy(), "knight", {EFENTITYCLASSID_ARMOURED_ENEMY, EFENTITYCLASSID_CHARACTER});
  knight->m_pxStunnedEffect = flame;
  // The stunned effect is borrowed from the fixture and set running, so that switching it off has
  // something to shut down.
  flame->SetRunning(true);
  // The event lies at 1 0 0 in an actor at z 5, so the foot comes down at 1 0 5.
  PlayEventAt(1, 0, 0, 0, 0, 5);
  RunAction(E("FootDown").Set("leftFoot", {1}).Set("strength", {2}).Set("alwaysShow", {1}), walker);
  RunAction(E("FootDown").Set("leftFoot", {1}), prop);  // not a character
  RunAction(E("AnimEvent_SwitchOffStunnedEffect"), knight);
  RunAction(E("AnimEvent_SwitchOffStunnedEffect"), walker);  // not armoured
  // Four actions ran but two calls are expected: the prop takes no footstep, and the walker has no
  // stunned effect to switch off.
  EXPECT_EQ(Calls(), (std::vector<std::string>{F("CPropCharacter::FootDown(%08X, 1 0 5, 1, 2, 1)", N("walker")),
                                               F("shutdown(%08X)", N("flame"))}));
}

TEST_F(EffectActions, BlurHomersOverNoTimeGetThereAtOnce) {
  blur->m_xScale.Init(1.0f, 1.0f, 0.0f);
  RunAction(E("Screen Blur Set Scale").Set("screenBlur", {Nd("blur")}).Set("targetScale", {3}).Set("scaleTime", {4}));
  // The way from 1 to 3 over four seconds gives 0.5 a second. As no update runs, the value is
  // still 1 for the two actions below.
  EXPECT_FLOAT_EQ(blur->m_xScale.m_speed, 0.5f);
  EXPECT_EQ(blur->m_xScale.m_valueAim, 3.0f);
  RunAction(E("Screen Blur Set Scale").Set("screenBlur", {Nd("blur")}).Set("targetScale", {2}).Set("scaleTime", {0}));
  // A way of 1 over no time cannot be divided, so the speed becomes the largest float and the aim
  // is reached in the next step.
  EXPECT_EQ(blur->m_xScale.m_speed, FLT_MAX);
  RunAction(E("Screen Blur Set Scale").Set("screenBlur", {Nd("blur")}).Set("targetScale", {1}).Set("scaleTime", {0}));
  // Here the way is 0 as well, and 0 / 0 would give a NaN that spreads into the scale, so the
  // speed must be plain 0.
  EXPECT_EQ(blur->m_xScale.m_speed, 0.0f) << "already there: no NaN";
}

}  // namespace
