// The leaf manager: registering and removing check spheres, the ageing of timed spheres, the pile
// pools built from a level's pile effects and the choice of the effect handed to a pile.
#include <gtest/gtest.h>

#include "../GameActions/script_support.h"
#include "Effects/CLeafManager.h"
#include "Effects/CFallingLeaves.h"
#include "bKernel/crc.h"
#include "feCore/CFSystem.h"
#include "frRuntime/Runtime.h"

namespace {

TEST(LeafManager, SpheresRegisterOnceFillTwentySlotsAndTheLastMovesIntoARemovedOnesSlot) {
  CLeafManager m;
  // One more than the manager has slots for.
  CLeafCheckSphere s[21];
  m.AddCheckSphere(&s[0]);
  m.AddCheckSphere(&s[0]);
  EXPECT_EQ(m.m_nNumSpheres, 1) << "a second registration keeps one";
  m.AddCheckSphere(&s[1]);
  m.AddCheckSphere(&s[2]);
  // Removal keeps the list dense: s0, s1, s2 becomes s2, s1. The moved sphere's m_nIndex has to
  // follow it to 0, or its own later removal would go to the wrong slot.
  m.RemoveCheckSphere(&s[0]);
  EXPECT_EQ(m.m_apxCheckSpheres[0], &s[2]) << "the third moves into the first's slot";
  EXPECT_EQ(s[2].m_nIndex, 0);
  EXPECT_EQ(s[0].m_nIndex, -1);
  // An m_nIndex of -1 marks a sphere as unregistered, and the removal must check it before using
  // it as a slot.
  m.RemoveCheckSphere(&s[0]);
  EXPECT_EQ(m.m_nNumSpheres, 2) << "an unregistered sphere removes nothing";
  // The list is now s2, s1, s0, so from here on s3 to s19 land in the slots of their own numbers,
  // and s19 takes the last one.
  m.AddCheckSphere(&s[0]);
  for (int i = 3; i < 21; ++i) m.AddCheckSphere(&s[i]);
  EXPECT_EQ(m.m_apxCheckSpheres[19], &s[19]);
  EXPECT_EQ(s[20].m_nIndex, -1) << "a 21st is ignored";
  m.GlobalShutdownAtLevelEnd();
  EXPECT_EQ(m.m_apxCheckSpheres[0], nullptr);
  m.RemoveCheckSphere(&s[5]);  // a sphere outliving the level's list leaves the empty list alone
  EXPECT_EQ(m.m_nNumSpheres, 0);
}

TEST(LeafManager, ATimedSphereGrowsByItsSpeedAndEndsWithItsRadiusResetLeavingTheOneBehindAlone) {
  // The frame time is a static shared by the whole program, so it is put back at the end for the
  // tests that follow.
  const float savedDelta = CFSystem::deltaT60ths;
  // Each Update now lasts one sixtieth, so a sphere's radius grows by exactly its speed per call
  // and its lifetime drops by 1.
  CFSystem::deltaT60ths = 1.0f;
  CLeafManager m;
  CLeafCheckSphere timed, behind, untimed;
  timed.m_fLifetime = 30.0f, timed.m_fSpeed = 2.0f;
  behind.m_fLifetime = 100.0f, behind.m_fSpeed = 1.0f;
  untimed.m_fSpeed = 5.0f, untimed.m_fRadius = 7.0f;
  // The order matters: the timed sphere is in slot 0 and the one behind it is last, so ending the
  // first moves the last during the same Update.
  m.AddCheckSphere(&timed);
  m.AddCheckSphere(&untimed);
  m.AddCheckSphere(&behind);
  m.Update();
  EXPECT_EQ(timed.m_fRadius, 2.0f);
  EXPECT_EQ(untimed.m_fRadius, 7.0f) << "an unlimited sphere neither grows nor ages";
  // These 28 updates and the one above make 29, so the radius is 29 x 2 = 58 with one sixtieth
  // left. The next update ends the sphere and leaves 0, not 60.
  for (int frame = 1; frame < 29; ++frame) m.Update();
  EXPECT_EQ(timed.m_fRadius, 58.0f);
  m.Update();
  EXPECT_EQ(timed.m_fRadius, 0.0f) << "ended after 30 sixtieths";
  EXPECT_EQ(timed.m_nIndex, -1);
  EXPECT_EQ(m.m_apxCheckSpheres[0], &behind) << "the last sphere took the ended one's slot";
  // 100 - 30 = 70. Being skipped in the frame of the move would leave 71 and a radius of 29; being
  // aged twice would leave 69 and 31.
  EXPECT_EQ(behind.m_fLifetime, 70.0f) << "and was aged exactly once a frame";
  EXPECT_EQ(behind.m_fRadius, 30.0f);
  CFSystem::deltaT60ths = savedDelta;
}

class LeafPiles : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The number of registered factories is global. Saving it before the registration lets
    // TearDown drop the one added here.
    savedFactories = fNoofRegisteredNodeFactories;
    frRegisterNodeFactory("CFallingLeaves", [] { return (CFWorldNode*)new ("File", 0, 0x1001) CFallingLeaves(); });
  }
  void TearDown() override {
    fNoofRegisteredNodeFactories = savedFactories;
    ScriptTest::TearDown();
  }
  // The type is a plain int so that a test can also pass values outside the enumeration.
  CFallingLeaves* Leaves(const char* name, int type) {
    CFallingLeaves* e = AddBare(new ("File", 0, 0x1001) CFallingLeaves(), name);
    auto* tuning = new ("File", 0, 0x1001) CECFallingLeavesEffect();
    tuning->InitEntityClass();
    tuning->leafPileType = (EPSELeafPileType)type;
    e->entityClass = tuning;
    // Must be the name registered in SetUp, so that the class can be found when the pool copies
    // its lead.
    e->nodeClassNameCrc = bkStringCRC("CFallingLeaves", 0);
    return e;
  }
  CLeafManager manager;
  int savedFactories = 0;
};

TEST_F(LeafPiles, APileNodeLeadsItsPoolOfThreeAndTheFewestActiveLeavesAreHandedOut) {
  CFallingLeaves* lead = Leaves("lead", 2);
  manager.CreateLeafPilePool(lead);
  // The pool's index is the type less one, so type 2 is in slot 1.
  CFallingLeaves** pool = manager.m_apxLeafPiles[1];
  ASSERT_EQ(pool[0], lead);
  ASSERT_NE(pool[1], nullptr);
  ASSERT_NE(pool[2], nullptr);
  EXPECT_NE(pool[1], pool[2]);
  EXPECT_EQ(pool[1]->m_nNumLeaves, 50) << "a copy made at the last fix-up pass has its leaves";
  EXPECT_EQ(pool[1]->nodeFlags.cloned, 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pool[i]->nodeFlags.enabled, 0u) << i;
    EXPECT_EQ(pool[i]->nodeFlags.visible, 0u) << i;
  }
  CFWorldNode* pileA = AddBare(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), "a");
  CFWorldNode* pileB = AddBare(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), "b");
  CFWorldNode *heldA = nullptr, *heldB = nullptr, *heldC = nullptr, *heldD = nullptr;
  // Nothing is held yet, so only the counts 5, 3, 3 decide.
  pool[0]->m_nNumActive = 5, pool[1]->m_nNumActive = 3, pool[2]->m_nNumActive = 3;
  EXPECT_EQ(manager.AssignLeafPile(EPSELEAF_PILE_TYPE_2, pileA, &heldA, 40.0f), pool[1]) << "ties go to the earlier";
  EXPECT_EQ(pool[1]->m_boIsBeam, 1) << "moved onto the node as a beam";
  EXPECT_EQ(pool[1]->nodeFlags.enabled, 1u);
  EXPECT_EQ(pool[1]->m_fRadius, 40.0f);
  // The effect remembers the address of its holder's pointer, through which the manager can clear
  // it when the effect is given away. The manager does not fill that pointer; the caller stores
  // the result.
  EXPECT_EQ(pool[1]->ptrToMe, &heldA);
  pool[1]->m_nNumActive = 4;
  EXPECT_EQ(manager.AssignLeafPile(EPSELEAF_PILE_TYPE_2, pileB, &heldB, 40.0f), pool[2]);
  heldA = pool[1], heldB = pool[2];  // as the props stored them
  // The counts are now 5, 0, 3 with only the first effect free: 0 is below 5, so the second is
  // taken from its holder.
  pool[1]->m_nNumActive = 0;
  EXPECT_EQ(manager.AssignLeafPile(EPSELEAF_PILE_TYPE_2, pileB, &heldC, 40.0f), pool[1])
      << "a held effect with strictly fewer leaves beats the free one";
  EXPECT_EQ(heldA, nullptr) << "taken from its prop";
  heldC = pool[1];  // as the prop stored it
  // With 2 leaves each, the free first effect wins the tie, and no prop loses its pile.
  pool[0]->m_nNumActive = pool[1]->m_nNumActive = pool[2]->m_nNumActive = 2;
  CFWorldNode* heldE = nullptr;
  EXPECT_EQ(manager.AssignLeafPile(EPSELEAF_PILE_TYPE_2, pileA, &heldD, 40.0f), pool[0])
      << "a held effect with as many leaves does not beat the free one";
  heldD = pool[0];
  // The counts are 7, 1, 2 and all are held, so the second changes hands again.
  pool[0]->m_nNumActive = 7, pool[1]->m_nNumActive = 1;
  EXPECT_EQ(manager.AssignLeafPile(EPSELEAF_PILE_TYPE_2, pileA, &heldE, 40.0f), pool[1])
      << "with all three held, the fewest active leaves";
  EXPECT_EQ(heldC, nullptr) << "taken from its prop";
  EXPECT_EQ(heldD, pool[0]) << "the others keep theirs";
  EXPECT_EQ(manager.AssignLeafPile(EPSELEAF_PILE_TYPE_1, pileA, &heldE, 40.0f), nullptr) << "a type without effects";
}

TEST_F(LeafPiles, ASecondLeadReplacesThePoolAndATypeOutsideOneToThreeServesNone) {
  CFallingLeaves* first = Leaves("first", 3);
  manager.CreateLeafPilePool(first);
  CFWorldNode* held = nullptr;
  CFWorldNode* prop = AddBare(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), "p");
  CFallingLeaves* given = manager.AssignLeafPile(EPSELEAF_PILE_TYPE_3, prop, &held, 10.0f);
  ASSERT_EQ(given, first);
  // Stored as a prop would, so that replacing the pool has a holder's pointer to clear.
  held = given;
  CFallingLeaves* second = Leaves("second", 3);
  manager.CreateLeafPilePool(second);  // AddressSanitizer catches a deleted effect still in use
  EXPECT_EQ(manager.m_apxLeafPiles[2][0], second);
  EXPECT_EQ(held, nullptr) << "the deleted effect's holder is told";
  // Less one, these types would index slots -1, 3, -2 and 199, all outside the three pools, so
  // both creating and assigning must check the type first.
  for (int type : {0, 4, -1, 200}) {
    testing::internal::CaptureStderr();
    manager.CreateLeafPilePool(Leaves("odd", type));
    EXPECT_EQ(manager.AssignLeafPile((EPSELeafPileType)type, prop, &held, 10.0f), nullptr) << type;
    // The capture covers both calls, so a message from either one satisfies the check.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("leaf pile"), std::string::npos) << type << ": " << log;
  }
  EXPECT_EQ(manager.m_apxLeafPiles[2][0], second) << "the odd types touched no pool";
  EXPECT_EQ(manager.m_apxLeafPiles[0][0], nullptr);
  manager.GlobalShutdownAtLevelEnd();
  EXPECT_EQ(manager.m_apxLeafPiles[2][0], nullptr);
}

}  // namespace
