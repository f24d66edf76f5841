// The memory-card back-end over the CARD library: the machine's mechanics and result mapping, the
// completion callbacks, the media check, the reading of the file system and the poll dispatch.
// Saving, loading, deleting, formatting and the header are in gcSaveCardFile.cpp.
#include <string.h>

#include "bInput/saveCard.h"
#include "bKernel/bkString.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/heap.h"
#include "gcSaveCardMachine.h"
#include "host/plhost.h"
#include "sdk/os.h"

// Drives memory-card work as a state machine that bGameSavePoll moves on. bCurrentGameSaveStatus
// selects the job and subPhase the step inside it; a step first records what success and failure
// lead to with bGameSaveSetStep, then makes a CARD call, whose result is mapped by
// bGameSaveCheckError or, for asynchronous calls, by bGameSaveMainCallback. While
// functionInProgress is set, polls return at once and the shared state and buffers are left to the
// callback. bInitGameSave must run first, as it allocates those buffers.
EBGameSaveMode bCurrentGameSaveMode = BGAMESAVE_NONE;
EBGameSaveStatus bCurrentGameSaveStatus = BGAMESAVE_NOSTATE;
// Bit 0 enables slot selection: the media check then stops at BGAMESAVE_SELECTYN, and
// biGameSaveSetActiveCardSlot accepts a slot.
unsigned int bGameSaveFlags = 0;
int bGameSaveExtraSize = 0;
// Game codes to look for, with a parallel array of counters; both need bDetectSaveCount entries.
// DetectFile only adds to the counters and never clears them.
unsigned int* bDetectSaveIDs = nullptr;
int* bDetectSaveResults = nullptr;
int bDetectSaveCount = 0;
unsigned short bSaveDescription[128];
int cardSlot = 0;
_TBMemoryCardInfo cardInfo[2];
char bDetectFileEntry[BGAMESAVE_MAXDETECTFILES][128];
int bDetectGetDirCount = 0;
// 0 means not yet known; bGameSaveNeed and bGameSaveExtra then use a default header size.
int cardHeaderSize = 0;

// Volatile because the completion callback clears it outside the poll's own flow. A step sets it
// before its asynchronous call.
volatile int functionInProgress = 0;
int formatInProgress = 0;
// subPhase is the step that the next poll runs, subPhaseInProgress the one that an arriving result
// belongs to, and subPhaseOnPass the one that success leads to.
EBGameSaveSubPhase subPhase = SUBPHASE_PREPARE, subPhaseOnPass = SUBPHASE_PREPARE, subPhaseInProgress = SUBPHASE_PREPARE;
EBGameSaveStatus statusOnFail = BGAMESAVE_NOSTATE, statusOnPass = BGAMESAVE_NOSTATE;
// In the listing pass fileAt is a file number on the card, in the description pass an index into
// dirEntries. It starts at -1 because FileList increments it before use.
int fileAt = -1, filesFound = 0;

void* cardWorkArea = nullptr;
unsigned char* cardBuffer = nullptr;
unsigned char* cardCorruptBuffer = nullptr;
int cardHeaderBanner = 0, cardHeaderIcons = 0;
CARDFileInfo cardFileInfo;
CARDStat cardStatusInfo;
// Turns an index in the caller's dirEntries into the card's file number, which the delete step
// needs.
int cardFileLUT[CARD_MAX_FILE];
TBGameSavePollArgs bGameSavePollArgs;
TBGameSaveLoadState bGameSaveLoadState;
TBGameSaveWriteState bGameSaveWriteState;

namespace {

constexpr unsigned short kCardAllocFlags = 0x2005;  // malloc-style, module bInput

void ClearSlot(int slot) {
  memset(&cardInfo[slot], 0, sizeof cardInfo[slot]);
  // -1 marks a size as unknown, since 0 would mean a full card.
  cardInfo[slot].memorySize = -1;
  cardInfo[slot].memoryFree = -1;
  cardInfo[slot].filesFree = -1;
}

void RaiseCardChange(int slot, int present) {
  char parm[8];
  bkStringNPrintf(parm, sizeof parm, "%d %d", slot, present);
  bkGenerateEvent("_MemCardChange", parm, nullptr, 1);
}

// Takes a step's success: the pass status and the next sub-phase.
void Pass() {
  bCurrentGameSaveStatus = statusOnPass;
  // The byte count is taken when a step moves on to something other than a read or write. Steps
  // that repeat themselves, such as the listing, leave it alone.
  if (subPhaseOnPass != subPhase && subPhaseOnPass != SUBPHASE_READ && subPhaseOnPass != SUBPHASE_WRITE)
    cardInfo[cardSlot].lastBytesTransfered = CARDGetXferredBytes(cardSlot);
  subPhase = subPhaseOnPass;
}

EBGameSaveStatus CancelStatus() {
  switch (bCurrentGameSaveMode) {
    case BGAMESAVE_LOAD: return BGAMESAVE_LOADCANCELED;
    case BGAMESAVE_DELETE: return BGAMESAVE_DELETECANCELED;
    default: return BGAMESAVE_SAVECANCELED;
  }
}

// The failure half of the result mapping; -1.
int Fail(int result) {
  formatInProgress = 0;
  functionInProgress = 0;
  if (result == CARD_RESULT_BROKEN && subPhaseInProgress == SUBPHASE_MOUNT) {
    // A damaged directory found while mounting is checked (and mended where it can be) at once.
    subPhase = SUBPHASE_CHECK;
    return -1;
  }
  // Every other failure starts over, so a retry mounts the card again.
  subPhase = SUBPHASE_PREPARE;
  switch (result) {
    case CARD_RESULT_NOCARD: bCurrentGameSaveStatus = BGAMESAVE_NOMEDIA; break;
    // For a load or delete a missing file is an answer of its own; in the other modes it counts as
    // a failure of the running step.
    case CARD_RESULT_NOFILE:
      bCurrentGameSaveStatus = bCurrentGameSaveMode == BGAMESAVE_LOAD     ? BGAMESAVE_LOADNOTFOUND
                               : bCurrentGameSaveMode == BGAMESAVE_DELETE ? BGAMESAVE_DELETENOTFOUND
                                                                          : statusOnFail;
      break;
    case CARD_RESULT_IOERROR: bCurrentGameSaveStatus = BGAMESAVE_DAMAGEDCARDRETRYYN; break;
    case CARD_RESULT_BROKEN: bCurrentGameSaveStatus = BGAMESAVE_BROKENFORMATMEDIAYN; break;
    case CARD_RESULT_INSSPACE: bCurrentGameSaveStatus = BGAMESAVE_MEDIAFULL_MANAGEYN; break;
    case CARD_RESULT_ENCODING: bCurrentGameSaveStatus = BGAMESAVE_FORMATMEDIAYN; break;
    case CARD_RESULT_CANCELED: bCurrentGameSaveStatus = CancelStatus(); break;
    default:
      bCurrentGameSaveStatus = statusOnFail;
      // The mark lasts until bGameSaveCheckingMedia next finds the card ready, as that assigns the
      // flags anew.
      if (statusOnFail == BGAMESAVE_FORMATFAILED) cardInfo[cardSlot].flags |= BCARDINFO_FORMATFAILED;
      break;
  }
  return -1;
}

// Finds a copy of this program's saves left by an interrupted save and settles it with one card
// operation: a whole copy whose save is gone (deleted just before the copy was to take its name) takes
// the name; any other copy is removed, leaving the save as it was. 0 when there is none.
int SettleLeftoverCopy(EBGameSaveStatus passStatus, EBGameSaveStatus failStatus) {
  char prefix[CARD_FILENAME_MAX + 1];
  bGameSaveName8(prefix, bGameSavePollArgs.saveNamePrefix);
  const size_t prefixLength = strlen(prefix);
  for (s32 n = 0; n < CARD_MAX_FILE; ++n) {
    CARDStat stat;
    if (CARDGetStatus(cardSlot, n, &stat) != CARD_RESULT_READY) continue;
    char copy[CARD_FILENAME_MAX + 1];
    // A name that fills all CARD_FILENAME_MAX characters has no terminating zero on the card, so
    // one is added here.
    memcpy(copy, stat.fileName, CARD_FILENAME_MAX);
    copy[CARD_FILENAME_MAX] = 0;
    // Copies carry the mark that bGameSaveCopyName puts in front: with the prefix GAME, ~GAME01
    // qualifies and GAME01 does not.
    if (copy[0] != '~' || strncmp(copy + 1, prefix, prefixLength) != 0) continue;
    CARDFileInfo file;
    // Opening by name finds this program's own file. A different file number means that entry n
    // merely has the same name.
    if (CARDOpen(cardSlot, copy, &file) != CARD_RESULT_READY || file.fileNo != n) continue;  // another program's
    CARDClose(&file);
    CARDFileInfo saved;
    const int savedExists = CARDOpen(cardSlot, copy + 1, &saved) == CARD_RESULT_READY;
    if (savedExists) CARDClose(&saved);
    // Success leads back to SUBPHASE_SETTLE, so the search starts afresh and settles one copy at a
    // time until it finds none.
    bGameSaveSetStep(SUBPHASE_SETTLE, failStatus, passStatus, SUBPHASE_SETTLE);
    functionInProgress = 1;
    if (bGameSaveCopyIsWhole(&stat) && !savedExists) {
      bkPrintf("bGameSave: the interrupted save %s was written whole; it takes its name\n", copy + 1);
      bGameSaveIssue(CARDRenameAsync(cardSlot, copy, copy + 1, bGameSaveMainCallback));
    } else {
      bkPrintf("bGameSave: removing the unfinished copy of the save %s\n", copy + 1);
      bGameSaveIssue(CARDFastDeleteAsync(cardSlot, n, bGameSaveMainCallback));
    }
    return 1;
  }
  return 0;
}

// --- media check ---------------------------------------------------------------------------------

void bGameSaveCheckingMedia() {
  int busy = 0;
  for (int slot = 0; slot < 2; ++slot) {
    _TBMemoryCardInfo& ci = cardInfo[slot];
    const int wasPresent = ci.flags & BCARDINFO_PRESENT;
    s32 megabits = 0, sectorSize = 0;
    s32 r = CARDProbeEx(slot, &megabits, &sectorSize);
    if (r == CARD_RESULT_READY) {
      ci.flags = BCARDINFO_PRESENT;
      // Such a card is present but unusable, because cardBuffer and the size rounding are built on
      // BGAMESAVE_SECTORSIZE.
      if (sectorSize != BGAMESAVE_SECTORSIZE) ci.flags |= BCARDINFO_UNUSABLE | BCARDINFO_WRONGSECTORSIZE;
      ci.sectorSize = sectorSize;
      // One megabit is 131072 bytes, so a 4-megabit card gives 524288.
      ci.memorySize = megabits * 131072;
    } else if (r == CARD_RESULT_WRONGDEVICE || r == CARD_RESULT_NOCARD || r == CARD_RESULT_FATAL_ERROR) {
      ci.flags = r == CARD_RESULT_WRONGDEVICE ? BCARDINFO_PRESENT | BCARDINFO_UNUSABLE : 0;
      ci.memorySize = ci.memoryFree = ci.filesFree = -1;
    } else if (r == CARD_RESULT_BUSY) {
      // A busy slot keeps its old flags, so no change event is raised for it.
      ++busy;
    }
    const int isPresent = ci.flags & BCARDINFO_PRESENT;
    if (isPresent != wasPresent) RaiseCardChange(slot, isPresent ? 1 : 0);
  }
  // The status is left alone until neither slot is busy; a later poll decides.
  if (busy) return;
  const _TBMemoryCardInfo& active = cardInfo[cardSlot];
  if (!(active.flags & BCARDINFO_PRESENT)) {
    bCurrentGameSaveStatus = BGAMESAVE_NOMEDIA;
  } else if (active.flags & BCARDINFO_UNUSABLE) {
    bCurrentGameSaveStatus = BGAMESAVE_INVALIDMEDIA;
  } else if (bCurrentGameSaveStatus == BGAMESAVE_CHECKINGMEDIA || bCurrentGameSaveStatus == BGAMESAVE_NOMEDIA ||
             bCurrentGameSaveStatus == BGAMESAVE_INVALIDMEDIA) {
    // With selection enabled the run waits at BGAMESAVE_SELECTYN, where the slot can still be
    // changed; without it slot 0 goes straight on to being read.
    if (bGameSaveFlags & 1)
      bCurrentGameSaveStatus = BGAMESAVE_SELECTYN;
    else if (cardSlot == 0)
      bCurrentGameSaveStatus = BGAMESAVE_READINGFILESYSTEM;
  }
}

// --- reading the file system --------------------------------------------------------------------

// Both dates of an entry from the card's one time stamp.
void StampEntry(_TBGameSaveDirEntry* e, u32 seconds) {
  OSCalendarTime t;
  // The widening to OSTime comes before the conversion, as the tick count would not fit in 32
  // bits.
  OSTicksToCalendarTime(OSSecondsToTicks((OSTime)seconds), &t);
  e->cSec = e->mSec = (unsigned char)t.sec;
  e->cMin = e->mMin = (unsigned char)t.min;
  e->cHour = e->mHour = (unsigned char)t.hour;
  e->cDay = e->mDay = (unsigned char)t.mday;
  // OSCalendarTime counts months from 0, the entry from 1: January is 0 there and 1 here.
  e->cMonth = e->mMonth = (unsigned char)(t.mon + 1);
  e->cYear = e->mYear = (unsigned short)t.year;
}

int BeginsWithPrefix(const char* fileName) {
  char prefix[CARD_FILENAME_MAX + 1];
  bGameSaveName8(prefix, bGameSavePollArgs.saveNamePrefix);
  // Only the prefix's length is compared, so with a null or empty prefix every file name matches.
  return strncmp(fileName, prefix, strlen(prefix)) == 0;
}

void ListFile() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  // FileList calls this only while filesFound is below numDirEntries, which keeps the index inside
  // the caller's array.
  _TBGameSaveDirEntry* e = &a.dirEntries[filesFound];
  memset(e, 0, sizeof *e);
  char name[CARD_FILENAME_MAX + 1];
  memcpy(name, cardStatusInfo.fileName, CARD_FILENAME_MAX);
  name[CARD_FILENAME_MAX] = 0;
  bkString8to16(e->filename, name);
  e->size = (int)cardStatusInfo.length;
  StampEntry(e, cardStatusInfo.time);
  cardFileLUT[filesFound] = fileAt;
  ++filesFound;
  if (a.numFiles) ++*a.numFiles;
}

void DetectFile() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  // When saveInfo is given, files of other companies are neither counted nor listed.
  if (a.saveInfo && memcmp(cardStatusInfo.company, a.saveInfo->companyCode, 2) != 0) return;
  // The four characters are packed first one highest: GAME becomes 0x47414D45. The identifiers in
  // bDetectSaveIDs must be packed the same way.
  const u32 game = (u32)cardStatusInfo.gameName[0] << 24 | (u32)cardStatusInfo.gameName[1] << 16 |
                   (u32)cardStatusInfo.gameName[2] << 8 | cardStatusInfo.gameName[3];
  for (int i = 0; i < bDetectSaveCount && bDetectSaveIDs && bDetectSaveResults; ++i)
    if (bDetectSaveIDs[i] == game) ++bDetectSaveResults[i];
  // Once the table is full further names are dropped, while the counting above goes on.
  if (BeginsWithPrefix(cardStatusInfo.fileName) && bDetectGetDirCount < BGAMESAVE_MAXDETECTFILES) {
    memcpy(bDetectFileEntry[bDetectGetDirCount], cardStatusInfo.fileName, CARD_FILENAME_MAX);
    bDetectFileEntry[bDetectGetDirCount][CARD_FILENAME_MAX] = 0;
    ++bDetectGetDirCount;
  }
}

void FileList() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  ++fileAt;
  if (fileAt >= CARD_MAX_FILE) {
    subPhase = SUBPHASE_UMOUNT_DONE;
    return;
  }
  const EBGameSaveStatus fail = bGameSaveFailStatus();
  // Detection fills its own table and so scans the whole directory; the other modes stop when
  // dirEntries is full. A null dirEntries arrives as zero entries, so this also keeps ListFile
  // from being reached without an array.
  if (bCurrentGameSaveMode != BGAMESAVE_DETECT && filesFound >= a.numDirEntries) {
    fileAt = 0;
    subPhase = filesFound > 0 ? SUBPHASE_OPEN : SUBPHASE_UMOUNT_DONE;
    return;
  }
  // The step names itself as its successor: each poll looks at one directory slot, and success
  // leaves the sub-phase unchanged.
  bGameSaveSetStep(SUBPHASE_FILELIST, fail, bCurrentGameSaveStatus, SUBPHASE_FILELIST);
  s32 r = CARDGetStatus(cardSlot, fileAt, &cardStatusInfo);
  // An unused directory slot is normal here. It returns before bGameSaveCheckError, which would
  // treat it as a failure and end the listing.
  if (r == CARD_RESULT_NOFILE) return;
  if (bGameSaveCheckError(r) < 0) return;
  if (bCurrentGameSaveMode == BGAMESAVE_DETECT)
    DetectFile();
  else if (BeginsWithPrefix(cardStatusInfo.fileName))
    ListFile();
}

// The description pass: each listed entry's header, read without touching its data.
void DescriptionPass() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  const EBGameSaveStatus fail = bGameSaveFailStatus();
  const EBGameSaveStatus keep = bCurrentGameSaveStatus;
  char name[CARD_FILENAME_MAX + 1];
  switch (subPhase) {
    case SUBPHASE_OPEN:
      bGameSaveName8(name, a.dirEntries[fileAt].filename);
      bGameSaveSetStep(SUBPHASE_OPEN, fail, keep, SUBPHASE_GETSTATUSINFO);
      bGameSaveCheckError(CARDOpen(cardSlot, name, &cardFileInfo));
      break;
    case SUBPHASE_GETSTATUSINFO:
      bGameSaveSetStep(SUBPHASE_GETSTATUSINFO, fail, keep, SUBPHASE_READ_HEADER);
      if (bGameSaveCheckError(CARDGetStatus(cardSlot, cardFileInfo.fileNo, &cardStatusInfo)) > 0)
        cardHeaderSize = BGAMESAVE_HEADEROFFSET + 96;
      break;
    case SUBPHASE_READ_HEADER:
      // Cleared for each file so that the text of the previous entry cannot carry over.
      memset(cardInfo[cardSlot].description, 0, sizeof cardInfo[cardSlot].description);
      bGameSaveSetStep(SUBPHASE_READ_HEADER, fail, keep, SUBPHASE_CLOSE);
      functionInProgress = 1;
      // Only the first sector is read. The callback recognises the header step through
      // subPhaseInProgress and hands over to bGameSaveTakeHeader.
      bGameSaveIssue(CARDReadAsync(&cardFileInfo, cardBuffer, BGAMESAVE_SECTORSIZE, 0, bGameSaveMainCallback));
      break;
    case SUBPHASE_CLOSE:
      bGameSaveSetStep(SUBPHASE_CLOSE, fail, keep, SUBPHASE_OPEN);
      if (bGameSaveCheckError(CARDClose(&cardFileInfo)) > 0) {
        memcpy(a.dirEntries[fileAt].description, cardInfo[cardSlot].description,
               sizeof a.dirEntries[fileAt].description);
        a.dirEntries[fileAt].description[31] = 0;
        // The successful close has already set SUBPHASE_OPEN for the next entry; after the last
        // one this replaces it with the unmount.
        if (++fileAt >= filesFound) subPhase = SUBPHASE_UMOUNT_DONE;
      }
      break;
    default: break;
  }
}

// The status a save run shows once the card is read: whether a save fits, and how.
EBGameSaveStatus SaveQuestion() {
  const _TBMemoryCardInfo& ci = cardInfo[cardSlot];
  const int need = bGameSaveNeed(), extra = bGameSaveExtra();
  if (filesFound == 0) {
    // With no save on the card there is none to overwrite, so everything must fit in free space.
    // With need 16384 and extra 8192 that means 24576 free bytes and two free directory entries.
    if (ci.filesFree < (extra ? 2 : 1) || ci.memoryFree < need + extra) return BGAMESAVE_MEDIAFULL_MANAGEYN;
    return BGAMESAVE_SAVEYN;
  }
  EBGameSaveStatus s;
  // The size of the whole card is tested first: if even that is too small, giving up older saves
  // would not help. Free space matters only below three saves.
  if (ci.memorySize < need)
    s = BGAMESAVE_MEDIAFULL_MANAGEYN;
  else if ((filesFound < 3 && ci.memoryFree < need) || ci.filesFree == 0)
    s = BGAMESAVE_NOSPACEFORNEWSAVES;
  else if (filesFound == 3)
    s = BGAMESAVE_MAXSAVESPRESENT;
  else
    s = BGAMESAVE_SAVEYN;
  // The extra data is a second file, hence two free directory entries. If it does not fit, its
  // answer replaces the one above; otherwise that one stands.
  if (extra) {
    if (ci.memorySize < extra)
      s = BGAMESAVE_MEDIAFULL_MANAGEYN;
    else if (!((filesFound > 2 || extra <= ci.memoryFree) && ci.filesFree >= 2))
      s = BGAMESAVE_NOSPACEFORNEWSAVES;
  }
  return s;
}

void UnmountDone() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  switch (bCurrentGameSaveMode) {
    case BGAMESAVE_LOAD:
      bCurrentGameSaveStatus = filesFound ? BGAMESAVE_LOADYN : BGAMESAVE_LOADNOTFOUND;
      break;
    case BGAMESAVE_DELETE:
      bCurrentGameSaveStatus = filesFound ? BGAMESAVE_DELETEYN : BGAMESAVE_DELETENOTFOUND;
      break;
    case BGAMESAVE_DETECT: bCurrentGameSaveStatus = BGAMESAVE_SAVEOK; break;
    case BGAMESAVE_SAVE:
      if (!a.saveInfo || !bGameSavePrepareHeader(a.saveInfo->gameName, a.saveInfo->comment, a.saveInfo->banner,
                                                 a.saveInfo->icon, a.saveDataPtr, a.saveDataSize)) {
        // The textures will not serve on a later poll either: the save cannot be made.
        bkPrintf("bGameSave: the card file's banner or icon cannot be used; the save is refused\n");
        // This return skips the unmount below. The next poll runs SUBPHASE_UMOUNT_FAIL, which
        // unmounts the card and sets the failure status.
        subPhase = SUBPHASE_UMOUNT_FAIL;
        return;
      }
      bCurrentGameSaveStatus = SaveQuestion();
      break;
    default: break;
  }
  // The card is not kept mounted while a question is on show. The job that follows starts at
  // SUBPHASE_PREPARE.
  CARDUnmount(cardSlot);
  subPhase = SUBPHASE_PREPARE;
}

void bGameSaveReadingFileSystem() {
  const TBGameSavePollArgs& a = bGameSavePollArgs;
  const EBGameSaveStatus fail = bGameSaveFailStatus();
  switch (subPhase) {
    // Falls through so that the mount is issued in this same poll.
    case SUBPHASE_PREPARE: subPhase = SUBPHASE_MOUNT; [[fallthrough]];
    case SUBPHASE_MOUNT:
    case SUBPHASE_CHECK:
    case SUBPHASE_SETTLE:
      // A 1 means that no card operation was started and subPhase is already SUBPHASE_FREE, so the
      // work goes on at once. The repeated call takes another case and cannot recurse further.
      if (bGameSaveCommon(bCurrentGameSaveStatus, fail, SUBPHASE_FREE)) bGameSaveReadingFileSystem();
      break;
    case SUBPHASE_FREE:
      // Every run lists from the beginning, so the results of an earlier one are dropped here. The
      // zeroed names also mark the end of the table for biGameSaveCheckExistence.
      fileAt = -1;
      filesFound = 0;
      if (a.numFiles) *a.numFiles = 0;
      memset(bDetectFileEntry, 0, sizeof bDetectFileEntry);
      bDetectGetDirCount = 0;
      bGameSaveSetStep(SUBPHASE_FREE, fail, bCurrentGameSaveStatus, SUBPHASE_FILELIST);
      bGameSaveCheckError(CARDFreeBlocks(cardSlot, &cardInfo[cardSlot].memoryFree, &cardInfo[cardSlot].filesFree));
      break;
    case SUBPHASE_FILELIST: FileList(); break;
    case SUBPHASE_OPEN:
    case SUBPHASE_GETSTATUSINFO:
    case SUBPHASE_READ_HEADER:
    case SUBPHASE_CLOSE: DescriptionPass(); break;
    case SUBPHASE_UMOUNT_DONE: UnmountDone(); break;
    case SUBPHASE_UMOUNT_FAIL: bGameSaveCommon(bCurrentGameSaveStatus, fail, SUBPHASE_PREPARE); break;
    default: subPhase = SUBPHASE_PREPARE; break;
  }
}

}  // namespace

// --- mechanics -----------------------------------------------------------------------------------

EBGameSaveStatus bGameSaveFailStatus() {
  // Tested before the mode, so that a failure during formatting is reported as such in any mode.
  if (formatInProgress) return BGAMESAVE_FORMATFAILED;
  switch (bCurrentGameSaveMode) {
    case BGAMESAVE_LOAD: return BGAMESAVE_LOADFAILED;
    case BGAMESAVE_SAVE: return BGAMESAVE_SAVEFAILED;
    default: return BGAMESAVE_DELETEFAILED;
  }
}

// Call this before the CARD function: the completion may arrive before that function returns, and
// it reads these four values.
void bGameSaveSetStep(EBGameSaveSubPhase inProgress, EBGameSaveStatus onFail, EBGameSaveStatus onPass,
                      EBGameSaveSubPhase next) {
  subPhaseInProgress = inProgress;
  statusOnFail = onFail;
  statusOnPass = onPass;
  subPhaseOnPass = next;
}

// Returns 1 for success, 0 for busy and -1 for failure. From an asynchronous call a result of 0 or
// more only means accepted; functionInProgress is then set, and Pass is left to the callback. Busy
// changes nothing, so the next poll tries the same step again.
int bGameSaveCheckError(int result) {
  if (result >= 0) {
    if (!functionInProgress) Pass();
    return 1;
  }
  if (result == CARD_RESULT_BUSY) return 0;
  return Fail(result);
}

int bGameSaveIssue(int r) {
  // The flag was set before the call so that a completion racing the return finds it; a call that
  // was not accepted never completes, so its flag goes again here.
  if (r < 0) functionInProgress = 0;
  return bGameSaveCheckError(r);
}

void bGameSaveMainCallback(s32, s32 result) {
  if (result >= 0) {
    int follow = 1;
    if (subPhaseInProgress == SUBPHASE_READ_HEADER) {
      // A 0 from bGameSaveTakeHeader holds Pass back, so the step does not move on to its recorded
      // successor.
      follow = bGameSaveTakeHeader(bCurrentGameSaveMode == BGAMESAVE_LOAD &&
                                   bCurrentGameSaveStatus == BGAMESAVE_LOADINPROGRESS);
    } else if (subPhaseInProgress == SUBPHASE_READ) {
      _TBMemoryCardInfo& ci = cardInfo[cardSlot];
      // With 8192-byte sectors and 20000 bytes of data, bufferOffset goes 0, 8192, 16384; the 3616
      // bytes then remaining are fewer than a sector and come by way of cardBuffer.
      const int remaining = (int)ci.dataSize - ci.bufferOffset;
      if (remaining < BGAMESAVE_SECTORSIZE) {
        // The last, partial sector came into cardBuffer: only the data's own bytes are copied.
        memcpy((unsigned char*)ci.buffer + ci.bufferOffset, cardBuffer, (size_t)remaining);
        ci.bufferOffset += remaining;
      } else {
        ci.bufferOffset += BGAMESAVE_SECTORSIZE;
      }
      // The card is read in whole sectors, so the file offset moves by a full one even after the
      // partial last piece.
      ci.fileOffset += BGAMESAVE_SECTORSIZE;
      // Must precede Pass, which takes subPhaseOnPass as the next step; until the data is complete
      // the recorded successor stays.
      if (ci.bufferOffset >= (int)ci.dataSize) subPhaseOnPass = SUBPHASE_CLOSE;
    }
    if (follow) Pass();
  } else if (result != CARD_RESULT_BUSY) {
    Fail(result);
  }
  // Cleared last, so that no poll can start before the new status and sub-phase are in place.
  functionInProgress = 0;
}

void bGameSaveDetachCallback(s32 chan, s32) {
  RaiseCardChange(chan, 0);
  // The card was pulled out. Clearing the flag lets polls run again instead of waiting for an
  // operation on a card that has gone.
  functionInProgress = 0;
}

// Runs the steps that the jobs share. Returns 1 only when the settle step found no leftover copy
// and has moved to next without a card operation, so the caller may continue in the same poll; in
// the other cases it returns 0.
int bGameSaveCommon(EBGameSaveStatus passStatus, EBGameSaveStatus failStatus, EBGameSaveSubPhase next) {
  switch (subPhase) {
    case SUBPHASE_MOUNT:
      bGameSaveSetStep(SUBPHASE_MOUNT, failStatus, passStatus, SUBPHASE_CHECK);
      functionInProgress = 1;
      bGameSaveIssue(CARDMountAsync(cardSlot, cardWorkArea, bGameSaveDetachCallback, bGameSaveMainCallback));
      break;
    case SUBPHASE_CHECK:
      // The check comes between mounting and settling because the directory has to be verified
      // before files are opened, renamed or deleted.
      bGameSaveSetStep(SUBPHASE_CHECK, failStatus, passStatus, SUBPHASE_SETTLE);
      functionInProgress = 1;
      bGameSaveIssue(CARDCheckAsync(cardSlot, bGameSaveMainCallback));
      break;
    case SUBPHASE_SETTLE:
      if (SettleLeftoverCopy(passStatus, failStatus)) break;
      subPhase = next;
      return 1;
    case SUBPHASE_DELETE:
      bGameSaveSetStep(SUBPHASE_DELETE, failStatus, passStatus, next);
      functionInProgress = 1;
      // deleteFile is an index into the listed entries, not a card file number, so cardFileLUT
      // must still hold the listing that it was chosen from.
      bGameSaveIssue(CARDFastDeleteAsync(cardSlot, cardFileLUT[bGameSavePollArgs.deleteFile], bGameSaveMainCallback));
      break;
    case SUBPHASE_CLOSE:
      bGameSaveSetStep(SUBPHASE_CLOSE, failStatus, passStatus, next);
      bGameSaveCheckError(CARDClose(&cardFileInfo));
      break;
    case SUBPHASE_UMOUNT_DONE:
    case SUBPHASE_UMOUNT_FAIL: {
      const int done = subPhase == SUBPHASE_UMOUNT_DONE;
      CARDUnmount(cardSlot);
      bCurrentGameSaveStatus = done ? passStatus : failStatus;
      subPhase = SUBPHASE_PREPARE;
      break;
    }
    default: break;
  }
  return 0;
}

int bGameSaveCopyName(char out[CARD_FILENAME_MAX + 1], const char* name) {
  const size_t n = strlen(name);
  // The mark takes one character, so a name of CARD_FILENAME_MAX - 1 characters just fits and a
  // longer one is refused with 0.
  if (n + 1 > CARD_FILENAME_MAX) return 0;
  out[0] = '~';
  memcpy(out + 1, name, n + 1);
  return 1;
}

int bGameSaveNeed() {
  const int header = cardHeaderSize ? cardHeaderSize : BGAMESAVE_HEADEROFFSET + 96;
  const int bytes = header + bGameSavePollArgs.saveDataSize;
  // Rounds up to whole sectors, the unit in which the card allocates. With 8192-byte sectors, 6000
  // of header and 5000 of data make 11000, which becomes 16384.
  return (bytes + BGAMESAVE_SECTORSIZE - 1) / BGAMESAVE_SECTORSIZE * BGAMESAVE_SECTORSIZE;
}

int bGameSaveExtra() {
  if (!bGameSaveExtraSize) return 0;
  // The extra file is counted with a header of its own, then rounded up in the same way.
  const int header = cardHeaderSize ? cardHeaderSize : BGAMESAVE_HEADEROFFSET + 96;
  return (bGameSaveExtraSize + header + BGAMESAVE_SECTORSIZE - 1) / BGAMESAVE_SECTORSIZE * BGAMESAVE_SECTORSIZE;
}

// Keeps the low byte of each character and cuts the name at CARD_FILENAME_MAX; null gives an empty
// name. The extra place in out is for the terminator.
void bGameSaveName8(char out[CARD_FILENAME_MAX + 1], const unsigned short* name) {
  int n = 0;
  if (name)
    for (; n < CARD_FILENAME_MAX && name[n]; ++n) out[n] = (char)name[n];
  out[n] = 0;
}

// --- lifecycle and entry points ------------------------------------------------------------------

int bInitGameSave() {
  CARDInit();
  ClearSlot(0);
  ClearSlot(1);
  // The buffers are allocated only if absent, so a second initialisation keeps them instead of
  // leaking.
  if (!cardWorkArea) cardWorkArea = bkHeapAlloc(CARD_WORKAREA_SIZE, "File", 0, kCardAllocFlags);
  if (!cardBuffer) cardBuffer = (unsigned char*)bkHeapAlloc(BGAMESAVE_SECTORSIZE, "File", 0, kCardAllocFlags);
  if (!cardCorruptBuffer)
    cardCorruptBuffer = (unsigned char*)bkHeapCalloc(BGAMESAVE_SECTORSIZE, 0, "File", 0, kCardAllocFlags);
  cardSlot = 0;
  bCurrentGameSaveMode = BGAMESAVE_NONE;
  bCurrentGameSaveStatus = BGAMESAVE_NOSTATE;
  functionInProgress = 0;
  fileAt = -1;
  filesFound = 0;
  bGameSaveReset();
  return 1;
}

void bShutdownGameSave() {
  // An operation in flight still writes into the buffers: it completes at the next alarm poll.
  if (functionInProgress) PLPollAlarms();
  bkHeapFree(cardWorkArea);
  bkHeapFree(cardBuffer);
  bkHeapFree(cardCorruptBuffer);
  // The cleared pointers make a later bInitGameSave allocate anew.
  cardWorkArea = nullptr;
  cardBuffer = nullptr;
  cardCorruptBuffer = nullptr;
  CARDUnmount(0);
  CARDUnmount(1);
}

// Puts the step machine back to its start. Mode, status and the last listing stay as they are.
void bGameSaveReset() {
  formatInProgress = 0;
  cardHeaderSize = 0;
  subPhase = SUBPHASE_PREPARE;
}

int bGameSaveActive() {
  return bCurrentGameSaveStatus == BGAMESAVE_FORMATINPROGRESS || bCurrentGameSaveStatus == BGAMESAVE_SAVEINPROGRESS ||
         bCurrentGameSaveStatus == BGAMESAVE_LOADINPROGRESS;
}

int biGameSaveSetActiveCardSlot(int slot) {
  if (!(bGameSaveFlags & 1) || slot < 0 || slot > 1) return 0;
  // Compares positions in the enumeration, so the statuses that allow a slot change must stay
  // between these two.
  if (bCurrentGameSaveStatus < BGAMESAVE_CHECKINGMEDIA || bCurrentGameSaveStatus > BGAMESAVE_SELECTYN) return 0;
  const int flags = cardInfo[slot].flags;
  // Relies on the flags from the last media check; the card is not probed again here.
  if (!(flags & BCARDINFO_PRESENT) || (flags & BCARDINFO_UNUSABLE)) return 0;
  cardSlot = slot;
  return 1;
}

int biGameSaveCheckExistence(unsigned short* name, unsigned int) {
  if (!name) return 0;
  const int len = bkStringLength16(name);
  // Looks through the names kept by the last listing, where an empty one ends the table. Only the
  // length of name is compared, so SAVE also finds SAVE01.
  for (int i = 0; i < BGAMESAVE_MAXDETECTFILES && bDetectFileEntry[i][0]; ++i) {
    int k = 0;
    while (k < len && (unsigned char)bDetectFileEntry[i][k] == name[k]) ++k;
    if (k == len) return 1;
  }
  return 0;
}

void bGameSavePoll(void* saveDataPtr, unsigned short* saveNamePrefix, unsigned short* saveDataName, int saveDataSize,
                   _TBGameSaveDirEntry* dirEntries, int numDirEntries, int* numFiles, _TBGameSaveInfo* saveInfo,
                   int deleteFile) {
  if (functionInProgress) return;
  // Replaced on each poll that gets this far, and later steps read from here, so the caller must
  // keep passing the same values until the job ends.
  bGameSavePollArgs = TBGameSavePollArgs{saveDataPtr, saveNamePrefix, saveDataName, saveDataSize, dirEntries,
                                         dirEntries ? numDirEntries : 0, numFiles, saveInfo, deleteFile};
  switch (bCurrentGameSaveStatus) {
    case BGAMESAVE_READINGFILESYSTEM: bGameSaveReadingFileSystem(); break;
    case BGAMESAVE_FORMATINPROGRESS: bGameSaveFormat(); break;
    case BGAMESAVE_FORMATSUCCESSFUL:
      // The first poll after a format changes only statusOnPass, which leaves the success status
      // visible for another poll; the next one goes on to read the card.
      if (statusOnPass == BGAMESAVE_FORMATSUCCESSFUL)
        statusOnPass = BGAMESAVE_READINGFILESYSTEM;
      else
        bCurrentGameSaveStatus = BGAMESAVE_READINGFILESYSTEM;
      break;
    case BGAMESAVE_SAVEINPROGRESS: bGameSaveSave(); break;
    case BGAMESAVE_LOADINPROGRESS: bGameSaveLoad(); break;
    case BGAMESAVE_DELETEINPROGRESS: bGameSaveDelete(); break;
    case BGAMESAVE_FORMATFAILED:
    case BGAMESAVE_SAVEOK:
    case BGAMESAVE_SAVEFAILED:
    case BGAMESAVE_SAVECANCELED:
    case BGAMESAVE_LOADOK:
    case BGAMESAVE_LOADFAILED:
    case BGAMESAVE_LOADCANCELED:
    case BGAMESAVE_DELETEOK:
    case BGAMESAVE_DELETEFAILED:
    // A finished job only has its steps reset. The status stays, so the result remains readable
    // until the status is set to something else.
    case BGAMESAVE_DELETECANCELED: bGameSaveReset(); break;
    // The remaining statuses, the questions among them, keep probing the slots, so a card removed
    // while a question is shown turns the status to BGAMESAVE_NOMEDIA.
    default: bGameSaveCheckingMedia(); break;
  }
}
