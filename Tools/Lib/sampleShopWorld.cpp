// The sample disc's shop world (see sampleShopWorld.h).
#include "sampleShopWorld.h"

#include <ctype.h>

#include <map>

#include "overlayNodeWriter.h"
#include "sampleLevelWorlds.h"
#include "textureWriter.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"

namespace qftools {

namespace {

/// A line the shop sets the text of.
WsNode Text(const char* name, float x, float y) { return OverlayPauseFontTextNode(name, x, y, 240.0f); }

PackageFile Texture(const std::string& name, int w, int h, uint32_t from, uint32_t to) {
  return GradientTexture(name, w, h, from, to, GradientAxis::kDown);
}

}  // namespace

WsWorld SampleShopWorld() {
  // The camera the shop moves between the machine (x 0) and the gallery (x -1000).
  WsNode camera = MenuWorldCameraNode("Camera", 0, 160, -25, 3000.0f);
  WsNode viewer = SamplePlacedNode("refpoint", "ConceptRefPoint", -1000, 160, 100);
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
  hall.children = {camera, viewer, won};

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
  WsSector main;
  main.name = "World";
  main.packageNeeded = 1;
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 40, main.clear[1] = 16, main.clear[2] = 48, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  main.nodes = {hall, pad, screen};
  w.sectors = {main};
  return w;
}

bool BuildSampleShopWorldPackages(const std::string& path, const std::string& worldName,
                                  std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files = {
      Texture("concept_gray", 16, 16, 0x606060FFu, 0x909090FFu), Texture("concept_colour", 16, 16, 0xF0A040FFu, 0x40A0F0FFu),
      Texture("music_note_gray", 16, 16, 0x505050FFu, 0x808080FFu),
      Texture("music_note_colour", 16, 16, 0x40F080FFu, 0x2060F0FFu), Texture("z_icon", 16, 16, 0xF0F040FFu, 0xC0A020FFu),
      Texture("film_strip", 64, 8, 0x202020FFu, 0x404040FFu),         Texture("arrow", 8, 8, 0xFFFFFFFFu, 0xC0C0C0FFu)};
  std::string lower;
  for (char c : worldName) lower += (char)tolower((unsigned char)c);
  return BuildWorldPackages(path, lower, SampleShopWorld(), files, out, error);
}

}  // namespace qftools
