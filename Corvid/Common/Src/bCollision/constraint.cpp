// The constraint solvers: elimination, substitution, Gauss-Seidel and the pivoting solver of mixed
// equality, unilateral and friction rows.
#include "bCollision/constraint.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include <vector>

#include "bCollision/simulationContact.h"
#include "colWide512.h"

float constraintEpsilon = 0.0001f;
int useFriction = 0;

namespace {

_TBSimulation* sim = nullptr;

/// While the pivoting solver eliminates its packed sub-matrix, the rows of that matrix stand for the
/// held constraint rows in index order; a singular pivot marks the constraint row, not the packed one.
struct PackedRows {
  const int* clamped;
  const int* ignore;
  int problem;
  int constraints;
};
const PackedRows* packed = nullptr;

inline bool Held(int state) { return state == 1 || state == 6; }

int ConstraintRowOf(int packedRow) {
  if (!packed) return packedRow;
  int r = 0;
  for (int i = 0; i < packed->constraints; i++) {
    if (i == packed->problem || packed->ignore[i] != 0 || !Held(packed->clamped[i])) continue;
    if (r++ == packedRow) return i;
  }
  return -1;
}

constexpr float kUndetermined = 3.4028235e38f;

}  // namespace

void bcConstraintSetSimulation(_TBSimulation* simulation) { sim = simulation; }
_TBSimulation* bcConstraintGetSimulation() { return sim; }

void colZero(float* matrix, int size, int pitch, int destCol) {
  for (int i = 0; i < size; i++) matrix[i * pitch + destCol] = 0.0f;
}

namespace {

// The row operations of the elimination, four entries at a time: each entry takes the same single
// multiply and subtract as one at a time, so the results are the same to the bit.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
  Float4 v;
  memcpy(&v, p, sizeof(v));
  return v;
}
inline void Store4(float* p, Float4 v) { memcpy(p, &v, sizeof(v)); }

// Eight entries at a time: only ever a local value, never passed or returned (which would depend on
// whether the function has AVX).
typedef float Float8 __attribute__((vector_size(32)));

/// row[t] *= factor for t in [0, count).
void ScaleRow(float* row, float factor, int count) {
  int t = 0;
  const Float4 f = {factor, factor, factor, factor};
  for (; t + 4 <= count; t += 4) Store4(row + t, Load4(row + t) * f);
  for (; t < count; t++) row[t] *= factor;
}

typedef float Float2 __attribute__((vector_size(8)));

/// other[t] -= c * row[t] for t in [0, count); the two rows do not overlap.
inline __attribute__((always_inline)) void SubtractScaledRow(float* __restrict other, const float* __restrict row,
                                                             float c, int count) {
  int t = 0;
  const Float4 f = {c, c, c, c};
  for (; t + 4 <= count; t += 4) Store4(other + t, Load4(other + t) - f * Load4(row + t));
  if (t + 2 <= count) {
    const Float2 f2 = {c, c};
    Float2 o, r;
    memcpy(&o, other + t, sizeof(o));
    memcpy(&r, row + t, sizeof(r));
    o = o - f2 * r;
    memcpy(other + t, &o, sizeof(o));
    t += 2;
  }
  if (t < count) other[t] -= c * row[t];
}

/// Whether x[0..count) are all 0 (either sign).
bool AllZero(const float* x, int count) {
  int t = 0;
  const Float4 zero = {0, 0, 0, 0};
  for (; t + 4 <= count; t += 4) {
    const auto differs = Load4(x + t) != zero;
    if (differs[0] | differs[1] | differs[2] | differs[3]) return false;
  }
  for (; t < count; t++)
    if (x[t] != 0.0f) return false;
  return true;
}

/// other[t] -= c * row[t] for t in [0, count), one entry at a time.
__attribute__((noinline)) void SubtractScaledRowSlowly(float* other, const float* row, float c, int count) {
  for (int t = 0; t < count; t++) other[t] -= c * row[t];
}

/// A matrix entry's bits: (bits << 1) is 0 for 0 of either sign.
inline uint32_t BitsOf(const float* entry) {
  uint32_t bits;
  memcpy(&bits, entry, sizeof(bits));
  return bits;
}

/// A matrix entry's bits, read apart from the entry as a float: the compiler would otherwise move the
/// float over from the bits, by a store and a load where a splat from the matrix is wanted.
inline uint32_t EntryBits(const float* entry) {
#if defined(__x86_64__) || defined(__i386__)
  uint32_t bits;
  __asm__("movl %1, %0" : "=r"(bits) : "m"(*entry));
  return bits;
#else
  return BitsOf(entry);
#endif
}

/// *entry in every lane. The wider version (AVX) splats it straight from the matrix, where the
/// compiler would load it and spread it over the lanes in two more instructions. Clang (which
/// builds only the fuzz targets) takes the plain form: it checks a vector operand's size against
/// the function's own target, not the AVX caller's it is inlined into.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
#define QF_SPLAT_FROM_MATRIX 1
#else
#define QF_SPLAT_FROM_MATRIX 0
#endif
template <bool Wide>
inline __attribute__((always_inline)) void Splat8(Float8& v, const float* entry) {
#if QF_SPLAT_FROM_MATRIX
  if (Wide) {
    __asm__("vbroadcastss %1, %0" : "=x"(v) : "m"(*entry));
    return;
  }
#endif
  const float e = *entry;
  v = Float8{e, e, e, e, e, e, e, e};
}
template <bool Wide>
inline __attribute__((always_inline)) Float4 Splat4(const float* entry) {
#if QF_SPLAT_FROM_MATRIX
  if (Wide) {
    Float4 v;
    __asm__("vbroadcastss %1, %0" : "=x"(v) : "m"(*entry));
    return v;
  }
#endif
  const float e = *entry;
  return Float4{e, e, e, e};
}

/// The pivot row's part that the other rows take: from column `from`, `count` entries.
struct PivotSpan {
  int from, count;
};

/// What an elimination does to its right-hand side, pivot by pivot: whether the pivot was too small
/// (its row marked), the factor its row took, and each other row's multiple of it. Another right-hand
/// side of the same matrix then takes the same operations in the same order, so it gets the bits it
/// would get from eliminating the matrix anew.
struct EliminationRecord {
  struct Pivot {
    float factor;
    bool small;
    int end;  // one past its last multiple
  };
  std::vector<Pivot> pivots;
  // Each multiple and the row that took it, pivot after pivot; room for every entry of the matrix is
  // made before the elimination, so taking one is two stores.
  std::vector<int> rows;
  std::vector<float> multiples;
  int taken = 0;
  std::vector<float> matrix;  // the matrix as it was before the elimination
  int size = -1;
  void EndPivot(float factor, bool small) { pivots.push_back({factor, small, taken}); }
};

/// Where a pivot's multiples go: the record's next free places, counted in a local while the pivot's
/// rows are taken (the record's own count, read back after every store to the matrix, could be any
/// float the stores wrote as far as the compiler knows).
struct RecordCursor {
  int* rows;
  float* multiples;
  int taken;
  explicit RecordCursor(EliminationRecord* r)
      : rows(r ? r->rows.data() : nullptr), multiples(r ? r->multiples.data() : nullptr), taken(r ? r->taken : 0) {}
  inline __attribute__((always_inline)) void Take(int row, float c) {
    rows[taken] = row;
    multiples[taken] = c;
    taken++;
  }
};
thread_local EliminationRecord kept;

/// Every row above the pivot and every row in [s + 1, end) with a non-zero entry c in column s takes c
/// times the pivot row's span (of Quads groups of four, or of any length where Quads is -1), that
/// entry is cleared and c times the pivot's right-hand side is taken from the row's. A row whose c is
/// infinite or NaN takes the fullCount entries after the pivot instead.
template <int Quads, bool Wide>
inline __attribute__((always_inline)) void EliminateRows(float* M, float* vec, int n, int s, int end, PivotSpan span,
                                                         int fullCount, RecordCursor* record) {
  const float* pivotRow = M + (size_t)s * n + span.from;
  const float* pivotFull = M + (size_t)s * n + s + 1;
  const float pivotValue = vec[s];
  const Float4 zero = {0, 0, 0, 0};
  const Float8 zero8 = {0, 0, 0, 0, 0, 0, 0, 0};
  // Two groups of four are taken as one of eight: one AVX operation in the wider version, two of
  // four in the base one.
  Float8 p01 = zero8;
  if (Quads >= 2) memcpy(&p01, pivotRow, sizeof(p01));
  const Float4 p0 = Quads == 1 ? Load4(pivotRow) : zero, p2 = Quads >= 3 ? Load4(pivotRow + 8) : zero;
  // One walk down the column from the top: the pivot's own entry (1) is 0 while it goes, so that its
  // row is passed over as a row without the column; a row's span over the pivot's column (a widened
  // one) is set to 0 there after all.
  float* const pivot = M + (size_t)s * n + s;
  *pivot = 0.0f;
  {
    int i = 0;
    float* entry = M + s;
    // Four rows a turn: the rows' operations are independent of each other, so only the loop's own
    // count and test are shared.
#pragma GCC unroll 4
    for (; i < end; i++, entry += n) {
      const uint32_t bits = EntryBits(entry);
      // (bits << 1) - 1 is below 0xFEFFFFFF for every finite value but 0 of either sign.
      if (__builtin_expect((bits << 1) - 1u < 0xFEFFFFFFu, 1)) {
        float* other = entry - s + span.from;
        // The multiple splat straight from the matrix; its first lane is the multiple itself.
        float c;
        if (Quads >= 2) {
          Float8 f8;
          Splat8<Wide>(f8, entry);
          Float8 o;
          memcpy(&o, other, sizeof(o));
          o -= f8 * p01;
          memcpy(other, &o, sizeof(o));
          const Float4 f = {f8[0], f8[1], f8[2], f8[3]};
          if (Quads >= 3) Store4(other + 8, Load4(other + 8) - f * p2);
          c = f8[0];
        } else if (Quads == 1) {
          const Float4 f = Splat4<Wide>(entry);
          Store4(other, Load4(other) - f * p0);
          c = f[0];
        } else {
          c = *entry;
          if (Quads < 0) SubtractScaledRow(other, pivotRow, c, span.count);
        }
        *entry = 0.0f;
        vec[i] -= c * pivotValue;
        if (record) record->Take(i, c);
      } else if ((bits & 0x7FFFFFFFu) != 0) {
        const float c = *entry;
        SubtractScaledRowSlowly(entry + 1, pivotFull, c, fullCount);  // infinite or NaN
        *entry = 0.0f;
        vec[i] -= c * pivotValue;
        if (record) record->Take(i, c);
      }
    }
  }
  *pivot = 1.0f;
}

/// One past the last row after s with a non-zero entry in column s (s + 1 where there is none),
/// passing over zeros four rows at a time.
inline int EndOfColumn(const float* M, int n, int s) {
  int end = n;
  const float* entry = M + (size_t)(end - 1) * n + s;
  while (end - 4 > s && ((BitsOf(entry) | BitsOf(entry - n) | BitsOf(entry - 2 * n) | BitsOf(entry - 3 * n)) << 1) == 0)
    end -= 4, entry -= 4 * n;
  while (end - 1 > s && (BitsOf(entry) << 1) == 0) end--, entry -= n;
  return end;
}

#if defined(__x86_64__) || defined(__i386__)
/// Which of row[0..4) are not 0 (either sign; NaN counts as not 0), as the low four bits.
inline int NonZeroMask(const float* row) { return _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(row), _mm_setzero_ps())); }
#endif

/// The last column after s where the row is not 0 (s where there is none), passing over zeros eight
/// at a time.
inline int LastNonZero(const float* row, int s, int n) {
  int j = n - 1;
#if defined(__x86_64__) || defined(__i386__)
  for (; j - 7 > s; j -= 8) {
    const int mask = NonZeroMask(row + j - 7) | NonZeroMask(row + j - 3) << 4;
    if (mask) return j - 7 + (31 - __builtin_clz((unsigned)mask));
  }
#endif
  while (j - 3 > s && ((BitsOf(row + j) | BitsOf(row + j - 1) | BitsOf(row + j - 2) | BitsOf(row + j - 3)) << 1) == 0)
    j -= 4;
  while (j > s && (BitsOf(row + j) << 1) == 0) j--;
  return j > s ? j : s;
}

/// The first column after s where the row is not 0, where the last such column is last (> s).
inline int FirstNonZero(const float* row, int s, int last) {
  int j = s + 1;
#if defined(__x86_64__) || defined(__i386__)
  for (; j + 7 <= last; j += 8) {
    const int mask = NonZeroMask(row + j) | NonZeroMask(row + j + 4) << 4;
    if (mask) return j + __builtin_ctz((unsigned)mask);
  }
#endif
  while (j < last && row[j] == 0.0f) j++;
  return j;
}

template <bool Wide>
inline __attribute__((always_inline)) void EliminateRows(float* M, float* vec, int n, int s, int end, PivotSpan span,
                                                         int quads, int fullCount, RecordCursor* record) {
  switch (quads) {
    case 0: EliminateRows<0, Wide>(M, vec, n, s, end, span, fullCount, record); break;
    case 1: EliminateRows<1, Wide>(M, vec, n, s, end, span, fullCount, record); break;
    case 2: EliminateRows<2, Wide>(M, vec, n, s, end, span, fullCount, record); break;
    case 3: EliminateRows<3, Wide>(M, vec, n, s, end, span, fullCount, record); break;
    default: EliminateRows<-1, Wide>(M, vec, n, s, end, span, fullCount, record); break;
  }
}

}  // namespace

// Gauss-Jordan elimination. A row whose entry in the pivot's column is 0 takes nothing, and the other
// rows take the pivot row's multiple over a span holding its non-zero entries past the pivot. Where
// the pivot row is 0 the full step computes x - c * 0, which is x again for a finite multiplier c, so
// such entries may be left out or taken alike (a zero entry may end with the other sign, and the sign
// of a zero entry never reaches the right-hand side or a choice). The span runs from the first to the
// last non-zero entry, widened to whole groups of four: to the right while the row has room, else to
// the left over columns this call has already cleared (where the pivot row is 0, and over the pivot's
// own column, whose entry is then set to 0 anyway). A row whose multiplier is infinite or NaN turns
// those zeros into NaN, so it takes exactly the entries from the pivot to the last non-zero one, as
// the plain elimination does.
namespace {

/// The elimination below, in the base vector instructions or the wider ones (AVX) where its caller
/// has them.
template <bool Wide>
inline __attribute__((always_inline)) void Eliminate(float* M, float* vec, int n, int start, int steps,
                                                     EliminationRecord* record) {
  const int cleared = start;  // columns [cleared, s) are 0 in every row but their own pivot's
  while (start >= 0 && start < n && steps != 0) {
    const int s = start;
    float* row = M + (size_t)s * n;
    const float p = row[s];
    float factor = 0.0f;
    const bool small = !(fabsf(p) > 0.0001f);
    if (!small) {
      factor = 1.0f / p;
    } else if (sim && sim->ignore) {
      const int r = ConstraintRowOf(s);
      if (r >= 0) sim->ignore[r] = 2;
    }
    // The pivot row's non-zero entries past the pivot lie in [first, last] (none where last is s).
    const int last = LastNonZero(row, s, n);
    const int first = last > s ? FirstNonZero(row, s, last) : last;
    const int count = last > s ? last - first + 1 : 0;
    PivotSpan span = {first, count};
    int quads = count / 4;
    if (count & 3) {
      const int whole = (count + 3) & ~3;
      if (first + whole <= n)
        quads = whole / 4, span.count = whole;
      else if (n - whole >= cleared)
        quads = whole / 4, span.count = whole, span.from = n - whole;
      else
        quads = -1;
    }
    // The pivot row scaled over the same span (its zeros stay 0, and the pivot is set to 1 after).
    if (factor != 1.0f) {
      ScaleRow(row + span.from, factor, span.count);
      vec[s] *= factor;
      row[s] = 1.0f;
    }
    // Every other row, walking down column s (the rows above, then those below that reach it, in
    // one pass); the pivot row and its right-hand side stay as they are.
    if (record) {
      RecordCursor cursor(record);
      EliminateRows<Wide>(M, vec, n, s, EndOfColumn(M, n, s), span, quads, last - s, &cursor);
      record->taken = cursor.taken;
      record->EndPivot(factor, small);
    } else {
      EliminateRows<Wide>(M, vec, n, s, EndOfColumn(M, n, s), span, quads, last - s, nullptr);
    }
    start++;
    steps--;
  }
}

__attribute__((noinline)) void EliminateBase(float* M, float* vec, int n, int start, int steps,
                                             EliminationRecord* record) {
  Eliminate<false>(M, vec, n, start, steps, record);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((noinline, target("avx"))) void EliminateAvx(float* M, float* vec, int n, int start, int steps,
                                                           EliminationRecord* record) {
  Eliminate<true>(M, vec, n, start, steps, record);
}
#endif

bool baseVectorsOnly = false;

bool HasAvx() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return yes;
#else
  return false;
#endif
}

}  // namespace

int bcSetEliminationBaseVectors(int base) {
  baseVectorsOnly = base != 0;
  return HasAvx() ? 1 : 0;
}

namespace {

void GaussianEliminate(float* M, float* vec, int n, int start, int steps, EliminationRecord* record) {
#if defined(__x86_64__) || defined(__i386__)
  if (HasAvx() && !baseVectorsOnly) return EliminateAvx(M, vec, n, start, steps, record);
#endif
  EliminateBase(M, vec, n, start, steps, record);
}

// --- Several matrices at once ---

typedef int Int8 __attribute__((vector_size(32)));
constexpr int kLanes = BCELIMINATION_LANES;

/// Clears the lanes of finite (all bits set where kept) where v's lane is infinite or NaN.
inline __attribute__((always_inline)) void KeepFiniteLanes(Int8& finite, const Float8& v) {
  const Float8 largest = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  const Int8 magnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
                          0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  finite &= (Float8)((Int8)v & magnitude) <= largest;
}

typedef float Float16 __attribute__((vector_size(64)));

/// v in both halves of a vector of sixteen lanes (written through a reference: such a vector passed by
/// value would take an ABI that only the AVX-512 copy has).
inline __attribute__((always_inline)) void Twice(Float16& out, const Float8& v) {
  out = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
}

/// Whether any lane of the eight at p is not 0 (either sign; NaN counts as not 0).
inline bool AnyLane(const float* p) {
#if defined(__x86_64__) || defined(__i386__)
  const __m128 zero = _mm_setzero_ps();
  return (_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(p), zero)) |
          _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(p + 4), zero))) != 0;
#else
  for (int l = 0; l < kLanes; l++)
    if (p[l] != 0.0f) return true;
  return false;
#endif
}

#if QF_SPLAT_FROM_MATRIX
/// Whether any of the eight lanes' bits but their signs is set, by one test (the wider version, AVX).
inline __attribute__((always_inline)) bool AnyMagnitude(const Int8& bits) {
  const Int8 magnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
                          0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  bool zero;
  __asm__("vptest %2, %1" : "=@ccz"(zero) : "x"(magnitude), "x"(bits));
  return !zero;
}
#endif

/// AnyLane in the wider version (AVX) by one test of the eight lanes' bits but their signs.
template <bool Wide>
inline __attribute__((always_inline)) bool AnyLaneOf(const float* p) {
#if QF_SPLAT_FROM_MATRIX
  if (Wide) {
    Int8 bits;
    memcpy(&bits, p, sizeof(bits));
    return AnyMagnitude(bits);
  }
#endif
  return AnyLane(p);
}

/// Whether any lane of the four entries (eight lanes each) at p, p + step, p + 2 step and p + 3 step
/// is not 0: AnyLaneOf of the four, by one test of their bits or'd together.
template <bool Wide>
inline __attribute__((always_inline)) bool AnyLaneOfFour(const float* p, size_t step) {
#if QF_SPLAT_FROM_MATRIX
  if (Wide) {
    Int8 a, b, c, d;
    memcpy(&a, p, sizeof(a));
    memcpy(&b, p + step, sizeof(b));
    memcpy(&c, p + 2 * step, sizeof(c));
    memcpy(&d, p + 3 * step, sizeof(d));
    return AnyMagnitude((a | b) | (c | d));
  }
#endif
  return AnyLaneOf<Wide>(p) || AnyLaneOf<Wide>(p + step) || AnyLaneOf<Wide>(p + 2 * step) ||
         AnyLaneOf<Wide>(p + 3 * step);
}

/// The lanes of big (all bits set or clear in each) that are clear, as bits.
inline __attribute__((always_inline)) unsigned char SmallLanes(const Int8& big) {
#if defined(__x86_64__) || defined(__i386__)
  typedef int Int4 __attribute__((vector_size(16)));
  const Int4 low = __builtin_shufflevector(big, big, 0, 1, 2, 3), high = __builtin_shufflevector(big, big, 4, 5, 6, 7);
  const int set = _mm_movemask_ps((__m128)low) | (_mm_movemask_ps((__m128)high) << 4);
  return (unsigned char)(~set & 0xFF);
#else
  unsigned char marks = 0;
  for (int l = 0; l < kLanes; l++) marks |= big[l] ? 0 : (unsigned char)(1u << l);
  return marks;
#endif
}

/// A pivot's column of the lanes' elimination: the rows in [0, end) other than s that reach column s
/// take their multiple of the pivot row over columns [first, last].
struct LaneColumn {
  float* M;
  float* vec;
  int n, s, end, first, last;
};

/// The rows of a pivot's column (LaneColumn) take their multiples of the pivot row, whose span holds
/// Width columns (kept in registers; -1: any number, 0: none), and of its right-hand side pv; finite
/// loses the lanes whose multiple is infinite or NaN.
template <int Width, bool Wide, bool Pairs = false>
inline __attribute__((always_inline)) void EliminateLaneColumn(const LaneColumn& col, const Float8& pv, Int8& finite) {
  const Float8 zero = {0, 0, 0, 0, 0, 0, 0, 0};
  const size_t pitch = (size_t)col.n * kLanes;
  const float* const rowS = col.M + (size_t)col.s * pitch + (size_t)col.first * kLanes;
  constexpr int kept = Width > 0 ? Width : 1;
  Float8 r[kept];
  // With Pairs, two neighbouring columns of the pivot row (sixteen floats in a row) in one register:
  // each lane takes the same multiply and subtract as in a register of eight.
  constexpr int kPairs = Pairs && Width > 1 ? Width / 2 : 0;
  constexpr int kSingle = kPairs > 0 ? 2 * kPairs : 0;  // the columns from here on are taken one by one
  Float16 r2[kPairs > 0 ? kPairs : 1];
  if (Width > 0) {
#pragma GCC unroll 16
    for (int q = kSingle; q < Width; q++) memcpy(&r[q], rowS + (size_t)q * kLanes, sizeof(Float8));
#pragma GCC unroll 8
    for (int q = 0; q < kPairs; q++) memcpy(&r2[q], rowS + (size_t)q * 2 * kLanes, sizeof(Float16));
  }
  Int8 ok = finite;
  float* entry = col.M + (size_t)col.s * kLanes;
  float* b = col.vec;
  for (int i = 0; i < col.end; i++, entry += pitch, b += kLanes) {
    if (i == col.s || !AnyLaneOf<Wide>(entry)) continue;
    Float8 c;
    memcpy(&c, entry, sizeof(c));
    KeepFiniteLanes(ok, c);
    float* const other = entry - (size_t)col.s * kLanes + (size_t)col.first * kLanes;
    if (Width > 0) {
      if constexpr (kPairs > 0) {
        Float16 c2;
        Twice(c2, c);
#pragma GCC unroll 8
        for (int q = 0; q < kPairs; q++) {
          Float16 o;
          memcpy(&o, other + (size_t)q * 2 * kLanes, sizeof(o));
          o -= c2 * r2[q];
          memcpy(other + (size_t)q * 2 * kLanes, &o, sizeof(o));
        }
      }
#pragma GCC unroll 16
      for (int q = kSingle; q < Width; q++) {
        Float8 o;
        memcpy(&o, other + (size_t)q * kLanes, sizeof(o));
        o -= c * r[q];
        memcpy(other + (size_t)q * kLanes, &o, sizeof(o));
      }
    } else if (Width < 0) {
      for (int q = 0, count = col.last - col.first + 1; q < count; q++) {
        Float8 o, p;
        memcpy(&o, other + (size_t)q * kLanes, sizeof(o));
        memcpy(&p, rowS + (size_t)q * kLanes, sizeof(p));
        o -= c * p;
        memcpy(other + (size_t)q * kLanes, &o, sizeof(o));
      }
    }
    memcpy(entry, &zero, sizeof(zero));
    Float8 v;
    memcpy(&v, b, sizeof(v));
    v = c != zero ? v - c * pv : v;
    memcpy(b, &v, sizeof(v));
  }
  finite = ok;
}

/// EliminateLaneColumn with a pivot row of Width columns, kept in registers where Width is at most
/// kWidest (the registers the instructions have room for), else read as it goes.
template <int kWidest, int Width, bool Wide, bool Pairs>
inline __attribute__((always_inline)) void EliminateWideColumn(const LaneColumn& col, const Float8& pv, Int8& finite) {
  if constexpr (Width <= kWidest)
    EliminateLaneColumn<Width, Wide, Pairs>(col, pv, finite);
  else
    EliminateLaneColumn<-1, Wide>(col, pv, finite);
}

/// The elimination of Eliminate, one matrix to a lane. A lane's row without the pivot's column (its
/// multiple 0) takes 0 times the pivot row over the span, which leaves every entry as it is but for the
/// sign of a zero, and its right-hand side is left as it is by a select; the span is the union of the
/// lanes' spans, over which each lane's pivot row is 0 outside its own. Both hold only while the pivot
/// rows and the multiples are finite, which every lane's entries are checked for.
template <int kWidest, bool Wide, bool Pairs = false>
inline __attribute__((always_inline)) int EliminateLanesIn(float* M, float* vec, int n, unsigned char* small) {
  const Float8 zero = {0, 0, 0, 0, 0, 0, 0, 0};
  const Float8 one = {1, 1, 1, 1, 1, 1, 1, 1};
  const Float8 tiny = {0.0001f, 0.0001f, 0.0001f, 0.0001f, 0.0001f, 0.0001f, 0.0001f, 0.0001f};
  const Int8 magnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
                          0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  Int8 finite = {-1, -1, -1, -1, -1, -1, -1, -1};
  const size_t pitch = (size_t)n * kLanes;
  for (int s = 0; s < n; s++) {
    float* const rowS = M + (size_t)s * pitch;
    Float8 p;
    memcpy(&p, rowS + (size_t)s * kLanes, sizeof(p));
    const Int8 big = (Float8)((Int8)p & magnitude) > tiny;
    const Float8 factor = big ? one / p : zero;
    small[s] = SmallLanes(big);
    // The pivot rows' non-zero entries past the pivot lie in [first, last] (none where last is s).
    int last = n - 1;
    // Four entries a test while all four are past the pivot and 0, then one by one.
    while (last - 3 > s && !AnyLaneOfFour<Wide>(rowS + (size_t)(last - 3) * kLanes, kLanes)) last -= 4;
    while (last > s && !AnyLaneOf<Wide>(rowS + (size_t)last * kLanes)) last--;
    int first = s + 1;
    if (last > s)
      while (!AnyLaneOf<Wide>(rowS + (size_t)first * kLanes)) first++;
    for (int j = first; j <= last; j++) {
      Float8 v;
      memcpy(&v, rowS + (size_t)j * kLanes, sizeof(v));
      v *= factor;
      KeepFiniteLanes(finite, v);
      memcpy(rowS + (size_t)j * kLanes, &v, sizeof(v));
    }
    Float8 pv;
    memcpy(&pv, vec + (size_t)s * kLanes, sizeof(pv));
    pv *= factor;
    memcpy(vec + (size_t)s * kLanes, &pv, sizeof(pv));
    memcpy(rowS + (size_t)s * kLanes, &one, sizeof(one));
    int end = n;
    while (end - 4 > s && !AnyLaneOfFour<Wide>(M + (size_t)(end - 4) * pitch + (size_t)s * kLanes, pitch)) end -= 4;
    while (end - 1 > s && !AnyLaneOf<Wide>(M + (size_t)(end - 1) * pitch + (size_t)s * kLanes)) end--;
    const LaneColumn column = {M, vec, n, s, end, first, last};
    switch (last > s ? last - first + 1 : 0) {
      case 0: EliminateLaneColumn<0, Wide>(column, pv, finite); break;
      case 1: EliminateLaneColumn<1, Wide>(column, pv, finite); break;
      case 2: EliminateLaneColumn<2, Wide, Pairs>(column, pv, finite); break;
      case 3: EliminateLaneColumn<3, Wide, Pairs>(column, pv, finite); break;
      case 4: EliminateLaneColumn<4, Wide, Pairs>(column, pv, finite); break;
      case 5: EliminateLaneColumn<5, Wide, Pairs>(column, pv, finite); break;
      case 6: EliminateLaneColumn<6, Wide, Pairs>(column, pv, finite); break;
      case 7: EliminateLaneColumn<7, Wide, Pairs>(column, pv, finite); break;
      case 8: EliminateLaneColumn<8, Wide, Pairs>(column, pv, finite); break;
      case 9: EliminateWideColumn<kWidest, 9, Wide, Pairs>(column, pv, finite); break;
      case 10: EliminateWideColumn<kWidest, 10, Wide, Pairs>(column, pv, finite); break;
      case 11: EliminateWideColumn<kWidest, 11, Wide, Pairs>(column, pv, finite); break;
      case 12: EliminateWideColumn<kWidest, 12, Wide, Pairs>(column, pv, finite); break;
      default: EliminateLaneColumn<-1, Wide>(column, pv, finite); break;
    }
  }
  int all = -1;
  for (int l = 0; l < kLanes; l++) all &= finite[l];
  return all == -1 ? 1 : 0;
}

__attribute__((noinline)) int EliminateLanesBase(float* M, float* vec, int n, unsigned char* small) {
  return EliminateLanesIn<8, false>(M, vec, n, small);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((noinline, target("avx"))) int EliminateLanesAvx(float* M, float* vec, int n, unsigned char* small) {
  return EliminateLanesIn<8, true>(M, vec, n, small);
}

__attribute__((noinline)) BCOL_WIDE512 int EliminateLanesAvx512(float* M, float* vec, int n, unsigned char* small) {
  // Its 32 registers hold a pivot row of up to twelve columns, and its rows take two columns at a time.
  return EliminateLanesIn<12, true, true>(M, vec, n, small);
}
#endif

/// The answer of a whole elimination: its right-hand side.
void TakeAnswer(const float* b, float* x, int size) {
  // The full elimination leaves the unit matrix: each pivot's column is cleared in every other row and
  // stays 0 (later pivots take only 0 times the pivot row there), and each pivot ends at
  // exactly 1 (set to 1, or kept where 1/p is 1, which only p = 1 gives). So the substitution would
  // find the unit matrix and copy the right-hand side.
  for (int i = 0; i < size; i++) x[i] = kUndetermined;
  memcpy(x, b, (size_t)size * sizeof(float));
}

}  // namespace

int bcGaussianEliminateLanes(float* M, float* vec, int n, unsigned char* small) {
  if (n <= 0) return 1;
#if defined(__x86_64__) || defined(__i386__)
  if (HasAvx() && !baseVectorsOnly) return bcol::wide512 ? EliminateLanesAvx512(M, vec, n, small) : EliminateLanesAvx(M, vec, n, small);
#endif
  return EliminateLanesBase(M, vec, n, small);
}

void bcGaussianEliminate(float* M, float* vec, int n, int start, int steps) {
  GaussianEliminate(M, vec, n, start, steps, nullptr);
}

void bcLCPSolveGEKept(float* A, float* b, float* x, int size) {
  kept.pivots.clear();
  kept.taken = 0;
  kept.size = -1;
  if (size <= 0) return;
  // Each pivot's multiples are of other rows: fewer than n x n in all.
  kept.rows.resize((size_t)size * size);
  kept.multiples.resize((size_t)size * size);
  kept.pivots.reserve((size_t)size);
  kept.matrix.assign(A, A + (size_t)size * size);
  GaussianEliminate(A, b, size, 0, size, &kept);
  kept.size = size;
  TakeAnswer(b, x, size);
}

int bcLCPSolveGEAgain(const float* A, float* b, float* x, int size) {
  if (size <= 0 || kept.size != size || memcmp(A, kept.matrix.data(), (size_t)size * size * sizeof(float)) != 0)
    return 0;
  int from = 0;
  for (int s = 0; s < size; s++) {
    const EliminationRecord::Pivot& p = kept.pivots[(size_t)s];
    if (p.small && sim && sim->ignore) {
      const int r = ConstraintRowOf(s);
      if (r >= 0) sim->ignore[r] = 2;
    }
    if (p.factor != 1.0f) b[s] *= p.factor;
    const float pivotValue = b[s];
    const Float4 pv = {pivotValue, pivotValue, pivotValue, pivotValue};
    // Rows that follow one another take their multiples four at a time (each lane the one multiply and
    // subtract), the others one at a time.
    const int* row = kept.rows.data();
    const float* c = kept.multiples.data();
    int k = from;
    for (; k + 4 <= p.end; k++) {
      const int r = row[k];
      if (row[k + 3] == r + 3) {
        Store4(b + r, Load4(b + r) - Load4(c + k) * pv);
        k += 3;
      } else {
        b[r] -= c[k] * pivotValue;
      }
    }
    for (; k < p.end; k++) b[row[k]] -= c[k] * pivotValue;
    from = p.end;
  }
  TakeAnswer(b, x, size);
  return 1;
}

void bcLCPSolveGE(float* A, float* b, float* x, int size) {
  if (size <= 0) return;
  bcGaussianEliminate(A, b, size, 0, size);
  TakeAnswer(b, x, size);
}

void bcLCPSolve(float* M, float* vec, float* ans, int n) {
  for (int i = 0; i < n; i++) ans[i] = kUndetermined;
  bool unit = true;
  for (int i = 0; i < n && unit; i++) {
    const float* row = M + i * n;
    unit = AllZero(row, i) && row[i] == 1.0f && AllZero(row + i + 1, n - i - 1);
  }
  if (unit) {
    memcpy(ans, vec, (size_t)n * sizeof(float));
    return;
  }
  for (int pass = 0; pass < n; pass++) {
    for (int sweep = 0; sweep < n; sweep++) {
      bool found = false;
      for (int i = 0; i < n; i++) {
        int j = -1, count = 0;
        for (int c = 0; c < n; c++)
          if (M[i * n + c] != 0.0f) {
            j = c;
            count++;
          }
        if (count != 1) continue;
        ans[j] = vec[i] / M[i * n + j];
        vec[i] = 0.0f;
        M[i * n + j] = 0.0f;
        for (int r = 0; r < n; r++)
          if (M[r * n + j] != 0.0f) {
            vec[r] -= ans[j] * M[r * n + j];
            M[r * n + j] = 0.0f;
          }
        found = true;
      }
      if (!found) break;
    }
    int settle = -1;
    for (int i = n - 1; i >= 0; i--)
      if (M[i * n + i] == 0.0f && ans[i] == kUndetermined) {
        settle = i;
        break;
      }
    if (settle < 0) return;
    ans[settle] = 0.0f;
    colZero(M, n, n, settle);
  }
}

void bcLCPIterativeSolveGS(float* Ain, float* b, float* x, float* inv, int n, float epsilon, int iterations,
                           bool useFirstGuess) {
  if (iterations == 0) iterations = 3;
  if (!useFirstGuess)
    for (int i = 0; i < n; i++) x[i] = b[i] * inv[i];
  for (int it = 0; it < iterations; it++) {
    for (int i = 0; i < n; i++) {
      float sum = b[i];
      for (int j = 0; j < n; j++)
        if (j != i) sum -= Ain[i * n + j] * x[j];
      x[i] = sum * inv[i];
    }
    if (epsilon == 0.0f) continue;
    bool done = true;
    for (int i = 0; i < n && done; i++) {
      float r = -b[i];
      for (int j = 0; j < n; j++) r += Ain[i * n + j] * x[j];
      if (fabsf(r) > epsilon) done = false;
    }
    if (done) return;
  }
}

// --- The pivoting solver ---

int updateClampedSet(int* clamped, int* ignore, int problem, int constraints) {
  int m = 0;
  for (int i = 0; i < constraints; i++)
    if (i != problem && ignore[i] == 0 && Held(clamped[i])) m++;
  return m;
}

void setupSubMatrix(float* Ain, float* A11, float* v1, float* friction, int d, int n, int* clamped, int* ignore,
                    int* flags) {
  const int m = updateClampedSet(clamped, ignore, d, n);
  auto slides = [&](int j) {  // the row after j is a sliding friction row other than d: +1, -1 or 0
    if (j + 1 >= n || j + 1 == d || !(flags[j + 1] & BCONSTRAINT_FRICTION)) return 0;
    return clamped[j + 1] == 4 ? 1 : clamped[j + 1] == 5 ? -1 : 0;
  };
  // The held rows other than d, in order: the rows and columns of the sub-matrix.
  thread_local std::vector<int> held;
  held.clear();
  for (int j = 0; j < n; j++)
    if (j != d && ignore[j] == 0 && Held(clamped[j])) held.push_back(j);
  int r = 0;
  for (int i = 0; i < n; i++) {
    if (i == d || ignore[i] != 0 || !Held(clamped[i])) continue;
    const float* in = Ain + i * n;
    float* out = A11 + r * m;
    if (useFriction) {
      for (int q = 0; q < m; q++) {
        const int j = held[(size_t)q];
        float e = in[j];
        const int s = slides(j);
        if (s) e += (float)s * in[j + 1] * friction[j + 1];
        out[q] = e;
      }
    } else {
      for (int q = 0; q < m; q++) out[q] = in[held[(size_t)q]];
    }
    v1[r] = -Ain[i * n + d];
    if (useFriction) {
      const int s = slides(i);
      if (s) v1[r] = -Ain[i * n + d] - (float)s * Ain[(i + 1) * n + d] * friction[i + 1];
    }
    r++;
  }
}

namespace {

/// isThisConstraintsDisobeyed, inlined where the search walks every row.
inline __attribute__((always_inline)) int Disobeyed(const float* a, const float* f, const float* friction,
                                                    const int* clamped, int x, const int* flags) {
  const float eps = constraintEpsilon;
  const int fl = flags[x];
  if (fl & BCONSTRAINT_EQUALITY) return a[x] > eps ? -1 : a[x] < -eps ? 1 : 0;
  if (fl & BCONSTRAINT_FRICTION) {
    if (x == 0 || clamped[x - 1] == 0) return f[x] > eps ? -1 : f[x] < -eps ? 1 : 0;
    const float mu = friction[x], fn = f[x - 1];
    switch (clamped[x]) {
      case 4: return a[x] > eps ? -1 : 0;
      case 5: return a[x] < -eps ? 1 : 0;
      case 3: return fn > eps ? (a[x] > eps ? -1 : a[x] < -eps ? 1 : 0) : 0;
      case 6:
        if (f[x] > mu * fn) return -1;
        if (f[x] < -mu * fn) return 1;
        return a[x] > eps ? -1 : a[x] < -eps ? 1 : 0;
      default: return 0;
    }
  }
  if (fl & BCONSTRAINT_UNILATERAL) {
    if (a[x] < -eps) return 1;
    if (a[x] > eps && f[x] > eps) return -1;
    if (f[x] < -eps) return 1;
    return 0;
  }
  return 0;
}

#if defined(__x86_64__) || defined(__i386__)
/// Rows [i, i + 4) as four lanes: which of them are equality rows, and which friction rows (a row with
/// both flags is an equality row, as Disobeyed takes it).
struct RowKinds {
  __m128i equality, friction, unilateral;
  RowKinds(const int* flags, int i) {
    const __m128i fl = _mm_loadu_si128((const __m128i*)(flags + i)), zero = _mm_setzero_si128();
    const __m128i notEquality = _mm_cmpeq_epi32(_mm_and_si128(fl, _mm_set1_epi32(BCONSTRAINT_EQUALITY)), zero);
    equality = _mm_xor_si128(notEquality, _mm_set1_epi32(-1));
    friction = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(fl, _mm_set1_epi32(BCONSTRAINT_FRICTION)), zero),
                                notEquality);
    unilateral = _mm_andnot_si128(
        _mm_or_si128(friction, _mm_cmpeq_epi32(_mm_and_si128(fl, _mm_set1_epi32(BCONSTRAINT_UNILATERAL)), zero)),
        notEquality);
  }
  bool AnyFriction() const { return _mm_movemask_ps(_mm_castsi128_ps(friction)) != 0; }
};

/// Which of rows [i, i + 4) Disobeyed finds disobeying, as the low four bits, where none of them is
/// a friction row (whose test reads the row before it): the same comparisons, lane by lane.
inline int DisobeyingOfFour(const float* a, const float* f, const RowKinds& kinds, int i) {
  const __m128 eps = _mm_set1_ps(constraintEpsilon), negEps = _mm_set1_ps(-constraintEpsilon);
  const __m128 A = _mm_loadu_ps(a + i), F = _mm_loadu_ps(f + i);
  const __m128 aHigh = _mm_cmpgt_ps(A, eps), aLow = _mm_cmplt_ps(A, negEps);
  const __m128 fHigh = _mm_cmpgt_ps(F, eps), fLow = _mm_cmplt_ps(F, negEps);
  const __m128 equality = _mm_or_ps(aHigh, aLow);
  const __m128 unilateral = _mm_or_ps(_mm_or_ps(aLow, _mm_and_ps(aHigh, fHigh)), fLow);
  const __m128 disobeys = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(kinds.equality), equality),
                                    _mm_and_ps(_mm_castsi128_ps(kinds.unilateral), unilateral));
  return _mm_movemask_ps(disobeys);
}

/// The lanes of v (all bits set or clear in each) as the low four bits.
inline int LaneBits(__m128i v) { return _mm_movemask_ps(_mm_castsi128_ps(v)); }
#endif

}  // namespace

int isThisConstraintsDisobeyed(float* a, float* f, float* friction, int* clamped, int x, int* flags) {
  return Disobeyed(a, f, friction, clamped, x, flags);
}

int areThereAnyDisobeyedConstraints(float* a, float* f, float* friction, int n, int* problem, int* clamped,
                                    int* ignore, int* flags) {
  // Four rows at a time where none of them is a friction row: which of the free ones disobey, the first
  // of them then asked for its way; rows of a four with a friction row, and the last rows, one by one.
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi32(2);
  for (; i + 4 <= n; i += 4) {
    const int free = LaneBits(_mm_cmpeq_epi32(_mm_loadu_si128((const __m128i*)(ignore + i)), zero));
    if (!free) continue;
    const RowKinds kinds(flags, i);
    if (kinds.AnyFriction()) {
      for (int k = i; k < i + 4; k++) {
        if (ignore[k] != 0) continue;
        if (int dir = Disobeyed(a, f, friction, clamped, k, flags)) {
          *problem = k;
          return dir;
        }
      }
      continue;
    }
    if (const int found = DisobeyingOfFour(a, f, kinds, i) & free) {
      const int k = i + __builtin_ctz((unsigned)found);
      *problem = k;
      return Disobeyed(a, f, friction, clamped, k, flags);
    }
  }
#endif
  for (; i < n; i++) {
    if (ignore[i] != 0) continue;
    if (int dir = Disobeyed(a, f, friction, clamped, i, flags)) {
      *problem = i;
      return dir;
    }
  }
  // Every row is free again but those marked 2; the rows the first pass found obeying are not asked again.
  i = 0;
#if defined(__x86_64__) || defined(__i386__)
  for (; i + 4 <= n; i += 4) {
    const __m128i marks = _mm_loadu_si128((const __m128i*)(ignore + i));
    const __m128i kept = _mm_or_si128(_mm_cmpeq_epi32(marks, zero), _mm_cmpeq_epi32(marks, two));
    const int asked = ~LaneBits(kept) & 0xF;
    if (!asked) continue;
    const RowKinds kinds(flags, i);
    const int found = kinds.AnyFriction() ? -1 : DisobeyingOfFour(a, f, kinds, i) & asked;
    if (found == 0) {
      _mm_storeu_si128((__m128i*)(ignore + i), _mm_and_si128(marks, kept));
      continue;
    }
    // Row by row up to the row found (a friction row's four all the way).
    for (int k = i; k < i + 4; k++) {
      if (ignore[k] == 2 || ignore[k] == 0) continue;
      ignore[k] = 0;
      if (found > 0 && k < i + __builtin_ctz((unsigned)found)) continue;
      if (int dir = Disobeyed(a, f, friction, clamped, k, flags)) {
        *problem = k;
        return dir;
      }
    }
  }
#endif
  for (; i < n; i++) {
    if (ignore[i] == 2 || ignore[i] == 0) continue;
    ignore[i] = 0;
    if (int dir = Disobeyed(a, f, friction, clamped, i, flags)) {
      *problem = i;
      return dir;
    }
  }
  return 0;
}

float calculateMaximumStepSize(float* a, float* f, float* da, float* df, int* clamped, int* ignore, float* friction,
                               int d, int n, int* naughty, int* flags) {
  const float eps = constraintEpsilon;
  float s = kUndetermined;
  *naughty = -1;
  const int fd = flags[d];
  if (fd & BCONSTRAINT_EQUALITY) {
    *naughty = d;
    if (da[d] != 0.0f) {
      s = -a[d] / da[d];
      if (s < 0) {
        ignore[d] = 2;
        return -f[d];
      }
    }
  } else if (fd & BCONSTRAINT_FRICTION) {
    if (d == 0 || clamped[d - 1] == 0) {
      *naughty = d;
      s = fabsf(f[d]);
    } else {
      const float mu = friction[d], fn = f[d - 1];
      auto tryI = [&]() {
        const float t = mu * df[d - 1] - df[d];
        if (t != 0) {
          const float v = (f[d] - mu * fn) / t;
          if (v >= 0) s = v, *naughty = d;
        }
      };
      auto tryII = [&]() {
        const float t = mu * df[d - 1] + df[d];
        if (t != 0) {
          const float v = (-f[d] - mu * fn) / t;
          if (v >= 0 && v < s) s = v, *naughty = d;
        }
      };
      auto tryIII = [&]() {
        if (da[d] != 0) {
          const float v = -a[d] / da[d];
          if (v >= 0 && v < s) s = v, *naughty = d;
        }
      };
      switch (clamped[d]) {
        case 6:
          tryI();
          tryII();
          if (fabsf(f[d]) < mu * fn) tryIII();
          break;
        case 3:
          if (fn > eps) tryI(), tryII(), tryIII();
          break;
        case 4: tryII(); tryIII(); break;
        case 5: tryI(); tryIII(); break;
        default: break;
      }
    }
  } else if (fd & BCONSTRAINT_UNILATERAL) {
    *naughty = d;
    if (a[d] > eps && f[d] > eps) {
      s = fminf(-f[d] / df[d], -a[d] / da[d]);
    } else if (f[d] < -eps) {
      s = -f[d];
    } else if (da[d] > 0) {
      s = -a[d] / da[d];
    } else {
      ignore[d] = 2;
      return -f[d];
    }
  }
  for (int j = 0; j < n; j++) {
    if (j == d || ignore[j] != 0) continue;
    const int fj = flags[j];
    auto accept = [&](float v) {
      s = v;
      *naughty = j;
    };
    if (fj & BCONSTRAINT_EQUALITY) continue;
    if (fj & BCONSTRAINT_FRICTION) {
      if (clamped[j] == 6 && j > 0) {
        const float mu = friction[j], fn = f[j - 1];
        float t = mu * df[j - 1] - df[j];
        if (t != 0) {
          const float v = (f[j] - mu * fn) / t;
          if ((v > 0 || (v == 0 && df[j] > 0)) && v < s) accept(v);
        }
        t = mu * df[j - 1] + df[j];
        if (t != 0) {
          const float v = (-f[j] - mu * fn) / t;
          if ((v > 0 || (v == 0 && df[j] < 0)) && v < s) accept(v);
        }
      } else if ((clamped[j] == 4 || clamped[j] == 5) && da[j] != 0) {
        const float v = -a[j] / da[j];
        if (v > 0 && v < s) accept(v);
      }
      continue;
    }
    if (fj & BCONSTRAINT_UNILATERAL) {
      if (clamped[j] == 1) {
        if (df[j] < 0 && f[j] > 0) {
          const float v = -f[j] / df[j];
          if (v < s) accept(v);
        }
      } else if (da[j] < 0 && a[j] > 0) {
        const float v = -a[j] / da[j];
        if (v < s) accept(v);
      }
    }
  }
  return s;
}

int bSolveConstraints(float* Ain, float*, float* f, float* a, float* A11, float* X1, float* v1, float* fChange,
                      float* aChange, int* clamped, int* ignore, float* friction, float*, float*, int n, int* flags) {
  const float eps = constraintEpsilon;
  int previous = -2;
  // Each row's state from its kind and its force or acceleration.
  {
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Four rows at a time: an equality row is held (1) where |a| <= eps, else free (0); a friction row
    // sticks (6) where |f| > eps, else is free of its load (3); any other row held where |f| > eps.
    {
      const __m128 e = _mm_set1_ps(eps), magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
      const __m128i one = _mm_set1_epi32(1), three = _mm_set1_epi32(3);
      for (; i + 4 <= n; i += 4) {
        const RowKinds kinds(flags, i);
        const __m128i aSmall = _mm_castps_si128(_mm_cmple_ps(_mm_and_ps(_mm_loadu_ps(a + i), magnitude), e));
        const __m128i fBig = _mm_castps_si128(_mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(f + i), magnitude), e));
        const __m128i others = _mm_xor_si128(_mm_or_si128(kinds.equality, kinds.friction), _mm_set1_epi32(-1));
        const __m128i state = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(kinds.equality, _mm_and_si128(aSmall, one)),
                         _mm_and_si128(kinds.friction, _mm_add_epi32(three, _mm_and_si128(fBig, three)))),
            _mm_and_si128(others, _mm_and_si128(fBig, one)));
        _mm_storeu_si128((__m128i*)(clamped + i), state);
      }
    }
#endif
    for (; i < n; i++) {
      if (flags[i] & BCONSTRAINT_EQUALITY)
        clamped[i] = fabsf(a[i]) <= eps ? 1 : 0;
      else if (flags[i] & BCONSTRAINT_FRICTION)
        clamped[i] = fabsf(f[i]) > eps ? 6 : 3;
      else
        clamped[i] = fabsf(f[i]) > eps ? 1 : 0;
    }
  }
  int d = -1;
  int dir = n > 0 ? areThereAnyDisobeyedConstraints(a, f, friction, n, &d, clamped, ignore, flags) : 0;
  if (n <= 0 || dir == 0) return dir;
  for (int step = 0; step < 4 * n; step++) {
    const int m = updateClampedSet(clamped, ignore, d, n);
    setupSubMatrix(Ain, A11, v1, friction, d, n, clamped, ignore, flags);
    if (dir == -1)
      for (int r = 0; r < m; r++) v1[r] = -v1[r];
    if (m > 0) {
      const PackedRows rows = {clamped, ignore, d, n};
      packed = &rows;
      bcLCPSolveGE(A11, v1, X1, m);
      packed = nullptr;
    }
    int next = 0;
    for (int i = 0; i < n; i++) {
      if (i == d) continue;
      const int st = clamped[i];
      if (st == 0 || st == 3 || ignore[i] != 0)
        fChange[i] = 0;
      else if (st == 4)
        fChange[i] = i > 0 ? friction[i] * fChange[i - 1] : 0;
      else if (st == 5)
        fChange[i] = i > 0 ? -friction[i] * fChange[i - 1] : 0;
      else
        fChange[i] = next < m ? X1[next++] : 0;
    }
    fChange[d] = (float)dir;
    for (int i = 0; i < n; i++) {
      float sum = 0;
      for (int j = 0; j < n; j++) sum += Ain[i * n + j] * fChange[j];
      aChange[i] = sum;
    }
    int r = -1;
    const float s = calculateMaximumStepSize(a, f, aChange, fChange, clamped, ignore, friction, d, n, &r, flags);
    for (int i = 0; i < n; i++) {
      a[i] += s * aChange[i];
      f[i] += s * fChange[i];
    }
    if (r >= 0) {
      const int fl = flags[r];
      const bool normalFree = r == 0 || clamped[r - 1] == 0;
      if (r == d) {
        if (fl & BCONSTRAINT_EQUALITY)
          clamped[r] = 1;
        else if (fl & BCONSTRAINT_UNILATERAL)
          clamped[r] = clamped[r] == 0 ? 1 : clamped[r] == 1 ? 0 : clamped[r];
        else if (fl & BCONSTRAINT_FRICTION)
          clamped[r] = normalFree ? 3 : fabsf(a[d]) < eps ? 6 : f[d] > 0 ? 4 : 5;
      } else if (fl & BCONSTRAINT_UNILATERAL) {
        clamped[r] = clamped[r] == 0 ? 1 : clamped[r] == 1 ? 0 : clamped[r];
      } else if (fl & BCONSTRAINT_FRICTION) {
        if (normalFree)
          clamped[r] = 3;
        else if (clamped[r] == 4 || clamped[r] == 5)
          clamped[r] = 6;
        else if (clamped[r] == 6)
          clamped[r] = f[r] > 0 ? 4 : 5;
      }
      if (r == previous) ignore[r] = 1;
    }
    previous = r;
    dir = areThereAnyDisobeyedConstraints(a, f, friction, n, &d, clamped, ignore, flags);
    if (dir == 0) break;
  }
  return dir;
}
