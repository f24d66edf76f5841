// The sample disc's level objects' level, "objectsworld", on the playground's scenery with its main
// character as the puffing kind (B spins, Z blows, A jumps, X butt-bounces in the air). The character
// starts at the left back of the ground facing +z, and a lane runs straight ahead of it beside the
// ramp: a breakable crate just right of the lane (three spins break it, its remaining share shown over
// it as it is hit), a button beside the lane that, spun while the character is near, disappears and
// unlocks the door standing across the lane further on (a smart door without a portal, opening by
// distance once unlocked), a pylon beside the lane whose arc crosses it to a post opposite (it hurts
// only a character carrying the current), a hazard sliding to and fro across the lane on its spline
// (a touch hurts the character and knocks it away), a bounce peg in the lane that steps down as it is
// butt-bounced, and at the lane's end a windmill and a fan side by side on their masts, which the
// puff winds and spins. "PATH\objects" starts it through "transab", as
// the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleObjectsWorld = "objectsworld";
/// The lane's x, where the character starts along it (z), and where each object stands (x, z).
constexpr float kSampleObjectsLaneX = -500.0f, kSampleObjectsStartZ = -550.0f;
constexpr float kSampleObjectsCrate[2] = {-400.0f, -500.0f};
constexpr float kSampleObjectsButton[2] = {-410.0f, -250.0f};
constexpr float kSampleObjectsDoor[2] = {-500.0f, 0.0f};
constexpr float kSampleObjectsPylon[2] = {-620.0f, 100.0f};  // its arc crosses the lane to a post opposite
constexpr float kSampleObjectsHazardZ = 200.0f;  // it slides along x between -750 and -250
constexpr float kSampleObjectsPeg[2] = {-500.0f, 420.0f};
constexpr float kSampleObjectsWindmill[2] = {-570.0f, 700.0f};
constexpr float kSampleObjectsFan[2] = {-430.0f, 700.0f};

WsWorld SampleObjectsWorld();
WsWorld SampleObjectsStartWorld();
/// The start world "PATH\objects_vwtm", the level's script "objectsworld_vwtm" and its sector's
/// package "objectsworld" (the playground's scenery and main character from dataDir's
/// packages/playground and the objects' actors from packages/objects). False with error set on a failure.
bool BuildSampleObjectsWorldPackages(const std::string& path, const std::string& dataDir,
                                     std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
