// The roof-top level's satellite dishes: rising (knocking away a player inside), staying up for their
// time unless a reflected beam holds them, going down, being destroyed into a smoking wreck, and the
// dish's snapshot record.
#include "rooftop_support.h"

using namespace enemytest;

namespace {

// Drives a dish through its states by hand: a test sets a state and the fields that matter, calls
// Update, then reads the dish, the boss and the shared call log. The boss's pointer to its active
// dish is the link between them: rising sets it, going down or being destroyed clears it. The
// record test uses no boss and checks that a refused record leaves a dish untouched.
class RoofTopDish : public RoofTopTest {
 protected:
  // The radius has to be set before the one Update, which takes the dish from RISE_INIT to RISE
  // and tests the player's distance on the way.
  Dish* Raised(const char* name, Boss* boss) {
    Dish* d = MakeDish(name, boss, ESATELLITESTATE_RISE_INIT);
    d->boundingRadius = 100.0f;
    d->Update();
    return d;
  }
};

TEST_F(RoofTopDish, ARisingDishBecomesTheBossesActiveOneAndKnocksAPlayerInsideItAway) {
  Boss* b = MakeBoss();
  Place(player, 60.0f, 0.0f, 80.0f);  // 100 away: inside
  Dish* d = Raised("dish", b);
  EXPECT_EQ(d->m_eState, ESATELLITESTATE_RISE);
  EXPECT_EQ(b->m_pxCurrentlyActiveSatellite, d);
  EXPECT_EQ(d->LastAnim(), C("open"));
  // The impact has length 700: the player's offset (60, 80) over its distance 100 is (0.6, 0.8),
  // and times -700 that gives -420 and -560.
  EXPECT_EQ(Count("CPropMainCharacter::Hit(" + Hex(gametest::N("player")) + ", 14, " + Hex(gametest::N("dish")) +
                  ", -420 0 -560, impact, 1)"),
            1);
  EXPECT_TRUE(d->simObjectFlags.excludeFromSimulation) << "no collision while the player is inside";

  Place(player, 300.0f, 0.0f, 0.0f);
  Dish* clear = Raised("clear", b);
  // The log is not cleared between the two dishes, so the one hit counted is still the first
  // dish's.
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_GENERAL), 1) << "no knock from outside";
  EXPECT_FALSE(clear->simObjectFlags.excludeFromSimulation);
}

TEST_F(RoofTopDish, ADishGoesDownWhenItsTimeIsUpUnlessItIsReflectingTheBeam) {
  Boss* b = MakeBoss();
  for (int reflecting = 0; reflecting < 2; ++reflecting) {
    Dish* d = Raised(reflecting ? "reflecting" : "plain", b);
    d->m_vPoint[1] = 50.0f;
    d->m_boBeingDestroyed = reflecting;
    static_cast<CECRoofTopSatellite*>(d->entityClass)->duration = 1.0f;
    CFSystem::deltaTSeconds = 0.25f;
    // Six updates of 0.25 s make 1.5 s, past the duration of 1 s with frames to spare for closing.
    // The plain dish ends 300 lower, from 50 to -250.
    for (int i = 0; i < 6; ++i) d->Update();
    if (reflecting) {
      EXPECT_EQ(d->m_eState, ESATELLITESTATE_RISE) << "held up past its time";
      EXPECT_EQ(b->m_pxCurrentlyActiveSatellite, d);
      continue;
    }
    EXPECT_EQ(d->m_eState, ESATELLITESTATE_NONE) << "down, then resting";
    EXPECT_FLOAT_EQ(d->m_vPoint[1], -250.0f);
    EXPECT_EQ(b->m_pxCurrentlyActiveSatellite, nullptr);
    EXPECT_EQ(d->anims[d->anims.size() - 2], C("close"));
    EXPECT_EQ(d->LastAnim(), C("closedbreathe"));
  }
}

TEST_F(RoofTopDish, ADestroyedDishBecomesASmokingWreckForTenSeconds) {
  Boss* b = MakeBoss();
  Dish* d = Raised("dish", b);
  gametest::RecordingEffect* smoke = Add(new ("File", 0, 0x1001) gametest::RecordingEffect(), "smoke");
  d->m_pxSmokeEffect = smoke;
  d->m_boBeingDestroyed = 1;
  d->m_eState = ESATELLITESTATE_DESTROY_INIT;
  d->Update();
  EXPECT_EQ(d->m_eState, ESATELLITESTATE_DESTROY);
  EXPECT_EQ(b->m_pxCurrentlyActiveSatellite, nullptr);
  d->Update();
  EXPECT_EQ(d->m_eState, ESATELLITESTATE_DESTROYED);
  EXPECT_EQ(d->m_boBeingDestroyed, 0);
  EXPECT_EQ(d->m_boSmoking, 1);
  EXPECT_EQ(Count("start(" + Hex(gametest::N("smoke")) + ")"), 1);
  CFSystem::deltaTSeconds = 0.5f;
  // 19 updates of 0.5 s make 9.5 s, so the smoke must still be there; the 20th reaches 10 s.
  for (int i = 0; i < 19; ++i) d->Update();
  EXPECT_EQ(d->m_boSmoking, 1);
  d->Update();
  EXPECT_EQ(d->m_boSmoking, 0) << "out after 10 s";
  EXPECT_TRUE(d->simObjectFlags.excludeFromSimulation);
}

TEST_F(RoofTopDish, TheRecordReadsBackAndBadRecordsAreRefusedWithALog) {
  Dish* d = MakeDish("dish", nullptr, ESATELLITESTATE_DESTROYED);
  d->m_vPoint[1] = -300.0f, d->m_fTimer = 2.5f, d->m_boHasFiredOnce = 1, d->m_ePrevState = ESATELLITESTATE_RISE;
  const std::vector<char> record = Record(d);
  Dish* back = MakeDish("back", nullptr);
  ASSERT_EQ(ReadRecord(back, record), 1);
  EXPECT_EQ(back->m_eState, ESATELLITESTATE_DESTROYED);
  EXPECT_FLOAT_EQ(back->m_vPoint[1], -300.0f);
  EXPECT_EQ(back->m_ePrevState, ESATELLITESTATE_RISE);
  // Comparing whole records also covers the timer and the fired flag, which are not checked one by
  // one.
  EXPECT_EQ(Record(back), record);
  for (size_t n = 0; n < record.size(); n += 4) {
    Dish* reader = MakeDish(("cut" + std::to_string(n)).c_str(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(reader, std::vector<char>(record.begin(), record.begin() + (long)n)), 0) << n;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(reader->m_eState, ESATELLITESTATE_NONE) << n;
  }
  // The previous state is the record's last value and the state lies 40 bytes before it. A bad
  // previous state must therefore leave even the earlier value unapplied.
  const size_t stateAt = record.size() - 44, prevAt = record.size() - 4;
  for (size_t at : {stateAt, prevAt})
    for (int value : {-1, 9}) {
      std::vector<char> bad = record;
      // Values are stored with the high byte first: 9 becomes 0, 0, 0, 9.
      for (int k = 0; k < 4; ++k) bad[at + k] = (char)((unsigned)value >> (24 - 8 * k));
      Dish* reader = MakeDish("bad", nullptr);
      testing::internal::CaptureStderr();
      EXPECT_EQ(ReadRecord(reader, bad), 0) << at << " " << value;
      EXPECT_NE(testing::internal::GetCapturedStderr().find("out of range"), std::string::npos);
      EXPECT_EQ(reader->m_eState, ESATELLITESTATE_NONE);
    }
}

}  // namespace
