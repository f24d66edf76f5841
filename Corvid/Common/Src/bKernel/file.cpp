// The file layer: search state and the search, the language, files of a package found by CRC and
// loaded, and the per-package file-name tables.
#include "bKernel/file.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"

// Opens loose files by searching the home directory and the search paths, loads files of a package
// by the CRC of their name, and keeps a list of file-name tables, one per package. A package load
// goes from the index entry through bEnsureAlloc to a copy from the loaded image or a read from
// the package file. The tables are counted by reference and guarded by filenameTableMutex;
// bInitFile sets both list and mutex up, and the table functions do so themselves if it has not
// run.
int bFileSearchFlags = 0;
int bFileSearchPaths = 0;
const char* bFileSearchPath[BFILE_MAX_SEARCH_PATHS];
char bHomeDirectory[256];
char bHomeSuffix[8];
EBLanguageID bLanguage = BLANGUAGEID_UK;
const char* const bLanguageCode[BLANGUAGEID_NOOF + 1] = {
    "uk", "f", "d", "e", "it", "nl", "sw", "fin", "n", "dk", "us", "jp",
    "pg", "br", "kr", "ch", "th", "hw", "po", "cz", "ru", "uss", "usf", ""};
char bDiskErrorString[2];
int bLoadFilenameTables = 1;
_TBFilenameTableHeader filenameTable;
OSMutex filenameTableMutex;

static void bResetFilenameList() {
  memset(&filenameTable, 0, sizeof filenameTable);
  // The list is a ring with filenameTable as its head, so linking and unlinking need no null
  // checks. It is empty when the head points at itself.
  filenameTable.prev = filenameTable.next = &filenameTable;
}

// Tests and tools may use the tables without the kernel's start-up.
static void bEnsureFilenameState() {
  // A null next means the ring was never set up, since even an empty one points at its head.
  if (!filenameTable.next) bResetFilenameList();
  if (!filenameTableMutex.host) bkCreateMutex(&filenameTableMutex);
}

void bInitFile() {
  bResetFilenameList();
  bkCreateMutex(&filenameTableMutex);
}

void bShutdownFile() {
  if (filenameTableMutex.host) bkDeleteMutex(&filenameTableMutex);
  // Does nothing if the event system has already shut down.
  bkDeleteEvent("_DiskError");
}

// Must run after bInitEvents, as bkCreateEvent creates nothing before it.
void bPrepareDiskEvents() { bkCreateEvent("_DiskError"); }

void bkSetLanguage(EBLanguageID languageId) { bLanguage = languageId; }

// flags decides when the home directory itself is tried for a plain name: 0 before the search
// paths, 1 after them, any other value not at all.
void bkSetFileSearchPath(int flags, int noofPaths, ...) {
  bFileSearchFlags = flags;
  if (noofPaths > BFILE_MAX_SEARCH_PATHS) noofPaths = BFILE_MAX_SEARCH_PATHS;
  if (noofPaths < 0) noofPaths = 0;
  va_list ap;
  va_start(ap, noofPaths);
  // Only the pointers are kept, so the strings must outlive every search that uses them.
  for (int i = 0; i < noofPaths; ++i) bFileSearchPath[i] = va_arg(ap, const char*);
  va_end(ap);
  bFileSearchPaths = noofPaths;
}

// --- the search -------------------------------------------------------------------------------------

// Builds a path and opens it; a path that does not fit is not tried.
static int bTryOpen(char* path, _TBFileHandleType** fp, const char* format, ...) __attribute__((format(printf, 3, 4)));
static int bTryOpen(char* path, _TBFileHandleType** fp, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(path, 256, format, ap);
  va_end(ap);
  // 256 is the size of the caller's path buffer. n leaves out the terminator, so 255 characters is
  // the longest path tried.
  if (n < 0 || n >= 256) {
    path[0] = 0;
    return 0;
  }
  return bkOpenFileReadOnly(path, fp);
}

int bkOpenFileReadOnlyWithSearch(const char* filename, _TBFileHandleType** fp, char* fullpath, int maxlen,
                                 int flags) {
  if (fullpath && maxlen > 0) fullpath[0] = 0;
  if (!filename || !fp) return 0;
  char name[256];
  if (strlen(filename) >= sizeof name) return 0;
  strcpy(name, filename);
  const char* H = bHomeDirectory;
  const char* X = bHomeSuffix;
  const size_t homeLength = strlen(H);
  char path[256];
  const char* foundUnder = nullptr;
  int ok = 0;
  // A name that already starts with the home directory is opened as it stands, without the suffix.
  // This comes first because the home directory may itself start with a drive or a backslash. An
  // empty one is skipped, as it would match every name.
  if (homeLength && strncmp(name, H, homeLength) == 0) {
    ok = bTryOpen(path, fp, "%s", name);
  } else if (name[0] && name[1] == ':') {
    ok = bTryOpen(path, fp, "%s%s", name, X);
  } else if (name[0] == '\\') {
    ok = bTryOpen(path, fp, "%s%s%s", H, name, X);
  } else {
    if (bFileSearchFlags == 0) ok = bTryOpen(path, fp, "%s%s%s", H, name, X);
    for (int i = 0; !ok && i < bFileSearchPaths && i < BFILE_MAX_SEARCH_PATHS; ++i) {
      const char* S = bFileSearchPath[i];
      if (!S) continue;
      if (S[0] && S[1] == ':') {
        ok = bTryOpen(path, fp, "%s\\%s%s", S, name, X);
      } else {
        // With home "C:\game\", search path "levels", name "a.bin" and no suffix this tries
        // C:\game\levels\a.bin. No separator is added after the home directory. A search path with
        // a drive, handled above, stands without it.
        ok = bTryOpen(path, fp, "%s%s\\%s%s", H, S, name, X);
      }
      if (ok) foundUnder = S;
    }
    if (!ok && bFileSearchFlags == 1) ok = bTryOpen(path, fp, "%s%s%s", H, name, X);
  }
  if (ok && fullpath && maxlen > 0) {
    // Bit 0 of flags asks for the search path that matched instead of the full path; the text is
    // empty when the file was not found through one.
    const char* text = (flags & 1) ? (foundUnder ? foundUnder : "") : path;
    // fullpath was emptied at the start, so this acts as a copy that is cut to fit and always
    // terminated.
    strncat(fullpath, text, (size_t)maxlen - 1);
  }
  return ok;
}

// Bit 0 of flags turns the search on. A file that cannot be opened gives 0, just like an empty
// one.
int bkFileLength(const char* filename, int flags) {
  _TBFileHandleType* fp = nullptr;
  int ok = (flags & 1) ? bkOpenFileReadOnlyWithSearch(filename, &fp, nullptr, 0, 0) : bkOpenFileReadOnly(filename, &fp);
  if (!ok) return 0;
  int length = bFileLength(fp);
  bkCloseFile(fp);
  return length;
}

int bkFileLength(_TBPackageIndex* index, const char* filename, int flags) {
  if (!index) return bkFileLength(filename, flags);
  _TBFileIndex* entry = bFindIndexFile(index, filename);
  return entry ? entry->size : 0;
}

// --- files of a package -----------------------------------------------------------------------------

_TBFileIndex* bFindIndexFileByCRC(_TBPackageIndex* index, unsigned int crc) { return bkPackageFindCRC(index, crc); }

_TBFileIndex* bFindIndexFile(_TBPackageIndex* index, const char* filename) {
  if (!filename) return nullptr;
  // This CRC keeps case, unlike the one for event names, so "A.bin" and "a.bin" are different
  // files here.
  return bFindIndexFileByCRC(index, bkStringCRC(filename, 0));
}

unsigned char* bEnsureAlloc(unsigned char* dataPtr, int size) {
  if (size < 0) return nullptr;
  // A caller's block is never grown or replaced, only checked for size through the heap, so
  // dataPtr must be a heap block.
  if (dataPtr) return bkHeapBlockSize(dataPtr) >= (unsigned int)size ? dataPtr : nullptr;
  const char* group = bGetCurrentGroup();
  if (!group || (bHeap.defaultHeapGroup && strcmp(group, bHeap.defaultHeapGroup) == 0)) group = "Package";
  // An empty file still gets a block of its own.
  return (unsigned char*)bkHeapAllocEx(size ? (unsigned int)size : 1u, "File", 0,
                                       BALLOCFLAG_MALLOC | EBMODULEID_USER, group, 0);
}

// Who owns the result depends on the package. With a null dataPtr, a loaded package returns a
// pointer into its own image, which the caller must not free, while an unloaded one returns a new
// heap block that the caller owns. retSize and tagInfo are filled before the steps that can fail,
// so they may be set even when null is returned.
unsigned char* bkLoadFileByCRC(_TBPackageIndex* index, unsigned int crc, unsigned char* dataPtr, int* retSize,
                               _TBFileTagInfo* tagInfo, int noofExtraBytes) {
  _TBFileIndex* entry = bFindIndexFileByCRC(index, crc);
  if (!entry) return nullptr;
  if (retSize) *retSize = entry->size;
  if (tagInfo) {
    if (index->tags && entry->noofTags > 0) {
      // The two low bits of the offset are dropped to reach a 4-byte boundary: 0x1E becomes 0x1C.
      // The tags stay in the package's memory and last only as long as it does.
      tagInfo->tags = (u32*)((u8*)index->tags.get() + (entry->tagOffset & ~3u));
      tagInfo->noofTags = entry->noofTags;
    } else {
      tagInfo->tags = nullptr;
      tagInfo->noofTags = 0;
    }
  }
  // Summed in 64 bits so that a large size cannot wrap. The extra bytes are only room behind the
  // file and are not cleared.
  const long long need = (long long)entry->size + noofExtraBytes;
  if (noofExtraBytes < 0 || need > 0x7FFFFFFF) return nullptr;
  // Entries were checked against the file when the package was opened or fixed up.
  const u32 start = (u32)entry->offset * index->pauSize;
  if (index->id.loaded) {
    if (!index->data) return nullptr;
    u8* src = index->data.get() + start;
    if (!dataPtr) return src;
    if (!bEnsureAlloc(dataPtr, (int)need)) return nullptr;
    memcpy(dataPtr, src, (size_t)entry->size);
    return dataPtr;
  }
  unsigned char* buffer = bEnsureAlloc(dataPtr, (int)need);
  if (!buffer) return nullptr;
  _TBFileHandleType* fp = index->fp;
  if (!fp || !bkSeekFile(fp, (int)start, EHOSTSEEK_SET) ||
      (entry->size > 0 && bkReadFromFile(fp, buffer, entry->size) != entry->size)) {
    bkPrintf("bkLoadFileByCRC: read of file 0x%08x from %s failed\n", crc, index->pakFilename);
    // Only a block made here is freed; a caller's buffer stays with the caller.
    if (!dataPtr) bkHeapFree(buffer);
    return nullptr;
  }
  return buffer;
}

// --- file-name tables -------------------------------------------------------------------------------

int bkEnableFilenameTables(int enable) {
  // The old setting is returned so that a caller can put it back.
  int previous = bLoadFilenameTables;
  bLoadFilenameTables = enable;
  return previous;
}

// Rounds up to a multiple of 64: 1 and 64 give 64, 65 gives 128.
static unsigned int bRound64(unsigned int n) { return (n + 63u) & ~63u; }

static _TBFilenameTableHeader* bFindFilenameTable(_TBPackageID id) {
  for (_TBFilenameTableHeader* t = filenameTable.next; t != &filenameTable; t = t->next)
    if (bkPackageIDsEqual(t->package, id)) return t;
  return nullptr;
}

// Fills a new table's name data from the image or the package file; 0 when it cannot be read.
static int bReadFilenameData(_TBPackageIndex* index, u8* names) {
  // The table's offset counts units of pauSize, not bytes.
  const u32 start = index->filenameTableOffset * index->pauSize;
  if (index->id.loaded) {
    if (!index->data) return 0;
    memcpy(names, index->data.get() + start, index->filenameTableSize);
    return 1;
  }
  _TBFileHandleType* fp = index->fp;
  return fp && bkSeekFile(fp, (int)start, EHOSTSEEK_SET) &&
         bkReadFromFile(fp, names, (int)index->filenameTableSize) == (int)index->filenameTableSize;
}

// Returns 1 when a table was added, -1 when its data could not be read or is not terminated, and 0
// otherwise, which includes a table already present.
int bkLoadFilenameTable(_TBPackageIndex* index, const char* filename) {
  if (!bLoadFilenameTables || !index || index->filenameTableOffset == 0 || index->filenameTableSize == 0) return 0;
  bEnsureFilenameState();
  bkWaitMutex(&filenameTableMutex);
  if (_TBFilenameTableHeader* existing = bFindFilenameTable(index->id)) {
    // A further load of the same package only adds a reference, which takes one more
    // bkDeleteFilenameTable to release.
    existing->refCount++;
    bkReleaseMutex(&filenameTableMutex);
    return 0;
  }
  const unsigned int noofFiles = index->noofFiles > 0 ? (unsigned int)index->noofFiles : 0u;
  const unsigned int headerSize = (unsigned int)((sizeof(_TBFilenameTableHeader) + 63) & ~(size_t)63);
  const unsigned int pairsSize = bRound64(noofFiles * 8u);
  // One block holds the header, the pairs and the names, each rounded to 64, so a single free
  // releases it all. Ten files and 100 bytes of names take 128 + 128 bytes behind the header.
  const unsigned int blockSize = headerSize + pairsSize + bRound64(index->filenameTableSize);
  u8* block = (u8*)bkHeapAllocEx(blockSize, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_USER, "Filename Table", 0);
  if (!block) {
    bkReleaseMutex(&filenameTableMutex);
    return 0;
  }
  _TBFilenameTableHeader* table = (_TBFilenameTableHeader*)block;
  memset(table, 0, sizeof *table);
  table->package = index->id;
  table->refCount = 1;
  table->noofFiles = noofFiles;
  snprintf(table->filename, sizeof table->filename, "%s", filename ? filename : "");
  u32* pairs = (u32*)(block + headerSize);
  for (unsigned int i = 0; i < noofFiles; ++i) {
    // Each pair is a file's CRC followed by the offset of its name.
    pairs[i * 2] = index->index[i].crc;
    pairs[i * 2 + 1] = index->index[i].filenameOffset;
  }
  u8* names = block + headerSize + pairsSize;
  const u32 size = index->filenameTableSize;
  if (!bReadFilenameData(index, names) || names[size - 1] != 0) {
    if (names[size - 1] != 0) bkPrintf("bkLoadFilenameTable: the name data of %s is not terminated\n", table->filename);
    bkHeapFree(block);
    bkReleaseMutex(&filenameTableMutex);
    return -1;
  }
  // Linked only once the names are read and checked, so the list never holds a half-filled table.
  table->prev = filenameTable.prev;
  table->next = &filenameTable;
  filenameTable.prev->next = table;
  filenameTable.prev = table;
  bkReleaseMutex(&filenameTableMutex);
  return 1;
}

static void bUnlinkFilenameTable(_TBFilenameTableHeader* table) {
  table->prev->next = table->next;
  table->next->prev = table->prev;
  bkHeapFree(table);
}

int bkDeleteFilenameTable(_TBPackageID id) {
  if (!bLoadFilenameTables) return 0;
  bEnsureFilenameState();
  bkWaitMutex(&filenameTableMutex);
  int result = 0;
  // Ids 0 and 1 stand for all packages: every table goes, whatever its reference count.
  if (id.word == 0 || id.word == 1) {
    while (filenameTable.next != &filenameTable) bUnlinkFilenameTable(filenameTable.next);
  } else if (_TBFilenameTableHeader* table = bFindFilenameTable(id)) {
    // The result is the number of references left: a table loaded twice gives 1, then 0 when it is
    // freed. An unknown package gives -1.
    result = --table->refCount;
    if (result <= 0) {
      bUnlinkFilenameTable(table);
      result = 0;
    }
  } else {
    result = -1;
  }
  bkReleaseMutex(&filenameTableMutex);
  return result;
}

int bkDeleteFilenameTable(int packageId) { return bkDeleteFilenameTable(bkPackageID((u32)packageId)); }
