// The sample disc's flying level, "flightworld", in centimetres over the playground's scenery: the main
// character "Hero" flies the biplane (the forward flying controls) along the closed ring "FlightPath"
// (kSampleFlightRadius round the origin, kSampleFlightHeight up), carried by the spline camera
// "FlightCamera" that rides the ring behind it. On the ring stand the spline checkpoint "Checkpoint1"
// (a spline trigger a little after the start, which tops the tank up and becomes the point a crash
// restarts from) and the pillar "Pillar", which the flyer crashes into on its first lap when it is not
// steered round it. Two fuel cans stand on the ring further on; the fuel shows at the top left, and
// the flyer's shots come from the pool of the projectile "Shot". "PATH\flight" starts it through
// "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleFlightWorld = "flightworld";
constexpr float kSampleFlightRadius = 2000.0f;
constexpr float kSampleFlightHeight = 500.0f;
/// How far along the ring (in centimetres from its start) the checkpoint and the pillar stand.
constexpr float kSampleFlightCheckpointAlong = 1500.0f;
constexpr float kSampleFlightPillarAlong = 5500.0f;
/// The two fuel cans, low in the flyer's window: the first on the ring itself a little after the pillar,
/// the second at the window's outer side (where the flyer is held from its second lap on): how far along
/// the ring (in centimetres from its start) and how far out from it each stands.
constexpr int kSampleFlightFuelCans = 2;
constexpr float kSampleFlightFuelCanAlong[kSampleFlightFuelCans] = {7000.0f, 2500.0f};
constexpr float kSampleFlightFuelCanOut[kSampleFlightFuelCans] = {0.0f, 500.0f};
constexpr float kSampleFlightFuelCanDown = 400.0f;

WsWorld SampleFlightWorld();
/// The flying level's own actors (the pillar, the fuel can and the shot), compiled, appended to files.
/// False with error set on a failure.
bool SampleFlightActors(std::vector<PackageFile>* files, std::string* error);
WsWorld SampleFlightStartWorld();
/// The start world "PATH\flight_vwtm", the level's script "flightworld_vwtm" and its sector's package
/// "flightworld" (the playground's scenery and main character from dataDir's packages/playground, and
/// the pillar's actor). False with error set on a failure.
bool BuildSampleFlightWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
