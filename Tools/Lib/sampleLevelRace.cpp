// The sample disc's race (see sampleLevelRace.h).
#include "sampleLevelRace.h"

#include <ctype.h>
#include <math.h>

#include <map>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleFrontEndWorldWriter.h"
#include "sampleLevelWorlds.h"
#include "sampleWriter.h"
#include "sectorClassWriter.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr int kDrivingGameType = 2;
constexpr int kKnots = 16;
constexpr float kPi = 3.14159265f;
// The ground's half width: far beyond the ring, so that the car never leaves it.
constexpr float kGroundHalf = 15000.0f;

/// The start's angle on the ring (from +x towards +z, about the centre).
float StartAngle() { return atan2f(-kSampleRaceCentre[2], -kSampleRaceCentre[0]); }

/// The point the angle (radians) along the track from the start on a ring of the radius round the
/// track's centre, and its angle about the centre.
std::vector<float> OnRing(float along, float radius) {
  const float a = StartAngle() - along;
  return {kSampleRaceCentre[0] + radius * cosf(a), 0.0f, kSampleRaceCentre[2] + radius * sinf(a)};
}

/// A ring of knots; a closed one repeats the first at the end, for what travels along its segments.
/// The wrong-way tracker steps from the last knot to the first by itself and takes every knot for a
/// place of its own, so the track it follows has each knot once.
WsNode Ring(const char* name, float radius, bool closed) {
  std::vector<std::vector<float>> knots;
  for (int i = 0; i < kKnots + (closed ? 1 : 0); ++i) knots.push_back(OnRing(2.0f * kPi * (float)(i % kKnots) / kKnots, radius));
  WsNode ring = SamplePlacedNode("spline", name, 0, 0, 0);
  ring.className = "CSplineManager";
  ring.entityClass = EntityClassRecord(*WsFindEntityClassRow("Spline Manager"), {});
  ring.record.isStatic = 0;
  WriteSplineRecord(ring.kindData, WsStraightSpline(knots));
  return ring;
}

/// The ground: a still body of the collision mesh "racemesh" (a flat square at y 0) showing the
/// playground's ground where the race starts.
WsNode Ground() {
  SimBodyValues still;
  still.moving = 0;
  PropRecordDesc prop;
  prop.lods = {{"ground", 0.0f}};
  prop.collision = "racemesh";
  return SampleSimBodyNode("Ground", "SimBodyMesh", still, WorldScript(), prop);
}

std::string GroundMeshSource() {
  const float h = kGroundHalf;
  char text[256];
  snprintf(text, sizeof text, "layout tree\ntri %g 0 %g  %g 0 %g  %g 0 %g  0 0x50\ntri %g 0 %g  %g 0 %g  %g 0 %g  0 0x60\n",
           -h, -h, -h, h, h, h, -h, -h, h, h, h, -h);
  return text;
}

/// The car: the playground's main character on the ring's start, facing +z (along the track), racing
/// as the car; its vehicle is the reference point "Car" it carries, which the camera follows.
WsNode Hero() {
  WsNode hero = SamplePlaygroundHero();
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["racingVehicle"].numbers = {Crc("Car")};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  WsNode car = SamplePlacedNode("refpoint", "Car", 0, 0, 0);
  car.record.isStatic = 0;
  car.record.attached = 1;  // carried by the character, turning with it
  car.record.attachParent = "Hero";
  hero.children = {car};
  return hero;
}

/// The rival: a body of the car's size showing its actor, on its own ring just inside the track,
/// leading the car by a quarter of the ring at most.
WsNode Rival() {
  SimBodyValues body;
  body.offset[1] = 35.0f;
  body.rotationMode = 2;
  WorldScript capsule;
  capsule.Float(35.0f).Float(100.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"hero", 0.0f}};
  prop.animQueueLength = 4;
  WsNode rival = SampleSimBodyNode("Rival", "SimBodyCapsule", body, capsule, prop);
  const std::vector<float> start = OnRing(0.0f, kSampleRaceRadius - 400.0f);
  for (int k = 0; k < 3; ++k) rival.record.placement.position[k] = start[k];
  rival.record.isStatic = 0;
  Values values;
  values["travelSpline"].numbers = {Crc("RivalLine")};
  values["desiredDistance"].numbers = {4000};
  values["maximumVelocity"].numbers = {60};
  values["minimumVelocity"].numbers = {20};
  values["actorAlpha"].numbers = {1.0};
  rival.entityClass = EntityClassRecord(*WsFindEntityClassRow("Driving Opponent"), values);
  rival.className = "CPropDrivingOpponent";
  return rival;
}

/// The speed-up pad: a flat still box on the track an eighth of the way round.
WsNode Pad() {
  SimBodyValues still;
  still.moving = 0;
  WorldScript box;
  box.Float(300.0f).Float(10.0f).Float(300.0f).Int(0).Int(0);
  PropRecordDesc prop;
  WsNode pad = SampleSimBodyNode("Pad Boost", "SimBodyBox", still, box, prop);
  const std::vector<float> at = OnRing(kPi / 4.0f, kSampleRaceRadius);
  for (int k = 0; k < 3; ++k) pad.record.placement.position[k] = at[k];
  pad.record.placement.position[1] = -4.0f;  // its top a centimetre over the ground: driven over, not into
  pad.record.isStatic = 0;
  Values values;
  values["maxVelocityRaise"].numbers = {1.3};
  values["accelRaise"].numbers = {1.3};
  values["duration"].numbers = {2.0};
  pad.entityClass = EntityClassRecord(*WsFindEntityClassRow("Driving Speedup Pad"), values);
  pad.className = "CPropDrivingSpeedupPad";
  return pad;
}

/// A checkpoint: a tall plane across the track at the angle, as wide as the ring's radius (so that it
/// is crossed once a lap), and the condition that reaches the checkpoint when the car crosses it
/// either way (the race clock tells the ways apart).
std::vector<WsNode> Checkpoint(const char* name, float angle, int index, int final) {
  const std::vector<float> at = OnRing(angle, kSampleRaceRadius);
  WsNode plane = SamplePlacedNode("trigger_plane", name, at[0], 0.0f, at[2]);
  // The plane's normal along the track (its local z), its width (local x) along the ring's radius: the
  // engine's matrices take row vectors, so the turn about y is written the other way round.
  const float half = (StartAngle() - angle) * 0.5f;
  plane.record.placement.orientation[1] = sinf(half);
  plane.record.placement.orientation[3] = cosf(half);
  WriteTriggerPlaneRecord(plane.kindData, kSampleRaceRadius, 1000.0f, 1);
  const std::string conditionName = std::string("On") + name;
  WsNode on = SamplePlacedNode("condition", conditionName.c_str(), 0, 0, 0);
  ConditionRecordDesc condition;
  const WsOperand crossed = WsCrossedTriggerPlane("Hero", name, 2);
  condition.expression.operands = {crossed};
  condition.thenActions = {WsActionEntry("DrivingReachCheckpoint")
                               .Set("timeBonus", {5.0})
                               .Set("savePosition", {0})
                               .Set("checkPointIndex", {(double)index})
                               .Set("finalCheckpoint", {(double)final})};
  WriteConditionRecord(on.kindData, condition);
  return {plane, on};
}

/// The race's end: once the lap after the last has begun, the race is over; its last message stays
/// kSampleRaceResultFrames frames, then the level ends through the level-one loading transition into
/// the next level in the game's order, the first playable level.
WsNode RaceEnd() {
  WsNode end = SamplePlacedNode("condition", "RaceEnd", 0, 0, 0);
  ConditionRecordDesc condition;
  condition.fireType = 1;  // once
  WsOperand lap = WsCondition("CompareLapNumber");
  lap.values["compareType"].numbers = {2};  // at least
  lap.values["lapNumber"].numbers = {(double)(kSampleRaceLaps + 1)};
  condition.expression.operands = {lap};
  WsActionEntry prepare = SampleTimedEntry("PrepareWorldTransition", kSampleRaceResultFrames);
  prepare.Text("transitionWorld", kSampleFrontEndTransWorld)
      .Text("nextWorld", kSamplePlaygroundWorld)
      .Set("transitionType", {0})
      .Set("storyModeOnly", {0});
  condition.thenActions = {WsActionEntry("DrivingEndRace"), prepare,
                           SampleTimedEntry("TransitionToNextWorld", kSampleRaceResultFrames).Set("saveGame", {0})};
  WriteConditionRecord(end.kindData, condition);
  return end;
}

/// The driving camera 10 m behind the car and 3 m above it, looking at 1.5 m over it: the level's
/// default camera.
WsNode Camera() {
  WsNode camera = SamplePlacedNode("camera", "RaceCamera", 0.0f, 300.0f, -1000.0f);
  camera.className = "CDrivingCameraNode";
  camera.record.isStatic = 0;
  WriteCameraRecord(camera.kindData, 1.0f, 10.0f, 40000.0f);
  Values values;
  values["distanceFromCar"].numbers = {1000};
  values["cameraHeight"].numbers = {300};
  values["targetHeight"].numbers = {150};
  values["distanceTrackAccuracy"].numbers = {0.5};
  values["angularTrackAccuracy"].numbers = {0.5};
  camera.entityClass = EntityClassRecord(*WsFindEntityClassRow("Driving Camera"), values);
  return camera;
}

/// A line of text of the race's string table in the pause menu's font, at (x, y) from the screen's
/// centre (y up), centred.
WsNode Text(const char* name, const char* key, float x, float y, float scale) {
  WsNode n;
  n.keyword = "stringoverlay";
  n.name = name;
  n.record.isStatic = 0;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = -y;  // scripts place y downwards
  OverlayRecordDesc box;
  box.size[0] = 400.0f;
  box.size[1] = 40.0f;
  WriteOverlayRecord(n.kindData, box);
  StringOverlayRecordDesc text;
  text.colour[0] = 127, text.colour[1] = 110, text.colour[2] = 20, text.colour[3] = 127;
  text.horzFormat = 1;
  text.vertFormat = 1;
  text.hasShadow = 1;
  text.preallocate = 1;
  text.maxStringLength = 64;
  text.textScale[0] = text.textScale[1] = scale;
  text.font = "pausefont";
  text.fontDeployLocation = 4;  // any package: the pause menu's world keeps it
  text.stringTable = "racetext";
  text.stringTableDeployLocation = 1;
  text.key = key;
  WriteStringOverlayRecord(n.kindData, text);
  return n;
}

WsNode OverlaySet(const char* name, const char* className, const EntityClassRecordDesc& tuning, std::vector<WsNode> texts) {
  WsNode n;
  n.keyword = "overlayset";
  n.name = name;
  n.className = className;
  n.record.isStatic = 0;
  OverlaySetRecordDesc box;
  WriteOverlaySetRecord(n.kindData, box);
  n.entityClass = tuning;
  n.children = std::move(texts);
  return n;
}

/// The countdown's count in the middle and the race messages under the car, a line of more
/// information under them.
std::vector<WsNode> Overlays() {
  Values message;
  message["stringOverlay"].numbers = {Crc("Race Message")};
  message["additionalInformationOverlay"].numbers = {Crc("Race Message More")};
  return {OverlaySet("Race Countdown", "COverlayDrivingStartCountdown",
                     EntityClassRecord(*WsFindEntityClassRow("Driving Countdown Overlay"), {}),
                     {Text("Go String Overlay", "DRIVING_START_THREE", 0, 0, 3.0f)}),
          OverlaySet("Race Messages", "COverlayDrivingGeneralMessage",
                     EntityClassRecord(*WsFindEntityClassRow("Driving General Message Overlay Set"), message),
                     {Text("Race Message", "DRIVING_CHECKPOINT", 0, 110, 1.5f),
                      Text("Race Message More", "DRIVING_TIME_GAINED", 0, 150, 1.0f)})};
}

/// The world's script package "NAME_vwtm" (its script named in lower case, as the game asks for it) and
/// its sector's package "NAME" holding the files.
bool AddWorld(const std::string& name, const WsWorld& world, const std::vector<PackageFile>& files,
              std::vector<SampleWorldPackage>* out, std::string* error) {
  WorldScript script;
  WriteWorld(script, world);
  PackageFile vwtm;
  for (char c : name) vwtm.name += (char)tolower((unsigned char)c);
  vwtm.name += ".vwtm";
  vwtm.data = script.Binary();
  const std::pair<std::string, std::vector<PackageFile>> packages[2] = {{name + "_vwtm", {vwtm}}, {name, files}};
  for (const auto& [package, members] : packages) {
    SampleWorldPackage p;
    p.name = package;
    p.image = BuildPackage(package, members, PackageOptions(), error);
    if (p.image.empty()) return false;
    out->push_back(std::move(p));
  }
  return true;
}

WsSector RaceSector(WsWorld& w) {
  const float bounds[6] = {-kGroundHalf, -2000, -kGroundHalf, kGroundHalf, 4000, kGroundHalf};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  w.world.unitsPerMetre = 100.0f;
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 120, main.clear[1] = 150, main.clear[2] = 90, main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  WorldSectorDesc level;
  level.gameType = kDrivingGameType;
  level.lockAt30FPS = 0;
  level.defaultCameraCRC = StringLwrCRC("RaceCamera");
  level.trackSplineCRC = StringLwrCRC("Track");
  level.wrongWayForwardSplineCRC = StringLwrCRC("Track");
  level.drivingAutoCountdownStart = 1;
  level.drivingNitros = 0;
  level.raceCountdownStartValue = 60.0f;
  level.worldStringTable.crc = StringLwrCRC("racetext");
  level.worldStringTable.deploy = 1;
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  return main;
}

}  // namespace

WsWorld SampleRaceWorld() {
  WsWorld w;
  WsSector main = RaceSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {Ground(), Hero(), Rival(), Pad()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  WsNode director = SamplePlacedNode("refpoint", "RaceDirector", 0, 0, 0);
  // The view is the driving camera's from the start, and the opponent starts with the race at a steady speed.
  GiveActions(director, {SampleTimedEntry("SwitchToCamera", 1).Set("camera", {Crc("RaceCamera")}).Set("blendTime", {0}),
                         SampleTimedEntry("DrivingSetOpponentSpeed", 1)
                             .Set("drivingOpponent", {Crc("Rival")})
                             .Set("enableLeadAhead", {0})
                             .Set("speed", {30.0})
                             .Set("acceleration", {0.0})});
  hall.children = {Camera(), SamplePlaygroundPad(), physics, Ring("Track", kSampleRaceRadius, false),
                   Ring("RivalLine", kSampleRaceRadius - 400.0f, true), director, RaceEnd()};
  const struct {
    const char* name;
    float angle;
    int index, final;
  } checks[] = {{"Check1", kPi / 2.0f, 1, 0}, {"Check2", kPi, 2, 0}, {"Check3", 1.5f * kPi, 3, 0}, {"LapLine", -0.8f, 4, 1}};
  for (const auto& c : checks)
    for (WsNode& n : Checkpoint(c.name, c.angle, c.index, c.final)) hall.children.push_back(std::move(n));
  for (WsNode& n : Overlays()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleRaceStartWorld() { return SampleStartWorldTowards(kSampleRaceWorld); }

bool BuildSampleRaceWorldPackages(const std::string& path, const std::string& dataDir,
                                  std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files;
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &files, error) ||
      !GatherPackageFolder(dataDir + "/packages/race", true, &files, error))
    return false;
  PackageFile mesh;
  mesh.name = "racemesh.cmes.txt";
  const std::string source = GroundMeshSource();
  mesh.data.assign(source.begin(), source.end());
  files.push_back(mesh);
  if (!CompileCollisionMeshSources(&files, error) || !CompileActorSources(&files, error) ||
      !CompileSampleSources(dataDir + "/packages/race", &files, error))
    return false;
  return BuildWorldPackages(path, "race", SampleRaceStartWorld(), {}, out, error) &&
         AddWorld(kSampleRaceWorld, SampleRaceWorld(), files, out, error);
}

}  // namespace qftools
