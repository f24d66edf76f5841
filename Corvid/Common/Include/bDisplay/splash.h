// Splash screens: "SPLA" resources, 2D pictures drawn flat on the screen outside the 3D view. On this
// platform a splash has exactly the layout of a texture ("TEXR", texture.h) under the splash type
// tag, and every splash pointer is a texture pointer: it is loaded, bound and deleted as one.
#pragma once
#include "bDisplay/texture.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"

/// The common head of a splash: the head of a texture.
struct _TBSplash {
  _TBResourceInfo resInfo;
  s32 xDim;  // width in pixels
  s32 yDim;  // height in pixels
};

/// The CRC under which this platform stores the splash of a name CRC: the same CRC.
unsigned int bdFixSplashCRC(unsigned int crc);
/// The load function of EBRESTYPE_SPLASH: the splash loaded as a texture; NULL when it is missing or
/// malformed (logged).
_TBResourceInfo* bLoadSplashByCRC(_TBPackageIndex* index, unsigned int crc);
/// The delete function: the splash deleted as a texture.
void bDeleteSplash(_TBResourceInfo* splash);
static inline void bDeleteSplash(_TBSplash* splash) { bDeleteSplash(&splash->resInfo); }

/// The rectangle a splash is drawn in, in the orthographic coordinates (origin at the screen centre,
/// y up): xPos -1 centres it on both axes, else (xPos, yPos) is the screen pixel of its top-left
/// corner (x right, y down).
void bSplashRect(const _TBSplash* splash, int xPos, int yPos, int* left, int* top, int* right, int* bottom);
/// Draws the splash at its own size (see bSplashRect), inside a scene of its own when none is open;
/// flags has no effect on this platform. Nothing when no scene can be begun.
void bdDrawSplash(_TBSplash* splash, int xPos, int yPos, int flags);
