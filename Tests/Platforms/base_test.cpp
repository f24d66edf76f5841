// The platform manager and the platform base: the contact cases, the first platform wins, the contact
// run's start, the tilt under riders, activation and the stopping sound.
#include "Player/CPropMainCharacter.h"
#include "platform_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace platformtest;
using gametest::N;

/// A platform that counts the manager's calls.
class CountingPlatform : public CPropPlatform {
 public:
  // Counts without calling the base, so none of the base's own work for a new contact run happens
  // in these tests. ApplyContactFromBody below also counts, but then passes the call on.
  void InContactInit() override { ++inits; }
  void ApplyContactFromBody(_TBBody* b, CFTransform* t) override {
    ++applied;
    CPropPlatform::ApplyContactFromBody(b, t);
  }
  int inits = 0, applied = 0;
};

class PlatformBase : public PlatformTest {};

TEST_F(PlatformBase, TheFaceTouchedCountsByTheSignOfNormalValue) {
  const float s = 0.1736482f;
  // The normal runs from the record's second body to its first. With the rider first, a positive
  // normalY means contact on top; with the rider second the sign flips, so -s counts as a touch
  // from above. The limit itself passes: 0.1736482 gives 1, while 0.1736481 gives 0.
  struct Case {
    const char* name;
    float normalValue, normalY;
    bool riderFirst;
    int expected;
  } cases[] = {
      {"from above at the limit", 1.0f, s, true, 1},
      {"from above just under the limit", 1.0f, 0.1736481f, true, 0},
      {"from above, the rider second in the record", 1.0f, -s, false, 1},
      {"from above, touched below", 1.0f, -s, true, 0},
      {"either face, top at the limit", 0.0f, s, true, 1},
      {"either face, bottom at the limit", 0.0f, -s, true, 1},
      {"either face, a side", 0.0f, 0.0f, true, 0},
      {"from below at the limit", -1.0f, -s, true, 1},
      {"from below, touched on top", -1.0f, s, true, 0},
  };
  for (const Case& c : cases) {
    CPropPlatform* p = Platform<CPropPlatform>(c.name);
    Class<CECPlatform>(p)->normalValue = c.normalValue;
    FixUp(p);
    _TBBody& rider = NewBody(1.0f, 2.0f, 1.0f);
    Touch(p, rider, c.normalY, c.riderFirst);
    EXPECT_EQ(p->CheckContactWithBody(&rider, nullptr), c.expected) << c.name;
    CPlatformData data = {};
    // The platform and the manager are asked about the same contact and must agree, since the
    // manager's answer depends on the platform's own test.
    EXPECT_EQ(manager->InContactWithPlatform(&rider, nullptr, &data, 0, 1, 1), c.expected) << c.name;
    p->SetActiveState(0, 0, 0, 0);  // out of the manager's list for the next case
  }
}

TEST_F(PlatformBase, RangeIsHorizontalFromTheBodysLastPlaceAndZeroNeverPassesItsOwnTest) {
  CPropPlatform* p = Platform<CPropPlatform>("deck");
  Class<CECPlatform>(p)->activeRadius = 5.0f;
  FixUp(p);
  // Horizontally this is sqrt(9 + 9), about 4.24, from the centre and so inside the radius of 5,
  // although the body is 400 up.
  _TBBody& near = NewBody(3.0f, 400.0f, 3.0f);  // height does not count
  _TBBody& far = NewBody(0.0f, 1.0f, 0.0f);
  // The current position stays at the origin, which would pass. The expected 0 therefore shows
  // that the last position is the one measured.
  far.lastPosition[0] = 5.0f;  // where the step began: on the radius, which is not inside
  Touch(p, near, 1.0f);
  Touch(p, far, 1.0f);
  EXPECT_EQ(p->CheckContactWithBody(&near, nullptr), 1);
  EXPECT_EQ(p->CheckContactWithBody(&far, nullptr), 0);

  CPropPlatform* none = Platform<CPropPlatform>("radius nought");
  Class<CECPlatform>(none)->activeRadius = 0.0f;
  FixUp(none);
  // Takes the first platform out of the manager's list, so that any report below can come only
  // from the one with no radius.
  p->SetActiveState(0, 0, 0, 0);
  // The walker's own body is at the platform's centre, at distance 0. That still fails a radius of
  // 0, because the distance has to be less than the radius. The manager gets its 1 from the
  // walker's ground-contact body instead.
  _TBBody& walker = Walker("walker", none->body);
  Touch(none, walker, 1.0f);
  EXPECT_EQ(none->CheckContactWithBody(&walker, nullptr), 0) << "a radius of 0 never passes";
  CPlatformData data = {};
  EXPECT_EQ(manager->InContactWithPlatform(&walker, nullptr, &data, 0, 1, 1), 1)
      << "a character standing on the platform's body is reported all the same";
  EXPECT_EQ(data.pxPlatform, none);
  // No ground body and no touch, so neither way of being on a platform applies and the answer is
  // 0. A null body on the next call gives 0 as well.
  _TBBody& stranger = Walker("stranger", nullptr);
  EXPECT_EQ(manager->InContactWithPlatform(&stranger, nullptr, &data, 0, 1, 1), 0);
  EXPECT_EQ(manager->InContactWithPlatform(nullptr, nullptr, &data, 0, 1, 1), 0);
}

TEST_F(PlatformBase, OnlyTheFirstListedPlatformIsReportedAppliedAndInitialised) {
  CountingPlatform* first = Platform<CountingPlatform>("first");
  CountingPlatform* second = Platform<CountingPlatform>("second");
  // FixUp switches a platform on and so registers it, which makes the order of this loop the order
  // of the manager's list. The different velocities show which platform filled in the data.
  for (CountingPlatform* p : {first, second}) {
    Class<CECPlatform>(p)->tilt = 1;
    p->m_vVelocity[0] = p == first ? 1.0f : 2.0f;
    FixUp(p);
  }
  _TBBody& rider = NewBody(1.0f, 1.0f, 0.0f);
  Touch(first, rider, 1.0f);
  Touch(second, rider, 1.0f);
  CPlatformData data = {};
  ASSERT_EQ(manager->InContactWithPlatform(&rider, nullptr, &data, 0, 1, 1), 1);
  EXPECT_EQ(data.pxPlatform, first);
  EXPECT_EQ(data.vVelocity[0], 1.0f);
  EXPECT_EQ(data.pxBody, &rider);
  EXPECT_EQ(first->inits, 1);
  EXPECT_EQ(first->applied, 1);
  // The counters only go up, so a sum of 0 means that neither call ever reached the second
  // platform.
  EXPECT_EQ(second->inits + second->applied, 0);
  // Registered again, the first moves to the tail.
  manager->RegisterPlatform(first);
  // The list is now second, first, and the same rider still touches both, so the answer changes
  // with the order alone.
  ASSERT_EQ(manager->InContactWithPlatform(&rider, nullptr, &data, 0, 0, 1), 1);
  EXPECT_EQ(data.pxPlatform, second);
  // A platform that takes no part is passed over.
  second->m_xPlatformFlags.boNoInteraction = 1;
  // The second platform is still at the head of the list and still touched, yet the search goes on
  // past it to the first at the tail.
  ASSERT_EQ(manager->InContactWithPlatform(&rider, nullptr, &data, 0, 0, 1), 1);
  EXPECT_EQ(data.pxPlatform, first);
  EXPECT_EQ(manager->RegisterPlatform(nullptr), 0);
  EXPECT_EQ(manager->UnRegisterPlatform(nullptr), 0);
}

TEST_F(PlatformBase, ContactInitRunsOnlyOnTheFirstFrameOfARun) {
  CountingPlatform* p = Platform<CountingPlatform>("deck");
  FixUp(p);
  _TBBody& rider = NewBody(0.0f, 1.0f, 0.0f);
  Touch(p, rider, 1.0f);
  int inContact = 0;
  // Each result goes back in as the next call's contact state. The first call gets 0 and starts
  // the run; the next two get 1 and must leave the count at 1. The data pointer may be null.
  for (int frame = 0; frame < 3; ++frame) inContact = manager->InContactWithPlatform(&rider, nullptr, nullptr, inContact, 1, 1);
  EXPECT_EQ(p->inits, 1);
  Leave(rider);
  // Called with a state of 1 but no contact left, it returns 0. That 0 is what lets the next touch
  // count as the start of a new run.
  inContact = manager->InContactWithPlatform(&rider, nullptr, nullptr, inContact, 1, 1);
  EXPECT_EQ(inContact, 0);
  Touch(p, rider, 1.0f);
  manager->InContactWithPlatform(&rider, nullptr, nullptr, inContact, 1, 1);
  EXPECT_EQ(p->inits, 2) << "a new run";
}

TEST_F(PlatformBase, RidersAskForTiltByTheirOffsetClampedAtTheRim) {
  const float amount = 20.0f, toRad = 0.017453292f;
  // The tilt asked for is offset / radius * amount, with the ratio clamped to 1: 5 / 10 * 20 gives
  // 10 degrees, and 25 / 10 is held to 20. An offset on x turns the platform about z, and one on z
  // turns it about x with the opposite sign. Riders add up, so 10 and -10 cancel.
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> riders;  // x, z offsets
    float x, z;                                   // the tilt angles reached, in degrees
  } cases[] = {
      {"at the rim on x", {{10.0f, 0.0f}}, 0.0f, amount},
      {"beyond the rim", {{25.0f, 0.0f}}, 0.0f, amount},
      {"at the rim on z", {{0.0f, 10.0f}}, -amount, 0.0f},
      {"halfway", {{5.0f, 0.0f}}, 0.0f, amount / 2},
      {"opposite rims", {{10.0f, 0.0f}, {-10.0f, 0.0f}}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // Placed away from the origin, so that an offset measured from the world's origin instead of
    // the platform would show up in the angles.
    CPropPlatform* p = Platform<CPropPlatform>(c.name, 100.0f, 0.0f, 100.0f);
    CECPlatform* ec = Class<CECPlatform>(p);
    // 10000 degrees a second is about 167 a frame, so a single PostUpdate reaches any angle asked
    // for here and the speed plays no part.
    ec->tilt = 1, ec->tiltAmount = amount, ec->tiltSpeed = 10000.0f;
    FixUp(p);
    p->m_fHorizontalBoundingRadius = 10.0f;
    for (const auto& r : c.riders) {
      _TBBody& rider = NewBody(100.0f + r.first, 3.0f, 100.0f + r.second);
      // Called directly, so no touch record or manager is needed for the rider to weigh on the
      // platform.
      p->ApplyContactFromBody(&rider, nullptr);
    }
    p->PostUpdate();
    EXPECT_NEAR(p->m_xTiltData.fCurrentTiltXOrientation, c.x * toRad, 1e-5f) << c.name;
    EXPECT_NEAR(p->m_xTiltData.fCurrentTiltZOrientation, c.z * toRad, 1e-5f) << c.name;
    EXPECT_EQ(p->m_xTiltData.vDesiredTilt[0], 0.0f) << "cleared for the next frame";
    if (c.z != 0.0f) {
      EXPECT_GT(p->body->angularVelocity[2], 0.0f) << c.name << ": the body turns towards the tilt";
    }
  }
}

TEST_F(PlatformBase, TiltStepsAtTiltSpeed) {
  CPropPlatform* p = Platform<CPropPlatform>("slow");
  CECPlatform* ec = Class<CECPlatform>(p);
  ec->tilt = 1, ec->tiltAmount = 30.0f, ec->tiltSpeed = 60.0f;  // a degree a frame
  FixUp(p);
  _TBBody& rider = NewBody(10.0f, 0.0f, 0.0f);
  for (int frame = 0; frame < 3; ++frame) {
    // The request has to be made again each frame, because PostUpdate clears it after use.
    p->ApplyContactFromBody(&rider, nullptr);
    p->PostUpdate();
  }
  // Three frames at one degree each give 3 degrees, about 0.0524 radians, still well short of the
  // 30 allowed.
  EXPECT_NEAR(p->m_xTiltData.fCurrentTiltZOrientation, 3.0f * 0.017453292f, 1e-5f);
}

TEST_F(PlatformBase, OnlyAVisibleEnabledPlatformSwitchesOnUnlessItWaitsToBeShown) {
  struct Case {
    const char* name;
    bool visible, enabled, dontShow;
    int active;
  } cases[] = {
      {"shown", true, true, false, 1},
      {"hidden", false, true, false, 0},
      {"disabled", true, false, false, 0},
      {"hidden until shown", false, false, true, 1},
  };
  for (const Case& c : cases) {
    CPropPlatform* p = Platform<CPropPlatform>(c.name);
    // Keeps the fix-up from switching the platform on, so that the SetActiveState call below is
    // what decides the result.
    Class<CECPlatform>(p)->initiallyActive = 0;
    Class<CECPlatform>(p)->dontShow = c.dontShow ? 1 : 0;
    FixUp(p);
    // Set after the fix-up, so these are the values the activation finds.
    p->nodeFlags.visible = c.visible, p->nodeFlags.enabled = c.enabled;
    p->SetActiveState(1, 0, 0, 0);
    EXPECT_EQ((int)p->m_xPlatformFlags.boActive, c.active) << c.name;
    // The active flag and membership of the manager's list go together: a platform that was
    // refused must not be in the list either.
    EXPECT_EQ(p->m_list == &manager->m_axActivePlatforms, c.active == 1) << c.name;
    if (c.dontShow) {
      EXPECT_EQ(p->nodeFlags.visible, 1u) << c.name << ": shown by its activation";
    }
  }
}

TEST_F(PlatformBase, ActivatingAnActivePlatformDoesNothingButAReloadForcesIt) {
  CPropPlatform* a = Platform<CPropPlatform>("a");
  CPropPlatform* b = Platform<CPropPlatform>("b");
  FixUp(a);
  FixUp(b);
  ASSERT_EQ(manager->m_axActivePlatforms.GetFirst(), static_cast<Util_CListEntry*>(a));
  a->SetActiveState(1, 0, 0, 0);
  EXPECT_EQ(manager->m_axActivePlatforms.GetFirst(), static_cast<Util_CListEntry*>(a)) << "not registered again";
  // With the last two arguments set, an already active platform goes through activation again.
  // Registering moves it to the tail, so b coming first is the trace of that.
  a->SetActiveState(1, 0, 1, 1);
  EXPECT_EQ(manager->m_axActivePlatforms.GetFirst(), static_cast<Util_CListEntry*>(b)) << "forced: registered again";
  EXPECT_EQ(a->m_ePlatformState, EPSEPLATFORM_STATE_RUNNING);
}

TEST_F(PlatformBase, DeactivationWhileMovingPlaysTheStoppingSoundOnce) {
  CPropPlatform* p = Platform<CPropPlatform>("deck", 1.0f, 2.0f, 3.0f);
  // Both sounds are set before the fix-up, because the fix-up activates the platform and
  // activation already uses them.
  Class<CECPlatform>(p)->stoppingSound.attributeCRC = N("stop");
  Class<CECPlatform>(p)->startingSound.attributeCRC = N("start");
  FixUp(p);
  EXPECT_EQ(p->m_boPlatformMoving, 1) << "activation starts the sounds";
  p->Update();
  // Drops whatever the start logged, leaving just the calls made by stopping.
  g_scriptCallLog.Clear();
  p->SetActiveState(0, 0, 0, 0);
  // The first call has already ended the movement, so neither this one nor StopPlatform plays the
  // sound again.
  p->SetActiveState(0, 0, 0, 0);
  p->StopPlatform();
  ASSERT_EQ(g_scriptCallLog.calls.size(), 1u);
  // The logged call carries the CRC of the stopping sound, not the starting one, and the place 1 2
  // 3 where the platform was made.
  EXPECT_EQ(g_scriptCallLog.calls[0],
            gametest::F("CFSoundContext::PlaySoundPositional(%08X, 255, 1 2 3, 100, 10000, 08000000)", N("stop")));
  EXPECT_EQ(p->m_ePlatformState, EPSEPLATFORM_STATE_STOPPED);
  EXPECT_EQ(p->m_list, nullptr);
}

TEST_F(PlatformBase, CompletionActions) {
  struct Case {
    EPSEPlatformCompletionStates state;
    int result, active, visible;
    EPSEPlatformState platformState;
  } cases[] = {
      {EPSEPLATFORM_COMPLETION_STATES_CONTINUIOUS, 1, 1, 1, EPSEPLATFORM_STATE_RUNNING},
      {EPSEPLATFORM_COMPLETION_STATES_RESET, 0, 1, 1, EPSEPLATFORM_STATE_RUNNING},
      {EPSEPLATFORM_COMPLETION_STATES_PAUSE, 0, 0, 1, EPSEPLATFORM_STATE_COMPLETED},
      {EPSEPLATFORM_COMPLETION_STATES_INVISIBLE, 0, 0, 0, EPSEPLATFORM_STATE_COMPLETED},
  };
  for (const Case& c : cases) {
    CPropPlatform* p = Platform<CPropPlatform>("done");
    Class<CECPlatform>(p)->completionState = c.state;
    FixUp(p);
    // The result is 1 only when the platform simply carries on. A reset returns 0 although the
    // platform stays active and running, so the result does not tell whether it is still active.
    EXPECT_EQ(p->PerfomCompleteAction(), c.result) << c.state;
    EXPECT_EQ((int)p->m_xPlatformFlags.boActive, c.active) << c.state;
    EXPECT_EQ((int)p->nodeFlags.visible, c.visible) << c.state;
    EXPECT_EQ(p->m_ePlatformState, c.platformState) << c.state;
  }
}

TEST_F(PlatformBase, PostUpdateGivesTheBodyTheTransformVelocityPerSecond) {
  CPropPlatform* p = Platform<CPropPlatform>("mover");
  FixUp(p);
  p->movingTransform->velocityPer60th[0] = 0.5f;
  p->movingTransform->velocityPer60th[1] = -2.0f;
  // The transform's velocity is per sixtieth of a second and the body's per second, hence a factor
  // of 60: 0.5 becomes 30 and -2 becomes -120.
  p->PostUpdate();
  EXPECT_EQ(p->body->velocity[0], 30.0f);
  EXPECT_EQ(p->body->velocity[1], -120.0f);
}

}  // namespace

namespace {

using namespace platformtest;

class PlatformRider : public PlatformTest {};

TEST_F(PlatformRider, TheMainCharacterTakesTheVelocityOfThePlatformItStandsOn) {
  CPropPlatform* deck = Platform<CPropPlatform>("deck");
  FixUp(deck);
  deck->m_vVelocity[0] = 1.5f, deck->m_vVelocity[1] = -0.5f;
  CPropMainCharacter* hero = AddBare(new ("File", 0, 0x1001) CPropMainCharacter(), "hero");
  hero->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
  // Makes a character record whose ground-contact body is the deck. No touch is set up, so the
  // hero is found on the platform through that body alone.
  _TBBody& body = Walker("legs", deck->body);
  body.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(hero);
  hero->simObjectType = EFSIMOBJECT_BODY;
  hero->body = &body;
  // Must come before the hero is added to walkers, as back() is still the walker just made, whose
  // character record the hero borrows.
  hero->character = walkers.back()->character;
  walkers.push_back(hero);
  // In both lists, the hero has its character and body pointers cleared at TearDown. They point
  // into the fixture's own storage, which the node must not treat as its own.
  owners.push_back(hero);
  hero->CommonMovement();
  EXPECT_EQ(hero->m_boIncontactWithPlatform, 1);
  EXPECT_EQ(hero->m_vExternalVelocities[0], 1.5f);
  EXPECT_EQ(hero->m_vExternalVelocities[1], -0.5f);
  // The deck still moves and is still listed; losing the ground contact is enough to end the ride.
  hero->character->groundContactBody = nullptr;
  hero->CommonMovement();
  EXPECT_EQ(hero->m_boIncontactWithPlatform, 0) << "off the platform";
}

}  // namespace
