// The scripted input file: a script loaded from its text and played for some frames on all four
// ports.
#include "fuzzSupport.h"
#include "sdk/pad.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("buttons", std::string("0 A\n2 B START\n4 stick 1 -1\n"));
  seeds.Add("ports", std::string("# two players\n0 port 1 A\n1 port 2 X trigger 0.5 0\n3 none\n"));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  const std::string text((const char*)data, size);
  if (!PLPadSetScript(text.c_str(), "fuzz")) return;
  PADStatus status[PAD_MAX_CONTROLLERS];
  for (int frame = 0; frame < 8; ++frame) PADRead(status);
  PLPadClearScript();
}
