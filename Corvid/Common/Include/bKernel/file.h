// The file layer over the disc: read-only files opened by name with a search over the home directory
// and up to four search paths; foreground reads and seeks that keep the pads and the reset button
// alive and report disc errors while they wait; files of a package found by name CRC and loaded;
// per-package file-name tables; the current language; the disc-error poll that raises "_DiskError";
// and the development host's write-only files.
#pragma once
#include "bKernel/bTypes.h"
#include "bKernel/package.h"
#include "sdk/dvd.h"
#include "sdk/os.h"

enum EBDiskErrorReasonCode {
  BDISKERROR_COVER_OPEN = 1,
  BDISKERROR_NO_DISK = 2,
  BDISKERROR_WRONG_DISK = 3,
  BDISKERROR_RETRY = 4,
  BDISKERROR_FATAL_ERROR = 5,
  BDISKERRORS = 6,
};

enum EBHostSeekMode {
  EHOSTSEEK_SET = 0,
  EHOSTSEEK_CUR = 1,
  EHOSTSEEK_END = 2,
};

/// An open file: the platform's file record and the read position.
struct _TBFileHandleType {
  DVDFileInfo handle;
  int offset;
};

/// The tags of a file of a package.
struct _TBFileTagInfo {
  u32* tags;
  int noofTags;
};

/// One package's file-name table. The block holds this header, then noofFiles pairs {name CRC, offset
/// of the name in the name data} padded to 64 bytes, then the name data.
struct _TBFilenameTableHeader {
  _TBPackageID package;
  _TBFilenameTableHeader* prev;
  _TBFilenameTableHeader* next;
  int refCount;
  unsigned int noofFiles;
  char filename[256];
};

#define BFILE_MAX_SEARCH_PATHS 4
#define BFILE_FOREGROUND_BUFFER 0x10000

extern int bFileSearchFlags;
extern int bFileSearchPaths;
extern const char* bFileSearchPath[BFILE_MAX_SEARCH_PATHS];
extern char bHomeDirectory[256];
extern char bHomeSuffix[8];
extern EBLanguageID bLanguage;
extern const char* const bLanguageCode[BLANGUAGEID_NOOF + 1];
/// The default buffer of the disc-error code: its first byte is the code, 0 while the drive is fine.
extern char bDiskErrorString[2];
extern int bLoadFilenameTables;
/// The sentinel of the file-name table list.
extern _TBFilenameTableHeader filenameTable;
extern OSMutex filenameTableMutex;
/// The identity of the disc found at start-up.
extern DVDDiskID bDiskID;

// --- Start and shutdown ---
void bInitFile();
void bShutdownFile();
void bPrepareDiskEvents();
void bInitFileGC();

// --- Language and search ---
void bkSetLanguage(EBLanguageID languageId);
/// Sets where the home directory stands in the search and keeps up to four search paths.
void bkSetFileSearchPath(int flags, int noofPaths, ...);

// --- Files ---
/// Opens one exact path with a new handle; 1 with *fpPtr set, else 0.
int bkOpenFileReadOnly(const char* filename, _TBFileHandleType** fpPtr);
/// Opens one exact path; with usemalloc 0 the handle is the caller's *fpPtr, else a new one.
int bOpenFileReadOnly(const char* filename, _TBFileHandleType** fpPtr, int usemalloc);
/// Opens a file by the search; on success fullpath (a buffer of maxlen bytes) receives the path
/// opened, or with flags bit 0 the search path it was found under (empty when none). 1 or 0.
int bkOpenFileReadOnlyWithSearch(const char* filename, _TBFileHandleType** fp, char* fullpath, int maxlen, int flags);
/// Reads at the handle's position and advances it; the bytes read, 0 on failure.
int bkReadFromFile(_TBFileHandleType* fp, void* data, int noofBytes);
/// Moves the read position; 1, or 0 for an unknown mode or a failed seek (the position unchanged).
int bkSeekFile(_TBFileHandleType* fp, int position, EBHostSeekMode mode);
int bFileLength(_TBFileHandleType* fp);
void bkCloseFile(_TBFileHandleType* fp);
void bCloseFile(_TBFileHandleType* fp, int usemalloc);
/// The length of a file (flags bit 0: found with the search); 0 when it cannot be opened.
int bkFileLength(const char* filename, int flags);
/// The size of the package's file of that name, or with no package the length of the file on disc.
int bkFileLength(_TBPackageIndex* index, const char* filename, int flags);

// --- Files of a package ---
/// The index entry with this name CRC (binary search, unsigned order); NULL when absent.
_TBFileIndex* bFindIndexFileByCRC(_TBPackageIndex* index, unsigned int crc);
_TBFileIndex* bFindIndexFile(_TBPackageIndex* index, const char* filename);
/// The data of a package's file: inside the image of an in-memory package (no dataPtr), else copied
/// or read into dataPtr or a new block of size plus noofExtraBytes. NULL when the file is absent, no
/// buffer could be had, or the read failed (a block this call allocated is then freed; a dataPtr
/// stays the caller's).
unsigned char* bkLoadFileByCRC(_TBPackageIndex* index, unsigned int crc, unsigned char* dataPtr, int* retSize,
                               _TBFileTagInfo* tagInfo, int noofExtraBytes);
/// dataPtr if its heap block holds size bytes, else NULL; with no dataPtr a new block (the group
/// "Package" standing in for the default group).
unsigned char* bEnsureAlloc(unsigned char* dataPtr, int size);

// --- File-name tables ---
int bkEnableFilenameTables(int enable);
/// 1 loaded, 0 nothing to do (tables off, no names, already loaded, no memory), -1 the name data could
/// not be read or is malformed.
int bkLoadFilenameTable(_TBPackageIndex* index, const char* filename);
/// Drops a reference to the package's table: the count left, 0 when freed (also for the IDs 0 and 1,
/// which free every table), -1 when there is none.
int bkDeleteFilenameTable(_TBPackageID id);
int bkDeleteFilenameTable(int packageId);

// --- Disc errors ---
/// Polls the drive and raises "_DiskError" while it reports an error; 1 when movie playback was
/// paused for an error during the call.
int bHandleDVDErrors(char* buf);

// --- Development host files ---
/// Creates a write-only file on the development host; 1 with the handle in *fpPtr, else 0 (-1 in it).
int bkHostCreateFile(const char* filename, int* fpPtr);
int bkHostWriteToFile(int fp, const void* data, int noofBytes);
int bkHostCloseFile(int fp);
