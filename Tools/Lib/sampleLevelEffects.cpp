// The effects' level's lab (see sampleLevelEffects.h).
#include "sampleLevelEffects.h"

#include <map>
#include <string>

#include "sampleLevelTube.h"
#include "sampleLevelWorlds.h"
#include "volumeMeshWriter.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

double Name(const char* name) { return (double)StringLwrCRC(name); }
/// An asset of the level's package, loaded with it.
std::vector<double> LevelAsset(const char* name) { return {Name(name), 4}; }  // EFDEPLOYLOCATION_DONT

/// The sphere light's meshes are made at the class's guide radius and scaled down by the node.
constexpr float kGuideSphere = 500.0f;
constexpr float kSphereRadius = 2.2f;

/// The lab's floor, the stage's floor actor again.
WsNode LabFloor() {
  WsNode floor = SamplePlacedNode("prop", "LabFloor", kSampleLabAt[0], kSampleLabAt[1], kSampleLabAt[2]);
  PropRecordDesc prop;
  prop.lods = {{"floor", 0.0f}};
  prop.isDynamicLit = 1;
  WritePropRecord(floor.kindData, prop);
  return floor;
}

/// The lab's camera, where the stage's "Eye" stands relative to its floor.
WsNode LabEye() {
  WsNode eye = SamplePlacedNode("camera", "LabEye", kSampleLabAt[0], 2.0f, -7.0f);
  eye.record.isStatic = 0;
  WriteCameraRecord(eye.kindData, 1.0f, 0.1f, 200.0f);
  return eye;
}

/// An orange box of light over part of the floor, added to what lies inside it.
WsNode TintBox() {
  std::map<std::string, WsFieldValue> v;
  v["frontMesh"].numbers = LevelAsset("fxvolbox");
  v["backMesh"].numbers = LevelAsset("fxvolboxback");
  v["colour"].numbers = {255, 140, 40, 90};
  v["blendType"].numbers = {1};  // additive
  return ScreenEffectNode("TintBox", "CFxTintVolume", SchemaClass("Tint Volume Effect", v), kSampleLabTintAt[0],
                          kSampleLabTintAt[1], kSampleLabTintAt[2]);
}

/// A sphere of blue light on the far side of the floor, round a box ("LabBox"): what lies inside it
/// takes its light, seen from outside or, through a quad over the whole view, from inside.
WsNode SphereLight() {
  std::map<std::string, WsFieldValue> v;
  v["frontMesh"].numbers = LevelAsset("fxvolsphere");
  v["backMesh"].numbers = LevelAsset("fxvolsphereback");
  v["colour"].numbers = {70, 120, 255, 60};
  v["blendType"].numbers = {1};  // additive
  v["handleViewpointInside"].numbers = {1};
  WsNode n = ScreenEffectNode("SphereLight", "CFxSphereTintVolume", SchemaClass("Sphere Light Effect", v),
                              kSampleLabAt[0] + 1.0f, 1.2f, 9.5f);
  for (float& s : n.record.placement.scale) s = kSphereRadius / kGuideSphere;
  return n;
}

/// The box the sphere light stands round.
WsNode LabBox() {
  WsNode n = SamplePlacedNode("prop", "LabBox", kSampleLabAt[0] + 1.0f, 0.5f, 10.2f);
  PropRecordDesc prop;
  prop.lods = {{"box", 0.0f}};
  prop.isDynamicLit = 1;
  WritePropRecord(n.kindData, prop);
  return n;
}

/// A halo of the soft puff texture of the flux, its main and second colours, a metre above the floor.
WsNode Halo(const char* name, int flux, std::vector<double> main, std::vector<double> second, float x) {
  std::map<std::string, WsFieldValue> v;
  v["texture"].numbers = LevelAsset("fx_puff");
  v["mainColour"].numbers = main;
  v["secondColour"].numbers = second;
  v["flux"].numbers = {(double)flux};
  v["interval"].numbers = {1.2};
  v["fadeTime"].numbers = {0.3};
  v["stateBias"].numbers = {0.5};
  v["radius"].numbers = {0.45};
  v["startFadeDistance"].numbers = {60};
  v["endFadeDistance"].numbers = {120};
  v["randomFadeDirection"].numbers = {0};
  v["alphaBlendMode"].numbers = {1};  // additive
  return ScreenEffectNode(name, "CFxHalo", SchemaClass("Halo Effect", v), x, 2.2f, 6.0f);
}

/// The halos: a green starboard strobe, a red port strobe and a white pulse between them.
std::vector<WsNode> Halos() {
  return {Halo("StrobeStarboard", 4, {40, 127, 40, 127}, {0, 0, 0, 0}, kSampleLabAt[0] + 2.5f),
          Halo("StrobePort", 5, {127, 30, 30, 127}, {0, 0, 0, 0}, kSampleLabAt[0] - 2.5f),
          Halo("Pulse", 3, {127, 127, 127, 127}, {30, 30, 60, 60}, kSampleLabAt[0])};
}

/// The trail's path across the view, rising to the right, and the trail riding it.
std::vector<WsNode> Trail() {
  WsNode path = SamplePlacedNode("spline", "TrailPath", 0, 0, 0);
  path.record.isStatic = 0;
  path.record.timerActive = 1;
  const float x = kSampleLabAt[0];
  WriteSplineRecord(path.kindData, WsStraightSpline({{x - 6, 1.0f, 8}, {x, 1.8f, 8}, {x + 6, 3.0f, 8}}));
  std::map<std::string, WsFieldValue> v;
  v["colour"].numbers = {255, 90, 20, 220};
  v["maxTrailLength"].numbers = {3.0};
  v["trailWidth"].numbers = {0.12};
  WsNode trail = ScreenEffectNode("Trail", "CFxProjectileTrail", SchemaClass("Projectile Trail Effect", v), x - 6, 1.0f, 8);
  return {path, trail};
}

/// Snow falling in a ball of 3 m round over the floor's right-hand side.
WsNode Snow() {
  std::map<std::string, WsFieldValue> v;
  v["numberOfParticles"].numbers = {150};
  v["lifetime"].numbers = {4};
  v["lifetimeVariation"].numbers = {1};
  v["size"].numbers = {0.07};
  v["sizeVariation"].numbers = {0.02};
  v["randomDriftSpeed"].numbers = {0.15};
  v["rotationSpeed"].numbers = {40};
  v["viewingDistance"].numbers = {40};
  v["radius"].numbers = {3};
  v["colour"].numbers = {127, 127, 127, 127};
  v["gravity"].numbers = {0, -0.6, 0};
  v["blendMode"].numbers = {0};  // blend
  v["texture"].numbers = LevelAsset("fx_puff");
  v["fadeTime"].numbers = {1};
  v["restartDistance"].numbers = {1};
  v["particleFadeSpeed"].numbers = {4};
  v["numberOfRows"].numbers = {1};
  v["numberOfFramesPerRow"].numbers = {1};
  v["offsetDistance"].numbers = {0};
  v["positionAtCamera"].numbers = {0};
  return ScreenEffectNode("Snow", "CFxParticleArea", SchemaClass("Particle Area Effect", v), kSampleLabAt[0] + 2.5f,
                          2.5f, 5.0f);
}

/// LabEye's ride into the sphere light.
WsNode RidePath() {
  WsNode path = SamplePlacedNode("spline", "RidePath", 0, 0, 0);
  path.record.isStatic = 0;
  path.record.timerActive = 1;
  const float x = kSampleLabAt[0];
  WriteSplineRecord(path.kindData, WsStraightSpline({{x, 2.0f, -7.0f}, {x + 0.5f, 1.6f, 2.0f}, {x + 1.0f, 1.3f, 8.4f}}));
  return path;
}

}  // namespace

std::vector<WsNode> SampleLabNodes() {
  auto on = [](int frame, const char* effect) {
    return SampleTimedEntry("faSwitchOnEffect", frame).Set("effect", {Name(effect)});
  };
  auto cut = [](int frame, const char* camera) {
    return SampleTimedEntry("faSetActiveCamera", frame).Set("cameraNode", {Name(camera)}).Set("viewportNumber", {0});
  };
  // A path's timer runs from the level's start: set back to 0 when its rider sets off.
  auto restart = [](int frame, const char* path) {
    return SampleTimedEntry("faSetNodeTimer", frame).Set("node", {Name(path)}).Set("fromNode", {0}).Set("value", {0});
  };
  auto follow = [](int frame, const char* path, const char* node, double unitsPerSecond) {
    return SampleTimedEntry("faFollowSpline", frame, true)
        .Set("spline", {Name(path)})
        .Set("node", {Name(node)})
        .Set("evalMode", {0})
        .Set("loopMode", {0})
        .Set("trackingSpeed", {unitsPerSecond * 60.0});
  };
  auto tubeAlpha = [](int frame, double alpha, double time) {
    return SampleTimedEntry("SetSplineTubeEffectAlpha", frame).Set("effect", {Name("Tube")}).Set("alpha", {alpha}).Set("fadeTime", {time});
  };
  WsNode director = SamplePlacedNode("refpoint", "LabDirector", 0, 0, 0);
  GiveActions(director,
              {cut(kSampleLabFrame, "LabEye"), on(kSampleLabTintFrame, "TintBox"),
               on(kSampleLabHalosFrame, "StrobeStarboard"), on(kSampleLabHalosFrame, "StrobePort"),
               on(kSampleLabHalosFrame, "Pulse"), restart(kSampleLabTrailFrame, "TrailPath"),
               on(kSampleLabTrailFrame, "Trail"), follow(kSampleLabTrailFrame, "TrailPath", "Trail", 10.0),
               on(kSampleLabSnowFrame, "Snow"), cut(kSampleLabSnowAwayFrame, "Eye"), cut(kSampleLabSnowBackFrame, "LabEye"),
               on(kSampleLabSphereFrame, "SphereLight"), restart(kSampleLabRideFrame, "RidePath"),
               follow(kSampleLabRideFrame, "RidePath", "LabEye", 15.0), cut(kSampleLabEndFrame, "Eye"), tubeAlpha(kSampleLabTubeFrame, 0.0, 0.0),
               tubeAlpha(kSampleLabTubeInFrame, 1.0, 0.6),
               SampleTimedEntry("SetSplineTubeEffectTexture", kSampleLabTubeTextureFrame)
                   .Set("effect", {Name("Tube")})
                   .Set("textureIndex1", {2})
                   .Set("textureIndex2", {1}),
               cut(kSampleLabTubeEndFrame, "Eye")});
  std::vector<WsNode> nodes = {LabFloor(), LabEye(), TintBox(), LabBox(), SphereLight()};
  for (const WsNode& n : Halos()) nodes.push_back(n);
  for (const WsNode& n : Trail()) nodes.push_back(n);
  nodes.push_back(Snow());
  nodes.push_back(RidePath());
  // The tube left of the stage, at a hundredth of its own world's size, textured.
  SampleTubeStage tube;
  tube.x = -35.0f, tube.z = -45.0f, tube.scale = 0.01f;
  tube.knots = 10;
  tube.firstFrame = kSampleLabTubeFrame;
  tube.fades = false;
  tube.texture1 = "fx_streak";
  tube.texture2 = "fx_puff";
  for (const WsNode& n : SampleTubeNodes(tube)) nodes.push_back(n);
  nodes.push_back(director);
  return nodes;
}

std::vector<PackageFile> SampleLabMeshes() {
  return {ActorFile("fxvolbox", VolumeBoxActor(kSampleLabTintHalfSize, false)),
          ActorFile("fxvolboxback", VolumeBoxActor(kSampleLabTintHalfSize, true)),
          ActorFile("fxvolsphere", VolumeSphereActor(kGuideSphere, 12, 24, false)),
          ActorFile("fxvolsphereback", VolumeSphereActor(kGuideSphere, 12, 24, true))};
}

}  // namespace qftools
