// One headless run of the executable on the built sample disc from a start world (given as
// "world=lv/NAME"): the boot screens passed with A, the run's debug log and the frames asked for as
// screenshots. The end-to-end tests of the sample levels compare two such runs and their goldens.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "qfgolden.h"
#include "qftest.h"

namespace qftest {

struct LevelRun {
  std::string dir, log;  // the log begins "the run failed: " and its stderr when the run failed
  std::vector<Image> shots;
};

/// The pad script presses A on the health screen; `moreInput` adds lines of its own (the player's);
/// `extra` adds host options for the run (a "--wav FILE" capture).
inline LevelRun RunLevel(const std::string& dir, const std::string& startWorld, int frames, const std::vector<int>& shots,
                         const std::string& moreInput = "", const std::string& extra = "") {
  LevelRun r;
  r.dir = dir;
  {
    std::ofstream f(dir + "/input.txt");
    f << "150-160 A\n" << moreInput;
  }
  std::string list;
  for (int s : shots) list += (list.empty() ? "" : ",") + std::to_string(s);
  // A loaded machine (every test side by side under the sanitizers) may take minutes over the run.
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(frames) + " --input " + dir +
                          "/input.txt --shots " + list + (extra.empty() ? "" : " " + extra) + " world=" + startWorld + " >" + dir + "/stdout.txt 2>" + dir +
                          "/stderr.txt";
  if (Run(cmd) != 0) r.log = "the run failed: " + ReadFile(dir + "/stderr.txt");
  r.log += ReadFile(dir + "/debugLog.txt");
  r.shots.resize(shots.size());
  for (size_t i = 0; i < shots.size(); ++i) ReadPng(dir + ShotFile(shots[i]), &r.shots[i]);
  return r;
}

/// The pixels of the health pickup's red block in a frame of a level on the playground's scenery:
/// nothing else there is that red.
inline int HealthPickupPixels(const Image& image) {
  int n = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    n += image.rgb[i] > 160 && image.rgb[i + 1] < 70 && image.rgb[i + 2] < 90;
  return n;
}

/// Whether each line stands in the log after the one before it; the first missing or out of order
/// fails, with the log.
inline ::testing::AssertionResult LinesInOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t p = log.find(line, at);
    if (p == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << line << "\n" << log;
    at = p + 1;
  }
  return ::testing::AssertionSuccess();
}

/// The run's log holds none of the lines that say the level `world` or the run went wrong, nor any of
/// `more`.
inline void ExpectNoLevelErrors(const LevelRun& run, const std::string& world, std::vector<std::string> more = {}) {
  for (const char* bad : {"the run failed", "DUBIOUS", "refused", "ERROR", "WARNING", "unknown entity class", "no room"})
    more.push_back(bad);
  more.push_back("'" + world + "' failed");
  for (const std::string& bad : more) EXPECT_EQ(run.log.find(bad), std::string::npos) << bad << "\n" << run.log;
}

/// Two runs of one script alike: the same log and the same frames, each frame taken; no two frames of
/// the first run alike (something moved between them); each frame as its golden in `area`.
inline void ExpectRunsAlikeWithGoldens(const LevelRun& first, const LevelRun& second, const std::vector<int>& shots,
                                       const char* const* names, const std::string& area) {
  EXPECT_EQ(LogLinesOfRun(first.log, first.dir), LogLinesOfRun(second.log, second.dir)) << "the same log in both runs";
  for (size_t i = 0; i < shots.size(); ++i) {
    if (first.shots[i].width <= 0) {
      ADD_FAILURE() << names[i] << ": no frame";
      return;
    }
    EXPECT_EQ(first.shots[i].rgb, second.shots[i].rgb) << names[i] << ": the same frame in both runs";
  }
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_NE(first.shots[i].rgb, first.shots[j].rgb) << names[i] << " " << names[j];
  for (size_t i = 0; i < shots.size(); ++i) ExpectGolden(first.shots[i], area, names[i], first.dir + ShotFile(shots[i]));
}

}  // namespace qftest
