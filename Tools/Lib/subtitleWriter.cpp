/*
 * Writes the items with zero string offsets, then appends the strings and patches each offset into
 * its item.
 */
#include "subtitleWriter.h"

#include <string.h>

#include "packageWriter.h"

namespace qftools {

std::vector<uint8_t> BuildSubtitles(const std::vector<SubtitleItemDesc>& items, uint16_t groupId) {
  ImageWriter w;
  w.PutBytes(ResourceImage(groupId).data(), 32);
  w.Put32((uint32_t)items.size());
  std::vector<size_t> fields;
  for (const SubtitleItemDesc& it : items) {
    uint32_t bits;
    // Floats are stored as their bit patterns.
    memcpy(&bits, &it.startTime, 4);
    w.Put32(bits);
    memcpy(&bits, &it.duration, 4);
    w.Put32(bits);
    w.Put8(it.r);
    w.Put8(it.g);
    w.Put8(it.b);
    w.Put8(it.a);
    fields.push_back(w.Put32(0));
    w.Put32(0);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    // A false flag keeps offset 0; an empty string with a true flag still gets its terminator.
    if (items[i].hasIdentifier) {
      w.Set32(fields[i], (uint32_t)w.PutBytes(items[i].identifier.c_str(), items[i].identifier.size() + 1));
    }
    if (items[i].hasParams) {
      w.Set32(fields[i] + 4, (uint32_t)w.PutBytes(items[i].params.c_str(), items[i].params.size() + 1));
    }
  }
  w.Align(4);
  return w.Bytes();
}

}  // namespace qftools
