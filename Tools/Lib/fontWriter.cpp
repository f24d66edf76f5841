// "FONT" images and Unifont-made fonts.
#include "fontWriter.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "fontUnifont.h"
#include "packageWriter.h"

namespace qftools {

namespace {

// Copies the bit pattern so that Put32 can store a float unconverted; 16.0f becomes 0x41800000.
uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

}  // namespace

// Writes the head, then one of two glyph tables, then the texture. Kinds other than kFont8Bit
// share the sorted table. Any failure returns an empty vector, which callers take as the error
// sign.
std::vector<uint8_t> BuildFont(const FontDesc& desc, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::vector<uint8_t>();
  };
  ImageWriter w;
  w.Put32(desc.packageId);
  w.Put16(desc.groupId);
  w.Put8(0);
  w.Put8(0);
  w.Put32(0);
  w.Put32(desc.crc);
  w.PutZeros(16);
  w.Put32((uint32_t)desc.fontType);
  w.Put32(FloatBits(desc.lineHeight));
  w.Put32(0);  // reserved
  // The offset depends on the table's size, so zero holds its place until the texture is appended,
  // and stays if there is none.
  w.Put32(0);  // texture offset, set below
  if (desc.fontType == kFont8Bit) {
    // Slots are indexed by code - 27, so 'A' (65) uses slot 38. The pointers refer to desc.glyphs,
    // which stays unchanged here.
    std::vector<const FontGlyph*> table(font::kAsciiEntries, nullptr);
    for (const FontGlyph& g : desc.glyphs) {
      if (g.code < 27 || g.code > 255) return fail("8-bit code " + std::to_string(g.code) + " outside 27..255");
      if (table[g.code - 27]) return fail("code " + std::to_string(g.code) + " twice");
      table[g.code - 27] = &g;
    }
    // Unused codes still get a zeroed entry, since a glyph's position is its only key: 48 + 229 x
    // 8 + 16 gives the fixed 1896 bytes before any texture.
    for (const FontGlyph* g : table) {
      w.Put16((uint16_t)(g ? g->xPos : 0));
      w.Put16((uint16_t)(g ? g->yPos : 0));
      w.Put16((uint16_t)(g ? g->width : 0));
      w.Put16((uint16_t)(g ? g->height : 0));
    }
    w.PutZeros(16);  // pading
  } else {
    std::vector<FontGlyph> sorted = desc.glyphs;
    // Besides giving the table its order, sorting puts equal codes side by side, so comparing with
    // the previous entry finds every duplicate.
    std::sort(sorted.begin(), sorted.end(), [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
    for (size_t i = 0; i < sorted.size(); ++i) {
      const FontGlyph& g = sorted[i];
      if (g.code > 0xFFFF) return fail("16-bit code " + std::to_string(g.code) + " above 0xFFFF");
      if (i && sorted[i - 1].code == g.code) return fail("code " + std::to_string(g.code) + " twice");
      // Sizes are stored in one byte each here, unlike the 16-bit fields of the 8-bit font's
      // table, and would be cut off silently without this check.
      if (g.width < 0 || g.width > 255 || g.height < 0 || g.height > 255) return fail("glyph size above 255");
    }
    // The count and the three words after it fill 16 bytes, so the entries begin at offset 64.
    w.Put32((uint32_t)sorted.size());
    w.Put32((uint32_t)desc.halfNoofGlyphCols);
    w.Put32((uint32_t)desc.halfNoofGlyphRows);
    w.Put32(0);  // pad
    for (const FontGlyph& g : sorted) {
      w.Put16((uint16_t)g.code);
      w.Put16((uint16_t)g.xPos);
      w.Put16((uint16_t)g.yPos);
      w.Put8((uint8_t)g.width);
      w.Put8((uint8_t)g.height);
    }
  }
  if (!desc.texture.empty()) {
    w.Align(32);
    const size_t at = w.PutBytes(desc.texture.data(), desc.texture.size());
    w.Set32(font::kTexture, (uint32_t)at);
  }
  return w.Bytes();
}

// Picks the characters, places them on a page, draws them and builds the texture. Only the glyphs,
// texture, font type and line height of *out are set; its ids, CRC and half-glyph counts stay as
// the caller left them. A failure while building the texture leaves the glyph list already
// replaced.
bool BuildUnifontFont(const UnifontFontOptions& options, FontDesc* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::string path = options.hexPath.empty() ? UnifontPath() : options.hexPath;
  UnifontMap base, extra;
  if (path.empty() || !ReadUnifontHex(path, &base)) return fail("cannot read Unifont's hex file '" + path + "'");
  if (!options.extraHexPath.empty() && !ReadUnifontHex(options.extraHexPath, &extra))
    return fail("cannot read '" + options.extraHexPath + "'");
  const int scale = std::max(1, options.scale);

  // The characters and the Unicode glyph each one shows.
  std::vector<std::pair<uint32_t, uint32_t>> wanted;  // (font code, Unicode)
  if (options.fontType == kFont8Bit) {
    wanted.push_back({27, 0xFFFD});
    // 0x7F to 0x9F are left out, so BuildFont gives them entries of zero size.
    for (uint32_t c = 32; c <= 255; ++c)
      if (c < 0x7F || c >= 0xA0) wanted.push_back({c, c});
  } else {
    std::vector<uint32_t> codes = options.codes;
    codes.push_back(32);
    std::sort(codes.begin(), codes.end());
    // BuildFont refuses a code that appears twice, so repeated characters in the source are merged
    // here.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    wanted.push_back({27, 0xFFFD});
    // 27 is skipped because it was added above for the missing glyph. Codes above 0xFFFF are
    // dropped here without an error, whereas BuildFont would reject them.
    for (uint32_t c : codes)
      if (c != 27 && c != 30 && c <= 0xFFFF) wanted.push_back({c, c});
  }
  auto find = [&](uint32_t u) -> const UnifontGlyph* {
    auto it = extra.find(u);
    if (it != extra.end()) return &it->second;
    it = base.find(u);
    return it != base.end() ? &it->second : nullptr;
  };

  // Pack the glyphs in rows across a page 256 texels wide (512 when scaled), one texel of space
  // around each so that filtering never reaches a neighbour.
  const int pageW = scale > 1 ? 512 : 256;
  // The extra texel is the gap below a row; starting x and y at 1 gives the page its left and top
  // margin.
  const int cellH = 16 * scale + 1;
  int x = 1, y = 1;
  struct Placed {
    uint32_t code;
    const UnifontGlyph* g;
    int x, y;
  };
  // The glyph pointers refer to entries of base and extra, so neither map may be changed or
  // destroyed before drawing ends.
  std::vector<Placed> placed;
  for (const auto& [code, unicode] : wanted) {
    const UnifontGlyph* g = find(unicode);
    // A character in neither hex file is left out of the font and does not fail the build.
    if (!g) continue;
    const int w = g->width * scale;
    // The extra 1 keeps a free texel at the right edge. At scale 1, glyphs 8 wide advance by 9:
    // the 28th sits at x = 244 and fits, the 29th would start at 253 and wraps.
    if (x + w + 1 > pageW) {
      x = 1;
      y += cellH;
    }
    placed.push_back({code, g, x, y});
    x += w + 1;
  }
  // Doubles up to the first power of two that holds the last row: a single row at scale 1 needs 1
  // + 17 = 18 texels and gets 32.
  int pageH = 8;
  while (pageH < y + cellH) pageH *= 2;
  if (pageH > 1024) return fail("too many glyphs for one texture page");

  RgbaImage page = MakeImage(pageW, pageH, 0);
  out->glyphs.clear();
  for (const Placed& p : placed) {
    for (int gy = 0; gy < 16; ++gy)
      for (int gx = 0; gx < p.g->width; ++gx)
        if (p.g->Pixel(gx, gy))
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) page.Set(p.x + gx * scale + sx, p.y + gy * scale + sy, 0xFFFFFFFFu);
    FontGlyph fg;
    // The entry carries the font's code, not the Unicode one, so the picture of U+FFFD is found
    // under 27.
    fg.code = p.code;
    fg.xPos = (int16_t)p.x;
    fg.yPos = (int16_t)p.y;
    fg.width = (int16_t)(p.g->width * scale);
    fg.height = (int16_t)(16 * scale);
    out->glyphs.push_back(fg);
  }
  TextureDesc tex;
  tex.format = options.textureFormat;
  tex.frames.push_back(page);
  std::string texError;
  out->texture = BuildTexture(tex, &texError);
  if (out->texture.empty()) return fail("texture: " + texError);
  out->fontType = options.fontType;
  out->lineHeight = 16.0f * (float)scale;
  return true;
}

}  // namespace qftools

// --- the font source -----------------------------------------------------------------------------------

namespace qftools {

namespace {

// The code points of UTF-8 text; false for a malformed sequence.
bool DecodeUtf8(const std::string& s, std::vector<uint32_t>* out) {
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = (uint8_t)s[i];
    // The lead byte's high bits give the number of bytes that follow; a stray continuation byte
    // matches none and yields -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence must end inside the text: a three-byte lead at index 0 of a two-byte string fails
    // as 0 + 2 >= 2. For a single byte the limit is raised by one, so it passes.
    if (extra < 0 || i + (size_t)extra >= s.size() + (extra == 0)) return false;
    uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
      const uint8_t d = (uint8_t)s[i + (size_t)k];
      if ((d >> 6) != 2) return false;
      // Each following byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
      code = code << 6 | (d & 0x3F);
    }
    out->push_back(code);
    i += (size_t)extra + 1;
  }
  return true;
}

}  // namespace

// Settings go straight into *out as they are read, so a refused source can leave it partly
// changed. Defaults stay for settings that do not appear.
bool ParseFontSource(const std::string& text, UnifontFontOptions* out, std::string* error) {
  auto setting = [out](const std::string& key, std::istringstream& in, std::string* why) {
    bool ok = true;
    if (key == "type") {
      std::string v;
      ok = (bool)(in >> v);
      if (v == "8bit")
        out->fontType = kFont8Bit;
      else if (v == "16bit")
        out->fontType = kFont16Bit;
      else
        ok = false, *why = "type is 8bit or 16bit";
    } else if (key == "scale") {
      ok = ReadSourceInt(in, "scale", &out->scale, why, 1, 4);
    } else if (key == "format") {
      std::string v;
      ok = (bool)(in >> v) && (out->textureFormat = TexFormatByName(v)) != 0;
    } else if (key == "japanese") {
      out->extraHexPath = UnifontPath("unifont_jp.hex");
      ok = !out->extraHexPath.empty();
      *why = "unifont_jp.hex is not installed";
    } else if (key == "chars") {
      std::string rest;
      // Takes the rest of the line because >> would stop at the first space among the characters.
      // Leading spaces are dropped, which loses nothing as BuildUnifontFont adds 32 itself.
      // DecodeUtf8 appends, so further "chars" settings add to the set.
      std::getline(in, rest);
      const size_t start = rest.find_first_not_of(' ');
      ok = DecodeUtf8(start == std::string::npos ? std::string() : rest.substr(start), &out->codes);
      *why = "malformed UTF-8";
    } else {
      ok = false;
      *why = "unknown setting '" + key + "'";
    }
    return ok;
  };
  return ReadSourceSettings(text, setting, error);
}

bool CompileFontSources(std::vector<PackageFile>* files, std::string* error) {
  // Options and description are new for each source, so no setting carries over to the next file.
  // An empty result stands for failure, with *why set by the step that refused.
  auto compile = [](const PackageFile& f, std::string* why) -> std::vector<uint8_t> {
    UnifontFontOptions options;
    FontDesc desc;
    if (!ParseFontSource(std::string(f.data.begin(), f.data.end()), &options, why) ||
        !BuildUnifontFont(options, &desc, why))
      return {};
    return BuildFont(desc, why);
  };
  return CompileSources(files, ".font.txt", "FONT", compile, error);
}

}  // namespace qftools
