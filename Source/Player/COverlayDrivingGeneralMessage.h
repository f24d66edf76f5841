// The blinking race messages of a driving level: time gained at a checkpoint, lap complete with its time,
// wrong way, low time and out of time. It watches the drive state's message word, shows the first message
// raised for 0.5 s, hides it 0.5 s, shows it 0.5 s again, and looks at the word again 2.0 s after it began.
#pragma once
#include "frRuntime/CFWorldNodeOverlaySet.h"

class CFWorldNodeStringOverlay;

enum EDrivingGeneralMessages {
  EDRIVING_GENERAL_TIME_EXTEND = 0,
  EDRIVING_GENERAL_LAP = 1,
  EDRIVING_GENERAL_WRONG_WAY = 2,
  EDRIVING_GENERAL_LOW_TIME = 3,
  EDRIVING_GENERAL_OUT_OF_TIME = 4,
  EDRIVING_GENERAL_MESSAGE_NUM = 5,
};

/// Shown in the additional node when its table text has no "$" with text on both sides.
#define DRIVING_BROKEN_STRING_TABLE "Broken String Table"
/// Characters of the additional text, terminator included.
#define DRIVING_ADDITIONAL_TEXT_LENGTH 64

class COverlayDrivingGeneralMessage : public CFWorldNodeOverlaySet {
 public:
  /// The base's; on the last pass the two string overlays of the class, both hidden.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  /// The texts of the level's string table.
  void FixupStrings();
  void DisplayMessage(EDrivingGeneralMessages m);

  int m_boFixedUpStrings = 0;
  unsigned short* m_sDrivingMessage[EDRIVING_GENERAL_MESSAGE_NUM][2] = {};
  int m_nBlinkNumber = 0;
  float m_fBlinkTime = 0.0f;
  int m_boBlinkOn = 0;
  int m_boAdditionalOn = 0;
  CFWorldNodeStringOverlay* m_pxMainMessage = nullptr;
  CFWorldNodeStringOverlay* m_pxAdditionalMessage = nullptr;
};

CFWorldNode* NodeFactory_COverlayDrivingGeneralMessage();
