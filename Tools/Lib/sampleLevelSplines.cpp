// The sample disc's spline objects' level (see sampleLevelSplines.h).
#include "sampleLevelSplines.h"

#include <map>

#include "actorWriter.h"
#include "packageFolder.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

/// The playground's main character "Hero" at the lane's start facing +z.
WsNode SplinesHero() {
  WsNode hero = SamplePlaygroundHero();
  hero.record.placement.position[0] = kSampleSplinesLaneX;
  hero.record.placement.position[2] = kSampleSplinesStartZ;
  return hero;
}

/// A body of the shape moved only by its own class (massive beside the character, no gravity, never
/// put to sleep, never turned), showing the actor at (x, y, z).
WsNode DrivenBody(const char* name, const WorldScript& shape, float offsetY, const char* actor, float x, float y,
                  float z) {
  SimBodyValues body;
  body.mass = 1000000.0f;
  body.bodyFlags = kSimBodyNoGravity | kSimBodyNoDisable | kSimBodyNoRotation;
  body.offset[1] = offsetY;
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", body, shape, prop);
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  n.record.placement.position[2] = z;
  n.record.isStatic = 0;
  return n;
}

WorldScript Box(float w, float h, float d) {
  WorldScript box;
  box.Float(w).Float(h).Float(d).Int(0).Int(0);
  return box;
}

/// The sprint block "PushBlock" on its first knot, and its track "BlockTrack" on along the lane: each
/// sprint into its back pushes it on a knot.
std::vector<WsNode> SprintBlock() {
  WsNode track = SamplePlacedNode("spline", "BlockTrack", 0, 0, 0);
  std::vector<std::vector<float>> knots;
  for (float z : kSampleSplinesBlockKnots) knots.push_back({kSampleSplinesLaneX, 0.0f, z});
  WriteSplineRecord(track.kindData, WsStraightSpline(knots));
  WsNode block = DrivenBody("PushBlock", Box(100, 100, 100), 50.0f, "pushblock", kSampleSplinesLaneX, 0.0f,
                            kSampleSplinesBlockKnots[0]);
  Values v;
  v["moveVelocity"].numbers = {5.0};
  v["trackSpline"].numbers = {Crc("BlockTrack")};
  v["onlyAllowForwardMovement"].numbers = {1};
  v["shadowScale"].numbers = {1.0};
  v["shadowDropoffDist"].numbers = {400.0};
  v["actorAlpha"].numbers = {1.0};
  block.entityClass = EntityClassRecord(*WsFindEntityClassRow("Sprint Block"), v);
  block.className = "CPropSprintBlock";
  return {track, block};
}

/// The gliding platform "Glider" and its spline "GliderPath" across the lane, 3 m either side of it:
/// to and fro at 1.5 m a second, easing over the first and last fifth of each leg.
std::vector<WsNode> Glider() {
  const float y = kSampleSplinesGliderY, z = kSampleSplinesGliderZ;
  WsNode path = SamplePlacedNode("spline", "GliderPath", 0, 0, 0);
  WriteSplineRecord(path.kindData, WsStraightSpline({{kSampleSplinesLaneX - 300, y, z},
                                                     {kSampleSplinesLaneX, y, z},
                                                     {kSampleSplinesLaneX + 300, y, z}}));
  WsNode glider = DrivenBody("Glider", Box(200, 6, 160), 0.0f, "glider", kSampleSplinesLaneX - 300, y, z);
  Values v;
  // The platform's own fields as the class has them.
  v["initiallyActive"].numbers = {1};
  v["activeRadius"].numbers = {250};
  v["normalValue"].numbers = {1.0};
  v["minSfxRange"].numbers = {100};
  v["maxSfxRange"].numbers = {10000};
  v["spline"].numbers = {Crc("GliderPath")};
  v["splineMode"].numbers = {0};  // to and fro
  v["speed"].numbers = {150};
  v["accelerationPercent"].numbers = {20};
  v["decelerationPercent"].numbers = {20};
  v["splineTime"].numbers = {0.5};
  v["distancePerFrame"].numbers = {1.0};
  v["actorAlpha"].numbers = {1.0};
  glider.entityClass = EntityClassRecord(*WsFindEntityClassRow("Spline Platform"), v);
  glider.className = "CPropSplinePlatform";
  return {path, glider};
}

/// A crate floating at (x, y, z), bobbing up to 20 cm and tilting up to 20 degrees about its rest: a
/// simulation object without a body, which moves its own node.
WsNode BobbingCrate(const char* name, const float* at) {
  WsNode crate = SamplePlacedNode("simulation_object", name, at[0], at[1], at[2]);
  SimObjectRecordDesc record;
  record.prop.lods = {{"bobcrate", 0.0f}};
  WriteSimObjectRecord(crate.kindData, record);
  crate.record.isStatic = 0;
  Values v;
  v["maxBobRange"].numbers = {20};
  v["minBobRange"].numbers = {5};
  v["bobSpeed"].numbers = {1.0};
  v["maxXTilt"].numbers = {20};
  v["minXTilt"].numbers = {5};
  v["tiltXSpeed"].numbers = {1.1};
  v["maxZTilt"].numbers = {20};
  v["minZTilt"].numbers = {5};
  v["tiltZSpeed"].numbers = {0.9};
  v["splineMode"].numbers = {2};
  v["splineSpeed"].numbers = {50};
  v["rotationModifier"].numbers = {1.0};
  v["rippleDelay"].numbers = {2.0};
  v["actorAlpha"].numbers = {1.0};
  crate.entityClass = EntityClassRecord(*WsFindEntityClassRow("Bobbing Object"), v);
  crate.className = "CPropBobbingObject";
  return crate;
}

}  // namespace

WsWorld SampleSplinesWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode hall = SamplePlaygroundHall();
  WsNode& chase = hall.children[0];
  chase.record.placement.position[0] += kSampleSplinesLaneX;
  chase.record.placement.position[2] += kSampleSplinesStartZ;
  WsNode& physics = hall.children[2];
  physics.children[1] = SplinesHero();
  std::vector<WsNode> block = SprintBlock(), glider = Glider();
  physics.children.push_back(block[1]);
  physics.children.push_back(glider[1]);
  hall.children.push_back(block[0]);
  hall.children.push_back(glider[0]);
  hall.children.push_back(BobbingCrate("CrateLeft", kSampleSplinesCrates[0]));
  hall.children.push_back(BobbingCrate("CrateRight", kSampleSplinesCrates[1]));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleSplinesStartWorld() { return SampleStartWorldTowards(kSampleSplinesWorld); }

bool BuildSampleSplinesWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> own;
  const std::string folder = dataDir + "/packages/splines";
  if (!GatherPackageFolder(folder, true, &own, error) || !CompileActorSources(&own, error)) return false;
  return BuildPlaygroundLevelPackages(path, dataDir, kSampleSplinesWorld, "splines", SampleSplinesStartWorld(),
                                      SampleSplinesWorld(), std::move(own), out, error);
}

}  // namespace qftools
