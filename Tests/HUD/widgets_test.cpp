// The HUD widgets: what each draws from its value (needle angles, bar lengths and texture cuts, texts,
// cross-fades, timed messages, switches, colon-aligned timers, the race bar), the objective state the
// HUD string keeps in level saves, and widgets without their nodes.
#include <algorithm>

#include "FrontEnd/COverlayColonAlignedTimer.h"
#include "FrontEnd/COverlayVariableDualString.h"
#include "FrontEnd/COverlayVariableGauge.h"
#include "FrontEnd/COverlayVariableHUDString.h"
#include "FrontEnd/COverlayVariableInfo.h"
#include "FrontEnd/COverlayVariableSlider.h"
#include "FrontEnd/COverlayVariableSplineProgress.h"
#include "FrontEnd/COverlayVariableString.h"
#include "FrontEnd/COverlayVariableSwitch.h"
#include "FrontEnd/COverlayVariableTexture.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CPropSplineBunletNPC.h"
#include "LevelObjects/CSplineManager.h"
#include "../GameActions/script_support.h"
#include "Player/CPropMainCharacter.h"
#include "hud_support.h"
#include "qexp_VariableGaugeOverlay.h"
#include "qexp_VariableSliderOverlay.h"
#include "qexp_VariableStringOverlay.h"
#include "qexp_VariableDualStringOverlay.h"
#include "qexp_VariableStringHUDOverlay.h"
#include "qexp_VariableSwitchOverlay.h"
#include "qexp_VariableTextureOverlay.h"
#include "qexp_VariableGiantProgress.h"
#include "qexp_VariableInfoOverlay.h"
#include "qexp_VariableColonAlignedTimer.h"
#include "qfscriptcalllog.h"

namespace {

using namespace hudtest;

// The widgets find their overlay nodes by the CRCs in their configuration, so a test fills those
// in before Fixup. Most then write fCamRotationMovement, which the TIMER variable reads, run
// Frame, and inspect the overlay's properties, size or text. A property can be under a tween, so
// its present value and its destination are read separately.
class Widgets : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // With limits of 0 and 100 a TIMER value is also its own percentage: 25 stands for the
    // fraction 0.25. The limits are written after the base set-up so that they hold whatever it
    // leaves there.
    g_globalData.fCamMin = 0.0f, g_globalData.fCamMax = 100.0f;  // TIMER: a float over 0..100
  }
  static float Prop(CFWorldNodeOverlay* o, int p) { return o->properties[p].value; }
  /// The destination of the tween running on the property (its value without one).
  static float Dest(CFWorldNodeOverlay* o, int p) {
    // The index has to be compared with FPROPERTY_NOTASK before it is used: without a tween it
    // refers to no entry of the pool.
    const unsigned short task = o->properties[p].taskIndex;
    return task == FPROPERTY_NOTASK ? o->properties[p].value : propertyTaskPool[task].dest;
  }
  // std::to_string writes six decimals, so two coordinates can be joined into one string and a
  // failure shows both, while smaller differences vanish.
  static std::string Num(float f) { return std::to_string(f); }
};

}  // namespace

TEST_F(Widgets, AGaugeTurnsItsPointerByTheRangeFractionWrappedIntoATurn) {
  // The angle is minAngle + (maxAngle - minAngle) * fraction, brought into one turn. For 0 to -90
  // at 50 that is -45, shown as 315; for 90 to 450 at 100 it is 450, shown as 90. A range may
  // therefore run backwards or pass a full turn.
  const struct {
    float minAngle, maxAngle, value, degrees;
  } rows[] = {{0, 270, 50, 135}, {0, 270, 100, 270}, {0, -90, 50, 315}, {90, 450, 100, 90}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    const std::string name = "gauge" + std::to_string(n++);
    CECVariableGaugeOverlay* c;
    COverlayVariableGauge* gauge = NewSet<COverlayVariableGauge>(name.c_str(), EPSEGAME_VARIABLE_TIMER, &c);
    CFWorldNodeTextureOverlay* pointer = NewTexture((name + "needle").c_str(), gauge);
    c->pointerNode.nodeCrc = pointer->crc;
    c->minAngle = r.minAngle, c->maxAngle = r.maxAngle;
    c->explictControlOnly = 1;
    Fixup(gauge);
    g_globalData.fCamRotationMovement = r.value;
    Frame({gauge});
    EXPECT_NEAR(Prop(pointer, EFOVERLAYPROPERTY_ROT_Z), r.degrees, 1e-3f);
  }
}

TEST_F(Widgets, ASliderCutsItsBarAndMovesItsKnobTheOtherWayWhenFlipped) {
  // At 25 of 100 the 200-wide bar is cut to 50. Unflipped it keeps the first quarter of its
  // texture and the knob goes to 10 + 50; flipped it keeps the last quarter, 0.75 to 1, and the
  // knob goes to 10 - 50.
  const struct {
    char flip;
    float u1, u2, knobX;
  } rows[] = {{0, 0.0f, 0.25f, 10.0f + 50.0f}, {1, 0.75f, 1.0f, 10.0f - 50.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE((int)r.flip);
    const std::string name = "slider" + std::to_string(r.flip);
    CECVariableSliderOverlay* c;
    COverlayVariableSlider* slider = NewSet<COverlayVariableSlider>(name.c_str(), EPSEGAME_VARIABLE_TIMER, &c);
    CFWorldNodeTextureOverlay* bar = NewTexture((name + "bar").c_str(), slider, 200.0f, 10.0f);
    fePropertySetFixed(&bar->properties[EFOVERLAYPROPERTY_POS_X], 10.0f, 0);
    CFWorldNodeTextureOverlay* knob = NewTexture((name + "knob").c_str(), slider, 8.0f, 8.0f);
    c->barOne.nodeCrc = bar->crc;
    c->slider.nodeCrc = knob->crc;
    c->flipDirection = r.flip;
    c->explictControlOnly = 1;
    Fixup(slider);
    // The full width is kept at Fixup, before a frame cuts the bar. Taking it from the bar's
    // current size later would make each cut work on the already shortened bar: a quarter of 50
    // instead of a quarter of 200.
    EXPECT_EQ(slider->m_fBarDistance, 200.0f);
    g_globalData.fCamRotationMovement = 25.0f;
    Frame({slider});
    EXPECT_EQ(bar->size[0], 50.0f);
    EXPECT_EQ(bar->size[1], 10.0f);
    // The texture range shrinks by the same fraction as the width, so the picture is cut off
    // rather than squeezed.
    EXPECT_EQ(Num(bar->uMin) + " " + Num(bar->uMax), Num(r.u1) + " " + Num(r.u2));
    EXPECT_EQ(Prop(knob, EFOVERLAYPROPERTY_POS_X), r.knobX);
  }
}

TEST_F(Widgets, AStringWritesItsValueAsACountAPercentageANumberOrATime) {
  // Entry 0 of both arrays supplies the engine parts variable of the first row: 7 collected of 10
  // gives "7/10".
  progressPtr->m_anObjectiveNumCollected[0] = 7;
  progressPtr->m_anObjectiveCount[0] = 10;
  // Conversion 0 writes the plain value, 1 a time and 2 a percentage. An integer variable drops
  // its fraction, 42.6 becoming "42%", while a float keeps two decimals, as in "12.25%". As a
  // time, 75 is one minute and 15 seconds, "1:15"; justSeconds removes the leading "0:" from 45
  // seconds.
  const struct {
    const char* what;
    int variable;
    int conversion;
    char showMax, justSeconds;
    float value;  // the TIMER's value; or, for an INT, the displayed value itself when not 0
    const char* text;
  } rows[] = {
      {"a count of its maximum", EPSEGAME_VARIABLE_LEVEL1_ENGINE_PARTS, 0, 1, 0, 0.0f, "7/10"},
      {"a percentage, truncated", EPSEGAME_VARIABLE_MUSIC_VOLUME, 2, 0, 0, 42.6f, "42%"},
      {"a float", EPSEGAME_VARIABLE_TIMER, 0, 0, 0, 1.5f, "1.50"},
      {"a float percentage", EPSEGAME_VARIABLE_TIMER, 2, 0, 0, 12.25f, "12.25%"},
      {"a time", EPSEGAME_VARIABLE_TIMER, 1, 0, 0, 75.0f, "1:15"},
      {"a time under a minute, reformatted", EPSEGAME_VARIABLE_TIMER, 1, 0, 1, 45.0f, "45"},
      {"a time under a minute", EPSEGAME_VARIABLE_TIMER, 1, 0, 0, 45.0f, "0:45"},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string name = "string" + std::to_string(n++);
    CECVariableStringOverlay* c;
    COverlayVariableString* widget = NewSet<COverlayVariableString>(name.c_str(), r.variable, &c);
    CFWorldNodeStringOverlay* text = NewString((name + "text").c_str(), widget);
    c->stringOverlay.nodeCrc = text->crc;
    c->stringConversionType = (EPSEStringConversionType)r.conversion;
    c->showMaxValue = r.showMax;
    c->showJustSeconds = r.justSeconds;
    Fixup(widget);
    // The count row has the value 0 and takes neither branch, so its text must already have been
    // written by Fixup.
    if (r.variable == EPSEGAME_VARIABLE_TIMER) {
      g_globalData.fCamRotationMovement = r.value;
      widget->Refresh();
    } else if (r.value != 0.0f) {
      // The option is an integer and cannot hold 42.6, so the displayed value is planted directly.
      // ValueChanged then redraws from it without reading the variable, which would replace it.
      widget->m_xDisplayValue.m_value = r.value;  // part-way through homing
      widget->ValueChanged();
    }
    EXPECT_EQ(Text(text), r.text);
    manager->UnRegisterOverlay(widget);
  }
}

TEST_F(Widgets, ATimerStringKeepsTheCrcOfItsTextToTickOncePerNewText) {
  CECVariableStringOverlay* c;
  COverlayVariableString* widget = NewSet<COverlayVariableString>("timer", EPSEGAME_VARIABLE_TIMER, &c);
  CFWorldNodeStringOverlay* text = NewString("timertext", widget);
  c->stringOverlay.nodeCrc = text->crc;
  c->stringConversionType = EPSESTRING_CONVERSION_TYPE_TIMER;
  c->explictControlOnly = 1;
  c->timerChangeSFX = 0x7137u;
  // A level whose sound context notes each sound started.
  gametest::RecordingLevel* level = new ("File", 0, 0x1001) gametest::RecordingLevel();
  level->soundContext = new ("File", 0, 0x1001) gametest::RecordingSounds();
  g_globalData.m_pxCurrentLevel = level;
  const std::string tick = "CFSoundContext::PlaySound(00007137, 255, 00000000)";
  // The whole log is counted at each call, so the result is the number of ticks since the log was
  // last cleared.
  auto ticks = [&] { return (int)std::count(g_scriptCallLog.calls.begin(), g_scriptCallLog.calls.end(), tick); };
  Fixup(widget);
  g_globalData.fCamRotationMovement = 75.0f;
  Frame({widget});
  const unsigned int first = widget->m_unLastTimeCRC;
  EXPECT_NE(first, 0u);
  // Clearing after the first text keeps anything logged so far out of the counts below.
  g_scriptCallLog.Clear();
  // 75 and 75.5 both read "1:15". The variable has changed but the text has not, and it is the CRC
  // of the text that decides about the tick.
  g_globalData.fCamRotationMovement = 75.5f;  // the same text
  Frame({widget});
  EXPECT_EQ(widget->m_unLastTimeCRC, first);
  EXPECT_EQ(ticks(), 0) << "the same text is silent";
  g_globalData.fCamRotationMovement = 76.0f;
  Frame({widget});
  EXPECT_NE(widget->m_unLastTimeCRC, first);
  EXPECT_EQ(Text(text), "1:16");
  EXPECT_EQ(ticks(), 1) << "one tick for the new text";
  // Shown again, the first text counts as the first once more.
  g_globalData.fCamRotationMovement = 90.0f;
  // 90 reads "1:30", which differs from the "1:16" before it, and yet no tick may follow. Becoming
  // visible therefore has to forget the old CRC before the refresh, or the new text would count as
  // a change and the total would be 2.
  widget->VisibilityStateChanged(1);
  EXPECT_NE(widget->m_unLastTimeCRC, 0u) << "the refresh wrote the text again";
  EXPECT_EQ(ticks(), 1) << "the first text once shown is silent";
  // The global is cleared before the delete so that it never points to a freed level.
  g_globalData.m_pxCurrentLevel = nullptr;
  delete level;
}

TEST_F(Widgets, ADualStringCrossFadesItsTwoCopiesOnEachNewText) {
  Options().m_uOptionsFlags.m_boSubtitles = 1;
  CECVariableDualStringOverlay* c;
  COverlayVariableDualString* dual =
      NewSet<COverlayVariableDualString>("dual", EPSEGAME_VARIABLE_SUBTITLE_STRING, &c);
  CFWorldNodeStringOverlay* copy0 = NewString("copy0", dual);
  CFWorldNodeStringOverlay* copy1 = NewString("copy1", dual);
  c->stringOverlay.nodeCrc = copy0->crc;
  c->useStringTableEntries = 1;
  c->transitionTime = 0.5f;
  Fixup(dual);
  // Without a level to clone into, the test gives the second copy.
  dual->m_paxStringOverlays[1] = copy1;
  ASSERT_EQ(dual->m_paxStringOverlays[0], copy0);
  EXPECT_EQ(dual->m_boAllowFade, 1);
  // The first text goes into copy 1 and the second back into copy 0: each new text takes the copy
  // not in use, so the old text can stay readable while it fades out.
  const struct {
    unsigned int crc;
    int current;
  } rows[] = {{0x11111111u, 1}, {0x22222222u, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.crc);
    g_globalData.m_nCurrentSubtitle = (int)r.crc;
    Frame({dual});
    EXPECT_EQ(dual->m_boWhichString, r.current);
    CFWorldNodeStringOverlay* in = r.current ? copy1 : copy0;
    CFWorldNodeStringOverlay* out = r.current ? copy0 : copy1;
    EXPECT_EQ(dual->m_pxStringOverlay, in) << "the text goes into the incoming copy";
    // After a single frame of a half-second fade the alpha is still on its way, so the check reads
    // the tween's destination and not the present value.
    EXPECT_NEAR(Dest(in, EFOVERLAYPROPERTY_A), 1.0f, 1e-6f) << "fading in";
    EXPECT_EQ(Dest(out, EFOVERLAYPROPERTY_A), 0.0f) << "fading out";
    // The pool is indexed without a test for FPROPERTY_NOTASK, which holds only while the fade is
    // still running. It has 0.5 s to run and only one frame has passed.
    EXPECT_FLOAT_EQ(propertyTaskPool[in->properties[EFOVERLAYPROPERTY_A].taskIndex].duration, 0.5f);
    EXPECT_TRUE(COverlayManager::IsVisibleState(State(dual)));
  }
}

TEST_F(Widgets, AnInfoMessageKeepsItsPriorityForItsTimeAndGoesAtOnceWithTheTutorialOff) {
  CECVariableInfoOverlay* c;
  COverlayVariableInfo* info = NewSet<COverlayVariableInfo>("info", EPSEGAME_VARIABLE_GAME_INFO, &c);
  CFWorldNodeStringOverlay* message = NewString("message", info);
  c->quickInfoString.nodeCrc = message->crc;
  Fixup(info);
  ASSERT_EQ(info->m_pxMessageString, message);
  Options().m_uOptionsFlags.m_boLiveInfo = 1;
  // The arguments are the text's CRC, its priority and its time in seconds.
  info->SetInfo(0xAAu, 5, 2.0f);
  EXPECT_EQ(info->m_nPriority, 5);
  EXPECT_EQ(info->m_nDisplayTime, 2.0f);
  EXPECT_TRUE(COverlayManager::IsVisibleState(State(info)));
  // The refused message must leave both fields alone: its 9 seconds may not lengthen the time of
  // the message being shown.
  info->SetInfo(0xBBu, 3, 9.0f);
  EXPECT_EQ(info->m_nPriority, 5) << "a lower priority is ignored";
  EXPECT_EQ(info->m_nDisplayTime, 2.0f);
  // A CRC of 0 means no text and is refused even though its priority, 9, would beat the current 5.
  info->SetInfo(0, 9, 9.0f);
  EXPECT_EQ(info->m_nPriority, 5) << "no text";
  Frame({info});
  EXPECT_LT(info->m_nDisplayTime, 2.0f);
  Options().m_uOptionsFlags.m_boLiveInfo = 0;
  Frame({info});
  EXPECT_EQ(info->m_nDisplayTime, 0.0f) << "the tutorial off ends it at once";
  EXPECT_EQ(info->m_nPriority, 0);
  EXPECT_FALSE(COverlayManager::IsVisibleState(State(info)));
  // With the option off SetInfo refuses by itself, so no frame is needed to clear the message
  // again.
  info->SetInfo(0xCCu, 1, 4.0f);
  EXPECT_EQ(info->m_nDisplayTime, 0.0f) << "nothing is shown with the tutorial off";
  EXPECT_EQ(info->m_nPriority, 0);
  // The message times out by itself with the tutorial on.
  Options().m_uOptionsFlags.m_boLiveInfo = 1;
  info->SetInfo(0xDDu, 2, 0.1f);
  // Six frames are enough to use up 0.1 s. The time must then be exactly 0, so the countdown stops
  // there instead of going negative, and the priority falls back to 0 so that any later message
  // with a higher one is accepted.
  for (int f = 0; f < 6; ++f) Frame({info});
  EXPECT_EQ(info->m_nDisplayTime, 0.0f);
  EXPECT_EQ(info->m_nPriority, 0);
}

TEST_F(Widgets, ASwitchTestsOneBitCountedFromTheTopAndABitPastTheWordIsOff) {
  // Bit n is 0x80000000 >> n, so bit 3 is 0x10000000 and bit 31 is 1. The second row sets only the
  // neighbouring bit 4 and the third sets all but bit 3, so neither a wrong neighbour nor a test
  // for a nonzero word passes. Bit 40 has to be ruled out before shifting, since C++ does not
  // define a 32-bit shift by 40.
  const struct {
    int bitCheck;
    unsigned int word;
    int on;
  } rows[] = {{3, 0x10000000u, 1}, {3, 0x08000000u, 0}, {3, 0xEFFFFFFFu, 0},
              {0, 0x80000000u, 1}, {31, 0x00000001u, 1}, {40, 0xFFFFFFFFu, 0}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bitCheck);
    const std::string name = "switch" + std::to_string(n++);
    CECVariableSwitchOverlay* c;
    COverlayVariableSwitch* sw = NewSet<COverlayVariableSwitch>(name.c_str(), EPSEGAME_VARIABLE_OPTION_FLAGS, &c);
    c->bitfieldSwitch = 1;
    c->bitCheck = (unsigned char)r.bitCheck;
    c->switchType = EPSESWITCH_TYPE_HIGHLIGHT_NODE;
    // Only Fixup runs under the capture, so the warning must come from there and not from the
    // frames. The capture has to be ended before the next row starts another one.
    testing::internal::CaptureStderr();
    Fixup(sw);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("past bit 31") != std::string::npos, r.bitCheck > 31) << log;
    Options().m_uOptionsFlags.allFlags = r.word;
    Frame({sw});
    EXPECT_EQ(sw->OnOffState(), r.on);
    manager->UnRegisterOverlay(sw);
  }
}

TEST_F(Widgets, AColonTimerSplitsSecondsFromHundredthsOrMinutesFromSeconds) {
  // Fractions are cut, not rounded: 12.345 s leaves 34.5 hundredths, written ":34". Infinite time
  // overrides the value and shows zeros in both parts.
  const struct {
    char minsAndSeconds;
    float time;
    int infinite;
    const char *first, *second;
  } rows[] = {{0, 12.345f, 0, "12", ":34"}, {1, 75.0f, 0, "1", ":15"}, {0, 12.345f, 1, "0", ":00"}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.time);
    const std::string name = "colon" + std::to_string(n++);
    CECVariableColonAlignedTimer* c;
    COverlayColonAlignedTimer* timer = NewSet<COverlayColonAlignedTimer>(name.c_str(), EPSEGAME_VARIABLE_TIMER, &c);
    CFWorldNodeStringOverlay* seconds = NewString((name + "s").c_str(), timer);
    CFWorldNodeStringOverlay* hundredths = NewString((name + "h").c_str(), timer);
    // The node names fit only one mode: with minsAndSeconds set, this node receives the minutes
    // and the hundredths node the seconds, so 75 becomes "1" and ":15".
    c->secondsStringOverlay.nodeCrc = seconds->crc;
    c->hundredthsStringOverlay.nodeCrc = hundredths->crc;
    c->minsAndSeconds = r.minsAndSeconds;
    c->explictControlOnly = 1;
    Fixup(timer);
    progressPtr->m_boInfiniteTime = r.infinite;
    g_globalData.fCamRotationMovement = r.time;
    Frame({timer});
    EXPECT_EQ(Text(seconds), r.first);
    EXPECT_EQ(Text(hundredths), r.second);
  }
  // The last row leaves the flag set in the shared progress data, where it would make other timers
  // read zero.
  progressPtr->m_boInfiniteTime = 0;
}

TEST_F(Widgets, TheHudStringKeepsItsObjectiveStateInTheLevelSave) {
  CECVariableStringHUDOverlay* c;
  COverlayVariableHUDString* hud = NewSet<COverlayVariableHUDString>("hud", EPSEGAME_VARIABLE_LEVEL1_FUEL_CANS, &c);
  CFWorldNodeStringOverlay* text = NewString("hudtext", hud);
  c->stringOverlay.nodeCrc = text->crc;
  c->displayObjectiveGroup = EPSELEVEL_OBJECTIVE_GROUP_TYPE_LEVEL1_FUEL_CANS;
  c->startsActivated = 0;
  Fixup(hud);
  ASSERT_EQ(manager->m_xHudObjectives[1].pxOverlay, hud);
  EXPECT_EQ(manager->m_xHudObjectives[1].boActive, 0);
  // Saving and loading go through g_ppSaveDataPos, a pointer to a cursor that advances as data
  // passes. It is aimed at this local buffer for the test and must be put back before the buffer
  // goes out of scope.
  char buffer[16] = {};
  char* cursor = buffer;
  char** saved = g_ppSaveDataPos;
  g_ppSaveDataPos = &cursor;
  // UserFunction1 writes the objective's active flag, here 0, as four bytes. UserFunction2 further
  // down reads it from the same place once the cursor is rewound.
  hud->UserFunction1(nullptr);
  EXPECT_EQ(cursor - buffer, 4);
  // The objective is switched on after the save, so the load has something to undo: reading back
  // the 0 must both clear the flag and hide the overlay.
  manager->SetHUDObjectiveActive(1, 1);
  EXPECT_TRUE(COverlayManager::IsVisibleState(State(hud)));
  cursor = buffer;
  hud->UserFunction2(nullptr);
  EXPECT_EQ(manager->m_xHudObjectives[1].boActive, 0) << "read back";
  EXPECT_EQ(State(hud), EOVERLAYSTATE_OFFSCREEN) << "and hidden at once";
  // Without an entry the flag saved is 1.
  manager->UnregisterHUDObjectives();
  cursor = buffer;
  hud->UserFunction1(nullptr);
  // The flag's low byte is the last of the four. The earlier save stored 0 here, so the 1 can only
  // come from this call.
  EXPECT_EQ(buffer[3], 1);
  g_ppSaveDataPos = saved;
  // A new value puts every overlay of the set at full alpha.
  fePropertySetFixed(&text->properties[EFOVERLAYPROPERTY_A], 0.0f, 0);
  hud->ValueChanged();
  EXPECT_FLOAT_EQ(Prop(text, EFOVERLAYPROPERTY_A), 1.0f);
}

TEST_F(Widgets, TheRaceBarPlacesTheRunnerByItsSplineAndThePlayerByItsHomedDistance) {
  CPropSplineBunletNPC* bunlet = Add(new ("File", 0, 0x1001) CPropSplineBunletNPC(), "bunlet");
  CPropMainCharacter* player = Add(new ("File", 0, 0x1001) CPropMainCharacter(), "player");
  // The runner a quarter of the way along a straight spline of 100, the player at 50 along it.
  CSplineManager* spline = Add(new ("File", 0, 0x1001) CSplineManager(), "race spline");
  gametest::StraightSpline(spline, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}});
  spline->m_fTValue = 25.0f;
  bunlet->m_pxSplineManager = spline;
  bunlet->m_pxTarget = player;
  player->InitNode();
  player->transform->position[2] = 50.0f;
  CECVariableGiantProgress* c;
  COverlayVariableSplineProgress* race =
      NewSet<COverlayVariableSplineProgress>("race", EPSEGAME_VARIABLE_GIANT_NIMBREL_BUNLET_TRACKER, &c);
  CFWorldNodeTextureOverlay* bar = NewTexture("bar", race, 200.0f, 10.0f);
  fePropertySetFixed(&bar->properties[EFOVERLAYPROPERTY_POS_X], 10.0f, 0);
  CFWorldNodeTextureOverlay* runner = NewTexture("runner", race, 8.0f, 8.0f);
  CFWorldNodeTextureOverlay* me = NewTexture("me", race, 8.0f, 8.0f);
  c->barTexture.nodeCrc = bar->crc;
  c->bunletNode.nodeCrc = bunlet->crc;
  c->bunletTexture.nodeCrc = runner->crc;
  c->nimbrelNode.nodeCrc = player->crc;
  c->nimbrelTexture.nodeCrc = me->crc;
  // Each update covers half of the distance left between the displayed position and the player.
  c->inertia = 0.5f;
  Fixup(race);
  EXPECT_EQ(race->m_fBarDistance, 200.0f);
  EXPECT_EQ(Prop(runner, EFOVERLAYPROPERTY_POS_X), 10.0f + 200.0f * 25.0f / 100.0f);
  // Fixup already makes one homing step, from 0 towards 50, giving 25. The player's marker
  // therefore stands at 10 + 200 * 0.25 = 60, level with the runner's, although the player is
  // really twice as far along.
  EXPECT_EQ(race->m_fNimbrelDistanceOnSpline, 25.0f) << "half-way to 50 with inertia 0.5";
  EXPECT_EQ(Prop(me, EFOVERLAYPROPERTY_POS_X), 10.0f + 200.0f * 25.0f / 100.0f);
  race->ValueChanged();
  // The second step covers half of the remaining 25: 25 + 12.5 = 37.5. The runner is placed
  // straight from its spline and does not lag like this.
  EXPECT_EQ(race->m_fNimbrelDistanceOnSpline, 37.5f);
}

TEST_F(Widgets, WidgetsWithoutTheirNodesDrawNothingAndStandStill) {
  COverlayVariableGauge* gauge = NewSet<COverlayVariableGauge, CECVariableGaugeOverlay>("g", EPSEGAME_VARIABLE_TIMER);
  COverlayVariableSlider* slider = NewSet<COverlayVariableSlider, CECVariableSliderOverlay>("s", EPSEGAME_VARIABLE_TIMER);
  COverlayVariableString* string = NewSet<COverlayVariableString, CECVariableStringOverlay>("t", EPSEGAME_VARIABLE_TIMER);
  COverlayColonAlignedTimer* colon =
      NewSet<COverlayColonAlignedTimer, CECVariableColonAlignedTimer>("c", EPSEGAME_VARIABLE_TIMER);
  COverlayVariableTexture* texture =
      NewSet<COverlayVariableTexture, CECVariableTextureOverlay>("x", EPSEGAME_VARIABLE_TIMER);
  COverlayVariableSwitch* sw = NewSet<COverlayVariableSwitch, CECVariableSwitchOverlay>("w", EPSEGAME_VARIABLE_TIMER);
  COverlayVariableSplineProgress* race =
      NewSet<COverlayVariableSplineProgress, CECVariableGiantProgress>("r", EPSEGAME_VARIABLE_TIMER);
  COverlayVariableInfo* info = NewSet<COverlayVariableInfo, CECVariableInfoOverlay>("i", EPSEGAME_VARIABLE_GAME_INFO);
  // None of these sets is given a node CRC, so Fixup finds nothing to attach and every later draw
  // has to cope with absent overlays.
  COverlayVariableSet* all[] = {gauge, slider, string, colon, texture, sw, race, info};
  for (COverlayVariableSet* s : all) Fixup(s);
  // The values cover both ends and the middle of the range. 100 comes last because the colon
  // timer's kept seconds are checked against it below.
  for (float v : {0.0f, 50.0f, 100.0f}) {
    g_globalData.fCamRotationMovement = v;
    for (COverlayVariableSet* s : all) Frame({s});
  }
  info->SetInfo(0x1u, 1, 1.0f);
  EXPECT_EQ(info->m_nPriority, 0) << "no message node";
  // With no bar to measure, the distance stays 0.
  EXPECT_EQ(slider->m_fBarDistance, 0.0f);
  EXPECT_EQ(texture->m_boActive, 0);
  EXPECT_EQ(colon->m_nDisplayedSeconds, 100) << "the numbers are kept, only the drawing is skipped";
}
