// The sound tests' set-up: the kernel up headless (with the sound library), samples written by the
// sample writer, packed in an in-memory package and loaded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bKernel/crc.h"
#include "bKernel/kernel.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "bSound/aram.h"
#include "bSound/wave.h"
#include "host/plaudio.h"
#include "host/plsound.h"
#include "packageWriter.h"
#include "qftest.h"
#include "sampleWriter.h"

namespace soundtest {

/// A PCM16 sample of n samples (a ramp) at the rate.
inline qftools::SampleDesc Pcm16(size_t n, int rate = 32000) {
  qftools::SampleDesc d;
  d.rate = rate;
  for (size_t i = 0; i < n; ++i) d.samples.push_back((int16_t)((i * 97) % 20000));
  return d;
}

inline qftools::SampleDesc Adpcm(size_t n, int rate = 32000) {
  qftools::SampleDesc d = Pcm16(n, rate);
  d.format = qftools::kSampleAdpcm;
  return d;
}

class SoundTest : public ::testing::Test {
 protected:
  /// The kernel's init flags: bit 31 chooses 32 kHz.
  virtual unsigned int InitFlags() const { return 0x80000204u; }
  /// The auxiliary RAM the platform hands out.
  virtual unsigned int ARAMSize() const { return 1u << 20; }

  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("sound");
    PLAIReset();
    PLSoundReset();
    PLARSetSize(ARAMSize());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, InitFlags()), 1);
  }

  void TearDown() override {
    DeleteSamples();
    for (_TBPackageIndex* p : packages_) {
      bDeletePackageResources(p->id, 0xFFFFFFFFu);
      bkClosePackage(p);
    }
    packages_.clear();
    PLARQHoldCompletions(0);
    PLSoundLogEnable(0);
    PLAudioStopCapture(nullptr);
    bkShutdown();
    PLSoundReset();
    PLAIReset();
    ::testing::internal::GetCapturedStderr();
  }

  /// An in-memory package of the files.
  _TBPackageIndex* Package(const std::vector<qftools::PackageFile>& files, const std::string& name = "snd") {
    std::vector<uint8_t> bytes = qftools::BuildPackage(name, files);
    _TBPackageIndex* p = bFixupPackage((name + ".gcp").c_str(), 1, discfix::HeapCopy(bytes), (int)bytes.size());
    if (p) packages_.push_back(p);
    return p;
  }

  /// The sample image as the package's file "s", loaded and uploaded (NULL when refused).
  _TBSample* LoadImage(const std::vector<uint8_t>& image, _TBPackageIndex** index = nullptr) {
    _TBPackageIndex* p = Package({{"s", image, {qftools::Tag("SAMP")}}}, "snd" + std::to_string(packages_.size()));
    if (index) *index = p;
    if (!p) return nullptr;
    _TBSample* s = bLoadSampleByCRC(p, bkStringCRC("s", 0));
    if (s) samples_.push_back(s);
    bUpdateARAM();
    return s;
  }

  _TBSample* Load(const qftools::SampleDesc& d) {
    std::string why;
    std::vector<uint8_t> image = qftools::BuildSample(d, &why);
    EXPECT_FALSE(image.empty()) << why;
    return LoadImage(image);
  }

  /// Frees the samples loaded by hand.
  void DeleteSamples() {
    for (_TBSample* s : samples_) bDeleteSample(s);
    samples_.clear();
  }

  std::string Log() const { return qftest::ReadFile(dir_ + "/debugLog.txt"); }

  std::string dir_;
  std::vector<_TBPackageIndex*> packages_;
  std::vector<_TBSample*> samples_;
};

}  // namespace soundtest
