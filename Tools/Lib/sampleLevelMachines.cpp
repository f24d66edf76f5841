// The sample disc's machines level (see sampleLevelMachines.h).
#include "sampleLevelMachines.h"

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

/// A still box body `name` of the size given showing `actor`, its node at `at` and the box's centre
/// `centreY` above it; no class yet.
WsNode StillBox(const char* name, const char* actor, const float* at, float sx, float sy, float sz, float centreY) {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = centreY;
  WorldScript box;
  box.Float(sx).Float(sy).Float(sz).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", still, box, prop);
  for (int k = 0; k < 3; ++k) n.record.placement.position[k] = at[k];
  n.record.isStatic = 0;
  return n;
}

/// The main character "Hero" as the playground's, at the start of the lane, facing +z.
WsNode MachinesHero() {
  WsNode hero = SamplePlaygroundHero();
  for (int k = 0; k < 3; ++k) hero.record.placement.position[k] = kSampleMachinesStart[k];
  return hero;
}

/// The winch "Winch", its gate "Gate" and the flag "Flag" the gate's completion shows, on the
/// simulation; the operator box "WinchBox" and its activation point "WinchHandle" on the room. The
/// stick turned round and round winds the winch, which raises the gate 1.2 m at a fiftieth of the way
/// a sixtieth at full speed; at the top the gate locks, then the winch.
void AddWinch(WsNode& hall, WsNode& physics) {
  WsNode gate = StillBox("Gate", "gate", kSampleMachinesGate, 120.0f, 100.0f, 20.0f, 50.0f);
  const WsActionList raised = {WsActionEntry("faShowNode").Set("nodeName", {Crc("Flag")}).Set("visible", {1})};
  Values g;
  g["movementControlled"].numbers = {1};
  g["motionVector"].numbers = {0, 120, 0};
  g["movementSpeed"].numbers = {0.02};
  g["movementLerp"].numbers = {1.0};
  g["lockAtEnd"].numbers = {1};
  g["completionActions"].list = const_cast<WsActionList*>(&raised);
  g["actorAlpha"].numbers = {1.0};
  gate.entityClass = EntityClassRecord(*WsFindEntityClassRow("Motion Controlled Object"), g);
  gate.className = "CPropMotionControlledObject";

  WsNode winch = StillBox("Winch", "winch", kSampleMachinesWinch, 50.0f, 60.0f, 50.0f, 30.0f);
  Values w;
  w["movableObject1"].numbers = {Crc("Gate")};
  w["lockAtEnd"].numbers = {1};
  w["actorAlpha"].numbers = {1.0};
  winch.entityClass = EntityClassRecord(*WsFindEntityClassRow("Object Mover"), w);
  winch.className = "CPropObjectMover";

  WsNode flag = StillBox("Flag", "flag", kSampleMachinesFlag, 10.0f, 160.0f, 10.0f, 80.0f);
  flag.record.visible = 0;
  Values f;
  f["actorAlpha"].numbers = {1.0};
  flag.entityClass = EntityClassRecord(*WsFindEntityClassRow("Game Object"), f);
  flag.className = "CPropGameObject";
  physics.children.push_back(gate);
  physics.children.push_back(winch);
  physics.children.push_back(flag);

  // The box reaches from just short of the winch to just short of the start.
  const float* c = kSampleMachinesOperatorBox;
  WsNode box = SamplePlacedNode("trigger_box", "WinchBox", c[0], c[1], c[2]);
  const float lo[3] = {-90, -20, -120}, hi[3] = {90, 200, 120};
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  Values b;
  b["initiallyActive"].numbers = {1};
  b["type"].numbers = {2};  // the operator kind (the record carries every field)
  b["objectMover"].numbers = {Crc("Winch")};
  b["activationPosition"].numbers = {Crc("WinchHandle")};
  box.entityClass = EntityClassRecord(*WsFindEntityClassRow("Trigger Box Operator"), b);
  box.className = "CTriggerBoxOperator";
  // 75 cm from the winch's middle, facing it (-x; a character faces along its own -z).
  WsNode handle = SamplePlacedNode("refpoint", "WinchHandle", kSampleMachinesWinch[0] + 75.0f, 0.0f, kSampleMachinesWinch[2]);
  handle.record.placement.orientation[1] = -0.70710678f;
  handle.record.placement.orientation[3] = 0.70710678f;
  hall.children.push_back(box);
  hall.children.push_back(handle);
}

/// The breakable crate "Crate" ahead of the start: a destructible prop that the spin's melee hits
/// break in a tenth of a spin's hits, taking its collision with it.
WsNode BreakableCrate() {
  WsNode crate = StillBox("Crate", "crate", kSampleMachinesCrate, 60.0f, 60.0f, 60.0f, 0.0f);
  Values v;
  v["hitType"].numbers = {(double)(1u << 0)};  // the player's melee (hit type k in bit k)
  v["removeCollisionWhenDestroyed"].numbers = {1};
  v["reactiveStages"].numbers = {1};
  v["stage1Hits"].numbers = {10};
  v["actorAlpha"].numbers = {1.0};
  crate.entityClass = EntityClassRecord(*WsFindEntityClassRow("Prop Destructable Object"), v);
  crate.className = "CPropDestructionObject";
  return crate;
}

/// The test enemy "Dummy" along the lane: a patrolling enemy of the main character's size standing
/// idle (no patrol), bounded by the patch "DummyArea" round its feet and with too short a reach to
/// attack; one hit ends it, and a touch rebounds the character unhurt.
void AddEnemy(WsNode& hall, WsNode& physics) {
  const float* at = kSampleMachinesEnemy;
  WsNode area = SamplePlacedNode("navmesh", "DummyArea", 0, 0, 0);
  WriteNavMeshRecord(area.kindData, NavMeshGrid(2, 2, 150, at[0] - 150, at[2] - 150));
  area.record.isStatic = 0;  // updated each frame: it tells whether the player stands on it
  const float areaBounds[6] = {at[0] - 150, -50, at[2] - 150, at[0] + 150, 50, at[2] + 150};
  area.record.customBoundingBox = 1;
  for (int i = 0; i < 6; ++i) area.record.bounds[i] = areaBounds[i];
  hall.children.push_back(area);
  WsNode enemy = SampleCapsuleEnemyNode("Dummy", at[0], at[1], at[2]);
  Values values;
  values["hitpoints"].numbers = {1};
  values["attackRange"].numbers = {20};
  values["boundingAreaNavmesh"].numbers = {Crc("DummyArea")};
  values["patrolStyle"].numbers = {0};  // none: it stands idle
  values["priorityPoints"].numbers = {5};
  values["numberOfPickups"].numbers = {0};
  values["contactReboundStyle"].numbers = {1};  // any touch rebounds, unhurt
  values["actorAlpha"].numbers = {1.0};
  enemy.entityClass = EntityClassRecord(*WsFindEntityClassRow("Patrolling Enemy"), values);
  enemy.className = "CPropPatrollingEnemy";
  physics.children.push_back(enemy);
}

}  // namespace

WsWorld SampleMachinesWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), MachinesHero(), BreakableCrate()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  WsNode chase = SamplePlaygroundCamera();
  for (int k = 0; k < 3; ++k) chase.record.placement.position[k] += kSampleMachinesStart[k];
  hall.children = {chase, SamplePlaygroundPad()};
  AddWinch(hall, physics);
  AddEnemy(hall, physics);
  hall.children.insert(hall.children.begin() + 2, physics);
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleMachinesStartWorld() { return SampleStartWorldTowards(kSampleMachinesWorld); }

bool BuildSampleMachinesWorldPackages(const std::string& path, const std::string& dataDir,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own;
  if (!GatherPackageFolder(dataDir + "/packages/machines", true, &own, error) || !CompileActorSources(&own, error))
    return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleMachinesWorld, "machines", SampleMachinesStartWorld(),
                                      SampleMachinesWorld(), own, out, error);
}

}  // namespace qftools
