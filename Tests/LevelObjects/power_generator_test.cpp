// The power generators and the blowable object: power at the maximum, the reductions, the windmill's
// spin from puffs, the hit charger's charge, the blowable object's power from blows and its direction,
// the spin sound's pitch, the hurt on contact, and the records.
#include "LevelObjects/CPropBlowableObject.h"
#include "LevelObjects/CPropPowerGenerator.h"
#include "LevelObjects/SpinSound.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "interactive_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace interactivetest;

class PowerGenerators : public InteractiveTest {
 protected:
  // Makes a generator of kind T that holds at most 10 units of power and loses none by itself. The
  // caller's settings go in after these defaults and before Object fixes the object up, so a test
  // may replace either default, as the zero maximum further down does, and the fix-up still sees
  // its values.
  template <class T, class EC, class Setup>
  Scripted<T>* Generator(const char* name, Setup setup) {
    return Object<T, EC>(name, [&](EC* ec) {
      ec->maxPowerGeneration = 10.0f;
      ec->powerReductionType = EPSEVALUE_REDUCTION_TYPE_NONE;
      setup(ec);
    });
  }
};

// Two operations of 1 at a ratio of 5 give 2 x 1 x 5 = 10, exactly the maximum. One check reaches
// the end and the next frame's check leaves it. The second round goes the same way, except that
// the actions do not run again.
TEST_F(PowerGenerators, WithoutHoldingTheMaximumPowerFallsToZeroAndTheEndLastsOneFrameWhileTheActionsRunOnce) {
  int actions = 0;
  auto* g = Generator<CPropPowerGenerator, CIECPowerGenerator>("generator", [&](CIECPowerGenerator* ec) {
    ec->maxPowerActions = Counting(&actions);
    ec->operationToPowerRatio = 5.0f;
  });
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    g->OperateEx(1.0f);
    g->OperateEx(1.0f);
    EXPECT_FLOAT_EQ(g->m_fPowerGenerated, 10.0f);
    // The static holds the share of the maximum and not the units: 10 / 10 = 1.
    EXPECT_FLOAT_EQ(CPropPowerGenerator::ms_fPowerGenerated, 1.0f);
    // This flag limits CheckObjectsStatus to one pass a frame. Clearing it by hand stands for a
    // new frame; the second call below, made without clearing it, leaves the end state as it was.
    g->m_boCheckedPowerThisFrame = 0;
    g->CheckObjectsStatus();
    EXPECT_EQ(g->m_boAtEnd, 1);
    EXPECT_FLOAT_EQ(g->m_fPowerGenerated, 0.0f) << "dropped in the same check";
    g->CheckObjectsStatus();
    EXPECT_EQ(g->m_boAtEnd, 1) << "one check a frame";
    g->m_boCheckedPowerThisFrame = 0;
    g->CheckObjectsStatus();
    EXPECT_EQ(g->m_boAtEnd, 0) << "the next frame";
    // The counter is not reset between the rounds, so a second run of the list would show as 2 in
    // the second round.
    EXPECT_EQ(actions, 1) << "the first time only";
  }
}

// At half a second a frame and a rate of 2, one update takes a generator or a windmill from 8 to 8
// - 2 = 6, while a charger loses 2 x 0.5 = 1 and ends at 7. A frame time of 1 would make the two
// rules look the same.
TEST_F(PowerGenerators, GradualReductionIsPerUpdateForGeneratorsAndWindmillsAndPerSecondForChargers) {
  CFSystem::deltaTSeconds = 0.5f;
  auto* g = Generator<CPropPowerGenerator, CIECPowerGenerator>("generator", [](CIECPowerGenerator* ec) {
    ec->powerReductionType = EPSEVALUE_REDUCTION_TYPE_GRADUAL;
    ec->reductionRate = 2.0f;
  });
  auto* w = Generator<CPropWindmill, CIECWindmill>("windmill", [](CIECWindmill* ec) {
    ec->powerReductionType = EPSEVALUE_REDUCTION_TYPE_GRADUAL;
    ec->reductionRate = 2.0f;
  });
  auto* c = Generator<CPropHitCharger, CIECHitCharger>("charger", [](CIECHitCharger* ec) {
    ec->powerReductionType = EPSEVALUE_REDUCTION_TYPE_GRADUAL;
    ec->reductionRate = 2.0f;
  });
  const struct {
    CPropPowerGenerator* generator;
    float after;
  } rows[] = {{g, 6.0f}, {w, 6.0f}, {c, 7.0f}};
  for (const auto& r : rows) {
    r.generator->m_fPowerGenerated = 8.0f;
    r.generator->Update();
    EXPECT_FLOAT_EQ(r.generator->m_fPowerGenerated, r.after) << r.generator->crc;
  }
  // Snap needs no rate: a single update drops the whole 8 to 0.
  auto* snap = Generator<CPropPowerGenerator, CIECPowerGenerator>(
      "snap", [](CIECPowerGenerator* ec) { ec->powerReductionType = EPSEVALUE_REDUCTION_TYPE_SNAP; });
  snap->m_fPowerGenerated = 8.0f;
  snap->Update();
  EXPECT_EQ(snap->m_fPowerGenerated, 0.0f);
}

// A still windmill has no speed to multiply, so the first puff gives it a start of 0.001. The
// second multiplies that by force and ratio: 0.001 x 300 x 0.01 = 0.003. This is still under 0.01,
// so the update that follows no puff stops the windmill outright.
TEST_F(PowerGenerators, APuffOnAStillWindmillStartsItSlowlyAndWithoutAnotherItStops) {
  auto* w = Generator<CPropWindmill, CIECWindmill>("windmill", [](CIECWindmill* ec) {
    ec->operatorAction = EPSEOPERATOR_ACTION_BLOW;
    ec->dropOffRatio = 0.5f;
    ec->inputForceToSpeedRatio = 0.01f;
    ec->maxRotationSpeed = 0.5f;
    // The speed is capped at 0.5, so this threshold of 10 stays out of reach.
    ec->spinSpeedBeforeOperation = 10.0f;  // it never operates itself here
  });
  float puff[4] = {0.0f, 0.0f, 300.0f, 1.0f};
  w->Hit(EPSEHIT_TYPE_PLAYER_PUFF, player, puff, nullptr, 1.0f);
  EXPECT_FLOAT_EQ(w->m_fRotationSpeed, 0.001f);
  w->Hit(EPSEHIT_TYPE_PLAYER_PUFF, player, puff, nullptr, 1.0f);
  EXPECT_FLOAT_EQ(w->m_fRotationSpeed, 0.003f) << "times force x ratio";
  w->Update();
  // Index 3 is the quaternion's w, which is 1 when there is no rotation.
  EXPECT_NE(w->nextTransform->orientation[3], 1.0f) << "it turned";
  w->Update();
  EXPECT_EQ(w->m_fRotationSpeed, 0.0f) << "below 0.01 without a puff";
  // The force is the same as the puffs', so the hit type alone makes the difference.
  w->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, puff, nullptr, 1.0f);
  EXPECT_EQ(w->m_fRotationSpeed, 0.0f) << "only puffs spin it";
}

// The charge is damage times ratio, 3 x 2 = 6 a hit. The first melee hit gives 6; the second would
// make 12 and is held at the maximum of 10. The hits carry no force, as the charge does not depend
// on one.
TEST_F(PowerGenerators, AChargerTakesOnlyItsHitsByDamageAndARestoredFullChargerStaysQuiet) {
  int actions = 0;
  auto* c = Generator<CPropHitCharger, CIECHitCharger>("charger", [&](CIECHitCharger* ec) {
    ec->operatorAction = EPSEOPERATOR_ACTION_HIT;
    ec->hitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
    ec->operationToPowerRatio = 2.0f;
    // Holding keeps the charger at 10 after the second hit, so the third one meets a full charger
    // and must not run the actions again.
    ec->holdWhenAtMax = 1;
    ec->maxPowerActions = Counting(&actions);
  });
  c->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 3.0f);
  EXPECT_EQ(c->m_fPowerGenerated, 0.0f);
  c->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 3.0f);
  EXPECT_FLOAT_EQ(c->m_fPowerGenerated, 6.0f);
  c->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 3.0f);
  EXPECT_FLOAT_EQ(c->m_fPowerGenerated, 10.0f);
  EXPECT_EQ(c->m_boFullyCharged, 1);
  EXPECT_EQ(actions, 1);
  c->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 3.0f);
  EXPECT_EQ(actions, 1) << "latched";
  const std::vector<char> record = Record(c);
  // The copy has no hit settings or actions of its own, so both flags checked below can come from
  // the record alone.
  auto* restored = Generator<CPropHitCharger, CIECHitCharger>("restored", [](CIECHitCharger*) {});
  ASSERT_EQ(ReadRecord(restored, record), 1);
  EXPECT_EQ(restored->m_boFullyCharged, 1);
  EXPECT_EQ(restored->m_boAllreadyCharged, 1) << "so its charged sound does not play again";
  // The hit type matches this time, so it is the operator action that turns the hit away.
  auto* other = Generator<CPropHitCharger, CIECHitCharger>("other", [](CIECHitCharger* ec) {
    ec->operatorAction = EPSEOPERATOR_ACTION_BLOW;
    ec->hitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
  });
  other->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 3.0f);
  EXPECT_EQ(other->m_fPowerGenerated, 0.0f) << "not a hit charger by its action";
}

// The first hit makes 6 of 10, which is charging but not full, and the second reaches the maximum.
// Both chargers share one setup, so the restored one has the charged sound set and its silence
// comes from the record.
TEST_F(PowerGenerators, AChargerSoundsItsChargeWhileHitAndItsFullChargeUnlessRestoredFull) {
  auto* sounds = new ("File", 0, 0x1001) PositionalSoundRequests(level);
  const unsigned int charging = 0xC1u, charged = 0xC2u;
  auto setup = [&](CIECHitCharger* ec) {
    ec->operatorAction = EPSEOPERATOR_ACTION_HIT;
    ec->hitType.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_MELEE);
    ec->operationToPowerRatio = 2.0f;
    ec->holdWhenAtMax = 1;
    ec->chargeUpSfx.attributeCRC = charging;
    ec->chargedSfx.attributeCRC = charged;
  };
  auto* c = Generator<CPropHitCharger, CIECHitCharger>("charger", setup);
  c->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 3.0f);
  c->Update();
  EXPECT_GE(sounds->Count(charging), 1) << "charging while hit";
  EXPECT_EQ(sounds->Count(charged), 0);
  c->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 3.0f);
  ASSERT_EQ(c->m_boFullyCharged, 1);
  c->Update();
  EXPECT_GE(sounds->Count(charged), 1) << "fully charged";
  const std::vector<char> record = Record(c);
  auto* restored = Generator<CPropHitCharger, CIECHitCharger>("restored", setup);
  ASSERT_EQ(ReadRecord(restored, record), 1);
  // Forgets the first charger's requests, so the count below belongs to the restored one.
  sounds->requests.clear();
  for (int i = 0; i < 5; ++i) restored->Update();
  EXPECT_EQ(sounds->Count(charged), 0) << "a charger restored full plays no charged sound";
  delete sounds;
}

TEST_F(PowerGenerators, AGeneratorWithoutAMaximumReadsFullAndItsRecordsRoundTrip) {
  auto* g = Generator<CPropPowerGenerator, CIECPowerGenerator>("empty", [](CIECPowerGenerator* ec) { ec->maxPowerGeneration = 0.0f; });
  // A value other than 1 goes in first, so the check shows that the call wrote the share and did
  // not merely leave it.
  CPropPowerGenerator::ms_fPowerGenerated = 0.5f;
  g->InitialisePowerGenerated();
  EXPECT_EQ(CPropPowerGenerator::ms_fPowerGenerated, 1.0f) << "no division by a zero maximum";
  auto* w = Generator<CPropWindmill, CIECWindmill>("windmill", [](CIECWindmill*) {});
  w->m_fPowerGenerated = 4.0f;
  w->m_fRotationSpeed = 0.25f;
  w->m_nActivated = 1;
  const std::vector<char> record = Record(w);
  auto* copy = Generator<CPropWindmill, CIECWindmill>("copy", [](CIECWindmill*) {});
  ASSERT_EQ(ReadRecord(copy, record), 1);
  EXPECT_FLOAT_EQ(copy->m_fPowerGenerated, 4.0f);
  EXPECT_FLOAT_EQ(copy->m_fRotationSpeed, 0.25f);
  EXPECT_EQ(copy->m_nActivated, 1);
  std::vector<char> cut = record;
  // The record now ends four bytes early. The read has to fail without leaving part of it behind:
  // the target's power stays 0 and does not become the record's 4.
  cut.resize(cut.size() - 4);
  auto* target = Generator<CPropWindmill, CIECWindmill>("target", [](CIECWindmill*) {});
  // The capture has to start before the read, since the error is written during it.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRecord(target, cut), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CPropWindmill::UserFunction2"), std::string::npos);
  EXPECT_EQ(target->m_fPowerGenerated, 0.0f);
}

// --- The blowable object -------------------------------------------------------------------------

class Blowables : public InteractiveTest {
 protected:
  // Makes a fan that can be blown from the start. A puff adds its force times 0.5, a projectile
  // fills the fan to 100 at once, and an update without a blow takes 1 off. The caller's settings
  // go in last and may replace these.
  template <class Setup>
  Scripted<CPropBlowableObject>* Fan(const char* name, Setup setup) {
    return Object<CPropBlowableObject, CIECBlowableObject>(name, [&](CIECBlowableObject* ec) {
      ec->triggerType = EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE;
      ec->generatePowerHits.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_PUFF);
      ec->generateFullPowerHits.allBits = HitFlag(EPSEHIT_TYPE_PLAYER_PROJECTILE);
      ec->forceToPowerRatio = 0.5f;
      ec->maxPowerGeneration = 100.0f;
      ec->powerReductionType = EPSEVALUE_REDUCTION_TYPE_GRADUAL;
      ec->reductionRate = 1.0f;
      setup(ec);
    });
  }
};

// A puff of force 40 adds 40 x 0.5 = 20. The update right after it takes nothing, and the two
// after that take 1 each, leaving 18.
TEST_F(Blowables, BlowsAddPowerByForceFullHitsFillAndAnUnblownFanLosesItsRatePerFrame) {
  auto* f = Fan("fan", [](CIECBlowableObject* ec) {
    ec->hasBlowingCamera = 1;
    ec->stickToCameraTime = 0.5f;
  });
  float blow[4] = {0.0f, 0.0f, 40.0f, 1.0f};
  f->Hit(EPSEHIT_TYPE_PLAYER_PUFF, player, blow, nullptr, 1.0f);
  EXPECT_FLOAT_EQ(f->m_fPowerGenerated, 20.0f);
  EXPECT_FLOAT_EQ(f->m_fUseBlowCameraTime, 0.5f);
  f->Update();
  EXPECT_FLOAT_EQ(f->m_fPowerGenerated, 20.0f) << "blown this frame: no decay";
  f->Update();
  f->Update();
  EXPECT_FLOAT_EQ(f->m_fPowerGenerated, 18.0f) << "1 a frame";
  auto* g = Fan("full", [](CIECBlowableObject* ec) { ec->hasBlowingCamera = 1; });
  // By the ratio this force would add only 20, so reaching 100 shows that the projectile fills the
  // fan whatever its force.
  g->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, blow, nullptr, 1.0f);
  EXPECT_FLOAT_EQ(g->m_fPowerGenerated, 100.0f);
  EXPECT_EQ(g->m_fUseBlowCameraTime, 0.0f) << "a full-power hit starts no blowing camera";
  EXPECT_EQ(g->m_boBlown, 0);
  g->Update();
  EXPECT_TRUE(g->m_xFlags.boActive) << "activated at the maximum";
  g->Hit(EPSEHIT_TYPE_PLAYER_PUFF, player, blow, nullptr, 1.0f);
  EXPECT_EQ(g->m_boBlown, 0) << "no hits while active";
}

// One pass blows the fan from the back and one from the front. In each pass the list of that side
// must run once and the opposite side's not at all, both at the maximum and on the reset.
TEST_F(Blowables, ATwoWayFanRunsTheActionsOfTheSideItWasBlownFrom) {
  for (int fromFront = 0; fromFront < 2; ++fromFront) {
    SCOPED_TRACE(fromFront);
    int front = 0, back = 0, frontReset = 0, backReset = 0;
    auto* f = Fan(fromFront ? "front" : "back", [&](CIECBlowableObject* ec) {
      ec->twoDirectional = 1;
      ec->maxPowerActionsFromFront = Counting(&front);
      ec->maxPowerActionsFromBack = Counting(&back);
      ec->resetActionsFromFront = Counting(&frontReset);
      ec->resetActionsFromBack = Counting(&backReset);
    });
    // The blow is built from the fan's own facing, so the test does not depend on how the fixture
    // turns it. A force of 400 at 0.5 is worth 200, more than enough to reach the maximum of 100
    // in one puff.
    float facing[4];
    bmVanillaQuatToForwardVector(facing, f->transform->orientation);
    const float sign = fromFront ? -1.0f : 1.0f;  // against the facing is from the front
    float blow[4] = {sign * facing[0] * 400.0f, 0.0f, sign * facing[2] * 400.0f, 1.0f};
    f->Hit(EPSEHIT_TYPE_PLAYER_PUFF, player, blow, nullptr, 1.0f);
    ASSERT_FLOAT_EQ(f->m_fPowerGenerated, 100.0f);
    f->Update();
    ASSERT_TRUE(f->m_xFlags.boActive);
    // Reactivate comes after the fan has gone active, and it is what sets off the reset actions of
    // the remembered side.
    f->Reactivate();
    EXPECT_EQ(front, fromFront);
    EXPECT_EQ(back, 1 - fromFront);
    EXPECT_EQ(frontReset, fromFront);
    EXPECT_EQ(backReset, 1 - fromFront);
  }
}

TEST_F(Blowables, TheSpinSoundIsAtItsPitchAtTheMatchingSpeedAndAnOctaveUpAtTwice) {
  const struct {
    float speed;
    float semitones;
    int volume;
  } rows[] = {{0.2f, 0.0f, 255}, {0.4f, 12.0f, 255}, {0.1f, -6.0f, 127}, {1.0f, 18.0f, 255}, {0.0f, -12.0f, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.speed);
    EXPECT_NEAR(SpinSoundSemitones(r.speed, 0.2f, -18.0f, 18.0f), r.semitones, 1e-4f);
    EXPECT_EQ(SpinSoundVolume(r.speed, 0.2f), r.volume);
  }
}

TEST_F(Blowables, AHazardousFanHurtsThePlayerOnlyWhileInactive) {
  auto* f = Fan("fan", [](CIECBlowableObject* ec) { ec->hazardousOnContact = 1; });
  ASSERT_EQ(f->body->contactCallback, &CPropBlowableObject::ContactCallback);
  Place(player, 0.0f, 0.0f, 50.0f);
  _TBBody playerBody = {};
  // The callback finds the object it touched through the body's node pointer, so the rest of the
  // body can stay zeroed.
  playerBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(player);
  auto hits = [] {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    for (const std::string& call : g_scriptCallLog.calls) n += call.rfind("CPropMainCharacter::Hit(", 0) == 0;
    return n;
  };
  g_scriptCallLog.Clear();
  EXPECT_EQ(CPropBlowableObject::ContactCallback(nullptr, f->body, &playerBody, nullptr, 0), 1);
  ASSERT_EQ(hits(), 1) << "hurt while inactive";
  // The player stands along z, and the logged force of 100 points the same way. The assertion
  // before this makes sure that there is a first call to read.
  EXPECT_NE(g_scriptCallLog.calls[0].find(", 0 0 100,"), std::string::npos) << g_scriptCallLog.calls[0];
  f->Activate(1);
  EXPECT_EQ(CPropBlowableObject::ContactCallback(nullptr, f->body, &playerBody, nullptr, 0), 1);
  EXPECT_EQ(hits(), 1) << "not while active";
}

}  // namespace
