// The conversation manager on a level of the script tests: lines found from a string table's keys,
// variations never repeated, chance and priorities, the camera and the HUD, refused lines and a
// missing table, the action lists re-armed, the camera shots, and conversation records that cannot
// be read refused with a logged error.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "EntityClasses/EntityClassTemplate.h"
#include "qexp_Conversation.h"
#include "qexp_StandardConversationSpeakersHeader.h"
#include "FrontEnd/COverlayManager.h"
#include "Game/CConversation.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "Game/UtilSaveStream.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "bKernel/heap.h"
#include "bKernel/stringTable.h"
#include "bMaths/scalar.h"
#include "conversationWriter.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/FunctionAction.h"
#include "script_support.h"
#include "stringTableWriter.h"
#include "worldScriptWriterNodes.h"
#include "qfscriptcalllog.h"

using namespace gametest;
using namespace qftools;

namespace {

// Turns a readable key into the CRC by which the conversation manager names a line.
unsigned int Key(const char* key) { return bkStringCRC(key, 0); }
// The string table here gives each line the audio name "a_" plus its key. This is that name's CRC
// as eight uppercase hex digits, the form in which Played cuts it out of the call log.
std::string Audio(const char* key) { return F("%08X", bkStringCRC((std::string("a_") + key).c_str(), 0)); }

// Puts a small string table, a speech group and two cameras on the script test level, so that
// conversations run through the real managers while the streams are fired by hand.
class Conversations : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    GameAddEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
    savedSeconds = CFSystem::deltaTSeconds;
    // A fixed frame of 0.02 s makes delays countable in frames: 2 s are 100 updates. The value is
    // a static shared by the whole program, so TearDown puts the old one back.
    CFSystem::deltaTSeconds = 0.02f;
    streams->PushStreamGroup("__speech__", 1.0f, 127);
    StringTableDesc desc;
    // A numbered key continues a conversation and a lettered one is a variation of a line. The
    // holes are deliberate: there is no TALK_3 and no GAP_1.
    for (const char* key : {"TALK", "TALK_1", "TALK_2", "GAP", "GAP_2", "SKIP", "SKIP_2", "ONE", "ONE_A", "ONE_B",
                            "DUO", "DUO_1", "LINE_A"})
      desc.entries.push_back(Entry(key, std::string("a_") + key));
    // This key exists but has no text, which is a different case from a missing key: the search
    // for further lines goes on past it, and the line is just not spoken.
    StringEntryDesc empty = Entry("SKIP_1", "a_SKIP_1");
    empty.text = u"";
    desc.entries.push_back(empty);
    std::vector<uint8_t> image = BuildStringTable(desc);
    // The image vector ends with this function, while the table is read until TearDown, so the
    // bytes move to a block of their own before they are fixed up.
    unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringCRC("speech", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    ASSERT_NE(table->stringTablePtr, nullptr);
    speech = resident->m_pxSpeechManager;
    manager = resident->m_pxConversationManager;
    ASSERT_EQ(speech->LoadGroup(0, table, 1), 1);
    // The level's speech group is group 0.
    level->worldSector = sector;
    settings = new ("File", 0, 0x1001) CECWorldSector();
    // Conversations started with EPSESPEECH_GROUP_NOOF take their group from this setting, so it
    // must name the group that was just loaded. Another value leaves them without a string table.
    settings->speechGroup = 0;
    sector->entityClass = settings;
    // This is the camera that a scripted conversation leaves and that must be active again when it
    // ends.
    level->m_pxCameraManager->m_pxActiveCamera = levelCamera =
        AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "levelcamera");
    talkCamera = AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "talkcamera");
    levelCamera->InitialiseFromStructure(nullptr);
    talkCamera->InitialiseFromStructure(nullptr);
    // The shot distances divide by the tangent of half this angle, so the camera needs a real
    // field of view.
    talkCamera->m_pxCamera->SetNextFoV(70.0f);
    // Done last, so that calls logged during the setup do not show up in what a test reads.
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    // The manager is reset and the speech group unloaded while the string table still exists; the
    // table goes after its users. Its pointer is cleared before the resource is released, so the
    // resource does not hold a deleted table.
    manager->Init();
    speech->UnloadGroup(0);
    bDeleteStringTable(table->stringTablePtr);
    table->stringTablePtr = nullptr;
    table->Release();
    // Gives back the reference that ReadClass kept for each class. Nodes that use a class have
    // taken one of their own with AddRef.
    for (CFEntityClass* c : classes) c->Release();
    CFSystem::deltaTSeconds = savedSeconds;
    ScriptTest::TearDown();
  }
  static StringEntryDesc Entry(const char* key, const std::string& audio) {
    StringEntryDesc e;
    e.id = key;
    // The text has to be non-empty, because a line without text is skipped and would not be
    // spoken.
    e.text = u"words";
    e.audio = audio;
    return e;
  }

  /// The entity class of the record, read in the form given and fixed up in the level; kept to the end.
  template <class T>
  T* ReadClass(const EntityClassRecordDesc& record, bool binary = false) {
    WorldScript s;
    WriteEntityClassRecord(s, record);
    worldtest::Reader r(worldtest::Form(s, binary), binary);
    r.parser.vwtVersion = 124;
    // The record is fed in on its own, so the parser is put by hand into the state of being in the
    // middle of a load.
    r.parser.parseStatus = EFPARSESTATUS_PARSING;
    CFEntityClass* c = r.parser.fGetNextEntityClass(1);
    EXPECT_NE(r.parser.parseStatus, EFPARSESTATUS_FAILED);
    if (!c) return nullptr;
    // The list takes over the reference that came from the parser, so a caller must not release
    // the class and must add a reference before storing it in a node.
    classes.push_back(c);
    // The fixup works on the level as it is now, so tests that need a named speaker, camera or
    // override table add that node before they read the record.
    c->PostLoadFixup(level, 0);
    return dynamic_cast<T*>(c);
  }
  /// A conversation node of that name with its speaker rows.
  CConversation* MakeConversation(const char* name, const ConversationDesc& d, const std::vector<SpeakerRowDesc>& rows) {
    CConversation* c = AddBare(new ("File", 0, 0x1001) CConversation(), name);
    c->entityClass = ReadClass<CECConversation>(ConversationClass(ConversationValues(d)));
    // The node and the fixture's list each hold the class, so each needs its own reference; the
    // rows below follow the same rule.
    c->entityClass->AddRef();
    // The node's row array holds pointers to classes and is taken from the engine heap, not from
    // the vector of descriptions, which the caller may drop after this call.
    c->rows = (CFEntityClass**)bkHeapAlloc((unsigned)(rows.size() * sizeof(CFEntityClass*)), "Test", 0, 0x1001);
    c->noofRows = (int)rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
      c->rows[i] = ReadClass<CECConversationSpeakersHeader>(SpeakerRowClass(SpeakerRowValues(rows[i])));
      c->rows[i]->AddRef();
    }
    return c;
  }
  /// A character that notes the animations it is asked to play before it plays them.
  class RecordingCharacter : public CPropCharacter {
   public:
    int PlayAnimOfType(unsigned int animCRC, EFAnimLoopStyle loopStyle, EFAnimIgnore ignore, unsigned int playbackFlags,
                       int animIndex, float blend, float speed, float start) override {
      // Logged before the call is passed on unchanged, so a request is on record even when the
      // character has nothing to play. A test that searches the log must use this exact format,
      // including the eight-digit hex numbers.
      g_scriptCallLog.Add("CPropBase::PlayAnimOfType(%08X, %08X, %d, %d, %u, %d, %g, %g, %g)", ScriptLogNode(this),
                          animCRC, (int)loopStyle, (int)ignore, playbackFlags, animIndex, blend, speed, start);
      return CPropCharacter::PlayAnimOfType(animCRC, loopStyle, ignore, playbackFlags, animIndex, blend, speed, start);
    }
  };
  /// A prop that speaks, at (x, 0, z), with a body of that radius (none for 0).
  CPropCharacter* Speaker(const char* name, float x, float z) {
    // The entity class ID is given so that the node counts as a character in the game's class
    // checks as well as by its C++ type.
    CPropCharacter* p = Add(new ("File", 0, 0x1001) RecordingCharacter(), name, {EFENTITYCLASSID_CHARACTER});
    Place(p, x, 0, z);
    return p;
  }
  /// The current line's stream: its pre-seek done, then its end, with the managers' frames between.
  void SpeakCurrentLine() {
    // The handle is kept for both events, because the updates in between act on the managers and
    // the second event must still go to the same line. The speech manager is updated before the
    // conversation manager each time, so that the latter sees the stream's new state in the same
    // frame.
    _TFStreamHandle* s = speech->m_pxSpeechStream;
    streams->Fire(s, BAUDIOSTREAM_PRESEEK_FINISHED);
    speech->Update();
    manager->Update();
    streams->Fire(s, BAUDIOSTREAM_FINISHED);
    speech->Update();
    manager->Update();
  }
  /// The audio of each line handed to the stream handler, in order.
  std::vector<std::string> Played() const {
    std::vector<std::string> audio;
    for (const std::string& c : g_scriptCallLog.calls)
      if (c.rfind("CFStreamHandler::PlayStream(", 0) == 0) audio.push_back(c.substr(28, 8));
    return audio;
  }
  int Simple(const char* key, int chance = 100, char priority = 0, CFWorldNode* speaker = nullptr) {
    // The priority given here is an addition to the base of 49 for simple conversations, so 20
    // makes 69. Passing EPSESPEECH_GROUP_NOOF selects the level's own speech group.
    return manager->StartSimpleConversation(Key(key), speaker, (unsigned char)chance, EPSESPEAKER_TYPE_UNDEFINED, nullptr,
                                            priority, EPSESPEECH_GROUP_NOOF, 0, 0);
  }
  std::string Captured(const std::function<void()>& f) {
    // Whatever the callback logs is returned and not printed, so a test should show the text in
    // its failure message.
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }

  CSpeechManager* speech = nullptr;
  CConversationManager* manager = nullptr;
  CFStringTableResource* table = nullptr;
  CECWorldSector* settings = nullptr;
  CCameraBaseNode* levelCamera = nullptr;
  CCameraBaseNode* talkCamera = nullptr;
  // Holds one reference for each class that was read, given back in TearDown.
  std::vector<CFEntityClass*> classes;
  float savedSeconds = 0.0f;
};

}  // namespace

TEST_F(Conversations, TheLinesAreTheBaseKeyAndItsNumberedKeysUpToTheFirstMissing) {
  // The expected line count and the spoken lines differ for SKIP: its textless second line is
  // counted, so there are 3 lines, but just two reach the stream handler.
  const struct {
    const char* base;
    std::vector<const char*> spoken;  // the lines played, in order
    int lines;
  } rows[] = {
      {"TALK", {"TALK", "TALK_1", "TALK_2"}, 3},  // no "TALK_3"
      {"GAP", {"GAP"}, 1},                        // "GAP_2" lies past the missing "GAP_1"
      {"SKIP", {"SKIP", "SKIP_2"}, 3},            // "SKIP_1" has no text: skipped
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.base);
    // Played reads the whole log, so the lines of the previous row have to go first.
    g_scriptCallLog.Clear();
    ASSERT_EQ(Simple(r.base), 1);
    EXPECT_EQ(manager->m_nNoOfLines, r.lines);
    EXPECT_TRUE(manager->IsConversationActive(Key(r.base)));
    // The check on the active flag ends the loop if the conversation stops early, and the
    // comparison of played lines below then reports what was missing.
    for (size_t i = 0; i < r.spoken.size() && manager->m_xConversationFlags.boActive; ++i) {
      EXPECT_EQ(g_globalData.m_nCurrentSubtitle, 0) << "no subtitle before the line has pre-seeked";
      // Taken anew for each line, since every line plays on its own stream.
      _TFStreamHandle* s = speech->m_pxSpeechStream;
      streams->Fire(s, BAUDIOSTREAM_PRESEEK_FINISHED);
      speech->Update();
      manager->Update();
      EXPECT_EQ((unsigned)g_globalData.m_nCurrentSubtitle, Key(r.spoken[i])) << "its subtitle while it plays";
      EXPECT_EQ(g_globalData.m_nSubtitleTotalTime, 2.5f) << "for the line's length";
      streams->Fire(s, BAUDIOSTREAM_FINISHED);
      speech->Update();
      manager->Update();
    }
    std::vector<std::string> expected;
    for (const char* k : r.spoken) expected.push_back(Audio(k));
    // Compares order as well as content, so a line that is skipped, repeated or swapped makes this
    // fail.
    EXPECT_EQ(Played(), expected);
    EXPECT_FALSE(manager->m_xConversationFlags.boActive) << "ended after its last line";
    EXPECT_FALSE(manager->IsConversationActive(Key(r.base)));
    EXPECT_EQ(g_globalData.m_nCurrentSubtitle, 0);
    EXPECT_FALSE(music->m_boUseNonIntrusiveVolume) << "the music back at its volume";
  }
  EXPECT_FALSE(manager->IsConversationActive(0)) << "0 never matches";
}

TEST_F(Conversations, ASingleLinePicksAVariationAndNeverRepeatsThePreviousOne) {
  const unsigned int seed = 0x1234567u;
  std::vector<unsigned int> picks;
  for (int run = 0; run < 2; ++run) {
    bmVanillaSRand(seed);
    // The previous variation has to be reset along with the seed. Otherwise the second run would
    // begin by avoiding the last pick of the first run, and the two sequences could differ.
    manager->m_nLastVariation = 0;
    std::vector<unsigned int> lines;
    std::set<unsigned int> seen;
    for (int i = 0; i < 100; ++i) {
      // The recording handler runs out of streams long before the hundredth line: the pick is
      // made before the line is handed over, and the conversation runs either way.
      Simple("ONE");
      ASSERT_TRUE(manager->m_xConversationFlags.boActive);
      const unsigned int line = manager->m_unCurrentLineCRC;
      if (!lines.empty()) {
        EXPECT_NE(line, lines.back()) << "start " << i;
      } else {
        EXPECT_NE(line, Key("ONE")) << "the first pick never repeats the last variation (0, the base line)";
      }
      lines.push_back(line);
      seen.insert(line);
      // A running conversation refuses another of the same priority, so each one has to end before
      // the next start.
      manager->EndConversation(1);
    }
    // A hundred picks must reach the base line as well as both variations, so the rule against
    // repeats does not shut one of them out.
    EXPECT_EQ(seen, (std::set<unsigned int>{Key("ONE"), Key("ONE_A"), Key("ONE_B")}));
    // One draw from the shared sequence per start.
    unsigned int state = seed;
    // The sequence's own step, repeated in unsigned arithmetic that wraps at 32 bits. A hundred
    // starts must move it by exactly a hundred steps, so a repeat has to be avoided without
    // drawing again.
    for (int i = 0; i < 100; ++i) state = state * 214013u + 2531011u;
    EXPECT_EQ(bHoldRand, state);
    if (run == 0)
      picks = lines;
    else
      EXPECT_EQ(lines, picks) << "the same sequence gives the same picks";
  }
  // A line with variations and further lines plays its lines, not a variation.
  Simple("DUO");
  ASSERT_TRUE(manager->m_xConversationFlags.boActive);
  // The key has a numbered line after it, so the manager begins with the base line itself and
  // counts two lines.
  EXPECT_EQ(manager->m_unCurrentLineCRC, Key("DUO"));
  EXPECT_EQ(manager->m_nNoOfLines, 2);
}

TEST_F(Conversations, TheChanceOfPlayingDrawsFromTheSharedSequenceBetweenItsEnds) {
  const struct {
    int chance;
    unsigned int state;
    bool draws;
  } rows[] = {{100, 0u, false}, {100, 77u, false}, {0, 0u, false}, {0, 12345u, false},
              {50, 0u, true},   {50, 1u, true},    {50, 99u, true}, {1, 7u, true}, {99, 7u, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(F("chance %d, state %u", r.chance, r.state));
    bmVanillaSRand(r.state);
    const unsigned int next = r.state * 214013u + 2531011u;
    // State 0 steps to 2531011, whose upper half is 38, and 38 is below 50, so the line plays.
    // State 99 gives 361, which leaves 61 and does not play at 50. State 7 gives 61, which fails
    // at chance 1 and passes at 99.
    const int expected = r.chance == 100 ? 1 : r.chance == 0 ? 0 : ((next >> 16) & 0x7FFF) % 100 < (unsigned)r.chance;
    // TALK has further lines, so no variation is picked and the chance is the one thing that can
    // draw. A key such as ONE would add a draw of its own and spoil the check below.
    EXPECT_EQ(Simple("TALK", r.chance), expected);
    EXPECT_EQ(manager->m_xConversationFlags.boActive != 0, expected != 0);
    // Chances 0 and 100 are decided without a draw and must leave the shared sequence where it
    // was, so that other users of it are not shifted.
    EXPECT_EQ(bHoldRand, r.draws ? next : r.state);
    manager->EndConversation(1);
  }
}

TEST_F(Conversations, EachKindHasItsPriorityAndOnlyAScriptedOneMovesTheCameraAndHidesTheHud) {
  CPropCharacter* ann = Speaker("ann", 0, 0);
  COverlayManager* hud = resident->m_pxOverlayManager;
  SpeakerRowDesc row;
  row.speakerCRC = N("ann");
  ConversationDesc scripted;
  scripted.baseLineCRC = Key("TALK");
  scripted.defaultCameraCRC = N("talkcamera");
  // The free-roaming one is a copy and names the same camera, so it is the flag alone that keeps
  // the camera and the HUD as they are.
  ConversationDesc roaming = scripted;
  roaming.freeRoaming = 1;
  CConversation* talk = MakeConversation("talk", scripted, {row});
  CConversation* roam = MakeConversation("roam", roaming, {row});
  // The kinds start from different bases: 49 for simple, 149 for free-roaming, 249 for scripted
  // and 349 for scripted in a cutscene. A simple one adds its own signed value, so -100 gives -51
  // and 5 in a cutscene gives 54.
  const struct {
    const char* what;
    std::function<int()> start;
    int priority;
    bool hudHidden, cameraMoved;
  } rows[] = {
      {"scripted", [&] { return manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 0, 0); }, 249, true, true},
      {"free-roaming", [&] { return manager->StartConversation(roam, EPSESPEECH_GROUP_NOOF, 0, 0); }, 149, false, false},
      {"in a cutscene", [&] { return manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 1, 1); }, 349, false, false},
      {"simple", [&] { return Simple("TALK", 100, 0, ann); }, 49, false, false},
      {"simple, raised", [&] { return Simple("TALK", 100, 20, ann); }, 69, false, false},
      {"simple, lowered", [&] { return Simple("TALK", 100, -100, ann); }, -51, false, false},
      {"simple in a cutscene", [&] {
         return manager->StartSimpleConversation(Key("TALK"), nullptr, 100, EPSESPEAKER_TYPE_UNDEFINED, nullptr, 5,
                                                 EPSESPEECH_GROUP_NOOF, 1, 1);
       }, 54, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CCameraManager* cameras = level->m_pxCameraManager;
    // Each row starts from the level camera, so a failure to restore it in one row does not carry
    // over into the next.
    cameras->m_pxActiveCamera = levelCamera;
    EXPECT_EQ(r.start(), 1);
    EXPECT_EQ(manager->m_nConversationPriority, r.priority);
    EXPECT_EQ(hud->m_nHudOnScreen_RefCount, r.hudHidden ? 1 : 0) << "the HUD is hidden while it runs";
    EXPECT_EQ(cameras->m_pxActiveCamera, r.cameraMoved ? (CFWorldNode*)talkCamera : (CFWorldNode*)levelCamera);
    EXPECT_TRUE(music->m_boUseNonIntrusiveVolume) << "the music ducks";
    // The HUD count, the camera and the music are checked on both sides of this call, since a
    // conversation must give back whatever it took.
    manager->EndConversation(1);
    EXPECT_EQ(hud->m_nHudOnScreen_RefCount, 0) << "and restored at its end";
    EXPECT_EQ(cameras->m_pxActiveCamera, (CFWorldNode*)levelCamera) << "the camera from before";
    EXPECT_FALSE(music->m_boUseNonIntrusiveVolume);
  }
  EXPECT_TRUE(talk->m_xConversationFlags.boPlayed);
  EXPECT_FALSE(talk->m_xConversationFlags.boActive);
}

TEST_F(Conversations, ARefusedConversationLeavesTheRunningOneUntouched) {
  ConversationDesc d;
  d.baseLineCRC = Key("TALK");
  CConversation* talk = MakeConversation("talk", d, {});
  ASSERT_EQ(manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 0, 0), 1);  // 249
  // Flags, line and stream are noted while the conversation runs, to prove that a refused start
  // changes none of them, not even for a moment that leaves a trace.
  const unsigned int flags = manager->m_xConversationFlags.allFlags, line = manager->m_unCurrentLineCRC;
  _TFStreamHandle* stream = speech->m_pxSpeechStream;
  // Cleared after the accepted start, so any call found in the log below was made by a start that
  // should have been refused.
  g_scriptCallLog.Clear();
  const struct {
    const char* what;
    std::function<int()> start;
  } refused[] = {
      {"a simple one of lower priority", [&] { return Simple("GAP", 100, 100); }},       // 149
      {"a simple one at the highest additional priority", [&] { return Simple("GAP", 100, 127); }},  // 176
      {"the same scripted one again", [&] { return manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 0, 0); }},
      {"while a cutscene runs", [&] {
         // The arguments are the ones that succeed at the end of this test with priority 349, so
         // it is the running cutscene that causes the refusal here and not the priority. The state
         // is put back before returning, or that last start would be refused too.
         resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_PLAYING;
         const int ok = manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 0, 1);
         resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_INACTIVE;
         return ok;
       }},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.start(), 0);
    EXPECT_EQ(manager->m_xConversationFlags.allFlags, flags);
    EXPECT_EQ(manager->m_unCurrentLineCRC, line);
    EXPECT_EQ(manager->m_nConversationPriority, 249);
    EXPECT_EQ(speech->m_pxSpeechStream, stream);
    EXPECT_TRUE(g_scriptCallLog.calls.empty()) << "the line plays on";
  }
  // A higher one takes over at once, the running one's post actions skipped.
  EXPECT_EQ(manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 0, 1), 1);
  EXPECT_EQ(manager->m_nConversationPriority, 349);
}

TEST_F(Conversations, ALineTheSpeechManagerRefusesStillAnimatesAndWaitsTwoSecondsMore) {
  CPropCharacter* ann = Speaker("ann", 0, 0);
  SpeakerRowDesc row;
  row.speakerCRC = N("ann");
  row.settings.prefix = "a";  // the lines' audio names start "a_"
  row.settings.talkAnimCRC = 0x7A1C;
  ConversationDesc d;
  d.baseLineCRC = Key("TALK");
  // Free-roaming, so the test has no need of a camera for its speaker.
  d.freeRoaming = 1;
  CConversation* talk = MakeConversation("talk", d, {row});
  streams->refusePlay = true;
  // The return value reports the first line and not the conversation: it is 0 here, and yet the
  // conversation is active and goes on. A caller must not take 0 to mean that nothing is running.
  ASSERT_EQ(manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 0, 0), 0) << "its first line was refused";
  EXPECT_TRUE(manager->m_xConversationFlags.boActive);
  EXPECT_FLOAT_EQ(manager->m_nEndDelay, 2.0f);
  // The text that RecordingCharacter logs for the speaker's talk animation; the blend of 0.12 and
  // the other arguments are part of the match.
  const std::string talking = F("CPropBase::PlayAnimOfType(%08X, 00007A1C, 1, 0, 0, 0, 0.12, 1, 0)", N("ann"));
  const std::vector<std::string>& calls = g_scriptCallLog.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), talking), calls.end()) << "the talk animation plays\n"
                                                                         << testing::PrintToString(calls);
  EXPECT_EQ((unsigned)g_globalData.m_nCurrentSubtitle, Key("TALK")) << "its subtitle shows";
  int frames = 0;
  // The limit on frames keeps a line that never moves on from hanging the test; the range check
  // below then fails instead.
  while (manager->m_unCurrentLineCRC == Key("TALK") && frames < 1000) {
    manager->Update();
    ++frames;
  }
  // 2.0 s of 0.02 s frames, and the frame that finds the delay over.
  EXPECT_GE(frames, 100);
  // Repeated subtraction of 0.02 as a float does not land exactly on zero, so a frame or two of
  // slack is allowed.
  EXPECT_LE(frames, 102);
  EXPECT_EQ(manager->m_unCurrentLineCRC, Key("TALK_1"));
  (void)ann;
}

TEST_F(Conversations, WithoutTheSpeechGroupsTableNothingStarts) {
  // The group number is valid but nothing was loaded for it, so the start must fail with a message
  // that names the group.
  settings->speechGroup = 4;  // a group not loaded
  const std::string log = Captured([&] { EXPECT_EQ(Simple("TALK"), 0); });
  EXPECT_NE(log.find("speech group 4 has no string table"), std::string::npos) << log;
  EXPECT_FALSE(manager->m_xConversationFlags.boActive);
  EXPECT_TRUE(Played().empty());
  // With the sector no longer pointing to the settings, the test has to release them itself at the
  // end.
  sector->entityClass = nullptr;  // a level without its settings: group 19 has none
  EXPECT_EQ(Simple("TALK"), 0);
  settings->Release();
}

TEST_F(Conversations, ActionListsAreReArmedForEachLineAndEachEnd) {
  const WsActionList show = {WsActionEntry("ShowHUDObjective").Set("hudObjective", {4}).Set("show", {1})};
  OverrideRowDesc line;
  // The override row is tied to its line by this CRC. GAP has a single line, so speaking it once
  // is enough to reach the end of the conversation and its post actions.
  line.speechCRC = Key("GAP");
  line.actions = show;
  CFWorldNodeDataTable* overrides = AddBare(new ("File", 0, 0x1001) CFWorldNodeDataTable(), "overrides");
  overrides->rows = (CFEntityClass**)bkHeapAlloc(sizeof(CFEntityClass*), "Test", 0, 0x1001);
  overrides->noofRows = 1;
  // The table node takes a reference of its own, just as a conversation does for its speaker rows.
  overrides->rows[0] = ReadClass<CECConversationOverrideHeader>(OverrideRowClass(OverrideRowValues(line)));
  overrides->rows[0]->AddRef();
  ConversationDesc d;
  d.baseLineCRC = Key("GAP");
  d.freeRoaming = 1;
  d.overrideCRC = N("overrides");
  d.postActions = {WsActionEntry("ShowHUDObjective").Set("hudObjective", {7}).Set("show", {0})};
  CConversation* talk = MakeConversation("talk", d, {});
  // The second run is the point of the test: action lists that stayed finished after the first run
  // would leave the HUD objectives as they were reset.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    COverlayManager* hud = resident->m_pxOverlayManager;
    // Both objectives are set to the opposite of what the actions do, 4 to hidden and 7 to shown,
    // so each run has to change them again.
    hud->m_xHudObjectives[4].boActive = 0;
    hud->m_xHudObjectives[7].boActive = 1;
    ASSERT_EQ(manager->StartConversation(talk, EPSESPEECH_GROUP_NOOF, 0, 0), 1);
    EXPECT_TRUE(manager->m_xConversationFlags.boActionsSpecified);
    SpeakCurrentLine();
    // Allows a few frames after the last line for the conversation to wind up, with a limit so
    // that one that does not end is reported below.
    for (int i = 0; i < 5 && manager->m_xConversationFlags.boActive; ++i) manager->Update();
    EXPECT_FALSE(manager->m_xConversationFlags.boActive);
    EXPECT_EQ(hud->m_xHudObjectives[4].boActive, 1) << "the line's actions, every time";
    EXPECT_EQ(hud->m_xHudObjectives[7].boActive, 0) << "the post-conversation actions, every time";
    EXPECT_TRUE(talk->m_xConversationFlags.boPlayed);
  }
}

TEST_F(Conversations, AWideShotOfOneSpeakerIsItsCloseShotAndOfTwoFramesThePair) {
  CPropCharacter* ann = Speaker("ann", 0, 0);
  CPropCharacter* bob = Speaker("bob", 40, 0);
  SpeakerRowDesc a, b;
  a.speakerCRC = N("ann");
  b.speakerCRC = N("bob");
  ConversationDesc d;
  d.baseLineCRC = Key("TALK");
  d.defaultCameraCRC = N("talkcamera");
  d.freeRoaming = 1;
  // A reference to the camera's live state: each camera setup below writes into it, which is why
  // the close shot has to be copied.
  CCameraState& next = talkCamera->m_pxCamera->m_xNextState;
  // One speaker: the wide shot is the close one.
  CConversation* solo = MakeConversation("solo", d, {a});
  ASSERT_EQ(manager->StartConversation(solo, EPSESPEECH_GROUP_NOOF, 0, 0), 1);
  // A free-roaming conversation leaves the camera alone, so the test hands the manager its camera
  // before it calls the shot functions directly.
  manager->m_pxConversationCameraNode = talkCamera;
  manager->SetUpCloseCamera(0, 0);
  const CCameraState close = next;
  // Wiped, with the field of view put back, so that the match below cannot come from values left
  // by the close shot.
  next = CCameraState();
  next.fFoV = 70.0f;
  manager->SetUpWideCamera();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(next.vPosition[i], close.vPosition[i]) << i;
    EXPECT_FLOAT_EQ(next.qOrientation[i], close.qOrientation[i]) << i;
  }
  // Speaker size 50 without a body: the close shot stands size / tan(fov / 2) in front of the focus
  // (raised by half the size), along the speaker's facing (+z unturned).
  const float distance = 50.0f / tanf(next.fFoV * 0.017453292f * 0.5f);
  EXPECT_NEAR(close.vPosition[0], 0.0f, 1e-3f);
  EXPECT_NEAR(close.vPosition[1], 25.0f, 1e-3f);
  EXPECT_NEAR(close.vPosition[2], distance, 1e-2f);
  manager->EndConversation(1);
  // Two speakers 40 apart on x: the camera on the perpendicular through their midpoint.
  CConversation* pair = MakeConversation("pair", d, {a, b});
  ASSERT_EQ(manager->StartConversation(pair, EPSESPEECH_GROUP_NOOF, 0, 0), 1);
  manager->m_pxConversationCameraNode = talkCamera;
  manager->SetUpWideCamera();
  // Half the way is not used: the span is the gap of 40 plus the size of both speakers, 140, and a
  // third of it over the tangent puts the camera about 66.6 away.
  const float span = 40.0f + 50.0f + 50.0f;  // the fast square root is close, not exact
  const float wide = span * 0.333f / tanf(next.fFoV * 0.017453292f * 0.5f);
  EXPECT_NEAR(next.vPosition[0], 20.0f, 1e-3f);
  EXPECT_NEAR(next.vPosition[1], 25.0f, 1e-3f);
  // Either side of the pair is accepted, so just the size of the offset is compared.
  EXPECT_NEAR(fabsf(next.vPosition[2]), wide, 0.5f);
  for (float q : next.qOrientation) EXPECT_FALSE(isnan(q));
  (void)ann, (void)bob;
}

TEST_F(Conversations, TheSimpleConversationActionHandsItsValuesToTheManager) {
  CPropCharacter* grunt = Speaker("grunt", 0, 0);
  RunAction(WsActionEntry("Start Simple Conversation")
                .Set("baseLine", {0x11, (double)Key("TALK")})
                .Set("speaker", {Nd("grunt")})
                .Set("speakerType", {2})
                .Set("subtitleColour", {10, 20, 30, 40})
                .Set("chanceOfPlaying", {100})
                .Set("priority", {3}));
  ASSERT_TRUE(manager->m_xConversationFlags.boActive);
  EXPECT_TRUE(manager->m_xConversationFlags.boSimpleConversation);
  EXPECT_EQ(manager->m_unBaseLineCRC, Key("TALK"));
  EXPECT_EQ(manager->m_pxSimpleSpeaker, (CFWorldNode*)grunt);
  EXPECT_EQ(manager->m_nConversationPriority, 52);
  EXPECT_EQ(manager->m_eSpeechGroup, EPSESPEECH_GROUP_SPEECH_LEVEL1) << "the level's group for 19";
  const TFColour c = manager->m_pSimpleConversationSpeaker->subtitleColour;
  // Packs the four channels into one decimal number, two digits each: 10, 20, 30 and 40 make
  // 10203040, so a swapped channel shows in the failure text.
  EXPECT_EQ((int)c.r * 1000000 + c.g * 10000 + c.b * 100 + c.a, 10203040);
  SpeakCurrentLine();
  for (int i = 0; i < 4; ++i) EXPECT_EQ((int)g_globalData.m_xCurrentSubtitleColour[i], 10 * (i + 1));
  // The cutscene cue starts a pre-seeked cutscene conversation, then moves it on.
  manager->EndConversation(1);
  // Starts in its waiting form for a cutscene, so it stays on the first line until the script
  // gives its cue.
  ASSERT_EQ(manager->StartSimpleConversation(Key("TALK"), nullptr, 100, EPSESPEAKER_TYPE_UNDEFINED, nullptr, 0,
                                             EPSESPEECH_GROUP_NOOF, 1, 1),
            1);
  RunAction(WsActionEntry("NextCutsceneConversationLine"));
  EXPECT_TRUE(manager->m_xConversationFlags.boCutsceneConversationStarted);
  EXPECT_EQ(manager->m_nCurrentLine, 0);
  RunAction(WsActionEntry("NextCutsceneConversationLine"));
  EXPECT_EQ(manager->m_nCurrentLine, 1);
}

TEST_F(Conversations, MalformedConversationRecordsAreRefusedWithALoggedError) {
  SpeakerRowDesc speaker;
  OverrideRowDesc line;
  ConversationDesc talk;
  // Rebuilds the first `keep` tokens with their kinds intact, so the record is faulty in its
  // length alone. `keep` must not exceed the number of tokens.
  auto cut = [](WorldScript v, int keep) {
    WorldScript s;
    for (int i = 0; i < keep; ++i) {
      const WsToken& t = v.Tokens()[(size_t)i];
      if (t.kind == WsKind::Hex) s.Hex((uint32_t)t.value);
      else if (t.kind == WsKind::Float) s.Float(t.f);
      else if (t.kind == WsKind::Word) s.Word(t.text);
      else s.Int(t.value);
    }
    return s;
  };
  // Replaces one token and copies the rest by kind, so the length stays right and the reader can
  // object to nothing but the type. The position counts from 0.
  auto retyped = [](WorldScript v, int at) {  // the token at `at` as a word
    WorldScript s;
    for (size_t i = 0; i < v.Tokens().size(); ++i) {
      const WsToken& t = v.Tokens()[i];
      if ((int)i == at) s.Word("oops");
      else if (t.kind == WsKind::Hex) s.Hex((uint32_t)t.value);
      else if (t.kind == WsKind::Float) s.Float(t.f);
      else if (t.kind == WsKind::Word) s.Word(t.text);
      else s.Int(t.value);
    }
    return s;
  };
  SpeakerRowDesc badType = speaker;
  // One past the highest accepted type: 19 is read without complaint in the test of well-formed
  // records. In the same way expression 9 and camera type 4 lie just above the accepted 8 and 3.
  badType.settings.speakerType = 20;
  SpeakerRowDesc negativeType = speaker;
  negativeType.settings.speakerType = -1;
  OverrideRowDesc badExpression = line;
  badExpression.expression = 9;
  OverrideRowDesc badCamera = line;
  badCamera.cameraType = 4;
  const struct {
    const char* what;
    EntityClassRecordDesc record;
    const char* logged;
  } rows[] = {
      {"a speaker row cut short", SpeakerRowClass(cut(SpeakerRowValues(speaker), 9)), "is missing"},
      {"a speaker row's type above the last", SpeakerRowClass(SpeakerRowValues(badType)), "speakerType 20 is out of range"},
      {"a negative speaker type", SpeakerRowClass(SpeakerRowValues(negativeType)), "speakerType -1 is out of range"},
      {"a speaker row's offset of the wrong type", SpeakerRowClass(retyped(SpeakerRowValues(speaker), 9)),
       "cameraFocusOffset is a token of the wrong type"},
      {"a standard row cut short", StandardSpeakerClass(cut(StandardSpeakerValues(speaker.settings), 3)), "is missing"},
      {"an expression out of range", OverrideRowClass(OverrideRowValues(badExpression)), "expression 9 is out of range"},
      {"a camera type out of range", OverrideRowClass(OverrideRowValues(badCamera)), "cameraType 4 is out of range"},
      {"an override row cut short", OverrideRowClass(cut(OverrideRowValues(line), 12)), "is missing"},
      {"a conversation cut short", ConversationClass(cut(ConversationValues(talk), 4)), "is missing"},
      {"a conversation's flag of the wrong type", ConversationClass(retyped(ConversationValues(talk), 5)),
       "freeRoaming is a token of the wrong type"},
      {"an action count of the wrong type", ConversationClass(retyped(ConversationValues(talk), 6)),
       "postConversationActions is a token of the wrong type"},
  };
  // Text and binary are read in different ways, so each fault has to be caught with the same
  // message in both.
  for (bool binary : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " (binary)" : " (text)"));
      WorldScript s;
      WriteEntityClassRecord(s, r.record);
      worldtest::Reader reader(worldtest::Form(s, binary), binary);
      reader.parser.vwtVersion = 124;
      reader.parser.parseStatus = EFPARSESTATUS_PARSING;
      CFEntityClass* c = nullptr;
      const std::string log = Captured([&] { c = reader.parser.fGetNextEntityClass(1); });
      EXPECT_EQ(reader.parser.parseStatus, EFPARSESTATUS_FAILED) << "the load fails";
      EXPECT_NE(log.find("*** ERROR"), std::string::npos) << log;
      EXPECT_NE(log.find(r.logged), std::string::npos) << log;
      EXPECT_NE(log.find("refused"), std::string::npos) << log;
      // A refused record may still have produced an object, and as it does not go through
      // ReadClass, nobody else would release it.
      if (c) c->Release();
    }
  }
  // A count of actions the data cannot hold.
  WorldScript v;
  // Written out by hand because a description could not carry a false count: the seventh value
  // claims 100000 actions, and almost nothing follows it. The reader has to check the count
  // against the data that is left before relying on it.
  v.Hex(0).Hex(0).Hex(0).Hex(0).Hex(0).Int(0).Int(100000).Hex(0).Int(1);
  WorldScript s;
  WriteEntityClassRecord(s, ConversationClass(v));
  worldtest::Reader reader(worldtest::Form(s, true), true);
  reader.parser.parseStatus = EFPARSESTATUS_PARSING;
  CFEntityClass* c = nullptr;
  const std::string log = Captured([&] { c = reader.parser.fGetNextEntityClass(1); });
  EXPECT_NE(log.find("postConversationActions 100000 is a count the data cannot hold"), std::string::npos) << log;
  EXPECT_EQ(reader.parser.parseStatus, EFPARSESTATUS_FAILED);
  if (c) c->Release();
}

TEST_F(Conversations, WellFormedRecordsReadWholeInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    SpeakerRowDesc row;
    row.speakerCRC = N("ann");
    // The highest accepted speaker type, the counterpart of the 20 that is refused above.
    row.settings.speakerType = 19;
    row.settings.focusOffset[1] = 2.5f;
    // A prefix that is too long is shortened and not refused: 40 letters go in and the first 31
    // come back.
    row.settings.prefix = std::string(40, 'p');  // kept to 31 characters
    row.settings.colour[3] = 127;
    CECConversationSpeakersHeader* r = ReadClass<CECConversationSpeakersHeader>(SpeakerRowClass(SpeakerRowValues(row)), binary);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->speaker.nodeCrc, N("ann"));
    EXPECT_EQ(r->speakerType, 19);
    EXPECT_EQ(r->cameraFocusOffset[1], 2.5f);
    // The fourth component is set to 1 by the reader's side of the class, while the test fills in
    // the second one alone.
    EXPECT_EQ(r->cameraFocusOffset[3], 1.0f);
    EXPECT_EQ(std::string(r->speakerPrefix), std::string(31, 'p'));
    EXPECT_EQ(r->subtitleColour.a, 127);
    OverrideRowDesc line;
    line.cameraType = 3;
    line.expression = 8;
    line.delayAfterSpeech = 1.5f;
    CECConversationOverrideHeader* o = ReadClass<CECConversationOverrideHeader>(OverrideRowClass(OverrideRowValues(line)), binary);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->cameraType, EPSECONVERSATION_CAM_TYPE_EVERYONE);
    EXPECT_EQ(o->expression, 8);
    EXPECT_EQ(o->delayAfterSpeech, 1.5f);
  }
  // Without a record the conversation names the standard speaker settings and the default camera.
  CIECConversation plain;
  EXPECT_EQ(plain.standardSpeakers.nodeCrc, StandardSpeakerSettingsCRC());
  EXPECT_EQ(plain.defaultCamera.nodeCrc, 0x04F58157u);
  EXPECT_EQ(plain.playDefaultAnimAtEnd, 1);
  CIECStandardConversationSpeakersHeader standard;
  EXPECT_EQ(standard.subtitleColour.g, 127);
  EXPECT_EQ(standard.subtitleColour.r, 0);
}

TEST_F(Conversations, APlayedConversationStaysPlayedAcrossACheckpoint) {
  CConversation saved, restored;
  saved.m_xConversationFlags.boPlayed = 1;
  char buffer[16] = {};
  char* cursor = buffer;
  char** previous = g_ppSaveDataPos;
  // The save stream writes through a global pointer to a cursor. It is aimed at a local here, so
  // the old value must be put back before this function returns.
  g_ppSaveDataPos = &cursor;
  saved.UserFunction1(nullptr);
  // The cursor has moved by the number of bytes written, so a larger record would show up here
  // before it upset what follows it in a save.
  EXPECT_EQ(cursor - buffer, 4) << "one flag word";
  // The flag is 0x40000000 in the word, so with the highest byte first the buffer begins with
  // 0x40.
  EXPECT_EQ((unsigned char)buffer[0], 0x40) << "written big-endian, played the second bit from the top";
  // Rewound so that the second conversation reads the same four bytes that the first one wrote.
  cursor = buffer;
  restored.UserFunction2(nullptr);
  g_ppSaveDataPos = previous;
  EXPECT_TRUE(restored.m_xConversationFlags.boPlayed);
  EXPECT_FALSE(restored.m_xConversationFlags.boActive);
}
