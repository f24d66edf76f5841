// The bounce button and the bounce peg: the hits that press them, the reset and its lock-out, enabling
// from scripts, limited presses, the peg's steps, and the script conditions and actions that ask and
// drive interactive and reactive objects.
#include "LevelObjects/CPropInteractiveBounceButton.h"
#include "LevelObjects/CPropReactiveObject.h"
#include "interactive_support.h"
#include "qexp_ActivateBounceButton.h"
#include "qexp_EnableBounceButton.h"
#include "qexp_IsBounceButtonActive.h"
#include "qexp_IsBounceButtonLive.h"
#include "qexp_IsButtonActive.h"
#include "qexp_IsInRangeToActivateBounceButton.h"
#include "qexp_IsInteractiveObjectActivated.h"
#include "qexp_IsReactiveObjectDestroyed.h"
#include "qexp_ReactivateInteractiveObject.h"

namespace {

using namespace interactivetest;

class BounceButtons : public InteractiveTest {
 protected:
  // Builds a button with working defaults and then calls setup, so a test's own values win: the
  // "quick" button replaces the reset time of 2 with 0.3. The closing update belongs to the setup,
  // so tests start from a button whose enable state has settled.
  template <class Setup>
  Scripted<CPropInteractiveBounceButton>* Button(const char* name, Setup setup) {
    auto* b = Object<CPropInteractiveBounceButton, CIECInteractiveBounceButton>(name, [&](CIECInteractiveBounceButton* ec) {
      ec->triggerType = EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE;
      ec->reset = 1;
      ec->resetTime = 2.0f;
      setup(ec);
    });
    b->Update();  // the initial enable state
    return b;
  }
  Scripted<CPropInteractiveBounceButton>* Button(const char* name) {
    return Button(name, [](CIECInteractiveBounceButton*) {});
  }
  // Builds a peg in the same way, but without an update at the end. The first update a peg sees is
  // the one inside the first Bounce.
  template <class Setup>
  Scripted<CPropInteractiveBouncePeg>* Peg(const char* name, Setup setup) {
    return Object<CPropInteractiveBouncePeg, CIECInteractiveBouncePeg>(name, [&](CIECInteractiveBouncePeg* ec) {
      ec->triggerType = EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE;
      setup(ec);
    });
  }
  // One hit followed by one update, so each call also lets deltaTSeconds pass. Tests that count
  // time or wait for action lists have to allow for that update.
  static void Bounce(CPropInteractiveObject* o, EPSEHitType type = EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE) {
    o->Hit(type, nullptr, nullptr, nullptr, 1.0f);
    o->Update();
  }
};

TEST_F(BounceButtons, ProjectilesAndButtBouncesPressAButtonAndMeleeDoesNot) {
  const struct {
    EPSEHitType type;
    bool presses;
  } rows[] = {{EPSEHIT_TYPE_PLAYER_MELEE, false},
              {EPSEHIT_TYPE_PLAYER_PROJECTILE, true},
              {EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE, true},
              {EPSEHIT_TYPE_PLAYER_PUFF, false}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    // Each row gets a fresh button, since one left pressed by an earlier row would spoil the next
    // answer. The counter keeps the names apart.
    auto* b = Button(("b" + std::to_string(n++)).c_str());
    Bounce(b, r.type);
    EXPECT_EQ((bool)b->m_xFlags.boActive, r.presses);
    EXPECT_EQ(b->GetType(), EPROPBASE_INTERACTIVE_OBJECT);
  }
}

TEST_F(BounceButtons, ASecondBounceBeforeTheResetIsIgnoredUnlessTheButtonWasEnabledAgain) {
  auto* b = Button("button");
  Bounce(b);
  ASSERT_TRUE(b->m_xFlags.boActive);
  b->Activate(0);  // released by a script while its reset timer still runs
  ASSERT_FALSE(b->m_xFlags.boActive);
  // With this flag at 0 and the 2 second reset timer still running, the next bounce is refused,
  // although the button is no longer active.
  b->m_xBounceButtonFlags.boCanHitButton = 0;
  Bounce(b);
  EXPECT_FALSE(b->m_xFlags.boActive) << "ignored while the timer runs";
  // The button is disabled first because enabling one that is already enabled changes nothing. The
  // pair makes the next bounce count without waiting for the timer.
  b->EnableButton(0, 0, 0);
  b->EnableButton(1, 0, 0);
  Bounce(b);
  EXPECT_TRUE(b->m_xFlags.boActive) << "accepted at once after EnableButton";
}

TEST_F(BounceButtons, AResetPeriodBelowHalfASecondBecomesThirtySecondsAndTheButtonReleasesItself) {
  // A period that is too short is not raised to the half second limit but replaced: 0.3 becomes
  // 30, while the 2 of the normal button is kept.
  auto* quick = Button("quick", [](CIECInteractiveBounceButton* ec) { ec->resetTime = 0.3f; });
  EXPECT_FLOAT_EQ(quick->m_fResetPeriod, 30.0f);
  auto* b = Button("normal");
  EXPECT_FLOAT_EQ(b->m_fResetPeriod, 2.0f);
  CFSystem::deltaTSeconds = 0.5f;
  Bounce(b);
  // Three updates after the bounce make 1.5 s, still short of the period of 2 s. The fourth
  // reaches 2 s and releases the button.
  for (int i = 0; i < 3; ++i) b->Update();
  EXPECT_TRUE(b->m_xFlags.boActive);
  b->Update();
  EXPECT_FALSE(b->m_xFlags.boActive) << "released after 2 s";
  EXPECT_EQ(b->m_eButtonState, EINTERACTIVEBOUNCEBUTTON_STATE_DEACTIVATING);
}

TEST_F(BounceButtons, ALimitedButtonRunsItsFinalActionsOnTheLastPressAndStaysPressedShowingItsCount) {
  int finals = 0, activates = 0;
  auto* b = Button("limited", [&](CIECInteractiveBounceButton* ec) {
    ec->limitedActivations = 1;
    ec->maxActivations = 3;
    ec->finalActivateActions = Counting(&finals);
    ec->activateActions = Counting(&activates);
    ec->resetTime = 1.0f;
  });
  // Set by hand so that rendering has an animated texture to pin. The check at the end expects the
  // frame to equal the press count.
  b->actorResource->actorFlags.hasAnimatedTextures = 1;
  CFSystem::deltaTSeconds = 0.5f;
  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE(press);
    Bounce(b);
    ASSERT_TRUE(b->m_xFlags.boActive);
    b->Update();  // the change's lists start
    EXPECT_EQ(activates, press);
    // The final list runs on the third press only, and in addition to the ordinary list: activates
    // also reaches 3 on that press.
    EXPECT_EQ(finals, press == 3 ? 1 : 0);
    // With the update above, four updates of 0.5 s make 2 s, well past the reset period of 1 s.
    // The first two presses are therefore released before the next bounce; the third is not.
    for (int i = 0; i < 3; ++i) b->Update();  // reset
  }
  EXPECT_EQ(b->m_nActivationCount, 3);
  EXPECT_EQ(b->m_eButtonState, EINTERACTIVEBOUNCEBUTTON_STATE_ACTIVATING) << "never released";
  // Ten more updates are 5 s, five reset periods. The button must still be pressed, and the bounce
  // after them must neither raise the count nor run the final list again.
  for (int i = 0; i < 10; ++i) b->Update();
  Bounce(b);
  EXPECT_EQ(b->m_nActivationCount, 3);
  EXPECT_EQ(finals, 1);
  // The count reaches the texture only through rendering, so a render call has to come before the
  // check of textureFixedFrame.
  b->Render_Midground(nullptr);
  EXPECT_EQ(b->actorResource->textureFixedFrame, 3);
}

TEST_F(BounceButtons, ALinkedObjectFollowsTheButtonsAnimationNotTheHit) {
  // The door has to exist before the button, because the button's setup links to it by its crc.
  // Its sphere trigger leaves it inactive at the start, so any change seen later comes from the
  // button.
  auto* door = Object<CPropInteractiveObject, CIECInteractiveObject>(
      "door", [](CIECInteractiveObject* ec) { ec->triggerType = EPSEINTERACTIVE_TRIGGER_TYPES_SPHERE; });
  auto* b = Button("button", [&](CIECInteractiveBounceButton* ec) {
    ec->animatedButton = 1;
    // Two different ids, so that Playing() tells the press animation from the release animation.
    ec->activateAnimation.attributeCRC = 0xA1;
    ec->deactivateAnimation.attributeCRC = 0xD1;
    ec->activatesInteractiveObject = 1;
    ec->iOActivationFlags.bActivate = 1;
    ec->iOActivationFlags.bDeactivate = 1;
    ec->interactiveObject.nodeCrc = door->crc;
  });
  // Ends any animation left over from the setup, so that the bounce starts its own at once.
  b->Anims()->Finish();
  Bounce(b);
  EXPECT_EQ(b->Anims()->Playing(), 0xA1u);
  b->Update();
  EXPECT_FALSE(door->m_xFlags.boActive) << "the press animation plays";
  // The door changes in the first update after the animation has ended, not when the button is
  // hit. Finish alone does not switch it; the update that follows does.
  b->Anims()->Finish();
  b->Update();
  EXPECT_TRUE(door->m_xFlags.boActive);
  // Reactivate lets go of a pressed button. The link works the same way in this direction: the
  // door stays active until the release animation is over.
  b->Reactivate();
  b->Update();
  EXPECT_TRUE(door->m_xFlags.boActive) << "the release animation plays";
  b->Anims()->Finish();
  b->Update();
  EXPECT_FALSE(door->m_xFlags.boActive);
}

TEST_F(BounceButtons, APegStepsDownPerHitAndStopsAtItsLastWithBouncesLockedOutForASecond) {
  int presses = 0, fulls = 0;
  auto* p = Peg("peg", [&](CIECInteractiveBouncePeg* ec) {
    // Four hits over a range of 20 give steps of 20 / 4 = 5, so the full peg stands at -20.
    ec->maxNoOfHits = 4;
    ec->moveDownRange = 20.0f;
    ec->pressActions = Counting(&presses);
    ec->fullPressActions = Counting(&fulls);
  });
  EXPECT_EQ(p->GetType(), EPROPBASE_INTERACTIVE_BOUNCEPEG);
  // At 0.25 s an update the lock-out of one second spans four updates. The second butt bounce
  // below comes one update after the first and falls inside it.
  CFSystem::deltaTSeconds = 0.25f;
  const struct {
    EPSEHitType type;
    int hitsAfter;
  } steps[] = {
      {EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE, 1},
      {EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE, 1},  // within the second: counts once
      {EPSEHIT_TYPE_PLAYER_PROJECTILE, 2},   // a projectile in between counts
      {EPSEHIT_TYPE_PLAYER_MELEE, 2},
  };
  for (const auto& s : steps) {
    Bounce(p, s.type);
    EXPECT_EQ(p->m_nCurrentNoOfHits, s.hitsAfter) << s.type;
  }
  for (int i = 0; i < 4; ++i) p->Update();  // the lock-out runs out
  Bounce(p);
  // A projectile needs no wait after the butt bounce, because the lock-out holds for bounces only.
  // These two hits take the count from 2 to 4.
  Bounce(p, EPSEHIT_TYPE_PLAYER_PROJECTILE);
  EXPECT_EQ(p->m_nCurrentNoOfHits, 4);
  EXPECT_NEAR(p->nextTransform->position[1], -20.0f, 1e-4f) << "5 down per hit";
  // Only hits that count run the press actions: four in all, the last one included, where the full
  // press actions run as well. The refused bounce and the melee hit add nothing.
  EXPECT_EQ(presses, 4);
  EXPECT_EQ(fulls, 1);
  EXPECT_TRUE(p->m_xFlags.boActive) << "it stays pressed";
  Bounce(p, EPSEHIT_TYPE_PLAYER_PROJECTILE);
  EXPECT_EQ(p->m_nCurrentNoOfHits, 4) << "a fifth hit is ignored";
  // With a maximum of 0 the very first hit is already one too many, so the peg neither counts it
  // nor moves.
  auto* none = Peg("none", [](CIECInteractiveBouncePeg* ec) { ec->maxNoOfHits = 0; });
  Bounce(none, EPSEHIT_TYPE_PLAYER_PROJECTILE);
  EXPECT_EQ(none->m_nCurrentNoOfHits, 0) << "a peg of no hits never reacts";
  EXPECT_EQ(none->nextTransform->position[1], 0.0f);
}

TEST_F(BounceButtons, RecordsRoundTripAndMalformedOnesAreRefused) {
  auto* b = Button("button", [](CIECInteractiveBounceButton* ec) { ec->limitedActivations = 1; });
  Bounce(b);
  const std::vector<char> record = Record(b);
  // The copy gets the same limited setting as the original, so that its press count means the same
  // thing when the record is read.
  auto* copy = Button("copy", [](CIECInteractiveBounceButton* ec) { ec->limitedActivations = 1; });
  ASSERT_EQ(ReadRecord(copy, record), 1);
  EXPECT_EQ(copy->m_nActivationCount, 1);
  EXPECT_EQ(copy->m_eButtonState, EINTERACTIVEBOUNCEBUTTON_STATE_ACTIVATING);
  // Writing the copy out again and comparing all the bytes also covers the fields that are not
  // checked one by one above.
  EXPECT_EQ(Record(copy), record);
  auto* p = Peg("peg", [](CIECInteractiveBouncePeg* ec) { ec->maxNoOfHits = 3; });
  Bounce(p, EPSEHIT_TYPE_PLAYER_PROJECTILE);
  const std::vector<char> pegRecord = Record(p);
  // Each row damages a good record in one place. The offset counts bytes back from the end, so 12
  // is the third last 32-bit word and 16 the fourth last. The peg's value of 4 is one more than
  // its maximum of 3.
  const struct {
    const char* name;
    const std::vector<char>* record;
    size_t at;  // from the end; 0 cuts the last word
    unsigned int value;
  } bad[] = {{"button cut short", &record, 0, 0},
             {"button state out of range", &record, 12, 2},
             {"peg cut short", &pegRecord, 0, 0},
             {"peg hits past its maximum", &pegRecord, 16, 4}};
  int n = 0;
  for (const auto& r : bad) {
    SCOPED_TRACE(r.name);
    std::vector<char> data = *r.record;
    // Either the last four bytes are dropped or one word is overwritten with its highest byte
    // first: the value 4 is written as 0, 0, 0, 4.
    if (!r.at)
      data.resize(data.size() - 4);
    else
      for (int k = 0; k < 4; ++k) data[data.size() - r.at + k] = (char)(r.value >> (24 - 8 * k));
    // The target must be of the kind that wrote the record, with the same peg maximum; otherwise
    // the record could be refused for a reason other than the damage.
    CPropInteractiveObject* target;
    if (r.record == &record)
      target = Button(("t" + std::to_string(n++)).c_str());
    else
      target = Peg(("t" + std::to_string(n++)).c_str(), [](CIECInteractiveBouncePeg* ec) { ec->maxNoOfHits = 3; });
    // Taken before the read from a target that was never hit, to be compared with its state after
    // the refusal.
    const unsigned int flags = target->m_xFlags.m_unAllFlags;
    const float timer = target->m_fResetTimer;
    // The capture has to start before the read, since the refusal is reported on stderr as well as
    // by the return value 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(target, data), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UserFunction2"), std::string::npos);
    // A refused record leaves the object's interactive state as it was, although its first parts read.
    EXPECT_EQ(target->m_xFlags.m_unAllFlags, flags);
    EXPECT_EQ(target->m_fResetTimer, timer);
  }
  ASSERT_TRUE(b->m_xFlags.boActive) << "the recorded button was pressed, so a partial read would show";
}

// --- Script conditions and actions ---------------------------------------------------------------

TEST_F(BounceButtons, TheConditionsAnswerOnlyForTheirKinds) {
  auto* bounce = Button("bounce");
  Bounce(bounce);
  auto* plain = Object<CPropInteractiveButton, CIECInteractiveButton>("plain", [](CIECInteractiveButton*) {});
  // The plain and the spawn button are switched on directly, so a 0 for either of them comes from
  // its kind and not from being inactive.
  plain->Activate(1);
  auto* spawn = Object<CPropInteractiveSpawnButton, CIECInteractiveSpawnButton>("spawn", [](CIECInteractiveSpawnButton*) {});
  spawn->Activate(1);
  auto* crate = Make<CPropReactiveObject, CIECReactiveObject>("crate");
  FixUp(crate);
  // The flag is set by hand: the condition only has to read it, and no destruction needs to be
  // played out.
  crate->m_uObjectFlags.m_boDestroyed = 1;
  // Fills the node reference of any condition block through a member pointer, lets PostLoadFixup
  // resolve the crc and calls the condition. A null node becomes a name that no object carries,
  // which gives the unresolved case.
  auto ask = [&](auto block, auto field, auto fn, CFWorldNode* node) {
    (block.*field).nodeCrc = node ? node->crc : N("nothing");
    block.PostLoadFixup(level);
    return fn(&block);
  };
  // Each condition is asked about a node of its own kind, of another kind, or about none. The
  // bounce button and the plain button are kept apart by their own conditions, while
  // IsInteractiveObjectActivated accepts both.
  const struct {
    const char* name;
    int (*fn)(CFFunctionActionParms*);
    CFWorldNode* node;
    int answer;
  } rows[] = {
      {"bounce button active", IsBounceButtonActive, bounce, 1},
      {"bounce active asked of a plain button", IsBounceButtonActive, plain, 0},
      {"button active asked of a bounce button", IsButtonActive, bounce, 0},
      {"button active", IsButtonActive, plain, 1},
      {"button active of a spawn button", IsButtonActive, spawn, 1},
      {"activated, a bounce button", IsInteractiveObjectActivated, bounce, 1},
      {"activated, a plain button", IsInteractiveObjectActivated, plain, 1},
      {"activated, unresolved", IsInteractiveObjectActivated, nullptr, 0},
      {"in range is never set", IsInRangeToActivateBounceButton, bounce, 0},
      {"live, unresolved", IsBounceButtonLive, nullptr, 0},
      {"crate destroyed", IsReactiveObjectDestroyed, crate, 1},
      {"destroyed asked of a button", IsReactiveObjectDestroyed, plain, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts at -1, which is no valid answer, so a row that was never asked cannot pass as 0.
    int got = -1;
    // Every condition takes the same base pointer but reads its own block type, so the function
    // decides which block is built.
    if (r.fn == IsBounceButtonActive)
      got = ask(CFIsBounceButtonActive(), &CFIsBounceButtonActive::bounceButtonNode, r.fn, r.node);
    else if (r.fn == IsButtonActive)
      got = ask(CFIsButtonActive(), &CFIsButtonActive::buttonNode, r.fn, r.node);
    else if (r.fn == IsInteractiveObjectActivated)
      got = ask(CFIsInteractiveObjectActivated(), &CFIsInteractiveObjectActivated::interactiveObject, r.fn, r.node);
    else if (r.fn == IsInRangeToActivateBounceButton)
      got = ask(CFIsInRangeToActivateBounceButton(), &CFIsInRangeToActivateBounceButton::bounceButtonNode, r.fn, r.node);
    else if (r.fn == IsBounceButtonLive)
      got = ask(CFIsBounceButtonLive(), &CFIsBounceButtonLive::bounceButtonNode, r.fn, r.node);
    else
      got = ask(CFIsReactiveObjectDestroyed(), &CFIsReactiveObjectDestroyed::node, r.fn, r.node);
    EXPECT_EQ(got, r.answer);
  }
}

TEST_F(BounceButtons, TheActionsEnablePressAndReactivate) {
  int deactivations = 0;
  auto* b = Button("button", [&](CIECInteractiveBounceButton* ec) {
    ec->animatedButton = 1;
    ec->activateAnimation.attributeCRC = 0xA1;
    ec->deactivateAnimation.attributeCRC = 0xD1;
    ec->deactivateActions = Counting(&deactivations);
  });
  b->Anims()->Finish();
  CFEnableBounceButton enable;
  enable.bounceButton.nodeCrc = b->crc;
  enable.PostLoadFixup(level);
  enable.enable = 1;
  // Forgets the animations started so far, so that an empty list proves that this one call started
  // none.
  b->started.clear();
  EnableBounceButton(&enable);
  EXPECT_TRUE(b->started.empty()) << "already enabled: nothing changes";
  enable.enable = 0;
  // Disabling shows the button in its pressed pose without pressing it: the press animation plays,
  // but boActive stays 0, as the check after the refused press shows.
  EnableBounceButton(&enable);
  EXPECT_EQ(b->Anims()->Playing(), 0xA1u) << "the pressed pose";
  CFActivateBounceButton press;
  press.bounceButtonNode.nodeCrc = b->crc;
  press.PostLoadFixup(level);
  press.activate = 1;
  ActivateBounceButton(&press);
  EXPECT_FALSE(b->m_xFlags.boActive) << "a disabled button is not pressed";
  b->Anims()->Finish();
  enable.enable = 1;
  // Asks for the deactivation actions along with the enabling. They do not run inside the call but
  // in the next update, which is why the count is read after Update.
  enable.performDeactivationActions = 1;
  EnableBounceButton(&enable);
  EXPECT_EQ(b->Anims()->Playing(), 0xD1u) << "the released pose";
  b->Update();
  EXPECT_EQ(deactivations, 1);
  b->Anims()->Finish();
  // The block that was refused while the button was disabled now presses it, so the refusal came
  // from the button's state and not from the block.
  ActivateBounceButton(&press);
  EXPECT_TRUE(b->m_xFlags.boActive);
  CFReactivateInteractiveObject reactivate;
  reactivate.interactiveObject.nodeCrc = b->crc;
  reactivate.PostLoadFixup(level);
  // Releases the pressed button at once, without waiting for its reset timer; boActive is already
  // 0 with no update in between.
  ReactivateInteractiveObject(&reactivate);
  EXPECT_FALSE(b->m_xFlags.boActive);
  reactivate.interactiveObject.nodeCrc = N("nothing");
  reactivate.PostLoadFixup(level);
  ReactivateInteractiveObject(&reactivate);  // does nothing
}

}  // namespace
