// The sample disc's pickups level (see sampleLevelPickups.h).
#include "sampleLevelPickups.h"

#include <map>
#include <string>

#include "actorWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleLevelDeathRun.h"
#include "sampleLevelWorlds.h"
#include "sectorClassWriter.h"
#include "textureWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr int kDeployDont = 4;
constexpr int kDeployWorld = 1;  // the world's own package
constexpr double kPelletType = 7;  // EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE
constexpr const char* kZTexture = "pickups_z";
constexpr const char* kShadowTexture = "pickups_shadow";

/// A yellow Z with a dark rim on a clear ground, 32 texels square.
PackageFile ZTexture() {
  constexpr int n = 32;
  auto stroke = [](int x, int y) {
    if (x < 6 || x > n - 7 || y < 6 || y > n - 7) return false;
    const int diagonal = (n - 1 - x) - y;
    return y <= 10 || y >= n - 11 || (diagonal >= -3 && diagonal <= 3);
  };
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      bool rim = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) rim = rim || stroke(x + dx, y + dy);
      image.Set(x, y, stroke(x, y) ? 0xFFD830FFu : rim ? 0x402000C0u : 0u);
    }
  TextureDesc d;
  d.format = kTexRGBA8;
  d.frames.push_back(image);
  return PackageFile{kZTexture, BuildTexture(d), {Tag("TEXR")}};
}

/// The drop shadow: a black disc whose alpha falls off towards its rim, 32 texels square.
PackageFile ShadowTexture() {
  constexpr int n = 32;
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = ((float)x + 0.5f) / (float)n * 2.0f - 1.0f, v = ((float)y + 0.5f) / (float)n * 2.0f - 1.0f;
      const float r2 = u * u + v * v;
      const int alpha = r2 >= 1.0f ? 0 : (int)(200.0f * (1.0f - r2 * r2));
      image.Set(x, y, (uint32_t)alpha);
    }
  TextureDesc d;
  d.format = kTexRGBA8;
  d.frames.push_back(image);
  return PackageFile{kShadowTexture, BuildTexture(d), {Tag("TEXR")}};
}

/// A prop's actor of plain boxes, named name.
bool BoxActor(const char* name, const std::string& boxes, const char* bounds, PackageFile* out, std::string* error) {
  const std::string source = std::string("form displaylist\nnode ") + name + " -\n" + boxes + "bounds " + bounds + "\n";
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  out->name = name;
  out->data = BuildActor(d);
  out->tags = {TagOfExtension(std::string(name) + ".actr")};
  return true;
}

/// The fuel can: an orange can with a dark cap. The spanner: a grey bar with an open jaw at each end.
bool PickupActors(std::vector<PackageFile>* out, std::string* error) {
  PackageFile can, spanner;
  if (!BoxActor("fuelcan",
                "box fuelcan solid e07018ff -12 -15 -8 12 15 8\nbox fuelcan solid 302018ff -4 15 -4 4 21 4\n",
                "-12 12 -15 21 -8 8 24", &can, error) ||
      !BoxActor("spanner",
                "box spanner solid a8b0c0ff -18 -3 -2 18 3 2\nbox spanner solid a8b0c0ff -26 -9 -2 -18 -4 2\n"
                "box spanner solid a8b0c0ff -26 4 -2 -18 9 2\nbox spanner solid a8b0c0ff 18 -9 -2 26 -4 2\n"
                "box spanner solid a8b0c0ff 18 4 -2 26 9 2\n",
                "-26 26 -9 9 -2 2 28", &spanner, error))
    return false;
  out->push_back(std::move(can));
  out->push_back(std::move(spanner));
  return true;
}

/// The level's sprite manager, which draws the Zs' sprites in batches.
WsNode SpriteManager() {
  WsNode n = SamplePlacedNode("refpoint", "SpriteManager", 0, 0, 0);
  n.className = "CSpriteManager";
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Ref Point Sprite Manager"), {});
  n.record.isStatic = 0;
  return n;
}

/// A Z worth one of the level's pickups, floating at (x, y, z) and drawn as a 32 cm sprite.
WsNode ZPickup(const char* name, float x, float y, float z) {
  Values v;
  v["texture"].numbers = {Crc(kZTexture), kDeployDont};
  v["blendMode"].numbers = {0};  // blended
  v["spriteSize"].numbers = {32};
  v["numFrames"].numbers = {0};
  v["framesAcross"].numbers = {1};
  v["frameRate"].numbers = {0};
  v["frameSize"].numbers = {0};
  v["zWrite"].numbers = {1};
  v["type"].numbers = {1};  // a general pickup
  v["value"].numbers = {1};
  WsNode n = SamplePlacedNode("refpoint", name, x, y, z);
  n.className = "CRefPointSpritePickup";
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Sprite Pickup SnoozeZ"), v);
  n.record.isStatic = 0;
  return n;
}

/// A prop pickup of the class row and kind showing the actor, at (x, y, z).
WsNode PropPickup(const char* name, const char* row, const char* className, int type, const char* actor, float x,
                  float y, float z) {
  WsNode n = SamplePlacedNode("simulation_object", name, x, y, z);
  n.record.isStatic = 0;
  Values v;
  v["type"].numbers = {(double)type};
  v["value"].numbers = {1};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow(row), v);
  n.className = className;
  SimObjectRecordDesc sim;
  sim.prop.lods = {{actor, 0.0f}};
  sim.type = 2;
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

/// The shadow decal system: up to 16 decals of the soft black disc.
WsNode PickupShadows() {
  WsNode n = SamplePlacedNode("decalsystem", "PickupShadows", 0, 0, 0);
  n.className = "CDecalSystemBase";
  n.record.isStatic = 0;
  // Drawn wherever its decals lie on the ground, not only about its own place.
  const float bounds[6] = {-800, -50, -600, 800, 300, 900};
  n.record.customBoundingBox = 1;
  for (int i = 0; i < 6; ++i) n.record.bounds[i] = bounds[i];
  DecalSystemRecordDesc shadows;
  shadows.maxVerts = 16 * 6;
  shadows.maxDecals = 16;
  shadows.textureCRC = StringLwrCRC(kShadowTexture);
  shadows.textureDeploy = kDeployWorld;
  WriteDecalSystemRecord(n.kindData, shadows);
  return n;
}

/// The shot "Pellet": a small magenta box flying at 8 m a second for up to 3 s; it hurts the player by 1.
WsNode Pellet() { return SampleBoxProjectileNode("Pellet", "pellet", 30.0f, (int)kPelletType, 800.0f, 3.0f); }

/// The line "ShotLine" across the lane just ahead of the start, and the condition that, the first time the
/// character crosses it, fires a pellet from the gun at the character's body.
std::vector<WsNode> ShotLine() {
  WsNode line = SamplePlacedNode("trigger_plane", "ShotLine", kSamplePickupsLaneX, 0, kSamplePickupsShotLineZ);
  WriteTriggerPlaneRecord(line.kindData, 400.0f, 400.0f, 1);
  WsNode onLine = SamplePlacedNode("condition", "OnShotLine", 0, 0, 0);
  ConditionRecordDesc condition;
  const WsOperand crossed = WsCrossedTriggerPlane("Hero", "ShotLine");
  condition.expression.operands = {crossed};
  WsActionEntry fire("Fire Projectile");
  fire.Set("startPositionNode", {Crc("Gun")})
      .Set("targetPositionNode", {Crc("Hero")})
      .Set("targetPositionActorNode", {0, (double)StringCRC("body")})
      .Set("projectileType", {kPelletType});
  condition.thenActions = {fire};
  WriteConditionRecord(onLine.kindData, condition);
  WsNode gun = SamplePlacedNode("refpoint", "Gun", kSamplePickupsGun[0], kSamplePickupsGun[1], kSamplePickupsGun[2]);
  return {line, onLine, gun};
}

}  // namespace

WsWorld SamplePickupsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  // The playground's sector settings, naming the level's shadow decal system.
  WorldSectorDesc level;
  level.gameType = 1;  // platform
  level.lockAt30FPS = 0;
  level.defaultCameraCRC = StringLwrCRC("Chase");
  level.startingCheckpointCRC = StringLwrCRC("StartCheckpoint");
  level.shadowDecalSystemCRC = StringLwrCRC("PickupShadows");
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  const float x = kSamplePickupsLaneX;
  WsNode hero = SamplePlaygroundHero();
  hero.record.placement.position[0] = x;
  hero.record.placement.position[2] = kSamplePickupsStartZ;
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), hero, Pellet()};
  WsNode camera = SamplePlaygroundCamera();
  camera.record.placement.position[0] = x;
  camera.record.placement.position[2] += kSamplePickupsStartZ;
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {camera, SamplePlaygroundPad(), physics, SpriteManager(), PickupShadows()};
  for (int i = 0; i < kSamplePickupsZCount; ++i) {
    const std::string name = "Z" + std::to_string(i + 1);
    const float side = (float)(i - 1) * kSamplePickupsZStagger;  // left, middle, right of the lane
    hall.children.push_back(
        ZPickup(name.c_str(), x + side, kSamplePickupsZHeight, kSamplePickupsFirstZ + kSamplePickupsZGap * (float)i));
  }
  hall.children.push_back(SampleHealthPickup(kSamplePickupsHealth[0], kSamplePickupsHealth[1], kSamplePickupsHealth[2]));
  hall.children.push_back(PropPickup("FuelCan", "Prop Fuel Pickup", "CPropPickup", 0, "fuelcan", kSamplePickupsFuelCan[0],
                                     kSamplePickupsFuelCan[1], kSamplePickupsFuelCan[2]));
  hall.children.push_back(PropPickup("Spanner", "Prop Level Objective Pickup", "CPropLevelObjectivePickup", 10, "spanner",
                                     kSamplePickupsSpanner[0], kSamplePickupsSpanner[1], kSamplePickupsSpanner[2]));
  hall.children.push_back(SampleHealthHud());
  for (WsNode& n : ShotLine()) hall.children.push_back(std::move(n));
  const float startLo[3] = {-100, -50, -100}, startHi[3] = {100, 250, 100};
  for (WsNode& n : SampleCheckpoint("StartCheckpoint", "StartSpawn", x, kSamplePickupsStartZ, x, kSamplePickupsStartZ,
                                    startLo, startHi, 0))
    hall.children.push_back(std::move(n));
  const float laneLo[3] = {-200, -50, -50}, laneHi[3] = {200, 250, 50};
  for (WsNode& n : SampleCheckpoint("LaneCheckpoint", "LaneSpawn", x, kSamplePickupsCheckpointZ, x, kSamplePickupsSpawnZ,
                                    laneLo, laneHi, 1))
    hall.children.push_back(std::move(n));
  WsNode death = SamplePlacedNode("trigger_box", "LaneDeathbox", x, 0.0f, kSamplePickupsDeathboxZ);
  const float deathLo[3] = {-300, -50, -30}, deathHi[3] = {300, 250, 30};
  WriteTriggerBoxRecord(death.kindData, deathLo, deathHi);
  Values deathValues;
  deathValues["initiallyActive"].numbers = {1};
  deathValues["type"].numbers = {1};  // the deathbox kind (the record carries every field)
  death.entityClass = EntityClassRecord(*WsFindEntityClassRow("Trigger Box Deathbox"), deathValues);
  death.className = "CTriggerBoxDeathbox";
  hall.children.push_back(death);
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SamplePickupsStartWorld() { return SampleStartWorldTowards(kSamplePickupsWorld); }

bool BuildSamplePickupsWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own = {ZTexture(), ShadowTexture()};
  PackageFile pellet;
  if (!PickupActors(&own, error) || !SampleBoxShotActor("pellet", "d030d0ff", &pellet, error)) return false;
  own.push_back(std::move(pellet));
  std::vector<PackageFile> deathrun;
  if (!GatherPackageFolder(dataDir + "/packages/deathrun", true, &deathrun, error) || !CompileActorSources(&deathrun, error))
    return false;
  for (PackageFile& f : deathrun)
    if (f.name == "heart") own.push_back(std::move(f));
  return BuildPlaygroundLevelPackages(path, dataDir, kSamplePickupsWorld, "pickups", SamplePickupsStartWorld(),
                                      SamplePickupsWorld(), std::move(own), out, error);
}

}  // namespace qftools
