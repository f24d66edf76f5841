// A variable overlay set's displayed value and highlight: homing with inertia, raw words of bit fields
// and CRCs, the always-updated set, and the highlight's percentage, time-out and re-arming.
#include "hud_support.h"
#include "qexp_VariableOverlaySet.h"

namespace {

using namespace hudtest;

// The tests bind a set to a game variable, configure it, call Fixup, and only then write the
// variable and step Frame, so what they measure is the reaction to a change after set-up. Counts
// of value changes are taken as differences from a reading made after Fixup.
class Values : public HudTest {};

}  // namespace

TEST_F(Values, TheValueFollowsAtOnceWithInertiaOneAndHomesOverFramesWithLess) {
  const struct {
    const char* what;
    float inertia;
    bool atOnce;  // within 0.5 of the variable after one frame
  } rows[] = {{"inertia 1.0", 1.0f, true}, {"inertia 0.1", 0.1f, false}};
  // The loop uses variable + i together with values[i], so the enumerator after the music volume
  // has to be the one that reads m_nSFXVolume.
  int variable = EPSEGAME_VARIABLE_MUSIC_VOLUME;
  int* values[] = {&Options().m_nMusicVolume, &Options().m_nSFXVolume};
  for (int i = 0; i < 2; ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.what);
    CECVariableOverlaySet* c;
    TracedSet* set = NewSet<TracedSet>(r.what, variable + i, &c, new ("File", 0, 0x1001) TracedSet());
    c->inertia = r.inertia;
    c->explictControlOnly = 1;  // stays where it is: only the value is looked at
    Fixup(set);
    *values[i] = 100;
    int frames = 0, changes = 0;
    // The loop stops within 0.5 of the target because homing need not land on it exactly. The cap
    // of 200 turns a value that never arrives into a failed check below instead of an endless
    // loop.
    while (set->DisplayValue() < 99.5f && frames < 200) {
      const float before = set->DisplayValue();
      const int calls = set->valueChanges;
      Frame({set});
      ++frames;
      EXPECT_EQ(set->valueChanges - calls, set->DisplayValue() != before ? 1 : 0) << "a call for each moving frame";
      changes += set->valueChanges - calls;
    }
    if (r.atOnce) {
      EXPECT_EQ(frames, 1);
    } else {
      EXPECT_GT(frames, 10) << "several frames of homing";
    }
    EXPECT_LT(frames, 200);
    // Equal totals mean that the value moved in every frame up to the threshold, with no idle
    // frame between.
    EXPECT_EQ(changes, frames);
    if (r.inertia == 1.0f) {
      EXPECT_EQ(set->DisplayValue(), 100.0f);
    }
    EXPECT_EQ(State(set), EOVERLAYSTATE_OFFSCREEN) << "explicit control only: the change does not show it";
  }
}

TEST_F(Values, BitFieldAndCrcSetsCompareTheRawWord) {
  COverlayVariableSet* bits = NewSet("bits", EPSEGAME_VARIABLE_OPTION_FLAGS);
  Fixup(bits);
  // Top and bottom bits are both set: as a number this is 2^31 + 1, which a float's 24-bit
  // mantissa rounds to 2^31, so a conversion on the way would lose the low bit.
  Options().m_uOptionsFlags.allFlags = 0x80000001u;
  Frame({bits});
  EXPECT_EQ(bits->DisplayWord(), 0x80000001u);
  TracedSet* crc = NewSet<TracedSet, CECVariableOverlaySet>("crc", EPSEGAME_VARIABLE_SUBTITLE_STRING, nullptr, new ("File", 0, 0x1001) TracedSet());
  crc->m_boDisplayValueCRC = 1;
  Fixup(crc);
  // A word that is a NaN as a float still compares as a word.
  g_globalData.m_nCurrentSubtitle = (int)0x7FC00001u;
  const int before = crc->valueChanges;
  Frame({crc});
  // This second frame is the real check: a NaN is unequal to itself, so a float comparison would
  // report a change here again and the count would be 2.
  Frame({crc});
  EXPECT_EQ(crc->DisplayWord(), 0x7FC00001u);
  EXPECT_EQ(crc->valueChanges - before, 1) << "changed once";
}

TEST_F(Values, AnAlwaysUpdatedSetRedrawsEveryFrameAndNeverShowsOrLights) {
  CECVariableOverlaySet* c;
  TracedSet* set = NewSet<TracedSet>("set", EPSEGAME_VARIABLE_MUSIC_VOLUME, &c, new ("File", 0, 0x1001) TracedSet());
  CFWorldNodeTextureOverlay* light = NewTexture("light", set);
  c->alwaysUpdateValue = 1;
  c->hasHighlight = 1;
  c->highlightTexture.nodeCrc = light->crc;
  // The value written below differs from one frame to the next, so this mode's condition is met
  // and the light stays dark only because of alwaysUpdateValue.
  c->highlightType = EPSEOVERLAY_HIGHLIGHT_MODE_WHEN_VALUE_CHANGES;
  Fixup(set);
  const int before = set->valueChanges;
  for (int f = 0; f < 5; ++f) {
    Options().m_nMusicVolume = f * 10;
    Frame({set});
  }
  EXPECT_EQ(set->valueChanges - before, 5);
  EXPECT_EQ(State(set), EOVERLAYSTATE_OFFSCREEN);
  EXPECT_EQ(light->nodeFlags.visible, 0u);
}

TEST_F(Values, APercentageHighlightLightsStrictlyInsideItsShareAndATimedOneStaysOutUntilRearmed) {
  // TIMER is a float over the camera limits: 0..100 here.
  g_globalData.fCamMin = 0.0f, g_globalData.fCamMax = 100.0f;
  // The test sets no share itself; the rows rely on it being 25 percent, which over 0..100 is the
  // value 25. Exactly 25 lights neither the within nor the outside case.
  const struct {
    const char* what;
    char within;
    float value;
    bool lit;
  } rows[] = {{"below, within", 1, 24.0f, true},  {"at, within", 1, 25.0f, false},
              {"above, within", 1, 60.0f, false}, {"at, outside", 0, 25.0f, false},
              {"above, outside", 0, 26.0f, true}, {"below, outside", 0, 10.0f, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CECVariableOverlaySet* c;
    COverlayVariableSet* set = NewSet(r.what, EPSEGAME_VARIABLE_TIMER, &c);
    CFWorldNodeTextureOverlay* light = NewTexture((std::string(r.what) + " light").c_str(), set);
    c->hasHighlight = 1;
    c->highlightTexture.nodeCrc = light->crc;
    c->withinPercentage = r.within;
    c->explictControlOnly = 1;
    Fixup(set);
    g_globalData.fCamRotationMovement = r.value;
    Frame({set});
    EXPECT_EQ(light->nodeFlags.visible != 0, r.lit);
    manager->UnRegisterOverlay(set);
  }

  CECVariableOverlaySet* c;
  COverlayVariableSet* set = NewSet("timed", EPSEGAME_VARIABLE_TIMER, &c);
  CFWorldNodeTextureOverlay* light = NewTexture("timed light", set);
  c->hasHighlight = 1;
  c->highlightTexture.nodeCrc = light->crc;
  c->highlightDisplayTime = 2.0f;
  c->explictControlOnly = 1;
  Fixup(set);
  g_globalData.fCamRotationMovement = 10.0f;
  int frames = 0;
  while (!set->m_boHighlightDisabled && frames < 200) Frame({set}), ++frames;
  float lit = 0.0f;
  // The expected count repeats the additions instead of dividing 2 by the frame time, so float
  // rounding falls on the same frame. A sum of exactly 2.0 still counts as lit.
  int expected = 0;
  while (!(lit > 2.0f)) lit += CFSystem::deltaTSeconds, ++expected;
  EXPECT_EQ(frames, expected) << "just over 2 s";
  EXPECT_EQ(light->properties[EFOVERLAYPROPERTY_A].value, 0.0f) << "dark at once";
  for (int f = 0; f < 100; ++f) Frame({set});
  EXPECT_EQ(set->m_boHighlightDisabled, 1) << "dark while the condition holds";
  // 50 lies outside the share of 25, so the condition fails for one frame. That frame clears the
  // disabled flag but lights nothing; the light returns when the value is back at 10.
  g_globalData.fCamRotationMovement = 50.0f;
  Frame({set});
  EXPECT_EQ(light->nodeFlags.visible, 0u);
  EXPECT_EQ(set->m_boHighlightDisabled, 0) << "re-armed by one frame without the condition";
  g_globalData.fCamRotationMovement = 10.0f;
  Frame({set});
  EXPECT_EQ(light->nodeFlags.visible, 1u);
}
