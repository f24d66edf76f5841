// The game's standard particle effects, sprites and meshes: the emission clock and where a frame's
// particles start, the distance and intensity that scale the rate, the rotation floor, the floor (a
// decal or a bounce), texture frames, the cover box, generation zones that give no edge point, the
// looping sound's fade and save record, the alpha test put back on every way out of the pass, the same
// draws from the same seed, and the tuning values the emission divides by or indexes with.
#include <math.h>

#include "Effects/CCoverAreaSpriteEffect.h"
#include "Effects/CDecalSystemAdvanced.h"
#include "Effects/CQFDefaultActorParticleSystem.h"
#include "Effects/CQFDefaultParticleSystem.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "Game/UtilSaveStream.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "effect_support.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "qexp_CoverAreaSpriteEffect.h"
#include "qexp_DecalSystemAdvanced.h"
#include "qexp_QFDefaultActorParticleSystem.h"

namespace {

using effecttest::CallbackLog;
using effecttest::EffectTest;
using effecttest::Prim;

// Sprites builds an effect with plain tuning, applies the test's changes, then fixes it up and
// switches it on. Tests usually set releaseDelay by hand to choose when the next release falls,
// step the effect and read its particle array. Particles placed with AddParticle bypass the
// emission clock, which lets a test look at motion or drawing alone.
class StandardParticles : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    InitPowLookUpTables();
  }
  /// A running sprite effect of class T at pos with the plain tuning, still particles and tune's changes.
  template <class T = CQFDefaultParticleSystem, class C = CECQFDefaultParticleSystem, class F>
  T* Sprites(F tune, const float* pos = nullptr) {
    T* s = Add(new ("File", 0, 0x1001) T(), "sprites", pos);
    C* t = Tune<C>(s);
    effecttest::PlainParticles(t);
    // Long life and no speed: unless a test changes them, particles neither die nor leave their
    // starting point while it runs.
    t->particleLife = 100.0f;
    t->speed = 0.0f;
    // Must run before the fix-up, which resolves the nodes named in the tuning and corrects values
    // out of range.
    tune(t);
    s->duration = 1000.0f;
    s->PostLoadFixup(world, 0);
    s->SwitchOn();
    return s;
  }
  // Here a life of 0 means a free slot, unlike the decals, where 0 is a fresh one.
  static int Live(const CFWorldNodeParticleSystem* s) {
    int n = 0;
    for (int i = 0; i < s->noofParticles; ++i) n += s->particles[i].life > 0.0f;
    return n;
  }
};

// The clock goes 0.125 - 0.5 = -0.375, then each release adds 0.25: -0.125, then 0.125. That makes
// two releases of two particles, with 0.125 left to wait.
TEST_F(StandardParticles, AHalfSecondFrameReleasesTwoStepsOfTwoAndKeepsTheRemainder) {
  auto* s = Sprites([](CECQFDefaultParticleSystem* t) {
    t->releaseTime = 0.25f;
    t->releaseNumber = 2;
    t->noofParticles = 8;
  });
  s->releaseDelay = 0.125f;
  const float from[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Sets where the emitter was last frame, so that this frame's path runs from x = 0 to x = 8.
  memcpy(s->previousPosition, from, sizeof from);
  s->transform->position[0] = 8.0f;
  Step(s, 1, 0.5f);
  ASSERT_EQ(Live(s), 4);
  EXPECT_FLOAT_EQ(s->releaseDelay, 0.125f);
  // The first starts at the emitter (t = 1), the rest back along the path: t = 0.75, 0.5, 0.25.
  const float xs[4] = {8.0f, 6.0f, 4.0f, 2.0f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s->particles[i].position[0], xs[i], 1e-4f) << i;
  // The end of this path becomes the start of the next one.
  EXPECT_EQ(s->previousPosition[0], 8.0f);
  auto* spread = Sprites([](CECQFDefaultParticleSystem* t) {
    t->releaseTime = 0.25f;
    t->releaseNumber = 2;
    // With a constant spread the path is ignored and each particle starts at the emitter.
    t->constantSpread = 1;
  });
  spread->releaseDelay = 0.125f;
  spread->transform->position[0] = 8.0f;
  Step(spread, 1, 0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(spread->particles[i].position[0], 8.0f) << "constant spread: " << i;
}

// 16 steps of 0.25 s make 4 s; at one release each 0.5 s that gives 8 particles at the full rate
// and 4 at half of it.
TEST_F(StandardParticles, TheCameraDistanceAndTheIntensityScaleTheRate) {
  struct Case {
    const char* what;
    float distance;
    bool toZero;  // UserFunction4(NULL) with bReleaseRate
    int expected;
  } cases[] = {{"near", 100.0f, false, 8}, {"half way through the fall-off", 1500.0f, false, 4},
               {"beyond spawnFalloffEnd", 3000.0f, false, 0}, {"the intensity sent to 0", 100.0f, true, 0}};
  for (const Case& c : cases) {
    const float pos[3] = {0.0f, 0.0f, c.distance};
    auto* s = Sprites(
        [](CECQFDefaultParticleSystem* t) {
          t->releaseTime = 0.5f;
          // Well above the 8 expected, so a full array cannot be what limits the count.
          t->noofParticles = 32;
          t->intensityFlags.bReleaseRate = 1;
          // Fast enough for the intensity to reach 0 before the first particle is due.
          t->intensityChangeSpeed = 1000.0f;
        },
        pos);
    if (c.toZero) {
      EXPECT_EQ(s->UserFunction4(nullptr), 1);
    }
    Step(s, 16, 0.25f);
    EXPECT_EQ(Live(s), c.expected) << c.what;
    // Each case ends with its effect removed, so the next one starts alone.
    s->Delete();
  }
  // A particle already out keeps moving beyond the fall-off.
  const float far[3] = {0.0f, 0.0f, 3000.0f};
  auto* s = Sprites([](CECQFDefaultParticleSystem* t) { t->noofParticles = 2; }, far);
  // Added by hand, because at this distance the emission releases nothing.
  _TFParticle* p = s->AddParticle(0);
  p->life = p->startLife = 1.0f;
  p->velocityPerSecond[0] = 60.0f;
  Step(s, 1);
  // 60 units a second for one frame of 1/60 s is 1 unit.
  EXPECT_NEAR(p->position[0], 1.0f, 1e-4f);
}

// Spins slower than 0.5 turns are raised to 0.5 and keep their sign, so the random variation does
// not show in the result. No speed with no variation stays at 0 and is not raised.
TEST_F(StandardParticles, ASlowSpinIsRaisedToTheMinimumWithItsSign) {
  struct Case {
    float speed, variation;
    float turns;  // over the life
  } cases[] = {{-0.25f, 0.5f, -0.5f}, {0.25f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    auto* s = Sprites([&](CECQFDefaultParticleSystem* t) {
      t->releaseTime = 1.0f;
      t->rotationSpeed = c.speed;
      t->rotationSpeedVariation = c.variation;
      t->minimumRotationSpeed = 0.5f;
      t->particleLife = 4.0f;
    });
    // A delay just below 0 makes a release due in the first step, and the next is a full second
    // away, so exactly one particle comes out.
    s->releaseDelay = -0.001f;
    Step(s, 1);
    ASSERT_EQ(Live(s), 1);
    // Turns over the life become radians a second: -0.5 x 6.283 / 4 = -0.785.
    EXPECT_NEAR(s->particles[0].deltaAngle, c.turns * 6.2831855f / 4.0f, 1e-5f) << c.speed;
    s->Delete();
  }
}

TEST_F(StandardParticles, TheFloorLeavesADecalOrBouncesWithTheCallback) {
  auto* decals = Add(new ("File", 0, 0x1001) CDecalSystemAdvanced(), "marks");
  auto* dt = new ("File", 0, 0x1001) CECDecalSystemAdvanced();
  dt->InitEntityClass();
  dt->numDecals = 4;
  decals->entityClass = dt;
  // The decal system is fixed up before the effects that look it up are built.
  decals->PostLoadFixup(world, fFirstFixupPassNumber);
  // Both rounds drop the same particle; the only difference is whether the tuning names a decal
  // system.
  for (bool withDecals : {true, false}) {
    auto* s = Sprites([&](CECQFDefaultParticleSystem* t) {
      t->collideWithFloor = 1;
      t->floorHeight = -1.0f;
      t->floorCoefficient = 0.5f;
      t->onFloorMotionSlowDown = 0.25f;
      t->releaseTime = 1000.0f;
      // The link is by the node's crc and has to be set here, before Sprites runs the fix-up.
      if (withDecals) t->collideWithFloorDecalSystem.nodeCrc = decals->crc;
    });
    // Keeps the emitter quiet, so the particle added by hand is the only one.
    s->releaseDelay = 1000.0f;
    CallbackLog log;
    s->callback = CallbackLog::Hook;
    s->callbackContext = &log;
    _TFParticle* p = s->AddParticle(0);
    p->life = p->startLife = 10.0f;
    // One frame at -60 a second would take it from -0.9 to -1.9, through the floor at -1.
    p->position[0] = p->position[2] = 0.0f, p->position[1] = -0.9f;
    p->velocityPerSecond[0] = 60.0f, p->velocityPerSecond[1] = -60.0f, p->velocityPerSecond[2] = 0.0f;
    Step(s, 1);
    // The log is local to this round, so the effect drops its hook before the log goes out of
    // scope.
    s->callback = nullptr;
    if (withDecals) {
      EXPECT_EQ(Live(s), 0) << "the particle became a mark that frame";
      // A life of 0 shows that the mark was laid in this very frame, in the first slot.
      ASSERT_EQ(decals->m_aDecalArray[0].fLife60ths, 0.0f);
      // The mark lies at the floor's height, not at the -1.9 the particle would have reached.
      EXPECT_EQ(decals->m_aDecalArray[0].vPos[1], -1.0f);
      EXPECT_EQ(decals->m_aDecalArray[0].vNormal[1], 1.0f);
      EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 0);
    } else {
      EXPECT_EQ(p->position[1], -1.0f);
      // 60 x the coefficient 0.5 = 30, now upwards.
      EXPECT_FLOAT_EQ(p->velocityPerSecond[1], 30.0f) << "reflected, halved";
      // 60 x (1 - 0.25) = 45.
      EXPECT_FLOAT_EQ(p->velocityPerSecond[0], 45.0f) << "a quarter lost on the floor";
      EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 1);
    }
    s->Delete();
  }
}

TEST_F(StandardParticles, AFixedFrameRateShowsTheFrameOfTheLifeUsed) {
  auto* s = Sprites([](CECQFDefaultParticleSystem* t) {
    t->textureFrames = 4;
    t->fixedFrameRate = 1;
    t->textureFPS = 1.0f;
    t->drawAsDecals = 1;
  });
  _TFParticle* p = s->AddParticle(0);
  // 0.375 s of life used. The expected advance of one frame fits 0.375 x 4 frames x 1 = 1.5 with
  // the fraction dropped.
  p->life = 10.0f - 0.375f, p->startLife = 10.0f;
  p->position[2] = 10.0f;
  for (int first = 0; first < 4; ++first) {
    p->firstTexFrame = (signed char)first;
    const std::vector<Prim> prims = Rendered(s);
    ASSERT_EQ(prims.size(), 1u);
    // The first frame is added and the sum wraps: starting at 3, one frame on is 0.
    EXPECT_EQ(p->texFrame, (1 + first) % 4) << first;
    // The table is indexed by the number of frames, then by the frame.
    const TFParticleUV& uv = particleUVs[4][(1 + first) % 4];
    // Flat quads go out as the quad 1, 3, 2, 0 of their strip-order corners.
    EXPECT_EQ(prims[0].vertices[3].u, uv.uMin);
    EXPECT_EQ(prims[0].vertices[3].v, uv.vMin);
    EXPECT_EQ(prims[0].vertices[1].u, uv.uMax);
    EXPECT_EQ(prims[0].vertices[1].v, uv.vMax);
  }
}

// With its origin on the base, the box runs from 0 to 50 in height and from -50 to 50 in x and z.
// A particle inside the base area at height 0 would be neither on a side nor on top, and so fails.
TEST_F(StandardParticles, ACoverBoxOnItsBaseOriginNeverUsesItsBase) {
  auto* s = Sprites<CCoverAreaSpriteEffect, CECCoverAreaSpriteEffect>([](CECCoverAreaSpriteEffect* t) {
    t->coverType = EPSECOVER_AREA_EFFECT_TYPE_BOX;
    t->coverBox[0] = 100.0f, t->coverBox[1] = 50.0f, t->coverBox[2] = 100.0f;
    t->coverBoxBaseOrigin = 1;
    t->noofParticles = 200;
    t->releaseTime = 1.0f;
    // One release fills all 200 slots, so a single step gives the whole sample.
    t->releaseNumber = 200;
    t->constantSpread = 1;
  });
  s->releaseDelay = -0.001f;
  Step(s, 1);
  ASSERT_EQ(Live(s), 200);
  int top = 0;
  for (int i = 0; i < 200; ++i) {
    const float* q = s->particles[i].position;
    const bool side = fabsf(fabsf(q[0]) - 50.0f) < 1e-3f || fabsf(fabsf(q[2]) - 50.0f) < 1e-3f;
    const bool onTop = fabsf(q[1] - 50.0f) < 1e-3f;
    EXPECT_TRUE(side || onTop) << i << ": on a side or the top";
    EXPECT_GE(q[1], 0.0f) << i;
    EXPECT_LE(q[1], 50.0f) << i;
    EXPECT_LE(fabsf(q[0]), 50.0f + 1e-3f);
    // Points on the top edge also count as sides, so they are left out here.
    top += onTop && !side;
  }
  // Without this, a box that used nothing but its sides would pass.
  EXPECT_GT(top, 0);
  EXPECT_EQ(s->m_nLastMatrixFrame, g_globalData.m_nFrameCounter) << "the matrix built once this frame";
}

// A radius of 0 gives no direction from the centre, though both edge placement and radial velocity
// ask for one. A position that was not a number would fail the comparisons below.
TEST_F(StandardParticles, ZonesOfRadius0StillPlaceTheirParticles) {
  auto* sphere = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerSphere(), "ball");
  sphere->radius = 0.0f;
  sphere->transform->position[1] = 7.0f;
  auto* beam = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBeam(), "beam");
  beam->radius = 0.0f;
  // The beam stands upright and 10 long, so x and z are fixed while the height may vary along it.
  beam->vector[0] = beam->vector[2] = 0.0f, beam->vector[1] = 10.0f, beam->vector[3] = 1.0f;
  for (CFWorldNode* zone : {(CFWorldNode*)sphere, (CFWorldNode*)beam}) {
    auto* s = Sprites([&](CECQFDefaultParticleSystem* t) {
      t->generationZone.nodeCrc = zone->crc;
      t->generateOnEdgeOnly = 1;
      t->radialVelocity = 1;
      t->releaseTime = 1.0f;
      t->releaseNumber = 3;
    });
    // Naming a zone makes the effect install its own callback for added particles.
    ASSERT_EQ(s->addParticleCallback, CQFDefaultParticleSystem::ParticleAddedCallbackStatic);
    s->releaseDelay = -0.001f;
    Step(s, 1);
    ASSERT_EQ(Live(s), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s->particles[i].position[0], zone->transform->position[0], 1e-4f);
      EXPECT_NEAR(s->particles[i].position[2], zone->transform->position[2], 1e-4f);
    }
    // The sphere's height is pinned to 7. For the beam the value is compared with itself, which
    // leaves the height open.
    EXPECT_EQ(s->particles[0].position[1], zone == sphere ? 7.0f : s->particles[0].position[1]);
    s->Delete();
  }
}

// From 255 with a fade of 0.5 s, a quarter of a second leaves 255 x 0.5 = 127.5. With no fade time
// the sound has to stop inside SwitchOff itself, so that case takes no step.
TEST_F(StandardParticles, TheLoopingSoundFadesAfterASwitchOffAndItsRecordSaysWhetherItPlays) {
  struct Case {
    float fade;
    float volumeAfterAQuarter;  // -1: stopped
  } cases[] = {{0.5f, 127.5f}, {0.0f, -1.0f}};
  for (const Case& c : cases) {
    auto* s = Sprites([&](CECQFDefaultParticleSystem* t) {
      t->loopingSound.attributeCRC = 0x1234u;
      t->loopingSoundFadeOffTime = c.fade;
      t->soundMaxRange = 0.0f;  // out of range: the update leaves a playing sound to the test
    });
    EXPECT_EQ(s->nodeFlags.effectPoolSavedMember, 1u) << "a looping sound keeps a save record";
    EXPECT_EQ(s->callback, CQFDefaultParticleSystem::SoundEffectsCallback);
    // Made by hand and marked as playing, so the test does not depend on a sound being started.
    CFSoundResource* sound = new ("File", 0, 0x1001) CFSoundResource(0, 0x1234u);
    sound->soundFlags.playing = 1;
    s->m_pxLoopingSound = sound;
    s->m_fLoopingSoundVol = 255.0f;
    _TFParticle* p = s->AddParticle(0);  // alive, so the effect does not finish
    p->life = p->startLife = 50.0f;
    s->SwitchOff();
    if (c.fade > 0.0f) {
      Step(s, 1, 0.25f);
      ASSERT_EQ(s->m_pxLoopingSound, sound);
      EXPECT_FLOAT_EQ(s->m_fLoopingSoundVol, c.volumeAfterAQuarter);
      // The sound's own volume is a whole number, so 127.5 becomes 127.
      EXPECT_EQ(sound->volume, 127);
      Step(s, 1, 0.25f);
    }
    EXPECT_EQ(s->m_pxLoopingSound, nullptr) << c.fade << ": stopped and forgotten";
    // The test owns the sound and may delete it here because the effect has already forgotten it.
    delete sound;
    s->Delete();
  }
  // The record: one int, 1 while playing; a loaded 0 stops the sound, a 1 changes nothing.
  auto* s = Sprites([](CECQFDefaultParticleSystem* t) {
    t->loopingSound.attributeCRC = 0x1234u;
    t->soundMaxRange = 0.0f;
  });
  CFSoundResource* sound = new ("File", 0, 0x1001) CFSoundResource(0, 0x1234u);
  sound->soundFlags.playing = 1;
  s->m_pxLoopingSound = sound;
  char buffer[16] = {};
  char* cursor = buffer;
  // The save functions read and write through this pointer and move the cursor on, so the distance
  // moved tells how many bytes they used.
  g_ppSaveDataPos = &cursor;
  s->UserFunction1(nullptr);
  EXPECT_EQ(cursor - buffer, 4);
  // The int is stored high byte first, so a value of 1 shows in the last of the four bytes.
  EXPECT_EQ(buffer[3], 1);
  // 1 has to come first: loading 0 drops the sound, and there would be nothing left to keep.
  for (int saved : {1, 0}) {
    buffer[3] = (char)saved;
    cursor = buffer;
    s->UserFunction2(nullptr);
    EXPECT_EQ(cursor - buffer, 4);
    EXPECT_EQ(s->m_pxLoopingSound, saved ? sound : nullptr) << saved;
  }
  auto* silent = Sprites([](CECQFDefaultParticleSystem*) {});
  cursor = buffer;
  silent->UserFunction1(nullptr);
  silent->UserFunction2(nullptr);
  EXPECT_EQ(cursor, buffer) << "without a looping sound nothing is written or read";
  // The cursor is a local variable, so the global must not go on pointing at it.
  g_ppSaveDataPos = nullptr;
  delete sound;
}

// The cases take the pass through different drawing branches and one early way out, where there is
// no room for vertices. Afterwards the state must be back to not-equal against 0 and open to
// change.
TEST_F(StandardParticles, TheAlphaTestIsPutBackOnEveryWayOutOfThePass) {
  struct Case {
    const char* what;
    int colours, decals, materials;
    int verts;  // the shared buffer's size
  } cases[] = {{"the engine's quads", 0, 0, 0, 4096}, {"coloured quads", 1, 0, 0, 4096}, {"flat quads", 0, 1, 0, 4096},
               {"no vertex space", 1, 0, 0, 0}, {"normal-mapped flat quads", 0, 1, 1, 4096}};
  for (const Case& c : cases) {
    auto* s = Sprites([&](CECQFDefaultParticleSystem* t) {
      t->useAlphaThreshold = 1;
      t->alphaThreshold = 40;
      t->disableTranslucency = 1;
      t->useColourVariation = (char)c.colours;
      t->drawAsDecals = (char)c.decals;
      t->useMaterials = (char)c.materials;
    });
    _TFParticle* p = s->AddParticle(0);
    p->life = p->startLife = 5.0f;
    p->position[2] = 10.0f;
    // The buffer is rebuilt in each round at the case's size; a size of 0 leaves the world without
    // one.
    world->sharedVerts3D.Destroy();
    world->noofSharedVerts3D = c.verts;
    if (c.verts) world->sharedVerts3D.Create(BVERTTYPE_SINGLE, c.verts);
    Rendered(s);
    // Starts at 99, so the 0 checked below must have been written by the call.
    unsigned int value2 = 99;
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHATEST, &value2), (unsigned int)EPSEALPHATESTMODE_NOTEQUAL) << c.what;
    EXPECT_EQ(value2, 0u) << c.what;
    // A successful set shows that the pass did not leave the state locked.
    EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ALPHATEST, 1, 0), EBRENDERSTATE_RETURN_OK) << c.what << ": unlocked";
    // Any result but a locked failure will do here.
    EXPECT_NE(bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED) << c.what;
    s->Delete();
  }
  world->sharedVerts3D.Destroy();
  world->noofSharedVerts3D = 4096;
  world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 4096);
}

// Nearly every random part of the tuning is switched on, so a change in the number or order of
// random draws would alter the vertices.
TEST_F(StandardParticles, TheSameSeedDrawsTheSameParticles) {
  std::vector<std::vector<Prim>> runs;
  for (int run = 0; run < 2; ++run) {
    // Seeded before the effect is built, so both runs begin at the same point of the random
    // sequence.
    bmVanillaSRand(77);
    const float pos[3] = {0.0f, 0.0f, 50.0f};
    auto* s = Sprites(
        [](CECQFDefaultParticleSystem* t) {
          t->useColourVariation = 1;
          t->colourVariation.colourVariation.r = 60;
          t->speed = 20.0f, t->speedVariation = 10.0f;
          t->releaseAngleVarX = t->releaseAngleVarY = 40.0f;
          t->rotationSpeedVariation = 2.0f;
          t->initialSizeVariation = 2.0f;
          t->randomFirstFrame = 1;
          t->textureFrames = 4;
          t->releaseTime = 0.05f;
        },
        pos);
    Step(s, 20);
    runs.push_back(Rendered(s));
    // The first effect is gone before the second run starts and cannot use up any of its random
    // numbers.
    s->Delete();
  }
  ASSERT_EQ(runs[0].size(), 1u);
  ASSERT_EQ(runs[1].size(), 1u);
  // Guards the comparison below, which would prove little on a few vertices: more than 20 takes at
  // least six particles of four.
  ASSERT_GT(runs[0][0].vertices.size(), 20u);
  ASSERT_EQ(runs[0][0].vertices.size(), runs[1][0].vertices.size());
  // Compares raw bytes, so even the smallest difference in a position, colour or texture
  // coordinate fails.
  EXPECT_EQ(memcmp(runs[0][0].vertices.data(), runs[1][0].vertices.data(), runs[0][0].vertices.size() * sizeof(_TBPrimVertex)), 0);
}

TEST_F(StandardParticles, TuningTheEmissionCannotDivideByOrIndexWith) {
  // The capture surrounds the construction because the fix-up inside it writes the warning.
  testing::internal::CaptureStderr();
  auto* s = Sprites([](CECQFDefaultParticleSystem* t) {
    t->releaseTime = 0.0f;
    t->textureFrames = 3;
    t->randomFirstFrame = 1;
  });
  const std::string log = testing::internal::GetCapturedStderr();
  const CECQFDefaultParticleSystem* t = s->Params();
  // The correction is written into the tuning itself: 0 becomes one frame, the shortest step.
  EXPECT_FLOAT_EQ(t->releaseTime, 1.0f / 60.0f);
  EXPECT_EQ(t->textureFrames, 1) << "the whole texture";
  EXPECT_NE(log.find("releaseTime"), std::string::npos) << log;
  Step(s, 2);
  EXPECT_EQ(Live(s), 2) << "one release a frame";
  // With one texture frame left, a random first frame can only be 0.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(s->particles[i].firstTexFrame, 0);
  // A blend that takes the value out of range again after the fix-up is caught by the update.
  s->Params()->releaseTime = -1.0f;
  // Keeps anything the update logs out of the test's output; the text itself is not checked.
  testing::internal::CaptureStderr();
  Step(s, 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(t->releaseTime, 1.0f / 60.0f);
}

// --- Meshes ------------------------------------------------------------------------------------------

class MeshParticles : public StandardParticles {
 protected:
  // Follows the same order as Sprites, then attaches a stand-alone actor resource built from the
  // fixture's own model and instance, so no model file is needed.
  template <class F>
  CQFDefaultActorParticleSystem* Meshes(F tune) {
    auto* s = Add(new ("File", 0, 0x1001) CQFDefaultActorParticleSystem(), "meshes");
    auto* t = Tune<CECQFDefaultActorParticleSystem>(s);
    effecttest::PlainParticles(t);
    t->particleLife = 100.0f;
    t->speed = 0.0f;
    tune(t);
    s->duration = 1000.0f;
    s->PostLoadFixup(world, 0);
    s->SwitchOn();
    // Cleared on each call. Both structures are shared by all effects of a test, so one effect is
    // released before the next is made.
    model_ = {};
    model_.maxRadius = 50.0f;
    instance_ = {};
    instance_.actor = &model_;
    for (int i = 0; i < 3; ++i) instance_.boundsMin[i] = -1.0f, instance_.boundsMax[i] = 1.0f;
    s->actorResource = new ("File", 0, 0x1001) CFActorResource(0, 0u, 0, 0);
    s->actorResource->actorInstance = &instance_;
    s->actorResource->actorPtrs[0] = &model_;
    // Marks the preparation as done, since there is no real model to prepare.
    s->actorResource->actorFlags.hasDoneNodePrep = 1;
    s->actorResource->transform = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION | FTRANSFORMFLAG_SCALE);
    return s;
  }
  // The instance and model are members of the fixture, not heap objects, so the resource must let
  // go of them before the effect is deleted. Mesh tests end with this instead of a plain Delete.
  void Release(CQFDefaultActorParticleSystem* s) {
    s->actorResource->actorInstance = nullptr;
    s->actorResource->actorPtrs[0] = nullptr;
    s->Delete();
  }
  _TBActor model_ = {};
  _TBActorInstance instance_ = {};
};

TEST_F(MeshParticles, AMeshRestsOnTheFloorAtItsRadiusAndSlowsPerFrameTime) {
  auto* s = Meshes([](CECQFDefaultActorParticleSystem* t) {
    t->collideWithFloor = 1;
    t->onFloorMotionSlowDown = 0.5f;
    t->floorCoefficient = 0.0f;
    t->applyGravity = 1;  // pressed onto the floor every frame
    t->gravity[1] = -980.0f;
  });
  _TFParticle* p = s->AddParticle(0);
  p->life = p->startLife = 10.0f;
  p->size = 100.0f;
  // Starts below its resting height of 40, so it meets the floor in the first step.
  p->position[1] = 10.0f;
  p->velocityPerSecond[0] = 60.0f, p->velocityPerSecond[1] = -60.0f;
  // The slow-down reads the frame time in sixtieths, so the test sets it itself; 1 is one normal
  // frame.
  CFSystem::deltaT60ths = 1.0f;
  Step(s, 1);
  EXPECT_FLOAT_EQ(s->m_fParticleRadius, 0.4f) << "maxRadius x 0.8 / 100";
  // The radius of 0.4 is for size 1; this particle's size of 100 makes it 40.
  EXPECT_FLOAT_EQ(p->position[1], 40.0f) << "its centre 40 above the floor";
  EXPECT_FLOAT_EQ(p->velocityPerSecond[0], 30.0f) << "half the horizontal speed a floor frame";
  Step(s, 1);
  EXPECT_FLOAT_EQ(p->velocityPerSecond[0], 15.0f);
  CFSystem::deltaT60ths = 2.0f;
  Step(s, 1);
  // Two sixtieths slow it twice in one step: 15 x 0.5 x 0.5 = 3.75.
  EXPECT_NEAR(p->velocityPerSecond[0], 3.75f, 0.01f) << "0.5 raised to the frame time";
  Release(s);
}

// The render-state block asks for subtractive blending while the tuning asks for additive. Locked,
// the tuning wins; unlocked, the block does.
TEST_F(MeshParticles, ALockedBlendModeHoldsThroughTheMeshesRenderStates) {
  for (int locked : {1, 0}) {
    auto* s = Meshes([&](CECQFDefaultActorParticleSystem* t) {
      t->alphaBlendMode = EPSEALPHABLENDMODE_ADDITIVE;
      t->lockAlphaBlendMode = (char)locked;
    });
    CECBaseRenderStateBlock* block = new ("File", 0, 0x1001) CECBaseRenderStateBlock();
    block->InitEntityClass();
    // Makes the block apply its blend mode; the conflict depends on it.
    block->enableFlags.setAlphaBlendMode = 1;
    block->alphaBlendMode = EPSEALPHABLENDMODE_SUBTRACTIVE;
    s->renderStates = block;
    _TFParticle* p = s->AddParticle(0);
    p->life = p->startLife = 10.0f;
    p->size = 100.0f;
    p->position[2] = 50.0f;
    s->Render_Foreground(nullptr);
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr),
              locked ? (unsigned int)EPSEALPHABLENDMODE_ADDITIVE : (unsigned int)EPSEALPHABLENDMODE_SUBTRACTIVE)
        << locked;
    // Checked in both rounds: the lock may last for the pass but not beyond it.
    EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0), EBRENDERSTATE_RETURN_OK) << "unlocked after";
    // Detached first, because the test releases its block itself.
    s->renderStates = nullptr;
    block->Release();
    Release(s);
  }
}

// Both rounds have a rotation speed of 0, so the variation alone decides between an angle of 0 and
// a random one.
TEST_F(MeshParticles, WithoutSpinAMeshStartsUnturned) {
  for (float variation : {0.0f, 1.0f}) {
    auto* s = Meshes([&](CECQFDefaultActorParticleSystem* t) {
      t->rotationSpeed = 0.0f;
      t->rotationSpeedVariation = variation;
      t->releaseTime = 1.0f;
    });
    s->releaseDelay = -0.001f;
    Step(s, 1);
    ASSERT_EQ(Live(s), 1);
    if (variation == 0.0f) {
      EXPECT_EQ(s->particles[0].angle, 0.0f);
      EXPECT_EQ(s->particles[0].deltaAngle, 0.0f);
    } else {
      EXPECT_NE(s->particles[0].angle, 0.0f) << "a random start angle";
    }
    Release(s);
  }
}

}  // namespace
