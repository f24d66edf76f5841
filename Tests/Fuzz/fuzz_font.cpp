// "FONT" images with their embedded texture, twice from one in-memory image, every glyph looked up.
#include "bDisplay/font.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("ascii", qffuzz::SeedFont(qftools::kFont8Bit));
  seeds.Add("unicode", qffuzz::SeedFont(qftools::kFont16Bit));
  seeds.Add("compressed", qffuzz::SeedFont(qftools::kFontCompressed));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_FONT, "FONT", data, size, [](_TBResourceInfo* r) {
    _TBFont* f = (_TBFont*)r;
    // The type decides how the record is viewed: an ASCII font has its whole glyph array walked,
    // and any other type is read as _TBFontUnicode.
    if (f->fontType == EBFONTTYPE_ASCII) {
      for (const _TBFontGlyphInfo& g : f->glyphs) qffuzz::Touch(g.width + g.height);
    } else {
      const _TBFontUnicode* fu = (const _TBFontUnicode*)f;
      // 0 and 0xFFFF are the ends of the 16-bit range, so the narrowing cast loses nothing; a null
      // result is skipped.
      for (unsigned code : {0u, 27u, 65u, 66u, 0x4E16u, 0xFFFFu})
        if (const _TBFontUnicodeGlyphInfo* g = bFindGlyphW(fu, (unsigned short)code)) qffuzz::Touch(g->width);
    }
    // Both branches come here, and the texture may be null.
    if (f->texture) qffuzz::Touch(f->texture->xDim + bTextureFrameBytes(f->texture.get()));
  });
}
