// The sample disc's scripted world (see sampleWorldWriter.h).
#include "sampleWorldWriter.h"

#include "sampleWriter.h"

#include <math.h>

#include <algorithm>

#include "actorWriter.h"
#include "lipSyncWriter.h"
#include "packageWriter.h"
#include "sampleLevelEffects.h"
#include "sampleLevelWorlds.h"
#include "sectorClassWriter.h"
#include "streamWriter.h"
#include "stringTableWriter.h"
#include "toolImage.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterPhysics.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

WsActionEntry SampleTimedEntry(const char* action, int delayFrames, bool repeat) {
  WsActionEntry e(action);
  e.useDelayInFrames = 1;
  e.delay = delayFrames;
  e.useRepeatDelayInFrames = 1;
  e.repeatDelay = 0;
  e.repeatUntilFinished = repeat ? 1 : 0;
  return e;
}

WsNode SamplePlacedNode(const char* keyword, const char* name, float x, float y, float z) {
  WsNode n;
  n.keyword = keyword;
  n.name = name;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  n.record.placement.position[2] = z;
  return n;
}

namespace {

double Crc(const char* name) { return (double)StringLwrCRC(name); }

/// The straight spline "Track" along z from 0 to 30, run by its own timer.
WsNode StraightTrack() {
  WsNode track = SamplePlacedNode("spline", "Track", 0, 0, 0);
  track.record.isStatic = 0;
  track.record.timerActive = 1;
  WriteSplineRecord(track.kindData, WsStraightSpline({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}}));
  return track;
}

/// The reference point "Cart" carried along "Track" every frame at the tracking speed (units per
/// second on the track's timer), looping or not.
WsNode CartOnTrack(int loopMode, double trackingSpeed, bool portalTests) {
  WsNode cart = SamplePlacedNode("refpoint", "Cart", 0, 0, 0);
  cart.record.isStatic = 0;
  if (portalTests) cart.record.portalTests = 1;
  cart.record.actionListEnabled = 1;
  const WsActionList ride = {SampleTimedEntry("faFollowSpline", 0, true)
                                 .Set("spline", {Crc("Track")})
                                 .Set("node", {Crc("Cart")})
                                 .Set("evalMode", {0})
                                 .Set("loopMode", {(double)loopMode})
                                 .Set("trackingSpeed", {trackingSpeed})};
  cart.record.actionCount = (int)ride.size();
  WriteActionList(cart.record.actions, ride);
  return cart;
}

/// A figure: a prop holding the walker actor, walking from the start, with room for a queued animation.
WsNode Figure(const char* name, float x, int visible) {
  WsNode n = SamplePlacedNode("prop", name, x, 0.0f, 6.0f);
  n.record.visible = visible;
  n.record.isStatic = 0;
  n.record.customBoundingBox = 1;
  const float bounds[6] = {-2, -3, -1, 2, 3, 1};
  for (int i = 0; i < 6; ++i) n.record.bounds[i] = bounds[i];
  PropRecordDesc prop;
  prop.animQueueLength = 2;
  prop.lods = {{"walker", 0.0f}};
  prop.defaultAnimCRC = StringCRC("walk");
  prop.defaultAnimOfType = 1;
  WritePropRecord(n.kindData, prop);
  return n;
}

}  // namespace

std::string SampleWalkerActorSource() {
  return "form displaylist\n"
         "node body -\n"
         "node arm body\n"
         "quad body - solid -1 -2 1 2 0\n"
         "quad arm - solid -0.3 -1.2 0.3 1.2 -0.1\n"
         "segment walk walk 0 20\n"
         "segment wave wave 0 30\n"
         "key walk arm position 0 1.4 0 0\n"
         "key walk arm position 10 1.4 0.6 0\n"
         "key walk arm position 20 1.4 0 0\n"
         "key wave arm position 0 1.4 1.8 0\n"
         "key wave arm orientation 0 0 0 0 1\n"
         "key wave arm orientation 15 0 0 0.38268 0.92388\n"
         "key wave arm orientation 30 0 0 0 1\n";
}

WsWorld SampleScriptedWorld() {
  WsWorld w;
  const float worldBounds[6] = {-100, -10, -100, 100, 50, 100};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = worldBounds[i];

  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 16, main.clear[1] = 24, main.clear[2] = 48, main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = worldBounds[i];

  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0), gallery = SamplePlacedNode("room", "Gallery", 0, 0, 0);
  RoomRecordDesc hallRoom, galleryRoom;
  hallRoom.portals = galleryRoom.portals = {StringLwrCRC("Door")};
  WriteRoomRecord(hall.kindData, hallRoom);
  WriteRoomRecord(gallery.kindData, galleryRoom);

  WsNode door = SamplePlacedNode("portal", "Door", 0, 0, 15);
  PortalRecordDesc open;
  open.roomInFrontCRC = StringLwrCRC("Hall");
  open.roomBehindCRC = StringLwrCRC("Gallery");
  WritePortalRecord(door.kindData, open);

  WsNode track = StraightTrack();
  // The cart: one unit along the track for every sixtieth of a second on the track's timer.
  WsNode cart = CartOnTrack(1, 3600, true);

  // The camera behind the figures, looking down the track; it takes viewport 0 on the first frame.
  WsNode eye = SamplePlacedNode("camera", "Eye", 0, 0, -6);
  eye.record.isStatic = 0;
  eye.record.actionListEnabled = 1;
  WriteCameraRecord(eye.kindData, 1.0f, 0.5f, 500.0f);
  const WsActionList look = {
      SampleTimedEntry("faSetActiveCamera", 0, false).Set("cameraNode", {Crc("Eye")}).Set("viewportNumber", {0})};
  eye.record.actionCount = (int)look.size();
  WriteActionList(eye.record.actions, look);

  hall.children = {cart, eye, Figure("Walker", -3.0f, 1), Figure("Marker", 3.0f, 0)};

  // The gate across the track in the gallery (its front the side beyond z 20), and the condition on it.
  WsNode gate = SamplePlacedNode("trigger_plane", "Gate", 0, 0, 20);
  WriteTriggerPlaneRecord(gate.kindData, 4.0f, 4.0f, 1);
  WsNode onGate = SamplePlacedNode("condition", "OnGate", 0, 0, 0);
  ConditionRecordDesc condition;
  const WsOperand crossed = WsCrossedTriggerPlane("Cart", "Gate");
  condition.expression.operands = {crossed};
  condition.thenActions = {
      WsActionEntry("faShowNode").Set("nodeName", {Crc("Marker")}).Set("visible", {1}),
      WsActionEntry("faSetNodeCounter").Set("node", {Crc("Marker")}).Set("value", {7}),
      WsActionEntry("faPlayAnim").Set("node", {Crc("Walker")}).Set("anim", {0, (double)StringCRC("wave")}).Set("loop", {1}),
  };
  WriteConditionRecord(onGate.kindData, condition);

  main.nodes = {hall, gallery, door, track, gate, onGate};

  WsSector east, west;
  east.name = "East";
  west.name = "West";
  const float eastBounds[6] = {50, -10, -50, 100, 20, 50}, westBounds[6] = {-100, -10, -50, -50, 20, 50};
  for (int i = 0; i < 6; ++i) east.bounds[i] = eastBounds[i], west.bounds[i] = westBounds[i];
  w.sectors = {main, east, west};
  return w;
}

PackageFile ActorFile(const char* name, const ActorDesc& desc) {
  PackageFile f;
  f.name = name;
  f.data = BuildActor(desc);
  f.tags = {Tag("ACTR")};
  return f;
}

bool AddWorldScriptPackage(const std::string& name, const std::string& worldName, const WsWorld& world,
                           std::vector<SampleWorldPackage>* out, std::string* error, std::vector<PackageFile> more) {
  WorldScript script;
  WriteWorld(script, world);
  PackageFile vwtm;
  vwtm.name = worldName + ".vwtm";
  vwtm.data = script.Binary();
  more.insert(more.begin(), vwtm);
  SampleWorldPackage p;
  p.name = name;
  p.image = BuildPackage(name, more, PackageOptions(), error);
  if (p.image.empty()) return false;
  out->push_back(std::move(p));
  return true;
}

bool BuildWorldPackages(const std::string& path, const std::string& worldName, const WsWorld& world,
                        const std::vector<PackageFile>& actors, std::vector<SampleWorldPackage>* out,
                        std::string* error) {
  WorldScript script;
  WriteWorld(script, world);
  PackageFile vwtm;
  vwtm.name = worldName + ".vwtm";
  vwtm.data = script.Binary();
  const std::string prefix = path.empty() ? "" : path + "\\";
  const std::pair<std::string, std::vector<PackageFile>> packages[2] = {{prefix + worldName + "_vwtm", {vwtm}},
                                                                        {prefix + worldName, actors}};
  for (const auto& [name, files] : packages) {
    SampleWorldPackage p;
    p.name = name;
    p.image = BuildPackage(name, files, PackageOptions(), error);
    if (p.image.empty()) return false;
    out->push_back(std::move(p));
  }
  return true;
}

namespace {

/// A mesh node of solid quads (each a four-vertex strip, front side counter-clockwise).
struct QuadMesh {
  ActorNodeDesc node;
  QuadMesh() {
    node.name = "mesh";
    node.type = 2;
    node.mesh.displayList = true;
    node.mesh.solid.push_back(ActorBatch());
  }
  /// A quad about centre c spanning +-u and +-v, facing u x v, in one colour.
  void Quad(const float c[3], const float u[3], const float v[3], const uint8_t rgba[4]) {
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float su[4] = {-1, -1, 1, 1}, sv[4] = {1, -1, 1, -1};
    const uint16_t first = (uint16_t)node.mesh.vertices.size();
    for (int k = 0; k < 4; ++k) {
      ActorVertex vx;
      for (int a = 0; a < 3; ++a) vx.pos[a] = c[a] + su[k] * u[a] + sv[k] * v[a], vx.normal[a] = n[a] / len;
      for (int a = 0; a < 4; ++a) vx.rgba[a] = rgba[a];
      vx.uv[0] = (float)(k >> 1), vx.uv[1] = (float)(k & 1);
      node.mesh.vertices.push_back(vx);
    }
    ActorPrim p;
    p.kind = 4;
    p.noofVertices = 4;
    p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
    node.mesh.solid[0].prims.push_back(p);
  }
  /// The actor of the node, bounded by the box of its vertices.
  ActorDesc Actor() const {
    ActorDesc d;
    d.nodes = {node};
    d.vertexType = 13;  // drawn from display lists
    for (int a = 0; a < 3; ++a) d.bounds[2 * a] = 1e9f, d.bounds[2 * a + 1] = -1e9f;
    float r2 = 0;
    for (const ActorVertex& v : node.mesh.vertices) {
      for (int a = 0; a < 3; ++a)
        d.bounds[2 * a] = fminf(d.bounds[2 * a], v.pos[a]), d.bounds[2 * a + 1] = fmaxf(d.bounds[2 * a + 1], v.pos[a]);
      r2 = fmaxf(r2, v.pos[0] * v.pos[0] + v.pos[1] * v.pos[1] + v.pos[2] * v.pos[2]);
    }
    d.maxRadius = sqrtf(r2);
    return d;
  }
};

/// A unit box about its origin, each face its own shade so that its turning shows.
ActorDesc BoxActor() {
  QuadMesh m;
  const float h = 0.5f;
  struct Face {
    float c[3], u[3], v[3];
    uint8_t rgba[4];
  };
  const Face faces[6] = {
      {{h, 0, 0}, {0, h, 0}, {0, 0, h}, {230, 140, 60, 255}},  {{-h, 0, 0}, {0, 0, h}, {0, h, 0}, {200, 110, 40, 255}},
      {{0, h, 0}, {0, 0, h}, {h, 0, 0}, {250, 200, 120, 255}}, {{0, -h, 0}, {h, 0, 0}, {0, 0, h}, {120, 70, 30, 255}},
      {{0, 0, h}, {h, 0, 0}, {0, h, 0}, {210, 160, 90, 255}},  {{0, 0, -h}, {0, h, 0}, {h, 0, 0}, {240, 170, 80, 255}},
  };
  for (const Face& f : faces) m.Quad(f.c, f.u, f.v, f.rgba);
  return m.Actor();
}

/// The floor: a flat square of 20 units facing up.
ActorDesc FloorActor() {
  QuadMesh m;
  const float c[3] = {0, 0, 0}, u[3] = {0, 0, 10}, v[3] = {10, 0, 0};
  const uint8_t grey[4] = {110, 130, 110, 255};
  m.Quad(c, u, v, grey);
  return m.Actor();
}

}  // namespace

ActorDesc SampleBoxActor() { return BoxActor(); }

bool BuildSampleScriptedWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  ActorDesc walker;
  if (!ParseActorSource(SampleWalkerActorSource(), &walker, error)) return false;
  return BuildWorldPackages(path, worldName, SampleScriptedWorld(), {ActorFile("walker", walker)}, out, error);
}

WsWorld SamplePhysicsWorld() {
  WsWorld w;
  const float worldBounds[6] = {-50, -10, -50, 50, 50, 50};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = worldBounds[i];
  w.world.lightingRig = 2;

  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 24;
  main.clear[0] = 20, main.clear[1] = 28, main.clear[2] = 44, main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = worldBounds[i];

  // The camera in front of the boxes, a little above the floor; it takes viewport 0 on the first frame.
  WsNode eye = SamplePlacedNode("camera", "Eye", 1, 1.5f, -8);
  eye.record.isStatic = 0;
  eye.record.actionListEnabled = 1;
  WriteCameraRecord(eye.kindData, 1.0f, 0.5f, 200.0f);
  const WsActionList look = {
      SampleTimedEntry("faSetActiveCamera", 0, false).Set("cameraNode", {Crc("Eye")}).Set("viewportNumber", {0})};
  eye.record.actionCount = (int)look.size();
  WriteActionList(eye.record.actions, look);

  // A warm point light above and to the left of the boxes.
  WsNode lamp = SamplePlacedNode("dynamic_light", "Lamp", -3, 6, -3);
  LightRecordDesc point;
  point.colour[0] = 127, point.colour[1] = 115, point.colour[2] = 95;
  point.lightType = 2;
  point.attenuation = 0.02f;
  lamp.advanced.lightGroups = 1;  // found by the world's choice of lights
  WriteLightRecord(lamp.kindData, point);

  // The simulation: the constraint solver, no disabling, the game's sub-step.
  WsNode sim;
  sim.keyword = "simulation";
  sim.name = "Physics";
  SimulationRecordDesc tuning;
  tuning.method = 3;
  tuning.disabling = 0;
  tuning.subStepsPerSecond = 150;
  WriteSimulationRecord(sim.kindData, tuning);
  // The swing sits on the crate's upper edge, corner to corner, hinged there: it falls with the crate
  // and, once the crate has landed, turns about the hinge down onto the floor beside it.
  sim.children = PhysicsSceneNodes("box", "floor");
  WsNode& swing = sim.children[2];
  WsNode& hinge = sim.children[3];
  swing.record.placement.position[0] = 1, swing.record.placement.position[1] = 4;
  hinge.record.placement.position[0] = 0.5f, hinge.record.placement.position[1] = 3.5f;
  JointRecordDesc joint;
  joint.object1CRC = StringLwrCRC("Crate");
  joint.object2CRC = StringLwrCRC("Swing");
  joint.offset2Position[0] = 0.5f, joint.offset2Position[1] = 3.5f;
  joint.body1Axis1 = 2;  // about Z
  hinge.kindData = WorldScript();
  WriteJointRecord(hinge.kindData, joint);

  main.nodes = {eye, lamp, sim};
  w.sectors = {main};
  return w;
}

WsWorld SampleAudioWorld() {
  WsWorld w;
  const float worldBounds[6] = {-100, -10, -100, 100, 50, 100};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = worldBounds[i];

  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 8, main.clear[1] = 8, main.clear[2] = 8, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = worldBounds[i];
  main.packageNeeded = 1;
  // The level's settings: the music it starts with and its own speech, the line's table in the
  // world's package; the world's timing and kind stay those of a plain world.
  WorldSectorDesc level;
  level.levelMusic = StringCRC("music");
  level.gameType = 0;
  level.lockAt30FPS = 0;
  level.worldSpeechTable = {StringLwrCRC(kSampleAudioWorldSpeechTable), 1};
  level.hasOwnSpeechData = 1;
  level.speechGroup = kSampleAudioWorldSpeechGroup;
  main.entityClass = WorldSectorClass(WorldSectorValues(level));

  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());

  WsNode track = StraightTrack();
  // The cart: a tenth of a unit along the track for every sixtieth of a second on the track's timer,
  // so it reaches the gate (z 20) about 3.3 s after the start.
  WsNode cart = CartOnTrack(0, kSampleAudioWorldTrackingSpeed, false);

  // The radio: the level music, once the game's music handler is up.
  WsNode radio = SamplePlacedNode("refpoint", "Radio", 0, 0, 0);
  radio.record.isStatic = 0;
  radio.record.actionListEnabled = 1;
  const WsActionList tune = {SampleTimedEntry("PlayMusicStream", kSampleAudioWorldMusicFrame, false)
                                 .Set("track", {(double)StringCRC("music")})
                                 .Set("fadeTime", {0})
                                 .Set("subStreamVolume1", {255})};
  radio.record.actionCount = (int)tune.size();
  WriteActionList(radio.record.actions, tune);

  hall.children = {cart, radio};

  WsNode gate = SamplePlacedNode("trigger_plane", "Gate", 0, 0, 20);
  WriteTriggerPlaneRecord(gate.kindData, 4.0f, 4.0f, 1);
  WsNode onGate = SamplePlacedNode("condition", "OnGate", 0, 0, 0);
  ConditionRecordDesc condition;
  const WsOperand crossed = WsCrossedTriggerPlane("Cart", "Gate");
  condition.expression.operands = {crossed};
  condition.thenActions = {
      WsActionEntry("PlayMusicStream")
          .Set("track", {(double)StringCRC("chase")})
          .Set("fadeTime", {0.1})
          .Set("subStreamVolume1", {255}),
      WsActionEntry("PlaySpeech").Set("speechStringId", {0, (double)StringCRC("LINE_A")}).Set("priority", {1}),
      WsActionEntry("Start Simple Conversation")
          .Set("baseLine", {0, (double)StringCRC("LINE_A")})
          .Set("chanceOfPlaying", {100}),
  };
  WriteConditionRecord(onGate.kindData, condition);

  main.nodes = {hall, track, gate, onGate};
  w.sectors = {main};
  return w;
}

bool BuildSamplePhysicsWorldPackages(const std::string& path, const std::string& worldName,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildWorldPackages(path, worldName, SamplePhysicsWorld(),
                            {ActorFile("box", BoxActor()), ActorFile("floor", FloorActor())}, out, error);
}

bool BuildSampleAudioWorldPackages(const std::string& path, const std::string& worldName,
                                   std::vector<SampleWorldPackage>* out, std::string* error) {
  StringTableDesc lines;
  StringEntryDesc line;
  line.id = "LINE_A";
  line.text = u"The gate is open.";
  line.audio = kSampleAudioWorldSpeechLine;
  lines.entries.push_back(line);
  // The table in the two languages the sample disc has.
  std::vector<PackageFile> tables;
  for (const char* language : {"uk", "d"}) {
    PackageFile table;
    table.name = std::string(kSampleAudioWorldSpeechTable) + "." + language;
    table.data = BuildStringTable(lines);
    table.tags = {Tag("STAB")};
    tables.push_back(table);
  }
  return BuildWorldPackages(path, worldName, SampleAudioWorld(), tables, out, error);
}

std::vector<int16_t> SampleAudioWorldSpeechSound() {
  const double kPi = 3.14159265358979323846;
  const int rate = 32000;
  // 1.5 s of the tone, faded in and out over 20 ms.
  std::vector<int16_t> sound((size_t)rate * 3 / 2);
  for (size_t i = 0; i < sound.size(); ++i) {
    const double t = (double)i / rate, left = (double)(sound.size() - i) / rate;
    const double fade = std::min(1.0, std::min(t, left) / 0.02);
    sound[i] = (int16_t)(sin(2 * kPi * kSampleAudioWorldSpeechHz * t) * fade * 8000);
  }
  return sound;
}

bool BuildSampleAudioWorldSpeechPackages(SampleWorldPackage* stream, SampleWorldPackage* lipSync,
                                         std::string* error) {
  const std::vector<int16_t> sound = SampleAudioWorldSpeechSound();
  StreamDesc desc;
  desc.rate = 32000;
  desc.sound.push_back(sound);
  PackageStream line{kSampleAudioWorldSpeechLine, {}};
  if (!BuildStream(desc, &line.image, error)) return false;
  stream->name = kSampleAudioWorldSpeechStreams;
  stream->image = BuildStreamPackage(stream->name, {line}, false, {}, {}, error);
  if (stream->image.empty()) return false;
  PackageFile mouth;
  mouth.name = kSampleAudioWorldSpeechLine;
  mouth.data = BuildLipSync(LipSyncFromSound(sound, desc.rate, false, false));
  mouth.tags = {Tag("LIPS")};
  lipSync->name = kSampleAudioWorldLipSync;
  lipSync->image = BuildPackage(lipSync->name, {mouth}, PackageOptions(), error);
  return !lipSync->image.empty();
}

bool BuildSampleScreenFxWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildWorldPackages(path, worldName, SampleScreenFxWorld(),
                            {ActorFile("box", BoxActor()), ActorFile("floor", FloorActor())}, out, error);
}

bool BuildSampleEffectsWorldPackages(const std::string& path, const std::string& worldName,
                                     std::vector<SampleWorldPackage>* out, std::string* error) {
  // The beep of the disc's sample package, looped (its 150 ms hold whole cycles of its 880 Hz), for
  // the marking fountain's sound.
  SampleDesc beep;
  if (!ParseSampleSource("format pcm8\nrate 22050\ntone 880 150 0.5\nloop 0\n", "", &beep, error)) return false;
  PackageFile loop;
  loop.name = "beep";
  loop.data = BuildSample(beep, error);
  loop.tags = {Tag("SAMP")};
  if (loop.data.empty()) return false;
  std::vector<PackageFile> files = {ActorFile("box", BoxActor()), ActorFile("floor", FloorActor()), loop};
  for (PackageFile& texture : SampleExplosionAndSmokeTextures()) files.push_back(std::move(texture));
  for (PackageFile& mesh : SampleLabMeshes()) files.push_back(std::move(mesh));
  return BuildWorldPackages(path, worldName, SampleEffectsWorld(), files, out, error);
}

}  // namespace qftools
