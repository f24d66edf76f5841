// The card back-end's file work: the display data and header of a save, saving, loading, deleting
// and formatting, one card operation per poll.
#include <string.h>

#include "bDisplay/texture.h"
#include "bInput/saveCard.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "gcSaveCardMachine.h"

namespace {

constexpr int kCommentBytes = 32;
constexpr int kBannerOffset = 64;
constexpr int kBannerBytes = CARD_BANNER_WIDTH * CARD_BANNER_HEIGHT;
constexpr int kPaletteBytes = 512;
constexpr int kIconBytes = CARD_ICON_WIDTH * CARD_ICON_HEIGHT;
constexpr int kIconsOffset = kBannerOffset + kBannerBytes + kPaletteBytes;  // 3648
// With 1024 bytes a frame, three frames put the icon palette at 6720, the 96-byte header at 7232
// and its end at 7328. A fourth frame would move that end to 8352, past an 8192-byte sector.
constexpr int kMaxIconFrames = 3;  // display data and header must fit the one sector they are built in

// Stores the high byte first whatever the host's byte order, so the header words read back through
// Get32 unchanged.
void Put32(unsigned char* p, u32 v) {
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}
// The casts to u32 come before the shifts, so a top byte of 0x80 or more does not shift into the
// sign bit of an int.
u32 Get32(const unsigned char* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

// A 32-byte line of the comment block: at most 30 characters, "\n", zero-filled.
void CommentLine(unsigned char* out, const char* text) {
  // Longer text is cut without notice. Thirty characters fill out[0] to out[29], the newline takes
  // out[30], and out[31] keeps its zero from this memset. A null text gives a line holding just
  // the newline.
  memset(out, 0, kCommentBytes);
  int n = 0;
  if (text)
    for (; n < kCommentBytes - 2 && text[n]; ++n) out[n] = (unsigned char)text[n];
  out[n] = '\n';
}

bool IsIndexed8(EBTextureFormat format) {
  return format == BTEXTUREFORMAT_TILE_256PALETTE_RGB565 || format == BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3;
}

// Copies a frame of an 8-bit indexed texture of the given size, row by row at the lock's pitch, as
// the lock delivers its texels; the frame is unlocked again unchanged.
int CopyFrame(unsigned char* out, _TBTexture* texture, int frame, int width, int height, unsigned char** palette) {
  int x = 0, y = 0, pitch = 0;
  EBTextureFormat format = BTEXTUREFORMAT_INVALID;
  unsigned char* pal = nullptr;
  const unsigned char* texels = (const unsigned char*)bdLockTexture(texture, frame, &x, &y, &pitch, &format, &pal);
  if (!texels) return 0;
  // Size, format and pitch are tested before the copy because the loop trusts them for its reads.
  // On a mismatch neither out nor *palette is written, but the texture still has to be unlocked,
  // so the result is kept and returned afterwards.
  const int ok = IsIndexed8(format) && x == width && y == height && pal && pitch >= width;
  if (ok) {
    // The output is packed while the source keeps its pitch. For a 32-texel icon at a pitch of 64,
    // row 2 is read from offset 128 and written at offset 64.
    for (int row = 0; row < height; ++row) memcpy(out + row * width, texels + row * pitch, (size_t)width);
    if (palette) *palette = pal;
  }
  bdUnlockTexture(texture, frame, 0);
  return ok;
}

// Fills the status in memory from cardHeaderBanner and cardHeaderIcons; it reaches the card when
// the caller passes it to CARDSetStatusAsync. The two addresses are the values
// bGameSaveCopyIsWhole looks for, so both places must change together.
void StoreSaveStatus(CARDStat* stat) {
  CARDSetCommentAddress(stat, 0);
  CARDSetIconAddress(stat, kBannerOffset);
  CARDSetBannerFormat(stat, cardHeaderBanner ? CARD_STAT_BANNER_C8 : CARD_STAT_BANNER_NONE);
  // Runs over the unused slots too, so that nothing from an earlier status stays in them. With two
  // frames, slots 0 and 1 become C8 at middle speed and the rest become NONE with the END speed,
  // which ends the animation.
  for (int i = 0; i < CARD_ICON_MAX; ++i) {
    const int used = i < cardHeaderIcons;
    CARDSetIconFormat(stat, i, used ? CARD_STAT_ICON_C8 : CARD_STAT_ICON_NONE);
    CARDSetIconSpeed(stat, i, used ? CARD_STAT_SPEED_MIDDLE : CARD_STAT_SPEED_END);
  }
}

bool AllZero(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

// StoreSaveStatus takes its layout from the two globals, and loading does not set them from the
// file. They are therefore set to one banner and one icon frame for the call, then put back so
// that the values of the last prepared header survive.
void verifyAndFixCardStatusInfo(CARDStat* stat) {
  const int banner = cardHeaderBanner, icons = cardHeaderIcons;
  cardHeaderBanner = 1;
  cardHeaderIcons = 1;
  StoreSaveStatus(stat);
  cardHeaderBanner = banner;
  cardHeaderIcons = icons;
}

// Builds the display data and the 96-byte header in cardBuffer; the save data is just checksummed
// here, and the WRITE_HEADER step of bGameSaveSave puts its first bytes behind the header. On
// failure cardHeaderSize, cardHeaderBanner and cardHeaderIcons keep their old values, though
// cardBuffer may already be partly overwritten.
int bGameSavePrepareHeader(const char* GameName, const char* comment, _TBTexture* banner, _TBTexture* icon,
                           const void* saveData, int saveDataSize) {
  // An empty save is accepted, even with a null pointer; a null pointer with a positive size is
  // not.
  if (saveDataSize < 0 || (saveDataSize > 0 && !saveData)) {
    bkPrintf("bGameSavePrepareHeader: no save data\n");
    return 0;
  }
  // The icon's first frame, then the banner: a texture that cannot be locked cannot be stored.
  const bool iconLocks = bdLockTexture(icon, 0, nullptr, nullptr, nullptr, nullptr, nullptr) != nullptr;
  if (iconLocks) bdUnlockTexture(icon, 0, 0);
  const bool bannerLocks = iconLocks && bdLockTexture(banner, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (bannerLocks) bdUnlockTexture(banner, 0, 0);
  if (!bannerLocks) {
    bkPrintf("bGameSavePrepareHeader: the banner or icon texture cannot be locked\n");
    return 0;
  }
  int frames = 1;
  bdGetTextureInfo(icon, nullptr, nullptr, nullptr, &frames, nullptr);
  // Must come before the frame loop, which writes 1024 bytes a frame into cardBuffer without a
  // bounds check of its own.
  if (frames > kMaxIconFrames) {
    bkPrintf("bGameSavePrepareHeader: an icon of %d frames does not fit the card file's first sector\n", frames);
    return 0;
  }
  // The description loop below stops at its terminator without writing it, so the zero that ends
  // the text comes from this memset.
  memset(cardBuffer, 0, BGAMESAVE_SECTORSIZE);
  CommentLine(cardBuffer, GameName);
  CommentLine(cardBuffer + kCommentBytes, comment);
  unsigned char* palette = nullptr;
  if (!CopyFrame(cardBuffer + kBannerOffset, banner, 0, CARD_BANNER_WIDTH, CARD_BANNER_HEIGHT, &palette)) {
    bkPrintf("bGameSavePrepareHeader: the banner must be 96 x 32 texels, 8-bit indexed\n");
    return 0;
  }
  memcpy(cardBuffer + kBannerOffset + kBannerBytes, palette, kPaletteBytes);
  for (int f = 0; f < frames; ++f) {
    if (!CopyFrame(cardBuffer + kIconsOffset + f * kIconBytes, icon, f, CARD_ICON_WIDTH, CARD_ICON_HEIGHT,
                   &palette)) {
      bkPrintf("bGameSavePrepareHeader: the icon must be 32 x 32 texels, 8-bit indexed\n");
      return 0;
    }
  }
  // Each CopyFrame replaces palette, so the one stored for the whole icon is that of the last
  // frame. With one frame it goes to 3648 + 1024 = 4672 and the header starts at 5184.
  memcpy(cardBuffer + kIconsOffset + frames * kIconBytes, palette, kPaletteBytes);
  const int h = kIconsOffset + frames * kIconBytes + kPaletteBytes;
  unsigned char* header = cardBuffer + h;
  Put32(header + 0, BGAMESAVE_VERSION);
  Put32(header + 4, (u32)saveDataSize);
  Put32(header + 8, bkCRC32((const unsigned char*)saveData, saveDataSize, 0));
  // Must follow the three words above, because the sum runs over the display data and those words,
  // up to its own field. For h = 5184 that is 5196 bytes. The description written next is outside
  // the sum.
  Put32(header + 12, bkCRC32(cardBuffer, h + 12, 0));
  // At most 39 characters are stored, high byte first. The last would take header bytes 92 and 93,
  // leaving 94 and 95 zero as the terminator.
  for (int i = 0; i < 39 && bSaveDescription[i]; ++i) {
    header[16 + 2 * i] = (unsigned char)(bSaveDescription[i] >> 8);
    header[17 + 2 * i] = (unsigned char)bSaveDescription[i];
  }
  // This is also the offset of the first data byte in the file: 5280 for an icon of one frame.
  cardHeaderSize = h + 96;
  cardHeaderBanner = 1;
  cardHeaderIcons = frames;
  return 1;
}

// Expects the file's first sector in cardBuffer and cardHeaderSize already set, since the header
// is looked for 96 bytes before that offset. With copyData zero it fills in the description alone
// and returns 1 even for a damaged header. A return of 0 means that the status and subPhase have
// been set here.
int bGameSaveTakeHeader(int copyData) {
  _TBMemoryCardInfo& ci = cardInfo[cardSlot];
  const int at = cardHeaderSize - 96;
  const unsigned char* h = cardBuffer + at;
  const u32 crc = bkCRC32(cardBuffer, at + 12, 0);
  const u32 stored = Get32(h + 12);
  // A first sector zeroed by an interrupted overwrite checks trivially (the CRC of zeros is zero):
  // it is a damaged save all the same.
  const bool crcOk = crc == stored && !AllZero(cardBuffer, at + 16);
  // Cleared first, so a save that fails its check shows an empty description. Of the up to 39
  // characters stored, the first 31 are taken.
  memset(ci.description, 0, sizeof ci.description);
  if (crcOk)
    for (int i = 0; i < 31; ++i) ci.description[i] = (unsigned short)(h[16 + 2 * i] << 8 | h[17 + 2 * i]);
  if (!copyData) return 1;
  ci.version = (int)Get32(h);
  ci.dataSize = Get32(h + 4);
  ci.data_crc = Get32(h + 8);
  ci.header_crc = stored;
  // A failed checksum is reported ahead of a wrong version, because the version word cannot be
  // relied on when the header is damaged.
  if (!crcOk || ci.version != BGAMESAVE_VERSION) {
    bkPrintf("bGameSaveLoad: %s\n", crcOk ? "the save has another version" : "the save's header fails its check");
    bCurrentGameSaveStatus = crcOk ? BGAMESAVE_LOADFAILED : BGAMESAVE_LOADFAILEDCRC;
    subPhase = SUBPHASE_PREPARE;
    return 0;
  }
  // Compared as 64-bit signed values: a damaged size can exceed the int range, and the room can be
  // negative for a very short file. A file of 8192 bytes with its data at 5280 has room for 2912.
  if ((long long)ci.dataSize > (long long)ci.fileSize - cardHeaderSize) {
    bkPrintf("bGameSaveLoad: the header's data size %u runs past the file\n", ci.dataSize);
    bCurrentGameSaveStatus = BGAMESAVE_LOADFAILED;
    subPhase = SUBPHASE_PREPARE;
    return 0;
  }
  // Returns 1 although the load will fail: the failure is carried by the next step, which is
  // redirected to the failing unmount. Nothing has been copied to the caller's buffer yet.
  if (ci.dataSize > (u32)ci.bufferSize) {
    bkPrintf("bGameSaveLoad: the save's %u bytes do not fit the buffer of %d\n", ci.dataSize, ci.bufferSize);
    subPhaseOnPass = SUBPHASE_UMOUNT_FAIL;
    return 1;
  }
  // The rest of the first sector is limited by the buffer's size, not by the data's, so a short
  // save in a larger buffer also brings its zero padding along. bufferOffset can then exceed
  // dataSize, which the READ step of bGameSaveLoad takes as finished.
  int first = BGAMESAVE_SECTORSIZE - cardHeaderSize;
  if (first > ci.bufferSize) first = ci.bufferSize;
  if (first > 0) memcpy(ci.buffer, cardBuffer + cardHeaderSize, (size_t)first);
  ci.bufferOffset = first;
  ci.fileOffset = BGAMESAVE_SECTORSIZE;
  return 1;
}

void bGameSaveFormat() {
  formatInProgress = 1;
  bGameSaveSetStep(SUBPHASE_PREPARE, BGAMESAVE_FORMATFAILED, BGAMESAVE_FORMATSUCCESSFUL, SUBPHASE_PREPARE);
  // Raised before the call is issued, because the callback of an asynchronous card call can run
  // before that call returns. The other steps keep the same order.
  functionInProgress = 1;
  bGameSaveIssue(CARDFormatAsync(cardSlot, bGameSaveMainCallback));
}

// Tests the status alone, not the contents. It says nothing of a file written over in place, which
// keeps the addresses of its earlier save until the new status is stored.
int bGameSaveCopyIsWhole(const CARDStat* stat) {
  // A created file's addresses are unset; the save's status is stored after all its data.
  return stat->commentAddr == 0 && stat->iconAddr == (u32)kBannerOffset;
}

// Runs the step in subPhase. A save through a copy creates the copy, writes header, data and
// status, closes it, deletes any file it replaces and renames the copy. Without room for a copy,
// the old file is opened, invalidated and rewritten in place. Failures found here lead to
// SUBPHASE_UMOUNT_FAIL.
void bGameSaveSave() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  _TBMemoryCardInfo& ci = cardInfo[cardSlot];
  TBGameSaveWriteState& ws = bGameSaveWriteState;
  const int need = bGameSaveNeed();
  // Applies when no file was chosen for replacement. It is tested before the switch, at each poll,
  // and returns without moving subPhase.
  if (a.deleteFile == -1 &&
      (ci.filesFree == 0 || (ci.memoryFree != 0 && ci.memoryFree < need + bGameSaveExtra()))) {
    bCurrentGameSaveStatus = BGAMESAVE_MEDIAFULL_MANAGEYN;
    return;
  }
  const EBGameSaveStatus P = BGAMESAVE_SAVEINPROGRESS, F = BGAMESAVE_SAVEFAILED;
  unsigned char* data = (unsigned char*)a.saveDataPtr;
  char name[CARD_FILENAME_MAX + 1];
  bGameSaveName8(name, a.saveDataName);
  switch (subPhase) {
    case SUBPHASE_PREPARE:
      memset(&ws, 0, sizeof ws);
      // The header is built before the card is mounted, so a missing saveInfo or an unusable
      // texture fails before any file is touched. It then waits in cardBuffer until WRITE_HEADER,
      // so the steps between must leave that buffer alone.
      if (!a.saveInfo || !bGameSavePrepareHeader(a.saveInfo->gameName, a.saveInfo->comment, a.saveInfo->banner,
                                                 a.saveInfo->icon, a.saveDataPtr, a.saveDataSize)) {
        subPhase = SUBPHASE_UMOUNT_FAIL;
        break;
      }
      subPhase = SUBPHASE_MOUNT;
      [[fallthrough]];
    case SUBPHASE_MOUNT:
    case SUBPHASE_CHECK:
    case SUBPHASE_SETTLE:
      // When bGameSaveCommon returns nonzero, the switch runs again within the same poll on
      // whatever step subPhase now names.
      if (bGameSaveCommon(P, F, SUBPHASE_DELETE)) bGameSaveSave();
      break;
    case SUBPHASE_DELETE: {
      // The new save goes to a copy beside the old one when the card has room for both; a new save
      // of a name the card already holds keeps failing at its creation.
      memset(&ws, 0, sizeof ws);
      // An index outside the list of found files counts as a new save, not as a replacement.
      ws.replacing = a.deleteFile >= 0 && a.deleteFile < filesFound;
      s32 freeBytes = 0, freeFiles = 0;
      CARDFileInfo existing;
      const int exists = CARDOpen(cardSlot, name, &existing) == CARD_RESULT_READY;
      if (exists) CARDClose(&existing);
      // The card is asked for its free space again here, and the copy needs a free directory entry
      // as well as the full size. A new save without a name clash also goes through a copy, so its
      // final name appears only once it is complete.
      ws.viaCopy = bGameSaveCopyName(ws.copyName, name) && (ws.replacing || !exists) &&
                   CARDFreeBlocks(cardSlot, &freeBytes, &freeFiles) == CARD_RESULT_READY && freeFiles >= 1 &&
                   freeBytes >= need;
      if (ws.replacing && !ws.viaCopy)
        bkPrintf("bGameSave: no room for a copy beside %s: the save is written over it\n", name);
      subPhase = ws.replacing && !ws.viaCopy ? SUBPHASE_CORRUPT_EXISTING_FILE_OPEN : SUBPHASE_CREATE;
      break;
    }
    case SUBPHASE_CORRUPT_EXISTING_FILE_OPEN:
      bGameSaveSetStep(SUBPHASE_CORRUPT_EXISTING_FILE_OPEN, F, P, SUBPHASE_CORRUPT_EXISTING_FILE_WRITE);
      bGameSaveCheckError(CARDOpen(cardSlot, name, &cardFileInfo));
      break;
    case SUBPHASE_CORRUPT_EXISTING_FILE_WRITE:
      // The old save is made invalid before anything new is written over it.
      bGameSaveSetStep(SUBPHASE_CORRUPT_EXISTING_FILE_WRITE, F, P, SUBPHASE_WRITE_HEADER);
      functionInProgress = 1;
      // Uses a buffer of its own because cardBuffer already holds the new header. Offset 0 is the
      // sector with the old header, so an interruption from here on leaves a save that fails its
      // check instead of a mixture of old and new.
      bGameSaveIssue(CARDWriteAsync(&cardFileInfo, cardCorruptBuffer, BGAMESAVE_SECTORSIZE, 0, bGameSaveMainCallback));
      break;
    case SUBPHASE_CREATE:
      bGameSaveSetStep(SUBPHASE_CREATE, F, P, SUBPHASE_WRITE_HEADER);
      functionInProgress = 1;
      // CARDCreateAsync also opens the new file into cardFileInfo, so this path goes straight to
      // writing with no open step.
      bGameSaveIssue(
          CARDCreateAsync(cardSlot, ws.viaCopy ? ws.copyName : name, (u32)need, &cardFileInfo, bGameSaveMainCallback));
      break;
    case SUBPHASE_WRITE_HEADER: {
      // The rest of the first sector takes the data's first bytes; short data leaves zeros after it.
      const int room = BGAMESAVE_SECTORSIZE - cardHeaderSize;
      const int n = a.saveDataSize < room ? a.saveDataSize : room;
      if (n > 0) memcpy(cardBuffer + cardHeaderSize, data, (size_t)n);
      memset(cardBuffer + cardHeaderSize + n, 0, (size_t)(room - n));
      ci.dataSize = (unsigned int)a.saveDataSize;
      ci.buffer = data;
      ci.bufferSize = a.saveDataSize;
      ci.bufferOffset = n;
      ci.fileOffset = BGAMESAVE_SECTORSIZE;
      bGameSaveSetStep(SUBPHASE_WRITE_HEADER, F, P, a.saveDataSize > room ? SUBPHASE_WRITE : SUBPHASE_SETSTATUSINFO);
      functionInProgress = 1;
      bGameSaveIssue(CARDWriteAsync(&cardFileInfo, cardBuffer, BGAMESAVE_SECTORSIZE, 0, bGameSaveMainCallback));
      break;
    }
    case SUBPHASE_WRITE: {
      // Whole sectors straight from the data in one write, then the last partial sector through
      // cardBuffer, so that nothing past the end of the caller's data is read.
      const int remaining = (int)ci.dataSize - ci.bufferOffset;
      // Card writes must be whole sectors. With 27088 bytes left and 8192-byte sectors, 24576 go
      // out in one write and the step repeats for the last 2512.
      const int whole = remaining / BGAMESAVE_SECTORSIZE * BGAMESAVE_SECTORSIZE;
      if (whole > 0) {
        bGameSaveSetStep(SUBPHASE_WRITE, F, P, remaining > whole ? SUBPHASE_WRITE : SUBPHASE_SETSTATUSINFO);
        functionInProgress = 1;
        // The offsets move on only if the write was accepted; otherwise they still point at the
        // same data for another attempt.
        if (bGameSaveIssue(CARDWriteAsync(&cardFileInfo, data + ci.bufferOffset, whole, ci.fileOffset,
                                          bGameSaveMainCallback)) > 0) {
          ci.bufferOffset += whole;
          ci.fileOffset += whole;
        }
      } else if (remaining > 0) {
        memcpy(cardBuffer, data + ci.bufferOffset, (size_t)remaining);
        memset(cardBuffer + remaining, 0, (size_t)(BGAMESAVE_SECTORSIZE - remaining));
        bGameSaveSetStep(SUBPHASE_WRITE, F, P, SUBPHASE_SETSTATUSINFO);
        functionInProgress = 1;
        if (bGameSaveIssue(CARDWriteAsync(&cardFileInfo, cardBuffer, BGAMESAVE_SECTORSIZE, ci.fileOffset,
                                          bGameSaveMainCallback)) > 0) {
          ci.bufferOffset += remaining;
          ci.fileOffset += BGAMESAVE_SECTORSIZE;
        }
      } else {
        subPhase = SUBPHASE_SETSTATUSINFO;
      }
      break;
    }
    case SUBPHASE_SETSTATUSINFO: {
      bGameSaveSetStep(SUBPHASE_SETSTATUSINFO, F, P, SUBPHASE_CLOSE);
      // The present status is read first, so that the fields StoreSaveStatus does not set go back
      // to the card unchanged.
      const s32 r = CARDGetStatus(cardSlot, cardFileInfo.fileNo, &cardStatusInfo);
      if (r < 0) {
        bGameSaveCheckError(r);
        break;
      }
      StoreSaveStatus(&cardStatusInfo);
      functionInProgress = 1;
      bGameSaveIssue(CARDSetStatusAsync(cardSlot, cardFileInfo.fileNo, &cardStatusInfo, bGameSaveMainCallback));
      break;
    }
    case SUBPHASE_CLOSE:
      // A file written under its own name is finished and can be unmounted. A copy still needs its
      // rename, and the old file must be removed before that if there is one.
      bGameSaveCommon(P, F, !ws.viaCopy ? SUBPHASE_UMOUNT_DONE : ws.replacing ? SUBPHASE_REMOVE_OLD : SUBPHASE_RENAME);
      break;
    case SUBPHASE_REMOVE_OLD: {
      // The copy is whole: the file it replaces goes, then the copy takes its name.
      bGameSaveSetStep(SUBPHASE_REMOVE_OLD, F, P, SUBPHASE_RENAME);
      CARDFileInfo old;
      const s32 r = CARDOpen(cardSlot, name, &old);
      // With the old file already gone there is nothing to delete, so the save goes on to the
      // rename instead of failing.
      if (r == CARD_RESULT_NOFILE) {
        subPhase = SUBPHASE_RENAME;
        break;
      }
      if (r < 0) {
        bGameSaveCheckError(r);
        break;
      }
      // The file was opened just to learn its number, which the delete call takes in place of a
      // name. The number is kept before the handle is closed.
      const s32 oldFileNo = old.fileNo;
      CARDClose(&old);
      functionInProgress = 1;
      bGameSaveIssue(CARDFastDeleteAsync(cardSlot, oldFileNo, bGameSaveMainCallback));
      break;
    }
    case SUBPHASE_RENAME:
      bGameSaveSetStep(SUBPHASE_RENAME, F, P, SUBPHASE_UMOUNT_DONE);
      functionInProgress = 1;
      // The old file has to be gone by now, since a rename to a name in use is refused. If the
      // sequence stops between the delete and this call, the complete save is still on the card
      // under copyName.
      bGameSaveIssue(CARDRenameAsync(cardSlot, ws.copyName, name, bGameSaveMainCallback));
      break;
    case SUBPHASE_UMOUNT_DONE: bGameSaveCommon(BGAMESAVE_SAVEOK, F, SUBPHASE_PREPARE); break;
    case SUBPHASE_UMOUNT_FAIL: bGameSaveCommon(P, F, SUBPHASE_PREPARE); break;
    default: subPhase = SUBPHASE_UMOUNT_FAIL; break;
  }
}

// Opens the file, reads its status and first sector, then the remaining data a sector per step,
// and checks the data before closing. A status that needs mending adds a pass through
// SETSTATUSINFO and back to CLOSE.
void bGameSaveLoad() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  _TBMemoryCardInfo& ci = cardInfo[cardSlot];
  TBGameSaveLoadState& ls = bGameSaveLoadState;
  const EBGameSaveStatus P = BGAMESAVE_LOADINPROGRESS, F = BGAMESAVE_LOADFAILED;
  char name[CARD_FILENAME_MAX + 1];
  switch (subPhase) {
    case SUBPHASE_PREPARE:
      memset(&ls, 0, sizeof ls);
      subPhase = SUBPHASE_MOUNT;
      [[fallthrough]];
    case SUBPHASE_MOUNT:
    case SUBPHASE_CHECK:
    case SUBPHASE_SETTLE:
      if (bGameSaveCommon(P, F, SUBPHASE_OPEN)) bGameSaveLoad();
      break;
    case SUBPHASE_OPEN:
      bGameSaveName8(name, a.saveDataName);
      bGameSaveSetStep(SUBPHASE_OPEN, F, P, SUBPHASE_GETSTATUSINFO);
      bGameSaveCheckError(CARDOpen(cardSlot, name, &cardFileInfo));
      break;
    case SUBPHASE_GETSTATUSINFO:
      bGameSaveSetStep(SUBPHASE_GETSTATUSINFO, F, P, SUBPHASE_READ_HEADER);
      if (bGameSaveCheckError(CARDGetStatus(cardSlot, cardFileInfo.fileNo, &cardStatusInfo)) > 0) {
        // A file whose status puts the data elsewhere is read at the place this system writes it,
        // and its status mended only once the save has passed its checks.
        ls.repairStatus = cardStatusInfo.offsetData != BGAMESAVE_HEADEROFFSET;
        // Set before the first sector is read, because bGameSaveTakeHeader finds the header
        // through cardHeaderSize and checks the data size against ci.fileSize.
        cardHeaderSize = BGAMESAVE_HEADEROFFSET + 96;
        ci.fileSize = (int)cardStatusInfo.length;
      }
      break;
    case SUBPHASE_READ_HEADER:
      ci.buffer = a.saveDataPtr;
      // A null buffer counts as size 0, so the size test in bGameSaveTakeHeader turns away a save
      // that has any data.
      ci.bufferSize = a.saveDataPtr ? a.saveDataSize : 0;
      ci.fileOffset = 0;
      ci.bufferOffset = 0;
      bGameSaveSetStep(SUBPHASE_READ_HEADER, F, P,
                       ci.fileSize > BGAMESAVE_SECTORSIZE ? SUBPHASE_READ : SUBPHASE_CLOSE);
      functionInProgress = 1;
      bGameSaveIssue(CARDReadAsync(&cardFileInfo, cardBuffer, BGAMESAVE_SECTORSIZE, 0, bGameSaveMainCallback));
      break;
    case SUBPHASE_READ: {
      if (ci.bufferSize < (int)ci.dataSize) {
        subPhase = SUBPHASE_UMOUNT_FAIL;
        break;
      }
      const int remaining = (int)ci.dataSize - ci.bufferOffset;
      if (remaining <= 0) {
        subPhase = SUBPHASE_CLOSE;
        break;
      }
      // Full sectors are read straight into the caller's buffer. A shorter tail goes to
      // cardBuffer, because reading a whole sector into the caller's memory could run past its
      // end. For 27088 bytes left, that is three direct reads and one of 2512 useful bytes.
      unsigned char* into =
          remaining >= BGAMESAVE_SECTORSIZE ? (unsigned char*)ci.buffer + ci.bufferOffset : cardBuffer;
      // READ names itself as the next step and leaves for CLOSE once nothing remains. The two
      // offsets are not advanced in this step.
      bGameSaveSetStep(SUBPHASE_READ, F, P, SUBPHASE_READ);
      functionInProgress = 1;
      bGameSaveIssue(CARDReadAsync(&cardFileInfo, into, BGAMESAVE_SECTORSIZE, ci.fileOffset, bGameSaveMainCallback));
      break;
    }
    case SUBPHASE_SETSTATUSINFO:
      bGameSaveSetStep(SUBPHASE_SETSTATUSINFO, F, P, SUBPHASE_CLOSE);
      verifyAndFixCardStatusInfo(&cardStatusInfo);
      functionInProgress = 1;
      bGameSaveIssue(CARDSetStatusAsync(cardSlot, cardFileInfo.fileNo, &cardStatusInfo, bGameSaveMainCallback));
      break;
    case SUBPHASE_CLOSE:
      // CLOSE is entered again after a status repair, and checked keeps that second entry from
      // repeating the checksum and going back to the repair for ever.
      if (!ls.checked) {
        ls.checked = 1;
        // The checksum needs the whole save in the caller's buffer, so it waits until reading is
        // over. A mismatch does not stop the sequence: the file is still closed and the card
        // unmounted.
        ls.dataOk = bkCRC32((const unsigned char*)ci.buffer, (int)ci.dataSize, 0) == ci.data_crc;
        if (!ls.dataOk) bkPrintf("bGameSaveLoad: the save's data fails its check\n");
        if (ls.dataOk && ls.repairStatus) {
          subPhase = SUBPHASE_SETSTATUSINFO;
          break;
        }
      }
      bGameSaveCommon(P, F, SUBPHASE_UMOUNT_DONE);
      break;
    case SUBPHASE_UMOUNT_DONE:
      // bGameSaveCommon is given LOADOK for the unmount, so the result of the data check has to be
      // applied after it or it would be overwritten.
      bGameSaveCommon(BGAMESAVE_LOADOK, F, SUBPHASE_PREPARE);
      if (!ls.dataOk)
        bCurrentGameSaveStatus = BGAMESAVE_LOADFAILEDCRC;
      else if (ci.version != BGAMESAVE_VERSION)
        bCurrentGameSaveStatus = BGAMESAVE_LOADFAILED;
      break;
    case SUBPHASE_UMOUNT_FAIL: bGameSaveCommon(P, F, SUBPHASE_PREPARE); break;
    default: subPhase = SUBPHASE_UMOUNT_FAIL; break;
  }
}

// Mounts and checks the card, deletes the file chosen by deleteFile, then unmounts, with
// bGameSaveCommon doing the card work of each step.
void bGameSaveDelete() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  const EBGameSaveStatus P = BGAMESAVE_DELETEINPROGRESS, F = BGAMESAVE_DELETEFAILED;
  switch (subPhase) {
    case SUBPHASE_PREPARE: subPhase = SUBPHASE_MOUNT; [[fallthrough]];
    case SUBPHASE_MOUNT:
    case SUBPHASE_CHECK:
    case SUBPHASE_SETTLE:
      if (bGameSaveCommon(P, F, SUBPHASE_DELETE)) bGameSaveDelete();
      break;
    case SUBPHASE_DELETE:
      // The index is tested after mounting, against the list of found files. One outside it still
      // goes through an unmount, since the card is mounted by then.
      if (a.deleteFile >= 0 && a.deleteFile < filesFound)
        bGameSaveCommon(P, F, SUBPHASE_UMOUNT_DONE);
      else
        subPhase = SUBPHASE_UMOUNT_FAIL;
      break;
    case SUBPHASE_UMOUNT_DONE: bGameSaveCommon(BGAMESAVE_DELETEOK, F, SUBPHASE_PREPARE); break;
    case SUBPHASE_UMOUNT_FAIL: bGameSaveCommon(P, F, SUBPHASE_PREPARE); break;
    default: subPhase = SUBPHASE_UMOUNT_FAIL; break;
  }
}
