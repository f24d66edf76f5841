// The asteroids mini-game in its mini-game world: the schedule and the lanes, items growing in, the
// station's health and the order of the loss and time tests, bombs and cracks, the turret's shots
// and refire, bonus craft, the results, and the shield's strikes, glow and wobble.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Effects/CFxAsteroidsShield.h"
#include "Effects/FxLazer.h"
#include "Game/CGameMode_MiniGame.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/GameServices.h"
#include "MiniGames/CAsteroidsController.h"
#include "MiniGames/CAsteroidsTurret.h"
#include "MiniGames/CMiniGameOverlaySet.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFController.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_AsteroidItemData.h"
#include "qexp_AsteroidsController.h"
#include "qexp_AsteroidsControllerHeader.h"
#include "qexp_AsteroidsTurret.h"
#include "qexp_AsteroidsTurretLazerEffect.h"
#include "minigame_world_support.h"

namespace {

// One row of a test's schedule: the release time in seconds, the type as an index from 0 to 8, and
// the lane from 0 to 3. The type is a plain int so that a test can also pass values outside that
// range.
struct Row {
  float releaseTime;
  int type;
  int lane;
};

class Asteroids : public MiniGameWorld {
 protected:
  void SetUp() override {
    MiniGameWorld::SetUp();
    for (float& v : bViewInfo.position) v = 0.0f;
  }
  const char* WorldName() const override { return "mini-Asteroids World"; }
  /// A model of the type with full scale s, and its item-data row.
  CFWorldNode* Model(float s) {
    CFWorldNode* m = Keep(new ("File", 0, 0x1001) CFWorldNodeDummy());
    m->nodeFlags.isStatic = 1;
    m->InitNode();
    for (int k = 0; k < 3; ++k) m->transform->scale[k] = s;
    return m;
  }
  /// The controller with its schedule, item models for every type (bonus types worth points) and a
  /// shield, fixed up and loaded.
  void Build(std::vector<Row> schedule, int health = 3, float duration = 90.0f, bool shield = true) {
    items = Keep(new ("File", 0, 0x1001) CFWorldNodeDataTable());
    items->noofRows = 9;
    items->rows = new ("File", 0, 0x1001) CFEntityClass*[9];
    for (int t = 0; t < 9; ++t) {
      CIECAsteroidItemData* d = new ("File", 0, 0x1001) CIECAsteroidItemData();
      d->item = (EPSEAsteroidType)t;
      // Each type gets a scale of its own, 100 for type 0 up to 108 for type 8, so a mix-up
      // between two types shows in the numbers.
      Ref(d->objectModel, models[t] = Model(100.0f + (float)t));
      d->bonusItem = t >= EPSEASTEROID_TYPE_SATELLITE ? 1 : 0;
      // Points follow from the type: the UFO, type 7, is worth 70 and the rocket, type 8, is worth
      // 80. The largest value, 80, fits the unsigned char.
      d->bonusItemZPoints = t >= EPSEASTEROID_TYPE_SATELLITE ? (unsigned char)(10 * t) : 0;
      items->rows[t] = d;
    }
    ctl = Keep(new ("File", 0, 0x1001) CAsteroidsController());
    info = new ("File", 0, 0x1001) CIECAsteroidsController();
    info->stationHealth = health;
    info->gameDuration = duration;
    Ref(info->items, items);
    if (shield) {
      shieldNode = Keep(new ("File", 0, 0x1001) CFxAsteroidsShield());
      Ref(info->shield, shieldNode);
    }
    turret = Keep(new ("File", 0, 0x1001) CAsteroidsTurret());
    turret->InitNode();
    Ref(info->turret, turret);
    // The qualified name selects the member that belongs to the data table base class.
    ctl->CFWorldNodeDataTable::entityClass = info;
    ctl->noofRows = (int)schedule.size();
    // An empty schedule has no array at all: zero rows and a null pointer.
    ctl->rows = schedule.empty() ? nullptr : new ("File", 0, 0x1001) CFEntityClass*[schedule.size()];
    for (size_t i = 0; i < schedule.size(); ++i) {
      CIECAsteroidsControllerHeader* h = new ("File", 0, 0x1001) CIECAsteroidsControllerHeader();
      h->releaseTime = schedule[i].releaseTime;
      h->asteroidType = (EPSEAsteroidType)schedule[i].type;
      h->spawnPosition = (unsigned char)schedule[i].lane;
      ctl->rows[i] = h;
    }
    // The fixup comes after all references are set and before Load, which builds the item pools
    // from the models.
    ctl->PostLoadFixup(mini, fFirstFixupPassNumber);
    // A gtest ASSERT can stand only in a function that returns void, which is why Build hands its
    // objects over through the fixture's fields.
    ASSERT_EQ(ctl->Load(nullptr), 1);
    ASSERT_EQ(mini->m_pfnCallback != nullptr, true);
  }
  int InFlight() const {
    int n = 0;
    // Follows the controller's own list of visible items, so it counts what is in flight and not
    // what the pools hold.
    for (TITEM* i = ctl->m_pxVisibleItemList; i; i = i->pxNextVisible) ++n;
    return n;
  }
  // Gives the first pool entry of a type. The schedules here use a type at most once, so that
  // entry is the one in flight.
  TITEM* Item(int type) { return &ctl->m_axItems[type][0]; }
  /// Pool entries 1 to 3 of every type, as the world's copies of the models would be.
  void FillPools() {
    // Call it after Build, since entry 0 has to be filled by Load before it can be copied, and
    // before the first Update, while nothing is in use.
    for (int t = 0; t < 9; ++t)
      for (int e = 1; e < 4; ++e) {
        TITEM& item = ctl->m_axItems[t][e];
        item = ctl->m_axItems[t][0];
        item.boUsed = 0;
        // Each copy needs a model of its own; with the one copied from entry 0, two items in
        // flight would move the same node.
        item.pxItem = Model(item.fScale);
      }
  }
  CFWorldNodeDataTable* items = nullptr;
  CFWorldNode* models[9] = {};
  CAsteroidsController* ctl = nullptr;
  CIECAsteroidsController* info = nullptr;
  CFxAsteroidsShield* shieldNode = nullptr;
  CAsteroidsTurret* turret = nullptr;
};

}  // namespace

TEST_F(Asteroids, RowsAtTimeZeroLeaveOnTheFirstUpdateInTheirLanesAndGrowIn) {
  Build({{0.0f, 0, 0}, {0.0f, 1, 1}, {0.0f, 2, 2}, {0.0f, 3, 3}, {1.0f, 4, 0}});
  EXPECT_TRUE(progress->IsUnlocked(48)) << "set at load";
  ctl->Update();
  ASSERT_EQ(InFlight(), 4) << "the row at 1 s waits";
  // The lanes lie 500 apart and are centred on zero: lane n is at -750 + 500 n.
  const float lanes[4] = {-750.0f, -250.0f, 250.0f, 750.0f};
  const float step = 10.0f / 60.0f;
  for (int t = 0; t < 4; ++t) {
    // An item already moves in the update that releases it, so it is one step short of 2000 when
    // first seen, at about 1999.83.
    EXPECT_FLOAT_EQ(Item(t)->vFlatPosition[1], 2000.0f - step) << t;
    EXPECT_FLOAT_EQ(Item(t)->vFlatPosition[2], lanes[t]) << t;
    EXPECT_EQ(Item(t)->wHitPoints, 6);
    // Spawned at scale 0, then 0.3 of full scale a second.
    EXPECT_NEAR(models[t]->nextTransform->scale[0], 0.3f * Item(t)->fScale / 60.0f, 1e-4f);
  }
  // With the first call this makes 61 updates, just past the row at 1 s. The first four have
  // covered only about 10 of their 2000 by then, so none has left the list.
  for (int i = 0; i < 60; ++i) ctl->Update();
  EXPECT_EQ(InFlight(), 5);
  EXPECT_EQ(Item(4)->wHitPoints, 1) << "anything but a regular asteroid has one hit point";
}

TEST_F(Asteroids, TheThirdHitOnHealthThreeLosesBeforeTheTimeTestOfTheNextUpdate) {
  Build({{0.0f, 0, 0}, {0.0f, 1, 1}, {0.0f, 2, 2}, {0.0f, 6, 3}}, 3, 1000.0f);
  ctl->Update();
  // One step is 10/60, about 0.167, so an item at 0.05 passes zero in the next update.
  for (int t : {0, 1, 2, 6}) Item(t)->vFlatPosition[1] = 0.05f;  // about to reach the station
  ctl->m_fTimeProgressed = 1000.0f - 1.5f / 60.0f;  // the time runs out in the next update
  ctl->Update();
  EXPECT_FLOAT_EQ(CAsteroidsController::ms_fStationHealth, 0.0f) << "the bonus craft costs nothing";
  EXPECT_EQ(ctl->m_pxInfoFlags.boShieldHit, 1u);
  // Three strikes for four arrivals: the bonus craft, type 6, does not touch the shield either.
  EXPECT_EQ(shieldNode->m_nNumHits, 3);
  EXPECT_NE(mini->m_eState, EMINIGAME_STATE_RESULTS);
  // The update before left half a frame on the clock, so this one finds the health at 0 and also
  // passes the 1000 s. Which test comes first decides the result.
  ctl->Update();
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS);
  EXPECT_EQ(ctl->m_boWon, 0) << "lost, though the time ran out in that update";
}

TEST_F(Asteroids, LosingAndWinningAndTheResultsPage) {
  const struct {
    const char* what;
    int health;
    int reachStation;  // regular asteroids that reach the station
    bool clearAll;
    int won;
  } rows[] = {
      {"health 2 and two hits: lost on the next update", 2, 2, false, 0},
      {"the last row cleared: won 2 s after the last item", 3, 0, true, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // gtest calls SetUp and TearDown once for a whole TEST_F, so each row closes the world it
    // finds and opens a new one. The last is closed by gtest itself.
    TearDown();
    SetUp();
    Build({{0.0f, 0, 0}, {0.0f, 1, 1}, {0.0f, 7, 2}}, r.health);
    ctl->Update();
    Item(7)->vFlatPosition[1] = 0.05f;  // the UFO reaches the station: its Z points
    // Moves the first asteroids to the station's edge. With health 2 both of them have to arrive
    // for a loss.
    for (int t = 0; t < r.reachStation; ++t) Item(t)->vFlatPosition[1] = 0.05f;
    // Zero hit points stand for a shot: the next Update removes the item as destroyed, with no
    // turret needed.
    if (r.clearAll)
      for (int t = 0; t < 2; ++t) Item(t)->wHitPoints = 0;
    ctl->Update();
    EXPECT_EQ(ctl->m_uScoredUFOs, 1u);
    EXPECT_EQ(ctl->m_uAccumulatedZPoints, 70u);
    EXPECT_EQ(progress->m_xCurrentLevelProgress.m_anPickupsCollected[EPSEPICKUP_TYPE_GENERAL_PICKUP], 70);
    // Both rows empty the list in this one update, one by strikes and the other by shots, so the
    // frames counted below start from the same point.
    EXPECT_EQ(InFlight(), 0);
    EXPECT_NE(mini->m_eState, EMINIGAME_STATE_RESULTS);
    int frames = 0;
    // The bound of 200 ends the loop if the results do not come; a win needs about 120.
    while (mini->m_eState != EMINIGAME_STATE_RESULTS && frames < 200) {
      ctl->Update();
      ++frames;
    }
    EXPECT_EQ(ctl->m_boWon, r.won);
    if (r.won) {
      EXPECT_NEAR(frames, 120, 1) << "2.0 s after the last item went";
      EXPECT_GT(frames, 110);
      EXPECT_TRUE(ShowsCarryOn("ASTEROIDS_CARRYON"));
      EXPECT_TRUE(ShowsZPoints(70));
    } else {
      // The health reached 0 in the update above, and the loss test at the next one ends the game
      // without the 2 s wait of a win.
      EXPECT_EQ(frames, 1);
      EXPECT_TRUE(ShowsCarryOn("ASTEROIDS_FAIL"));
      // The page of a lost game shows 0 although 70 points were gathered above.
      EXPECT_TRUE(ShowsZPoints(0));
    }
    EXPECT_TRUE(ShowsRow("ASTEROIDS_UFO", "1"));
    EXPECT_TRUE(ShowsRow("ASTEROIDS_ROCKET", "0"));
    EXPECT_TRUE(ShowsRow("ASTEROIDS_SATELLITE", "0"));
  }
}

TEST_F(Asteroids, SurvivingTheDurationWins) {
  // The only row is due at 100 s while the game lasts 1 s, so nothing flies and time alone can end
  // it.
  Build({{100.0f, 0, 0}}, 3, 1.0f);
  // 59 updates come to 0.983 s, just short of the duration.
  for (int i = 0; i < 59; ++i) ctl->Update();
  EXPECT_NE(mini->m_eState, EMINIGAME_STATE_RESULTS);
  // The sum of sixty steps of 1/60 may land a hair to either side of 1.0 in floats. The second
  // call settles it.
  ctl->Update();
  ctl->Update();
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS);
  EXPECT_EQ(ctl->m_boWon, 1);
  EXPECT_FLOAT_EQ(CAsteroidsController::ms_fTimeRemaining, 0.0f);
}

TEST_F(Asteroids, ABombsBlastChainsThroughBombsInListOrder) {
  Build({{0.0f, 0, 0}, {0.0f, 5, 1}, {0.0f, 1, 3}});
  ctl->Update();
  // The list is newest first: the circle, the bomb, the cross. The circle is 2000 away from the bomb
  // in its own lane; the cross 500 away.
  Item(1)->vFlatPosition[2] = -250.0f + 2000.0f;
  // The bomb counts as shot, and its blast is worked out in the next Update. The cross at 500 is
  // inside the radius of 1500 and the circle at 2000 is outside.
  Item(5)->wHitPoints = 0;
  ctl->Update();
  EXPECT_EQ(Item(0)->boUsed, 0) << "within the 1500 radius";
  EXPECT_EQ(Item(1)->boUsed, 1) << "outside it";
  EXPECT_EQ(ctl->m_pxInfoFlags.boAsteroidDestroyed, 1u);
}

TEST_F(Asteroids, ACrackInLaneZeroSplitsIntoThreeDrifting) {
  Build({{0.0f, 4, 0}});
  // The three pieces come from the pools of the regular types, so there must be entries enough for
  // pieces of the same type to have one each.
  FillPools();
  ctl->Update();
  Item(4)->wHitPoints = 0;
  // Taken before the update, because the crack's entry is given up when it splits. The pieces
  // start from this position and move one step in the same update.
  const float y = Item(4)->vFlatPosition[1];
  ctl->Update();
  std::vector<float> drifts;
  for (TITEM* i = ctl->m_pxVisibleItemList; i; i = i->pxNextVisible) {
    EXPECT_LE(i->eType, EPSEASTEROID_TYPE_TRIANGLE);
    EXPECT_NEAR(i->vFlatPosition[1], y - 10.0f / 60.0f, 1e-3f);
    drifts.push_back(i->vFlatVelocity[2]);
  }
  ASSERT_EQ(drifts.size(), 3u);
  // Sorted because the order of the pieces in the list does not matter here, only that one drifts
  // each way and one goes straight.
  std::sort(drifts.begin(), drifts.end());
  EXPECT_EQ(drifts, (std::vector<float>{-5.0f, 0.0f, 5.0f}));
}

TEST_F(Asteroids, ScheduleTypesOutsideThePoolsAndTypesWithoutAModelSpawnNothing) {
  // Type 9 is one past the last pool, -1 lies below the first and 200 is far outside. The valid
  // row at the end shows that the bad ones are passed over and do not stop the schedule.
  Build({{0.0f, 9, 0}, {0.0f, -1, 0}, {0.0f, 200, 0}, {0.0f, 3, 0}});
  ctl->Update();
  EXPECT_EQ(InFlight(), 1);
  EXPECT_EQ(ctl->m_boLastAsteroidSpawned, 1);

  TearDown();
  SetUp();
  Build({{0.0f, 2, 0}});
  // Build gives each type a model, so the case without one is made afterwards: drop the reference,
  // unload, and load again.
  Ref(static_cast<CIECAsteroidItemData*>(items->rows[2])->objectModel, nullptr);
  ctl->Unload();
  // Clears what the first Load put into the pools, so that a model found there later could only
  // come from the second.
  for (auto& pool : ctl->m_axItems)
    for (TITEM& item : pool) item.pxItem = nullptr;
  ASSERT_EQ(ctl->Load(nullptr), 1);
  ctl->Update();
  EXPECT_EQ(InFlight(), 0) << "no entries for a type without a model";
}

TEST_F(Asteroids, TurretShotsMatchingButtonWrongButtonAndRefire) {
  CFxLazer* laser = Keep(new ("File", 0, 0x1001) CFxLazer());
  laser->InitNode();
  CFEntityClass* beam = EntityClassFactory_AsteroidsTurretLazerEffect();
  laser->entityClass = beam;
  beam->AddRef();
  laser->parmBlock.parameters = beam;
  Build({{0.0f, 0, 1}});
  CIECAsteroidsTurret* turretInfo = new ("File", 0, 0x1001) CIECAsteroidsTurret();
  Ref(turretInfo->laserEffect, laser);
  turret->entityClass = turretInfo;
  // Build ran the turret's fixup before it had this data, so it runs once more now that the laser
  // reference is set.
  turret->PostLoadFixup(mini, fFirstFixupPassNumber);
  ASSERT_NE(turret->m_pxInputController, nullptr);
  ctl->Update();
  // The laser at the origin looking along the cross's line.
  TITEM* cross = Item(0);
  // The orientation's forward axis is the opposite of the direction it is made from.
  float dir[4] = {-cross->vWorldPosition[0], -cross->vWorldPosition[1], -cross->vWorldPosition[2], 0.0f};
  bmVanillaDirectionToQuat(laser->nextTransform->orientation, dir, 0.0f);
  _TBIInputChannel** ch = turret->m_pxInputController->channels;
  auto press = [&](int button) {
    // Channels 1 to 4 are the four buttons. Only the chosen one gets its edge, and all are cleared
    // afterwards, so a press lasts a single frame.
    for (int c = 1; c <= 4; ++c) ch[c]->edge = c == button ? 2 : 0;
    turret->Update();
    laser->Update();  // the laser's own frame: switched off, it hides
    for (int c = 1; c <= 4; ++c) ch[c]->edge = 0;
  };
  // The refire delay counts as already over, so the first press fires at once.
  turret->m_fShootTimer = 0.25f;
  press(EASTEROIDTURRETINPUT_CIRCLE);
  // A regular asteroid starts with 6 hit points, and the wrong button takes one of them.
  EXPECT_EQ(cross->wHitPoints, 5) << "another button scratches";
  EXPECT_EQ(turret->m_boLaserHit, 1);
  EXPECT_EQ(turret->m_unBeamType, 1u);
  // The beam stops at the item: its distance less the hit radius at the item's present scale.
  const float* p = cross->vWorldPosition;
  const float distance = sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  // The hit radius grows with the item: 150 at full scale, 75 at half. An asteroid just released
  // therefore stops the beam almost at its centre.
  EXPECT_NEAR(turret->m_fLaserLength, distance - 150.0f * models[0]->transform->scale[0] / cross->fScale, 1e-2f);
  auto colours = [&](std::vector<int> want) {
    const CECLazerEffect* t = laser->Tuning();
    return std::vector<int>{t->colour.r, t->colour.g, t->colour.b, t->coreColour.r, t->coreColour.g,
                            t->coreColour.b} == want;
  };
  EXPECT_TRUE(colours({127, 48, 48, 127, 127, 96})) << "the circle's beam and core";
  EXPECT_EQ(laser->m_fLength, turret->m_fLaserLength);
  EXPECT_EQ(laser->m_boDrawContactSprite, 1) << "a hit shows the contact";
  // The beam ends after 0.15 s; the next shot comes 0.25 s after the last, pressing all along.
  int beamFrames = 1;
  while (turret->m_boLaserActive && beamFrames < 100) {
    press(EASTEROIDTURRETINPUT_CROSS);
    ++beamFrames;
  }
  EXPECT_NEAR(beamFrames, 9, 1);
  // The matching button was pressed in each of these frames, so only the delay can have held the
  // shot back.
  EXPECT_EQ(cross->wHitPoints, 5) << "no refire with the beam ended but 0.25 s not passed";
  // The count goes on from the beam's end, so shotFrame measures from the first shot and not from
  // here.
  int shotFrame = beamFrames;
  while (cross->wHitPoints == 5 && shotFrame < 100) {
    press(EASTEROIDTURRETINPUT_CROSS);
    ++shotFrame;
  }
  EXPECT_NEAR(shotFrame, 15, 1);
  EXPECT_LE(cross->wHitPoints, 0) << "the matching button destroys it";
  EXPECT_TRUE(colours({60, 60, 127, 127, 80, 127})) << "the cross's beam and core";
}

TEST_F(Asteroids, AShotBonusCraftScoresNothingAndCountsAsNoAsteroid) {
  Build({{0.0f, 8, 0}, {0.0f, 0, 3}});
  ctl->Update();
  Item(8)->wHitPoints = 0;  // the rocket shot down
  ctl->Update();
  EXPECT_EQ(Item(8)->boUsed, 0);
  EXPECT_EQ(ctl->m_uAccumulatedZPoints, 0u);
  // Craft are scored where they reach the station, as the UFO does in the results test; one shot
  // down adds neither points nor to the count.
  EXPECT_EQ(ctl->m_uScoredRockets, 0u);
  EXPECT_EQ(ctl->m_pxInfoFlags.boAsteroidDestroyed, 0u);
  // The same step for a regular asteroid does raise the flag. This shows that the zero above comes
  // from the type of the item and not from the way it was removed.
  Item(0)->wHitPoints = 0;
  ctl->Update();
  EXPECT_EQ(ctl->m_pxInfoFlags.boAsteroidDestroyed, 1u);
  ctl->Update();
  EXPECT_EQ(ctl->m_pxInfoFlags.boAsteroidDestroyed, 0u) << "one frame";
}
