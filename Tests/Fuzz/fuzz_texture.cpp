// "TEXR" images, made twice from an in-memory package, each frame chosen and its bytes read.
#include "bDisplay/texture.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("rgba8", qffuzz::SeedTexture());
  seeds.Add("palette_frames", qffuzz::SeedTexture(qftools::kTexC4RGB565, 2));
  seeds.Add("cmpr_levels", qffuzz::SeedTexture(qftools::kTexCMPR, 1, 3));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_TEXTURE, "TEXR", data, size, [](_TBResourceInfo* r) {
    _TBTexture* t = (_TBTexture*)r;
    const int bytes = bTextureFrameBytes(t);
    // A frame count of zero still gives one pass, over frame 0.
    for (int frame = 0; frame < (t->noofFrames ? t->noofFrames : 1); ++frame) {
      bdSetTextureFrame(t, frame);
      // Widened before multiplying, so the offset is not computed in int.
      const u8* pixels = t->frames.get() + (size_t)frame * bytes;
      for (int i = 0; i < bytes; i += 61) qffuzz::Touch(pixels[i]);
      // The stride can miss the end: of 100 bytes it reads 0 and 61, so 99 is read here, while
      // zero bytes must not index -1.
      if (bytes > 0) qffuzz::Touch(pixels[bytes - 1]);
    }
  });
}
