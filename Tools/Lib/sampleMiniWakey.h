// The sample disc's wakey-shakey mini-game, "mini-Wakey Shakey World 1", on the mini-game frame of
// sampleMiniGameWorlds.h and the playground's scenery. The giant "Hero" (the giant's actor with wrists
// and the game's kick, punch, shove and eye-laser strikes and their fumbles) stands on the ground at
// kSampleWakeyGiant facing +z; the tower "Tower" (three floors of 1.5 m, 3.2 m wide and 3 m deep) stands
// before it, its near face kSampleWakeyTowerGap ahead of the giant, so that every strike reaches it. Its
// side towards the camera (-x) holds the doors "TowerDoors" and the four windows of "TowerWindows" on the
// ground floor, where the button models "CrossButton", "CircleButton", "SquareButton" and
// "TriangleButton" show. The burger NPC "Burger" waits hidden outside the doors and runs out along the
// spline "BurgerPath" when the game ends, stopping at its end. The camera "WakeyCamera" looks at both
// from the side (from -x). The floors' buttons are kSampleWakeyFloors; the pad "Pad" binds A to the
// cross (jump), B to the circle, X to the square and Y to the triangle. "PATH\wakey" starts it through
// "transab".
#pragma once
#include <string>
#include <vector>

#include "sampleMiniGameWorlds.h"
#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleWakeyWorld = "mini-Wakey Shakey World 1";
constexpr const char* kSampleWakeyStart = "wakey";
/// The game's length in seconds.
constexpr float kSampleWakeyDuration = 8.0f;
/// Each floor's four places by pad button ('A', 'B', 'X', 'Y'; ' ' an empty place), top floor first
/// as the table's rows.
constexpr const char* kSampleWakeyFloors[3] = {"AB  ", "XY  ", "BA  "};
constexpr float kSampleWakeyGiant[3] = {0.0f, 0.0f, -250.0f};
constexpr float kSampleWakeyTowerGap = 190.0f;

WsWorld SampleWakeyWorld();
/// The game's entries of the mini-games' string table (title, instructions, results rows and lines).
const std::vector<MiniGameText>& SampleWakeyTexts();
/// The start world "PATH\wakey_vwtm", the world's script "mini-Wakey Shakey World 1_vwtm" and its
/// package (the playground's scenery, the giant's and the models' actors, the wrong button's sound and
/// the string table). False with error set on a failure.
bool BuildSampleWakeyWorldPackages(const std::string& path, const std::string& dataDir,
                                   std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools
