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

/// The path: 40000 along +z, a knot every 1000 (the camera's nearest point is found along short
/// segments).
WsNode TubePath() {
  std::vector<std::vector<float>> knots;
  for (int i = 0; i <= 40; ++i) knots.push_back({0.0f, 0.0f, 1000.0f * (float)i});
  WsNode path = SamplePlacedNode("spline", "TubePath", 0, 0, 0);
  path.record.isStatic = 0;
  path.record.timerActive = 1;
  WriteSplineRecord(path.kindData, WsStraightSpline(knots));
  return path;
}

/// The tube with its class's tuning, except that it has no textures: layer 0 is drawn untextured and
/// layer 1 not at all, white vertices faded by distance; three wisps.
WsNode Tube() {
  std::map<std::string, WsFieldValue> v;
  v["spline"].numbers = {Name("TubePath")};
  v["radius"].numbers = {500};
  v["numSegments"].numbers = {20};
  v["numSectionsVisible"].numbers = {20};
  v["numWisps"].numbers = {3};
  v["sectionLength"].numbers = {250};
  v["spiralTwist"].numbers = {1};
  v["numTimesToTileAroundTube"].numbers = {1};
  v["tileLengthAlongTube"].numbers = {6000};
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
WsNode TubeEye() {
  WsNode eye = SamplePlacedNode("camera", "TubeEye", 0, 0, 0);
  eye.className = "CCameraBaseNode";  // a camera of the level's camera manager, which the tube follows
  eye.record.isStatic = 0;
  WriteCameraRecord(eye.kindData, 1.0f, 10.0f, 8000.0f);
  return eye;
}

}  // namespace

std::vector<WsNode> SampleTubeNodes() {
  auto fade = [](int frame, double alpha, double time) {
    return SampleTimedEntry("SetSplineTubeEffectAlpha", frame)
        .Set("effect", {Name("Tube")})
        .Set("alpha", {alpha})
        .Set("fadeTime", {time});
  };
  // The camera made the view and the camera manager's camera at once, riding the path at
  // kSampleTubeCameraStep a frame (a tracking speed of 3600 is one unit a frame).
  WsNode director = SamplePlacedNode("refpoint", "TubeDirector", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("faSetActiveCamera", 0).Set("cameraNode", {Name("TubeEye")}).Set("viewportNumber", {0}),
                         SampleTimedEntry("SwitchToCamera", 0).Set("camera", {Name("TubeEye")}).Set("blendTime", {0}),
                         SampleTimedEntry("faFollowSpline", 0, true)
                             .Set("spline", {Name("TubePath")})
                             .Set("node", {Name("TubeEye")})
                             .Set("evalMode", {0})
                             .Set("loopMode", {0})
                             .Set("trackingSpeed", {kSampleTubeCameraStep * 3600.0}),
                         fade(kSampleTubeFadeOutFrame, 0.0, 1.0), fade(kSampleTubeFadeInFrame, 1.0, 0.5)});
  return {TubePath(), Tube(), TubeEye(), director};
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
