// The hot maths operations beside the same operations written plainly, so that the ratio shows.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "bMaths/maths.h"

namespace {

// A linear congruential generator with a fixed seed. Each fixture makes its own, so within one
// build the rival benchmarks work on identical data.
struct Rng {
  unsigned int s = 12345;
  // Unsigned overflow supplies the modulus of 2^32. The top 24 bits are kept because a float holds
  // them exactly: s >> 8 = 8388608 gives the fraction 0.5, so Next(-3, 3) returns 0.
  float Next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) * (1.0f / 16777216.0f);
  }
};

// The last three draws lie between 0.5 and 2, clear of zero, so as scales beside a rotation they
// leave the matrix invertible, which the inverse benchmarks rely on.
void RandomAffine(TBMatrix m, Rng& rng) {
  TBMatrix r;
  bmVanillaMatXYZRotation(r, rng.Next(-3, 3), rng.Next(-1.5f, 1.5f), rng.Next(-3, 3));
  bmVanillaMatTransOrScale(m, rng.Next(-50, 50), rng.Next(-50, 50), rng.Next(-50, 50), r, rng.Next(0.5f, 2),
                           rng.Next(0.5f, 2), rng.Next(0.5f, 2));
}

// --- Plain versions: the textbook loops ---

void PlainMultiply(float dest[4][4], const float a[4][4], const float b[4][4]) {
  // dest = b . a, as the engine's product (b acts first).
  float t[4][4];
  // The product is built in t because callers may pass the same array as dest and b, as
  // BM_MatMultiply44_Plain does. Writing straight to dest would spoil rows still to be read.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float s = 0.0f;
      for (int k = 0; k < 4; k++) s += b[i][k] * a[k][j];
      t[i][j] = s;
    }
  memcpy(dest, t, sizeof t);
}

// Treats v as a row vector, so row 3 of m is the translation, scaled by v[3]. With an identity
// whose row 3 is (5, 0, 0, 1), the point (1, 2, 3, 1) becomes (6, 2, 3, 1). The local r lets dest
// be v itself.
void PlainTransform(float* dest, const float m[4][4], const float* v) {
  float r[4];
  for (int j = 0; j < 4; j++) {
    float s = 0.0f;
    for (int k = 0; k < 4; k++) s += v[k] * m[k][j];
    r[j] = s;
  }
  memcpy(dest, r, sizeof r);
}

// Gauss-Jordan elimination with partial pivoting over the whole 4 x 4 matrix.
int PlainInverse(float dest[4][4], const float in[4][4]) {
  // The left half starts as the input and the right half as the identity. Row operations that turn
  // the left half into the identity turn the right half into the inverse.
  float a[4][8];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) a[i][j] = in[i][j], a[i][j + 4] = i == j ? 1.0f : 0.0f;
  for (int c = 0; c < 4; c++) {
    int p = c;
    // Only rows from c downwards are candidates, since those above already hold finished pivots.
    // Taking the largest magnitude keeps the division below from magnifying rounding errors.
    for (int r = c + 1; r < 4; r++)
      if (fabsf(a[r][c]) > fabsf(a[p][c])) p = r;
    // No usable pivot means a singular matrix: the result is 0 and dest is left untouched. The
    // test is for exact zero, so a nearly singular matrix still goes through.
    if (a[p][c] == 0.0f) return 0;
    for (int j = 0; j < 8; j++) {
      const float t = a[c][j];
      a[c][j] = a[p][j];
      a[p][j] = t;
    }
    // Taken before the loop, because the loop itself turns a[c][c] into 1.
    const float inv = 1.0f / a[c][c];
    for (int j = 0; j < 8; j++) a[c][j] *= inv;
    for (int r = 0; r < 4; r++)
      if (r != c) {
        // Copied first, since the step at j == c sets a[r][c] to zero and the later columns still
        // need the old factor.
        const float f = a[r][c];
        for (int j = 0; j < 8; j++) a[r][j] -= f * a[c][j];
      }
  }
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) dest[i][j] = a[i][j + 4];
  return 1;
}

void PlainSlerp(float* dest, const float* a, const float* b, float t) {
  float c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  float bb[4] = {b[0], b[1], b[2], b[3]};
  // A quaternion and its negative are the same rotation, so a negative dot product is flipped to
  // take the shorter arc: c = -0.5 becomes 0.5, an angle of 60 degrees instead of 120.
  if (c < 0.0f) {
    c = -c;
    for (float& x : bb) x = -x;
  }
  float k0 = 1.0f - t, k1 = t;
  // Nearly equal quaternions keep the linear weights, as sinf(w) would be close to zero. The test
  // also keeps a dot product rounded above 1 away from acosf. For c = 0.5 and t = 0.5 both weights
  // are sin 30 / sin 60, about 0.577.
  if (c < 0.99999f) {
    const float w = acosf(c), s = sinf(w);
    k0 = sinf((1.0f - t) * w) / s;
    k1 = sinf(t * w) / s;
  }
  for (int i = 0; i < 4; i++) dest[i] = k0 * a[i] + k1 * bb[i];
}

// --- Matrix multiply ---

struct MatrixSet {
  std::vector<float> data;
  explicit MatrixSet(int n) : data(16 * n) {
    Rng rng;
    for (int i = 0; i < n; i++) RandomAffine((float(*)[4])&data[16 * i], rng);
  }
  // The pointer looks into data, so it is good only while the set lives, and i must be below the n
  // given to the constructor.
  float (*Get(int i))[4] { return (float(*)[4])&data[16 * i]; }
};

constexpr int kMatrices = 256;

void BM_MatMultiply44_GC(benchmark::State& state) {
  MatrixSet set(kMatrices);
  TBMatrix acc;
  memcpy(acc, bIdentityMatrix, sizeof acc);
  for (auto _ : state) {
    // Each product is an input of the next, so this times a dependent chain and not independent
    // multiplies that the processor could overlap.
    for (int i = 0; i < kMatrices; i++) bmGCMatMultiply44(acc, set.Get(i), acc);
    benchmark::DoNotOptimize(acc);
    // Back to the identity for each pass. A product carried on over thousands of scaled matrices
    // would drift out of the float range, and the timing would then depend on the iteration count.
    memcpy(acc, bIdentityMatrix, sizeof acc);
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatMultiply44_GC);

void BM_MatMultiply44_Unaligned(benchmark::State& state) {
  MatrixSet set(kMatrices);
  TBMatrix acc, next;
  memcpy(acc, bIdentityMatrix, sizeof acc);
  for (auto _ : state) {
    for (int i = 0; i < kMatrices; i++) {
      // The result goes to a second matrix and is copied back, so the figure includes one matrix
      // copy per product, as PlainMultiply's does.
      bmVanillaMatMultiplyUnaligned44(next, set.Get(i), acc);
      memcpy(acc, next, sizeof acc);
    }
    benchmark::DoNotOptimize(acc);
    memcpy(acc, bIdentityMatrix, sizeof acc);
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatMultiply44_Unaligned);

void BM_MatMultiply44_Plain(benchmark::State& state) {
  MatrixSet set(kMatrices);
  float acc[4][4];
  memcpy(acc, bIdentityMatrix, sizeof acc);
  for (auto _ : state) {
    for (int i = 0; i < kMatrices; i++) PlainMultiply(acc, set.Get(i), acc);
    benchmark::DoNotOptimize(acc);
    memcpy(acc, bIdentityMatrix, sizeof acc);
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatMultiply44_Plain);

// --- Batch vector transform ---

struct PointBatch {
  std::vector<float> in, out;
  TBMatrix m;
  explicit PointBatch(int n) : in(4 * n), out(4 * n) {
    Rng rng;
    for (int i = 0; i < n; i++) {
      for (int k = 0; k < 3; k++) in[4 * i + k] = rng.Next(-100, 100);
      // With w = 1 the translation takes part in the transform.
      in[4 * i + 3] = 1.0f;
    }
    // Drawn after the points, so the matrix depends on n: the three rivals share it at one size,
    // but the two sizes use different ones.
    RandomAffine(m, rng);
  }
};

void BM_TransformBatch_GC(benchmark::State& state) {
  const int n = (int)state.range(0);
  PointBatch b(n);
  for (auto _ : state) {
    for (int i = 0; i < n; i++) bmGCMatMultiplyVector2(&b.out[4 * i], b.m, &b.in[4 * i]);
    benchmark::DoNotOptimize(b.out.data());
    // Together with the escaped pointer above, this makes the compiler treat the output as read,
    // so the stores can't be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// At 16 bytes a point, 1024 points take 16 KB each for input and output, and 16384 take 256 KB
// each, so the larger run leans more on the memory.
BENCHMARK(BM_TransformBatch_GC)->Arg(1024)->Arg(16384);

void BM_TransformBatch_Vanilla(benchmark::State& state) {
  const int n = (int)state.range(0);
  PointBatch b(n);
  for (auto _ : state) {
    for (int i = 0; i < n; i++) bmVanillaMatMultiplyVector2(&b.out[4 * i], b.m, &b.in[4 * i]);
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TransformBatch_Vanilla)->Arg(1024)->Arg(16384);

void BM_TransformBatch_Plain(benchmark::State& state) {
  const int n = (int)state.range(0);
  PointBatch b(n);
  for (auto _ : state) {
    for (int i = 0; i < n; i++) PlainTransform(&b.out[4 * i], b.m, &b.in[4 * i]);
    benchmark::DoNotOptimize(b.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TransformBatch_Plain)->Arg(1024)->Arg(16384);

// --- Quaternion slerp ---

struct QuatPairs {
  std::vector<float> a, b;
  explicit QuatPairs(int n) : a(4 * n), b(4 * n) {
    Rng rng;
    for (int i = 0; i < n; i++) {
      bmVanillaEulerToQuatXYZ(&a[4 * i], rng.Next(-3, 3), rng.Next(-1.5f, 1.5f), rng.Next(-3, 3));
      bmVanillaEulerToQuatXYZ(&b[4 * i], rng.Next(-3, 3), rng.Next(-1.5f, 1.5f), rng.Next(-3, 3));
    }
  }
};

constexpr int kQuats = 1024;

// The function is a template argument, so the callee is known at compile time and may be inlined.
// Every candidate must have exactly this signature.
template <void (*Fn)(float*, const float*, const float*, float)>
void BM_Slerp(benchmark::State& state) {
  QuatPairs q(kQuats);
  float r[4];
  float t = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < kQuats; i++) {
      Fn(r, &q.a[4 * i], &q.b[4 * i], t);
      benchmark::DoNotOptimize(r);
    }
    // All pairs of a pass share one t, which moves on between passes and returns to 0 after
    // passing 0.95, so it never goes noticeably above 1.
    t = t > 0.95f ? 0.0f : t + 0.05f;
  }
  state.SetItemsProcessed(state.iterations() * kQuats);
}
BENCHMARK(BM_Slerp<bmVanillaQuatSlerp>)->Name("BM_QuatSlerp");
BENCHMARK(BM_Slerp<bmVanillaQuatSlerpApprox>)->Name("BM_QuatSlerpApprox");
BENCHMARK(BM_Slerp<bmVanillaQuatLerp>)->Name("BM_QuatLerp");
BENCHMARK(BM_Slerp<PlainSlerp>)->Name("BM_QuatSlerp_Plain");

// --- Matrix inverse ---

void BM_MatInverse(benchmark::State& state) {
  MatrixSet set(kMatrices);
  TBMatrix inv;
  for (auto _ : state) {
    for (int i = 0; i < kMatrices; i++) {
      // The returned status is consumed too, so the work that decides it can't be optimised away.
      benchmark::DoNotOptimize(bmVanillaMatInverse(inv, set.Get(i)));
      benchmark::DoNotOptimize(inv);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatInverse);

void BM_MatInverseNonSingular(benchmark::State& state) {
  MatrixSet set(kMatrices);
  TBMatrix inv;
  for (auto _ : state) {
    for (int i = 0; i < kMatrices; i++) {
      // No status comes back here, so the input has to be invertible, as RandomAffine's matrices
      // are.
      bmVanillaMatInverseNonSingular(inv, set.Get(i));
      benchmark::DoNotOptimize(inv);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatInverseNonSingular);

void BM_MatInverse_Plain(benchmark::State& state) {
  MatrixSet set(kMatrices);
  float inv[4][4];
  for (auto _ : state) {
    for (int i = 0; i < kMatrices; i++) {
      benchmark::DoNotOptimize(PlainInverse(inv, set.Get(i)));
      benchmark::DoNotOptimize(inv);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatInverse_Plain);

}  // namespace

BENCHMARK_MAIN();
