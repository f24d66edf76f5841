// The CARD library over host folders. Each slot has at most one operation in flight; an
// asynchronous call records its work and schedules an alarm, and the work is done and its callback
// run when the platform next polls the alarms (each retrace wait, which every flip makes), with
// interrupts disabled as a completion interrupt would have them.
#include <stdio.h>
#include <string.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cardImage.h"
#include "cardSlots.h"
#include "host/plcard.h"
#include "host/plhost.h"
#include "sdk/card.h"
#include "sdk/dvd.h"
#include "sdk/os.h"

namespace plcard {

// The object is created on first use and never deleted, so slot pointers captured by queued work
// stay usable.
Card& C() {
  static Card* c = new Card();
  return *c;
}

// A folder named by the host wins; otherwise each slot gets its own folder under the output
// directory.
std::string DefaultDir(int slot) {
  const char* given = PLHostCardDir(slot);
  if (given) return given;
  return std::string(PLHostOutputDir()) + (slot == 0 ? "/card-a" : "/card-b");
}

// Reads only the descriptor. The file table stays empty until a mount, or a host control that
// needs it, scans the folder.
void LoadCard(Slot& s) {
  s.descOk = plcard::ReadDesc(s.dir, &s.desc);
  s.mounted = false;
  for (Entry& e : s.files) e = Entry();
}

// The caller holds the lock. The operation counts restart at zero and pending faults go, since a
// fault's trigger is a count on the card that was in. The detach callback and any operation in
// flight are not touched here.
void InsertLocked(int chan, const std::string& dir) {
  Slot& s = C().slots[chan];
  s.inited = true;
  s.dir = dir;
  s.present = true;
  s.detachPending = false;
  for (u32& n : s.counts) n = 0;
  s.faults.clear();
  LoadCard(s);
}

// The first use of a slot puts its default card in, so callers need no setup. PLCardResetHost
// clears inited to make this happen again. Any channel but 0 and 1 gives null.
Slot* Get(s32 chan) {
  if (chan < 0 || chan > 1) return nullptr;
  Slot& s = C().slots[chan];
  if (!s.inited) InsertLocked(chan, DefaultDir(chan));
  return &s;
}

// A first byte other than zero marks a code set by the host, which replaces the one of the disc.
// Neither array is null-terminated.
void GameCode(u8 gameName[4], u8 company[2]) {
  Card& c = C();
  if (c.gameName[0]) {
    memcpy(gameName, c.gameName, 4);
    memcpy(company, c.company, 2);
    return;
  }
  const DVDDiskID* id = DVDGetCurrentDiskID();
  memcpy(gameName, id->gameName, 4);
  memcpy(company, id->company, 2);
}

// For the host controls: unlike Precheck it asks neither for a mount nor for an idle slot.
bool Usable(const Slot& s) { return s.present && s.descOk && s.desc.state != PL_CARD_STATE_WRONGDEVICE; }

// The result a call gets before anything is done: NOCARD, WRONGDEVICE or BUSY; READY to go on.
s32 Precheck(const Slot* s, bool needMount) {
  if (!s) return CARD_RESULT_FATAL_ERROR;
  // Presence and descriptor come first, because desc means nothing without them. BUSY is tested
  // before the mount, so a mount still in flight reports BUSY and not NOCARD.
  if (!s->present || !s->descOk) return CARD_RESULT_NOCARD;
  if (s->desc.state == PL_CARD_STATE_WRONGDEVICE) return CARD_RESULT_WRONGDEVICE;
  if (s->busy) return CARD_RESULT_BUSY;
  if (needMount && !s->mounted) return CARD_RESULT_NOCARD;
  return CARD_RESULT_READY;
}

// The file system of a mounted card is readable only once it is sound.
s32 FileSystemResult(const Slot& s) {
  switch (s.desc.state) {
    case PL_CARD_STATE_REPAIRABLE:
    case PL_CARD_STATE_BROKEN: return CARD_RESULT_BROKEN;
    case PL_CARD_STATE_ENCODING: return CARD_RESULT_ENCODING;
    default: return CARD_RESULT_READY;
  }
}

// Counts an accepted operation; the result of a fault that fires on it, 0 for none.
s32 CountOperation(Slot& s, int op) {
  // Only operations that passed the checks reach this point, so refused calls do not use up a
  // fault's count.
  ++s.counts[op];
  ++s.counts[PL_CARD_OP_ANY];
  for (size_t i = 0; i < s.faults.size(); ++i) {
    const Fault& f = s.faults[i];
    if ((f.op == op && s.counts[op] == f.at) || (f.op == PL_CARD_OP_ANY && s.counts[PL_CARD_OP_ANY] == f.at)) {
      // The result is copied out first, since f refers into the vector and the erase ends its
      // life. Each fault thus fires once.
      s32 r = f.result;
      s.faults.erase(s.faults.begin() + (long)i);
      return r;
    }
  }
  return 0;
}

// A fault's effect: NOCARD takes the card out at that moment.
s32 ApplyFault(Slot& s, s32 fault) {
  // The card stays out until the next insertion. A detach is owed only if the program had the card
  // mounted.
  if (fault == CARD_RESULT_NOCARD) {
    s.present = false;
    if (s.mounted) s.detachPending = true;
    s.mounted = false;
  }
  return fault;
}

void OnAlarm(OSAlarm* alarm, void*);

// The alarm may still be pending, for instance when a card is pulled during an operation, so it is
// cancelled before it is set up again.
void Schedule(Slot& s) {
  OSCancelAlarm(&s.alarm);
  OSCreateAlarm(&s.alarm);
  OSSetAlarm(&s.alarm, 0, OnAlarm);
}

// READY means only that the operation was accepted; its own result goes to the callback. A refused
// call returns the reason and never runs the callback. The work runs later, so it must not hold
// references to the caller's locals.
s32 StartAsync(s32 chan, int op, bool needMount, CARDCallback cb, std::function<s32()> work) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(chan);
  s32 r = Precheck(s, needMount);
  if (r != CARD_RESULT_READY) return r;
  s->busy = true;
  s->op = op;
  // The fault is chosen when the operation is accepted but takes effect in OnAlarm, so the
  // numbering follows the order of the calls.
  s->failWith = CountOperation(*s, op);
  s->work = std::move(work);
  s->callback = cb;
  Schedule(*s);
  return CARD_RESULT_READY;
}

// A synchronous operation that changes the card: counted and faulted like the others.
s32 RunSync(Slot& s, int op, const std::function<s32()>& work) {
  // A fault replaces the work altogether, so nothing is written to the card.
  s32 fault = CountOperation(s, op);
  if (fault) return ApplyFault(s, fault);
  return work();
}

// Finishes the operation in flight, delivers an owed detach, or does both in one run. The slot is
// recognised by the address of its alarm.
void OnAlarm(OSAlarm* alarm, void*) {
  Card& c = C();
  for (s32 chan = 0; chan < 2; ++chan) {
    Slot& s = c.slots[chan];
    if (alarm != &s.alarm) continue;
    CARDCallback cb = nullptr, detach = nullptr;
    s32 result = CARD_RESULT_READY;
    bool ran = false;
    {
      std::lock_guard<std::recursive_mutex> g(c.lock);
      if (s.busy) {
        ran = true;
        // opLost covers a card that was pulled and followed by another before the alarm ran:
        // present is true again, but the work must not touch the new card.
        if (!s.present || s.opLost) {
          result = CARD_RESULT_NOCARD;
        } else if (s.failWith) {
          result = ApplyFault(s, s.failWith);
        } else {
          result = s.work();
        }
        // The slot is idle and its callback taken out before the callback runs, so the callback
        // can start the next operation on the same slot.
        s.busy = false;
        s.opLost = false;
        s.work = nullptr;
        cb = s.callback;
        s.callback = nullptr;
      }
      // Looked at after the work, because ApplyFault may have set it a moment ago in this same
      // run.
      if (s.detachPending) {
        s.detachPending = false;
        detach = s.detach;
      }
    }
    // Called outside the lock's scope, the operation's result first and the loss of the card
    // second.
    if (ran && cb) cb(chan, result);
    if (detach) detach(chan, CARD_RESULT_NOCARD);
  }
}

// The range is tested before the table is indexed, so any number from a caller may be passed.
bool ValidFile(const Slot& s, s32 fileNo) { return fileNo >= 0 && fileNo < CARD_MAX_FILE && s.files[fileNo].used; }

s32 FreeBlocks(const Slot& s) {
  // A megabit is 131072 bytes: 4 megabits with sectors of 8192 bytes make 64 blocks, less the
  // system blocks. The product is taken in 64 bits, as large sizes would overflow 32.
  s32 total = (s32)((s64)s.desc.megabits * 131072 / s.desc.sectorSize) - CARD_SYSTEM_BLOCKS;
  for (const Entry& e : s.files)
    if (e.used) total -= e.blocks;
  return total < 0 ? 0 : total;
}

bool SameGame(const CARDStat& st) {
  u8 game[4], company[2];
  GameCode(game, company);
  return !memcmp(st.gameName, game, 4) && !memcmp(st.company, company, 2);
}

// Gives the lowest matching file number, or -1. The compare is bounded because a name may fill its
// field without a terminator. With thisGame false, files of other games match too.
s32 FindFile(const Slot& s, const char* fileName, bool thisGame) {
  for (s32 i = 0; i < CARD_MAX_FILE; ++i) {
    const Entry& e = s.files[i];
    if (e.used && !strncmp(e.stat.fileName, fileName, CARD_FILENAME_MAX) && (!thisGame || SameGame(e.stat)))
      return i;
  }
  return -1;
}

s32 CreateFile(Slot& s, s32 chan, const std::string& name, const u8 game[4], const u8 company[2], u32 size,
               const void* data, u32 dataBytes, CARDFileInfo* info) {
  // Returns the new file number, or a negative result. The slot's table changes only after the
  // host file is written, so a failure leaves the slot's view of the card as it was. The same name
  // may exist twice if the game or company code differs.
  if (name.size() > CARD_FILENAME_MAX) return CARD_RESULT_NAMETOOLONG;
  s32 fr = FileSystemResult(s);
  if (fr != CARD_RESULT_READY) return fr;
  if (size == 0 || size % (u32)s.desc.sectorSize) return CARD_RESULT_FATAL_ERROR;
  for (const Entry& e : s.files)
    if (e.used && !strncmp(e.stat.fileName, name.c_str(), CARD_FILENAME_MAX) && !memcmp(e.stat.gameName, game, 4) &&
        !memcmp(e.stat.company, company, 2))
      return CARD_RESULT_EXIST;
  // A file number whose host file is missing or unreadable is never reused: that file is kept.
  s32 fileNo = -1;
  for (s32 i = 0; i < CARD_MAX_FILE && fileNo < 0; ++i) {
    // File number 7 is looked for as /file007.gci. Only numbers free in the table are probed on
    // the host.
    char path[32];
    snprintf(path, sizeof path, "/file%03d.gci", i);
    FILE* f = s.files[i].used ? nullptr : fopen((s.dir + path).c_str(), "rb");
    if (f) fclose(f);
    if (!s.files[i].used && !f) fileNo = i;
  }
  if (fileNo < 0) return CARD_RESULT_NOENT;
  u32 blocks = size / (u32)s.desc.sectorSize;
  if ((s32)blocks > FreeBlocks(s)) return CARD_RESULT_INSSPACE;
  Entry e;
  e.used = true;
  memcpy(e.stat.fileName, name.data(), name.size());
  memcpy(e.stat.gameName, game, 4);
  memcpy(e.stat.company, company, 2);
  e.stat.length = size;
  e.stat.time = (u32)(PLClockPeek() / OS_TIMER_CLOCK);
  e.stat.iconAddr = 0xFFFFFFFFu;
  e.stat.commentAddr = 0xFFFFFFFFu;
  e.blocks = (u16)blocks;
  if (!plcard::WriteFile(s.dir, fileNo, e, (const u8*)data, dataBytes)) return CARD_RESULT_IOERROR;
  s.files[fileNo] = e;
  if (info) {
    info->chan = chan;
    info->fileNo = fileNo;
    info->offset = 0;
    info->length = (s32)size;
    info->iBlock = 0;
  }
  return fileNo;
}

// Takes over only the banner, icon and comment fields; name, codes and length keep their values
// whatever stat holds. The edit is made on a copy, and the data is read back because WriteFile is
// given the whole file.
s32 StoreStatus(Slot& s, s32 fileNo, const CARDStat* stat) {
  s32 fr = FileSystemResult(s);
  if (fr != CARD_RESULT_READY) return fr;
  if (!ValidFile(s, fileNo)) return CARD_RESULT_NOFILE;
  Entry e = s.files[fileNo];
  e.stat.bannerFormat = stat->bannerFormat;
  e.stat.iconAddr = stat->iconAddr;
  e.stat.iconFormat = stat->iconFormat;
  e.stat.iconSpeed = stat->iconSpeed;
  e.stat.commentAddr = stat->commentAddr;
  e.stat.time = (u32)(PLClockPeek() / OS_TIMER_CLOCK);
  std::vector<u8> data(e.stat.length);
  if (!plcard::ReadData(s.dir, fileNo, s.desc, 0, e.stat.length, data.data()) ||
      !plcard::WriteFile(s.dir, fileNo, e, data.data(), e.stat.length))
    return CARD_RESULT_IOERROR;
  s.files[fileNo] = e;
  return CARD_RESULT_READY;
}

// Checks a transfer of an open file: READY, or why it cannot be done.
s32 CheckTransfer(Slot& s, const CARDFileInfo* info, s32 length, s32 offset, s32 align) {
  s32 fr = FileSystemResult(s);
  if (fr != CARD_RESULT_READY) return fr;
  if (!ValidFile(s, info->fileNo)) return CARD_RESULT_NOFILE;
  if (length <= 0 || offset < 0 || length % align || offset % align) return CARD_RESULT_FATAL_ERROR;
  // Both values are non-negative here, so their sum stays below 2^32 and cannot wrap. In a file of
  // 8192 bytes, offset 4096 with length 4096 just fits, and any further aligned step gives LIMIT.
  if ((u32)offset + (u32)length > s.files[info->fileNo].stat.length) return CARD_RESULT_LIMIT;
  return CARD_RESULT_READY;
}

// A synchronous call on a mounted card, under the lock; with sound set the file system must be
// sound too. fn gets the slot.
template <typename F>
s32 OnMounted(s32 chan, bool sound, F fn) {
  // The lock is held throughout fn, so fn may use the slot freely and needs no checks of presence,
  // BUSY or mount.
  std::lock_guard<std::recursive_mutex> g(C().lock);
  Slot* s = Get(chan);
  s32 r = Precheck(s, true);
  if (r != CARD_RESULT_READY) return r;
  if (sound && (r = FileSystemResult(*s)) != CARD_RESULT_READY) return r;
  return fn(*s);
}

}  // namespace plcard

using namespace plcard;

extern "C" {

// Forgets mounts and detach callbacks of both slots, but an operation already in flight still
// completes.
void CARDInit(void) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  for (s32 chan = 0; chan < 2; ++chan) {
    Slot* s = Get(chan);
    s->mounted = false;
    s->detach = nullptr;
  }
}

// Needs no mount. The outputs are written only on READY, and either may be null.
s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(chan);
  if (!s) return CARD_RESULT_FATAL_ERROR;
  if (!s->present || !s->descOk) return CARD_RESULT_NOCARD;
  if (s->desc.state == PL_CARD_STATE_WRONGDEVICE) return CARD_RESULT_WRONGDEVICE;
  if (s->busy) return CARD_RESULT_BUSY;
  if (memSize) *memSize = s->desc.megabits;
  if (sectorSize) *sectorSize = s->desc.sectorSize;
  return CARD_RESULT_READY;
}

s32 CARDMountAsync(s32 chan, void*, CARDCallback detachCallback, CARDCallback attachCallback) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(chan);
  // Checked ahead of StartAsync so that a refused mount does not replace the detach callback of an
  // earlier one. The lock held across both keeps the answer the same.
  s32 r = Precheck(s, false);
  if (r != CARD_RESULT_READY) return r;
  s->detach = detachCallback;
  return StartAsync(chan, PL_CARD_OP_MOUNT, false, attachCallback, [s]() -> s32 {
    // Mounting a mounted card skips the scan and keeps the table. Otherwise the descriptor is read
    // again, since the folder may have changed after the insertion.
    if (!s->mounted) {
      s->descOk = plcard::ReadDesc(s->dir, &s->desc);
      if (!s->descOk) return CARD_RESULT_NOCARD;
      plcard::ScanFiles(s->dir, s->desc, s->files);
    }
    // A damaged file system leaves the card mounted, so that it can be checked or formatted.
    s->mounted = true;
    return FileSystemResult(*s);
  });
}

s32 CARDCheckAsync(s32 chan, CARDCallback callback) {
  Slot* s = Get(chan);
  return StartAsync(chan, PL_CARD_OP_CHECK, true, callback, [s]() -> s32 {
    // Only REPAIRABLE is mended; a BROKEN or ENCODING card is reported unchanged. The new state
    // goes to the host first, so memory never claims a repair that was not stored.
    if (s->desc.state == PL_CARD_STATE_REPAIRABLE) {
      Desc mended = s->desc;
      mended.state = PL_CARD_STATE_OK;
      if (!plcard::WriteDesc(s->dir, mended)) return CARD_RESULT_IOERROR;
      s->desc = mended;
      plcard::ScanFiles(s->dir, s->desc, s->files);
    }
    return FileSystemResult(*s);
  });
}

// Works on a busy slot too and does not cancel its operation. NOCARD comes back only when the card
// is neither mounted nor present.
s32 CARDUnmount(s32 chan) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(chan);
  if (!s) return CARD_RESULT_FATAL_ERROR;
  bool was = s->mounted;
  s->mounted = false;
  s->detach = nullptr;
  return was || s->present ? CARD_RESULT_READY : CARD_RESULT_NOCARD;
}

s32 CARDFormatAsync(s32 chan, CARDCallback callback) {
  Slot* s = Get(chan);
  // No mount is required, which lets a damaged card be formatted. Size and sector size carry over
  // from the old descriptor, and the mounted flag is left as it was.
  return StartAsync(chan, PL_CARD_OP_FORMAT, false, callback, [s]() -> s32 {
    Desc fresh = s->desc;
    fresh.state = PL_CARD_STATE_OK;
    if (!plcard::RemoveAllFiles(s->dir) || !plcard::WriteDesc(s->dir, fresh)) return CARD_RESULT_IOERROR;
    s->desc = fresh;
    for (Entry& e : s->files) e = Entry();
    return CARD_RESULT_READY;
  });
}

s32 CARDFreeBlocks(s32 chan, s32* byteNotUsed, s32* filesNotUsed) {
  return OnMounted(chan, true, [&](Slot& s) {
    s32 files = 0;
    for (const Entry& e : s.files)
      if (!e.used) ++files;
    if (byteNotUsed) *byteNotUsed = FreeBlocks(s) * s.desc.sectorSize;
    if (filesNotUsed) *filesNotUsed = files;
    return CARD_RESULT_READY;
  });
}

s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat) {
  // Files of every game can be looked at here, unlike in CARDOpen. The offsets are computed in the
  // caller's copy, not in the table.
  return OnMounted(chan, true, [&](Slot& s) {
    if (fileNo < 0 || fileNo >= CARD_MAX_FILE || !stat) return CARD_RESULT_FATAL_ERROR;
    if (!s.files[fileNo].used) return CARD_RESULT_NOFILE;
    *stat = s.files[fileNo].stat;
    plcard::ComputeOffsets(stat);
    return CARD_RESULT_READY;
  });
}

s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat) {
  if (!stat) return CARD_RESULT_FATAL_ERROR;
  // Passes false for sound because StoreStatus makes that check itself; the call is thus counted,
  // and can be faulted, on a damaged card as well.
  return OnMounted(chan, false, [&](Slot& s) {
    return RunSync(s, PL_CARD_OP_SETSTATUS, [&]() { return StoreStatus(s, fileNo, stat); });
  });
}

s32 CARDSetStatusAsync(s32 chan, s32 fileNo, CARDStat* stat, CARDCallback callback) {
  Slot* s = Get(chan);
  if (!stat) return CARD_RESULT_FATAL_ERROR;
  // The caller's structure may be gone by the time the alarm runs, so the work gets its own copy.
  CARDStat copy = *stat;
  return StartAsync(chan, PL_CARD_OP_SETSTATUS, true, callback,
                    [s, fileNo, copy]() { return StoreStatus(*s, fileNo, &copy); });
}

s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo) {
  return OnMounted(chan, true, [&](Slot& s) {
    // A null name or null fileInfo gives the same result as a name that is too long.
    if (!fileName || !fileInfo || strlen(fileName) > CARD_FILENAME_MAX) return CARD_RESULT_NAMETOOLONG;
    s32 fileNo = FindFile(s, fileName, true);
    if (fileNo < 0) return CARD_RESULT_NOFILE;
    fileInfo->chan = chan;
    fileInfo->fileNo = fileNo;
    fileInfo->offset = 0;
    fileInfo->length = (s32)s.files[fileNo].stat.length;
    fileInfo->iBlock = s.files[fileNo].firstBlock;
    return CARD_RESULT_READY;
  });
}

s32 CARDClose(CARDFileInfo* fileInfo) {
  if (!fileInfo || fileInfo->chan < 0 || fileInfo->chan > 1) return CARD_RESULT_FATAL_ERROR;
  // Touches only the caller's structure: with -1 a later transfer fails in ValidFile with NOFILE.
  fileInfo->fileNo = -1;
  return CARD_RESULT_READY;
}

s32 CARDCreateAsync(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo, CARDCallback callback) {
  Slot* s = Get(chan);
  if (!fileName) return CARD_RESULT_FATAL_ERROR;
  // The name is copied, but fileInfo is written when the work runs, so it must stay valid until
  // the callback.
  std::string name(fileName);
  return StartAsync(chan, PL_CARD_OP_CREATE, true, callback, [s, chan, name, size, fileInfo]() -> s32 {
    u8 game[4], company[2];
    GameCode(game, company);
    s32 r = CreateFile(*s, chan, name, game, company, size, nullptr, 0, fileInfo);
    // The file number is already in fileInfo; the callback sees READY rather than that number.
    return r < 0 ? r : CARD_RESULT_READY;
  });
}

s32 CARDReadAsync(CARDFileInfo* fileInfo, void* buf, s32 length, s32 offset, CARDCallback callback) {
  if (!fileInfo || !buf) return CARD_RESULT_FATAL_ERROR;
  s32 chan = fileInfo->chan;
  // For a bad channel this is null, but StartAsync then refuses the call before the work could use
  // it.
  Slot* s = Get(chan);
  // The copy fixes which file is read, even if fileInfo is closed or reused meanwhile. Both
  // fileInfo and buf must outlive the operation, as they are written at its end.
  CARDFileInfo info = *fileInfo;
  return StartAsync(chan, PL_CARD_OP_READ, true, callback, [s, info, fileInfo, buf, length, offset]() -> s32 {
    s32 r = CheckTransfer(*s, &info, length, offset, CARD_READ_SIZE);
    if (r != CARD_RESULT_READY) return r;
    if (!plcard::ReadData(s->dir, info.fileNo, s->desc, (u32)offset, (u32)length, buf)) return CARD_RESULT_IOERROR;
    // Set only on success, so after a failure CARDGetXferredBytes still gives the length of the
    // last good transfer.
    s->xferred = length;
    fileInfo->offset = offset + length;
    return CARD_RESULT_READY;
  });
}

s32 CARDWriteAsync(CARDFileInfo* fileInfo, const void* buf, s32 length, s32 offset, CARDCallback callback) {
  if (!fileInfo || !buf) return CARD_RESULT_FATAL_ERROR;
  s32 chan = fileInfo->chan;
  Slot* s = Get(chan);
  CARDFileInfo info = *fileInfo;
  return StartAsync(chan, PL_CARD_OP_WRITE, true, callback, [s, info, fileInfo, buf, length, offset]() -> s32 {
    // Writes must cover whole sectors, whereas reads go by the smaller unit CARD_READ_SIZE.
    s32 r = CheckTransfer(*s, &info, length, offset, s->desc.sectorSize);
    if (r != CARD_RESULT_READY) return r;
    Entry& e = s->files[info.fileNo];
    // The new time reaches the table only once the host write has worked.
    Entry changed = e;
    changed.stat.time = (u32)(PLClockPeek() / OS_TIMER_CLOCK);
    if (!plcard::WriteData(s->dir, info.fileNo, changed, s->desc, (u32)offset, (u32)length, buf))
      return CARD_RESULT_IOERROR;
    e = changed;
    s->xferred = length;
    fileInfo->offset = offset + length;
    return CARD_RESULT_READY;
  });
}

s32 CARDFastDeleteAsync(s32 chan, s32 fileNo, CARDCallback callback) {
  Slot* s = Get(chan);
  return StartAsync(chan, PL_CARD_OP_DELETE, true, callback, [s, fileNo]() -> s32 {
    s32 fr = FileSystemResult(*s);
    if (fr != CARD_RESULT_READY) return fr;
    // The number alone decides, so a file of another game can be deleted too.
    if (!ValidFile(*s, fileNo)) return CARD_RESULT_NOFILE;
    if (!plcard::RemoveFile(s->dir, fileNo)) return CARD_RESULT_IOERROR;
    s->files[fileNo] = Entry();
    return CARD_RESULT_READY;
  });
}

s32 CARDRenameAsync(s32 chan, const char* oldName, const char* newName, CARDCallback callback) {
  Slot* s = Get(chan);
  if (!oldName || !newName) return CARD_RESULT_FATAL_ERROR;
  if (strlen(oldName) > CARD_FILENAME_MAX || strlen(newName) > CARD_FILENAME_MAX) return CARD_RESULT_NAMETOOLONG;
  std::string from(oldName), to(newName);
  return StartAsync(chan, PL_CARD_OP_RENAME, true, callback, [s, from, to]() -> s32 {
    s32 fr = FileSystemResult(*s);
    if (fr != CARD_RESULT_READY) return fr;
    s32 fileNo = FindFile(*s, from.c_str(), true);
    if (fileNo < 0) return CARD_RESULT_NOFILE;
    // This also catches a rename to the same name, which gives EXIST.
    if (FindFile(*s, to.c_str(), true) >= 0) return CARD_RESULT_EXIST;
    Entry e = s->files[fileNo];
    // Cleared first, so that "SAVE" written over "SAVE10" does not keep the "10".
    memset(e.stat.fileName, 0, sizeof e.stat.fileName);
    memcpy(e.stat.fileName, to.data(), to.size());
    std::vector<u8> data(e.stat.length);
    // The host file is replaced whole, so the card holds the file under one name or the other.
    if (!plcard::ReadData(s->dir, fileNo, s->desc, 0, e.stat.length, data.data()) ||
        !plcard::WriteFile(s->dir, fileNo, e, data.data(), e.stat.length))
      return CARD_RESULT_IOERROR;
    s->files[fileNo] = e;
    return CARD_RESULT_READY;
  });
}

s32 CARDGetXferredBytes(s32 chan) {
  Card& c = C();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  Slot* s = Get(chan);
  return s ? s->xferred : 0;
}

}  // extern "C"
