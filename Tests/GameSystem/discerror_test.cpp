// Disc errors: the German lines drawn in the ROM font (a whole frame against the image kept under
// golden/; QF_REGEN_GOLDEN=1 writes it afresh), sound and rumble paused until the game runs again, the
// error flags by code, and the languages whose lines are empty.
#include <gtest/gtest.h>

#include <string.h>

#include "../Display/display_support.h"
#include "Game/CGlobalData.h"
#include "Game/SystemEventCallbacks.h"
#include "bKernel/file.h"
#include "qfgolden.h"
#include "qfstreamrecorder.h"
#include "qfscriptcalllog.h"

namespace {

// Drives the disc error callback with codes 1 to 5 and checks the drawn frame, the error flags,
// and the music that pauses on an error and restarts on the update after it. The callback works
// through global state, so the fixture resets the global data, plugs in its own music handler and
// picks German. The line tables are tested without the fixture, as they take the language as an
// argument.
class DiscError : public dtest::Display {
 protected:
  void SetUp() override {
    dtest::Display::SetUp();
    g_globalData = CGlobalData();
    // This must follow the reset of the global data, which would wipe the pointer.
    g_globalData.m_pxMusicHandler = &music;
    bLanguage = BLANGUAGEID_D;
  }
  void TearDown() override {
    // The handler dies with the fixture, so the global must not keep its address.
    g_globalData.m_pxMusicHandler = nullptr;
    bLanguage = BLANGUAGEID_UK;
    dtest::Display::TearDown();
  }
  CMusicHandler music;
};

}  // namespace

TEST_F(DiscError, TheCoverOpenDrawsTheGermanLinesInYellowOnBlack) {
  // The error code travels as the first byte of the parameter block.
  const char params[2] = {1, 0};
  DiskErrorCallback("_DiskError", params, nullptr, nullptr);
  qftest::ExpectScreenshotGolden("GameSystem", "disc_error_cover_open_d", dir_);
}

TEST_F(DiscError, SoundPausesOnceAndResumesWhenTheGameRunsAgain) {
  qftest::RecordingStreamHandler streams;
  feStreamHandler = &streams;
  auto count = [](const char* call) {
    int n = 0;
    // Counts log entries that contain the text, so a call can be matched by its beginning alone.
    for (const std::string& c : g_scriptCallLog.calls) n += c.find(call) != std::string::npos;
    return n;
  };
  const struct {
    int code;
    unsigned int fatal, coverOpen;
  } rows[] = {{1, 0, 1}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}};
  for (const auto& r : rows) {
    const char params[2] = {(char)r.code, 0};
    // Clearing the log for each code keeps the counts below from adding up over the rounds.
    g_scriptCallLog.calls.clear();
    music.m_unCurrentTrackCRC = 0x1234u;  // a track is playing
    for (int i = 0; i < 3; ++i) DiskErrorCallback("_DiskError", params, nullptr, nullptr);  // raised over and over
    EXPECT_EQ(count("PauseStreamGroup(music)"), 1) << "code " << r.code;
    EXPECT_EQ(music.m_boPaused, 1) << "code " << r.code;
    EXPECT_EQ(g_globalData.m_xErrorFlags.boDiskErrorDetected, 1u) << "code " << r.code;
    EXPECT_EQ(g_globalData.m_xErrorFlags.boFatalErrorDetected, r.fatal) << "code " << r.code;
    EXPECT_EQ(g_globalData.m_xErrorFlags.boCoverOpenDetected, r.coverOpen) << "code " << r.code;
    EXPECT_NE(g_globalData.m_nDiskErrorStoppingSoftResetTimeStart, 0u) << "code " << r.code;
    // Stands for the game running again: it restarts the track and clears the flags, which lets
    // the next code start from a clean state.
    DiskErrorUpdate();
    EXPECT_EQ(count("PlayStream(00001234"), 1) << "the track starts again, code " << r.code;
    EXPECT_EQ(g_globalData.m_xErrorFlags.allFlags, 0u) << "code " << r.code;
    EXPECT_NE(g_globalData.m_nDiskErrorStoppingSoftResetTimeStart, 0u) << "the soft reset stays refused for a while";
  }
  // The recorder is a local, so the global is cleared before it goes out of scope.
  feStreamHandler = nullptr;
}

TEST(DiscErrorLines, EachLanguageHasItsTableAndUnknownCodesNone) {
  // The literal is split because a hex escape takes in every hex digit after it, and the two f's
  // would be read as part of \xF6.
  EXPECT_STREQ(DiskErrorLines(BLANGUAGEID_D, 1)[0], "Der Disc-Deckel ist ge\xF6" "ffnet. Bitte den Disc-Deckel");
  EXPECT_STREQ(DiskErrorLines(BLANGUAGEID_D, 1)[2], "");
  EXPECT_STREQ(DiskErrorLines(BLANGUAGEID_UK, 4)[2], "information.");
  EXPECT_STREQ(DiskErrorLines(BLANGUAGEID_US, 2)[0], "Please insert the Quillfin Frondtail:") << "other languages: English";
  EXPECT_STREQ(DiskErrorLines(BLANGUAGEID_NL, 2)[1], "Lantaarnhaven.");
  for (int line = 0; line < 3; ++line) EXPECT_STREQ(DiskErrorLines(BLANGUAGEID_E, 5)[line], "") << "Spanish: empty";
  // Codes run from 1 to 5; outside them the result is null, so a caller has to test it before
  // indexing a line.
  EXPECT_EQ(DiskErrorLines(BLANGUAGEID_D, 0), nullptr);
  EXPECT_EQ(DiskErrorLines(BLANGUAGEID_D, 6), nullptr);
}
