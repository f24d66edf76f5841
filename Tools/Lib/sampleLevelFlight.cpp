// The sample disc's flying level (see sampleLevelFlight.h).
#include "sampleLevelFlight.h"

#include <math.h>
#include <string.h>

#include <map>
#include <utility>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "hudClassWriter.h"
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

/// A fuel can beside the ring: a pickup of the fuel-can kind, taken as the flyer passes it.
WsNode FuelCan(const char* name, float along, float out) {
  const std::vector<float> on = OnRing(along);
  const float s = (kSampleFlightRadius + out) / kSampleFlightRadius;
  WsNode n = SamplePlacedNode("simulation_object", name, on[0] * s, on[1] - kSampleFlightFuelCanDown, on[2] * s);
  n.record.isStatic = 0;
  Values values;
  values["type"].numbers = {0};  // a fuel can
  values["value"].numbers = {1};
  values["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Prop Pickup"), values);
  n.className = "CPropPickup";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{"fuelcan", 0.0f}};
  sim.type = 2;
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

/// The flyer's shot: the template of the first projectile kind, a small ball flying 30 m a second
/// for a second, weightless, kept out of sight under the ground until the pool's copies are fired.
WsNode Shot() {
  SimBodyValues ball;
  ball.bodyFlags = kSimBodyNoGravity;
  ball.gravityMultiplier = 0.0f;
  WorldScript sphere;
  sphere.Float(20.0f);
  PropRecordDesc prop;
  prop.lods = {{"shot", 0.0f}};
  WsNode shot = SampleSimBodyNode("Shot", "SimBodySphere", ball, sphere, prop);
  shot.className = "CPropProjectile";
  Values values;
  values["type"].numbers = {0};  // the first projectile kind, the flyer's
  values["fireVelocity"].numbers = {0.0, 0.0, 3000.0};
  values["maxLifetime"].numbers = {1.0};
  values["maxActive"].numbers = {4};
  values["actorAlpha"].numbers = {1.0};
  shot.entityClass = EntityClassRecord(*WsFindEntityClassRow("Projectile"), values);
  shot.record.placement.position[1] = -1500.0f;
  shot.record.isStatic = 0;
  return shot;
}

/// The fuel at the top left, on screen all the time.
WsNode FuelHud() {
  HudSetDesc fuel;
  fuel.variableType = 8;  // PLANE_FUEL
  fuel.startOnScreen = 1;
  fuel.sticky = 1;
  HudStringDesc text;
  text.stringOverlayCRC = StringLwrCRC("Fuel Text");
  return HudSet("Fuel", HudClass::String, fuel, HudStringValues(text), -220, 190, {HudText("Fuel Text", 0, 0, 1)});
}

const char* const kFuelCanActor =
    "# The flying level's fuel can, in centimetres: a green can 80 cm tall standing on its origin.\n"
    "form displaylist\n"
    "node fuelcan -\n"
    "box fuelcan solid 30b040ff -30 0 -20 30 80 20\n"
    "box fuelcan solid f0f0f0ff -10 80 -10 10 95 10\n"
    "bounds -30 30 0 95 -20 20 50\n";

const char* const kShotActor =
    "# The flyer's shot, in centimetres: a yellow block 40 cm across round its origin.\n"
    "form displaylist\n"
    "node shot -\n"
    "box shot solid ffe020ff -20 -20 -20 20 20 20\n"
    "bounds -20 20 -20 20 -20 20 35\n";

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
  physics.children = {SamplePlaygroundGround(), Flyer(), Pillar(), Shot()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {FlightCamera(), SamplePlaygroundPad(), physics, FlightPath(), FuelHud()};
  for (int i = 0; i < kSampleFlightFuelCans; ++i)
    hall.children.push_back(FuelCan(i ? "FuelCan2" : "FuelCan1", kSampleFlightFuelCanAlong[i], kSampleFlightFuelCanOut[i]));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleFlightStartWorld() { return SampleStartWorldTowards(kSampleFlightWorld); }

bool SampleFlightActors(std::vector<PackageFile>* out, std::string* error) {
  std::vector<PackageFile> files;
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"pillar.actr.txt", kPillarActor},
                                   {"fuelcan.actr.txt", kFuelCanActor}, {"shot.actr.txt", kShotActor}}) {
    files.emplace_back();
    files.back().name = name;
    files.back().data.assign(text, text + strlen(text));
  }
  if (!CompileActorSources(&files, error)) return false;
  out->insert(out->end(), files.begin(), files.end());
  return true;
}

bool BuildSampleFlightWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files;
  if (!SampleFlightActors(&files, error)) return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleFlightWorld, "flight", SampleFlightStartWorld(),
                                      SampleFlightWorld(), files, out, error);
}

}  // namespace qftools
