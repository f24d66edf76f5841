// The shop mode on a world made in code: the prize machine's count-down, draw and messages, leaving
// with and without a save, the gallery's ring of sectors, cursor, locked pictures, zoom and restore,
// and a track played on the music handler in place of the shop's music.
#include <stdio.h>

#include <algorithm>
#include <string>

#include "FrontEnd/CGameMode_Shop.h"
#include "FrontEnd/CRefPointShopConceptViewer.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "qfscriptcalllog.h"
#include "bMaths/scalar.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "../PauseMenu/pause_support.h"
#include "qfstreamrecorder.h"
#include "shop_support.h"

namespace {

using shoptest::ShopTest;

// Drives the shop mode frame by frame without a game loop: a test sets up the shop, feeds one
// button press to InputShop, then calls UpdateShop until the state changes or a frame limit is
// hit. Results are read back from the shop's state, the player's progress, the text and alpha of
// overlay nodes, the sounds played and a log of stream calls. Progress, pause mode and game text
// are reached through g_globalData, which the fixture fills before a test and resets afterwards.
// Frame counts rest on the fixture's 50 Hz step, so 50 updates make one second.
const int kSelect = 2, kBack = 3, kRotate = 4;

// Fixture whose world is the shop mode itself, so nodes added by name land where the shop runs.
// Open or OpenGallery has to come first in a test; both clear the recorded calls and sounds, so
// later checks see just what the test caused.
class Shop : public ShopTest {
 protected:
  // The order matters: the base world is replaced by the shop before any node is added, and
  // progress, pause mode and game text are in g_globalData before a test calls SetupShop.
  void SetUp() override {
    ShopTest::SetUp();
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    // The shop is the world the nodes are placed in.
    delete sector;
    // The sector was made for this world, so it goes first and the world after it.
    delete world;
    shop = new ("File", 0, 0x1001) CGameMode_Shop(0, "Shop");
    // From here the inherited world pointer is the shop, which is why this fixture's TearDown
    // deletes pause and progress but not the shop.
    world = shop;
    world->fCreateAttachmentPool();
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    g_globalData.m_pxGameProgress = progress = new ("File", 0, 0x1001) CGameProgress();
    g_globalData.m_pxPauseMenu = pause = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    // The pause mode's pages stand apart from the shop's world; its sounds are recorded.
    pause->soundContext = sounds = new ("File", 0, 0x1001) pausetest::RecordingSounds();
    g_globalData.m_boControllerInserted = g_globalData.m_boControllerValidated = 1;
    pauseWorld = new pausetest::PauseWorld(pause, nullptr, nullptr);
    g_globalData.m_pxGameText = GameText();
    for (const char* name : {"BackString", "SelectString", "RotateString", "PlayString", "Number of Zs", "Title",
                             "CostString", "Shop Loading String", "Item Locked String"})
      Text(name);
    for (const char* name : {"Z Icon", "Film Strip", "Arrow", "UpArrow", "DownArrow", "Icon0", "Icon1", "Icon2",
                             "Icon3", "Icon4", "Icon5", "Icon6"})
      Picture(name);
    camera = Add(new ("File", 0, 0x1001) CFWorldNodeCamera(), "Camera");
    camera->InitNode();
    viewer = Add(new ("File", 0, 0x1001) CRefPointShopConceptViewer(), "ConceptRefPoint");
    viewer->InitNode();
    // The pad reads the channels that Press fills, which is how a test's input reaches InputShop.
    NewPad("Controller");
  }
  void TearDown() override {
    // The table behind this pointer is released later, in ShopTest::TearDown, so the global lets
    // go of it first.
    g_globalData.m_pxGameText = nullptr;
    // The pause mode is shut down and updated once while its page nodes still exist; then
    // pauseWorld goes, before the mode it was built on.
    pause->Deactivate(0);
    pause->Update();
    delete pauseWorld;
    delete pause;
    delete progress;
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    ShopTest::TearDown();
  }
  /// The game text the shop shows: its hint keys, the title and one line per prize.
  CFStringTableResource* GameText() {
    std::vector<shoptest::Row> rows;
    qftools::StringTableDesc desc;
    auto add = [&desc](const std::string& id, const std::string& text) {
      qftools::StringEntryDesc e;
      e.id = id;
      e.text = std::u16string(text.begin(), text.end());
      desc.entries.push_back(e);
    };
    add("MENU_SHOP_CONCEPT_VIEWER", "Gallery");
    add("MENU_SHOP_BUY", "Buy");
    add("BONUS_UNLOCK_ALL_DONE", "All done");
    // Each of the 121 prize lines carries its unlock number, so a message tells which prize was
    // drawn: i = 0 gives "prize 17" and i = 120 gives "prize 137".
    for (int i = 0; i < 121; ++i) add(i ? "PRIZE_" + std::to_string(i) : "BONUS_UNLOCK_COSTUME_01", "prize " + std::to_string(i + 17));
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringCRC("gametext", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    return table;
  }
  CFWorldNodeStringOverlay* Text(const char* name) {
    CFWorldNodeStringOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), name);
    o->InitNode();
    o->InitPropertiesFromTransform();
    return o;
  }
  CFWorldNodeTextureOverlay* Picture(const char* name) {
    CFWorldNodeTextureOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeTextureOverlay(), name);
    o->InitNode();
    o->InitPropertiesFromTransform();
    return o;
  }
  /// The shop set up and faded in at the prize machine, with that many Zs.
  void Open(int zs) {
    progress->m_nTotalZsCollected = progress->m_nSavedTotalZsCollected = zs;
    // The count-down target starts equal to the total, so no Zs are left to count off when the
    // shop opens.
    shop->m_nTargetZNum = zs;
    shop->SetupShop();
    for (int f = 0; f < 5 && shop->m_eCurrentState != ESHOPSTATE_JELLYJUMBLE; ++f) shop->UpdateShop();
    ASSERT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE);
    g_scriptCallLog.Clear();
    sounds->played.clear();
  }
  // Gives the shop exactly one look at the press. The channels are cleared afterwards, so the
  // UpdateShop calls that follow find no button down.
  void Input(int channel, int value = 32760) {
    Press(channel, value);
    shop->InputShop();
    ClearInput();
  }
  /// The gallery shown on sector c, its pictures and tracks set up.
  void OpenGallery(int c) {
    Open(0);
    // Adding 16 modulo 17 steps back one sector without going negative: c = 0 has 16 before it and
    // 1 after it, c = 16 has 15 and 0.
    shop->SetSectorsLoaded((c + 16) % 17, c, (c + 1) % 17);
    // Each sector has five picture numbers from 53 and two track numbers from 21: sector 1 starts
    // at picture 58 and track 23, and sector 16 ends at picture 137.
    shop->m_nCurrentArtBitfieldIndex = 5 * c + 53;
    shop->m_nCurrentMusicBitfieldIndex = 2 * c + 21;
    shop->m_eCurrentState = ESHOPSTATE_CONCEPTVIEWER_WAITINGFORSTREAMING;
    for (int f = 0; f < 40 && shop->m_eCurrentState != ESHOPSTATE_CONCEPTVIEWER; ++f) shop->UpdateShop();
    ASSERT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER);
    g_scriptCallLog.Clear();
    sounds->played.clear();
  }
  // Narrows each 16-bit character to a char, which holds for the plain ASCII texts used here. A
  // null overlay or null string gives an empty result.
  static std::string TextOf(const CFWorldNodeStringOverlay* o) {
    std::string s;
    for (int i = 0; o && o->strPtr && o->strPtr[i]; ++i) s += (char)o->strPtr[i];
    return s;
  }
  static std::string TextOf(const unsigned short* w) {
    std::string s;
    for (int i = 0; w && w[i]; ++i) s += (char)w[i];
    return s;
  }
  /// The alpha the overlay is fading to, 0..127.
  static float TargetAlpha(const CFWorldNodeOverlay* o) {
    const _TFProperty& p = o->properties[EFOVERLAYPROPERTY_A];
    return 127.0f * (p.taskIndex != FPROPERTY_NOTASK ? propertyTaskPool[p.taskIndex].dest : p.value);
  }
  /// The menu sounds played, by their number: "(0)" navigate, "(1)" select, "(2)" cancel, "(3)" back.
  std::vector<std::string> Sounds() const {
    static const char* const kNames[4] = {"s_move.wav", "s_select.wav", "s_cancel.wav", "s_menu_back.wav"};
    std::vector<std::string> out;
    for (unsigned int crc : sounds->played)
      for (int i = 0; i < 4; ++i)
        if (crc == bkStringCRC(kNames[i], 0)) out.push_back("(" + std::to_string(i) + ")");
    return out;
  }
  /// The text the pause mode's message page shows.
  std::string MessageText() const { return TextOf(pauseWorld->TextNode("Message String")); }
  /// Accepts the message page, as the player does.
  void AcceptMessage() {
    ASSERT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_MESSAGE);
    pauseWorld->Press(EPAUSECHANNEL_ACCEPT);
    pause->Update();
    pauseWorld->Release();
  }

  CGameMode_Shop* shop = nullptr;
  CGameProgress* progress = nullptr;
  CGameMode_PauseMenu* pause = nullptr;
  pausetest::RecordingSounds* sounds = nullptr;
  pausetest::PauseWorld* pauseWorld = nullptr;
  CFWorldNodeCamera* camera = nullptr;
  CRefPointShopConceptViewer* viewer = nullptr;
};

// The price is 100 Zs: with 99 the select sound still plays, but the state and the total stay as
// they were.
TEST_F(Shop, NinetyNineZsBuyNothingAndAHundredCountDownToAPrize) {
  Open(99);
  Input(kSelect);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"(1)"});
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE);
  EXPECT_EQ(progress->m_nTotalZsCollected, 99);

  Open(100);
  // A fixed seed makes the draw repeatable, yet the checks do not depend on which prize it gives.
  bmVanillaSRand(1234);
  Input(kSelect);
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_SUCKING);
  int frames = 0;
  while (shop->m_eCurrentState == ESHOPSTATE_JELLYJUMBLE_SUCKING && frames < 100) shop->UpdateShop(), ++frames;
  EXPECT_EQ(frames, 50);  // 2 a frame; no won effect counts as finished
  EXPECT_EQ(progress->m_nTotalZsCollected, 0);
  EXPECT_EQ(progress->m_nSavedTotalZsCollected, 0);
  shop->UpdateShop();
  ASSERT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_WON);
  EXPECT_EQ(shop->m_boItemUnlocked, 1);
  // Finds the drawn prize by scanning the whole range, since progress starts with none unlocked;
  // the message must then name that same number.
  int won = 0;
  for (int id = 17; id <= 137; ++id)
    if (progress->IsUnlocked(id)) won = id;
  ASSERT_NE(won, 0);
  EXPECT_EQ(MessageText(), "prize " + std::to_string(won));
  // Accepting takes the shop back to the machine within the pause mode's own update, with no
  // UpdateShop in between.
  AcceptMessage();
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE);
}

TEST_F(Shop, TheDrawWaitsForTheWonEffectWhichStartsAsTheCountReachesItsTarget) {
  CFWorldNodeEffect* effect = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "WonEffect");
  effect->InitNode();
  // Set as finished beforehand, so that finding the flag cleared later proves the shop started the
  // effect.
  effect->SetFlag(FEFFECTFLAG_FINISHED, 1);
  Open(100);
  Input(kSelect);
  // 100 Zs at 2 a frame take exactly these 50 frames, so the effect has to start on the last of
  // them.
  for (int f = 0; f < 50; ++f) shop->UpdateShop();
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_WAITINGEFFECT);
  EXPECT_EQ(effect->Flag(FEFFECTFLAG_FINISHED), 0);  // started
  for (int f = 0; f < 5; ++f) shop->UpdateShop();
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_WAITINGEFFECT);
  effect->SetFlag(FEFFECTFLAG_FINISHED, 1);
  shop->UpdateShop();
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_WON);
}

// 300 Zs would pay for three draws, so it is the lack of a prize to give, not the price, that
// stops the purchase.
TEST_F(Shop, WithEveryPrizeUnlockedSelectShowsTheAllDoneMessageAndTakesNoZs) {
  for (int id = 17; id <= 137; ++id) progress->SetUnlockable(id, 1);
  Open(300);
  Input(kSelect);
  EXPECT_EQ(MessageText(), "All done");
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE);
  EXPECT_EQ(progress->m_nTotalZsCollected, 300);
}

TEST_F(Shop, LeavingSavesFirstOnlyAfterAWinWithSavingOn) {
  struct Case {
    int won, saving;
    EShopStates after;
  } cases[] = {{1, 1, ESHOPSTATE_WAITINGFORSAVE}, {1, 0, ESHOPSTATE_FADING_OUT}, {0, 1, ESHOPSTATE_FADING_OUT}};
  CLoadSaveManager* saves = new ("File", 0, 0x1001) CLoadSaveManager();
  g_globalData.m_pxLoadSaveManager = saves;
  for (const Case& c : cases) {
    Open(0);
    shop->m_boItemUnlocked = c.won;
    g_globalData.m_uFlags.boSaveGameResident = c.saving;
    // The manager is put back to its idle status for each case, because the saving case changes
    // it.
    saves->m_eCurrentStatus = ELOADSAVEDATASTATUS_UNLOADED;
    Input(kBack);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"(2)"});
    EXPECT_EQ(shop->m_eCurrentState, c.after) << c.won << c.saving;
    // The other two cases are already fading out and have no save to wait for.
    if (c.after != ESHOPSTATE_WAITINGFORSAVE) continue;
    EXPECT_EQ(saves->m_eCurrentMode, ELOADSAVEMODE_INSHOP);
    saves->m_eCurrentStatus = (ELoadSaveDataStatus)1;  // the card is being written
    shop->UpdateShop();
    EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_WAITINGFORSAVE);
    saves->m_eCurrentStatus = ELOADSAVEDATASTATUS_UNLOADED;
    shop->UpdateShop();
    EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_FADING_OUT);
  }
  // Cleared before the delete because TearDown still updates the pause mode before it resets the
  // globals.
  g_globalData.m_pxLoadSaveManager = nullptr;
  delete saves;
}

TEST_F(Shop, TheGalleryRingWrapsBothWaysAndTheTitleCountsTheSectors) {
  struct Case {
    int from, vertical, to;
    const char* title;
  } cases[] = {{16, -1, 0, "Gallery (1/17)"}, {0, 1, 16, "Gallery (17/17)"}, {3, -1, 4, "Gallery (5/17)"}};
  for (const Case& c : cases) {
    OpenGallery(c.from);
    Input(1, c.vertical);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"(0)"});
    // The move passes through other states while the new sector's pictures arrive; the limit keeps
    // a stuck move from hanging the test.
    for (int f = 0; f < 40 && shop->m_eCurrentState != ESHOPSTATE_CONCEPTVIEWER; ++f) shop->UpdateShop();
    EXPECT_EQ(shop->m_nCurrentSectorIndex, c.to) << c.from;
    EXPECT_EQ(shop->m_nPreviousSectorIndex, (c.to + 16) % 17) << c.from;
    EXPECT_EQ(shop->m_nNextSectorIndex, (c.to + 1) % 17) << c.from;
    EXPECT_EQ(shop->m_nCurrentArtBitfieldIndex, 5 * c.to + 53);
    EXPECT_EQ(TextOf(shop->m_pxTitle), c.title);
  }
}

TEST_F(Shop, RightFromTheLastPictureMovesToTheFirstTrackOnlyInALevelSector) {
  struct Case {
    int sector;
    EShopModes mode;
    int image;
    // Sectors 8 and 9 sit on either side of the boundary: 8 has tracks to move to, while in 9 the
    // press changes nothing and makes no sound.
    std::vector<std::string> sounds;
  } cases[] = {{8, ESHOPMODE_MUSIC, 4, {"(0)"}}, {9, ESHOPMODE_IMAGE, 4, {}}};
  for (const Case& c : cases) {
    OpenGallery(c.sector);
    shop->m_nCurrentImage = 4;
    Input(0, 1);
    EXPECT_EQ(shop->m_eCurrentShopMode, c.mode) << c.sector;
    EXPECT_EQ(shop->m_nCurrentImage, c.image);
    EXPECT_EQ(shop->m_nCurrentMusic, 0);
    EXPECT_EQ(Sounds(), c.sounds) << c.sector;
  }
}

TEST_F(Shop, ALockedPictureShowsTheLockedTextAndCannotBeZoomedAnUnlockedOneZoomsForASecond) {
  OpenGallery(0);
  EXPECT_EQ(TargetAlpha(shop->m_pxLockedString), 127.0f);
  EXPECT_EQ(TargetAlpha(shop->m_pxSelectString), 0.0f);
  EXPECT_EQ(viewer->m_boRenderConceptTexture, 0);
  Input(kSelect);
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER);
  // Picture 2 of the first sector unlocked.
  progress->SetUnlockable(54, 1);
  Input(0, 1);
  EXPECT_EQ(TargetAlpha(shop->m_pxLockedString), 0.0f);
  EXPECT_EQ(TargetAlpha(shop->m_pxSelectString), 127.0f);
  EXPECT_EQ(viewer->m_boRenderConceptTexture, 1);
  EXPECT_EQ(viewer->m_eCurrentFade, ECONCEPTIMAGEFADE_IN);
  Input(kSelect);
  ASSERT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER_ZOOMINGIMAGE);
  // Each frame the camera goes 0.1 of the way to the zoom position.
  const float x0 = camera->transform->position[0];
  shop->UpdateShop();
  // The step is a share of the distance left, so the camera slows down as it nears: from x = 0 the
  // first frame would reach -104 and the second -197.6. The move is therefore ended by time, not
  // by arrival.
  EXPECT_NEAR(camera->transform->position[0], x0 + 0.1f * (-1040.0f - x0), 1e-3f);
  // Starts at one because the update above already used a frame of the second. The tolerance of
  // one frame allows for rounding in the summed time steps.
  int frames = 1;
  while (shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER_ZOOMINGIMAGE && frames < 200) shop->UpdateShop(), ++frames;
  EXPECT_NEAR(frames, 51, 1);  // 1.0 s at 50 Hz
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER_FULLSCREENIMAGE);
  Input(kBack);
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER_RESTORINGIMAGE);
  // The restore goes 0.1 of the way back to the gallery's position each frame, for 1.0 s.
  const float z0 = camera->transform->position[2];
  shop->UpdateShop();
  EXPECT_NEAR(camera->transform->position[2], z0 + 0.1f * (-52.0f - z0), 1e-3f);
  frames = 1;
  while (shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER_RESTORINGIMAGE && frames < 200) shop->UpdateShop(), ++frames;
  EXPECT_NEAR(frames, 51, 1);
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER);
}

TEST_F(Shop, ATrackStopsTheShopsMusicAndRaisesItsOwnSubStreamOverASecond) {
  qftest::RecordingStreamHandler streams;
  CFStreamHandler* saved = feStreamHandler;
  feStreamHandler = &streams;
  {
    CMusicHandler music;
    // Has to be set before the gallery opens, so that the shop's own music takes stream #0 and the
    // track becomes #1.
    g_globalData.m_pxMusicHandler = &music;
    OpenGallery(1);  // the shop's music plays as stream #0
    progress->SetUnlockable(2 * 1 + 21 + 1, 1);  // the sector's second track: "m_l2", sub-stream 2
    shop->m_eCurrentShopMode = ESHOPMODE_MUSIC;
    shop->m_nCurrentMusic = 1;
    g_scriptCallLog.Clear();
    Input(kSelect);
    EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER_MUSICPLAYING);
    char play[80];
    snprintf(play, sizeof play, "CFStreamHandler::PlayStream(%08X, music, 1, 2, 1, 1)", bkStringCRC("mu_l2.wav", 0));
    // The order is part of the check: the old stream stops before its package is removed, and the
    // new package loads before it plays. Eight calls ending in 0 then cover sub-streams 0 to 3
    // twice, and the last call, ending in 1, picks out sub-stream 2.
    EXPECT_EQ(g_scriptCallLog.calls,
              (std::vector<std::string>{"CFStreamHandler::StopStream(#0, 1)", "CFStreamHandler::RemoveStreamPackage(m_fnd)",
                                        "CFStreamHandler::LoadStreamPackage(m_l2)", play,
                                        "CFStreamHandler::SetStreamVolume(#1, 1, 0, 0)", "CFStreamHandler::SetStreamVolume(#1, 1, 1, 0)",
                                        "CFStreamHandler::SetStreamVolume(#1, 1, 2, 0)", "CFStreamHandler::SetStreamVolume(#1, 1, 3, 0)",
                                        "CFStreamHandler::SetStreamVolume(#1, 0, 0, 0)", "CFStreamHandler::SetStreamVolume(#1, 0, 1, 0)",
                                        "CFStreamHandler::SetStreamVolume(#1, 0, 2, 0)", "CFStreamHandler::SetStreamVolume(#1, 0, 3, 0)",
                                        "CFStreamHandler::SetStreamVolume(#1, 1, 2, 1)"}));
    // Back: the track stops and its group goes; the shop's music comes back.
    g_scriptCallLog.Clear();
    Input(kBack);
    EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER);
    snprintf(play, sizeof play, "CFStreamHandler::PlayStream(%08X, music, 1, 2, 1, 1)", bkStringCRC("mu_shop.wav", 0));
    // Takes at most four calls, so a shorter log fails the comparison instead of being read past
    // its end. Calls after the fourth are not checked.
    const std::vector<std::string> back(g_scriptCallLog.calls.begin(),
                                        g_scriptCallLog.calls.begin() + std::min<size_t>(4, g_scriptCallLog.calls.size()));
    EXPECT_EQ(back, (std::vector<std::string>{"CFStreamHandler::StopStream(#1, 1)", "CFStreamHandler::RemoveStreamPackage(m_l2)",
                                              "CFStreamHandler::LoadStreamPackage(m_fnd)", play}));
    g_globalData.m_pxMusicHandler = nullptr;
  }
  feStreamHandler = saved;
}

// Unlike the zoom, this move must land exactly on its target, so the position is compared without
// a tolerance. Two seconds at 50 Hz are 100 frames.
TEST_F(Shop, TheCameraMovesToTheGalleryInTwoSeconds) {
  Open(0);
  Input(kRotate);
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_MOVETO_CONCEPTVIEWER);
  int frames = 0;
  while (shop->m_eCurrentState == ESHOPSTATE_MOVETO_CONCEPTVIEWER && frames < 200) shop->UpdateShop(), ++frames;
  EXPECT_NEAR(frames, 100, 1);
  EXPECT_EQ(camera->transform->position[0], -1000.0f);
  EXPECT_EQ(camera->transform->position[1], 160.0f);
  EXPECT_EQ(camera->transform->position[2], -52.0f);
}

}  // namespace
