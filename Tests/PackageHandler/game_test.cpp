// The real executable on the sample disc: a package named on the command line is raised to NEEDED,
// read in the background during the frame loop, fixed up, and unloaded again at shutdown.
#include <gtest/gtest.h>

#include <string>

#include "qftest.h"

namespace {

TEST(GamePackages, APackageOnTheCommandLineLoadsDuringTheFrameLoopAndUnloadsAtShutdown) {
  const std::string dir = qftest::MakeTempDir("gamepak");
  // Bounded, so that a frame loop that never ends fails the test instead of hanging it.
  const std::string cmd = "timeout 1200 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + QF_BINARY_DIR +
                          "/disc --frames 20 package=sample 2>" + dir + "/stderr.txt";
  ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  size_t at = 0;
  for (const char* line : {"CFPackage::fLoad: reading sample (", "CFPackageHandler::fLoadCallback: sample read",
                           "CFPackage::fFixup: sample loaded", "CFPackage::fBeginUnload: sample unloading",
                           "CFPackage::fFinishUnload: sample closed", "Resource list is clean"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
    at = found;
  }
}

}  // namespace
