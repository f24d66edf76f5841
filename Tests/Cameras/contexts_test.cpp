// Display contexts (flip colour, fog and viewport over time, applied to the display) and lighting
// contexts (lights switched with the current context, the ambient colour over time).
#include <gtest/gtest.h>

#include "cameras_support.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightingContext.h"

namespace {

// Steps display and lighting contexts through time by hand and checks their own fields as well as
// what reaches the display and the light library. A setter starts a change, fUpdate moves it on,
// and fSetupDisplay or fActivate carries the result to the library. The display tests share one
// context, made once the engine is up and released before it goes down. The lighting tests make
// their own contexts and release them before they end, since the global lists and the
// current-context pointers are checked for leftovers.
class DisplayContexts : public cameratest::Engine {
 protected:
  // The base runs first because it registers the classes that feCreateClass finds by name and
  // creates feSystem. A fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override {
    Engine::SetUp();
    context = static_cast<CFDisplayContext*>(feCreateClass("CFDisplayContext"));
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override {
    // The pointer is null when SetUp failed or when a test has already released the context
    // itself. The release comes before Engine::TearDown, which deletes feSystem and shuts the
    // kernel down.
    if (context) context->Release();
    Engine::TearDown();
  }
  CFDisplayContext* context = nullptr;
};

TEST_F(DisplayContexts, StartsWithGreyFogBlackFlipAndTheFullScreen) {
  EXPECT_EQ(context->fogNearDist, 10.0f);
  EXPECT_EQ(context->fogFarDist, 10000.0f);
  EXPECT_EQ(context->rFog, 127);
  EXPECT_EQ(context->aFlip, 127);
  EXPECT_EQ(context->rFlip, 0);
  EXPECT_EQ(context->viewportW, 640);
  EXPECT_EQ(context->viewportH, 512);
  EXPECT_EQ(context->flags.allFlags, 0u);
}

TEST_F(DisplayContexts, LinearChangeIsHalfwayAtHalfTimeAndDoneAtTheEnd) {
  context->SetFlipColour(127, 64, 10, 0, EFCHANGETYPE_LINEAR, 60.0f);
  // Starting a timed change leaves the present colour alone until the first update.
  EXPECT_EQ(context->rFlip, 0);
  context->fUpdate(30.0f);
  // Truncated, not rounded: 127 x 0.5 reads 63.
  EXPECT_EQ(context->rFlip, 63);
  EXPECT_EQ(context->gFlip, 32);
  EXPECT_EQ(context->bFlip, 5);
  // Alpha runs downwards, from 127 to 0: halfway is 63.5, which also truncates to 63.
  EXPECT_EQ(context->aFlip, 63);
  EXPECT_EQ(context->flipChangeType, EFCHANGETYPE_LINEAR);
  context->fUpdate(30.0f);
  EXPECT_EQ(context->rFlip, 127);
  EXPECT_EQ(context->aFlip, 0);
  // Reaching the full 60 ends the change, so the type falls back to none and later updates have
  // nothing to move.
  EXPECT_EQ(context->flipChangeType, EFCHANGETYPE_NONE);
}

TEST_F(DisplayContexts, FogAndViewportChangeOverTime) {
  context->SetFogColour(27, 0, 127, EFCHANGETYPE_EASEOUT, 20.0f);
  context->SetFogDistance(100.0f, 200.0f, EFCHANGETYPE_LINEAR, 10.0f);
  context->SetViewport(100, 50, 200, 100, EFCHANGETYPE_LINEAR, 4.0f);
  // One update advances three independent changes by different shares: a tenth of the distance
  // change, a quarter of the viewport change and a twentieth of the colour change.
  context->fUpdate(1.0f);
  EXPECT_FLOAT_EQ(context->fogNearDist, 10.0f + 90.0f * 0.1f);
  EXPECT_EQ(context->viewportX, 25);
  // The width goes from 640 to 200, a drop of 440, and a quarter of that is 110.
  EXPECT_EQ(context->viewportW, 640 - 110);
  // The total is now 11, past the durations of 10 and 4. Those two changes land exactly on their
  // targets without overshooting, while the colour change of 20 is still running.
  context->fUpdate(10.0f);
  EXPECT_EQ(context->fogFarDist, 200.0f);
  EXPECT_EQ(context->viewportX, 100);
  EXPECT_EQ(context->viewportH, 100);
  EXPECT_EQ(context->viewportChangeType, EFCHANGETYPE_NONE);
  EXPECT_EQ(context->fogColourChangeType, EFCHANGETYPE_EASEOUT);
  // This brings the total to 20, exactly the length of the colour change, so an eased change also
  // ends on its target values.
  context->fUpdate(9.0f);
  EXPECT_EQ(context->rFog, 27);
  EXPECT_EQ(context->bFog, 127);
}

TEST_F(DisplayContexts, NoneDoesNothingAndInstantOrNoTimeSetsAtOnce) {
  context->SetFogColour(1, 2, 3, EFCHANGETYPE_NONE, 10.0f);
  // The type decides before the time does: with NONE the call is dropped even though a duration of
  // 10 is given.
  EXPECT_EQ(context->rFog, 127);
  context->SetFogColour(1, 2, 3, EFCHANGETYPE_LINEAR, 0.0f);
  EXPECT_EQ(context->rFog, 1);
  EXPECT_EQ(context->bFog, 3);
  EXPECT_EQ(context->fogColourChangeType, EFCHANGETYPE_NONE);
  context->SetViewport(5, 6, 7, 8, EFCHANGETYPE_INSTANT, 30.0f);
  // INSTANT ignores the duration of 30, so no update is needed.
  EXPECT_EQ(context->viewportX, 5);
  EXPECT_EQ(context->viewportH, 8);
}

TEST_F(DisplayContexts, FullScreenViewportFollowsTheResolution) {
  context->SetViewport(0, 0, -1, -1, EFCHANGETYPE_INSTANT, 0.0f);
  feSystem->xRes = 320;
  feSystem->yRes = 240;
  // The -1 sizes are worked out from feSystem again on update, so a resolution changed after
  // SetViewport is still picked up.
  context->fUpdate(1.0f);
  EXPECT_EQ(context->viewportW, 320);
  EXPECT_EQ(context->viewportH, 240);
}

TEST_F(DisplayContexts, SetupDisplayAppliesViewportAndFog) {
  context->flags.allFlags = FDISPLAYCONTEXTFLAG_VIEWPORT | FDISPLAYCONTEXTFLAG_FOG;
  context->SetViewport(10, 20, 300, 200, EFCHANGETYPE_INSTANT, 0.0f);
  context->SetFogDistance(50.0f, 500.0f, EFCHANGETYPE_INSTANT, 0.0f);
  context->fSetupDisplay();
  EXPECT_EQ(feCurrentDisplayContext, context);
  EXPECT_EQ(bViewInfo.width, 300.0f);
  EXPECT_EQ(bViewInfo.height, 200.0f);
  EXPECT_EQ(bViewInfo.xTopLeft, 10.0f);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_DISTANCEFOG, nullptr), 1u);
  // Without the fog flag the fog is switched off.
  context->flags.allFlags = 0;
  context->fSetupDisplay();
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_DISTANCEFOG, nullptr), 0u);
  // Releasing the current context must also clear the global pointer, or it would be left pointing
  // at a deleted object. The member is then set to null so that TearDown does not release it a
  // second time.
  context->Release();
  context = nullptr;
  EXPECT_EQ(feCurrentDisplayContext, nullptr);
}

// The colour and depth at the middle of the frame, read back from the embedded frame buffer.
static u32 CentrePixel() {
  // Waits for the graphics processor to finish, so the peek does not read a half-drawn frame.
  GXDrawDone();
  u32 c = 0;
  GXPeekARGB(320, 256, &c);
  // Drops the alpha byte, so pixels are compared by red, green and blue alone.
  return c & 0xFFFFFFu;
}
static u32 CentreDepth() {
  u32 z = 0;
  GXPeekZ(320, 256, &z);
  return z;
}

TEST_F(DisplayContexts, SeeThroughFlipColourIsLaidOverThePictureAndKeepsTheDepth) {
  // What the two colours look like on their own.
  bdClear(0, 0, 127, 127, 1.0f, 0, BDCLEARFLAG_COLOUR);
  // Later checks compare against colours read back here, so they do not depend on how the frame
  // buffer stores a component of 127.
  const u32 blue = CentrePixel();
  bdClear(0, 127, 0, 127, 1.0f, 0, BDCLEARFLAG_COLOUR);
  const u32 green = CentrePixel();
  // A picture to lay the flip colour over: red, depth cleared to half.
  bdClear(127, 0, 0, 127, 0.5f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  const u32 red = CentrePixel();
  // A depth of one half differs from the 1.0 of a cleared buffer, so a depth clear or write during
  // the flip would show.
  const u32 depthBefore = CentreDepth();
  const unsigned int blendBefore = bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr);
  const unsigned int zWriteBefore = bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr);
  context->flags.allFlags = FDISPLAYCONTEXTFLAG_FLIP | FDISPLAYCONTEXTFLAG_CLEARALPHAISTRANSPARENCY;
  // Alpha 64 out of 127 is about half, so both the old red and the new blue must survive in part.
  context->SetFlipColour(0, 0, 127, 64, EFCHANGETYPE_INSTANT, 0.0f);
  context->fSetupDisplay();
  // Some of each: the red picture dimmed, the blue laid over it.
  const u32 blended = CentrePixel();
  EXPECT_GT(blended & 0xFF, 0u) << std::hex << blended;
  EXPECT_LT(blended & 0xFF, blue & 0xFF) << std::hex << blended;
  EXPECT_GT((blended >> 16) & 0xFF, 0u) << std::hex << blended;
  EXPECT_LT((blended >> 16) & 0xFF, (red >> 16) & 0xFF) << std::hex << blended;
  EXPECT_EQ(CentreDepth(), depthBefore);
  // The render states pushed for the quad are back as they were.
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr), blendBefore);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr), zWriteBefore);
  // Alpha 127 clears to the colour instead.
  context->SetFlipColour(0, 127, 0, 127, EFCHANGETYPE_INSTANT, 0.0f);
  context->fSetupDisplay();
  EXPECT_EQ(CentrePixel(), green);
}

// --- Lighting ---

class Lighting : public cameratest::Engine {
 protected:
  CFLightingContext* New() { return static_cast<CFLightingContext*>(feCreateClass("CFLightingContext")); }
  static int InList(CFLightsource& head, CFLightsource* light) {
    // The list is circular and the head is a sentinel inside the context: the walk ends on coming
    // back to it, and an empty list is a head linked to itself.
    for (CFLightsource* l = head.contextNext; l != &head; l = l->contextNext)
      if (l == light) return 1;
    return 0;
  }
  /// Lights in the library's two lists.
  static int CountLights() {
    int n = 0;
    // A light is in one list or the other depending on whether it is on, so both are walked to
    // find any left behind.
    for (_TBLightsource* head : {&bActiveLights, &bInactiveLights})
      for (_TBLightsource* l = head->next; l != head; l = l->next) ++n;
    return n;
  }
};

TEST_F(Lighting, LightsGoOnInTheLibraryOnlyWhileTheContextIsCurrent) {
  CFLightingContext* a = New();
  EXPECT_EQ(a->ambient[0], 100.0f);
  CFLightsource* on = a->AddLight(nullptr, FLIGHTFLAG_ENABLED, 0);
  CFLightsource* later = a->AddLight(nullptr, FLIGHTFLAG_ENABLED, 1);
  EXPECT_TRUE(InList(a->activeList, on));
  EXPECT_TRUE(InList(a->inactiveList, later));
  // The last argument wins over FLIGHTFLAG_ENABLED: passing 1 puts the light in the inactive list
  // and clears its enabled flag.
  EXPECT_EQ(later->lightFlags.enabled, 0u);
  EXPECT_EQ(bNoofActiveLights, 0);
  a->Enable(later, 1);
  EXPECT_TRUE(InList(a->activeList, later));
  // Enabling moves the light between the context's own lists; the library is not told while the
  // context is not current.
  EXPECT_EQ(bNoofActiveLights, 0);
  a->fActivate();
  EXPECT_EQ(fCurrentLightingContext, a);
  EXPECT_EQ(bNoofActiveLights, 2);
  EXPECT_EQ(bAmbientLight[0], 100);
  // Again: the ambient is sent again, the lights are not switched twice.
  bAmbientLight[0] = 0;
  a->fActivate();
  EXPECT_EQ(bAmbientLight[0], 100);
  EXPECT_EQ(bNoofActiveLights, 2);
  // Now that the context is current, Enable goes straight through to the library and the count
  // drops from 2 to 1.
  a->Enable(on, 0);
  EXPECT_EQ(bNoofActiveLights, 1);
  a->DisableAllLights();
  EXPECT_EQ(bNoofActiveLights, 0);
  EXPECT_EQ(a->activeList.contextNext, &a->activeList);
  a->Release();
  EXPECT_EQ(fCurrentLightingContext, nullptr);
  // With no light active, this shows that releasing the context also took its lights out of the
  // library's inactive list.
  EXPECT_EQ(CountLights() - bNoofActiveLights, 0);
}

TEST_F(Lighting, ActivatingAnotherContextSwitchesTheLightsOver) {
  CFLightingContext* a = New();
  CFLightingContext* b = New();
  CFLightsource* la = a->AddLight(nullptr, FLIGHTFLAG_ENABLED, 0);
  CFLightsource* lb = b->AddLight(nullptr, FLIGHTFLAG_ENABLED | FLIGHTFLAG_SPECULAR, 0);
  EXPECT_EQ(lb->flags & BLIGHTFLAG_SPECULAR, (unsigned)BLIGHTFLAG_SPECULAR);
  a->fActivate();
  EXPECT_EQ(la->flags & BLIGHTFLAG_ON, (u32)BLIGHTFLAG_ON);
  b->fActivate();
  EXPECT_EQ(la->flags & BLIGHTFLAG_ON, 0u);
  EXPECT_EQ(lb->flags & BLIGHTFLAG_ON, (u32)BLIGHTFLAG_ON);
  // Losing focus turns the lights off in the library but leaves them in the context's active list,
  // so the context still knows which ones to switch on next time.
  EXPECT_EQ(a->hasFocus, 0);
  EXPECT_TRUE(InList(a->activeList, la));
  // A light that someone else holds outlives its context, out of every list.
  la->AddRef();
  a->Release();
  // Of the two references, the context's is gone and the one added by the test remains.
  EXPECT_EQ(la->refCount, 1u);
  // A light linked to itself is in no context list.
  EXPECT_EQ(la->contextNext, la);
  la->Release();
  b->Release();
  EXPECT_EQ(CountLights(), 0);
}

TEST_F(Lighting, LibraryLimitKeepsExtraLightsOff) {
  CFLightingContext* a = New();
  CFLightsource* lights[BMAXACTIVELIGHTS + 1];
  for (CFLightsource*& l : lights) l = a->AddLight(nullptr, FLIGHTFLAG_ENABLED, 0);
  a->fActivate();
  EXPECT_EQ(bNoofActiveLights, BMAXACTIVELIGHTS);
  int inContext = 0;
  for (CFLightsource* l = a->activeList.contextNext; l != &a->activeList; l = l->contextNext) ++inContext;
  // The light over the limit stays in the context's active list even though the library has no
  // room to switch it on.
  EXPECT_EQ(inContext, BMAXACTIVELIGHTS + 1);
  a->Release();
}

TEST_F(Lighting, AmbientChangesOverTimeAndReachesTheLibraryOnActivation) {
  CFLightingContext* a = New();
  a->fActivate();
  a->SetAmbientColour(0, 50, 120, EFCHANGETYPE_LINEAR, 10.0f);
  a->fUpdate(5.0f);
  // Half of the way from 100 to 0 is 50, and from 100 to 50 is 75. The ambient is held as floats,
  // so nothing is truncated here.
  EXPECT_FLOAT_EQ(a->ambient[0], 50.0f);
  EXPECT_FLOAT_EQ(a->ambient[1], 75.0f);
  // fUpdate changes the context alone; the library keeps the old ambient until the next fActivate,
  // even for the current context.
  EXPECT_EQ(bAmbientLight[0], 100);
  a->fActivate();
  EXPECT_EQ(bAmbientLight[0], 50);
  a->fUpdate(5.0f);
  EXPECT_EQ(a->ambient[2], 120.0f);
  EXPECT_EQ(a->ambientChangeType, EFCHANGETYPE_NONE);
  a->SetAmbientColour(1, 2, 3, EFCHANGETYPE_INSTANT, 0.0f);
  EXPECT_EQ(a->ambient[0], 1.0f);
  EXPECT_EQ(bAmbientLight[0], 50);
  // No time: the change finishes at the first update that moves time on.
  a->SetAmbientColour(9, 9, 9, EFCHANGETYPE_EASEIN, 0.0f);
  // A step of zero does not finish the change, unlike the display context, where a duration of
  // zero sets the value within the setter.
  a->fUpdate(0.0f);
  EXPECT_EQ(a->ambient[0], 1.0f);
  a->fUpdate(1.0f);
  EXPECT_EQ(a->ambient[0], 9.0f);
  a->Release();
}

}  // namespace
