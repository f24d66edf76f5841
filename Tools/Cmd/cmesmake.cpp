// cmesmake: builds a "CMES" collision mesh from a mesh source.
//
//   cmesmake OUT.cmes SOURCE.cmes.txt
//
// The source format is described in Data/README.md.
#include <stdio.h>

#include <string>
#include <vector>

#include "collMeshWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: cmesmake OUT.cmes SOURCE.cmes.txt\n");
    return 2;
  }
  std::vector<uint8_t> text;
  if (!qftools::ReadFileBytes(argv[2], &text)) {
    fprintf(stderr, "cmesmake: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<qftools::CollMeshTriangle> tris;
  qftools::CollMeshOptions options;
  std::string error;
  if (!qftools::ReadCollisionMeshSource(std::string(text.begin(), text.end()), &tris, &options, &error)) {
    fprintf(stderr, "cmesmake: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, options, &error);
  if (image.empty() || !qftools::WriteFileBytes(argv[1], image)) {
    fprintf(stderr, "cmesmake: %s: %s\n", argv[1], error.empty() ? "cannot write" : error.c_str());
    return 1;
  }
  return 0;
}
