// The sample disc's bursts level (see sampleLevelBursts.h).
#include "sampleLevelBursts.h"

#include <math.h>

#include <map>
#include <string>

#include "burstEffectWriter.h"
#include "hudClassWriter.h"
#include "overlayKindClassWriter.h"
#include "overlayNodeWriter.h"
#include "packageWriter.h"
#include "sampleLevelWorlds.h"
#include "textureWriter.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr int kDeployDont = 4;
constexpr const char* kHeartTexture = "bursts_heart";
constexpr const char* kBubbleTexture = "bursts_bubble";
constexpr const char* kArrowTexture = "bursts_arrow";
constexpr const char* kBlinkTexture = "bursts_blink";
constexpr const char* kZTexture = "bursts_z";
constexpr const char* kGlowTexture = "bursts_glow";
constexpr const char* kTeleportTexture = "bursts_teleport";

/// The ramp's height over the ground at z (it rises 1.5 m from z 3 m to 9 m).
float RampHeight(float z) { return z < 300.0f ? 0.0f : z > 900.0f ? 150.0f : (z - 300.0f) / 600.0f * 150.0f; }

PackageFile Texture(const char* name, const std::vector<RgbaImage>& frames, std::vector<int32_t> delays = {}) {
  TextureDesc d;
  d.format = kTexRGBA8;
  d.frames = frames;
  d.frameDelays = std::move(delays);
  return PackageFile{name, BuildTexture(d), {Tag("TEXR")}};
}

/// A heart's shape in a cell of n texels: two round lobes over a point.
bool InHeart(float x, float y) {
  // x, y in -1..1, y down.
  const float lx = x + 0.45f, rx = x - 0.45f, ly = y + 0.3f;
  if (lx * lx + ly * ly < 0.25f || rx * rx + ly * ly < 0.25f) return true;
  return y >= -0.3f && y <= 0.9f && fabsf(x) <= 0.9f * (0.9f - y) / 1.2f;
}

/// The counter's texture page: a dim grey heart on the left half (not reached) and a red one on the
/// right (reached).
PackageFile HeartTexture() {
  const int n = 32;
  RgbaImage image = MakeImage(2 * n, n);
  for (int half = 0; half < 2; ++half)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float fx = ((float)x + 0.5f) / (float)n * 2.0f - 1.0f, fy = ((float)y + 0.5f) / (float)n * 2.0f - 1.0f;
        uint32_t rgba = 0;
        if (InHeart(fx * 1.15f, fy * 1.15f))
          rgba = half ? 0xE02030FFu : 0x505058FFu;
        else if (InHeart(fx, fy))
          rgba = 0x200808FFu;
        image.Set(half * n + x, y, rgba);
      }
  return Texture(kHeartTexture, {image});
}

/// The Z widget's bubble: a pale blue disc with a bright rim, 32 texels across.
PackageFile BubbleTexture() {
  const int n = 32;
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (float)x + 0.5f - n / 2.0f, dy = (float)y + 0.5f - n / 2.0f;
      const float r = sqrtf(dx * dx + dy * dy) / (n / 2.0f);
      uint32_t rgba = 0;
      if (r < 0.8f)
        rgba = 0x3060B0C0u;
      else if (r < 1.0f)
        rgba = 0xC0E0FFFFu;
      image.Set(x, y, rgba);
    }
  return Texture(kBubbleTexture, {image});
}

/// The target pointer's arrow, pointing right: green, 32 texels square. Its halves differ (the point
/// on the right), so a flipped picture shows.
PackageFile ArrowTexture() {
  const int n = 32;
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int dy = abs(2 * y + 1 - n) / 2;
      const bool shaft = x >= 3 && x < 18 && dy <= 4;
      const bool head = x >= 16 && x < 30 && dy <= 30 - x;
      image.Set(x, y, shaft || head ? 0x30E040FFu : 0u);
    }
  return Texture(kArrowTexture, {image});
}

/// The animated picture: four frames of a light running round a square, a quarter second each.
PackageFile BlinkTexture() {
  const int n = 16;
  std::vector<RgbaImage> frames;
  const uint32_t colours[4] = {0xFF4040FFu, 0xFFD040FFu, 0x40D0FFFFu, 0xD040FFFFu};
  for (int f = 0; f < 4; ++f) {
    RgbaImage image = MakeImage(n, n);
    const int qx = (f == 1 || f == 2) ? 1 : 0, qy = f >= 2 ? 1 : 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const bool lit = x / (n / 2) == qx && y / (n / 2) == qy;
        image.Set(x, y, lit ? colours[f] : 0x202020FFu);
      }
    frames.push_back(image);
  }
  return Texture(kBlinkTexture, frames, {250, 250, 250, 250});
}

/// The Z on the path: yellow on clear, 32 texels square.
PackageFile ZTexture() {
  const int n = 32;
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool across = x >= 5 && x <= n - 6;
      const bool bar = (y >= 5 && y <= 9) || (y >= n - 10 && y <= n - 6);
      const int d = (n - 1 - x) - y;
      image.Set(x, y, across && (bar || (y > 9 && y < n - 10 && d >= -3 && d <= 3)) ? 0xFFD830FFu : 0u);
    }
  return Texture(kZTexture, {image});
}

/// White texels whose alpha is the brightness, 0..1.
uint32_t WhiteAt(float brightness) {
  const float b = brightness < 0.0f ? 0.0f : brightness > 1.0f ? 1.0f : brightness;
  return 0xFFFFFF00u | (uint32_t)(b * 255.0f + 0.5f);
}

/// A soft white glow with a bright core and four faint points, 32 texels across: the caption's flash
/// and the flash effect's sprite.
PackageFile GlowTexture() {
  const int n = 32;
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = ((float)x + 0.5f) / (n / 2.0f) - 1.0f, dy = ((float)y + 0.5f) / (n / 2.0f) - 1.0f;
      const float r = sqrtf(dx * dx + dy * dy);
      const float disc = 1.0f - r * r;
      const float points = (1.0f - fminf(fabsf(dx), fabsf(dy)) * 8.0f) * (1.0f - r);
      image.Set(x, y, WhiteAt(fmaxf(disc * disc, points)));
    }
  return Texture(kGlowTexture, {image});
}

/// The teleport's page, 64 texels square, in the places its record names by default: the ground glow
/// (a soft disc) in the 9 texels at the top left, the ring (a bright circle) in the 14 beside it, and
/// the flash (a tall soft column with a bright core) in the 50 rows beneath.
PackageFile TeleportTexture() {
  const int n = 64;
  RgbaImage image = MakeImage(n, n);
  auto local = [](int t, int from, int size) { return ((float)(t - from) + 0.5f) / (size / 2.0f) - 1.0f; };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float b = 0.0f;
      if (y < 9 && x < 9) {
        const float dx = local(x, 0, 9), dy = local(y, 0, 9);
        b = 1.0f - (dx * dx + dy * dy);
      } else if (y < 14 && x >= 9 && x < 23) {
        const float dx = local(x, 9, 14), dy = local(y, 0, 14);
        const float r = sqrtf(dx * dx + dy * dy);
        b = 1.0f - fabsf(r - 0.78f) * 6.0f;
      } else if (y >= 14) {
        const float dx = local(x, 0, 64), dy = local(y, 14, 50);
        const float column = 1.0f - fabsf(dx) * 2.2f, fall = 1.0f - dy * dy;
        const float core = 1.0f - (dx * dx + dy * dy) * 3.0f;
        b = fmaxf(column * fall, core);
      }
      image.Set(x, y, WhiteAt(b));
    }
  return Texture(kTeleportTexture, {image});
}

/// An effect node of the game class, placed at (x, y, z), disabled and hidden until switched on;
/// `neverEnding` runs it until switched off, else for `duration` seconds.
WsNode EffectNode(const char* name, const char* className, const EntityClassRecordDesc& tuning, float x, float y,
                  float z, bool neverEnding, float duration) {
  WsNode n = SamplePlacedNode("effect", name, x, y, z);
  n.className = className;
  n.entityClass = tuning;
  n.record.enabled = 0;
  n.record.visible = 0;
  n.record.isStatic = 0;
  EffectRecordDesc effect;
  effect.neverEnding = neverEnding ? 1 : 0;
  effect.duration = duration;
  WriteEffectRecord(n.kindData, effect);
  return n;
}

/// The pooled caption's template, "gfxTextPow": a POP caption (swung past its rest angle, its flash
/// popping) of "FX_POW", and the pool of three copies that "Start Pooled Effect" draws on.
std::vector<WsNode> Captions() {
  const WorldScript values = BurstEffectValues(
      BurstClass::Text, {{"style", {4}},  // POP
                         {"width", {160}},
                         {"height", {80}},
                         {"zAngleVariation", {14}},
                         {"backgroundColour", {30, 20, 60, 127}},
                         {"foregroundColour", {127, 110, 20, 127}},
                         {"flashBackgroundTexture", {Crc(kGlowTexture), kDeployDont}},
                         {"flashForegroundTexture", {Crc(kGlowTexture), kDeployDont}},
                         {"textTopColour", {127, 30, 20, 127}},
                         {"textBottomColour", {127, 120, 30, 127}},
                         {"string", {Crc("residentstringtable"), (double)StringCRC("FX_POW")}}});
  WsNode caption =
      EffectNode("gfxTextPow", "CTextEffect", BurstEffectClass(BurstClass::Text, values), 0, 0, 0, false, 2.5f);
  std::map<std::string, WsFieldValue> row;
  row["effect"].numbers = {Crc("gfxTextPow")};
  row["poolSize"].numbers = {3};
  row["saveInfo"].numbers = {0};
  WsNode pool;
  pool.keyword = "datatable";
  pool.name = "CaptionPool";
  pool.className = "CEffectPoolManager";
  pool.record.isStatic = 0;
  WriteDataTableRecord(pool.kindData, {SchemaClass("Effect Pool Manager Header", row)});
  return {caption, pool};
}

/// The bursts on the director's list: a stable teleport at the spawn point from the start, the
/// super-nova's rays over the left of the path and a flash over its right.
std::vector<WsNode> Bursts() {
  const WorldScript teleport = BurstEffectValues(BurstClass::Teleport, {{"stable", {1}},
                                                                      {"radius", {220}},
                                                                      {"colour", {40, 90, 127, 127}},
                                                                      {"flashDuration", {0.6}},
                                                                      {"depthOffset", {0}},
                                                                      {"texture", {Crc(kTeleportTexture), kDeployDont}}});
  const WorldScript nova = BurstEffectValues(BurstClass::SuperNova, {{"numSpokes", {9}},
                                                                    {"innerRadius", {10}},
                                                                    {"outerRadius", {150}},
                                                                    {"minSpokeWidth", {6}},
                                                                    {"maxSpokeWidth", {18}},
                                                                    {"innerColour", {127, 127, 60, 127}},
                                                                    {"outerColour", {127, 40, 0, 0}}});
  const WorldScript flash = BurstEffectValues(BurstClass::Flash, {{"texture", {Crc(kGlowTexture), kDeployDont}},
                                                                 {"blendMode", {1}},  // additive
                                                                 {"particle1.useThisParticle", {1}},
                                                                 {"particle1.initialSize", {5}},
                                                                 {"particle1.fadeInTime", {0}},
                                                                 {"particle1.fadeOutTime", {0.5}},
                                                                 {"particle1.restart", {1}},
                                                                 {"particle1.restartDelay", {0.5}},
                                                                 {"particle1.behaviour1.duration", {1.0}},
                                                                 {"particle1.behaviour1.endSize", {40}}});
  return {EffectNode("Teleport", "CTeleportEffect", BurstEffectClass(BurstClass::Teleport, teleport), 0, 2, 0, true, 0),
          EffectNode("Nova", "CSuperNovaEffect", BurstEffectClass(BurstClass::SuperNova, nova), -130, 110, 330, true, 0),
          EffectNode("Flash", "CFlashEffect", BurstEffectClass(BurstClass::Flash, flash), 170, 120, 450, true, 0)};
}

/// A line across the path at z and the condition that, when the main character first crosses it,
/// runs the actions.
std::vector<WsNode> Line(const char* name, float z, const WsActionList& actions) {
  WsNode line = SamplePlacedNode("trigger_plane", name, 0, RampHeight(z), z);
  WriteTriggerPlaneRecord(line.kindData, 400.0f, 400.0f, 1);
  WsNode on = SamplePlacedNode("condition", (std::string("On") + name).c_str(), 0, 0, 0);
  ConditionRecordDesc condition;
  const WsOperand crossed = WsCrossedTriggerPlane("Hero", name);
  condition.expression.operands = {crossed};
  condition.thenActions = actions;
  WriteConditionRecord(on.kindData, condition);
  return {line, on};
}

/// The director: the teleport on from the level's first frame, the super-nova and the flash later.
WsNode Director() {
  WsNode director = SamplePlacedNode("refpoint", "BurstDirector", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("faSwitchOnEffect", 0).Set("effect", {Crc("Teleport")}),
                         SampleTimedEntry("faSwitchOnEffect", kSampleBurstsNovaFrame).Set("effect", {Crc("Nova")}),
                         SampleTimedEntry("faSwitchOnEffect", kSampleBurstsFlashFrame).Set("effect", {Crc("Flash")})});
  return director;
}

/// The level's sprite manager and the Z on the path, worth one of the level's pickups.
std::vector<WsNode> ZOnThePath() {
  WsNode manager = SamplePlacedNode("refpoint", "SpriteManager", 0, 0, 0);
  manager.className = "CSpriteManager";
  manager.entityClass = SchemaClass("Ref Point Sprite Manager", {});
  manager.record.isStatic = 0;
  std::map<std::string, WsFieldValue> v;
  v["texture"].numbers = {Crc(kZTexture), kDeployDont};
  v["blendMode"].numbers = {0};
  v["spriteSize"].numbers = {32};
  v["numFrames"].numbers = {0};
  v["framesAcross"].numbers = {1};
  v["frameRate"].numbers = {0};
  v["frameSize"].numbers = {0};
  v["zWrite"].numbers = {1};
  v["type"].numbers = {1};  // a general pickup
  v["value"].numbers = {1};
  WsNode z = SamplePlacedNode("refpoint", "Z1", 0, RampHeight(kSampleBurstsZ) + 60.0f, kSampleBurstsZ);
  z.className = "CRefPointSpritePickup";
  z.entityClass = SchemaClass("Sprite Pickup SnoozeZ", v);
  z.record.isStatic = 0;
  return {manager, z};
}

/// A texture overlay of the level's package at (x, y) from its set's centre (y down), w by h.
WsNode Picture(const char* name, const char* texture, float x, float y, float w, float h, float uMax = 1.0f) {
  TextureOverlayRecordDesc t;
  t.texture = texture;
  t.textureDeployLocation = kDeployDont;
  t.uMax = uMax;
  t.blendMode = 0;  // blended over the scene
  return OverlayPictureNode(name, t, x, y, w, h);
}

/// A line of text in the pause menu's font showing the resident table's key at (x, y) (y down).
WsNode ResidentText(const char* name, const char* key, float x, float y, int colour[4]) {
  WsNode n;
  n.keyword = "stringoverlay";
  n.name = name;
  n.record.isStatic = 0;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  OverlayRecordDesc box;
  box.size[0] = 300.0f;
  box.size[1] = 24.0f;
  WriteOverlayRecord(n.kindData, box);
  StringOverlayRecordDesc text;
  for (int i = 0; i < 4; ++i) text.colour[i] = colour[i];
  text.horzFormat = 1;
  text.vertFormat = 1;
  text.hasShadow = 1;
  text.preallocate = 1;
  text.maxStringLength = 48;
  text.font = "pausefont";
  text.fontDeployLocation = kDeployDont;
  text.stringTable = "residentstringtable";
  text.stringTableDeployLocation = kDeployDont;
  text.key = key;
  WriteStringOverlayRecord(n.kindData, text);
  return n;
}

/// The HUD that moves: the health counter at the top left, the Z bubble at the left (sliding on when
/// the Z count changes), the arrow towards the gate, the floating hit strings' set of three texts, and
/// a set holding the pulsing "press start" text and the animated picture.
std::vector<WsNode> Widgets() {
  HudSetDesc health;
  health.variableType = 5;  // HEALTH, 0..5
  health.startOnScreen = 1;
  health.sticky = 1;
  HudCounterDesc hearts;
  hearts.gapBetweenItems = 6.0f;
  // The template the copies are made from stays hidden: only the copies show.
  WsNode heart = Picture("Heart", kHeartTexture, 0, 0, 24, 24, 0.5f);
  heart.record.visible = 0;
  WsNode counter = HudSet("Health Counter", HudClass::Counter, health,
                          HudTextureValues(StringLwrCRC("Heart"), 0, 0.75f, 0, 0).Append(HudCounterValues(hearts)), -200,
                          190, {heart});

  HudSetDesc zs;
  zs.variableType = 6;  // PICKUPS
  zs.appearMethod = 1;  // slide
  zs.slideDirection = 0;
  zs.appearTime = 0.3f;
  zs.onScreenTime = 2.0f;
  HudStringDesc zCount;
  zCount.stringOverlayCRC = StringLwrCRC("Z Total Text");
  WsNode bubble = Picture("Bubble", kBubbleTexture, 0, 0, 56, 56);
  WsNode zText = HudText("Z Total Text", 0, 0, 1);
  WsNode zWidget = HudSet("Z Bubble", HudClass::ZPickup, zs,
                          HudStringValues(zCount).Append(HudZPickupValues(StringLwrCRC("Bubble"), 0)), -230, 90,
                          {bubble, zText});

  TargetPointerDesc pointer;
  pointer.targetCRC = StringLwrCRC("ExitGate");
  pointer.pointerCRC = StringLwrCRC("Arrow");
  pointer.flipUvs = 1;
  pointer.flipSpeed = 0.25f;
  WsNode arrow = Picture("Arrow", kArrowTexture, 0, 0, 40, 40);
  WsNode pointerSet;
  pointerSet.keyword = "overlayset";
  pointerSet.name = "Gate Pointer";
  pointerSet.className = OverlayKindNodeClassName(OverlayKind::TargetPointer);
  pointerSet.record.isStatic = 0;
  WriteOverlaySetRecord(pointerSet.kindData, OverlaySetRecordDesc());
  pointerSet.entityClass = OverlayKindRecord(OverlayKind::TargetPointer, TargetPointerValues(pointer));
  pointerSet.children = {arrow};

  WsNode hits;
  hits.keyword = "overlayset";
  hits.name = "Floating Hit Strings";
  hits.record.isStatic = 0;
  WriteOverlaySetRecord(hits.kindData, OverlaySetRecordDesc());
  int white[4] = {127, 127, 127, 127};
  for (int i = 0; i < 3; ++i) {
    WsNode text = ResidentText(("Hit String " + std::to_string(i + 1)).c_str(), "NONE", 0, 0, white);
    text.className = OverlayKindNodeClassName(OverlayKind::FloatingText);
    text.entityClass = OverlayKindRecord(OverlayKind::FloatingText, FloatingTextValues(2.0f, 2.5f, 0.0f, 50.0f));
    hits.children.push_back(text);
  }

  int gold[4] = {127, 110, 40, 127};
  WsNode pressStart = ResidentText("Press Start", "PRESS_START", 0, 200, gold);
  pressStart.className = OverlayKindNodeClassName(OverlayKind::PulsingString);
  pressStart.entityClass = OverlayKindRecord(OverlayKind::PulsingString, PulsingValues(1.0f, 100));
  WsNode blink = Picture("Blink", kBlinkTexture, 250, -180, 32, 32);
  blink.className = OverlayKindNodeClassName(OverlayKind::Animated);
  blink.entityClass = OverlayKindRecord(OverlayKind::Animated, OverlayKindDefaultValues(OverlayKind::Animated));
  WsNode extras;
  extras.keyword = "overlayset";
  extras.name = "Bursts Extras";
  extras.record.isStatic = 0;
  WriteOverlaySetRecord(extras.kindData, OverlaySetRecordDesc());
  extras.children = {pressStart, blink};
  return {counter, zWidget, pointerSet, hits, extras};
}

}  // namespace

WsWorld SampleBurstsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  for (WsNode& n : ZOnThePath()) hall.children.push_back(std::move(n));
  for (WsNode& n : Captions()) hall.children.push_back(std::move(n));
  for (WsNode& n : Bursts()) hall.children.push_back(std::move(n));
  hall.children.push_back(Director());
  WsActionEntry pooled("Start Pooled Effect");
  pooled.Set("effect", {Crc("gfxTextPow")})
      .Set("positionNode", {Crc("Hero")})
      .Set("useNodeOrientation", {0})
      .Set("positionOffset", {0, 190, 120})
      .Set("keepRelativePositions", {1})
      .Set("keepRelativeOrientations", {0});
  for (WsNode& n : Line("PowLine", kSampleBurstsPowLineZ, {pooled})) hall.children.push_back(std::move(n));
  WsActionEntry hit("HitPlayer");
  hit.Set("hitType", {11}).Set("force", {0, 0, 0}).Set("damage", {1});  // an enemy's blow: it hurts
  for (WsNode& n : Line("HitLine", kSampleBurstsHitLineZ, {hit})) hall.children.push_back(std::move(n));
  hall.children.push_back(SamplePlacedNode("refpoint", "ExitGate", 120, RampHeight(kSampleBurstsGateZ) + 80.0f,
                                           kSampleBurstsGateZ));
  for (WsNode& n : Widgets()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleBurstsStartWorld() { return SampleStartWorldTowards(kSampleBurstsWorld); }

bool BuildSampleBurstsWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleBurstsWorld, "bursts", SampleBurstsStartWorld(),
                                      SampleBurstsWorld(),
                                      {HeartTexture(), BubbleTexture(), ArrowTexture(), BlinkTexture(), ZTexture(), GlowTexture(),
                                       TeleportTexture()}, out,
                                      error);
}

}  // namespace qftools
