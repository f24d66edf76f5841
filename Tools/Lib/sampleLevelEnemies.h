// The sample disc's enemy kinds' level, "enemiesworld", on the playground's scenery with its main
// character at the playground's start, facing +z. Ahead of it stands the gunner ("Gunner", a patrolling
// enemy whose swing throws a shot at the player from its actor's animation event "FireProjectileAtPlayer")
// and on its left the bursting enemy ("Bubbler"), both on the patch "EnemyPatch" round the start and within
// reach: the attack list grants each its 5 of the 10 points, the gunner runs up and fires (its next
// swing in the same attack is 30 s away), the bubbler blows up its bubble as it follows and bursts after
// 4 s beside the player, blowing it away; staggered by the burst, the gunner goes for the player again. Further off, out of their reach, stand one enemy of each other kind: the armoured enemy
// ("Knight") on the right, the spitting enemy ("Spitter") on the left, which comes up, looks about and hides
// without firing, and at the back the tethered enemy ("Chained") on the right and the ramming enemy
// ("Rammer") on the left. The enemies wear the actor "kinds" (the main character's shape in red, with a node "bubble"
// at its head, the gunner's wind-up "attack_start" and swing "attack", and the inflating "inflate_start"
// and "inflate", whose event "InflateBurstingEnemy" blows the bubble up to its size so far); the shot is the projectile
// "Shot" of the spitting enemies' type, a small yellow box. "PATH\enemies" starts it through "transab", as
// the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleEnemiesWorld = "enemiesworld";
/// Where each enemy stands (its feet), and the frame of the gunner's swing at which it fires.
constexpr float kSampleEnemiesGunner[3] = {150.0f, 0.0f, 250.0f};
constexpr float kSampleEnemiesBubbler[3] = {-450.0f, 0.0f, 150.0f};
constexpr float kSampleEnemiesKnight[3] = {400.0f, 0.0f, 600.0f};
constexpr float kSampleEnemiesSpitter[3] = {-450.0f, 0.0f, 650.0f};
constexpr float kSampleEnemiesChained[3] = {550.0f, 0.0f, 850.0f};
constexpr float kSampleEnemiesRammer[3] = {-600.0f, 0.0f, 850.0f};

WsWorld SampleEnemiesWorld();
WsWorld SampleEnemiesStartWorld();
/// The start world "PATH\enemies_vwtm", the level's script "enemiesworld_vwtm" and its sector's package
/// "enemiesworld" (the playground's scenery and main character from dataDir's packages/playground, the
/// actors "kinds" and "shot" and the bubble's texture). False with error set on a failure.
bool BuildSampleEnemiesWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
