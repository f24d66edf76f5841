// The sample disc's HUD level, "hudworld", on the playground's scenery with its main character: three
// Zs float over the path ahead of the start, and the HUD counts them as they are taken (the count
// slides on at each change and off again a second later); a colon-aligned timer stays at the top; and
// when the character crosses the line "InfoLine" further on, the game information shows a message and
// the level's first objective counter slides on. "PATH\hud" starts it through "transab", as the other
// start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleHudWorld = "hudworld";
/// How many Zs lie on the path, and where: along +z up the ramp, kSampleHudZGap apart, the first at
/// kSampleHudFirstZ (out of the character's reach from its start), each kSampleHudZHeight over the ramp.
constexpr int kSampleHudZCount = 3;
constexpr float kSampleHudFirstZ = 320.0f, kSampleHudZGap = 100.0f, kSampleHudZHeight = 60.0f;
/// Where the line that shows the message and the objective crosses the path.
constexpr float kSampleHudInfoLineZ = 650.0f;

WsWorld SampleHudWorld();
WsWorld SampleHudStartWorld();
/// The start world "PATH\hud_vwtm", the level's script "hudworld_vwtm" and its sector's package
/// "hudworld" (the playground's scenery and main character from dataDir's packages/playground, and the
/// Zs' texture). False with error set on a failure.
bool BuildSampleHudWorldPackages(const std::string& path, const std::string& dataDir,
                                 std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
