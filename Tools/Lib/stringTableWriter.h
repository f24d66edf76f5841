// The string-table writer: builds "STAB" images (the 60-byte table header, 24-byte entries, the
// command array, 16-bit texts, audio names and extra columns, every pointer field a byte offset from
// the image's start) and reads the sample disc's text source of a table.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "toolImage.h"

namespace qftools {

struct StringCommandDesc {
  uint8_t type = 0;  // EBStringCommand
  uint8_t flags = 0;
  uint8_t duration = 0;
  uint8_t params[4] = {0, 0, 0, 0};  // wave, colour or italic parameters
  uint32_t glyphCRC = 0;             // the texture of a custom glyph (type 1)
};

struct StringEntryDesc {
  std::string id;  // its CRC (case kept) identifies the entry
  std::u16string text;
  bool hasText = true;
  std::string audio;               // empty: none
  std::vector<std::string> extra;  // up to the table's column count; missing ones are none
  std::vector<StringCommandDesc> commands;
};

struct StringTableDesc {
  std::vector<StringEntryDesc> entries;  // in entry order: parts of one text follow each other
  uint32_t noofExtraColumns = 0;
  uint16_t groupId = 0;
  uint32_t packageId = 0;
};

std::vector<uint8_t> BuildStringTable(const StringTableDesc& desc);

/// Reads the text source of a table (see Data/README.md); false with *error naming the line.
bool ParseStringTableSource(const std::string& text, StringTableDesc* out, std::string* error);

/// Byte offsets inside a table image, for tests that build malformed tables.
namespace stab {
constexpr size_t kStrings = 32, kNoofStrings = 36, kFlag = 40, kHashTable = 44, kNoofExtraColumns = 48,
                 kCommands = 52, kNoofCommands = 56, kHeaderSize = 60;
constexpr size_t kEntryCommands = 0, kEntryString = 4, kEntryLength = 8, kEntryAudio = 12, kEntryCRC = 16,
                 kEntryExtra = 20, kEntryBytes = 24;
}  // namespace stab

}  // namespace qftools
