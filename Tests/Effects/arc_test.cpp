// The electric arc and the Jacob's ladder: fix-up, end points and their references, the seed and the
// repeatable drawing, the conductor search, the intensity, the bounds, the tendril limits, and the
// ladder's climb along its chains and the references it holds.
#include <math.h>

#include <functional>
#include <type_traits>

#include "Effects/CElectricConductorManager.h"
#include "Effects/FxJacobsLadder.h"
#include "Game/CGlobalData.h"
#include "effect_support.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_JacobsLadderEffect.h"
#include "qexp_RefPointElectricConductor.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

/// The value the shared generator's next step from state s gives, over 32767.
float NextDraw(unsigned int& s) {
  // Unsigned overflow wraps the state modulo 2^32. Bits 16 to 30 give a value from 0 to 32767, so
  // the result spans 0 to 1 with both ends possible. From s = 1 the state becomes 2745024, the
  // value 41 and the draw about 0.00125. s is moved on, so the next call gives the next draw.
  s = s * 214013u + 2531011u;
  return (float)((s >> 16) & 0x7FFF) / 32767.0f;
}

/// A state whose next draws keep (at or above 0.25) or pass over (below) the candidates as listed.
unsigned int StateForDraws(std::initializer_list<bool> keep) {
  for (unsigned int start = 1;; ++start) {
    unsigned int s = start;
    bool fits = true;
    // Replays the draws in order from each start. For {true} the first fit is 2497: its value is
    // 8192, and 8192 / 32767 is just above 0.25, while 2496 gives 8191, just below. There is no
    // upper limit, so a pattern that no state produces would loop for ever.
    for (bool k : keep) fits = fits && ((NextDraw(s) >= 0.25f) == k);
    if (fits) return start;
  }
}

class Arcs : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    g_globalData.m_pxElectricConductorManager = &manager;
  }
  void TearDown() override {
    // The base TearDown runs while the manager can still be reached through g_globalData. The
    // pointer is cleared before the manager, a member here, is destroyed with the fixture.
    EffectTest::TearDown();
    g_globalData.m_pxElectricConductorManager = nullptr;
  }
  /// An enabled reference point.
  CFWorldNodeAdvanced* Point(const char* name, const float* at) {
    auto* p = Add(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST), name, at);
    p->nodeFlags.enabled = 1;
    return p;
  }
  /// An enabled conductor of that weight, in the manager.
  CRefPointElectricConductor* Conductor(const char* name, const float* at, float weight) {
    auto* c = Add(new ("File", 0, 0x1001) CRefPointElectricConductor(), name, at);
    auto* tuning = new ("File", 0, 0x1001) CECRefPointElectricConductor();
    tuning->InitEntityClass();
    tuning->weight = weight;
    c->entityClass = tuning;
    c->nodeFlags.enabled = 1;
    c->PostLoadFixup(world, 0);
    return c;
  }
  /// An arc (or ladder) at the place, untextured, without sphere or conduct weight unless tuned, fixed
  /// up and switched on.
  template <class T = CFxElectric, class C = CECElectricEffect>
  T* Arc(const char* name, const float* at, const std::function<void(std::type_identity_t<C>*)>& tune = nullptr) {
    // std::type_identity_t keeps C out of template deduction, so a plain lambda converts to the
    // std::function and C comes from its default or an explicit argument.
    T* e = Add(new ("File", 0, 0x1001) T(), name, at);
    C* t = Tune<C>(e);
    t->tendrilTexture.resourceCrc = 0;
    t->sphereOfInfluence = 0.0f;
    t->conductWeight = 0.0f;
    // Runs after the quiet defaults above so the caller's values win, and before the fix-up, which
    // reads the tuning for the end node, the conductor list and the point limits.
    if (tune) tune(t);
    e->duration = 100.0f;
    e->nodeFlags.enabled = 1;
    e->PostLoadFixup(world, 0);
    e->PostLoadFixup(world, 1);
    e->SwitchOn();
    return e;
  }
  CElectricConductorManager manager;
  const float from[3] = {0.0f, 0.0f, 10.0f};
  const float to[3] = {30.0f, 0.0f, 10.0f};
};

TEST_F(Arcs, FixUpTakesItsPriorityJoinsTheConductorsAndEndsOnAnEnabledAttachedNode) {
  CFWorldNodeAdvanced* end = Point("end", to);
  CFWorldNodeAdvanced* off = Point("off", to);
  off->nodeFlags.enabled = 0;
  const short refs = end->transform->refCount;
  auto* a = Arc("a", from, [&](CECElectricEffect* t) {
    t->attachedTo.nodeCrc = end->crc;
    t->conductWeight = 0.5f;
  });
  EXPECT_EQ(a->foregroundPriority, 82);
  EXPECT_EQ(a->m_pxEndPoint, end->transform);
  EXPECT_EQ(end->transform->refCount, refs + 1) << "one hard reference on the end";
  EXPECT_EQ(a->m_vPrevPos[2], 10.0f);
  EXPECT_EQ(manager.m_xElectricEffects.GetNumEntries(), 1) << "a conduct weight makes it a conductor";
  auto* b = Arc("b", from, [&](CECElectricEffect* t) { t->attachedTo.nodeCrc = off->crc; });
  EXPECT_EQ(b->m_pxEndPoint, nullptr) << "a disabled attachedTo node gives no end";
  EXPECT_EQ(manager.m_xElectricEffects.GetNumEntries(), 1);
  CFxElectric fresh;
  EXPECT_EQ(fresh.m_unRandomSeed, 0u);
  EXPECT_EQ(fresh.m_vPrevPos[0], 0.0f);
  EXPECT_EQ(fresh.m_vPrevEnd[3], 0.0f);
  EXPECT_EQ(fresh.m_fTendrilLengthModifier, 1.0f);
  EXPECT_TRUE(fresh.pollFlags.renderForeground);
  EXPECT_TRUE(fresh.pollFlags.testVisibility);
}

TEST_F(Arcs, SetEndPointMovesTheReferenceAndTheSameEndChangesNothing) {
  CFWorldNodeAdvanced* p = Point("p", to);
  const float there[3] = {0.0f, 20.0f, 10.0f};
  CFWorldNodeAdvanced* q = Point("q", there);
  auto* a = Arc("a", from, [](CECElectricEffect* t) {
    t->startInfo.amplitude = 2.0f, t->middleInfo.movement = 1.0f, t->endInfo.movement = 1.0f;
  });
  const short pRefs = p->transform->refCount, qRefs = q->transform->refCount;
  a->SetEndPoint(p->transform, 50.0f);
  EXPECT_EQ(a->m_fEndYOffset, 50.0f);
  EXPECT_EQ(p->transform->refCount, pRefs + 1);
  // The bounds are relative to the node. The end is 30 away in x and raised by 50 in y, and the
  // growth is 2: 30 + 2 = 32, 50 + 2 = 52 and 0 - 2 = -2.
  EXPECT_FLOAT_EQ(a->bounds.max[0], 32.0f) << "from the origin to the end, grown by amplitude and movement";
  EXPECT_FLOAT_EQ(a->bounds.max[1], 52.0f) << "the offset raises the end";
  EXPECT_FLOAT_EQ(a->bounds.min[1], -2.0f);
  a->SetEndPoint(p->transform, 7.0f);
  EXPECT_EQ(a->m_fEndYOffset, 50.0f) << "the current end again keeps the old offset";
  EXPECT_EQ(p->transform->refCount, pRefs + 1);
  a->SetEndPoint(q->transform, 3.0f);
  EXPECT_EQ(a->m_fEndYOffset, 3.0f);
  EXPECT_EQ(p->transform->refCount, pRefs);
  EXPECT_EQ(q->transform->refCount, qRefs + 1);
  // The stored end is the transform's own position: 20, not 23 with the offset.
  EXPECT_EQ(a->m_vPrevEnd[1], 20.0f);
  // A null transform falls back on the attachedTo node of the tuning. None is named here, so the
  // old reference is dropped and no end is left.
  a->SetEndPoint(nullptr, 0.0f);
  EXPECT_EQ(a->m_pxEndPoint, nullptr) << "no attachedTo node: no end";
  EXPECT_EQ(q->transform->refCount, qRefs);
  EXPECT_FLOAT_EQ(a->bounds.max[0], 1.0f) << "without an end: the tendril length and the end movement";
}

TEST_F(Arcs, TheSeedIsOneStepsStatePlusItsValueModTenAndRendersRepeatIt) {
  CFWorldNodeAdvanced* p = Point("p", to);
  auto* a = Arc("a", from, [&](CECElectricEffect* t) {
    t->attachedTo.nodeCrc = p->crc;
    t->tendrilVisibilityProbability = 1.0f;
    t->middleInfo.amplitude = 3.0f, t->middleInfo.movement = 1.0f;
    t->sparkMaxSize = 2.0f;
  });
  bHoldRand = 12345u;
  a->Update();
  // Replays the one draw by hand: x is 2644521496, its value 7584, and 7584 % 10 = 4, so the seed
  // is x + 4 = 2644521500.
  unsigned int x = 12345u * 214013u + 2531011u;
  const unsigned int value = (x >> 16) & 0x7FFF;
  EXPECT_EQ(a->m_unRandomSeed, x + value % 10);
  EXPECT_EQ(bHoldRand, x) << "one draw in Update";
  const std::vector<Prim> first = Rendered(a);
  // Drawing takes its random numbers from m_unRandomSeed and must not disturb the shared state;
  // otherwise the number of renders would change what later updates draw.
  EXPECT_EQ(bHoldRand, x) << "the drawing leaves the shared generator where it was";
  const std::vector<Prim> second = Rendered(a);
  ASSERT_EQ(first.size(), 5u) << "four tendrils and the two sparks";
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(first[0].vertices.size(), 32u) << "two vertices a point";
  EXPECT_EQ(first[4].vertices.size(), 8u) << "a spark at each end";
  for (size_t i = 0; i < first.size(); ++i)
    for (size_t v = 0; v < first[i].vertices.size(); ++v) {
      EXPECT_EQ(first[i].vertices[v].x, second[i].vertices[v].x) << i << " " << v;
      EXPECT_EQ(first[i].vertices[v].y, second[i].vertices[v].y) << i << " " << v;
      EXPECT_EQ(first[i].vertices[v].rgba[0], second[i].vertices[v].rgba[0]) << i << " " << v;
    }
}

TEST_F(Arcs, TheConductorSearchWeighsDistancesAndPassesCandidatesOverOnALowDraw) {
  const float at2[3] = {2.0f, 0.0f, 10.0f}, at3[3] = {0.0f, 3.0f, 10.0f}, at4[3] = {0.0f, 0.0f, 12.5f};
  // The score is distance divided by weight, and the smallest wins: 2 / 0.5 = 4 here, 3 / 1 = 3
  // for far and 2.5 / 0.5 = 5 for the other arc. A higher weight therefore makes a conductor count
  // as nearer.
  CRefPointElectricConductor* near = Conductor("near", at2, 0.5f);  // weighted 4
  CRefPointElectricConductor* far = Conductor("far", at3, 1.0f);    // weighted 3
  auto* other = Arc("other", at4, [](CECElectricEffect* t) { t->conductWeight = 0.5f; });  // weighted 5
  auto* self = Arc("self", from, [](CECElectricEffect* t) { t->conductWeight = 0.5f; });
  const struct {
    const char* name;
    std::initializer_list<bool> keep;  // near, far, other (self is never a candidate)
    float sphere;
    CFTransform* expected;
  } rows[] = {
      {"the smallest weighted distance", {true, true, true}, 10.0f, far->transform},
      {"the winner passed over", {true, false, true}, 10.0f, near->transform},
      {"only the other arc kept", {false, false, true}, 10.0f, other->transform},
      {"everything passed over", {false, false, false}, 10.0f, nullptr},
      {"nothing below the sphere", {true, true, true}, 3.0f, nullptr},
  };
  for (const auto& r : rows) {
    // Set again for each row, since a search moves the generator on. Draws go to the conductors in
    // the order they were added and then to the arcs, which is why the flags read near, far,
    // other. In the second row far (3) is passed over and near (4) beats other (5). In the last,
    // the best score of 3 is not below a sphere of 3.
    bHoldRand = StateForDraws(r.keep);
    EXPECT_EQ(manager.GetNearestElectricConductor(self->transform, r.sphere), r.expected) << r.name;
  }
  near->nodeFlags.enabled = far->nodeFlags.enabled = 0;
  bHoldRand = StateForDraws({true});
  EXPECT_EQ(manager.GetNearestElectricConductor(self->transform, 10.0f), other->transform)
      << "disabled conductors are not candidates and take no draw";
}

TEST_F(Arcs, TheConductorListsFollowTheirNodesAndTiesAndUnweightedCandidatesAreSettled) {
  const float at2[3] = {2.0f, 0.0f, 10.0f}, at3[3] = {0.0f, 2.0f, 10.0f};
  CRefPointElectricConductor* first = Conductor("first", at2, 1.0f);
  Conductor("tie", at3, 1.0f);
  // Stands right at the asking arc, so its distance is 0. By distance alone it would win, and
  // dividing by its weight of 0 would give no usable score.
  Conductor("unweighted", from, 0.0f);
  auto* self = Arc("self", from, [](CECElectricEffect* t) { t->conductWeight = 0.5f; });
  bHoldRand = StateForDraws({true, true, true});
  EXPECT_EQ(manager.GetNearestElectricConductor(self->transform, 10.0f), first->transform)
      << "an equal score keeps the first found; a weight of 0 is never taken, even at distance 0";
  {
    // Goes out of scope at the end of the block and must take itself off the list. The null is
    // ignored: three conductors plus this one make four.
    CRefPointElectricConductor gone;
    manager.AddElectricConductor(&gone);
    manager.AddElectricConductor(nullptr);
    EXPECT_EQ(manager.m_xElectricConductors.GetNumEntries(), 4);
  }
  EXPECT_EQ(manager.m_xElectricConductors.GetNumEntries(), 3) << "a destroyed conductor leaves the list";
  {
    // Destroyed while it still holds first. Clearing m_list matters because first outlives it and
    // would otherwise keep a pointer to a list that is gone.
    CElectricConductorManager levelEnd;
    levelEnd.AddElectricConductor(first);
  }
  EXPECT_EQ(first->m_list, nullptr) << "a manager ends without deleting its conductors";
}

TEST_F(Arcs, ASingleCandidateInReachIsTakenAboutThreeTimesInFour) {
  const float at[3] = {1.0f, 0.0f, 10.0f};
  CRefPointElectricConductor* c = Conductor("c", at, 1.0f);
  bHoldRand = 12345;
  int taken = 0;
  // taken must stay 0 through this loop, because the second loop counts on in the same variable.
  for (int frame = 0; frame < 400; ++frame) taken += manager.GetNearestElectricConductor(nullptr, 5.0f) != nullptr;
  EXPECT_EQ(taken, 0) << "no asking transform, no answer";
  CFWorldNodeAdvanced* asking = Point("asking", from);
  for (int frame = 0; frame < 400; ++frame)
    taken += manager.GetNearestElectricConductor(asking->transform, 5.0f) == c->transform;
  // A draw is kept from 8192 up, which is 24576 of 32768 values or 0.75, so about 300 of 400 are
  // expected. The standard deviation is about 8.7, which puts both limits more than four
  // deviations away. The fixed start state makes the count repeatable.
  EXPECT_GT(taken, 260);
  EXPECT_LT(taken, 340);
}

TEST_F(Arcs, ASphereOfInfluenceReplacesACodeSetEndAtTheNextUpdate) {
  const float at[3] = {1.0f, 0.0f, 10.0f};
  CRefPointElectricConductor* c = Conductor("c", at, 1.0f);
  CFWorldNodeAdvanced* p = Point("p", to);
  auto* a = Arc("a", from, [](CECElectricEffect* t) { t->sphereOfInfluence = 5.0f; });
  a->SetEndPoint(p->transform, 0.0f);
  ASSERT_EQ(a->m_pxEndPoint, p->transform);
  // Whatever the seed's draw, the conductor's draw after it keeps it.
  for (unsigned int start = 1;; ++start) {
    unsigned int state = start;
    NextDraw(state);
    // Update draws once for its seed before the conductor search, so the second draw decides
    // whether c is kept. The state goes in with nothing drawing between here and Update.
    if (NextDraw(state) >= 0.25f) {
      bHoldRand = start;
      break;
    }
  }
  a->Update();
  EXPECT_EQ(a->m_pxEndPoint, c->transform) << "the nearest conductor overrides the code's end";
}

TEST_F(Arcs, TheIntensityIsClampedIntoZeroToOne) {
  auto* a = Arc("a", from);
  float values[] = {2.0f, 1.0f, 0.25f, 0.0f, -3.0f};
  const struct {
    float* value;
    float modifier;
  } rows[] = {{&values[0], 1.0f}, {&values[1], 1.0f}, {&values[2], 0.25f},
              {&values[3], 0.0f}, {&values[4], 0.0f}, {nullptr, 0.0f}};
  for (const auto& r : rows) {
    // Reset to a value no row expects, so a call that wrote nothing would be noticed. A null
    // pointer counts as intensity 0; the -99 below is just the label for that row.
    a->m_fTendrilLengthModifier = 0.5f;
    EXPECT_EQ(a->UserFunction4(r.value), 1);
    EXPECT_EQ(a->m_fTendrilLengthModifier, r.modifier) << (r.value ? *r.value : -99.0f);
  }
}

TEST_F(Arcs, AnEndAtTheNodeGivesAZeroFrameAndNoMiddleWidth) {
  CFWorldNodeAdvanced* p = Point("p", from);
  auto* a = Arc("a", from, [&](CECElectricEffect* t) {
    t->attachedTo.nodeCrc = p->crc;
    t->tendrilLength = 100.0f;
    t->tendrilVisibilityProbability = 1.0f;
    t->numTendrils = 2;
    t->numTendrilPoints = 5;
    // With the end at the node there is no direction to build sideways axes from. The frame
    // becomes zero, so amplitudes of 3 move nothing. The middle width of 5 must be dropped too, or
    // the strips would open there.
    t->startInfo.amplitude = t->middleInfo.amplitude = t->endInfo.amplitude = 3.0f;
    t->startInfo.tendrilWidth = t->endInfo.tendrilWidth = 0.0f;
    t->middleInfo.tendrilWidth = 5.0f;
  });
  a->Update();
  const std::vector<Prim> prims = Rendered(a);
  ASSERT_EQ(prims.size(), 2u);
  for (const Prim& prim : prims)
    for (const _TBPrimVertex& v : prim.vertices) {
      // Drawn relative to the node: every point at its origin.
      EXPECT_NEAR(v.x, 0.0f, 1e-4f);
      EXPECT_NEAR(v.y, 0.0f, 1e-4f);
      EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    }
}

TEST_F(Arcs, TheBoundsAreRecomputedOnlyOnceTheNodeOrItsEndHasMoved) {
  CFWorldNodeAdvanced* p = Point("p", to);
  auto* a = Arc("a", from, [&](CECElectricEffect* t) { t->attachedTo.nodeCrc = p->crc; });
  // A marker that survives if the bounds are left alone and is overwritten if they are worked out
  // again.
  a->bounds.max[0] = 999.0f;
  a->TestVisibility(nullptr, nullptr);
  EXPECT_EQ(a->bounds.max[0], 999.0f) << "nothing moved";
  p->transform->position[0] = 40.0f;
  a->TestVisibility(nullptr, nullptr);
  EXPECT_FLOAT_EQ(a->bounds.max[0], 40.0f) << "the end moved";
  EXPECT_EQ(a->m_vPrevEnd[0], 40.0f);
  a->bounds.max[0] = 999.0f;
  a->transform->position[2] = 11.0f;
  a->TestVisibility(nullptr, nullptr);
  // The end stays at z 10 while the node is now at 11, so relative to the node it is at -1.
  EXPECT_FLOAT_EQ(a->bounds.min[2], -1.0f) << "the node moved";
  EXPECT_EQ(a->m_vPrevPos[2], 11.0f);
}

TEST_F(Arcs, ATendrilHasTwoToThirtyTwoPointsAndALogOfAnyOther) {
  const struct {
    int asked, drawn;
    bool logged;
  } rows[] = {{1, 2, true}, {0, 2, true}, {2, 2, false}, {32, 32, false}, {33, 32, true}, {200, 32, true}};
  for (const auto& r : rows) {
    testing::internal::CaptureStderr();
    auto* a = Arc("a", from, [&](CECElectricEffect* t) {
      t->numTendrilPoints = (unsigned char)r.asked;
      t->tendrilVisibilityProbability = 1.0f;
      t->numTendrils = 1;
      t->tendrilLength = 20.0f;
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a->TendrilPoints(), r.drawn) << r.asked;
    EXPECT_EQ(log.find("WARNING") != std::string::npos, r.logged) << r.asked << ": " << log;
    a->Update();
    const std::vector<Prim> prims = Rendered(a);
    ASSERT_EQ(prims.size(), 1u) << r.asked;
    // Each point gives a pair of vertices: asked for 33, the arc draws 32 points and so 64
    // vertices.
    EXPECT_EQ(prims[0].vertices.size(), 2u * r.drawn) << r.asked;
  }
}

// --- The ladder ---------------------------------------------------------------------------------------

class Ladders : public Arcs {
 protected:
  /// A ladder whose code gives it chains of n transforms each (left at x 0, right at x 10, rising by 10).
  CFxJacobsLadder* Ladder(int n, const std::function<void(CECJacobsLadderEffect*)>& tune = nullptr) {
    auto* l = Arc<CFxJacobsLadder, CECJacobsLadderEffect>("ladder", from, [&](CECJacobsLadderEffect* t) {
      // Tells the fix-up to leave the chains to code, so InitialiseSets below is what supplies
      // them. With a time of 1, a step in seconds equals the share of a climb it covers.
      t->codedInitialisation = 1;
      t->time = 1.0f;
      if (tune) tune(t);
    });
    std::vector<CFTransform*> left, right;
    for (int i = 0; i < n; ++i) {
      const float l0[3] = {0.0f, 10.0f * (float)i, 0.0f}, r0[3] = {10.0f, 10.0f * (float)i, 0.0f};
      left.push_back(owned.emplace_back(new ("File", 0, 0x1001) CFTransform(l0, 0u)));
      right.push_back(owned.emplace_back(new ("File", 0, 0x1001) CFTransform(r0, 0u)));
    }
    l->InitialiseSets(n, left.data(), right.data());
    return l;
  }
  void TearDown() override {
    // Gives up the test's own references. A ladder holds its own for its chains, so their
    // transforms stay alive until it lets go.
    for (CFTransform* t : owned) t->Release(EFREFTYPE_HARD);
    owned.clear();
    Arcs::TearDown();
  }
  std::vector<CFTransform*> owned;  // one hard reference each, the test's
};

TEST_F(Ladders, TheClimbFollowsItsLoopStyleAtEitherEnd) {
  // t moves by step * dir. 0.95 + 0.15 = 1.10 becomes 2 - 1.10 = 0.9 for YOYO, 0.1 for LOOP and 1
  // for CLAMP. 0.05 - 0.15 = -0.10 becomes 0.1, 0.9 and 0. From 0, a YOYO step of 2.25 turns at 1
  // and again at 0, ending at 0.25 and going up.
  const struct {
    const char* name;
    int style;
    float t;
    int dir;
    float step;
    float endT;
    int endDir, moving;
  } rows[] = {
      {"YOYO past 1 turns back", EPSEEVALSPLINELOOPMODE_YOYO, 0.95f, 1, 0.15f, 0.9f, -1, 1},
      {"LOOP past 1 starts again", EPSEEVALSPLINELOOPMODE_LOOP, 0.95f, 1, 0.15f, 0.1f, 1, 1},
      {"CLAMP past 1 stops", EPSEEVALSPLINELOOPMODE_CLAMP, 0.95f, 1, 0.15f, 1.0f, 1, 0},
      {"YOYO below 0 turns up", EPSEEVALSPLINELOOPMODE_YOYO, 0.05f, -1, 0.15f, 0.1f, 1, 1},
      {"LOOP below 0 wraps", EPSEEVALSPLINELOOPMODE_LOOP, 0.05f, -1, 0.15f, 0.9f, -1, 1},
      {"CLAMP below 0 stops", EPSEEVALSPLINELOOPMODE_CLAMP, 0.05f, -1, 0.15f, 0.0f, -1, 0},
      {"a frame of two climbs loops twice", EPSEEVALSPLINELOOPMODE_LOOP, 0.0f, 1, 2.25f, 0.25f, 1, 1},
      {"a frame of two climbs reflects twice", EPSEEVALSPLINELOOPMODE_YOYO, 0.0f, 1, 2.25f, 0.25f, 1, 1},
      {"a frame of a thousand climbs stays within the ends", EPSEEVALSPLINELOOPMODE_LOOP, 0.0f, 1, 1.0e9f, 1.0f, 1, 1},
  };
  for (const auto& r : rows) {
    CFxJacobsLadder* l = Ladder(3, [&](CECJacobsLadderEffect* t) { t->loopStyle = (EPSEEvalSplineLoopMode)r.style; });
    l->m_fT = r.t;
    l->m_nTDir = r.dir;
    Step(l, 1, r.step);
    EXPECT_NEAR(l->m_fT, r.endT, 1e-5f) << r.name;
    EXPECT_EQ(l->m_nTDir, r.endDir) << r.name;
    EXPECT_EQ(l->m_boIsMoving, r.moving) << r.name;
  }
}

TEST_F(Ladders, TheEndsSitBetweenTheirChainsTransformsAndOnePairHoldsStill) {
  // codedUpdate stops the climb, so the t set by hand is still there when the ends are placed.
  // Three transforms make two spans: t = 0.75 gives 0.75 * 2 = 1.5, halfway from 10 to 20, so 15.
  CFxJacobsLadder* l = Ladder(3, [](CECJacobsLadderEffect* t) { t->codedUpdate = 1; });
  const struct {
    float t, y;
  } rows[] = {{0.0f, 0.0f}, {0.25f, 5.0f}, {0.5f, 10.0f}, {0.75f, 15.0f}, {1.0f, 20.0f}};
  for (const auto& r : rows) {
    l->m_fT = r.t;
    Step(l, 1);
    EXPECT_NEAR(l->nextTransform->position[1], r.y, 1e-4f) << r.t;
    EXPECT_NEAR(l->m_xEndTransform.position[1], r.y, 1e-4f) << r.t;
    EXPECT_EQ(l->m_xEndTransform.position[0], 10.0f) << "the end climbs the right chain";
    EXPECT_EQ(l->m_fT, r.t) << "coded: the climb is the code's";
  }
  CFxJacobsLadder* one = Ladder(1);
  for (float t : {0.0f, 0.5f, 0.99f}) {
    one->m_fT = t;
    one->Update();
    EXPECT_EQ(one->nextTransform->position[1], 0.0f);
    EXPECT_EQ(one->m_xEndTransform.position[0], 10.0f);
  }
}

TEST_F(Ladders, TheSetsBalanceTheirReferencesAndAChainWithAHoleIsRefused) {
  CFxJacobsLadder* l = Ladder(0);
  const float at[3] = {1.0f, 2.0f, 3.0f};
  CFTransform* a = owned.emplace_back(new ("File", 0, 0x1001) CFTransform(at, 0u));
  CFTransform* b = owned.emplace_back(new ("File", 0, 0x1001) CFTransform(at, 0u));
  CFTransform* left[2] = {a, b}, *right[2] = {b, a};
  l->InitialiseSets(2, left, right);
  // a stands in both chains, so it gets two references on top of the test's. Setting the same
  // chains again must not raise it to 5.
  EXPECT_EQ(a->hardRefCount, 3) << "ours and one for each chain";
  l->InitialiseSets(2, left, right);
  EXPECT_EQ(a->hardRefCount, 3) << "the old sets were released first";
  l->ReleaseSets();
  EXPECT_EQ(a->hardRefCount, 1);
  EXPECT_EQ(l->m_apSet1, nullptr);
  // The hole comes after a valid entry, so a reference taken before it is found and not given back
  // would show in the last count.
  CFTransform* holed[2] = {a, nullptr};
  testing::internal::CaptureStderr();
  l->InitialiseSets(2, left, holed);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos);
  EXPECT_EQ(l->m_nNumTransforms, 0) << "no sets";
  EXPECT_EQ(a->hardRefCount, 1) << "and no references kept";
}

TEST_F(Ladders, FixUpDropsTheReferenceOnItsOwnEndAndUnresolvedCornersLeaveItInert) {
  CFxJacobsLadder probe;
  // The count the embedded transform is built with. The end is a member of the ladder, so a
  // further reference from the ladder would be one on itself.
  const short constructed = probe.m_xEndTransform.refCount;
  const float corner[3] = {0.0f, 0.0f, 0.0f};
  CFWorldNodeAdvanced* bl = Point("bl", corner);
  testing::internal::CaptureStderr();
  auto* l = Arc<CFxJacobsLadder, CECJacobsLadderEffect>("ladder", from, [&](CECJacobsLadderEffect* t) {
    t->nodeBottomLeft.nodeCrc = bl->crc;  // the other three name nothing
    t->time = 1.0f;
  });
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos);
  EXPECT_EQ(l->m_pxEndPoint, &l->m_xEndTransform);
  EXPECT_EQ(l->m_xEndTransform.refCount, constructed) << "only the reference it was made with";
  // With three of the four corners unresolved the fix-up warns and builds no chains. m_boIsMoving
  // is still 1, so it does not tell whether the ladder has anything to climb.
  EXPECT_EQ(l->m_nNumTransforms, 0);
  EXPECT_EQ(l->m_boIsMoving, 1);
  const float clock = l->timeRunningSeconds;
  Step(l, 3);
  EXPECT_EQ(l->timeRunningSeconds, clock) << "without sets not even the effect's clock runs";
}

TEST_F(Ladders, ALadderNeverLooksForConductorsAndATimeOfZeroDoesNotClimb) {
  const float at[3] = {1.0f, 0.0f, 10.0f};
  Conductor("c", at, 1.0f);
  CFxJacobsLadder* l = Ladder(2, [](CECJacobsLadderEffect* t) {
    // The conductor is 1 away, well inside this sphere, so an ordinary arc would take it in about
    // three updates of four. The ladder must keep its own end, because that is the transform its
    // climb moves.
    t->sphereOfInfluence = 100.0f;
    // Dividing the step by this time would divide by zero; the ladder has to stay where it is
    // instead.
    t->time = 0.0f;
  });
  l->m_fT = 0.5f;
  Step(l, 5);
  EXPECT_EQ(l->m_pxEndPoint, &l->m_xEndTransform) << "its own end stays";
  EXPECT_EQ(l->m_fT, 0.5f) << "no time: no climb";
}

}  // namespace
