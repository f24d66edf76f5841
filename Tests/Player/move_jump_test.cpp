// The Move and Jump states: idle animations after standing, the order of the button tests, the fall
// off an edge and the double jump, the long fall's death and the thrust that shapes the arc.
#include <string.h>

#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bMaths/scalar.h"
#include "player_support.h"

namespace {

using playertest::PlayerTest;

// These tests put a character into Move or Jump and call that state's Input and Update by hand, so
// a single button test or timer step can be checked without running whole frames. Ground contact
// is faked through a pointer, and overlay animations are read back as text from a recording actor.
// Enter requests a state and applies it at once, while a transition made by the code under test is
// read from m_nextState before it is applied.
class PlayerMoveJump : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    level->m_eGameType = EPSEGAMETYPE_PLATFORM;
    c = NewMainCharacter();
    c->SetCharacter(1, 1, 1, 1);
    characterActor.Give(c);
    memset(&ground, 0, sizeof ground);
    Ground(true);
    // The character keeps its own game type beside the level's, so both are set.
    c->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  }
  void TearDown() override {
    // The long fall test points this at plain bytes instead of a real physics body, so it is
    // cleared before the base class tears the character down.
    c->body = nullptr;
    PlayerTest::TearDown();
  }
  // Being on the ground comes down to this pointer being set, so a zeroed block is enough to stand
  // on.
  void Ground(bool on) { c->character->groundContactBody = on ? reinterpret_cast<_TBBody*>(&ground) : nullptr; }
  void Enter(Util_CState* s) {
    c->m_xStateSystem.ChangeToState(s);
    Apply(c);
  }
  std::string Overlay(int id) const { return characterActor.Overlay(id); }
  CPropMainCharacter* c = nullptr;
  alignas(16) unsigned char ground[sizeof(_TBBody)];
};

// The idle is picked at random, so the test first finds a seed for each of the three and then
// checks that each seed plays its own idle.
TEST_F(PlayerMoveJump, StandingExactlyEightSecondsPlaysNoIdleAndTheNextFrameStartsOneBySeed) {
  CFSystem::deltaTSeconds = 0.25f;  // a binary fraction: the timer reaches 8.0 exactly
  struct Row {
    unsigned int seed;
    int overlay;
  };
  Row rows[3];
  // Tries seeds upwards from 1 and keeps one when its first draw, modulo 3, gives an idle not
  // found yet; it stops once the three are covered.
  for (unsigned int seed = 1, found = 0; found < 3; ++seed) {
    bmVanillaSRand(seed);
    const int pick = bmVanillaRand() % 3;
    bool have = false;
    for (unsigned int i = 0; i < found; ++i) have |= rows[i].overlay == EPSEOVERLAY_ANIM_ID_IDLE1 + pick;
    if (!have) rows[found++] = {seed, EPSEOVERLAY_ANIM_ID_IDLE1 + pick};
  }
  for (const Row& r : rows) {
    Enter(&c->m_xStates.xMove);
    // 32 steps of 0.25 s bring the timer to exactly 8.0, which is not yet past the limit.
    for (int i = 0; i < 32; ++i) c->m_xStates.xMove.Update();
    EXPECT_EQ(c->m_xStates.xMove.m_nIdleTimer, 8.0f);
    EXPECT_EQ(c->m_xStates.xMove.m_boPlayingIdleAnim, 0) << "exactly 8.0 s: no idle yet";
    // Seeded right before the update that picks, so the pick uses the same first draw as in the
    // search above.
    bmVanillaSRand(r.seed);
    c->m_xStates.xMove.Update();
    EXPECT_EQ(c->m_xStates.xMove.m_boPlayingIdleAnim, 1);
    for (int id : {101, 102, 103}) EXPECT_EQ(Overlay(id), id == r.overlay ? "in 0.25 out 0.2" : "none") << r.seed;
    // A step stops the idle playing at once.
    c->m_vMovementVelocity60ths[0] = 3.0f;
    c->m_xStates.xMove.Update();
    for (int id : {101, 102, 103}) EXPECT_EQ(Overlay(id), id == r.overlay ? "stop 0.01" : "none") << id;
    EXPECT_EQ(c->m_xStates.xMove.m_boPlayingIdleAnim, 0);
    // A second is well past the 0.01 s blend-out, so the stopped overlay has time to disappear.
    characterActor.Play(1.0f);
    EXPECT_EQ(Overlay(r.overlay), "none") << "faded out and gone";
    c->m_vMovementVelocity60ths[0] = 0.0f;
    Enter(&c->m_xStates.xJump);  // leave Move so the next row enters it afresh
  }
}

TEST_F(PlayerMoveJump, NoIdleInDrivingAndFlyingLevels) {
  CFSystem::deltaTSeconds = 0.5f;
  for (EPSEGameType type : {EPSEGAMETYPE_DRIVING, EPSEGAMETYPE_FLYING}) {
    level->m_eGameType = type;
    Enter(&c->m_xStates.xMove);
    // Stops overlays left from before and plays them out, so one found after the loop must have
    // been started by Move.
    c->m_pxCharacterAnimSystem->StopAllOverlayAnims(0.0f);
    characterActor.Play(1.0f);
    // 40 steps of 0.5 s are 20 s, far beyond the 8 s after which a platform level plays an idle.
    for (int i = 0; i < 40; ++i) c->m_xStates.xMove.Update();
    EXPECT_FALSE(characterActor.AnyOverlay()) << type;
    Enter(&c->m_xStates.xJump);
  }
}

TEST_F(PlayerMoveJump, JumpAndAttackInOneFrameEndInAttack) {
  struct Row {
    const char* what;
    unsigned int flags;
    Util_CState* pending;
  };
  CStates& x = c->m_xStates;
  const Row rows[] = {
      {"jump held", CONTROL_boJumpDown, &x.xJump},
      {"attack held", CONTROL_boAttack2Down, &x.xAttack},
      {"both: the attack test runs last", CONTROL_boJumpDown | CONTROL_boAttack2Down, &x.xAttack},
      {"arm button: stretch arms", CONTROL_boAttack1Down, &x.xStretchArms},
  };
  for (const Row& r : rows) {
    Enter(&x.xMove);
    c->m_xControlData.m_uFlags = r.flags;
    c->m_xStates.xMove.Input();
    // The request is read before it is applied. With both buttons held, the later attack request
    // replaces the jump.
    EXPECT_EQ(c->m_xStateSystem.m_nextState, r.pending) << r.what;
    // Leaves Move and replaces the pending request, so the next row starts clean.
    Enter(&x.xSprint);
  }
}

TEST_F(PlayerMoveJump, WalkingOffAnEdgeFallsWithNoImpulseAndKeepsOneDoubleJump) {
  CMainCharacterStateJump& jump = c->m_xStates.xJump;
  Ground(false);
  // Has to be set before the state is entered, because Jump reads it on entry and resets it to 0.
  c->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_JUMP_FALLING;
  Enter(&jump);
  EXPECT_EQ(jump.m_boCanSingleJump, 1) << "no impulse: the single jump is not spent";
  EXPECT_EQ(Overlay(EPSEOVERLAY_ANIM_ID_JUMP_FALL), "in 0.2 out 0.2") << "the fall overlay at once";
  EXPECT_EQ(Overlay(EPSEOVERLAY_ANIM_ID_JUMP_START), "none");
  EXPECT_EQ(c->m_xStateSystem.m_nPassingData, 0);
  EXPECT_EQ(jump.m_boCanDoubleJump, 1);
  // A fresh press double-jumps once; a held button and a second press do nothing more.
  const unsigned int presses[] = {CONTROL_boJump | CONTROL_boJumpDown, CONTROL_boJumpDown, CONTROL_boJump | CONTROL_boJumpDown};
  // The first entry is a new press, the second the button merely held, the third a new press after
  // the double jump is spent.
  for (unsigned int flags : presses) {
    c->m_xControlData.m_uFlags = flags;
    jump.Input();
  }
  EXPECT_EQ(Overlay(EPSEOVERLAY_ANIM_ID_DOUBLEJUMP_START), "in 0.4 out 0.2");
  EXPECT_EQ(jump.m_boCanDoubleJump, 0);
}

// The ground contact stays on throughout, so the first update counts as a landing: it asks for
// Move and gives the single jump back.
TEST_F(PlayerMoveJump, AJumpFromTheGroundSpendsTheSingleJumpAndLandingHandsBackToMove) {
  CMainCharacterStateJump& jump = c->m_xStates.xJump;
  Enter(&jump);
  EXPECT_EQ(jump.m_boCanSingleJump, 0);
  // The jump start plays, the fall armed to follow it as it blends out.
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  EXPECT_EQ(Overlay(EPSEOVERLAY_ANIM_ID_JUMP_START), "in 0.2 out 0.2");
  EXPECT_EQ(anims->m_eChainMode, EOVERLAYANIMCHAIN_ONBLENDOUT);
  EXPECT_EQ(anims->m_eSourceOverlayAnim, EPSEOVERLAY_ANIM_ID_JUMP_START);
  EXPECT_EQ(anims->m_eChainAnim, EPSEOVERLAY_ANIM_ID_JUMP_FALL);
  EXPECT_FLOAT_EQ(anims->m_fChainBlendIn, 0.2f);
  EXPECT_FLOAT_EQ(anims->m_fChainBlendOut, 0.2f);
  jump.Update();  // still on the ground: lands at once
  EXPECT_EQ(c->m_xStateSystem.m_nextState, &c->m_xStates.xMove);
  EXPECT_EQ(jump.m_boCanSingleJump, 1);
}

TEST_F(PlayerMoveJump, ALongFallRequestsDeathAndTheThrustShapesTheArc) {
  // Zeroed bytes stand in for the physics body and simulation; the test fills in just the fields
  // that the jump's thrust needs.
  alignas(16) static unsigned char bodyBytes[sizeof(_TBBody)], simBytes[sizeof(_TBSimulation)];
  memset(bodyBytes, 0, sizeof bodyBytes);
  memset(simBytes, 0, sizeof simBytes);
  _TBBody* body = reinterpret_cast<_TBBody*>(bodyBytes);
  _TBSimulation* sim = reinterpret_cast<_TBSimulation*>(simBytes);
  sim->gravity[1] = -10.0f;
  sim->unitDistanceInWorldScale = 100.0f;
  body->simulation = sim;
  body->gravityMultiplier = 1.0f;
  c->simObjectType = EFSIMOBJECT_BODY;
  c->body = body;
  CMainCharacterStateJump& jump = c->m_xStates.xJump;
  Ground(false);
  c->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_JUMP_FALLING;
  Enter(&jump);
  body->velocity[1] = 5.0f;
  jump.Update();
  EXPECT_EQ(jump.m_boFalling, 0);
  // The thrust is added to gravity through the multiplier: (-160 - 10) / -10 = 17, so the body is
  // pulled down at 170 instead of 10.
  EXPECT_FLOAT_EQ(body->gravityMultiplier, (-1.6f * 100.0f - 10.0f) / -10.0f) << "the up thrust while rising";
  body->velocity[1] = 0.0f;
  jump.Update();
  EXPECT_EQ(jump.m_boFalling, 1) << "not rising: past the top";
  // The stronger down thrust gives (-175 - 10) / -10 = 18.5, making the fall steeper than the
  // rise.
  EXPECT_FLOAT_EQ(body->gravityMultiplier, (-1.75f * 100.0f - 10.0f) / -10.0f) << "the down thrust while falling";
  struct Row {
    float time60ths;
    Util_CState* pending;
  };
  // 360 sixtieths are 6 s. Exactly that long is still survived, and death is requested once the
  // time goes beyond it.
  const Row rows[] = {{360.0f, nullptr}, {361.0f, &c->m_xStates.xDeath}};
  for (const Row& r : rows) {
    c->m_xStateSystem.m_nextState = nullptr;
    c->m_xStateSystem.m_timeInCurrentState60ths = r.time60ths;
    jump.Update();
    EXPECT_EQ(c->m_xStateSystem.m_nextState, r.pending) << r.time60ths;
  }
  EXPECT_EQ((unsigned int)c->m_xStateSystem.m_nPassingData, MAIN_CHARACTER_PASS_DEATH_FALL);
  // The multiplier belongs to the body and would outlast the state, so it has to return to 1 when
  // Death takes over.
  Apply(c);
  EXPECT_EQ(body->gravityMultiplier, 1.0f) << "leaving Jump restores the gravity";
}

}  // namespace
