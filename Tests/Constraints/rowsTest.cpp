// Contact and joint constraint rows: the rows each contact and joint makes, the matrix, the three
// stages' right-hand sides and what they apply, groups, and the row limit.
#include <math.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "bCollision/collision.h"
#include "bCollision/constraint.h"
#include "bCollision/simulationContact.h"
#include "bKernel/heap.h"
#include "bMaths/maths.h"
#include "qftest.h"
#include "solverWorld.h"

namespace {

constexpr int kRows = 16;

class Rows : public SolverWorld {
 protected:
  void SetUp() override {
    StartWorld(kRows, 8);
    ground_ = Ball(0, -10, 0, 0);
  }
  /// A live contact of b1 resting on b2 below it, touching at b1's lowest point, in ring `group`.
  _TBSimulationContact* Contact(_TBBody* b1, _TBBody* b2, float penetration = 0) {
    _TBSimulationContact* c = &contacts_[++sim_.maxContactIndex];
    memset(c, 0, sizeof(*c));
    c->body1 = b1, c->body2 = b2, c->flags = 0x1;
    Set(c->collision.normal, 0, 1, 0);
    Set(c->collision.impact, b1->position[0], b1->position[1] - 1, b1->position[2]);
    c->collision.penetration = penetration;
    c->constraintGroupNext = c;
    sim_.contacts++;
    return c;
  }
  static void Ring(std::vector<_TBSimulationContact*> cs) {
    for (size_t i = 0; i < cs.size(); i++) cs[i]->constraintGroupNext = cs[(i + 1) % cs.size()];
  }
  _TBJoint* Joint(_TBBody* b1, _TBBody* b2, int dof) {
    joints_.push_back(new _TBJoint{});
    _TBJoint* j = joints_.back();
    j->body1 = b1, j->body2 = b2, j->dof = dof;
    for (int k = 0; k < 3; k++) Set(j->worldAxis[k], k == 0, k == 1, k == 2);
    Set(j->worldP[0], 0, 0, 0);
    Set(j->worldP[1], 0, 0, 0);
    // The circular joint list and one group ring through every joint.
    for (size_t i = 0; i < joints_.size(); i++) {
      joints_[i]->next = joints_[(i + 1) % joints_.size()];
      joints_[i]->constraintGroupNext = joints_[(i + 1) % joints_.size()];
    }
    sim_.jointList = joints_[0];
    sim_.joints = (int)joints_.size();
    return j;
  }
  ~Rows() override {
    for (_TBJoint* j : joints_) delete j;
  }

  std::vector<_TBJoint*> joints_;
  _TBBody* ground_ = nullptr;
};

TEST_F(Rows, TuningValues) {
  EXPECT_EQ(bVelocityBias, 7.0f);
  EXPECT_EQ(bContactVelocityBias, 7.0f);
  EXPECT_EQ(bContactVelocityBiasTolerance, 2.0f);
  EXPECT_EQ(bDisplacementConstraintFactor, 1.0f);
}

TEST_F(Rows, ARestingContactHoldsAlready) {
  _TBBody* ball = Ball(0, 0, 0, 2);
  Contact(ball, ground_);
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1);
  EXPECT_EQ(flags_[0], 0x800100);
  EXPECT_FLOAT_EQ(A_[0], 0.5f) << "1 / mass; the normal passes through the centre";
  EXPECT_EQ(ball->force[1], 0) << "nothing applied without the incremental start";
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 0) << "the contact is handled";
}

TEST_F(Rows, ContactForcesHoldABodyAgainstGravity) {
  _TBBody* ball = Ball(0, 0, 0, 2);
  const float gravity[4] = {0, -19.6f, 0, 1};
  bcBodyApplyForce(ball, gravity, nullptr, 0, 0, 0, 0);
  Contact(ball, ground_);
  ASSERT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1);
  EXPECT_NEAR(f_[0], 19.6f, 1e-4);
  EXPECT_NEAR(ball->force[1], 0, 1e-4);
  EXPECT_NEAR(ball->torque[0] * ball->torque[0] + ball->torque[2] * ball->torque[2], 0, 1e-8);
}

TEST_F(Rows, AStackCouplesItsContactsInTheMatrix) {
  // Three balls resting on one another: each contact's force reaches the rows of the contacts next
  // to it, so the bottom contact carries all three weights.
  _TBBody* balls[3];
  for (int i = 0; i < 3; i++) {
    balls[i] = Ball(0, 2.0f * i, 0, 1);
    const float gravity[4] = {0, -9.8f, 0, 1};
    bcBodyApplyForce(balls[i], gravity, nullptr, 0, 0, 0, 0);
  }
  Ring({Contact(balls[0], ground_), Contact(balls[1], balls[0]), Contact(balls[2], balls[1])});
  ASSERT_EQ(bApplyConstraintSolverForces(&sim_, 0), 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_FLOAT_EQ(A_[i * 3 + j], A_[j * 3 + i]) << i << " " << j;
  EXPECT_FLOAT_EQ(A_[1], -1);
  EXPECT_FLOAT_EQ(A_[5], -1);
  EXPECT_NEAR(f_[0], 29.4f, 1e-3);
  EXPECT_NEAR(f_[1], 19.6f, 1e-3);
  EXPECT_NEAR(f_[2], 9.8f, 1e-3);
  for (_TBBody* b : balls) EXPECT_NEAR(b->force[1], 0, 1e-3);
}

// The matrix of a small scene of rings, a contact away from its body's other rows and a joint: each
// entry is the entry-by-entry form, row j's reading of row i's unit-force response through each body
// they share, to the bit, in both triangles; rows that share no body hold 0.
TEST_F(Rows, TheMatrixMatchesTheEntryByEntryFormToTheBit) {
  _TBBody* a = Ball(0, 0, 0, 1);
  _TBBody* b = Ball(0.2f, 2, 0, 2);
  _TBBody* c = Ball(0.1f, 4, 0.3f, 1.5f);
  _TBBody* d = Ball(2, 2, 0, 1);
  struct Pair {
    _TBBody* body1;
    _TBBody* body2;
  };
  const Pair pairs[] = {{a, ground_}, {a, ground_}, {b, a}, {b, a}, {c, b}, {d, ground_}, {c, ground_}};
  std::vector<_TBSimulationContact*> ring;
  for (size_t k = 0; k < sizeof(pairs) / sizeof(pairs[0]); k++) {
    _TBSimulationContact* ct = Contact(pairs[k].body1, pairs[k].body2);
    const float* p = pairs[k].body1->position;
    Set(ct->collision.impact, p[0] + 0.3f * (float)(k % 3) - 0.3f, p[1] - 0.9f, p[2] + 0.2f * (float)(k & 1));
    Set(ct->collision.normal, 0.1f * (float)(k % 2), 0.99f, -0.05f * (float)k);
    ring.push_back(ct);
  }
  Ring(ring);
  _TBJoint* j = Joint(b, d, 0);
  Set(j->worldP[0], 0.4f, -0.2f, 0.1f);
  Set(j->worldP[1], -0.3f, 0.1f, 0.2f);
  const int n = bApplyConstraintSolverForces(&sim_, 0);
  ASSERT_EQ(n, 10);
  // Each row's bodies, and whether it is a contact row.
  struct Row {
    _TBBody* body1;
    _TBBody* body2;
    bool contact;
  };
  std::vector<Row> rows;
  for (const Pair& p : pairs) rows.push_back({p.body1, p.body2, true});
  for (int k = 0; k < 3; k++) rows.push_back({b, d, false});
  auto movable = [](const _TBBody* x) { return x && (x->flags & BBODYFLAG_MOVABLE); };
  for (int i = 0; i < n; i++) {
    float acc[2][4], ang[2][4];
    _TBBody* bodies[2];
    if (rows[(size_t)i].contact)
      accDueToForceOnContact(ring[(size_t)i], acc[0], acc[1], ang[0], ang[1], &bodies[0], &bodies[1], 0);
    else
      accDueToForceOnJoint(j, acc[0], acc[1], ang[0], ang[1], &bodies[0], &bodies[1], 0, normal_[i].v, off1_[i].v,
                           off2_[i].v);
    for (int r = i; r < n; r++) {
      const Row& row = rows[(size_t)r];
      float sum = 0;
      for (int k = 0; k < 2; k++) {
        _TBBody* B = bodies[k];
        if (!B || (k == 0 ? !(movable(B) || row.contact) : !movable(B))) continue;
        const float sign = B == row.body1 ? 1.0f : B == row.body2 ? -1.0f : 0.0f;
        if (sign == 0) continue;
        const float* off = sign > 0 ? off1_[r].v : off2_[r].v;
        const float* nr = normal_[r].v;
        const float t[3] = {off[1] * ang[k][2] - off[2] * ang[k][1], off[2] * ang[k][0] - off[0] * ang[k][2],
                            off[0] * ang[k][1] - off[1] * ang[k][0]};
        float e = nr[0] * acc[k][0] + nr[1] * acc[k][1] + nr[2] * acc[k][2];
        e += t[0] * nr[0] + t[1] * nr[1] + t[2] * nr[2];
        sum += sign * e;
      }
      const float below = A_[(size_t)r * n + i], above = A_[(size_t)i * n + r];
      EXPECT_EQ(memcmp(&below, &sum, sizeof(sum)), 0) << "entry " << r << ", " << i << ": " << below << " " << sum;
      EXPECT_EQ(memcmp(&above, &sum, sizeof(sum)), 0) << "entry " << i << ", " << r;
    }
  }
  EXPECT_EQ(A_[(size_t)6 * n + 2], 0.0f) << "the lone ground contact of c shares no body with b on a";
  EXPECT_NE(A_[(size_t)6 * n + 4], 0.0f) << "but shares c with c on b";
}

// A long ring of one pair (more rows than one group of four), its body order swapped on some points,
// a body that does not turn and a contact on a fixed body first: the entries are still the entry-by-
// entry form to the bit, and each contact row's right-hand side is the relative acceleration from the
// bodies' forces and torques along its normal, as bGetRelativeAcceleration finds it.
TEST_F(Rows, LongRingsAndSwappedPairsKeepTheEntryByEntryForm) {
  _TBBody* a = Ball(0, 0, 0, 1);
  _TBBody* b = Ball(0.1f, 2, -0.2f, 3);
  _TBBody* c = Ball(0.3f, 4, 0.1f, 0.5f);
  c->flags |= BBODYFLAG_NOROTATION;
  struct Pair {
    _TBBody* body1;
    _TBBody* body2;
  };
  // A swapped pair (the lower body first) has its normal pointing down.
  const Pair pairs[] = {{a, ground_}, {a, ground_}, {b, a}, {b, a}, {b, a}, {b, a}, {b, a}, {b, a},
                        {a, b}, {c, b}, {c, b}, {b, c}, {c, b}};
  const int count = (int)(sizeof(pairs) / sizeof(pairs[0]));
  contacts_.assign((size_t)count, _TBSimulationContact{});
  sim_.contact = contacts_.data();
  std::vector<_TBSimulationContact*> ring;
  for (int k = 0; k < count; k++) {
    _TBSimulationContact* ct = Contact(pairs[k].body1, pairs[k].body2);
    const float* p = pairs[k].body1->position;
    Set(ct->collision.impact, p[0] + 0.25f * (float)(k % 4) - 0.4f, p[1] - 0.95f, p[2] + 0.15f * (float)(k % 3));
    const float up = pairs[k].body1->position[1] > pairs[k].body2->position[1] ? 1.0f : -1.0f;
    Set(ct->collision.normal, 0.05f * (float)(k % 3) - 0.05f, 0.98f * up, 0.03f * (float)(k % 5));
    ring.push_back(ct);
  }
  Ring(ring);
  // Forces that part every contact (each body rising faster than the one under it), so the solve
  // keeps the right-hand sides as they were formed.
  _TBBody* stack[3] = {a, b, c};
  for (int k = 0; k < 3; k++) {
    const float mass = 1.0f / stack[k]->collision->massInverse, rise = 10.0f * (float)(k + 1);
    const float force[3] = {0.2f * (float)k - 0.1f, rise * mass, 0.1f * (float)k}, torque[3] = {0.3f, -0.2f, 0.4f};
    for (int q = 0; q < 3; q++) stack[k]->force[q] = force[q], stack[k]->torque[q] = torque[q];
  }
  const int n = bApplyConstraintSolverForces(&sim_, 0);
  ASSERT_EQ(n, count);
  auto movable = [](const _TBBody* x) { return x && (x->flags & BBODYFLAG_MOVABLE); };
  for (int i = 0; i < n; i++) {
    float acc[2][4], ang[2][4];
    _TBBody* bodies[2];
    accDueToForceOnContact(ring[(size_t)i], acc[0], acc[1], ang[0], ang[1], &bodies[0], &bodies[1], 0);
    for (int r = i; r < n; r++) {
      float sum = 0;
      for (int k = 0; k < 2; k++) {
        _TBBody* B = bodies[k];
        if (!B || (k == 1 && !movable(B))) continue;
        const float sign = B == pairs[r].body1 ? 1.0f : B == pairs[r].body2 ? -1.0f : 0.0f;
        if (sign == 0) continue;
        const float* off = sign > 0 ? off1_[(size_t)r].v : off2_[(size_t)r].v;
        const float* nr = normal_[(size_t)r].v;
        const float t[3] = {off[1] * ang[k][2] - off[2] * ang[k][1], off[2] * ang[k][0] - off[0] * ang[k][2],
                            off[0] * ang[k][1] - off[1] * ang[k][0]};
        float e = nr[0] * acc[k][0] + nr[1] * acc[k][1] + nr[2] * acc[k][2];
        e += t[0] * nr[0] + t[1] * nr[1] + t[2] * nr[2];
        sum += sign * e;
      }
      float expect = sum;
      if (r == i && ring[(size_t)i]->noofSimultaneousContacts > 1) expect *= 1.0f + 1e-4f;
      const float below = A_[(size_t)r * n + i], above = A_[(size_t)i * n + r];
      EXPECT_EQ(memcmp(&below, &expect, sizeof(expect)), 0) << "entry " << r << ", " << i << ": " << below << " " << expect;
      EXPECT_EQ(memcmp(&above, &expect, sizeof(expect)), 0) << "entry " << i << ", " << r;
    }
    float rel[4];
    bGetRelativeAcceleration(rel, &sim_, ring[(size_t)i]->body1, ring[(size_t)i]->body2, ring[(size_t)i]->collision.impact,
                             true);
    const float* nr = normal_[(size_t)i].v;
    const float expect = rel[0] * nr[0] + rel[1] * nr[1] + rel[2] * nr[2];
    EXPECT_EQ(memcmp(&a_[(size_t)i], &expect, sizeof(expect)), 0) << "right-hand side " << i << ": " << a_[(size_t)i]
                                                                   << " " << expect;
  }
  EXPECT_EQ(A_[(size_t)12 * n + 0], 0.0f) << "c on b shares no body with a on the ground";
  EXPECT_NE(A_[(size_t)12 * n + 8], 0.0f) << "but shares b with a under b";
}

// A ball held up by one ring of four points on a square under it: the four rows are dependent (three
// points would hold it), so an exact matrix has a zero pivot. Each row of a ring of several points gets
// a slight give: no row is dropped, the four share the weight and the ball neither sinks nor turns.
TEST_F(Rows, TheFourPointsOfOneRingShareTheLoad) {
  _TBBody* ball = Ball(0, 0, 0, 1);
  const float gravity[4] = {0, -9.8f, 0, 1};
  bcBodyApplyForce(ball, gravity, nullptr, 0, 0, 0, 0);
  _TBSimulationContact* points[4];
  for (int k = 0; k < 4; k++) {
    points[k] = Contact(ball, ground_);
    Set(points[k]->collision.impact, (k & 1) ? 0.5f : -0.5f, -0.8f, (k & 2) ? 0.5f : -0.5f);
  }
  for (int k = 0; k < 4; k++) {
    points[k]->next = points[(k + 1) % 4], points[k]->prev = points[(k + 3) % 4];
    points[k]->noofSimultaneousContacts = 4;
  }
  Ring({points[0], points[1], points[2], points[3]});
  ASSERT_EQ(bApplyConstraintSolverForces(&sim_, 0), 4);
  float total = 0;
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(ignore_[k], 0) << k << ": no row dropped";
    EXPECT_NEAR(f_[k], 9.8f / 4, 0.01f) << k;
    total += f_[k];
  }
  EXPECT_NEAR(total, 9.8f, 1e-3f);
  EXPECT_NEAR(ball->force[1], 0, 1e-2f);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(ball->torque[k], 0, 1e-2f) << k;
}

TEST_F(Rows, ADeepContactLowersItsVelocityTarget) {
  _TBBody* ball = Ball(0, 0, 0, 1);
  Contact(ball, ground_, 3.0f);
  ASSERT_EQ(bApplyConstraintSolverImpulses(&sim_, 0), 1);
  // The target 7 * (3 - 2) upward is met by an impulse of 7 on a unit mass.
  EXPECT_NEAR(f_[0], 7.0f, 1e-4);
  EXPECT_NEAR(ball->velocity[1], 7.0f, 1e-4);
  EXPECT_NEAR(contacts_[0].lastConstraintImpulse, 7.0f, 1e-4);
}

TEST_F(Rows, TheImpulseStageReusesTheForceStagesRows) {
  _TBBody* ball = Ball(0, 0, 0, 1);
  Contact(ball, ground_);
  const int n = bApplyConstraintSolverForces(&sim_, 0);
  ASSERT_EQ(n, 1);
  const std::vector<float> A = A_;
  const int flags = flags_[0];
  const float down[4] = {0, -3, 0, 1};
  bcBodySetVelocity(ball, down, EBBODYSPACEREF_WORLD);
  EXPECT_EQ(bApplyConstraintSolverImpulses(&sim_, n), n);
  EXPECT_EQ(A_, A);
  EXPECT_EQ(flags_[0], flags);
  EXPECT_NEAR(ball->velocity[1], 0, 1e-4) << "the approach is stopped";
}

TEST_F(Rows, ABallJointMakesThreeEqualityRows) {
  _TBBody* a = Ball(0, 0, 0, 1);
  _TBBody* b = Ball(0, 2, 0, 1);
  Joint(a, b, 0);
  sim_.methodFlags = 0x8;
  ASSERT_EQ(bApplyConstraintSolverForces(&sim_, 0), 3);
  EXPECT_EQ(flags_[0], 0x1A00);
  EXPECT_EQ(flags_[1], 0x2A00);
  EXPECT_EQ(flags_[2], 0x4A00 | 0x2800000);
  for (int k = 0; k < 3; k++) EXPECT_EQ(normal_[k].v[k], 1.0f);
}

TEST_F(Rows, ABallJointOnTheWorldHoldsItsBodyAndRemembersTheForce) {
  _TBBody* a = Ball(0, 0, 0, 2);
  _TBJoint* j = Joint(a, nullptr, 0);
  const float pull[4] = {3, -4, 5, 1};
  bcBodyApplyForce(a, pull, nullptr, 0, 0, 0, 0);
  sim_.methodFlags = 0x8;
  ASSERT_EQ(bApplyConstraintSolverForces(&sim_, 0), 3);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(a->force[k], 0, 1e-4) << k;
  EXPECT_NEAR(j->lastConstraintForce[0], -3, 1e-4);
  EXPECT_NEAR(j->lastConstraintForce[1], 4, 1e-4);
  EXPECT_EQ(bcConstraintGetSimulation(), nullptr) << "nothing of the solve stays set";
}

TEST_F(Rows, RotationLimitRowsFollowTheTranslationalRows) {
  _TBBody* a = Ball(0, 0, 0, 1);
  _TBBody* b = Ball(0, 2, 0, 1);
  _TBJoint* j = Joint(a, b, 0);
  _TBJointParamRotationCone cone = {};
  cone.seperationDist = -0.5f;
  Set(cone.unitSeperation, 0, 0, 1);
  j->paramRot = &cone;
  j->flags = 0x20000000 | 0x4 | 0x10;
  sim_.methodFlags = 0x8;
  sim_.constraintFlags = 0x10;
  ASSERT_EQ(bApplyConstraintSolverForces(&sim_, 0), 4);
  EXPECT_EQ(flags_[2], 0x4A00 | 0x2000000) << "the cone acts at another point";
  EXPECT_EQ(flags_[3], 0x1008900 | 0x2800000);
  EXPECT_EQ(normal_[3].v[2], -1.0f) << "reversed";
}

TEST_F(Rows, AFreeJointWithinToleranceMakesNoRowsAndIsCounted) {
  _TBBody* a = Ball(0, 0, 0, 1);
  _TBBody* b = Ball(0, 2, 0, 1);
  _TBBody* c = Ball(0, 4, 0, 1);
  _TBJoint* head = Joint(c, nullptr, 0);  // the list head; the walk starts after it
  _TBJoint* free3 = Joint(a, b, 3);
  _TBJoint* ball = Joint(b, c, 0);
  (void)ball;
  free3->seperationDist[0] = free3->seperationDist[1] = free3->seperationDist[2] = bcEpsilon * 0.5f;
  sim_.methodFlags = 0x8;
  ASSERT_EQ(bApplyConstraintSolverForces(&sim_, 0), 6);
  // The walk starts at the free joint: it makes nothing, so the ball joint's first row counts it.
  EXPECT_EQ(flags_[0] & 0xFF, 1);
  EXPECT_EQ(flags_[0] & ~0xFF, 0x1A00);
  EXPECT_TRUE(head->flags & 0x4000);
  EXPECT_TRUE(free3->flags & 0x4000);
}

TEST_F(Rows, ContactsAloneLeaveJointsForLaterCalls) {
  _TBBody* a = Ball(0, 0, 0, 1);
  _TBBody* b = Ball(0, 2, 0, 1);
  Contact(a, ground_);
  Joint(a, b, 0);
  sim_.constraintFlags = 0x8;
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1) << "the contact alone";
  EXPECT_FALSE(joints_[0]->flags & 0x4000);
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 3) << "then the joint";
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 0);
}

TEST_F(Rows, APassTakesEveryGroupOnceWhereverItsContactsLie) {
  // Three groups over four slots, the first group's contacts in slots 0 and 2: a pass takes each group
  // once, in the order of its first slot, and a later pass (or a call outside one) starts from slot 0.
  _TBBody* b[3] = {Ball(0, 0, 0, 1), Ball(3, 0, 0, 1), Ball(6, 0, 0, 1)};
  _TBSimulationContact* first = Contact(b[0], ground_);
  Contact(b[1], ground_);
  Ring({first, Contact(b[0], ground_)});
  Contact(b[2], ground_);
  auto unhandle = [&] {
    for (_TBSimulationContact& c : contacts_) c.flags &= ~0x200u;
  };
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    unhandle();
    bcConstraintBeginPass(&sim_);
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 2);
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1);
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1);
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 0);
    bcConstraintEndPass();
  }
  contacts_[0].flags &= ~0x200u;
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 2) << "outside a pass the search starts at slot 0";
}

/// Rows over more slots than one word of the pass's record of taken slots holds.
class RowsOverManySlots : public Rows {
 protected:
  void SetUp() override {
    StartWorld(kRows, 160);
    ground_ = Ball(0, -10, 0, 0);
  }
  /// A live contact of b on the ground in the given slot; the slots between stay empty.
  _TBSimulationContact* ContactAt(int slot, _TBBody* b) {
    sim_.maxContactIndex = slot - 1;
    return Contact(b, ground_);
  }
};

TEST_F(RowsOverManySlots, APassFindsEveryGroupPastSlotsItHasTakenOrThatAreEmpty) {
  // The first group's contacts in slots 60 to 63 (the end of a word of the record) and 130, the
  // others' in 64 and 131, right after taken slots, with empty slots between; a contact made after the
  // pass began lies past the slots it keeps a record of.
  _TBBody* b[4] = {Ball(0, 0, 0, 1), Ball(3, 0, 0, 1), Ball(6, 0, 0, 1), Ball(9, 0, 0, 1)};
  std::vector<_TBSimulationContact*> first;
  for (int slot = 60; slot < 64; slot++) first.push_back(ContactAt(slot, b[0]));
  ContactAt(64, b[1]);
  first.push_back(ContactAt(130, b[0]));
  Ring(first);
  ContactAt(131, b[2]);
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    for (_TBSimulationContact& c : contacts_) c.flags &= ~0x200u;
    bcConstraintBeginPass(&sim_);
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 5);
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1) << "the contact in slot 64";
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1) << "the contact in slot 131";
    if (pass == 0) ContactAt(140, b[3]);
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 1) << "the contact in slot 140";
    EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 0);
    bcConstraintEndPass();
  }
}

// A pass that keeps no eliminations, taking each group's forces and then its impulses by the rows
// the force call set up: each force call sets up one group, so that every group takes its impulses
// (only a pass of the force level alone may set up and solve several groups in one call).
TEST_F(Rows, APassOfForcesThenImpulsesGivesEveryGroupItsImpulses) {
  const float down[4] = {0, -2, 0, 1};
  _TBBody* b[3] = {Ball(0, 0, 0, 1), Ball(3, 0, 0, 1), Ball(6, 0, 0, 1)};
  for (_TBBody* x : b) {
    Contact(x, ground_);
    bcBodySetVelocity(x, down, EBBODYSPACEREF_WORLD);
  }
  bcConstraintBeginPass(&sim_);
  bcConstraintKeepEliminations(0);
  int groups = 0;
  for (int n; groups < 8 && (n = bApplyConstraintSolverForces(&sim_, 0)) != 0; groups++)
    bApplyConstraintSolverImpulses(&sim_, n);
  bcConstraintEndPass();
  EXPECT_EQ(groups, 3);
  for (_TBBody* x : b) EXPECT_NEAR(x->velocity[1], 0, 1e-4);
}

TEST_F(Rows, RowsBeyondTheArraysAreHandledUnsolved) {
  sim_.matrixSize = 2;
  _TBBody* b[3] = {Ball(0, 0, 0, 1), Ball(3, 0, 0, 1), Ball(6, 0, 0, 1)};
  Ring({Contact(b[0], ground_), Contact(b[1], ground_), Contact(b[2], ground_)});
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 2);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(contacts_[i].flags & 0x200);
  EXPECT_EQ(bApplyConstraintSolverForces(&sim_, 0), 0);
}

TEST_F(Rows, StagesChangeOnlyTheirGroupsBodies) {
  _TBBody* a = Ball(0, 0, 0, 1);
  _TBBody* b = Ball(5, 0, 0, 1);
  a->constraintGroup = 1, b->constraintGroup = 2;
  const float down[4] = {0, -2, 0, 1};
  for (_TBBody* x : {a, b}) bcBodySetVelocity(x, down, EBBODYSPACEREF_WORLD);
  Contact(a, ground_);
  Contact(b, ground_);
  ASSERT_EQ(bApplyConstraintSolverImpulses(&sim_, 0), 1);
  EXPECT_NEAR(a->velocity[1], 0, 1e-4);
  EXPECT_FLOAT_EQ(b->velocity[1], -2) << "the other group waits for its own call";
  ASSERT_EQ(bApplyConstraintSolverImpulses(&sim_, 0), 1);
  EXPECT_NEAR(b->velocity[1], 0, 1e-4);
}

TEST_F(Rows, DisplacementsPushAPenetratingBodyOut) {
  _TBBody* ball = Ball(0, 0, 0, 1);
  Contact(ball, ground_, 0.25f);
  ASSERT_EQ(bApplyConstraintSolverDisplacements(&sim_, 0), 1);
  EXPECT_NEAR(ball->position[1], 0.25f, 1e-4);
  EXPECT_EQ(ground_->position[1], -10);
}

TEST_F(Rows, AnOffCentreContactFollowsTheSignConventions) {
  // Pushing up by F at (1, -1, 0) from the centre gives the torque F x r = (0, 0, -F), and the point
  // then moves up with r x w: the stage's turn and the relative velocity agree.
  _TBBody* ball = Ball(0, 0, 0, 1);
  _TBSimulationContact* c = Contact(ball, ground_);
  Set(c->collision.impact, 1, -1, 0);
  const float down[4] = {0, -1, 0, 1};
  bcBodySetVelocity(ball, down, EBBODYSPACEREF_WORLD);
  ASSERT_EQ(bApplyConstraintSolverImpulses(&sim_, 0), 1);
  // Response along the normal at r: 1/m + (r x (I^-1 (n x r))) . n = 1 + 1 / 0.4.
  EXPECT_NEAR(A_[0], 1 + 2.5f, 1e-4);
  EXPECT_LT(ball->angularVelocity[2], 0);
  float rel[4];
  bGetRelativeVelocity(rel, &sim_, ball, ground_, c->collision.impact, nullptr, nullptr);
  EXPECT_NEAR(rel[1], 0, 1e-4) << "the contact point stops approaching";
}

}  // namespace
