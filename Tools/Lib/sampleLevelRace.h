// The sample disc's race, "QF 1_1_RACE", a driving level on a wide flat ground in centimetres: the
// main character "Hero" races as a car round a closed track "Track" (a ring of knots round the point
// kSampleRaceCentre: the ring a car holding full right lock keeps to, from the origin towards +z and
// round to +x), through the checkpoints "Check1" to "Check3"
// and over the lap line "LapLine" a little behind the start (so that a loop off the track from the
// start, turning back against it, crosses none of them), against the opponent "Rival" on its own ring, over the
// speed-up pad "Pad Boost" on the way to the first checkpoint, seen through the driving camera
// "RaceCamera" that follows the car. The race starts with the countdown, gives 60 seconds and 5 more at
// each checkpoint, and ends once the car has driven kSampleRaceLaps laps.
// Its texts come from the level's string table "racetext"; the engine, announcer and checkpoint
// sounds are tones of its package. "PATH\race" starts it through "transab", as the other start
// worlds do. kSampleRaceResultFrames after the race's end the level ends through the front end's
// loading transition into the playground.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleRaceWorld = "QF 1_1_RACE";
constexpr int kSampleRaceLaps = 1;
/// The frames from the race's end to the end of the level (its transition into the playground).
constexpr int kSampleRaceResultFrames = 250;
/// The centre and radius of the track's ring; the car starts at the origin, on the ring, facing +z.
constexpr float kSampleRaceCentre[3] = {1925.0f, 0.0f, 225.0f};
constexpr float kSampleRaceRadius = 1850.0f;

WsWorld SampleRaceWorld();
WsWorld SampleRaceStartWorld();
/// The start world "PATH\race_vwtm", the level's script and its sector's package (the playground's
/// scenery and main character from dataDir's packages/playground, the ground's collision, the string
/// table and the sounds). False with error set on a failure.
bool BuildSampleRaceWorldPackages(const std::string& path, const std::string& dataDir,
                                  std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
