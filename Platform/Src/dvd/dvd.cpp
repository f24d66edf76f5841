// The disc drive over a host folder: one reader thread serves the queued commands, highest priority
// first and in order within a priority, and runs each completion callback with interrupts disabled.
#include "sdk/dvd.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../os/ossettle.h"
#include "host/plhost.h"
#include "sdk/os.h"

namespace {

const u32 kCommandRead = 1;
const u32 kCommandSeek = 2;
const int kPriorities = 4;
const size_t kServedKept = 64;

struct Drive {
  std::mutex lock;
  std::condition_variable work;  // the reader waits here for commands
  std::condition_variable done;  // callers wait here for their command to end
  std::deque<DVDCommandBlock*> queue[kPriorities];
  DVDCommandBlock* current = nullptr;  // being served, until its callback has returned
  std::thread::id readerId;
  bool started = false;
  s32 state = DVD_STATE_END;
  int failReads = 0;
  bool hold = false;
  bool delaying = false;  // the reader pauses (the test-only hostile host)
  u64 bytes = 0;
  std::deque<void*> served;
  std::vector<int> files;  // slot (startAddr - 1) -> host descriptor, -1 when free
  std::vector<u32> fileDelays;  // slot -> the frames its asynchronous commands wait
  std::map<std::string, u32> delays;  // host path -> frames, as the tests set them
  std::map<const DVDCommandBlock*, u64> due;  // a delayed command -> the frame it may be served in
  u64 frame = 0;  // retraces so far
  DVDDiskID id;
};

// Never destroyed: the reader thread may still wait on it while the process ends.
Drive& D() {
  static Drive* d = new Drive();
  return *d;
}

bool IsErrorState(s32 s) {
  return s == DVD_STATE_COVER_OPEN || s == DVD_STATE_NO_DISK || s == DVD_STATE_WRONG_DISK || s == DVD_STATE_RETRY ||
         s == DVD_STATE_FATAL_ERROR;
}

bool AnyQueued(const Drive& d) {
  for (const auto& q : d.queue)
    if (!q.empty()) return true;
  return false;
}

bool Due(const Drive& d, const DVDCommandBlock* block) {
  auto it = d.due.find(block);
  return it == d.due.end() || it->second <= d.frame;
}

// A command the reader may serve now: queued, and not held back by its file's delay.
bool AnyServable(const Drive& d) {
  for (const auto& q : d.queue)
    for (const DVDCommandBlock* b : q)
      if (Due(d, b)) return true;
  return false;
}

bool RemoveQueued(Drive& d, DVDCommandBlock* block) {
  for (auto& q : d.queue) {
    for (auto it = q.begin(); it != q.end(); ++it) {
      if (*it == block) {
        q.erase(it);
        d.due.erase(block);
        return true;
      }
    }
  }
  return false;
}

bool InterruptsEnabled() {
  BOOL enabled = OSDisableInterrupts();
  OSRestoreInterrupts(enabled);
  return enabled != 0;
}

// A file's command block is the first member of its DVDFileInfo.
DVDFileInfo* FileOf(DVDCommandBlock* block) { return (DVDFileInfo*)block; }

int HostFile(Drive& d, const DVDFileInfo* fi) {
  if (!fi || fi->startAddr == 0 || fi->startAddr > d.files.size()) return -1;
  return d.files[fi->startAddr - 1];
}

void RunCallback(DVDCommandBlock* block, s32 result) {
  BOOL level = OSDisableInterrupts();
  DVDFileInfo* fi = FileOf(block);
  if (fi->callback) {
    fi->callback(result, fi);
  } else if (block->callback) {
    block->callback(result, block);
  }
  OSRestoreInterrupts(level);
}

// Reads whole: what lies past the end of the file reads as zero bytes.
s32 ReadHost(int fd, u8* dst, u32 length, u32 offset) {
  u32 got = 0;
  while (got < length) {
    ssize_t n = pread(fd, dst + got, length - got, (off_t)offset + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DVD_RESULT_FATAL_ERROR;
    }
    if (n == 0) break;
    got += (u32)n;
  }
  if (got < length) memset(dst + got, 0, length - got);
  return (s32)length;
}

void Reader() {
  plsettle::MarkPlatformThread();
  Drive& d = D();
  std::unique_lock<std::mutex> g(d.lock);
  for (;;) {
    d.work.wait(g, [&] { return !d.hold && !IsErrorState(d.state) && AnyServable(d); });
    // The hostile host of the replay tests: the reader loses its CPU at any step. Outside the lock,
    // and before the command is taken, so that a settle sees the drive busy all the while.
    if (AnyServable(d)) {
      d.delaying = true;
      g.unlock();
      plsettle::DelayStep(true);
      g.lock();
      d.delaying = false;
      if (d.hold || IsErrorState(d.state) || !AnyServable(d)) continue;
    }
    DVDCommandBlock* block = nullptr;
    for (auto& q : d.queue) {
      for (auto it = q.begin(); it != q.end() && !block; ++it) {
        if (Due(d, *it)) {
          block = *it;
          q.erase(it);
          break;
        }
      }
      if (block) break;
    }
    d.due.erase(block);
    d.current = block;
    block->state = DVD_STATE_BUSY;
    const bool fail = block->command == kCommandRead && d.failReads > 0;
    if (fail) --d.failReads;
    const int fd = HostFile(d, FileOf(block));
    d.served.push_back(block->userData);
    if (d.served.size() > kServedKept) d.served.pop_front();
    g.unlock();

    s32 result = DVD_RESULT_GOOD;
    if (fail || fd < 0) {
      result = DVD_RESULT_FATAL_ERROR;
    } else if (block->command == kCommandRead) {
      block->currTransferSize = block->length;
      result = ReadHost(fd, (u8*)block->addr, block->length, block->offset);
    }

    g.lock();
    if (block->command == kCommandRead && result > 0) d.bytes += (u64)result;
    if (block->cancelRequested) {
      result = DVD_RESULT_CANCELED;
      block->state = DVD_STATE_CANCELED;
    } else {
      block->state = result < 0 ? DVD_STATE_FATAL_ERROR : DVD_STATE_END;
    }
    block->transferredSize = result > 0 ? (u32)result : 0;
    block->cancelRequested = 0;
    g.unlock();
    plsettle::DelayStep(true);
    RunCallback(block, result);
    g.lock();
    d.current = nullptr;
    d.done.notify_all();
  }
}

void StartReader(Drive& d) {
  if (d.started) return;
  d.started = true;
  std::thread t(Reader);
  d.readerId = t.get_id();
  t.detach();
}

// One name part matched against a folder's entries: exactly, else without regard to case.
bool MatchPart(const std::string& dir, const std::string& part, std::string* out) {
  std::string exact = dir + "/" + part;
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) {
    *out = exact;
    return true;
  }
  DIR* dp = opendir(dir.c_str());
  if (!dp) return false;
  bool found = false;
  while (struct dirent* e = readdir(dp)) {
    if (strcasecmp(e->d_name, part.c_str()) == 0) {
      *out = dir + "/" + e->d_name;
      found = true;
      break;
    }
  }
  closedir(dp);
  return found;
}

std::string DiscRoot() {
  const char* dir = PLHostDiscDir();
  // Without "--disc" the disc is the folder "disc" beside the program's working folder.
  return (dir && *dir) ? std::string(dir) : std::string("disc");
}

// The host path of a disc name, or false when the name is refused or names nothing on the disc.
bool ResolveName(const char* name, std::string* out) {
  if (!name || !*name) return false;
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = name;; ++p) {
    if (*p == '/' || *p == '\\' || *p == 0) {
      if (part == "..") return false;
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      if (*p == ':') return false;  // a drive letter, or a name no disc holds
      part += *p;
    }
  }
  if (parts.empty()) return false;
  const std::string root = DiscRoot();
  std::string path = root;
  for (const std::string& pt : parts) {
    std::string next;
    if (!MatchPart(path, pt, &next)) return false;
    path = next;
  }
  // A link inside the folder must not lead out of it.
  char realRoot[PATH_MAX], realPath[PATH_MAX];
  if (!realpath(root.c_str(), realRoot) || !realpath(path.c_str(), realPath)) {
    OSReport("DVD: %s is a link that leads nowhere; not opened\n", name);
    return false;
  }
  size_t n = strlen(realRoot);
  if (strncmp(realPath, realRoot, n) != 0 || realPath[n] != '/') {
    OSReport("DVD: %s is a link that leads outside the disc; not opened\n", name);
    return false;
  }
  *out = realPath;
  return true;
}

void InitBlock(DVDCommandBlock* block) {
  memset(block, 0, sizeof *block);
  block->state = DVD_STATE_END;
}

bool Queue(DVDFileInfo* fi, u32 command, void* addr, s32 length, s32 offset, DVDCallback callback, s32 prio,
           bool async) {
  Drive& d = D();
  if (!fi || offset < 0 || length < 0 || prio < 0 || prio >= kPriorities) return false;
  if (command == kCommandRead && length > 0 && !addr) return false;
  std::lock_guard<std::mutex> g(d.lock);
  StartReader(d);
  if (HostFile(d, fi) < 0) return false;
  DVDCommandBlock* block = &fi->cb;
  // Once its command has ended a block may carry the next one, even from inside its callback.
  if (block->state == DVD_STATE_BUSY || block->state == DVD_STATE_WAITING) {
    OSReport("DVD: a command is already outstanding on this file\n");
    return false;
  }
  block->command = command;
  block->addr = addr;
  block->length = (u32)length;
  block->offset = (u32)offset;
  block->currTransferSize = 0;
  block->transferredSize = 0;
  block->priority = prio;
  block->cancelRequested = 0;
  block->callback = nullptr;
  block->state = DVD_STATE_WAITING;
  fi->callback = callback;
  // Only an asynchronous command waits out its file's delay: a synchronous one would stop the very
  // thread whose retraces count the frames.
  const u32 delay = async ? d.fileDelays[fi->startAddr - 1] : 0;
  if (delay) d.due[block] = d.frame + delay;
  d.queue[prio].push_back(block);
  plsettle::Activity();
  d.work.notify_one();
  return true;
}

s32 WaitFor(DVDFileInfo* fi) {
  Drive& d = D();
  std::unique_lock<std::mutex> g(d.lock);
  DVDCommandBlock* block = &fi->cb;
  plsettle::Block(plsettle::kDisc, &d);
  d.done.wait(g, [&] { return block->state != DVD_STATE_WAITING && block->state != DVD_STATE_BUSY && d.current != block; });
  plsettle::Unblock();
  if (block->state == DVD_STATE_CANCELED) return DVD_RESULT_CANCELED;
  if (block->state == DVD_STATE_FATAL_ERROR) return DVD_RESULT_FATAL_ERROR;
  return (s32)block->transferredSize;
}

}  // namespace

extern "C" {

void DVDInit(void) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  StartReader(d);
  memset(&d.id, 0, sizeof d.id);
  memcpy(d.id.gameName, "GQFP", 4);
  memcpy(d.id.company, "QZ", 2);  // the maker code the game stores its saves under
}

BOOL DVDOpen(const char* fileName, DVDFileInfo* fileInfo) {
  if (!fileInfo) return FALSE;
  std::string path;
  if (!ResolveName(fileName, &path)) return FALSE;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat st;
  // A name that is there but cannot be a disc file says why, so that "not found" is never a puzzle.
  const char* why = nullptr;
  if (fstat(fd, &st) != 0)
    why = "cannot be examined";
  else if (S_ISDIR(st.st_mode))
    why = "is a folder, not a file";
  else if (!S_ISREG(st.st_mode))
    why = "is not a plain file";
  else if (st.st_size > 0x7FFFFFFF)
    why = "is larger than the 2147483647 bytes a disc file can hold";
  if (why) {
    OSReport("DVD: %s %s; not opened\n", fileName, why);
    close(fd);
    return FALSE;
  }
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  size_t slot = 0;
  while (slot < d.files.size() && d.files[slot] >= 0) ++slot;
  if (slot == d.files.size()) d.files.push_back(-1), d.fileDelays.push_back(0);
  d.files[slot] = fd;
  auto delay = d.delays.find(path);
  d.fileDelays[slot] = delay == d.delays.end() ? 0 : delay->second;
  InitBlock(&fileInfo->cb);
  fileInfo->startAddr = (u32)slot + 1;
  fileInfo->length = (u32)st.st_size;
  fileInfo->callback = nullptr;
  return TRUE;
}

BOOL DVDClose(DVDFileInfo* fileInfo) {
  Drive& d = D();
  std::unique_lock<std::mutex> g(d.lock);
  if (HostFile(d, fileInfo) < 0) return FALSE;
  DVDCommandBlock* block = &fileInfo->cb;
  if (RemoveQueued(d, block)) {
    block->state = DVD_STATE_CANCELED;
    g.unlock();
    // A synchronous read waiting for this command ends now with the cancelled result.
    d.done.notify_all();
    RunCallback(block, DVD_RESULT_CANCELED);
    g.lock();
  }
  if (d.current == block) {
    // The file's memory may go once it is closed, so the transfer into it must end first.
    if (!InterruptsEnabled() || std::this_thread::get_id() == d.readerId) {
      if (block->state == DVD_STATE_BUSY) {
        OSReport("DVD: cannot close a file while its read is served\n");
        return FALSE;
      }
    } else {
      block->cancelRequested = 1;
      d.done.wait(g, [&] { return d.current != block; });
    }
  }
  close(d.files[fileInfo->startAddr - 1]);
  d.files[fileInfo->startAddr - 1] = -1;
  fileInfo->startAddr = 0;
  return TRUE;
}

// On the virtual clock the drive takes no time: a command that the program's own thread queues has been
// served, its callback run, before the call returns (PLSettleThreads), so that what the program sees
// next never depends on how soon the reader thread got a CPU. Commands queued by the engine's other
// threads are served before the program's thread goes on from the wake or wait it is in.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback, s32 prio) {
  if (!Queue(fileInfo, kCommandRead, addr, length, offset, callback, prio, true)) return FALSE;
  plsettle::AfterWake(true, !InterruptsEnabled());
  return TRUE;
}

s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio) {
  if (!InterruptsEnabled()) return DVD_RESULT_FATAL_ERROR;
  if (!Queue(fileInfo, kCommandRead, addr, length, offset, nullptr, prio, false)) return DVD_RESULT_FATAL_ERROR;
  return WaitFor(fileInfo);
}

BOOL DVDSeekAsyncPrio(DVDFileInfo* fileInfo, s32 offset, DVDCallback callback, s32 prio) {
  if (!Queue(fileInfo, kCommandSeek, nullptr, 0, offset, callback, prio, true)) return FALSE;
  plsettle::AfterWake(true, !InterruptsEnabled());
  return TRUE;
}

s32 DVDSeekPrio(DVDFileInfo* fileInfo, s32 offset, s32 prio) {
  if (!InterruptsEnabled()) return DVD_RESULT_FATAL_ERROR;
  if (!Queue(fileInfo, kCommandSeek, nullptr, 0, offset, nullptr, prio, false)) return DVD_RESULT_FATAL_ERROR;
  s32 r = WaitFor(fileInfo);
  return r < 0 ? r : DVD_RESULT_GOOD;
}

s32 DVDCancel(DVDCommandBlock* block) {
  if (!block) return -1;
  Drive& d = D();
  std::unique_lock<std::mutex> g(d.lock);
  if (RemoveQueued(d, block)) {
    block->state = DVD_STATE_CANCELED;
    g.unlock();
    // A synchronous read waiting for this command ends now with the cancelled result.
    d.done.notify_all();
    RunCallback(block, DVD_RESULT_CANCELED);
    return 0;
  }
  if (d.current == block) {
    block->cancelRequested = 1;
    if (InterruptsEnabled() && std::this_thread::get_id() != d.readerId)
      d.done.wait(g, [&] { return d.current != block; });
  }
  return 0;
}

BOOL DVDCancelAsync(DVDCommandBlock* block, DVDCBCallback callback) {
  if (DVDCancel(block) != 0) return FALSE;
  if (callback) {
    BOOL level = OSDisableInterrupts();
    callback(0, block);
    OSRestoreInterrupts(level);
  }
  return TRUE;
}

s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block) {
  if (!block) return DVD_STATE_FATAL_ERROR;
  std::lock_guard<std::mutex> g(D().lock);
  return block->state;
}

s32 DVDGetFileInfoStatus(const DVDFileInfo* fileInfo) {
  return fileInfo ? DVDGetCommandBlockStatus(&fileInfo->cb) : DVD_STATE_FATAL_ERROR;
}

s32 DVDGetDriveStatus(void) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  if (d.state != DVD_STATE_END) return d.state;
  return (d.current || AnyQueued(d)) ? DVD_STATE_BUSY : DVD_STATE_END;
}

DVDDiskID* DVDGetCurrentDiskID(void) { return &D().id; }

BOOL DVDCheckDisk(void) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  return (d.state == DVD_STATE_NO_DISK || d.state == DVD_STATE_WRONG_DISK) ? FALSE : TRUE;
}

// --- host controls ---------------------------------------------------------------------------------

void PLDVDSetDriveState(s32 state) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  d.state = state;
  plsettle::Activity();
  d.work.notify_all();
}

void PLDVDFailNextReads(int count) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  d.failReads = count > 0 ? count : 0;
}

void PLDVDHoldQueue(BOOL hold) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  d.hold = hold != 0;
  plsettle::Activity();
  d.work.notify_all();
}

void PLDVDWaitIdle(void) {
  Drive& d = D();
  std::unique_lock<std::mutex> g(d.lock);
  d.done.wait_for(g, std::chrono::seconds(10),
                  [&] { return !d.current && (!AnyServable(d) || d.hold || IsErrorState(d.state)); });
}

int PLDVDSettleState(int* stalled) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  // Commands waiting out a file's delay cannot be served before the next retrace either.
  const bool cannotServe = d.hold || IsErrorState(d.state) || (AnyQueued(d) && !AnyServable(d));
  *stalled = cannotServe ? 1 : 0;
  return !d.current && !d.delaying && (!AnyQueued(d) || cannotServe) ? 1 : 0;
}

void PLDVDRetrace(void) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  ++d.frame;
  if (d.due.empty()) return;
  plsettle::Activity();
  d.work.notify_all();
}

BOOL PLDVDSetFileDelay(const char* fileName, u32 frames) {
  std::string path;
  if (!ResolveName(fileName, &path)) {
    OSReport("DVD: no file %s on the disc to delay\n", fileName ? fileName : "(null)");
    return FALSE;
  }
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  if (frames)
    d.delays[path] = frames;
  else
    d.delays.erase(path);
  return TRUE;
}

u64 PLDVDBytesTransferred(void) {
  std::lock_guard<std::mutex> g(D().lock);
  return D().bytes;
}

int PLDVDServedOrder(void** out, int max) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  int n = 0;
  for (void* p : d.served) {
    if (n >= max) break;
    out[n++] = p;
  }
  return n;
}

void PLDVDResetHost(void) {
  Drive& d = D();
  std::lock_guard<std::mutex> g(d.lock);
  d.state = DVD_STATE_END;
  d.failReads = 0;
  d.hold = false;
  d.bytes = 0;
  d.served.clear();
  d.delays.clear();
  for (u32& delay : d.fileDelays) delay = 0;
  d.due.clear();
  d.work.notify_all();
}

}  // extern "C"
