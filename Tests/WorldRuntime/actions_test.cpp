// The engine's built-in script actions and conditions on nodes, counters, timers, flags, sectors and
// worlds, each run on its block as a list would run it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "bKernel/event.h"
#include "bMaths/scalar.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/Runtime.h"
#include "node_support.h"
#include "qexp_FaAttachNode.h"
#include "qexp_FaCloseWorld.h"
#include "qexp_FaCorvidEvent.h"
#include "qexp_FaCreateNode.h"
#include "qexp_FaDeleteNode.h"
#include "qexp_FaDetachNode.h"
#include "qexp_FaEnableActionList.h"
#include "qexp_FaEnableNode.h"
#include "qexp_FaForceSectorLoaded.h"
#include "qexp_FaIncrementNodeCounter.h"
#include "qexp_FaIncrementNodeTimer.h"
#include "qexp_FaLoadWorld.h"
#include "qexp_FaPauseNodeTimer.h"
#include "qexp_FaPlaceNode.h"
#include "qexp_FaRandomiseNodeCounter.h"
#include "qexp_FaRandomiseNodeTimer.h"
#include "qexp_FaReplicateNode.h"
#include "qexp_FaResetCondition.h"
#include "qexp_FaSetNodeCounter.h"
#include "qexp_FaSetNodeCounterAsString.h"
#include "qexp_FaSetNodeTimer.h"
#include "qexp_FaSetNodeTimerAsString.h"
#include "qexp_FaSetUserFlag.h"
#include "qexp_FfNodeEnabled.h"
#include "qexp_FfNodeExists.h"
#include "qexp_FfNodeVisible.h"
#include "qexp_FfTestNodeCounter.h"
#include "qexp_FfTestNodeTimer.h"
#include "qexp_FfTestUserFlag.h"

namespace {

using worldtest::NodeTest;
using worldtest::TestNode;

/// A node that notes the virtual calls the handlers make on it.
class RecordingNode : public TestNode {
 public:
  // Only keeps the arguments and does not call the base method, so a recorded attach leaves the
  // node without a real attachment. The tests judge the action by what it passed, not by the
  // resulting link.
  void MakeAttachment(CFWorldNode* to, unsigned int actorNodeCRC, unsigned int newFlags, CFTransform* offset) override {
    calls.push_back("attach");
    attachedTo = to;
    attachActorNode = actorNodeCRC;
    attachFlags = newFlags;
    attachOffset = offset;
  }
  void BreakAttachment() override { calls.push_back("detach"); }
  void TeleportToNode(CFWorldNode* target, bool setOrientation, bool setScale) override {
    // Each flag that is set adds its own suffix, so "teleport s" means scale without orientation
    // and a bare "teleport" means neither.
    calls.push_back(std::string("teleport") + (setOrientation ? " o" : "") + (setScale ? " s" : ""));
    teleportTarget = target;
  }
  void Reset() override { calls.push_back("reset"); }
  std::vector<std::string> calls;
  CFWorldNode* attachedTo = nullptr;
  CFWorldNode* teleportTarget = nullptr;
  unsigned int attachActorNode = 0, attachFlags = 0;
  // Starts as a pointer that is not null, so that a later check for null proves the action passed
  // a null offset rather than never making the call.
  CFTransform* attachOffset = reinterpret_cast<CFTransform*>(1);
};

// Has the plain function form that feRegisterClass takes; the load-world test registers it so that
// a pushed mode really is a CFMode_World.
CFFactoryClass* TestWorldFactory() { return new ("File", 0, 0x100D) CFMode_World(0, "CFMode_World"); }

/// A node test whose mode stack runs the test world as its current mode.
class Actions : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    // The world is made current directly, without a push, so stackDepth does not count it. Actions
    // that look up a name search the world found here; with currentMode null a lookup finds
    // nothing.
    feModeStack->currentMode = world;
  }
  void TearDown() override {
    // The test's worlds are its own: the stack lets go of them before it goes.
    feModeStack->stackDepth = 0;
    feModeStack->currentMode = nullptr;
    delete feModeStack;
    // The stack is a global shared with the engine code, so it must not keep pointing at the
    // deleted object when the next test starts.
    feModeStack = nullptr;
    NodeTest::TearDown();
  }
  // Builds a reference that is already resolved, with both hash and pointer filled in. A null node
  // gives an all-zero reference, the same as assigning {}.
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node ? node->crc : 0;
    r.nodePtr = node;
    return r;
  }
  // Builds an unresolved reference: only the hash is set and the pointer stays null, so the action
  // itself has to look the node up in the current world.
  static TFWorldNodeRef Named(const char* name) {
    TFWorldNodeRef r = {};
    r.nodeCrc = bkStringLwrCRC(name, 0);
    return r;
  }
  // Marks the reference as a sector and leaves the hash at zero. Node actions must refuse it
  // although it holds a pointer, while the sector actions accept it.
  static TFWorldNodeRef SectorRef(CFWorldSector* s) {
    TFWorldNodeRef r = {};
    r.sectorPtr = s;
    r.isSector = 1;
    return r;
  }
  RecordingNode* AddRecording(const char* name) { return Add(new ("File", 0, 0x1001) RecordingNode(), name); }
};

/// The generator state whose next draw yields r (bits 16 to 30 of the state after the step).
unsigned int SeedFor(int r) {
  // The multiplier is odd, so it has an inverse modulo 2^32 (Newton's iteration doubles the good bits).
  unsigned int inverse = 214013u;
  // An odd number is its own inverse modulo 8, so the start value has 3 good bits. The rounds
  // raise that to 6, 12, 24 and 48, so 32 bits are complete after the fourth and the fifth changes
  // nothing.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  // r must lie in 0 to 32767 to fit bits 16 to 30. For example r = 6554 (0x199A) gives the state
  // 0x199A0000, with the low bits and bit 31 left at zero.
  const unsigned int next = (unsigned int)r << 16;
  // Runs the generator step, state * 214013 + 2531011, backwards. The subtraction may wrap below
  // zero, which is right because all of this is arithmetic modulo 2^32.
  return (next - 2531011u) * inverse;
}

// --- Counters, timers and flags ----------------------------------------------------------------------

TEST_F(Actions, CountersAndTimersSetAddAndPause) {
  TestNode* node = AddNode("counter");
  TestNode* from = AddNode("from");
  node->nodeCounter = 5;
  from->nodeCounter = 5;
  from->nodeTimer = 1.5f;

  CFFaSetNodeCounter set;
  set.node = Ref(node);
  set.fromNode = Ref(from);
  set.value = 2;
  FaSetNodeCounter(&set);
  EXPECT_EQ(node->nodeCounter, 7) << "2 plus the from-node's 5";
  // With no from-node only the value counts. The result 2, rather than 9, also shows that the
  // action replaces the counter instead of adding to it.
  set.fromNode = {};
  FaSetNodeCounter(&set);
  EXPECT_EQ(node->nodeCounter, 2);

  CFFaIncrementNodeCounter inc;
  inc.node = Ref(node);
  // The increment is signed and the counter may go below zero: 2 - 3 = -1.
  inc.increment = -3;
  FaIncrementNodeCounter(&inc);
  EXPECT_EQ(node->nodeCounter, -1);

  CFFaSetNodeTimer setTimer;
  setTimer.node = Ref(node);
  setTimer.fromNode = Ref(from);
  setTimer.value = 0.25f;
  FaSetNodeTimer(&setTimer);
  // 0.25 + 1.5 = 1.75. The timer values used here are exact in binary, so plain equality is
  // enough.
  EXPECT_EQ(node->nodeTimer, 1.75f);
  CFFaIncrementNodeTimer incTimer;
  incTimer.node = Ref(node);
  incTimer.increment = 0.25f;
  FaIncrementNodeTimer(&incTimer);
  EXPECT_EQ(node->nodeTimer, 2.0f);

  CFFaPauseNodeTimer pause;
  pause.node = Ref(node);
  pause.pause = 1;
  // The block stores "pause" while the node stores "active", so the action has to invert. Starting
  // from an active timer makes the first call show a real change.
  node->nodeFlags.timerActive = 1;
  FaPauseNodeTimer(&pause);
  EXPECT_EQ(node->nodeFlags.timerActive, 0u);
  pause.pause = 0;
  FaPauseNodeTimer(&pause);
  EXPECT_EQ(node->nodeFlags.timerActive, 1u);

  // A null node, or a name that only a sector has, changes nothing and does not crash.
  CFFaIncrementNodeCounter none;
  none.increment = 1;
  FaIncrementNodeCounter(&none);
  none.node = SectorRef(sector);
  FaIncrementNodeCounter(&none);
  EXPECT_EQ(node->nodeCounter, -1);
}

// Turns the overlay's 16-bit text into a plain string for comparison. It keeps only the low byte
// of each character, which is enough for digits, sign and point; null text gives an empty string.
std::string Narrow(const unsigned short* text) {
  std::string s;
  for (; text && *text; ++text) s += (char)*text;
  return s;
}

TEST_F(Actions, CountersAndTimersShownOnATextOverlayOnly) {
  TestNode* node = AddNode("score");
  node->nodeCounter = -42;
  node->nodeTimer = 2.5f;
  CFWorldNodeStringOverlay* text = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "scoreText");
  TestNode* plain = AddNode("notText");

  CFFaSetNodeCounterAsString counter;
  counter.node = Ref(node);
  counter.stringOverlay = Named("scoreText");  // found late, by name
  FaSetNodeCounterAsString(&counter);
  EXPECT_EQ(Narrow(text->strPtr), "-42");
  CFFaSetNodeTimerAsString timer;
  timer.node = Ref(node);
  timer.stringOverlay = Ref(text);
  FaSetNodeTimerAsString(&timer);
  EXPECT_EQ(Narrow(text->strPtr), "2.50") << "two decimals";

  // A target that is not a text overlay, or no counting node, is left alone.
  counter.stringOverlay = Ref(plain);
  FaSetNodeCounterAsString(&counter);
  // The overlay reference in this block is still good, so only the missing source node can stop
  // the action from writing.
  timer.node = {};
  FaSetNodeTimerAsString(&timer);
  // Had the first call written to the overlay it would show -42 again, so the unchanged text
  // proves that neither call reached it.
  EXPECT_EQ(Narrow(text->strPtr), "2.50");
}

TEST_F(Actions, RandomisedCounterReachesItsTopOnlyAtTheLargestDraw) {
  TestNode* node = AddNode("dice");
  CFFaRandomiseNodeCounter dice;
  dice.node = Ref(node);
  dice.min = 1;
  dice.max = 6;
  // The rows fit min + r * (max - min) / 32767 with the fraction cut off. For 1 to 6, r = 6553
  // gives 0.99995, so 1; r = 6554 gives 1.00009, so 2; r = 32766 gives 4.9998, so 5. Only 32767
  // reaches the full 5 and so gives 6.
  struct Case {
    int r, expected;
  } cases[] = {{0, 1}, {6553, 1}, {6554, 2}, {32766, 5}, {32767, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    // Seeding again before every call fixes the one draw the action makes, so the cases do not
    // depend on each other or on their order.
    bmVanillaSRand(SeedFor(c.r));
    FaRandomiseNodeCounter(&dice);
    EXPECT_EQ(node->nodeCounter, c.expected);
  }
  CFFaRandomiseNodeTimer timer;
  timer.node = Ref(node);
  timer.min = 2.0f;
  timer.max = 4.0f;
  // The timer uses the same range rule without cutting the fraction: the largest draw gives 2 + 2
  // = 4 and a draw of 0 gives exactly the minimum.
  bmVanillaSRand(SeedFor(32767));
  FaRandomiseNodeTimer(&timer);
  EXPECT_FLOAT_EQ(node->nodeTimer, 4.0f);
  bmVanillaSRand(SeedFor(0));
  FaRandomiseNodeTimer(&timer);
  EXPECT_EQ(node->nodeTimer, 2.0f);
}

TEST_F(Actions, UserFlagsNameTheDeclaredFlagsFromTheTop) {
  TestNode* node = AddNode("flags");
  CFFaSetUserFlag set;
  set.node = Ref(node);
  set.flag = (EPSEUserFlags)1;
  set.value = 1;
  // Taken before the call, so that the comparison of the whole word below shows that exactly one
  // bit changed.
  const unsigned int before = node->nodeFlags.allFlags;
  FaSetUserFlag(&set);
  EXPECT_EQ(node->nodeFlags.saveStatus, 1u) << "user flag 1 is saveStatus";
  // Flags are counted down from the highest bit, so index 1 is 0x80000000 >> 1 = 0x40000000.
  EXPECT_EQ(node->nodeFlags.allFlags, before | 0x40000000u);

  CFFfTestUserFlag test;
  test.node = Ref(node);
  test.flag = (EPSEUserFlags)1;
  EXPECT_NE(FfTestUserFlag(&test), 0);
  // Flag 7 is still clear while flag 1 is set, so a result of 0 shows that the condition looks at
  // its own flag and not at the whole word.
  test.flag = (EPSEUserFlags)7;
  EXPECT_EQ(FfTestUserFlag(&test), 0);

  set.flag = (EPSEUserFlags)7;
  FaSetUserFlag(&set);
  EXPECT_EQ(node->nodeFlags.userFlag8, 1u);
  EXPECT_NE(FfTestUserFlag(&test), 0);
  set.value = 0;
  FaSetUserFlag(&set);
  EXPECT_EQ(FfTestUserFlag(&test), 0);

  // Indices of 8 or more (and below 0) name no flag.
  const unsigned int now = node->nodeFlags.allFlags;
  // 8 and 31 are valid shifts that would land on other bits of the flag word, and 32 and -1 are
  // not valid shift counts for 32 bits at all. The range check therefore has to come before the
  // shift.
  for (int bad : {8, 31, 32, -1}) {
    set.flag = (EPSEUserFlags)bad;
    set.value = 1;
    FaSetUserFlag(&set);
    EXPECT_EQ(node->nodeFlags.allFlags, now) << bad;
    test.flag = (EPSEUserFlags)bad;
    EXPECT_EQ(FfTestUserFlag(&test), 0) << bad;
  }
}

// --- Conditions ---------------------------------------------------------------------------------------

TEST_F(Actions, CounterAndTimerComparisonsByMode) {
  TestNode* node = AddNode("subject");
  TestNode* other = AddNode("other");
  node->nodeCounter = 3;
  node->nodeTimer = 3.0f;
  other->nodeCounter = 1;
  other->nodeTimer = 1.0f;
  // The node's value 3 stands on the left. The rows fit ==, <, >=, >, <= and != for modes 0 to 5.
  // Modes 6 and -1 give 0 even against an equal value, so an unknown mode is never true.
  struct Case {
    int mode, against, expected;
  } cases[] = {{0, 3, 1}, {0, 2, 0}, {1, 3, 0}, {1, 4, 1}, {2, 3, 1}, {2, 4, 0}, {3, 3, 0},
               {3, 2, 1}, {4, 3, 1}, {4, 2, 0}, {5, 3, 0}, {5, 2, 1}, {6, 3, 0}, {-1, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " against " << c.against);
    CFFfTestNodeCounter counter;
    counter.node = Ref(node);
    counter.compareValue = c.against;
    counter.compareMode = (EPSECompareMode)c.mode;
    EXPECT_EQ(FfTestNodeCounter(&counter), c.expected);
    // The compare node's value is added to the value compared with.
    counter.compareNode = Ref(other);
    // The other node's counter is 1, so lowering the value by 1 leaves the sum unchanged: for the
    // first row 3 is compared with 2 + 1. The same result is therefore expected.
    counter.compareValue = c.against - 1;
    EXPECT_EQ(FfTestNodeCounter(&counter), c.expected);

    CFFfTestNodeTimer timer;
    timer.node = Ref(node);
    // Small whole numbers are exact as floats, so the equality modes work for the timer as they do
    // for the counter.
    timer.compareValue = (float)c.against;
    timer.compareMode = (EPSECompareMode)c.mode;
    EXPECT_EQ(FfTestNodeTimer(&timer), c.expected);
  }
  CFFfTestNodeCounter missing;
  missing.compareMode = (EPSECompareMode)0;
  EXPECT_EQ(FfTestNodeCounter(&missing), 0) << "a missing node gives 0";
}

TEST_F(Actions, NodeExistsLooksUpAtEveryCall) {
  CFFfNodeExists exists;
  exists.nodeName = Named("later");
  EXPECT_EQ(FfNodeExists(&exists), 0);
  TestNode* node = AddNode("later");
  EXPECT_EQ(FfNodeExists(&exists), 1) << "found as soon as it is there";
  // The condition must not store what it finds, because a kept pointer would outlive a node
  // deleted between two calls. The attach action differs and does keep its parent.
  EXPECT_EQ(exists.nodeName.nodePtr, nullptr) << "nothing is kept";
  exists.nodeName = Named("World");
  EXPECT_EQ(FfNodeExists(&exists), 0) << "a sector is not a node";

  CFFfNodeEnabled enabled;
  CFFfNodeVisible visible;
  EXPECT_EQ(FfNodeEnabled(&enabled), 0);
  EXPECT_EQ(FfNodeVisible(&visible), 0);
  enabled.nodeName = Ref(node);
  visible.nodeName = Ref(node);
  // The two flags get opposite values, so neither condition can pass by reading the other's flag.
  node->nodeFlags.enabled = 1;
  node->nodeFlags.visible = 0;
  EXPECT_EQ(FfNodeEnabled(&enabled), 1);
  EXPECT_EQ(FfNodeVisible(&visible), 0);

  // The node still exists in the world here. Only the route to it through the mode stack is cut,
  // so the 0 comes from having no current world.
  feModeStack->currentMode = nullptr;
  exists.nodeName = Named("later");
  EXPECT_EQ(FfNodeExists(&exists), 0) << "no world running";
}

// --- Nodes --------------------------------------------------------------------------------------------

TEST_F(Actions, DeleteRunTwiceDeletesOnceThenFindsNothing) {
  // The returned pointer is not kept, since it would dangle once the action has run. The checks go
  // through the name instead.
  AddNode("doomed");
  CFFaDeleteNode del;
  del.node = Named("doomed");
  FaDeleteNode(&del);
  EXPECT_EQ(world->FindNodeByCrc(bkStringLwrCRC("doomed", 0), nullptr, 0).node, nullptr);
  // Only the pointer is cleared. The hash stays in the block, and that is what lets the later runs
  // look the name up again without any setup.
  EXPECT_EQ(del.node.nodePtr, nullptr) << "the block forgets the node";
  FaDeleteNode(&del);  // looks the name up again and finds nothing
  // A node of that name made later is found and deleted by the next run.
  AddNode("doomed");
  FaDeleteNode(&del);
  EXPECT_EQ(world->FindNodeByCrc(bkStringLwrCRC("doomed", 0), nullptr, 0).node, nullptr);
}

TEST_F(Actions, ReplicateWithoutParentAppendsTheSuffixAsItStands) {
  TestNode* source = AddNode("crate");
  CFFaReplicateNode rep;
  rep.nodeToReplicate = Ref(source);
  FaReplicateNode(&rep);
  // Passing the hash of "crate" as the start value continues it, which gives the hash of the
  // joined name. The %s is hashed as two ordinary characters and nothing is put in its place.
  const unsigned int copyCrc = bkStringLwrCRC("CopyOf%s", bkStringLwrCRC("crate", 0));
  EXPECT_EQ(world->FindNodeByCrc(copyCrc, nullptr, 0).node, nullptr) << "no sector and no parent: nothing";

  rep.sector = SectorRef(sector);
  FaReplicateNode(&rep);
  CFWorldNode* copy = nullptr;
  // Siblings form a ring, so the walk starts after the source and ends on coming back to it. It
  // cannot stop on a null link.
  for (CFWorldNode* n = source->next; n != source; n = n->next)
    if (n->crc == copyCrc) copy = n;
  ASSERT_NE(copy, nullptr) << "a sibling named by the name followed by the eight characters";
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(copy->sector, sector);

  // With a parent the copy is its child, in the parent's sector.
  TestNode* parent = AddNode("shelf");
  // The sector reference is emptied so that the copy's sector can only come from the parent.
  rep.sector = {};
  rep.parent = Ref(parent);
  FaReplicateNode(&rep);
  ASSERT_NE(parent->children, nullptr);
  // The first copy is still in the world under the same hash, so this one is reached through its
  // parent rather than by a name lookup.
  EXPECT_EQ(parent->children->crc, copyCrc);
  EXPECT_EQ(parent->children->sector, sector);
}

TEST_F(Actions, AttachPacksItsFourFlagsIntoTheTopBitsAndFindsLateNodes) {
  RecordingNode* node = AddRecording("rider");
  CFFaAttachNode attach;
  attach.node = Named("rider");
  attach.parent = Named("horse");
  attach.actorNode = 0x1234;
  attach.attachFlags.allBits = 0xA0000000u;  // inheritPosition and inheritScale
  // The rider exists but the horse does not yet, so this run must make no call at all. The same
  // block is run again below, which shows that a failed lookup does not spoil it.
  FaAttachNode(&attach);
  EXPECT_TRUE(node->calls.empty()) << "needs both nodes";
  TestNode* horse = AddNode("horse");
  FaAttachNode(&attach);
  // Comparing the whole list also proves that there was exactly one call over both runs.
  ASSERT_EQ(node->calls, std::vector<std::string>{"attach"});
  EXPECT_EQ(node->attachedTo, horse) << "the parent made after the load is found";
  EXPECT_EQ(attach.parent.nodePtr, horse) << "and kept";
  EXPECT_EQ(node->attachFlags, 0xA0000000u);
  EXPECT_EQ(node->attachActorNode, 0x1234u);
  EXPECT_EQ(node->attachOffset, nullptr);

  CFFaDetachNode detach;
  detach.node = Named("rider");
  FaDetachNode(&detach);
  EXPECT_EQ(node->calls.back(), "detach");
}

TEST_F(Actions, TheAttachFlagsAreReadOneIntegerEachFromTheTop) {
  qftools::WorldScript s;
  s.Int(1).Int(0).Int(1).Int(0);
  std::vector<unsigned char> text = worldtest::Form(s, false);
  world->fSetData(text.data(), (unsigned int)text.size());
  // The data was built in text form, so the world has to be switched to its text reader before the
  // flags are read.
  world->binaryFile = 0;
  // The first integer goes to bit 31 and each later one to the next bit down: 1, 0, 1, 0 gives
  // 0x80000000 + 0x20000000 = 0xA0000000, the same layout the attach block uses.
  EXPECT_EQ(fReadEngineFlags(world, 4), 0xA0000000u);
}

TEST_F(Actions, NodeCallsNeedTheirNodes) {
  RecordingNode* node = AddRecording("actor");
  TestNode* target = AddNode("mark");

  CFFaPlaceNode place;
  place.nodeToMove = Ref(node);
  FaPlaceNode(&place);
  EXPECT_TRUE(node->calls.empty()) << "no target";
  place.targetNode = Ref(target);
  // Any value other than zero switches scaling on here, so 2 counts as true. The action-list
  // switch below reads only the lowest bit, and there 2 means off.
  place.setScale = 2;
  FaPlaceNode(&place);
  EXPECT_EQ(node->calls.back(), "teleport s");
  EXPECT_EQ(node->teleportTarget, target);

  CFFaResetCondition reset;
  reset.nodeName = Ref(node);
  FaResetCondition(&reset);
  EXPECT_EQ(node->calls.back(), "reset");

  CFFaEnableNode enable;
  enable.nodeName = Ref(node);
  enable.enabled = 0;
  // Set beforehand so that the action has something to clear.
  node->nodeFlags.enabled = 1;
  FaEnableNode(&enable);
  EXPECT_EQ(node->nodeFlags.enabled, 0u);

  CFFaEnableActionList list;
  list.actionNode = Ref(node);
  list.enabled = 3;  // the lowest bit counts
  FaEnableActionList(&list);
  EXPECT_EQ(node->nodeFlags.actionListEnabled, 1u);
  list.enabled = 2;
  FaEnableActionList(&list);
  EXPECT_EQ(node->nodeFlags.actionListEnabled, 0u);

  CFFaForceSectorLoaded force;
  force.sector = Ref(node);  // a node is not a sector
  FaForceSectorLoaded(&force);
  force.sector = SectorRef(sector);
  force.loaded = 1;
  FaForceSectorLoaded(&force);
  EXPECT_EQ(sector->sectorFlags.alwaysLoaded, 1u);

  // Blocks whose references found nothing do nothing.
  CFFaPlaceNode nothing;
  FaPlaceNode(&nothing);
  CFFaResetCondition noReset;
  FaResetCondition(&noReset);
  CFFaDetachNode noDetach;
  noDetach.node = Named("nobody");
  FaDetachNode(&noDetach);
  // The two calls are the teleport and the reset. The enable, action-list and sector actions call
  // none of the recorded methods, and the blocks without a target add nothing.
  EXPECT_EQ(node->calls.size(), 2u);
}

CFWorldNode* MakeCreatedNode() { return new ("File", 0, 0x1001) TestNode(); }

TEST_F(Actions, CreateGoesIntoTheSectorOrElseTheParentsSector) {
  // A static local registers the factory once per process, so running this test again in the same
  // process does not register the name twice.
  static const bool registered = frRegisterNodeFactory("ActionsCreatedNode", MakeCreatedNode) != 0;
  ASSERT_TRUE(registered);
  // Class names are hashed as written, unlike node names, which go through bkStringLwrCRC. The
  // hash must match the one the factory is found by.
  const unsigned int kind = bkStringCRC("ActionsCreatedNode", 0);
  // A fresh sector has no nodes, so its list staying null proves that nothing was created, and its
  // first entry is the created node.
  CFWorldSector* other = NewSector("Other");
  CFFaCreateNode create;
  create.className = kind;
  FaCreateNode(&create);  // neither a sector nor a parent: nothing
  EXPECT_EQ(other->nodes, nullptr);

  create.sector = SectorRef(other);
  FaCreateNode(&create);
  ASSERT_NE(other->nodes, nullptr);
  EXPECT_EQ(other->nodes->nodeClassNameCrc, kind);
  EXPECT_NE(other->nodes->transform, nullptr) << "placed and fixed up";

  TestNode* parent = AddNode("holder");
  create.sector = {};
  create.parent = Ref(parent);
  FaCreateNode(&create);
  ASSERT_NE(parent->children, nullptr) << "under the parent, in its sector";
  EXPECT_EQ(parent->children->sector, sector);

  create.className = 0x5150;  // no factory makes it
  FaCreateNode(&create);
  // A lone child is its own neighbour in the ring, so this shows that the unknown class added no
  // second child.
  EXPECT_EQ(parent->children->next, parent->children);
}

// --- Worlds ---------------------------------------------------------------------------------------------

TEST_F(Actions, LoadWorldSplitsAtTheLastBackslash) {
  // The load action gets its new mode through the class registry, so the world class must be
  // registered before the first case runs.
  feRegisterClass("CFMode_World", TestWorldFactory);
  struct Case {
    const char* text;
    const char* name;
    const char* path;
  } cases[] = {{"worlds\\level1", "level1", "worlds\\"}, {"level1", "level1", ""}, {"a\\b\\c", "c", "a\\b\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CFFaLoadWorld load;
    strcpy(load.worldStr, c.text);
    // The queue is not emptied between cases, so each push is expected at the index that was the
    // size before the call.
    const int queued = feModeStack->actionQueueSize;
    FaLoadWorld(&load);
    ASSERT_EQ(feModeStack->actionQueueSize, queued + 1) << "the push waits for the end of the poll";
    CFMode_World* pushed = static_cast<CFMode_World*>(feModeStack->actionQueue[queued].mode);
    ASSERT_NE(pushed, nullptr);
    EXPECT_STREQ(pushed->worldName, c.name);
    EXPECT_STREQ(pushed->packagePath, c.path) << "the root path keeps one final backslash";
  }
}

TEST_F(Actions, CloseWorldFindsTheWorldByNameIgnoringCase) {
  CFMode_World* other = NewWorld();
  CFMode_World* level = NewWorld();
  other->SetWorld("town", "", nullptr);
  level->SetWorld("level1", "", nullptr);
  // The stack is filled by hand, with the wanted world second, so the search has to go past a
  // world that does not match. The current mode stays the fixture's own world, which is in neither
  // slot.
  feModeStack->stack[0] = other;
  feModeStack->stack[1] = level;
  feModeStack->stackDepth = 2;

  CFFaCloseWorld close;
  strcpy(close.worldStr, "LEVEL1");
  FaCloseWorld(&close);
  ASSERT_EQ(feModeStack->actionQueueSize, 1);
  EXPECT_EQ(feModeStack->actionQueue[0].action, EFMODESTACKACTIONTYPE_EXTRACT);
  EXPECT_EQ(feModeStack->actionQueue[0].mode, level);

  strcpy(close.worldStr, "nowhere");
  FaCloseWorld(&close);
  EXPECT_EQ(feModeStack->actionQueueSize, 1) << "none found, nothing";

  close.worldStr[0] = 0;
  FaCloseWorld(&close);
  ASSERT_EQ(feModeStack->actionQueueSize, 2);
  EXPECT_EQ(feModeStack->actionQueue[1].mode, world) << "an empty name closes the current mode";
  // The queued entries still point at the two worlds; emptying the queue means that TearDown
  // deletes a stack with nothing pending.
  feModeStack->actionQueueSize = 0;
}

// --- Events ---------------------------------------------------------------------------------------------

std::vector<std::string> gEventTexts;
// The callback is a plain function and cannot capture, so it stores into a global. The push copies
// the text, which therefore stays valid after the event call returns.
void NoteEvent(const char*, const char* parmString, void*, void*) { gEventTexts.push_back(parmString); }

TEST_F(Actions, CorvidEventPassesItsTextOrNamesThePlayingActor) {
  bInitEvents();
  ASSERT_TRUE(bkCreateEvent("doorOpened"));
  ASSERT_NE(bkTrapEventCallback("doorOpened", NoteEvent, nullptr), nullptr);
  // The list is global and outlives the test, so it is emptied before counting.
  gEventTexts.clear();
  CFFaCorvidEvent ev;
  strcpy(ev.eventName, "doorOpened");
  strcpy(ev.parameterString, "north 2");
  FaCorvidEvent(&ev);
  ASSERT_EQ(gEventTexts.size(), 1u);
  EXPECT_EQ(gEventTexts[0], "north 2") << "unchanged outside animation-event playback";

  const _TFPlayAnimEventParms saved = fAnimEventParms;
  // These addresses are made up and only ever printed. The second has leading zeros to show that
  // each pointer is padded to eight lower-case hex digits.
  fAnimEventParms.fAnimEventActorInstance = reinterpret_cast<_TBActorInstance*>(0x12345678);
  fAnimEventParms.fAnimEventActorNodeInstance = reinterpret_cast<_TBActorNodeInstance*>(0x0000ABCD);
  FaCorvidEvent(&ev);
  fAnimEventParms.fAnimEventActorNodeInstance = nullptr;
  FaCorvidEvent(&ev);
  // Put back before the next ASSERT, because a failing ASSERT leaves the test at once and would
  // leave the made-up pointers in the global.
  fAnimEventParms = saved;
  ASSERT_EQ(gEventTexts.size(), 3u);
  EXPECT_EQ(gEventTexts[1], "12345678 0000abcd north 2");
  EXPECT_EQ(gEventTexts[2], "north 2") << "both instances must be set";

  // A name and a text that fill their fields whole are still read within them.
  memset(ev.parameterString, 'x', sizeof ev.parameterString);
  // The field now has no terminating zero, so the action must stop at the field's size by itself;
  // the expected text is exactly that many characters.
  FaCorvidEvent(&ev);
  ASSERT_EQ(gEventTexts.size(), 4u);
  EXPECT_EQ(gEventTexts[3], std::string(sizeof ev.parameterString, 'x'));
  bShutdownEvents();
}

}  // namespace
