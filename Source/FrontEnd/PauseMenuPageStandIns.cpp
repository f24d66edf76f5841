// STAND-IN of the pause menu's question and message pages (see the header).
#include "PauseMenuPageStandIns.h"

#include "Game/CGlobalData.h"
#include "bInput/input.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

namespace {
// The answers' colours: the selected one bright, the other dimmed.
const unsigned char kSelected[4] = {127, 127, 0, 127};
const unsigned char kUnselected[4] = {90, 90, 90, 110};

int Held(int input) {
  int value = 0;
  bReadInput(input, BIREAD_DIGITAL, &value);
  return value != 0;
}

CFWorldNodeStringOverlay* StringOverlay(CGameMode_PauseMenu* pause, const char* name) {
  return pause ? dynamic_cast<CFWorldNodeStringOverlay*>(pause->FindNode(name)) : nullptr;
}

void Show(CFWorldNode* node, int visible) {
  if (node) node->ShowNode(visible);
}
}  // namespace

// --- The question ---

CPauseMenuScreen_Question::CPauseMenuScreen_Question(CGameMode_PauseMenu* parent, unsigned short* text, int defaultYes)
    : CPauseMenuScreen(parent, "Question Sector") {
  m_pxSet = parent ? parent->FindNode("Question Menu Set") : nullptr;
  m_pxQuestionString = StringOverlay(parent, "Question String");
  m_apxItems[0] = StringOverlay(parent, "Question Yes");
  m_apxItems[1] = StringOverlay(parent, "Question No");
  if (m_pxQuestionString && text) m_pxQuestionString->SetString(text);
  Show(m_pxSet, 1);
  Show(m_pxQuestionString, 1);
  for (CFWorldNodeStringOverlay* item : m_apxItems) Show(item, 1);
  SetDefaultSelection(defaultYes ? 0 : 1);
  // The question shows even over a faded screen.
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, 0.0f, nullptr, nullptr, 0, 0);
  // A hold from before the page opened is not a press.
  ReadPresses(nullptr);
}

CPauseMenuScreen_Question::~CPauseMenuScreen_Question() { Show(m_pxSet, 0); }

void CPauseMenuScreen_Question::SetDefaultSelection(int item) {
  m_unSelectedItem = item == 0 ? 0u : 1u;
  DrawSelection();
}

void CPauseMenuScreen_Question::ReadPresses(int* pressed) {
  const int held[4] = {Held(BIINPUT_GAMECUBE_A), Held(BIINPUT_GAMECUBE_UP), Held(BIINPUT_GAMECUBE_DOWN),
                       Held(BIINPUT_GAMECUBE_LEFT) || Held(BIINPUT_GAMECUBE_RIGHT)};
  for (int i = 0; i < 4; ++i) {
    if (pressed) pressed[i] = held[i] && !m_aboHeld[i];
    m_aboHeld[i] = held[i];
  }
}

void CPauseMenuScreen_Question::DrawSelection() {
  for (unsigned int i = 0; i < 2; ++i) {
    const unsigned char* c = i == m_unSelectedItem ? kSelected : kUnselected;
    if (m_apxItems[i]) m_apxItems[i]->AlterToColour(c[0], c[1], c[2], c[3], 0.0f, 0);
  }
}

EPauseMenuPage CPauseMenuScreen_Question::Update() {
  int pressed[4];
  ReadPresses(pressed);
  // BACK does not answer the question: it stays until yes or no.
  if (!m_boClose) {
    if (pressed[1] || pressed[2] || pressed[3]) {
      m_unSelectedItem ^= 1u;
      DrawSelection();
    }
    if (pressed[0]) {
      m_eCloseReason = m_unSelectedItem == 0 ? EQUESTIONMENUREASON_CLOSEDYES : EQUESTIONMENUREASON_CLOSEDNO;
      m_boClose = 1;
    }
  }
  if (m_boClose) {
    int reason = m_eCloseReason;
    // The callback may close the page: nothing of the page is touched afterwards.
    Report("Question", &reason);
  }
  return EPAUSEMENUPAGE_QUESTION;
}

// --- The message ---

CPauseMenuScreen_Message::CPauseMenuScreen_Message(CGameMode_PauseMenu* parent, unsigned short* text)
    : CPauseMenuScreen(parent, "Message Sector") {
  m_pxSet = parent ? parent->FindNode("Message Menu Set") : nullptr;
  m_pxMessageString = StringOverlay(parent, "Message String");
  if (m_pxMessageString && text) m_pxMessageString->SetString(text);
  Show(m_pxSet, 1);
  Show(m_pxMessageString, 1);
  m_boHeldA = Held(BIINPUT_GAMECUBE_A);
  int opened = 0;
  Report("Message", &opened);
}

CPauseMenuScreen_Message::~CPauseMenuScreen_Message() { Show(m_pxSet, 0); }

EPauseMenuPage CPauseMenuScreen_Message::Update() {
  const int held = Held(BIINPUT_GAMECUBE_A);
  const int pressed = held && !m_boHeldA;
  m_boHeldA = held;
  if (pressed) {
    // Closed first: whoever is told may open the next page at once.
    TPauseMenuPageCallback callback = m_pfnCallback;
    void* context = m_pxCallbackContext;
    if (m_pxParent) m_pxParent->CloseCurrentScreen();
    int dismissed = 1;
    if (callback) callback("Message", &dismissed, context);
  }
  return EPAUSEMENUPAGE_MESSAGE;
}
