/*
 * Builds the slot by appending fields in their stored order, so each field's offset follows from
 * the sizes of those before it. BuildSaveSlot writes the header, story position and bonus words,
 * then builds the snapshot in a writer of its own, with BuildProgressBlock supplying the part
 * ahead of the node records. The snapshot is brought to a fixed size before it is appended, which
 * keeps the unlockables and options at the offsets in saveslotfmt. The constructors supply the
 * defaults that are more than plain initial values.
 */
#include "saveSlotWriter.h"

#include <string.h>

#include "toolImage.h"

namespace qftools {

const int kSlotPickupMaximums[kSlotPickupTypes] = {128, 768, 4, 4, 4, 96, 8, 4, 4, 4, 4, 4};

// Bits fill each byte from the lowest up, and unused high bits stay clear: 12 bits give 0xFF,
// 0x0F.
SlotBits FullBits(int bits) {
  SlotBits b;
  b.bits = bits;
  b.bytes.assign((size_t)((bits + 7) / 8), 0);
  for (int i = 0; i < bits; ++i) b.bytes[(size_t)(i / 8)] |= (uint8_t)(1u << (i % 8));
  return b;
}

SaveProgressDesc::SaveProgressDesc() {
  for (auto& level : pickups)
    for (int t = 0; t < kSlotPickupTypes; ++t) level[t] = FullBits(kSlotPickupMaximums[t]);
  for (int t = 0; t < kSlotPickupTypes; ++t) levelPickups[t] = FullBits(kSlotPickupMaximums[t]);
  // Objectives get 64 clear bits, not an empty block, so each still takes its count word and 8
  // bytes.
  for (SlotBits& o : objectives) {
    o.bits = 64;
    o.bytes.assign(8, 0);
  }
}

SaveSlotDesc::SaveSlotDesc() {
  // Per major level: character, alt character, effect, skin (unlockable, texture); 146 / 29 = none.
  static const int kDefaults[kSlotMajorLevels][8] = {
      {1, 0, 146, 29, 13, 17, 9, 12},    {17, 4, 146, 29, 14, 18, 146, 29}, {7, 8, 18, 9, 146, 29, 146, 29},
      {2, 1, 146, 29, 146, 29, 146, 29}, {4, 5, 146, 29, 16, 19, 11, 13},  {8, 10, 146, 29, 20, 20, 146, 29},
      {0, 2, 146, 29, 15, 21, 146, 29},  {5, 6, 146, 29, 146, 29, 146, 29}, {3, 3, 146, 29, 146, 29, 10, 14},
      {6, 7, 146, 29, 146, 29, 12, 15},  {146, 29, 146, 29, 146, 29, 19, 16}};
  for (int m = 0; m < kSlotMajorLevels; ++m) {
    const int* d = kDefaults[m];
    // The table holds pairs, but the slot wants four zeros, the first of each pair, then the
    // second of each. Level 0 becomes 0, 0, 0, 0, 1, 146, 13, 9, 0, 29, 17, 12.
    const int words[12] = {0, 0, 0, 0, d[0], d[2], d[4], d[6], d[1], d[3], d[5], d[7]};
    memcpy(bonus[m], words, sizeof words);
  }
}

// Longer names are cut at 64 bytes, and a name that fills the field has no ending zero.
static void PutName(ImageWriter& w, const std::string& s) {
  uint8_t field[64] = {};
  memcpy(field, s.data(), s.size() < 64 ? s.size() : 64);
  w.PutBytes(field, 64);
}

static void PutBits(ImageWriter& w, const SlotBits& b) {
  w.Put32((uint32_t)b.bits);
  // An empty block is its count word alone; the size formula below would give it one byte.
  if (b.bits == 0) return;
  std::vector<uint8_t> bytes = b.bytes;
  bytes.resize((size_t)((b.bits - 1) / 8 + 1), 0);
  w.PutBytes(bytes.data(), bytes.size());
  w.Align(4);
}

static uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

std::vector<uint8_t> BuildProgressBlock(const SaveProgressDesc& d) {
  ImageWriter w;
  // With the default maximums each level takes 208 bytes. Blocks vary in size with their bit
  // counts, so changing a count moves everything after it.
  for (const auto& level : d.pickups)
    for (const SlotBits& b : level) PutBits(w, b);
  w.Put32((uint32_t)d.tobbleSeeds);
  w.Put32((uint32_t)d.nimbrelSeeds);
  for (uint32_t c : d.checkpointCRCs) w.Put32(c);
  for (float f : d.checkpointValues) w.Put32(FloatBits(f));
  PutName(w, d.nextWorld);
  PutName(w, d.transition);
  w.Put32((uint32_t)d.transitionType);
  PutName(w, d.loadingTransition);
  w.Put32((uint32_t)d.loadingTransitionType);
  for (int t = 0; t < kSlotPickupTypes; ++t) {
    w.Put32((uint32_t)d.levelCollected[t]);
    PutBits(w, d.levelPickups[t]);
  }
  w.Put32(d.roomCRC);
  w.Put32((uint32_t)d.tobbleRestore);
  w.Put32((uint32_t)d.nimbrelRestore);
  for (int g = 0; g < kSlotObjectiveGroups; ++g) {
    PutBits(w, d.objectives[g]);
    w.Put32((uint32_t)d.objectivesRegistered[g]);
    w.Put32((uint32_t)d.objectivesCollected[g]);
  }
  w.Put32(d.objectiveTextCRC);
  for (int c : d.levelsComplete) w.Put32((uint32_t)c);
  return w.Bytes();
}

std::vector<uint8_t> BuildSaveSlot(const SaveSlotDesc& d) {
  ImageWriter w;
  w.Put32((uint32_t)d.used);
  w.Put32((uint32_t)d.gameCompleted);
  w.PutBytes(d.saveTime, 6);
  w.PutZeros(2);
  w.Put32((uint32_t)d.version);
  w.Put32((uint32_t)d.saveMode);
  w.Put32((uint32_t)d.levelID);
  PutName(w, d.levelName);
  w.Put32((uint32_t)d.totalZs);
  PutName(w, d.storyTransition);
  PutName(w, d.storyNextWorld);
  w.Put32((uint32_t)d.storyTransitionType);
  PutName(w, d.storyLoadingTransition);
  w.Put32((uint32_t)d.storyLoadingTransitionType);
  for (const auto& s : d.bonus)
    for (int v : s) w.Put32((uint32_t)v);
  // The snapshot: used size, a zero word, the progress block, the records, zeros to its end.
  ImageWriter snap;
  // The used size is known only at the end, so its word is reserved here and set below.
  snap.Put32(0);
  snap.Put32(0);
  if (d.withSnapshot) {
    const std::vector<uint8_t> block = BuildProgressBlock(d.progress);
    snap.PutBytes(block.data(), block.size());
    for (const SaveNodeRecordDesc& r : d.records) {
      std::vector<uint8_t> payload = r.payload;
      payload.resize((payload.size() + 3) & ~(size_t)3, 0);
      // The size counts the record's own 8-byte head and the padding: a 5-byte payload is padded
      // to 8 and gives 16. An override changes this word, not the bytes written.
      snap.Put32(r.sizeOverride >= 0 ? (uint32_t)r.sizeOverride : (uint32_t)(8 + payload.size()));
      snap.Put32(r.crc);
      snap.PutBytes(payload.data(), payload.size());
    }
    snap.Set32(0, (uint32_t)snap.Size());
  }
  // Applied last, so it replaces the counted size and also works on an empty snapshot.
  if (d.usedSizeOverride >= 0) snap.Set32(0, (uint32_t)d.usedSizeOverride);
  std::vector<uint8_t> snapshot = snap.Bytes();
  snapshot.resize(saveslotfmt::kSnapshot, 0);
  w.PutBytes(snapshot.data(), snapshot.size());
  uint8_t unlockables[20] = {};
  for (int id : d.unlocked)
    if (id >= 0 && id < 146) unlockables[id / 8] |= (uint8_t)(1u << (id % 8));
  w.PutBytes(unlockables, sizeof unlockables);
  for (int v : d.options) w.Put32((uint32_t)v);
  w.Put32(d.optionFlags);
  std::vector<uint8_t> out = w.Bytes();
  if (d.truncateTo && d.truncateTo < out.size()) out.resize(d.truncateTo);
  return out;
}

}  // namespace qftools
