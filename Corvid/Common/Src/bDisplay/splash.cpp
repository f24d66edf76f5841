// Splash screens: the loader and deleter entries (a splash is a texture) and the screen rectangle.
#include "bDisplay/splash.h"

#include "bDisplay/display.h"
#include "bKernel/debug.h"

// A splash is handled as a plain texture, so loading and deleting go straight to the texture
// functions and the CRC passes through unchanged. Drawing turns a screen position into a rectangle
// measured from the middle of the screen with y upwards, then lays the texture over it as a
// four-corner strip. The render states and the projection are pushed and popped around the draw,
// while the identity object matrix stays set.
unsigned int bdFixSplashCRC(unsigned int crc) { return crc; }

_TBResourceInfo* bLoadSplashByCRC(_TBPackageIndex* index, unsigned int crc) {
  bkPrintf("bLoadSplashByCRC -> %d\n", (int)crc);
  return bLoadTextureByCRC(index, crc);
}

void bDeleteSplash(_TBResourceInfo* splash) { bDeleteTexture(splash); }

// An xPos of -1 centres the splash, and yPos is then ignored. Other positions count from the upper
// left corner: with xResHalf 320, an xPos of 100 gives left -220.
void bSplashRect(const _TBSplash* splash, int xPos, int yPos, int* left, int* top, int* right, int* bottom) {
  if (xPos == -1) {
    *left = -(splash->xDim / 2);
    *top = splash->yDim / 2;
  } else {
    *left = xPos - bDisplayInfo.xResHalf;
    *top = bDisplayInfo.yResHalf - yPos;
  }
  *right = *left + splash->xDim;
  *bottom = *top - splash->yDim;
}

void bdDrawSplash(_TBSplash* splash, int xPos, int yPos, int flags) {
  (void)flags;
  if (!splash) return;
  // Remembers whether the scene was begun here, so that a scene the caller has open is not ended
  // below.
  bool ownScene = false;
  if (!bDisplayInfo.inScene) {
    if (!bdBeginScene()) return;
    ownScene = true;
  }
  int left, top, right, bottom;
  bSplashRect(splash, xPos, yPos, &left, &top, &right, &bottom);

  bdPushRenderState(BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  bdSetIdentityObjectMatrix();
  _TBPrimVertex v[4] = {};
  const float xs[4] = {(float)left, (float)left, (float)right, (float)right};
  const float ys[4] = {(float)top, (float)bottom, (float)top, (float)bottom};
  const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    v[i].x = xs[i];
    v[i].y = ys[i];
    v[i].z = 1.0f;
    v[i].rgba[0] = v[i].rgba[1] = v[i].rgba[2] = v[i].rgba[3] = 127;
    v[i].u = us[i];
    v[i].v = vs[i];
  }
  bdPushRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdPushRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdPushRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  bdSetTexture(0, (_TBTexture*)splash);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, v, 4);
  bdPopProjectionMode();
  bdPopRenderState(BDRENDERSTATE_ZTEST);
  bdPopRenderState(BDRENDERSTATE_LIGHTING);
  bdPopRenderState(BDRENDERSTATE_BACKFACECULL);
  bdPopRenderState(BDRENDERSTATE_TEXTUREWRAP);
  if (ownScene) bdEndScene();
}
