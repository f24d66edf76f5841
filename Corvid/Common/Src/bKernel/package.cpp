// Package files: opening for random access, fixing up an image held in memory, releasing a
// samples-only image, closing; and the one walker that swaps and checks a package's header, index
// and tag table.
#include "bKernel/package.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/resource.h"

static const unsigned short kKernelBlock = BALLOCFLAG_MALLOC | EBMODULEID_KERNEL;

void bkSwapWords32(void* words, unsigned int count) {
  u32* w = (u32*)words;
  for (unsigned int i = 0; i < count; ++i) w[i] = bkBigEndian32(w[i]);
}

// --- the walker -------------------------------------------------------------------------------------

namespace {

struct Region {
  unsigned long long start, end;  // bytes, [start, end)
  const char* what;
};

bool Overlap(const Region& a, const Region& b) { return a.start < b.end && b.start < a.end; }

}  // namespace

// The header's first 64 bytes are sixteen words; the run-time fields after them are not stored.
static void bSwapPackageHeader(_TBPackageIndex* header) { bkSwapWords32(header, 16); }

// Clears what the file may hold in the run-time fields: they are the program's.
static void bClearRunTimeFields(_TBPackageIndex* header) {
  header->flags &= ~(u32)(BPACKAGEFLAG_CALLERMEMORY | BPACKAGEFLAG_FIXEDUP);
  header->pad = 0;
  header->noofFilesUsingDMA = 0;
  memset(header->pakFilename, 0, sizeof header->pakFilename);
  header->index = nullptr;
  header->tags = nullptr;
  header->fp = nullptr;
  header->data = nullptr;
}

static int bPackageRegions(const _TBPackageIndex* h, Region* out) {
  const unsigned long long pau = h->pauSize;
  int n = 0;
  out[n++] = {0, BPACKAGE_HEADER_SIZE, "header"};
  if (h->noofFiles > 0)
    out[n++] = {h->indexOffset * pau, h->indexOffset * pau + (unsigned long long)h->noofFiles * 32u, "index"};
  if (h->noofTags > 0)
    out[n++] = {h->tagOffset * pau, h->tagOffset * pau + (unsigned long long)h->noofTags * 4u, "tag table"};
  if (h->filenameTableOffset)
    out[n++] = {h->filenameTableOffset * pau, h->filenameTableOffset * pau + h->filenameTableSize, "file-name data"};
  return n;
}

int bCheckPackageHeader(const _TBPackageIndex* h, unsigned int fileSize, const char* name) {
  if (!name) name = "";
  if (fileSize < BPACKAGE_HEADER_SIZE) {
    bkPrintf("Package %s refused: %u bytes is too short for its header\n", name, fileSize);
    return 0;
  }
  if (h->pauSize == 0 || (h->pauSize & 3)) {
    bkPrintf("Package %s refused: unit size %u is not a positive multiple of 4\n", name, h->pauSize);
    return 0;
  }
  if (h->noofFiles < 0 || h->noofTags < 0) {
    bkPrintf("Package %s refused: negative count (%d files, %d tags)\n", name, h->noofFiles, h->noofTags);
    return 0;
  }
  if (h->filenameTableOffset && h->filenameTableSize == 0) {
    bkPrintf("Package %s refused: file-name data of zero size\n", name);
    return 0;
  }
  Region regions[4];
  const int n = bPackageRegions(h, regions);
  for (int i = 1; i < n; ++i) {
    if (regions[i].end > fileSize) {
      bkPrintf("Package %s refused: its %s runs past the end of the file (%llu > %u)\n", name, regions[i].what,
               regions[i].end, fileSize);
      return 0;
    }
    for (int j = 0; j < i; ++j) {
      if (Overlap(regions[i], regions[j])) {
        bkPrintf("Package %s refused: its %s overlaps its %s\n", name, regions[i].what, regions[j].what);
        return 0;
      }
    }
  }
  return 1;
}

int bCheckPackageIndex(const _TBPackageIndex* h, const _TBFileIndex* index, unsigned int fileSize, const char* name) {
  if (!name) name = "";
  if (h->noofFiles <= 0) return 1;
  Region regions[4];
  const int nRegions = bPackageRegions(h, regions);
  const unsigned long long pau = h->pauSize;
  for (int i = 0; i < h->noofFiles; ++i) {
    const _TBFileIndex& e = index[i];
    if (i > 0 && e.crc < index[i - 1].crc) {
      bkPrintf("Package %s refused: its index is not sorted by CRC (entry %d)\n", name, i);
      return 0;
    }
    if (e.offset < 0 || e.size < 0 || e.noofTags < 0) {
      bkPrintf("Package %s refused: entry %d has a negative offset, size or tag count\n", name, i);
      return 0;
    }
    const Region data = {(unsigned long long)e.offset * pau, (unsigned long long)e.offset * pau + (u32)e.size, "data"};
    if (data.end > fileSize) {
      bkPrintf("Package %s refused: the data of entry %d runs past the end of the file\n", name, i);
      return 0;
    }
    for (int r = 0; r < nRegions && e.size > 0; ++r) {
      if (Overlap(data, regions[r])) {
        bkPrintf("Package %s refused: the data of entry %d overlaps the %s\n", name, i, regions[r].what);
        return 0;
      }
    }
    if (e.noofTags > 0 && ((e.tagOffset & 3) || e.tagOffset / 4 + (unsigned long long)e.noofTags > (u32)h->noofTags)) {
      bkPrintf("Package %s refused: the tags of entry %d lie outside the tag table\n", name, i);
      return 0;
    }
    if (h->filenameTableOffset && e.filenameOffset >= h->filenameTableSize) {
      bkPrintf("Package %s refused: the name of entry %d lies outside the file-name data\n", name, i);
      return 0;
    }
  }
  // Files are used in place in an image, so no two may share bytes.
  int* order = (int*)bkHeapAlloc((unsigned int)h->noofFiles * sizeof(int), "File", 0, kKernelBlock);
  if (!order) {
    bkPrintf("Package %s refused: no memory to check its index\n", name);
    return 0;
  }
  for (int i = 0; i < h->noofFiles; ++i) order[i] = i;
  std::sort(order, order + h->noofFiles, [&](int a, int b) { return index[a].offset < index[b].offset; });
  int ok = 1;
  unsigned long long lastEnd = 0;
  for (int k = 0; k < h->noofFiles && ok; ++k) {
    const _TBFileIndex& e = index[order[k]];
    if (e.size == 0) continue;
    const unsigned long long start = (unsigned long long)e.offset * pau;
    if (start < lastEnd) {
      bkPrintf("Package %s refused: the data of two entries overlap\n", name);
      ok = 0;
    }
    lastEnd = start + (u32)e.size;
  }
  bkHeapFree(order);
  return ok;
}

// --- the CRC look-up table -----------------------------------------------------------------------------
// The index is sorted by CRC, so the entries whose CRCs share their top bits are one run of it: a table
// of 2^k run starts, indexed by a CRC's top k bits, leaves a run of about one entry to look through.
// A run that holds some CRC twice is marked, and a look-up there takes the binary search, whose choice
// among equal entries is what callers have always seen.

namespace {

const u32 kDuplicateRun = 0x80000000u;

struct CRCTable {
  const _TBPackageIndex* record;  // what it was built for; a look-up checks it still is
  const _TBFileIndex* entries;
  s32 noofFiles;
  u32 shift;     // 32 - k
  u32 start[1];  // 2^k + 1 run starts, kDuplicateRun marking a run with a repeated CRC
};

// The tables built so far and not yet freed, so that a record's field is only ever freed when the run
// built that table for that record. Packages are opened and fixed up on the main and loader threads.
// A package beyond the last slot is searched without a table.
const int kMaxTables = 512;

struct CRCTables {
  OSMutex lock;
  u32 table[kMaxTables] = {};
  const _TBPackageIndex* record[kMaxTables] = {};
  CRCTables() { bkCreateMutex(&lock); }
};

CRCTables& Tables() {
  static CRCTables tables;
  return tables;
}

// The slot of the table at a record's field if the run built it for that record, else -1; under the
// lock.
int OwnTable(const _TBPackageIndex* index) {
  if (!index->pad) return -1;
  CRCTables& tables = Tables();
  for (int i = 0; i < kMaxTables; ++i)
    if (tables.table[i] == index->pad && tables.record[i] == index) return i;
  return -1;
}

_TBFileIndex* BinarySearch(const _TBPackageIndex* index, u32 crc) {
  _TBFileIndex* entries = index->index;
  int lo = 0, hi = index->noofFiles - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const u32 c = entries[mid].crc;
    if (c == crc) return &entries[mid];
    if (c < crc) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}

}  // namespace

_TBFileIndex* bkPackageFindCRC(const _TBPackageIndex* index, unsigned int crc) {
  if (!index || index->noofFiles <= 0 || !index->index) return nullptr;
  const CRCTable* t = (const CRCTable*)(uintptr_t)index->pad;
  if (t && t->record == index && t->entries == index->index.get() && t->noofFiles == index->noofFiles) {
    const u32 run = crc >> t->shift;
    const u32 lo = t->start[run];
    if (!(lo & kDuplicateRun)) {
      const u32 hi = t->start[run + 1] & ~kDuplicateRun;
      _TBFileIndex* entries = index->index;
      for (u32 i = lo; i < hi; ++i)
        if (entries[i].crc == crc) return &entries[i];
      return nullptr;
    }
  }
  return BinarySearch(index, crc);
}

void bkPackageBuildCRCTable(_TBPackageIndex* index) {
  if (!index) return;
  CRCTables& tables = Tables();
  bkWaitMutex(&tables.lock);
  const int own = OwnTable(index);
  bkReleaseMutex(&tables.lock);
  // Fixed up again in place: the table built the first time still serves.
  if (own >= 0) {
    const CRCTable* t = (const CRCTable*)(uintptr_t)index->pad;
    if (t->entries == index->index.get() && t->noofFiles == index->noofFiles) return;
  }
  bkPackageReleaseCRCTable(index);
  const int n = index->noofFiles;
  const _TBFileIndex* entries = index->index;
  if (n <= 0 || !entries) return;
  u32 bits = 1;
  while (bits < 24 && (1u << bits) < (u32)n) ++bits;
  const u32 runs = 1u << bits;
  const unsigned int bytes = (unsigned int)(sizeof(CRCTable) + runs * sizeof(u32));
  CRCTable* t = (CRCTable*)bkHeapAlloc(bytes, "File", 0, kKernelBlock);
  if (!t) return;
  t->record = index;
  t->entries = entries;
  t->noofFiles = n;
  t->shift = 32 - bits;
  int i = 0;
  for (u32 r = 0; r <= runs; ++r) {
    while (i < n && (r == runs || (entries[i].crc >> t->shift) < r)) ++i;
    t->start[r] = (u32)i;
  }
  for (int k = 1; k < n; ++k)
    if (entries[k].crc == entries[k - 1].crc) t->start[entries[k].crc >> t->shift] |= kDuplicateRun;
  bool kept = false;
  bkWaitMutex(&tables.lock);
  for (int k = 0; k < kMaxTables && !kept; ++k)
    if (!tables.table[k]) {
      tables.table[k] = PL_ADDR32(t);
      tables.record[k] = index;
      kept = true;
    }
  bkReleaseMutex(&tables.lock);
  if (kept)
    index->pad = PL_ADDR32(t);
  else
    bkHeapFree(t);
}

void bkPackageReleaseCRCTable(_TBPackageIndex* index) {
  if (!index || !index->pad) return;
  CRCTables& tables = Tables();
  bkWaitMutex(&tables.lock);
  const int own = OwnTable(index);
  if (own >= 0) {
    tables.table[own] = 0;
    tables.record[own] = nullptr;
  }
  bkReleaseMutex(&tables.lock);
  if (own >= 0) bkHeapFree((void*)(uintptr_t)index->pad);
  index->pad = 0;
}

// --- opening for random access ----------------------------------------------------------------------

// Undoes an open that failed after the file was opened.
static _TBPackageIndex* bFailOpen(_TBPackageIndex* record, _TBFileHandleType* fp) {
  if (fp) bkCloseFile(fp);
  if (record) {
    bkPackageReleaseCRCTable(record);
    bkHeapFree(record->index);
    bkHeapFree(record->tags);
    bkHeapFree(record);
  }
  return nullptr;
}

// Reads count bytes at a unit offset into a new block; NULL when it cannot.
static void* bReadRegion(_TBFileHandleType* fp, unsigned long long start, unsigned int count) {
  void* block = bkHeapAlloc(count, "File", 0, kKernelBlock);
  if (!block) return nullptr;
  if (!bkSeekFile(fp, (int)start, EHOSTSEEK_SET) || bkReadFromFile(fp, block, (int)count) != (int)count) {
    bkHeapFree(block);
    return nullptr;
  }
  return block;
}

_TBPackageIndex* bOpenPackage(const char* filename) {
  if (!filename) return nullptr;
  char name[256];
  int n = snprintf(name, sizeof name, "%s.gcp", filename);
  if (n < 0 || n >= (int)sizeof name) return nullptr;
  _TBPackageIndex* record = (_TBPackageIndex*)bkHeapAlloc(sizeof(_TBPackageIndex), "File", 0, kKernelBlock);
  if (!record) return nullptr;
  memset(record, 0, sizeof *record);
  _TBFileHandleType* fp = nullptr;
  char searchPath[256];
  if (!bkOpenFileReadOnlyWithSearch(name, &fp, searchPath, sizeof searchPath, 1)) {
    bkHeapFree(record);
    return nullptr;
  }
  const int fileSize = bFileLength(fp);
  // The drive pads a short file with zeros, so the length tells whether the header is all there.
  if (fileSize < BPACKAGE_HEADER_SIZE || bkReadFromFile(fp, record, BPACKAGE_HEADER_SIZE) != BPACKAGE_HEADER_SIZE) {
    if (fileSize < BPACKAGE_HEADER_SIZE) bkPrintf("Package %s refused: %d bytes is too short for its header\n", name, fileSize);
    return bFailOpen(record, fp);
  }
  bSwapPackageHeader(record);
  bClearRunTimeFields(record);
  if (!bCheckPackageHeader(record, (unsigned int)fileSize, name)) return bFailOpen(record, fp);
  const int length = snprintf(record->pakFilename, sizeof record->pakFilename, "%s%s%s", searchPath,
                              searchPath[0] ? "\\" : "", filename);
  if (length < 0 || length >= (int)sizeof record->pakFilename) return bFailOpen(record, fp);
  record->fp = fp;
  if (record->noofFiles == 0) return bFailOpen(record, fp);
  record->id.loaded = 0;
  const unsigned long long pau = record->pauSize;
  record->index = (_TBFileIndex*)bReadRegion(fp, record->indexOffset * pau, (unsigned int)record->noofFiles * 32u);
  if (!record->index) return bFailOpen(record, fp);
  bkSwapWords32(record->index, (unsigned int)record->noofFiles * 8u);
  if (record->noofTags) {
    record->tags = (u32*)bReadRegion(fp, record->tagOffset * pau, (unsigned int)record->noofTags * 4u);
    if (!record->tags) return bFailOpen(record, fp);
    bkSwapWords32(record->tags, (unsigned int)record->noofTags);
  }
  if (!bCheckPackageIndex(record, record->index, (unsigned int)fileSize, name)) return bFailOpen(record, fp);
  if (bkLoadFilenameTable(record, record->pakFilename) < 0) return bFailOpen(record, fp);
  bkPackageBuildCRCTable(record);
  return record;
}

_TBPackageIndex* bkOpenPackage(const char* filename) { return bOpenPackage(filename); }

// --- fixing up an image -----------------------------------------------------------------------------

// What names a package image in the record of images fixed up in this run.
static const char kPackageKind[] = "package";

// The bytes of an in-memory package's image that its header, index, tags and files reach.
static unsigned long long bImageExtent(const _TBPackageIndex* h) {
  const unsigned long long pau = h->pauSize;
  unsigned long long end = BPACKAGE_HEADER_SIZE;
  if (h->noofFiles > 0) end = std::max(end, h->indexOffset * pau + (unsigned long long)h->noofFiles * 32u);
  if (h->noofTags > 0) end = std::max(end, h->tagOffset * pau + (unsigned long long)h->noofTags * 4u);
  if (h->filenameTableOffset) end = std::max(end, h->filenameTableOffset * pau + h->filenameTableSize);
  for (int i = 0; h->index && i < h->noofFiles; ++i) {
    const _TBFileIndex& f = h->index.get()[i];
    end = std::max(end, (unsigned long long)f.offset * pau + (unsigned long long)(u32)f.size);
  }
  return end;
}

// An image this run fixed up before (a package inside an in-memory package, opened again) is in host
// order already, with its index and tags pointing into it. Its own flags and pointers cannot say so.
static int bIsFixedImage(const _TBPackageIndex* h, const u8* image, unsigned int size) {
  if (bkImageFixedUpKind(image, size) != kPackageKind) return 0;
  const unsigned long long pau = h->pauSize;
  if (h->data.get() != image) return 0;
  if (h->noofFiles > 0 && (const u8*)h->index.get() != image + h->indexOffset * pau) return 0;
  if (h->noofTags > 0 && (const u8*)h->tags.get() != image + h->tagOffset * pau) return 0;
  return size >= BPACKAGE_HEADER_SIZE;
}

// Frees an image that the fix-up refuses, unless it is the caller's memory.
static _TBPackageIndex* bRefuseImage(unsigned char* dataPtr, int callerMemory, unsigned int size = 0) {
  bkForgetFixedUpImages(dataPtr, size);
  if (!callerMemory) bkHeapFree(dataPtr);
  return nullptr;
}

_TBPackageIndex* bFixupPackage(const char* filename, int resType, unsigned char* dataPtr, int dataSize) {
  if (!dataPtr) return nullptr;
  const int callerMemory = (resType & 0x100) != 0;
  const char* name = filename ? filename : "";
  _TBPackageIndex* h = (_TBPackageIndex*)dataPtr;
  if (dataSize < BPACKAGE_HEADER_SIZE || ((uintptr_t)dataPtr & 3)) {
    bkPrintf("Package %s refused: an image of %d bytes at %p cannot hold a package\n", name, dataSize, (void*)dataPtr);
    return bRefuseImage(dataPtr, callerMemory);
  }
  const unsigned int size = (unsigned int)dataSize;
  const int fixedBefore = bIsFixedImage(h, dataPtr, size);
  if (!fixedBefore) {
    // Bytes this run has made resources of (a member of an in-memory package that is also opened as
    // a package) are in use: swapping them would change those resources under their users.
    if (bkNoofFixedUpImagesIn(dataPtr, size)) {
      bkPrintf("Package %s refused: its bytes are in use by resources made of them already\n", name);
      if (!callerMemory) bkHeapFree(dataPtr);
      return nullptr;
    }
    bSwapPackageHeader(h);
    bClearRunTimeFields(h);
    if (!bCheckPackageHeader(h, size, name)) return bRefuseImage(dataPtr, callerMemory, size);
    const unsigned long long pau = h->pauSize;
    if (h->noofFiles > 0) {
      h->index = (_TBFileIndex*)(dataPtr + h->indexOffset * pau);
      bkSwapWords32(h->index, (unsigned int)h->noofFiles * 8u);
    }
    if (h->noofTags > 0) {
      h->tags = (u32*)(dataPtr + h->tagOffset * pau);
      bkSwapWords32(h->tags, (unsigned int)h->noofTags);
    }
    h->flags |= BPACKAGEFLAG_FIXEDUP;
  } else if (!bCheckPackageHeader(h, size, name)) {
    return bRefuseImage(dataPtr, callerMemory, size);
  }
  if (h->noofFiles > 0 && !bCheckPackageIndex(h, h->index, size, name))
    return bRefuseImage(dataPtr, callerMemory, size);
  if (callerMemory) h->flags |= BPACKAGEFLAG_CALLERMEMORY;
  h->id.loaded = 1;
  h->data = dataPtr;
  h->fp = nullptr;
  // Cut the extension off the last part of the name.
  snprintf(h->pakFilename, sizeof h->pakFilename, "%s", name);
  char* dot = strrchr(h->pakFilename, '.');
  char* sep = strrchr(h->pakFilename, '\\');
  char* slash = strrchr(h->pakFilename, '/');
  if (slash > sep) sep = slash;
  if (dot && dot > sep) *dot = 0;
  if (h->noofFiles == 0) return bRefuseImage(dataPtr, (h->flags & BPACKAGEFLAG_CALLERMEMORY) != 0, size);
  if (bkLoadFilenameTable(h, name) < 0) return bRefuseImage(dataPtr, (h->flags & BPACKAGEFLAG_CALLERMEMORY) != 0, size);
  bkPackageBuildCRCTable(h);
  if (!fixedBefore) bkNoteImageFixedUp(dataPtr, size, kPackageKind);
  return h;
}

_TBPackageIndex* bFixupPackage(const char* filename, int resType, unsigned char* dataPtr) {
  if (!dataPtr) return nullptr;
  const unsigned int size = bkHeapBlockSize(dataPtr);
  return bFixupPackage(filename, resType, dataPtr, size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size);
}

// --- closing and releasing --------------------------------------------------------------------------

void bClosePackage(_TBPackageIndex* index, int flags) {
  if (!index) return;
  bkPackageReleaseCRCTable(index);
  if (!(flags & 1)) bkDeleteFilenameTable(index->id);
  if (!index->id.loaded) {
    if (index->fp) bkCloseFile(index->fp);
    index->fp = nullptr;
    bkHeapFree(index->index);
    bkHeapFree(index->tags);
    index->index = nullptr;
    index->tags = nullptr;
  } else {
    if (!(flags & 1)) bDeletePackageResources(index->id, 0xFFFFFFFFu);
    // An image of the heap goes now: nothing inside it is known to be fixed up any more. The supplier's
    // memory keeps what was fixed up in it (a package inside an in-memory package is opened again in
    // place); whoever reads new bytes into it forgets that first.
    if (index->data && !(index->flags & BPACKAGEFLAG_CALLERMEMORY))
      bkForgetFixedUpImages(index->data.get(), bImageExtent(index));
  }
  if (!(index->flags & BPACKAGEFLAG_CALLERMEMORY)) bkHeapFree(index);
}

void bkClosePackage(_TBPackageIndex* index) { bClosePackage(index, 0); }

// The first resource of the package whose header lies in its image's files, used there in place;
// NULL when every one of its resources lives outside the image (as the sample loader's copied-out
// headers do).
static _TBResourceInfo* bResourceInImage(const _TBPackageIndex* h) {
  const u8* image = h->data.get();
  unsigned long long end = BPACKAGE_HEADER_SIZE;
  for (int i = 0; i < h->noofFiles; ++i) {
    const _TBFileIndex& f = h->index.get()[i];
    end = std::max(end, (unsigned long long)f.offset * h->pauSize + (unsigned long long)f.size);
  }
  for (_TBResourceInfo* r = bkWalkResourceList(EBRESTYPE_ANY, nullptr); r; r = bkWalkResourceList(EBRESTYPE_ANY, r)) {
    if (r->type == EBRESTYPE_NONE || !bkPackageIDsEqual(r->packageId, h->id)) continue;
    const u8* at = (const u8*)r;
    if (at >= image && (unsigned long long)(at - image) < end) return r;
  }
  return nullptr;
}

int bkFreePackageMemory(_TBPackageIndex** indexPtr) {
  if (!indexPtr || !*indexPtr) return 0;
  _TBPackageIndex* old = *indexPtr;
  if (old->noofFilesUsingDMA != 0) return 0;
  // Only an image in memory has anything to release; an index-only record keeps its open file.
  if (!(old->flags & BPACKAGEFLAG_SAMPLESONLY) || !old->id.loaded || !old->data) return 1;
  // A package marked samples-only whose resources are still used in place cannot give its image up:
  // they would point into freed memory. The image stays, and waiting would change nothing.
  if (const _TBResourceInfo* inPlace = bResourceInImage(old)) {
    bkPrintf("bkFreePackageMemory: %s keeps its image: resource %08x of type %d is used in place\n", old->pakFilename,
             inPlace->crc, inPlace->type);
    return 1;
  }
  _TBPackageIndex* copy = (_TBPackageIndex*)bkHeapAlloc(sizeof(_TBPackageIndex), "File", 0, kKernelBlock);
  if (!copy) return 0;
  memcpy(copy, old, sizeof *copy);
  copy->indexSize = 0;
  copy->pad = 0;  // the old record's look-up table goes with it
  copy->flags = 0;
  copy->noofFiles = 0;
  copy->index = nullptr;
  copy->tags = nullptr;
  copy->data = nullptr;
  copy->noofTags = 0;
  copy->blockMapSize = 0;
  copy->filenameTableSize = 0;
  bClosePackage(old, 1);
  *indexPtr = copy;
  return 1;
}

int bkPackageFileLength(_TBPackageIndex* index, const char* filename, int flags) {
  if (!filename) return 0;
  char name[256];
  int n = snprintf(name, sizeof name, "%s.gcp", filename);
  if (n < 0 || n >= (int)sizeof name) return 0;
  return bkFileLength(index, name, flags);
}
