// The sample disc's platforms level (see sampleLevelPlatforms.h).
#include "sampleLevelPlatforms.h"

#include <map>

#include "actorWriter.h"
#include "packageFolder.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

// The platform run goes along x = kLane; the plateau's top is at y 150, its far edge at z 1500.
constexpr float kLane = -550.0f, kPlateau = 150.0f;
// The slabs are 6 cm thick.
constexpr float kHalfThick = 3.0f;

/// A platform of the schema's class `display` and the game class `className`: a body of the shape,
/// moved by the platform's own motion (massive beside the character, no gravity, never put to sleep),
/// showing the actor, at (x, y, z).
WsNode PlatformNode(const char* name, const char* display, const char* className, const char* bodyClass,
                    const WorldScript& shape, const char* actor, bool turns, float x, float y, float z,
                    const Values& values) {
  SimBodyValues body;
  body.mass = 1000000.0f;
  body.bodyFlags = kSimBodyNoGravity | kSimBodyNoDisable | (turns ? 0u : kSimBodyNoRotation);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WsNode n = SampleSimBodyNode(name, bodyClass, body, shape, prop);
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  n.record.placement.position[2] = z;
  n.record.isStatic = 0;
  // The platform's own fields at the class's defaults unless given.
  Values v = values;
  for (const auto& field : {std::make_pair("initiallyActive", 1.0), std::make_pair("activeRadius", 250.0),
                            std::make_pair("normalValue", 1.0), std::make_pair("minSfxRange", 100.0),
                            std::make_pair("maxSfxRange", 10000.0)})
    if (!v.count(field.first)) v[field.first].numbers = {field.second};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow(display), v);
  n.className = className;
  return n;
}

/// A slab's box, w wide (x) and d deep (z), centred on its origin.
WorldScript Slab(float w, float d) {
  WorldScript box;
  box.Float(w).Float(2.0f * kHalfThick).Float(d).Int(0).Int(0);
  return box;
}

/// The lift "Lift" at the foot of the plateau's front wall, resting on the ground until the character
/// steps onto its middle ("LiftBox"), when a condition activates it; it rises along "LiftPath" to the
/// plateau's height and, its run complete, pauses there.
std::vector<WsNode> Lift() {
  const float z = 795.0f, bottom = kHalfThick + 0.5f, top = kPlateau - kHalfThick;
  WsNode path = SamplePlacedNode("spline", "LiftPath", 0, 0, 0);
  WriteSplineRecord(path.kindData, WsStraightSpline({{kLane, bottom, z}, {kLane, top, z}}));
  Values v;
  v["initiallyActive"].numbers = {0};
  v["completionState"].numbers = {2};  // pause at the end of the run
  v["spline"].numbers = {Crc("LiftPath")};
  v["speed"].numbers = {60};
  v["distancePerFrame"].numbers = {30};
  v["completePosition"].numbers = {0};  // the end: the top
  WsNode lift = PlatformNode("Lift", "Lift Platform", "CPropLiftPlatform", "SimBodyBox", Slab(200, 190), "lift", false,
                             kLane, bottom, z, v);
  WsNode box = SamplePlacedNode("trigger_box", "LiftBox", kLane, 0, z);
  const float lo[3] = {-100, -20, -35}, hi[3] = {100, 200, 95};
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  WsNode onLift = SamplePlacedNode("condition", "OnLift", 0, 0, 0);
  ConditionRecordDesc condition;
  condition.fireType = 1;  // once
  WsOperand inside = WsCondition("ffInTriggerZone");
  inside.values["node"].numbers = {Crc("Hero")};
  inside.values["trigger"].numbers = {Crc("LiftBox")};
  condition.expression.operands = {inside};
  condition.thenActions = {
      WsActionEntry("ActivatePlatform").Set("platform", {Crc("Lift")}).Set("activate", {1}).Set("performReset", {0})};
  WriteConditionRecord(onLift.kindData, condition);
  return {path, lift, box, onLift};
}

/// The platforms past the plateau's far edge, over the void, their tops level with the plateau: the
/// turntable "Turntable" (a cylinder 1.1 m round turning at 20 degrees a second), the see-saw pair
/// "SeeSawBlue" (in the run) and "SeeSawRed" (to its right), the crumbling platform "Crumble" a short gap on, and the still "Landing" a jump to
/// its right, from where the crumbling platform is seen to fall and come back.
std::vector<WsNode> PastThePlateau() {
  std::vector<WsNode> nodes;
  {
    WorldScript cylinder;
    cylinder.Float(110.0f).Float(2.0f * kHalfThick).Int(1).Int(0);  // standing on its origin
    Values v;
    v["xAxis"].numbers = {0};
    v["yAxis"].numbers = {20};
    v["zAxis"].numbers = {0};
    nodes.push_back(PlatformNode("Turntable", "Rotating Platform", "CPropRotatingPlatform", "SimBodyCylinder", cylinder,
                                 "turntable", true, kLane, kPlateau - 2.0f * kHalfThick, 1620.0f, v));
  }
  const float seeSawZ = 1865.0f, y = kPlateau - kHalfThick;
  for (int i = 0; i < 2; ++i) {
    Values v;
    v["yMovementRange"].numbers = {120};
    v["yMovementSpeed"].numbers = {60};
    v["correctionSpeed"].numbers = {40};
    v["partnerPlatform"].numbers = {Crc(i == 0 ? "SeeSawRed" : "SeeSawBlue")};
    nodes.push_back(PlatformNode(i == 0 ? "SeeSawBlue" : "SeeSawRed", "See Saw Platform", "CPropSeeSawPlatform",
                                 "SimBodyBox", Slab(200, 250), i == 0 ? "seesawblue" : "seesawred", false,
                                 kLane + 230.0f * (float)i, y, seeSawZ, v));
  }
  {
    Values v;
    v["crumbleTime"].numbers = {1.0};
    v["warningVibration"].numbers = {6};
    v["respawnTime"].numbers = {5.0};
    nodes.push_back(PlatformNode("Crumble", "Crumbling Platform", "CPropCrumblingPlatform", "SimBodyBox", Slab(300, 400),
                                 "crumble", false, kLane, y, 2240.0f, v));
  }
  SimBodyValues still;
  still.moving = 0;
  PropRecordDesc prop;
  prop.lods = {{"landing", 0.0f}};
  WsNode landing = SampleSimBodyNode("Landing", "SimBodyBox", still, Slab(300, 400), prop);
  landing.record.placement.position[0] = kLane + 350.0f;
  landing.record.placement.position[1] = y;
  landing.record.placement.position[2] = 2240.0f;
  nodes.push_back(landing);
  return nodes;
}

/// The corner run: the sector's starting checkpoint "StartCheckpoint" round the start; the still
/// "Wall" along x ahead and left of the start (z 100), ending at x 350; the checkpoint
/// "CornerCheckpoint" round the corner; and the deathbox "CornerDeathbox" across the ground 3 m on from
/// the checkpoint, short of the step.
std::vector<WsNode> CornerRun(WsNode& physics) {
  const float startLo[3] = {-100, -50, -100}, startHi[3] = {100, 250, 100};
  std::vector<WsNode> nodes =
      SampleCheckpoint("StartCheckpoint", "StartSpawn", kSamplePlatformsStart[0], kSamplePlatformsStart[1],
                       kSamplePlatformsStart[0], kSamplePlatformsStart[1], startLo, startHi, 0);
  const float cornerLo[3] = {-200, -50, -100}, cornerHi[3] = {200, 250, 100};
  const float* corner = kSamplePlatformsCornerSpawn;
  for (WsNode& n : SampleCheckpoint("CornerCheckpoint", "CornerSpawn", corner[0], corner[1], corner[0], corner[1],
                                    cornerLo, cornerHi, 1))
    nodes.push_back(std::move(n));
  WsNode death = SamplePlacedNode("trigger_box", "CornerDeathbox", kSamplePlatformsCornerSpawn[0], 0.0f, 700.0f);
  const float deathLo[3] = {-250, -50, -30}, deathHi[3] = {250, 250, 30};
  WriteTriggerBoxRecord(death.kindData, deathLo, deathHi);
  Values values;
  values["initiallyActive"].numbers = {1};
  values["type"].numbers = {1};  // the deathbox kind (the record carries every field)
  death.entityClass = EntityClassRecord(*WsFindEntityClassRow("Trigger Box Deathbox"), values);
  death.className = "CTriggerBoxDeathbox";
  nodes.push_back(death);
  physics.children.push_back(SamplePlatformsCornerWall());
  return nodes;
}

/// The main character "Hero" as the playground's, at the start.
WsNode PlatformsHero() {
  WsNode hero = SamplePlaygroundHero();
  hero.record.placement.position[0] = kSamplePlatformsStart[0];
  hero.record.placement.position[1] = 0.0f;
  hero.record.placement.position[2] = kSamplePlatformsStart[1];
  return hero;
}

}  // namespace

WsNode SamplePlatformsCornerWall() {
  SimBodyValues still;
  still.moving = 0;
  PropRecordDesc prop;
  prop.lods = {{"wall", 0.0f}};
  WorldScript box;
  box.Float(800.0f).Float(250.0f).Float(40.0f).Int(0).Int(0);
  WsNode wall = SampleSimBodyNode("Wall", "SimBodyBox", still, box, prop);
  wall.record.placement.position[0] = -50.0f;
  wall.record.placement.position[1] = 125.0f;
  wall.record.placement.position[2] = 100.0f;
  return wall;
}

WsWorld SamplePlatformsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), PlatformsHero()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  std::vector<WsNode> lift = Lift();
  hall.children.push_back(lift[0]);
  physics.children.push_back(lift[1]);
  for (WsNode& n : PastThePlateau()) physics.children.push_back(std::move(n));
  std::vector<WsNode> corner = CornerRun(physics);
  WsNode camera = SamplePlaygroundCamera();
  camera.record.placement.position[0] = kSamplePlatformsStart[0];
  hall.children.insert(hall.children.begin(), {camera, SamplePlaygroundPad(), physics});
  hall.children.push_back(lift[2]);
  hall.children.push_back(lift[3]);
  for (WsNode& n : corner) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SamplePlatformsStartWorld() { return SampleStartWorldTowards(kSamplePlatformsWorld); }

bool BuildSamplePlatformsWorldPackages(const std::string& path, const std::string& dataDir,
                                       std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> actors;
  if (!GatherPackageFolder(dataDir + "/packages/platforms", true, &actors, error) || !CompileActorSources(&actors, error))
    return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSamplePlatformsWorld, "platforms", SamplePlatformsStartWorld(),
                                      SamplePlatformsWorld(), std::move(actors), out, error);
}

}  // namespace qftools
