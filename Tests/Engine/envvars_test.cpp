/*
 * Checks how command-line words become named variables and how integer settings are read back from
 * them. Most tests put words into a CommandLine, let fFromCommandLine store them, and then ask the
 * object directly or through feGetVarInt, which reads the global feEnvVars and so needs it set
 * first. The last test checks the heap size and start-up flags, which are taken from the command
 * line without that object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bKernel/kernel.h"
#include "feCore/CFEnvironmentVars.h"
#include "qfcommandline.h"
#include "qftest.h"

namespace {

using qftest::CommandLine;

// The heap is started before the variables are made on it. TearDown clears the global as well,
// since several tests point it at the object deleted there.
class EnvVars : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    vars = new ("File", 0, 0x100D) CFEnvironmentVars();
  }
  void TearDown() override {
    delete vars;
    feEnvVars = nullptr;
  }
  CFEnvironmentVars* vars;
};

TEST_F(EnvVars, NamesIgnoreCaseAndValuesWithoutTextAreEmpty) {
  CommandLine cl({"FPS=30", "pooling"});
  vars->fFromCommandLine();
  EXPECT_STREQ(vars->FindVarVal("Fps", nullptr), "30");
  // Checked apart from the text, because a word without a value must be found as an empty string
  // and not be reported as missing.
  ASSERT_NE(vars->FindVarVal("pooling", nullptr), nullptr);
  EXPECT_STREQ(vars->FindVarVal("pooling", nullptr), "");
  feEnvVars = vars;
  // A word without text reads as 0, not as the default of 1; the default is only for names that
  // are absent, as with minfps.
  EXPECT_EQ(feGetVarInt("pooling", "pool", 1), 0);
  EXPECT_EQ(feGetVarInt("fps", "f", 50), 30);
  EXPECT_EQ(feGetVarInt("minfps", "m", 25), 25);
}

TEST_F(EnvVars, LongNameThenShortNameThenDefault) {
  CommandLine cl({"v2d=100", "verts3d=9", "v3d=1"});
  vars->fFromCommandLine();
  feEnvVars = vars;
  EXPECT_EQ(feGetVarInt("verts2d", "v2d", 5000), 100);
  // Both names are given here and the long one wins, 9 over 1. Only when it is absent does the
  // short one count, as with v2d.
  EXPECT_EQ(feGetVarInt("verts3d", "v3d", 7500), 9);
  EXPECT_EQ(feGetVarInt("xres", "x", 640), 640);
}

TEST_F(EnvVars, OccurrencesComeBackInCommandLineOrder) {
  CommandLine cl({"mode=first", "x=1", "MODE=second"});
  vars->fFromCommandLine();
  // The counter keeps the place between calls: it starts at 0, each find moves it on, and after
  // the last match the answer is null.
  int counter = 0;
  EXPECT_STREQ(vars->FindVarVal("mode", &counter), "first");
  EXPECT_STREQ(vars->FindVarVal("mode", &counter), "second");
  EXPECT_EQ(vars->FindVarVal("mode", &counter), nullptr);
}

TEST_F(EnvVars, ShortValuesInPlaceLongValuesOnTheHeap) {
  vars->SetVar("seven", "1234567", 0);
  vars->SetVar("eight", "12345678", 0);
  // Seven characters and the terminator fill the 8 bytes held in place; one more character moves
  // the value to the heap.
  EXPECT_EQ(vars->FindVar("seven", nullptr)->longVal, nullptr);
  EXPECT_STREQ(vars->FindVar("seven", nullptr)->shortVal, "1234567");
  ASSERT_NE(vars->FindVar("eight", nullptr)->longVal, nullptr);
  EXPECT_STREQ(vars->FindVarVal("eight", nullptr), "12345678");
  vars->SetVar("eight", "x", 1);  // exclusive overwrites in place
  EXPECT_STREQ(vars->FindVarVal("eight", nullptr), "x");
  // Three calls leave two entries, since the exclusive one replaced the value of "eight" and added
  // nothing.
  EXPECT_EQ(vars->indexSize, 2);
}

TEST_F(EnvVars, NumbersAreDecimalLeadingDigits) {
  CommandLine cl({"a=0x10", "b=12abc", "c=abc"});
  vars->fFromCommandLine();
  feEnvVars = vars;
  // Reading stops at the x, so 0x10 gives 0. Text without a leading digit also gives 0 and not the
  // default of 7.
  EXPECT_EQ(feGetVarInt("a", nullptr, 7), 0);
  EXPECT_EQ(feGetVarInt("b", nullptr, 7), 12);
  EXPECT_EQ(feGetVarInt("c", nullptr, 7), 0);
}

TEST_F(EnvVars, QuotedValuesArePutBackTogetherAndPackedWordsSplit) {
  // The quoted value arrives as two arguments and is joined again with one space; character 149
  // separates two words packed into one argument.
  CommandLine cl({"world=\"my", "levels/w1\"", std::string("a=1") + (char)149 + "b=2"});
  vars->fFromCommandLine();
  EXPECT_STREQ(vars->FindVarVal("world", nullptr), "my levels/w1");
  EXPECT_STREQ(vars->FindVarVal("a", nullptr), "1");
  EXPECT_STREQ(vars->FindVarVal("b", nullptr), "2");
}

TEST_F(EnvVars, OverlongNamesAndArgumentsAreRefused) {
  std::string longName(30, 'n');
  std::string longArg = "x=" + std::string(600, 'v');
  CommandLine cl({longName + "=1", longArg, "ok=1"});
  testing::internal::CaptureStderr();
  vars->fFromCommandLine();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("too long"), std::string::npos);
  // An overlong entry is dropped whole, not stored cut short, and the words after it are still
  // read.
  EXPECT_EQ(vars->FindVar(longName.c_str(), nullptr), nullptr);
  EXPECT_EQ(vars->FindVar("x", nullptr), nullptr);
  EXPECT_STREQ(vars->FindVarVal("ok", nullptr), "1");
}

// Each row lists the words and the full result expected. Against the plain 0x80000204, "nd" adds
// 0x8 and "nex" adds 0x1, while "exclusive=true" outweighs "nex".
TEST(InitInfo, StartUpWordsAndTheirFlags) {
  struct Case {
    std::vector<std::string> words;
    unsigned int heap;
    unsigned int flags;
  } cases[] = {
      {{}, 20480, 0x80000204u},
      {{"initflags=0"}, 20480, 0x80000204u},  // the kernel's flags cannot be set from the command line
      {{"nd"}, 20480, 0x8000020Cu},
      {{"nodebugoutput=0"}, 20480, 0x80000204u},
      {{"hs=4096"}, 4096, 0x80000204u},
      {{"HeapSize=100"}, 100, 0x80000204u},
      {{"nex"}, 20480, 0x80000205u},
      {{"nex", "exclusive=true"}, 20480, 0x80000204u},
      {{"ex=no"}, 20480, 0x80000205u},
  };
  feEnvVars = nullptr;
  // The rows run one after another in the same globals, so each call has to start from the
  // defaults: the row after HeapSize=100 expects 20480 again.
  for (const Case& c : cases) {
    CommandLine cl(c.words);
    GetInitInfoFromCommandLine();
    EXPECT_EQ(feHeapSize, c.heap) << testing::PrintToString(c.words);
    EXPECT_EQ(feInitFlags, c.flags) << testing::PrintToString(c.words);
  }
}

}  // namespace
