// The overlay set of a stand-alone mini-game world: the instructions page shown before play (title and
// instructions) and the results page after it (up to three result rows, the Z points earned, a closing
// line and a continue prompt that appears after a pause). The mini-game world mode switches the pages
// and asks whether a page may be left; the game's controller fills in the texts through the mode.
#pragma once
#include "frRuntime/CFWorldNodeOverlaySet.h"

class CFStringTableResource;
class CFWorldNodeStringOverlay;
class CECMiniGameOverlaySet;

enum ESCREEN {
  ESCREEN_INSTRUCTIONS = 0,
  ESCREEN_RESULTS = 1,
};

#define MINIGAME_OVERLAY_RESULT_ROWS 3
/// UTF-16 characters of a row's value text and of the Z-points line, the terminator included.
#define MINIGAME_OVERLAY_VALUE_CHARS 32
#define MINIGAME_OVERLAY_POINTS_CHARS 128

class CMiniGameOverlaySet : public CFWorldNodeOverlaySet {
 public:
  CMiniGameOverlaySet();
  ~CMiniGameOverlaySet() override;
  /// The set's fix-up; on the first pass the overlays from the references and the set's string table.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPassNumber) override;
  /// On the last pass the string table is released.
  void PreShutdown(int i_nShutdownPass) override;
  /// The set's drawing, then the continue prompt's countdown.
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Shows the overlays of one page and hides the others; restarts the continue countdown.
  void ShowItemsForScreen(ESCREEN i_eScreen);
  void SetInstructions(unsigned int un32InstructionsTextCRC);
  void SetResultsTitle(unsigned int un32StringCRC);
  /// Fills the next result row: the label, and the score (hidden for -1), as a percentage through the
  /// table's "PERCENT" format when asked. 0, changing nothing, once the three rows are filled.
  int AddResultsItem(unsigned int un32ResultsItemCRC, int n32Score, int boPercent);
  /// Shows the points through the line's own format and adds them to the game's Z total; 0 (or a line
  /// without a format) hides the line and adds nothing.
  void SetZPoints(unsigned int unPoints);
  /// 0 hides the closing line; any other key shows that entry.
  void SetCarryOnText(unsigned int un32StringCRC);
  /// Whether the page may be left: always without a continue prompt, else once the prompt shows.
  int CanExit() const;

  /// Whether the UTF-16 format holds exactly one integer conversion ("%d", a width allowed) and no
  /// other ("%%" aside): only such a format from a string table is given a number.
  static int IsOneIntegerFormat(const unsigned short* i_pFormat);

  CFStringTableResource* m_pxStringTable;
  CFWorldNodeStringOverlay* m_pxInstructions;
  CFWorldNodeStringOverlay* m_pxResultsTitle;
  CFWorldNodeStringOverlay* m_pxResultsItems[MINIGAME_OVERLAY_RESULT_ROWS];
  CFWorldNodeStringOverlay* m_pxResultsValues[MINIGAME_OVERLAY_RESULT_ROWS];
  CFWorldNodeStringOverlay* m_pxScoreText;
  CFWorldNodeStringOverlay* m_pxBottomAwaitsText;
  CFWorldNodeStringOverlay* m_pxContinueText;
  unsigned int m_un32NumResultsItems;
  float m_fContinueDisplayTimer;

 private:
  CECMiniGameOverlaySet* EntityInfo() const;
  void ShowContinuePrompt();
  /// The key of the points line's format: the line's text is replaced by the points once shown.
  unsigned int m_unScoreFormatCRC;
};
