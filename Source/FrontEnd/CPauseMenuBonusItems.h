// The bonus-items page of the front end: for one major level at a time the player switches the level's
// bonus costume, effect and vehicle skin on or off. Each category shows a standard and a bonus picture
// with a blinking highlight on the chosen one; absent categories are hidden and skipped, locked ones
// show the locked picture and text and cannot be switched on. The third level offers a second bonus
// character, a three-way choice. The choices live in the game progress.
#pragma once
#include "CPauseMenuScreens.h"
#include "Game/CGameProgress.h"

class CFWorldNodeTextureOverlay;

/// One row of the layout: the item text, the standard picture and the bonus picture (overlay units).
struct TBonusMenuPositions {
  float vTextPosition[2];
  float vButtonOffPosition[2];
  float vButtonOnPosition[2];
};
/// The third level's character row, with the second bonus character's picture.
struct TBonusLevel3MenuPositions {
  float vTextPosition[2];
  float vButtonOffPosition[2];
  float vButtonOnPosition[2];
  float vExtraPosition[2];
};
extern TBonusMenuPositions g_axBonusMenuPositions[3];
extern TBonusLevel3MenuPositions g_xLevel3MenuPositions;

/// The categories: the list's items and the rows of pictures.
enum EBonusItem {
  EBONUSITEM_CHARACTER = 0,
  EBONUSITEM_EFFECT = 1,
  EBONUSITEM_SKIN = 2,
};
/// The major level with the three-way character choice.
#define BONUS_LEVEL3_INDEX 2
#define BONUS_NOOF_LEVELS 11

class CPauseMenuScreen_BonusItems : public CPauseMenuListScreen {
 public:
  explicit CPauseMenuScreen_BonusItems(CGameMode_PauseMenu* parent);
  ~CPauseMenuScreen_BonusItems() override;
  /// BACK stores the choices and closes; channels 9 and 8 store them and show the next or previous level.
  void Input() override;
  /// A change resets the attract timer; the horizontal channels switch the selected item.
  EPauseMenuPage Update() override;
  void MenuCallback(EMenuCallbackReason reason, unsigned int selection) override;
  /// Shows one level (0..10): its saved choices, texts, pictures and rows.
  void SetLevel(int i_eLevel);

  void SetupTextures(int level);
  void SetupNeededItems();
  void SetupItemPositions();
  void SetSelectedItem(int item);
  void UpdateSwitchItem();
  void UpdateDescriptionStrings(int item);
  void SetupLevel3NeededItems(int instant);
  void UpdateLevel3SwitchItem(int d);
  void UpdateLevel3DescriptionString();

  int m_boChangeMade = 0;
  int m_boOptionsChanged = 0;
  int m_eLevelID = 0;
  CFWorldNodeStringOverlay* m_pxDescriptionString = nullptr;
  CFWorldNodeStringOverlay* m_pxLevelNameString = nullptr;
  CFWorldNodeStringOverlay* m_pxCharacterMenuString = nullptr;
  CFWorldNodeStringOverlay* m_pxEffectMenuString = nullptr;
  CFWorldNodeStringOverlay* m_pxSkinMenuString = nullptr;
  /// Per category: the standard picture, the bonus picture and the highlight.
  CFWorldNodeTextureOverlay* m_pxCharacterTextures[3] = {};
  CFWorldNodeTextureOverlay* m_pxEffectTextures[3] = {};
  CFWorldNodeTextureOverlay* m_pxSkinTextures[3] = {};
  CFWorldNodeTextureOverlay* m_pxExtraTexture = nullptr;
  unsigned short* m_apwszDescriptionStrings[6] = {};
  unsigned short* m_pwszLockedString = nullptr;

 private:
  CBonusItemsSelected& Record();
  CFWorldNodeTextureOverlay** Pictures(int item);
  CFWorldNodeStringOverlay* ItemText(int item);
  int ItemUnlocked(int item);
  int ItemSelected(int item);
  /// Stores the edited choices in the level's saved record.
  void StoreRecord();
  void ShowDescription(unsigned short* text);
  int m_boReady = 0;
};
