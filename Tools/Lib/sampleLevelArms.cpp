// The sample disc's stretch-arms section (see sampleLevelArms.h).
#include "sampleLevelArms.h"

#include <map>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

// The pad inputs the controller binds: the main stick's axes, A (jump), B (spin), X (butt-bounce),
// Y (sprint) and Z (the arms' stretch).
constexpr int kStickX = 227, kStickY = 228, kButtonA = 231, kButtonB = 232, kButtonX = 239, kButtonY = 240;
constexpr int kTriggerZ = 241;

// A quarter turn about y each way: a character (facing its own -z) turned clockwise seen from above
// faces -x; a grapple point turned either way has its forward vector along x.
constexpr float kQuarterTurnY[4] = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
constexpr float kFacingMinusX[4] = {0.0f, -0.70710678f, 0.0f, 0.70710678f};

void Place(WsNode& n, const float* at, const float* q = nullptr) {
  for (int k = 0; k < 3; ++k) n.record.placement.position[k] = at[k];
  if (q)
    for (int k = 0; k < 4; ++k) n.record.placement.orientation[k] = q[k];
}

/// The playground character's actor source with a shoulder bone at the joint of each arm (keyed
/// wherever the arm's position is keyed), the bones the stretching arms grow from.
std::string WithShoulders(const std::string& hero) {
  std::string out;
  size_t at = 0;
  while (at < hero.size()) {
    size_t end = hero.find('\n', at);
    if (end == std::string::npos) end = hero.size();
    const std::string line = hero.substr(at, end - at);
    out += line + "\n";
    for (const char* side : {"r", "l"}) {
      const std::string arm = std::string("arm") + side, shoulder = std::string(side) + "shoulder";
      if (line == "node " + arm + " body") out += "node " + shoulder + " body\n";
      const std::string key = " " + arm + " position ";
      const size_t p = line.find(key);
      if (line.compare(0, 4, "key ") == 0 && p != std::string::npos)
        out += line.substr(0, p) + " " + shoulder + " position " + line.substr(p + key.size()) + "\n";
    }
    at = end + 1;
  }
  return out;
}

WsNode ArmsPad() {
  return SamplePadNode({kStickX, kStickY, 0, 0, kButtonA, kTriggerZ, kButtonB, kButtonX, kButtonY});
}

/// The character "Hero": the playground's capsule wearing "armshero", its hands and sleeves named.
WsNode ArmsHero() {
  WsNode hero = SampleCapsuleHeroNode("armshero");
  Place(hero, kSampleArmsStart, kFacingMinusX);
  hero.record.isStatic = 0;
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["rightHand"].numbers = {Crc("RightHand")};
  values["leftHand"].numbers = {Crc("LeftHand")};
  values["rightSleeve"].numbers = {Crc("RightSleeve")};
  values["leftSleeve"].numbers = {Crc("LeftSleeve")};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  hero.className = "CPropMainCharacter";
  return hero;
}

/// A prop without a body showing `actor` (a hand, a sleeve, the grapple marker), hidden when asked.
WsNode BodilessProp(const char* name, const char* actor, const float* at, const float* q, bool visible) {
  WsNode n = SamplePlacedNode("simulation_object", name, 0, 0, 0);
  Place(n, at, q);
  n.record.isStatic = 0;
  n.record.visible = visible ? 1 : 0;
  n.className = "CPropBase";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{actor, 0.0f}};
  sim.type = 2;  // no body
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

/// A still box standing on its node (its top `size[1]` above it, or at it when `hanging`).
WsNode StillBox(const char* name, const char* actor, const float* at, const float* size, bool hanging) {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = hanging ? -0.5f * size[1] : 0.5f * size[1];
  WorldScript box;
  box.Float(size[0]).Float(size[1]).Float(size[2]).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WsNode n = SampleSimBodyNode(name, "SimBodyBox", still, box, prop);
  Place(n, at);
  return n;
}

/// The pickup on the ledge: a general pickup showing the gem.
WsNode Pickup() {
  WsNode n = SamplePlacedNode("simulation_object", "Gem", 0, 0, 0);
  Place(n, kSampleArmsPickup);
  n.record.isStatic = 0;
  Values values;
  values["type"].numbers = {1};  // a general pickup
  values["actorAlpha"].numbers = {1.0};
  n.entityClass = EntityClassRecord(*WsFindEntityClassRow("Prop Pickup"), values);
  n.className = "CPropPickup";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{"gem", 0.0f}};
  sim.type = 2;
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

/// The grapple point over the gap, its forward vector across the gap, with its marker.
std::vector<WsNode> GrapplePoint() {
  WsNode target = SamplePlacedNode("refpoint", "GrapplePoint", 0, 0, 0);
  Place(target, kSampleArmsGrapple, kQuarterTurnY);
  target.className = "CRefPointGrappleTarget";
  target.entityClass = EntityClassRecord(*WsFindEntityClassRow("Ref Point Grapple Target"), {});
  target.record.isStatic = 0;
  return {target, BodilessProp("GrappleMarker", "grapplering", kSampleArmsGrapple, kQuarterTurnY, true)};
}

}  // namespace

WsWorld SampleArmsWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  const float ledge[3] = {200.0f, 150.0f, 200.0f}, far[3] = {400.0f, 100.0f, 600.0f};
  physics.children = {SamplePlaygroundGround(), ArmsHero(), StillBox("Ledge", "ledge", kSampleArmsLedge, ledge, false),
                      StillBox("FarSide", "farside", kSampleArmsFarSide, far, true)};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  // The chase camera behind the character (+x of it) and above.
  WsNode chase = SamplePlaygroundCamera();
  const float behind[3] = {kSampleArmsStart[0] + 425.0f, kSampleArmsStart[1] + 200.0f, kSampleArmsStart[2]};
  Place(chase, behind);
  hall.children = {chase, ArmsPad(), physics, Pickup()};
  for (WsNode& n : GrapplePoint()) hall.children.push_back(std::move(n));
  // The hands and sleeves start hidden at the character's shoulders: the arms show and place them.
  // (A stretch's first contact test looks round the hands where they were left; lying on the ground
  // they would stop it at once.)
  const float shoulders[3] = {kSampleArmsStart[0], kSampleArmsStart[1] + 140.0f, kSampleArmsStart[2]};
  for (const char* name : {"RightHand", "LeftHand"}) hall.children.push_back(BodilessProp(name, "hand", shoulders, nullptr, false));
  for (const char* name : {"RightSleeve", "LeftSleeve"})
    hall.children.push_back(BodilessProp(name, "sleeve", shoulders, nullptr, false));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleArmsStartWorld() { return SampleStartWorldTowards(kSampleArmsWorld); }

bool BuildSampleArmsWorldPackages(const std::string& path, const std::string& dataDir,
                                  std::vector<SampleWorldPackage>* out, std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> files, own;
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &files, error) ||
      !GatherPackageFolder(dataDir + "/packages/arms", true, &own, error))
    return false;
  files.insert(files.end(), own.begin(), own.end());
  std::string hero;
  for (const PackageFile& f : files)
    if (f.name == "hero.actr.txt") hero.assign(f.data.begin(), f.data.end());
  if (hero.empty()) return *error = "the playground has no hero.actr.txt", false;
  const std::string source = WithShoulders(hero);
  PackageFile actor;
  actor.name = "armshero.actr.txt";
  actor.data.assign(source.begin(), source.end());
  files.push_back(actor);
  if (!CompileCollisionMeshSources(&files, error) || !CompileActorSources(&files, error)) return false;
  SampleWorldPackage level;
  level.name = kSampleArmsWorld;
  level.image = BuildPackage(kSampleArmsWorld, files, PackageOptions(), error);
  if (level.image.empty()) return false;
  out->push_back(std::move(level));
  return AddWorldScriptPackage(prefix + "arms_vwtm", "arms", SampleArmsStartWorld(), out, error) &&
         AddWorldScriptPackage(std::string(kSampleArmsWorld) + "_vwtm", kSampleArmsWorld, SampleArmsWorld(), out, error);
}

}  // namespace qftools
