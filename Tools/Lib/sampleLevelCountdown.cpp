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
  // The list holds this one timed entry, so the countdown hangs on the frame constant alone and no
  // trigger or condition takes part.
  GiveActions(n, {SampleTimedEntry("PerformCountdown", kSampleCountdownStartFrame)});
  return n;
}

}  // namespace

WsWorld SampleCountdownWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  // The marker has to join hall before the assignments below: main.nodes and w.sectors take
  // copies, so a node added to hall after them would not reach the returned world.
  hall.children.insert(hall.children.end(), {CountdownStarter()});
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleCountdownStartWorld() { return SampleStartWorldTowards(kSampleCountdownWorld); }

bool BuildSampleCountdownWorldPackages(const std::string& path, const std::string& dataDir,
                                       std::vector<SampleWorldPackage>* out, std::string* error) {
  // The empty braces stand where the cutscene level passes its own package files; the marker names
  // no actor, so this level adds none.
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleCountdownWorld, "countdown", SampleCountdownStartWorld(),
                                      SampleCountdownWorld(), {}, out, error);
}

}  // namespace qftools
