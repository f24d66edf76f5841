// The stretch-arms state by scripted frames: what the stretch is used for (a grapple only with the
// grapple move and a point in reach, else a fetch or a punch), the jump of a grapple from the ground,
// the swing's start, speed limit and fling, the turn homer's firmness by grip side, the punch that a
// contact cuts short and its damage, the fetched pickup riding in the hands, and the grapple let go
// against scenery.
#include <math.h>
#include <string.h>

#include "Game/PowLookUpTables.h"
#include "LevelObjects/CGrappleTargetManager.h"
#include "LevelObjects/CPickup.h"
#include "LevelObjects/CPickupManager.h"
#include "LevelObjects/CRefPointGrappleTarget.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "moves_support.h"
#include "qfscriptcalllog.h"

namespace {

using movestest::MovesTest;

/// A prop of a chosen kind that notes its hits.
class KindProp : public movestest::RecordingProp {
 public:
  EPropBaseType GetType() override { return kind; }
  // Undefined unless a test says otherwise, so the hands, sleeves and walls built from this class
  // are untyped props.
  EPropBaseType kind = EPROPBASE_UNDEFINED;
};

/// A pickup on a plain node that notes its collection.
class NotedPickup : public CPickup {
 public:
  // Logs and does nothing else: the pickup stays on the active list, and a test has to take it off
  // itself.
  void CollectPickup() override { g_scriptCallLog.Add("CollectPickup()"); }
};

/// The spheres asked about and what they touch (a null prop: a collision without a prop).
struct SphereQueries {
  struct Touch {
    CPropBase* prop;
    float impact[3];
  };
  std::vector<float> radii;
  std::vector<Touch> touches;
};
// Global because the volume query is a plain function with no argument through which a test could
// hand it its data. SetUp therefore empties it, or one test's touches would reach the next.
SphereQueries g_spheres;

// Answers a sphere query from the test's list instead of from the physics. The radius is noted
// even when nothing is touched; queries for other shapes get 0 and are not noted. At most max
// entries are written, each zeroed first so that the fields not set here do not hold leftovers.
unsigned int RecordingSphereQuery(EBBodyType type, const USweptVolumeData* volume, const float*,
                                  CSweptVolumeCollisioninfo* out, unsigned int max, unsigned int, _TBBody*, int,
                                  unsigned int, unsigned int) {
  if (type != EBBODY_SPHERE) return 0;
  g_spheres.radii.push_back(volume->sphere.radius);
  unsigned int n = 0;
  for (const SphereQueries::Touch& t : g_spheres.touches) {
    if (n >= max) break;
    memset(&out[n], 0, sizeof out[n]);
    out[n].pxSimObject = t.prop;
    for (int k = 0; k < 3; ++k) out[n].xCollisionInfo.impact[k] = t.impact[k];
    out[n].xCollisionInfo.impact[3] = 1.0f;
    ++n;
  }
  return n;
}

class StretchArms : public MovesTest {
 protected:
  // The four node references are filled before the state's GlobalInit, so that the arms have their
  // hands and sleeves: an arm without either refuses to start. In parts, 0 and 2 are the right and
  // left hand, 1 and 3 their sleeves.
  void SetUp() override {
    MovesTest::SetUp();
    InitPowLookUpTables();
    Ground(true);
    CECMainCharacter* info = Info(c);
    TFWorldNodeRef* refs[4] = {&info->rightHand, &info->rightSleeve, &info->leftHand, &info->leftSleeve};
    const char* names[4] = {"rhand", "rsleeve", "lhand", "lsleeve"};
    for (int i = 0; i < 4; ++i) refs[i]->nodePtr = parts[i] = NewProp(new ("File", 0, 0x1001) KindProp(), names[i]);
    stretch().GlobalInit();
    g_spheres = SphereQueries();
    g_pxPlayerVolumeQuery = RecordingSphereQuery;
  }
  // The pickups belong to this fixture, but the nodes they stand on come from NewProp and are left
  // to the base. A test must have taken its pickups off the manager's active list by now, or the
  // list would hold deleted objects.
  void TearDown() override {
    for (NotedPickup* p : pickups) delete p;
    MovesTest::TearDown();
  }
  CMainCharacterStateStretchArms& stretch() { return c->m_xStates.xStretchArms; }
  CStretchArm& arm(int i) { return c->m_axArms[i]; }
  /// A grapple point ahead of the character (which faces -z), turned by the yaw.
  CRefPointGrappleTarget* GrapplePoint(float distance, float yaw) {
    // Both transforms get the same place and turn, so it makes no difference which of the two a
    // reader uses. The point stays with the manager after a row; tests clear its enabled flag to
    // keep a later search from finding it.
    auto* t = NewProp(new ("File", 0, 0x1001) CRefPointGrappleTarget(), "grapple");
    t->nodeFlags.enabled = 1;
    for (CFTransform* tr : {t->transform, t->nextTransform}) {
      tr->position[1] = 200.0f, tr->position[2] = -distance;
      bmVanillaQuatYRotation(tr->orientation, yaw);
    }
    level->m_pxGrappleTargetManager->AddGrappleTarget(t);
    return t;
  }
  NotedPickup* PickupAhead(float distance) {
    CFWorldNode* node = NewProp(new ("File", 0, 0x1001) KindProp(), "seed");
    node->nextTransform->position[2] = -distance;
    node->nodeFlags.enabled = 1;
    NotedPickup* p = new ("File", 0, 0x1001) NotedPickup();
    p->m_pxNode = node;
    level->m_pxPickupManager->m_xActivePickups.AddEntry(p, 1);
    pickups.push_back(p);
    return p;
  }
  /// The stretch entered afresh from Move.
  void Stretch() {
    // The state system refuses a request for the state that is already current, so a second
    // stretch has to go through Move first. The arms are stopped beforehand so that nothing of the
    // last stretch carries over.
    for (int i = 0; i < 2; ++i) arm(i).StopArm();
    Enter(&c->m_xStates.xMove);
    Enter(&stretch());
  }
  /// Both arms' frames until the hands show.
  void HandsOut() {
    // Five because a hand stays hidden for four arm updates and shows on the fifth.
    for (int i = 0; i < 5; ++i) stretch().ArmFinishUpdate();
  }
  CPropBase* parts[4] = {};
  std::vector<NotedPickup*> pickups;
};

// The points stand 200 up, so from the origin 400 ahead is about 447 in a straight line and 600
// ahead about 632. Measured either way, one lies within the reach of 525 and the other beyond it.
TEST_F(StretchArms, TheGrappleNeedsItsMoveAndAPointInReachElseAFetchOrAPunch) {
  const struct Row {
    const char* name;
    float distance;
    bool grappleMove, pickup;
    EStretchArmsUseState use;
  } rows[] = {
      {"a point in reach", 400.0f, true, false, ESTRETCHARMSSTATE_GRAPPLING_START},
      {"a point in reach, no grapple move", 400.0f, false, false, ESTRETCHARMSSTATE_ATTACKING},
      {"a point in reach, no grapple move, a pickup", 400.0f, false, true, ESTRETCHARMSSTATE_COLLECTING},
      {"a point beyond 525", 600.0f, true, false, ESTRETCHARMSSTATE_ATTACKING},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CRefPointGrappleTarget* point = GrapplePoint(r.distance, 0.0f);
    NotedPickup* seed = r.pickup ? PickupAhead(200.0f) : nullptr;
    // All moves, or all but the grapple, so that a difference between rows can come from that one
    // bit.
    c->m_nMoveFlags = r.grappleMove ? 0xFFFFFFFFu : ~(unsigned int)MOVE_bGrapple;
    Stretch();
    EXPECT_EQ(stretch().m_eArmsUseState, r.use);
    EXPECT_EQ(stretch().m_pxPickupTarget, seed);
    EXPECT_EQ(arm(0).m_eArmState, ESTRETCHARMSTATE_STRETCH_OUT);
    // Only a grapple gives the arms a point to hold on to; in a fetch or a punch they come back by
    // themselves.
    EXPECT_EQ(arm(0).m_bTarget, r.use == ESTRETCHARMSSTATE_GRAPPLING_START);
    const bool sluggish = (c->m_uCommonControlFlags & COMMONCONTROL_boSluggish) != 0;
    EXPECT_EQ(sluggish, r.use != ESTRETCHARMSSTATE_GRAPPLING_START);
    point->nodeFlags.enabled = 0;  // out of the next row's search
    if (seed) level->m_pxPickupManager->m_xActivePickups.SubEntry(seed);
    // Cleared by hand, or a grapple row after a punch could see the flag the punch had set.
    c->m_uCommonControlFlags &= ~COMMONCONTROL_boSluggish;
  }
}

TEST_F(StretchArms, AGrappleFromTheGroundJumpsWithSixtyTimesTheJumpStrengthButNotInTheAir) {
  GrapplePoint(400.0f, 0.0f);
  for (bool onGround : {true, false}) {
    SCOPED_TRACE(onGround);
    Ground(onGround);
    // Both passes share one body and one set of overlays. The speed and the jump-start overlay
    // left by the ground pass have to go, or the air pass would find them and seem to have jumped.
    body()->velocity[1] = 0.0f;
    c->m_pxCharacterAnimSystem->StopAllOverlayAnims(0.0f);
    characterActor.Play(1.0f);
    Stretch();
    EXPECT_FLOAT_EQ(body()->velocity[1], onGround ? 60.0f * c->m_xControlProfile.m_fJumpStrength : 0.0f);
    EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_JUMP_START), onGround ? "in 0.2 out 0.2" : "none") << "the jump start";
    EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_NOARMS), "in 0 out 0.2") << "no arms";
    EXPECT_EQ(c->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement, 0u);
  }
}

TEST_F(StretchArms, TheTurnHomerFollowsFirmlyFromTheGripSideAndLooselyFromTheOther) {
  const struct Row {
    float yaw;
    int gripSide;
    float factor;
  } rows[] = {{0.0f, 1, 1.0f}, {3.14159265f, 0, 0.6f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.gripSide);
    CRefPointGrappleTarget* point = GrapplePoint(400.0f, r.yaw);
    Ground(false);
    Stretch();
    EXPECT_EQ(stretch().m_bGripSide, r.gripSide);
    EXPECT_FLOAT_EQ(stretch().m_xTurnAngle.m_factor, r.factor);
    EXPECT_FLOAT_EQ(stretch().m_xTurnAngle.m_maxSpeed, 0.01f);
    float f[4];
    bmVanillaQuatToForwardVector(f, point->nextTransform->orientation);
    // The homer aims at the heading of the point's own forward vector, taken as atan2(x, z), and
    // not at the direction from the character to the point.
    EXPECT_NEAR(stretch().m_xTurnAngle.m_valueAim, atan2f(f[0], f[2]), 1e-5f);
    // The grip points stand 25 either side of the point, the right hand's by the grip side.
    const float expectedX = r.gripSide ? -25.0f : 25.0f;
    float o[4] = {25.0f, 0.0f, 0.0f, 1.0f};
    bmVanillaQuatRotateVector(point->nextTransform->orientation, o);
    // With yaw 0 the offset stays (25, 0, 0) and grip side 1 negates it, giving -25. With a half
    // turn it becomes about (-25, 0, 0) and grip side 0 takes it as it is, giving -25 again. The
    // right hand keeps to the same side of the character whichever way the point faces, and the
    // left takes the other.
    EXPECT_NEAR(arm(0).m_vTarget[0], (r.gripSide ? -o[0] : o[0]), 1e-4f);
    EXPECT_NEAR(fabsf(arm(0).m_vTarget[0]), fabsf(expectedX), 1e-4f);
    EXPECT_NEAR(arm(1).m_vTarget[0], -arm(0).m_vTarget[0], 1e-4f);
    point->nodeFlags.enabled = 0;
  }
}

TEST_F(StretchArms, TheSwingStartsWhenTheRiseEndsStaysUnderFiveHundredthsAndFlingsPastTheBottom) {
  for (float yaw : {0.0f, 3.14159265f}) {
    SCOPED_TRACE(yaw);
    CRefPointGrappleTarget* point = GrapplePoint(400.0f, yaw);
    Ground(false);
    c->m_vMovementVelocity60ths[1] = 0.0f;
    c->m_pxCharacterAnimSystem->StopAllOverlayAnims(0.0f);
    characterActor.Play(1.0f);
    Stretch();
    // Kept from the start of the grapple, since the sign of the swing angle at the fling is judged
    // by it.
    const int grip = stretch().m_bGripSide;
    // The node rises, then falls; the movement velocity homes on it by a quarter a sixtieth.
    const float rise[] = {2.0f, 1.0f, -1.0f, -1.0f, -1.0f};
    float expected = 0.0f;
    int frame = 0;
    for (; frame < 5; ++frame) {
      c->movingTransform->velocityPer60th[1] = rise[frame];
      // Gives 0.5, 0.625, 0.21875 and then about -0.086. The node itself already falls in frame 2,
      // but the smoothed velocity first drops below zero in frame 3, and that is the one that
      // starts the swing.
      expected += (rise[frame] - expected) * 0.25f;
      stretch().Update();
      // Leaves before the assert, because in this frame the state must already have gone over to
      // the swing.
      if (expected <= 0.0f) break;
      ASSERT_EQ(stretch().m_eArmsUseState, ESTRETCHARMSSTATE_GRAPPLING_START) << frame;
    }
    ASSERT_LT(frame, 5);
    EXPECT_EQ(frame, 3) << "the first frame whose vertical velocity is not positive";
    EXPECT_EQ(stretch().m_eArmsUseState, ESTRETCHARMSSTATE_GRAPPLING);
    EXPECT_EQ(body()->flags & 0x100u, 0x100u);
    EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_GRAPPLE_SWING), "in 0.2 out 0.2") << "the swing overlay";
    float fastest = 0.0f;
    int swings = 0;
    // Only the state is updated here, so the requested Jump stays pending and the state's values
    // at the fling can be read before Apply. The limit of 2000 ends a swing that never lets go.
    while (Next() != &c->m_xStates.xJump && swings < 2000) {
      stretch().Update();
      fastest = fmaxf(fastest, fabsf(stretch().m_fSwingAngleVel));
      ++swings;
    }
    ASSERT_EQ(Next(), &c->m_xStates.xJump);
    EXPECT_LE(fastest, 0.05f);
    // 2.35619 is three quarters of pi, or 135 degrees. Grip side 1 swings through positive angles
    // and side 0 mirrors it through negative ones; with the check on the size below, the fling has
    // to come between 2.0 and 2.35619 radians on the proper side.
    const float a = stretch().m_fSwingAngle;
    if (grip)
      EXPECT_TRUE(a >= 0.0f && a < 2.35619f) << a;
    else
      EXPECT_TRUE(a > -2.35619f && a <= 0.0f) << a;
    EXPECT_GT(fabsf(a), 2.0f) << "well past the bottom, not at the start of the swing";
    EXPECT_EQ((unsigned int)c->m_xStateSystem.m_nPassingData, MAIN_CHARACTER_PASS_JUMP_FALLING);
    EXPECT_EQ(c->m_xStates.xJump.m_boCanDoubleJump, 1);
    EXPECT_EQ(arm(0).m_eArmState, ESTRETCHARMSTATE_WOBBLE_IN);
    EXPECT_EQ(arm(1).m_eArmState, ESTRETCHARMSTATE_WOBBLE_IN);
    EXPECT_EQ(body()->flags & 0x100u, 0u);
    EXPECT_TRUE(c->character->characterFlags.ignoreVerticalInput);
    Apply(c);
    EXPECT_EQ(Current(), &c->m_xStates.xJump);
    point->nodeFlags.enabled = 0;
  }
}

// Being hit and stopping the arms are separate matters. A typed prop stops them at any height
// tried here, an untyped one at 10 above the hands but not at 20, yet the one at 20 is still hit.
// A stopped punch collapses, while a stopped grapple holds.
TEST_F(StretchArms, AContactCutsTheStretchShortAndEveryPropTouchedTakesOneADamageAFrame) {
  KindProp* crate = NewProp(new ("File", 0, 0x1001) KindProp(), "crate");
  const struct Row {
    const char* name;
    bool grapple;
    EPropBaseType kind;
    bool withProp;
    float heightAboveHands;
    EStretchArmState after;
  } rows[] = {
      {"a typed prop", false, EPROPBASE_NPC, true, 25.0f, ESTRETCHARMSTATE_WOBBLE_IN},
      {"an undefined prop level with the hands", false, EPROPBASE_UNDEFINED, true, 10.0f, ESTRETCHARMSTATE_WOBBLE_IN},
      {"an undefined prop above the hands", false, EPROPBASE_UNDEFINED, true, 20.0f, ESTRETCHARMSTATE_STRETCH_OUT},
      {"a collision without a prop", false, EPROPBASE_UNDEFINED, false, 0.0f, ESTRETCHARMSTATE_STRETCH_OUT},
      {"a typed prop in a grapple", true, EPROPBASE_NPC, true, 0.0f, ESTRETCHARMSTATE_OUT_WOBBLE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CRefPointGrappleTarget* point = r.grapple ? GrapplePoint(400.0f, 0.0f) : nullptr;
    Ground(false);
    Stretch();
    HandsOut();
    ASSERT_EQ(arm(0).m_eArmState, ESTRETCHARMSTATE_STRETCH_OUT);
    crate->kind = r.kind;
    // Impact heights are relative to where the right hand is after five frames, so the rows do not
    // depend on how high the arms happen to be.
    const float hands = parts[0]->nextTransform->position[1];
    g_spheres = SphereQueries();
    g_spheres.touches.push_back({r.withProp ? crate : nullptr, {5.0f, hands + r.heightAboveHands, 0.0f}});
    // Emptied after the stretch has been entered, so that the count below covers just the two
    // updates that follow.
    g_scriptCallLog.Clear();
    for (int frame = 0; frame < 2; ++frame) stretch().Update();
    EXPECT_EQ(arm(0).m_eArmState, r.after);
    EXPECT_EQ(arm(1).m_eArmState, r.after);
    ASSERT_FALSE(g_spheres.radii.empty());
    EXPECT_EQ(g_spheres.radii[0], 30.0f);
    // The contact of a stretch that goes on is hit again next frame; a cut-short stretch stops looking.
    const int frames = r.after == ESTRETCHARMSTATE_STRETCH_OUT ? 2 : 1;
    const int hits = Count("RecordingProp::Hit(" + movestest::Hex(crate->crc) + ", 0, 400, 1)");
    EXPECT_EQ(hits, r.withProp ? frames : 0);
    if (point) point->nodeFlags.enabled = 0;
  }
}

TEST_F(StretchArms, AFetchedPickupRidesInTheHandsAndIsCollectedWhenTheStateIsLeft) {
  for (bool leavesTheList : {false, true}) {
    SCOPED_TRACE(leavesTheList);
    NotedPickup* seed = PickupAhead(200.0f);
    // Points into the live node, so the later checks see where the pickup is at that moment. It
    // starts at x 0 and z -200, the place it must be back in at the end.
    float* at = seed->m_pxNode->nextTransform->position;
    Stretch();
    ASSERT_EQ(stretch().m_eArmsUseState, ESTRETCHARMSSTATE_COLLECTING);
    while (arm(0).m_eArmState == ESTRETCHARMSTATE_STRETCH_OUT) stretch().ArmFinishUpdate();
    ASSERT_EQ(arm(0).m_eArmState, ESTRETCHARMSTATE_WOBBLE_IN);
    // The hands are put at x 10 and 30, so a pickup carried midway has to be at (10 + 30) / 2 =
    // 20; both at z -50 puts it there too.
    parts[0]->nextTransform->position[0] = 10.0f, parts[2]->nextTransform->position[0] = 30.0f;
    parts[0]->nextTransform->position[2] = parts[2]->nextTransform->position[2] = -50.0f;
    // Taken off once the arms are already on their way back, as when something else removes the
    // pickup while it is being carried.
    if (leavesTheList) level->m_pxPickupManager->m_xActivePickups.SubEntry(seed);
    g_scriptCallLog.Clear();
    stretch().Update();
    if (leavesTheList) {
      EXPECT_EQ(stretch().m_pxPickupTarget, nullptr) << "forgotten";
      EXPECT_EQ(at[0], 0.0f);
      EXPECT_EQ(at[2], -200.0f) << "put back where it stood";
    } else {
      EXPECT_EQ(stretch().m_pxPickupTarget, seed);
      EXPECT_EQ(at[0], 20.0f) << "between the hands";
      EXPECT_EQ(at[2], -50.0f);
    }
    Enter(&c->m_xStates.xMove);
    EXPECT_EQ(Count("CollectPickup()"), leavesTheList ? 0 : 1);
    // The place is restored in both cases: when the pickup is lost during the fetch, and when it
    // is collected on leaving the state.
    EXPECT_EQ(at[2], -200.0f);
    EXPECT_EQ(stretch().m_pxPickupTarget, nullptr);
    if (!leavesTheList) level->m_pxPickupManager->m_xActivePickups.SubEntry(seed);
  }
}

TEST_F(StretchArms, SceneryLetsAGrappleGoIntoMoveOnTheGroundOrAFallInTheAir) {
  CPropBase* wall = NewProp(new ("File", 0, 0x1001) KindProp(), "wall");
  _TBBody* wallBody = BodyOf(wall);
  for (bool onGround : {true, false}) {
    SCOPED_TRACE(onGround);
    GrapplePoint(400.0f, 0.0f)->nodeFlags.enabled = 1;
    Ground(false);
    Stretch();
    ASSERT_EQ(stretch().m_eArmsUseState, ESTRETCHARMSSTATE_GRAPPLING_START);
    // One arm frame is needed before the collision: an arm cancelled before its first update goes
    // straight to off, and the check for a collapse would fail.
    stretch().ArmFinishUpdate();
    Ground(onGround);
    // Zeroed so that a falling word found afterwards must have been written by this collision. On
    // the ground it has to stay 0.
    c->m_xStateSystem.m_nPassingData = 0;
    _TBSimulationContact contact = Contact(body(), wallBody, 0.0f, 1.0f);
    _TBSimulationCollision record;
    memset(&record, 0, sizeof record);
    record.collision = contact.collision;
    CPropMainCharacter::CommonCollisionCallback(nullptr, body(), wallBody, &record, 1);
    EXPECT_EQ(arm(0).m_eArmState, ESTRETCHARMSTATE_WOBBLE_IN);
    EXPECT_EQ(Next(), onGround ? static_cast<Util_CState*>(&c->m_xStates.xMove) : &c->m_xStates.xJump);
    EXPECT_EQ((unsigned int)c->m_xStateSystem.m_nPassingData, onGround ? 0u : MAIN_CHARACTER_PASS_JUMP_FALLING);
    // Switches off all the grapple points made so far, since the next pass adds its own and must
    // not find an old one.
    for (CFWorldNode* n : made)
      if (CRefPointGrappleTarget* t = dynamic_cast<CRefPointGrappleTarget*>(n)) t->nodeFlags.enabled = 0;
  }
}

TEST_F(StretchArms, TheCharactersFrameAdvancesTheArmsInAnyStateAndAHoldEndsTheStretch) {
  // Left for a jump mid-stretch, the arms collapse under the character's own frame.
  Stretch();
  // With some frames behind them the arms collapse when the state is left, instead of going off at
  // once, and there is something left for the character's frame to advance.
  for (int i = 0; i < 3; ++i) c->Update();
  Enter(&c->m_xStates.xJump);
  ASSERT_EQ(arm(0).m_eArmState, ESTRETCHARMSTATE_WOBBLE_IN);
  int frames = 0;
  for (; frames < 100 && arm(0).m_eArmState != ESTRETCHARMSTATE_OFF; ++frames) {
    const int buffer = arm(0).m_nCurrRenderArm;
    c->Update();
    // The shape buffers form a ring of four, so 3 is followed by 0. A step of exactly one shows
    // that the arms are not advanced twice in a frame, by the state and again by the character.
    EXPECT_EQ(arm(0).m_nCurrRenderArm, (buffer + 1) % 4) << "one arm frame a character frame";
  }
  EXPECT_EQ(arm(1).m_eArmState, ESTRETCHARMSTATE_OFF);
  EXPECT_EQ(c->m_uCommonControlFlags & COMMONCONTROL_boSluggish, 0u) << "cleared once both arms are back";
  // Held by the level: the stretch gives way to Move, and the arms still move on.
  Stretch();
  level->m_uUpdateFlags.boPlayer = 0;
  const int buffer = arm(0).m_nCurrRenderArm;
  c->Update();
  EXPECT_EQ(Next(), &c->m_xStates.xMove);
  EXPECT_EQ(arm(0).m_nCurrRenderArm, (buffer + 1) % 4);
  level->m_uUpdateFlags.boPlayer = 1;
}

}  // namespace
