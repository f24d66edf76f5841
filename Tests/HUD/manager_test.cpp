// The overlay manager: lookups by game variable, nested complete hides and their restore, shows
// during a complete hide, every-variable types, subtitles, objective groups, the aspect ratio, the
// time texts, and the refusals of sets and groups it cannot hold.
#include "Game/CGameMode_World.h"
#include "feCore/CFModeStack.h"
#include "hud_support.h"
#include "qexp_VariableOverlaySet.h"

namespace {

using namespace hudtest;

// Tests here delete no sets themselves. The sets hang in the sector, which HudTest's TearDown
// deletes before the resident data that owns the manager, so the manager still exists while its
// sets go.
class Manager : public HudTest {
 protected:
  /// A fading set on the variable, on screen or not.
  COverlayVariableSet* Fading(const char* name, int variable, bool onScreen, CECVariableOverlaySet** o_class = nullptr,
                              bool fixup = true) {
    CECVariableOverlaySet* c;
    COverlayVariableSet* set = NewSet(name, variable, &c);
    // Class fields go in before Fixup, where the set registers and takes its first state: with
    // onScreen true it stands at ONSCREEN without a frame having run. A caller that needs more
    // fields in place first passes fixup as false, sets them through o_class and calls Fixup
    // itself.
    c->startOnScreen = onScreen;
    c->appearTime = 0.5f;
    c->sticky = 1;
    if (fixup) Fixup(set);
    if (o_class) *o_class = c;
    return set;
  }
  void Settle(std::initializer_list<COverlayVariableSet*> sets) {
    // Sixty frames at SetUp's 1/50 s make 1.2 s, more than twice the appearTime of 0.5 s that
    // Fading gives, so a fade has time to finish.
    for (int f = 0; f < 60; ++f) Frame(sets);
  }
  // State dereferences what FindOverlay returns, so this takes registered sets; for a set the
  // manager refused, FindOverlay gives nullptr and a test has to compare that result itself.
  bool Visible(COverlayVariableSet* set) { return COverlayManager::IsVisibleState(State(set)); }
};

}  // namespace

TEST_F(Manager, LookupsByVariableAnswerFromTheFirstRegisteredSet) {
  CECVariableOverlaySet* firstClass;
  COverlayVariableSet* first = Fading("first", EPSEGAME_VARIABLE_MUSIC_VOLUME, false, &firstClass);
  COverlayVariableSet* second = Fading("second", EPSEGAME_VARIABLE_MUSIC_VOLUME, true);
  // Set after Fixup, yet the lookup below answers 1: the manager reads this flag from the class at
  // the time of the call, not from a copy taken at registration.
  firstClass->explictControlOnly = 1;
  EXPECT_EQ(manager->IsOverlayVisible(EPSEGAME_VARIABLE_MUSIC_VOLUME), 0) << "the second is on screen";
  EXPECT_EQ(manager->DoesOverlayHaveExplicitControl(EPSEGAME_VARIABLE_MUSIC_VOLUME), 1);
  // The find reason changes the answer. HIDE passes over the first set, which is off screen, and
  // gives the second; DEFAULT takes the first although it is hidden. The optional third argument
  // is the entry to go on from, so a caller can step through the sets that share a variable until
  // it gets nullptr.
  EXPECT_EQ(manager->FindOverlayByGameType(EPSEGAME_VARIABLE_MUSIC_VOLUME, EOVERLAYFINDREASON_HIDE)->pxOverlayData, second);
  COverlayData* found = manager->FindOverlayByGameType(EPSEGAME_VARIABLE_MUSIC_VOLUME, EOVERLAYFINDREASON_DEFAULT);
  EXPECT_EQ(found->pxOverlayData, first);
  EXPECT_EQ(manager->FindOverlayByGameType(EPSEGAME_VARIABLE_MUSIC_VOLUME, EOVERLAYFINDREASON_DEFAULT, found)->pxOverlayData,
            second);
  EXPECT_EQ(manager->FindOverlayByGameType(EPSEGAME_VARIABLE_MUSIC_VOLUME, EOVERLAYFINDREASON_DEFAULT,
                                           manager->FindOverlay(second)),
            nullptr)
      << "the walk does not wrap";
  EXPECT_EQ(manager->IsOverlayVisible(EPSEGAME_VARIABLE_SFX_VOLUME), 0) << "no set";
  // ShowOverlay starts every hidden set of the variable.
  manager->HideOverlayByType(EPSEGAME_VARIABLE_MUSIC_VOLUME, 1);
  manager->ShowOverlay(EPSEGAME_VARIABLE_MUSIC_VOLUME);
  EXPECT_EQ(State(first), EOVERLAYSTATE_FADINGON);
  EXPECT_EQ(State(second), EOVERLAYSTATE_FADINGON);
  EXPECT_EQ(manager->m_unRegisteredOverlays, 2u);
}

TEST_F(Manager, NestedCompleteHidesRestoreExactlyWhatWasVisibleAtTheOutermostOne) {
  CECVariableOverlaySet* keepClass;
  COverlayVariableSet* shown = Fading("shown", EPSEGAME_VARIABLE_MUSIC_VOLUME, true);
  COverlayVariableSet* hidden = Fading("hidden", EPSEGAME_VARIABLE_SFX_VOLUME, false);
  COverlayVariableSet* keep = Fading("keep", EPSEGAME_VARIABLE_SPEECH_VOLUME, true, &keepClass, false);
  keepClass->ignoreCompleteHide = 1;
  Fixup(keep);
  COverlayVariableSet* later = Fading("later", EPSEGAME_VARIABLE_SCREEN_X, false);
  // The first hide takes m_nHudOnScreen_RefCount from 0 to 1 and the second below takes it to 2,
  // so two restores are needed before anything comes back. Argument 0 lets the sets fade, while 1,
  // used near the end, puts them off screen in the same call.
  manager->HideHudComplete(0);
  EXPECT_EQ(State(shown), EOVERLAYSTATE_FADINGOFF);
  EXPECT_EQ(State(keep), EOVERLAYSTATE_ONSCREEN) << "ignores complete hides";
  manager->HideHudComplete(0);
  Settle({shown, hidden, keep, later});
  // During the hide a show only marks its variable; a set that ignores complete hides shows at once.
  manager->HideOverlayByType(EPSEGAME_VARIABLE_SPEECH_VOLUME, 1);
  EXPECT_EQ(State(keep), EOVERLAYSTATE_OFFSCREEN);
  manager->ShowOverlay(EPSEGAME_VARIABLE_SCREEN_X);
  EXPECT_EQ(State(later), EOVERLAYSTATE_OFFSCREEN) << "nothing on screen";
  EXPECT_EQ(manager->m_aboOffScreenHudStates[EPSEGAME_VARIABLE_SCREEN_X], 1) << "marked to come back";
  manager->ShowOverlay(EPSEGAME_VARIABLE_SPEECH_VOLUME);
  EXPECT_EQ(State(keep), EOVERLAYSTATE_FADINGON);
  manager->RestoreHud(0);
  EXPECT_EQ(manager->m_nHudOnScreen_RefCount, 1);
  // The fade the hide started ends while the HUD is hidden: its change of state is held back too.
  EXPECT_EQ(State(shown), EOVERLAYSTATE_FADINGOFF) << "the inner restore brings nothing back";
  // The count reaches 0 here and the stored states are applied: shown was visible at the first
  // hide and fades on again, hidden was not and stays off, and later owes its fade to the mark
  // that ShowOverlay left.
  manager->RestoreHud(0);
  EXPECT_EQ(State(shown), EOVERLAYSTATE_FADINGON);
  EXPECT_EQ(State(hidden), EOVERLAYSTATE_OFFSCREEN);
  EXPECT_EQ(State(later), EOVERLAYSTATE_FADINGON) << "the show marked during the hide";
  manager->RestoreHud(0);
  EXPECT_EQ(manager->m_nHudOnScreen_RefCount, 0) << "never below 0";
  // A refresh drops the nesting without restoring.
  manager->HideHudComplete(1);
  EXPECT_EQ(State(shown), EOVERLAYSTATE_OFFSCREEN) << "an instant hide";
  manager->RefreshHud();
  EXPECT_EQ(manager->m_nHudOnScreen_RefCount, 0);
  EXPECT_EQ(State(shown), EOVERLAYSTATE_OFFSCREEN);
}

TEST_F(Manager, ASetRegisteredDuringACompleteHideStoresItsStateWithoutItsEntryActions) {
  manager->HideHudComplete(1);
  COverlayVariableSet* set = Fading("set", EPSEGAME_VARIABLE_MUSIC_VOLUME, false);
  EXPECT_EQ(State(set), EOVERLAYSTATE_OFFSCREEN);
  EXPECT_EQ(set->nodeFlags.visible, 1u) << "the node was not hidden";
  manager->RefreshHud();
}

TEST_F(Manager, ATypeAboveTheVariablesMeansEveryUnlockedSet) {
  CECVariableOverlaySet* lockedClass;
  COverlayVariableSet* a = Fading("a", EPSEGAME_VARIABLE_MUSIC_VOLUME, false);
  COverlayVariableSet* b = Fading("b", EPSEGAME_VARIABLE_SFX_VOLUME, false);
  COverlayVariableSet* locked = Fading("locked", EPSEGAME_VARIABLE_SCREEN_Y, false, &lockedClass);
  // lockControl is also read at call time. It keeps the set out of calls that address the whole
  // HUD, and both NOOF_ENTRIES and 100 count as such a type, being past the last variable.
  lockedClass->lockControl = 1;
  manager->ShowOverlayByType(EPSEGAME_VARIABLE_NOOF_ENTRIES);
  EXPECT_TRUE(Visible(a));
  EXPECT_TRUE(Visible(b));
  EXPECT_FALSE(Visible(locked));
  manager->HideOverlayByType((EPSEGameVariable)100, 1);
  EXPECT_FALSE(Visible(a));
  EXPECT_FALSE(Visible(b));
  EXPECT_EQ(a->m_boForceHide, 1) << "hidden explicitly";
  // The global data's operations: the item past the variables means every non-exclusive set.
  g_globalData.ShowHUD(EPSEGAME_VARIABLE_NOOF_ENTRIES);
  EXPECT_TRUE(Visible(a) && Visible(b) && !Visible(locked));
  g_globalData.HideHUD(EPSEGAME_VARIABLE_SFX_VOLUME, 1);
  EXPECT_TRUE(Visible(a) && !Visible(b));
}

TEST_F(Manager, SubtitlesStayOffWhileTheOptionIsOffAndAnInactiveObjectiveNeverShows) {
  COverlayVariableSet* subtitle = Fading("subtitle", EPSEGAME_VARIABLE_SUBTITLE_STRING, false);
  Options().m_uOptionsFlags.m_boSubtitles = 0;
  manager->ShowOverlay(EPSEGAME_VARIABLE_SUBTITLE_STRING);
  EXPECT_FALSE(Visible(subtitle));
  Options().m_uOptionsFlags.m_boSubtitles = 1;
  manager->ShowOverlay(EPSEGAME_VARIABLE_SUBTITLE_STRING);
  EXPECT_TRUE(Visible(subtitle));

  COverlayVariableSet* objective = Fading("objective", EPSEGAME_VARIABLE_LEVEL1_FUEL_CANS, false);
  manager->RegisterHUDObjective(1, objective, 0);
  manager->ShowOverlay(EPSEGAME_VARIABLE_LEVEL1_FUEL_CANS);
  EXPECT_FALSE(Visible(objective)) << "inactive";
  // Activating the overlay does not override the group's inactive flag: registered with 0, the
  // objective stays hidden through both ShowOverlay and this call. Turning the flag on with
  // SetHUDObjectiveActive then shows it without a further show.
  manager->ActivateHUDObjectiveOverlay(1);
  EXPECT_FALSE(Visible(objective));
  manager->SetHUDObjectiveActive(1, 1);
  EXPECT_TRUE(Visible(objective)) << "activated";
  manager->SetHUDObjectiveActive(1, 0);
  EXPECT_EQ(State(objective), EOVERLAYSTATE_OFFSCREEN) << "deactivated at once";
  EXPECT_EQ(manager->FindHudObjective(EPSEGAME_VARIABLE_LEVEL1_FUEL_CANS), &manager->m_xHudObjectives[1]);
  manager->UnregisterHUDObjectives();
  EXPECT_EQ(manager->FindHudObjective(EPSEGAME_VARIABLE_LEVEL1_FUEL_CANS), nullptr);
}

TEST_F(Manager, GroupsAndVariablesOutsideTheTablesAreRefusedWithAWarning) {
  testing::internal::CaptureStderr();
  COverlayVariableSet* objective = Fading("objective", EPSEGAME_VARIABLE_LEVEL1_FUEL_CANS, false);
  manager->RegisterHUDObjective(17, objective, 1);
  manager->SetHUDObjectiveActive(40, 1);
  manager->SetHUDObjectiveActive(-1, 1);  // no group: quietly nothing
  manager->ActivateHUDObjectiveOverlay(1000);
  // Fading runs Fixup, and registration happens there, so the refusal is logged during this call.
  // 81 is the first value past the range 0..80, as 17 above is the first past the groups 0..16.
  COverlayVariableSet* stray = Fading("stray", 81, false);
  COverlayVariableSet* below = Fading("below", -3, false);
  COverlayVariableSet* classless = NewSet("classless", 0);
  // Release gives back the reference that NewSet took with AddRef. The pointer has to be cleared
  // with it, since the node releases its class when it is destroyed and would otherwise do so a
  // second time.
  classless->entityClass->Release();
  classless->entityClass = nullptr;
  Fixup(classless);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Visible(objective));
  for (const THudObjective& o : manager->m_xHudObjectives) EXPECT_EQ(o.pxOverlay, nullptr);
  EXPECT_NE(log.find("RegisterHUDObjective: *** WARNING objective group 17 is not one of 0..16"), std::string::npos)
      << log;
  EXPECT_NE(log.find("SetHUDObjectiveActive: *** WARNING objective group 40"), std::string::npos) << log;
  EXPECT_NE(log.find("ActivateHUDObjectiveOverlay: *** WARNING objective group 1000"), std::string::npos) << log;
  EXPECT_EQ(log.find("group -1"), std::string::npos) << log;
  EXPECT_NE(log.find("is bound to game variable 81, not one of 0..80; not registered"), std::string::npos) << log;
  EXPECT_NE(log.find("is bound to game variable -3"), std::string::npos) << log;
  EXPECT_NE(log.find("has no variable overlay class; not registered"), std::string::npos) << log;
  for (COverlayVariableSet* s : {stray, below, classless}) {
    EXPECT_EQ(manager->FindOverlay(s), nullptr);
    EXPECT_EQ(s->m_pxOverlayManager, nullptr);
  }
  // Nothing later writes past the backup table.
  manager->HideHudComplete(0);
  manager->ShowOverlayByType(EPSEGAME_VARIABLE_NOOF_ENTRIES);
  manager->RestoreHud(0);
  EXPECT_EQ(manager->m_unRegisteredOverlays, 1u);
}

TEST_F(Manager, TheAspectRatioRescalesTheWorldsOverlaySetsOncePerChange) {
  COverlayVariableSet* set = Fading("set", EPSEGAME_VARIABLE_MUSIC_VOLUME, true);
  CGameMode_World* level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  level->worldSector = sector;
  CFModeStack* stack = new ("File", 0, 0x100D) CFModeStack();
  // The mode stack borrows this local array and the level borrows the fixture's sector. Both are
  // detached at the end, before the stack is deleted and the level released: the array belongs to
  // this function, and the sector is deleted by TearDown.
  CFMode* modes[1] = {level};
  stack->stack = modes;
  stack->stackSize = 1;
  CFModeStack* saved = feModeStack;
  feModeStack = stack;
  const auto scale = [&] {
    return std::to_string(set->rootOverlay->properties[EFOVERLAYPROPERTY_SCALE_X].value) + " " +
           std::to_string(set->rootOverlay->properties[EFOVERLAYPROPERTY_SCALE_Y].value);
  };
  manager->SetAspectRatio(16, 9);
  EXPECT_EQ(scale(), "0.875000 1.125000") << "the first call after construction rescales";
  // A marker value: had the second 16:9 call rescaled, it would have put 0.875 back. The later 4:3
  // call gives 1.0, so the scales are set from the aspect and not multiplied onto what was there.
  fePropertySetFixed(&set->rootOverlay->properties[EFOVERLAYPROPERTY_SCALE_X], 2.0f, 0);
  manager->SetAspectRatio(16, 9);
  EXPECT_EQ(scale(), "2.000000 1.125000") << "the same aspect again changes nothing";
  manager->SetAspectRatio(1, 1);
  manager->SetAspectRatio(4, 3);
  EXPECT_EQ(scale(), "1.000000 1.000000");
  EXPECT_FLOAT_EQ(manager->m_fAspectRatio, 4.0f / 3.0f);
  level->m_boAllowWidescreenOverlays = 0;
  manager->SetAspectRatio(16, 9);
  EXPECT_EQ(scale(), "1.000000 1.000000") << "a mode without widescreen overlays keeps its own";
  feModeStack = saved;
  stack->stack = nullptr;
  stack->stackSize = 0;
  delete stack;
  level->worldSector = nullptr;
  level->Release();
}

TEST_F(Manager, TimesBecomeMinutesAndSecondsOrBareSecondsUnderAMinute) {
  const struct {
    int seconds, reformat;
    const char* text;
  } rows[] = {{75, 0, "1:15"}, {75, 1, "1:15"}, {45, 1, "45"}, {45, 0, "0:45"}, {60, 1, "1:00"}, {0, 1, "0"}};
  // The reformat flag makes a difference below one minute: 45 gives "45" with it and "0:45"
  // without, while 60 is the first value that reads as minutes and seconds with the flag set.
  for (const auto& r : rows) {
    unsigned short text[16];
    COverlayManager::ConvertSecondsToTime(text, 16, r.seconds, r.reformat);
    std::string narrow;
    for (int i = 0; text[i]; ++i) narrow += (char)text[i];
    EXPECT_EQ(narrow, r.text) << r.seconds << " " << r.reformat;
  }
  int mins, secs;
  // The half second is dropped, not rounded: 75.5 gives 1 minute and 15 seconds.
  COverlayManager::ConvertSecondsToMinSeconds(&mins, &secs, 75.5f);
  EXPECT_EQ(mins, 1);
  EXPECT_EQ(secs, 15);
}
