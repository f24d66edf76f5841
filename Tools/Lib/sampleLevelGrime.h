// The sample disc's grime level, "grimeworld", on the playground's scenery with its main character (its
// actor with footfalls, leaving footprints while its feet are oily): along the path ahead of the start
// an oil spill of spreading decals that stains the feet, a steam cloud over a vent that scalds whoever
// walks into it, a smoke plume, a goo stream poured from a pipe onto the oil, drips from a box overhead
// and sparks along a spline; behind the start the playground's death run (a checkpoint that saves the
// level and a deathbox that restores it). "PATH\grime" starts it through "transab", as the other start
// worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleGrimeWorld = "grimeworld";
/// Where the oil's generator stands and the steam's vent, on the main character's path along +z.
constexpr float kSampleGrimeOilZ = 150.0f;
constexpr float kSampleGrimeSteamZ = 450.0f;

WsWorld SampleGrimeWorld();
WsWorld SampleGrimeStartWorld();
/// The start world "PATH\grime_vwtm", the level's script "grimeworld_vwtm" and its sector's package
/// "grimeworld" (the playground's scenery and main character from dataDir's packages/playground).
/// False with error set on a failure.
bool BuildSampleGrimeWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
