// The sample disc's turrets' level (see sampleLevelTurrets.h).
#include "sampleLevelTurrets.h"

#include <map>

#include "actorWriter.h"
#include "packageFolder.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

constexpr double kTurretShotType = 14;  // EPSEPROJECTILE_TYPE_TURRET_PROJECTILE
constexpr unsigned int kMeleeHit = 1u << 0;
const char* const kTurretNames[4] = {"Turret1", "Turret2", "Turret3", "Turret4"};

/// A turret "name" at (x, 0, z) facing -z (towards the character's start): a still box body round its
/// housing showing "objturret", firing the level's shot at the character once per activation. It takes
/// three spins to break once open.
WsNode Turret(const char* name, float x, float z) {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = 20.0f;
  WorldScript box;
  box.Float(60.0f).Float(40.0f).Float(60.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"objturret", 0.0f}};
  prop.animQueueLength = 4;
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", still, box, prop);
  n.record.placement.position[0] = x;
  n.record.placement.position[2] = z;
  n.record.isStatic = 0;
  Values v;
  v["hitType"].numbers = {(double)kMeleeHit};
  v["reactiveStages"].numbers = {1};
  v["stage1Hits"].numbers = {3};
  v["stage1Mesh"].numbers = {Crc("objturret"), 4};
  v["removeCollisionWhenDestroyed"].numbers = {1};
  v["target"].numbers = {Crc("Hero")};
  v["projectile"].numbers = {kTurretShotType};
  v["rotationSpeed"].numbers = {0.1};
  v["vulnerableTime"].numbers = {1.5};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Turret"), v);
  n.className = "CPropTurret";
  return n;
}

/// The turrets' shot "TurretShot": a small box body flying straight at 2.5 m a second for up to 4 s,
/// two at most in flight; it hurts the character by 1 and ends on what it hits.
WsNode TurretShot() { return SampleBoxProjectileNode("TurretShot", "turretshot", 24.0f, kTurretShotType, 250.0f, 4.0f); }

/// The group "Turrets" of the four: two distinct turrets a wave, a shot each, two seconds after
/// activation and between waves.
WsNode TurretGroup() {
  WsNode group;
  group.keyword = "group";
  group.name = "Turrets";
  group.className = "CTurretGroup";
  group.record.isStatic = 0;
  Values v;
  v["noofTurretsActive"].numbers = {2};
  v["shotsPerTurret"].numbers = {1};
  v["timeBetweenActivation"].numbers = {2.0};
  group.entityClass = EntityClassRecord(*WsFindEntityClassRow("Turret Group"), v);
  std::vector<uint32_t> members;
  for (const char* name : kTurretNames) members.push_back(StringLwrCRC(name));
  WriteGroupRecord(group.kindData, (int)members.size(), members);
  return group;
}

/// The director: starts the group on kSampleTurretsStartFrame and stops it on kSampleTurretsStopFrame,
/// after its first wave and before a second would begin.
WsNode Director() {
  WsNode director = SamplePlacedNode("refpoint", "TurretDirector", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("ActivateTurretGroup", kSampleTurretsStartFrame)
                             .Set("turretGroup", {Crc("Turrets")})
                             .Set("activate", {1}),
                         SampleTimedEntry("ActivateTurretGroup", kSampleTurretsStopFrame)
                             .Set("turretGroup", {Crc("Turrets")})
                             .Set("activate", {0})});
  return director;
}

}  // namespace

WsWorld SampleTurretsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  // The camera, the controller and the simulation (the ground, then the character) come first.
  WsNode& chase = hall.children[0];
  chase.record.placement.position[0] += kSampleTurretsStart[0];
  chase.record.placement.position[2] += kSampleTurretsStart[1];
  WsNode& physics = hall.children[2];
  WsNode& hero = physics.children[1];
  hero.record.placement.position[0] = kSampleTurretsStart[0];
  hero.record.placement.position[2] = kSampleTurretsStart[1];
  for (int i = 0; i < 4; ++i) physics.children.push_back(Turret(kTurretNames[i], kSampleTurretsX[i], kSampleTurretsRowZ));
  physics.children.push_back(TurretShot());
  hall.children.push_back(TurretGroup());
  hall.children.push_back(Director());
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleTurretsStartWorld() { return SampleStartWorldTowards(kSampleTurretsWorld); }

bool BuildSampleTurretsWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own;
  if (!GatherPackageFolder(dataDir + "/packages/turrets", true, &own, error) || !CompileActorSources(&own, error))
    return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleTurretsWorld, "turrets", SampleTurretsStartWorld(),
                                      SampleTurretsWorld(), std::move(own), out, error);
}

}  // namespace qftools
