/*
 * Formats each call into a 512-byte buffer and appends it to the list, so longer lines are cut to
 * 511 characters.
 */
#include "ScriptCallLogStandIns.h"

#include <cstdarg>
#include <cstdio>

#include "frRuntime/CFWorldNode.h"

TScriptCallLog g_scriptCallLog;

void TScriptCallLog::Add(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  calls.push_back(line);
}

unsigned int ScriptLogNode(const CFWorldNode* node) { return node ? node->crc : 0u; }
