// The narrated transition worlds: the loading screen until the next level has fixed up and two
// seconds have passed, the narration pre-seeked and started again when its stream stops while
// seeking, the fade in and the picture animation once it can play, the continue prompt and the
// button that hands over, no prompt for a narration that never becomes ready, and each variant's
// pictures. The narration runs through the resident conversation and speech managers, its line in
// the world's own speech group, its stream on a recording stream handler.
#include <gtest/gtest.h>

#include <float.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/CConversationManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "Game/CSpeechManager.h"
#include "FrontEnd/CGameMode_Credits.h"
#include "FrontEnd/CGameMode_Shop.h"
#include "Game/TransitionWorlds.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/stringTable.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFController.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "qfstreamrecorder.h"
#include "qftest.h"
#include "stringTableWriter.h"
#include "qfscriptcalllog.h"

namespace {

/// The narration's line key and its audio in the world's speech group (the third transition group,
/// whose stream package is "tr_l3").
const char* const kNarrationKey = "TRANS_NARRATION";
// The stream handler is asked for this name's CRC, while the conversation and speech managers know
// the line by the CRC of its key; the tests compare against one or the other accordingly.
const char* const kNarrationAudio = "tr3_narration";
const EPSESpeechGroup kGroup = (EPSESpeechGroup)(EPSESPEECH_GROUP_TRANSITIONS_LEVEL1 + 2);
unsigned int Narration() { return bkStringCRC(kNarrationKey, 0); }

// Formats a single value, so a text with two numbers is joined from two calls, as the refusal
// message is.
std::string Hex(const char* format, unsigned int value) {
  char text[128];
  snprintf(text, sizeof text, format, value);
  return text;
}

// Two of the settings types spell the field audioId and two audioID; the overloads let the
// template below fill either.
void SetNarration(CECL3TransitionSector& s, unsigned int crc) { s.audioId.attributeCRC = crc; }
void SetNarration(CECL4TransitionSector& s, unsigned int crc) { s.audioId.attributeCRC = crc; }
void SetNarration(CECL7TransitionSector& s, unsigned int crc) { s.audioID.attributeCRC = crc; }
void SetNarration(CECL8TransitionSector& s, unsigned int crc) { s.audioID.attributeCRC = crc; }

/// A narrated world of one kind with its sector settings; the settings outlive the world.
struct Variant {
  const char* name;
  EPSETransitionType type;
  // Makes the world but does not push it; Start does that after fix-up, and the stack then
  // releases it.
  std::function<CGameMode_NarratedTransWorld*(const char* next, int fromFrontEnd)> makeWorld;
  // The caller owns the result. The fixture deletes it only after the stack, because a world may
  // still read its settings while it is being released.
  std::function<CECTransitionSector*(CFWorldNode* controller, CFWorldNode* prompt)> makeSettings;
};

template <class TWorld, class TSettings>
Variant MakeVariant(const char* name, EPSETransitionType type) {
  Variant v;
  v.name = name;
  v.type = type;
  // Captures the type by value, because the function is stored in the Variant and called after
  // MakeVariant has returned.
  v.makeWorld = [type](const char* next, int fromFrontEnd) -> CGameMode_NarratedTransWorld* {
    return new ("File", 0, 0x1001) TWorld("trans_n", next, type, fromFrontEnd);
  };
  v.makeSettings = [](CFWorldNode* controller, CFWorldNode* prompt) -> CECTransitionSector* {
    TSettings* s = new TSettings();
    s->controller.nodePtr = controller;
    s->continueString.nodePtr = prompt;
    // The settings type picks the overload, so the right spelling of the field is chosen at
    // compile time.
    SetNarration(*s, Narration());
    return s;
  };
  return v;
}

// Tests pick a variant by its index here (0 is L3, 1 is L4, 2 is L7, 3 is L8) and then cast its
// world and settings without a check, so the order must not change.
std::vector<Variant> Variants() {
  return {MakeVariant<CGameMode_L3TransWorld, CECL3TransitionSector>("L3", EPSETRANSITION_TYPE_LEVEL_3),
          MakeVariant<CGameMode_L4TransWorld, CECL4TransitionSector>("L4", EPSETRANSITION_TYPE_LEVEL_4),
          MakeVariant<CGameMode_L7TransWorld, CECL7TransitionSector>("L7", EPSETRANSITION_TYPE_DEFAULT),
          MakeVariant<CGameMode_L8TransWorld, CECL8TransitionSector>("L8", EPSETRANSITION_TYPE_LEVEL_8)};
}

// Sets up the mode stack, the resident managers, a recording stream handler and one sector that
// the runs share. The stack owns the modes pushed on it; the settings, pad, prompt, controller and
// string table belong to the fixture and are deleted after the stack.
class Narrated : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(16u * 1024u * 1024u);
    feInitPropertyHandler(64);
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
    NewFade();
    progress = new ("File", 0, 0x1001) CGameProgress();
    g_globalData.m_pxGameProgress = progress;
    // The global handler is replaced for the test's duration and put back in TearDown.
    savedStreams = feStreamHandler;
    NewStreams();
    NewResident();
    // The world's speech string table: the narration's text and its audio.
    qftools::StringTableDesc lines;
    qftools::StringEntryDesc line;
    line.id = kNarrationKey;
    line.text = u"Far away, the next level waits.";
    line.audio = kNarrationAudio;
    lines.entries.push_back(line);
    const std::vector<uint8_t> image = qftools::BuildStringTable(lines);
    // The table is fixed up inside this block and used from there, so it needs memory that
    // outlives the local vector the bytes were built in.
    unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    // Named like the group's stream package, although the two are separate: one test takes the
    // package away and leaves the table in place, another does the opposite.
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringCRC("tr_l3", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    ASSERT_NE(table->stringTablePtr, nullptr);
    music = new ("File", 0, 0x1001) CMusicHandler();
    g_globalData.m_pxMusicHandler = music;
    pad = new ("File", 0, 0x1001) CFWorldNodeController();
    controller = new ("File", 0, 0x100D) CFController();
    _TFInputChannelDesc desc = {"Continue", "", 0, 0, 0, 0};
    // One channel is enough, since the continue button is the only input these worlds are given.
    controller->CreateControllerMap(-1, 1, nullptr, nullptr);
    controller->CreateChannel(&desc);
    pad->controller = controller;
    prompt = new ("File", 0, 0x1001) CFWorldNodeRefPoint();
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, nullptr);
  }
  void TearDown() override {
    g_globalData.m_pxTransitionWorld = nullptr;
    delete stack;  // releases the modes still on it, which may still read their sector's settings
    feModeStack = nullptr;
    // The settings belong to the fixture, so the sector lets go of them before it is deleted and
    // they are deleted once, on the line after.
    sector->entityClass = nullptr;
    delete sector;
    delete settings;
    // The node must not keep the controller, which the fixture deletes itself.
    pad->controller = nullptr;
    delete controller;
    delete pad;
    delete prompt;
    delete music;
    delete resident;
    delete streams;
    feStreamHandler = savedStreams;
    bDeleteStringTable(table->stringTablePtr);
    // The string table has just been deleted, so the resource is left without it before its
    // release.
    table->stringTablePtr = nullptr;
    table->Release();
    delete progress;
    g_globalData = CGlobalData();
    feShutdownPropertyHandler();
    bShutdownHeap();
  }
  void NewFade() {
    // The stack releases the fade with its other modes, so a new stack needs a new fade; this must
    // therefore follow each replacement of the stack that goes on to run frames.
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    stack->fPushNow(fade, nullptr);
    g_globalData.m_pxScreenFade = fade;
  }
  /// Fresh conversation and speech managers (no group loaded, nothing held).
  void NewResident() {
    delete resident;
    resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
    g_globalData.m_pxResidentData = resident;
    // Both managers are borrowed from the resident data, so these pointers have to be fetched
    // again whenever it is replaced.
    speech = resident->m_pxSpeechManager;
    conversations = resident->m_pxConversationManager;
  }
  void NewStreams() {
    delete streams;
    feStreamHandler = streams = new ("File", 0, 0x1001) qftest::RecordingStreamHandler();
    // The narration is played in this group, as the logged PlayStream call shows, so a new handler
    // needs it before any speech starts.
    streams->PushStreamGroup("__speech__", 1.0f, 127);
  }
  /// Back to a clean stack, managers and stream handler for the next run of a test.
  void NextRun() {
    g_globalData.m_pxTransitionWorld = nullptr;
    // The stack goes before the settings for the same reason as in TearDown. The pad, prompt,
    // sector and string table are kept and used again.
    delete stack;
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
    NewFade();
    sector->entityClass = nullptr;
    delete settings;
    // Start has yet to fill this in, so it is cleared in case TearDown comes first and would
    // delete the old settings twice.
    settings = nullptr;
    g_globalData.m_pxCurrentLevel = nullptr;
    NewResident();
    NewStreams();
    // NarrationStarts counts over the whole log, so calls left from the run before would be added
    // to this one's.
    g_scriptCallLog.Clear();
  }
  /// The level being played and its preloaded narrated world, both on the stack, the world's sector
  /// carrying its settings (with the controller and the prompt unless told otherwise, and the speech
  /// data of its group unless told otherwise) and fixed up.
  void Start(const Variant& v, const char* next = "level_b", int fromFrontEnd = 0, bool withPrompt = true,
             bool withSpeechData = true) {
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    level->SetWorld("level_a", "", nullptr);
    stack->fPushNow(level, nullptr);
    g_globalData.m_pxCurrentLevel = level;
    trans = v.makeWorld(next, fromFrontEnd);
    // Null nodes stand for a sector without a controller and prompt; the two are given or left out
    // together.
    settings = v.makeSettings(withPrompt ? pad : nullptr, withPrompt ? prompt : nullptr);
    settings->hasSpeechData = withSpeechData;
    settings->speechGroup = kGroup;
    settings->worldSpeechTable.clientPtr = table;
    // The settings have to be on the sector, and the sector on the world, before the fix-up below
    // reads them.
    sector->entityClass = settings;
    trans->worldSector = sector;
    // Shown on purpose, so that a prompt found hidden after fix-up was hidden by the world.
    prompt->ShowNode(1);
    trans->PostLoadFixup(0, 0);
    stack->fPushNow(trans, nullptr);
    g_globalData.m_pxTransitionWorld = trans;
    trans->parseStatus = EFPARSESTATUS_SUCCESS;
  }
  /// One frame: the fade, the speech and conversation managers (the resident data mode below the
  /// worlds runs them first), then the transition world's input and update while it is there, then
  /// the stack's queue.
  void Frame() {
    fade->Update();
    speech->Update();
    conversations->Update();
    if (CGameMode_TransitionWorld* t = g_globalData.m_pxTransitionWorld) {
      t->Input(0);
      // Input may end the transition and clear the global, so it is read again and a world that
      // has gone is not updated.
      if (g_globalData.m_pxTransitionWorld) t->Update();
    }
    // Pushes and pops wait in the queue until here, after the updates, so a mode is not released
    // in the middle of its own update.
    stack->fRunActionQueue();
    // A press thus lasts one frame, and a test that holds the button must call Press again before
    // each Frame.
    if (controller->channels[0]) controller->channels[0]->edge = 0;
  }
  // Tests the condition before running a frame, so it gives 0 when the condition already holds and
  // the limit when it never comes true. The default of 2000 frames is a little over 33 seconds.
  int RunUntil(const std::function<bool()>& done, int limit = 2000) {
    int n = 0;
    while (!done() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  /// The narration streams asked of the stream handler.
  int NarrationStarts() const {
    const std::string call = Hex("CFStreamHandler::PlayStream(%08X,", bkStringCRC(kNarrationAudio, 0));
    int n = 0;
    // With position 0 rfind looks only at the beginning of the call, so this is a prefix test; the
    // comma in the pattern ends the CRC.
    for (const std::string& c : g_scriptCallLog.calls)
      if (c.rfind(call, 0) == 0) ++n;
    return n;
  }
  std::string LastNarrationStart() const {
    const std::string call = Hex("CFStreamHandler::PlayStream(%08X,", bkStringCRC(kNarrationAudio, 0));
    // Searches from the newest call back, and gives an empty text when the narration was never
    // asked for.
    for (auto it = g_scriptCallLog.calls.rbegin(); it != g_scriptCallLog.calls.rend(); ++it)
      if (it->rfind(call, 0) == 0) return *it;
    return "";
  }
  bool Logged(const std::string& call) const {
    return std::find(g_scriptCallLog.calls.begin(), g_scriptCallLog.calls.end(), call) != g_scriptCallLog.calls.end();
  }
  /// The level ends into the world; the next level loads and fixes up; the frames until the
  /// narration is asked for.
  int ReachNarration() {
    trans->ActivateAndLoadNextWorld(0, 0);
    RunUntil([&] { return trans->m_pxNextWorld != nullptr; });
    // The caller sees -1 when the next world never appears; otherwise the result is the number of
    // frames from its fix-up to the first request for the narration.
    if (!trans->m_pxNextWorld) return -1;
    next = trans->m_pxNextWorld;
    // No loader runs in these tests, so the next level is declared parsed and fixed up by hand;
    // from here on the world's two-second wait can run.
    next->parseStatus = EFPARSESTATUS_SUCCESS;
    next->fixupStage = EFFIXUPSTAGE_TIDYUP;
    return RunUntil([&] { return NarrationStarts() > 0; });
  }
  /// The narration's stream reports its pre-seek done: the speech manager holds it paused.
  void NarrationReady() { streams->Fire(speech->m_pxSpeechStream, BAUDIOSTREAM_PRESEEK_FINISHED); }
  /// The narration's stream reports its end.
  void NarrationEnds() { streams->Fire(speech->m_pxSpeechStream, BAUDIOSTREAM_FINISHED); }
  /// The narration ready, then let go by the world (it starts on the frame after it is found ready).
  void Play() {
    // The first of the two frames finds the narration ready and the second lets it go, so a test
    // that needs the moment between them steps the frames itself.
    NarrationReady();
    Frame();
    Frame();
  }
  // An edge of 2 is a fresh press. It stays until the end of the next Frame, which clears it.
  void Press() { controller->channels[0]->edge = 2; }
  bool OnStack(const CFMode* mode) const {
    for (int i = 0; i < stack->stackSize; ++i)
      if (stack->stack[i] == mode) return true;
    return false;
  }

  CFModeStack* stack = nullptr;
  CGameMode_ScreenFade* fade = nullptr;
  CGameProgress* progress = nullptr;
  CGameMode_ResidentData* resident = nullptr;
  CSpeechManager* speech = nullptr;
  CConversationManager* conversations = nullptr;
  qftest::RecordingStreamHandler* streams = nullptr;
  CFStreamHandler* savedStreams = nullptr;
  CFStringTableResource* table = nullptr;
  CMusicHandler* music = nullptr;
  CFWorldNodeController* pad = nullptr;
  CFController* controller = nullptr;
  CFWorldNodeRefPoint* prompt = nullptr;
  CFWorldSector* sector = nullptr;
  CECTransitionSector* settings = nullptr;
  CGameMode_World* level = nullptr;
  CGameMode_World* next = nullptr;
  CGameMode_NarratedTransWorld* trans = nullptr;
};

}  // namespace

// Takes the four variants through the whole transition, checking at each stage that nothing moves
// on early: not before fix-up, not before the stream is ready, not while the narration plays and
// not before the button is pressed.
TEST_F(Narrated, EachVariantWaitsForItsNarrationThenHandsOverOnTheContinueButton) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.name);
    Start(v);
    EXPECT_EQ(prompt->nodeFlags.visible, 0u) << "the prompt is hidden at fix-up";
    trans->ActivateAndLoadNextWorld(0, 0);
    EXPECT_EQ(fade->m_boShowWaitText, 1);
    RunUntil([&] { return trans->m_uFlags.boActive != 0; });
    EXPECT_EQ(music->m_boPaused, 1);

    // The next level loads after two seconds as for any transition; while it has not fixed up the
    // screen stays out with the loading text and the narration waits.
    RunUntil([&] { return trans->m_pxNextWorld != nullptr; });
    ASSERT_NE(trans->m_pxNextWorld, nullptr);
    next = trans->m_pxNextWorld;
    next->parseStatus = EFPARSESTATUS_SUCCESS;
    // Five seconds, well past the two-second wait, with the next level parsed but not fixed up:
    // time alone must not start the narration.
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_EQ(NarrationStarts(), 0);
    EXPECT_EQ(fade->m_boRenderLoadingText, 1);
    EXPECT_EQ(g_globalData.m_pxTransitionWorld, trans) << "the next level is ready, but the narration has not run";
    // Then two seconds more before the narration is asked for: the world's speech group is loaded,
    // and the narration starts as a simple conversation without a speaker, pre-seeked in that group.
    next->fixupStage = EFFIXUPSTAGE_TIDYUP;
    g_globalData.m_xCurrentSubtitleColour[0] = 10;  // some earlier line's colour
    const int waited = RunUntil([&] { return NarrationStarts() > 0; });
    // Two seconds are 120 frames; the two extra frames leave room for the steps that notice the
    // fix-up and make the request.
    EXPECT_GE(waited, 120);
    EXPECT_LE(waited, 122);
    EXPECT_TRUE(Logged("CFStreamHandler::LoadStreamPackage(tr_l3)"));
    EXPECT_EQ(LastNarrationStart(), Hex("CFStreamHandler::PlayStream(%08X, __speech__, 3, 0, 0, 1)",
                                        bkStringCRC(kNarrationAudio, 0)))
        << "the line's audio from the world's table, pre-seeked";
    EXPECT_TRUE(conversations->IsConversationActive(Narration()));
    EXPECT_EQ(conversations->m_xConversationFlags.boSimpleConversation, 1u);
    EXPECT_EQ(conversations->m_xConversationFlags.boPreSeek, 1u);
    EXPECT_EQ(conversations->m_xConversationFlags.boCutsceneConversation, 0u);
    EXPECT_EQ(conversations->m_nConversationPriority, 49) << "a simple conversation's, nothing added";
    EXPECT_EQ(conversations->m_eSpeechGroup, kGroup);
    EXPECT_EQ(conversations->m_pxSimpleSpeaker, nullptr);
    EXPECT_EQ(conversations->m_pSimpleConversationSpeaker->speakerType, EPSESPEAKER_TYPE_UNDEFINED);
    EXPECT_EQ(speech->m_unCurrentSpeechID, Narration());
    EXPECT_EQ(speech->m_xFlags.boPreSeekOnly, 1u);
    EXPECT_EQ(music->m_boUseNonIntrusiveVolume, 1) << "the music ducks under the narration";
    // The stream is still seeking during these frames, and a world that asked again would raise
    // the count to 2.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(NarrationStarts(), 1) << "asked once";
    EXPECT_NE(fade->m_eFadeType, EFADETYPE_FADEIN) << "still faded out";

    // Ready: the world fades in and the narration plays, subtitled in the default white as no
    // colour was given; while it plays the button does nothing.
    NarrationReady();
    Frame();
    EXPECT_EQ((unsigned)g_globalData.m_nCurrentSubtitle, Narration());
    // The colour's first component was set to 10 earlier, so finding 255 in it shows that the
    // narration wrote its own colour.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g_globalData.m_xCurrentSubtitleColour[c], 255) << c;
    Frame();
    EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
    EXPECT_EQ(speech->m_xFlags.boSpeechPlaying, 1u) << "the pre-seeked narration is let go";
    EXPECT_TRUE(Logged("CFStreamHandler::UnpauseStreamGroup(__speech__)"));
    for (int i = 0; i < 60; ++i) {
      // Repeated because Frame clears the edge; sixty presses in a row must leave the world in
      // place and the prompt hidden.
      Press();
      Frame();
    }
    EXPECT_EQ(g_globalData.m_pxTransitionWorld, trans);
    EXPECT_EQ(prompt->nodeFlags.visible, 0u);

    // Over: the conversation ends, the prompt shows (once the variant's animation is done) and the
    // button hands over.
    NarrationEnds();
    // The limit of 600 frames leaves time for a variant whose pictures are still moving when the
    // narration ends.
    RunUntil([&] { return prompt->nodeFlags.visible != 0; }, 600);
    EXPECT_EQ(prompt->nodeFlags.visible, 1u);
    EXPECT_FALSE(conversations->IsConversationActive(Narration()));
    EXPECT_EQ(music->m_boUseNonIntrusiveVolume, 0);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(g_globalData.m_pxTransitionWorld, trans) << "waits for the button";
    Press();
    Frame();
    EXPECT_EQ(trans->m_uFlags.boEndFade, 1u);
    // The press is taken on the frame before, which raises boEndFade; from there 0.15 s at 60
    // frames a second gives exactly 9 frames.
    EXPECT_EQ(RunUntil([&] { return g_globalData.m_pxTransitionWorld == nullptr; }), 9) << "a 0.15 s fade out";
    EXPECT_EQ(next->m_boHidden, 0);
    EXPECT_EQ(music->m_boPaused, 0) << "the music goes on";

    // The next variant from a clean stack.
    NextRun();
  }
}

TEST_F(Narrated, ANarrationStreamThatStopsWhileSeekingIsStartedAgain) {
  Start(Variants()[3]);
  ASSERT_GE(ReachNarration(), 0);
  // The stream stops during its seek: the narration is dropped and asked for afresh.
  ASSERT_EQ(speech->m_xFlags.boSpeechPreseeking, 1u);
  // The same event that marks the end of a playing narration, sent here while the stream is still
  // seeking, so it has to be taken as a stop and not as a finished line.
  NarrationEnds();
  Frame();
  EXPECT_EQ(speech->m_unCurrentSpeechID, 0u) << "the stream is let go";
  EXPECT_EQ(trans->m_boSpeechLoading, 0);
  EXPECT_FALSE(conversations->IsConversationActive(Narration())) << "its conversation is ended";
  // Dropping the line and asking again take a frame each, which is why the count reaches 2 only
  // after this one.
  Frame();
  EXPECT_EQ(NarrationStarts(), 2);
  EXPECT_TRUE(conversations->IsConversationActive(Narration()));
  NarrationReady();
  Frame();
  EXPECT_EQ(trans->m_boCanStart, 1);
}

TEST_F(Narrated, ANarrationThatNeverBecomesReadyShowsNoPrompt) {
  // How often a row expects the narration to be asked for during the 900 frames; the switch at the
  // end turns this into counts of started streams and refusal messages.
  enum Asks { kOnce, kEveryFrame, kAfterEachRefusedLine, kNever };
  const struct {
    const char* what;
    bool speechData, missingPackage, streamRefused, noSettings, withPrompt;
    Asks asks;
  } rows[] = {
      {"pre-seek never done", true, false, false, false, true, kOnce},
      {"pre-seek never done, no prompt to press", true, false, false, false, false, kOnce},
      // The conversation manager refuses a line of a group without a string table, with a logged line.
      {"the world has no speech data: its group has no table", false, false, false, false, true, kEveryFrame},
      {"the group's stream package cannot be loaded", true, true, false, false, true, kEveryFrame},
      // The manager holds a line the speech manager refused for two seconds before it lets it go.
      {"the narration's stream cannot be played", true, false, true, false, true, kAfterEachRefusedLine},
      {"no sector settings", true, false, false, true, true, kNever},
  };
  // The expected message in full, with both the group's number and the line's CRC, so a refusal of
  // some other line would not be counted.
  const std::string refusal = Hex("speech group %d has no string table; line ", kGroup) + Hex("%08x not started", Narration());
  for (const Variant& v : Variants()) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(v.name) + ": " + r.what);
      // Set before Start, so that the handler already lacks the package when the group is loaded.
      // NextRun makes a new handler, which clears this and the refusal flag for the next row.
      if (r.missingPackage) streams->missingPackages.insert("tr_l3");
      streams->refusePlay = r.streamRefused;
      Start(v, "level_b", 0, r.withPrompt, r.speechData);
      if (r.noSettings) {
        // Taken away only after Start, whose fix-up had the settings. Both the sector's pointer
        // and the world's own copy have to go, or the world would still find them through the
        // other.
        sector->entityClass = nullptr;
        trans->m_pxSettings = nullptr;
      }
      trans->ActivateAndLoadNextWorld(0, 0);
      RunUntil([&] { return trans->m_pxNextWorld != nullptr; });
      ASSERT_NE(trans->m_pxNextWorld, nullptr);
      trans->m_pxNextWorld->parseStatus = EFPARSESTATUS_SUCCESS;
      trans->m_pxNextWorld->fixupStage = EFFIXUPSTAGE_TIDYUP;
      testing::internal::CaptureStderr();
      // Fifteen seconds with the button pressed on each frame: neither time nor the player may get
      // past a narration that is not ready.
      for (int i = 0; i < 900; ++i) {
        Press();
        Frame();
      }
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(trans->m_uFlags.boCanUnload, 1u) << "the next level is ready";
      EXPECT_EQ(trans->TransitionFinished(), 0);
      EXPECT_EQ(g_globalData.m_pxTransitionWorld, trans);
      // Start shows the prompt node in every case, and a world that was given no prompt has no way
      // to hide it, so its visibility says nothing in that row.
      if (r.withPrompt) {
        EXPECT_EQ(prompt->nodeFlags.visible, 0u);
      }
      EXPECT_NE(fade->m_eFadeType, EFADETYPE_FADEIN) << "the screen stays out";
      int refused = 0;
      // Counts the message's occurrences by searching on from one character past the last match.
      for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1)) ++refused;
      switch (r.asks) {
        case kOnce:
          EXPECT_EQ(NarrationStarts(), 1);
          EXPECT_EQ(refused, 0);
          break;
        case kEveryFrame:
          // About 120 of the 900 frames pass in the two-second wait, which leaves some 780
          // requests; 600 is a bound with room to spare.
          EXPECT_GT(refused, 600) << "asked again every frame";
          EXPECT_EQ(NarrationStarts(), 0);
          break;
        case kAfterEachRefusedLine:
          // A refused line is held for two seconds, about 120 frames, so the requests come in
          // cycles. The bounds work out as 900 / 150 = 6 at the least and 900 / 120 + 1 = 8 at the
          // most, in whole numbers.
          EXPECT_GE(NarrationStarts(), 900 / 150) << "asked again once the refused line is let go";
          EXPECT_LE(NarrationStarts(), 900 / 120 + 1);
          break;
        case kNever:
          EXPECT_EQ(NarrationStarts(), 0);
          EXPECT_EQ(refused, 0);
          break;
      }
      NextRun();
    }
  }
}

// Each variant runs with the flag off and on. The next world has to be a mini-game here, since the
// flag is read from a mini-game mode.
TEST_F(Narrated, FromTheFrontEndTheNextLevelLoadsWithThatFlag) {
  for (const Variant& v : Variants()) {
    for (int fromFrontEnd : {0, 1}) {
      SCOPED_TRACE(std::string(v.name) + " " + std::to_string(fromFrontEnd));
      Start(v, "minigame_b", fromFrontEnd);
      trans->ActivateAndLoadNextWorld(0, 0);
      RunUntil([&] { return trans->m_pxNextWorld != nullptr; });
      // The cast checks the type too: a next world of another kind gives null and stops the test.
      CGameMode_MiniGame* mini = dynamic_cast<CGameMode_MiniGame*>(trans->m_pxNextWorld);
      ASSERT_NE(mini, nullptr);
      EXPECT_EQ(mini->m_uMiniGameFlags.boFromFrontend, (unsigned)fromFrontEnd);
      NextRun();
    }
  }
}

TEST_F(Narrated, WithoutANextWorldTheNarrationStillRunsAndTheTransitionEndsInTheFrontEnd) {
  Start(Variants()[2], "");
  trans->ActivateAndLoadNextWorld(0, 0);
  // Waits for the narration directly, because ReachNarration gives up with -1 when no next world
  // appears.
  RunUntil([&] { return NarrationStarts() > 0; });
  ASSERT_EQ(NarrationStarts(), 1);
  Play();
  NarrationEnds();
  RunUntil([&] { return prompt->nodeFlags.visible != 0; }, 100);
  Press();
  RunUntil([&] { return g_globalData.m_pxTransitionWorld == nullptr; }, 100);
  EXPECT_EQ(g_globalData.m_pxTransitionWorld, nullptr);
  ASSERT_NE(g_globalData.m_pxFullFrontEnd, nullptr);
  // The global alone would not show that the front end runs, so its place on the stack is checked
  // as well.
  EXPECT_TRUE(OnStack(g_globalData.m_pxFullFrontEnd));
  EXPECT_EQ(g_globalData.m_pxCurrentLevel, nullptr);
}

TEST_F(Narrated, WithoutAPromptTheDottedTrackWorldGoesOnTwoSecondsAfterItWasMade) {
  Start(Variants()[1], "level_b", 0, false);
  ASSERT_GE(ReachNarration(), 0);
  Play();
  NarrationEnds();
  Frame();
  // The two seconds from construction ran down only while the transition could go on.
  EXPECT_EQ(g_globalData.m_pxTransitionWorld, trans);
  // No button is pressed, so only the world's own timer can raise boEndFade. Two seconds are 120
  // frames, and the bounds allow two either way.
  const int frames = RunUntil([&] { return trans->m_uFlags.boEndFade != 0; }, 300);
  EXPECT_GE(frames, 118);
  EXPECT_LE(frames, 122);
}

TEST_F(Narrated, TheTrackWorldWipesItsTracksDownToOneSegment) {
  CTextureOverlayAlphaThreshold* red = new ("File", 0, 0x1001) CTextureOverlayAlphaThreshold();
  CTextureOverlayAlphaThreshold* yellow = new ("File", 0, 0x1001) CTextureOverlayAlphaThreshold();
  Variant v = Variants()[0];
  // Copied before v.makeSettings is replaced; the new function calls this copy, whereas calling
  // the member from inside it would recurse without end.
  const auto makeSettings = v.makeSettings;
  v.makeSettings = [&](CFWorldNode* c, CFWorldNode* p) {
    // Holds because the variant at index 0 builds exactly this settings type.
    CECL3TransitionSector* s = static_cast<CECL3TransitionSector*>(makeSettings(c, p));
    s->redTrack.nodePtr = red;
    s->yellowTrack.nodePtr = yellow;
    s->redSegments = 30;
    s->yellowSegments = 12;
    s->trackSpeed = 1.0f;
    return s;
  };
  Start(v);
  CGameMode_L3TransWorld* l3 = static_cast<CGameMode_L3TransWorld*>(trans);
  EXPECT_EQ(red->m_un32RenderMode, 4u);
  // At fix-up the alpha threshold is simply the segment count, so the wipe can be followed through
  // this one number.
  EXPECT_EQ(red->m_un32AlphaThreshold, 30u);
  EXPECT_EQ(yellow->m_un32AlphaThreshold, 12u);
  ASSERT_GE(ReachNarration(), 0);
  Play();
  NarrationEnds();
  std::vector<unsigned int> reds;
  unsigned int lowestYellow = 99;
  // Ninety frames, a second and a half, outlast the wipe at this speed, so the values after the
  // loop are the settled ones.
  for (int i = 0; i < 90; ++i) {
    Frame();
    reds.push_back(red->m_un32AlphaThreshold);
    lowestYellow = std::min(lowestYellow, yellow->m_un32AlphaThreshold);
    if (l3->m_boStartTracks) {
      EXPECT_EQ(prompt->nodeFlags.visible, 0u) << "no prompt while the tracks run";
    }
  }
  EXPECT_EQ(l3->m_boStartTracks, 0);
  for (size_t i = 1; i < reds.size(); ++i) {
    // The count may stay the same from one frame to the next but never go up, so a track that has
    // been wiped does not come back.
    EXPECT_LE(reds[i], reds[i - 1]);
  }
  EXPECT_LT(reds.front(), 30u);
  EXPECT_EQ(reds.back(), 1u) << "the last count written is 1, never 0";
  EXPECT_EQ(lowestYellow, 1u);
  EXPECT_EQ(prompt->nodeFlags.visible, 1u);
  // The world on the stack still refers to the two overlays through its settings, so it goes
  // before they do. An empty stack takes its place for TearDown to delete.
  delete stack;
  stack = nullptr;
  feModeStack = nullptr;
  delete red;
  delete yellow;
  feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
}

TEST_F(Narrated, TheDottedTrackWorldGrowsItsTrackAndShowsEachPictureAtItsShare) {
  // The flag decides which end of the texture stays fixed while the track grows, so both settings
  // go through the same steps.
  for (int flip : {0, 1}) {
    SCOPED_TRACE(flip);
    CFWorldNodeTextureOverlay* dots = new ("File", 0, 0x1001) CFWorldNodeTextureOverlay();
    CFWorldNodeTextureOverlay* first = new ("File", 0, 0x1001) CFWorldNodeTextureOverlay();
    CFWorldNodeTextureOverlay* second = new ("File", 0, 0x1001) CFWorldNodeTextureOverlay();
    for (CFWorldNode* n : {(CFWorldNode*)dots, (CFWorldNode*)first, (CFWorldNode*)second}) n->ShowNode(1);
    Variant v = Variants()[1];
    const auto makeSettings = v.makeSettings;
    v.makeSettings = [&](CFWorldNode* c, CFWorldNode* p) {
      CECL4TransitionSector* s = static_cast<CECL4TransitionSector*>(makeSettings(c, p));
      s->dots.nodePtr = dots;
      s->images[0].nodePtr = first;
      s->images[1].nodePtr = second;
      // Shares of the track in percent: 25 shows the picture when the track is a quarter grown,
      // which is the 0.25 compared below.
      s->image_time[0] = 25.0f;
      s->image_time[1] = 75.0f;
      s->dotSpeed = 1.0f;
      s->dotFlipUvs = flip;
      return s;
    };
    Start(v);
    CGameMode_L4TransWorld* l4 = static_cast<CGameMode_L4TransWorld*>(trans);
    EXPECT_EQ(dots->nodeFlags.visible, 0u);
    EXPECT_EQ(dots->properties[EFOVERLAYPROPERTY_SCALE_Y].value, 0.0f);
    EXPECT_EQ(first->nodeFlags.visible, 0u);
    EXPECT_EQ(first->properties[EFOVERLAYPROPERTY_SCALE_X].value, 0.0f);
    EXPECT_EQ(l4->m_axImageData[1].fShowPercent, 75.0f);
    ASSERT_GE(ReachNarration(), 0);
    Play();
    EXPECT_EQ(l4->m_boRunDots, 1);
    EXPECT_EQ(dots->nodeFlags.visible, 1u);
    // A quarter of the way: the first picture, growing; the UVs follow the track's share.
    RunUntil([&] { return first->nodeFlags.visible != 0; }, 60);
    // The divisor is the dotSpeed of 1.0 set above, so here the timer equals the share; another
    // speed would have to be put in here too.
    const float p = l4->m_fDotTimer / 1.0f;
    EXPECT_GE(p, 0.25f);
    // One and a half frames of slack: the picture must appear on the first frame at or past a
    // quarter, so the share stays below 0.275.
    EXPECT_LT(p, 0.25f + 1.5f / 60.0f);
    EXPECT_FLOAT_EQ(dots->properties[EFOVERLAYPROPERTY_SCALE_Y].value, p);
    // At a share of 0.25 the unflipped track shows V from 0 to 0.25 and the flipped one from 0.75
    // to 1, so the visible part matches the scaled height in both cases.
    EXPECT_FLOAT_EQ(flip ? dots->vMin : dots->vMax, flip ? 1.0f - p : p);
    EXPECT_EQ(flip ? dots->vMax : dots->vMin, flip ? 1.0f : 0.0f);
    // The scale grows through a property task; its index gives the task whose duration is checked.
    const int task = first->properties[EFOVERLAYPROPERTY_SCALE_X].taskIndex;
    ASSERT_NE(task, FPROPERTY_NOTASK);
    EXPECT_FLOAT_EQ(propertyTaskPool[task].duration, 0.6f);
    EXPECT_EQ(second->nodeFlags.visible, 0u);
    RunUntil([&] { return second->nodeFlags.visible != 0; }, 60);
    EXPECT_GE(l4->m_fDotTimer, 0.75f);
    RunUntil([&] { return l4->m_boRunDots == 0; }, 60);
    EXPECT_EQ(l4->m_fDotTimer, 1.0f) << "held at the track's time";
    EXPECT_EQ(l4->m_unImageStages, 2u);
    // Releases the world before the overlays below are deleted, since its settings point to them.
    NextRun();
    delete dots;
    delete first;
    delete second;
  }
}

TEST_F(Narrated, ThePictureWorldShowsEachPictureAndItsSubtitleAtItsTime) {
  CFWorldNodeTextureOverlay* first = new ("File", 0, 0x1001) CFWorldNodeTextureOverlay();
  CFWorldNodeTextureOverlay* third = new ("File", 0, 0x1001) CFWorldNodeTextureOverlay();
  CFWorldNodeRefPoint* subtitles[3];
  // The loop variable is a reference to the pointer, so the new nodes end up in the array itself.
  for (CFWorldNodeRefPoint*& s : subtitles) {
    s = new ("File", 0, 0x1001) CFWorldNodeRefPoint();
    s->ShowNode(1);
  }
  Variant v = Variants()[2];
  const auto makeSettings = v.makeSettings;
  v.makeSettings = [&](CFWorldNode* c, CFWorldNode* p) {
    CECL7TransitionSector* s = static_cast<CECL7TransitionSector*>(makeSettings(c, p));
    s->images[0].nodePtr = first;
    s->images[2].nodePtr = third;  // the second stage has no picture
    s->imageOnScreenTime[0] = 0.5f;
    // A time is set even though this stage has no picture: it must be ignored, and the stage's
    // show time becomes FLT_MAX, as checked after Start.
    s->imageOnScreenTime[1] = 0.1f;
    s->imageOnScreenTime[2] = 1.0f;
    for (int i = 0; i < 3; ++i) s->subtitlestring[i].nodePtr = subtitles[i];
    return s;
  };
  Start(v);
  CGameMode_L7TransWorld* l7 = static_cast<CGameMode_L7TransWorld*>(trans);
  EXPECT_EQ(l7->m_axImageData[1].fShowTime, FLT_MAX);
  for (CFWorldNodeRefPoint* s : subtitles) {
    EXPECT_EQ(s->nodeFlags.visible, 0u);
  }
  ASSERT_GE(ReachNarration(), 0);
  Play();
  ASSERT_EQ(l7->m_boStartAnimation, 1);
  const int toFirst = RunUntil([&] { return first->nodeFlags.visible != 0; }, 120);
  // Half a second is 30 frames; the range allows for the frame on which the animation starts and
  // for rounding in the summed sixtieths.
  EXPECT_GE(toFirst, 28);
  EXPECT_LE(toFirst, 31);
  EXPECT_EQ(subtitles[0]->nodeFlags.visible, 1u);
  EXPECT_EQ(subtitles[1]->nodeFlags.visible, 0u) << "a stage without a picture shows nothing";
  EXPECT_EQ(third->nodeFlags.visible, 0u);
  const int toThird = RunUntil([&] { return third->nodeFlags.visible != 0; }, 120);
  // Again about 30 frames, from 0.5 s to 1.0 s: the times count from the start of the animation
  // and are not added up, and the stage without a picture causes no delay.
  EXPECT_GE(toThird, 28);
  EXPECT_LE(toThird, 31);
  EXPECT_EQ(subtitles[2]->nodeFlags.visible, 1u);
  const int task = third->properties[EFOVERLAYPROPERTY_SCALE_Y].taskIndex;
  ASSERT_NE(task, FPROPERTY_NOTASK);
  EXPECT_FLOAT_EQ(propertyTaskPool[task].duration, 0.4f);
  // All three stages are behind it, the empty one included.
  EXPECT_EQ(l7->m_unImageStage, 3u);
  // The world goes first, because its settings still point to the overlays and subtitles deleted
  // below.
  delete stack;
  feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
  delete first;
  delete third;
  for (CFWorldNodeRefPoint* s : subtitles) delete s;
}

TEST_F(Narrated, TheCameraWorldLooksThroughItsCameraAndTheLoadingIconFadesOnceReady) {
  CFWorldNodeCamera* eye = new ("File", 0, 0x1001) CFWorldNodeCamera();
  eye->camera = new ("File", 0, 0x100D) CFCamera("CFCamera", 0);
  CFWorldNodeTextureOverlay* icon = new ("File", 0, 0x1001) CFWorldNodeTextureOverlay();
  Variant v = Variants()[3];
  const auto makeSettings = v.makeSettings;
  v.makeSettings = [&](CFWorldNode* c, CFWorldNode* p) {
    CECL8TransitionSector* s = static_cast<CECL8TransitionSector*>(makeSettings(c, p));
    s->camera.nodePtr = eye;
    return s;
  };
  Start(v);
  CGameMode_L8TransWorld* l8 = static_cast<CGameMode_L8TransWorld*>(trans);
  // Put into the world directly, since this test's sector holds no such node to be found.
  l8->m_pxLoadingIcon = icon;  // the sector's "loading icon"
  EXPECT_EQ(l8->m_boCheckLoadingIconFade, 1);
  CFCameraContext* context = new ("File", 0, 0x100D) CFCameraContext("CFCameraContext");
  // The world's own context is remembered and put back before the test's context is deleted, so
  // the world is not released with a pointer to a deleted one.
  CFCameraContext* own = trans->cameraContext;
  trans->SetCameraContext(context);
  ASSERT_GE(ReachNarration(), 0);
  // The world has made the sector's camera the active one by the time the narration is asked for.
  EXPECT_EQ(context->activeCamera, eye->camera);
  Play();
  EXPECT_EQ(icon->properties[EFOVERLAYPROPERTY_A].taskIndex, FPROPERTY_NOTASK) << "not while the narration plays";
  NarrationEnds();
  // One frame after the narration ends is enough: a task takes the icon's alpha to 0 in half a
  // second, and the flag is cleared so that the fade starts only once.
  Frame();
  const int task = icon->properties[EFOVERLAYPROPERTY_A].taskIndex;
  ASSERT_NE(task, FPROPERTY_NOTASK);
  EXPECT_EQ(propertyTaskPool[task].dest, 0.0f);
  EXPECT_FLOAT_EQ(propertyTaskPool[task].duration, 0.5f);
  EXPECT_EQ(l8->m_boCheckLoadingIconFade, 0);
  trans->SetCameraContext(own);
  delete context;
  // The world refers to the icon and, through its settings, to the camera node, so both outlive it
  // and are deleted afterwards.
  delete stack;
  feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
  delete icon;
  delete eye;
}
