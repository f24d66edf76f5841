// The sample disc's death-run level, "deathrunworld": the playground's ground, camera and main
// character with the playground's death run behind the start (the starting checkpoint, the checkpoint
// 2.5 m behind it and the deathbox 5 m behind it), a health pickup "Health" 1.5 m ahead of the start
// and the character's health on the HUD at the top left. "PATH\deathrun" starts it through "transab",
// as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleDeathRunWorld = "deathrunworld";
/// Where the health pickup floats: ahead of the start, on the way back from the checkpoint behind it.
constexpr float kSampleDeathRunHealth[3] = {0.0f, 40.0f, 150.0f};

/// The health pickup "Health" at (x, y, z): a pickup of the health kind worth one, showing the red block
/// with the cross ("heart", in dataDir's packages/deathrun); and the character's health "Health" at the
/// top left of the HUD, on screen all the time.
WsNode SampleHealthPickup(float x, float y, float z);
WsNode SampleHealthHud();

WsWorld SampleDeathRunWorld();
WsWorld SampleDeathRunStartWorld();
/// The start world "PATH\deathrun_vwtm", the level's script "deathrunworld_vwtm" and its sector's
/// package "deathrunworld" (the playground's scenery and main character from dataDir's
/// packages/playground, and the pickup's actor from packages/deathrun). False with error set on a
/// failure.
bool BuildSampleDeathRunWorldPackages(const std::string& path, const std::string& dataDir,
                                      std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
