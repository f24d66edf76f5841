// Action lists: the frame walk as a table of timings, the reader (unknown actions, old versions,
// layouts that do not match, counts, nesting), complete runs, re-arming, copying and freeing.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_FaShowNode.h"
#include "qexp_PerformCountdown.h"
#include "world_support.h"
#include "worldScriptWriterActions.h"

namespace {

using namespace qftools;
using worldtest::Form;
using worldtest::HeapTest;
using worldtest::Reader;

/// An entry of the tests' own: a tag the recording handler notes, and a count of its FreeData calls.
struct TagEntry : public CFActionListEntry {
  explicit TagEntry(char t) : tag(t) {}
  // Counted apart from the destructor, so that a test can tell releasing an entry's data from
  // deleting the entry.
  void FreeData() override { ++freed; }
  ~TagEntry() override { ++deleted; }
  char tag;
  static int freed, deleted;
};
// The counters are shared by all tests and no fixture clears them. A test that reads them sets
// them to zero first.
int TagEntry::freed = 0;
int TagEntry::deleted = 0;

std::string gRuns;      // the tags run in this frame
// SetUp does not reset this, so a test that relies on it clears it itself.
int gTotalRuns = 0;     // runs since the case began
// Zero means never, because the handler raises the run count before comparing and the first run is
// already 1.
int gFinishAfter = 0;   // a repeatUntilFinished entry sets its finished flag on this run
// The handler is given the entry itself as its parameter block. The cast is valid only for a
// TagEntry, so gRecordRow must not be attached to any other kind of entry.
void Record(CFFunctionActionParms* p) {
  TagEntry* e = static_cast<TagEntry*>(p);
  gRuns += e->tag;
  // The increment stands first in the condition so that each run is counted, whether or not the
  // entry waits to be finished.
  if (++gTotalRuns == gFinishAfter && e->flags.repeatUntilFinished) e->flags.finished = 1;
}
TFSimpleActionRegistryEntry gRecordRow = {Record, 1, nullptr, "record"};

struct Timing {
  char tag;
  bool frames;     // the start delay counts frames (else seconds)
  // Held as a float for either unit; a count of frames is cut to a whole number when the list is
  // made.
  float delay;     // frames or seconds
  int repeatCount;
  bool repeatFrames;
  float repeatDelay;
  // While this entry is unfinished the walk stops at it, so the delays of later entries do not
  // count down either.
  bool block;
  bool untilFinished;
};

// Builds a list from a table of timings, ready to run. The entries are made with new and belong to
// the caller, who releases them with frFreeActionList.
CFActionListEntry* MakeList(const std::vector<Timing>& entries) {
  CFActionListEntry* head = nullptr;
  for (const Timing& t : entries) {
    TagEntry* e = new TagEntry(t.tag);
    e->simpleAction = &gRecordRow;
    e->flags.useDelayInFrames = t.frames;
    // Only the delay that the flag selects is written, and the repeat delay below follows the same
    // rule.
    if (t.frames) e->delayInFrames = (unsigned)t.delay; else e->delayInSeconds = t.delay;
    e->flags.useRepeatDelayInFrames = t.repeatFrames;
    if (t.repeatFrames) e->repeatDelayInFrames = (unsigned)t.repeatDelay; else e->repeatDelayInSeconds = t.repeatDelay;
    e->repeatCount = (unsigned short)t.repeatCount;
    e->flags.blockSubsequentActions = t.block;
    e->flags.repeatUntilFinished = t.untilFinished;
    frAppendActionListEntry(&head, e);
  }
  // The walk counts down the current delays and the remaining repeats, not the configured ones.
  // Arming copies the configured values over, so it has to come after all the fields are set.
  fRearmActionList(head);
  return head;
}

class ActionList : public HeapTest {
 protected:
  // The frame time is a global, so the old value is kept for TearDown to put back. A quarter
  // second is exact in binary, which lets the table count frames without rounding: 1.5 seconds is
  // exactly six.
  void SetUp() override {
    HeapTest::SetUp();
    gRuns.clear();
    gFinishAfter = 0;
    savedDelta = CFSystem::deltaTSeconds;
    CFSystem::deltaTSeconds = 0.25f;
  }
  void TearDown() override { CFSystem::deltaTSeconds = savedDelta; }
  float savedDelta = 0;
};

TEST_F(ActionList, FrameWalksAsATableOfTimings) {
  // Each frame: the walk's result, then the tags of the entries that ran in it.
  struct Case {
    const char* name;
    std::vector<Timing> entries;
    std::vector<std::string> frames;
  } cases[] = {
      {"a frame delay of 1 runs in the first frame", {{'a', true, 1, 1, true, 0, false, false}}, {"1:a", "1:"}},
      {"frame delays 2 and 3 side by side",
       {{'a', true, 2, 1, true, 0, false, false}, {'b', true, 3, 1, true, 0, false, false}},
       {"0:", "0:a", "1:b"}},
      {"a blocking delay of 5 holds the next entry",
       {{'a', true, 5, 1, true, 0, true, false}, {'b', true, 0, 1, true, 0, false, false}},
       {"0:", "0:", "0:", "0:", "1:ab"}},
      {"a blocking repeat of 3 every 2 frames holds the next until its third run",
       {{'a', true, 1, 3, true, 2, true, false}, {'b', true, 2, 1, true, 0, false, false}},
       {"0:a", "0:", "0:a", "0:", "0:a", "1:b"}},
      {"1.5 seconds pass in six frames of a quarter second", {{'a', false, 1.5f, 1, false, 0, false, false}},
       {"0:", "0:", "0:", "0:", "0:", "1:a"}},
      {"a repeat delay in seconds after a start delay in frames",
       {{'a', true, 1, 2, false, 0.5f, false, false}},
       {"0:a", "0:", "1:a"}},
      {"repeatUntilFinished runs until the handler finishes it", {{'u', true, 1, 1, true, 1, false, true}},
       {"0:u", "0:u", "1:u", "1:"}},
  };
  // In the blocking repeat case, 'a' runs in frames 1, 3 and 5. Only in frame 5 does the walk get
  // past it, so the delay of 2 on 'b' is counted in frames 5 and 6 and 'b' runs in frame 6. A
  // delay of 0 runs in the very frame the block lifts, which is why the blocking delay of 5 ends
  // with "1:ab".
  for (const Case& c : cases) {
    // This affects only the entry marked repeatUntilFinished. The blocking repeat also makes three
    // runs, but the handler checks the flag before it finishes anything.
    gFinishAfter = 3;
    gTotalRuns = 0;
    CFActionListEntry* list = MakeList(c.entries);
    std::string seen, want;
    for (const std::string& f : c.frames) {
      gRuns.clear();
      // The result is 1 once no entry has anything left to do, and that includes the frame of the
      // last run.
      const int done = frExecActionList(&list);
      seen += std::to_string(done) + ":" + gRuns + " ";
      want += f + " ";
    }
    EXPECT_EQ(seen, want) << c.name;
    frFreeActionList(&list);
  }
  // An empty list and a null address both count as finished, so a caller waiting for 1 does not
  // wait for ever.
  CFActionListEntry* none = nullptr;
  EXPECT_EQ(frExecActionList(&none), 1);
  EXPECT_EQ(frExecActionList(nullptr), 1);
}

TEST_F(ActionList, ARepeatCountOfZeroRuns65536Times) {
  CFActionListEntry* list = MakeList({{'z', true, 0, 0, true, 0, false, false}});
  // The count is 16 bits wide and behaves as if lowered before it is tested: 0 wraps to 65535,
  // which makes 65536 runs in all. The limit on the walks ends the loop should the list never
  // finish.
  int walks = 0;
  gTotalRuns = 0;
  while (!frExecActionList(&list) && walks < 70000) ++walks;
  EXPECT_EQ(gTotalRuns, 65536);
  EXPECT_EQ(frExecActionList(&list), 1);
  EXPECT_EQ(gTotalRuns, 65536) << "a finished list calls nothing";
  frFreeActionList(&list);
}

// Declared ahead so that the registry row below can name the handler before its body.
void ClearHead(CFFunctionActionParms*);
// A handler receives only its own entry, so the head of the list it frees has to be reachable from
// here.
CFActionListEntry* gOwner = nullptr;
TFSimpleActionRegistryEntry gClearRow = {ClearHead, 2, nullptr, "clear"};
void ClearHead(CFFunctionActionParms* p) {
  // The tag is read first because freeing the list deletes the entry that p points to.
  gRuns += static_cast<TagEntry*>(p)->tag;
  frFreeActionList(&gOwner);
}

TEST_F(ActionList, AHandlerThatTakesTheListAwayEndsTheWalk) {
  // Neither entry has a delay or blocks, so without the handler's action both would run in this
  // one walk. That 'b' stays silent shows the walk stops when the head is cleared, rather than
  // following links of freed entries.
  gOwner = MakeList({{'a', true, 0, 1, true, 0, false, false}, {'b', true, 0, 1, true, 0, false, false}});
  gOwner->simpleAction = &gClearRow;
  EXPECT_EQ(frExecActionList(&gOwner), 1);
  EXPECT_EQ(gRuns, "a");
  EXPECT_EQ(gOwner, nullptr);
}

TEST_F(ActionList, CompleteRunsEveryEntryOnceAndLeavesTheirState) {
  // 'a' has a delay of 9, two repeats, a block and, on the next line, a finished flag. A complete
  // run disregards all four: 'a' runs once and 'b' runs after it.
  CFActionListEntry* list = MakeList({{'a', true, 9, 2, true, 0, true, false}, {'b', true, 3, 1, true, 0, false, false}});
  list->flags.finished = 1;
  CFActionListEntry bare;  // no registry row: passed over
  frAppendActionListEntry(&list, &bare);
  const unsigned flagsA = list->flags.allFlags, delayA = list->currentDelayInFrames;
  frExecCompleteActionList(list);
  EXPECT_EQ(gRuns, "ab");
  EXPECT_EQ(list->flags.allFlags, flagsA);
  EXPECT_EQ(list->currentDelayInFrames, delayA);
  EXPECT_EQ(list->repeatsRemaining, 2);
  frExecCompleteActionList(nullptr);
  // Re-arming after a run: the current delays follow the start delays again.
  frExecActionList(&list);
  // Set by hand, since 'b' has not run in the walk: 'a' blocks the list with its delay of 9.
  // Re-arming must clear the flag on later entries as well as on the head.
  list->next->flags.finished = 1;
  fRearmActionList(list);
  EXPECT_EQ(list->flags.finished, 0u);
  EXPECT_EQ(list->next->flags.finished, 0u);
  EXPECT_EQ(list->next->currentDelayInFrames, 3u);
  EXPECT_EQ(list->currentDelayInFrames, 9u);
  bare.prev->next = bare.next;  // the stack entry leaves the list before it is freed
  bare.next->prev = bare.prev;
  // An entry unlinks itself when it is destroyed. Pointing it at itself keeps the destructor of
  // this stack object from writing to neighbours that are freed on the next line.
  bare.prev = bare.next = &bare;
  frFreeActionList(&list);
}

// --- Reading ---------------------------------------------------------------------------------------

WsActionEntry ShowNode(uint32_t nodeCrc, int visible) {
  // Values are passed as doubles, which hold any 32-bit CRC exactly.
  return WsActionEntry("faShowNode").Set("nodeName", {(double)nodeCrc}).Set("visible", {(double)visible});
}

// Written after the entries. If the parser reads it next, it has consumed exactly the tokens of
// those entries, no more and no fewer.
constexpr int kSentinel = 4242;

/// Reads count entries of the script and checks that the parser stands on the sentinel after them.
CFActionListEntry* ReadList(const WorldScript& script, bool binary, int count, int version = 124,
                            bool* atSentinel = nullptr) {
  // The version must be the one the script was written with, and it is set before parsing. The
  // sentinel check takes one more token, so it comes after the list is read. The caller owns the
  // list, which outlives the reader.
  Reader reader(Form(script, binary), binary);
  reader.parser.vwtVersion = version;
  CFActionListEntry* list = reader.parser.fParseActionList(count);
  if (atSentinel) *atSentinel = reader.parser.fGetNextInt() == kSentinel;
  return list;
}

// The list is a ring with no null at its end, so the count stops on coming back to the head.
int Length(CFActionListEntry* list) {
  if (!list) return 0;
  int n = 0;
  CFActionListEntry* e = list;
  do {
    ++n;
    e = e->next;
  } while (e != list);
  return n;
}

TEST_F(ActionList, TheReaderInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    for (int version : {124, 122}) {
      SCOPED_TRACE(version);
      // An unknown action (its fields and token count stand) before a known one.
      WsActionEntry unknown = ShowNode(0x1111, 1);
      // Only the action's CRC is changed after the entry is built. Its fields and token count stay
      // correct, and the reader needs that count to step over an action it does not know.
      unknown.actionCRC = 0x12345678;
      WsActionEntry known = ShowNode(0xBEEF, 1);
      // The script holds milliseconds when the delay is not in frames, so 1500 is read as 1.5
      // seconds.
      known.delay = 1500;
      // The entry keeps 16 bits of the count: 70000 - 65536 = 4464.
      known.repeatCount = 70000;
      known.blockSubsequentActions = 3;  // only the lowest bit counts
      WorldScript s;
      WriteActionList(s, {unknown, known}, version);
      s.Int(kSentinel);
      bool after = false;
      CFActionListEntry* list = ReadList(s, binary, 2, version, &after);
      EXPECT_TRUE(after) << "the parser stands after both entries";
      // The unknown action leaves no entry behind, so the known one is the head of the list.
      ASSERT_EQ(Length(list), 1);
      CFFaShowNode* b = static_cast<CFFaShowNode*>(list);
      EXPECT_STREQ(b->GetObjectName(), "faShowNode");
      EXPECT_EQ(b->simpleAction, fFindSimpleAction(0x46e0b3af));
      EXPECT_EQ(b->nodeName.nodeCrc, 0xBEEFu);
      // Reading fills in only the CRC of the node; the pointer stays null.
      EXPECT_EQ(b->nodeName.nodePtr, nullptr);
      EXPECT_EQ(b->visible, 1);
      EXPECT_EQ(b->flags.useDelayInFrames, 0u);
      EXPECT_EQ(b->delayInSeconds, 1.5f);
      EXPECT_EQ(b->currentDelayInSeconds, 1.5f) << "read lists are armed";
      EXPECT_EQ(b->repeatCount, 4464) << "70000 in 16 bits";
      EXPECT_EQ(b->repeatsRemaining, 4464);
      EXPECT_EQ(b->flags.blockSubsequentActions, 1u);
      frFreeActionList(&list);
    }
  }
}

TEST_F(ActionList, ALayoutThatDiffersCostsTheEntryItsParametersOnly) {
  WsActionEntry wrong = ShowNode(0xAAAA, 1);
  // The action is known but its parameters were laid out differently. The entry is kept with its
  // parameters skipped, where an unknown action would be dropped whole. The second entry coming
  // out right shows that the skip ended at the proper token.
  wrong.layoutCRC = 0x11111111;
  WorldScript s;
  WriteActionList(s, {wrong, ShowNode(0xBBBB, 1)});
  s.Int(kSentinel);
  bool after = false;
  CFActionListEntry* list = ReadList(s, false, 2, 124, &after);
  EXPECT_TRUE(after);
  ASSERT_EQ(Length(list), 2);
  CFFaShowNode* skipped = static_cast<CFFaShowNode*>(list);
  EXPECT_EQ(skipped->nodeName.nodeCrc, 0u) << "every field starts zeroed";
  EXPECT_EQ(skipped->nodeName.nodePtr, nullptr);
  EXPECT_EQ(skipped->visible, 0);
  EXPECT_EQ(skipped->world, nullptr);
  EXPECT_EQ(static_cast<CFFaShowNode*>(list->next)->nodeName.nodeCrc, 0xBBBBu);
  frFreeActionList(&list);
}

TEST_F(ActionList, CountsOfNoneOrBelowReadNothing) {
  WorldScript s;
  WriteActionList(s, {ShowNode(1, 1)});
  // A negative count has to be caught before any use as an unsigned number, where -1 would become
  // the largest count there is.
  for (int count : {0, -1, -100000}) {
    bool after = true;
    EXPECT_EQ(ReadList(s, false, count, 124, &after), nullptr) << count;
    EXPECT_FALSE(after) << "nothing was read";
  }
  // A count larger than the entries there reads what there is.
  CFActionListEntry* list = ReadList(s, true, 1000);
  EXPECT_EQ(Length(list), 1);
  frFreeActionList(&list);
}

/// A countdown whose nested list holds a countdown... depth lists deep in all, the innermost list one
/// faShowNode entry.
WsActionEntry Nest(int depth) {
  // The recursion ends at 1, so depth must be at least 1. Nest(2) is one countdown whose list
  // holds the faShowNode entry, which makes two lists.
  if (depth == 1) return ShowNode(0x77, 1);
  return WsActionEntry("PerformCountdown").List("completionActions", {Nest(depth - 1)});
}

TEST_F(ActionList, NestedListsAreReadToSixteenLevelsAndAnyDeeperFailsTheLoad) {
  for (int levels : {2, 16}) {
    WorldScript s;
    WriteActionList(s, {Nest(levels)});
    s.Int(kSentinel);
    bool after = false;
    CFActionListEntry* list = ReadList(s, false, 1, 124, &after);
    EXPECT_TRUE(after) << levels;
    // The outermost list is level 1 and each countdown on the way down adds one. The walk ends at
    // the faShowNode entry, so Nest(16) counts 15 countdowns and gives 16.
    int depth = 1;
    for (CFActionListEntry* e = list; e && !strcmp(e->GetObjectName(), "PerformCountdown");
         e = static_cast<CFPerformCountdown*>(e)->completionActions)
      ++depth;
    EXPECT_EQ(depth, levels);
    frFreeActionList(&list);
  }
  WorldScript s;
  WriteActionList(s, {Nest(17)});
  Reader r(Form(s, false), false);
  r.parser.vwtVersion = 124;
  // Put into the parsing state first, so that the failed state found afterwards can only come from
  // this read.
  r.parser.parseStatus = EFPARSESTATUS_PARSING;
  testing::internal::CaptureStderr();
  CFActionListEntry* list = r.parser.fParseActionList(1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.parser.parseStatus, EFPARSESTATUS_FAILED);
  EXPECT_NE(log.find("nest deeper than 16"), std::string::npos) << log;
  // The depth counter must come back to 0 on the failing path too, or the next list read by this
  // parser would start with levels already used up.
  EXPECT_EQ(r.parser.actionListDepth, 0);
  frFreeActionList(&list);
}

TEST_F(ActionList, ANegativeNestedCountGivesAnEmptyList) {
  WsActionEntry countdown("PerformCountdown");
  // Set writes the bare count with no entries after it, where List would write a count that
  // matches. The faShowNode entry that follows checks that the parser takes no tokens for the
  // negative count.
  countdown.Set("completionActions", {-3});
  WorldScript s;
  WriteActionList(s, {countdown, ShowNode(0x99, 0)});
  s.Int(kSentinel);
  bool after = false;
  CFActionListEntry* list = ReadList(s, false, 2, 124, &after);
  EXPECT_TRUE(after);
  ASSERT_EQ(Length(list), 2);
  EXPECT_EQ(static_cast<CFPerformCountdown*>(list)->completionActions, nullptr);
  frFreeActionList(&list);
}

// --- Copying and freeing -------------------------------------------------------------------------------

TEST_F(ActionList, AReplicaCarriesEntryStateAndParametersNestedListsToo) {
  WorldScript s;
  WsActionEntry countdown("PerformCountdown");
  countdown.List("completionActions", {ShowNode(0x10, 1), ShowNode(0x20, 0), ShowNode(0x30, 1)});
  WsActionEntry show = ShowNode(0xABCD, 1);
  // A delay of one frame lets this entry run and finish in the first walk below, so the copy is
  // taken from a list that has partly run.
  show.useDelayInFrames = 1;
  show.delay = 1;
  WriteActionList(s, {show, countdown});
  CFActionListEntry* list = ReadList(s, false, 2);
  ASSERT_EQ(Length(list), 2);
  // Stands in for a resolved node. The test needs its address, to see that the replica points to
  // the same node instead of copying it or looking it up again.
  CFWorldNode fakeNode((EFWorldNodeType)3, (EFWorldNodeSubType)0);
  static_cast<CFFaShowNode*>(list)->nodeName.nodePtr = &fakeNode;
  frExecActionList(&list);  // the first entry runs once and finishes
  ASSERT_EQ(list->flags.finished, 1u);
  CFActionListEntry* copy = frReplicateActionList(list);
  ASSERT_EQ(Length(copy), 2);
  EXPECT_NE(copy, list);
  CFFaShowNode* show2 = static_cast<CFFaShowNode*>(copy);
  EXPECT_EQ(show2->flags.finished, 1u) << "a copy made mid-run goes on from the same point";
  EXPECT_EQ(show2->simpleAction, list->simpleAction);
  EXPECT_EQ(show2->nodeName.nodeCrc, 0xABCDu);
  EXPECT_EQ(show2->nodeName.nodePtr, &fakeNode);
  EXPECT_EQ(show2->visible, 1);
  CFPerformCountdown* c1 = static_cast<CFPerformCountdown*>(list->next);
  CFPerformCountdown* c2 = static_cast<CFPerformCountdown*>(copy->next);
  ASSERT_EQ(Length(c2->completionActions), 3);
  EXPECT_NE(c2->completionActions, c1->completionActions) << "the nested list is a list of its own";
  // In a ring the entry before the head is the last one, so this checks the end of the nested list
  // and its backward links in one go.
  EXPECT_EQ(static_cast<CFFaShowNode*>(c2->completionActions->prev)->nodeName.nodeCrc, 0x30u);
  EXPECT_EQ(frReplicateActionList(nullptr), nullptr);
  // A bare entry (no registry row) is copied as a bare entry.
  CFActionListEntry* bare = new ("File", 0, 0x1001) CFActionListEntry();
  bare->repeatCount = 7;
  CFActionListEntry* bareCopy = frReplicateActionList(bare);
  ASSERT_NE(bareCopy, nullptr);
  EXPECT_EQ(bareCopy->repeatCount, 7);
  EXPECT_EQ(bareCopy->psdContentsCrc, 0xFFFFFFFFu);
  frFreeActionList(&bare);
  frFreeActionList(&bareCopy);
  // The replica goes first, nested list included, and the original is then freed in full. If the
  // two shared any entry, it would be freed twice here.
  frFreeActionList(&copy);
  frFreeActionList(&list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(ActionList, FreeDataOfACountdownFreesItsNestedEntriesOnce) {
  CFPerformCountdown* c = static_cast<CFPerformCountdown*>(PbfPerformCountdown());
  // Other tests raise these counters as well, so they start from zero here.
  TagEntry::freed = TagEntry::deleted = 0;
  for (char t : {'x', 'y', 'z'}) frAppendActionListEntry(&c->completionActions, new TagEntry(t));
  c->FreeData();
  EXPECT_EQ(TagEntry::freed, 3);
  EXPECT_EQ(TagEntry::deleted, 3);
  EXPECT_EQ(c->completionActions, nullptr);
  // The first call cleared the pointer to the nested list, so a second call finds nothing and the
  // count stays at 3.
  c->FreeData();
  EXPECT_EQ(TagEntry::freed, 3);
  delete c;
}

TEST_F(ActionList, DeletingAnEntryInTheMiddleClosesTheList) {
  CFActionListEntry* list = MakeList({{'a', true, 0, 1, true, 0, false, false}, {'b', true, 0, 1, true, 0, false, false},
                                      {'c', true, 0, 1, true, 0, false, false}});
  // Nothing unlinks the entry beforehand: its destructor has to join the neighbours. With two
  // entries left, the one before the head is also the one after it, as checked below.
  delete list->next;
  ASSERT_EQ(Length(list), 2);
  EXPECT_EQ(static_cast<TagEntry*>(list->next)->tag, 'c');
  EXPECT_EQ(list->prev, list->next);
  frFreeActionList(&list);
}

TEST_F(ActionList, MalformedRecordsAreReadSafely) {
  WsActionEntry countdown("PerformCountdown");
  countdown.List("completionActions", {ShowNode(0x10, 1), ShowNode(0x20, 1)});
  WsActionEntry wrongCount = ShowNode(0x30, 1);
  wrongCount.tokenCount = INT32_MIN;  // with a layout that differs: nothing to skip
  wrongCount.layoutCRC = 0x1;
  WsActionEntry hugeCount = ShowNode(0x40, 1);
  hugeCount.tokenCount = INT32_MAX;  // an unknown action skipping to the end
  hugeCount.actionCRC = 0x12345678;
  WsActionEntry hugeNested("PerformCountdown");
  // The nested list claims more entries than the script holds, so it takes the following
  // faShowNode entry as its own. That is why the outer list in the table has one entry and not
  // two.
  hugeNested.Set("completionActions", {INT32_MAX});
  struct Case {
    const char* what;
    WsActionList list;
    // The action with the huge token count also swallows the entry after it, so only the first of
    // its three survives.
    int entries;  // read from the whole record
  } cases[] = {
      {"a nested list", {ShowNode(1, 1), countdown}, 2},
      {"the lowest token count on a layout that differs", {wrongCount, ShowNode(2, 1)}, 2},
      {"an unknown action counting every token there is", {ShowNode(3, 1), hugeCount, ShowNode(4, 1)}, 1},
      {"a nested count larger than the data", {hugeNested, ShowNode(5, 1)}, 1},
  };
  for (const Case& c : cases) {
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (binary ? " binary" : " text"));
      WorldScript s;
      WriteActionList(s, c.list);
      const std::vector<unsigned char> whole = Form(s, binary);
      // Cut at every byte: nothing is read past the cut, whatever is made is freed.
      for (size_t cut = 0; cut <= whole.size(); ++cut) {
        // The part is a buffer of its own, exactly as long as the cut, so the end that the parser
        // sees is the real end of the memory.
        std::vector<unsigned char> part(whole.begin(), whole.begin() + cut);
        Reader r(part, binary);
        r.parser.vwtVersion = 124;
        // The count asked for stays that of the whole record, so for a short cut the parser has to
        // stop by itself when the data runs out.
        CFActionListEntry* list = r.parser.fParseActionList((int)c.list.size());
        // A cut record has no fixed number of entries to expect. For those the test asks only that
        // the position stays within the data and that the result can be run and freed.
        if (cut == whole.size()) {
          EXPECT_EQ(Length(list), c.entries);
        }
        EXPECT_LE(r.parser.vwtPos, r.parser.vwtEnd);
        // Entries read from a cut record are also run, so an entry with parameters missing must
        // still be fit for its handler.
        frExecActionList(&list);
        frFreeActionList(&list);
      }
    }
  }
}

}  // namespace
