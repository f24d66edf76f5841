// The display: open, flip and scenes (minimal until the display back-end is built: the flip clears
// the external frame buffer to the flip colour).
#pragma once
#include "bKernel/bTypes.h"

extern u32 bFlipCount;

int bInitDisplay();
void bShutdownDisplay();
/// Opens the display; 0 when it was already open or its frame buffers could not be had.
int bdOpenDisplay(int xRes, int yRes, int bpp, int zDepth, unsigned int flags);
void bdCloseDisplay();
/// Ends the frame; flags bit 0 runs the kernel update.
void bdFlip(int red, int green, int blue, int alpha, int flags);
void bdGetDisplayInfo(int* xRes, int* yRes, int* bpp, int* zDepth);
int bdBeginScene();
void bdEndScene();
void bdSetViewport(int x, int y, int width, int height);
void bdSetViewClipPlanes(float nearPlane, float farPlane);
void bdEnableConsoleWindow(int enable);
void bStopVideo();
