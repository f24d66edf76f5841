/*
 * Drives the kernel's debug output and checks what arrives on stderr or in a file in a temporary
 * directory. The verbose level, the current stream and the start-up flags are globals that outlive
 * a test, so the set-up selects the default stream and empties the level stack, and tests that
 * change other settings put them back. A stream has to be selected before a print reaches it, and
 * deselected before its storage goes away.
 */
#include <gtest/gtest.h>

#include <string>

#include "bKernel/debug.h"
#include "bKernel/kernel.h"
#include "qftest.h"

namespace {

// Captures what reaches the platform report (stderr) while a block runs.
template <typename Fn>
std::string Reported(Fn fn) {
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

class Debug : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    bkSetDebugStream(nullptr);
    bVerboseStackSize = 0;
  }
};

TEST_F(Debug, LevelsBelowAssertsWarnButStillSet) {
  // The level is below BDVERBOSE_ASSERTS, so a warning is printed, but the call must still store
  // all three values.
  std::string out = Reported([] { bkSetVerboseLevel(BDVERBOSE_ERRORS, 0x3, 7); });
  EXPECT_NE(out.find("*WARNING* bkSetVerboseLevel: Setting level < BDVERBOSE_ASSERTS could cause problems\n"),
            std::string::npos);
  EXPECT_EQ(bVerboseLevel, BDVERBOSE_ERRORS);
  EXPECT_EQ(bVerboseModule, 0x3u);
  EXPECT_EQ(bVerboseFlags, 7u);
  out = Reported([] { bkSetVerboseLevel(BDVERBOSE_ASSERTS, 0xFFFFFFFF, 1); });
  EXPECT_EQ(out, "");
}

TEST_F(Debug, PushAndPopRestoreTheSettingExactly) {
  bkSetVerboseLevel(BDVERBOSE_MESSAGES, 0xF0F0, 3);
  // The warning carries bkSetVerboseLevel's name because a push sets the new level through that
  // call.
  std::string out = Reported([] { bkPushVerboseLevel(BDVERBOSE_NONE, 1, 0); });
  EXPECT_NE(out.find("*WARNING* bkSetVerboseLevel"), std::string::npos);
  EXPECT_EQ(bVerboseLevel, BDVERBOSE_NONE);
  bkPushVerboseLevel(BDVERBOSE_ALL, 2, 2);
  // The pushes are nested, so the first pop uncovers NONE and the second the MESSAGES setting with
  // its module mask and flags.
  bkPopVerboseLevel();
  EXPECT_EQ(bVerboseLevel, BDVERBOSE_NONE);
  bkPopVerboseLevel();
  EXPECT_EQ(bVerboseLevel, BDVERBOSE_MESSAGES);
  EXPECT_EQ(bVerboseModule, 0xF0F0u);
  EXPECT_EQ(bVerboseFlags, 3u);
  EXPECT_EQ(bVerboseStackSize, 0);
}

TEST_F(Debug, TheLogDoesNotFilterByLevel) {
  bkSetVerboseLevel(BDVERBOSE_NONE, 0, 0);
  std::string out = Reported([] { bkPrintf("still %d\n", 42); });
  EXPECT_EQ(out, "still 42\n");
  bkSetVerboseLevel(BDVERBOSE_MESSAGES, 0xFFFFFFFF, 1);
}

TEST_F(Debug, OverlongMessagesAreCutToTheBuffer) {
  std::string big(5000, 'x');
  std::string out = Reported([&] { bkPrintf("%s", big.c_str()); });
  // 5000 characters are cut to one less than the buffer, whose last byte holds the terminator.
  EXPECT_EQ(out.size(), (size_t)BDEBUG_BUFFER_SIZE - 1);
}

TEST_F(Debug, TimeStampPrefix) {
  PLClockSetVirtual(1);
  // Year, month, day, then the time: 2004, 3, 5 must print as 05/03/04, day first and with two
  // digits each.
  PLHostSetCalendar(2004, 3, 5, 9, 7, 2);
  _TBDebugStream s;
  bkCreateDebugStream(&s, nullptr, BDEBUGSTREAM_REPORT | BDEBUGSTREAM_TIMESTAMP);
  bkSetDebugStream(&s);
  std::string out = Reported([] { bkPrintf("hello\n"); });
  // The stream is a local, so it must be deselected before the test returns, or later prints would
  // go through a dead pointer.
  bkSetDebugStream(nullptr);
  EXPECT_EQ(out, "05/03/04 09:07:02 hello\n");
}

TEST_F(Debug, StreamToAHostFile) {
  std::string dir = qftest::MakeTempDir("debug");
  PLHostSetOutputDir(dir.c_str());
  _TBDebugStream* s = bkCreateDebugStream(nullptr, "stream.txt", 0);
  ASSERT_NE(s, nullptr);
  // Passing null made the call allocate the stream itself, and the flag records that.
  EXPECT_TRUE(s->flags & BDEBUGSTREAM_ALLOCATED);
  bkSetDebugStream(s);
  bkPrintf("line one\n");
  bkDeleteDebugStream(s);  // deleting the current stream selects the default one
  EXPECT_EQ(bCurrentDebugStream, &bDefaultDebugStream);
  EXPECT_EQ(qftest::ReadFile(dir + "/stream.txt"), "line one\n");
}

TEST_F(Debug, AFileThatCannotBeCreatedCostsOnlyTheFile) {
  _TBDebugStream s;
  std::string out = Reported([&] { EXPECT_EQ(bkCreateDebugStream(&s, "../outside.txt", BDEBUGSTREAM_REPORT), nullptr); });
  EXPECT_NE(out.find("Unable to create: ../outside.txt"), std::string::npos);
  // The call returns null, but the caller's stream is still filled in: no file, and the report
  // flag kept.
  EXPECT_EQ(s.fp, -1);
  EXPECT_EQ(s.flags, (unsigned)BDEBUGSTREAM_REPORT);
}

TEST_F(Debug, SafeStrings) {
  unsigned char data[40];
  for (int i = 0; i < 40; ++i) data[i] = (unsigned char)('A' + i % 26);
  data[1] = '\t';
  data[2] = '\n';
  data[3] = 0;
  char out[32];
  // 31 characters and the terminator fill the 32 bytes, so the last 9 of the 40 are dropped.
  EXPECT_EQ(strlen(bkDataToSafeString(data, 40, out, 32)), 31u);
  // Tab, newline and zero each become a dot, so a zero byte does not end the text early.
  EXPECT_EQ(std::string(out, 4), "A...");
  EXPECT_STREQ(bkDataToSafeString(data, 40, out, 1), "");
  EXPECT_STREQ(bkDataToSafeString(data, 0, out, 32), "");
  EXPECT_STREQ(bkDataToSafeString(nullptr, 10, out, 32), "");
}

// The default stream's set-up follows the kernel's start-up flags.
TEST_F(Debug, StartUpFlagsChooseTheOutputs) {
  std::string dir = qftest::MakeTempDir("debugflags");
  PLHostSetOutputDir(dir.c_str());
  struct Case {
    unsigned int flags;
    bool report;
    bool file;
  } cases[] = {{0, true, true}, {0x8, false, false}, {0x100, true, false}, {0x300, true, false}};
  for (const Case& c : cases) {
    // Removes the log of the case before, whose probe line would otherwise be found in a case that
    // writes no file.
    unlink((dir + "/debugLog.txt").c_str());
    bBkInitFlags = c.flags;
    std::string out = Reported([] {
      bInitDebug();
      bkPrintf("probe\n");
      bShutdownDebug();
    });
    EXPECT_EQ(out.find("probe") != std::string::npos, c.report) << c.flags;
    EXPECT_EQ(qftest::ReadFile(dir + "/debugLog.txt").find("probe") != std::string::npos, c.file) << c.flags;
  }
  // Puts back the start-up flags and the default stream's report output, which the last case's
  // set-up and shutdown may have changed and later tests print through.
  bBkInitFlags = 0;
  bDefaultDebugStream.flags = BDEBUGSTREAM_REPORT;
}

TEST_F(Debug, BannerOpensTheLog) {
  std::string dir = qftest::MakeTempDir("banner");
  PLHostSetOutputDir(dir.c_str());
  bBkInitFlags = 0;
  Reported([] {
    bInitDebug();
    bShutdownDebug();
  });
  std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  const std::string rule(41, '-');
  // rfind with position 0 matches only at the very start, so nothing may be logged ahead of the
  // banner.
  ASSERT_EQ(log.rfind("\n" + rule + "\n", 0), 0u) << log;
  EXPECT_NE(log.find("  Corvid 125.0.201 \n" + rule + "\nCurrent time is "), std::string::npos) << log;
}

}  // namespace
