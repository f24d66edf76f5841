// The sample disc's mini-game worlds' shared frame (see sampleMiniGameWorlds.h).
#include "sampleMiniGameWorlds.h"

#include <ctype.h>

#include <map>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "sampleLevelWorlds.h"
#include "sectorClassWriter.h"
#include "stringTableWriter.h"
#include "toolImage.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

// Nodes refer to each other by the checksum of the target's name, so the string given here must be
// spelt as that node's `name` is; a double because field values hold numbers of any sort.
double Crc(const char* name) { return (double)StringLwrCRC(name); }

// Every text node names its table by this string, and MiniGameStringTables() spells the same name
// in lower case for its files, so the two change together.
constexpr const char* kTableName = "MiniGames String Table";
// The languages of the sample disc's texts (the same texts in each).
constexpr const char* kLanguages[] = {"uk", "d"};

/// A hidden line of the table's text in the pause menu's font, centred at (x, y) from the screen's
/// centre (y up).
WsNode PageText(const char* name, const char* key, float x, float y, float scale) {
  const int gold[4] = {127, 120, 40, 127};
  return MiniGameTextNode(name, key, x, y, scale, 480.0f, 96, gold, 0);  // each page shows its own
}

/// The overlay set "Overlay Set" and its texts, named in its class's references.
WsNode PagesSet() {
  // Lines that start on the blank entry are placeholders with no words of their own; only the
  // points and continue lines start with a text.
  std::vector<WsNode> texts = {PageText("Page Title", kMiniGameBlankKey, 0, -150, 1.6f),
                               PageText("Page Instructions", kMiniGameBlankKey, 0, -60, 1.0f),
                               PageText("Page Points", kMiniGamePointsKey, 0, 100, 1.2f),
                               PageText("Page Closing", kMiniGameBlankKey, 0, 150, 1.0f),
                               PageText("Page Continue", kMiniGameContinueKey, 0, 200, 0.9f)};
  // Each field points at one of the texts by name: a text renamed above or in the loop below must
  // be renamed here too, or the reference finds no node.
  Values v;
  v["instructionsText"].numbers = {Crc("Page Instructions")};
  v["resultsTitle"].numbers = {Crc("Page Title")};
  v["pointsText"].numbers = {Crc("Page Points")};
  v["bottomAwaitsText"].numbers = {Crc("Page Closing")};
  v["continueText"].numbers = {Crc("Page Continue")};
  v["pauseTimeBeforeExit"].numbers = {kMiniGamePauseBeforeExit};
  // Rows go 45 apart from y -60: -60, -15 and 30. The first shares its height with "Page
  // Instructions".
  for (int i = 0; i < 3; ++i) {
    const std::string label = "Result Name " + std::to_string(i + 1), value = "Result Value " + std::to_string(i + 1);
    const float y = -60.0f + 45.0f * (float)i;
    texts.push_back(PageText(label.c_str(), kMiniGameBlankKey, -110, y, 1.0f));
    texts.push_back(PageText(value.c_str(), kMiniGameBlankKey, 170, y, 1.0f));
    v["resultName" + std::to_string(i + 1)].numbers = {Crc(label.c_str())};
    v["resultValue" + std::to_string(i + 1)].numbers = {Crc(value.c_str())};
  }
  WsNode set;
  set.keyword = "overlayset";
  set.name = "Overlay Set";
  set.className = "CMiniGameOverlaySet";
  set.record.isStatic = 0;
  WriteOverlaySetRecord(set.kindData, OverlaySetRecordDesc());
  // Runs after the loop because the record is made from `v` as it stands here. The row name must
  // exist in the class table, as the lookup's result is dereferenced at once.
  set.entityClass = EntityClassRecord(*WsFindEntityClassRow("Mini Game Overlay Set"), v);
  set.children = std::move(texts);
  return set;
}

}  // namespace

WsNode MiniGameTextNode(const char* name, const char* key, float x, float y, float scale, float width, int maxLength,
                        const int colour[4], int visible) {
  WsNode n;
  n.keyword = "stringoverlay";
  n.name = name;
  n.record.isStatic = 0;
  n.record.visible = visible;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  OverlayRecordDesc box;
  box.size[0] = width;
  box.size[1] = 40.0f;
  // Both records go into the same kindData, the overlay's box first and the string's own part
  // after it.
  WriteOverlayRecord(n.kindData, box);
  StringOverlayRecordDesc text;
  for (int i = 0; i < 4; ++i) text.colour[i] = colour[i];
  text.horzFormat = 1;
  text.vertFormat = 1;
  text.hasShadow = 1;
  text.preallocate = 1;
  // The caller gives the limit because a line that starts on the blank entry says nothing of how
  // long its later text may be.
  text.maxStringLength = maxLength;
  text.textScale[0] = text.textScale[1] = scale;
  text.font = "pausefont";
  text.fontDeployLocation = 4;  // any package: the pause menu's world keeps it
  text.stringTable = kTableName;
  text.stringTableDeployLocation = 1;
  text.key = key;
  WriteStringOverlayRecord(n.kindData, text);
  return n;
}

WsSector MiniGameOverlaySector(const float bounds[6]) {
  WsSector s;
  s.name = "Overlay Sector";
  s.visible = 0;  // shown by the mode with each page
  // The order is the three minimums (x, y, z), then the three maximums; the worlds pass the same
  // six numbers here as to the main sector.
  for (int i = 0; i < 6; ++i) s.bounds[i] = bounds[i];
  s.nodes = {PagesSet()};
  return s;
}

WsSector MiniGameMainSector(WsWorld& w, const float bounds[6], const int clear[3], const char* camera) {
  // Besides building the sector, this sets the bounds and scale of `w` itself. The sector is only
  // returned: the caller fills its nodes and puts it in w.sectors.
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  w.world.unitsPerMetre = 100.0f;
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = clear[0], main.clear[1] = clear[1], main.clear[2] = clear[2], main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  WorldSectorDesc level;
  // A game that needs a main character replaces entityClass after this call, as the sneaking world
  // does with game type 1.
  level.gameType = 0;  // no main character
  level.lockAt30FPS = 0;
  // Held as the name's checksum, so the world must contain a camera node of exactly this name.
  level.defaultCameraCRC = StringLwrCRC(camera);
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  return main;
}

std::vector<PackageFile> MiniGameStringTables(const std::vector<MiniGameText>& game) {
  StringTableDesc desc;
  // Entries are appended with no check for duplicates, so a game's keys must differ from each
  // other and from the four added below.
  auto add = [&desc](const std::string& key, const std::u16string& text) {
    StringEntryDesc e;
    e.id = key;
    e.text = text;
    desc.entries.push_back(e);
  };
  add(kMiniGamePointsKey, u"+%d Z POINTS");
  add(kMiniGameContinueKey, u"PRESS A TO CONTINUE");
  add(kMiniGameBlankKey, u" ");
  // A printf-style format: 75 gives "75%", the doubled sign standing for one.
  add("PERCENT", u"%d%%");
  for (const MiniGameText& t : game) add(t.key, t.text);
  std::vector<PackageFile> tables;
  for (const char* language : kLanguages) {
    PackageFile f;
    // Gives "minigames string table.uk" and "minigames string table.d".
    // BuildMiniGameStringTablePackages() picks a file by what follows the last dot, so a language
    // code must not contain one.
    f.name = std::string("minigames string table.") + language;  // the table's lower-case name, a dot, the language
    f.data = BuildStringTable(desc);
    f.tags.push_back(Tag("STAB"));
    tables.push_back(std::move(f));
  }
  return tables;
}

bool BuildMiniGameStringTablePackages(const std::vector<MiniGameText>& texts, std::vector<SampleWorldPackage>* out,
                                      std::string* error) {
  for (const char* language : kLanguages) {
    SampleWorldPackage p;
    p.name = std::string(language) + "\\localstrings_minigame";
    std::vector<PackageFile> table;
    // The tables are built afresh for each language, since the matching one is moved out; each
    // package ends up with the single table of its own language.
    for (PackageFile& f : MiniGameStringTables(texts))
      if (f.name.substr(f.name.rfind('.') + 1) == language) table.push_back(std::move(f));
    p.image = BuildPackage(p.name, table, PackageOptions(), error);
    // An empty image is the sign of failure. Packages finished before it stay in `out`, so a
    // caller that gets false should not take `out` as unchanged.
    if (p.image.empty()) return false;
    out->push_back(std::move(p));
  }
  return true;
}

bool BuildMiniGameWorldPackages(const std::string& path, const std::string& dataDir, const char* levelName,
                                const char* startName, const WsWorld& levelWorld, const std::vector<MiniGameText>& texts,
                                std::vector<PackageFile> extra, std::vector<SampleWorldPackage>* out,
                                std::string* error) {
  // Only the start world takes this prefix: path "a" and start "junk" give "a\junk_vwtm", while
  // the level's two packages keep their bare names.
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> files;
  // The order matters: the folder is gathered first, then the two compile steps work on the
  // gathered sources in place. The string tables and `extra` join afterwards because they are
  // already built.
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &files, error) ||
      !CompileCollisionMeshSources(&files, error) || !CompileActorSources(&files, error))
    return false;
  for (PackageFile& f : MiniGameStringTables(texts)) files.push_back(std::move(f));
  for (PackageFile& f : extra) files.push_back(std::move(f));
  // The game asks for a world's script by the world's name in lower case.
  WorldScript script;
  WriteWorld(script, levelWorld);
  PackageFile vwtm;
  // The cast keeps a negative char from reaching tolower(), which is undefined for it. "mini-Junk
  // World 1" becomes "mini-junk world 1.vwtm"; the package names below keep the capitals.
  for (const char* c = levelName; *c; ++c) vwtm.name += (char)tolower((unsigned char)*c);
  vwtm.name += ".vwtm";
  vwtm.data = script.Binary();
  // The script travels alone in its own package, and everything else goes in the one named after
  // the level. `files` is moved from here and must not be used below.
  const std::pair<std::string, std::vector<PackageFile>> packages[2] = {{std::string(levelName) + "_vwtm", {vwtm}},
                                                                        {levelName, std::move(files)}};
  for (const auto& [package, members] : packages) {
    SampleWorldPackage p;
    p.name = package;
    p.image = BuildPackage(package, members, PackageOptions(), error);
    if (p.image.empty()) return false;
    out->push_back(std::move(p));
  }
  // Added last, so the start world is written only once both of the level's packages have been
  // built; its result is the whole function's.
  return AddWorldScriptPackage(prefix + startName + "_vwtm", startName, SampleStartWorldTowards(levelName), out, error);
}

}  // namespace qftools
