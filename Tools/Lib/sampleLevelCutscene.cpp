// The sample disc's cutscene level (see sampleLevelCutscene.h).
#include "sampleLevelCutscene.h"

#include <string.h>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "sampleLevelWorlds.h"
#include "sectorClassWriter.h"
#include "stringTableWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

double Crc(const char* name) { return (double)StringLwrCRC(name); }

// The line the cutscene speaks: the audio world's, whose stream and lip sync the disc holds for the
// first level's speech group.
constexpr const char* kLine = "LINE_A";

// The camera actor: "cameranode" under a root, its take "scene" (120 frames, 4 s) moving the camera from
// 5.2 m before the stage and 1.4 m up to 3.3 m before it, 1.2 m to its right and a little lower, turning
// 20 degrees towards the stage's middle and zooming in from 70 to 42 degrees.
const char* const kCameraActor =
    "# The cutscene's camera, in centimetres about the stage.\n"
    "node root -\n"
    "node cameranode root\n"
    "segment scene - 0 120\n"
    "key scene cameranode position 0 0 140 -520\n"
    "key scene cameranode position 120 120 120 -330\n"
    "key scene cameranode orientation 0 0 0 0 1\n"
    "key scene cameranode orientation 120 0 0.17 0 0.985\n"
    "key scene cameranode scale 0 1 1 1\n"
    "key scene cameranode scale 120 0.6 1 1\n";

// The red box: 80 cm, its take "scene" (90 frames) sliding it from 1.5 m left of the stage to 60 cm
// left while it turns a quarter round.
const char* const kRedActor =
    "# The cutscene's red box, in centimetres.\n"
    "form displaylist\n"
    "node body -\n"
    "box body solid d03028ff -40 0 -40 40 80 40\n"
    "segment scene - 0 90\n"
    "key scene body position 0 -150 0 0\n"
    "key scene body position 90 -60 0 0\n"
    "key scene body orientation 0 0 0 0 1\n"
    "key scene body orientation 90 0 0.7071 0 0.7071\n"
    "bounds -250 250 0 200 -250 250 300\n";

// The gold box: 80 cm, its take "scene" (90 frames) hopping it from 1.5 m right of the stage to 60 cm
// right, 60 cm up at the top of the hop.
const char* const kGoldActor =
    "# The cutscene's gold box, in centimetres.\n"
    "form displaylist\n"
    "node body -\n"
    "box body solid e0b030ff -40 0 -40 40 80 40\n"
    "segment scene - 0 90\n"
    "key scene body position 0 150 0 0\n"
    "key scene body position 45 105 60 0\n"
    "key scene body position 90 60 0 0\n"
    "bounds -250 250 0 200 -250 250 300\n";

PackageFile SourceFile(const char* name, const char* text) {
  PackageFile f;
  f.name = name;
  f.data.assign(text, text + strlen(text));
  return f;
}

void Place(WsNode& n, const float* at) {
  for (int k = 0; k < 3; ++k) n.record.placement.position[k] = at[k];
}

/// A box the cutscene takes over: a prop without a body showing its actor through a queue.
WsNode CastBox(const char* name, const char* actor, const float* at) {
  WsNode n = SamplePlacedNode("simulation_object", name, 0, 0, 0);
  Place(n, at);
  n.record.isStatic = 0;
  n.className = "CPropBase";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{actor, 0.0f}};
  sim.prop.animQueueLength = 4;
  sim.type = 2;  // no body
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

/// An actor of the cutscene taking the prop over: onto the stage for the take and back afterwards.
WsNode CastActor(const char* name, const char* prop) {
  WsNode n = SamplePlacedNode("refpoint", name, 0, 0, 0);
  n.className = "CRefPointCutsceneActor";
  CutsceneActorDesc d;
  d.propCRC = StringLwrCRC(prop);
  d.breakAttachment = 0;
  n.entityClass = CutsceneActorClass(CutsceneActorValues(d));
  return n;
}

/// The cutscene: its camera actor, its take, the stage as its origin and the level's line, holding the
/// world; its two actors as its children.
WsNode Cutscene() {
  // Placed where its take starts (the take places it from then on).
  WsNode camera = SamplePlacedNode("camera", "Cutscene", kSampleCutsceneStage[0], 140.0f, kSampleCutsceneStage[2] - 520.0f);
  camera.className = "CCutsceneCameraNode";
  camera.record.isStatic = 0;
  WriteCameraRecord(camera.kindData, 1.0f, 10.0f, 10000.0f);
  CutsceneCameraDesc d;
  d.cameraAssetCRC = StringLwrCRC("cutcam");
  d.cameraAssetDeploy = 1;  // the level's package
  d.animName = StringCRC("scene");
  d.pivotCRC = StringLwrCRC("Stage");
  d.audioAttributeCRC = StringCRC(kLine);
  d.audioGroup = kSampleAudioWorldSpeechGroup;
  d.stopSFX = d.stopMusic = 0;
  camera.entityClass = CutsceneCameraClass(CutsceneCameraValues(d));
  camera.children = {CastActor("RedActor", "Red"), CastActor("GoldActor", "Gold")};
  return camera;
}

/// The trigger: a box round the start whose condition plays the cutscene once.
std::vector<WsNode> Trigger() {
  WsNode box = SamplePlacedNode("trigger_box", "CutsceneBox", kSamplePlaygroundHeroStart[0], 0, kSamplePlaygroundHeroStart[2]);
  const float lo[3] = {-150, -20, -150}, hi[3] = {150, 200, 150};
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  WsNode onBox = SamplePlacedNode("condition", "OnCutsceneBox", 0, 0, 0);
  ConditionRecordDesc condition;
  condition.fireType = 1;  // once
  WsOperand inside = WsCondition("ffInTriggerZone");
  inside.values["node"].numbers = {Crc("Hero")};
  inside.values["trigger"].numbers = {Crc("CutsceneBox")};
  condition.expression.operands = {inside};
  condition.thenActions = {
      WsActionEntry("PlayCutscene").Set("cutsceneCamera", {Crc("Cutscene")}).Set("transitionAfter", {0})};
  WriteConditionRecord(onBox.kindData, condition);
  return {box, onBox};
}

/// The playground's sector with the level's own speech: the first level's group, its lines in the
/// table of the level's package.
WsSector CutsceneSector(WsWorld& w) {
  WsSector main = SamplePlaygroundSector(w);
  WorldSectorDesc level;
  level.gameType = 1;  // platform
  level.lockAt30FPS = 0;
  level.defaultCameraCRC = StringLwrCRC("Chase");
  level.startingRoomCRC = StringLwrCRC("Hall");
  level.worldSpeechTable = {StringLwrCRC(kSampleAudioWorldSpeechTable), 1};
  level.hasOwnSpeechData = 1;
  level.speechGroup = kSampleAudioWorldSpeechGroup;
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  return main;
}

/// The speech table in the two languages the sample disc has.
std::vector<PackageFile> SpeechTables() {
  StringTableDesc lines;
  StringEntryDesc line;
  line.id = kLine;
  line.text = u"Places, everyone.";
  line.audio = kSampleAudioWorldSpeechLine;
  lines.entries.push_back(line);
  std::vector<PackageFile> tables;
  for (const char* language : {"uk", "d"}) {
    PackageFile table;
    table.name = std::string(kSampleAudioWorldSpeechTable) + "." + language;
    table.data = BuildStringTable(lines);
    table.tags = {Tag("STAB")};
    tables.push_back(table);
  }
  return tables;
}

}  // namespace

WsWorld SampleCutsceneWorld() {
  WsWorld w;
  WsSector main = CutsceneSector(w);
  WsNode hall = SamplePlaygroundHall();
  hall.children.push_back(CastBox("Red", "castred", kSampleCutsceneRed));
  hall.children.push_back(CastBox("Gold", "castgold", kSampleCutsceneGold));
  WsNode stage = SamplePlacedNode("refpoint", "Stage", kSampleCutsceneStage[0], kSampleCutsceneStage[1], kSampleCutsceneStage[2]);
  hall.children.push_back(stage);
  hall.children.push_back(Cutscene());
  for (WsNode& n : Trigger()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleCutsceneStartWorld() { return SampleStartWorldTowards(kSampleCutsceneWorld); }

bool BuildSampleCutsceneWorldPackages(const std::string& path, const std::string& dataDir,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files = {SourceFile("cutcam.actr.txt", kCameraActor), SourceFile("castred.actr.txt", kRedActor),
                                    SourceFile("castgold.actr.txt", kGoldActor)};
  if (!CompileActorSources(&files, error)) return false;
  for (PackageFile& t : SpeechTables()) files.push_back(std::move(t));
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleCutsceneWorld, "cutscene", SampleCutsceneStartWorld(),
                                      SampleCutsceneWorld(), files, out, error);
}

}  // namespace qftools
