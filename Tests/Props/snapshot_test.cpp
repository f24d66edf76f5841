// The prop's snapshot records: the fade record and the graphic record written, read into a fresh prop
// and written again byte for byte; what a record's animation part replays; and malformed records, each
// refused with a logged error.
#include <string>
#include <vector>

#include "Game/UtilSaveStream.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "prop_support.h"

namespace {

using namespace proptest;

/// The bytes in hexadecimal, four to a group, so that a difference shows where it is.
std::string Hex(const std::vector<char>& bytes) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    snprintf(b, sizeof b, "%02x", (unsigned char)bytes[i]);
    out += b;
    if (i % 4 == 3) out += ' ';
  }
  return out;
}

class Snapshot : public PropTest {
 protected:
  /// The bytes the record writer leaves at the stream's cursor.
  template <class F>
  static std::vector<char> Write(F write) {
    std::vector<char> buffer(4096, 0);
    char* cursor = buffer.data();
    g_ppSaveDataPos = &cursor;
    write();
    g_ppSaveDataPos = nullptr;
    buffer.resize((size_t)(cursor - buffer.data()));
    return buffer;
  }
  /// Reads the bytes with the record's end set where they end; the reader's result.
  template <class F>
  static int Read(std::vector<char> bytes, F read) {
    bytes.push_back(0);  // one byte past the end that the reader must never need
    char* cursor = bytes.data();
    g_ppSaveDataPos = &cursor;
    g_pSaveDataRecordEnd = bytes.data() + bytes.size() - 1;
    const int result = read();
    g_pSaveDataRecordEnd = nullptr;
    g_ppSaveDataPos = nullptr;
    return result;
  }
  /// A prop with an animating actor of a three-entry queue holding two deferred requests.
  CPropBase* Dancer(const char* name) {
    CPropBase* prop = Prop<CPropBase>(name);
    StillAnimActor* actor = new ("File", 0, 0x1001) StillAnimActor(3);
    prop->actorResource = actor;
    actor->restartPos = 0.25f;
    actor->restartAnim = 0xAB;
    for (int i = 0; i < 3; ++i) actor->animQueueData[i] = _TFAnimationQueueData{};
    for (int i = 0; i < 2; ++i) {
      actor->animQueueData[i].baseAnimCRC = 0x100u + (unsigned)i;
      actor->animQueueData[i].animIndex = (short)i;
      actor->animQueueData[i].loopStyle = EFANIMLOOPSTYLE_SEGMENT;
      actor->animQueueData[i].playbackFlags = 0x80000000u;
      actor->animQueueData[i].playbackSpeed = 1.5f;
      actor->animQueueData[i].restartPos = 0.5f;
    }
    actor->currQueueLength = 2;
    return prop;
  }
  static CFAnimatingActorResource* Anim(CPropBase* prop) { return prop->AnimatingActor(); }
};

TEST_F(Snapshot, TheFadeRecordRoundTrips) {
  CPropBase* a = Prop<CPropBase>("a");
  a->m_pxFadeManager->Init(0.75f);
  a->m_pxFadeManager->FadeActorAlpha(0.25f, 2.0f);
  a->m_pxFadeManager->FadeCameraAlpha(1, 0.5f);
  a->m_pxFadeManager->Update();
  const std::vector<char> first = Write([&] { a->SaveFadeStatus(nullptr); });
  EXPECT_EQ(first.size(), 4u + 16u * 4u) << "the flag and sixteen words";
  CPropBase* b = Prop<CPropBase>("b");
  EXPECT_EQ(Read(first, [&] { return b->LoadFadeStatus(nullptr); }), 1);
  // Reading also advances the fader once; write the state as it was read to compare.
  CPropBase* c = Prop<CPropBase>("c");
  Read(first, [&] {
    char** cursor = g_ppSaveDataPos;
    *cursor += 4;
    return c->m_pxFadeManager->UserFunction2(nullptr);
  });
  EXPECT_EQ(Hex(Write([&] { c->SaveFadeStatus(nullptr); })), Hex(first));
  EXPECT_EQ(b->m_pxFadeManager->m_boInitialised, 1);
  // A prop whose fader never started writes the flag alone.
  EXPECT_EQ(Write([&] { Prop<CPropBase>("d")->SaveFadeStatus(nullptr); }).size(), 4u);
}

TEST_F(Snapshot, TheGraphicRecordRoundTripsWithItsQueue) {
  CFWorldNodeRoom* hall = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "hall");
  CPropBase* a = Dancer("a");
  Place(a, 10, -20, 300);
  a->ReattachNode(hall, nullptr);
  const std::vector<char> first = Write([&] { a->SaveGraphicStatus(nullptr); });
  // Place 8, orientation 6 (+2), flags, in simulation, room, restart pos and anim, queue present,
  // three 24-byte entries and the count.
  EXPECT_EQ(first.size(), 8u + 8u + 12u + 12u + 3u * 24u + 4u);
  CPropBase* b = Dancer("b");
  Anim(b)->currQueueLength = 0;
  EXPECT_EQ(Read(first, [&] { return b->LoadGraphicStatus(nullptr); }), 1);
  EXPECT_EQ(b->room, hall);
  EXPECT_EQ(b->transform->position[2], 300.0f);
  EXPECT_EQ(Anim(b)->currQueueLength, 2) << "without an instance the requests stay deferred";
  EXPECT_EQ(Anim(b)->restartAnim, 0xABu);
  EXPECT_EQ(Hex(Write([&] { b->SaveGraphicStatus(nullptr); })), Hex(first));
}

TEST_F(Snapshot, TheAnimationPartReplaysOnlyWhatItHolds) {
  // Field 9 of 0: nothing replayed, the queue left alone.
  CPropBase* a = Dancer("a");
  Anim(a)->currQueueLength = 0;
  const std::vector<char> empty = Write([&] { a->SaveGraphicStatus(nullptr); });
  EXPECT_EQ(empty.size(), 8u + 8u + 12u + 12u) << "no queue";
  CPropBase* b = Dancer("b");
  EXPECT_EQ(Read(empty, [&] { return b->LoadGraphicStatus(nullptr); }), 1);
  EXPECT_EQ(Anim(b)->currQueueLength, 2) << "untouched";
  EXPECT_EQ(Anim(b)->animQueueData[0].baseAnimCRC, 0x100u);

  // A playing one-frame segment is captured as an empty entry; a longer one by its type.
  CPropBase* c = Dancer("c");
  StillAnimActor* actor = static_cast<StillAnimActor*>(c->actorResource);
  actor->Arrive(4);
  _TBActorAnimSegment still, walk;
  memset(&still, 0, sizeof still);
  memset(&walk, 0, sizeof walk);
  still.crc = 0x51, still.typeCrc = 0x5100, still.startFrame = still.endFrame = 2048, still.ticksPerFrame = 1024;
  walk.crc = 0x57, walk.typeCrc = 0x5700, walk.typeIndex = 3, walk.startFrame = 0, walk.endFrame = 4096;
  walk.ticksPerFrame = 1024;
  actor->queue[1] = _TBQueuedAnim{};
  actor->queue[1].active = 1, actor->queue[1].animSeg1 = &still, actor->queue[1].flags = 0x10;
  actor->queue[2].active = 1, actor->queue[2].animSeg1 = &walk, actor->queue[2].frame1 = 1024;
  actor->queue[2].deltaFrame1 = 1024, actor->queue[2].flags = 0x01;
  actor->instance.currentQueue = 1;
  const std::vector<char> captured = Write([&] { c->SaveGraphicStatus(nullptr); });
  EXPECT_EQ(actor->animQueueData[0].baseAnimCRC, 0u) << "a one-frame segment: an empty entry";
  EXPECT_EQ(actor->animQueueData[0].loopStyle, EFANIMLOOPSTYLE_TYPE);
  EXPECT_EQ(actor->animQueueData[1].baseAnimCRC, 0x5700u);
  EXPECT_EQ(actor->animQueueData[1].animIndex, 3);
  EXPECT_FLOAT_EQ(actor->animQueueData[1].restartPos, 0.25f);
  EXPECT_EQ(actor->animQueueData[1].loopStyle, EFANIMLOOPSTYLE_SEGMENT);
  EXPECT_FLOAT_EQ(actor->animQueueData[1].playbackSpeed, 1.0f);
  EXPECT_EQ(captured[captured.size() - 1], 2) << "two entries captured";
}

TEST_F(Snapshot, ACaptureNeverWritesPastTheActorsQueue) {
  CPropBase* a = Dancer("a");
  StillAnimActor* actor = static_cast<StillAnimActor*>(a->actorResource);
  actor->Arrive(8);  // the instance's queue is longer than the actor's three entries
  _TBActorAnimSegment walk;
  memset(&walk, 0, sizeof walk);
  walk.crc = 0x57, walk.typeCrc = 0x5700, walk.endFrame = 4096, walk.ticksPerFrame = 1024;
  for (int i = 0; i < 8; ++i) actor->queue[i].active = 1, actor->queue[i].animSeg1 = &walk;
  const std::vector<char> record = Write([&] { a->SaveGraphicStatus(nullptr); });
  EXPECT_EQ(record.size(), 8u + 8u + 12u + 12u + 3u * 24u + 4u);
  EXPECT_EQ(record.back(), 3) << "at most the actor's length";
}

TEST_F(Snapshot, ARoomTheLevelLacksGivesNoRoomAndStillTeleports) {
  CFWorldNodeRoom* hall = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "hall");
  CPropBase* a = Prop<CPropBase>("a");
  Place(a, 5, 6, 7);
  a->ReattachNode(hall, nullptr);
  std::vector<char> record = Write([&] { a->SaveGraphicStatus(nullptr); });
  record[24] = record[25] = record[26] = record[27] = 0x5A;  // field 5: a room CRC the level lacks
  CPropBase* b = Prop<CPropBase>("b");
  EXPECT_EQ(Read(record, [&] { return b->LoadGraphicStatus(nullptr); }), 1);
  EXPECT_EQ(b->transform->position[0], 5.0f) << "teleported";
  EXPECT_NE(b->room, hall);
}

TEST_F(Snapshot, MalformedRecordsAreRefusedWithALoggedError) {
  CPropBase* dancer = Dancer("source");
  const std::vector<char> graphic = Write([&] { dancer->SaveGraphicStatus(nullptr); });
  CPropBase* faded = Prop<CPropBase>("faded");
  faded->m_pxFadeManager->Init(1.0f);
  const std::vector<char> fade = Write([&] { faded->SaveFadeStatus(nullptr); });
  const size_t countAt = graphic.size() - 4;
  auto withCount = [&](int count) {
    std::vector<char> r = graphic;
    r[countAt] = (char)(count >> 24), r[countAt + 1] = (char)(count >> 16), r[countAt + 2] = (char)(count >> 8);
    r[countAt + 3] = (char)count;
    return r;
  };
  auto cut = [](std::vector<char> r, size_t n) {
    r.resize(n);
    return r;
  };
  const struct Row {
    const char* what;
    bool graphicRecord;
    std::vector<char> bytes;
    int result;
    const char* log;
  } rows[] = {
      {"graphic: no place", true, cut(graphic, 10), 0, "cut short at its place"},
      {"graphic: no flags", true, cut(graphic, 20), 0, "cut short at its flags"},
      {"graphic: no animation", true, cut(graphic, 32), 0, "cut short at its animation"},
      {"graphic: half a queue", true, cut(graphic, 60), 0, "cut short at its animation queue"},
      {"graphic: a count beyond the actor's queue", true, withCount(4), 1, "queues 4 animations, its actor holds 3"},
      {"graphic: a negative count", true, withCount(-1), 1, "queues -1 animations"},
      {"fade: empty", false, {}, 0, "cut short at its fade flag"},
      {"fade: a fader cut short", false, cut(fade, 40), 0, "cut short at its fader"},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    char name[24];
    snprintf(name, sizeof name, "reader%d", n++);
    CPropBase* reader = Dancer(name);
    const int before = Anim(reader)->currQueueLength;
    testing::internal::CaptureStderr();
    const int result = Read(r.bytes, [&] {
      return r.graphicRecord ? reader->LoadGraphicStatus(nullptr) : reader->LoadFadeStatus(nullptr);
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, r.result);
    EXPECT_NE(log.find(r.log), std::string::npos) << log;
    if (r.result == 1) EXPECT_EQ(Anim(reader)->currQueueLength, 0) << "nothing replayed, nothing queued";
    else EXPECT_EQ(Anim(reader)->currQueueLength, before);
  }
}

}  // namespace
