// A generated entity class's identity as the conformance tables list it (gameplayClassRows.inc,
// presentationClassRows.inc, kindClassRows.inc): its display name, its node class by name (or null and
// the runtime CRC where no node class of this build has that name), its id and contents CRC, the ids of
// its ancestors nearest first and the tokens of its whole record, the root class's first (action lists as
// their counts); then whether it reads its record checked.
#pragma once
#include <vector>

namespace ectest {

struct ClassRow {
  const char* display;
  const char* runtimeClass;
  unsigned int runtimeCrc;
  int id;
  unsigned int contents;
  std::vector<int> ancestors;
  int tokens;
  /// Reads its record checked: a value out of its range (a flag other than 0 or 1) refuses it.
  bool checked = false;
};

}  // namespace ectest
