// The sample disc's two levels and their transition world (see sampleLevelWorlds.h).
#include "sampleLevelWorlds.h"

#include "packageWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

double Crc(const char* name) { return (double)StringLwrCRC(name); }


void GiveActions(WsNode& node, const WsActionList& actions) {
  node.record.isStatic = 0;
  node.record.actionListEnabled = 1;
  node.record.actionCount = (int)actions.size();
  WriteActionList(node.record.actions, actions);
}

/// A one-sector world cleared to the colour, seen through the camera "Eye" in the room "Hall" (which
/// also holds the nodes given for it), with the other nodes beside the room.
WsWorld ColouredWorld(int r, int g, int b, std::vector<WsNode> inRoom, std::vector<WsNode> nodes = {}) {
  WsWorld w;
  const float bounds[6] = {-100, -10, -100, 100, 50, 100};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = r, main.clear[1] = g, main.clear[2] = b, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  WsNode eye = SamplePlacedNode("camera", "Eye", 0, 0, -6);
  WriteCameraRecord(eye.kindData, 1.0f, 0.5f, 500.0f);
  GiveActions(eye, {SampleTimedEntry("faSetActiveCamera", 0).Set("cameraNode", {Crc("Eye")}).Set("viewportNumber", {0})});
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  inRoom.insert(inRoom.begin(), eye);
  hall.children = std::move(inRoom);
  nodes.insert(nodes.begin(), hall);
  main.nodes = std::move(nodes);
  w.sectors = {main};
  return w;
}

/// The player of a level: a main character (unseen, without a body or an actor) steered through the
/// controller node "Pad" of pad 0.
std::vector<WsNode> SampleMainCharacterNodes() {
  WsNode pad = SamplePlacedNode("controller", "Pad", 0, 0, 0);
  pad.kindData.Int(0).Int(0);
  WsNode hero = SamplePlacedNode("simulation_object", "Hero", 0, 0, -2);
  hero.record.isStatic = 0;
  hero.record.visible = 0;
  std::map<std::string, WsFieldValue> values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  hero.className = "CPropMainCharacter";
  SimObjectRecordDesc sim;
  sim.type = 2;  // no body
  WriteSimObjectRecord(hero.kindData, sim);
  return {pad, hero};
}

/// "PrepareWorldTransition" of a loading transition through "transab" to the level.
WsActionEntry PrepareTransitionTo(const char* level, int delayFrames) {
  WsActionEntry e = SampleTimedEntry("PrepareWorldTransition", delayFrames);
  e.Text("transitionWorld", "transab").Text("nextWorld", level).Set("transitionType", {0}).Set("storyModeOnly", {0});
  return e;
}

bool AddPackage(const std::string& name, const std::string& worldName, const WsWorld& world,
                std::vector<SampleWorldPackage>* out, std::string* error) {
  WorldScript script;
  WriteWorld(script, world);
  PackageFile vwtm;
  vwtm.name = worldName + ".vwtm";
  vwtm.data = script.Binary();
  SampleWorldPackage p;
  p.name = name;
  p.image = BuildPackage(name, {vwtm}, PackageOptions(), error);
  if (p.image.empty()) return false;
  out->push_back(std::move(p));
  return true;
}

}  // namespace

WsWorld SampleLevelStartWorld() {
  // Once the game has booted into its front end: the transition to level A, and this world leaves.
  WsNode director = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  GiveActions(director, {PrepareTransitionTo("levela", kSampleLevelStartFrame),
                         SampleTimedEntry("TransitionToNextWorld", kSampleLevelStartFrame).Set("saveGame", {0}),
                         SampleTimedEntry("faCloseWorld", kSampleLevelStartFrame)});
  return ColouredWorld(0, 0, 0, {director});
}

WsWorld SampleAudioLevelStartWorld() {
  // As the start world, towards the audio world as a level.
  WsNode director = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  GiveActions(director, {PrepareTransitionTo("audioworld", kSampleLevelStartFrame),
                         SampleTimedEntry("TransitionToNextWorld", kSampleLevelStartFrame).Set("saveGame", {0}),
                         SampleTimedEntry("faCloseWorld", kSampleLevelStartFrame)});
  return ColouredWorld(0, 0, 0, {director});
}

WsWorld SampleLevelAWorld() {
  // The way out, prepared at the start; a cart rides a track along z through the gate at z 20.
  WsNode director = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  GiveActions(director, {PrepareTransitionTo("levelb", 1)});
  WsNode track = SamplePlacedNode("spline", "Track", 0, 0, 0);
  track.record.isStatic = 0;
  track.record.timerActive = 1;
  WriteSplineRecord(track.kindData, WsStraightSpline({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}}));
  WsNode cart = SamplePlacedNode("refpoint", "Cart", 0, 0, 0);
  // 20 units in kSampleLevelAGateFrame frames: a tracking speed of 3600 is one unit a frame.
  GiveActions(cart, {SampleTimedEntry("faFollowSpline", 0, true)
                         .Set("spline", {Crc("Track")})
                         .Set("node", {Crc("Cart")})
                         .Set("evalMode", {0})
                         .Set("loopMode", {0})
                         .Set("trackingSpeed", {20.0 * 3600.0 / kSampleLevelAGateFrame})});
  WsNode gate = SamplePlacedNode("trigger_plane", "Gate", 0, 0, 20);
  WriteTriggerPlaneRecord(gate.kindData, 4.0f, 4.0f, 1);
  WsNode onGate = SamplePlacedNode("condition", "OnGate", 0, 0, 0);
  ConditionRecordDesc condition;
  WsOperand crossed = WsCondition("ffCrossedTriggerPlane");
  crossed.values["node"].numbers = {Crc("Cart")};
  crossed.values["plane"].numbers = {Crc("Gate")};
  crossed.values["crossing"].numbers = {1};
  crossed.values["infinite"].numbers = {0};
  crossed.values["temp"].numbers = {-1};
  condition.expression.operands = {crossed};
  condition.thenActions = {WsActionEntry("TransitionToNextWorld").Set("saveGame", {0})};
  WriteConditionRecord(onGate.kindData, condition);
  std::vector<WsNode> nodes = {track, gate, onGate};
  for (const WsNode& n : SampleMainCharacterNodes()) nodes.push_back(n);
  return ColouredWorld(150, 60, 30, {director, cart}, nodes);
}

WsWorld SampleLevelBWorld() { return ColouredWorld(40, 140, 60, {}); }

WsWorld SampleTransitionABWorld() { return ColouredWorld(20, 30, 110, {}); }

bool BuildSampleLevelWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out,
                                   std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  return AddPackage(prefix + "start_vwtm", "start", SampleLevelStartWorld(), out, error) &&
         AddPackage(prefix + "audiostart_vwtm", "audiostart", SampleAudioLevelStartWorld(), out, error) &&
         AddPackage("levela_vwtm", "levela", SampleLevelAWorld(), out, error) &&
         AddPackage("levelb_vwtm", "levelb", SampleLevelBWorld(), out, error) &&
         AddPackage("transab_vwtm", "transab", SampleTransitionABWorld(), out, error);
}

}  // namespace qftools
