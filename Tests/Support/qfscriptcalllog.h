// The call log the tests' doubles of the game's classes and engine contexts write: one line each,
// "Class::Operation(arguments)", in the order they were called, so that a test can check what a script
// action, an enemy or a mini-game asked of them.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "frRuntime/CFWorldNode.h"

struct TScriptCallLog {
  std::vector<std::string> calls;
  /// One line, formatted as printf does.
  __attribute__((format(printf, 2, 3))) void Add(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    calls.push_back(line);
  }
  void Clear() { calls.clear(); }
};
inline TScriptCallLog g_scriptCallLog;

/// How a node stands in a line: its name CRC (0 for none).
inline unsigned int ScriptLogNode(const CFWorldNode* node) { return node ? node->crc : 0u; }
