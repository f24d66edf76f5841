// The world's four per-frame passes (update, conditions, post-update, end of update) over 10,000 nodes
// in 64 sectors, half of the nodes disabled, beside a plain walk that visits every node in every pass
// and asks each one, so the gain of the poll-flag unions shows as a ratio (time per node).
#include <benchmark/benchmark.h>

#include <vector>

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldSector.h"

namespace {

constexpr int kSectors = 64;
constexpr int kNodes = 10000;

class BenchNode : public CFWorldNodeAdvanced {
 public:
  BenchNode(EFWorldNodeType t) : CFWorldNodeAdvanced(t, EFWORLDNODESUBTYPE_FIRST) {}
  void Update() override { ++nodeCounter; }
};

/// A world of 64 sectors: a quarter of the nodes are moving props that update, a quarter moving
/// effects without an update, half static reference points; every other node disabled; one
/// condition node per sector.
struct World {
  CFMode_World* world;
  std::vector<CFWorldSector*> sectors;
  World() {
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    for (int s = 0; s < kSectors; ++s) sectors.push_back(new ("File", 0, 0x1001) CFWorldSector("sector", nullptr, world));
    for (int i = 0; i < kNodes; ++i) {
      const int kind = i % 4;
      const EFWorldNodeType type = kind == 0 ? EFWORLDNODETYPE_PROP : kind == 1 ? EFWORLDNODETYPE_EFFECT : EFWORLDNODETYPE_REFPOINT;
      BenchNode* node = new ("File", 0, 0x1001) BenchNode(type);
      node->nodeFlags.isStatic = kind >= 2;
      node->nodeFlags.enabled = (i / 4) % 2;
      sectors[i % kSectors]->AttachSiblingNode(node, nullptr);
      node->InitNode();
      if (kind == 0) node->SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
    }
    for (CFWorldSector* s : sectors) {
      CFWorldNodeCondition* c = new ("File", 0, 0x1001) CFWorldNodeCondition();
      s->AttachSiblingNode(c, nullptr);
      c->SetPollingFlags(FWORLDPOLLFLAG_EVALCONDITIONS, FWORLDPOLLFLAG_EVALCONDITIONS);
    }
    world->sectors = sectors.data();
    world->noofSectors = kSectors;
  }
  ~World() {
    for (CFWorldSector* s : sectors) delete s;
    world->sectors = nullptr;
    world->noofSectors = 0;
    delete world;
  }
};

void BM_SectorPasses(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    w.world->ValidatePollFlags();
    for (CFWorldSector* s : w.sectors) s->UpdateNodes();
    for (CFWorldSector* s : w.sectors) s->EvalConditions(1);
    for (CFWorldSector* s : w.sectors) s->PostUpdateNodes();
    for (CFWorldSector* s : w.sectors) s->EndUpdate();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SectorPasses);

/// The baseline: every node of every type in every pass, each asked for its flags.
void BM_PlainWalkOfEveryNode(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    for (int pass = 0; pass < 4; ++pass) {
      for (CFWorldSector* s : w.sectors) {
        for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
          CFWorldNode* head = s->firstNodeOfType[t];
          if (!head) continue;
          CFWorldNode* node = head;
          do {
            if (node->nodeFlags.enabled) {
              CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(node);
              if (pass == 0 && node->pollFlags.update) node->Update();
              if (pass == 1 && node->pollFlags.evalConditions)
                if (CFWorldNodeCondition* c = dynamic_cast<CFWorldNodeCondition*>(node)) c->Eval();
              if (pass == 2 && advanced && node->pollFlags.postUpdate) advanced->PostUpdate();
              if (pass == 3 && advanced && !node->nodeFlags.isStatic) advanced->fDoEndUpdate();
            }
            node = node->nextOfType;
          } while (node != head);
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainWalkOfEveryNode);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
