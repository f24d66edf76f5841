// The sample disc's shots level, "shotsworld", on the playground's scenery with its main character at
// the playground's start, facing +z. Ahead of it, on the patch "ShotsPatch" round the start, stands the
// gunner ("Shooter", a patrolling enemy wearing the actor "shooter": the main character's shape in
// green with a node "muzzle" at its chest). The attack list grants it, it runs up, winds up and swings;
// its swing's animation events first make the player's body "Hero" its current projectile's target
// ("SetCurrentProjectile", the shot's kind, homing on the target), then take the shot from the pool and
// hang it on the muzzle with collision off ("CreateAndActorAttachCurrentProjectile"), and at the throw
// send it on its way ("LaunchActorAttachedProjectile"): the shot turns towards the player and hits it.
// The shot is the projectile "Bolt" of the spitting enemies' type, a small cyan box. "PATH\shots" starts
// it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleShotsWorld = "shotsworld";
/// Where the gunner stands (its feet).
constexpr float kSampleShotsShooter[3] = {150.0f, 0.0f, 250.0f};

WsWorld SampleShotsWorld();
WsWorld SampleShotsStartWorld();
/// The start world "PATH\shots_vwtm", the level's script "shotsworld_vwtm" and its sector's package
/// "shotsworld" (the playground's scenery and main character from dataDir's packages/playground, the
/// actors "shooter" and "bolt"). False with error set on a failure.
bool BuildSampleShotsWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
