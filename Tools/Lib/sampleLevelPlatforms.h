// The sample disc's platforms level, "platformsworld", on the playground's scenery and main character,
// started by "PATH\platforms" through "transab" as the other start worlds are. The character starts on
// the ground left of the ramp, facing the plateau's front wall (+z), with two runs from there:
// - the platform run, straight ahead: a lift at the foot of the wall, which the character starts by
//   stepping onto its middle (a condition activates it) and which carries it up to the plateau and stops
//   there; across the plateau and past its far edge a turntable over the void, turning about y; beyond it
//   a see-saw pair side by side, the blue one in the run and its red partner to its right, the blue
//   sinking and the red rising while the character stands on it; past a short gap, a step higher, a
//   crumbling platform that shakes, falls and comes back some seconds later; and, a jump to its right,
//   a still landing from where it is seen to go and come back;
// - the corner run, to the right: along a wall on the character's left, round the wall's far end
//   (left), through the checkpoint "CornerCheckpoint" and on into the deathbox "CornerDeathbox" across
//   the ground, which puts the character back at the checkpoint.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSamplePlatformsWorld = "platformsworld";
/// Where the character starts (x, z) on the ground (y 0), and where the corner run's checkpoint
/// puts it back (x, z).
constexpr float kSamplePlatformsStart[2] = {-550.0f, 0.0f};
constexpr float kSamplePlatformsCornerSpawn[2] = {550.0f, 400.0f};

/// The corner run's still wall "Wall" along x ahead of the start (z 100), 8 m long, ending at x 350,
/// showing the actor "wall" of packages/platforms.
WsNode SamplePlatformsCornerWall();
WsWorld SamplePlatformsWorld();
WsWorld SamplePlatformsStartWorld();
/// The start world "PATH\platforms_vwtm", the level's script "platformsworld_vwtm" and its sector's
/// package "platformsworld" (the playground's scenery and main character from dataDir's
/// packages/playground and the platforms' actors from packages/platforms). False with error set on a
/// failure.
bool BuildSamplePlatformsWorldPackages(const std::string& path, const std::string& dataDir,
                                       std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
