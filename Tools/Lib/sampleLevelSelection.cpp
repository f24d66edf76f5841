// The sample disc's character-selection level (see sampleLevelSelection.h).
#include "sampleLevelSelection.h"

#include <map>

#include "actorWriter.h"
#include "packageWriter.h"
#include "sampleLevelWorlds.h"
#include "sectorClassWriter.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

using Values = std::map<std::string, WsFieldValue>;

// Nodes and actors are referred to by this number instead of by text, so the string passed here
// has to match the name given where the target is made. The result is a double because that is how
// field values are held.
double Name(const char* name) { return (double)StringLwrCRC(name); }

/// The pad's cross and A in the front end's channel order: the x axis (right positive) first, the
/// start action fifth (on A, which a level does not also take for its pause menu), the others unbound.
WsNode Pad() {
  WsNode pad = SamplePlacedNode("controller", "SelectPad", 0, 0, 0);
  ControllerRecordDesc c;
  // Order matters here: the bindings below pick channels by position, so index 0 has to stay "Move
  // X" and index 4 "Start". Inserting a name earlier in the list would move both bindings to the
  // wrong channel.
  const char* const names[10] = {"Move X", "Move Y", "Select", "Back", "Start", "Bubbles", "Any", "Rev 1", "Rev 2", "Rev Home"};
  for (const char* name : names) {
    WsControllerChannel channel;
    channel.name = name;
    c.channels.push_back(channel);
  }
  // The positive key comes first and its opposite second; a channel with no opposite, such as the
  // one on A, has 0 there.
  c.channels[0].bindings = {{224 /* right */, 223 /* left */, 1, 0}};
  c.channels[4].bindings = {{231 /* A */, 0, 1, 0}};
  WriteControllerRecord(pad.kindData, c);
  return pad;
}

/// A character: a still box of the simulation showing the actor "box", of the pickup kind that
/// unlocks it and the world it spawns in.
WsNode Character(const char* name, float x, int pickupType, const char* spawnWorld) {
  SimBodyValues still;
  still.moving = 0;
  WorldScript box;
  box.Float(1.0f).Float(1.0f).Float(1.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{"box", 0.0f}};
  WsNode c = SampleSimBodyNode(name, "SimBodyBox", still, box, prop);
  // Half of the box's height of 1, so a box centred on its position rests on y = 0. The z position
  // is left as the node was made.
  c.record.placement.position[0] = x, c.record.placement.position[1] = 0.5f;
  c.record.isStatic = 0;
  Values v;
  v["pickupType"].numbers = {(double)pickupType};
  v["spawnWorld"].text = spawnWorld;
  v["actorAlpha"].numbers = {1.0};
  c.entityClass = SchemaClass("Selectable Character", v);
  c.className = "CPropSelectableCharacter";
  return c;
}

WsNode Shaft() {
  WsNode n = SamplePlacedNode("effect", "SelectShaft", 0, 0, 0);
  n.className = "CFxLightShaft";
  Values v;
  v["mesh"].numbers = {Name("lightshaft"), 4};
  v["radiusMultiplier"].numbers = {1.2};
  v["height"].numbers = {4};
  v["ySize"].numbers = {1};
  v["actualRadius"].numbers = {1};
  v["maxAlpha"].numbers = {0.6};
  v["minAlpha"].numbers = {0};
  v["fadeOutMinDistance"].numbers = {0};
  v["fadeOutMaxDistance"].numbers = {0};
  n.entityClass = SchemaClass("Light Shaft Effect", v);
  n.record.isStatic = 0;
  EffectRecordDesc effect;
  // With this set, the zero duration below does not stand for an effect that ends at once.
  effect.neverEnding = 1;
  effect.duration = 0.0f;
  WriteEffectRecord(n.kindData, effect);
  return n;
}

// Ties the level together by name: the pad, the light shaft and the three characters, numbered
// from left to right by their x positions. Renaming one of those nodes means changing its name
// here too.
WsNode Controller() {
  WsNode n = SamplePlacedNode("refpoint", "Selection", 0, 0, 0);
  n.className = "CCharacterSelectionController";
  Values v;
  v["controller"].numbers = {Name("SelectPad")};
  v["selectionEffect"].numbers = {Name("SelectShaft")};
  v["character1"].numbers = {Name("Tobble")};
  v["character2"].numbers = {Name("Quillfin")};
  v["character3"].numbers = {Name("Nimbrel")};
  n.entityClass = SchemaClass("Character Selection Controller", v);
  n.record.isStatic = 0;
  return n;
}

/// The camera "Eye" looking at the three characters, made active at once; the transition prepared.
WsNode Eye() {
  WsNode eye = SamplePlacedNode("camera", "SelectEye", 0, 2, -7);
  WriteCameraRecord(eye.kindData, 1.0f, 0.5f, 200.0f);
  // Gives the transition a destination from the start, "levela", before a character has been
  // confirmed.
  WsActionEntry prepare = SampleTimedEntry("PrepareWorldTransition", 0);
  prepare.Text("transitionWorld", "transab").Text("nextWorld", "levela").Set("transitionType", {0}).Set("storyModeOnly", {0});
  GiveActions(eye, {SampleTimedEntry("faSetActiveCamera", 0).Set("cameraNode", {Name("SelectEye")}).Set("viewportNumber", {0}),
                    prepare});
  return eye;
}

}  // namespace

// The box line gives two opposite corners, while the bounds line gives a low and high pair for
// each axis, so a change of size has to be made in both orders. The final 1.5 equals the distance
// from the box's middle to a corner: the root of 1 + 0.25 + 1.
std::string SampleLightShaftActorSource() {
  return "form displaylist\nnode shaft -\nbox shaft alpha 6a5a28ff -1 0 -1 1 1 1\nbounds -1 1 0 1 -1 1 1.5\n";
}

WsWorld SampleSelectionWorld() {
  WsWorld w;
  // The low corner, then the high corner, used for both the world and its sector. The characters
  // (x from -2.5 to 2.5) and the camera (z = -7) lie well inside.
  const float bounds[6] = {-50, -10, -50, 50, 50, 50};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 30, main.clear[1] = 20, main.clear[2] = 60, main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  WorldSectorDesc level;
  level.gameType = 1;
  level.lockAt30FPS = 0;
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  WsNode physics = SamplePlaygroundSimulation();
  // Replaces whatever children the playground's simulation node came with. This has to happen
  // before the node is put into the hall, which takes a copy.
  physics.children = {Character("Tobble", -2.5f, 7, "levela"), Character("Quillfin", 0.0f, 9, "levela"),
                      Character("Nimbrel", 2.5f, 9, "levelb")};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {Eye(), Pad(), physics, Shaft(), Controller()};
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SampleSelectionStartWorld() { return SampleStartWorldTowards(kSampleSelectionWorld); }

bool BuildSampleSelectionWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out,
                                       std::string* error) {
  // A path "a" gives the start world "a\select_vwtm"; an empty path gives plain "select_vwtm",
  // with no leading backslash.
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> actors = {ActorFile("box", SampleBoxActor())};
  ActorDesc shaft;
  // A parse failure leaves here before anything has been added to out.
  if (!ParseActorSource(SampleLightShaftActorSource(), &shaft, error)) return false;
  shaft.flags |= 0x2000;  // drawn translucent as a whole: its alpha fades it
  actors.push_back(ActorFile("lightshaft", shaft));
  // The level's packages are built only if the start world's succeeded. If the second step fails,
  // out may already hold the first package, so its contents count only when the result is true.
  return AddWorldScriptPackage(prefix + "select_vwtm", "select", SampleSelectionStartWorld(), out, error) &&
         BuildWorldPackages("", kSampleSelectionWorld, SampleSelectionWorld(), actors, out, error);
}

}  // namespace qftools
