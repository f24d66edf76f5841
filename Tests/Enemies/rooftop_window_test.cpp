// The roof-top level's breakable window: a whole window breaks once, with its shatter effect, and stays
// broken; its record reads back, and records cut short or out of range are refused.
#include "Enemies/CPropRoofTopBreakableWindow.h"
#include "kinds_support.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// Breaks windows and reads their records, watching the state, the animations noted on the window
// and the shared call log. Break acts only on a whole window: it starts the animation and the
// effect, and a later Update turns breaking into broken. Reading a record sets the state directly,
// without going through Break.
class RoofTopWindow : public KindsTest {
 protected:
  using Window = Noting<CPropRoofTopBreakableWindow>;
  Window* MakeWindow(const char* name) {
    Window* w = Kind<CPropRoofTopBreakableWindow, CIECGameObject>(name);
    // Each window gets a recording effect under its own name, so that starting the shatter shows
    // up in the call log.
    w->m_pxGlassShatterEffect = Add(new ("File", 0, 0x1001) gametest::RecordingEffect(), (std::string(name) + "shatter").c_str());
    return w;
  }
};

TEST_F(RoofTopWindow, AWholeWindowBreaksWithItsShatterThenIsBrokenOnceTheAnimationHasEnded) {
  Window* w = MakeWindow("window");
  w->Break();
  EXPECT_EQ(w->m_eState, EROOFTOPBREAKABLEWINDOWSTATE_BREAKING);
  EXPECT_EQ(w->LastAnim(), C("destroy"));
  EXPECT_EQ(Count("start("), 1);
  EXPECT_EQ(Count("CFWorldNode::MakeAttachment("), 1);
  w->Update();  // the animation has ended
  EXPECT_EQ(w->m_eState, EROOFTOPBREAKABLEWINDOWSTATE_BROKEN);
  EXPECT_EQ(w->LastAnim(), C("destroyed"));
  EXPECT_TRUE(w->simObjectFlags.excludeFromSimulation);
}

TEST_F(RoofTopWindow, BreakingAWindowThatIsBreakingOrBrokenDoesNothing) {
  for (ERoofTopBreakableWindowState state : {EROOFTOPBREAKABLEWINDOWSTATE_BREAKING, EROOFTOPBREAKABLEWINDOWSTATE_BROKEN}) {
    Window* w = MakeWindow(state == EROOFTOPBREAKABLEWINDOWSTATE_BREAKING ? "breaking" : "broken");
    w->m_eState = state;
    // Cleared after the window is made, so that the count below sees only what Break itself logs.
    g_scriptCallLog.Clear();
    w->Break();
    EXPECT_EQ(w->m_eState, state);
    EXPECT_TRUE(w->anims.empty()) << "state " << state;
    EXPECT_EQ(Count(""), 0) << "state " << state;
  }
}

TEST_F(RoofTopWindow, TheRecordReadsBackWithoutReplayingAndBadRecordsAreRefusedWithALog) {
  Window* w = MakeWindow("window");
  w->m_eState = EROOFTOPBREAKABLEWINDOWSTATE_BROKEN;
  const std::vector<char> record = Record(w);
  Window* back = MakeWindow("back");
  ASSERT_EQ(ReadRecord(back, record), 1);
  EXPECT_EQ(back->m_eState, EROOFTOPBREAKABLEWINDOWSTATE_BROKEN);
  EXPECT_TRUE(back->anims.empty()) << "no animation replayed";
  EXPECT_EQ(Record(back), record);
  Window* reader = MakeWindow("reader");
  // Cuts at every byte, so a value broken off in the middle is refused too. One reader serves all
  // cuts, and must still be whole after each.
  for (size_t n = 0; n < record.size(); ++n) {
    std::vector<char> cut(record.begin(), record.begin() + (long)n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(reader, cut), 0) << "cut at " << n;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos) << "cut at " << n;
    EXPECT_EQ(reader->m_eState, EROOFTOPBREAKABLEWINDOWSTATE_NORMAL);
  }
  // One value below the range and two above it, up to the largest int.
  for (int bad : {-1, 3, 0x7FFFFFFF}) {
    std::vector<char> wrong = record;
    // The state is the record's last four bytes, high byte first: 3 is written as 0, 0, 0, 3.
    const size_t at = wrong.size() - 4;
    for (int k = 0; k < 4; ++k) wrong[at + k] = (char)((unsigned)bad >> (24 - 8 * k));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(reader, wrong), 0) << bad;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("out of range"), std::string::npos) << bad;
    EXPECT_EQ(reader->m_eState, EROOFTOPBREAKABLEWINDOWSTATE_NORMAL) << bad;
  }
}

}  // namespace
