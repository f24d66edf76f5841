// The sample disc's scrap-sorting mini-game (see sampleMiniJunk.h).
#include "sampleMiniJunk.h"

#include <map>

#include "actorWriter.h"
#include "sampleLevelWorlds.h"
#include "sampleMiniGameWorlds.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

double Crc(const char* name) { return (double)StringLwrCRC(name); }

// The junk meshes the controller picks from, by kind: 8 good, 9 bad, 9 neutral.
const char* const kJunkMeshes[] = {
    "worm_junk_good_ball",       "worm_junk_good_bear",          "worm_junk_good_chest",
    "worm_junk_good_duck",       "worm_junk_good_icecream",      "worm_junk_good_jellyfish",
    "worm_junk_good_pie",        "worm_junk_good_spatula",       "worm_junk_evil_ball1",
    "worm_junk_evil_ball2",      "worm_junk_evil_can",           "worm_junk_evil_canon",
    "worm_junk_evil_club",       "worm_junk_evil_fish",          "worm_junk_evil_potplant",
    "worm_junk_evil_robot",      "worm_junk_evil_skull",         "worm_junk_neutral_barrel",
    "worm_junk_neutral_boot",    "worm_junk_neutral_bowlingball", "worm_junk_neutral_can",
    "worm_junk_neutral_cone",    "worm_junk_neutral_hat",        "worm_junk_neutral_ring",
    "worm_junk_neutral_steering", "worm_junk_neutral_toaster",
};
constexpr int kNoofMeshes = 26;

// The piece types and sides of the rows.
constexpr int kGood = 0, kBad = 1, kNeutral = 2;
constexpr int kLeft = 0, kRight = 1;  // towards +x (the good bucket) and -x (the bad bucket)

// The pieces are cubes of kPiece; the belt runs from z kBeltStart to kBeltEnd, kBeltHalfWidth each side
// of x 0; the buckets stand kBucketX off the belt's middle, their points kBucketDrop under its top.
constexpr float kPiece = 80.0f;
constexpr float kBeltStart = -450.0f, kBeltEnd = 350.0f, kBeltHalfWidth = 120.0f, kBeltThick = 40.0f;
constexpr float kDropZ = -350.0f;
constexpr float kBucketX = 330.0f, kBucketDrop = 50.0f;
// The crane head hangs over the pieces' path (x 0) with its three rays on its +x side, before the split.
constexpr float kCraneX = 60.0f, kCraneY = 450.0f, kCraneZ = -150.0f;

/// The box actor scaled to w x h x d, its faces' shades scaled to the colour (the brightest face keeps
/// the colour).
ActorDesc ColouredBox(const uint8_t rgb[3], float w, float h, float d) {
  ActorDesc box = SampleBoxActor();
  const float size[3] = {w, h, d};
  for (ActorVertex& v : box.nodes[0].mesh.vertices) {
    const int shade = v.rgba[0] > v.rgba[2] ? v.rgba[0] : v.rgba[2];
    for (int a = 0; a < 3; ++a) {
      v.rgba[a] = (uint8_t)(rgb[a] * (shade + 30 > 255 ? 255 : shade + 30) / 255);
      v.pos[a] *= size[a];
    }
  }
  for (int a = 0; a < 3; ++a) box.bounds[2 * a] = -0.5f * size[a], box.bounds[2 * a + 1] = 0.5f * size[a];
  box.maxRadius = 0.9f * (w > h ? (w > d ? w : d) : (h > d ? h : d));
  return box;
}

WsNode Prop(const char* name, const char* actor, float x, float y, float z) {
  WsNode n = SamplePlacedNode("prop", name, x, y, z);
  n.record.isStatic = 0;
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WritePropRecord(n.kindData, prop);
  return n;
}

/// The controller "Pad": seven channels, the last (the crane's lift) held while the A button is.
WsNode Pad() {
  WsNode pad = SamplePlacedNode("controller", "Pad", 0, 0, 0);
  ControllerRecordDesc c;
  for (int i = 0; i < 7; ++i) {
    WsControllerChannel channel;
    channel.name = i == 6 ? "Lift" : "Unused";
    c.channels.push_back(channel);
  }
  c.channels[6].bindings = {{231 /* A */, 0, 1, 0}};
  WriteControllerRecord(pad.kindData, c);
  return pad;
}

/// The camera behind the belt's start, above it, looking along +z and down at the split.
WsNode Camera() {
  WsNode eye = SamplePlacedNode("camera", "JunkCamera", 0.0f, 1000.0f, -1500.0f);
  eye.record.placement.orientation[0] = -0.2164396f;  // a turn of 25 degrees about -x: looking down
  eye.record.placement.orientation[3] = 0.9762960f;
  WriteCameraRecord(eye.kindData, 1.0f, 10.0f, 20000.0f);
  // The world's own view from its first frame (the controller has no camera of its own).
  GiveActions(eye, {SampleTimedEntry("faSetActiveCamera", 0).Set("cameraNode", {Crc("JunkCamera")}).Set("viewportNumber", {0})});
  return eye;
}

/// The belt: a still box along z, its top at kSampleJunkBeltTop.
WsNode Belt() {
  SimBodyValues still;
  still.moving = 0;
  WorldScript box;
  box.Float(2.0f * kBeltHalfWidth).Float(kBeltThick).Float(kBeltEnd - kBeltStart).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"junkbelt", 0.0f}};
  WsNode belt = SampleSimBodyNode("Belt", "SimBodyBox", still, box, prop);
  belt.record.placement.position[1] = kSampleJunkBeltTop - 0.5f * kBeltThick;
  belt.record.placement.position[2] = 0.5f * (kBeltStart + kBeltEnd);
  return belt;
}

/// The piece model: a falling cube of the junk piece class, out of sight until the controller drops it.
WsNode PieceModel() {
  SimBodyValues body;
  body.mass = 1.0f;
  WorldScript box;
  box.Float(kPiece).Float(kPiece).Float(kPiece).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{kJunkMeshes[0], 0.0f}};
  WsNode piece = SampleSimBodyNode("planepiece", "SimBodyBox", body, box, prop);
  piece.record.placement.position[1] = 300.0f;
  piece.record.placement.position[2] = -2500.0f;  // behind the camera
  piece.record.isStatic = 0;
  Values values;
  values["actorAlpha"].numbers = {1.0};
  piece.entityClass = EntityClassRecord(*WsFindEntityClassRow("Scrap Junk Piece"), values);
  piece.className = "CPropScrapJunkPiece";
  return piece;
}

/// The player's character "quillfin" beside the belt, standing on the ground in the simulation.
WsNode Quillfin() {
  WsNode quill = SampleCapsuleHeroNode("hero");
  quill.name = "quillfin";
  quill.record.placement.position[0] = -250.0f;
  quill.record.placement.position[2] = -500.0f;
  quill.record.isStatic = 0;
  Values values;
  values["actorAlpha"].numbers = {1.0};
  quill.entityClass = EntityClassRecord(*WsFindEntityClassRow("Character"), values);
  quill.className = "CPropCharacter";
  return quill;
}

WsNode Simulation() {
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), Belt(), PieceModel(), Quillfin()};
  return physics;
}

/// The crane's beam: an arc from the head down to the lifted piece, off until a piece is lifted.
WsNode Beam() {
  const Values v = SampleElectricArcValues(4, 20, 6, 10, {60, 90, 127, 110}, {110, 120, 127, 127});
  return ScreenEffectNode("magnet_elec", "CFxElectric", SchemaClass("Electric Effect", v), kCraneX, kCraneY, kCraneZ);
}

/// The 24 rows: a good piece sent towards the bad bucket, a bad piece towards its own, then pieces of
/// each kind sent alternately to each side.
WsNode Rows() {
  std::vector<EntityClassRecordDesc> rows;
  for (int i = 0; i < 24; ++i) {
    const int type = i == 0 ? kGood : i == 1 ? kBad : (i - 2) % 3;
    const int side = i < 2 ? kRight : (i % 2 ? kLeft : kRight);
    Values row;
    row["junkPieceTypeGame"].numbers = {(double)type};
    row["junkPieceDirectionGame"].numbers = {(double)side};
    rows.push_back(SchemaClass("ScrapScramble Junk Header", row));
  }
  WsNode table;
  table.keyword = "datatable";
  table.name = "JunkRows";
  table.record.isStatic = 0;
  WriteDataTableRecord(table.kindData, rows);
  return table;
}

WsNode Controller() {
  Values v;
  v["controller"].numbers = {Crc("Pad")};
  v["junkDropPoint"].numbers = {Crc("JunkDrop")};
  v["conveyorSplitPoint"].numbers = {Crc("JunkSplit")};
  v["goodBucketPoint"].numbers = {Crc("GoodBucketPoint")};
  v["badBucketPoint"].numbers = {Crc("BadBucketPoint")};
  v["craneGrabber"].numbers = {Crc("CraneHead")};
  v["dataTable"].numbers = {Crc("JunkRows")};
  v["goodColour"].numbers = {40, 127, 40, 127};
  v["evilColour"].numbers = {127, 30, 30, 127};
  v["targetDrops"].numbers = {15};
  v["conveyorSpeed"].numbers = {kSampleJunkBeltSpeed};
  v["junkReleaseTime"].numbers = {kSampleJunkReleaseTime};
  v["craneAcceleration"].numbers = {0.01};
  v["craneDecceleration"].numbers = {0.08};
  v["craneTopSpeed"].numbers = {20};
  v["craneAngleDifference"].numbers = {10};
  v["craneMagnitudeDifference"].numbers = {0.25};
  WsNode controller;
  controller.keyword = "datatable";
  controller.name = "JunkController";
  controller.className = "CScrapScrambleController";
  controller.record.isStatic = 0;
  controller.entityClass = SchemaClass("Scrap Scramble Manager", v);
  WriteDataTableRecord(controller.kindData, {});
  return controller;
}

}  // namespace

const std::vector<MiniGameText>& SampleJunkTexts() {
  static const std::vector<MiniGameText> texts = {
      {"SCRAP_SCRAMBLE_TITLE", u"SCRAP SORTING"},
      {"SCRAP_SCRAMBLE_INSTRUCTIONS", u"HOLD A TO LIFT A PIECE: GOOD ONES TO THE GREEN BUCKET"},
      {"SCRAP_SCRAMBLE_WIN_NOOFOBJECTS", u"PIECES SORTED"},
      {"SCRAP_SCRAMBLE_WIN_BONUS_Z", u"BONUS Z"},
      {"SCRAP_SCRAMBLE_WIN_MSG", u"THE SCRAP IS SORTED"},
      {"SCRAP_SCRAMBLE_FAIL_MSG1", u"THE SCRAP PILES UP"},
  };
  return texts;
}

WsWorld SampleJunkWorld() {
  WsWorld w;
  const float bounds[6] = {-5000, -4000, -5000, 5000, 4000, 5000};
  const int clear[3] = {30, 24, 40};
  WsSector main = MiniGameMainSector(w, bounds, clear, "JunkCamera");
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  const float pointY = kSampleJunkBeltTop - kBucketDrop;
  hall.children = {Camera(),
                   Pad(),
                   Simulation(),
                   SamplePlacedNode("refpoint", "JunkDrop", 0.0f, kSampleJunkBeltTop + 0.5f * kPiece + 20.0f, kDropZ),
                   SamplePlacedNode("refpoint", "JunkSplit", 0.0f, kSampleJunkBeltTop, 0.0f),
                   SamplePlacedNode("refpoint", "GoodBucketPoint", kBucketX, pointY, 0.0f),
                   SamplePlacedNode("refpoint", "BadBucketPoint", -kBucketX, pointY, 0.0f),
                   Prop("good bucket prop", "junkgoodbucket", kBucketX, 60.0f, 0.0f),
                   Prop("bad bucket prop", "junkbadbucket", -kBucketX, 60.0f, 0.0f),
                   Prop("CraneRail", "junkrail", 0.0f, kCraneY + 60.0f, kCraneZ),
                   Prop("CraneHead", "junkcrane", kCraneX, kCraneY, kCraneZ),
                   Beam(),
                   Rows(),
                   Controller()};
  main.nodes = {hall};
  w.sectors = {main, MiniGameOverlaySector(bounds)};
  return w;
}

bool BuildSampleJunkWorldPackages(const std::string& path, const std::string& dataDir,
                                  std::vector<SampleWorldPackage>* out, std::string* error) {
  const uint8_t good[3] = {70, 220, 80}, bad[3] = {230, 60, 60}, neutral[3] = {150, 150, 150};
  std::vector<PackageFile> actors;
  for (int i = 0; i < kNoofMeshes; ++i)
    actors.push_back(ActorFile(kJunkMeshes[i], ColouredBox(i < 8 ? good : i < 17 ? bad : neutral, kPiece, kPiece, kPiece)));
  const uint8_t belt[3] = {90, 80, 70}, steel[3] = {170, 170, 190};
  actors.push_back(ActorFile("junkbelt", ColouredBox(belt, 2.0f * kBeltHalfWidth, kBeltThick, kBeltEnd - kBeltStart)));
  actors.push_back(ActorFile("junkgoodbucket", ColouredBox(good, 260.0f, 120.0f, 500.0f)));
  actors.push_back(ActorFile("junkbadbucket", ColouredBox(bad, 260.0f, 120.0f, 500.0f)));
  actors.push_back(ActorFile("junkrail", ColouredBox(steel, 400.0f, 20.0f, 20.0f)));
  actors.push_back(ActorFile("junkcrane", ColouredBox(steel, 60.0f, 60.0f, 60.0f)));
  return BuildMiniGameWorldPackages(path, dataDir, kSampleJunkWorld, kSampleJunkStart, SampleJunkWorld(),
                                    SampleJunkTexts(), std::move(actors), out, error);
}

}  // namespace qftools
