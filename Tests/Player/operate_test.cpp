// The Operate state, by scripted pads: the operator box's entry and its refusals, the approach (at once
// at the point, 40 sixtieths for a half turn), the stick-rotation hint, the winch's turn reading and its
// decay, letting go (at a one-way mover's end, by a jump, a pulley without the let-go animation), the
// button bash's slow homer and its cap, and overlays held off while operating.
#include <math.h>

#include <functional>

#include "../GameActions/script_support.h"
#include "LevelObjects/CTriggerBoxOperator.h"
#include "Props/CPropMotionControlledObject.h"
#include "Props/CPropObjectMover.h"
#include "bMaths/quat.h"
#include "qexp_PowerGenerator.h"
#include "feCore/CFController.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeController.h"
#include "Game/PowLookUpTables.h"

namespace {

// Works a winch that moves a gate, from pad channel values through to the mover's speed. Frame
// carries the data along: the player's Input turns the pad into a reading, the Operate state's
// Update passes it on, then the winch and the gate update. State changes are requests that wait in
// m_nextState until Apply. Enter goes in by the operator box's callback, as play does, and needs
// the Move state and a press on channel 6. Tests that look at one reading call Input alone, so
// that nothing later in the frame can alter it.
class PlayerOperate : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    InitPowLookUpTables();
    // The frame time is global, so TearDown puts the old value back for the tests that follow.
    savedSeconds = CFSystem::deltaTSeconds;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    pad = new ("File", 0, 0x100D) CFController();
    pad->CreateControllerMap(-1, 11, nullptr, nullptr);
    // Set writes through the channel pointers and Release runs over all eleven, so the channels
    // must exist before either is called.
    for (int i = 0; i < 11; ++i) {
      _TFInputChannelDesc d = {"Channel", "", 0, 0, 0, 0};
      pad->CreateChannel(&d);
    }
    padNode.controller = pad;
    player->m_pxController = &padNode;
    player->SetCharacter(1, 1, 1, 1);
    // Without this move flag the box refuses the player; one of the refusal rows clears it.
    player->m_nMoveFlags = MOVE_bOperateMachine;
    level->m_eGameType = EPSEGAMETYPE_PLATFORM;
    level->m_uUpdateFlags.boPlayer = 1;
    player->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
    gate = AddBare(new ("File", 0, 0x1001) CPropMotionControlledObject(), "gate");
    gateClass = new ("File", 0, 0x1001) CIECMotionControlledObject();
    gate->entityClass = gateClass;
    gateClass->movementControlled = 1;
    gateClass->motionVector[1] = 10.0f;
    gateClass->movementSpeed = 1.0f;
    gateClass->movementLerp = 0.25f;
    winch = AddBare(new ("File", 0, 0x1001) CPropObjectMover(), "winch");
    winch->entityClass = winchClass = new ("File", 0, 0x1001) CIECObjectMover();
    // The winch names the gate by CRC, not by pointer, so the gate has to be added before this
    // line reads its crc.
    winchClass->movableObject1.nodeCrc = gate->crc;
    winch->nodeFlags.enabled = 1;
    point = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "point");
    Place(winch, 0.0f, 0.0f, -60.0f);
    Place(point, 0.0f, 0.0f, -10.0f);
    Place(player, 0.0f, 0.0f, -10.0f);  // at the point, facing -Z: toward it already
    // Fixup comes after the class data, the link and the positions are filled in, so each pass
    // sees the finished values.
    for (CFWorldNode* n : {(CFWorldNode*)gate, (CFWorldNode*)winch})
      for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) n->PostLoadFixup(level, pass);
    info = AddInfoOverlay(options);
  }
  void TearDown() override {
    DropInfoOverlay(info);
    // The player and the node both let go of the pad before it is deleted, so neither is left with
    // a dangling pointer.
    player->m_pxController = nullptr;
    padNode.controller = nullptr;
    delete pad;
    CFSystem::deltaTSeconds = savedSeconds;
    ScriptTest::TearDown();
  }
  CMainCharacterStateOperate& Op() { return player->m_xStates.xOperate; }
  void Set(int channel, int value, int edge) {
    pad->channels[channel]->value = value;
    pad->channels[channel]->edge = edge;
  }
  void Release() {
    for (int i = 0; i < 11; ++i) Set(i, 0, 0);
  }
  /// The stick off-centre at the angle.
  void Stick(float angle) {
    // Sine on channel 0 and cosine on channel 1: angle 0 gives 0 and 30001, angle 0.5 gives 14382
    // and 26327.
    Set(0, (int)(sinf(angle) * 30000.0f), 0);
    Set(1, (int)(cosf(angle) * 30000.0f) | 1, 0);  // never exactly 0
    // Set fills only a channel's value and edge, so the angle has to be written separately.
    pad->leftStick.angle = angle;
  }
  /// The operator box reports the player inside it: 1 when the Operate state was asked for.
  int Report() {
    // The box is gone when this returns, while the change is applied later, so the state must have
    // taken the mover and the point during the callback.
    CTriggerBoxOperator box;
    box.m_pxObjectMover = winch;
    box.m_pxActivationPoint = point;
    CPropMainCharacter::InTriggerBoxCallback(ETRIGGERSTATE_INBOX_PERFORMACTION, EPSETRIGGER_TYPE_OPERATOR, player, player,
                                             &box);
    return player->m_xStateSystem.m_nextState == &player->m_xStates.xOperate;
  }
  /// Into the Operate state through the operator box's report.
  void Enter() {
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
    // The press must go through Input before the report, because the box looks for it and refuses
    // without it.
    Set(6, 1, 1);
    player->Input();
    ASSERT_EQ(Report(), 1);
    // Released before the change is applied, so the press that opened the state is not still down
    // in its first frame.
    Release();
    Apply();
    // An ASSERT in a helper returns from the helper alone; the calling test goes on after a failed
    // entry.
    ASSERT_TRUE(Op().IsActive());
  }
  void Apply() { player->m_xStateSystem.CheckForStateChange(); }
  /// One frame: the player's input and its state's update, the overlays, the machine, the change.
  void Frame() {
    // The order matters: Input makes the reading that Update uses, the winch runs before the gate
    // it moves, and a change asked for during the frame is applied last. Other states get no
    // Update here.
    player->Input();
    if (Op().IsActive()) Op().Update();
    PlayerAnims().Update();
    playerActor.PlayFrames(1);
    winch->Update();
    gate->Update();
    Apply();
  }

  CFController* pad = nullptr;
  CFWorldNodeController padNode;
  CPropMotionControlledObject* gate = nullptr;
  CIECMotionControlledObject* gateClass = nullptr;
  CPropObjectMover* winch = nullptr;
  CIECObjectMover* winchClass = nullptr;
  CFWorldNodeRefPoint* point = nullptr;
  COverlayVariableInfo* info = nullptr;
  CGameOptions options;
  float savedSeconds = 0.0f;
};

TEST_F(PlayerOperate, TheBoxAsksForTheStateOnlyWhenTheMoverMayBeWorked) {
  // Each row breaks one condition of an entry that would otherwise succeed.
  const struct {
    const char* what;
    std::function<void()> arrange;
  } refusals[] = {
      {"attack 2 not pressed", [&] { Set(6, 0, 0); }},
      {"not in the Move state", [&] { player->m_xStateSystem.ChangeToState(&player->m_xStates.xJump); }},
      {"a locked mover", [&] { winch->m_boLock = 1; }},
      {"a disabled mover", [&] { winch->nodeFlags.enabled = 0; }},
      {"no operating move", [&] { player->m_nMoveFlags = 0; }},
      {"a mover that is hit", [&] { winchClass->objectType = EPSEOBJECT_TYPE_HIT; }},
      {"a done mover", [&] { gate->m_unControlFlags.boLocked = 1; }},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
    Set(6, 1, 1);
    // Arranged after the press, so that the first row can take it back.
    r.arrange();
    // The jump row merely asks for its state; this makes the change real and empties m_nextState,
    // so the null check below sees nothing but the box's own request.
    Apply();
    player->Input();
    EXPECT_EQ(Report(), 0);
    EXPECT_EQ(player->m_xStateSystem.m_nextState, nullptr);
    // The rows share one winch, gate and player, so whatever a row may have changed is put back.
    winch->m_boLock = 0, winch->nodeFlags.enabled = 1, player->m_nMoveFlags = MOVE_bOperateMachine;
    winchClass->objectType = EPSEOBJECT_TYPE_WINCH, gate->m_unControlFlags.boLocked = 0;
  }
  // The same set-up with nothing broken gets in, which shows that the refusals came from the rows.
  Enter();
  EXPECT_EQ(Op().m_pxObjectMover, winch);
  EXPECT_EQ(Op().m_pxActivationPoint, point);
}

TEST_F(PlayerOperate, ACharacterAtThePointAndFacingItIsActiveInTheFirstUpdate) {
  Enter();
  // SetUp placed the player on the point and facing the right way, so there is nothing to blend
  // and the first Update can activate the state.
  EXPECT_EQ(Op().m_fLerpRotationOffset, 0.0f);
  EXPECT_EQ(Op().m_fLerpDistanceOffset, 0.0f);
  EXPECT_EQ(player->m_eMoveState, EPROPCHARACTERMOVESTATE_WALKING);
  Frame();
  EXPECT_EQ(Op().m_boActive, 1);
  EXPECT_EQ(PlayerAnims().m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_WALK_OPERATE], 1) << "the winch's overlay";
  EXPECT_EQ(player->m_eMoveState, EPROPCHARACTERMOVESTATE_STANDING);
  EXPECT_EQ(player->CanPlayOverlayAnim(), 0) << "no other overlay may start while operating";
}

TEST_F(PlayerOperate, AHalfTurnOfApproachTakesFortySixtieths) {
  bmVanillaQuatYRotation(player->transform->orientation, 3.14159265f);  // facing away from the point
  Enter();
  // The rotation offset is a share of a half turn: pi radians read as 1.
  EXPECT_NEAR(Op().m_fLerpRotationOffset, 1.0f, 1e-6f);
  int frames = 0;
  // The cap of 100 ends the loop should the state never become active.
  while (!Op().m_boActive && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 40);
}

TEST_F(PlayerOperate, TheStickRotationHintShowsEveryFrameAtPriorityTen) {
  Enter();
  Frame();
  EXPECT_EQ(info->m_nPriority, 10);
  EXPECT_FLOAT_EQ(info->m_nDisplayTime, 0.5f);
  // Cleared by hand, so that a hint shown again in the next frame would be noticed.
  info->m_nPriority = 0, info->m_nDisplayTime = 0.0f;
  winchClass->operatorAction = EPSEOPERATOR_ACTION_BUTTON_BASH;
  Frame();
  EXPECT_EQ(info->m_nPriority, 0) << "only for the stick rotation";
}

TEST_F(PlayerOperate, AWinchTurnsForwardsEitherWayAndALetGoReadingDecaysToZero) {
  Enter();
  Frame();
  ASSERT_EQ(Op().m_boActive, 1);
  // A reading is the share of a full turn: 0.5 / 6.283 = 0.0796. A one-way winch takes its size,
  // one that turns all ways keeps its sign.
  const struct {
    const char* what;
    int rotateAll;
    float from, to;
    float reading;
  } rows[] = {
      {"one way, turned on", 0, 0.0f, 0.5f, 0.5f / 6.28318531f},
      {"one way, turned back", 0, 0.5f, 0.0f, 0.5f / 6.28318531f},
      {"all directions, turned on", 1, 0.0f, 0.5f, 0.5f / 6.28318531f},
      {"all directions, turned back", 1, 0.5f, 0.0f, -0.5f / 6.28318531f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    winchClass->rotateAllDirections = (char)r.rotateAll;
    Release();
    // A reading of 0.0796 shrinks by 0.7 a frame and falls under 0.01 in the sixth, so 20 frames
    // are ample.
    for (int i = 0; i < 20 && Op().m_fAngleChange != 0.0f; ++i) Frame();  // the last row's reading runs out
    Frame();
    EXPECT_EQ(Op().m_fInitialAngle, OPERATE_STICK_AT_REST) << "a resting stick resets the reference";
    Stick(r.from);
    Frame();
    EXPECT_EQ(Op().m_fAngleChange, 0.0f) << "the first reading after a rest only takes the angle";
    Stick(r.to);
    // Input alone makes the reading; a whole Frame would also work the winch.
    player->Input();
    EXPECT_NEAR(Op().m_fAngleChange, r.reading, 1e-5f);
    Stick(r.to);
    player->Input();
    EXPECT_EQ(Op().m_fAngleChange, 0.0f) << "a stick held still reads 0";
    // Turning back and letting go tests both signs: the third row now reads -0.0796 and drops to
    // 0, the fourth reads +0.0796 and keeps 0.0557.
    Stick(r.from);
    player->Input();
    Release();
    player->Input();
    // The turn just read was this row's turned back.
    const float back = r.rotateAll ? -r.reading : r.reading;
    if (back < 0.0f)
      EXPECT_EQ(Op().m_fAngleChange, 0.0f) << "a negative reading ends in the next frame";
    else
      EXPECT_NEAR(Op().m_fAngleChange, back * 0.7f, 1e-4f) << "a let-go reading keeps operating";
  }
  winchClass->rotateAllDirections = 0;
  Release();
  // A frame at rest resets the reference angle, the next takes angle 0, and the one after reads a
  // whole radian, about 0.159.
  Frame();
  Stick(0.0f);
  Frame();
  Stick(1.0f);
  Frame();
  const float start = Op().m_fAngleChange;
  ASSERT_GT(start, 0.1f);
  Release();
  float expected = start;
  int frames = 0;
  while (Op().m_fAngleChange != 0.0f && frames < 100) {
    player->Input();
    expected *= 0.7f;
    // Below 0.01 the reading is cut to 0 and no longer follows the product, so the comparison
    // stops there.
    if (expected >= 0.01f) {
      EXPECT_NEAR(Op().m_fAngleChange, expected, expected * 2e-3f) << frames;
    }
    ++frames;
  }
  EXPECT_LT(expected, 0.01f) << "stops once below 0.01";
  // For 0.159 this gives 7.76, rounded up to 8: the seventh frame leaves 0.0131, the eighth would
  // leave 0.0092 and becomes 0.
  EXPECT_EQ(frames, (int)ceilf(logf(0.01f / start) / logf(0.7f)));
  EXPECT_GT(winch->m_fSpeed, 0.0f) << "the readings operated the winch";
}

TEST_F(PlayerOperate, AOneWayMoverAtItsEndLetsGoAndOneTurningAllWaysDoesNot) {
  for (int rotateAll : {1, 0}) {
    SCOPED_TRACE(rotateAll);
    winchClass->rotateAllDirections = (char)rotateAll;
    Enter();
    Frame();
    // Set by hand, with Input called straight after, so the winch's own Update cannot change the
    // flag in between.
    winch->m_boAtEnd = 1;
    player->Input();
    EXPECT_EQ(Op().m_boComplete, rotateAll ? 0 : 1);
    EXPECT_EQ(PlayerAnims().m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_WINCH_END], rotateAll ? 0 : 1);
    // A direct change back to Move, without waiting for the let-go overlay, so that the next Enter
    // starts afresh.
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
    winch->m_boAtEnd = 0;
  }
  // The let-go overlay plays out, then Move.
  int frames = 0;
  // The loop ended with rotateAllDirections at 0, so this part runs on a one-way winch that is not
  // at its end.
  Enter();
  Frame();
  Set(4, 1, 2);  // jump
  Frame();
  Release();
  EXPECT_EQ(Op().m_boComplete, 1);
  // Complete does not mean left: the state stays active while the overlay plays, and the frames
  // are counted from after the jump.
  while (Op().IsActive() && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(player->m_xStates.xMove.IsActive());
  EXPECT_GE(frames, 8) << "not before the let-go overlay (eight frames) ends";
}

TEST_F(PlayerOperate, APulleyLetsGoWithoutTheLetGoAnimationAndLeavesOnTheNextUpdate) {
  winchClass->objectType = EPSEOBJECT_TYPE_PULLY;
  Enter();
  Frame();
  EXPECT_EQ(PlayerAnims().m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEVER_PLATFORM], 1);
  Set(4, 1, 2);
  // Input alone marks the state complete and asks the lever overlay to stop. With no let-go
  // overlay to wait for, the single Update below is enough to ask for Move.
  player->Input();
  EXPECT_EQ(Op().m_boComplete, 1);
  EXPECT_TRUE(playerActor.Stopping(EPSEOVERLAY_ANIM_ID_LEVER_PLATFORM));
  EXPECT_EQ(PlayerAnims().m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_WINCH_END], 0);
  Op().Update();
  Apply();
  EXPECT_TRUE(player->m_xStates.xMove.IsActive());
}

TEST_F(PlayerOperate, ButtonBashFollowsItsAimSlowlyAndNeverPassesTwiceTheOperationSpeed) {
  winchClass->operatorAction = EPSEOPERATOR_ACTION_BUTTON_BASH;
  winchClass->operationSpeed = 0.05f;
  Enter();
  Frame();
  float most = 0.0f;
  // 400 presses are far more than the cap needs, so the largest amount seen is the cap itself, 2 x
  // 0.05 = 0.1.
  for (int i = 1; i <= 400; ++i) {
    Set(6, 1, 2);
    player->Input();
    if (i <= 50) {
      // The value climbs by a fixed step however fast the aim rises: 0.01 after the first frame,
      // 0.5 after the fiftieth.
      EXPECT_NEAR(Op().m_xButtonBashSpeed.m_value, 0.01f * i, 1e-5f) << "0.01 a sixtieth, frame " << i;
    }
    most = fmaxf(most, Op().m_fOperationAmount);
    Op().Update();
    winch->Update();
  }
  EXPECT_FLOAT_EQ(most, 2.0f * 0.05f);
  EXPECT_FLOAT_EQ(winch->m_fSpeed, 2.0f * 0.05f) << "handed to the mover";
  Release();
  // Read before the Input without a press, so that the difference is one frame's fall. The value
  // trails the aim, which is why the amount is still at its cap.
  const float aim = Op().m_xButtonBashSpeed.m_valueAim;
  player->Input();
  EXPECT_NEAR(Op().m_xButtonBashSpeed.m_valueAim, aim - 0.1f, 1e-3f) << "the aim falls by 0.1 a sixtieth";
  EXPECT_FLOAT_EQ(Op().m_fOperationAmount, 2.0f * 0.05f) << "and the value follows it down as slowly";
}

}  // namespace

namespace {

TEST_F(PlayerOperate, ABashedPowerGeneratorSetsThePowerReadingFromItselfOnEntry) {
  auto* generator = AddBare(new ("File", 0, 0x1001) CPropPowerGenerator(), "generator");
  auto* generatorClass = new ("File", 0, 0x1001) CIECPowerGenerator();
  generator->entityClass = generatorClass;
  for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) generator->PostLoadFixup(level, pass);
  generator->m_fPowerGenerated = 25.0f;  // of 100
  // The stick rotation goes first and must leave the static reading alone; the button bash then
  // has to write it.
  for (int bash : {0, 1}) {
    SCOPED_TRACE(bash);
    generatorClass->operatorAction = bash ? EPSEOPERATOR_ACTION_BUTTON_BASH : EPSEOPERATOR_ACTION_STICK_ROTATION;
    // No real share of the power is negative, so -1 shows whether entry wrote the reading.
    CPropPowerGenerator::ms_fPowerGenerated = -1.0f;
    // This stands in for the operator box and must come before the change, since entry takes the
    // reading from the generator set here: 25 of 100 gives 0.25.
    Op().SetupOperatorData(generator, point);
    player->m_xStateSystem.ChangeToState(&Op());
    Apply();
    EXPECT_FLOAT_EQ(CPropPowerGenerator::ms_fPowerGenerated, bash ? 0.25f : -1.0f);
    // Leaving the state makes the second pass a real entry and not a change to the state already
    // running.
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
  }
}

}  // namespace
