// What the drawing parts of the stand-in pass each other: transformed vertices, the set-up derived
// from the registers for a draw, and the entry points of transform, rasteriser and pixel pipeline.
#pragma once
#include <functional>
#include <memory>

#include "gxstate.h"

namespace gx {

// Four texels of a bilinear footprint weighted by the sample's fractions fu, fv (0..255, in 1/256 of a
// texel) channel by channel, rounded to nearest: the one blend every sampling path shares.
GX_INLINE u32 BilinearTexel(u32 a, u32 b, u32 c, u32 d, int fu, int fv) {
  const int wa = (256 - fu) * (256 - fv), wb = fu * (256 - fv), wc = (256 - fu) * fv, wd = fu * fv;
  u32 out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const int v = ((int)((a >> sh) & 255) * wa + (int)((b >> sh) & 255) * wb + (int)((c >> sh) & 255) * wc +
                   (int)((d >> sh) & 255) * wd + 32768) >> 16;
    out |= (u32)v << sh;
  }
  return out;
}

// A vertex as the stream gave it, before the transform unit.
struct InVertex {
  int pnIdx;
  int texIdx[8];
  float pos[3];
  float nrm[3];
  bool hasNrm;
  u8 clr[2][4];
  bool hasClr[2];
  float tex[8][2];
};

// A vertex after transform and lighting: clip-space position, channel colours (0..255) and
// texture coordinates (s, t, q).
struct Vertex {
  float clip[4];
  float color[2][4];
  float tex[8][3];
};

// A decoded texture: RGBA texels (r | g << 8 | b << 16 | a << 24) of every level.
struct TexImage {
  int width = 0, height = 0, levels = 0;
  int levelW[11] = {}, levelH[11] = {}, levelOffset[11] = {};
  std::vector<u32> texels;
};

struct Sampler {
  std::shared_ptr<const TexImage> image;
  int wrapS = GX_CLAMP, wrapT = GX_CLAMP;
  int minFilter = GX_NEAR, magFilter = GX_NEAR;
  float lodBias = 0, minLod = 0, maxLod = 0;
  bool mip = false;         // minification uses levels
  bool needLod = false;     // the filters differ or levels are used
};

struct TevStage {
  int texMap, texCoord, chan;  // chan: 0 or 1, or -1 for zero
  bool texEnable;
  int ca, cb, cc, cd, cop, cbias, cscale, cdest;
  bool cclamp, ccompare;
  int aa, ab, ac, ad, aop, abias, ascale, adest;
  bool aclamp, acompare;
  int rswap, tswap;
  int kcsel, kasel;
  // Derived: where each input is found in the pixel's table of values (see ShadeSpan), whether
  // a colour input repeats its alpha, and the stage's konstant colour.
  u8 cRow[4], aRow[4];
  bool cAlpha[4];
  bool usesRas, usesTex, usesKonst;
  int konst[4];
};

// Everything the pixel pipeline needs, derived from the registers when they change.
struct PixelSetup {
  int numStages;
  TevStage stage[16];
  int regInit[4][4];  // TEV registers PREV, REG0-2 (r, g, b, a)
  int regRead;        // bit r: a stage reads register r (PREV always counts: it is the result)
  int konst[4][4];
  int swap[4][4];     // per table: source channel of r, g, b, a
  Sampler sampler[8];
  // Alpha compare.
  int acmp0, acmp1, aref0, aref1, aop;
  bool alphaAlways;
  // Depth.
  bool zEnable, zUpdate, zEarly;
  int zFunc;
  int zTexOp, zTexFmt;
  u32 zTexBias;
  // Blending and writes.
  int blendMode, srcFactor, dstFactor, logicOp;
  bool colorUpdate, alphaUpdate, dstAlphaEnable;
  int dstAlpha;
  int pixelFmt;
  // Fog.
  int fogType;  // GXFogType, 0 none
  float fogA, fogB, fogC;
  int fogColor[3];
  // From the rasteriser's set-up: channels and coordinates that have values.
  int numColors, numTexGens;
  // The common states (one stage without compares, writing PREV; no texture, or a bilinear texture
  // of one level, each axis clamped or repeating over a power-of-two size; no fog or depth texture;
  // opaque or factor blending) have a pixel path of their own,
  // chosen once here. Its TEV inputs: for each colour input a, b, c, d the red, green and blue
  // values, then the four alpha inputs, as 0-3 the texel's channels, 4-7 the rasterised colour's,
  // or 8 + j the constant fastConst[j] (a register's loaded value, a konstant, one, a half or zero).
  bool fast;
  u8 fastIn[16];
  int fastConst[16];
  int fastConsts;
  // The stage's colour and alpha operations: bias, lower and upper limit, left and right shift
  // for the scale, and whether they subtract.
  int fastOp[2][6];
  // Changes whenever the set-up is derived anew, so that what the pixel path makes of the set-up
  // once (its constants as vectors) is made again only then.
  u64 fastStamp;
};

struct RasterSetup {
  int numColors, numTexGens;
  int cull;                      // GXCullMode
  int scLeft, scTop, scRight, scBottom;  // inclusive, clipped to the frame buffer
  float vpScale[3], vpOffset[3]; // screen = scale * ndc + offset (offset without the 342)
  float lineWidth, pointSize;    // pixels
  bool texUsed[8];               // texture coordinates the TEV reads
  bool texDeriv[8];              // ... and those whose level of detail is needed
  int numTexUsed;                // how many texUsed are set
  int texList[8];                // ... and which, in order
};

struct DrawSetup {
  RasterSetup raster;
  PixelSetup pixel;
  u64 generation = 0;  // counts the times the set-up was derived anew
};

/// Re-derives the draw set-up from the registers when they changed since the last draw.
const DrawSetup& CurrentSetup();

// Transform unit (gxxform.cpp). What it reads of the processor: its memory (matrices, lights)
// and registers, the processor's own or a draw's copy of them.
struct XfState {
  const u32* mem;  // kXfMemWords
  const u32* reg;  // kXfRegs
};
// What the transform of a run of vertices reads of the registers and the lights' colours, worked
// out once for the run (MakeXfPlan); the matrices and the lights' positions are read from the
// memory vertex by vertex.
struct XfChanPlan {
  u32 cc, ac;          // the colour's and the alpha's control
  float mat[4];        // the material register (0..255)
  float ambUnit[4];    // the ambient register (0..1)
  int numColorLights, colorLight[8];
  float colorLightUnit[8][3];  // their colours (0..1)
  int numAlphaLights, alphaLight[8];
  float alphaLightUnit[8];
  bool alphaReusesWeight[8];   // the colour's weight of the light serves
};
struct XfTexGenPlan {
  int func, src, post;  // post: the post-transform matrix
  bool normalize;
};
struct XfPlan {
  XfState xf;
  float proj[6];
  bool ortho;
  int numColors, numTexGens;
  XfChanPlan chan[2];
  XfTexGenPlan texGen[8];
  // Whether runs of vertices may be transformed four at a time (TransformVertices): lights
  // without attenuation, coordinates made by a matrix from a position, a normal or a coordinate
  // of the vertex, neither normalised nor post-transformed.
  bool fourAtOnce;
};
void MakeXfPlan(const XfState& xf, XfPlan* plan);
void TransformVertex(const XfPlan& plan, const InVertex& in, Vertex* out);
/// TransformVertex of in[0 .. n - 1] into out[0 .. n - 1], with the same results; where the plan
/// allows it, four vertices at a time that share their matrices, one in each vector lane.
void TransformVertices(const XfPlan& plan, const InVertex* in, int n, Vertex* out);
/// TransformVertices of four vertices in two parts, for a draw that may pass over a primitive once
/// its corners' positions are known: TransformFourPositions writes the clip positions alone and
/// keeps in four what TransformFourRest then needs for the colours and coordinates. For a plan that
/// transforms four at once (XfPlan::fourAtOnce), off the general paths, and four vertices that share
/// their matrices and whether they have normals (a stream that names no matrix).
struct XfFour {
  alignas(16) float view[3][4];  // the positions in view space, by component, a vertex a lane
};
void TransformFourPositions(const XfPlan& plan, const InVertex* in, Vertex* out, XfFour* four);
void TransformFourRest(const XfPlan& plan, const InVertex* in, const XfFour& four, Vertex* out);

// Rasteriser (gxraster.cpp).
void DrawTriangle(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c);
/// The triangles a, b, c and a, c, d, in that order.
void DrawQuad(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
/// Whether QuadHidden may tell quads drawn under s: the triangles are drawn as they come (one
/// rasteriser thread), not by the general paths alone, with a less or less-equal depth test before
/// the pixels.
bool QuadsMayHide(const DrawSetup& s);
/// As QuadsMayHide for a draw of quads set up behind the calls (SetUpPrimitivesBehind) on more than
/// one rasteriser thread: where nothing waits to be drawn, or where what waits is drawn first (when
/// the draw is large, much waits, and such early passes have paid lately). Its set-up may then pass
/// over hidden quads (QuadHidden) while the rasteriser's threads only read the depths.
bool QuadsMayHideBehind(const DrawSetup& s, int quads);
/// Counts a block's quads and those of them QuadHidden found hidden, to judge the early passes.
void NoteHiddenQuads(int quads, int hidden);
/// For a set-up QuadsMayHide or QuadsMayHideBehind accepts, whether DrawQuad of a, b, c, d now would
/// write no pixel and change no depth, told from the corners' clip positions alone: both triangles
/// culled, without pixels, or behind every depth held in their boxes (see HiddenBound). Then the
/// triangles it would have counted are counted (with the block's, on the rasteriser's threads),
/// and the quad need not be drawn. False where it cannot tell.
bool QuadHidden(const DrawSetup& s, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
void DrawLine(const DrawSetup& s, const Vertex& a, const Vertex& b);
void DrawPoint(const DrawSetup& s, const Vertex& a);
/// Draws what the draws left gathered (with more than one rasteriser thread, the triangles of the
/// draws are set up and kept, then drawn tile by tile, in order, in one pass). Called before
/// anything reads the statistics or waits for the draws; a clear still pending (see ClearEfb)
/// waits for the next pass.
void FinishDraw();
/// FinishDraw, and a pending clear made: called before anything other than the rasteriser reads
/// or writes the frame buffer.
void FinishEfb();
/// FinishEfb, then job(i) for each i in 0 .. count - 1 as ParallelFor runs it: with more than one
/// rasteriser thread, as the next step of the pass over the tiles, on the same wake of the threads.
void FinishEfbThen(int count, const std::function<void(int)>& job);
/// A clear of part of the frame buffer: the colour bits outside keep set to color, the depth to
/// depth when z is set, in columns x0 .. x1 - 1 of rows y0 .. y1 - 1.
struct EfbClear {
  int x0, y0, x1, y1;
  u32 keep, color;
  bool z;
  u32 depth;
};
/// Clears the frame buffer as c says. With more than one rasteriser thread the clear is kept and
/// made by each tile of the next pass over the tiles before its triangles (or by FinishEfb when
/// the frame buffer is needed first), while the tile's pixels are in its thread's cache.
void ClearEfb(const EfbClear& c);
/// Called wherever depths of the frame buffer may change, in columns x0 .. x1 - 1 of rows
/// y0 .. y1 - 1: the rasteriser's record of how far the depths there lie is dropped. On the
/// rasteriser's threads, only for the tile a thread draws.
void DepthChanged(int x0, int y0, int x1, int y1);
/// Runs job(i) for each i in 0 .. count - 1 on the rasteriser's threads; the jobs must touch
/// disjoint memory, so the result is the same at any thread count.
void ParallelFor(int count, const std::function<void(int)>& job);
/// Sets up the primitives 0 .. count - 1 of a draw: draw(first, end) hands primitives first .. end - 1
/// to DrawTriangle, DrawLine or DrawPoint in order. With more than one thread the ranges are set up
/// side by side and their triangles drawn at FinishDraw as if set up one after the other.
void SetUpPrimitives(const DrawSetup& s, int count, const std::function<void(int, int)>& draw);
/// Whether a draw may be set up behind the calls that follow it (SetUpPrimitivesBehind): with more
/// than one rasteriser thread.
bool SetsUpBehind();
/// The draws whose set-ups run behind the calls at once, at most (SetUpPrimitivesBehind): a draw's
/// copy of what its set-up reads is read until kMaxDrawsBehind more draws have been handed over.
constexpr int kMaxDrawsBehind = 4;
/// As SetUpPrimitives, on the rasteriser's threads while the caller goes on: draw gets the kept
/// copy of s and must read nothing the calls after it may change. What follows that needs the
/// threads or the gathered triangles waits for it first.
void SetUpPrimitivesBehind(const DrawSetup& s, int count, std::function<void(const DrawSetup&, int, int)> draw);
/// Called at each draw's end: what is gathered is drawn when it has grown large, else kept for
/// the draws that follow.
void EndDraw();

// Textures (gxtexture.cpp).
std::shared_ptr<const TexImage> GetTexture(u32 mode0, u32 mode1, u32 image0, u32 image3, u32 tlut);
/// RGBA of a texel lookup at (s, t) in texels of level 0, at the given level of detail.
u32 SampleTexture(const Sampler& sm, float s, float t, float lod);
/// SampleTexture of each of the n points (s[i], t[i]) into out, for a sampler with an image that
/// needs no level of detail (the magnification filter at level 0 throughout).
void SampleTextureRun(const Sampler& sm, const float* s, const float* t, int n, u32* out);
/// The depth value of the texel nearest (s, t) (level 0), for a depth texture of the given kind
/// (0 Z8, 1 Z16, 2 Z24X8), scaled to the 24-bit depth range.
u32 SampleDepthTexel(const Sampler& sm, float s, float t, int zfmt);

// Pixel pipeline (gxpixel.cpp). The rasteriser hands over runs of pixels of one row of one
// primitive, so the pipeline's set-up is looked at once a run rather than once a pixel; the pixels
// of a run are distinct, so each comes out as if drawn alone.
constexpr int kSpanMax = 64;
struct Span {
  int x, y, n;  // pixels x .. x + n - 1 of row y
  bool depthDone;  // the early depth test was made (and depth written) by the rasteriser
  u32 z[kSpanMax];
  int color[2][4][kSpanMax];  // the channels' colours (only those of the channels in use)
  // Texture coordinates (0..1 over the texture) and their screen derivatives (for the level of
  // detail), of the coordinates the stages read.
  float s[8][kSpanMax], t[8][kSpanMax];
  float dsdx[8][kSpanMax], dtdx[8][kSpanMax], dsdy[8][kSpanMax], dtdy[8][kSpanMax];
  // The end (exclusive) of the part of row y the caller draws, on its own: the pixel code may
  // read the colours of whole groups of pixels up to it and write back those it does not change.
  int rowEnd;
};
// The rows of one triangle for the pixel path of the common states (see ShadesRowsFast), with one
// colour and one texture coordinate or none: each row's first pixel, its depth and its eight
// interpolants (1/w, the colour over w, then s, t and q over w, or zeros without a coordinate),
// stepped by dz and dv from one pixel to the next. Kept field by field, each in an array of its
// own (FastRowStore), so that the row walk writes the fields of several rows at once.
constexpr int kFastRowsMax = kEfbH + 8;  // a walk's rows, and the seven its vectors write past them
struct FastRowStore {
  alignas(64) int x[kFastRowsMax];
  alignas(64) int y[kFastRowsMax];
  alignas(64) int n[kFastRowsMax];  // 0: a row without pixels, passed over
  alignas(64) double z[kFastRowsMax];
  alignas(64) float v[kFastRowsMax][8];
};
struct FastRows {
  double dz;
  float dv[8];
  bool affine;     // the same w everywhere: wAffine, not 1 / (1/w)
  float wAffine;
  // The coordinate's q over w is 1/w itself, bit for bit, at every pixel (q is 1 at each vertex):
  // one division serves both.
  bool qIsW;
  int rowEnd;      // as Span::rowEnd, for every row
  int count;       // rows, in order of y, some of them without pixels
  FastRowStore* row;
};
/// Whether ShadeRowsFast draws a triangle whose one texture coordinate is texCoord under p (-1:
/// the triangle has none).
bool ShadesRowsFast(const PixelSetup& p, int texCoord);
/// Returns the pixels written: the depth test (when made before the pixels are shaded), the
/// pixels and their writes, as ShadeSpan makes them for the same pixels. With other, the rows of a
/// second triangle too, as if drawn after the first: none of its pixels is one of the first's, and
/// its rows agree with the first's in affine, wAffine, qIsW and rowEnd.
u64 ShadeRowsFast(const PixelSetup& p, const FastRows& rows, const FastRows* other = nullptr);
// The pixel path and the row walk are each compiled three times: for the baseline; between
// QF_WIDE_BEGIN and QF_WIDE_END, for processors with 256-bit integer vectors and population counts;
// and between QF_WIDE512_BEGIN and QF_WIDE512_END, for those that also have the 512-bit
// instruction sets (their mask registers, ternary logic and 32 vector registers, at the same
// 256-bit width). PixelVectors chooses; QF_FAST_ENTRY marks each copy's entry, into which its
// helpers inline.
#if defined(__x86_64__) || defined(__i386__)
#define QF_GX_X86 1
#else
#define QF_GX_X86 0
#endif
#if defined(__clang__)
#define QF_FAST_ENTRY __attribute__((noinline))
#define QF_WIDE_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2,popcnt\"))), apply_to = function)")
#define QF_WIDE_END _Pragma("clang attribute pop")
#define QF_WIDE512_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2,popcnt,bmi,bmi2,avx512f,avx512bw,avx512dq,avx512vl\"))), apply_to = function)")
#define QF_WIDE512_END _Pragma("clang attribute pop")
#else
#define QF_FAST_ENTRY __attribute__((noinline, flatten))
#define QF_WIDE_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,popcnt\")")
#define QF_WIDE_END _Pragma("GCC pop_options")
#define QF_WIDE512_BEGIN \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,popcnt,bmi,bmi2,avx512f,avx512bw,avx512dq,avx512vl\")")
#define QF_WIDE512_END _Pragma("GCC pop_options")
#endif
/// The copy of the pixel path (and of the rasteriser's row walk with it) in use: the widest the
/// processor has, unless PLGXSetRasterBaseVectors asks for a narrower one.
enum PixelVectorSet { kVectorsBase, kVectorsAvx2, kVectorsAvx512 };
PixelVectorSet PixelVectors();
/// Whether that copy uses 256-bit vectors (the AVX2 copy or the AVX-512 one).
GX_INLINE bool PixelsUseAvx2() { return PixelVectors() != kVectorsBase; }
/// Returns the pixels written.
u32 ShadeSpan(const PixelSetup& p, const Span& span);
void BuildPixelSetup(PixelSetup* p);

GX_INLINE bool DepthTest(int func, u32 z, u32 dst) {
  switch (func) {
    case GX_NEVER: return false;
    case GX_LESS: return z < dst;
    case GX_EQUAL: return z == dst;
    case GX_LEQUAL: return z <= dst;
    case GX_GREATER: return z > dst;
    case GX_NEQUAL: return z != dst;
    case GX_GEQUAL: return z >= dst;
    default: return true;
  }
}

/// Set by tests: draw by the general paths only (see PLGXSetRasterGeneral).
extern bool gGeneralOnly;

// Frame-buffer formats.
u32 QuantizeColor(u32 rgba, int pixelFmt);
GX_INLINE u32 QuantizeDepth(u32 z, int pixelFmt) {
  z &= GX_MAX_Z24;
  if (pixelFmt == GX_PF_RGB565_Z16) z &= 0xFFFF00;
  return z;
}

GX_INLINE u32 Pack(int r, int g, int b, int a) {
  return (u32)r | ((u32)g << 8) | ((u32)b << 16) | ((u32)a << 24);
}

}  // namespace gx
