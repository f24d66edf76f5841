// "SPLA" images: the splash loader over a package made in memory, twice from one image.
#include "bDisplay/splash.h"
#include "bDisplay/texture.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) { seeds.Add("rgb565", qffuzz::SeedSplash()); }

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_SPLASH, "SPLA", data, size, [](_TBResourceInfo* r) {
    int left, top, right, bottom;
    bSplashRect((const _TBSplash*)r, -1, -1, &left, &top, &right, &bottom);
    const _TBTexture* t = (const _TBTexture*)r;
    const int bytes = bTextureFrameBytes(t);
    if (bytes > 0) {
      qffuzz::Touch(t->frames.get()[bytes - 1]);
    }
  });
}
