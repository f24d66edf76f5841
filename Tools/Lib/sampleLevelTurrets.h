// The sample disc's turrets' level, "turretsworld", on the playground's scenery with its main
// character. The character starts on the ground at the left of the ramp facing +z; five metres ahead
// four turrets stand in a row across its way, closed, members of the turret group "Turrets" that keeps
// two of them firing a shot each per wave. A director starts the group as the level begins (its first wave
// comes two seconds later) and stops it once that wave is over: the two turrets drawn open, turn to the character, fire
// their shots from their "barrelend" nodes (slow shots, one hurts the character by 1), stay open a
// while and close. "PATH\turrets" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleTurretsWorld = "turretsworld";
/// Where the character starts (x, z) and the z of the turrets' row; the turrets' x, left to right.
constexpr float kSampleTurretsStart[2] = {-500.0f, 0.0f};
constexpr float kSampleTurretsRowZ = 500.0f;
constexpr float kSampleTurretsX[4] = {-740.0f, -620.0f, -380.0f, -260.0f};
/// The level frames at which the director starts the group and stops it again.
constexpr int kSampleTurretsStartFrame = 1, kSampleTurretsStopFrame = 360;

WsWorld SampleTurretsWorld();
WsWorld SampleTurretsStartWorld();
/// The start world "PATH\turrets_vwtm", the level's script "turretsworld_vwtm" and its sector's
/// package "turretsworld" (the playground's scenery and main character from dataDir's
/// packages/playground and the turret's and the shot's actors from packages/turrets). False with error
/// set on a failure.
bool BuildSampleTurretsWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
