// Seed images of each resource kind, made by the writers in Tools/: small, and each reaching the
// paths of its reader (tables, palettes, frames, columns, commands, octree links).
#pragma once
#include <stdint.h>

#include <vector>

#include "fontWriter.h"
#include "lightMatrixWriter.h"
#include "packageWriter.h"
#include "splashWriter.h"
#include "stringTableWriter.h"
#include "subtitleWriter.h"
#include "textureWriter.h"

namespace qffuzz {

// Frame i passes 0x10203040 times i + 1, so the frames differ: the first gets 0x10203040, the
// second 0x20406080.
inline std::vector<uint8_t> SeedTexture(int32_t format = qftools::kTexRGBA8, int frames = 1, int levels = 1) {
  qftools::TextureDesc t;
  t.format = format;
  for (int i = 0; i < frames; ++i) t.frames.push_back(qftools::MakeImage(8, 8, 0x10203040u * (uint32_t)(i + 1)));
  t.mipLevels = levels;
  // One delay per frame, so the list's length follows the frame count; a single frame leaves it at
  // its default.
  if (frames > 1) t.frameDelays.assign((size_t)frames, 100);
  return qftools::BuildTexture(t);
}

inline std::vector<uint8_t> SeedFont(int32_t type) {
  qftools::FontDesc d;
  d.fontType = type;
  for (uint32_t c : {27u, 32u, 65u, 66u, 0x4E16u}) {
    // An 8-bit font cannot hold 0x4E16, so its seed has four glyphs where the other types have
    // five.
    if (type == qftools::kFont8Bit && c > 255) continue;
    d.glyphs.push_back({c, (int16_t)(c % 4 * 8), 0, 8, 8});
  }
  d.texture = SeedTexture(qftools::kTexI8);
  return qftools::BuildFont(d);
}

inline std::vector<uint8_t> SeedStringTable() {
  qftools::StringTableDesc desc;
  desc.noofExtraColumns = 1;
  qftools::StringEntryDesc a;
  a.id = "A";
  a.text = u"alpha";
  a.audio = "vo";
  a.extra = {"col"};
  qftools::StringCommandDesc c;
  a.commands = {c};
  // Leaves out audio, extra column and commands, so one table holds both a full entry and a bare
  // one.
  qftools::StringEntryDesc b;
  b.id = "B";
  b.text = u"beta";
  desc.entries = {a, b};
  return qftools::BuildStringTable(desc);
}

inline std::vector<uint8_t> SeedLightMatrix(bool octree) {
  // One byte per axis: (1, 2, 3) gives 0x4080C0. Coordinates must stay within 0 to 3, as 4 * 0x40
  // is 0x100 and would spill into the next byte.
  auto colour = [](int x, int y, int z) { return (uint32_t)(x * 0x40 << 16 | y * 0x40 << 8 | z * 0x40); };
  return octree ? qftools::BuildOctreeLightMatrix(4, colour) : qftools::BuildDenseLightMatrix(2, 2, 2, false, colour);
}

inline std::vector<uint8_t> SeedSubtitles() {
  qftools::SubtitleItemDesc a;
  a.duration = 100.0f;
  a.identifier = "one";
  qftools::SubtitleItemDesc b;
  b.startTime = 200.0f;
  b.identifier = "two";
  b.params = "p";
  // The flag is set by hand beside the text; the first item sets neither.
  b.hasParams = true;
  return qftools::BuildSubtitles({a, b});
}

inline std::vector<uint8_t> SeedSplash() { return qftools::BuildSplash(qftools::MakeImage(8, 8, 0xFF0000FFu)); }

inline qftools::PackageFile Member(const std::string& name, const char* tag, const std::vector<uint8_t>& data) {
  return {name, data, {qftools::Tag(tag)}};
}

}  // namespace qffuzz
