// The main character's hits, health and pickups: damage by hit type, invulnerability, god mode and
// the recoil; the hit effects and their sound; the two kinds of flashing; the "MakeInvulnerable" and
// "HidePlayer" actions; pickups and their counts; rumble; the deathbox.
#include <math.h>

#include "../GameActions/script_support.h"
#include "Game/CGameOptions.h"
#include "Game/CGameProgress.h"
#include "Game/CQFController.h"
#include "Game/CStringCRC.h"
#include "LevelObjects/CTriggerBoxDeathbox.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFRenderParms.h"
#include "frRuntime/CFWorldNodeController.h"
#include "qexp_HidePlayer.h"
#include "qexp_MakeInvulnerable.h"
#include "qfscriptcalllog.h"

namespace {

// These tests call the character's hit, health, pickup and rumble functions directly and then read
// its fields, the state it has asked for, or the call log. A hit or trigger only requests a state,
// so Next shows the request and Apply makes it current where a test needs that. Count reads the
// log by prefix, which is how effects, sounds and collected pickups are observed. Each test begins
// in the Move state of a platform level with a fixed frame time and an empty log.
class PlayerHits : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    savedSeconds = CFSystem::deltaTSeconds;
    // A fixed step makes frame counts stand for known times: 6 frames are 0.1 s and 120 are 2 s.
    // The value is global, so TearDown puts the old one back for other tests.
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    // The tests look sound ids up in this table to build the log prefixes they search for, so it
    // has to be filled first.
    g_globalData.m_xStringCRCs.Init();
    level->m_eGameType = EPSEGAMETYPE_PLATFORM;
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
    // Cleared last, so calls logged while entering Move do not count in a test.
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    CFSystem::deltaTSeconds = savedSeconds;
    ScriptTest::TearDown();
  }
  void Apply() { player->m_xStateSystem.CheckForStateChange(); }
  // The state requested but not yet entered; null when nothing has asked for a change since the
  // last one was applied or the field was cleared.
  Util_CState* Next() { return player->m_xStateSystem.m_nextState; }
  // Counts log lines that begin with the prefix. A caller can stop after the first argument and
  // leave the rest, such as a position, unchecked.
  int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& call : g_scriptCallLog.calls) n += call.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  float savedSeconds = 0.0f;
};

// Each row is one hit on a freshly set up character. The outcomes differ in more than damage: a
// hit of no damage still starts the 2 s of invulnerability but gives no recoil, while a forced
// rebound recoils during invulnerability without taking health or renewing the time. God mode
// turns the last health, 1 - 1 = 0, into a full 5.
TEST_F(PlayerHits, AHitTakesHealthByTypeInvulnerabilityAndGodMode) {
  enum Outcome { NOTHING, RECOIL, DEATH };
  const struct Row {
    const char* what;
    EPSEHitType type;
    float damage, healthBefore, invulnerableBefore;
    int godMode, infiniteLives;
    float healthAfter, invulnerableAfter;
    Outcome outcome;
  } rows[] = {
      {"an enemy's blow", EPSEHIT_TYPE_ENEMY_MELEE, 1, 5, 0, 0, 0, 4, 2.0f, RECOIL},
      {"a hazard's shock", EPSEHIT_TYPE_HAZARD_ELECTRICITY, 2, 5, 0, 0, 0, 3, 2.0f, RECOIL},
      {"a sprinting player", EPSEHIT_TYPE_PLAYER_SPRINT, 1, 5, 0, 0, 0, 4, 2.0f, RECOIL},
      {"a hit while invulnerable", EPSEHIT_TYPE_ENEMY_MELEE, 1, 5, 1.0f, 0, 0, 5, 1.0f, NOTHING},
      {"a forced rebound while invulnerable", EPSEHIT_TYPE_ENEMY_FORCED_REBOUND, 1, 5, 1.0f, 0, 0, 5, 1.0f, RECOIL},
      {"no damage", EPSEHIT_TYPE_ENEMY_MELEE, 0, 5, 0, 0, 0, 5, 2.0f, NOTHING},
      {"the last health", EPSEHIT_TYPE_ENEMY_PROJECTILE, 1, 1, 0, 0, 0, 0, 0.0f, DEATH},
      {"the last health in god mode", EPSEHIT_TYPE_ENEMY_PROJECTILE, 1, 1, 0, 1, 0, 5, 0.0f, RECOIL},
      {"health above the start is cut first", EPSEHIT_TYPE_ENEMY_MELEE, 1, 7, 0, 0, 0, 4, 2.0f, RECOIL},
      {"infinite lives", EPSEHIT_TYPE_ENEMY_MELEE, 1, 5, 0, 0, 1, 5, 2.0f, RECOIL},
      {"the player's own kind of hit", EPSEHIT_TYPE_PLAYER_MELEE, 1, 5, 0, 0, 0, 5, 0.0f, NOTHING},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The request and the recoil flag would otherwise carry over from the row before and pass for
    // this row's result.
    player->m_xStateSystem.m_nextState = nullptr;
    player->m_boRecoil = 0;
    player->m_fHealth = r.healthBefore;
    player->m_fInvulnerable = r.invulnerableBefore;
    player->m_bGodMode = r.godMode;
    player->m_boInfiniteLives = r.infiniteLives;
    float impact[4] = {0.0f, 0.0f, 50.0f, 1.0f};
    // The return value is 0 for every row, whether or not the hit landed, so the fields below are
    // what tell the outcomes apart.
    EXPECT_EQ(player->Hit(r.type, nullptr, nullptr, impact, r.damage), 0);
    EXPECT_FLOAT_EQ(player->m_fHealth, r.healthAfter);
    EXPECT_FLOAT_EQ(player->m_fInvulnerable, r.invulnerableAfter);
    // The states have different types, so the casts give the conditional one common pointer type.
    EXPECT_EQ(Next(), r.outcome == RECOIL ? (Util_CState*)&player->m_xStates.xHit
                      : r.outcome == DEATH ? (Util_CState*)&player->m_xStates.xDeath
                                           : nullptr);
    EXPECT_EQ(player->m_boRecoil, r.outcome == RECOIL ? 1 : 0);
  }
}

// One character goes through the three cases in turn, its health running 5, 5, 4, 4: the driving
// level ignores the hit, the giant takes it, and the Death state ignores the last one.
TEST_F(PlayerHits, NoHitLandsWhileDeadOrInADrivingLevelAndTheGiantRecoilsWithoutTheHitState) {
  level->m_eGameType = EPSEGAMETYPE_DRIVING;
  player->Hit(EPSEHIT_TYPE_ENEMY_MELEE, nullptr, nullptr, nullptr, 1.0f);
  EXPECT_EQ(player->m_fHealth, 5.0f);
  level->m_eGameType = EPSEGAMETYPE_PLATFORM;
  playerClass->controlType = EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL;
  player->Hit(EPSEHIT_TYPE_ENEMY_MELEE, nullptr, nullptr, nullptr, 1.0f);
  EXPECT_EQ(player->m_fHealth, 4.0f);
  EXPECT_EQ(player->m_boRecoil, 1);
  // The giant's recoil is the flag alone; no state change is requested.
  EXPECT_EQ(Next(), nullptr);
  player->m_xStateSystem.ChangeToState(&player->m_xStates.xDeath);
  Apply();
  // The giant's hit may have left invulnerability behind. With it cleared, the Death state is what
  // has to stop the next hit.
  player->m_fInvulnerable = 0.0f;
  player->Hit(EPSEHIT_TYPE_ENEMY_MELEE, nullptr, nullptr, nullptr, 1.0f);
  EXPECT_EQ(player->m_fHealth, 4.0f);
}

// Both settings of allowStalling get the same hit. With it off there is no stall and no crash
// effect, yet the invulnerability is given either way, at 1 s instead of the 2 s of a hit on the
// ground.
TEST_F(PlayerHits, AFlyingHitStallsWhenTheClassAllowsItAndAlwaysGivesTheCrashsInvulnerability) {
  level->m_eGameType = EPSEGAMETYPE_FLYING;
  // An effect that writes its starts to the call log, so the test can count them by node id.
  auto* crash = AddBare(new ("File", 0, 0x1001) gametest::TRecordingEffect<CFWorldNodeEffect>(), "crash");
  playerClass->vehicleImpactEffect.nodePtr = crash;
  ASSERT_TRUE(player->movingTransform && crash->movingTransform);
  const float flying[4] = {3.0f, -1.0f, 12.0f, 1.0f};
  for (int k = 0; k < 4; ++k) player->movingTransform->velocityPer60th[k] = flying[k];
  const std::string started = gametest::F("start(%08X)", gametest::N("crash"));
  for (int allow : {0, 1}) {
    SCOPED_TRACE(allow);
    g_scriptCallLog.Clear();
    // Zeroed so that a velocity found on the effect afterwards was put there by this hit.
    for (int k = 0; k < 3; ++k) crash->movingTransform->velocityPer60th[k] = 0.0f;
    player->m_xStateSystem.m_nextState = nullptr;
    playerClass->allowStalling = (char)allow;
    // The pass before leaves 1.0 here, which could hide whether this hit sets it again.
    player->m_fInvulnerable = 0.0f;
    float impact[4] = {10.0f, 20.0f, 30.0f, 1.0f};
    player->Hit(EPSEHIT_TYPE_ENEMY_PROJECTILE, nullptr, nullptr, impact, 1.0f);
    EXPECT_EQ(Next(), allow ? (Util_CState*)&player->m_xStates.xStall : nullptr);
    EXPECT_EQ(player->m_fInvulnerable, 1.0f);
    EXPECT_EQ(player->m_boInvulnerableFlash, 0);
    EXPECT_EQ(player->m_fHealth, 5.0f) << "no damage in flight";
    // The crash effect starts at the impact and goes on at the character's speed.
    EXPECT_EQ(Count(started), allow);
    // The speed is expected to match the character's own, not the impact's values, and to stay 0
    // when no crash effect starts.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(crash->movingTransform->velocityPer60th[k], allow ? flying[k] : 0.0f) << k;
  }
}

// StartHitFX is called directly instead of through Hit, so the invulnerability that follows a hit
// plays no part in the timing.
TEST_F(PlayerHits, HitEffectsStartEachTimeButTheHitSoundWaitsThreeTenthsOfASecond) {
  auto* fx = AddBare(new ("File", 0, 0x1001) gametest::TRecordingEffect<CFWorldNodeEffect>(), "hitfx");
  playerClass->hitFX1.nodePtr = fx;
  const std::string started = gametest::F("start(%08X)", gametest::N("hitfx"));
  const std::string sound =
      gametest::F("CFSoundContext::PlaySoundPositional(%08X", g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_PLATFORM_QF_HIT]);
  float impact[4] = {0.0f, 10.0f, 0.0f, 1.0f};
  const struct Step {
    int frames;  // frames run before the hit
    // Running totals, because the log is not cleared between steps.
    int starts, sounds;
  } steps[] = {{0, 1, 1}, {6, 2, 1}, {6, 3, 1}, {7, 4, 2}};
  // The hits come 0, 6, 12 and 19 frames after the start, that is at 0, 0.1, 0.2 and about 0.317
  // s. The effect starts at all four, the sound at the first and the last. 19 frames are used
  // because 18 would fall right on the 0.3 s limit.
  for (const Step& s : steps) {
    for (int i = 0; i < s.frames; ++i) player->Update();
    fx->SetRunning(false);  // the last effect has finished
    player->StartHitFX(nullptr, impact);
    EXPECT_EQ(Count(started), s.starts);
    EXPECT_EQ(Count(sound), s.sounds);
  }
}

TEST_F(PlayerHits, OnAndOffFlashingBlinksTwentyTimesInTwoSecondsAndEndsVisible) {
  player->m_fInvulnerable = 2.0f;
  player->m_boInvulnerableFlash = 1;
  int periods = 0, wasVisible = 1;
  // 130 frames are about 2.17 s, a little past the 2 s set, so the end of the flashing is covered
  // too.
  for (int frame = 0; frame < 130; ++frame) {
    player->UpdateInvulnerable();
    const int visible = player->nodeFlags.visible;
    // A blink is counted when the character comes back into view. 20 of them in 2 s make one every
    // 0.1 s, or 6 frames.
    if (visible && !wasVisible) ++periods;
    wasVisible = visible;
  }
  EXPECT_EQ(periods, 20);
  EXPECT_EQ(player->m_fInvulnerable, 0.0f);
  EXPECT_EQ(player->nodeFlags.visible, 1);
  // Without the flash the character stays visible throughout.
  player->m_fInvulnerable = 2.0f;
  player->m_boInvulnerableFlash = 0;
  for (int frame = 0; frame < 130; ++frame) {
    player->UpdateInvulnerable();
    ASSERT_EQ(player->nodeFlags.visible, 1);
  }
}

// The flash swaps the actor's render parameters for the red shell and keeps the actor's own aside.
// The test follows both pointers, the shell's alpha as the time runs down, and the swap back at
// the end.
TEST_F(PlayerHits, TheRedShellFadesWithTheInvulnerabilityAndTheActorsOwnPartsComeBack) {
  playerClass->hitReactStyle = EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_RED;
  player->m_pxRedFlashRenderParms = new ("File", 0, 0x1001) CFRenderParms();
  player->m_pxRedFlashRenderParms->SetRenderMode_Shell(1, 5.0f, 255, 32, 32, 0);
  CFActorResource* actor = new ("File", 0, 0x1001) CFActorResource(0u, 0u, 0, 0);
  CFRenderParms* own = new ("File", 0, 0x1001) CFRenderParms();
  actor->SetRenderParms(own);
  // The actor keeps its own reference, so giving up the test's leaves the single one that is
  // checked at the end.
  own->Release();
  player->actorResource = actor;
  // A reference into the live parameters, so each read below sees what the latest update wrote.
  const int& alpha = player->m_pxRedFlashRenderParms->renderParms[1].shell.a;
  const struct Row {
    float invulnerable;
    int flash;
    int alpha;
  } rows[] = {{2.0f, 1, 127}, {1.0f, 1, 39}, {0.5f, 1, 0}, {1.9f, 0, 0}};
  // From the second row on the actor already wears the shell. The preserved pointer must still be
  // the actor's own parameters and not the shell, or they could not be put back. The last row has
  // no flash: the alpha drops to 0 but the shell stays on while invulnerability lasts.
  for (const Row& r : rows) {
    player->m_fInvulnerable = r.invulnerable;
    player->m_boInvulnerableFlash = r.flash;
    player->UpdateFlashState();
    EXPECT_EQ(alpha, r.alpha) << r.invulnerable;
    EXPECT_EQ(actor->renderParms, player->m_pxRedFlashRenderParms);
    EXPECT_EQ(player->m_pxPreservedRenderParms, own);
  }
  // With no time left, the update takes the shell off and empties the preserved slot.
  player->m_fInvulnerable = 0.0f;
  player->UpdateInvulnerable();
  EXPECT_EQ(actor->renderParms, own);
  EXPECT_EQ(player->m_pxPreservedRenderParms, nullptr);
  // Back to one reference: the swap and its return neither leaked nor lost one.
  EXPECT_EQ(own->refCount, 1);
  // The actor belongs to this test, so the player must let go of it before it is deleted.
  actor->SetRenderParms(nullptr);
  player->actorResource = nullptr;
  delete actor;
}

TEST_F(PlayerHits, TheActionsActOnTheFirstSlotsCharacterAndNothingWithout) {
  RunAction(qftools::WsActionEntry("MakeInvulnerable").Set("invulnerableTime", {3.5}).Set("flash", {0}));
  EXPECT_EQ(player->m_fInvulnerable, 3.5f);
  EXPECT_EQ(player->m_boInvulnerableFlash, 0);
  RunAction(qftools::WsActionEntry("HidePlayer").Set("hide", {1}));
  // The flag has three values: 1 hides, -1 asks for the character to be shown again, and 0 means
  // nothing is forced. The next flash update carries out the -1 and resets it to 0.
  EXPECT_EQ(player->m_nForceInvisible, 1);
  player->UpdateFlashState();
  EXPECT_EQ(player->nodeFlags.visible, 0);
  RunAction(qftools::WsActionEntry("HidePlayer").Set("hide", {0}));
  EXPECT_EQ(player->m_nForceInvisible, -1);
  // Clears the 3.5 s left by the first action, so flashing has no say in the visibility checked
  // next.
  player->m_fInvulnerable = 0.0f;
  player->UpdateFlashState();
  EXPECT_EQ(player->nodeFlags.visible, 1);
  EXPECT_EQ(player->m_nForceInvisible, 0);
  // The slot is emptied but the test's player still exists, so its unchanged fields show that
  // neither action reached it.
  g_globalData.m_axMainCharacters[0] = nullptr;
  RunAction(qftools::WsActionEntry("MakeInvulnerable").Set("invulnerableTime", {9.0}).Set("flash", {1}));
  RunAction(qftools::WsActionEntry("HidePlayer").Set("hide", {1}));
  EXPECT_EQ(player->m_fInvulnerable, 0.0f);
  EXPECT_EQ(player->m_nForceInvisible, 0);
}

/// A pickup record of the type and value, not in any list, that notes its collection.
struct Pickup : CPickup {
  // The value is narrowed to a signed char, so it has to stay within -128 to 127. The fixed index
  // 3 is what the log prefixes below look for.
  Pickup(int type, int value) { m_eType = type, m_nValue = (signed char)value, m_nIndex = 3; }
  void CollectPickup() override { g_scriptCallLog.Add("CPickup::CollectPickup(%d, %d)", m_eType, m_nIndex); }
};

TEST_F(PlayerHits, PickupsAreTakenOnlyWhenTheyHelpAndCountIntoTheLevelsProgress) {
  // Points into the live progress record, so the later checks read current counts without fetching
  // it again.
  const int* counts = progress->m_xCurrentLevelProgress.m_anPickupsCollected;
  // Health at full health: not taken, and it stays.
  EXPECT_EQ(player->CanProcessThisPickup(EPSEPICKUP_TYPE_HEALTH), 0);
  Pickup health(EPSEPICKUP_TYPE_HEALTH, 2);
  // The result is 1 even though the pickup is refused; the missing log line and the count of 0
  // show that it was not taken.
  EXPECT_EQ(player->ProcessPickup(&health), 1);
  EXPECT_EQ(Count("CPickup::CollectPickup"), 0);
  EXPECT_EQ(counts[EPSEPICKUP_TYPE_HEALTH], 0);
  // Below it: up to the start's health, with the sound, counted by its value.
  player->m_fHealth = 4.0f;
  EXPECT_EQ(player->CanProcessThisPickup(EPSEPICKUP_TYPE_HEALTH), 1);
  player->ProcessPickup(&health);
  // 4 + 2 would be 6 and is cut to 5, while the count below still grows by the full value of 2.
  EXPECT_EQ(player->m_fHealth, 5.0f);
  EXPECT_EQ(counts[EPSEPICKUP_TYPE_HEALTH], 2);
  EXPECT_EQ(Count("CPickup::CollectPickup(2, 3)"), 1);
  EXPECT_EQ(Count(gametest::F("CFSoundContext::PlaySound(%08X", g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_PLANE_Z_PICKUP])), 1);
  Pickup zs(EPSEPICKUP_TYPE_GIANT_Z_PICKUP, 7);
  player->ProcessPickup(&zs);
  EXPECT_EQ(progress->m_nTotalZsCollected, 7);
  EXPECT_EQ(counts[EPSEPICKUP_TYPE_GIANT_Z_PICKUP], 7);
  // AddHealth keeps to 0..5.
  for (const float* d : {(const float[]){3.0f, 5.0f}, (const float[]){-9.0f, 0.0f}, (const float[]){2.5f, 2.5f}}) {
    // Each step goes on from the last: 5 + 3 stays at 5, 5 - 9 stops at 0, and 0 + 2.5 gives 2.5.
    player->AddHealth(d[0]);
    EXPECT_EQ(player->m_fHealth, d[1]);
  }
  // A growl only in the giant's state below three.
  EXPECT_EQ(player->CanProcessThisPickup(EPSEPICKUP_TYPE_GROWL), 0);
  player->m_xStateSystem.ChangeToState(&player->m_xStates.xGiantNimbrel);
  Apply();
  // Set after the state is entered, so entering it cannot overwrite the counter.
  player->m_xStates.xGiantNimbrel.m_fGrowlCounter = 2.0f;
  EXPECT_EQ(player->CanProcessThisPickup(EPSEPICKUP_TYPE_GROWL), 1);
  player->m_xStates.xGiantNimbrel.m_fGrowlCounter = 3.0f;
  EXPECT_EQ(player->CanProcessThisPickup(EPSEPICKUP_TYPE_GROWL), 0);
  // The growl limit does not hold back other types, even with the counter full.
  EXPECT_EQ(player->CanProcessThisPickup(EPSEPICKUP_TYPE_FUELCAN), 1);
}

TEST_F(PlayerHits, APickupTypeFromOutsideTheCountTableIsTakenWithoutACount) {
  // A copy of the record's first ints, two more than there are pickup types, compared byte by byte
  // at the end so that a stray count in that span shows.
  int before[GAME_NOOF_PICKUP_TYPES + 2];
  memcpy(before, &progress->m_xCurrentLevelProgress, sizeof before);
  // One below the table, the first index past its end, and one far beyond it.
  for (int type : {-1, GAME_NOOF_PICKUP_TYPES, 200}) {
    Pickup odd(type, 5);
    EXPECT_EQ(player->ProcessPickup(&odd), 1);
    EXPECT_EQ(Count(gametest::F("CPickup::CollectPickup(%d, 3)", type)), 1);
  }
  EXPECT_EQ(memcmp(before, &progress->m_xCurrentLevelProgress, sizeof before), 0);
}

TEST_F(PlayerHits, RumbleGoesToTheControllerOnlyWithVibrationOn) {
  CQFController* pad = new ("File", 0, 0x100D) CQFController();
  CFWorldNodeController padNode;
  padNode.controller = pad;
  player->m_pxController = &padNode;
  CGameOptions options;
  g_globalData.m_pxGameOptions = &options;
  options.m_xCurrentOptions.m_uOptionsFlags.m_boVibration = 0;
  // With vibration off the request is dropped at once and not queued for later: after the option
  // is turned on, the list holds one entry, not two.
  player->AddRumble(1.0f, 0.5f, 0.1f, 0.2f, 0.0f, EBRUMBLESTYLE_SMOOTH);
  EXPECT_EQ(pad->m_xRumbleList.GetNumEntries(), 0);
  options.m_xCurrentOptions.m_uOptionsFlags.m_boVibration = 1;
  player->AddRumble(1.0f, 0.5f, 0.1f, 0.2f, 0.0f, EBRUMBLESTYLE_SMOOTH);
  ASSERT_EQ(pad->m_xRumbleList.GetNumEntries(), 1);
  const CControllerRumble* r = static_cast<const CControllerRumble*>(pad->m_xRumbleList.GetFirst());
  EXPECT_EQ(r->m_fAmplitude, 1.0f);
  EXPECT_EQ(r->m_fDuration, 0.5f);
  EXPECT_EQ(r->m_fAttack, 0.1f);
  EXPECT_EQ(r->m_fDecay, 0.2f);
  EXPECT_EQ(r->m_nMotor, 1);
  player->StopRumble();
  // The options and the controller node are locals of this test, so the pointers to them are
  // cleared before they go out of scope.
  g_globalData.m_pxGameOptions = nullptr;
  player->m_pxController = nullptr;
  // The node lives on until the end of the test, past the delete below, and must not keep a
  // pointer to the deleted pad.
  padNode.controller = nullptr;
  delete pad;
}

// The trigger callback is called directly with different states and box types. The box has to
// report that its action is due; merely waiting inside it does nothing.
TEST_F(PlayerHits, ADeathboxTakesOneHealthAndAsksForAFallDeathUnlessInGodMode) {
  CTriggerBoxDeathbox box;
  const auto report = [&](ETriggerState state) {
    CPropMainCharacter::InTriggerBoxCallback(state, EPSETRIGGER_TYPE_DEATHBOX, player, player, &box);
  };
  report(ETRIGGERSTATE_INBOX_WAITING);
  EXPECT_EQ(Next(), nullptr);
  player->m_bGodMode = 1;
  report(ETRIGGERSTATE_INBOX_PERFORMACTION);
  EXPECT_EQ(Next(), nullptr);
  EXPECT_EQ(player->m_fHealth, 5.0f);
  player->m_bGodMode = 0;
  // Starting above the normal 5 shows the order: 6 is first cut to 5 and then loses one, giving 4.
  player->m_fHealth = 6.0f;
  report(ETRIGGERSTATE_INBOX_PERFORMACTION);
  EXPECT_EQ(player->m_fHealth, 4.0f);
  EXPECT_EQ((unsigned int)player->m_xStateSystem.m_nPassingData, 0x20000000u);
  EXPECT_EQ(Next(), &player->m_xStates.xDeath);
  // A checkpoint box means nothing to the character.
  player->m_xStateSystem.m_nextState = nullptr;
  CPropMainCharacter::InTriggerBoxCallback(ETRIGGERSTATE_INBOX_PERFORMACTION, EPSETRIGGER_TYPE_CHECKPOINT, player,
                                           player, &box);
  EXPECT_EQ(Next(), nullptr);
  EXPECT_EQ(player->m_fHealth, 4.0f);
}

}  // namespace
