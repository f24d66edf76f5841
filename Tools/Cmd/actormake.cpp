// actormake: builds an "ACTR" actor image from an actor source.
//
//   actormake OUT.actr SOURCE.actr.txt
//
// The source format is described in Data/README.md.
#include <stdio.h>

#include <string>
#include <vector>

#include "actorWriter.h"
#include "toolImage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: actormake OUT.actr SOURCE.actr.txt\n");
    return 2;
  }
  std::vector<uint8_t> text;
  if (!qftools::ReadFileBytes(argv[2], &text)) {
    fprintf(stderr, "actormake: cannot read %s\n", argv[2]);
    return 1;
  }
  qftools::ActorDesc desc;
  std::string error;
  if (!qftools::ParseActorSource(std::string(text.begin(), text.end()), &desc, &error)) {
    fprintf(stderr, "actormake: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!qftools::WriteFileBytes(argv[1], qftools::BuildActor(desc))) {
    fprintf(stderr, "actormake: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
