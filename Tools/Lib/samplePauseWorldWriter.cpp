// The sample disc's pause-menu world (see samplePauseWorldWriter.h).
#include "samplePauseWorldWriter.h"

#include <ctype.h>

#include "fontWriter.h"
#include "packageWriter.h"
#include "toolImage.h"
#include "worldScriptWriter.h"

namespace qftools {

namespace {

/// A flat overlay set covering the screen, hidden until a page shows it.
WsNode HiddenSet(const char* name) {
  WsNode n;
  n.keyword = "overlayset";
  n.name = name;
  n.record.visible = 0;
  n.record.isStatic = 0;
  WriteOverlaySetRecord(n.kindData, OverlaySetRecordDesc());
  return n;
}

/// A line of text in the main font, centred on (x, y) (from the screen's centre, y up), hidden
/// until the page fills it in.
WsNode Line(const char* name, float x, float y, const int colour[4]) {
  WsNode n;
  n.keyword = "stringoverlay";
  n.name = name;
  n.record.visible = 0;
  n.record.isStatic = 0;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  OverlayRecordDesc box;
  box.size[0] = 560.0f;
  box.size[1] = 24.0f;
  WriteOverlayRecord(n.kindData, box);
  StringOverlayRecordDesc text;
  for (int i = 0; i < 4; ++i) text.colour[i] = colour[i];
  text.horzFormat = 1;  // centred
  text.vertFormat = 1;
  text.hasShadow = 1;
  text.font = "pausefont";
  text.fontDeployLocation = 1;  // the world's package
  text.stringTable = "quillfinsavetext";
  text.stringTableDeployLocation = 4;
  text.key = "NONE";  // no entry: the pages set every text
  WriteStringOverlayRecord(n.kindData, text);
  return n;
}

/// A grouping overlay (no drawing of its own) holding lines.
WsNode Group(const char* name, std::vector<WsNode> children) {
  WsNode n;
  n.keyword = "containeroverlay";
  n.name = name;
  n.record.isStatic = 0;
  OverlayRecordDesc box;
  box.size[0] = 640.0f;
  box.size[1] = 480.0f;
  WriteOverlayRecord(n.kindData, box);
  n.children = std::move(children);
  return n;
}

const int kTitle[4] = {127, 110, 40, 127};
const int kText[4] = {120, 120, 120, 127};
const int kAnswer[4] = {127, 0, 68, 64};

}  // namespace

WsWorld SamplePauseMenuWorld() {
  WsWorld w;
  const float bounds[6] = {-100, -100, -100, 100, 100, 100};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];

  WsSector main;
  main.name = "World";
  main.packageNeeded = 1;  // the font
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];

  // The memory-card pages: the title at the top, the card menu's message and its answers in the
  // middle, the highlighted file's description and date below the file list, the hints at the foot.
  WsNode card = HiddenSet("Load Game Set");
  card.children = {Line("Load Game Title", 0, 180, kTitle),       Line("Load Game Message", 0, 40, kText),
                   Line("Load Game Ok", 0, 0, kText),             Line("Load Game Cancel", 0, -24, kText),
                   Line("Load Game Retry", 0, -48, kText),        Line("Load Game Yes", -80, -24, kAnswer),
                   Line("Load Game No", 80, -24, kAnswer),        Line("Load Game Description", 0, -110, kText),
                   Line("Load Game DateTime", 0, -134, kText),    Line("Load Hint Ok", -140, -200, kTitle),
                   Line("Load Hint Cancel", 140, -200, kTitle)};
  WsNode files = HiddenSet("Load Game PickGame Set");
  files.children = {Group("Load Game Files Group", {Line("Load Game ID 1", 0, 100, kText),
                                                    Line("Load Game ID 2", 0, 70, kText),
                                                    Line("Load Game ID 3", 0, 40, kText)})};
  // The question and the message, each a set of its own.
  WsNode question = HiddenSet("Question Menu Set");
  question.children = {Line("Question String", 0, 30, kText), Line("Question Yes", -80, -20, kAnswer),
                       Line("Question No", 80, -20, kAnswer)};
  WsNode message = HiddenSet("Message Menu Set");
  message.children = {Line("Message String", 0, 0, kText)};

  main.nodes = {card, files, question, message};
  w.sectors = {main};
  return w;
}

bool BuildSamplePauseMenuWorldPackages(const std::string& path, const std::string& worldName,
                                       std::vector<SampleWorldPackage>* out, std::string* error) {
  WorldScript script;
  WriteWorld(script, SamplePauseMenuWorld());
  PackageFile vwtm;
  // The engine finds a package's files by the CRC of their lower-case names.
  for (char c : worldName) vwtm.name += (char)tolower((unsigned char)c);
  vwtm.name += ".vwtm";
  vwtm.data = script.Binary();
  // The pages' font: Unifont's Latin-1 glyphs in a 16-bit table, as text overlays draw them.
  UnifontFontOptions options;
  options.fontType = kFont16Bit;
  for (uint32_t c = 32; c < 256; ++c)
    if (c < 127 || c >= 160) options.codes.push_back(c);
  FontDesc desc;
  if (!BuildUnifontFont(options, &desc, error)) return false;
  PackageFile font;
  font.name = "pausefont";
  font.data = BuildFont(desc, error);
  font.tags = {Tag("FONT")};
  if (font.data.empty()) return false;
  const std::string prefix = path.empty() ? "" : path + "\\";
  const std::pair<std::string, std::vector<PackageFile>> packages[2] = {{prefix + worldName + "_vwtm", {vwtm}},
                                                                        {prefix + worldName, {font}}};
  for (const auto& [name, files] : packages) {
    SampleWorldPackage p;
    p.name = name;
    p.image = BuildPackage(name, files, PackageOptions(), error);
    if (p.image.empty()) return false;
    out->push_back(std::move(p));
  }
  return true;
}

}  // namespace qftools
