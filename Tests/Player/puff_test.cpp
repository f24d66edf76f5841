// The puff: a release before the first update collapses at once, blowing again while collapsing carries
// on from the size reached, the blow loop starts once half grown and once per entry, and the cone of
// air pushes the simulation objects ahead (full strength on its inner radius, none on its outer, none
// behind) with the puff hit type.
#include "Player/CMainCharacterStatePuff.h"
#include "Game/UtilMaths.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "moves_support.h"
#include "qfscriptcalllog.h"

namespace {

using movestest::MovesTest;

/// Notes the tracked sounds started and the sounds stopped by CRC.
class PuffSounds : public playertest::RecordingSounds {
 public:
  CFSoundResource* StartSoundPositional(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                        CFTransform* transform, int volume, unsigned int flags) override {
    g_scriptCallLog.Add("StartSoundPositional(%08X, %d, %08X)", soundCRC, volume, flags);
    return CFSoundContext::StartSoundPositional(pakCRC, soundCRC, soundID, transform, volume, flags);
  }
  int StopSound(unsigned int soundCRC) override {
    g_scriptCallLog.Add("StopSound(%08X)", soundCRC);
    return CFSoundContext::StopSound(soundCRC);
  }
};

/// A prop that notes the puff hits it gets with the push.
class BlownProp : public CPropGameObject {
 public:
  int Hit(EPSEHitType hitType, CPropBase* from, float* force, float*, float) override {
    ++hits;
    lastType = hitType;
    lastFrom = from;
    for (int k = 0; k < 3; ++k) push[k] = force[k];
    return 1;
  }
  int hits = 0;
  EPSEHitType lastType = EPSEHIT_TYPE_NOOF_ENTRIES;
  CPropBase* lastFrom = nullptr;
  float push[3] = {};
};

class Puff : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    Ground(true);
    delete level->soundContext;
    level->soundContext = new ("File", 0, 0x1001) PuffSounds();
    loop = "StartSoundPositional(" + movestest::Hex(bkStringCRC("s_tobbo_blow_loop.wav", 0));
  }
  void TearDown() override {
    if (sectorList[0]) {
      sectorList[0]->firstNodeOfType[EFWORLDNODETYPE_SIMULATIONOBJECT] = nullptr;
      delete sectorList[0];
    }
    level->sectors = nullptr;
    level->noofSectors = 0;
    MovesTest::TearDown();
  }
  CMainCharacterStatePuff& puff() { return c->m_xStates.xPuff; }
  void Hold(bool down) {
    if (down)
      c->m_xControlData.m_uFlags |= CONTROL_boAttack1Down;
    else
      c->m_xControlData.m_uFlags &= ~CONTROL_boAttack1Down;
  }
  /// A blowable prop at the position (the character at the origin, facing its default way), in the
  /// level's one sector.
  BlownProp* Place(float x, float y, float z, float radius) {
    if (!sectorList[0]) {
      sectorList[0] = new ("File", 0, 0x1001) CFWorldSector("S", nullptr, level);
      sectorList[0]->sectorFlags.visible = sectorList[0]->sectorFlags.enabled = 1;
      level->sectors = sectorList;
      level->noofSectors = 1;
    }
    BlownProp* p = NewProp(new ("File", 0, 0x1001) BlownProp(), "blown");
    p->nodeFlags.visible = p->nodeFlags.enabled = 1;
    p->boundingRadius = radius;
    for (CFTransform* t : {p->transform, p->nextTransform}) t->position[0] = x, t->position[1] = y, t->position[2] = z;
    p->nextOfType = sectorList[0]->firstNodeOfType[EFWORLDNODETYPE_SIMULATIONOBJECT];
    sectorList[0]->firstNodeOfType[EFWORLDNODETYPE_SIMULATIONOBJECT] = p;
    return p;
  }
  /// The character's forward in the blow's frame: the side where the blow's z is positive.
  static float Ahead() {
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    QuatYAdd(q, 3.14159265f);
    q[0] = -q[0], q[1] = -q[1], q[2] = -q[2];
    float v[4] = {0.0f, 0.0f, 1.0f, 1.0f}, local[4];
    bmVanillaQuatRotateVector2(local, q, v);
    return local[2] > 0.0f ? 1.0f : -1.0f;
  }
  /// The blow loops the level's sound context holds.
  int LoopsInContext() const {
    const unsigned int crc = bkStringCRC("s_tobbo_blow_loop.wav", 0);
    CFSoundResource* head = &level->soundContext->soundList;
    int n = 0;
    for (CFSoundResource* s = head->contextNext; s && s != head; s = s->contextNext) n += s->nameCRC == crc;
    return n;
  }
  CFWorldSector* sectorList[1] = {nullptr};
  std::string loop;
};

TEST_F(Puff, AReleaseBeforeTheFirstUpdateCollapsesAndLeavesInThatFrame) {
  Hold(true);
  Enter(&puff());
  EXPECT_EQ(puff().m_ePuffSubstate, EPUFFSUBSTATE_START);
  EXPECT_EQ(c->m_fSluggishScaleDown, 4.0f);
  EXPECT_TRUE(c->m_pxCharacterAnimSystem->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_PUFFSTART]);
  Hold(false);
  Frame();
  EXPECT_EQ(Current(), &c->m_xStates.xMove) << "size 0 ends in the frame of the release";
  EXPECT_EQ(puff().m_fPuffSize, 0.0f);
  EXPECT_EQ(c->m_uCommonControlFlags & (COMMONCONTROL_boSluggish | COMMONCONTROL_boSurpressRunAnim), 0u);
  EXPECT_EQ(c->m_fSpeedScale, 1.0f);
  for (int id : {EPSEOVERLAY_ANIM_ID_PUFFSTART, EPSEOVERLAY_ANIM_ID_PUFF, EPSEOVERLAY_ANIM_ID_PUFFEND})
    EXPECT_TRUE(!c->m_pxCharacterAnimSystem->m_boaOverlayActive[id] || characterActor.Stopping(id)) << id;
}

TEST_F(Puff, BlowingAgainWhileCollapsingCarriesOnFromTheSizeReached) {
  Hold(true);
  Enter(&puff());
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_NEAR(puff().m_fPuffSize, 250.0f, 1e-2f);
  EXPECT_NEAR(c->m_fSpeedScale, 0.75f, 1e-4f);
  EXPECT_TRUE(c->m_uCommonControlFlags & COMMONCONTROL_boSluggish);
  Hold(false);
  Frame();
  EXPECT_EQ(puff().m_ePuffSubstate, EPUFFSUBSTATE_END);
  EXPECT_NEAR(puff().m_fPuffSize, 250.0f - 1000.0f / 60.0f, 1e-2f);
  Hold(true);
  Frame();
  EXPECT_EQ(puff().m_ePuffSubstate, EPUFFSUBSTATE_START);
  EXPECT_NEAR(puff().m_fPuffSize, 250.0f - 1000.0f / 60.0f + 500.0f / 60.0f, 1e-2f) << "not from 0";
  EXPECT_EQ(Current(), &puff());
  // Full size: fully blown, the start overlay gives way to the loop.
  for (int frame = 0; frame < 40; ++frame) Frame();
  EXPECT_EQ(puff().m_ePuffSubstate, EPUFFSUBSTATE_PUFF);
  EXPECT_EQ(puff().m_fPuffSize, PUFF_MAX_SIZE);
  EXPECT_NEAR(c->m_fSpeedScale, 0.5f, 1e-5f);
  EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_PUFF), "in 0 out 0.01");
  EXPECT_TRUE(characterActor.Stopping(EPSEOVERLAY_ANIM_ID_PUFFSTART));
}

TEST_F(Puff, TheBlowLoopStartsAtHalfSizeOncePerEntryAndStopsOnLeaving) {
  Hold(true);
  Enter(&puff());
  for (int frame = 0; frame < 35; ++frame) {
    Frame();
    EXPECT_EQ(Count(loop), puff().m_fPuffSize >= 250.0f ? 1 : 0) << puff().m_fPuffSize;
  }
  // Collapsing and blowing again within the entry: no second loop.
  Hold(false);
  Frame();
  Hold(true);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(Count(loop), 1);
  EXPECT_EQ(LoopsInContext(), 1);
  Hold(false);
  for (int frame = 0; frame < 20 && Current() == &puff(); ++frame) Frame();
  EXPECT_EQ(Current(), &c->m_xStates.xMove);
  EXPECT_EQ(LoopsInContext(), 0) << "stopped on leaving";
  EXPECT_EQ(puff().m_pxPuffSound, nullptr);
  // A second entry plays it again.
  Hold(true);
  Enter(&puff());
  for (int frame = 0; frame < 35; ++frame) Frame();
  EXPECT_EQ(Count(loop), 2);
}

TEST_F(Puff, TheConeIsFullOnItsInnerRadiusAndEmptyOnItsOuterAndAtItsTip) {
  // r 0: at 180 ahead the cone has its full width, inner 50 and outer 200.
  const struct Row {
    float x, y, z, r, strength;
  } rows[] = {
      {0.0f, 0.0f, 180.0f, 0.0f, 1.0f},     {50.0f, 0.0f, 180.0f, 0.0f, 1.0f},   {0.0f, 125.0f, 180.0f, 0.0f, 0.5f},
      {200.0f, 0.0f, 180.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 90.0f, 0.0f, 1.0f},     {50.0f, 0.0f, 90.0f, 0.0f, 2.0f / 3.0f},
      {0.0f, 0.0f, 500.0f, 0.0f, 0.0f},     {0.0f, 0.0f, 350.0f, 0.0f, 1.0f},    {0.0f, 0.0f, 425.0f, 0.0f, 0.5f},
      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},       {0.0f, 0.0f, -50.0f, 10.0f, 0.0f},   {60.0f, 0.0f, 180.0f, 10.0f, 1.0f},
      {210.0f, 0.0f, 180.0f, 10.0f, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " " << r.z << " r " << r.r);
    const float local[3] = {r.x, r.y, r.z};
    EXPECT_NEAR(CMainCharacterStatePuff::BlowStrength(local, r.r), r.strength, 1e-5f);
  }
}

TEST_F(Puff, TheBlowPushesWhatIsAheadWithThePuffHitAndNothingBehindOrOutOfReach) {
  const float ahead = Ahead();
  // Within reach, ahead on the axis at the blow's height.
  BlownProp* front = Place(0.0f, 85.0f, 150.0f * ahead, 20.0f);
  BlownProp* behind = Place(0.0f, 85.0f, -150.0f * ahead, 20.0f);
  BlownProp* hidden = Place(0.0f, 85.0f, 100.0f * ahead, 20.0f);
  hidden->nodeFlags.visible = hidden->nodeFlags.enabled = 0;
  BlownProp* grouped = Place(0.0f, 85.0f, 120.0f * ahead, 20.0f);
  grouped->collisionGroups = 1 << 19;
  Hold(true);
  Enter(&puff());
  Frame();
  EXPECT_EQ(front->hits, 0) << "a small puff does not reach 150";
  for (int frame = 0; frame < 60 && puff().m_ePuffSubstate != EPUFFSUBSTATE_PUFF; ++frame) Frame();
  ASSERT_EQ(puff().m_fPuffSize, PUFF_MAX_SIZE);
  const int before = front->hits;
  EXPECT_GT(before, 0);
  EXPECT_EQ(front->lastType, EPSEHIT_TYPE_PLAYER_PUFF);
  EXPECT_EQ(front->lastFrom, c);
  Frame();
  EXPECT_EQ(front->hits, before + 1) << "once a frame";
  // Full strength at full size: 100 x 500 / (20 + 500) along the offset, a flutter of at most 50 a side.
  const float along = front->push[2] * ahead;
  EXPECT_GT(along, 100.0f * 500.0f / 520.0f - 50.0f);
  EXPECT_LT(along, 100.0f * 500.0f / 520.0f + 50.0f);
  for (BlownProp* p : {behind, hidden, grouped}) EXPECT_EQ(p->hits, 0);
  for (BlownProp* p : {front, behind, hidden, grouped}) p->nextOfType = nullptr;
}

}  // namespace
