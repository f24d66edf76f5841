// The character selection (see the header).
#include "CCharacterSelectionController.h"

#include "CPropSelectableCharacter.h"
#include "Effects/CFxLightShaft.h"
#include "qexp_CharacterSelectionController.h"
#include <string.h>

#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "bInput/input.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

// --- Tuning ---
// An extra character's score text is hidden once it has more seeds than this.
static const int CHARACTER_SELECTION_SEEDS_SHOWN_UP_TO = 24;
// The second number the points text is given.
static const int CHARACTER_SELECTION_POINTS_OF = 27;
// The character limit for the points text. WritePoints makes its buffer one longer and zeroes it,
// so a text of the full 16 characters still ends in a zero.
static const unsigned int CHARACTER_SELECTION_POINTS_LENGTH = 16;
// The edge value that moves the choice. UpdateController compares for equality with it, so other
// non-zero edges of the stick leave the choice alone.
static const int CHARACTER_SELECTION_INPUT_NEW_PRESS = 2;

namespace {

// Gives null for a missing controller, a controller without channels, a number outside 0 to
// fNoofInputs - 1 or an empty channel, so callers need a single null test.
const _TBIInputChannel* Channel(const CFController* c, int channel) {
  if (!c || !c->channels || channel < 0 || channel >= c->fNoofInputs) return nullptr;
  return c->channels[channel];
}

/// The screen fade is over (or there is none): a fade-out once fully down, a fade-in once fully up.
bool FadeFinished() {
  const CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  if (!fade) return true;
  // m_fFade is 1 when the screen is fully covered and 0 when it is clear, so the two directions
  // finish at opposite ends.
  if (fade->m_eFadeType == EFADETYPE_FADEOUT) return fade->m_fFade >= 1.0f;
  if (fade->m_eFadeType == EFADETYPE_FADEIN || fade->m_eFadeType == EFADETYPE_PACKAGEDELAYED_FADEIN)
    return fade->m_fFade <= 0.0f;
  // A fade of another type does not hold the input back.
  return true;
}

template <class T>
T* NodeOf(const TFWorldNodeRef& ref) {
  // A reference to a node of another kind gives null just as an unset one does, which is why each
  // result is tested before use.
  return ref.nodePtr ? dynamic_cast<T*>(ref.nodePtr) : nullptr;
}

}  // namespace

CCharacterSelectionController::CCharacterSelectionController()
    : m_pxEntityInfo(nullptr),
      m_pxController(nullptr),
      m_pxSelectionEffect(nullptr),
      m_axCharacters{},
      m_pxInfoText(nullptr),
      m_pxTobbleScoret(nullptr),
      m_pxQuillfinScore(nullptr),
      m_pxNimbrelScore(nullptr),
      m_unCurrentSelection(0),
      m_boCanTransition(1),
      m_boTransition(0),
      m_boInitialiseStrings(0),
      m_boAllCharactersUnlocked(0) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

CCharacterSelectionController::~CCharacterSelectionController() {}

// Without an entity class of the right kind m_pxEntityInfo stays null and the last pass returns
// early. The texts are then not requested and the characters stay null, which Update and
// DetermineNextSelection tolerate.
void CCharacterSelectionController::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPassNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(i_pxWorld, i_nPassNumber);
  if (i_nPassNumber == fFirstFixupPassNumber) {
    m_pxEntityInfo = entityClass ? dynamic_cast<CECCharacterSelectionController*>(entityClass) : nullptr;
    if (m_pxEntityInfo) {
      const CFWorldNodeController* node = NodeOf<CFWorldNodeController>(m_pxEntityInfo->controller);
      m_pxController = node ? node->controller : nullptr;
      m_pxSelectionEffect = NodeOf<CFxLightShaft>(m_pxEntityInfo->selectionEffect);
    }
    // Index 1 is the middle of the three characters. DetermineNextSelection steps from here, and
    // the last pass puts the light on it.
    m_unCurrentSelection = 1;
  }
  if (i_nPassNumber != fLastFixupPassNumber || !m_pxEntityInfo) return;
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  m_boAllCharactersUnlocked = 1;
  for (int i = 0; i < NUM_CHARACTERS; ++i) {
    CPropSelectableCharacter* c = NodeOf<CPropSelectableCharacter>(m_pxEntityInfo->characters[i]);
    m_axCharacters[i] = c;
    // An empty slot, or a character without its class, is treated as the GROWL type, so the type
    // is defined before the progress is asked.
    const EPSEPickupType type = c && c->m_pxEntityInfo ? c->m_pxEntityInfo->pickupType : EPSEPICKUP_TYPE_GROWL;
    // With no game progress the answer is 1, so all the characters found become selectable and the
    // all-unlocked flag stays set.
    const int ok = progress ? progress->HasRequiredAmountOfPickupsBeeenCollected(type) : 1;
    // The GROWL character is active whatever its pickup count. The others follow the progress
    // result, and DetermineNextSelection later reads this state through m_boActive.
    if (c) c->SetActiveState(type == EPSEPICKUP_TYPE_GROWL || !progress ? 1 : ok);
    if (!ok) m_boAllCharactersUnlocked = 0;
  }
  // This has to follow the loop above, which fills m_axCharacters.
  if (m_pxSelectionEffect && m_axCharacters[m_unCurrentSelection])
    m_pxSelectionEffect->MoveToNode(m_axCharacters[m_unCurrentSelection]->GetPositionNode());
  m_boTransition = 0;
  m_boCanTransition = 1;
  m_pxInfoText = NodeOf<CFWorldNodeStringOverlay>(m_pxEntityInfo->infoString);
  m_pxTobbleScoret = NodeOf<CFWorldNodeStringOverlay>(m_pxEntityInfo->tobbleScoreString);
  m_pxQuillfinScore = NodeOf<CFWorldNodeStringOverlay>(m_pxEntityInfo->quillScoreString);
  m_pxNimbrelScore = NodeOf<CFWorldNodeStringOverlay>(m_pxEntityInfo->nimbrelScoreString);
  // The texts are left to Update, which writes them on the first frame that has game progress and
  // then clears this flag.
  m_boInitialiseStrings = 1;
  if (m_pxController) m_pxController->ForceDebounce();
}

// Walks the format and refuses it at the first conversion that is not an integer. "%d/%d" gives 1
// and "%s" gives 0. A text with no conversions also gives 1, since unused arguments do no harm to
// a printf.
int CCharacterSelectionController::IsTwoIntegerFormat(const unsigned short* i_pxFormat) {
  if (!i_pxFormat) return 0;
  int conversions = 0;
  for (const unsigned short* f = i_pxFormat; *f; ++f) {
    if (*f != '%') continue;
    // If the text ends right after the '%', f now stands on the terminator. The conversion test
    // below then returns 0, so the loop's own ++f does not step past the end.
    ++f;
    if (*f == '%') continue;
    // What the engine's printf reads of a conversion: a width, a precision and a long marker.
    while (*f >= '0' && *f <= '9') ++f;
    if (*f == '.') {
      ++f;
      while (*f >= '0' && *f <= '9') ++f;
    }
    if (*f == 'l') ++f;
    // One 'l' has been skipped at most, so "%ld" passes while "%lld" stops at its second 'l' and
    // is refused.
    if (*f != 'd' && *f != 'i' && *f != 'u') return 0;
    // A third integer would make the printf read an argument that WritePoints does not pass.
    if (++conversions > 2) return 0;
  }
  return 1;
}

// i_pxText must not be null; Update tests each text before calling. The format comes from a data
// table, so it is checked before it reaches the printf.
void CCharacterSelectionController::WritePoints(CFWorldNodeStringOverlay* i_pxText, int i_nCount, int i_nOf) {
  unsigned short text[CHARACTER_SELECTION_POINTS_LENGTH + 1] = {0};
  const unsigned short* format = g_globalData.GetStringByCRC(bkStringCRC("CHAR_SELECTION_POINTS", 0), 0, 0);
  if (IsTwoIntegerFormat(format))
    bkStringNSprintf16(text, CHARACTER_SELECTION_POINTS_LENGTH, format, i_nCount, i_nOf);
  else if (format)
    bkPrintf("Character selection: \"CHAR_SELECTION_POINTS\" is not a text of at most two integers; left empty\n");
  i_pxText->SetString(text);
}

// Skips empty and inactive slots. With 0 and 2 active and 0 selected, a step right passes over 1
// and returns 2; with 2 inactive as well it returns 0, which the caller reads as no change.
unsigned int CCharacterSelectionController::DetermineNextSelection(int i_boIncrease) {
  const unsigned int c = m_unCurrentSelection;
  if (i_boIncrease) {
    // Index 2 is the last character. This bound is written out rather than taken from
    // NUM_CHARACTERS, so it must change along with that count.
    if (c > 1) return c;
    for (unsigned int i = c + 1; i < NUM_CHARACTERS; ++i)
      if (m_axCharacters[i] && m_axCharacters[i]->m_boActive) return i;
    return c;
  }
  if (c == 0) return c;
  // The index is signed so that it can reach -1 and end the loop; an unsigned one would wrap
  // round.
  for (int i = (int)c - 1; i >= 0; --i)
    if (m_axCharacters[i] && m_axCharacters[i]->m_boActive) return (unsigned int)i;
  return c;
}

int CCharacterSelectionController::UpdateController() {
  if (!m_pxController) return 0;
  const _TBIInputChannel* start = Channel(m_pxController, EPSEFRONT_END_CONTROLLER_ACTIONS_START);
  // Start is handled before the stick and returns at once, so a frame with both presses confirms
  // the character already lit.
  if (start && start->edge > 0) {
    m_boTransition = 1;
    return 0;
  }
  const _TBIInputChannel* x = Channel(m_pxController, EPSEFRONT_END_CONTROLLER_ACTIONS_MOVE_X_AXIS);
  // Holding the stick over does not run along the row, because a step needs a fresh press.
  if (!x || x->edge != CHARACTER_SELECTION_INPUT_NEW_PRESS) return 0;
  const unsigned int old = m_unCurrentSelection;
  m_unCurrentSelection = DetermineNextSelection(x->value > 0);
  return m_unCurrentSelection != old;
}

void CCharacterSelectionController::Update() {
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (m_boInitialiseStrings && progress) {
    if (m_pxInfoText) {
      const char* key = m_boAllCharactersUnlocked ? "CHAR_SELECTION_COMPLETE" : "CHAR_SELECTION_NOT_COMPLETE";
      m_pxInfoText->SetString(g_globalData.GetStringByCRC(bkStringCRC(key, 0), 0, 0));
    }
    const int tobble = progress->m_nNumTobbleSleepySeedsCollected, nimbrel = progress->m_nNumNimbrelSleepySeedsCollected;
    if (m_pxTobbleScoret) {
      // A count of 24 is still shown, as 24 and 27, while 25 hides the text.
      if (tobble > CHARACTER_SELECTION_SEEDS_SHOWN_UP_TO) {
        m_pxTobbleScoret->ShowNode(0);
      } else {
        WritePoints(m_pxTobbleScoret, tobble, CHARACTER_SELECTION_POINTS_OF);
        m_pxTobbleScoret->ShowNode(1);
      }
    }
    if (m_pxQuillfinScore) {
      WritePoints(m_pxQuillfinScore, 0, 0);
      m_pxQuillfinScore->ShowNode(0);
    }
    if (m_pxNimbrelScore) {
      if (nimbrel > CHARACTER_SELECTION_SEEDS_SHOWN_UP_TO) {
        m_pxNimbrelScore->ShowNode(0);
      } else {
        WritePoints(m_pxNimbrelScore, nimbrel, CHARACTER_SELECTION_POINTS_OF);
        m_pxNimbrelScore->ShowNode(1);
      }
    }
    m_boInitialiseStrings = 0;
  }
  // The order of the tests matters: UpdateController is not called until the fade is over, so
  // presses during the fade change nothing. The light is moved only when the choice really
  // changed.
  if (FadeFinished() && UpdateController() && m_pxSelectionEffect && m_axCharacters[m_unCurrentSelection])
    m_pxSelectionEffect->MoveToNode(m_axCharacters[m_unCurrentSelection]->GetPositionNode());
  if (m_boCanTransition && m_boTransition) {
    const CPropSelectableCharacter* c = m_axCharacters[m_unCurrentSelection];
    if (c && c->m_pxEntityInfo) {
      // The extra zero byte ends the name even when spawnWorld fills its whole array without a
      // terminator.
      char world[sizeof c->m_pxEntityInfo->spawnWorld + 1] = {0};
      memcpy(world, c->m_pxEntityInfo->spawnWorld, sizeof c->m_pxEntityInfo->spawnWorld);
      g_globalData.SetTransitionWorldsNextWorld(world);
    }
    // The next world has to be set before this call. Clearing m_boCanTransition afterwards keeps
    // m_boTransition, which stays set, from activating the world again on the next frame.
    g_globalData.ActivateTransitionWorld(0, 0);
    m_boCanTransition = 0;
  }
}
