// The flying enemies: the start by script in flying levels only, the freeze while their camera is not
// active, the spline enemy's end of spline and collisions, the hover enemy's health, shots and sound.
#include "flyers_support.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

class Flyers : public FlyersTest {};

// Each row runs a new enemy through the trigger. A state change asked for by the trigger takes
// effect only in PostUpdate, so both the state and the visibility are read after it.
TEST_F(Flyers, TriggerFlyingEnemyStartsAnAttackInFlyingLevelsOnly) {
  const struct {
    EPSEGameType type;
    bool starts;
  } rows[] = {{EPSEGAMETYPE_PLATFORM, false}, {EPSEGAMETYPE_DRIVING, false}, {EPSEGAMETYPE_FLYING, true}};
  int i = 0;
  for (const auto& row : rows) {
    const std::string name = "hover" + std::to_string(i++);
    Hover* h = MakeHover(name.c_str());
    EXPECT_FALSE(h->nodeFlags.visible);
    EXPECT_FALSE(h->nodeFlags.enabled);
    EXPECT_TRUE(h->simObjectFlags.excludeFromSimulation);
    // The type changes only after the enemy is fixed up, so the hidden start above is checked
    // under flying, platform and driving in turn, each left over from the step before.
    level->m_eGameType = row.type;
    Trigger(name.c_str());
    h->PostUpdate();
    EXPECT_EQ((bool)h->nodeFlags.visible, row.starts) << "game type " << row.type;
    EXPECT_EQ(StateOf(h), row.starts ? "Init Attack" : "none") << "game type " << row.type;
    EXPECT_EQ(h->m_pxCamera, row.starts ? camera : nullptr);
  }
}

TEST_F(Flyers, AnEnemyFreezesWhileItsCameraIsNotActiveButADyingOneRunsOn) {
  Hover* h = MakeHover("hover");
  Trigger("hover");
  h->PostUpdate();
  Frames(1, {h});
  // The later comparison is exact: a single state update during the ten frames would move this
  // timer and fail it.
  const float timer = h->m_xStates.xInitAttack.m_fRecheckTimer;
  // The enemy holds the camera that was active when it was triggered, so making another one active
  // is enough to freeze it.
  CSplineCamera* other = AddBare(new ("File", 0, 0x1001) CSplineCamera(), "othercam");
  level->m_pxCameraManager->m_pxActiveCamera = other;
  Frames(10, {h});
  EXPECT_EQ(h->m_xStates.xInitAttack.m_fRecheckTimer, timer) << "no state update";
  h->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 5.0f);
  Frames(1, {h});
  ASSERT_EQ(StateOf(h), "Death");
  // Taken once Death has been entered, so the drop measured over the next three frames belongs to
  // the fall alone.
  const float y = h->transform->position[1];
  Frames(3, {h});
  EXPECT_LT(h->transform->position[1], y) << "it falls whatever the camera";
}

TEST_F(Flyers, ASplineEnemyPastItsSplineEndDiesAndShutsDownInThatFrame) {
  Flyer* f = MakeFlyer("flyer", [](CECFlyingSplineEnemy& c) { c.flightSpeed = 60.0f; });
  EXPECT_EQ(f->GetType(), EPROPBASE_FLYING_ENEMY);
  EXPECT_EQ(StateOf(f), "Track Spline") << "from load, hidden";
  EXPECT_FALSE(f->nodeFlags.visible);
  Trigger("flyer");
  // No PostUpdate is needed here, unlike for a hover enemy: the state has been current since load
  // and the trigger only reveals the enemy.
  EXPECT_TRUE(f->nodeFlags.visible);
  // 60 a second is 1 a frame: the transform's value grows by 100 a frame, the spline is 1000 long.
  int frames = 0;
  while (!f->m_boDefeated && frames < 100) Frames(1, {f}), ++frames;
  // Ten frames bring the value to 10 * 100 = 1000, which is the end but not past it; the eleventh
  // goes beyond.
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(StateOf(f), "Death");
  // Being hidden already shows that this death skips the five seconds of falling that a shot enemy
  // goes through.
  EXPECT_FALSE(f->nodeFlags.visible);
  EXPECT_FALSE(f->nodeFlags.enabled);
  EXPECT_TRUE(f->simObjectFlags.excludeFromSimulation);
}

TEST_F(Flyers, ASplineEnemyDiesOnItsFirstCollisionAndASecondChangesNothing) {
  Flyer* f = MakeFlyer("flyer");
  Trigger("flyer");
  _TBBody body = {};
  // The other arguments of the callback are null or zero, so the body's node pointer is its one
  // way to the enemy.
  body.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(f);
  body.flags = FLYING_ENEMY_BODY_FLAG;
  EXPECT_EQ(CPropFlyingSplineEnemy::CollisionCallback(nullptr, &body, nullptr, nullptr, 0), 1);
  EXPECT_TRUE(f->m_boDefeated);
  EXPECT_EQ(body.flags & FLYING_ENEMY_BODY_FLAG, 0u);
  f->PostUpdate();
  ASSERT_EQ(StateOf(f), "Death");
  // Half a second of falling builds up a speed of about -10, so a death begun afresh would show as
  // a different value.
  Frames(30, {f});
  const float fall = f->m_xStates.xDeath.m_fFallSpeed;
  // The first collision cleared the flag. It is set again so that a second pass through the same
  // handling would be seen clearing it.
  body.flags = FLYING_ENEMY_BODY_FLAG;
  EXPECT_EQ(CPropFlyingSplineEnemy::CollisionCallback(nullptr, &body, nullptr, nullptr, 0), 1);
  f->PostUpdate();
  EXPECT_EQ(body.flags, FLYING_ENEMY_BODY_FLAG) << "untouched";
  EXPECT_EQ(f->m_xStates.xDeath.m_fFallSpeed, fall) << "the death is not restarted";
}

// Hit answers 1 when the blow kills and 0 otherwise. With 3 hit points, damage 1 leaves 2 and the
// enemy stays in its state, while damage 3 leaves exactly 0, which is enough to kill.
TEST_F(Flyers, HoverHealthDamageAndHitsWhileDying) {
  const struct {
    float hitPoints, damage;
    int answer;
    const char* state;
  } rows[] = {
      {0.0f, 0.0f, 1, "Death"},  // no hit points: any hit kills
      {3.0f, 1.0f, 0, "Init Attack"},
      {3.0f, 3.0f, 1, "Death"},
  };
  int i = 0;
  for (const auto& row : rows) {
    const std::string name = "hover" + std::to_string(i++);
    Hover* h = MakeHover(name.c_str(), 4.0f, 9.0f, 50.0f, [&](CECFlyingHoverEnemy& c) { c.hitPoints = row.hitPoints; });
    Trigger(name.c_str());
    h->PostUpdate();
    EXPECT_EQ(h->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, row.damage), row.answer) << name;
    h->PostUpdate();
    EXPECT_EQ(StateOf(h), row.state) << name;
    if (row.answer == 0) {
      EXPECT_EQ(h->LastAnim(), C("hit")) << name;
    }
  }
  Hover* dying = MakeHover("dying", 4.0f, 9.0f, 50.0f, [](CECFlyingHoverEnemy& c) { c.hitPoints = 0.0f; });
  Trigger("dying");
  dying->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 1.0f);
  dying->PostUpdate();
  const float health = dying->m_fHealth;
  // Here 0 means that the hit was ignored: health stays as it was, where a living enemy would have
  // lost some.
  EXPECT_EQ(dying->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 1.0f), 0);
  EXPECT_EQ(dying->m_fHealth, health);
}

TEST_F(Flyers, ASplineEnemyShootsAtItsIntervalAndNeverWithFireSpeedZero) {
  // Off to the side of the flight path, which runs along x at height 100.
  Place(player, 500.0f, 100.0f, 400.0f);
  const struct {
    float fireSpeed;
    int shots;
  } rows[] = {{0.0f, 0}, {0.5f, 4}, {-1.0f, 0}};
  int i = 0;
  for (const auto& row : rows) {
    const std::string name = "flyer" + std::to_string(i++);
    Flyer* f = MakeFlyer(name.c_str(), [&](CECFlyingSplineEnemy& c) {
      c.fireSpeed = row.fireSpeed;
      c.flightSpeed = 1.0f;
    });
    Trigger(name.c_str());
    // 120 frames are 2 s, so an interval of 0.5 s gives 2 / 0.5 = 4 shots. At flight speed 1 the
    // enemy covers only 200 of its spline's 1000 in that time and cannot die at the end of it.
    EXPECT_EQ(ShotsOver(120, {f}), row.shots) << "fire speed " << row.fireSpeed;
    f->Shutdown();
  }
}

TEST_F(Flyers, TheFlightSoundPlaysOnceUnderTheNodesNameAndSfxZeroIsSilent) {
  Hover* loud = MakeHover("loud", 4.0f, 9.0f, 50.0f, [](CECFlyingHoverEnemy& c) { c.sfx = 0x1234u; });
  Hover* quiet = MakeHover("quiet");
  g_scriptCallLog.Clear();
  // The quiet enemy goes first, while the loud one is still idle, so that the count of sound calls
  // below must be zero.
  Trigger("quiet");
  EXPECT_EQ(quiet->m_pxSoundResource, nullptr);
  quiet->StopSFX();
  EXPECT_EQ(Count("CFSoundContext::"), 0) << "no sound, and stopping one does nothing";
  Trigger("loud");
  ASSERT_NE(loud->m_pxSoundResource, nullptr);
  EXPECT_TRUE(sounds->IsSoundPlayingByID(gametest::N("loud")));
  CFSoundResource* first = loud->m_pxSoundResource;
  loud->StartSFX();
  EXPECT_EQ(loud->m_pxSoundResource, first) << "not started twice";
  loud->StopSFX();
  EXPECT_EQ(loud->m_pxSoundResource, nullptr);
  EXPECT_FALSE(sounds->IsSoundPlayingByID(gametest::N("loud")));
}

TEST_F(Flyers, RecordsReadBackAndARestoredHoverEnemyWaitsHiddenToBeStartedAgain) {
  Hover* h = MakeHover("hover");
  Trigger("hover");
  h->PostUpdate();
  // Set by hand on an enemy that is visible and attacking, so the record carries the flags of a
  // shown enemy. The reader must end up hidden all the same.
  h->m_boDefeated = 1;
  const std::vector<char> hover = Record(h);
  EXPECT_EQ(hover.size(), 8u) << "the defeated flag and the node flags";
  Hover* back = MakeHover("back");
  // Triggering the reader first makes it visible, so the read itself has to hide it.
  Trigger("back");
  ASSERT_EQ(ReadRecord(back, hover), 1);
  EXPECT_TRUE(back->m_boDefeated);
  EXPECT_FALSE(back->nodeFlags.visible);
  EXPECT_FALSE(back->nodeFlags.enabled);
  EXPECT_TRUE(back->simObjectFlags.excludeFromSimulation);
  EXPECT_EQ(Record(back).size(), hover.size());

  Flyer* f = MakeFlyer("flyer");
  f->Shutdown();  // defeated
  const std::vector<char> flyer = Record(f);
  Flyer* alive = MakeFlyer("alive");
  Trigger("alive");
  ASSERT_EQ(ReadRecord(alive, flyer), 1);
  EXPECT_TRUE(alive->m_boDefeated);
  EXPECT_FALSE(alive->nodeFlags.visible);
  EXPECT_TRUE(alive->simObjectFlags.excludeFromSimulation);
}

TEST_F(Flyers, RecordsCutShortAreRefusedWithALog) {
  Hover* h = MakeHover("hover");
  h->m_boDefeated = 1;
  Flyer* f = MakeFlyer("flyer");
  f->m_boDefeated = 1;
  for (CPropFlyingEnemy* e : std::initializer_list<CPropFlyingEnemy*>{h, f}) {
    const std::vector<char> record = Record(e);
    Flyer* reader = MakeFlyer("reader");
    Hover* hoverReader = MakeHover("hoverReader");
    // Both readers are made in each round, but a record is only given to the reader of its own
    // kind.
    CPropFlyingEnemy* r = dynamic_cast<CPropFlyingHoverEnemy*>(e) ? (CPropFlyingEnemy*)hoverReader : reader;
    const size_t fields = r == reader ? 12u : 8u;  // the kind's own fields before the graphic status
    // The lengths rise from empty to one byte short. One reader serves them all, which works
    // because the defeated flag is checked only for the cuts below `fields`; a longer cut may
    // already have set it.
    for (size_t n = 0; n < record.size(); ++n) {
      std::vector<char> cut(record.begin(), record.begin() + (long)n);
      testing::internal::CaptureStderr();
      const int result = ReadRecord(r, cut);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(result, 0) << "cut at " << n;
      EXPECT_NE(log.find("cut short"), std::string::npos) << "cut at " << n << ": " << log;
      if (n < fields) {
        EXPECT_FALSE(r->m_boDefeated) << "cut at " << n << ": nothing read";
      }
    }
  }
}

}  // namespace
