// A sample world of the spline tube, "tubeworld" (started by "PATH\tube"): a chain of two splines under
// spline managers, "TubePath" straight along +z and "TubeBend" bending on from its end towards +x, a
// spline tube along the chain (untextured, so that its distance fade shows as it is), the camera
// "TubeEye" riding the first spline from the level's first update and the second from
// kSampleTubeBendFrame, and a goo pool laid over the trigger box "GooBox" on the tube's floor. A
// director fades the tube out over a second at kSampleTubeFadeOutFrame and back in over half a second
// at kSampleTubeFadeInFrame. Frames from the level's first update. The effects' level can take the
// tube's nodes from SampleTubeNodes.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleTubeWorld = "tubeworld";
constexpr int kSampleTubeFadeOutFrame = 60;
constexpr int kSampleTubeFadeInFrame = 150;
/// How far the camera rides each frame (the level steps at 50 frames a second).
constexpr float kSampleTubeCameraStep = 20.0f;
/// The tube world's first spline is this many knots 1000 apart; the camera reaches its end, and rides
/// on along the second, at kSampleTubeBendFrame (its tracking speed is kSampleTubeCameraStep a 60th of
/// a second, so a frame of the level takes it 1.2 times as far).
constexpr int kSampleTubeChainKnots = 3;
constexpr int kSampleTubeBendFrame = (int)(1000.0f * (kSampleTubeChainKnots - 1) / (1.2f * kSampleTubeCameraStep));

/// Where and how the tube's nodes stand: the path starts at (x, 0, z) and runs along +z through `knots`
/// knots; lengths (the path's, the tube's, the camera's step and clip planes) are scaled by `scale`;
/// the camera starts riding at `firstFrame` (the path's timer set back to 0 then); with `fades` the
/// director fades the tube out and back in at kSampleTubeFadeOutFrame and kSampleTubeFadeInFrame after
/// it; the tube's first two textures are named when given. With `bendKnots` the path is a spline
/// manager whose next spline "TubeBend" (of that many knots) bends on from its end, and the camera
/// rides on along it once it has reached the path's end; with `goo` a goo pool lies on the tube's floor
/// over the trigger box "GooBox", showing `gooTexture`.
struct SampleTubeStage {
  float x = 0.0f, z = 0.0f, scale = 1.0f;
  int knots = 41;
  int firstFrame = 0;
  bool fades = true;
  const char* texture1 = nullptr;
  const char* texture2 = nullptr;
  int bendKnots = 0;
  bool goo = false;
  const char* gooTexture = nullptr;
};
/// The path, the tube, the camera riding the path and the director fading the tube.
std::vector<WsNode> SampleTubeNodes(const SampleTubeStage& stage = SampleTubeStage());
WsWorld SampleTubeWorld();
/// The start world "PATH\tube_vwtm" and the level's script "tubeworld_vwtm" with its sector's package
/// (the goo's texture). False with error set on a failure.
bool BuildSampleTubeWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
