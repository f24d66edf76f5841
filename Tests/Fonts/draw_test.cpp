// Drawing with the display open: measuring through the print buffer, the lite print's cap, the
// boot-ROM font print, splash placement and scenes, sprites and their rejection, the console window's
// lines and the debug graphs' samples.
#include <gtest/gtest.h>

#include "../Display/display_support.h"
#include "bDisplay/console.h"
#include "bDisplay/renderStats.h"
#include "bDisplay/splash.h"
#include "bDisplay/sprite.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"
#include "fontfix.h"
#include "splashWriter.h"

namespace {

using fontfix::Text;

// Draws text, splashes, sprites, the console and the graphs on an open display, then checks pixels
// read back, vertices or log text. Font and Splash build images in heap blocks and record them in
// blocks, which TearDown frees before the display goes down. Tests that draw flat call Begin2D
// first, and those that read pixels call GXDrawDone before Red or Pixel. Flat coordinates have
// their origin at the screen centre with y up, while pixels count from the top-left: (x, y) lands
// on pixel (x + 320, 256 - y).
struct Draw : dtest::Display {
  void TearDown() override {
    for (void* b : blocks) bkHeapFree(b);
    bdFreeROMFont();  // it lives in the heap the next test starts afresh
    // The ROM font test leaves the encoding at 7, with which the ROM font does not load, so later
    // tests need it put back.
    PLHostSetFontEncode(OS_FONT_ENCODE_ANSI);
    dtest::Display::TearDown();
  }
  _TBFont* Font(const std::vector<uint8_t>& image) {
    _TBFont* f = fontfix::HeapFont(image);
    EXPECT_NE(f, nullptr);
    blocks.push_back(f);
    return f;
  }
  // The colour has red in its top byte: 0xFF0000FF is opaque red. The block is recorded before the
  // fixup, so it is freed even if the image is refused.
  _TBSplash* Splash(int w, int h, uint32_t rgba) {
    std::vector<uint8_t> image = qftools::BuildSplash(qftools::MakeImage(w, h, rgba), qftools::kTexRGBA8);
    void* block = fontfix::HeapImage(image);
    blocks.push_back(block);
    return (_TBSplash*)bFixupTextureImage(block, (int)image.size(), "splash");
  }
  // Culling and lighting are off so that neither a quad's winding nor the lights decide what a
  // pixel shows. It does not begin a scene.
  static void Begin2D() {
    bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
    bdSetIdentityObjectMatrix();
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  }
  // Red is bits 16 to 23 of a pixel; the tests take green from bits 8 to 15 in the same way.
  static int Red(int x, int y) { return (int)((Pixel(x, y) >> 16) & 255); }
  std::vector<void*> blocks;
};

TEST_F(Draw, TheExtentOfAStringIsTheSizeOfItsGlyphs) {
  _TBFont* f = Font(fontfix::Font8());
  float w = -1, h = -1;
  std::vector<unsigned short> empty = Text("");
  // With length 0 the call returns 0 and leaves w and h at the -1 they were given.
  EXPECT_EQ(bdFontExtent(f, empty.data(), 0, &w, &h, nullptr, nullptr), 0);
  EXPECT_EQ(w, -1.0f) << "nothing written for an empty string";
  std::vector<unsigned short> ab = Text("ab\x19" "abc");
  ASSERT_EQ(bdFontExtent(f, ab.data(), 6, &w, &h, nullptr, nullptr), 1);
  EXPECT_FLOAT_EQ(w, 30.0f);
  EXPECT_FLOAT_EQ(h, 32.0f);
  float rect[4];
  // The box spans x 10 to 110 with its top at y 20. Two glyphs of 10, aligned right, start at 110
  // - 20 = 90, and one line of 16 reaches down to 4. The rectangle's order is left, bottom, right,
  // top.
  _TBFontFormatting fmt = {10, 20, 100, 50, EBFONTFORMATTING_RIGHT, EBFONTFORMATTING_TOP, 0, 0};
  ASSERT_EQ(bdFontFormattedRect(rect, f, ab.data(), 2, &fmt, nullptr, nullptr), 1);
  EXPECT_FLOAT_EQ(rect[0], 90.0f);
  EXPECT_FLOAT_EQ(rect[1], 4.0f);
  EXPECT_FLOAT_EQ(rect[2], 110.0f);
  EXPECT_FLOAT_EQ(rect[3], 20.0f);
}

TEST_F(Draw, DeletingAFontUnbindsItsTextureAndFreesOneBlock) {
  const int before = bkHeapFreeSpace();
  // Made with HeapFont and not Font, because bDeleteFont frees the block and TearDown would free
  // it a second time.
  _TBFont* f = fontfix::HeapFont(fontfix::Font8());
  ASSERT_NE(f, nullptr);
  // Bound first so that the delete has something to undo; a pointer left in the render state would
  // refer to freed memory.
  bdSetTexture(0, f->texture);
  ASSERT_EQ(bRenderState.currentTexture[0], f->texture.get());
  bDeleteFont(f);
  EXPECT_EQ(bRenderState.currentTexture[0], nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), before) << "the texture inside the font is not a block of its own";
}

TEST_F(Draw, PrintsDrawTheirGlyphsInTheVertexColour) {
  _TBFont* f = Font(fontfix::Font8());
  Begin2D();
  bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  std::vector<unsigned short> text = Text("AB");
  // The box is the whole screen, so the first glyph starts at pixel (0, 0).
  _TBFontFormatting fmt = {-320, 256, 640, 512, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 0, 0};
  bdPrintFont(f, text.data(), 2, &fmt, 64, 0, 0, 128, nullptr, nullptr);
  // A top edge at y = 0 is pixel row 256, so row 264 is the middle of this 16-pixel line.
  bdPrintFontLite(f, text.data(), 2, -320, 0, 0, 64, 0, 128, nullptr, nullptr);
  // Waits until the graphics processor has finished; pixels read earlier might not show the prints
  // yet.
  GXDrawDone();
  EXPECT_GT(Red(5, 8), 100) << "the full print's first glyph at the top-left";
  EXPECT_GT(Red(15, 8), 100);
  EXPECT_EQ(Red(25, 8), 0) << "two glyphs of 10 only";
  EXPECT_GT((Pixel(5, 264) >> 8) & 255, 100u) << "the lite print below the centre line";
  EXPECT_EQ(Red(5, 264), 0);
}

TEST_F(Draw, BothPrintsCapTheirTextAtThePrintBuffer) {
  _TBFont* f = Font(fontfix::Font8(1));
  std::vector<unsigned short> text(5000, 'A');
  Begin2D();
  // Drops what was logged so far, so that the search below sees only this print's output.
  NewLog();
  bdPrintFontLite(f, text.data(), (int)text.size(), -320, 0, 127, 127, 127, 127, nullptr, nullptr);
  std::string log = NewLog();
  EXPECT_NE(log.find("bPrintFontLite: *** WARNING : String length truncated to 1024 chars ***"), std::string::npos) << log;
  _TBFontFormatting fmt = {-320, 256, 640, 512, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 0, 0};
  bdPrintFont(f, text.data(), (int)text.size(), &fmt, 127, 127, 127, 127, nullptr, nullptr);
  log = NewLog();
  // The full print's warning carries the name bPrintFontVerts, the layout function where the text
  // is cut.
  EXPECT_NE(log.find("bPrintFontVerts: *** WARNING : String length truncated to 1024 chars ***"), std::string::npos) << log;
}

TEST_F(Draw, TheRomFontMeasuresItsLastLineAndItsLineHeight) {
  // The count passed below is 6, but the zero ends the text before 'D'. The result is the width of
  // the last line, 'C', not of the wider "AB".
  unsigned short text[] = {'A', 'B', '\n', 'C', 0, 'D'};
  int cheight = 0;
  Begin2D();
  // Cell width 16 when cwidth is 0: 'C' alone is 8 texels wide, 7 pixels with the overlap.
  EXPECT_EQ(bdPrintROMFont(text, 6, 0, 0, 127, 127, 127, 127, 0, &cheight), 7);
  EXPECT_EQ(cheight, 16);
  EXPECT_NE(bROMFont, nullptr);
  // The overlap stays one pixel at the larger size: each glyph advances 8 x 2 - 1 = 15, and two
  // give 30.
  EXPECT_EQ(bdPrintROMFont(text, 2, 0, 0, 127, 127, 127, 127, 32, &cheight), 30) << "twice the size";
  EXPECT_EQ(cheight, 32);
  bdFreeROMFont();
  EXPECT_EQ(bROMFont, nullptr);
  // The font was freed just above, so the next print has to load it again and meets this encoding.
  // The failed load returns 0 and logs the memory message, although the encoding is the cause.
  PLHostSetFontEncode(7);
  NewLog();
  EXPECT_EQ(bdPrintROMFont(text, 2, 0, 0, 127, 127, 127, 127, 0, nullptr), 0);
  const std::string log = NewLog();
  EXPECT_NE(log.find("bLoadROMFont: Unable to allocate memory to load ROM font data\n"), std::string::npos) << log;
}

TEST_F(Draw, RomFontGlyphsAreDrawnUpright) {
  Begin2D();
  bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  unsigned short text[] = {'T', 0};
  bdPrintROMFont(text, 1, 0, 0, 127, 127, 127, 127, 16, nullptr);
  GXDrawDone();
  // A 'T': the bar near the top of the glyph is wider than the stem below it (y up: the cell spans
  // 2 pixels above y = 0 down to 14 below, Unifont's bar in its fifth row).
  int top = 0, bottom = 0;
  // Counts lit pixels across the 16-pixel cell in two rows. The cell starts at row 254, so row 258
  // is its fifth, through the bar, and row 265 crosses the stem. An upside-down glyph would not
  // have its wide bar in the upper row.
  for (int x = 320; x < 336; ++x) {
    top += Red(x, 256 + 2) > 128;
    bottom += Red(x, 256 + 9) > 128;
  }
  EXPECT_GT(top, bottom) << top << " " << bottom;
  // Without this check a glyph with no stem at all would pass.
  EXPECT_GT(bottom, 0);
}

TEST_F(Draw, SplashesAreCentredOrPlacedByTheirTopLeftPixel) {
  _TBSplash full = {};
  full.xDim = 640, full.yDim = 512;
  int l, t, r, b;
  // An x of -1 centres the splash both ways, and the y of 99 is ignored.
  bSplashRect(&full, -1, 99, &l, &t, &r, &b);
  EXPECT_EQ(l, -320);
  EXPECT_EQ(t, 256);
  EXPECT_EQ(r, 320);
  EXPECT_EQ(b, -256);
  _TBSplash odd = {};
  // Odd sizes round the half down: left is -(101 / 2) = -50 and right -50 + 101 = 51; top is 31 /
  // 2 = 15 and bottom 15 - 31 = -16.
  odd.xDim = 101, odd.yDim = 31;
  bSplashRect(&odd, -1, 0, &l, &t, &r, &b);
  EXPECT_EQ(l, -50);
  EXPECT_EQ(r, 51);
  EXPECT_EQ(t, 15);
  EXPECT_EQ(b, -16);
  // Any other x is a pixel position: pixel (0, 0) becomes (-320, 256).
  bSplashRect(&odd, 0, 0, &l, &t, &r, &b);
  EXPECT_EQ(l, -320);
  EXPECT_EQ(t, 256);
}

TEST_F(Draw, ASplashOutsideASceneDrawsInASceneOfItsOwn) {
  _TBSplash* s = Splash(16, 16, 0xFF0000FFu);
  ASSERT_NE(s, nullptr);
  bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  const unsigned int zBefore = bdGetRenderState(BDRENDERSTATE_ZTEST, nullptr);
  ASSERT_EQ(bDisplayInfo.inScene, 0);
  // The 16 x 16 splash covers columns 100 to 115 and rows 50 to 65, so the checks take its first
  // and last pixels and the columns just outside.
  bdDrawSplash(s, 100, 50, 0);
  EXPECT_EQ(bDisplayInfo.inScene, 0);
  GXDrawDone();
  EXPECT_GT(Red(100, 50), 200);
  EXPECT_GT(Red(115, 65), 200);
  EXPECT_EQ(Red(116, 50), 0);
  EXPECT_EQ(Red(99, 50), 0);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZTEST, nullptr), zBefore) << "render states as they were";
  ASSERT_EQ(bdBeginScene(), 1);
  bdDrawSplash(s, -1, 0, 1);
  EXPECT_EQ(bDisplayInfo.inScene, 1) << "inside a scene it neither begins nor ends one";
  bdEndScene();
}

// Puts the camera at the origin looking along +z in perspective, so a point at z = 100 is ahead
// and one at z = -100 is behind.
struct Sprites : Draw {
  void SetUp() override {
    Draw::SetUp();
    bdSetViewPosition(0, 0, 0);
    bdSetViewOrientation(0, 0, 0, BVPROTATE_XYZ);
    bdSetupView();
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 1);
    bdSetIdentityObjectMatrix();
  }
};

TEST_F(Sprites, FlatSpritesBehindTheCameraOrOffTheViewportAreRejected) {
  _TBPrimVertex2D v[4];
  // A known byte pattern shows whether a rejected sprite wrote to the vertices.
  memset(v, 0x5A, sizeof v);
  float behind[3] = {0, 0, -100};
  EXPECT_EQ(bdDrawFlatSprite(behind, 5, 5, 0, nullptr, 0, 0, 127, 127, 127, 127, v, 0), 0);
  EXPECT_EQ(bdDrawFixedFlatSprite(behind, 5, 5, 0.3f, nullptr, 0, 0, 127, 127, 127, 127, v, 0), 0);
  EXPECT_EQ(v[0].rgba[0], 0x5A) << "nothing written";
  float ahead[3] = {0, 0, 100};
  // The sizes are measured from the centre to the edge: a width of 10 puts vertex 0 at 10 x xRatio
  // right of the centre.
  ASSERT_EQ(bdDrawFixedFlatSprite(ahead, 10, 20, 0, nullptr, 0, 0, 1, 2, 3, 4, v, 0), 1);
  const float cx = bViewInfo.xCentre, cy = bViewInfo.yCentre;
  EXPECT_NEAR(v[0].x, cx + 10 * bViewInfo.xRatio, 1e-3);
  EXPECT_NEAR(v[0].y, cy - 20 * bViewInfo.yRatio, 1e-3);
  EXPECT_EQ(v[0].u, 1.0f);
  EXPECT_EQ(v[0].v, 0.0f);
  EXPECT_EQ(v[3].u, 0.0f);
  EXPECT_EQ(v[0].rgba[0], 1);
  EXPECT_EQ(v[0].rgba[3], 4);

  // Far to the left: every corner left of the viewport. Straddling the edge: kept.
  const float xScreen = bViewInfo.xCentre;  // pixels from the viewport's centre to its left edge
  float left[3] = {-100, 0, 100};
  float edge[3] = {0, 0, 100};
  const float halfWidthAtEdge = xScreen / bViewInfo.xRatio;
  EXPECT_EQ(bdDrawFixedFlatSprite(left, 5, 5, 0, nullptr, 0, 0, 1, 1, 1, 1, v, 0), 0);
  // The left corners lie past the left edge and the right corners past the right edge. The sprite
  // is still kept, because rejection needs all corners beyond the same side.
  EXPECT_EQ(bdDrawFixedFlatSprite(edge, halfWidthAtEdge + 2, 5, 0, nullptr, 0, 0, 1, 1, 1, 1, v, 0), 1);
}

TEST_F(Sprites, FlipsMirrorTheTextureCoordinates) {
  _TBPrimVertex2D v[4];
  float ahead[3] = {0, 0, 100};
  // Texture coordinates of vertices 0 to 3 without a flip; 0 and 2 are opposite corners.
  const float plain[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // Bit 0 of flip mirrors u and bit 1 mirrors v. With flip 2, vertex 0 goes from (1, 0) to (1, 1).
  for (int flip = 0; flip < 4; ++flip) {
    ASSERT_EQ(bdDrawFlatSprite(ahead, 2, 2, 0, nullptr, flip & 1, flip >> 1, 1, 1, 1, 1, v, 0), 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].u, (flip & 1) ? 1 - plain[i][0] : plain[i][0]) << flip << i;
      EXPECT_EQ(v[i].v, (flip >> 1) ? 1 - plain[i][1] : plain[i][1]) << flip << i;
    }
  }
  // The flat sprite shrinks with distance.
  float far[3] = {0, 0, 200};
  _TBPrimVertex2D w[4];
  ASSERT_EQ(bdDrawFlatSprite(far, 2, 2, 0, nullptr, 0, 0, 1, 1, 1, 1, w, 0), 1);
  ASSERT_EQ(bdDrawFlatSprite(ahead, 2, 2, 0, nullptr, 0, 0, 1, 1, 1, 1, v, 0), 1);
  // Twice the distance gives half the width, so the far sprite's width doubled equals the near
  // one's.
  EXPECT_NEAR((w[0].x - w[2].x) * 2, v[0].x - v[2].x, 1e-2);
  // Rotated a quarter turn, it stays square about the same centre.
  ASSERT_EQ(bdDrawFlatSprite(ahead, 2, 2, 1.5707964f, nullptr, 0, 0, 1, 1, 1, 1, w, 0), 1);
  // The x of two opposite corners adds up to twice the centre's x, whatever the rotation.
  EXPECT_NEAR(w[0].x + w[2].x, v[0].x + v[2].x, 1e-2);
}

TEST_F(Sprites, DestinationVerticesLeaveTheProjectionAndTextureAlone) {
  float ahead[3] = {0, 0, 100};
  _TBPrimVertex2D v[4];
  const unsigned int mode = bViewInfo.projectionMode;
  _TBTexture* bound = bRenderState.currentTexture[0];
  // The texture is a made-up address: with destination vertices given, the call must neither bind
  // it nor read through it.
  ASSERT_EQ(bdDrawFixedFlatSprite(ahead, 4, 4, 0, (_TBTexture*)0x1234, 0, 0, 1, 1, 1, 1, v, 0), 1);
  EXPECT_EQ(bViewInfo.projectionMode, mode);
  EXPECT_EQ(bRenderState.currentTexture[0], bound);
  bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  // With no destination the sprite is drawn at once, so this call has to switch the projection and
  // put it back.
  ASSERT_EQ(bdDrawFixedFlatSprite(ahead, 4, 4, 0, nullptr, 0, 0, 127, 0, 0, 127, nullptr, 0), 1);
  EXPECT_EQ(bViewInfo.projectionMode, (u32)BDPROJECTION_PERSPECTIVE) << "drawn in the sprite projection, then back";
  GXDrawDone();
  EXPECT_GT(Red((int)bViewInfo.xCentre, (int)bViewInfo.yCentre), 100);
}

TEST_F(Draw, A2DSpriteDrawsUntexturedOrWithTheBoundTexture) {
  Begin2D();
  bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  // A null texture unbinds whatever was bound, while BSPRITE_KEEP_TEXTURE below leaves the binding
  // as it is.
  bdDrawSprite2D(nullptr, -320, 246, 20, 10, 0, 127, 0, 0, 127, 1, 1);
  EXPECT_EQ(bRenderState.currentTexture[0], nullptr);
  _TBSplash* s = Splash(8, 8, 0x00FF00FFu);
  bdSetTexture(0, (_TBTexture*)s);
  bdDrawSprite2D(BSPRITE_KEEP_TEXTURE, -300, 246, 20, 10, 0, 64, 64, 64, 64, 1, 1);
  EXPECT_EQ(bRenderState.currentTexture[0], (_TBTexture*)s);
  GXDrawDone();
  EXPECT_GT(Red(5, 5), 100) << "untextured: the vertex colour";
  EXPECT_GT((Pixel(25, 5) >> 8) & 255, 100u) << "green from the bound texture";
  // The vertex colour has red in it, but it is multiplied by a texture that has none.
  EXPECT_EQ(Red(25, 5), 0);
  // Unbound here because TearDown frees the splash, and the render state would keep pointing at
  // it.
  bdSetTexture(0, nullptr);
}

TEST_F(Draw, TheConsoleShowsTheCompleteLinesThatFitOldestAtTheTop) {
  qftools::FontDesc d;
  d.lineHeight = 20.0f;
  d.glyphs.push_back({'A', 0, 0, 10, 8});
  d.glyphs.push_back({27, 0, 0, 10, 8});
  d.texture = fontfix::Page();
  _TBFont* f = Font(qftools::BuildFont(d));
  bdEnableConsoleWindow(1);
  consoleWindow->SetFont(f, 1.0f, 127, 127, 127, 127);
  // Line i is i glyphs of 10 pixels, so the lit width of a row tells which line is shown. Each
  // text ends with a line feed, so all 12 lines are complete.
  for (int i = 1; i <= 12; ++i) bdConsoleWindowPrintf("%s\n", std::string((size_t)i, 'A').c_str());
  bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  bRenderConsoleWindow();
  GXDrawDone();
  // Window at (-100, 100), 200 high: lines 3 to 12 of the text, 20 pixels apart.
  for (int k = 0; k < 10; ++k) {
    const int row = 256 - (100 - 20 * k) + 10;
    int lit = 0;
    for (int x = 0; x < 640; ++x) lit += Red(x, row) > 100;
    EXPECT_EQ(lit, 10 * (k + 3)) << "line " << k;
  }
  // The window still holds the font that TearDown frees, so it is deleted first.
  bdEnableConsoleWindow(0);
}

TEST_F(Draw, GraphsPlotTheirSamplesAgainstTheMarkers) {
  bdEnableFrameTimeGraph(1);
  ASSERT_NE(timeGraph, nullptr);
  CBFrameTimeGraph* first = timeGraph;
  bdEnableFrameTimeGraph(1);
  EXPECT_EQ(timeGraph, first) << "enabling a graph that exists changes nothing";
  EXPECT_FLOAT_EQ(timeGraph->xGraphPos, -260.0f);
  EXPECT_FLOAT_EQ(timeGraph->yGraphPos, -196.0f);
  // One display frame (20 ms at 50 Hz) plots at 40 pixels, on the first marker line.
  bLastFrameDuration = bkMillisecondsToTimer(20.0f);
  bRenderGraphs();
  // Points into the graph's own vertices, so it shows the values of later renders too, but it must
  // not be used after bShutdownGraphs.
  const _TBPrimVertex* v = timeGraph->verts;
  EXPECT_NEAR(v[319].y - timeGraph->yGraphPos, 40.0f, 1e-3) << "the newest sample is drawn last";
  EXPECT_FLOAT_EQ(v[322].y - timeGraph->yGraphPos, 40.0f);
  EXPECT_FLOAT_EQ(v[318].y, timeGraph->yGraphPos) << "an empty slot sits on the base";
  timeGraph->AddSample(0.5f);
  // The qualified call runs the base class's Render itself, so the 0.5 just added is still the
  // newest sample, at vertex 319.
  timeGraph->CBGraphBase::Render();
  EXPECT_FLOAT_EQ(v[319].y - timeGraph->yGraphPos, 1.0f) << "a sample between 0 and 1 shows as 1 pixel";

  bdEnableMemoryGraph(1, EBMEMORYGRAPHTYPE_CORVID, 64, 1 << 20);  // baseline 1 GB: far above the heap
  ASSERT_NE(memGraph[0], nullptr);
  bRenderGraphs();
  // Memory in use minus the baseline is negative here; it is held at 0, so the sample lies on the
  // graph's base.
  EXPECT_FLOAT_EQ(memGraph[0]->verts[319].y, memGraph[0]->yGraphPos) << "below the baseline plots 0";
  bdEnableProcessorGraph(1, 3);
  ASSERT_NE(processorGraph[3], nullptr);
  // Processor graph 3 stands 150 pixels above the time graph's base, at -46.
  EXPECT_FLOAT_EQ(processorGraph[3]->yGraphPos, -196.0f + 150.0f);
  // One call deletes the graphs of all three kinds and clears their pointers.
  bShutdownGraphs();
  EXPECT_EQ(timeGraph, nullptr);
  EXPECT_EQ(memGraph[0], nullptr);
  EXPECT_EQ(processorGraph[3], nullptr);
  bdEnableProcessorGraph(0, 5);  // disabling one that does not exist changes nothing
}

}  // namespace
