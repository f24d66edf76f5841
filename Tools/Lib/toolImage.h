// Helpers shared by the writers of the disc's formats: name CRCs as the system computes them, type
// tags, and a growing big-endian memory image.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace qftools {

/// The CRC of bytes continued from accum (polynomial 0x04C11DB7, most significant bit first, no final
/// XOR): the system's bkCRC32.
uint32_t CRC32(const void* data, size_t size, uint32_t accum = 0);
/// The CRC of a text with case kept (bkStringCRC).
uint32_t StringCRC(const std::string& text, uint32_t accum = 0);
/// The CRC of a text with A to Z lower-cased (bkStringLwrCRC).
uint32_t StringLwrCRC(const std::string& text, uint32_t accum = 0);
/// A type tag: four characters read as a big-endian word ("TEXR" = 0x54455852); shorter texts are
/// padded with spaces ("SET" is "SET ").
uint32_t Tag(const std::string& four);

/// A big-endian image that grows as it is written; offsets are byte positions from its start.
class ImageWriter {
 public:
  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }

  size_t Put8(uint8_t v);
  size_t Put16(uint16_t v);
  size_t Put32(uint32_t v);
  size_t PutBytes(const void* data, size_t size);
  size_t PutZeros(size_t size);
  /// Pads with zeros to a multiple of alignment; returns the new size.
  size_t Align(size_t alignment);
  void Set32(size_t at, uint32_t v);
  void Set16(size_t at, uint16_t v);
  uint32_t Get32(size_t at) const;

 private:
  std::vector<uint8_t> bytes_;
};

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);

}  // namespace qftools
