// Name CRCs, tags and the big-endian image writer.
#include "toolImage.h"

#include <stdio.h>
#include <string.h>

namespace qftools {

namespace {
// Supplies the byte-level groundwork for the format writers: checksums, tags, a big-endian buffer
// and whole-file reading and writing. The checksums share one 256-entry table that handles a byte
// at a time, and the text variants end in the same byte loop. The buffer is appended to in order,
// and fields whose values are known late are written first as placeholders and overwritten through
// their offsets.
struct CRCTable {
  uint32_t t[256];
  CRCTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
      t[i] = c;
    }
  }
};
// Built on the first call and shared from then on.
const CRCTable& Table() {
  static const CRCTable table;
  return table;
}
}  // namespace

uint32_t CRC32(const void* data, size_t size, uint32_t accum) {
  const uint8_t* p = (const uint8_t*)data;
  // The top byte leaves the register and, mixed with the input byte, picks the entry. From an
  // accum of 0, leading zero bytes leave it at 0, so they do not affect the result.
  for (size_t i = 0; i < size; ++i) accum = (accum << 8) ^ Table().t[(accum >> 24) ^ p[i]];
  return accum;
}

uint32_t StringCRC(const std::string& text, uint32_t accum) { return CRC32(text.data(), text.size(), accum); }

uint32_t StringLwrCRC(const std::string& text, uint32_t accum) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 0x20);
  return StringCRC(lower, accum);
}

uint32_t Tag(const std::string& four) {
  uint32_t v = 0;
  // Characters after the fourth are ignored.
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | (uint8_t)(i < four.size() ? four[i] : ' ');
  return v;
}

// Like the other Put methods, returns the offset where the value starts, which a caller can keep
// for a later Set.
size_t ImageWriter::Put8(uint8_t v) {
  bytes_.push_back(v);
  return bytes_.size() - 1;
}
size_t ImageWriter::Put16(uint16_t v) {
  size_t at = bytes_.size();
  bytes_.push_back((uint8_t)(v >> 8));
  bytes_.push_back((uint8_t)v);
  return at;
}
size_t ImageWriter::Put32(uint32_t v) {
  size_t at = bytes_.size();
  for (int s = 24; s >= 0; s -= 8) bytes_.push_back((uint8_t)(v >> s));
  return at;
}
size_t ImageWriter::PutBytes(const void* data, size_t size) {
  size_t at = bytes_.size();
  const uint8_t* p = (const uint8_t*)data;
  bytes_.insert(bytes_.end(), p, p + size);
  return at;
}
size_t ImageWriter::PutZeros(size_t size) {
  size_t at = bytes_.size();
  bytes_.resize(bytes_.size() + size, 0);
  return at;
}
size_t ImageWriter::Align(size_t alignment) {
  // Rounds up: 45 bytes aligned to 32 become 64, and 64 stay 64. An alignment of 0 or 1 changes
  // nothing, which also avoids dividing by zero.
  if (alignment > 1) bytes_.resize((bytes_.size() + alignment - 1) / alignment * alignment, 0);
  return bytes_.size();
}
// Overwrites in place and never grows the image, so all four bytes from at must already exist.
void ImageWriter::Set32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_[at + i] = (uint8_t)(v >> (24 - 8 * i));
}
void ImageWriter::Set16(size_t at, uint16_t v) {
  bytes_[at] = (uint8_t)(v >> 8);
  bytes_[at + 1] = (uint8_t)v;
}
uint32_t ImageWriter::Get32(size_t at) const {
  return ((uint32_t)bytes_[at] << 24) | ((uint32_t)bytes_[at + 1] << 16) | ((uint32_t)bytes_[at + 2] << 8) |
         bytes_[at + 3];
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered data may only fail to reach the disk then.
  return fclose(f) == 0 && ok;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  // Happens after the open, so a file that cannot be opened leaves the caller's bytes as they
  // were.
  bytes->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart. After an error,
  // bytes keeps what was read before it.
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

}  // namespace qftools
