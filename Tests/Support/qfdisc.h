// A disc of one's own for a run of the executable: a copy of the sample disc (built in the build
// folder) with a world's two packages beside its own, so that a test runs the game on a world it
// wrote.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qftest.h"
#include "sampleWorldWriter.h"
#include "toolImage.h"

namespace qftest {

/// A new folder holding the sample disc and the world PATH\NAME: its script package and its sector's
/// package holding files.
inline std::string DiscWithWorld(const std::string& path, const std::string& name, const qftools::WsWorld& world,
                                 const std::vector<qftools::PackageFile>& files) {
  const std::string disc = MakeTempDir("disc");
  std::filesystem::copy(std::string(QF_BINARY_DIR) + "/disc", disc, std::filesystem::copy_options::recursive);
  std::vector<qftools::SampleWorldPackage> packages;
  std::string error;
  EXPECT_TRUE(qftools::BuildWorldPackages(path, name, world, files, &packages, &error)) << error;
  for (const qftools::SampleWorldPackage& p : packages) {
    std::string file = p.name;
    for (char& c : file)
      if (c == '\\') c = '/';
    const std::filesystem::path out = std::filesystem::path(disc) / "PACKAGES_GCN" / (file + ".gcp");
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(qftools::WriteFileBytes(out.string(), p.image)) << out;
  }
  return disc;
}

}  // namespace qftest
