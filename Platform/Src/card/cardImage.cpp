// The host folder of a memory card: the description file and one host file per card file. Every
// change writes a whole new host file, syncs it and renames it over the old one.
#include "cardImage.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace plcard {
namespace {

// The position of a name is the state number: WriteDesc indexes the table with Desc::state and
// ReadDesc stores the index it finds, so state 1 is written as "repairable". Reordering the names
// changes the meaning of existing descriptions, and an added name also needs the loop bound of 5
// in ReadDesc raised.
const char* const kStateNames[] = {"ok", "repairable", "broken", "encoding", "wrongdevice"};

// Makes each parent before its child: "a/b" calls mkdir on "a" at the slash and on "a/b" at the
// end of the string. A leading slash is skipped because nothing has been gathered yet.
bool MakeDirs(const std::string& dir) {
  std::string part;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if ((i == dir.size() || dir[i] == '/') && !part.empty()) {
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (i < dir.size()) part += dir[i];
  }
  return true;
}

std::string FilePath(const std::string& dir, int fileNo) {
  char name[32];
  snprintf(name, sizeof name, "/file%03d.gci", fileNo);
  return dir + name;
}

// Stores the high byte first whatever the host's byte order, so 0x1234 becomes 12 34 and the host
// files stay the same across machines.
void Put16(u8* p, u32 v) {
  p[0] = (u8)(v >> 8);
  p[1] = (u8)v;
}
void Put32(u8* p, u32 v) {
  p[0] = (u8)(v >> 24);
  p[1] = (u8)(v >> 16);
  p[2] = (u8)(v >> 8);
  p[3] = (u8)v;
}
u32 Get16(const u8* p) { return (u32)p[0] << 8 | p[1]; }
// Each byte is widened to u32 before its shift, since a plain u8 is promoted to int and 0x80 << 24
// does not fit there.
u32 Get32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

// The offsets here must match those in DecodeEntry. The length is not stored, only the block
// count, and bytes 6, 58 and 59 are fixed filler that decoding ignores.
void EncodeEntry(const Entry& e, u8 out[kEntryBytes]) {
  memset(out, 0, kEntryBytes);
  memcpy(out + 0, e.stat.gameName, 4);
  memcpy(out + 4, e.stat.company, 2);
  out[6] = 0xFF;
  out[7] = e.stat.bannerFormat;
  memcpy(out + 8, e.stat.fileName, CARD_FILENAME_MAX);
  Put32(out + 40, e.stat.time);
  Put32(out + 44, e.stat.iconAddr);
  Put16(out + 48, e.stat.iconFormat);
  Put16(out + 50, e.stat.iconSpeed);
  out[52] = e.permission;
  out[53] = e.copyTimes;
  Put16(out + 54, e.firstBlock);
  Put16(out + 56, e.blocks);
  Put16(out + 58, 0xFFFF);
  Put32(out + 60, e.stat.commentAddr);
}

void DecodeEntry(const u8 in[kEntryBytes], const Desc& desc, Entry* e) {
  *e = Entry();
  e->used = true;
  memcpy(e->stat.gameName, in + 0, 4);
  memcpy(e->stat.company, in + 4, 2);
  e->stat.bannerFormat = in[7];
  memcpy(e->stat.fileName, in + 8, CARD_FILENAME_MAX);
  e->stat.time = Get32(in + 40);
  e->stat.iconAddr = Get32(in + 44);
  e->stat.iconFormat = (u16)Get16(in + 48);
  e->stat.iconSpeed = (u16)Get16(in + 50);
  e->permission = in[52];
  e->copyTimes = in[53];
  e->firstBlock = (u16)Get16(in + 54);
  e->blocks = (u16)Get16(in + 56);
  e->stat.commentAddr = Get32(in + 60);
  // The length is derived from the card's sector size: 3 blocks of 8192 bytes give 24576.
  e->stat.length = (u32)e->blocks * (u32)desc.sectorSize;
}

// Writes bytes as the new content of path: a temporary file, synced, renamed over path.
bool ReplaceFile(const std::string& path, const u8* head, size_t headBytes, const u8* body, size_t bodyBytes) {
  // The temporary file sits beside its target because rename cannot cross file systems.
  std::string tmp = path + ".new";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    fprintf(stderr, "card: cannot write %s (%s)\n", tmp.c_str(), strerror(errno));
    return false;
  }
  bool ok = true;
  const u8* parts[2] = {head, body};
  size_t sizes[2] = {headBytes, bodyBytes};
  for (int i = 0; i < 2 && ok; ++i) {
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < sizes[i]) {
      ssize_t n = write(fd, parts[i] + done, sizes[i] - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += (size_t)n;
    }
  }
  // The content must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    fprintf(stderr, "card: cannot replace %s (%s)\n", path.c_str(), strerror(errno));
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself is made durable by syncing the folder.
  size_t slash = path.rfind('/');
  int dfd = open(slash == std::string::npos ? "." : path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY);
  // A failure to sync the folder does not change the result, since the new content is already in
  // place under its name.
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

bool ReadWhole(const std::string& path, std::vector<u8>* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  u8 chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells a complete read
  // from a broken one.
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

// Whether the host file at path, if it is there, stays inside the card folder dir: a link that leads
// out of the folder is refused as the disc refuses one, with a log line. A missing file is inside.
bool Confined(const std::string& dir, const std::string& path) {
  // lstat looks at the link itself, so a dangling link counts as present and is then refused by
  // realpath instead of passing as a missing file.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return true;
  char realDir[PATH_MAX], realFile[PATH_MAX];
  if (!realpath(dir.c_str(), realDir) || !realpath(path.c_str(), realFile)) {
    fprintf(stderr, "card: %s is a link that leads nowhere; refused\n", path.c_str());
    return false;
  }
  const size_t n = strlen(realDir);
  // The prefix alone is not enough: with the folder "/s/card", the path "/s/card2/f" matches all 7
  // characters but has '2' where the slash must be. The last test refuses files in subfolders, as
  // card files lie directly in the folder.
  if (strncmp(realFile, realDir, n) != 0 || realFile[n] != '/' || strchr(realFile + n + 1, '/')) {
    fprintf(stderr, "card: %s leads outside the card folder; refused\n", path.c_str());
    return false;
  }
  return true;
}

bool ValidMegabits(int m) { return m == 4 || m == 8 || m == 16 || m == 32 || m == 64 || m == 128; }
// A power of two shares no bit with the number below it: 8192 & 8191 is 0, while 12288 & 12287 is
// 8192 and is refused.
bool ValidSectorSize(int s) { return s >= 8192 && s <= 131072 && (s & (s - 1)) == 0; }

}  // namespace

bool ReadDesc(const std::string& dir, Desc* desc) {
  std::string path = dir + "/card.txt";
  if (!Confined(dir, path)) return false;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (!MakeDirs(dir)) {
      fprintf(stderr, "card: cannot make the card folder %s\n", dir.c_str());
      return false;
    }
    *desc = Desc();
    return WriteDesc(dir, *desc);
  }
  std::ifstream f(path);
  if (!f) {
    fprintf(stderr, "card: cannot read %s\n", path.c_str());
    return false;
  }
  // Parsing fills a local copy, so a malformed description leaves the caller's Desc untouched. A
  // key that is absent keeps its default, and a repeated key takes its last value.
  Desc d;
  std::string line;
  int lineNo = 0;
  bool ok = true;
  while (std::getline(f, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key, value, extra;
    if (!(words >> key)) continue;
    if (!(words >> value) || (words >> extra)) {
      fprintf(stderr, "card: %s:%d: expected \"key value\"\n", path.c_str(), lineNo);
      ok = false;
      // Parsing goes on after a bad line so that one run logs all of them.
      continue;
    }
    char* end = nullptr;
    long n = strtol(value.c_str(), &end, 10);
    bool number = end && *end == 0;
    if (key == "megabits" && number && ValidMegabits((int)n)) {
      d.megabits = (int)n;
    } else if (key == "sector-size" && number && ValidSectorSize((int)n)) {
      d.sectorSize = (int)n;
    } else if (key == "state") {
      int found = -1;
      for (int i = 0; i < 5; ++i)
        if (value == kStateNames[i]) found = i;
      if (found < 0) {
        fprintf(stderr, "card: %s:%d: unknown state \"%s\"\n", path.c_str(), lineNo, value.c_str());
        ok = false;
      }
      d.state = found < 0 ? d.state : found;
    } else {
      fprintf(stderr, "card: %s:%d: bad line \"%s %s\"\n", path.c_str(), lineNo, key.c_str(), value.c_str());
      ok = false;
    }
  }
  // A megabit is 131072 bytes, so 4 megabits in sectors of 8192 bytes make 64 sectors. Each value
  // may be valid alone and still leave no sector beyond the system's own, hence this check after
  // both are known.
  if ((long long)d.megabits * 131072 / d.sectorSize <= CARD_SYSTEM_BLOCKS) {
    fprintf(stderr, "card: %s: sectors of %d bytes leave no room on a %d-megabit card\n", path.c_str(),
            d.sectorSize, d.megabits);
    ok = false;
  }
  if (ok) *desc = d;
  return ok;
}

bool WriteDesc(const std::string& dir, const Desc& desc) {
  char text[256];
  // desc.state is used as an index unchecked, so it must be from 0 to 4.
  int n = snprintf(text, sizeof text, "# memory card image\nmegabits %d\nsector-size %d\nstate %s\n", desc.megabits,
                   desc.sectorSize, kStateNames[desc.state]);
  return ReplaceFile(dir + "/card.txt", (const u8*)text, (size_t)n, nullptr, 0);
}

void ScanFiles(const std::string& dir, const Desc& desc, Entry files[CARD_MAX_FILE]) {
  for (int i = 0; i < CARD_MAX_FILE; ++i) {
    files[i] = Entry();
    std::string path = FilePath(dir, i);
    if (!Confined(dir, path)) continue;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) continue;
    u8 head[kEntryBytes];
    bool ok = fread(head, 1, kEntryBytes, f) == (size_t)kEntryBytes;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    Entry e;
    if (ok) DecodeEntry(head, desc, &e);
    // The size must match exactly: 2 blocks of 8192 bytes need 64 + 16384 = 16448 bytes. Changing
    // sector-size in the description therefore makes existing files drop out of the scan. A file
    // left out keeps the blank entry set above and counts as unused.
    if (!ok || e.blocks == 0 || size != (long)kEntryBytes + (long)e.stat.length) {
      fprintf(stderr, "card: %s is not a file of this card (wrong size or status); left out\n", path.c_str());
      continue;
    }
    files[i] = e;
  }
}

bool WriteFile(const std::string& dir, int fileNo, const Entry& entry, const u8* data, u32 length) {
  u8 head[kEntryBytes];
  EncodeEntry(entry, head);
  // entry.stat.length, not length, sets the size of the host file. It must equal blocks times the
  // sector size, or ScanFiles will leave the file out.
  std::vector<u8> body(entry.stat.length, 0);
  // Data beyond the entry's length is cut off, and null data gives a file of zeros.
  if (data) memcpy(body.data(), data, length < entry.stat.length ? length : entry.stat.length);
  return ReplaceFile(FilePath(dir, fileNo), head, sizeof head, body.data(), body.size());
}

bool ReadData(const std::string& dir, int fileNo, const Desc&, u32 offset, u32 length, void* out) {
  if (!Confined(dir, FilePath(dir, fileNo))) return false;
  FILE* f = fopen(FilePath(dir, fileNo).c_str(), "rb");
  if (!f) return false;
  // The offset counts from the end of the status block. A range that runs past the end fails,
  // though out may then be partly filled.
  bool ok = fseek(f, (long)kEntryBytes + (long)offset, SEEK_SET) == 0 && fread(out, 1, length, f) == length;
  fclose(f);
  return ok;
}

bool WriteData(const std::string& dir, int fileNo, const Entry& entry, const Desc&, u32 offset, u32 length,
               const void* in) {
  std::vector<u8> whole;
  // The range is checked before the copy, so a write can never grow the file.
  if (!Confined(dir, FilePath(dir, fileNo)) || !ReadWhole(FilePath(dir, fileNo), &whole) ||
      whole.size() < (size_t)kEntryBytes + offset + length)
    return false;
  memcpy(whole.data() + kEntryBytes + offset, in, length);
  // The status block is encoded anew from entry, so its changes and the data land in the same
  // replacement.
  EncodeEntry(entry, whole.data());
  return ReplaceFile(FilePath(dir, fileNo), whole.data(), whole.size(), nullptr, 0);
}

bool RemoveFile(const std::string& dir, int fileNo) {
  // A missing file is a failure here, whereas RemoveAllFiles accepts it.
  if (unlink(FilePath(dir, fileNo).c_str()) != 0) return false;
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

bool RemoveAllFiles(const std::string& dir) {
  bool ok = true;
  for (int i = 0; i < CARD_MAX_FILE; ++i) {
    std::string path = FilePath(dir, i);
    if (unlink(path.c_str()) != 0 && errno != ENOENT) ok = false;
    // An interrupted ReplaceFile can leave its temporary file behind, so that goes too; its result
    // does not count.
    unlink((path + ".new").c_str());
  }
  return ok;
}

// Walks the display data in stored order: banner, its colour table, the icons, then one colour
// table for the icons. Whatever is absent keeps the offset 0xFFFFFFFF.
void ComputeOffsets(CARDStat* stat) {
  const u32 none = 0xFFFFFFFFu;
  stat->offsetBanner = stat->offsetBannerTlut = stat->offsetIconTlut = none;
  for (int i = 0; i < CARD_ICON_MAX; ++i) stat->offsetIcon[i] = none;
  u32 end = stat->commentAddr == none ? 0 : stat->commentAddr + 64;
  if (stat->iconAddr != none) {
    u32 offset = stat->iconAddr;
    switch (CARDGetBannerFormat(stat)) {
      case CARD_STAT_BANNER_C8:
        stat->offsetBanner = offset;
        offset += CARD_BANNER_WIDTH * CARD_BANNER_HEIGHT;
        stat->offsetBannerTlut = offset;
        offset += 512;
        break;
      case CARD_STAT_BANNER_RGB5A3:
        stat->offsetBanner = offset;
        offset += CARD_BANNER_WIDTH * CARD_BANNER_HEIGHT * 2;
        break;
      default: break;
    }
    bool sharedTlut = false;
    // The first icon with the end speed closes the list. An icon before it that has no image
    // format takes no space and keeps no offset, but later icons still count.
    for (int i = 0; i < CARD_ICON_MAX && CARDGetIconSpeed(stat, i) != CARD_STAT_SPEED_END; ++i) {
      switch (CARDGetIconFormat(stat, i)) {
        case CARD_STAT_ICON_C8:
          stat->offsetIcon[i] = offset;
          offset += CARD_ICON_WIDTH * CARD_ICON_HEIGHT;
          sharedTlut = true;
          break;
        case CARD_STAT_ICON_RGB5A3:
          stat->offsetIcon[i] = offset;
          offset += CARD_ICON_WIDTH * CARD_ICON_HEIGHT * 2;
          break;
        default: break;
      }
    }
    // All C8 icons share one table placed after the last icon: C8, RGB5A3, C8 add 512 bytes once,
    // not twice.
    if (sharedTlut) {
      stat->offsetIconTlut = offset;
      offset += 512;
    }
    // The comment may lie behind the images, so the data starts after whichever ends later. With
    // neither comment nor images it starts at 0.
    if (offset > end) end = offset;
  }
  stat->offsetData = end;
}

}  // namespace plcard
