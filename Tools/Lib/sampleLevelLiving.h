// The sample disc's living level, "livingworld", on the playground's scenery with the giant robot as its
// main character (the giant is what scares a crowd). Under a sky dome of two layers (a still sky and a
// ring of clouds turning over it) the giant starts at the back of the ground facing +z: plants sway in
// the level's wind on either side of its lane, a background character stands beside the lane and turns
// to greet it when it comes within reach, the hot-or-cold tracker follows a sleepy seed on the plateau
// ahead (the giant draws it in once within 18 m), and a crowd of background people idles far ahead beyond the plateau, out of the giant's
// reach until it steps forward; then the crowd flees to its refuge further off. "PATH\living" starts
// it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleLivingWorld = "livingworld";
/// Where the giant starts (facing +z), the greeting character, the seed, the crowd and its refuge.
constexpr float kSampleLivingStart[3] = {0.0f, 0.0f, -550.0f};
constexpr float kSampleLivingGreeter[3] = {150.0f, 0.0f, -330.0f};
constexpr float kSampleLivingSeed[3] = {-350.0f, 150.0f, 1480.0f};
constexpr float kSampleLivingCrowd[3] = {0.0f, 150.0f, 3550.0f};
constexpr float kSampleLivingRefuge[3] = {0.0f, 150.0f, 9000.0f};

WsWorld SampleLivingWorld();
WsWorld SampleLivingStartWorld();
/// The start world "PATH\living_vwtm", the level's script "livingworld_vwtm" and its sector's package
/// "livingworld" (the playground's scenery and the giant from dataDir's packages/playground, and the
/// sky's, the plants', the seed's and the crowd's actors made here). False with error set on a failure.
bool BuildSampleLivingWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
