// The sample disc's pickups level, "pickupsworld", on the playground's scenery and main character, in a
// lane along +z left of the ramp. The character starts at the lane's near end, facing +z, in the
// sector's starting checkpoint "StartCheckpoint". Just ahead it crosses the line "ShotLine", which makes
// the gun "Gun", a reference point at the lane's far end, fire the projectile "Pellet" at the
// character's body through the projectile pool ("Fire Projectile"). Further on float three Zs ("Z1" to
// "Z3", "Sprite Pickup SnoozeZ") in the lane and then the health pickup "Health"; off to either side of
// the Zs stand a fuel can ("FuelCan", left) and the objective spanner ("Spanner", right). The world
// sector names the level's shadow decal system ("PickupShadows", a soft black disc), into which each Z
// and the health pickup put their drop shadows; the fuel can and the spanner put none. Past the
// pickups, the checkpoint "LaneCheckpoint" puts the character back near the lane's start ("LaneSpawn"),
// facing up the lane, after the deathbox "LaneDeathbox" across the lane beyond it. The character's
// health is on the HUD at the top left.
// "PATH\pickups" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSamplePickupsWorld = "pickupsworld";
/// The lane's x; where the character starts (z); the Zs' first z, the gap between them, their height
/// above the ground and how far the first and last stand to the left and right of the lane; the
/// health pickup, the fuel can, the spanner and the gun (x, y, z); the shot line's, the lane
/// checkpoint's, its spawn point's and the deathbox's z.
constexpr float kSamplePickupsLaneX = -500.0f, kSamplePickupsStartZ = -550.0f;
constexpr int kSamplePickupsZCount = 3;
constexpr float kSamplePickupsFirstZ = 150.0f, kSamplePickupsZGap = 100.0f, kSamplePickupsZHeight = 50.0f,
                kSamplePickupsZStagger = 50.0f;
constexpr float kSamplePickupsHealth[3] = {-500.0f, 40.0f, 450.0f};
constexpr float kSamplePickupsFuelCan[3] = {-720.0f, 30.0f, 250.0f};
constexpr float kSamplePickupsSpanner[3] = {-280.0f, 30.0f, 250.0f};
constexpr float kSamplePickupsGun[3] = {-500.0f, 60.0f, 850.0f};
constexpr float kSamplePickupsShotLineZ = -450.0f, kSamplePickupsCheckpointZ = 580.0f,
                kSamplePickupsSpawnZ = -250.0f, kSamplePickupsDeathboxZ = 760.0f;

WsWorld SamplePickupsWorld();
WsWorld SamplePickupsStartWorld();
/// The start world "PATH\pickups_vwtm", the level's script "pickupsworld_vwtm" and its sector's package
/// "pickupsworld" (the playground's scenery and main character from dataDir's packages/playground, the
/// health pickup's actor from packages/deathrun, and its own textures and actors). False with error set
/// on a failure.
bool BuildSamplePickupsWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
