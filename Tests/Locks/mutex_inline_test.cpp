// The mutex's inline lock and unlock mixed with the functions: recursion across both forms keeps one
// count and releases the mutex only at the outermost unlock, on a thread that made no OS call before
// its first lock, both with other threads in the process (compare-and-swap) and in a process of one
// thread (plain stores).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/single_threaded.h>

#include <string>
#include <thread>
#include <vector>

#include "sdk/os.h"

namespace {

enum Op { kLockInline, kLockCall, kUnlockInline, kUnlockCall };

struct Sequence {
  const char* name;
  std::vector<Op> ops;
};

const Sequence kSequences[] = {
    {"inline pair", {kLockInline, kUnlockInline}},
    {"inline, then the function inside it", {kLockInline, kLockCall, kUnlockInline, kUnlockCall}},
    {"function, then inline inside it", {kLockCall, kLockInline, kUnlockCall, kUnlockInline}},
    {"three deep, mixed", {kLockInline, kLockInline, kLockCall, kUnlockCall, kUnlockInline, kUnlockInline}},
    {"function lock, inline unlock", {kLockCall, kUnlockInline}},
    {"inline lock, function unlock", {kLockInline, kUnlockCall}},
    {"taken again after a release", {kLockInline, kUnlockInline, kLockInline, kLockInline, kUnlockCall,
                                     kUnlockInline}},
};

// Runs every sequence on a fresh mutex from the calling thread; "" when each step left the owner,
// the count and the lock word as they must be.
std::string RunSequences() {
  std::string problems;
  for (const Sequence& seq : kSequences) {
    OSMutex m;
    OSInitMutex(&m);
    int depth = 0;
    for (size_t i = 0; i < seq.ops.size(); ++i) {
      switch (seq.ops[i]) {
        case kLockInline: PLLockMutexInline(&m), ++depth; break;
        case kLockCall: OSLockMutex(&m), ++depth; break;
        case kUnlockInline: PLUnlockMutexInline(&m), --depth; break;
        case kUnlockCall: OSUnlockMutex(&m), --depth; break;
      }
      // Asked only after the first step, so that the first lock of each run meets a thread record
      // not yet set up when the thread made no OS call before.
      OSThread* self = OSGetCurrentThread();
      const bool held = depth > 0;
      if (m.count != depth || m.thread != (held ? self : nullptr) || (m.state != 0) != held)
        problems += std::string(seq.name) + ": wrong after step " + std::to_string(i + 1) + "; ";
    }
    PLDestroyMutex(&m);
  }
  return problems;
}

TEST(MutexInline, MixedWithTheFunctionsOnAThreadOfItsOwn) {
  std::string problems = "not run";
  std::thread t([&] { problems = RunSequences(); });
  t.join();
  EXPECT_EQ("", problems);
}

TEST(MutexInlineDeathTest, MixedWithTheFunctionsInAProcessOfOneThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test alone from the start, before any other thread exists.
  EXPECT_EXIT(
      {
        if (!__libc_single_threaded) {
          fprintf(stderr, "the process has other threads\n");
          exit(2);
        }
        const std::string problems = RunSequences();
        fprintf(stderr, "%s", problems.c_str());
        exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
