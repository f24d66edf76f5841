// Intrusive lists, sets and loop arrays.
#include <gtest/gtest.h>

#include <vector>

#include "Game/CLoopArray.h"
#include "Game/Util_CList.h"
#include "Game/Util_CSet.h"
#include "qftest.h"

namespace {

// Checks the order, links, counts and ownership kept by intrusive lists, the active and inactive
// lists of a set, and the downward-running indices of a loop array. An entry carries its own links
// and a pointer to its list, so it is in one list at a time, and a list deletes what it still
// holds when it is destroyed. Tests with entries on the stack therefore empty their lists with
// Clear(0), which unlinks without deleting. This counter is zeroed for each test and tells which
// entries were really deleted.
int g_deleted = 0;

// The destructor counts stack items as well, so the count is read only in the test whose items are
// all on the heap.
struct Item : Util_CListEntry {
  explicit Item(int v = 0) : value(v) {}
  ~Item() override { ++g_deleted; }
  int value;
};

// Collects the values in list order. GetNext wraps round to the first entry, so the loop has to
// stop when the next one would be the first again; the null check ends it only for an empty list.
std::vector<int> Values(Util_CList& list) {
  std::vector<int> out;
  Util_CListEntry* first = list.GetFirst();
  for (Util_CListEntry* e = first; e; e = list.GetNext(e)) {
    out.push_back(static_cast<Item*>(e)->value);
    if (list.GetNext(e) == first) break;
  }
  return out;
}

class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(2u * 1024u * 1024u);
    g_deleted = 0;
  }
  void TearDown() override { bShutdownHeap(); }
};

}  // namespace

TEST_F(Lists, GetNextWrapsFromTheLastToTheFirstAndNullGivesTheFirst) {
  Util_CList list;
  EXPECT_EQ(list.GetNext(nullptr), nullptr);  // empty
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
  Item a(1), b(2), c(3);
  // The second argument picks the end: 1 appends, 0 puts the entry in front.
  list.AddEntry(&a, 1);
  list.AddEntry(&b, 1);
  list.AddEntry(&c, 0);  // at the front
  EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(list.GetNext(&b), &c);
  EXPECT_EQ(list.GetNext(nullptr), &c);
  EXPECT_EQ(list.GetLast(), &b);
  list.Clear(0);
}

TEST_F(Lists, AddEntryMovesAnEntryBetweenListsKeepingBothCounts) {
  Util_CList one, two;
  Item a(1), b(2);
  one.AddEntry(&a, 1);
  one.AddEntry(&b, 1);
  // a is still linked into the first list here; AddEntry takes it out of there before linking it,
  // so both counts end at 1.
  two.AddEntry(&a, 1);
  EXPECT_EQ(one.GetNumEntries(), 1);
  EXPECT_EQ(two.GetNumEntries(), 1);
  EXPECT_EQ(a.m_list, &two);
  EXPECT_EQ(Values(one), std::vector<int>{2});
  // An unlinked entry is left alone by SubEntry.
  Item loose(9);
  one.SubEntry(&loose);
  EXPECT_EQ(one.GetNumEntries(), 1);
  // InsertBefore the head appends; MoveAfter the head makes first.
  Item c(3);
  // The list is a ring through m_head, so "before the head" is the end, giving 2, 3, and "after
  // the head" is the front, giving 3, 2.
  one.InsertBefore(&c, &one.m_head);
  one.MoveAfter(&c, &one.m_head);
  EXPECT_EQ(Values(one), (std::vector<int>{3, 2}));
  one.Clear(0);
  two.Clear(0);
}

TEST_F(Lists, ClearKeepsOrDeletesTheEntriesAndAListDeletesWhatItStillHolds) {
  Item* a = new ("File", 0, 0x1001) Item(1);
  Item* b = new ("File", 0, 0x1001) Item(2);
  {
    Util_CList list;
    list.AddEntry(a, 1);
    list.AddEntry(b, 1);
    // With 0 the entries are unlinked and survive, so the same two can be added again below.
    list.Clear(0);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(a->m_list, nullptr);
    EXPECT_EQ(a->m_next, nullptr);
    list.AddEntry(a, 1);
    list.AddEntry(b, 1);
    // With 1 the entries are deleted, and a and b must not be used after this.
    list.Clear(1);
    EXPECT_EQ(g_deleted, 2);
    list.AddEntry(new ("File", 0, 0x1001) Item(3), 1);
  }
  EXPECT_EQ(g_deleted, 3);  // destroying the list deleted its entry
}

TEST_F(Lists, AnEntryDestroyedWhileLinkedLeavesItsList) {
  Util_CList list;
  Item* a = new ("File", 0, 0x1001) Item(1);
  Item b(2);
  list.AddEntry(a, 1);
  list.AddEntry(&b, 1);
  // The entry unlinks itself as it is destroyed; otherwise the walk in Values would run through
  // freed memory.
  delete a;
  EXPECT_EQ(Values(list), std::vector<int>{2});
  list.Clear(0);
}

namespace {
// Counts the calls it gets from its set and can deactivate itself during an update, which removes
// it from the very list being walked.
struct SetItem : Util_CSetEntry {
  void UpdateActive(float) override {
    ++updates;
    if (leaveOnUpdate) Deactivate();
  }
  void UpdateInactive(float) override { ++inactiveUpdates; }
  void Draw() override { ++draws; }
  int updates = 0, inactiveUpdates = 0, draws = 0;
  bool leaveOnUpdate = false;
};
}  // namespace

TEST_F(Lists, SetEntriesSwitchListsAndAnEntryMayLeaveDuringItsUpdate) {
  Util_CSet set;
  SetItem a, b, c;
  for (SetItem* e : {&a, &b, &c}) {
    // Activate and Deactivate take no set, so the entry must know its own before it can switch
    // lists.
    e->m_set = &set;
    set.m_activeList.AddEntry(e, 1);
  }
  a.leaveOnUpdate = true;
  set.Update(1.0f);
  // The walk must get past a, which has just moved to the other list, and still reach b and c.
  EXPECT_EQ(a.updates + b.updates + c.updates, 3);
  EXPECT_EQ(a.m_list, &set.m_inactiveList);
  EXPECT_EQ(a.inactiveUpdates, 0);  // inactive entries are not updated unless asked
  set.m_updateInactive = 1;
  a.leaveOnUpdate = false;
  set.Update(1.0f);
  EXPECT_EQ(a.inactiveUpdates, 1);
  a.Deactivate();  // already inactive: nothing
  EXPECT_EQ(set.m_inactiveList.GetNumEntries(), 1);
  b.Activate();  // already active: nothing
  EXPECT_EQ(set.m_activeList.GetNumEntries(), 2);
  set.Draw();
  EXPECT_EQ(b.draws + c.draws, 2);
  EXPECT_EQ(a.draws, 0);
  // Activating appends: a began as the first entry and comes back as the last.
  a.Activate();
  EXPECT_EQ(set.m_activeList.GetLast(), &a);
  set.m_activeList.Clear(0);
  set.m_inactiveList.Clear(0);
}

namespace {
// Gives a record's index from its byte offset into the storage. The record must not be null, so
// the results of GetNew(4) and of an empty array are compared directly instead.
int Index(CLoopArray& array, void* record) {
  return (int)((static_cast<unsigned char*>(record) - static_cast<unsigned char*>(array.m_items)) / array.m_itemSize);
}
}  // namespace

TEST_F(Lists, ALoopArrayOfFourTakesIndicesDownwardsAndOverwritesItsOldest) {
  // Records of 8 bytes, four of them; the remaining arguments are formatted into the name.
  CLoopArray array(8, 4, "trail %d of %s", 7, "a name longer than the thirty-one characters kept");
  EXPECT_EQ(strlen(array.m_name), 31u);
  EXPECT_EQ(array.GetYoungest(0), nullptr);
  EXPECT_EQ(array.GetOldest(0), nullptr);
  std::vector<int> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(Index(array, array.GetNew(1)));
  EXPECT_EQ(taken, (std::vector<int>{3, 2, 1, 0, 3}));
  EXPECT_EQ(array.GetSize(), 4);
  // The fifth record took index 3 from the oldest one, so the oldest is now the next index down,
  // 2.
  EXPECT_EQ(array.m_oldest, 2);
  EXPECT_EQ(Index(array, array.GetYoungest(0)), 3);
  EXPECT_EQ(Index(array, array.GetYoungest(1)), 0);  // one older, wrapping
  EXPECT_EQ(Index(array, array.GetOldest(0)), 2);
  EXPECT_EQ(Index(array, array.GetOldest(-5)), 2);  // a negative offset counts as 0
  // Younger records have lower indices: three on from 2 is -1, which wraps to 3, the youngest.
  EXPECT_EQ(Index(array, array.GetOldest(3)), 3);

  // Taking the whole capacity at once resets the array to hold exactly those records.
  EXPECT_EQ(array.GetNew(4), nullptr);
  EXPECT_EQ(array.GetSize(), 4);
  EXPECT_EQ(array.m_oldest, 3);
  EXPECT_EQ(array.m_youngest, 0);

  // Asking for more than the 4 held empties the array instead of taking the size below zero.
  array.DiscardOldest(10);
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetYoungest(0), nullptr);
}

TEST_F(Lists, ALoopArrayTakingSeveralRecordsDiscardsJustTheOverlap) {
  CLoopArray array(4, 6, nullptr);
  array.GetNew(1);  // index 5
  array.GetNew(2);  // indices 4, 3
  EXPECT_EQ(array.GetSize(), 3);
  EXPECT_EQ(array.m_youngest, 3);
  array.GetNew(4);  // 2, 1, 0, 5: the oldest record goes
  // 3 held and 4 new are one over the capacity of 6, so a single record is dropped, that at index
  // 5, and its place is reused.
  EXPECT_EQ(array.GetSize(), 6);
  EXPECT_EQ(array.m_youngest, 5);
  EXPECT_EQ(array.m_oldest, 4);
}
