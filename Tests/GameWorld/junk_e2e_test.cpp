// End to end on the executable: the sample disc's start world "lv\junk" goes through the transition
// world to "mini-Junk World 1", which opens in the mini-game mode on its instructions page; one press
// of A leaves the page and the game runs. The first piece, a good one, rides the belt towards the bad
// bucket; A held as it passes under the crane lifts it on the beam, and let go it falls back on the
// belt's good side and slides into the good bucket: a correct drop. The instructions page, the lifted
// piece, the piece let go and the belt after the good bucket took it are kept as goldens
// (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them); two runs of the script
// give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleMiniJunk.h"

namespace {

// The instructions page shows by frame 1500 and may be left a second later; the press at 1530 starts
// the game, whose first piece drops at once and the next every 3 s (150 frames).
// A is held from before the piece reaches the crane until it hangs there.
const char* const kInput = "1530-1531 A\n1585-1680 A\n";

constexpr int kInstructions = 1510, kLifted = 1660, kLetGo = 1720, kInTheBucket = 1800;
constexpr int kFrames = 1850;  // the piece counts in the bucket a few frames after the last shot

const std::string kWorld = qftools::kSampleJunkWorld;

}  // namespace

TEST(JunkWorld, TheCraneLiftsAGoodPieceOffItsWayToTheBadBucketIntoTheGoodOneAndTwoRunsAlike) {
  const std::vector<int> shots = {kInstructions, kLifted, kLetGo, kInTheBucket};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("junk"), "lv/junk", kFrames, shots, kInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("junk"), "lv/junk", kFrames, shots, kInput);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'junk' path 'lv\\'",
                                               "world 'transab': SUCCESS",
                                               "CFMode_World::SetWorld: world '" + kWorld + "' path ''",
                                               "CGlobalData: pushing CGameMode_MiniGame",
                                               "world '" + kWorld + "': SUCCESS",
                                               "CScrapScrambleController: a good piece in the good bucket (correct drops 1)"}));
  EXPECT_EQ(first.log.find("in the bad bucket"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, kWorld);
  const char* const names[4] = {"junk_instructions", "junk_lifted", "junk_let_go", "junk_in_the_bucket"};
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}
