// The save-slot builder: lays out the game's 93,028-byte save slot and its level snapshot item by
// item from a description (slot header, story-mode position, bonus selections, the progress block,
// node records with given payloads, unlockables, options), big-endian, with knobs for the corrupt
// slots the tests need. Written apart from the game's own writer, so that each checks the other.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace qftools {

constexpr int kSlotLevels = 41, kSlotPickupTypes = 12, kSlotObjectiveGroups = 17, kSlotMajorLevels = 11;

/// The bits of each pickup type's block.
extern const int kSlotPickupMaximums[kSlotPickupTypes];

/// A stored bit block: its count and bytes ((bits - 1) / 8 + 1 of them; fewer are padded with zeros).
struct SlotBits {
  int bits = 0;
  std::vector<uint8_t> bytes;
};
/// A block of `bits` bits, all set.
SlotBits FullBits(int bits);

struct SaveProgressDesc {
  SaveProgressDesc();  // every pickup present, no objective, nothing complete
  SlotBits pickups[kSlotLevels][kSlotPickupTypes];
  int tobbleSeeds = 0, nimbrelSeeds = 0;
  uint32_t checkpointCRCs[5] = {};
  float checkpointValues[3] = {};
  std::string nextWorld, transition;
  int transitionType = 0;
  std::string loadingTransition;
  int loadingTransitionType = 0;
  int levelCollected[kSlotPickupTypes] = {};
  SlotBits levelPickups[kSlotPickupTypes];
  uint32_t roomCRC = 0;
  int tobbleRestore = 0, nimbrelRestore = 0;
  SlotBits objectives[kSlotObjectiveGroups];
  int objectivesRegistered[kSlotObjectiveGroups] = {};
  int objectivesCollected[kSlotObjectiveGroups] = {};
  uint32_t objectiveTextCRC = 0;
  int levelsComplete[kSlotLevels] = {};
};

struct SaveNodeRecordDesc {
  uint32_t crc = 0;
  std::vector<uint8_t> payload;  // padded to 4
  int sizeOverride = -1;         // knob: the size word as stored
};

struct SaveSlotDesc {
  SaveSlotDesc();  // a fresh game's slot of the default bonus selections and options
  int used = 1, gameCompleted = 0;
  uint8_t saveTime[6] = {};
  int version = 30, saveMode = 1, levelID = 0;
  std::string levelName;
  int totalZs = 0;
  std::string storyTransition, storyNextWorld;
  int storyTransitionType = 0;
  std::string storyLoadingTransition;
  int storyLoadingTransitionType = 0;
  int bonus[kSlotMajorLevels][12];
  bool withSnapshot = true;  // false: an empty snapshot (used size 0)
  SaveProgressDesc progress;
  std::vector<SaveNodeRecordDesc> records;
  std::vector<int> unlocked;  // unlockable ids set
  int options[5] = {180, 220, 220, 0, 0};
  uint32_t optionFlags = 0x08000000u;  // live info on
  // Knobs.
  int usedSizeOverride = -1;  // the snapshot's used-size word as stored
  size_t truncateTo = 0;      // cut the slot to this many bytes (0: whole)
};

/// The progress block alone, as it starts at offset 8 of a snapshot.
std::vector<uint8_t> BuildProgressBlock(const SaveProgressDesc& desc);
/// The whole slot (93,028 bytes unless truncated).
std::vector<uint8_t> BuildSaveSlot(const SaveSlotDesc& desc);

namespace saveslotfmt {
constexpr size_t kVersion = 16, kLevelName = 28, kBonus = 296, kNodeData = 824, kUnlockables = 92984,
                 kOptions = 93004, kSize = 93028, kSnapshot = 92160;
}

}  // namespace qftools
