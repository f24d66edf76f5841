// The constraint solvers: a table of worked cases, the singular-pivot mark under the pivoting solver,
// and property tests over random small systems that the results meet the complementarity conditions.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bCollision/constraint.h"
#include "../../Corvid/Common/Src/bCollision/colWide512.h"
#include "bCollision/simulationContact.h"

namespace {

struct Solver {
  explicit Solver(int n)
      : n(n), A(n * n), R(n * n), A11(n * n), X1(n), v1(n), df(n), da(n), friction(n), inv(n), inv2(n), clamped(n),
        ignore(n), flags(n) {}
  int Solve(float* Ain, float* f, float* a) {
    return bSolveConstraints(Ain, R.data(), f, a, A11.data(), X1.data(), v1.data(), df.data(), da.data(),
                             clamped.data(), ignore.data(), friction.data(), inv.data(), inv2.data(), n, flags.data());
  }
  int n;
  std::vector<float> A, R, A11, X1, v1, df, da, friction, inv, inv2;
  std::vector<int> clamped, ignore, flags;
};

// A banded matrix of the elimination tests, with the entry that makes it special.
struct BandCase {
  const char* name;
  int n, band;
  float special;  // written at (2, 1) and (1, 2) where not 0
  bool zeroPivot, unitPivot;
};

/// Row i of the case's matrix: the entries within its band drawn from `u` (the diagonal's 3 more), the
/// rest left as they are (zero).
template <class Rng>
void DrawBandRow(const BandCase& c, int i, std::vector<float>* M, Rng& rng, std::uniform_real_distribution<float>& u) {
  for (int j = 0; j < c.n; j++)
    if (abs(i - j) <= c.band) (*M)[(size_t)i * c.n + j] = i == j ? 3 + u(rng) : u(rng);
}

class Solvers : public ::testing::Test {
 protected:
  void SetUp() override {
    constraintEpsilon = 0.01f;
    useFriction = 0;
    bcConstraintSetSimulation(nullptr);
  }
  void TearDown() override { EXPECT_EQ(bcConstraintGetSimulation(), nullptr) << "no simulation left set"; }
};

TEST_F(Solvers, SubstitutionOnIdentityAndZero) {
  float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, v[3] = {3, -4, 5}, x[3];
  bcLCPSolve(I, v, x, 3);
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(x[1], -4);
  EXPECT_EQ(x[2], 5);
  float Z[9] = {}, w[3] = {1, 2, 3};
  bcLCPSolve(Z, w, x, 3);
  for (float e : x) EXPECT_EQ(e, 0);
}

TEST_F(Solvers, EliminationOfOneByOne) {
  struct Case {
    float a, b, x;
    bool withSim;
    int mark;
  } cases[] = {{2, 4, 2, false, 0}, {0.00005f, 1, 0, false, 0}, {0.00005f, 1, 0, true, 2}};
  for (const Case& c : cases) {
    _TBSimulation sim;
    memset(&sim, 0, sizeof(sim));
    int ignore[1] = {0};
    sim.ignore = ignore;
    if (c.withSim) bcConstraintSetSimulation(&sim);
    float A[1] = {c.a}, b[1] = {c.b}, x[1];
    bcLCPSolveGE(A, b, x, 1);
    bcConstraintSetSimulation(nullptr);
    EXPECT_FLOAT_EQ(x[0], c.x);
    EXPECT_EQ(ignore[0], c.mark);
  }
}

TEST_F(Solvers, EliminationSolvesAndLeavesTheUnitMatrix) {
  float A[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2}, b[3] = {1, 2, 3}, x[3];
  const float A0[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2}, b0[3] = {1, 2, 3};
  bcLCPSolveGE(A, b, x, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(A0[i * 3] * x[0] + A0[i * 3 + 1] * x[1] + A0[i * 3 + 2] * x[2], b0[i], 1e-5);
    for (int j = 0; j < 3; j++) EXPECT_EQ(A[i * 3 + j], i == j ? 1.0f : 0.0f);
  }
}

/// The elimination one entry at a time: each pivot row scaled by 1/p (or by 0 where |p| is 0.0001 or
/// less) up to its last non-zero entry, then that multiple taken from every other row.
void ReferenceEliminate(std::vector<float>& M, std::vector<float>& v, int n) {
  for (int s = 0; s < n; s++) {
    float* row = &M[(size_t)s * n];
    const float p = row[s];
    const float factor = fabsf(p) > 0.0001f ? 1.0f / p : 0.0f;
    int last = s;
    for (int j = s + 1; j < n; j++)
      if (row[j] != 0.0f) last = j;
    if (factor != 1.0f) {
      for (int t = s + 1; t <= last; t++) row[t] *= factor;
      v[(size_t)s] *= factor;
      row[s] = 1.0f;
    }
    for (int i = 0; i < n; i++) {
      float* other = &M[(size_t)i * n];
      if (i == s || other[s] == 0.0f) continue;
      const float c = other[s];
      for (int t = s + 1; t <= last; t++) other[t] -= c * row[t];
      other[s] = 0.0f;
      v[(size_t)i] -= c * v[(size_t)s];
    }
  }
}

bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof(a)) == 0; }

TEST_F(Solvers, EliminationMatchesTheEntryByEntryFormToTheBit) {
  // Banded systems like a stack's contact rows, with the entries that could make a skipped or a
  // shortened step differ: zero and near-zero pivots, a pivot of exactly 1, negative zeros, and
  // infinite and NaN entries (0 times either is NaN, so rows must not be cut short past them).
  // The stack cases couple rows like a stack's contact rings: rows 1-4, 5-8 ... are the rings from the
  // top down, each coupled with the rings next to it, and the bottom ring is row 0 with the last three
  // rows, so row 0 is 0 from column 1 up to the ring above the bottom one. Their special value goes
  // to (0, n - 1) and (n - 1, 0): an infinite or NaN multiplier on a pivot row with leading zeros.
  struct Case {
    const char* name;
    int n;
    int band;
    float special;  // written at (2, 1) and (1, 2) where not 0
    bool zeroPivot, unitPivot;
    bool stack;
  };
  const Case cases[] = {
      {"banded", 9, 2, 0, false, false, false},
      {"dense", 7, 7, 0, false, false, false},
      {"zero pivot", 9, 3, 0, true, false, false},
      {"unit pivot", 9, 3, 0, false, true, false},
      {"negative zero", 9, 2, -0.0f, false, false, false},
      {"infinite entry", 8, 2, INFINITY, false, false, false},
      {"NaN entry", 8, 2, NAN, false, false, false},
      {"wide", 70, 4, 0, false, false, false},
      {"dense, long rows", 21, 21, 0, false, false, false},
      {"stack", 40, 0, 0, false, false, true},
      {"stack, zero pivot", 40, 0, 0, true, false, true},
      {"stack, infinite multiplier", 16, 0, INFINITY, false, false, true},
      {"stack, NaN multiplier", 16, 0, NAN, false, false, true},
      {"stack, negative zero", 16, 0, -0.0f, false, false, true},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.n;
    std::vector<float> M((size_t)n * n, 0.0f), v((size_t)n);
    auto ring = [n](int i) { return i == 0 ? (n - 1) / 4 : (i - 1) / 4; };
    auto coupled = [&](int i, int j) { return c.stack ? abs(ring(i) - ring(j)) <= 1 : abs(i - j) <= c.band; };
    for (int i = 0; i < n; i++) {
      v[(size_t)i] = u(rng);
      for (int j = 0; j < n; j++)
        if (coupled(i, j)) M[(size_t)i * n + j] = i == j ? 3 + u(rng) : u(rng);
    }
    if (c.zeroPivot) M[(size_t)3 * n + 3] = 0;
    if (c.unitPivot) M[0] = 1;
    const bool special = c.special != 0 || signbit(c.special);
    if (special && !c.stack) M[(size_t)2 * n + 1] = M[(size_t)1 * n + 2] = c.special;
    if (special && c.stack) M[(size_t)(n - 1) * n] = M[(size_t)n - 1] = c.special;
    std::vector<float> refM = M, refV = v, x((size_t)n), refX((size_t)n);
    ReferenceEliminate(refM, refV, n);
    bcLCPSolve(refM.data(), refV.data(), refX.data(), n);
    std::vector<float> steppedM = M, steppedV = v;
    for (int k = 0; k < n; k++) bcGaussianEliminate(steppedM.data(), steppedV.data(), n, k, 1);
    bcLCPSolveGE(M.data(), v.data(), x.data(), n);
    for (int i = 0; i < n; i++) {
      EXPECT_TRUE(SameBits(x[(size_t)i], refX[(size_t)i])) << "answer " << i;
      EXPECT_TRUE(SameBits(v[(size_t)i], refV[(size_t)i])) << "right-hand side " << i;
      EXPECT_TRUE(SameBits(steppedV[(size_t)i], refV[(size_t)i])) << "stepped right-hand side " << i;
      for (int j = 0; j < n; j++) {
        EXPECT_EQ(M[(size_t)i * n + j], i == j ? 1.0f : 0.0f) << "entry " << i << ", " << j;
        EXPECT_EQ(steppedM[(size_t)i * n + j], i == j ? 1.0f : 0.0f) << "stepped entry " << i << ", " << j;
      }
    }
  }
}

TEST_F(Solvers, TheBaseAndTheWideEliminationAgreeToTheBit) {
  // The elimination's wider version (AVX) takes two groups of four entries as one of eight; where the
  // CPU has it, both versions must leave every entry and right-hand side with the same bits, at every
  // span length (groups of one to three and odd lengths), over whole and stepped eliminations, with
  // zero and unit pivots and infinite and NaN entries.
  const BandCase cases[] = {
      {"band 1", 9, 1, 0, false, false},     {"band 3", 17, 3, 0, false, false},
      {"band 5", 23, 5, 0, false, false},    {"band 7", 40, 7, 0, false, false},
      {"dense", 13, 13, 0, false, false},    {"zero pivot", 21, 5, 0, true, false},
      {"unit pivot", 21, 5, 0, false, true}, {"infinite entry", 19, 6, INFINITY, false, false},
      {"NaN entry", 19, 6, NAN, false, false}, {"negative zero", 19, 6, -0.0f, false, false},
  };
  const int wide = bcSetEliminationBaseVectors(0);
  if (!wide) GTEST_SKIP() << "the CPU has no AVX";
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1);
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.n;
    std::vector<float> M((size_t)n * n, 0.0f), v((size_t)n);
    for (int i = 0; i < n; i++) {
      v[(size_t)i] = u(rng);
      DrawBandRow(c, i, &M, rng, u);
    }
    if (c.zeroPivot) M[(size_t)4 * n + 4] = 0;
    if (c.unitPivot) M[0] = 1;
    if (c.special != 0 || signbit(c.special)) M[(size_t)2 * n + 1] = M[(size_t)1 * n + 2] = c.special;
    for (int stepped = 0; stepped < 2; stepped++) {
      std::vector<float> results[2][2];
      for (int base = 0; base < 2; base++) {
        bcSetEliminationBaseVectors(base);
        std::vector<float> m = M, w = v;
        if (stepped)
          for (int k = 0; k < n; k++) bcGaussianEliminate(m.data(), w.data(), n, k, 1);
        else
          bcGaussianEliminate(m.data(), w.data(), n, 0, n);
        results[base][0] = m, results[base][1] = w;
      }
      bcSetEliminationBaseVectors(0);
      EXPECT_EQ(memcmp(results[0][0].data(), results[1][0].data(), M.size() * sizeof(float)), 0)
          << (stepped ? "stepped " : "") << "entries";
      EXPECT_EQ(memcmp(results[0][1].data(), results[1][1].data(), v.size() * sizeof(float)), 0)
          << (stepped ? "stepped " : "") << "right-hand sides";
    }
  }
}

TEST_F(Solvers, MatricesEliminatedALaneEachTakeTheBitsOfEliminatingEachAlone) {
  // Eight matrices of one size eliminated together, one to a vector lane: each lane's right-hand side
  // must get the bits of eliminating its matrix alone, its small pivots the rows that elimination marks,
  // in the base, the AVX and (where the CPU has it) the AVX-512 version, with the lanes' bands (and so their spans and column ends) all
  // different, and zero, unit and negative-zero entries in some; an infinite or NaN entry in any lane
  // is reported, as the lanes could then differ.
  constexpr int n = 23, L = BCELIMINATION_LANES;
  struct LaneCase {
    const char* name;
    int band;
    bool zeroPivot, unitPivot, negativeZero;
  };
  const LaneCase mixed[L] = {
      {"band 1", 1, false, false, false},    {"band 3", 3, false, false, false},
      {"band 7", 7, false, false, false},    {"dense", n, false, false, false},
      {"zero pivot", 5, true, false, false}, {"unit pivot", 5, false, true, false},
      {"negative zero", 6, false, false, true}, {"band 2", 2, false, false, false},
  };
  // Narrow bands: the pivot rows' spans and the columns' ends stop short of the matrix's last column
  // and row, past zeros, but where an entry far from the band reaches them.
  const LaneCase narrow[L] = {
      {"band 1", 1, false, false, false}, {"band 2", 2, false, false, false}, {"band 3", 3, false, false, false},
      {"band 4", 4, false, false, false}, {"band 1", 1, false, false, false}, {"band 2", 2, false, false, false},
      {"band 5", 5, false, false, false}, {"band 3", 3, false, false, false},
  };
  const float oddEntries[] = {0, INFINITY, NAN};
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> u(-1, 1);
  const bool has512 = bcol::wide512;
  // 0: the widest the CPU has; 1: the base vectors; 2: AVX without the AVX-512 copy.
  for (int form = 0; form < 3; form++) {
    bcSetEliminationBaseVectors(form == 1);
    bcol::wide512 = form == 0 && has512;
    for (const LaneCase* lanes : {mixed, narrow}) {
      for (float odd : oddEntries) {
        SCOPED_TRACE(lanes == mixed ? "mixed bands" : "narrow bands");
        SCOPED_TRACE(form == 1 ? "base" : form == 2 ? "AVX" : "widest");
        SCOPED_TRACE(odd);
        std::vector<float> M[L], v[L];
        for (int l = 0; l < L; l++) {
          const LaneCase& c = lanes[l];
          const BandCase band = {c.name, n, c.band, 0, false, false};
          M[l].assign((size_t)n * n, 0.0f), v[l].resize((size_t)n);
          for (int i = 0; i < n; i++) {
            v[l][(size_t)i] = u(rng);
            DrawBandRow(band, i, &M[l], rng, u);
          }
          if (c.zeroPivot) M[l][0] = 0;  // the first pivot: still 0 when its turn comes
          if (c.unitPivot) M[l][0] = 1;
          if (c.negativeZero) M[l][(size_t)2 * n + 1] = M[l][(size_t)1 * n + 2] = -0.0f;
          // Beside the narrow bands, row l reaches the last column and the last row column l, with zeros
          // between.
          if (lanes == narrow) M[l][(size_t)l * n + n - 1] = M[l][(size_t)(n - 1) * n + l] = u(rng);
        }
        if (odd != 0) M[5][(size_t)2 * n + 1] = odd;
        std::vector<float> together((size_t)n * n * L), rhs((size_t)n * L);
        for (int l = 0; l < L; l++)
          for (int e = 0; e < n * n; e++) together[(size_t)e * L + l] = M[l][(size_t)e];
        for (int l = 0; l < L; l++)
          for (int i = 0; i < n; i++) rhs[(size_t)i * L + l] = v[l][(size_t)i];
        std::vector<unsigned char> small((size_t)n, 0xFF);
        const int finite = bcGaussianEliminateLanes(together.data(), rhs.data(), n, small.data());
        if (odd != 0) {
          EXPECT_EQ(finite, 0) << "an entry not finite is reported";
          continue;
        }
        ASSERT_EQ(finite, 1);
        for (int l = 0; l < L; l++) {
          SCOPED_TRACE(lanes[l].name);
          _TBSimulation sim;
          memset(&sim, 0, sizeof(sim));
          std::vector<int> marks((size_t)n, 0);
          sim.ignore = marks.data();
          bcConstraintSetSimulation(&sim);
          std::vector<float> alone = M[l], b = v[l];
          bcGaussianEliminate(alone.data(), b.data(), n, 0, n);
          bcConstraintSetSimulation(nullptr);
          for (int i = 0; i < n; i++) {
            const float got = rhs[(size_t)i * L + l];
            EXPECT_TRUE(SameBits(got, b[(size_t)i]))
                << "right-hand side " << i << ": " << got << " against " << b[(size_t)i];
            EXPECT_EQ((small[(size_t)i] >> l) & 1, marks[(size_t)i] == 2 ? 1 : 0) << "pivot " << i;
            for (int j = 0; j < n; j++)
              EXPECT_EQ(together[((size_t)i * n + j) * L + l], i == j ? 1.0f : 0.0f)
                  << "entry " << i << ", " << j;
          }
          if (lanes[l].zeroPivot) {
            EXPECT_EQ(marks[0], 2);
          }
        }
      }
    }
  }
  bcSetEliminationBaseVectors(0);
  bcol::wide512 = has512;
}

TEST_F(Solvers, ASecondRightHandSideOfTheKeptMatrixTakesTheBitsOfAFreshElimination) {
  // The impulse level of a group solves the matrix the force level eliminated: the kept row operations
  // must give it the bits of eliminating the matrix anew, at any band and with zero, unit, infinite and
  // NaN entries, marking the same rows for a pivot too small; another matrix (one entry's sign of zero
  // differing, or another size) is not solved with them.
  const BandCase cases[] = {
      {"one by one", 1, 0, 0, false, false}, {"band 1", 9, 1, 0, false, false},
      {"band 3", 17, 3, 0, false, false},    {"dense", 13, 13, 0, false, false},
      {"zero pivot", 21, 5, 0, true, false}, {"unit pivot", 21, 5, 0, false, true},
      {"infinite entry", 19, 6, INFINITY, false, false}, {"NaN entry", 19, 6, NAN, false, false},
  };
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> u(-1, 1);
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.n;
    std::vector<float> M((size_t)n * n, 0.0f), first((size_t)n), second((size_t)n);
    for (int i = 0; i < n; i++) {
      first[(size_t)i] = u(rng), second[(size_t)i] = u(rng);
      DrawBandRow(c, i, &M, rng, u);
    }
    if (c.zeroPivot) M[0] = 0;  // the first pivot: still 0 when its turn comes
    if (c.unitPivot) M[0] = 1;
    if (c.special != 0) M[(size_t)2 * n + 1] = M[(size_t)1 * n + 2] = c.special;
    _TBSimulation sim;
    memset(&sim, 0, sizeof(sim));
    std::vector<int> freshMarks((size_t)n, 0), againMarks((size_t)n, 0);
    // The fresh elimination of the second right-hand side.
    std::vector<float> freshM = M, freshB = second, freshX((size_t)n);
    sim.ignore = freshMarks.data();
    bcConstraintSetSimulation(&sim);
    bcLCPSolveGE(freshM.data(), freshB.data(), freshX.data(), n);
    // The first right-hand side eliminated and kept, then the second solved again.
    std::vector<float> keptM = M, b = first, x((size_t)n);
    bcLCPSolveGEKept(keptM.data(), b.data(), x.data(), n);
    sim.ignore = againMarks.data();
    std::vector<float> again = second, againX((size_t)n);
    EXPECT_EQ(bcLCPSolveGEAgain(M.data(), again.data(), againX.data(), n), 1);
    bcConstraintSetSimulation(nullptr);
    EXPECT_EQ(memcmp(againX.data(), freshX.data(), (size_t)n * sizeof(float)), 0) << "answers";
    EXPECT_EQ(memcmp(again.data(), freshB.data(), (size_t)n * sizeof(float)), 0) << "right-hand sides";
    EXPECT_EQ(againMarks, freshMarks) << "rows marked";
    if (c.zeroPivot) {
      EXPECT_EQ(againMarks[0], 2);
    }
    // Another matrix is left to a fresh elimination.
    std::vector<float> other = M;
    other[(size_t)n * n - 1] = -other[(size_t)n * n - 1];
    if (other[(size_t)n * n - 1] == 0) other[(size_t)n * n - 1] = -0.0f;
    std::vector<float> untouched = second;
    EXPECT_EQ(bcLCPSolveGEAgain(other.data(), untouched.data(), againX.data(), n), 0);
    EXPECT_EQ(untouched, second) << "nothing done";
    if (n > 1) {
      EXPECT_EQ(bcLCPSolveGEAgain(M.data(), untouched.data(), againX.data(), n - 1), 0) << "another size";
    }
  }
}

TEST_F(Solvers, GaussSeidelIterations) {
  // A diagonal system converges in one iteration; a coupled one shows how many ran.
  float A[4] = {2, 1, 1, 2}, b[2] = {3, 3}, inv[2] = {0.5f, 0.5f};
  auto run = [&](int iterations, float epsilon) {
    float x[2];
    bcLCPIterativeSolveGS(A, b, x, inv, 2, epsilon, iterations, false);
    return x[0];
  };
  // By hand: start (1.5, 1.5); each iteration x0 = (3 - x1)/2, x1 = (3 - x0)/2.
  float x0 = 1.5f, x1 = 1.5f;
  for (int i = 0; i < 3; i++) x0 = (3 - x1) * 0.5f, x1 = (3 - x0) * 0.5f;
  EXPECT_FLOAT_EQ(run(0, 0), x0) << "iterations 0 runs three";
  float y0 = 1.5f, y1 = 1.5f;
  for (int i = 0; i < 10; i++) y0 = (3 - y1) * 0.5f, y1 = (3 - y0) * 0.5f;
  EXPECT_FLOAT_EQ(run(10, 0), y0) << "epsilon 0 runs every iteration";
  y0 = 1.5f, y1 = 1.5f;
  y0 = (3 - y1) * 0.5f, y1 = (3 - y0) * 0.5f;
  EXPECT_FLOAT_EQ(run(10, 1.0f), y0) << "a loose epsilon stops after the first";
}

TEST_F(Solvers, TheSearchForADisobeyedRowPassesOverRowsSetAside) {
  // Unilateral rows, a row disobeying where its a is below -epsilon. Rows marked 1 are asked only
  // after every free row obeys, and are then freed (up to the row found); rows marked 2 are never
  // asked and stay marked.
  struct Case {
    const char* name;
    float a[4];
    int ignore[4];
    int dir, problem;
    int after[4];
  } cases[] = {
      {"all obey", {0, 1, 0, 2}, {0, 1, 2, 1}, 0, -1, {0, 0, 2, 0}},
      {"a free row first", {0, -1, 0, -1}, {0, 1, 2, 0}, 1, 3, {0, 1, 2, 0}},
      {"a free row before a set-aside one", {-1, -1, 0, 0}, {0, 1, 0, 0}, 1, 0, {0, 1, 0, 0}},
      {"a set-aside row when the free rows obey", {0, 0, 0, -1}, {1, 0, 2, 1}, 1, 3, {0, 0, 2, 0}},
      {"the first set-aside row found", {0, -1, 0, -1}, {0, 1, 0, 1}, 1, 1, {0, 0, 0, 1}},
      {"a row marked 2 is never asked", {0, 0, -1, 0}, {0, 0, 2, 1}, 0, -1, {0, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float a[4], f[4] = {0, 0, 0, 0}, friction[4] = {0, 0, 0, 0};
    int ignore[4], clamped[4] = {0, 0, 0, 0}, flags[4], problem = -1;
    for (int i = 0; i < 4; i++) a[i] = c.a[i], ignore[i] = c.ignore[i], flags[i] = BCONSTRAINT_UNILATERAL;
    EXPECT_EQ(areThereAnyDisobeyedConstraints(a, f, friction, 4, &problem, clamped, ignore, flags), c.dir);
    if (c.dir != 0) {
      EXPECT_EQ(problem, c.problem);
    }
    for (int i = 0; i < 4; i++) EXPECT_EQ(ignore[i], c.after[i]) << "row " << i;
  }
}

TEST_F(Solvers, TheSearchAndTheRowStatesAgreeWithTheRowByRowRulesOverMixedRows) {
  // Rows of every kind in any order, counts that leave a few rows over a multiple of four, values at
  // and around epsilon and NaN: the search's way, its row and the marks it frees follow the rules row
  // by row (isThisConstraintsDisobeyed), and the solver's first states follow its kind's rule.
  const float eps = constraintEpsilon, nan = NAN;
  const float values[] = {0, eps, -eps, eps * 0.5f, -eps * 0.5f, eps * 2, -eps * 2, 1, -1, nan};
  const int kinds[] = {BCONSTRAINT_UNILATERAL, BCONSTRAINT_EQUALITY, BCONSTRAINT_FRICTION,
                       BCONSTRAINT_EQUALITY | BCONSTRAINT_FRICTION, BCONSTRAINT_UNILATERAL | BCONSTRAINT_JOINT, 0};
  const int states[] = {0, 1, 3, 4, 5, 6};
  std::mt19937 rng(11);
  auto pick = [&rng](int count) { return (int)(rng() % (unsigned)count); };
  for (int n : {1, 3, 4, 5, 8, 11, 13}) {
    for (int trial = 0; trial < 300; trial++) {
      SCOPED_TRACE(testing::Message() << "n " << n << " trial " << trial);
      // Mostly rows of one kind, as a world's groups are, so that whole fours take the wide tests.
      const int usual = pick(2);
      std::vector<float> a(n), f(n), friction(n);
      std::vector<int> flags(n), ignore(n), clamped(n);
      for (int i = 0; i < n; i++) {
        flags[i] = pick(4) ? kinds[usual] : kinds[pick(6)];
        a[i] = values[pick(10)], f[i] = values[pick(10)], friction[i] = pick(2) ? 0.5f : 1.0f;
        ignore[i] = pick(3) ? 0 : pick(3), clamped[i] = states[pick(6)];
      }
      // The rules row by row.
      std::vector<int> expectIgnore = ignore;
      int expectDir = 0, expectProblem = -1;
      for (int i = 0; i < n && !expectDir; i++)
        if (ignore[i] == 0 && (expectDir = isThisConstraintsDisobeyed(a.data(), f.data(), friction.data(),
                                                                      clamped.data(), i, flags.data())))
          expectProblem = i;
      for (int i = 0; i < n && !expectDir; i++) {
        if (expectIgnore[i] == 0 || expectIgnore[i] == 2) continue;
        expectIgnore[i] = 0;
        if ((expectDir = isThisConstraintsDisobeyed(a.data(), f.data(), friction.data(), clamped.data(), i,
                                                    flags.data())))
          expectProblem = i;
      }
      std::vector<int> got = ignore;
      int problem = -1;
      EXPECT_EQ(areThereAnyDisobeyedConstraints(a.data(), f.data(), friction.data(), n, &problem, clamped.data(),
                                                got.data(), flags.data()),
                expectDir);
      EXPECT_EQ(problem, expectProblem);
      EXPECT_EQ(got, expectIgnore);
      // The solver's first states; where no row then disobeys it returns with them.
      std::vector<int> expectStates(n);
      for (int i = 0; i < n; i++)
        expectStates[i] = (flags[i] & BCONSTRAINT_EQUALITY) ? (fabsf(a[i]) <= eps ? 1 : 0)
                          : (flags[i] & BCONSTRAINT_FRICTION) ? (fabsf(f[i]) > eps ? 6 : 3)
                                                              : (fabsf(f[i]) > eps ? 1 : 0);
      int none = 0;
      for (int i = 0; i < n && !none; i++)
        none = isThisConstraintsDisobeyed(a.data(), f.data(), friction.data(), expectStates.data(), i, flags.data());
      if (none != 0) continue;
      Solver s(n);
      s.flags = flags, s.ignore = ignore, s.friction = friction;
      std::vector<float> A((size_t)n * n, 0.0f);
      EXPECT_EQ(s.Solve(A.data(), f.data(), a.data()), 0);
      EXPECT_EQ(s.clamped, expectStates);
    }
  }
}

TEST_F(Solvers, RowsThatObeyAreLeftAlone) {
  Solver s(2);
  s.flags = {BCONSTRAINT_EQUALITY, BCONSTRAINT_UNILATERAL};
  float A[4] = {1, 0, 0, 1}, f[2] = {0.5f, 0}, a[2] = {0, 3};
  EXPECT_EQ(s.Solve(A, f, a), 0);
  EXPECT_EQ(f[0], 0.5f);
  EXPECT_EQ(f[1], 0);
  EXPECT_EQ(a[1], 3);
}

TEST_F(Solvers, APullingContactLetsGo) {
  Solver s(1);
  s.flags = {BCONSTRAINT_UNILATERAL};
  float A[1] = {1}, f[1] = {-2}, a[1] = {0};
  EXPECT_EQ(s.Solve(A, f, a), 0);
  EXPECT_FLOAT_EQ(f[0], 0);
  EXPECT_FLOAT_EQ(a[0], 2);
  EXPECT_EQ(s.clamped[0], 0);
}

TEST_F(Solvers, TheStepLimitStopsAnUnsolvableRow) {
  // An equality row that no force can move: every step is unbounded and the search finds it again.
  Solver s(1);
  s.flags = {BCONSTRAINT_EQUALITY};
  float A[1] = {0}, f[1] = {0}, a[1] = {1};
  EXPECT_NE(s.Solve(A, f, a), 0);
  EXPECT_FLOAT_EQ(a[0], 1);
}

TEST_F(Solvers, ASingularPivotMarksTheConstraintRow) {
  // Rows 0 and 2 are held and row 1 drives: the packed sub-matrix [[1, 0], [0, 0]] has its singular
  // pivot in packed row 1, which stands for constraint row 2.
  Solver s(3);
  s.flags = {BCONSTRAINT_EQUALITY, BCONSTRAINT_EQUALITY, BCONSTRAINT_EQUALITY};
  float A[9] = {1, 0.5f, 0, 0.5f, 1, 0, 0, 0, 0}, f[3] = {0, 0, 0}, a[3] = {0, 1, 0};
  _TBSimulation sim;
  memset(&sim, 0, sizeof(sim));
  sim.ignore = s.ignore.data();
  bcConstraintSetSimulation(&sim);
  s.Solve(A, f, a);
  bcConstraintSetSimulation(nullptr);
  EXPECT_EQ(s.ignore[2], 2);
  EXPECT_NE(s.ignore[1], 2);
  EXPECT_NEAR(a[1], 0, 0.01f);
}

/// A random symmetric positive definite n x n matrix: B B^T + n I.
std::vector<float> RandomSPD(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> B(n * n), A(n * n);
  for (float& e : B) e = u(rng);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      float s = 0;
      for (int k = 0; k < n; k++) s += B[i * n + k] * B[j * n + k];
      A[i * n + j] = s + (i == j ? (float)n * 0.5f + 1 : 0);
    }
  return A;
}

TEST_F(Solvers, RandomMixedSystemsMeetTheComplementarityConditions) {
  constraintEpsilon = 0.001f;
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> u(-2, 2);
  const float tol = 0.01f;
  int solved = 0;
  for (int trial = 0; trial < 200; trial++) {
    const int n = 2 + trial % 11;
    SCOPED_TRACE(trial);
    std::vector<float> A = RandomSPD(rng, n), Ain = A, b(n), f(n, 0), a(n);
    Solver s(n);
    for (int i = 0; i < n; i++) {
      b[i] = u(rng);
      a[i] = b[i];
      s.flags[i] = (rng() % 3 == 0) ? BCONSTRAINT_EQUALITY : BCONSTRAINT_UNILATERAL;
    }
    if (s.Solve(Ain.data(), f.data(), a.data()) != 0) continue;
    solved++;
    for (int i = 0; i < n; i++) {
      // a stays consistent with f.
      float expect = b[i];
      for (int j = 0; j < n; j++) expect += A[i * n + j] * f[j];
      EXPECT_NEAR(a[i], expect, tol * 10);
      if (s.flags[i] & BCONSTRAINT_EQUALITY) {
        EXPECT_NEAR(a[i], 0, tol);
      } else {
        EXPECT_GE(f[i], -tol);
        EXPECT_GE(a[i], -tol);
        EXPECT_NEAR(f[i] * a[i], 0, tol);
      }
    }
  }
  EXPECT_GE(solved, 190) << "the pivoting solver finishes well within its step limit on these";
}

TEST_F(Solvers, RandomSystemsWithFrictionKeepFrictionWithinItsBounds) {
  constraintEpsilon = 0.001f;
  std::mt19937 rng(4321);
  std::uniform_real_distribution<float> u(-2, 2);
  const float tol = 0.01f;
  int solved = 0, trials = 0;
  for (int useCoupling : {0, 1}) {
    useFriction = useCoupling;
    for (int trial = 0; trial < 100; trial++, trials++) {
      const int n = 2 + trial % 11;
      SCOPED_TRACE(trial);
      std::vector<float> A = RandomSPD(rng, n), Ain = A, b(n), f(n, 0), a(n);
      Solver s(n);
      for (int i = 0; i < n; i++) {
        b[i] = u(rng);
        a[i] = b[i];
        const bool afterNormal = i > 0 && (s.flags[i - 1] & BCONSTRAINT_UNILATERAL);
        s.flags[i] = afterNormal && rng() % 2 ? BCONSTRAINT_FRICTION
                     : rng() % 3 == 0         ? BCONSTRAINT_EQUALITY
                                              : BCONSTRAINT_UNILATERAL;
        s.friction[i] = 0.5f;
      }
      if (s.Solve(Ain.data(), f.data(), a.data()) != 0) continue;
      solved++;
      for (int i = 0; i < n; i++) {
        if (s.flags[i] & BCONSTRAINT_EQUALITY) {
          EXPECT_NEAR(a[i], 0, tol);
        } else if (s.flags[i] & BCONSTRAINT_UNILATERAL) {
          EXPECT_GE(f[i], -tol);
          EXPECT_GE(a[i], -tol);
          EXPECT_NEAR(f[i] * a[i], 0, tol);
        } else {
          EXPECT_LE(fabsf(f[i]), 0.5f * fmaxf(f[i - 1], 0) + tol);
        }
      }
    }
  }
  useFriction = 0;
  EXPECT_GE(solved, trials * 4 / 5) << "most finish within the step limit";
}

TEST_F(Solvers, GaussSeidelAgreesWithEliminationOnEqualitySystems) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int n = 2; n <= 12; n++) {
    SCOPED_TRACE(n);
    std::vector<float> A = RandomSPD(rng, n), R = A, b(n), b2(n), x(n), y(n), inv(n);
    for (int i = 0; i < n; i++) b[i] = b2[i] = u(rng), inv[i] = 1.0f / A[i * n + i];
    bcLCPSolveGE(R.data(), b2.data(), x.data(), n);
    bcLCPIterativeSolveGS(A.data(), b.data(), y.data(), inv.data(), n, 1e-6f, 500, false);
    for (int i = 0; i < n; i++) EXPECT_NEAR(x[i], y[i], 1e-3);
  }
}

}  // namespace
