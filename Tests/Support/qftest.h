// Helpers shared by the test programs: a fresh engine heap, a scratch output folder, files read back.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "host/plhost.h"
#include "host/plpad.h"

namespace qftest {

/// The scratch folders this test program made. They go when the program ends with no test failed; a
/// failed test's folders stay for a look, and QF_KEEP_TEMP keeps them all. Only the process that made
/// them removes them: a death test's child ends through the same destructors.
struct ScratchFolders {
  pid_t owner = getpid();
  std::vector<std::string> dirs;
  ~ScratchFolders() {
    if (getpid() != owner || getenv("QF_KEEP_TEMP") || testing::UnitTest::GetInstance()->Failed()) return;
    for (const std::string& dir : dirs) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
};

inline ScratchFolders& Scratch() {
  static ScratchFolders folders;
  return folders;
}

/// A new empty folder under the build's temporary area.
inline std::string MakeTempDir(const char* tag) {
  std::string pattern = std::string("/tmp/qf_") + tag + "_XXXXXX";
  char* dir = mkdtemp(pattern.data());
  if (!dir) return std::string("/tmp");
  Scratch().dirs.push_back(dir);
  return std::string(dir);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

/// Starts the engine heap over the arena's first `size` bytes (or restarts it), with the CRC table.
inline void StartHeap(unsigned int size = 8u * 1024u * 1024u) {
  bInitCRCTable();
  if (bHeap.heapSize) bShutdownHeap();
  bInitHeap(nullptr, size);
}

/// Makes the host headless whatever the environment (the pads follow scripts, never a window's
/// keyboard) and clears the pads' host records.
inline void UseHeadlessHost() {
  static char prog[] = "test", headless[] = "--headless";
  char* argv[] = {prog, headless, nullptr};
  int argc = 2;
  PLHostParseCommandLine(&argc, argv);
  PLPadResetHost();
}

/// A headless host on the virtual clock writing into a new scratch folder tagged `tag`, with the CRC
/// table and no engine heap left from an earlier test: ready for bkInit. The folder.
inline std::string StartHeadlessHost(const char* tag) {
  UseHeadlessHost();
  bInitCRCTable();
  if (bHeap.heapSize) bShutdownHeap();
  std::string dir = MakeTempDir(tag);
  PLHostSetOutputDir(dir.c_str());
  PLClockSetVirtual(1);
  return dir;
}

/// Runs a command and returns its exit status; its output goes to `logPath` when given.
inline int Run(const std::string& cmd) { return system(cmd.c_str()); }

/// The file --shots writes for the frame shown as `frame`, as a path below the output folder.
inline std::string ShotFile(int frame) {
  char name[32];
  snprintf(name, sizeof name, "/frame_%05d.png", frame);
  return name;
}

/// The lines of a run's log that name neither the run's folder nor the time of day: what two runs of
/// one deterministic program share.
inline std::vector<std::string> LogLinesOfRun(const std::string& log, const std::string& dir) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(dir) == std::string::npos && line.find("Current time is") == std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace qftest
