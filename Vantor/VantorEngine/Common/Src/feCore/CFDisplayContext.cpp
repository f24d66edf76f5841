// Display contexts: timed changes of fog, flip colour and viewport, and applying them to the display.
#include "feCore/CFDisplayContext.h"

#include "bDisplay/display.h"
#include "bMaths/mathsTypes.h"
#include "feCore/CFSystem.h"

// Keeps the current fog, flip colour and viewport and moves them towards new settings over time.
// The setters either store a value at once or record a start, a target and a duration; fUpdate
// then advances the four changes independently through Advance. fSetupDisplay sends the resulting
// values to the display, with flags deciding which parts are applied. It does not advance time, so
// fUpdate has to run first for a timed change to show.
CFDisplayContext* feGlobalDisplayContext = nullptr;
CFDisplayContext* feCurrentDisplayContext = nullptr;

static const float DISPLAYCONTEXT_FOG_NEAR = 10.0f;
static const float DISPLAYCONTEXT_FOG_FAR = 10000.0f;
// Without fog the range is pushed out of sight as well as switched off.
static const float DISPLAYCONTEXT_NOFOG_NEAR = 1000000.0f;
static const float DISPLAYCONTEXT_NOFOG_FAR = 1100000.0f;

namespace {

// One timed change over n values: advances the elapsed time and moves the working values. Returns
// the change type left (NONE once the change is over).
EFChangeType Advance(EFChangeType type, float& elapsed, float changeTime, float timeStep, float* working,
                     const float* desired, const float* initial, int n) {
  // With no change running the working values stay untouched, so fUpdate can pass every group
  // through here unconditionally.
  if (type == EFCHANGETYPE_NONE) return type;
  elapsed += timeStep;
  // A duration of 0 or less counts as fully elapsed, which also avoids dividing by zero.
  const float f = fuGetChangeFactor(type, changeTime > 0.0f ? elapsed / changeTime : 1.0f);
  if (f >= 1.0f) {
    // The targets are copied rather than blended, so a finished change lands exactly on them
    // without rounding error.
    for (int i = 0; i < n; ++i) working[i] = desired[i];
    return EFCHANGETYPE_NONE;
  }
  // With a factor of 0.25, a change from 100 to 200 gives 200 * 0.25 + 100 * 0.75 = 125. Blending
  // starts from the stored initial value, not the last working one, so errors don't build up from
  // step to step.
  for (int i = 0; i < n; ++i) working[i] = desired[i] * f + initial[i] * (1.0f - f);
  return type;
}

// A change is set at once for INSTANT and for a timed type with no time to run.
bool Immediate(EFChangeType type, float changeTime) { return type == EFCHANGETYPE_INSTANT || changeTime <= 0.0f; }

}  // namespace

CFDisplayContext::CFDisplayContext(const char* classNameIn)
    : CFFactoryClass(classNameIn),
      fogNearDistDesired(DISPLAYCONTEXT_FOG_NEAR),
      fogFarDistDesired(DISPLAYCONTEXT_FOG_FAR),
      fogNearDistInitial(DISPLAYCONTEXT_FOG_NEAR),
      fogFarDistInitial(DISPLAYCONTEXT_FOG_FAR),
      fogDistChangeTime60ths(0.0f),
      fogDistTimeElapsed60ths(0.0f),
      fogDistChangeType(EFCHANGETYPE_NONE),
      rfFog(127.0f),
      gfFog(127.0f),
      bfFog(127.0f),
      rFogDesired(127), gFogDesired(127), bFogDesired(127),
      rFogInitial(127), gFogInitial(127), bFogInitial(127),
      fogColourChangeTime60ths(0.0f),
      fogColourTimeElapsed60ths(0.0f),
      fogColourChangeType(EFCHANGETYPE_NONE),
      rfFlip(0.0f),
      gfFlip(0.0f),
      bfFlip(0.0f),
      afFlip(127.0f),
      rFlipDesired(0), gFlipDesired(0), bFlipDesired(0), aFlipDesired(127),
      rFlipInitial(0), gFlipInitial(0), bFlipInitial(0), aFlipInitial(127),
      flipChangeTime60ths(0.0f),
      flipTimeElapsed60ths(0.0f),
      flipChangeType(EFCHANGETYPE_NONE),
      viewportXf(0.0f),
      viewportYf(0.0f),
      viewportWf(-1.0f),
      viewportHf(-1.0f),
      viewportXDesired(0), viewportYDesired(0), viewportWDesired(-1), viewportHDesired(-1),
      viewportXInitial(0), viewportYInitial(0), viewportWInitial(-1), viewportHInitial(-1),
      viewportChangeTime60ths(0.0f),
      viewportTimeElapsed60ths(0.0f),
      viewportChangeType(EFCHANGETYPE_NONE),
      rFlip(0), gFlip(0), bFlip(0), aFlip(127),
      rFog(127), gFog(127), bFog(127),
      fogNearDist(DISPLAYCONTEXT_FOG_NEAR),
      fogFarDist(DISPLAYCONTEXT_FOG_FAR),
      viewportX(0), viewportY(0), viewportW(0), viewportH(0) {
  // With every flag clear, fSetupDisplay sets no viewport, clears nothing and turns fog off until
  // the flags are set.
  flags.allFlags = 0;
  // No change is running yet, so the time step moves nothing. The call is there to turn the
  // viewport size of -1 into the screen size, or into 640 by 512 when there is no feSystem.
  CFDisplayContext::fUpdate(1.0f);
}

CFDisplayContext::CFDisplayContext(unsigned int, const char* classNameIn) : CFDisplayContext(classNameIn) {}

CFDisplayContext::~CFDisplayContext() {
  // Avoids leaving the current pointer aimed at a destroyed context.
  if (feCurrentDisplayContext == this) feCurrentDisplayContext = nullptr;
}

// --- Starting changes ---

void CFDisplayContext::SetFlipColour(int r, int g, int b, int a, EFChangeType changeType, float changeTime60ths) {
  // NONE is a request to do nothing: the colour stays and a change already under way carries on.
  if (changeType == EFCHANGETYPE_NONE) return;
  if (Immediate(changeType, changeTime60ths)) {
    // Setting a value at once also cancels a running change, which would otherwise overwrite it on
    // the next fUpdate.
    flipChangeType = EFCHANGETYPE_NONE;
    // Both the float and the integer copy are set, because fUpdate rebuilds the integer from the
    // float even when no change is running.
    rfFlip = (float)(rFlip = r);
    gfFlip = (float)(gFlip = g);
    bfFlip = (float)(bFlip = b);
    afFlip = (float)(aFlip = a);
    return;
  }
  flipChangeType = changeType;
  flipChangeTime60ths = changeTime60ths;
  flipTimeElapsed60ths = 0.0f;
  // A new change starts from the colour showing now, so interrupting one halfway causes no jump
  // back. The integer copy is used, so a working value of 63.5 restarts from 63.
  rFlipInitial = rFlip, gFlipInitial = gFlip, bFlipInitial = bFlip, aFlipInitial = aFlip;
  rFlipDesired = r, gFlipDesired = g, bFlipDesired = b, aFlipDesired = a;
}

void CFDisplayContext::SetFogColour(int r, int g, int b, EFChangeType changeType, float changeTime60ths) {
  if (changeType == EFCHANGETYPE_NONE) return;
  if (Immediate(changeType, changeTime60ths)) {
    fogColourChangeType = EFCHANGETYPE_NONE;
    rfFog = (float)(rFog = r);
    gfFog = (float)(gFog = g);
    bfFog = (float)(bFog = b);
    return;
  }
  fogColourChangeType = changeType;
  fogColourChangeTime60ths = changeTime60ths;
  fogColourTimeElapsed60ths = 0.0f;
  // As with the flip colour, the start is the present whole-number colour, whether or not another
  // change was still running.
  rFogInitial = rFog, gFogInitial = gFog, bFogInitial = bFog;
  rFogDesired = r, gFogDesired = g, bFogDesired = b;
}

void CFDisplayContext::SetFogDistance(float nearDist, float farDist, EFChangeType changeType, float changeTime60ths) {
  if (changeType == EFCHANGETYPE_NONE) return;
  if (Immediate(changeType, changeTime60ths)) {
    fogDistChangeType = EFCHANGETYPE_NONE;
    // Fog distances have no integer copy; these floats are both the working values of fUpdate and
    // what fSetupDisplay applies.
    fogNearDist = nearDist;
    fogFarDist = farDist;
    return;
  }
  fogDistChangeType = changeType;
  fogDistChangeTime60ths = changeTime60ths;
  fogDistTimeElapsed60ths = 0.0f;
  fogNearDistInitial = fogNearDist;
  fogFarDistInitial = fogFarDist;
  fogNearDistDesired = nearDist;
  fogFarDistDesired = farDist;
}

// A negative width or height stands for the full screen size in that direction.
void CFDisplayContext::SetViewport(int x, int y, int w, int h, EFChangeType changeType, float changeTime60ths) {
  if (changeType == EFCHANGETYPE_NONE) return;
  if (Immediate(changeType, changeTime60ths)) {
    viewportChangeType = EFCHANGETYPE_NONE;
    viewportXf = (float)(viewportX = x);
    viewportYf = (float)(viewportY = y);
    // The float keeps the negative size, so each later fUpdate works the size out afresh and
    // follows a change of resolution. The integer copy gets the real size now, for use before the
    // next update. Without feSystem it stays negative until fUpdate fills it in.
    viewportWf = (float)w;
    viewportHf = (float)h;
    viewportW = w < 0 && feSystem ? feSystem->xRes : w;
    viewportH = h < 0 && feSystem ? feSystem->yRes : h;
    return;
  }
  viewportChangeType = changeType;
  viewportChangeTime60ths = changeTime60ths;
  viewportTimeElapsed60ths = 0.0f;
  // The integer sizes are already resolved, so a change leaving a full-screen viewport starts from
  // real pixels, for instance 640, and not from -1.
  viewportXInitial = viewportX, viewportYInitial = viewportY, viewportWInitial = viewportW, viewportHInitial = viewportH;
  viewportXDesired = x, viewportYDesired = y, viewportWDesired = w, viewportHDesired = h;
}

// --- The update ---

void CFDisplayContext::fUpdate(float timeStep) {
  {
    // Each block gathers one group into arrays for Advance and writes the results back to the
    // members. The groups have separate timers and types, so fog can still be fading after the
    // viewport has arrived.
    float working[3] = {rfFog, gfFog, bfFog};
    const float desired[3] = {(float)rFogDesired, (float)gFogDesired, (float)bFogDesired};
    const float initial[3] = {(float)rFogInitial, (float)gFogInitial, (float)bFogInitial};
    fogColourChangeType = Advance(fogColourChangeType, fogColourTimeElapsed60ths, fogColourChangeTime60ths, timeStep,
                                  working, desired, initial, 3);
    rfFog = working[0], gfFog = working[1], bfFog = working[2];
    // The casts cut off the fraction, so 126.9 shows as 126. The fraction survives in the floats.
    rFog = (int)rfFog, gFog = (int)gfFog, bFog = (int)bfFog;
  }
  {
    float working[4] = {rfFlip, gfFlip, bfFlip, afFlip};
    const float desired[4] = {(float)rFlipDesired, (float)gFlipDesired, (float)bFlipDesired, (float)aFlipDesired};
    const float initial[4] = {(float)rFlipInitial, (float)gFlipInitial, (float)bFlipInitial, (float)aFlipInitial};
    flipChangeType =
        Advance(flipChangeType, flipTimeElapsed60ths, flipChangeTime60ths, timeStep, working, desired, initial, 4);
    rfFlip = working[0], gfFlip = working[1], bfFlip = working[2], afFlip = working[3];
    rFlip = (int)rfFlip, gFlip = (int)gfFlip, bFlip = (int)bfFlip, aFlip = (int)afFlip;
  }
  {
    float working[2] = {fogNearDist, fogFarDist};
    const float desired[2] = {fogNearDistDesired, fogFarDistDesired};
    const float initial[2] = {fogNearDistInitial, fogFarDistInitial};
    fogDistChangeType =
        Advance(fogDistChangeType, fogDistTimeElapsed60ths, fogDistChangeTime60ths, timeStep, working, desired, initial, 2);
    fogNearDist = working[0], fogFarDist = working[1];
  }
  {
    float working[4] = {viewportXf, viewportYf, viewportWf, viewportHf};
    const float desired[4] = {(float)viewportXDesired, (float)viewportYDesired, (float)viewportWDesired,
                              (float)viewportHDesired};
    const float initial[4] = {(float)viewportXInitial, (float)viewportYInitial, (float)viewportWInitial,
                              (float)viewportHInitial};
    viewportChangeType = Advance(viewportChangeType, viewportTimeElapsed60ths, viewportChangeTime60ths, timeStep,
                                 working, desired, initial, 4);
    viewportXf = working[0], viewportYf = working[1], viewportWf = working[2], viewportHf = working[3];
    viewportX = (int)viewportXf;
    viewportY = (int)viewportYf;
    const int xRes = feSystem ? feSystem->xRes : 640;
    const int yRes = feSystem ? feSystem->yRes : 512;
    // The size is resolved on every update, not just when it is set; a resolution change in
    // feSystem therefore shows here without a new SetViewport.
    viewportW = viewportWf < 0.0f ? xRes : (int)viewportWf;
    viewportH = viewportHf < 0.0f ? yRes : (int)viewportHf;
  }
}

// --- Applying ---

void CFDisplayContext::fSetupDisplay() {
  // Set before any display call, and cleared again by the destructor if this context is still the
  // current one.
  feCurrentDisplayContext = this;
  if (flags.viewport) bdSetViewport(viewportX, viewportY, viewportW, viewportH);
  if (flags.fog) {
    bdSetFogRange(fogNearDist, fogFarDist);
    bdSetFogColour(rFog, gFog, bFog);
    bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 1, 0);
  } else {
    // A range is sent even with fog off, replacing whatever a previously applied context left
    // behind.
    bdSetFogRange(DISPLAYCONTEXT_NOFOG_NEAR, DISPLAYCONTEXT_NOFOG_FAR);
    bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 0, 0);
  }
  if (flags.clearZ) bdClear(0, 0, 0, 0, 1.0f, 0, BDCLEARFLAG_Z);
  // Without the flip flag the colour buffer is left alone; the depth clear above has its own flag.
  if (!flags.flip) return;
  if (!flags.clearAlphaIsTransparency) {
    bdClear(rFlip, gFlip, bFlip, aFlip, 0.0f, 0, BDCLEARFLAG_COLOUR);
  } else if (aFlip > 126) {
    // An alpha of 127 or more counts as opaque here and is written as 127, so a plain clear does
    // the job. From 126 down the quad is drawn instead, letting the old picture show through.
    bdClear(rFlip, gFlip, bFlip, 127, 0.0f, 0, BDCLEARFLAG_COLOUR);
  } else {
    // A see-through flip colour is laid over the picture as a full-screen quad.
    bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
    // The corners are given straight in screen units around the centre, so no object transform may
    // be left in place.
    bdSetIdentityObjectMatrix();
    bdSetTexture(0, nullptr);
    // These three states are pushed and then popped in reverse order, which restores them. The
    // projection mode, object matrix and texture set above are not put back. Depth writes are off
    // so that the quad leaves the depth buffer as it was.
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
    bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    const int xRes = feSystem ? feSystem->xRes : 640;
    const int yRes = feSystem ? feSystem->yRes : 512;
    const float halfX = (float)(xRes / 2), halfY = (float)(yRes / 2);
    // Strip order: the two left corners, then the two right ones, so both triangles share the
    // diagonal. At 640 by 512 they run from (-320, -256) to (320, 256).
    const float corners[4][2] = {{-halfX, -halfY}, {-halfX, halfY}, {halfX, -halfY}, {halfX, halfY}};
    _TBPrimVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
      _TBPrimVertex& v = vertices[i];
      v.x = corners[i][0];
      v.y = corners[i][1];
      v.z = 0.0f;
      v.xn = v.yn = 0.0f;
      v.zn = 1.0f;
      // The bytes in the order the colour word has on the console: red, green, blue, alpha.
      v.rgba[0] = (u8)rFlip;
      v.rgba[1] = (u8)gFlip;
      v.rgba[2] = (u8)bFlip;
      v.rgba[3] = (u8)aFlip;
      v.u = v.v = 0.0f;
    }
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, vertices, 4);
    bdPopRenderState(BDRENDERSTATE_ZWRITE);
    bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
    bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  }
}
