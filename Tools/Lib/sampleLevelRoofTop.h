// The sample disc's roof-top boss level, "rooftopworld", on the playground's scenery. The boss ("Boss",
// wearing the actor "rooftopboss": the playground character in purple with a "pupil" at its eyes, a
// "neck" and a "rhand" at its right hand) stands ahead of the main character facing it, and does not
// turn. Between them stands the satellite dish ("Dish", the actor "dish": a post and a plate that rises
// on it; "dishwreck" once destroyed), and beside the start the shrink ray ("Ray", the actor "shrinkray").
// The roof-top manager ("RoofTop") names the two drop groups (a drop point on each side of the
// ground), the car's shadow ("CarShadow") and the boss's eye laser ("BossLaser"). A director starts
// the boss's throw attack (two cars, "Car": the boss's throwing animation takes a car from the pool,
// holds it in its right hand and sends it up and away; it comes down on a drop point), raises the dish
// and starts the laser attack, whose beam the raised dish reflects (the boss is electrified and the dish
// destroyed), and then raises the shrink ray. The pad: the stick, A jumps (and leaves the ray), X
// is the ray's charge button (it mounts the ray). "PATH\rooftop" starts it through "transab", as the
// other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleRoofTopWorld = "rooftopworld";
/// Where the boss, the dish, the shrink ray and the two drop points stand (their feet).
/// The boss and the dish stand on the flat ground left of the ramp, the boss facing the start (-z);
/// the ray stands beside the start, pointing +z, its mounting point within reach of the character's start;
/// the drop points lie on either side in front of the ramp, in sight.
constexpr float kSampleRoofTopBoss[3] = {-300.0f, 0.0f, 620.0f};
constexpr float kSampleRoofTopDish[3] = {-300.0f, 0.0f, 380.0f};
constexpr float kSampleRoofTopRay[3] = {110.0f, 0.0f, 20.0f};
constexpr float kSampleRoofTopDrop[2][3] = {{-190.0f, 0.0f, 200.0f}, {210.0f, 0.0f, 220.0f}};
/// The level's frames (from its first update) at which the director starts the throws, raises the
/// dish, starts the laser and raises the shrink ray.
constexpr int kSampleRoofTopThrowFrame = 10, kSampleRoofTopDishFrame = 200, kSampleRoofTopLaserFrame = 260,
              kSampleRoofTopRayFrame = 420;

WsWorld SampleRoofTopWorld();
WsWorld SampleRoofTopStartWorld();
/// The start world "PATH\rooftop_vwtm", the level's script "rooftopworld_vwtm" and its sector's package
/// "rooftopworld" (the playground's scenery and main character from dataDir's packages/playground, the
/// boss's, the dish's, the ray's and the car's actors and the shadow's texture). False with error set on
/// a failure.
bool BuildSampleRoofTopWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
