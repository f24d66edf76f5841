// The sample disc's spline objects' level, "splinesworld", on the playground's scenery and main
// character. The character starts at the left back of the ground facing +z, a lane straight ahead of
// it beside the ramp:
// - a sprint block standing in the lane on its track of three knots running on along the lane, which
//   a sprint into its back pushes on to the next knot;
// - a gliding platform crossing the lane further on, a slab 1 m up carried to and fro along x on its
//   spline, easing in and out at each end;
// - two crates floating either side of the lane, bobbing and tilting about their rest heights.
// "PATH\splines" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleSplinesWorld = "splinesworld";
/// The lane's x, where the character starts along it (z), the sprint block's knots (z), the gliding
/// platform's height and crossing (z), and the bobbing crates (x, y, z).
constexpr float kSampleSplinesLaneX = -500.0f, kSampleSplinesStartZ = -550.0f;
constexpr float kSampleSplinesBlockKnots[3] = {-250.0f, 0.0f, 250.0f};
constexpr float kSampleSplinesGliderY = 100.0f, kSampleSplinesGliderZ = 550.0f;
constexpr float kSampleSplinesCrates[2][3] = {{-700.0f, 60.0f, 250.0f}, {-300.0f, 60.0f, 250.0f}};

WsWorld SampleSplinesWorld();
WsWorld SampleSplinesStartWorld();
/// The start world "PATH\splines_vwtm", the level's script "splinesworld_vwtm" and its sector's package
/// "splinesworld" (the playground's scenery and main character from dataDir's packages/playground and
/// the level's actors from packages/splines). False with error set on a failure.
bool BuildSampleSplinesWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
