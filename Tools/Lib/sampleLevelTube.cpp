// The spline tube's sample world (see sampleLevelTube.h).
#include "sampleLevelTube.h"

#include <math.h>

#include <map>

#include "sampleLevelWorlds.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

double Name(const char* name) { return (double)StringLwrCRC(name); }

/// A spline node through the knots, its timer running (the camera rides by it).
WsNode Spline(const char* name, const std::vector<std::vector<float>>& knots) {
  WsNode path = SamplePlacedNode("spline", name, 0, 0, 0);
  path.record.isStatic = 0;
  path.record.timerActive = 1;
  WriteSplineRecord(path.kindData, WsStraightSpline(knots));
  return path;
}

/// Makes the spline a spline manager whose chain goes on to `next` (none: the chain ends there).
void Manage(WsNode& spline, const char* next) {
  std::map<std::string, WsFieldValue> v;
  if (next) v["nextSpline"].numbers = {Name(next)};
  spline.className = "CSplineManager";
  spline.entityClass = SchemaClass("Spline Manager", v);
}

/// The path: along +z, a knot every 1000 (the camera's nearest point is found along short segments).
WsNode TubePath(const SampleTubeStage& stage) {
  std::vector<std::vector<float>> knots;
  for (int i = 0; i < stage.knots; ++i) knots.push_back({stage.x, 0.0f, stage.z + 1000.0f * stage.scale * (float)i});
  WsNode path = Spline("TubePath", knots);
  if (stage.bendKnots > 0) Manage(path, "TubeBend");
  return path;
}

/// The bend: on from the path's end, a knot every 1000, each turning 12 degrees further towards +x.
WsNode TubeBend(const SampleTubeStage& stage) {
  std::vector<float> at = {stage.x, 0.0f, stage.z + 1000.0f * stage.scale * (float)(stage.knots - 1)};
  std::vector<std::vector<float>> knots = {at};
  for (int i = 1; i < stage.bendKnots; ++i) {
    const float a = 0.20943951f * (float)i;  // 12 degrees a knot
    at[0] += 1000.0f * stage.scale * sinf(a);
    at[2] += 1000.0f * stage.scale * cosf(a);
    knots.push_back(at);
  }
  WsNode bend = Spline("TubeBend", knots);
  Manage(bend, nullptr);
  return bend;
}

/// The goo pool: a trigger box low in the tube, 400 wide (within the tube's walls there) and 1600 long
/// from 1200 along the path, and the goo over it, wobbling a little in height.
std::vector<WsNode> GooPool(const SampleTubeStage& stage) {
  const float k = stage.scale;
  const float at[3] = {stage.x, -350.0f * k, stage.z + 2000.0f * k};
  WsNode box = SamplePlacedNode("trigger_box", "GooBox", at[0], at[1], at[2]);
  const float lo[3] = {-200.0f * k, -20.0f * k, -800.0f * k}, hi[3] = {200.0f * k, 20.0f * k, 800.0f * k};
  WriteTriggerBoxRecord(box.kindData, lo, hi);
  std::map<std::string, WsFieldValue> v;
  v["tileSize"].numbers = {200.0 * k};
  if (stage.gooTexture) v["texture"].numbers = {Name(stage.gooTexture), 4};  // loaded with the level
  v["triggerBox"].numbers = {Name("GooBox")};
  v["maxXZMod"].numbers = {10.0 * k};
  v["maxYMod"].numbers = {15.0 * k};
  v["uVTile"].numbers = {0.5};
  WsNode goo = SamplePlacedNode("effect", "Goo", at[0], at[1], at[2]);
  goo.className = "CFxGooSurface";
  goo.entityClass = SchemaClass("Goo Surface Effect", v);
  goo.record.isStatic = 0;
  EffectRecordDesc effect;
  effect.neverEnding = 1;
  effect.duration = 0.0f;
  WriteEffectRecord(goo.kindData, effect);
  return {box, goo};
}

/// The tube with its class's tuning, except that it has no textures unless the stage names them (without
/// them layer 0 is drawn untextured and layer 1 not at all, white vertices faded by distance); three
/// wisps.
WsNode Tube(const SampleTubeStage& stage) {
  const double k = stage.scale;
  std::map<std::string, WsFieldValue> v;
  v["spline"].numbers = {Name("TubePath")};
  v["radius"].numbers = {500 * k};
  v["numSegments"].numbers = {20};
  v["numSectionsVisible"].numbers = {20};
  v["numWisps"].numbers = {3};
  v["sectionLength"].numbers = {250 * k};
  v["spiralTwist"].numbers = {1};
  v["numTimesToTileAroundTube"].numbers = {1};
  v["tileLengthAlongTube"].numbers = {6000 * k};
  if (stage.texture1) v["texture1"].numbers = {Name(stage.texture1), 4};  // loaded with the level
  if (stage.texture2) v["texture2"].numbers = {Name(stage.texture2), 4};
  v["layer1"].numbers = {1, 1};
  v["layer2"].numbers = {-1, 1};
  WsNode tube = SamplePlacedNode("effect", "Tube", 0, 0, 0);
  tube.className = "CFxSplineTube";
  tube.entityClass = SchemaClass("Spline Tube Effect", v);
  tube.record.isStatic = 0;
  EffectRecordDesc effect;
  effect.neverEnding = 1;
  effect.duration = 0.0f;
  WriteEffectRecord(tube.kindData, effect);
  return tube;
}

/// The camera at the path's start looking along it (a camera node starts disabled: the director runs
/// its actions).
WsNode TubeEye(const SampleTubeStage& stage) {
  WsNode eye = SamplePlacedNode("camera", "TubeEye", stage.x, 0, stage.z);
  eye.className = "CCameraBaseNode";  // a camera of the level's camera manager, which the tube follows
  eye.record.isStatic = 0;
  WriteCameraRecord(eye.kindData, 1.0f, 10.0f * stage.scale, 8000.0f * stage.scale);
  return eye;
}

}  // namespace

std::vector<WsNode> SampleTubeNodes(const SampleTubeStage& stage) {
  const int f = stage.firstFrame;
  auto fade = [](int frame, double alpha, double time) {
    return SampleTimedEntry("SetSplineTubeEffectAlpha", frame)
        .Set("effect", {Name("Tube")})
        .Set("alpha", {alpha})
        .Set("fadeTime", {time});
  };
  // The camera made the view and the camera manager's camera at once, riding the path at
  // kSampleTubeCameraStep a frame (a tracking speed of 3600 is one unit a frame).
  WsNode director = SamplePlacedNode("refpoint", "TubeDirector", 0, 0, 0);
  WsActionList actions;
  // The camera rides by the path's own timer: started later, the timer is set back to 0 first.
  if (f > 0)
    actions.push_back(
        SampleTimedEntry("faSetNodeTimer", f).Set("node", {Name("TubePath")}).Set("fromNode", {0}).Set("value", {0}));
  actions.push_back(SampleTimedEntry("faSetActiveCamera", f).Set("cameraNode", {Name("TubeEye")}).Set("viewportNumber", {0}));
  actions.push_back(SampleTimedEntry("SwitchToCamera", f).Set("camera", {Name("TubeEye")}).Set("blendTime", {0}));
  auto follow = [&](int frame, const char* spline, double loopMode, double offset) {
    return SampleTimedEntry("faFollowSpline", frame, true)
        .Set("spline", {Name(spline)})
        .Set("node", {Name("TubeEye")})
        .Set("evalMode", {0})
        .Set("loopMode", {loopMode})
        .Set("initialOffset", {offset})
        .Set("trackingSpeed", {kSampleTubeCameraStep * stage.scale * 3600.0});
  };
  const bool bend = stage.bendKnots > 0;
  if (bend) {
    // Spline managers are switched off until something travels them, their timers standing: the
    // director's running timer (from `firstFrame`) is given to both splines every frame instead.
    director.record.timerActive = 1;
    actions.push_back(SampleTimedEntry("faSetNodeTimer", f).Set("node", {Name("TubeDirector")}).Set("fromNode", {0}).Set("value", {0}));
    for (const char* spline : {"TubePath", "TubeBend"})
      actions.push_back(SampleTimedEntry("faSetNodeTimer", f, true)
                            .Set("node", {Name(spline)})
                            .Set("fromNode", {Name("TubeDirector")})
                            .Set("value", {0}));
  }
  actions.push_back(follow(f, "TubePath", bend ? 1 : 0, 0));  // held at the path's end when the chain goes on
  if (bend) {
    // From the path's end the camera rides on along the bend, as far along it as it has come past the
    // path's end (this entry comes later, so it places the camera last each frame).
    const float length = 1000.0f * stage.scale * (float)(stage.knots - 1);
    const int on = f + (int)(length / (1.2f * kSampleTubeCameraStep * stage.scale));  // kSampleTubeBendFrame here
    actions.push_back(follow(on, "TubeBend", 1, -length));
  }
  if (stage.fades) {
    actions.push_back(fade(f + kSampleTubeFadeOutFrame, 0.0, 1.0));
    actions.push_back(fade(f + kSampleTubeFadeInFrame, 1.0, 0.5));
  }
  GiveActions(director, actions);
  std::vector<WsNode> nodes = {TubePath(stage), Tube(stage), TubeEye(stage), director};
  if (bend) nodes.push_back(TubeBend(stage));
  if (stage.goo)
    for (const WsNode& n : GooPool(stage)) nodes.push_back(n);
  return nodes;
}

WsWorld SampleTubeWorld() {
  WsWorld w;
  const float bounds[6] = {-20000, -20000, -20000, 20000, 20000, 60000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.clear[0] = 10, main.clear[1] = 14, main.clear[2] = 40, main.clear[3] = 255;
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 110;  // the goo is lit
  main.packageNeeded = 1;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  WsNode hall = SamplePlacedNode("room", "TubeHall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  SampleTubeStage stage;
  stage.knots = kSampleTubeChainKnots;
  stage.bendKnots = 20;
  stage.goo = true;
  stage.gooTexture = "fx_fire";
  hall.children = SampleTubeNodes(stage);
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

bool BuildSampleTubeWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildWorldPackages(path, "tube", SampleStartWorldTowards(kSampleTubeWorld), {}, out, error) &&
         BuildWorldPackages("", kSampleTubeWorld, SampleTubeWorld(), SampleExplosionAndSmokeTextures(), out, error);
}

}  // namespace qftools
