// End to end on the executable: the sample disc's start world "lv\play" starts the first playable
// level, the playground, through the transition world, and a pad script plays it: the main character
// stands, walks up the ramp onto the plateau, turns right and jumps onto the step, jumps and
// double-jumps there, and walks off the step's edge into the void, where the long fall asks for
// Death. The log shows its states in that order; the frames standing, walking, on the step with the
// camera come round, at the top of the double jump and after landing are kept as goldens
// (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs give the
// same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelWorlds.h"

namespace {

// The playground's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1500-1632 stick=0,127\n"  // up the ramp and onto the plateau
    "1633-1690 stick=127,0\n"  // turning right, towards the step
    "1647-1652 A\n"            // the jump onto the step
    "1720-1724 A\n"            // a jump on the step
    "1740-1744 A\n"            // and its double jump
    "1830-1950 stick=0,127\n";  // off the step's edge
constexpr int kStanding = 1490, kWalking = 1530, kCameraFollowed = 1700, kTopOfJump = 1769, kLanded = 1816;
constexpr int kFrames = 2250;  // the fall has lasted long enough to ask for Death
const std::vector<int> kShots = {kStanding, kWalking, kCameraFollowed, kTopOfJump, kLanded};
const char* const kNames[5] = {"playground_standing", "playground_walking", "playground_camera_followed",
                               "playground_top_of_jump", "playground_landed"};

}  // namespace

TEST(Playground, ThePadScriptWalksJumpsAndFallsAndTwoRunsLookAlike) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("playground"), "lv/play", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("playground"), "lv/play", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {
      "CFMode_World::SetWorld: world 'play' path 'lv\\'", "CGlobalData: pushing FullFrontEnd", "world 'transab': SUCCESS",
      "CFMode_World::SetWorld: world 'playground' path ''", "CGlobalData: pushing Level",
      hero + "has 23 states: Move Jump ButtBounce Sprint Fly Stall Death Drive Operate GiantNimbrel Attack StretchArms "
             "Puff GiantHit Hit Grab Trip Teleport MiniGame_Ownership MiniGame_WakeyShakey MiniGame_SneakySneaky "
             "MiniGame_TrainStopers ShrinkRay",
      hero + "requests Move",
      hero + "is main character 0", "playground loaded, 3 resources", "world 'playground': SUCCESS",
      hero + "enters Move",
      hero + "enters Jump",  // onto the step
      hero + "enters Move",
      hero + "enters Jump",  // the jump and its double jump
      hero + "enters Move",
      hero + "enters Jump",  // off the edge, falling
      hero + "enters Death", "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // Once the death's fade has run the character is back in its level's start state.
  const size_t death = first.log.find(hero + "enters Death");
  EXPECT_EQ(first.log.find(hero + "enters", death + 1), first.log.find(hero + "enters Move", death + 1))
      << "Move after Death\n" << first.log;
  qftest::ExpectNoLevelErrors(first, "playground");
  // The character moves and the camera with it: no two of the frames alike.
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
