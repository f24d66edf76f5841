// The spitting enemy: its hide-and-appear cycle with and without the player in sight, what hurts it,
// and its record caught in its death.
#include "Enemies/CPropSpittingEnemy.h"
#include "kinds_support.h"

using namespace enemytest;

namespace {

// Spitters are built through Make and driven by hand, either with whole frames or with a hit
// followed by PostUpdate, so every change of state in a test can be traced to one call.
class Spitting : public KindsTest {
 protected:
  using Spitter = Noting<CPropSpittingEnemy>;
  // The class data is filled in before Fix. With 2 hitpoints the first harmful hit leaves it alive
  // and the second kills it. The first random wait is already drawn when this returns, so a test
  // that needs a known wait must seed the generator before calling Make.
  Spitter* Make(const char* name, float sight = 1000.0f, float hideTime = 3.0f) {
    Spitter* s = Kind<CPropSpittingEnemy, CIECSpittingEnemy>(name);
    CECSpittingEnemy* info = static_cast<CECSpittingEnemy*>(s->entityClass);
    info->sightRange = sight;
    info->hideTime = hideTime;
    info->hitpoints = 2;
    Fix(s);
    return s;
  }
  /// The states it passes through in the frames, each named once when it is entered.
  std::vector<std::string> Run(Spitter* s, int frames) {
    // The state is read after each frame, so the one it starts in is listed only if the first
    // frame leaves it there, and one entered and left within a single frame is missed.
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
      Frames(1, {s});
      // Only the last entry is compared, so staying in a state adds nothing while coming back to
      // it later lists it again, as with the two "Idle" entries of a full cycle.
      if (seen.empty() || seen.back() != StateOf(s)) seen.push_back(StateOf(s));
    }
    return seen;
  }
};

TEST_F(Spitting, BeyondSightItRisesLooksAboutAndHidesWithoutFiring) {
  Place(player, 5000.0f, 0.0f, 0.0f);
  Spitter* s = Make("spitter");
  EXPECT_EQ(StateOf(s), "Idle");
  EXPECT_TRUE(s->m_boHiding);
  EXPECT_EQ(s->LastAnim(), C("hiding"));
  CFSystem::deltaTSeconds = 0.5f;
  const std::vector<std::string> seen = Run(s, 32);  // 16 s: past any first wait
  // Stops the test here if the cycle is too short, since the next check reads five entries from
  // the start.
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5),
            (std::vector<std::string>{"Idle", "Boo!", "Look Around", "Eek Hide!", "Idle"}));
  for (const std::string& n : seen) EXPECT_NE(n, "Fire");
  // The player stands at x = 5000, so taking it as the target would have left something other than
  // 0 here.
  EXPECT_EQ(s->m_vProjectileTarget[0], 0.0f) << "no target taken";
}

TEST_F(Spitting, TheFirstWaitIsRandomUpToFifteenSecondsLaterOnesTheHideTime) {
  Place(player, 300.0f, 0.0f, 0.0f);
  for (unsigned int seed : {1u, 77u, 4242u}) {
    // Seeding before Make fixes the wait drawn in it, so each seed gives a repeatable run.
    bmVanillaSRand(seed);
    Spitter* s = Make(("spitter" + std::to_string(seed)).c_str(), 1000.0f, 2.0f);
    const float first = s->m_xStates.xIdle.m_fIdleTimer;
    EXPECT_GE(first, 0.0f);
    EXPECT_LE(first, 15.0f);
    EXPECT_FALSE(s->m_xStates.xIdle.m_boInit);
    // Through the cycle in sight: up, spits, taunts for 4 s, hides, and waits the hide time.
    CFSystem::deltaTSeconds = 0.25f;
    int frames = 0;
    while (StateOf(s) == "Idle" && frames < 100) Frames(1, {s}), ++frames;
    // The wait ends when the timer drops below zero, not at zero. A first wait of 3.1 s gives
    // (int)12.4 + 1 = 13 frames, and one of exactly 3.0 s also takes 13.
    EXPECT_EQ(frames, (int)(first / 0.25f) + 1) << "seed " << seed;
    EXPECT_EQ(StateOf(s), "Boo!");
    // The "Idle" after "Fire" is the taunt, not the hidden wait: the next state it goes to is "Eek
    // Hide!".
    EXPECT_EQ(Run(s, 3), (std::vector<std::string>{"Fire", "Idle"}));
    EXPECT_EQ(s->m_vProjectileTarget[0], 300.0f) << "the player's place, for the shot";
    frames = 0;
    while (StateOf(s) != "Eek Hide!" && frames < 100) Frames(1, {s}), ++frames;
    EXPECT_EQ(frames, 17) << "4 s of taunting, then its end";
    Frames(2, {s});
    ASSERT_EQ(StateOf(s), "Idle");
    // One of the two frames brought it back to the wait and the other has already counted, leaving
    // 2.0 - 0.25 = 1.75.
    EXPECT_EQ(s->m_xStates.xIdle.m_fIdleTimer, 2.0f - 0.25f) << "the hide time";
  }
}

TEST_F(Spitting, OnlyAnEnemyProjectileHurtsAndEvenASurvivorDucks) {
  Place(player, 5000.0f, 0.0f, 0.0f);
  Spitter* s = Make("spitter");
  for (EPSEHitType t : {EPSEHIT_TYPE_PLAYER_MELEE, EPSEHIT_TYPE_PLAYER_SPRINT, EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE,
                        EPSEHIT_TYPE_PLAYER_PROJECTILE, EPSEHIT_TYPE_ENEMY_EXPLOSION}) {
    s->Hit(t, player, nullptr, nullptr, 1.0f);
    // A state change asked for by the hit is carried out here, so the check below would see it.
    s->PostUpdate();
    EXPECT_EQ(s->m_fHealth, 2.0f) << "type " << t;
    EXPECT_EQ(StateOf(s), "Idle");
  }
  // The strength of 5 does not matter: a hit takes one point, 2 - 1 = 1.
  s->Hit(EPSEHIT_TYPE_ENEMY_PROJECTILE, nullptr, nullptr, nullptr, 5.0f);
  s->PostUpdate();
  EXPECT_EQ(s->m_fHealth, 1.0f);
  EXPECT_EQ(StateOf(s), "Get Hit");
  // "Get Hit" is missing from the list because the first frame already moves it on to hiding.
  EXPECT_EQ(Run(s, 2), (std::vector<std::string>{"Eek Hide!", "Idle"}));
  // It is back in its hidden wait by now, and hiding does not protect it: the last point goes and
  // it dies.
  s->Hit(EPSEHIT_TYPE_ENEMY_PROJECTILE, nullptr, nullptr, nullptr, 1.0f);
  s->PostUpdate();
  EXPECT_EQ(StateOf(s), "Deaths");
  Frames(1, {s});
  EXPECT_TRUE(s->m_boDefeated);
  EXPECT_FALSE(s->nodeFlags.enabled);
  EXPECT_FALSE(s->nodeFlags.visible);
}

TEST_F(Spitting, SavedDuringItsDeathItIsRestoredDeadAndGone) {
  Place(player, 5000.0f, 0.0f, 0.0f);
  Spitter* s = Make("spitter");
  s->m_fHealth = 1.0f;
  s->Hit(EPSEHIT_TYPE_ENEMY_PROJECTILE, nullptr, nullptr, nullptr, 1.0f);
  s->PostUpdate();
  ASSERT_EQ(StateOf(s), "Deaths");
  const std::vector<char> record = Record(s);
  // No frame has run since the death began, so a save at this moment must already count it as
  // defeated, or it would come back alive.
  EXPECT_TRUE(s->m_boDefeated);
  Spitter* again = Make("again");
  ASSERT_EQ(ReadRecord(again, record), 1);
  EXPECT_TRUE(again->m_boDefeated);
  EXPECT_FALSE(again->nodeFlags.enabled);
  EXPECT_FALSE(again->nodeFlags.visible);
  // A live one comes back hidden, to a fresh wait of its hide time.
  Spitter* live = Make("live", 1000.0f, 3.0f);
  live->m_xStateSystem.ChangeToState(&live->m_xStates.xLookAround);
  live->PostUpdate();
  // The state and the flag are both moved away from their hidden values first, so the checks below
  // prove that the restore sets them back.
  live->m_boHiding = 0;
  ASSERT_EQ(ReadRecord(live, Record(Make("other"))), 1);
  live->PostUpdate();
  EXPECT_TRUE(live->m_boHiding);
  EXPECT_EQ(StateOf(live), "Idle");
  // The full 3.0 shows that a restore uses the hide time and not a random first wait, and that no
  // frame has counted yet.
  EXPECT_EQ(live->m_xStates.xIdle.m_fIdleTimer, 3.0f);
  // A record cut short is refused.
  EXPECT_EQ(ReadRecord(Make("short"), std::vector<char>(record.begin(), record.begin() + 2)), 0);
}

}  // namespace
