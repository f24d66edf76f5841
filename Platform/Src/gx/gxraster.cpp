// The rasteriser: clipping in clip space (near and far depth planes and a guard band), culling,
// the viewport, and coverage by edge functions in 1/16-pixel fixed point with a top-left rule, so
// triangles that share an edge never both draw a pixel of it. Attributes are interpolated with
// perspective correction; depth is interpolated linearly in screen space.
#include "gxhot.h"
#include <math.h>
#include <stddef.h>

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

float PlaneDist(const Vertex& v, int plane) {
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
  for (int p = 0; p < kPlanes; ++p)
    if (PlaneDist(v, p) < 0) return false;
  return true;
}

ScreenVertex ToScreen(const RasterSetup& r, const Vertex& v) {
  ScreenVertex s;
  float iw = 1.0f / v.clip[3];
  s.x = r.vpScale[0] * (v.clip[0] * iw) + r.vpOffset[0];
  s.y = r.vpScale[1] * (v.clip[1] * iw) + r.vpOffset[1];
  double z = (double)r.vpScale[2] * ((double)v.clip[2] * (double)iw) + (double)r.vpOffset[2];
  s.z = z < 0.0 ? 0.0 : z > 16777215.0 ? 16777215.0 : z;
  s.iw = iw;
  for (int c = 0; c < r.numColors; ++c)
    for (int k = 0; k < 4; ++k) s.color[c][k] = v.color[c][k] * iw;
  for (int t = 0; t < 8; ++t) {
    if (!r.texUsed[t]) continue;
    for (int k = 0; k < 3; ++k) s.tex[t][k] = v.tex[t][k] * iw;
  }
  return s;
}

GX_INLINE long long Fix(float v) { return (long long)FloorInt(v * (float)kSub + 0.5f); }

GX_INLINE int ColorOut(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return (int)(v + 0.5f);
}

// Rasterises a screen triangle; cull is applied by the caller.
void RasterScreen(const DrawSetup& s, const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2) {
  const RasterSetup& r = s.raster;
  long long X0 = Fix(v0->x), Y0 = Fix(v0->y);
  long long X1 = Fix(v1->x), Y1 = Fix(v1->y);
  long long X2 = Fix(v2->x), Y2 = Fix(v2->y);
  long long area = (X1 - X0) * (Y2 - Y0) - (X2 - X0) * (Y1 - Y0);
  if (area == 0) return;
  if (area < 0) {
    std::swap(v1, v2);
    std::swap(X1, X2);
    std::swap(Y1, Y2);
    area = -area;
  }
  // Pixels whose centre (x * 16 + 8) lies inside the bounding box.
  long long minX = std::min(X0, std::min(X1, X2)), maxX = std::max(X0, std::max(X1, X2));
  long long minY = std::min(Y0, std::min(Y1, Y2)), maxY = std::max(Y0, std::max(Y1, Y2));
  auto ceilDiv = [](long long a, long long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
  auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  int px0 = (int)std::max<long long>(r.scLeft, ceilDiv(minX - kSub / 2, kSub));
  int px1 = (int)std::min<long long>(r.scRight, floorDiv(maxX - kSub / 2, kSub));
  int py0 = (int)std::max<long long>(r.scTop, ceilDiv(minY - kSub / 2, kSub));
  int py1 = (int)std::min<long long>(r.scBottom, floorDiv(maxY - kSub / 2, kSub));
  if (px0 > px1 || py0 > py1) return;
  GP().stats.triangles++;

  // Edge i is opposite vertex i: w_i(p) = (b - a) x (p - a).
  const long long ax[3] = {X1, X2, X0}, ay[3] = {Y1, Y2, Y0};
  const long long bx[3] = {X2, X0, X1}, by[3] = {Y2, Y0, Y1};
  long long stepX[3], stepY[3], row[3], bias[3];
  const long long sx = (long long)px0 * kSub + kSub / 2, sy = (long long)py0 * kSub + kSub / 2;
  for (int i = 0; i < 3; ++i) {
    long long dx = bx[i] - ax[i], dy = by[i] - ay[i];
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    bias[i] = topLeft ? 0 : 1;
    stepX[i] = -dy * kSub;
    stepY[i] = dx * kSub;
    row[i] = dx * (sy - ay[i]) - dy * (sx - ax[i]) - bias[i];
  }

  const double inv = 1.0 / (double)area;
  const float invF = (float)inv;
  // Barycentric steps per pixel: each interpolant moves by a constant step along a span.
  float dldx[3], dldy[3];
  for (int i = 0; i < 3; ++i) {
    dldx[i] = (float)((double)stepX[i] * inv);
    dldy[i] = (float)((double)stepY[i] * inv);
  }
  const double dzdx = (double)dldx[0] * v0->z + (double)dldx[1] * v1->z + (double)dldx[2] * v2->z;

  // The interpolants: 1/w, the colours over w, the texture coordinates over w.
  constexpr int kMax = 1 + 8 + 24;
  const float* src[3][kMax];
  int n = 0;
  const ScreenVertex* vv[3] = {v0, v1, v2};
  auto add = [&](int offset) {
    for (int i = 0; i < 3; ++i) src[i][n] = (const float*)((const u8*)vv[i] + offset);
    ++n;
  };
  add((int)offsetof(ScreenVertex, iw));
  const int colorAt = n;
  for (int c = 0; c < r.numColors; ++c)
    for (int k = 0; k < 4; ++k) add((int)(offsetof(ScreenVertex, color) + (c * 4 + k) * sizeof(float)));
  int texAt[8];
  for (int t = 0; t < 8; ++t) {
    texAt[t] = n;
    if (!r.texUsed[t]) continue;
    for (int k = 0; k < 3; ++k) add((int)(offsetof(ScreenVertex, tex) + (t * 3 + k) * sizeof(float)));
  }
  float dvdx[kMax], dvdy[kMax];
  for (int j = 0; j < n; ++j) {
    dvdx[j] = dldx[0] * *src[0][j] + dldx[1] * *src[1][j] + dldx[2] * *src[2][j];
    dvdy[j] = dldy[0] * *src[0][j] + dldy[1] * *src[1][j] + dldy[2] * *src[2][j];
  }
  // With the same w everywhere (orthographic drawing) the division is not needed.
  const bool affine = v0->iw == v1->iw && v0->iw == v2->iw;
  const float wAffine = v0->iw != 0.0f ? 1.0f / v0->iw : 0.0f;

  int used[8], numUsed = 0;
  for (int t = 0; t < 8; ++t)
    if (r.texUsed[t]) used[numUsed++] = t;

  static thread_local Span sp;
  float v[kMax];
  for (int y = py0; y <= py1; ++y, row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2]) {
    // The span of this row where all three edge functions are non-negative.
    long long lo = px0, hi = px1;
    bool empty = false;
    for (int i = 0; i < 3 && !empty; ++i) {
      if (stepX[i] > 0) {
        if (row[i] < 0) lo = std::max(lo, (long long)px0 + (-row[i] + stepX[i] - 1) / stepX[i]);
      } else if (stepX[i] < 0) {
        if (row[i] < 0) {
          empty = true;
        } else {
          hi = std::min(hi, (long long)px0 + row[i] / (-stepX[i]));
        }
      } else if (row[i] < 0) {
        empty = true;
      }
    }
    if (empty || lo > hi) continue;
    sp.y = y;
    sp.x = (int)lo;
    sp.n = 0;
    // Exact values at the start of the span, then steps.
    const long long off = lo - px0;
    const float l0 = (float)(row[0] + off * stepX[0] + bias[0]) * invF;
    const float l1 = (float)(row[1] + off * stepX[1] + bias[1]) * invF;
    const float l2 = (float)(row[2] + off * stepX[2] + bias[2]) * invF;
    double z = (double)l0 * v0->z + (double)l1 * v1->z + (double)l2 * v2->z;
    for (int j = 0; j < n; ++j) v[j] = l0 * *src[0][j] + l1 * *src[1][j] + l2 * *src[2][j];
    for (long long x = lo; x <= hi; ++x) {
      const int i = sp.n;
      const double zc = z < 0.0 ? 0.0 : z > 16777215.0 ? 16777215.0 : z;
      sp.z[i] = (u32)(zc + 0.5);
      const float w = affine ? wAffine : (v[0] != 0.0f ? 1.0f / v[0] : 0.0f);
      for (int c = 0; c < r.numColors; ++c)
        for (int k = 0; k < 4; ++k) sp.color[c][k][i] = ColorOut(v[colorAt + c * 4 + k] * w);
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
      if (++sp.n == kSpanMax) {
        ShadeSpan(s.pixel, sp);
        sp.x += kSpanMax;
        sp.n = 0;
      }
      z += dzdx;
      for (int j = 0; j < n; ++j) v[j] += dvdx[j];
    }
    if (sp.n > 0) ShadeSpan(s.pixel, sp);
  }
}

// Signed area in screen space: positive when the vertices run clockwise as seen on the screen.
float ScreenArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

}  // namespace

void DrawTriangle(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c) {
  const RasterSetup& r = s.raster;
  if (r.cull == GX_CULL_ALL) return;
  Vertex poly[12], scratch[12];
  poly[0] = a;
  poly[1] = b;
  poly[2] = c;
  int n = 3;
  if (!(Inside(a) && Inside(b) && Inside(c))) n = ClipPolygon(poly, 3, scratch);
  if (n < 3) return;
  ScreenVertex sv[12];
  for (int i = 0; i < n; ++i) sv[i] = ToScreen(r, poly[i]);
  // The winding of the clipped polygon is that of the triangle.
  float area = 0;
  for (int i = 1; i + 1 < n; ++i) area += ScreenArea(sv[0], sv[i], sv[i + 1]);
  if (area == 0.0f) return;
  if (r.cull == GX_CULL_BACK && area < 0) return;
  if (r.cull == GX_CULL_FRONT && area > 0) return;
  for (int i = 1; i + 1 < n; ++i) RasterScreen(s, &sv[0], &sv[i], &sv[i + 1]);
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
  RasterScreen(s, &c[0], &c[1], &c[2]);
  RasterScreen(s, &c[0], &c[2], &c[3]);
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
  RasterScreen(s, &c[0], &c[1], &c[2]);
  RasterScreen(s, &c[0], &c[2], &c[3]);
}

}  // namespace gx
