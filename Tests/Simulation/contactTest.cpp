// Persistent contacts: rings made from the responded collisions, refreshed in place or rebuilt,
// dropped when stale, each body's summary and ground contact, the queries and the impulse pass.
#include <algorithm>
#include <vector>

#include "sceneFixture.h"

namespace {

void Set4(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1; }

class Contacts : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World();
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  }
  /// n responded records of the pair (appended to the collision list), on one normal.
  void Records(_TBBody* b1, _TBBody* b2, int n, float penetration, float nx = 0, float ny = 1, float nz = 0) {
    for (int i = 0; i < n; i++) {
      _TBSimulationCollision& c = sim_->collision[sim_->collisions++];
      memset(&c, 0, sizeof(c));
      c.body1 = b1, c.body2 = b2;
      c.flags = BSIMCOLL_RESPONDED;
      c.collision.time = 1;
      c.collision.impact[0] = b1->position[0] + 0.25f * (i & 1), c.collision.impact[2] = 0.25f * (i >> 1);
      c.collision.impact[1] = b1->position[1] - 0.5f, c.collision.impact[3] = 1;
      c.collision.normal[0] = nx, c.collision.normal[1] = ny, c.collision.normal[2] = nz, c.collision.normal[3] = 1;
      c.collision.penetration = penetration;
    }
  }
  _TBSimulationContact* Make(_TBBody* b1, _TBBody* b2, int n, float penetration, float nx = 0, float ny = 1) {
    sim_->collisions = 0;
    Records(b1, b2, n, penetration, nx, ny);
    bAddNewContacts(sim_);
    sim_->collisions = 0;
    return bSimIsBodyInContactWithBody(sim_, b1, b2);
  }
  static int RingSize(_TBSimulationContact* c) {
    int n = 0;
    _TBSimulationContact* k = c;
    do {
      n++;
      k = k->next;
    } while (k != c && n < 100);
    return n;
  }
  _TBCollision* AsRecords(int n, float penetration) {
    for (int i = 0; i < n; i++) {
      _TBCollision& r = records_[i];
      memset(&r, 0, sizeof(r));
      r.impact[0] = 0.1f * i, r.impact[3] = 1;
      r.normal[1] = 1, r.normal[3] = 1;
      r.penetration = penetration;
    }
    return records_;
  }
  _TBCollision records_[8];
};

TEST_F(Contacts, ABlockLandingFlatKeepsARingThatUpdatesInPlaceAndRebuilds) {
  _TBBody* ground = Plane();
  _TBBody* block = Block(0, 0.5f, 0);
  _TBSimulationContact* c = Make(block, ground, 4, 0.01f);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(sim_->contacts, 4);
  EXPECT_EQ(c->noofSimultaneousContacts, 4);
  EXPECT_EQ(RingSize(c), 4);
  EXPECT_EQ(c->flags, BSIMCONTACT_ACTIVE | BSIMCONTACT_REFRESHED | BSIMCONTACT_SHALLOW);
  EXPECT_EQ(block->state & 0x180, 0x80u);
  EXPECT_EQ(ground->state & 0x180, 0x180u);
  EXPECT_EQ(block->contact[0].body2, ground);
  EXPECT_EQ(ground->contact[0].body2, block);
  EXPECT_NE(block->groundContact, nullptr);
  // The contact point in each body's space.
  EXPECT_NEAR(c->offsets[0][1], -0.5f, 1e-5f);

  _TBSimulationContact* same = bUpdateContact(sim_, c, AsRecords(4, 0.02f), 4);
  EXPECT_EQ(same, c);
  EXPECT_EQ(sim_->contacts, 4);
  EXPECT_EQ(c->duration, 1);
  EXPECT_FLOAT_EQ(c->next->collision.penetration, 0.02f);
  EXPECT_EQ(bUpdateContact(sim_, c, AsRecords(4, 0.02f), 4), c);
  EXPECT_EQ(c->duration, 2);

  _TBSimulationContact* rebuilt = bUpdateContact(sim_, c, AsRecords(3, 0.02f), 3);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(sim_->contacts, 3);
  EXPECT_EQ(rebuilt->noofSimultaneousContacts, 3);
  EXPECT_EQ(RingSize(rebuilt), 3);
  EXPECT_EQ(rebuilt->duration, 3);
  EXPECT_EQ(bSimIsBodyInContactWithBody(sim_, block, ground)->noofSimultaneousContacts, 3);
  // No records: the pair no longer touches.
  EXPECT_EQ(bUpdateContact(sim_, rebuilt, records_, 0), nullptr);
  EXPECT_EQ(sim_->contacts, 0);
  EXPECT_EQ(block->state & 0x180, 0u);
  EXPECT_EQ(block->groundContact, nullptr);
}

// A pair whose test reports one point (the deepest) keeps the other points of its ring while the bodies
// still hold them: an upper block on a lower one, touching first at one point of its base, then at
// another. Each case moves the upper block before the second refresh and gives the ring it must have.
// (Two boxes take the corners of their faces' overlap instead: see BoxPairsStandOnTheCornersOfTheirOverlap.)
TEST_F(Contacts, AOnePointRefreshKeepsTheRingsPointsTheBodiesStillHold) {
  struct Case {
    const char* what;
    float dx, dy;     // how the upper box moves before the refresh
    float at;         // x of the new point (the first was at -0.5)
    int ring;         // points of the refreshed ring
    float keptDepth;  // depth of the kept point
  };
  const Case cases[] = {
      {"nothing moves: both corners", 0, 0, 0.5f, 2, 0.02f},
      {"sunk by 0.01: the kept corner deeper", 0, -0.01f, 0.5f, 2, 0.03f},
      {"lifted by 0.01: touching still", 0, 0.01f, 0.5f, 2, 0.01f},
      {"lifted by 0.03: apart by less than the break distance", 0, 0.03f, 0.5f, 2, 0.0f},
      {"lifted by 0.05: parted", 0, 0.05f, 0.5f, 1, 0},
      {"slid by 0.1: the anchors apart", 0.1f, 0, 0.6f, 1, 0},
      {"the new point where the old one is", 0, 0, -0.45f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _TBBody* lower = Block(0, 0.5f, 0);
    _TBBody* upper = Block(0, 1.48f, 0);
    _TBBody* b1 = upper < lower ? upper : lower;
    _TBBody* b2 = b1 == upper ? lower : upper;
    // The records' normal points from the second body to the first.
    const float up = b1 == upper ? 1.0f : -1.0f;
    sim_->collisions = 0;
    Records(b1, b2, 1, 0.02f, 0, up);
    Set4(sim_->collision[0].collision.impact, -0.5f, 0.99f, -0.5f);
    bAddNewContacts(sim_);
    sim_->collisions = 0;
    _TBSimulationContact* ring = bSimIsBodyInContactWithBody(sim_, b1, b2);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->noofSimultaneousContacts, 1);
    if (c.dx != 0 || c.dy != 0) {
      const float p[4] = {upper->position[0] + c.dx, upper->position[1] + c.dy, upper->position[2], 1};
      bBodySetPosition(upper, p, EBBODYPOSREF_ORIGIN, 0);
    }
    _TBCollision* r = AsRecords(1, 0.02f);
    Set4(r[0].impact, c.at, 0.99f + c.dy, -0.5f);
    r[0].normal[1] = up;
    _TBSimulationContact* now = bUpdateContact(sim_, ring, r, 1);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->noofSimultaneousContacts, c.ring);
    EXPECT_EQ(sim_->contacts, c.ring);
    // The new point leads; the kept one follows on the new point's normal.
    _TBSimulationContact* first = now->next;
    EXPECT_FLOAT_EQ(first->collision.impact[0], c.at);
    if (c.ring == 2) {
      _TBSimulationContact* kept = first->next;
      EXPECT_NEAR(kept->collision.penetration, c.keptDepth, 1e-5f);
      EXPECT_NEAR(kept->collision.impact[0], -0.5f, 1e-5f);
      EXPECT_FLOAT_EQ(kept->collision.normal[1], up);
    }
    bSimRemoveSimultaneousContacts(sim_, now, 1);
    for (_TBBody* b : {lower, upper}) bcSimulationRemoveBody(sim_, b), bcBodyDelete(b, 0);
  }
}

// Refreshed one point at a time at four points of the base and back at the first: the ring holds four
// points and no more; a test reporting several points is taken as it stands.
TEST_F(Contacts, KeptPointsMakeAtMostAFaceAndSeveralRecordsStandAsReported) {
  _TBBody* lower = Block(0, 0.5f, 0);
  _TBBody* upper = Block(0, 1.48f, 0);
  _TBBody* b1 = upper < lower ? upper : lower;
  _TBBody* b2 = b1 == upper ? lower : upper;
  const float up = b1 == upper ? 1.0f : -1.0f;
  sim_->collisions = 0;
  Records(b1, b2, 1, 0.02f, 0, up);
  Set4(sim_->collision[0].collision.impact, -0.5f, 0.99f, -0.5f);
  bAddNewContacts(sim_);
  sim_->collisions = 0;
  _TBSimulationContact* ring = bSimIsBodyInContactWithBody(sim_, b1, b2);
  const float corners[5][2] = {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {0, 0}, {-0.5f, -0.5f}};
  const int sizes[5] = {2, 3, 4, 4, 4};
  for (int i = 0; i < 5; i++) {
    _TBCollision* r = AsRecords(1, 0.02f);
    Set4(r[0].impact, corners[i][0], 0.99f, corners[i][1]);
    r[0].normal[1] = up;
    ring = bUpdateContact(sim_, ring, r, 1);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->noofSimultaneousContacts, sizes[i]) << i;
  }
  _TBCollision* r = AsRecords(2, 0.02f);
  r[0].normal[1] = r[1].normal[1] = up;
  ring = bUpdateContact(sim_, ring, r, 2);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->noofSimultaneousContacts, 2);
  EXPECT_EQ(sim_->contacts, 2);
}

TEST_F(Contacts, AContactNotFoundAgainGoesAtTheNextPartialStep) {
  _TBBody* ground = Plane();
  _TBBody* block = Block(0, 0.5f, 0);
  _TBSimulationContact* c = Make(block, ground, 1, 0.01f);
  ASSERT_NE(c, nullptr);
  bUpdateOldContacts(sim_);  // made by the latest collisions: kept
  EXPECT_EQ(sim_->contacts, 1);
  EXPECT_EQ(c->flags & (BSIMCONTACT_UPDATED | BSIMCONTACT_REFRESHED), BSIMCONTACT_UPDATED);
  bUpdateOldContacts(sim_);  // not found again since
  EXPECT_EQ(sim_->contacts, 0);
  EXPECT_EQ(block->state & 0x180, 0u);
  EXPECT_EQ(ground->state & 0x180, 0u);
  EXPECT_EQ(block->contact[0].body2, nullptr);
  EXPECT_EQ(block->groundContact, nullptr);
  EXPECT_EQ(sim_->maxContactIndex, 0);
  bUpdateOldContacts(sim_);
  EXPECT_EQ(sim_->maxContactIndex, -1);
}

TEST_F(Contacts, ShallowContactsDoNotWake) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 0.95f, 0);
  for (float pen : {0.05f, 0.2f}) {
    bcBodyDisable(a, 0, 0, 1);
    bcBodyDisable(b, 0, 0, 1);
    ASSERT_TRUE(a->state & BBODYSTATE_DISABLED);
    _TBSimulationContact* c = Make(a < b ? a : b, a < b ? b : a, 1, pen);
    ASSERT_NE(c, nullptr);
    const bool shallow = pen < minEnablingPenetration;
    EXPECT_EQ((c->flags & BSIMCONTACT_SHALLOW) != 0, shallow) << pen;
    EXPECT_EQ((a->state & BBODYSTATE_DISABLED) != 0, shallow) << pen;
    EXPECT_EQ((b->state & BBODYSTATE_DISABLED) != 0, shallow) << pen;
    EXPECT_EQ(a->state & 0x180, 0x180u);  // each touches a movable body
    bSimRemoveSimultaneousContacts(sim_, c, 1);
  }
}

TEST_F(Contacts, TheSlopeNotTheWallIsTheGroundContact) {
  _TBBody* body = Ball(0, 0, 0);
  _TBBody* wall = Ball(-1, 0, 0, 0.5f, 1, 0);
  _TBBody* slope = Ball(0, -1, 0, 0.5f, 1, 0);
  _TBBody* ceiling = Ball(0, 1, 0, 0.5f, 1, 0);
  Make(body, wall, 1, 0.01f, 1, 0);
  EXPECT_EQ(body->groundContact, nullptr);
  _TBSimulationContact* s = Make(body, slope, 1, 0.01f, 0.70710678f, 0.70710678f);
  EXPECT_EQ(body->groundContact, s);
  Make(body, ceiling, 1, 0.01f, 0, -1);
  EXPECT_EQ(body->groundContact, s);
  // The slope going leaves no ground contact: the wall and the ceiling face no way up.
  bSimRemoveSimultaneousContacts(sim_, s, 1);
  EXPECT_EQ(body->groundContact, nullptr);
  EXPECT_EQ(sim_->contacts, 2);
}

TEST_F(Contacts, FullSummariesFallBackToTheContactList) {
  _TBBody* body = Ball(0, 0, 0);
  _TBBody* far = Ball(20, 0, 0);
  _TBSimulationSystem system;
  memset(&system, 0, sizeof(system));
  for (int i = 0; i < 4; i++) {
    Make(body, Ball(0, 2.0f + i, 0, 0.5f, 1, 0), 1, 0.01f);
    Make(far, Ball(20, 2.0f + i, 0, 0.5f, 1, 0), 1, 0.01f);
  }
  ASSERT_NE(body->contact[3].body2, nullptr);
  ASSERT_NE(far->contact[3].body2, nullptr);
  _TBBody* first = body < far ? body : far;
  _TBBody* second = body < far ? far : body;
  // Neither summary has room for the fifth partner.
  sim_->collisions = 0;
  Records(first, second, 1, 0.01f);
  bAddNewContacts(sim_);
  sim_->collisions = 0;
  for (const _TBBodyContactInfo& e : body->contact) EXPECT_NE(e.body2, far);
  _TBSimulationContact* c = bSimIsBodyInContactWithBody(sim_, body, far);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->body1, first);
  EXPECT_EQ(bSimIsBodyInContactWithBody(sim_, far, body), c);
  far->system = &system;
  EXPECT_EQ(bSimIsBodyInContactWithSystem(sim_, body, &system), c);
  far->system = nullptr;
  EXPECT_EQ(bSimIsBodyInContactWithSystem(sim_, body, &system), nullptr);
  // A body with room in its summary answers at once.
  _TBBody* lone = Ball(40, 0, 0);
  EXPECT_EQ(bSimIsBodyInContactWithBody(sim_, lone, body), nullptr);
  // Taking a body's contacts away restores its partners' states.
  bcSimulationRemoveBodyContacts(sim_, far);
  EXPECT_EQ(bSimIsBodyInContactWithBody(sim_, body, far), nullptr);
  EXPECT_EQ(far->state & 0x180, 0u);
  EXPECT_EQ(sim_->contacts, 4);
}

TEST_F(Contacts, TakingABodysContactsAwayLeavesEveryOtherPairAsItWas) {
  // A hub touching six partners (more than its summary holds), one partner touching a second body and
  // that one a wall; two partners cannot move. Bodies leave one at a time, in the order of the table.
  _TBBody* hub = Ball(0, 0, 0);
  std::vector<_TBBody*> bodies = {hub};
  for (int i = 0; i < 6; i++) {
    _TBBody* p = Ball(2.0f + i, 0, 0, 0.5f, 1, i % 3 == 2 ? 0u : (unsigned int)BBODYFLAG_MOVABLE);
    bodies.push_back(p);
    Make(hub, p, (p->flags & BBODYFLAG_MOVABLE) ? 2 + i % 3 : 1, 0.01f);
  }
  _TBBody* second = Ball(2, 2, 0);
  _TBBody* wall = Ball(2, 4, 0, 0.5f, 1, 0);
  bodies.push_back(second), bodies.push_back(wall);
  Make(bodies[1], second, 3, 0.01f);
  Make(second, wall, 4, 0.01f);
  ASSERT_NE(hub->contact[3].body2, nullptr);

  const struct {
    const char* what;
    int leaves;  // index into bodies
  } cases[] = {
      {"a partner of the hub with another partner", 1},
      {"the hub, its summary full", 0},
      {"a body whose only partner is a wall", 7},
      {"a body with no contacts left", 1},
      {"the wall, its partner gone", 8},
  };
  auto live = [&](int s) { return sim_->contactBodyList[2 * s] != nullptr; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    _TBBody* gone = bodies[(size_t)c.leaves];
    std::vector<_TBBody*> before(sim_->contactBodyList, sim_->contactBodyList + 2 * sim_->maxCollisions);
    bcSimulationRemoveBodyContacts(sim_, gone);
    int count = 0;
    for (int s = 0; s < sim_->maxCollisions; s++) {
      const bool had = before[2 * (size_t)s] && before[2 * (size_t)s] != gone && before[2 * (size_t)s + 1] != gone;
      EXPECT_EQ(live(s), had) << "slot " << s;
      if (had) {
        EXPECT_EQ(sim_->contactBodyList[2 * s], before[2 * (size_t)s]);
        EXPECT_EQ(sim_->contactBodyList[2 * s + 1], before[2 * (size_t)s + 1]);
      }
      count += live(s);
    }
    EXPECT_EQ(sim_->contacts, count);
    EXPECT_EQ(gone->state & 0x180, 0u);
    EXPECT_EQ(gone->groundContact, nullptr);
    for (_TBBody* b : bodies) {
      // Each body's states and summary say what its remaining slots do.
      std::vector<_TBBody*> partners;
      bool movable = false;
      for (int s = 0; s < sim_->maxCollisions; s++) {
        if (!live(s)) continue;
        _TBBody* c1 = sim_->contactBodyList[2 * s];
        _TBBody* c2 = sim_->contactBodyList[2 * s + 1];
        if (c1 != b && c2 != b) continue;
        _TBBody* other = c1 == b ? c2 : c1;
        if (std::find(partners.begin(), partners.end(), other) == partners.end()) partners.push_back(other);
        movable = movable || (other->flags & BBODYFLAG_MOVABLE) || c2 == b;
      }
      EXPECT_EQ((b->state & 0x80) != 0, !partners.empty());
      EXPECT_EQ((b->state & 0x100) != 0, movable);
      if (partners.size() <= 4) {
        for (_TBBody* other : partners) EXPECT_NE(bSimIsBodyInContactWithBody(sim_, b, other), nullptr);
      }
      for (const _TBBodyContactInfo& e : b->contact) {
        if (!e.body2) continue;
        EXPECT_NE(std::find(partners.begin(), partners.end(), e.body2), partners.end());
        ASSERT_GE(e.index, 0);
        const bool pair = (sim_->contactBodyList[2 * e.index] == b && sim_->contactBodyList[2 * e.index + 1] == e.body2) ||
                          (sim_->contactBodyList[2 * e.index + 1] == b && sim_->contactBodyList[2 * e.index] == e.body2);
        EXPECT_TRUE(pair);
      }
    }
  }
  EXPECT_EQ(sim_->contacts, 0);
}

TEST_F(Contacts, ACallbackRefusingTheRingRemovesIt) {
  _TBBody* ground = Plane();
  _TBBody* block = Block(0, 0.5f, 0);
  static int asked;
  asked = 0;
  block->contactCallback = [](_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationContact* c, int n) {
    asked++;
    return c && n == 2 ? 0 : 1;
  };
  EXPECT_EQ(Make(block, ground, 2, 0.01f), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(sim_->contacts, 0);
  EXPECT_EQ(block->state & 0x180, 0u);
  EXPECT_EQ(ground->state & 0x180, 0u);
  EXPECT_NE(Make(block, ground, 1, 0.01f), nullptr);
}

TEST_F(Contacts, TheImpulsePassAnswersApproachingContactsOnce) {
  _TBBody* ground = Plane();
  _TBBody* block = Block(0, 0.5f, 0);
  _TBSimulationContact* c = Make(block, ground, 2, 0.01f);
  static float factors[8];
  static int answered;
  answered = 0;
  sim_->contactResponse = [](_TBSimulation*, _TBSimulationContact*, float f) { factors[answered++] = f; };
  c->relativeVelocity[1] = -1;
  c->next->relativeVelocity[1] = 1;  // parting
  bCheckContacts(sim_, 0.01f);
  ASSERT_EQ(answered, 1);
  EXPECT_FLOAT_EQ(factors[0], 0.5f);
  block->methodFlags &= ~0x80u;
  bCheckContacts(sim_, 0.01f);
  EXPECT_EQ(answered, 1);
}

// Under the constraint solver the contacts are held and pushed out by position to the slop (0.005): a
// ring a little deeper than the slop is pushed back to it at once, and in a sunk stack the pushes are
// passed up through the stack until no ring is left deeper than the slop by more than a small part of
// it (the passes end once none pushes by more than a tenth of the slop), the top moved most.
TEST_F(Contacts, HeldContactsArePushedOutToTheSlopThroughAStack) {
  constexpr float kSlop = 0.005f, kStep = 0.02f;
  const struct {
    int blocks;
    float depth;  // of every ring
  } cases[] = {{1, 0.0075f}, {1, 0.05f}, {3, 0.0075f}, {3, 0.05f}, {5, 0.0075f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.blocks << " blocks sunk " << k.depth);
    bcSimulationDelete(sim_);
    World();
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
    bcSimulationSetMethod(sim_, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, kStep, kStep);
    ASSERT_TRUE(bSimulationHoldsContacts(sim_));
    _TBBody* below = Plane();
    _TBBody* blocks[5];
    float start[5];
    for (int i = 0; i < k.blocks; i++) {
      blocks[i] = Block(0, 0.5f + i, 0);
      start[i] = blocks[i]->position[1];
      ASSERT_NE(Make(blocks[i], below, 4, k.depth), nullptr);
      below = blocks[i];
    }
    bCheckContacts(sim_, kStep);
    float lifted = 0;
    for (int i = 0; i < k.blocks; i++) {
      const float rise = blocks[i]->position[1] - start[i];
      const float left = k.depth - (rise - lifted);
      EXPECT_GT(rise, lifted) << i << ": each block rises more than the one below";
      EXPECT_GE(left, kSlop - 1e-5f) << i << ": no ring is pushed beyond the slop";
      EXPECT_LE(left, 1.25f * kSlop) << i << ": each ring is left within a quarter of the slop beyond it";
      if (k.blocks == 1) {
        EXPECT_NEAR(left, kSlop, 1e-5f) << "pushed back to the slop";
      }
      lifted = rise;
      EXPECT_EQ(blocks[i]->velocity[1], 0.0f) << i << ": by position only";
    }
  }
}

TEST_F(Contacts, WithoutPersistentContactsBodiesArePushedApart) {
  bcSimulationDelete(sim_);
  World(8, BSIMCREATE_NOCONTACTS);
  sim_->unitDistanceInWorldScale = 1;
  _TBBody* a = Ball(0, 1, 0);
  _TBBody* b = Ball(0, 0, 0);
  _TBBody* ground = Plane(-1);
  Records(a, b, 1, 0.1f);
  Records(b, ground, 1, 0.2f);
  bResolveNewContacts(sim_);
  // Each movable body of a pair by the whole penetration (the epsilon halved); against the static
  // ground the whole epsilon.
  EXPECT_NEAR(a->position[1], 1 + 0.1f + 0.0005f, 1e-6f);
  EXPECT_NEAR(b->position[1], -0.1f - 0.0005f + 0.2f + 0.001f, 1e-6f);
  sim_->collisions = 0;
}

}  // namespace

namespace {

// Sticky contacts: a contact takes a free block of the world's sticky springs (or shares the first one),
// adds one fast spring per point not already held, and gives the block back when its ring goes.
class Sticky : public Contacts {
 protected:
  void Params(int maxSprings, int maxContacts) {
    auto* p = static_cast<_TBStickyParams*>(bkHeapAlloc(sizeof(_TBStickyParams), __FILE__, __LINE__, 0));
    p->maxSprings = maxSprings, p->maxContacts = maxContacts;
    const unsigned int bytes = (unsigned int)(maxSprings * maxContacts * sizeof(_TBSpring));
    p->spring = bkHeapAlloc(bytes, __FILE__, __LINE__, 0);
    memset(p->spring, 0, bytes);
    for (int b = 0; b < maxContacts; b++) static_cast<_TBSpring*>(p->spring)[b * maxSprings].flags = 0x2;
    sim_->stickyParams = p;  // freed by the world
  }
  _TBSpring* Springs() { return static_cast<_TBSpring*>(sim_->stickyParams->spring); }
};

TEST_F(Sticky, SpringsPerPointInBlocksGivenBackWithTheRing) {
  Params(2, 2);
  _TBBody* ground = Plane();
  _TBBody* a = Block(0, 0.5f, 0);
  _TBBody* b = Block(3, 0.5f, 0);
  _TBBody* c = Block(6, 0.5f, 0);
  _TBSimulationContact* ca = Make(a, ground, 2, 0.01f);
  ASSERT_NE(ca, nullptr);
  bDoStickyContact(sim_, ca, 2);
  ASSERT_EQ(ca->stickySpring, &Springs()[0]);
  EXPECT_EQ(Springs()[0].flags & 0x2, 0u) << "the block is taken";
  // The last unused spring of the block holds the point: spring 250 x 2 over the inverse masses.
  _TBSpring& s = Springs()[1];
  EXPECT_EQ(s.flags, 0x5u);
  EXPECT_EQ(s.body1, a);
  EXPECT_NEAR(s.springForce, 500 / a->collision->massInverse, 1e-3f);
  EXPECT_EQ(s.springDamping, sim_->softJointDamping);
  EXPECT_NEAR(s.maxSquaredForce, 250.0f * 250.0f, 1e-2f);
  EXPECT_EQ(sim_->springs, 1);
  bDoStickyContact(sim_, ca, 2);
  EXPECT_EQ(sim_->springs, 1) << "a point held already adds nothing";
  ca->offsets[0][0] += 0.2f;  // a point 0.2 away: the other spring
  bDoStickyContact(sim_, ca, 2);
  EXPECT_EQ(sim_->springs, 2);
  ca->offsets[0][0] += 0.2f;  // the block is full: held by what it has
  bDoStickyContact(sim_, ca, 2);
  EXPECT_EQ(sim_->springs, 2);
  // The next contact takes the second block; one more shares the first.
  _TBSimulationContact* cb = Make(b, ground, 1, 0.01f);
  bDoStickyContact(sim_, cb, 1);
  EXPECT_EQ(cb->stickySpring, &Springs()[2]);
  _TBSimulationContact* cc = Make(c, ground, 1, 0.01f);
  bDoStickyContact(sim_, cc, 1);
  EXPECT_EQ(cc->stickySpring, &Springs()[0]);
  EXPECT_EQ(sim_->springs, 3);
  // Removing b's ring gives its spring and block back.
  bSimRemoveSimultaneousContacts(sim_, cb, 1);
  EXPECT_EQ(sim_->springs, 2);
  EXPECT_EQ(Springs()[2].flags & 0x2, 0x2u);
  EXPECT_EQ(Springs()[3].flags & 0x1, 0u);
  // Without sticky springs in the world nothing happens.
  _TBStickyParams* keep = sim_->stickyParams;
  sim_->stickyParams = nullptr;
  bDoStickyContact(sim_, cc, 1);
  sim_->stickyParams = keep;
  EXPECT_EQ(sim_->springs, 2);
}

TEST_F(Sticky, AStickyPairInTheStepIsHeldBySprings) {
  _TBMaterialPair table[1] = {{0, 0.5f, 0, 0, 0, 1}};
  bcSimulationDelete(sim_);
  World(32, 0, table, 1);
  bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 240);
  sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  Params(4, 4);
  // Sticky pairs are two awake bodies: a block on a block on the (static, never awake) ground.
  _TBBody* ground = Plane();
  _TBBody* lower = Block(0, 0.49f, 0);
  _TBBody* upper = Block(0, 1.48f, 0);
  for (_TBBody* x : {ground, lower, upper}) bcBodySetMethodFlags(x, ~0u, sim_->methodFlags);
  for (int i = 0; i < 30; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  EXPECT_GT(sim_->springs, 0);
  sim_->flags |= 0x20000;  // no sticky contacts: nothing new
  const int before = sim_->springs;
  for (int i = 0; i < 5; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  EXPECT_LE(sim_->springs, before);
}

}  // namespace
