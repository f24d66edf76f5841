// The sample disc's roof-top boss level (see sampleLevelRoofTop.h).
#include "sampleLevelRoofTop.h"

#include <math.h>

#include <map>
#include <string>

#include "actorWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleCharacterActors.h"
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
constexpr const char* kShadowTexture = "rooftop_shadow";
constexpr double kDeployDont = 4;      // EFDEPLOYLOCATION_DONT: the asset is in the level's package
constexpr double kCarType = 2;         // EPSEPROJECTILE_TYPE_GP_CAR_1
constexpr double kUpAndAway = 8;       // EPSEPROJECTILE_TARGET_UP_AND_AWAY
// The pad inputs: the main stick, A (jump, channel 4) and X (the ray's charge button, channel 5).
constexpr int kStickX = 227, kStickY = 228, kButtonA = 231, kButtonX = 239;

// --- The boss's actor --------------------------------------------------------------------------------

/// A node the boss's code reads, hung from a node of the playground character at a fixed offset.
struct Bone {
  const char* name;
  const char* parent;
  float at[3];
};
const Bone kBones[] = {
    {"pupil", "head", {0, 88, -22}},  // between the eyes, looking the way the character faces
    {"neck", "body", {0, 70, 0}},
    {"rhand", "armr", {0, -62, 0}},   // where the thrown car is held
};

// The boss's animations, each on frames of its own so that the events keyed on them belong to it.
constexpr int kThrowStart = 600, kThrowTake = 604, kThrowHold = 606, kThrowRelease = 622, kThrowEnd = 640;
constexpr int kLaserStart = 650, kLaserOn = 660, kLaserOff = 740, kLaserEnd = 750;
struct Pose {
  const char* segment;
  int start, end;
  bool rightUp, leftUp;
};
const Pose kPoses[] = {
    {"rooftopelectrified", 760, 820, true, true}, {"wakeypunch", 830, 860, true, false},
    {"growlstanding", 870, 900, false, false},     {"dodge_right", 910, 940, false, true},
    {"duck", 950, 980, false, false},              {"dodge_left", 990, 1020, true, false},
};

/// An arm raised over the head (half a turn about x) through the middle of the segment.
void RaiseArm(const ActorDesc& d, ActorSegmentDesc& s, const char* arm) {
  const int n = SampleActorNodeIndex(d, arm);
  if (n < 0) return;
  if (s.anims.size() <= (size_t)n) s.anims.resize((size_t)n + 1);
  const int quarter = (s.endFrame - s.startFrame) / 4;
  s.anims[(size_t)n].orientation = {SampleActorKey(s.startFrame, 0, 0, 0), SampleActorKey(s.startFrame + quarter, 1, 0, 0, 0),
                                    SampleActorKey(s.endFrame - quarter, 1, 0, 0, 0), SampleActorKey(s.endFrame, 0, 0, 0)};
}

/// The boss "rooftopboss": the playground character in purple with its "pupil", "neck" and "rhand";
/// the car throw "rooftopcarthrow" (the right arm raised, the car taken into the hand and let go
/// upwards at the top), the laser "rooftoplaser" (whose events switch the eye laser on and off) and
/// the other attacks' and dodges' poses.
bool BossActor(const std::string& heroSource, PackageFile* out, std::string* error) {
  std::string source = heroSource;
  for (size_t at = source.find("3070d0ff"); at != std::string::npos; at = source.find("3070d0ff", at))
    source.replace(at, 8, "7040a0ff");
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  for (const Bone& b : kBones) {
    ActorNodeDesc n;
    n.name = b.name;
    n.parent = SampleActorNodeIndex(d, b.parent);
    if (n.parent < 0) return *error = std::string("the character has no node ") + b.parent, false;
    d.nodes.push_back(n);
  }
  ActorSegmentDesc throwing = SampleHeldPose(d, "rooftopcarthrow", kThrowStart, kThrowEnd);
  RaiseArm(d, throwing, "armr");
  d.segments.push_back(throwing);
  d.segments.push_back(SampleHeldPose(d, "rooftoplaser", kLaserStart, kLaserEnd));
  for (const Pose& p : kPoses) {
    ActorSegmentDesc s = SampleHeldPose(d, p.segment, p.start, p.end);
    if (p.rightUp) RaiseArm(d, s, "armr");
    if (p.leftUp) RaiseArm(d, s, "arml");
    d.segments.push_back(s);
  }
  for (ActorSegmentDesc& s : d.segments)
    for (const Bone& b : kBones) {
      const size_t n = (size_t)SampleActorNodeIndex(d, b.name);
      if (s.anims.size() <= n) s.anims.resize(n + 1);
      if (s.anims[n].position.empty())
        s.anims[n].position = {SampleActorKey(s.startFrame, b.at[0], b.at[1], b.at[2]),
                               SampleActorKey(s.endFrame, b.at[0], b.at[1], b.at[2])};
    }
  // The car's events belong to the hand, where the car is held; the laser's to the root.
  const size_t hand = (size_t)SampleActorNodeIndex(d, "rhand");
  d.nodes[hand].events = {
      SampleActionEvent(kThrowTake, WsActionEntry("SetCurrentProjectile")
                                        .Set("targetCharacter", {Crc("Boss")})
                                        .Set("projectileType", {kCarType})
                                        .Set("target", {kUpAndAway})
                                        .Set("angularVelocity", {0.05, 0.08, 0.0})),
      SampleActionEvent(kThrowHold, WsActionEntry("CreateAndActorAttachCurrentProjectile").Set("disableCollision", {1})),
      SampleActionEvent(kThrowRelease, WsActionEntry("LaunchActorAttachedProjectile"))};
  d.nodes[0].events.push_back(SampleActionEvent(kLaserOn, WsActionEntry("EnableLaser").Set("enable", {1})));
  d.nodes[0].events.push_back(SampleActionEvent(kLaserOff, WsActionEntry("EnableLaser").Set("enable", {0})));
  out->name = "rooftopboss";
  out->data = BuildActor(d);
  out->tags = {TagOfExtension("rooftopboss.actr")};
  return true;
}

// --- The dish, the ray and the car ---------------------------------------------------------------------

/// An actor built from its source text under the name given.
bool SourceActor(const char* name, const std::string& source, PackageFile* out, std::string* error) {
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return *error = std::string(name) + ": " + *error, false;
  out->name = name;
  out->data = BuildActor(d);
  out->tags = {TagOfExtension(std::string(name) + ".actr")};
  return true;
}

/// The four animations of a raised part: going up, going down, held up and held down, the part's
/// position rising by `lift`.
std::string RaisedPartAnimations(const char* part, const char* const names[4], float lift) {
  const int frames[4][2] = {{0, 30}, {40, 70}, {80, 120}, {130, 170}};
  const float from[4] = {0, lift, lift, 0}, to[4] = {lift, 0, lift, 0};
  std::string s;
  for (int i = 0; i < 4; ++i)
    s += "segment " + std::string(names[i]) + " " + names[i] + " " + std::to_string(frames[i][0]) + " " +
         std::to_string(frames[i][1]) + "\n";
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k)
      s += "key " + std::string(names[i]) + " " + part + " position " + std::to_string(frames[i][k]) + " 0 " +
           std::to_string(k ? to[i] : from[i]) + " 0\n";
  return s;
}

/// The dish "dish": a grey post and a white plate with a red centre facing +z (the boss), which rises
/// 130 up the post; the wreck "dishwreck": the post and the plate fallen, blackened.
bool DishActors(PackageFile* dish, PackageFile* wreck, std::string* error) {
  const char* const names[4] = {"open", "close", "openbreathe", "closedbreathe"};
  const std::string source = std::string("form displaylist\nnode base -\nnode plate base\n") +
                             "box base solid 606870ff -8 0 -8 8 140 8\n"
                             "box plate solid e0e4e8ff -80 0 -12 80 120 12\n"
                             "box plate solid e03030ff -20 40 12 20 80 16\n"
                             "bounds -80 80 0 260 -16 16 150\n" +
                             RaisedPartAnimations("plate", names, 130.0f);
  const char* const wreckSource =
      "form displaylist\n"
      "node base -\n"
      "box base solid 303438ff -12 0 -12 12 60 12\n"
      "box base solid 202020ff -80 0 -60 80 20 40\n"
      "bounds -80 80 0 60 -60 40 110\n";
  return SourceActor("dish", source, dish, error) && SourceActor("dishwreck", wreckSource, wreck, error);
}

/// The shrink ray "shrinkray": a dark base and a barrel along -z (the way the ray points), which
/// rises 60 out of the base.
bool RayActor(PackageFile* out, std::string* error) {
  const char* const names[4] = {"goup", "godown", "upbreathe", "downbreathe"};
  const std::string source = std::string("form displaylist\nnode base -\nnode barrel base\n") +
                             "box base solid 404850ff -40 0 -30 40 40 30\n"
                             "box barrel solid 40c0d0ff -15 30 -80 15 60 20\n"
                             "bounds -40 40 0 130 -80 30 110\n" +
                             RaisedPartAnimations("barrel", names, 60.0f);
  return SourceActor("shrinkray", source, out, error);
}

/// The car "car": an orange body with a dark roof, 120 long, centred on its origin.
bool CarActor(PackageFile* out, std::string* error) {
  const char* const source =
      "form displaylist\n"
      "node car -\n"
      "box car solid e07020ff -30 -20 -60 30 5 60\n"
      "box car solid 303848ff -25 5 -30 25 25 25\n"
      "bounds -30 30 -20 25 -60 60 70\n";
  return SourceActor("car", source, out, error);
}

/// The car's shadow: a dark disc fading to nothing at its rim, 32 texels across.
PackageFile ShadowTexture() {
  const int n = 32;
  RgbaImage image = MakeImage(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (float)x + 0.5f - n / 2.0f, dy = (float)y + 0.5f - n / 2.0f;
      const float r = sqrtf(dx * dx + dy * dy) / (n / 2.0f);
      const unsigned alpha = r < 0.7f ? 0xC0u : r < 1.0f ? (unsigned)(0xC0 * (1.0f - r) / 0.3f) : 0u;
      image.Set(x, y, 0x10101000u | alpha);
    }
  TextureDesc t;
  t.format = kTexRGBA8;
  t.frames = {image};
  return PackageFile{kShadowTexture, BuildTexture(t), {Tag("TEXR")}};
}

// --- The level ---------------------------------------------------------------------------------------

/// The controller "Pad": the playground's stick and jump, and the ray's charge button on channel 5.
WsNode RoofTopPad() { return SamplePadNode({kStickX, kStickY, 0, 0, kButtonA, kButtonX}); }

/// The boss "Boss" at its place facing the start, wearing "rooftopboss", on the manager, not turning.
WsNode Boss() {
  WsNode boss = SampleCapsuleEnemyNode("Boss", kSampleRoofTopBoss[0], kSampleRoofTopBoss[1], kSampleRoofTopBoss[2],
                                       "rooftopboss");
  Values v;
  v["actorAlpha"].numbers = {1.0};
  v["roofTopManager"].numbers = {Crc("RoofTop")};
  v["trackPlayer"].numbers = {0};
  v["lazerEffect"].numbers = {0};
  boss.entityClass = EntityClassRecord(*WsFindEntityClassRow("RoofTop Nimbrel"), v);
  boss.className = "CPropRoofTopNimbrel";
  return boss;
}

/// A still box body `name` at `at` showing the actor, its box w x h x d standing on the node's origin.
WsNode StillBox(const char* name, const float* at, const char* actor, float w, float h, float depth) {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = h / 2.0f;
  WorldScript box;
  box.Float(w).Float(h).Float(depth).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  prop.animQueueLength = 4;
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", still, box, prop);
  for (int k = 0; k < 3; ++k) n.record.placement.position[k] = at[k];
  n.record.isStatic = 0;
  return n;
}

/// The dish "Dish" facing the boss: up for 10 s once raised; destroyed, it shows "dishwreck".
WsNode Dish() {
  WsNode dish = StillBox("Dish", kSampleRoofTopDish, "dish", 160.0f, 250.0f, 24.0f);
  Values v;
  v["actorAlpha"].numbers = {1.0};
  v["duration"].numbers = {10.0};
  v["giantNimbrel"].numbers = {Crc("Boss")};
  v["destroyedMesh"].numbers = {Crc("dishwreck"), kDeployDont};
  dish.entityClass = EntityClassRecord(*WsFindEntityClassRow("RoofTop Satellite"), v);
  dish.className = "CPropRoofTopSatellite";
  return dish;
}

/// The shrink ray "Ray" beside the start, turned to point +z: up for 30 s once raised, no targets.
WsNode Ray() {
  WsNode ray = StillBox("Ray", kSampleRoofTopRay, "shrinkray", 80.0f, 60.0f, 60.0f);
  ray.record.placement.orientation[1] = 1.0f;  // half a turn about y: the barrel (its -z) along +z
  ray.record.placement.orientation[3] = 0.0f;
  Values v;
  v["actorAlpha"].numbers = {1.0};
  v["duration"].numbers = {30.0};
  v["giantNimbrel"].numbers = {Crc("Boss")};
  v["destroyedMesh"].numbers = {0, kDeployDont};
  ray.entityClass = EntityClassRecord(*WsFindEntityClassRow("RoofTop ShrinkRay"), v);
  ray.className = "CPropRoofTopShrinkRay";
  return ray;
}

/// The car pool's source "Car": a box body flying straight up at 15 m a second once let go, two at
/// most in flight, hurting the player by 1; under the ground out of the way.
WsNode Car() {
  SimBodyValues body;
  WorldScript box;
  box.Float(60.0f).Float(45.0f).Float(120.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"car", 0.0f}};
  WsNode car = SampleSimBodyNode("Car", "SimBodyBox", body, box, prop);
  car.record.placement.position[1] = -500.0f;
  car.record.isStatic = 0;
  Values v;
  v["type"].numbers = {kCarType};
  v["flags"].numbers = {(double)(1u << 1)};  // bDamagePlayer; no gravity (flag 0): the car's own fall
  v["fireVelocity"].numbers = {0, 1500, 0};
  v["maxLifetime"].numbers = {10.0};
  v["maxActive"].numbers = {2};
  v["damage"].numbers = {1.0};
  v["actorAlpha"].numbers = {1.0};
  v["roofTopController"].numbers = {Crc("RoofTop")};
  car.entityClass = EntityClassRecord(*WsFindEntityClassRow("Rooftop Projectile"), v);
  car.className = "CPropRoofTopProjectile";
  return car;
}

/// A group `name` of the nodes named.
WsNode Group(const char* name, const std::vector<const char*>& members) {
  WsNode g = SamplePlacedNode("group", name, 0, 0, 0);
  std::vector<uint32_t> crcs;
  for (const char* m : members) crcs.push_back(StringLwrCRC(m));
  WriteGroupRecord(g.kindData, (int)crcs.size(), crcs);
  return g;
}

/// The roof-top manager "RoofTop", the drop points and their groups, the car's shadow, the boss's eye
/// laser and the groups the director raises the dish and the ray through.
std::vector<WsNode> Arena() {
  std::vector<WsNode> nodes;
  Values m;
  m["leftHandProjectileGroup"].numbers = {Crc("LeftDrops")};
  m["rightHandProjectileGroup"].numbers = {Crc("RightDrops")};
  m["roofTopRefPtShadow"].numbers = {Crc("CarShadow")};
  m["nimbrelLaserEffect"].numbers = {Crc("BossLaser")};
  m["nimbrelChargeTime"].numbers = {3.0};
  WsNode manager = SamplePlacedNode("refpoint", "RoofTop", 0, 0, 0);
  manager.entityClass = EntityClassRecord(*WsFindEntityClassRow("RoofTop Manager"), m);
  nodes.push_back(manager);
  nodes.push_back(SamplePlacedNode("refpoint", "DropLeft", kSampleRoofTopDrop[0][0], kSampleRoofTopDrop[0][1],
                                   kSampleRoofTopDrop[0][2]));
  nodes.push_back(SamplePlacedNode("refpoint", "DropRight", kSampleRoofTopDrop[1][0], kSampleRoofTopDrop[1][1],
                                   kSampleRoofTopDrop[1][2]));
  nodes.push_back(Group("LeftDrops", {"DropLeft"}));
  nodes.push_back(Group("RightDrops", {"DropRight"}));
  nodes.push_back(Group("Dishes", {"Dish"}));
  nodes.push_back(Group("Rays", {"Ray"}));
  Values s;
  s["shadowTexture"].numbers = {Crc(kShadowTexture), kDeployDont};
  s["alphaIncrement"].numbers = {2.0};
  s["scaleIncrement"].numbers = {2.5};
  s["maxShadowDimension"].numbers = {90.0};
  WsNode shadow = SamplePlacedNode("refpoint", "CarShadow", 0, -500, 0);
  shadow.entityClass = EntityClassRecord(*WsFindEntityClassRow("Ref Point RoofTop  Shadow"), s);
  shadow.className = "CPropRoofTopShadow";
  shadow.record.isStatic = 0;
  nodes.push_back(shadow);
  const Values beam = SampleLaserBeamValues(14, 25, 40, {127, 10, 10, 127}, {127, 110, 100, 127});
  nodes.push_back(ScreenEffectNode("BossLaser", "CFxLazer", SchemaClass("Giant Nimbrel Lazer Effect", beam), 0, 0, 0));
  return nodes;
}

/// The director: the throws, the dish raised, the laser, and the ray raised.
WsNode Director() {
  WsNode n = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  // Each entry's delay counts from the level's start.
  GiveActions(n, {SampleTimedEntry("StartRoofTopBossThrowAttack", kSampleRoofTopThrowFrame).Set("nimbrelBoss", {Crc("Boss")}),
                  SampleTimedEntry("ActivateSatellite", kSampleRoofTopDishFrame).Set("satelliteRefPtGroup", {Crc("Dishes")}),
                  SampleTimedEntry("StartRoofTopBossLaserAttack", kSampleRoofTopLaserFrame).Set("nimbrelBoss", {Crc("Boss")}),
                  SampleTimedEntry("ActivateSatellite", kSampleRoofTopRayFrame).Set("satelliteRefPtGroup", {Crc("Rays")})});
  return n;
}

}  // namespace

WsWorld SampleRoofTopWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  hall.children[1] = RoofTopPad();
  WsNode& physics = hall.children[2];  // the simulation, after the camera and the controller
  for (WsNode n : {Boss(), Dish(), Ray(), Car()}) physics.children.push_back(std::move(n));
  for (WsNode& n : Arena()) hall.children.push_back(std::move(n));
  hall.children.push_back(Director());
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleRoofTopStartWorld() { return SampleStartWorldTowards(kSampleRoofTopWorld); }

bool BuildSampleRoofTopWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::string heroSource;
  if (!SamplePlaygroundHeroSource(dataDir, &heroSource, error)) return false;
  std::vector<PackageFile> own(5);
  if (!BossActor(heroSource, &own[0], error) || !DishActors(&own[1], &own[2], error) || !RayActor(&own[3], error) ||
      !CarActor(&own[4], error))
    return false;
  own.push_back(ShadowTexture());
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleRoofTopWorld, "rooftop", SampleRoofTopStartWorld(),
                                      SampleRoofTopWorld(), own, out, error);
}

}  // namespace qftools
