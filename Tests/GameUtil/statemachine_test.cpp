// The state-machine framework: checked, parked and applied changes, focus calls and forwarding.
#include <gtest/gtest.h>

#include <string>

#include "Game/Util_CStateSystem.h"
#include "feCore/CFSystem.h"
#include "qftest.h"

namespace {

// Writes each call it gets from the state system into a shared string, as a letter and the state's
// tag, so that a whole run compares with text such as "-a+c": a loses focus, then c gains it.
// ChangeToState checks a request and parks it in m_nextState, and CheckForStateChange later
// applies it with the focus calls; the tests drive the two separately. Setup links a state into
// its system, and the order of those calls is the order of the list. The states can also refuse a
// change or ask for another one while losing focus.
struct TraceState : Util_CState {
  explicit TraceState(std::string* t, const char* n) : trace(t), tag(n) {}
  void Update() override { *trace += std::string("U") + tag; }
  void PostUpdate() override { *trace += std::string("P") + tag; }
  void Input() override { *trace += std::string("I") + tag; }
  void Render_Midground(TFRoomViewInfo*) override { *trace += std::string("M") + tag; }
  void Render_Foreground(TFRoomViewInfo*) override { *trace += std::string("F") + tag; }
  void LoseFocus() override {
    *trace += std::string("-") + tag;
    // Runs in the middle of a change that is being applied, when another state is already the
    // target.
    if (redirectOnLose) m_stateSystem->ChangeToState(redirectOnLose);
  }
  void GainFocus() override { *trace += std::string("+") + tag; }
  void Init() override { *trace += std::string("i") + tag; }
  // Answers whether this state may be entered; ChangeToStateAllowed answers whether it may be
  // left. Both count how often they were asked.
  int StateAllowed() override {
    ++allowedAsked;
    return allowed;
  }
  int ChangeToStateAllowed(Util_CState*) override {
    ++leaveAsked;
    return mayLeave;
  }
  std::string* trace;
  const char* tag;
  int allowed = 1, mayLeave = 1, allowedAsked = 0, leaveAsked = 0;
  Util_CState* redirectOnLose = nullptr;
};

class StateMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(1u * 1024u * 1024u);
    // One 60th per update, so the times checked below equal the number of updates.
    CFSystem::deltaT60ths = 1.0f;
    a.Setup("A", &sys);
    b.Setup("B", &sys);
    c.Setup("C", &sys);
  }
  void TearDown() override {
    // Unlinks the states without deleting them, since they are members of the fixture and not heap
    // objects.
    sys.Clear(0);
    bShutdownHeap();
  }
  std::string trace;
  Util_CStateSystem sys;
  // Declared after the string and the system they point to, so that they are destroyed before
  // both.
  TraceState a{&trace, "a"}, b{&trace, "b"}, c{&trace, "c"};
};

}  // namespace

TEST_F(StateMachine, InitCallsEveryStateInListOrderAndGivesTheFirstFocusWithoutChecks) {
  int owner = 0;
  sys.Init("sys", &owner, 1.0f, 2.0f);
  // All three states are initialised before the first in the list gains focus.
  EXPECT_EQ(trace, "iaibic+a");
  EXPECT_EQ(a.allowedAsked, 0);
  EXPECT_TRUE(a.IsActive());
  EXPECT_EQ(b.GetParent(), &owner);
  EXPECT_EQ(sys.m_prevState, nullptr);
  trace.clear();
  sys.Init("sys", &owner);  // a second Init keeps the current state
  EXPECT_EQ(trace, "iaibic");
  EXPECT_EQ(sys.m_currentState, &a);
}

TEST_F(StateMachine, InitBeforeAnyStateIsSetUpLeavesTheFirstChangeToSupplyIt) {
  Util_CStateSystem empty;
  empty.Init("empty", nullptr);
  TraceState s(&trace, "s");
  s.Setup("S", &empty);
  // Would block a change only if this state were asked to let go, which the zero count below rules
  // out.
  s.mayLeave = 0;
  EXPECT_EQ(empty.m_currentState, nullptr);
  EXPECT_EQ(empty.ChangeToState(&s), 1);  // no current state: only StateAllowed is asked
  EXPECT_EQ(s.allowedAsked, 1);
  EXPECT_EQ(s.leaveAsked, 0);
  // Accepting the request only parked it; the state becomes current here, and with none before it
  // the trace has no "-".
  empty.CheckForStateChange();
  EXPECT_EQ(empty.m_currentState, &s);
  EXPECT_EQ(trace, "+s");
  empty.Clear(0);
}

TEST_F(StateMachine, RequestsForTheCurrentOrPendingStateAreRefused) {
  sys.Init("sys", nullptr);
  EXPECT_EQ(sys.ChangeToState(&a), 0);
  EXPECT_EQ(sys.ChangeToState(&b), 1);
  EXPECT_EQ(sys.ChangeToState(&a), 0);  // the current state: the pending change stays
  EXPECT_EQ(sys.m_nextState, &b);
  EXPECT_EQ(sys.ChangeToState(&b), 0);
  b.allowed = 0;
  // A different state takes the place of the pending b, which is never entered.
  EXPECT_EQ(sys.ChangeToState(&c), 1);
  c.allowed = 0;
  // Otherwise c would be refused for being the pending state, whatever StateAllowed answers.
  sys.m_nextState = nullptr;
  EXPECT_EQ(sys.ChangeToState(&c), 0);  // not allowed to be entered
  a.mayLeave = 0;
  c.allowed = 1;
  EXPECT_EQ(sys.ChangeToState(&c), 0);  // the current state will not be left
}

TEST_F(StateMachine, TheLaterOfTwoAcceptedRequestsWinsAndTheFirstGetsNoFocusCalls) {
  sys.Init("sys", nullptr);
  trace.clear();
  EXPECT_EQ(sys.ChangeToState(&b), 1);
  EXPECT_EQ(sys.ChangeToState(&c), 1);
  sys.CheckForStateChange();
  EXPECT_EQ(trace, "-a+c");
  // The previous state is the one that was really current; b was only pending and leaves no mark.
  EXPECT_EQ(sys.m_prevState, &a);
  EXPECT_EQ(sys.m_nextState, nullptr);
}

TEST_F(StateMachine, AChangeAcceptedInsideLoseFocusReplacesTheTarget) {
  sys.Init("sys", nullptr);
  trace.clear();
  a.redirectOnLose = &c;
  sys.ChangeToState(&b);
  // The target has to be read again after LoseFocus: b was pending when the change began, but a's
  // request for c replaces it, and b gets no focus call.
  sys.CheckForStateChange();
  EXPECT_EQ(trace, "-a+c");
  EXPECT_EQ(sys.m_currentState, &c);
}

TEST_F(StateMachine, UpdateAndPostUpdateSkipWhileAChangeIsPendingButInputAndRenderReachTheState) {
  sys.Init("sys", nullptr);
  trace.clear();
  sys.Update();
  sys.Update();
  sys.PostUpdate();
  EXPECT_EQ(trace, "UaUaPa");
  // Two updates of one 60th each; PostUpdate adds no time.
  EXPECT_FLOAT_EQ(sys.m_timeInCurrentState60ths, 2.0f);
  trace.clear();
  sys.ChangeToState(&b);
  sys.Update();
  sys.PostUpdate();
  sys.Input();
  sys.Render_Midground(nullptr);
  sys.Render_Foreground(nullptr);
  EXPECT_EQ(trace, "IaMaFa");
  EXPECT_FLOAT_EQ(sys.m_timeInCurrentState60ths, 2.0f);  // the time does not advance either
  sys.CheckForStateChange();
  // Applying the change hands the time of 2 over to the previous state and starts the new one at
  // 0.
  EXPECT_FLOAT_EQ(sys.m_timeInPrevState, 2.0f);
  EXPECT_FLOAT_EQ(sys.m_timeInCurrentState60ths, 0.0f);
}

TEST_F(StateMachine, APendingChangeAcceptedBeforeAStickyStateBecameCurrentIsStillApplied) {
  sys.Init("sys", nullptr);
  sys.ChangeToState(&b);
  sys.CheckForStateChange();
  b.mayLeave = 0;
  EXPECT_EQ(sys.ChangeToState(&c), 0);
  sys.m_nextState = &c;  // accepted while a was current
  // Permission is asked when a request is made, not when it is applied, so b's refusal to be left
  // does not stop this.
  sys.CheckForStateChange();
  EXPECT_EQ(sys.m_currentState, &c);
}

TEST_F(StateMachine, DestroyingTheSystemLeavesItsStatesUnlinkedAndAStateLeavesItsSystem) {
  std::string t;
  TraceState* kept = nullptr;
  {
    Util_CStateSystem local;
    TraceState* s = new ("File", 0, 0x1001) TraceState(&t, "s");
    kept = new ("File", 0, 0x1001) TraceState(&t, "k");
    s->Setup("S", &local);
    kept->Setup("K", &local);
    // Deleting a linked state takes it out of its system, so the count drops from 2 to 1.
    delete s;
    EXPECT_EQ(local.GetNumEntries(), 1);
  }
  // Unlike a plain list, the system does not delete the states it still holds when it is
  // destroyed; it only unlinks them, so the test deletes this one itself.
  EXPECT_EQ(kept->m_list, nullptr);
  delete kept;
}
