// Display open, mode choice, flip, clears and close/reopen.
#include <png.h>

#include "bKernel/modules.h"
#include "bKernel/timer.h"
#include "display_support.h"

namespace {

using dtest::ClosedDisplay;
using dtest::Display;

// --- Mode choice -------------------------------------------------------------------------------------------

struct ModeCase {
  // Shown by SCOPED_TRACE when an expectation in the loop fails, so it must tell the cases apart.
  const char* name;
  u32 tvFormat;      // the console's television standard
  u32 dtv;           // digital AV cable
  unsigned int flags;
  // The size asked for, which may exceed what the mode allows; wantX and wantY hold the size after
  // clamping, such as 704 wide becoming 640.
  int xRes, yRes;
  // Tested as a mask, so further bits in the record's flags do not fail the case.
  u32 wantFlag;      // the TV flag added to the record's flags
  // wantBpp is compared with the z depth too, so a case cannot expect the two to differ: both are
  // 24, or both 16 with anti-aliasing.
  int wantX, wantY, wantBpp, wantEfbHeight, wantViYOrigin;
  const char* wantLog;  // a message the choice logs, or nullptr
  const char* noLog;    // a message it must not log
};

// The vertical origin centres the picture: a 512-line PAL picture in 574 lines starts at (574 -
// 512) / 2 = 31, while the 480-line modes start at 0. Where a row asks for 512 lines outside PAL,
// it expects 480 back.
const ModeCase kModes[] = {
    {"auto PAL", VI_PAL, 0, 0, 640, 512, BDDISPLAYFLAG_PAL, 640, 512, 24, 512, 31,
     "bChooseDisplay: Auto selecting PAL mode\n", "Unsupported"},
    {"auto NTSC clamps 512 lines", VI_NTSC, 0, 0, 640, 512, BDDISPLAYFLAG_NTSC, 640, 480, 24, 480, 0,
     "bChooseDisplay: Unsupported Y-res (512), defaulting to max: 480\n", nullptr},
    {"NTSC wins over PAL", VI_PAL, 0, BDDISPLAYFLAG_NTSC | BDDISPLAYFLAG_PAL, 640, 480, BDDISPLAYFLAG_NTSC, 640,
     480, 24, 480, 0, nullptr, "Auto selecting"},
    {"wide request", VI_PAL, 0, BDDISPLAYFLAG_PAL, 704, 512, BDDISPLAYFLAG_PAL, 640, 512, 24, 512, 31,
     "bChooseDisplay: Unsupported X-res (704), defaulting to max: 640 [hardware max = 720]\n", nullptr},
    {"anti-aliased NTSC", VI_NTSC, 0, BDDISPLAYFLAG_NTSC | BDDISPLAYFLAG_ANTIALIAS, 640, 480, BDDISPLAYFLAG_NTSC,
     640, 480, 16, 242, 0, nullptr, nullptr},
    {"progressive without the cable", VI_NTSC, 0, BDDISPLAYFLAG_NTSC | BDDISPLAYFLAG_PROGRESSIVE, 640, 480,
     BDDISPLAYFLAG_NTSC, 640, 480, 24, 480, 0,
     "bChooseDisplay: Progressive display mode requested but Digital AV not connected\n", nullptr},
    {"progressive with the cable", VI_NTSC, 1, BDDISPLAYFLAG_PROGRESSIVE, 640, 512, BDDISPLAYFLAG_PROGRESSIVE, 640,
     480, 24, 480, 0, "bChooseDisplay: Progressive display mode set\n", nullptr},
    {"MPAL", VI_MPAL, 0, 0, 640, 480, BDDISPLAYFLAG_MPAL, 640, 480, 24, 480, 0,
     "bChooseDisplay: Auto selecting MPAL mode\n", nullptr},
    {"EuRGB60 only", VI_EURGB60, 0, BDDISPLAYFLAG_EURGB60, 640, 480, BDDISPLAYFLAG_EURGB60, 640, 480, 24, 480, 0,
     nullptr, "defaulting to NTSC"},
    {"no TV flag matches", VI_EURGB60, 0, 0, 640, 480, BDDISPLAYFLAG_NTSC, 640, 480, 24, 480, 0,
     "bChooseDisplay: NTSC & PAL flags both unset, defaulting to NTSC\n", nullptr},
};

// Calls bChooseDisplay directly, without opening the display, so that many television and flag
// combinations can run in one test. The choice is read back from bDisplayInfo and from the log.
TEST_F(ClosedDisplay, ChoosesTheRenderModeTheFlagsAndTheTelevisionAsk) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.name);
    PLVISetTvFormat(c.tvFormat);
    VIInit();
    PLVISetDTVStatus(c.dtv);
    // Set by hand to agree with the cable state just given to the host, because bdOpenDisplay does
    // not run in this test.
    bProgressiveModeAvailable = c.dtv;
    // The result is dropped on purpose: the call moves the log mark past earlier messages. Without
    // it, "NTSC wins over PAL" would find the "Auto selecting" line that the first case logged.
    NewLog();
    bChooseDisplay(c.xRes, c.yRes, 32, 32, c.flags);
    const std::string log = NewLog();
    EXPECT_TRUE(bDisplayInfo.flags & c.wantFlag);
    EXPECT_EQ(bDisplayInfo.xRes, c.wantX);
    EXPECT_EQ(bDisplayInfo.yRes, c.wantY);
    EXPECT_EQ(bDisplayInfo.bpp, c.wantBpp);
    EXPECT_EQ(bDisplayInfo.zDepth, c.wantBpp);
    EXPECT_EQ(bDisplayInfo.rmode.efbHeight, c.wantEfbHeight);
    EXPECT_EQ(bDisplayInfo.rmode.viYOrigin, c.wantViYOrigin);
    // (720 - 640) / 2 = 40, the same for every row because each one ends up 640 wide.
    EXPECT_EQ(bDisplayInfo.rmode.viXOrigin, 40);
    EXPECT_EQ(bDisplayInfo.rmode.viWidth, 640);
    if (c.wantLog) {
      EXPECT_NE(log.find(c.wantLog), std::string::npos) << log;
    }
    if (c.noLog) {
      EXPECT_EQ(log.find(c.noLog), std::string::npos) << log;
    }
  }
  // Progressive refused leaves the bit out of the record's flags.
  PLVISetDTVStatus(0);
  bProgressiveModeAvailable = 0;
  // The table's mask test can show that a flag is present but not that one is absent, so the
  // refused progressive bit is checked separately here.
  bChooseDisplay(640, 480, 32, 32, BDDISPLAYFLAG_NTSC | BDDISPLAYFLAG_PROGRESSIVE);
  EXPECT_FALSE(bDisplayInfo.flags & BDDISPLAYFLAG_PROGRESSIVE);
  PLVISetTvFormat(VI_PAL);
}

// --- Opening, closing, reopening ---------------------------------------------------------------------------

TEST_F(ClosedDisplay, OpensInPalAt640x512AndLogsItsSteps) {
  // With no TV flag given, the PAL choice comes from the television format that SetUp gave the
  // host.
  ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 0), 1);
  const char* order[] = {"Digital AV Cable connected. Progressive display mode isn't available\n",
                         "bChooseDisplay: Auto selecting PAL mode\n",
                         "bStartDisplay: Setting (640x512) 24 bpp 24 Z\n",
                         "Non anti alias mode used alpha present in EFB: RGBA6\n",
                         "bStartDisplay: Set (640x512) 24 bpp 24 Z\n"};
  const std::string log = Log();
  size_t at = 0;
  for (const char* t : order) {
    size_t p = log.find(t, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << t << "\n" << log;
    // The next search starts from this match, so a message that was logged too early is not found
    // and the test fails on order as well as on absence.
    at = p;
  }
  int x, y, bpp, z;
  bdGetDisplayInfo(&x, &y, &bpp, &z);
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 512);
  EXPECT_EQ(bpp, 24);
  EXPECT_EQ(z, 24);
  EXPECT_EQ(bDisplayInfo.pixelFormat, BDPIXFORMAT_RGBA6);
  EXPECT_EQ(bDisplayInfo.started, 1);
  EXPECT_EQ(bDisplayInfo.firstFrame, 1);
  // There is no second buffer unless BDDISPLAYFLAG_DOUBLEBUFFER is asked for.
  EXPECT_EQ(bDisplayInfo.frameBuffer2, nullptr);
  EXPECT_FLOAT_EQ(bDisplayInfo.yAspect, 0.4f);
  EXPECT_EQ(VIGetTvFormat(), (u32)VI_PAL);
  // The view and render states start as the display opens them.
  EXPECT_EQ(bViewInfo.projectionMode, (u32)BDPROJECTION_PERSPECTIVE);
  EXPECT_FLOAT_EQ(bViewInfo.nearClip, 10.0f);
  EXPECT_FLOAT_EQ(bViewInfo.farClip, 10000.0f);
  EXPECT_FLOAT_EQ(bRenderState.fogNear, 8000.0f);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr), 0u);
  int w, h, rgb, zd;
  // A null target asks about the display itself, hence the same size and depths as above.
  bdGetRenderTargetInfo(nullptr, &w, &h, &rgb, &zd);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 512);
  EXPECT_EQ(rgb, 24);
  EXPECT_EQ(zd, 24);

  // A second open is refused with 0 and leaves the first one for TearDown to close.
  EXPECT_EQ(bdOpenDisplay(640, 512, 32, 32, 0), 0);
  EXPECT_NE(Log().find("bbOpenDisplay: Display is already open\n"), std::string::npos);
}

TEST_F(ClosedDisplay, ClosingAClosedDisplayOnlyLogs) {
  bdCloseDisplay();
  EXPECT_NE(Log().find("bdCloseDisplay: Display is not open\n"), std::string::npos);
}

TEST_F(Display, ClosesAndReopensFor60HzAndBack) {
  // Measured while the display that SetUp opened still holds its buffers; the last check of the
  // test compares against this figure.
  const int before = bkHeapFreeSpace();
  bdCloseDisplay();
  EXPECT_EQ(bDisplayInfo.started, 0);
  EXPECT_FALSE(bDisplayInfo.flags & BDDISPLAYFLAG_OPEN);
  EXPECT_EQ(bDisplayInfo.frameBuffer1, nullptr);
  // The frame buffers and fonts are given back; the FIFO stays with the module.
  EXPECT_GT(bkHeapFreeSpace(), before);
  EXPECT_NE(bDisplayInfo.fifoQueue, nullptr);

  // Still asks for 512 lines, which NTSC cuts to 480.
  ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_NTSC), 1);
  EXPECT_EQ(VIGetTvFormat(), (u32)VI_NTSC);
  EXPECT_EQ(bGetDisplayFrequency(), 60);
  EXPECT_EQ(bDisplayInfo.yRes, 480);
  bdCloseDisplay();
  ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL), 1);
  EXPECT_EQ(bGetDisplayFrequency(), 50);
  EXPECT_EQ(bDisplayInfo.yRes, 512);
  // Equal only if the closes gave back all that the opens took, so a leak in either shows here.
  // The comparison holds because this open repeats SetUp's arguments.
  EXPECT_EQ(bkHeapFreeSpace(), before);
}

TEST_F(ClosedDisplay, MissingFrameBuffersFailTheOpenWithAMessage) {
  // Take nearly all of the heap so that the 640 x 512 frame buffer cannot be had.
  std::vector<void*> blocks;
  while (void* p = bkHeapAlloc(256 * 1024, "File", 0, 0x2001)) blocks.push_back(p);
  while (void* p = bkHeapAlloc(16 * 1024, "File", 0, 0x2001)) blocks.push_back(p);
  // Both loops ran until the heap refused them, so not even a 16 KB block can be had. At a single
  // byte a pixel the frame would already need 640 x 512 = 327,680 bytes.
  EXPECT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL), 0);
  EXPECT_NE(Log().find("bdOpenDisplay: Unable to allocate the frame buffers\n"), std::string::npos);
  EXPECT_EQ(bDisplayInfo.started, 0);
  EXPECT_FALSE(bDisplayInfo.flags & BDDISPLAYFLAG_OPEN);
  for (void* p : blocks) bkHeapFree(p);
  // The retry shows that the failed open left nothing behind that blocks a later one.
  EXPECT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL), 1);
}

TEST_F(ClosedDisplay, DoubleBufferingAlternatesTheFrameBuffers) {
  ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL | BDDISPLAYFLAG_DOUBLEBUFFER), 1);
  ASSERT_NE(bDisplayInfo.frameBuffer2, nullptr);
  // The buffer that the next flip fills. That flip hands it to the video interface and moves on to
  // the other buffer, and a second flip comes back to it.
  void* first = bDisplayInfo.frameCurrentBuffer;
  bdFlip(0, 0, 0, 127, 0);
  EXPECT_EQ(VIGetNextFrameBuffer(), first);
  EXPECT_NE(bDisplayInfo.frameCurrentBuffer, first);
  bdFlip(0, 0, 0, 127, 0);
  EXPECT_EQ(bDisplayInfo.frameCurrentBuffer, first);
}

// --- Flip --------------------------------------------------------------------------------------------------

int gKernelUpdates = 0;
void CountUpdate() { ++gKernelUpdates; }

// Puts a counting module at the head of the kernel's module list. The old head is linked in before
// it is replaced, or the modules already there would be lost. It needs a running heap, and it
// restarts the count because the counter is global.
void CountKernelUpdates() {
  auto* m = (_TBKernelModuleInfo*)bkHeapAlloc(sizeof(_TBKernelModuleInfo), "File", 0, 0x2006);
  m->moduleType = 0xFFFF;
  m->updateFunc = CountUpdate;
  m->next = kernelModules;
  kernelModules = m;
  gKernelUpdates = 0;
}

TEST_F(Display, FlipRunsTheKernelUpdateTwiceWhenAskedAndCountsTheFlip) {
  CountKernelUpdates();
  const u32 flips = bFlipCount;
  bdFlip(0, 0, 0, 127, 1);
  EXPECT_EQ(gKernelUpdates, 2);
  bdFlip(0, 0, 0, 127, 0);
  EXPECT_EQ(gKernelUpdates, 2);
  EXPECT_EQ(bFlipCount, flips + 2);
  EXPECT_EQ(bDisplayInfo.noofPolysProcessed, 0);
  // One retrace per flip at 50 Hz, counted in ticks.
  EXPECT_EQ(bLastFrameDuration, 40500000u / 50);
  // A stall of a second and more is measured to the tick too.
  const unsigned long long start = bFrameStartTime;
  // The odd 7 ticks would be lost if the duration were rounded or capped at a second.
  PLClockAdvance(40500000 + 7);
  bdFlip(0, 0, 0, 127, 0);
  EXPECT_EQ(bLastFrameDuration, bFrameStartTime - start);
  EXPECT_GT(bLastFrameDuration, 40500007u);
  // With the three flips above this makes 60, two batches of 30. The stall falls in the first
  // batch, so the second one averages a clean 50.
  for (int i = 0; i < 57; ++i) bdFlip(0, 0, 0, 127, 0);
  EXPECT_NEAR(bFPS, 50.0f, 0.1f) << "the mean of the second batch of 30 flips";
  bdCloseDisplay();
  // On a closed display the flip does nothing: no kernel update although one is asked for, and no
  // count, which stays at 3 + 57 = 60.
  bdFlip(0, 0, 0, 127, 1);
  EXPECT_EQ(gKernelUpdates, 2);
  EXPECT_EQ(bFlipCount, flips + 60);
}

// The RGBA6 frame buffer keeps 6 bits of each channel; a read widens them again.
u32 Six(u32 v) { return ((v >> 2) << 2) | (v >> 6); }

TEST_F(Display, EachFlipShowsOneFrame) {
  for (u32 flags : {0u, BDDISPLAYFLAG_DOUBLEBUFFER}) {
    // SetUp has already opened the display, and an open display refuses another open.
    bdCloseDisplay();
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL | flags), 1);
    // Taken after the open, so frames shown before this point do not count.
    const u32 shown = PLHostFramesShown();
    for (int i = 0; i < 3; ++i) bdFlip(0, 0, 0, 127, 1);
    EXPECT_EQ(PLHostFramesShown() - shown, 3u) << flags;
  }
}

TEST_F(Display, HangCheckWaitsForTheFlipsDrawSync) {
  bRenderState.hangCheck = 1;
  const u32 flips = bFlipCount;
  bdFlip(0, 0, 0, 127, 0);
  EXPECT_EQ(bFlipCount, flips + 1);
  EXPECT_EQ(GXReadDrawSync(), 1) << "the draw syncs are reset after the flip";
  EXPECT_EQ(bDrawSyncID, 2);
  // This message would mean that the wait had given up instead of seeing the draw sync arrive.
  EXPECT_EQ(Log().find("ABORTING FRAME"), std::string::npos);
}

TEST_F(Display, FlipClearsWithItsColourAndDoubledAlpha) {
  struct {
    int alpha;
    u32 want;
  } cases[] = {{200, 255}, {64, Six(128)}, {127, Six(254)}, {0, 0}};
  // Alpha is doubled and limited to 255, then kept in 6 bits: 200 gives 400, so 255; 64 gives 128,
  // read back as 130; 127 gives 254, read back as 255.
  for (auto c : cases) {
    bdFlip(40, 80, 120, c.alpha, 0);
    // Read after the flip, so this is the freshly cleared EFB and not the frame that was shown.
    const u32 p = Pixel(10, 10);
    EXPECT_EQ(p >> 24, c.want) << c.alpha;
    EXPECT_EQ((p >> 16) & 255, Six(40));
    EXPECT_EQ((p >> 8) & 255, Six(80));
    EXPECT_EQ(p & 255, Six(120));
  }
  EXPECT_EQ(bDisplayInfo.flipAlpha, 0);
  EXPECT_EQ(bDisplayInfo.flipBlue, 120);
}

TEST_F(Display, TheFrameShownIsTheCopyAndTheFirstFlipUnblanks) {
  bdFlip(200, 0, 0, 127, 0);  // the frame shown is the EFB as drawn; the EFB then clears to red
  EXPECT_EQ(bDisplayInfo.firstFrame, 0);
  bdFlip(0, 0, 200, 127, 0);  // shows the red frame
  ASSERT_EQ(PLHostWriteScreenshot("flip.png"), 1);
  png_image img = {};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, (dir_ + "/flip.png").c_str()));
  // Must come before PNG_IMAGE_SIZE, which works out the buffer size from the format: three bytes
  // a pixel here.
  img.format = PNG_FORMAT_RGB;
  std::vector<u8> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(img.width, 640u);
  EXPECT_EQ(img.height, 512u);
  // Row 256, column 320: the middle of the frame, away from its edges.
  const u8* mid = &rgb[(256 * 640 + 320) * 3];
  // Six bits already turn 200 into 203, so an exact comparison would fail; 4 leaves a little room
  // beyond that.
  EXPECT_NEAR(mid[0], 200, 4);
  EXPECT_NEAR(mid[1], 0, 4);
  EXPECT_NEAR(mid[2], 0, 4);
}

TEST_F(Display, ClearStateZeroKeepsTheFrameAcrossTheFlip) {
  bdFlip(0, 100, 0, 127, 0);
  // With this state at 0 the flip's colour is not used, so the green from the flip before must
  // survive the red one.
  bdSetRenderState(BDRENDERSTATE_CLEAR, 0, 0);
  bdFlip(100, 0, 0, 127, 0);
  EXPECT_EQ((Pixel(5, 5) >> 8) & 255, Six(100)) << "the copy did not clear";
  bdSetRenderState(BDRENDERSTATE_CLEAR, 255, 0);
  bdFlip(100, 0, 0, 127, 0);
  EXPECT_EQ((Pixel(5, 5) >> 16) & 255, Six(100));
}

// --- Clears --------------------------------------------------------------------------------------------------

TEST_F(Display, ClearWritesOnlyTheChannelsItsFlagsName) {
  bdFlip(0, 0, 0, 0, 0);  // black, alpha 0
  // Plants a known depth, so that a change at this pixel proves the z clear wrote there.
  GXPokeZ(20, 20, 0x123456);
  bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_Z);
  EXPECT_EQ(Pixel(20, 20) & 0xFFFFFF, 0u) << "no colour written with the z flag alone";
  u32 z;
  GXPeekZ(20, 20, &z);
  EXPECT_NE(z, 0x123456u);

  bdClear(200, 100, 40, 127, 1.0f, 0, BDCLEARFLAG_COLOUR);
  const u32 p = Pixel(320, 256);
  EXPECT_EQ((p >> 16) & 255, Six(200));
  EXPECT_EQ((p >> 8) & 255, Six(100));
  EXPECT_EQ(p & 255, Six(40));
  // The clear restores every state it pushed.
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr), 1u);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr), 1u);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZTEST, nullptr), 3u);
  // Depth 0 means that every push of this state was matched by a pop; a matching value alone would
  // not show that.
  EXPECT_EQ(bRenderState.stateStackDepth[BDRENDERSTATE_FRAMEWRITE], 0);
  EXPECT_EQ(bViewInfo.projectionMode, (u32)BDPROJECTION_PERSPECTIVE);

  // A rectangle is measured from the bottom of the screen.
  bdFlip(0, 0, 0, 0, 0);
  // 32 lines up from the bottom are rows 480 to 511 counted from the top, as Pixel does: row 505
  // lies inside and row 10 outside.
  bClear(0, 250, 0, 127, 1.0f, 0, BDCLEARFLAG_GREEN, 0, 0, 64, 32);
  EXPECT_EQ((Pixel(10, 505) >> 8) & 255, Six(250));
  EXPECT_EQ((Pixel(10, 10) >> 8) & 255, 0u);
}

TEST_F(Display, BeginAndEndSceneFollowTheDisplay) {
  EXPECT_EQ(bdBeginScene(), 1);
  EXPECT_EQ(bDisplayInfo.inScene, 1);
  bdEndScene();
  EXPECT_EQ(bDisplayInfo.inScene, 0);
  bdCloseDisplay();
  // The 0 tells callers such as BeginFlat2DScene to skip their drawing.
  EXPECT_EQ(bdBeginScene(), 0);
}

TEST_F(Display, ScreenOffsetMovesThePicture) {
  bdSetScreenOffset(8, -4, 0);
  // The offset is added to the centred origin: 40 + 8 = 48 across and 31 - 4 = 27 down.
  EXPECT_EQ(bDisplayInfo.rmode.viXOrigin, (720 - 640) / 2 + 8);
  EXPECT_EQ(bDisplayInfo.rmode.viYOrigin, (574 - 512) / 2 - 4);
}

TEST_F(Display, LockedCacheIsAScratchBlock) {
  ASSERT_NE(bLockedCache, nullptr);
  memset(bLockedCache, 0xA5, LC_BASE_SIZE);
  // Reading the last byte back shows that the block is writable to its full size.
  EXPECT_EQ(((u8*)bLockedCache)[LC_BASE_SIZE - 1], 0xA5);
  // The address must fit in 32 bits. The cast comes before the shift because shifting a plain int
  // by 32 is undefined.
  EXPECT_LT((uintptr_t)bLockedCache, (uintptr_t)1 << 32);
}

}  // namespace
