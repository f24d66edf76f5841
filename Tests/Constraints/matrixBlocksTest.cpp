// The constraint matrix of groups with many rows: rings of every length from one point up, lying
// anywhere in the row order, swapped pairs, a body that does not turn, a joint's rows and groups
// that end short of a whole four rows. Every entry is the entry-by-entry form (row j's reading of
// row i's unit-force response through each body they share) to the bit in both triangles, and rows
// that share no body hold 0, in the plain instructions and in the wider ones; and a world stepped
// with the wider ones ends in the same bits as with the plain ones.
#include <math.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "bCollision/body.h"
#include "bCollision/collision.h"
#include "bCollision/constraint.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationContact.h"
#include "../../Corvid/Common/Src/bCollision/colWide512.h"
#include "bKernel/heap.h"
#include "qftest.h"
#include "solverWorld.h"

namespace {

constexpr int kRows = 48;

/// One ring of a case: `points` contacts of body `upper` on body `lower` (-1: the fixed ground),
/// the pair given lower body first where `swapped`.
struct Ring {
  int upper, lower, points;
  bool swapped;
};

struct Case {
  const char* name;
  std::vector<Ring> rings;
  bool joint;        // a ball joint between bodies 1 and 2 after the contacts
  bool stiffBody2;   // body 2 does not turn
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MatrixBlocks : public SolverWorld, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override { StartWorld(kRows, kRows); }
  void TearDown() override {
    SolverWorld::TearDown();
    delete joint_;
  }
  /// Builds the case's group, forms its matrix and checks every entry.
  void Check(const Case& tc);

  _TBJoint* joint_ = nullptr;
};

TEST_P(MatrixBlocks, EveryEntryIsTheEntryByEntryFormToTheBit) {
  // The matrix is formed the same way in the plain instructions and, where the processor has them,
  // the wider ones: AVX, and AVX-512, whose blocks of four rows by four are sixteen lanes at once.
  const bool wide = bConstraintRowsWide, has512 = bcol::wide512;
  static const char* const kForms[3] = {"plain instructions", "wider instructions", "AVX-512 instructions"};
  for (int pass = 0; pass < 3; pass++) {
    if (pass >= 1 && !__builtin_cpu_supports("avx")) continue;
    if (pass == 2 && !has512) continue;
    SCOPED_TRACE(kForms[pass]);
    bConstraintRowsWide = pass >= 1;
    bcol::wide512 = pass == 2;
    Check(GetParam());
  }
  bConstraintRowsWide = wide, bcol::wide512 = has512;
}

void MatrixBlocks::Check(const Case& tc) {
  sim_.maxContactIndex = -1, sim_.contacts = 0, sim_.joints = 0, sim_.jointList = nullptr;
  delete joint_;
  joint_ = nullptr;
  _TBBody* ground = Ball(0, -10, 0, 0);
  std::vector<_TBBody*> stack;
  for (int k = 0; k < 5; k++) stack.push_back(Ball(0.1f * (float)k, 2.0f * (float)k, -0.07f * (float)k, 1.0f + 0.5f * (float)k));
  if (tc.stiffBody2) stack[2]->flags |= BBODYFLAG_NOROTATION;
  auto body = [&](int k) { return k < 0 ? ground : stack[(size_t)k]; };
  // The contacts in row order, each ring's points one after another, all in one group ring.
  std::vector<_TBSimulationContact*> ring;
  for (const Ring& r : tc.rings)
    for (int p = 0; p < r.points; p++) {
      const int k = (int)ring.size();
      _TBSimulationContact* c = &contacts_[(size_t)++sim_.maxContactIndex];
      memset(c, 0, sizeof(*c));
      c->body1 = r.swapped ? body(r.lower) : body(r.upper);
      c->body2 = r.swapped ? body(r.upper) : body(r.lower);
      c->flags = 0x1;
      c->noofSimultaneousContacts = r.points;
      const float* at = body(r.upper)->position;
      Set(c->collision.impact, at[0] + 0.3f * (float)(k % 4) - 0.45f, at[1] - 0.9f, at[2] + 0.2f * (float)(k % 3) - 0.2f);
      const float up = r.swapped ? -1.0f : 1.0f;
      Set(c->collision.normal, 0.04f * (float)(k % 5) - 0.08f, 0.99f * up, 0.03f * (float)(k % 7) - 0.09f);
      sim_.contacts++;
      ring.push_back(c);
    }
  for (size_t k = 0; k < ring.size(); k++) ring[k]->constraintGroupNext = ring[(k + 1) % ring.size()];
  if (tc.joint) {
    joint_ = new _TBJoint{};
    joint_->body1 = stack[1], joint_->body2 = stack[2];
    for (int k = 0; k < 3; k++) Set(joint_->worldAxis[k], k == 0, k == 1, k == 2);
    Set(joint_->worldP[0], 0.4f, 0.9f, 0.1f);
    Set(joint_->worldP[1], -0.3f, -1.1f, 0.2f);
    joint_->next = joint_->constraintGroupNext = joint_;
    sim_.jointList = joint_;
    sim_.joints = 1;
  }
  const int n = bApplyConstraintSolverForces(&sim_, 0);
  ASSERT_EQ(n, (int)ring.size() + (tc.joint ? 3 : 0));
  struct Row {
    _TBBody* body1;
    _TBBody* body2;
    bool contact;
  };
  std::vector<Row> rows;
  for (_TBSimulationContact* c : ring) rows.push_back({c->body1, c->body2, true});
  for (int k = (int)ring.size(); k < n; k++) rows.push_back({stack[1], stack[2], false});
  auto movable = [](const _TBBody* x) { return x && (x->flags & BBODYFLAG_MOVABLE); };
  int zeros = 0;
  for (int i = 0; i < n; i++) {
    float acc[2][4], ang[2][4];
    _TBBody* bodies[2];
    if (rows[(size_t)i].contact)
      accDueToForceOnContact(ring[(size_t)i], acc[0], acc[1], ang[0], ang[1], &bodies[0], &bodies[1], 0);
    else
      accDueToForceOnJoint(joint_, acc[0], acc[1], ang[0], ang[1], &bodies[0], &bodies[1], 0, normal_[(size_t)i].v,
                           off1_[(size_t)i].v, off2_[(size_t)i].v);
    for (int r = i; r < n; r++) {
      const Row& row = rows[(size_t)r];
      float sum = 0;
      bool shares = false;
      for (int k = 0; k < 2; k++) {
        _TBBody* B = bodies[k];
        if (!B || (k == 0 ? !(movable(B) || rows[(size_t)i].contact) : !movable(B))) continue;
        const float sign = B == row.body1 ? 1.0f : B == row.body2 ? -1.0f : 0.0f;
        if (sign == 0) continue;
        shares = true;
        const float* off = sign > 0 ? off1_[(size_t)r].v : off2_[(size_t)r].v;
        const float* nr = normal_[(size_t)r].v;
        const float t[3] = {off[1] * ang[k][2] - off[2] * ang[k][1], off[2] * ang[k][0] - off[0] * ang[k][2],
                            off[0] * ang[k][1] - off[1] * ang[k][0]};
        float e = nr[0] * acc[k][0] + nr[1] * acc[k][1] + nr[2] * acc[k][2];
        e += t[0] * nr[0] + t[1] * nr[1] + t[2] * nr[2];
        sum += sign * e;
      }
      if (r == i && rows[(size_t)i].contact && ring[(size_t)i]->noofSimultaneousContacts > 1) sum *= 1.0f + 1e-4f;
      const float below = A_[(size_t)r * n + i], above = A_[(size_t)i * n + r];
      EXPECT_EQ(memcmp(&below, &sum, sizeof(sum)), 0) << "entry " << r << ", " << i << ": " << below << " " << sum;
      EXPECT_EQ(memcmp(&above, &sum, sizeof(sum)), 0) << "entry " << i << ", " << r << ": " << above << " " << sum;
      if (!shares) zeros++;
    }
  }
  if (tc.rings.size() > 2) {
    EXPECT_GT(zeros, 0) << "the case has rows that share no body";
  }
}

const Case kCases[] = {
    // Whole fours from the first row: every block of four rows by four is formed at once.
    {"StackOfFourPointRings", {{0, -1, 4, false}, {1, 0, 4, false}, {2, 1, 4, false}, {3, 2, 4, false}}, false, false},
    // A ring split around the group's first row, rings of five and eight: fours that start anywhere
    // and a run's last rows short of four.
    {"RingsOfEveryLengthAnywhere",
     {{0, -1, 1, false}, {4, 3, 4, false}, {1, 0, 5, false}, {2, 1, 8, false}, {3, 2, 3, false}, {0, -1, 3, false}},
     false, false},
    // Swapped pairs, a body that does not turn and a joint's rows after the contacts.
    {"SwappedPairsAStiffBodyAndAJoint",
     {{1, 0, 4, true}, {2, 1, 6, false}, {3, 2, 4, true}, {0, -1, 2, false}, {2, 1, 3, true}},
     true, true},
    // A group ending two rows into a four, so that the last four would pass the matrix's end.
    {"AGroupEndingShortOfFour", {{0, -1, 7, false}, {1, 0, 4, false}, {2, 1, 4, false}, {3, 2, 3, false}}, false,
     false},
};

INSTANTIATE_TEST_SUITE_P(Groups, MatrixBlocks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

/// Four stacks of four cubes on a ground box, stepped with every body awake: each body's position,
/// orientation and motion after every step.
std::vector<float> StepStacks(int steps) {
  qftest::StartHeap(16u * 1024u * 1024u);
  _TBMaterialPair table[1] = {{0, 0.70710678f, 0, 0, 0, 0}};
  _TBSimulation* sim = bcSimulationCreate(nullptr, 128, BSIMCREATE_NOAUTODISABLE, table, 1, 0, 17, nullptr, 64, 16);
  bcSimulationSetMethod(sim, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, 0.02f, 0.02f);
  const float g[4] = {0, -9.81f, 0, 1};
  bcSimulationSetGravity(sim, g);
  std::vector<_TBBody*> bodies;
  auto box = [&](float x, float y, float z, float half, float halfY, float mass) {
    _TBCollisionBox b;
    memset(&b, 0, sizeof(b));
    b.position[3] = 1, b.orientation[3] = 1;
    b.halfSize[0] = b.halfSize[2] = half, b.halfSize[1] = halfY, b.halfSize[3] = 1;
    const float p[4] = {x, y, z, 1};
    _TBCollisionGeometry* cg = bcCollisionGeometryCreate(nullptr, EBBODY_BOX, &b, mass, nullptr, BGEOMFLAG_COPYDATA);
    _TBBody* body = bcBodyCreate(nullptr, cg, nullptr, p, nullptr,
                                 (mass > 0 ? BBODYFLAG_MOVABLE : 0) | BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
    bcSimulationAddBody(sim, body);
    bodies.push_back(body);
  };
  box(0.75f, -0.5f, 0.75f, 5, 0.5f, 0);
  for (int s = 0; s < 4; s++)
    for (int h = 0; h < 4; h++) box(1.5f * (float)(s % 2) + 0.02f * (float)h, 0.5f + (float)h, 1.5f * (float)(s / 2), 0.5f, 0.5f, 1);
  std::vector<float> state;
  for (int i = 0; i < steps; i++) {
    bcSimulationStep(sim, 0.02f, -1, 8, 0);
    for (const _TBBody* b : bodies)
      for (const float* v : {b->position, b->orientation, b->velocity, b->angularVelocity}) state.insert(state.end(), v, v + 4);
  }
  for (_TBBody* b : bodies) {
    bcSimulationRemoveBody(sim, b);
    bcBodyDelete(b, 0);
  }
  bcSimulationDelete(sim);
  return state;
}

TEST(WiderInstructions, AWorldOfStacksStepsToTheSameBits) {
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "the processor has no wider instructions";
  const bool wide = bConstraintRowsWide;
  bConstraintRowsWide = false;
  const std::vector<float> plain = StepStacks(40);
  bConstraintRowsWide = true;
  const std::vector<float> wider = StepStacks(40);
  bConstraintRowsWide = wide;
  ASSERT_EQ(plain.size(), wider.size());
  EXPECT_EQ(memcmp(plain.data(), wider.data(), plain.size() * sizeof(float)), 0);
}

}  // namespace
