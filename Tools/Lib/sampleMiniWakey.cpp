// The sample disc's wakey-shakey mini-game (see sampleMiniWakey.h).
#include "sampleMiniWakey.h"

#include <map>
#include <sstream>

#include "actorWriter.h"
#include "cameraClassWriter.h"
#include "packageFolder.h"
#include "sampleCharacterActors.h"
#include "sampleLevelGiant.h"
#include "sampleLevelWorlds.h"
#include "sampleWriter.h"
#include "sectorClassWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

constexpr int kPlatformGameType = 1;
constexpr int kWakeyGiantControls = 9;
// The pad inputs: the main stick's axes and the A, B, X and Y buttons.
constexpr int kStickX = 227, kStickY = 228, kButtonA = 231, kButtonB = 232, kButtonX = 239, kButtonY = 240;
// The controller's actions of the four buttons (cross, circle, square, triangle) and an empty place.
constexpr int kJump = 4, kAttack1 = 5, kAttack2 = 6, kAttack3 = 7, kEmptyPlace = 10;

// The tower, in centimetres: its near face (towards the giant) at z kTowerNear, its side towards the
// camera at x kTowerSide.
constexpr float kGoneY = -3000.0f;
constexpr float kFloorHeight = 150.0f, kTowerHalfWidth = 160.0f, kTowerDepth = 300.0f;
constexpr float kTowerNear = kSampleWakeyGiant[2] + kSampleWakeyTowerGap;
constexpr float kTowerCentreZ = kTowerNear + kTowerDepth / 2;
constexpr float kTowerSide = -kTowerHalfWidth;
// The doors' middle along z and the windows' along z, on the ground floor's camera side.
constexpr float kDoorZ = kTowerNear + 40.0f;
// The first place's window is the far one from the doors (the camera sees +z to the left, so the places
// read left to right).
constexpr float kWindowY = 90.0f, kWindowZ[4] = {kTowerNear + 280.0f, kTowerNear + 230.0f, kTowerNear + 180.0f,
                                                  kTowerNear + 130.0f};
// The burger's run: from just outside the doors out along -x.
constexpr float kBurgerFrom = kTowerSide - 50.0f, kBurgerTo = kTowerSide - 450.0f;

int PlaceAction(char button) {
  switch (button) {
    case 'A':
      return kJump;
    case 'B':
      return kAttack1;
    case 'X':
      return kAttack2;
    case 'Y':
      return kAttack3;
    default:
      return kEmptyPlace;
  }
}

bool ParsedActor(const std::string& source, ActorDesc* out, std::string* error) {
  if (ParseActorSource(source, out, error)) return true;
  *error = "the wakey-shakey actors: " + *error;
  return false;
}

// --- The giant's actor -----------------------------------------------------------------------------

/// A limb swung forward over the middle third of a segment (a quarter turn about x, towards the
/// character's own -z, where it faces) and brought back; a negative turn swings it backwards.
void SwingForward(const ActorDesc& d, ActorSegmentDesc& s, const char* limb, float turn) {
  const int n = SampleActorNodeIndex(d, limb);
  if (n < 0) return;
  if (s.anims.size() <= (size_t)n) s.anims.resize((size_t)n + 1);
  const int third = (s.endFrame - s.startFrame) / 3;
  const float sx = turn > 0 ? -0.70711f : 0.70711f;
  s.anims[(size_t)n].orientation = {SampleActorKey(s.startFrame, 0, 0, 0),
                                    SampleActorKey(s.startFrame + third, sx, 0, 0, 0.70711f),
                                    SampleActorKey(s.endFrame - third, sx, 0, 0, 0.70711f),
                                    SampleActorKey(s.endFrame, 0, 0, 0)};
}

/// One of the game's strikes or fumbles: the limbs it swings, on frames of its own.
struct Strike {
  const char* name;
  int start, end;
  const char* limbs[2];
  bool laser;
};
// Fumbles swing the limb backwards (a flail) and are shorter.
const Strike kStrikes[] = {
    {"wakeykick", 600, 640, {"legr", nullptr}, false},       {"wakeypunch", 650, 680, {"armr", nullptr}, false},
    {"wakeyshove", 690, 725, {"armr", "arml"}, false},       {"wakeylaser", 730, 800, {nullptr, nullptr}, true},
    {"wakeykickfail", 810, 835, {"legl", nullptr}, false},   {"wakeypunchfail", 840, 865, {"arml", nullptr}, false},
    {"wakeyshovefail", 870, 895, {"armr", "arml"}, false},   {"wakeylaserfail", 900, 925, {"armr", nullptr}, false},
};

/// The giant's actor with wrists at its hands and the game's strikes and fumbles in place of the held
/// poses the character's set gives them.
bool WakeyGiantActor(const std::string& dataDir, ActorDesc* out, std::string* error) {
  std::string hero;
  if (!SamplePlaygroundHeroSource(dataDir, &hero, error) || !SampleGiantActor(hero, out, error))
    return false;
  ActorDesc& d = *out;
  for (const char* side : {"r", "l"}) {
    ActorNodeDesc wrist;
    wrist.name = std::string(side) + "wrist";
    wrist.parent = SampleActorNodeIndex(d, std::string(side) + "f1");
    if (wrist.parent < 0) return *error = "the giant has no hands", false;
    d.nodes.push_back(wrist);
  }
  std::vector<ActorSegmentDesc> kept;
  for (const ActorSegmentDesc& s : d.segments)
    if (s.name.compare(0, 5, "wakey") != 0) kept.push_back(s);
  d.segments = kept;
  const double hero_ = Crc("Hero");
  for (const Strike& k : kStrikes) {
    ActorSegmentDesc s = SampleHeldPose(d, k.name, k.start, k.end);
    const bool fumble = std::string(k.name).find("fail") != std::string::npos;
    for (const char* limb : k.limbs)
      if (limb) SwingForward(d, s, limb, fumble ? -1.0f : 1.0f);
    d.segments.push_back(s);
    if (k.laser) {
      d.nodes[0].events.push_back(
          SampleActionEvent(k.start + 10, WsActionEntry("EnableLaser").Set("enable", {1}).Set("nimbrelNode", {hero_})));
      d.nodes[0].events.push_back(
          SampleActionEvent(k.end - 10, WsActionEntry("EnableLaser").Set("enable", {0}).Set("nimbrelNode", {hero_})));
    }
  }
  // Every segment holds the wrists at the hands.
  for (ActorSegmentDesc& s : d.segments)
    for (const char* wrist : {"rwrist", "lwrist"}) {
      const size_t n = (size_t)SampleActorNodeIndex(d, wrist);
      if (s.anims.size() <= n) s.anims.resize(n + 1);
      s.anims[n].position = {SampleActorKey(s.startFrame, 0, -4, 0), SampleActorKey(s.endFrame, 0, -4, 0)};
    }
  return true;
}

// --- The tower's, the doors', the burger's and the models' actors -----------------------------------------

/// The tower: three floors stacked on the root, each its own node; each floor animation throws down the
/// floor it names (knocked aside, then gone far under the ground), the ones above it already gone. With three floors
/// "second_floor_hit" takes the top floor, "third_floor_hit" the middle and "fourth_floor_hit" the last;
/// "first_floor_hit" (for a taller table) only shakes it.
std::string TowerSource() {
  std::ostringstream s;
  const char* const colours[3] = {"b0a080ff", "a08868ff", "c0b090ff"};
  s << "form displaylist\nnode tower -\n";
  for (int f = 0; f < 3; ++f) s << "node floor" << f << " tower\n";
  for (int f = 0; f < 3; ++f) {
    const float base = kFloorHeight * (float)f;
    s << "box floor" << f << " solid " << colours[f] << " " << -kTowerHalfWidth << " " << base << " " << -kTowerDepth / 2
      << " " << kTowerHalfWidth << " " << base + kFloorHeight - 4 << " " << kTowerDepth / 2 << "\n";
    // A dark band under each floor's roof.
    s << "box floor" << f << " solid 403830ff " << -kTowerHalfWidth - 2 << " " << base + kFloorHeight - 14 << " "
      << -kTowerDepth / 2 - 2 << " " << kTowerHalfWidth + 2 << " " << base + kFloorHeight - 4 << " "
      << kTowerDepth / 2 + 2 << "\n";
  }
  s << "bounds " << -kTowerHalfWidth - 10 << " " << kTowerHalfWidth + 10 << " 0 " << 3 * kFloorHeight << " "
    << -kTowerDepth / 2 - 10 << " " << kTowerDepth / 2 + 10 << " 400\n";
  // Frames 0 to 10 stand still (the tower's rest); the floor animations follow, 40 frames each.
  s << "segment standing - 0 10\n";
  const char* const anims[4] = {"first_floor_hit", "second_floor_hit", "third_floor_hit", "fourth_floor_hit"};
  for (int a = 0; a < 4; ++a) {
    const int start = 20 + 50 * a, end = start + 40;
    s << "segment " << anims[a] << " - " << start << " " << end << "\n";
    const int falling = 3 - a;  // the floor (0 the ground floor) thrown down; 3: none
    for (int f = 0; f < 3; ++f) {
      if (f > falling) {
        // Gone already: far under the ground, out of sight.
        s << "key " << anims[a] << " floor" << f << " position " << start << " 0 " << kGoneY << " 0\n";
      } else if (f == falling) {
        s << "key " << anims[a] << " floor" << f << " position " << start << " 0 0 0\n";
        s << "key " << anims[a] << " floor" << f << " position " << start + 10 << " 40 30 0\n";
        s << "key " << anims[a] << " floor" << f << " position " << end - 12 << " 120 -60 0\n";
        s << "key " << anims[a] << " floor" << f << " position " << end << " 120 " << kGoneY << " 0\n";
      } else {
        // Standing, shaken sideways by the blow.
        s << "key " << anims[a] << " floor" << f << " position " << start << " 0 0 0\n";
        s << "key " << anims[a] << " floor" << f << " position " << start + 5 << " 12 0 0\n";
        s << "key " << anims[a] << " floor" << f << " position " << start + 12 << " -8 0 0\n";
        s << "key " << anims[a] << " floor" << f << " position " << start + 20 << " 0 0 0\n";
        s << "key " << anims[a] << " floor" << f << " position " << end << " 0 0 0\n";
      }
    }
  }
  for (int f = 0; f < 3; ++f) {
    s << "key standing floor" << f << " position 0 0 0 0\n";
  }
  return s.str();
}

/// The doors: a dark wooden slab 70 wide and 100 tall facing -x, sliding aside along +z in "doorsopen".
std::string DoorsSource() {
  return "form displaylist\n"
         "node frame -\n"
         "node slab frame\n"
         "box frame solid 201810ff -4 0 -40 0 108 40\n"
         "box slab solid 6a4020ff -10 0 -35 -4 100 35\n"
         "bounds -12 2 0 110 -120 120 130\n"
         "segment shut - 0 10\n"
         "key shut slab position 0 0 0 0\n"
         "segment doorsopen - 20 60\n"
         "key doorsopen slab position 20 0 0 0\n"
         "key doorsopen slab position 60 0 0 72\n";
}

/// The burger: two buns round a patty and a leaf, bobbing as it runs.
std::string BurgerSource() {
  return "form displaylist\n"
         "node burger -\n"
         "node bun burger\n"
         "box bun solid d09040ff -30 0 -30 30 18 30\n"
         "box bun solid 40a030ff -33 18 -33 33 22 33\n"
         "box bun solid 603018ff -31 22 -31 31 34 31\n"
         "box bun solid e0a050ff -28 34 -28 28 56 28\n"
         "box bun solid 202020ff -16 40 -30 -8 46 -28\n"
         "box bun solid 202020ff 8 40 -30 16 46 -28\n"
         "bounds -35 35 0 70 -35 35 60\n"
         "segment breathe - 0 20\n"
         "key breathe bun position 0 0 0 0\n"
         "segment run - 30 50\n"
         "key run bun position 30 0 0 0\n"
         "key run bun position 40 0 14 0\n"
         "key run bun position 50 0 0 0\n"
         "segment sprint - 60 76\n"
         "key sprint bun position 60 0 0 0\n"
         "key sprint bun position 68 0 18 0\n"
         "key sprint bun position 76 0 0 0\n";
}

/// A button model: a box of its colour, 36 across, with a lighter face towards the camera.
std::string ButtonSource(const char* colour, const char* face) {
  std::ostringstream s;
  s << "form displaylist\nnode button -\n"
    << "box button solid " << colour << " -12 -18 -18 12 18 18\n"
    << "box button solid " << face << " -14 -10 -10 -12 10 10\n"
    << "bounds -14 12 -18 18 -18 18 30\n";
  return s.str();
}

/// A window: a dark pane 44 across set into the wall, facing -x.
std::string WindowSource() {
  return "form displaylist\nnode pane -\n"
         "box pane solid 182028ff -2 -24 -22 0 24 22\n"
         "bounds -3 1 -25 25 -23 23 40\n";
}

// --- The world ---------------------------------------------------------------------------------------

/// A prop showing the actor; one of several nodes plays its resting animation from the start, so that
/// each node stands where that animation puts it.
WsNode Prop(const char* keyword, const char* name, const char* actor, float x, float y, float z,
            const char* rest = nullptr) {
  WsNode n = SamplePlacedNode(keyword, name, x, y, z);
  n.record.isStatic = 0;
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  if (rest) {
    prop.animQueueLength = 4;
    prop.defaultAnimCRC = StringCRC(rest);
  }
  WritePropRecord(n.kindData, prop);
  return n;
}

/// The camera beside the game on -x, a little above the giant's head, looking along +x.
WsNode Camera() {
  WsNode eye = SamplePlacedNode("camera", "WakeyCamera", -1050.0f, 260.0f, (kSampleWakeyGiant[2] + kTowerNear + kTowerDepth) / 2);
  eye.record.placement.orientation[1] = -0.70710678f;  // a quarter turn about -y: its forward +z to +x
  eye.record.placement.orientation[3] = 0.70710678f;
  WriteCameraRecord(eye.kindData, 1.0f, 10.0f, 20000.0f);
  // A camera of the level's camera manager (the world's default camera), holding nothing.
  eye.className = "CCameraBaseNode";
  eye.record.isStatic = 0;
  CameraBaseDesc d;
  d.holdObjects = d.holdPlayer = d.holdEnemies = d.holdSplineManager = 0;
  eye.entityClass = CameraBaseClass(CameraBaseValues(d));
  return eye;
}

/// The giant: the playground character's capsule wearing the game's giant actor, of the wakey-shakey
/// control type, with the giant's laser and scorch.
WsNode Giant() {
  WsNode hero = SampleCapsuleHeroNode("wakeygiant");
  for (int k = 0; k < 3; ++k) hero.record.placement.position[k] = kSampleWakeyGiant[k];
  hero.record.placement.orientation[1] = 1.0f;  // facing +z (a character faces its own -z)
  hero.record.placement.orientation[3] = 0.0f;
  hero.record.isStatic = 0;
  Values values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  values["controlType"].numbers = {(double)kWakeyGiantControls};
  values["giantNimbrelLazerEffect"].numbers = {Crc("GiantLaser")};
  values["giantNimbrelScorchEffect"].numbers = {Crc("GiantScorch")};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  hero.className = "CPropMainCharacter";
  return hero;
}

/// The tower: a still box of its three floors, the game's tower class with its doors.
WsNode Tower() {
  SimBodyValues still;
  still.moving = 0;
  still.offset[1] = 1.5f * kFloorHeight;  // the box's centre halfway up: it stands on the node's origin
  WorldScript box;
  box.Float(2 * kTowerHalfWidth).Float(3 * kFloorHeight).Float(kTowerDepth).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"wakeytower", 0.0f}};
  // No default animation: a floor's animation ends holding its last frame, the floor gone, as the next
  // one starts from (a default would put the fallen floors back in between).
  prop.animQueueLength = 4;
  WsNode tower = SampleSimBodyNode("Tower", "SimBodyBox", still, box, prop);
  tower.record.placement.position[2] = kTowerCentreZ;
  tower.record.isStatic = 0;
  Values values;
  values["actorAlpha"].numbers = {1.0};
  values["doors"].numbers = {Crc("TowerDoors")};
  tower.entityClass = EntityClassRecord(*WsFindEntityClassRow("Wakey Shakey Tower"), values);
  tower.className = "CWakeyShakeyTower";
  return tower;
}

/// The burger NPC, hidden outside the doors until the game ends, following "BurgerPath".
WsNode Burger() {
  WsNode burger = SampleCapsuleEnemyNode("Burger", kBurgerFrom, 0.0f, kDoorZ, "wakeyburger");
  Values values;
  values["actorAlpha"].numbers = {1.0};
  values["spline"].numbers = {Crc("BurgerPath")};
  values["minSpeed"].numbers = {2.0};
  values["maxSpeed"].numbers = {2.0};
  values["initiallyActive"].numbers = {0};
  burger.entityClass = EntityClassRecord(*WsFindEntityClassRow("Bunlet Spline NPC"), values);
  burger.className = "CPropSplineBunletNPC";
  return burger;
}

/// The burger's run: a straight spline out from the doors, its start the trigger the game restarts the
/// burger from and its end a trigger that holds it there.
WsNode BurgerPath() {
  WsNode path = SamplePlacedNode("spline", "BurgerPath", 0, 0, 0);
  path.className = "CSplineManager";
  path.entityClass = SchemaClass("Spline Manager", {});
  path.record.isStatic = 0;
  WriteSplineRecord(path.kindData, WsStraightSpline({{kBurgerFrom, 0.0f, kDoorZ}, {kBurgerTo, 0.0f, kDoorZ}}));
  WsNode start = SamplePlacedNode("refpoint", "BurgerStart", kBurgerFrom, 0.0f, kDoorZ);
  start.className = "CRefPointSplineTrigger";
  start.entityClass = SchemaClass("Ref Point Spline Trigger", {});
  WsNode stop = SamplePlacedNode("refpoint", "BurgerStop", kBurgerTo + 20.0f, 0.0f, kDoorZ);
  stop.className = "CRefPointSplineTrigger";
  stop.entityClass = SchemaClass("Ref Point Spline Trigger", {});
  GiveActions(stop, {WsActionEntry("HoldBunlet").Set("bunlet", {Crc("Burger")}).Set("hold", {1})});
  path.children = {start, stop};
  return path;
}

WsNode Simulation() {
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), Giant(), Burger()};
  return physics;
}

/// The tower in a simulation of its own, before the giant's: a strike takes the first body it reaches,
/// and the ground under the giant's feet (and the burger waiting inside) are always in reach.
WsNode TowerSimulation() {
  WsNode physics = SamplePlaygroundSimulation();
  physics.name = "Tower Physics";
  physics.children = {Tower()};
  return physics;
}

/// The windows on the ground floor's camera side and their group, and the doors beside them.
std::vector<WsNode> WindowsAndDoors() {
  std::vector<WsNode> nodes;
  std::vector<uint32_t> members;
  for (int k = 0; k < 4; ++k) {
    const std::string name = "TowerWindow" + std::to_string(k + 1);
    nodes.push_back(Prop("prop", name.c_str(), "wakeywindow", kTowerSide - 1.0f, kWindowY, kWindowZ[k]));
    members.push_back(StringLwrCRC(name.c_str()));
  }
  WsNode group;
  group.keyword = "group";
  group.name = "TowerWindows";
  group.record.isStatic = 0;
  WriteGroupRecord(group.kindData, 4, members);
  nodes.push_back(group);
  nodes.push_back(Prop("prop", "TowerDoors", "wakeydoors", kTowerSide, 0.0f, kDoorZ, "shut"));
  return nodes;
}

/// The four button models, hidden by the controller until a floor asks for them.
std::vector<WsNode> Buttons() {
  const char* const names[4] = {"CrossButton", "CircleButton", "SquareButton", "TriangleButton"};
  const char* const actors[4] = {"wakeycross", "wakeycircle", "wakeysquare", "wakeytriangle"};
  std::vector<WsNode> nodes;
  for (int j = 0; j < 4; ++j) nodes.push_back(Prop("prop", names[j], actors[j], kTowerSide - 20.0f, 400.0f, kWindowZ[j]));
  return nodes;
}

/// The controller: the floors as its rows and the game's references.
WsNode Controller() {
  std::vector<EntityClassRecordDesc> rows;
  for (const char* floor : kSampleWakeyFloors) {
    Values row;
    for (int k = 0; k < 4; ++k) row["button" + std::to_string(k + 1)].numbers = {(double)PlaceAction(floor[k])};
    rows.push_back(SchemaClass("Wakey Shakey Controller Header", row));
  }
  Values v;
  v["gameDuration"].numbers = {kSampleWakeyDuration};
  v["giantNimbrel"].numbers = {Crc("Hero")};
  v["controller"].numbers = {Crc("Pad")};
  v["tower"].numbers = {Crc("Tower")};
  v["bunlet"].numbers = {Crc("Burger")};
  v["bunletStartPosition"].numbers = {Crc("BurgerStart")};
  v["crossButton"].numbers = {Crc("CrossButton")};
  v["circleButton"].numbers = {Crc("CircleButton")};
  v["squareButton"].numbers = {Crc("SquareButton")};
  v["triangleButton"].numbers = {Crc("TriangleButton")};
  v["windowGroup"].numbers = {Crc("TowerWindows")};
  v["randomButtonRespawnNumber"].numbers = {2};
  WsNode controller;
  controller.keyword = "datatable";
  controller.name = "WakeyController";
  controller.className = "CWakeyShakeyController";
  controller.record.isStatic = 0;
  controller.entityClass = SchemaClass("Wakey Shakey Manager", v);
  WriteDataTableRecord(controller.kindData, rows);
  return controller;
}

}  // namespace

const std::vector<MiniGameText>& SampleWakeyTexts() {
  static const std::vector<MiniGameText> texts = {
      {"WAKEY_SHAKEY_TITLE", u"WAKEY SHAKEY"},
      {"WAKEY_SHAKEY_INSTRUCTIONS", u"PRESS THE BUTTONS IN THE WINDOWS TO BRING THE TOWER DOWN"},
      {"WAKEY_SHAKEY_CORRECT", u"CORRECT"},
      {"WAKEY_SHAKEY_WRONG", u"WRONG"},
      {"WAKEY_SHAKEY_ACCURACY", u"ACCURACY"},
      {"WAKEY_SHAKEY_TASKINFO", u"THE TOWER IS DOWN"},
      {"WAKEY_SHAKEY_FAILINFO1", u"THE TOWER STILL STANDS"},
  };
  return texts;
}

WsWorld SampleWakeyWorld() {
  WsWorld w;
  const float bounds[6] = {-5000, -4000, -3000, 3000, 4000, 3000};
  const int clear[3] = {30, 40, 70};
  WsSector main = MiniGameMainSector(w, bounds, clear, "WakeyCamera");
  // A platform world: the giant is a main character, of the wakey-shakey control type.
  WorldSectorDesc level;
  level.gameType = kPlatformGameType;
  level.lockAt30FPS = 0;
  level.defaultCameraCRC = StringLwrCRC("WakeyCamera");
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {Camera(),
                   SamplePadNode({kStickX, kStickY, 0, 0, kButtonA, kButtonB, kButtonX, kButtonY}),
                   TowerSimulation(), Simulation(), BurgerPath()};
  for (WsNode& n : SampleGiantEffects())
    if (n.name != "GiantShockwave") hall.children.push_back(std::move(n));
  for (WsNode& n : WindowsAndDoors()) hall.children.push_back(std::move(n));
  for (WsNode& n : Buttons()) hall.children.push_back(std::move(n));
  hall.children.push_back(Controller());
  main.nodes = {hall};
  w.sectors = {main, MiniGameOverlaySector(bounds)};
  return w;
}

bool BuildSampleWakeyWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files;
  ActorDesc giant;
  if (!WakeyGiantActor(dataDir, &giant, error)) return false;
  files.push_back(ActorFile("wakeygiant", giant));
  const std::pair<const char*, std::string> sources[] = {
      {"wakeytower", TowerSource()},
      {"wakeydoors", DoorsSource()},
      {"wakeyburger", BurgerSource()},
      {"wakeywindow", WindowSource()},
      {"wakeycross", ButtonSource("5070ffff", "a0b8ffff")},
      {"wakeycircle", ButtonSource("ff5050ff", "ffa0a0ff")},
      {"wakeysquare", ButtonSource("ff82dcff", "ffc0f0ff")},
      {"wakeytriangle", ButtonSource("5ae65aff", "b0ffb0ff")},
  };
  for (const auto& [name, source] : sources) {
    ActorDesc d;
    if (!ParsedActor(source, &d, error)) return false;
    files.push_back(ActorFile(name, d));
  }
  // The wrong button's buzz: a low tone, a fifth of a second.
  SampleDesc buzz;
  if (!ParseSampleSource("format pcm8\nrate 22050\ntone 160 200 0.5\n", "", &buzz, error)) return false;
  PackageFile wrong;
  wrong.name = "s_wrong_button.wav";
  wrong.data = BuildSample(buzz, error);
  wrong.tags = {Tag("SAMP")};
  if (wrong.data.empty()) return false;
  files.push_back(std::move(wrong));
  return BuildMiniGameWorldPackages(path, dataDir, kSampleWakeyWorld, kSampleWakeyStart, SampleWakeyWorld(),
                                    SampleWakeyTexts(), std::move(files), out, error);
}

}  // namespace qftools
