// The sample disc's checkpoints level (see sampleLevelCheckpoints.h).
#include "sampleLevelCheckpoints.h"

#include <map>

#include "actorWriter.h"
#include "hudClassWriter.h"
#include "packageFolder.h"
#include "sampleLevelDeathRun.h"
#include "sampleLevelPlatforms.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

/// The deathbox `name` (lo..hi about (x, y, z)), dying at once.
WsNode Deathbox(const char* name, float x, float y, float z, const float lo[3], const float hi[3]) {
  WsNode death = SamplePlacedNode("trigger_box", name, x, y, z);
  // The corners are offsets from the node's position: the corner deathbox at z 700 with -30..30
  // covers z 670 to 730.
  WriteTriggerBoxRecord(death.kindData, lo, hi);
  Values values;
  values["initiallyActive"].numbers = {1};
  values["type"].numbers = {1};  // the deathbox kind (the record carries every field)
  // The row found is dereferenced at once, so this text must name an existing row of the class
  // table.
  death.entityClass = EntityClassRecord(*WsFindEntityClassRow("Trigger Box Deathbox"), values);
  death.className = "CTriggerBoxDeathbox";
  return death;
}

/// The main character "Hero" as the playground's, at the start.
WsNode Hero() {
  WsNode hero = SamplePlaygroundHero();
  // The start constant is an (x, z) pair, so its index 1 goes to position 2 and the height is set
  // separately.
  hero.record.placement.position[0] = kSampleCheckpointsStart[0];
  hero.record.placement.position[1] = 0.0f;
  hero.record.placement.position[2] = kSampleCheckpointsStart[1];
  return hero;
}

/// The actor sources named, gathered from dataDir's packages/`folder`.
bool GatherActors(const std::string& folder, const std::vector<std::string>& names, std::vector<PackageFile>* out,
                  std::string* error) {
  std::vector<PackageFile> all;
  // The whole folder is gathered and compiled before the names are picked, so a failure in a
  // source nobody asked for also fails the call, with nothing added to out.
  if (!GatherPackageFolder(folder, true, &all, error) || !CompileActorSources(&all, error)) return false;
  // Matches are appended in the folder's order, not that of names; a name without a match adds
  // nothing and the result is still true.
  for (PackageFile& f : all)
    for (const std::string& name : names)
      if (f.name == name) out->push_back(std::move(f));
  return true;
}

}  // namespace

WsWorld SampleCheckpointsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  // Nodes are held by value, so physics needs its children before it is copied into the hall
  // below.
  physics.children = {SamplePlaygroundGround(), Hero(), SamplePlatformsCornerWall()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  WsNode camera = SamplePlaygroundCamera();
  // Only x follows the character's start; the camera's other coordinates stay the playground's.
  camera.record.placement.position[0] = kSampleCheckpointsStart[0];
  hall.children = {camera, SamplePlaygroundPad(), physics,
                   SampleHealthPickup(kSampleCheckpointsHealth[0], kSampleCheckpointsHealth[1], kSampleCheckpointsHealth[2]),
                   SampleHealthHud()};
  // Around the start this spans x -650 to -450 and z -100 to 100, so the character begins inside
  // it.
  const float startLo[3] = {-100, -50, -100}, startHi[3] = {100, 250, 100};
  for (WsNode& n : SampleCheckpoint("StartCheckpoint", "StartSpawn", kSampleCheckpointsStart[0], kSampleCheckpointsStart[1],
                              kSampleCheckpointsStart[0], kSampleCheckpointsStart[1], startLo, startHi, 0))
    hall.children.push_back(std::move(n));
  // Spans x 350 to 750, from the wall's end outwards, and z 300 to 500.
  const float cornerLo[3] = {-200, -50, -100}, cornerHi[3] = {200, 250, 100};
  for (WsNode& n : SampleCheckpoint("CornerCheckpoint", "CornerSpawn", kSampleCheckpointsSpawn[0], kSampleCheckpointsSpawn[1],
                              kSampleCheckpointsSpawn[0], kSampleCheckpointsSpawn[1], cornerLo, cornerHi, 1))
    hall.children.push_back(std::move(n));
  // Across the ground, 5 m wide and 60 cm deep.
  const float acrossLo[3] = {-250, -50, -30}, acrossHi[3] = {250, 250, 30};
  // Its near side at z 670 lies 270 beyond the corner's spawn point at z 400, so a character put
  // back does not land in it again.
  hall.children.push_back(Deathbox("CornerDeathbox", kSampleCheckpointsDeathbox[0], 0.0f, kSampleCheckpointsDeathbox[1],
                                   acrossLo, acrossHi));
  // The edge: a checkpoint 1.2 m by 80 cm over the edge's last strip of ground, and under the edge,
  // out of reach from the ground, a deathbox 2 m wide, 2.5 m tall and 3 m deep.
  const float edgeLo[3] = {-60, -50, -40}, edgeHi[3] = {60, 250, 40};
  // The box covers x 730 to 850 and z 580 to 660, ending 10 short of the corner deathbox; the
  // spawn point at x 600 is outside both.
  for (WsNode& n : SampleCheckpoint("EdgeCheckpoint", "EdgeSpawn", kSampleCheckpointsEdge[0], kSampleCheckpointsEdge[1],
                              kSampleCheckpointsEdgeSpawn[0], kSampleCheckpointsEdgeSpawn[1], edgeLo, edgeHi, 1))
    hall.children.push_back(std::move(n));
  // Placed at y -150, the box reaches from y -300 up to -50, below the ground at 0, and its z 550
  // to 850 takes in the checkpoint's whole depth.
  const float voidLo[3] = {-100, -150, -150}, voidHi[3] = {100, 100, 150};
  hall.children.push_back(Deathbox("VoidDeathbox", 880.0f, -150.0f, 700.0f, voidLo, voidHi));
  // This copies the hall, so a node pushed to it afterwards would not reach the world.
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleCheckpointsStartWorld() { return SampleStartWorldTowards(kSampleCheckpointsWorld); }

bool BuildSampleCheckpointsWorldPackages(const std::string& path, const std::string& dataDir,
                                         std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> actors;
  // Both calls append to the same list, and the second is skipped if the first fails; either
  // failure returns before out is touched.
  if (!GatherActors(dataDir + "/packages/platforms", {"wall"}, &actors, error) ||
      !GatherActors(dataDir + "/packages/deathrun", {"heart"}, &actors, error))
    return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleCheckpointsWorld, "checkpoints",
                                      SampleCheckpointsStartWorld(), SampleCheckpointsWorld(), std::move(actors), out,
                                      error);
}

}  // namespace qftools
