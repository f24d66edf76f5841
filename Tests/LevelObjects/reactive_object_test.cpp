// The reactive and destruction objects: stages and the damage they carry over, the floating text of
// the hits left, regained hits, the end of the object a frame after its destruction, the sway, the
// destruction event run once (kept over a snapshot), the pickups it scatters, its attached effects,
// and the snapshot records with the malformed ones refused.
#include "../Fonts/fontfix.h"
#include "qexp_FloatingTextOverlay.h"
#include "FrontEnd/CMessageManager.h"
#include "FrontEnd/COverlayFloatingText.h"
#include "Game/CGameMode_World.h"
#include "LevelObjects/CPickupManager.h"
#include "LevelObjects/CPropDestructionObject.h"
#include "LevelObjects/CRefPointSpritePickup.h"
#include "bKernel/crc.h"
#include "bKernel/stringTable.h"
#include "qexp_ChainEffect.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/Runtime.h"
#include "hazard_support.h"
#include "stringTableWriter.h"

namespace {

using namespace hazardtest;

/// A reactive object that counts its CanDestroy calls.
class CountingReactive : public Scripted<CPropReactiveObject> {
 public:
  // Counts the call and does not pass it on to the base class, so the object's end has no further
  // effect in these tests.
  void CanDestroy() override { ++canDestroy; }
  int canDestroy = 0;
};

// Adds a game text table to the hazard level, which the floating hit counts take their wording
// from, along with helpers that make an object with given stages and strike it one frame at a
// time.
class ReactiveObjects : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    qftools::StringTableDesc desc;
    // The percent entry doubles its sign because the text is a print format: 88 comes out as
    // "88%". The singular has its number written in, so it takes no argument.
    const std::pair<const char*, const char16_t*> entries[] = {{"FLOATING_HIT_REMAINING_PERCENT", u"%d%%"},
                                                               {"FLOATING_HIT_REMAINING_PLURAL", u"%d HITS"},
                                                               {"FLOATING_HIT_REMAINING_SINGULAR", u"1 HIT"}};
    for (const auto& e : entries) {
      qftools::StringEntryDesc d;
      d.id = e.first;
      d.text = e.second;
      desc.entries.push_back(d);
    }
    const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    text = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("gametext", 0));
    // The image is copied to the heap and fixed up there. The fixture keeps ownership of that
    // block and frees it in TearDown.
    text->stringTablePtr = bFixupStringTable((unsigned char*)fontfix::HeapImage(image), (int)image.size());
    ASSERT_NE(text->stringTablePtr, nullptr);
    g_globalData.m_pxGameText = text;
  }
  void TearDown() override {
    // The global goes first, so nothing can reach the table through it while the level is torn
    // down. The table is freed after that, and its pointer is cleared before the resource is
    // deleted so that the destructor finds no freed block.
    g_globalData.m_pxGameText = nullptr;
    HazardTest::TearDown();
    if (text) {
      bkHeapFree(text->stringTablePtr);
      text->stringTablePtr = nullptr;
      delete text;
    }
  }
  /// The level's floating texts: a set of two.
  void Texts() {
    // Tests that read the shown text must call this before they strike. The texts are children of
    // the set, and each gets its entity class before its two fix-up passes; the message manager is
    // given the set once both are ready.
    set = AddBare(new ("File", 0, 0x1001) CFWorldNodeOverlaySet(), "Floating Hit Strings");
    for (int i = 0; i < 2; ++i) {
      COverlayFloatingText* t = AddBare(new ("File", 0, 0x1001) COverlayFloatingText(), ("hit" + std::to_string(i)).c_str(), set);
      t->InitPropertiesFromTransform();
      CECFloatingTextOverlay* c = new ("File", 0, 0x1001) CECFloatingTextOverlay();
      c->InitEntityClass();
      c->timeToDisplay = 3.0f;
      c->AddRef();
      t->entityClass = c;
      for (int pass = 0; pass <= 1; ++pass) t->PostLoadFixup(level, pass);
    }
    level->m_pxMessageManager->UseMessageOverlaySet(set);
  }
  /// A reactive object of kind T taking melee hits in stages of the counts given, settings by the
  /// caller, fixed up and past its first frame (its actor in memory).
  template <class T = CountingReactive, class EC = CIECReactiveObject, class Setup>
  T* Object(const char* name, std::initializer_list<float> stages, Setup setup) {
    // The order matters here: the settings are written before the fix-up, which works out the
    // stages and hits from them. The caller's setup follows the defaults, so it may replace even
    // the number of stages.
    T* o = Make<T, EC>(name, true);
    EC* ec = Class<EC>(o);
    ec->hitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
    ec->reactiveStages = (unsigned char)stages.size();
    int i = 0;
    for (float h : stages) ec->stageHits[i++] = h;
    setup(ec);
    FixUp(o);
    // No actor is loaded in the test, so both flags are set by hand. The update that follows then
    // takes the object to its active state, without which it would refuse hits.
    o->actorResource->clientFlags.inMemory = 1;
    o->m_boResourcesLoaded = 1;
    o->Update();
    EXPECT_EQ(o->m_eObjectState, EOBJECTSTATE_ACTIVE);
    return o;
  }
  template <class T = CountingReactive>
  T* Object(const char* name, std::initializer_list<float> stages) {
    return Object<T>(name, stages, [](CIECReactiveObject*) {});
  }
  // One strike is one frame: Hit only notes the damage and the update applies it. The hit must be
  // accepted, so this cannot be used on an object that is inactive or already ended.
  void Strike(CPropReactiveObject* o, float damage = 1.0f, float* force = nullptr) {
    EXPECT_EQ(o->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, force, nullptr, damage), 1);
    o->Update();
  }
  // Narrows the 16-bit text to plain characters, which is enough for the ASCII entries above. A
  // missing text or string gives an empty result.
  static std::string Shown(const COverlayFloatingText* t) {
    std::string out;
    for (int i = 0; t && t->strPtr && t->strPtr[i]; ++i) out += (char)t->strPtr[i];
    return out;
  }
  CFStringTableResource* text = nullptr;
  CFWorldNodeOverlaySet* set = nullptr;
};

// The stages add up to 2 + 3 + 4 = 9 hits, and the share left is cut to a whole number: 8 / 9
// shows 88 and 1 / 9 shows 11. The state moves on with the hit that empties a stage, so hit 2
// already gives the second state and hit 5 the third.
TEST_F(ReactiveObjects, NineSingleHitsBreakThreeStagesWithThePercentLeftShownAfterEach) {
  Texts();
  CountingReactive* o = Object("crate", {2.0f, 3.0f, 4.0f}, [](CIECReactiveObject* ec) {
    ec->showRemainingHits = 1;
    ec->showAsPercent = 1;
  });
  const char* percents[] = {"88%", "77%", "66%", "55%", "44%", "33%", "22%", "11%"};
  const EReactiveObjectState states[] = {EREACTIVEOBJECTSTATE_STATE1, EREACTIVEOBJECTSTATE_STATE2,
                                         EREACTIVEOBJECTSTATE_STATE2, EREACTIVEOBJECTSTATE_STATE2,
                                         EREACTIVEOBJECTSTATE_STATE3, EREACTIVEOBJECTSTATE_STATE3,
                                         EREACTIVEOBJECTSTATE_STATE3, EREACTIVEOBJECTSTATE_STATE3};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Strike(o);
    ASSERT_NE(o->m_pxMessageString, nullptr);
    EXPECT_EQ(Shown(o->m_pxMessageString), percents[i]);
    EXPECT_EQ(o->m_eCurrentState, states[i]);
    EXPECT_FALSE(o->m_uObjectFlags.m_boDestroyed);
  }
  // Kept because the object lets go of its text when it is destroyed, while the text itself still
  // has to be checked afterwards.
  COverlayFloatingText* last = o->m_pxMessageString;
  Strike(o);
  EXPECT_TRUE(o->m_uObjectFlags.m_boDestroyed);
  EXPECT_EQ(o->m_eCurrentState, EREACTIVEOBJECTSTATE_DESTRUCTION);
  EXPECT_EQ(o->m_pxMessageString, nullptr) << "the text goes with the object";
  EXPECT_EQ(last->m_unParentCRC, o->crc);
  // Destruction and the end of the object are a frame apart: the ninth hit only marks it
  // destroyed, and the next update calls CanDestroy, once.
  EXPECT_EQ(o->canDestroy, 0);
  o->Update();
  EXPECT_EQ(o->canDestroy, 1) << "the frame after, without a post-destruction animation";
  EXPECT_EQ(o->m_eCurrentState, EREACTIVEOBJECTSTATE_POST_DESTRUCTION);
  EXPECT_FALSE(o->m_uObjectFlags.boActive);
  EXPECT_EQ(o->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 1.0f), 0) << "no hits after the end";
  o->Update();
  EXPECT_EQ(o->canDestroy, 1);
}

// Damage beyond a stage goes on to the next. With stages 2, 3, 4, a damage of 4 empties the first
// and takes 2 of the second's 3, leaving 1; a damage of 6 uses 2 + 3 and takes 1 of the last 4,
// leaving 3. The text counts the hits left in the current stage and not in the whole object, so
// the first row reads "1 HIT" although the last stage is still untouched.
TEST_F(ReactiveObjects, DamageCarriesOverStagesAndTheCountTextsNameTheHitsLeftInTheStage) {
  Texts();
  const struct Row {
    const char* name;
    std::initializer_list<float> stages;
    std::vector<float> damages;
    EReactiveObjectState state;
    float stageHits;
    bool destroyed;
    const char* text;
  } rows[] = {
      {"damage 4 passes stage 1 with 2 to spare", {2.0f, 3.0f, 4.0f}, {4.0f}, EREACTIVEOBJECTSTATE_STATE2, 1.0f, false, "1 HIT"},
      {"damage 6 passes two stages", {2.0f, 3.0f, 4.0f}, {6.0f}, EREACTIVEOBJECTSTATE_STATE3, 3.0f, false, "3 HITS"},
      {"no stages: the first hit destroys", {}, {1.0f}, EREACTIVEOBJECTSTATE_DESTRUCTION, 0.0f, true, ""},
      {"a stage of 0 hits is passed over", {2.0f, 0.0f, 4.0f}, {2.0f}, EREACTIVEOBJECTSTATE_STATE3, 4.0f, false, "4 HITS"},
      {"overkill ends it", {2.0f, 3.0f}, {50.0f}, EREACTIVEOBJECTSTATE_DESTRUCTION, 0.0f, true, ""},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The objects stay in the same level for the whole loop, so each row gets a name of its own.
    CountingReactive* o = Object(("o" + std::to_string(n++)).c_str(), r.stages,
                                 [](CIECReactiveObject* ec) { ec->showRemainingHits = 1; });
    for (float d : r.damages) Strike(o, d);
    EXPECT_EQ(o->m_eCurrentState, r.state);
    EXPECT_EQ((bool)o->m_uObjectFlags.m_boDestroyed, r.destroyed);
    if (!r.destroyed) {
      EXPECT_FLOAT_EQ(o->m_fCurrentStateHits, r.stageHits);
      EXPECT_EQ(Shown(o->m_pxMessageString), r.text);
    }
  }
}

TEST_F(ReactiveObjects, OnlyItsHitTypesCountWhileActiveAndTheLastHitOfAFrameWins) {
  CountingReactive* o = Object("crate", {10.0f});
  EXPECT_EQ(o->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 5.0f), 0);
  EXPECT_EQ(o->Hit((EPSEHitType)40, player, nullptr, nullptr, 5.0f), 0) << "a hit type past the mask";
  o->Update();
  EXPECT_FLOAT_EQ(o->m_fCurrentStateHits, 10.0f);
  // Two hits in one frame do not add up: the second replaces the first, and 10 - 2 = 8 is left,
  // not 3 or 5.
  o->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 5.0f);
  o->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 2.0f);
  o->Update();
  EXPECT_FLOAT_EQ(o->m_fCurrentStateHits, 8.0f) << "only the last damage of the frame";
  o->m_uObjectFlags.boActive = 0;
  EXPECT_EQ(o->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 1.0f), 0);
}

// At half a second a frame, the period of 2 seconds is four updates. The damage of 3 uses up stage
// 1 and one hit of stage 2, leaving 2 of 3. The first period fills the stage to 3; the next steps
// back to stage 1 with 0 hits, which then grows to 1 and 2. There it stays, as there is no earlier
// stage.
TEST_F(ReactiveObjects, ALeftAloneObjectRegainsAHitEveryPeriodAndStepsBackAStageWhenFull) {
  CFSystem::deltaTSeconds = 0.5f;
  CountingReactive* o = Object("statue", {2.0f, 3.0f}, [](CIECReactiveObject* ec) {
    ec->restoresHits = 1;
    ec->timeBeforeHitRestores = 2.0f;
  });
  Strike(o, 3.0f);  // stage 2 with 2 left
  ASSERT_EQ(o->m_eCurrentState, EREACTIVEOBJECTSTATE_STATE2);
  ASSERT_FLOAT_EQ(o->m_fCurrentStateHits, 2.0f);
  // Regained hits go to the current stage only, so this total is expected to be the same after all
  // five periods.
  const float hitsLeft = o->m_fHitsLeft;
  const struct {
    EReactiveObjectState state;
    float hits;
  } afterEachPeriod[] = {{EREACTIVEOBJECTSTATE_STATE2, 3.0f},
                         {EREACTIVEOBJECTSTATE_STATE1, 0.0f},
                         {EREACTIVEOBJECTSTATE_STATE1, 1.0f},
                         {EREACTIVEOBJECTSTATE_STATE1, 2.0f},
                         {EREACTIVEOBJECTSTATE_STATE1, 2.0f}};
  for (const auto& e : afterEachPeriod) {
    const float before = o->m_fCurrentStateHits;
    for (int f = 0; f < 3; ++f) o->Update();
    EXPECT_FLOAT_EQ(o->m_fCurrentStateHits, before) << "not yet after 1.5 s";
    o->Update();
    EXPECT_EQ(o->m_eCurrentState, e.state);
    EXPECT_FLOAT_EQ(o->m_fCurrentStateHits, e.hits);
  }
  EXPECT_FLOAT_EQ(o->m_fHitsLeft, hitsLeft) << "the total left does not grow back";
}

// One hit destroys the wall and takes it out of the simulation. The copy starts out solid, so its
// flag can only come from the record, and writing the copy out again must give the same bytes.
TEST_F(ReactiveObjects, RemovedCollisionStaysRemovedOverASnapshotAndMalformedRecordsAreRefused) {
  CountingReactive* o = Object("wall", {1.0f});
  Strike(o);
  EXPECT_EQ((int)o->simObjectFlags.excludeFromSimulation, 1);
  const std::vector<char> record = Record(o);
  CountingReactive* copy = Object("copy", {1.0f});
  ASSERT_EQ((int)copy->simObjectFlags.excludeFromSimulation, 0);
  ASSERT_EQ(ReadRecord(copy, record), 1);
  EXPECT_TRUE(copy->m_uObjectFlags.m_boDestroyed);
  EXPECT_EQ((int)copy->simObjectFlags.excludeFromSimulation, 1);
  EXPECT_EQ(Record(copy), record) << "round trip";
  // A record whose fields lie after the graphic status: the stage, hits, state, object state, ...
  const size_t fields = record.size() - 16 * 4;
  // Each row spoils one thing in a good record: it either cuts bytes off the end or overwrites the
  // four-byte field at the given offset. The state is tried on both sides of its range, since all
  // bits set reads as -1 and would pass a check of the upper end alone.
  const struct {
    const char* name;
    size_t at;
    unsigned int value;
    size_t cut;
  } bad[] = {{"cut short", 0, 0, 5},
             {"stage past five", fields, 6, 0},
             {"state past the last", fields + 8, 7, 0},
             {"negative state", fields + 8, 0xFFFFFFFFu, 0},
             {"object state past the last", fields + 12, 2, 0},
             {"texture frame past its frames", fields + 13 * 4, 4, 0}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    std::vector<char> r = record;
    if (b.cut) {
      r.resize(r.size() - b.cut);
    } else {
      // Fields are stored with the high byte first, so k = 0 takes the top eight bits of the
      // value.
      for (int k = 0; k < 4; ++k) r[b.at + k] = (char)(b.value >> (24 - 8 * k));
      // A frame number is only wrong in relation to the number of frames, so the field before it
      // is set to 2 to put frame 4 out of range.
      if (b.at == fields + 13 * 4)  // two frames
        for (int k = 0; k < 4; ++k) r[fields + 12 * 4 + k] = (char)(k == 3 ? 2 : 0);
    }
    // A fresh target with 4 hits shows whether anything was taken before the bad field was found:
    // after a refusal it must still have all 4.
    CountingReactive* target = Object(("t" + std::string(b.name)).c_str(), {4.0f});
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(target, r), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CPropReactiveObject::UserFunction2"), std::string::npos);
    EXPECT_FLOAT_EQ(target->m_fCurrentStateHits, 4.0f) << "nothing taken";
  }
}

// The height of the force is dropped and the rest scaled to length 1, so (5, 3, 0) becomes a
// direction of (1, 0, 0). Each UserFunction3 call then moves the sway on by a step, with the
// factor starting from at most 0.3 and not growing again.
TEST_F(ReactiveObjects, AStruckObjectLeansAwayFromTheForceInSwingsThatShrink) {
  CountingReactive* o = Object("poster", {50.0f}, [](CIECReactiveObject* ec) {
    ec->swayOnContact = 1;
    ec->swayFactor = 0.3f;
    ec->swayTime = 0.1f;
    ec->swayTimeReduction = 0.1f;
    ec->swayMaxHits = 1;
  });
  o->m_fHorizontalBoundingRadius = 10.0f;
  float force[4] = {5.0f, 3.0f, 0.0f, 1.0f};
  Strike(o, 1.0f, force);
  EXPECT_FLOAT_EQ(o->m_vHitDirection[0], 1.0f);
  EXPECT_FLOAT_EQ(o->m_vHitDirection[1], 0.0f);
  ASSERT_TRUE(o->m_uObjectFlags.boSwaying);
  std::vector<float> leans, factors;
  // The cap of 200 steps ends the loop even if the sway does not die out; the flag check after it
  // then fails the test.
  for (int f = 0; f < 200 && o->m_uObjectFlags.boSwaying; ++f) {
    o->UserFunction3(nullptr);
    // This is the sideways part of the object's up axis: 0 when it stands straight, positive when
    // it leans along the force, negative when it has swung back past upright.
    leans.push_back(o->Anims()->instance.objectToWorld[1][0]);
    factors.push_back(o->m_fSwayBoundingFactor);
  }
  EXPECT_FALSE(o->m_uObjectFlags.boSwaying) << "the sway dies out";
  // Makes sure that there is a first lean to read and enough steps for the later checks to mean
  // something.
  ASSERT_GT(leans.size(), 10u);
  EXPECT_GT(leans[0], 0.0f) << "the first lean is along the force";
  float lowest = 0.0f;
  for (float l : leans) lowest = std::min(lowest, l);
  EXPECT_LT(lowest, 0.0f) << "and it swings back";
  for (size_t i = 1; i < factors.size(); ++i) EXPECT_LE(factors[i], factors[i - 1]);
  EXPECT_LT(factors[factors.size() / 2], 0.3f);
}

TEST_F(ReactiveObjects, OutOfRangeStagesAndAZeroSwayCountAreTakenSafelyWithAWarning) {
  // Both warnings are written while the objects are being made, so the capture has to surround
  // both calls.
  testing::internal::CaptureStderr();
  // The setup runs after the helper has counted five stages, so 9 is what the fix-up sees. It is
  // brought down to 5, giving 5 x 1 = 5 hits in all, and the fifth strike destroys the object.
  CountingReactive* many = Object("many", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, [](CIECReactiveObject* ec) { ec->reactiveStages = 9; });
  CountingReactive* still = Object("still", {5.0f}, [](CIECReactiveObject* ec) {
    ec->swayOnContact = 1;
    ec->swayMaxHits = 0;
  });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("asks for 9 stages"), std::string::npos) << log;
  EXPECT_NE(log.find("swayMaxHits 0"), std::string::npos) << log;
  EXPECT_EQ(many->m_unReactiveStages, 5u);
  EXPECT_FLOAT_EQ(many->m_fMaxHits, 5.0f);
  for (int i = 0; i < 5; ++i) Strike(many);
  EXPECT_TRUE(many->m_uObjectFlags.m_boDestroyed) << "on the fifth stage";
  float force[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  Strike(still, 1.0f, force);
  EXPECT_FALSE(still->m_uObjectFlags.boSwaying);
  // Besides showing that there is no sway, this exact comparison would fail on a NaN, which equals
  // nothing.
  EXPECT_EQ(still->m_fSwayPower, 0.0f);
}

// --- Destruction objects -------------------------------------------------------------------------

class DestructionObjects : public ReactiveObjects {
 protected:
  // A building has a single stage of one hit, so one Strike destroys it. It uses the real
  // CanDestroy and not the counting one, as the destruction event depends on it.
  template <class Setup>
  Scripted<CPropDestructionObject>* Building(const char* name, Setup setup) {
    return Object<Scripted<CPropDestructionObject>, CIECPropDestructableObject>(name, {1.0f}, setup);
  }
  /// Breaks it and plays its destruction animation out.
  void Break(Scripted<CPropDestructionObject>* o) {
    // Takes three updates in order: the one inside Strike destroys the object, the next calls
    // CanDestroy, and the last finds the animation finished and runs the event. Finishing the
    // animation any earlier would not help, as the destruction animation has not begun by then.
    Strike(o);
    o->Update();  // the frame after: CanDestroy
    o->Anims()->Finish();
    o->Update();  // the event
  }
};

// In both passes the event waits for the animation. After it, a building with a destroyed mesh
// stays visible and enabled as a wreck, while one without is hidden and switched off.
TEST_F(DestructionObjects, ADestroyedMeshStaysAndWithoutOneTheObjectGoesOnceItsAnimationEnds) {
  for (int mesh = 0; mesh < 2; ++mesh) {
    SCOPED_TRACE(mesh);
    auto* o = Building(mesh ? "withmesh" : "plain", [&](CIECPropDestructableObject* ec) {
      ec->destroyAnim.attributeCRC = 0x1234;
      if (mesh) ec->destroyMesh.resourceCrc = 0x5678;
    });
    o->actorResource->clientFlags.inMemory = 0;  // no mesh swap on the test's actor
    Strike(o);
    o->Update();
    EXPECT_EQ(o->m_boCanDestroy, 1);
    o->Update();
    EXPECT_EQ(o->m_boDestroyComplete, 0) << "the destruction animation still plays";
    EXPECT_EQ(o->nodeFlags.visible, 1u);
    o->Anims()->Finish();
    o->Update();
    EXPECT_EQ(o->m_boDestroyComplete, 1);
    EXPECT_EQ(o->nodeFlags.visible, mesh ? 1u : 0u);
    EXPECT_EQ(o->nodeFlags.enabled, mesh ? 1u : 0u);
  }
}

// The event throws 5 of the pool's 8 pickups. Neither further updates nor an object restored from
// a finished record may throw more, while a record saved before the event still owes its own.
TEST_F(DestructionObjects, ACrateScattersItsPickupsOnceAndNeverAgainAfterARestore) {
  // Registers the class only when the lookup finds none, so running the test again in the same
  // process does not register it twice.
  if (!frFindNodeFactory(bkStringCRC("CRefPointSpritePickup", 0)))
    frRegisterNodeFactory("CRefPointSpritePickup",
                          []() -> CFWorldNode* { return new ("File", 0, 0x1001) CRefPointSpritePickup(); });
  CRefPointSpritePickup* t = AddBare(new ("File", 0, 0x1001) CRefPointSpritePickup(), "pool");
  CIECSpritePickup* c = new ("File", 0, 0x1001) CIECSpritePickup();
  c->pickupPSD.type = EPSEPICKUP_TYPE_GENERAL_PICKUP;
  c->pickupPSD.spawnablePickup = 1;
  c->pickupPSD.spawnableAmount = 8;
  t->entityClass = c;
  t->nodeFlags.visible = t->nodeFlags.enabled = 1;
  FixUp(t);
  // The class CRC has to match the name registered above, so that the factory can be found from
  // this node.
  t->nodeClassNameCrc = bkStringCRC("CRefPointSpritePickup", 0);
  CPickupManager* pickups = g_globalData.m_pxPickupManager;
  pickups->m_anMaxSpawningPickupsOfType[0] = 8;
  // The template must be fixed up and the limit set before this call, as it fills the pool from
  // them. Afterwards free and active pickups together make 8.
  pickups->PostScriptParse();
  auto* o = Building("crate", [](CIECPropDestructableObject* ec) {
    ec->spawnsPickups = 1;
    ec->spawnAmount = 5;
    ec->spawnPickupType = EPSEPICKUP_TYPE_GENERAL_PICKUP;
  });
  Place(o, 100.0f, 0.0f, 0.0f);
  Break(o);
  ASSERT_EQ(o->m_boDestroyComplete, 1);
  ASSERT_NE(pickups->m_apxSpawningPickupsPalette[0], nullptr);
  ASSERT_EQ(pickups->m_axFreeSpawningPickups[0].GetNumEntries() + pickups->m_axActiveSpawningPickups[0].GetNumEntries(), 8);
  ASSERT_EQ(pickups->m_nSpawningPickupTypes, 1);
  EXPECT_EQ(pickups->m_axActiveSpawningPickups[0].GetNumEntries(), 5);
  // The list hands out its own entry type, so the cast goes by way of CPickup to reach the sprite
  // pickup.
  auto* thrown = static_cast<CRefPointSpritePickup*>(static_cast<CPickup*>(pickups->m_axActiveSpawningPickups[0].GetFirst()));
  EXPECT_FLOAT_EQ(thrown->m_vPositionLastUpdate[0], 100.0f);
  EXPECT_FLOAT_EQ(thrown->m_vPositionLastUpdate[1], 60.0f) << "at the spawn offset above the crate";
  const std::vector<char> record = Record(o);
  for (int i = 0; i < 5; ++i) o->Update();
  EXPECT_EQ(pickups->m_axActiveSpawningPickups[0].GetNumEntries(), 5) << "once";
  auto* restored = Building("restored", [](CIECPropDestructableObject* ec) {
    ec->spawnsPickups = 1;
    ec->spawnAmount = 5;
  });
  ASSERT_EQ(ReadRecord(restored, record), 1);
  EXPECT_EQ(restored->m_boDestroyComplete, 1);
  for (int i = 0; i < 5; ++i) restored->Update();
  EXPECT_EQ(pickups->m_axActiveSpawningPickups[0].GetNumEntries(), 5) << "not again after the restore";
  // A record with only CanDestroy set runs the event on its first update.
  std::vector<char> pending = record;
  // The record ends with the destroy-complete flag, low byte last, so clearing the final byte
  // turns its 1 into 0 and leaves CanDestroy set.
  pending[pending.size() - 1] = 0;
  auto* late = Building("late", [](CIECPropDestructableObject* ec) {
    ec->spawnsPickups = 1;
    ec->spawnAmount = 2;
  });
  ASSERT_EQ(ReadRecord(late, pending), 1);
  late->Update();
  EXPECT_EQ(late->m_boDestroyComplete, 1);
  // The 5 thrown by the first crate are still out, and the late one adds its 2, which fits in the
  // pool of 8.
  EXPECT_EQ(pickups->m_axActiveSpawningPickups[0].GetNumEntries(), 7);
}

// The sound belongs to the event and not to the hit: it must wait through the two updates in which
// the animation plays, and come once when it has finished.
TEST_F(DestructionObjects, TheDestructionSoundPlaysOnceAtTheEventAndNotAfterARestore) {
  auto* sounds = new ("File", 0, 0x1001) PositionalSoundRequests(level);
  const unsigned int crash = 0xC4A5u;
  auto* o = Building("shed", [&](CIECPropDestructableObject* ec) {
    ec->destructionSound.attributeCRC = crash;
    ec->destroyAnim.attributeCRC = 0x1234;
  });
  Strike(o);
  o->Update();
  o->Update();
  EXPECT_EQ(sounds->Count(crash), 0) << "not while the destruction animation plays";
  o->Anims()->Finish();
  o->Update();
  ASSERT_EQ(o->m_boDestroyComplete, 1);
  EXPECT_EQ(sounds->Count(crash), 1);
  for (int i = 0; i < 5; ++i) o->Update();
  EXPECT_EQ(sounds->Count(crash), 1) << "once";
  const std::vector<char> record = Record(o);
  auto* restored = Building("restored", [&](CIECPropDestructableObject* ec) { ec->destructionSound.attributeCRC = crash; });
  ASSERT_EQ(ReadRecord(restored, record), 1);
  for (int i = 0; i < 5; ++i) restored->Update();
  // The requests were not cleared, so the 1 is still the first shed's sound and the restored one
  // has added nothing.
  EXPECT_EQ(sounds->Count(crash), 1) << "a restored wreck stays quiet";
  delete sounds;
}

// The event treats attached effects by their state: a hidden one is started, a visible one is told
// to shut down, and a chain effect is left running. The fire stays visible because shutting down
// lets it burn out first.
TEST_F(DestructionObjects, AttachedSmokeStartsFireGoesOutAndAChainEffectKeepsRunning) {
  auto* o = Building("hut", [](CIECPropDestructableObject*) {});
  const struct {
    const char* name;
    bool visible;
    int classId;
    bool shuttingDown;
  } rows[] = {{"smoke", false, 0, false}, {"fire", true, 0, true}, {"chain", true, EFENTITYCLASSID_CHAIN_EFFECT, false}};
  std::vector<CFWorldNodeEffect*> effects;
  for (const auto& r : rows) {
    CFWorldNodeEffect* e = AddBare(new ("File", 0, 0x1001) CFWorldNodeEffect(), r.name);
    // An entity class of the chain kind is what sets that effect apart; the other two have none.
    if (r.classId) e->entityClass = new ("File", 0, 0x1001) CIECChainEffect();
    e->nodeFlags.visible = r.visible;
    e->nodeFlags.enabled = 1;
    // The effects must be attached before the break, since the event acts on what is attached at
    // that moment.
    e->MakeAttachment(o, 0, 0, nullptr);
    effects.push_back(e);
  }
  Break(o);
  ASSERT_EQ(o->m_boDestroyComplete, 1);
  for (size_t i = 0; i < effects.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ((bool)effects[i]->nodeFlags.visible, true) << "started, or still burning down";
    EXPECT_EQ((bool)effects[i]->Flag(FEFFECTFLAG_SHUTTINGDOWN), rows[i].shuttingDown);
  }
}

}  // namespace
