// Sound banks in tests: samples and banks written by the writers, loaded through the registry.
#pragma once
#include "bSound/soundBank.h"
#include "soundBankWriter.h"
#include "sound_support.h"

namespace soundtest {

/// A part of the sample named, lasting ms at the sample's rate.
inline qftools::SoundPartDesc Part(const std::string& sample, float ms, uint32_t rate = 32000) {
  qftools::SoundPartDesc p;
  p.sample = sample;
  p.baseDurationMS = ms;
  p.baseFrequency = rate;
  return p;
}

inline qftools::SoundPatchDesc Patch(const std::string& name, std::vector<qftools::SoundPartDesc> parts,
                                     uint16_t priority = 0, uint16_t polyMode = 0) {
  qftools::SoundPatchDesc p;
  p.name = name;
  p.parts = std::move(parts);
  p.priority = priority;
  p.polyMode = polyMode;
  return p;
}

class BankTest : public SoundTest {
 protected:
  /// A package of the samples "tone" (1 s PCM16), "loop" (looping) and the bank "bank", all loaded.
  _TBPackageIndex* LoadBank(const qftools::SoundBankDesc& bank, const std::string& name = "bnk",
                            bool releasedAfterLoading = false) {
    qftools::SampleDesc tone = Pcm16(32000);
    qftools::SampleDesc loop = Pcm16(3200);
    loop.loop = true;
    std::string why;
    std::vector<uint8_t> image = qftools::BuildSoundBank(bank, &why);
    EXPECT_FALSE(image.empty()) << why;
    std::vector<qftools::PackageFile> files = {{"tone", qftools::BuildSample(tone), {qftools::Tag("SAMP")}},
                                               {"loop", qftools::BuildSample(loop), {qftools::Tag("SAMP")}},
                                               {"bank", image, {qftools::Tag("SBNK")}}};
    qftools::PackageOptions o;
    o.samplesOnly = releasedAfterLoading;
    std::vector<uint8_t> bytes = qftools::BuildPackage(name, files, o);
    _TBPackageIndex* p = bFixupPackage((name + ".gcp").c_str(), 1, discfix::HeapCopy(bytes), (int)bytes.size());
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    packages_.push_back(p);
    bLoadPackageResources(p, (1u << EBRESTYPE_SAMPLE) | (1u << EBRESTYPE_SOUNDBANK), 0, 0);
    bUpdateARAM();
    return p;
  }

  _TBSoundPatch* Find(const char* name) {
    return (_TBSoundPatch*)bkFindResourceByCRC(EBRESTYPE_SOUNDPATCH, bkStringCRC(name, 0), _TBPackageID{0}, 0xFFFF, 0);
  }
  _TBSoundBank* BankOf(_TBPackageIndex* p) {
    return (_TBSoundBank*)bkFindResourceByCRC(EBRESTYPE_SOUNDBANK, bkStringCRC("bank", 0), p->id, 0xFFFF, 0);
  }
  int Entries() const { return bNumPlayingParts; }
};

}  // namespace soundtest
