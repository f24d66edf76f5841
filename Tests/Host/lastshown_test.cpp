// The screenshot a headless run writes as it ends: the last frame shown within the run's frames, as
// it was presented, whatever is presented after it (a blanked display, the shutdown's own frames) and
// whatever becomes of the buffer it was presented from. Each case is a child process, as the end of a
// run ends its process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/plhost.h"
#include "qfgolden.h"
#include "qftest.h"

namespace {

constexpr int kW = 32, kH = 2;
constexpr size_t kStride = kW * 2;

struct Step {
  bool shown;     // a frame is counted as shown before this present
  int luma;       // the grey the presented frame holds; -1 presents black (no buffer)
  bool scribble;  // the buffer is written over after the present
};

struct Case {
  const char* name;
  u32 budget;  // the run's frames (0: no budget)
  std::vector<Step> steps;
  int expectLuma;
};

const Case kCases[] = {
    {"TheLastPresentIsTheFrameShown", 0, {{true, 60, false}, {true, 120, false}}, 120},
    {"ABlankedDisplayAfterItLeavesIt", 0, {{true, 60, false}, {true, 120, false}, {false, -1, false}}, 120},
    {"TheShutdownsFramesAfterTheBudgetLeaveIt", 2, {{true, 60, false}, {true, 120, false}, {true, 180, false}}, 120},
    {"PresentsWithoutANewFrameLeaveIt", 0, {{true, 60, false}, {false, 180, false}, {false, 200, false}}, 60},
    {"ANewFrameAfterABlankIsTheOne", 0, {{true, 60, false}, {false, -1, false}, {true, 180, false}}, 180},
    {"ItsBufferWrittenOverAfterwardsChangesNothing", 0, {{true, 90, true}, {false, -1, false}}, 90},
    {"ItsBufferWrittenOverWhileStillPresentedChangesNothing", 0, {{true, 90, true}}, 90},
};

// The red (= green = blue) the video output makes of a grey of this luma.
int RgbOf(int luma) {
  const int v = (298 * (luma - 16) + 128) >> 8;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

void Fill(std::vector<u8>& frame, int luma) {
  for (size_t i = 0; i < frame.size(); i += 2) {
    frame[i] = (u8)luma;
    frame[i + 1] = 128;
  }
}

[[noreturn]] void RunChild(const Case& c, const std::string& dir) {
  std::string budget = std::to_string(c.budget);
  const char* args[] = {"lastshown", "--headless", "--out", dir.c_str(), "--frames", budget.c_str(), nullptr};
  int argc = 6;
  if (!PLHostParseCommandLine(&argc, const_cast<char**>(args))) _exit(3);
  std::vector<u8> buffer(kStride * kH);
  for (const Step& s : c.steps) {
    if (s.shown) PLHostFrameShown();
    if (s.luma >= 0) Fill(buffer, s.luma);
    PLHostSetPresentedFrame(s.luma >= 0 ? buffer.data() : nullptr, kStride, kW, kH);
    if (s.scribble) Fill(buffer, 16);
  }
  PLHostExit(0);
}

class HostLastShown : public ::testing::TestWithParam<Case> {};

TEST_P(HostLastShown, TheEndsScreenshotIsTheLastFrameShownAsPresented) {
  const Case& c = GetParam();
  const std::string dir = qftest::MakeTempDir((std::string("lastshown_") + c.name).c_str());
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) RunChild(c, dir);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  qftest::Image png;
  ASSERT_TRUE(qftest::ReadPng(dir + "/screenshot.png", &png));
  ASSERT_EQ(png.width, kW);
  ASSERT_EQ(png.height, kH);
  const u32 grey = (u32)RgbOf(c.expectLuma) * 0x010101u;
  EXPECT_EQ(png.At(0, 0), grey);
  EXPECT_EQ(png.At(kW - 1, kH - 1), grey);
}

INSTANTIATE_TEST_SUITE_P(Table, HostLastShown, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
