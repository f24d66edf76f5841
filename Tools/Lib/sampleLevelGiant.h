// The sample disc's giant-robot section, "giantworld", on the playground's scenery: its main character
// plays the giant robot (the level is a platform level and the character's control type is the
// giant's), wearing the actor "giant" (the playground character with the bones the giant's attacks
// look for, and punch, stomp and laser animations whose events run the giant's script actions). It
// starts at the back of the ground facing the step's wall along +z, with a breakable crate in its
// lane, another beside it and a trip hazard to its left. "PATH\giant" starts it through "transab", as the other start
// worlds do. Its pad: the stick, A punches, Y stomps, B fires the eye laser and X growls.
#pragma once
#include <string>
#include <vector>

#include "actorWriter.h"
#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleGiantWorld = "giantworld";
/// Where the giant starts; its first crate stands in its lane short of the step's wall, far enough
/// for the walk to become a jog, the second beside the lane, and the trip hazard across the ground.
constexpr float kSampleGiantStart[3] = {550.0f, 0.0f, -550.0f};
constexpr float kSampleGiantCrate[2][3] = {{550.0f, 0.0f, 740.0f}, {260.0f, 0.0f, 560.0f}};
constexpr float kSampleGiantHazard[3] = {-450.0f, 0.0f, 0.0f};

WsWorld SampleGiantWorld();
WsWorld SampleGiantStartWorld();
/// The giant's actor: the playground character's actor source (its "characteranims" line aside) with
/// the giant's bones added, its punch, stomp and laser animations on frames of their own, and the
/// events that open and close the punches' windows, start the stomp's shockwave and switch the laser.
bool SampleGiantActor(const std::string& heroSource, ActorDesc* out, std::string* error);
/// The giant's parts, for other levels on the playground's scenery with the giant as their character:
/// its controller "Pad", the giant "Hero" at kSampleGiantStart facing +z (wearing the actor "giant") and
/// its three effects "GiantLaser", "GiantScorch" and "GiantShockwave".
WsNode SampleGiantPad();
WsNode SampleGiantHero();
std::vector<WsNode> SampleGiantEffects();
/// The playground's files from dataDir's packages/playground with the giant's actor made from its
/// character added.
bool SampleGiantSceneryFiles(const std::string& dataDir, std::vector<PackageFile>* files, std::string* error);
/// The start world "PATH\giant_vwtm", the level's script "giantworld_vwtm" and its sector's package
/// "giantworld" (the playground's scenery from dataDir's packages/playground, the giant's actor made
/// from its character, and the crate and the hazard from packages/giant). False with error set on a failure.
bool BuildSampleGiantWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
