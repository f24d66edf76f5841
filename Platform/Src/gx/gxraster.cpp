// The rasteriser: clipping in clip space (near and far depth planes and a guard band), culling,
// the viewport, and coverage by edge functions in 1/16-pixel fixed point with a top-left rule, so
// triangles that share an edge never both draw a pixel of it. Attributes are interpolated with
// perspective correction; depth is interpolated linearly in screen space.
#include "gxhot.h"
#include <emmintrin.h>
#include <immintrin.h>
#include <math.h>
#include <sched.h>
#include <stddef.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "gxdraw.h"

namespace gx {

namespace {

constexpr float kGuard = 16.0f;   // the guard band in multiples of w
constexpr int kSub = 16;          // sub-pixel steps

constexpr int kVertexFloats = (int)(sizeof(Vertex) / sizeof(float));
static_assert(sizeof(Vertex) == kVertexFloats * sizeof(float), "a vertex is floats only");

struct ScreenVertex {
  float x, y;
  double z;
  float iw;
  float color[2][4];  // divided by w
  float tex[8][3];    // divided by w
};

Vertex Lerp(const Vertex& a, const Vertex& b, float t) {
  Vertex r;
  const float* pa = (const float*)&a;
  const float* pb = (const float*)&b;
  float* pr = (float*)&r;
  for (int i = 0; i < kVertexFloats; ++i) pr[i] = pa[i] + (pb[i] - pa[i]) * t;
  return r;
}

GX_INLINE float PlaneDist(const Vertex& v, int plane) {
  const float x = v.clip[0], y = v.clip[1], z = v.clip[2], w = v.clip[3];
  switch (plane) {
    case 0: return z + w;            // near: z/w >= -1
    case 1: return -z;               // far: z <= 0
    case 2: return kGuard * w + x;
    case 3: return kGuard * w - x;
    case 4: return kGuard * w + y;
    case 5: return kGuard * w - y;
    default: return w - 1e-6f;       // in front of the eye
  }
}
constexpr int kPlanes = 7;

// Clips a convex polygon against every plane; returns the new vertex count.
int ClipPolygon(Vertex* in, int n, Vertex* scratch) {
  Vertex* src = in;
  Vertex* dst = scratch;
  for (int p = 0; p < kPlanes && n > 0; ++p) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const Vertex& a = src[i];
      const Vertex& b = src[(i + 1) % n];
      float da = PlaneDist(a, p), db = PlaneDist(b, p);
      if (da >= 0) dst[m++] = a;
      if ((da >= 0) != (db >= 0)) dst[m++] = Lerp(a, b, da / (da - db));
    }
    n = m;
    Vertex* t = src;
    src = dst;
    dst = t;
  }
  if (src != in)
    for (int i = 0; i < n; ++i) in[i] = src[i];
  return n;
}

bool Inside(const Vertex& v) {
  bool in = true;
#pragma GCC unroll 7
  for (int p = 0; p < kPlanes; ++p) in &= !(PlaneDist(v, p) < 0);
  return in;
}

// Inside of each of four vertices, one in each lane, with the same sums and comparisons: whether
// all four are inside.
GX_INLINE bool InsideAll(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  __m128 x = _mm_loadu_ps(a.clip), y = _mm_loadu_ps(b.clip), z = _mm_loadu_ps(c.clip), w = _mm_loadu_ps(d.clip);
  _MM_TRANSPOSE4_PS(x, y, z, w);
  const __m128 zero = _mm_setzero_ps(), gw = _mm_mul_ps(_mm_set1_ps(kGuard), w);
  __m128 out = _mm_cmplt_ps(_mm_add_ps(z, w), zero);
  out = _mm_or_ps(out, _mm_cmplt_ps(_mm_xor_ps(z, _mm_set1_ps(-0.0f)), zero));
  out = _mm_or_ps(out, _mm_cmplt_ps(_mm_add_ps(gw, x), zero));
  out = _mm_or_ps(out, _mm_cmplt_ps(_mm_sub_ps(gw, x), zero));
  out = _mm_or_ps(out, _mm_cmplt_ps(_mm_add_ps(gw, y), zero));
  out = _mm_or_ps(out, _mm_cmplt_ps(_mm_sub_ps(gw, y), zero));
  out = _mm_or_ps(out, _mm_cmplt_ps(_mm_sub_ps(w, _mm_set1_ps(1e-6f)), zero));
  return _mm_movemask_ps(out) == 0;
}

// ToScreen's position, depth and 1/w alone.
GX_INLINE void ScreenPosition(const RasterSetup& r, const Vertex& v, ScreenVertex* s) {
  const float iw = 1.0f / v.clip[3];
  s->x = r.vpScale[0] * (v.clip[0] * iw) + r.vpOffset[0];
  s->y = r.vpScale[1] * (v.clip[1] * iw) + r.vpOffset[1];
  const double z = (double)r.vpScale[2] * ((double)v.clip[2] * (double)iw) + (double)r.vpOffset[2];
  s->z = z < 0.0 ? 0.0 : z > 16777215.0 ? 16777215.0 : z;
  s->iw = iw;
}

ScreenVertex ToScreen(const RasterSetup& r, const Vertex& v) {
  ScreenVertex s;
  ScreenPosition(r, v, &s);
  const float iw = s.iw;
  for (int c = 0; c < r.numColors; ++c)
    for (int k = 0; k < 4; ++k) s.color[c][k] = v.color[c][k] * iw;
  for (int u = 0; u < r.numTexUsed; ++u) {
    const int t = r.texList[u];
    for (int k = 0; k < 3; ++k) s.tex[t][k] = v.tex[t][k] * iw;
  }
  return s;
}

// floor(a / b) for b > 0.
GX_INLINE long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

GX_INLINE long long Fix(float v) { return (long long)FloorInt(v * (float)kSub + 0.5f); }

GX_INLINE int ColorOut(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return (int)(v + 0.5f);
}

// Four lanes at once (the processor's baseline vectors), with the same values as the scalar forms.
typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));

GX_INLINE F4 Load4(const float* p) {
  F4 v;
  memcpy(&v, p, sizeof v);
  return v;
}
GX_INLINE void Store4(int* p, const I4& v) { memcpy(p, &v, sizeof v); }
GX_INLINE void Store4(float* p, const F4& v) { memcpy(p, &v, sizeof v); }

// ColorOut of each lane: limited to 0 .. 255 first (NaN to 0), so the conversion is in range.
GX_INLINE I4 ColorOut4(const F4& value) {
  const F4 zero = {0.0f, 0.0f, 0.0f, 0.0f}, top = {255.0f, 255.0f, 255.0f, 255.0f};
  F4 v = value > zero ? value : zero;
  v = v < top ? v : top;
  return __builtin_convertvector(v + 0.5f, I4);
}

// 1 / v, or 0 where v is 0.
GX_INLINE F4 Reciprocal4(const F4& v) {
  const F4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  const F4 r = 1.0f / v;
  return v != zero ? r : zero;
}

// The early depth test of the pixels k0 .. count - 1 of a span: which pass, written to the depth
// buffer when depth is updated; returns how many pass. One loop for each function.
template <int kFunc>
int EarlyDepthOf(int fmt, bool update, const u32* z, u32* d, u8* pass, int k0, int count) {
  int passed = 0;
  for (int k = k0; k < count; ++k) {
    const u32 zq = QuantizeDepth(z[k], fmt);
    const bool ok = DepthTest(kFunc, zq, d[k]);
    pass[k] = ok;
    if (ok && update) d[k] = zq;
    passed += ok;
  }
  return passed;
}

int EarlyDepth(const PixelSetup& p, const u32* z, u32* d, u8* pass, int k0, int count) {
  switch (p.zFunc) {
    case GX_LEQUAL: return EarlyDepthOf<GX_LEQUAL>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
    case GX_LESS: return EarlyDepthOf<GX_LESS>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
    case GX_GEQUAL: return EarlyDepthOf<GX_GEQUAL>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
    case GX_GREATER: return EarlyDepthOf<GX_GREATER>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
    case GX_EQUAL: return EarlyDepthOf<GX_EQUAL>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
    case GX_NEQUAL: return EarlyDepthOf<GX_NEQUAL>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
    case GX_NEVER: return EarlyDepthOf<GX_NEVER>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
    default: return EarlyDepthOf<GX_ALWAYS>(p.pixelFmt, p.zUpdate, z, d, pass, k0, count);
  }
}

// Whether each of the n depths d holds is below bound. Depths are 24-bit, so signed comparisons
// order them.
GX_INLINE bool AllBelow(const u32* d, int n, int bound) {
  // The groups' results gathered and looked at once: a row is short, and most rows asked about
  // are below all along.
  const __m128i b = _mm_set1_epi32(bound);
  __m128i below = _mm_set1_epi32(-1);
  int k = 0;
  for (; k + 4 <= n; k += 4)
    below = _mm_and_si128(below, _mm_cmpgt_epi32(b, _mm_loadu_si128((const __m128i*)(d + k))));
  if (_mm_movemask_epi8(below) != 0xFFFF) return false;
  for (; k < n; ++k)
    if ((int)d[k] >= bound) return false;
  return true;
}

// Whether every pixel of a row fails a LESS or LEQUAL depth test, without working out its depths:
// those (z + k dz for k < count, summed one step at a time and so rounded at each, then limited
// to the depth range, rounded and quantised) are no smaller than a bound that allows for every
// rounding, and the bound lies beyond each of the n depths d holds.
bool RowHidden(double z, double dz, int count, bool z16, const u32* d, int n) {
  // Most rows that are drawn show it at their first pixel already.
  if (n <= 0 || !((double)d[0] < z - 512.0)) return false;
  const double last = z + (double)(count - 1) * dz;
  const double size = fabs(z) + (double)count * fabs(dz) + 1.0;
  const double low = std::min(z, last) - (double)count * size * 0x1p-40 - 2.0;
  if (!(low > 0.0 && low < 16777216.0)) return false;  // NaN too
  const int bound = (int)low - (z16 ? 256 : 0);
  if (bound <= 0) return false;
  return AllBelow(d, n, bound);
}

// With more than one thread the frame is drawn in tiles of kTile x kTile pixels (see "Tiles on
// threads" below), each by one thread.
constexpr int kTile = 64;
constexpr int kTilesX = (kEfbW + kTile - 1) / kTile, kTilesY = (kEfbH + kTile - 1) / kTile;
constexpr int kTiles = kTilesX * kTilesY;

// The farthest depth of each block of 8 x 8 pixels of the frame, where it is known: a triangle
// wholly behind the blocks it covers is passed over without reading their pixels. What may change
// a block's depths makes its record unknown (DepthChanged), and the record is worked out again
// when next asked for. A block lies within one tile, so in the tile pass a tile's thread alone
// touches the records of its blocks; they are kept tile by tile, each tile's on cache lines of its
// own, so that the threads never write the same line. Outside the tile pass, the set-up of a draw
// on several threads at once may read them (QuadsMayHideBehind), and then nothing writes them. Each
// tile also keeps the farthest depth of all its blocks (TileFar), where it is known.
constexpr int kZBlock = 8;
constexpr int kZBlocksX = kEfbW / kZBlock, kZBlocksY = kEfbH / kZBlock;
static_assert(kEfbW % kZBlock == 0 && kEfbH % kZBlock == 0, "the blocks tile the frame");
static_assert(kTile % kZBlock == 0, "a tile's depth records are its own");
constexpr int kTileBlocks = kTile / kZBlock;  // blocks across and down a tile
static_assert((kTileBlocks & (kTileBlocks - 1)) == 0, "a block's tile is found by shifts");
struct alignas(64) TileDepths {
  u32 far[kTileBlocks * kTileBlocks];
  bool known[kTileBlocks * kTileBlocks];  // all unknown at first
  bool tileKnown;
  u32 tileFar;
};
TileDepths gTileDepths[kTiles];

// The tile of block (bx, by), and the block's place among the tile's records.
GX_INLINE TileDepths& BlockTile(int bx, int by) {
  return gTileDepths[(unsigned)by / kTileBlocks * kTilesX + (unsigned)bx / kTileBlocks];
}
GX_INLINE int BlockSlot(int bx, int by) {
  return (int)((unsigned)by % kTileBlocks * kTileBlocks + (unsigned)bx % kTileBlocks);
}

// The farthest of the 8 x 8 depths of a block, its rows kEfbW apart from d on: the rows' vectors
// combined in pairs, then pairs of pairs, rather than one after another. Depths are 24-bit, so
// signed comparisons order them.
GX_INLINE __m128i Max4(__m128i a, __m128i b) {
  const __m128i aAbove = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(aAbove, a), _mm_andnot_si128(aAbove, b));
}
u32 BlockFarBase(const u32* d) {
  static_assert(kZBlock == 8, "a block's row is two vectors of four");
  __m128i v[8];
  for (int y = 0; y < 8; ++y)
    v[y] = Max4(_mm_loadu_si128((const __m128i*)(d + (size_t)y * kEfbW)),
                _mm_loadu_si128((const __m128i*)(d + (size_t)y * kEfbW + 4)));
  __m128i m = Max4(Max4(Max4(v[0], v[1]), Max4(v[2], v[3])), Max4(Max4(v[4], v[5]), Max4(v[6], v[7])));
  m = Max4(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = Max4(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  return (u32)_mm_cvtsi128_si32(m);
}

}  // namespace

#if QF_GX_X86
QF_WIDE_BEGIN
namespace {
// BlockFarBase with 256-bit vectors, a row to each.
u32 BlockFarWide(const u32* d) {
  __m256i v[8];
  for (int y = 0; y < 8; ++y) v[y] = _mm256_loadu_si256((const __m256i*)(d + (size_t)y * kEfbW));
  const __m256i m8 = _mm256_max_epu32(_mm256_max_epu32(_mm256_max_epu32(v[0], v[1]), _mm256_max_epu32(v[2], v[3])),
                                      _mm256_max_epu32(_mm256_max_epu32(v[4], v[5]), _mm256_max_epu32(v[6], v[7])));
  __m128i m = _mm_max_epu32(_mm256_castsi256_si128(m8), _mm256_extracti128_si256(m8, 1));
  m = _mm_max_epu32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = _mm_max_epu32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  return (u32)_mm_cvtsi128_si32(m);
}
}  // namespace
QF_WIDE_END
#endif

namespace {

// The farthest depth of block (bx, by), worked out when it is not known (by the widest vectors the
// processor has, the pixel path's choice).
GX_INLINE int ZFar(const u32* depth, int bx, int by) {
  TileDepths& td = BlockTile(bx, by);
  const int b = BlockSlot(bx, by);
  if (!td.known[b]) {
    const u32* const d = depth + (size_t)by * kZBlock * kEfbW + (size_t)bx * kZBlock;
#if QF_GX_X86
    td.far[b] = PixelsUseAvx2() ? BlockFarWide(d) : BlockFarBase(d);
#else
    td.far[b] = BlockFarBase(d);
#endif
    td.known[b] = true;
  }
  return (int)td.far[b];
}

GX_INLINE bool ZKnown(int bx, int by) { return BlockTile(bx, by).known[BlockSlot(bx, by)]; }

// The farthest depth of tile t (tx, ty), over its blocks within the frame: worked out from theirs
// when it is not known.
int TileFar(const u32* depth, int t) {
  TileDepths& td = gTileDepths[t];
  if (!td.tileKnown) {
    const int bx0 = t % kTilesX * kTileBlocks, by0 = t / kTilesX * kTileBlocks;
    const int bx1 = std::min(kZBlocksX, bx0 + kTileBlocks), by1 = std::min(kZBlocksY, by0 + kTileBlocks);
    int far = 0;
    for (int by = by0; by < by1; ++by)
      for (int bx = bx0; bx < bx1; ++bx) far = std::max(far, ZFar(depth, bx, by));
    td.tileFar = (u32)far;
    td.tileKnown = true;
  }
  return (int)td.tileFar;
}

// Whether every depth in rows y0 .. y1, columns x0 .. x1 is below bound, from the blocks' records
// where they are known: a block whose farthest depth is not below it is looked at pixel by pixel
// where the rectangle covers only part of it. Most rectangles asked about that are not below show
// it in their first row already, and the blocks there may have just been drawn (their records
// unknown): that row is looked at before any record is worked out. With kRecord false no record is
// written: a block whose record is not known is looked at pixel by pixel (the set-up of a draw on
// several threads at once reads the records, see QuadsMayHideBehind).
template <bool kRecord = true>
GX_INLINE bool RectBelow(const u32* depth, int bound, int x0, int x1, int y0, int y1) {
  bool firstRowBelow = false;
  if (!ZKnown(x0 / kZBlock, y0 / kZBlock)) {
    if (!AllBelow(depth + (size_t)y0 * kEfbW + x0, x1 - x0 + 1, bound)) return false;
    firstRowBelow = true;
  }
  for (int by = y0 / kZBlock; by <= y1 / kZBlock; ++by) {
    const int r0 = std::max(y0, by * kZBlock), r1 = std::min(y1, by * kZBlock + kZBlock - 1);
    for (int bx = x0 / kZBlock; bx <= x1 / kZBlock; ++bx) {
      if (!firstRowBelow && !ZKnown(bx, by)) {
        if (!AllBelow(depth + (size_t)y0 * kEfbW + x0, x1 - x0 + 1, bound)) return false;
        firstRowBelow = true;
      }
      const bool known = kRecord || ZKnown(bx, by);
      if (known && ZFar(depth, bx, by) < bound) continue;
      const int c0 = std::max(x0, bx * kZBlock), c1 = std::min(x1, bx * kZBlock + kZBlock - 1);
      // The farthest depth lies within the rectangle when it covers the whole block.
      if (known && c1 - c0 == kZBlock - 1 && r1 - r0 == kZBlock - 1) return false;
      for (int y = r0; y <= r1; ++y)
        if (!AllBelow(depth + (size_t)y * kEfbW + c0, c1 - c0 + 1, bound)) return false;
    }
  }
  return true;
}

// The bound a triangle's depths are held against to tell that every pixel of it fails a LESS or
// LEQUAL depth test, without working out its rows; 0 where there is none. Each row starts at a
// depth within 4 of the triangle's plane there (its barycentric weights are floats, off by three
// roundings each, and sum to one), so at least minZ - 4, and its sums drift by less than width *
// (the slope's own error, below the sum of the weights' steps |dldx|, plus the additions'
// roundings) over its width (the box's, as a row's sums start at its first pixel in the triangle,
// inside the clip or not).
GX_INLINE int HiddenBound(double minZ, const float* dldx, int boxWidth, bool z16) {
  const double width = (double)boxWidth;
  const double slope = fabs((double)dldx[0]) + fabs((double)dldx[1]) + fabs((double)dldx[2]);
  const double low = minZ - 4.0 - width * (slope * 1.01 + 0x1p-20) - 2.0;
  if (!(low > 0.0 && low < 16777216.0)) return 0;  // NaN too
  const int bound = (int)low - 1 - (z16 ? 256 : 0);
  return bound > 0 ? bound : 0;
}

// The part of the frame a call draws: the rows and columns of one tile, or all of them.
struct Clip {
  int x0, y0, x1, y1;  // inclusive
};
constexpr Clip kWhole = {0, 0, kEfbW - 1, kEfbH - 1};

// A screen triangle's set-up, made once whatever number of tiles it touches: its edges in fixed
// point, its bounding box, the barycentric steps, depth's step and the interpolants. The
// interpolants (the vertices' values side by side, their steps along a row and, where a level of
// detail is needed, down a column) live beside it, n8 floats each (see InterpFloats).
struct TriSetup {
  int px0, px1, py0, py1;             // the bounding box within the scissor
  long long stepX[3], stepY[3];       // edge i (opposite vertex i) per pixel across and down
  long long row[3], bias[3];          // edge i at the box's first pixel, and the top-left rule's bias
  long long run[3];                   // see the crossings in RasterTile
  double invRun[3];                   // 1 / run[i]
  double z[3];                        // the vertices' depths
  double dzdx;
  float invF;
  float dldx[3], dldy[3];
  int n, n8;                          // interpolants, and padded to groups of eight
  int texAt[8];                       // where coordinate t's (s, t, q) start among them
  bool derivs;                        // the steps down a column were worked out
  bool affine;                        // the same w everywhere: wAffine, not 1 / (1/w)
  float wAffine;
};

// The floats of a set-up's interpolants: the three vertices' values, their steps across, then
// down (with derivs).
GX_INLINE int InterpFloats(const TriSetup& t) { return t.n8 * (t.derivs ? 5 : 4); }

// The interpolants: 1/w, the colours over w, the texture coordinates over w, the vertices'
// values side by side, so that the steps and a row's start values are worked out over whole
// groups of eight (vector code); the interpolants past n are zero, step by zero and are never read.
constexpr int kMaxInterp = 1 + 8 + 24;
constexpr int kPaddedInterp = (kMaxInterp + 7) & ~7;
constexpr int kMaxInterpFloats = 5 * kPaddedInterp;

// A screen triangle's corners in fixed point in the order its set-up has them (its area positive),
// its vertices in that order, and 1 / area: what SetUpBox hands SetUpEdges.
struct TriCorners {
  long long X[3], Y[3];
  const ScreenVertex* v[3];
  double inv;
};

// The first part of a screen triangle's set-up, all the test of hidden triangles reads (HiddenIn):
// false when it has no area or no pixel within the scissor; else t's box, steps along a row, its
// barycentric steps along a row and its vertices' depths, and in k what SetUpEdges needs.
GX_INLINE bool SetUpBox(const RasterSetup& r, const ScreenVertex* v0, const ScreenVertex* v1,
                        const ScreenVertex* v2, TriSetup* t, TriCorners* k) {
  long long X0 = Fix(v0->x), Y0 = Fix(v0->y);
  long long X1 = Fix(v1->x), Y1 = Fix(v1->y);
  long long X2 = Fix(v2->x), Y2 = Fix(v2->y);
  long long area = (X1 - X0) * (Y2 - Y0) - (X2 - X0) * (Y1 - Y0);
  if (area == 0) return false;
  if (area < 0) {
    std::swap(v1, v2);
    std::swap(X1, X2);
    std::swap(Y1, Y2);
    area = -area;
  }
  // Pixels whose centre (x * 16 + 8) lies inside the bounding box.
  const long long minX = std::min(X0, std::min(X1, X2)), maxX = std::max(X0, std::max(X1, X2));
  const long long minY = std::min(Y0, std::min(Y1, Y2)), maxY = std::max(Y0, std::max(Y1, Y2));
  auto ceilDiv = [](long long a, long long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
  auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  t->px0 = (int)std::max<long long>(r.scLeft, ceilDiv(minX - kSub / 2, kSub));
  t->px1 = (int)std::min<long long>(r.scRight, floorDiv(maxX - kSub / 2, kSub));
  t->py0 = (int)std::max<long long>(r.scTop, ceilDiv(minY - kSub / 2, kSub));
  t->py1 = (int)std::min<long long>(r.scBottom, floorDiv(maxY - kSub / 2, kSub));
  if (t->px0 > t->px1 || t->py0 > t->py1) return false;

  // Edge i is opposite vertex i, from (ax, ay) to (bx, by) (see SetUpEdges).
  const long long ay[3] = {Y1, Y2, Y0}, by[3] = {Y2, Y0, Y1};
  for (int i = 0; i < 3; ++i) t->stepX[i] = -(by[i] - ay[i]) * kSub;
  const double inv = 1.0 / (double)area;
  t->invF = (float)inv;
  // Barycentric steps per pixel: each interpolant moves by a constant step along a span.
  for (int i = 0; i < 3; ++i) t->dldx[i] = (float)((double)t->stepX[i] * inv);
  t->z[0] = v0->z;
  t->z[1] = v1->z;
  t->z[2] = v2->z;
  k->X[0] = X0, k->X[1] = X1, k->X[2] = X2;
  k->Y[0] = Y0, k->Y[1] = Y1, k->Y[2] = Y2;
  k->v[0] = v0, k->v[1] = v1, k->v[2] = v2;
  k->inv = inv;
  return true;
}

// The rest of the set-up of a triangle SetUpBox accepted: its edges in fixed point at the box's
// first pixel with the top-left rule's bias, their steps down, the barycentric steps down, depth's
// step along a row; in ordered the vertices in the order t has them (see SetUpInterpolants). Its
// crossings are set up apart (SetUpCrossings).
GX_INLINE void SetUpEdges(const TriCorners& k, TriSetup* t, const ScreenVertex* ordered[3]) {
  // Edge i is opposite vertex i: w_i(p) = (b - a) x (p - a).
  const long long ax[3] = {k.X[1], k.X[2], k.X[0]}, ay[3] = {k.Y[1], k.Y[2], k.Y[0]};
  const long long bx[3] = {k.X[2], k.X[0], k.X[1]}, by[3] = {k.Y[2], k.Y[0], k.Y[1]};
  const long long sx = (long long)t->px0 * kSub + kSub / 2, sy = (long long)t->py0 * kSub + kSub / 2;
  for (int i = 0; i < 3; ++i) {
    const long long dx = bx[i] - ax[i], dy = by[i] - ay[i];
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    t->bias[i] = topLeft ? 0 : 1;
    t->stepY[i] = dx * kSub;
    t->row[i] = dx * (sy - ay[i]) - dy * (sx - ax[i]) - t->bias[i];
  }
  for (int i = 0; i < 3; ++i) t->dldy[i] = (float)((double)t->stepY[i] * k.inv);
  t->dzdx = (double)t->dldx[0] * k.v[0]->z + (double)t->dldx[1] * k.v[1]->z + (double)t->dldx[2] * k.v[2]->z;
  for (int i = 0; i < 3; ++i) ordered[i] = k.v[i];
}

// A screen triangle's edges and depth (SetUpBox and SetUpEdges): false when it has no area or no
// pixel within the scissor; else t (but for its crossings, see SetUpCrossings), and in ordered the
// vertices in the order t has them.
bool SetUpTriangle(const RasterSetup& r, const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2,
                   TriSetup* t, const ScreenVertex* ordered[3]) {
  TriCorners k;
  if (!SetUpBox(r, v0, v1, v2, t, &k)) return false;
  SetUpEdges(k, t, ordered);
  return true;
}

// The runs of the edges' crossings (see RasterTile), for a triangle set up by SetUpTriangle that is
// to be drawn: apart, as they are not needed for a hidden one. Their steps from row to row are
// worked out where the rows are walked one after another (Crossings): the AVX-512 walk works out
// each row's crossings without them, by the reciprocals.
void SetUpCrossings(TriSetup* t) {
  for (int i = 0; i < 3; ++i) {
    // An edge along a column (stepX 0) is kept as if its run were 1 and its crossing not used.
    t->run[i] = t->stepX[i] < 0 ? -t->stepX[i] : t->stepX[i] > 0 ? t->stepX[i] : 1;
    t->invRun[i] = 1.0 / (double)t->run[i];
  }
}

// The interpolants of a triangle set up with the vertices vv (as SetUpTriangle ordered them), in
// interp (kMaxInterpFloats room, InterpFloats(*t) written).
void SetUpInterpolants(const RasterSetup& r, const ScreenVertex* const vv[3], TriSetup* t, float* interp) {
  const float* const dldy = t->dldy;
  // With the same w everywhere (orthographic drawing) the division is not needed.
  t->affine = vv[0]->iw == vv[1]->iw && vv[0]->iw == vv[2]->iw;
  t->wAffine = vv[0]->iw != 0.0f ? 1.0f / vv[0]->iw : 0.0f;
  t->derivs = false;
  for (int u = 0; u < r.numTexUsed; ++u) t->derivs |= r.texDeriv[r.texList[u]];
  if (r.numColors == 1 && r.numTexUsed == 1) {
    // The usual draw, one colour and one coordinate: a vertex's eight interpolants are put
    // together in registers from its fields, and the steps worked out from those registers (the
    // same operations as below). Put together in memory field by field and read back as vectors,
    // each read would wait for the narrower stores before it.
    const int tc = r.texList[0];
    for (int u = 0; u < 8; ++u) t->texAt[u] = 0;
    t->texAt[tc] = 5;
    t->n = t->n8 = 8;
    F4 lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
      const ScreenVertex& v = *vv[i];
      lo[i] = F4{v.iw, v.color[0][0], v.color[0][1], v.color[0][2]};
      hi[i] = F4{v.color[0][3], v.tex[tc][0], v.tex[tc][1], v.tex[tc][2]};
      Store4(interp + 8 * i, lo[i]);
      Store4(interp + 8 * i + 4, hi[i]);
    }
    auto steps = [&lo, &hi](const float* d, float* out) {
      const F4 d0 = {d[0], d[0], d[0], d[0]}, d1 = {d[1], d[1], d[1], d[1]}, d2 = {d[2], d[2], d[2], d[2]};
      Store4(out, d0 * lo[0] + d1 * lo[1] + d2 * lo[2]);
      Store4(out + 4, d0 * hi[0] + d1 * hi[1] + d2 * hi[2]);
    };
    steps(t->dldx, interp + 3 * 8);
    if (t->derivs) steps(dldy, interp + 4 * 8);
    return;
  }
  static_assert(offsetof(ScreenVertex, color) == offsetof(ScreenVertex, iw) + sizeof(float),
                "the colours follow 1/w");
  float vert[3][kPaddedInterp];
  int n = 1 + 4 * r.numColors;
  // 1/w and both colours copied whole (a fixed size): what follows n is written over below.
  static_assert(1 + 8 <= kPaddedInterp, "1/w and the colours fit");
  for (int i = 0; i < 3; ++i) memcpy(vert[i], (const u8*)vv[i] + offsetof(ScreenVertex, iw), 9 * sizeof(float));
  for (int u = 0; u < 8; ++u) t->texAt[u] = 0;
  for (int u = 0; u < r.numTexUsed; ++u) {
    const int tc = r.texList[u];
    t->texAt[tc] = n;
    for (int i = 0; i < 3; ++i) memcpy(vert[i] + n, vv[i]->tex[tc], 3 * sizeof(float));
    n += 3;
  }
  const int n8 = (n + 7) & ~7;
  t->n = n;
  t->n8 = n8;
  for (int i = 0; i < 3; ++i)
    for (int j = n; j < n8; ++j) vert[i][j] = 0.0f;
  // In groups of eight of a fixed size, copied in line.
  for (int i = 0; i < 3; ++i)
    for (int j0 = 0; j0 < n8; j0 += 8) memcpy(interp + i * n8 + j0, vert[i] + j0, 8 * sizeof(float));
  float* const dvdx = interp + 3 * n8;
  for (int j0 = 0; j0 < n8; j0 += 8)
    for (int j = j0; j < j0 + 8; ++j)
      dvdx[j] = t->dldx[0] * vert[0][j] + t->dldx[1] * vert[1][j] + t->dldx[2] * vert[2][j];
  // The steps down a column only for the levels of detail.
  if (t->derivs) {
    float* const dvdy = interp + 4 * n8;
    for (int j0 = 0; j0 < n8; j0 += 8)
      for (int j = j0; j < j0 + 8; ++j) dvdy[j] = dldy[0] * vert[0][j] + dldy[1] * vert[1][j] + dldy[2] * vert[2][j];
  }
}

// The bound HiddenIn holds a set-up triangle's depths against (see HiddenBound), 0 where it tells
// nothing: without an early LESS or LEQUAL depth test.
GX_INLINE int TriangleBound(const DrawSetup& s, const TriSetup& t) {
  const PixelSetup& p = s.pixel;
  const bool rowSkip = p.zEarly && p.zEnable && !gGeneralOnly && (p.zFunc == GX_LESS || p.zFunc == GX_LEQUAL);
  if (!rowSkip) return 0;
  return HiddenBound(std::min(t.z[0], std::min(t.z[1], t.z[2])), t.dldx, t.px1 - t.px0 + 1,
                     p.pixelFmt == GX_PF_RGB565_Z16);
}

// HiddenIn of a triangle whose TriangleBound is bound: whether that bound lies beyond each depth
// held in its box within the clip.
GX_INLINE bool HiddenBelow(int bound, const TriSetup& t, const Clip& clip) {
  if (bound <= 0) return false;
  const int cx0 = std::max(t.px0, clip.x0), cx1 = std::min(t.px1, clip.x1);
  const int cy0 = std::max(t.py0, clip.y0), cy1 = std::min(t.py1, clip.y1);
  if (cx0 > cx1 || cy0 > cy1) return false;
  return RectBelow(GP().depth.data(), bound, cx0, cx1, cy0, cy1);
}

// Whether every pixel of a set-up triangle within clip fails the early depth test, as far as the
// depths its box holds tell: such a triangle is passed over whole.
bool HiddenIn(const DrawSetup& s, const TriSetup& t, const Clip& clip) {
  return HiddenBelow(TriangleBound(s, t), t, clip);
}

// The rows an edge along a row (stepX 0) lets a triangle have, from cy0 .. cy1 with its edges at
// row cy0 in row: those y = cy0 + t where row + t stepY >= 0 for each such edge. Returns false
// where there are none; else narrows cy0 and cy1 to them and steps row to the new cy0.
GX_INLINE bool RowsAlong(const long long* stepX, const long long* stepY, long long row[3], int* cy0, int* cy1) {
  long long tMin = 0, tMax = *cy1 - *cy0;
  for (int i = 0; i < 3; ++i) {
    if (stepX[i] != 0) continue;
    if (stepY[i] > 0) tMin = std::max(tMin, -FloorDiv(row[i], stepY[i]));
    else if (stepY[i] < 0) tMax = std::min(tMax, row[i] >= 0 ? row[i] / -stepY[i] : -1);
    else if (row[i] < 0) tMax = -1;
  }
  if (tMin > tMax) return false;
  for (int i = 0; i < 3; ++i) row[i] += tMin * stepY[i];
  *cy1 = *cy0 + (int)tMax;
  *cy0 += (int)tMin;
  return true;
}

// The crossings of the edges with a row whose edge values are row (see the crossings in
// RasterTile): cross[i] = floor(row[i] / run[i]) and its remainder, and their steps from one row to
// the next, floor(stepY[i] / run[i]) and its remainder.
GX_INLINE void Crossings(const TriSetup& tri, const long long* row, long long cross[3], long long rest[3],
                         long long crossStep[3], long long restStep[3]) {
  for (int i = 0; i < 3; ++i) {
    cross[i] = FloorDiv(row[i], tri.run[i]);
    rest[i] = row[i] - cross[i] * tri.run[i];
    crossStep[i] = FloorDiv(tri.stepY[i], tri.run[i]);
    restStep[i] = tri.stepY[i] - crossStep[i] * tri.run[i];
  }
}

// The rows of a triangle for the pixel path of the common states, as RasterTile hands them to
// the walk (see gxrowwalk.inc): the part within the clip, the edges at its first row, which edges
// bound its spans on the left and on the right (and which, along a row, bound the rows), and where
// the rows go.
struct RowWalk {
  const TriSetup* tri;
  int cx0, cx1, cy0, cy1;
  long long row[3];  // at row cy0
  int left[3], right[3], along[3], numLeft, numRight, numAlong;
  bool rowSkip, z16;  // rows may be passed over whole (see RowHidden); 16-bit depth
  bool fetchAhead;    // each row's next pixels are fetched ahead (see WalkRowsWide)
  int* hidden;        // where the walk writes how many it passed over
  int* drawn;         // ... and how many of those it wrote have pixels
  const float* vert[3];
  const float* dvdx;
  const u32* depthBuf;
  const u32* colorBuf;
  FastRowStore* out;
};

#define QF_WALK_WIDE512 0
namespace rowsbase {
#include "gxrowwalk.inc"
}  // namespace rowsbase

#if QF_GX_X86
QF_WIDE_BEGIN
namespace rowsavx2 {
#include "gxrowwalk.inc"
}  // namespace rowsavx2
QF_WIDE_END
#undef QF_WALK_WIDE512
#define QF_WALK_WIDE512 1
QF_WIDE512_BEGIN
namespace rowsavx512 {
#include "gxrowwalk.inc"
}  // namespace rowsavx512
QF_WIDE512_END
#endif
#undef QF_WALK_WIDE512

// Whether the walks look for hidden rows (RowHidden): the look costs each row a read of the depth
// where it starts, and where rows are seldom hidden (surfaces drawn back to front) that is all it
// does. Each thread keeps count: once kRowSample rows were looked at and fewer than one in kRowRare
// was hidden, its next kRowRest triangles are walked without the look, then it counts anew. What is
// drawn is the same either way: a hidden row's pixels all fail the depth test.
struct RowLooks {
  u32 rows = 0, hidden = 0;
  int rest = 0;
};
thread_local RowLooks tRowLooks;
constexpr u32 kRowSample = 1024, kRowRare = 64;
constexpr int kRowRest = 512;

// Whether the next triangle's walk looks for hidden rows, where it may (see RowLooks).
GX_INLINE bool LookForHiddenRows() {
  if (tRowLooks.rest == 0) return true;
  --tRowLooks.rest;
  return false;
}

// Counts a walk that looked: its rows drawn and passed over.
GX_INLINE void NoteRowLooks(int made, int hidden) {
  RowLooks& l = tRowLooks;
  l.rows += (u32)(made + hidden);
  l.hidden += (u32)hidden;
  if (l.rows < kRowSample) return;
  if (l.hidden * kRowRare < l.rows) l.rest = kRowRest;
  l.rows = l.hidden = 0;
}

// The rows of w, by the widest walk the processor has (the pixel path's choice): how many.
int WalkRows(const RowWalk& w) {
#if QF_GX_X86
  switch (PixelVectors()) {
    case kVectorsAvx512: return rowsavx512::WalkRowsEntry(w);
    case kVectorsAvx2: return rowsavx2::WalkRowsEntry(w);
    default: break;
  }
#endif
  return rowsbase::WalkRowsEntry(w);
}

// Whether the pixel path of the common states takes the triangles drawn under s row by row
// (ShadeRowsFast): with one colour and one texture coordinate without derivatives, or one colour
// alone (its coordinate's interpolants are then zeros).
bool RowsFast(const DrawSetup& s) {
  const RasterSetup& r = s.raster;
  if (gGeneralOnly || r.numColors != 1) return false;
  if (r.numTexUsed == 1) return !r.texDeriv[r.texList[0]] && ShadesRowsFast(s.pixel, r.texList[0]);
  return r.numTexUsed == 0 && ShadesRowsFast(s.pixel, -1);
}

// Rasterises a set-up triangle within clip; cull is applied by the caller. Every value a pixel
// gets is computed from the triangle alone (the rows, and each row from its span's first pixel),
// never from where the clip starts, so a triangle drawn tile by tile writes what it writes whole.
// The caller has passed over the triangle if HiddenIn the clip. Returns the pixels written. With
// keep, for a set-up RowsFast accepts: the rows are only walked, into keep (its row set by the
// caller, room for kEfbH), and none is drawn.
u64 RasterTile(const DrawSetup& s, const TriSetup& tri, const float* interp, const Clip& clip,
               FastRows* keep = nullptr, bool fetchAhead = true) {
  if (keep) keep->count = 0;
  const RasterSetup& r = s.raster;
  const int px0 = tri.px0, px1 = tri.px1, py0 = tri.py0, py1 = tri.py1;
  const int cx0 = std::max(px0, clip.x0), cx1 = std::min(px1, clip.x1);
  int cy0 = std::max(py0, clip.y0), cy1 = std::min(py1, clip.y1);
  if (cx0 > cx1 || cy0 > cy1) return 0;
  const PixelSetup& p = s.pixel;
  if (p.zUpdate) DepthChanged(cx0, cy0, cx1 + 1, cy1 + 1);
  const long long* const stepX = tri.stepX;
  const long long* const stepY = tri.stepY;
  const long long* const bias = tri.bias;
  long long row[3] = {tri.row[0], tri.row[1], tri.row[2]};
  const float invF = tri.invF;
  const double dzdx = tri.dzdx;
  const bool early = p.zEarly && p.zEnable && !gGeneralOnly;
  const bool rowSkip = early && (p.zFunc == GX_LESS || p.zFunc == GX_LEQUAL);

  const int n8 = tri.n8;
  const float* const vert[3] = {interp, interp + n8, interp + 2 * n8};
  const float* const dvdx = interp + 3 * n8;
  const float* const dvdy = interp + 4 * n8;  // read only with derivatives
  const int* const texAt = tri.texAt;
  const int colorAt = 1;
  constexpr int kPadded = kPaddedInterp;
  // The first eight interpolants at pixel k0 of a row whose weights at its start are l0, l1 and l2,
  // as two vectors, stepped pixel by pixel as the per-pixel path steps them.
  auto rowStart = [&](float l0, float l1, float l2, int k0, F4* lo, F4* hi) {
    const F4 L0 = {l0, l0, l0, l0}, L1 = {l1, l1, l1, l1}, L2 = {l2, l2, l2, l2};
    F4 vlo = L0 * Load4(vert[0]) + L1 * Load4(vert[1]) + L2 * Load4(vert[2]);
    F4 vhi = L0 * Load4(vert[0] + 4) + L1 * Load4(vert[1] + 4) + L2 * Load4(vert[2] + 4);
    const F4 dlo = Load4(dvdx), dhi = Load4(dvdx + 4);
    for (int k = 0; k < k0; ++k) {
      vlo += dlo;
      vhi += dhi;
    }
    *lo = vlo;
    *hi = vhi;
  };
  const bool affine = tri.affine;
  const float wAffine = tri.wAffine;

  const int* const used = r.texList;
  const int numUsed = r.numTexUsed;

  // With the depth test before the pixels are shaded, a pixel that fails it costs only its depth:
  // its attributes are stepped past (the same additions, so the pixels that pass see the same
  // values) without the divisions and conversions a shaded pixel needs.
  u32* const depthBuf = GP().depth.data();
  const u32* const colorBuf = GP().color.data();
  // One colour and one texture coordinate without derivatives: the usual textured, lit draw.
  const bool oneColorOneTex = r.numColors == 1 && numUsed == 1 && !r.texDeriv[used[0]];
  const int tex0 = numUsed > 0 ? used[0] : 0, tex0At = texAt[tex0];
  static thread_local Span sp;
  sp.depthDone = early;
  sp.rowEnd = clip.x1 + 1;
  // In the usual draw the interpolants of a run's pixels are kept as they are stepped, and the
  // divisions and conversions done four pixels at a time when the run is handed over.
  const bool batched = oneColorOneTex && !gGeneralOnly;
  // So are rows (see RowHidden). Under the common states the pixel path takes the triangle's rows
  // whole, and works out each pixel's depth and attributes itself, eight at a time, from the same
  // sums (RowsFast).
  const bool rowsFast = RowsFast(s);
  // The rows on the heap: a thread's own storage may live on a small stack.
  static thread_local std::unique_ptr<FastRowStore> rowStore;
  FastRows own;
  FastRows& rows = keep ? *keep : own;
  if (rowsFast) {
    if (!keep) {
      if (!rowStore) rowStore.reset(new FastRowStore);
      rows.row = rowStore.get();
    }
    rows.dz = dzdx;
    memcpy(rows.dv, dvdx, sizeof rows.dv);
    rows.affine = affine;
    rows.wAffine = wAffine;
    // The same values at the vertices step to the same values at every pixel.
    rows.qIsW = numUsed == 1;
    for (int i = 0; i < 3 && rows.qIsW; ++i) rows.qIsW = memcmp(vert[i] + tex0At + 2, vert[i], sizeof(float)) == 0;
    rows.rowEnd = clip.x1 + 1;
    rows.count = 0;
  }
  static thread_local float lanes[kSpanMax][8];
  auto shade = [&]() -> u32 {
    if (batched) {
      const __m128 wa = _mm_set1_ps(wAffine);
      for (int i0 = 0; i0 < sp.n; i0 += 4) {
        // Pixel by pixel to interpolant by interpolant: 1/w and the colour, then the coordinate.
        __m128 a0 = _mm_loadu_ps(lanes[i0]), a1 = _mm_loadu_ps(lanes[i0 + 1]);
        __m128 a2 = _mm_loadu_ps(lanes[i0 + 2]), a3 = _mm_loadu_ps(lanes[i0 + 3]);
        __m128 b0 = _mm_loadu_ps(lanes[i0] + 4), b1 = _mm_loadu_ps(lanes[i0 + 1] + 4);
        __m128 b2 = _mm_loadu_ps(lanes[i0 + 2] + 4), b3 = _mm_loadu_ps(lanes[i0 + 3] + 4);
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
        _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
        const F4 w = affine ? (F4)wa : Reciprocal4((F4)a0);
        Store4(sp.color[0][0] + i0, ColorOut4((F4)a1 * w));
        Store4(sp.color[0][1] + i0, ColorOut4((F4)a2 * w));
        Store4(sp.color[0][2] + i0, ColorOut4((F4)a3 * w));
        Store4(sp.color[0][3] + i0, ColorOut4((F4)b0 * w));
        const F4 iq = Reciprocal4((F4)b3);
        Store4(sp.s[tex0] + i0, (F4)b1 * iq);
        Store4(sp.t[tex0] + i0, (F4)b2 * iq);
      }
    }
    return ShadeSpan(p, sp);
  };
  if (rowsFast) {
    // The rows alone: each one's span, its start values and depth, for the pixel path. The edges
    // that bound a span on the left (stepX > 0) and on the right (stepX < 0) are walked apart,
    // as many of each as the triangle has; an edge along a row (stepX 0) bounds the rows.
    RowWalk w;
    w.numLeft = w.numRight = w.numAlong = 0;
    for (int i = 0; i < 3; ++i) {
      w.left[i] = w.right[i] = w.along[i] = 0;
      if (stepX[i] > 0) w.left[w.numLeft++] = i;
      else if (stepX[i] < 0) w.right[w.numRight++] = i;
      else w.along[w.numAlong++] = i;
    }
    w.tri = &tri;
    w.cx0 = cx0;
    w.cx1 = cx1;
    w.cy0 = cy0;
    w.cy1 = cy1;
    // The edges at the first row worked out in place: read back whole from an array of them stored
    // one by one, the copy would wait for the stores.
    for (int i = 0; i < 3; ++i) {
      w.row[i] = tri.row[i] + (long long)(cy0 - py0) * stepY[i];
      w.vert[i] = vert[i];
    }
    w.rowSkip = rowSkip && LookForHiddenRows();
    w.z16 = p.pixelFmt == GX_PF_RGB565_Z16;
    w.fetchAhead = fetchAhead;
    int hidden = 0, drawn = 0;
    w.hidden = &hidden;
    w.drawn = &drawn;
    w.dvdx = dvdx;
    w.depthBuf = depthBuf;
    w.colorBuf = colorBuf;
    w.out = rows.row;
    rows.count = WalkRows(w);
    if (w.rowSkip) NoteRowLooks(drawn, hidden);
    if (keep) return 0;
    return drawn > 0 ? ShadeRowsFast(p, rows) : 0;
  }
  for (int i = 0; i < 3; ++i) row[i] += (long long)(cy0 - py0) * stepY[i];
  // An edge along a row (stepX 0) bounds the rows, not the spans: the rows y = cy0 + t where
  // row + t stepY >= 0, worked out once, and the walk starts at the first of them.
  if (!RowsAlong(stepX, stepY, row, &cy0, &cy1)) return 0;
  // Where each edge crosses a row, without a division a row: edge i is non-negative from
  // px0 - cross[i] on (stepX > 0) or up to px0 + cross[i] (stepX < 0), cross[i] being
  // floor(row[i] / |stepX[i]|), kept with its remainder and stepped by floor(stepY[i] / |stepX[i]|)
  // and its remainder from one row to the next.
  // (An edge along a column, stepX 0, is kept as if its run were 1 and its crossing not used.)
  const long long* const run = tri.run;
  long long cross[3], rest[3], crossStep[3], restStep[3];
  Crossings(tri, row, cross, rest, crossStep, restStep);
  auto nextRow = [&] {
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
      row[i] += stepY[i];
      cross[i] += crossStep[i];
      rest[i] += restStep[i];
      const bool carry = rest[i] >= run[i];
      rest[i] -= carry ? run[i] : 0;
      cross[i] += carry;
    }
  };
  u64 written = 0;
  float v[kPadded] = {};
  auto step = [&v, &dvdx, n8] {
    for (int j0 = 0; j0 < n8; j0 += 8)
      for (int j = j0; j < j0 + 8; ++j) v[j] += dvdx[j];
  };
  for (int y = cy0; y <= cy1; ++y, nextRow()) {
    // The span of this row where all three edge functions are non-negative (none where an edge
    // is negative all along it).
    long long lo = px0, hi = px1;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
      if (stepX[i] > 0) {
        lo = std::max(lo, (long long)px0 - cross[i]);
      } else if (stepX[i] < 0) {
        hi = std::min(hi, (long long)px0 + cross[i]);
      } else if (row[i] < 0) {
        hi = lo - 1;
      }
    }
    if (lo > hi || lo > cx1 || hi < cx0) continue;
    // The pixels of the span inside the clip: k0 .. count - 1 from the span's start.
    const int k0 = (int)std::max<long long>(0, cx0 - lo);
    const int count = (int)(std::min<long long>(hi, cx1) - lo + 1);
    sp.y = y;
    sp.x = (int)lo + k0;
    sp.n = 0;
    // Exact values at the start of the span, then steps.
    const long long off = lo - px0;
    const float l0 = (float)(row[0] + off * stepX[0] + bias[0]) * invF;
    const float l1 = (float)(row[1] + off * stepX[1] + bias[1]) * invF;
    const float l2 = (float)(row[2] + off * stepX[2] + bias[2]) * invF;
    double z = (double)l0 * tri.z[0] + (double)l1 * tri.z[1] + (double)l2 * tri.z[2];
    u32* const depthRow = depthBuf + (size_t)y * kEfbW;
    // Triangles next to each other usually follow one another: the row's next pixels are fetched
    // ahead for the next one.
    if (hi + 16 < kEfbW) {
      __builtin_prefetch(depthRow + hi + 16);
      __builtin_prefetch(colorBuf + (size_t)y * kEfbW + hi + 16);
    }
    // The depth test of the row's pixels first, so that a row none of whose pixels passes needs
    // no attributes at all.
    u32 zRow[kEfbW + 1];  // the conversions run in pairs
    u8 pass[kEfbW];
    int passed = count - k0;
    if (rowSkip && RowHidden(z, dzdx, count, p.pixelFmt == GX_PF_RGB565_Z16, depthRow + lo + k0, count - k0)) continue;
    {
      // The sums stay one after another; the limits and conversions go two at a time.
      double zs[kEfbW + 1];
      double zz = z;
      for (int k = 0; k < count; ++k, zz += dzdx) zs[k] = zz;
      zs[count] = 0.0;
      const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(16777215.0), half = _mm_set1_pd(0.5);
      for (int k = 0; k < count; k += 2) {
        const __m128d zc = _mm_min_pd(_mm_max_pd(_mm_loadu_pd(zs + k), zero), top);
        const __m128i zi = _mm_cvttpd_epi32(_mm_add_pd(zc, half));
        zRow[k] = (u32)_mm_cvtsi128_si32(zi);
        zRow[k + 1] = (u32)_mm_cvtsi128_si32(_mm_shuffle_epi32(zi, 1));
      }
      if (early) {
        passed = EarlyDepth(p, zRow, depthRow + lo, pass, k0, count);
        if (passed == 0) continue;
      }
    }
    if (batched) {
      // The eight interpolants as two vectors, stepped and kept for each pixel that is shaded.
      F4 vlo, vhi;
      rowStart(l0, l1, l2, k0, &vlo, &vhi);
      const F4 dlo = Load4(dvdx), dhi = Load4(dvdx + 4);
      for (int k = k0; k < count; ++k, vlo += dlo, vhi += dhi) {
        if (early && !pass[k]) {
          if (sp.n > 0) written += shade();
          sp.n = 0;
          sp.x = (int)lo + k + 1;
          continue;
        }
        const int i = sp.n;
        sp.z[i] = zRow[k];
        Store4(lanes[i], vlo);
        Store4(lanes[i] + 4, vhi);
        if (++sp.n == kSpanMax) {
          written += shade();
          sp.x += kSpanMax;
          sp.n = 0;
        }
      }
      if (sp.n > 0) written += shade();
      continue;
    }
    for (int j0 = 0; j0 < n8; j0 += 8)
      for (int j = j0; j < j0 + 8; ++j) v[j] = l0 * vert[0][j] + l1 * vert[1][j] + l2 * vert[2][j];
    for (int k = 0; k < k0; ++k) step();
    for (int k = k0; k < count; ++k) {
      if (early && !pass[k]) {
        // A gap: what is gathered goes first; the next run starts after the gap.
        if (sp.n > 0) written += shade();
        sp.n = 0;
        sp.x = (int)lo + k + 1;
        step();
        continue;
      }
      const int i = sp.n;
      sp.z[i] = zRow[k];
      if (oneColorOneTex) {
        const float w = affine ? wAffine : (v[0] != 0.0f ? 1.0f / v[0] : 0.0f);
        // The common case, without the loops over channels and coordinates: the same values.
        sp.color[0][0][i] = ColorOut(v[colorAt] * w);
        sp.color[0][1][i] = ColorOut(v[colorAt + 1] * w);
        sp.color[0][2][i] = ColorOut(v[colorAt + 2] * w);
        sp.color[0][3][i] = ColorOut(v[colorAt + 3] * w);
        const float S = v[tex0At], T = v[tex0At + 1], Q = v[tex0At + 2];
        const float iq = Q != 0.0f ? 1.0f / Q : 0.0f;
        sp.s[tex0][i] = S * iq;
        sp.t[tex0][i] = T * iq;
      } else {
        const float w = affine ? wAffine : (v[0] != 0.0f ? 1.0f / v[0] : 0.0f);
        for (int c = 0; c < r.numColors; ++c)
          for (int ch = 0; ch < 4; ++ch) sp.color[c][ch][i] = ColorOut(v[colorAt + c * 4 + ch] * w);
        for (int u = 0; u < numUsed; ++u) {
          const int t = used[u];
          const int a0 = texAt[t];
          const float S = v[a0], T = v[a0 + 1], Q = v[a0 + 2];
          const float iq = Q != 0.0f ? 1.0f / Q : 0.0f;
          sp.s[t][i] = S * iq;
          sp.t[t][i] = T * iq;
          if (r.texDeriv[t]) {
            const float iq2 = iq * iq;
            sp.dsdx[t][i] = (dvdx[a0] * Q - S * dvdx[a0 + 2]) * iq2;
            sp.dtdx[t][i] = (dvdx[a0 + 1] * Q - T * dvdx[a0 + 2]) * iq2;
            sp.dsdy[t][i] = (dvdy[a0] * Q - S * dvdy[a0 + 2]) * iq2;
            sp.dtdy[t][i] = (dvdy[a0 + 1] * Q - T * dvdy[a0 + 2]) * iq2;
          }
        }
      }
      if (++sp.n == kSpanMax) {
        written += shade();
        sp.x += kSpanMax;
        sp.n = 0;
      }
      step();
    }
    if (sp.n > 0) written += shade();
  }
  return written;
}

// RasterTile of a and then of b, two triangles set up under s (which RowsFast accepts) none of
// whose pixels is the other's: their rows are walked first, then drawn together, where they agree
// (see ShadeRowsFast), a row of one and the other's that it meets as one run.
u64 RasterPair(const DrawSetup& s, const TriSetup& a, const float* interpA, const TriSetup& b, const float* interpB,
               const Clip& clip) {
  static thread_local std::unique_ptr<FastRowStore> storeA, storeB;
  if (!storeA) {
    storeA.reset(new FastRowStore);
    storeB.reset(new FastRowStore);
  }
  FastRows ra, rb;
  ra.row = storeA.get();
  rb.row = storeB.get();
  // Where a row of one meets the other's, both rows end in the same line of the frame buffer,
  // which b's walk fetches ahead: a's need not.
  RasterTile(s, a, interpA, clip, &ra, false);
  RasterTile(s, b, interpB, clip, &rb);
  const PixelSetup& p = s.pixel;
  if (ra.count == 0) return rb.count > 0 ? ShadeRowsFast(p, rb) : 0;
  if (rb.count == 0) return ShadeRowsFast(p, ra);
  const bool agree = ra.affine == rb.affine && ra.qIsW == rb.qIsW && ra.rowEnd == rb.rowEnd &&
                     (!ra.affine || memcmp(&ra.wAffine, &rb.wAffine, sizeof ra.wAffine) == 0);
  if (agree) return ShadeRowsFast(p, ra, &rb);
  const u64 written = ShadeRowsFast(p, ra);
  return written + ShadeRowsFast(p, rb);
}

// Whether the triangles a, b, c and a, c, d lie on either side of their edge a-c, in the fixed point
// of their set-up: then no pixel is in both (the top-left rule gives a pixel on the edge to one).
bool OnEitherSide(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const ScreenVertex& d) {
  const long long ax = Fix(a.x), ay = Fix(a.y), ex = Fix(c.x) - ax, ey = Fix(c.y) - ay;
  const long long sb = ex * (Fix(b.y) - ay) - ey * (Fix(b.x) - ax);
  const long long sd = ex * (Fix(d.y) - ay) - ey * (Fix(d.x) - ax);
  return (sb > 0 && sd < 0) || (sb < 0 && sd > 0);
}

// --- Tiles on threads ---------------------------------------------------------------------------------
// With more than one thread, the triangles of a draw are gathered, sorted into tiles of the frame
// in the order they came, and the tiles drawn on a small pool: each tile by one thread, its
// triangles in order, and no pixel in two tiles, so the frame is the same whatever the count.
constexpr int kMaxThreads = 16;
constexpr int kTriangleCost = 32;  // a triangle's set-up in a tile, in pixels' worth of work

int DefaultThreads() {
  const char* e = getenv("QF_RASTER_THREADS");
  if (e && *e) {
    const int n = atoi(e);
    return n < 1 ? 1 : n > kMaxThreads ? kMaxThreads : n;
  }
  // The processors this process may run on (a run pinned with taskset has fewer than the machine):
  // more threads than those only take turns on them.
  cpu_set_t set;
  unsigned hw = sched_getaffinity(0, sizeof set, &set) == 0 ? (unsigned)CPU_COUNT(&set) : 0;
  if (hw == 0) hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : hw > 8 ? 8 : (int)hw;
}

// A triangle as set up once for every tile it touches; its interpolants are in its block's list.
struct Tri {
  TriSetup setup;
  size_t interp;  // where they start
  // The next triangle of the block is the other half of a quad with this one (see EmitPair): the
  // tiles draw the two together where both are drawn.
  bool pairNext = false;
};

// A triangle in a tile's list: its place in its block, and its TriangleBound, so that a triangle
// behind every depth of the tile is passed over without reading its set-up.
struct BinEntry {
  int tri;
  int bound;
};

// The triangles one block of a draw's primitives set up, and for each tile the ones that touch it,
// in the order they came. A draw's blocks are set up side by side on the pool, each into its own
// Bins, and each tile walks the blocks in order, so the order within a tile is the submission order.
// Blocks are written by different threads triangle by triangle: each has cache lines of its own.
struct alignas(64) Bins {
  const DrawSetup* setup = nullptr;  // the draw's, kept by the batch
  std::vector<Tri> tris;
  std::vector<float> interp;  // the triangles' interpolants (see TriSetup)
  std::vector<BinEntry> bins[kTiles];
  // A guess at each tile's work (its triangles' boxes within it), to draw the busiest tiles first.
  u32 cost[kTiles] = {};
  u64 triangles = 0;
  void Clear() {
    setup = nullptr;
    tris.clear();
    interp.clear();
    for (auto& bin : bins) bin.clear();
    memset(cost, 0, sizeof cost);
    triangles = 0;
  }
};

// The triangles of the draws since the frame buffer was last needed, kept with a copy of each
// draw's set-up, so that the tiles draw them all in one pass: each tile's pixels stay in its
// thread's cache from one draw to the next, and the threads meet once for all of them.
struct Batch {
  std::vector<Bins*> blocks;  // the first used hold the triangles, in order
  int used = 0;
  std::vector<DrawSetup*> setups;  // the first setupsUsed are the draws' set-ups
  int setupsUsed = 0;
  size_t primitives = 0;  // handed over since the last pass, for EndDraw
  // The triangles the blocks before checked hold (see Binned).
  int checked = 0;
  size_t binned = 0;
  // The set-up for a draw with s: the last one kept if s has not changed since, else a copy.
  const DrawSetup* Keep(const DrawSetup& s) {
    if (setupsUsed > 0 && setups[(size_t)setupsUsed - 1]->generation == s.generation)
      return setups[(size_t)setupsUsed - 1];
    if ((int)setups.size() == setupsUsed) setups.push_back(new DrawSetup());
    *setups[(size_t)setupsUsed] = s;
    return setups[(size_t)setupsUsed++];
  }
  // Makes blocks used .. used + count - 1 ready for a draw with the set-up kept; returns the first.
  int Open(int count, const DrawSetup* setup) {
    const int first = used;
    while ((int)blocks.size() < used + count) blocks.push_back(new Bins());
    for (int b = first; b < first + count; ++b) blocks[(size_t)b]->setup = setup;
    used += count;
    return first;
  }
};

// The triangles the batch holds for the tiles (not those its set-up passed over as hidden), once
// no set-up runs behind: each block is summed once, but for the last, which a triangle set up
// outside a block may still join (Emit).
size_t Binned(Batch& bt) {
  for (; bt.checked + 1 < bt.used; ++bt.checked) bt.binned += bt.blocks[(size_t)bt.checked]->tris.size();
  return bt.binned + (bt.checked < bt.used ? bt.blocks[(size_t)bt.used - 1]->tris.size() : 0);
}

// Set for a pass over the tiles drawn so that the draw after it may pass over hidden quads: each
// tile then works out its depth records, which the draw's set-up reads (QuadsMayHideBehind).
bool gRecordPass = false;
// How the draw set up after such a pass fared: its quads, and those found hidden (NoteHiddenQuads),
// judged at the next draw; when it hid fewer than half of them, the next kHideRest draws that could
// have the batch drawn early for them do not.
std::atomic<u64> gHideQuads{0}, gHideHidden{0};
bool gHideJudged = true;
int gHideRest = 0;
constexpr int kHideRest = 64;
// A pass is drawn early only for a draw of many quads behind many triangles.
constexpr size_t kHideMinBinned = 1024;
constexpr int kHideMinQuads = 256;

// The block the primitives being set up on this thread go to; none outside a block's set-up.
thread_local Bins* tSink = nullptr;
// Set while this thread runs one of the pool's jobs.
thread_local bool tInPool = false;

using Job = std::function<u64(int)>;

// The pool's threads wait on its counters themselves (a futex). Its work comes in dispatches: the
// first jobs handed over wake the idle workers, and jobs handed over while a dispatch is open join
// it, each a phase its workers pass to when they have taken the items of the one before, so that
// the set-ups of a frame's draws and its pass over the tiles wake them once. A phase may have to
// wait for every item of the phases before it to end (a barrier): a worker there, or one that has
// run out of phases while the dispatch is open, spins a little and then sleeps. A dispatch is
// closed by Run: the calling thread takes what items are left, and once the workers have ended
// them they sleep until the next one; idle threads take no processor time from the game's own
// threads or from other programs.
class Pool {
 public:
  explicit Pool(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    Close();
    {
      std::lock_guard<std::mutex> l(m_);
      quit_.store(true);
      generation_.fetch_add(1);
    }
    generation_.notify_all();
    for (auto& t : threads_) t.join();
  }
  int Workers() const { return (int)threads_.size(); }
  // Runs job(i) for i in 0 .. count - 1, each once, on the workers and the calling thread, once
  // every item handed over before has ended, and then (when then is given) then(i) for i in
  // 0 .. thenCount - 1 once those have ended; returns the sum of what the calls of job returned.
  // The dispatch ends with it.
  u64 Run(int count, const Job& job, int thenCount = 0, const Job* then = nullptr) {
    if (open_ && used_ + 2 > kMaxPhases) Close();
    const int first = Add(count, &job, nullptr);
    if (then) Add(thenCount, then, nullptr);
    Close();
    return phases_[first].sum.load();
  }
  // Starts job(i) for i in 0 .. count - 1 on the workers and returns at once (no barrier: its items
  // may run beside those of the jobs started before it). Settle or Run take the items left.
  void Start(int count, Job job) {
    if (open_ && used_ == kMaxPhases) Close();
    Add(count, nullptr, &job);
    ++started_;
  }
  // Until every item handed over has ended, the calling thread taking those not yet taken: they
  // may be asleep, or have lost their processors to other programs. The dispatch stays open.
  void Settle() {
    started_ = 0;
    if (!open_) return;
    Take();
    WaitEnded(items_);
  }
  // The jobs started since the pool last settled, which may still be running.
  int Started() const { return started_; }
  // Ends the dispatch: the items left are taken here, and the workers go back to sleep.
  void Close() {
    started_ = 0;
    if (!open_) return;
    closed_.store(true);
    Signal();
    Take();
    WaitEnded(items_);
    for (int busy = busy_.load(); busy != 0; busy = busy_.load()) busy_.wait(busy);
    for (int i = 0; i < used_; ++i) phases_[i].owned = nullptr;
    open_ = false;
  }

 private:
  static constexpr int kMaxPhases = 16;
  struct alignas(64) Phase {
    const Job* job = nullptr;
    Job owned;      // the job Start handed over
    int count = 0;
    int before = 0;  // items of the phases before, which end first where it has a barrier
    bool barrier = false;
    alignas(64) std::atomic<int> next{0};
    std::atomic<u64> sum{0};
  };

  // Hands over a phase (job, or owned moved in), opening a dispatch where none is; returns its place.
  int Add(int count, const Job* job, Job* owned) {
    const bool opening = !open_;
    if (opening) {
      std::lock_guard<std::mutex> l(m_);
      used_ = 0;
      items_ = 0;
      ended_.store(0);
      published_.store(0);
      closed_.store(false);
      busy_.store((int)threads_.size());
    }
    Phase& p = phases_[used_];
    if (owned) {
      p.owned = std::move(*owned);
      p.job = &p.owned;
    } else {
      p.job = job;
    }
    p.count = count;
    p.before = items_;
    p.barrier = job != nullptr;
    p.next.store(0);
    p.sum.store(0);
    items_ += count;
    const int at = used_++;
    published_.store(used_);
    if (opening) {
      open_ = true;
      {
        std::lock_guard<std::mutex> l(m_);
        generation_.fetch_add(1);
      }
      generation_.notify_all();
    } else {
      Signal();
    }
    return at;
  }
  // Wakes the workers that sleep for the next phase.
  void Signal() {
    signal_.fetch_add(1);
    if (sleepers_.load() > 0) signal_.notify_all();
  }
  // The items of the phases from *k on, on the calling thread; *k is left past the last.
  void Items(int* k) {
    const bool wasInPool = tInPool;
    tInPool = true;
    for (int published = published_.load(); *k < published; ++*k) {
      Phase& p = phases_[*k];
      u64 sum = 0;
      int taken = 0;
      if (p.next.load() >= p.count) continue;
      if (p.barrier) WaitEnded(p.before);
      for (;;) {
        const int i = p.next.fetch_add(1);
        if (i >= p.count) break;
        sum += (*p.job)(i);
        ++taken;
      }
      if (taken > 0) {
        p.sum.fetch_add(sum);
        ended_.fetch_add(taken);
        if (endWaiters_.load() > 0) ended_.notify_all();
      }
    }
    tInPool = wasInPool;
  }
  void Take() {
    int k = 0;
    Items(&k);
  }
  // Whether done() turns true within kSpinMicros, spinning.
  template <typename Done>
  static bool SpinFor(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
    for (;;) {
      for (int i = 0; i < 16; ++i) {
        if (done()) return true;
        _mm_pause();
      }
      if (std::chrono::steady_clock::now() >= end) return done();
    }
  }
  // Until target items of the dispatch have ended: a short spin, then asleep.
  void WaitEnded(int target) {
    if (SpinFor([&] { return ended_.load() >= target; })) return;
    endWaiters_.fetch_add(1);
    for (int v = ended_.load(); v < target; v = ended_.load()) ended_.wait(v);
    endWaiters_.fetch_sub(1);
  }
  void Work() {
    unsigned seen = 0;
    for (;;) {
      generation_.wait(seen);
      if (quit_.load()) return;
      {
        // The dispatch's fields were written under the lock before the generation moved on.
        std::lock_guard<std::mutex> l(m_);
        seen = generation_.load();
      }
      int k = 0;
      for (;;) {
        Items(&k);
        if (k < published_.load()) continue;
        if (closed_.load()) {
          // Handed over before the close: taken above, or seen now.
          if (k < published_.load()) continue;
          break;
        }
        // The next phase of the open dispatch, a short spin, then asleep.
        if (SpinFor([&] { return k < published_.load() || closed_.load(); })) continue;
        sleepers_.fetch_add(1);
        for (unsigned s = signal_.load(); k >= published_.load() && !closed_.load(); s = signal_.load())
          signal_.wait(s);
        sleepers_.fetch_sub(1);
      }
      if (busy_.fetch_sub(1) == 1) busy_.notify_all();
    }
  }

  // A worker waits this long, spinning, for the next phase of an open dispatch or for a barrier,
  // before it sleeps: the phases of a frame follow each other by less.
  static constexpr int kSpinMicros = 50;
  std::vector<std::thread> threads_;
  std::mutex m_;
  Phase phases_[kMaxPhases];
  // The calling thread's own: the dispatch is open, its phases, its items.
  bool open_ = false;
  int used_ = 0;
  int started_ = 0;
  int items_ = 0;
  alignas(64) std::atomic<int> published_{0};
  std::atomic<bool> closed_{false};
  alignas(64) std::atomic<int> ended_{0};
  std::atomic<int> endWaiters_{0};
  alignas(64) std::atomic<unsigned> signal_{0};
  std::atomic<int> sleepers_{0};
  alignas(64) std::atomic<int> busy_{0};
  alignas(64) std::atomic<unsigned> generation_{0};
  std::atomic<bool> quit_{false};
};

int gThreads = 0;  // 0 until first asked for
Pool* gPool = nullptr;

Batch& TheBatch();

// Draws QuadsMayHideBehind turned down while set-ups ran behind, without their end: the blocks
// the batch held at each, whose triangles tell, once set up, whether the draw counted towards the
// rest from early passes (gHideRest).
int gHideChecks[kMaxDrawsBehind];
int gHideCheckCount = 0;

// Waits for the draws set up behind the calls (SetUpPrimitivesBehind), if any.
void WaitBehind() {
  if (gPool) gPool->Settle();
  if (gHideCheckCount == 0) return;
  // As QuadsMayHideBehind would have counted them had it waited: a draw behind at least
  // kHideMinBinned triangles takes one from the rest.
  const Batch& bt = TheBatch();
  for (int c = 0; c < gHideCheckCount; ++c) {
    size_t binned = 0;
    for (int b = 0; b < gHideChecks[c]; ++b) binned += bt.blocks[(size_t)b]->tris.size();
    if (binned >= kHideMinBinned && gHideRest > 0) --gHideRest;
  }
  gHideCheckCount = 0;
}

// Ends the pool's dispatch, if any, once what it holds is done: its workers sleep until the next.
void EndDispatch() {
  WaitBehind();
  if (gPool) gPool->Close();
}

int Threads() {
  if (gThreads == 0) gThreads = DefaultThreads();
  return gThreads;
}

Batch& TheBatch() {
  static Batch* b = new Batch();
  return *b;
}

// Rows y0 .. y1 - 1 and columns x0 .. x1 - 1 of the clear c, which hold them; each row is a plain
// fill where all of its colour is set.
// n copies of v from p on, by the processor's string store where it has one.
GX_INLINE void Fill32(u32* p, size_t n, u32 v) {
#if defined(__x86_64__)
  asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(v) : "memory");
#else
  std::fill(p, p + n, v);
#endif
}

void FillClear(const EfbClear& c, int x0, int y0, int x1, int y1) {
  Processor& gp = GP();
  // Whole rows lie one after another: filled as one stretch.
  const bool whole = x0 == 0 && x1 == kEfbW;
  for (int y = y0; y < y1; ++y) {
    u32* const color = gp.color.data() + (size_t)y * kEfbW;
    const size_t n = whole ? (size_t)(y1 - y0) * kEfbW : (size_t)(x1 - x0);
    if (c.keep == 0) {
      Fill32(color + x0, n, c.color);
    } else if (c.keep != 0xFFFFFFFFu) {
      for (size_t x = (size_t)x0; x < (size_t)x0 + n; ++x) color[x] = (color[x] & c.keep) | (c.color & ~c.keep);
    }
    if (c.z) Fill32(gp.depth.data() + (size_t)y * kEfbW + x0, n, c.depth);
    if (whole) break;
  }
}

// The clear the next pass over the tiles makes first, if any.
bool gClearPending = false;
EfbClear gClear;

// The part of the pending clear within clip, if any.
void ClearTile(const Clip& clip) {
  const int x0 = std::max(gClear.x0, clip.x0), x1 = std::min(gClear.x1, clip.x1 + 1);
  const int y0 = std::max(gClear.y0, clip.y0), y1 = std::min(gClear.y1, clip.y1 + 1);
  if (x0 < x1 && y0 < y1) {
    if (gClear.z) DepthChanged(x0, y0, x1, y1);
    FillClear(gClear, x0, y0, x1, y1);
  }
}

// The whole clear now, in bands of rows on the rasteriser's threads.
void ClearNow(const EfbClear& c) {
  constexpr int kBand = 32;
  if (c.z) DepthChanged(c.x0, c.y0, c.x1, c.y1);
  ParallelFor((c.y1 - c.y0 + kBand - 1) / kBand, [&c](int band) {
    const int y0 = c.y0 + band * kBand;
    FillClear(c, c.x0, y0, c.x1, std::min(c.y1, y0 + kBand));
  });
}

// A screen triangle of a draw: drawn at once on one thread, or gathered for the tiles.
// The set-up of a triangle drawn at once on one thread, counted, into t and interp (room for
// kMaxInterpFloats): whether it is to be drawn (a triangle with no pixel, or hidden, is not, and a
// hidden one needs no more of its set-up).
bool SetUpAlone(const DrawSetup& s, const ScreenVertex* a, const ScreenVertex* b, const ScreenVertex* c, TriSetup* t,
                float* interp) {
  TriCorners k;
  if (!SetUpBox(s.raster, a, b, c, t, &k)) return false;
  GP().stats.triangles++;
  if (HiddenIn(s, *t, kWhole)) return false;
  const ScreenVertex* ordered[3];
  SetUpEdges(k, t, ordered);
  SetUpCrossings(t);
  SetUpInterpolants(s.raster, ordered, t, interp);
  return true;
}

void Emit(const DrawSetup& s, const ScreenVertex* a, const ScreenVertex* b, const ScreenVertex* c) {
  if (Threads() <= 1 || gGeneralOnly) {
    TriSetup t;
    float interp[kMaxInterpFloats];
    if (SetUpAlone(s, a, b, c, &t, interp)) GP().stats.pixels += RasterTile(s, t, interp, kWhole);
    return;
  }
  Tri tri;
  const ScreenVertex* ordered[3];
  if (!SetUpTriangle(s.raster, a, b, c, &tri.setup, ordered)) return;
  SetUpCrossings(&tri.setup);
  float interp[kMaxInterpFloats];
  SetUpInterpolants(s.raster, ordered, &tri.setup, interp);
  const int box[4] = {tri.setup.px0, tri.setup.py0, tri.setup.px1, tri.setup.py1};
  Bins* sink = tSink;
  if (!sink) {
    // Set up outside a block: after whatever was gathered so far.
    WaitBehind();
    Batch& bt = TheBatch();
    const DrawSetup* kept = bt.Keep(s);
    if (bt.used == 0 || bt.blocks[(size_t)bt.used - 1]->setup != kept) bt.Open(1, kept);
    sink = bt.blocks[(size_t)bt.used - 1];
  }
  sink->triangles++;
  const BinEntry entry = {(int)sink->tris.size(), TriangleBound(s, tri.setup)};
  tri.interp = sink->interp.size();
  sink->interp.insert(sink->interp.end(), interp, interp + InterpFloats(tri.setup));
  sink->tris.push_back(tri);
  for (int ty = box[1] / kTile; ty <= box[3] / kTile; ++ty) {
    const int h = std::min(box[3], ty * kTile + kTile - 1) - std::max(box[1], ty * kTile) + 1;
    for (int tx = box[0] / kTile; tx <= box[2] / kTile; ++tx) {
      const int w = std::min(box[2], tx * kTile + kTile - 1) - std::max(box[0], tx * kTile) + 1;
      sink->bins[ty * kTilesX + tx].push_back(entry);
      sink->cost[ty * kTilesX + tx] += (u32)(w * h / 2 + kTriangleCost);
    }
  }
}

// Emit of a, b, c and then of a, c, d, the two triangles of a quad. Where they lie on either side
// of their edge a-c (OnEitherSide) under a set-up whose rows the pixel path takes whole (RowsFast),
// both are set up before either is drawn, and drawn together (RasterPair): on one thread at once,
// else by the tiles, which are told so. Whether the second is hidden is then told before the
// first is drawn; as none of its pixels is the first's, what it draws is the same.
void EmitPair(const DrawSetup& s, const ScreenVertex* a, const ScreenVertex* b, const ScreenVertex* c,
              const ScreenVertex* d) {
  if (!RowsFast(s) || !OnEitherSide(*a, *b, *c, *d)) {
    Emit(s, a, b, c);
    Emit(s, a, c, d);
    return;
  }
  if (Threads() > 1 && !gGeneralOnly) {
    Bins* const sink = tSink;
    const size_t before = sink ? sink->tris.size() : 0;
    Emit(s, a, b, c);
    Emit(s, a, c, d);
    // Both in the block the set-up of a draw fills (else drawn apart).
    if (sink && sink->tris.size() == before + 2) sink->tris[before].pairNext = true;
    return;
  }
  // Both set up before either is drawn (the set-up only reads the depths).
  TriSetup t[2];
  float interp[2][kMaxInterpFloats];
  const bool draw[2] = {SetUpAlone(s, a, b, c, &t[0], interp[0]), SetUpAlone(s, a, c, d, &t[1], interp[1])};
  if (draw[0] && draw[1]) {
    GP().stats.pixels += RasterPair(s, t[0], interp[0], t[1], interp[1], kWhole);
    return;
  }
  for (int i = 0; i < 2; ++i)
    if (draw[i]) GP().stats.pixels += RasterTile(s, t[i], interp[i], kWhole);
}

// Signed area in screen space: positive when the vertices run clockwise as seen on the screen.
float ScreenArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Whether a triangle of this signed screen area draws nothing: no area, or facing the culled way.
inline bool CulledArea(const RasterSetup& r, float area) {
  return area == 0.0f || (r.cull == GX_CULL_BACK && area < 0) || (r.cull == GX_CULL_FRONT && area > 0);
}

}  // namespace

bool gGeneralOnly = false;

void DepthChanged(int x0, int y0, int x1, int y1) {
  if (x0 >= x1 || y0 >= y1) return;
  for (int by = y0 / kZBlock; by <= (y1 - 1) / kZBlock; ++by)
    for (int bx = x0 / kZBlock; bx <= (x1 - 1) / kZBlock; ++bx) {
      TileDepths& td = BlockTile(bx, by);
      td.known[BlockSlot(bx, by)] = false;
      td.tileKnown = false;
    }
}

void DrawTriangle(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c) {
  const RasterSetup& r = s.raster;
  if (r.cull == GX_CULL_ALL) return;
  ScreenVertex sv[12];
  int n = 3;
  if (Inside(a) && Inside(b) && Inside(c)) {
    sv[0] = ToScreen(r, a);
    sv[1] = ToScreen(r, b);
    sv[2] = ToScreen(r, c);
  } else {
    Vertex poly[12], scratch[12];
    poly[0] = a;
    poly[1] = b;
    poly[2] = c;
    n = ClipPolygon(poly, 3, scratch);
    if (n < 3) return;
    for (int i = 0; i < n; ++i) sv[i] = ToScreen(r, poly[i]);
  }
  // The winding of the clipped polygon is that of the triangle.
  float area = 0;
  for (int i = 1; i + 1 < n; ++i) area += ScreenArea(sv[0], sv[i], sv[i + 1]);
  if (CulledArea(r, area)) return;
  for (int i = 1; i + 1 < n; ++i) Emit(s, &sv[0], &sv[i], &sv[i + 1]);
}

void DrawQuad(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  const RasterSetup& r = s.raster;
  if (!InsideAll(a, b, c, d)) {
    DrawTriangle(s, a, b, c);
    DrawTriangle(s, a, c, d);
    return;
  }
  if (r.cull == GX_CULL_ALL) return;
  // Each corner to the screen once for both triangles.
  const ScreenVertex sv[4] = {ToScreen(r, a), ToScreen(r, b), ToScreen(r, c), ToScreen(r, d)};
  if (!CulledArea(r, ScreenArea(sv[0], sv[1], sv[2])) && !CulledArea(r, ScreenArea(sv[0], sv[2], sv[3]))) {
    EmitPair(s, &sv[0], &sv[1], &sv[2], &sv[3]);
    return;
  }
  for (int t = 0; t < 2; ++t) {
    const ScreenVertex &p = sv[0], &q = sv[1 + t], &u = sv[2 + t];
    const float area = ScreenArea(p, q, u);
    if (CulledArea(r, area)) continue;
    Emit(s, &p, &q, &u);
  }
}

bool QuadsMayHide(const DrawSetup& s) {
  const PixelSetup& p = s.pixel;
  return Threads() <= 1 && !gGeneralOnly && p.zEarly && p.zEnable && (p.zFunc == GX_LESS || p.zFunc == GX_LEQUAL);
}

bool QuadsMayHideBehind(const DrawSetup& s, int quads) {
  const PixelSetup& p = s.pixel;
  if (Threads() <= 1 || gGeneralOnly || !p.zEarly || !p.zEnable || (p.zFunc != GX_LESS && p.zFunc != GX_LEQUAL))
    return false;
  // Where the answer is no whatever the triangles set up behind hold (a clear waits, so the batch
  // is not empty for the draw, and the rest outlasts the draws whose counts are still to come),
  // the set-ups go on: the draw is counted towards the rest when they have ended (WaitBehind).
  if (gHideJudged && gClearPending && quads >= kHideMinQuads && gHideRest > gHideCheckCount && gPool &&
      gPool->Started() > 0 && gHideCheckCount < kMaxDrawsBehind) {
    gHideChecks[gHideCheckCount++] = TheBatch().used;
    return false;
  }
  WaitBehind();
  if (!gHideJudged) {
    gHideJudged = true;
    if (gHideHidden.load() * 2 < gHideQuads.load()) gHideRest = kHideRest;
  }
  Batch& bt = TheBatch();
  const size_t binned = Binned(bt);
  // Nothing waits to be drawn: the frame buffer holds the depths the quads are drawn over.
  if (binned == 0 && !gClearPending) return true;
  if (binned < kHideMinBinned || quads < kHideMinQuads) return false;
  if (gHideRest > 0) {
    --gHideRest;
    return false;
  }
  gRecordPass = true;
  FinishEfb();
  gRecordPass = false;
  gHideQuads.store(0);
  gHideHidden.store(0);
  gHideJudged = false;
  return true;
}

void NoteHiddenQuads(int quads, int hidden) {
  gHideQuads.fetch_add((u64)quads, std::memory_order_relaxed);
  gHideHidden.fetch_add((u64)hidden, std::memory_order_relaxed);
}

namespace {

// Whether the last quad QuadBehind held against the depth records on the drawing thread (one
// rasteriser thread) was hidden.
bool gLastQuadHidden = false;

// QuadHidden past its first look, with the first corner's screen position worked out in first.
__attribute__((noinline)) bool QuadBehind(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c,
                                          const Vertex& d, const ScreenVertex& first) {
  const PixelSetup& p = s.pixel;
  const RasterSetup& r = s.raster;
  // What DrawQuad does with the quad, up to the test of each triangle it would draw (Emit).
  if (!InsideAll(a, b, c, d)) return false;
  if (r.cull == GX_CULL_ALL) return true;
  ScreenVertex sv[4];
  sv[0].x = first.x, sv[0].y = first.y, sv[0].z = first.z, sv[0].iw = first.iw;
  ScreenPosition(r, b, &sv[1]);
  ScreenPosition(r, c, &sv[2]);
  ScreenPosition(r, d, &sv[3]);
  // Both triangles are held against the lower of their bounds over the union of their boxes.
  int counted = 0, bound = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  const bool z16 = p.pixelFmt == GX_PF_RGB565_Z16;
  for (int t = 0; t < 2; ++t) {
    const ScreenVertex &e = sv[0], &f = sv[1 + t], &g = sv[2 + t];
    const float area = ScreenArea(e, f, g);
    if (CulledArea(r, area)) continue;
    TriSetup tri;
    TriCorners k;
    if (!SetUpBox(r, &e, &f, &g, &tri, &k)) continue;
    const int b = HiddenBound(std::min(tri.z[0], std::min(tri.z[1], tri.z[2])), tri.dldx, tri.px1 - tri.px0 + 1, z16);
    if (b == 0) return false;
    if (counted++ == 0) {
      bound = b, x0 = tri.px0, x1 = tri.px1, y0 = tri.py0, y1 = tri.py1;
    } else {
      bound = std::min(bound, b);
      x0 = std::min(x0, tri.px0), x1 = std::max(x1, tri.px1), y0 = std::min(y0, tri.py0), y1 = std::max(y1, tri.py1);
    }
  }
  // A block of a draw set up on the rasteriser's threads only reads the depth records, and counts
  // the triangles it passes over with those it sets up.
  Bins* const sink = tSink;
  if (counted > 0) {
    const u32* const depth = GP().depth.data();
    // Within one tile, a quad behind the farthest depth of the whole tile needs no look at its
    // blocks. Hidden quads come in runs: on one thread, after a hidden quad the next works the
    // tile's out where it is not known (the threads of a set-up only read it).
    const int tile = y0 / kTile * kTilesX + x0 / kTile;
    const bool oneTile = tile == y1 / kTile * kTilesX + x1 / kTile;
    const bool tileKnown = gTileDepths[tile].tileKnown || (!sink && gLastQuadHidden);
    if (!(oneTile && tileKnown && TileFar(depth, tile) < bound)) {
      const bool below = sink ? RectBelow<false>(depth, bound, x0, x1, y0, y1) : RectBelow(depth, bound, x0, x1, y0, y1);
      if (!sink) gLastQuadHidden = below;
      if (!below) return false;
    }
  }
  if (sink) {
    sink->triangles += (u64)counted;
  } else {
    GP().stats.triangles += (u64)counted;
  }
  return true;
}

}  // namespace

bool QuadHidden(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  // Most quads asked about lie in front of what their first corner's pixel holds, or at its depth
  // (beside a quad of the same surface), and are drawn: told so at the cost of one depth. (A hidden
  // quad's bound lies more than 6 below its corners' depths.)
  if (!(a.clip[3] > 0.0f)) return false;
  ScreenVertex first;
  ScreenPosition(s.raster, a, &first);
  if (first.x >= 0.0f && first.x < (float)kEfbW && first.y >= 0.0f && first.y < (float)kEfbH &&
      (double)GP().depth[(size_t)first.y * kEfbW + (size_t)first.x] >= first.z - 4.0)
    return false;
  return QuadBehind(s, a, b, c, d, first);
}

void DrawLine(const DrawSetup& s, const Vertex& a, const Vertex& b) {
  const RasterSetup& r = s.raster;
  Vertex p = a, q = b;
  // Clip the segment against each plane.
  for (int pl = 0; pl < kPlanes; ++pl) {
    float da = PlaneDist(p, pl), db = PlaneDist(q, pl);
    if (da < 0 && db < 0) return;
    if (da < 0) p = Lerp(p, q, da / (da - db));
    else if (db < 0) q = Lerp(p, q, da / (da - db));
  }
  ScreenVertex sa = ToScreen(r, p), sb = ToScreen(r, q);
  float half = r.lineWidth * 0.5f;
  if (half <= 0) return;
  float dx = sb.x - sa.x, dy = sb.y - sa.y;
  // Lines widen across their minor axis, as the hardware draws them.
  float ox = 0, oy = 0;
  if (fabsf(dx) >= fabsf(dy)) {
    oy = half;
  } else {
    ox = half;
  }
  ScreenVertex c[4] = {sa, sa, sb, sb};
  c[0].x -= ox;
  c[0].y -= oy;
  c[1].x += ox;
  c[1].y += oy;
  c[2].x += ox;
  c[2].y += oy;
  c[3].x -= ox;
  c[3].y -= oy;
  Emit(s, &c[0], &c[1], &c[2]);
  Emit(s, &c[0], &c[2], &c[3]);
}

void DrawPoint(const DrawSetup& s, const Vertex& a) {
  const RasterSetup& r = s.raster;
  if (!Inside(a)) return;
  ScreenVertex sv = ToScreen(r, a);
  float half = r.pointSize * 0.5f;
  if (half <= 0) return;
  ScreenVertex c[4] = {sv, sv, sv, sv};
  c[0].x -= half;
  c[0].y -= half;
  c[1].x += half;
  c[1].y -= half;
  c[2].x += half;
  c[2].y += half;
  c[3].x -= half;
  c[3].y += half;
  Emit(s, &c[0], &c[1], &c[2]);
  Emit(s, &c[0], &c[2], &c[3]);
}

namespace {

Pool& ThePool() {
  const int workers = Threads() - 1;
  if (!gPool || gPool->Workers() != workers) {
    delete gPool;
    gPool = new Pool(workers);
  }
  return *gPool;
}

}  // namespace

void ParallelFor(int count, const std::function<void(int)>& job) {
  // On one of the pool's own jobs, the work is done where it is asked for.
  if (Threads() <= 1 || gGeneralOnly || count <= 1 || tInPool) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  ThePool().Run(count, [&](int i) -> u64 {
    job(i);
    return 0;
  });
}

namespace {

// The blocks a draw of count primitives is set up in, and the primitives of each: few primitives
// are not worth the pool's start, one block; else blocks of at least kMinBlock, two or more to a
// thread, so that the last round of them keeps every thread busy (with the set-ups of the draws
// that follow beside it). Each tile walks every block of the pass, so there are no more of them.
void Blocks(int count, int* used, int* size) {
  constexpr int kMinBlock = 32, kMaxBlocks = 64;
  const int blocks = count < 2 * kMinBlock ? 1 : std::min(kMaxBlocks, std::max(Threads() * 2, count / 256));
  *size = std::max(kMinBlock, (count + blocks - 1) / blocks);
  *used = std::max(1, (count + *size - 1) / *size);
}

}  // namespace

void SetUpPrimitives(const DrawSetup& s, int count, const std::function<void(int, int)>& draw) {
  if (Threads() <= 1 || gGeneralOnly) {
    draw(0, count);
    return;
  }
  WaitBehind();
  int used, size;
  Blocks(count, &used, &size);
  Batch& bt = TheBatch();
  bt.primitives += (size_t)count;
  const int first = bt.Open(used, bt.Keep(s));
  auto block = [&](int b) {
    tSink = bt.blocks[(size_t)(first + b)];
    draw(b * size, std::min(count, (b + 1) * size));
    tSink = nullptr;
  };
  if (used == 1) {
    block(0);
  } else {
    ParallelFor(used, block);
  }
}

bool SetsUpBehind() { return Threads() > 1 && !gGeneralOnly; }

void SetUpPrimitivesBehind(const DrawSetup& s, int count, std::function<void(const DrawSetup&, int, int)> draw) {
  // The set-ups of the draws before go on beside this one's, but for kMaxDrawsBehind of them.
  if (gPool && gPool->Started() >= kMaxDrawsBehind) WaitBehind();
  int used, size;
  Blocks(count, &used, &size);
  Batch& bt = TheBatch();
  bt.primitives += (size_t)count;
  const DrawSetup* kept = bt.Keep(s);
  const int first = bt.Open(used, kept);
  // The blocks' places now: the list of them may grow while they are set up.
  std::vector<Bins*> sinks(bt.blocks.begin() + first, bt.blocks.begin() + first + used);
  ThePool().Start(used, [sinks = std::move(sinks), draw = std::move(draw), kept, size, count](int b) -> u64 {
    // The calling thread may take blocks of it while it waits (see Pool::Wait).
    Bins* const outer = tSink;
    tSink = sinks[(size_t)b];
    draw(*kept, b * size, std::min(count, (b + 1) * size));
    tSink = outer;
    return 0;
  });
}

void EndDraw() {
  // What is gathered is drawn once it holds many primitives or set-ups, to keep its memory small.
  constexpr size_t kMaxPrimitives = 1 << 15;
  constexpr int kMaxSetups = 64;
  const Batch& bt = TheBatch();
  if (bt.primitives > kMaxPrimitives || bt.setupsUsed >= kMaxSetups) FinishDraw();
}

namespace {

// Makes the clear that waits for the next pass over the tiles, if any, at once.
void ClearIfPending() {
  if (!gClearPending) return;
  gClearPending = false;
  ClearNow(gClear);
}

// FinishDraw; where then is given, then(i) for i in 0 .. thenCount - 1 after the pass over the
// tiles, on the rasteriser's threads as ParallelFor runs it: in the same dispatch of the pool as
// the pass when there is one.
void FinishDrawThen(int thenCount, const std::function<void(int)>* then) {
  WaitBehind();
  Batch& bt = TheBatch();
  const Job thenJob = [then](int i) -> u64 {
    (*then)(i);
    return 0;
  };
  const bool thenHere = then && thenCount > 1 && Threads() > 1 && !gGeneralOnly;
  bool thenDone = false;
  // What then reads follows the tiles (which make a pending clear) or the clear made here.
  auto thenAlone = [then, thenCount] {
    ClearIfPending();
    ParallelFor(thenCount, *then);
  };
  if (bt.used == 0 && bt.setupsUsed == 0) {
    EndDispatch();
    if (then) thenAlone();
    return;
  }
  // The triangles counted: those the tiles draw, and those passed over as hidden in their set-up.
  u64 triangles = 0;
  size_t binned = 0;
  for (int b = 0; b < bt.used; ++b) {
    triangles += bt.blocks[(size_t)b]->triangles;
    binned += bt.blocks[(size_t)b]->tris.size();
  }
  GP().stats.triangles += triangles;
  if (binned > 0) {
    // The busiest tiles first, so that no thread is left with a long one at the end.
    u64 cost[kTiles] = {};
    int order[kTiles];
    for (int b = 0; b < bt.used; ++b)
      for (int t = 0; t < kTiles; ++t) cost[t] += bt.blocks[(size_t)b]->cost[t];
    for (int t = 0; t < kTiles; ++t) order[t] = t;
    std::stable_sort(order, order + kTiles, [&cost](int a, int b) { return cost[a] > cost[b]; });
    const Job tiles = [&bt, &order](int i) -> u64 {
      const int t = order[i];
      const int tx = t % kTilesX, ty = t / kTilesX;
      const Clip c = {tx * kTile, ty * kTile, std::min(kEfbW, tx * kTile + kTile) - 1,
                      std::min(kEfbH, ty * kTile + kTile) - 1};
      if (gClearPending) ClearTile(c);
      u64 written = 0;
      // Hidden triangles come in runs (a surface behind another): after one, the next is held
      // first against the farthest depth of the whole tile, which tells it without its set-up.
      bool lastHidden = false;
      const u32* const depth = GP().depth.data();
      for (int b = 0; b < bt.used; ++b) {
        const Bins& block = *bt.blocks[(size_t)b];
        const std::vector<BinEntry>& bin = block.bins[t];
        const size_t entries = bin.size();
        for (size_t k = 0; k < entries; ++k) {
          const BinEntry& e = bin[k];
          // The set-ups were made on other threads: the next triangles' are fetched ahead, two
          // entries on, and the interpolants (whose place the set-up holds) one entry on.
          if (k + 2 < entries) {
            const char* const ahead = (const char*)&block.tris[(size_t)bin[k + 2].tri];
            for (size_t line = 0; line < sizeof(Tri); line += 64) __builtin_prefetch(ahead + line);
          }
          if (k + 1 < entries) {
            const Tri& next = block.tris[(size_t)bin[k + 1].tri];
            const float* const at = block.interp.data() + next.interp;
            for (int f = 0; f < InterpFloats(next.setup); f += 16) __builtin_prefetch(at + f);
          }
          if (e.bound > 0 && (lastHidden || gTileDepths[t].tileKnown) && TileFar(depth, t) < e.bound) {
            lastHidden = true;
            continue;
          }
          const Tri& tri = block.tris[(size_t)e.tri];
          lastHidden = HiddenBelow(e.bound, tri.setup, c);
          if (lastHidden) continue;
          const float* const interp = block.interp.data() + tri.interp;
          if (tri.pairNext && k + 1 < entries && bin[k + 1].tri == e.tri + 1) {
            // The other half of its quad next: told hidden or not before this one is drawn (none of
            // its pixels is this one's), and else drawn with it.
            const BinEntry& e2 = bin[k + 1];
            const Tri& other = block.tris[(size_t)e2.tri];
            ++k;
            if (HiddenBelow(e2.bound, other.setup, c)) {
              written += RasterTile(*block.setup, tri.setup, interp, c);
              lastHidden = true;
            } else {
              written += RasterPair(*block.setup, tri.setup, interp, other.setup, block.interp.data() + other.interp, c);
            }
            continue;
          }
          written += RasterTile(*block.setup, tri.setup, interp, c);
        }
      }
      // The tile's depths are final: its records for the set-up that follows (QuadsMayHideBehind).
      if (gRecordPass) TileFar(depth, t);
      return written;
    };
    GP().stats.pixels += ThePool().Run(kTiles, tiles, thenHere ? thenCount : 0, thenHere ? &thenJob : nullptr);
    thenDone = thenHere;
  }
  EndDispatch();
  // The tiles made the pending clear; without them it waits for the next pass or FinishEfb.
  if (binned > 0) gClearPending = false;
  for (int b = 0; b < bt.used; ++b) bt.blocks[(size_t)b]->Clear();
  bt.used = 0;
  bt.checked = 0;
  bt.binned = 0;
  bt.primitives = 0;
  // The set-ups let go of their textures.
  for (int i = 0; i < bt.setupsUsed; ++i) *bt.setups[(size_t)i] = DrawSetup();
  bt.setupsUsed = 0;
  if (then && !thenDone) thenAlone();
}

}  // namespace

void FinishDraw() { FinishDrawThen(0, nullptr); }

void FinishEfb() {
  FinishDraw();
  ClearIfPending();
}

void FinishEfbThen(int count, const std::function<void(int)>& job) { FinishDrawThen(count, &job); }

void ClearEfb(const EfbClear& c) {
  if (Threads() <= 1 || gGeneralOnly) {
    ClearNow(c);
    return;
  }
  // What was drawn before, and a clear before it, go first.
  FinishEfb();
  gClear = c;
  gClearPending = true;
}

}  // namespace gx

using namespace gx;

extern "C" void PLGXSetRasterThreads(int n) {
  FinishEfb();
  gThreads = n < 1 ? 1 : n > kMaxThreads ? kMaxThreads : n;
}

extern "C" int PLGXRasterThreads(void) { return Threads(); }

extern "C" void PLGXSetRasterGeneral(int general) {
  FinishEfb();
  gGeneralOnly = general != 0;
}
