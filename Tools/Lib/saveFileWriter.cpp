// The memory-card save-file writer.
#include "saveFileWriter.h"

#include <string.h>

#include "toolImage.h"

namespace qftools {
namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = (uint8_t)(seed + i * 7);
  return v;
}

// Fills a 32-byte field: up to 30 characters, a newline and at least one zero.
void Line(ImageWriter& w, const std::string& text) {
  std::string t = text.substr(0, 30) + "\n";
  w.PutBytes(t.data(), t.size());
  w.PutZeros(32 - t.size());
}

// Shorter input is padded with zeros and longer input cut, so later offsets hold whatever the
// caller gives.
void Exact(ImageWriter& w, const std::vector<uint8_t>& v, size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes = v.empty() ? Pattern(size, seed) : v;
  bytes.resize(size, 0);
  w.PutBytes(bytes.data(), size);
}

}  // namespace

// 4160 is 64 of text, 3072 of banner and two 512-byte palettes. An empty icon list counts as one
// frame because BuildSaveFile writes a patterned one.
size_t SaveFileHeaderOffset(const SaveFileDesc& desc) {
  return 4160 + 1024 * (desc.iconFrames.empty() ? 1 : desc.iconFrames.size());
}

std::vector<uint8_t> BuildSaveFile(const SaveFileDesc& desc) {
  ImageWriter w;
  Line(w, desc.gameName);
  Line(w, desc.comment);
  Exact(w, desc.banner, 3072, 1);
  Exact(w, desc.bannerPalette, 512, 2);
  if (desc.iconFrames.empty()) {
    Exact(w, {}, 1024, 3);
  } else {
    for (size_t i = 0; i < desc.iconFrames.size(); ++i) Exact(w, desc.iconFrames[i], 1024, (uint8_t)(3 + i));
  }
  Exact(w, desc.iconPalette, 512, 9);
  const size_t h = w.Size();
  w.Put32((uint32_t)desc.version);
  w.Put32((uint32_t)desc.data.size());
  w.Put32(CRC32(desc.data.data(), desc.data.size()) + (desc.badDataCRC ? 1 : 0));
  // Covers the file from its first byte through the data CRC word, so it must come after them.
  // With badDataCRC alone this CRC still matches. Neither CRC covers the description.
  w.Put32(CRC32(w.Bytes().data(), h + 12) + (desc.badHeaderCRC ? 1 : 0));
  // The last of the 40 units stays zero, ending the text.
  for (size_t i = 0; i < 40; ++i) w.Put16(i < 39 && i < desc.description.size() ? desc.description[i] : 0);
  w.PutBytes(desc.data.data(), desc.data.size());
  w.Align((size_t)desc.sectorSize);
  return w.Bytes();
}

}  // namespace qftools
