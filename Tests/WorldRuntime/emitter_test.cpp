// The sound and audio-stream emitters: their records (and malformed ones), the listener range with the
// frames before the first range test, enabling and disabling, shutdown, copies, the stream source
// registered with the stream handler, the script action on a stream emitter's volume, and a world
// holding both kinds loading in both forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "bSound/wave.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeSoundEmitters.h"
#include "load_support.h"
#include "node_support.h"
#include "qexp_FaSetAudioStreamEmitterVolume.h"
#include "qfstreamrecorder.h"
#include "worldScriptWriterNodes.h"
#include "qfscriptcalllog.h"

namespace {

using namespace qftools;
using namespace worldtest;

/// A sound context that writes the starts and stops of managed sounds to the call log.
class RecordingSoundContext : public CFSoundContext {
 public:
  // Stands in for the world's sound context, so the tests can read which sounds were started and
  // stopped, and in what order, without playing them.
  RecordingSoundContext() : CFSoundContext("CFSoundContext") {}
  using CFSoundContext::StartSound;
  using CFSoundContext::StopSound;
  // Returns the sound it was given, as a successful start would. Overriding one overload hides the
  // others of that name, which is why the using-declarations above bring them back.
  CFSoundResource* StartSound(CFSoundResource* sound) override {
    g_scriptCallLog.Add("StartSound(%08X)", sound->nameCRC);
    return sound;
  }
  int StopSound(CFSoundResource* sound) override {
    g_scriptCallLog.Add("StopSound(%08X)", sound->nameCRC);
    return 1;
  }
};

// Fixture that puts recording objects in place of the world's sound context and the global stream
// handler. The emitters are built from written records, and a test then reads the calls they
// caused through TakeCalls.
class EmitterTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    sounds = new ("File", 0, 0x1001) RecordingSoundContext();
    world->soundContext = sounds;
    // The handler is a global pointer and streams lives inside the fixture. The old pointer is
    // kept so that TearDown can restore it before the fixture is destroyed.
    savedStreams = feStreamHandler;
    feStreamHandler = &streams;
    // The listener position is global too, and several tests move it. Starting from the origin
    // makes the distance to an emitter simply its x.
    for (float& f : bSoundListenerPosition) f = 0.0f;
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    // Shutdown comes first, while the recording context and handler are still installed, because
    // an emitter stops its sound or removes its stream through them. Some tests have shut their
    // node down already, so PreShutdown has to accept a second call.
    for (CFWorldNode* n : made) n->PreShutdown(0);
    world->soundContext = nullptr;
    feStreamHandler = savedStreams;
    NodeTest::TearDown();
    // The context is released only after the base fixture is gone, and the log is cleared last
    // because shutting down the nodes adds calls to it.
    sounds->Release();
    g_scriptCallLog.Clear();
  }
  /// Parses the kind's record after a common one (placed at x) into the node; whether it was taken.
  bool ParseRecord(CFWorldNode* node, const WorldScript& kind, bool binary, float x = 0.0f) {
    NodeRecordDesc record;
    record.placement.position[0] = x;
    WorldScript s;
    WriteNodeRecord(s, record);
    s.Append(kind);
    s.Word("next");
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
    // On failure the read position means nothing, so the marker is looked for only after a
    // successful parse.
    if (world->parseStatus == EFPARSESTATUS_FAILED) return false;
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
    return true;
  }
  // Returns a node that has been parsed but neither fixed up nor explicitly enabled, so the tests
  // choose when the sound may start. It is noted in made for the shutdown in TearDown.
  CFWorldNodeSoundEmitter* SoundEmitter(const SoundEmitterRecordDesc& d, float x, bool binary = false) {
    CFWorldNodeSoundEmitter* e = Add(new ("File", 0, 0x1001) CFWorldNodeSoundEmitter(), "emitter");
    WorldScript s;
    WriteSoundEmitterRecord(s, d);
    EXPECT_TRUE(ParseRecord(e, s, binary, x));
    made.push_back(e);
    return e;
  }
  CFWorldNodeAudioStreamEmitter* StreamEmitter(const AudioStreamEmitterRecordDesc& d, bool binary = false) {
    // (A record with an empty name can be written in the binary form only.)
    CFWorldNodeAudioStreamEmitter* e = Add(new ("File", 0, 0x1001) CFWorldNodeAudioStreamEmitter(), "stream");
    // The node is placed at x = 5. Its source isn't registered here; that waits for the first
    // Update.
    WorldScript s;
    WriteAudioStreamEmitterRecord(s, d);
    EXPECT_TRUE(ParseRecord(e, s, binary, 5.0f));
    made.push_back(e);
    return e;
  }
  // Empties the log as it returns it, so an assertion sees only the calls made since the previous
  // one. An empty result therefore proves that the step just before it did nothing.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> c = g_scriptCallLog.calls;
    g_scriptCallLog.Clear();
    return c;
  }
  // Builds the text the recording context would log for a sound name. It uses bkStringCRC, which
  // keeps upper and lower case, as the emitter does for its sound.
  static std::string Sound(const char* name, const char* op) {
    char text[48];
    snprintf(text, sizeof text, "%s(%08X)", op, bkStringCRC(name, 0));
    return text;
  }
  RecordingSoundContext* sounds = nullptr;
  qftest::RecordingStreamHandler streams;
  CFStreamHandler* savedStreams = nullptr;
  // Lists the nodes to shut down and owns none of them. Emitters made on the stack in the tests
  // are left out.
  std::vector<CFWorldNode*> made;
};

using Calls = std::vector<std::string>;

TEST_F(EmitterTest, ASoundEmitterReadsItsRecordInBothForms) {
  for (bool binary : {false, true}) {
    SoundEmitterRecordDesc d;
    d.masterVolume = 90;
    d.minRange = 4, d.maxRange = 12, d.minDelay = 0.5f, d.maxDelay = 1.5f, d.minPitchShift = -2, d.maxPitchShift = 3;
    d.repeatCount = 2, d.sound = "Birdsong", d.positionalType = 3, d.bypassEffects = 1;
    CFWorldNodeSoundEmitter* e = SoundEmitter(d, 0.0f, binary);
    EXPECT_EQ(e->masterVolume, 90);
    EXPECT_EQ(e->maxRange, 12.0f);
    EXPECT_EQ(e->maxDelay, 1.5f);
    EXPECT_EQ(e->minPitchShift, -2.0f);
    EXPECT_EQ(e->repeatCount, 2);
    EXPECT_EQ(e->soundCRC, bkStringCRC("Birdsong", 0)) << "case kept";
    EXPECT_EQ(e->positionalType, EFPOSITIONALSOUNDTYPE_TRACKING);
    EXPECT_EQ(e->bypassEffects, 1);
    // The record has no such value; the node sets it itself. It is the number of updates that pass
    // before the first range test.
    EXPECT_EQ(e->updateDelay, 20);
    EXPECT_TRUE(e->pollFlags.update);
  }
}

TEST_F(EmitterTest, MalformedEmitterRecordsAreRefusedWithALoggedError) {
  // A whole sound record has eleven values with the positional type as the tenth, and a whole
  // stream record has thirteen. The rows with a value out of range are complete, so the range
  // check is the one thing that can refuse them. The short ones run into the marker word that
  // ParseRecord appends.
  const struct {
    const char* what;
    bool stream;
    WorldScript record;
    const char* message;
  } rows[] = {
      {"sound record cut short", false, WorldScript().Int(90).Float(1).Float(2), "sound emitter record cut short"},
      {"sound name where the volume goes", false, WorldScript().Str("loud"), "sound emitter record cut short"},
      {"sound positional type 5", false,
       WorldScript().Int(1).Float(1).Float(2).Float(0).Float(0).Float(0).Float(0).Int(0).Str("a").Int(5).Int(0),
       "sound emitter positional type out of range"},
      {"sound positional type -1", false,
       WorldScript().Int(1).Float(1).Float(2).Float(0).Float(0).Float(0).Float(0).Int(0).Str("a").Int(-1).Int(0),
       "sound emitter positional type out of range"},
      {"stream record cut short", true, WorldScript().Int(255).Int(0).Float(1), "audio stream emitter record cut short"},
      {"stream flags missing", true,
       WorldScript().Int(255).Int(0).Float(1).Float(2).Float(0).Float(0).Str("s").Str("g").Int(2),
       "audio stream emitter record cut short"},
      {"stream sub-stream 4", true,
       WorldScript().Int(255).Int(4).Float(1).Float(2).Float(0).Float(0).Str("s").Str("g").Int(2).Int(0).Int(0).Int(0).Int(0),
       "audio stream emitter sub-stream out of range"},
      {"stream sub-stream -1", true,
       WorldScript().Int(255).Int(-1).Float(1).Float(2).Float(0).Float(0).Str("s").Str("g").Int(2).Int(0).Int(0).Int(0).Int(0),
       "audio stream emitter sub-stream out of range"},
      {"stream positional type 9", true,
       WorldScript().Int(255).Int(0).Float(1).Float(2).Float(0).Float(0).Str("s").Str("g").Int(9).Int(0).Int(0).Int(0).Int(0),
       "audio stream emitter positional type out of range"},
  };
  for (bool binary : {false, true}) {
    for (const auto& r : rows) {
      // The casts give both branches the common base type, which the conditional operator needs.
      CFWorldNode* node = r.stream ? (CFWorldNode*)new ("File", 0, 0x1001) CFWorldNodeAudioStreamEmitter()
                                   : (CFWorldNode*)new ("File", 0, 0x1001) CFWorldNodeSoundEmitter();
      Add(node, "bad");
      // Capturing starts just before the parse and ends right after it, so the text belongs to
      // this row alone. The test framework allows one capture of a stream at a time, so each must
      // be ended before the next begins.
      testing::internal::CaptureStderr();
      EXPECT_FALSE(ParseRecord(node, r.record, binary)) << r.what;
      EXPECT_NE(testing::internal::GetCapturedStderr().find(r.message), std::string::npos) << r.what;
    }
  }
}

// The range is open at its end: 9.99 is inside a range of 10 and 10 is outside. The row at -10
// shows that the distance counts and not its sign. IsInListenerRange is asked directly, so no
// frames have to pass first.
TEST_F(EmitterTest, TheListenerExactlyAtMaxRangeIsOutOfRange) {
  SoundEmitterRecordDesc d;
  d.maxRange = 10;
  CFWorldNodeSoundEmitter* e = SoundEmitter(d, 0.0f);
  const struct {
    float listenerX;
    int inRange;
  } rows[] = {{9.99f, 1}, {10.0f, 0}, {-10.0f, 0}, {0.0f, 1}, {10.01f, 0}};
  for (const auto& r : rows) {
    bSoundListenerPosition[0] = r.listenerX;
    EXPECT_EQ(e->IsInListenerRange(), r.inRange) << r.listenerX;
  }
}

TEST_F(EmitterTest, ASoundStartedAtFixUpStopsAtTheFirstRangeTestAfterTwentyFrames) {
  SoundEmitterRecordDesc d;
  d.maxRange = 10, d.sound = "hum", d.positionalType = 0, d.masterVolume = 77, d.repeatCount = 3;
  CFWorldNodeSoundEmitter* e = SoundEmitter(d, 2.0f);
  // Must be set before fix-up, which starts the sound of an enabled node only.
  e->nodeFlags.enabled = 1;
  e->PostLoadFixup(world, 0);
  ASSERT_NE(e->soundResource, nullptr);
  EXPECT_EQ(TakeCalls(), (Calls{Sound("hum", "StartSound")}));
  EXPECT_EQ(e->isActive, 1);
  // Fix-up copies the settings of the node into the sound, so the values written in the record
  // must be found again on the resource. Positional type 0 shows as noDirection without tracking.
  EXPECT_EQ(e->soundResource->volume, 77);
  EXPECT_EQ(e->soundResource->repeatCount, 3);
  EXPECT_EQ(e->soundResource->maxRange, 10.0f);
  EXPECT_TRUE(e->soundResource->soundFlags.noDirection);
  EXPECT_FALSE(e->soundResource->soundFlags.tracking);
  EXPECT_EQ(e->soundResource->position[0], 2.0f) << "copied";
  // The emitter is at 2, so the distance becomes 48 against a range of 10. The next twenty updates
  // only count down and the sound goes on; update 21 is the first to measure the distance and
  // stops it.
  bSoundListenerPosition[0] = 50.0f;  // the listener leaves at once
  for (int frame = 1; frame <= 20; ++frame) {
    e->Update();
    EXPECT_TRUE(TakeCalls().empty()) << frame;
  }
  e->Update();
  EXPECT_EQ(TakeCalls(), (Calls{Sound("hum", "StopSound")}));
  EXPECT_EQ(e->isActive, 0);
  // Still out of range, but isActive is already 0, so no second stop is sent.
  e->Update();
  EXPECT_TRUE(TakeCalls().empty());
  // The distance is now 1. The wait of twenty frames applies just once, so the very next update
  // starts the sound again.
  bSoundListenerPosition[0] = 3.0f;  // and comes back
  e->Update();
  EXPECT_EQ(TakeCalls(), (Calls{Sound("hum", "StartSound")}));
  // Shutdown stops the sound of an enabled node and releases it.
  e->PreShutdown(0);
  EXPECT_EQ(TakeCalls(), (Calls{Sound("hum", "StopSound")}));
  EXPECT_EQ(e->soundResource, nullptr);
}

TEST_F(EmitterTest, EnablingStartsTheSoundEvenFarAwayAndDisablingStopsIt) {
  SoundEmitterRecordDesc d;
  d.maxRange = 10;
  CFWorldNodeSoundEmitter* e = SoundEmitter(d, 0.0f);
  e->nodeFlags.enabled = 0;
  // At 500 the listener is far outside the range of 10. EnableNode starts the sound without
  // measuring; only a later range test in Update would stop it.
  bSoundListenerPosition[0] = 500.0f;
  e->PostLoadFixup(world, 0);
  EXPECT_TRUE(TakeCalls().empty()) << "disabled: not started";
  e->EnableNode(1);
  EXPECT_EQ(TakeCalls(), (Calls{Sound("hum", "StartSound")}));
  EXPECT_EQ(e->isActive, 1);
  EXPECT_EQ(e->nodeFlags.enabled, 1u);
  // Enabling twice must not start the sound a second time, as one stop couldn't then be matched to
  // one start.
  e->EnableNode(1);
  EXPECT_TRUE(TakeCalls().empty()) << "already enabled";
  e->EnableNode(0);
  EXPECT_EQ(TakeCalls(), (Calls{Sound("hum", "StopSound")}));
  EXPECT_EQ(e->isActive, 0);
  // A disabled node's sound is released at shutdown without a stop.
  e->PreShutdown(0);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(e->soundResource, nullptr);
}

TEST_F(EmitterTest, CopiesAndStructuresTakeTheSettingsButNotTheSound) {
  SoundEmitterRecordDesc d;
  d.maxRange = 33, d.minPitchShift = 1, d.maxPitchShift = 2, d.positionalType = 1;
  CFWorldNodeSoundEmitter* e = SoundEmitter(d, 0.0f);
  // The original gets its sound here, before it is copied. Without this the null soundResource of
  // the copy would prove nothing.
  e->PostLoadFixup(world, 0);
  ASSERT_NE(e->soundResource, nullptr);
  EXPECT_TRUE(e->soundResource->soundFlags.tracking);
  CFWorldNodeSoundEmitter copy;
  e->fReplicateNodeData(&copy);
  EXPECT_EQ(copy.maxRange, 33.0f);
  EXPECT_EQ(copy.maxPitchShift, 2.0f);
  EXPECT_EQ(copy.soundCRC, e->soundCRC);
  EXPECT_EQ(copy.soundResource, nullptr);
  // The fields are given by position: type, sound CRC, volume, the ranges 1 and 8, the delays 0.1
  // and 0.2, the pitch shifts 5 and 6, the repeat count and the last flag. The 5 and 6 are there
  // to show that they are left out.
  _TSoundEmitterParams p = {EFPOSITIONALSOUNDTYPE_2D, 0x1234u, 64, 1.0f, 8.0f, 0.1f, 0.2f, 5.0f, 6.0f, 4, 1};
  CFWorldNodeSoundEmitter fromParams;
  fromParams.InitialiseFromStructure(&p);
  // A null structure changes nothing. It comes after the real one, so the checks below would fail
  // if it cleared the settings.
  fromParams.InitialiseFromStructure(nullptr);
  EXPECT_EQ(fromParams.soundCRC, 0x1234u);
  EXPECT_EQ(fromParams.maxRange, 8.0f);
  EXPECT_EQ(fromParams.repeatCount, 4);
  EXPECT_EQ(fromParams.minPitchShift, 0.0f) << "pitch shifts are not taken";
  EXPECT_EQ(fromParams.maxPitchShift, 0.0f);
  EXPECT_EQ(fromParams.positionalType, EFPOSITIONALSOUNDTYPE_2D);
}

// Goes from the scaling of the volume to names that register nothing, and then to the flags of a
// registered source. Registration waits for Update, so parsing alone leaves the log empty.
TEST_F(EmitterTest, AStreamEmitterRegistersItsSourceOnItsFirstUpdateWithBothNames) {
  const struct {
    int volume;
    float masterVolume;
  } volumes[] = {{255, 1.0f}, {128, 128.0f / 255.0f}, {0, 0.0f}};
  for (const auto& v : volumes) {
    AudioStreamEmitterRecordDesc d;
    d.volume = v.volume;
    EXPECT_FLOAT_EQ(StreamEmitter(d)->masterVolume, v.masterVolume) << v.volume;
  }
  // Checks the constant itself: 128 / 255 is about 0.50196. The load test at the end compares with
  // the rounded 0.502.
  EXPECT_NEAR(128.0f / 255.0f, 0.502f, 0.001f);
  // An empty group (or stream) name registers nothing.
  for (const char* group : {"", "ambience"}) {
    AudioStreamEmitterRecordDesc d;
    d.group = group;
    // One name is empty in each pass: first the group, then the stream. Both are needed before a
    // source is made.
    d.stream = group[0] ? "" : "waterfall";
    CFWorldNodeAudioStreamEmitter* e = StreamEmitter(d, true);
    e->Update();
    EXPECT_EQ(e->streamEmitter, nullptr) << group;
  }
  EXPECT_TRUE(TakeCalls().empty());
  // By positional type: whether the source tracks volume and pan.
  const struct {
    int type;
    unsigned trackVolume, trackPan;
  } rows[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 1}, {3, 1, 1}, {4, 0, 0}};
  for (const auto& r : rows) {
    AudioStreamEmitterRecordDesc d;
    d.positionalType = r.type, d.subStream = 2, d.minRange = 3, d.maxRange = 30;
    d.shareStream = 1, d.findSharedStream = 0, d.looping = 1, d.preservePlayPosition = 1;
    CFWorldNodeAudioStreamEmitter* e = StreamEmitter(d);
    // The row of type 4 also leaves the node disabled. Its source is registered all the same, with
    // the enabled flag off.
    e->nodeFlags.enabled = r.type != 4;
    e->Update();
    ASSERT_NE(e->streamEmitter, nullptr) << r.type;
    char expected[96];
    // The stream CRC comes first and the group CRC second, followed by the sub-stream and the two
    // ranges from the record. Swapped names would show up here.
    snprintf(expected, sizeof expected, "CFStreamHandler::AddStreamEmitter(%08X, %08X, 2, 3, 30)",
             bkStringCRC("waterfall", 0), bkStringCRC("ambience", 0));
    EXPECT_EQ(TakeCalls(), (Calls{expected})) << r.type;
    _TFStreamEmitter* s = e->streamEmitter;
    EXPECT_EQ(s->flags.trackVolume, r.trackVolume) << r.type;
    EXPECT_EQ(s->flags.trackPan, r.trackPan) << r.type;
    EXPECT_EQ(s->flags.enabled, r.type != 4 ? 1u : 0u);
    EXPECT_EQ(s->flags.shareStream, 1u);
    EXPECT_EQ(s->flags.findSharedStream, 0u);
    EXPECT_EQ(s->flags.looping, 1u);
    EXPECT_EQ(s->flags.preservePlayPosition, 1u);
    EXPECT_EQ(s->externalVolume, 1.0f);
    EXPECT_EQ(s->masterVolume, 1.0f);
    // The pointers are compared, not the coordinates. The source reads the position in the node's
    // transform directly, so a moved node needs no update, but the source must be removed before
    // that transform goes away. A sound emitter's resource holds a copy instead.
    EXPECT_EQ(s->position, (float(*)[3])e->transform->position) << "the source follows the node";
    e->Update();
    EXPECT_TRUE(TakeCalls().empty()) << "registered once";
  }
}

// Follows one node from before its source exists until after it is removed. The enabled state is
// kept on the node first, taken over when the source is registered, and passed on by EnableNode
// from then on.
TEST_F(EmitterTest, AStreamEmitterMirrorsItsEnabledStateAndIsRemovedAtShutdown) {
  CFWorldNodeAudioStreamEmitter* e = StreamEmitter(AudioStreamEmitterRecordDesc());
  e->EnableNode(0);  // no source yet: only the node
  EXPECT_EQ(e->nodeFlags.enabled, 0u);
  e->Update();
  ASSERT_NE(e->streamEmitter, nullptr);
  EXPECT_EQ(e->streamEmitter->flags.enabled, 0u);
  e->EnableNode(1);
  EXPECT_EQ(e->streamEmitter->flags.enabled, 1u);
  // The script action sets the source's external volume.
  CFFaSetAudioStreamEmitterVolume block;
  // The pointer is set directly, so the action needs no lookup by name. Its volume is on the same
  // scale of 0 to 255 as the record's: 128 becomes 128 / 255.
  block.nodeName.nodePtr = e;
  block.volume = 128;
  FaSetAudioStreamEmitterVolume(&block);
  EXPECT_FLOAT_EQ(e->streamEmitter->externalVolume, 128.0f / 255.0f);
  CFWorldNodeSoundEmitter other;
  // A sound emitter has no stream source, so the action must check the kind of the node before it
  // uses it.
  block.nodeName.nodePtr = &other;
  FaSetAudioStreamEmitterVolume(&block);  // not a stream emitter: nothing
  // The copy keeps the settings and clears the sharing flags.
  CFWorldNodeAudioStreamEmitter copy;
  e->fReplicateNodeData(&copy);
  EXPECT_EQ(copy.streamCRC, e->streamCRC);
  EXPECT_EQ(copy.looping, 0);
  EXPECT_EQ(copy.streamEmitter, nullptr);
  // Drops the registration call logged by the first Update, so the comparison below sees the
  // removal alone.
  TakeCalls();
  e->PreShutdown(0);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::RemoveStreamEmitter(0)"}));
  EXPECT_EQ(e->streamEmitter, nullptr);
  // Only three fields are given and C++ sets the rest to zero. The second is the stream CRC and
  // the third the group CRC, the order also used in the registration call.
  _TAudioStreamEmitterParams p = {EFPOSITIONALSOUNDTYPE_STATIC, 0x11u, 0x22u};
  CFWorldNodeAudioStreamEmitter fromParams;
  fromParams.InitialiseFromStructure(&p);
  EXPECT_EQ(fromParams.groupCRC, 0x22u);
  EXPECT_EQ(fromParams.positionalType, EFPOSITIONALSOUNDTYPE_STATIC);
}

}  // namespace

namespace {

// Takes both kinds through a whole world load, where the keyword in the script selects the class
// to create. Values left at their defaults, such as the group name, are checked as well.
TEST_F(LoadTest, AWorldWithSoundAndStreamEmittersLoadsInBothForms) {
  for (bool binary : {false, true}) {
    qftools::WsWorld w = SmallWorld();
    qftools::WsNode hum, falls;
    hum.keyword = "sound_emitter";
    hum.name = "Hum";
    hum.record.placement.position[0] = 4;
    qftools::SoundEmitterRecordDesc sd;
    sd.sound = "Birdsong";
    sd.maxRange = 25;
    qftools::WriteSoundEmitterRecord(hum.kindData, sd);
    falls.keyword = "audiostream_emitter";
    falls.name = "Falls";
    qftools::AudioStreamEmitterRecordDesc ad;
    ad.volume = 128;
    ad.subStream = 1;
    qftools::WriteAudioStreamEmitterRecord(falls.kindData, ad);
    // The records are copied into the sector, so the nodes must be complete by now, and both have
    // to be in the world before NewWorld writes it out.
    w.sectors[0].nodes.push_back(hum);
    w.sectors[0].nodes.push_back(falls);
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS) << (binary ? "binary" : "text");
    // Node names are matched by their lower-case CRC, so the node written as Hum is found as hum.
    // The sound name Birdsong keeps its case.
    const auto find = [&](const char* name) -> CFWorldNode* { return world->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1); };
    // The cast gives null both when the node is missing and when it was created as another class,
    // so the assertion covers the two failures at once.
    CFWorldNodeSoundEmitter* e = dynamic_cast<CFWorldNodeSoundEmitter*>(find("hum"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->soundCRC, bkStringCRC("Birdsong", 0));
    EXPECT_EQ(e->maxRange, 25.0f);
    EXPECT_EQ(e->transform->position[0], 4.0f);
    CFWorldNodeAudioStreamEmitter* s = dynamic_cast<CFWorldNodeAudioStreamEmitter*>(find("falls"));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->masterVolume, 0.502f, 0.001f);
    EXPECT_EQ(s->subStream, 1);
    EXPECT_EQ(s->groupCRC, bkStringCRC("ambience", 0));
  }
}

}  // namespace
