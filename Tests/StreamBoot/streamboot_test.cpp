// End to end: the executable boots headless on the sample disc with its stream package loaded at
// start-up, every stream record accepted.
#include <gtest/gtest.h>

#include <string>

#include "qftest.h"

namespace {

TEST(StreamBoot, TheSampleDiscsStreamPackageLoadsAtStartUp) {
  const std::string dir = qftest::MakeTempDir("streamboot");
  const std::string cmd = "timeout 300 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames 60 'streampak=PACKAGES_GCN\\streams' 2>" + dir +
                          "/stderr.txt";
  EXPECT_EQ(qftest::Run(cmd), 0);
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_NE(log.find("streampak=PACKAGES_GCN\\streams"), std::string::npos) << log;
  EXPECT_EQ(log.find("LoadStreamPackage: cannot open"), std::string::npos) << log;
  EXPECT_EQ(log.find("Audio stream"), std::string::npos) << "no record refused:\n" << log;
}

}  // namespace
