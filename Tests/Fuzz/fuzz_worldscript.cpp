// World scripts: each input is a whole "testworld.vwtm" held in memory by a new world mode (text when its
// first byte is '#', binary otherwise), the engine's and then the game's level mode, loaded through the
// world's load stages frame by frame until the load ends or a bound of frames passes, run for some
// frames once loaded, then torn down. The seeds hold each script in both forms, the sample disc's
// worlds among them.
#define QF_FUZZ_SETUP
#define QF_FUZZ_BRIEF_RUNS 3000
// The kernel and a headless display, as a running world draws its frames on them.
#define QF_FUZZ_KERNEL
#define QF_FUZZ_KERNEL_HEAP_MB 16
#include <math.h>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/timer.h"
#include "feCore/CFDataResource.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFNavMeshRouteFinder.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeElectricityEffect.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"
#include "frRuntime/CFWorldNodeSparkEffect.h"
#include "frRuntime/Runtime.h"
#include "fuzzSupport.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterNodes.h"
#include "worldScriptWriterPhysics.h"
#include "worldScriptWriterSimObjects.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/GameNode.h"
#include "burstEffectWriter.h"
#include "sampleLevelWorlds.h"
#include "conversationWriter.h"
#include "hudClassWriter.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "sampleFrontEndWorldWriter.h"
#include "sampleLevelFlyers.h"
#include "sampleLevelGrime.h"
#include "sampleLevelRoofTop.h"
#include "sampleLevelShots.h"
#include "sampleLevelTrain.h"
#include "sampleLevelTurrets.h"
#include "sampleMiniJunk.h"
#include "sampleMiniSneaky.h"
#include "sampleMiniWakey.h"
#include "samplePauseWorldWriter.h"
#include "sampleWorldWriter.h"
#include "sectorClassWriter.h"

namespace {

using namespace qftools;

std::vector<uint8_t> Form(const WsWorld& w, bool binary) {
  WorldScript s;
  WriteWorld(s, w);
  if (binary) return s.Binary();
  const std::string t = s.Text();
  return std::vector<uint8_t>(t.begin(), t.end());
}

// The load tests' small world: a world sector with a room holding two props, and a second sector.
WsWorld SmallWorld() {
  WsWorld w;
  WsSector main;
  main.name = "World";
  WsNode room;
  room.keyword = "room";
  room.name = "Hall";
  WriteRoomRecord(room.kindData, RoomRecordDesc());
  WsNode lamp;
  lamp.keyword = "prop";
  lamp.name = "Lamp";
  lamp.record.placement.position[0] = 2.5f;
  WritePropRecord(lamp.kindData, PropRecordDesc());
  WsNode chair = lamp;
  chair.name = "Chair";
  chair.record.placement.position[0] = -1.0f;
  room.children = {lamp, chair};
  main.nodes = {room};
  WsSector east;
  east.name = "East";
  WsNode marker;
  marker.keyword = "refpoint";
  marker.name = "Marker";
  WsNode trigger;
  trigger.keyword = "trigger_sphere";
  trigger.name = "Zone";
  trigger.kindData.Float(1.5f);  // the sphere's radius
  WsNode dummy;
  dummy.keyword = "dummy";
  dummy.name = "Placeholder";
  east.nodes = {marker, trigger, dummy};
  w.sectors = {main, east};
  return w;
}

// Two rooms joined by a fading portal, a spline and a camera riding it.
WsWorld RoomsWorld() {
  bInitCRCTable();
  WsWorld w = SmallWorld();
  WsSector& main = w.sectors[0];
  WsNode gallery;
  gallery.keyword = "room";
  gallery.name = "Gallery";
  RoomRecordDesc galleryRoom;
  galleryRoom.portals = {bkStringLwrCRC("Door", 0)};
  WriteRoomRecord(gallery.kindData, galleryRoom);
  WsNode door;
  door.keyword = "portal";
  door.name = "Door";
  PortalRecordDesc portal;
  portal.roomInFrontCRC = bkStringLwrCRC("Hall", 0);
  portal.roomBehindCRC = bkStringLwrCRC("Gallery", 0);
  portal.maxDistance = 20;
  portal.fadeStart = 10;
  WritePortalRecord(door.kindData, portal);
  WsNode track;
  track.keyword = "spline";
  track.name = "Track";
  WriteSplineRecord(track.kindData, WsStraightSpline({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}));
  WsNode eye;
  eye.keyword = "camera";
  eye.name = "Eye";
  eye.record.transformKind = 2;
  eye.record.splineCRC = bkStringLwrCRC("Track", 0);
  WriteCameraRecord(eye.kindData, 1.0f, 1.0f, 500.0f);
  main.nodes.push_back(gallery);
  main.nodes.push_back(door);
  main.nodes.push_back(track);
  main.nodes.push_back(eye);
  return w;
}

// A HUD: an overlay set (clipping its rectangle) holding a grouping overlay with a nested overlay, a
// text, a picture, a pie chart, a texture box and a turning pickup; a set in the world facing the
// camera; a sky box with a sun, glare and lens flares, a splash screen and a batch of sprites.
WsWorld HudWorld() {
  WsWorld w = SmallWorld();
  WsNode hud;
  hud.keyword = "overlayset";
  hud.name = "Hud";
  hud.record.placement.position[0] = 100.0f;
  OverlaySetRecordDesc hudSet;
  hudSet.setClipArea = 1;
  WriteOverlaySetRecord(hud.kindData, hudSet);
  WsNode panel;
  panel.keyword = "containeroverlay";
  panel.name = "Panel";
  OverlayRecordDesc panelRecord;
  panelRecord.priorityPresent = 1;
  panelRecord.priority = 10;
  WriteOverlayRecord(panel.kindData, panelRecord);
  WsNode icon = panel;
  icon.name = "Icon";
  icon.kindData = WorldScript();
  OverlayRecordDesc iconRecord;
  iconRecord.setClipArea = 1;
  WriteOverlayRecord(icon.kindData, iconRecord);
  WsNode score;
  score.keyword = "stringoverlay";
  score.name = "Score";
  OverlayRecordDesc scoreOverlay;
  WriteOverlayRecord(score.kindData, scoreOverlay);
  StringOverlayRecordDesc scoreText;
  scoreText.wrapText = 1;
  scoreText.preallocate = 1;
  scoreText.maxStringLength = 16;
  WriteStringOverlayRecord(score.kindData, scoreText);
  WsNode picture;
  picture.keyword = "textureoverlay";
  picture.name = "Picture";
  WriteOverlayRecord(picture.kindData, OverlayRecordDesc());
  TextureOverlayRecordDesc pictureRecord;
  pictureRecord.uMax = 2.0f;
  WriteTextureOverlayRecord(picture.kindData, pictureRecord);
  WsNode gauge = picture;
  gauge.name = "Gauge";
  gauge.className = "CFWorldNodePieChartOverlay";
  WsNode frame;
  frame.keyword = "textureboxoverlay";
  frame.name = "Frame";
  WriteOverlayRecord(frame.kindData, OverlayRecordDesc());
  WriteTextureBoxOverlayRecord(frame.kindData, TextureBoxOverlayRecordDesc());
  WsNode pickup;
  pickup.keyword = "meshoverlay";
  pickup.name = "Pickup";
  WriteOverlayRecord(pickup.kindData, OverlayRecordDesc());
  MeshOverlayRecordDesc pickupRecord;
  pickupRecord.queueLength = 2;
  pickupRecord.lods = {{"pickup", 0.0f}, {"<nomesh>", 30.0f}};
  WriteMeshOverlayRecord(pickup.kindData, pickupRecord);
  panel.children = {icon, score, picture, gauge, frame, pickup};
  hud.children = {panel};
  WsNode sign = hud;
  sign.name = "Sign";
  sign.kindData = WorldScript();
  OverlaySetRecordDesc signSet;
  signSet.mode = 2;
  WriteOverlaySetRecord(sign.kindData, signSet);
  WsNode sky;
  sky.keyword = "skybox";
  sky.name = "Sky";
  SkyBoxRecordDesc skyRecord;
  skyRecord.rotationTime = 120.0f;
  skyRecord.sun = skyRecord.glare = skyRecord.lensFlare = skyRecord.autoBearing = 1;
  for (uint32_t& t : skyRecord.textureCRCs) t = 0x5C1E5C1Eu;
  skyRecord.sunCRC = 0x50505050u;
  WriteSkyBoxRecord(sky.kindData, skyRecord);
  w.sectors[0].nodes.push_back(hud);
  w.sectors[0].nodes.push_back(sign);
  WsNode title;
  title.keyword = "splash";
  title.name = "Title";
  SplashRecordDesc titleRecord;
  titleRecord.splashCRC = 0x71713131u;
  WriteSplashRecord(title.kindData, titleRecord);
  w.world.sprites = w.world.spriteEntries = 2;
  w.world.spriteBatches = 1;
  WsSpriteBatch glows;
  glows.textureCRC = 0x61616161u;
  glows.alphaBlendMode = 4;
  glows.sprites.resize(2);
  glows.sprites[1].position[0] = 10.0f;
  w.sectors[0].batches = {glows};
  w.sectors[0].nodes.push_back(sky);
  w.sectors[0].nodes.push_back(title);
  return w;
}

// Props with levels of detail, a lightmap split, a shadow, collision and a private rig, lit by a light
// of each type, and a light matrix.
WsWorld LitWorld() {
  WsWorld w = SmallWorld();
  WsSector& main = w.sectors[0];
  WsNode wall;
  wall.keyword = "prop";
  wall.name = "Wall";
  PropRecordDesc walls;
  walls.lightmapSplit = 1;
  walls.hasMaxDistance = 1;
  walls.maxDistance = 80.0f;
  walls.lods = {{"wall.lmp", 0.0f}, {"<nomesh>", 10.0f}, {"wall_lo.lmp", 40.0f}};
  walls.castStencilShadow = 1;
  walls.isDynamicLit = 1;
  walls.overrideWorldLighting = 1;
  walls.maxLights = 2;
  walls.collision = "<merged>";
  WritePropRecord(wall.kindData, walls);
  WsNode crate = wall;
  crate.name = "Crate";
  crate.kindData = WorldScript();
  PropRecordDesc crates;
  crates.useAnimTree = 1;
  crates.animQueueLength = 2;
  crates.lods = {{"crate", 0.0f}};
  crates.animation = "crate_anims";
  crates.defaultAnimCRC = 0x12345678u;
  crates.shadow = "crate_shadow";
  crates.castStencilShadow = 1;
  crates.collision = "crate_coll";
  WritePropRecord(crate.kindData, crates);
  main.nodes.push_back(wall);
  main.nodes.push_back(crate);
  const float ranges[3][2] = {{5, 15}, {0, 0.1f}, {0.2f, 1.0f}};
  for (int type = 1; type <= 3; ++type) {
    WsNode light;
    light.keyword = "dynamic_light";
    light.name = "Light" + std::to_string(type);
    LightRecordDesc d;
    d.lightType = type;
    d.colour[1] = 200, d.colour[2] = 40;
    d.areaOfEffectCRC = type == 3 ? bkStringLwrCRC("Crate", 0) : 0;
    d.minRange = ranges[type - 1][0], d.maxRange = ranges[type - 1][1];
    d.attenuation = ranges[type - 1][1], d.coneAngle = ranges[type - 1][0];
    WriteLightRecord(light.kindData, d);
    main.nodes.push_back(light);
  }
  WsNode matrix;
  matrix.keyword = "light_matrix";
  matrix.name = "Glow";
  const float box[6] = {-10, -10, -10, 10, 10, 10};
  WriteLightMatrixRecord(matrix.kindData, 2, box);
  main.nodes.push_back(matrix);
  return w;
}

// A particle system, a bolt and sparks, each with its own tuning.
WsWorld EffectsWorld(const WsParticleSystemValues& p, const WsElectricityValues& e, const WsSparkValues& s,
                     const WsSingleTrailValues& t) {
  WsWorld w = SmallWorld();
  const struct {
    const char* name;
    const char* className;
    const char* tuning;
    WorldScript values;
  } kinds[] = {
      {"Smoke", "CFWorldNodeParticleSystem", "DefaultParticleSystem", ParticleSystemValues(p)},
      {"Bolt", "CFWorldNodeElectricityEffect", "DefaultSingleElectricityEffect", ElectricityValues(e)},
      {"Sparks", "CFWorldNodeSparkEffect", "DefaultSparkEffect", SparkValues(s)},
      {"Tails", "CFWorldNodeTrailParticleSystem", "DefaultTrailParticleSystem", TrailParticleSystemValues({p, 0.5f, 0.2f, 0, 0})},
      {"Ribbon", "CFWorldNodeSingleTrailEffect", "DefaultSingleTrailEffect", SingleTrailValues(t)},
  };
  for (const auto& k : kinds) {
    WsNode n;
    n.keyword = "effect";
    n.name = k.name;
    n.className = k.className;
    n.entityClass.none = false;
    n.entityClass.name = k.tuning;
    n.entityClass.kind = 1;
    n.entityClass.values = k.values;
    EffectRecordDesc d;
    d.neverEnding = 1;
    WriteEffectRecord(n.kindData, d);
    w.sectors[0].nodes.push_back(n);
  }
  return w;
}

// A conversation: its data table of two speaker rows, the level's standard speaker rows and a table
// of per-line overrides with an action list, beside the small world's nodes.
WsWorld ConversationWorld() {
  WsWorld w = SmallWorld();
  auto table = [](const char* name, const std::vector<EntityClassRecordDesc>& rows) {
    WsNode n;
    n.keyword = "datatable";
    n.name = name;
    WriteDataTableRecord(n.kindData, rows);
    return n;
  };
  SpeakerRowDesc ann, bob;
  ann.speakerCRC = StringLwrCRC("chair");
  ann.settings.speakerType = 3;
  ann.settings.prefix = "ann";
  bob.settings.speakerType = 10;
  SpeakerSettingsDesc standard;
  standard.speakerType = 3;
  OverrideRowDesc line;
  line.speechCRC = 0x1234;
  line.cameraType = 2;
  line.actions = {WsActionEntry("ShowHUDObjective").Set("hudObjective", {4}).Set("show", {1})};
  ConversationDesc talk;
  talk.baseLineCRC = 0x5678;
  talk.overrideCRC = StringLwrCRC("Overrides");
  talk.postActions = line.actions;
  WsNode conversation = table("Talk", {SpeakerRowClass(SpeakerRowValues(ann)), SpeakerRowClass(SpeakerRowValues(bob))});
  conversation.className = "CConversation";
  conversation.entityClass = ConversationClass(ConversationValues(talk));
  w.sectors[0].nodes.push_back(conversation);
  w.sectors[0].nodes.push_back(
      table("Standard Speaker Settings", {StandardSpeakerClass(StandardSpeakerValues(standard))}));
  w.sectors[0].nodes.push_back(table("Overrides", {OverrideRowClass(OverrideRowValues(line))}));
  return w;
}

/// A HUD set of the class over the small world: its string, texture and pointer overlays below it,
/// every node reference of its record naming one of them.
WsWorld HudClassWorld(HudClass kind) {
  WsWorld w = SmallWorld();
  WsNode set;
  set.keyword = "overlayset";
  set.name = "Widget";
  set.className = HudNodeClassName(kind);
  WriteOverlaySetRecord(set.kindData, OverlaySetRecordDesc());
  WsNode text;
  text.keyword = "stringoverlay";
  text.name = "Text";
  WriteOverlayRecord(text.kindData, OverlayRecordDesc());
  StringOverlayRecordDesc textRecord;
  textRecord.preallocate = 1;
  textRecord.maxStringLength = 16;
  WriteStringOverlayRecord(text.kindData, textRecord);
  WsNode second = text;
  second.name = "Second";
  WsNode bar;
  bar.keyword = "textureoverlay";
  bar.name = "Bar";
  WriteOverlayRecord(bar.kindData, OverlayRecordDesc());
  WriteTextureOverlayRecord(bar.kindData, TextureOverlayRecordDesc());
  WsNode knob = bar;
  knob.name = "Knob";
  set.children = {text, second, bar, knob};
  const uint32_t t = StringLwrCRC("Text"), s2 = StringLwrCRC("Second"), b = StringLwrCRC("Bar"),
                 k = StringLwrCRC("Knob");
  HudSetDesc d;
  d.variableType = kind == HudClass::Info ? 70 : 7;
  d.appearMethod = 1;
  d.appearTime = 0.5f;
  d.hasHighlight = 1;
  d.highlightTextureCRC = k;
  d.overlayStringCRC = t;
  d.bitfieldSwitch = kind == HudClass::Switch;
  d.bitCheck = kind == HudClass::Switch ? 40 : 3;  // past the word: reads as off
  WorldScript own;
  HudStringDesc string;
  string.stringOverlayCRC = t;
  string.stringConversionType = 1;
  HudSwitchDesc sw;
  sw.switchType = 2;
  sw.onNodeCRC = b, sw.offNodeCRC = k, sw.highlightCRC = t, sw.scaleItems = 1;
  switch (kind) {
    case HudClass::Gauge: own = HudGaugeValues(k, 0.0f, 270.0f); break;
    case HudClass::Slider: own = HudSliderValues(b, k, 1, 0, 1); break;
    case HudClass::String: own = HudStringValues(string); break;
    case HudClass::DualString: own = HudStringValues(string).Append(HudDualStringValues(27, 0.5f)); break;
    case HudClass::HudString: own = HudStringValues(string).Append(HudObjectiveValues(16, 1)); break;
    case HudClass::Switch: own = HudSwitchValues(sw); break;
    case HudClass::Texture: own = HudTextureValues(b, k, 0.75f, 0x5F5F5F5Fu, 1); break;
    case HudClass::GiantProgress: own = HudGiantProgressValues(b, StringLwrCRC("Prop1"), k, 0, s2); break;
    case HudClass::Info: own = HudInfoValues(t, 7.5f); break;
    case HudClass::ColonTimer: own = HudColonTimerValues(t, s2, 1); break;
    case HudClass::Counter: {
      HudCounterDesc counter;
      counter.style = 2;
      counter.counterType = 1;
      own = HudTextureValues(b, 0, 0.75f, 0, 0).Append(HudCounterValues(counter));
      break;
    }
    case HudClass::ZPickup: own = HudStringValues(string).Append(HudZPickupValues(b, s2)); break;
    case HudClass::Set: break;
  }
  set.entityClass = HudClassRecord(kind, d, own);
  w.sectors[0].nodes.push_back(set);
  return w;
}

}  // namespace

void QfFuzzSetUp() {
  bInitTimer();
  if (!bdOpenDisplay(640, 512, 32, 32, 4)) qffuzz::Fail("the display does not open");
  frClearEntityClassDescriptors();
  frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTPARTICLESYSTEM, "DefaultParticleSystem",
                             EntityClassFactory_DefaultParticleSystem);
  frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT, "DefaultSingleElectricityEffect",
                             EntityClassFactory_DefaultSingleElectricityEffect);
  frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSPARKEFFECT, "DefaultSparkEffect", EntityClassFactory_DefaultSparkEffect);
  frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTTRAILPARTICLESYSTEM, "DefaultTrailParticleSystem",
                             EntityClassFactory_DefaultTrailParticleSystem);
  frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSINGLETRAILEFFECT, "DefaultSingleTrailEffect",
                             EntityClassFactory_DefaultSingleTrailEffect);
  GameAddEntityClassDescriptors();
  // The HUD's node classes by name.
  for (const TGameNodeRegistration& r : g_gameNodeRegistrations)
    if (!strncmp(r.className, "COverlayVariable", 16) || !strcmp(r.className, "COverlayColonAlignedTimer"))
      frRegisterNodeFactory(r.className, r.factory);
  // The captions, super-novas, teleports and flashes, their classes and their node classes.
  for (const TGameNodeRegistration& r : g_gameNodeRegistrations)
    for (const char* burst : {"CTextEffect", "CSuperNovaEffect", "CTeleportEffect", "CFlashEffect"})
      if (!strcmp(r.className, burst)) frRegisterNodeFactory(r.className, r.factory);
  // The engine's node classes by name (the effect kinds among them), and the class tables.
  frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  if (!fGlobalEntityClasses[EFENTITYCLASSID_DEFAULTPARTICLESYSTEM]) qffuzz::Fail("the entity class tables do not start");
}

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  for (bool binary : {false, true}) {
    const std::string form = binary ? "_binary" : "_text";
    seeds.Add("small" + form, Form(SmallWorld(), binary));
    seeds.Add("rooms" + form, Form(RoomsWorld(), binary));
    seeds.Add("hud" + form, Form(HudWorld(), binary));
    seeds.Add("lit" + form, Form(LitWorld(), binary));
    // The screen effects' level: a screen blur's and a heat haze's records, the bloom and blur actions.
    seeds.Add("screenfx" + form, Form(qftools::SampleScreenFxWorld(), binary));
    // The effects' level: particle and trail particle records, the effect-tree switching actions.
    seeds.Add("effects" + form, Form(qftools::SampleEffectsWorld(), binary));
    // A caption, a super-nova, a teleport and a flash, each with its own record, started at load.
    WsWorld bursts = SmallWorld();
    const std::pair<const char*, qftools::BurstClass> burstKinds[] = {{"CTextEffect", qftools::BurstClass::Text},
                                                                 {"CSuperNovaEffect", qftools::BurstClass::SuperNova},
                                                                 {"CTeleportEffect", qftools::BurstClass::Teleport},
                                                                 {"CFlashEffect", qftools::BurstClass::Flash}};
    for (const auto& k : burstKinds) {
      WsNode n;
      n.keyword = "effect";
      n.name = k.first;
      n.className = k.first;
      n.entityClass = qftools::BurstEffectClass(
          k.second, qftools::BurstEffectValues(k.second, {{"string", {0, 0x1234}}, {"stable", {1}}, {"particle1.useThisParticle", {1}},
                                                           {"particle1.behaviour1.duration", {0.5}}, {"explosion", {1}}}));
      EffectRecordDesc effect;
      effect.neverEnding = 1;
      WriteEffectRecord(n.kindData, effect);
      bursts.sectors[0].nodes.push_back(n);
    }
    seeds.Add("bursts" + form, Form(bursts, binary));
    // Each of the four with a record it must refuse (a refused record ends the world's load, so one a
    // seed): values out of range or a token of no number, and a record cut short.
    const qftools::BurstFieldValues bad[] = {{{"style", {9}}, {"textStyle", {40}}, {"width", {NAN}}},
                                             {{"type", {7}}, {"numSpokes", {-3}}, {"rotationType", {5}}},
                                             {{"texture", {0, 9}}, {"radius", {NAN}}},
                                             {{"blendMode", {30}}, {"particle1.tpageFrame", {-2}}}};
    for (size_t i = 0; i < 4; ++i)
      for (int cut = 0; cut < 2; ++cut) {
        WsWorld badBursts = SmallWorld();
        WsNode n;
        n.keyword = "effect";
        n.name = burstKinds[i].first;
        n.className = burstKinds[i].first;
        n.entityClass = qftools::BurstEffectClass(
            burstKinds[i].second, cut ? qftools::BurstEffectValues(burstKinds[i].second, {}, 3)
                                      : qftools::BurstEffectValues(burstKinds[i].second, bad[i]));
        WriteEffectRecord(n.kindData, EffectRecordDesc());
        badBursts.sectors[0].nodes.push_back(n);
        seeds.Add(std::string("bursts_") + (cut ? "cut_" : "bad_") + burstKinds[i].first + form, Form(badBursts, binary));
      }
    WsWorld empty;
    WsSector only;
    only.name = "World";
    empty.sectors = {only};
    seeds.Add("empty" + form, Form(empty, binary));
    WsWorld old = SmallWorld();
    old.version = 123;
    seeds.Add("old" + form, Form(old, binary));
    // A node running an action list with a nested list.
    WsWorld acting = SmallWorld();
    NodeRecordDesc& chair = acting.sectors[0].nodes[0].children[1].record;
    chair.actionListEnabled = 1;
    chair.actionCount = 2;
    WsActionEntry show("faShowNode");
    show.Set("nodeName", {(double)WsActionKey("lamp")}).Set("visible", {1});
    WsActionEntry countdown("PerformCountdown");
    countdown.List("completionActions", {show});
    WriteActionList(chair.actions, {show, countdown});
    seeds.Add("actions" + form, Form(acting, binary));
    // Two linked navigation meshes (a route is searched across them after the load), one with a
    // triangle.
    WsWorld meshes = SmallWorld();
    NavMeshRecordDesc a = NavMeshGrid(2, 1, 10), b = NavMeshGrid(2, 1, 10);
    a.links = {{NavGridEdge(2, 1, 1, 0, 2), 0, bkStringLwrCRC("MeshB", 0)}};
    b.links = {{NavGridEdge(2, 1, 0, 0, 0), 1, bkStringLwrCRC("MeshA", 0)}};
    NavZoneDesc tri;
    tri.corners = {0, 4, 1};
    tri.sideGroups = {{}, {}, {}};
    b.triangles = {tri};
    WsNode meshA, meshB;
    meshA.keyword = meshB.keyword = "navmesh";
    meshA.name = "MeshA";
    meshB.name = "MeshB";
    meshB.record.placement.position[0] = 20.0f;
    WriteNavMeshRecord(meshA.kindData, a);
    WriteNavMeshRecord(meshB.kindData, b);
    meshes.sectors[0].nodes.push_back(meshA);
    meshes.sectors[0].nodes.push_back(meshB);
    seeds.Add("navmeshes" + form, Form(meshes, binary));
    // A condition node with nested operators, lists and a dependency, and a controller node.
    WsWorld ruled = SmallWorld();
    WsNode rule;
    rule.keyword = "condition";
    rule.name = "Rule";
    ConditionRecordDesc cond;
    cond.execSchedule = 1;
    cond.interval = 2;
    cond.fireType = 2;
    cond.nTimes = 2;
    cond.nTimesDelay = 3;
    WsOperator inner;
    inner.operatorType = 4;
    inner.num = 1;
    inner.operands = {WsCondition("ffNodeExists", 2), WsCondition("nosuchcondition")};
    cond.expression.operatorType = 1;
    cond.expression.operands = {WsNested(inner, 1), WsCondition("ffNodeExists")};
    cond.thenActions = {show};
    cond.elseActions = {show};
    cond.dependencies = {{WsActionKey("lamp"), 1}};
    WriteConditionRecord(rule.kindData, cond);
    WsNode pad;
    pad.keyword = "controller";
    pad.name = "Pad";
    ControllerRecordDesc ctl;
    WsControllerChannel jump;
    jump.name = "Jump";
    jump.repeat = 1;
    jump.initRepeatDelay = 0.25f;
    jump.bindings = {{223, 0, 1, 0}, {249, 0, 1, 0}};
    ctl.channels = {jump};
    ctl.stick[0][0] = 1;
    WriteControllerRecord(pad.kindData, ctl);
    ruled.sectors[1].nodes.push_back(rule);
    ruled.sectors[1].nodes.push_back(pad);
    seeds.Add("conditions" + form, Form(ruled, binary));
    // Groups of triggers, a data table and a cell array.
    WsWorld kinds = SmallWorld();
    WsNode box, group, table, grid;
    box.keyword = "trigger_box";
    box.name = "Box";
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    WriteTriggerBoxRecord(box.kindData, lo, hi);
    group.keyword = "group";
    group.name = "Zones";
    WriteGroupRecord(group.kindData, 4, {WsActionKey("box"), WsActionKey("zone")});
    table.keyword = "datatable";
    table.name = "Table";
    EntityClassRecordDesc none;
    none.none = true;
    WriteDataTableRecord(table.kindData, {none, none});
    grid.keyword = "cellarray";
    grid.name = "Grid";
    CellArrayRecordDesc cells;
    cells.uCellMin = -1;
    cells.uCellMax = 1;
    cells.cells.resize(3);
    WriteCellArrayRecord(grid.kindData, cells);
    kinds.sectors[1].nodes.insert(kinds.sectors[1].nodes.end(), {box, group, table, grid});
    seeds.Add("kinds" + form, Form(kinds, binary));
    // A sound emitter of each positional type and audio-stream emitters sharing one stream.
    WsWorld sounding = SmallWorld();
    for (int type = 0; type < 5; ++type) {
      WsNode emitter;
      emitter.keyword = "sound_emitter";
      emitter.name = "Hum" + std::to_string(type);
      SoundEmitterRecordDesc d;
      d.positionalType = type;
      d.repeatCount = type - 1;
      WriteSoundEmitterRecord(emitter.kindData, d);
      sounding.sectors[0].nodes.push_back(emitter);
    }
    for (int i = 0; i < 2; ++i) {
      WsNode stream;
      stream.keyword = "audiostream_emitter";
      stream.name = "Falls" + std::to_string(i);
      AudioStreamEmitterRecordDesc d;
      d.subStream = i * 3;
      d.shareStream = i == 0, d.findSharedStream = i == 1;
      WriteAudioStreamEmitterRecord(stream.kindData, d);
      sounding.sectors[0].nodes.push_back(stream);
    }
    seeds.Add("emitters" + form, Form(sounding, binary));
    // The game's script actions and conditions: a prop's list of game actions (strings, vectors,
    // colours, asset attributes, a nested list, enumerations out of their range) and a condition
    // node testing game conditions.
    WsWorld game = SmallWorld();
    NodeRecordDesc& lamp = game.sectors[0].nodes[0].children[0].record;
    lamp.actionListEnabled = 1;
    WsActionEntry transition("PrepareWorldTransition");
    transition.Text("transitionWorld", "trans_world").Text("nextWorld", "level2").Set("transitionType", {77});
    WsActionEntry move("Grant New Move");
    move.Set("move", {40}).Set("enable", {1}).Set("effectToAttach", {(double)WsActionKey("chair")});
    WsActionEntry holds("SetHoldStates");
    holds.Set("gameObjects", {1}).Set("player", {9}).Set("enemies", {2});
    WsActionEntry talk("Start Simple Conversation");
    talk.Set("baseLine", {0x1234, 0x5678}).Set("speaker", {(double)WsActionKey("chair")}).Set("subtitleColour", {255, 128, 0, 255});
    WsActionEntry bloom("Add New Bloom");
    bloom.Set("sustainTime", {-1}).Set("bloomThreshold", {10, 20, 30, 40}).Set("width", {640});
    WsActionEntry boing("StartBoingEffect");
    boing.Set("gameObject", {(double)WsActionKey("chair")}).Set("scaleY", {1}).Set("targetYScale", {100});
    WsActionEntry plane("MoveNodeToPlane");
    plane.Set("node", {(double)WsActionKey("chair")}).Set("vector", {0, 1, 0}).Set("temp", {255});
    WsActionEntry packages("SetAudioPackages");
    packages.Text("package1", "forest").Text("package6", std::string(40, 'x'));
    WsActionEntry countdownGame("PerformCountdown");
    countdownGame.List("completionActions", {move, holds});
    WsActionEntry music("PlayMusicStream");
    music.Set("track", {0x7A}).Set("subStreamVolume1", {255}).Set("subStreamVolume4", {128});
    WsActionEntry wobble("DistanceScaledCameraWobble");
    wobble.Set("nodeA", {(double)WsActionKey("lamp")}).Set("nodeB", {(double)WsActionKey("chair")}).Set("maximumEffectDistance", {50});
    // A transition record whose names fill their whole fields and whose type is negative, and the
    // level's end through it.
    WsActionEntry fullNames("PrepareWorldTransition");
    fullNames.Text("transitionWorld", std::string(64, 't')).Text("nextWorld", std::string(64, 'n')).Set("transitionType", {-1});
    WsActionEntry toNext("TransitionToNextWorld");
    toNext.Set("saveGame", {2});
    WriteActionList(lamp.actions, {transition, move, holds, talk, bloom, boing, plane, packages, countdownGame, music, wobble,
                                   fullNames, toNext});
    lamp.actionCount = 13;
    WsNode gameRule;
    gameRule.keyword = "condition";
    gameRule.name = "GameRule";
    ConditionRecordDesc gameCond;
    WsOperand pickups = WsCondition("CollectedNPickupsOfType");
    pickups.values["pickupType"].numbers = {99};
    pickups.values["numberCollected"].numbers = {3};
    WsOperand lap = WsCondition("CompareLapNumber");
    lap.values["compareType"].numbers = {9};
    lap.values["lapNumber"].numbers = {70000};
    WsOperand defeated = WsCondition("IsGroupDefeated");
    defeated.values["group"].numbers = {(double)WsActionKey("lamp")};
    WsOperand faded = WsCondition("Is Screen Faded");
    faded.values["fadedOut"].numbers = {1};
    gameCond.expression.operatorType = 1;
    gameCond.expression.operands = {pickups, lap, defeated, faded};
    gameCond.thenActions = {move};
    WriteConditionRecord(gameRule.kindData, gameCond);
    game.sectors[1].nodes.push_back(gameRule);
    seeds.Add("gamescript" + form, Form(game, binary));
    // A simulation node in the world sector and one in the second sector.
    WsWorld physics = SmallWorld();
    WsNode simulation;
    simulation.keyword = "simulation";
    simulation.name = "Physics";
    WriteSimulationRecord(simulation.kindData, SimulationRecordDesc());
    physics.sectors[0].nodes.push_back(simulation);
    SimulationRecordDesc tight;
    tight.noCollisionRows = tight.noJointRows = 1;
    tight.lowestFrameRate = 0;
    simulation.name = "EastPhysics";
    simulation.kindData = WorldScript();
    WriteSimulationRecord(simulation.kindData, tight);
    // Collision nodes under the first simulation: a group of five members, divided two by two.
    WsNode collisionGroup;
    collisionGroup.keyword = "collision_node";
    collisionGroup.name = "Group";
    CollisionNodeRecordDesc grouping;
    grouping.autoBounds = 1;
    grouping.branchesPerLevel = 2;
    WriteCollisionNodeRecord(collisionGroup.kindData, grouping);
    WsNode member = collisionGroup;
    member.kindData = WorldScript();
    WriteCollisionNodeRecord(member.kindData, CollisionNodeRecordDesc());
    for (int i = 0; i < 5; ++i) {
      member.name = "Member" + std::to_string(i);
      member.record.placement.position[0] = (float)(i * 3);
      collisionGroup.children.push_back(member);
    }
    physics.sectors[0].nodes.back().children.push_back(collisionGroup);
    physics.sectors[1].nodes.push_back(simulation);
    seeds.Add("physics" + form, Form(physics, binary));
    // Under the simulation: a static plane, a falling box and a second box on a hinge to it.
    physics.sectors[0].nodes.back().children = PhysicsSceneNodes();
    seeds.Add("bodies" + form, Form(physics, binary));
    // Beside them: a tank of fluid and a rag doll waiting for its simulation data.
    auto systemNode = [](const char* name, const char* className, const WorldScript& own) {
      WsNode n;
      n.keyword = "simulation_object";
      n.name = name;
      SimObjectRecordDesc d;
      d.type = 1;
      d.entityClass.none = false;
      d.entityClass.name = className;
      d.entityClass.kind = 1;
      WriteSimSystemValues(d.entityClass.values, SimSystemValues());
      d.entityClass.values.Append(own);
      d.dataName = std::string(className) == "SimSystemRagDoll" ? "ragdoll" : "<nomesh>";
      WriteSimObjectRecord(n.kindData, d);
      return n;
    };
    WorldScript tank;
    FluidValues water;
    water.level = 1;
    WriteFluidValues(tank, water);
    tank.Float(8).Float(4).Float(8).Int(0).Int(0);
    WorldScript torso;
    torso.Float(0.2f).Float(0.3f).Float(0).Float(0.1f).Float(0);
    physics.sectors[0].nodes.back().children.push_back(systemNode("Tank", "SimSystemBuoyancyBox", tank));
    physics.sectors[0].nodes.back().children.push_back(systemNode("Doll", "SimSystemRagDoll", torso));
    seeds.Add("systems" + form, Form(physics, binary));
    // The effect kinds, with usable tuning and with values they must refuse or bring into range.
    WsParticleSystemValues p;
    p.noofParticles = 4;
    WsElectricityValues e;
    e.numberOfSegments = 4;
    WsSparkValues sp;
    sp.noofSparks = 3;
    WsSingleTrailValues tr;
    seeds.Add("effects" + form, Form(EffectsWorld(p, e, sp, tr), binary));
    p.releaseTime = 0.0f, p.textureFrames = 3;
    e.numberOfSegments = 1;
    sp.sparkLength = 200, sp.releaseTime = 0.0f;
    tr.trailSectionTime = 0.0f;
    seeds.Add("effects_bad_tuning" + form, Form(EffectsWorld(p, e, sp, tr), binary));
    // Decal systems, one usable and one whose counts must be capped.
    WsWorld decals = SmallWorld();
    WsNode marks;
    marks.keyword = "decalsystem";
    marks.name = "Marks";
    WriteDecalSystemRecord(marks.kindData, DecalSystemRecordDesc());
    WsNode huge = marks;
    huge.name = "Huge";
    huge.kindData = WorldScript();
    DecalSystemRecordDesc capped;
    capped.maxVerts = 40000, capped.minVertsPerDecal = 0, capped.updatesPerSecond = 0;
    WriteDecalSystemRecord(huge.kindData, capped);
    decals.sectors[0].nodes.push_back(marks);
    decals.sectors[0].nodes.push_back(huge);
    seeds.Add("decals" + form, Form(decals, binary));
    seeds.Add("conversation" + form, Form(ConversationWorld(), binary));
    // A conversation whose record gives the shared class new values, with an action list the world
    // must give back when it goes.
    WsWorld shared = SmallWorld();
    ConversationDesc sharedTalk;
    sharedTalk.postActions = {WsActionEntry("ShowHUDObjective").Set("hudObjective", {4}).Set("show", {1})};
    WsNode conversation;
    conversation.keyword = "datatable";
    conversation.name = "Talk";
    conversation.className = "CConversation";
    conversation.entityClass = ConversationClass(ConversationValues(sharedTalk));
    conversation.entityClass.kind = 2;
    WriteDataTableRecord(conversation.kindData, {});
    shared.sectors[0].nodes.push_back(conversation);
    seeds.Add("conversation_shared" + form, Form(shared, binary));
    // The level's settings on its world sector: its music, its own speech and their table.
    WsWorld settled = SmallWorld();
    WorldSectorDesc level;
    level.musicGroup = "m_level";
    level.levelMusic = 0x1234;
    level.worldSpeechTable = {StringLwrCRC("speech"), 1};
    level.hasOwnSpeechData = 1;
    level.speechGroup = 2;
    settled.sectors[0].entityClass = WorldSectorClass(WorldSectorValues(level));
    seeds.Add("worldsector" + form, Form(settled, binary));
    // A seed per HUD class.
    for (int i = 0; i < kHudClassCount; ++i)
      seeds.Add(std::string("hud_") + HudNodeClassName((HudClass)i) + form, Form(HudClassWorld((HudClass)i), binary));
    // The same settings with an empty music group: "" in text is an empty token, not the record's end
    // (the text form was once refused).
    level.musicGroup = "";
    settled.sectors[0].entityClass = WorldSectorClass(WorldSectorValues(level));
    seeds.Add(binary ? "empty_string_binary" : "fault_empty_string_text", Form(settled, binary));
  }
  // The sample disc's worlds, each in both forms.
  const std::pair<const char*, WsWorld (*)()> samples[] = {
      {"scriptworld", SampleScriptedWorld}, {"physicsworld", SamplePhysicsWorld}, {"audioworld", SampleAudioWorld},
      {"pausemenu", SamplePauseMenuWorld},  {"levela", SampleLevelAWorld},        {"levelstart", SampleLevelStartWorld},
      // The front end's bubble menus, the levels and mini-game worlds of the sections.
      {"frontend", SampleFrontEndWorld},    {"transition", SampleFrontEndTransitionWorld},
      {"grime", SampleGrimeWorld},          {"rooftop", SampleRoofTopWorld},      {"shots", SampleShotsWorld},
      {"train", SampleTrainWorld},          {"turrets", SampleTurretsWorld},      {"junk", SampleJunkWorld},
      {"sneaky", SampleSneakyWorld},        {"wakey", SampleWakeyWorld},          {"flyers", SampleFlyersWorld}};
  for (const auto& [name, make] : samples)
    for (bool binary : {false, true}) seeds.Add(std::string("sample_") + name + (binary ? "_binary" : "_text"), Form(make(), binary));
}

namespace {

/// The script through one world mode: loaded frame by frame until the load ends or a bound of frames
/// passes, then, once loaded, run for some frames; a route planned on its first navigation mesh.
void LoadAndRun(const std::vector<unsigned char>& bytes, bool game) {
  // A mode stack of its own, the world its current mode, as actions that push modes or ask for the
  // current world expect; whatever the script pushed goes with it.
  feModeStack = new ("File", 0, 0x100D) CFModeStack();
  CFMode_World* world = game ? new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0)
                             : new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
  feModeStack->currentMode = world;
  world->SetWorld("testworld", "lv", nullptr);
  world->fCreateAttachmentPool();
  world->vwtResource = new ("File", 0, 0x1001) CFDataResource(0, "testworld.vwtm");
  world->vwtResource->dataPtr = (char*)bytes.data();
  world->vwtResource->dataLength = (int)bytes.size();
  world->vwtResource->clientFlags.inMemory = 1;
  for (int frames = 0; frames < 400; ++frames) {
    const int s = world->parseStatus;
    if (s == EFPARSESTATUS_SUCCESS || s == EFPARSESTATUS_DUBIOUS || s == EFPARSESTATUS_FAILED) break;
    world->Update();
  }
  qffuzz::Touch((size_t)world->noofSectors);
  const int s = world->parseStatus;
  if (s == EFPARSESTATUS_SUCCESS || s == EFPARSESTATUS_DUBIOUS)
    for (int frames = 0; frames < 8; ++frames) world->Update();
  // A route over the first navigation mesh's finder, from one end of the sample meshes to the other.
  if (world->parseStatus == EFPARSESTATUS_SUCCESS && world->worldSector)
    if (CFWorldNode* n = world->worldSector->firstNodeOfType[EFWORLDNODETYPE_AI])
      if (auto* mesh = dynamic_cast<CFWorldNodeNavMesh*>(n))
        if (_CFNavMeshRouteFinder* finder = mesh->assignedRouteFinder) {
          const float start[3] = {5, 0, 5}, target[3] = {35, 0, 5};
          finder->Reset(start, target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
          if (CFWorldNodeNavMesh::SearchRoute(finder, 5000) == 1)
            if (_TFNavMeshRoute* route = finder->InitRoute(8)) {
              finder->GetRoute(route);
              qffuzz::Touch((size_t)route->noofPoints);
              bkHeapFree(route);
            }
        }
  feModeStack->currentMode = nullptr;
  delete world;
  delete feModeStack;
  feModeStack = nullptr;
  g_globalData = CGlobalData();
}

}  // namespace

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return;
  const std::vector<unsigned char> bytes(data, data + size);
  LoadAndRun(bytes, false);
  LoadAndRun(bytes, true);
}
