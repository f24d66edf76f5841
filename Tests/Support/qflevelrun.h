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

}  // namespace qftest
