// Reading entity-class records: 10,000 main-character records (183 value tokens each) parsed into their
// class, in each form, beside the reader skipping the same records token by token; and a script naming
// every class of the schema once, 50 times over, each record made into an initialised class and parsed
// (classes per second), beside the reader skipping the same records by their token count.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "EntityClasses/EntityClassTemplate.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldFileParser.h"
#include "ratioReporter.h"
#include "worldScriptWriterEntityClasses.h"

namespace {

constexpr int kRecords = 10000;

/// The records, each with its own values (the k-th field of record r holds r + k).
const std::vector<uint8_t>& Records(bool binary, int* tokens) {
  static std::vector<uint8_t> forms[2];
  static int count = 0;
  std::vector<uint8_t>& data = forms[binary];
  if (data.empty()) {
    const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow("Main Character");
    const std::vector<std::string> fields = qftools::WsEntityClassFields(*row);
    qftools::WorldScript s;
    for (int r = 0; r < kRecords; ++r) {
      std::map<std::string, qftools::WsFieldValue> values;
      for (size_t k = 0; k < fields.size(); ++k) {
        qftools::WsFieldValue& v = values[fields[k]];
        for (int j = 0; j < 4; ++j) v.numbers.push_back((double)((r + (int)k + j) % 100));
      }
      qftools::WriteEntityClassRecord(s, *row, values, 1);
    }
    count = s.TokenCount();
    if (binary) {
      data = s.Binary();
    } else {
      const std::string t = s.Text();
      data.assign(t.begin(), t.end());
    }
  }
  *tokens = count;
  return data;
}

/// Runs read(parser, tokens) once per iteration over a fresh reader of the records in the state's form.
template <class Read>
void OverRecords(benchmark::State& state, Read read) {
  int tokens = 0;
  const std::vector<uint8_t>& data = Records(state.range(0), &tokens);
  for (auto _ : state) {
    CFWorldFileParser parser;
    parser.fStartScript(data.data(), (unsigned int)data.size());
    read(parser, tokens);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)tokens);
}

void BM_ParseMainCharacters(benchmark::State& state) {
  OverRecords(state, [&](CFWorldFileParser& parser, int) {
    for (int r = 0; r < kRecords; ++r) {
      CFEntityClass* c = parser.fGetNextEntityClass(1);
      benchmark::DoNotOptimize(c);
      if (c) c->Release();
    }
    if (parser.parseWarnings) state.SkipWithError("the records were read with warnings");
  });
}
BENCHMARK(BM_ParseMainCharacters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SkipMainCharacters(benchmark::State& state) {
  OverRecords(state, [](CFWorldFileParser& parser, int tokens) {
    for (int i = 0; i < tokens; ++i) parser.fSkipNextToken();
    benchmark::DoNotOptimize(parser.vwtPos);
  });
}
BENCHMARK(BM_SkipMainCharacters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr int kRounds = 50;

/// Every class's record once per round, each with the class's defaults written out.
const std::vector<uint8_t>& EveryClass(bool binary, int* tokens, int* classes) {
  static std::vector<uint8_t> forms[2];
  static int count = 0, records = 0;
  std::vector<uint8_t>& data = forms[binary];
  if (data.empty()) {
    qftools::WorldScript s;
    records = 0;
    for (int r = 0; r < kRounds; ++r)
      for (const qftools::WsEntityClassRow& row : qftools::WsEntityClassSchema()) {
        qftools::WriteEntityClassRecord(s, row, {}, 1);
        ++records;
      }
    count = s.TokenCount();
    if (binary) {
      data = s.Binary();
    } else {
      const std::string t = s.Text();
      data.assign(t.begin(), t.end());
    }
  }
  *tokens = count;
  *classes = records;
  return data;
}

void BM_ParseEveryClass(benchmark::State& state) {
  int tokens = 0, classes = 0;
  const std::vector<uint8_t>& data = EveryClass(state.range(0), &tokens, &classes);
  for (auto _ : state) {
    CFWorldFileParser parser;
    parser.fStartScript(data.data(), (unsigned int)data.size());
    for (int r = 0; r < classes; ++r) {
      CFEntityClass* c = parser.fGetNextEntityClass(1);
      benchmark::DoNotOptimize(c);
      if (c) c->Release();
    }
    if (parser.parseWarnings) state.SkipWithError("the records were read with warnings");
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)classes);
}
BENCHMARK(BM_ParseEveryClass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SkipEveryClass(benchmark::State& state) {
  int tokens = 0, classes = 0;
  const std::vector<uint8_t>& data = EveryClass(state.range(0), &tokens, &classes);
  for (auto _ : state) {
    CFWorldFileParser parser;
    parser.fStartScript(data.data(), (unsigned int)data.size());
    for (int i = 0; i < tokens; ++i) parser.fSkipNextToken();
    benchmark::DoNotOptimize(parser.vwtPos);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)classes);
}
BENCHMARK(BM_SkipEveryClass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  GameAddEntityClassDescriptors();
  if (!frInitEntityClassTables(EFENTITYCLASSID_NOOF)) return 1;
  benchratio::RatioReporter reporter({{"BM_ParseMainCharacters/0", "BM_SkipMainCharacters/0", 3.0},
                                      {"BM_ParseMainCharacters/1", "BM_SkipMainCharacters/1", 3.0},
                                      {"BM_ParseEveryClass/0", "BM_SkipEveryClass/0", 3.0},
                                      {"BM_ParseEveryClass/1", "BM_SkipEveryClass/1", 3.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  frShutdownEntityClassTables();
  bShutdownHeap();
  return 0;
}
