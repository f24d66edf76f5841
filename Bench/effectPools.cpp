// Starting pooled effects: StartEffectByCRC through the effect manager over 5 pool nodes of 10 rows of
// 10 entries, asking for the template of the last row of the last node, once with its entries free and
// once with all of them in use at high priority (the farthest taken over and restarted). Beside each, a
// plain loop doing the same walks (the rows' template names compared, the entries' visibility looked
// at, and for the full pool their distances to the viewpoint), so the cost of the manager's choice and
// of switching the copy on shows as a ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "Effects/CEffectManager.h"
#include "Effects/CEffectPoolManager.h"
#include "Effects/Graphics.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "ratioReporter.h"

namespace {

constexpr int kPoolNodes = 5;
constexpr int kRows = 10;
constexpr int kEntries = 10;

/// The pool nodes as their fix-up leaves them: each row's template and its copies, hidden, disabled
/// and finished, registered with one effect manager.
struct Pools {
  CEffectManager manager;
  std::vector<CEffectPoolManager*> nodes;
  std::vector<CFWorldNodeEffect*> effects;
  unsigned int wanted = 0;  // the template name of the last row of the last node
  Pools() {
    for (int p = 0; p < kPoolNodes; ++p) {
      CEffectPoolManager* node = new ("File", 0, 0x1001) CEffectPoolManager();
      node->InitNode();
      node->noofRows = kRows;
      node->m_axEffectPools = (CEffectPool*)bkHeapAlloc(kRows * sizeof(CEffectPool), "File", 0, 0x1001);
      for (int r = 0; r < kRows; ++r) {
        CEffectPool& pool = node->m_axEffectPools[r];
        pool.m_nNumEffects = kEntries;
        pool.m_apxEffects = (CFWorldNodeEffect**)bkHeapAlloc(kEntries * sizeof(CFWorldNodeEffect*), "File", 0, 0x2001);
        for (int k = 0; k < kEntries; ++k) {
          CFWorldNodeEffect* e = new ("File", 0, 0x1001) CFWorldNodeEffect();
          e->InitNode();
          e->crc = bkStringLwrCRC(k ? "Copy" : "fx", (unsigned int)(p * kRows + r) * 977u + (unsigned int)k);
          e->transform->position[0] = e->nextTransform->position[0] = 10.0f * (float)(k + 1);
          UtilDisableAndHideRecursive(e);
          UtilSetFinishedRecursive(e, 1);
          pool.m_apxEffects[k] = e;
          effects.push_back(e);
        }
      }
      manager.AddPoolManager(node);
      nodes.push_back(node);
    }
    wanted = nodes.back()->m_axEffectPools[kRows - 1].m_apxEffects[0]->crc;
  }
  ~Pools() {
    for (CEffectPoolManager* node : nodes) {
      node->rows = nullptr;
      delete node;
    }
    for (CFWorldNodeEffect* e : effects) delete e;
  }
  CEffectPool& Wanted() { return nodes.back()->m_axEffectPools[kRows - 1]; }
  /// Every entry of the wanted pool running.
  void AllInUse() {
    for (int k = 0; k < kEntries; ++k) Wanted().m_apxEffects[k]->nodeFlags.visible = 1;
  }
};

const float kAt[3] = {5.0f, 0.0f, 0.0f};

void SetUpView() {
  for (float& v : bViewInfo.position) v = 0.0f;
  bViewInfo.position[3] = 1.0f;
}

void BM_StartPooledEffectFree(benchmark::State& state) {
  SetUpView();
  Pools pools;
  for (auto _ : state) {
    CFWorldNodeEffect* e = pools.manager.StartEffectByCRC(pools.wanted, kAt, nullptr, nullptr, 0, 0, 1, 0);
    benchmark::DoNotOptimize(e);
    e->nodeFlags.visible = 0;  // run down at once, free for the next request
  }
}
BENCHMARK(BM_StartPooledEffectFree);

void BM_StartPooledEffectAllInUse(benchmark::State& state) {
  SetUpView();
  Pools pools;
  pools.AllInUse();
  // Left where they are, the same entry is the farthest at every request.
  for (auto _ : state) {
    CFWorldNodeEffect* e = pools.manager.StartEffectByCRC(pools.wanted, nullptr, nullptr, nullptr, 0, 0, 1, 0);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_StartPooledEffectAllInUse);

/// The plain walks: the first pool whose template has the name, over every node's rows, then its
/// entries' visibility until a free one, measuring those in use.
CFWorldNodeEffect* PlainWalk(Pools& pools) {
  CEffectPool* found = nullptr;
  for (CEffectPoolManager* node : pools.nodes) {
    for (int r = 0; r < kRows && !found; ++r)
      if (node->m_axEffectPools[r].m_apxEffects[0]->crc == pools.wanted) found = &node->m_axEffectPools[r];
    if (found) break;
  }
  CFWorldNodeEffect* farthest = nullptr;
  float distance = 0.0f;
  for (int k = 0; k < found->m_nNumEffects; ++k) {
    CFWorldNodeEffect* e = found->m_apxEffects[k];
    if (!UtilIsNodeVisibleRecursive(e)) return e;
    const float* p = e->transform->position;
    const float d = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    if (d > distance) farthest = e, distance = d;
  }
  return farthest;
}

void BM_PlainWalkFree(benchmark::State& state) {
  Pools pools;
  for (auto _ : state) benchmark::DoNotOptimize(PlainWalk(pools));
}
BENCHMARK(BM_PlainWalkFree);

void BM_PlainWalkAllInUse(benchmark::State& state) {
  Pools pools;
  pools.AllInUse();
  for (auto _ : state) benchmark::DoNotOptimize(PlainWalk(pools));
}
BENCHMARK(BM_PlainWalkAllInUse);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 8u * 1024u * 1024u)) return 1;
  benchratio::RatioReporter reporter({{"BM_StartPooledEffectFree", "BM_PlainWalkFree", 8.0},
                                      {"BM_StartPooledEffectAllInUse", "BM_PlainWalkAllInUse", 4.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
