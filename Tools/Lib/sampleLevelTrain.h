// The sample disc's train-stopping level, "trainworld", on the playground's scenery and main
// character. The character starts in the trigger box "TrainBox" at the left back of the ground, whose
// condition (once) starts the mini-game "TrainGame": the character is held at the mark "TrainMark"
// facing +z, the red train "Train" stands halfway along its track "TrainTrack" straight ahead of it
// and drives towards it in surges, each new press of A (the pad's channel 4) pushing it back. The two
// onlookers "Crombie" and "Dreaded" stand either side of the track. Pushed back to the track's start
// the train breaks down and the game is won: the condition "OnTrainWon" then shows the green flag
// "WonFlag". Driven to the track's end, the game is lost and the flag stays hidden. While it plays the
// character wears the game's animation set "trainanims" (its own actor with the pushing poses). A won
// game ends in the cutscene "WonCutscene" over the broken-down train, a lost one in "LostCutscene" at
// the character's mark. The condition that starts the game also starts three puffs "TrainPuff" (a
// never-ending super-nova) from the pool "PuffPool" of three, either side of the track; the train's
// breakdown take starts a fourth before the train's front, which takes over the puff farthest from the view.
// "PATH\train" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleTrainWorld = "trainworld";
/// The lane's x, the character's start and mark (z), and the track's start and end (z): the train
/// comes from the start towards the mark.
constexpr float kSampleTrainLaneX = -500.0f, kSampleTrainStartZ = -550.0f, kSampleTrainMarkZ = -300.0f;
constexpr float kSampleTrainTrackStartZ = 600.0f, kSampleTrainTrackEndZ = -100.0f;

/// The pooled puff, its pool's size, where the trigger starts the three (world points, the farthest
/// from the start last) and the frame of the train's breakdown take that starts the fourth.
constexpr const char* kSampleTrainPuff = "TrainPuff";
constexpr int kSampleTrainPuffPoolSize = 3;
constexpr float kSampleTrainPuffs[3][3] = {{-300.0f, 170.0f, 50.0f}, {-720.0f, 210.0f, 250.0f}, {-300.0f, 210.0f, 450.0f}};
constexpr int kSampleTrainPuffFrame = 30;
constexpr const char* kSampleTrainWonCutscene = "WonCutscene";
constexpr const char* kSampleTrainLostCutscene = "LostCutscene";

WsWorld SampleTrainWorld();
WsWorld SampleTrainStartWorld();
/// The start world "PATH\train_vwtm", the level's script "trainworld_vwtm" and its sector's package
/// "trainworld" (the playground's scenery and main character from dataDir's packages/playground, the
/// level's actors from packages/train, and the onlookers' and the game's actors made from the
/// character's). False with error set on a failure.
bool BuildSampleTrainWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
