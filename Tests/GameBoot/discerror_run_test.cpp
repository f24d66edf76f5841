// Disc errors in the running program, the drive put into its error states by the host's --drive
// option: during the logo movies each of the five errors draws its German lines (the frames kept
// under golden/, the cover's the same image as the in-process one under GameSystem/golden/) and the
// boot goes on once the drive is fine; during a level the cover open silences the sound until it is
// closed, and two runs, the second on a hostile host, are the same.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qfgolden.h"
#include "qftest.h"

namespace {

struct DriveRun {
  int status;
  std::string log, err, dir;
};

DriveRun RunWithDrive(const std::string& tag, int frames, const std::string& extra, const std::string& env = "") {
  DriveRun r;
  r.dir = qftest::MakeTempDir(tag.c_str());
  std::ofstream(r.dir + "/input.txt") << "150-160 A\n";  // past the health screen
  const std::string cmd = "timeout 3000 " + env + " " + std::string(QF_GAME_EXE) + " --headless --out " + r.dir +
                          " --disc " + QF_BINARY_DIR + "/disc --frames " + std::to_string(frames) + " --input " +
                          r.dir + "/input.txt " + extra + " >/dev/null 2>" + r.dir + "/stderr.txt";
  r.status = qftest::Run(cmd);
  r.log = qftest::ReadFile(r.dir + "/debugLog.txt");
  r.err = qftest::ReadFile(r.dir + "/stderr.txt");
  return r;
}

/// Every line of the log but those naming the run's folder or the time of day.
std::string StableLog(const DriveRun& r) {
  std::istringstream in(r.log);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find(r.dir) == std::string::npos && line.find("Current time is") == std::string::npos) out += line + "\n";
  return out;
}

/// The 16-bit stereo samples of the run's WAV capture and its rate; empty when it is not one.
std::vector<int16_t> WavSamples(const std::string& bytes, int* rate) {
  std::vector<int16_t> out;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size;
    memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "fmt ") == 0 && at + 16 <= bytes.size()) memcpy(rate, bytes.data() + at + 12, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      out.resize(n);
      memcpy(out.data(), bytes.data() + at + 8, n * 2);
      break;
    }
    at += 8 + size;
  }
  return out;
}

/// The silent stretches (tenths of a second with no sample above a whisper) that follow the first
/// sound of the capture, each as its length in seconds.
std::vector<double> SilencesAfterTheFirstSound(const std::vector<int16_t>& s, int rate) {
  const size_t block = (size_t)rate / 10 * 2;
  std::vector<double> gaps;
  bool heard = false;
  double gap = 0;
  for (size_t at = 0; at + block <= s.size(); at += block) {
    int peak = 0;
    for (size_t i = at; i < at + block; ++i) peak = std::max(peak, abs((int)s[i]));
    const bool silent = peak < 8;
    if (!silent) {
      if (heard && gap > 0) gaps.push_back(gap);
      heard = true;
      gap = 0;
    } else if (heard) {
      gap += 0.1;
    }
  }
  return gaps;
}

}  // namespace

TEST(DiscErrorRun, EachErrorDuringTheLogoMoviesDrawsItsLinesAndTheBootGoesOnOnceTheDriveIsFine) {
  // The first logo movie plays from about frame 550: each error holds the drive for ten frames.
  const DriveRun r = RunWithDrive("drive_boot", 1100,
                                  "--drive 560=cover-open,570=ok,580=no-disc,590=ok,600=wrong-disc,610=ok,620=retry,"
                                  "630=ok,640=fatal,650=ok --shots 565,585,605,625,645");
  ASSERT_EQ(r.status, 0) << r.err;
  const struct {
    int code;
    const char* shot;
    const char* area;
    const char* golden;
  } rows[] = {
      {1, "frame_00565", "GameSystem", "disc_error_cover_open_d"},  // the frame the in-process test draws
      {2, "frame_00585", "GameBoot", "drive_no_disc_d"},
      {3, "frame_00605", "GameBoot", "drive_wrong_disc_d"},
      {4, "frame_00625", "GameBoot", "drive_cannot_read_d"},
      {5, "frame_00645", "GameBoot", "drive_fatal_d"},
  };
  size_t at = r.log.find("CGlobalData: pushing Videos\n");
  ASSERT_NE(at, std::string::npos) << r.log;
  for (const auto& row : rows) {
    qftest::Image got;
    ASSERT_TRUE(qftest::ReadPng(r.dir + "/" + row.shot + ".png", &got)) << row.shot;
    qftest::ExpectGolden(got, row.area, row.golden, r.dir + "/" + row.shot + ".png");
    // Paused once as the error is seen, resumed once the game runs again.
    const std::string paused = "DiskErrorCallback: disc error " + std::to_string(row.code) + ": sound and rumble paused\n";
    at = r.log.find(paused, at);
    ASSERT_NE(at, std::string::npos) << "code " << row.code << "\n" << r.log;
    const size_t resumed = r.log.find("DiskErrorUpdate: the disc error is over: sound resumed\n", at);
    ASSERT_NE(resumed, std::string::npos) << "code " << row.code;
    EXPECT_EQ(r.log.find("DiskErrorCallback", at + paused.size()) > resumed, true) << "code " << row.code;
    at = resumed;
  }
  EXPECT_NE(r.log.find("CGameMode_FullFrontEnd: faded in, the front end is active\n", at), std::string::npos);
}

TEST(DiscErrorRun, TheCoverOpenDuringALevelSilencesItUntilClosedTheSameOnEveryRun) {
  // The audio world under the front end's music; the cover open for 40 frames (0.8 s).
  const std::string extra = "--drive 1300=cover-open,1340=ok --shots 1320 --wav run.wav world=lv/audioworld";
  const DriveRun first = RunWithDrive("drive_level", 1500, extra, "env -u PL_TEST_DELAYS");
  const DriveRun second = RunWithDrive("drive_level", 1500, extra, "env PL_TEST_DELAYS=5");
  for (const DriveRun* r : {&first, &second}) {
    ASSERT_EQ(r->status, 0) << r->err;
    qftest::Image got;
    ASSERT_TRUE(qftest::ReadPng(r->dir + "/frame_01320.png", &got));
    qftest::ExpectGolden(got, "GameSystem", "disc_error_cover_open_d", r->dir + "/frame_01320.png");
  }
  EXPECT_NE(first.log.find("DiskErrorCallback: disc error 1: sound and rumble paused\n"), std::string::npos);
  EXPECT_EQ(StableLog(first), StableLog(second));
  const std::string wav = qftest::ReadFile(first.dir + "/run.wav");
  EXPECT_EQ(wav, qftest::ReadFile(second.dir + "/run.wav")) << "the two captures differ";
  int rate = 0;
  const std::vector<int16_t> samples = WavSamples(wav, &rate);
  ASSERT_GT(rate, 0);
  // Between the sound of the logo movies and the front end's music the boot is quiet for seconds; the
  // only short silence is the cover's, after which the music starts again.
  std::vector<double> shortGaps;
  for (double gap : SilencesAfterTheFirstSound(samples, rate))
    if (gap < 2.0) shortGaps.push_back(gap);
  ASSERT_EQ(shortGaps.size(), 1u);
  EXPECT_NEAR(shortGaps[0], 0.8, 0.25);
}
