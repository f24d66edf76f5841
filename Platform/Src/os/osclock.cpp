// The time base and the calendar. Headless runs use a virtual clock so that they repeat exactly and
// never wait on real time; windowed runs read the host's monotonic clock.
#include <time.h>

#include <atomic>
#include <chrono>

#include "host/plhost.h"
#include "sdk/os.h"

u32 OSBusClockSpeed = 162000000u;

namespace {
std::atomic<int> gVirtual{1};
std::atomic<OSTime> gVirtualTicks{0};
const auto gRealStart = std::chrono::steady_clock::now();
// A read of the time base moves the virtual clock by one tick, so code spinning on it moves on.
const OSTime kTicksPerRead = 1;
}  // namespace

extern "C" {

int PLClockIsVirtual(void) { return gVirtual.load(); }
void PLClockSetVirtual(int on) { gVirtual.store(on ? 1 : 0); }
void PLClockAdvance(OSTime ticks) {
  if (ticks > 0) gVirtualTicks.fetch_add(ticks);
}
void PLClockSet(OSTime ticks) { gVirtualTicks.store(ticks); }

OSTime PLClockPeek(void) {
  if (gVirtual.load()) return gVirtualTicks.load();
  auto d = std::chrono::steady_clock::now() - gRealStart;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  // 40.5 ticks per microsecond.
  return (OSTime)((__int128)ns * OS_TIMER_CLOCK / 1000000000);
}

OSTime OSGetTime(void) {
  if (gVirtual.load()) return gVirtualTicks.fetch_add(kTicksPerRead) + kTicksPerRead;
  return PLClockPeek();
}

OSTick OSGetTick(void) { return (OSTick)OSGetTime(); }

// The calendar follows the host's local time; the time base only says how far it has moved since
// the program started, so calendar readings stay meaningful on the virtual clock too.
static bool gCalendarSet = false;
static time_t gCalendarStart;
static OSTime gCalendarStartTicks;

void PLHostSetCalendar(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  gCalendarStart = mktime(&t);
  gCalendarStartTicks = PLClockPeek();
  gCalendarSet = true;
}

void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td) {
  if (!gCalendarSet) {
    gCalendarStart = time(nullptr);
    gCalendarStartTicks = PLClockPeek();
    gCalendarSet = true;
  }
  OSTime delta = ticks - gCalendarStartTicks;
  time_t secs = gCalendarStart + (time_t)(delta / (OSTime)OS_TIMER_CLOCK);
  OSTime rem = delta % (OSTime)OS_TIMER_CLOCK;
  if (rem < 0) {
    rem += OS_TIMER_CLOCK;
    secs -= 1;
  }
  struct tm tmv;
  localtime_r(&secs, &tmv);
  td->sec = tmv.tm_sec;
  td->min = tmv.tm_min;
  td->hour = tmv.tm_hour;
  td->mday = tmv.tm_mday;
  td->mon = tmv.tm_mon;
  td->year = tmv.tm_year + 1900;
  td->wday = tmv.tm_wday;
  td->yday = tmv.tm_yday;
  td->msec = (int)(rem / (OS_TIMER_CLOCK / 1000));
  td->usec = (int)((rem / (OS_TIMER_CLOCK / 1000000)) % 1000);
}

}  // extern "C"
