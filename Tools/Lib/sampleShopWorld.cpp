// The sample disc's shop world (see sampleShopWorld.h).
#include "sampleShopWorld.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include "actorWriter.h"
#include "overlayNodeWriter.h"
#include "sampleLevelWorlds.h"
#include "streamWriter.h"
#include "textureWriter.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

/// A line the shop sets the text of.
WsNode Text(const char* name, float x, float y) { return OverlayPauseFontTextNode(name, x, y, 240.0f); }

PackageFile Texture(const std::string& name, int w, int h, uint32_t from, uint32_t to) {
  return GradientTexture(name, w, h, from, to, GradientAxis::kDown);
}

// --- The props' actors, in the world's units (the camera stands 160 up) ---

// The machine: a tall purple cabinet; its take "jumblesuck" (90 frames of 60 a second, 1.5 s: longer
// than the Zs' count-down) squeezes it down and back.
const char* const kMachineActor =
    "form displaylist\n"
    "node body -\n"
    "node hopper body\n"
    "box body solid 8040c0ff -45 -60 -30 45 50 30\n"
    "box hopper solid f0a0e0ff -30 50 -20 30 70 20\n"
    "segment jumblesuck jumblesuck 0 90\n"
    "key jumblesuck body scale 0 1 1 1\n"
    "key jumblesuck body scale 45 1.1 0.85 1.1\n"
    "key jumblesuck body scale 90 1 1 1\n"
    "bounds -80 80 -80 100 -60 60 120\n";

// The lead character at the machine: a blue figure whose "jumblesuck" (90 frames) leans it in.
const char* const kQuillActor =
    "form displaylist\n"
    "node body -\n"
    "node head body\n"
    "box body solid 3060e0ff -18 0 -12 18 50 12\n"
    "box head solid f0d0a0ff -12 50 -10 12 70 10\n"
    "segment jumblesuck jumblesuck 0 90\n"
    "key jumblesuck body orientation 0 0 0 0 1\n"
    "key jumblesuck body orientation 45 0 0 -0.2588 0.9659\n"
    "key jumblesuck body orientation 90 0 0 0 1\n"
    "bounds -40 40 0 80 -40 40 90\n";

// The prize: a small gold box.
const char* const kPrizeActor =
    "form displaylist\n"
    "node body -\n"
    "box body solid f0c020ff -12 -12 -12 12 12 12\n"
    "bounds -12 12 -12 12 -12 12 21\n";

// The gallery's frame, standing just behind the picture.
const char* const kFrameActor =
    "form displaylist\n"
    "node body -\n"
    "box body solid 604020ff -78 -60 0 78 60 8\n"
    "bounds -78 78 -60 60 0 8 100\n";

// The pet: a green creature with a take for each reaction (1 s) and a dance (1 s, looped).
const char* const kPetActor =
    "form displaylist\n"
    "node body -\n"
    "node ear body\n"
    "box body solid 40b040ff -20 0 -15 20 36 15\n"
    "box ear solid 80e080ff -6 36 -4 6 52 4\n"
    "segment scared scared 0 60\n"
    "key scared body position 0 0 0 0\n"
    "key scared body position 30 0 0 12\n"
    "key scared body position 60 0 0 0\n"
    "segment shock shock 0 60\n"
    "key shock body scale 0 1 1 1\n"
    "key shock body scale 30 1 1.3 1\n"
    "key shock body scale 60 1 1 1\n"
    "segment happy happy 0 60\n"
    "key happy body position 0 0 0 0\n"
    "key happy body position 30 0 16 0\n"
    "key happy body position 60 0 0 0\n"
    "segment dance dance 0 60\n"
    "key dance body orientation 0 0 0 0 1\n"
    "key dance body orientation 15 0 0 0.2588 0.9659\n"
    "key dance body orientation 45 0 0 -0.2588 0.9659\n"
    "key dance body orientation 60 0 0 0 1\n"
    "bounds -40 40 0 70 -30 30 80\n";

PackageFile SourceFile(const char* name, const char* text) {
  PackageFile f;
  f.name = name;
  f.data.assign(text, text + strlen(text));
  return f;
}

/// A prop showing its actor (no body), placed at (x, y, z).
WsNode Prop(const char* name, const char* actor, float x, float y, float z) {
  WsNode n = SamplePlacedNode("simulation_object", name, x, y, z);
  n.record.isStatic = 0;
  n.className = "CPropBase";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{actor, 0.0f}};
  sim.prop.animQueueLength = 4;
  sim.type = 2;  // no body
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

// --- The gallery's pictures ---

std::string Lower(const std::string& s) {
  std::string out;
  for (char ch : s) out += (char)tolower((unsigned char)ch);
  return out;
}

// The digits 0..9 and '-' as 3 x 5 blocks, a row of three bits each, top row first.
const uint16_t kGlyphs[11] = {075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111, 075757, 075717, 000700};

/// A picture of the sector's colour with "sector-picture" drawn in blocks across its middle.
PackageFile Picture(int c, int p) {
  const int w = 64, h = 32, block = 3;
  // A colour per sector around the hue circle, the level sectors bright, the extra ones darker.
  const double kPi = 3.14159265358979323846, hue = 2 * kPi * c / kSampleShopGallerySectors;
  const double bright = c < 9 ? 200 : 140;
  const uint32_t r = (uint32_t)(bright * (0.55 + 0.45 * cos(hue))), g = (uint32_t)(bright * (0.55 + 0.45 * cos(hue - 2.094))),
                 b = (uint32_t)(bright * (0.55 + 0.45 * cos(hue + 2.094)));
  RgbaImage image = MakeImage(w, h, r << 24 | g << 16 | b << 8 | 0xFFu);
  const std::string label = std::to_string(c + 1) + "-" + std::to_string(p);
  const int width = (int)label.size() * 4 * block - block;
  int x0 = (w - width) / 2;
  const int y0 = (h - 5 * block) / 2;
  for (char ch : label) {
    const uint16_t glyph = kGlyphs[ch == '-' ? 10 : ch - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (glyph >> (3 * (4 - row) + (2 - col)) & 1)
          for (int dy = 0; dy < block; ++dy)
            for (int dx = 0; dx < block; ++dx) image.Set(x0 + col * block + dx, y0 + row * block + dy, 0xFFFFFFFFu);
    x0 += 4 * block;
  }
  TextureDesc d;
  d.format = kTexRGB5A3;
  d.frames.push_back(image);
  // Resources are found by the CRC of their lower-case name.
  return {Lower(SampleShopPictureName(c, p)), BuildTexture(d), {Tag("TEXR")}};
}

}  // namespace

std::string SampleShopSectorName(int c) {
  return (c < 9 ? "l" + std::to_string(c + 1) : "ex" + std::to_string(c - 8)) + "_sector";
}

std::string SampleShopPictureName(int c, int p) { return "L" + std::to_string(c + 1) + "_Concept0" + std::to_string(p); }

WsWorld SampleShopWorld() {
  // The camera the shop moves between the machine (x 0) and the gallery (x -1000).
  WsNode camera = MenuWorldCameraNode("Camera", 0, 160, -25, 3000.0f);
  // The picture hangs where the zoomed camera looks straight at it, 140 before it, where it fills the
  // screen's width.
  WsNode viewer = SamplePlacedNode("refpoint", "ConceptRefPoint", -1040, 186, 282);
  viewer.className = "CRefPointShopConceptViewer";
  viewer.entityClass = SchemaClass("Ref Point Shop Concept Viewer", {});
  viewer.record.isStatic = 0;
  WsNode won = SamplePlacedNode("effect", "WonEffect", 0, 160, 40);
  won.record.isStatic = 0;
  won.record.enabled = 0;
  won.record.visible = 0;
  EffectRecordDesc timing;
  timing.duration = 1.0f;
  WriteEffectRecord(won.kindData, timing);
  WsNode hall = SamplePlacedNode("room", "Shop Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {camera,
                   viewer,
                   won,
                   Prop("JellyJumble", "jellyjumble", 0, 100, 420),
                   Prop("QuillJellyJumble", "quill", -150, 40, 380),
                   Prop("JellyPrize", "jellyprize", 0, 200, 380),
                   Prop("ConceptViewer", "conceptframe", -1040, 186, 284),
                   Prop("ConceptViewerSkib", "skib", -920, 100, 200)};

  WsNode pad = SamplePlacedNode("controller", "Controller", 0, 0, 0);
  ControllerRecordDesc controller;
  WsControllerChannel x, y, select, back, rotate, leave;
  x.name = "horizontal";
  x.bindings = {{224 /* right */, 223 /* left */, 1, 0}};
  y.name = "vertical";
  y.bindings = {{225 /* up */, 226 /* down */, 1, 0}};
  select.name = "select";
  select.bindings = {{231 /* A */, 0, 1, 0}};
  back.name = "back";
  back.bindings = {{232 /* B */, 0, 1, 0}};
  rotate.name = "rotate";
  rotate.bindings = {{240 /* Y */, 0, 1, 0}};
  leave.name = "leave";
  leave.bindings = {{239 /* X */, 0, 1, 0}};
  controller.channels = {x, y, select, back, rotate, leave};
  WriteControllerRecord(pad.kindData, controller);

  std::vector<WsNode> overlays = {Text("SelectString", -220, -200), Text("BackString", -80, -200),
                                  Text("RotateString", 80, -200),   Text("PlayString", 220, -200),
                                  Text("Number of Zs", 200, 180),   Text("Title", 0, 200),
                                  Text("CostString", 0, 150),        Text("Shop Loading String", 0, 0),
                                  Text("Item Locked String", 0, 40), OverlayPictureNode("Z Icon", "z_icon", 150, 180, 32, 32),
                                  OverlayPictureNode("Film Strip", "film_strip", 0, -100, 560, 80),
                                  OverlayPictureNode("Arrow", "arrow", -189, -100, 24, 24),
                                  OverlayPictureNode("UpArrow", "arrow", 0, 120, 24, 24),
                                  OverlayPictureNode("DownArrow", "arrow", 0, -150, 24, 24)};
  for (int i = 0; i < 7; ++i) {
    const std::string name = "Icon" + std::to_string(i);
    const float at = i < 5 ? -193.0f + 74.0f * (float)i : 173.62f + 74.0f * (float)(i - 5);
    overlays.push_back(OverlayPictureNode(name.c_str(), i < 5 ? "concept_gray" : "music_note_gray", at, -100, 48, 48));
  }
  WsNode screen;
  screen.keyword = "overlayset";
  screen.name = "Shop Screen";
  screen.record.isStatic = 0;
  WriteOverlaySetRecord(screen.kindData, OverlaySetRecordDesc());
  screen.children = std::move(overlays);

  WsWorld w;
  const float bounds[6] = {-2000, -100, -1000, 1000, 1000, 1000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  // Every sector its own package, so that the gallery's sectors stream as the shop asks.
  w.world.individualPackages = 1;
  WsSector main;
  main.name = "World";
  main.packageNeeded = 1;
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 40, main.clear[1] = 16, main.clear[2] = 48, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  main.nodes = {hall, pad, screen};
  w.sectors = {main};
  for (int c = 0; c < kSampleShopGallerySectors; ++c) {
    // The gallery sectors hold no nodes, only their pictures: small boxes out of the camera's way.
    WsSector gallery;
    gallery.name = SampleShopSectorName(c);
    gallery.ambient[0] = gallery.ambient[1] = gallery.ambient[2] = 127;
    const float at = -1990.0f + 10.0f * (float)c;
    const float box[6] = {at, -99, 990, at + 5, -98, 995};
    for (int i = 0; i < 6; ++i) gallery.bounds[i] = box[i];
    w.sectors.push_back(gallery);
  }
  return w;
}

bool BuildSampleShopWorldPackages(const std::string& path, const std::string& worldName,
                                  std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files = {SourceFile("jellyjumble.actr.txt", kMachineActor), SourceFile("quill.actr.txt", kQuillActor),
                                    SourceFile("jellyprize.actr.txt", kPrizeActor), SourceFile("conceptframe.actr.txt", kFrameActor),
                                    SourceFile("skib.actr.txt", kPetActor)};
  if (!CompileActorSources(&files, error)) return false;
  for (PackageFile& f :
       std::vector<PackageFile>{Texture("concept_gray", 16, 16, 0x606060FFu, 0x909090FFu),
                                Texture("concept_colour", 16, 16, 0xF0A040FFu, 0x40A0F0FFu),
                                Texture("music_note_gray", 16, 16, 0x505050FFu, 0x808080FFu),
                                Texture("music_note_colour", 16, 16, 0x40F080FFu, 0x2060F0FFu),
                                Texture("z_icon", 16, 16, 0xF0F040FFu, 0xC0A020FFu),
                                Texture("film_strip", 64, 8, 0x202020FFu, 0x404040FFu),
                                Texture("arrow", 8, 8, 0xFFFFFFFFu, 0xC0C0C0FFu)})
    files.push_back(std::move(f));
  const std::string lower = Lower(worldName);
  const std::string prefix = path.empty() ? "" : path + "\\";
  if (!AddWorldScriptPackage(prefix + lower + "_vwtm", lower, SampleShopWorld(), out, error)) return false;
  std::vector<std::pair<std::string, std::vector<PackageFile>>> packages = {{prefix + lower + "_world", files}};
  for (int c = 0; c < kSampleShopGallerySectors; ++c) {
    std::vector<PackageFile> pictures;
    for (int p = 1; p <= 5; ++p) pictures.push_back(Picture(c, p));
    packages.push_back({prefix + lower + "_" + SampleShopSectorName(c), pictures});
  }
  for (const auto& [name, contents] : packages) {
    SampleWorldPackage p;
    p.name = name;
    p.image = BuildPackage(name, contents, PackageOptions(), error);
    if (p.image.empty()) return false;
    out->push_back(std::move(p));
  }
  return true;
}

std::vector<uint8_t> BuildSampleShopTrackPackage(int level, std::string* error) {
  const double kPi = 3.14159265358979323846;
  const int rate = 32000;
  StreamDesc tune;
  tune.rate = rate;
  tune.channels = 2;
  tune.subStreams = 3;
  tune.loop = true;
  // Two seconds: each sub-stream a steady tone of its own, pulsing twice a second plus once per level.
  const double pulse = 2.0 + level;
  for (int s = 0; s < tune.subStreams; ++s) {
    std::vector<int16_t> t;
    const double hz = 220.0 * (s + 2);
    for (int i = 0; i < rate * 2; ++i) {
      const double at = (double)i / rate;
      const double v = sin(2 * kPi * hz * at) * (0.6 + 0.4 * cos(2 * kPi * pulse * at));
      t.push_back((int16_t)(v * 4000));
      t.push_back((int16_t)(v * 4000));
    }
    tune.sound.push_back(t);
  }
  const std::string n = std::to_string(level);
  PackageStream track{"mu_l" + n + ".wav", {}};
  if (!BuildStream(tune, &track.image, error)) return {};
  return BuildStreamPackage("m_l" + n, {track}, false, {}, {}, error);
}

}  // namespace qftools
