// The sample disc's flying level (see sampleLevelFlight.h).
#include "sampleLevelFlight.h"

#include <math.h>
#include <string.h>

#include <map>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "sampleLevelWorlds.h"
#include "sectorClassWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr int kFlyingGameType = 3;
constexpr int kFlyingForwardControls = 3;
constexpr int kKnots = 32;
constexpr float kPi = 3.14159265f;

/// The point the distance along the ring from its start (at +x), the ring running towards +z.
std::vector<float> OnRing(float along) {
  const float a = along / kSampleFlightRadius;
  return {kSampleFlightRadius * cosf(a), kSampleFlightHeight, kSampleFlightRadius * sinf(a)};
}

/// The spline checkpoint: a spline trigger on the ring that records the checkpoint as it is passed.
WsNode Checkpoint() {
  const std::vector<float> at = OnRing(kSampleFlightCheckpointAlong);
  WsNode trigger = SamplePlacedNode("refpoint", "Checkpoint1", at[0], at[1], at[2]);
  trigger.className = "CRefPointSplineTrigger";
  trigger.entityClass = SchemaClass("Ref Point Spline Trigger", {});
  GiveActions(trigger, {WsActionEntry("SetActiveSplineCheckpoint").Set("splineCamera", {Crc("FlightCamera")})});
  return trigger;
}

/// The flight's path: a closed ring of straight segments (its first knot repeated at its end), a spline
/// manager that goes round it again and again, holding the checkpoint.
WsNode FlightPath() {
  std::vector<std::vector<float>> knots;
  const float around = 2.0f * kPi * kSampleFlightRadius;
  for (int i = 0; i <= kKnots; ++i) knots.push_back(OnRing(around * (float)(i % kKnots) / kKnots));
  WsNode ring = SamplePlacedNode("spline", "FlightPath", 0, 0, 0);
  ring.className = "CSplineManager";
  ring.entityClass = SchemaClass("Spline Manager", {});
  ring.record.isStatic = 0;
  WriteSplineRecord(ring.kindData, WsStraightSpline(knots));
  ring.children = {Checkpoint()};
  return ring;
}

/// The spline camera that carries the flight along the ring: the level's default camera.
WsNode FlightCamera() {
  const std::vector<float> start = OnRing(0.0f);
  WsNode camera = SamplePlacedNode("camera", "FlightCamera", start[0], start[1], start[2]);
  camera.className = "CSplineCamera";
  camera.record.isStatic = 0;
  WriteCameraRecord(camera.kindData, 1.0f, 10.0f, 20000.0f);
  SplineCameraDesc d;
  d.base.holdObjects = d.base.holdPlayer = d.base.holdEnemies = d.base.holdSplineManager = 0;
  d.targetSplineCRC = StringLwrCRC("FlightPath");
  camera.entityClass = SplineCameraClass(SplineCameraValues(d));
  return camera;
}

/// The main character as the biplane's pilot: the forward flying controls, stalling and shooting allowed.
WsNode Flyer() {
  WsNode hero = SamplePlaygroundHero();
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["controlType"].numbers = {(double)kFlyingForwardControls};
  values["flyingPlayerType"].numbers = {0};
  values["allowStalling"].numbers = {1};
  values["allowShooting"].numbers = {1};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  return hero;
}

/// The pillar: a still box 2 m across standing from the ground to well above the ring, on the ring.
WsNode Pillar() {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = 600.0f;  // the box's centre halfway up: it stands on the node's origin
  WorldScript box;
  box.Float(200.0f).Float(1200.0f).Float(200.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"pillar", 0.0f}};
  WsNode pillar = SampleSimBodyNode("Pillar", "SimBodyBox", still, box, prop);
  const std::vector<float> at = OnRing(kSampleFlightPillarAlong);
  pillar.record.placement.position[0] = at[0];
  pillar.record.placement.position[2] = at[2];
  pillar.record.isStatic = 0;
  return pillar;
}

const char* const kPillarActor =
    "# The flying level's pillar, in centimetres: a box 2 m across and 12 m tall standing on its origin.\n"
    "form displaylist\n"
    "node pillar -\n"
    "box pillar solid c04030ff -100 0 -100 100 1200 100\n"
    "box pillar solid f0e0d0ff -104 560 -104 104 640 104\n"
    "bounds -104 104 0 1200 -104 104 610\n";

WsSector FlightSector(WsWorld& w) {
  WsSector main = SamplePlaygroundSector(w);
  const float bounds[6] = {-4000, -2000, -4000, 4000, 3000, 4000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = main.bounds[i] = bounds[i];
  WorldSectorDesc level;
  level.gameType = kFlyingGameType;
  level.lockAt30FPS = 0;
  level.defaultCameraCRC = StringLwrCRC("FlightCamera");
  level.startingRoomCRC = StringLwrCRC("Hall");
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  return main;
}

}  // namespace

WsWorld SampleFlightWorld() {
  WsWorld w;
  WsSector main = FlightSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), Flyer(), Pillar()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {FlightCamera(), SamplePlaygroundPad(), physics, FlightPath()};
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleFlightStartWorld() { return SampleStartWorldTowards(kSampleFlightWorld); }

bool BuildSampleFlightWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files(1);
  files[0].name = "pillar.actr.txt";
  files[0].data.assign(kPillarActor, kPillarActor + strlen(kPillarActor));
  if (!CompileActorSources(&files, error)) return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleFlightWorld, "flight", SampleFlightStartWorld(),
                                      SampleFlightWorld(), files, out, error);
}

}  // namespace qftools
