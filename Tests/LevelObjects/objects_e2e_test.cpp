// End to end on the executable: the level objects' level ("lv\objects"), the playground's scenery with
// its main character as the puffing kind. A pad script spins the character three times beside the
// crate at the start of its lane (each spin sweeps it some 26 times: its remaining share rises over it,
// and the third spin breaks it), walks it up to the button and
// spins again (the button disappears and unlocks the door), walks it on through the door, now opening,
// under the pylon's arc (harmless to a character carrying no current) and across the hazard's track
// while the hazard is away at its far end onto the bounce peg, jumps and butt-bounces twice on the
// peg, puffs at the windmill and the fan at the lane's end, which wind up and spin, and walks it back
// down the lane into the hazard, which hurts it and knocks it away. The log shows the states in that
// order; the frames of the crate's damage texture stepping, the button, the door, the peg, the puff
// and the hazard's knock are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs give
// the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1470-1474 B\n"              // the first spin at the crate
    "1520-1524 B\n"              // the second
    "1570-1574 B\n"              // the third, which breaks it
    "1610-1635 stick=0,127\n"    // up the lane to the button
    "1645-1649 B\n"              // the spin that presses it
    "1690-1725 stick=0,127\n"    // through the door, opening
    "1740-1765 stick=0,127\n"    // across the hazard's track onto the peg
    "1790-1793 A\n"              // a jump
    "1805-1808 X\n"              // and the butt-bounce onto the peg
    "1880-1883 A\n"              // again
    "1895-1898 X\n"
    "1950-2040 Z\n"              // the puff at the windmill and the fan
    "2120-2200 stick=0,-127\n";  // back down the lane into the hazard
constexpr int kFirstHit = 1500, kSecondHit = 1545, kBroken = 1600, kPressed = 1670, kDoorOpen = 1700, kOnPeg = 1860,
              kPegDown = 1930, kPuffing = 2030, kKnocked = 2300;
constexpr int kFrames = 2340;
const std::vector<int> kShots = {kFirstHit, kSecondHit, kBroken, kPressed, kDoorOpen, kOnPeg, kPegDown, kPuffing, kKnocked};
const char* const kNames[9] = {"objects_first_hit", "objects_second_hit", "objects_broken",  "objects_pressed",
                               "objects_door_open", "objects_on_peg",     "objects_peg_down", "objects_puffing",
                               "objects_knocked"};

}  // namespace

TEST(LevelObjects, TheCharacterBreaksPressesBouncesAndBlowsAlikeInTwoRuns) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("objects"), "lv/objects", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("objects"), "lv/objects", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {"world 'objectsworld': SUCCESS",
                                          hero + "enters Move",
                                          hero + "enters Attack",  // the crate's three spins
                                          hero + "enters Move",
                                          hero + "enters Attack",
                                          hero + "enters Move",
                                          hero + "enters Attack",
                                          hero + "enters Move",
                                          hero + "enters Attack",  // the button's
                                          hero + "enters Move",
                                          hero + "enters Jump",  // the two butt-bounces on the peg
                                          hero + "enters ButtBounce",
                                          hero + "enters Move",
                                          hero + "enters Jump",
                                          hero + "enters ButtBounce",
                                          hero + "enters Move",
                                          hero + "enters Puff",
                                          hero + "enters Move",
                                          hero + "enters Hit",  // the hazard's touch, on the way back
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  // The first crossing of the hazard's track is clear of it: the only touch comes after the puff.
  EXPECT_GT(first.log.find(hero + "enters Hit"), first.log.rfind(hero + "enters Puff")) << first.log;
  qftest::ExpectNoLevelErrors(first, "objectsworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "LevelObjects");
}
