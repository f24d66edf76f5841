// The memory-card save slot: a 93,028-byte big-endian image (the card layer adds its own header,
// icons and checksums around it) carrying the slot header, the story-mode position, the bonus-item
// selections, a level snapshot, the unlockables and the options.
#pragma once

#define GAME_SAVE_VERSION 30
#define GAME_SNAPSHOT_SIZE 92160

namespace saveslot {
constexpr int kUsed = 0, kGameCompleted = 4, kSaveTime = 8, kVersion = 16, kSaveMode = 20, kLevelID = 24,
              kLevelName = 28, kTotalZs = 92, kStoryTransitionName = 96, kStoryNextWorldName = 160,
              kStoryTransitionType = 224, kStoryLoadingTransitionName = 228, kStoryLoadingTransitionType = 292,
              kBonusItemSelections = 296, kBonusSelectionBytes = 48, kNodeData = 824, kUnlockables = 92984,
              kUnlockableBytes = 19, kOptions = 93004, kOptionsBytes = 24, kSize = 93028;
constexpr int kNameBytes = 64;
}  // namespace saveslot

struct CGameSaveSlot {
  alignas(4) unsigned char m_abData[saveslot::kSize];
};
static_assert(sizeof(CGameSaveSlot) == 93028, "the save slot is 93,028 bytes");
