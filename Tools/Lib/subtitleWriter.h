// The subtitle writer: builds "SUBT" images (the 32-byte head, the item count, 20-byte items, then
// the zero-terminated strings the items name by offset from the image's start).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "toolImage.h"

namespace qftools {

struct SubtitleItemDesc {
  float startTime = 0.0f;  // milliseconds
  float duration = 0.0f;
  uint8_t r = 0, g = 0, b = 0, a = 0;  // 0..127; a = 0: no colour of its own
  std::string identifier;  // empty with hasIdentifier false: offset 0
  std::string params;
  bool hasIdentifier = true;
  bool hasParams = false;
};

std::vector<uint8_t> BuildSubtitles(const std::vector<SubtitleItemDesc>& items, uint16_t groupId = 0);

namespace subt {
constexpr size_t kNumSubtitles = 32, kItems = 36, kItemBytes = 20;
constexpr size_t kItemStart = 0, kItemDuration = 4, kItemColour = 8, kItemIdentifier = 12, kItemParams = 16;
}  // namespace subt

}  // namespace qftools
