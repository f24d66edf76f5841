/*
 * Turns the drive state's start count into a text, an announcer call and a red or green light.
 * PostLoadFixup finds the text overlay and switches the green light off, and the first Update
 * looks up the texts. Each Update then derives a stage from the count and acts on the text and
 * sound when the stage changes. The lights follow the sign of the count instead, whether or not
 * the countdown is enabled. Update also ends the countdown by clearing the drive state's enable
 * flag.
 */
#include "COverlayDrivingStartCountdown.h"

#include "CPropMainCharacter.h"
#include "Effects/Graphics.h"
#include "qexp_DrivingCountdownOverlay.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bKernel/crc.h"
#include "bKernel/file.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldSector.h"

// Indexed by stage, with go at 0 and three at 3; the announcer tables below must keep the same
// order.
static const char* const kCountdownKeys[4] = {"DRIVING_START_GO", "DRIVING_START_ONE", "DRIVING_START_TWO",
                                              "DRIVING_START_THREE"};
// The announcer by stage (go, one, two, three): the English recordings for the UK and US, the sound
// effects' own for every other language.
static const char* const kAnnouncerEnglish[4] = {"s_race_announcer_go.wav", "s_race_announcer_1.wav",
                                                 "s_race_announcer_2.wav", "s_race_announcer_3.wav"};
static const char* const kAnnouncerOther[4] = {"s_sfx_race_announcer_go.wav", "s_sfx_race_announcer_1.wav",
                                               "s_sfx_race_announcer_2.wav", "s_sfx_race_announcer_3.wav"};
static const int kStageThree = 3;
static const float kCountStart = 3.0f, kCountOff = -1.0f;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;

static CMainCharacterStateDrive* LeadDrive() {
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  return lead ? &lead->m_xStates.xDrive : nullptr;
}

static const CECDrivingCountdownOverlay* Info(const CFWorldNode* node) {
  return node->entityClass ? dynamic_cast<const CECDrivingCountdownOverlay*>(node->entityClass) : nullptr;
}

void COverlayDrivingStartCountdown::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeOverlaySet::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // The text overlay is searched for by name in the level's sector, whereas the lights come from
  // the entity class; either may be absent without stopping the other.
  CFWorldNode* target = level && level->worldSector
                            ? level->worldSector->FindNodeByCrc(bkStringLwrCRC(DRIVING_COUNTDOWN_TARGET, 0))
                            : nullptr;
  m_pxTarget = target ? dynamic_cast<CFWorldNodeStringOverlay*>(target) : nullptr;
  if (const CECDrivingCountdownOverlay* info = Info(this))
    UtilSwitchOffEffectRecursive(info->drivingCountdownOverlayPSD.greenLightEffect.Node(), 0, 0, 0);
}

void COverlayDrivingStartCountdown::FixupStrings() {
  m_boFixedUpStrings = 1;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFStringTableResource* table = level ? static_cast<CFStringTableResource*>(level->m_pxStringTable) : nullptr;
  if (table)
    for (int i = 0; i < 4; ++i) {
      m_unDrivingCountdownStringsIds[i] = bkStringCRC(kCountdownKeys[i], 0);
      m_nDrivingCountdownStrings[i] = table->FindStringByCRC(m_unDrivingCountdownStringsIds[i]);
    }
  m_eStage = DRIVING_COUNTDOWN_NO_STAGE;
  // Put in place ahead of time, because a count of 3 or more sets no stage and the overlay would
  // otherwise appear with no countdown text.
  if (m_nDrivingCountdownStrings[kStageThree] && m_pxTarget) m_pxTarget->SetString(m_nDrivingCountdownStrings[kStageThree]);
}

void COverlayDrivingStartCountdown::Update() {
  // Copied before the stage is worked out below, so the two differ just in the frame where the
  // stage changes; that keeps each call from repeating every frame.
  m_eLastStage = m_eStage;
  if (!m_boFixedUpStrings) FixupStrings();
  CFWorldNodeOverlaySet::Update();
  CMainCharacterStateDrive* drive = LeadDrive();
  if (!drive) return;
  const float c = drive->m_fStartCountdown;
  if (!drive->m_boEnableCountdown) {
    if (m_pxTarget && m_pxTarget->nodeFlags.visible) m_pxTarget->ShowNode(0);
    // Setting a text clears the overlay's string id, so while the countdown is off this repeats.
    if (m_pxTarget && m_pxTarget->stringID != m_unDrivingCountdownStringsIds[kStageThree] &&
        m_nDrivingCountdownStrings[kStageThree])
      m_pxTarget->SetString(m_nDrivingCountdownStrings[kStageThree]);
  } else {
    // Go stays up from 0 down to -1. This return leaves the text visible for one more frame; the
    // next Update takes the disabled branch and hides it.
    if (c <= kCountOff) {
      drive->m_boEnableCountdown = 0;
      return;
    }
    if (m_pxTarget && !m_pxTarget->nodeFlags.visible) m_pxTarget->ShowNode(1);
    // A count of 2.4 gives 3, 0.5 gives 1 and -0.5 gives 0, which is go. Counts of 3 and up are
    // left out, as 3.0 would give stage 4, past the end of the tables.
    if (c < kCountStart) m_eStage = (int)(c + 1.0f);
    const CDrivingCheckpointTimer* timer = drive->m_pxCheckpointTimer;
    // Text and sound need a checkpoint timer with time left. The stage advances regardless, so one
    // that passes without time is not announced late. The range test guards the table lookups
    // against the no-stage value.
    if (timer && timer->m_fRemainingTime > 0.0f && m_eStage != m_eLastStage && m_eStage >= 0 && m_eStage <= kStageThree) {
      if (m_pxTarget && m_nDrivingCountdownStrings[m_eStage]) m_pxTarget->SetString(m_nDrivingCountdownStrings[m_eStage]);
      const bool english = bLanguage == BLANGUAGEID_UK || bLanguage == BLANGUAGEID_US;
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      if (CSFXManager* sounds = level ? level->m_pxSFXManager : nullptr)
        sounds->PlaySound(bkStringCRC((english ? kAnnouncerEnglish : kAnnouncerOther)[m_eStage], 0), 255, nullptr, 0,
                          kSoundMinRange, kSoundMaxRange);
    }
  }
  const CECDrivingCountdownOverlay* info = Info(this);
  // Only the lights need the entity class, so text and sound have been handled by now.
  if (!info) return;
  CFWorldNode* red = info->drivingCountdownOverlayPSD.redLightEffect.Node();
  CFWorldNode* green = info->drivingCountdownOverlayPSD.greenLightEffect.Node();
  // Uses the count read at the start of the frame: red above 0, green from 0 down, so green stays
  // on after the countdown ends for as long as the count is not raised again.
  if (c > 0.0f) {
    UtilSwitchOnEffectRecursive(red, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
    UtilSwitchOffEffectRecursive(green, 0, 0, 0);
  } else {
    UtilSwitchOffEffectRecursive(red, 0, 0, 0);
    UtilSwitchOnEffectRecursive(green, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  }
}

CFWorldNode* NodeFactory_COverlayDrivingStartCountdown() {
  return new ("File", 0, 0x1001) COverlayDrivingStartCountdown();
}
