// The sample disc's leaves level, "leavesworld", on the playground's scenery with its main character
// (standing still at its start): leaves falling in a box zone ahead of it and settling on the ground,
// a pile of leaves beside it, a wind cone blowing across the settled leaves from kSampleLeavesConeOnFrame
// to kSampleLeavesConeOffFrame, a twister dragging leaves of its own from kSampleLeavesTwisterFrame,
// and a light shaft standing on one spot and moved by "Move Light Shaft" onto another at
// kSampleLeavesShaftMoveFrame (frames from the level's first update). "PATH\leaves" starts it through
// "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleLeavesWorld = "leavesworld";
constexpr int kSampleLeavesConeOnFrame = 250;
constexpr int kSampleLeavesConeOffFrame = 350;
constexpr int kSampleLeavesTwisterFrame = 360;
constexpr int kSampleLeavesShaftMoveFrame = 360;
/// How long the twister runs, in seconds.
constexpr float kSampleLeavesTwisterSeconds = 4.0f;

WsWorld SampleLeavesWorld();
WsWorld SampleLeavesStartWorld();
/// The start world "PATH\leaves_vwtm", the level's script "leavesworld_vwtm" and its sector's package
/// "leavesworld" (the playground's scenery and main character from dataDir's packages/playground, and
/// the shaft's and the twister's meshes). False with error set on a failure.
bool BuildSampleLeavesWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
