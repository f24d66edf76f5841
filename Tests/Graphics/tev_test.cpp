// The texture environment's integer arithmetic, stage by stage, to the bit.
#include <functional>

#include "gxtest.h"

using namespace gxtest;

namespace {

// Fixture for drawing one small rectangle through a texture environment the test has set up and
// reading its corner pixel. The vertex colour and C0 are the same in every run, so the expected
// values can be worked out by hand. C0 exceeds the vertex colour in blue only (250 against 50),
// which lets one draw show both outcomes of a per-channel compare or a clamped subtraction.
class Tev : public GX {
 protected:
  // One rectangle of vertex colour (200, 100, 50, 180) with C0 = (100, 60, 250, 90).
  u32 Run(const std::function<void()>& stages) {
    GXSetTevColor(GX_TEVREG0, {100, 60, 250, 90});
    GXSetNumTevStages(1);
    // Called after the defaults above, so a case that needs a second stage can raise the count
    // itself.
    stages();
    Rect(0, 0, 2, 2, {200, 100, 50, 180});
    // The mask drops the top byte and leaves 0xRRGGBB.
    return Pixel(0, 0) & 0xFFFFFF;
  }
};

// Sets up a whole stage without a texture: the given colour inputs and operation, with the
// rasterised alpha passed through. It rewrites the stage's operation, destination and alpha
// inputs, so a caller that wants others must set them after this call.
void ColorStage(GXTevStageID s, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d,
                GXTevOp op = GX_TEV_ADD, GXTevBias bias = GX_TB_ZERO, GXTevScale scale = GX_CS_SCALE_1,
                GXBool clamp = GX_TRUE) {
  GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevColorIn(s, a, b, c, d);
  GXSetTevColorOp(s, op, bias, scale, clamp, GX_TEVPREV);
  GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
  GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

// Each case runs its setup inside Run and compares all three channels at once. Blue is often the
// telling one: with c = 255 the expected 0xFA needs b at the full weight of 256, since a weight of
// 255 would give (50 * 1 + 250 * 255 + 128) >> 8 = 249.
TEST_F(Tev, ColourArithmetic) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    u32 expected;  // 0xRRGGBB
  } cases[] = {
      // lerp = a (256 - c) + b c with 8-bit inputs; out = (256 d + lerp + 128) >> 8.
      {"modulate: (ras x c0 + 128) >> 8",
       [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_RASC, GX_CC_C0, GX_CC_ZERO); },
       ((200 * 100 + 128) >> 8) << 16 | ((100 * 60 + 128) >> 8) << 8 | ((50 * 250 + 128) >> 8)},
      {"a selected by c = 0, b by c = 255",
       [] { ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C0, GX_CC_ONE, GX_CC_ZERO); }, 0x643CFA},
      {"blend halfway", [] { ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C0, GX_CC_HALF, GX_CC_ZERO); },
       ((200 * 128 + 100 * 128 + 128) >> 8) << 16 | ((100 * 128 + 60 * 128 + 128) >> 8) << 8 |
           ((50 * 128 + 250 * 128 + 128) >> 8)},
      {"d passes through", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC); },
       0xC86432},
      {"add: ras + c0", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_RASC); }, 0xFFA0FF},
      {"subtract: ras - c0 clamps at 0",
       [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_RASC, GX_TEV_SUB); }, 0x642800},
      {"scale 2", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2); },
       0xC878FF},
      {"scale 4", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4); },
       0xFFF0FF},
      {"divide by 2", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2); },
       0x643219},
      {"bias adds half", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0, GX_TEV_ADD, GX_TB_ADDHALF); },
       0xE4BCFF},
      {"bias subtracts half", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0, GX_TEV_ADD, GX_TB_SUBHALF); },
       0x00007A},
      {"unclamped stage keeps 300 for the next",
       [] {
         GXSetNumTevStages(2);
         // Without the clamp the sums (300, 160, 300) reach stage 1 whole, and taking C0 away
         // again gives back (200, 100, 50).
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_RASC, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE);
         ColorStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_CPREV, GX_TEV_SUB);
       },
       0xC86432},
      {"clamped stage loses it",
       [] {
         GXSetNumTevStages(2);
         // Here the sums are cut to (255, 160, 255) first, so the subtraction leaves (155, 100,
         // 5).
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_RASC);
         ColorStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_CPREV, GX_TEV_SUB);
       },
       0x9B6405},
      {"signed register", [] {
         // Adding the vertex colour gives (110, 100, -64), and the clamp of stage 1 turns the last
         // into 0.
         GXSetTevColorS10(GX_TEVREG1, {-90, 0, -114, 135});
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C1);
         GXSetNumTevStages(2);
         ColorStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_RASC, GX_CC_ONE, GX_CC_CPREV);
         // Must follow the ColorStage call for this stage, which turned clamping on; clamped, -90
         // would become 0 and red would end as 200 instead of 110.
         GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
       },
       0x6E6400},
      // Compares: d + (a op b ? c : 0).
      {"R8 greater: ras.r 200 > c0.r 100", [] {
         ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C0, GX_CC_ONE, GX_CC_ZERO, GX_TEV_COMP_R8_GT); }, 0xFFFFFF},
      {"R8 equal fails", [] { ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C0, GX_CC_ONE, GX_CC_ZERO, GX_TEV_COMP_R8_EQ); },
       0x000000},
      {"GR16 greater on green-red", [] {
         // Green is the high byte and red the low: 100 * 256 + 200 = 25800 beats 99 * 256 + 200 =
         // 25544, though the reds are equal.
         GXSetTevColor(GX_TEVREG1, {200, 99, 0, 0});
         ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C1, GX_CC_C0, GX_CC_ZERO, GX_TEV_COMP_GR16_GT); }, 0x643CFA},
      {"GR16 equal", [] {
         // Blue differs (50 against 7) but takes no part in a GR16 compare.
         GXSetTevColor(GX_TEVREG1, {200, 100, 7, 0});
         ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C1, GX_CC_C0, GX_CC_ZERO, GX_TEV_COMP_GR16_EQ); }, 0x643CFA},
      {"BGR24 greater decided by blue", [] {
         // Blue is the most significant byte, so 50 > 49 outweighs the larger green and red of C1.
         GXSetTevColor(GX_TEVREG1, {255, 255, 49, 0});
         ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C1, GX_CC_C0, GX_CC_ZERO, GX_TEV_COMP_BGR24_GT); }, 0x643CFA},
      {"BGR24 equal fails on red", [] {
         GXSetTevColor(GX_TEVREG1, {201, 100, 50, 0});
         ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C1, GX_CC_C0, GX_CC_ZERO, GX_TEV_COMP_BGR24_EQ); }, 0x000000},
      {"RGB8 greater per channel", [] {
         ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C0, GX_CC_ONE, GX_CC_ZERO, GX_TEV_COMP_RGB8_GT); }, 0xFFFF00},
      {"RGB8 equal per channel", [] {
         // Only green differs, so only green falls to d = 0 while red and blue take C0's values.
         GXSetTevColor(GX_TEVREG1, {200, 1, 50, 0});
         ColorStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_C1, GX_CC_C0, GX_CC_ZERO, GX_TEV_COMP_RGB8_EQ); }, 0x6400FA},
      // Konstant selections.
      {"konstant colour K2", [] {
         GXSetTevKColor(GX_KCOLOR2, {11, 22, 33, 44});
         GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K2);
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST); }, 0x0B1621},
      {"konstant K1 alpha in every channel", [] {
         GXSetTevKColor(GX_KCOLOR1, {11, 22, 33, 44});
         GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1_A);
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST); }, 0x2C2C2C},
      {"konstant 3/8", [] {
         // The constant needs no konstant register: 3/8 of 256 is 96, or 0x60.
         GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_3_8);
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST); }, 0x606060},
      // Swap tables.
      {"rasterised colour through a swap table", [] {
         // The table names the source of each output channel: red takes blue (50), green takes red
         // (200) and blue takes green (100).
         GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_BLUE, GX_CH_RED, GX_CH_GREEN, GX_CH_ALPHA);
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
         GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP2, GX_TEV_SWAP0); }, 0x32C864},
      {"alpha into colour", [] { ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASA); }, 0xB4B4B4},
      {"output register REG2 then read back", [] {
         GXSetNumTevStages(2);
         ColorStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
         // Redirects the result that ColorStage had sent to GX_TEVPREV; stage 1 then halves REG2
         // into GX_TEVPREV, so 200 becomes 100.
         GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG2);
         ColorStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_C2, GX_CC_HALF, GX_CC_ZERO); }, 0x643219},
  };
  for (const Case& c : cases) {
    // Cases leave registers, swap modes and stage counts changed, so the set-up is repeated before
    // each one.
    SetUp();
    // The streamed text is evaluated only on failure, so a failing case is drawn a second time to
    // print its value in hexadecimal.
    EXPECT_EQ(Run(c.setup), c.expected) << c.name << " got " << std::hex << Run(c.setup);
  }
}

TEST_F(Tev, AlphaArithmeticAndCompares) {
  // The result alpha is moved into the colour by a second stage to be read back.
  struct Case {
    const char* name;
    GXTevAlphaArg a, b, c, d;
    GXTevOp op;
    GXTevScale scale;
    int expected;
  } cases[] = {
      {"modulate", GX_CA_ZERO, GX_CA_RASA, GX_CA_A0, GX_CA_ZERO, GX_TEV_ADD, GX_CS_SCALE_1, (180 * 90 + 128) >> 8},
      {"add", GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_TEV_ADD, GX_CS_SCALE_1, 180},
      {"subtract", GX_CA_ZERO, GX_CA_A0, GX_CA_KONST, GX_CA_RASA, GX_TEV_SUB, GX_CS_SCALE_1, 90},
      {"scale 2 clamps", GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_TEV_ADD, GX_CS_SCALE_2, 255},
      {"A8 greater", GX_CA_RASA, GX_CA_A0, GX_CA_KONST, GX_CA_ZERO, GX_TEV_COMP_A8_GT, GX_CS_SCALE_1, 255},
      {"A8 equal fails", GX_CA_RASA, GX_CA_A0, GX_CA_KONST, GX_CA_A0, GX_TEV_COMP_A8_EQ, GX_CS_SCALE_1, 90},
  };
  for (const Case& c : cases) {
    SetUp();
    GXSetTevColor(GX_TEVREG0, {100, 60, 250, 90});
    // Makes GX_CA_KONST 255, which as c selects b whole in the subtraction and is the value a
    // compare yields when it holds.
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_1);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // Stage 0's colour is held at zero, so the value read back can only come from its alpha.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE0, c.a, c.b, c.c, c.d);
    GXSetTevAlphaOp(GX_TEVSTAGE0, c.op, GX_TB_ZERO, c.scale, GX_TRUE, GX_TEVPREV);
    ColorStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_APREV);
    // Replaces the rasterised alpha that ColorStage selected, so stage 1 hands on stage 0's alpha
    // as well.
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    Rect(0, 0, 2, 2, {200, 100, 50, 180});
    // Stage 1 put the alpha in all three colour channels, so the low byte is enough.
    EXPECT_EQ((int)(Pixel(0, 0) & 255), c.expected) << c.name;
  }
}

}  // namespace
