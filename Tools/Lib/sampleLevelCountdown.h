// The sample disc's countdown level, "countdownworld": the playground's ground, camera and main
// character, with a marker whose action list starts the pause menu's 3-2-1-GO countdown a moment
// after the level begins (the level runs under it, the player's input waits for GO). "PATH\countdown"
// starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleCountdownWorld = "countdownworld";
/// The level frame (from its first update) on which the countdown starts.
constexpr int kSampleCountdownStartFrame = 30;

WsWorld SampleCountdownWorld();
WsWorld SampleCountdownStartWorld();
/// The start world "PATH\countdown_vwtm", the level's script "countdownworld_vwtm" and its sector's
/// package "countdownworld" (the playground's scenery and main character from dataDir's
/// packages/playground). False with error set on a failure.
bool BuildSampleCountdownWorldPackages(const std::string& path, const std::string& dataDir,
                                       std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
