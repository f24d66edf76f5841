// The interactive object and the buttons: the trigger tests, the hits that press a button, the reset
// and its actions, removal on activation, linked doors, the spawn button and the snapshot record.
#include "interactive_support.h"

namespace {

using namespace interactivetest;

// Works interactive objects from outside and reads what follows from their flags and from run
// counters. Press sends a hit and then updates, because Hit only notes the press and the update
// turns it into an activation. A release comes from Activate(0) or from the reset timer counted
// down by further updates. Hiding, linked doors, spawned nodes and actions hang on one of these
// two moments, so most tests check both the press and the release.
class InteractiveObjects : public InteractiveTest {
 protected:
  /// A button pressed by melee hits, settings by the caller.
  template <class Setup>
  Scripted<CPropInteractiveButton>* Button(const char* name, Setup setup) {
    return Object<CPropInteractiveButton, CIECInteractiveButton>(name, [&](CIECInteractiveButton* ec) {
      // Set before the caller's settings, so that setup can choose another hit type.
      ec->hitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
      setup(ec);
    });
  }
  Scripted<CPropInteractiveButton>* Button(const char* name) {
    return Button(name, [](CIECInteractiveButton*) {});
  }
  void Press(CPropInteractiveObject* o, EPSEHitType type = EPSEHIT_TYPE_PLAYER_MELEE) {
    o->Hit(type, player, nullptr, nullptr, 1.0f);
    o->Update();
  }
};

TEST_F(InteractiveObjects, OnlyInitiallyActiveAndRadiusObjectsGoLiveByThemselvesAndTheRadiusIsStrict) {
  // With the radius at 100 a player at 99 is inside and one at exactly 100 is not. The distance of
  // 5000 shows that an initially active object does not look at it at all.
  const struct Row {
    const char* name;
    EPSEInteractiveTriggerTypes type;
    float playerX;
    bool live;
  } rows[] = {
      {"initially active", EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE, 5000.0f, true},
      {"radius, inside", EPSEINTERACTIVE_TRIGGER_TYPES_RADIUS, 99.0f, true},
      {"radius, exactly at it", EPSEINTERACTIVE_TRIGGER_TYPES_RADIUS, 100.0f, false},
      {"sphere, at the object", EPSEINTERACTIVE_TRIGGER_TYPES_SPHERE, 0.0f, false},
      {"box, at the object", EPSEINTERACTIVE_TRIGGER_TYPES_BOX, 0.0f, false},
      {"out of range", (EPSEInteractiveTriggerTypes)9, 0.0f, false},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Place(player, r.playerX, 0.0f, 0.0f);
    auto* o = Object<CPropInteractiveObject, CIECInteractiveObject>(("o" + std::to_string(n++)).c_str(),
                                                                   [&](CIECInteractiveObject* ec) {
                                                                     ec->triggerType = r.type;
                                                                     ec->radius = 100.0f;
                                                                   });
    o->Update();
    EXPECT_EQ((bool)o->m_xFlags.boObjectIsLive, r.live);
    // Live and active are separate flags: the trigger test sets the first, and the second waits
    // for Activate.
    EXPECT_FALSE(o->m_xFlags.boActive) << "the base is never activated by its own update";
    o->Activate(1);
    EXPECT_TRUE(o->m_xFlags.boActive) << "only from outside";
  }
  // Without a main character even the initially active type stays off. The pointer is global, so
  // it is put back at the end for whatever runs next.
  g_globalData.m_axMainCharacters[0] = nullptr;
  auto* alone = Object<CPropInteractiveObject, CIECInteractiveObject>("alone", [](CIECInteractiveObject* ec) {
    ec->triggerType = EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE;
  });
  alone->Update();
  EXPECT_FALSE(alone->m_xFlags.boObjectIsLive) << "no main character";
  g_globalData.m_axMainCharacters[0] = player;
}

TEST_F(InteractiveObjects, AButtonTakesOnlyItsHitTypesWhileEnabled) {
  auto* b = Button("button");
  Press(b, EPSEHIT_TYPE_PLAYER_PROJECTILE);
  EXPECT_FALSE(b->m_xFlags.boActive) << "a type whose bit is clear";
  b->nodeFlags.enabled = 0;
  Press(b);
  EXPECT_FALSE(b->m_xFlags.boActive) << "disabled";
  // The press is dropped, not kept for later; otherwise the button would go off once it is enabled
  // again.
  EXPECT_EQ(b->m_boButtonHit, 0);
  b->nodeFlags.enabled = 1;
  EXPECT_EQ(b->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 1.0f), 0) << "a button never takes the hit";
  b->Update();
  EXPECT_TRUE(b->m_xFlags.boActive);
  EXPECT_EQ(b->GetType(), EPROPBASE_INTERACTIVE_BUTTON);
}

TEST_F(InteractiveObjects, AResettingButtonReturnsAfterItsPeriodRunningItsResetActionsOnce) {
  for (int resets = 0; resets < 2; ++resets) {
    SCOPED_TRACE(resets);
    int resetRuns = 0, activateRuns = 0;
    auto* b = Button(resets ? "resetting" : "staying", [&](CIECInteractiveButton* ec) {
      ec->reset = (char)resets;
      ec->resetTime = 2.0f;
      // Both counters belong to this round, so each button starts again from zero runs.
      ec->resetActions = Counting(&resetRuns);
      ec->activateActions = Counting(&activateRuns);
    });
    // Steps of 0.5 s against a period of 2 s. The update inside Press activates the button and
    // does not count towards it: three more make 1.5 s, and the fourth reaches 2 s and releases
    // it.
    CFSystem::deltaTSeconds = 0.5f;
    Press(b);
    ASSERT_TRUE(b->m_xFlags.boActive);
    EXPECT_EQ(activateRuns, 1);
    for (int i = 0; i < 3; ++i) b->Update();
    EXPECT_TRUE(b->m_xFlags.boActive) << "1.5 s";
    b->Update();
    EXPECT_EQ((bool)b->m_xFlags.boActive, !resets) << "2 s";
    // The loop variable is 0 or 1 and so doubles as the expected number of runs.
    EXPECT_EQ(resetRuns, resets);
    // Another 4 s, twice the period, so a timer that went on running would show a second run.
    for (int i = 0; i < 8; ++i) b->Update();
    EXPECT_EQ(resetRuns, resets) << "once";
    if (resets) {
      Press(b);
      EXPECT_TRUE(b->m_xFlags.boActive) << "pressed again";
      EXPECT_EQ(activateRuns, 2) << "its actions were reset";
    }
  }
}

TEST_F(InteractiveObjects, ARemovedButtonLeavesSightAndCollisionUntilReleased) {
  auto* b = Button("button", [](CIECInteractiveButton* ec) { ec->removeOnActivation = 1; });
  Press(b);
  EXPECT_EQ(b->nodeFlags.visible, 0u);
  EXPECT_EQ((int)b->simObjectFlags.excludeFromSimulation, 1);
  // The release undoes both effects of the press, the hiding and the exclusion from collision.
  b->Activate(0);
  EXPECT_EQ(b->nodeFlags.visible, 1u);
  EXPECT_EQ((int)b->simObjectFlags.excludeFromSimulation, 0);
}

TEST_F(InteractiveObjects, AnActivatingButtonOpensTheDoorOnItsPressADeactivatingOneClosesItOnItsRelease) {
  // The door itself is not updated in this test, so its active flag can change only through the
  // two buttons.
  auto* door = Object<CPropInteractiveObject, CIECInteractiveObject>(
      "door", [](CIECInteractiveObject* ec) { ec->triggerType = EPSEINTERACTIVE_TRIGGER_TYPES_SPHERE; });
  auto link = [&](EPSEInteractiveObjectActivationTypes how) {
    // Copies how and door, since the returned function is used after link has ended and its
    // parameter is gone.
    return [=](CIECInteractiveButton* ec) {
      ec->activatesInteractiveObject = 1;
      ec->iOActivationFlags = how;
      ec->interactiveObject.nodeCrc = door->crc;
    };
  };
  auto* opener = Button("opener", link(EPSEINTERACTIVE_OBJECT_ACTIVATION_TYPES_ACTIVATE));
  auto* closer = Button("closer", link(EPSEINTERACTIVE_OBJECT_ACTIVATION_TYPES_DEACTIVATE));
  // The order matters: with the door opened first, the closer's press and the opener's release
  // each have something to leave alone, and only the last step may close it.
  Press(opener);
  EXPECT_TRUE(door->m_xFlags.boActive) << "opened by the press";
  Press(closer);
  EXPECT_TRUE(door->m_xFlags.boActive) << "the closer's press leaves it";
  opener->Activate(0);
  EXPECT_TRUE(door->m_xFlags.boActive) << "the opener's release leaves it";
  closer->Activate(0);
  EXPECT_FALSE(door->m_xFlags.boActive) << "closed by the closer's release";
}

TEST_F(InteractiveObjects, ASpawnButtonBringsItsNodeToItselfOnEachPress) {
  CPropGameObject* crate = Make<CPropGameObject, CIECGameObject>("spawned");
  Place(crate, 500.0f, 0.0f, 0.0f);
  auto* b = Object<CPropInteractiveSpawnButton, CIECInteractiveSpawnButton>("spawner", [&](CIECInteractiveSpawnButton* ec) {
    ec->hitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
    ec->spawnNode.nodeCrc = crate->crc;
    ec->teleportNode = 1;
    ec->reset = 1;
    ec->resetTime = 0.1f;
  });
  // Moved after the button was set up, so a crate that arrives at 30 shows that the place is read
  // at the press.
  Place(b, 30.0f, 0.0f, 0.0f);
  // Setting up the button is enough to hide its node, before any update.
  EXPECT_EQ(crate->nodeFlags.visible, 0u) << "hidden until the press";
  EXPECT_EQ(crate->nodeFlags.enabled, 0u);
  EXPECT_EQ((int)crate->simObjectFlags.excludeFromSimulation, 1);
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    Press(b);
    ASSERT_TRUE(b->m_xFlags.boActive);
    EXPECT_EQ(crate->nodeFlags.visible, 1u);
    EXPECT_EQ(crate->nodeFlags.enabled, 1u);
    EXPECT_EQ((int)crate->simObjectFlags.excludeFromSimulation, 0);
    EXPECT_FLOAT_EQ(crate->nextTransform->position[0], 30.0f);
    // Both transforms are moved, so the second press has to fetch the crate again instead of
    // finding it still at 30.
    crate->transform->position[0] = crate->nextTransform->position[0] = 700.0f;  // it wanders off
    // The limit of 10 updates keeps a button that fails to reset from looping for ever; the check
    // after it then reports the failure.
    for (int i = 0; i < 10 && b->m_xFlags.boActive; ++i) b->Update();
    ASSERT_FALSE(b->m_xFlags.boActive) << "reset";
    EXPECT_EQ(crate->nodeFlags.visible, 1u) << "the release leaves it";
  }
}

TEST_F(InteractiveObjects, AButtonSavedPressedIsRestoredPressedWithItsEffectsAndACutRecordIsRefused) {
  auto* b = Button("button");
  Press(b);
  // A value picked by hand, so the copy can have it only from the record.
  b->m_fResetTimer = 1.25f;
  const std::vector<char> record = Record(b);
  auto* copy = Button("copy");
  ASSERT_EQ(ReadRecord(copy, record), 1);
  EXPECT_TRUE(copy->m_xFlags.boActive);
  EXPECT_FLOAT_EQ(copy->m_fResetTimer, 1.25f);
  EXPECT_EQ(Record(copy), record);
  // Drops the last word, then the last two, so the record ends early at two different fields.
  for (size_t cut : {4u, 8u}) {
    std::vector<char> r = record;
    r.resize(r.size() - cut);
    auto* target = Button(("cut" + std::to_string(cut)).c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(target, r), 0) << cut;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is cut short"), std::string::npos);
    // A refused record must leave the button unpressed, so the pressed state may take effect only
    // once the whole record has been read.
    EXPECT_FALSE(target->m_xFlags.boActive);
  }
}

}  // namespace
