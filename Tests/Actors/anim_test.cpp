// Animation: the key cache and the shorter arc, morph weights, segment conversions, the queue and its
// call-backs, event crossing and the named-event text, the per-node update as a table of cases,
// node operations, retargeting and the extras.
#include <math.h>

#include "actorfix.h"
#include "bActor/actor.h"
#include "bKernel/event.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"

namespace {

using namespace actorfix;

/// One node "root" (and a second "leaf" below it) animated by segments of frames [start, end].
ActorDesc Track(std::vector<std::pair<int, int>> ranges, std::vector<ActorEventDesc> events = {}) {
  // Each segment moves the root along x by one unit per frame, so a pose tells which frame it came
  // from: x = 20 means frame 20. The tests compare positions with frame numbers on that basis.
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  d.nodes.push_back(Node("leaf", 0));
  // Events are attached to the root alone, so a crossed frame is reported once and not once per
  // node.
  d.nodes[0].events = events;
  int i = 0;
  for (auto [start, end] : ranges) {
    ActorSegmentDesc s;
    s.name = "seg" + std::to_string(i++);
    // All segments share one type, which makes them a single group for the lookup by type and for
    // random picks.
    s.type = "group";
    s.startFrame = start;
    s.endFrame = end;
    ActorAnim a;
    // A range of one frame, such as {50, 50}, yields two keys at the same time, which the tests
    // use for segments without length.
    a.position = {Key((uint16_t)start, (float)start, 0, 0), Key((uint16_t)end, (float)end, 0, 0)};
    s.anims = {a};
    d.segments.push_back(s);
  }
  return d;
}

struct Recorded {
  std::vector<int> reasons;
  std::vector<int> eventFrames;
  std::vector<std::string> texts;
};
// The engine's call-backs are plain functions, so what they see is gathered in a global. SetUp
// clears it, and a test that checks several updates must clear it again between them.
Recorded gRec;

int Record(EBQueueCallbackReason reason, _TBActorInstance*, _TBActorAnimSegment*, void*) {
  gRec.reasons.push_back(reason);
  return 0;
}
// A missing argument is recorded as an empty string, so the number of texts still equals the
// number of events.
void OnEvent(const char*, const char* parm, void*, void*) { gRec.texts.push_back(parm ? parm : ""); }
void OnPlay(_TBActorInstance*, _TBActorNodeInstance*, _TBActorAnimEvent* e, _TBActorAnimSegment*, int, int) {
  gRec.eventFrames.push_back(e->frame);
}

class Anim : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    gRec = {};
    // The third call-back receives the action-list events that ListEvent makes. Named events do
    // not come this way but through the kernel's event traps, as in the footstep test.
    bSetAnimEventCallbacks(nullptr, nullptr, OnPlay);
  }
  void TearDown() override {
    bSetAnimEventCallbacks(nullptr, nullptr, nullptr);
    // Instances refer to their actor, so they are freed before the base TearDown deletes the
    // packages that hold the actors.
    for (_TBActorInstance* in : instances_) baFreeActorInstance(in);
    ActorTest::TearDown();
  }
  _TBActorInstance* Instance(_TBActor* actor, int queue = 4, unsigned flags = 0) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, queue, flags);
    EXPECT_NE(in, nullptr);
    instances_.push_back(in);
    return in;
  }
  std::vector<_TBActorInstance*> instances_;
};

ActorEventDesc ListEvent(int frame) {
  ActorEventDesc e;
  e.frame = frame;
  e.type = EBANIMEVENTTYPE_ACTIONLIST;
  e.name = "e";
  e.argument = "";
  return e;
}

TEST_F(Anim, TheKeyCacheHitsNearbyTimesAndAnotherSegmentReplacesIt) {
  _TBActor* actor = Load(Track({{0, 20}, {30, 50}}));
  ASSERT_NE(actor, nullptr);
  // The cache sits in the root node's quantisation record, which belongs to the actor and not to a
  // segment. The tracks of both segments therefore compete for the same entry.
  _TBAnimQuantisation3* q = &actor->rootNode->positionQuantisationNode;
  _TBActorAnimNode* a = actor->animSegments[0]->animNode[0];
  _TBActorAnimNode* b = actor->animSegments[1]->animNode[0];
  float v[3];
  // Times are in 1/1024 frames, so this asks for frame 11, which lies between the keys at 0 and
  // 20.
  bEvalAnimTrack3(v, q, 2, a->positionKeys, 11 * 1024);
  EXPECT_EQ(q->lastAnimTrack.get(), a->positionKeys.get());
  bEvalAnimTrack3(v, q, 2, a->positionKeys, 12 * 1024);
  EXPECT_EQ(q->lastKeyOffset, 0) << "a hit in the same interval";
  EXPECT_NEAR(v[0], 12.0f, 1e-3f);
  bEvalAnimTrack3(v, q, 2, b->positionKeys, 40 * 1024);
  EXPECT_EQ(q->lastAnimTrack.get(), b->positionKeys.get()) << "the other segment's track replaces it";
  // Had the interval cached for the first track been used with the second, the value would not be
  // 40, the middle of 30 and 50.
  EXPECT_NEAR(v[0], 40.0f, 1e-3f);
}

TEST_F(Anim, AChosenQuantisationIsStoredAndDequantised) {
  ActorDesc d = Track({{0, 20}});
  ActorQuant& q = d.nodes[0].positionQuant;
  q.chosen = true;
  // A stored value is (value - base) / scale: 20 becomes (20 + 100) / 0.5 = 240, and reading gives
  // 240 * 0.5 - 100 = 20. Multiples of 0.5 are exact in a float, which is why the result can be
  // compared for equality.
  q.base[0] = -100.0f;
  q.scale[0] = 0.5f;
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->rootNode->positionQuantisationNode.xQuantBase, -100.0f);
  EXPECT_EQ(actor->animSegments[0]->animNode[0]->positionKeys[1].x, 240) << "(20 + 100) / 0.5";
  float v[3];
  bEvalAnimTrack3(v, &actor->rootNode->positionQuantisationNode, 2, actor->animSegments[0]->animNode[0]->positionKeys,
                  20 * 1024);
  EXPECT_EQ(v[0], 20.0f);
}

TEST_F(Anim, OrientationKeysInOppositeHemispheresTakeTheShorterArc) {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  ActorSegmentDesc s;
  s.name = "turn";
  s.endFrame = 10;
  ActorAnim a;
  // 0 and 90 degrees about z, the second stored in the other hemisphere.
  a.orientation = {Key(0, 0, 0, 0, 1), Key(10, 0, 0, -0.70710678f, -0.70710678f)};
  s.anims = {a};
  d.segments = {s};
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  float q[4];
  bEvalAnimTrack4(q, &actor->rootNode->orientationQuantisationNode, 2, actor->animSegments[0]->animNode[0]->orientationKeys,
                  5 * 1024);
  // The w of a 45 degree turn is cos(22.5) = 0.924, while halfway along the longer arc it would be
  // cos(67.5) = 0.383. The absolute value is taken because either sign is a correct answer.
  EXPECT_NEAR(fabsf(q[3]), 0.92388f, 2e-3f) << "45 degrees, not 135";
}

TEST_F(Anim, WeightKeysFadeTargetsInAndOut) {
  // Image records hold 32-bit addresses: the keys live in the engine heap as an actor's would.
  _TBAnimKeyTarget3* keys = (_TBAnimKeyTarget3*)bkHeapAlloc(2 * sizeof(_TBAnimKeyTarget3), "Test", 0, 0x2002);
  memset(keys, 0, 2 * sizeof(_TBAnimKeyTarget3));
  keys[0].time = 0, keys[0].weight[0] = 100, keys[0].weight[1] = 200, keys[0].target[0] = 3, keys[0].target[1] = 5;
  keys[1].time = 10, keys[1].weight[0] = 400, keys[1].weight[1] = 300, keys[1].target[0] = 5, keys[1].target[1] = 7;
  _TBAnimTrackTarget3 track = {};
  track.noofKeys = 2;
  // Scales of 1 leave the stored weights as they are, so the expected values follow from the keys
  // directly.
  for (int i = 0; i < 3; ++i) track.quantScale[i] = 1.0f;
  track.keys = keys;
  float w[6];
  unsigned char t[6];
  // Frame 5 is halfway between the keys, and a target missing from one key counts as weight 0
  // there: 3 goes from 100 to 0 and gives 50, 5 goes from 200 to 400 and gives 300, 7 goes from 0
  // to 300 and gives 150.
  baEvalAnimTrackTarget3(w, t, &track, 5 * 1024);
  // Two keys of three targets can name six different ones, so the output arrays need six places.
  // The places left over come back as target 0.
  const unsigned char want[6] = {3, 5, 7, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i], want[i]) << i;
  EXPECT_FLOAT_EQ(w[0], 50.0f) << "3 fades out";
  EXPECT_FLOAT_EQ(w[1], 300.0f) << "5 moves from 200 to 400";
  EXPECT_FLOAT_EQ(w[2], 150.0f) << "7 fades in";
  bkHeapFree(keys);
}

TEST_F(Anim, SegmentConversions) {
  _TBActor* actor = Load(Track({{0, 41}, {50, 50}}));
  ASSERT_NE(actor, nullptr);
  _TBActorAnimSegment* s = actor->animSegments[0];
  // Half of 41 frames is 20.5, and 20.5 * 1024 = 20992. The odd length shows that the fraction of
  // a frame survives the conversion.
  EXPECT_EQ(baAnimSegmentDeltaToFrame(s, 0.5f), 20992);
  EXPECT_NEAR(baAnimSegmentFrameToDelta(s, 20992), 0.5f, 1e-6f);
  EXPECT_NEAR(baAnimSegmentDeltaToTime(s, 1.0f), 41.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(baAnimSegmentTimeToDelta(s, 41.0f / 60.0f), 1.0f, 1e-5f);
  _TBActorAnimSegment* one = actor->animSegments[1];
  // The length is 0 here, so turning a time into a fraction has nothing to divide by; the
  // conversions answer 0.
  EXPECT_EQ(baAnimSegmentTimeToDelta(one, 1.0f), 0.0f) << "a segment of one frame";
  EXPECT_EQ(baAnimSegmentFrameToDelta(one, 50 * 1024), 0.0f);
  EXPECT_EQ(baGetAnimSegmentFromFrame(actor, 50 * 1024), one);
  // Frame 45 falls in the gap between the segments 0 to 41 and 50 to 50.
  EXPECT_EQ(baGetAnimSegmentFromFrame(actor, 45 * 1024), nullptr);
  // Two segments carry the type, at positions 0 and 1, so position 2 is past the last.
  EXPECT_EQ(baFindAnimSegmentOfTypeByCRC(actor, StringCRC("group"), 2), nullptr);
}

TEST_F(Anim, QueueingFillsTheFreeCurrentEntryAndRefusesWhatItCannotHold) {
  _TBActor* actor = Load(Track({{0, 40}}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* none = Instance(actor, 0);
  EXPECT_EQ(baQueueAnimNormal(none, actor->animSegments[0], 1024, -1, 0, nullptr, nullptr, 1), 0) << "no entries";
  _TBActorInstance* in = Instance(actor, 2);
  // Moving the current entry to 1 tells filling the current entry apart from filling the lowest
  // free one.
  in->currentQueue = 1;
  EXPECT_EQ(baQueueAnim(in, 3, actor->animSegments[0], 1024, -1, 0, 0, nullptr, nullptr, 1), 0) << "a bad type";
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, 0, nullptr, nullptr, 1), 1);
  EXPECT_TRUE(in->animQueue[1].active) << "the free current entry itself";
  // A start frame of -1 means the beginning of the segment, here frame 0.
  EXPECT_EQ(in->animQueue[1].frame1, 0);
  EXPECT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, 5 * 1024, 0, nullptr, nullptr, 1), 1);
  // With entry 1 taken, the queue goes round to entry 0, and a third request finds no room.
  EXPECT_EQ(in->animQueue[0].frame1, 5 * 1024);
  EXPECT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, 0, nullptr, nullptr, 1), 0) << "full";
  _TBActorAnimSegment* playing = nullptr;
  EXPECT_EQ(baIsActorAnimPlaying(in, &playing), 1);
  EXPECT_EQ(playing, actor->animSegments[0]);
  // The last entry is set by hand so that the two kinds of flush can be told apart: keeping the
  // playing entry leaves the value alone, while a full flush resets it to 255.
  in->lastQueue = 1;
  baFlushAnimQueue(in, 1);
  EXPECT_TRUE(in->animQueue[1].active) << "the playing entry stays";
  EXPECT_FALSE(in->animQueue[0].active);
  EXPECT_EQ(in->lastQueue, 1);
  baFlushAnimQueue(in, 0);
  EXPECT_EQ(baIsActorAnimPlaying(in, nullptr), 0);
  EXPECT_EQ(in->lastQueue, 255);
}

TEST_F(Anim, RepeatsReportLoopsThenCompletion) {
  _TBActor* actor = Load(Track({{0, 10}}));
  ASSERT_NE(actor, nullptr);
  struct Case {
    int repeats;
    std::vector<int> reasons;
  } cases[] = {
      {1, {BANIMQUEUEREASON_STARTED, BANIMQUEUEREASON_ENTRYCOMPLETE}},
      {3, {BANIMQUEUEREASON_STARTED, BANIMQUEUEREASON_LOOPED, BANIMQUEUEREASON_LOOPED, BANIMQUEUEREASON_ENTRYCOMPLETE}},
  };
  for (const Case& c : cases) {
    gRec = {};
    _TBActorInstance* in = Instance(actor);
    ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, 0, Record, nullptr, c.repeats), 1);
    // Three plays of ten frames take 30 updates; running 60 also shows that nothing more is
    // reported once the entry has ended.
    for (int frame = 0; frame < 60; ++frame) baUpdateNodes(in, 1.0f, nullptr, nullptr);
    EXPECT_EQ(gRec.reasons, c.reasons) << c.repeats;
  }
}

TEST_F(Anim, EventsFireOnceAtTheStartAndAcrossAWrap) {
  std::vector<ActorEventDesc> events;
  // With an event on every frame, the recorded list shows exactly which frames an update counted
  // as crossed.
  for (int f = 0; f <= 40; ++f) events.push_back(ListEvent(f));
  _TBActor* actor = Load(Track({{0, 40}}, events));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, 5 * 1024, BANIMQUEUEFLAG_LOOP, nullptr, nullptr, 1), 1);
  // No time passes in this update, so the event at frame 5 can come only from the rule that a
  // newly started entry fires its start frame. Without that rule, an event on the first frame of
  // an animation would be missed.
  baUpdateNodes(in, 0.0f, nullptr, nullptr);
  EXPECT_EQ(gRec.eventFrames, std::vector<int>{5}) << "the start frame, on the first update";
  gRec = {};
  baUpdateNodes(in, 0.0f, nullptr, nullptr);
  EXPECT_TRUE(gRec.eventFrames.empty()) << "not again";
  // A wrap from 30.4 to 2.0.
  in->animQueue[0].frame1 = 30 * 1024 + 410;
  gRec = {};
  // The step leads to 42, two frames past the end at 40, so the loop lands on 2. Writing it into
  // the entry's own rate lets a single update of one sixtieth cover the whole distance.
  const int step = 42 * 1024 - in->animQueue[0].frame1;
  in->animQueue[0].deltaFrame1 = step;
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(in->animQueue[0].frame1, 2 * 1024);
  // Events are found by going through the node's records, which are in frame order. The frames
  // after the wrap are therefore reported before those ahead of it, although they come later in
  // time.
  std::vector<int> want = {0, 1, 2};  // in the order of the node's event records
  for (int f = 31; f <= 40; ++f) want.push_back(f);
  EXPECT_EQ(gRec.eventFrames, want) << "31 to 40 and 0 to 2, not 30";
}

TEST_F(Anim, NamedEventsCarryTheHandlesAndABoundedArgument) {
  ActorEventDesc named;
  named.frame = 1;
  named.name = "footstep";
  named.argument = std::string(300, 'x');
  _TBActor* actor = Load(Track({{0, 10}}, {named}));
  ASSERT_NE(actor, nullptr);
  bkCreateEvent("footstep");
  // The event must be created and trapped before the update, since that is where it is raised.
  bkTrapEventCallback("footstep", OnEvent, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, 0, nullptr, nullptr, 1), 1);
  // Two frames carry the entry over frame 1, where the event lies.
  baUpdateNodes(in, 2.0f, nullptr, nullptr);
  ASSERT_EQ(gRec.texts.size(), 1u);
  const std::string& text = gRec.texts[0];
  // The two handles come first in the text, so it is the tail of the 300-character argument that
  // is cut, with one byte of the 256 left for the terminator.
  EXPECT_EQ(text.size(), 255u) << "cut to what 256 bytes hold";
  unsigned a = 0, b = 0;
  // The handles are written as eight hexadecimal digits each, the instance and then the node. This
  // can name them only while both lie at addresses that fit in 32 bits.
  ASSERT_EQ(sscanf(text.c_str(), "%08x %08x", &a, &b), 2);
  EXPECT_EQ((uintptr_t)a, (uintptr_t)in) << "the handle round-trips";
  EXPECT_EQ((uintptr_t)b, (uintptr_t)in->rootNodeInstance);
  bkDeleteEvent("footstep");
}

int gCallbacks = 0;
int CountCall(EBQueueCallbackReason, _TBActorInstance*, _TBActorAnimSegment*, void*) { return ++gCallbacks, 0; }

TEST_F(Anim, MoreThanEightDeferredCallbacksInAnUpdateAreDropped) {
  // A segment from 0 to 0 has no frames to play, so one update can run through many entries and
  // raise more call-backs than are kept.
  _TBActor* actor = Load(Track({{0, 0}}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor, 12);
  for (int i = 0; i < 12; ++i) ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, 0, CountCall, nullptr, 1), 1);
  gCallbacks = 0;
  baUpdateNodes(in, 100.0f, nullptr, nullptr);
  EXPECT_EQ(gCallbacks, 8);
}

// --- The per-node update, as a table of entry, step and result ---

struct UpdateCase {
  const char* name;
  int start, end;       // the segment's frames
  int frame;            // the entry's frame in 1/1024 frames
  unsigned flags;       // entry flags
  unsigned instFlags;   // instance flags
  int repeat;
  // A negative value stands for playing backward: the entry is queued with a rate of -1024 and the
  // update gets the magnitude, since time itself runs forward.
  float step;           // sixtieths, at one frame per sixtieth
  int wantFrame;
  std::vector<int> wantReasons;
};

TEST_F(Anim, PerNodeUpdate) {
  // The expected frames follow from the step and the segment's 40 frames. Looping forward, 39 + 3
  // = 42 and 42 - 40 = 2; looping backward, 1 - 3 = -2 and -2 + 40 = 38. Without the loop flag, 42
  // is held at 40. Snapping rounds to the nearest whole frame, so 10.6 gives 11 and 10.4 gives 10.
  const UpdateCase cases[] = {
      {"a loop wraps from 39 by 3 to 2", 0, 40, 39 * 1024, BANIMQUEUEFLAG_LOOP, 0, 1, 3.0f, 2 * 1024,
       {BANIMQUEUEREASON_STARTED, BANIMQUEUEREASON_LOOPED}},
      {"snap 10.6 to 11", 0, 40, 10 * 1024, 0, BACTORINSTFLAG_SNAPFRAMES, 1, 0.6f, 11 * 1024, {BANIMQUEUEREASON_STARTED}},
      {"snap 10.4 to 10", 0, 40, 10 * 1024, 0, BACTORINSTFLAG_SNAPFRAMES, 1, 0.4f, 10 * 1024, {BANIMQUEUEREASON_STARTED}},
      {"a step of 0 does nothing", 0, 40, 7 * 1024, 0, 0, 1, 0.0f, 7 * 1024, {BANIMQUEUEREASON_STARTED}},
      {"a single play parks at its end", 0, 40, 39 * 1024, 0, 0, 1, 3.0f, 40 * 1024,
       {BANIMQUEUEREASON_STARTED, BANIMQUEUEREASON_ENTRYCOMPLETE}},
      {"backward from 1 by 3 to 38", 0, 40, 1 * 1024, BANIMQUEUEFLAG_LOOP, 0, 1, -3.0f, 38 * 1024,
       {BANIMQUEUEREASON_STARTED, BANIMQUEUEREASON_LOOPED}},
  };
  for (const UpdateCase& c : cases) {
    _TBActor* actor = Load(Track({{c.start, c.end}}));
    ASSERT_NE(actor, nullptr);
    gRec = {};
    _TBActorInstance* in = Instance(actor, 4, 0);
    // The flags are set on the finished instance and added to those it already has, so its own
    // start-up flags stay in force.
    in->flags |= (u16)c.instFlags;
    const int rate = c.step < 0 ? -1024 : 1024;
    ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], rate, c.frame, c.flags, Record, nullptr, c.repeat), 1);
    baUpdateNodes(in, fabsf(c.step), nullptr, nullptr);
    EXPECT_EQ(in->animQueue[0].frame1, c.wantFrame) << c.name;
    // The start is reported even for a step of 0, so it belongs to the entry's first update and
    // not to its first movement.
    EXPECT_EQ(gRec.reasons, c.wantReasons) << c.name;
  }
}

TEST_F(Anim, ACompletedEntryHandsItsLeftoverTimeToTheNext) {
  _TBActor* actor = Load(Track({{0, 40}, {100, 140}}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  // Starting at 37 leaves three frames, so of the four sixtieths in the update three finish this
  // entry and one is left for the next.
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, 37 * 1024, 0, nullptr, nullptr, 1), 1);
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[1], 1024, -1, 0, nullptr, nullptr, 1), 1);
  EXPECT_EQ(baUpdateNodes(in, 4.0f, nullptr, nullptr), 2) << "two entries in one update";
  EXPECT_EQ(in->currentQueue, 1);
  EXPECT_EQ(in->animQueue[1].frame1, 101 * 1024) << "a quarter of the time left: one frame";
  // Position x equals the frame number, so 101 shows that the pose is the second entry's after its
  // share of the time, and not the first entry's end at 40.
  EXPECT_NEAR(in->rootNodeInstance->animState.position[0], 101.0f, 1e-2f) << "posed once, from the next entry";
}

TEST_F(Anim, ABlendStateEntryTurnsNormalInItsNinthUpdate) {
  _TBActor* actor = Load(Track({{0, 400}}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  baFlushAnimQueue(in, 0);
  // The blend grows by 0.125 an update, and 8 * 0.125 is exactly 1, also in floating point. The
  // type still reads BLENDSTATE after the eighth update, because the change is made at the start
  // of the next one.
  ASSERT_EQ(baQueueAnim(in, BANIMTYPE_BLENDSTATE, actor->animSegments[0], 1024, -1, 0.125f, 0, nullptr, nullptr, 1), 1);
  for (int i = 0; i < 8; ++i) baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(in->animQueue[0].type, BANIMTYPE_BLENDSTATE);
  EXPECT_FLOAT_EQ(in->animQueue[0].t, 1.0f);
  const int frame = in->animQueue[0].frame1;
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(in->animQueue[0].type, BANIMTYPE_NORMAL);
  EXPECT_EQ(in->animQueue[0].frame1, frame + 1024) << "all of the ninth update's time advances the frame";
}

TEST_F(Anim, RandomPicksWithoutRepeatAlternateTheGroup) {
  _TBActor* actor = Load(Track({{0, 10}, {20, 30}}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  // The group has two segments, so a pick that may not repeat the last one has a single choice,
  // and the test is certain although the picks are random.
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1,
                              BANIMQUEUEFLAG_LOOP | BANIMQUEUEFLAG_RANDOM | BANIMQUEUEFLAG_NOREPEAT, nullptr, nullptr, 1),
            1);
  _TBActorAnimSegment* last = actor->animSegments[0];
  for (int wrap = 0; wrap < 6; ++wrap) {
    // Eleven frames on a segment of ten wrap exactly once per update: what is carried over grows
    // by one each time and is only 6 after the last, far from a second wrap.
    baUpdateNodes(in, 11.0f, nullptr, nullptr);
    EXPECT_NE(in->animQueue[0].animSeg1, last) << wrap;
    last = in->animQueue[0].animSeg1;
  }
}

TEST_F(Anim, ARepeatingEntryFiresOnlyUpToTheEndInItsWrappingUpdate) {
  std::vector<ActorEventDesc> events = {ListEvent(1), ListEvent(9), ListEvent(10)};
  _TBActor* actor = Load(Track({{0, 10}}, events));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  // The entry repeats by its count of 2 and not by the loop flag. A looping entry fires the events
  // past the wrap in the same update, as in the test of the 41 events; this one stops at the
  // segment's end.
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, 8 * 1024, 0, nullptr, nullptr, 2), 1);
  baUpdateNodes(in, 4.0f, nullptr, nullptr);  // 8 to 12: wraps to 1
  EXPECT_EQ(gRec.eventFrames, (std::vector<int>{9, 10})) << "not the 1 it wrapped to";
  gRec = {};
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_TRUE(std::find(gRec.eventFrames.begin(), gRec.eventFrames.end(), 1) == gRec.eventFrames.end());
}

TEST_F(Anim, AnInvisibleSkippingInstanceAdvancesAndFiresButPosesNothing) {
  _TBActor* actor = Load(Track({{0, 40}}, {ListEvent(3)}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  in->flags |= BACTORINSTFLAG_SKIPINVISIBLE;
  // Both are needed for the case: the flag allows skipping, and the cleared visibility makes it
  // happen.
  in->bbVisible = 0;
  const float before = in->rootNodeInstance->animState.position[0];
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, 0, nullptr, nullptr, 1), 1);
  baUpdateNodes(in, 5.0f, nullptr, nullptr);
  EXPECT_EQ(in->animQueue[0].frame1, 5 * 1024);
  EXPECT_EQ(gRec.eventFrames, std::vector<int>{3});
  // A posed root would stand at x = 5 after five frames, so the old position shows that only the
  // pose was left out.
  EXPECT_EQ(in->rootNodeInstance->animState.position[0], before);
}

TEST_F(Anim, RootMotionComesFromTheMotionBone) {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  d.nodes.push_back(Node("motion", 0));
  d.nodes.push_back(Node("hips", 1));
  ActorSegmentDesc s;
  s.name = "walk";
  s.endFrame = 20;
  ActorAnim root, motion, hips;
  // The motion bone travels 40 units along z in 20 frames, two a frame. The hips have a single
  // key, so movement along z can come only from the bone above them.
  motion.position = {Key(0, 0, 0, 0), Key(20, 0, 0, 40)};
  hips.position = {Key(0, 0, 1, 0)};
  s.anims = {root, motion, hips};
  d.segments = {s};
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  ASSERT_EQ(baQueueAnimNormal(in, actor->animSegments[0], 1024, -1, BANIMQUEUEFLAG_LOOP, nullptr, nullptr, 1), 1);
  float motionVec[4], motionQuat[4];
  baUpdateNodes(in, 5.0f, motionVec, motionQuat);
  EXPECT_NEAR(motionVec[2], 10.0f, 1e-2f) << "a quarter of the walk";
  EXPECT_TRUE(in->flags & BACTORINSTFLAG_MOTIONVECTOR);
  // Passing no output clears the flag but leaves the vector as it was, so a reader must look at
  // the flag before trusting the vector.
  baUpdateNodes(in, 5.0f, nullptr, nullptr);
  EXPECT_FALSE(in->flags & BACTORINSTFLAG_MOTIONVECTOR);
  EXPECT_NEAR(in->motionVector[2], 10.0f, 1e-2f) << "kept from the last update that asked";
  // The motion track moves the object, not the skeleton below the bone.
  baPrepActorInstance(in, 1);
  // Index 2 is the hips. At frame 10 the motion track stands at z = 20, and none of it may show
  // here, or an object moved by the motion vector would travel twice.
  EXPECT_NEAR(in->rootNodeInstance[2].nodeToLocalWorld[3][2], 0.0f, 1e-4f);
}

// --- Node operations ---

TEST_F(Anim, LockedNodesAreLeftUnlessTheInstanceOverridesOrTheFrameIsForced) {
  ActorDesc d = Track({{0, 40}});
  d.nodes[0].flags = BACTORNODEFLAG_LOCKED;
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  struct Case {
    const char* name;
    bool override, forced;
    float want;
  } cases[] = {{"locked", false, false, 0.0f}, {"overridden", true, false, 20.0f}, {"forced", false, true, 20.0f}};
  for (const Case& c : cases) {
    _TBActorInstance* in = Instance(actor);
    // The position is zeroed so that a pose left from creating the instance cannot pass for the
    // result; 20 can then come only from the call under test.
    in->rootNodeInstance->animState.position[0] = 0.0f;
    if (c.override) in->flags |= BACTORINSTFLAG_OVERRIDELOCKS;
    if (c.forced)
      baForceNodeInstanceFrame(in, actor, 20 * 1024);
    else
      baSetActorInstanceFrame(in, actor, 20 * 1024);
    EXPECT_NEAR(in->rootNodeInstance->animState.position[0], c.want, 1e-2f) << c.name;
  }
  _TBActorInstance* in = Instance(actor);
  baSetAnimSegmentFrame(in, actor->animSegments[0], 0.5f);
  // Half of the 40 frames is 20, in 1/1024 frames.
  EXPECT_EQ(in->targetFrame, 20 * 1024);
}

TEST_F(Anim, LookAtAlongTheReferenceDirectionGivesTheIdentity) {
  _TBActor* actor = Load(Track({{0, 10}}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  baPrepActorInstance(in, 1);
  _TBActorNodeInstance* node = in->rootNodeInstance;
  // The node is first turned about z, so that the identity at the end must have been produced by
  // the call and was not there before.
  bmVanillaQuatZRotation(node->animState.orientation, 1.0f);
  // The target lies straight ahead of the node along z, the same direction as the reference
  // vector, so no turn is needed to face it.
  float focus[4] = {node->animState.position[0], node->animState.position[1], 50.0f, 1.0f};
  float ref[4] = {0, 0, 1, 0};
  baNodeLookAtUnconstrained(in, node, focus, ref, 1.0f, 1.0f, 1);
  const float identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(node->animState.orientation[k], identity[k], 1e-3f) << k;
  EXPECT_TRUE(node->flags & 0x80);
}

TEST_F(Anim, ExtrasLiveInTheReferenceMatrix) {
  _TBActor* actor = Load(Track({{0, 10}}));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = Instance(actor);
  _TBActorNodeInstance* n = in->rootNodeInstance;
  const float pos[4] = {1, 2, 3, 1}, scale[4] = {2, 2, 2, 1};
  baSetAdditionalNodePosition(n, pos, in);
  EXPECT_FALSE(in->flags & BACTORINSTFLAG_PLAIN) << "the full preparation from now on";
  baSetActorNodeScale(n, scale, in);
  // Setting the scale writes the whole matrix, while setting the position touches only its last
  // row. A caller who wants both must set the scale first.
  EXPECT_EQ(n->referenceMatrix[3][0], 0.0f) << "the scale discards the position";
  // The instance may be left out, and the matrix is still written.
  baSetAdditionalNodePosition(n, pos, nullptr);
  EXPECT_EQ(n->referenceMatrix[0][0], 2.0f) << "a later position keeps the scale";
  EXPECT_EQ(n->referenceMatrix[3][1], 2.0f);
  EXPECT_EQ(baCountMorphTargets(in, nullptr), 0) << "no morph data";
}

// --- Retargeting and extras ---

TEST_F(Anim, RetargetingLocksMissingNodesAndKeepsOwnPositionsForSingleKeys) {
  // The instance's own actor has a tail that the source lacks, and the source's root has a single
  // key against the arm's two. Each node thus shows a different rule.
  ActorDesc own;
  own.nodes.push_back(Node("root", -1));
  own.nodes.push_back(Node("arm", 0));
  own.nodes.push_back(Node("tail", 0));
  ActorSegmentDesc os;
  os.name = "rest";
  ActorAnim r, a, t;
  r.position = {Key(0, 1, 1, 1)};
  a.position = {Key(0, 5, 0, 0)};
  t.position = {Key(0, 0, 7, 0)};
  os.anims = {r, a, t};
  own.segments = {os};
  ActorDesc src;
  src.nodes.push_back(Node("root", -1));
  src.nodes.push_back(Node("arm", 0));
  ActorSegmentDesc ss;
  ss.name = "dance";
  ss.endFrame = 10;
  ActorAnim sr, sa;
  sr.position = {Key(0, 9, 9, 9)};                        // one key: the instance's own stays
  sa.position = {Key(0, 3, 0, 0), Key(10, 4, 0, 0)};      // two keys: the source's
  ss.anims = {sr, sa};
  src.segments = {ss};
  _TBActor* mine = Load(own);
  _TBActor* source = Load(src);
  ASSERT_TRUE(mine && source);
  _TBActorInstance* in = Instance(mine);
  baRetargetActorAnimation(source, in);
  _TBActorNodeInstance* n = in->rootNodeInstance;
  // The source would put the root at 9. A single key counts as a fixed offset of the source's
  // skeleton, so the instance keeps its own 1.
  EXPECT_NEAR(n[0].animState.position[0], 1.0f, 1e-3f);
  EXPECT_NEAR(n[1].animState.position[0], 3.0f, 1e-3f);
  // No node of the source matches the tail, so it gets no animation index, and the lock keeps
  // poses from looking one up for it.
  EXPECT_EQ(n[2].animNode, -1);
  EXPECT_TRUE(n[2].flags & BNODEINSTFLAG_LOCKED);
  EXPECT_NEAR(n[2].animState.position[1], 7.0f, 1e-3f) << "its own rest pose";
  // The frame is set with the source actor, since that is where the segments now come from.
  baSetActorInstanceFrame(in, source, 10 * 1024);
  EXPECT_NEAR(n[1].animState.position[0], 4.0f, 1e-3f);
  EXPECT_NEAR(n[2].animState.position[1], 7.0f, 1e-3f) << "skipped by the pose";
}

TEST_F(Anim, StencilShadowsAndTheSpecularMatrix) {
  // A begin pass writes alpha only until its end pass.
  baBeginStencilShadow();
  EXPECT_NE(bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr), 0x10u) << "ignored while off";
  baEndStencilShadow(127, 0);
  baEnableStencilShadows();
  // Enabling twice and disabling once must leave shadows off: the state is a switch and not a
  // count, so calls need not be paired.
  baEnableStencilShadows();
  baDisableStencilShadows();
  EXPECT_EQ(bStencilShadowsOn, 0);
  baEnableStencilShadows();
  baBeginStencilShadow();
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr), 0x10u);
  baEndStencilShadow(127, 0);
  EXPECT_NE(bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr), 0x10u);
  // The switch is global, so it is turned off again for the tests that follow.
  baDisableStencilShadows();

  // The view at the origin looking along +z; the light behind the viewer.
  memcpy(bViewInfo.invRotMatrix, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(bViewInfo.worldToView, bIdentityMatrix, sizeof(TBMatrix));
  float lightDir[3] = {0, 0, -1};
  baSetEnvTextureMatrixForSpecular(lightDir, nullptr, 0.0f);
  // The normal points back at the viewer and along the light vector, the direction of the
  // strongest highlight, which must map to the centre of the texture at (0.5, 0.5). The last
  // component is 1 so that the matrix's offset is applied.
  float normal[4] = {0, 0, -1, 1};
  bmGCMatMultiplyVector(bEnvTextureMatrix, normal);
  EXPECT_NEAR(normal[0], 0.5f, 1e-5f);
  EXPECT_NEAR(normal[1], 0.5f, 1e-5f);
}

}  // namespace
