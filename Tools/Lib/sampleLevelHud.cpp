// The sample disc's HUD level (see sampleLevelHud.h).
#include "sampleLevelHud.h"

#include <map>
#include <string>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "hudClassWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleLevelWorlds.h"
#include "textureWriter.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"

namespace qftools {

namespace {

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr int kDeployDont = 4;
constexpr const char* kZTexture = "hud_z";

/// A yellow Z on a clear ground with a dark rim, 32 texels square.
PackageFile ZTexture() {
  TextureDesc d;
  d.format = kTexRGBA8;
  constexpr int n = 32;
  RgbaImage image = MakeImage(n, n);
  auto stroke = [](int x, int y) {
    const bool top = y >= 5 && y <= 9, bottom = y >= n - 10 && y <= n - 6;
    const bool across = x >= 5 && x <= n - 6;
    // The diagonal from the top right to the bottom left, five texels thick.
    const int onDiagonal = (n - 1 - x) - y;
    return across && (top || bottom || (y > 9 && y < n - 10 && onDiagonal >= -3 && onDiagonal <= 3));
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      bool rim = false;
      for (int dy = -1; dy <= 1 && !rim; ++dy)
        for (int dx = -1; dx <= 1 && !rim; ++dx) rim = stroke(x + dx, y + dy);
      uint32_t rgba = 0;
      if (stroke(x, y))
        rgba = 0xFFD830FFu;
      else if (rim)
        rgba = 0x402000C0u;
      image.Set(x, y, rgba);
    }
  d.frames.push_back(image);
  return PackageFile{kZTexture, BuildTexture(d), {Tag("TEXR")}};
}

/// The level's sprite manager, which draws the Zs' sprites in batches.
WsNode SpriteManager() {
  WsNode n = SamplePlacedNode("refpoint", "SpriteManager", 0, 0, 0);
  n.className = "CSpriteManager";
  n.entityClass = SchemaClass("Ref Point Sprite Manager", {});
  n.record.isStatic = 0;
  return n;
}

/// A Z worth one of the level's pickups, floating at (x, y, z) and drawn as a 32 cm sprite.
WsNode ZPickup(const char* name, float x, float y, float z) {
  std::map<std::string, WsFieldValue> v;
  v["texture"].numbers = {Crc(kZTexture), kDeployDont};
  v["blendMode"].numbers = {0};  // blended
  v["spriteSize"].numbers = {32};
  v["numFrames"].numbers = {0};
  v["framesAcross"].numbers = {1};
  v["frameRate"].numbers = {0};
  v["frameSize"].numbers = {0};
  v["zWrite"].numbers = {1};
  v["type"].numbers = {1};  // a general pickup: the level's Z count
  v["value"].numbers = {1};
  WsNode n = SamplePlacedNode("refpoint", name, x, y, z);
  n.className = "CRefPointSpritePickup";
  n.entityClass = SchemaClass("Sprite Pickup SnoozeZ", v);
  n.record.isStatic = 0;
  return n;
}

/// The HUD: the Z count sliding in from the left whenever it changes and off again a second later, the
/// game information fading in at the top, the first objective counter sliding in at the bottom once
/// "ShowHUDObjective" shows its group, and the level timer on screen from the start.
std::vector<WsNode> Hud() {
  HudSetDesc zs;
  zs.variableType = 6;  // PICKUPS
  zs.appearMethod = 1;  // slide
  zs.slideDirection = 0;
  zs.appearTime = 0.3f;
  zs.onScreenTime = 1.0f;
  HudStringDesc zCount;
  zCount.stringOverlayCRC = StringLwrCRC("Z Count Text");
  HudSetDesc info;
  info.variableType = 70;  // GAME_INFO
  info.appearTime = 0.2f;
  info.sticky = 1;
  HudSetDesc objective;
  objective.variableType = 57;  // LEVEL1_ENGINE_PARTS
  objective.appearMethod = 1;
  objective.slideDirection = 0;
  objective.appearTime = 0.4f;
  objective.onScreenTime = 10.0f;
  HudStringDesc count;
  count.stringOverlayCRC = StringLwrCRC("Objective Count");
  count.showMaxValue = 1;
  HudSetDesc timer;
  timer.variableType = 7;  // TIMER
  timer.startOnScreen = 1;
  timer.sticky = 1;
  return {HudSet("Z Count", HudClass::String, zs, HudStringValues(zCount), -220, 150, {HudText("Z Count Text", 0, 0, 1)}),
          HudSet("Game Info", HudClass::Info, info, HudInfoValues(StringLwrCRC("Game Info Text"), 1.5f), 0, 100,
                 {HudText("Game Info Text", 0, 0, 1)}),
          HudSet("Objective Counter", HudClass::HudString, objective,
                 HudStringValues(count).Append(HudObjectiveValues(0, 0)), -150, -150,
                 {HudText("Objective Count", 0, 0, 1)}),
          HudSet("Level Timer", HudClass::ColonTimer, timer,
                 HudColonTimerValues(StringLwrCRC("Timer Seconds"), StringLwrCRC("Timer Hundredths"), 0), 200, 190,
                 {HudText("Timer Seconds", -160, 0, 2), HudText("Timer Hundredths", 140, 0, 0)})};
}

/// The line across the path at kSampleHudInfoLineZ and the condition that, when the main character
/// first crosses it, shows the game information's message and the first objective group.
std::vector<WsNode> InfoLine() {
  WsNode line = SamplePlacedNode("trigger_plane", "InfoLine", 0, 0, kSampleHudInfoLineZ);
  WriteTriggerPlaneRecord(line.kindData, 400.0f, 400.0f, 1);
  WsNode onLine = SamplePlacedNode("condition", "OnInfoLine", 0, 0, 0);
  ConditionRecordDesc condition;
  const WsOperand crossed = WsCrossedTriggerPlane("Hero", "InfoLine");
  condition.expression.operands = {crossed};
  WsActionEntry info("ShowGameInfoText");
  info.Set("infoString", {Crc("residentstringtable"), (double)StringCRC("HUD_GATE")})
      .Set("pauseGameplay", {0})
      .Set("displayForTime", {1.5})
      .Set("priority", {1});
  WsActionEntry objective("ShowHUDObjective");
  objective.Set("hudObjective", {0}).Set("show", {1});
  condition.thenActions = {info, objective};
  WriteConditionRecord(onLine.kindData, condition);
  return {line, onLine};
}

}  // namespace

WsWorld SampleHudWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  hall.children.insert(hall.children.end(), {SpriteManager()});
  for (int i = 0; i < kSampleHudZCount; ++i) {
    const std::string name = "Z" + std::to_string(i + 1);
    const float z = kSampleHudFirstZ + kSampleHudZGap * (float)i;
    const float ramp = (z - 300.0f) / 600.0f * 150.0f;  // the ramp rises 1.5 m from z 3 m to 9 m
    hall.children.push_back(ZPickup(name.c_str(), 0.0f, ramp + kSampleHudZHeight, z));
  }
  for (WsNode& n : InfoLine()) hall.children.push_back(std::move(n));
  for (WsNode& n : Hud()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleHudStartWorld() { return SampleStartWorldTowards(kSampleHudWorld); }

bool BuildSampleHudWorldPackages(const std::string& path, const std::string& dataDir,
                                 std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleHudWorld, "hud", SampleHudStartWorld(),
                                      SampleHudWorld(), {ZTexture()}, out, error);
}

}  // namespace qftools
