// The character selection: three selectable characters side by side, a light shaft over the current
// choice, an information text and a score text for each of the two extra characters, who are
// unlocked by collecting their sleepy seeds. Left and right on the stick move the light between the
// characters that can be chosen (without wrapping round); start confirms, once: the chosen
// character's world becomes the next world of the prepared transition world, which is activated.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_CharacterSelectionController.h"

class CFController;
class CFWorldNodeStringOverlay;
class CFxLightShaft;
class CPropSelectableCharacter;

class CCharacterSelectionController : public CFWorldNodeRefPoint {
 public:
  enum { NUM_CHARACTERS = 3 };

  CCharacterSelectionController();
  ~CCharacterSelectionController() override;
  /// The first pass stores the class, the controller and the light shaft; the last pass finds the
  /// characters and which of them can be chosen, puts the light on the middle one and takes the texts.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPassNumber) override;
  /// The texts once, the stick and start once the screen fade is over, then the confirmed choice.
  void Update() override;
  /// Reads the controller: non-zero when the choice changed (a start press is only noted).
  int UpdateController();
  /// The next character that can be chosen to the right (or left) of the current one, or the current
  /// one when there is none.
  unsigned int DetermineNextSelection(int i_boIncrease);
  /// "CHAR_SELECTION_POINTS" with the two numbers into the text, which is left empty (and the fault
  /// logged) when the table's format asks for anything but at most two integers.
  static void WritePoints(CFWorldNodeStringOverlay* i_pxText, int i_nCount, int i_nOf);
  /// 1 when the format takes at most two integer conversions and nothing else.
  static int IsTwoIntegerFormat(const unsigned short* i_pxFormat);

  CECCharacterSelectionController* m_pxEntityInfo;
  CFController* m_pxController;
  CFxLightShaft* m_pxSelectionEffect;
  CPropSelectableCharacter* m_axCharacters[NUM_CHARACTERS];
  CFWorldNodeStringOverlay* m_pxInfoText;
  CFWorldNodeStringOverlay* m_pxTobbleScoret;
  CFWorldNodeStringOverlay* m_pxQuillfinScore;
  CFWorldNodeStringOverlay* m_pxNimbrelScore;
  unsigned int m_unCurrentSelection;
  int m_boCanTransition;
  int m_boTransition;
  int m_boInitialiseStrings;
  int m_boAllCharactersUnlocked;
};
