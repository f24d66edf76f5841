// Auto-disable: the rest test, sleeping by groups so that touching bodies sleep together, the quick
// pass that leaves jointed bodies awake, waking by contact, and the create flag that turns it off.
#include "bCollision/joint.h"
#include "sceneFixture.h"

namespace {

class Disable : public SceneTest {
 protected:
  void Method(unsigned int createFlags = 0) {
    World(32, createFlags);
    bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 120);
  }
  void Steps(int n) {
    for (int i = 0; i < n; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  }
  static void Set4Zero(float* v) { v[0] = v[1] = v[2] = 0; }
  static bool Asleep(const _TBBody* b) { return (b->state & BBODYSTATE_DISABLED) != 0; }
  /// Steps until the body sleeps; the steps taken, or -1 within the limit.
  int StepsUntilAsleep(const _TBBody* b, int limit) {
    for (int i = 1; i <= limit; i++) {
      Steps(1);
      if (Asleep(b)) return i;
    }
    return -1;
  }
};

TEST_F(Disable, ABoxAtRestSleepsAndAContactWakesIt) {
  Method();
  Plane();
  _TBBody* box = Block(0, 0.6f, 0);
  EXPECT_GT(StepsUntilAsleep(box, 300), 0);
  EXPECT_EQ(box->velocity[1], 0);
  const float y = box->position[1];
  Steps(30);
  EXPECT_EQ(box->position[1], y) << "asleep it does not move";
  // A ball dropped on it from high enough to sink in deeper than a shallow contact wakes it.
  Ball(0, 6, 0, 0.3f);
  bool woke = false;
  for (int i = 0; i < 120 && !woke; i++) {
    Steps(1);
    woke = !Asleep(box);
  }
  EXPECT_TRUE(woke);
}

TEST_F(Disable, TwoBoxesInContactSleepTogether) {
  Method();
  Plane();
  // Stacked touching from the start, so that the contact links them while they settle.
  _TBBody* lower = Block(0, 0.495f, 0);
  _TBBody* upper = Block(0, 1.49f, 0);
  bool together = true;
  int n = 0;
  for (; n < 600 && !Asleep(lower); n++) {
    Steps(1);
    together = together && Asleep(lower) == Asleep(upper);
  }
  EXPECT_TRUE(Asleep(lower));
  EXPECT_TRUE(together) << "neither sleeps while the other moves";
}

// A joint links its bodies in the group pass: a still body jointed to a moving one stays awake; once
// both rest they sleep in one ring, so waking one wakes the other.
TEST_F(Disable, AJointedPairSleepsAsOneGroup) {
  Method();
  _TBBody* a = Ball(0, 3, 0, 0.3f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  _TBBody* b = Ball(1, 3, 0, 0.3f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  const float o[4] = {0.5f, 0, 0, 1}, p[4] = {-0.5f, 0, 0, 1};
  _TBJoint* j = bcJointCreate(nullptr, a, b, o, p, BJOINTFLAG_ENABLED | BJOINTFLAG_DELETEWITHWORLD,
                              EBJOINT_BALLANDSOCKET, nullptr, nullptr);
  bcSimulationAddJoint(sim_, j, 0);
  b->velocity[2] = 1;  // b swings round a: a, still, must not sleep alone
  Steps(1);
  EXPECT_FALSE(Asleep(a) || Asleep(b));
  Set4Zero(b->velocity), Set4Zero(b->angularVelocity), Set4Zero(a->velocity), Set4Zero(a->angularVelocity);
  bool together = true;
  for (int i = 0; i < 600 && !Asleep(a); i++) {
    Steps(1);
    together = together && Asleep(a) == Asleep(b);
  }
  ASSERT_TRUE(Asleep(a) && Asleep(b));
  EXPECT_TRUE(together);
  EXPECT_TRUE(a->disabledNext == b && b->disabledNext == a);
  bcBodyEnable(b, 0);
  EXPECT_FALSE(Asleep(a));
}

// The group pass puts a group to sleep only when all of it rests, however its bodies lie in the awake
// list, ringing them in list order from the first; a body's disable callback leaves that unchanged.
class DisableGroups : public Disable, public ::testing::WithParamInterface<bool> {};

TEST_P(DisableGroups, SleepWholeWhereverTheirBodiesLieInTheAwakeList) {
  Method();
  std::vector<_TBBody*> b;
  for (int i = 0; i < 7; i++) b.push_back(Ball(3.0f * i, 3, 0, 0.3f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY));
  // Groups {0, 3, 5} and {1, 4} by joints; 2 and 6 alone.
  const int links[][2] = {{0, 3}, {5, 3}, {4, 1}};
  for (const auto& l : links) {
    const float o[4] = {0, 0, 0, 1};
    bcSimulationAddJoint(sim_,
                         bcJointCreate(nullptr, b[l[0]], b[l[1]], o, o, BJOINTFLAG_ENABLED | BJOINTFLAG_DELETEWITHWORLD,
                                       EBJOINT_BALLANDSOCKET, nullptr, nullptr),
                         0);
  }
  for (int i : {0, 3, 5, 1, 2}) b[i]->state |= BBODYSTATE_DISABLECANDIDATE;  // 4 and 6 still move
  if (GetParam()) b[6]->disableCallback = [](_TBSimulation*, _TBBody*) {};
  std::vector<_TBBody*> list;  // the awake list as the pass meets it
  for (_TBBody* x = sim_->enabledBodyList; x; x = x->nextEnabled) list.push_back(x);
  bDisableBodies(sim_);
  for (int i = 0; i < 7; i++) EXPECT_EQ(Asleep(b[i]), i == 0 || i == 3 || i == 5 || i == 2) << i;
  std::vector<_TBBody*> ring;
  for (_TBBody* x : list)
    if (x == b[0] || x == b[3] || x == b[5]) ring.push_back(x);
  for (size_t k = 0; k < ring.size(); k++) EXPECT_EQ(ring[k]->disabledNext, ring[(k + 1) % ring.size()]);
  EXPECT_EQ(b[1]->disabledNext, nullptr);
  EXPECT_EQ(b[4]->disabledNext, nullptr);
  // Waking one of the ring wakes all of it.
  bcBodyEnable(b[5], 0);
  EXPECT_FALSE(Asleep(b[0]) || Asleep(b[3]));
}

INSTANTIATE_TEST_SUITE_P(Callbacks, DisableGroups, ::testing::Values(false, true));

TEST_F(Disable, TheRestTest) {
  Method();
  _TBBody* b = Ball(0, 5, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  auto state = [&] { return b->state & (BBODYSTATE_DISABLECANDIDATE | BBODYSTATE_STABLE); };
  // Fast: moving.
  b->velocity[0] = 1;
  autoDisable(sim_, b, 0.01f);
  EXPECT_EQ(state(), 0u);
  // Slow and unpushed: resting.
  b->velocity[0] = 0.05f;
  autoDisable(sim_, b, 0.01f);
  EXPECT_EQ(state(), 0x42u);
  // Slow but pushed, without stable-velocity disabling: not resting, slow.
  b->state &= ~0x42u;
  b->acceleration[0] = 10;
  autoDisable(sim_, b, 0.01f);
  EXPECT_EQ(state(), 0x40u);
  // With it: the timer starts; after the stable time within the tolerances it rests, else it restarts.
  bcSimulationSetDisableParameters(sim_, 0.1f, 0.5f, 5, 40, 0.5f, 0.1f, 0.1f);
  for (int moved = 0; moved < 2; moved++) {
    SCOPED_TRACE(moved);
    b->state &= ~0x42u;
    sim_->timeStepAt = 1;
    autoDisable(sim_, b, 0.01f);
    EXPECT_EQ(b->stableVelocityTime, 1.0f);
    EXPECT_EQ(state(), 0x40u);
    sim_->timeStepAt = 1.4f;
    autoDisable(sim_, b, 0.01f);
    EXPECT_EQ(state(), 0x40u) << "before the stable time";
    if (moved) b->position[0] += 0.2f;
    sim_->timeStepAt = 1.6f;
    autoDisable(sim_, b, 0.01f);
    EXPECT_EQ(state(), moved ? 0u : 0x40u | BBODYSTATE_DISABLECANDIDATE);
  }
  // The exact-rest rule: tilted 10 degrees and still rests; drifting by any amount moves.
  b->flags |= BBODYFLAG_SETTLESQUARE;
  const float q[4] = {0, 0, sinf(0.0872665f), cosf(0.0872665f)};
  bcBodySetOrientation(b, q, EBBODYPOSREF_ORIGIN);
  memset(b->velocity, 0, 12), memset(b->acceleration, 0, 12);
  autoDisable(sim_, b, 0.01f);
  EXPECT_TRUE(state() & BBODYSTATE_DISABLECANDIDATE);
  b->velocity[2] = 1e-6f;
  autoDisable(sim_, b, 0.01f);
  EXPECT_EQ(state(), 0u);
}

TEST_F(Disable, QuickModeKeepsAJointedPairAwakeAndFlag40DisablesNothing) {
  for (unsigned int flags : {(unsigned int)BSIMCREATE_QUICKDISABLE, (unsigned int)BSIMCREATE_NOAUTODISABLE}) {
    SCOPED_TRACE(flags);
    Method(flags);
    Plane();
    _TBBody* a = Ball(-3, 3, 0, 0.3f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
    _TBBody* b = Ball(-2, 3, 0, 0.3f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
    _TBBody* lone = Ball(3, 3, 0, 0.3f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
    const float o[4] = {0.5f, 0, 0, 1}, p[4] = {-0.5f, 0, 0, 1};
    _TBJoint* j = bcJointCreate(nullptr, a, b, o, p, BJOINTFLAG_ENABLED | BJOINTFLAG_DELETEWITHWORLD,
                                EBJOINT_BALLANDSOCKET, nullptr, nullptr);
    bcSimulationAddJoint(sim_, j, 0);
    ASSERT_NE(a->jointGroup, 0);
    Steps(60);
    if (flags & BSIMCREATE_QUICKDISABLE) {
      EXPECT_TRUE(Asleep(lone));
      EXPECT_FALSE(Asleep(a) || Asleep(b)) << "a jointed chain stays awake";
    } else {
      EXPECT_FALSE(Asleep(lone) || Asleep(a) || Asleep(b));
      EXPECT_EQ(lone->state & BBODYSTATE_DISABLECANDIDATE, 0u) << "no rest test";
    }
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
}

}  // namespace
