// Game variables: binding each one to its live value, and reading it.
#include "CVariablePointer.h"
#include "Enemies/CPropPatrollingEnemy.h"

#include <string.h>

#include "CGlobalData.h"
#include "LevelManagers.h"
#include "LevelObjects/CPropPowerGenerator.h"
#include "Player/CPropMainCharacter.h"
#include "MiniGames/CAsteroidsController.h"
#include "MiniGames/CMiniGame_BusinessOwnership.h"
#include "MiniGames/CScrapScrambleController.h"
#include "MiniGames/CSneakySneakyController.h"
#include "MiniGames/CTrainStopersController.h"
#include "MiniGames/CWakeyShakeyController.h"

namespace {

// The largest count a pickup total shows.
const int kMaxPickupCount = 2147483647;
// The sleepy seeds of the whole game, of either kind.
const int kTotalSleepySeeds = 27;

// The pickup types whose current-level counts the HUD shows.
const int kPickupTypeFuelCan = 0;
// These constants index the pickup array of the current level's progress. Reset does no bounds
// check on them, so the values must fit that array.
const int kPickupTypeGeneral = 1;
const int kPickupTypeGiantZ = 5;

}  // namespace

// A new variable is unbound. While its pointer is null, both Return methods give 0 and
// FillVariableStore leaves the store alone, whatever type is set.
CVariablePointer::CVariablePointer() : m_eGameVar(EPSEGAME_VARIABLE_NONE), m_eVariableType(EVARIABLETYPE_VOID) {
  m_uVarPtr.m_pVoid = nullptr;
  m_uMin.m_int = m_uMax.m_int = 0;
}

// The id must be stored before Reset runs, because Reset picks its row from m_eGameVar. A row
// whose owner object does not exist yet is not bound here, so Reset has to run again once it does.
void CVariablePointer::InitFromGameVar(EPSEGameVariable i_eGameVar) {
  m_eGameVar = i_eGameVar;
  Reset();
}

// The binding of one row: set together so that a row never ends half bound.
namespace {
// Works on the variable under Reset by reference. Only Bind tests the pointer; the range methods
// write in any case, so a row without an owner still gets its limits.
struct TBinder {
  CVariablePointer& v;
  void Bind(EVariableType type, void* ptr) {
    // Type and pointer are skipped together, so a freshly constructed variable stays
    // EVARIABLETYPE_VOID with a null pointer, which is the state the readers test for.
    if (!ptr) return;  // no owner object: stays as it was
    v.m_eVariableType = type;
    v.m_uVarPtr.m_pVoid = ptr;
  }
  // The limits are kept as float bits even where the row's type is INT, as for the volumes.
  // Whoever reads them must use the same member: the 255.0f of a volume, read through m_int, would
  // come out as 1132396544.
  void FloatRange(float lo, float hi) { v.m_uMin.m_float = lo, v.m_uMax.m_float = hi; }
  void IntRange(int lo, int hi) { v.m_uMin.m_int = lo, v.m_uMax.m_int = hi; }
  /// An INT whose minimum is a float and whose maximum is an integer, as the pickup counts are.
  void PickupRange() { v.m_uMin.m_float = 0.0f, v.m_uMax.m_int = kMaxPickupCount; }
};
}  // namespace

// Finds the owner objects first, then lets the row of m_eGameVar choose type, address and limits.
// The address stays live, so later reads see the current value, but the limits are copied here and
// only change at the next Reset.
void CVariablePointer::Reset() {
  // Rows that set no range, such as the flags, strings and bools, rely on this and end with 0 for
  // both limits.
  m_uMin.m_int = m_uMax.m_int = 0;
  TBinder b{*this};
  CGlobalData& g = g_globalData;
  // Each owner is tested before the address of one of its members is taken. Computed from a null
  // owner, the address of a member that is not the first would usually be small but not null, and
  // Bind's test would let it through.
  CGameOptionsData* options = g.m_pxGameOptions ? &g.m_pxGameOptions->m_xCurrentOptions : nullptr;
  CGameProgress* progress = g.m_pxGameProgress;
  // Only the character in slot 0 is read. The drive, giant, business and shrink states are parts
  // of that character, so their pointers are null exactly when it is missing.
  CPropMainCharacter* mc = g.m_axMainCharacters[0];
  CMainCharacterStateDrive* drive = mc ? &mc->m_xStates.xDrive : nullptr;
  // The driving state holds its checkpoint timer by pointer, so the timer needs its own test. The
  // timer rows bind inside that object, and a different timer is only picked up by another Reset.
  CDrivingCheckpointTimer* timer = drive ? drive->m_pxCheckpointTimer : nullptr;
  CMainCharacterStateGiantNimbrel* giant = mc ? &mc->m_xStates.xGiantNimbrel : nullptr;
  CMainCharacterStateMiniGame_Ownership* business = mc ? &mc->m_xStates.xMiniGame_Ownership : nullptr;
  CMainCharacterStateShrinkRay* shrink = mc ? &mc->m_xStates.xShrinkRay : nullptr;
  CSleepySeedLocator* locator = g.m_pxCurrentLevel ? g.m_pxCurrentLevel->m_pxSleepySeedLocator : nullptr;
  int* pickups = progress ? progress->m_xCurrentLevelProgress.m_anPickupsCollected : nullptr;
  int* objectives = progress ? progress->m_anObjectiveNumCollected : nullptr;
  int* counts = progress ? progress->m_anObjectiveCount : nullptr;

  // A row's objective slot: the collected count, the slot's total as the maximum.
  auto objective = [&](int slot) {
    // Bind could not catch this case: with null arrays &objectives[2] is not null, and
    // counts[slot] would be read through a null pointer for the range.
    if (!progress) return;
    b.Bind(EVARIABLETYPE_INT, &objectives[slot]);
    // With 3 of 8 collected in a slot, the variable reads 3 and follows the count from then on,
    // while the maximum stays the 8 copied here.
    b.IntRange(0, counts[slot]);
  };

  switch (m_eGameVar) {
    case EPSEGAME_VARIABLE_MUSIC_VOLUME:
      b.Bind(EVARIABLETYPE_INT, options ? &options->m_nMusicVolume : nullptr);
      b.FloatRange(0.0f, 255.0f);
      break;
    case EPSEGAME_VARIABLE_SFX_VOLUME:
      b.Bind(EVARIABLETYPE_INT, options ? &options->m_nSFXVolume : nullptr);
      b.FloatRange(0.0f, 255.0f);
      break;
    case EPSEGAME_VARIABLE_SPEECH_VOLUME:
      b.Bind(EVARIABLETYPE_INT, options ? &options->m_nSpeechVolume : nullptr);
      b.FloatRange(0.0f, 255.0f);
      break;
    case EPSEGAME_VARIABLE_OPTION_FLAGS:
      b.Bind(EVARIABLETYPE_BITFIELD, options ? &options->m_uOptionsFlags : nullptr);
      break;
    case EPSEGAME_VARIABLE_HEALTH:
      b.Bind(EVARIABLETYPE_FLOAT, mc ? &mc->m_fHealth : nullptr);
      b.FloatRange(0.0f, 5.0f);
      break;
    case EPSEGAME_VARIABLE_PICKUPS:
      b.Bind(EVARIABLETYPE_INT, pickups ? &pickups[kPickupTypeGeneral] : nullptr);
      b.PickupRange();
      break;
    case EPSEGAME_VARIABLE_TIMER:
      // The field belongs to g_globalData itself, so this row binds without an owner test. Its
      // limits are fCamMin and fCamMax as they stand at this call.
      b.Bind(EVARIABLETYPE_FLOAT, &g.fCamRotationMovement);
      b.FloatRange(g.fCamMin, g.fCamMax);
      break;
    case EPSEGAME_VARIABLE_PLANE_FUEL:
      b.Bind(EVARIABLETYPE_FLOAT, mc ? &mc->m_fFuel : nullptr);
      b.FloatRange(0.0f, 100.0f);
      break;
    case EPSEGAME_VARIABLE_PLANE_GUN_TEMP:
      b.Bind(EVARIABLETYPE_FLOAT, mc ? &mc->m_fGunTemperature : nullptr);
      b.FloatRange(0.0f, 100.0f);
      break;
    case EPSEGAME_VARIABLE_FUEL_PICKUP:
      b.Bind(EVARIABLETYPE_INT, pickups ? &pickups[kPickupTypeFuelCan] : nullptr);
      b.PickupRange();
      break;
    case EPSEGAME_VARIABLE_DRIVING_VELOCITY:
      b.Bind(EVARIABLETYPE_FLOAT, drive ? &drive->m_fVelocity : nullptr);
      b.FloatRange(0.0f, 70.0f);
      break;
    case EPSEGAME_VARIABLE_DRIVING_TIMER:
      b.Bind(EVARIABLETYPE_FLOAT, timer ? &timer->m_fRemainingTime : nullptr);
      b.FloatRange(0.0f, 100000.0f);
      break;
    case EPSEGAME_VARIABLE_DRIVING_LAP_NUMBER:
      b.Bind(EVARIABLETYPE_INT, timer ? &timer->m_nLapNumber : nullptr);
      b.IntRange(0, 100);
      break;
    case EPSEGAME_VARIABLE_DRIVING_START_NITROS:
      b.Bind(EVARIABLETYPE_FLOAT, drive ? &drive->m_fNumNitros : nullptr);
      b.FloatRange(0.0f, 5.0f);
      break;
    case EPSEGAME_VARIABLE_NIMBREL_SPEED:
      b.Bind(EVARIABLETYPE_FLOAT, giant ? &giant->m_fMovementAmount : nullptr);
      b.FloatRange(0.0f, 1.0f);
      break;
    case EPSEGAME_VARIABLE_NIMBREL_TIMER:
      b.Bind(EVARIABLETYPE_FLOAT, business ? &business->m_fTimer : nullptr);
      // The maximum is the state's own m_fTimerMax at this moment. Without a character the range
      // collapses to 0 to 0, which code dividing by the range has to allow for.
      b.FloatRange(0.0f, business ? business->m_fTimerMax : 0.0f);
      break;
    case EPSEGAME_VARIABLE_LAZER_CHARGE:
      b.Bind(EVARIABLETYPE_FLOAT, giant ? &giant->m_fLazerRecharge : nullptr);
      b.FloatRange(0.0f, 1.0f);
      break;
    case EPSEGAME_VARIABLE_FLYING_WARNINGS:
      b.Bind(EVARIABLETYPE_BITFIELD, mc ? &mc->m_xWarningFlags : nullptr);
      break;
    case EPSEGAME_VARIABLE_PLANE_RECOVER_TIMER:
      b.Bind(EVARIABLETYPE_FLOAT, mc ? &mc->m_xStates.xStall.m_fRestartTime : nullptr);
      // The limit lives in the flying profile, a second object tested apart from the character. If
      // only the profile is missing, the value is still bound but its range is 0 to 0.
      b.FloatRange(0.0f, mc && mc->m_pxControlFlyingProfile ? mc->m_pxControlFlyingProfile->m_fStallRestartTime : 0.0f);
      break;
    case EPSEGAME_VARIABLE_TRACKING_TEMPERATURE:
      b.Bind(EVARIABLETYPE_FLOAT, g.m_pxHotOrColdManager ? &g.m_pxHotOrColdManager->m_fTemperature : nullptr);
      b.FloatRange(-1.0f, 1.0f);
      break;
    case EPSEGAME_VARIABLE_SIGN_DAMAGE:
      b.Bind(EVARIABLETYPE_FLOAT, business ? &business->m_fDamage : nullptr);
      b.FloatRange(0.0f, business ? business->m_fDamageMax : 0.0f);
      break;
    case EPSEGAME_VARIABLE_SUBTITLE_STRING:
      b.Bind(EVARIABLETYPE_STRINGCRC, &g.m_nCurrentSubtitle);
      break;
    case EPSEGAME_VARIABLE_SUBTITLE_COLOUR:
      // Only FillVariableStore handles a colour, as one word. ReturnVarAsFloat and ReturnVarAsCRC
      // have no case for it and give 0.
      b.Bind(EVARIABLETYPE_COLOUR, g.m_xCurrentSubtitleColour);
      break;
    case EPSEGAME_VARIABLE_GIANT_NIMBREL_INFO:
      b.Bind(EVARIABLETYPE_STRINGCRC, giant ? &giant->m_unInfoTextCRC : nullptr);
      break;
    case EPSEGAME_VARIABLE_GIANT_SPEED_BOOST:
      b.Bind(EVARIABLETYPE_BOOL, giant ? &giant->m_boSpeedBoost : nullptr);
      break;
    case EPSEGAME_VARIABLE_GIANT_WAKEY_SHAKEY_TIMER:
      // Static members of a controller exist for the whole run of the program, so this row and the
      // similar ones below need no owner test and bind even when that minigame is not being
      // played.
      b.Bind(EVARIABLETYPE_FLOAT, &CWakeyShakeyController::m_fTimeRemaining);
      break;
    case EPSEGAME_VARIABLE_GIANT_WAKEY_SHAKEY_PROGRESS:
      b.Bind(EVARIABLETYPE_FLOAT, &CWakeyShakeyController::m_fLevelState);
      break;
    case EPSEGAME_VARIABLE_SCRAP_SCRAMBLE_GOODBIN_COUNT:
      b.Bind(EVARIABLETYPE_INT, &CScrapScrambleController::m_nNoOfCorrectDrops);
      break;
    case EPSEGAME_VARIABLE_SCRAP_SCRAMBLE_BADBIN_COUNT:
      b.Bind(EVARIABLETYPE_INT, &CScrapScrambleController::m_nNoOfBadBinDrops);
      break;
    case EPSEGAME_VARIABLE_SCRAP_SCRAMBLE_COUNTDOWN:
      b.Bind(EVARIABLETYPE_FLOAT, &CScrapScrambleController::m_fCountdown);
      break;
    case EPSEGAME_VARIABLE_SCRAP_SCRAMBLE_TARGET:
      b.Bind(EVARIABLETYPE_INT, &CScrapScrambleController::m_nTargetDrops);
      break;
    case EPSEGAME_VARIABLE_SNEAKY_SNEAKY_TIMER:
      b.Bind(EVARIABLETYPE_FLOAT, &CSneakySneakyController::m_fGameTimer);
      b.FloatRange(0.0f, CSneakySneakyController::m_fMaxTimer);
      break;
    case EPSEGAME_VARIABLE_SNEAKY_SNEAKY_PICKUP_COUNT:
      b.Bind(EVARIABLETYPE_INT, &CSneakySneakyController::m_nPickupsCollected);
      break;
    case EPSEGAME_VARIABLE_SNEAKY_SNEAKY_TARGET_COUNT:
      b.Bind(EVARIABLETYPE_INT, &CSneakySneakyController::m_nTargetPickups);
      break;
    case EPSEGAME_VARIABLE_SLEEPY_SEED_FLASH:
      b.Bind(EVARIABLETYPE_BOOL, &CSleepySeedLocator::m_boVisible);
      break;
    // Slots are shared between levels: the crombie parts, the blueprint parts, the level 6 items
    // to destroy and the level 1 engine parts all read slot 0. The id therefore does not name a
    // counter of its own, and a row shows whatever its slot holds at the time.
    case EPSEGAME_VARIABLE_LEVEL_2_CROMBIE_PARTS: objective(0); break;
    case EPSEGAME_VARIABLE_LEVEL_2_WASHING_POWDER_ITEMS: objective(1); break;
    case EPSEGAME_VARIABLE_LEVEL_2_POSTERS_DESTROYED: objective(2); break;
    case EPSEGAME_VARIABLE_LEVEL_2_FLOWERBEDS_BLOWN: objective(3); break;
    case EPSEGAME_VARIABLE_LEVEL_3_BLUEPRINT_PARTS: objective(0); break;
    case EPSEGAME_VARIABLE_LEVEL_3_COGS_COLLECTED: objective(1); break;
    case EPSEGAME_VARIABLE_LEVEL_6_DESTROY_ITEMS: objective(0); break;
    case EPSEGAME_VARIABLE_LEVEL_6_GOLDEN_TICKETS: objective(1); break;
    case EPSEGAME_VARIABLE_LEVEL_6_SCALEWICK: objective(2); break;
    case EPSEGAME_VARIABLE_LEVEL_8_ENEMY_WAVE:
      b.Bind(EVARIABLETYPE_INT, &CPropPatrollingEnemy::m_snEnemiesKilledThisWave);
      // The size of the wave is copied, while the kill count is followed live. A wave of another
      // size only shows in the maximum after a new Reset.
      b.IntRange(0, CPropPatrollingEnemy::m_snEnemiesThisWave);
      break;
    case EPSEGAME_VARIABLE_LEVEL_8_SHRINKIFIER_INFO:
      b.Bind(EVARIABLETYPE_STRINGCRC, shrink ? &shrink->m_nChargeStringCRC : nullptr);
      break;
    case EPSEGAME_VARIABLE_LEVEL_8_SHRINKIFIER:
      b.Bind(EVARIABLETYPE_FLOAT, shrink ? &shrink->m_fChargedFactor : nullptr);
      b.FloatRange(0.0f, 1.0f);
      break;
    case EPSEGAME_VARIABLE_GIANTNIMBRELPICKUPS:
      b.Bind(EVARIABLETYPE_INT, pickups ? &pickups[kPickupTypeGiantZ] : nullptr);
      b.PickupRange();
      break;
    case EPSEGAME_VARIABLE_LEVEL1_ENGINE_PARTS: objective(0); break;
    case EPSEGAME_VARIABLE_LEVEL1_FUEL_CANS: objective(1); break;
    case EPSEGAME_VARIABLE_LEVEL1_ENGINE_PART_CRATES: objective(2); break;
    case EPSEGAME_VARIABLE_LEVEL1_MECHANIC_SPANNERS: objective(3); break;
    case EPSEGAME_VARIABLE_LEVEL1_NITRO_BOOST: objective(4); break;
    case EPSEGAME_VARIABLE_TRAIN_STOPERS_GAME_STATE:
      b.Bind(EVARIABLETYPE_FLOAT, &CTrainStopersController::ms_fTrainState);
      b.FloatRange(0.0f, 1.0f);
      break;
    case EPSEGAME_VARIABLE_TRAIN_STOPERS_COUNTDOWN:
      b.Bind(EVARIABLETYPE_STRINGCRC, &CTrainStopersController::ms_un32CountdownCRC);
      break;
    case EPSEGAME_VARIABLE_SIGN_INFO:
      b.Bind(EVARIABLETYPE_STRINGCRC, &CMiniGame_BusinessOwnership::ms_unInfoStringCRC);
      break;
    case EPSEGAME_VARIABLE_SCREEN_X:
      b.Bind(EVARIABLETYPE_INT, options ? &options->m_nScreenX : nullptr);
      b.FloatRange(-50.0f, 50.0f);
      break;
    case EPSEGAME_VARIABLE_SCREEN_Y:
      b.Bind(EVARIABLETYPE_INT, options ? &options->m_nScreenY : nullptr);
      b.FloatRange(-50.0f, 50.0f);
      break;
    case EPSEGAME_VARIABLE_GIANT_NIMBREL_ROAR:
      b.Bind(EVARIABLETYPE_FLOAT, giant ? &giant->m_fGrowlCounter : nullptr);
      b.FloatRange(0.0f, 3.0f);
      break;
    case EPSEGAME_VARIABLE_POWER_GENERATOR:
      b.Bind(EVARIABLETYPE_FLOAT, &CPropPowerGenerator::ms_fPowerGenerated);
      b.FloatRange(0.0f, 1.0f);
      break;
    case EPSEGAME_VARIABLE_TOBBLE_SLEEPY_SEEDS:
      b.Bind(EVARIABLETYPE_INT, locator ? &locator->m_nNumTobbleSeedsCollected : nullptr);
      // Both counts belong to the current level's locator. With no level or no locator the row
      // stays unbound and its range is 0 to 0.
      b.IntRange(0, locator ? locator->m_nNumTobbleSeeds : 0);
      break;
    case EPSEGAME_VARIABLE_NIMBREL_SLEEPY_SEEDS:
      b.Bind(EVARIABLETYPE_INT, locator ? &locator->m_nNumNimbrelSeedsCollected : nullptr);
      b.IntRange(0, locator ? locator->m_nNumNimbrelSeeds : 0);
      break;
    case EPSEGAME_VARIABLE_BONUS_CHARACTER_SELECTED:
      b.Bind(EVARIABLETYPE_BOOL, progress ? &progress->m_xCurrentBonusSelections.boCharacterModelSelected : nullptr);
      break;
    case EPSEGAME_VARIABLE_BONUS_SKIN_SELECTED:
      b.Bind(EVARIABLETYPE_BOOL, progress ? &progress->m_xCurrentBonusSelections.boSkinSelected : nullptr);
      break;
    case EPSEGAME_VARIABLE_BONUS_EFFECT_SELECTED:
      b.Bind(EVARIABLETYPE_BOOL, progress ? &progress->m_xCurrentBonusSelections.boEffectSelected : nullptr);
      break;
    case EPSEGAME_VARIABLE_ASTEROID_SHIELD_BAR:
      b.Bind(EVARIABLETYPE_FLOAT, &CAsteroidsController::ms_fStationHealth);
      b.FloatRange(0.0f, CAsteroidsController::ms_fMaxStationHealth);
      break;
    case EPSEGAME_VARIABLE_ASTEROID_TIMER:
      b.Bind(EVARIABLETYPE_FLOAT, &CAsteroidsController::ms_fTimeRemaining);
      b.FloatRange(0.0f, CAsteroidsController::ms_fGameDuration);
      break;
    case EPSEGAME_VARIABLE_TOTAL_Z_PICKUPS:
      // No range is set for this total, so both limits stay 0, unlike the pickup counts of the
      // current level.
      b.Bind(EVARIABLETYPE_INT, progress ? &progress->m_nTotalZsCollected : nullptr);
      break;
    case EPSEGAME_VARIABLE_TOTAL_TOBBLE_SEEDS:
      b.Bind(EVARIABLETYPE_INT, progress ? &progress->m_nNumTobbleSleepySeedsCollected : nullptr);
      b.IntRange(0, kTotalSleepySeeds);
      break;
    case EPSEGAME_VARIABLE_TOTAL_NIMBREL_SEEDS:
      b.Bind(EVARIABLETYPE_INT, progress ? &progress->m_nNumNimbrelSleepySeedsCollected : nullptr);
      b.IntRange(0, kTotalSleepySeeds);
      break;
    default:  // the rows that no code feeds
      break;
  }
}

// Copies the live value into the store and returns 1 only if it differs from what the store held,
// so a caller that keeps the same store between calls learns when to refresh. An unbound variable
// returns 0 and leaves the store untouched.
int CVariablePointer::FillVariableStore(UVariableStore* i_puVarStore) {
  if (!m_uVarPtr.m_pVoid) return 0;
  switch (m_eVariableType) {
    case EVARIABLETYPE_BOOL:
    case EVARIABLETYPE_INT:
    case EVARIABLETYPE_STRINGCRC:
    case EVARIABLETYPE_BITFIELD:
    case EVARIABLETYPE_COLOUR: {
      unsigned int word;
      // Taking the raw word lets one comparison serve signed, unsigned and colour data alike. When
      // a count goes from 4 to 5, this call returns 1 and the next one returns 0.
      memcpy(&word, m_uVarPtr.m_pVoid, sizeof word);
      if (word == i_puVarStore->m_bitfield) return 0;
      i_puVarStore->m_bitfield = word;
      return 1;
    }
    case EVARIABLETYPE_FLOAT:
    case EVARIABLETYPE_TIME:
      // Compared as floats, not as bits: 0.0 and -0.0 count as equal, while a NaN differs from
      // everything, itself included, and is reported as changed on every call.
      if (*m_uVarPtr.m_pFloat == i_puVarStore->m_float) return 0;
      i_puVarStore->m_float = *m_uVarPtr.m_pFloat;
      return 1;
    default:
      return 0;
  }
}

// Converts by value according to the bound type. An unbound variable gives 0.0, which the caller
// cannot tell from a real zero.
float CVariablePointer::ReturnVarAsFloat() {
  if (!m_uVarPtr.m_pVoid) return 0.0f;
  switch (m_eVariableType) {
    case EVARIABLETYPE_BOOL: return *m_uVarPtr.m_pBool ? 1.0f : 0.0f;
    // A float holds 24 significant bits, so large counts may be rounded: 16777217 reads as
    // 16777216.
    case EVARIABLETYPE_INT: return (float)*m_uVarPtr.m_pInt;
    case EVARIABLETYPE_FLOAT:
    case EVARIABLETYPE_TIME: return *m_uVarPtr.m_pFloat;
    case EVARIABLETYPE_STRINGCRC:
    // The word is converted as a number, not reinterpreted as float bits: flags with bits 0 and 2
    // set read as 5.0. A large CRC can lose its low digits this way, so exact comparisons need
    // ReturnVarAsCRC.
    case EVARIABLETYPE_BITFIELD: return (float)*m_uVarPtr.m_pBitfield;
    default: return 0.0f;
  }
}

unsigned int CVariablePointer::ReturnVarAsCRC() {
  if (!m_uVarPtr.m_pVoid) return 0;
  switch (m_eVariableType) {
    case EVARIABLETYPE_BOOL: return *m_uVarPtr.m_pBool ? 1u : 0u;
    // An INT is read through the bitfield pointer and keeps its bit pattern, so -1 comes back as
    // 4294967295.
    case EVARIABLETYPE_INT:
    case EVARIABLETYPE_STRINGCRC:
    case EVARIABLETYPE_BITFIELD: return *m_uVarPtr.m_pBitfield;
    case EVARIABLETYPE_FLOAT:
    case EVARIABLETYPE_TIME: {
      // Truncated towards zero; a value outside the unsigned range reads 0 rather than undefined.
      const float f = *m_uVarPtr.m_pFloat;
      // The test has to come before the cast. 2.9 gives 2 and -1.5 gives 0; a NaN fails both
      // comparisons and gives 0 as well.
      return f >= 0.0f && f < 4294967296.0f ? (unsigned int)f : 0u;
    }
    default: return 0;
  }
}
