// The call log of the sound platform, the OS sound mode and the reset of the whole sound platform.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "axInternal.h"
#include "host/plsound.h"
#include "sdk/os.h"

namespace {

// Past this many lines the log keeps only its first ones: a test reads what happened just after
// it switched the log on.
const size_t kMaxLines = 200000;

std::atomic<int> gLogOn{0};
std::mutex gLogLock;
std::vector<std::string>* gLog = new std::vector<std::string>();
u32 gSoundMode = OS_SOUND_MODE_STEREO;

}  // namespace

int PLSoundLogOn(void) { return gLogOn.load(std::memory_order_relaxed); }

extern "C" {

void PLSoundLogEnable(int on) {
  std::lock_guard<std::mutex> g(gLogLock);
  if (on) gLog->clear();
  gLogOn.store(on ? 1 : 0);
}

u32 PLSoundLogCount(void) {
  std::lock_guard<std::mutex> g(gLogLock);
  return (u32)gLog->size();
}

const char* PLSoundLogLine(u32 i) {
  std::lock_guard<std::mutex> g(gLogLock);
  return i < gLog->size() ? (*gLog)[i].c_str() : nullptr;
}

int PLSoundLogFind(const char* prefix, u32 from) {
  std::lock_guard<std::mutex> g(gLogLock);
  const size_t n = strlen(prefix);
  for (size_t i = from; i < gLog->size(); ++i)
    if ((*gLog)[i].compare(0, n, prefix) == 0) return (int)i;
  return -1;
}

void PLSoundLogAdd(const char* format, ...) {
  if (!PLSoundLogOn()) return;
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  std::lock_guard<std::mutex> g(gLogLock);
  if (gLog->size() < kMaxLines) gLog->emplace_back(line);
}

u32 OSGetSoundMode(void) {
  PLSoundLogAdd("OSGetSoundMode() = %u", gSoundMode);
  return gSoundMode;
}

void OSSetSoundMode(u32 mode) {
  PLSoundLogAdd("OSSetSoundMode(%u)", mode);
  if (mode == OS_SOUND_MODE_MONO || mode == OS_SOUND_MODE_STEREO) gSoundMode = mode;
}

void PLSoundReset(void) {
  PLAXReset();
  PLMIXReset();
  PLAXFXReset();
  PLARQReset();
  PLARReset();
  PLVMReset();
  PLOSSoundReset();
}

}  // extern "C"

void PLOSSoundReset(void) { gSoundMode = OS_SOUND_MODE_STEREO; }
