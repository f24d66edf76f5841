// The main character's bounces and collision callback: a bounce off a bouncy object raised by its
// bounciness and capped at its most, nothing off an object that is not bouncy, and the callback
// bouncing the character only off what it lands on.
#include <string.h>

#include <vector>

#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "player_support.h"

namespace {

using playertest::PlayerTest;

// One character and one pad, each hung on a raw body, so the callbacks can be called directly
// without a running simulation.
class PlayerBounce : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    c = NewMainCharacter();
    pad = new ("File", 0, 0x1001) CPropBase();
    pad->InitNode();
    pad->entityClass = new ("File", 0, 0x1001) CIECPropBase();
    made.push_back(pad);
    // The bodies are plain zeroed bytes on which no constructor runs. The object node is the one
    // field filled in, so a callback tested here may depend on nothing else in a body.
    memset(bodies, 0, sizeof bodies);
    Body(0)->feSimulationObjectNode = static_cast<CFWorldNode*>(c);
    Body(1)->feSimulationObjectNode = static_cast<CFWorldNode*>(pad);
  }
  // Sets the pad's shared class info and has no counterpart that clears it. Once called, the pad
  // stays bouncy for the rest of the test.
  void Bouncy(float bounciness, float most) {
    CECPropBase* info = pad->PropInfo();
    info->bouncyObject = 1;
    info->bounciness = bounciness;
    info->maxBounceVelocity = most;
  }
  _TBBody* Body(int i) { return reinterpret_cast<_TBBody*>(bodies[i]); }
  CPropMainCharacter* c = nullptr;
  CPropBase* pad = nullptr;
  alignas(16) unsigned char bodies[2][sizeof(_TBBody)];
};

// The result is the speed before plus the bounciness, held to the most: 300 + 50 gives 350, while
// 980 + 50 = 1030 is cut to 1000. An object that is not bouncy also wipes the 300 already there.
TEST_F(PlayerBounce, ABounceIsRaisedByTheBouncinessAndCappedAtTheMost) {
  struct Case {
    const char* name;
    int bouncy;
    float before, bounciness, most;
    // Serves as the expected return value and as the expected state of both flags, which are set
    // exactly when a bounce happens.
    int result;
    float after;
  } cases[] = {
      {"not bouncy", 0, 300.0f, 50.0f, 1000.0f, 0, 0.0f},
      {"bouncy", 1, 300.0f, 50.0f, 1000.0f, 1, 350.0f},
      {"over the most", 1, 980.0f, 50.0f, 1000.0f, 1, 1000.0f},
  };
  for (const Case& k : cases) {
    // The row that is not bouncy has to come first, because a later row could not undo the flag.
    if (k.bouncy) Bouncy(k.bounciness, k.most);
    c->m_fCurrBounceVel = k.before;
    c->m_boApplyBounce = 0;
    c->m_xStates.xJump.m_boCanDoubleJump = 0;
    EXPECT_EQ(c->ApplyBounce(pad), k.result) << k.name;
    EXPECT_EQ(c->m_fCurrBounceVel, k.after) << k.name;
    EXPECT_EQ(c->m_boApplyBounce, k.result) << k.name << ": left for the next input";
    EXPECT_EQ(c->m_xStates.xJump.m_boCanDoubleJump, k.result) << k.name << ": the double jump given back";
  }
  // The pad is still bouncy at this point, so the 0 comes from the null pointer alone.
  EXPECT_EQ(c->ApplyBounce(nullptr), 0) << "nothing to bounce off";
}

TEST_F(PlayerBounce, TheCallbackBouncesOnlyOffWhatTheCharacterLandsOn) {
  Bouncy(50.0f, 1000.0f);
  struct Case {
    const char* name;
    // One steep record among the two is enough, wherever it stands: 0.8 in second place bounces.
    // The two are not added up, since 0.7 and 0.5 together exceed 1 and still give nothing. The
    // limit therefore lies between 0.7 and 0.8.
    float normalsY[2];
    int bounces;
  } cases[] = {
      {"a landing", {0.2f, 0.8f}, 1},
      {"a slanted landing", {0.7f, 0.5f}, 0},
      {"a wall", {0.0f, 0.0f}, 0},
  };
  for (const Case& k : cases) {
    _TBSimulationCollision records[2];
    memset(records, 0, sizeof records);
    for (int i = 0; i < 2; ++i) records[i].collision.normal[1] = k.normalsY[i];
    c->m_boApplyBounce = 0;
    c->m_fCurrBounceVel = 0.0f;
    EXPECT_EQ(CPropMainCharacter::BounceHandlingCollisionCallback(nullptr, Body(0), Body(1), records, 2), 1) << k.name;
    EXPECT_EQ(c->m_boApplyBounce, k.bounces) << k.name;
    // The other way round the character is still found, as the second body.
    c->m_boApplyBounce = 0;
    // The records keep their normals although the bodies are swapped, and the same rows must
    // bounce, so the outcome does not depend on the body order.
    EXPECT_EQ(CPropMainCharacter::BounceHandlingCollisionCallback(nullptr, Body(1), Body(0), records, 2), 1) << k.name;
    EXPECT_EQ(c->m_boApplyBounce, k.bounces) << k.name << " (second body)";
  }
  // With a count of 0 the null record pointer must not be read.
  EXPECT_EQ(CPropMainCharacter::BounceHandlingCollisionCallback(nullptr, Body(0), Body(1), nullptr, 0), 1) << "no records";
}

/// A prop of a chosen kind noting the hits it takes.
class HitProp : public CPropBase {
 public:
  // Keeps the force's x by value, because the array belongs to the caller, and notes 0 when no
  // force is passed.
  int Hit(EPSEHitType type, CPropBase* by, float* force, float*, float damage) override {
    hits.push_back({type, by, force ? force[0] : 0.0f, damage});
    return 1;
  }
  EPropBaseType GetType() override { return kind; }
  struct Taken {
    EPSEHitType type;
    CPropBase* by;
    float forceX, damage;
  };
  std::vector<Taken> hits;
  EPropBaseType kind = EPROPBASE_UNDEFINED;
};

TEST_F(PlayerBounce, TheCommonCallbackRecoilsOffSteepNpcContactsAndHitsTheOther) {
  struct Case {
    const char* name;
    EPropBaseType kind;
    // The size of the normal counts and not its sign: 0.7 and -0.8 recoil, 0.5 does not. Scenery
    // gives no recoil even at 1.0, so the kind of prop is checked as well.
    float normalY;
    int recoils;
  } cases[] = {
      {"an NPC landed on", EPROPBASE_NPC, 0.7f, 1},
      {"an NPC from below", EPROPBASE_NPC, -0.8f, 1},
      {"an NPC side on", EPROPBASE_NPC, 0.5f, 0},
      {"scenery landed on", EPROPBASE_UNDEFINED, 1.0f, 0},
  };
  for (const Case& k : cases) {
    // A fresh prop for each row starts with an empty list, so the single hit expected below
    // belongs to this row.
    HitProp* other = new ("File", 0, 0x1001) HitProp();
    other->InitNode();
    other->entityClass = new ("File", 0, 0x1001) CIECPropBase();
    other->kind = k.kind;
    made.push_back(other);
    Body(1)->feSimulationObjectNode = static_cast<CFWorldNode*>(other);
    _TBSimulationCollision record;
    memset(&record, 0, sizeof record);
    record.collision.normal[1] = k.normalY;
    record.collision.impact[0] = 3.0f;
    c->m_boRecoil = 0;
    EXPECT_EQ(CPropMainCharacter::CommonCollisionCallback(nullptr, Body(0), Body(1), &record, 1), 1) << k.name;
    EXPECT_EQ(c->m_boRecoil, k.recoils) << k.name;
    // The hit is dealt whether or not the character recoils. The assertion stops the test here
    // because the next lines index the first entry.
    ASSERT_EQ(other->hits.size(), 1u) << k.name;
    EXPECT_EQ(other->hits[0].type, EPSEHIT_TYPE_PLAYER_GENERAL) << k.name;
    EXPECT_EQ(other->hits[0].by, static_cast<CPropBase*>(c)) << k.name << ": the first body's owner";
    EXPECT_EQ(other->hits[0].forceX, 3.0f) << k.name << ": from the owner to the impact";
    EXPECT_EQ(other->hits[0].damage, 0.0f) << k.name;
  }
}

}  // namespace
