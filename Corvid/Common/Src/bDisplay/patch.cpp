// Surface patches: buffers, the re-tessellation check, forward-differenced cubic pieces (Bezier and
// uniform B-spline), the general B-spline evaluation by basis functions, strips and drawing.
#include "bDisplay/patch.h"

#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/vector.h"

// Only the low eight bits of these two are used. Buffers are sized from them at allocation, so
// raising them later leaves a patch as it was until bAllocatePatchMemory runs again; lowering them
// takes effect at the next tessellation.
unsigned int bPatchSubDivisionsU = 16;
unsigned int bPatchSubDivisionsV = 16;
unsigned int bPatchForceRecalc = 0;

// Rows stand for t cubed, t squared, t and 1, columns for the four controls. At t = 0 only the
// last row counts, so the curve starts exactly on its first control.
const float bBezierBasisMatrix[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
// Same layout as above, but at t = 0 the weights are 1/6, 4/6 and 1/6: the curve passes near its
// controls, not through them.
const float bBSplineBasisMatrix[4][4] = {{-1.0f / 6, 3.0f / 6, -3.0f / 6, 1.0f / 6},
                                         {3.0f / 6, -6.0f / 6, 3.0f / 6, 0},
                                         {-3.0f / 6, 0, 3.0f / 6, 0},
                                         {1.0f / 6, 4.0f / 6, 1.0f / 6, 0}};

namespace {

// Outside data sizes the buffers: keep every grid and strip within a bound that cannot overflow.
constexpr int kMaxControls = 1024;
constexpr long long kMaxBufferVertices = 1 << 22;
// Also sizes the weight arrays in EvaluateBSplinePiece, which hold degree + 1 entries.
constexpr int kMaxDegree = 15;

// The 12 components of a patch vertex, in forward-differencing order.
enum { C_X, C_Y, C_Z, C_XN, C_YN, C_ZN, C_U, C_V, C_R, C_G, C_B, C_A, C_NOOF };

// Byte size of one control vertex and the offsets within it; a negative offset marks a component
// the vertex type lacks.
struct ControlLayout {
  int size, pos, norm, u, col;
};

ControlLayout Layout(const _TBPatch* p) {
  ControlLayout l;
  l.size = bGetVertexSize(p->vertexType);
  bGetVertexOffsets(p->vertexType, &l.pos, &l.norm, &l.u, &l.col);
  return l;
}

// The control vertex at (row, column) of the grid.
const u8* Control(const _TBPatch* p, const ControlLayout& l, int row, int column) {
  // Controls are numbered row by row. With an index array that number selects an entry, which in
  // turn names the vertex.
  const int idx = row * p->noofUControls + column;
  const int at = p->indexArray ? p->indexArray.get()[idx] : idx;
  return p->vertices.get() + (size_t)at * (size_t)l.size;
}

// The 12 components of a control vertex (the colour bytes as 0 to 255).
void Components(const u8* v, const ControlLayout& l, float out[C_NOOF]) {
  // Components missing from the vertex type stay zero, and so come out as zero after blending;
  // that includes alpha.
  memset(out, 0, sizeof(float) * C_NOOF);
  if (l.pos >= 0) memcpy(out + C_X, v + l.pos, 12);
  if (l.norm >= 0) memcpy(out + C_XN, v + l.norm, 12);
  if (l.u >= 0) memcpy(out + C_U, v + l.u, 8);
  if (l.col >= 0)
    for (int i = 0; i < 4; ++i) out[C_R + i] = (float)v[l.col + i];
}

u8 ColourByte(float v) {
  // Converted toward zero, as an unsigned byte; values outside 0..255 are held at the ends.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return (u8)(unsigned int)v;
}

void WriteVertex(_TBPrimVertex* out, const float c[C_NOOF]) {
  out->x = c[C_X];
  out->y = c[C_Y];
  out->z = c[C_Z];
  // Blending unit normals generally changes their length, so each result is normalised again.
  float n[4] = {c[C_XN], c[C_YN], c[C_ZN], 0.0f};
  bmVanillaVectorNorm(n, n);
  out->xn = n[0];
  out->yn = n[1];
  out->zn = n[2];
  out->u = c[C_U];
  out->v = c[C_V];
  out->rgba[0] = ColourByte(c[C_R]);
  out->rgba[1] = ColourByte(c[C_G]);
  out->rgba[2] = ColourByte(c[C_B]);
  out->rgba[3] = ColourByte(c[C_A]);
}

// The product is built in a local, so d may be the same matrix as a or b. Transpose has no such
// copy and needs separate matrices.
void Mul(float d[4][4], const float a[4][4], const float b[4][4]) {
  float r[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
  memcpy(d, r, sizeof r);
}

void Transpose(float d[4][4], const float a[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) d[i][j] = a[j][i];
}

// E(delta): the step matrix of forward differencing.
void StepMatrix(float e[4][4], float d) {
  // Row 0 holds the values of t cubed, t squared, t and 1 at t = 0, rows 1 to 3 their first to
  // third differences for step d. For t cubed and d = 0.5 that is 0, 0.125, 0.75, 0.75.
  const float d2 = d * d, d3 = d2 * d;
  const float m[4][4] = {{0, 0, 0, 1}, {d3, d2, d, 0}, {6 * d3, 2 * d2, 0, 0}, {6 * d3, 0, 0, 0}};
  memcpy(e, m, sizeof m);
}

// Takes the 4 x 4 controls from column x, row y. In out[k][r][s], r is the order of the difference
// along v and s along u, so out[k][0][0] is the surface value itself. Both tessellation counts
// must be set first, since they are divisors here.
void ForwardDifferences(_TBPatch* p, const float basis[4][4], TBPatchDiffMatrices out, int x, int y) {
  const ControlLayout l = Layout(p);
  float g[C_NOOF][4][4];
  for (int r = 0; r < 4; ++r)
    for (int s = 0; s < 4; ++s) {
      float c[C_NOOF];
      Components(Control(p, l, y + r, x + s), l, c);
      for (int k = 0; k < C_NOOF; ++k) g[k][r][s] = c[k];
    }
  float eu[4][4], ev[4][4], euT[4][4], basisT[4][4];
  StepMatrix(eu, 1.0f / (float)p->tessellationU);
  StepMatrix(ev, 1.0f / (float)p->tessellationV);
  Transpose(euT, eu);
  // The Bezier matrix is symmetric but the B-spline one is not, so the transpose cannot be
  // dropped.
  Transpose(basisT, basis);
  float left[4][4], right[4][4];
  Mul(left, ev, basis);      // E(dv) . M
  Mul(right, basisT, euT);   // Mt . E(du)t
  for (int k = 0; k < C_NOOF; ++k) {
    float t[4][4];
    // The outer factors are the same for all components, so only the control values change from
    // one pass to the next.
    Mul(t, left, g[k]);
    Mul(out[k], t, right);
  }
}

// Each row must take in the next one before that one changes, hence the rising order. For t cubed
// at step 0.5, (0, 0.125, 0.75, 0.75) becomes (0.125, 0.875, 1.5, 0.75), whose first entry is the
// value at 0.5.
void StepAlongV(TBPatchDiffMatrices d) {
  for (int c = 0; c < C_NOOF; ++c)
    for (int k = 0; k < 4; ++k) {
      d[c][0][k] += d[c][1][k];
      d[c][1][k] += d[c][2][k];
      d[c][2][k] += d[c][3][k];
    }
}

// The same step across the columns, moving every row of differences one vertex along u.
void StepAlongU(TBPatchDiffMatrices d) {
  for (int c = 0; c < C_NOOF; ++c)
    for (int k = 0; k < 4; ++k) {
      d[c][k][0] += d[c][k][1];
      d[c][k][1] += d[c][k][2];
      d[c][k][2] += d[c][k][3];
    }
}

// Neighbouring pieces share their edge vertices: 3 pieces of 16 steps make 49 columns, not 51.
int GridWidth(const _TBPatch* p) { return bPatchPiecesU(p) * p->tessellationU + 1; }

// Walks the differences over rows firstRow..tV and columns firstColumn..tU of a piece whose vertex
// (0, 0) lies at (column, row) of the grid.
void WriteDifferencedPiece(_TBPatch* p, TBPatchDiffMatrices d, int column, int row, int firstRow, int firstColumn) {
  // The differences must already stand at (firstRow, firstColumn): a caller that skips a row or
  // column steps them past it beforehand. They are advanced in place, so the caller cannot reuse
  // them for another walk.
  const int tU = p->tessellationU, tV = p->tessellationV, w = GridWidth(p);
  _TBPrimVertex* grid = p->subVerts;
  for (int j = firstRow; j <= tV; ++j) {
    // The row is walked on copies, so d still stands at the first column when it is stepped to the
    // next row.
    float v[C_NOOF], d1[C_NOOF], d2[C_NOOF], d3[C_NOOF];
    for (int c = 0; c < C_NOOF; ++c) {
      v[c] = d[c][0][0];
      d1[c] = d[c][0][1];
      d2[c] = d[c][0][2];
      d3[c] = d[c][0][3];
    }
    for (int i = firstColumn; i <= tU; ++i) {
      WriteVertex(&grid[(size_t)(row + j) * w + column + i], v);
      for (int c = 0; c < C_NOOF; ++c) {
        v[c] += d1[c];
        d1[c] += d2[c];
        d2[c] += d3[c];
      }
    }
    StepAlongV(d);
  }
}

// One strip for the piece whose grid block starts at (column, row), stored as block `block`.
void BuildStrip(_TBPatch* p, int column, int row, int block) {
  const int tU = p->tessellationU, tV = p->tessellationV, w = GridWidth(p);
  const _TBPrimVertex* grid = p->subVerts;
  auto g = [&](int j, int k) { return grid[(size_t)(row + j) * w + column + k]; };
  // The block length here must equal sizeofStrip, which bdDrawPatch uses to find each block. At 16
  // x 16 steps it is 36 * 16 = 576 vertices.
  _TBPrimVertex* out = p->strips.get() + (size_t)block * (size_t)((2 * tU + 4) * tV);
  for (int j = 0; j < tV; ++j) {
    // Rows run alternately right to left and left to right, so each starts on the side where the
    // last one ended. The two repeated vertices form triangles of no area that join the rows in
    // one strip.
    if ((j & 1) == 0) {
      for (int k = tU; k >= 0; --k) {
        *out++ = g(j, k);
        *out++ = g(j + 1, k);
      }
      *out++ = g(j + 1, 0);
      *out++ = g(j + 1, 0);
    } else {
      // On the way back the lower row comes first; with the direction reversed this keeps the
      // triangles facing the same way as in even rows.
      for (int k = 0; k <= tU; ++k) {
        *out++ = g(j + 1, k);
        *out++ = g(j, k);
      }
      *out++ = g(j + 1, tU);
      *out++ = g(j + 1, tU);
    }
  }
}

// Knots are one apart and 0 at index degree. A clamped start holds all earlier knots at 0, a
// clamped end all later ones at n - degree. For degree 3 and 5 controls, clamped at both ends: 0 0
// 0 0 1 2 2 2 2; unclamped: -3 to 5.
float Knot(const _TBPatch* p, int i, int n, unsigned int clampStart, unsigned int clampEnd) {
  const int d = p->degree;
  if (i <= d) return (p->form & clampStart) ? 0.0f : (float)(i - d);
  return (i > n && (p->form & clampEnd)) ? (float)(n - d) : (float)(i - d);
}

// Weight of control i at parameter t, by the Cox-de Boor recursion on degree k. The range of t is
// 0 to controls minus degree.
float Blend(const _TBPatch* p, bool alongU, unsigned int i, unsigned int k, float t) {
  const int n = alongU ? p->noofUControls : p->noofVControls;
  const unsigned int cs = alongU ? BPATCHFORM_CLAMPUSTART : BPATCHFORM_CLAMPVSTART;
  const unsigned int ce = alongU ? BPATCHFORM_CLAMPUEND : BPATCHFORM_CLAMPVEND;
  const float end = (float)(n - p->degree);
  // The end of the range falls in the last span.
  if (t >= end) t = end - 0.00001f;
  auto knot = [&](unsigned int j) { return Knot(p, (int)j, n, cs, ce); };
  // Spans are half open, so a knot belongs to one span only. A t exactly at a clamped end would
  // belong to none and give no weight at all, which is why it was moved back above.
  if (k == 0) return (knot(i) <= t && t < knot(i + 1)) ? 1.0f : 0.0f;
  const float a = knot(i + k) - knot(i), b = knot(i + k + 1) - knot(i + 1);
  // Clamping repeats knots, which makes spans of zero length; their terms count as zero instead of
  // being divided. For degree 1 with knots 0 0 1 1 and t = 0.25, control 0 gets only its second
  // term, 0.75, and control 1 gets 0.25.
  if (a == 0.0f && b == 0.0f) return 0.0f;
  float sum = 0.0f;
  if (a != 0.0f) sum += (t - knot(i)) / a * Blend(p, alongU, i, k - 1, t);
  if (b != 0.0f) sum += (knot(i + k + 1) - t) / b * Blend(p, alongU, i + 1, k - 1, t);
  return sum;
}

// The general B-spline piece from column x, row y into the grid block at (x * tU, y * tV).
void EvaluateBSplinePiece(_TBPatch* p, int x, int y) {
  const ControlLayout l = Layout(p);
  const int d = p->degree, tU = p->tessellationU, tV = p->tessellationV, w = GridWidth(p);
  float bu[kMaxDegree + 1], bv[kMaxDegree + 1];
  for (int j = 0; j <= tV; ++j) {
    // Piece y covers v from y to y + 1, where only controls y to y + degree have weight. Piece 2
    // at step 4 of 16 is v = 2.25.
    const float v = (float)y + (float)j / (float)tV;
    for (int k = 0; k <= d; ++k) bv[k] = splineBlendV(p, (unsigned)(y + k), (unsigned)d, v);
    for (int i = 0; i <= tU; ++i) {
      const float u = (float)x + (float)i / (float)tU;
      for (int k = 0; k <= d; ++k) bu[k] = splineBlendU(p, (unsigned)(x + k), (unsigned)d, u);
      float sum[C_NOOF] = {};
      for (int k = 0; k <= d; ++k)
        for (int m = 0; m <= d; ++m) {
          float c[C_NOOF];
          Components(Control(p, l, y + k, x + m), l, c);
          // The weights along each direction add up to 1 within the range, so the sum needs no
          // division.
          const float wgt = bu[m] * bv[k];
          for (int q = 0; q < C_NOOF; ++q) sum[q] += wgt * c[q];
        }
      WriteVertex(&p->subVerts.get()[(size_t)(y * tV + j) * w + x * tU + i], sum);
    }
  }
}

bool SinglePiece(const _TBPatch* p) { return bPatchPiecesU(p) == 1 && bPatchPiecesV(p) == 1; }

// Why the patch's shape cannot be tessellated, or NULL.
const char* CheckShape(const _TBPatch* p) {
  // The tessellators index controls and divide by the degree without further checks, so they rely
  // on the shape having passed here when the buffers were allocated.
  if (p->type != EBPATCHTYPE_BEZIER && p->type != EBPATCHTYPE_BSPLINE) return "unknown type";
  if (p->noofUControls < 1 || p->noofVControls < 1 || p->noofUControls > kMaxControls ||
      p->noofVControls > kMaxControls)
    return "bad control counts";
  if (!p->vertices) return "no control vertices";
  int pos = -1;
  bGetVertexOffsets(p->vertexType, &pos, nullptr, nullptr, nullptr);
  if (p->vertexType < 0 || p->vertexType >= BVERTTYPE_NOOF || bGetVertexSize(p->vertexType) <= 0 || pos < 0)
    return "control vertices without positions";
  if (p->type == EBPATCHTYPE_BEZIER) {
    // The Bezier routines work on cubic pieces of 4 x 4 control vertices sharing their edges.
    if (p->degree != 3 || (p->noofUControls - 1) % 3 || (p->noofVControls - 1) % 3) return "not a cubic Bezier grid";
  } else if (p->degree < 1 || p->degree > kMaxDegree || p->noofUControls <= p->degree ||
             p->noofVControls <= p->degree) {
    return "bad B-spline degree";
  }
  return nullptr;
}

}  // namespace

// Bezier pieces share edge controls while B-spline pieces move on by one control: 7 controls of
// degree 3 give 2 Bezier pieces or 4 B-spline pieces. The degree test also guards the division.
int bPatchPiecesU(const _TBPatch* p) {
  if (p->degree < 1) return 0;
  if (p->type == EBPATCHTYPE_BEZIER) return (p->noofUControls - 1) / p->degree;
  if (p->type == EBPATCHTYPE_BSPLINE) return p->noofUControls - p->degree;
  return 0;
}

int bPatchPiecesV(const _TBPatch* p) {
  if (p->degree < 1) return 0;
  if (p->type == EBPATCHTYPE_BEZIER) return (p->noofVControls - 1) / p->degree;
  if (p->type == EBPATCHTYPE_BSPLINE) return p->noofVControls - p->degree;
  return 0;
}

// Returns the strip buffer, or null on refusal. The old buffers are released first, so after a
// failure the patch has none and is not drawn. Both pointers must be null or valid on entry.
_TBPrimVertex* bAllocatePatchMemory(_TBPatch* patch) {
  if (!patch) return nullptr;
  patch->maxTessellationU = (u8)(bPatchSubDivisionsU & 0xFF);
  patch->maxTessellationV = (u8)(bPatchSubDivisionsV & 0xFF);
  if (patch->subVerts) bkHeapFree(patch->subVerts);
  if (patch->strips) bkHeapFree(patch->strips);
  patch->subVerts = nullptr;
  patch->strips = nullptr;
  // Fresh buffers hold nothing yet: the first draw must tessellate.
  patch->tessellationU = patch->tessellationV = 0;
  patch->sizeofStrip = 0;
  if (const char* why = CheckShape(patch)) {
    bkPrintf("bAllocatePatchMemory: patch %p refused: %s\n", (void*)patch, why);
    return nullptr;
  }
  // Wide integers keep the sizes exact until they are compared with the bound: 1023 pieces of 255
  // steps each way would already need about 68 billion grid vertices.
  const long long nU = bPatchPiecesU(patch), nV = bPatchPiecesV(patch);
  const long long mU = patch->maxTessellationU, mV = patch->maxTessellationV;
  // The grid shares edges between pieces but each strip block has its own copies. One piece at 16
  // x 16 steps takes 289 grid and 576 strip vertices.
  const long long grid = (nU * mU + 1) * (nV * mV + 1), strips = nU * nV * (2 * mU + 4) * mV;
  if (mU < 1 || mV < 1 || grid > kMaxBufferVertices || strips > kMaxBufferVertices) {
    bkPrintf("bAllocatePatchMemory: patch %p refused: %lld x %lld pieces at %lld x %lld steps\n", (void*)patch, nU, nV,
             mU, mV);
    return nullptr;
  }
  const unsigned short tag = BALLOCFLAG_MALLOC | EBMODULEID_DISPLAY;
  _TBPrimVertex* sub = (_TBPrimVertex*)bkHeapAlloc((unsigned int)(grid * sizeof(_TBPrimVertex)), "File", 0, tag);
  _TBPrimVertex* str = (_TBPrimVertex*)bkHeapAlloc((unsigned int)(strips * sizeof(_TBPrimVertex)), "File", 0, tag);
  // The patch gets both buffers or neither, so a single success is given back.
  if (!sub || !str) {
    bkPrintf("bAllocatePatchMemory: no memory for patch %p\n", (void*)patch);
    if (sub) bkHeapFree(sub);
    if (str) bkHeapFree(str);
    return nullptr;
  }
  patch->subVerts = sub;
  patch->strips = str;
  return str;
}

void bTessellatePatch(_TBPatch* patch) {
  if (!patch) return;
  const unsigned int gU = bPatchSubDivisionsU & 0xFF, gV = bPatchSubDivisionsV & 0xFF;
  // Nothing is recomputed while the step counts match, unless the patch's flag or the global one
  // asks for it. Code that changes controls must therefore set BPATCHFLAG_RETESSELLATE.
  if (!(patch->flags & BPATCHFLAG_RETESSELLATE) && patch->tessellationU == gU && patch->tessellationV == gV &&
      !bPatchForceRecalc)
    return;
  // A patch whose buffers could not be had, or that they were not sized for, is left alone.
  if (!patch->subVerts || !patch->strips || gU < 1 || gV < 1 || gU > patch->maxTessellationU ||
      gV > patch->maxTessellationV)
    return;
  if (patch->tessellationU != gU || patch->tessellationV != gV) {
    patch->tessellationU = (u8)gU;
    patch->tessellationV = (u8)gV;
    patch->sizeofStrip = (2 * (int)gU + 4) * (int)gV;
  }
  // Cleared only once the buffers are known to fit, so a request that returned early above stays
  // pending.
  patch->flags &= ~BPATCHFLAG_RETESSELLATE;
  const bool single = SinglePiece(patch);
  if (patch->type == EBPATCHTYPE_BEZIER) {
    if (single && patch->degree == 3) bBezierPatchTessellateCubic(patch);
    else bBezierPatchTessellateNxM(patch);
  } else if (patch->type == EBPATCHTYPE_BSPLINE) {
    // Form 0 sets no clamp bit, so its knots are evenly spaced and the constant matrix with
    // forward differences serves. Forms without a shortcut go through the slower recursive
    // weights.
    if (single && patch->degree == 3) {
      if (patch->form == 15) bBezierPatchTessellateCubic(patch);
      else if (patch->form == 0) bUniformUnclampedBSplinePatchTessellateCubic(patch);
      else bBSplinePatchTessellate(patch);
    } else if (single) {
      bBSplinePatchTessellate(patch);
    } else if (patch->degree == 3 && patch->form == 0) {
      bUniformUnclampedBSplinePatchTessellateCubicNxM(patch);
    } else {
      bBSplinePatchTessellateNxM(patch);
    }
  }
}

void bBezierPatchCalculateForwardDifferenceMatrices(_TBPatch* patch, TBPatchDiffMatrices out, int x, int y) {
  ForwardDifferences(patch, bBezierBasisMatrix, out, x, y);
}

void bBSplinePatchCalculateForwardDifferenceMatrices(_TBPatch* patch, TBPatchDiffMatrices out, int x, int y) {
  ForwardDifferences(patch, bBSplineBasisMatrix, out, x, y);
}

void bBezierPatchTessellateCubic(_TBPatch* patch) {
  TBPatchDiffMatrices d;
  bBezierPatchCalculateForwardDifferenceMatrices(patch, d, 0, 0);
  WriteDifferencedPiece(patch, d, 0, 0, 0, 0);
  bGeneratePatchStrips(patch);
}

void bUniformUnclampedBSplinePatchTessellateCubic(_TBPatch* patch) {
  TBPatchDiffMatrices d;
  bBSplinePatchCalculateForwardDifferenceMatrices(patch, d, 0, 0);
  WriteDifferencedPiece(patch, d, 0, 0, 0, 0);
  bGeneratePatchStrips(patch);
}

// Here x and y are control indices in steps of 3, not piece numbers; dividing by 3 gives the
// piece, so x = 3 at 16 steps starts at grid column 16.
void bBezierPatchTessellateCubicSubPatch(_TBPatch* patch, int x, int y) {
  TBPatchDiffMatrices d;
  bBezierPatchCalculateForwardDifferenceMatrices(patch, d, x, y);
  int firstRow = 0;
  // Row 0 is the last row of the piece above.
  if (y != 0) {
    // Moves the differences to row 1, to match the firstRow passed on.
    StepAlongV(d);
    firstRow = 1;
  }
  WriteDifferencedPiece(patch, d, (x / 3) * patch->tessellationU, (y / 3) * patch->tessellationV, firstRow, 0);
}

void bBezierPatchTessellateNxM(_TBPatch* patch) {
  if (patch->noofUControls == 4 && patch->noofVControls == 4) {
    bBezierPatchTessellateCubicSubPatch(patch, 0, 0);
    bGeneratePatchStrips(patch);
    return;
  }
  if (patch->noofVControls == 1) return;
  // Consecutive pieces share a line of controls, so 7 controls start pieces at 0 and 3.
  for (int y = 0; y < patch->noofVControls - 1; y += 3)
    for (int x = 0; x < patch->noofUControls - 1; x += 3) {
      bBezierPatchTessellateCubicSubPatch(patch, x, y);
      // A strip copies its vertices from the grid, so it must follow its piece. The piece's row 0
      // was written by the piece above, in an earlier pass.
      bGenerateSubPatchStrips(patch, x, y);
    }
}

// A B-spline piece moves on by one control, so x and y are both piece numbers and control indices.
void bUniformUnclampedBSplinePatchTessellateCubicSubPatch(_TBPatch* patch, int x, int y) {
  TBPatchDiffMatrices d;
  bBSplinePatchCalculateForwardDifferenceMatrices(patch, d, x, y);
  int firstRow = 0, firstColumn = 0;
  if (y != 0) {
    StepAlongV(d);
    firstRow = 1;
  }
  // Column 0 belongs to the piece on the left.
  if (x != 0) {
    StepAlongU(d);
    firstColumn = 1;
  }
  WriteDifferencedPiece(patch, d, x * patch->tessellationU, y * patch->tessellationV, firstRow, firstColumn);
}

void bUniformUnclampedBSplinePatchTessellateCubicNxM(_TBPatch* patch) {
  if (SinglePiece(patch)) {
    bUniformUnclampedBSplinePatchTessellateCubicSubPatch(patch, 0, 0);
    bGeneratePatchStrips(patch);
    return;
  }
  for (int y = 0; y < bPatchPiecesV(patch); ++y)
    for (int x = 0; x < bPatchPiecesU(patch); ++x) {
      // Pieces must go row by row and left to right: each skips its row 0 and column 0, and its
      // strip reads the vertices that earlier pieces left there.
      bUniformUnclampedBSplinePatchTessellateCubicSubPatch(patch, x, y);
      bGenerateSubPatchStrips(patch, x, y);
    }
}

void bBSplinePatchTessellate(_TBPatch* patch) {
  EvaluateBSplinePiece(patch, 0, 0);
  bGeneratePatchStrips(patch);
}

// Unlike the differenced pieces, this one writes its shared edges itself and does not depend on
// its neighbours.
void bBSplineTessellateSubPatch(_TBPatch* patch, int x, int y) { EvaluateBSplinePiece(patch, x, y); }

void bBSplinePatchTessellateNxM(_TBPatch* patch) {
  if (SinglePiece(patch)) {
    bBSplineTessellateSubPatch(patch, 0, 0);
    bGeneratePatchStrips(patch);
    return;
  }
  for (int y = 0; y < bPatchPiecesV(patch); ++y)
    for (int x = 0; x < bPatchPiecesU(patch); ++x) {
      bBSplineTessellateSubPatch(patch, x, y);
      bGenerateSubPatchStrips(patch, x, y);
    }
}

float uKnotValue(_TBPatch* patch, int i) {
  return Knot(patch, i, patch->noofUControls, BPATCHFORM_CLAMPUSTART, BPATCHFORM_CLAMPUEND);
}

float vKnotValue(_TBPatch* patch, int i) {
  return Knot(patch, i, patch->noofVControls, BPATCHFORM_CLAMPVSTART, BPATCHFORM_CLAMPVEND);
}

float splineBlendU(_TBPatch* patch, unsigned int i, unsigned int k, float t) { return Blend(patch, true, i, k, t); }

float splineBlendV(_TBPatch* patch, unsigned int i, unsigned int k, float t) { return Blend(patch, false, i, k, t); }

void bGeneratePatchStrips(_TBPatch* patch) { BuildStrip(patch, 0, 0, 0); }

// Takes the same x and y as the piece routines, so Bezier control indices are first turned into
// piece numbers. With two pieces across, Bezier (3, 3) becomes piece (1, 1), stored as block 1 * 2
// + 1 = 3.
void bGenerateSubPatchStrips(_TBPatch* patch, int x, int y) {
  if (patch->type == EBPATCHTYPE_BEZIER) {
    x /= patch->degree;
    y /= patch->degree;
  }
  BuildStrip(patch, x * patch->tessellationU, y * patch->tessellationV, y * bPatchPiecesU(patch) + x);
}

void bdDrawPatch(_TBPatch* patch) {
  if (!patch) return;
  bCalcTotalMatrix();
  bdSetTexture(0, patch->texture1);
  bTessellatePatch(patch);
  // Reached without buffers after a failed allocation, and with zero counts if the patch was never
  // tessellated; either way there is nothing to draw.
  if (!patch->strips || !patch->subVerts || patch->sizeofStrip <= 0 || !patch->tessellationU) return;
  if (patch->type != EBPATCHTYPE_BEZIER && patch->type != EBPATCHTYPE_BSPLINE) return;
  if (SinglePiece(patch)) {
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, patch->strips.get(), patch->sizeofStrip);
    return;
  }
  // Blocks are not joined to one another, so each is drawn as a strip of its own.
  const int blocks = bPatchPiecesU(patch) * bPatchPiecesV(patch);
  for (int b = 0; b < blocks; ++b)
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, patch->strips.get() + (size_t)b * patch->sizeofStrip, patch->sizeofStrip);
}

void bdDeletePatch(_TBPatch* patch) {
  if (!patch) return;
  if (patch->subVerts) bkHeapFree(patch->subVerts);
  if (patch->strips) bkHeapFree(patch->strips);
  patch->subVerts = nullptr;
  patch->strips = nullptr;
  // A patch flagged as part of a block loses its buffers but not its own memory. Its pointers were
  // cleared above, so deleting it again does not free them twice.
  if (!(patch->flags & BPATCHFLAG_INBLOCK)) bkHeapFree(patch);
}
