// The sample disc's front-end and language-choice worlds (see sampleFrontEndWorldWriter.h).
#include "sampleFrontEndWorldWriter.h"

#include <ctype.h>

#include "overlayNodeWriter.h"
#include "textureWriter.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"

namespace qftools {

namespace {

/// A hint or title line, which the menus set the text of.
WsNode Text(const char* name, float x, float y) { return OverlayPauseFontTextNode(name, x, y, 200.0f); }

/// The camera "Eye" made active by its own action, and the room "Hall" around the given nodes.
std::vector<WsNode> Stage(std::vector<WsNode> inRoom) {
  WsNode eye = MenuWorldCameraNode("Eye", 0, 0, -6, 500.0f);
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  inRoom.insert(inRoom.begin(), eye);
  hall.children = std::move(inRoom);
  return {hall};
}

WsWorld OneSectorWorld(int r, int g, int b, std::vector<WsNode> nodes) {
  WsWorld w;
  const float bounds[6] = {-1000, -100, -1000, 1000, 100, 1000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.packageNeeded = 1;  // the textures
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = r, main.clear[1] = g, main.clear[2] = b, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  main.nodes = std::move(nodes);
  w.sectors = {main};
  return w;
}

PackageFile Texture(const std::string& name, int w, int h, uint32_t from, uint32_t to) {
  return GradientTexture(name, w, h, from, to, GradientAxis::kAcross);
}

/// The shared writer with the name in lower case, as the engine finds a package's files by the CRC of
/// their lower-case names.
bool BuildLowerCaseWorldPackages(const std::string& path, const std::string& worldName, const WsWorld& world,
                                 const std::vector<PackageFile>& files, std::vector<SampleWorldPackage>* out,
                                 std::string* error) {
  std::string lower;
  for (char c : worldName) lower += (char)tolower((unsigned char)c);
  return BuildWorldPackages(path, lower, world, files, out, error);
}

// The front end's bonus pictures, by the names the front end asks for.
const char* const kBonusNames[] = {
    "bonus_quillfin_1", "bonus_quillfin_2", "bonus_quillfin_3", "bonus_quillfin_4", "bonus_tobble_1",
    "bonus_tobble_2",   "bonus_tobble_3",   "bonus_tobble_4",   "bonus_nimbrel_1",  "bonus_nimbrel_2",
    "bonus_nimbrel_3",  "bonus_nimbrel_4",  "bonus_skin_1",     "bonus_skin_2",     "bonus_skin_3",
    "bonus_skin_4",     "bonus_skin_5",     "bonus_effect_1",   "bonus_effect_2",   "bonus_effect_3",
    "bonus_effect_4",   "bonus_effect_5",   "bonus_locked",     "bonus_char_quillfin", "bonus_char_tobble",
    "bonus_char_nimbrel", "bonus_char_giantnimbrel", "bonus_effect", "bonus_skin"};

}  // namespace

WsWorld SampleFrontEndWorld() {
  std::vector<WsNode> nodes;
  // The waves: bands across the screen, each faded in and out in turn by the front end.
  for (int i = 0; i < 8; ++i) {
    const std::string name = "bg wave " + std::to_string(i + 1);
    nodes.push_back(OverlayPictureNode(name.c_str(), "bg_wave", 0.0f, -210.0f + 60.0f * (float)i, 640.0f, 80.0f, 0));
  }
  nodes.push_back(OverlayPictureNode("Durnel Logo", "durnel_logo", -200.0f, 180.0f, 160.0f, 64.0f, 127));
  nodes.push_back(OverlayPictureNode("Quill Logo", "quill_logo", 200.0f, 180.0f, 160.0f, 64.0f, 127));
  nodes.push_back(Text("SelectString", -220.0f, -200.0f));
  nodes.push_back(Text("BackString", -80.0f, -200.0f));
  nodes.push_back(Text("RotateString", 80.0f, -200.0f));
  nodes.push_back(Text("PlayString", 220.0f, -200.0f));
  nodes.push_back(Text("Menu Label Overlay", 0.0f, 120.0f));
  std::vector<WsNode> inRoom;
  for (const char* effect : {"Bubble Burst", "Bubble Spawn"}) {
    WsNode e = SamplePlacedNode("effect", effect, 0, 0, 0);
    e.record.isStatic = 0;
    e.record.enabled = 0;
    e.record.visible = 0;
    EffectRecordDesc timing;
    timing.duration = 1.0f;
    WriteEffectRecord(e.kindData, timing);
    inRoom.push_back(e);
  }
  for (const char* debris : {"debris1", "debris2", "debris3"}) {
    WsNode d = SamplePlacedNode("refpoint", debris, 0, 0, 40);
    d.record.isStatic = 0;
    inRoom.push_back(d);
  }
  inRoom.push_back(SamplePlacedNode("refpoint", "pos1", 0, -20, 60));
  std::vector<WsNode> all = Stage(inRoom);
  all.push_back(OverlaySetNode("Front End Screen", nodes));
  return OneSectorWorld(8, 24, 56, all);
}

bool BuildSampleFrontEndWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files = {Texture("bg_wave", 64, 16, 0x3060C0FFu, 0x80C0F0FFu),
                                    Texture("durnel_logo", 64, 32, 0xF0C040FFu, 0xC06020FFu),
                                    Texture("quill_logo", 64, 32, 0x40C0A0FFu, 0x2080C0FFu)};
  for (const char* name : kBonusNames) files.push_back(Texture(name, 8, 8, 0x808080FFu, 0xC0C0C0FFu));
  return BuildLowerCaseWorldPackages(path, worldName, SampleFrontEndWorld(), files, out, error);
}

WsWorld SampleLanguageWorld() {
  WsNode pad = SamplePlacedNode("controller", "Controller", 0, 0, 0);
  ControllerRecordDesc controller;
  WsControllerChannel move, unused, accept;
  move.name = "move";
  move.bindings = {{224 /* right */, 223 /* left */, 1, 0}};
  unused.name = "unused";
  accept.name = "accept";
  accept.bindings = {{231 /* A */, 0, 1, 0}};
  controller.channels = {move, unused, accept};
  WriteControllerRecord(pad.kindData, controller);
  std::vector<WsNode> nodes;
  const char* const flags[7] = {"PAL Flag UK", "PAL Flag FR", "PAL Flag GER", "PAL Flag SP",
                                "PAL Flag IT", "PAL Flag SWE", "PAL Flag DUT"};
  for (int i = 0; i < 7; ++i) nodes.push_back(OverlayPictureNode(flags[i], "flag", -240.0f + 80.0f * (float)i, 0.0f, 64.0f, 40.0f, 127));
  std::vector<WsNode> all = Stage({pad});
  all.push_back(OverlaySetNode("Flags", nodes));
  return OneSectorWorld(0, 0, 0, all);
}

bool BuildSampleLanguageWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildLowerCaseWorldPackages(path, worldName, SampleLanguageWorld(), {Texture("flag", 32, 16, 0x2040C0FFu, 0xC02020FFu)},
                            out, error);
}

}  // namespace qftools
