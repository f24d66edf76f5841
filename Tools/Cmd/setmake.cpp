// setmake: builds a "SET " scenery set from a set source.
//
//   setmake OUT.set SOURCE.set.txt
//
// The source format is described in Data/README.md.
#include <stdio.h>

#include <string>
#include <vector>

#include "setWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: setmake OUT.set SOURCE.set.txt\n");
    return 2;
  }
  std::vector<uint8_t> text;
  if (!qftools::ReadFileBytes(argv[2], &text)) {
    fprintf(stderr, "setmake: cannot read %s\n", argv[2]);
    return 1;
  }
  qftools::SetDesc desc;
  std::string error;
  if (!qftools::ReadSetSource(std::string(text.begin(), text.end()), &desc, &error)) {
    fprintf(stderr, "setmake: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!qftools::WriteFileBytes(argv[1], qftools::BuildSet(desc))) {
    fprintf(stderr, "setmake: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
