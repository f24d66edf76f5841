// STAND-IN until the props, enemies, level objects, effects, overlays, cameras and mini-game
// controllers land: the operations the script actions call on them only write one line each here,
// "Class::Operation(arguments)", in the order they were called, so that what an action asked of them
// can be checked. Replaced, with the operations, by the classes' own files.
#pragma once
#include <string>
#include <vector>

class CFWorldNode;

struct TScriptCallLog {
  std::vector<std::string> calls;
  /// One line, formatted as printf does.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Clear() { calls.clear(); }
};
extern TScriptCallLog g_scriptCallLog;

/// How a node stands in a line: its name CRC (0 for none).
unsigned int ScriptLogNode(const CFWorldNode* node);
