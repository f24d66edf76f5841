// The sample disc's countdown level (see sampleLevelCountdown.h).
#include "sampleLevelCountdown.h"

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

/// The marker that starts the countdown once, kSampleCountdownStartFrame frames into the level.
WsNode CountdownStarter() {
  WsNode n = SamplePlacedNode("refpoint", "Countdown Start", 0, 0, 0);
  GiveActions(n, {SampleTimedEntry("PerformCountdown", kSampleCountdownStartFrame)});
  return n;
}

}  // namespace

WsWorld SampleCountdownWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), SamplePlaygroundHero()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {SamplePlaygroundCamera(), SamplePlaygroundPad(), physics, CountdownStarter()};
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleCountdownStartWorld() { return SampleStartWorldTowards(kSampleCountdownWorld); }

bool BuildSampleCountdownWorldPackages(const std::string& path, const std::string& dataDir,
                                       std::vector<SampleWorldPackage>* out, std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> scenery;
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &scenery, error) ||
      !CompileCollisionMeshSources(&scenery, error) || !CompileActorSources(&scenery, error))
    return false;
  SampleWorldPackage level;
  level.name = kSampleCountdownWorld;
  level.image = BuildPackage(kSampleCountdownWorld, scenery, PackageOptions(), error);
  if (level.image.empty()) return false;
  out->push_back(std::move(level));
  return AddWorldScriptPackage(prefix + "countdown_vwtm", "countdown", SampleCountdownStartWorld(), out, error) &&
         AddWorldScriptPackage(std::string(kSampleCountdownWorld) + "_vwtm", kSampleCountdownWorld, SampleCountdownWorld(), out, error);
}

}  // namespace qftools
