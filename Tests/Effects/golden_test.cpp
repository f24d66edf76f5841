// One scene with each effect kind drawn through a camera, compared exactly with the image kept under
// golden/ (QF_REGEN_GOLDEN=1 writes it afresh; look at it before keeping it).
#include <math.h>

#include <type_traits>

#include "effect_support.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"
#include "frRuntime/CFWorldNodeElectricityEffect.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"
#include "frRuntime/CFWorldNodeSparkEffect.h"
#include "frRuntime/CFWorldNodeTrailParticleSystem.h"
#include "frRuntime/CFWorldNodeWaterPlane.h"
#include "qfgolden.h"
#include "sdk/gx.h"

namespace {

// Draws seven effect nodes into one picture after twenty fixed frames and compares it with the
// stored image. A node made by Effect is not started yet: the test fills in the tuning it hands
// back, and only then does Start run the fixup and switch the node on. The random seed, the frame
// time and the order of the nodes are all fixed, because a change to any of them can alter the
// picture.
class EffectsGolden : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
  }
  // The caller names both the node type and its tuning type, and gets the tuning through the last
  // parameter so that it can be edited before Start.
  template <class T, class C>
  T* Effect(const char* name, float x, float y, float z, C** tuning) {
    const float pos[3] = {x, y, z};
    T* e = Add(new ("File", 0, 0x1001) T(), name, pos);
    *tuning = Tune<C>(e);
    // The plain settings go in before the caller's own, which therefore win. The check is made at
    // compile time, so tunings of other kinds need not convert to the particle type.
    if constexpr (std::is_base_of_v<CECDefaultParticleSystem, C>) effecttest::PlainParticles(*tuning);
    e->duration = 1000.0f;
    return e;
  }
  void Start(CFWorldNodeEffect* e) {
    e->PostLoadFixup(world, 0);
    e->SwitchOn();
  }
};

TEST_F(EffectsGolden, OneSceneWithEachKind) {
  // Seeded before any node exists, so random numbers used while making or starting the effects
  // repeat too. Adding or reordering effects that use them can shift the numbers of those that
  // follow.
  bmVanillaSRand(7);
  CECDefaultParticleSystem* pt;
  auto* smoke = Effect<CFWorldNodeParticleSystem>("smoke", -4.0f, 1.0f, 20.0f, &pt);
  pt->noofParticles = 24, pt->releaseTime = 0.05f, pt->speed = 3.0f, pt->releaseAngleVarX = 40.0f,
  pt->releaseAngleVarY = 40.0f, pt->initialSize = 0.8f, pt->particleLife = 2.0f;
  pt->startColour = TFColour{127, 90, 20, 127}, pt->endColour = TFColour{40, 40, 127, 40};
  pt->alphaBlendMode = EPSEALPHABLENDMODE_ADDITIVE;
  Start(smoke);

  CECDefaultTrailParticleSystem* tt;
  auto* tails = Effect<CFWorldNodeTrailParticleSystem>("tails", 4.0f, 0.0f, 20.0f, &tt);
  tt->noofParticles = 8, tt->releaseTime = 0.2f, tt->speed = 4.0f, tt->releaseAngleVarX = 60.0f, tt->particleLife = 3.0f;
  tt->applyGravity = 1, tt->gravity[1] = -2.0f, tt->trailLerp = 0.8f, tt->trailWidth = 0.3f, tt->initialSize = 0.3f;
  tt->startColour = tt->endColour = TFColour{20, 127, 40, 127};
  Start(tails);

  CECDefaultSingleElectricityEffect* et;
  auto* bolt = Effect<CFWorldNodeElectricityEffect>("bolt", 0.0f, 4.0f, 25.0f, &et);
  et->numberOfSegments = 12, et->arcAmplitude = 0.6f, et->arcWaveLength = 2.0f, et->flicker = 0.1f;
  et->startWidth = 0.1f, et->middleWidth = 0.3f, et->endWidth = 0.1f, et->colour = TFColour{100, 100, 127, 127};
  et->arcTime = 1.0f;
  const float end[3] = {6.0f, 6.0f, 25.0f};
  CFWorldNode* boltEnd = Add(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), "boltend", end);
  // The bolt was made at x 0 and is moved to -6, so it spans 12 units to its end node at x 6 and
  // rises from y 4 to 6.
  bolt->transform->position[0] = -6.0f;
  // The end is given by crc alone, with no pointer, so boltEnd is added to the world before the
  // bolt is started.
  et->endNode.nodeCrc = boltEnd->crc;
  Start(bolt);

  CECDefaultSparkEffect* st;
  auto* sparks = Effect<CFWorldNodeSparkEffect>("sparks", 0.0f, 0.0f, 15.0f, &st);
  // A release takes all 12 sparks and the next would be due after 10 s, while the whole run lasts
  // two thirds of a second, so the picture shows a single burst.
  st->noofSparks = 12, st->releaseNumber = 12, st->releaseTime = 10.0f, st->speed = 6.0f, st->releaseAngVarX = 120.0f,
  st->releaseAngVarY = 120.0f, st->sparkLength = 6, st->sparkSize = 0.15f, st->gravity[1] = -6.0f;
  st->sparkColour = TFColour{127, 127, 40, 127};
  st->speedVar = st->sparkLifeVar = st->initSparkSizeVar = st->sparkFade = 0.0f;  // every spark alike
  Start(sparks);

  CECDefaultSingleTrailEffect* rt;
  auto* ribbon = Effect<CFWorldNodeSingleTrailEffect>("ribbon", -8.0f, 2.0f, 30.0f, &rt);
  rt->trailSectionTime = 0.05f, rt->trailLife = 1.0f, rt->trailWidth = 0.6f, rt->trailColour = TFColour{127, 30, 90, 127};
  rt->trailFadeOut = 0.0f;
  Start(ribbon);

  auto* water = Add(new ("File", 0, 0x1001) CFWorldNodeWaterPlane(), "water");
  water->xRes = 12, water->zRes = 12, water->gridSize = 4.0f, water->heightScale = 0.3f;
  water->duration = 1000.0f;
  Start(water);

  auto* marks = Add(new ("File", 0, 0x1001) CFWorldNodeDecalSystem(), "marks");
  _TDecalSystemNodeParams dp = {60, 10, 0, 5, 6, 0};
  // The decal system is set up from this structure and does not go through Start; the decals are
  // added only afterwards.
  marks->InitialiseFromStructure(&dp);
  const float up[3] = {0.0f, 1.0f, 0.0f}, at[3] = {3.0f, 0.05f, 12.0f};
  marks->AddSimpleDecal(at, up, 2.0f, 127, 20, 20, 127, 100.0f, 0, 0, 1, 1, nullptr);
  const float at2[3] = {-3.0f, 0.05f, 12.0f};
  marks->AddSimpleTriDecal(at2, up, 2.0f, 20, 127, 127, 127, 100.0f, 0, 0, 1, 1, nullptr);

  // One array gives the order of both updating and drawing: water and decals come first, so the
  // other effects are drawn after them.
  CFWorldNodeAdvanced* all[] = {water, marks, smoke, tails, bolt, sparks, ribbon};
  for (int frame = 0; frame < 20; ++frame) {
    // The two clocks have to agree: 1/30 s is two sixtieths.
    CFSystem::deltaTSeconds = 1.0f / 30.0f;
    CFSystem::deltaT60ths = 2.0f;
    // The ribbon needs movement to leave a trail. It runs from x -8 to -0.4 over the 20 frames
    // while swinging 1.5 about y 2, and is moved before its update so that the update sees the new
    // place.
    ribbon->transform->position[0] = -8.0f + 0.4f * (float)frame;
    ribbon->transform->position[1] = 2.0f + 1.5f * sinf(0.5f * (float)frame);
    for (CFWorldNodeAdvanced* n : all) n->Update();
  }
  BeginUntexturedScene();
  for (CFWorldNodeAdvanced* n : all) n->Render_Foreground(nullptr);
  // The flip ends the frame, so it has to come before the picture is taken and compared.
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("Effects", "effects_scene", dir_);
}

}  // namespace
