// The display core's per-draw costs: a render-state set that the cache absorbs, a small immediate
// draw (the prologue, the descriptor cache and the vertex stream), a shared-buffer batch, and a whole
// flip of the 640 x 512 frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFSharedVertexBuffer.h"
#include "host/plhost.h"

namespace {

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_display");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  }
};

// Built on the first call and never deleted, so no teardown runs at exit. All display benchmarks
// share it, and state set by one carries into the next.
Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

std::vector<_TBPrimVertex> Quads(int n) {
  std::vector<_TBPrimVertex> v((size_t)n * 4);
  for (int q = 0; q < n; ++q)
    for (int k = 0; k < 4; ++k) {
      _TBPrimVertex& p = v[(size_t)q * 4 + k];
      p = {};
      // Quads are 12 wide on a 16 grid, 20 to a row. Quad 21 is column 1, row 1, starting at x =
      // -144, y = -104. The corners for k = 0 to 3 are (0,0), (0,12), (12,0), (12,12).
      p.x = (float)(q % 20) * 16 - 160 + (k >> 1) * 12;
      p.y = (float)(q / 20) * 16 - 120 + (k & 1) * 12;
      p.zn = -1;
      p.colour = 0xFF8040FFu;
    }
  return v;
}

void BM_RenderStateUnchanged(benchmark::State& state) {
  TheBed();
  // The value is the same on each pass, so at most the first call has anything to change.
  for (auto _ : state) benchmark::DoNotOptimize(bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0));
}
BENCHMARK(BM_RenderStateUnchanged);

void BM_DrawQuadList(benchmark::State& state) {
  TheBed();
  std::vector<_TBPrimVertex> v = Quads((int)state.range(0));
  for (auto _ : state) bdDrawPrimitive(BDPRIMTYPE_QUADLIST, v.data(), (int)v.size(), BVERTTYPE_SINGLE);
  // Items are vertices, not quads: the argument 64 means 256 per iteration.
  state.SetItemsProcessed(state.iterations() * (int64_t)v.size());
}
BENCHMARK(BM_DrawQuadList)->Arg(1)->Arg(64);

void BM_SharedBufferBatch(benchmark::State& state) {
  TheBed();
  CFSharedVertexBuffer shared;
  shared.Create(BVERTTYPE_SINGLE2D, 5000);
  for (auto _ : state) {
    int available;
    auto* v = (_TBPrimVertex2D*)shared.Lock(&available, 4);
    // A null lock leaves nothing to write to. That iteration flips the buffer and draws nothing,
    // yet still counts in the average.
    if (!v) {
      shared.Flip();
      continue;
    }
    // The vertex is cleared before the colour is set; the other way round would wipe the colour.
    for (int i = 0; i < 4; ++i) v[i] = {}, v[i].colour = 0xFFFFFFFFu;
    shared.UnlockAndDraw(4, BDPRIMTYPE_TRIANGLESTRIP, nullptr);
  }
}
BENCHMARK(BM_SharedBufferBatch);

void BM_Flip(benchmark::State& state) {
  TheBed();
  for (auto _ : state) bdFlip(0, 0, 0, 127, 0);
}
BENCHMARK(BM_Flip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
