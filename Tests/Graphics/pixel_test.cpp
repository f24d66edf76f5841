// Alpha compare, blend factors, logic operations, write masks, destination alpha, depth before or
// after texturing, and fog: the pixel engine's integer results to the bit.
#include "gxtest.h"

using namespace gxtest;

namespace {

// Alpha 180 is above 127, so as a factor it widens to 181 and its inverse, 75, stays 75; a missing
// f >> 7 step would show in the source alpha cases.
const GXColor kSrc = {200, 100, 50, 180};
const GXColor kDst = {40, 80, 160, 255};

class Pixels : public GX {};

// Each test puts alpha on the left of its comparison and its own reference on the right, then the
// operation joins the two results. For xor with both references at 100, 100 >= 100 and 100 <= 100
// are both true, and true xor true drops the pixel.
TEST_F(Pixels, AlphaCompare) {
  struct Case {
    const char* name;
    GXCompare c0;
    u8 r0;
    GXAlphaOp op;
    GXCompare c1;
    u8 r1;
    bool drawn;  // with alpha 100
  } cases[] = {
      {"greater and less: inside", GX_GREATER, 50, GX_AOP_AND, GX_LESS, 150, true},
      {"greater and less: outside", GX_GREATER, 120, GX_AOP_AND, GX_LESS, 150, false},
      {"or: one passes", GX_GREATER, 120, GX_AOP_OR, GX_LESS, 150, true},
      {"or: none passes", GX_GREATER, 120, GX_AOP_OR, GX_LESS, 80, false},
      {"xor: both pass", GX_GEQUAL, 100, GX_AOP_XOR, GX_LEQUAL, 100, false},
      {"xor: one passes", GX_EQUAL, 100, GX_AOP_XOR, GX_NEQUAL, 100, true},
      {"xnor: both fail", GX_LESS, 100, GX_AOP_XNOR, GX_GREATER, 100, true},
      {"never", GX_NEVER, 0, GX_AOP_OR, GX_NEVER, 0, false},
      {"always", GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, true},
  };
  for (const Case& c : cases) {
    // The loop runs inside one test, so the fixture's set-up is called again to keep one case's
    // state and pixels out of the next.
    SetUp();
    GXSetAlphaCompare(c.c0, c.r0, c.op, c.c1, c.r1);
    Rect(0, 0, 2, 2, {255, 255, 255, 100});
    // A drawn pixel reads back as opaque white although its alpha was 100, because this format
    // stores no alpha and reads it as 255.
    EXPECT_EQ(Pixel(0, 0) == 0xFFFFFFFFu, c.drawn) << c.name;
  }
}

TEST_F(Pixels, BlendFactorsAndLogicOps) {
  struct Case {
    const char* name;
    // Subtract takes the source from the destination and stops at zero: 40 - 200 and 80 - 100 give
    // 0, and 160 - 50 gives 110, hence 0x00006E.
    GXBlendMode mode;
    GXBlendFactor src, dst;
    // Used only by the logic rows. The reverse forms invert the destination and the inverse forms
    // the source: in red, reverse and is 0xC8 & ~0x28 = 0xC0, inverse and is ~0xC8 & 0x28 = 0x20.
    GXLogicOp op;
    u32 expected;
  } cases[] = {
      // out = (s f's + d f'd + 128) >> 8 with f' = f + (f >> 7); source (200, 100, 50, 180), destination (40, 80, 160).
      {"none", GX_BM_NONE, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP, 0xC86432},
      {"one, zero", GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP, 0xC86432},
      {"zero, one", GX_BM_BLEND, GX_BL_ZERO, GX_BL_ONE, GX_LO_NOOP, 0x2850A0},
      {"source alpha, inverse", GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP, 0x995E52},
      {"one, one", GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP, 0xF0B4D2},
      {"destination colour, zero (multiply)", GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ZERO, GX_LO_NOOP, 0x1F1F1F},
      {"zero, source colour", GX_BM_BLEND, GX_BL_ZERO, GX_BL_SRCCLR, GX_LO_NOOP, 0x1F1F1F},
      {"one, inverse source colour", GX_BM_BLEND, GX_BL_ONE, GX_BL_INVSRCCLR, GX_LO_NOOP, 0xD195B3},
      {"destination alpha (255 without alpha), zero", GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_ZERO, GX_LO_NOOP, 0xC86432},
      {"inverse destination alpha, one", GX_BM_BLEND, GX_BL_INVDSTALPHA, GX_BL_ONE, GX_LO_NOOP, 0x2850A0},
      {"inverse destination colour, zero", GX_BM_BLEND, GX_BL_INVDSTCLR, GX_BL_ZERO, GX_LO_NOOP, 0xA94513},
      {"inverse source alpha, zero", GX_BM_BLEND, GX_BL_INVSRCALPHA, GX_BL_ZERO, GX_LO_NOOP, 0x3B1D0F},
      {"zero, source alpha", GX_BM_BLEND, GX_BL_ZERO, GX_BL_SRCALPHA, GX_LO_NOOP, 0x1C3971},
      {"zero, destination alpha", GX_BM_BLEND, GX_BL_ZERO, GX_BL_DSTALPHA, GX_LO_NOOP, 0x2850A0},
      {"one, inverse destination alpha", GX_BM_BLEND, GX_BL_ONE, GX_BL_INVDSTALPHA, GX_LO_NOOP, 0xC86432},
      {"subtract ignores the factors", GX_BM_SUBTRACT, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP, 0x00006E},
      {"clear", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR, 0x000000},
      {"and", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_AND, 0x084020},
      {"reverse and", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_REVAND, 0xC02412},
      {"copy", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY, 0xC86432},
      {"inverse and", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_INVAND, 0x201080},
      {"no-op", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP, 0x2850A0},
      {"xor", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR, 0xE03492},
      {"or", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_OR, 0xE874B2},
      {"nor", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOR, 0x178B4D},
      {"equivalence", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_EQUIV, 0x1FCB6D},
      {"invert", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_INV, 0xD7AF5F},
      {"reverse or", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_REVOR, 0xDFEF7F},
      {"inverse copy", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_INVCOPY, 0x379BCD},
      {"inverse or", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_INVOR, 0x3FDBED},
      {"nand", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_NAND, 0xF7BFDF},
      {"set", GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_SET, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SetUp();
    // The destination goes down before the case's blend mode is set, so it is stored unblended;
    // this also relies on SetUp having dropped the previous case's mode.
    Rect(0, 0, 2, 2, kDst);
    GXSetBlendMode(c.mode, c.src, c.dst, c.op);
    Rect(0, 0, 2, 2, kSrc);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, c.expected) << c.name << " got " << std::hex << (Pixel(0, 0) & 0xFFFFFF);
  }
}

// Six-bit storage keeps a channel's top six bits and repeats the highest two below them: 80 (0x50)
// becomes 0x50 | 1 = 81. Blending then reads these widened values, not the ones drawn.
TEST_F(Pixels, DestinationAlphaBlendInSixBitFormat) {
  GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
  Rect(0, 0, 2, 2, {40, 80, 160, 128});  // stored as (40, 81, 162, 130)
  EXPECT_EQ(Pixel(0, 0), ARGB(130, 40, 81, 162));
  GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA, GX_LO_NOOP);
  // Alpha goes through the same blend as colour: (180 * 131 + 130 * 125 + 128) >> 8 = 156, which
  // is kept as 158.
  Rect(0, 0, 2, 2, kSrc);
  // r = (200 * 131 + 40 * 125 + 128) >> 8 = 122, kept as 121 in six bits; likewise the others.
  EXPECT_EQ(Pixel(0, 0), ARGB(158, 121, 89, 105));
}

// The source (203, 101, 48, 182) comes through six-bit storage unchanged, so a difference points
// to the masks. The destination alpha 64 is stored as 65, and the constant 127 as 125.
TEST_F(Pixels, WriteMasksAndConstantAlpha) {
  struct Case {
    const char* name;
    GXBool color, alpha, dstAlpha;
    u32 expected;
  } cases[] = {
      {"everything", GX_TRUE, GX_TRUE, GX_FALSE, ARGB(182, 203, 101, 48)},
      {"colour only", GX_TRUE, GX_FALSE, GX_FALSE, ARGB(65, 203, 101, 48)},
      {"alpha only", GX_FALSE, GX_TRUE, GX_FALSE, ARGB(182, 40, 81, 162)},
      {"nothing", GX_FALSE, GX_FALSE, GX_FALSE, ARGB(65, 40, 81, 162)},
      {"constant alpha 127", GX_TRUE, GX_TRUE, GX_TRUE, ARGB(125, 203, 101, 48)},
  };
  for (const Case& c : cases) {
    SetUp();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    // Drawn while both masks are still open; set earlier, they would keep part of the destination
    // from being stored.
    Rect(0, 0, 2, 2, {40, 80, 160, 64});
    GXSetColorUpdate(c.color);
    GXSetAlphaUpdate(c.alpha);
    // The constant is 127 in each case but replaces the source's alpha only where the flag is on.
    GXSetDstAlpha(c.dstAlpha, 127);
    Rect(0, 0, 2, 2, {203, 101, 48, 182});
    EXPECT_EQ(Pixel(0, 0), c.expected) << c.name << " got " << std::hex << Pixel(0, 0);
  }
}

TEST_F(Pixels, StencilShadowCountsInDestinationAlpha) {
  // The shadow passes: alpha set to 127, +4 for each face in front, -4 for each behind, an AND
  // with 128 as the mask, the strength subtracted, then a darkening by destination alpha.
  GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
  Rect(0, 0, 4, 2, {203, 203, 203, 0});
  const GXColor none = {0, 0, 0, 0};
  // From here until colour is enabled again the passes change alpha alone, leaving the grey 203 to
  // be darkened at the end.
  GXSetColorUpdate(GX_FALSE);
  GXSetDstAlpha(GX_TRUE, 127);
  Rect(0, 0, 4, 2, none);
  // The constant must be off before counting, or each pass would write 127 again instead of its
  // sum.
  GXSetDstAlpha(GX_FALSE, 0);
  EXPECT_EQ(Pixel(0, 0) >> 24, 125u);
  // The count starts one six-bit step below the top bit. Adding 4 to 125 gives 129, stored as 130,
  // which sets that bit; taking 4 away gives 126, stored as 125, which clears it.
  GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
  Rect(0, 0, 4, 2, {0, 0, 0, 4});  // front faces over both pixels
  GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
  Rect(2, 0, 4, 2, {0, 0, 0, 4});  // a back face only over the right-hand pixels: outside the volume
  EXPECT_EQ(Pixel(0, 0) >> 24, 130u);
  EXPECT_EQ(Pixel(2, 0) >> 24, 125u);
  // 130 & 128 = 128 is stored as 130, while 125 & 128 is 0, so a count becomes either half scale
  // or nothing.
  GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_AND);
  Rect(0, 0, 4, 2, {0, 0, 0, 128});
  EXPECT_EQ(Pixel(0, 0) >> 24, 130u);
  EXPECT_EQ(Pixel(2, 0) >> 24, 0u);
  // Inside, 130 - 64 = 66 is stored as 65; outside, 0 - 64 stops at 0, so those pixels stay
  // unshadowed.
  GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
  Rect(0, 0, 4, 2, {0, 0, 0, 128 - 64});
  GXSetColorUpdate(GX_TRUE);
  GXSetAlphaUpdate(GX_FALSE);
  // The source is black, so only the inverse factor matters. Outside, alpha 0 gives an inverse of
  // 255, widened to 256, which returns 203 exactly.
  GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA, GX_LO_NOOP);
  Rect(0, 0, 4, 2, {0, 0, 0, 255});
  // Inside: 203 x (255 - 65 + 1) / 256, rounded and kept in six bits; outside unchanged.
  EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0x969696u);
  EXPECT_EQ(Pixel(2, 0) & 0xFFFFFF, 0xCBCBCBu);
}

TEST_F(Pixels, DepthBeforeOrAfterTexturing) {
  // A pixel dropped by the alpha test still writes depth when depth is tested first.
  struct Case {
    const char* name;
    GXBool before;
    // A surface at 0.25 has depth 0.25 * 2^24 = 0x400000; the other case expects the cleared depth
    // to remain.
    u32 depth;
  } cases[] = {{"before texturing", GX_TRUE, 0x400000u}, {"after texturing", GX_FALSE, GX_MAX_Z24}};
  for (const Case& c : cases) {
    SetUp();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(c.before);
    // Alpha 10 fails the first comparison, and the second always passes under AND, so the pixel is
    // dropped in both cases and only the depth tells them apart.
    GXSetAlphaCompare(GX_GREATER, 128, GX_AOP_AND, GX_ALWAYS, 0);
    Rect(0, 0, 2, 2, {255, 255, 255, 10}, 0.25f);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0u) << c.name;
    EXPECT_EQ(Depth(0, 0), c.depth) << c.name;
  }
}

TEST_F(Pixels, OrthographicFogFunctions) {
  // Fog from depth 0 to 1 of the orthographic range, a surface at z 0.25: the linear factor is
  // 0.25 (64/256); exp 1 - 2^(-8 f) = 0.75; exp2 1 - 2^(-8 f^2) = 0.293; reverse exp 2^(-8 (1 - f))
  // = 1/64; reverse exp2 2^(-8 (1 - f)^2) = 0.044. Out = (c (256 - w) + fog w + 128) >> 8.
  struct Case {
    const char* name;
    GXFogType type;
    GXColor fog;
    u32 expected;
  } cases[] = {
      {"linear to black", GX_FOG_ORTHO_LIN, {0, 0, 0, 255}, 0x964B26},
      {"linear to white", GX_FOG_ORTHO_LIN, {255, 255, 255, 255}, 0xD68B65},
      {"exponential: w 192", GX_FOG_ORTHO_EXP, {0, 0, 0, 255}, 0x32190D},
      {"exponential squared: w 75", GX_FOG_ORTHO_EXP2, {0, 0, 0, 255}, 0x8D4723},
      {"reverse exponential: w 4", GX_FOG_ORTHO_REVEXP, {0, 0, 0, 255}, 0xC56231},
      {"reverse exponential squared: w 11", GX_FOG_ORTHO_REVEXP2, {0, 0, 0, 255}, 0xBF6030},
      {"none", GX_FOG_NONE, {0, 0, 0, 255}, 0xC86432},
  };
  for (const Case& c : cases) {
    SetUp();
    // With both the fog range and the depth range at 0 to 1, the surface's z is the fog fraction
    // itself. For linear black fog, red is (200 * 192 + 128) >> 8 = 150, or 0x96.
    GXSetFog(c.type, 0, 1, 0, 1, c.fog);
    Rect(0, 0, 2, 2, {200, 100, 50, 255}, 0.25f);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, c.expected) << c.name << " " << std::hex << Pixel(0, 0);
  }
}

TEST_F(Pixels, PerspectiveLinearFogFromViewDepth) {
  // Near 1, far 100; fog from 10 to 50: a surface at depth 30 is half fogged.
  const f32 n = 1, f = 100;
  // This maps view z of -n to -1 and -f to 0 after the divide by w = -z.
  const f32 p[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
  GXSetProjection(p, GX_PERSPECTIVE);
  GXSetFog(GX_FOG_PERSP_LIN, 10, 50, n, f, {0, 0, 0, 255});
  struct Case {
    f32 depth;
    u32 expected;
  } cases[] = {{30, 0x643219}, {5, 0xC86432}, {60, 0x000000}};
  // There is no SetUp here, so each quad must replace the one before, even depth 60 after depth 5.
  // The unfogged colour left by depth 5 is what lets the final black prove that the last quad was
  // drawn.
  for (const Case& c : cases) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // The half-size grows with depth, so x / w is 0.1 at the edge for each case and the quad
    // covers the same pixels around the centre.
    const f32 d = c.depth, s = d * 0.1f;
    const f32 xy[4][2] = {{-s, s}, {s, s}, {s, -s}, {-s, -s}};
    for (auto& v : xy) {
      GXPosition3f32(v[0], v[1], -d);
      GXColor4u8(200, 100, 50, 255);
    }
    GXEnd();
    // At depth 30 the factor is (30 - 10) / (50 - 10) = 0.5, so red is (200 * 128 + 128) >> 8 =
    // 100. Depth 5 clamps to no fog and 60 to full fog.
    EXPECT_EQ(Pixel(kW / 2, kH / 2) & 0xFFFFFF, c.expected) << "depth " << c.depth;
  }
}

}  // namespace
