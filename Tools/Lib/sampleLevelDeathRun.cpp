// The sample disc's death-run level (see sampleLevelDeathRun.h).
#include "sampleLevelDeathRun.h"

#include <map>

#include "actorWriter.h"
#include "hudClassWriter.h"
#include "packageFolder.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

WsNode SampleHealthPickup(float x, float y, float z) {
  WsNode n = SamplePlacedNode("simulation_object", "Health", x, y, z);
  n.record.isStatic = 0;
  std::map<std::string, WsFieldValue> values;
  values["type"].numbers = {2};  // health
  values["value"].numbers = {1};
  values["actorAlpha"].numbers = {1.0};
  // The class name must match a row of the entity class table exactly, since the lookup's result
  // is dereferenced at once.
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Prop Pickup"), values);
  n.className = "CPropPickup";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{"heart", 0.0f}};
  // Type 2 gives the object no body, as for the cutscene's boxes.
  sim.type = 2;
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

WsNode SampleHealthHud() {
  HudSetDesc health;
  health.variableType = 5;  // HEALTH
  health.startOnScreen = 1;
  health.sticky = 1;
  HudStringDesc text;
  // This CRC ties the set to its text child: it must be made from the same name, "Health Text",
  // that HudText gets below, so rename both together.
  text.stringOverlayCRC = StringLwrCRC("Health Text");
  return HudSet("Health", HudClass::String, health, HudStringValues(text), -220, 190, {HudText("Health Text", 0, 0, 1)});
}

WsWorld SampleDeathRunWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  const float* at = kSampleDeathRunHealth;
  hall.children.insert(hall.children.end(), {SampleHealthPickup(at[0], at[1], at[2]), SampleHealthHud()});
  // The loop keeps the returned vector alive until it ends, so its nodes can be moved out rather
  // than copied.
  for (WsNode& n : SamplePlaygroundDeathRun()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleDeathRunStartWorld() { return SampleStartWorldTowards(kSampleDeathRunWorld); }

bool BuildSampleDeathRunWorldPackages(const std::string& path, const std::string& dataDir,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own;
  // The order matters: the folder's files are gathered into own first, then the actor sources
  // among them are compiled in place. If gathering fails, compiling is skipped, and either failure
  // returns before out is touched.
  if (!GatherPackageFolder(dataDir + "/packages/deathrun", true, &own, error) || !CompileActorSources(&own, error))
    return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleDeathRunWorld, "deathrun", SampleDeathRunStartWorld(),
                                      SampleDeathRunWorld(), own, out, error);
}

}  // namespace qftools
