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

/// The path, the tube, the camera riding the path and the director fading the tube.
std::vector<WsNode> SampleTubeNodes();
WsWorld SampleTubeWorld();
/// The start world "PATH\tube_vwtm" and the level's script "tubeworld_vwtm" with its (empty) sector
/// package. False with error set on a failure.
bool BuildSampleTubeWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
