// vwtmake: writes a world script from its text source (see Data/README.md).
//
//   vwtmake [--text] SOURCE.vwtm.txt OUT.vwtm
//
// The binary form by default; --text writes the text form.
#include <stdio.h>
#include <string.h>

#include <string>

#include "toolImage.h"
#include "worldScriptSource.h"

int main(int argc, char** argv) {
  bool text = false;
  int arg = 1;
  if (arg < argc && !strcmp(argv[arg], "--text")) {
    text = true;
    ++arg;
  }
  if (argc - arg != 2) {
    fprintf(stderr, "usage: vwtmake [--text] SOURCE.vwtm.txt OUT.vwtm\n");
    return 2;
  }
  std::vector<uint8_t> source;
  if (!qftools::ReadFileBytes(argv[arg], &source)) {
    fprintf(stderr, "vwtmake: cannot read %s\n", argv[arg]);
    return 1;
  }
  qftools::WorldScript script;
  std::string error;
  if (!qftools::ParseWorldScriptSource(std::string(source.begin(), source.end()), &script, &error)) {
    fprintf(stderr, "vwtmake: %s: %s\n", argv[arg], error.c_str());
    return 1;
  }
  std::vector<uint8_t> out;
  if (text) {
    const std::string t = script.Text();
    out.assign(t.begin(), t.end());
  } else {
    out = script.Binary();
  }
  if (!qftools::WriteFileBytes(argv[arg + 1], out)) {
    fprintf(stderr, "vwtmake: cannot write %s\n", argv[arg + 1]);
    return 1;
  }
  return 0;
}
