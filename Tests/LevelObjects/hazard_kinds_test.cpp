// The hazard kinds: the anim hazard's animations and its hiding, the net copter's net and hit, the
// trip hazard's single trip, and the pylon's arcs, its contact only through a live arc the player
// carries, and its record.
#include "Effects/FxElectric.h"
#include "qfscriptcalllog.h"
#include "LevelObjects/CPropAnimHazard.h"
#include "LevelObjects/CPropNetCopterAnimHazard.h"
#include "LevelObjects/CPropPylonEffectHazard.h"
#include "LevelObjects/CPropTripAnimHazard.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "hazard_support.h"

namespace {

using namespace hazardtest;

// Drives each hazard kind by hand from its first hit to its end state. AnimHazard builds a
// fixed-up prop aimed at the player, Touch or a melee Hit starts a contact or a destruction, and
// the Update calls after it carry that out one step at a time. Results are read from the hazard's
// state and node flags, from the ScriptedAnims that stands in for its animations, and from the
// hits that Hits counts in the shared g_scriptCallLog. Pylons adds arcs that end on a transform of
// the player's conductor group, because a pylon's contact comes from those and not from a hit.
const int kGeneral = EPSEHIT_TYPE_PLAYER_GENERAL;
// Distinct and non-zero, since ScriptedAnims takes 0 to mean that nothing plays.
const unsigned int kContactAnim = 0xC0C0u, kDestroyAnim = 0xDEADu, kIdleAnim = 0x1D1Eu, kNetAnim = 0x7E7u;

class HazardKinds : public HazardTest {
 protected:
  /// An anim hazard of kind T (class EC) aimed at the player, with contact through a general hit.
  template <class T, class EC, class Setup>
  Scripted<T>* AnimHazard(const char* name, Setup setup) {
    // The true puts a ScriptedAnims on the prop; Scripted::Anims casts to that type unchecked, so
    // it has to be there.
    Scripted<T>* h = Make<Scripted<T>, EC>(name, true);
    EC* ec = Class<EC>(h);
    ec->target.nodeCrc = player->crc;
    // HitFlag counts from the top bit: type 0 gives 0x80000000 and type 3 gives 1u << 28.
    ec->contactHitType.allBits = HitFlag(kGeneral);
    ec->hazardousIdleAnim.attributeCRC = kIdleAnim;
    ec->contactAnim.attributeCRC = 0;
    ec->destroyAnim.attributeCRC = 0;
    // Runs after the defaults so that it can override them, and before FixUp so that the prop is
    // fixed up with its final settings.
    setup(ec);
    FixUp(h);
    h->m_boIgnoreTargetAnimCheck = 1;
    return h;
  }
  void Touch(CPropHazard* h) { h->Hit((EPSEHitType)kGeneral, player, nullptr, nullptr, 0.0f); }
  int Hits(int hitType) {
    // A log line opens with the call, the player's crc in eight hex digits and the hit type; the
    // comma after the type keeps type 1 from also matching 12.
    const std::string prefix = "CPropMainCharacter::Hit(" + std::string(gametest::F("%08X", player->crc)) + ", " +
                               std::to_string(hitType) + ",";
    int n = 0;
    // Searching back from position 0 can match only at the start of the line, so each line adds 1
    // or 0.
    for (const std::string& line : g_scriptCallLog.calls) n += line.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(HazardKinds, TheAnimHazardsContactLastsAsLongAsItsAnimation) {
  // Without a contact animation the contact ends as soon as the base says so.
  auto* quick = AnimHazard<CPropAnimHazard, CIECAnimHazard>("quick", [](CIECAnimHazard*) {});
  // The idle already loops before the first Update, and a looped start lands in loop, not in once.
  EXPECT_EQ(quick->Anims()->loop, kIdleAnim) << "the harmful idle";
  Touch(quick);
  // The first update enters the contact; the second finds no animation to wait for and ends it.
  quick->Update();
  quick->Update();
  EXPECT_EQ(quick->m_boActive, 0);
  // With one, it lasts until the animation ends; then removeOnDeactivation hides the hazard.
  auto* slow = AnimHazard<CPropAnimHazard, CIECAnimHazard>("slow", [](CIECAnimHazard* ec) {
    ec->contactAnim.attributeCRC = kContactAnim;
    ec->removeOnDeactivation = 1;
  });
  Touch(slow);
  slow->Update();
  EXPECT_EQ(slow->Anims()->Playing(), kContactAnim);
  // ScriptedAnims keeps the contact animation until Finish, so these frames show that the contact
  // does not simply run out after a number of updates.
  for (int f = 0; f < 3; ++f) slow->Update();
  EXPECT_EQ(slow->m_eHazardState, EHAZARDSTATE_INCONTACT);
  EXPECT_EQ((int)slow->nodeFlags.visible, 1);
  // Clears once, and Playing falls back to loop; the contact animation is over even though a loop
  // may still be playing.
  slow->Anims()->Finish();
  slow->Update();
  EXPECT_EQ((int)slow->nodeFlags.visible, 0);
  EXPECT_EQ((int)slow->simObjectFlags.excludeFromSimulation, 1);
  EXPECT_EQ(slow->m_boActive, 0);
}

TEST_F(HazardKinds, AnAnimHazardWithoutADestroyAnimationEndsItsDestructionAtOnce) {
  for (unsigned int anim : {0u, kDestroyAnim}) {
    auto* h = AnimHazard<CPropAnimHazard, CIECAnimHazard>(anim ? "slow" : "quick", [&](CIECAnimHazard* ec) {
      ec->destroyAnim.attributeCRC = anim;
      ec->canBeDestroyed = 1;
      // Melee is in the destroy mask alone. In the contact mask as well, this first hit would
      // count as a contact and destroy nothing.
      ec->destroyHitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
    });
    h->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 0.0f);
    h->Update();
    h->Update();
    // Finish is not called here, so a destroy animation is still running after two updates and
    // keeps the hazard active; with crc 0 the second update ends it.
    EXPECT_EQ(h->m_boActive, anim ? 1 : 0) << anim;
  }
}

TEST_F(HazardKinds, TheNetCopterSendsTheNetHitWithOrWithoutANetAndTheNetFollowsTheTarget) {
  for (int withNet = 0; withNet < 2; ++withNet) {
    SCOPED_TRACE(withNet);
    // Both rounds hit the same player, so without this the second round would count two net hits
    // instead of one.
    g_scriptCallLog.Clear();
    Scripted<CPropGameObject>* net = nullptr;
    if (withNet) {
      net = Make<Scripted<CPropGameObject>, CIECGameObject>("net", true);
      FixUp(net);
    }
    auto* h = AnimHazard<CPropNetCopterAnimHazard, CIECNetCoptersAnimHazard>(
        withNet ? "copter" : "bare", [&](CIECNetCoptersAnimHazard* ec) {
          // The comma keeps both assignments under the one if, so the bare copter gets neither a
          // mesh nor an animation for a net.
          if (net) ec->netMesh.nodeCrc = net->crc, ec->netAnim.attributeCRC = kNetAnim;
        });
    if (net) {
      EXPECT_EQ((int)net->nodeFlags.visible, 0) << "hidden at the reset";
    }
    Place(player, 5.0f, 0.0f, 7.0f);
    Touch(h);
    h->Update();
    EXPECT_EQ(Hits(EPSEHIT_TYPE_HAZARD_NET), 1);
    // The copter leaves collision as soon as the contact starts but stays in view, unlike an anim
    // hazard with removeOnDeactivation, which is hidden at the end.
    EXPECT_EQ((int)h->nodeFlags.visible, 1);
    EXPECT_EQ((int)h->simObjectFlags.excludeFromSimulation, 1);
    if (net) {
      EXPECT_EQ(net->Anims()->Playing(), kNetAnim);
      Place(player, 8.0f, 0.0f, 7.0f);
      h->Update();
      // No simulation step runs here, so the new place is read from nextTransform; x matches the
      // player's 8 exactly, with no lag or offset.
      EXPECT_EQ(net->nextTransform->position[0], 8.0f) << "the net follows";
      EXPECT_EQ(h->m_eHazardState, EHAZARDSTATE_INCONTACT);
      // With a net, its animation holds the contact open, so it has to end before the next update
      // can close the contact. The bare copter needs no such step.
      net->Anims()->Finish();
    }
    h->Update();
    EXPECT_EQ(h->m_boActive, 0) << "the contact is over";
    if (net) {
      EXPECT_EQ((int)net->nodeFlags.visible, 0);
    }
  }
}

TEST_F(HazardKinds, NetCopterAndTripHazardsStayInViewWhenDestroyed) {
  auto* copter = AnimHazard<CPropNetCopterAnimHazard, CIECNetCoptersAnimHazard>("copter", [](CIECNetCoptersAnimHazard* ec) {
    // removeWhenDestroyed is set on purpose: without it, staying visible would prove nothing.
    ec->canBeDestroyed = 1, ec->removeWhenDestroyed = 1;
    ec->destroyHitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
  });
  copter->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 0.0f);
  copter->Update();
  copter->Update();
  EXPECT_EQ(copter->m_boActive, 0);
  EXPECT_EQ((int)copter->nodeFlags.visible, 1);
  // The trip hazard trips once, then counts as destroyed and goes straight on into destruction.
  auto* trip = AnimHazard<CPropTripAnimHazard, CIECTripAnimHazard>("trip", [](CIECTripAnimHazard* ec) {
    // No destroy hit type is set, so the destruction below can come only from the trip itself.
    ec->removeWhenDestroyed = 1, ec->destroyAnytime = 1;
  });
  Touch(trip);
  trip->Update();
  EXPECT_EQ(Hits(EPSEHIT_TYPE_HAZARD_TRIP), 1);
  EXPECT_EQ(trip->IsHazardDestroyed(), 1);
  // One step per update: the first sent the trip hit, this one enters the destroy state, and the
  // next ends it, as there is no destroy animation.
  trip->Update();
  EXPECT_EQ(trip->m_eHazardState, EHAZARDSTATE_DESTROY);
  trip->Update();
  EXPECT_EQ(trip->m_boActive, 0);
  EXPECT_EQ((int)trip->nodeFlags.visible, 1);
  EXPECT_EQ(Hits(EPSEHIT_TYPE_HAZARD_TRIP), 1);
}

// Arcs come first, since Pylon refers to them by crc, and a test that expects contact must also
// call Conductors, because SetUp builds the group without giving it to the player's class.
class Pylons : public HazardKinds {
 protected:
  CFxElectric* Arc(const char* name) {
    CFxElectric* arc = AddBare(new ("File", 0, 0x1001) CFxElectric(), name);
    arc->nodeFlags.enabled = 1;
    arc->m_pxEndPoint = end;  // not held: let go of again before the arcs go
    arcs.push_back(arc);
    return arc;
  }
  // The parameter arcs hides the fixture's member of that name, so the loop links this pylon's
  // arcs only. The list may hold no more arcs than elecEffect has slots.
  CPropPylonEffectHazard* Pylon(const char* name, std::initializer_list<CFxElectric*> arcs) {
    CPropPylonEffectHazard* p = Make<CPropPylonEffectHazard, CIECPylonHazard>(name);
    CIECPylonHazard* ec = Class<CIECPylonHazard>(p);
    ec->target.nodeCrc = player->crc;
    ec->damageAmount = 2.0f;
    ec->canBeDestroyed = 1;
    ec->destroyHitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
    ec->resetOnContact = 1;
    int i = 0;
    for (CFxElectric* arc : arcs) ec->elecEffect[i++].nodeCrc = arc->crc;
    FixUp(p);
    return p;
  }
  void SetUp() override {
    HazardKinds::SetUp();
    // The player's conductors: a group of a spare node and the hand the arcs end on.
    CFWorldNode* spare = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "spare");
    CFWorldNode* hand = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "hand");
    // The empty slot in the middle makes a lookup pass over a null before it reaches the hand.
    conductors = Group("conductors", {spare, nullptr, hand});
    end = hand->transform;
  }
  void TearDown() override {
    // Has to come before the base TearDown, while the arcs still exist.
    for (CFxElectric* arc : arcs) arc->m_pxEndPoint = nullptr;
    HazardKinds::TearDown();
  }
  /// The player's class names the node as its conductor group (null: none).
  void Conductors(CFWorldNode* group) {
    // Crc and pointer are both set by hand, as no FixUp follows that would look the node up.
    playerClass->electricityConductorGroup.nodeCrc = group ? group->crc : 0;
    playerClass->electricityConductorGroup.nodePtr = group;
    playerClass->electricityConductorGroup.isSector = 0;
  }
  CFWorldNodeGroup* Group(const char* name, std::initializer_list<CFWorldNode*> members) {
    CFWorldNodeGroup* group = AddBare(new ("File", 0, 0x1001) CFWorldNodeGroup(), name);
    // Room for at least one pointer, so an empty group has an array and differs only in its
    // counts.
    group->nodePtrs = (CFWorldNode**)bkHeapAlloc((unsigned)(members.size() ? members.size() : 1) * sizeof(CFWorldNode*), "File", 0, 0x1001);
    int i = 0;
    for (CFWorldNode* m : members) group->nodePtrs[i++] = m;
    // Null slots count as used: the conductors get 3, 3 and a last index of 2, an empty group 0, 0
    // and -1.
    group->maxGroupItems = group->firstFreeItem = i;
    group->lastUsedItem = i - 1;
    return group;
  }
  CFWorldNodeGroup* conductors = nullptr;
  CFTransform* end = nullptr;
  std::vector<CFxElectric*> arcs;
};

TEST_F(Pylons, ContactComesOnlyFromALiveArcThePlayerCarries) {
  CFxElectric* live = Arc("live");
  CFxElectric* off = Arc("off");
  CPropPylonEffectHazard* bare = Pylon("bare", {});
  // The arc that gets switched off comes first, so the pylon has to look past it to find the live
  // one.
  CPropPylonEffectHazard* pylon = Pylon("pylon", {off, live});
  Conductors(conductors);
  EXPECT_EQ(bare->IsHazardInContact(), 0) << "no arcs";
  EXPECT_EQ(bare->Hit(EPSEHIT_TYPE_PLAYER_GENERAL, player, nullptr, nullptr, 0.0f), 0) << "hits never touch";
  off->EnableNode(0);
  // Now one arc is carried but off and the other is on but not carried; neither meets both
  // conditions.
  live->m_pxEndPoint = nullptr;
  EXPECT_EQ(pylon->IsHazardInContact(), 0) << "the carried arc is switched off";
  live->m_pxEndPoint = end;
  Conductors(nullptr);
  EXPECT_EQ(pylon->IsHazardInContact(), 0) << "not carried";
  Conductors(conductors);
  g_scriptCallLog.Clear();
  pylon->Update();
  EXPECT_EQ(Hits(EPSEHIT_TYPE_HAZARD_ELECTRICITY), 1);
  EXPECT_FLOAT_EQ(player->m_fHealth, 5.0f) << "the damage goes with the hit only";
  ASSERT_FALSE(g_scriptCallLog.calls.empty());
  const std::string line = g_scriptCallLog.calls.back();
  // The damage of 2.0 is the last argument of the logged hit, while the health stays at the 5 set
  // in SetUp.
  EXPECT_NE(line.find(", 2)"), std::string::npos) << line;
}

TEST_F(Pylons, ThePlayerOwnsOnlyTheTransformsOfItsConductorGroupsMembers) {
  CFWorldNode* stranger = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "stranger");
  CFWorldNodeGroup* empty = Group("empty", {});
  struct Case {
    const char* what;
    CFWorldNode* group;
    CFTransform* transform;
    int owned;
  } cases[] = {
      {"a member after an empty slot", conductors, end, 1},
      {"the first member", conductors, conductors->nodePtrs[0]->transform, 1},
      {"a node outside the group", conductors, stranger->transform, 0},
      {"no transform", conductors, nullptr, 0},
      {"no group named", nullptr, end, 0},
      {"a group without members", empty, end, 0},
      {"a node named that is no group", stranger, stranger->transform, 0},
  };
  for (const Case& c : cases) {
    Conductors(c.group);
    EXPECT_EQ(player->OwnsConductorTransform(c.transform), c.owned) << c.what;
  }
  Conductors(conductors);
  CFEntityClass* own = player->entityClass;
  // Taken away for this one check and put back below, since the player is still used in TearDown.
  player->entityClass = nullptr;
  EXPECT_EQ(player->OwnsConductorTransform(end), 0) << "no class";
  player->entityClass = own;
}

TEST_F(Pylons, ResettingADestroyedPylonSwitchesItsArcsOnAgain) {
  CFxElectric* a = Arc("a");
  CFxElectric* b = Arc("b");
  CPropPylonEffectHazard* pylon = Pylon("pylon", {a, b});
  pylon->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 0.0f);
  pylon->Update();
  EXPECT_EQ(pylon->m_eHazardState, EHAZARDSTATE_DESTROY);
  a->EnableNode(0), b->EnableNode(0);  // run down
  pylon->ResetHazard(1, 1);
  // Both arcs were switched off by hand, so only ResetHazard can have set these flags.
  EXPECT_EQ((int)a->nodeFlags.enabled, 1);
  EXPECT_EQ((int)b->nodeFlags.enabled, 1);
}

TEST_F(Pylons, TheRecordKeepsTheArcsAndOneCountingMoreArcsIsRefused) {
  CFxElectric* a = Arc("a");
  CFxElectric* b = Arc("b");
  CPropPylonEffectHazard* two = Pylon("two", {a, b});
  b->EnableNode(0);
  const std::vector<char> record = Record(two);
  // The record ends in three big-endian words: the arc count, then one enabled flag per arc. Byte
  // 3 of a word is its lowest, so size - 12 + 3 holds the count.
  EXPECT_EQ(record[record.size() - 12 + 3], 2) << "two arcs";
  EXPECT_EQ(record[record.size() - 8 + 3], 1);
  EXPECT_EQ(record[record.size() - 4 + 3], 0);
  ASSERT_EQ(ReadRecord(two, record), 1);
  EXPECT_EQ((int)b->nodeFlags.enabled, 0) << "an arc stored off is left as it is";
  CPropPylonEffectHazard* one = Pylon("one", {Arc("c")});
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRecord(one, record), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("counts 2 arcs, the pylon has 1"), std::string::npos);
  const std::vector<char> oneRecord = Record(one);
  // Another pylon with other arcs takes the record, as long as the count agrees.
  EXPECT_EQ(ReadRecord(Pylon("other", {Arc("d")}), oneRecord), 1);
}

TEST_F(HazardKinds, EachKindsRecordReadsBack) {
  auto* anim = AnimHazard<CPropAnimHazard, CIECAnimHazard>("anim", [](CIECAnimHazard*) {});
  // Brings the hazard into contact first, so that the record holds more than the starting state.
  Touch(anim);
  anim->Update();
  const std::vector<char> record = Record(anim);
  auto* fresh = AnimHazard<CPropAnimHazard, CIECAnimHazard>("fresh", [](CIECAnimHazard*) {});
  ASSERT_EQ(ReadRecord(fresh, record), 1);
  EXPECT_EQ(Record(fresh), record);
  testing::internal::CaptureStderr();
  // Only the last word is missing, so the refusal has to name the anim hazard's own reader.
  EXPECT_EQ(ReadRecord(fresh, std::vector<char>(record.begin(), record.end() - 4)), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CPropAnimHazard::UserFunction2"), std::string::npos);
}

}  // namespace
