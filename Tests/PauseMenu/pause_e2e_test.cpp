// End to end on the executable: the pause menu over a running level. On the playground ("lv\play")
// START opens the pause page over the frozen level; the player goes to the options, the audio page,
// turns the music down two steps, backs out to the pause page and continues; pauses again, asks to
// quit and answers NO (the pause page comes back), asks again and answers YES, and the level fades out
// to the front end. On the countdown level ("lv\countdown") the 3-2-1-GO countdown starts, START
// interrupts it at one and a half seconds, and continuing brings it back where it was. The log shows
// the pages in order; the frames of the pages and of the countdown are kept as goldens
// (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs give the
// same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

std::string Page(int page) { return "PauseMenu: page " + std::to_string(page) + " opened"; }

// The playground's first update comes at about frame 1425 of a run; the pad script follows it. The
// d-pad moves through a page's items, A chooses, B goes back.
const char* const kPauseInput =
    "1500-1502 START\n"                                      // the pause page
    "1560-1561 DOWN\n1575-1576 A\n"                          // options
    "1590-1591 DOWN\n1605-1606 DOWN\n1620-1621 A\n"          // audio
    "1635-1636 LEFT\n1650-1651 LEFT\n"                       // the music down two steps
    "1670-1671 B\n1685-1686 B\n"                             // back to the options, to the pause page
    "1700-1701 A\n"                                          // continue
    "1760-1762 START\n"                                      // paused again
    "1780-1781 DOWN\n1795-1796 DOWN\n1810-1811 DOWN\n1825-1826 A\n"  // quit: the question
    "1875-1876 A\n"                                          // NO, its default
    "1900-1901 DOWN\n1915-1916 DOWN\n1930-1931 DOWN\n1945-1946 A\n"  // quit again
    "1960-1961 UP\n1975-1976 A\n";                           // YES
constexpr int kPausePage = 1545, kAudioPage = 1660, kQuestion = 1860;
constexpr int kPauseFrames = 2150;

// The countdown starts 30 frames into the level and runs three seconds; START comes one and a half
// seconds into it, and A continues.
const char* const kCountdownInput =
    "1545-1547 START\n"
    "1600-1601 A\n";
constexpr int kCounting = 1500, kPausedCount = 1560, kResumedCount = 1640;
constexpr int kCountdownFrames = 1800;

}  // namespace

TEST(PauseMenuRun, ThePausePageItsOptionsAndTheQuitQuestionOverThePlaygroundAlikeInTwoRuns) {
  const std::vector<int> shots = {kPausePage, kAudioPage, kQuestion};
  const char* const names[3] = {"pause_page", "pause_audio", "pause_quit_question"};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("pause"), "lv/play", kPauseFrames, shots, kPauseInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("pause"), "lv/play", kPauseFrames, shots, kPauseInput);
  const std::vector<std::string> lines = {"world 'playground': SUCCESS",
                                          Page(0),   // START
                                          Page(1),   // options
                                          Page(12),  // audio
                                          Page(1),   // back
                                          Page(0),   // back again
                                          Page(0),   // paused again after continuing
                                          Page(16),  // the quit question
                                          Page(0),   // NO
                                          Page(16),
                                          "playground unloading",  // YES: out to the front end
                                          "CGameMode_FullFrontEnd: faded in, the front end is active",
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  qftest::ExpectNoLevelErrors(first, "playground");
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "PauseMenu");
}

TEST(PauseMenuRun, ACountdownInterruptedByThePausePageComesBackWhereItWasAlikeInTwoRuns) {
  const std::vector<int> shots = {kCounting, kPausedCount, kResumedCount};
  const char* const names[3] = {"countdown_three", "countdown_paused", "countdown_resumed"};
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("countdown"), "lv/countdown", kCountdownFrames, shots, kCountdownInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("countdown"), "lv/countdown", kCountdownFrames, shots, kCountdownInput);
  const std::vector<std::string> lines = {"world 'countdownworld': SUCCESS", Page(10), Page(0), Page(10),
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // The countdown comes back once, not opened afresh: no third countdown page.
  const size_t resumed = first.log.find(Page(10), first.log.find(Page(0), first.log.find(Page(10))));
  EXPECT_EQ(first.log.find(Page(10), resumed + 1), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "countdownworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "PauseMenu");
}
