// The spline tube's sample world (see sampleLevelTube.h).
#include "sampleLevelTube.h"

#include <map>

#include "sampleLevelWorlds.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

double Name(const char* name) { return (double)StringLwrCRC(name); }

/// The path: along +z, a knot every 1000 (the camera's nearest point is found along short segments).
WsNode TubePath(const SampleTubeStage& stage) {
  std::vector<std::vector<float>> knots;
  for (int i = 0; i < stage.knots; ++i) knots.push_back({stage.x, 0.0f, stage.z + 1000.0f * stage.scale * (float)i});
  WsNode path = SamplePlacedNode("spline", "TubePath", 0, 0, 0);
  path.record.isStatic = 0;
  path.record.timerActive = 1;
  WriteSplineRecord(path.kindData, WsStraightSpline(knots));
  return path;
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
  actions.push_back(SampleTimedEntry("faFollowSpline", f, true)
                        .Set("spline", {Name("TubePath")})
                        .Set("node", {Name("TubeEye")})
                        .Set("evalMode", {0})
                        .Set("loopMode", {0})
                        .Set("trackingSpeed", {kSampleTubeCameraStep * stage.scale * 3600.0}));
  if (stage.fades) {
    actions.push_back(fade(f + kSampleTubeFadeOutFrame, 0.0, 1.0));
    actions.push_back(fade(f + kSampleTubeFadeInFrame, 1.0, 0.5));
  }
  GiveActions(director, actions);
  return {TubePath(stage), Tube(stage), TubeEye(stage), director};
}

WsWorld SampleTubeWorld() {
  WsWorld w;
  const float bounds[6] = {-20000, -20000, -20000, 20000, 20000, 60000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.clear[0] = 10, main.clear[1] = 14, main.clear[2] = 40, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  WsNode hall = SamplePlacedNode("room", "TubeHall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  hall.children = SampleTubeNodes();
  main.nodes = {hall};
  w.sectors = {main};
  return w;
}

bool BuildSampleTubeWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildWorldPackages(path, "tube", SampleStartWorldTowards(kSampleTubeWorld), {}, out, error) &&
         BuildWorldPackages("", kSampleTubeWorld, SampleTubeWorld(), {}, out, error);
}

}  // namespace qftools
