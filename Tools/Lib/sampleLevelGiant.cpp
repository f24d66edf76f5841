// The sample disc's giant-robot section (see sampleLevelGiant.h).
#include "sampleLevelGiant.h"

#include <map>
#include <sstream>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "sampleCharacterActors.h"
#include "packageWriter.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

// The pad inputs the giant's controller binds: the main stick's axes and the A, B, X and Y buttons.
constexpr int kStickX = 227, kStickY = 228, kButtonA = 231, kButtonB = 232, kButtonX = 239, kButtonY = 240;

// --- The giant's actor ---------------------------------------------------------------------------------

/// A bone the giant's attacks read, hung from a node of the playground character at a fixed offset.
struct Bone {
  const char* name;
  const char* parent;
  float at[3];
};
const Bone kBones[] = {
    {"pupil", "head", {0, 88, -22}},   // between the eyes, looking the way the character faces
    {"relbow", "armr", {0, -30, 0}}, {"rf1", "relbow", {0, -32, 0}},
    {"lelbow", "arml", {0, -30, 0}}, {"lf1", "lelbow", {0, -32, 0}},
    {"rknee", "legr", {0, -36, 0}},  {"rfoot", "rknee", {0, -36, 0}},
};

/// Which arms an animation swings forward, and over which frames it runs.
struct Swing {
  const char* segment;
  int start, end;
  bool right, left;
};
// The punches (the three standing ones and the three running ones), the stomp and the two lasers,
// each on frames of its own so that the events keyed on those frames belong to it alone.
const Swing kPunches[] = {
    {"attacka", 100, 130, true, false},    {"attackb", 140, 170, false, true},
    {"attackc", 180, 215, true, true},     {"runattacka", 220, 250, true, false},
    {"runattackb", 260, 290, false, true}, {"runattackc", 300, 335, true, true},
};
constexpr int kStompStart = 350, kStompEnd = 390;
const Swing kLasers[] = {{"lasersweepright", 400, 490, false, false}, {"runlaser", 500, 590, false, false}};

/// An arm thrown forward (a quarter turn about x at the segment's middle third) and brought back.
void SwingArm(const ActorDesc& d, ActorSegmentDesc& s, const char* arm) {
  const int n = SampleActorNodeIndex(d, arm);
  if (n < 0) return;
  if (s.anims.size() <= (size_t)n) s.anims.resize((size_t)n + 1);
  const int third = (s.endFrame - s.startFrame) / 3;
  s.anims[(size_t)n].orientation = {SampleActorKey(s.startFrame, 0, 0, 0), SampleActorKey(s.startFrame + third, 0.70711f, 0, 0, 0.70711f),
                                    SampleActorKey(s.endFrame - third, 0.70711f, 0, 0, 0.70711f), SampleActorKey(s.endFrame, 0, 0, 0)};
}

}  // namespace

bool SampleGiantActor(const std::string& heroSource, ActorDesc* out, std::string* error) {
  // The character's source without its "characteranims" line: the giant's own animations come first.
  std::string source, held;
  size_t at = 0;
  while (at < heroSource.size()) {
    size_t end = heroSource.find('\n', at);
    if (end == std::string::npos) end = heroSource.size();
    const std::string line = heroSource.substr(at, end - at);
    (line.compare(0, 14, "characteranims") == 0 ? held : source) += line + "\n";
    at = end + 1;
  }
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  for (const Bone& b : kBones) {
    ActorNodeDesc n;
    n.name = b.name;
    n.parent = SampleActorNodeIndex(d, b.parent);
    if (n.parent < 0) return *error = std::string("the character has no node ") + b.parent, false;
    d.nodes.push_back(n);
  }
  std::vector<ActorEventDesc> events;
  for (const Swing& p : kPunches) {
    ActorSegmentDesc s = SampleHeldPose(d, p.segment, p.start, p.end);
    if (p.right) SwingArm(d, s, "armr");
    if (p.left) SwingArm(d, s, "arml");
    d.segments.push_back(s);
    // The fist lands over the middle third; the next punch may be asked for until just before the end.
    const int third = (p.end - p.start) / 3;
    events.push_back(SampleActionEvent(p.start + 2, WsActionEntry("HitComboCheck").Set("start", {1})));
    events.push_back(SampleActionEvent(p.start + third, WsActionEntry("EnableHitComboDamage").Set("enable", {1})));
    events.push_back(SampleActionEvent(p.end - third, WsActionEntry("EnableHitComboDamage").Set("enable", {0})));
    events.push_back(SampleActionEvent(p.end - 4, WsActionEntry("HitComboCheck").Set("start", {0})));
  }
  ActorSegmentDesc stomp = SampleHeldPose(d, "stomp", kStompStart, kStompEnd);
  const int legr = SampleActorNodeIndex(d, "legr");
  if (legr >= 0 && stomp.anims.size() > (size_t)legr) {
    // The right leg raised in front and brought down at the middle.
    const int mid = (kStompStart + kStompEnd) / 2;
    stomp.anims[(size_t)legr].orientation = {SampleActorKey(kStompStart, 0, 0, 0), SampleActorKey(mid - 6, 0.5f, 0, 0, 0.86603f),
                                             SampleActorKey(mid, 0, 0, 0), SampleActorKey(kStompEnd, 0, 0, 0)};
  }
  d.segments.push_back(stomp);
  events.push_back(SampleActionEvent((kStompStart + kStompEnd) / 2, WsActionEntry("EnableShockwave")));
  for (const Swing& l : kLasers) {
    d.segments.push_back(SampleHeldPose(d, l.segment, l.start, l.end));
    const double hero = Crc("Hero");
    events.push_back(SampleActionEvent(l.start + 10, WsActionEntry("EnableLaser").Set("enable", {1}).Set("nimbrelNode", {hero})));
    events.push_back(SampleActionEvent(l.end - 10, WsActionEntry("EnableLaser").Set("enable", {0}).Set("nimbrelNode", {hero})));
  }
  // The rest of a character's set as the character's source asks for it ("characteranims POSE FRAMES
  // LEAVE-OUT..."), then the bones held at their offsets in every animation.
  std::istringstream line(held);
  std::string key, pose = "breathe";
  int frames = 20;
  std::vector<std::string> leaveOut;
  line >> key >> pose >> frames;
  for (std::string name; line >> name;) leaveOut.push_back(name);
  if (!AddCharacterAnimations(&d, pose, frames, leaveOut)) return *error = "the character has no " + pose, false;
  for (ActorSegmentDesc& s : d.segments)
    for (const Bone& b : kBones) {
      const size_t n = (size_t)SampleActorNodeIndex(d, b.name);
      if (s.anims.size() <= n) s.anims.resize(n + 1);
      if (s.anims[n].position.empty())
        s.anims[n].position = {SampleActorKey(s.startFrame, b.at[0], b.at[1], b.at[2]), SampleActorKey(s.endFrame, b.at[0], b.at[1], b.at[2])};
    }
  d.nodes[0].events = events;
  *out = d;
  return true;
}

namespace {

// --- The section -------------------------------------------------------------------------------------

/// The giant's controller "Pad": the playground's channels, with the punch (A) on channel 4, the
/// stomp (Y) on 5, the laser (B) on 6 and the growl (X) on 7.
WsNode GiantPad() { return SamplePadNode({kStickX, kStickY, 0, 0, kButtonA, kButtonY, kButtonB, kButtonX}); }

/// The giant "Hero": the playground character's capsule wearing the actor "giant", of the giant's
/// control type, with its laser, scorch and shockwave effects.
WsNode GiantHero() {
  WsNode hero = SampleCapsuleHeroNode("giant");
  for (int k = 0; k < 3; ++k) hero.record.placement.position[k] = kSampleGiantStart[k];
  hero.record.placement.orientation[1] = 1.0f;  // facing +z (a character faces its own -z)
  hero.record.placement.orientation[3] = 0.0f;
  hero.record.isStatic = 0;
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["controlType"].numbers = {7};  // the giant robot of the platform levels
  values["giantNimbrelLazerEffect"].numbers = {Crc("GiantLaser")};
  values["giantNimbrelScorchEffect"].numbers = {Crc("GiantScorch")};
  values["giantNimbrelShockwaveEffect"].numbers = {Crc("GiantShockwave")};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  hero.className = "CPropMainCharacter";
  return hero;
}

/// The giant's effects: a red eye laser, a dark scorch trail and a pale stomp shockwave.
std::vector<WsNode> GiantEffects() {
  const Values beam = SampleLaserBeamValues(12, 30, 50, {127, 20, 20, 127}, {127, 110, 110, 127});
  Values scorch;
  scorch["width"].numbers = {20};
  scorch["minDist"].numbers = {10};
  scorch["maxDist"].numbers = {500};
  scorch["tileDistance"].numbers = {500};
  scorch["rGBMax"].numbers = {40};
  scorch["aMin"].numbers = {64};
  scorch["aMax"].numbers = {127};
  scorch["colModSpeed"].numbers = {0.3};
  Values wave;
  wave["fadeOffProportion"].numbers = {0.2};
  wave["colour"].numbers = {120, 120, 127, 100};
  wave["numberOfLayers"].numbers = {1};
  wave["radiusMultiplier"].numbers = {1.05};
  wave["alphaMultiplier"].numbers = {0.85};
  wave["lifetime"].numbers = {0.75};
  wave["finalRadius"].numbers = {2500};
  return {ScreenEffectNode("GiantLaser", "CFxLazer", SchemaClass("Giant Nimbrel Lazer Effect", beam), 0, 0, 0),
          ScreenEffectNode("GiantScorch", "CFxScorch", SchemaClass("Scorch Effect", scorch), 0, 0, 0),
          ScreenEffectNode("GiantShockwave", "CFxShockwave", SchemaClass("Shockwave Effect", wave), 0, 0, 0)};
}

/// A breakable crate: a still box that takes the giant's blows (its melee, its stomp and its running
/// into it), breaking after 95 points of damage (about what a head-on impact and a full combo deal).
WsNode Crate(const char* name, const float* at) {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = 50.0f;  // the box's centre half a metre up: it stands on the node's origin
  WorldScript box;
  box.Float(100.0f).Float(100.0f).Float(100.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"crate", 0.0f}};
  WsNode crate = SampleSimBodyNode(name, "SimBodyBox", still, box, prop);
  for (int k = 0; k < 3; ++k) crate.record.placement.position[k] = at[k];
  crate.record.isStatic = 0;
  Values values;
  // The hit types counted: the player's melee (bit 0), stomp (bit 8) and general hits (bit 9).
  values["hitType"].numbers = {(double)(0x1u | 0x100u | 0x200u)};
  values["removeCollisionWhenDestroyed"].numbers = {1};
  values["swayMaxHits"].numbers = {3};
  values["swayTime"].numbers = {0.25};
  values["reactiveStages"].numbers = {1};
  values["stage1Hits"].numbers = {95};
  values["actorAlpha"].numbers = {1.0};
  crate.entityClass = EntityClassRecord(*WsFindEntityClassRow("Reactive Object"), values);
  crate.className = "CPropReactiveObject";
  return crate;
}

/// The trip hazard: a low still bar across the ground that trips the giant when it walks into it.
WsNode TripHazard() {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = 15.0f;
  WorldScript box;
  box.Float(300.0f).Float(30.0f).Float(60.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"hazard", 0.0f}};
  WsNode hazard = SampleSimBodyNode("TripBar", "SimBodyBox", still, box, prop);
  for (int k = 0; k < 3; ++k) hazard.record.placement.position[k] = kSampleGiantHazard[k];
  hazard.record.isStatic = 0;
  Values values;
  values["initiallyVisible"].numbers = {1};
  values["contactHitType"].numbers = {(double)(1u << 17)};  // the trip hazard's hit
  values["actorAlpha"].numbers = {1.0};
  hazard.entityClass = EntityClassRecord(*WsFindEntityClassRow("Hazard"), values);
  hazard.className = "CPropHazard";
  return hazard;
}

}  // namespace

WsWorld SampleGiantWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), GiantHero(), Crate("Crate1", kSampleGiantCrate[0]),
                      Crate("Crate2", kSampleGiantCrate[1]), TripHazard()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  WsNode chase = SamplePlaygroundCamera();
  for (int k = 0; k < 3; ++k) chase.record.placement.position[k] += kSampleGiantStart[k];
  hall.children = {chase, GiantPad(), physics};
  for (WsNode& n : GiantEffects()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsNode SampleGiantPad() { return GiantPad(); }
WsNode SampleGiantHero() { return GiantHero(); }
std::vector<WsNode> SampleGiantEffects() { return GiantEffects(); }

bool SampleGiantSceneryFiles(const std::string& dataDir, std::vector<PackageFile>* files, std::string* error) {
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, files, error)) return false;
  std::string heroSource;
  if (!SamplePlaygroundHeroSource(*files, &heroSource, error)) return false;
  ActorDesc giant;
  if (!SampleGiantActor(heroSource, &giant, error)) return false;
  PackageFile actor;
  actor.name = "giant";
  actor.data = BuildActor(giant);
  actor.tags = {TagOfExtension("giant.actr")};
  files->push_back(actor);
  return true;
}

WsWorld SampleGiantStartWorld() { return SampleStartWorldTowards(kSampleGiantWorld); }

bool BuildSampleGiantWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> files, own;
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &files, error) ||
      !GatherPackageFolder(dataDir + "/packages/giant", true, &own, error))
    return false;
  files.insert(files.end(), own.begin(), own.end());
  std::string heroSource;
  if (!SamplePlaygroundHeroSource(files, &heroSource, error)) return false;
  ActorDesc giant;
  if (!SampleGiantActor(heroSource, &giant, error)) return false;
  PackageFile actor;
  actor.name = "giant";
  actor.data = BuildActor(giant);
  actor.tags = {TagOfExtension("giant.actr")};
  files.push_back(actor);
  if (!CompileCollisionMeshSources(&files, error) || !CompileActorSources(&files, error)) return false;
  SampleWorldPackage level;
  level.name = kSampleGiantWorld;
  level.image = BuildPackage(kSampleGiantWorld, files, PackageOptions(), error);
  if (level.image.empty()) return false;
  out->push_back(std::move(level));
  return AddWorldScriptPackage(prefix + "giant_vwtm", "giant", SampleGiantStartWorld(), out, error) &&
         AddWorldScriptPackage(std::string(kSampleGiantWorld) + "_vwtm", kSampleGiantWorld, SampleGiantWorld(), out, error);
}

}  // namespace qftools
