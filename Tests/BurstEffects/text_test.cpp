// The text effect: the stock captions, the string variants and the "missing" string, the swing, the
// caption's place in view space, its priorities, and its layers: the word's mesh and shadows, the
// burst's strip and fades, and the sprite lists.
#include <set>

#include "../Fonts/fontfix.h"
#include "Effects/CFlashEffect.h"
#include "Effects/CSuperNovaEffect.h"
#include "Effects/CTeleportEffect.h"
#include "Effects/CTextEffect.h"
#include "bKernel/resource.h"
#include "bKernel/stringTable.h"
#include "burst_support.h"
#include "feCore/CFResourceClient.h"
#include "feCore/CFStringTableResource.h"
#include "fontWriter.h"
#include "frRuntime/Runtime.h"
#include "qfgolden.h"
#include "sdk/gx.h"
#include "stringTableWriter.h"
#include "qexp_TextEffect.h"

namespace {

using bursttest::BurstTest;

// Builds captions over a small string table and font made in memory, then checks their springs,
// vertices and draws. SetUp hangs both resources on g_globalData, where a caption finds them, and
// TearDown takes them apart again. Make tunes a caption before its fix-up, and the tuning decides
// which layers exist: a string gives the word, the texture CRCs the burst and the sprites.
// SwitchOn or Reset then draws the random choices and lays out the word, Run advances the springs,
// and Drawn captures what a render pass emits. Tests that need a certain word fix the variant
// count or the generator's state first.
const float kDegrees = 3.14159265f / 180.0f;

// Owns the string table, the font image, the package block and the font's client for the length of
// one test. The captions refer to them through globals, so they must outlast the last draw.
class TextEffect : public BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    // The game text: a key with two variants after it, words of several lengths.
    qftools::StringTableDesc desc;
    // The variants of KEY have 3, 4 and 5 letters, so the number of vertices alone tells which one
    // was picked. LONG has 20 letters, more than a caption shows.
    const std::pair<const char*, const char16_t*> entries[] = {
        {"KEY", u"POW"},   {"KEY_A", u"BAMM"}, {"KEY_B", u"ZAPPO"}, {"OTHER", u"X"},
        {"LONG", u"ABCDEFGHIJKLMNOPQRST"}, {"DARK", u"AB"}};
    for (const auto& e : entries) {
      qftools::StringEntryDesc d;
      d.id = e.first;
      d.text = e.second;
      desc.entries.push_back(d);
    }
    const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    text = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("gametext", 0));
    // The table is fixed up in a heap copy, because the vector ends with this function while the
    // table is used until TearDown frees it.
    text->stringTablePtr = bFixupStringTable((unsigned char*)fontfix::HeapImage(image), (int)image.size());
    ASSERT_NE(text->stringTablePtr, nullptr);
    g_globalData.m_pxGameText = text;
    // The main font, registered as a loaded package's.
    qftools::FontDesc font;
    font.lineHeight = 16.0f;
    // The position in the texture follows from the character code: for 'A', 65, it is 65 % 8 * 8 =
    // 8 across and 65 / 8 * 4 = 32 down.
    for (uint32_t c = 27; c <= 127; ++c) font.glyphs.push_back({c, (int16_t)(c % 8 * 8), (int16_t)(c / 8 * 4), 10, 8});
    // The same name is given to the client below. The two have to agree for the client to lead to
    // this font.
    font.crc = bkStringLwrCRC("mainfont", 0);
    fontImage = fontfix::HeapFont(qftools::BuildFont(font));
    ASSERT_NE(fontImage, nullptr);
    pak = (_TBPackageIndex*)bkHeapAlloc(sizeof(_TBPackageIndex), "Test", 0, 0x1001);
    // Heap memory comes with whatever it held before, so the block is cleared before the one field
    // the test needs is set.
    memset(pak, 0, sizeof *pak);
    pak->id.word = 0x1234u << 1;
    bAddGlobalResource(&fontImage->resInfo, pak, EBRESTYPE_FONT, 0);
    mainFont = new ("File", 0, 0x1001) CFResourceClient(0, "mainfont", EFRESCLIENT_FONT);
    // No load runs in the test, so the client is marked as loaded by hand and tied to the package
    // the font was registered under.
    mainFont->clientFlags.inMemory = 1;
    mainFont->pakIndex = pak;
    g_globalData.m_pxMainFont = mainFont;
  }
  // Undoes SetUp while the base fixture is still up, which is why the base TearDown comes last.
  void TearDown() override {
    // The client lets go of the package before its Release, because the block belongs to this
    // fixture and is freed below.
    mainFont->pakIndex = nullptr;
    mainFont->Release();
    // The font leaves the global list before its memory is freed, or the list would keep a pointer
    // into a freed block.
    bDeleteGlobalResource(&fontImage->resInfo);
    bkHeapFree(fontImage);
    bkHeapFree(pak);
    bkHeapFree(text->stringTablePtr);
    // Cleared so that the resource does not go into its Release holding a pointer to freed memory.
    text->stringTablePtr = nullptr;
    text->Release();
    BurstTest::TearDown();
  }
  /// A caption at the point with its own tuning: the word of key (none for nullptr), and the flash
  /// and sprite textures named when asked. Fixed up (pass 0).
  CTextEffect* Make(const char* key, const float* at = nullptr, bool flash = false, bool sprites = false,
                    const std::function<void(CECTextEffect&)>& set = {}, const char* name = "caption") {
    const float here[3] = {0.0f, 2.0f, 400.0f};
    CTextEffect* c = Add(new ("File", 0, 0x1001) CTextEffect(), name, at ? at : here);
    tuning = Tune<CECTextEffect>(c);
    if (key) tuning->string.attributeCRC = bkStringCRC(key, 0);
    // Nothing is loaded under these CRCs. Naming a texture is enough to bring its layer into use,
    // as the flash flag in the burst test shows.
    if (flash) tuning->flashForegroundTexture.resourceCrc = tuning->flashBackgroundTexture.resourceCrc = 0xF1A5u;
    if (sprites) tuning->spriteTexture.resourceCrc = tuning->sparkleTexture.resourceCrc = tuning->blobTexture.resourceCrc = 0x5917u;
    // Runs after the shortcuts above, so a test can override them, and before the fix-up, which
    // works from the finished tuning.
    if (set) set(*tuning);
    c->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    c->PostLoadFixup(world, 0);
    return c;
  }
  CFStringTableResource* text = nullptr;
  _TBFont* fontImage = nullptr;
  _TBPackageIndex* pak = nullptr;
  CFResourceClient* mainFont = nullptr;
  // Belongs to the caption made last; a second Make points it elsewhere.
  CECTextEffect* tuning = nullptr;
};

}  // namespace

TEST_F(TextEffect, TheStockCaptionsAreFoundAtLevelStartAndForgottenWhenTheyGo) {
  Level();
  // The node's name alone makes it a stock caption, so no string or texture is given.
  CTextEffect* pow = Make(nullptr, nullptr, false, false, {}, "gfxTextPow");
  CTextEffect* poof = Make(nullptr, nullptr, false, false, {}, "gfxTextPoof");
  CTextEffect::GlobalInitAtLevelStart();
  EXPECT_EQ(CTextEffect::StandardSource(EPSESTOCK_TEXT_EFFECT_POW), pow);
  EXPECT_EQ(CTextEffect::StandardSource(EPSESTOCK_TEXT_EFFECT_POOF), poof);
  EXPECT_EQ(CTextEffect::StandardSource(EPSESTOCK_TEXT_EFFECT_EXPLODE), nullptr);
  // The table keeps the name of each stock caption whether or not the level has a node for it.
  EXPECT_STREQ(CTextEffect::s_axStandardSourceNodes[EPSESTOCK_TEXT_EFFECT_WHACK].m_sNodeName, "gfxTextWhack");
  pow->Delete();
  // Deleting a node clears its own entry, so the table is not left pointing at freed memory, and
  // the entry for the other caption stays.
  EXPECT_EQ(CTextEffect::s_axStandardSourceNodes[EPSESTOCK_TEXT_EFFECT_POW].m_pxNode, nullptr);
  EXPECT_EQ(CTextEffect::StandardSource(EPSESTOCK_TEXT_EFFECT_POOF), poof);
  g_globalData.m_pxCurrentLevel = nullptr;
  // The other caption still exists here, so it is the missing level that empties the table.
  CTextEffect::GlobalInitAtLevelStart();
  EXPECT_EQ(CTextEffect::StandardSource(EPSESTOCK_TEXT_EFFECT_POOF), nullptr) << "no level: none";
}

TEST_F(TextEffect, ACaptionOfNothingDrawsNothingAndFinishesAtOnceWhenSwitchedOff) {
  CTextEffect* c = Make(nullptr);
  // With no string and no texture named, none of the layers is in use.
  EXPECT_EQ(c->m_xUseFlags.m_unAllFlags, 0u);
  c->SwitchOn();
  Run(c, 2);
  EXPECT_TRUE(Drawn([&] {
                c->Render_Foreground(nullptr);
                c->Render_Extra(nullptr);
              }).empty());
  c->SwitchOff();
  Run(c, 2);  // the layers told to wind down, then found finished
  EXPECT_TRUE(c->Flag(FEFFECTFLAG_FINISHED));
}

// Predicts the pick by making the generator's next draw itself and then putting the state back, so
// that Reset draws the same number.
TEST_F(TextEffect, AKeyWithVariantsCountsThemOnceAndTheGeneratorPicksEach) {
  CTextEffect* c = Make("KEY");
  EXPECT_EQ(c->m_nNumStringVariants, 0) << "counted at the first reset";
  std::set<unsigned int> seen;
  for (int i = 0; i < 30; ++i) {
    // The reset's draws in order: the variant, then the swing's two.
    const unsigned int state = bHoldRand;
    const int pick = bmVanillaRand() % 3;
    // Without this the reset would start one draw later and the prediction would be for another
    // number.
    bHoldRand = state;
    c->Reset();
    EXPECT_EQ(c->m_nNumStringVariants, 3);
    const unsigned int letters[3] = {3, 4, 5};
    // A letter is one quad of 4 vertices, so picks 0, 1 and 2 give 12, 16 and 20.
    EXPECT_EQ(c->m_xText.m_nNoofVerts, 4 * letters[pick]) << i;
    seen.insert(c->m_xText.m_nNoofVerts);
  }
  EXPECT_EQ(seen.size(), 3u);
  // The count is kept: a table that changes under the node is not counted again.
  c->m_nNumStringVariants = 2;
  // Counting again would find the table's 3 variants, so a 2 that survives the reset shows that a
  // count already made is used as it is.
  c->Reset();
  EXPECT_EQ(c->m_nNumStringVariants, 2);
}

TEST_F(TextEffect, AMissingKeyShowsTheMissingStringAndAKeyWithoutVariantsCountsOne) {
  CTextEffect* missing = Make("NOT_THERE");
  missing->Reset();
  EXPECT_EQ(missing->m_nNumStringVariants, 0);
  EXPECT_EQ(missing->m_xText.m_nNoofVerts, 4u * 9u) << "\"NO STRING\"";
  CTextEffect* one = Make("OTHER");
  one->Reset();
  // A key that is found counts itself, so 1 means no variants, while 0 means the key was not found
  // or not yet counted.
  EXPECT_EQ(one->m_nNumStringVariants, 1);
  EXPECT_EQ(one->m_xText.m_nNoofVerts, 4u);
}

TEST_F(TextEffect, TheSwingByStyle) {
  // POW without variation: no swing, the rest angle ignored.
  CTextEffect* still = Make(nullptr, nullptr, false, false, [](CECTextEffect& s) { s.zAngle = 30.0f, s.zAngleVariation = 0.0f; });
  still->SwitchOn();
  EXPECT_EQ(still->m_xZAngle.m_value, 0.0f);
  EXPECT_EQ(still->m_xZAngle.m_valueAim, 0.0f);
  Run(still, 20);
  // The first matrix element is the cosine of the angle, so exactly 1 means no rotation at all.
  EXPECT_EQ(still->m_mObjectMatrix[0][0], 1.0f);
  // Another style starts swung past its rest angle and springs back to its aim.
  for (int style : {EPSETEXT_EFFECT_STYLE_POW, EPSETEXT_EFFECT_STYLE_WHACK, EPSETEXT_EFFECT_STYLE_POOF}) {
    CTextEffect* c = Make(nullptr, nullptr, false, false, [&](CECTextEffect& s) { s.style = (EPSETextEffectStyle)style, s.zAngle = 10.0f; });
    c->SwitchOn();
    const CHomerBouncy& z = c->m_xZAngle;
    // The springs work in radians and the tuning in degrees. With a rest angle of 10 the swing
    // starts more than 12 degrees away, while its aim stays within 12.
    EXPECT_GT(fabsf(z.m_value - 10.0f * kDegrees), 12.0f * kDegrees) << style;
    EXPECT_LE(fabsf(z.m_valueAim - 10.0f * kDegrees), 12.0f * kDegrees) << style;
    EXPECT_EQ(z.m_factor, 0.002f);
    EXPECT_EQ(z.m_inertia, 0.95f);
    c->Delete();
  }
  // POP keeps its drawn angle.
  CTextEffect* pop = Make(nullptr, nullptr, false, false, [](CECTextEffect& s) { s.style = EPSETEXT_EFFECT_STYLE_POP; });
  pop->SwitchOn();
  // Value and aim are equal, so the spring has nothing to pull on and the angle stays.
  EXPECT_EQ(pop->m_xZAngle.m_value, pop->m_xZAngle.m_valueAim);
  EXPECT_LE(fabsf(pop->m_xZAngle.m_value), 12.0f * kDegrees);
}

TEST_F(TextEffect, TheCaptionIsPushedBackToTwoHundredUnlessBehindAndFullScreenSitsAtThreeHundred) {
  const struct {
    // A depth from 0 up to 200 is raised to 200: 50 and 0 both become 200. 500 is far enough and
    // stays, and -50 is behind the camera and stays there.
    float z, viewZ;
  } rows[] = {{50.0f, 200.0f}, {-50.0f, -50.0f}, {500.0f, 500.0f}, {0.0f, 200.0f}};
  for (const auto& r : rows) {
    const float at[3] = {0.0f, 2.0f, r.z};
    CTextEffect* c = Make(nullptr, at, false, false, [](CECTextEffect& s) { s.zAngleVariation = 0.0f, s.yOffset = 7.0f; });
    c->SwitchOn();
    EXPECT_NEAR(c->m_mObjectMatrix[3][2], r.viewZ, 1e-3f) << r.z;
    // The node is level with the camera, so its height in view space is 0 and the offset of 7 is
    // what remains.
    EXPECT_NEAR(c->m_mObjectMatrix[3][1], 7.0f, 1e-3f) << "the y offset";
    c->Delete();
  }
  // Far to the side and behind the camera, so the caption can only be found at the centre if its
  // own place is ignored.
  const float away[3] = {5000.0f, -300.0f, -100.0f};
  CTextEffect* full = Make(nullptr, away);
  // Called before SwitchOn, which is where the matrix is worked out.
  full->SetFullScreen();
  full->SwitchOn();
  EXPECT_EQ(full->m_mObjectMatrix[3][0], 0.0f);
  EXPECT_EQ(full->m_mObjectMatrix[3][2], 300.0f);
  EXPECT_EQ(full->pollFlags.testVisibility, 0u) << "drawn even outside the view";
  EXPECT_EQ(full->pollFlags.visibleThisFrame, 1u);
  // Above the 92 and 93 of an ordinary caption, so a full-screen one sorts apart from those.
  EXPECT_EQ(full->foregroundPriority, 99);
  EXPECT_EQ(full->midgroundPriority, 99);
}

TEST_F(TextEffect, ThePrioritiesFollowTheZipatoneSwitchAndTheWordIsDrawnInTheExtraPass) {
  CTextEffect* c = Make("OTHER");
  EXPECT_EQ(c->foregroundPriority, 92);
  // One above the foreground priority, which puts the word after its own burst.
  EXPECT_EQ(c->extraRenderPriority, 93);
  EXPECT_EQ(c->pollFlags.renderExtra, 1u);
  c->SwitchOn();
  EXPECT_TRUE(Drawn([&] { c->Render_Foreground(nullptr); }).empty()) << "the word waits for the extra pass";
  EXPECT_EQ(Drawn([&] { c->Render_Extra(nullptr); }).size(), 1u);
  // The priorities and the extra pass are settled when a caption is made, so the switch is changed
  // before the second Make.
  g_boTextEffectZipatone = 0;
  CTextEffect* plain = Make("OTHER");
  EXPECT_EQ(plain->foregroundPriority, 90);
  EXPECT_EQ(plain->extraRenderPriority, 91);
  EXPECT_EQ(plain->pollFlags.renderExtra, 0u);
  plain->SwitchOn();
  EXPECT_EQ(Drawn([&] { plain->Render_Foreground(nullptr); }).size(), 1u);
  // The switch is a global that outlives the fixture, so it is put back for the tests that follow.
  g_boTextEffectZipatone = 1;
}

TEST_F(TextEffect, TwentyLettersShowSeventeenWithTheirShadowsFirst) {
  CTextEffect* c = Make("LONG", nullptr, false, false, [](CECTextEffect& s) { s.textStyle = EPSETEXT_EFFECT_TEXT_STYLE_PLAIN; });
  c->SwitchOn();
  // The layout stops at 17 letters, 17 * 4 = 68 vertices, and drops the last three of the twenty.
  EXPECT_EQ(c->m_xText.m_nNoofVerts, 68u);
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { c->Render_Extra(nullptr); });
  ASSERT_EQ(prims.size(), 1u);
  // The count above covers the letters. Their shadows double what is drawn, and in the array
  // entries 0 to 67 are the shadows and 68 to 135 the letters.
  EXPECT_EQ(prims[0].verts.size(), 136u);
  const _TBPrimVertex* v = c->m_xText.m_axVert;
  for (int i = 0; i < 68; ++i) {
    EXPECT_EQ(v[i].rgba[0], 0) << "the shadows first";
    EXPECT_EQ(v[i].x, v[68 + i].x + 1.5f);
    EXPECT_EQ(v[i].y, v[68 + i].y - 1.5f);
    EXPECT_EQ(v[68 + i].rgba[0], 127);
  }
}

TEST_F(TextEffect, NegativeKerningWithOverlapPairsEachShadowBeforeItsLetterLastLetterFirst) {
  CTextEffect* k = Make("KEY_A", nullptr, false, false, [](CECTextEffect& s) {
    s.textStyle = EPSETEXT_EFFECT_TEXT_STYLE_PLAIN, s.kerning = -2.0f;
  });
  // A count already set is not made again, so the entry after KEY_A is not taken for a variant and
  // the word stays at its four letters.
  k->m_nNumStringVariants = 1;
  k->Reset();
  ASSERT_EQ(k->m_xText.m_nNoofVerts, 16u);
  const _TBPrimVertex* v = k->m_xText.m_axVert;
  // Pairs of shadow then letter, letter 3 first: each shadow lies over its left neighbour.
  for (int j = 0; j < 4; ++j) {
    // Each pair takes 8 vertices: the shadow's quad at 8 * j and its letter's at 8 * j + 4.
    EXPECT_EQ(v[8 * j].rgba[0], 0) << j;
    EXPECT_EQ(v[8 * j + 4].rgba[0], 127) << j;
    EXPECT_EQ(v[8 * j].x, v[8 * j + 4].x + 1.5f);
  }
  // Vertex 4 belongs to the first pair's letter and 12 to the second's, so a larger x at 4 means
  // the order runs from right to left.
  EXPECT_GT(v[4].x, v[12].x) << "the last letter first";
  // Without overlapShadows the shadows stay together.
  CTextEffect* apart = Make("KEY_A", nullptr, false, false, [](CECTextEffect& s) {
    s.textStyle = EPSETEXT_EFFECT_TEXT_STYLE_PLAIN, s.kerning = -2.0f, s.overlapShadows = 0;
  });
  apart->m_nNumStringVariants = 1;
  apart->Reset();
  // The first 16 entries are the four shadows. Were the pairs still interleaved, entries 4 to 7
  // would be a bright letter.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(apart->m_xText.m_axVert[i].rgba[0], 0);
}

TEST_F(TextEffect, DarkTextCapsItsShadowAndWhiteOnBlackKeepsIt) {
  const struct {
    TFColour top, bottom;
    // The shadow is capped at 0.5 when both colours are dark in each of r, g and b. Values of 30
    // still count as dark, but a single green of 31 does not, and a black bottom under a white top
    // does not either.
    float shadow;
  } rows[] = {{{30, 30, 30, 127}, {0, 10, 30, 127}, 0.5f},
              {{127, 127, 127, 127}, {0, 0, 0, 127}, 1.5f},
              {{30, 31, 30, 127}, {0, 0, 0, 127}, 1.5f}};
  for (const auto& r : rows) {
    CTextEffect* c = Make("DARK", nullptr, false, false, [&](CECTextEffect& s) { s.textTopColour = r.top, s.textBottomColour = r.bottom; });
    EXPECT_EQ(c->m_xText.m_fShadowDepth, r.shadow) << (int)r.top.g;
    c->Delete();
  }
}

TEST_F(TextEffect, TheWordsSizeByStyle) {
  const struct {
    int style;
    float width, velW, velH;
  } rows[] = {{EPSETEXT_EFFECT_STYLE_WHACK, 0.0f, 0.0f, 0.0f},
              {EPSETEXT_EFFECT_STYLE_ZAP, 200.0f, 100.0f, 200.0f},
              {EPSETEXT_EFFECT_STYLE_POP, 200.0f, 100.0f, 200.0f},
              {EPSETEXT_EFFECT_STYLE_POOF, 200.0f, 0.0f, 0.0f}};
  for (const auto& r : rows) {
    CTextEffect* c = Make("OTHER", nullptr, false, false, [&](CECTextEffect& s) { s.style = (EPSETextEffectStyle)r.style; });
    // No string is passed, so no letters are laid out and the springs are left at their starting
    // values.
    c->m_xText.Init(c, nullptr, EPSETEXT_EFFECT_TEXT_STYLE_DEFAULT, 1.0f);  // the sizes only
    // WHACK starts at 0 with no speed, POOF at its full 200 with no speed, and ZAP and POP at 200
    // with a push outwards, twice as strong in height as in width.
    EXPECT_EQ(c->m_xText.m_xWidth.m_value, r.width) << r.style;
    EXPECT_EQ(c->m_xText.m_xWidth.m_vel, r.velW) << r.style;
    EXPECT_EQ(c->m_xText.m_xHeight.m_vel, r.velH) << r.style;
    c->Delete();
  }
  // WHACK springs up from nothing to its full width.
  CTextEffect* w = Make("OTHER", nullptr, false, false, [](CECTextEffect& s) { s.style = EPSETEXT_EFFECT_STYLE_WHACK; });
  w->SwitchOn();
  Run(w, 120);
  EXPECT_NEAR(w->m_xText.m_xWidth.m_value, 200.0f, 2.0f);
}

TEST_F(TextEffect, TheBurstIsOneStripDrawnTwiceAndAPopBurstFadesItsCentreFirst) {
  CTextEffect* c = Make(nullptr, nullptr, true, false, [](CECTextEffect& s) { s.style = EPSETEXT_EFFECT_STYLE_POP; });
  EXPECT_EQ(c->m_xUseFlags.m_boFlash, 1u);
  c->SwitchOn();
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { c->Render_Foreground(nullptr); });
  ASSERT_EQ(prims.size(), 2u) << "the border, then the body";
  for (const qftest::StreamPrim& p : prims) {
    EXPECT_EQ(p.op, GX_TRIANGLESTRIP);
    // Two bands of 24 vertices and 2 joining ones make one strip of 50.
    EXPECT_EQ(p.verts.size(), 50u);
  }
  const CTextEffectFlash& f = c->m_xFlash;
  // Entry 24 repeats the first band's last vertex and 25 the second band's first, so the triangles
  // between the bands have no area.
  EXPECT_EQ(f.m_axVert[24].x, f.m_axVert[23].x) << "the bands joined";
  EXPECT_EQ(f.m_axVert[25].x, f.m_axVert[26].x);
  // Sixtieths of the effect clock (frames of 1/64 s, 0.9375 sixtieths, the clock read before it
  // advances): the inner alpha aims at 0 once past 14, the whole once past 16.
  const float frame = 1.0f / 64.0f;
  // The fifteenth update sees the time of fourteen frames, 14 * 0.9375 = 13.125, which is still
  // short of 14. One more update gives 15 * 0.9375 = 14.06 and sets off the inner fade.
  Run(c, 15, frame);
  EXPECT_EQ(f.m_xInnerAlpha.m_valueAim, 1.0f) << "13.1";
  Run(c, 1, frame);
  EXPECT_EQ(f.m_xInnerAlpha.m_valueAim, 0.0f) << "14.1";
  Run(c, 2, frame);
  EXPECT_EQ(f.m_xAlpha.m_valueAim, 1.0f) << "15.9";
  Run(c, 1, frame);
  EXPECT_EQ(f.m_xAlpha.m_valueAim, 0.0f) << "16.9";
  Run(c, 3);
  // Vertex 30 lies in the second band and 2 in the first. The inner fade began earlier, so the
  // second band is further along.
  EXPECT_LT(f.m_axVert[30].rgba[3], f.m_axVert[2].rgba[3]) << "the centre fainter than the rim";
}

TEST_F(TextEffect, ASpriteListKeepsItsFirstCountAndBlobsTakeTheirSizeAndSlowing) {
  CTextEffect* c = Make(nullptr, nullptr, false, true, [](CECTextEffect& s) {
    s.blobSize = 40.0f, s.blobInertia = 0.5f, s.blobVelocity = 0.1f;
  });
  CTextEffectSprites& s = c->m_xSprites;
  EXPECT_EQ(s.m_xSprites.m_nNoofSprites, 10u);
  EXPECT_EQ(s.m_xSparkles.m_nNoofSprites, 6u);
  EXPECT_EQ(s.m_xBlobs.m_nNoofSprites, 6u);
  // A second Init with a smaller count leaves the six sprites in place but does take the new
  // border width.
  s.m_xBlobs.Init(3, 1.0f);
  EXPECT_EQ(s.m_xBlobs.m_nNoofSprites, 6u) << "the first count kept";
  EXPECT_EQ(s.m_xBlobs.m_fBorderWidth, 1.0f);
  s.Init(c, 10, 6, 6, 10.0f, 200.0f, 100.0f);
  // The border passed in is 10, so the blobs get 10 / 4 = 2.5.
  EXPECT_EQ(s.m_xBlobs.m_fBorderWidth, 2.5f) << "a quarter of the border";
  for (unsigned int i = 0; i < 6; ++i) {
    // A size is drawn between half of blobSize and the whole: 20 to 40 for a blobSize of 40.
    EXPECT_GE(s.m_xBlobs.m_axSprite[i].m_fSize, 20.0f);
    EXPECT_LE(s.m_xBlobs.m_axSprite[i].m_fSize, 40.0f);
  }
  const float v0 = s.m_xBlobs.m_axSprite[0].m_vVelocity[0];
  s.Update(1.0f, 0);
  // One step of length 1 multiplies the velocity by the inertia of 0.5. The tolerance grows with
  // the velocity, which was drawn at random.
  EXPECT_NEAR(s.m_xBlobs.m_axSprite[0].m_vVelocity[0], v0 * 0.5f, fabsf(v0) * 1e-3f + 1e-6f);
  // Switched off, the sprites shrink away and the caption ends.
  c->SwitchOn();
  c->SwitchOff();
  Run(c, 200);
  EXPECT_TRUE(c->Flag(FEFFECTFLAG_FINISHED));
}

// One scene of each burst, drawn untextured through the camera, compared exactly with the image kept
// under golden/ (QF_REGEN_GOLDEN=1 writes it afresh; look at it before keeping it): the caption
// swung over its POP burst, a teleport's flash and ring late in the flash, super-nova rays and a
// flash's sprite.
TEST_F(TextEffect, OneSceneOfEachBurstMatchesItsGolden) {
  // Seeded before the first effect is made, because the swings, spokes and sprites draw from this
  // generator and the image has to come out the same on each run.
  bmVanillaSRand(11);
  const float captionAt[3] = {-60.0f, 62.0f, 500.0f};
  CTextEffect* caption = Make("KEY_B", captionAt, true, false, [](CECTextEffect& s) {
    s.style = EPSETEXT_EFFECT_STYLE_POP, s.zAngle = 15.0f, s.zAngleVariation = 0.0f, s.width = 120.0f, s.height = 60.0f;
    s.backgroundColour = {20, 20, 20, 127}, s.foregroundColour = {127, 100, 0, 127};
    s.textTopColour = {127, 20, 20, 127}, s.textBottomColour = {127, 127, 20, 127};
  });
  // Fixes the count so that no variant is picked and the word stays ZAPPO.
  caption->m_nNumStringVariants = 1;
  const float teleportAt[3] = {150.0f, 60.0f, 500.0f};
  CTeleportEffect* teleport = Add(new ("File", 0, 0x1001) CTeleportEffect(), "teleport", teleportAt);
  CECTeleportEffect* tt = Tune<CECTeleportEffect>(teleport);
  // Without a depth offset the teleport is drawn at its own place and not shifted along the view.
  tt->radius = 70.0f, tt->depthOffset = 0.0f, tt->flashDuration = 1.0f, tt->colour = {40, 90, 127, 127};
  teleport->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
  teleport->PostLoadFixup(world, 0);
  const float novaAt[3] = {-120.0f, -90.0f, 500.0f};
  CSuperNovaEffect* nova = Add(new ("File", 0, 0x1001) CSuperNovaEffect(), "nova", novaAt);
  CECSuperNovaEffect* nt = Tune<CECSuperNovaEffect>(nova);
  nt->numSpokes = 9, nt->innerRadius = 10.0f, nt->outerRadius = 110.0f, nt->innerColour = {127, 127, 60, 127};
  nt->outerColour = {127, 40, 0, 0};
  nova->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
  nova->PostLoadFixup(world, 0);
  const float flashAt[3] = {140.0f, -90.0f, 500.0f};
  CFlashEffect* flash = Add(new ("File", 0, 0x1001) CFlashEffect(), "flash", flashAt);
  CECFlashEffect* ft = Tune<CECFlashEffect>(flash);
  ft->blendMode = EPSEALPHABLENDMODE_BLEND;
  ft->particles[0].useThisParticle = 1, ft->particles[0].initialSize = 10.0f, ft->particles[0].fadeInTime = 0.0f;
  ft->particles[0].behaviour[0].duration = 1.0f, ft->particles[0].behaviour[0].endSize = 50.0f;
  flash->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
  flash->PostLoadFixup(world, 0);
  CFWorldNodeEffect* all[] = {caption, teleport, nova, flash};
  for (CFWorldNodeEffect* e : all) e->SwitchOn();
  // 24 frames of 1/30 s bring the teleport to 0.8 s of its 1 s flash. The order of the steps is
  // part of the result, since the effects share one random generator.
  for (int frame = 0; frame < 24; ++frame) Run(nova, 1, 1.0f / 30.0f), Run(teleport, 1, 1.0f / 30.0f);
  // The caption and the flash get 12 frames, 0.4 s, which is inside the 1 s of the flash's first
  // behaviour.
  for (int frame = 0; frame < 12; ++frame) Run(caption, 1, 1.0f / 30.0f), Run(flash, 1, 1.0f / 30.0f);
  BeginUntexturedScene();
  teleport->Render_Foreground(nullptr);
  nova->Render_Foreground(nullptr);
  flash->Render_Foreground(nullptr);
  // The caption last: it draws in view space and leaves the view so.
  caption->Render_Foreground(nullptr);
  caption->Render_Extra(nullptr);
  // Ends the frame, so that the picture just drawn is the one compared.
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("BurstEffects", "burst_scene", dir_);
}

// Declared by hand so that the test can register it: copying a node creates the new one through
// the factory of its class name.
CFWorldNode* NodeFactory_CTextEffect();

TEST_F(TextEffect, ACopyOfACaptionDrawsLikeItsTemplateCloneOrNot) {
  // Static, so a repeated run of the test in the same process does not register the factory twice.
  static const int registered = frRegisterNodeFactory("CTextEffect", NodeFactory_CTextEffect);
  ASSERT_EQ(registered, 1);
  CTextEffect* c = Make("OTHER", nullptr, true, false, [](CECTextEffect& s) { s.zOffset = 25.0f; });
  // Must be the CRC of the name registered above, since the copy is made by class.
  c->nodeClassNameCrc = bkStringCRC("CTextEffect", 0);
  c->SetFullScreen();
  for (int cloned : {0, 1}) {
    // Copying from a clone and from an ordinary node is tried in turn, and both must carry over
    // the use flags, the full-screen flag and the depth offset.
    c->nodeFlags.cloned = (unsigned int)cloned;
    CTextEffect* copy = dynamic_cast<CTextEffect*>(c->ReplicateNode(c, sector, EFWORLDNODEATTACH_SIBLING, cloned ? "Clone" : "Copy1", 0, 0));
    ASSERT_NE(copy, nullptr) << cloned;
    EXPECT_EQ(copy->m_xUseFlags.m_unAllFlags, c->m_xUseFlags.m_unAllFlags) << cloned;
    EXPECT_EQ(copy->m_xFlags.m_boFullScreen, 1u);
    EXPECT_EQ(copy->m_fZOffset, 25.0f);
    copy->SwitchOn();
    EXPECT_EQ(copy->m_xText.m_nNoofVerts, 4u) << cloned;
    // The foreground pass draws the burst's border and body. The word is held back for the extra
    // pass, so it does not add a third primitive.
    EXPECT_EQ(Drawn([&] { copy->Render_Foreground(nullptr); }).size(), 2u) << "the burst, twice";
  }
  // The flag was set by hand, so it is taken off again before the fixture clears the node away.
  c->nodeFlags.cloned = 0;
}
