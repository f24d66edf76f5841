// The animated splash: its storage, the grid fragments and the fade and slide-on effects.
#include "bActor/animSplash.h"

#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"

namespace {
const unsigned kStateAlphaBlend = 6;
const float kPi = 3.14159265358979f;
}  // namespace

// Both arrays share one heap block, attributes first and fragments straight after, so freeing
// attribs releases both. The old block goes before the new size is checked, so a return of 0
// leaves the splash empty, not as it was.
int CBAnimSplash::Alloc(int count, int fragmentCount) {
  if (attribs) bkHeapFree(attribs);
  attribs = nullptr;
  fragments = nullptr;
  noofAttribs = noofFragments = 0;
  if (count < 0 || fragmentCount < 0) return 0;
  // The sum is taken in 64 bits so that huge counts fail the limit below instead of wrapping round
  // to a small allocation.
  const unsigned long long bytes =
      (unsigned long long)count * sizeof(TBAnimSplashAttrib) + (unsigned long long)fragmentCount * sizeof(TBAnimSplashFragment);
  if (bytes == 0 || bytes > 0x7FFFFFFFull) return 0;
  u8* block = (u8*)bkHeapAlloc((unsigned)bytes, "File", 0, 0);
  if (!block) return 0;
  attribs = (TBAnimSplashAttrib*)block;
  fragments = (TBAnimSplashFragment*)(block + (size_t)count * sizeof(TBAnimSplashAttrib));
  noofAttribs = count;
  noofFragments = fragmentCount;
  return 1;
}

int CBAnimSplashFragGen_Grid::MakeFragments(CBAnimSplash* splash) {
  const int X = xRes, Y = yRes;
  if (X < 1 || Y < 1) return 0;
  const float fx = (float)X, fy = (float)Y;
  // Without column breaks a row is one fragment of X + 1 vertex pairs, each pair on row edges r
  // and r + 1. With X = 4 and Y = 3 that is 10 attributes a row, and row 2 starts at attribute 20.
  if (!xBreak) {
    const int perRow = (X + 1) * 2;
    if (!splash->Alloc(perRow * Y, Y)) return 0;
    for (int r = 0; r < Y; ++r) {
      splash->fragments[r].noofAttribs = perRow;
      splash->fragments[r].firstAttrib = r * perRow;
      TBAnimSplashAttrib* a = splash->attribs + r * perRow;
      for (int c = 0; c <= X; ++c) {
        a[2 * c].s = (float)c / fx;
        a[2 * c].t = (float)r / fy;
        a[2 * c + 1].s = (float)c / fx;
        a[2 * c + 1].t = (float)(r + 1) / fy;
      }
    }
    return 1;
  }
  // With breaks each cell owns its four corners, so neighbours can move apart. In a 4 by 3 grid,
  // row 1 column 2 is fragment 6 and starts at attribute 24.
  if (!splash->Alloc(4 * X * Y, X * Y)) return 0;
  for (int r = 0; r < Y; ++r)
    for (int c = 0; c < X; ++c) {
      const int f = r * X + c;
      splash->fragments[f].noofAttribs = 4;
      splash->fragments[f].firstAttrib = 4 * f;
      TBAnimSplashAttrib* a = splash->attribs + 4 * f;
      const float s[4] = {(float)c / fx, (float)c / fx, (float)(c + 1) / fx, (float)(c + 1) / fx};
      const float t[4] = {(float)r / fy, (float)(r + 1) / fy, (float)r / fy, (float)(r + 1) / fy};
      for (int k = 0; k < 4; ++k) {
        a[k].s = s[k];
        a[k].t = t[k];
      }
    }
  return 1;
}

// Exit pops under the same test, so the mode must not change between the two calls or the render
// state stack loses its balance.
void CBAnimSplashFX_Fade::Enter() {
  if (a != EBANIMSPLASHFXFADE_PASS) bdPushRenderState(kStateAlphaBlend, 1, 0);
}

void CBAnimSplashFX_Fade::Exit() {
  if (a != EBANIMSPLASHFXFADE_PASS) bdPopRenderState(kStateAlphaBlend);
}

void CBAnimSplashFX_Fade::Process(float t, CBAnimSplash* splash) {
  // For t = 0.5, SET writes 63, while CUR turns a value of 200 into 128 * 200 >> 8 = 100. At t = 1
  // a CUR channel is unchanged.
  const int k = (int)(t * 127.0f), m = (int)(t * 256.0f);
  const EBAnimSplashFXFade modes[4] = {r, g, b, a};
  for (int i = 0; i < splash->noofAttribs; ++i) {
    u8* channel[4] = {&splash->attribs[i].rd, &splash->attribs[i].gd, &splash->attribs[i].bd, &splash->attribs[i].ad};
    for (int c = 0; c < 4; ++c) {
      if (modes[c] == EBANIMSPLASHFXFADE_SET)
        *channel[c] = (u8)k;
      else if (modes[c] == EBANIMSPLASHFXFADE_CUR)
        *channel[c] = (u8)((m * *channel[c]) >> 8);
    }
  }
}

// Shifting the red bit by the channel number relies on the four mask bits being consecutive, in
// the order of modes.
u32 CBAnimSplashFX_Fade::SetAttribMask() {
  const EBAnimSplashFXFade modes[4] = {r, g, b, a};
  u32 mask = 0;
  for (int c = 0; c < 4; ++c)
    if (modes[c] == EBANIMSPLASHFXFADE_SET) mask |= BANIMSPLASHMASK_RED << c;
  return mask;
}

u32 CBAnimSplashFX_Fade::ModAttribMask() {
  const EBAnimSplashFXFade modes[4] = {r, g, b, a};
  u32 mask = 0;
  for (int c = 0; c < 4; ++c)
    if (modes[c] == EBANIMSPLASHFXFADE_CUR) mask |= BANIMSPLASHMASK_RED << c;
  return mask;
}

void CBAnimSplashFX_SlideOn::Process(float t, CBAnimSplash* splash) {
  // Spin and offsets shrink together and vanish at t = 1. At t = 0.5, d is 0.25, giving a spin of
  // 0.75 pi and offsets of length 0.375.
  const float d = (1.0f - t) * (1.0f - t);
  TBMatrix spin;
  bmVanillaMatZRotation(spin, 3.0f * kPi * d);
  bdSetObjectMatrix(spin);
  // The same seed on each call gives a fragment the same random value every frame; otherwise the
  // pieces would jitter.
  bmVanillaSRand(0x251D53F3u);
  for (int f = 0; f < splash->noofFragments; ++f) {
    const int value = bmVanillaRand();
    const float angle = (float)(value % 360) / (2.0f * kPi) + kPi * d;
    const float dx = bmVanillaCosApprox(angle) * d * 1.5f, dy = bmVanillaSinApprox(angle) * d * 1.5f;
    const TBAnimSplashFragment& frag = splash->fragments[f];
    for (int i = 0; i < frag.noofAttribs; ++i) {
      TBAnimSplashAttrib& a = splash->attribs[frag.firstAttrib + i];
      // Offsets add to the current position, so the vertices must be back at their resting places
      // before each call.
      a.x += dx;
      a.y += dy;
    }
  }
}
