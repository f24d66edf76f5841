// A sample world of the spline tube, "tubeworld" (started by "PATH\tube"): a straight spline "TubePath"
// along +z, a spline tube on it (untextured, so that its distance fade shows as it is), and the camera
// "TubeEye" riding the spline from the level's first update. A director fades the tube out over a
// second at kSampleTubeFadeOutFrame and back in over half a second at kSampleTubeFadeInFrame. Frames
// from the level's first update. The effects' level can take the tube's nodes from SampleTubeNodes.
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

/// Where and how the tube's nodes stand: the path starts at (x, 0, z) and runs along +z through `knots`
/// knots; lengths (the path's, the tube's, the camera's step and clip planes) are scaled by `scale`;
/// the camera starts riding at `firstFrame` (the path's timer set back to 0 then); with `fades` the
/// director fades the tube out and back in at kSampleTubeFadeOutFrame and kSampleTubeFadeInFrame after
/// it; the tube's first two textures are named when given.
struct SampleTubeStage {
  float x = 0.0f, z = 0.0f, scale = 1.0f;
  int knots = 41;
  int firstFrame = 0;
  bool fades = true;
  const char* texture1 = nullptr;
  const char* texture2 = nullptr;
};
/// The path, the tube, the camera riding the path and the director fading the tube.
std::vector<WsNode> SampleTubeNodes(const SampleTubeStage& stage = SampleTubeStage());
WsWorld SampleTubeWorld();
/// The start world "PATH\tube_vwtm" and the level's script "tubeworld_vwtm" with its (empty) sector
/// package. False with error set on a failure.
bool BuildSampleTubeWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
