// The sample disc's cutscene level, "cutsceneworld", in centimetres on the playground's scenery: the
// main character "Hero" starts inside the trigger box "CutsceneBox", whose condition (once) plays the
// cutscene "Cutscene". Its camera actor "cutcam" dollies in on the reference point "Stage" (the
// cutscene's origin, kSampleCutsceneStage) and zooms in while its two actors bring the red box "Red" and
// the gold box "Gold" from where they stand onto the stage and play their take "scene" there; the
// level's speech line "LINE_A" is spoken over it, the cutscene bars show, and once the camera's take has
// ended the boxes go back to their places and the view comes back, through black, to the chase camera
// "Chase". "PATH\cutscene" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleCutsceneWorld = "cutsceneworld";
/// The cutscene's origin, and where the two boxes stand before and after it.
/// The stage lies on the flat ground left of the start, the ramp rising behind it; the boxes stand before
/// the ramp's foot, either side of the start.
constexpr float kSampleCutsceneStage[3] = {-450.0f, 0.0f, 100.0f};
constexpr float kSampleCutsceneRed[3] = {-250.0f, 0.0f, 250.0f};
constexpr float kSampleCutsceneGold[3] = {250.0f, 0.0f, 250.0f};
/// The camera's take, in the actor's frames (30 a second).
constexpr int kSampleCutsceneTakeFrames = 120;

WsWorld SampleCutsceneWorld();
WsWorld SampleCutsceneStartWorld();
/// The start world "PATH\cutscene_vwtm", the level's script "cutsceneworld_vwtm" and its sector's package
/// "cutsceneworld" (the playground's scenery and main character from dataDir's packages/playground, the
/// camera actor, the boxes' actors and the level's speech table). False with error set on a failure.
bool BuildSampleCutsceneWorldPackages(const std::string& path, const std::string& dataDir,
                                      std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
