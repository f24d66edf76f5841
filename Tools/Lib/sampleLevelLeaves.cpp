// The sample disc's leaves level (see sampleLevelLeaves.h).
#include "sampleLevelLeaves.h"

#include <math.h>

#include <map>
#include <sstream>

#include "actorWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleLevelSelection.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Name(const char* name) { return (double)StringLwrCRC(name); }

/// An effect node of the class; running from the level's start for ever, or placed switched off
/// (disabled and hidden) to run for `seconds` (0: for ever) once switched on.
WsNode Effect(const char* name, const char* className, const char* display, const Values& v, float x, float y, float z,
              bool running, float seconds = 0.0f) {
  WsNode n = SamplePlacedNode("effect", name, x, y, z);
  n.className = className;
  n.entityClass = SchemaClass(display, v);
  n.record.isStatic = 0;
  if (!running) n.record.enabled = 0, n.record.visible = 0;
  EffectRecordDesc effect;
  effect.neverEnding = seconds == 0.0f;
  effect.duration = seconds;
  WriteEffectRecord(n.kindData, effect);
  return n;
}

WsNode Box(const char* name, float x, float y, float z, const float lo[3], const float hi[3]) {
  WsNode box = SamplePlacedNode("trigger_box", name, x, y, z);
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  for (int k = 0; k < 3; ++k) box.record.bounds[k] = lo[k], box.record.bounds[3 + k] = hi[k];  // what the leaves and the shaft read
  return box;
}

/// The falling-leaves class's own defaults (a field not given is written as 0), with the look given.
Values LeafValues(int falling, double size, std::vector<double> base, std::vector<double> range) {
  Values v;
  v["numberFalling"].numbers = {(double)falling};
  v["numTimesToDrawEachLeaf"].numbers = {1};
  v["gravity"].numbers = {0.025};
  v["curveTorque"].numbers = {0.001};
  v["dragParallel"].numbers = {0.2};
  v["dampingAngular"].numbers = {0.05};
  v["texture"].numbers = {0, 0};  // untextured: each leaf a flat quad of its colour
  v["numberOfFrames"].numbers = {1};
  v["baseColour"].numbers = base;
  v["randomColour"].numbers = range;
  v["size"].numbers = {size};
  v["curve"].numbers = {3};
  v["respawnLeaves"].numbers = {1};
  v["kickupProbability"].numbers = {1};
  return v;
}

/// Autumn leaves falling in a box ahead of the main character, landing on the ground and lying there.
std::vector<WsNode> LeafZone() {
  const float lo[3] = {-220, 0, -150}, hi[3] = {220, 220, 150};
  WsNode zone = Box("LeafZone", 0, 0, 380, lo, hi);
  Values v = LeafValues(160, 14, {150, 60, 10, 255}, {90, 80, 20, 255});
  v["zone"].numbers = {Name("LeafZone")};
  v["landLeavesOnFloor"].numbers = {1};
  v["keepLeavesInZone"].numbers = {0};
  v["respawnLeaves"].numbers = {0};
  return {zone, Effect("Leaves", "CFallingLeaves", "Falling Leaves Effect", v, 0, 0, 380, true)};
}

/// The pool of leaves the pile's type hands out and a pile of leaves beside the main character.
std::vector<WsNode> Pile() {
  Values v = LeafValues(50, 12, {170, 120, 20, 255}, {60, 60, 20, 255});
  v["leafPileType"].numbers = {1};
  WsNode pool = Effect("PileLeaves", "CFallingLeaves", "Falling Leaves Effect", v, 0, 0, 0, false);
  // The pile itself: a small still box (a prop of the simulation) that the leaves cover.
  SimBodyValues still;
  still.moving = 0;
  WorldScript box;
  box.Float(10.0f).Float(10.0f).Float(10.0f).Int(0).Int(0);
  WsNode pile = SampleSimBodyNode("Pile", "SimBodyBox", still, box, PropRecordDesc());
  pile.record.placement.position[0] = 160.0f, pile.record.placement.position[2] = 120.0f;
  pile.record.isStatic = 0;
  Values p;
  p["type"].numbers = {1};
  p["radius"].numbers = {60};
  p["blowingDefence"].numbers = {2};  // a butt-bounce's blow; the twister's is stronger
  p["numberOfLeavesWhenDestroyed"].numbers = {50};
  p["actorAlpha"].numbers = {1};
  pile.entityClass = SchemaClass("Leaf Pile", p);
  pile.className = "CPropLeafPile";
  return {pool, pile};
}

/// The wind cone left of the zone's near edge, its backward axis (the way it blows) along +x, half a
/// metre up.
WsNode WindCone() {
  Values v;
  for (const char* layer : {"layer1", "layer2"}) v[std::string(layer) + ".blendMode"].numbers = {1};  // additive
  v["layer1.spinSpeed"].numbers = {0.02};
  v["layer1.scrollSpeed"].numbers = {-0.02};
  v["layer2.spinSpeed"].numbers = {-0.01};
  v["layer2.scrollSpeed"].numbers = {-0.04};
  WsNode cone = Effect("Wind", "CFxWindCone", "Wind Cone Effect", v, -300, 50, 250, false);
  cone.record.placement.orientation[1] = -0.70710677f;
  cone.record.placement.orientation[3] = 0.70710677f;
  return cone;
}

/// The twister ahead on the left, beside the ramp, and its leaves, which wait for it.
std::vector<WsNode> Twister() {
  const Values l = LeafValues(300, 20, {120, 90, 30, 255}, {60, 60, 30, 255});
  WsNode leaves = Effect("TwisterLeaves", "CFallingLeaves", "Falling Leaves Effect", l, -480, 0, 850, false);
  Values v;
  v["layer1.mesh"].numbers = {Name("twister"), 4};
  v["layer2.mesh"].numbers = {Name("twister"), 4};
  v["layer1.rotationSpeed"].numbers = {1};
  v["layer2.rotationSpeed"].numbers = {-2};
  v["layer1.blendMode"].numbers = {0};  // blended
  v["layer2.blendMode"].numbers = {1};  // additive
  v["actualHeight"].numbers = {5.7};
  v["leavesEffect"].numbers = {Name("TwisterLeaves")};
  return {leaves, Effect("Twister", "CFxTwister", "Twister Effect", v, -480, 0, 850, false, kSampleLeavesTwisterSeconds)};
}

/// The light shaft on its first spot, right of the zone, and the spot it is moved onto, left of it.
std::vector<WsNode> Shaft() {
  const float lo[3] = {-50, 0, -50}, hi[3] = {50, 50, 50};
  Values v;
  v["mesh"].numbers = {Name("lightshaft"), 4};
  v["radiusMultiplier"].numbers = {1.2};
  v["height"].numbers = {600};
  v["ySize"].numbers = {1};
  v["actualRadius"].numbers = {1};
  v["maxAlpha"].numbers = {0.6};
  v["minAlpha"].numbers = {0};
  v["fadeOutMinDistance"].numbers = {0};  // never faded by the main character's distance
  v["fadeOutMaxDistance"].numbers = {0};
  v["initialNode"].numbers = {Name("SpotA")};
  return {Box("SpotA", 300, 0, 700, lo, hi), Box("SpotB", -300, 0, 700, lo, hi),
          Effect("Shaft", "CFxLightShaft", "Light Shaft Effect", v, 300, 0, 700, true)};
}

WsNode Director() {
  WsNode director = SamplePlacedNode("refpoint", "LeavesDirector", 0, 0, 0);
  GiveActions(director,
              {SampleTimedEntry("faSwitchOnEffect", kSampleLeavesConeOnFrame).Set("effect", {Name("Wind")}),
               SampleTimedEntry("faSwitchOffEffect", kSampleLeavesConeOffFrame).Set("effect", {Name("Wind")}),
               SampleTimedEntry("faSwitchOnEffect", kSampleLeavesTwisterFrame).Set("effect", {Name("Twister")}),
               SampleTimedEntry("Move Light Shaft", kSampleLeavesShaftMoveFrame)
                   .Set("lightShaft", {Name("Shaft")})
                   .Set("targetNode", {Name("SpotB")})});
  return director;
}

/// The twister's mesh: an eight-sided funnel, narrow at the ground and wide at the top, seen from
/// both sides (its scale of 800 to 5000 makes it 0.8 to 5 m wide).
std::string TwisterSource() {
  std::ostringstream s;
  s << "form displaylist\nnode funnel -\n";
  const int sides = 8;
  const float bottom = 0.03f, top = 0.1f, height = 0.5f;
  for (int i = 0; i < sides; ++i) {
    const float a0 = 6.2831853f * (float)i / sides, a1 = 6.2831853f * (float)(i + 1) / sides;
    const float c[4][3] = {{bottom * sinf(a0), 0, bottom * cosf(a0)}, {top * sinf(a0), height, top * cosf(a0)},
                           {top * sinf(a1), height, top * cosf(a1)}, {bottom * sinf(a1), 0, bottom * cosf(a1)}};
    const char* colour = i & 1 ? "707880ff" : "50586aff";
    for (int side = 0; side < 2; ++side) {
      s << "face funnel alpha " << colour;
      for (int k = 0; k < 4; ++k) {
        const float* p = c[side ? 3 - k : k];
        s << " " << p[0] << " " << p[1] << " " << p[2];
      }
      s << "\n";
    }
  }
  s << "bounds -0.1 0.1 0 0.5 -0.1 0.1 0.6\n";
  return s.str();
}

bool AddActor(const char* name, const std::string& source, std::vector<PackageFile>* files, std::string* error) {
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  d.flags |= 0x2000;  // drawn translucent as a whole: its alpha fades it
  files->push_back(ActorFile(name, d));
  return true;
}

}  // namespace

WsWorld SampleLeavesWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  std::vector<WsNode> pile = Pile();
  physics.children = {SamplePlaygroundGround(), SamplePlaygroundHero(), pile[1]};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {SamplePlaygroundCamera(), SamplePlaygroundPad(), physics, WindCone(), Director(), pile[0]};
  for (auto part : {LeafZone(), Twister(), Shaft()})
    for (WsNode& n : part) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleLeavesStartWorld() { return SampleStartWorldTowards(kSampleLeavesWorld); }

bool BuildSampleLeavesWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> files;
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &files, error) ||
      !CompileCollisionMeshSources(&files, error) || !CompileActorSources(&files, error) ||
      !AddActor("lightshaft", SampleLightShaftActorSource(), &files, error) || !AddActor("twister", TwisterSource(), &files, error))
    return false;
  SampleWorldPackage level;
  level.name = kSampleLeavesWorld;
  level.image = BuildPackage(kSampleLeavesWorld, files, PackageOptions(), error);
  if (level.image.empty()) return false;
  out->push_back(std::move(level));
  return AddWorldScriptPackage(prefix + "leaves_vwtm", "leaves", SampleLeavesStartWorld(), out, error) &&
         AddWorldScriptPackage(std::string(kSampleLeavesWorld) + "_vwtm", kSampleLeavesWorld, SampleLeavesWorld(), out, error);
}

}  // namespace qftools
