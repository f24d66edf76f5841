// Modes: defaults, the default operations and their contexts, flags, the controller ring; controllers:
// maps, channels, bindings, visibility and the two smoothed sticks.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "bInput/input.h"
#include "bKernel/timer.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFController.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFSystem.h"
#include "modes_support.h"

using namespace modetest;

namespace {

// --- Recording contexts and controllers ---

class LoggedCameraContext : public CFCameraContext {
 public:
  LoggedCameraContext() : CFCameraContext("CFCameraContext") {}
  ~LoggedCameraContext() override { Log().push_back("camera.deleted"); }
  // The time step is cut to a whole number for the log, so a step of 2.0 is written as
  // "camera.input2" and the expected strings stay short.
  void fInput(float dt) override { Log().push_back("camera.input" + std::to_string((int)dt)); }
  void fUpdate(float dt) override { Log().push_back("camera.update" + std::to_string((int)dt)); }
  void SetupView() override { Log().push_back("camera.view"); }
};

// Logs its update and its deletion but not its activation by a render, which is why the test
// checks that through feCurrentDisplayContext instead of the log.
class LoggedDisplayContext : public CFDisplayContext {
 public:
  LoggedDisplayContext() : CFDisplayContext(0, "CFDisplayContext") {}
  ~LoggedDisplayContext() override { Log().push_back("display.deleted"); }
  void fUpdate(float dt) override { Log().push_back("display.update" + std::to_string((int)dt)); }
};

class LoggedLightingContext : public CFLightingContext {
 public:
  LoggedLightingContext() : CFLightingContext("CFLightingContext") {}
  ~LoggedLightingContext() override { Log().push_back("lighting.deleted"); }
};

class LoggedSoundContext : public CFSoundContext {
 public:
  LoggedSoundContext() : CFSoundContext("CFSoundContext") {}
  ~LoggedSoundContext() override { Log().push_back("sound.deleted"); }
};

// Takes its id from nextId when constructed, so the log tells controllers apart by the order they
// were made in. Its Update replaces the stick handling of CFController, so the stick tests create
// the plain class directly.
class LoggedController : public CFController {
 public:
  ~LoggedController() override { Log().push_back("controller" + std::to_string(id) + ".deleted"); }
  void Update() override { Log().push_back("controller" + std::to_string(id) + ".update"); }
  // Set back to 0 by the fixture's SetUp; without that the ids, and so the expected log texts,
  // would depend on which tests ran before.
  static int nextId;
  int id = nextId++;
};
int LoggedController::nextId = 0;

class Modes : public StackTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it starts the heap and empties the log; the statics
    // reset below may still refer to the previous test's objects.
    StackTest::SetUp();
    bInitTimer();
    bInputMapList = nullptr;  // the heap was restarted under any maps of an earlier test
    bExclusiveMap = nullptr;
    LoggedController::nextId = 0;
    // The delta is a static that outlives the test, so it is saved here and put back in TearDown
    // for tests that change it.
    savedDelta = CFSystem::deltaT60ths;
  }
  void TearDown() override {
    CFSystem::deltaT60ths = savedDelta;
    StackTest::TearDown();
  }
  // Registering under the engine's own name makes CreateController produce the logging class. The
  // base SetUp empties the registry and registers the engine classes again, so the replacement
  // ends with the test.
  void UseLoggedControllers() {
    feRegisterClass("CFController", []() -> CFFactoryClass* { return new ("File", 0, 0x100D) LoggedController(); });
  }
  float savedDelta = 1.0f;
};

TEST_F(Modes, ANewModePollsNothingAndHasTheDefaults) {
  CFMode* m = new ("File", 0, 0x100D) CFMode("TestMode");
  EXPECT_EQ(m->fRefCount, 1);
  // The class name is hashed in lower case, so "TestMode" and "testmode" give the same CRC and
  // lookups by name ignore case.
  EXPECT_EQ(m->classNameCrc, bkStringLwrCRC("testmode", 0));
  // In type order: input, update, pre-render, render, post-render. Lower values are polled first.
  const int priorities[] = {-60, -20, 20, 60, 100};
  for (int t = 0; t < EFMODESTACKFOCUSTYPE_POLLABLE_NOOF; ++t) EXPECT_EQ(m->priorities[t], priorities[t]) << t;
  // The named fields have to agree with the first and last entries of the array checked above.
  EXPECT_EQ(m->inputPriority, -60);
  EXPECT_EQ(m->postRenderPriority, 100);
  for (EFModeBehaviour b : m->behaviours) EXPECT_EQ(b, EFMODEBEHAVIOUR_NORMAL);
  // OR-ing the three words lets one comparison show that no bit is set in any of them.
  EXPECT_EQ(m->pollFlags.allFlags | m->opaqueFlags.allFlags | m->modeFlags.allFlags, 0u);
  EXPECT_EQ(m->pauseFlags.allFlags, (unsigned int)FMODEPAUSE_DEBUG);
  EXPECT_TRUE(m->pauseFlags.debug);
  EXPECT_EQ(m->controllerList, nullptr);
  EXPECT_EQ(m->timeRunning60ths, 0.0f);

  // With no poll flags set, even a mode that is on the stack gets no focus, no visibility and no
  // entry in the poll order.
  stack->Push(m, nullptr);
  stack->fRunActionQueue();
  EXPECT_EQ(m->hasFocusFlags.allFlags | m->hasVisibilityFlags.allFlags, 0u);
  EXPECT_EQ(stack->pollOrder->noofElements, 0);
}

TEST_F(Modes, TheDefaultOperationsDriveTheContextsAndControllers) {
  UseLoggedControllers();
  // A step other than 1 shows up in the log as "update2", which proves that the contexts receive
  // the system's delta and not a constant.
  CFSystem::deltaT60ths = 2.0f;
  CFMode* m = new ("File", 0, 0x100D) CFMode("TestMode");
  // The setters take over the creation reference of a context: the test does not release these
  // objects, and the mode's own release deletes them.
  m->SetCameraContext(new ("File", 0, 0x100D) LoggedCameraContext());
  m->SetDisplayContext(new ("File", 0, 0x100D) LoggedDisplayContext());
  m->SetLightingContext(new ("File", 0, 0x100D) LoggedLightingContext());
  LoggedSoundContext* sound = new ("File", 0, 0x100D) LoggedSoundContext();
  m->SetSoundContext(sound);
  // The sound context is given a pointer back to the mode that it belongs to.
  EXPECT_EQ(sound->modePtr, m);
  m->CreateController();
  m->CreateController();
  Log().clear();

  struct Case {
    const char* name;
    void (*call)(CFMode* m);
    const char* expected;
  } cases[] = {
      {"update", [](CFMode* m) { m->Update(); }, "camera.view camera.update2 display.update2"},
      {"render", [](CFMode* m) { m->Render(); }, "camera.view"},
      {"input", [](CFMode* m) { m->Input(0); }, "camera.input2 controller0.update controller1.update"},
      {"the rest do nothing by default",
       [](CFMode* m) {
         // The flags are a union of single bits and one word, so clearing the word clears each of
         // them.
         TFModeStackFocusFlags none;
         none.allFlags = 0;
         m->Pushed(nullptr);
         m->PrePop(nullptr);
         m->PostPop(nullptr);
         m->PreRender();
         m->PostRender();
         m->GainedFocus(none);
         m->LostFocus(none);
         m->GainedVisibility(none);
         m->LostVisibility(none);
         m->PackageCallback(EFPACKAGE_REASON_CLOSED, nullptr);
         m->ForceDebounce();
       },
       ""},
  };
  // Emptying the log before each call means that the expected text holds the effects of that call
  // alone. The cases share one mode, so its running time carries over to the check after the loop.
  for (const Case& c : cases) {
    Log().clear();
    c.call(m);
    EXPECT_EQ(Joined(), c.expected) << c.name;
  }
  // Update ran once among the cases, so the running time is 0 + 2.0; rendering and input do not
  // advance it.
  EXPECT_EQ(m->timeRunning60ths, 2.0f);
  // The render case has already run, so the pointer is cleared first; otherwise a value left from
  // that call could satisfy the check.
  feCurrentDisplayContext = nullptr;
  m->Render();
  EXPECT_EQ(feCurrentDisplayContext, m->displayContext) << "the render applies the mode's display context";

  Log().clear();
  m->Release();
  // The deletion order is fixed: display, lighting, camera and sound contexts, then the
  // controllers from the head of the ring.
  EXPECT_EQ(Joined(),
            "display.deleted lighting.deleted camera.deleted sound.deleted controller0.deleted controller1.deleted");
}

TEST_F(Modes, TheContextGettersCreateTheRegisteredClasses) {
  CFMode* m = new ("File", 0, 0x100D) CFMode("TestMode");
  struct Case {
    const char* name;
    CFFactoryClass* (*get)(CFMode* m);
  } cases[] = {
      {"CFCameraContext", [](CFMode* m) -> CFFactoryClass* { return m->GetCameraContext(); }},
      {"CFLightingContext", [](CFMode* m) -> CFFactoryClass* { return m->GetLightingContext(); }},
      {"CFDisplayContext", [](CFMode* m) -> CFFactoryClass* { return m->GetDisplayContext(); }},
      {"CFSoundContext", [](CFMode* m) -> CFFactoryClass* { return m->GetSoundContext(); }},
  };
  for (const Case& c : cases) {
    // A getter makes a new object and does not store it in the mode. The caller owns the reference
    // and has to release it, as here, or hand it to the matching setter, as done with the camera
    // below.
    CFFactoryClass* made = c.get(m);
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_STREQ(made->className, c.name);
    made->Release();
  }
  feRegisterClass("CFCameraContext", []() -> CFFactoryClass* { return new ("File", 0, 0x100D) LoggedCameraContext(); });
  CFCameraContext* game = m->GetCameraContext();
  // The logging class passes the same class name to its base, so className cannot tell the two
  // apart and the dynamic type is checked.
  EXPECT_NE(dynamic_cast<LoggedCameraContext*>(game), nullptr) << "the game's class registered in its place";
  m->SetCameraContext(game);
  Log().clear();
  m->Release();
  EXPECT_EQ(Joined(), "camera.deleted");
}

TEST_F(Modes, SettingFlagsReplacesTheMaskedBitsAndMarksTheStack) {
  CFMode* m = new ("File", 0, 0x100D) CFMode("TestMode");
  m->SetPollFlags(Bits("IUD"), FMODESTACKFOCUS_ALL);
  EXPECT_EQ(stack->flagsNeedUpdating, 1);
  // The second argument is a mask: bits inside it are replaced and the rest are kept. From IUD,
  // the mask UO clears U and sets O, which leaves IDO.
  m->SetPollFlags(Bits("O"), Bits("UO"));
  EXPECT_EQ(Types(m->pollFlags.allFlags), "IDO");
  // Cleared by hand so that the check below proves that SetOpaqueFlags marks the stack by itself.
  stack->flagsNeedUpdating = 0;
  // G lies outside the mask, so it is dropped although the new flags contain it.
  m->SetOpaqueFlags(Bits("IG"), Bits("I"));
  EXPECT_EQ(Types(m->opaqueFlags.allFlags), "I");
  EXPECT_EQ(stack->flagsNeedUpdating, 1);

  // A change made outside the queue is taken up after the next poll.
  stack->Push(m, nullptr);
  stack->fRunActionQueue();
  m->SetPollFlags(Bits("U"), FMODESTACKFOCUS_ALL);
  // The poll ends by recomputing focus and visibility when the stack is marked, which also clears
  // the mark. The mode now polls updates alone, so U is the one type it has focus for.
  stack->Poll(0);
  EXPECT_EQ(stack->flagsNeedUpdating, 0);
  EXPECT_EQ(Types(m->hasFocusFlags.allFlags), "U");
}

// --- The controller ring ---

TEST_F(Modes, ControllersFormARingThatReleasingKeepsLinked) {
  UseLoggedControllers();
  CFMode* m = new ("File", 0, 0x100D) CFMode("TestMode");
  CFController* c0 = m->CreateController();
  CFController* c1 = m->CreateController();
  CFController* c2 = m->CreateController();
  // The first controller made stays the head and later ones are linked in at the tail, so walking
  // next from the head gives the order of creation.
  EXPECT_EQ(m->controllerList, c0);
  EXPECT_EQ(c0->next, c1);
  EXPECT_EQ(c1->next, c2);
  EXPECT_EQ(c2->next, c0);
  EXPECT_EQ(c0->prev, c2);

  // Releasing the head has to move controllerList on before the object goes, or the mode would be
  // left pointing at a deleted controller.
  m->ReleaseController(c0);
  EXPECT_EQ(m->controllerList, c1) << "the next one heads the ring";
  EXPECT_EQ(c1->prev, c2);
  EXPECT_EQ(c2->next, c1);
  m->ReleaseController(c2);
  // A single remaining controller is linked to itself, so a walk round the ring needs no null
  // check.
  EXPECT_EQ(c1->next, c1);
  m->ReleaseController(c1);
  EXPECT_EQ(m->controllerList, nullptr) << "releasing the only controller empties the ring";
  EXPECT_EQ(Joined(), "controller0.deleted controller2.deleted controller1.deleted");
  m->Release();
}

// --- Controller maps ---

class Controllers : public Modes {};

TEST_F(Controllers, TheMapIsMadeFromTheDescriptions) {
  // A maximum of 0 selects the default of 32760. The last two numbers are the auto-repeat start
  // and repeat delays; giving them turns on the repeat flag although the description does not name
  // it.
  _TFInputChannelDesc channels[] = {
      {"Jump", "jump", 0, 0, 0, 0},
      {"Menu", "menu", BICHANNELFLAG_DEBOUNCE, 1000, 300, 50},
  };
  // The first field is the channel index and -1 there ends the list. The two inputs after it
  // become inputID[0] and inputID[1], the positive and the negative side of the channel.
  _TFInputBindingDesc bindings[] = {
      {0, BIINPUT_GAMECUBE_A, 0, 50},
      {1, BIINPUT_GAMECUBE_X1, BIINPUT_GAMECUBE_Y1, 0},
      {-1, 0, 0, 0},
  };
  CFMode* m = new ("File", 0, 0x100D) CFMode("TestMode");
  // Set by hand in place of a push, so that the controller is made while its mode is visible for
  // input and its map starts enabled.
  m->hasVisibilityFlags.allFlags = Bits("I");
  CFController* c = m->CreateController(2, 2, channels, bindings);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->fNoofActiveInputs, 2);
  EXPECT_EQ(c->padNumber, 2);
  _TBIInputChannel* jump = c->channels[0];
  _TBIInputChannel* menu = c->channels[1];
  EXPECT_STREQ(jump->name, "Jump");
  EXPECT_EQ(jump->type, BICHANNELTYPE_COMPOUND);
  EXPECT_EQ(jump->maxValue, 32760) << "0 means full scale";
  EXPECT_EQ(jump->flags, 0u);
  EXPECT_EQ(menu->maxValue, 1000);
  EXPECT_EQ(menu->flags, (unsigned)(BICHANNELFLAG_DEBOUNCE | BICHANNELFLAG_AUTOREPEAT)) << "a delay adds repeat";
  // Delays are given in milliseconds and stored in timer ticks: a thousandth of the frequency
  // times 300, and times 50 for the repeat.
  EXPECT_EQ(menu->autoRepeatStartDelay, (unsigned)(bTimerFrequency / 1000 * 300));
  EXPECT_EQ(menu->autoRepeatRepeatDelay, (unsigned)(bTimerFrequency / 1000 * 50));

  ASSERT_EQ(jump->noofBindings, 1);
  // A binding is packed into one word: the input in the low bits, the pad number from bit 16 and
  // the last field of the description from bit 21. Here that adds 2 << 16 and 50 << 21.
  EXPECT_EQ(jump->bindings[0].inputID[0], (unsigned)(BIINPUT_GAMECUBE_A | 50u << 21 | 2u << 16));
  EXPECT_EQ(jump->bindings[0].inputID[1], 0u) << "no negative input";
  ASSERT_EQ(menu->noofBindings, 1);
  EXPECT_EQ(menu->bindings[0].inputID[0], (unsigned)(BIINPUT_GAMECUBE_X1 | 2u << 16));
  EXPECT_EQ(menu->bindings[0].inputID[1], (unsigned)(BIINPUT_GAMECUBE_Y1 | 2u << 16));
  EXPECT_EQ(c->fChannelMap->flags & BIMAPFLAG_DISABLED, 0u) << "enabled while visible for input";
  m->Release();
}

TEST_F(Controllers, AnyPadBindsWithoutAPortAndAnEmptyBindingListBindsNothing) {
  _TFInputChannelDesc channels[] = {{"Fire", "", 0, 0, 0, 0}};
  // The -1 ends the list at its first entry, so the input named beside it is not bound.
  _TFInputBindingDesc none[] = {{-1, BIINPUT_GAMECUBE_B, 0, 0}};
  CFController* c = new ("File", 0, 0x100D) CFController();
  c->CreateControllerMap(-1, 1, channels, none);
  EXPECT_EQ(c->channels[0]->noofBindings, 0);
  EXPECT_EQ(c->BindInput(0, BIINPUT_GAMECUBE_B, 0, 0), 1);
  // Pad -1 adds no port bits, so the stored word is the bare input.
  EXPECT_EQ(c->channels[0]->bindings[0].inputID[0], (unsigned)BIINPUT_GAMECUBE_B);
  c->Release();
}

TEST_F(Controllers, ChannelsAndBindingsBeyondTheMapAreRefusedWithALogLine) {
  CFController* c = new ("File", 0, 0x100D) CFController();
  // Without descriptions the map still has room for the requested number of channels, here one, to
  // be filled by CreateChannel.
  c->CreateControllerMap(0, 1, nullptr, nullptr);
  EXPECT_EQ(c->CreateChannel("One", "", 0, 0, 0, 0), 0);
  testing::internal::CaptureStderr();
  // CreateChannel returns the new channel's index, so its failure value is -1, while BindInput
  // returns 1 or 0.
  EXPECT_EQ(c->CreateChannel("Two", "", 0, 0, 0, 0), -1);
  EXPECT_EQ(c->BindInput(1, BIINPUT_GAMECUBE_A, 0, 0), 0);
  EXPECT_EQ(c->BindInput(-1, BIINPUT_GAMECUBE_A, 0, 0), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("CreateChannel"), std::string::npos) << log;
  EXPECT_NE(log.find("BindInput"), std::string::npos) << log;
  EXPECT_EQ(c->fNoofActiveInputs, 1);
  c->Release();
}

TEST_F(Controllers, TheMapIsEnabledOnlyWhileEnabledAndVisibleForInput) {
  _TFInputChannelDesc channels[] = {{"Fire", "", 0, 0, 0, 0}};
  RecordingMode* m = NewMode("A", "I");
  m->logging = 0;
  CFController* c = m->CreateController(0, 1, channels, nullptr);
  auto disabled = [c]() { return (c->fChannelMap->flags & BIMAPFLAG_DISABLED) != 0; };
  EXPECT_TRUE(disabled()) << "created before the mode is visible for input";
  EXPECT_EQ(c->hasFocus, 0);

  // Debouncing sets the held duration to 2, so it starts from another value to make the change
  // visible.
  c->channels[0]->duration = 5;
  PushAll({m});  // gains input visibility
  EXPECT_FALSE(disabled());
  EXPECT_EQ(c->hasFocus, 1);
  EXPECT_EQ(c->channels[0]->duration, 2) << "debounced on gaining visibility";

  c->Enable(0);
  EXPECT_TRUE(disabled());
  c->Enable(1);
  EXPECT_FALSE(disabled());

  stack->Push(NewMode("B", "I", "I"), nullptr);  // hides input from A
  stack->fRunActionQueue();
  EXPECT_TRUE(disabled());
  // Enable keeps its own setting apart from the mode's visibility, and the map opens when both
  // agree. Switching it off and on under B therefore leaves the map closed.
  c->Enable(0);
  c->Enable(1);
  EXPECT_TRUE(disabled()) << "enabling does not open the map of a hidden mode";
  c->Enable(0);
  stack->PopDownTo(m, 0, nullptr);
  stack->fRunActionQueue();
  EXPECT_TRUE(disabled()) << "a disabled controller stays closed when its mode is seen again";
  // The controller's hasFocus follows the mode's input visibility and not Enable, so it is 1 here
  // while the map is closed.
  EXPECT_EQ(c->hasFocus, 1);
}

// --- Sticks ---

TEST_F(Controllers, SticksAreSmoothedAndReportTheirFirstDeflection) {
  const int kFull = 32760;
  // One update: the raw channel values written before it, then the smoothed value and the edge
  // expected after it.
  struct Frame {
    int x, y;
    float value;
    int edge;
  };
  // The value moves from the old one towards the new magnitude by the slerp share: 0 + 0.5 * (1 -
  // 0) = 0.5, then 0.5 + 0.5 * (1 - 0.5) = 0.75. For two half deflections the squares sum to 0.5;
  // a first guess of 0.75 gives (0.75 + 0.5 / 0.75) / 2 = 0.708333, and the tolerance of 1e-4
  // tells that from the true root, 0.707107.
  struct Case {
    const char* name;
    float slerp;
    std::vector<Frame> frames;
  } cases[] = {
      {"slerp 1 follows the raw deflection", 1.0f, {{kFull / 2, 0, 0.5f, 1}, {kFull, 0, 1.0f, 0}, {0, 0, 0.0f, 0}}},
      {"slerp 0.5 from rest: 0.5, then 0.75", 0.5f, {{kFull, 0, 0.5f, 1}, {kFull, 0, 0.75f, 0}}},
      {"a deflection of 0.005 reads 0; the first above 0.01 is the edge", 1.0f,
       {{164, 0, 0.0f, 0}, {kFull / 10, 0, 0.1f, 1}, {kFull / 10, 0, 0.1f, 0}}},
      {"the magnitude is one Newton step from a halved exponent", 1.0f, {{kFull / 2, kFull / 2, 0.708333f, 1}}},
      {"a large magnitude is held at 1", 1.0f, {{kFull, kFull, 1.0f, 1}}},
  };
  for (const Case& c : cases) {
    // A new controller per case starts the smoothing from rest and forgets the previous
    // deflection, on which the edge depends.
    CFController* ctl = new ("File", 0, 0x100D) CFController();
    // The channels have no bindings, so the values written below are what Update reads.
    ctl->CreateControllerMap(0, 2, nullptr, nullptr);
    ctl->CreateChannel("X", "", 0, 0, 0, 0);
    ctl->CreateChannel("Y", "", 0, 0, 0, 0);
    ctl->SetInputStick(EFINPUTSTICK_RIGHT, 0, 1, c.slerp);
    int n = 0;
    for (const Frame& f : c.frames) {
      ctl->channels[0]->value = f.x;
      ctl->channels[1]->value = f.y;
      ctl->Update();
      EXPECT_NEAR(ctl->rightStick.value, f.value, 1e-4f) << c.name << " frame " << n;
      EXPECT_EQ(ctl->rightStick.edge, f.edge) << c.name << " frame " << n;
      ++n;
    }
    EXPECT_EQ(ctl->leftStick.value, 0.0f) << "an unassigned stick is left alone";
    // An axis of -1 marks a stick that has no channels assigned.
    EXPECT_EQ(ctl->leftStick.xAxis, -1);
    ctl->Release();
  }
}

TEST_F(Controllers, TheStickAngleRunsFromYTowardsXAndIsKeptAtRest) {
  const int kFull = 32760;
  // Headings in order, a quarter turn apart; the angle is compared as a direction because the
  // blend does not wrap it into one turn.
  struct Case {
    // The order matters: the last row is the stick at rest and expects the angle of the row before
    // it, so one controller serves the whole table.
    int x, y;
    float angle;
  } cases[] = {{0, kFull, 0.0f}, {kFull, 0, BM_HALFPI}, {0, -kFull, BM_PI}, {-kFull, 0, -BM_HALFPI}, {0, 0, -BM_HALFPI}};
  CFController* ctl = new ("File", 0, 0x100D) CFController();
  ctl->CreateControllerMap(0, 2, nullptr, nullptr);
  ctl->CreateChannel("X", "", 0, 0, 0, 0);
  ctl->CreateChannel("Y", "", 0, 0, 0, 0);
  ctl->SetInputStick(EFINPUTSTICK_LEFT, 0, 1, 1.0f);
  for (const Case& c : cases) {
    ctl->channels[0]->value = c.x;
    ctl->channels[1]->value = c.y;
    ctl->Update();
    // Sine and cosine are both needed, since the sine alone cannot tell 0 from pi. Together they
    // accept 3/2 pi where the table says -1/2 pi.
    EXPECT_NEAR(sinf(ctl->leftStick.angle), sinf(c.angle), 1e-5f) << c.x << "," << c.y;
    EXPECT_NEAR(cosf(ctl->leftStick.angle), cosf(c.angle), 1e-5f) << c.x << "," << c.y;
  }
  ctl->Release();
}

TEST_F(Controllers, AModeDebouncesEveryControllerAndReleasesThemWhenDeleted) {
  UseLoggedControllers();
  _TFInputChannelDesc channels[] = {{"Fire", "", 0, 0, 0, 0}};
  CFMode* m = new ("File", 0, 0x100D) CFMode("TestMode");
  CFController* a = m->CreateController(0, 1, channels, nullptr);
  CFController* b = m->CreateController(0, 1, channels, nullptr);
  a->channels[0]->duration = 7;
  b->channels[0]->duration = 7;
  m->ForceDebounce();
  EXPECT_EQ(a->channels[0]->duration, 2);
  EXPECT_EQ(b->channels[0]->duration, 2);
  Log().clear();
  m->Release();
  EXPECT_EQ(Joined(), "controller0.deleted controller1.deleted");
  EXPECT_EQ(bInputMapList, nullptr) << "the controllers' maps are deleted with them";
}

}  // namespace
