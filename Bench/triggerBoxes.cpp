// A frame of the level's trigger-box manager with 500 active boxes and 20 listener records (every
// record tested against every box of its kinds, a few inside), beside a plain loop making the same
// point-in-box tests, so the cost of the manager's lists, masks and countdowns shows as a ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "LevelObjects/CTriggerBoxManager.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "ratioReporter.h"

namespace {

// Times the manager's Update() on a Level built before the timed loop, then walks an identical
// Level by hand with ContainsPoint(). Level creates the boxes, targets and records, registers the
// boxes and records with its manager, and keeps them in vectors for the plain loop and for
// deletion. main() sets up the CRC table and the heap before any Level is built.
constexpr int kBoxes = 500, kRecords = 20;

int g_reports = 0;
void Count(ETriggerState, EPSETriggerType, CFWorldNode*, CFWorldNode*, CTriggerBoxBase*) { ++g_reports; }

struct Level {
  CTriggerBoxManager manager;
  std::vector<CTriggerBoxBase*> boxes;
  std::vector<CFWorldNode*> targets;
  std::vector<CTriggerCallBackData*> records;
  Level() {
    for (int i = 0; i < kBoxes; ++i) {
      CTriggerBoxBase* box = new ("File", 0, 0x1001) CTriggerBoxBase();
      box->InitNode();
      // The boxes form a grid of 25 columns and 20 rows, 100 apart; with extents of 40 each way,
      // gaps of 20 stay between neighbours. Box 37 goes to column 12, row 1: x 1200, z 100.
      box->transform->position[0] = (float)(i % 25) * 100.0f;
      box->transform->position[2] = (float)(i / 25) * 100.0f;
      box->xMin = box->yMin = box->zMin = -40.0f;
      box->xMax = box->yMax = box->zMax = 40.0f;
      box->m_eTriggerType = (EPSETriggerType)(i % EPSETRIGGER_TYPE_NOOF_ENTRIES);
      box->m_boActive = 1;
      manager.RegisterTriggerWithManager(box);
      boxes.push_back(box);
    }
    for (int i = 0; i < kRecords; ++i) {
      CFWorldNode* target = new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST);
      target->InitNode();
      // The targets run diagonally across the grid, so some hit and some miss. Target 1 at (130,
      // 70) is inside the box centred on (100, 100); target 5 at (650, 350) falls in a gap.
      target->transform->position[0] = (float)(i * 130);
      target->transform->position[2] = (float)(i * 70);
      CTriggerCallBackData* record = new ("File", 0, 0x1001) CTriggerCallBackData();
      record->pxTargetNode = record->pxContext = target;
      record->pxCallback = Count;
      record->exTriggerTypes.allFlags = 0xF0000000u;  // every kind: the same tests as the plain loop
      manager.RegisterTriggerCallback(record);
      targets.push_back(target);
      records.push_back(record);
    }
  }
  ~Level() {
    // Records go first because they point at the targets. The manager is a member, so it is
    // destroyed only after this body has run.
    for (CTriggerCallBackData* r : records) delete r;
    for (CTriggerBoxBase* b : boxes) delete b;
    for (CFWorldNode* t : targets) delete t;
  }
};

void BM_TriggerBoxManagerFrame(benchmark::State& state) {
  CFSystem::deltaTSeconds = 1.0f / 60.0f;
  Level level;
  for (auto _ : state) level.manager.Update();
  benchmark::DoNotOptimize(g_reports);
  // One iteration counts as 500 * 20 = 10,000 tests, here and in the plain loop, so the item rates
  // compare directly.
  state.SetItemsProcessed(state.iterations() * kBoxes * kRecords);
}
BENCHMARK(BM_TriggerBoxManagerFrame);

void BM_PlainContainsPointLoop(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    int inside = 0;
    for (CFWorldNode* target : level.targets)
      for (CTriggerBoxBase* box : level.boxes) inside += box->ContainsPoint(target->transform->position);
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kBoxes * kRecords);
}
BENCHMARK(BM_PlainContainsPointLoop);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  benchratio::RatioReporter reporter({{"BM_TriggerBoxManagerFrame", "BM_PlainContainsPointLoop", 1.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
