// The lower library's log: bkPrintf formats once into a shared buffer and sends the text to the
// outputs of the current debug stream (the platform report, the console window, a host log file).
// The verbose level is a setting that callers set, push and pop; the log itself does not filter.
#pragma once
#include <stdarg.h>

#include "sdk/os.h"

enum EBVerboseLevel {
  BDVERBOSE_NONE = 0,
  BDVERBOSE_ERRORS = 1,
  BDVERBOSE_ASSERTS = 2,
  BDVERBOSE_IMPORTANTMESSAGES = 3,
  BDVERBOSE_WARNINGS = 4,
  BDVERBOSE_MESSAGES = 5,
  BDVERBOSE_VERBOSEMESSAGES = 6,
  BDVERBOSE_ALL = 7,
};

#define BDEBUGSTREAM_ALLOCATED 1
#define BDEBUGSTREAM_REPORT 2
#define BDEBUGSTREAM_TIMESTAMP 8
#define BDEBUGSTREAM_CONSOLE 16

#define BDEBUG_BUFFER_SIZE 2048
#define BDEBUG_VERBOSE_STACK 4

struct _TBDebugStream {
  char logFile[256];
  unsigned int flags;
  int fp;
};

extern EBVerboseLevel bVerboseLevel;
extern unsigned int bVerboseModule;
extern unsigned int bVerboseFlags;
extern EBVerboseLevel bVerboseLevelStack[BDEBUG_VERBOSE_STACK];
extern unsigned int bVerboseModuleStack[BDEBUG_VERBOSE_STACK];
extern unsigned int bVerboseFlagsStack[BDEBUG_VERBOSE_STACK];
extern int bVerboseStackSize;
extern _TBDebugStream bDefaultDebugStream;
extern _TBDebugStream* bCurrentDebugStream;
extern int bPrintPause;
extern int bDebugInit;

/// Stores the verbose setting; a level below BDVERBOSE_ASSERTS logs a warning first.
void bkSetVerboseLevel(EBVerboseLevel level, unsigned int module, unsigned int flags);
/// Saves the current setting on the verbose stack and sets a new one; a full stack refuses the push
/// with a warning.
void bkPushVerboseLevel(EBVerboseLevel level, unsigned int modules, unsigned int flags);
/// Restores the setting saved last; an empty stack changes nothing.
void bkPopVerboseLevel();

/// Logs a formatted message at every verbose level. No newline is added. A message longer than
/// the shared buffer is cut to fit.
void bkPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void bkVPrintf(const char* format, va_list argp);
/// Logs "bkAlert: " and the message.
void bkAlert(const char* message);
/// A printable copy of up to dataSize bytes (bytes below 32 become '.'); returns buffer.
char* bkDataToSafeString(const unsigned char* data, int dataSize, char* buffer, int bufferSize);

/// Sets up a stream in the caller's record or a new heap record; NULL on failure.
_TBDebugStream* bkCreateDebugStream(_TBDebugStream* stream, const char* filename, unsigned int flags);
/// Closes the stream's host file and frees a heap record.
void bkDeleteDebugStream(_TBDebugStream* stream);
/// Makes a stream current; NULL selects the default stream.
void bkSetDebugStream(_TBDebugStream* stream);

void bInitDebug();
void bShutdownDebug();

/// Sends text to the console window (the display's console; a no-op until it exists).
void bdConsoleWindowPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
