// The running program on a disc without the health and legal screens' packages: both screens are
// skipped at once, the game still starts its resident services, and a world named on the command
// line, covered by the boot chain while it reads its script, finishes its load once it is uncovered.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "qftest.h"

TEST(BootWithoutScreens, TheGameStartsAndTheNamedWorldLoadsUnderTheBootChain) {
  const std::string dir = qftest::MakeTempDir("bootpackages");
  const std::string disc = dir + "/disc";
  ASSERT_EQ(qftest::Run("cp -r " + std::string(QF_BINARY_DIR) + "/disc " + disc), 0);
  for (const char* gone : {"healthwarningscreen", "legalscreen"})
    for (const char* language : {"d", "uk"})  // each screen's package is in every language's folder
      ASSERT_EQ(qftest::Run("rm " + disc + "/PACKAGES_GCN/" + language + "/" + gone + ".gcp"), 0) << gone;
  {
    std::ofstream input(dir + "/input.txt");
    for (int frame = 60; frame < 600; frame += 60) input << frame << "-" << frame + 3 << " A\n";
  }
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + disc +
                          " --frames 600 --input " + dir + "/input.txt world=lv/testworld >/dev/null 2>" + dir +
                          "/stderr.txt";
  ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  size_t at = 0;
  for (const char* line : {"world 'testworld': PARSING", "package legalscreen not found",
                           "CGlobalData: starting the game's resident services", "CGlobalData: pushing Bootcheck",
                           "world 'testworld': LOADINGPACKAGE", "world 'testworld': SUCCESS"}) {
    const size_t p = log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = p;
  }
}
