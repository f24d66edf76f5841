// The sample disc's sneaking mini-game, "mini-Sneaky World 1", on the mini-game frame of
// sampleMiniGameWorlds.h and the playground's ground. The player "Nimbrel" (the main character in its
// sneaking control type, wearing the disguise "Disguise", its lid "disguise_lid" standing over the
// start) shuffles along z at x 0 between the state's limits, seen from the side by the camera
// "SneakyCamera" (+z to the left of the picture). The guard "Bunlet" sleeps at the -z end behind the
// line, its back to it. The pickups "pickup1", "pickup2" and "pickup3" land on the ground at z -300, 0
// (the player's start) and 300; "sideways-pickup" flies along +z behind the line; the vase "Vase" drops
// beside the start. The screen texts (the set "Sneaky Texts") are the guard's mark, "stop", the vase
// warning and the two score lines. The game lasts kSampleSneakyGameTime seconds and is won with
// kSampleSneakyPointsToWin points. "PATH\sneaky" starts it through "transab".
#pragma once
#include <string>
#include <vector>

#include "sampleMiniGameWorlds.h"
#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleSneakyWorld = "mini-Sneaky World 1";
constexpr const char* kSampleSneakyStart = "sneaky";
constexpr float kSampleSneakyGameTime = 16.0f;
constexpr int kSampleSneakyPointsToWin = 2;

WsWorld SampleSneakyWorld();
/// The game's entries of the mini-games' string table (title, instructions, results and the screen
/// texts).
const std::vector<MiniGameText>& SampleSneakyTexts();
/// The start world "PATH\sneaky_vwtm", the world's script "mini-Sneaky World 1_vwtm" and its package
/// (the playground's scenery, the player's, guard's, disguises' and pickups' actors and the string
/// table). False with error set on a failure.
bool BuildSampleSneakyWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
