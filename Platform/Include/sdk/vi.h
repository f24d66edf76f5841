// Video interface: video modes, the external frame buffer, retraces, black, 50/60 Hz.
#pragma once
#include "sdk/gxstruct.h"
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VI_NTSC 0
#define VI_PAL 1
#define VI_MPAL 2
#define VI_DEBUG 3
#define VI_DEBUG_PAL 4
#define VI_EURGB60 5

#define VI_TVMODE(fmt, interlace) (((fmt) << 2) + (interlace))
#define VI_INTERLACE 0
#define VI_NON_INTERLACE 1
#define VI_PROGRESSIVE 2
#define VI_TVMODE_NTSC_INT VI_TVMODE(VI_NTSC, VI_INTERLACE)
#define VI_TVMODE_NTSC_DS VI_TVMODE(VI_NTSC, VI_NON_INTERLACE)
#define VI_TVMODE_NTSC_PROG VI_TVMODE(VI_NTSC, VI_PROGRESSIVE)
#define VI_TVMODE_PAL_INT VI_TVMODE(VI_PAL, VI_INTERLACE)
#define VI_TVMODE_PAL_DS VI_TVMODE(VI_PAL, VI_NON_INTERLACE)
#define VI_TVMODE_MPAL_INT VI_TVMODE(VI_MPAL, VI_INTERLACE)
#define VI_TVMODE_EURGB60_INT VI_TVMODE(VI_EURGB60, VI_INTERLACE)
#define VI_TVMODE_EURGB60_PROG VI_TVMODE(VI_EURGB60, VI_PROGRESSIVE)

#define VI_XFBMODE_SF 0
#define VI_XFBMODE_DF 1

typedef enum { VI_FIELD_ABOVE = 1, VI_FIELD_BELOW = 0 } VIField;

typedef void (*VIRetraceCallback)(u32 retraceCount);

/// Starts the video interface: PAL at 50 Hz, the picture black, no frame buffer.
void VIInit(void);
/// Takes the television mode and the frame buffer's size from a render mode (shown from the next flush).
void VIConfigure(const GXRenderModeObj* rm);
/// Makes the frame buffer and black setting given since the last flush the ones shown.
void VIFlush(void);
/// Waits for the next vertical retrace (virtual clock headless, real time windowed) and runs the
/// retrace callbacks once per retrace passed.
void VIWaitForRetrace(void);
void VISetNextFrameBuffer(void* fb);
void* VIGetNextFrameBuffer(void);
void* VIGetCurrentFrameBuffer(void);
void VISetBlack(BOOL black);
u32 VIGetRetraceCount(void);
/// The field the next retrace shows: VI_FIELD_ABOVE or VI_FIELD_BELOW (always above when not interlaced).
u32 VIGetNextField(void);
u32 VIGetCurrentLine(void);
/// VI_NTSC, VI_PAL, VI_MPAL or VI_EURGB60, as the last configured mode (VI_PAL before any).
u32 VIGetTvFormat(void);
/// Non-zero when a digital AV cable is connected (progressive scan possible).
u32 VIGetDTVStatus(void);
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);

// Host controls.
void PLVISetTvFormat(u32 format);  // the console's television standard, reported until a mode is configured
void PLVISetDTVStatus(u32 connected);
/// 1 once the window was asked to close (windowed runs): its close button, or the window system
/// ending the program's session. The host then ends the run (PLHostQuitRequested).
int PLVIWindowCloseRequested(void);
/// Shows an RGB frame in the window (windowed runs only; does nothing headless).
void PLVIWindowPresent(const u8* rgb, int width, int height);
/// Handles the window's pending events.
void PLVIWindowPump(void);
/// Converts a YUV 4:2:2 frame as the external frame buffer holds it (Y0 U Y1 V per two pixels, rows
/// `stride` bytes apart) into 8-bit RGB rows of `width` pixels; a null frame is black.
void PLVIConvertToRGB(const u8* yuv, size_t stride, int width, int height, u8* rgb);

#ifdef __cplusplus
}
#endif
