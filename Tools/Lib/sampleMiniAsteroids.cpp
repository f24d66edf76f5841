// The sample disc's asteroids mini-game (see sampleMiniAsteroids.h).
#include "sampleMiniAsteroids.h"

#include <map>

#include "sampleLevelWorlds.h"
#include "sampleMiniGameWorlds.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

constexpr int kNoofItemTypes = 9;
// The bonus craft (satellite, UFO, rocket) give these Z points when they reach the station.
constexpr int kBonusZPoints[kNoofItemTypes] = {0, 0, 0, 0, 0, 0, 10, 20, 15};
// Each model's colour: the four buttons' (blue cross, red circle, pink square, green triangle), the
// crack's grey, the bomb's black, then the craft's.
constexpr uint8_t kItemColours[kNoofItemTypes][3] = {{80, 110, 255}, {255, 80, 80}, {255, 130, 220}, {90, 230, 90},
                                                     {150, 150, 150}, {40, 40, 40},  {230, 230, 120}, {120, 240, 240},
                                                     {255, 170, 60}};
constexpr float kItemScale = 200.0f;
constexpr float kTurretZ = 250.0f;  // the lane kSampleAsteroidsLane: (2 x 2 - 3) x 250
// The shield's mesh is a band over the station and the four lanes, its node scaled alike on every
// axis (the shield's wobble scales it so): kShieldScale times kShieldShape, from y -150 to 350.
constexpr float kShieldShape[3] = {0.4f, 0.5f, 2.4f};
constexpr float kShieldScale = 1000.0f;

std::string ItemActorName(int type) { return "asteroid" + std::to_string(type); }
std::string ItemNodeName(int type) { return "Asteroid " + std::to_string(type); }

/// The box actor with its faces' shades scaled to the colour (the brightest face keeps the colour).
ActorDesc TintedBox(const uint8_t rgb[3]) {
  ActorDesc box = SampleBoxActor();
  for (ActorVertex& v : box.nodes[0].mesh.vertices) {
    const int shade = v.rgba[0] > v.rgba[2] ? v.rgba[0] : v.rgba[2];
    for (int a = 0; a < 3; ++a) v.rgba[a] = (uint8_t)(rgb[a] * (shade + 30 > 255 ? 255 : shade + 30) / 255);
  }
  return box;
}

/// The tinted box of the size drawn in the translucent pass, as the shield's glow and coverage are:
/// its faces' batches moved to the actor's alpha list.
ActorDesc TranslucentBox(const uint8_t rgb[3], const float size[3]) {
  ActorDesc box = TintedBox(rgb);
  ActorMeshDesc& mesh = box.nodes[0].mesh;
  for (ActorVertex& v : mesh.vertices)
    for (int a = 0; a < 3; ++a) v.pos[a] *= size[a];
  for (int a = 0; a < 3; ++a) box.bounds[2 * a] = -0.5f * size[a], box.bounds[2 * a + 1] = 0.5f * size[a];
  box.maxRadius = 0.5f * (size[0] + size[1] + size[2]);
  for (ActorBatch& b : mesh.solid) mesh.alpha.push_back(std::move(b));
  mesh.solid.clear();
  return box;
}

WsNode BoxProp(const char* name, const std::string& actor, float x, float y, float z, const float scale[3]) {
  WsNode n = SamplePlacedNode("prop", name, x, y, z);
  n.record.isStatic = 0;
  for (int a = 0; a < 3; ++a) n.record.placement.scale[a] = scale[a];
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WritePropRecord(n.kindData, prop);
  return n;
}

/// The camera, 18.5 m in front of the lanes (on -x) a little under half their height, looking along +x.
WsNode Camera() {
  WsNode eye = SamplePlacedNode("camera", "AsteroidsCamera", -1900.0f, 900.0f, 0.0f);
  eye.record.placement.orientation[1] = -0.70710678f;  // a quarter turn about -y: its forward +z to +x
  eye.record.placement.orientation[3] = 0.70710678f;
  WriteCameraRecord(eye.kindData, 1.0f, 10.0f, 20000.0f);
  return eye;
}

/// The character "Tobble" at the turret, standing on the ground in the simulation.
WsNode Simulation() {
  WsNode tobble = SampleCapsuleHeroNode("hero");
  tobble.name = "Tobble";
  tobble.record.placement.position[0] = -50.0f;
  tobble.record.placement.position[2] = kTurretZ + 220.0f;
  tobble.record.isStatic = 0;
  Values values;
  values["actorAlpha"].numbers = {1.0};
  tobble.entityClass = EntityClassRecord(*WsFindEntityClassRow("Character"), values);
  tobble.className = "CPropCharacter";
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), tobble};
  return physics;
}

/// The turret in its lane and its laser, pointing up the lane (its forward +z turned a quarter about x,
/// to +y).
std::vector<WsNode> TurretAndLaser() {
  const float turretScale[3] = {120, 120, 120};
  WsNode turret = BoxProp("Turret", "asteroidturret", -50.0f, 60.0f, kTurretZ, turretScale);
  Values t;
  t["rotationAngleLimit"].numbers = {70};
  t["rotationSpeed"].numbers = {90};
  t["tobble"].numbers = {Crc("Tobble")};
  t["laserEffect"].numbers = {Crc("TurretLaser")};
  turret.entityClass = EntityClassRecord(*WsFindEntityClassRow("Asteroids Turret"), t);
  turret.className = "CAsteroidsTurret";
  Values beam;
  beam["halfWidth"].numbers = {14};
  beam["halfWidthVar"].numbers = {4};
  beam["intensity"].numbers = {0.9};
  beam["intensityVar"].numbers = {0.1};
  beam["maxLength"].numbers = {2600};
  beam["scrollRate"].numbers = {2.5};
  beam["uMod"].numbers = {8};
  beam["colour"].numbers = {60, 60, 127, 127};
  beam["whiteCoreWidth"].numbers = {0.4};
  beam["coreColour"].numbers = {127, 80, 127, 127};
  beam["blendMode"].numbers = {1};  // additive
  beam["emitSize"].numbers = {40};
  beam["emitRotateRate"].numbers = {4};
  beam["contactSize"].numbers = {60};
  beam["beamSpriteSizeMultiplier"].numbers = {0.5};
  WsNode laser = ScreenEffectNode("TurretLaser", "CFxLazer", SchemaClass("Asteroids Turret Lazer Effect", beam), -50.0f,
                                  130.0f, kTurretZ);
  laser.record.placement.orientation[0] = 0.70710678f;
  laser.record.placement.orientation[3] = 0.70710678f;
  return {turret, laser};
}

/// The shield over the station (a wide band of the shield's actor) and its pulse rising from below.
std::vector<WsNode> ShieldAndPulse() {
  WsParticleSystemValues rise;
  rise.noofParticles = 8;
  rise.particleLife = 1.0f;
  rise.releaseTime = 0.1f;
  rise.speed = 3000.0f;
  rise.initialSize = 600.0f;
  rise.sizeDelta = 200.0f;
  rise.startColour[0] = 60, rise.startColour[1] = 127, rise.startColour[2] = 127, rise.startColour[3] = 100;
  rise.endColour[0] = 20, rise.endColour[1] = 60, rise.endColour[2] = 127, rise.endColour[3] = 0;
  rise.alphaBlendMode = 1;
  rise.spawnFalloffStart = 10000.0f;  // released from below the ground, far from the camera
  rise.spawnFalloffEnd = 20000.0f;
  WsNode pulse = ScreenEffectNode("ShieldPulse", "CFWorldNodeParticleSystem",
                                  WsPrivateClassRecord("DefaultParticleSystem", 0xDA655BFBu, ParticleSystemValues(rise)),
                                  0.0f, -3000.0f, 0.0f);
  pulse.record.placement.orientation[0] = 0.70710678f;  // releasing up (+y)
  pulse.record.placement.orientation[3] = 0.70710678f;
  Values v;
  v["mesh"].numbers = {Crc("asteroidshield"), 0};
  v["pulseEffect"].numbers = {Crc("ShieldPulse")};
  v["textureFrames"].numbers = {1};
  v["releaseTime"].numbers = {0.1};
  v["releaseNumber"].numbers = {1};
  v["particleLife"].numbers = {0.5};
  v["noofParticles"].numbers = {10};
  v["initialSize"].numbers = {260};
  v["initialSizeVariation"].numbers = {0};
  v["sizeDelta"].numbers = {0};
  v["startColour"].numbers = {127, 127, 127, 127};
  v["endColour"].numbers = {127, 127, 127, 127};
  v["applyGravity"].numbers = {0};
  // Flashes are released at any distance from the camera (a zero fall-off band releases none).
  v["spawnFalloffStart"].numbers = {10000};
  v["spawnFalloffEnd"].numbers = {20000};
  WsNode shield = ScreenEffectNode("Shield", "CFxAsteroidsShield", SchemaClass("Asteroids Shield Effect", v), -50.0f,
                                   100.0f, 0.0f);
  shield.record.enabled = 1;  // on for the whole game
  shield.record.visible = 1;
  for (int a = 0; a < 3; ++a) shield.record.placement.scale[a] = kShieldScale;
  return {pulse, shield};
}

/// The nine item models (hidden by the controller until an asteroid of the type comes) and their
/// table.
std::vector<WsNode> Items() {
  std::vector<WsNode> nodes;
  std::vector<EntityClassRecordDesc> rows;
  const float scale[3] = {kItemScale, kItemScale, kItemScale};
  for (int type = 0; type < kNoofItemTypes; ++type) {
    const std::string name = ItemNodeName(type);
    nodes.push_back(BoxProp(name.c_str(), ItemActorName(type), -50.0f, 2000.0f, -750.0f + 187.5f * (float)type, scale));
    Values row;
    row["item"].numbers = {(double)type};
    row["objectModel"].numbers = {Crc(name.c_str())};
    row["bonusItem"].numbers = {kBonusZPoints[type] ? 1.0 : 0.0};
    row["bonusItemZPoints"].numbers = {(double)kBonusZPoints[type]};
    rows.push_back(SchemaClass("Asteroid Item Data", row));
  }
  WsNode table;
  table.keyword = "datatable";
  table.name = "AsteroidItems";
  table.record.isStatic = 0;
  WriteDataTableRecord(table.kindData, rows);
  nodes.push_back(table);
  return nodes;
}

/// The controller: the two rows of its schedule and the game's tuning.
WsNode Controller() {
  std::vector<EntityClassRecordDesc> rows;
  for (double release : {0.0, (double)kSampleAsteroidsSecondRelease}) {
    Values row;
    row["releaseTime"].numbers = {release};
    row["asteroidType"].numbers = {0};  // the cross
    row["spawnPosition"].numbers = {(double)kSampleAsteroidsLane};
    rows.push_back(SchemaClass("Asteroids Controller Header", row));
  }
  Values v;
  v["gameDuration"].numbers = {60};
  v["camera"].numbers = {Crc("AsteroidsCamera")};
  v["turret"].numbers = {Crc("Turret")};
  v["items"].numbers = {Crc("AsteroidItems")};
  v["tobble"].numbers = {Crc("Tobble")};
  v["asteroidPlaneTilt"].numbers = {0};
  v["asteroidPlaneZOffset"].numbers = {50};
  v["asteroidSpeed"].numbers = {kSampleAsteroidsSpeed};
  v["initialDistance"].numbers = {2000};
  v["bombExplosionRadius"].numbers = {1500};
  v["stationHealth"].numbers = {2};
  v["asteroidDecalOffset"].numbers = {300};
  v["asteroidHitRadius"].numbers = {150};
  v["asteroidHitPoints"].numbers = {6};
  v["correctLaserHitDamage"].numbers = {6};
  v["shield"].numbers = {Crc("Shield")};
  v["gameSpeedMultiplier"].numbers = {1};
  WsNode controller;
  controller.keyword = "datatable";
  controller.name = "AsteroidsController";
  controller.className = "CAsteroidsController";
  controller.record.isStatic = 0;
  controller.entityClass = SchemaClass("Asteroids Controller", v);
  WriteDataTableRecord(controller.kindData, rows);
  return controller;
}

}  // namespace

const std::vector<MiniGameText>& SampleAsteroidsTexts() {
  static const std::vector<MiniGameText> texts = {
      {"ASTEROID_TITLE", u"ASTEROIDS"},
      {"ASTEROIDS_INSTRUCTIONS", u"SHOOT EACH ASTEROID WITH ITS OWN BUTTON"},
      {"ASTEROIDS_UFO", u"UFOS"},
      {"ASTEROIDS_ROCKET", u"ROCKETS"},
      {"ASTEROIDS_SATELLITE", u"SATELLITES"},
      {"ASTEROIDS_CARRYON", u"THE STATION IS SAFE"},
      {"ASTEROIDS_FAIL", u"THE STATION IS LOST"},
  };
  return texts;
}

WsWorld SampleAsteroidsWorld() {
  WsWorld w;
  const float bounds[6] = {-5000, -4000, -3000, 3000, 4000, 3000};
  const int clear[3] = {8, 10, 40};
  WsSector main = MiniGameMainSector(w, bounds, clear, "AsteroidsCamera");
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {Camera(), Simulation()};
  for (WsNode& n : TurretAndLaser()) hall.children.push_back(std::move(n));
  for (WsNode& n : ShieldAndPulse()) hall.children.push_back(std::move(n));
  for (WsNode& n : Items()) hall.children.push_back(std::move(n));
  hall.children.push_back(Controller());
  main.nodes = {hall};
  w.sectors = {main, MiniGameOverlaySector(bounds)};
  return w;
}

bool BuildSampleAsteroidsWorldPackages(const std::string& path, const std::string& dataDir,
                                       std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> actors;
  for (int type = 0; type < kNoofItemTypes; ++type)
    actors.push_back(ActorFile(ItemActorName(type).c_str(), TintedBox(kItemColours[type])));
  const uint8_t grey[3] = {170, 170, 190}, cyan[3] = {60, 200, 255};
  actors.push_back(ActorFile("asteroidturret", TintedBox(grey)));
  actors.push_back(ActorFile("asteroidshield", TranslucentBox(cyan, kShieldShape)));
  return BuildMiniGameWorldPackages(path, dataDir, kSampleAsteroidsWorld, kSampleAsteroidsStart, SampleAsteroidsWorld(),
                                    SampleAsteroidsTexts(), std::move(actors), out, error);
}

}  // namespace qftools
