// The sample disc's two levels and their transition world (see sampleLevelWorlds.h).
#include "sampleLevelWorlds.h"

#include <math.h>

#include "cameraClassWriter.h"
#include "gameParticleWriter.h"
#include "hudClassWriter.h"
#include "actorWriter.h"
#include "collMeshWriter.h"
#include "packageFolder.h"
#include "packageWriter.h"
#include "sampleFrontEndWorldWriter.h"
#include "sampleLevelEffects.h"
#include "sampleLevelStreaks.h"
#include "sampleLevelOverlays.h"
#include "screenEffectWriter.h"
#include "textureWriter.h"
#include "sectorClassWriter.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterPhysics.h"
#include "worldScriptWriterSimObjects.h"

namespace qftools {

namespace {

double Crc(const char* name) { return (double)StringLwrCRC(name); }


}  // namespace

void GiveActions(WsNode& node, const WsActionList& actions) {
  node.record.isStatic = 0;
  node.record.actionListEnabled = 1;
  node.record.actionCount = (int)actions.size();
  WriteActionList(node.record.actions, actions);
}

namespace {

/// A one-sector world cleared to the colour, seen through the camera "Eye" in the room "Hall" (which
/// also holds the nodes given for it), with the other nodes beside the room.
WsWorld ColouredWorld(int r, int g, int b, EntityClassRecordDesc sectorClass, std::vector<WsNode> inRoom,
                      std::vector<WsNode> nodes = {}) {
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
  main.entityClass = std::move(sectorClass);
  w.sectors = {main};
  return w;
}

/// A platform level's settings: its own timing (no lock to 30 frames a second), the rest the class's.
EntityClassRecordDesc PlatformLevelSector() {
  WorldSectorDesc level;
  level.gameType = 1;
  level.lockAt30FPS = 0;
  return WorldSectorClass(WorldSectorValues(level));
}

/// A transition world's settings: no narration of its own.
EntityClassRecordDesc PlainTransitionSector() {
  std::map<std::string, WsFieldValue> values;
  values["speechGroup"].numbers = {10};
  return EntityClassRecord(*WsFindEntityClassRow("Transition Sector"), values);
}

}  // namespace

/// A line of the HUD's text in the pause menu's font, at (x, y) from the screen's centre (y up).
WsNode HudText(const char* name, float x, float y, int horzFormat) {
  WsNode n;
  n.keyword = "stringoverlay";
  n.name = name;
  n.record.isStatic = 0;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = -y;  // scripts place y downwards
  OverlayRecordDesc box;
  box.size[0] = 300.0f;
  box.size[1] = 24.0f;
  WriteOverlayRecord(n.kindData, box);
  StringOverlayRecordDesc text;
  text.colour[0] = 127, text.colour[1] = 120, text.colour[2] = 60, text.colour[3] = 127;
  text.horzFormat = horzFormat;
  text.vertFormat = 1;
  text.hasShadow = 1;
  text.preallocate = 1;
  text.maxStringLength = 48;
  text.font = "pausefont";
  text.fontDeployLocation = 4;  // any package: the pause menu's world keeps it
  text.stringTable = "quillfinsavetext";
  text.stringTableDeployLocation = 4;
  text.key = "NONE";  // the widget sets every text
  WriteStringOverlayRecord(n.kindData, text);
  return n;
}

/// A HUD set of the class at (x, y) holding the texts, its record's values given.
WsNode HudSet(const char* name, HudClass kind, const HudSetDesc& set, const WorldScript& own, float x, float y,
              std::vector<WsNode> texts) {
  WsNode n;
  n.keyword = "overlayset";
  n.name = name;
  n.className = HudNodeClassName(kind);
  n.record.isStatic = 0;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = -y;
  OverlaySetRecordDesc box;
  box.size[0] = 300.0f;
  box.size[1] = 40.0f;
  WriteOverlaySetRecord(n.kindData, box);
  n.entityClass = HudClassRecord(kind, set, own);
  n.children = std::move(texts);
  return n;
}

namespace {

/// Level A's HUD: the game information (filled by "ShowGameInfoText") fading in at the top, the
/// level's first objective counter sliding in from the left once "ShowHUDObjective" shows its group,
/// and a colon-aligned timer on screen from the start at the top right.
std::vector<WsNode> SampleLevelAHud() {
  HudSetDesc info;
  info.variableType = 70;  // GAME_INFO
  info.appearTime = 0.2f;
  info.sticky = 1;
  HudSetDesc objective;
  objective.variableType = 57;  // LEVEL1_ENGINE_PARTS
  objective.appearMethod = 1;   // slide
  objective.slideDirection = 0;
  objective.appearTime = 0.4f;
  objective.onScreenTime = 0.2f;
  HudStringDesc count;
  count.stringOverlayCRC = StringLwrCRC("Objective Count");
  count.showMaxValue = 1;
  HudSetDesc timer;
  timer.variableType = 7;  // TIMER
  timer.startOnScreen = 1;
  timer.sticky = 1;
  return {HudSet("Game Info", HudClass::Info, info, HudInfoValues(StringLwrCRC("Game Info Text"), 1.0f), 0, 150,
                 {HudText("Game Info Text", 0, 0, 1)}),
          HudSet("Objective Counter", HudClass::HudString, objective,
                 HudStringValues(count).Append(HudObjectiveValues(0, 0)), -150, -150,
                 {HudText("Objective Count", 0, 0, 1)}),
          HudSet("Level Timer", HudClass::ColonTimer, timer,
                 HudColonTimerValues(StringLwrCRC("Timer Seconds"), StringLwrCRC("Timer Hundredths"), 0), 200, 190,
                 {HudText("Timer Seconds", -160, 0, 2), HudText("Timer Hundredths", 140, 0, 0)})};
}

/// The player of a level: a main character (unseen, without a body or an actor) steered through the
/// controller node "Pad" of pad 0.
std::vector<WsNode> SampleMainCharacterNodes() {
  WsNode pad = SamplePlacedNode("controller", "Pad", 0, 0, 0);
  WriteControllerRecord(pad.kindData, ControllerRecordDesc());  // pad 0, no channels yet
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

/// A chase camera following the target at the sample worlds' scale: 6 units behind, 1 above it.
WsNode SampleChaseCamera(const char* name, const char* target) {
  WsNode chase = SamplePlacedNode("camera", name, 0, 0, 0);
  chase.className = "CChaseCameraNode";
  WriteCameraRecord(chase.kindData, 1.0f, 0.5f, 500.0f);
  ChaseCameraDesc d;
  d.base.targetCRC = StringLwrCRC(target);
  d.defaultDistance = 6.0f;
  d.heightOffset = 1.0f;
  d.targetOrientationOffset = 0.5f;
  chase.entityClass = ChaseCameraClass(ChaseCameraValues(d));
  return chase;
}

/// "PrepareWorldTransition" of a loading transition through "transab" to the level.
WsActionEntry PrepareTransitionTo(const char* level, int delayFrames) {
  WsActionEntry e = SampleTimedEntry("PrepareWorldTransition", delayFrames);
  e.Text("transitionWorld", "transab").Text("nextWorld", level).Set("transitionType", {0}).Set("storyModeOnly", {0});
  return e;
}

/// Once the game has booted into its front end: the transition to the level, and this world leaves.
WsWorld StartWorldTowards(const char* level) {
  WsNode director = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  GiveActions(director, {PrepareTransitionTo(level, kSampleLevelStartFrame),
                         SampleTimedEntry("TransitionToNextWorld", kSampleLevelStartFrame).Set("saveGame", {0}),
                         SampleTimedEntry("faCloseWorld", kSampleLevelStartFrame)});
  return ColouredWorld(0, 0, 0, AdvancedRecordDesc::NoEntityClass(), {director});
}

}  // namespace

WsWorld SampleLevelStartWorld() { return StartWorldTowards("levela"); }

WsWorld SampleAudioLevelStartWorld() { return StartWorldTowards("audioworld"); }

WsWorld SampleScreenFxStartWorld() { return StartWorldTowards("screenfxworld"); }

WsWorld SampleEffectsStartWorld() { return StartWorldTowards("effectsworld"); }

namespace {

/// A box prop showing the actor "box", lit by the world's lights.
WsNode LitBox(const char* name, float x, float y, float z) {
  WsNode n = SamplePlacedNode("prop", name, x, y, z);
  PropRecordDesc prop;
  prop.lods = {{"box", 0.0f}};
  prop.isDynamicLit = 1;
  WritePropRecord(n.kindData, prop);
  return n;
}

}  // namespace

/// An effect node of the game class with its tuning, running for ever once it is switched on.
WsNode ScreenEffectNode(const char* name, const char* className, const EntityClassRecordDesc& tuning, float x, float y,
                        float z) {
  WsNode n = SamplePlacedNode("effect", name, x, y, z);
  n.className = className;
  n.entityClass = tuning;
  n.record.enabled = 0;  // switched on by the director
  n.record.visible = 0;
  n.record.isStatic = 0;
  EffectRecordDesc effect;
  effect.neverEnding = 1;
  effect.duration = 0.0f;
  WriteEffectRecord(n.kindData, effect);
  return n;
}

namespace {

/// The stage of the screen effects' and the effects' levels: the world's bounds and lighting rig, and
/// its one sector under a sky-blue clear colour.
WsSector StageSector(WsWorld& w) {
  const float bounds[6] = {-50, -10, -50, 50, 50, 50};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  w.world.lightingRig = 2;
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 40;
  main.clear[0] = 110, main.clear[1] = 160, main.clear[2] = 220, main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  return main;
}

/// The camera "Eye" at (0, 2, -7), made active at once, a warm point lamp and the lit floor.
std::vector<WsNode> LitStage() {
  WsNode eye = SamplePlacedNode("camera", "Eye", 0, 2, -7);
  WriteCameraRecord(eye.kindData, 1.0f, 0.5f, 200.0f);
  GiveActions(eye, {SampleTimedEntry("faSetActiveCamera", 0).Set("cameraNode", {Crc("Eye")}).Set("viewportNumber", {0})});
  WsNode lamp = SamplePlacedNode("dynamic_light", "Lamp", -3, 6, -3);
  LightRecordDesc point;
  point.colour[0] = 127, point.colour[1] = 120, point.colour[2] = 100;
  point.lightType = 2;
  point.attenuation = 0.02f;
  lamp.advanced.lightGroups = 1;
  WriteLightRecord(lamp.kindData, point);
  WsNode floor = SamplePlacedNode("prop", "Floor", 0, 0, 4);
  PropRecordDesc floorProp;
  floorProp.lods = {{"floor", 0.0f}};
  floorProp.isDynamicLit = 1;
  WritePropRecord(floor.kindData, floorProp);
  return {eye, lamp, floor};
}

}  // namespace

WsWorld SampleScreenFxWorld() {
  WsWorld w;
  WsSector main = StageSector(w);
  const std::vector<WsNode> stage = LitStage();

  // The blur: three zoomed layers, fading in over half a second.
  WsScreenBlurValues blur;
  blur.alpha = 0.8f;
  blur.numLayers = 3;
  blur.alphaMultiplier = 0.6f;
  blur.scale = 1.04f;
  blur.scaleMultiplier = 1.04f;
  blur.fadeOnTime = 0.5f;
  WsNode blurNode = ScreenEffectNode("Blur", "CScreenBlur", ScreenBlurEffectClass(ScreenBlurValues(blur)), 0, 0, 0);
  // The haze: a box over the right-hand box, its air drifting up.
  const float hazeAt[3] = {2.5f, 1.6f, 2.0f};
  WsNode hazeBox = SamplePlacedNode("trigger_box", "HazeBox", hazeAt[0], hazeAt[1], hazeAt[2]);
  const float lo[3] = {-1.2f, -1.1f, -1.2f}, hi[3] = {1.2f, 1.1f, 1.2f};
  WriteTriggerBoxRecord(hazeBox.kindData, lo, hi);
  WsHeatHazeValues haze;
  haze.noofParticles = 12;
  haze.particleSize = 0.9f;
  haze.boundingBoxCRC = StringLwrCRC("HazeBox");
  haze.warpAmount = 0.03f;
  haze.minDrift[1] = 0.3f, haze.maxDrift[1] = 0.6f;
  haze.minDrift[0] = -0.1f, haze.maxDrift[0] = 0.1f;
  haze.flags = 1;  // fading with height
  WsNode hazeNode = ScreenEffectNode("Haze", "CHeatHazeParticleEffect",
                                     HeatHazeParticleEffectClass(HeatHazeValues(haze)), hazeAt[0], hazeAt[1], hazeAt[2]);

  // The director: the bloom, the blur on and faded out, the haze on.
  WsNode director = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  GiveActions(director,
              {SampleTimedEntry("Add New Bloom", kSampleScreenFxBloomFrame)
                   .Set("blendInTime", {2})
                   .Set("sustainTime", {1})
                   .Set("blendOutTime", {2})
                   .Set("bloomThreshold", {180, 180, 180, 255})
                   .Set("bloomMultiplier", {2})
                   .Set("bloomPasses", {3})
                   .Set("width", {256})
                   .Set("height", {224})
                   .Set("replaceExistingBloom", {0}),
               SampleTimedEntry("faSwitchOnEffect", kSampleScreenFxBlurOnFrame).Set("effect", {Crc("Blur")}),
               SampleTimedEntry("Screen Blur Set Alpha", kSampleScreenFxBlurFadeFrame)
                   .Set("screenBlur", {Crc("Blur")})
                   .Set("targetAlpha", {0})
                   .Set("fadeTime", {1}),
               SampleTimedEntry("faSwitchOnEffect", kSampleScreenFxHazeFrame).Set("effect", {Crc("Haze")})});

  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {stage[0], stage[1], stage[2], LitBox("Left", -2.5f, 0.5f, 2.0f), LitBox("Middle", 0.0f, 0.5f, 5.0f),
                   LitBox("Right", 2.5f, 0.5f, 2.0f), hazeBox, blurNode, hazeNode, director};
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

/// A class record of the schema's class by display name, with these values (every other field 0).
EntityClassRecordDesc SchemaClass(const char* display, const std::map<std::string, WsFieldValue>& values) {
  const WsEntityClassRow* row = WsFindEntityClassRow(display);
  return row ? EntityClassRecord(*row, values) : AdvancedRecordDesc::NoEntityClass();
}

/// One tendril section of an arc: amplitude, movement, width and a colour range.
void ArcSection(std::map<std::string, WsFieldValue>& v, const std::string& section, double amplitude, double movement,
                double width, std::vector<double> lo, std::vector<double> hi) {
  v[section + ".amplitude"].numbers = {amplitude};
  v[section + ".movement"].numbers = {movement};
  v[section + ".tendrilWidth"].numbers = {width};
  v[section + ".minColour"].numbers = lo;
  v[section + ".maxColour"].numbers = hi;
}

/// An arc's tuning in the level's scale: three sections of blue-white tendrils and small sparks.
std::map<std::string, WsFieldValue> ArcTuning(double sphereOfInfluence) {
  std::map<std::string, WsFieldValue> v;
  ArcSection(v, "startInfo", 0.05, 0.02, 0.05, {60, 80, 127, 127}, {100, 110, 127, 127});
  ArcSection(v, "middleInfo", 0.35, 0.06, 0.08, {40, 60, 127, 110}, {90, 100, 127, 127});
  ArcSection(v, "endInfo", 0.05, 0.02, 0.05, {60, 80, 127, 127}, {100, 110, 127, 127});
  v["blendMode"].numbers = {1};  // additive
  v["tendrilLength"].numbers = {2.0};
  v["tendrilVisibilityProbability"].numbers = {0.8};
  v["numTendrils"].numbers = {3};
  v["numTendrilPoints"].numbers = {16};
  v["angleDistributionX"].numbers = {30};
  v["angleDistributionY"].numbers = {30};
  v["sparkMinSize"].numbers = {0.08};
  v["sparkMaxSize"].numbers = {0.15};
  v["sparkMinColour"].numbers = {80, 90, 127, 127};
  v["sparkMaxColour"].numbers = {127, 127, 127, 127};
  v["sphereOfInfluence"].numbers = {sphereOfInfluence};
  v["conductWeight"].numbers = {0};
  return v;
}

/// The level's arcs and laser, under the group with the other effects: an arc ending on its attachedTo
/// node, an arc that jumps to the conductor reference point in its reach, a Jacob's ladder climbing
/// back and forth between four corner nodes, and a laser of a set length with an impact effect (its
/// first child) at its far end.
std::vector<WsNode> ArcAndLaserNodes(const WsParticleSystemValues& sparks) {
  std::vector<WsNode> nodes;
  std::map<std::string, WsFieldValue> attached = ArcTuning(0.0);
  attached["attachedTo"].numbers = {Crc("ArcEnd")};
  nodes.push_back(SamplePlacedNode("refpoint", "ArcEnd", -0.6f, 2.6f, 3.0f));
  nodes.push_back(ScreenEffectNode("Arc", "CFxElectric", SchemaClass("Electric Effect", attached), -2.8f, 2.2f, 3.0f));

  WsNode conductor = SamplePlacedNode("refpoint", "Conductor", 1.2f, 2.8f, 2.5f);
  conductor.className = "CRefPointElectricConductor";
  std::map<std::string, WsFieldValue> weight;
  weight["weight"].numbers = {1.0};
  conductor.entityClass = SchemaClass("Ref Point Electric Conductor", weight);
  nodes.push_back(conductor);
  nodes.push_back(ScreenEffectNode("JumpArc", "CFxElectric", SchemaClass("Electric Effect", ArcTuning(3.0)), 0.4f, 1.2f,
                                   2.5f));

  std::map<std::string, WsFieldValue> ladder = ArcTuning(0.0);
  const char* corners[4][2] = {{"nodeBottomLeft", "LadderBL"}, {"nodeBottomRight", "LadderBR"},
                               {"nodeTopLeft", "LadderTL"}, {"nodeTopRight", "LadderTR"}};
  const float at[4][2] = {{-3.6f, 0.3f}, {-2.4f, 0.3f}, {-3.2f, 2.0f}, {-2.0f, 2.0f}};
  for (int i = 0; i < 4; ++i) {
    ladder[corners[i][0]].numbers = {Crc(corners[i][1])};
    nodes.push_back(SamplePlacedNode("refpoint", corners[i][1], at[i][0], at[i][1], 4.0f));
  }
  ladder["time"].numbers = {1.5};
  ladder["loopStyle"].numbers = {0};  // YOYO
  nodes.push_back(ScreenEffectNode("Ladder", "CFxJacobsLadder", SchemaClass("Jacobs Ladder Effect", ladder), -3.0f,
                                   0.3f, 4.0f));

  std::map<std::string, WsFieldValue> beam;
  beam["halfWidth"].numbers = {0.06};
  beam["halfWidthVar"].numbers = {0.02};
  beam["intensity"].numbers = {0.9};
  beam["intensityVar"].numbers = {0.1};
  beam["maxLength"].numbers = {3.5};
  beam["scrollRate"].numbers = {2.5};
  beam["uMod"].numbers = {8};
  beam["colour"].numbers = {127, 30, 30, 127};
  beam["whiteCoreWidth"].numbers = {0.4};
  beam["coreColour"].numbers = {127, 120, 120, 127};
  beam["blendMode"].numbers = {1};  // additive
  beam["emitSize"].numbers = {0.25};
  beam["emitRotateRate"].numbers = {4};
  beam["contactSize"].numbers = {0.3};
  beam["beamSpriteSeperation"].numbers = {1.0};
  beam["beamSpriteSizeMultiplier"].numbers = {0.5};
  WsNode laser = ScreenEffectNode("Laser", "CFxLazer", SchemaClass("Lazer Effect", beam), 2.6f, 0.4f, 1.0f);
  WsParticleSystemValues splash = sparks;
  splash.noofParticles = 24;
  splash.speed = 1.5f;
  splash.releaseAngleVarX = splash.releaseAngleVarY = 80.0f;
  WsNode impact = ScreenEffectNode("LaserImpact", "CFWorldNodeParticleSystem",
                                   WsPrivateClassRecord("DefaultParticleSystem", 0xDA655BFBu, ParticleSystemValues(splash)),
                                   2.6f, 0.4f, 4.5f);
  laser.children = {impact};
  nodes.push_back(laser);
  return nodes;
}

namespace {

/// The game's particle effects of the effects' level: a fountain whose particles land as marks of an
/// animated decal system (a 2 x 2 flip-book), with the sample disc's beep looping; a cover-area
/// effect that rains coloured sprites from the faces of a box, bouncing on the floor; and small boxes
/// thrown up as mesh particles. The effects are in the group "Marks", which its own director switches
/// on and off with the other effects; the decal system stands beside them.
std::vector<WsNode> GameParticleEffectNodes() {
  WsDecalSystemAdvancedValues book;
  book.numFrames = 4;
  book.animSpeed = 8.0f;
  book.animLoopStyle = 1;  // loop
  book.numDecals = 40;
  book.decalSize = 0.3f;
  book.orientation = 1;  // random
  WsNode marks = SamplePlacedNode("refpoint", "FloorMarks", 0, 0, 0);
  marks.className = "CDecalSystemAdvanced";
  marks.entityClass = DecalSystemAdvancedClass(book);
  marks.record.isStatic = 0;

  WsParticleSystemValues fountain;
  fountain.startColour[0] = 100, fountain.startColour[1] = 110, fountain.startColour[2] = 127;
  fountain.noofParticles = 32;
  fountain.particleLife = 3.0f;
  fountain.releaseTime = 0.1f;
  fountain.speed = 3.0f;
  fountain.releaseAngleVarX = fountain.releaseAngleVarY = 50.0f;
  fountain.applyGravity = 1;
  fountain.gravity[1] = -6.0f;
  fountain.initialSize = 0.15f;
  fountain.collideWithFloor = 1;
  fountain.floorHeight = -0.2f;  // the floor, below the emitter
  WsQFParticleValues marking;
  marking.floorDecalSystemCRC = StringLwrCRC("FloorMarks");
  marking.loopingSound = StringCRC("beep");
  marking.soundMinRange = 20.0f;  // heard at full volume from the camera
  marking.soundMaxRange = 100.0f;
  marking.loopingSoundFadeOffTime = 0.5f;
  WsNode bouncer = ScreenEffectNode("Marker", "CQFDefaultParticleSystem", QFParticleSystemClass(fountain, marking),
                                    -1.2f, 0.2f, 1.0f);

  WsParticleSystemValues rain = fountain;
  rain.noofParticles = 40;
  rain.particleLife = 2.0f;
  rain.releaseTime = 0.05f;
  rain.speed = 0.5f;
  rain.gravity[1] = -3.0f;
  rain.initialSize = 0.08f;
  rain.floorHeight = 0.05f;  // the floor, just below the box's base
  rain.floorCoefficient = 0.6f;
  WsQFParticleValues coloured;
  coloured.useColourVariation = 1;
  coloured.baseColour[0] = 100, coloured.baseColour[1] = 40, coloured.baseColour[2] = 40;
  coloured.colourVariation[0] = 27, coloured.colourVariation[1] = 80, coloured.colourVariation[2] = 40;
  coloured.onFloorMotionSlowDown = 0.1f;
  WsCoverAreaValues box;
  box.coverType = 2;
  box.coverBox[0] = 1.0f, box.coverBox[1] = 0.6f, box.coverBox[2] = 1.0f;
  box.coverBoxBaseOrigin = 1;
  WsNode cover = ScreenEffectNode("Cover", "CCoverAreaSpriteEffect", CoverAreaSpriteEffectClass(rain, coloured, box),
                                  1.6f, 0.0f, 3.0f);

  WsParticleSystemValues pebbles = fountain;
  pebbles.noofParticles = 12;
  pebbles.releaseTime = 0.25f;
  pebbles.speed = 2.5f;
  pebbles.releaseAngleVarX = pebbles.releaseAngleVarY = 30.0f;
  pebbles.initialSize = 12.0f;  // the box drawn at 12 %
  pebbles.rotationSpeed = 1.0f;
  pebbles.floorHeight = -0.3f;
  pebbles.floorCoefficient = 0.4f;
  WsQFParticleValues rolling;
  rolling.onFloorMotionSlowDown = 0.2f;
  rolling.onFloorRotationSlowDown = 0.2f;
  rolling.intensityFlags = 0;
  WsNode meshes = ScreenEffectNode("Pebbles", "CQFDefaultActorParticleSystem",
                                   QFActorParticleSystemClass(pebbles, StringCRC("box"), 2, 1, rolling), 0.6f, 0.3f, 0.5f);
  // The fountain and the pebbles emit along their own z: a quarter turn about x points it up.
  for (WsNode* n : {&bouncer, &meshes}) {
    n->record.placement.orientation[0] = 0.70710677f;
    n->record.placement.orientation[3] = 0.70710677f;
  }
  WsNode group = SamplePlacedNode("refpoint", "Marks", 0, 0, 0);
  group.children = {bouncer, cover, meshes};
  WsNode director = SamplePlacedNode("refpoint", "MarksDirector", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("Switch On Effect Recursive", kSampleEffectsOnFrame)
                             .Set("effect", {Crc("Marks")})
                             .Set("keepRelativePositions", {1})
                             .Set("keepRelativeOrientations", {0})
                             .Set("setRestart", {0}),
                         SampleTimedEntry("Switch Off Effect Recursive", kSampleEffectsOffFrame)
                             .Set("effect", {Crc("Marks")})
                             .Set("stopRestart", {1})});
  return {marks, group, director};
}

}  // namespace

namespace {

/// An asset reference to a texture of the level's package, loaded with it.
std::vector<double> LevelTexture(const char* name) { return {Crc(name), 4}; }  // EFDEPLOYLOCATION_DONT

/// The explosion over the floor, to the right of the box: a ring of smoke and fire, twelve streakers,
/// a glow on the ground and a shake of the camera that weakens over 25 m.
WsNode SampleExplosionNode() {
  const float radius = 1.2f;
  std::map<std::string, WsFieldValue> v;
  v["radius"].numbers = {radius};
  v["speedMultiplier"].numbers = {radius / 500.0};  // the timings are authored for a radius of 500
  v["enableFire"].numbers = {1};
  v["fireColour"].numbers = {255, 150, 60, 255};
  v["fireTexture"].numbers = LevelTexture("fx_fire");
  v["enableSmoke"].numbers = {1};
  v["smokeTopColour"].numbers = {110, 104, 98, 255};  // 128 draws the texture as it is
  v["smokeBottomColour"].numbers = {64, 58, 54, 255};
  v["smokeTexture"].numbers = LevelTexture("fx_puff");
  v["enableStreakers"].numbers = {1};
  v["numStreakers"].numbers = {12};
  v["streakerTexture"].numbers = LevelTexture("fx_streak");
  v["streakerParticleQuality"].numbers = {2};
  v["streakerTrailQuality"].numbers = {3};
  v["streakerSpeed"].numbers = {5000};
  v["streakerTailLength"].numbers = {600};
  v["streakerTailLengthVariation"].numbers = {0.6};
  v["cameraShake"].numbers = {1};
  v["cameraShakeViolence"].numbers = {0.6};  // metres at the explosion
  v["cameraShakeDuration60ths"].numbers = {20};
  v["cameraShakeMaxRange"].numbers = {25};
  v["enableGroundGlow"].numbers = {1};
  v["glowTexture"].numbers = LevelTexture("fx_glow");
  v["groundFireLifespan"].numbers = {1.8};
  v["numParticles"].numbers = {40};
  v["minSizeOnScreen"].numbers = {0.02};
  v["alphaThreshold"].numbers = {53};
  return ScreenEffectNode("Explosion", "CFxExplosion", SchemaClass("Explosion Effect", v), 2.2f, 0.6f, 6.5f);
}

/// The smoke's path, in centimetres: up from the source and curling off to the left.
WsNode SampleSmokePath() {
  WsNode path = SamplePlacedNode("spline", "SmokePath", 0, 0, 0);
  WriteSplineRecord(path.kindData,
                    WsStraightSpline({{0, 0, 0}, {15, 90, 0}, {0, 180, 30}, {-60, 255, 45}, {-165, 300, 60}}));
  return path;
}

/// The plume of hot-rod smoke on the left of the floor: a ribbon growing along the path over a second
/// and puffs travelling it, at a hundredth scale (the level's metres).
WsNode SampleSmokeNode() {
  std::map<std::string, WsFieldValue> v;
  v["spline"].numbers = {Crc("SmokePath")};
  v["maxNumParticles"].numbers = {24};
  v["particleEmitDelay"].numbers = {0.1};
  v["numberOfParticleFrames"].numbers = {1};
  v["particleTexture"].numbers = LevelTexture("fx_puff");
  v["streakTexture"].numbers = LevelTexture("fx_streak");
  v["startU"].numbers = {0};
  v["endU"].numbers = {1};
  v["width"].numbers = {45};
  v["growthTime"].numbers = {1};
  v["endTime"].numbers = {0.6};
  v["textureScrollSpeed"].numbers = {2};
  v["textureScrollSpeedEnding"].numbers = {0.5};
  v["textureTiling"].numbers = {1};
  v["positionNoiseStartT"].numbers = {0.2};
  v["particleSizeMin"].numbers = {0.12};  // the puffs are drawn in the level's metres
  v["particleSizeMax"].numbers = {0.2};
  v["particleFadeoutStart"].numbers = {0.8};
  v["startBottomColour"].numbers = {255, 127, 0, 127};
  v["startTopColour"].numbers = {127, 96, 64, 127};
  v["endBottomColour"].numbers = {32, 32, 32, 127};
  v["endTopColour"].numbers = {220, 220, 220, 127};
  WsNode smoke = ScreenEffectNode("Smoke", "CFxHotRodSmoke", SchemaClass("HotRod Smoke Effect", v), -2.4f, 0.05f, 5.5f);
  for (float& s : smoke.record.placement.scale) s = 0.01f;
  return smoke;
}

/// The explosion and the smoke, their path, and the director that sets them off.
std::vector<WsNode> SampleExplosionAndSmokeNodes() {
  WsNode director = SamplePlacedNode("refpoint", "BlastDirector", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("faSwitchOnEffect", kSampleExplosionFrame).Set("effect", {Crc("Explosion")}),
                         SampleTimedEntry("faSwitchOnEffect", kSampleSmokeOnFrame).Set("effect", {Crc("Smoke")}),
                         SampleTimedEntry("faSwitchOffEffect", kSampleSmokeOffFrame).Set("effect", {Crc("Smoke")})});
  return {SampleExplosionNode(), SampleSmokePath(), SampleSmokeNode(), director};
}

/// The simulation of the ground the explosion's ray finds: a still plane at y 0 under the floor.
WsNode SampleGroundSimulation() {
  WsNode sim;
  sim.keyword = "simulation";
  sim.name = "GroundPhysics";
  SimulationRecordDesc tuning;
  tuning.method = 3;
  tuning.disabling = 0;
  tuning.subStepsPerSecond = 150;
  WriteSimulationRecord(sim.kindData, tuning);
  WsNode ground = PhysicsSceneNodes()[0];
  ground.name = "Ground";
  sim.children = {ground};
  return sim;
}

}  // namespace

std::vector<PackageFile> SampleExplosionAndSmokeTextures() {
  // Soft round blobs in cells of a grid: white or warm, their alpha falling off from the centre;
  // the fire's alpha is broken up so that its alpha test frays it; the streak is a band across u.
  auto texture = [](const char* name, int size, int cells, uint32_t rgb, bool frayed, bool band) {
    TextureDesc d;
    d.format = kTexRGBA8;
    RgbaImage image = MakeImage(size, size);
    const int cell = size / cells;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float u = ((float)(x % cell) + 0.5f) / (float)cell * 2.0f - 1.0f;
        const float w = ((float)(y % cell) + 0.5f) / (float)cell * 2.0f - 1.0f;
        const float r = band ? fabsf(u) : sqrtf(u * u + w * w);
        float a = r >= 1.0f ? 0.0f : (1.0f - r) * (1.0f - r) * (3.0f - 2.0f * (1.0f - r));
        if (frayed) a *= 0.55f + 0.45f * (float)(((x * 73 + y * 151) ^ (x * y)) % 17) / 16.0f;
        image.Set(x, y, (rgb << 8) | (uint32_t)(a * 255.0f + 0.5f));
      }
    d.frames.push_back(image);
    return PackageFile{name, BuildTexture(d), {Tag("TEXR")}};
  };
  return {texture("fx_puff", 32, 1, 0xFFFFFF, false, false), texture("fx_fire", 32, 1, 0xFFC070, true, false),
          texture("fx_glow", 64, 2, 0xB06020, false, false), texture("fx_streak", 32, 1, 0xFFE8C0, false, true)};
}

WsWorld SampleEffectsWorld() {
  WsWorld w;
  WsSector main = StageSector(w);
  const std::vector<WsNode> stage = LitStage();
  // A fountain of soft particles, sparks thrown up and falling, and particles trailing ribbons, all
  // under one reference point and switched off until the director switches the whole group on.
  WsParticleSystemValues fountain;
  fountain.startColour[0] = 127, fountain.startColour[1] = 60, fountain.startColour[2] = 30;
  fountain.endColour[0] = 127, fountain.endColour[1] = 120, fountain.endColour[2] = 40, fountain.endColour[3] = 0;
  fountain.noofParticles = 48;
  fountain.particleLife = 1.2f;
  fountain.releaseTime = 0.04f;
  fountain.speed = 2.5f;
  fountain.releaseAngleVarX = fountain.releaseAngleVarY = 20.0f;
  fountain.applyGravity = 1;
  fountain.gravity[1] = -2.0f;
  fountain.initialSize = 0.4f;
  fountain.sizeDelta = 0.3f;
  WsParticleSystemValues sparks = fountain;
  sparks.startColour[0] = 127, sparks.startColour[1] = 127, sparks.startColour[2] = 60;
  sparks.alphaBlendMode = 1;  // additive
  sparks.particleLife = 0.8f;
  sparks.releaseTime = 0.02f;
  sparks.releaseNumber = 2;
  sparks.speed = 4.0f;
  sparks.releaseAngleVarX = sparks.releaseAngleVarY = 45.0f;
  sparks.gravity[1] = -9.8f;
  sparks.initialSize = 0.15f;
  sparks.sizeDelta = 0.0f;
  WsTrailParticleSystemValues tails;
  tails.particles = fountain;
  tails.particles.startColour[0] = 40, tails.particles.startColour[1] = 127, tails.particles.startColour[2] = 80;
  tails.particles.noofParticles = 16;
  tails.particles.releaseTime = 0.12f;
  tails.particles.initialSize = 0.25f;
  tails.trailLerp = 0.2f;
  tails.trailWidth = 0.15f;
  WsNode smokeNode = ScreenEffectNode("Fountain", "CFWorldNodeParticleSystem",
                                      WsPrivateClassRecord("DefaultParticleSystem", 0xDA655BFBu, ParticleSystemValues(fountain)),
                                      -1.8f, 0.2f, 2.0f);
  WsNode sparkNode = ScreenEffectNode("Sparks", "CFWorldNodeParticleSystem",
                                      WsPrivateClassRecord("DefaultParticleSystem", 0xDA655BFBu, ParticleSystemValues(sparks)),
                                      0.0f, 0.2f, 2.0f);
  WsNode tailNode = ScreenEffectNode(
      "Tails", "CFWorldNodeTrailParticleSystem",
      WsPrivateClassRecord("DefaultTrailParticleSystem", 0x3FC76C46u, TrailParticleSystemValues(tails)), 1.8f, 0.2f, 2.0f);
  // Each emits along its own z: a quarter turn about x points it up.
  for (WsNode* n : {&smokeNode, &sparkNode, &tailNode}) {
    n->record.placement.orientation[0] = 0.70710677f;
    n->record.placement.orientation[3] = 0.70710677f;
  }
  WsNode group = SamplePlacedNode("refpoint", "Effects", 0, 0, 0);
  group.children = {smokeNode, sparkNode, tailNode};
  for (WsNode& n : ArcAndLaserNodes(sparks)) group.children.push_back(std::move(n));

  WsNode director = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("Switch On Effect Recursive", kSampleEffectsOnFrame)
                             .Set("effect", {Crc("Effects")})
                             .Set("keepRelativePositions", {1})
                             .Set("keepRelativeOrientations", {0})
                             .Set("setRestart", {0}),
                         SampleTimedEntry("Switch Off Effect Recursive", kSampleEffectsOffFrame)
                             .Set("effect", {Crc("Effects")})
                             .Set("stopRestart", {1})});

  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {stage[0], stage[1], stage[2], LitBox("Middle", 0.0f, 0.5f, 5.0f), group, director};
  for (const WsNode& n : GameParticleEffectNodes()) hall.children.push_back(n);
  for (const WsNode& n : SampleExplosionAndSmokeNodes()) hall.children.push_back(n);
  for (const WsNode& n : SampleStreakNodes()) hall.children.push_back(n);
  for (const WsNode& n : SampleOverlayNodes()) hall.children.push_back(n);
  for (const WsNode& n : SampleLabNodes()) hall.children.push_back(n);
  main.nodes = {hall, SampleGroundSimulation()};
  w.sectors = {main};
  return w;
}

WsWorld SampleLevelAWorld() {
  // The way out, prepared at the start; a cart rides a track along z through the gate at z 20.
  // The HUD at its times: the game information at frame 10, the objective counter at frame 30.
  WsNode director = SamplePlacedNode("refpoint", "Director", 0, 0, 0);
  WsActionEntry info = SampleTimedEntry("ShowGameInfoText", kSampleLevelAInfoFrame);
  info.Set("infoString", {Crc("residentstringtable"), (double)StringCRC("HUD_GATE")})
      .Set("pauseGameplay", {0})
      .Set("displayForTime", {1.0})
      .Set("priority", {1});
  WsActionEntry objective = SampleTimedEntry("ShowHUDObjective", kSampleLevelAObjectiveFrame);
  objective.Set("hudObjective", {0}).Set("show", {1});
  // The view follows the player through the chase camera from the second frame.
  WsActionEntry follow = SampleTimedEntry("SwitchToCamera", 1);
  follow.Set("camera", {Crc("Chase")}).Set("blendTime", {1});
  GiveActions(director, {PrepareTransitionTo("levelb", 1), info, objective, follow});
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
  const WsOperand crossed = WsCrossedTriggerPlane("Cart", "Gate");
  condition.expression.operands = {crossed};
  condition.thenActions = {WsActionEntry("TransitionToNextWorld").Set("saveGame", {0})};
  WriteConditionRecord(onGate.kindData, condition);
  std::vector<WsNode> nodes = {track, gate, onGate};
  for (WsNode& hud : SampleLevelAHud()) nodes.push_back(std::move(hud));
  for (const WsNode& n : SampleMainCharacterNodes()) nodes.push_back(n);
  return ColouredWorld(150, 60, 30, PlatformLevelSector(), {director, cart, SampleChaseCamera("Chase", "Hero")},
                       std::move(nodes));
}

WsNode SampleSimBodyNode(const char* name, const char* bodyClass, const SimBodyValues& values, const WorldScript& shape,
                         const PropRecordDesc& prop) {
  WsNode n = SamplePlacedNode("simulation_object", name, 0, 0, 0);
  SimObjectRecordDesc d;
  d.prop = prop;
  d.prop.plainProp = false;
  d.type = 0;
  d.entityClass.none = false;
  d.entityClass.name = bodyClass;
  d.entityClass.kind = 1;
  WriteSimBodyValues(d.entityClass.values, values);
  d.entityClass.values.Append(shape);
  WriteSimObjectRecord(n.kindData, d);
  return n;
}

namespace {

// The playground is built in centimetres, the main character's own scale.
constexpr float kPlaygroundUnitsPerMetre = 100.0f;
// The pad inputs its controller binds: the main stick's axes, the A button (jump), the B button (the
// spin attack), the X button (the butt-bounce) and the Y button (the sprint).
constexpr int kPlaygroundStickX = 227, kPlaygroundStickY = 228, kPlaygroundJumpButton = 231;
constexpr int kPlaygroundSpinButton = 232, kPlaygroundButtBounceButton = 239, kPlaygroundSprintButton = 240;

/// The playground's sector: a sky-blue clear colour, the level's package (its scenery and the main
/// character's actor), and the settings of a platform level seen through the chase camera "Chase".
WsSector PlaygroundSector(WsWorld& w) {
  const float bounds[6] = {-3000, -2000, -3000, 3000, 2000, 3000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  w.world.unitsPerMetre = kPlaygroundUnitsPerMetre;
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 110, main.clear[1] = 160, main.clear[2] = 220, main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  WorldSectorDesc level;
  level.gameType = 1;  // platform
  level.lockAt30FPS = 0;
  level.defaultCameraCRC = StringLwrCRC("Chase");
  level.startingCheckpointCRC = StringLwrCRC("StartCheckpoint");
  main.entityClass = WorldSectorClass(WorldSectorValues(level));
  return main;
}

/// The simulation the ground and the main character live in: the constraint solver, the game's
/// sub-step, Earth's gravity, and no disabling (the character never sleeps).
WsNode PlaygroundSimulation() {
  WsNode sim;
  sim.keyword = "simulation";
  sim.name = "Physics";
  SimulationRecordDesc tuning;
  tuning.method = 3;
  tuning.disabling = 0;
  tuning.subStepsPerSecond = 150;
  tuning.maxSpeed = 50.0f;
  WriteSimulationRecord(sim.kindData, tuning);
  return sim;
}

/// The scenery "Ground": a still body of the collision mesh "groundmesh" showing the actor "ground"
/// (the ground, the ramp, the plateau and the step).
WsNode PlaygroundGround() {
  SimBodyValues still;
  still.moving = 0;
  PropRecordDesc prop;
  prop.lods = {{"ground", 0.0f}};
  prop.collision = "groundmesh";
  return SampleSimBodyNode("Ground", "SimBodyMesh", still, WorldScript(), prop);
}

}  // namespace

WsNode SamplePadNode(const std::vector<int>& buttons) {
  WsNode pad = SamplePlacedNode("controller", "Pad", 0, 0, 0);
  ControllerRecordDesc c;
  const char* const names[11] = {"Stick X", "Stick Y", "C Stick X", "C Stick Y", "Jump",  "Attack 1",
                                 "Attack 2", "Attack 3", "Special",  "Unused",    "Humour"};
  for (const char* name : names) {
    WsControllerChannel channel;
    channel.name = name;
    c.channels.push_back(channel);
  }
  for (size_t i = 0; i < buttons.size() && i < c.channels.size(); ++i)
    if (buttons[i]) c.channels[i].bindings = {{buttons[i], 0, 0, 0}};
  c.stick[0][0] = 0, c.stick[0][1] = 1;
  WriteControllerRecord(pad.kindData, c);
  return pad;
}

bool BuildPlaygroundLevelPackages(const std::string& path, const std::string& dataDir, const char* levelName,
                                  const char* startName, const WsWorld& startWorld, const WsWorld& levelWorld,
                                  std::vector<PackageFile> extra, std::vector<SampleWorldPackage>* out,
                                  std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  std::vector<PackageFile> scenery;
  if (!GatherPackageFolder(dataDir + "/packages/playground", true, &scenery, error) ||
      !CompileCollisionMeshSources(&scenery, error) || !CompileActorSources(&scenery, error))
    return false;
  for (PackageFile& f : extra) scenery.push_back(std::move(f));
  SampleWorldPackage level;
  level.name = levelName;
  level.image = BuildPackage(levelName, scenery, PackageOptions(), error);
  if (level.image.empty()) return false;
  out->push_back(std::move(level));
  return AddWorldScriptPackage(prefix + startName + "_vwtm", startName, startWorld, out, error) &&
         AddWorldScriptPackage(std::string(levelName) + "_vwtm", levelName, levelWorld, out, error);
}

WsNode SamplePlaygroundHall() {
  WsNode physics = SamplePlaygroundSimulation();
  physics.children = {SamplePlaygroundGround(), SamplePlaygroundHero()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {SamplePlaygroundCamera(), SamplePlaygroundPad(), physics};
  return hall;
}

std::vector<WsNode> SampleCheckpoint(const char* name, const char* spawn, float x, float z, float sx, float sz,
                                     const float lo[3], const float hi[3], int initiallyActive) {
  WsNode box = SamplePlacedNode("trigger_box", name, x, 0.0f, z);
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  std::map<std::string, WsFieldValue> values;
  values["initiallyActive"].numbers = {(double)initiallyActive};
  values["respawnPoint"].numbers = {Crc(spawn)};
  box.entityClass = EntityClassRecord(*WsFindEntityClassRow("Trigger Box Checkpoint"), values);
  box.className = "CTriggerBoxCheckpoint";
  WsNode point = SamplePlacedNode("refpoint", spawn, sx, 0.0f, sz);
  point.record.placement.orientation[1] = 1.0f;
  point.record.placement.orientation[3] = 0.0f;
  point.className = "CRefPointSpawn";
  return {box, point};
}

std::map<std::string, WsFieldValue> SampleElectricArcValues(double endAmplitude, double middleAmplitude, double endWidth,
                                                            double middleWidth, const std::vector<double>& minColour,
                                                            const std::vector<double>& maxColour) {
  std::map<std::string, WsFieldValue> v;
  auto section = [&](const std::string& name, double amplitude, double width) {
    v[name + ".amplitude"].numbers = {amplitude};
    v[name + ".movement"].numbers = {2.0};
    v[name + ".tendrilWidth"].numbers = {width};
    v[name + ".minColour"].numbers = minColour;
    v[name + ".maxColour"].numbers = maxColour;
  };
  section("startInfo", endAmplitude, endWidth);
  section("middleInfo", middleAmplitude, middleWidth);
  section("endInfo", endAmplitude, endWidth);
  v["blendMode"].numbers = {1};  // additive
  v["tendrilLength"].numbers = {200};
  v["tendrilVisibilityProbability"].numbers = {0.8};
  v["numTendrils"].numbers = {3};
  v["numTendrilPoints"].numbers = {16};
  v["sparkMinSize"].numbers = {8};
  v["sparkMaxSize"].numbers = {15};
  v["sparkMinColour"].numbers = {80, 90, 127, 127};
  v["sparkMaxColour"].numbers = {127, 127, 127, 127};
  v["sphereOfInfluence"].numbers = {0};
  v["conductWeight"].numbers = {0};
  return v;
}

std::map<std::string, WsFieldValue> SampleLaserBeamValues(double halfWidth, double emitSize, double contactSize,
                                                          const std::vector<double>& colour,
                                                          const std::vector<double>& coreColour) {
  std::map<std::string, WsFieldValue> beam;
  beam["halfWidth"].numbers = {halfWidth};
  beam["halfWidthVar"].numbers = {4};
  beam["intensity"].numbers = {0.9};
  beam["intensityVar"].numbers = {0.1};
  beam["scrollRate"].numbers = {2.5};
  beam["uMod"].numbers = {8};
  beam["colour"].numbers = colour;
  beam["whiteCoreWidth"].numbers = {0.4};
  beam["coreColour"].numbers = coreColour;
  beam["blendMode"].numbers = {1};
  beam["emitSize"].numbers = {emitSize};
  beam["emitRotateRate"].numbers = {4};
  beam["contactSize"].numbers = {contactSize};
  beam["beamSpriteSizeMultiplier"].numbers = {0.5};
  return beam;
}

WsNode SampleBoxProjectileNode(const char* name, const char* actor, float size, int type, float speed, float lifetime) {
  SimBodyValues body;
  WorldScript box;
  box.Float(size).Float(size).Float(size).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  WsNode shot = SampleSimBodyNode(name, "SimBodyBox", body, box, prop);
  shot.record.placement.position[1] = -500.0f;  // the pool's source, out of the way under the ground
  shot.record.isStatic = 0;
  std::map<std::string, WsFieldValue> v;
  v["type"].numbers = {(double)type};
  // bDamagePlayer and bDestroyOnHit: the script holds flag n of the word (the first, bGravity, is 0) in bit n.
  v["flags"].numbers = {(double)((1u << 1) | (1u << 3))};
  v["fireVelocity"].numbers = {0, 0, speed};
  v["maxLifetime"].numbers = {lifetime};
  v["maxActive"].numbers = {2};
  v["damage"].numbers = {1.0};
  v["actorAlpha"].numbers = {1.0};
  shot.entityClass = EntityClassRecord(*WsFindEntityClassRow("Projectile"), v);
  shot.className = "CPropProjectile";
  return shot;
}

bool SampleBoxShotActor(const char* name, const char* rgba, PackageFile* out, std::string* error) {
  const std::string source = std::string("form displaylist\nnode ") + name + " -\nbox " + name + " solid " + rgba +
                             " -15 -15 -15 15 15 15\nbounds -15 15 -15 15 -15 15 26\n";
  ActorDesc d;
  if (!ParseActorSource(source, &d, error)) return false;
  out->name = name;
  out->data = BuildActor(d);
  out->tags = {TagOfExtension(std::string(name) + ".actr")};
  return true;
}

WsNode SampleCapsuleEnemyNode(const char* name, float x, float y, float z, const char* actor) {
  SimBodyValues body;
  body.offset[1] = 35.0f;
  body.rotationMode = 2;
  WorldScript capsule;
  capsule.Float(35.0f).Float(100.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  prop.animQueueLength = 4;
  WsNode enemy = SampleSimBodyNode(name, "SimBodyCapsule", body, capsule, prop);
  enemy.record.placement.position[0] = x;
  enemy.record.placement.position[1] = y;
  enemy.record.placement.position[2] = z;
  enemy.record.isStatic = 0;
  const float enemyBounds[6] = {-40, 0, -40, 40, 190, 40};
  enemy.record.customBoundingBox = 1;
  for (int i = 0; i < 6; ++i) enemy.record.bounds[i] = enemyBounds[i];
  return enemy;
}

WsNode SampleCapsuleHeroNode(const char* actor) {
  SimBodyValues body;
  body.offset[1] = 35.0f;  // the capsule's lower end on the node's origin
  body.rotationMode = 2;   // turning about y only: the character stays upright
  WorldScript capsule;
  capsule.Float(35.0f).Float(100.0f).Int(0).Int(0);
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  prop.useAnimTree = 1;
  prop.animQueueLength = 16;  // tree nodes: the state node, the move animations and the overlays
  return SampleSimBodyNode("Hero", "SimBodyCapsule", body, capsule, prop);
}

namespace {

/// The controller "Pad" of pad 0, its channels as the main character reads them: the main stick on
/// channels 0 and 1, the jump (A) on channel 4, the spin (B) on channel 6, the butt-bounce (X) on
/// channel 7 and the sprint (Y) on channel 8; the others are there, unbound.
WsNode PlaygroundPad() {
  return SamplePadNode({kPlaygroundStickX, kPlaygroundStickY, 0, 0, kPlaygroundJumpButton, 0, kPlaygroundSpinButton,
                        kPlaygroundButtBounceButton, kPlaygroundSprintButton});
}

/// The main character "Hero" at the foot of the ramp, steered through "Pad": a capsule 35 cm round and
/// 1.7 m tall standing on its base, showing the actor "hero" through an animation tree.
WsNode PlaygroundHero() {
  WsNode hero = SampleCapsuleHeroNode("hero");
  for (int k = 0; k < 3; ++k) hero.record.placement.position[k] = kSamplePlaygroundHeroStart[k];
  // Turned about y to face the ramp (+z): a character faces along its own -z.
  hero.record.placement.orientation[1] = 1.0f;
  hero.record.placement.orientation[3] = 0.0f;
  hero.record.isStatic = 0;
  std::map<std::string, WsFieldValue> values;
  values["controller"].numbers = {Crc("Pad")};
  values["actorAlpha"].numbers = {1.0};
  hero.entityClass = EntityClassRecord(*WsFindEntityClassRow("Main Character"), values);
  hero.className = "CPropMainCharacter";
  return hero;
}

/// The chase camera "Chase" 4.25 m behind the main character and 1.2 m above it, holding nothing.
WsNode PlaygroundCamera() {
  WsNode chase = SamplePlacedNode("camera", "Chase", kSamplePlaygroundHeroStart[0], kSamplePlaygroundHeroStart[1] + 200.0f,
                                  kSamplePlaygroundHeroStart[2] - 425.0f);
  chase.className = "CChaseCameraNode";
  WriteCameraRecord(chase.kindData, 1.0f, 10.0f, 10000.0f);
  ChaseCameraDesc d;
  d.base.targetCRC = StringLwrCRC("Hero");
  d.base.holdObjects = d.base.holdPlayer = d.base.holdEnemies = d.base.holdSplineManager = 0;
  d.heightOffset = 120.0f;
  chase.entityClass = ChaseCameraClass(ChaseCameraValues(d));
  return chase;
}

/// The death run, on the ground behind the start, where the ramp, the plateau and the step are never
/// reached from: the starting checkpoint "StartCheckpoint" round the main character's start (the sector's
/// starting checkpoint, so its spawn point is where a fresh level puts the character), the checkpoint
/// "BackCheckpoint" 2.5 m behind it, and the deathbox "BackDeathbox" across the ground 5 m behind it, short
/// of the ground's back edge.
std::vector<WsNode> PlaygroundDeathRun() {
  const float x = kSamplePlaygroundHeroStart[0], z = kSamplePlaygroundHeroStart[2];
  const float startLo[3] = {-100.0f, -50.0f, -100.0f}, startHi[3] = {100.0f, 250.0f, 100.0f};
  const float backLo[3] = {-200.0f, -50.0f, -50.0f}, backHi[3] = {200.0f, 250.0f, 50.0f};
  std::vector<WsNode> nodes = SampleCheckpoint("StartCheckpoint", "StartSpawn", x, z, x, z, startLo, startHi, 0);
  for (WsNode& n : SampleCheckpoint("BackCheckpoint", "BackSpawn", x, z - 250.0f, x, z - 250.0f, backLo, backHi, 1))
    nodes.push_back(std::move(n));
  WsNode death = SamplePlacedNode("trigger_box", "BackDeathbox", x, 0.0f, z - 530.0f);
  const float deathLo[3] = {-800.0f, -50.0f, -30.0f}, deathHi[3] = {800.0f, 250.0f, 30.0f};
  WriteTriggerBoxRecord(death.kindData, deathLo, deathHi);
  std::map<std::string, WsFieldValue> values;
  values["initiallyActive"].numbers = {1};
  values["type"].numbers = {1};  // the deathbox kind (the record carries every field)
  death.entityClass = EntityClassRecord(*WsFindEntityClassRow("Trigger Box Deathbox"), values);
  death.className = "CTriggerBoxDeathbox";
  nodes.push_back(death);
  return nodes;
}

/// The enemies' patch on the ground left of the start, off every other way through the playground
/// and clear of the deathbox: the route "EnemyRoute" along the ground 6 m left of the start, the
/// navigation mesh "EnemyArea" that bounds them (from the ground's left edge to 3.5 m left of the
/// start, where the player must stand to be noticed), and three patrolling enemies bouncing along
/// the route, bodies of the main character's size showing its actor. Each costs 5 attack points: two
/// attack at once and the third keeps its distance. A touch rebounds the player without hurting it.
void AddPlaygroundEnemies(WsNode& hall, WsNode& physics) {
  constexpr float kRouteX = -600.0f;
  WsNode route = SamplePlacedNode("spline", "EnemyRoute", 0, 0, 0);
  WriteSplineRecord(route.kindData, WsStraightSpline({{kRouteX, 0, -350}, {kRouteX, 0, -50}, {kRouteX, 0, 250}}));
  WsNode area = SamplePlacedNode("navmesh", "EnemyArea", 0, 0, 0);
  WriteNavMeshRecord(area.kindData, NavMeshGrid(3, 5, 150, -800, -450));
  area.record.isStatic = 0;  // updated each frame: it tells whether the player stands on it
  const float areaBounds[6] = {-800, -50, -450, -350, 50, 300};
  area.record.customBoundingBox = 1;
  for (int i = 0; i < 6; ++i) area.record.bounds[i] = areaBounds[i];
  hall.children.push_back(route);
  hall.children.push_back(area);
  struct Placed {
    const char* name;
    float z;
  };
  for (const Placed& p : {Placed{"Grunt1", -350}, Placed{"Grunt2", -50}, Placed{"Grunt3", 250}}) {
    WsNode enemy = SampleCapsuleEnemyNode(p.name, kRouteX, 0.0f, p.z);
    std::map<std::string, WsFieldValue> values;
    values["hitpoints"].numbers = {2};
    values["attackRange"].numbers = {400};
    values["boundingAreaNavmesh"].numbers = {Crc("EnemyArea")};
    values["patrolStyle"].numbers = {2};  // bouncing along the spline
    values["patrolSpline"].numbers = {Crc("EnemyRoute")};
    values["navMesh"].numbers = {Crc("EnemyArea")};
    values["patrolVelocity"].numbers = {2};
    values["attackVelocity"].numbers = {4};
    values["priorityPoints"].numbers = {5};
    values["numberOfPickups"].numbers = {0};
    values["contactReboundStyle"].numbers = {1};  // any touch rebounds, unhurt
    values["actorAlpha"].numbers = {1.0};
    enemy.entityClass = EntityClassRecord(*WsFindEntityClassRow("Patrolling Enemy"), values);
    enemy.className = "CPropPatrollingEnemy";
    physics.children.push_back(enemy);
  }
}

/// The way out of the level: the trigger box "ExitGate" on the ground right of the start (clear of the
/// ramp, the enemies' patch and the death run), whose condition (once) ends the level through the
/// level-one loading transition with a save onto the card, back to the front end.
std::vector<WsNode> PlaygroundExitGate() {
  WsNode box = SamplePlacedNode("trigger_box", "ExitGate", kSamplePlaygroundExitGate[0], 0.0f, kSamplePlaygroundExitGate[1]);
  const float lo[3] = {-150.0f, -50.0f, -250.0f}, hi[3] = {150.0f, 500.0f, 250.0f};  // high enough for a jump
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  WsNode onGate = SamplePlacedNode("condition", "OnExitGate", 0, 0, 0);
  ConditionRecordDesc condition;
  condition.fireType = 1;  // once
  WsOperand inside = WsCondition("ffInTriggerZone");
  inside.values["node"].numbers = {Crc("Hero")};
  inside.values["trigger"].numbers = {Crc("ExitGate")};
  condition.expression.operands = {inside};
  WsActionEntry prepare("PrepareWorldTransition");
  prepare.Text("transitionWorld", kSampleFrontEndTransWorld).Text("nextWorld", "").Set("transitionType", {0}).Set("storyModeOnly", {0});
  condition.thenActions = {prepare, WsActionEntry("TransitionToNextWorld").Set("saveGame", {1})};
  WriteConditionRecord(onGate.kindData, condition);
  return {box, onGate};
}

}  // namespace

WsWorld SamplePlaygroundWorld() {
  WsWorld w;
  WsSector main = PlaygroundSector(w);
  WsNode physics = PlaygroundSimulation();
  physics.children = {PlaygroundGround(), PlaygroundHero()};
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  AddPlaygroundEnemies(hall, physics);
  hall.children.insert(hall.children.begin(), {PlaygroundCamera(), PlaygroundPad(), physics});
  for (WsNode& n : PlaygroundDeathRun()) hall.children.push_back(std::move(n));
  for (WsNode& n : PlaygroundExitGate()) hall.children.push_back(std::move(n));
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

WsWorld SamplePlaygroundStartWorld() { return StartWorldTowards(kSamplePlaygroundWorld); }

WsSector SamplePlaygroundSector(WsWorld& w) { return PlaygroundSector(w); }
WsNode SamplePlaygroundSimulation() { return PlaygroundSimulation(); }
WsNode SamplePlaygroundGround() { return PlaygroundGround(); }
WsNode SamplePlaygroundPad() { return PlaygroundPad(); }
WsNode SamplePlaygroundHero() { return PlaygroundHero(); }
WsNode SamplePlaygroundCamera() { return PlaygroundCamera(); }
std::vector<WsNode> SamplePlaygroundDeathRun() { return PlaygroundDeathRun(); }
WsWorld SampleStartWorldTowards(const char* level) { return StartWorldTowards(level); }

bool BuildSamplePlaygroundWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out,
                                        std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  return AddWorldScriptPackage(prefix + "play_vwtm", "play", SamplePlaygroundStartWorld(), out, error) &&
         AddWorldScriptPackage(std::string(kSamplePlaygroundWorld) + "_vwtm", kSamplePlaygroundWorld, SamplePlaygroundWorld(), out,
                    error);
}

WsWorld SampleLevelBWorld() { return ColouredWorld(40, 140, 60, PlatformLevelSector(), {}); }

WsWorld SampleTransitionABWorld() { return ColouredWorld(20, 30, 110, PlainTransitionSector(), {}); }

bool BuildSampleLevelWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out,
                                   std::string* error) {
  const std::string prefix = path.empty() ? "" : path + "\\";
  return AddWorldScriptPackage(prefix + "start_vwtm", "start", SampleLevelStartWorld(), out, error) &&
         AddWorldScriptPackage(prefix + "audiostart_vwtm", "audiostart", SampleAudioLevelStartWorld(), out, error) &&
         AddWorldScriptPackage(prefix + "screenfx_vwtm", "screenfx", SampleScreenFxStartWorld(), out, error) &&
         AddWorldScriptPackage(prefix + "effects_vwtm", "effects", SampleEffectsStartWorld(), out, error) &&
         AddWorldScriptPackage("levela_vwtm", "levela", SampleLevelAWorld(), out, error) &&
         AddWorldScriptPackage("levelb_vwtm", "levelb", SampleLevelBWorld(), out, error) &&
         AddWorldScriptPackage("transab_vwtm", "transab", SampleTransitionABWorld(), out, error);
}

}  // namespace qftools
