// A fresh engine heap, a disc folder of its own and the file layer's state for each test, with
// helpers to put files on the disc, capture the log and check that nothing was left allocated.
#pragma once
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/resource.h"
#include "packageWriter.h"
#include "qftest.h"
#include "sdk/dvd.h"

namespace discfix {

inline void Set32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = (uint8_t)(v >> (24 - 8 * i));
}
inline uint32_t Get32(const std::vector<uint8_t>& image, size_t at) {
  return ((uint32_t)image[at] << 24) | ((uint32_t)image[at + 1] << 16) | ((uint32_t)image[at + 2] << 8) | image[at + 3];
}

/// A copy of bytes in a new engine heap block (as the background loader would have read them).
inline unsigned char* HeapCopy(const std::vector<uint8_t>& bytes) {
  unsigned char* p = (unsigned char*)bkHeapAlloc((unsigned)bytes.size() + 1, "Test", 0, 0x2001);
  if (p && !bytes.empty()) memcpy(p, bytes.data(), bytes.size());
  return p;
}

class DiscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(16u * 1024u * 1024u);
    disc = qftest::MakeTempDir("disc");
    PLHostSetDiscDir(disc.c_str());
    PLDVDResetHost();
    DVDInit();
    bInitFile();
    bInitEvents();
    bPrepareDiskEvents();
    bInitResources();
    bFileSearchFlags = 0;
    bFileSearchPaths = 0;
    bHomeDirectory[0] = 0;
    bHomeSuffix[0] = 0;
    bLoadFilenameTables = 1;
    bkSetLanguage(BLANGUAGEID_UK);
    freeAtStart = bkHeapFreeSpace();
  }

  void TearDown() override {
    bkDeleteAllResources();
    bkDeleteFilenameTable(0);
    if (checkLeaks) {
      EXPECT_EQ(bkHeapFreeSpace(), freeAtStart) << "blocks left allocated";
    }
    bShutdownFile();
    bShutdownEvents();
    PLDVDResetHost();
    std::error_code ec;
    std::filesystem::remove_all(disc, ec);
  }

  /// Writes a file on the disc, making its folders.
  void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p = std::filesystem::path(disc) / path;
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(qftools::WriteFileBytes(p.string(), bytes)) << path;
  }
  void Put(const std::string& path, const std::string& text) { Put(path, std::vector<uint8_t>(text.begin(), text.end())); }

  /// What the log (the platform report) received while f ran.
  static std::string LogOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }

  std::string disc;
  int freeAtStart = 0;
  bool checkLeaks = true;
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

/// n bytes of a pattern that differs at every offset that matters.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (uint8_t)(i * 7 + seed + (i >> 8));
  return v;
}

}  // namespace discfix
