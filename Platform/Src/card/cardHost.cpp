// The host controls of the memory cards: inserting and pulling cards, their state, fixtures put
// straight onto a card, and injected faults.
#include <string.h>

#include "cardSlots.h"
#include "host/plcard.h"

using namespace plcard;

extern "C" {

// --- host controls -------------------------------------------------------------------------------

int PLCardMakeImage(const char* dir, int megabits, int sectorSize) {
  // Empties the folder of card files before writing the new descriptor. The sizes are stored as
  // given, without a check.
  if (!dir) return 0;
  Desc d;
  d.megabits = megabits;
  d.sectorSize = sectorSize;
  Desc probe;
  plcard::ReadDesc(dir, &probe);  // makes the folder when it is missing
  return plcard::RemoveAllFiles(dir) && plcard::WriteDesc(dir, d);
}

void PLCardInsert(int slot, const char* dir) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  if (slot < 0 || slot > 1) return;
  Slot& s = c.slots[slot];
  // Pulling first marks a running operation as lost and an owed detach as pending. The nested call
  // relies on the lock being recursive. A slot never used is not filled with its default card just
  // to replace it.
  if (s.inited && s.present) PLCardPull(slot);
  // Saved because InsertLocked clears detachPending.
  CARDCallback detach = s.detach;
  bool detachPending = s.detachPending;
  InsertLocked(slot, dir ? std::string(dir) : DefaultDir(slot));
  // A detach not yet delivered still reaches the program, though the new card is in.
  s.detach = detach;
  s.detachPending = detachPending;
  if (detachPending) Schedule(s);
}

// The operation in flight is not ended here: opLost makes OnAlarm report NOCARD for it, even if a
// new card is in by then. A card that was not mounted owes no detach.
void PLCardPull(int slot) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  if (!s || !s->present) return;
  s->present = false;
  if (s->mounted) s->detachPending = true;
  s->mounted = false;
  if (s->busy) s->opLost = true;
  if (s->detachPending || s->busy) Schedule(*s);
}

const char* PLCardFolder(int slot) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  // The pointer leads into the slot's own string, so it holds only until another card is inserted.
  return s && s->present ? s->dir.c_str() : nullptr;
}

void PLCardSetState(int slot, int state) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  // The range test relies on OK being the lowest state and WRONGDEVICE the highest. The state is
  // also stored in the folder, so it survives a new insertion.
  if (!s || state < PL_CARD_STATE_OK || state > PL_CARD_STATE_WRONGDEVICE) return;
  s->desc.state = state;
  plcard::WriteDesc(s->dir, s->desc);
}

int PLCardFill(int slot, u32 leaveBytes) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  if (!s || !Usable(*s)) return 0;
  // An unmounted card has an empty table, which would make every block look free.
  if (!s->mounted) plcard::ScanFiles(s->dir, s->desc, s->files);
  // The remainder is rounded down to whole blocks: with sectors of 8192 bytes, leaveBytes of 20000
  // keeps 2 blocks free. One file takes all the rest.
  s32 blocks = FreeBlocks(*s) - (s32)(leaveBytes / (u32)s->desc.sectorSize);
  if (blocks <= 0) return 1;
  const u8 game[4] = {'F', 'I', 'L', 'L'}, company[2] = {'0', '0'};
  for (int n = 0;; ++n) {
    std::string name = "filler" + std::to_string(n);
    // Searched across all games, so repeated fills take filler0, filler1 and so on.
    if (FindFile(*s, name.c_str(), false) < 0)
      return CreateFile(*s, slot, name, game, company, (u32)blocks * (u32)s->desc.sectorSize, nullptr, 0, nullptr) >= 0;
  }
}

s32 PLCardPutFile(int slot, const CARDStat* stat, const void* data, u32 length) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  if (!s || !stat || !Usable(*s)) return -1;
  if (!s->mounted) plcard::ScanFiles(s->dir, s->desc, s->files);
  u32 sector = (u32)s->desc.sectorSize;
  // Rounds up to whole sectors: 10000 bytes with sectors of 8192 make 16384. An empty file still
  // gets one sector, as CreateFile refuses size 0.
  u32 size = (length + sector - 1) / sector * sector;
  std::string name(stat->fileName, strnlen(stat->fileName, CARD_FILENAME_MAX));
  s32 fileNo = CreateFile(*s, slot, name, stat->gameName, stat->company, size ? size : sector, data, length, nullptr);
  if (fileNo < 0) return -1;
  // CreateFile has already written the file with default icon fields; this edits the table entry,
  // and the file is written a second time to carry them. A time of 0 keeps the one CreateFile
  // stamped.
  Entry& e = s->files[fileNo];
  e.stat.bannerFormat = stat->bannerFormat;
  e.stat.iconAddr = stat->iconAddr;
  e.stat.iconFormat = stat->iconFormat;
  e.stat.iconSpeed = stat->iconSpeed;
  e.stat.commentAddr = stat->commentAddr;
  if (stat->time) e.stat.time = stat->time;
  std::vector<u8> body(e.stat.length, 0);
  if (data) memcpy(body.data(), data, length);
  if (!plcard::WriteFile(s->dir, fileNo, e, body.data(), (u32)body.size())) return -1;
  return fileNo;
}

s32 PLCardGetFile(int slot, const char* fileName, const char* gameName, CARDStat* stat, void* data, u32 size) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  if (!s || !fileName || !Usable(*s)) return -1;
  // A fresh scan into a local table shows what the folder holds now, mounted or not, and leaves
  // the slot's table alone.
  Entry files[CARD_MAX_FILE];
  plcard::ScanFiles(s->dir, s->desc, files);
  for (s32 i = 0; i < CARD_MAX_FILE; ++i) {
    const Entry& e = files[i];
    if (!e.used || strncmp(e.stat.fileName, fileName, CARD_FILENAME_MAX)) continue;
    if (gameName && memcmp(e.stat.gameName, gameName, 4)) continue;
    if (stat) {
      *stat = e.stat;
      plcard::ComputeOffsets(stat);
    }
    if (data && size) {
      u32 n = size < e.stat.length ? size : e.stat.length;
      if (!plcard::ReadData(s->dir, i, s->desc, 0, n, data)) return -1;
    }
    // The full length of the file, even when size cut the copied data short, so a caller can tell
    // that more exists.
    return (s32)e.stat.length;
  }
  return -1;
}

void PLCardFailOperation(int slot, int op, u32 n, s32 result) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  if (!s || op < 0 || op >= PL_CARD_OP_KINDS || n == 0) return;
  // n counts from now: after 5 writes, n = 1 makes the sixth one fail. With PL_CARD_OP_ANY
  // operations of every kind count.
  s->faults.push_back(Fault{op, s->counts[op] + n, result});
}

u32 PLCardOperations(int slot, int op) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(slot);
  return s && op >= 0 && op < PL_CARD_OP_KINDS ? s->counts[op] : 0;
}

void PLCardSetGameCode(const char* gameName, const char* company) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  // Leaving out either code goes back to the disc's own. Otherwise exactly 4 and 2 bytes are read,
  // with no terminator needed.
  if (!gameName || !company) {
    c.gameName[0] = 0;
    return;
  }
  memcpy(c.gameName, gameName, 4);
  memcpy(c.company, company, 2);
}

void PLCardResetHost(void) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  c.gameName[0] = 0;
  for (Slot& s : c.slots) {
    // With the alarm cancelled and the callbacks dropped, nothing from before the reset is
    // reported. Counts, faults and the mount are cleared when Get next inserts the default card.
    OSCancelAlarm(&s.alarm);
    s.busy = false;
    s.opLost = false;
    s.work = nullptr;
    s.callback = nullptr;
    s.detach = nullptr;
    s.detachPending = false;
    s.inited = false;
  }
}

}  // extern "C"
