// The ledge hang against a block ledge (its face at z -50 looking along +z, its top at 110, running
// from x -100 to 100): the one-handed hang on a grab-only ledge, the stick's dead band, the shimmy
// stopping where the ledge ends, and the pull-up from the first hanging frame to the landing.
#include "Player/CMainCharacterStateGrab.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "moves_support.h"

namespace {

using movestest::MovesTest;

// kLedgeEnd serves both ends: BlockProbe negates it for the low x bound, so the block stays
// symmetric about x 0 and a shimmy meets an end at 100 whichever way it goes.
const float kLedgeTop = 110.0f, kLedgeFace = -50.0f, kLedgeEnd = 100.0f;

/// A ray against the block x in [-100, 100], y up to 110, z up to -50: the first face crossed.
unsigned int BlockProbe(const float* start, const float* direction, float* impact, float* normal) {
  // The low y and z bounds lie far beyond the heights and depths used here, leaving the top, the
  // face at z -50 and the two x ends as the surfaces to hit.
  const float lo[3] = {-kLedgeEnd, -10000.0f, -10000.0f}, hi[3] = {kLedgeEnd, kLedgeTop, kLedgeFace};
  // The t range starts as the segment itself, 0 at start and 1 at start + direction, so the
  // direction's length is the probe's reach and a block beyond it counts as a miss.
  float tEnter = 0.0f, tExit = 1.0f;
  int axis = -1;
  float sign = 0.0f;
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to this pair of faces has no crossing to divide for. It misses if it runs
    // outside them, and otherwise the other axes decide; running exactly on a face counts as
    // within.
    if (direction[k] == 0.0f) {
      if (start[k] < lo[k] || start[k] > hi[k]) return 0;
      continue;
    }
    // From (0, 105, -20) along (0, 0, -100), z gives t0 = 99.8 and t1 = 0.3. The swap makes 0.3
    // the entry through the high face, so the impact is z -50 with normal (0, 0, 1).
    float t0 = (lo[k] - start[k]) / direction[k], t1 = (hi[k] - start[k]) / direction[k];
    float faceSign = -1.0f;
    if (t0 > t1) {
      const float t = t0;
      t0 = t1, t1 = t;
      faceSign = 1.0f;
    }
    // The latest entry over the axes is where the ray gets inside, so its axis supplies the
    // normal. On a tie the lower axis keeps it, the comparison being strict.
    if (t0 > tEnter) tEnter = t0, axis = k, sign = faceSign;
    if (t1 < tExit) tExit = t1;
    if (tEnter > tExit) return 0;
  }
  // No entry later than t = 0 was found. That also covers a start lying exactly on the face it
  // would enter by, which is reported as a miss.
  if (axis < 0) return 0;  // starts inside
  // Both outputs are written on a hit alone; each return of 0 leaves the caller's arrays
  // untouched. They need room for four floats, as w is set to 1.
  for (int k = 0; k < 3; ++k) impact[k] = start[k] + direction[k] * tEnter, normal[k] = 0.0f;
  normal[axis] = sign;
  impact[3] = normal[3] = 1.0f;
  return 1;
}

// Fixture that swaps the ledge probe for BlockProbe, so no level geometry is needed, and puts the
// character straight into the hang. Probe and ledge switch are globals, so TearDown puts them back
// for the tests that follow, even after a failed ASSERT.
class Grab : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    g_pxLedgeProbe = BlockProbe;
  }
  void TearDown() override {
    g_pxLedgeProbe = LedgeProbeIntoLevel;
    g_boAllowLedgeSystem = 0;
    MovesTest::TearDown();
  }
  static void Set(float* v, float x, float y, float z, float w = 1.0f) { v[0] = x, v[1] = y, v[2] = z, v[3] = w; }
  CMainCharacterStateGrab& grab() { return c->m_xStates.xGrab; }
  CPropCharacterAnimSystem* anims() { return c->m_pxCharacterAnimSystem; }
  /// Hangs from the ledge at x on a ledge of the type.
  void Hang(float x, unsigned int type) {
    // The wall normal points out of the block, towards +z, matching what BlockProbe returns for
    // the face.
    float edge[4] = {x, kLedgeTop, kLedgeFace, 1.0f}, wall[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    grab().SetEdgePosition(edge, wall);
    // The type has to be set before Enter, since entering the state already picks the one-handed
    // or two-handed hang overlay from it.
    grab().m_unLedgeType = type;
    Enter(&grab());
  }
  void Stick(float x) { c->m_xControlData.vRawStickVector[0] = x; }
  /// The world x of the character's local +x once hanging (the way a positive stick shimmies).
  float LeftSign() {
    float v[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    bmVanillaQuatRotateVector(grab().m_qDesiredOrientation, v);
    return v[0] > 0.0f ? 1.0f : -1.0f;
  }
};

TEST_F(Grab, AGrabOnlyLedgeHangsOneHandedAndNeverShimmies) {
  Hang(0.0f, ELEDGEGRABTYPE_GRABONLY);
  EXPECT_TRUE(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_1_HAND]);
  EXPECT_FALSE(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND]);
  EXPECT_EQ(grab().m_eState, CMainCharacterStateGrab::ESTATE_HANGING);
  EXPECT_TRUE(body()->flags & GRAB_BODY_HOLD_FLAG);
  // Comparing with the whole mask demands that each of its bits is set; a plain truth test would
  // pass with one.
  EXPECT_EQ(c->excludedCollisionGroups & 0x130000, 0x130000) << "the landscape's groups excluded while hanging";
  EXPECT_FLOAT_EQ(c->transform->position[1], kLedgeTop) << "at the edge";
  EXPECT_FLOAT_EQ(c->transform->position[2], kLedgeFace);
  for (float stick : {1.0f, -1.0f}) {
    Stick(stick);
    // Five frames at the shimmy's 3 units would carry the edge 15 away, so an exact 0 shows it
    // didn't move at all.
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(grab().m_eShimmyState, CMainCharacterStateGrab::ESHIMMYDIRECTION_NONE);
    EXPECT_EQ(grab().m_vEdgePosition[0], 0.0f);
  }
  EXPECT_FALSE(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYLEFT]);
  EXPECT_FALSE(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYRIGHT]);
}

TEST_F(Grab, TheStickShimmiesOnlyBeyondAQuarterAndThreeUnitsASixtieth) {
  // The rows at exactly 0.25 pin the dead band as inclusive, and 0.26 moving as far as 1.0 shows
  // that the speed doesn't grow with the stick.
  const struct Row {
    float stick;
    int direction;
    float along;  // the edge's move along the character's local +x
  } rows[] = {{1.0f, CMainCharacterStateGrab::ESHIMMYDIRECTION_LEFT, 3.0f},
              {0.26f, CMainCharacterStateGrab::ESHIMMYDIRECTION_LEFT, 3.0f},
              {0.25f, CMainCharacterStateGrab::ESHIMMYDIRECTION_NONE, 0.0f},
              {-0.25f, CMainCharacterStateGrab::ESHIMMYDIRECTION_NONE, 0.0f},
              {-1.0f, CMainCharacterStateGrab::ESHIMMYDIRECTION_RIGHT, -3.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stick);
    Hang(0.0f, ELEDGEGRABTYPE_SHIMMY);
    EXPECT_TRUE(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND]);
    Stick(r.stick);
    Frame();
    EXPECT_EQ(grab().m_eShimmyState, r.direction);
    EXPECT_NEAR(grab().m_vEdgePosition[0] * LeftSign(), r.along, 1e-3f);
    EXPECT_NEAR(grab().m_vEdgePosition[1], kLedgeTop, 1e-3f);
    // The rows that stay put keep z -50, while a shimmy may find its edge again slightly inside
    // the top, so z may lie anywhere from -52.5 to -50.
    EXPECT_LE(grab().m_vEdgePosition[2], kLedgeFace) << "on the ledge's top, just in from its face";
    EXPECT_GE(grab().m_vEdgePosition[2], kLedgeFace - 2.5f);
    EXPECT_EQ(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYLEFT],
              r.direction == CMainCharacterStateGrab::ESHIMMYDIRECTION_LEFT);
    EXPECT_EQ(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYRIGHT],
              r.direction == CMainCharacterStateGrab::ESHIMMYDIRECTION_RIGHT);
    // Centre the stick, leave the grab and end the overlays without a blend, so the next row's
    // hang and shimmy checks don't see this row's.
    Stick(0.0f);
    c->m_xStateSystem.ChangeToState(&c->m_xStates.xMove);
    Apply(c);
    anims()->StopAllOverlayAnims(0.0f);
    characterActor.Play(1.0f);
  }
}

TEST_F(Grab, TheShimmyStopsWhereTheLedgeEndsAndTheHangPlaysAgain) {
  Hang(0.0f, ELEDGEGRABTYPE_SHIMMY);
  // This first hang serves to learn which world direction a positive stick takes. The second can
  // then start 60 out towards that end, whichever it is.
  const float s = LeftSign();
  c->m_xStateSystem.ChangeToState(&c->m_xStates.xMove);
  Apply(c);
  Hang(60.0f * s, ELEDGEGRABTYPE_SHIMMY);
  Stick(1.0f);
  Frame();
  ASSERT_EQ(grab().m_eShimmyState, CMainCharacterStateGrab::ESHIMMYDIRECTION_LEFT) << "90 ahead is still ledge";
  // The ledge is looked for 30 ahead. From 60 in steps of 3, the edge at 69 still finds ledge at
  // 99 and moves to 72, where 102 is past the end. The remaining frames must change nothing.
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(grab().m_eShimmyState, CMainCharacterStateGrab::ESHIMMYDIRECTION_NONE) << "30 ahead is past the end";
  const float reached = grab().m_vEdgePosition[0] * s;
  // The bounds are 69.99 and 73.01: one step past 70 at most, with a hundredth of slack for
  // rounding. Of the positions 3 apart from 60, 72 alone fits.
  EXPECT_GT(reached, kLedgeEnd - 30.0f - 0.01f);
  EXPECT_LT(reached, kLedgeEnd - 30.0f + 3.01f);
  EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND), "in 0.25 out 0.25");
  EXPECT_TRUE(characterActor.Stopping(EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYLEFT));
  Frame();
  // The stick is still held over, so an exact match means the end check holds on later frames too.
  EXPECT_EQ(grab().m_vEdgePosition[0] * s, reached) << "no further";
}

TEST_F(Grab, APullUpMayStartInTheFirstHangingFrameAndEndsInMove) {
  Hang(0.0f, ELEDGEGRABTYPE_SHIMMY);
  // Jump and a full stick arrive in the same frame, so this also settles which one wins: the
  // pull-up.
  c->m_xControlData.m_uFlags |= CONTROL_boJump;
  Stick(1.0f);
  Frame();
  // The press lasts a single frame; the rest of the pull-up has to run without it.
  c->m_xControlData.m_uFlags &= ~CONTROL_boJump;
  EXPECT_EQ(grab().m_eState, CMainCharacterStateGrab::ESTATE_PULLINGUP);
  EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUP), "in 0.25 out 0.25");
  EXPECT_TRUE(characterActor.Stopping(EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND));
  EXPECT_EQ(grab().m_eShimmyState, CMainCharacterStateGrab::ESHIMMYDIRECTION_NONE) << "no shimmy once pulling up";
  // One counter runs through both loops, whose limits of 200 and 400 turn a state that never
  // finishes into a failed check instead of a hang.
  int frames = 0;
  // The overlays play out with the animation tree (eight frames each, then their blend-out).
  while (grab().m_eState == CMainCharacterStateGrab::ESTATE_PULLINGUP && frames < 200)
    characterActor.PlayFrames(1), Frame(), ++frames;
  EXPECT_GT(frames, 8) << "the flip-up plays out first";
  EXPECT_EQ(grab().m_eState, CMainCharacterStateGrab::ESTATE_LANDING);
  EXPECT_TRUE(anims()->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUPLAND]);
  // The landing asks for a teleport, whose target is at the height of the ledge's top, 110.
  EXPECT_EQ(grab().m_unNeedToTeleport, 1u);
  EXPECT_FLOAT_EQ(grab().m_vFlipTeleportPosition[1], kLedgeTop);
  EXPECT_EQ(Current(), &grab());
  while (Current() == &grab() && frames < 400) characterActor.PlayFrames(1), Frame(), ++frames;
  EXPECT_EQ(Current(), &c->m_xStates.xMove);
  // Leaving has to undo what entering set: the state, the body's hold flag and the excluded
  // collision groups.
  EXPECT_EQ(grab().m_eState, CMainCharacterStateGrab::ESTATE_NONE);
  EXPECT_FALSE(body()->flags & GRAB_BODY_HOLD_FLAG);
  EXPECT_EQ(c->excludedCollisionGroups & 0x130000, 0) << "the landscape collides again";
}

TEST_F(Grab, FallingPastTheLedgeTheJumpCatchesItButNotWhileRising) {
  g_boAllowLedgeSystem = 1;
  Ground(false);
  for (float rising : {0.5f, -1.0f}) {
    SCOPED_TRACE(rising);
    Enter(&c->m_xStates.xJump);
    // Below the top and 30 out from the face, looking at it: the wall is 100 up, the top 10 above that.
    Set(c->movingTransform->position, 0.0f, 0.0f, kLedgeFace + 30.0f);
    Set(c->movingTransform->orientation, 0.0f, 0.0f, 0.0f);
    // The speed goes into both the moving transform and the body, so the two agree on whether the
    // character rises.
    c->movingTransform->velocityPer60th[1] = rising;
    body()->velocity[1] = rising;
    // Update is called directly, so the queued change can be inspected through Next() before Apply
    // enters the grab.
    c->m_xStates.xJump.Update();
    if (rising > 0.0f) {
      EXPECT_NE(Next(), &grab());
      continue;
    }
    ASSERT_EQ(Next(), &grab());
    EXPECT_FLOAT_EQ(grab().m_vEdgePosition[1], kLedgeTop);
    EXPECT_NEAR(grab().m_vEdgePosition[2], kLedgeFace - 2.5f, 1e-4f) << "the top just in from the face";
    EXPECT_FLOAT_EQ(grab().m_vWallNormal[2], 1.0f);
    // A probe going down enters the block by its high y face, hence the normal of +1 on y.
    EXPECT_FLOAT_EQ(grab().m_vEdgeSurfaceNormal[1], 1.0f);
    EXPECT_EQ(grab().m_unLedgeType, (unsigned int)ELEDGEGRABTYPE_SHIMMY);
    Apply(c);
    EXPECT_EQ(Current(), &grab());
    EXPECT_EQ(grab().m_eState, CMainCharacterStateGrab::ESTATE_HANGING);
    EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND), "in 0 out 0.01");
  }
}

TEST_F(Grab, WalkingOffTheLedgeTheMoveDropsToItOnceTheDropHasPlayed) {
  g_boAllowLedgeSystem = 1;
  const struct Row {
    EPSEGameType type;
    int drop, hang;
    unsigned int ledge;
  } rows[] = {
      {EPSEGAMETYPE_PLATFORM, EPSEOVERLAY_ANIM_ID_LEDGEDROP_2_HAND, EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND, ELEDGEGRABTYPE_SHIMMY},
      {EPSEGAMETYPE_2_5D_PLATFORM, EPSEOVERLAY_ANIM_ID_LEDGEDROP_1_HAND, EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_1_HAND,
       ELEDGEGRABTYPE_GRABONLY},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    // The game type alone differs between the rows' set-ups, and it decides the drop overlay, the
    // hang overlay and the ledge type.
    c->m_eCurrentGameType = r.type;
    Ground(true);
    Enter(&c->m_xStates.xMove);
    // On the top 5 in from its edge, facing out over it (+z), walking.
    Set(c->transform->position, 0.0f, kLedgeTop, kLedgeFace - 5.0f);
    // A half turn about y: local -z, the facing, becomes world +z, out over the edge.
    Set(c->transform->orientation, 0.0f, 1.0f, 0.0f, 0.0f);
    c->m_uCommonControlFlags |= COMMONCONTROL_boSurpressRunAnim;
    c->m_vMovementVelocity60ths[2] = 100.0f;
    c->m_xStates.xMove.Update();
    ASSERT_EQ(c->m_eMoveState, EPROPCHARACTERMOVESTATE_WALKING);
    ASSERT_EQ(c->m_xStates.xMove.m_boNeedToDropOff, 1);
    EXPECT_EQ(characterActor.Overlay(r.drop), "in 0.25 out 0.01");
    EXPECT_EQ(c->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement, 0u) << "still while dropping";
    // The drop moves the character from 5 inside the top to the edge itself, z -55 to -50, before
    // the overlay has played.
    EXPECT_FLOAT_EQ(c->nextTransform->position[1], kLedgeTop);
    EXPECT_FLOAT_EQ(c->nextTransform->position[2], kLedgeFace) << "at the edge";
    // The ledge probes' facing (local -z) turned along the wall's normal.
    float facing[4] = {0.0f, 0.0f, -1.0f, 1.0f};
    bmVanillaQuatRotateVector(c->nextTransform->orientation, facing);
    EXPECT_NEAR(facing[2], 1.0f, 1e-4f) << "turned along the wall's normal";
    // While the drop plays nothing more happens; then the character hangs from the edge.
    c->m_xStates.xMove.Update();
    EXPECT_EQ(Next(), nullptr);
    // Enough frames for the drop overlay to finish, which is what the next update waits for before
    // it queues the grab.
    characterActor.PlayFrames(30);
    c->m_xStates.xMove.Update();
    ASSERT_EQ(Next(), &grab());
    EXPECT_EQ(c->m_xStates.xMove.m_boNeedToDropOff, 0);
    EXPECT_TRUE(c->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement);
    EXPECT_EQ(grab().m_unLedgeType, r.ledge);
    EXPECT_FLOAT_EQ(grab().m_vWallNormal[2], 1.0f);
    // The edge handed over here is the face itself, -50, where a catch out of a jump gives -52.5.
    EXPECT_FLOAT_EQ(grab().m_vEdgePosition[2], kLedgeFace);
    Apply(c);
    EXPECT_EQ(characterActor.Overlay(r.hang), "in 0 out 0.01");
    anims()->StopAllOverlayAnims(0.0f);
    characterActor.Play(1.0f);
  }
}

}  // namespace
