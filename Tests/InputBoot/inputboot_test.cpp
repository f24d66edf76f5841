// Boots the executable with an input script and the input recorder mode, and checks the channel
// values it saw frame by frame, and that two runs see exactly the same.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "qftest.h"

namespace {

const char* kScript =
    "# A held on frames 2-4 (its channel is debounced), the stick pushed right on 3-6\n"
    "2-4 A\n"
    "3-6 stick=100,0\n"
    "5 START B\n";

std::string Record(const std::string& tag) {
  std::string dir = qftest::MakeTempDir(tag.c_str());
  {
    std::ofstream f(dir + "/input.txt");
    f << kScript;
  }
  std::string cmd = std::string(QF_GAME_EXE) + " --headless --frames 8 --out " + dir + " --input " + dir +
                    "/input.txt mode=CInputRecorderMode 2>" + dir + "/stderr.txt";
  EXPECT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  return qftest::ReadFile(dir + "/inputrecord.txt");
}

TEST(InputBoot, ChannelsFollowTheScriptFrameByFrame) {
  std::string rec = Record("inputboot");
  const char* expected =
      "0 A=0 B=0 START=0 STICKX=0 STICKY=0 LTRIGGER=0\n"
      "1 A=0 B=0 START=0 STICKX=0 STICKY=0 LTRIGGER=0\n"
      "2 A=32760 B=0 START=0 STICKX=0 STICKY=0 LTRIGGER=0\n"
      "3 A=0 B=0 START=0 STICKX=32760 STICKY=0 LTRIGGER=0\n"
      "4 A=0 B=0 START=0 STICKX=32760 STICKY=0 LTRIGGER=0\n"
      "5 A=0 B=32760 START=32760 STICKX=32760 STICKY=0 LTRIGGER=0\n"
      "6 A=0 B=0 START=0 STICKX=32760 STICKY=0 LTRIGGER=0\n"
      "7 A=0 B=0 START=0 STICKX=0 STICKY=0 LTRIGGER=0\n";
  EXPECT_EQ(rec, expected);
}

TEST(InputBoot, TwoRunsSeeTheSame) { EXPECT_EQ(Record("inputboot_a"), Record("inputboot_b")); }

}  // namespace
