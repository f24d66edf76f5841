// The display: the video interface and graphics processor brought up with the kernel, the TV render
// mode chosen when the display opens, the external frame buffers, the flip that copies the embedded
// frame buffer out on the retrace and runs the kernel update, clears, and the begin/end-scene pair.
//
// This header also brings in the rest of the display core: render states and render targets
// (renderState.h), the view, viewports and projections (view.h), vertex types, primitives and vertex
// buffers (primitive.h), and the graphics state that the actor library owns (displayActor.h).
#pragma once
#include "bKernel/bTypes.h"
#include "bKernel/timer.h"
#include "sdk/gx.h"

struct _TBRenderTarget;

// --- Display flags (the word bdOpenDisplay receives; other bits are kept and not interpreted) ---------
#define BDDISPLAYFLAG_OPEN 0x1u
#define BDDISPLAYFLAG_NTSC 0x2u
#define BDDISPLAYFLAG_PAL 0x4u
#define BDDISPLAYFLAG_DOUBLEBUFFER 0x10u
#define BDDISPLAYFLAG_ANTIALIAS 0x40u
#define BDDISPLAYFLAG_NOVSYNC 0x100u
#define BDDISPLAYFLAG_EURGB60 0x2000u
#define BDDISPLAYFLAG_SETEURGB60 0x8000u
#define BDDISPLAYFLAG_MPAL 0x10000u
#define BDDISPLAYFLAG_PROGRESSIVE 0x20000u

// --- Clear flags (bdClear, bClear, render state 9) -------------------------------------------------
#define BDCLEARFLAG_RED 0x1u
#define BDCLEARFLAG_GREEN 0x2u
#define BDCLEARFLAG_BLUE 0x4u
#define BDCLEARFLAG_ALPHA 0x8u
#define BDCLEARFLAG_COLOUR 0xFu
#define BDCLEARFLAG_Z 0x10u

enum _EBDPixelFormat {
  BDPIXFORMAT_555 = 0,
  BDPIXFORMAT_565 = 1,
  BDPIXFORMAT_24 = 2,
  BDPIXFORMAT_32 = 3,
  BDPIXFORMAT_RGBA6 = 4,
  BDPIXFORMAT_UNKNOWN = 5,
};

/// The z compression of the embedded frame buffer's pixel format.
enum _EBDZDepthFormat {
  BDZDEPTH_LINEAR = 0,
  BDZDEPTH_NEAR = 1,
  BDZDEPTH_MID = 2,
  BDZDEPTH_FAR = 3,
};

/// The platform-independent head of the display record.
struct _TBCommonDisplayInfo {
  int xRes, yRes;          // the frame size after the mode choice
  int xResHalf, yResHalf;  // half of each, rounded toward zero
  u32 flags;               // BDDISPLAYFLAG_*
  int bpp, zDepth;         // colour bits per pixel and z bits of the EFB
  int started;             // 1 between the start of the display and its stop
  int inScene;             // 1 between bdBeginScene and bdEndScene
  int noofPolysProcessed;  // reset by every flip
  _TBRenderTarget* curRenderTarget;  // the target drawn into; &bRenderTargetList for the screen
  int flipRed, flipGreen, flipBlue, flipAlpha;  // the colour of the last flip
};

/// The one display record.
struct _TBDisplayInfo : _TBCommonDisplayInfo {
  int stencilDepth;               // stays 0
  float xAspect, yAspect;         // 0.5 and 0.5 x yRes / xRes
  _EBDPixelFormat pixelFormat;    // 565 in anti-aliased modes, else RGBA6
  void* frameBuffer1;             // the external frame buffers (YUV 4:2:2)
  void* frameBuffer2;             // NULL without double buffering
  void* frameCurrentBuffer;       // the one the next flip copies into
  void* fifoQueue;                // the 256 KB graphics FIFO
  int firstFrame;                 // 1 while the TV output is blanked; the next flip unblanks it
  GXRenderModeObj rmode;          // the chosen render mode
  GXFifoObj* fifo;                // what GXInit returned
};

extern _TBDisplayInfo bDisplayInfo;
/// Flips since bInitDisplay; the busy stamp of vertex buffers, textures and render targets.
extern u32 bFlipCount;
/// The time of the last flip.
extern unsigned long long bFrameStartTime;
/// The ticks between the last two flips; the kernel update's rumble step and the frame-time graph read it.
extern unsigned long long bLastFrameDuration;
/// How long the last flip waited for the graphics processor and for the retrace.
extern unsigned long long bRenderDuration;
extern unsigned long long bIdleDuration;
/// Frames per second of the mean flip interval of the last batch of 30 flips.
extern _TBStopwatch bFpsStopwatch;
extern float bFPS;
/// VIGetDTVStatus() at initialisation.
extern u32 bProgressiveModeAvailable;
/// The draw-sync token counter (2 after every reset: the next user's first token).
extern u16 bDrawSyncID;
/// Vertical retraces counted by the post-retrace callback.
extern volatile u32 bVsyncCount;
/// When non-zero at initialisation, the locked cache is switched on and published in bLockedCache.
extern int bEnableLockedCache;
/// The locked cache: a scratch block for fast CPU work (LC_BASE_SIZE bytes), NULL when off.
extern void* bLockedCache;
/// The hang check's frame counter and threshold.
extern u32 bFrameCount;
extern u32 bFrameMissThreshold;

// --- Module life (called by the kernel) ---------------------------------------------------------------

/// Starts the video interface, the graphics FIFO and processor, the view, textures and effects; 0 when
/// the FIFO cannot be allocated (logged) or the texture module fails to start.
int bInitDisplay();
/// Releases what bInitDisplay took: graphs, locked cache, textures, vertex and index buffers, FIFO.
void bShutdownDisplay();
/// The platform-independent halves: the FPS stopwatch, graphs and render statistics; always 1.
int bInitCommonDisplay();
void bShutdownCommonDisplay();

// --- Opening and closing ---------------------------------------------------------------------------------

/// Chooses the render mode, allocates the frame buffers and starts the display; 1 when opened, 0 when
/// it was already open or the frame buffers could not be allocated (logged; nothing is left open).
/// bpp and zDepth are requests only: bdGetDisplayInfo reports what was chosen.
int bdOpenDisplay(int xRes, int yRes, int bpp, int zDepth, unsigned int flags);
/// Closes an open display (frame buffers and fonts freed); logs when it is not open.
int bdCloseDisplay();
/// Copies the four values; each pointer may be NULL.
void bdGetDisplayInfo(int* xRes, int* yRes, int* bpp, int* zDepth);
/// Size and depths of target; NULL: the current render target when it has a size, else the display.
void bdGetRenderTargetInfo(_TBRenderTarget* target, int* width, int* height, int* rgbDepth, int* zDepth);
/// 50 unless the TV format is NTSC, then 60.
int bGetDisplayFrequency();
/// The render-mode choice of bdOpenDisplay: fills bDisplayInfo.rmode, xRes, yRes, bpp, zDepth, flags.
void bChooseDisplay(int xRes, int yRes, int bpp, int zDepth, unsigned int flags);
/// Starts the display with the chosen mode; 0 when the frame buffers cannot be allocated (logged).
int bStartDisplay(GXRenderModeObj* mode);
/// Clears started; 1 when it was set.
int bStopDisplay();
/// Sets the vertex attribute formats of GX_VTXFMT0, GX_VTXFMT1 and GX_VTXFMT7.
void bSetupVtxAttrFmts();

// --- Per frame -------------------------------------------------------------------------------------------

/// Sets inScene and returns 1 when the display is started, else 0.
int bdBeginScene();
/// Clears inScene and draws the performance monitor, the console window and the debug graphs.
void bdEndScene();
/// Ends the frame with the next copy's clear colour (alpha 0..127); flags bit 0 runs the kernel update
/// (in the flip and again in the platform flip). Nothing when the display is not started.
void bdFlip(int red, int green, int blue, int alpha, int flags);
/// The platform flip: waits for the graphics processor and the retrace, copies the EFB to the
/// external frame buffer and swaps.
void bFlip(int red, int green, int blue, int alpha, int flags);
/// Clears the whole frame (BDCLEARFLAG_* flags); stencil is not used.
void bdClear(int r, int g, int b, int a, float z, int stencil, unsigned int flags);
/// Clears a rectangle (y measured from the bottom of the screen) by drawing a quad.
void bClear(int r, int g, int b, int alpha, float z, int stencil, unsigned int flags, int x, int y, int w, int h);

// --- Adjustments -----------------------------------------------------------------------------------------

/// Moves the picture on the TV; waits two retraces when waitForCompletion is non-zero.
void bdSetScreenOffset(int x, int y, int waitForCompletion);
/// The EFB pixel format with the given z compression.
void bSetZBuffer(_EBDZDepthFormat mode);
/// bDrawSyncID = 1, GXSetDrawSync(1), bDrawSyncID = 2.
void bResetDrawSyncs();
/// Waits for the flip's draw sync, aborting the frame after bFrameMissThreshold missed frames.
void bHangCheck();
/// Logs what the graphics processor seems to be stuck on.
void bDiagnoseHang();
/// Switches the graphics processor's hang metric on or off.
void bSetGPHangMetric(int enable);

/// Whether the picture is blanked until the next flip (a reset also blanks it).
int bDisplayFirstFrame();
void bDisplaySetFirstFrame(int set);

#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bDisplay/primitive.h"
#include "bDisplay/displayActor.h"
