// String tables ("STAB"): a table maps a string identifier, by its name CRC, to a 16-bit text, an
// optional speech audio file name, optional extra text columns and optional in-text commands. The
// file is a big-endian memory image whose pointer fields hold byte offsets from its start (0 for
// none); loading swaps it to host order once, checks every offset and count against the file, turns
// the offsets into addresses and builds a hash table of 2 x noofStrings slots (linear probing).
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"

struct _TBTexture;

enum EBStringCommand {
  EBSTRINGCOMMAND_INVALID = 0,
  EBSTRINGCOMMAND_CUSTOMGLYPH = 1,
  EBSTRINGCOMMAND_WAVE = 2,
  EBSTRINGCOMMAND_ITALIC = 3,
  EBSTRINGCOMMAND_COLOUR = 4,
  EBSTRINGCOMMAND_END = 5,
  EBSTRINGCOMMAND_NEWLINE = 6,
};

/// One in-text command; the last four bytes depend on the type.
struct _TBStringCommand {
  u8 commandType;  // EBStringCommand
  u8 flags;
  u8 duration;
  u8 pad;
  union {
    struct {
      union {
        u32 glyphTextureCRC;              // in the file
        TBPtr32<_TBTexture> glyphTexture;  // once loaded (NULL when not found)
      };
    } glyphParms;
    struct {
      u8 period, offset, amplitude, axes;
    } waveParms;
    struct {
      u8 r, g, b, a;  // 0..127
    } colourParms;
    struct {
      u8 tilt;
      u8 reserved[3];
    } italicParms;
  };
};
static_assert(sizeof(_TBStringCommand) == 8, "string commands are 8 bytes");

struct _TBStringTableString {
  TBPtr32<_TBStringCommand> commands;  // this entry's first command
  TBPtr32<unsigned short> string;      // 16-bit text, zero-terminated
  s32 length;
  TBPtr32<char> audioFilename;
  u32 crc;
  TBPtr32<TBPtr32<char>> extraColumns;  // noofExtraColumns texts
};
static_assert(sizeof(_TBStringTableString) == 24, "string entries are 24 bytes");

#define BSTRINGTABLE_FIXEDUP 1

struct _TBStringTable {
  _TBResourceInfo resInfo;
  TBPtr32<_TBStringTableString> strings;  // the entries, right after this header
  u32 noofStrings;
  u32 flag;  // BSTRINGTABLE_FIXEDUP once its offsets are addresses
  TBPtr32<TBPtr32<_TBStringTableString>> hashTable;
  u32 noofExtraColumns;
  TBPtr32<_TBStringCommand> commands;
  u32 noofCommands;
};
static_assert(sizeof(_TBStringTable) == 60, "the string table header is 60 bytes");

/// The load function of "STAB": NULL when the file is missing or malformed (logged).
_TBStringTable* bLoadStringTableByCRC(_TBPackageIndex* pakIndex, unsigned int crc);
/// Swaps, checks and fixes up a table image of size bytes in place; the table, or NULL (logged).
_TBStringTable* bFixupStringTable(unsigned char* image, int size);
/// The delete function: frees the hash table, and the table unless it lives in an in-memory package.
void bDeleteStringTable(_TBStringTable* tablePtr);
/// The entry with the CRC, or the one offset places from it in entry order; NULL when absent, out of
/// range, or the table has no entries or no hash table.
_TBStringTableString* bkFindStringByCRC(_TBStringTable* stringTable, unsigned int crc, int offset);
_TBStringTableString* bkFindString(_TBStringTable* stringTable, const char* identifier, int offset);
/// The CRC continued over "." and the current language's code: the name of that language's table.
unsigned int bkFixStringTableCRC(unsigned int crc);
