// The sample disc's stretch-arms section, "armsworld", on the playground's scenery: its main character
// (the playground character with shoulder bones, stretching hands and sleeves) starts near the ground's
// -x edge facing it, a ledge to its front left with a pickup on top, and past the edge a gap to a far
// platform with a grapple point over the gap. "PATH\arms" starts it through "transab", as the other
// start worlds do. Its pad: the playground's, with the arms' stretch on Z.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleArmsWorld = "armsworld";
/// Where the character starts (facing -x), the ledge's foot (its top 150 up) with the pickup above
/// it, the grapple point over the gap, and the far platform's top centre (the gap runs from the
/// ground's edge at x = -800 to the platform's at x = -1200).
constexpr float kSampleArmsStart[3] = {-300.0f, 0.0f, -300.0f};
constexpr float kSampleArmsLedge[3] = {-600.0f, 0.0f, -80.0f};
constexpr float kSampleArmsPickup[3] = {-600.0f, 230.0f, -80.0f};
constexpr float kSampleArmsGrapple[3] = {-1000.0f, 320.0f, -300.0f};
constexpr float kSampleArmsFarSide[3] = {-1400.0f, 0.0f, -300.0f};

WsWorld SampleArmsWorld();
WsWorld SampleArmsStartWorld();
/// The start world "PATH\arms_vwtm", the level's script "armsworld_vwtm" and its sector's package
/// "armsworld" (the playground's scenery from dataDir's packages/playground, the character made from
/// its hero with shoulder bones, and the hands, sleeves, ledge, far side, grapple marker and pickup
/// from packages/arms). False with error set on a failure.
bool BuildSampleArmsWorldPackages(const std::string& path, const std::string& dataDir,
                                  std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
