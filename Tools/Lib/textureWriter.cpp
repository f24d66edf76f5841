// "TEXR" images: texel encoders for each tiled format, palettes, mipmaps, frames and the header.
#include "textureWriter.h"

#include <png.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <unordered_map>

namespace qftools {

const int32_t kAllTexFormats[11] = {kTexRGBA8,    kTexRGB5A3, kTexC8RGB565, kTexC8RGB5A3, kTexC4RGB565, kTexC4RGB5A3,
                                    kTexCMPR,     kTexI4,     kTexRGB565,   kTexI8,       kTexA8};

namespace {

struct FormatName {
  int32_t format;
  const char* name;
};
const FormatName kNames[] = {{kTexRGBA8, "rgba8"},       {kTexRGB5A3, "rgb5a3"}, {kTexC8RGB565, "c8_565"},
                             {kTexC8RGB5A3, "c8_5a3"},   {kTexC4RGB565, "c4_565"}, {kTexC4RGB5A3, "c4_5a3"},
                             {kTexCMPR, "cmpr"},         {kTexI4, "i4"},         {kTexRGB565, "rgb565"},
                             {kTexI8, "i8"},             {kTexA8, "a8"}};

// A colour is one 32-bit number, 0xRRGGBBAA, whatever the byte order of the machine.
inline uint8_t R(uint32_t c) { return (uint8_t)(c >> 24); }
inline uint8_t G(uint32_t c) { return (uint8_t)(c >> 16); }
inline uint8_t B(uint32_t c) { return (uint8_t)(c >> 8); }
inline uint8_t A(uint32_t c) { return (uint8_t)c; }
inline uint32_t Pack(int r, int g, int b, int a) {
  return ((uint32_t)(uint8_t)r << 24) | ((uint32_t)(uint8_t)g << 16) | ((uint32_t)(uint8_t)b << 8) | (uint8_t)a;
}
// Scales 0..255 to 0..maxv, rounding to nearest: 128 to five bits is (128 * 31 + 127) / 255 = 16.
// Both 0 and 255 map exactly to the ends.
inline int Quant(int v, int maxv) { return (v * maxv + 127) / 255; }
// The Expand functions repeat the top bits in the freed low bits, so that 0 stays 0 and the
// largest value becomes 255. Three bits 101 become 10110110, which is 182.
inline uint8_t Expand3(uint32_t v) { return (uint8_t)((v << 5) | (v << 2) | (v >> 1)); }
inline uint8_t Expand4(uint32_t v) { return (uint8_t)((v << 4) | v); }
inline uint8_t Expand5(uint32_t v) { return (uint8_t)((v << 3) | (v >> 2)); }
inline uint8_t Expand6(uint32_t v) { return (uint8_t)((v << 2) | (v >> 4)); }

// The weights add up to 1000, so a grey keeps its value; alpha plays no part.
inline int Intensity(uint32_t c) { return (R(c) * 299 + G(c) * 587 + B(c) * 114 + 500) / 1000; }

// The squared difference over all four channels is at most 4 * 255 * 255 = 260100, well below the
// 1 << 30 that the searches start from. Callers that must ignore alpha set it to 255 on both sides
// first.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 32; s += 8) {
    int x = (int)((a >> s) & 255) - (int)((b >> s) & 255);
    d += x * x;
  }
  return d;
}

// Texel (x, y) of the image, transparent black outside it (the padding of partial tiles).
inline uint32_t Texel(const RgbaImage& im, int x, int y) {
  // Only the right and bottom edges are checked, so callers must pass coordinates of 0 or more.
  return x < im.width && y < im.height ? im.At(x, y) : 0;
}

uint32_t PaletteColour(int32_t format, uint16_t entry) {
  return (format == kTexC8RGB565 || format == kTexC4RGB565) ? FromRGB565(entry) : FromRGB5A3(entry);
}

uint16_t ToPaletteEntry(int32_t format, uint32_t c) {
  return (format == kTexC8RGB565 || format == kTexC4RGB565) ? ToRGB565(c) : ToRGB5A3(c);
}

// The palette index nearest to a colour, remembered per colour.
class PaletteMapper {
 public:
  // The palette is held by reference and must outlive the mapper, and must not change while cached
  // indices are in use.
  PaletteMapper(int32_t format, const std::vector<uint16_t>& palette) : format_(format), palette_(palette) {}
  int Index(uint32_t c) {
    // Without a palette the red channel's low bits serve as the index: for 16 entries, red 0x25
    // gives 5. BuildTexture always supplies a palette for these formats, so this serves direct
    // calls of EncodeLevel.
    if (palette_.empty()) return R(c) & (TexPaletteEntries(format_) - 1);
    auto it = cache_.find(c);
    if (it != cache_.end()) return it->second;
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < palette_.size(); ++i) {
      int d = Distance(c, PaletteColour(format_, palette_[i]));
      // The strict comparison keeps the lowest index on a tie, so zero entries padded onto the
      // palette never displace an equal earlier one.
      if (d < bestD) {
        bestD = d;
        best = (int)i;
      }
    }
    cache_[c] = best;
    return best;
  }

 private:
  int32_t format_;
  const std::vector<uint16_t>& palette_;
  std::unordered_map<uint32_t, int> cache_;
};

// The four colours of a compressed block as the graphics processor decodes them.
void CmprColours(uint16_t c0, uint16_t c1, uint32_t out[4]) {
  uint32_t p0 = FromRGB565(c0), p1 = FromRGB565(c1);
  auto mix = [&](int w0, int w1, int den) {
    return Pack((R(p0) * w0 + R(p1) * w1) / den, (G(p0) * w0 + G(p1) * w1) / den, (B(p0) * w0 + B(p1) * w1) / den,
                255);
  };
  out[0] = p0;
  out[1] = p1;
  // The order of the two stored numbers selects the mode. With c0 > c1 there are two blends, at
  // one and two thirds: red 255 and 0 give 170 and 85. Otherwise there is one midpoint, and
  // selector 3 is transparent.
  if (c0 > c1) {
    out[2] = mix(2, 1, 3);
    out[3] = mix(1, 2, 3);
  } else {
    out[2] = mix(1, 1, 2);
    out[3] = 0;
  }
}

// One 4 x 4 block of the compressed format: two endpoint colours and 2-bit selectors.
void EncodeCmprBlock(const RgbaImage& im, int bx, int by, uint8_t out[8]) {
  uint32_t px[16];
  bool transparent = false;
  std::vector<uint32_t> opaque;
  for (int i = 0; i < 16; ++i) {
    px[i] = Texel(im, bx + (i & 3), by + (i >> 2));
    // Texels below half alpha do not influence the endpoints. Padding outside the image counts as
    // transparent too, so a partly covered block uses the three-colour mode.
    if (A(px[i]) < 128) transparent = true;
    else opaque.push_back(px[i]);
  }
  uint16_t c0 = 0, c1 = 0;
  // A fully transparent block keeps c0 = c1 = 0, which is the three-colour mode, and every texel
  // then takes selector 3.
  if (!opaque.empty()) {
    size_t ia = 0, ib = 0;
    int best = -1;
    // The two opaque texels farthest apart become the endpoints, with at most 136 pairs to try.
    // Starting b at a and best at -1 lets a single opaque texel pair with itself.
    for (size_t a = 0; a < opaque.size(); ++a)
      for (size_t b = a; b < opaque.size(); ++b) {
        int d = Distance(opaque[a] | 255, opaque[b] | 255);
        if (d > best) {
          best = d;
          ia = a;
          ib = b;
        }
      }
    c0 = ToRGB565(opaque[ia]);
    c1 = ToRGB565(opaque[ib]);
    // Four colours need c0 > c1; three colours and transparency need c0 <= c1.
    if (transparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  }
  uint32_t colours[4];
  CmprColours(c0, c1, colours);
  out[0] = (uint8_t)(c0 >> 8);
  out[1] = (uint8_t)c0;
  out[2] = (uint8_t)(c1 >> 8);
  out[3] = (uint8_t)c1;
  for (int y = 0; y < 4; ++y) {
    uint8_t row = 0;
    for (int x = 0; x < 4; ++x) {
      uint32_t c = px[y * 4 + x];
      int sel = 0;
      // The ordering above guarantees c0 <= c1 whenever the block holds a transparent texel, so
      // selector 3 is then really the transparent one.
      if (A(c) < 128 && c0 <= c1) {
        sel = 3;
      } else {
        int bestD = 1 << 30;
        // In the three-colour mode the fourth entry is left out: with alpha forced to 255 below,
        // it would pass for opaque black and turn dark texels transparent.
        const int n = c0 > c1 ? 4 : 3;
        for (int k = 0; k < n; ++k) {
          int d = Distance(c | 255, colours[k] | 255);
          if (d < bestD) {
            bestD = d;
            sel = k;
          }
        }
      }
      // The leftmost texel takes the top two bits: selectors 0, 1, 2, 3 make 0x1B.
      row |= (uint8_t)(sel << (6 - 2 * x));
    }
    out[4 + y] = row;
  }
}

// A group of colours in MakePalette's median cut; each box ends up as one palette entry.
struct Box {
  std::vector<std::pair<uint32_t, int>> colours;  // colour and count
};

// Channels 0 to 3 are red, green, blue and alpha, read from the top byte down.
int Channel(uint32_t c, int ch) { return (int)((c >> (24 - 8 * ch)) & 255); }

}  // namespace

const char* TexFormatName(int32_t format) {
  for (const FormatName& n : kNames)
    if (n.format == format) return n.name;
  return "?";
}

// Names match with their case. The result 0 means unknown, and ParseTextureSource relies on no
// format having that value.
int32_t TexFormatByName(const std::string& name) {
  for (const FormatName& n : kNames)
    if (name == n.name) return n.format;
  return 0;
}

// The result 0 marks an unknown format; BuildTexture refuses it before dividing by this value.
int TexBits(int32_t format) {
  switch (format) {
    case kTexRGBA8: return 32;
    case kTexRGB5A3:
    case kTexRGB565: return 16;
    case kTexC8RGB565:
    case kTexC8RGB5A3:
    case kTexI8:
    case kTexA8: return 8;
    case kTexC4RGB565:
    case kTexC4RGB5A3:
    case kTexCMPR:
    case kTexI4: return 4;
    default: return 0;
  }
}

// Direct-colour formats give 0, which is how the other functions tell them from palette formats.
int TexPaletteEntries(int32_t format) {
  switch (format) {
    case kTexC8RGB565:
    case kTexC8RGB5A3: return 256;
    case kTexC4RGB565:
    case kTexC4RGB5A3: return 16;
    default: return 0;
  }
}

bool TexIsPalette(int32_t format) { return TexPaletteEntries(format) != 0; }

// Tile sizes follow the texel size so that a tile takes 32 bytes: 8 x 8 at 4 bits, 8 x 4 at 8
// bits, 4 x 4 at 16 bits. The 32-bit format also uses 4 x 4 and so needs 64.
void TexTile(int32_t format, int* tileW, int* tileH) {
  switch (TexBits(format)) {
    case 4: *tileW = 8; *tileH = 8; return;
    case 8: *tileW = 8; *tileH = 4; return;
    default: *tileW = 4; *tileH = 4; return;
  }
}

// Partial tiles count as whole ones: a 10 x 4 level in kTexCMPR needs 2 x 1 tiles, 64 bytes.
size_t TexLevelBytes(int32_t format, int w, int h) {
  int tw, th;
  TexTile(format, &tw, &th);
  const size_t tileBytes = format == kTexRGBA8 ? 64 : 32;
  return (size_t)((w + tw - 1) / tw) * (size_t)((h + th - 1) / th) * tileBytes;
}

// Rows are stored top to bottom without padding, four bytes a texel in the order R, G, B, A.
// Neither At nor Set checks its coordinates.
uint32_t RgbaImage::At(int x, int y) const {
  const uint8_t* p = &rgba[((size_t)y * width + x) * 4];
  return Pack(p[0], p[1], p[2], p[3]);
}

void RgbaImage::Set(int x, int y, uint32_t c) {
  uint8_t* p = &rgba[((size_t)y * width + x) * 4];
  p[0] = R(c);
  p[1] = G(c);
  p[2] = B(c);
  p[3] = A(c);
}

RgbaImage MakeImage(int width, int height, uint32_t c) {
  RgbaImage im;
  im.width = width;
  im.height = height;
  im.rgba.resize((size_t)width * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) im.Set(x, y, c);
  return im;
}

bool ReadPngRgba(const std::string& path, RgbaImage* image, std::string* error) {
  png_image png;
  memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    if (error) *error = path + ": " + png.message;
    return false;
  }
  // The requested format makes libpng convert whatever the file holds to 8-bit RGBA. It must be
  // set before PNG_IMAGE_SIZE, which computes the buffer size from it.
  png.format = PNG_FORMAT_RGBA;
  image->width = (int)png.width;
  image->height = (int)png.height;
  image->rgba.resize(PNG_IMAGE_SIZE(png));
  // The size and buffer are already changed when this fails, so the image is usable only after a
  // true result.
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    if (error) *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

// Averages 2 x 2 texels per channel, alpha included. Sizes halve rounding down but stay at least
// 1: a width of 5 becomes 2 and the last column is dropped.
RgbaImage HalfImage(const RgbaImage& im) {
  const int w = im.width > 1 ? im.width / 2 : 1, h = im.height > 1 ? im.height / 2 : 1;
  RgbaImage out = MakeImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0}, n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // Clamping matters when one side is already 1: the same row or column is then read twice
          // and n stays 4.
          int sx = std::min(2 * x + dx, im.width - 1), sy = std::min(2 * y + dy, im.height - 1);
          uint32_t c = im.At(sx, sy);
          for (int ch = 0; ch < 4; ++ch) sum[ch] += Channel(c, ch);
          ++n;
        }
      out.Set(x, y, Pack((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n, (sum[3] + n / 2) / n));
    }
  return out;
}

uint16_t ToRGB565(uint32_t c) {
  return (uint16_t)((Quant(R(c), 31) << 11) | (Quant(G(c), 63) << 5) | Quant(B(c), 31));
}

uint16_t ToRGB5A3(uint32_t c) {
  const int a3 = Quant(A(c), 7);
  // Alpha that rounds to 7 of 7, which is 237 and above, takes the opaque form: top bit set and
  // five bits per colour. Lower alpha keeps the top bit clear, with three bits of alpha and four
  // per colour.
  if (a3 == 7) return (uint16_t)(0x8000 | (Quant(R(c), 31) << 10) | (Quant(G(c), 31) << 5) | Quant(B(c), 31));
  return (uint16_t)((a3 << 12) | (Quant(R(c), 15) << 8) | (Quant(G(c), 15) << 4) | Quant(B(c), 15));
}

uint32_t FromRGB565(uint16_t v) { return Pack(Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31), 255); }

uint32_t FromRGB5A3(uint16_t v) {
  if (v & 0x8000) return Pack(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), 255);
  return Pack(Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand3((v >> 12) & 7));
}

std::vector<uint16_t> MakePalette(int32_t format, const std::vector<RgbaImage>& images) {
  const int entries = TexPaletteEntries(format);
  // Colours are counted in their stored 16-bit form, so shades that the format cannot tell apart
  // take a single entry. All frames share the one palette.
  std::map<uint16_t, int> counts;
  for (const RgbaImage& im : images)
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) ++counts[ToPaletteEntry(format, im.At(x, y))];
  std::vector<uint16_t> palette;
  // When everything fits, the palette is exact and sorted by stored value, and may be shorter than
  // the format's table; BuildTexture pads it.
  if ((int)counts.size() <= entries) {
    for (auto& kv : counts) palette.push_back(kv.first);
    return palette;
  }
  // Median cut over the stored colours, weighted by how often each occurs.
  std::vector<Box> boxes(1);
  for (auto& kv : counts) boxes[0].colours.push_back({PaletteColour(format, kv.first), kv.second});
  while ((int)boxes.size() < entries) {
    // Each round splits the box with the widest spread in any one channel. Boxes with a single
    // colour cannot be split, and without a candidate the loop ends early.
    int pick = -1, pickCh = 0, pickRange = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colours.size() < 2) continue;
      for (int ch = 0; ch < 4; ++ch) {
        int lo = 255, hi = 0;
        for (auto& c : boxes[i].colours) {
          lo = std::min(lo, Channel(c.first, ch));
          hi = std::max(hi, Channel(c.first, ch));
        }
        if (hi - lo > pickRange) {
          pickRange = hi - lo;
          pick = (int)i;
          pickCh = ch;
        }
      }
    }
    if (pick < 0) break;
    Box& box = boxes[pick];
    std::sort(box.colours.begin(), box.colours.end(),
              [&](auto& a, auto& b) { return Channel(a.first, pickCh) < Channel(b.first, pickCh); });
    long total = 0, half = 0;
    for (auto& c : box.colours) total += c.second;
    // The lower part keeps at least one colour and leaves at least one to the upper part.
    size_t cut = 0;
    // The cut falls where the lower part reaches half of the texels. Counts 5, 1, 1, 1 cut after
    // the first colour (10 >= 8); counts 1, 1, 6 stop after the second, leaving the third for the
    // upper part.
    do {
      half += box.colours[cut].second;
      ++cut;
    } while (cut + 1 < box.colours.size() && half * 2 < total);
    Box upper;
    upper.colours.assign(box.colours.begin() + (long)cut, box.colours.end());
    box.colours.resize(cut);
    // This may move the vector's storage, so the reference box must not be used after it.
    boxes.push_back(std::move(upper));
  }
  for (const Box& box : boxes) {
    long sum[4] = {0, 0, 0, 0}, n = 0;
    for (auto& c : box.colours) {
      // Each entry is the mean of its box weighted by texel count, so frequent colours pull it
      // towards themselves.
      for (int ch = 0; ch < 4; ++ch) sum[ch] += (long)Channel(c.first, ch) * c.second;
      n += c.second;
    }
    palette.push_back(ToPaletteEntry(
        format, Pack((int)(sum[0] / n), (int)(sum[1] / n), (int)(sum[2] / n), (int)(sum[3] / n))));
  }
  return palette;
}

// Writes the tiles row by row, and the texels inside each tile row by row. Texels beyond the
// image's edge are encoded as transparent black.
std::vector<uint8_t> EncodeLevel(int32_t format, const RgbaImage& im, const std::vector<uint16_t>& palette) {
  int tw, th;
  TexTile(format, &tw, &th);
  // The zero fill is needed: the 4-bit formats OR two texels into each byte.
  std::vector<uint8_t> out(TexLevelBytes(format, im.width, im.height), 0);
  const int tilesX = (im.width + tw - 1) / tw, tilesY = (im.height + th - 1) / th;
  const size_t tileBytes = format == kTexRGBA8 ? 64 : 32;
  PaletteMapper mapper(format, palette);
  for (int ty = 0; ty < tilesY; ++ty)
    for (int tx = 0; tx < tilesX; ++tx) {
      uint8_t* t = &out[((size_t)ty * tilesX + tx) * tileBytes];
      const int x0 = tx * tw, y0 = ty * th;
      if (format == kTexCMPR) {
        // An 8 x 8 tile holds four 4 x 4 blocks of 8 bytes: top left, top right, bottom left,
        // bottom right.
        for (int b = 0; b < 4; ++b) EncodeCmprBlock(im, x0 + (b & 1) * 4, y0 + (b >> 1) * 4, t + 8 * b);
        continue;
      }
      for (int i = 0; i < tw * th; ++i) {
        const uint32_t c = Texel(im, x0 + i % tw, y0 + i / tw);
        switch (format) {
          case kTexRGBA8:
            // A 64-byte tile keeps alpha and red pairs in its first half, green and blue pairs in
            // its second. Texel 5 uses bytes 10 and 11, then 42 and 43.
            t[2 * i] = A(c);
            t[2 * i + 1] = R(c);
            t[32 + 2 * i] = G(c);
            t[32 + 2 * i + 1] = B(c);
            break;
          case kTexRGB5A3:
          case kTexRGB565: {
            const uint16_t v = format == kTexRGB565 ? ToRGB565(c) : ToRGB5A3(c);
            // 16-bit texels are stored high byte first, and DecodeLevel reads them back the same
            // way.
            t[2 * i] = (uint8_t)(v >> 8);
            t[2 * i + 1] = (uint8_t)v;
            break;
          }
          case kTexI8: t[i] = (uint8_t)Intensity(c); break;
          case kTexA8: t[i] = A(c); break;
          case kTexC8RGB565:
          case kTexC8RGB5A3: t[i] = (uint8_t)mapper.Index(c); break;
          case kTexI4:
          case kTexC4RGB565:
          case kTexC4RGB5A3: {
            const int n = format == kTexI4 ? Quant(Intensity(c), 15) : mapper.Index(c);
            // The even texel takes the high half of the byte: texel 4 is the upper and texel 5 the
            // lower half of byte 2.
            t[i >> 1] |= (uint8_t)((n & 15) << ((i & 1) ? 0 : 4));
            break;
          }
          default: break;
        }
      }
    }
  return out;
}

// Reverses EncodeLevel's layout for a level of w x h texels, leaving out the padding of partial
// tiles. The caller must supply at least TexLevelBytes bytes at t0.
RgbaImage DecodeLevel(int32_t format, const uint8_t* t0, int w, int h, const std::vector<uint16_t>& palette) {
  int tw, th;
  TexTile(format, &tw, &th);
  RgbaImage im = MakeImage(w, h);
  const int tilesX = (w + tw - 1) / tw;
  const size_t tileBytes = format == kTexRGBA8 ? 64 : 32;
  // An index past the end of a short palette reads as transparent black.
  auto pal = [&](int i) { return i < (int)palette.size() ? PaletteColour(format, palette[i]) : 0u; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* t = t0 + ((size_t)(y / th) * tilesX + x / tw) * tileBytes;
      const int i = (y % th) * tw + x % tw;
      uint32_t c = 0;
      switch (format) {
        case kTexRGBA8: c = Pack(t[2 * i + 1], t[32 + 2 * i], t[32 + 2 * i + 1], t[2 * i]); break;
        case kTexRGB5A3: c = FromRGB5A3((uint16_t)((t[2 * i] << 8) | t[2 * i + 1])); break;
        case kTexRGB565: c = FromRGB565((uint16_t)((t[2 * i] << 8) | t[2 * i + 1])); break;
        case kTexI8:
        // Single-channel formats return their value in all four channels, so the original colour
        // does not come back.
        case kTexA8: c = Pack(t[i], t[i], t[i], t[i]); break;
        case kTexC8RGB565:
        case kTexC8RGB5A3: c = pal(t[i]); break;
        case kTexI4: {
          uint8_t v = Expand4((t[i >> 1] >> ((i & 1) ? 0 : 4)) & 15);
          c = Pack(v, v, v, v);
          break;
        }
        case kTexC4RGB565:
        case kTexC4RGB5A3: c = pal((t[i >> 1] >> ((i & 1) ? 0 : 4)) & 15); break;
        case kTexCMPR: {
          // Finds the 4 x 4 block inside the 8 x 8 tile. For x = 13, y = 6 the remainders 5 and 6
          // both lie in the second half, so it is block 3, at byte 24.
          const uint8_t* b = t + (((y % 8) >> 2) * 2 + ((x % 8) >> 2)) * 8;
          uint32_t colours[4];
          CmprColours((uint16_t)((b[0] << 8) | b[1]), (uint16_t)((b[2] << 8) | b[3]), colours);
          c = colours[(b[4 + (y & 3)] >> (6 - 2 * (x & 3))) & 3];
          break;
        }
        default: break;
      }
      im.Set(x, y, c);
    }
  return im;
}

// Checks the description, encodes every frame with one shared palette, then writes the header and
// patches in the offsets of palette, delays and texels. An empty result means failure.
std::vector<uint8_t> BuildTexture(const TextureDesc& desc, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::vector<uint8_t>();
  };
  const int32_t format = desc.format;
  if (!TexBits(format)) return fail("format " + std::to_string(format) + " is not one of the console's");
  if (desc.frames.empty()) return fail("no frames");
  // The frame count is stored in a single byte.
  if (desc.frames.size() > 255) return fail("more than 255 frames");
  const int w = desc.frames[0].width, h = desc.frames[0].height;
  if (w < 1 || h < 1 || w > 1024 || h > 1024) return fail("size " + std::to_string(w) + "x" + std::to_string(h));
  for (const RgbaImage& f : desc.frames)
    if (f.width != w || f.height != h) return fail("frames of different sizes");
  int maxLevels = 1;
  // Counts the halvings until both sides are 1: 64 x 16 allows 7 levels, the width going 64, 32,
  // 16, 8, 4, 2, 1.
  for (int ww = w, hh = h; ww > 1 || hh > 1; ww = std::max(ww / 2, 1), hh = std::max(hh / 2, 1)) ++maxLevels;
  if (desc.mipLevels < 1 || desc.mipLevels > maxLevels) return fail("bad number of levels");
  if (!desc.frameDelays.empty() && desc.frameDelays.size() != desc.frames.size())
    return fail("one delay per frame is needed");
  const int entries = TexPaletteEntries(format);
  std::vector<uint16_t> palette = desc.palette;
  if (entries && palette.empty()) palette = MakePalette(format, desc.frames);
  // Formats without a palette have entries = 0, so giving them any palette fails here as well.
  if ((int)palette.size() > entries) return fail("palette too long");
  // The stored palette has the format's full size. The padding comes before encoding, so the
  // mapper sees the same table that is written.
  if (entries) palette.resize((size_t)entries, 0);

  // One frame: every level, each padded to whole tiles.
  std::vector<std::vector<uint8_t>> frames;
  for (const RgbaImage& top : desc.frames) {
    std::vector<uint8_t> bytes;
    RgbaImage level = top;
    for (int l = 0; l < desc.mipLevels; ++l) {
      // Each level is halved from the previous uncompressed one, so encoding losses do not add up
      // from level to level.
      if (l) level = HalfImage(level);
      std::vector<uint8_t> enc = EncodeLevel(format, level, palette);
      bytes.insert(bytes.end(), enc.begin(), enc.end());
    }
    frames.push_back(std::move(bytes));
  }
  const size_t frameBytes = frames[0].size();
  // The area in texels of all levels of one frame, tile padding included: 64 bytes at 4 bits a
  // texel give 128.
  const int32_t totalArea = (int32_t)(frameBytes * 8 / (size_t)TexBits(format));
  int32_t animDuration = desc.animDuration;
  // A negative duration asks for the sum of the frame delays, which is 0 when there are none.
  if (animDuration < 0) {
    animDuration = 0;
    for (int32_t d : desc.frameDelays) animDuration += d;
  }

  ImageWriter im;
  im.Put32(desc.packageId);
  im.Put16(desc.groupId);
  im.Put8(0);  // type: EBRESTYPE_TEXTURE
  im.Put8(0);
  im.Put32(0);
  im.Put32(desc.crc);
  im.PutZeros(16);
  im.Put32((uint32_t)w);
  im.Put32((uint32_t)h);
  im.Put32((uint32_t)format);
  im.Put16(desc.flags);
  im.Put8((uint8_t)desc.mipLevels);
  im.Put8((uint8_t)desc.frames.size());
  im.Put32((uint32_t)animDuration);
  im.Put8(desc.alphaBlendMode);
  im.Put8(0);
  im.Put16(0);
  im.Put32((uint32_t)totalArea);
  im.Put32(0);        // lastFlipUsed
  im.PutZeros(32 + 12);  // texture and palette objects
  // Three offset words in a row: palette here, texels at + 4, delays at + 8. Palette and delays
  // keep 0 when absent.
  const size_t offsets = im.Put32(0);
  im.Put32(0);
  im.Put32(0);
  im.PutZeros(16);  // callbacks and contexts
  uint32_t bits;
  memcpy(&bits, &desc.uScroll, 4);
  im.Put32(bits);
  memcpy(&bits, &desc.vScroll, 4);
  im.Put32(bits);
  im.PutZeros(16);  // changed and padding
  if (entries) {
    im.Set32(offsets, (uint32_t)im.Align(32));
    for (uint16_t e : palette) im.Put16(e);
  }
  if (!desc.frameDelays.empty()) {
    im.Set32(offsets + 8, (uint32_t)im.Align(4));
    for (int32_t d : desc.frameDelays) im.Put32((uint32_t)d);
  }
  // The texels start on a 32-byte boundary. Each frame's size is a multiple of 32, so the frames
  // can follow one another without padding and all stay aligned.
  im.Set32(offsets + 4, (uint32_t)im.Align(32));
  for (const std::vector<uint8_t>& f : frames) im.PutBytes(f.data(), f.size());
  return im.Bytes();
}

namespace {

bool ParseColour(const std::string& word, uint32_t* out) {
  // Exactly eight digits are required, so alpha cannot be left out: opaque orange is FF8000FF.
  if (word.size() != 8) return false;
  char* end = nullptr;
  unsigned long v = strtoul(word.c_str(), &end, 16);
  if (!end || *end) return false;
  *out = (uint32_t)v;
  return true;
}

bool ParseSize(std::istringstream& in, const std::string& kind, int* w, int* h, std::string* why) {
  return ReadSourceInt(in, "frame " + kind + " width", w, why, 1, 1024) &&
         ReadSourceInt(in, "frame " + kind + " height", h, why, 1, 1024);
}

// One generated or read frame: "fill W H C", "checker W H CELL C1 C2", "gradient W H C1 C2", "png FILE".
bool ParseFrame(std::istringstream& in, const std::string& dir, RgbaImage* im, std::string* why) {
  std::string kind;
  in >> kind;
  int w = 0, h = 0;
  std::string a, b;
  uint32_t c1 = 0, c2 = 0;
  if (kind == "png") {
    std::string file;
    if (!(in >> file)) return *why = "png needs a file", false;
    // A relative file name is looked up from dir; with an empty dir it is used as it stands. The
    // name is read as one word and so cannot contain spaces.
    return ReadPngRgba(dir.empty() ? file : dir + "/" + file, im, why);
  }
  if (kind == "fill") {
    if (!ParseSize(in, kind, &w, &h, why)) return false;
    if (!(in >> a) || !ParseColour(a, &c1)) return *why = "fill W H RRGGBBAA", false;
    *im = MakeImage(w, h, c1);
    return true;
  }
  if (kind == "checker") {
    int cell = 0;
    if (!ParseSize(in, kind, &w, &h, why) || !ReadSourceInt(in, "frame checker cell", &cell, why, 1, 1024)) return false;
    if (!(in >> a >> b) || !ParseColour(a, &c1) || !ParseColour(b, &c2))
      return *why = "checker W H CELL RRGGBBAA RRGGBBAA", false;
    *im = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) im->Set(x, y, ((x / cell + y / cell) & 1) ? c2 : c1);
    return true;
  }
  if (kind == "gradient") {
    if (!ParseSize(in, kind, &w, &h, why)) return false;
    if (!(in >> a >> b) || !ParseColour(a, &c1) || !ParseColour(b, &c2))
      return *why = "gradient W H RRGGBBAA RRGGBBAA", false;
    *im = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The weight runs from 0 in the left column to 256 in the right one, so both ends hit
        // their colours exactly. At width 3 the middle has 128, and 0 to 255 gives 127 there. A
        // width of 1 shows only c1.
        const int f = w > 1 ? x * 256 / (w - 1) : 0;
        uint32_t c = 0;
        for (int s = 0; s < 32; s += 8)
          c |= (uint32_t)((((c1 >> s) & 255) * (256 - f) + ((c2 >> s) & 255) * f) >> 8) << s;
        im->Set(x, y, c);
      }
    return true;
  }
  *why = "unknown frame kind '" + kind + "'";
  return false;
}

}  // namespace

bool ParseTextureSource(const std::string& text, const std::string& dir, TextureDesc* out, std::string* error) {
  *out = TextureDesc();
  // Handles one setting by its key, reading the values from the rest of the line. Repeated frame
  // lines add frames in source order, and delays are likewise appended.
  auto setting = [out, &dir](const std::string& key, std::istringstream& in, std::string* why) {
    bool ok = true;
    if (key == "format") {
      std::string name;
      in >> name;
      out->format = TexFormatByName(name);
      ok = out->format != 0;
      if (!ok) *why = "unknown format '" + name + "'";
    } else if (key == "mipmaps") {
      ok = ReadSourceInt(in, "mipmaps", &out->mipLevels, why);
    } else if (key == "frame") {
      RgbaImage im;
      ok = ParseFrame(in, dir, &im, why);
      if (ok) out->frames.push_back(std::move(im));
    } else if (key == "delays") {
      int32_t d = 0;
      while (ok && SourceHasMore(in))
        if ((ok = ReadSourceInt(in, "delays", &d, why))) out->frameDelays.push_back(d);
    } else if (key == "duration") {
      ok = ReadSourceInt(in, "duration", &out->animDuration, why);
    } else if (key == "scroll") {
      ok = ReadSourceFloat(in, "scroll u", &out->uScroll, why) && ReadSourceFloat(in, "scroll v", &out->vScroll, why);
    } else if (key == "name") {
      // Folder separators are refused because CompileTextureSources keeps the source's own folder
      // and replaces only the last part of the name.
      ok = (bool)(in >> out->packedName) && out->packedName.find_first_of("\\/") == std::string::npos;
      if (!ok) *why = "a packed name is one name, without folders";
    } else {
      ok = false;
      *why = "unknown setting '" + key + "'";
    }
    return ok;
  };
  return ReadSourceSettings(text, setting, error);
}

std::vector<uint8_t> CompileTextureSource(const std::string& folder, const PackageFile& source, std::string* why,
                                          std::string* packedName) {
  // Names inside a package use "\" between folders; PNG frames are found beside the source.
  std::string rel = source.name;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  const size_t slash = rel.rfind('/');
  // The source "ui\menu\logo.texr.txt" in the folder "Data" looks for its frames in
  // "Data/ui/menu".
  const std::string dir = slash == std::string::npos ? folder : folder + "/" + rel.substr(0, slash);
  TextureDesc desc;
  if (!ParseTextureSource(std::string(source.data.begin(), source.data.end()), dir, &desc, why)) return {};
  if (packedName) *packedName = desc.packedName;
  return BuildTexture(desc, why);
}

bool CompileTextureSources(const std::string& folder, std::vector<PackageFile>* files, std::string* error) {
  // A source that names its resource is packed under that name, in its own folder.
  std::vector<std::pair<size_t, std::string>> renames;
  auto compile = [&folder, files, &renames](const PackageFile& f, std::string* why) {
    std::string name;
    std::vector<uint8_t> image = CompileTextureSource(folder, f, why, &name);
    // The index comes from the address of f, so f must be an element of *files itself and not a
    // copy, and the vector must not be reallocated during the compile.
    if (!image.empty() && !name.empty()) renames.emplace_back((size_t)(&f - files->data()), name);
    return image;
  };
  if (!CompileSources(files, ".texr.txt", "TEXR", compile, error)) return false;
  // Names are replaced only after every source has compiled, so a failure applies none of them.
  for (const auto& [index, name] : renames) {
    std::string& packed = (*files)[index].name;
    const size_t slash = packed.rfind('\\');
    // Keeps everything up to the last backslash: a file in "ui\" with the name "title" becomes
    // "ui\title".
    packed = (slash == std::string::npos ? std::string() : packed.substr(0, slash + 1)) + name;
  }
  return true;
}

}  // namespace qftools
