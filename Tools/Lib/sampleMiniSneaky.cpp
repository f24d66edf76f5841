// The sample disc's sneaking mini-game (see sampleMiniSneaky.h).
#include "sampleMiniSneaky.h"

#include <map>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "overlayNodeWriter.h"
#include "packageFolder.h"
#include "sampleCharacterActors.h"
#include "sampleLevelWorlds.h"
#include "sampleMiniGameWorlds.h"
#include "sectorClassWriter.h"
#include "textureWriter.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

constexpr float kGuardAt[3] = {300.0f, 0.0f, -750.0f};
constexpr float kPickupZ[3] = {-300.0f, 0.0f, 300.0f};
constexpr float kSidewaysAt[3] = {160.0f, 40.0f, -1000.0f};

// The meshes a pickup takes at random and the disguises' with their lids (the names the game gives).
constexpr const char* kPickupMeshes[9] = {"sneaky_bottle_cork_m", "sneaky_bowl_m",    "sneaky_chair_m",
                                          "sneaky_frame_m",       "sneaky_grenade_m", "sneaky_hat_m",
                                          "sneaky_head_m",        "sneaky_oil_can_m", "sneaky_spyglass_m"};
constexpr const char* kDisguiseMeshes[3] = {"nimbrel_sneaky_hydrant", "nimbrel_sneaky_mail_box",
                                            "nimbrel_sneaky_trash_can"};
constexpr const char* kLidMeshes[3] = {"nimbrel_sneaky_hydrant_lid", "nimbrel_sneaky_mail_box_lid",
                                       "nimbrel_sneaky_trash_can_lid"};

/// A one-node actor: a box from lo to hi in the colour (RRGGBBAA), its faces shaded.
PackageFile BoxActor(const char* name, const char* colour, const float lo[3], const float hi[3], std::string* error) {
  char text[256];
  snprintf(text, sizeof text, "form displaylist\nnode box -\nbox box solid %s %g %g %g %g %g %g\n", colour, lo[0], lo[1],
           lo[2], hi[0], hi[1], hi[2]);
  ActorDesc d;
  if (!ParseActorSource(text, &d, error)) return PackageFile();
  return ActorFile(name, d);
}

/// A body shown by the actor, out of the simulation (the game moves it itself), at (x, y, z).
WsNode LooseBody(const char* name, const char* actor, const char* row, const char* className, float x, float y, float z) {
  SimBodyValues loose;
  loose.excludeFromSimulation = 1;
  WorldScript box;
  box.Float(40.0f).Float(40.0f).Float(40.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", loose, box, prop);
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  n.record.placement.position[2] = z;
  n.record.isStatic = 0;
  Values v;
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow(row), v);
  n.className = className;
  return n;
}

/// A line of the table's text in the pause menu's font at (x, y) from the screen's centre (y up, as
/// the pages' texts are placed),
/// shown or hidden at the start; drawn through the set holding it.
WsNode ScreenText(const char* name, const char* key, float x, float y, float scale, int visible, const int colour[4]) {
  WsNode n = MiniGameTextNode(name, key, x, y, scale, 400.0f, 32, colour, visible);
  n.record.enabled = visible;
  return n;
}

/// The level's camera (one of the camera manager's, holding nothing), 15 m in front of the line (on
/// -x) at 3.5 m, looking along +x.
WsNode Camera() {
  WsNode eye = SamplePlacedNode("camera", "SneakyCamera", -1500.0f, 350.0f, -150.0f);
  eye.record.placement.orientation[1] = -0.70710678f;  // a quarter turn about -y: its forward +z to +x
  eye.record.placement.orientation[3] = 0.70710678f;
  eye.record.isStatic = 0;
  WriteCameraRecord(eye.kindData, 1.0f, 10.0f, 20000.0f);
  CameraBaseDesc d;
  d.holdObjects = d.holdPlayer = d.holdEnemies = d.holdSplineManager = 0;
  eye.className = "CCameraBaseNode";
  eye.entityClass = CameraBaseClass(CameraBaseValues(d));
  return eye;
}

/// The player: the playground's main character in the sneaking control type, at the origin facing
/// the camera (-x), steered through "Pad".
WsNode Player() {
  WsNode hero = SampleCapsuleHeroNode("sneakyhero");
  hero.name = "Nimbrel";
  hero.record.placement.orientation[1] = 0.70710678f;  // a quarter turn about y: its face from -z to -x
  hero.record.placement.orientation[3] = 0.70710678f;
  hero.record.isStatic = 0;
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["controlType"].numbers = {10};  // the sneaking game's
  values["actorAlpha"].numbers = {1.0};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  hero.className = "CPropMainCharacter";
  return hero;
}

/// The guard asleep at the left end behind the line, its back to the line (facing +x): the wake's
/// half turn faces it to the line.
WsNode Guard() {
  WsNode guard = LooseBody("Bunlet", "sneakybunlet", "Sneaky Bunlet Character", "CPropSneakyBunlet", kGuardAt[0],
                           kGuardAt[1], kGuardAt[2]);
  guard.record.placement.orientation[1] = -0.70710678f;  // a quarter turn about -y: its face from -z to +x
  guard.record.placement.orientation[3] = 0.70710678f;
  return guard;
}

/// The disguise on the player and its lid above it.
std::vector<WsNode> Disguise() {
  return {LooseBody("Disguise", kDisguiseMeshes[0], "Game Object", "CPropGameObject", 0.0f, 0.0f, 0.0f),
          LooseBody("disguise_lid", kLidMeshes[0], "Game Object", "CPropGameObject", 0.0f, 150.0f, 0.0f)};
}

std::vector<WsNode> Pickups() {
  const char* const names[3] = {"pickup1", "pickup2", "pickup3"};
  std::vector<WsNode> nodes;
  for (int i = 0; i < 3; ++i)
    nodes.push_back(LooseBody(names[i], kPickupMeshes[i], "Game Object", "CPropGameObject", 0.0f, 0.0f, kPickupZ[i]));
  nodes.push_back(LooseBody("sideways-pickup", kPickupMeshes[3], "Game Object", "CPropGameObject", kSidewaysAt[0],
                            kSidewaysAt[1], kSidewaysAt[2]));
  // Hidden until it drops.
  WsNode vase = LooseBody("Vase", "sneakyvase", "Game Object", "CPropGameObject", 0.0f, 750.0f, 0.0f);
  vase.record.visible = 0;
  nodes.push_back(vase);
  return nodes;
}

std::vector<WsNode> ScreenTexts() {
  const int yellow[4] = {127, 120, 40, 127}, red[4] = {127, 40, 30, 127}, white[4] = {127, 127, 127, 127};
  // The guard's mark and "stop" over the guard (on the right), the vase warning above the line and the
  // score lines at the foot of the screen, clear of the pages' texts.
  return {ScreenText("Guard Mark", kMiniGameBlankKey, 200, 40, 2.4f, 0, red),
          ScreenText("Guard Stop", "SNEAKY_SNEAKY_STOP", 200, 90, 1.6f, 0, red),
          ScreenText("Vase Warning", "SNEAKY_SNEAKY_VASE", 0, 120, 1.2f, 0, yellow),
          ScreenText("pickup overlay", "SNEAKY_SNEAKY_SCORE", 0, -215, 1.0f, 1, white),
          ScreenText("pickup overlay reduced", "SNEAKY_SNEAKY_SQUASHED", 0, -215, 1.0f, 0, red)};
}

/// The controller and the game's tuning.
WsNode Controller() {
  Values v;
  v["nimbrel"].numbers = {Crc("Nimbrel")};
  v["bunlet"].numbers = {Crc("Bunlet")};
  v["controller"].numbers = {Crc("Pad")};
  v["exclamationOverlay"].numbers = {Crc("Guard Mark")};
  v["stopOverlay"].numbers = {Crc("Guard Stop")};
  v["vaseWarningOverlay"].numbers = {Crc("Vase Warning")};
  v["disguiseNode"].numbers = {Crc("Disguise")};
  v["vaseNode"].numbers = {Crc("Vase")};
  v["gameTime"].numbers = {kSampleSneakyGameTime};
  v["pointsToWin"].numbers = {(double)kSampleSneakyPointsToWin};
  // The class's tuning, each value given (the record carries every field).
  v["horizontalPickupMaxTime"].numbers = {10.0};
  v["horizontalPickupMinTime"].numbers = {2.0};
  v["exclamationTime"].numbers = {1.0};
  v["pickupDisableMinTime"].numbers = {2.0};
  v["pickupDisableMaxTime"].numbers = {6.0};
  v["pickupDropSpeed"].numbers = {0.04};
  v["playerDeceleration"].numbers = {0.14};
  v["playerMoveVelocity"].numbers = {8.0};
  v["playerJumpMinVelocity"].numbers = {8.0};
  v["playerJumpMaxVelocity"].numbers = {16.0};
  v["playerJumpTimeout"].numbers = {0.2};
  v["playerSneakThreshold"].numbers = {140};
  v["vaseMinDropTime"].numbers = {6.0};
  v["vaseMaxDropTime"].numbers = {12.0};
  v["vaseDropSpeed"].numbers = {0.343};
  v["pickupCollectedEffect"].numbers = {0};
  WsNode controller;
  controller.keyword = "datatable";
  controller.name = "SneakyController";
  controller.className = "CSneakySneakyController";
  controller.record.isStatic = 0;
  controller.entityClass = SchemaClass("SneakySneaky Manager", v);
  WriteDataTableRecord(controller.kindData, {});
  return controller;
}

/// The guard's sleep sprite "t_sleepy_z": a white letter Z, 4 texels thick, on a clear square.
PackageFile SleepyZTexture() {
  constexpr int kSize = 32, kEdge = 5, kThick = 4;
  TextureDesc d;
  d.format = kTexRGBA8;
  RgbaImage image = MakeImage(kSize, kSize);
  for (int y = kEdge; y < kSize - kEdge; ++y)
    for (int x = kEdge; x < kSize - kEdge; ++x) {
      const bool bar = y < kEdge + kThick || y >= kSize - kEdge - kThick;
      // The diagonal from the top bar's right end to the bottom bar's left end.
      const int diagonalX = kSize - 1 - y;
      const bool diagonal = x <= diagonalX && x > diagonalX - kThick - 1;
      if (bar || diagonal) image.Set(x, y, 0xFFFFFFFFu);
    }
  d.frames.push_back(image);
  return PackageFile{"t_sleepy_z", BuildTexture(d), {Tag("TEXR")}};
}

/// The player's actor: the playground character with the nodes the game reads, "neck" (on the body)
/// and "attatchment" (the disguise's, on the hips).
bool PlayerActor(const std::string& dataDir, PackageFile* out, std::string* error) {
  std::string source;
  if (!SamplePlaygroundHeroSource(dataDir, &source, error)) return false;
  source += "\nnode neck body\nnode attatchment hips\n";
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  *out = ActorFile("sneakyhero", d);
  return true;
}

}  // namespace

const std::vector<MiniGameText>& SampleSneakyTexts() {
  static const std::vector<MiniGameText> texts = {
      {"SNEAKY_SNEAKY_TITLE", u"SNEAKY SNEAKY"},
      {"SNEAKY_SNEAKY_INSTRUCTIONS", u"CATCH WHAT FALLS AND KEEP STILL WHILE THE GUARD WATCHES"},
      {"SNEAKY_SNEAKY_PICKUP_TEXT", u"POINTS"},
      {"SNEAKY_SNEAKY_ONWARD", u"YOU SNEAKED PAST THE GUARD"},
      {"SNEAKY_SNEAKY_FAIL_TEXT", u"THE GUARD CAUGHT YOU"},
      {"SNEAKY_SNEAKY_STOP", u"STOP"},
      {"SNEAKY_SNEAKY_VASE", u"MIND THE VASE"},
      {"SNEAKY_SNEAKY_SCORE", u"SNEAK"},
      {"SNEAKY_SNEAKY_SQUASHED", u"SQUASHED"},
  };
  return texts;
}

WsWorld SampleSneakyWorld() {
  WsWorld w;
  const float bounds[6] = {-4000, -2000, -3000, 3000, 3000, 3000};
  const int clear[3] = {40, 30, 60};
  WsSector main = MiniGameMainSector(w, bounds, clear, "SneakyCamera");
  // A platform sector: the main character plays in it (in the sneaking state its control type asks).
  WorldSectorDesc level;
  level.gameType = 1;
  level.lockAt30FPS = 0;
  level.defaultCameraCRC = StringLwrCRC("SneakyCamera");
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), Player(), Guard()};
  for (WsNode& n : Disguise()) physics.children.push_back(std::move(n));
  for (WsNode& n : Pickups()) physics.children.push_back(std::move(n));
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {Camera(), SamplePlaygroundPad(), physics};
  hall.children.push_back(OverlaySetNode("Sneaky Texts", ScreenTexts()));
  hall.children.push_back(Controller());
  main.nodes = {hall};
  w.sectors = {main, MiniGameOverlaySector(bounds)};
  return w;
}

bool BuildSampleSneakyWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> actors(1);
  if (!PlayerActor(dataDir, &actors[0], error)) return false;
  actors.push_back(SleepyZTexture());
  struct Box {
    const char* name;
    const char* colour;
    float lo[3], hi[3];
  };
  std::vector<Box> boxes = {
      // The guard: a round bun of a body, taller than the player.
      {"sneakybunlet", "c08040ff", {-70, 0, -70}, {70, 230, 70}},
      {"sneakyvase", "4090e0ff", {-20, -30, -20}, {20, 30, 20}},
      // The disguises over the player (the hips at 72 are their origin) and their lids.
      {kDisguiseMeshes[0], "e03030ff", {-40, -72, -40}, {40, 60, 40}},
      {kDisguiseMeshes[1], "3050e0ff", {-45, -72, -35}, {45, 60, 35}},
      {kDisguiseMeshes[2], "909090ff", {-42, -72, -42}, {42, 60, 42}},
      {kLidMeshes[0], "f0d020ff", {-30, 0, -30}, {30, 20, 30}},
      {kLidMeshes[1], "2030a0ff", {-47, 0, -37}, {47, 15, 37}},
      {kLidMeshes[2], "606060ff", {-46, 0, -46}, {46, 12, 46}},
  };
  const char* const pickupColours[9] = {"f0f0f0ff", "e0a060ff", "a06030ff", "f0e040ff", "307030ff",
                                        "202020ff", "f0c0a0ff", "808080ff", "c0a020ff"};
  for (int i = 0; i < 9; ++i) {
    const float s = 18.0f + 3.0f * (float)(i % 3);
    boxes.push_back({kPickupMeshes[i], pickupColours[i], {-s, 0, -s}, {s, 2.0f * s, s}});
  }
  for (const Box& b : boxes) {
    actors.push_back(BoxActor(b.name, b.colour, b.lo, b.hi, error));
    if (actors.back().data.empty()) return false;
  }
  return BuildMiniGameWorldPackages(path, dataDir, kSampleSneakyWorld, kSampleSneakyStart, SampleSneakyWorld(),
                                    SampleSneakyTexts(), std::move(actors), out, error);
}

}  // namespace qftools
