// The sample disc's shots level (see sampleLevelShots.h).
#include "sampleLevelShots.h"

#include <algorithm>
#include <map>
#include <string>

#include "actorWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleCharacterActors.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr double kBoltType = 7;    // EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE
constexpr double kHomeOnTarget = 7;  // EPSEPROJECTILE_TARGET_TARGET
// The wind-up and the swing, on frames of their own so that the shot's events belong to the swing: the
// target is set and the shot hung on the muzzle early in the swing, and thrown at its middle.
constexpr int kWindUpStart = 300, kWindUpEnd = 312, kSwingStart = 320, kSwingEnd = 350;
constexpr int kAimFrame = 322, kHangFrame = 324, kThrowFrame = 332;

/// The gunner's actor "shooter": the main character's shape with its blue turned green, a node
/// "muzzle" at the chest clear in front of the body, the wind-up "attack_start" (the arms raised) and
/// the swing "attack" (the right arm thrown forward), whose events aim, hang and throw the shot.
bool ShooterActor(const std::string& heroSource, PackageFile* out, std::string* error) {
  std::string source = heroSource;
  for (size_t at = source.find("3070d0ff"); at != std::string::npos; at = source.find("3070d0ff", at))
    source.replace(at, 8, "30b050ff");
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  const int armr = SampleActorNodeIndex(d, "armr"), arml = SampleActorNodeIndex(d, "arml");
  const int hips = SampleActorNodeIndex(d, "hips");
  if (armr < 0 || arml < 0 || hips < 0) return *error = "the character has no arms or hips", false;
  int muzzleAt = -1;
  if (!SampleGunnerSwing(d, hips, armr, arml, kWindUpStart, kWindUpEnd, kSwingStart, kThrowFrame, kSwingEnd, &muzzleAt, error))
    return false;
  std::vector<ActorEventDesc>& events = d.nodes[(size_t)muzzleAt].events;
  events.push_back(SampleActionEvent(kAimFrame, WsActionEntry("SetCurrentProjectile")
                                                    .Set("targetCharacter", {Crc("Shooter")})
                                                    .Set("projectileType", {kBoltType})
                                                    .Set("target", {kHomeOnTarget})
                                                    .Set("angularVelocity", {0, 0, 0})
                                                    .Set("targetPoint", {Crc("Hero")})));
  events.push_back(SampleActionEvent(kHangFrame, WsActionEntry("CreateAndActorAttachCurrentProjectile").Set("disableCollision", {1})));
  events.push_back(SampleActionEvent(kThrowFrame, WsActionEntry("LaunchActorAttachedProjectile")));
  out->name = "shooter";
  out->data = BuildActor(d);
  out->tags = {TagOfExtension("shooter.actr")};
  return true;
}

/// The projectile "Bolt": a small box body flying without gravity at 3 m a second for up to 3 s, two at
/// most in flight; it hurts the player by 1 and ends on what it hits.
WsNode Bolt() { return SampleBoxProjectileNode("Bolt", "bolt", 30.0f, kBoltType, 300.0f, 3.0f); }

/// The gunner: standing idle until the attack list grants it, worth 5 points, a touch of its body doing
/// nothing to the player, its shots of the bolt's kind.
WsNode Shooter() {
  WsNode enemy = SampleCapsuleEnemyNode("Shooter", kSampleShotsShooter[0], kSampleShotsShooter[1],
                                        kSampleShotsShooter[2], "shooter");
  Values v;
  v["hitpoints"].numbers = {2};
  v["attackRange"].numbers = {550};
  v["boundingAreaNavmesh"].numbers = {Crc("ShotsPatch")};
  v["patrolStyle"].numbers = {0};
  v["patrolVelocity"].numbers = {2};
  v["attackVelocity"].numbers = {4};
  v["postAttackDelay"].numbers = {30};
  v["priorityPoints"].numbers = {5};
  v["numberOfPickups"].numbers = {0};
  v["contactReboundStyle"].numbers = {0};  // only a touch on its head rebounds the player: a hit is the shot's
  v["projectileType"].numbers = {kBoltType};
  v["actorAlpha"].numbers = {1.0};
  enemy.entityClass = EntityClassRecord(*WsFindEntityClassRow("Patrolling Enemy"), v);
  enemy.className = "CPropPatrollingEnemy";
  return enemy;
}

}  // namespace

WsWorld SampleShotsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  WsNode physics = hall.children[2];  // the simulation, after the camera and the controller
  // The patch round the start on which the gunner may go for the player.
  WsNode area = SamplePlacedNode("navmesh", "ShotsPatch", 0, 0, 0);
  WriteNavMeshRecord(area.kindData, NavMeshGrid(7, 4, 150, -600, -300));
  area.record.isStatic = 0;  // updated each frame: it tells whether the player stands on it
  const float areaBounds[6] = {-600, -50, -300, 450, 50, 300};
  area.record.customBoundingBox = 1;
  for (int i = 0; i < 6; ++i) area.record.bounds[i] = areaBounds[i];
  hall.children.push_back(area);
  physics.children.push_back(Shooter());
  physics.children.push_back(Bolt());
  hall.children[2] = physics;
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleShotsStartWorld() { return SampleStartWorldTowards(kSampleShotsWorld); }

bool BuildSampleShotsWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error) {
  std::string heroSource;
  if (!SamplePlaygroundHeroSource(dataDir, &heroSource, error)) return false;
  std::vector<PackageFile> own(2);
  if (!ShooterActor(heroSource, &own[0], error) || !SampleBoxShotActor("bolt", "30e0f0ff", &own[1], error)) return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleShotsWorld, "shots", SampleShotsStartWorld(),
                                      SampleShotsWorld(), own, out, error);
}

}  // namespace qftools
