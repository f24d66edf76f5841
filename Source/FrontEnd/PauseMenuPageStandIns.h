// STAND-IN until the pause menu's own pages land: the yes/no question page and the message page,
// drawn on the pause world's "Question Menu Set" ("Question String", "Question Yes", "Question No")
// and "Message Menu Set" ("Message String") and answered with the pad: up and down (or left and
// right) choose, A answers; B does not answer the question. Replaced by the pause menu's own files.
#pragma once
#include "CPauseMenuScreen.h"

class CFWorldNodeStringOverlay;

class CPauseMenuScreen_Question : public CPauseMenuScreen {
 public:
  /// Shows the question with the default answer selected (yes when defaultYes, else no).
  CPauseMenuScreen_Question(CGameMode_PauseMenu* parent, unsigned short* text, int defaultYes);
  ~CPauseMenuScreen_Question() override;
  /// Once answered, "Question" with the answer on every update until the caller closes the page.
  EPauseMenuPage Update() override;
  /// YES 0 or NO 1; the answer an accept gives.
  void SetDefaultSelection(int item);

  CFWorldNode* m_pxSet = nullptr;
  CFWorldNodeStringOverlay* m_pxQuestionString = nullptr;
  CFWorldNodeStringOverlay* m_apxItems[2] = {};
  unsigned int m_unSelectedItem = 1;
  int m_boClose = 0;
  EQuestionMenuReason m_eCloseReason = EQUESTIONMENUREASON_BACK;

 private:
  void DrawSelection();
  /// The presses since the last frame of A, up, down and left-or-right (null: only remembers the holds).
  void ReadPresses(int* pressed);
  int m_aboHeld[4] = {};
};

class CPauseMenuScreen_Message : public CPauseMenuScreen {
 public:
  /// Shows the text and reports "Message" 0.
  CPauseMenuScreen_Message(CGameMode_PauseMenu* parent, unsigned short* text);
  ~CPauseMenuScreen_Message() override;
  /// A closes the page and reports "Message" 1.
  EPauseMenuPage Update() override;

  CFWorldNode* m_pxSet = nullptr;
  CFWorldNodeStringOverlay* m_pxMessageString = nullptr;

 private:
  int m_boHeldA = 0;
};
