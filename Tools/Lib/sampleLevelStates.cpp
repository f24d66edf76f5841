// The sample disc's states level (see sampleLevelStates.h).
#include "sampleLevelStates.h"

#include <map>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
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

// The pad inputs the controller binds (as the playground's) and the Z trigger for the first attack.
constexpr int kStickX = 227, kStickY = 228, kJumpButton = 231, kSpinButton = 232, kButtBounceButton = 239;
constexpr int kSprintButton = 240, kPuffButton = 241;

/// The controller "Pad": the playground's bindings and the first attack (channel 5) on Z.
WsNode StatesPad() {
  return SamplePadNode({kStickX, kStickY, 0, 0, kJumpButton, kPuffButton, kSpinButton, kButtBounceButton, kSprintButton});
}

/// The playground's main character "Hero", as the puffing kind.
WsNode StatesHero() {
  WsNode hero = SamplePlaygroundHero();
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["controlType"].numbers = {1};  // the puffing character
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  return hero;
}

/// The crate: a moving box on the ground ahead of the start, a blowable object that the puff spins
/// and, once it has had its fill, sends gliding off along "CrateAway", away to the right.
std::vector<WsNode> Crate() {
  WsNode away = SamplePlacedNode("spline", "CrateAway", 0, 0, 0);
  WriteSplineRecord(away.kindData, WsStraightSpline({{kSampleStatesCrate[0], 30, kSampleStatesCrate[1]},
                                                     {kSampleStatesCrate[0] + 150, 30, kSampleStatesCrate[1] + 300},
                                                     {kSampleStatesCrate[0] + 300, 30, kSampleStatesCrate[1] + 600}}));
  // "CrateCarrier" keeps the crate on the spline by the spline's timer, paused (at the crate's place)
  // until the crate has had its fill and starts it.
  away.record.isStatic = 0;
  away.record.timerActive = 0;
  WsNode carrier = SamplePlacedNode("refpoint", "CrateCarrier", 0, 0, 0);
  GiveActions(carrier, {SampleTimedEntry("faFollowSpline", 0, true)
                         .Set("spline", {Crc("CrateAway")})
                         .Set("node", {Crc("Crate")})
                         .Set("evalMode", {0})
                         .Set("loopMode", {0})
                         .Set("trackingSpeed", {18000})});  // 5 units a frame
  SimBodyValues body;
  body.moving = 0;  // carried by its spline, not by the simulation
  WorldScript box;
  box.Float(60.0f).Float(60.0f).Float(60.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"crate", 0.0f}};
  WsNode crate = SampleSimBodyNode("Crate", "SimBodyBox", body, box, prop);
  crate.record.placement.position[0] = kSampleStatesCrate[0];
  crate.record.placement.position[1] = 30.0f;
  crate.record.placement.position[2] = kSampleStatesCrate[1];
  crate.record.isStatic = 0;
  const WsActionList blownAway = {WsActionEntry("faPauseNodeTimer").Set("node", {Crc("CrateAway")}).Set("pause", {0})};
  Values v;
  v["generatePowerHits"].numbers = {(double)(1u << 6)};  // the puff (hit type 6; the record holds type k in bit k)
  v["powerFromForce"].numbers = {1};
  v["forceToPowerRatio"].numbers = {0.05};
  v["maxPowerGeneration"].numbers = {100};
  v["powerReductionType"].numbers = {1};  // gradual
  v["reductionRate"].numbers = {0.7};
  v["rotates"].numbers = {1};
  v["axisOfRotation"].numbers = {1};  // about y
  v["clockwise"].numbers = {1};
  v["maxRotationSpeed"].numbers = {0.3};
  v["powerToSpinRatio"].numbers = {0.5};
  v["maxPowerActions"].list = const_cast<WsActionList*>(&blownAway);
  v["actorAlpha"].numbers = {1.0};
  crate.entityClass = EntityClassRecord(*WsFindEntityClassRow("Blowable Object"), v);
  crate.className = "CPropBlowableObject";
  return {away, carrier, crate};
}

/// The enemy "Guard": a patrolling enemy bouncing along "GuardRoute" on the ground left of the start,
/// bounded by "GuardArea" (the patch it walks in); any touch hurts the character.
void AddGuard(WsNode& hall, WsNode& physics) {
  WsNode route = SamplePlacedNode("spline", "GuardRoute", 0, 0, 0);
  WriteSplineRecord(route.kindData,
                    WsStraightSpline({{kSampleStatesEnemyX - 130, 0, kSampleStatesEnemyZ}, {kSampleStatesEnemyX, 0, kSampleStatesEnemyZ},
                                      {kSampleStatesEnemyX + 130, 0, kSampleStatesEnemyZ}}));
  WsNode area = SamplePlacedNode("navmesh", "GuardArea", 0, 0, 0);
  WriteNavMeshRecord(area.kindData, NavMeshGrid(2, 3, 150, kSampleStatesEnemyX - 150, -225));
  area.record.isStatic = 0;  // updated each frame: it tells whether the player stands on it
  const float areaBounds[6] = {kSampleStatesEnemyX - 150, -50, -225, kSampleStatesEnemyX + 150, 50, 225};
  area.record.customBoundingBox = 1;
  for (int i = 0; i < 6; ++i) area.record.bounds[i] = areaBounds[i];
  hall.children.push_back(route);
  hall.children.push_back(area);
  WsNode enemy = SampleCapsuleEnemyNode("Guard", kSampleStatesEnemyX - 130, 0.0f, kSampleStatesEnemyZ);
  Values values;
  values["hitpoints"].numbers = {2};
  values["attackRange"].numbers = {20};  // it never turns to attack: it walks its route into whatever stands there
  values["boundingAreaNavmesh"].numbers = {Crc("GuardArea")};
  values["patrolStyle"].numbers = {2};  // bouncing along the spline
  values["patrolSpline"].numbers = {Crc("GuardRoute")};
  values["navMesh"].numbers = {Crc("GuardArea")};
  values["patrolVelocity"].numbers = {2};
  values["attackVelocity"].numbers = {3};
  values["priorityPoints"].numbers = {5};
  values["numberOfPickups"].numbers = {0};
  values["contactReboundStyle"].numbers = {3};  // any touch rebounds and hurts
  values["actorAlpha"].numbers = {1.0};
  enemy.entityClass = EntityClassRecord(*WsFindEntityClassRow("Patrolling Enemy"), values);
  enemy.className = "CPropPatrollingEnemy";
  physics.children.push_back(enemy);
}

/// The teleport: a box on the ground right of the start, whose condition (once) fades the character
/// out, puts it at "TeleportTarget" on the step and fades it in again.
std::vector<WsNode> Teleport() {
  WsNode box = SamplePlacedNode("trigger_box", "TeleportBox", kSampleStatesTeleport[0], 0, kSampleStatesTeleport[1]);
  const float lo[3] = {-250, -20, -250}, hi[3] = {250, 200, 250};
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  WsNode target = SamplePlacedNode("refpoint", "TeleportTarget", kSampleStatesTarget[0], kSampleStatesTarget[1],
                                   kSampleStatesTarget[2]);
  target.record.placement.orientation[1] = 1.0f;  // facing +z, as the character walked
  target.record.placement.orientation[3] = 0.0f;
  target.className = "CRefPointSpawn";
  WsNode onBox = SamplePlacedNode("condition", "OnTeleportBox", 0, 0, 0);
  ConditionRecordDesc condition;
  condition.fireType = 1;  // once
  WsOperand inside = WsCondition("ffInTriggerZone");
  inside.values["node"].numbers = {Crc("Hero")};
  inside.values["trigger"].numbers = {Crc("TeleportBox")};
  condition.expression.operands = {inside};
  condition.thenActions = {WsActionEntry("TeleportFadePlayer")
                               .Set("targetPoint", {Crc("TeleportTarget")})
                               .Set("fadeTime", {0.5})
                               .Set("countdownStart", {0})
                               .Set("optionalCamera", {0})};
  WriteConditionRecord(onBox.kindData, condition);
  return {box, target, onBox};
}

}  // namespace

WsWorld SampleStatesWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), StatesHero()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  std::vector<WsNode> crate = Crate();
  hall.children.push_back(crate[0]);
  hall.children.push_back(crate[1]);
  physics.children.push_back(crate[2]);
  AddGuard(hall, physics);
  hall.children.insert(hall.children.begin(), {SamplePlaygroundCamera(), StatesPad(), physics});
  for (WsNode& n : Teleport()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleStatesStartWorld() { return SampleStartWorldTowards(kSampleStatesWorld); }

bool BuildSampleStatesWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> scenery;
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &scenery, error) ||
      !GatherPackageFolder(dataDir + "/packages/states", true, &scenery, error) ||
      !CompileCollisionMeshSources(&scenery, error) || !CompileActorSources(&scenery, error))
    return false;
  SampleWorldPackage level;
  level.name = kSampleStatesWorld;
  level.image = BuildPackage(kSampleStatesWorld, scenery, PackageOptions(), error);
  if (level.image.empty()) return false;
  out->push_back(std::move(level));
  return AddWorldScriptPackage(prefix + "states_vwtm", "states", SampleStatesStartWorld(), out, error) &&
         AddWorldScriptPackage(std::string(kSampleStatesWorld) + "_vwtm", kSampleStatesWorld, SampleStatesWorld(), out, error);
}

}  // namespace qftools
