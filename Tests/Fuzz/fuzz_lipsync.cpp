// Lip-sync records: the input's first byte says how the rest is packed: as one "LIPS" record, as the
// package's "__lipsyncarray__", or as that array tagged "LIPS" too (one image met by both loaders).
// Each is made twice from an in-memory package and every record registered is read at a few times.
#define QF_FUZZ_KERNEL
#include "bKernel/crc.h"
#include "bSound/lipSync.h"
#include "fuzzSupport.h"
#include "lipSyncWriter.h"

namespace {

using namespace qftools;

std::vector<uint8_t> With(uint8_t mode, const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out = {mode};
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

LipSyncDesc Recorded(bool frequency, bool bands) {
  std::vector<int16_t> speech;
  for (int i = 0; i < 3200; ++i) speech.push_back((int16_t)((i * 131 % 4000) * (i / 400 % 3)));
  return LipSyncFromSound(speech, 16000, frequency, bands);
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("levels", With(0, BuildLipSync(Recorded(false, false))));
  seeds.Add("bands", With(0, BuildLipSync(Recorded(true, true))));
  seeds.Add("synthesised", With(0, BuildLipSync(LipSyncSynthesised(90, 40, 80))));
  LipSyncDesc a = LipSyncSynthesised(30, 20), b = LipSyncSynthesised(60, 50);
  a.crc = bkStringCRC("one", 0);
  b.crc = bkStringCRC("two", 0);
  b.groupId = 3;
  seeds.Add("array", With(1, BuildLipSyncArray({a, b})));
  seeds.Add("array_tagged", With(2, BuildLipSyncArray({a, b})));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const uint8_t mode = data[0] % 3;
  PackageFile f;
  f.name = mode == 0 ? "res" : "__lipsyncarray__";
  f.data.assign(data + 1, data + size);
  if (mode != 1) f.tags = {Tag("LIPS")};
  const std::vector<uint8_t> pkg = BuildPackage("fuzz", {f});
  _TBPackageIndex* pak = qffuzz::InMemoryPackage(pkg.data(), pkg.size());
  if (!pak) return;
  for (int round = 0; round < 2; ++round) {
    bLoadPackageResources(pak, 1u << EBRESTYPE_LIPSYNC, 0, 0);
    int n = 0;
    for (_TBResourceInfo* r = bkWalkResourceList(EBRESTYPE_LIPSYNC, nullptr); r && n < 64;
         r = bkWalkResourceList(EBRESTYPE_LIPSYNC, r), ++n) {
      int vol = 0, freq = 0, levels[8];
      for (float t : {0.0f, 17.0f, 1024.0f, 60000.0f, 1e9f})
        qffuzz::Touch((size_t)bsGetLipSyncData((_TBLipSync*)r, t, &vol, &freq, levels) + (size_t)vol);
    }
    bDeletePackageResources(pak->id, 0xFFFFFFFFu);
  }
  bkClosePackage(pak);
}
