// The sample disc's bursts level, "burstsworld", on the playground's scenery with its main character:
// a stable teleport pulses at the spawn point; a super-nova's rays and a flash go off ahead on the
// director's timed list; crossing the line "PowLine" starts a pooled "gfxTextPow" caption over the
// character. The level's HUD moves: a counter of five hearts on the character's health (the line
// "HitLine" further on hits the character once), the Z-pickup bubble that pops in when the Z on the
// path is taken, an arrow pointing at the gate "ExitGate" (it flips as the character passes the gate),
// the "Floating Hit Strings" set, a pulsing "press start" text and an animated picture that stands
// still under the pause page. "PATH\bursts" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleBurstsWorld = "burstsworld";
/// Where the lines across the path, the Z and the gate stand along +z (the path runs up the ramp).
constexpr float kSampleBurstsPowLineZ = 150.0f;
constexpr float kSampleBurstsZ = 300.0f;
constexpr float kSampleBurstsHitLineZ = 420.0f;
constexpr float kSampleBurstsGateZ = 560.0f;
/// The director's frames (from the level's first update) at which the super-nova and the flash start.
constexpr int kSampleBurstsNovaFrame = 20;
constexpr int kSampleBurstsFlashFrame = 40;

WsWorld SampleBurstsWorld();
WsWorld SampleBurstsStartWorld();
/// The start world "PATH\bursts_vwtm", the level's script "burstsworld_vwtm" and its sector's package
/// "burstsworld" (the playground's scenery and main character from dataDir's packages/playground, and the
/// HUD's pictures). False with error set on a failure.
bool BuildSampleBurstsWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
