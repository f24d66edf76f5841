// The rasteriser's fast paths against its general ones: a table of state combinations (blend
// modes, alpha compare, texture formats, filters and wraps, fog, depth functions, TEV operations)
// each drawn by the general paths alone, then by the fast paths at one and at four threads; every
// pixel's colour and depth must be the same.
#include <math.h>

#include <functional>
#include <string>
#include <utility>

#include "gxtest.h"

using namespace gxtest;

namespace {

// The region compared: it straddles the rasteriser's tiles.
constexpr int kX0 = 40, kY0 = 30, kX1 = 232, kY1 = 170;

struct Lcg {
  u32 s;
  u32 Next() { return s = s * 1664525u + 1013904223u; }
  f32 Unit() { return (f32)(Next() >> 8) / 16777216.0f; }
};

class FastPaths : public GX {
 protected:
  void TearDown() override {
    PLGXSetRasterGeneral(0);
    PLGXSetRasterBaseVectors(0);
    PLGXSetRasterThreads(saved_);
  }

  // Pseudo-random bytes are a valid image in every format.
  // The second axis repeats where the first clamps, unless wrapT says.
  void Texture(GXTexFmt fmt, int w, int h, GXTexWrapMode wrap, GXTexFilter minF, GXTexFilter magF, bool mip,
               GXTexWrapMode wrapT = GX_MAX_TEXWRAPMODE) {
    const u32 size = GXGetTexBufferSize((u16)w, (u16)h, fmt, mip ? GX_TRUE : GX_FALSE, mip ? 4 : 0);
    tex_ = std::make_unique<Aligned>(size);
    Lcg r{(u32)fmt * 77u + (u32)w};
    for (u32 i = 0; i < size; ++i) tex_->data[i] = (u8)(r.Next() >> 24);
    GXTexObj obj;
    if (wrapT == GX_MAX_TEXWRAPMODE) wrapT = wrap == GX_CLAMP ? GX_REPEAT : wrap;
    GXInitTexObj(&obj, tex_->data, (u16)w, (u16)h, fmt, wrap, wrapT, mip ? GX_TRUE : GX_FALSE);
    GXInitTexObjLOD(&obj, minF, magF, 0, mip ? 3.0f : 0.0f, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
  }

  // Pseudo-random triangles over the region compared, drawn as a draw of their own (no wait for it).
  void Triangles(int count, u32 seed) {
    Lcg r{seed};
    ScreenProjection();
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, (u16)(3 * count));
    for (int i = 0; i < 3 * count; ++i) {
      GXPosition3f32(kX0 - 20 + r.Unit() * (kX1 - kX0 + 40), kY0 - 20 + r.Unit() * (kY1 - kY0 + 40), r.Unit());
      GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
      GXTexCoord2f32(r.Unit() * 4 - 1, r.Unit() * 4 - 1);
    }
    GXEnd();
  }

  void Scene() {
    Lcg r{99};
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        const f32 p[4][4] = {{1.2f, 0, 0.6f, 0}, {0, 1.5f, 0.5f, 0}, {0, 0, -0.01f, -1.01f}, {0, 0, -1, 0}};
        GXSetProjection(p, GX_PERSPECTIVE);
      } else {
        ScreenProjection();
      }
      GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * 24);
      for (int i = 0; i < 3 * 24; ++i) {
        f32 x, y, z;
        if (pass == 1) {
          z = -1.5f - 3.0f * r.Unit();
          x = (r.Unit() * 0.6f - 0.8f) * -z;
          y = (r.Unit() * 0.6f + 0.1f) * -z;
        } else {
          x = kX0 - 20 + r.Unit() * (kX1 - kX0 + 40);
          y = kY0 - 20 + r.Unit() * (kY1 - kY0 + 40);
          z = r.Unit();
        }
        GXPosition3f32(x, y, z);
        GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
        GXTexCoord2f32(r.Unit() * 4 - 1, r.Unit() * 4 - 1);
      }
      GXEnd();
    }
    GXDrawDone();
  }

  // scene: what is drawn under the state (Scene if empty).
  std::vector<u32> Draw(const std::function<void()>& state, bool general, int threads,
                        const std::function<void()>& scene = nullptr) {
    SetUp();
    ColorTexFormat(true);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Texture(GX_TF_RGBA8, 32, 32, GX_REPEAT, GX_LINEAR, GX_LINEAR, false);
    // A background to blend with and test against.
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    ScreenProjection();
    TexRect(kX0 - 8, kY0 - 8, kX1 + 8, kY1 + 8, {90, 160, 220, 100}, 5, 5, 0.6f);
    state();
    PLGXSetRasterGeneral(general ? 1 : 0);
    PLGXSetRasterThreads(threads);
    if (scene) {
      scene();
    } else {
      Scene();
    }
    PLGXSetRasterGeneral(0);
    std::vector<u32> out;
    for (int y = kY0; y < kY1; ++y)
      for (int x = kX0; x < kX1; ++x) {
        out.push_back(Pixel(x, y));
        out.push_back(Depth(x, y));
      }
    return out;
  }

  // The fast paths as the processor chooses them at one and at four threads, then their copy for
  // any x86-64 processor and their 256-bit copy without AVX-512 (where the processor has AVX-512,
  // else the same as it chooses) at four, each pixel against the general paths' drawing.
  void ExpectAsGeneral(const std::function<void()>& state, const std::vector<u32>& general,
                       const std::function<void()>& scene = nullptr, const std::string& what = "") {
    static const char* const kVectors[] = {"", "", ", base vectors", ", 256-bit vectors"};
    for (int run = 0; run < 4; ++run) {
      const int threads = run == 0 ? 1 : 4;
      PLGXSetRasterBaseVectors(run == 2 ? 1 : run == 3 ? 2 : 0);
      const std::vector<u32> fast = Draw(state, false, threads, scene);
      PLGXSetRasterBaseVectors(0);
      size_t differ = 0;
      for (size_t j = 0; j < fast.size(); ++j) differ += fast[j] != general[j];
      EXPECT_EQ(differ, 0u) << threads << " thread(s)" << kVectors[run] << what;
    }
  }

  // The fast paths at one thread against the general paths, pixel for pixel and in the triangles and
  // pixels they count, then ExpectAsGeneral.
  void ExpectAsGeneralCounted(const std::function<void()>& state, const std::function<void()>& scene) {
    const std::vector<u32> general = Draw(state, true, 1, scene);
    PLGXStats generalStats, fastStats;
    PLGXGetStats(&generalStats);
    const std::vector<u32> fast = Draw(state, false, 1, scene);
    PLGXGetStats(&fastStats);
    size_t differ = 0;
    for (size_t j = 0; j < fast.size(); ++j) differ += fast[j] != general[j];
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(fastStats.triangles, generalStats.triangles);
    EXPECT_EQ(fastStats.pixels, generalStats.pixels);
    ExpectAsGeneral(state, general, scene);
  }

  int saved_ = PLGXRasterThreads();
  std::unique_ptr<Aligned> tex_;
};

TEST_F(FastPaths, EveryStateDrawsAsTheGeneralPathDoes) {
  struct Case {
    const char* name;
    std::function<void()> state;
  };
  std::vector<Case> cases = {
      {"opaque", [] {}},
      {"source alpha blend", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP); }},
      {"additive", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP); }},
      {"destination factors", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVSRCCLR, GX_LO_NOOP); }},
      {"colour factors", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, GX_LO_NOOP); }},
      {"subtract", [] { GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP); }},
      {"logic xor", [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR); }},
      {"logic nand", [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_NAND); }},
      {"alpha compare and", [] { GXSetAlphaCompare(GX_GREATER, 60, GX_AOP_AND, GX_LESS, 200); }},
      {"alpha compare xor", [] { GXSetAlphaCompare(GX_GEQUAL, 100, GX_AOP_XOR, GX_EQUAL, 128); }},
      {"no colour update, destination alpha",
       [] {
         GXSetColorUpdate(GX_FALSE);
         GXSetDstAlpha(GX_TRUE, 77);
       }},
      {"linear fog", [] { GXSetFog(GX_FOG_LIN, 0.2f, 0.9f, 0.1f, 1.0f, {30, 90, 200, 255}); }},
      {"exponential fog", [] { GXSetFog(GX_FOG_EXP, 0.1f, 0.95f, 0.1f, 1.0f, {200, 20, 20, 255}); }},
      {"reverse exponential squared fog", [] { GXSetFog(GX_FOG_REVEXP2, 0.1f, 0.95f, 0.1f, 1.0f, {0, 250, 0, 255}); }},
      {"orthographic fog", [] { GXSetFog(GX_FOG_ORTHO_LIN, 0.1f, 0.9f, 0.1f, 1.0f, {250, 250, 0, 255}); }},
      {"RGB565 pixels, Z16", [] { GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR); }},
      {"decal", [] { GXSetTevOp(GX_TEVSTAGE0, GX_DECAL); }},
      {"blend op", [] { GXSetTevOp(GX_TEVSTAGE0, GX_BLEND); }},
      {"replace", [] { GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE); }},
      {"pass colour", [] { GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR); }},
      {"subtract, bias and scale",
       [] {
         GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_TEXC, GX_CC_RASC, GX_CC_TEXA, GX_CC_HALF);
         GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_2, GX_FALSE, GX_TEVPREV);
         GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_TEXA, GX_CA_RASA, GX_CA_TEXA, GX_CA_ZERO);
         GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_DIVIDE_2, GX_TRUE, GX_TEVPREV);
       }},
      {"compares",
       [] {
         GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_TEXC, GX_CC_RASC, GX_CC_ONE, GX_CC_ZERO);
         GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_COMP_RGB8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
         GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_TEXA, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
         GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_GR16_EQ, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
       }},
      {"two stages, a register",
       [] {
         GXSetNumTevStages(2);
         GXSetTevColor(GX_TEVREG0, {40, 200, 90, 170});
         GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
         GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_CPREV, GX_CC_C0, GX_CC_TEXA, GX_CC_ZERO);
         GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
         GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_APREV, GX_CA_A0, GX_CA_ZERO);
         GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4, GX_TRUE, GX_TEVPREV);
       }},
      {"konstant, register and alpha-repeating inputs, one stage",
       [] {
         // Registers beyond 8 bits: a, b and c take their low eight bits, d the whole value.
         GXSetTevColorS10(GX_TEVREG1, {-56, 300, 100, 200});
         GXSetTevColorS10(GX_TEVREG2, {-20, 40, 90, -70});
         GXSetTevKColor(GX_KCOLOR2, {10, 250, 128, 77});
         GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K2);
         GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K2_A);
         GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_C1, GX_CC_KONST, GX_CC_TEXA, GX_CC_C2);
         GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
         GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_KONST, GX_CA_A1, GX_CA_TEXA, GX_CA_A2);
         GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
       }},
      {"swapped channels",
       [] {
         GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_ALPHA, GX_CH_RED, GX_CH_GREEN);
         GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_GREEN, GX_CH_RED);
         GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP1, GX_TEV_SWAP2);
       }},
      {"result in a register", [] { GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG0); }},
      {"inverse factors", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_INVDSTALPHA, GX_BL_SRCALPHA, GX_LO_NOOP); }},
      {"alpha compare or", [] { GXSetAlphaCompare(GX_LEQUAL, 90, GX_AOP_OR, GX_NEQUAL, 255); }},
      {"alpha compare xnor", [] { GXSetAlphaCompare(GX_NEVER, 0, GX_AOP_XNOR, GX_GREATER, 140); }},
      {"RGB8 pixels", [] { GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR); }},
      // Formats without alpha read the destination's as 255.
      {"source alpha blend, RGB8 pixels",
       [] {
         GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
         GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
       }},
      {"source alpha blend, no alpha update",
       [] {
         GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
         GXSetAlphaUpdate(GX_FALSE);
       }},
      {"modulate without a rasterised colour", [] { GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL); }},
      {"modulate by the second channel", [] { GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR1A1); }},
      {"RGB565 pixels, Z16, depth before",
       [] {
         GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
         GXSetZCompLoc(GX_TRUE);
       }},
      {"blended, depth before, no depth writes",
       [] {
         GXSetZMode(GX_TRUE, GX_LESS, GX_FALSE);
         GXSetZCompLoc(GX_TRUE);
         GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
       }},
      // The pixel path's kernels for the usual draws: opaque or blended by source alpha, each with
      // depth writes (above) and without.
      {"no depth writes", [] { GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE); }},
      {"source alpha blend, no depth writes",
       [] {
         GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
         GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
       }},
      // Every pixel meets the depth it wrote itself: none of its rows may be passed over.
      {"drawn again over its own depths",
       [this] {
         GXSetZCompLoc(GX_TRUE);
         Scene();
         GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
         GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
       }},
  };
  const GXCompare funcs[] = {GX_NEVER, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS};
  for (GXCompare f : funcs)
    for (int before = 0; before < 2; ++before)
      cases.push_back({"depth function", [f, before] {
                         GXSetZMode(GX_TRUE, f, (f & 1) ? GX_TRUE : GX_FALSE);
                         GXSetZCompLoc(before ? GX_TRUE : GX_FALSE);
                       }});
  cases.push_back({"no depth test", [] { GXSetZMode(GX_FALSE, GX_ALWAYS, GX_TRUE); }});
  // Every pixel meets a depth a few steps in front of its own: the whole triangles passed over
  // must be those whose every pixel fails.
  for (int units : {1, 3, 8, 40, 300})
    for (GXCompare f : {GX_LEQUAL, GX_LESS})
      cases.push_back({"drawn again just behind its own depths", [this, units, f] {
                         GXSetZCompLoc(GX_TRUE);
                         Scene();
                         GXSetViewport(0, 0, kW, kH, (f32)units / 16777215.0f, 1);
                         GXSetZMode(GX_TRUE, f, GX_FALSE);
                         GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
                       }});
  const GXTexFmt fmts[] = {GX_TF_I4, GX_TF_I8, GX_TF_IA4, GX_TF_IA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_CMPR};
  const GXTexWrapMode wraps[] = {GX_REPEAT, GX_CLAMP, GX_MIRROR};
  int k = 0;
  for (GXTexFmt fmt : fmts)
    for (GXTexWrapMode wrap : wraps)
      for (GXTexFilter filt : {GX_NEAR, GX_LINEAR}) {
        const bool odd = (k++ % 3) == 1;  // a size that is not a power of two
        cases.push_back({"texture", [this, fmt, wrap, filt, odd] {
                           Texture(fmt, odd ? 24 : 32, odd ? 40 : 16, wrap, filt, filt, false);
                         }});
      }
  // Clamped on both axes, or repeating on the first alone, at sizes that are powers of two or not.
  for (int odd = 0; odd < 2; ++odd)
    for (GXTexWrapMode wrapS : {GX_CLAMP, GX_REPEAT})
      cases.push_back({"texture clamped down the rows", [this, odd, wrapS] {
                         Texture(GX_TF_RGB5A3, odd ? 40 : 64, odd ? 12 : 8, wrapS, GX_LINEAR, GX_LINEAR, false, GX_CLAMP);
                       }});
  // Images of a few texels, the texels of a row's pixels near the image's last ones: a row's pairs
  // taken together from the texels they lie within must be this image's.
  for (const auto& [w, h] : {std::pair{2, 2}, {4, 4}, {8, 2}, {16, 4}})
    cases.push_back({"a texture of a few texels", [this, w, h] {
                       Texture(GX_TF_RGBA8, w, h, GX_REPEAT, GX_LINEAR, GX_LINEAR, false);
                     }});
  // A stage without a texture: its texel inputs read as zeros.
  auto untextured = [] { GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0); };
  cases.push_back({"untextured, the colour passed", [untextured] {
                     untextured();
                     GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
                   }});
  cases.push_back({"untextured, blended, alpha compare, depth after", [untextured] {
                     untextured();
                     GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
                     GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
                     GXSetAlphaCompare(GX_GREATER, 40, GX_AOP_AND, GX_ALWAYS, 0);
                   }});
  cases.push_back({"untextured, depth before, no coordinates", [untextured] {
                     untextured();
                     GXSetNumTexGens(0);
                     GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
                     GXSetZCompLoc(GX_TRUE);
                   }});
  cases.push_back({"untextured, texel inputs", [untextured] {
                     untextured();
                     GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_TEXC, GX_CC_RASC, GX_CC_TEXA, GX_CC_HALF);
                     GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_TEXA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
                   }});
  cases.push_back({"untextured, the second channel", [] {
                     GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
                     GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
                   }});
  cases.push_back({"mipmaps", [this] { Texture(GX_TF_RGB565, 64, 64, GX_REPEAT, GX_LIN_MIP_LIN, GX_LINEAR, true); }});
  cases.push_back(
      {"minified linear, magnified near", [this] { Texture(GX_TF_RGBA8, 32, 32, GX_REPEAT, GX_LINEAR, GX_NEAR, false); }});

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].name) + " (case " + std::to_string(i) + ")");
    ExpectAsGeneral(cases[i].state, Draw(cases[i].state, true, 1));
  }
}

// Flat triangles a few depth steps behind, at and in front of the background, drawn with the depth
// test before the pixels: a triangle passed over whole must be one none of whose pixels passes.
// The usual draw's interpolants (one colour, one coordinate) are laid out by a set-up of their own;
// a second colour channel that the stage does not read takes the set-up of every other draw. Each
// pixel and depth must be the same either way, on the general paths and on the fast ones, with
// the coordinate's steps down a column (mipmaps) and without.
TEST_F(FastPaths, AnUnreadSecondColourChannelLeavesEveryPixelAsItIs) {
  for (const bool mip : {false, true}) {
    SCOPED_TRACE(mip ? "mipmaps" : "one level");
    auto state = [this, mip](u8 chans) {
      return [this, mip, chans] {
        if (mip) Texture(GX_TF_RGB565, 64, 64, GX_REPEAT, GX_LIN_MIP_LIN, GX_LINEAR, true);
        GXSetNumChans(chans);
      };
    };
    for (const bool general : {true, false}) {
      const std::vector<u32> one = Draw(state(1), general, 1), two = Draw(state(2), general, 1);
      size_t differ = 0;
      for (size_t j = 0; j < one.size(); ++j) differ += one[j] != two[j];
      EXPECT_EQ(differ, 0u) << (general ? "general paths" : "fast paths");
    }
  }
}

TEST_F(FastPaths, TrianglesAtTheDepthOfWhatIsDrawnDrawAsTheGeneralPathDoes) {
  auto scene = [this] {
    GXSetZCompLoc(GX_TRUE);
    ScreenProjection();
    Lcg r{5};
    constexpr int kCount = 48;
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * kCount);
    for (int i = 0; i < kCount; ++i) {
      // The background lies at 0.6; a float step there is about one step of depth.
      const f32 z = 0.6f + (f32)(i % 12 - 3) / 16777216.0f;
      const f32 x = kX0 + r.Unit() * (kX1 - kX0 - 40), y = kY0 + r.Unit() * (kY1 - kY0 - 40);
      for (int v = 0; v < 3; ++v) {
        GXPosition3f32(x + r.Unit() * 40, y + r.Unit() * 40, z);
        GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
        GXTexCoord2f32(r.Unit() * 4 - 1, r.Unit() * 4 - 1);
      }
    }
    GXEnd();
    GXDrawDone();
  };
  for (GXCompare f : {GX_LEQUAL, GX_LESS}) {
    auto state = [f] { GXSetZMode(GX_TRUE, f, GX_TRUE); };
    const std::vector<u32> general = Draw(state, true, 1, scene);
    ExpectAsGeneral(state, general, scene, ", function " + std::to_string((int)f));
  }
}

// Quads a few depth steps behind, at and in front of the background, their corners at depths
// apart and moved apart (so the two triangles' boxes differ), some over its edge, some wound either
// way under back-face culling, some with a triangle without pixels or at the nearest depth, some
// across the near or far plane, drawn with the depth test before the pixels: a quad passed over
// from its corners' positions must be one that draws nothing, and the triangles it would have
// drawn are counted all the same.
TEST_F(FastPaths, QuadsAtTheDepthOfWhatIsDrawnDrawAsTheGeneralPathDoes) {
  auto scene = [] {
    GXSetZCompLoc(GX_TRUE);
    GXSetCullMode(GX_CULL_BACK);
    Lcg r{23};
    constexpr int kCount = 160;
    GXBegin(GX_QUADS, GX_VTXFMT0, 4 * kCount);
    for (int i = 0; i < kCount; ++i) {
      // The background lies at 0.6; a float step there is about one step of depth. Some lie well
      // behind it.
      const f32 z = 0.6f + (f32)(i % 7 == 0 ? 4000 : i % 24 - 4) / 16777216.0f;
      const f32 w = 4 + r.Unit() * 40, h = 4 + r.Unit() * 40;
      const f32 x = kX0 - 30 + r.Unit() * (kX1 - kX0 + 60 - w), y = kY0 - 30 + r.Unit() * (kY1 - kY0 + 60 - h);
      f32 xs[4] = {x, x + w, x + w - r.Unit() * w / 2, x - r.Unit() * w / 2};
      f32 ys[4] = {y, y + r.Unit() * h / 2, y + h, y + h};
      if (i % 17 == 5) {
        // The first triangle a sliver between pixel centres: no pixel, the second one drawn.
        xs[0] = floorf(x) + 0.6f, xs[1] = xs[0] + 0.3f, xs[2] = xs[0] + 0.2f;
      }
      if (i % 3 == 0) std::swap(xs[1], xs[3]), std::swap(ys[1], ys[3]);  // wound the other way
      for (int v = 0; v < 4; ++v) {
        f32 zv = z + (f32)(r.Next() >> 27) / 16777216.0f;
        if (i % 23 == 7 && v == i % 4) zv = i % 2 ? 1.5f : -0.5f;  // beyond the far or the near plane
        if (i % 19 == 4 && v == 3) zv = 0.0f;                      // the nearest depth
        GXPosition3f32(xs[v], ys[v], zv);
        GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
        GXTexCoord2f32(r.Unit() * 4 - 1, r.Unit() * 4 - 1);
      }
    }
    GXEnd();
    GXDrawDone();
  };
  for (GXCompare f : {GX_LEQUAL, GX_LESS}) {
    SCOPED_TRACE("function " + std::to_string((int)f));
    auto state = [f] { GXSetZMode(GX_TRUE, f, GX_TRUE); };
    ExpectAsGeneralCounted(state, scene);
  }
}

// Quads each over one 8 x 8 block of the frame (the rasteriser keeps a record of each block's
// farthest depth), behind what is drawn there but for one pixel of the block made farther, at each
// place in a block in turn: the quad must draw that pixel, wherever it lies.
TEST_F(FastPaths, OneFartherPixelOfABlockShowsWhereverItLies) {
  auto scene = [this] {
    GXSetZCompLoc(GX_TRUE);
    ScreenProjection();
    constexpr int kBlock = 8, kAcross = 16;
    const int x0 = (kX0 + kBlock - 1) / kBlock * kBlock, y0 = (kY0 + kBlock - 1) / kBlock * kBlock;
    static_assert(kBlock * kBlock % kAcross == 0, "the blocks make whole rows");
    const int down = kBlock * kBlock / kAcross;
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    TexRect((f32)x0, (f32)y0, (f32)(x0 + kBlock * kAcross), (f32)(y0 + kBlock * down), {200, 90, 40, 255}, 1, 1, 0.3f);
    for (int i = 0; i < kBlock * kBlock; ++i)
      GXPokeZ((u16)(x0 + i % kAcross * kBlock + i % kBlock), (u16)(y0 + i / kAcross * kBlock + i / kBlock), 0xFFFFFF);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    for (int i = 0; i < kBlock * kBlock; ++i) {
      const f32 x = (f32)(x0 + i % kAcross * kBlock), y = (f32)(y0 + i / kAcross * kBlock);
      TexRect(x, y, x + kBlock, y + kBlock, {40, 210, 120, 255}, 1, 1, 0.6f);
    }
    GXDrawDone();
  };
  ExpectAsGeneral([] {}, Draw([] {}, true, 1, scene), scene);
}

// Triangles of one colour each, every channel 0 or 255 (the ends where the stage and the blending
// take a colour of 255 as 256), over rows of every length: modulated, blended by their alpha, and
// written as they are.
TEST_F(FastPaths, ColoursAtTheEndsOfTheirRangeDrawAsTheGeneralPathDoes) {
  auto scene = [] {
    ScreenProjection();
    Lcg r{11};
    constexpr int kCount = 40;
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * kCount);
    for (int i = 0; i < kCount; ++i) {
      const u32 bits = r.Next() >> 28;
      const u8 c[4] = {(u8)(bits & 1 ? 255 : 0), (u8)(bits & 2 ? 255 : 0), (u8)(bits & 4 ? 255 : 0),
                       (u8)(bits & 8 ? 255 : 0)};
      const f32 size = 4 + r.Unit() * 60;
      const f32 x = kX0 + r.Unit() * (kX1 - kX0 - size), y = kY0 + r.Unit() * (kY1 - kY0 - size);
      for (int v = 0; v < 3; ++v) {
        GXPosition3f32(x + r.Unit() * size, y + r.Unit() * size, r.Unit());
        GXColor4u8(c[0], c[1], c[2], c[3]);
        GXTexCoord2f32(r.Unit() * 4 - 1, r.Unit() * 4 - 1);
      }
    }
    GXEnd();
    GXDrawDone();
  };
  const struct {
    const char* name;
    std::function<void()> state;
  } cases[] = {
      {"modulate", [] {}},
      {"modulate, depth before", [] { GXSetZCompLoc(GX_TRUE); }},
      {"source alpha blend", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP); }},
      {"additive", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP); }},
      {"no depth test, RGB8 pixels",
       [] {
         GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
         GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAsGeneral(c.state, Draw(c.state, true, 1, scene), scene);
  }
}

// Draws one after another whose states differ only in what the pixel path works out once for a
// state (its constants, the texture's size, the swaps), gathered into one pass of the tiles with
// more than one thread: each draw's pixels must be drawn with its own state.
TEST_F(FastPaths, StatesChangingFromDrawToDrawDrawAsTheGeneralPathDoes) {
  std::vector<std::unique_ptr<Aligned>> textures;  // kept until the draws are done
  auto scene = [this, &textures] {
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_KONST);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    for (int i = 0; i < 6; ++i) {
      GXSetTevKColor(GX_KCOLOR0, {(u8)(30 * i), (u8)(200 - 25 * i), (u8)(17 * i), 255});
      GXSetTevSwapMode(GX_TEVSTAGE0, (GXTevSwapSel)(i % 2), (GXTevSwapSel)((i / 2) % 2));
      GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_ALPHA);
      Texture(i % 2 ? GX_TF_RGBA8 : GX_TF_RGB565, i % 3 == 0 ? 16 : 32, i % 3 == 1 ? 64 : 32, GX_REPEAT, GX_LINEAR,
              GX_LINEAR, false);
      textures.push_back(std::move(tex_));
      Triangles(12, 7u + (u32)i);
    }
    GXDrawDone();
  };
  ExpectAsGeneral([] {}, Draw([] {}, true, 1, scene), scene);
}

// A near rectangle over the region and triangles behind it (passed over whole), then the depths
// behind part of the rectangle made farther again by another way, and the triangles drawn once
// more: where the depths changed they must show, whatever the rasteriser knew of the depths there
// from the first triangles.
TEST_F(FastPaths, DepthsMadeFartherBetweenDrawsLetTheTrianglesBehindShow) {
  constexpr int kCx = kX0 + 37, kCy = kY0 + 21, kCw = 83, kCh = 61;  // the part made farther
  Aligned xfb((size_t)kW * kH * 2);
  const struct {
    const char* name;
    std::function<void()> farther;
  } cases[] = {
      {"poked", [] {
         for (int y = kCy; y < kCy + kCh; ++y)
           for (int x = kCx; x < kCx + kCw; ++x) GXPokeZ((u16)x, (u16)y, 0xFFFFFF);
       }},
      {"cleared by a copy", [&xfb] {
         GXSetCopyClear({10, 20, 30, 255}, 0xFFFFFF);
         GXSetDispCopySrc(kCx, kCy, kCw, kCh);
         GXSetDispCopyDst(kCw, kCh);
         GXSetDispCopyYScale(1.0f);
         GXCopyDisp(xfb.data, GX_TRUE);
       }},
      {"drawn with every depth passing", [this] {
         GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
         TexRect(kCx, kCy, kCx + kCw, kCy + kCh, {200, 40, 90, 255}, 1, 1, 0.95f);
       }},
      {"drawn with farther depths passing", [this] {
         GXSetZMode(GX_TRUE, GX_GREATER, GX_TRUE);
         TexRect(kCx, kCy, kCx + kCw, kCy + kCh, {40, 200, 90, 255}, 1, 1, 0.95f);
       }},
  };
  for (const auto& c : cases) {
    auto behind = [](u32 seed) {
      Lcg r{seed};
      constexpr int kCount = 40;
      GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * kCount);
      for (int i = 0; i < kCount; ++i) {
        const f32 x = kX0 + r.Unit() * (kX1 - kX0 - 30), y = kY0 + r.Unit() * (kY1 - kY0 - 30);
        for (int v = 0; v < 3; ++v) {
          GXPosition3f32(x + r.Unit() * 30, y + r.Unit() * 30, 0.5f);
          GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), 255);
          GXTexCoord2f32(r.Unit(), r.Unit());
        }
      }
      GXEnd();
    };
    auto scene = [this, &c, &behind] {
      GXSetZCompLoc(GX_TRUE);
      ScreenProjection();
      TexRect(kX0 - 8, kY0 - 8, kX1 + 8, kY1 + 8, {250, 250, 250, 255}, 1, 1, 0.1f);
      behind(3);
      c.farther();
      GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
      behind(3);
      GXDrawDone();
    };
    auto state = [] { GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE); };
    const std::vector<u32> general = Draw(state, true, 1, scene);
    ExpectAsGeneral(state, general, scene, std::string(", depths ") + c.name);
  }
}

}  // namespace

// Large triangles over a background whose depths are near in slanted stripes, drawn with the depth
// test before the pixels by each of the kernels of the usual draws (opaque or blended by source
// alpha, depth written or not) into each pixel format: whole groups of a triangle's pixels hidden
// between drawn ones, and an odd or even number of groups drawn, must not change what the drawn
// groups write.
TEST_F(FastPaths, GroupsDrawnAmongHiddenOnesDrawAsTheGeneralPathDoes) {
  auto scene = [] {
    for (int y = kY0; y < kY1; ++y)
      for (int x = kX0; x < kX1; ++x)
        if ((x + y / 5 * 3) / 8 % 3 == 0 || (x * 7 + y * 3) % 61 == 0) GXPokeZ((u16)x, (u16)y, 0);
    GXSetZCompLoc(GX_TRUE);
    ScreenProjection();
    Lcg r{31};
    constexpr int kCount = 24;
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * kCount);
    for (int i = 0; i < 3 * kCount; ++i) {
      GXPosition3f32(kX0 - 20 + r.Unit() * (kX1 - kX0 + 40), kY0 - 20 + r.Unit() * (kY1 - kY0 + 40), 0.5f);
      GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
      GXTexCoord2f32(r.Unit() * 4 - 1, r.Unit() * 4 - 1);
    }
    GXEnd();
    GXDrawDone();
  };
  const struct {
    const char* name;
    GXPixelFmt fmt;
  } formats[] = {{"RGBA6", GX_PF_RGBA6_Z24}, {"RGB565", GX_PF_RGB565_Z16}, {"RGB8", GX_PF_RGB8_Z24}};
  for (const auto& format : formats)
    for (const bool blend : {false, true})
      for (const bool zUpdate : {true, false}) {
        SCOPED_TRACE(std::string(format.name) + (blend ? ", blended" : ", opaque") +
                     (zUpdate ? ", depth written" : ", depth kept"));
        auto state = [&format, blend, zUpdate] {
          GXSetPixelFmt(format.fmt, GX_ZC_LINEAR);
          GXSetZMode(GX_TRUE, GX_LEQUAL, zUpdate ? GX_TRUE : GX_FALSE);
          if (blend) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        };
        ExpectAsGeneral(state, Draw(state, true, 1, scene), scene);
      }
}

// A grid of quads meeting each other, their corners moved about (so the edge between a quad's
// halves slants either way), every fifth one crossed over itself (its halves then overlap, wound
// opposite ways), under each kind of projection and depth, opaque with depth written and blended:
// the halves of a quad drawn together must draw what they draw one after the other, and where they
// overlap, the second over the first.
TEST_F(FastPaths, QuadsOfTwoHalvesDrawAsTheGeneralPathDoes) {
  enum Kind { kFlat, kTilted, kProjected };
  const struct {
    const char* name;
    Kind kind;
  } kinds[] = {{"facing the screen", kFlat}, {"tilted", kTilted}, {"projected from a point", kProjected}};
  for (const auto& kind : kinds)
    for (const bool blend : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (blend ? ", blended" : ", opaque"));
      auto scene = [&kind] {
        GXSetZCompLoc(GX_TRUE);
        GXSetCullMode(GX_CULL_NONE);
        if (kind.kind == kProjected) {
          const f32 p[4][4] = {{1.2f, 0, 0.6f, 0}, {0, 1.5f, 0.5f, 0}, {0, 0, -0.01f, -1.01f}, {0, 0, -1, 0}};
          GXSetProjection(p, GX_PERSPECTIVE);
        } else {
          ScreenProjection();
        }
        constexpr int kCols = 7, kRows = 5;
        Lcg r{57};
        f32 jx[kRows + 1][kCols + 1], jy[kRows + 1][kCols + 1];
        for (int j = 0; j <= kRows; ++j)
          for (int i = 0; i <= kCols; ++i) jx[j][i] = r.Unit() - 0.5f, jy[j][i] = r.Unit() - 0.5f;
        GXBegin(GX_QUADS, GX_VTXFMT0, 4 * kCols * kRows);
        for (int j = 0; j < kRows; ++j)
          for (int i = 0; i < kCols; ++i) {
            int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            if ((j * kCols + i) % 5 == 2) std::swap(corner[2], corner[3]);  // crossed over itself
            for (const auto& c : corner) {
              const int gi = i + c[0], gj = j + c[1];
              const f32 u = ((f32)gi + 0.45f * jx[gj][gi]) / kCols, v = ((f32)gj + 0.45f * jy[gj][gi]) / kRows;
              const f32 depth = kind.kind == kFlat ? 0.3f : 0.2f + 0.3f * u + 0.2f * v;
              if (kind.kind == kProjected) {
                const f32 z = -1.5f - 3.0f * depth;
                GXPosition3f32((u * 0.6f - 0.8f) * -z, (v * 0.6f + 0.1f) * -z, z);
              } else {
                GXPosition3f32(kX0 - 10 + u * (kX1 - kX0 + 20), kY0 - 10 + v * (kY1 - kY0 + 20), depth);
              }
              GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)(128 + (r.Next() >> 25)));
              GXTexCoord2f32(u * 3, v * 3);
            }
          }
        GXEnd();
        GXDrawDone();
      };
      auto state = [blend] {
        GXSetZMode(GX_TRUE, GX_LEQUAL, blend ? GX_FALSE : GX_TRUE);
        if (blend) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
      };
      ExpectAsGeneralCounted(state, scene);
    }
}

// Triangles whose corners lie far past the screen (up to the guard band), long slivers whose
// edges cross a row far from where they start, triangles with an edge along a row or a column, and
// triangles 49 rows tall with their corners on pixels' centres (edges whose crossings fall on whole
// quotients, by runs whose reciprocals are inexact), drawn with the depth test before the pixels:
// the row walks' spans, start values and depths must be those of the general path's rows, whatever
// the size of the edges' values and quotients.
TEST_F(FastPaths, TrianglesReachingFarPastTheScreenDrawAsTheGeneralPathDoes) {
  auto scene = [] {
    GXSetZCompLoc(GX_TRUE);
    GXSetCullMode(GX_CULL_NONE);
    ScreenProjection();
    Lcg r{71};
    const f32 cx = (kX0 + kX1) * 0.5f, cy = (kY0 + kY1) * 0.5f;
    constexpr int kCount = 60;
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * kCount);
    for (int i = 0; i < kCount; ++i) {
      f32 x[3], y[3];
      switch (i % 5) {
        case 4: {  // corners on pixels' centres, 49 rows from top to bottom, one 1 to 16 columns
          // left of the top corner
          const int x0 = kX0 + 20 + (int)(r.Unit() * 60), y0 = kY0 + (int)(r.Unit() * 40);
          const int left = 1 << (i / 5 % 5);
          x[0] = (f32)x0 + 0.5f, y[0] = (f32)y0 + 0.5f;
          x[1] = (f32)(x0 + 1 + (int)(r.Unit() * 90)) + 0.5f, y[1] = (f32)(y0 + 49) + 0.5f;
          x[2] = (f32)(x0 - left) + 0.5f, y[2] = (f32)(y0 + 1 + (int)(r.Unit() * 47)) + 0.5f;
          if (i / 5 % 2 == 1) std::swap(x[1], x[2]), std::swap(y[1], y[2]);  // wound the other way
          break;
        }
        case 0:  // corners thousands of pixels away on every side
          for (int v = 0; v < 3; ++v) x[v] = cx + (r.Unit() - 0.5f) * 9000.0f, y[v] = cy + (r.Unit() - 0.5f) * 7000.0f;
          break;
        case 1:  // a sliver from far away through the region
          x[0] = cx - 4000.0f + r.Unit() * 8000.0f, y[0] = cy - 3000.0f * (r.Unit() < 0.5f ? 1.0f : -1.0f);
          x[1] = kX0 + r.Unit() * (kX1 - kX0), y[1] = kY0 + r.Unit() * (kY1 - kY0);
          x[2] = x[1] + (r.Unit() - 0.5f) * 6.0f, y[2] = y[1] + (r.Unit() - 0.5f) * 6.0f;
          break;
        case 2:  // an edge along a row, the third corner far above or below
          x[0] = kX0 + r.Unit() * (kX1 - kX0), x[1] = kX0 + r.Unit() * (kX1 - kX0);
          y[0] = y[1] = kY0 + r.Unit() * (kY1 - kY0);
          x[2] = cx + (r.Unit() - 0.5f) * 3000.0f, y[2] = cy + (r.Unit() < 0.5f ? 2500.0f : -2500.0f);
          break;
        default:  // an edge along a column, the third corner far to a side
          y[0] = kY0 + r.Unit() * (kY1 - kY0), y[1] = kY0 + r.Unit() * (kY1 - kY0);
          x[0] = x[1] = kX0 + r.Unit() * (kX1 - kX0);
          y[2] = cy + (r.Unit() - 0.5f) * 3000.0f, x[2] = cx + (r.Unit() < 0.5f ? 3500.0f : -3500.0f);
          break;
      }
      for (int v = 0; v < 3; ++v) {
        GXPosition3f32(x[v], y[v], 0.1f + 0.8f * r.Unit());
        GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)(128 + (r.Next() >> 25)));
        GXTexCoord2f32(r.Unit() * 4 - 1, r.Unit() * 4 - 1);
      }
    }
    GXEnd();
    GXDrawDone();
  };
  for (const bool blend : {false, true}) {
    SCOPED_TRACE(blend ? "blended" : "opaque");
    auto state = [blend] {
      GXSetZMode(GX_TRUE, GX_LEQUAL, blend ? GX_FALSE : GX_TRUE);
      if (blend) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    };
    ExpectAsGeneralCounted(state, scene);
  }
}
