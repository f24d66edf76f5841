// The operating-system services the movie player's threads rely on: frames passed through message
// queues by threads at the player's priorities (8 read, 12 audio decode, 20 video decode), and
// OSCancelThread ending a thread that is blocked on a queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sdk/os.h"

namespace {

// Waits in real time (bounded) until the condition holds.
template <typename F>
bool WaitFor(F done, int ms = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct Pipeline {
  static const int kBuffers = 10;
  static const int kFrames = 200;
  OSMessageQueue freeQ, readQ, readQ2;
  OSMessage freeMsgs[kBuffers], readMsgs[kBuffers], read2Msgs[kBuffers];
  int buffers[kBuffers] = {};
  std::atomic<int> shown{0};
  int order[kFrames] = {};
  std::atomic<bool> reachedEnd{false};
};

void* Reader(void* arg) {
  Pipeline* p = (Pipeline*)arg;
  for (int frame = 0;; ++frame) {
    OSMessage m;
    OSReceiveMessage(&p->freeQ, &m, OS_MESSAGE_BLOCK);
    *(int*)m = frame;
    OSSendMessage(&p->readQ, m, OS_MESSAGE_BLOCK);
  }
  return nullptr;
}

void* AudioDecoder(void* arg) {
  Pipeline* p = (Pipeline*)arg;
  for (;;) {
    OSMessage m;
    OSReceiveMessage(&p->readQ, &m, OS_MESSAGE_BLOCK);
    OSSendMessage(&p->readQ2, m, OS_MESSAGE_BLOCK);
  }
  return nullptr;
}

void* VideoDecoder(void* arg) {
  Pipeline* p = (Pipeline*)arg;
  for (;;) {
    OSMessage m;
    OSReceiveMessage(&p->readQ2, &m, OS_MESSAGE_BLOCK);
    const int n = p->shown.load();
    if (n < Pipeline::kFrames) {
      p->order[n] = *(int*)m;
      p->shown = n + 1;
      OSSendMessage(&p->freeQ, m, OS_MESSAGE_BLOCK);
    }
    // After the last frame the buffers stay here, so all three threads end up blocked on a queue.
  }
  return nullptr;
}

TEST(MovieThreads, FramesPassThroughQueuesInOrderAndCancelEndsTheThreads) {
  static Pipeline p;
  OSInitMessageQueue(&p.freeQ, p.freeMsgs, Pipeline::kBuffers);
  OSInitMessageQueue(&p.readQ, p.readMsgs, Pipeline::kBuffers);
  OSInitMessageQueue(&p.readQ2, p.read2Msgs, Pipeline::kBuffers);
  for (int i = 0; i < Pipeline::kBuffers; ++i) ASSERT_TRUE(OSSendMessage(&p.freeQ, &p.buffers[i], OS_MESSAGE_NOBLOCK));
  EXPECT_FALSE(OSSendMessage(&p.freeQ, &p.buffers[0], OS_MESSAGE_NOBLOCK)) << "a full queue refuses";

  static OSThread video, audio, read;
  static u8 stacks[3][4096];
  ASSERT_TRUE(OSCreateThread(&video, VideoDecoder, &p, stacks[0] + 4096, 4096, 20, OS_THREAD_ATTR_DETACH));
  ASSERT_TRUE(OSCreateThread(&audio, AudioDecoder, &p, stacks[1] + 4096, 4096, 12, OS_THREAD_ATTR_DETACH));
  ASSERT_TRUE(OSCreateThread(&read, Reader, &p, stacks[2] + 4096, 4096, 8, OS_THREAD_ATTR_DETACH));
  EXPECT_EQ(8, OSGetThreadPriority(&read));
  EXPECT_EQ(12, OSGetThreadPriority(&audio));
  EXPECT_EQ(20, OSGetThreadPriority(&video));
  OSResumeThread(&video);
  OSResumeThread(&audio);
  OSResumeThread(&read);

  ASSERT_TRUE(WaitFor([&] { return p.shown.load() == Pipeline::kFrames; }));
  for (int i = 0; i < Pipeline::kFrames; ++i) ASSERT_EQ(i, p.order[i]);

  // Each thread now waits on a queue (read on an empty free queue, the decoders on theirs or on a
  // full queue); cancelling ends them there.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  OSCancelThread(&read);
  OSCancelThread(&audio);
  OSCancelThread(&video);
  EXPECT_TRUE(WaitFor([&] {
    return OSIsThreadTerminated(&read) && OSIsThreadTerminated(&audio) && OSIsThreadTerminated(&video);
  }));
}

struct Blocked {
  OSMessageQueue q;
  OSMessage msgs[1];
  bool send = false;
  std::atomic<int> stage{0};  // 1: about to block, 2: got past the queue
};

void* BlockOnQueue(void* arg) {
  Blocked* b = (Blocked*)arg;
  b->stage = 1;
  if (b->send) {
    OSSendMessage(&b->q, nullptr, OS_MESSAGE_BLOCK);
  } else {
    OSMessage m;
    OSReceiveMessage(&b->q, &m, OS_MESSAGE_BLOCK);
  }
  b->stage = 2;
  return nullptr;
}

TEST(MovieThreads, CancelEndsAThreadBlockedOnAQueue) {
  struct Case {
    const char* name;
    bool send;
    s32 priority;
  } cases[] = {{"receive from an empty queue", false, 8}, {"send to a full queue", true, 12}};
  for (const Case& c : cases) {
    static Blocked b[2];
    Blocked& blk = b[c.send ? 1 : 0];
    OSInitMessageQueue(&blk.q, blk.msgs, 1);
    if (c.send) OSSendMessage(&blk.q, nullptr, OS_MESSAGE_NOBLOCK);
    blk.send = c.send;
    static OSThread t[2];
    OSThread& th = t[c.send ? 1 : 0];
    ASSERT_TRUE(OSCreateThread(&th, BlockOnQueue, &blk, nullptr, 4096, c.priority, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&th);
    ASSERT_TRUE(WaitFor([&] { return blk.stage.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(OSIsThreadTerminated(&th)) << c.name;
    OSCancelThread(&th);
    EXPECT_TRUE(WaitFor([&] { return OSIsThreadTerminated(&th); })) << c.name;
    EXPECT_EQ(1, blk.stage.load()) << c.name << ": the thread must not go on past the queue";
  }
}

// The player's threads end their work by suspending themselves for good (after the last frame or
// an error) and are cancelled later.
void* SuspendSelf(void* arg) {
  std::atomic<int>* stage = (std::atomic<int>*)arg;
  *stage = 1;
  OSSuspendThread(OSGetCurrentThread());
  *stage = 2;
  return nullptr;
}

TEST(MovieThreads, SelfSuspendedThreadStaysUntilCancelled) {
  static std::atomic<int> stage{0};
  static OSThread th;
  ASSERT_TRUE(OSCreateThread(&th, SuspendSelf, &stage, nullptr, 4096, 20, OS_THREAD_ATTR_DETACH));
  OSResumeThread(&th);
  ASSERT_TRUE(WaitFor([&] { return stage.load() >= 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(1, stage.load());
  OSCancelThread(&th);
  EXPECT_TRUE(WaitFor([&] { return OSIsThreadTerminated(&th); }));
  EXPECT_EQ(1, stage.load());
}

// The audio mix callback re-enables interrupts to mix and then restores the interrupt-level state
// (OSRestoreInterrupts with the FALSE that OSEnableInterrupts returned).
TEST(MovieThreads, RestoreInterruptsFalseDisablesAgain) {
  const BOOL outer = OSDisableInterrupts();
  const BOOL level = OSEnableInterrupts();
  EXPECT_FALSE(level);
  OSRestoreInterrupts(level);
  EXPECT_FALSE(OSDisableInterrupts()) << "interrupts should be disabled again";
  OSRestoreInterrupts(outer);
}

}  // namespace
