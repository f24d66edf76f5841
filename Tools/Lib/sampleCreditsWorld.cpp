// The sample disc's credits world and music (see sampleCreditsWorld.h).
#include "sampleCreditsWorld.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include <map>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "overlayNodeWriter.h"
#include "sampleLevelWorlds.h"
#include "streamWriter.h"
#include "textureWriter.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

constexpr int kDeployDont = 4;
double Crc(const char* name) { return (double)StringLwrCRC(name); }

/// A credits line, which the credits set the text of.
WsNode Line(const char* name) { return OverlayPauseFontTextNode(name, 0.0f, -350.0f, 480.0f); }

PackageFile Texture(const std::string& name, int w, int h, uint32_t from, uint32_t to) {
  return GradientTexture(name, w, h, from, to, GradientAxis::kDiagonal);
}

// The outro's camera actor: "cameranode" under a root, its take "outro" (60 frames, 2 s) drawing the
// camera back from the stage and up while it turns a little.
const char* const kOutroCameraActor =
    "node root -\n"
    "node cameranode root\n"
    "segment outro - 0 60\n"
    "key outro cameranode position 0 0 0 -6\n"
    "key outro cameranode position 60 0 3 -12\n"
    "key outro cameranode orientation 0 0 0 0 1\n"
    "key outro cameranode orientation 60 0.1305 0 0 0.9914\n";

// The sign the outro looks at, behind the credits' background while they run: a gold slab.
const char* const kOutroSignActor =
    "form displaylist\n"
    "node body -\n"
    "box body solid e0b030ff -1.5 -1 -0.25 1.5 1 0.25\n"
    "bounds -1.5 1.5 -1 1 -0.25 0.25 2\n";

/// The sign: a prop showing its actor (no body).
WsNode OutroSign() {
  WsNode n = SamplePlacedNode("simulation_object", "Outro Sign", 0, 0, 0);
  n.record.isStatic = 0;
  n.className = "CPropBase";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{"outrosign", 0.0f}};
  sim.type = 2;  // no body
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

/// The outro the credits play when they were reached from the game: the camera actor's take about the
/// stage "Outro Stage", keeping the music and sounds as they are (the credits have stopped them).
WsNode Outro() {
  WsNode camera = SamplePlacedNode("camera", "Outro", 0, 0, -6);
  camera.className = "CCutsceneCameraNode";
  camera.record.isStatic = 0;
  WriteCameraRecord(camera.kindData, 1.0f, 0.5f, 500.0f);
  CutsceneCameraDesc d;
  d.cameraAssetCRC = StringLwrCRC("outrocam");
  d.cameraAssetDeploy = 1;  // the world's package
  d.animName = StringCRC("outro");
  d.pivotCRC = StringLwrCRC("Outro Stage");
  d.stopSFX = d.stopMusic = 0;
  camera.entityClass = CutsceneCameraClass(CutsceneCameraValues(d));
  return camera;
}

}  // namespace

StringTableDesc SampleCreditsTable() {
  StringTableDesc desc;
  desc.noofExtraColumns = 1;
  auto add = [&desc](const std::u16string& text, const std::string& commands) {
    StringEntryDesc e;
    e.id = "CREDIT_" + std::to_string(desc.entries.size());
    e.text = text;
    if (!commands.empty()) e.extra = {commands};
    desc.entries.push_back(e);
  };
  add(u"TEXTURE_HEADER", "");
  add(u"(2)", "");
  add(u"credits_logo", "");
  add(u"credits_star", "");
  // A static title group of three, held for three seconds.
  add(u"QUILLFIN", "C(127,110,40,127)");
  add(u"a sample disc", "");
  add(u"the credits", "O(0,40)G(3)");
  add(u"", "Sc()G(1)");
  // The scrolling section: a picture and the names, one line a second.
  add(u"", "T(0)Ts(128,64)G(2)");
  for (const char* name : {"Engine", "Game", "Front end", "Tools", "Sample disc"}) {
    const std::string n(name);
    add(std::u16string(n.begin(), n.end()), "G(1)");
  }
  add(u"", "T(1)Ts(32,32)O(100,0)G(1)");
  add(u"", "St()G(1)");
  // The closing group, then the end.
  add(u"Thank you", "O(0,10)");
  add(u"for playing", "G(4)");
  add(u"", "E()");
  return desc;
}

WsWorld SampleCreditsWorld() {
  WsNode eye = MenuWorldCameraNode("Eye", 0, 0, -6, 500.0f);
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {eye, SamplePlacedNode("refpoint", "Outro Stage", 0, 0, 0), OutroSign(), Outro()};

  WsNode pad = SamplePlacedNode("controller", "Controller", 0, 0, 0);
  ControllerRecordDesc controller;
  WsControllerChannel moveX, moveY, select, back;
  moveX.name = "moveX";
  moveY.name = "moveY";
  select.name = "select";
  select.bindings = {{231 /* A */, 0, 1, 0}};
  back.name = "back";
  back.bindings = {{232 /* B */, 0, 1, 0}};
  controller.channels = {moveX, moveY, select, back};
  WriteControllerRecord(pad.kindData, controller);

  WsNode credits = OverlaySetNode("Credits", {Line("Credit Line"), OverlayPictureNode("Credit Picture", "credits_logo", 0, -350, 64, 64, 127)});
  credits.className = "CGameCreditsOverlay";
  std::map<std::string, WsFieldValue> overlay;
  overlay["creditsReplicateString"].numbers = {Crc("Credit Line")};
  overlay["creditsReplicateTexture"].numbers = {Crc("Credit Picture")};
  overlay["creditsStringTable"].numbers = {Crc("GameCreditsStringTable"), kDeployDont};
  overlay["controller"].numbers = {Crc("Controller")};
  credits.entityClass = SchemaClass("Game Credits Overlay", overlay);
  WsNode background = OverlaySetNode("Credits Background", {OverlayPictureNode("Credits Sky", "credits_sky", 0, 0, 640, 480, 127)});

  WsWorld w;
  const float bounds[6] = {-1000, -100, -1000, 1000, 100, 1000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.packageNeeded = 1;
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 4, main.clear[1] = 4, main.clear[2] = 16, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  std::map<std::string, WsFieldValue> sector;
  sector["controller"].numbers = {Crc("Controller")};
  sector["gameCreditsOverlay"].numbers = {Crc("Credits")};
  sector["backgroundOverlay"].numbers = {Crc("Credits Background")};
  sector["startingRoom"].numbers = {Crc("Hall")};
  sector["outroCutscene"].numbers = {Crc("Outro")};
  main.entityClass = SchemaClass("Credits World Sector", sector);
  main.nodes = {hall, pad, background, credits};
  w.sectors = {main};
  return w;
}

bool BuildSampleCreditsWorldPackages(const std::string& path, const std::string& worldName,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files = {Texture("credits_sky", 32, 32, 0x102040FFu, 0x000008FFu),
                                    Texture("credits_logo", 64, 32, 0xF0C040FFu, 0xC06020FFu),
                                    Texture("credits_star", 16, 16, 0xFFFFC0FFu, 0x806020FFu)};
  PackageFile outro;
  outro.name = "outrocam.actr.txt";
  outro.data.assign(kOutroCameraActor, kOutroCameraActor + strlen(kOutroCameraActor));
  files.push_back(outro);
  PackageFile sign;
  sign.name = "outrosign.actr.txt";
  sign.data.assign(kOutroSignActor, kOutroSignActor + strlen(kOutroSignActor));
  files.push_back(sign);
  if (!CompileActorSources(&files, error)) return false;
  const std::vector<uint8_t> table = BuildStringTable(SampleCreditsTable());
  for (const char* language : {"uk", "d"})
    files.push_back({std::string("gamecreditsstringtable.") + language, table, {Tag("STAB")}});
  std::string lower;
  for (char c : worldName) lower += (char)tolower((unsigned char)c);
  if (!BuildWorldPackages(path, lower, SampleCreditsWorld(), files, out, error)) return false;
  // The game's string-table manager takes the table from its language's package, as it does every
  // local table: "LANGUAGE\localstrings_credits".
  for (const char* language : {"uk", "d"}) {
    SampleWorldPackage p;
    p.name = std::string(language) + "\\localstrings_credits";
    p.image = BuildPackage(p.name, {{std::string("gamecreditsstringtable.") + language, table, {Tag("STAB")}}},
                           PackageOptions(), error);
    if (p.image.empty()) return false;
    out->push_back(std::move(p));
  }
  return true;
}

std::vector<uint8_t> BuildSampleCreditsMusicPackage(const std::string& packageName, std::string* error) {
  const double kPi = 3.14159265358979323846;
  const int rate = 32000;
  StreamDesc tune;
  tune.rate = rate;
  tune.channels = 2;
  tune.loop = true;
  // Half notes of a slow C major arpeggio.
  const double notes[4] = {261.63, 329.63, 392.0, 523.25};
  const size_t note = (size_t)rate / 2;
  std::vector<int16_t> t;
  for (size_t i = 0; i < (size_t)rate * 8; ++i) {
    const double s = (double)(i % note) / rate;
    const double v = sin(2 * kPi * notes[(i / note) % 4] * s) * exp(-3.0 * s);
    t.push_back((int16_t)(v * 5000));
    t.push_back((int16_t)(v * 5000));
  }
  tune.sound.push_back(t);
  PackageStream track{"mu_credits.wav", {}};
  if (!BuildStream(tune, &track.image, error)) return {};
  return BuildStreamPackage(packageName, {track}, false, {}, {}, error);
}

}  // namespace qftools
