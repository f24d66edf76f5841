// The sample disc's train-stopping level (see sampleLevelTrain.h).
#include "sampleLevelTrain.h"

#include <map>

#include "actorWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleCharacterActors.h"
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

constexpr double kDeployAnywhere = 4;  // an asset looked for in whichever package holds it
constexpr double kNormalDifficulty = 2;

/// The character facing +z (a character faces along its own -z).
void FacePlusZ(WsNode& n) {
  n.record.placement.orientation[1] = 1.0f;
  n.record.placement.orientation[3] = 0.0f;
}

/// The playground's main character "Hero" at the lane's start facing +z.
WsNode TrainHero() {
  WsNode hero = SamplePlaygroundHero();
  hero.record.placement.position[0] = kSampleTrainLaneX;
  hero.record.placement.position[2] = kSampleTrainStartZ;
  return hero;
}

/// An onlooker standing at (x, z) facing the camera, showing its actor through the animation queue (so
/// that its class's animations play).
WsNode Onlooker(const char* name, const char* actor, float x, float z, const char* entityClass, const char* className,
                Values values) {
  SimBodyValues body;
  body.offset[1] = 35.0f;  // as the main character's capsule: its lower end on the node's origin
  body.rotationMode = 2;
  WorldScript capsule;
  capsule.Float(35.0f).Float(100.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  prop.animQueueLength = 4;
  WsNode n = SampleSimBodyNode(name, "SimBodyCapsule", body, capsule, prop);
  n.record.placement.position[0] = x;
  n.record.placement.position[2] = z;
  n.record.isStatic = 0;
  values["idleAnim"].numbers = {Crc("breathe")};
  values["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow(entityClass), values);
  n.className = className;
  return n;
}

/// The worried onlooker on the left of the track, the rival on its right.
std::vector<WsNode> Onlookers() {
  Values crombie, dreaded;
  crombie["worriedAnim"].numbers = {Crc("walk")};
  crombie["relaxingAnim"].numbers = {Crc("breathe")};
  dreaded["winingAnim"].numbers = {Crc("run")};
  dreaded["loosingAnim"].numbers = {Crc("walk")};
  return {Onlooker("Crombie", "crombie", kSampleTrainLaneX - 260.0f, -150.0f, "Crombie Tobble Character",
                   "CTrainStopersCharacter_CrombieTobble", crombie),
          Onlooker("Dreaded", "dreaded", kSampleTrainLaneX + 260.0f, -150.0f, "Dreaded Tobble Character",
                   "CTrainStopersCharacter_DreadedTobble", dreaded)};
}

/// A box body w x h x d standing on its origin at (x, z), showing the actor: massive beside the
/// character, without gravity, never put to sleep or turned (moved only by its own class).
WsNode StandingBox(const char* name, const char* actor, float w, float h, float d, float x, float z) {
  SimBodyValues body;
  body.mass = 1000000.0f;
  body.bodyFlags = kSimBodyNoGravity | kSimBodyNoDisable | kSimBodyNoRotation;
  body.offset[1] = h / 2.0f;
  WorldScript box;
  box.Float(w).Float(h).Float(d).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", body, box, prop);
  n.record.placement.position[0] = x;
  n.record.placement.position[2] = z;
  n.record.isStatic = 0;
  return n;
}

/// The track "TrainTrack" along the lane from its start to its end, and the train "Train" on it, a
/// body the game moves along the track.
std::vector<WsNode> TrainAndTrack() {
  WsNode track = SamplePlacedNode("spline", "TrainTrack", 0, 0, 0);
  WriteSplineRecord(track.kindData, WsStraightSpline({{kSampleTrainLaneX, 0.0f, kSampleTrainTrackStartZ},
                                                      {kSampleTrainLaneX, 0.0f, kSampleTrainTrackEndZ}}));
  const float middle = (kSampleTrainTrackStartZ + kSampleTrainTrackEndZ) / 2.0f;
  WsNode train = StandingBox("Train", "train", 160.0f, 180.0f, 300.0f, kSampleTrainLaneX, middle);
  Values v;
  v["trackSpline"].numbers = {Crc("TrainTrack")};
  v["breatheAnim"].numbers = {Crc("breathe")};
  v["breakdownAnim"].numbers = {Crc("breakdown")};
  v["breakdownBreatheAnim"].numbers = {Crc("brokenloop")};
  v["trainSpeed"].numbers = {100};
  v["pushSpeedMultiplier"].numbers = {10};
  v["hardModifier"].numbers = {0.75};
  v["actorAlpha"].numbers = {1.0};
  train.entityClass = EntityClassRecord(*WsFindEntityClassRow("Train Stopers Train"), v);
  train.className = "CTrainStopersTrain";
  return {track, train};
}

/// The game node "TrainGame" and the mark "TrainMark" the character is held at while it plays.
std::vector<WsNode> Game() {
  WsNode mark = SamplePlacedNode("refpoint", "TrainMark", kSampleTrainLaneX, 0.0f, kSampleTrainMarkZ);
  FacePlusZ(mark);
  WsNode game = SamplePlacedNode("refpoint", "TrainGame", kSampleTrainLaneX, 0.0f, kSampleTrainMarkZ);
  game.record.isStatic = 0;
  Values v;
  v["restoreCamera"].numbers = {1};
  v["controller"].numbers = {Crc("Pad")};
  v["tobble"].numbers = {Crc("Hero")};
  v["tobblePositionNode"].numbers = {Crc("TrainMark")};
  v["tobbleAnimResource"].numbers = {Crc("trainanims"), kDeployAnywhere};
  v["train"].numbers = {Crc("Train")};
  v["crombieTobble"].numbers = {Crc("Crombie")};
  v["dreadedTobble"].numbers = {Crc("Dreaded")};
  v["hasCountdown"].numbers = {0};
  game.entityClass = EntityClassRecord(*WsFindEntityClassRow("Train Stopers Mini Game"), v);
  game.className = "CTrainStopersController";
  return {mark, game};
}

/// The trigger box "TrainBox" round the start, whose condition starts the game once; the condition
/// "OnTrainWon" showing the hidden flag "WonFlag" once the game is over and won, the train resting in
/// the box "TrackStartBox" at the track's start.
std::vector<WsNode> TriggerAndFlag() {
  WsNode box = SamplePlacedNode("trigger_box", "TrainBox", kSampleTrainLaneX, 0, kSampleTrainStartZ);
  const float lo[3] = {-150, -20, -150}, hi[3] = {150, 200, 150};
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  WsNode onBox = SamplePlacedNode("condition", "OnTrainBox", 0, 0, 0);
  ConditionRecordDesc start;
  start.fireType = 1;  // once
  WsOperand inside = WsCondition("ffInTriggerZone");
  inside.values["node"].numbers = {Crc("Hero")};
  inside.values["trigger"].numbers = {Crc("TrainBox")};
  start.expression.operands = {inside};
  start.thenActions = {WsActionEntry("StartMiniGame")
                           .Set("gameNode", {Crc("TrainGame")})
                           .Set("transitionAfter", {0})
                           .Set("difficulty", {kNormalDifficulty})};
  WriteConditionRecord(onBox.kindData, start);

  WsNode flag = StandingBox("WonFlag", "wonflag", 10.0f, 200.0f, 10.0f, kSampleTrainLaneX - 180.0f, 250.0f);
  flag.record.visible = 0;
  Values f;
  f["actorAlpha"].numbers = {1.0};
  flag.entityClass = EntityClassRecord(*WsFindEntityClassRow("Game Object"), f);
  flag.className = "CPropGameObject";
  // A game counts as won until it is lost (before it starts too), so the condition also asks for the
  // train at the track's start, where only a won game leaves it.
  WsNode startBox = SamplePlacedNode("trigger_box", "TrackStartBox", kSampleTrainLaneX, 0, kSampleTrainTrackStartZ);
  const float startLo[3] = {-100, -20, -60}, startHi[3] = {100, 200, 60};
  WriteTriggerBoxRecord(startBox.kindData, startLo, startHi);
  WsNode onWon = SamplePlacedNode("condition", "OnTrainWon", 0, 0, 0);
  ConditionRecordDesc won;
  won.fireType = 1;
  WsOperand atStart = WsCondition("ffInTriggerZone");
  atStart.values["node"].numbers = {Crc("Train")};
  atStart.values["trigger"].numbers = {Crc("TrackStartBox")};
  WsOperand over = WsCondition("HasMiniGameFinished");
  over.values["miniGame"].numbers = {Crc("TrainGame")};
  WsOperand hasWon = WsCondition("HasWonMiniGame");
  hasWon.values["minigameNode"].numbers = {Crc("TrainGame")};
  won.expression.operands = {atStart, over, hasWon};  // all of them
  won.thenActions = {WsActionEntry("faShowNode").Set("nodeName", {Crc("WonFlag")}).Set("visible", {1})};
  WriteConditionRecord(onWon.kindData, won);
  return {box, onBox, startBox, onWon, flag};
}

/// The character's source with its blue turned to the colour: an onlooker of its own look.
bool RecolouredCharacter(const std::string& heroSource, const char* name, const char* rgba, PackageFile* out,
                         std::string* error) {
  std::string source = heroSource;
  for (size_t at = source.find("3070d0ff"); at != std::string::npos; at = source.find("3070d0ff", at))
    source.replace(at, 8, rgba);
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  out->name = name;
  out->data = BuildActor(d);
  out->tags = {TagOfExtension(std::string(name) + ".actr")};
  return true;
}

/// The game's animation set "trainanims": the character's actor with the standing and pushing poses of
/// the game, normal, winning and losing (a push holds both arms straight out in front).
bool TrainAnimations(const std::string& heroSource, PackageFile* out, std::string* error) {
  ActorDesc d;
  if (!ParseActorSource(heroSource, &d, error)) return false;
  const int armr = SampleActorNodeIndex(d, "armr"), arml = SampleActorNodeIndex(d, "arml");
  if (armr < 0 || arml < 0) return *error = "the character has no arms", false;
  const struct {
    const char* name;
    int start, end;
    bool push;
  } poses[] = {
      {"trainbreathe", 500, 530, false},        {"trainwalk", 540, 560, true},
      {"trainbreathewinning", 570, 600, false}, {"trainwalkwinning", 610, 630, true},
      {"trainbreathelosing", 640, 670, false},  {"trainwalklosing", 680, 700, true},
  };
  for (const auto& p : poses) {
    ActorSegmentDesc s = SampleHeldPose(d, p.name, p.start, p.end);
    if (p.push) {
      if (s.anims.size() <= (size_t)(armr > arml ? armr : arml)) return *error = "the character's arms have no pose", false;
      for (int arm : {armr, arml})  // a quarter turn about x: the arm held out forwards
        s.anims[(size_t)arm].orientation = {SampleActorKey(p.start, 0.70711f, 0, 0, 0.70711f),
                                            SampleActorKey(p.end, 0.70711f, 0, 0, 0.70711f)};
    }
    d.segments.push_back(s);
  }
  out->name = "trainanims";
  out->data = BuildActor(d);
  out->tags = {TagOfExtension("trainanims.actr")};
  return true;
}

}  // namespace

WsWorld SampleTrainWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  WsNode& chase = hall.children[0];
  chase.record.placement.position[0] += kSampleTrainLaneX;
  chase.record.placement.position[2] += kSampleTrainStartZ;
  std::vector<WsNode> train = TrainAndTrack(), game = Game(), trigger = TriggerAndFlag();
  // The bodies on the simulation (the room's children are added after: they move it in memory).
  WsNode& physics = hall.children[2];
  physics.children[1] = TrainHero();
  for (WsNode& n : Onlookers()) physics.children.push_back(std::move(n));
  physics.children.push_back(train[1]);
  physics.children.push_back(trigger.back());
  trigger.pop_back();
  hall.children.push_back(train[0]);
  for (WsNode& n : game) hall.children.push_back(std::move(n));
  for (WsNode& n : trigger) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleTrainStartWorld() { return SampleStartWorldTowards(kSampleTrainWorld); }

bool BuildSampleTrainWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own;
  std::string heroSource;
  if (!SamplePlaygroundHeroSource(dataDir, &heroSource, error)) return false;
  if (!GatherPackageFolder(dataDir + "/packages/train", true, &own, error) || !CompileActorSources(&own, error))
    return false;
  PackageFile crombie, dreaded, anims;
  if (!RecolouredCharacter(heroSource, "crombie", "30a048ff", &crombie, error) ||
      !RecolouredCharacter(heroSource, "dreaded", "8038a0ff", &dreaded, error) ||
      !TrainAnimations(heroSource, &anims, error))
    return false;
  own.push_back(crombie);
  own.push_back(dreaded);
  own.push_back(anims);
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleTrainWorld, "train", SampleTrainStartWorld(),
                                      SampleTrainWorld(), std::move(own), out, error);
}

}  // namespace qftools
