// The sample disc's pause-menu world (see samplePauseWorldWriter.h).
#include "samplePauseWorldWriter.h"

#include <ctype.h>

#include "fontWriter.h"
#include "overlayNodeWriter.h"
#include "packageWriter.h"
#include "stringTableWriter.h"
#include "toolImage.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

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
const int kItem[4] = {127, 127, 127, 127};

// The textures of the world's package: the items' bubbles, the panel's frame and the background
// scrolling across the screen behind the pages.
const char kBubbleSelected[] = "pause_bubble_on";
const char kBubbleUnselected[] = "pause_bubble_off";
const char kPanelFrame[] = "pause_panel";
const char kPanelScroll[] = "pause_scroll";
const double kDeployWorld = 1;  // the world sector's package

/// The pages' own texts: every menu item begins with a wave command, which the item list raises on
/// the selected item.
const char kPauseTextTable[] = "pausemenutext";
struct TPauseText {
  const char* id;
  const char16_t* text;
  bool waves;
};
const TPauseText kPauseTexts[] = {
    {"PAUSE_CONTINUE", u"Continue", true},  {"PAUSE_OPTIONS", u"Options", true},
    {"PAUSE_OBJECTIVE", u"Objective", true}, {"PAUSE_QUIT", u"Quit", true},
    {"CUTSCENE_SKIP", u"Skip", true},        {"CUTSCENE_WATCH", u"Watch", true},
    {"OPTIONS_VIDEO", u"Video", true},       {"OPTIONS_CONTROLLER", u"Controller", true},
    {"OPTIONS_AUDIO", u"Audio", true},       {"AUDIO_MUSIC", u"Music", true},
    {"AUDIO_SFX", u"Sound effects", true},   {"AUDIO_SPEECH", u"Speech", true},
    {"VIDEO_SCREENX", u"Screen X", true},    {"VIDEO_SCREENY", u"Screen Y", true},
    {"VIDEO_SUBTITLES", u"Subtitles", true}, {"VIDEO_LIVEINFO", u"Live info", true},
    {"PAD_INVERTX", u"Invert X", true},      {"PAD_INVERTY", u"Invert Y", true},
    {"PAD_VIBRATION", u"Vibration", true},   {"QUESTION_YES", u"Yes", true},
    {"QUESTION_NO", u"No", true},            {"INFO_OK", u"Ok", false},
    {"COUNT_THREE", u"3", false},            {"COUNT_TWO", u"2", false},
    {"COUNT_ONE", u"1", false},              {"COUNT_GO", u"GO!", false},
    {"LICENSE_FIRST", u"Licensed sample disc", false}, {"LICENSE_MAIN", u"Sample content", false},
};

/// A line of the pages' own table (key given), centred on (x, y), shown with its sector. The pages'
/// texts are laid over the frozen level with their shadow rather than added onto it, so that they read
/// over bright scenery too (added onto a white, the selected item's coloured text vanished).
WsNode TableLine(const char* name, const char* key, float x, float y, const int colour[4]) {
  WsNode n = Line(name, x, y, colour);
  n.record.visible = 1;
  n.kindData = WorldScript();
  OverlayRecordDesc box;
  box.size[0] = 560.0f;
  box.size[1] = 24.0f;
  WriteOverlayRecord(n.kindData, box);
  StringOverlayRecordDesc text;
  for (int i = 0; i < 4; ++i) text.colour[i] = colour[i];
  text.blendMode = 0;
  text.horzFormat = 1;
  text.vertFormat = 1;
  text.hasShadow = 1;
  text.font = "pausefont";
  text.fontDeployLocation = 1;
  text.stringTable = kPauseTextTable;
  text.stringTableDeployLocation = 1;
  text.key = key;
  WriteStringOverlayRecord(n.kindData, text);
  return n;
}



/// A shown overlay set (its sector hides it) with a class record, or none.
WsNode PageSet(const char* name, std::vector<WsNode> children) {
  WsNode n = HiddenSet(name);
  n.record.visible = 1;
  n.children = std::move(children);
  return n;
}

/// A list page's set: the items of the keys one under the other from y, the list group naming them
/// and the set's screen-sector class pointing at the group.
std::vector<WsNode> ListSet(const char* setName, std::vector<const char*> keys, float y,
                            std::vector<WsNode> extra = {}) {
  const std::string listName = std::string(setName) + " Items";
  std::vector<WsNode> items = std::move(extra);
  std::vector<uint32_t> members;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string item = listName + " " + std::to_string(i);
    WsNode line = TableLine(item.c_str(), keys[i], 0, y - 30.0f * (float)i, kItem);
    // The item's bubble, left of its text: the list shows it in the selected or unselected look.
    line.children = {OverlayPictureNode((item + " Bubble").c_str(), kBubbleUnselected, -110.0f, 0.0f, 24.0f, 24.0f)};
    items.push_back(line);
    members.push_back(StringLwrCRC(item));
  }
  WsNode set = PageSet(setName, items);
  std::map<std::string, WsFieldValue> sectorValues;
  sectorValues["menuGroup"].numbers = {(double)StringLwrCRC(listName)};
  set.entityClass = EntityClassRecord(*WsFindEntityClassRow("Pause Menu Screen Sector"), sectorValues);
  WsNode group;
  group.keyword = "group";
  group.name = listName;
  group.className = "CPauseOverlayMenu";
  group.record.isStatic = 0;
  std::map<std::string, WsFieldValue> groupValues;
  groupValues["originalScale"].numbers = {1.0};
  groupValues["selectedScale"].numbers = {1.0};
  groupValues["textWobbleAmount"].numbers = {40.0};
  groupValues["bubbleTextureSelected"].numbers = {(double)StringLwrCRC(kBubbleSelected), kDeployWorld};
  groupValues["bubbleTextureUnselected"].numbers = {(double)StringLwrCRC(kBubbleUnselected), kDeployWorld};
  group.entityClass = EntityClassRecord(*WsFindEntityClassRow("Pause Menu Group"), groupValues);
  WriteGroupRecord(group.kindData, (int)members.size(), members);
  return {set, group};
}

/// The pause world's pad: START, the two horizontal and two vertical navigation channels (the
/// d-pad and the stick), accept, back, three unused ones and clear.
WsNode PausePad() {
  WsNode pad = SamplePlacedNode("controller", "Pause Pad", 0, 0, 0);
  ControllerRecordDesc controller;
  controller.channels = {WsChannel("start", {{242, 0, 1, 0}}),
                         WsChannel("horizontal", {{224, 223, 1, 0}}),   // right, left
                         WsChannel("vertical", {{225, 226, 1, 0}}),     // up counts as previous
                         WsChannel("horizontal2", {{229, 0, 1, 0}}),
                         WsChannel("vertical2", {{230, 0, 1, 0}}),      // the stick's y: negative is up
                         WsChannel("accept", {{231, 0, 1, 0}}),
                         WsChannel("back", {{232, 0, 1, 0}}),
                         WsChannel("unused7", {}),
                         WsChannel("unused8", {}),
                         WsChannel("unused9", {}),
                         WsChannel("clear", {{240, 0, 1, 0}})};
  WriteControllerRecord(pad.kindData, controller);
  return pad;
}

/// The panel behind a page, a set of its own first in the page's sector: a framed box in the middle
/// of the screen and the two waving background layers over the screen. The card pages and the
/// countdown have none: the boot screens and the running level show through them.
WsNode PanelSet(const std::string& page) {
  WsNode box;
  box.keyword = "textureboxoverlay";
  box.name = page + " Panel";
  box.className = "COverlayPauseMenuTextureBox";
  box.record.isStatic = 0;
  OverlayRecordDesc rect;
  rect.size[0] = 460.0f;
  rect.size[1] = 300.0f;
  WriteOverlayRecord(box.kindData, rect);
  TextureBoxOverlayRecordDesc frame;
  frame.texture = kPanelFrame;
  frame.colour[0] = frame.colour[1] = frame.colour[2] = 127;
  frame.colour[3] = 96;
  frame.outlineThickness = 24.0f;
  WriteTextureBoxOverlayRecord(box.kindData, frame);
  std::map<std::string, WsFieldValue> v;
  v["scrollingBackgroundTexture"].numbers = {(double)StringLwrCRC(kPanelScroll), kDeployWorld};
  box.entityClass = EntityClassRecord(*WsFindEntityClassRow("Pause Menu Texture Box"), v);
  WsNode set = HiddenSet((page + " Panel Set").c_str());
  set.record.visible = 1;
  set.children = {box};
  return set;
}

/// An effect node switched on and off by the menu.
WsNode MenuEffect(const char* name) {
  WsNode e = SamplePlacedNode("effect", name, 0, 0, 0);
  e.record.isStatic = 0;
  e.record.enabled = 0;
  e.record.visible = 0;
  EffectRecordDesc timing;
  timing.duration = 1.0f;
  WriteEffectRecord(e.kindData, timing);
  return e;
}

/// A picture of the pause world's own package, shown with its sector.
WsNode Picture(const char* name, const char* texture, float x, float y, float size) {
  WsNode n = OverlayPictureNode(name, texture, x, y, size, size, 127);
  n.record.isStatic = 0;
  return n;
}

/// The code entry: a set of the entry class whose template slot and marker the set copies at its
/// first fix-up.
WsNode CharacterEntrySet() {
  WsNode slot = Line("Character Entry Slot", 0, 0, kTitle);
  slot.record.visible = 1;
  slot.kindData = WorldScript();
  OverlayRecordDesc box;
  box.size[0] = 24.0f;
  box.size[1] = 24.0f;
  WriteOverlayRecord(slot.kindData, box);
  StringOverlayRecordDesc text;
  for (int i = 0; i < 4; ++i) text.colour[i] = kTitle[i];
  text.horzFormat = 1;
  text.vertFormat = 1;
  text.font = "pausefont";
  text.fontDeployLocation = 1;
  text.stringTable = kPauseTextTable;
  text.stringTableDeployLocation = 1;
  text.key = "NONE";
  WriteStringOverlayRecord(slot.kindData, text);
  WsNode set = PageSet("Character Entry Set", {slot, Picture("Character Entry Marker", "entry_marker", 0, 0, 16)});
  set.className = "COverlayCharacterEntry";
  std::map<std::string, WsFieldValue> v;
  v["stringOverlay"].numbers = {(double)StringLwrCRC("Character Entry Slot")};
  v["selectionTexture"].numbers = {(double)StringLwrCRC("Character Entry Marker")};
  v["entryStyle"].numbers = {1};  // the eight slots
  v["startCharacter"].numbers = {'A'};
  v["endCharacter"].numbers = {'Z'};
  v["xSpacing"].numbers = {8.0};
  v["ySpacing"].numbers = {8.0};
  set.entityClass = EntityClassRecord(*WsFindEntityClassRow("Character Entry Overlay Set"), v);
  return set;
}

/// The bonus-items page: its three category lines as the list, the description and level lines, and
/// a standard, a bonus and a highlight picture per category with the second bonus character's.
std::vector<WsNode> BonusItemsSet() {
  std::vector<WsNode> extra;
  for (const char* line : {"Bonus Description String", "Bonus Item Level String"}) {
    WsNode n = Line(line, 0, std::string(line) == "Bonus Item Level String" ? 150.0f : -140.0f, kText);
    n.record.visible = 1;
    extra.push_back(n);
  }
  for (const char* category : {"Character", "Effect", "Skin"})
    for (const char* kind : {"Standard", "Bonus", "Highlight"}) {
      const std::string name = std::string(category) + " " + kind + " Texture";
      extra.push_back(Picture(name.c_str(), std::string(kind) == "Highlight" ? "entry_marker" : "bonus_frame", 0, 0, 48));
    }
  extra.push_back(Picture("Character Extra Texture", "bonus_frame", 0, 0, 48));
  std::vector<WsNode> nodes = ListSet("Bonus Items Overlay Set", {"NONE", "NONE", "NONE"}, 80, extra);
  // The list's items are the category lines the page looks for by name.
  const char* const items[3] = {"Bonus Item Character String", "Bonus Item Effect String", "Bonus Item Vehicle String"};
  std::vector<uint32_t> members;
  for (WsNode& n : nodes[0].children)
    for (int i = 0; i < 3; ++i)
      if (n.name == "Bonus Items Overlay Set Items " + std::to_string(i)) n.name = items[i];
  for (const char* item : items) members.push_back(StringLwrCRC(item));
  nodes[1].kindData = WorldScript();
  WriteGroupRecord(nodes[1].kindData, 3, members);
  return nodes;
}

/// A page's sector: disabled and hidden until its page shows it; with a panel behind the page's own
/// nodes when asked.
WsSector PageSector(const char* name, std::vector<WsNode> nodes, const float bounds[6], bool panel = true) {
  WsSector s;
  s.name = name;
  s.enabled = 0;
  s.visible = 0;
  for (int i = 0; i < 6; ++i) s.bounds[i] = bounds[i];
  if (panel) s.nodes.push_back(PanelSet(name));
  for (WsNode& n : nodes) s.nodes.push_back(std::move(n));
  return s;
}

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

  // The world sector's class names the pad every page reads.
  std::map<std::string, WsFieldValue> sectorValues;
  sectorValues["controller"].numbers = {(double)StringLwrCRC("Pause Pad")};
  main.entityClass = EntityClassRecord(*WsFindEntityClassRow("Pause Menu Sector"), sectorValues);
  main.nodes = {PausePad(), MenuEffect("Bubble Spawn"), MenuEffect("Volumetric Particles"), card, files};
  (void)question;
  (void)message;
  w.sectors = {main};

  // One sector per page.
  w.sectors.push_back(PageSector("Variable Menu",
                                 ListSet("Variable Menu Set", {"PAUSE_CONTINUE", "PAUSE_OPTIONS", "PAUSE_OBJECTIVE", "PAUSE_QUIT"}, 60),
                                 bounds));
  w.sectors.push_back(PageSector("Cutscene Menu", ListSet("Cutscene Menu Set", {"CUTSCENE_SKIP", "CUTSCENE_WATCH"}, 20), bounds));
  w.sectors.push_back(PageSector("Options Menu",
                                 ListSet("Options Menu Set", {"OPTIONS_VIDEO", "OPTIONS_CONTROLLER", "OPTIONS_AUDIO"}, 40),
                                 bounds));
  w.sectors.push_back(PageSector("Audio Options Menu",
                                 ListSet("Audio Options Menu Set", {"AUDIO_MUSIC", "AUDIO_SFX", "AUDIO_SPEECH"}, 40), bounds));
  w.sectors.push_back(PageSector("Video Options Menu",
                                 ListSet("Video Options Menu Set",
                                         {"VIDEO_SCREENX", "VIDEO_SCREENY", "VIDEO_SUBTITLES", "VIDEO_LIVEINFO"}, 50),
                                 bounds));
  w.sectors.push_back(PageSector("Controller Options Menu",
                                 ListSet("Controller Options Menu Set", {"PAD_INVERTX", "PAD_INVERTY", "PAD_VIBRATION"}, 40),
                                 bounds));
  w.sectors.push_back(PageSector("Question Menu",
                                 ListSet("Question Menu Set", {"QUESTION_YES", "QUESTION_NO"}, -20,
                                         {[] {
                                           WsNode q = Line("Question String", 0, 40, kText);
                                           q.record.visible = 1;
                                           return q;
                                         }()}),
                                 bounds));
  {
    WsNode text = Line("Message String", 0, 0, kText);
    text.record.visible = 1;
    w.sectors.push_back(PageSector("Message Menu", {PageSet("Message Menu Set", {text})}, bounds));
  }
  for (const char* page : {"Info", "Objective"}) {
    WsNode text = Line((std::string(page) + " String").c_str(), 0, 20, kText);
    text.record.visible = 1;
    WsNode ok = TableLine((std::string(page) + " Ok").c_str(), "INFO_OK", 0, -60, kTitle);
    const std::string sectorName = std::string(page) + (std::string(page) == "Info" ? " Screen" : " Screen");
    w.sectors.push_back(PageSector(sectorName.c_str(), {PageSet((std::string(page) + " Set").c_str(), {text, ok})}, bounds));
  }
  {
    WsNode count = TableLine("321Go String", "COUNT_THREE", 0, 0, kTitle);
    WsNode set = PageSet("321Go Screen Overlay Set", {count});
    std::map<std::string, WsFieldValue> v;
    v["stringOverlay"].numbers = {(double)StringLwrCRC("321Go String")};
    const char* keys[4] = {"COUNT_THREE", "COUNT_TWO", "COUNT_ONE", "COUNT_GO"};
    const char* fields[4] = {"threeString", "twoString", "oneString", "goString"};
    for (int i = 0; i < 4; ++i) v[fields[i]].numbers = {(double)StringLwrCRC(kPauseTextTable), (double)StringCRC(keys[i])};
    set.entityClass = EntityClassRecord(*WsFindEntityClassRow("321Go Overlay"), v);
    w.sectors.push_back(PageSector("321Go Screen", {set}, bounds, false));
  }
  {
    WsNode level = Line("Game Status Level", 0, 120, kTitle);
    level.record.visible = 1;
    w.sectors.push_back(PageSector("Game Status Menu",
                                   {PageSet("Game Status Set", {level}), HiddenSet("Total Z Set"), HiddenSet("Total Tobble Set"),
                                    HiddenSet("Total Nimbrel Set")},
                                   bounds));
  }
  {
    WsNode first = HiddenSet("Nintendo License Set"), second = HiddenSet("Main License Set");
    first.children = {TableLine("License First Line", "LICENSE_FIRST", 0, 0, kText)};
    second.children = {TableLine("License Main Line", "LICENSE_MAIN", 0, 0, kText)};
    w.sectors.push_back(PageSector("License Screens", {first, second}, bounds, false));
  }
  w.sectors.push_back(PageSector("Character Entry Menu", {CharacterEntrySet()}, bounds));
  w.sectors.push_back(PageSector("Bonus Item Menu", BonusItemsSet(), bounds));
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
  // The pages' own texts, in the two languages the sample disc has.
  StringTableDesc texts;
  for (const TPauseText& t : kPauseTexts) {
    StringEntryDesc e;
    e.id = t.id;
    e.text = t.waves ? std::u16string(1, (char16_t)0xE000) + t.text : std::u16string(t.text);
    if (t.waves) {
      StringCommandDesc wave;
      wave.type = 2;  // wave: period, offset, amplitude (raised by the list), axes
      wave.params[0] = 8, wave.params[1] = 1, wave.params[2] = 0, wave.params[3] = 2;  // up and down, a radian a letter
      e.commands = {wave};
    }
    texts.entries.push_back(e);
  }
  // The selection bubbles, the panels, the code entry's marker and the bonus page's picture frames.
  std::vector<PackageFile> sectorFiles = {font,
                                          GradientTexture(kBubbleSelected, 16, 16, 0xF0F8FFFFu, 0x60C0F0FFu, GradientAxis::kDiagonal),
                                          GradientTexture(kBubbleUnselected, 16, 16, 0x80A0B080u, 0x40608080u, GradientAxis::kDiagonal),
                                          GradientTexture(kPanelFrame, 32, 32, 0x204060FFu, 0x80C0E0FFu, GradientAxis::kDown),
                                          GradientTexture(kPanelScroll, 64, 64, 0x3070A0FFu, 0x90E0D0FFu, GradientAxis::kDiagonal),
                                          GradientTexture("entry_marker", 16, 16, 0xF0C040FFu, 0xC06020FFu, GradientAxis::kAcross),
                                          GradientTexture("bonus_frame", 16, 16, 0x3060C0FFu, 0x80C0F0FFu, GradientAxis::kAcross)};
  for (const char* language : {"uk", "d"}) {
    PackageFile table;
    table.name = std::string(kPauseTextTable) + "." + language;
    table.data = BuildStringTable(texts);
    table.tags = {Tag("STAB")};
    sectorFiles.push_back(table);
  }
  const std::string prefix = path.empty() ? "" : path + "\\";
  const std::pair<std::string, std::vector<PackageFile>> packages[2] = {{prefix + worldName + "_vwtm", {vwtm}},
                                                                        {prefix + worldName, sectorFiles}};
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
