// The sample disc's scrap-sorting mini-game, "mini-Junk World 1", on the mini-game frame of
// sampleMiniGameWorlds.h and the playground's scenery. A belt (a still box, its top at
// kSampleJunkBeltTop) runs along +z from the drop point "JunkDrop" to the split point "JunkSplit" at
// the origin and on past it; the good bucket stands off the belt's +x side, the bad bucket off its -x
// side, each with its point ("GoodBucketPoint", "BadBucketPoint") a little under the belt's top. The
// crane head "CraneHead" hangs over the belt's +x half before the split, its beam "magnet_elec" under
// it; at rest it lies over the pieces' path. The piece model "planepiece" (a box showing one of the 26
// junk meshes, each a box of its kind's colour: good green, bad red, neutral grey) is copied to six by
// the controller "JunkController", whose 24 rows ("JunkRows") send the first good piece towards the
// bad bucket and the first bad piece towards its own; the rows after them alternate. The controller
// node "Pad" binds the A button to the crane's channel 6. "PATH\junk" starts it through "transab".
#pragma once
#include <string>
#include <vector>

#include "sampleMiniGameWorlds.h"
#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleJunkWorld = "mini-Junk World 1";
constexpr const char* kSampleJunkStart = "junk";
/// The belt's top (y), the belt's speed (units a second) and the seconds between drops.
constexpr float kSampleJunkBeltTop = 200.0f;
constexpr float kSampleJunkBeltSpeed = 150.0f;
constexpr float kSampleJunkReleaseTime = 3.0f;

WsWorld SampleJunkWorld();
/// The game's entries of the mini-games' string table (title, instructions, results rows and lines).
const std::vector<MiniGameText>& SampleJunkTexts();
/// The start world "PATH\junk_vwtm", the world's script "mini-Junk World 1_vwtm" and its package (the
/// playground's scenery, the meshes and the string table). False with error set on a failure.
bool BuildSampleJunkWorldPackages(const std::string& path, const std::string& dataDir,
                                  std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
