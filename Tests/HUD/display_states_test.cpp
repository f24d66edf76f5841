// A variable overlay set's display states as the overlay manager drives them, frame by frame at 50
// and 60 Hz: the entry actions and their order, the completion of slides and fades, the on-screen
// time, reversals part-way and instant changes.
#include <algorithm>
#include <map>

#include "hud_support.h"
#include "qexp_VariableOverlaySet.h"

namespace {

using namespace hudtest;

// The frames a tween of that many seconds takes to end: the pool adds the frame time until the
// elapsed time passes the duration.
int StepsPast(float dt, float duration) {
  float elapsed = 0.0f;
  int n = 0;
  while (!(elapsed > duration)) elapsed += dt, ++n;
  return n;
}
// The frames an on-screen timer of that many seconds takes to run out.
int StepsDown(float dt, float seconds) {
  int n = 0;
  while (seconds > 0.0f) seconds -= dt, ++n;
  return n;
}

const char* StateName(int s) {
  static const char* names[] = {"ONSCREEN", "OFFSCREEN", "MOVINGON", "MOVINGOFF", "FADINGON", "FADINGOFF"};
  return s >= 0 && s < 6 ? names[s] : "?";
}

struct CallbackLog {
  std::vector<std::string>* log;
  std::string name;
  COverlayVariableSet* set;
};
void LogState(EOverlayState state, void* context) {
  CallbackLog* c = static_cast<CallbackLog*>(context);
  CFWorldNodeOverlay* root = c->set->rootOverlay;
  const bool tween = root->properties[EFOVERLAYPROPERTY_POS_X].taskIndex != FPROPERTY_NOTASK ||
                     root->properties[EFOVERLAYPROPERTY_A].taskIndex != FPROPERTY_NOTASK;
  c->log->push_back(c->name + ":" + StateName(state) + " shown=" + std::to_string(c->set->nodeFlags.visible) +
                    " tween=" + std::to_string(tween));
}

class DisplayStates : public HudTest {
 protected:
  /// A set on the variable that appears by the method, off screen, with appearTime 1.0.
  TracedSet* Appearing(const char* name, int variable, int method, std::vector<std::string>* log,
                       CECVariableOverlaySet** o_class = nullptr) {
    CECVariableOverlaySet* c;
    TracedSet* set = NewSet<TracedSet>(name, variable, &c, new ("File", 0, 0x1001) TracedSet(log));
    c->appearMethod = (EPSEAppearMethod)method;
    c->slideDirection = EPSESLIDE_DIRECTION_LEFT;
    c->appearTime = 1.0f;
    Fixup(set);
    if (o_class) *o_class = c;
    return set;
  }
  /// The duration of the task driving the root overlay's property (0 without one).
  static float TaskDuration(COverlayVariableSet* set, int property) {
    const unsigned short task = set->rootOverlay->properties[property].taskIndex;
    return task == FPROPERTY_NOTASK ? 0.0f : propertyTaskPool[task].duration;
  }
};

}  // namespace

TEST_F(DisplayStates, AChangeFadesOneSetAndSlidesTheOtherOnAndTheOnScreenTimeTakesBothOff) {
  const struct {
    int hz;
    int variable;  // each rate its own, so that the first rate's sets stay out of the second's
    int* value;
  } rates[] = {{50, EPSEGAME_VARIABLE_MUSIC_VOLUME, &Options().m_nMusicVolume},
               {60, EPSEGAME_VARIABLE_SFX_VOLUME, &Options().m_nSFXVolume}};
  for (const auto& rate : rates) {
    SCOPED_TRACE(rate.hz);
    SetRate(rate.hz);
    const float dt = CFSystem::deltaTSeconds;
    std::vector<std::string> log;
    TracedSet* a = Appearing(rate.hz == 50 ? "a50" : "a60", rate.variable, EPSEAPPEAR_METHOD_FADE, &log);
    TracedSet* b = Appearing(rate.hz == 50 ? "b50" : "b60", rate.variable, EPSEAPPEAR_METHOD_SLIDE, &log);
    CallbackLog ca{&log, "A", a}, cb{&log, "B", b};
    manager->SetOverlayStateChangedCallback(a, LogState, &ca);
    manager->SetOverlayStateChangedCallback(b, LogState, &cb);
    EXPECT_EQ(a->rootOverlay->properties[EFOVERLAYPROPERTY_A].value, 0.0f) << "off screen at alpha 0";
    EXPECT_EQ(a->nodeFlags.visible, 0u);

    // The trace: each set's state from the frame it is entered.
    std::vector<std::string> trace;
    std::map<COverlayVariableSet*, EOverlayState> last = {{a, State(a)}, {b, State(b)}};
    *rate.value = 100;
    const int frames = 800;
    float alphaAtHide = 0.0f;
    for (int f = 1; f <= frames; ++f) {
      Frame({a, b});
      for (auto& [set, state] : last)
        if (State(set) != state) {
          state = State(set);
          trace.push_back(std::to_string(f) + " " + (set == a ? "A " : "B ") + StateName(state));
          if (set == a && state == EOVERLAYSTATE_FADINGOFF) alphaAtHide = a->rootOverlay->properties[EFOVERLAYPROPERTY_A].value;
        }
    }
    // A's change starts both tweens in frame 1 after A's own overlays were updated, before B's: B's
    // tween moves one update sooner. Each ends when its time has passed, the state one frame later.
    const int onA = StepsPast(dt, 1.0f) + 2, onB = onA - 1;
    // B's timer runs out first and hides every set of the variable, after the frame's updates.
    const int hide = onB + StepsDown(dt, 10.0f);
    const std::vector<std::string> expected = {
        "1 A FADINGON",
        "1 B MOVINGON",
        std::to_string(onB) + " B ONSCREEN",
        std::to_string(onA) + " A ONSCREEN",
        std::to_string(hide) + " A FADINGOFF",
        std::to_string(hide) + " B MOVINGOFF",
        std::to_string(hide + StepsPast(dt, alphaAtHide) + 1) + " A OFFSCREEN",
        std::to_string(hide + StepsPast(dt, 1.0f) + 1) + " B OFFSCREEN",
    };
    std::vector<std::string> sorted = trace;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& x, const std::string& y) {
      return std::stoi(x) != std::stoi(y) ? std::stoi(x) < std::stoi(y) : x < y;
    });
    EXPECT_EQ(sorted, expected);
    // Entry actions in order: the value is updated, then the callback, then the tween and the showing.
    const std::vector<std::string> firstFrame(log.begin(), log.begin() + 6);
    EXPECT_EQ(firstFrame, (std::vector<std::string>{"visible", "update 1.000000", "A:FADINGON shown=0 tween=0",
                                                    "visible", "update 1.000000", "B:MOVINGON shown=0 tween=0"}));
    EXPECT_EQ(b->rootOverlay->properties[EFOVERLAYPROPERTY_POS_X].value, -(640.0f / 2 + 100.0f)) << "slid off left";
    EXPECT_EQ(a->nodeFlags.visible, 0u);
    EXPECT_EQ(b->nodeFlags.visible, 0u);
  }
}

TEST_F(DisplayStates, AnOnScreenSetStaysWhenStickyOrWithoutATimeAndHidesAfterItsTimeOtherwise) {
  const struct {
    const char* what;
    char sticky;
    float onScreenTime;
    bool hides;
  } rows[] = {{"10 s", 0, 10.0f, true}, {"sticky", 1, 10.0f, false}, {"no time", 0, 0.0f, false}};
  int variable = EPSEGAME_VARIABLE_MUSIC_VOLUME;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CECVariableOverlaySet* c;
    COverlayVariableSet* set = NewSet(r.what, variable++, &c);
    c->startOnScreen = 1;
    c->sticky = r.sticky;
    c->onScreenTime = r.onScreenTime;
    c->appearTime = 1.0f;
    Fixup(set);
    ASSERT_EQ(State(set), EOVERLAYSTATE_ONSCREEN);
    EXPECT_EQ(set->rootOverlay->properties[EFOVERLAYPROPERTY_A].value, 1.0f) << "at its visible alpha";
    for (int f = 0; f < 10 * 50 - 1; ++f) Frame({set});
    EXPECT_EQ(State(set), EOVERLAYSTATE_ONSCREEN) << "not yet";
    for (int f = 0; f < 3; ++f) Frame({set});
    EXPECT_EQ(State(set) == EOVERLAYSTATE_FADINGOFF, r.hides);
  }
}

TEST_F(DisplayStates, AReversalPartWayTakesOnlyWhatIsLeftOfTheAppearTime) {
  std::vector<std::string> log;
  TracedSet* slide = Appearing("slide", EPSEGAME_VARIABLE_MUSIC_VOLUME, EPSEAPPEAR_METHOD_SLIDE, &log);
  TracedSet* fade = Appearing("fade", EPSEGAME_VARIABLE_SFX_VOLUME, EPSEAPPEAR_METHOD_FADE, &log);
  manager->ShowOverlay(EPSEGAME_VARIABLE_MUSIC_VOLUME);
  EXPECT_FLOAT_EQ(TaskDuration(slide, EFOVERLAYPROPERTY_POS_X), 1.0f) << "a whole slide from off screen";
  // Half-way between the off-screen position (-420) and home (0), the slide turns back.
  fePropertySetFixed(&slide->rootOverlay->properties[EFOVERLAYPROPERTY_POS_X], -210.0f, 0);
  manager->HideOverlay(EPSEGAME_VARIABLE_MUSIC_VOLUME);
  EXPECT_EQ(State(slide), EOVERLAYSTATE_MOVINGOFF);
  EXPECT_FLOAT_EQ(TaskDuration(slide, EFOVERLAYPROPERTY_POS_X), 0.5f);
  manager->ShowOverlay(EPSEGAME_VARIABLE_SFX_VOLUME);
  fePropertySetFixed(&fade->rootOverlay->properties[EFOVERLAYPROPERTY_A], 0.5f, 0);
  manager->HideOverlay(EPSEGAME_VARIABLE_SFX_VOLUME);
  EXPECT_FLOAT_EQ(TaskDuration(fade, EFOVERLAYPROPERTY_A), 0.5f) << "a fade-off from alpha 0.5";
  manager->ShowOverlay(EPSEGAME_VARIABLE_SFX_VOLUME);
  EXPECT_FLOAT_EQ(TaskDuration(fade, EFOVERLAYPROPERTY_A), 0.5f) << "and back on";
  // The slide back comes home over the half it has left.
  int frames = 0;
  while (State(slide) != EOVERLAYSTATE_OFFSCREEN && frames < 100) Frame({slide}), ++frames;
  EXPECT_EQ(frames, StepsPast(CFSystem::deltaTSeconds, 0.5f) + 1);
}

TEST_F(DisplayStates, AnInstantFadeOffIsOffScreenAtOnceAndTheCallbackSeesOnlyTheFade) {
  std::vector<std::string> log;
  CECVariableOverlaySet* c;
  TracedSet* set = NewSet<TracedSet>("set", EPSEGAME_VARIABLE_MUSIC_VOLUME, &c, new ("File", 0, 0x1001) TracedSet());
  c->startOnScreen = 1;
  c->appearTime = 1.0f;
  Fixup(set);
  CallbackLog cl{&log, "S", set};
  manager->SetOverlayStateChangedCallback(set, LogState, &cl);
  manager->SetStateInstant(manager->FindOverlay(set), EOVERLAYSTATE_FADINGOFF);
  EXPECT_EQ(State(set), EOVERLAYSTATE_OFFSCREEN);
  EXPECT_EQ(set->nodeFlags.visible, 0u);
  EXPECT_EQ(set->rootOverlay->properties[EFOVERLAYPROPERTY_A].value, 0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"S:FADINGOFF shown=1 tween=0"}));
  // An instant change to a resting state is only stored.
  manager->SetStateInstant(manager->FindOverlay(set), EOVERLAYSTATE_ONSCREEN);
  EXPECT_EQ(State(set), EOVERLAYSTATE_ONSCREEN);
  EXPECT_EQ(log.size(), 1u);
}
