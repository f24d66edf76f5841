// The sample disc's level objects' level (see sampleLevelObjects.h).
#include "sampleLevelObjects.h"

#include <map>

#include "actorWriter.h"
#include "overlayKindClassWriter.h"
#include "packageFolder.h"
#include "sampleLevelWorlds.h"
#include "textureWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEffects.h"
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

/// The crate: a destruction object taking 60 hits, its remaining share shown over it as a percentage,
/// its face showing the damage texture (a frame for each third taken). A spin sweeps it on every
/// frame its reach overlaps the crate (some 26 frames from beside the lane), so that the third spin
/// breaks it; destroyed, it leaves the simulation and disappears.
WsNode Crate() {
  WsNode crate = StillBox("Crate", "objcrate", kSampleObjectsCrate[0], 0, kSampleObjectsCrate[1], 80, 80, 80);
  Values v;
  v["hitType"].numbers = {(double)kMeleeHit};
  v["removeCollisionWhenDestroyed"].numbers = {1};
  v["showRemainingHits"].numbers = {1};
  v["showAsPercent"].numbers = {1};
  v["hitsMessageOffset"].numbers = {0, 120, 0};
  v["swayMaxHits"].numbers = {3};
  v["swayTime"].numbers = {0.25};
  v["reactiveStages"].numbers = {1};
  v["stage1Hits"].numbers = {60};
  v["stage1Mesh"].numbers = {Crc("objcrate"), 4};  // the actor's mesh, in the level's package
  v["actorAlpha"].numbers = {1.0};
  crate.entityClass = EntityClassRecord(*WsFindEntityClassRow("Prop Destructable Object"), v);
  crate.className = "CPropDestructionObject";
  return crate;
}

/// The level's floating texts, "Floating Hit Strings": two texts the message manager hands out in
/// turn, rising over what they are shown for.
WsNode FloatingHitStrings() {
  WsNode set;
  set.keyword = "overlayset";
  set.name = "Floating Hit Strings";
  set.record.isStatic = 0;
  OverlaySetRecordDesc box;
  box.size[0] = 300.0f;
  box.size[1] = 40.0f;
  WriteOverlaySetRecord(set.kindData, box);
  for (const char* name : {"FloatingHit1", "FloatingHit2"}) {
    WsNode text;
    text.keyword = "stringoverlay";
    text.name = name;
    text.className = "COverlayFloatingText";
    text.record.isStatic = 0;
    text.record.visible = 0;
    OverlayRecordDesc size;
    size.size[0] = 200.0f;
    size.size[1] = 24.0f;
    WriteOverlayRecord(text.kindData, size);
    StringOverlayRecordDesc look;
    look.colour[0] = 255, look.colour[1] = 240, look.colour[2] = 120, look.colour[3] = 127;  // halved when shown
    look.horzFormat = 1;
    look.vertFormat = 1;
    look.hasShadow = 1;
    look.preallocate = 1;
    look.maxStringLength = 16;
    look.font = "pausefont";
    look.fontDeployLocation = 4;  // any package: the pause menu's world keeps it
    look.stringTable = "quillfinsavetext";
    look.stringTableDeployLocation = 4;
    look.key = "NONE";  // the message manager sets every text
    WriteStringOverlayRecord(text.kindData, look);
    text.entityClass = OverlayKindRecord(OverlayKind::FloatingText, FloatingTextValues(1.5f, 2.0f, 0.0f, 40.0f));
    set.children.push_back(text);
  }
  return set;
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

/// The door across the lane: locked at the start, it opens by distance (6 m, no portal, so that it
/// stays open while the chase camera passes) once unlocked. Its body takes no part in the simulation: the panel shows whether it is open.
WsNode Door() {
  BoxStyle style;
  style.solid = false;
  style.animQueue = 4;
  WsNode n = StillBox("Door", "objdoor", kSampleObjectsDoor[0], 0, kSampleObjectsDoor[1], 200, 220, 20, style);
  Values v;
  v["openRange"].numbers = {600};
  v["doorStartsLocked"].numbers = {1};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Smart Door"), v);
  n.className = "CPropSmartDoor";
  return n;
}

/// The hazard: a block sliding to and fro across the lane along "HazardTrack", pausing half a second
/// at its start and 1.9 s at its far end (so that it is away from the lane as the character first
/// crosses it); a touch, a sphere about the block meeting the character, hurts the character and
/// knocks it away, and the hazard carries on.
std::vector<WsNode> Hazard() {
  WsNode track = SamplePlacedNode("spline", "HazardTrack", 0, 0, 0);
  WriteSplineRecord(track.kindData, WsStraightSpline({{kSampleObjectsLaneX - 250, 0, kSampleObjectsHazardZ},
                                                      {kSampleObjectsLaneX, 0, kSampleObjectsHazardZ},
                                                      {kSampleObjectsLaneX + 250, 0, kSampleObjectsHazardZ}}));
  // A simulation object without a body: the hazard carries the node along the track by its velocity
  // and finds the character within a sphere about its block.
  WsNode hazard = SamplePlacedNode("simulation_object", "SlidingHazard", 0, 0, 0);
  SimObjectRecordDesc record;
  record.prop.lods = {{"objhazard", 0.0f}};
  WriteSimObjectRecord(hazard.kindData, record);
  hazard.record.placement.position[0] = kSampleObjectsLaneX - 250;
  hazard.record.placement.position[2] = kSampleObjectsHazardZ;
  hazard.record.isStatic = 0;
  Values v;
  v["initiallyActive"].numbers = {1};
  v["initiallyVisible"].numbers = {1};
  v["startsHazardous"].numbers = {1};
  v["removeCollisions"].numbers = {1};
  v["startFollowingSpline"].numbers = {1};
  v["targetContactAnim"].numbers = {-2};
  v["contactHitType"].numbers = {(double)kEnemyGeneralHit};
  v["target"].numbers = {Crc("Hero")};
  v["useHazardSphere"].numbers = {1};
  v["hazardSphere"].numbers = {80};
  v["hazardSphereOnNode"].numbers = {Crc("objhazard"), Crc("objhazard")};  // the actor, and its node
  v["hazardSphereOffset"].numbers = {0, 30, 0};
  v["damageAmount"].numbers = {1};
  v["knocksPlayerBack"].numbers = {1};
  v["splineHazard"].numbers = {1};
  v["spline"].numbers = {Crc("HazardTrack")};
  v["splineMode"].numbers = {0};  // to and fro
  v["speedOnSpline"].numbers = {250};
  v["disableMotionAtEnd"].numbers = {0};
  v["pauseAtEnd"].numbers = {1.9};
  v["resetOnContact"].numbers = {1};  // it carries on along its track after a touch
  v["pauseAtStart"].numbers = {0.5};
  v["actorAlpha"].numbers = {1.0};
  hazard.entityClass = EntityClassRecord(*WsFindEntityClassRow("Hazard"), v);
  hazard.className = "CPropHazard";
  return {track, hazard};
}

/// The pylon's arc in the level's scale: three sections of blue-white tendrils and small sparks,
/// ending on its attachedTo node (it looks for no conductor of its own).
std::map<std::string, WsFieldValue> PylonArcTuning() {
  std::map<std::string, WsFieldValue> v = SampleElectricArcValues(4, 30, 5, 8, {50, 70, 127, 110}, {100, 110, 127, 127});
  v["attachedTo"].numbers = {Crc("PylonArcEnd")};
  return v;
}

/// The pylon beside the lane and its arc across it to the post on the other side, at the height of
/// the character's chest: it hurts only a character that carries the current (whose conductor the
/// arc ends on), so the character walks through the arc unharmed. The pylon is a hazard without a
/// body; its arcs are switched on as it resets.
std::vector<WsNode> Pylon() {
  const float x0 = kSampleObjectsPylon[0], x1 = kSampleObjectsLaneX + (kSampleObjectsLaneX - x0), z = kSampleObjectsPylon[1];
  WsNode pylon = SamplePlacedNode("simulation_object", "Pylon", x0, 0, z);
  SimObjectRecordDesc record;
  record.prop.lods = {{"objpylon", 0.0f}};
  WriteSimObjectRecord(pylon.kindData, record);
  pylon.record.isStatic = 0;
  Values v;
  v["initiallyActive"].numbers = {1};
  v["initiallyVisible"].numbers = {1};
  v["startsHazardous"].numbers = {1};
  v["target"].numbers = {Crc("Hero")};
  v["targetContactAnim"].numbers = {-2};
  v["damageAmount"].numbers = {1};
  v["resetOnContact"].numbers = {1};
  v["electricEffect1"].numbers = {Crc("PylonArc")};
  v["actorAlpha"].numbers = {1.0};
  pylon.entityClass = EntityClassRecord(*WsFindEntityClassRow("Pylon Hazard"), v);
  pylon.className = "CPropPylonEffectHazard";

  WsNode arc = SamplePlacedNode("effect", "PylonArc", x0 + 10, 138, z);
  arc.className = "CFxElectric";
  arc.entityClass = EntityClassRecord(*WsFindEntityClassRow("Electric Effect"), PylonArcTuning());
  arc.record.enabled = 0;  // switched on by the pylon
  arc.record.visible = 0;
  arc.record.isStatic = 0;
  EffectRecordDesc effect;
  effect.neverEnding = 1;
  effect.duration = 0.0f;
  WriteEffectRecord(arc.kindData, effect);
  return {pylon, arc, SamplePlacedNode("refpoint", "PylonArcEnd", x1 - 10, 138, z), Scenery("PylonPost", "objpylon", x1, 0, z)};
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
  v["operatorAction"].numbers = {4};  // blown
  v["operateOnLeft"].numbers = {1};
  v["operateOnRight"].numbers = {1};
  v["operateOnUp"].numbers = {1};
  v["operateOnDown"].numbers = {1};
  v["operationSpeed"].numbers = {0.02};
  v["distance"].numbers = {51.05};
  v["maxPowerGeneration"].numbers = {100};
  v["powerReductionType"].numbers = {1};  // gradual
  v["reductionRate"].numbers = {0.05};
  v["operationToPowerRatio"].numbers = {0.03};
  v["axisOfRotation"].numbers = {2};
  v["clockwise"].numbers = {1};
  v["maxRotationSpeed"].numbers = {0.2};
  v["dropOffRatio"].numbers = {0.02};
  v["inputForceToSpeedRatio"].numbers = {0.001};
  v["speedToOperationRatio"].numbers = {0.005};
  v["rotationSpeedToMatchSound"].numbers = {0.2};
  v["maxSemitoneShift"].numbers = {18};
  v["minSemitoneShift"].numbers = {-18};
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
  std::vector<WsNode> pylon = Pylon();
  physics.children.push_back(pylon[0]);
  hall.children.insert(hall.children.end(), pylon.begin() + 1, pylon.end());
  WsNode chase = SamplePlaygroundCamera();
  chase.record.placement.position[0] += kSampleObjectsLaneX;
  chase.record.placement.position[2] += kSampleObjectsStartZ;
  hall.children.insert(hall.children.begin(), {chase, ObjectsPad(), physics});
  hall.children.push_back(Scenery("WindmillMast", "objmast", kSampleObjectsWindmill[0], 0, kSampleObjectsWindmill[1] + 10));
  hall.children.push_back(Scenery("FanMast", "objmast", kSampleObjectsFan[0], 0, kSampleObjectsFan[1] + 10));
  main.nodes = {hall, FloatingHitStrings()};
  w.sectors = {main};
  return w;
}

WsWorld SampleObjectsStartWorld() { return SampleStartWorldTowards(kSampleObjectsWorld); }

bool BuildSampleObjectsWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own;
  const std::string folder = dataDir + "/packages/objects";
  if (!GatherPackageFolder(folder, true, &own, error) || !CompileTextureSources(folder, &own, error) ||
      !CompileActorSources(&own, error))
    return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleObjectsWorld, "objects", SampleObjectsStartWorld(),
                                      SampleObjectsWorld(), std::move(own), out, error);
}

}  // namespace qftools
