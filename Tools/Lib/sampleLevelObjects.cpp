// The sample disc's level objects' level (see sampleLevelObjects.h).
#include "sampleLevelObjects.h"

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

// The pad inputs the controller binds (as the playground's) and the Z trigger for the puff.
constexpr int kStickX = 227, kStickY = 228, kJumpButton = 231, kSpinButton = 232, kButtBounceButton = 239;
constexpr int kSprintButton = 240, kPuffButton = 241;
// The hit types' bits in a class record (type k in bit k).
constexpr unsigned int kMeleeHit = 1u << 0, kPuffHit = 1u << 6, kEnemyGeneralHit = 1u << 14;

/// The controller "Pad": the playground's bindings and the first attack (channel 5), the puff, on Z.
WsNode ObjectsPad() {
  return SamplePadNode({kStickX, kStickY, 0, 0, kJumpButton, kPuffButton, kSpinButton, kButtBounceButton, kSprintButton});
}

/// The playground's main character "Hero" as the puffing kind, at the lane's start facing +z.
WsNode ObjectsHero() {
  WsNode hero = SamplePlaygroundHero();
  hero.record.placement.position[0] = kSampleObjectsLaneX;
  hero.record.placement.position[2] = kSampleObjectsStartZ;
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["controlType"].numbers = {1};  // the puffing character
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  return hero;
}

/// How a still box stands: on its node's origin or about it, colliding or not, with room for queued
/// animations or none.
struct BoxStyle {
  bool onBase = true, solid = true;
  int animQueue = 0;
};

/// A box body of the given size at (x, y, z), showing the actor, still (moved, if at all, by its own
/// class).
WsNode StillBox(const char* name, const char* actor, float x, float y, float z, float sx, float sy, float sz,
                BoxStyle style = BoxStyle()) {
  SimBodyValues still;
  still.moving = 0;
  still.excludeFromSimulation = style.solid ? 0 : 1;
  still.offset[1] = style.onBase ? sy / 2 : 0.0f;
  WorldScript box;
  box.Float(sx).Float(sy).Float(sz).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  prop.animQueueLength = style.animQueue;
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", still, box, prop);
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  n.record.placement.position[2] = z;
  n.record.isStatic = 0;
  return n;
}

/// A plain prop showing the actor at (x, y, z): the masts.
WsNode Scenery(const char* name, const char* actor, float x, float y, float z) {
  WsNode n = SamplePlacedNode("prop", name, x, y, z);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WritePropRecord(n.kindData, prop);
  return n;
}

/// The crate: three stages of one hit each, taking the spin (at most one hit in 0.6 s, so that one
/// spin counts once), its remaining share shown over it as a percentage; destroyed, it leaves the
/// simulation.
WsNode Crate() {
  WsNode crate = StillBox("Crate", "objcrate", kSampleObjectsCrate[0], 0, kSampleObjectsCrate[1], 80, 80, 80);
  Values v;
  v["hitType"].numbers = {(double)kMeleeHit};
  v["removeCollisionWhenDestroyed"].numbers = {1};
  v["showRemainingHits"].numbers = {1};
  v["showAsPercent"].numbers = {1};
  v["hitsMessageOffset"].numbers = {0, 120, 0};
  v["timeBetweenHits"].numbers = {0.6};
  v["reactiveStages"].numbers = {3};
  v["stage1Hits"].numbers = {1};
  v["stage2Hits"].numbers = {1};
  v["stage3Hits"].numbers = {1};
  v["actorAlpha"].numbers = {1.0};
  crate.entityClass = EntityClassRecord(*WsFindEntityClassRow("Reactive Object"), v);
  crate.className = "CPropReactiveObject";
  return crate;
}

/// The button beside the lane: live while the character is within 1.3 m, pressed by a spin then, it
/// disappears and unlocks the door.
WsNode Button() {
  WsNode button = StillBox("Button", "objbutton", kSampleObjectsButton[0], 0, kSampleObjectsButton[1], 40, 70, 40);
  const WsActionList unlock = {WsActionEntry("Unlock Door").Set("door", {Crc("Door")})};
  Values v;
  v["triggerType"].numbers = {3};  // the radius about the button
  v["radius"].numbers = {130};
  v["hitType"].numbers = {(double)kMeleeHit};
  v["removeOnActivation"].numbers = {1};
  v["activateActions"].list = const_cast<WsActionList*>(&unlock);
  v["actorAlpha"].numbers = {1.0};
  button.entityClass = EntityClassRecord(*WsFindEntityClassRow("Interactive Button"), v);
  button.className = "CPropInteractiveButton";
  return button;
}

/// The door across the lane: locked at the start, it opens by distance (3.5 m, no portal) once
/// unlocked. Its body takes no part in the simulation: the panel shows whether it is open.
WsNode Door() {
  BoxStyle style;
  style.solid = false;
  style.animQueue = 4;
  WsNode n = StillBox("Door", "objdoor", kSampleObjectsDoor[0], 0, kSampleObjectsDoor[1], 200, 220, 20, style);
  Values v;
  v["openRange"].numbers = {350};
  v["doorStartsLocked"].numbers = {1};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Smart Door"), v);
  n.className = "CPropSmartDoor";
  return n;
}

/// The hazard: a block sliding to and fro across the lane along "HazardTrack", pausing half a second
/// at each end; a touch hurts the character and knocks it back.
std::vector<WsNode> Hazard() {
  WsNode track = SamplePlacedNode("spline", "HazardTrack", 0, 0, 0);
  WriteSplineRecord(track.kindData, WsStraightSpline({{kSampleObjectsLaneX - 250, 0, kSampleObjectsHazardZ},
                                                      {kSampleObjectsLaneX, 0, kSampleObjectsHazardZ},
                                                      {kSampleObjectsLaneX + 250, 0, kSampleObjectsHazardZ}}));
  // A moving body without gravity, upright: the hazard moves it by its velocity along the track.
  SimBodyValues sliding;
  sliding.mass = 100.0f;
  sliding.gravityMultiplier = 0.0f;
  sliding.rotationMode = 2;
  sliding.offset[1] = 30.0f;
  WorldScript box;
  box.Float(100.0f).Float(60.0f).Float(50.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"objhazard", 0.0f}};
  WsNode hazard = SampleSimBodyNode("SlidingHazard", "SimBodyBox", sliding, box, prop);
  hazard.record.placement.position[0] = kSampleObjectsLaneX - 250;
  hazard.record.placement.position[2] = kSampleObjectsHazardZ;
  hazard.record.isStatic = 0;
  Values v;
  v["initiallyVisible"].numbers = {1};
  v["contactHitType"].numbers = {(double)kEnemyGeneralHit};
  v["damageAmount"].numbers = {1};
  v["knocksPlayerBack"].numbers = {1};
  v["splineHazard"].numbers = {1};
  v["spline"].numbers = {Crc("HazardTrack")};
  v["splineMode"].numbers = {0};  // to and fro
  v["speedOnSpline"].numbers = {250};
  v["disableMotionAtEnd"].numbers = {0};
  v["pauseAtEnd"].numbers = {0.5};
  v["pauseAtStart"].numbers = {0.5};
  v["actorAlpha"].numbers = {1.0};
  hazard.entityClass = EntityClassRecord(*WsFindEntityClassRow("Hazard"), v);
  hazard.className = "CPropHazard";
  return {track, hazard};
}

/// The bounce peg in the lane: a low plate stepping 5 cm down for each of its two butt-bounces.
WsNode Peg() {
  WsNode peg = StillBox("Peg", "objpeg", kSampleObjectsPeg[0], 0, kSampleObjectsPeg[1], 100, 10, 100);
  Values v;
  v["triggerType"].numbers = {0};  // live from the start
  v["maxNoOfHits"].numbers = {2};
  v["moveDownRange"].numbers = {10};
  v["actorAlpha"].numbers = {1.0};
  peg.entityClass = EntityClassRecord(*WsFindEntityClassRow("Interactive Bounce Peg"), v);
  peg.className = "CPropInteractiveBouncePeg";
  return peg;
}

/// The windmill's sails on their mast, turning about z as the puff winds them.
WsNode Windmill() {
  BoxStyle style;
  style.onBase = false;
  WsNode n = StillBox("Windmill", "objwindmill", kSampleObjectsWindmill[0], 150, kSampleObjectsWindmill[1], 180, 180, 12, style);
  Values v;
  v["axisOfRotation"].numbers = {2};
  v["maxRotationSpeed"].numbers = {0.2};
  v["maxPowerGeneration"].numbers = {100};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Windmill"), v);
  n.className = "CPropWindmill";
  return n;
}

/// The fan on its mast: a blowable object spinning about z while it is blown.
WsNode Fan() {
  BoxStyle style;
  style.onBase = false;
  WsNode n = StillBox("Fan", "objfan", kSampleObjectsFan[0], 150, kSampleObjectsFan[1], 120, 120, 10, style);
  Values v;
  v["generatePowerHits"].numbers = {(double)kPuffHit};
  v["powerFromForce"].numbers = {1};
  v["forceToPowerRatio"].numbers = {0.05};
  v["maxPowerGeneration"].numbers = {100};
  v["powerReductionType"].numbers = {1};  // gradual
  v["reductionRate"].numbers = {0.7};
  v["rotates"].numbers = {1};
  v["axisOfRotation"].numbers = {2};
  v["clockwise"].numbers = {1};
  v["maxRotationSpeed"].numbers = {0.3};
  v["powerToSpinRatio"].numbers = {0.5};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Blowable Object"), v);
  n.className = "CPropBlowableObject";
  return n;
}

}  // namespace

WsWorld SampleObjectsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), ObjectsHero(), Crate(), Button(), Door(), Peg(), Windmill(), Fan()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  std::vector<WsNode> hazard = Hazard();
  hall.children.push_back(hazard[0]);
  physics.children.push_back(hazard[1]);
  WsNode chase = SamplePlaygroundCamera();
  chase.record.placement.position[0] += kSampleObjectsLaneX;
  chase.record.placement.position[2] += kSampleObjectsStartZ;
  hall.children.insert(hall.children.begin(), {chase, ObjectsPad(), physics});
  hall.children.push_back(Scenery("WindmillMast", "objmast", kSampleObjectsWindmill[0], 0, kSampleObjectsWindmill[1] + 10));
  hall.children.push_back(Scenery("FanMast", "objmast", kSampleObjectsFan[0], 0, kSampleObjectsFan[1] + 10));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleObjectsStartWorld() { return SampleStartWorldTowards(kSampleObjectsWorld); }

bool BuildSampleObjectsWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own;
  if (!GatherPackageFolder(dataDir + "/packages/objects", true, &own, error) || !CompileActorSources(&own, error))
    return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleObjectsWorld, "objects", SampleObjectsStartWorld(),
                                      SampleObjectsWorld(), std::move(own), out, error);
}

}  // namespace qftools
