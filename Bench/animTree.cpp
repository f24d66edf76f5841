// Animation trees: the update and preparation of 100 tree instances of a 40-node actor, each with
// three blended children under the root (nodes per second), beside the same instances driven by a
// blending animation queue; the ratio is reported in the same run.
#include <benchmark/benchmark.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/animTree.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "host/plhost.h"

namespace {

using namespace qftools;

// Sizes the crowd in both modes and the item counts, so nodes per second stay comparable between
// tree and queue.
const int kNodes = 40, kInstances = 100;

/// 40 plain nodes in a chain of rings with three animated segments.
ActorDesc Figure() {
  ActorDesc d;
  for (int i = 0; i < kNodes; ++i) {
    ActorNodeDesc n;
    n.name = "node" + std::to_string(i);
    // Four roots, then three children per parent: nodes 4 to 6 go under node 0, and node 39 under
    // node 11.
    n.parent = i < 4 ? -1 : (i - 4) / 3;
    d.nodes.push_back(n);
  }
  for (int s = 0; s < 3; ++s) {
    ActorSegmentDesc seg;
    seg.name = "seg" + std::to_string(s);
    seg.endFrame = 30;
    for (int i = 0; i < kNodes; ++i) {
      ActorAnim a;
      for (uint16_t f = 0; f <= 30; f += 5) {
        ActorKey k;
        k.time = f;
        // The drift grows with the segment: by frame 30 it is 3, 6 and 9 for the three segments,
        // so the blended poses differ.
        k.v[0] = (float)(i % 5) * 4 + f * 0.1f * (float)(s + 1);
        k.v[1] = (float)(i / 5) * 3;
        a.position.push_back(k);
        ActorKey r;
        r.time = f;
        r.v[2] = 0.01f * f * (float)(s + 1), r.v[3] = 1.0f;
        a.orientation.push_back(r);
      }
      seg.anims.push_back(a);
    }
    d.segments.push_back(seg);
  }
  return d;
}

// One crowd in either of two modes, so that the tree and the queue run on the same figure and
// through the same Step.
struct Crowd {
  _TBActor* actor = nullptr;
  std::vector<_TBActorInstance*> instances;
  Crowd(bool tree) {
    // The kernel and display come up with the first crowd only. Later crowds share that heap, and
    // a tree crowd and a queue crowd can be alive together, so it must not be initialised again
    // under them.
    static bool up = false;
    if (!up) {
      bInitCRCTable();
      PLHostSetOutputDir("/tmp/qf_bench_animtree");
      PLClockSetVirtual(1);
      bkInit(nullptr, 16u << 20, 0);
      bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
      up = true;
    }
    const std::vector<uint8_t> image = BuildActor(Figure());
    void* block = bkHeapAllocEx((unsigned)image.size(), "Bench", 0, 0x2001, nullptr, 32);
    // The actor is fixed up in the heap block, not in the vector, which is gone when the
    // constructor returns.
    memcpy(block, image.data(), image.size());
    actor = bFixupActorImage(block, (int)image.size(), bkPackageID(0), "crowd");
    for (int i = 0; i < kInstances; ++i) {
      _TBActorInstance* in = baInitActorInstance(nullptr, actor, tree ? 8 : 2, tree ? BACTORINSTFLAG_ANIMTREE : 0);
      if (tree) {
        for (int s = 0; s < 3; ++s) {
          _TBAnimTreeNode* n = baAnimTreeAttachNode(in, nullptr, 0);
          // Ten start offsets, 0 to 0.9 (instance 27 gets 0.7), spread the instances over the
          // animation.
          baAnimTreeSetNodeType_Animation(in, n, actor->animSegments[s], 1.0f, (float)(i % 10) * 0.1f, 0, -1);
          // Weights of 1, 1/2 and 1/3: laid one after another over the result so far, they come to
          // a third for each child.
          baAnimTreeSetNodeBlend(n, 1.0f / (float)(s + 1), 0.0f, 0.0f, BANIMTREEBLEND_NODE);
        }
      } else {
        baQueueAnimNormal(in, actor->animSegments[0], 1024, (i % 30) * 1024, BANIMQUEUEFLAG_LOOP, nullptr, nullptr, 1);
        // The step between queueing segment 0 and flushing gives the blend queued next a pose to
        // start from.
        baUpdateNodes(in, 1.0f, nullptr, nullptr);
        baFlushAnimQueue(in, 0);
        baQueueAnim(in, BANIMTYPE_BLENDSTATE, actor->animSegments[1], 1024, -1, 0.001f, BANIMQUEUEFLAG_LOOP, nullptr,
                    nullptr, 1);
      }
      instances.push_back(in);
    }
  }
  ~Crowd() {
    // Instances are freed before the actor they were made from.
    for (_TBActorInstance* in : instances) baFreeActorInstance(in);
    bDeleteActor(actor);
  }
  void Step() {
    for (_TBActorInstance* in : instances) {
      baUpdateNodes(in, 1.0f, nullptr, nullptr);
      baPrepActorInstance(in, 1);
    }
  }
};

template <typename F>
double SecondsOf(F f, int repeats) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

void BM_Tree100InstancesThreeChildren(benchmark::State& state) {
  Crowd tree(true);
  for (auto _ : state) tree.Step();
  state.SetItemsProcessed(state.iterations() * kInstances * kNodes);
  // Built after the timed loop, so its set-up does not count towards the tree's time.
  Crowd queue(false);
  const double t = SecondsOf([&] { tree.Step(); }, 5);
  const double q = SecondsOf([&] { queue.Step(); }, 5);
  // Above 1 the tree costs more: 1.5 means its step takes half as long again as the queue's.
  state.counters["times_queue_blend"] = t / q;
}
BENCHMARK(BM_Tree100InstancesThreeChildren)->Unit(benchmark::kMillisecond);

// The baseline by itself, for its own nodes per second.
void BM_Queue100BlendingInstances(benchmark::State& state) {
  Crowd queue(false);
  for (auto _ : state) queue.Step();
  state.SetItemsProcessed(state.iterations() * kInstances * kNodes);
}
BENCHMARK(BM_Queue100BlendingInstances)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
