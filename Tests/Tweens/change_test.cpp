// Change factors, RGB/HSV conversion and property tweens with their task pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feCore/fChangeFactor.h"
#include "feCore/fColour.h"
#include "feCore/fProperty.h"
#include "qftest.h"

namespace {

// --- Change factors ---

TEST(ChangeFactor, EveryTypeShapesTheFraction) {
  // The table expects 1 for this value at t = 0.5: a type the function does not know counts as a
  // finished change, the same as NONE and INSTANT.
  const EFChangeType kUnknown = (EFChangeType)7;  // no such type
  // The expected values follow quarter and half cosine waves. EASEIN is 1 - cos(t * pi / 2), so
  // 0.5 gives 0.2928932 and, cosine being even, -0.5 gives the same. EASEOUT is sin(t * pi / 2),
  // which is odd, so -0.5 gives -0.7071068. EASEINOUT is (1 - cos(t * pi)) / 2, or 0.1464466 at
  // 0.25. LINEAR passes a negative fraction through unchanged.
  struct Case {
    EFChangeType type;
    float t;
    float expected;
  } cases[] = {
      {EFCHANGETYPE_LINEAR, 0.0f, 0.0f},       {EFCHANGETYPE_LINEAR, 0.25f, 0.25f},
      {EFCHANGETYPE_LINEAR, 1.0f, 1.0f},       {EFCHANGETYPE_LINEAR, -0.5f, -0.5f},
      {EFCHANGETYPE_EASEIN, 0.0f, 0.0f},       {EFCHANGETYPE_EASEIN, 0.5f, 0.2928932f},
      {EFCHANGETYPE_EASEIN, 1.0f, 1.0f},       {EFCHANGETYPE_EASEIN, -0.5f, 0.2928932f},
      {EFCHANGETYPE_EASEOUT, 0.0f, 0.0f},      {EFCHANGETYPE_EASEOUT, 0.5f, 0.7071068f},
      {EFCHANGETYPE_EASEOUT, 1.0f, 1.0f},      {EFCHANGETYPE_EASEOUT, -0.5f, -0.7071068f},
      {EFCHANGETYPE_EASEINOUT, 0.0f, 0.0f},    {EFCHANGETYPE_EASEINOUT, 0.25f, 0.1464466f},
      {EFCHANGETYPE_EASEINOUT, 0.5f, 0.5f},    {EFCHANGETYPE_EASEINOUT, 1.0f, 1.0f},
      {EFCHANGETYPE_NONE, 0.0f, 1.0f},         {EFCHANGETYPE_NONE, 0.5f, 1.0f},
      {EFCHANGETYPE_INSTANT, 0.0f, 1.0f},      {EFCHANGETYPE_INSTANT, -1.0f, 1.0f},
      {kUnknown, 0.5f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(fuGetChangeFactor(c.type, c.t), c.expected, 1e-6f) << "type " << c.type << " at " << c.t;
  // The end has to be held for each of these types: unheld at 1.5, LINEAR would give 1.5, EASEIN
  // about 1.707 and EASEOUT would fall back to about 0.707.
  for (EFChangeType type : {EFCHANGETYPE_NONE, EFCHANGETYPE_LINEAR, EFCHANGETYPE_EASEIN, EFCHANGETYPE_EASEOUT,
                            EFCHANGETYPE_EASEINOUT, EFCHANGETYPE_INSTANT})
    EXPECT_EQ(fuGetChangeFactor(type, 1.5f), 1.0f) << "past the end, type " << type;
}

// --- Colour conversion ---

TEST(Colour, RgbToHsvGivesTheWorkedValues) {
  // Hue is a fraction of a full turn, not degrees. For 255,128,0 it is (128 / 255) / 6 =
  // 0.0836601. Saturation is the spread over the largest channel, so 100,50,50 gives 50 / 100 =
  // 0.5. Greys and black have no hue and divide by nothing: both hue and saturation are 0.
  struct Case {
    unsigned char r, g, b;
    float h, s, v;
  } cases[] = {
      {255, 0, 0, 0.0f, 1.0f, 1.0f},          {0, 255, 0, 1.0f / 3.0f, 1.0f, 1.0f},
      {0, 0, 255, 2.0f / 3.0f, 1.0f, 1.0f},   {255, 255, 0, 1.0f / 6.0f, 1.0f, 1.0f},
      {255, 0, 255, 5.0f / 6.0f, 1.0f, 1.0f}, {128, 128, 128, 0.0f, 0.0f, 128.0f / 255.0f},
      {0, 0, 0, 0.0f, 0.0f, 0.0f},            {255, 128, 0, 0.0836601f, 1.0f, 1.0f},
      {100, 50, 50, 0.0f, 0.5f, 100.0f / 255.0f},
  };
  for (const Case& c : cases) {
    TFColour in = {c.r, c.g, c.b, 9};
    // Left unset on purpose of the check: the conversion has to write all three fields itself, for
    // grey and black too.
    TFColourHSV out;
    fuRGBtoHSV(out, in);
    EXPECT_NEAR(out.h, c.h, 1e-6f) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    EXPECT_NEAR(out.s, c.s, 1e-6f) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    EXPECT_NEAR(out.v, c.v, 1e-6f) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
  }
}

TEST(Colour, ConvertingBackReturnsTheSameBytesAndLeavesAlpha) {
  // These colours survive the round trip exactly. Yellow is left out because it comes back one
  // step lower in red, which the next test pins down.
  const TFColour colours[] = {{255, 0, 0, 0},     {0, 255, 0, 0}, {0, 0, 255, 0},    {0, 255, 255, 0},
                              {255, 0, 255, 0},   {255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}};
  for (TFColour c : colours) {
    TFColourHSV hsv;
    fuRGBtoHSV(hsv, c);
    // The starting bytes 1, 2 and 3 occur in none of the colours, so a channel that is not written
    // shows up. The 77 must still be there afterwards, as the conversion leaves alpha to the
    // caller.
    TFColour back = {1, 2, 3, 77};
    fuHSVtoRGB(back, hsv);
    EXPECT_EQ(back.r, c.r) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    EXPECT_EQ(back.g, c.g) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    EXPECT_EQ(back.b, c.b) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    EXPECT_EQ(back.a, 77);
  }
}

TEST(Colour, TruncationCanLoseAStepOnTheWayBack) {
  // The channels are truncated, not rounded: a channel computed a hair below its byte comes back one
  // lower. Yellow's hue is a hair above 1/6, so its red comes from the next sextant's falling edge.
  struct Case {
    // For 200,100,50 the hue is 1/18, a third of the way through the first sextant, and the
    // saturation is 0.75. Green is then 200 * (1 - 0.75 * 2/3) = 100 on paper, but a float just
    // below 100 truncates to 99.
    TFColour in, back;
  } cases[] = {{{255, 255, 0, 0}, {254, 255, 0, 0}}, {{200, 100, 50, 0}, {200, 99, 50, 0}}};
  for (Case& c : cases) {
    TFColourHSV hsv;
    fuRGBtoHSV(hsv, c.in);
    TFColour back = {0, 0, 0, 0};
    fuHSVtoRGB(back, hsv);
    EXPECT_EQ(back.r, c.back.r) << (int)c.in.r << "," << (int)c.in.g << "," << (int)c.in.b;
    EXPECT_EQ(back.g, c.back.g) << (int)c.in.r << "," << (int)c.in.g << "," << (int)c.in.b;
    EXPECT_EQ(back.b, c.back.b) << (int)c.in.r << "," << (int)c.in.g << "," << (int)c.in.b;
  }
}

TEST(Colour, HsvToRgbCoversEverySextantAndHoldsOutOfRangeValues) {
  // Hues of n + 0.5 sixths lie in the middle of a sextant, where the moving channel is 0.5 * 255 =
  // 127.5, truncated to 127. With saturation 0.5 at 0.5/6, green is 0.75 * 255 = 191.25, hence
  // 191, and blue is 127. The last two rows put the value outside 0..1: 2 would give 510 and is
  // held at 255, and -1 is held at 0.
  struct Case {
    float h, s, v;
    unsigned char r, g, b;
  } cases[] = {
      {0.0f / 6, 1.0f, 1.0f, 255, 0, 0},     {1.5f / 6, 1.0f, 1.0f, 127, 255, 0},
      {2.5f / 6, 1.0f, 1.0f, 0, 255, 127},   {3.5f / 6, 1.0f, 1.0f, 0, 127, 255},
      {4.5f / 6, 1.0f, 1.0f, 127, 0, 255},   {5.5f / 6, 1.0f, 1.0f, 255, 0, 127},
      {0.5f / 6, 0.5f, 1.0f, 255, 191, 127}, {0.0f, 0.0f, 2.0f, 255, 255, 255},
      {0.0f, 0.0f, -1.0f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TFColourHSV in = {c.h, c.s, c.v};
    TFColour out = {0, 0, 0, 5};
    fuHSVtoRGB(out, in);
    EXPECT_EQ(out.r, c.r) << c.h << " " << c.s << " " << c.v;
    EXPECT_EQ(out.g, c.g) << c.h << " " << c.s << " " << c.v;
    EXPECT_EQ(out.b, c.b) << c.h << " " << c.s << " " << c.v;
  }
}

// --- Property tweens ---

class Tweens : public ::testing::Test {
 protected:
  // Each test starts with a pool of 256 tasks. A test that needs another size calls
  // feInitPropertyHandler again, which replaces the pool.
  void SetUp() override {
    qftest::StartHeap();
    feInitPropertyHandler(256);
  }
  void TearDown() override { feShutdownPropertyHandler(); }
  // The index goes straight into the pool, so it must be one that a tween was given, never
  // FPROPERTY_NOTASK.
  static bool TaskFree(int index) { return !propertyTaskPool[index].inUse; }
};

TEST_F(Tweens, AlterToReachesItsDestinationAndFreesTheTask) {
  _TFProperty p;
  fePropertyInit(&p, 0.0f, 0);
  const int task = fePropertyAlterTo(&p, 10.0f, 1.0f, FPROPERTY_STYLE_LINEAR, 0);
  ASSERT_NE(task, FPROPERTY_NOTASK);
  EXPECT_EQ(p.taskIndex, task);
  feUpdateProperties(&p, 1, 0.25f);
  EXPECT_FLOAT_EQ(p.value, 2.5f);
  // The time is now 0.25 + 0.85 = 1.1 of 1 second. The value must be exactly the destination
  // rather than 11, and the task goes back to the pool in the same update.
  feUpdateProperties(&p, 1, 0.85f);
  EXPECT_EQ(p.value, 10.0f);
  EXPECT_EQ(p.taskIndex, FPROPERTY_NOTASK);
  EXPECT_TRUE(TaskFree(task));
}

TEST_F(Tweens, EachStyleShapesTheTween) {
  struct Case {
    char style;
    float halfway;
  } cases[] = {{FPROPERTY_STYLE_LINEAR, 0.5f},
               {FPROPERTY_STYLE_EASEIN, 0.2928932f},
               {FPROPERTY_STYLE_EASEOUT, 0.7071068f},
               {FPROPERTY_STYLE_EASEINOUT, 0.5f},
               {FPROPERTY_STYLE_NONE, 1.0f}};
  // One second of a two second tween puts each style at the fraction 0.5, so the values match the
  // change factors at 0.5. NONE has no curve and is already at its destination.
  for (const Case& c : cases) {
    _TFProperty p;
    fePropertyInit(&p, 0.0f, 0);
    fePropertyAlterTo(&p, 1.0f, 2.0f, c.style, 0);
    feUpdateProperties(&p, 1, 1.0f);
    EXPECT_NEAR(p.value, c.halfway, 1e-6f) << "style " << (int)c.style;
    // The tween was stopped halfway, so its task is handed back before the property goes out of
    // scope.
    feFreeProperties(&p, 1);
  }
}

TEST_F(Tweens, AlterFromStartsAtTheSourceAndReturnsToTheValue) {
  _TFProperty p;
  fePropertyInit(&p, 5.0f, 0);
  // The current value, 5, becomes the destination and the property jumps to 1 at once, before any
  // update. After one of two seconds it is at 1 + 4 * 0.5 = 3.
  fePropertyAlterFrom(&p, 1.0f, 2.0f, FPROPERTY_STYLE_LINEAR, 0);
  EXPECT_EQ(p.value, 1.0f);
  feUpdateProperties(&p, 1, 1.0f);
  EXPECT_FLOAT_EQ(p.value, 3.0f);
  feUpdateProperties(&p, 1, 1.5f);
  EXPECT_EQ(p.value, 5.0f);
  EXPECT_EQ(p.taskIndex, FPROPERTY_NOTASK);
}

TEST_F(Tweens, LoopsRestartOrGoBackAndForth) {
  _TFProperty restart, pingPong, none;
  fePropertyInit(&restart, 0.0f, 0);
  fePropertyInit(&pingPong, 0.0f, 0);
  fePropertyInit(&none, 0.0f, 0);
  // The 0.25 is a head start into the loop: the first update of 0.25 brings it to 0.5, and a
  // further 0.75 makes 1.25, which wraps to 0.25.
  fePropertyAlterLooping(&restart, 0.0f, 1.0f, 1.0f, 0.25f, FPROPERTY_STYLE_LINEAR, FPROPERTY_LOOP_RESTART, 0);
  // For a back and forth loop the duration covers the whole cycle, there and back, so 2 seconds
  // means one second each way.
  fePropertyAlterLooping(&pingPong, 0.0f, 1.0f, 2.0f, 0.0f, FPROPERTY_STYLE_LINEAR, FPROPERTY_LOOP_BACKANDFORTH, 0);
  fePropertyAlterLooping(&none, 0.0f, 1.0f, 1.0f, 0.0f, FPROPERTY_STYLE_NONE, FPROPERTY_LOOP_RESTART, 0);
  EXPECT_EQ(propertyTaskPool[none.taskIndex].loopMode, FPROPERTY_LOOP_ONCE) << "a tween of no style never loops";

  feUpdateProperties(&restart, 1, 0.25f);
  EXPECT_FLOAT_EQ(restart.value, 0.5f);
  feUpdateProperties(&restart, 1, 0.75f);
  EXPECT_FLOAT_EQ(restart.value, 0.25f) << "past the end it starts again";
  EXPECT_NE(restart.taskIndex, FPROPERTY_NOTASK);

  feUpdateProperties(&pingPong, 1, 1.0f);
  EXPECT_FLOAT_EQ(pingPong.value, 1.0f) << "half the cycle: at the destination";
  feUpdateProperties(&pingPong, 1, 1.0f);
  EXPECT_FLOAT_EQ(pingPong.value, 0.0f) << "the whole cycle: back at the source";
  feUpdateProperties(&pingPong, 1, 0.5f);
  EXPECT_FLOAT_EQ(pingPong.value, 0.5f);

  // A restart loop was asked for but the task holds LOOP_ONCE, so passing the duration ends the
  // tween and releases its task.
  feUpdateProperties(&none, 1, 1.5f);
  EXPECT_EQ(none.value, 1.0f);
  EXPECT_EQ(none.taskIndex, FPROPERTY_NOTASK);
}

TEST_F(Tweens, ALongFrameMovesALoopOnByOneDurationWithoutOvershooting) {
  _TFProperty p;
  fePropertyInit(&p, 0.0f, 0);
  fePropertyAlterLooping(&p, 0.0f, 1.0f, 1.0f, 0.0f, FPROPERTY_STYLE_LINEAR, FPROPERTY_LOOP_RESTART, 0);
  // One update takes off at most one duration: 2.5 - 1 leaves 1.5 on the clock, and the value is
  // held at 1 for this frame. The next update, even of no time, takes off another and leaves 0.5.
  feUpdateProperties(&p, 1, 2.5f);
  EXPECT_EQ(p.value, 1.0f) << "held at the destination, not 1.5";
  feUpdateProperties(&p, 1, 0.0f);
  EXPECT_FLOAT_EQ(p.value, 0.5f);
}

TEST_F(Tweens, RelativeValuesAddToTheCurrentTarget) {
  _TFProperty p;
  fePropertyInit(&p, 2.0f, 0);
  const int task = fePropertyAlterTo(&p, 3.0f, 1.0f, FPROPERTY_STYLE_LINEAR, 1);
  EXPECT_EQ(propertyTaskPool[task].dest, 5.0f);
  feUpdateProperties(&p, 1, 0.5f);
  // A relative change builds on where the tween was heading, not on the value now: 5 + 1 = 6,
  // rather than 3.5 + 1 = 4.5. Only the source is taken from the current value.
  EXPECT_EQ(fePropertyAlterTo(&p, 1.0f, 1.0f, FPROPERTY_STYLE_LINEAR, 1), task) << "it keeps its task";
  EXPECT_EQ(propertyTaskPool[task].dest, 6.0f);
  EXPECT_FLOAT_EQ(propertyTaskPool[task].src, 3.5f) << "from where it is";
  // Setting a value also counts from the target, 6 + 1 = 7, and ends the running tween.
  fePropertySetFixed(&p, 1.0f, 1);
  EXPECT_EQ(p.value, 7.0f);
  EXPECT_TRUE(TaskFree(task));
  // Both ends of a relative loop are offsets from the same 7: the source is 7 + 1 = 8 and the
  // destination 7 + 2 = 9.
  fePropertyAlterLooping(&p, 1.0f, 2.0f, 1.0f, 0.0f, FPROPERTY_STYLE_LINEAR, FPROPERTY_LOOP_RESTART, 1);
  EXPECT_EQ(p.value, 8.0f);
  EXPECT_EQ(propertyTaskPool[p.taskIndex].dest, 9.0f);
}

TEST_F(Tweens, UpdatesReportChangedAndAnimatedProperties) {
  _TFProperty props[3];
  feInitProperties(props, 3);
  EXPECT_EQ(props[1].value, 1.0f);
  // The result is a mask with bit i for props[i], so three changed properties give 0x7. An update
  // clears the dirty mark, which is why the next one returns 0.
  EXPECT_EQ(feUpdateProperties(props, 3, 0.1f), 0x7u) << "all new properties are dirty";
  EXPECT_EQ(feUpdateProperties(props, 3, 0.1f), 0u);
  fePropertySetFixed(&props[1], 4.0f, 0);
  EXPECT_EQ(feUpdateProperties(props, 3, 0.1f), 0x2u);
  EXPECT_EQ(feUpdateProperties(props, 3, 0.1f), 0u) << "reported once";
  fePropertyAlterTo(&props[2], 0.0f, 1.0f, FPROPERTY_STYLE_LINEAR, 0);
  EXPECT_EQ(feUpdateProperties(props, 3, 0.1f), 0x4u);
  EXPECT_EQ(feUpdateProperties(props, 3, 0.1f), 0x4u) << "reported while animated";
  feFreeProperties(props, 3);
  EXPECT_EQ(props[2].taskIndex, FPROPERTY_NOTASK);
}

TEST_F(Tweens, PropertiesBeyondThirtyTwoAreUpdatedButNotReported) {
  std::vector<_TFProperty> props(40);
  feInitProperties(props.data(), 40);
  EXPECT_EQ(feUpdateProperties(props.data(), 40, 0.0f), 0xFFFFFFFFu);
  fePropertyAlterTo(&props[35], 0.0f, 1.0f, FPROPERTY_STYLE_LINEAR, 0);
  // The mask has 32 bits, so property 35 has no bit of its own. The result must be 0: a shift
  // count of 35 wrapping at 32 would wrongly report property 3.
  EXPECT_EQ(feUpdateProperties(props.data(), 40, 0.5f), 0u);
  EXPECT_FLOAT_EQ(props[35].value, 0.5f);
  feFreeProperties(props.data(), 40);
}

TEST_F(Tweens, ABusyPoolGivesNoTaskAndNeverSharesOne) {
  // Two tasks for three properties, so that the third request finds the pool full.
  feInitPropertyHandler(2);
  _TFProperty p[3];
  for (_TFProperty& q : p) fePropertyInit(&q, 0.0f, 0);
  // Tasks of no style carry the mode that also marks a free task; they must still not be shared.
  const int a = fePropertyAlterTo(&p[0], 5.0f, 1.0f, FPROPERTY_STYLE_NONE, 0);
  const int b = fePropertyAlterTo(&p[1], 5.0f, 1.0f, FPROPERTY_STYLE_NONE, 0);
  EXPECT_EQ(a, 1) << "the search starts after the last task handed out";
  EXPECT_EQ(b, 0) << "and wraps round";
  testing::internal::CaptureStderr();
  EXPECT_EQ(fePropertyAlterTo(&p[2], 5.0f, 1.0f, FPROPERTY_STYLE_LINEAR, 0), FPROPERTY_NOTASK);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("busy"), std::string::npos) << log;
  EXPECT_EQ(p[2].value, 5.0f) << "set at once when no task is free";
  EXPECT_EQ(p[2].taskIndex, FPROPERTY_NOTASK);

  // Fixing p[0] releases task 1. The last task handed out was 0, so the search begins at 1 and
  // finds it at once.
  fePropertySetFixed(&p[0], 1.0f, 0);
  EXPECT_EQ(fePropertyAlterTo(&p[2], 0.0f, 1.0f, FPROPERTY_STYLE_LINEAR, 0), a) << "a freed task is handed out again";
  feFreeProperties(p, 3);
}

TEST_F(Tweens, ZeroDurationsAndEmptyPoolsBehave) {
  _TFProperty p;
  fePropertyInit(&p, 1.0f, 0);
  // With no duration there is nothing to animate: the value is set directly and no task is taken.
  EXPECT_EQ(fePropertyAlterTo(&p, 4.0f, 0.0f, FPROPERTY_STYLE_LINEAR, 0), FPROPERTY_NOTASK);
  EXPECT_EQ(p.value, 4.0f);
  fePropertyAlterFrom(&p, 2.0f, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
  // Both the elapsed time and the duration are 0 here, and a plain division for the fraction would
  // be 0 / 0.
  feUpdateProperties(&p, 1, 0.0f);
  EXPECT_EQ(p.value, 4.0f) << "a tween of no length is at its end, not NaN";

  testing::internal::CaptureStderr();
  // A negative count and one of 70000 are both refused with a message, and the pool has 256 tasks
  // afterwards. Zero, further down, is accepted as a pool with no tasks.
  feInitPropertyHandler(-5);
  EXPECT_EQ(fNoofTasks, 256);
  feInitPropertyHandler(70000);
  EXPECT_EQ(fNoofTasks, 256);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("outside"), std::string::npos) << log;

  feInitPropertyHandler(0);
  testing::internal::CaptureStderr();
  // Without a task a loop rests at its source, 3, unlike fePropertyAlterTo, which goes to its
  // destination. The change still marks the property dirty, so the next update reports it.
  EXPECT_EQ(fePropertyAlterLooping(&p, 3.0f, 6.0f, 1.0f, 0.0f, FPROPERTY_STYLE_LINEAR, FPROPERTY_LOOP_RESTART, 0),
            FPROPERTY_NOTASK);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.value, 3.0f);
  EXPECT_EQ(feUpdateProperties(&p, 1, 1.0f), 1u);
  EXPECT_EQ(p.value, 3.0f);
}

TEST_F(Tweens, ComposingMultipliesOrAddsTheParent) {
  _TFProperty parent, plain, times, plus;
  fePropertyInit(&parent, 3.0f, 0);
  // Without FPROPERTY_COMPOSE the parent is ignored. With it the values are multiplied, 2 * 3 = 6,
  // and FPROPERTY_COMPOSEADD turns that into a sum, 2 + 3 = 5.
  fePropertyInit(&plain, 2.0f, 0);
  fePropertyInit(&times, 2.0f, FPROPERTY_COMPOSE);
  fePropertyInit(&plus, 2.0f, FPROPERTY_COMPOSE | FPROPERTY_COMPOSEADD);
  EXPECT_EQ(fePropertyCompose(&plain, &parent), 2.0f);
  EXPECT_EQ(fePropertyCompose(&times, &parent), 6.0f);
  EXPECT_EQ(fePropertyCompose(&plus, &parent), 5.0f);
  EXPECT_EQ(plus.flags, FPROPERTY_COMPOSE | FPROPERTY_COMPOSEADD);
  EXPECT_EQ(plus.taskIndex, FPROPERTY_NOTASK);
  EXPECT_EQ(plus.dirty, 1);
}

}  // namespace
