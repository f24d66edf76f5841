// The lower library's log and the verbose setting.
#include "bKernel/debug.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/timer.h"

// Formats each message into one shared buffer and sends it to whichever of the console window, the
// platform report and a log file the current stream selects. bInitDebug creates the mutex and then
// sets up the default stream from bBkInitFlags; before that, and after bShutdownDebug, printing
// still works but takes no lock. Another stream takes over through bkSetDebugStream, and null
// brings the default back. The verbose level, module and flags are stored and stacked here, but
// bkVPrintf does not consult them.
EBVerboseLevel bVerboseLevel = BDVERBOSE_MESSAGES;
unsigned int bVerboseModule = 0xFFFFFFFFu;
unsigned int bVerboseFlags = 1;
EBVerboseLevel bVerboseLevelStack[BDEBUG_VERBOSE_STACK];
unsigned int bVerboseModuleStack[BDEBUG_VERBOSE_STACK];
unsigned int bVerboseFlagsStack[BDEBUG_VERBOSE_STACK];
int bVerboseStackSize = 0;

// Until the kernel sets up the default stream, messages go to the platform report only.
_TBDebugStream bDefaultDebugStream = {"", BDEBUGSTREAM_REPORT, -1};
_TBDebugStream* bCurrentDebugStream = &bDefaultDebugStream;
int bPrintPause = 0;
int bDebugInit = 0;

static char debugBuffer[BDEBUG_BUFFER_SIZE];
static OSMutex bPrintfMutex;

static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A level below BDVERBOSE_ASSERTS draws a warning but is stored all the same.
void bkSetVerboseLevel(EBVerboseLevel level, unsigned int module, unsigned int flags) {
  if (level < BDVERBOSE_ASSERTS)
    bkPrintf("*WARNING* bkSetVerboseLevel: Setting level < BDVERBOSE_ASSERTS could cause problems\n");
  bVerboseModule = module;
  bVerboseLevel = level;
  bVerboseFlags = flags;
}

void bkPushVerboseLevel(EBVerboseLevel level, unsigned int modules, unsigned int flags) {
  if (bVerboseStackSize >= BDEBUG_VERBOSE_STACK) {
    bkPrintf("*** WARNING bkPushVerboseLevel: verbose stack full, level not pushed\n");
    return;
  }
  // bVerboseStackSize is the next free slot: the first push saves into slot 0 and leaves the size
  // at 1, and the pop steps back to 0 before reading that slot.
  bVerboseLevelStack[bVerboseStackSize] = bVerboseLevel;
  bVerboseModuleStack[bVerboseStackSize] = bVerboseModule;
  bVerboseFlagsStack[bVerboseStackSize] = bVerboseFlags;
  bkSetVerboseLevel(level, modules, flags);
  ++bVerboseStackSize;
}

void bkPopVerboseLevel() {
  if (bVerboseStackSize <= 0) return;
  --bVerboseStackSize;
  bVerboseLevel = bVerboseLevelStack[bVerboseStackSize];
  bVerboseModule = bVerboseModuleStack[bVerboseStackSize];
  bVerboseFlags = bVerboseFlagsStack[bVerboseStackSize];
}

void bkPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  bkVPrintf(format, ap);
  va_end(ap);
}

void bkVPrintf(const char* format, va_list argp) {
  // The mutex guards debugBuffer, which all callers share, and it exists only once bDebugInit is
  // set.
  if (bDebugInit) bkWaitMutex(&bPrintfMutex);
  _TBDebugStream* stream = bCurrentDebugStream;
  int at = 0;
  if (stream->flags & BDEBUGSTREAM_TIMESTAMP) {
    OSCalendarTime ct;
    OSTicksToCalendarTime(OSGetTime(), &ct);
    at = snprintf(debugBuffer, sizeof debugBuffer, "%02d/%02d/%02d %02d:%02d:%02d ", ct.mday, ct.mon + 1,
                  ct.year % 100, ct.hour, ct.min, ct.sec);
    // at is where the message starts, just behind the stamp: "05/03/24 14:07:09 " gives 18. If the
    // stamp failed or did not fit, the message starts at 0 and overwrites it.
    if (at < 0 || at >= (int)sizeof debugBuffer) at = 0;
  }
  // A message too long for the shared buffer is cut to fit it.
  vsnprintf(debugBuffer + at, sizeof debugBuffer - (size_t)at, format, argp);
  if (stream->flags & BDEBUGSTREAM_CONSOLE) bdConsoleWindowPrintf("%s", debugBuffer);
  if (stream->flags & BDEBUGSTREAM_REPORT) OSReport("%s", debugBuffer);
  if (stream->fp != -1) bkHostWriteToFile(stream->fp, debugBuffer, (int)strlen(debugBuffer));
  if (bPrintPause != 0) {
    unsigned long long start = bkTimerRead();
    // bPrintPause is in milliseconds: at 1,000,000 ticks a second, 20 gives 20,000 ticks. The cast
    // makes the product 64-bit. The wait spins with the mutex still held, so other printing
    // threads are held up too.
    unsigned long long wait = (unsigned long long)bPrintPause * bTimerFrequency / 1000;
    while (bkTimerDelta(start, bkTimerRead()) < wait) {
    }
  }
  if (bDebugInit) bkReleaseMutex(&bPrintfMutex);
}

void bkAlert(const char* message) { bkPrintf("bkAlert: %s", message); }

char* bkDataToSafeString(const unsigned char* data, int dataSize, char* buffer, int bufferSize) {
  if (!buffer || bufferSize < 1) return buffer;
  buffer[0] = 0;
  if (!data) return buffer;
  // One byte is kept for the terminator: 10 bytes of data into a buffer of 8 gives 7 characters.
  int n = dataSize < bufferSize - 1 ? dataSize : bufferSize - 1;
  if (n < 1) return buffer;
  // Zero bytes become dots as well, so they cannot end the string early; bytes from 127 up pass
  // through.
  for (int i = 0; i < n; ++i) buffer[i] = data[i] <= 31 ? '.' : (char)data[i];
  buffer[n] = 0;
  return buffer;
}

_TBDebugStream* bkCreateDebugStream(_TBDebugStream* stream, const char* filename, unsigned int flags) {
  int allocated = 0;
  if (!stream) {
    stream = (_TBDebugStream*)bkHeapAlloc(sizeof(_TBDebugStream), "File", 0, 0x2006);
    if (!stream) return nullptr;
    // Marks the block as ours, so that bkDeleteDebugStream frees it and leaves a caller's own
    // stream alone.
    flags |= BDEBUGSTREAM_ALLOCATED;
    allocated = 1;
  }
  if (filename && filename[0])
    snprintf(stream->logFile, sizeof stream->logFile, "%s%s", bHomeDirectory, filename);
  else
    stream->logFile[0] = 0;
  stream->flags = flags;
  if (!stream->logFile[0]) {
    stream->fp = -1;
    return stream;
  }
  if (!bkHostCreateFile(stream->logFile, &stream->fp)) {
    // Reset before the message, because this may be the current stream, as it is in bInitDebug,
    // and bkVPrintf writes to any handle but -1.
    stream->fp = -1;
    bkPrintf("Unable to create: %s\n", stream->logFile);
    if (allocated) bkHeapFree(stream);
    return nullptr;
  }
  return stream;
}

void bkDeleteDebugStream(_TBDebugStream* stream) {
  if (!stream) return;
  // Done before the stream is closed and perhaps freed, so that bCurrentDebugStream is not left
  // pointing at it.
  if (stream == bCurrentDebugStream) bkSetDebugStream(nullptr);
  if (stream->fp != -1) {
    bkHostCloseFile(stream->fp);
    stream->fp = -1;
  }
  if (stream->flags & BDEBUGSTREAM_ALLOCATED) bkHeapFree(stream);
}

void bkSetDebugStream(_TBDebugStream* stream) { bCurrentDebugStream = stream ? stream : &bDefaultDebugStream; }

void bInitDebug() {
  bkCreateMutex(&bPrintfMutex);
  bDebugInit = 1;
  const char* name = nullptr;
  unsigned int flags = 0;
  if (!(bBkInitFlags & BKINITFLAG_NODEBUGOUTPUT)) {
    flags = BDEBUGSTREAM_REPORT;
    if (bBkInitFlags & BKINITFLAG_DEBUGCONSOLE) flags |= BDEBUGSTREAM_CONSOLE;
    if (!(bBkInitFlags & BKINITFLAG_DEBUGNOFILE)) name = "debugLog.txt";
  }
  // The log file is created under bHomeDirectory, so that must be set by now.
  bkCreateDebugStream(&bDefaultDebugStream, name, flags);
  bkSetDebugStream(nullptr);

  bkPrintf("\n-----------------------------------------\n");
  bkPrintf("  Quillfin - Corvid kernel debug log\n");
  bkPrintf("  Corvid 125.0.201 \n");
  bkPrintf("-----------------------------------------\n");
  _TBClock clock;
  // The month is checked because it indexes kMonths.
  if (bkReadClock(&clock) && clock.month >= 1 && clock.month <= 12)
    bkPrintf("Current time is %02d:%02d:%02d, %d %s 20%02d\n", clock.hour, clock.minute, clock.second, clock.day,
             kMonths[clock.month - 1], clock.year);
  else
    bkPrintf("Current time is unavailable\n");
}

void bShutdownDebug() {
  bkDeleteMutex(&bPrintfMutex);
  bDebugInit = 0;
  bkDeleteDebugStream(&bDefaultDebugStream);
}
