// Actors: the load and fix-up of an "ACTR" image (megabytes per second, beside copying the same
// image), the preparation and drawing of 50 instances of a 40-node actor (beside drawing the same
// quads straight through the display's immediate path), and the update and preparation of 100
// blending instances (nodes per second, with the key cache, beside the same without it). Each
// reports its ratio to its baseline.
#include <benchmark/benchmark.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "actorWriter.h"
#include "bActor/actor.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "host/plhost.h"

namespace {

using namespace qftools;

// Both sides of the drawing ratio are sized by these two: an instance has kNodes * 2 quads in the
// figure and in the plain list. The blending benchmark's 100 instances are a separate literal in
// Crowd and in its item count.
const int kNodes = 40, kInstances = 50;

/// 40 nodes in a chain of rings, each a display-list mesh of two quads, with two animated segments.
ActorDesc Figure() {
  ActorDesc d;
  d.vertexType = 13;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -400;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 400;
  for (int i = 0; i < kNodes; ++i) {
    ActorNodeDesc n;
    n.name = "node" + std::to_string(i);
    // The first four nodes are roots; after them each parent takes three children in turn: nodes 4
    // to 6 hang under node 0, 7 to 9 under node 1, and node 39 under node 11. A parent's index is
    // thus lower than its children's.
    n.parent = i < 4 ? -1 : (i - 4) / 3;
    n.type = 2;
    n.mesh.displayList = true;
    for (int q = 0; q < 2; ++q) {
      // Taken before the quad's vertices are added, so the indices count from the start of the
      // node's own vertex list: 0 to 3 for the first quad, 4 to 7 for the second.
      const uint16_t first = (uint16_t)n.mesh.vertices.size();
      for (int k = 0; k < 4; ++k) {
        ActorVertex v;
        // Bit 1 of k picks the column and bit 0 the row, which gives triangle-strip order: (-8,0),
        // (-8,6), (-2,0), (-2,6) for the first quad. The second spans x from 0 to 6.
        v.pos[0] = (float)((k >> 1) * 6 + q * 8 - 8);
        v.pos[1] = (float)((k & 1) * 6);
        n.mesh.vertices.push_back(v);
      }
      ActorPrim p;
      p.kind = 4;
      p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
      ActorBatch b;
      b.prims = {p};
      n.mesh.solid.push_back(b);
    }
    d.nodes.push_back(n);
  }
  for (int s = 0; s < 2; ++s) {
    ActorSegmentDesc seg;
    seg.name = s ? "run" : "walk";
    seg.endFrame = 30;
    for (int i = 0; i < kNodes; ++i) {
      ActorAnim a;
      // Seven keys, at frames 0, 5 and so on to 30; the last one falls on the segment's endFrame,
      // so the two must change together.
      for (uint16_t f = 0; f <= 30; f += 5) {
        ActorKey k;
        k.time = f;
        k.v[0] = (float)(i % 5) * 4 + f * 0.1f;
        k.v[1] = (float)(i / 5) * 3;
        a.position.push_back(k);
        ActorKey r;
        r.time = f;
        r.v[2] = 0.01f * f, r.v[3] = 1.0f;
        a.orientation.push_back(r);
      }
      seg.anims.push_back(a);
    }
    d.segments.push_back(seg);
  }
  return d;
}

// Process-wide set-up shared by the benchmarks: the kernel with its 16 MB heap comes up before the
// display, and the actor image is built once, so building it is not part of a timing.
struct Bed {
  std::vector<uint8_t> image;
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_actor");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
    bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
    image = BuildActor(Figure());
  }
};

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count; the static pointer keeps the kernel and display from being opened again. The bed is never
// deleted.
Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

// Mean seconds per call of f by the steady clock. Repeats must be above zero, as the total is
// divided by it.
template <typename F>
double SecondsOf(F f, int repeats) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

void CopyImage(void* block, const std::vector<uint8_t>& image) {
  memcpy(block, image.data(), image.size());
  // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy as a dead
  // store.
  benchmark::ClobberMemory();
}

void LoadImage(void* block, const std::vector<uint8_t>& image) {
  // A fresh copy each time, so a fix-up never meets what the one before left in the block. The
  // copy is therefore part of the load time, and times_copy compares copy, fix-up and deletion
  // with the copy alone.
  memcpy(block, image.data(), image.size());
  _TBActor* actor = bFixupActorImage(block, (int)image.size(), bkPackageID(1), "bench");
  benchmark::DoNotOptimize(actor);
  if (actor) bDeleteActor(actor);
}

void BM_ActorLoadAndFixup(benchmark::State& state) {
  Bed& bed = TheBed();
  // One block serves every load: with package ID 1 the actor is deleted, the block is filled
  // again, and the benchmark itself frees it at the end. The callers that pass package ID 0 make
  // no free of their own after bDeleteActor.
  void* block = bkHeapAllocEx((unsigned)bed.image.size(), "Bench", 0, 0x2001, nullptr, 32);
  for (auto _ : state) LoadImage(block, bed.image);
  state.SetBytesProcessed(state.iterations() * (int64_t)bed.image.size());
  const double load = SecondsOf([&] { LoadImage(block, bed.image); }, 50);
  const double copy = SecondsOf([&] { CopyImage(block, bed.image); }, 50);
  state.counters["times_copy"] = load / copy;
  bkHeapFree(block);
}
BENCHMARK(BM_ActorLoadAndFixup);

void BM_ActorImageCopy(benchmark::State& state) {
  Bed& bed = TheBed();
  void* block = bkHeapAllocEx((unsigned)bed.image.size(), "Bench", 0, 0x2001, nullptr, 32);
  for (auto _ : state) CopyImage(block, bed.image);
  state.SetBytesProcessed(state.iterations() * (int64_t)bed.image.size());
  bkHeapFree(block);
}
BENCHMARK(BM_ActorImageCopy);

/// The same quads as the instances, straight through the immediate path.
void DrawPlain(const std::vector<_TBPrimVertex>& quads) {
  // One call per quad, from four consecutive vertices; the bound skips an incomplete last quad.
  // With 80 quads that makes 4,000 calls a pass.
  for (int i = 0; i < kInstances; ++i)
    for (size_t q = 0; q + 4 <= quads.size(); q += 4)
      bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, const_cast<_TBPrimVertex*>(&quads[q]), 4, BVERTTYPE_SINGLE);
}

void BM_Draw50Instances(benchmark::State& state) {
  Bed& bed = TheBed();
  void* block = bkHeapAllocEx((unsigned)bed.image.size(), "Bench", 0, 0x2001, nullptr, 32);
  memcpy(block, bed.image.data(), bed.image.size());
  _TBActor* actor = bFixupActorImage(block, (int)bed.image.size(), bkPackageID(0), "bench");
  std::vector<_TBActorInstance*> instances;
  for (int i = 0; i < kInstances; ++i) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
    // Ten columns by five rows: instance 23 sits in column 3, row 2, at (-100, -30).
    in->position[0] = (float)(i % 10) * 50 - 250;
    in->position[1] = (float)(i / 10) * 60 - 150;
    instances.push_back(in);
  }
  auto drawAll = [&] {
    for (_TBActorInstance* in : instances) {
      baPrepActorInstance(in, 1);
      baDrawActorInstance(in, 1);
    }
  };
  for (auto _ : state) drawAll();
  state.SetItemsProcessed(state.iterations() * kInstances * kNodes);
  std::vector<_TBPrimVertex> quads;
  for (int n = 0; n < kNodes * 2; ++n)
    for (int k = 0; k < 4; ++k) {
      _TBPrimVertex v = {};
      // Eighty quads in rows of 20, each the size of a node's quad: n = 45 is column 5, row 2,
      // with its corner at (-40, 16).
      v.x = (float)((k >> 1) * 6 + (n % 20) * 8 - 80);
      v.y = (float)((k & 1) * 6 + (n / 20) * 8);
      v.colour = 0xFFFFFFFFu;
      quads.push_back(v);
    }
  const double actors = SecondsOf(drawAll, 5);
  const double plain = SecondsOf([&] { DrawPlain(quads); }, 5);
  state.counters["times_plain_quads"] = actors / plain;
  // Instances go before the actor they were made from.
  for (_TBActorInstance* in : instances) baFreeActorInstance(in);
  bDeleteActor(actor);
}
BENCHMARK(BM_Draw50Instances)->Unit(benchmark::kMillisecond);

/// 100 instances blending from one segment into the other, updated and prepared.
struct Crowd {
  _TBActor* actor = nullptr;
  std::vector<_TBActorInstance*> instances;
  explicit Crowd(Bed& bed) {
    void* block = bkHeapAllocEx((unsigned)bed.image.size(), "Bench", 0, 0x2001, nullptr, 32);
    memcpy(block, bed.image.data(), bed.image.size());
    actor = bFixupActorImage(block, (int)bed.image.size(), bkPackageID(0), "crowd");
    for (int i = 0; i < 100; ++i) {
      _TBActorInstance* in = baInitActorInstance(nullptr, actor, 2, 0);
      // Start values run from 0 to 29 * 1024, then repeat, so the instances do not all sample the
      // same keys. The order of the calls below matters: segment 0 is queued and stepped once
      // before the flush, so the blend into segment 1 has a pose to start from.
      baQueueAnimNormal(in, actor->animSegments[0], 1024, (i % 30) * 1024, BANIMQUEUEFLAG_LOOP, nullptr, nullptr, 1);
      baUpdateNodes(in, 1.0f, nullptr, nullptr);
      baFlushAnimQueue(in, 0);
      baQueueAnim(in, BANIMTYPE_BLENDSTATE, actor->animSegments[1], 1024, -1, 0.001f, BANIMQUEUEFLAG_LOOP, nullptr, nullptr, 1);
      instances.push_back(in);
    }
  }
  ~Crowd() {
    for (_TBActorInstance* in : instances) baFreeActorInstance(in);
    bDeleteActor(actor);
  }
  // Moves the animation on, so successive calls do not repeat the same frame.
  void Step() {
    for (_TBActorInstance* in : instances) {
      baUpdateNodes(in, 1.0f, nullptr, nullptr);
      baPrepActorInstance(in, 1);
    }
  }
};

void BM_Update100BlendingInstances(benchmark::State& state) {
  Bed& bed = TheBed();
  Crowd crowd(bed);
  // The key cache switch is global: the argument sets it for the timed loop only. The ratio below
  // sets both states itself, whatever the argument, and leaves the cache on for the benchmarks
  // that follow.
  bAnimKeyCacheEnabled = state.range(0) ? 1 : 0;
  for (auto _ : state) crowd.Step();
  state.SetItemsProcessed(state.iterations() * 100 * kNodes);
  bAnimKeyCacheEnabled = 1;
  const double cached = SecondsOf([&] { crowd.Step(); }, 5);
  bAnimKeyCacheEnabled = 0;
  const double uncached = SecondsOf([&] { crowd.Step(); }, 5);
  bAnimKeyCacheEnabled = 1;
  // Below 1 the cache pays: 0.8 means a cached step takes 80% of the uncached time.
  state.counters["times_uncached"] = cached / uncached;
}
BENCHMARK(BM_Update100BlendingInstances)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
