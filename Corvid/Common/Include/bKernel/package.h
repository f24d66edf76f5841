// Package files (".gcp"): many files in one, each found by the CRC of its name and carrying a list of
// four-character type tags. A package is either open for random access (its index in heap copies,
// its files read from the disc on demand) or held whole in memory (the image fixed up and used in
// place, its first 336 bytes serving as its own index record).
//
// The file is big-endian; every offset is in units of the package's pauSize bytes. Loading swaps the
// header, the index and the tag table to host order once and checks every offset, count and size
// against the file before anything is used: a malformed package is refused with a log line.
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"

struct _TBFileHandleType;

// --- Byte order of the disc's images -----------------------------------------------------------------

/// A big-endian 32-bit word of an image, in host order.
static inline u32 bkBigEndian32(u32 v) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap32(v);
#else
  return v;
#endif
}
static inline u16 bkBigEndian16(u16 v) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap16(v);
#else
  return v;
#endif
}
/// Swaps count big-endian words at words to host order in place.
void bkSwapWords32(void* words, unsigned int count);

// --- The format -------------------------------------------------------------------------------------

/// A package's identity: bits 31..1 the 31-bit identifier, bit 0 set while the whole package is in
/// memory. Two IDs are equal when their words are equal with bit 0 ignored.
union _TBPackageID {
  u32 word;
  struct {
    u32 loaded : 1;
    u32 crc : 31;
  };
};
static_assert(sizeof(_TBPackageID) == 4, "package IDs are one word");

static inline int bkPackageIDsEqual(_TBPackageID a, _TBPackageID b) { return (a.word | 1u) == (b.word | 1u); }
static inline _TBPackageID bkPackageID(u32 word) {
  _TBPackageID id;
  id.word = word;
  return id;
}

/// One entry of a package's file index.
struct _TBFileIndex {
  s32 offset;  // start of the file's data, in units
  u32 crc;     // bkStringCRC of the file's name
  s32 size;    // bytes
  u32 filenameOffset;
  s32 noofTags;
  u32 tagOffset;  // byte offset of the first tag in the tag table
  u32 fileTime[2];
};
static_assert(sizeof(_TBFileIndex) == 32, "index entries are 32 bytes");

#define BPACKAGEFLAG_CALLERMEMORY 0x1  // the memory is the supplier's: never freed on close
#define BPACKAGEFLAG_SAMPLESONLY 0x2   // the image may be released once its resources exist
#define BPACKAGEFLAG_FIXEDUP 0x4       // index and tags point into the image
#define BPACKAGE_HEADER_SIZE 336

/// The open-package record, also the first 336 bytes of a package image.
struct _TBPackageIndex {
  _TBPackageID id;
  u32 pauSize;
  u32 flags;
  s32 noofFiles;
  u32 indexOffset;
  u32 tagOffset;
  s32 noofTags;
  u32 pad;  // reserved in the file; at run time the address of the CRC look-up table (0: none)
  s32 blockMapOffset;
  s32 blockMapSize;
  u32 filenameTableOffset;
  u32 filenameTableSize;
  u32 indexSize;
  u32 startSector;
  u32 buildNumber;
  s32 noofFilesUsingDMA;
  char pakFilename[256];  // the package's path without extension
  TBPtr32<_TBFileIndex> index;
  TBPtr32<u32> tags;
  TBPtr32<_TBFileHandleType> fp;  // the open file of an index-only package
  TBPtr32<u8> data;               // the image of an in-memory package
};
static_assert(sizeof(_TBPackageIndex) == BPACKAGE_HEADER_SIZE, "the package header block is 336 bytes");

// --- Packages ---------------------------------------------------------------------------------------

/// Opens "filename.gcp" (found with the search) for random access; NULL when it is missing, empty or
/// malformed (the last logged).
_TBPackageIndex* bkOpenPackage(const char* filename);
_TBPackageIndex* bOpenPackage(const char* filename);
/// Closes a package and deletes its resources and file-name table.
void bkClosePackage(_TBPackageIndex* index);
/// Closes a package; flags bit 0 keeps its file-name table and its resources.
void bClosePackage(_TBPackageIndex* index, int flags);
/// Fixes up a package image of dataSize bytes read whole into dataPtr: swaps and checks it, points its
/// index and tags into it. resType bit 8 (0x100): the memory is the caller's. Returns the record (the
/// image itself), or NULL for an empty or malformed image, which is then freed unless it is the
/// caller's.
_TBPackageIndex* bFixupPackage(const char* filename, int resType, unsigned char* dataPtr, int dataSize);
/// The same with the size taken from dataPtr's heap block.
_TBPackageIndex* bFixupPackage(const char* filename, int resType, unsigned char* dataPtr);
/// Shrinks a samples-only in-memory package to a copy of its record, releasing its image; 1 when done
/// or nothing had to be done, 0 while files are still being transferred out of the image. An image that
/// a resource of the package still uses in place is kept (logged, 1).
int bkFreePackageMemory(_TBPackageIndex** index);
/// The length of "filename.gcp" inside the package index, or on the disc when index is NULL (flags
/// bit 0: with the search); 0 when it is missing.
int bkPackageFileLength(_TBPackageIndex* index, const char* filename, int flags);

/// The index entry of the file whose name has this CRC, or NULL: through the look-up table built when
/// the package was opened or fixed up, else by a binary search of the sorted index. Where the index
/// holds one CRC more than once, the entry is the one the binary search finds.
_TBFileIndex* bkPackageFindCRC(const _TBPackageIndex* index, unsigned int crc);
/// Builds the package's CRC look-up table (in the engine heap) over its checked index; without memory
/// the package is searched without one. bkPackageReleaseCRCTable frees it.
void bkPackageBuildCRCTable(_TBPackageIndex* index);
void bkPackageReleaseCRCTable(_TBPackageIndex* index);

/// Checks a header (already in host order) against a file of fileSize bytes; 1 when sound, else 0
/// with a log line naming what is wrong.
int bCheckPackageHeader(const _TBPackageIndex* header, unsigned int fileSize, const char* name);
/// Checks the index entries (in host order) against the header and the file size; 1 when sound.
int bCheckPackageIndex(const _TBPackageIndex* header, const _TBFileIndex* index, unsigned int fileSize,
                       const char* name);
