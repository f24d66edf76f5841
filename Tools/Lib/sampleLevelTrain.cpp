// The sample disc's train-stopping level (see sampleLevelTrain.h).
#include "sampleLevelTrain.h"

#include <string.h>

#include <map>
#include <utility>

#include "actorWriter.h"
#include "burstEffectWriter.h"
#include "cameraClassWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleCharacterActors.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

/// An animation attribute: the segment, by name, of whichever actor plays it.
std::vector<double> Anim(const char* segment) { return {0, (double)StringCRC(segment)}; }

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
  values["idleAnim"].numbers = Anim("breathe");
  values["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow(entityClass), values);
  n.className = className;
  return n;
}

/// The worried onlooker on the left of the track, the rival on its right.
std::vector<WsNode> Onlookers() {
  Values crombie, dreaded;
  crombie["worriedAnim"].numbers = Anim("walk");
  crombie["relaxingAnim"].numbers = Anim("breathe");
  dreaded["winingAnim"].numbers = Anim("run");
  dreaded["loosingAnim"].numbers = Anim("walk");
  return {Onlooker("Crombie", "crombie", kSampleTrainLaneX - 260.0f, -150.0f, "Crombie Tobble Character",
                   "CTrainStopersCharacter_CrombieTobble", crombie),
          Onlooker("Dreaded", "dreaded", kSampleTrainLaneX + 260.0f, -150.0f, "Dreaded Tobble Character",
                   "CTrainStopersCharacter_DreadedTobble", dreaded)};
}

/// A box body w x h x d standing on its origin at (x, z), showing the actor (through an animation
/// queue when `animated`): massive beside the character, without gravity, never put to sleep or turned
/// (moved only by its own class).
WsNode StandingBox(const char* name, const char* actor, float w, float h, float d, float x, float z,
                   bool animated = false) {
  SimBodyValues body;
  body.mass = 1000000.0f;
  body.bodyFlags = kSimBodyNoGravity | kSimBodyNoDisable | kSimBodyNoRotation;
  body.offset[1] = h / 2.0f;
  WorldScript box;
  box.Float(w).Float(h).Float(d).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  if (animated) prop.animQueueLength = 4;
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
  WsNode train = StandingBox("Train", "train", 160.0f, 180.0f, 300.0f, kSampleTrainLaneX, middle, true);
  Values v;
  v["trackSpline"].numbers = {Crc("TrainTrack")};
  v["breatheAnim"].numbers = Anim("breathe");
  v["breakdownAnim"].numbers = Anim("breakdown");
  v["breakdownBreatheAnim"].numbers = Anim("brokenloop");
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
  v["successCutscene"].numbers = {Crc(kSampleTrainWonCutscene)};
  v["failedCutscene"].numbers = {Crc(kSampleTrainLostCutscene)};
  game.entityClass = EntityClassRecord(*WsFindEntityClassRow("Train Stopers Mini Game"), v);
  game.className = "CTrainStopersController";
  return {mark, game};
}

/// A "Start Pooled Effect" of the puff at a world point (no node to follow).
WsActionEntry PuffAt(const float* at) {
  return WsActionEntry("Start Pooled Effect")
      .Set("effect", {Crc(kSampleTrainPuff)})
      .Set("useNodeOrientation", {0})
      .Set("positionOffset", {at[0], at[1], at[2]})
      .Set("keepRelativePositions", {0})
      .Set("keepRelativeOrientations", {0});
}

/// The puff's template "TrainPuff", a never-ending orange super-nova hidden until started, and the
/// pool node "PuffPool" making two copies of it.
std::vector<WsNode> PuffPool() {
  const WorldScript values = BurstEffectValues(BurstClass::SuperNova, {{"numSpokes", {12}},
                                                                      {"innerRadius", {10}},
                                                                      {"outerRadius", {110}},
                                                                      {"minSpokeWidth", {14}},
                                                                      {"maxSpokeWidth", {30}},
                                                                      {"innerColour", {127, 127, 40, 127}},
                                                                      {"outerColour", {127, 60, 0, 60}}});
  WsNode puff = SamplePlacedNode("effect", kSampleTrainPuff, 0, 0, 0);
  puff.className = "CSuperNovaEffect";
  puff.entityClass = BurstEffectClass(BurstClass::SuperNova, values);
  puff.record.enabled = 0;
  puff.record.visible = 0;
  puff.record.isStatic = 0;
  EffectRecordDesc effect;
  effect.neverEnding = 1;
  WriteEffectRecord(puff.kindData, effect);
  Values row;
  row["effect"].numbers = {Crc(kSampleTrainPuff)};
  row["poolSize"].numbers = {kSampleTrainPuffPoolSize};
  row["saveInfo"].numbers = {0};
  WsNode pool;
  pool.keyword = "datatable";
  pool.name = "PuffPool";
  pool.className = "CEffectPoolManager";
  pool.record.isStatic = 0;
  WriteDataTableRecord(pool.kindData, {SchemaClass("Effect Pool Manager Header", row)});
  return {puff, pool};
}

/// A cutscene of the game's end: its camera actor's take "scene" about the reference point `pivot` at
/// (x, z), holding the world while it plays; no line is spoken and the music goes on.
std::vector<WsNode> EndCutscene(const char* name, const char* actor, const char* pivot, float x, float z) {
  WsNode origin = SamplePlacedNode("refpoint", pivot, x, 0.0f, z);
  WsNode camera = SamplePlacedNode("camera", name, x, 0.0f, z);
  camera.className = "CCutsceneCameraNode";
  camera.record.isStatic = 0;
  WriteCameraRecord(camera.kindData, 1.0f, 10.0f, 10000.0f);
  CutsceneCameraDesc d;
  d.cameraAssetCRC = StringLwrCRC(actor);
  d.cameraAssetDeploy = 1;  // the level's package
  d.animName = StringCRC("scene");
  d.pivotCRC = StringLwrCRC(pivot);
  d.stopSFX = d.stopMusic = 0;
  camera.entityClass = CutsceneCameraClass(CutsceneCameraValues(d));
  return {origin, camera};
}

/// The camera actors of the two end cutscenes, each a take "scene" of two seconds (30 frames a
/// second): the won one rising over the broken-down train at the track's start from 5 m before it, the
/// lost one closing in on the character and the train at its mark from behind.
std::vector<PackageFile> CutsceneCameras() {
  const char* const won =
      "# The won cutscene's camera, in centimetres about the track's start.\n"
      "node root -\n"
      "node cameranode root\n"
      "segment scene - 0 60\n"
      "key scene cameranode position 0 0 150 -650\n"
      "key scene cameranode position 60 0 260 -480\n"
      "key scene cameranode orientation 0 -0.1 0 0 0.995\n"
      "key scene cameranode orientation 60 -0.2 0 0 0.98\n";
  const char* const lost =
      "# The lost cutscene's camera, in centimetres about the character's mark.\n"
      "node root -\n"
      "node cameranode root\n"
      "segment scene - 0 60\n"
      "key scene cameranode position 0 120 160 -420\n"
      "key scene cameranode position 60 60 130 -260\n"
      "key scene cameranode orientation 0 0 0.12 0 0.993\n"
      "key scene cameranode orientation 60 0 0.16 0 0.987\n"
      "key scene cameranode scale 0 1 1 1\n"
      "key scene cameranode scale 60 0.7 1 1\n";
  std::vector<PackageFile> files;
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"woncam.actr.txt", won}, {"lostcam.actr.txt", lost}}) {
    PackageFile f;
    f.name = name;
    f.data.assign(text, text + strlen(text));
    files.push_back(f);
  }
  return files;
}

/// The train's actor from its source, its breakdown take giving off a puff of the pool before its front
/// (a start at high priority: with every puff in use it takes over the one farthest from the view).
bool TrainActor(std::vector<PackageFile>* own, std::string* error) {
  for (PackageFile& f : *own) {
    if (f.name != "train.actr.txt") continue;
    ActorDesc d;
    if (!ParseActorSource(std::string(f.data.begin(), f.data.end()), &d, error)) return false;
    const int body = SampleActorNodeIndex(d, "train");
    if (body < 0) return *error = "the train's actor has no node \"train\"", false;
    d.nodes[(size_t)body].events.push_back(SampleActionEvent(
        kSampleTrainPuffFrame, WsActionEntry("AnimEvent_StartPooledEffect")
                                   .Set("effect", {Crc(kSampleTrainPuff)})
                                   .Set("positionOffset", {0, 120, -200})
                                   .Set("useNodeOrientation", {0})
                                   .Set("keepRelativePositions", {0})
                                   .Set("keepRelativeOrientations", {0})));
    f.name = "train";
    f.data = BuildActor(d);
    f.tags = {TagOfExtension("train.actr")};
    return true;
  }
  return *error = "packages/train has no train.actr.txt", false;
}

/// The trigger box "TrainBox" round the start, whose condition starts the game and the three pooled
/// puffs once; the condition "OnTrainWon" showing the hidden flag "WonFlag" once the game is over and
/// won.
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
  for (const float* at : kSampleTrainPuffs) start.thenActions.push_back(PuffAt(at));
  WriteConditionRecord(onBox.kindData, start);

  WsNode flag = StandingBox("WonFlag", "wonflag", 10.0f, 200.0f, 10.0f, kSampleTrainLaneX - 180.0f, 250.0f);
  flag.record.visible = 0;
  Values f;
  f["actorAlpha"].numbers = {1.0};
  flag.entityClass = EntityClassRecord(*WsFindEntityClassRow("Game Object"), f);
  flag.className = "CPropGameObject";
  WsNode onWon = SamplePlacedNode("condition", "OnTrainWon", 0, 0, 0);
  ConditionRecordDesc won;
  won.fireType = 1;
  WsOperand over = WsCondition("HasMiniGameFinished");
  over.values["miniGame"].numbers = {Crc("TrainGame")};
  WsOperand hasWon = WsCondition("HasWonMiniGame");
  hasWon.values["minigameNode"].numbers = {Crc("TrainGame")};
  won.expression.operands = {over, hasWon};  // both: a game not yet played is over and not won
  won.thenActions = {WsActionEntry("faShowNode").Set("nodeName", {Crc("WonFlag")}).Set("visible", {1})};
  WriteConditionRecord(onWon.kindData, won);
  return {box, onBox, onWon, flag};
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
  for (WsNode& n : PuffPool()) hall.children.push_back(std::move(n));
  for (WsNode& n : EndCutscene(kSampleTrainWonCutscene, "woncam", "TrackStartPivot", kSampleTrainLaneX,
                               kSampleTrainTrackStartZ))
    hall.children.push_back(std::move(n));
  for (WsNode& n : EndCutscene(kSampleTrainLostCutscene, "lostcam", "MarkPivot", kSampleTrainLaneX, kSampleTrainMarkZ))
    hall.children.push_back(std::move(n));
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
  if (!GatherPackageFolder(dataDir + "/packages/train", true, &own, error) || !TrainActor(&own, error))
    return false;
  for (PackageFile& f : CutsceneCameras()) own.push_back(std::move(f));
  if (!CompileActorSources(&own, error)) return false;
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
