// The particle system: its emission rate, stalls and spawn fall-off, its shut-down, hand-made
// particles, the floor, the colour paths, the constant spread, the order of random draws, the quads
// it draws, and the tuning values it refuses.
#include <math.h>

#include "bMaths/vector.h"
#include "effect_support.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

// Fixture for the particle tests. System builds and starts one emitter, Step advances it by a
// chosen time, and the tests read the particle slots or the primitives returned by Rendered.
class Particles : public EffectTest {
 protected:
  /// A running system at pos with its own tuning (set up by tune before the particles exist).
  template <class F>
  CFWorldNodeParticleSystem* System(F tune, const float* pos = nullptr) {
    CFWorldNodeParticleSystem* s = Add(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "particles", pos);
    CECDefaultParticleSystem* t = Tune<CECDefaultParticleSystem>(s);
    effecttest::PlainParticles(t);
    // A long life and no speed keep particles alive and where they were released, so counts and
    // positions depend on emission alone unless a test tunes otherwise. Both are set before tune,
    // which therefore has the last word.
    t->particleLife = 100.0f;
    t->speed = 0.0f;
    tune(t);
    s->duration = 1000.0f;
    // Fix-up comes after tune because it checks the tuning values and works out flags such as the
    // single colour one from them.
    s->PostLoadFixup(world, 0);
    s->SwitchOn();
    return s;
  }
  // A slot is in use while its life is above 0; the array keeps its full length and dead slots
  // stay in it.
  static int Live(const CFWorldNodeParticleSystem* s) {
    int n = 0;
    for (int i = 0; i < s->noofParticles; ++i) n += s->particles[i].life > 0.0f;
    return n;
  }
  // Serves both the add and the floor callback; the context is the test's own int counter, which
  // must outlive the calls.
  static void Count(CFWorldNodeParticleSystem*, _TFParticle*, void* context) { ++*(int*)context; }
  /// A particle at height y, falling at vy.
  static void Place(_TFParticle* p, float y, float vy) {
    p->position[0] = p->position[2] = 0.0f, p->position[1] = y, p->position[3] = 1.0f;
    p->velocityPerSecond[0] = p->velocityPerSecond[2] = 0.0f, p->velocityPerSecond[1] = vy;
  }
};

TEST_F(Particles, ReleasesComeAtTheTunedRate) {
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->releaseTime = 0.5f;
    t->releaseNumber = 3;
    t->noofParticles = 32;
  });
  std::vector<int> live;
  for (int i = 0; i < 6; ++i) {
    Step(s, 1, 0.25f);
    live.push_back(Live(s));
  }
  // The first release falls in the first frame, and the next ones every 0.5 s, which is two steps
  // of 0.25. The 32 slots are more than the 9 particles needed, so they do not limit the result.
  EXPECT_EQ(live, (std::vector<int>{3, 3, 6, 6, 9, 9}));
}

TEST_F(Particles, AStallReleasesTheMissedParticlesBackAlongThePath) {
  struct Case {
    int slots;
    int expected;
  } cases[] = {{20, 9}, {5, 5}};
  // In 1.2 s releases fall due at 0, 0.5 and 1.0 s, three particles each, so nine. With five slots
  // only five of them can be stored.
  for (const Case& c : cases) {
    auto* s = System([&](CECDefaultParticleSystem* t) {
      t->releaseTime = 0.5f;
      t->releaseNumber = 3;
      t->noofParticles = c.slots;
    });
    // Moved after fix-up, so the system still has 0 as its previous position and sees a path of 9
    // units. Nine due particles are spread one unit apart from the new position back; with five
    // slots the spacing is still 1, as it follows the nine due and not the five stored.
    s->transform->position[0] = 9.0f;  // moved 9 along x since the last frame
    Step(s, 1, 1.2f);
    ASSERT_EQ(Live(s), c.expected) << c.slots << " slots";
    for (int i = 0; i < c.expected; ++i)
      EXPECT_NEAR(s->particles[i].position[0], 9.0f - (float)i, 1e-4f) << "particle " << i;
    s->Delete();
  }
}

TEST_F(Particles, FarFromTheCameraTheRateFallsOff) {
  struct Case {
    float distance;
    int expected;
  } cases[] = {{100.0f, 8}, {1500.0f, 4}, {3000.0f, 0}};
  // Sixteen steps of 0.25 s make 4 s, or eight releases at full rate. At 1500 half of them come,
  // and at 3000 none.
  for (const Case& c : cases) {
    const float pos[3] = {0.0f, 0.0f, c.distance};
    auto* s = System(
        [](CECDefaultParticleSystem* t) {
          t->releaseTime = 0.5f;
          t->noofParticles = 32;
        },
        pos);
    Step(s, 16, 0.25f);
    EXPECT_EQ(Live(s), c.expected) << "at " << c.distance;
    if (c.expected == 0) {
      // The delay is 0 after fix-up; with no emission at this distance it is not counted down, so
      // no backlog of releases builds up.
      EXPECT_EQ(s->releaseDelay, 0.0f) << "the delay stays where it is";
    }
    s->Delete();
  }
}

TEST_F(Particles, ASwitchedOffSystemFinishesAfterItsLastParticle) {
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->particleLife = 0.75f;
    // Longer than the whole test, so just the one particle of the first frame is released.
    t->releaseTime = 10.0f;
  });
  Step(s, 1, 0.25f);  // released and moved in the same frame
  ASSERT_EQ(Live(s), 1);
  s->SwitchOff();
  Step(s, 1, 0.25f);
  EXPECT_EQ(Live(s), 1) << "no emission, the particle lives on";
  EXPECT_FALSE(s->Flag(FEFFECTFLAG_FINISHED));
  // The life goes 0.75, 0.5, 0.25, 0 over three steps. The system reports itself finished one
  // frame after the last particle died, so a fourth step is needed.
  Step(s, 1, 0.25f);  // its life runs out in this frame
  EXPECT_EQ(Live(s), 0);
  EXPECT_FALSE(s->Flag(FEFFECTFLAG_FINISHED));
  Step(s, 1, 0.25f);
  EXPECT_TRUE(s->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_FALSE(s->nodeFlags.enabled);

  auto* empty = System([](CECDefaultParticleSystem* t) { t->releaseTime = 10.0f; });
  // Switched off before its first step, so the release that was due then never happens.
  empty->SwitchOff();
  Step(empty, 1);
  EXPECT_TRUE(empty->Flag(FEFFECTFLAG_FINISHED)) << "nothing alive: finished at once";
}

TEST_F(Particles, AFullSystemMakesNoParticleByHand) {
  int added = 0;
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->noofParticles = 2;
    t->maxStartDistance = 2.0f;
  });
  s->addParticleCallback = Count, s->addParticleCallbackContext = &added;
  _TFParticle* a = s->AddParticle(1);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->position[2], 2.0f) << "at the node, the largest start distance along +z";
  ASSERT_NE(s->AddParticle(0), nullptr);
  EXPECT_EQ(added, 2);
  // Giving the slot a life marks it as taken. Both slots are then full, so the next call returns
  // null and the callback is not called, which leaves the count at 2.
  s->particles[1].life = 1.0f;  // the caller's particle
  EXPECT_EQ(s->AddParticle(1), nullptr);
  EXPECT_EQ(added, 2);
}

TEST_F(Particles, TheFloorBouncesFallingParticlesAndHoldsRestingOnes) {
  int bounces = 0;
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->collideWithFloor = 1;
    t->floorCoefficient = 0.5f;
    t->floorHeight = 0.0f;
    t->releaseTime = 100.0f;
    t->noofParticles = 2;
  });
  // The first release would otherwise come in the first step; the delay keeps the two hand-made
  // particles alone.
  s->releaseDelay = 50.0f;
  s->floorCallback = Count, s->floorCallbackContext = &bounces;
  _TFParticle* falling = s->AddParticle(0);
  // The life must be set before the next AddParticle, so that this slot is in use and the second
  // particle gets the other one.
  falling->life = falling->startLife = 10.0f;
  // At 4 units per second the 0.01 above the floor is used up in 0.0025 s, so one frame takes it
  // through. It is put back to 0 and its speed becomes 4 x 0.5 = 2 upwards.
  Place(falling, 0.01f, -4.0f);
  _TFParticle* resting = s->AddParticle(0);
  resting->life = resting->startLife = 10.0f;
  // Below the floor but not falling: it is lifted to 0 without a bounce, so the callback counts
  // just the other particle.
  Place(resting, -1.0f, 0.0f);
  Step(s, 1);
  EXPECT_EQ(falling->position[1], 0.0f);
  EXPECT_EQ(falling->velocityPerSecond[1], 2.0f);
  EXPECT_EQ(resting->position[1], 0.0f);
  EXPECT_EQ(resting->velocityPerSecond[1], 0.0f);
  EXPECT_EQ(bounces, 1);
}

TEST_F(Particles, TheConstantSpreadSweepsFromMinusAToMinusThreeA) {
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->constantSpread = 1;
    t->releaseAngleVarX = 180.0f;
    t->releaseNumber = 4;
    t->releaseTime = 10.0f;
    t->speed = 1.0f;
  });
  CFSystem::deltaTSeconds = 0.0f;  // released, not moved
  Step(s, 1, 0.001f);
  // A is half of the tuned 180, so the sweep starts at -90. The step is 180 / 4 = 45 degrees, and
  // the fourth particle ends at -225, one step short of -270.
  const float degrees[4] = {-90.0f, -135.0f, -180.0f, -225.0f};
  const float forward[3] = {0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    float expected[4];
    // The spread turns the +z release direction about one axis only, as the second angle is 0; the
    // speed of 1 lets the velocity be compared with the direction itself.
    bmVanillaVectorRotateXY(expected, forward, degrees[i] * 3.14159265f / 180.0f, 0.0f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(s->particles[i].velocityPerSecond[c], expected[c], 1e-3f) << i << " " << c;
  }
}

TEST_F(Particles, ParticlesDrawTheSharedRandomSequenceInOrder) {
  auto tune = [](CECDefaultParticleSystem* t) {
    t->particleLife = 2.0f;
    t->particleLifeVariation = 1.0f;
    t->initialRotation = 10.0f;
    t->initialRotationVariation = 90.0f;
    t->initialSize = 2.0f;
    t->initialSizeVariation = 0.5f;
    t->releaseAngleVarX = 30.0f;
    t->releaseAngleVarY = 30.0f;
    t->speed = 1.0f;
    t->speedVariation = 4.0f;
    t->releaseTime = 10.0f;
  };
  // Draws the first seven numbers for a seed; each run below seeds again and must use them up in
  // the same order. Adding, dropping or swapping a draw in the emitter breaks the expectations.
  bmVanillaSRand(1234);
  float r[7];
  for (float& x : r) x = bmVanillaRandf();
  std::vector<float> runs[2];
  for (auto& run : runs) {
    // Seeded before the system is built, so any random draw during fix-up would shift the values
    // as well.
    bmVanillaSRand(1234);
    auto* s = System(tune);
    s->releaseDelay = -0.001f;  // due now; a frame of no time moves nothing
    Step(s, 1, 0.0f);
    const _TFParticle& p = s->particles[0];
    for (float v : {p.life, p.angle, p.size, p.deltaSize, p.velocityPerSecond[0], p.velocityPerSecond[1]}) run.push_back(v);
    EXPECT_FLOAT_EQ(p.life, 2.0f + r[0]);
    EXPECT_FLOAT_EQ(p.angle, (10.0f + r[1] * 90.0f) * 3.14159265f / 180.0f);
    // The expected base of 1 is half the tuned size of 2; the variation is added at its tuned 0.5.
    EXPECT_FLOAT_EQ(p.size, 1.0f + r[2] * 0.5f);
    // The growth is spread over the particle's own life, so the life has to be drawn before it.
    EXPECT_FLOAT_EQ(p.deltaSize, r[3] * 0.5f / p.life);
    const float speed = sqrtf(p.velocityPerSecond[0] * p.velocityPerSecond[0] + p.velocityPerSecond[1] * p.velocityPerSecond[1] +
                              p.velocityPerSecond[2] * p.velocityPerSecond[2]);
    // The speed takes the seventh number, r[6]; r[4] and r[5] are used up before it and are not
    // checked here.
    EXPECT_NEAR(speed, 1.0f + r[6] * 4.0f, 1e-4f);
    s->Delete();
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(Particles, EachLiveParticleIsACameraFacingQuad) {
  const float pos[3] = {0.0f, 0.0f, 10.0f};
  auto* s = System(
      [](CECDefaultParticleSystem* t) {
        t->startColour = TFColour{100, 50, 20, 120};
        // Equal start and end colours are what sets the single colour flag at fix-up.
        t->endColour = t->startColour;
        t->particleFadeOut = 1.0f;
        t->noofParticles = 3;
        t->releaseTime = 100.0f;
      },
      pos);
  EXPECT_TRUE(s->particleFlags & FPARTICLESYSTEMFLAG_SINGLECOLOUR);
  _TFParticle* p = s->AddParticle(1);
  // Half of the life is left with a fade-out of 1, so the alpha is 120 x 0.5 = 60. No step is run,
  // so these values reach the drawing as they are.
  p->size = 1.0f, p->angle = 0.0f, p->life = 0.5f, p->startLife = 1.0f;
  std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, GX_QUADS);
  ASSERT_EQ(prims[0].vertices.size(), 4u);
  // The sine and cosine of 45 degrees, 0.7071. Each corner is then exactly 1 from the centre, so
  // size is the distance from centre to corner and not the length of a side.
  const float h = sqrtf(0.5f);
  // theta = -45 degrees: the corners sit on the axes' diagonals, (right c + up s) first.
  const float corners[4][2] = {{h, -h}, {h, h}, {-h, h}, {-h, -h}};
  // The corners with negative y take v = 1, so v grows downwards on the quad.
  const float uvs[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    const _TBPrimVertex& v = prims[0].vertices[i];
    EXPECT_NEAR(v.x, corners[i][0], 1e-5f) << i;
    EXPECT_NEAR(v.y, corners[i][1], 1e-5f) << i;
    EXPECT_NEAR(v.z, 10.0f, 1e-5f) << i;
    EXPECT_EQ(v.u, uvs[i][0]);
    EXPECT_EQ(v.v, uvs[i][1]);
    // Half-way through its fade-out: the single colour with half its alpha.
    EXPECT_EQ(v.rgba[0], 100);
    EXPECT_EQ(v.rgba[1], 50);
    EXPECT_EQ(v.rgba[2], 20);
    EXPECT_EQ(v.rgba[3], 60);
  }
}

TEST_F(Particles, TwoColoursAreBlendedOverTheLife) {
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->startColour = TFColour{100, 0, 0, 100};
    t->endColour = TFColour{0, 100, 0, 100};
    t->releaseTime = 100.0f;
  });
  EXPECT_FALSE(s->particleFlags & FPARTICLESYSTEMFLAG_SINGLECOLOUR);
  _TFParticle* p = s->AddParticle(1);
  // A quarter of the life is left, so the start colour counts for 0.25 and the end colour for
  // 0.75: red 25, green 75, and alpha 100 from both.
  p->life = 0.25f, p->startLife = 1.0f;
  std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].vertices[0].rgba[0], 25);
  EXPECT_EQ(prims[0].vertices[0].rgba[1], 75);
  EXPECT_EQ(prims[0].vertices[0].rgba[3], 100);
}

TEST_F(Particles, AFullVertexBufferDropsTheRestOfTheParticles) {
  world->sharedVerts3D.Destroy();
  // The world's count is kept equal to the size of the buffer created on the next line.
  world->noofSharedVerts3D = 10;
  world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 10);
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->noofParticles = 5;
    t->releaseNumber = 5;
  });
  Step(s, 1);
  ASSERT_EQ(Live(s), 5);
  std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 1u);
  // A quad takes four vertices, so the third would need twelve. No part of it is written, and
  // three of the five live particles go undrawn.
  EXPECT_EQ(prims[0].vertices.size(), 8u) << "two whole quads fit in ten vertices";
}

TEST_F(Particles, FramesTileTheTextureRowByRow) {
  // Frame 5 of 8 is the second column of the second row.
  const TFParticleUV& f = particleUVs[8][5];
  EXPECT_EQ(f.uMin, 0.25f);
  EXPECT_EQ(f.uMax, 0.5f);
  EXPECT_EQ(f.vMin, 0.5f);
  EXPECT_EQ(f.vMax, 1.0f);
  auto* s = System([](CECDefaultParticleSystem* t) {
    t->textureFrames = 4;
    t->releaseTime = 100.0f;
  });
  _TFParticle* p = s->AddParticle(1);
  p->life = 0.25f, p->startLife = 1.0f;  // three quarters through: frame 3
  std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 1u);
  // Four frames form a 2 by 2 grid, and 0.75 x 4 gives frame 3, the lower right cell from 0.5 to
  // 1. No step is run, so it is the drawing that sets texFrame.
  EXPECT_EQ(p->texFrame, 3);
  EXPECT_EQ(prims[0].vertices[0].u, 1.0f);
  EXPECT_EQ(prims[0].vertices[2].u, 0.5f);
  EXPECT_EQ(prims[0].vertices[2].v, 0.5f);
}

TEST_F(Particles, TuningValuesItCannotUseAreBroughtIntoRangeWithAWarning) {
  struct Case {
    const char* name;
    float releaseTime;
    int textureFrames;
    float expectReleaseTime;
    int expectFrames;
    const char* warning;
  } cases[] = {
      {"release time 0", 0.0f, 1, 1.0f / 60.0f, 1, "releaseTime"},
      {"negative release time", -1.0f, 1, 1.0f / 60.0f, 1, "releaseTime"},
      {"no frames", 0.5f, 0, 0.5f, 1, "texture frames"},
      {"three frames", 0.5f, 3, 0.5f, 1, "texture frames"},
      {"32 frames", 0.5f, 32, 0.5f, 1, "texture frames"},
      {"negative frames", 0.5f, -4, 0.5f, 1, "texture frames"},
      {"sixteen frames", 0.5f, 16, 0.5f, 16, nullptr},
  };
  for (const Case& c : cases) {
    CECDefaultParticleSystem t;
    t.releaseTime = c.releaseTime;
    t.textureFrames = c.textureFrames;
    testing::internal::CaptureStderr();
    // Static, so it is run on a bare tuning without a node. The result is nonzero exactly when a
    // value was changed, which must agree with the warning in the log.
    const int changed = CFWorldNodeParticleSystem::CheckTuning(&t, 0x1234u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.releaseTime, c.expectReleaseTime) << c.name;
    EXPECT_EQ(t.textureFrames, c.expectFrames) << c.name;
    EXPECT_EQ(changed != 0, c.warning != nullptr) << c.name;
    if (c.warning) {
      EXPECT_NE(log.find(c.warning), std::string::npos) << c.name << ": " << log;
    }
  }
}

TEST_F(Particles, ATuningReadFromTheScriptIsCheckedAtFixUp) {
  qftools::WsParticleSystemValues v;
  v.releaseTime = 0.0f;
  v.textureFrames = 0;
  v.randomFirstFrame = 1;
  v.noofParticles = 4;
  // The same record is read back in its text and its binary form; both must give the same tuning
  // and the same repairs.
  for (bool binary : {false, true}) {
    qftools::WorldScript s;
    qftools::EntityClassRecordDesc rec;
    rec.name = "DefaultParticleSystem";
    rec.kind = 1;
    rec.contentsCRC = 0;
    rec.values = qftools::ParticleSystemValues(v);
    qftools::WriteEntityClassRecord(s, rec);
    script_ = worldtest::Form(s, binary);
    world->fSetData(script_.data(), (unsigned int)script_.size());
    // Tells the world which form the data has, so it is set before the record is read.
    world->binaryFile = binary;
    CFEntityClass* ec = world->fGetNextEntityClass(1);
    ASSERT_NE(ec, nullptr);
    auto* t = dynamic_cast<CECDefaultParticleSystem*>(ec);
    ASSERT_NE(t, nullptr);
    // Checked before fix-up, to show that the values came through the script and are not defaults.
    EXPECT_EQ(t->noofParticles, 4);
    EXPECT_EQ(t->randomFirstFrame, 1);
    CFWorldNodeParticleSystem* node = Add(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "particles");
    node->entityClass = ec;
    ec->AddRef();
    // Done by hand in place of Tune, since the node has to use the very object that the world
    // read.
    node->parmBlock.parameters = ec;
    node->noofParmBlocks = 1;
    testing::internal::CaptureStderr();
    node->PostLoadFixup(world, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("WARNING"), std::string::npos);
    EXPECT_GT(t->releaseTime, 0.0f);
    EXPECT_EQ(t->textureFrames, 1);
    node->SwitchOn();
    node->duration = 100.0f;
    Step(node, 3);  // random first frames modulo the checked count
    // The mended release time is 1/60 s, so three frames release one particle each, within the
    // four slots of the script.
    EXPECT_EQ(Live(node), 3);
    node->Delete();
  }
}

}  // namespace
