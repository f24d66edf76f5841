// The sample disc's enemy kinds' level (see sampleLevelEnemies.h).
#include "sampleLevelEnemies.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <string>

#include "actorWriter.h"
#include "packageFolder.h"
#include "sampleCharacterActors.h"
#include "packageWriter.h"
#include "sampleLevelWorlds.h"
#include "textureWriter.h"
#include "toolImage.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }
constexpr const char* kBubbleTexture = "enemies_bubble";
constexpr double kSpittingShotType = 7;  // EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE
// The gunner's wind-up and swing, on frames of their own so that the shot's event belongs to the swing.
constexpr int kWindUpStart = 300, kWindUpEnd = 312, kSwingStart = 320, kSwingEnd = 350, kFireFrame = 332;
// The bursting enemy's start of inflating and its inflating loop, whose event sets the bubble to its
// size so far, wobbling, once a loop.
constexpr int kInflateStartStart = 360, kInflateStartEnd = 372, kInflateStart = 380, kInflateEnd = 420,
              kInflateFrame = 382;

/// The enemies' actor "kinds": the main character's shape with its blue turned red, a node "bubble"
/// on its head (where the bursting enemy's bubble grows), the wind-up "attack_start" (the arms raised)
/// and the swing "attack" (the right arm thrown forward), whose event fires a shot at the player's middle,
/// from its muzzle, and the bursting enemy's "inflate_start" and "inflate", whose event blows the bubble up.
bool KindsActor(const std::string& heroSource, PackageFile* out, std::string* error) {
  std::string source = heroSource;
  for (size_t at = source.find("3070d0ff"); at != std::string::npos; at = source.find("3070d0ff", at))
    source.replace(at, 8, "c83828ff");
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  const int head = SampleActorNodeIndex(d, "head"), armr = SampleActorNodeIndex(d, "armr"), arml = SampleActorNodeIndex(d, "arml");
  if (head < 0 || armr < 0 || arml < 0) return *error = "the character has no head or arms", false;
  ActorNodeDesc bubble;
  bubble.name = "bubble";
  bubble.parent = head;
  d.nodes.push_back(bubble);
  // The muzzle the shot leaves from: at the chest, clear in front of the body (the shot starts outside
  // its owner's capsule).
  const int hips = SampleActorNodeIndex(d, "hips");
  if (hips < 0) return *error = "the character has no hips", false;
  int muzzleAt = -1;
  if (!SampleGunnerSwing(d, hips, armr, arml, kWindUpStart, kWindUpEnd, kSwingStart, kFireFrame, kSwingEnd, &muzzleAt, error))
    return false;
  d.segments.push_back(SampleHeldPose(d, "inflate_start", kInflateStartStart, kInflateStartEnd));
  d.segments.push_back(SampleHeldPose(d, "inflate", kInflateStart, kInflateEnd));
  d.nodes[(size_t)muzzleAt].events.push_back(
      SampleActionEvent(kFireFrame, WsActionEntry("FireProjectileAtPlayer").Set("offset", {0, 90, 0})));
  d.nodes[0].events.push_back(SampleActionEvent(kInflateFrame, WsActionEntry("InflateBurstingEnemy")));
  out->name = "kinds";
  out->data = BuildActor(d);
  out->tags = {TagOfExtension("kinds.actr")};
  return true;
}

/// The bursting enemy's bubble: a pale pink disc with a bright rim, 32 texels across.
PackageFile BubbleTexture() {
  const int n = 32;
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (float)x + 0.5f - n / 2.0f, dy = (float)y + 0.5f - n / 2.0f;
      const float r = sqrtf(dx * dx + dy * dy) / (n / 2.0f);
      image.Set(x, y, r < 0.8f ? 0xE070B0A0u : r < 1.0f ? 0xFFD0F0FFu : 0u);
    }
  TextureDesc t;
  t.format = kTexRGBA8;
  t.frames = {image};
  return PackageFile{kBubbleTexture, BuildTexture(t), {Tag("TEXR")}};
}

/// An enemy's body "name" at `at` wearing "kinds", of the entity class and runtime class given.
WsNode Enemy(const char* name, const float* at, const char* entityClass, const char* className, Values values) {
  WsNode enemy = SampleCapsuleEnemyNode(name, at[0], at[1], at[2], "kinds");
  values["actorAlpha"].numbers = {1.0};
  enemy.entityClass = EntityClassRecord(*WsFindEntityClassRow(entityClass), values);
  enemy.className = className;
  return enemy;
}

/// A patrolling enemy's values: standing idle (no patrol), worth 5 points of the attack list, a touch
/// rebounding the player unhurt.
Values Patroller(double hitpoints, double attackRange, const char* area) {
  Values v;
  v["hitpoints"].numbers = {hitpoints};
  v["attackRange"].numbers = {attackRange};
  if (area) v["boundingAreaNavmesh"].numbers = {Crc(area)};
  v["patrolStyle"].numbers = {0};
  v["patrolVelocity"].numbers = {2};
  v["attackVelocity"].numbers = {4};
  v["postAttackDelay"].numbers = {30};
  v["priorityPoints"].numbers = {5};
  v["numberOfPickups"].numbers = {0};
  v["contactReboundStyle"].numbers = {1};
  v["projectileType"].numbers = {kSpittingShotType};
  return v;
}

/// The projectile "Shot": a small box body flying straight (no gravity) at 2.5 m a second (slow enough
/// to be seen between the gunner and the player) for up to 3 s, two at most in flight; it hurts the player by 1 and ends on what it hits.
WsNode Shot() { return SampleBoxProjectileNode("Shot", "shot", 30.0f, kSpittingShotType, 250.0f, 3.0f); }

/// The enemies, their patch and the shot's pool source: the patch on the room, the bodies on its simulation.
void AddEnemies(WsNode& hall, WsNode& physics) {
  // The patch round the start on which the gunner and the bubbler may go for the player.
  WsNode area = SamplePlacedNode("navmesh", "EnemyPatch", 0, 0, 0);
  WriteNavMeshRecord(area.kindData, NavMeshGrid(7, 4, 150, -600, -300));
  area.record.isStatic = 0;  // updated each frame: it tells whether the player stands on it
  const float areaBounds[6] = {-600, -50, -300, 450, 50, 300};
  area.record.customBoundingBox = 1;
  for (int i = 0; i < 6; ++i) area.record.bounds[i] = areaBounds[i];
  hall.children.push_back(area);

  physics.children.push_back(Enemy("Gunner", kSampleEnemiesGunner, "Patrolling Enemy", "CPropPatrollingEnemy",
                                   Patroller(2, 550, "EnemyPatch")));
  Values bubbler = Patroller(1, 550, "EnemyPatch");
  bubbler["bubbleTexture"].numbers = {Crc(kBubbleTexture), 4};  // EFDEPLOYLOCATION_DONT
  physics.children.push_back(Enemy("Bubbler", kSampleEnemiesBubbler, "Bursting Enemy", "CPropBurstingEnemy", bubbler));
  Values knight = Patroller(3, 100, nullptr);
  knight["turnSpeed"].numbers = {0.5};
  physics.children.push_back(Enemy("Knight", kSampleEnemiesKnight, "Armoured Enemy", "CPropArmouredEnemy", knight));

  Values spitter;
  spitter["hitpoints"].numbers = {1};
  spitter["attackRange"].numbers = {500};
  spitter["sightRange"].numbers = {200};
  spitter["hideTime"].numbers = {2};
  spitter["projectileType"].numbers = {kSpittingShotType};
  physics.children.push_back(Enemy("Spitter", kSampleEnemiesSpitter, "Spitting Enemy", "CPropSpittingEnemy", spitter));
  Values chained;
  chained["hitpoints"].numbers = {1};
  chained["attackRange"].numbers = {500};
  chained["tetherLength"].numbers = {200};
  chained["attackSpeed"].numbers = {15};
  chained["sightRange"].numbers = {150};
  physics.children.push_back(Enemy("Chained", kSampleEnemiesChained, "Tethered Enemy", "CPropTetheredEnemy", chained));
  Values rammer;
  rammer["hitpoints"].numbers = {1};
  rammer["attackRange"].numbers = {500};
  rammer["sightRange"].numbers = {150};
  physics.children.push_back(Enemy("Rammer", kSampleEnemiesRammer, "Ramming Enemy", "CPropRammingEnemy", rammer));
  physics.children.push_back(Shot());
}

}  // namespace

WsWorld SampleEnemiesWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  WsNode physics = hall.children[2];  // the simulation, after the camera and the controller
  AddEnemies(hall, physics);
  hall.children[2] = physics;
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleEnemiesStartWorld() { return SampleStartWorldTowards(kSampleEnemiesWorld); }

bool BuildSampleEnemiesWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::string heroSource;
  if (!SamplePlaygroundHeroSource(dataDir, &heroSource, error)) return false;
  std::vector<PackageFile> own(2);
  if (!KindsActor(heroSource, &own[0], error) || !SampleBoxShotActor("shot", "f0d020ff", &own[1], error)) return false;
  own.push_back(BubbleTexture());
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleEnemiesWorld, "enemies", SampleEnemiesStartWorld(),
                                      SampleEnemiesWorld(), own, out, error);
}

}  // namespace qftools
