// The sample disc's machines level, "machinesworld", on the playground's scenery with its main
// character, who starts on the ground right of the ramp facing +z along a clear lane. To its left
// stands a winch ("Winch", an object mover) with its operator box between the two: held B there, the
// character walks to the winch's handle and turns it by the stick; the winch raises the red gate
// beside it ("Gate", a motion-controlled object that locks at its end), whose completion actions
// show the green flag ("Flag") hidden beyond the winch. Straight ahead stands a breakable crate
// ("Crate", a destructible prop broken by the spin) and further along the lane a test enemy ("Dummy",
// a patrolling enemy standing still that never attacks), to be sprinted at and butt-bounced on.
// "PATH\machines" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleMachinesWorld = "machinesworld";
/// Where the main character starts (facing +z), the winch, its gate and its flag stand, the operator
/// box's centre, the crate's centre and the enemy's feet.
constexpr float kSampleMachinesStart[3] = {550.0f, 0.0f, -450.0f};
constexpr float kSampleMachinesWinch[3] = {250.0f, 0.0f, -450.0f};
constexpr float kSampleMachinesGate[3] = {250.0f, 0.0f, -280.0f};
constexpr float kSampleMachinesFlag[3] = {120.0f, 0.0f, -450.0f};
constexpr float kSampleMachinesOperatorBox[3] = {390.0f, 0.0f, -450.0f};
constexpr float kSampleMachinesCrate[3] = {610.0f, 30.0f, -370.0f};
constexpr float kSampleMachinesEnemy[3] = {550.0f, 0.0f, 283.0f};

WsWorld SampleMachinesWorld();
WsWorld SampleMachinesStartWorld();
/// The start world "PATH\machines_vwtm", the level's script "machinesworld_vwtm" and its sector's
/// package "machinesworld" (the playground's scenery and main character from dataDir's
/// packages/playground and the machines' actors from packages/machines). False with error set on a
/// failure.
bool BuildSampleMachinesWorldPackages(const std::string& path, const std::string& dataDir,
                                      std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
