// Turrets and turret groups: self-activation by radius and its pause, the shots of an activation and
// the wait between them, hits only while live, deactivation while opening, the base's animations;
// the group's waves, the light shaft's hops, replace mode, completion, the record, and the turrets'
// script actions.
#include <set>

#include "Effects/CFxLightShaft.h"
#include "qfscriptcalllog.h"
#include "LevelObjects/CPropTurret.h"
#include "LevelObjects/CTurretGroup.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "hazard_support.h"
#include "qexp_ActivateTurret.h"
#include "qexp_ActivateTurretGroup.h"
#include "qexp_ResetTurretGroup.h"

namespace {

using namespace hazardtest;

// Fixture for turrets and groups that counts in frames of 1/60 second. The vector members holds
// the turrets made by Group() in order, so members[i] matches a group's item i only while the test
// has made a single group. The shaft pointer follows the latest group only.
class Turrets : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The animation codes are looked up in this table by Anim(), so it has to be filled before a
    // turret is made or a count taken.
    g_globalData.m_xStringCRCs.Init();
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    Place(player, 0.0f, 0.0f, -100.0f);  // straight ahead of the turrets
  }
  void TearDown() override {
    // The arrays belong to items, so each group gives up its pointer before the base takes the
    // nodes down.
    for (CTurretGroup* g : groups) g->nodePtrs = nullptr;  // the test's own arrays
    HazardTest::TearDown();
  }
  unsigned int Anim(EGlobalStringCRC i) const { return g_globalData.m_xStringCRCs.GetCRC(i); }
  /// A turret at the origin aimed at the player, turning at once, taking melee hits in one stage of
  /// three; settings by the caller.
  template <class Setup>
  Scripted<CPropTurret>* Turret(const char* name, Setup setup) {
    Scripted<CPropTurret>* t = Make<Scripted<CPropTurret>, CECTurret>(name, true);
    CECTurret* ec = Class<CECTurret>(t);
    ec->target.nodeCrc = player->crc;
    ec->rotationSpeed = 1.0f;
    ec->hitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
    ec->reactiveStages = 1;
    ec->stage1Hits = 3.0f;
    // The caller's settings come after the defaults, so they can override any of them, the target
    // included, and before the fixup, which works from the finished settings.
    setup(ec);
    FixUp(t);
    return t;
  }
  Scripted<CPropTurret>* Turret(const char* name) {
    return Turret(name, [](CECTurret*) {});
  }
  /// Frames of the turret, every single animation played out at once.
  static void Run(Scripted<CPropTurret>* t, int frames) {
    for (int i = 0; i < frames; ++i) {
      t->Update();
      // Finishing the animation after the update lets the next update find it ended. Opening,
      // shooting and closing thus cost a frame or so each, and the frame counts in the tests do
      // not depend on the lengths of real animations.
      t->Anims()->Finish();
    }
  }
  int Count(const std::vector<unsigned int>& started, EGlobalStringCRC anim) const {
    int n = 0;
    for (unsigned int c : started) n += c == Anim(anim);
    return n;
  }
  /// A group of n turrets and a light shaft, set up by the caller, fixed up.
  template <class Setup>
  CTurretGroup* Group(const char* name, int n, Setup setup) {
    CTurretGroup* g = AddBare(new ("File", 0, 0x1001) CTurretGroup(), name);
    CIECTurretGroup* ec = new ("File", 0, 0x1001) CIECTurretGroup();
    g->entityClass = ec;
    shaft = AddBare(new ("File", 0, 0x1001) CFxLightShaft(), (std::string(name) + "shaft").c_str());
    ec->highlightEffect.nodeCrc = shaft->crc;
    ec->timeBetweenActivation = 0.0f;
    setup(ec);
    // Each inner vector gets its full size here and is never resized, so the pointer handed to the
    // group stays good. Growth of the outer vector moves the inner ones without moving their
    // elements.
    items.emplace_back(n, nullptr);
    for (int i = 0; i < n; ++i) {
      members.push_back(Turret((std::string(name) + std::to_string(i)).c_str()));
      items.back()[i] = members.back();
    }
    // The item array and its three counts must be in place before the group's fixup passes, and
    // the turrets in it have already had their own.
    g->nodePtrs = items.back().data();
    g->maxGroupItems = n, g->firstFreeItem = n, g->lastUsedItem = n - 1;
    groups.push_back(g);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) g->PostLoadFixup(level, pass);
    return g;
  }
  /// The group's frame and its members', their single animations played out.
  void Frame(CTurretGroup* g) {
    // The group goes first, so a turret it activates is updated in the same frame.
    g->PostUpdate();
    for (int i = 0; i < g->maxGroupItems; ++i)
      if (auto* t = static_cast<Scripted<CPropTurret>*>(g->nodePtrs[i])) {
        t->Update();
        t->Anims()->Finish();
      }
  }
  /// The group's frame, noting the node the shaft was told to move onto in it (the shaft itself does
  /// not run, so each order stays pending until read here).
  void PickerFrame(CTurretGroup* g, std::vector<unsigned int>& hops) {
    // Valid only for the group made last, because shaft is replaced by each call of Group().
    // Clearing the target after reading it makes a second order to the same node count as a new
    // hop.
    g->PostUpdate();
    if (shaft->m_pxTargetNode) hops.push_back(shaft->m_pxTargetNode->crc);
    shaft->m_pxTargetNode = nullptr;
  }
  std::vector<int> Listed(CTurretGroup* g) {
    // Returns item indices in list order, not sorted.
    std::vector<int> out;
    Util_CListEntry* e = g->m_xTurretList.GetFirst();
    for (int i = 0; i < g->m_xTurretList.GetNumEntries(); ++i, e = e->m_next)
      out.push_back((int)static_cast<CTurretData*>(e)->m_unTurretIndex);
    return out;
  }
  CFxLightShaft* shaft = nullptr;
  std::vector<Scripted<CPropTurret>*> members;
  std::vector<std::vector<CFWorldNode*>> items;
  std::vector<CTurretGroup*> groups;
};

TEST_F(Turrets, ASelfActivatingTurretOpensInsideItsRadiusThenWaitsBeforeOpeningAgain) {
  // The radius is exclusive: at 999 the turret opens on its first frame, at exactly 1000 it stays
  // shut, and the rest of the loop is skipped for it.
  for (float distance : {999.0f, 1000.0f}) {
    Place(player, 0.0f, 0.0f, -distance);
    auto* t = Turret(distance < 1000.0f ? "near" : "far", [](CECTurret* ec) {
      ec->handleOwnActivation = 1;
      ec->activationRadius = 1000.0f;
      ec->minShots = ec->maxShots = 1;
      ec->minReactivationTime = 1.0f, ec->maxReactivationTime = 2.0f;
      ec->vulnerableTime = 0.0f;
    });
    Run(t, 1);
    EXPECT_EQ((int)t->m_xTurretFlags.boLive, distance < 1000.0f ? 1 : 0) << distance;
    if (distance == 1000.0f) continue;
    int frames = 0;
    while (t->m_xTurretFlags.boLive && frames < 500) Run(t, 1), ++frames;
    EXPECT_FALSE(t->m_xTurretFlags.boLive);
    EXPECT_GE(t->m_fIdleTimer, 1.0f);
    EXPECT_LE(t->m_fIdleTimer, 2.0f);
    // Copied because the timer runs down from here. A pause of 1.5 seconds, for instance, must
    // take about 90 frames, with two frames allowed either way for the changes of state.
    const float pause = t->m_fIdleTimer;
    int closed = 0;
    while (!t->m_xTurretFlags.boLive && closed < 500) Run(t, 1), ++closed;
    EXPECT_NEAR(closed / 60.0f, pause, 2.0f / 60.0f) << "opens again once the pause is over";
  }
}

TEST_F(Turrets, AnActivationFiresItsShotsTwoSecondsApartOnceAimed) {
  const struct Row {
    unsigned char minShots, maxShots;
    // The second row has its minimum above its maximum, and the minimum wins: five shots.
    int shots;
  } rows[] = {{3, 3, 3}, {5, 2, 5}};
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shots);
    Place(player, 0.0f, 0.0f, -100.0f);
    auto* t = Turret(("gun" + std::to_string(n++)).c_str(), [&](CECTurret* ec) {
      ec->minShots = r.minShots, ec->maxShots = r.maxShots;
      ec->vulnerableTime = 0.5f;
    });
    t->InitialiseTurretForSelfActivation();
    std::vector<int> shotFrames;
    // The limit ends the loop if the turret never closes. Five shots need about 2 + 4 * 121 = 486
    // frames plus the closing, well below 1000.
    for (int f = 0; f < 1000 && t->m_xTurretFlags.boLive; ++f) {
      const ETurret_State before = t->m_eTurretState;
      Run(t, 1);
      // Only the change into the firing state counts, so a shot that lasts several frames is still
      // noted once, at its first.
      if (before != ETURRET_STATE_FIRING && t->m_eTurretState == ETURRET_STATE_FIRING) shotFrames.push_back(f);
    }
    ASSERT_EQ((int)shotFrames.size(), r.shots);
    EXPECT_EQ(shotFrames[0], 2) << "opening, open, then the first shot as soon as it is aimed";
    // Two seconds are 120 frames at this step. One more frame passes around the shot itself, and
    // the tolerance covers the rounding of the summed steps.
    for (size_t i = 1; i < shotFrames.size(); ++i) EXPECT_NEAR(shotFrames[i] - shotFrames[i - 1], 121, 1) << i;
    EXPECT_EQ(Count(t->started, ESTRINGCRC_ANIM_SHOOT), r.shots);
    EXPECT_FALSE(t->m_xTurretFlags.boLive);
  }
}

TEST_F(Turrets, HitsCountOnlyWhileLiveAndALiveTurretIsNotActivatedAgain) {
  auto* t = Turret("gun");
  // Emptied after the fixup, so that any entry found below comes from the hit.
  g_scriptCallLog.Clear();
  EXPECT_EQ(t->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 1.0f), 0);
  EXPECT_TRUE(g_scriptCallLog.calls.empty());
  EXPECT_EQ(t->ActivateTurret(2), 1);
  // The refused call must also leave the shot count alone: it stays 2 and does not become 5.
  EXPECT_EQ(t->ActivateTurret(5), 0);
  EXPECT_EQ(t->m_unNoofShots, 2u);
  EXPECT_EQ(t->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 1.0f), 1);
  // Hits are already accepted at this point although the turret is still kept out of the
  // simulation; the two rules do not switch at the same moment.
  EXPECT_EQ((int)t->simObjectFlags.excludeFromSimulation, 1) << "no collision while opening";
  Run(t, 2);
  EXPECT_EQ((int)t->simObjectFlags.excludeFromSimulation, 0) << "open";
}

TEST_F(Turrets, ADeactivationWhileOpeningClosesAfterTheOpeningUnlessAShotIsReady) {
  for (int aimed = 0; aimed < 2; ++aimed) {
    SCOPED_TRACE(aimed);
    auto* t = Turret(aimed ? "aimed" : "blind", [&](CECTurret* ec) {
      // Without a target the turret can never be aimed, so no shot can be ready when the
      // deactivation is looked at.
      if (!aimed) ec->target.nodeCrc = 0;
    });
    t->ActivateTurret(3);
    t->Update();  // opening
    // The request is only noted while the opening plays. The steps are made by hand here, without
    // Run(), so that it falls between the start of the opening and its end.
    t->DeactivateTurret();
    EXPECT_EQ((int)t->m_xTurretFlags.boDeactivate, 1);
    t->Anims()->Finish();
    t->Update();  // open
    t->Update();  // the first tracking frame
    EXPECT_EQ(t->m_eTurretState, aimed ? ETURRET_STATE_FIRING : ETURRET_STATE_DEACTIVATE);
    Run(t, 6);  // the shot, one more tracking frame, the zero pause, the closing
    EXPECT_FALSE(t->m_xTurretFlags.boLive);
    // None for the blind turret and one for the aimed one: the deactivation drops the other two of
    // the three shots asked for.
    EXPECT_EQ(Count(t->started, ESTRINGCRC_ANIM_SHOOT), aimed);
  }
}

TEST_F(Turrets, ATurretOpensFacingItsPlacementOrItsTarget) {
  // The player stands a quarter turn away from the turret's placement, so the two ways of opening
  // give clearly different orientations.
  Place(player, 100.0f, 0.0f, 0.0f);
  for (int facing = 0; facing < 2; ++facing) {
    auto* t = Turret(facing ? "facing" : "placed", [&](CECTurret* ec) { ec->openFacingTarget = (char)facing; });
    t->ActivateTurret(1);
    const float dot = bmVanillaQuatDot(t->m_xOrientation.m_value, t->m_qOriginalOrientation);
    // The absolute value is taken because a quaternion and its negative are the same rotation. An
    // unchanged orientation gives 1; a quarter turn gives the cosine of 45 degrees, about 0.707.
    EXPECT_EQ(std::fabs(dot) > 0.9999f, facing == 0) << facing;
  }
}

TEST_F(Turrets, TheBasePlaysTheTurretsFiveAnimations) {
  auto* base = Make<Scripted<CPropGameObject>, CIECGameObject>("base", true);
  // The base is made and fixed up first, so that the turret can find it by its code in its own
  // fixup.
  FixUp(base);
  auto* t = Turret("gun", [&](CECTurret* ec) {
    ec->base.nodeCrc = base->crc;
    ec->vulnerableTime = 0.0f;
  });
  t->ActivateTurret(1);
  Run(t, 10);
  for (EGlobalStringCRC a : {ESTRINGCRC_ANIM_UNPACK, ESTRINGCRC_ANIM_BREATHE, ESTRINGCRC_ANIM_SHOOT, ESTRINGCRC_ANIM_PACK,
                             ESTRINGCRC_ANIM_CLOSED})
    EXPECT_EQ(Count(base->started, a), Count(t->started, a)) << a;
  // Equal counts would also hold if neither had played anything; this rules that out.
  EXPECT_EQ(Count(base->started, ESTRINGCRC_ANIM_SHOOT), 1);
}

TEST_F(Turrets, AWaveFiresDistinctUndestroyedTurretsAndAsManyAsAreLeft) {
  CTurretGroup* g = Group("group", 4, [](CIECTurretGroup* ec) { ec->noofTurretsActive = 2; });
  g->ActivateTurretGroup();
  Frame(g);
  std::vector<int> wave = Listed(g);
  ASSERT_EQ(wave.size(), 2u);
  EXPECT_NE(wave[0], wave[1]);
  Frame(g);
  Frame(g);
  for (int i : wave) EXPECT_TRUE(members[i]->m_xTurretFlags.boLive) << i;
  // Three destroyed: the next wave has the one left.
  auto destroy = [&](int i) {
    // The group judges by this flag whether a turret can still be drawn, and the call after it
    // lets the turret react to its own destruction.
    members[i]->m_uObjectFlags.m_boDestroyed = 1;
    members[i]->Destroyed();  // its destruction event has run
  };
  for (int i = 0; i < 3; ++i) destroy(i);
  // The braces make a list holding the single index 3, not three entries. The limit of 400 frames
  // leaves time for the old wave to end before the next is drawn.
  for (int f = 0; f < 400 && Listed(g) != std::vector<int>{3}; ++f) Frame(g);
  EXPECT_EQ(Listed(g), std::vector<int>{3});
  destroy(3);
  for (int f = 0; f < 400 && g->m_xTurretGroupFlags.boActive; ++f) Frame(g);
  EXPECT_EQ((int)g->m_xTurretGroupFlags.boCompleted, 1);
  g->ActivateTurretGroup();
  EXPECT_EQ((int)g->m_xTurretGroupFlags.boActive, 0) << "a completed group stays off";
  g->ResetTurretGroup();
  g->ActivateTurretGroup();
  EXPECT_EQ((int)g->m_xTurretGroupFlags.boActive, 1) << "until it is reset";
}

TEST_F(Turrets, ThePickersHopsAreInRangeNeverRepeatAndSettleOnTheFiringTurret) {
  const struct Row {
    int turrets;
    unsigned char lo, hi;
    std::set<int> hops;
  } rows[] = {{4, 2, 5, {2, 3, 4}}, {4, 3, 3, {3, 4, 5}}, {2, 2, 5, {2, 3, 4}}, {1, 2, 5, {0}}};
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.turrets) + " turrets, " + std::to_string(r.lo) + ".." + std::to_string(r.hi));
    std::set<int> seen;
    for (unsigned int seed = 1; seed <= 40; ++seed) {
      // Each group starts from its own fixed seed, so the 40 draws of a row vary but are the same
      // on every run.
      bmVanillaSRand(seed * 7919u);
      CTurretGroup* g = Group(("g" + std::to_string(n++)).c_str(), r.turrets, [&](CIECTurretGroup* ec) {
        ec->useRandomPicker = 1;
        ec->minRandomPick = r.lo, ec->maxRandomPick = r.hi;
        // A hold of 0.05 seconds is three frames, which keeps even the longest row of hops far
        // below the limit of 200 frames.
        ec->holdTimeOnRandomTurret = 0.05f, ec->holdTimeOnFinalTurret = 0.05f;
        ec->shotsPerTurret = 1;
      });
      g->ActivateTurretGroup();
      std::vector<unsigned int> hops;  // the nodes the shaft moved to, the final settle last
      for (int f = 0; f < 200 && g->m_eTurretState != ETURRETGROUP_STATE_RUNNING; ++f) PickerFrame(g, hops);
      ASSERT_FALSE(hops.empty());
      const unsigned int final = g->nodePtrs[g->m_nFinalActiveTurret]->crc;
      EXPECT_EQ(hops.back(), final) << "settles on the firing turret";
      // The last entry is the settle on the firing turret, so the random hops are entries 0 to
      // random - 1.
      const int random = (int)hops.size() - 1;
      seen.insert(random);
      for (int i = 1; i < random; ++i)
        if (r.turrets > 2 || i < random - 1) {
          EXPECT_NE(hops[i], hops[i - 1]) << "hop " << i;
        }
      if (random > 0) {
        EXPECT_NE(hops[random - 1], final) << "the last random hop avoids the firing turret";
      }
      EXPECT_TRUE(static_cast<CPropTurret*>(g->nodePtrs[g->m_nFinalActiveTurret])->m_xTurretFlags.boLive);
    }
    for (int h : seen) EXPECT_TRUE(r.hops.count(h)) << h << " hops";
    // Together with the loop above this makes the two sets equal: no count outside the row's set,
    // and each one in it drawn at least once.
    EXPECT_EQ(seen.size(), r.hops.size());
  }
}

TEST_F(Turrets, AHopWithNoTurretLeftToTakeItIsSkipped) {
  bmVanillaSRand(12345u);
  CTurretGroup* g = Group("group", 3, [](CIECTurretGroup* ec) {
    ec->useRandomPicker = 1;
    ec->minRandomPick = ec->maxRandomPick = 4;
    ec->holdTimeOnRandomTurret = ec->holdTimeOnFinalTurret = 0.05f;
  });
  g->ActivateTurretGroup();
  // The firing turret's index is drawn in this call, so the loop that spares that turret has to
  // come after it.
  g->PostUpdate();  // the picker and the wave drawn
  // Every turret but the firing one is destroyed between hops: the last random hop, which must
  // avoid the firing turret, has none to go to.
  for (int i = 0; i < 3; ++i)
    if (i != g->m_nFinalActiveTurret) members[i]->m_uObjectFlags.m_boDestroyed = 1;
  for (int f = 0; f < 300 && g->m_eTurretState != ETURRETGROUP_STATE_RUNNING; ++f) g->PostUpdate();
  // Reaching the running state shows that the group does not wait for a hop that cannot be made.
  EXPECT_EQ(g->m_eTurretState, ETURRETGROUP_STATE_RUNNING);
}

TEST_F(Turrets, ReplaceModeKeepsTwoFiringUntilAllAreDestroyed) {
  CTurretGroup* g = Group("group", 4, [](CIECTurretGroup* ec) {
    ec->replaceTurretMode = 1;
    ec->noofTurretsActive = 2;
  });
  g->ActivateTurretGroup();
  for (int f = 0; f < 3; ++f) Frame(g);
  std::vector<int> wave = Listed(g);
  ASSERT_EQ(wave.size(), 2u);
  // Takes one of the two out of play without destroying it. A single group frame must then bring
  // the list back to two live turrets.
  members[wave[0]]->ResetTurret();  // no longer live
  g->PostUpdate();
  std::vector<int> now = Listed(g);
  ASSERT_EQ(now.size(), 2u);
  for (int i : now) EXPECT_TRUE(members[i]->m_xTurretFlags.boLive) << i;
  // Only the flags are set here, without the turrets' own reaction, so the group has to notice the
  // loss from the flags alone.
  for (auto* t : members) t->m_uObjectFlags.m_boDestroyed = 1;
  g->PostUpdate();
  g->PostUpdate();
  EXPECT_EQ((int)g->m_xTurretGroupFlags.boCompleted, 1);
}

TEST_F(Turrets, TheGroupsRecordReplacesTheWaveAndDropsIndicesBeyondItsItems) {
  CTurretGroup* g = Group("group", 4, [](CIECTurretGroup* ec) { ec->noofTurretsActive = 2; });
  g->ActivateTurretGroup();
  Frame(g);
  const std::vector<char> record = Record(g);
  // Reading the record into the group it came from must clear the current wave first, or the two
  // entries would become four. Writing it again then gives the same bytes.
  ASSERT_EQ(ReadRecord(g, record), 1);
  EXPECT_EQ(Listed(g).size(), 2u) << "read into the running group, the wave is not listed twice";
  EXPECT_EQ(Record(g), record);
  std::vector<char> bad = record;
  // The record ends with the wave's indices, and its final byte is the low one of the last index,
  // so the message names turret 9. Items run from 0 to 3; the entry is dropped and the read still
  // succeeds with the other one.
  bad[bad.size() - 1] = 9;  // the last index
  testing::internal::CaptureStderr();
  ASSERT_EQ(ReadRecord(g, bad), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("turret 9 is not one of its 4 items"), std::string::npos);
  EXPECT_EQ(Listed(g).size(), 1u);
  testing::internal::CaptureStderr();
  // Four bytes short, the record ends before its last index is complete, and this time the read as
  // a whole is refused.
  EXPECT_EQ(ReadRecord(g, std::vector<char>(record.begin(), record.end() - 4)), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos);
  auto* t = members[0];
  t->ActivateTurret(2);
  const std::vector<char> turretRecord = Record(t);
  auto* fresh = Turret("fresh");
  ASSERT_EQ(ReadRecord(fresh, turretRecord), 1);
  EXPECT_EQ(Record(fresh), turretRecord);
}

TEST_F(Turrets, TheActionsReachOnlyTheirKinds) {
  CTurretGroup* g = Group("group", 2, [](CIECTurretGroup* ec) { ec->noofTurretsActive = 1; });
  auto* t = Turret("gun");
  CFActivateTurret fire;
  fire.turret.nodeCrc = t->crc, fire.shots = 4;
  // The action names its turret by code, and the fixup turns that into the node, so it has to run
  // before the action is called.
  fire.PostLoadFixup(level);
  ActivateTurret(&fire);
  EXPECT_EQ(t->m_unNoofShots, 4u);
  fire.shots = 7;
  ActivateTurret(&fire);
  EXPECT_EQ(t->m_unNoofShots, 4u) << "a live turret is not activated again";
  CFActivateTurretGroup on;
  on.turretGroup.nodeCrc = g->crc, on.activate = 1;
  on.PostLoadFixup(level);
  ActivateTurretGroup(&on);
  EXPECT_EQ((int)g->m_xTurretGroupFlags.boActive, 1);
  on.activate = 0;
  ActivateTurretGroup(&on);
  EXPECT_EQ((int)g->m_xTurretGroupFlags.boActive, 0);
  CFResetTurretGroup reset;
  reset.turretGroup.nodeCrc = t->crc;  // not a group
  reset.PostLoadFixup(level);
  ResetTurretGroup(&reset);
  // The reset was aimed at a turret, not a group, so it must do nothing; had it been passed on,
  // the turret would no longer be live.
  EXPECT_TRUE(t->m_xTurretFlags.boLive);
  CFActivateTurret none;
  none.turret.nodeCrc = N("nothing"), none.shots = 1;
  none.PostLoadFixup(level);
  // No node has this name, so the action has nothing to act on. There is no value to check:
  // returning normally is the result.
  ActivateTurret(&none);
}

}  // namespace

TEST_F(Turrets, ATrackingTurretComesToFaceItsTargetAlongItsFront) {
  // The turret's front is its -z (the shot leaves turned half about); the aim is about the vertical
  // only, so a target above or below counts by its ground position.
  const float targets[][3] = {{0, 0, -100}, {100, 0, -100}, {-300, 50, -100}, {300, 0, 300}, {-240, -80, -500}};
  int n = 0;
  for (const auto& p : targets) {
    SCOPED_TRACE(n);
    Place(player, p[0], p[1], p[2]);
    // A slower turn than the fixture's default, so the turret has to come round over several
    // frames and the result does not rest on a single jump.
    auto* t = Turret(("aim" + std::to_string(n++)).c_str(), [&](CECTurret* ec) { ec->rotationSpeed = 0.1f; });
    int aimed = 0;
    for (int f = 0; f < 600 && !aimed; ++f) {
      aimed = t->TrackTarget(0);
      // TrackTarget turns the next transform, starting from the current one. Without this copy
      // each call would begin again from the same orientation and a turn of more than one step
      // would never be completed.
      memcpy(t->transform->orientation, t->nextTransform->orientation, sizeof(TBQuaternion));  // the node update's
    }
    ASSERT_TRUE(aimed);
    float front[4] = {0, 0, -1, 1};
    bmVanillaQuatRotateVector(t->transform->orientation, front);
    const float len = sqrtf(p[0] * p[0] + p[2] * p[2]);
    EXPECT_NEAR(front[0], p[0] / len, 1e-3f);
    EXPECT_NEAR(front[1], 0.0f, 1e-3f);
    EXPECT_NEAR(front[2], p[2] / len, 1e-3f);
  }
}
