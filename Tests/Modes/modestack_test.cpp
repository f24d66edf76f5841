// The mode stack: poll order, scene bracketing, focus and visibility, the queue and its runner, the
// immediate operations and the depth refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bDisplay/display.h"
#include "feCore/CFSystem.h"
#include "modes_support.h"

using namespace modetest;

namespace {

// Describes a mode in the letters that Bits reads. The trailing fields have defaults, so a table
// row names just what differs from an ordinary mode.
struct ModeSpec {
  const char* tag;
  const char* poll;
  const char* opaque;
  const char* always = "";
  const char* never = "";
  // An index into the mode's priorities; 0 is a real type, input, so "no change" has to be -1.
  int priorityType = -1;  // one priority to change, or -1
  int priority = 0;
};

// Behaviours and priorities are written straight into the mode before it is pushed, so they are in
// place when the stack first works out focus and poll order. The poll and opaque flags follow
// later, when the mode receives Pushed.
RecordingMode* Build(const ModeSpec& s) {
  RecordingMode* m = NewMode(s.tag, s.poll, s.opaque);
  // Each letter is turned back into a type index by comparing its bit with the bit of each type in
  // turn. A letter that Bits does not know gives 0 and matches none.
  for (const char* p = s.always; *p; ++p)
    for (int t = 0; t < EFMODESTACKFOCUSTYPE_NOOF; ++t)
      if (Bits(std::string(1, *p).c_str()) == FMODESTACKFOCUSBIT(t)) m->behaviours[t] = EFMODEBEHAVIOUR_ALWAYS;
  for (const char* p = s.never; *p; ++p)
    for (int t = 0; t < EFMODESTACKFOCUSTYPE_NOOF; ++t)
      if (Bits(std::string(1, *p).c_str()) == FMODESTACKFOCUSBIT(t)) m->behaviours[t] = EFMODEBEHAVIOUR_NEVER;
  // Priorities are stored as signed chars, so a row has to stay within -128 to 127.
  if (s.priorityType >= 0) m->priorities[s.priorityType] = (signed char)s.priority;
  return m;
}

class ModeStack : public StackTest {
 protected:
  // Pushes the whole table row in one run of the queue and then empties the log, so what a case
  // reads afterwards comes from the poll alone.
  void PushSpecs(const std::vector<ModeSpec>& specs) {
    for (const ModeSpec& s : specs) stack->Push(Build(s), nullptr);
    stack->fRunActionQueue();
    Log().clear();
  }
  /// "A=<focus>/<visibility> B=..." for the stack from the bottom.
  std::string Flags() const {
    std::string s;
    for (int i = 0; i < stack->stackSize; ++i) {
      CFMode* m = stack->stack[i];
      if (!s.empty()) s += ' ';
      // The cast holds as long as the stack contains nothing but RecordingModes, so tests that
      // push a CFMode_World must not call this.
      s += static_cast<RecordingMode*>(m)->tag_ + "=" + Types(m->hasFocusFlags.allFlags) + "/" +
           Types(m->hasVisibilityFlags.allFlags);
    }
    return s;
  }
  // The depth is read when a stack is constructed, so the old stack is deleted and a new one made
  // after the variable is set. A caller that uses this twice deletes feEnvVars in between, since
  // the pointer is overwritten here.
  void SetDepth(const char* depth) {
    delete stack;
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    feEnvVars->SetVar("modestackdepth", depth, 1);
    // The global has to follow the fixture's own pointer, because mode callbacks push through
    // feModeStack.
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
  }
};

// --- Poll order and the scene ---

TEST_F(ModeStack, PollOrderFollowsPrioritiesOpaqueFlagsAndBehaviours) {
  // The brackets in the expected text come from the scene callback. The scene opens once the poll
  // reaches priority 0 and closes at 80: a render at 60 falls inside, while going from input at
  // -60 to post-render at 100 crosses both and logs "[ ]" in between. At exactly 0 the scene opens
  // before the call, and at exactly 80 it closes before the call.
  const int kInput = EFMODESTACKFOCUSTYPE_INPUT, kRender = EFMODESTACKFOCUSTYPE_RENDER;
  struct Case {
    const char* name;
    std::vector<ModeSpec> modes;  // bottom first
    const char* expected;
  } cases[] = {
      {"default priorities: inputs, updates, the scene, post-render; lower mode first",
       {{"A", "IURDO", ""}, {"B", "IURDO", ""}},
       "A.input B.input A.update B.update [ A.prerender B.prerender A.render B.render ] A.postrender B.postrender"},
      {"an opaque upper mode hides the lower one's render only",
       {{"A", "IURDO", ""}, {"B", "D", "D"}},
       "A.input A.update [ A.prerender B.render ] A.postrender"},
      {"a lower render that is ALWAYS runs under the opaque mode, first",
       {{"A", "D", "", "D"}, {"B", "D", "D"}},
       "[ A.render B.render ]"},
      {"a mode without poll flags is never polled", {{"A", "", ""}, {"B", "I", ""}}, "B.input"},
      {"a NEVER type is not polled; priorities that never reach 0 open no scene",
       {{"A", "ID", "", "", "D"}},
       "A.input"},
      {"a last priority inside the scene is closed after the poll", {{"A", "D", ""}}, "[ A.render ]"},
      {"one step over both scene priorities opens and closes the scene", {{"A", "IO", ""}},
       "A.input [ ] A.postrender"},
      {"a scene priority reached exactly opens it", {{"A", "D", "", "", "", kRender, 0}}, "[ A.render ]"},
      {"the end priority reached exactly closes it first", {{"A", "D", "", "", "", kRender, 80}}, "[ ] A.render"},
      {"a lower priority runs first whatever the stack order",
       {{"A", "I", ""}, {"B", "I", "", "", "", kInput, -70}},
       "B.input A.input"},
      {"an opaque input hides input only", {{"A", "IU", ""}, {"B", "I", "I"}}, "B.input A.update"},
  };
  for (const Case& c : cases) {
    // Takes down the previous case's modes without the queue; the calls this logs are cleared by
    // PushSpecs.
    stack->fFlushNow(1, nullptr);
    PushSpecs(c.modes);
    stack->Poll(0);
    EXPECT_EQ(Joined(), c.expected) << c.name;
  }
}

TEST_F(ModeStack, TheDeviceStatusReachesInput) {
  PushAll({NewMode("A", "I")});
  // The argument of Poll is passed on to Input, and RecordingMode writes "input!" when it is not
  // 0.
  stack->Poll(1);
  EXPECT_EQ(Joined(), "A.input!");
}

TEST_F(ModeStack, PausedModesScreenshotsAndTheTimeStepHoldInputAndUpdate) {
  // The screenshot and time step settings are read from this object through feSystem. The other
  // tests leave the pointer null, and a poll has to work without it.
  CFSystem* system = feSystem = new ("File", 0, 0x100D) CFSystem();
  RecordingMode* a = NewMode("A", "IUD");
  RecordingMode* b = NewMode("B", "IUD");
  b->pauseFlags.allFlags = FMODEPAUSE_GUI;  // A keeps its default, the debug pause
  PushAll({a, b});

  // A mode is held when its pause flags share a bit with the stack's. B has the gui bit and misses
  // input and update, A has the debug bit alone and runs on, and both are still rendered.
  stack->pauseFlags.allFlags = FMODEPAUSE_GUI;
  stack->Poll(0);
  EXPECT_EQ(Joined(), "A.input A.update [ A.render B.render ]") << "B shares the stack's pause kind";
  stack->pauseFlags.allFlags = 0;

  Log().clear();
  system->takingScreenshot = 1;
  stack->Poll(0);
  EXPECT_EQ(Joined(), "[ A.render B.render ]") << "no input or update while a screenshot is taken";
  system->takingScreenshot = 0;

  system->enableTimeStep = 1;
  // The flip count is a global, so it is saved here and put back after the loop.
  const u32 flips = bFlipCount;
  // With the time step on, updates run when the flip count is a multiple of 10: 20 lets them
  // through and 21 holds them, while input and rendering go on in both.
  for (u32 count : {20u, 21u}) {
    Log().clear();
    bFlipCount = count;
    stack->Poll(0);
    EXPECT_EQ(Joined(), count % 10 ? "A.input B.input [ A.render B.render ]"
                                   : "A.input B.input A.update B.update [ A.render B.render ]")
        << "flip count " << count;
  }
  bFlipCount = flips;
  delete system;
  feSystem = nullptr;
}

// --- Focus and visibility ---

TEST_F(ModeStack, FocusAndVisibilityFollowPollOpaqueAndBehaviour) {
  // For each type the stack is walked from the top. The first mode that polls it and is not NEVER
  // takes the focus, and modes further down stay visible until an opaque one ends the walk. In the
  // ALWAYS case B covers D without polling it, so nobody has focus for D, yet A remains visible.
  struct Case {
    const char* name;
    std::vector<ModeSpec> modes;
    const char* expected;  // focus/visibility per mode from the bottom
  } cases[] = {
      {"the top mode polling a type takes its focus", {{"A", "IUD", ""}, {"B", "I", ""}}, "A=UD/IUD B=I/I"},
      {"a NEVER mode is skipped and the next one down gets focus",
       {{"A", "I", ""}, {"B", "I", "", "", "I"}},
       "A=I/I B=/"},
      {"an opaque mode stops the walk even when it does not poll the type", {{"A", "I", ""}, {"B", "", "I"}},
       "A=/ B=/"},
      {"an opaque mode is itself focused and visible", {{"A", "D", ""}, {"B", "D", "D"}}, "A=/ B=D/D"},
      {"ALWAYS is visible under an opaque mode without taking focus",
       {{"A", "D", "", "D"}, {"B", "U", "D"}},
       "A=/D B=U/U"},
      {"the types beyond the polls follow the same rules", {{"A", "SG", ""}, {"B", "S", ""}}, "A=G/SG B=S/S"},
  };
  for (const Case& c : cases) {
    stack->fFlushNow(1, nullptr);
    PushSpecs(c.modes);
    EXPECT_EQ(Flags(), c.expected) << c.name;
  }
}

TEST_F(ModeStack, PushesInOneFrameAreAllPushedBeforeAnyFocusCall) {
  stack->Push(NewMode("A", "D"), nullptr);
  stack->Push(NewMode("B", "U"), nullptr);
  stack->Push(NewMode("C", "I"), nullptr);
  EXPECT_EQ(Stack(), "") << "requests wait for the queue";
  stack->fRunActionQueue();
  // The focus changes of the whole stack are reported before any visibility change, and both come
  // after the last Pushed, so a mode can rely on its neighbours being on the stack by then.
  EXPECT_EQ(Joined(),
            "A.pushed B.pushed C.pushed A.+focus:D B.+focus:U C.+focus:I A.+vis:D B.+vis:U C.+vis:I");

  Log().clear();
  stack->Push(NewMode("D", "I", "I"), nullptr);
  stack->fRunActionQueue();
  EXPECT_EQ(Joined(), "D.pushed C.-focus:I D.+focus:I C.-vis:I D.+vis:I");
}

TEST_F(ModeStack, FindFirstVisibleModeWalksEitherWayAndFiltersByBehaviour) {
  RecordingMode* a = NewMode("A", "D");
  RecordingMode* b = NewMode("B", "D");
  // The named field is the render entry of the behaviours array, so B counts as ALWAYS for render
  // while A stays NORMAL.
  b->renderBehaviour = EFMODEBEHAVIOUR_ALWAYS;
  PushAll({a, b, NewMode("C", "I")});
  const EFModeStackFocusType kRender = EFMODESTACKFOCUSTYPE_RENDER;
  EXPECT_EQ(stack->FindFirstVisibleMode(kRender, EFMODEBEHAVIOUR_NORMAL, EFFOCUSSENSE_BOTTOMUP), a);
  // From the top, C does not poll render and B has the wrong behaviour, so the search goes on down
  // to A.
  EXPECT_EQ(stack->FindFirstVisibleMode(kRender, EFMODEBEHAVIOUR_NORMAL, EFFOCUSSENSE_TOPDOWN), a);
  EXPECT_EQ(stack->FindFirstVisibleMode(kRender, EFMODEBEHAVIOUR_ALWAYS, EFFOCUSSENSE_BOTTOMUP), b);
  EXPECT_EQ(stack->FindFirstVisibleMode(kRender, EFMODEBEHAVIOUR_ANY, EFFOCUSSENSE_TOPDOWN), b);
  EXPECT_EQ(stack->FindFirstVisibleMode(EFMODESTACKFOCUSTYPE_UPDATE, EFMODEBEHAVIOUR_ANY, EFFOCUSSENSE_TOPDOWN),
            nullptr);
}

// --- The queue ---

TEST_F(ModeStack, RequestsMadeDuringThePollRunAtItsEnd) {
  RecordingMode* a = NewMode("A", "IU");
  // The callback is a plain function pointer and cannot capture the fixture, so it goes through
  // the global stack. It runs on each Input, which is why this test polls once.
  a->onPoll = [](RecordingMode*) { feModeStack->Push(NewMode("B", "I"), nullptr); };
  PushAll({a});
  stack->Poll(0);
  // B is pushed after A's update although it was requested during A's input, so B is not polled in
  // that frame and the poll order does not change under the loop.
  EXPECT_EQ(Joined(), "A.input A.update B.pushed A.-focus:I B.+focus:I B.+vis:I");
  EXPECT_EQ(Stack(), "AB");
}

TEST_F(ModeStack, TheQueueHoldsSixteenRequestsAndIgnoresTheSeventeenth) {
  // A depth of 40 leaves the length of the queue as the one limit that these pushes can meet.
  SetDepth("40");
  static const char* kTags[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"};
  for (const char* tag : kTags) stack->Push(NewMode(tag), nullptr);
  ASSERT_EQ(stack->actionQueueSize, 16);

  testing::internal::CaptureStderr();
  RecordingMode* refused = NewMode("X");
  // A push refused because the queue is full leaves the mode with the caller, who has to release
  // it. That differs from a push refused later by a full stack, where the stack releases the mode.
  stack->Push(refused, nullptr);
  CFMode* byName = stack->Push("CFMode_World", nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(byName, nullptr) << "a push by name is refused before the mode is made";
  EXPECT_NE(log.find("ignored"), std::string::npos) << log;
  EXPECT_EQ(Joined(), "") << "a refused mode stays the caller's";
  refused->Release();

  Log().clear();
  stack->Poll(0);
  EXPECT_EQ(Stack(), "0123456789abcdef");
  EXPECT_EQ(stack->actionQueueSize, 0);
}

TEST_F(ModeStack, APostPopCanPushTheNextModeInTheSameRun) {
  RecordingMode* a = NewMode("A", "I");
  // The request is added while the queue is being run, and the runner carries on until the queue
  // is empty, so B arrives in the same frame. Focus is worked out after that, once for both
  // changes.
  a->onPostPop = [](RecordingMode*, void*) { feModeStack->Push(NewMode("B", "I"), nullptr); };
  PushAll({a});
  stack->PopDownTo(a, 1, nullptr);
  stack->Poll(0);
  EXPECT_EQ(Joined(), "A.input A.-focus:I A.-vis:I A.prepop A.postpop A.deleted B.pushed B.+focus:I B.+vis:I");
  EXPECT_EQ(Stack(), "B");
  Log().clear();
  // A second poll shows that the poll order was rebuilt: the deleted A is gone from it and B has
  // been added.
  stack->Poll(0);
  EXPECT_EQ(Joined(), "B.input");
}

TEST_F(ModeStack, APopLosesFocusAndVisibilityThenPrePopPostPopAndRelease) {
  RecordingMode* a = NewMode("A", "I");
  RecordingMode* b = NewMode("B", "IS", "I");
  PushAll({a, b});
  b->AddRef();  // someone else holds B: the pop's release must not delete it
  // Two references are held here, the one from creation that the push took over and the one just
  // added. The pop drops the first, so B survives with a count of 1.
  stack->Pop(nullptr);
  stack->fRunActionQueue();
  // The mode hears of its losses before PrePop, while it is still whole. A gains input after B has
  // gone, because B was opaque to it.
  EXPECT_EQ(Joined(), "B.-focus:IS B.-vis:IS B.prepop B.postpop A.+focus:I A.+vis:I");
  EXPECT_EQ(b->fRefCount, 1);
  EXPECT_EQ(stack->currentMode, nullptr) << "a popped mode is not left as the current one";
  b->Release();
  EXPECT_EQ(Log().back(), "B.deleted");
}

TEST_F(ModeStack, APendingActionDefersTheRestOfTheQueueToTheNextPoll) {
  RecordingMode* a = NewMode("A", "I");
  RecordingMode* b = NewMode("B", "I");
  // A pending action holds back the removal of a mode, not its push, so B still gets onto the
  // stack.
  b->modeFlags.actionPending = 1;
  PushAll({a});
  stack->Push(b, nullptr);
  stack->Pop(nullptr);
  stack->Push(NewMode("C", "I"), nullptr);
  // The queue keeps its order: once the pop has to wait, the push of C behind it waits as well, or
  // C would land on top of B and be popped in its place.
  stack->fRunActionQueue();
  EXPECT_EQ(Stack(), "AB") << "the push before the pop ran";
  EXPECT_EQ(stack->actionQueueSize, 2) << "the pop and the push after it wait";
  EXPECT_EQ(stack->actionQueue[0].action, EFMODESTACKACTIONTYPE_POP);
  EXPECT_EQ(Flags(), "A=/I B=I/I") << "the flags follow what already ran";

  stack->Poll(0);
  EXPECT_EQ(Stack(), "AB") << "still pending";
  b->modeFlags.actionPending = 0;
  // With the flag cleared both waiting requests run in this one poll: B is popped and then C is
  // pushed.
  stack->Poll(0);
  EXPECT_EQ(Stack(), "AC");
}

TEST_F(ModeStack, PendingExtractsAndFlushesWaitToo) {
  RecordingMode* a = NewMode("A", "I");
  RecordingMode* b = NewMode("B", "I");
  PushAll({a, b});
  // An extract waits on the mode it removes, wherever that is on the stack, so A holds it up from
  // below B.
  a->modeFlags.actionPending = 1;
  stack->ExtractMode(a, nullptr);
  stack->fRunActionQueue();
  EXPECT_EQ(Stack(), "AB");
  a->modeFlags.actionPending = 0;
  // B is now the pending one, which does not concern an extract of A, but holds up the flush that
  // follows because B is on top.
  b->modeFlags.actionPending = 1;
  stack->fRunActionQueue();
  EXPECT_EQ(Stack(), "B") << "the extract no longer waits";
  stack->Flush(1, nullptr);
  stack->fRunActionQueue();
  EXPECT_EQ(Stack(), "B") << "the flush waits for the top mode";
  b->modeFlags.actionPending = 0;
  stack->fRunActionQueue();
  EXPECT_EQ(Stack(), "");
}

TEST_F(ModeStack, AnExtractOfAModeAnEarlierRequestPoppedDoesNothing) {
  RecordingMode* a = NewMode("A");
  RecordingMode* c = NewMode("C");
  PushAll({a, NewMode("B"), c});
  // Requests run in order, so this one has taken B and C off before the extract is reached. The
  // extract then finds no such entry and must leave the stack as it is.
  stack->PopDownTo(a, 0, nullptr);
  stack->ExtractMode(c, nullptr);  // c is gone by the time this runs
  stack->fRunActionQueue();
  EXPECT_EQ(Stack(), "A");
}

// --- Immediate operations ---

TEST_F(ModeStack, ExtractFromTheMiddleMakesThePopCalls) {
  RecordingMode* b = NewMode("B", "U");
  PushAll({NewMode("A", "I"), b, NewMode("C", "D")});
  stack->ExtractMode(b, nullptr);
  stack->fRunActionQueue();
  // A and C appear in no call: they poll other types than B, so their flags are the same before
  // and after.
  EXPECT_EQ(Joined(), "B.-focus:U B.-vis:U B.prepop B.postpop B.deleted");
  EXPECT_EQ(Stack(), "AC");
}

TEST_F(ModeStack, MovesReorderTheStack) {
  // Stacks are written bottom first, so UP moves a letter to the right: B up turns ABCD into ACBD.
  // Moving past either end changes nothing.
  struct Case {
    const char* mode;
    EFModeStackMoveType move;
    const char* expected;
  } cases[] = {
      {"B", EFMODESTACKMOVETYPE_UP, "ACBD"},     {"B", EFMODESTACKMOVETYPE_DOWN, "BACD"},
      {"A", EFMODESTACKMOVETYPE_DOWN, "ABCD"},   {"D", EFMODESTACKMOVETYPE_UP, "ABCD"},
      {"C", EFMODESTACKMOVETYPE_BOTTOM, "CABD"}, {"B", EFMODESTACKMOVETYPE_TOP, "ACDB"},
      {"D", EFMODESTACKMOVETYPE_TOP, "ABCD"},    {"A", EFMODESTACKMOVETYPE_BOTTOM, "ABCD"},
  };
  for (const Case& c : cases) {
    stack->fFlushNow(1, nullptr);
    PushAll({NewMode("A"), NewMode("B"), NewMode("C"), NewMode("D")});
    stack->MoveMode(c.move, stack->FindEntry(c.mode, 0), nullptr);
    stack->fRunActionQueue();
    EXPECT_EQ(Stack(), c.expected) << c.mode << " move " << c.move;
  }
}

TEST_F(ModeStack, PopDownToInsertAndFlush) {
  struct Case {
    const char* name;
    void (*request)(CFModeStack* s);
    const char* expected;
  } cases[] = {
      {"pop down to B", [](CFModeStack* s) { s->PopDownTo(s->FindEntry("B", 0), 0, nullptr); }, "AB"},
      {"pop down to B inclusive", [](CFModeStack* s) { s->PopDownTo(s->FindEntry("B", 0), 1, nullptr); }, "A"},
      {"pop down to a mode not on the stack empties it",
       [](CFModeStack* s) {
         RecordingMode* x = NewMode("X");
         // X is not on the stack, so the search for it runs through to the bottom and pops A as
         // well. X was not handed over either, so the case releases it itself.
         s->PopDownTo(x, 1, nullptr);
         x->logging = 0;
         x->Release();
       },
       ""},
      {"insert beneath B", [](CFModeStack* s) { s->InsertMode(s->FindEntry("B", 0), NewMode("X"), nullptr); },
       "AXBC"},
      {"a flush stops at a permanent mode",
       [](CFModeStack* s) {
         // The flush works from the top: it pops C, meets the permanent B and stops, so A beneath
         // B stays too.
         s->FindEntry("B", 0)->modeFlags.permanent = 1;
         s->Flush(0, nullptr);
       },
       "AB"},
      {"a flush with permanent modes pops everything",
       [](CFModeStack* s) {
         s->FindEntry("B", 0)->modeFlags.permanent = 1;
         s->Flush(1, nullptr);
       },
       ""},
  };
  for (const Case& c : cases) {
    // The 1 makes the flush include permanent modes. Without it the B marked permanent by one case
    // would still be there in the next.
    stack->fFlushNow(1, nullptr);
    PushAll({NewMode("A"), NewMode("B"), NewMode("C")});
    c.request(stack);
    stack->fRunActionQueue();
    EXPECT_EQ(Stack(), c.expected) << c.name;
  }
}

TEST_F(ModeStack, AnInsertBeneathAModeNotOnTheStackIsRefused) {
  PushAll({NewMode("A")});
  RecordingMode* outside = NewMode("Y");
  testing::internal::CaptureStderr();
  // The request took over X, so the refusal deletes it. Y merely names the place and stays with
  // the test, which releases it at the end.
  stack->InsertMode(outside, NewMode("X"), nullptr);
  stack->fRunActionQueue();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Stack(), "A");
  EXPECT_EQ(Joined(), "X.deleted");
  EXPECT_NE(log.find("refused"), std::string::npos) << log;
  outside->logging = 0;
  outside->Release();
}

TEST_F(ModeStack, APushBeyondTheDepthIsRefusedWithALogLineAndTheStackUnchanged) {
  SetDepth("2");
  stack->Push(NewMode("A", "I"), nullptr);
  stack->Push(NewMode("B", "I"), nullptr);
  // The queue accepts this push; the depth is checked when the request runs, so the refusal is
  // logged inside the capture below.
  stack->Push(NewMode("C", "I"), nullptr);
  testing::internal::CaptureStderr();
  stack->fRunActionQueue();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Stack(), "AB");
  EXPECT_EQ(stack->stackSize, 2);
  EXPECT_NE(log.find("stack is full"), std::string::npos) << log;
  // The refused mode is released without a Pushed call, and the others get their focus and
  // visibility as if it had not been requested.
  EXPECT_EQ(Joined(), "A.pushed B.pushed C.deleted B.+focus:I A.+vis:I B.+vis:I") << "C never hears Pushed";

  Log().clear();
  stack->InsertMode(stack->FindEntry("A", 0), NewMode("D"), nullptr);
  testing::internal::CaptureStderr();
  stack->fRunActionQueue();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Stack(), "AB") << "an insert into a full stack is refused too";
  EXPECT_EQ(Joined(), "D.deleted");
}

TEST_F(ModeStack, AnOutOfRangeDepthIsRefusedForTheDefault) {
  // 0 and 101 lie just outside the accepted range, and 100, tested after the loop, is its upper
  // end. A refused value gives the default of 20 and not the nearest limit.
  for (const char* depth : {"0", "-3", "101", "5000"}) {
    testing::internal::CaptureStderr();
    SetDepth(depth);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stack->stackDepth, 20) << depth;
    EXPECT_NE(log.find("modestackdepth"), std::string::npos) << log;
    // SetDepth makes a new variables object on each call, so the old one is deleted first.
    // TearDown deletes the one from the last call.
    delete feEnvVars;
    feEnvVars = nullptr;
  }
  SetDepth("100");
  EXPECT_EQ(stack->stackDepth, 100);
}

// --- Creation by name, searches, package callbacks, destruction ---

class FailingMode : public RecordingMode {
 public:
  // The flag is raised during construction, so it is already set when the stack first sees the
  // mode.
  FailingMode() : RecordingMode("F") { modeFlags.creationFailed = 1; }
};

TEST_F(ModeStack, PushByNameCreatesThroughTheRegistry) {
  feRegisterClass("TestFailingMode", []() -> CFFactoryClass* { return new ("File", 0, 0x100D) FailingMode(); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(stack->Push("NoSuchMode", nullptr), nullptr);
  testing::internal::GetCapturedStderr();
  // The class is registered in mixed case and asked for in lower case. It is found and made, so
  // the null returned here comes from the failed creation and not from an unknown name.
  EXPECT_EQ(stack->Push("testfailingmode", nullptr), nullptr);
  EXPECT_EQ(Joined(), "F.deleted") << "a mode whose creation failed is deleted";

  Log().clear();
  // Handing over a mode whose creation failed also deletes it, so the caller must not touch or
  // release it afterwards. Nothing is put in the queue.
  stack->Push(new ("File", 0, 0x100D) FailingMode(), nullptr);
  EXPECT_EQ(Joined(), "F.deleted");
  EXPECT_EQ(stack->actionQueueSize, 0);

  CFMode* world = stack->Push("cfmode_WORLD", nullptr);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(stack->stackSize, 0) << "returned before the push runs, so the caller can set it up";
  // The second argument extends the search by CRC to modes that are still queued, which is how a
  // pushed mode can be found before the queue runs.
  EXPECT_EQ(stack->FindEntry(bkStringLwrCRC("CFMode_World", 0), 1), world);
  EXPECT_EQ(stack->FindEntry(bkStringLwrCRC("CFMode_World", 0), 0), nullptr);
  EXPECT_EQ(stack->FindEntry("CFMode_World", 1), nullptr) << "by name the stack alone is searched";
  stack->fRunActionQueue();
  EXPECT_EQ(stack->FindEntry("CFMode_World", 0), world);
}

TEST_F(ModeStack, FindEntryTakesTheTopmostOfAClass) {
  RecordingMode* lower = NewMode("A");
  RecordingMode* upper = NewMode("A");
  PushAll({lower, NewMode("B"), upper});
  // The search runs from the top, so of two modes with the same class name the upper one is found.
  // The lower-case "a" matches because names are compared without case.
  EXPECT_EQ(stack->FindEntry("a", 0), upper);
  EXPECT_EQ(stack->FindEntry("C", 0), nullptr);
}

TEST_F(ModeStack, PackageCallbacksGoBottomToTop) {
  PushAll({NewMode("A"), NewMode("B")});
  stack->fPackageCallback(EFPACKAGE_REASON_LOADED, nullptr);
  EXPECT_EQ(Joined(), "A.package1 B.package1");
}

TEST_F(ModeStack, DestroyingTheStackPopsItsModesAndReleasesQueuedOnes) {
  PushAll({NewMode("A", "I")});
  // Q stays in the queue. It was not on the stack, so it is released without the pop calls that A
  // gets.
  stack->Push(NewMode("Q"), nullptr);
  delete stack;
  // The fixture's TearDown deletes this pointer again, and deleting null does nothing.
  stack = nullptr;
  EXPECT_EQ(Joined(), "A.-focus:I A.-vis:I A.prepop A.postpop A.deleted Q.deleted");
}

TEST_F(ModeStack, AnImmediateFlushBeforeAPollLeavesNothingStale) {
  PushAll({NewMode("A", "IURDO"), NewMode("B", "IURDO")});
  // This flush bypasses the queue and deletes both modes at once, so the poll must not call
  // through the entries it still has for them. The empty log also shows that no scene is opened.
  stack->fFlushNow(1, nullptr);
  Log().clear();
  stack->Poll(0);  // the poll order still names the popped modes until it is recomputed
  EXPECT_EQ(Joined(), "");
}

TEST_F(ModeStack, FlagWordsPutTheFirstFieldInTheTopBit) {
  TFModeStackFocusFlags f;
  f.allFlags = 0x80000000u;
  EXPECT_TRUE(f.input);
  // Type t has the bit 0x80000000 >> t. CLIENT4 is type 11, which gives 0x00100000.
  f.allFlags = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_CLIENT4);
  EXPECT_TRUE(f.client4);
  EXPECT_EQ(f.allFlags, 0x00100000u);
  TFModeFlags m;
  // The words are cleared before one field is set, so the comparison shows the bit of that field
  // and nothing left over.
  m.allFlags = 0;
  m.permanent = 1;
  EXPECT_EQ(m.allFlags, 0x80000000u);
  m.allFlags = 0;
  m.isWorld = 1;
  // This is the fourth bit from the top. The masks used with allFlags depend on this layout, so
  // adding or moving a field ahead of it would break them.
  EXPECT_EQ(m.allFlags, 0x10000000u);
  TFModePauseFlags p;
  p.allFlags = 0;
  p.debug = 1;
  EXPECT_EQ(p.allFlags, (unsigned int)FMODEPAUSE_DEBUG);
}

}  // namespace
