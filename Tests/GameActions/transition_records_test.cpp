// Transition records of world scripts that cannot be carried out are refused with a log line and leave
// no transition world; the longest names a record holds are taken whole.
#include <functional>
#include <string>

#include "Game/CGameMode_TransitionWorld.h"
#include "script_support.h"

using namespace gametest;
using qftools::WsActionEntry;

namespace {

// Adds only the stderr capture to ScriptTest: the refusals are read as text, the accepted record
// from the world it makes.
class TransitionRecords : public ScriptTest {
 protected:
  // Returns what f writes to stderr. GoogleTest allows one stderr capture at a time, so f must not
  // start another.
  std::string Captured(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
};

}  // namespace

TEST_F(TransitionRecords, MalformedTransitionRecordsAreRefusedWithALogLine) {
  const std::string name63(63, 'w');
  // Types 5 and 6 stand on either side of the upper limit: 5 makes a world, 6 is refused.
  const struct {
    const char* what;
    std::string transitionWorld, nextWorld;
    int type;
    bool worldMade;
    const char* logged;  // null: nothing refused
  } rows[] = {
      {"transition type above the last", "trans_a", "level_b", 6, false, "out of range"},
      {"transition type far out of range", "trans_a", "level_b", 77, false, "out of range"},
      {"negative transition type", "trans_a", "level_b", -1, false, "out of range"},
      {"the longest next world", "trans_a", name63, 5, true, nullptr},
  };
  for (const auto& r : rows) {
    // Cleared for each row, so a world left by the row before cannot pass for this one's.
    g_globalData.m_pxTransitionWorld = nullptr;
    WsActionEntry prepare("PrepareWorldTransition");
    prepare.Text("transitionWorld", r.transitionWorld).Text("nextWorld", r.nextWorld).Set("transitionType", {(double)r.type});
    const std::string log = Captured([&] { RunAction(prepare); });
    if (r.logged)
      EXPECT_NE(log.find(r.logged), std::string::npos) << r.what << ": " << log;
    else
      EXPECT_EQ(log.find("refused"), std::string::npos) << r.what << ": " << log;
    // Read before the queue runs, so the checks see what the action itself left.
    CGameMode_TransitionWorld* made = g_globalData.m_pxTransitionWorld;
    EXPECT_EQ(made != nullptr, r.worldMade) << r.what;
    if (made) {
      EXPECT_EQ(std::string(made->worldName), r.transitionWorld) << r.what;
      EXPECT_EQ(std::string(made->m_sNextWorld), r.nextWorld) << r.what;
    }
    stack->fRunActionQueue();
    // Takes the accepted row's world off the stack again, so it does not stay there after the
    // test.
    if (made) stack->fExtractModeNow(made, nullptr);
  }
  // Later tests must not find a pointer to the extracted world.
  g_globalData.m_pxTransitionWorld = nullptr;
}
