// GXInit's defaults and the render-mode objects of the television modes.
#include "gxdraw.h"
#include "sdk/vi.h"

using namespace gx;

namespace {

// Twelve sample positions on a grid of twelfths of a pixel. {6, 6} is the pixel's middle, so all
// samples coincide; the modes whose aa field is 0 use it.
#define GX_SAMPLES_CENTRE {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}
#define GX_SAMPLES_AA {{3, 2}, {9, 6}, {3, 10}, {3, 2}, {9, 6}, {3, 10}, {9, 2}, {3, 6}, {9, 10}, {9, 2}, {3, 6}, {9, 10}}
// The seven weights of each of the three filters add up to 64, here 21 + 22 + 21, which is unit
// gain: a changed weight must be balanced by another or the picture gets lighter or darker.
#define GX_VFILTER_NONE {0, 0, 21, 22, 21, 0, 0}
#define GX_VFILTER_DEFLICKER {8, 8, 10, 12, 10, 8, 8}
#define GX_VFILTER_AA {4, 8, 12, 16, 12, 8, 4}

void LoadIdentity(u32 id) {
  const f32 m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  GXLoadPosMtxImm(m, id);
}

}  // namespace

extern "C" {

// The initialisers are positional. The left origin of 40 centres 640 pixels in a 720-pixel line:
// (720 - 640) / 2.
GXRenderModeObj GXNtsc480IntDf = {VI_TVMODE_NTSC_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  GX_SAMPLES_CENTRE, GX_VFILTER_DEFLICKER};
GXRenderModeObj GXNtsc480Int = {VI_TVMODE_NTSC_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                GX_SAMPLES_CENTRE, GX_VFILTER_NONE};
// With antialiasing the frame buffer holds about half the displayed lines, 480 / 2 + 2 = 242, and
// the copy to the display stretches them.
GXRenderModeObj GXNtsc480IntAa = {VI_TVMODE_NTSC_INT, 640, 242, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 1,
                                  GX_SAMPLES_AA, GX_VFILTER_AA};
GXRenderModeObj GXNtsc480Prog = {VI_TVMODE_NTSC_PROG, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 0,
                                 GX_SAMPLES_CENTRE, GX_VFILTER_NONE};
GXRenderModeObj GXMpal480IntDf = {VI_TVMODE_MPAL_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                  GX_SAMPLES_CENTRE, GX_VFILTER_DEFLICKER};
GXRenderModeObj GXMpal480IntAa = {VI_TVMODE_MPAL_INT, 640, 242, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 1,
                                  GX_SAMPLES_AA, GX_VFILTER_AA};
GXRenderModeObj GXPal528IntDf = {VI_TVMODE_PAL_INT, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF, 0, 0,
                                 GX_SAMPLES_CENTRE, GX_VFILTER_DEFLICKER};
GXRenderModeObj GXPal528Int = {VI_TVMODE_PAL_INT, 640, 528, 528, 40, 23, 640, 528, VI_XFBMODE_DF, 0, 0,
                               GX_SAMPLES_CENTRE, GX_VFILTER_NONE};
// At 524 lines the picture is four shorter than the 528-line modes, so it starts two lines lower,
// at 25 instead of 23, to stay centred.
GXRenderModeObj GXPal524IntAa = {VI_TVMODE_PAL_INT, 640, 264, 524, 40, 25, 640, 524, VI_XFBMODE_DF, 0, 1,
                                 GX_SAMPLES_AA, GX_VFILTER_AA};
GXRenderModeObj GXEurgb60Hz480IntDf = {VI_TVMODE_EURGB60_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                       GX_SAMPLES_CENTRE, GX_VFILTER_DEFLICKER};
GXRenderModeObj GXEurgb60Hz480Int = {VI_TVMODE_EURGB60_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                     GX_SAMPLES_CENTRE, GX_VFILTER_NONE};
GXRenderModeObj GXEurgb60Hz480IntAa = {VI_TVMODE_EURGB60_INT, 640, 242, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 1,
                                       GX_SAMPLES_AA, GX_VFILTER_AA};

}  // extern "C"

namespace gx {

// Puts the processor and the library back to a known state. The resets must precede the first GX
// call, or they would wipe what the calls set.
void InitDefaults() {
  Processor& gp = GP();
  {
    // The registers start from zero; the frame buffer is black with the farthest depth.
    std::vector<u32> color = std::move(gp.color), depth = std::move(gp.depth);
    // Replaces the whole state in place. The two buffers were moved out beforehand, so their
    // storage and size survive and the fills below cover them entirely.
    gp = Processor();
    gp.color = std::move(color);
    gp.depth = std::move(depth);
    std::fill(gp.color.begin(), gp.color.end(), 0u);
    std::fill(gp.depth.begin(), gp.depth.end(), GX_MAX_Z24);
    DepthChanged(0, 0, kEfbW, kEfbH);
  }
  // Nothing decoded before is kept: the memory it came from may hold other images now.
  InvalidateTextureCache();
  Lib() = Library();

  // A matrix takes three rows, hence ids in steps of 3; the normal matrix shares its position
  // matrix's id.
  for (u32 id = GX_PNMTX0; id <= GX_PNMTX9; id += 3) {
    LoadIdentity(id);
    const f32 n[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    GXLoadNrmMtxImm3x3(n, id);
  }
  const f32 tm[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // The bound includes GX_IDENTITY, which is an ordinary matrix slot: the texture coordinate
  // generators set below name it, so it has to be loaded.
  for (u32 id = GX_TEXMTX0; id <= GX_IDENTITY; id += 3) GXLoadTexMtxImm(tm, id, GX_MTX3x4);
  for (u32 id = GX_PTTEXMTX0; id <= GX_PTIDENTITY; id += 3) GXLoadTexMtxImm(tm, id, GX_MTX3x4);
  GXSetCurrentMtx(GX_PNMTX0);

  GXClearVtxDesc();
  for (int f = 0; f < GX_MAX_VTXFMT; ++f) {
    GXSetVtxAttrFmt((GXVtxFmt)f, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt((GXVtxFmt)f, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt((GXVtxFmt)f, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt((GXVtxFmt)f, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
    for (int t = 0; t < 8; ++t) GXSetVtxAttrFmt((GXVtxFmt)f, (GXAttr)(GX_VA_TEX0 + t), GX_TEX_ST, GX_F32, 0);
  }

  const f32 proj[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  GXSetProjection(proj, GX_ORTHOGRAPHIC);
  GXSetViewport(0, 0, 640, 480, 0, 1);
  GXSetScissor(0, 0, 640, 480);
  GXSetCullMode(GX_CULL_BACK);
  GXSetLineWidth(6, GX_TO_ZERO);
  GXSetPointSize(6, GX_TO_ZERO);

  // With no channels, RunStage reads the rasterised colour as zeros. The channel settings that
  // follow matter once a caller raises the count.
  GXSetNumChans(0);
  const GXColor black = {0, 0, 0, 0}, white = {255, 255, 255, 255};
  GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetChanAmbColor(GX_COLOR0A0, black);
  GXSetChanAmbColor(GX_COLOR1A1, black);
  GXSetChanMatColor(GX_COLOR0A0, white);
  GXSetChanMatColor(GX_COLOR1A1, white);

  GXSetNumTexGens(1);
  for (int i = 0; i < GX_MAX_TEXCOORD; ++i)
    GXSetTexCoordGen((GXTexCoordID)i, GX_TG_MTX2x4, (GXTexGenSrc)(GX_TG_TEX0 + i), GX_IDENTITY);

  GXSetNumTevStages(1);
  for (int i = 0; i < GX_MAX_TEVSTAGE; ++i) {
    GXTevStageID s = (GXTevStageID)i;
    // There are only eight coordinates and eight maps, so stages 8 to 15 get none.
    GXSetTevOrder(s, i < 8 ? (GXTexCoordID)i : GX_TEXCOORD_NULL, i < 8 ? (GXTexMapID)i : GX_TEXMAP_NULL, GX_COLOR0A0);
    // The stage outputs the texel alone; without a texture enabled that is zero in every channel.
    GXSetTevOp(s, GX_REPLACE);
    GXSetTevKColorSel(s, GX_TEV_KCSEL_1_4);
    GXSetTevKAlphaSel(s, GX_TEV_KASEL_1);
    GXSetTevSwapMode(s, GX_TEV_SWAP0, GX_TEV_SWAP0);
  }
  GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
  // Tables 1 to 3 spread one channel over the colour and keep alpha: through table 1, (10, 20, 30,
  // 40) reads as (10, 10, 10, 40).
  GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA);
  GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_ALPHA);
  GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);
  for (int r = 0; r < GX_MAX_TEVREG; ++r) GXSetTevColor((GXTevRegID)r, black);
  for (int k = 0; k < GX_MAX_KCOLOR; ++k) GXSetTevKColor((GXTevKColorID)k, black);

  GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
  GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  // Early depth also writes depth before the alpha compare, so a caller that rejects pixels by
  // alpha should turn it off.
  GXSetZCompLoc(GX_TRUE);
  GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z8, 0);
  GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
  // For example, source 200 with alpha 128 over 100 gives factors 129 and 127, and (25800 + 12700
  // + 128) >> 8 = 150.
  GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
  GXSetColorUpdate(GX_TRUE);
  GXSetAlphaUpdate(GX_TRUE);
  GXSetDither(GX_TRUE);
  GXSetDstAlpha(GX_FALSE, 0);
  GXSetFog(GX_FOG_NONE, 0, 1, 0.1f, 1, black);
  GXSetFieldMask(GX_TRUE, GX_TRUE);
  GXSetFieldMode(GX_FALSE, GX_FALSE);

  GXSetDispCopySrc(0, 0, 640, 480);
  GXSetDispCopyDst(640, 480);
  GXSetDispCopyYScale(1.0f);
  GXSetCopyClamp((GXFBClamp)(GX_CLAMP_TOP | GX_CLAMP_BOTTOM));
  GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
  GXSetDispCopyGamma(GX_GM_1_0);
  // These match the fills at the top, so a clearing copy leaves the frame buffer as it is after
  // initialisation.
  GXSetCopyClear(black, GX_MAX_Z24);
  GXSetTexCopySrc(0, 0, 640, 480);
  GXSetTexCopyDst(640, 480, GX_TF_RGBA8, GX_FALSE);
  GXSetDrawSync(0);
  Kick();
}

}  // namespace gx
