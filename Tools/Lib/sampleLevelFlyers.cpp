// The sample disc's flying level with two flying enemies (see sampleLevelFlyers.h).
#include "sampleLevelFlyers.h"

#include <math.h>

#include <map>
#include <string>

#include "actorWriter.h"
#include "sampleLevelFlight.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr int kEnemyShotType = 4;  // EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1

/// The point the distance along the flying level's ring (from its start at +x, running towards +z),
/// `out` beyond it and `up` above it.
std::vector<float> BesideRing(float along, float out, float up) {
  const float a = along / kSampleFlightRadius, r = kSampleFlightRadius + out;
  return {r * cosf(a), kSampleFlightHeight + up, r * sinf(a)};
}

/// A weightless sphere body of a flying enemy at `at`, showing the actor "flyer".
WsNode FlyerBody(const char* name, const std::vector<float>& at) {
  SimBodyValues body;
  body.bodyFlags = kSimBodyNoGravity;
  body.gravityMultiplier = 0.0f;
  WorldScript sphere;
  sphere.Float(60.0f);
  PropRecordDesc prop;
  prop.lods = {{"flyer", 0.0f}};
  prop.animQueueLength = 4;
  WsNode n = SampleSimBodyNode(name, "SimBodySphere", body, sphere, prop);
  for (int k = 0; k < 3; ++k) n.record.placement.position[k] = at[k];
  n.record.isStatic = 0;
  return n;
}

/// The hover enemy "Hover", waiting outside the ring a little ahead of the start: once the point two
/// seconds ahead of the camera has passed it, it swoops in 1.5 s onto its station on the ring half a
/// second ahead of the camera, keeps pace there for 1.5 s shooting at the flyer, and charges off. The
/// flyer's first shot to reach it makes it fold its wings, the second brings it down.
WsNode Hover() {
  WsNode n = FlyerBody("Hover", BesideRing(2600.0f, 600.0f, 250.0f));
  Values v;
  v["actorAlpha"].numbers = {1.0};
  v["projectileType"].numbers = {(double)kEnemyShotType};
  v["hitPoints"].numbers = {2.0};
  v["targetPlayer"].numbers = {1};
  v["splineDistanceOffset"].numbers = {0.0};
  v["triggerDistance"].numbers = {2.0};
  v["combatDistance"].numbers = {0.5};
  v["suicideTime"].numbers = {1.5};
  v["shooter"].numbers = {1};
  v["shootingTime"].numbers = {0.6};
  v["shootingVariation"].numbers = {0.2};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Flying Hover Enemy"), v);
  n.className = "CPropFlyingHoverEnemy";
  return n;
}

/// The spline enemy "Swooper" on its spline "SwooperPath": along the ring against the flight (from 6 km
/// along it back to 2 km, just outside it at its height), flying at the flyer 6 m a second (its speed
/// counts hundreds of units) and shooting at it every second.
constexpr float kSwooperFrom = 6000.0f, kSwooperTo = 2000.0f, kSwooperOut = 40.0f;
WsNode Swooper() {
  WsNode n = FlyerBody("Swooper", BesideRing(kSwooperFrom, kSwooperOut, 0.0f));
  Values v;
  v["actorAlpha"].numbers = {1.0};
  v["projectileType"].numbers = {(double)kEnemyShotType};
  v["trackSpline"].numbers = {Crc("SwooperPath")};
  v["flightSpeed"].numbers = {6.0};
  v["fireSpeed"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Flying Spline Enemy"), v);
  n.className = "CPropFlyingSplineEnemy";
  return n;
}

/// The flyer's shot "Shot" of the flying level as it stands, but for its damage: each shot it fires takes
/// one hit point from a flying enemy it reaches.
void GiveShotDamage(WsNode& physics) {
  for (WsNode& n : physics.children) {
    if (n.name != "Shot") continue;
    Values v;
    v["type"].numbers = {0};
    v["fireVelocity"].numbers = {0.0, 0.0, 3000.0};
    v["maxLifetime"].numbers = {1.0};
    v["maxActive"].numbers = {4};
    v["damage"].numbers = {1.0};
    v["actorAlpha"].numbers = {1.0};
    n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Projectile"), v);
  }
}

WsNode SwooperPath() {
  std::vector<std::vector<float>> knots;
  for (float along = kSwooperFrom; along >= kSwooperTo; along -= 250.0f) knots.push_back(BesideRing(along, kSwooperOut, 0.0f));
  WsNode path = SamplePlacedNode("spline", "SwooperPath", 0, 0, 0);
  WriteSplineRecord(path.kindData, WsStraightSpline(knots));
  return path;
}

/// The director: each flyer started by "TriggerFlyingEnemy" (each delay counts from the level's start).
WsNode Director() {
  WsNode n = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  GiveActions(n, {SampleTimedEntry("TriggerFlyingEnemy", kSampleFlyersHoverFrame).Set("enemy", {Crc("Hover")}),
                  SampleTimedEntry("TriggerFlyingEnemy", kSampleFlyersSwooperFrame).Set("enemy", {Crc("Swooper")})});
  return n;
}

/// The flyers' actor "flyer": a purple body 120 long with pale wings that beat while it waits and
/// flies ("breathe"), fold up when it is hit ("hit") and hang down as it falls ("death", then "dead").
const char* const kFlyerActor =
    "# A flying enemy, in centimetres: a purple body 120 long round its origin, its wings across it.\n"
    "form displaylist\n"
    "node flyer -\n"
    "node wings flyer\n"
    "box flyer solid a030c0ff -35 -25 -60 35 25 60\n"
    "box flyer solid ffe0f0ff -12 5 -66 12 17 -60\n"
    "box wings solid f0c8f0ff -130 -4 -25 130 4 25\n"
    "bounds -130 130 -40 40 -66 60 140\n"
    "segment breathe breathe 0 30\n"
    "segment hit hit 40 55\n"
    "segment death death 60 90\n"
    "segment dead dead 100 130\n"
    "key breathe wings position 0 0 -10 0\n"
    "key breathe wings position 15 0 15 0\n"
    "key breathe wings position 30 0 -10 0\n"
    "key hit wings position 40 0 30 0\n"
    "key hit wings position 55 0 30 0\n"
    "key death wings position 60 0 0 0\n"
    "key death wings position 90 0 -30 0\n"
    "key dead wings position 100 0 -30 0\n"
    "key dead wings position 130 0 -30 0\n";

}  // namespace

WsWorld SampleFlyersWorld() {
  WsWorld w = SampleFlightWorld();
  WsNode& hall = w.sectors[0].nodes[0];
  WsNode& physics = hall.children[2];  // the simulation, after the camera and the controller
  GiveShotDamage(physics);
  physics.children.push_back(Hover());
  physics.children.push_back(Swooper());
  physics.children.push_back(SampleBoxProjectileNode("EnemyShot", "enemyshot", 30.0f, kEnemyShotType, 1500.0f, 1.5f));
  hall.children.push_back(SwooperPath());
  hall.children.push_back(Director());
  return w;
}

WsWorld SampleFlyersStartWorld() { return SampleStartWorldTowards(kSampleFlyersWorld); }

bool BuildSampleFlyersWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files;
  if (!SampleFlightActors(&files, error)) return false;
  ActorDesc flyer;
  if (!ParseActorSource(kFlyerActor, &flyer, error)) return *error = std::string("flyer: ") + *error, false;
  files.push_back(ActorFile("flyer", flyer));
  files.emplace_back();
  if (!SampleBoxShotActor("enemyshot", "e03020ff", &files.back(), error)) return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleFlyersWorld, "flyers", SampleFlyersStartWorld(),
                                      SampleFlyersWorld(), files, out, error);
}

}  // namespace qftools
