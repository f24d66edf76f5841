// The sprint: the two start overlays in turn, the charge-up's harmless hits, the floor and ceiling
// left alone, head-first and glancing contacts, the enemy that stops it, the sprint-through reactive
// object, the release back to Move, the sprint test and the saved contact callback given back once.
#include <math.h>

#include "bMaths/quat.h"
#include "moves_support.h"
#include "qexp_ReactiveObject.h"
#include "qfscriptcalllog.h"

namespace {

using movestest::MovesTest;

// The character stands on the ground with the sprint button held, facing +z, beside a wall that
// records its hits. Tests enter the sprint state in its charge-up, or go on to the running
// substate through Run, and pass hand-made contacts straight to SprintContactCallback. The outcome
// is read from the call log, the requested next state and the character's flags. A state request
// takes effect only with Apply, so tests check the request and the leaving separately.
class Sprint : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    Ground(true);
    c->m_nSprintSoundCRC = 0x5151u;
    c->m_xControlData.m_uFlags = CONTROL_boSpecialDown;
    wall = NewProp(new ("File", 0, 0x1001) movestest::RecordingProp(), "wall");
    wallBody = BodyOf(wall);
    // Unturned: the forward vector is +z.
    float* q = c->nextTransform->orientation;
    // With the identity orientation, the z part of a contact normal is the cosine of its angle to
    // the facing.
    q[0] = q[1] = q[2] = 0.0f, q[3] = 1.0f;
  }
  CMainCharacterStateSprint& sprint() { return c->m_xStates.xSprint; }
  /// Into the running substate.
  void Run() {
    Enter(&sprint());
    // An empty chain is what the sprint sees once the start overlay has blended into the run, so
    // clearing it lets the next Update leave the charge-up without playing the animation.
    c->m_pxCharacterAnimSystem->m_eChainMode = EOVERLAYANIMCHAIN_NONE;
    sprint().Update();
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(sprint().m_eSprintSubstate, ESPRINTSUBSTATE_SPRINT);
  }
  /// One contact with the wall, the character first, with the normal (x, y) and z the rest.
  int Touch(float nz, float ny, CPropBase* other = nullptr, bool characterFirst = true) {
    // Without another prop the wall is touched. characterFirst swaps the bodies inside the
    // contact, while the callback's own arguments keep their order.
    _TBBody* otherBody = other ? BodyOf(other) : wallBody;
    _TBSimulationContact contact = characterFirst ? Contact(body(), otherBody, ny) : Contact(otherBody, body(), ny);
    contact.collision.normal[2] = nz;
    return CMainCharacterStateSprint::SprintContactCallback(nullptr, body(), otherBody, &contact, 1);
  }
  int WallHits(int type) {
    // The prefix ends after the hit type, so any damage matches, and the CRC keeps hits on other
    // props out of the count.
    char prefix[64];
    snprintf(prefix, sizeof prefix, "RecordingProp::Hit(%08X, %d,", wall->crc, type);
    return Count(prefix);
  }
  movestest::RecordingProp* wall = nullptr;
  _TBBody* wallBody = nullptr;
};

// Its address is what matters: the tests compare it with the character's current callback.
static int Original(_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationContact*, int) { return 1; }

TEST_F(Sprint, TwoSprintsInARowAlternateTheStartOverlays) {
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  // The third round shows that the choice comes back to 9 after 10. The other overlay is 19 -
  // start, so 10 for 9 and 9 for 10.
  for (int start : {9, 10, 9}) {
    Enter(&sprint());
    EXPECT_EQ(characterActor.Overlay(start), "in 0.2 out 0.2") << start;
    EXPECT_EQ(characterActor.Overlay(19 - start), "none") << start;
    // The run follows the start as it blends out.
    EXPECT_EQ(anims->m_eChainMode, EOVERLAYANIMCHAIN_ONBLENDOUT) << start;
    EXPECT_EQ(anims->m_eSourceOverlayAnim, start);
    EXPECT_EQ(anims->m_eChainAnim, EPSEOVERLAY_ANIM_ID_SPRINT_RUN);
    EXPECT_FLOAT_EQ(anims->m_fChainBlendIn, 0.2f);
    EXPECT_FLOAT_EQ(anims->m_fChainBlendOut, 0.2f);
    // The state is left and the overlays stopped at once, so the next round's check that the other
    // overlay is "none" does not see this round's.
    Enter(&c->m_xStates.xMove);
    anims->StopAllOverlayAnims(0.0f);
    characterActor.Play(1.0f);
  }
}

TEST_F(Sprint, TheChargeUpHoldsTheCharacterUntilTheStartOverlayBlendsIntoTheRun) {
  Enter(&sprint());
  EXPECT_EQ(c->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement, 0u);
  // Thirty updates without any animation playing show that the charge-up does not end by counting
  // updates.
  for (int i = 0; i < 30; ++i) sprint().Update();
  EXPECT_EQ(sprint().m_eSprintSubstate, ESPRINTSUBSTATE_CHARGE);
  // The start overlay plays to its end: the chain starts the run overlay.
  EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_SPRINT_RUN), "none");
  // Playing the animation lets the chain start the run overlay and clear its mode. The substate
  // changes only at the sprint's next Update.
  characterActor.PlayFrames(30);
  EXPECT_NE(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_SPRINT_RUN), "none");
  EXPECT_EQ(c->m_pxCharacterAnimSystem->m_eChainMode, EOVERLAYANIMCHAIN_NONE);
  sprint().Update();
  EXPECT_EQ(sprint().m_eSprintSubstate, ESPRINTSUBSTATE_SPRINT);
  const unsigned int on = COMMONCONTROL_boEnableMovement | COMMONCONTROL_boSprint | COMMONCONTROL_boTurnCircle;
  EXPECT_EQ(c->m_uCommonControlFlags & on, on);
  EXPECT_EQ(c->m_fSpeedScale, 2.0f);
  EXPECT_EQ(c->m_bBubbleTrail, 1);
}

// Each row gives one contact and its outcome. While running, a normal within 60 degrees of the
// facing stops the sprint: 0.6 is about 53 degrees and stops it, 0.4 is about 66 degrees and only
// hits the wall. Floor and ceiling normals neither hit nor stop, and an enemy stops the run at any
// angle tried here but not the charge-up.
TEST_F(Sprint, ContactsByAngleAndKind) {
  auto* enemy = NewProp(new ("File", 0, 0x1001) RecordingEnemy(EPROPBASE_RAMMING_ENEMY), "enemy");
  const struct Row {
    const char* name;
    bool running;
    float nz, ny;
    // With the character as the second body the normal points the other way, so the head-first row
    // for that order uses -1.
    bool enemy, characterFirst;
    int generalHits, sprintHits;
    bool stops;
  } rows[] = {
      {"charge-up, head-first", false, 1.0f, 0.0f, false, true, 1, 0, false},
      {"charge-up, an enemy", false, 1.0f, 0.0f, true, true, 0, 0, false},
      {"running, head-first", true, 1.0f, 0.0f, false, true, 0, 1, true},
      {"running, head-first from the other side", true, -1.0f, 0.0f, false, false, 0, 1, true},
      {"running, within 60 degrees", true, 0.6f, 0.0f, false, true, 0, 1, true},
      {"running, glancing", true, 0.4f, 0.0f, false, true, 0, 1, false},
      {"running, the floor", true, 0.0f, 0.9f, false, true, 0, 0, false},
      {"running, the ceiling", true, 0.0f, -0.95f, false, true, 0, 0, false},
      {"running, an enemy at a glance", true, 0.0f, 0.0f, true, true, 0, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.running)
      Run();
    else
      Enter(&sprint());
    // Cleared after entering the state, so that only calls made by the contact are counted.
    g_scriptCallLog.Clear();
    // Normals of unit length: z (along the facing) and y as given, the rest along x.
    const float nx = sqrtf(fmaxf(1.0f - r.nz * r.nz - r.ny * r.ny, 0.0f));
    _TBBody* other = r.enemy ? BodyOf(enemy) : wallBody;
    _TBSimulationContact contact = r.characterFirst ? Contact(body(), other, r.ny, nx) : Contact(other, body(), r.ny, nx);
    contact.collision.normal[2] = r.nz;
    EXPECT_EQ(CMainCharacterStateSprint::SprintContactCallback(nullptr, body(), other, &contact, 1), 1);
    if (!r.enemy) {
      EXPECT_EQ(WallHits(EPSEHIT_TYPE_PLAYER_GENERAL), r.generalHits);
      EXPECT_EQ(WallHits(EPSEHIT_TYPE_PLAYER_SPRINT), r.sprintHits);
    }
    // A stop is made of three things together: the request for the Hit state, the wobble and the
    // recoil flag.
    EXPECT_EQ(Next(), r.stops ? &c->m_xStates.xHit : nullptr);
    EXPECT_EQ(Count("Wobble(15, 0.5, 2, 6)"), r.stops ? 1 : 0);
    EXPECT_EQ(c->m_boRecoil, r.stops ? 1 : 0);
    // The request is never applied, so it and the recoil are cleared by hand to keep them out of
    // the next row.
    c->m_boRecoil = 0;
    c->m_xStateSystem.m_nextState = nullptr;
  }
}

// Both props get the same head-on contact and both record a hit. Only the one whose sprintThrough
// is 0 sends the character to the Hit state.
TEST_F(Sprint, ASprintThroughReactiveObjectIsHitAndNeverStopsIt) {
  for (int through : {1, 0}) {
    SCOPED_TRACE(through);
    // Different names give the two props different CRCs, by which the log check tells their hits
    // apart.
    auto* window = NewProp(new ("File", 0, 0x1001) movestest::RecordingProp(), through ? "glass" : "door");
    auto* ec = new ("File", 0, 0x1001) CIECReactiveObject();
    ec->sprintThrough = (char)through;
    window->entityClass = ec;
    Run();
    g_scriptCallLog.Clear();
    EXPECT_EQ(Touch(1.0f, 0.0f, window), 1);
    EXPECT_EQ(Count("RecordingProp::Hit(" + movestest::Hex(window->crc) + ", 4, 1, 1)"), 1);
    EXPECT_EQ(Next(), through ? nullptr : &c->m_xStates.xHit);
    c->m_xStateSystem.m_nextState = nullptr;
    c->m_boRecoil = 0;
  }
}

TEST_F(Sprint, ReleasingTheButtonReturnsToMoveWithoutADoubleJump) {
  Enter(&sprint());
  c->m_xControlData.m_uFlags = 0;
  g_scriptCallLog.Clear();
  // Input only requests Move and clears the double jump. The speed scale and the control flags go
  // back when Apply leaves the state.
  sprint().Input();
  EXPECT_EQ(Next(), &c->m_xStates.xMove);
  EXPECT_EQ(c->m_xStates.xJump.m_boCanDoubleJump, 0) << "no double jump out of a sprint";
  Apply(c);
  EXPECT_EQ(c->m_fSpeedScale, 1.0f);
  EXPECT_EQ(c->m_uCommonControlFlags & (COMMONCONTROL_boSprint | COMMONCONTROL_boTurnCircle), 0u);
}

TEST_F(Sprint, TheSavedContactCallbackIsGivenBackOnce) {
  // Installed before Run, because entering the sprint saves the callback it finds and puts its own
  // in place.
  c->SetContactCallback(Original);
  Run();
  EXPECT_EQ(c->GetContactCallback(), &CMainCharacterStateSprint::SprintContactCallback);
  EXPECT_EQ(Touch(1.0f, 0.0f), 1);
  EXPECT_EQ(c->GetContactCallback(), &Original) << "the stop gives it back";
  // The value -1 marks that nothing is saved any more, which keeps leaving the state from giving
  // the callback back a second time.
  EXPECT_EQ(c->m_pLastCallback, (void*)-1);
  // Something else installs a callback before the state is left: leaving does not write over it.
  c->SetContactCallback(nullptr);
  Apply(c);
  EXPECT_EQ(c->GetContactCallback(), nullptr);
  // Leaving without a stop gives it back.
  c->SetContactCallback(Original);
  Run();
  Enter(&c->m_xStates.xMove);
  EXPECT_EQ(c->GetContactCallback(), &Original);
}

TEST_F(Sprint, WithoutAnAnimationSystemLeavingTouchesNoCallback) {
  c->SetContactCallback(Original);
  // The saved pointer names Original while the installed callback is null, so a restore on leaving
  // would be visible.
  c->m_pLastCallback = (void*)&Original;  // what another state left in the save
  c->SetContactCallback(nullptr);
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  c->m_pxCharacterAnimSystem = nullptr;
  Enter(&sprint());
  EXPECT_EQ(c->GetContactCallback(), nullptr) << "nothing installed";
  Enter(&c->m_xStates.xMove);
  EXPECT_EQ(c->GetContactCallback(), nullptr) << "and nothing given back";
  // The animation system was only detached for the test, so the character gets it back at the end.
  c->m_pxCharacterAnimSystem = anims;
}

// The first row meets all the conditions, and each later row changes exactly one of them, so a
// refusal can be traced to that condition.
TEST_F(Sprint, TheSprintTestNeedsTheButtonTheGroundTheMoveAndNo25DLevel) {
  const struct Row {
    const char* name;
    unsigned int flags;
    bool ground;
    unsigned int moves;
    EPSEGameType type;
    bool sprints;
  } rows[] = {
      {"all there", CONTROL_boSpecialDown, true, MOVE_bSprint, EPSEGAMETYPE_PLATFORM, true},
      {"no button", 0, true, MOVE_bSprint, EPSEGAMETYPE_PLATFORM, false},
      {"in the air", CONTROL_boSpecialDown, false, MOVE_bSprint, EPSEGAMETYPE_PLATFORM, false},
      {"without the move", CONTROL_boSpecialDown, true, 0, EPSEGAMETYPE_PLATFORM, false},
      {"a 2.5D level", CONTROL_boSpecialDown, true, MOVE_bSprint, EPSEGAMETYPE_2_5D_PLATFORM, false},
  };
  for (const Row& r : rows) {
    c->m_xControlData.m_uFlags = r.flags;
    Ground(r.ground);
    c->m_nMoveFlags = r.moves;
    c->m_eCurrentGameType = r.type;
    c->SprintTest();
    EXPECT_EQ(Next(), r.sprints ? &c->m_xStates.xSprint : nullptr) << r.name;
    // SprintTest only makes a request, which would otherwise still be pending in the following
    // row.
    c->m_xStateSystem.m_nextState = nullptr;
  }
}

}  // namespace
