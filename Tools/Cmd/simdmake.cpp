// simdmake: builds a "SIMD" simulation-data image from its source.
//
//   simdmake OUT.simd SOURCE.simd.txt
//
// The source format is described in Data/README.md.
#include <stdio.h>

#include <string>
#include <vector>

#include "simDataWriter.h"
#include "toolImage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: simdmake OUT.simd SOURCE.simd.txt\n");
    return 2;
  }
  std::vector<uint8_t> text;
  if (!qftools::ReadFileBytes(argv[2], &text)) {
    fprintf(stderr, "simdmake: cannot read %s\n", argv[2]);
    return 1;
  }
  qftools::SimData data;
  std::string error;
  if (!qftools::ReadSimulationDataSource(std::string(text.begin(), text.end()), &data, &error)) {
    fprintf(stderr, "simdmake: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!qftools::WriteFileBytes(argv[1], qftools::BuildSimulationData(data))) {
    fprintf(stderr, "simdmake: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
