// The sample disc's checkpoints level, "checkpointsworld", on the playground's scenery and main
// character, started by "PATH\checkpoints" through "transab" as the other start worlds are. The
// character starts on the ground facing +z with a wall ahead of it, along x, ending at x 350; round the
// wall's far end lies the checkpoint "CornerCheckpoint" and the deathbox "CornerDeathbox" across the
// ground further on, which puts the character back at the checkpoint. To the right of the checkpoint
// floats a health pickup "Health", and beyond it, at the ground's right edge, the checkpoint
// "EdgeCheckpoint" (its spawn point back on the ground) over the deathbox "VoidDeathbox" below the edge,
// which catches the character falling off. The character's health is on the HUD at the top left.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleCheckpointsWorld = "checkpointsworld";
/// Where the character starts (x, z) on the ground (y 0), where the checkpoint round the corner puts it
/// back (x, z), the middle of its deathbox (x, z), where the health pickup floats, the middle of the
/// checkpoint at the edge (x, z) and where it puts the character back (x, z).
constexpr float kSampleCheckpointsStart[2] = {-550.0f, 0.0f};
constexpr float kSampleCheckpointsSpawn[2] = {550.0f, 400.0f};
constexpr float kSampleCheckpointsDeathbox[2] = {550.0f, 700.0f};
constexpr float kSampleCheckpointsHealth[3] = {720.0f, 40.0f, 552.0f};
constexpr float kSampleCheckpointsEdge[2] = {790.0f, 620.0f};
constexpr float kSampleCheckpointsEdgeSpawn[2] = {600.0f, 600.0f};

WsWorld SampleCheckpointsWorld();
WsWorld SampleCheckpointsStartWorld();
/// The start world "PATH\checkpoints_vwtm", the level's script "checkpointsworld_vwtm" and its sector's
/// package "checkpointsworld" (the playground's scenery and main character from dataDir's
/// packages/playground, the wall's actor from packages/platforms and the pickup's from
/// packages/deathrun). False with error set on a failure.
bool BuildSampleCheckpointsWorldPackages(const std::string& path, const std::string& dataDir,
                                         std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
