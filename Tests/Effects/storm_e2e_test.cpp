// End to end on the executable: the start world "lv\storm" starts the thunderstorm's world, where a
// director switches on a lightning sky whose flashes are all big, a camp fire and a backdrop fire, a
// glowing lamp, a spinning blade's swipe, target points over a button and two hangings, and later
// removes the button. The sky's flashes come from the game's shared random numbers, so the frames they
// fall on move whenever other code draws numbers in another order: the first run writes every frame
// of the level, and the test finds the big flashes there, each a stretch of frames with the floor
// dark (the flash holds the level's lighting rig and its ambient colour) between lit frames, one for
// each time the sky logs that it gives the level's lighting back. From them it takes the frames kept
// as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them): the fires at
// full strength before the first flash, the middle of that flash, the swipe behind the spinning blade
// after it, and the button gone with its markers. A second run writes only every third frame and the
// golden ones: its frames and its log are the first run's (a screenshot changes nothing drawn).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelStorm.h"

namespace {

// The level's first update comes at about frame 1424 of a run (the boot and the start world take as
// long in every run); the game steps at 50 frames a second.
constexpr int kLevelFirstFrame = 1424;
constexpr int kFirstShot = kLevelFirstFrame - 4;
constexpr int kPressed = kLevelFirstFrame + qftools::kSampleStormPressFrame;  // the button goes about then
constexpr int kFrames = kPressed + 76;
enum Shot { kFires, kFlash, kSwipe, kGone, kShotCount };
const char* const kNames[kShotCount] = {"storm_fires", "storm_flash", "storm_swipe", "storm_pressed"};

/// A part of the frame.
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kGround = {250, 330, 350, 400};  // the floor between the fires
constexpr Box kButton = {360, 400, 430, 460};  // the button's front

/// The mean of the part's channels summed (0 to 765).
long long Brightness(const qftest::Image& a, const Box& box) {
  long long n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned int c = a.At(x, y);
      n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    }
  return n / ((box.x1 - box.x0) * (box.y1 - box.y0));
}

/// The pixels of the part that differ between the two frames.
int Differing(const qftest::Image& a, const qftest::Image& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

/// A run writing the frames given; the frames stay in the run's folder (they are many), read when
/// they are needed.
struct StormRun {
  std::string dir, log;
  bool ran = false;
};
StormRun RunStorm(const std::vector<int>& shots) {
  StormRun r;
  r.dir = qftest::MakeTempDir("storm");
  {
    std::ofstream f(r.dir + "/input.txt");
    f << "150-160 A\n";
  }
  std::string list;
  for (int s : shots) list += (list.empty() ? "" : ",") + std::to_string(s);
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + r.dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(kFrames) + " --input " + r.dir +
                          "/input.txt --shots " + list + " world=lv/storm >" + r.dir + "/stdout.txt 2>" + r.dir +
                          "/stderr.txt";
  r.ran = qftest::Run(cmd) == 0;
  if (!r.ran) r.log = "the run failed: " + qftest::ReadFile(r.dir + "/stderr.txt");
  r.log += qftest::ReadFile(r.dir + "/debugLog.txt");
  return r;
}
qftest::Image Frame(const StormRun& r, int frame) {
  qftest::Image a;
  qftest::ReadPng(r.dir + qftest::ShotFile(frame), &a);
  return a;
}

/// How many times the text stands in the log.
int Count(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(StormWorld, FiresGlowsSwipeMarkersAndBigFlashesUnderTheLightningSkyAndTwoRunsLookAlike) {
  std::vector<int> every;
  for (int f = kFirstShot; f <= kFrames; ++f) every.push_back(f);
  const StormRun first = RunStorm(every);
  ASSERT_TRUE(first.ran) << first.log;
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'stormworld' path ''",
                                               "world 'stormworld': SUCCESS"}));
  qftest::ExpectNoLevelErrors({first.dir, first.log, {}}, "stormworld");

  // The floor's brightness in every frame; the level lit as it is between flashes is the brightest.
  std::vector<long long> floor;
  long long lit = 0;
  for (int f : every) {
    const qftest::Image a = Frame(first, f);
    ASSERT_GT(a.width, 0) << "frame " << f;
    floor.push_back(Brightness(a, kGround));
    lit = std::max(lit, floor.back());
  }
  ASSERT_GT(lit, 200) << "the floor is lit between flashes";
  auto calm = [&](size_t i) { return floor[i] >= lit - lit / 20; };
  auto dark = [&](size_t i) { return floor[i] < lit / 4; };

  // The big flashes: stretches of dark floor between lit frames (the level fading in is not one).
  struct Hold {
    size_t from, to;  // the first dark frame, the first lit one after
  };
  std::vector<Hold> holds;
  bool seenCalm = false;
  for (size_t i = 0; i < every.size(); ++i) {
    if (calm(i) && !holds.empty() && holds.back().to == 0) holds.back().to = i;
    if (dark(i) && i > 0 && calm(i - 1) && seenCalm) holds.push_back({i, 0});
    seenCalm = seenCalm || calm(i);
  }
  if (!holds.empty() && holds.back().to == 0) holds.pop_back();  // still held when the run ends
  const int givenBack = Count(first.log, "gives the level's lighting back");
  EXPECT_EQ((int)holds.size(), givenBack) << "a dark stretch for each big flash the sky ends";
  EXPECT_GE(Count(first.log, "takes the level's lighting for a big flash"), givenBack);
  ASSERT_GE(holds.size(), 1u) << "a big flash within the level's " << kFrames - kLevelFirstFrame << " frames";
  for (const Hold& h : holds) {
    for (size_t i = h.from; i < h.to; ++i)
      EXPECT_TRUE(dark(i)) << "frame " << every[i] << ": the floor dark while the flash holds the lighting";
    // Given back as it was: the floor as bright as before the flash (its fires flicker a little).
    EXPECT_NEAR(floor[h.to], floor[h.from - 1], lit / 20) << "frame " << every[h.to] << ": the level's lighting back";
  }

  // The golden frames follow the first flash.
  auto calmFrom = [&](int i, int step) {
    for (; i >= 0 && i < (int)every.size(); i += step)
      if (calm((size_t)i)) return every[(size_t)i];
    return 0;
  };
  const Hold& big = holds.front();
  int shots[kShotCount] = {};
  shots[kFires] = calmFrom((int)big.from - 5, -1);
  shots[kFlash] = every[(big.from + big.to) / 2];
  shots[kSwipe] = calmFrom((int)big.to + 8, 1);
  shots[kGone] = calmFrom((int)every.size() - 1, -1);
  ASSERT_GT(shots[kFires], kLevelFirstFrame + 20) << "the fires grown before the first flash";
  ASSERT_GT(shots[kSwipe], 0);
  ASSERT_LT(shots[kSwipe], kPressed) << "the first flash over before the button goes";
  ASSERT_GT(shots[kGone], kPressed + 20) << "the button gone";
  std::vector<qftest::Image> kept;
  for (int s : shots) kept.push_back(Frame(first, s));
  // The pressed button is gone and its markers with it: the floor shows where it stood.
  EXPECT_GT(Differing(kept[kGone], kept[kSwipe], kButton), (kButton.x1 - kButton.x0) * (kButton.y1 - kButton.y0) / 2)
      << "the button and its markers gone";

  // The second run: every third frame and the golden ones, alike the first run's.
  std::vector<int> some;
  for (int f = kFirstShot; f <= kFrames; f += 3) some.push_back(f);
  for (int s : shots)
    if ((s - kFirstShot) % 3) some.push_back(s);
  std::sort(some.begin(), some.end());
  const StormRun second = RunStorm(some);
  ASSERT_TRUE(second.ran) << second.log;
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, first.dir), qftest::LogLinesOfRun(second.log, second.dir))
      << "the same log in both runs";
  for (int f : some) EXPECT_EQ(Frame(first, f).rgb, Frame(second, f).rgb) << "frame " << f << " alike in both runs";
  for (int i = 0; i < kShotCount; ++i)
    for (int j = i + 1; j < kShotCount; ++j) EXPECT_NE(kept[i].rgb, kept[j].rgb) << kNames[i] << " " << kNames[j];
  for (int i = 0; i < kShotCount; ++i)
    qftest::ExpectGolden(kept[i], "Effects", kNames[i], first.dir + qftest::ShotFile(shots[i]));
}
