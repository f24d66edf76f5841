// The texture writer: builds "TEXR" images (the 160-byte texture header, then the palette, the frame
// delays and the frames, every offset a byte offset from the image's start) in each of the console's
// formats, tiled as the graphics processor lays them out, with palettes, mipmaps and animation
// frames, from PNG files or generated images. Also decodes tiled texels back to RGBA, so tests can
// check what the engine and the graphics stand-in see.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

/// The console's texture formats (the engine's EBTextureFormat values).
enum TexFormat : int32_t {
  kTexRGBA8 = 15,      // BTEXTUREFORMAT_TILE_8888ARGB
  kTexRGB5A3 = 16,     // BTEXTUREFORMAT_TILE_5A3ARGB
  kTexC8RGB565 = 17,   // 256-entry palette of RGB565
  kTexC8RGB5A3 = 18,   // 256-entry palette of RGB5A3
  kTexC4RGB565 = 19,   // 16-entry palette of RGB565
  kTexC4RGB5A3 = 20,   // 16-entry palette of RGB5A3
  kTexCMPR = 21,       // BTEXTUREFORMAT_TILE_S3TC
  kTexI4 = 22,
  kTexRGB565 = 23,
  kTexI8 = 29,
  kTexA8 = 30,         // stored and uploaded as I8
};

/// Every console format, in value order.
extern const int32_t kAllTexFormats[11];
const char* TexFormatName(int32_t format);
/// The format named like "rgba8", "rgb5a3", "c8_565", "c8_5a3", "c4_565", "c4_5a3", "cmpr", "i4",
/// "rgb565", "i8", "a8"; 0 for an unknown name.
int32_t TexFormatByName(const std::string& name);

int TexBits(int32_t format);           // 4, 8, 16 or 32; 0 for a format that is not the console's
int TexPaletteEntries(int32_t format);  // 16, 256 or 0
bool TexIsPalette(int32_t format);
void TexTile(int32_t format, int* tileW, int* tileH);
/// Bytes of one level of w x h texels in the tiled layout.
size_t TexLevelBytes(int32_t format, int w, int h);

/// An image of 8-bit RGBA texels, row-major.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint32_t At(int x, int y) const;  // 0xRRGGBBAA
  void Set(int x, int y, uint32_t rrggbbaa);
};
RgbaImage MakeImage(int width, int height, uint32_t rrggbbaa = 0);
/// Reads a PNG as RGBA (grey and palettes expanded, alpha 255 where it has none).
bool ReadPngRgba(const std::string& path, RgbaImage* image, std::string* error);
/// Half size by averaging 2 x 2 texels (rounded), at least 1 x 1.
RgbaImage HalfImage(const RgbaImage& image);

struct TextureDesc {
  int32_t format = kTexRGBA8;
  std::vector<RgbaImage> frames;   // the top level of each frame, all of one size
  int mipLevels = 1;               // levels of detail made by halving, 1 = none
  std::vector<int32_t> frameDelays;  // milliseconds per frame; empty = none stored
  int32_t animDuration = -1;       // -1: the sum of frameDelays (0 without delays)
  std::vector<uint16_t> palette;   // palette formats: the entries as stored; empty = made from the frames
  float uScroll = 0.0f, vScroll = 0.0f;
  uint16_t flags = 0;
  uint8_t alphaBlendMode = 0;
  uint16_t groupId = 0;
  uint32_t packageId = 0;
  uint32_t crc = 0;
  std::string packedName;          // sources only: the resource name to pack under in place of the file's
};

/// The "TEXR" image, or an empty vector with *error set (no frames, frames of different sizes, a
/// size the console cannot hold, a palette too long, too many levels).
std::vector<uint8_t> BuildTexture(const TextureDesc& desc, std::string* error = nullptr);

/// One level in the tiled layout. Palette formats need the palette (entries as stored) to map texels
/// to; an empty palette maps by the low bits of red.
std::vector<uint8_t> EncodeLevel(int32_t format, const RgbaImage& image, const std::vector<uint16_t>& palette = {});
/// A palette of at most TexPaletteEntries(format) entries for the images (exact when they have few
/// enough colours, else a median cut).
std::vector<uint16_t> MakePalette(int32_t format, const std::vector<RgbaImage>& images);
/// The texels of one tiled level as the graphics processor reads them (RGBA8 expanded as it expands
/// them; A8 and I8 read as intensity into all four channels).
RgbaImage DecodeLevel(int32_t format, const uint8_t* tiled, int w, int h, const std::vector<uint16_t>& palette = {});

uint16_t ToRGB565(uint32_t rrggbbaa);
uint16_t ToRGB5A3(uint32_t rrggbbaa);
uint32_t FromRGB565(uint16_t v);
uint32_t FromRGB5A3(uint16_t v);

/// Reads the text source of a texture (see Data/README.md): its format, levels, frames (generated
/// patterns or PNG files, named relative to dir), delays, uv offset and the name it is packed under.
/// False with *error naming the line.
bool ParseTextureSource(const std::string& text, const std::string& dir, TextureDesc* out, std::string* error);

/// Compiles every texture source among a package folder's files ("NAME.texr.txt", gathered from
/// folder) into a "TEXR" image packed as NAME (or the name the source gives, in the same folder) with
/// the tag "TEXR". False with *error naming the file.
bool CompileTextureSources(const std::string& folder, std::vector<PackageFile>* files, std::string* error);
/// The "TEXR" image of one texture source of a package folder (its PNG frames found beside it), or an
/// empty image with *why set.
std::vector<uint8_t> CompileTextureSource(const std::string& folder, const PackageFile& source, std::string* why,
                                          std::string* packedName = nullptr);

/// Byte offsets inside a "TEXR" image, for tests that build malformed images.
namespace texr {
constexpr size_t kXDim = 32, kYDim = 36, kFormat = 40, kFlags = 44, kMipLevels = 46, kNoofFrames = 47,
                 kAnimDuration = 48, kAlphaBlendMode = 52, kCurFrame = 53, kTotalArea = 56, kLastFlipUsed = 60,
                 kPalette = 108, kFrames = 112, kFrameDelays = 116, kUScroll = 136, kVScroll = 140, kChanged = 144,
                 kHeaderSize = 160;
}  // namespace texr

}  // namespace qftools
