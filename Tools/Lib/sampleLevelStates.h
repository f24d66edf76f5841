// The sample disc's states level, "statesworld", on the playground's scenery with its main character
// as the puffing kind of character (its first attack button, Z, blows): a crate on the ground ahead of
// the start, a little to the right, that spins while it is blown and, fully blown, glides away; a
// patrolling enemy walking to and fro along a route on the ground to the left, which never turns to
// attack but hurts whatever it walks into; and a trigger box on the ground to the right that teleports
// the character behind a screen fade onto the step. "PATH\states" starts it through "transab", as the
// other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleStatesWorld = "statesworld";
/// Where the crate stands (x, z), the middle of the enemy's route (along x, at that z), where the
/// teleport box stands (x, z) and where its target is.
constexpr float kSampleStatesCrate[2] = {120.0f, 200.0f};
constexpr float kSampleStatesEnemyX = -450.0f, kSampleStatesEnemyZ = -124.0f;
constexpr float kSampleStatesTeleport[2] = {500.0f, 0.0f};
constexpr float kSampleStatesTarget[3] = {550.0f, 300.0f, 1200.0f};

WsWorld SampleStatesWorld();
WsWorld SampleStatesStartWorld();
/// The start world "PATH\states_vwtm", the level's script "statesworld_vwtm" and its sector's package
/// "statesworld" (the playground's scenery and main character from dataDir's packages/playground and
/// the crate from packages/states). False with error set on a failure.
bool BuildSampleStatesWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
