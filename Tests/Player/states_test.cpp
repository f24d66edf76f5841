// The main character's state system: its 23 states in order, how requests are accepted, replaced and
// refused, what reaches a state before the first change, and the passing word.
#include "player_support.h"

namespace {

using playertest::PlayerTest;

/// A state that notes what reaches it and refuses to be left for one state.
struct RecordingState : CMainCharacterState {
  // Answers 1, while the character's own Hit is expected to return 0 with this state current. The
  // two values differ so that the test can tell that a state's answer is not passed on.
  int Hit(EPSEHitType, CPropBase*, float*, float*, float) override {
    ++hits;
    return 1;
  }
  void EnableMovement(int) override { ++movement; }
  void PrepareForCutscene() override { ++cutscenes; }
  void PrepareForHoldState(unsigned int) override { ++holds; }
  // With refused left null this allows a change to any real state. Once a test sets it, that one
  // target is turned down and the others still pass.
  int ChangeToStateAllowed(Util_CState* target) override { return target != refused; }
  int hits = 0, movement = 0, cutscenes = 0, holds = 0;
  Util_CState* refused = nullptr;
};

class PlayerStates : public PlayerTest {};

TEST_F(PlayerStates, TheTwentyThreeStatesAreListedInMemberOrderAndNoneIsCurrent) {
  CPropMainCharacter* c = NewMainCharacter();
  static const char* const names[MAIN_CHARACTER_STATE_COUNT] = {
      "Move",     "Jump",     "ButtBounce", "Sprint",   "Fly",       "Stall",
      "Death",    "Drive",    "Operate",    "GiantNimbrel", "Attack", "StretchArms",
      "Puff",     "GiantHit", "Hit",        "Grab",     "Trip",      "Teleport",
      "MiniGame_Ownership", "MiniGame_WakeyShakey", "MiniGame_SneakySneaky", "MiniGame_TrainStopers", "ShrinkRay"};
  ASSERT_EQ(c->m_xStateSystem.GetNumEntries(), MAIN_CHARACTER_STATE_COUNT);
  Util_CListEntry* e = c->m_xStateSystem.GetFirst();
  EXPECT_EQ(e, (Util_CListEntry*)&c->m_xStates.xMove) << "the states are the block's members, in its order";
  // Follows m_next once per name with no test for the end of the list, so the count is asserted
  // first: a shorter list would take the walk past its last entry.
  for (const char* name : names) {
    const Util_CState* state = static_cast<Util_CState*>(e);
    EXPECT_STREQ(state->m_name, name);
    EXPECT_EQ(state->m_stateSystem, &c->m_xStateSystem);
    e = e->m_next;
  }
  EXPECT_EQ(static_cast<Util_CState*>(c->m_xStateSystem.GetLast()), (Util_CState*)&c->m_xStates.xShrinkRay);
  EXPECT_STREQ(c->m_xStateSystem.m_name, "MainCharacter");
  EXPECT_EQ(c->m_xStateSystem.m_pParent, c);
  EXPECT_EQ(c->m_xStateSystem.m_pxMainCharacter, c);
  EXPECT_EQ(c->m_xStateSystem.m_currentState, nullptr);
  EXPECT_EQ(c->m_xStateSystem.m_nPassingData, 0);
  EXPECT_EQ(c->m_xStates.xDrive.MainCharacter(), c);
}

// ChangeToState returns 1 when it makes the request pending and 0 when it changes nothing. A
// request is turned down if it is already pending, already current, or refused by the current
// state's ChangeToStateAllowed; otherwise it takes the place of the pending one. Both tables
// depend on their row order, since a row starts from the pending state that the row before it
// left.
TEST_F(PlayerStates, RequestsAreAcceptedReplacedAndRefusedAsTheStatesSay) {
  CPropMainCharacter* c = NewMainCharacter();
  CMainCharacterStateSystem& s = c->m_xStateSystem;
  CStates& x = c->m_xStates;
  RecordingState guard;
  guard.Setup("Guard", &s);
  guard.refused = &x.xHit;
  struct Request {
    const char* what;
    Util_CState* request;
    int accepted;
    Util_CState* pendingAfter;
  };
  // No state is current yet, so the guard's refusal plays no part here: requests are measured
  // against the pending one alone.
  const Request rows[] = {
      {"the first request", &guard, 1, &guard},
      {"the same again", &guard, 0, &guard},
      {"a second request replaces it", &x.xJump, 1, &x.xJump},
      {"the pending one again", &x.xJump, 0, &x.xJump},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(s.ChangeToState(r.request), r.accepted) << r.what;
    EXPECT_EQ(s.m_nextState, r.pendingAfter) << r.what;
  }
  Apply(c);
  EXPECT_EQ(s.m_currentState, &x.xJump) << "of two accepted requests the second applies";
  ASSERT_EQ(s.ChangeToState(&guard), 1);
  Apply(c);
  // The guard is now current with nothing pending, which is why the first row expects null. The
  // third row shows that asking for the current state does not cancel a change: Sprint stays
  // pending.
  const Request current[] = {
      {"the current state", &guard, 0, nullptr},
      {"another state", &x.xSprint, 1, &x.xSprint},
      {"the current state, with a change pending", &guard, 0, &x.xSprint},
      {"a state the current one will not leave for", &x.xHit, 0, &x.xSprint},
  };
  for (const auto& r : current) {
    EXPECT_EQ(s.ChangeToState(r.request), r.accepted) << r.what;
    EXPECT_EQ(s.m_nextState, r.pendingAfter) << r.what;
  }
  // The change is applied at the end of the character's post-update.
  c->PostUpdate();
  EXPECT_EQ(s.m_currentState, &x.xSprint);
  EXPECT_EQ(s.m_prevState, &guard);
  EXPECT_EQ(s.m_nextState, nullptr);
  s.m_currentState = nullptr;  // the guard goes before the character
}

TEST_F(PlayerStates, BeforeTheFirstChangeNothingReachesAState) {
  CPropMainCharacter* c = NewMainCharacter();
  RecordingState listed;
  listed.Setup("Listed", &c->m_xStateSystem);
  float force[4] = {1, 2, 3, 1};
  EXPECT_EQ(c->Hit((EPSEHitType)0, nullptr, force, nullptr, 1.0f), 0);
  c->EnableMovement(1);
  c->PrepareForCutscene();
  c->PrepareForHoldState(0x80000000u);
  c->Input();
  c->Update();
  EXPECT_EQ(c->CanPlayOverlayAnim(), 0);
  // The counters start at 0 and can only grow, so a sum of 0 proves that none of the calls above
  // got through.
  EXPECT_EQ(listed.hits + listed.movement + listed.cutscenes + listed.holds, 0);
  EXPECT_EQ(c->m_xStateSystem.m_currentState, nullptr);
  // Once current, the state hears each of them; a current placeholder lets overlays play.
  c->m_xStateSystem.ChangeToState(&listed);
  Apply(c);
  EXPECT_EQ(c->Hit((EPSEHitType)0, nullptr, force, nullptr, 1.0f), 0) << "a hit's answer is always 0";
  c->EnableMovement(1);
  c->PrepareForCutscene();
  c->PrepareForHoldState(0x80000000u);
  EXPECT_EQ(listed.hits, 1);
  EXPECT_EQ(listed.movement, 1);
  EXPECT_EQ(listed.cutscenes, 1);
  EXPECT_EQ(listed.holds, 1);
  // CanPlayOverlayAnim gave 0 with no current state; the same question is put again with Move
  // current and gets 1.
  c->m_xStateSystem.ChangeToState(&c->m_xStates.xMove);
  Apply(c);
  EXPECT_EQ(c->CanPlayOverlayAnim(), 1);
}

TEST_F(PlayerStates, DeathAndStallTakeNoHits) {
  CPropMainCharacter* c = NewMainCharacter();
  // Stall comes last so that it is the current state when the loop ends. The IsInDeathState check
  // below then meets a state from this pair that is not Death.
  for (Util_CState* final : {(Util_CState*)&c->m_xStates.xDeath, (Util_CState*)&c->m_xStates.xStall}) {
    c->m_xStateSystem.ChangeToState(final);
    Apply(c);
    EXPECT_EQ(c->Hit((EPSEHitType)0, nullptr, nullptr, nullptr, 1.0f), 0) << final->m_name;
  }
  EXPECT_EQ(c->IsInDeathState(), 0);
  c->m_xStateSystem.ChangeToState(&c->m_xStates.xDeath);
  Apply(c);
  EXPECT_EQ(c->IsInDeathState(), 1);
}

// The word belongs to the state system, not to a state, and a change of state does not clear it.
// Whoever sets it for the next state has to allow for that: a state that ignores the word leaves
// it for a later reader.
TEST_F(PlayerStates, ThePassingWordStaysUntilTheNextWriter) {
  CPropMainCharacter* c = NewMainCharacter();
  CMainCharacterStateSystem& s = c->m_xStateSystem;
  s.m_nPassingData = (int)MAIN_CHARACTER_PASS_JUMP_FALLING;
  // States that do not read the word leave it (the Jump state takes it on entry).
  for (Util_CState* state : {(Util_CState*)&c->m_xStates.xSprint, (Util_CState*)&c->m_xStates.xHit,
                             (Util_CState*)&c->m_xStates.xDeath}) {
    // Entered and then updated once, so both the entry and a frame of the state have had their
    // chance to overwrite the word.
    s.ChangeToState(state);
    Apply(c);
    c->Update();
    EXPECT_EQ((unsigned int)s.m_nPassingData, MAIN_CHARACTER_PASS_JUMP_FALLING) << state->m_name;
  }
  s.m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
  EXPECT_EQ((unsigned int)s.m_nPassingData, MAIN_CHARACTER_PASS_DEATH_FALL);
}

// An Update with nothing pending adds 1 to the time, one with a change pending adds nothing. The
// trace is 0 while Move waits, 2 after two updates in Move, still 2 while Jump waits; PostUpdate
// then hands the 2 to m_timeInPrevState and starts again from 0.
TEST_F(PlayerStates, TheTimeInAStateGrowsOnlyWithoutAPendingChange) {
  CPropMainCharacter* c = NewMainCharacter();
  CMainCharacterStateSystem& s = c->m_xStateSystem;
  s.ChangeToState(&c->m_xStates.xMove);
  c->Update();
  EXPECT_EQ(s.m_timeInCurrentState60ths, 0.0f) << "pending: no state, no time";
  c->PostUpdate();
  EXPECT_EQ(s.m_currentState, &c->m_xStates.xMove);
  c->Update();
  c->Update();
  EXPECT_EQ(s.m_timeInCurrentState60ths, 2.0f);
  s.ChangeToState(&c->m_xStates.xJump);
  c->Update();
  EXPECT_EQ(s.m_timeInCurrentState60ths, 2.0f) << "a change is pending";
  c->PostUpdate();
  EXPECT_EQ(s.m_timeInCurrentState60ths, 0.0f);
  EXPECT_EQ(s.m_timeInPrevState, 2.0f);
}

}  // namespace
