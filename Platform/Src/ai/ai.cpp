// The audio interface's DMA, timed by the time base: a block of n pairs lasts n / rate seconds from
// the moment it starts, blocks follow each other without a gap, and an alarm polled with the other
// alarms (each retrace wait) ends every block that is due, starts the next one and runs the DMA
// callback. On the virtual clock of headless runs the blocks therefore keep exact time with the
// retraces; in a window they keep time with the host's clock.
#include <stdio.h>

#include <mutex>

#include "host/plaudio.h"
#include "host/plhost.h"
#include "sdk/ai.h"
#include "sdk/gxhost.h"
#include "sdk/os.h"

namespace {

// How often the alarm looks for ended blocks. Block ends are computed exactly; this only bounds
// how late a callback can be when the alarms are polled often.
const OSTime kPollPeriod = OS_TIMER_CLOCK / 500;  // 2 ms
// A host stalled for longer than this (a debugger, a slow machine) skips the lost time instead of
// running every missed callback at once.
const OSTime kMaxLag = OS_TIMER_CLOCK;

struct AIState {
  std::mutex lock;
  bool initialized = false;
  AIDCallback callback = nullptr;
  u32 regAddr = 0, regLength = 0;  // the block that plays next
  u32 rateCode = AI_SAMPLERATE_32KHZ;
  bool running = false;
  u32 curAddr = 0, curLength = 0;  // the block playing
  // Block ends are counted in pairs from an anchor time at one rate, so they never drift.
  OSTime anchor = 0;
  u64 anchorPairs = 0;  // pairs played from the anchor to the start of the current block
  u32 anchorRate = 32000;
  OSTime curEnd = 0;
  OSAlarm alarm{};
  bool reportedUnreadable = false;
};

AIState& A() {
  static AIState* s = new AIState();
  return *s;
}

u32 RateOf(u32 code) { return code == AI_SAMPLERATE_48KHZ ? 48000u : 32000u; }

OSTime EndAfter(const AIState& a, u64 pairs) {
  // Rounded up: a block has ended only once all of its pairs have played.
  const __int128 t = (__int128)pairs * OS_TIMER_CLOCK;
  return a.anchor + (OSTime)((t + a.anchorRate - 1) / a.anchorRate);
}

// Starts the block set last at time `start` and hands its samples to the output. Holds the lock.
void StartBlock(AIState& a, OSTime start) {
  a.curAddr = a.regAddr;
  a.curLength = a.regLength;
  const u32 rate = RateOf(a.rateCode);
  if (rate != a.anchorRate) {
    a.anchor = start;
    a.anchorPairs = 0;
    a.anchorRate = rate;
  }
  const u32 pairs = a.curLength / 4;
  a.curEnd = EndAfter(a, a.anchorPairs + pairs);
  const s16* samples = (const s16*)PLGXResolveAddress32(a.curAddr);
  if (samples && PLGXReadable(samples, a.curLength)) {
    PLAudioOutput(samples, pairs, rate);
    return;
  }
  if (!a.reportedUnreadable) {
    OSReport("AI: DMA block at %08x (%u bytes) is not readable memory; playing silence\n", a.curAddr, a.curLength);
    a.reportedUnreadable = true;
  }
  static const s16 silence[256] = {};
  for (u32 done = 0; done < pairs; done += 128) PLAudioOutput(silence, pairs - done < 128 ? pairs - done : 128, rate);
}

// The DMA's interrupt: runs on the polling thread with interrupts disabled.
void DMATick(OSAlarm*, void*) {
  AIState& a = A();
  for (;;) {
    AIDCallback callback;
    {
      std::lock_guard<std::mutex> g(a.lock);
      if (!a.running) return;
      const OSTime now = PLClockPeek();
      if (now < a.curEnd) return;
      OSTime start = a.curEnd;
      if (now - a.curEnd > kMaxLag) {
        start = now;
        a.anchor = now;
        a.anchorPairs = 0;
      } else {
        a.anchorPairs += a.curLength / 4;
      }
      StartBlock(a, start);
      callback = a.callback;
    }
    if (callback) {
      BOOL level = OSDisableInterrupts();
      callback();
      OSRestoreInterrupts(level);
    }
  }
}

void StopLocked(AIState& a) {
  if (a.running) OSCancelAlarm(&a.alarm);
  a.running = false;
}

}  // namespace

extern "C" {

void AIInit(u8* stack) {
  (void)stack;
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  a.initialized = true;
}

BOOL AICheckInit(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  return a.initialized;
}

AIDCallback AIRegisterDMACallback(AIDCallback callback) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  AIDCallback old = a.callback;
  a.callback = callback;
  return old;
}

void AIInitDMA(u32 startAddr, u32 length) {
  if (length == 0 || length % 32 != 0) {
    OSReport("AIInitDMA: length %u is not a nonzero multiple of 32; ignored\n", length);
    return;
  }
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  a.regAddr = startAddr;
  a.regLength = length;
}

void AIStartDMA(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  if (a.running || a.regLength == 0) return;
  a.running = true;
  const OSTime now = PLClockPeek();
  a.anchor = now;
  a.anchorPairs = 0;
  a.anchorRate = RateOf(a.rateCode);
  StartBlock(a, now);
  OSCreateAlarm(&a.alarm);
  OSSetPeriodicAlarm(&a.alarm, now + kPollPeriod, kPollPeriod, DMATick);
}

void AIStopDMA(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  StopLocked(a);
}

u32 AIGetDMAStartAddr(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  return a.regAddr;
}

u32 AIGetDMALength(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  return a.regLength;
}

BOOL AIGetDMAEnableFlag(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  return a.running;
}

void AISetDSPSampleRate(u32 rate) {
  if (rate != AI_SAMPLERATE_32KHZ && rate != AI_SAMPLERATE_48KHZ) return;
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  a.rateCode = rate;
}

u32 AIGetDSPSampleRate(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  return a.rateCode;
}

void PLAIReset(void) {
  AIState& a = A();
  std::lock_guard<std::mutex> g(a.lock);
  StopLocked(a);
  a.initialized = false;
  a.callback = nullptr;
  a.regAddr = a.regLength = 0;
  a.curAddr = a.curLength = 0;
  a.rateCode = AI_SAMPLERATE_32KHZ;
  a.reportedUnreadable = false;
}

}  // extern "C"
