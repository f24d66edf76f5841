// The sample disc's living level (see sampleLevelLiving.h).
#include "sampleLevelLiving.h"

#include <math.h>

#include <map>
#include <sstream>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "collMeshWriter.h"
#include "packageWriter.h"
#include "sampleLevelGiant.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

constexpr int kSectorPackage = 2;  // an asset in the sector's own package

void Place(WsNode& n, const float* at) {
  for (int k = 0; k < 3; ++k) n.record.placement.position[k] = at[k];
  n.record.isStatic = 0;
}

// --- The actors ------------------------------------------------------------------------------------

/// A face given both ways round, so that it shows from either side.
void TwoSidedFace(std::ostringstream& s, const char* node, const char* part, const char* colour, const float c[4][3]) {
  for (int side = 0; side < 2; ++side) {
    s << "face " << node << " " << part << " " << colour;
    for (int k = 0; k < 4; ++k) {
      const float* p = c[side ? 3 - k : k];
      s << " " << p[0] << " " << p[1] << " " << p[2];
    }
    s << "\n";
  }
}

/// The sky's first layer: a box 60 m across about the camera, deep blue overhead, paler towards the
/// horizon, a haze below it and a dark green ground far under.
std::string SkySource() {
  std::ostringstream s;
  s << "form displaylist\nnode sky -\n";
  const float h = 3000.0f;
  const float top[4][3] = {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}};
  const float bottom[4][3] = {{-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}};
  TwoSidedFace(s, "sky", "solid", "3050a0ff", top);
  TwoSidedFace(s, "sky", "solid", "304830ff", bottom);
  // Each side in three bands: the haze under the horizon, the pale sky over it and the blue above.
  const float bands[4][2] = {{-h, -250.0f}, {-250.0f, 450.0f}, {450.0f, h}};
  const char* colours[3] = {"a8b4c8ff", "90b8e0ff", "5078c8ff"};
  const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (int side = 0; side < 4; ++side) {
    const float* a = corners[side];
    const float* b = corners[(side + 1) % 4];
    for (int band = 0; band < 3; ++band) {
      const float y0 = bands[band][0], y1 = bands[band][1];
      const float c[4][3] = {{a[0], y0, a[1]}, {b[0], y0, b[1]}, {b[0], y1, b[1]}, {a[0], y1, a[1]}};
      TwoSidedFace(s, "sky", "solid", colours[band], c);
    }
  }
  s << "bounds -3000 3000 -3000 3000 -3000 3000 5200\n";
  return s.str();
}

/// The sky's second layer: a ring of ten white clouds at different heights round the camera,
/// see-through, which the layer turns slowly.
std::string CloudsSource() {
  std::ostringstream s;
  s << "form displaylist\nnode clouds -\n";
  const float r = 2500.0f;
  for (int i = 0; i < 10; ++i) {
    const float a = 6.2831853f * (float)i / 10.0f, half = 0.17f + 0.05f * (float)(i % 3);
    const float y0 = -150.0f + 120.0f * (float)(i % 4), y1 = y0 + 160.0f + 60.0f * (float)(i % 2);
    const float x0 = r * sinf(a - half), z0 = r * cosf(a - half), x1 = r * sinf(a + half), z1 = r * cosf(a + half);
    const float c[4][3] = {{x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}};
    TwoSidedFace(s, "clouds", "alpha", i % 2 ? "f0f0f8c0" : "e0e4f0a0", c);
  }
  s << "bounds -2500 2500 -150 430 -2500 2500 2600\n";
  return s.str();
}

/// A plant: a brown trunk 1.2 m tall under a green crown.
std::string PlantSource(const char* crown) {
  std::ostringstream s;
  s << "form displaylist\nnode plant -\n";
  s << "box plant solid 7a5030ff -8 0 -8 8 120 8\n";
  s << "box plant solid " << crown << " -45 120 -45 45 210 45\n";
  s << "bounds -45 45 0 210 -45 45 120\n";
  return s.str();
}

/// The sleepy seed: a small golden pod on a stalk.
std::string SeedSource() {
  return "form displaylist\nnode seed -\n"
         "box seed solid 40a040ff -3 0 -3 3 25 3\n"
         "box seed solid f0c020ff -18 25 -18 18 60 18\n"
         "bounds -18 18 0 60 -18 18 40\n";
}

/// A person of the crowd, 2.6 m tall so that it reads from across the level: body, head and arms in
/// its type's colour; in the fleeing state the arms are thrown up, in the wandering state one is.
std::string PersonSource(const char* body, int armsUp, float width) {
  std::ostringstream s;
  s << "form displaylist\nnode person -\n";
  s << "box person solid 30303aff " << -width * 0.4f << " 0 -15 " << width * 0.4f << " 100 15\n";  // legs
  s << "box person solid " << body << " " << -width * 0.5f << " 100 -20 " << width * 0.5f << " 200 20\n";
  s << "box person solid f0c8a0ff -22 200 -22 22 250 22\n";  // the head
  const float x = width * 0.5f;
  s << "box person solid " << body << " " << x << " " << (armsUp >= 1 ? "200" : "120") << " -8 " << x + 16 << " "
    << (armsUp >= 1 ? "290" : "200") << " 8\n";
  s << "box person solid " << body << " " << -x - 16 << " " << (armsUp >= 2 ? "200" : "120") << " -8 " << -x << " "
    << (armsUp >= 2 ? "290" : "200") << " 8\n";
  s << "bounds " << -x - 16 << " " << x + 16 << " 0 290 -22 22 150\n";
  return s.str();
}

bool AddActor(const char* name, const std::string& source, bool translucent, std::vector<PackageFile>* files,
              std::string* error) {
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  if (translucent) d.flags |= 0x2000;  // drawn translucent as a whole
  files->push_back(ActorFile(name, d));
  return true;
}

// The crowd's types (male, female, fat) and states (idle, wandering, fleeing).
const char* const kPersonTypes[3] = {"male", "female", "fat"};
const char* const kPersonStates[3] = {"idle", "wander", "flee"};
const char* const kPersonColours[3] = {"3060d0ff", "d040a0ff", "e08020ff"};
const float kPersonWidths[3] = {60.0f, 50.0f, 90.0f};

std::string PersonActor(int type, int state) { return std::string("crowd") + kPersonTypes[type] + kPersonStates[state]; }

// --- The level's nodes ---------------------------------------------------------------------------------

/// The sky dome: a still sky and a ring of clouds turning over it at 6 degrees a second, both drawn
/// without the lights.
WsNode SkyDome() {
  WsNode n = SamplePlacedNode("simulation_object", "SkyDome", 0, 0, 0);
  n.record.isStatic = 0;
  SimObjectRecordDesc sim;
  sim.prop.lods = {};
  sim.type = 2;
  WriteSimObjectRecord(n.kindData, sim);
  Values v;
  v["layer1.mesh"].numbers = {Crc("skydome"), kSectorPackage};
  v["layer1.alphaBlendMode"].numbers = {4};  // opaque
  v["layer2.mesh"].numbers = {Crc("skyclouds"), kSectorPackage};
  v["layer2.alphaBlendMode"].numbers = {0};  // blended
  v["layer2.rotationSpeed"].numbers = {6};
  v["drawLightningBkgBeforeLayer"].numbers = {2};
  v["drawLightningFgAfterLayer"].numbers = {2};
  v["drawFireAfterLayer"].numbers = {1};
  v["ambientColour"].numbers = {127, 127, 127, 255};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = SchemaClass("Sky Dome", v);
  n.className = "CPropSkyDome";
  return n;
}

/// A plant of the class "Foliage" at (x, z), bending with the level's wind.
WsNode Plant(const char* name, const char* actor, float x, float z, double stiffness) {
  WsNode n = SamplePlacedNode("simulation_object", name, x, 0, z);
  n.record.isStatic = 0;
  SimObjectRecordDesc sim;
  sim.prop.lods = {{actor, 0.0f}};
  sim.type = 2;
  WriteSimObjectRecord(n.kindData, sim);
  Values v;
  v["stiffness"].numbers = {stiffness};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = SchemaClass("Foliage", v);
  n.className = "CPropFoliage";
  return n;
}

std::vector<WsNode> Plants() {
  return {Plant("PlantL1", "plantgreen", -260, -250, 8.0), Plant("PlantL2", "plantyellow", -300, 100, 7.0),
          Plant("PlantR1", "plantyellow", 330, 50, 8.0), Plant("PlantR2", "plantgreen", -420, -500, 6.0)};
}

/// The background character beside the lane: the playground character's body and actor, standing
/// (no patrol), greeting the giant when it comes within 2.5 m.
WsNode Greeter() {
  WsNode n = SampleCapsuleEnemyNode("Greeter", kSampleLivingGreeter[0], kSampleLivingGreeter[1], kSampleLivingGreeter[2]);
  Values v;
  v["patrolStyle"].numbers = {0};  // none: it stands
  v["patrolVelocity"].numbers = {6};
  v["subtitleColour"].numbers = {100, 100, 100, 127};
  v["greetSpeech"].numbers = {Crc("02_glimmerback_to_the_rescue"), 0};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = SchemaClass("NPC Extra", v);
  n.className = "CPropNPCExtra";
  return n;
}

/// The sleepy seed in the lane, found by walking into it.
WsNode Seed() {
  WsNode n = SamplePlacedNode("simulation_object", "Seed", 0, 0, 0);
  Place(n, kSampleLivingSeed);
  Values v;
  v["type"].numbers = {7};  // a sleepy seed
  v["value"].numbers = {1};
  v["detectableDistance"].numbers = {3000};
  v["actorAlpha"].numbers = {1.0};
  n.entityClass = SchemaClass("Prop Sleepy Seed", v);
  n.className = "CPropSleepySeed";
  SimObjectRecordDesc sim;
  sim.prop.lods = {{"seed", 0.0f}};
  sim.type = 2;
  WriteSimObjectRecord(n.kindData, sim);
  return n;
}

/// The crowd's manager with its nine actors, the crowd's waypoint (twelve people idling in a circle
/// of 3 m) and the refuge they flee to, where they leave.
std::vector<WsNode> Crowd() {
  WsNode manager = SamplePlacedNode("refpoint", "FleeingCrowdManager", 0, 0, 0);
  Values m;
  const char* fields[3][3] = {{"meshMaleIdle", "meshMaleWander", "meshMaleFlee"},
                              {"meshFemaleIdle", "meshFemaleWander", "meshFemaleFlee"},
                              {"meshFatIdle", "meshFatWander", "meshFatFlee"}};
  for (int type = 0; type < 3; ++type)
    for (int state = 0; state < 3; ++state)
      m[fields[type][state]].numbers = {Crc(PersonActor(type, state).c_str()), kSectorPackage};
  manager.entityClass = SchemaClass("Fleeing Crowd Manager", m);
  manager.className = "CFleeingCrowdManager";
  manager.record.isStatic = 0;
  WsNode crowd = SamplePlacedNode("refpoint", "CrowdSquare", 0, 0, 0);
  Place(crowd, kSampleLivingCrowd);
  Values c;
  c["noofCharacters"].numbers = {12};
  c["initialCrowdState"].numbers = {1};  // idle
  c["crowdRadius"].numbers = {300};
  c["crowdWanderSpeed"].numbers = {20};
  c["crowdFleeSpeed"].numbers = {700};
  c["wanderBounceTime"].numbers = {0};
  c["fleeBounceTime"].numbers = {0.167};
  crowd.entityClass = SchemaClass("Fleeing Crowd Waypoint", c);
  crowd.className = "CFleeingCrowdWaypoint";
  WsNode refuge = SamplePlacedNode("refpoint", "CrowdRefuge", 0, 0, 0);
  Place(refuge, kSampleLivingRefuge);
  Values r;
  r["isEndPoint"].numbers = {1};
  r["crowdRadius"].numbers = {300};
  refuge.entityClass = SchemaClass("Fleeing Crowd Waypoint", r);
  refuge.className = "CFleeingCrowdWaypoint";
  return {manager, crowd, refuge};
}

/// At the level's start the hot-or-cold tracker takes the seed: hot within 1 m, tracking at once.
WsNode Director() {
  WsNode director = SamplePlacedNode("refpoint", "LivingDirector", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("SetHotColdNodeToTrack", 2)
                             .Set("nodeToTrack", {Crc("Seed")})
                             .Set("hotRange", {100})
                             .Set("startTracking", {1})});
  return director;
}

/// The chase camera behind the giant, looking further ahead than the playground's so that the sky and
/// the crowd beyond the plateau are in view.
WsNode Camera() {
  WsNode chase = SamplePlacedNode("camera", "Chase", kSampleLivingStart[0], kSampleLivingStart[1] + 200.0f,
                                  kSampleLivingStart[2] - 425.0f);
  chase.className = "CChaseCameraNode";
  WriteCameraRecord(chase.kindData, 1.0f, 10.0f, 10000.0f);
  ChaseCameraDesc d;
  d.base.targetCRC = StringLwrCRC("Hero");
  d.base.holdObjects = d.base.holdPlayer = d.base.holdEnemies = d.base.holdSplineManager = 0;
  d.heightOffset = 120.0f;
  d.defaultXAngle = d.maxXAngle = 0.0f;
  chase.entityClass = ChaseCameraClass(ChaseCameraValues(d));
  return chase;
}

}  // namespace

WsWorld SampleLivingWorld() {
  WsWorld w;
  WsSector main = SamplePlaygroundSector(w);
  WsNode physics = SamplePlaygroundSimulation();
  WsNode giant = SampleGiantHero();
  Place(giant, kSampleLivingStart);
  physics.children = {SamplePlaygroundGround(), giant, Greeter()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {Camera(), SampleGiantPad(), physics, Seed(), SkyDome(), Director()};
  for (auto part : {SampleGiantEffects(), Plants(), Crowd()})
    for (WsNode& n : part) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleLivingStartWorld() { return SampleStartWorldTowards(kSampleLivingWorld); }

bool BuildSampleLivingWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> files;
  if (!SampleGiantSceneryFiles(dataDir, &files, error) || !AddActor("skydome", SkySource(), false, &files, error) ||
      !AddActor("skyclouds", CloudsSource(), true, &files, error) ||
      !AddActor("plantgreen", PlantSource("308a30ff"), false, &files, error) ||
      !AddActor("plantyellow", PlantSource("a0b030ff"), false, &files, error) ||
      !AddActor("seed", SeedSource(), false, &files, error))
    return false;
  for (int type = 0; type < 3; ++type)
    for (int state = 0; state < 3; ++state)
      if (!AddActor(PersonActor(type, state).c_str(), PersonSource(kPersonColours[type], state, kPersonWidths[type]),
                    false, &files, error))
        return false;
  if (!CompileCollisionMeshSources(&files, error) || !CompileActorSources(&files, error)) return false;
  SampleWorldPackage level;
  level.name = kSampleLivingWorld;
  level.image = BuildPackage(kSampleLivingWorld, files, PackageOptions(), error);
  if (level.image.empty()) return false;
  out->push_back(std::move(level));
  return AddWorldScriptPackage(prefix + "living_vwtm", "living", SampleLivingStartWorld(), out, error) &&
         AddWorldScriptPackage(std::string(kSampleLivingWorld) + "_vwtm", kSampleLivingWorld, SampleLivingWorld(), out,
                               error);
}

}  // namespace qftools
