// The software rasteriser: whole 640 x 512 frames of textured, lit, depth-tested and blended
// triangles, and the fill rate of screen-covering quads. Reports frames and pixels per second so
// that later work on the rasteriser can be measured against it.
//
// The reference scene (four layers of a 40 x 32 grid of lit, textured quads, the back two blended)
// is drawn front to back and back to front, through the GX calls and, where Mesa's OSMesa is
// installed, through OpenGL on llvmpipe in a child process (llvmpipe fixes its thread count when
// it starts); the ratios of the two are printed after the runs.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "sdk/gx.h"
#include "sdk/gxhost.h"

#ifdef QF_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr int kW = 640, kH = 512;

struct Bed {
  std::vector<u8> fifo = std::vector<u8>(0x40000);
  std::vector<u8> texRaw = std::vector<u8>(64 * 64 * 2 * 2 + 64);
  std::vector<u8> xfbRaw = std::vector<u8>(kW * kH * 2 + 64);
  u8* tex;
  u8* xfb;

  Bed() {
    tex = (u8*)(((uintptr_t)texRaw.data() + 31) & ~(uintptr_t)31);
    xfb = (u8*)(((uintptr_t)xfbRaw.data() + 31) & ~(uintptr_t)31);
    GXInit(fifo.data(), (u32)fifo.size());
    Apply();
  }
  void Apply() {
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    GXSetDispCopySrc(0, 0, kW, kH);
    GXSetDispCopyDst(kW, kH);
    GXSetDispCopyYScale(1.0f);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    // A 64 x 64 RGB565 texture with its mipmaps.
    u32 off = 0;
    for (int level = 0, w = 64; w >= 1; ++level, w /= 2) {
      for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
          u16 v = (u16)((((x ^ y) & 8) ? 0xF81F : 0x07E0) ^ (level * 0x1111));
          int tilesX = (w + 3) / 4;
          size_t t = off + ((size_t)(y / 4) * tilesX + x / 4) * 32 + ((y % 4) * 4 + (x % 4)) * 2;
          tex[t] = (u8)(v >> 8);
          tex[t + 1] = (u8)v;
        }
      off += GXGetTexBufferSize((u16)w, (u16)w, GX_TF_RGB565, GX_FALSE, 0);
    }
    GXTexObj obj;
    GXInitTexObj(&obj, tex, 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_TRUE);
    GXInitTexObjLOD(&obj, GX_LIN_MIP_LIN, GX_LINEAR, 0, 6, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXLightObj light;
    GXInitLightColor(&light, {255, 255, 255, 255});
    GXInitLightPos(&light, 0, 0, 0);
    GXInitLightAttn(&light, 1, 0, 0, 1, 0.01f, 0);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetNumChans(1);
    GXSetChanAmbColor(GX_COLOR0A0, {40, 40, 40, 255});
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetCullMode(GX_CULL_BACK);
    const f32 n = 1, f = 200, c = 1.0f / tanf(0.6f);
    const f32 p[4][4] = {{c * kH / kW, 0, 0, 0}, {0, c, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    GXSetProjection(p, GX_PERSPECTIVE);
  }
};

Bed& TheBed() {
  static Bed* b = new Bed();
  return *b;
}

// --- The reference scene ------------------------------------------------------------------------------
constexpr int kGridX = 40, kGridY = 32, kLayers = 4, kTexSize = 256;

// The texture's texels as RGBA bytes: a checker of two colours with a soft gradient.
std::vector<u8> RefTexels() {
  std::vector<u8> t((size_t)kTexSize * kTexSize * 4);
  for (int y = 0; y < kTexSize; ++y)
    for (int x = 0; x < kTexSize; ++x) {
      u8* p = &t[((size_t)y * kTexSize + x) * 4];
      const bool on = ((x >> 5) ^ (y >> 5)) & 1;
      p[0] = (u8)(on ? 255 - x / 2 : 40 + x / 3);
      p[1] = (u8)(on ? 200 : 60 + y / 2);
      p[2] = (u8)(on ? y : 255 - y / 2);
      p[3] = 255;
    }
  return t;
}

struct RefVertex {
  float pos[3], nrm[3];
  u8 clr[4];
  float st[2];
};

// One layer's quads, four vertices each; layer 0 is the nearest.
void RefLayer(int layer, int frame, std::vector<RefVertex>* out) {
  out->clear();
  const float z = -2.0f - 0.25f * (float)layer;
  const float hw = 0.8f * -z, hh = 0.64f * -z;
  for (int gy = 0; gy < kGridY; ++gy)
    for (int gx = 0; gx < kGridX; ++gx) {
      const float n[3] = {0.2f, 0.1f, 0.8f + 0.2f * sinf((float)gx * 0.3f + (float)frame * 0.05f)};
      const u8 c[4] = {(u8)(128 + (gx * 37) % 128), (u8)(128 + (gy * 53) % 128), (u8)(160 + layer * 20),
                       (u8)(layer < 2 ? 255 : 160)};
      const int corner[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // clockwise on the screen
      for (const auto& k : corner) {
        RefVertex v;
        const float u = (float)(gx + k[0]) / kGridX, w = (float)(gy + k[1]) / kGridY;
        v.pos[0] = (u * 2 - 1) * hw;
        v.pos[1] = (w * 2 - 1) * hh;
        v.pos[2] = z;
        for (int i = 0; i < 3; ++i) v.nrm[i] = n[i];
        for (int i = 0; i < 4; ++i) v.clr[i] = c[i];
        v.st[0] = u * 3 + 0.1f * (float)layer;
        v.st[1] = w * 3;
        out->push_back(v);
      }
    }
}

// The GX side of the reference scene: its own state, set when its benchmark starts.
struct RefGX {
  std::vector<u8> texRaw = std::vector<u8>((size_t)kTexSize * kTexSize * 4 + 64);
  u8* tex;
  RefGX() {
    tex = (u8*)(((uintptr_t)texRaw.data() + 31) & ~(uintptr_t)31);
    // RGBA8 in 4 x 4 tiles of 64 bytes: the alpha-red pairs, then the green-blue pairs.
    const std::vector<u8> t = RefTexels();
    for (int y = 0; y < kTexSize; ++y)
      for (int x = 0; x < kTexSize; ++x) {
        const u8* p = &t[((size_t)y * kTexSize + x) * 4];
        u8* tile = tex + ((size_t)(y / 4) * (kTexSize / 4) + x / 4) * 64;
        const int i = (y % 4) * 4 + x % 4;
        tile[2 * i] = p[3];
        tile[2 * i + 1] = p[0];
        tile[32 + 2 * i] = p[1];
        tile[32 + 2 * i + 1] = p[2];
      }
  }
  void Apply() {
    GXTexObj obj;
    GXInitTexObj(&obj, tex, kTexSize, kTexSize, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXLightObj light;
    GXInitLightColor(&light, {255, 255, 255, 255});
    GXInitLightPos(&light, 0.3f * 1e6f, 0.5f * 1e6f, 1e6f);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetNumChans(1);
    GXSetChanAmbColor(GX_COLOR0A0, {51, 51, 51, 255});
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetCullMode(GX_CULL_BACK);
    GXSetCopyClear({20, 30, 40, 255}, GX_MAX_Z24);
    const f32 l = -0.8f, r = 0.8f, b = -0.64f, t = 0.64f, n = 1, f = 100;
    const f32 p[4][4] = {{2 * n / (r - l), 0, (r + l) / (r - l), 0},
                         {0, 2 * n / (t - b), (t + b) / (t - b), 0},
                         {0, 0, -n / (f - n), -f * n / (f - n)},
                         {0, 0, -1, 0}};
    GXSetProjection(p, GX_PERSPECTIVE);
  }
};

void RefFrameGX(bool backToFront, int frame, u8* xfb) {
  static std::vector<RefVertex> quads;
  for (int i = 0; i < kLayers; ++i) {
    const int layer = backToFront ? kLayers - 1 - i : i;
    RefLayer(layer, frame, &quads);
    if (layer < 2) {
      GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
      GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    } else {
      GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
      GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    }
    GXBegin(GX_QUADS, GX_VTXFMT0, (u16)quads.size());
    for (const RefVertex& v : quads) {
      GXPosition3f32(v.pos[0], v.pos[1], v.pos[2]);
      GXNormal3f32(v.nrm[0], v.nrm[1], v.nrm[2]);
      GXColor4u8(v.clr[0], v.clr[1], v.clr[2], v.clr[3]);
      GXTexCoord2f32(v.st[0], v.st[1]);
    }
    GXEnd();
  }
  if (xfb) GXCopyDisp(xfb, GX_TRUE);
  GXDrawDone();
}

// Frames per second of each run, by renderer, order and thread count, for the ratios.
std::map<std::string, double>& Rates() {
  static std::map<std::string, double> m;
  return m;
}
std::string RateKey(const char* who, bool backToFront, int threads) {
  return std::string(who) + (backToFront ? " back to front" : " front to back") + ", " + std::to_string(threads) +
         (threads == 1 ? " thread" : " threads");
}

// A grid of tiles x tiles quads, two triangles each, as a wavy surface filling the view.
void Surface(int tiles, f32 z, f32 phase, u8 alpha) {
  const f32 size = 12.0f;
  for (int j = 0; j < tiles; ++j) {
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, (u16)(2 * (tiles + 1)));
    for (int i = 0; i <= tiles; ++i) {
      for (int k = 0; k < 2; ++k) {
        f32 u = (f32)i / tiles, v = (f32)(j + k) / tiles;
        f32 x = (u - 0.5f) * size, y = (v - 0.5f) * size * kH / kW;
        f32 h = 0.4f * sinf(6 * u + phase) * cosf(5 * v);
        GXPosition3f32(x, y, z + h);
        GXNormal3f32(0.3f * cosf(6 * u + phase), 0.2f * sinf(5 * v), 0.93f);
        GXColor4u8(200, 200, 200, alpha);
        GXTexCoord2f32(u * 4, v * 4);
      }
    }
    GXEnd();
  }
}

void Frame(int tiles, int layers, f32 phase) {
  Bed& b = TheBed();
  for (int l = 0; l < layers; ++l) Surface(tiles, -5.0f - 0.5f * (f32)(layers - 1 - l), phase + (f32)l, l == 0 ? 255 : 160);
  GXCopyDisp(b.xfb, GX_TRUE);
  GXDrawDone();
}

void Report(benchmark::State& state, const PLGXStats& before) {
  PLGXStats after;
  PLGXGetStats(&after);
  state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["pixels/s"] = benchmark::Counter((double)(after.pixels - before.pixels), benchmark::Counter::kIsRate);
  state.counters["triangles/s"] =
      benchmark::Counter((double)(after.triangles - before.triangles), benchmark::Counter::kIsRate);
  state.counters["pixels/frame"] =
      benchmark::Counter((double)(after.pixels - before.pixels) / (double)std::max<int64_t>(1, state.iterations()));
}

// Whole frames: layers of textured, lit surfaces with depth; the later layers blended.
void BM_TexturedLitFrame(benchmark::State& state) {
  TheBed();
  const int tiles = (int)state.range(0), layers = (int)state.range(1);
  PLGXStats before;
  PLGXGetStats(&before);
  f32 phase = 0;
  for (auto _ : state) {
    Frame(tiles, layers, phase);
    phase += 0.05f;
  }
  Report(state, before);
}
BENCHMARK(BM_TexturedLitFrame)->Args({16, 1})->Args({16, 3})->Args({64, 3})->Unit(benchmark::kMillisecond);

// Fill rate: screen-covering quads blended over each other with a bilinear texture.
void BM_FillRate(benchmark::State& state) {
  Bed& b = TheBed();
  const int layers = (int)state.range(0);
  PLGXStats before;
  PLGXGetStats(&before);
  for (auto _ : state) {
    for (int l = 0; l < layers; ++l) {
      GXBegin(GX_QUADS, GX_VTXFMT0, 4);
      const f32 xy[4][2] = {{-8, 8}, {8, 8}, {8, -8}, {-8, -8}};
      for (int i = 0; i < 4; ++i) {
        GXPosition3f32(xy[i][0], xy[i][1], -4.0f + 0.01f * (f32)l);
        GXNormal3f32(0, 0, 1);
        GXColor4u8(255, 255, 255, 128);
        GXTexCoord2f32(xy[i][0] * 0.3f, xy[i][1] * 0.3f);
      }
      GXEnd();
    }
    GXCopyDisp(b.xfb, GX_TRUE);
    GXDrawDone();
  }
  Report(state, before);
}
BENCHMARK(BM_FillRate)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The reference scene through the GX calls; range 0: back to front, range 1: rasteriser threads.
void BM_ReferenceGX(benchmark::State& state) {
  Bed& bed = TheBed();
  static RefGX* ref = new RefGX();
  bed.Apply();
  ref->Apply();
  const bool backToFront = state.range(0) != 0;
  PLGXSetRasterThreads((int)state.range(1));
  PLGXStats before;
  PLGXGetStats(&before);
  int frame = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) RefFrameGX(backToFront, frame++, bed.xfb);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  PLGXSetRasterThreads(1);
  Report(state, before);
  Rates()[RateKey("gx", backToFront, (int)state.range(1))] = (double)state.iterations() / std::max(1e-9, secs);
}
// Not timed: the speed work must change no pixel. The reference scene's third frame (colour and
// depth of every pixel) drawn at 2, 3 and 8 threads, by the fast paths' baseline and 256-bit
// copies (see PLGXSetRasterBaseVectors) and by the general paths alone is the same as at one
// thread; the counter is the number of pixels that differ, and the run fails with any.
std::vector<u32> RefFrameEfb(bool backToFront, int threads, bool general, int vectors = 0) {
  Bed& bed = TheBed();
  static RefGX* ref = new RefGX();
  bed.Apply();
  ref->Apply();
  PLGXSetRasterThreads(threads);
  PLGXSetRasterGeneral(general ? 1 : 0);
  PLGXSetRasterBaseVectors(vectors);
  for (int frame = 0; frame < 2; ++frame) RefFrameGX(backToFront, frame, bed.xfb);
  // The third frame without its copy, which clears the frame buffer.
  RefFrameGX(backToFront, 2, nullptr);
  std::vector<u32> efb((size_t)kW * kH * 2);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      GXPeekARGB((u16)x, (u16)y, &efb[((size_t)y * kW + x) * 2]);
      GXPeekZ((u16)x, (u16)y, &efb[((size_t)y * kW + x) * 2 + 1]);
    }
  PLGXSetRasterBaseVectors(0);
  PLGXSetRasterGeneral(0);
  PLGXSetRasterThreads(1);
  return efb;
}

void BM_ReferenceIdentity(benchmark::State& state) {
  const bool backToFront = state.range(0) != 0;
  u64 differing = 0;
  for (auto _ : state) {
    const std::vector<u32> one = RefFrameEfb(backToFront, 1, false);
    struct Way {
      int threads;
      bool general;
      int vectors;
    };
    for (const Way& w : {Way{2, false, 0}, Way{3, false, 0}, Way{8, false, 0}, Way{1, false, 1}, Way{1, false, 2},
                         Way{1, true, 0}}) {
      const std::vector<u32> other = RefFrameEfb(backToFront, w.threads, w.general, w.vectors);
      for (size_t i = 0; i < one.size(); i += 2) differing += one[i] != other[i] || one[i + 1] != other[i + 1];
    }
  }
  state.counters["differing"] = (double)differing;
  if (differing != 0) state.SkipWithError("the reference frame differs between thread counts or paths");
}
BENCHMARK(BM_ReferenceIdentity)->ArgNames({"backToFront"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReferenceGX)
    ->ArgNames({"backToFront", "threads"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({1, 1})
    ->Args({1, 8})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);


// The reference scene by the pixel path's AVX-512 copy against its 256-bit copy without the
// AVX-512 instructions (see PLGXSetRasterBaseVectors; where the processor has no AVX-512 both are
// the same copy): the two take turns, a few frames each, in one process, so that the ratio of
// their times (the median of the rounds') shows what the AVX-512 copy saves however busy the
// machine is. ms512 and ms256: the median milliseconds a frame of each.
void BM_ReferenceVectorCopies(benchmark::State& state) {
  constexpr int kRounds = 25, kFramesPerTurn = 3;
  const bool backToFront = state.range(0) != 0;
  const int threads = (int)state.range(1);
  Bed& bed = TheBed();
  static RefGX* ref = new RefGX();
  std::vector<double> ratios, ms[2];
  int frame = 0;
  for (auto _ : state) {
    bed.Apply();
    ref->Apply();
    PLGXSetRasterThreads(threads);
    for (int round = 0; round < kRounds; ++round) {
      double secs[2];
      for (int k = 0; k < 2; ++k) {
        PLGXSetRasterBaseVectors(k == 0 ? 0 : 2);
        RefFrameGX(backToFront, frame++, bed.xfb);  // the first frame after a change of copy warms up
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerTurn; ++i) RefFrameGX(backToFront, frame++, bed.xfb);
        secs[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ms[k].push_back(secs[k] / kFramesPerTurn * 1e3);
      }
      ratios.push_back(secs[0] / std::max(1e-9, secs[1]));
    }
    PLGXSetRasterBaseVectors(0);
    PLGXSetRasterThreads(1);
  }
  auto median = [](std::vector<double>* v) {
    std::sort(v->begin(), v->end());
    return (*v)[v->size() / 2];
  };
  state.counters["avx512/avx2"] = median(&ratios);
  state.counters["lowest"] = ratios.front();
  state.counters["highest"] = ratios.back();
  state.counters["ms512"] = median(&ms[0]);
  state.counters["ms256"] = median(&ms[1]);
}
BENCHMARK(BM_ReferenceVectorCopies)
    ->ArgNames({"backToFront", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#ifdef QF_HAVE_OSMESA
// The same scene through OpenGL on llvmpipe, in a child process that draws a frame for each byte
// it reads and answers with the seconds the frame took (glFinish included).
void ServeGL(int threads, bool backToFront, int in, int out) {
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  std::vector<u8> buf((size_t)kW * kH * 4);
  if (!ctx || !OSMesaMakeCurrent(ctx, buf.data(), GL_UNSIGNED_BYTE, kW, kH)) _exit(1);
  glViewport(0, 0, kW, kH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.8, 0.8, -0.64, 0.64, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const std::vector<u8> texels = RefTexels();
  GLuint tex;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexSize, kTexSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat dir[4] = {0.3f, 0.5f, 1.0f, 0.0f}, white[4] = {1, 1, 1, 1}, amb[4] = {0.2f, 0.2f, 0.2f, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, dir);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // the quads run clockwise on the screen
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glClearColor(20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  std::vector<RefVertex> quads;
  auto frame = [&](int f) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < kLayers; ++i) {
      const int layer = backToFront ? kLayers - 1 - i : i;
      RefLayer(layer, f, &quads);
      glDepthMask(layer < 2 ? GL_TRUE : GL_FALSE);
      if (layer < 2) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      const GLsizei stride = (GLsizei)sizeof(RefVertex);
      glVertexPointer(3, GL_FLOAT, stride, quads[0].pos);
      glNormalPointer(GL_FLOAT, stride, quads[0].nrm);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, quads[0].clr);
      glTexCoordPointer(2, GL_FLOAT, stride, quads[0].st);
      glDrawArrays(GL_QUADS, 0, (GLsizei)quads.size());
    }
    glFinish();
  };
  int f = 0;
  for (; f < 3; ++f) frame(f);  // compiles the shaders first
  char c;
  while (read(in, &c, 1) == 1) {
    const auto t0 = std::chrono::steady_clock::now();
    frame(f++);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (write(out, &secs, sizeof secs) != (ssize_t)sizeof secs) break;
  }
  OSMesaDestroyContext(ctx);
  _exit(0);
}

// The OpenGL side of the reference scene in its child process: each Frame() has it draw one frame
// and returns the seconds the frame took there.
struct GLChild {
  pid_t pid = -1;
  int req = -1, resp = -1;
  bool failed = false;

  bool Start(int threads, bool backToFront) {
    int q[2], r[2];
    if (pipe(q) != 0) return false;
    if (pipe(r) != 0) {
      close(q[0]);
      close(q[1]);
      return false;
    }
    pid = fork();
    if (pid == 0) {
      close(q[1]);
      close(r[0]);
      ServeGL(threads, backToFront, q[0], r[1]);
    }
    close(q[0]);
    close(r[1]);
    req = q[1];
    resp = r[0];
    failed = pid < 0;
    return !failed;
  }
  double Frame() {
    double secs = 0;
    const char c = 1;
    if (failed || write(req, &c, 1) != 1 || read(resp, &secs, sizeof secs) != (ssize_t)sizeof secs) {
      failed = true;
      secs = 1;
    }
    return secs;
  }
  // Ends the child; false if it failed at any point.
  bool Stop() {
    if (req >= 0) close(req);
    if (resp >= 0) close(resp);
    req = resp = -1;
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    pid = -1;
    return !failed;
  }
};

void BM_ReferenceLlvmpipe(benchmark::State& state) {
  const bool backToFront = state.range(0) != 0;
  const int threads = (int)state.range(1);
  GLChild gl;
  if (!gl.Start(threads, backToFront)) {
    gl.Stop();
    state.SkipWithError("no pipe or child");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double secs = gl.Frame();
    state.SetIterationTime(secs);
    total += secs;
  }
  if (!gl.Stop()) {
    state.SkipWithError("the OSMesa child failed");
    return;
  }
  state.counters["frames/s"] = (double)state.iterations() / std::max(1e-9, total);
  Rates()[RateKey("llvmpipe", backToFront, threads)] = (double)state.iterations() / std::max(1e-9, total);
}
BENCHMARK(BM_ReferenceLlvmpipe)
    ->ArgNames({"backToFront", "threads"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({1, 1})
    ->Args({1, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The ratio itself: the virtual cores of a shared machine change speed by up to 2x from one moment
// to the next, so the two renderers take turns, a few frames each, for several rounds, and the
// ratio printed is the median of the rounds' ratios (frames/s of the stand-in over llvmpipe's).
std::map<std::string, double>& PairedRatios() {
  static std::map<std::string, double> m;
  return m;
}

void BM_ReferencePaired(benchmark::State& state) {
  constexpr int kRounds = 9, kFramesPerTurn = 4;
  const bool backToFront = state.range(0) != 0;
  const int threads = (int)state.range(1);
  Bed& bed = TheBed();
  static RefGX* ref = new RefGX();
  GLChild gl;
  if (!gl.Start(threads, backToFront)) {
    gl.Stop();
    state.SkipWithError("no pipe or child");
    return;
  }
  std::vector<double> ratios;
  double gxSecs = 0, glSecs = 0;
  int frame = 0;
  for (auto _ : state) {
    bed.Apply();
    ref->Apply();
    PLGXSetRasterThreads(threads);
    RefFrameGX(backToFront, frame++, bed.xfb);  // the first frame after a change of state warms up
    for (int round = 0; round < kRounds; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < kFramesPerTurn; ++i) RefFrameGX(backToFront, frame++, bed.xfb);
      const double gx = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      double other = 0;
      for (int i = 0; i < kFramesPerTurn; ++i) other += gl.Frame();
      gxSecs += gx;
      glSecs += other;
      ratios.push_back(other / std::max(1e-9, gx));
    }
    PLGXSetRasterThreads(1);
  }
  if (!gl.Stop()) {
    state.SkipWithError("the OSMesa child failed");
    return;
  }
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[ratios.size() / 2];
  state.counters["ratio"] = median;
  state.counters["lowest"] = ratios.front();
  state.counters["highest"] = ratios.back();
  const int frames = (int)ratios.size() * kFramesPerTurn;
  Rates()[RateKey("paired gx", backToFront, threads)] = frames / std::max(1e-9, gxSecs);
  Rates()[RateKey("paired llvmpipe", backToFront, threads)] = frames / std::max(1e-9, glSecs);
  PairedRatios()[RateKey("gx", backToFront, threads)] = median;
}
BENCHMARK(BM_ReferencePaired)
    ->ArgNames({"backToFront", "threads"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
#ifndef QF_HAVE_OSMESA
  printf("Mesa's OSMesa (libosmesa6-dev) is not installed: the comparison with llvmpipe is skipped.\n");
#endif
  // The ratios of the reference scene: frames per second of the stand-in over llvmpipe's, from the
  // separate runs, and where the paired run was made, from its rounds taken in turn.
  for (const auto& [key, rate] : Rates()) {
    if (key.rfind("gx ", 0) != 0) continue;
    const auto other = Rates().find("llvmpipe " + key.substr(3));
    if (other == Rates().end()) {
      printf("%-32s %8.1f frames/s\n", key.c_str(), rate);
    } else {
      printf("%-32s %8.1f frames/s, llvmpipe %8.1f: %.2fx\n", key.c_str(), rate, other->second, rate / other->second);
    }
  }
#ifdef QF_HAVE_OSMESA
  for (const auto& [key, ratio] : PairedRatios()) {
    const double gx = Rates()["paired " + key], gl = Rates()["paired llvmpipe " + key.substr(3)];
    printf("%-32s %8.1f frames/s, llvmpipe %8.1f in turns: %.2fx (median of rounds)\n", key.c_str(), gx, gl, ratio);
  }
#endif
  benchmark::Shutdown();
  return 0;
}
