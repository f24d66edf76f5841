// The thunderstorm's sample world (see sampleLevelStorm.h).
#include "sampleLevelStorm.h"

#include <map>

#include "sampleLevelWorlds.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

double Name(const char* name) { return (double)StringLwrCRC(name); }
/// A texture of the level's package, loaded with it.
std::vector<double> LevelAsset(const char* name) { return {Name(name), 4}; }  // EFDEPLOYLOCATION_DONT

/// A prop showing the box actor (a unit cube) scaled to (sx, sy, sz), lit by the level's lights.
WsNode BoxProp(const char* name, const char* actor, float x, float y, float z, float sx, float sy, float sz) {
  WsNode n = SamplePlacedNode("prop", name, x, y, z);
  n.record.placement.scale[0] = sx, n.record.placement.scale[1] = sy, n.record.placement.scale[2] = sz;
  PropRecordDesc prop;
  prop.lods = {{actor, 0.0f}};
  prop.isDynamicLit = 1;
  WritePropRecord(n.kindData, prop);
  return n;
}

/// The camera at eye height in front of the scene, looking along +z, active at once.
WsNode StormEye() {
  WsNode eye = SamplePlacedNode("camera", "StormEye", 0, 170, -500);
  WriteCameraRecord(eye.kindData, 1.0f, 10.0f, 20000.0f);
  GiveActions(eye, {SampleTimedEntry("faSetActiveCamera", 0).Set("cameraNode", {Name("StormEye")}).Set("viewportNumber", {0})});
  return eye;
}

/// The storm's light, pointing down and ahead; the big flashes turn it towards themselves.
WsNode StormLight() {
  WsNode light = SamplePlacedNode("dynamic_light", "StormLight", 0, 800, 0);
  light.record.isStatic = 0;
  light.record.placement.orientation[0] = 0.5f;  // tipped down a third of a turn about x
  light.record.placement.orientation[3] = 0.8660254f;
  LightRecordDesc directional;
  directional.colour[0] = 70, directional.colour[1] = 70, directional.colour[2] = 100;
  directional.lightType = 1;
  directional.minRange = 0, directional.maxRange = 100000;
  light.advanced.lightGroups = 1;
  WriteLightRecord(light.kindData, directional);
  return light;
}

/// The lightning sky: a flash every 1.2 to 2 s, every one of them big (five times the class's sizes,
/// so that one in front fills much of the sky), with calm between them when the level has its own
/// lighting back.
WsNode Sky() {
  std::map<std::string, WsFieldValue> v;
  v["innerFlashColour"].numbers = {17, 17, 85, 127};
  v["fullSkyFlashColour"].numbers = {18, 0, 118, 255};
  v["landscapeDarkenColour"].numbers = {162, 162, 162, 255};
  v["landscapeFlashColour"].numbers = {25, 25, 60, 255};
  v["minInterval"].numbers = {1.2};
  v["maxInterval"].numbers = {2.0};
  v["minElevationDegrees"].numbers = {12.857140};
  v["maxElevationDegrees"].numbers = {60};
  v["maxFlashes"].numbers = {20};
  v["texture"].numbers = LevelAsset("fx_puff");
  v["directionalLight"].numbers = {Name("StormLight")};
  v["bigFlashChance"].numbers = {1};
  return ScreenEffectNode("Sky", "CLightningSkyEffect", SchemaClass("LightningSkyEffect", v), 0, 0, 0);
}

/// A fire of the class's tuning with the level's textures; a backdrop fire stands 5 m from the camera
/// at the bearing given.
WsNode Fire(const char* name, float x, float z, float scale, bool backdrop) {
  std::map<std::string, WsFieldValue> v;
  v["speed"].numbers = {5};
  v["initialSpeedVar"].numbers = {0.2};
  v["yAcceleration"].numbers = {75};
  v["mainTexture"].numbers = LevelAsset("fx_fire");
  v["highlightTexture"].numbers = LevelAsset("fx_puff");
  v["glowTexture"].numbers = LevelAsset("fx_glow");
  v["widthMultiplierAtTop"].numbers = {1};
  v["alphaThresholdMin"].numbers = {95};
  v["alphaBlendMode"].numbers = {0};  // blend
  if (backdrop) {
    v["drawAsSkybox"].numbers = {1};
    v["skyboxAngle"].numbers = {22};
    v["skyboxYOffset"].numbers = {-120};
  }
  WsNode fire = ScreenEffectNode(name, "CFireEffect", SchemaClass("FireEffect", v), x, 0, z);
  for (float& s : fire.record.placement.scale) s = scale;
  return fire;
}

/// A lamp: a thin post and a warm glow at its top, two colour discs spinning opposite ways through one
/// alpha disc.
std::vector<WsNode> Lamp() {
  std::map<std::string, WsFieldValue> v;
  v["texture"].numbers = LevelAsset("fx_puff");
  v["colour1"].numbers = {127, 100, 50, 127};
  v["colour2"].numbers = {127, 127, 90, 127};
  v["useColour2"].numbers = {1};
  v["numAlphaDiscs"].numbers = {1};
  v["numRGBDiscs"].numbers = {2};
  v["rgbRotationSpeed"].numbers = {0.8};
  v["alphaRadiationMinRadius"].numbers = {0.2};
  v["rgbRadiationMinRadius"].numbers = {0.2};
  v["contraryOrbit"].numbers = {1};
  v["alternateRotations"].numbers = {1};
  v["orbitOffset"].numbers = {3.14};
  v["radius"].numbers = {45};
  v["fadeInTime"].numbers = {0.4};
  v["blobSize"].numbers = {12};
  v["blobInertia"].numbers = {0.95};
  return {BoxProp("LampPost", "box", 170, 115, 250, 8, 230, 8),
          ScreenEffectNode("LampGlow", "CGlowEffect", SchemaClass("Glow Effect", v), 170, 240, 250)};
}

/// The blade, a long thin box about its centre, spun about z by the director, and its swipe from a
/// tenth of the way out to the tip.
std::vector<WsNode> Blade() {
  WsNode blade = BoxProp("Blade", "blade", -60, 140, 150, 10, 150, 4);
  blade.record.isStatic = 0;
  std::map<std::string, WsFieldValue> v;
  v["prop"].numbers = {Name("Blade")};
  v["innerNode"].numbers = {0, Name("blade")};  // the asset, then the actor's node
  v["outerNode"].numbers = {0, Name("blade")};
  v["innerNodeOffset"].numbers = {0, 0.1, 0};
  v["outerNodeOffset"].numbers = {0, 0.5, 0};
  v["texture"].numbers = LevelAsset("fx_streak");
  v["vTile"].numbers = {1};
  v["vertexColour"].numbers = {90, 110, 127, 127};
  v["alphaBlendMode"].numbers = {1};  // additive
  v["trailLength"].numbers = {10};
  v["addPointDelay"].numbers = {1};
  v["interpolateExtraPoints"].numbers = {1};
  return {blade, ScreenEffectNode("BladeSwipe", "CSwipeEffect", SchemaClass("Swipe Effect", v), -60, 140, 150)};
}

/// The button, a low box, and over it a list of two target points riding it: two counter-rotating
/// passes, the second adding its colour only where the first wrote alpha.
std::vector<WsNode> ButtonAndMarkers() {
  WsNode button = BoxProp("Button", "box", 70, 20, 60, 50, 40, 50);
  button.record.isStatic = 0;
  std::map<std::string, WsFieldValue> list;
  list["alphaBlendMode1"].numbers = {1};  // additive
  list["alphaBlendMode2"].numbers = {1};
  list["texture"].numbers = LevelAsset("fx_puff");
  list["doVisibilityTesting"].numbers = {1};
  WsNode markers = ScreenEffectNode("Markers", "CFxTargetPointList", SchemaClass("Target Point List Effect", list), 70, 90, 60);
  auto point = [](const char* name, float y, double size) {
    std::map<std::string, WsFieldValue> v;
    v["size"].numbers = {size};
    v["size2"].numbers = {size * 1.4};
    v["spinSpeed"].numbers = {0.3};
    v["colour1"].numbers = {127, 40, 20, 127};
    v["colour2"].numbers = {127, 120, 30, 127};
    v["colourFadeTime"].numbers = {0.5};
    WsNode p = SamplePlacedNode("refpoint", name, 70, y, 60);
    p.className = "CFxTargetPoint";
    p.entityClass = SchemaClass("Target Point Effect", v);
    p.record.isStatic = 0;
    p.record.attached = 1;
    p.record.attachParent = "Button";
    p.record.attachOrientation = 0;
    p.record.attachScale = 0;
    return p;
  };
  markers.children = {point("MarkerHigh", 100, 30), point("MarkerLow", 65, 20)};
  return {button, markers};
}

/// A chain effect hanging from the tether point to its own node, of the style given.
WsNode Hanging(const char* name, const char* tether, int style, float x, float y, float z, double length, double width) {
  std::map<std::string, WsFieldValue> v;
  v["maximumLength"].numbers = {length};
  v["stretchCount"].numbers = {5};
  v["textureVStep"].numbers = {1};
  v["numberOfLinks"].numbers = {12};
  v["tetherPoint"].numbers = {Name(tether)};
  v["groundOffset"].numbers = {-400};
  v["gravity"].numbers = {2};
  v["inertia"].numbers = {0.75};
  v["width"].numbers = {width};
  v["style"].numbers = {(double)style};
  v["linkOverlap"].numbers = {2};
  v["actualHeight"].numbers = {5.7};
  WsNode n = ScreenEffectNode(name, "CChainEffect", SchemaClass("Chain Effect", v), x, y, z);
  return n;
}

/// The beam the rope and the sign hang from, the sign, and the two hangings: a rope from the beam to
/// its knot and a chain from the beam down to the sign.
std::vector<WsNode> Hangings() {
  WsNode ropeTop = SamplePlacedNode("refpoint", "RopeTop", -230, 330, 420);
  WsNode chainTop = SamplePlacedNode("refpoint", "ChainTop", -120, 330, 420);
  return {BoxProp("Beam", "box", -170, 335, 420, 260, 10, 10),
          ropeTop,
          chainTop,
          Hanging("Rope", "RopeTop", 1, -250, 170, 400, 200, 4),
          Hanging("SignChain", "ChainTop", 0, -120, 240, 420, 100, 6),
          BoxProp("Sign", "box", -120, 215, 420, 70, 40, 4)};
}

}  // namespace

WsWorld SampleStormWorld() {
  WsWorld w;
  const float bounds[6] = {-5000, -1000, -5000, 5000, 5000, 5000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  w.world.lightingRig = 2;
  w.world.unitsPerMetre = 100.0f;
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 50;
  main.clear[0] = 12, main.clear[1] = 14, main.clear[2] = 34, main.clear[3] = 255;
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];

  WsNode director = SamplePlacedNode("refpoint", "StormDirector", 0, 0, 0);
  WsActionList actions;
  for (const char* effect : {"Sky", "CampFire", "Backdrop", "LampGlow", "BladeSwipe", "Markers", "Rope", "SignChain"})
    actions.push_back(SampleTimedEntry("faSwitchOnEffect", kSampleStormOnFrame).Set("effect", {Name(effect)}));
  actions.push_back(SampleTimedEntry("faRotateNode", kSampleStormOnFrame, true)
                        .Set("node", {Name("Blade")})
                        .Set("rotation", {0, 0, 6})
                        .Set("localAxis", {0})
                        .Set("rotateAround", {0}));
  actions.push_back(
      SampleTimedEntry("faShowNode", kSampleStormPressFrame).Set("nodeName", {Name("Button")}).Set("visible", {0}));
  GiveActions(director, actions);

  WsNode hall = SamplePlacedNode("room", "StormHall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = {StormEye(), StormLight(), BoxProp("Ground", "box", 0, -10, 600, 3000, 20, 3000), Sky(),
                   Fire("CampFire", -190, 260, 0.5f, false), Fire("Backdrop", 0, 0, 0.6f, true)};
  for (const std::vector<WsNode>& part : {Lamp(), Blade(), ButtonAndMarkers(), Hangings()})
    for (const WsNode& n : part) hall.children.push_back(n);
  hall.children.push_back(director);
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

bool BuildSampleStormWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error) {
  ActorDesc blade = SampleBoxActor();
  blade.nodes[0].name = "blade";  // the node the swipe follows
  std::vector<PackageFile> files = {ActorFile("box", SampleBoxActor()), ActorFile("blade", blade)};
  for (PackageFile& texture : SampleExplosionAndSmokeTextures()) files.push_back(std::move(texture));
  return BuildWorldPackages(path, "storm", SampleStartWorldTowards(kSampleStormWorld), {}, out, error) &&
         BuildWorldPackages("", kSampleStormWorld, SampleStormWorld(), files, out, error);
}

}  // namespace qftools
