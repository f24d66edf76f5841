// One rubber arm over its updates: the stretch's length and what follows it, the hand hidden for the
// first four frames, cancelling by state (and before the first frame), the corkscrew of either side,
// the end of a collapse, the sleeve's attachment at the shoulder, the placement towards a target, and
// a start refused without the hand or the sleeve.
#include <math.h>

#include "LevelObjects/CPickup.h"
#include "Player/CStretchArm.h"
#include "bMaths/quat.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "player_support.h"

namespace {

using playertest::PlayerTest;

class StretchArm : public PlayerTest {
 protected:
  // The order matters: the base sets up the level that the pool and the sector need, the string
  // CRCs must exist before a shoulder bone is looked up, the attachment pool before a sleeve is
  // attached, and the sector before Part hangs nodes on it.
  void SetUp() override {
    PlayerTest::SetUp();
    g_globalData.m_xStringCRCs.Init();
    level->fCreateAttachmentPool();
    sector = new ("File", 0, 0x1001) CFWorldSector("Arms", nullptr, level);
    character = NewMainCharacter();
    hand = Part("hand");
    sleeve = Part("sleeve");
  }
  // Arms are shut down first, while the sleeves they detach still exist; then the nodes go, then
  // the sector they hang on. An arm may get here already shut down by its test, or never set up,
  // so GlobalShutdown has to put up with both.
  void TearDown() override {
    for (CStretchArm* a : {&right, &left}) a->GlobalShutdown();
    for (CFWorldNode* node : made) delete node;
    made.clear();
    delete sector;
    PlayerTest::TearDown();
  }
  // Makes a node that is known by the CRC of its lower-cased name and hangs on the sector. The
  // list owns it: TearDown deletes it, so a test must not.
  CPropBase* Part(const char* name) {
    CPropBase* p = new ("File", 0, 0x1001) CPropGameObject();
    p->crc = bkStringLwrCRC(name, 0);
    p->InitNode();
    sector->AttachSiblingNode(p, nullptr);
    made.push_back(p);
    return p;
  }
  /// Both arms set up on their own hand and sleeve (the right arm on the fixture's).
  void SetUpBoth() {
    right.GlobalInit(character, hand, sleeve, nullptr, 0);
    left.GlobalInit(character, Part("lhand"), Part("lsleeve"), nullptr, 1);
  }
  static void Run(CStretchArm& a, int updates) {
    for (int i = 0; i < updates; ++i) a.Update();
  }
  CFWorldSector* sector = nullptr;
  CPropMainCharacter* character = nullptr;
  CPropBase* hand = nullptr;
  CPropBase* sleeve = nullptr;
  CStretchArm right, left;
};

TEST_F(StretchArm, TheStretchLastsFourTenthsThenHoldsAPointOrCollapses) {
  CFSystem::deltaTSeconds = 0.0625f;  // exact: the eighth update starts at 0.4375
  CPickup pickup;
  CFWorldNode* seedNode = Part("seed");
  pickup.m_pxNode = seedNode;
  // The pickup's x of 7 differs from the point's 1 and from the 0 of no target, so m_vTarget[0]
  // alone tells which source was used.
  seedNode->nextTransform->position[0] = 7.0f;
  float point[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  const struct Row {
    const char* name;
    bool target, pickup;
    EStretchArmState after;
  } rows[] = {
      {"a point", true, false, ESTRETCHARMSTATE_OUT_WOBBLE},
      {"a point and a pickup", true, true, ESTRETCHARMSTATE_WOBBLE_IN},
      {"a pickup", false, true, ESTRETCHARMSTATE_WOBBLE_IN},
      {"nothing", false, false, ESTRETCHARMSTATE_WOBBLE_IN},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Set up again for every row, because the row before left the arm holding or collapsing.
    right.GlobalInit(character, hand, sleeve, nullptr, 0);
    ASSERT_EQ(right.StartArm(r.target ? point : nullptr, 300.0f, r.pickup ? &pickup : nullptr), 1);
    EXPECT_EQ(right.m_fDuration, 0.4f);
    EXPECT_EQ(right.m_vTarget[0], r.target ? 1.0f : r.pickup ? 7.0f : 0.0f) << "the point, else the pickup";
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(right.Update(), 1);
      EXPECT_EQ(right.m_eArmState, ESTRETCHARMSTATE_STRETCH_OUT) << i;
    }
    right.Update();
    // The arm holds only for a point without a pickup. With a pickup it has something to bring
    // back, and with neither it has nothing to hold, so it collapses at once.
    EXPECT_EQ(right.m_eArmState, r.after);
    EXPECT_EQ(right.m_nNumPoints, 40);
  }
}

TEST_F(StretchArm, TheHandShowsFromTheFifthUpdate) {
  right.GlobalInit(character, hand, sleeve, nullptr, 0);
  right.StartArm(nullptr, 300.0f, nullptr);
  for (int count : right.m_nArmRenderNumPoints) EXPECT_EQ(count, 0);
  // Unlike the hand, the sleeve shows from the start of the stretch, before the first update.
  EXPECT_TRUE(sleeve->nodeFlags.visible && sleeve->nodeFlags.enabled);
  for (int update = 1; update <= 6; ++update) {
    right.Update();
    const bool shown = update >= 5;
    EXPECT_EQ((bool)hand->nodeFlags.visible, shown) << update;
    EXPECT_EQ((bool)hand->nodeFlags.enabled, shown) << update;
  }
}

// A cancel restarts the state time whenever it changes the state, and leaves both alone for an arm
// that is off or already collapsing. An arm started but not yet updated has no shape to collapse,
// so it goes straight to off and hides its hand and sleeve itself.
TEST_F(StretchArm, CancelTurnsOnlyAStretchingOrHoldingArmIntoACollapse) {
  float point[4] = {0.0f, 0.0f, -100.0f, 1.0f};
  const struct Row {
    const char* name;
    EStretchArmState before;
    int updates;
    EStretchArmState after;
    bool timeReset;
  } rows[] = {
      {"off", ESTRETCHARMSTATE_OFF, 0, ESTRETCHARMSTATE_OFF, false},
      {"stretching", ESTRETCHARMSTATE_STRETCH_OUT, 3, ESTRETCHARMSTATE_WOBBLE_IN, true},
      {"holding", ESTRETCHARMSTATE_OUT_WOBBLE, 3, ESTRETCHARMSTATE_WOBBLE_IN, true},
      {"collapsing", ESTRETCHARMSTATE_WOBBLE_IN, 3, ESTRETCHARMSTATE_WOBBLE_IN, false},
      {"started, not yet updated", ESTRETCHARMSTATE_STRETCH_OUT, 0, ESTRETCHARMSTATE_OFF, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    right.GlobalInit(character, hand, sleeve, nullptr, 0);
    if (r.before != ESTRETCHARMSTATE_OFF) right.StartArm(point, 300.0f, nullptr);
    Run(right, r.updates);
    // Holding and collapsing are forced instead of being reached by a full stretch. The three
    // updates before this have moved the state time on, so a reset shows against the saved time.
    if (r.before != ESTRETCHARMSTATE_STRETCH_OUT) right.m_eArmState = r.before;
    const float time = right.m_fStateTime;
    right.CancelArm();
    EXPECT_EQ(right.m_eArmState, r.after);
    EXPECT_EQ(right.m_fStateTime, r.timeReset ? 0.0f : time);
    if (r.after == ESTRETCHARMSTATE_OFF && r.before != ESTRETCHARMSTATE_OFF) {
      EXPECT_FALSE(hand->nodeFlags.visible || hand->nodeFlags.enabled) << "hand hidden";
      EXPECT_FALSE(sleeve->nodeFlags.visible || sleeve->nodeFlags.enabled) << "sleeve hidden";
    }
  }
}

TEST_F(StretchArm, TheLeftCorkscrewTurnsFasterByHalfATurnAndBothMirrorTheirSideways) {
  CFSystem::deltaTSeconds = 0.0625f;
  SetUpBoth();
  for (CStretchArm* a : {&right, &left}) {
    a->StartArm(nullptr, 300.0f, nullptr);
    Run(*a, 4);  // the fourth update starts at 0.1875
  }
  const float t = 0.1875f, T = 0.4f;
  // The ease of the stretch, from 0 at its start to 1 at its end. Here t / T is 0.46875 and e
  // about 0.259, which puts the tip (point 39) at z = 39 * 0.259 * 0.94 / 40 + 0.03, about 0.267;
  // at e = 1 it would be about 0.947.
  const float e = 1.0f - cosf(1.5708f * t / T);
  for (CStretchArm* a : {&right, &left}) {
    const bool isLeft = a == &left;
    SCOPED_TRACE(isLeft ? "left" : "right");
    const float s = isLeft ? -0.03f : 0.03f;
    const TBVector* p = a->m_vaPoints[a->m_nCurrRenderArm];
    EXPECT_EQ(p[1][0], s);
    EXPECT_EQ(p[1][2], 0.03f);
    // Starts at 3 because point 1 has its fixed place, checked above, and point 2 is smoothed and
    // does not follow the formula.
    for (int i = 3; i < 40; ++i) {
      // The turn grows along the arm and with the ease: at the tip it is 38 * 16 * 0.259 / 39,
      // about 4.04 radians on the right. On the left that becomes 4.04 * 1.3 + 3.14, about 8.39.
      float angle = (float)(i - 1) * 16.0f * e / 39.0f;
      if (isLeft) angle = angle * 1.3f + 3.14159265f;
      EXPECT_NEAR(p[i][0], sinf(angle) * 0.08f + s, 1e-5f) << i;
      EXPECT_NEAR(p[i][1], sinf(angle * 0.75f * t / T) * 0.016f, 1e-5f) << i;
      EXPECT_NEAR(p[i][2], (float)i * e * 0.94f / 40.0f + 0.03f, 1e-5f) << i;
    }
    // Point 2 is smoothed between its neighbours.
    EXPECT_GT(p[2][2], p[1][2]);
    EXPECT_LT(p[2][2], p[3][2]);
  }
}

TEST_F(StretchArm, ACollapseEndsWithTheTipWithinATenthOfTheShoulderAndHidesHandAndSleeve) {
  right.GlobalInit(character, hand, sleeve, nullptr, 0);
  right.StartArm(nullptr, 300.0f, nullptr);
  int updates = 0;
  while (right.m_eArmState == ESTRETCHARMSTATE_STRETCH_OUT && updates < 100) right.Update(), ++updates;
  ASSERT_EQ(right.m_eArmState, ESTRETCHARMSTATE_WOBBLE_IN);
  float lastTip = 1.0f;
  int result = 1;
  // The update limits in both loops turn an arm that never changes state into a failed check
  // instead of a hang.
  while (right.m_eArmState == ESTRETCHARMSTATE_WOBBLE_IN && updates < 400) {
    // Read before the update, which moves m_nCurrRenderArm on to another buffer. lastTip thus ends
    // as the tip one frame before the arm went off, and must still be beyond 0.1.
    const TBVector* before = right.m_vaPoints[right.m_nCurrRenderArm];
    lastTip = before[39][2];
    result = right.Update(), ++updates;
    if (right.m_eArmState == ESTRETCHARMSTATE_WOBBLE_IN) { EXPECT_GT(right.m_vaPoints[right.m_nCurrRenderArm][39][2], 0.1f); }
  }
  EXPECT_EQ(right.m_eArmState, ESTRETCHARMSTATE_OFF);
  // Update returns 1 while the arm is in use; the update that ends the collapse already returns 0.
  EXPECT_EQ(result, 0);
  EXPECT_GT(lastTip, 0.1f);
  EXPECT_LE(right.m_vaPoints[right.m_nCurrRenderArm][39][2], 0.1f);
  EXPECT_FALSE(hand->nodeFlags.visible || hand->nodeFlags.enabled);
  EXPECT_FALSE(sleeve->nodeFlags.visible || sleeve->nodeFlags.enabled);
}

TEST_F(StretchArm, TheSleeveIsAttachedAtItsShoulderWithAnOffsetOfItsOwnAndLetGoAtShutdown) {
  SetUpBoth();
  const struct Row {
    CStretchArm* arm;
    int bone;
  } rows[] = {{&right, ESTRINGCRC_BONE_RSHOULDER}, {&left, ESTRINGCRC_BONE_LSHOULDER}};
  for (const Row& r : rows) {
    TFAttachmentInfo* info = r.arm->m_pxSleeve->attachmentInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->attachParent, static_cast<CFWorldNode*>(character));
    EXPECT_EQ(info->attachMeshNodeCRC, g_globalData.m_xStringCRCs[r.bone]);
    ASSERT_NE(info->attachOffset, nullptr);
    EXPECT_EQ(info->attachOffset->refCount, 1) << "the arm keeps no reference of its own";
    r.arm->GlobalShutdown();
    // The arm keeps its sleeve pointer after a shutdown, though the attachment is gone, so the
    // sleeve can still be looked at through it.
    EXPECT_EQ(r.arm->m_pxSleeve->attachmentInfo, nullptr);
  }
  // Without a sleeve: no attachment, and shutting down does nothing.
  CStretchArm bare;
  CPropBase* lone = Part("lone");
  bare.GlobalInit(character, lone, nullptr, nullptr, 0);
  EXPECT_EQ(lone->attachmentInfo, nullptr);
  bare.GlobalShutdown();
  EXPECT_EQ(bare.m_pxSleeve, nullptr);
}

TEST_F(StretchArm, PlacingPointsTheArmAtItsTargetAndTheHandAtItsTip) {
  float target[4] = {0.0f, 0.0f, -200.0f, 1.0f}, anchor[4] = {0.0f, 100.0f, 0.0f, 1.0f};
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (bool withHand : {true, false}) {
    SCOPED_TRACE(withHand);
    right.GlobalInit(character, withHand ? hand : nullptr, sleeve, nullptr, 0);
    // Shaped as a started arm would be (the start itself needs the hand).
    right.m_eArmState = ESTRETCHARMSTATE_STRETCH_OUT, right.m_fDuration = 0.4f, right.m_bTarget = 1;
    for (int k = 0; k < 4; ++k) right.m_vTarget[k] = target[k];
    // Enough updates to carry the arm past its 0.4 seconds and into the hold; the assert below
    // checks that they were.
    for (int i = 0; i < 30; ++i) right.Update();
    ASSERT_EQ(right.m_eArmState, ESTRETCHARMSTATE_OUT_WOBBLE);
    // A mark that placing the hand would overwrite. In the pass without a hand it must survive,
    // since the arm was given none to move.
    hand->nextTransform->position[0] = 99.0f;
    float ori[4];
    memcpy(ori, identity, sizeof ori);
    right.PreRenderUpdate(ori, anchor);
    const TBVector* render = right.m_vaArmRenderPoints[right.m_nCurrRenderArm];
    const TBVector* shape = right.m_vaPoints[right.m_nCurrRenderArm];
    // From the anchor at height 100 to the target 200 ahead on the floor the way is (0, -100,
    // -200), about 223.6 long. The shape's z is a fraction of that length, so a point with z = 0.5
    // belongs about 111.8 along it.
    const float reach = sqrtf(200.0f * 200.0f + 100.0f * 100.0f);
    const float along[3] = {0.0f, -100.0f / reach, -200.0f / reach};
    for (int i : {10, 39}) {
      // Projecting on the aim direction drops the corkscrew's sideways part, which leaves the
      // distance along the arm to compare with the shape's z.
      const float d = (render[i][0] - anchor[0]) * along[0] + (render[i][1] - anchor[1]) * along[1] +
                      (render[i][2] - anchor[2]) * along[2];
      EXPECT_NEAR(d / reach, shape[i][2], 1e-4f) << "the arm's z runs towards the target, point " << i;
    }
    if (withHand) {
      // The hand sits on the last point but one, not on the tip itself.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(hand->nextTransform->position[k], render[38][k], 1e-3f) << k;
    } else {
      EXPECT_EQ(hand->nextTransform->position[0], 99.0f) << "neither placed";
      const float* q = sleeve->attachmentInfo->attachOffset->orientation;
      EXPECT_EQ(q[3], 1.0f) << "the sleeve's offset untouched";
    }
  }
}

TEST_F(StretchArm, AStartWithoutTheHandOrTheSleeveIsRefusedAndLogged) {
  const struct Row {
    bool hand, sleeve;
    const char* missing;
  } rows[] = {{false, true, "no hand"}, {true, false, "no sleeve"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.missing);
    right.GlobalInit(character, r.hand ? hand : nullptr, r.sleeve ? sleeve : nullptr, nullptr, 0);
    // Captured around the start alone, so that the message found can only come from the refusal.
    testing::internal::CaptureStderr();
    EXPECT_EQ(right.StartArm(nullptr, 300.0f, nullptr), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("has ") + r.missing + " node and is not started"), std::string::npos) << err;
    EXPECT_EQ(right.m_eArmState, ESTRETCHARMSTATE_OFF);
    EXPECT_EQ(right.Update(), 0);
  }
}

}  // namespace
