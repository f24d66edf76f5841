// Constraint groups and the dispatch of the solver levels.
#include <algorithm>

#include "sceneFixture.h"

namespace {

class Groups : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World();
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
    sim_->constraintFlags = 0;
    ground_ = Plane();
  }
  void TearDown() override {
    for (_TBJoint* j : joints_) bcSimulationRemoveJoint(sim_, j);
    SceneTest::TearDown();
  }
  /// A deep (not shallow) contact of the pair, the movable body first.
  _TBSimulationContact* Touch(_TBBody* b1, _TBBody* b2, unsigned int extraFlags = 0) {
    if (IsMov(b2) && b2 < b1) {
      _TBBody* t = b1;
      b1 = b2, b2 = t;
    }
    _TBSimulationCollision& c = sim_->collision[0];
    memset(&c, 0, sizeof(c));
    c.body1 = b1, c.body2 = b2;
    c.flags = BSIMCOLL_RESPONDED;
    c.collision.normal[1] = 1, c.collision.normal[3] = 1;
    c.collision.impact[3] = 1;
    c.collision.penetration = 0.2f;
    sim_->collisions = 1;
    bAddNewContacts(sim_);
    sim_->collisions = 0;
    _TBSimulationContact* k = bSimIsBodyInContactWithBody(sim_, b1, b2);
    if (k) k->flags |= extraFlags;
    return k;
  }
  static bool IsMov(const _TBBody* b) { return b->flags & BBODYFLAG_MOVABLE; }
  _TBJoint* Joint(_TBBody* b1, _TBBody* b2, unsigned int flags = 0x1) {
    joints_.push_back(static_cast<_TBJoint*>(HeapBlock(sizeof(_TBJoint))));
    _TBJoint* j = joints_.back();
    j->body1 = b1, j->body2 = b2, j->flags = flags;
    bcSimulationAddJoint(sim_, j, 0);
    return j;
  }
  static int RingSize(_TBSimulationContact* c) {
    int n = 0;
    _TBSimulationContact* k = c;
    do {
      n++;
      k = k->constraintGroupNext;
    } while (k && k != c && n < 100);
    return n;
  }
  _TBBody* ground_ = nullptr;
  std::vector<_TBJoint*> joints_;
};

TEST_F(Groups, AStackOnStaticGroundIsOneGroupWithoutTheGround) {
  _TBBody* a = Block(0, 0.5f, 0);
  _TBBody* b = Block(0, 1.5f, 0);
  _TBBody* c = Block(5, 0.5f, 0);
  _TBSimulationContact* ka = Touch(a, ground_);
  Touch(a, b);
  _TBSimulationContact* kc = Touch(c, ground_);
  sim_->methodFlags = 0x1;
  EXPECT_EQ(bSetupConstraintGroups(sim_, 0), 3);
  EXPECT_EQ(a->constraintGroup, 1);
  EXPECT_EQ(b->constraintGroup, 1);
  EXPECT_EQ(c->constraintGroup, 2);
  EXPECT_EQ(ground_->constraintGroup, 0);
  EXPECT_EQ(RingSize(ka), 2);
  EXPECT_EQ(RingSize(kc), 1);
  for (int s = 0; s <= sim_->maxContactIndex; s++) EXPECT_FALSE(sim_->contact[s].flags & BSIMCONTACT_UNGROUPED);
  // A mode that takes no contacts groups nothing.
  EXPECT_EQ(bSetupConstraintGroups(sim_, 1), 1);
  EXPECT_EQ(a->constraintGroup, 0);
  EXPECT_TRUE(ka->flags & BSIMCONTACT_UNGROUPED);
}

TEST_F(Groups, AJointMergesTwoStacksIntoTheLowerNumber) {
  _TBBody* a0 = Block(0, 0.5f, 0);
  _TBBody* a1 = Block(0, 1.5f, 0);
  _TBBody* b0 = Block(5, 0.5f, 0);
  _TBBody* b1 = Block(5, 1.5f, 0);
  _TBSimulationContact* first = Touch(a0, ground_);
  Touch(a0, a1);
  Touch(b0, ground_);
  Touch(b0, b1);
  _TBJoint* j = Joint(a1, b1);
  sim_->methodFlags = 0x9;
  EXPECT_EQ(bSetupConstraintGroups(sim_, 0), 3);  // 2 was merged away and is not handed out again
  for (_TBBody* b : {a0, a1, b0, b1}) EXPECT_EQ(b->constraintGroup, 1);
  EXPECT_EQ(j->constraintGroup, 1);
  EXPECT_FALSE(j->flags & 0x4000);
  EXPECT_EQ(RingSize(first), 4);
  // With constraint flag 0x8 the contacts keep their own groups' rings.
  sim_->constraintFlags = 0x8;
  bSetupConstraintGroups(sim_, 0);
  EXPECT_EQ(RingSize(first), 2);
}

TEST_F(Groups, JointsMetOutOfChainOrderMergeTheirGroupsAndCloseEachRing) {
  // Two chains whose links come in an order that starts several groups in each before the links
  // between them merge them, and a link to the world at the end of each.
  std::vector<_TBBody*> a, b;
  for (int i = 0; i < 6; i++) a.push_back(Block(2.0f * i, 0.5f, 0)), b.push_back(Block(2.0f * i, 0.5f, 10));
  const int order[][2] = {{0, 1}, {2, 3}, {4, 5}, {3, 4}, {1, 2}};
  std::vector<_TBJoint*> ja, jb;
  for (const auto& o : order) {
    ja.push_back(Joint(a[o[0]], a[o[1]]));
    jb.push_back(Joint(b[o[1]], b[o[0]]));
  }
  ja.push_back(Joint(a[5], nullptr));
  jb.push_back(Joint(nullptr, b[0]));
  sim_->methodFlags = 0x8;
  const int next = bSetupConstraintGroups(sim_, 0);
  for (const std::vector<_TBJoint*>* chain : {&ja, &jb}) {
    const int g = (*chain)[0]->constraintGroup;
    ASSERT_NE(g, 0);
    EXPECT_LT(g, next);
    std::vector<_TBJoint*> ring;
    _TBJoint* j = (*chain)[0];
    do {
      ring.push_back(j);
      j = j->constraintGroupNext;
    } while (j && j != (*chain)[0] && ring.size() < 20);
    EXPECT_EQ(j, (*chain)[0]) << "the ring closes";
    EXPECT_EQ(ring.size(), chain->size());
    for (_TBJoint* k : *chain) {
      EXPECT_EQ(k->constraintGroup, g);
      EXPECT_NE(std::find(ring.begin(), ring.end(), k), ring.end());
      EXPECT_FALSE(k->flags & 0x4000);
      for (_TBBody* body : {k->body1, k->body2})
        if (body) {
          EXPECT_EQ(body->constraintGroup, g);
        }
    }
  }
  EXPECT_NE(ja[0]->constraintGroup, jb[0]->constraintGroup);
}

TEST_F(Groups, SoftJointsAndExcludedContactsOnlyInTheDisablingMode) {
  _TBBody* a = Block(0, 0.5f, 0);
  _TBBody* b = Block(5, 0.5f, 0);
  _TBBody* c = Block(10, 0.5f, 0);
  _TBJoint* soft = Joint(a, b, 0x1 | 0x8000);
  _TBSimulationContact* left = Touch(c, ground_, BSIMCONTACT_NOTGROUPED);
  sim_->methodFlags = 0x9;
  bSetupConstraintGroups(sim_, 0);
  EXPECT_TRUE(soft->flags & 0x4000);
  EXPECT_EQ(a->constraintGroup, 0);
  EXPECT_TRUE(left->flags & BSIMCONTACT_UNGROUPED);
  EXPECT_EQ(bSetupConstraintGroups(sim_, 3), 3);
  EXPECT_FALSE(soft->flags & 0x4000);
  EXPECT_EQ(a->constraintGroup, b->constraintGroup);
  EXPECT_NE(a->constraintGroup, 0);
  EXPECT_FALSE(left->flags & BSIMCONTACT_UNGROUPED);
  // A shallow contact never takes part.
  left->flags |= BSIMCONTACT_SHALLOW;
  bSetupConstraintGroups(sim_, 3);
  EXPECT_TRUE(left->flags & BSIMCONTACT_UNGROUPED);
  EXPECT_EQ(c->constraintGroup, 0);
}

TEST_F(Groups, TheSolverMarksLiftShallowContactsMarkPartingOnesAndPutBothBack) {
  // For the solver's grouping the contacts the contact pass takes have their shallow marks lifted and
  // those whose bodies part marked as left out; afterwards every mark is as it was, a mark set before
  // (not the solver's) included.
  struct Case {
    const char* name;
    bool shallow, parting, inPass, markedBefore;
    bool liftedDuring, markedDuring;
  };
  const Case cases[] = {
      {"deep, resting", false, false, true, false, false, false},
      {"shallow, resting", true, false, true, false, true, false},
      {"deep, parting", false, true, true, false, false, true},
      {"shallow, parting", true, true, true, false, true, true},
      {"shallow, parting, not in the pass", true, true, false, false, false, false},
      {"parting, left out before", false, true, true, true, false, true},
  };
  sim_->methodFlags = 0x801;
  ground_->methodFlags |= 0x80;
  std::vector<_TBSimulationContact*> contacts;
  std::vector<unsigned int> before;
  float x = 0;
  for (const Case& c : cases) {
    _TBBody* b = Block(x, 0.5f, 0);
    x += 5;
    if (c.inPass) b->methodFlags |= 0x80;
    else b->methodFlags &= ~0x80u;
    if (c.parting) b->velocity[1] = 1;
    _TBSimulationContact* k = Touch(b, ground_, (c.shallow ? BSIMCONTACT_SHALLOW : 0u) |
                                                    (c.markedBefore ? BSIMCONTACT_NOTGROUPED : 0u));
    ASSERT_NE(k, nullptr) << c.name;
    k->lastConstraintForce = 2;
    contacts.push_back(k);
    before.push_back(k->flags);
  }
  bSimulationMarkSolverContacts(sim_, 1);
  for (size_t i = 0; i < contacts.size(); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const unsigned int f = contacts[i]->flags;
    EXPECT_EQ((f & BSIMCONTACT_SHALLOW) != 0, c.shallow && !c.liftedDuring);
    EXPECT_EQ((f & BSIMCONTACT_NOTGROUPED) != 0, c.markedDuring);
    // A contact the solver leaves out carries no force into it.
    EXPECT_EQ(contacts[i]->lastConstraintForce, c.markedDuring && !c.markedBefore ? 0.0f : 2.0f);
  }
  bSimulationMarkSolverContacts(sim_, 0);
  for (size_t i = 0; i < contacts.size(); i++) EXPECT_EQ(contacts[i]->flags, before[i]) << cases[i].name;
}

TEST_F(Groups, MarksLeftToTheGroupingAreTheMarksMadeBeforeIt) {
  // The step may leave the solver marks to the grouping's own walk of the slots (or, where no grouping
  // comes, to the unmarking): the marks, the forces cleared, the groups and rings must be those of
  // marking first, whether the grouping takes the contacts (mode 0) or not (mode 1).
  struct Case {
    bool shallow, parting, inPass, markedBefore;
  };
  const Case cases[] = {{false, false, true, false}, {true, false, true, false}, {false, true, true, false},
                        {true, true, true, false},   {true, true, false, false}, {false, true, true, true}};
  sim_->methodFlags = 0x801;
  ground_->methodFlags |= 0x80;
  std::vector<_TBSimulationContact*> contacts;
  std::vector<_TBBody*> bodies;
  float x = 0;
  for (const Case& c : cases) {
    // Two blocks stacked on each case's ground contact, so that groups hold more than one contact.
    _TBBody* b = Block(x, 0.5f, 0);
    _TBBody* top = Block(x, 1.5f, 0);
    x += 5;
    for (_TBBody* k : {b, top}) {
      if (c.inPass) k->methodFlags |= 0x80;
      else k->methodFlags &= ~0x80u;
    }
    if (c.parting) b->velocity[1] = 1;
    const unsigned int extra = (c.shallow ? BSIMCONTACT_SHALLOW : 0u) | (c.markedBefore ? BSIMCONTACT_NOTGROUPED : 0u);
    for (_TBSimulationContact* k : {Touch(b, ground_, extra), Touch(top, b, extra)}) {
      ASSERT_NE(k, nullptr);
      k->lastConstraintForce = 2;
      contacts.push_back(k);
    }
    bodies.push_back(b), bodies.push_back(top);
  }
  std::vector<unsigned int> before;
  for (_TBSimulationContact* k : contacts) before.push_back(k->flags);
  struct State {
    std::vector<unsigned int> flags, flagsAfter;
    std::vector<float> force;
    std::vector<int> group, ring;
    int next = 0;
    bool operator==(const State&) const = default;
  };
  // deferred: 0 marks first, 1 leaves them to the grouping; grouping: false unmarks with none between.
  auto run = [&](int mode, bool deferred, bool grouping) {
    for (size_t i = 0; i < contacts.size(); i++) contacts[i]->flags = before[i], contacts[i]->lastConstraintForce = 2;
    if (deferred) bSimulationMarkSolverContactsInGrouping(sim_);
    else bSimulationMarkSolverContacts(sim_, 1);
    State st;
    if (grouping) st.next = bSetupConstraintGroups(sim_, mode);
    for (_TBSimulationContact* k : contacts) {
      if (grouping) st.flags.push_back(k->flags);
      st.ring.push_back(k->constraintGroupNext ? RingSize(k) : 0);
    }
    for (_TBBody* b : bodies) st.group.push_back(b->constraintGroup);
    bSimulationMarkSolverContacts(sim_, 0);
    for (_TBSimulationContact* k : contacts) st.flagsAfter.push_back(k->flags), st.force.push_back(k->lastConstraintForce);
    return st;
  };
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const State first = run(mode, false, true);
    // Every mark but the grouping's own is as it was.
    for (size_t i = 0; i < before.size(); i++)
      EXPECT_EQ(first.flagsAfter[i] & ~BSIMCONTACT_UNGROUPED, before[i] & ~BSIMCONTACT_UNGROUPED) << i;
    EXPECT_TRUE(run(mode, true, true) == first);
  }
  // With no grouping between, the unmarking makes the marks first: the parting forces are cleared.
  const State unmarked = run(0, false, false);
  EXPECT_TRUE(run(0, true, false) == unmarked);
  EXPECT_EQ(unmarked.flagsAfter, before);
  EXPECT_GT(std::count(unmarked.force.begin(), unmarked.force.end(), 0.0f), 0);
}

TEST_F(Groups, TheConstraintSolverMethodHoldsARestingBlock) {
  bcSimulationDelete(sim_);
  sim_ = bcSimulationCreate(nullptr, 8, 0, nullptr, 0, 0, 8, nullptr, 24, 8);
  ground_ = Plane();
  _TBBody* a = Block(0, 0.4f, 0);
  _TBSimulationContact* k = Touch(a, ground_);
  a->force[1] = -9.8f;
  // Method flags 0x19: contacts and joints at the force level, joints alone at the impulse level
  // (two sets that differ: the force level runs to completion first, then the impulse level).
  sim_->methodFlags = 0x19;
  doConstraintSolving(sim_, 0.01f);
  EXPECT_NEAR(a->force[1], 0, 1e-3f);
  EXPECT_TRUE(k->flags & BSIMCONTACT_UNGROUPED);   // the impulse level's grouping took no contacts
  // Without solver levels nothing is applied.
  a->force[1] = -9.8f;
  sim_->methodFlags = 0x240;
  doConstraintSolving(sim_, 0.01f);
  EXPECT_FLOAT_EQ(a->force[1], -9.8f);
}

}  // namespace
