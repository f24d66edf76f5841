// Loading a generated 10,000-node world (half of them props with a prop record of their own): reading
// the script in each form (tokens and bytes per second) beside a plain pass of the token reader over
// the same data, the fix-up of its nodes (nodes per second), and the frames the whole load takes at
// the default 10 ms budget. Each form is loaded once and checked before anything is timed: a load
// that fails would time its failure.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/timer.h"
#include "feCore/CFDataResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterNodes.h"

namespace {

constexpr int kNodes = 10000;
constexpr int kSectors = 16;

std::vector<uint8_t> Script(bool binary, int* tokens) {
  qftools::WsWorld w;
  for (int s = 0; s < kSectors; ++s) {
    qftools::WsSector sector;
    sector.name = s == 0 ? "World" : "S" + std::to_string(s);
    w.sectors.push_back(sector);
  }
  for (int i = 0; i < kNodes; ++i) {
    qftools::WsNode n;
    n.keyword = i % 2 ? "prop" : "node";
    n.name = "node" + std::to_string(i);
    n.record.placement.position[0] = (float)i;
    if (n.keyword == "prop") qftools::WritePropRecord(n.kindData, qftools::PropRecordDesc());
    w.sectors[i % kSectors].nodes.push_back(n);
  }
  qftools::WorldScript s;
  qftools::WriteWorld(s, w);
  *tokens = s.TokenCount();
  if (binary) return s.Binary();
  const std::string t = s.Text();
  return std::vector<uint8_t>(t.begin(), t.end());
}

CFMode_World* NewWorld(const std::vector<uint8_t>& data) {
  CFMode_World* world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
  world->SetWorld("bench", "", nullptr);
  world->fCreateAttachmentPool();
  world->vwtResource = new ("File", 0, 0x1001) CFDataResource(0, "bench.vwtm");
  world->vwtResource->dataPtr = (char*)data.data();
  world->vwtResource->dataLength = (int)data.size();
  world->vwtResource->clientFlags.inMemory = 1;
  return world;
}

/// Whether the script loads whole at once: the load succeeds, with every sector and the last node
/// and prop found, the prop of the prop kind. Else why not, in `why`.
bool LoadsWhole(const std::vector<uint8_t>& data, std::string* why) {
  CFMode_World* world = NewWorld(data);
  world->fixupTimeMS = 1e9f;
  for (int i = 0; i < 1000 && world->parseStatus != EFPARSESTATUS_SUCCESS && world->parseStatus != EFPARSESTATUS_FAILED; ++i)
    world->Update();
  *why = "";
  if (world->parseStatus != EFPARSESTATUS_SUCCESS) {
    *why = "the world does not load (see the log)";
  } else if (world->noofSectors != kSectors) {
    *why = "the world has " + std::to_string(world->noofSectors) + " sectors";
  } else {
    CFWorldNode* node = world->FindNode(("node" + std::to_string(kNodes - 2)).c_str(), nullptr, 1);
    CFWorldNode* prop = world->FindNode(("node" + std::to_string(kNodes - 1)).c_str(), nullptr, 1);
    if (!node || !prop || !dynamic_cast<CFWorldNodeProp*>(prop)) *why = "the last node or prop is missing";
  }
  delete world;
  return why->empty();
}

/// Stops the benchmark with an error unless the script loads whole.
bool CheckLoads(benchmark::State& state, const std::vector<uint8_t>& data) {
  std::string why;
  if (LoadsWhole(data, &why)) return true;
  state.SkipWithError(why.c_str());
  return false;
}

void BM_ParseWorld(benchmark::State& state) {
  int tokens = 0;
  const std::vector<uint8_t> data = Script(state.range(0), &tokens);
  if (!CheckLoads(state, data)) return;
  for (auto _ : state) {
    CFMode_World* world = NewWorld(data);
    world->fixupTimeMS = 1e9f;
    world->ParseVWTHeader((const char*)data.data(), (unsigned int)data.size(), 0);
    benchmark::DoNotOptimize(world->ParseVWTData());
    state.PauseTiming();
    delete world;
    state.ResumeTiming();
  }
  state.counters["tokens_per_s"] = benchmark::Counter((double)tokens, benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(state.iterations() * (int64_t)data.size());
  state.SetLabel(state.range(0) ? "binary" : "text");
}
BENCHMARK(BM_ParseWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The baseline: the token reader alone over the same data, no nodes made.
void BM_SkipEveryToken(benchmark::State& state) {
  int tokens = 0;
  const std::vector<uint8_t> data = Script(state.range(0), &tokens);
  for (auto _ : state) {
    CFWorldFileParser parser;
    parser.fStartScript(data.data(), (unsigned int)data.size());
    while (!parser.fAtEnd()) parser.fSkipNextToken();
    benchmark::DoNotOptimize(parser.vwtPos);
  }
  state.counters["tokens_per_s"] = benchmark::Counter((double)tokens, benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(state.iterations() * (int64_t)data.size());
  state.SetLabel(state.range(0) ? "binary" : "text");
}
BENCHMARK(BM_SkipEveryToken)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FixupWorld(benchmark::State& state) {
  int tokens = 0;
  const std::vector<uint8_t> data = Script(true, &tokens);
  if (!CheckLoads(state, data)) return;
  for (auto _ : state) {
    state.PauseTiming();
    CFMode_World* world = NewWorld(data);
    world->fixupTimeMS = 1e9f;
    world->ParseVWTHeader((const char*)data.data(), (unsigned int)data.size(), 0);
    world->ParseVWTData();
    world->BalanceBinarySearchTree();
    state.ResumeTiming();
    benchmark::DoNotOptimize(world->FixupSectors());
    state.PauseTiming();
    delete world;
    state.ResumeTiming();
  }
  state.counters["nodes_per_s"] = benchmark::Counter((double)kNodes, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FixupWorld)->Unit(benchmark::kMillisecond);

/// The frames the whole load takes at the 10 ms budget, as the counter "frames".
void BM_FramesAtTheDefaultBudget(benchmark::State& state) {
  int tokens = 0;
  const std::vector<uint8_t> data = Script(state.range(0), &tokens);
  if (!CheckLoads(state, data)) return;
  int frames = 0;
  for (auto _ : state) {
    CFMode_World* world = NewWorld(data);
    world->fixupTimeMS = 10.0f;
    frames = 0;
    while (world->parseStatus != EFPARSESTATUS_SUCCESS && world->parseStatus != EFPARSESTATUS_FAILED && frames < 10000) {
      world->Update();
      ++frames;
    }
    state.PauseTiming();
    delete world;
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.SetLabel(state.range(0) ? "binary" : "text");
}
BENCHMARK(BM_FramesAtTheDefaultBudget)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  bInitTimer();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  frShutdownRuntime();
  bShutdownHeap();
  return 0;
}
