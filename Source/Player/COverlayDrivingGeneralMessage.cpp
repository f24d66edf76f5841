/*
 * Polls the lead character's drive state for race messages and blinks their text on two string
 * overlays. PostLoadFixup finds the overlays and the first Update looks up the texts. After that
 * Update either runs the current blink or, when none is running, picks one raised flag and calls
 * DisplayMessage, which fills the overlays and restarts the blink. Flags are not looked at during
 * a blink, so a message never cuts another short.
 */
#include "COverlayDrivingGeneralMessage.h"

#include <string.h>

#include "CPropMainCharacter.h"
#include "qexp_DrivingGeneralMessageOverlaySet.h"
#include "Game/CGlobalData.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

static const float kBlinkPhase = 0.5f;
static const int kBlinkPhases = 4;

// The main and additional text keys of each message (null where it has no additional text).
static const char* const kMessageKeys[EDRIVING_GENERAL_MESSAGE_NUM][2] = {
    {"DRIVING_CHECKPOINT", "DRIVING_TIME_GAINED"},
    {"DRIVING_LAP_COMPLETE", "DRIVING_LAP_TIME"},
    {"DRIVING_WRONG_WAY", nullptr},
    {"DRIVING_LOW_TIME", nullptr},
    {"DRIVING_LOSER", nullptr},
};

static CMainCharacterStateDrive* LeadDrive() {
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  return lead ? &lead->m_xStates.xDrive : nullptr;
}

void COverlayDrivingGeneralMessage::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeOverlaySet::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  const CECDrivingGeneralMessageOverlaySet* info =
      entityClass ? dynamic_cast<const CECDrivingGeneralMessageOverlaySet*>(entityClass) : nullptr;
  if (!info) return;
  CFWorldNode* main = info->drivingMessageOverlayPSD.stringOverlay.Node();
  CFWorldNode* extra = info->drivingMessageOverlayPSD.additionalInformationOverlay.Node();
  m_pxMainMessage = main ? dynamic_cast<CFWorldNodeStringOverlay*>(main) : nullptr;
  m_pxAdditionalMessage = extra ? dynamic_cast<CFWorldNodeStringOverlay*>(extra) : nullptr;
  if (m_pxMainMessage) m_pxMainMessage->ShowNode(0);
  if (m_pxAdditionalMessage) m_pxAdditionalMessage->ShowNode(0);
}

void COverlayDrivingGeneralMessage::FixupStrings() {
  m_boFixedUpStrings = 1;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFStringTableResource* table = level ? static_cast<CFStringTableResource*>(level->m_pxStringTable) : nullptr;
  if (!table) return;
  // The message value indexes both the key table and the text array, so the rows of kMessageKeys
  // must stay in the order of EDrivingGeneralMessages.
  for (int m = 0; m < EDRIVING_GENERAL_MESSAGE_NUM; ++m)
    for (int k = 0; k < 2; ++k)
      m_sDrivingMessage[m][k] = kMessageKeys[m][k] ? table->FindStringByCRC(bkStringCRC(kMessageKeys[m][k], 0)) : nullptr;
}

void COverlayDrivingGeneralMessage::Update() {
  CFWorldNodeOverlaySet::Update();
  if (!m_boFixedUpStrings) FixupStrings();
  if (m_nBlinkNumber >= 1) {
    m_fBlinkTime -= CFSystem::deltaTSeconds;
    if (m_fBlinkTime < 0.0f) {
      // Set afresh without carrying over the overshoot, so a phase lasts 0.5 s plus whatever the
      // last frame ran past it.
      m_fBlinkTime = kBlinkPhase;
      --m_nBlinkNumber;
      m_boBlinkOn = !m_boBlinkOn;
      // The count runs 4 shown, 3 hidden, 2 shown, 1 hidden. At 0 the flag flips back to on but
      // the nodes are left alone, so the text ends hidden.
      if (m_nBlinkNumber > 0) {
        if (m_pxMainMessage) m_pxMainMessage->ShowNode(m_boBlinkOn);
        if (m_boAdditionalOn && m_pxAdditionalMessage) m_pxAdditionalMessage->ShowNode(m_boBlinkOn);
      }
    }
    return;
  }
  CMainCharacterStateDrive* drive = LeadDrive();
  if (!drive) return;
  DrivingMessageBitfield& word = drive->m_xDrivingMessageBitField;
  // The order of the tests is the priority. Checkpoint, lap and low time are cleared once shown;
  // out of time and wrong way are left set here, so they blink again for as long as their flag
  // stands. With checkpoint and lap both raised, the checkpoint shows first and the lap keeps its
  // flag for a later turn.
  if (word.bLoser) {
    DisplayMessage(EDRIVING_GENERAL_OUT_OF_TIME);
  } else if (word.bCheckPoint) {
    DisplayMessage(EDRIVING_GENERAL_TIME_EXTEND);
    word.bCheckPoint = 0;
  } else if (word.bLapEnd) {
    DisplayMessage(EDRIVING_GENERAL_LAP);
    word.bLapEnd = 0;
  } else if (word.bWrongWay) {
    DisplayMessage(EDRIVING_GENERAL_WRONG_WAY);
  } else if (word.bLowTime) {
    DisplayMessage(EDRIVING_GENERAL_LOW_TIME);
    word.bLowTime = 0;
  }
}

void COverlayDrivingGeneralMessage::DisplayMessage(EDrivingGeneralMessages m) {
  // Cleared first, so a message with no additional text does not blink the node with the previous
  // message's text.
  m_boAdditionalOn = 0;
  if (m_sDrivingMessage[m][0] && m_pxMainMessage) {
    m_pxMainMessage->SetString(m_sDrivingMessage[m][0]);
    m_pxMainMessage->ShowNode(1);
  }
  const unsigned short* additional = m_sDrivingMessage[m][1];
  // Relies on the enum's order: the two messages that carry a number come first.
  if (additional && m <= EDRIVING_GENERAL_LAP) {
    // The table's text, cut to the buffer, split at "$" around the number. A text from the table may be
    // of any length: both the conversion and the format stop at the buffer's end.
    char text[DRIVING_ADDITIONAL_TEXT_LENGTH];
    int n = 0;
    for (; n < DRIVING_ADDITIONAL_TEXT_LENGTH - 1 && additional[n]; ++n) text[n] = (char)additional[n];
    text[n] = 0;
    char* saved = nullptr;
    // strtok_r writes into the text, hence the local copy. "+$ sec" with 15 becomes "+15 sec"; "$
    // sec" gives one piece only, since leading separators are skipped, and takes the fallback
    // text.
    const char* before = strtok_r(text, "$", &saved);
    const char* after = before ? strtok_r(nullptr, "$", &saved) : nullptr;
    unsigned short shown[DRIVING_ADDITIONAL_TEXT_LENGTH];
    if (before && after) {
      CDrivingCheckpointTimer* timer = LeadDrive() ? LeadDrive()->m_pxCheckpointTimer : nullptr;
      int number = 0;
      if (timer && m == EDRIVING_GENERAL_TIME_EXTEND) {
        number = timer->m_nLastReceivedTime;
      } else if (timer) {
        // Cut to whole seconds, 83.7 showing as 83; the reset below makes showing the message the
        // start of the next lap's time.
        number = (int)timer->m_fLapTime;
        timer->m_fLapTime = 0.0f;
      }
      bkStringNSprintf16(shown, DRIVING_ADDITIONAL_TEXT_LENGTH, "%s%d%s", before, number, after);
    } else {
      bkString8to16(shown, DRIVING_BROKEN_STRING_TABLE);
    }
    if (m_pxAdditionalMessage) {
      m_pxAdditionalMessage->ShowNode(1);
      m_pxAdditionalMessage->SetString(shown);
    }
    m_boAdditionalOn = 1;
  }
  m_boBlinkOn = 1;
  m_nBlinkNumber = kBlinkPhases;
  m_fBlinkTime = kBlinkPhase;
}

CFWorldNode* NodeFactory_COverlayDrivingGeneralMessage() {
  return new ("File", 0, 0x1001) COverlayDrivingGeneralMessage();
}
