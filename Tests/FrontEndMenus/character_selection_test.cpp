// The character selection: which characters can be chosen, the stick moving the light between them
// without wrapping and only on a new press, start confirming once the fade is over (and only once),
// and the score texts, whose format from the string table is used only when it asks for at most two
// integers.
#include <string.h>

#include <string>

#include "Effects/CFxLightShaft.h"
#include "FrontEnd/CCharacterSelectionController.h"
#include "FrontEnd/CPropSelectableCharacter.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_TransitionWorld.h"
#include "bKernel/stringTable.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "menu_support.h"
#include "qexp_MoveLightShaft.h"
#include "stringTableWriter.h"

namespace {

using menutest::SetRef;

// A world with three characters, a light shaft and four texts, all made in SetUp, while a test
// makes its controller with Make. The seed counts and the game progress pointer have to be set
// before Make, because by the time it returns the active flags and the light's first place are
// settled.
class CharacterSelection : public menutest::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      CPropSelectableCharacter* c = Add(new ("File", 0, 0x1001) CPropSelectableCharacter(), names_[i]);
      c->InitNode();
      info_[i] = new ("File", 0, 0x1001) CIECSelectableCharacter();
      info_[i]->AddRef();
      c->entityClass = info_[i];
      characters_[i] = c;
    }
    // Only the outer two characters get a seed type here; the middle one keeps its class's default
    // and is active even with no seeds at all.
    info_[0]->pickupType = EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE;
    info_[2]->pickupType = EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL;
    // Seven bytes are the six letters and the closing zero.
    memcpy(info_[1]->spawnWorld, "levelb", 7);
    memset(info_[0]->spawnWorld, 'x', sizeof info_[0]->spawnWorld);  // a full name without its end
    shaft_ = Add(new ("File", 0, 0x1001) CFxLightShaft(), "shaft");
    for (int i = 0; i < 4; ++i) texts_[i] = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), textNames_[i]);
  }
  void TearDown() override {
    // The global lets go of the table before the table is deleted. The resource's own pointer is
    // cleared too, so that Release does not meet a string table that is already gone.
    g_globalData.m_pxGameText = nullptr;
    if (table_) {
      bDeleteStringTable(table_->stringTablePtr);
      table_->stringTablePtr = nullptr;
      table_->Release();
    }
    MenuTest::TearDown();
  }
  /// The game's texts: the points format as given, and the two information texts.
  void Texts(const std::string& points) {
    qftools::StringTableDesc desc;
    for (const auto& [id, text] : {std::pair<std::string, std::string>{"CHAR_SELECTION_POINTS", points},
                                   {"CHAR_SELECTION_COMPLETE", "all"},
                                   {"CHAR_SELECTION_NOT_COMPLETE", "some"}}) {
      qftools::StringEntryDesc e;
      e.id = id;
      // Going through unsigned char keeps a byte above 127 from being sign-extended: 0xE4 becomes
      // 0x00E4, not 0xFFE4.
      for (char c : text) e.text += (char16_t)(unsigned char)c;
      desc.entries.push_back(e);
    }
    const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    // The table is still used after this function ends, when the vector is gone, so the image gets
    // a block of its own.
    unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size() + 1, "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    table_ = new ("File", 0, 0x1001) CFStringTableResource(0, 0x1234u);
    table_->stringTablePtr = bFixupStringTable(block, (int)image.size());
    // ASSERT_NE returns from this function only: after a failure the global stays unset and the
    // calling test goes on.
    ASSERT_NE(table_->stringTablePtr, nullptr);
    g_globalData.m_pxGameText = table_;
  }
  // Each call wires a new controller to the same characters, shaft and texts, so a test can run
  // several rows; the caller ends it with Delete.
  CCharacterSelectionController* Make() {
    CCharacterSelectionController* s = Add(new ("File", 0, 0x1001) CCharacterSelectionController(), "selection");
    auto* c = new ("File", 0, 0x1001) CIECCharacterSelectionController();
    SetRef(c->controller, controllerNode);
    SetRef(c->selectionEffect, shaft_);
    for (int i = 0; i < 3; ++i) SetRef(c->characters[i], characters_[i]);
    SetRef(c->infoString, texts_[0]);
    SetRef(c->tobbleScoreString, texts_[1]);
    SetRef(c->quillScoreString, texts_[2]);
    SetRef(c->nimbrelScoreString, texts_[3]);
    c->AddRef();
    s->entityClass = c;
    // In both passes the characters come before the controller, since Fixup walks the list in
    // order.
    Fixup({characters_[0], characters_[1], characters_[2], s});
    return s;
  }
  // Narrows each 16-bit character to a byte, which suits the plain texts used here. A null string
  // gives "" just as an empty one does, so a caller can't tell the two apart.
  static std::string Text(const CFWorldNodeStringOverlay* o) {
    std::string s;
    for (const unsigned short* p = o->strPtr; p && *p; ++p) s += (char)*p;
    return s;
  }
  /// A frame with a new press of the stick to the right (or left).
  void Push(CCharacterSelectionController* s, bool right, int edge = 2) {
    // The channels keep their values until they are cleared or written, so what an earlier push or
    // press left is dropped first. An edge of 2 stands for a new press, 1 for an auto-repeat.
    ClearInput();
    channels[EPSEFRONT_END_CONTROLLER_ACTIONS_MOVE_X_AXIS].edge = edge;
    channels[EPSEFRONT_END_CONTROLLER_ACTIONS_MOVE_X_AXIS].value = right ? 32760 : -32760;
    s->Update();
  }

  const char* names_[3] = {"left", "middle", "right"};
  // The order matters: Make wires index 0 to the information text and 1 to 3 to the scores.
  const char* textNames_[4] = {"info", "tobble", "quill", "nimbrel"};
  CPropSelectableCharacter* characters_[3] = {};
  CIECSelectableCharacter* info_[3] = {};
  CFxLightShaft* shaft_ = nullptr;
  CFWorldNodeStringOverlay* texts_[4] = {};
  CFStringTableResource* table_ = nullptr;
};

// Traced for 25 and 0 seeds: the light starts at 1, R stays there as the right character is
// locked, L goes to 0, the second L finds nothing further left and stays, R returns to 1 and the
// last R is blocked again.
TEST_F(CharacterSelection, TheStickMovesOnlyBetweenAvailableCharactersOnANewPressWithoutWrapping) {
  const struct Row {
    int tobble, nimbrel;
    const char* presses;  // R or L, r an auto-repeat to the right
    // The selection after press i. Unused places at the end are zero and are not read, because the
    // loop stops where presses ends.
    unsigned int after[8];
  } rows[] = {
      {0, 0, "RLRL", {1, 1, 1, 1}},                       // both extra characters locked
      {25, 0, "RLLRR", {1, 0, 0, 1, 1}},                  // only the left one: no wrap either way
      {25, 25, "RRRLLL", {2, 2, 2, 1, 0, 0}},             // all three
      {0, 25, "LRrRL", {1, 2, 2, 2, 1}},                  // an auto-repeat does not move
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.tobble << " and " << r.nimbrel << " seeds, " << r.presses);
    progress->m_nNumTobbleSleepySeedsCollected = r.tobble, progress->m_nNumNimbrelSleepySeedsCollected = r.nimbrel;
    CCharacterSelectionController* s = Make();
    EXPECT_EQ(s->m_unCurrentSelection, 1u);
    EXPECT_EQ(characters_[0]->m_boActive, r.tobble >= 25);
    EXPECT_EQ(characters_[1]->m_boActive, 1);
    EXPECT_EQ(characters_[2]->m_boActive, r.nimbrel >= 25);
    EXPECT_EQ(s->m_boAllCharactersUnlocked, r.tobble >= 25 && r.nimbrel >= 25);
    EXPECT_EQ(shaft_->m_pxTargetNode, characters_[1]) << "the light starts on the middle character";
    for (size_t i = 0; r.presses[i]; ++i) {
      const char p = r.presses[i];
      Push(s, p != 'L', p == 'r' ? 1 : 2);
      EXPECT_EQ(s->m_unCurrentSelection, r.after[i]) << "after press " << i;
      EXPECT_EQ(shaft_->m_pxTargetNode, characters_[r.after[i]]);
    }
    s->Delete();
  }
}

// One press serves the whole test: nothing clears the channels after Press, so each Update sees
// the same START, and only the fade and the controller's own state decide whether it confirms.
TEST_F(CharacterSelection, StartDuringAFadeWaitsThenConfirmsOnceIntoTheChosenCharactersWorld) {
  CFModeStack* stack = new ("File", 0, 0x100D) CFModeStack();
  feModeStack = stack;
  CGameMode_ScreenFade* fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
  stack->fPushNow(fade, nullptr);
  g_globalData.m_pxScreenFade = fade;
  CGameMode_TransitionWorld* trans = new ("File", 0, 0x1001) CGameMode_TransitionWorld("trans", "", EPSETRANSITION_TYPE_LOADING, 0);
  stack->fPushNow(trans, nullptr);
  g_globalData.m_pxTransitionWorld = trans;
  CCharacterSelectionController* s = Make();
  fade->m_eFadeType = EFADETYPE_FADEIN, fade->m_fFade = 0.5f;
  Press(EPSEFRONT_END_CONTROLLER_ACTIONS_START);
  s->Update();
  EXPECT_EQ(s->m_boTransition, 0) << "not read during the fade";
  EXPECT_STREQ(trans->m_sNextWorld, "");
  fade->m_fFade = 0.0f;
  s->Update();
  EXPECT_EQ(s->m_boTransition, 1);
  EXPECT_EQ(s->m_boCanTransition, 0);
  EXPECT_STREQ(trans->m_sNextWorld, "levelb");
  EXPECT_EQ(trans->m_uFlags.boWaitForLevelUnloaded, 1u) << "the transition world activated";
  // Emptying the name makes a second confirmation visible. The fade is then put back to a finished
  // fade-in, so that it is not what holds the confirmation off.
  trans->m_sNextWorld[0] = 0;
  fade->m_eFadeType = EFADETYPE_FADEIN, fade->m_fFade = 0.0f;
  s->Update();
  EXPECT_STREQ(trans->m_sNextWorld, "") << "confirmed only once";
  // A spawn world that fills its field is read no further than the field.
  s->m_unCurrentSelection = 0, s->m_boCanTransition = 1;
  // Character 0 is locked without seeds, so it is selected by hand and the confirmation armed
  // again. Its name has an 'x' in every byte, so a copy that looked for a closing zero would run
  // past the field.
  s->Update();
  EXPECT_EQ(strlen(trans->m_sNextWorld) <= 32, true);
  s->Delete();
  g_globalData.m_pxTransitionWorld = nullptr;
  g_globalData.m_pxScreenFade = nullptr;
  delete stack;
  feModeStack = nullptr;
}

TEST_F(CharacterSelection, ScoreTextsShowTheSeedsStillMissingOnlyThroughATwoIntegerFormat) {
  // The %% takes no integer, so the third row still asks for two. In the last row "3/27 " is 5
  // characters and ten of the twenty digits follow: 15, with the sixteenth place left for the end.
  const struct Row {
    const char* format;
    int tobble;
    std::string tobbleText, info, log;
    bool tobbleShown;
  } rows[] = {
      {"%d/%d", 24, "24/27", "some", "", true},
      {"%d/%d", 25, "", "all", "", false},                // available: hidden, not written
      {"%02d von %d %%", 3, "03 von 27 %", "some", "", true},
      {"%s", 3, "", "some", "CHAR_SELECTION_POINTS", true},  // a text would read an integer as a pointer
      {"%d%d%d", 3, "", "some", "CHAR_SELECTION_POINTS", true},
      {"%n%d", 3, "", "some", "CHAR_SELECTION_POINTS", true},
      {"%f", 3, "", "some", "CHAR_SELECTION_POINTS", true},
      {"%d/%d 12345678901234567890", 3, "3/27 1234567890", "some", "", true},  // bounded to 16 with its end
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.format << " with " << r.tobble);
    Texts(r.format);
    // With 30 nimbrel seeds the right character is available in every row, so the information text
    // turns on the tobble count alone: "some" at 24, "all" at 25.
    progress->m_nNumTobbleSleepySeedsCollected = r.tobble, progress->m_nNumNimbrelSleepySeedsCollected = 30;
    CCharacterSelectionController* s = Make();
    testing::internal::CaptureStderr();
    s->Update();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Text(texts_[0]), r.info);
    EXPECT_EQ(Text(texts_[1]), r.tobbleText);
    // A refused format leaves the text empty but its node visible; only an available character
    // hides it.
    EXPECT_EQ(texts_[1]->nodeFlags.visible, r.tobbleShown ? 1u : 0u);
    EXPECT_EQ(texts_[2]->nodeFlags.visible, 0u) << "the lead character's score is hidden";
    EXPECT_EQ(texts_[3]->nodeFlags.visible, 0u) << "30 seeds: hidden";
    if (r.log.empty())
      EXPECT_EQ(log.find("CHAR_SELECTION_POINTS"), std::string::npos) << log;
    else
      EXPECT_NE(log.find(r.log), std::string::npos) << log;
    // The text is emptied from outside, so a second Update that wrote it again would show.
    texts_[1]->SetString((unsigned short*)nullptr);
    s->Update();
    EXPECT_EQ(Text(texts_[1]), "") << "written once";
    s->Delete();
    // The next row's Texts overwrites table_, so this row's table is released here; the null at
    // the end keeps TearDown from releasing it again.
    g_globalData.m_pxGameText = nullptr;
    bDeleteStringTable(table_->stringTablePtr);
    table_->stringTablePtr = nullptr;
    table_->Release();
    table_ = nullptr;
  }
}

TEST_F(CharacterSelection, WithoutGameProgressEveryCharacterCanBeChosenAndNoTextIsWritten) {
  // The fixture deletes the progress through its own pointer, so clearing the global loses
  // nothing.
  g_globalData.m_pxGameProgress = nullptr;
  Texts("%d/%d");
  CCharacterSelectionController* s = Make();
  for (CPropSelectableCharacter* c : characters_) EXPECT_EQ(c->m_boActive, 1);
  // A usable format is loaded, so the texts stay empty for want of progress and not of strings.
  s->Update();
  for (CFWorldNodeStringOverlay* t : texts_) EXPECT_EQ(Text(t), "");
  Push(s, true);
  EXPECT_EQ(s->m_unCurrentSelection, 2u);
  g_globalData.m_pxGameProgress = progress;
  s->Delete();
}

TEST_F(CharacterSelection, TheMoveLightShaftActionMovesTheShaftNamedOntoItsTarget) {
  CFMoveLightShaft block;
  SetRef(block.lightShaft, shaft_);
  SetRef(block.targetNode, characters_[2]);
  MoveLightShaft(&block);
  EXPECT_EQ(shaft_->m_pxTargetNode, characters_[2]);
  SetRef(block.lightShaft, characters_[0]);  // not a light shaft: nothing
  SetRef(block.targetNode, characters_[1]);
  // The target was changed along with the shaft reference, so a move that went ahead anyway would
  // show as the middle character.
  MoveLightShaft(&block);
  EXPECT_EQ(shaft_->m_pxTargetNode, characters_[2]);
}

}  // namespace
