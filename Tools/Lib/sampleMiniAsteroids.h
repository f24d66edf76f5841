// The sample disc's asteroids mini-game, "mini-Asteroids World", on the mini-game frame of
// sampleMiniGameWorlds.h and the playground's scenery. The station stands at the origin on the ground
// (y 0); the asteroids come down from 2000 above it in four lanes along z, seen from the side by the
// camera "AsteroidsCamera". The turret "Turret" stands in the third lane (z 250) with the character
// "Tobble" beside it; its laser "TurretLaser" points straight up that lane at rest. The shield
// "Shield" (its mesh a wide translucent band over the station and the lanes, scaled alike on every
// axis for its wobble; its pulse "ShieldPulse") flashes where an asteroid strikes it. The schedule
// is two regular asteroids of the cross type (the A button) in the turret's lane,
// kSampleAsteroidsSecondRelease seconds apart; the station takes two strikes. The nine item models
// "Asteroid 0" to "Asteroid 8" are boxes of their own colours, listed in "AsteroidItems".
// "PATH\asteroids" starts it through "transab".
#pragma once
#include <string>
#include <vector>

#include "sampleMiniGameWorlds.h"
#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleAsteroidsWorld = "mini-Asteroids World";
constexpr const char* kSampleAsteroidsStart = "asteroids";
/// The asteroids' speed (units a second) from 2000 away, and the second row's release (seconds).
constexpr float kSampleAsteroidsSpeed = 400.0f;
constexpr float kSampleAsteroidsSecondRelease = 1.5f;
/// The lane (0 to 3) of the turret and of both rows.
constexpr int kSampleAsteroidsLane = 2;

WsWorld SampleAsteroidsWorld();
/// The game's entries of the mini-games' string table (title, instructions, results rows and lines).
const std::vector<MiniGameText>& SampleAsteroidsTexts();
/// The start world "PATH\asteroids_vwtm", the world's script "mini-Asteroids World_vwtm" and its package
/// (the playground's scenery, the models' actors and the string table). False with error set on a
/// failure.
bool BuildSampleAsteroidsWorldPackages(const std::string& path, const std::string& dataDir,
                                       std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
