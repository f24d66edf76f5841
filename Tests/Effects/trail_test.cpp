// The trail particle system's tails and ribbons, and the single-trail effect's ring of sections.
#include <math.h>

#include <string>

#include "effect_support.h"
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"
#include "frRuntime/CFWorldNodeTrailParticleSystem.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

class Trails : public EffectTest {
 protected:
  // Builds a switched-on system whose particles outlast the test by far. The tuning is filled in
  // before PostLoadFixup and SwitchOn, which work from it. A speed of 6 a second moves a particle
  // 0.1 in a sixtieth.
  CFWorldNodeTrailParticleSystem* System(float lerp, unsigned int flags = 0) {
    auto* s = Add(new ("File", 0, 0x1001) CFWorldNodeTrailParticleSystem(), "trails");
    auto* t = Tune<CECDefaultTrailParticleSystem>(s);
    effecttest::PlainParticles(t);
    t->particleLife = 100.0f;
    t->speed = 6.0f;
    t->releaseTime = 100.0f;
    t->noofParticles = 2;
    t->trailLerp = lerp;
    t->trailWidth = 1.0f;
    s->duration = 1000.0f;
    s->effectFlags |= flags;
    s->PostLoadFixup(world, 0);
    s->SwitchOn();
    return s;
  }
};

// A lerp of 1 carries the tail to the particle in a sixtieth, so both end at 0.1 + 3 x 0.1 = 0.4.
// A lerp of 0 leaves the tail where it was first put, at 0.1.
TEST_F(Trails, TheTailFollowsByTheLerpPerSixtieth) {
  struct Case {
    float lerp;
    float expectedZ;  // the tail after the particle has moved 0.1 a frame for 3 frames past its birth
  } cases[] = {{1.0f, 0.4f}, {0.0f, 0.1f}};
  for (const Case& c : cases) {
    auto* s = Add(new ("File", 0, 0x1001) CFWorldNodeTrailParticleSystem(), "lerp");
    auto* t = Tune<CECDefaultTrailParticleSystem>(s);
    effecttest::PlainParticles(t);
    t->particleLife = 100.0f, t->speed = 6.0f, t->releaseTime = 100.0f, t->noofParticles = 1, t->trailLerp = c.lerp;
    s->duration = 1000.0f;
    s->PostLoadFixup(world, 0);
    s->SwitchOn();
    CFSystem::deltaT60ths = 1.0f;
    Step(s, 1);  // born and moved 0.1: the tail starts on it
    // An exact comparison, because a new tail is a copy of the particle's position. It is an
    // ASSERT since the later distances are measured from that start.
    ASSERT_EQ(s->particleTrails[0][2], s->particles[0].position[2]) << c.lerp;
    Step(s, 3);
    EXPECT_NEAR(s->particles[0].position[2], 0.4f, 1e-5f);
    EXPECT_NEAR(s->particleTrails[0][2], c.expectedZ, 1e-5f) << c.lerp;
    s->Delete();
  }
}

// Before the tail has fallen behind, the ribbon has no length, yet it is still drawn with its
// vertices and UVs filled in.
TEST_F(Trails, ANewParticleDrawsADegenerateRibbon) {
  auto* s = System(0.5f);
  CFSystem::deltaT60ths = 1.0f;
  Step(s, 1);
  std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 2u) << "the particles' quads, then the ribbons";
  // Four vertices make one ribbon: the second of the two particles is not out yet after a single
  // frame.
  ASSERT_EQ(prims[1].vertices.size(), 4u);
  const std::vector<_TBPrimVertex>& r = prims[1].vertices;
  // Vertices 0 and 3 lie on one side of the ribbon and 1 and 2 on the other, so equal z within
  // each pair means that head and tail coincide.
  EXPECT_EQ(r[0].z, r[3].z) << "head and tail at one point";
  EXPECT_EQ(r[1].z, r[2].z);
  EXPECT_EQ(r[0].u, 1.0f);
  EXPECT_EQ(r[2].v, 1.0f);
}

TEST_F(Trails, ASystemThatDeletedItselfTouchesNothingFreed) {
  auto* s = System(0.5f, FEFFECTFLAG_DELETEWHENFINISHED);
  // Shorter than one sixtieth of a second, so the duration has run out by the first update, and no
  // particle was born before the switch-off.
  s->duration = 0.01f;
  s->SwitchOff();
  CFSystem::deltaT60ths = 1.0f;
  CFWorldNode* watched = s;
  // Registers the local pointer with the node, which sets it to null when it is deleted. After
  // Update the test reads this pointer and the static counter, and leaves s alone.
  s->SetPtrToMe(&watched);
  s->Update();  // finishes with nothing alive and deletes itself; the tails must not be walked
  EXPECT_EQ(CFWorldNodeEffect::deleted, 1);
  EXPECT_EQ(watched, nullptr);
}

// 1073741828 is 2^30 + 4. With an element size divisible by 4, the 2^30 part is a multiple of 2^32
// and vanishes from a 32-bit size, leaving room for just four particles.
TEST_F(Trails, ACountTooLargeForTheHeapKeepsNoParticles) {
  // 1073741828 particles: their array's size does not fit 32 bits, and cut down it would be a few bytes.
  for (int count : {1073741828, 0x7FFFFFFF}) {
    SCOPED_TRACE(count);
    auto* s = Add(new ("File", 0, 0x1001) CFWorldNodeTrailParticleSystem(), "huge");
    auto* t = Tune<CECDefaultTrailParticleSystem>(s);
    effecttest::PlainParticles(t);
    t->particleLife = 100.0f, t->speed = 6.0f, t->releaseTime = 100.0f, t->noofParticles = count;
    s->duration = 1000.0f;
    testing::internal::CaptureStderr();
    s->PostLoadFixup(world, 0);
    s->SwitchOn();
    CFSystem::deltaT60ths = 1.0f;
    // Two updates run on the refused system before the checks, so its walks over the particles
    // must cope with having none.
    Step(s, 2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("too many"), std::string::npos) << log;
    // The count drops to 0 together with the two pointers. A count left at its old value would
    // send a loop through a null array.
    EXPECT_EQ(s->noofParticles, 0);
    EXPECT_EQ(s->particles, nullptr);
    EXPECT_EQ(s->particleTrails, nullptr);
    s->Delete();
  }
}

class SingleTrails : public EffectTest {
 protected:
  // Builds a switched-on single trail. Section time and life together decide how many slots the
  // ring gets, so they are set before PostLoadFixup.
  CFWorldNodeSingleTrailEffect* Trail(float sectionTime, float life) {
    auto* e = Add(new ("File", 0, 0x1001) CFWorldNodeSingleTrailEffect(), "trail");
    auto* t = Tune<CECDefaultSingleTrailEffect>(e);
    t->trailSectionTime = sectionTime;
    t->trailLife = life;
    t->trailWidth = 0.5f;
    e->duration = 1000.0f;
    e->PostLoadFixup(world, 0);
    e->SwitchOn();
    return e;
  }
  // Goes through the whole ring rather than from slot 0 to a count, because live sections can
  // start at a slot other than 0 once the ring has wrapped. A slot is live while its life is above
  // 0.
  static int Live(const CFWorldNodeSingleTrailEffect* e) {
    int n = 0;
    for (int i = 0; i < e->noofSections; ++i) n += e->sections[i].life > 0.0f;
    return n;
  }
};

TEST_F(SingleTrails, AStillNodeStacksItsSectionsAndOldOnesLeaveTheTail) {
  auto* e = Trail(0.25f, 1.0f);
  // The ring holds life / section time + 1 slots: 1 / 0.25 + 1 = 5.
  EXPECT_EQ(e->noofSections, 5);
  Step(e, 3, 0.25f);
  EXPECT_EQ(Live(e), 3);
  Step(e, 10, 0.25f);
  // A section lives 1 s and ages in the frame it is dropped: 0.75, 0.5 and 0.25 left, the fourth gone.
  EXPECT_EQ(Live(e), 3);
  for (int i = 0; i < e->noofSections; ++i) {
    if (e->sections[i].life > 0.0f) {
      EXPECT_EQ(e->sections[i].position[0], 0.0f);
    }
  }
  // The sections lie on one point, so the ribbon has no direction to spread its width across and
  // its vertices collapse onto that point.
  std::vector<Prim> prims = Rendered(e);
  ASSERT_EQ(prims.size(), 1u);
  for (const _TBPrimVertex& v : prims[0].vertices) {
    EXPECT_EQ(v.x, 0.0f) << "no visible ribbon";
    EXPECT_EQ(v.y, 0.0f);
  }
}

// A frame of 0.75 s holds three intervals of 0.25 s. The node is seen at the end of that frame, so
// the positions of the two earlier sections have to be interpolated.
TEST_F(SingleTrails, ThreeIntervalsInOneFrameAddThreeSectionsTheMiddleOnesBent) {
  auto* e = Trail(0.25f, 10.0f);
  // Two sections along +x, then a long frame while the node turns to +z.
  e->transform->position[0] = 0.0f;
  Step(e, 1, 0.25f);
  e->transform->position[0] = 1.0f;
  Step(e, 1, 0.25f);
  ASSERT_EQ(Live(e), 2);
  e->transform->position[0] = 1.0f, e->transform->position[2] = 3.0f;
  Step(e, 1, 0.75f);
  ASSERT_EQ(Live(e), 5);
  const int n = e->noofSections;
  // nextSection is the slot to be written next, so the newest section is one behind it. Adding n
  // before the remainder keeps the index from going negative.
  const _TFTrailSection& a = e->sections[(e->nextSection - 3 + n) % n];
  const _TFTrailSection& b = e->sections[(e->nextSection - 2 + n) % n];
  const _TFTrailSection& last = e->sections[(e->nextSection - 1 + n) % n];
  EXPECT_EQ(last.position[2], 3.0f);
  // T1 = +x scaled by (T1 . T2 + 1) / 2 = 1/2, T2 = +z, L = 3.
  EXPECT_NEAR(a.position[0], 1.0f + (0.5f * 2.0f / 3.0f) * 3.0f / 3.0f, 1e-4f);
  // Each point blends two straight runs: out of the old section along T1 and into the new one
  // along T2, weighted by t. At t = 1/3 that gives x = 1 + (1 - t) x t x 3 x 1/2 = 1.333 and z = t
  // x t x 3 = 0.333. At t = 2/3 x is again 1.333 and z is 1.333.
  EXPECT_NEAR(a.position[2], (1.0f / 3.0f) * 3.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(b.position[0], 1.0f + (0.5f / 3.0f) * 3.0f * 2.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(b.position[2], (2.0f / 3.0f) * 3.0f * 2.0f / 3.0f, 1e-4f);
  EXPECT_GT(a.position[0], 1.0f) << "bent: still heading on along +x";
}

// An interval below a sixtieth is raised to a sixtieth. The section count follows as the truncated
// quotient plus one: just under 60 gives 59 + 1 = 60, just under 30 gives 30, and 1 / 0.5 gives 3.
// The last row would need far more sections than an int can count and is held at 4095.
TEST_F(SingleTrails, SectionIntervalsItCannotUseAreRaisedWithAWarning) {
  struct Case {
    float sectionTime, life;
    float expectTime;
    int expectSections;
  } cases[] = {// The sixtieth is not exact in a float: 1 / it is just under 60.
               {0.0f, 1.0f, 1.0f / 60.0f, 60},
               {-1.0f, 0.5f, 1.0f / 60.0f, 30},
               {0.5f, 1.0f, 0.5f, 3},
               {0.001f, 1e9f, 1.0f / 60.0f, 4095}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    auto* e = Trail(c.sectionTime, c.life);
    const std::string log = testing::internal::GetCapturedStderr();
    const auto* t = e->Tuning();
    // The corrected interval is written back into the tuning, which is where the test reads it.
    EXPECT_FLOAT_EQ(t->trailSectionTime, c.expectTime) << c.sectionTime;
    EXPECT_EQ(e->noofSections, c.expectSections) << c.sectionTime;
    // The warning must appear when the interval was changed and stay away when it was usable, as
    // in the 0.5 row.
    EXPECT_EQ(log.find("WARNING") != std::string::npos, c.sectionTime != c.expectTime) << c.sectionTime;
    // A frame of 0.1 s is about six of the shortest intervals. With an interval of 0 the time left
    // in the frame would not shrink from section to section.
    Step(e, 3, 0.1f);  // and it updates without looping for ever
    e->Delete();
  }
}

}  // namespace

// --- Actor particle systems ---------------------------------------------------------------------

#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "feCore/CFActorResource.h"
#include "frRuntime/CFWorldNodeActorParticleSystem.h"

namespace {

class ActorParticles : public effecttest::EffectTest {};

// A particle behind the camera must leave the shared actor's alpha as it was, while one in front
// sets it to 1. The particle is added by hand and moved between the two renders.
TEST_F(ActorParticles, AParticleOutOfViewIsSkipped) {
  auto* s = Add(new ("File", 0, 0x1001) CFWorldNodeActorParticleSystem(), "models");
  auto* t = Tune<CECDefaultActorParticleSystem>(s);
  effecttest::PlainParticles(t);
  t->noofParticles = 1;
  t->particleLife = 10.0f;
  s->duration = 100.0f;
  s->PostLoadFixup(world, 0);
  s->SwitchOn();
  // An actor with an instance of its own (a model without render passes), placed by each particle.
  _TBActor model = {};
  // The model and its instance live on the stack and are lent to the resource for this test.
  _TBActorInstance instance = {};
  instance.actor = &model;
  for (int i = 0; i < 3; ++i) instance.boundsMin[i] = -1.0f, instance.boundsMax[i] = 1.0f;
  s->actorResource = new ("File", 0, 0x1001) CFActorResource(0, 0u, 0, 0);
  s->actorResource->actorInstance = &instance;
  s->actorResource->actorFlags.hasDoneNodePrep = 1;
  s->actorResource->transform = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION | FTRANSFORMFLAG_SCALE);
  _TFParticle* p = s->AddParticle(0);
  p->life = p->startLife = 10.0f;
  // The size is scaled by 0.01 on its way to the transform: 100 becomes a scale of 1, which keeps
  // the actor's bounds at 1 to either side.
  p->size = 100.0f;
  struct Case {
    float z;
    bool visible;
  } cases[] = {{-50.0f, false}, {50.0f, true}};
  for (const Case& c : cases) {
    p->position[0] = p->position[1] = 0.0f, p->position[2] = c.z, p->position[3] = 1.0f;
    // A marker value: still 0.25 after the render if the particle was skipped, 1 if it was drawn.
    s->actorResource->fActorAlpha = 0.25f;
    world->sharedVerts3D.Flip();
    s->Render_Foreground(nullptr);
    EXPECT_EQ(instance.bbVisible != 0, c.visible) << c.z;
    EXPECT_EQ(s->actorResource->fActorAlpha, c.visible ? 1.0f : 0.25f) << "the alpha of a skipped particle stays, " << c.z;
    EXPECT_FLOAT_EQ(s->actorResource->transform->scale[0], 1.0f) << "size x 0.01";
  }
  // Detached before the resource is torn down, because the instance was not allocated for it.
  s->actorResource->actorInstance = nullptr;  // the test's own
}

}  // namespace
