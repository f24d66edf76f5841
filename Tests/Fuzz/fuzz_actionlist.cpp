// Action lists: each input is the record of a list as a world script stores it (text when its first
// byte is '#', binary otherwise), read with the entry count 8 and version 124 (or 122 when the input's
// last byte is odd), fixed up without a world, run for a few frames, copied, run complete and freed
// with its copy.
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"
#include "fuzzSupport.h"
#include "worldScriptWriterActions.h"

namespace {

using namespace qftools;

std::vector<uint8_t> Form(const WorldScript& s, bool binary) {
  if (binary) return s.Binary();
  const std::string t = s.Text();
  return std::vector<uint8_t>(t.begin(), t.end());
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  WsActionEntry show("faShowNode");
  show.Set("nodeName", {0x1234}).Set("visible", {1});
  show.delay = 1500;
  WsActionEntry countdown("PerformCountdown");
  countdown.List("completionActions", {show, show});
  WsActionEntry world("faLoadWorld");
  world.Set("world", {0x99, 1}).Text("worldStr", "level");
  WsActionEntry callback("faAddRenderCallback");
  callback.List("actionList", {countdown});
  WsActionEntry unknown = show;
  unknown.actionCRC = 0x12345678;
  WsActionEntry mismatch = show;
  mismatch.layoutCRC = 0x1;
  for (bool binary : {false, true}) {
    const std::string form = binary ? "_binary" : "_text";
    WorldScript s;
    WriteActionList(s, {show, countdown, world, callback, unknown, mismatch});
    seeds.Add("mixed" + form, Form(s, binary));
    WorldScript old;
    WriteActionList(old, {show, countdown}, 122);
    std::vector<uint8_t> bytes = Form(old, binary);
    if (!(bytes.back() & 1)) bytes.push_back(binary ? 0 : ' ');
    if (!(bytes.back() & 1)) bytes.back() = binary ? 1 : '\t';
    seeds.Add("old" + form, bytes);
  }
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || !size) return;
  CFWorldFileParser parser;
  parser.fStartScript(data, (unsigned int)size);
  parser.vwtVersion = (data[size - 1] & 1) ? 122 : 124;
  CFActionListEntry* list = parser.fParseActionList(8);
  fPostLoadFixupActionList(list, nullptr);
  frRegisterActionList(list, nullptr, 0, 0);
  for (int frame = 0; frame < 4; ++frame) frExecActionList(&list);
  CFActionListEntry* copy = frReplicateActionList(list);
  frExecCompleteActionList(copy);
  fRearmActionList(copy);
  frUnregisterActionList(list);
  frFreeActionList(&copy);
  frFreeActionList(&list);
}
