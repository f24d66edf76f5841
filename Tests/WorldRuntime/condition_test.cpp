// Condition nodes (their record, fix-up, cadences, fire types and lists) and controller nodes (their
// channels, bindings and sticks), with malformed records of both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bInput/input.h"
#include "bKernel/timer.h"
#include "condition_support.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeController.h"
#include "node_support.h"

namespace {

using namespace qftools;
using namespace worldtest;

// Shared by the entries OneEntryList builds. SetUp and the table loop set it back to zero, because
// a count left from an earlier node would add to the next one's.
int gListRuns = 0;
void CountRun(CFFunctionActionParms*) { ++gListRuns; }
TFSimpleActionRegistryEntry gCountRow = {CountRun, 1, nullptr, "count"};

/// A list of one entry that runs after delayFrames frames (1: in the first frame).
CFActionListEntry* OneEntryList(unsigned int delayFrames) {
  // The entry has a frame delay and runs once per arming. The new delay and repeat count must be
  // in place before fRearmActionList, so the list is armed with these settings. With a delay of 3,
  // CountRun is called on the third frame and not before.
  CFActionListEntry* e = new ("File", 0, 0x2001) CFActionListEntry();
  e->simpleAction = &gCountRow;
  e->flags.useDelayInFrames = 1;
  e->delayInFrames = delayFrames;
  e->repeatCount = 1;
  fRearmActionList(e);
  return e;
}

/// Results of Eval as letters.
char Letter(EFConditionEvalResult r) { return "ISNEXDF"[r]; }

// Fixture for condition nodes. ParseCondition writes a record, reads it back into a named node
// through ReadInto, and Run then steps that node one Eval at a time. ControllerTest derives from
// it to reuse ReadInto.
class ConditionTest : public NodeTest {
 protected:
  // The fixed step of 0.25 seconds makes the millisecond cadences exact: 500 ms is two calls of
  // Eval. The base SetUp runs first because the version is written into its world.
  void SetUp() override {
    NodeTest::SetUp();
    registry = new TestConditionRegistry();
    world->vwtVersion = 124;
    savedDelta = CFSystem::deltaTSeconds;
    CFSystem::deltaTSeconds = 0.25f;
    gListRuns = 0;
  }
  // deltaTSeconds is a static of CFSystem and outlives the test, so the value saved in SetUp is
  // put back. The registry goes before the base fixture is torn down, the reverse of the order in
  // SetUp.
  void TearDown() override {
    CFSystem::deltaTSeconds = savedDelta;
    delete registry;
    NodeTest::TearDown();
  }
  /// Reads the common record and the condition record (then a marker) into a new node.
  CFWorldNodeCondition* ParseCondition(const ConditionRecordDesc& desc, bool binary, const char* name = "cond",
                                       int version = 124) {
    // The marker word follows the condition record directly, so a parser that reads one token too
    // few or too many no longer finds it next. The node is added under its name before parsing,
    // which lets a later record refer to it by the CRC of that name.
    WorldScript s;
    WriteNodeRecord(s, NodeRecordDesc());
    WriteConditionRecord(s, desc, version);
    s.Word("next");
    CFWorldNodeCondition* node = Add(new ("File", 0, 0x1001) CFWorldNodeCondition(), name);
    ReadInto(node, s, binary, version);
    return node;
  }
  // Reads one script into a node in the text or binary form. The data, form, version and PARSING
  // status are all set before ParseNode, so nothing carries over from an earlier read, such as a
  // FAILED status.
  void ReadInto(CFWorldNode* node, const WorldScript& s, bool binary, int version = 124) {
    // The bytes are kept in script and not in a local, so the pointer given to fSetData stays
    // valid after this method returns, until the next read replaces them.
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    world->vwtVersion = version;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
  }
  // One call stands for one frame, and the letters come out in call order. The node keeps its
  // state between runs, so two runs of 3 and 2 calls continue the same cadence.
  std::string Run(CFWorldNodeCondition* node, int calls) {
    std::string seen;
    for (int i = 0; i < calls; ++i) seen += Letter(node->Eval());
    return seen;
  }
  TestConditionRegistry* registry = nullptr;
  float savedDelta = 0;
};

// The second node depends on the first, so the first must be parsed and named before the second is
// fixed up. The whole sequence runs once per form.
TEST_F(ConditionTest, RecordsWithAndWithoutOptionalItems) {
  for (bool binary : {false, true}) {
    // Neither interval nor NTIMES tokens.
    ConditionRecordDesc plain;
    plain.global = 0;
    plain.priority = 7;
    // The name differs by form, a0 for text and a1 for binary, so the dependency of the second
    // pass can't resolve to the node of the first.
    CFWorldNodeCondition* a = ParseCondition(plain, binary, binary ? "a1" : "a0");
    EXPECT_EQ(a->global, 0);
    EXPECT_EQ(a->priority, 7);
    EXPECT_EQ(a->execSchedule, 0);
    EXPECT_EQ(a->fireType, 0);
    EXPECT_TRUE(a->pollFlags.evalConditions);
    EXPECT_EQ(a->dependentNodes, nullptr);

    // Every optional item, an old version's obsolete item, lists and dependencies.
    ConditionRecordDesc full;
    // Schedule 2 takes the interval in milliseconds, so 500 is read back as 0.5 seconds. In the
    // same way an NTIMES delay of kind 2 turns 1500 into 1.5 seconds.
    full.execSchedule = 2;
    full.interval = 500;
    full.fireType = 2;
    full.nTimes = 3;
    full.nTimesExecType = 2;
    full.nTimesDelay = 1500;
    full.resetAfterExecution = 1;
    full.expression = TestOperator(5, 2, {TestOperand(0), TestOperand(1)});
    full.thenActions.push_back(WsActionEntry("faShowNode"));
    full.elseActions.push_back(WsActionEntry("faShowNode"));
    full.elseActions.push_back(WsActionEntry("faShowNode"));
    // The first dependency names the node parsed above by its lower-case CRC. The second uses a
    // CRC that belongs to neither node, to show that fix-up leaves a null pointer there and keeps
    // the count at 2.
    full.dependencies = {{bkStringLwrCRC(binary ? "a1" : "a0", 0), 1}, {0xDEAD0001u, 0}};
    // The counter is static, so it is cleared in each pass. Fix-up then has to bring it to 2, one
    // for each operand of the expression; without the reset the binary pass would see 4.
    TestConditionParms::fixedUp = 0;
    CFWorldNodeCondition* b = ParseCondition(full, binary, binary ? "b1" : "b0", 122);
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_PARSING);
    EXPECT_FLOAT_EQ(b->xSeconds, 0.5f);
    EXPECT_EQ(b->nTimes, 3);
    EXPECT_FLOAT_EQ(b->nTimesSeconds, 1.5f);
    EXPECT_EQ(b->resetAfterExecution, 1);
    EXPECT_EQ(b->expression.rootOperator.num, 2);
    EXPECT_EQ(b->expression.rootOperator.noofOperands, 2);
    EXPECT_EQ(b->noofThenActions, 1);
    EXPECT_EQ(b->noofElseActions, 2);
    ASSERT_EQ(b->noofDependentNodes, 2);
    // Parsing stores only the CRCs of the dependencies. The node pointers can be checked only
    // after this call has looked them up.
    b->PostLoadFixup(world, 0);
    EXPECT_EQ(b->dependentNodes[0].nodePtr, a);
    EXPECT_EQ(b->dependentNodes[1].nodePtr, nullptr) << "not found";
    EXPECT_EQ(TestConditionParms::fixedUp, 2);
  }
}

// Each row builds a fresh node, replaces its lists, and compares the letters from Eval, the number
// of list runs and the number of condition tests. The last two tell apart a node that tested again
// from one that only ran its list again.
TEST_F(ConditionTest, CadencesFireTypesAndListsAsATable) {
  struct Case {
    const char* name;
    int schedule;
    unsigned int interval;  // frames, or milliseconds
    int fireType;
    int nTimes;
    unsigned int nTimesFrames;
    int reset;
    int value;            // the condition's result
    unsigned int thenDelay;  // 0: no then-list
    unsigned int elseDelay;  // 0: no else-list
    const char* results;
    int listRuns;
    // In the NTIMES 2 row the first call tests and runs the list (S), nine calls idle, the tenth
    // ends the delay (N), and the next runs the list a second time and disables the node (D). That
    // gives two runs from one test. With resetAfterExecution the last step is F instead, so the
    // following call tests again and runs the list a third time. In the else-list row the
    // two-frame list gives E then F, and SINGLESHOT doesn't disable the node because the result
    // was false.
    int tests;  // calls of the condition
  } cases[] = {
      {"every frame, empty lists", 0, 0, 0, 0, 0, 0, 1, 0, 0, "FFF", 0, 3},
      {"XFRAMES 3 tests every third call", 1, 3, 0, 0, 0, 0, 1, 0, 0, "IIFIIF", 0, 2},
      {"XMILLISECONDS 500 at a quarter second a frame", 2, 500, 0, 0, 0, 0, 1, 0, 0, "IFIF", 0, 2},
      {"a three-frame then-list holds the next test", 0, 0, 0, 0, 0, 0, 1, 3, 0, "EEFEEF", 2, 2},
      {"a false result with an empty else-list is back in testing at once", 0, 0, 1, 0, 0, 0, 0, 0, 0, "FF", 0, 2},
      {"a false result runs the else-list", 0, 0, 1, 0, 0, 0, 0, 1, 2, "EFEF", 2, 2},
      {"SINGLESHOT disables the node", 0, 0, 1, 0, 0, 0, 1, 1, 0, "DII", 1, 1},
      {"NTIMES 1 is a single shot", 0, 0, 2, 1, 5, 0, 1, 1, 0, "DI", 1, 1},
      {"NTIMES 2 with a 10-frame delay", 0, 0, 2, 2, 10, 0, 1, 1, 0, "SIIIIIIIIINDII", 2, 1},
      {"NTIMES 2 with resetAfterExecution tests again", 0, 0, 2, 2, 10, 1, 1, 1, 0, "SIIIIIIIIINFS", 3, 2},
      {"NTIMES 0 runs after every delay", 0, 0, 2, 0, 1, 0, 1, 1, 0, "SNENENE", 4, 1},
      {"a fire type of no known kind stays in its list", 0, 0, 7, 0, 0, 0, 1, 0, 0, "EEE", 0, 1},
  };
  for (const Case& c : cases) {
    ConditionRecordDesc desc;
    desc.execSchedule = c.schedule;
    desc.interval = (int)c.interval;
    desc.fireType = c.fireType;
    desc.nTimes = c.nTimes;
    desc.nTimesExecType = 1;
    desc.nTimesDelay = (int)c.nTimesFrames;
    desc.resetAfterExecution = c.reset;
    // The expression has a single operand, number 0, so the value put into TestValues()[0] below
    // decides the result of the whole condition.
    desc.expression = TestOperator(0, 0, {TestOperand(0)});
    CFWorldNodeCondition* node = ParseCondition(desc, false);
    // The lists are attached after parsing, together with their counts. A delay of 0 leaves the
    // list empty, which is how the rows without a list are made.
    if (c.thenDelay) {
      node->thenActions = OneEntryList(c.thenDelay);
      node->noofThenActions = 1;
    }
    if (c.elseDelay) {
      node->elseActions = OneEntryList(c.elseDelay);
      node->noofElseActions = 1;
    }
    node->nodeFlags.enabled = 1;
    // The operand values and the call log are shared by all rows. The value is set and the log
    // cleared before the first Eval, so the size of the log afterwards is the number of tests this
    // row made.
    TestValues()[0] = c.value;
    TestCalls().clear();
    gListRuns = 0;
    EXPECT_EQ(Run(node, (int)strlen(c.results)), c.results) << c.name;
    EXPECT_EQ(gListRuns, c.listRuns) << c.name;
    EXPECT_EQ((int)TestCalls().size(), c.tests) << c.name;
    EXPECT_EQ(fCurrentActionNode, c.results[strlen(c.results) - 1] == 'I' && c.tests == 0 ? fCurrentActionNode : node);
  }
}

// The schedule tests on each third call, and a dependency must hold for that test to take place.
// The runs below continue one another on the same node, so their order matters.
TEST_F(ConditionTest, DependenciesRestartTheCadence) {
  TestNode* other = AddNode("other");
  other->nodeFlags.enabled = 1;
  ConditionRecordDesc desc;
  desc.execSchedule = 1;
  desc.interval = 3;
  desc.dependencies = {{bkStringLwrCRC("other", 0), 1}, {bkStringLwrCRC("nowhere", 0), 1}};
  CFWorldNodeCondition* node = ParseCondition(desc, true);
  node->PostLoadFixup(world, 0);
  node->nodeFlags.enabled = 1;
  EXPECT_EQ(Run(node, 6), "IIIIII") << "a dependency on a node that was not found is never met";
  // Lowering the count drops the unresolved entry and leaves the one on the node named other. The
  // following IIF also shows that the six idle calls left no partial count behind.
  node->noofDependentNodes = 1;
  EXPECT_EQ(Run(node, 3), "IIF");
  // Two calls bring the cadence to one short of a test, so the next call would be the one that
  // fires. That is the moment at which the other node is disabled.
  EXPECT_EQ(Run(node, 2), "II");
  other->nodeFlags.enabled = 0;
  EXPECT_EQ(Run(node, 1), "I") << "the third call fails the dependency";
  other->nodeFlags.enabled = 1;
  EXPECT_EQ(Run(node, 3), "IIF") << "and the count starts again";
  // With the node itself disabled, three calls would be enough to reach a test, yet all of them
  // idle.
  node->nodeFlags.enabled = 0;
  EXPECT_EQ(Run(node, 3), "III");
}

// A BECOMESTRUE operand needs a previous value to compare with. Two nodes with the same record see
// the same true value, and only one of them goes through the fix-up passes that take the current
// value as the starting point.
TEST_F(ConditionTest, PrimingMakesEdgesStartFromTheWorldsState) {
  ConditionRecordDesc desc;
  desc.expression = TestOperator(0, 0, {TestOperand(0, EFEXPRESSIONNODEEVAL_BECOMESTRUE)});
  TestValues()[0] = 1;
  CFWorldNodeCondition* primed = ParseCondition(desc, false, "primed");
  CFWorldNodeCondition* unprimed = ParseCondition(desc, false, "unprimed");
  // Both passes run, 0 and then 1. The unprimed node gets neither, so its first true value counts
  // as a change from false.
  primed->PostLoadFixup(world, 0);
  primed->PostLoadFixup(world, 1);
  primed->nodeFlags.enabled = unprimed->nodeFlags.enabled = 1;
  primed->Eval();
  unprimed->Eval();
  EXPECT_EQ(primed->lastResult, 0) << "true at load: no edge on the first test";
  EXPECT_EQ(unprimed->lastResult, 1);
  // Enabling primes too.
  TestValues()[0] = 0;
  // This test sees false, so a later true would be an edge. The value then changes while the node
  // is disabled, and enabling takes true as the new starting point; without that the last Eval
  // would give 1.
  primed->Eval();
  primed->EnableNode(0);
  TestValues()[0] = 1;
  primed->EnableNode(1);
  primed->Eval();
  EXPECT_EQ(primed->lastResult, 0);
  // Reset goes back to testing with the lists re-armed.
  primed->state = EFCONDITIONSTATE_EXECUTION;
  primed->framesAccumulator = 9;
  primed->Reset();
  EXPECT_EQ(primed->state, EFCONDITIONSTATE_TESTING);
  EXPECT_EQ(primed->framesAccumulator, 0u);
}

// Builds records with bad counts or missing tokens, reads them in both forms, and then uses the
// failed node as a world would: fix-up, enabling, Eval and deletion must all cope with a half-read
// record.
TEST_F(ConditionTest, MalformedRecordsFail) {
  struct Case {
    const char* name;
    ConditionRecordDesc desc;
    int cut;  // tokens dropped from the end
  };
  std::vector<Case> cases;
  ConditionRecordDesc d;
  d.dependencyCount = -1;
  cases.push_back({"a negative dependency count", d, 0});
  // This count is positive, so a check for negative numbers alone would let it pass. It has to be
  // compared with the data that is left.
  d.dependencyCount = 0x40000000;
  cases.push_back({"a dependency count beyond the data", d, 0});
  // The description is reset between cases so that one fault isn't carried into the next. The
  // negative operand count further down starts from the untouched default for the same reason.
  d = ConditionRecordDesc();
  d.dependencies = {{1, 1}, {2, 1}};
  cases.push_back({"a record cut in its dependencies", d, 1});
  d = ConditionRecordDesc();
  cases.push_back({"a record cut before its else-list", d, 2});
  d.expression.noofOperands = -5;
  cases.push_back({"a negative operand count", d, 0});
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      WorldScript s;
      WriteNodeRecord(s, NodeRecordDesc());
      WriteConditionRecord(s, c.desc);
      // No marker is written after these records, so a reader that goes past the cut meets the end
      // of the data.
      WorldScript cut = DropLastTokens(s, c.cut);
      script = Form(cut, binary);
      world->fSetData(script.data(), (unsigned int)script.size());
      world->binaryFile = binary;
      world->parseStatus = EFPARSESTATUS_PARSING;
      // This node isn't handed to Add, so the loop owns it and deletes it at the end of each case.
      CFWorldNodeCondition* node = new ("File", 0, 0x1001) CFWorldNodeCondition();
      node->ParseNode(world);
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      node->PostLoadFixup(world, 0);
      node->nodeFlags.enabled = 1;
      node->Eval();
      delete node;
    }
  }
}

// --- Controller nodes ---------------------------------------------------------------------------

class ControllerTest : public ConditionTest {
 protected:
  // The class is registered by name with a function that creates it, so that a CFController can be
  // made while a record is being parsed. It has to be there before the first ParseController.
  void SetUp() override {
    ConditionTest::SetUp();
    feRegisterClass("CFController", []() -> CFFactoryClass* { return new ("File", 0, 0x100D) CFController(); });
  }
  // Unlike ParseCondition this doesn't add the node, so the caller owns it and must delete it. The
  // channel test relies on that to see the controller released while the world is still alive.
  CFWorldNodeController* ParseController(const ControllerRecordDesc& desc, bool binary) {
    WorldScript s;
    WriteNodeRecord(s, NodeRecordDesc());
    WriteControllerRecord(s, desc);
    s.Word("next");
    CFWorldNodeController* node = new ("File", 0, 0x1001) CFWorldNodeController();
    ReadInto(node, s, binary);
    return node;
  }
};

TEST_F(ControllerTest, ChannelsBindingsAndSticks) {
  for (bool binary : {false, true}) {
    ControllerRecordDesc desc;
    desc.pad = 1;
    WsControllerChannel jump;
    jump.name = "Jump";
    jump.repeat = 1;
    jump.initRepeatDelay = 0.2509f;
    jump.repeatDelay = 0.1f;
    // The bounds follow from the rows: 223 and 248 are taken, 222 and 249 are not, and 0 means no
    // input on that side. A binding is dropped if either side names an input outside the bounds,
    // so {224, 300} is refused although 224 alone would do. Of the seven, the first and the sixth
    // remain.
    jump.bindings = {{223, 0, 1, 0},   // bound
                     {222, 0, 1, 0},   // below this console's inputs
                     {249, 0, 1, 0},   // above them
                     {230, 0, 1, 1},   // the flag set
                     {0, 0, 1, 0},     // no input
                     {248, 223, 1, 0}, // bound
                     {224, 300, 1, 0}};  // the negative one is another device's
    WsControllerChannel walk;
    walk.name = "Walk";
    walk.repeat = 0;
    walk.initRepeatDelay = 0.5f;
    walk.repeatDelay = 0.5f;
    // Only the second input is given here. The binding still counts, so one side may be empty as
    // long as the other is valid.
    walk.bindings = {{0, 240, 2, 0}};
    desc.channels = {jump, walk};
    desc.stick[0][0] = 0;
    desc.stick[0][1] = 1;
    desc.smoothing[0] = 0.25f;
    desc.smoothing[1] = 0.5f;  // the right stick's indices are both 0: not set
    CFWorldNodeController* node = ParseController(desc, binary);
    ASSERT_NE(node->controller, nullptr);
    CFController* c = node->controller;
    EXPECT_EQ(world->controllerList, c);
    EXPECT_EQ(c->padNumber, 1);
    ASSERT_EQ(c->fNoofActiveInputs, 2);
    EXPECT_STREQ(c->channels[0]->name, "Jump");
    EXPECT_EQ(c->channels[0]->noofBindings, 2);
    EXPECT_EQ(c->channels[1]->noofBindings, 1);
    const unsigned long long perMs = bTimerFrequency / 1000;
    // 0.2509 seconds is 250.9 ms, cut to 250 before it is turned into timer ticks. Converting the
    // fraction directly would give a slightly larger number.
    EXPECT_EQ(c->channels[0]->autoRepeatStartDelay, (unsigned int)(250 * perMs)) << "whole milliseconds";
    EXPECT_EQ(c->channels[0]->autoRepeatRepeatDelay, (unsigned int)(100 * perMs));
    EXPECT_EQ(c->channels[1]->autoRepeatStartDelay, 0u) << "no repeat";
    EXPECT_EQ(c->leftStick.xAxis, 0);
    EXPECT_EQ(c->leftStick.yAxis, 1);
    // The record holds smoothing and the controller holds its complement: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(c->leftStick.slerp, 0.75f);
    EXPECT_EQ(c->rightStick.xAxis, -1) << "not set";
    // Deleting the node inside the loop also empties the world's list, so the second pass can
    // expect its own controller at the head.
    delete node;
    EXPECT_EQ(world->controllerList, nullptr) << "released through the world that made it";
  }
}

// Covers counts that are negative, counts larger than the data, and a record that ends before its
// channels do. The last sets a count of 2 and lists no channel.
TEST_F(ControllerTest, MalformedRecordsFail) {
  struct Case {
    const char* name;
    ControllerRecordDesc desc;
  };
  std::vector<Case> cases;
  ControllerRecordDesc d;
  d.channelCount = -1;
  cases.push_back({"a negative channel count", d});
  d.channelCount = 0x7FFFFFFF;
  cases.push_back({"a channel count beyond the data", d});
  d = ControllerRecordDesc();
  d.channels.resize(1);
  d.channels[0].name = "x";
  d.channels[0].bindingCount = -2;
  cases.push_back({"a negative binding count", d});
  // The same channel is reused with only the binding count changed, so the channel itself is valid
  // and the failure must come from its bindings.
  d.channels[0].bindingCount = 0x10000000;
  cases.push_back({"a binding count beyond the data", d});
  d = ControllerRecordDesc();
  d.channelCount = 2;
  cases.push_back({"fewer channels than counted", d});
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      WorldScript s;
      WriteNodeRecord(s, NodeRecordDesc());
      WriteControllerRecord(s, c.desc);
      script = Form(s, binary);
      world->fSetData(script.data(), (unsigned int)script.size());
      world->binaryFile = binary;
      world->parseStatus = EFPARSESTATUS_PARSING;
      CFWorldNodeController* node = new ("File", 0, 0x1001) CFWorldNodeController();
      node->ParseNode(world);
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      delete node;
      // A parse may fail after a controller was created. Deleting the node must take it out of the
      // world's list, or the list would keep a dangling pointer.
      EXPECT_EQ(world->controllerList, nullptr);
    }
  }
}

}  // namespace
