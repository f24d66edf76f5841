// The host folder of a memory card: its description and its files (see host/plcard.h).
#pragma once
#include <string>
#include <vector>

#include "host/plcard.h"
#include "sdk/card.h"

namespace plcard {

constexpr int kDefaultMegabits = 4;
constexpr int kDefaultSectorSize = 8192;
constexpr int kEntryBytes = 64;  // the status block at the head of each host file

struct Desc {
  int megabits = kDefaultMegabits;
  int sectorSize = kDefaultSectorSize;
  int state = PL_CARD_STATE_OK;
};

/// One file of the card: its status block as stored (offsets not computed) and its place.
struct Entry {
  bool used = false;
  CARDStat stat{};
  u8 permission = 4;
  u8 copyTimes = 0;
  u16 firstBlock = 0;
  u16 blocks = 0;
};

/// Reads the description; a missing one is written as a new formatted card. False (logged) when the
/// folder cannot be used or the description is malformed.
bool ReadDesc(const std::string& dir, Desc* desc);
bool WriteDesc(const std::string& dir, const Desc& desc);
/// Reads every file's status block; malformed host files are logged and left out.
void ScanFiles(const std::string& dir, const Desc& desc, Entry files[CARD_MAX_FILE]);
/// Writes a whole file (status block and length bytes of data, zero-filled to its sectors).
bool WriteFile(const std::string& dir, int fileNo, const Entry& entry, const u8* data, u32 length);
/// Reads length bytes of a file's data at offset.
bool ReadData(const std::string& dir, int fileNo, const Desc& desc, u32 offset, u32 length, void* out);
/// Replaces length bytes of a file's data at offset, keeping its status block.
bool WriteData(const std::string& dir, int fileNo, const Entry& entry, const Desc& desc, u32 offset, u32 length,
               const void* in);
bool RemoveFile(const std::string& dir, int fileNo);
/// Removes every file of the card (a format).
bool RemoveAllFiles(const std::string& dir);
/// The data offset and the display data offsets of a status block, as CARDGetStatus reports them.
void ComputeOffsets(CARDStat* stat);

}  // namespace plcard
