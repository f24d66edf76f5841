// Named events: creation and reference counts, trapping order, raising by any case, deleting clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "bKernel/event.h"
#include "bKernel/heap.h"
#include "qftest.h"

namespace {

// Exercises named events from creation through trapping and raising to deletion, judging them by
// return values, by the global ring of events and by the calls that Record logs in gCalls. One 4
// MB heap serves the whole run, while the Events fixture starts and stops the event system around
// each of its tests. It also compares the free heap space before and after, so a test must drop
// every event reference it takes. A client's context is a short string, which is how the log tells
// the clients apart.
class HeapEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qftest::StartHeap(4 * 1024 * 1024);
    ASSERT_NE(bHeap.heapSize, 0);
  }
  void TearDown() override { bShutdownHeap(); }
};

// Initialising this variable is what registers the environment, before main runs the tests.
// GoogleTest takes ownership of the object and deletes it, so nothing here may.
const ::testing::Environment* const kHeapEnvironment = ::testing::AddGlobalTestEnvironment(new HeapEnvironment);

struct Call {
  std::string client;
  std::string eventName;
  const char* parmString;
  void* data;
  int insideCallback;
};

std::vector<Call> gCalls;

// The context and the event name are turned into strings, so neither may be null when this is
// called. The parameter string and the data are kept as bare pointers, which lets a test check for
// null or for the very same pointer, but they must still be valid when the test reads them.
void Record(const char* eventName, const char* parmString, void* data, void* context) {
  gCalls.push_back({(const char*)context, eventName, parmString, data, bInsideEventCallback});
}

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    // Measured before the event system starts, so that anything its start takes from the heap must
    // also be given back by its shutdown.
    freeAtStart = bkHeapFreeSpace();
    bInitEvents();
  }
  void TearDown() override {
    bShutdownEvents();
    // Each test deletes what it created, so everything is back in the heap.
    EXPECT_EQ(bkHeapFreeSpace(), freeAtStart) << "events or clients left allocated";
  }
  static int EventCount() {
    int n = 0;
    // The global events object is the head of the ring and not an event itself. The walk ends on
    // coming back to it, and an empty ring gives 0. An event with several references counts once.
    for (_TBEvent* e = events.next; e != &events; e = e->next) ++n;
    return n;
  }
  static _TBEvent* Find(const char* name) { return bFindEvent(bkStringLwrCRC(name, 0)); }
  int freeAtStart = 0;
};

TEST_F(Events, RaisingByEitherCaseReachesTheSameCallbacksWithTheNameAsWritten) {
  ASSERT_EQ(bkCreateEvent("_Reset"), 1);
  ASSERT_NE(bkTrapEventCallback("_RESET", Record, (void*)"game"), nullptr);
  EXPECT_EQ(bkGenerateEvent("_reset", "1", nullptr, 1), 1);
  EXPECT_EQ(bkGenerateEvent("_RESET", "0", nullptr, 1), 1);
  ASSERT_EQ(gCalls.size(), 2u);
  // The callback receives the raiser's spelling, not the one the event was created with, so a
  // callback that compares names has to allow for case.
  EXPECT_EQ(gCalls[0].eventName, "_reset");
  EXPECT_STREQ(gCalls[0].parmString, "1");
  EXPECT_EQ(gCalls[1].eventName, "_RESET");
  EXPECT_STREQ(Find("_RESET")->name, "_Reset") << "the event keeps the name it was created with";
  bkDeleteEvent("_Reset");
}

TEST_F(Events, CallbacksRunInTrappingOrderWithTheirOwnContextAndSharedArguments) {
  bkCreateEvent("PAKLOADED");
  bkTrapEventCallback("PAKLOADED", Record, (void*)"first");
  bkTrapEventCallback("PAKLOADED", Record, (void*)"second");
  bkTrapEventCallback("PAKLOADED", Record, (void*)"third");
  unsigned int words[2] = {0, 0x1234};
  const char* parm = "level.gcp";
  EXPECT_EQ(bkGenerateEvent("PAKLOADED", parm, words, 1), 1);
  ASSERT_EQ(gCalls.size(), 3u);
  const char* order[] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gCalls[i].client, order[i]);
    EXPECT_EQ(gCalls[i].parmString, parm) << "the raiser's pointer itself";
    EXPECT_EQ(gCalls[i].data, (void*)words);
  }
  bkDeleteEvent("PAKLOADED");
}

TEST_F(Events, NullParameterStringAndDataReachTheCallbacksAsNull) {
  bkCreateEvent("_WaveDMA");
  bkTrapEventCallback("_WaveDMA", Record, (void*)"snd");
  EXPECT_EQ(bkGenerateEvent("_WaveDMA", nullptr, nullptr, 0), 1);
  ASSERT_EQ(gCalls.size(), 1u);
  // Null is not replaced by an empty string, so a callback must test the pointer before reading
  // it.
  EXPECT_EQ(gCalls[0].parmString, nullptr);
  EXPECT_EQ(gCalls[0].data, nullptr);
  bkDeleteEvent("_WaveDMA");
}

TEST_F(Events, RaiseResultTellsAnUncreatedEventFromOneWithoutClients) {
  EXPECT_EQ(bkGenerateEvent("_Nobody", "x", nullptr, 1), 0);
  EXPECT_EQ(bkTrapEventCallback("_Nobody", Record, nullptr), nullptr) << "trapping needs the event first";
  bkCreateEvent("_PadChange");
  // The result 1 says that the event exists, not that anyone was called.
  EXPECT_EQ(bkGenerateEvent("_PadChange", "0 1", nullptr, 1), 1);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(bEventHasClients(Find("_PadChange")));
  bkDeleteEvent("_PadChange");
}

TEST_F(Events, InsideCallbackFlagIsSetOnlyWhileACallbackRuns) {
  bkCreateEvent("_DiskError");
  bkTrapEventCallback("_DiskError", Record, (void*)"disc");
  EXPECT_EQ(bInsideEventCallback, 0);
  bkGenerateEvent("_DiskError", "\x02", nullptr, 1);
  ASSERT_EQ(gCalls.size(), 1u);
  // Record copied the flag while it was running, so this is its value during the call; the checks
  // around it read the global directly.
  EXPECT_EQ(gCalls[0].insideCallback, 1);
  EXPECT_EQ(bInsideEventCallback, 0);
  bkDeleteEvent("_DiskError");
}

TEST_F(Events, CreatingTwiceNeedsTwoDeletionsAndTheLastFreesTheClients) {
  bkCreateEvent("_Reset");
  // Both spellings have the same lower-case CRC, so this adds a reference to the existing event
  // and makes no second one.
  bkCreateEvent("_reset");
  EXPECT_EQ(EventCount(), 1);
  EXPECT_EQ(Find("_Reset")->refCount, 2);
  bkTrapEventCallback("_Reset", Record, (void*)"a");
  bkTrapEventCallback("_Reset", Record, (void*)"b");

  bkDeleteEvent("_RESET");
  ASSERT_NE(Find("_Reset"), nullptr);
  EXPECT_EQ(Find("_Reset")->refCount, 1);
  EXPECT_EQ(bkGenerateEvent("_Reset", "0", nullptr, 1), 1);
  EXPECT_EQ(gCalls.size(), 2u) << "the clients survive the first deletion";

  bkDeleteEvent("_Reset");
  EXPECT_EQ(Find("_Reset"), nullptr);
  EXPECT_EQ(bkGenerateEvent("_Reset", "0", nullptr, 1), 0);
  // TearDown checks that the event and both clients went back to the heap.
}

TEST_F(Events, DeletingAllDropsOneReferenceOfEachEvent) {
  bkCreateEvent("_PadChange");
  bkCreateEvent("_MemCardChange");
  bkCreateEvent("_MemCardChange");
  bkCreateEvent("_HeadphoneChange");
  bkTrapEventCallback("_PadChange", Record, (void*)"pad");
  // The counts go from 1, 2 and 1 to 0, 1 and 0. Only _MemCardChange is left, which makes it the
  // first in the ring, and it needs one more deletion.
  bkDeleteEvent(nullptr);
  ASSERT_EQ(EventCount(), 1);
  EXPECT_STREQ(events.next->name, "_MemCardChange");
  EXPECT_EQ(events.next->refCount, 1);
  bkDeleteEvent("_MemCardChange");
}

TEST_F(Events, ListIsInCreationOrderAndFindsByLowerCaseCRC) {
  bkCreateEvent("A");
  bkCreateEvent("B");
  bkCreateEvent("C");
  const char* names[] = {"A", "B", "C"};
  int i = 0;
  for (_TBEvent* e = events.next; e != &events; e = e->next, ++i) {
    EXPECT_STREQ(e->name, names[i]);
    EXPECT_EQ(e->crc, bkStringLwrCRC(names[i], 0));
    EXPECT_EQ(e->noofQueues, 0);
  }
  EXPECT_EQ(i, 3);
  EXPECT_EQ(bFindEvent(bkStringLwrCRC("b", 0)), events.next->next);
  EXPECT_EQ(bFindEvent(bkStringLwrCRC("D", 0)), nullptr);
  // Each of the three events has a single reference, so here one sweep empties the ring.
  bkDeleteEvent(nullptr);
  EXPECT_EQ(EventCount(), 0);
}

TEST_F(Events, LongNamesAreCutTo31CharactersButMatchInFull) {
  std::string longName = "__AudioStream_with_a_rather_long_name_0001";
  std::string other = "__AudioStream_with_a_rather_long_name_0002";
  bkCreateEvent(longName.c_str());
  // Both names are 42 characters long and differ only in the last one, so their stored names would
  // be identical. The stored name therefore cannot identify a long event; the CRC of the full name
  // does.
  EXPECT_EQ(std::string(Find(longName.c_str())->name), longName.substr(0, 31));
  EXPECT_EQ(Find(other.c_str()), nullptr) << "the CRC is of the whole name";
  bkDeleteEvent(longName.c_str());
}

TEST_F(Events, DeletingOneClientLeavesTheOthersInOrder) {
  bkCreateEvent("_MemCardChange");
  bkTrapEventCallback("_MemCardChange", Record, (void*)"a");
  _TBEventClient* b = bkTrapEventCallback("_MemCardChange", Record, (void*)"b");
  bkTrapEventCallback("_MemCardChange", Record, (void*)"c");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type, EBEVENTCLIENTTYPE_CALLBACK);
  EXPECT_EQ(b->event, Find("_MemCardChange"));
  // The client taken out is the middle one, so both of its neighbours have to be linked to each
  // other. The pointer must not be used after this.
  bkDeleteEventClient(b);
  bkGenerateEvent("_MemCardChange", "1 1", nullptr, 1);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].client, "a");
  EXPECT_EQ(gCalls[1].client, "c");
  bkDeleteEvent("_MemCardChange");
}

TEST_F(Events, DeletingTrapsKeepsTheEventWithAnEmptyRing) {
  bkCreateEvent("_DiskError");
  bkTrapEventCallback("_DiskError", Record, (void*)"a");
  bkTrapEventCallback("_DiskError", Record, (void*)"b");
  bkDeleteEventTraps("_DISKERROR");
  _TBEvent* e = Find("_DiskError");
  ASSERT_NE(e, nullptr);
  // In an empty ring the head points to itself in both directions. Checking both finds a stale
  // prev that a forward walk would not notice.
  EXPECT_EQ(e->clients.next, &e->clients);
  EXPECT_EQ(e->clients.prev, &e->clients);
  EXPECT_EQ(bkGenerateEvent("_DiskError", "\x01", nullptr, 1), 1);
  EXPECT_TRUE(gCalls.empty());
  // Deleting traps or events under an unknown name changes nothing, and the event that does exist
  // stays.
  bkDeleteEventTraps("_NoSuchEvent");
  bkDeleteEvent("_NoSuchEvent");
  EXPECT_EQ(EventCount(), 1);
  bkDeleteEvent("_DiskError");
}

TEST_F(Events, OutOfMemoryRefusesAndLeavesTheListsUnchanged) {
  bkCreateEvent("_Reset");
  // Blocks of 16 bytes are taken until the heap refuses one, so that no room remains for an event
  // or a client. They are kept here to be handed back before the fixture compares the free space.
  std::vector<void*> hog;
  while (void* p = bkHeapAlloc(16, "hog", 0, 0x2001)) hog.push_back(p);
  EXPECT_EQ(bkCreateEvent("_PadChange"), 0);
  EXPECT_EQ(EventCount(), 1);
  EXPECT_EQ(bkCreateEvent("_RESET"), 1) << "another reference needs no memory";
  EXPECT_EQ(bkTrapEventCallback("_Reset", Record, nullptr), nullptr);
  EXPECT_FALSE(bEventHasClients(Find("_Reset")));
  for (void* p : hog) bkHeapFree(p);
  // The event holds two references, one from each successful creation, and so needs two deletions.
  // The refused trap left no client behind.
  bkDeleteEvent("_Reset");
  bkDeleteEvent("_Reset");
}

// --- Work from inside a callback ---

void RaiseOther(const char*, const char*, void*, void*) {
  // This runs while _Outer is still being raised. The event made here is not deleted by the
  // callback; the test's final sweep removes it along with _Outer, as each has one reference.
  bkCreateEvent("_Inner");
  bkTrapEventCallback("_Inner", Record, (void*)"inner");
  bkGenerateEvent("_Inner", "nested", nullptr, 1);
  // The flag is cleared after each callback, not restored, so it reads 0 here.
  gCalls.push_back({"after", "", nullptr, nullptr, bInsideEventCallback});
}

TEST_F(Events, CallbackMayCreateTrapAndRaiseOtherEventsUnderTheHeldMutex) {
  bkCreateEvent("_Outer");
  bkTrapEventCallback("_Outer", RaiseOther, nullptr);
  EXPECT_EQ(bkGenerateEvent("_Outer", nullptr, nullptr, 1), 1);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].client, "inner");
  EXPECT_STREQ(gCalls[0].parmString, "nested");
  EXPECT_EQ(gCalls[0].insideCallback, 1);
  EXPECT_EQ(gCalls[1].insideCallback, 0);
  bkDeleteEvent(nullptr);
}

// A callback is given its context but not its client, so the test leaves the client here before
// raising. It is cleared after the deletion, as the pointer is then dead.
_TBEventClient* gSelf = nullptr;

void DeleteSelf(const char* eventName, const char* parmString, void* data, void* context) {
  Record(eventName, parmString, data, context);
  bkDeleteEventClient(gSelf);
  gSelf = nullptr;
}

TEST_F(Events, CallbackMayDeleteItsOwnClient) {
  bkCreateEvent("_Once");
  bkTrapEventCallback("_Once", Record, (void*)"before");
  gSelf = bkTrapEventCallback("_Once", DeleteSelf, (void*)"self");
  bkTrapEventCallback("_Once", Record, (void*)"after");
  // The first raise must still reach "after", although the client before it vanished during its
  // own call. It logs three calls and the second raise two, which makes the five names expected
  // below.
  bkGenerateEvent("_Once", nullptr, nullptr, 1);
  bkGenerateEvent("_Once", nullptr, nullptr, 1);
  std::vector<std::string> clients;
  for (const Call& c : gCalls) clients.push_back(c.client);
  EXPECT_EQ(clients, (std::vector<std::string>{"before", "self", "after", "before", "after"}));
  bkDeleteEvent("_Once");
}

// This uses no fixture, because the Events fixture would have the system running during the test.
TEST(EventsStopped, CallsOutsideTheEventSystemsLifetimeChangeNothing) {
  // After shutdown (a module shutting down late) nothing is found, made or raised.
  bInitEvents();
  bShutdownEvents();
  EXPECT_EQ(bkCreateEvent("_Late"), 0);
  EXPECT_EQ(bkTrapEventCallback("_Late", Record, nullptr), nullptr);
  EXPECT_EQ(bkGenerateEvent("_Late", nullptr, nullptr, 1), 0);
  EXPECT_EQ(bFindEvent(bkStringLwrCRC("_Late", 0)), nullptr);
  // These calls return nothing, so the test can only show that they come back; that includes a
  // second shutdown with no start in between.
  bkDeleteEvent("_Late");
  bkDeleteEvent(nullptr);
  bkDeleteEventTraps("_Late");
  bShutdownEvents();
}

}  // namespace
