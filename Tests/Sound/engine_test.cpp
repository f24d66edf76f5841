// The patch engine driven by an injected sound clock: sequences, ends, loops, culling, polyphony,
// envelopes and their clamps.
#include "bMaths/scalar.h"
#include "bank_support.h"

namespace {

using qftools::SoundBankDesc;
using qftools::SoundPatchDesc;
using soundtest::BankTest;
using soundtest::Part;
using soundtest::Patch;

// Plays patches from one shared bank and steps the engine by passing chosen millisecond times to
// bUpdateSoundPatches, so each start, end and loop falls on a known update. The fixture loads the
// bank before each test, Play starts a patch by name at full volume, and PartsOf and EntryOf read
// the global part table to see what a play id is doing. A play call only queues the patch;
// polyphony rules, channels and envelopes take effect in the updates that follow. Parts started by
// a sequence carry the sequence's id, so one id can cover several patches.
SoundPatchDesc Sequence(const std::string& name, std::vector<qftools::SoundSegmentDesc> segments) {
  SoundPatchDesc s;
  s.name = name;
  s.sequence = true;
  s.tracks.resize(1);
  s.tracks[0].segments = std::move(segments);
  return s;
}

// Each reference is a delay in ms, a count of silent choices and the patches to choose from. {500,
// 0, {"blop"}} plays blop 500 ms into the segment.
qftools::SoundSegmentDesc Segment(std::vector<qftools::SoundPatchRefDesc> refs) {
  qftools::SoundSegmentDesc s;
  s.refs = std::move(refs);
  return s;
}

class Engine : public BankTest {
 protected:
  void SetUp() override {
    BankTest::SetUp();
    SoundBankDesc d;
    d.patches.push_back(Patch("blip", {Part("tone", 50)}));
    d.patches.push_back(Patch("blop", {Part("tone", 50)}));
    d.patches.push_back(Patch("bleep", {Part("tone", 50)}));
    d.patches.push_back(Sequence("one", {Segment({{0, 0, {"blip"}}})}));
    // The second reference is due long after the 50 ms blip has ended, so the segment can finish
    // with a reference still waiting.
    d.patches.push_back(Sequence("two", {Segment({{0, 0, {"blip"}}, {500, 0, {"blop"}}}), Segment({{0, 0, {"bleep"}}})}));
    d.patches.push_back(Sequence("empty", {}));
    // The 1 adds a silent choice beside the three patches.
    d.patches.push_back(Sequence("dice", {Segment({{0, 1, {"blip", "blop", "bleep"}}})}));
    qftools::SoundPartDesc twice = Part("tone", 1000, 16000);
    // Twelve semitones double the frequency, so the 16000 Hz part plays at 32000 Hz.
    twice.masterPitch = 120;  // twelve semitones up
    d.patches.push_back(Patch("twice", {twice}));
    qftools::SoundPartDesc looped = Part("loop", 100);
    looped.volume.present = true;
    looped.volume.flags = 0x1000;
    // Volume climbs from 0 to full across the part's 100 ms, which makes a restart visible as a
    // drop to 0.
    looped.volume.nodes = {{0, 0}, {1, 255}};
    d.patches.push_back(Patch("looped", {looped}));
    qftools::SoundPartDesc bent = Part("tone", 1000, 50000);
    bent.pitch.present = true;
    bent.pitch.flags = 0x1000;
    // The pitch stays at +100 for the first half and then falls to -100. Both ends lie beyond the
    // limit of 24 semitones, so both clamps can be tested.
    bent.pitch.nodes = {{0, 100}, {0.5f, 100}, {1, -100}};
    bent.pitchRange = 1;
    bent.volume.present = true;
    bent.volume.flags = 0x1000;
    bent.volume.nodes = {{0, 128}, {1, 128}};
    d.patches.push_back(Patch("bent", {bent}));
    d.patches.push_back(Patch("ignore", {Part("loop", 100)}, 0, SOUNDPATCHPOLYMODE_IGNORE));
    d.patches.push_back(Patch("exclusive", {Part("loop", 100)}, 0, SOUNDPATCHPOLYMODE_EXCLUSIVE));
    // A sequence playing one patch twice, 200 ms apart, with a blip beside it: exclusive and allowed.
    for (const char* patch : {"exclusive", "looping"})
      d.patches.push_back(Sequence(std::string(patch) + " twice", {Segment({{0, 0, {patch}}, {0, 0, {"blip"}}, {200, 0, {patch}}})}));
    // The "looping twice" sequence above already names this patch, and its reference still
    // resolves when the bank loads.
    d.patches.push_back(Patch("looping", {Part("loop", 100)}, 0, SOUNDPATCHPOLYMODE_ALLOW));
    // These parts loop, so they hold their channels until they are stopped or culled.
    for (int p : {1, 3, 4, 5}) d.patches.push_back(Patch("prio" + std::to_string(p), {Part("loop", 100)}, (uint16_t)p));
    LoadBank(d);
  }
  u32 Play(const char* name) { return bsPlaySoundPatch(Find(name), 255, 0, 0, 0, nullptr, nullptr); }
  // Part entries of the play.
  int PartsOf(u32 id) {
    int n = 0;
    // The whole array is walked, so stopped slots have to be filtered out by state as well as by
    // handle.
    for (const _TBSoundPartInstance& e : bPlayingParts) n += e.state != BSPATCHSTATUS_STOPPED && e.handle == id;
    return n;
  }
  // Returns the first live entry in the table, or null when the play has none. The pointer leads
  // into the live table, so its contents change with each update.
  const _TBSoundPartInstance* EntryOf(u32 id) {
    for (const _TBSoundPartInstance& e : bPlayingParts)
      if (e.state != BSPATCHSTATUS_STOPPED && e.handle == id) return &e;
    return nullptr;
  }
};

TEST_F(Engine, AReferenceAtDelayZeroFiresOnTheThirdUpdate) {
  const u32 id = Play("one");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_PLAYING);
  bUpdateSoundPatches(100);
  EXPECT_EQ(PartsOf(id), 0) << "taken in";
  bUpdateSoundPatches(110);
  EXPECT_EQ(PartsOf(id), 0) << "the track starts";
  bUpdateSoundPatches(120);
  EXPECT_EQ(PartsOf(id), 1) << "the reference fires, under the sequence's id";
  // The track counts the references it has fired.
  EXPECT_EQ(bPlayingSequences[0].tracks[0].refCount, 1);
}

TEST_F(Engine, SegmentsMoveOnOnceTheirPartsEndAndASequenceWithoutSegmentsPlaysOn) {
  const u32 id = Play("two");
  const u32 empty = Play("empty");
  u32 t = 0;
  // The third update, at 30, fires the blip.
  for (int i = 0; i < 3; ++i) bUpdateSoundPatches(t += 10);
  const _TBSoundPatch* blip = Find("blip");
  const _TBSoundPartInstance* e = EntryOf(id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->patch, blip);
  // The blip ends after 50 ms; its segment moves on before the blop's delay of 500 ms comes.
  bool sawBleep = false, sawBlop = false;
  // Forty steps of 10 ms bring the clock to 430. That is enough for the blip to end and for the
  // next segment to start the bleep.
  for (int i = 0; i < 40; ++i) {
    bUpdateSoundPatches(t += 10);
    for (const _TBSoundPartInstance& p : bPlayingParts) {
      if (p.state == BSPATCHSTATUS_STOPPED || p.handle != id) continue;
      // Collected over all the steps, because a 50 ms patch is in the table for only a few of
      // them.
      sawBleep |= p.patch == Find("bleep");
      sawBlop |= p.patch == Find("blop");
    }
  }
  EXPECT_TRUE(sawBleep);
  EXPECT_FALSE(sawBlop) << "the rest of a segment that moved on is skipped";
  for (int i = 0; i < 10; ++i) bUpdateSoundPatches(t += 100);
  EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_STOPPED) << "its last segment ran to the end";
  EXPECT_EQ(bsGetSoundPatchIDStatus(empty), BSPATCHSTATUS_PLAYING) << "a track without segments never ends";
  // The sequence itself counts as one stopped play, though it never had a part entry.
  EXPECT_EQ(bsStopSoundPatch(empty), 1);
}

TEST_F(Engine, ThreeChoicesAndADummyAreSilentOneTimeInFour) {
  // A fixed seed makes the draws repeat from run to run.
  bmVanillaSRand(1234);
  int silent = 0;
  const int plays = 4000;
  u32 t = 0;
  for (int i = 0; i < plays; ++i) {
    const u32 id = Play("dice");
    // Three updates are the fewest after which a reference at delay 0 has fired. With fewer, every
    // play would look silent.
    for (int k = 0; k < 3; ++k) bUpdateSoundPatches(t += 5);
    silent += PartsOf(id) == 0;
    bsStopAllSoundPatches();
  }
  // One silent choice in four gives about 1000 of the 4000 plays, and the tolerance allows 880 to
  // 1120.
  EXPECT_NEAR((double)silent / plays, 0.25, 0.03);
}

TEST_F(Engine, AOneShotAtTwiceItsFrequencyEndsAtHalfItsDuration) {
  const u32 id = Play("twice");
  bUpdateSoundPatches(1000);
  const _TBSoundPartInstance* e = EntryOf(id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->lastFrequency, 32000u);
  // At double speed the 1000 ms part lasts 500 ms from its start at 1000. It still plays at 1499,
  // is ending at 1501 and is gone one update later.
  bUpdateSoundPatches(1499);
  EXPECT_EQ(EntryOf(id)->state, BSPATCHSTATUS_PLAYING);
  bUpdateSoundPatches(1501);
  EXPECT_EQ(EntryOf(id)->state, BSPATCHSTATUS_ENDING);
  bUpdateSoundPatches(1502);
  EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_STOPPED);
}

TEST_F(Engine, ALoopingPartRestartsItsEnvelopesAndNeverEnds) {
  const u32 id = Play("looped");
  bUpdateSoundPatches(0);
  bUpdateSoundPatches(90);
  EXPECT_NEAR((double)EntryOf(id)->curVolume, 255 * 0.9, 2.0);
  bUpdateSoundPatches(110);
  EXPECT_EQ(EntryOf(id)->state, BSPATCHSTATUS_PLAYING);
  // The 10 ms of overshoot are dropped: carried over, they would give a volume near 25 instead of
  // 0.
  EXPECT_EQ(EntryOf(id)->curVolume, 0u) << "its time and envelope start again";
  for (u32 t = 200; t < 5000; t += 100) bUpdateSoundPatches(t);
  EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_PLAYING);
}

TEST_F(Engine, EnvelopesAndTheirClamps) {
  const u32 id = Play("bent");
  bUpdateSoundPatches(0);
  const _TBSoundPartInstance* e = EntryOf(id);
  ASSERT_NE(e, nullptr);
  // Clamped to 24 semitones, the pitch is four times 50000 Hz, or 200000, which the second limit
  // cuts to 100000.
  EXPECT_EQ(e->curFrequency, 100000u) << "+100 semitones: clamped to 24, then to 100000 Hz";
  // 254 * 128 / 255 gives 127 in whole numbers.
  EXPECT_EQ(e->curVolume, (u32)(254 * 128 / 255)) << "the level 254 of full volume, at node value 128";
  // A copy, so the envelopes can be evaluated at chosen times without disturbing the playing
  // entry. In the calls below the last argument picks volume with 0 and frequency with 1.
  _TBSoundPartInstance probe = *e;
  probe.relativeTime = 1.0f;
  EXPECT_EQ(bEvaluateSoundEnvelope(&probe, 0, 0), probe.initialVolume) << "at relative time 1 no envelope applies";
  EXPECT_EQ(bEvaluateSoundEnvelope(&probe, 0, 1), (int)probe.initialFrequency);
  // Three quarters of the way from the node at 0.5 to the node at 1, the pitch is 100 - 0.75 * 200
  // = -50. Clamped to -24, that is two octaves down, a quarter of the frequency.
  probe.relativeTime = 0.875f;
  EXPECT_EQ(bEvaluateSoundEnvelope(&probe, 0, 1), (int)(probe.initialFrequency / 4.0f)) << "-50: clamped to -24";
  probe.relativeTime = 0.5f;
  EXPECT_EQ(bEvaluateSoundEnvelope(&probe, 0, 0), probe.initialVolume * 128 / 255);
}

TEST_F(Engine, IgnoreRefusesASecondStartAndExclusiveStopsTheFirst) {
  const u32 a = Play("ignore");
  // The first play has to be sounding before the second is taken in. The rule is applied in the
  // update after the second call, so the statuses are read after it.
  bUpdateSoundPatches(0);
  const u32 b = Play("ignore");
  bUpdateSoundPatches(10);
  EXPECT_EQ(bsGetSoundPatchIDStatus(a), BSPATCHSTATUS_PLAYING);
  EXPECT_EQ(bsGetSoundPatchIDStatus(b), BSPATCHSTATUS_STOPPED);
  const u32 c = Play("exclusive");
  bUpdateSoundPatches(20);
  const u32 d = Play("exclusive");
  bUpdateSoundPatches(30);
  EXPECT_EQ(bsGetSoundPatchIDStatus(c), BSPATCHSTATUS_STOPPED);
  EXPECT_EQ(bsGetSoundPatchIDStatus(d), BSPATCHSTATUS_PLAYING);
}

// The plays of one sequence share its id: the exclusive rule stops the sequence's earlier play of the
// patch alone, never the play being started nor the sequence's other parts; an allowed patch sounds
// twice.
TEST_F(Engine, ASequencePlayingAnExclusivePatchTwiceCutsItsFirstPlayAndGoesOn) {
  const struct {
    const char* sequence;
    const char* patch;
    int soundingAfterSecond;
  } cases[] = {{"exclusive twice", "exclusive", 1}, {"looping twice", "looping", 2}};
  for (const auto& c : cases) {
    bsStopAllSoundPatches();
    const u32 id = Play(c.sequence);
    const _TBSoundPatch* patch = Find(c.patch);
    auto sounding = [&](const _TBSoundPatch* p) {
      int n = 0;
      for (const _TBSoundPartInstance& e : bPlayingParts)
        if (e.handle == id && e.patch == p && e.state == BSPATCHSTATUS_PLAYING) {
          EXPECT_NE(e.part, nullptr) << c.sequence << ": a playing entry has its part";
          ++n;
        }
      return n;
    };
    u32 t = 1000;
    // The sequence fires its two references at delay 0 on the third update, at 1030.
    for (int i = 0; i < 3; ++i) bUpdateSoundPatches(t += 10);
    EXPECT_EQ(sounding(patch), 1) << c.sequence << ": the first play";
    EXPECT_EQ(sounding(Find("blip")), 1) << c.sequence;
    // The clock reaches 1330, past the 200 ms delay of the second reference to the patch.
    for (int i = 0; i < 30; ++i) bUpdateSoundPatches(t += 10);
    EXPECT_EQ(sounding(patch), c.soundingAfterSecond) << c.sequence << ": after the second play";
    EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_PLAYING) << c.sequence << ": the sequence plays on";
    // Another 1000 ms is ten rounds of the 100 ms loop. A looping part never ends, so the segment
    // never moves on and the sequence stays alive.
    for (int i = 0; i < 100; ++i) bUpdateSoundPatches(t += 10);
    EXPECT_EQ(sounding(patch), c.soundingAfterSecond) << c.sequence << ": a looping play goes on";
  }
  bsStopAllSoundPatches();
  EXPECT_EQ(bNumPlayingParts, 0);
}

TEST_F(Engine, WithEveryChannelBusyAHigherPriorityCullsTheOldestOfTheLowest) {
  std::vector<u32> low, mid;
  for (int i = 0; i < 20; ++i) low.push_back(Play("prio3"));
  bUpdateSoundPatches(0);
  // Twenty and 27 plays make 47 entries, one below the table's limit of 48. The next play still
  // finds an entry, so what it lacks is a channel.
  for (int i = 0; i < 27; ++i) mid.push_back(Play("prio4"));
  bUpdateSoundPatches(100);
  _TBSample* plain = (_TBSample*)bkFindResourceByCRC(EBRESTYPE_SAMPLE, bkStringCRC("loop", 0), _TBPackageID{0}, 0xFFFF, 0);
  // Plain samples take the last 9 of the 56 channels without using part entries.
  for (int i = 0; i < 9; ++i) ASSERT_GE(bsPlaySample(plain, 255, 0, 0, 0x10), 0) << i;
  EXPECT_EQ(bsPlaySample(plain, 255, 0, 0, 0x10), -1) << "all 56 channels busy";
  const u32 high = Play("prio5");
  bUpdateSoundPatches(200);
  EXPECT_EQ(bsGetSoundPatchIDStatus(high), BSPATCHSTATUS_PLAYING);
  // All twenty plays of priority 3 started in the same update, so the tie goes to the first of
  // them.
  EXPECT_EQ(bsGetSoundPatchIDStatus(low[0]), BSPATCHSTATUS_STOPPED) << "the first of the longest-playing lowest";
  for (size_t i = 1; i < low.size(); ++i) EXPECT_EQ(bsGetSoundPatchIDStatus(low[i]), BSPATCHSTATUS_PLAYING);
  for (u32 id : mid) EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_PLAYING);
  const u32 lowest = Play("prio1");
  bUpdateSoundPatches(300);
  EXPECT_EQ(bsGetSoundPatchIDStatus(lowest), BSPATCHSTATUS_STOPPED) << "nothing it may cull: dropped";
  // The culled entry was replaced by the priority 5 play, and the priority 1 play left nothing
  // behind, so the count is 47 again.
  EXPECT_EQ(bNumPlayingParts, 47);
}

}  // namespace
