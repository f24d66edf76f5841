// The bonus-items page on the code-built pause world: rows from the top for the categories a level
// has, the level switch wrapping both ways, locked items shown locked and never switched on, the
// choices kept over BACK, and the third level's three-way character choice.
#include <string>
#include <vector>

#include "../Overlays/overlay_support.h"
#include "FrontEnd/CPauseMenuBonusItems.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "pause_support.h"
#include "stringTableWriter.h"

namespace pausetest {
namespace {

/// Unlockable ids the records use in these tests.
const int kCharacter = 100, kAlt = 101, kEffect = 102, kSkin = 103;

// Each test gets its own progress record, pause menu and text table, reached by the page through
// g_globalData. The fixture creates and destroys them all, so tests only set up level records and
// open the page.
class BonusItems : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // Starts from default globals, so nothing set by an earlier test is seen by this one.
    g_globalData = CGlobalData();
    g_globalData.m_boControllerInserted = g_globalData.m_boControllerValidated = 1;
    g_globalData.m_pxGameProgress = progress_ = PAUSETEST_NEW CGameProgress();
    pause_ = PAUSETEST_NEW CGameMode_PauseMenu();
    g_globalData.m_pxPauseMenu = pause_;
    pw_ = new PauseWorld(pause_, world, sector);
    CPauseOverlayMenu* list = pw_->Menu("Bonus Items Overlay Set");
    const char* const items[3] = {"Bonus Item Character String", "Bonus Item Effect String", "Bonus Item Vehicle String"};
    // Members 0, 1 and 2 are the character, effect and skin rows; the skin row is the one
    // registered under the "Vehicle" name.
    for (int i = 0; i < 3; ++i) pause_->RegisterNode(items[i], list->Member(i));
    description_ = Text("Bonus Description String");
    Text("Bonus Item Level String");
    // Makes nine pictures, from "Character Standard Texture" to "Skin Highlight Texture". The
    // names must match those the page looks up.
    for (const char* category : {"Character", "Effect", "Skin"})
      for (const char* kind : {"Standard", "Bonus", "Highlight"}) Picture((std::string(category) + " " + kind + " Texture").c_str());
    Picture("Character Extra Texture");
    Texts();
    // No time passes between updates, so results do not depend on how long a frame took.
    CFSystem::deltaTSeconds = 0.0f;
  }
  void TearDown() override {
    // Closes a page that a test has left open, while the nodes and the menu it uses still exist.
    pause_->Deactivate(0);
    pause_->Update();
    delete pw_;
    g_globalData.m_pxPauseMenu = nullptr;
    delete pause_;
    g_globalData.m_pxGameText = nullptr;
    // The table is deleted by hand and the pointer cleared before the release, so the resource is
    // not left holding a freed table.
    bDeleteStringTable(table_->stringTablePtr);
    table_->stringTablePtr = nullptr;
    table_->Release();
    delete progress_;
    g_globalData = CGlobalData();
    OverlayTest::TearDown();
  }
  // Registers the overlay with the pause menu under its name, which is how both the page and the
  // helpers below find it.
  CFWorldNodeStringOverlay* Text(const char* name) {
    auto* o = Add(PAUSETEST_NEW CFWorldNodeStringOverlay(), name);
    o->InitNode();
    o->InitPropertiesFromTransform();
    pause_->RegisterNode(name, o);
    return o;
  }
  void Picture(const char* name) {
    auto* o = Add(PAUSETEST_NEW CFWorldNodeTextureOverlay(), name);
    o->InitNode();
    o->InitPropertiesFromTransform();
    pause_->RegisterNode(name, o);
  }
  /// The game's texts the page shows: the locked text, the normal one, and one per level and category.
  void Texts() {
    qftools::StringTableDesc desc;
    auto entry = [&](const std::string& id, const std::string& text) {
      qftools::StringEntryDesc e;
      e.id = id;
      // Going through unsigned char keeps a byte above 127 from being sign-extended into a wrong
      // UTF-16 unit.
      for (char c : text) e.text += (char16_t)(unsigned char)c;
      desc.entries.push_back(e);
    };
    entry("MENU_BONUS_LOCKED", "locked");
    entry("MENU_BONUS_NORMAL", "normal");
    // Number 12 follows the eleven levels' own character texts and belongs to the alternative
    // character.
    entry("MENU_BONUS_CHARACTER12", "alternative");
    // Gives 33 texts numbered from 1, while level ids start at 0: level 0 shows "EFFECT 1".
    for (const char* category : {"CHARACTER", "EFFECT", "SKIN"})
      for (int level = 1; level <= 11; ++level)
        entry(std::string("MENU_BONUS_") + category + std::to_string(level), std::string(category) + " " + std::to_string(level));
    const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    // The table is fixed up inside this block and later released by bDeleteStringTable, so it has
    // to come from the game's heap and not from the vector.
    unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size() + 1, "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    table_ = PAUSETEST_NEW CFStringTableResource(0, 0x1234u);
    table_->stringTablePtr = bFixupStringTable(block, (int)image.size());
    g_globalData.m_pxGameText = table_;
  }
  /// A level's record: each category with a texture is present (the character's alternative too).
  void Level(int level, bool character, bool effect, bool skin, bool alt = false) {
    CBonusItemsSelected& r = progress_->m_axBonusItemSelections[level];
    r = CBonusItemsSelected();
    r.eCharacterUnlockableID = kCharacter, r.eAltCharacterUnlockableID = kAlt;
    r.eEffectUnlockableID = kEffect, r.eSkinUnlockableID = kSkin;
    // EBONUS_TEXTURE_NOOF marks a category as absent. The unlockable ids are the same for every
    // level, so unlocking one unlocks it everywhere.
    r.eCharacterTexture = character ? 0 : EBONUS_TEXTURE_NOOF;
    r.eEffectTexture = effect ? 17 : EBONUS_TEXTURE_NOOF;
    r.eSkinTexture = skin ? 12 : EBONUS_TEXTURE_NOOF;
    r.eAltCharacterTexture = alt ? 26 : EBONUS_TEXTURE_NOOF;
  }
  // Gives null when the current screen is not the bonus page, so callers assert on it.
  CPauseMenuScreen_BonusItems* Open(int level) {
    EXPECT_EQ(pause_->ActivateBonusItemsMenu(nullptr, nullptr, level), 1);
    return dynamic_cast<CPauseMenuScreen_BonusItems*>(pause_->m_pxCurrentScreen);
  }
  /// One frame: the press is read by the page's input and update, then released.
  void Press(CPauseMenuScreen_BonusItems* page, int channel, int value = 1) {
    pw_->Press(channel, value);
    page->Input();
    // Input may already have closed the page, as BACK does, and then it must not be updated.
    if (pause_->m_pxCurrentScreen == page) page->Update();
    pw_->Release();
    sector->UpdateNodes();
  }
  float X(const char* name) {
    return static_cast<CFWorldNodeOverlay*>(pause_->FindNode(name))->properties[EFOVERLAYPROPERTY_POS_X].value;
  }
  float Y(const char* name) {
    return static_cast<CFWorldNodeOverlay*>(pause_->FindNode(name))->properties[EFOVERLAYPROPERTY_POS_Y].value;
  }
  bool Shown(const char* name) { return pause_->FindNode(name)->nodeFlags.enabled; }
  // Narrows each unit to one byte, which loses nothing for the ASCII texts made in Texts. Without
  // a text it gives an empty string.
  std::string Description() {
    std::string out;
    for (const unsigned short* c = description_->strPtr; c && *c; ++c) out += (char)*c;
    return out;
  }

  CGameProgress* progress_ = nullptr;
  CGameMode_PauseMenu* pause_ = nullptr;
  PauseWorld* pw_ = nullptr;
  CFWorldNodeStringOverlay* description_ = nullptr;
  CFStringTableResource* table_ = nullptr;
};

}  // namespace

TEST_F(BonusItems, TheCategoriesALevelHasTakeTheRowsFromTheTop) {
  const struct {
    const char* what;
    bool character, effect, skin;
    // Rows are 72 apart, starting at 80: a skin alone sits at 80, below one other category at 8,
    // and below two at -64.
    float skinY;  // the skin row's height, when present
  } rows[] = {{"only a skin", false, false, true, 80.0f},
              {"effect and skin", false, true, true, 8.0f},
              {"all three", true, true, true, -64.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Level(0, r.character, r.effect, r.skin);
    CPauseMenuScreen_BonusItems* page = Open(0);
    ASSERT_NE(page, nullptr);
    sector->UpdateNodes();
    EXPECT_EQ(Shown("Character Standard Texture"), r.character);
    EXPECT_EQ(Shown("Bonus Item Effect String"), r.effect);
    EXPECT_FLOAT_EQ(Y("Skin Standard Texture"), r.skinY);
    EXPECT_FLOAT_EQ(X("Skin Bonus Texture"), 80.0f);
    // The list starts on the first category present.
    EXPECT_EQ(page->m_pxMenu->m_nSelection, r.character ? 0u : r.effect ? 1u : 2u);
    pause_->Deactivate(0);
    pause_->Update();
  }
}

// The character is absent on all levels, so the page opens on the effect, item 1. Only the effect
// is unlocked.
TEST_F(BonusItems, TheLevelSwitchWrapsBothWaysAndBackKeepsTheChoices) {
  for (int level = 0; level < 11; ++level) Level(level, false, true, true);
  progress_->SetUnlockable(kEffect, 1);
  CPauseMenuScreen_BonusItems* page = Open(0);
  ASSERT_NE(page, nullptr);
  // Channel 8 steps back, from level 0 round to 10, and channel 9 steps forward, from 10 round to
  // 0.
  Press(page, 8);
  EXPECT_EQ(page->m_eLevelID, 10);
  Press(page, 9);
  EXPECT_EQ(page->m_eLevelID, 0);
  // The effect, unlocked, switches on; the skin, locked, stays off and shows the locked text.
  EXPECT_EQ(page->m_unSelectedItem, 1u);
  Press(page, EPAUSECHANNEL_HORIZONTAL1);
  EXPECT_EQ(progress_->m_xCurrentBonusSelections.boEffectSelected, 1);
  EXPECT_EQ(Description(), "EFFECT 1");
  EXPECT_FLOAT_EQ(X("Effect Highlight Texture"), 80.0f) << "on the bonus picture";
  page->SetSelectedItem(2);
  EXPECT_EQ(Description(), "locked");
  Press(page, EPAUSECHANNEL_HORIZONTAL1);
  EXPECT_EQ(progress_->m_xCurrentBonusSelections.boSkinSelected, 0);
  Press(page, EPAUSECHANNEL_BACK);
  // While the page is open the choice lives in m_xCurrentBonusSelections; BACK copies it into the
  // level's own record, from which the next opening reads it.
  EXPECT_EQ(progress_->m_axBonusItemSelections[0].boEffectSelected, 1);
  EXPECT_EQ(pause_->m_pxCurrentScreen, nullptr);
  pause_->Update();
  page = Open(0);
  ASSERT_NE(page, nullptr);
  sector->UpdateNodes();
  EXPECT_FLOAT_EQ(X("Effect Highlight Texture"), 80.0f) << "the kept choice shows again";
}

// Each row sets a starting choice and the unlocked items, makes one step, and checks both where it
// lands and whether a sound was played.
TEST_F(BonusItems, TheThirdLevelsCharacterStepsThroughStandardBonusAndAlternative) {
  // From: S standard, B bonus, A alternative; the press's direction; what is unlocked.
  const struct {
    char from;
    int d;
    bool character, alt;
    char to;
    // Listed apart from the result because the two do not always agree: from S with d -1 and only
    // the alternative unlocked, the choice becomes A without a sound.
    bool click;
  } rows[] = {
      {'S', 1, true, true, 'A', true},   {'S', 1, true, false, 'B', true},  {'S', 1, false, false, 'S', false},
      {'S', -1, true, true, 'B', true},  {'S', -1, false, true, 'A', false}, {'B', 0, true, true, 'S', true},
      {'B', 1, false, true, 'A', false}, {'B', -1, true, true, 'A', false}, {'B', -1, true, false, 'S', true},
      {'A', 1, true, true, 'B', true},   {'A', 1, false, true, 'S', true},  {'A', -1, true, true, 'S', true},
  };
  // Level ids start at 0, so 2 is the third level. Its record has both the character and the
  // alternative.
  Level(2, true, false, false, true);
  CPauseMenuScreen_BonusItems* page = Open(2);
  ASSERT_NE(page, nullptr);
  auto* sounds = PAUSETEST_NEW RecordingSounds();
  pause_->soundContext = sounds;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(1, r.from) + " d " + std::to_string(r.d) + (r.character ? " char" : "") + (r.alt ? " alt" : ""));
    progress_->SetUnlockable(kCharacter, r.character);
    progress_->SetUnlockable(kAlt, r.alt);
    CBonusItemsSelected& s = progress_->m_xCurrentBonusSelections;
    // The choice is stored in two flags: B sets the first, A the second, and S is neither.
    s.boCharacterModelSelected = r.from == 'B';
    s.boAltCharacterSelected = r.from == 'A';
    // The recorder keeps the sounds of all rows, so only growth during this step counts.
    const size_t before = sounds->played.size();
    page->UpdateLevel3SwitchItem(r.d);
    const char to = s.boAltCharacterSelected ? 'A' : s.boCharacterModelSelected ? 'B' : 'S';
    EXPECT_EQ(to, r.to);
    EXPECT_EQ(sounds->played.size() > before, r.click);
  }
  // The alternative shows its own description and moves the highlight onto the extra picture.
  progress_->m_xCurrentBonusSelections.boAltCharacterSelected = 1;
  // The flag was set directly, so the page has to be set up again to notice it. The last row left
  // both characters unlocked, without which the locked text could appear instead.
  page->SetupLevel3NeededItems(0);
  page->SetSelectedItem(0);
  sector->UpdateNodes();
  EXPECT_EQ(Description(), "alternative");
  EXPECT_FLOAT_EQ(X("Character Highlight Texture"), 56.0f);
}

}  // namespace pausetest
