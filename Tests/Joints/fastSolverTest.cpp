// The fast constraint solver of a multi-body system: rows per joint kind, the chain pairs, the dense
// fallback of the sparse form, what a solve does to velocities, and a heap that cannot hold it.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "bCollision/fastSolver.h"
#include "jointFixture.h"

void bUpdateJoints(_TBSimulation* sim);

namespace {

class FastSolver : public JointTest {
 protected:
  void TearDown() override {
    if (solver_) bcConstraintSolverDelete(solver_);
    JointTest::TearDown();
  }
  /// A hanging chain of n balls 1 apart below the origin, joined by joints of the kind (the first to the
  /// world when anchored, else the chain's top ball is free).
  std::vector<_TBJoint*> Chain(int n, EBJointType type, bool anchored = true, float radius = 0.1f) {
    std::vector<_TBJoint*> joints;
    float z[32] = {0, 0, 1, 1};
    const float up[4] = {0, 0.5f, 0, 1}, down[4] = {0, -0.5f, 0, 1};
    _TBBody* above = anchored ? nullptr : Ball(0, 0, 0, 1, BBODYFLAG_MOVABLE, radius);
    for (int i = 0; i < n; i++) {
      _TBBody* b = Ball(0, -1.0f * (i + 1), 0, 1, BBODYFLAG_MOVABLE, radius);
      _TBJoint* j = Keep(above ? bcJointCreate(nullptr, above, b, down, up, BJOINTFLAG_ENABLED, type, z, nullptr)
                               : bcJointCreate(nullptr, nullptr, b, down, up, BJOINTFLAG_ENABLED, type, z, nullptr));
      joints.push_back(j);
      above = b;
    }
    return joints;
  }
  /// The world axes, anchors and separations of the joints as the step's upkeep leaves them.
  void Upkeep(std::vector<_TBJoint*>& joints) {
    World();
    for (_TBBody* b : bodies_) AddToWorld({b});
    for (_TBJoint* j : joints) bcSimulationAddJoint(sim_, j, 0);
    bUpdateJoints(sim_);
  }
  void Done(std::vector<_TBJoint*>& joints) {
    for (_TBJoint* j : joints) bcSimulationRemoveJoint(sim_, j);
    RemoveAll();
  }
  /// The largest relative velocity of any joint's anchors along its rows.
  static float WorstRow(const std::vector<_TBJoint*>& joints) {
    float worst = 0;
    for (const _TBJoint* j : joints) {
      const int n = bJointNoofConstraints(j);
      for (int part = 0; part < (n == 5 ? 2 : 1); part++) {
        const _TBJoint* s = &j[part];
        float v[3] = {0, 0, 0};
        for (int e = 0; e < 2; e++) {
          const _TBBody* b = e ? s->body2 : s->body1;
          if (!b) continue;
          const float* r = s->worldP[e];
          const float* w = b->angularVelocity;
          const float p[3] = {b->velocity[0] + r[1] * w[2] - r[2] * w[1], b->velocity[1] + r[2] * w[0] - r[0] * w[2],
                              b->velocity[2] + r[0] * w[1] - r[1] * w[0]};
          for (int c = 0; c < 3; c++) v[c] += e ? -p[c] : p[c];
        }
        for (int k = 0; k < (n == 5 ? (part ? 2 : 3) : n); k++)
          worst = fmaxf(worst, fabsf(v[0] * s->worldAxis[k][0] + v[1] * s->worldAxis[k][1] + v[2] * s->worldAxis[k][2]));
      }
    }
    return worst;
  }
  _TBConstraintSolver* solver_ = nullptr;
};

TEST_F(FastSolver, RowsPerKindAndUnsupportedKindsAddNothing) {
  float y[32] = {0, 1, 0, 1};  // the axis, and room for every kind's parameter block
  const float o[4] = {0, 0, 0, 1};
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  struct Case {
    EBJointType type;
    int rows;
  };
  for (const Case& c : {Case{EBJOINT_BALLANDSOCKET, 3}, Case{EBJOINT_HINGE, 5}, Case{EBJOINT_FIXED, 0},
                        Case{EBJOINT_PRISMATIC, 0}, Case{EBJOINT_SLIDINGHINGE, 0}}) {
    _TBJoint* j = Keep(bcJointCreate(nullptr, a, b, o, o, BJOINTFLAG_ENABLED, c.type, y, nullptr));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(bJointNoofConstraints(j), c.rows) << c.type;
  }
  // Fixed and prismatic only: no rows, and a solve changes nothing.
  _TBJoint* only[2] = {joints_[2], joints_[3]};
  solver_ = bcConstraintSolverCreate(nullptr, only, 2, 0, nullptr);
  ASSERT_NE(solver_, nullptr);
  EXPECT_EQ(solver_->constraints, 0);
  a->velocity[0] = 1;
  bFastConstraintSolveConstraints(solver_);
  EXPECT_EQ(a->velocity[0], 1);
}

TEST_F(FastSolver, ABallChainGivesParentFirstPairsAndHoldsItsVelocities) {
  for (int sparse = 0; sparse < 2; sparse++) {
    SCOPED_TRACE(sparse);
    std::vector<_TBJoint*> chain = Chain(6, EBJOINT_BALLANDSOCKET, true, 0.5f);
    Upkeep(chain);
    solver_ = bcConstraintSolverCreate(nullptr, chain.data(), 6, sparse ? BFASTSOLVER_SPARSE : 0, nullptr);
    ASSERT_NE(solver_, nullptr);
    EXPECT_EQ(solver_->constraints, 18);
    EXPECT_EQ(solver_->flags & BFASTSOLVER_SPARSE, sparse) << "a chain is sparse enough";
    ASSERT_EQ(solver_->noofChangingBlocks, 5);
    for (int p = 0; p < 5; p++) {
      EXPECT_EQ(solver_->changingBlockPairs[2 * p], p);
      EXPECT_EQ(solver_->changingBlockPairs[2 * p + 1], p + 1);
    }
    // Each ball kicked its own way: one solve takes most of the joints' relative velocity out.
    for (size_t i = 0; i < chain.size(); i++) {
      _TBBody* b = chain[i]->body2;
      b->velocity[0] = (i & 1) ? 1.0f : -1.0f, b->velocity[1] = 0.5f * (float)i, b->velocity[2] = 0.3f;
    }
    const float before = WorstRow(chain);
    bFastConstraintSolveConstraints(solver_);
    EXPECT_LT(WorstRow(chain), 0.2f * before);
    // Solves repeated go on converging: the matrix is the system's own (seven sweeps each).
    for (int i = 0; i < 20; i++) bFastConstraintSolveConstraints(solver_);
    EXPECT_LT(WorstRow(chain), 0.002f * before);
    EXPECT_NE(chain[0]->lastConstraintImpulse[0], 0);
    bcConstraintSolverDelete(solver_);
    solver_ = nullptr;
    Done(chain);
    bcSimulationDelete(sim_);
    sim_ = nullptr;
    for (_TBJoint* j : joints_) bcJointDelete(j);
    joints_.clear();
    for (_TBBody* b : bodies_) bcBodyDelete(b, 0);
    bodies_.clear();
  }
}

TEST_F(FastSolver, DenseAndSparseSolveAlike) {
  float result[2][8];
  for (int sparse = 0; sparse < 2; sparse++) {
    std::vector<_TBJoint*> chain = Chain(4, EBJOINT_HINGE, false);
    Upkeep(chain);
    solver_ = bcConstraintSolverCreate(nullptr, chain.data(), 4, sparse ? BFASTSOLVER_SPARSE : 0, nullptr);
    ASSERT_NE(solver_, nullptr);
    for (size_t i = 0; i < bodies_.size(); i++) bodies_[i]->velocity[0] = (float)i, bodies_[i]->angularVelocity[1] = 1;
    bFastConstraintSolveConstraints(solver_);
    for (int i = 0; i < 4; i++) result[sparse][i] = bodies_[i + 1]->velocity[0], result[sparse][i + 4] = bodies_[i + 1]->angularVelocity[2];
    bcConstraintSolverDelete(solver_);
    solver_ = nullptr;
    Done(chain);
    bcSimulationDelete(sim_);
    sim_ = nullptr;
    for (_TBJoint* j : joints_) bcJointDelete(j);
    joints_.clear();
    for (_TBBody* b : bodies_) bcBodyDelete(b, 0);
    bodies_.clear();
  }
  for (int i = 0; i < 8; i++) EXPECT_NEAR(result[0][i], result[1][i], 1e-4f) << i;
}

TEST_F(FastSolver, DenseSweepsGiveTheFullRowsResultsBitForBit) {
  // The sweeps read a dense row over the columns of the joints coupled to it; the results must be those
  // of Gauss-Seidel over the whole row, also for the signed zeros and the values that are not finite.
  std::vector<_TBJoint*> chain = Chain(12, EBJOINT_BALLANDSOCKET, true, 0.3f);
  Upkeep(chain);
  solver_ = bcConstraintSolverCreate(nullptr, chain.data(), 12, 0, nullptr);
  ASSERT_NE(solver_, nullptr);
  const int n = solver_->constraints;
  ASSERT_EQ(n, 36);
  bFastConstraintSetupInverseDiagonal(solver_);
  const std::vector<float> matrix(solver_->matrix, solver_->matrix + n * solver_->pitch);
  const std::vector<float> inverse(solver_->inverse, solver_->inverse + n);
  auto reference = [&](const std::vector<float>& b) {
    std::vector<float> x(n);
    for (int i = 0; i < n; i++) x[i] = b[i] * inverse[i];
    for (int sweep = 0; sweep < 7; sweep++)
      for (int i = 0; i < n; i++) {
        float sum = b[i];
        for (int c = 0; c < n; c++) sum -= matrix[i * solver_->pitch + c] * x[c];
        x[i] = sum * inverse[i];
      }
    return x;
  };
  struct Case {
    const char* name;
    float (*b)(int);
  };
  const Case cases[] = {
      {"mixed", [](int i) { return (i % 3 == 0 ? -1.0f : 0.5f) * (float)(i + 1); }},
      {"all -0", [](int) { return -0.0f; }},
      {"-0 beside negatives", [](int i) { return (i & 1) ? -0.0f : -2.0f; }},
      {"+0 beside negatives", [](int i) { return (i & 1) ? 0.0f : -2.0f; }},
      // Far enough down the chain that seven sweeps do not carry it to the top joints' own columns.
      {"a NaN in the last row", [](int i) { return i == 35 ? NAN : 1.0f; }},
      {"an infinity in the last row", [](int i) { return i == 34 ? -INFINITY : 0.25f * (float)i; }},
      {"tiny", [](int i) { return (i & 1 ? 1e-38f : -1e-38f) * (float)(i + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> b(n);
    for (int i = 0; i < n; i++) b[i] = c.b(i);
    std::vector<float> x(n, 123.0f);
    bVanillaFastConstraintLCPIterativeSolveGS(solver_, b.data(), x.data(), solver_->inverse);
    const std::vector<float> want = reference(b);
    for (int i = 0; i < n; i++) {
      uint32_t got, expected;
      memcpy(&got, &x[i], 4);
      memcpy(&expected, &want[i], 4);
      EXPECT_EQ(got, expected) << "row " << i << ": " << x[i] << " against " << want[i];
    }
  }
  Done(chain);
}

TEST_F(FastSolver, AFullyCoupledSystemFallsBackToDenseAndSharedBody1TurnsTheAxes) {
  _TBBody* hub = Ball(0, 0, 0);
  const float o[4] = {0, 0, 0, 1}, off[4] = {0, -1, 0, 1};
  _TBJoint* js[3];
  for (int i = 0; i < 3; i++) {
    js[i] = Keep(bcJointCreate(nullptr, hub, Ball((float)i, -1, 0), off, o, BJOINTFLAG_ENABLED | BJOINTFLAG_WORLDAXES,
                               EBJOINT_BALLANDSOCKET, nullptr, nullptr));
    js[i]->flags |= BJOINTFLAG_WORLDAXES;
  }
  solver_ = bcConstraintSolverCreate(nullptr, js, 3, BFASTSOLVER_SPARSE, nullptr);
  ASSERT_NE(solver_, nullptr);
  EXPECT_EQ(solver_->flags & BFASTSOLVER_SPARSE, 0);
  EXPECT_EQ(solver_->compressedRowStarts, nullptr);
  EXPECT_EQ(solver_->noofChangingBlocks, 0);
  for (_TBJoint* j : js) EXPECT_EQ(j->flags & BJOINTFLAG_WORLDAXES, 0u);
  EXPECT_EQ(bAreJointsDependent(js[0], js[0]), 1);
  EXPECT_EQ((reinterpret_cast<uintptr_t>(solver_->matrix) & 63), 0u);
}

TEST_F(FastSolver, RowsWithinToleranceChangeNothing) {
  std::vector<_TBJoint*> chain = Chain(3, EBJOINT_BALLANDSOCKET);
  Upkeep(chain);
  solver_ = bcConstraintSolverCreate(nullptr, chain.data(), 3, 0, nullptr);
  for (_TBJoint* j : chain) j->lastConstraintImpulse[0] = 5, j->lastConstraintForce[0] = 6;
  chain[1]->body2->velocity[0] = 0.5f * sim_->velocityConstraintEpsilon;
  bFastConstraintSolveConstraints(solver_);
  EXPECT_EQ(fastConstraintVelocityTolerance, sim_->velocityConstraintEpsilon);
  EXPECT_EQ(chain[1]->body2->velocity[0], 0.5f * sim_->velocityConstraintEpsilon);
  for (_TBJoint* j : chain) {
    EXPECT_EQ(j->lastConstraintImpulse[0], 5);
    EXPECT_EQ(j->lastConstraintForce[0], 6);
  }
  EXPECT_EQ(bVelocityBias, 7.0f);
  Done(chain);
}

TEST_F(FastSolver, AHeapThatCannotHoldTheMatrixGivesNullAndKeepsNothing) {
  std::vector<_TBJoint*> chain = Chain(8, EBJOINT_HINGE);
  // Fill the heap but for a little room: the record fits, the matrix block does not.
  const int before = bkHeapFreeSpace();
  std::vector<void*> filler;
  for (unsigned int size = 1u << 24; size >= 64; size /= 2)
    while (void* p = bkHeapAlloc(size, "Test", 0, 0)) filler.push_back(p);
  int largest = 0;
  bkHeapFreeSpace(&largest);
  if (!filler.empty() && largest < 512) bkHeapFree(filler.back()), filler.pop_back();
  const int room = bkHeapFreeSpace();
  EXPECT_EQ(bcConstraintSolverCreate(nullptr, chain.data(), 8, 0, nullptr), nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), room) << "nothing kept";
  for (void* p : filler) bkHeapFree(p);
  EXPECT_EQ(bkHeapFreeSpace(), before);
}

}  // namespace
