// The boot screens' shared steps (see the header).
#include "UtilBootScreen.h"

#include "Game/CGlobalData.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFMode.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"

void UtilBootScreenModeSettings(CFMode* mode) {
  // The same three focus bits go in as both arguments, so input, update and render have to be
  // changed in the two together.
  mode->SetPollFlags(FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                         FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER),
                     FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                         FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER));
  mode->inputPriority = mode->updatePriority = -10;
  mode->renderPriority = 70;
  mode->inputBehaviour = mode->updateBehaviour = mode->renderBehaviour = EFMODEBEHAVIOUR_ALWAYS;
}

CFPackage* UtilBootScreenPushed(CFMode* mode, const char* packageName) {
  // Without a package handler the package is null, but the fade to black below still runs;
  // UtilBootScreenPackageState then reports the null package as failed.
  CFPackage* package = fePackageHandler ? fePackageHandler->SetPackagePriority(packageName, EFPACKAGEPRIORITY_NEEDED, mode, 0)
                                        : nullptr;
  if (package) {
    package->flags.perLanguage = 1;
    package->SetReservedBlockGroup(bkStringCRC("TransWorld", 0));
  }
  UtilBootScreenFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr);
  return package;
}

const char* UtilBootScreenCommandLineWorld() {
  // The same look-up as the start-up's world commands: every "world" value pushes a world, and
  // without one the variable's short name "w" names the default world. An empty value names none.
  const char* world = feFindVarVal("world", "w");
  // The pointer is tested before the first character, so a missing variable and an empty one both
  // come out as null and callers have a single case to check.
  return world && world[0] ? world : nullptr;
}

int UtilBootScreenPictureShown(CFMode* mode) {
  const char* world = UtilBootScreenCommandLineWorld();
  if (!world) return 1;
  bkPrintf("%s: the world '%.40s' named on the command line shows through, the picture is left out\n", mode->className,
           world);
  return 0;
}

int UtilBootScreenPackageState(const CFPackage* package) {
  // A package the disc does not have would keep the boot chain waiting for ever: it counts as failed.
  if (!package || package->flags.notFound) return 2;
  return package->state == EFPACKAGESTATE_LOADED ? 1 : 0;
}

CFTextureResource* UtilBootScreenTexture(CFMode* mode, const char* packageName, const char* textureName) {
  CFTextureResource* texture = new ("File", 0, 0x1001) CFTextureResource(bkStringLwrCRC(packageName, 0), textureName);
  if (!texture || !feResourceHandler) return nullptr;
  // The pointer that RegisterClient returns replaces the one passed in and is the one used from
  // here on; a client whose texturePtr is null is reported to the caller as no texture.
  texture = static_cast<CFTextureResource*>(feResourceHandler->RegisterClient(texture, mode, 0));
  return texture && texture->texturePtr ? texture : nullptr;
}

int UtilBootScreenPostPop(CFMode* mode, CFPackage* package) {
  // A null package is skipped, so a screen whose package was not found can still be popped and
  // still gets its answer about the boot chain.
  if (package && fePackageHandler) {
    package->flags.temporary = 1;
    fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, mode, 0);
  }
  return !g_globalData.m_xResetFlags.m_boResetInProgress;
}

// Integer division drops an odd pixel: a width of 853 gives 426. Both pointers are written without
// a null test, so the caller must pass two valid ones.
void UtilBootScreenHalfSize(int* w, int* h) {
  *w = (feSystem ? feSystem->xRes : 640) / 2;
  *h = (feSystem ? feSystem->yRes : 512) / 2;
}

void UtilBootScreenQuad(_TBPrimVertex* o_axVerts, float top, float bottom, int alpha) {
  int w, h;
  UtilBootScreenHalfSize(&w, &h);
  // The corners run top left, bottom left, top right, bottom right, the zigzag a triangle strip
  // needs; with xRes 640 they span x from -320 to 320.
  const float x[4] = {(float)-w, (float)-w, (float)w, (float)w};
  const float y[4] = {top, bottom, top, bottom};
  for (int i = 0; i < 4; ++i) {
    _TBPrimVertex& v = o_axVerts[i];
    v.x = x[i];
    v.y = y[i];
    v.z = 0.0f;
    v.xn = v.yn = 0.0f;
    v.zn = 1.0f;
    v.rgba[0] = v.rgba[1] = v.rgba[2] = 127;
    // The cast keeps the low eight bits, so alpha has to stay within 0 to 255; 256 would wrap
    // round to 0.
    v.rgba[3] = (unsigned char)alpha;
    // Vertices 0 and 1 form the left edge and odd indices the bottom one: i = 2 gives (1, 0), the
    // top right of the texture.
    v.u = i < 2 ? 0.0f : 1.0f;
    v.v = (i & 1) ? 1.0f : 0.0f;
  }
}

void UtilBootScreenDraw(const _TBPrimVertex* verts, _TBTexture* texture) {
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  // Five states are pushed here and popped below in reverse order; a state added to one list needs
  // its partner in the other, or it would stay in force for later drawing.
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdPushRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdPushRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, texture);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, const_cast<_TBPrimVertex*>(verts), 4);
  bdSetTexture(0, nullptr);
  bdPopRenderState(BDRENDERSTATE_ZTEST);
  bdPopRenderState(BDRENDERSTATE_ZWRITE);
  bdPopRenderState(BDRENDERSTATE_LIGHTING);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
}

void UtilBootScreenFade(EFadeType type, float seconds, TScreenFadeCallback callback, void* context) {
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(type, seconds, callback, context, 0, 0);
}
